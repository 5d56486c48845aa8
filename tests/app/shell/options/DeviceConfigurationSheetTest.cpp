// The "Device configuration" sheet driven as a user would: its three pages, OK bringing the values
// into the application and the store, Cancel storing nothing.
#include "../OptionsFixture.h"

#include "shell/options/DeviceConfigurationSheet.h"

#include "../../../../resources/Vamber/resource.h"

#include "ui/UiHooks.h"

#include <filesystem>

namespace {

// Drives the "Device configuration" sheet through its ergometer, communication and general pages
// and compares the result with the application's settings and the store. A test sets the members
// of App(), lets RunSheet show the sheet and works on the page objects through a DialogDriver from
// within the step. Pages other than the first are made active before their controls are used, and
// leaving a page checks its fields, so SetActivePage also tells whether a value was accepted. OK
// or Cancel is pressed on the sheet itself and ends the modal run.
class DeviceConfigurationTest : public OptionsTest {
protected:
    // Runs the sheet; 'step' drives it while it is shown.
    BOOL RunSheet(const std::function<void(CPropertySheet&)>& step)
    {
        ModalScript script;
        // The script hands over a CDialog. The cast down is right because the sheet is the modal
        // window that this script waits for.
        script.Then([&](CDialog& dialog, DialogDriver&) { step(static_cast<CPropertySheet&>(dialog)); });
        CDeviceConfigurationSheet sheet;
        const BOOL ok = sheet.Run(App());
        // Shows that the step ran, and so that the checks inside it were made.
        EXPECT_TRUE(script.Done());
        return ok;
    }
};

TEST_F(DeviceConfigurationTest, OkBringsEveryPageIntoTheSettingsAndStoresThem)
{
    // Mode 2 is the one in which the list of driven ergometers is enabled.
    App().m_nErgometrCooperationMode = 2;
    App().m_nErgometerTypeDriver = 1;
    App().m_nLoadSource = 0x2;
    App().m_nSourceHr = 6;
    App().m_nReadVentraInternal = 0;
    App().m_nConnectionType = 1;
    // A folder that exists, since the general page shows the default folder in place of a missing
    // one.
    App().m_strPathName = CString(m_dir.file("drive_c").c_str()) + "\\";
    App().m_strTombelParams = "1010";
    App().m_strTombelParamsOwn = "1100";
    const BOOL ok = RunSheet([&](CPropertySheet& sheet) {
        // The controls belong to the pages and not to the sheet, so the driver is given the page
        // object.
        auto& ergometer = static_cast<CDeviceConfigurationSheet&>(sheet).m_ergometer;
        DialogDriver page(ergometer);
        EXPECT_EQ(page.Selection(IDC_ERGO_DRIVEN_LIST), 1);
        EXPECT_TRUE(page.IsEnabled(IDC_ERGO_DRIVEN_LIST));
        page.Select(IDC_ERGO_DRIVEN_LIST, 4); // Monark 829
        Picture(sheet, "device-ergometer");

        // Fails if the page being left refuses one of its values.
        ASSERT_TRUE(sheet.SetActivePage(1));
        auto& communication = static_cast<CDeviceConfigurationSheet&>(sheet).m_communication;
        DialogDriver comm(communication);
        EXPECT_EQ(comm.Check(IDC_COMM_HR_BP_MANOMETER), UINT(BST_CHECKED)) << "source 6 is the last radio";
        EXPECT_FALSE(comm.IsVisible(IDC_COMM_DIO_CARD));
        comm.SetText(IDC_COMM_UNIT_PORT, "7");
        comm.SetCheck(IDC_COMM_SENSOR_ON, true);
        comm.SetText(IDC_COMM_SENSOR_PORT, "12");
        Picture(sheet, "device-communication");

        ASSERT_TRUE(sheet.SetActivePage(2));
        DialogDriver general(static_cast<CDeviceConfigurationSheet&>(sheet).m_main);
        general.SetCheck(IDC_MAIN_READ_SPO2, true);
        Picture(sheet, "device-general");
        // OK takes in the three pages together, although the general page is the active one at
        // this moment.
        DialogDriver(sheet).PressOk();
    });
    ASSERT_TRUE(ok);
    // Row 4 of the list carries the type code 52; the row number itself is not stored.
    EXPECT_EQ(App().m_nErgometerTypeDriver, 52);
    EXPECT_EQ(App().m_nCom, 7);
    EXPECT_EQ(App().m_nReadAddTempHumid, 1);
    EXPECT_EQ(App().m_nPortNrAddTempHumid, 12);
    EXPECT_EQ(App().m_nConnectionType, 1) << "hidden, passed through";
    EXPECT_EQ(App().m_nReadSpO2, 1);
    // Bit 0x2, the phase radio, was there before. The active control adds 0x1, which gives 0x3.
    EXPECT_EQ(App().m_nLoadSource, 0x3) << "control active; the phase radio kept, though disabled";

    // What the store now holds is what a fresh load gives.
    EXPECT_EQ(Stored(VamberSection::EffortDev, "ErgometrTypeDriver"), 52);
    EXPECT_EQ(Stored(VamberSection::Connection, "COM"), 7);
    EXPECT_EQ(Stored(VamberSection::Connection, "PortNrAddTempHumid"), 12);
    EXPECT_EQ(Stored(VamberSection::Settings, "ReadSpO2"), 1);
    // The store gets m_strTombelParamsOwn, which is 1100, and not the 1010 held in
    // m_strTombelParams.
    EXPECT_EQ(StoredText(VamberSection::Settings, "TombelParams"), CString("1100")) << "the user's own selection";
    // Other values are put in first, so that the 52 and the 7 below can only come from the store.
    App().m_nErgometerTypeDriver = 0;
    App().m_nCom = 1;
    App().SerialSettings(TRUE);
    EXPECT_EQ(App().m_nErgometerTypeDriver, 52);
    EXPECT_EQ(App().m_nCom, 7);
}

TEST_F(DeviceConfigurationTest, CancelStoresNothingAndKeepsAChosenDriverOutOfTheSettings)
{
    App().m_nErgometrCooperationMode = 2;
    App().m_nErgometerTypeDriver = 1;
    const BOOL ok = RunSheet([&](CPropertySheet& sheet) {
        DialogDriver page(static_cast<CDeviceConfigurationSheet&>(sheet).m_ergometer);
        // Row 3 would be type 51. The choice lives in the page until OK, so after Cancel the
        // setting is still 1.
        page.Select(IDC_ERGO_DRIVEN_LIST, 3);
        DialogDriver(sheet).PressCancel();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(App().m_nErgometerTypeDriver, 1);
    EXPECT_EQ(Stored(VamberSection::EffortDev, "ErgometrTypeDriver"), -12345) << "nothing stored";
    EXPECT_EQ(Stored(VamberSection::Connection, "COM"), -12345);
}

TEST_F(DeviceConfigurationTest, TheCooperationChecksExcludeOneAnotherAndRebuildTheLoadSource)
{
    // The resulting load source is put together anew. A mode other than 0 gives 0x1, listening
    // adds 0x8, and the phase radio adds 0x2 for before or 0x4 for after. So 0x4 in mode 3 becomes
    // 0x5, and listening without a phase gives 0x9. With both phase bits set, as in 0xFFFFFF,
    // "before" wins and the higher bits are dropped.
    struct Case {
        const char* what;
        int loadSource, mode;
        // The order counts: a set check disables the two others, so listening has to be cleared
        // before the control can be clicked.
        std::vector<int> click;   // checks clicked in this order
        UINT before, after;       // the phase radios at opening
        // Each mode enables its own part: 1 the load list, 2 the driven list, 3 the phase radios.
        // Mode 0 enables none of them.
        bool loadList, drivenList, phases; // enabled after the clicks
        int resultMode, resultLoadSource;
    } cases[] = {
        {"default load source, no ergometer", 0xFFFFFF, 3, {}, BST_CHECKED, BST_UNCHECKED, false, false, true, 3, 0x3},
        {"neither phase bit", 0x1, 3, {}, BST_UNCHECKED, BST_UNCHECKED, false, false, true, 3, 0x1},
        {"phases after", 0x4, 3, {}, BST_UNCHECKED, BST_CHECKED, false, false, true, 3, 0x5},
        {"mode 0", 0xFFFFFF, 0, {}, BST_CHECKED, BST_UNCHECKED, false, false, false, 0, 0x2},
        {"listening", 0, 1, {}, BST_UNCHECKED, BST_UNCHECKED, true, false, false, 1, 0x9},
        {"listening switched to driven", 0, 1, {IDC_ERGO_LISTENING, IDC_ERGO_KELM_CONTROL},
         BST_UNCHECKED, BST_UNCHECKED, false, true, false, 2, 0x1},
        {"no ergometer cleared", 0x2, 3, {IDC_ERGO_NO_ERGOMETER}, BST_CHECKED, BST_UNCHECKED, false, false, false, 0, 0x2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App().m_nLoadSource = c.loadSource;
        App().m_nErgometrCooperationMode = c.mode;
        ASSERT_TRUE(RunSheet([&](CPropertySheet& sheet) {
            DialogDriver page(static_cast<CDeviceConfigurationSheet&>(sheet).m_ergometer);
            EXPECT_EQ(page.Check(IDC_ERGO_PHASES_BEFORE), c.before);
            EXPECT_EQ(page.Check(IDC_ERGO_PHASES_AFTER), c.after);
            for (int id : c.click)
                page.Click(id);
            EXPECT_EQ(page.IsEnabled(IDC_ERGO_LOAD_LIST), c.loadList);
            EXPECT_EQ(page.IsEnabled(IDC_ERGO_DRIVEN_LIST), c.drivenList);
            EXPECT_EQ(page.IsEnabled(IDC_ERGO_PHASES_BEFORE), c.phases);
            // While one check is set the two others are disabled.
            const int checks[] = {IDC_ERGO_LISTENING, IDC_ERGO_KELM_CONTROL, IDC_ERGO_NO_ERGOMETER};
            // When no check is set the loop compares nothing, which is the case in mode 0.
            for (int set : checks)
                if (page.Check(set) == BST_CHECKED)
                    for (int other : checks)
                        EXPECT_EQ(page.IsEnabled(other), other == set) << other;
            DialogDriver(sheet).PressOk();
        }));
        EXPECT_EQ(App().m_nErgometrCooperationMode, c.resultMode);
        EXPECT_EQ(App().m_nLoadSource, c.resultLoadSource);
    }
}

TEST_F(DeviceConfigurationTest, ADriverCodeOutsideTheListShowsNoneAndIsKeptUnlessOneIsPicked)
{
    // -1 stands for not touching the list, 0 picks the row that is already shown, and 10 is the
    // last row.
    for (int pick : {-1, 0, 10}) {
        SCOPED_TRACE(pick);
        App().m_nErgometrCooperationMode = 2;
        App().m_nErgometerTypeDriver = 77;
        ASSERT_TRUE(RunSheet([&](CPropertySheet& sheet) {
            DialogDriver page(static_cast<CDeviceConfigurationSheet&>(sheet).m_ergometer);
            EXPECT_EQ(page.Selection(IDC_ERGO_DRIVEN_LIST), 0);
            EXPECT_EQ(page.Text(IDC_ERGO_DRIVEN_LIST), CString(" - NONE - "));
            if (pick >= 0)
                page.Select(IDC_ERGO_DRIVEN_LIST, pick);
            DialogDriver(sheet).PressOk();
        }));
        // The code 77 survives while nothing is picked. Picking "NONE" turns it into 0 although
        // that row was shown before, so a pick counts and not just the visible row. Row 10 gives
        // 5.
        EXPECT_EQ(App().m_nErgometerTypeDriver, pick < 0 ? 77 : pick == 0 ? 0 : 5);
    }
}

TEST_F(DeviceConfigurationTest, DrivenListHoldsTheModelsWithTheirTypeCodes)
{
    // The codes do not follow the order of the rows: row 3 is 51 and row 7 is 3. A row added in
    // the middle shifts the ones after it, and both conversions have to agree on the new places.
    const int codes[] = {0, 1, 2, 51, 52, 53, 54, 3, 55, 4, 5};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(CPpErgometer::TypeOfIndex(i), codes[i]);
        EXPECT_EQ(CPpErgometer::IndexOfType(codes[i]), i);
    }
    // Rows outside the list and unknown codes both end at 0, the "NONE" entry.
    EXPECT_EQ(CPpErgometer::TypeOfIndex(11), 0);
    EXPECT_EQ(CPpErgometer::TypeOfIndex(-1), 0);
    EXPECT_EQ(CPpErgometer::IndexOfType(56), 0);
}

TEST_F(DeviceConfigurationTest, PortFieldsRefuseValuesOutsideTheirRangesAndTheRulesFollowTheChecks)
{
    // The unit's and the sensor's port refuse 0, while IDC_COMM_CTRL_PORT and IDC_COMM_BP_PORT
    // accept it. 100 is still accepted and 101 is not. The rows run in this order on one sheet, so
    // the sensor's port ends at 17, the last value it accepted.
    struct Case {
        int edit;
        const char* text;
        bool accepted;
    } cases[] = {
        {IDC_COMM_UNIT_PORT, "0", false},   {IDC_COMM_UNIT_PORT, "100", true}, {IDC_COMM_CTRL_PORT, "0", true},
        {IDC_COMM_CTRL_PORT, "101", false}, {IDC_COMM_SENSOR_PORT, "0", false}, {IDC_COMM_SENSOR_PORT, "17", true},
        {IDC_COMM_SENSOR_PORT, "101", false}, {IDC_COMM_BP_PORT, "0", true},
    };
    App().m_nReadVentraInternal = 1;
    ASSERT_TRUE(RunSheet([&](CPropertySheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        DialogDriver comm(static_cast<CDeviceConfigurationSheet&>(sheet).m_communication);
        EXPECT_FALSE(comm.IsEnabled(IDC_COMM_HR_NONE)) << "the unit's own receiver gives the heart rate";
        EXPECT_FALSE(comm.IsEnabled(IDC_COMM_HR_BP_MANOMETER));
        EXPECT_FALSE(comm.IsEnabled(IDC_COMM_SENSOR_PORT));
        // Switching the inner receiver off frees the choice of another source for the heart rate.
        comm.Click(IDC_COMM_INNER_VENTRA);
        EXPECT_TRUE(comm.IsEnabled(IDC_COMM_HR_BP_MANOMETER));
        // Enables the sensor's port field, into which the table types.
        comm.Click(IDC_COMM_SENSOR_ON);
        EXPECT_TRUE(comm.IsEnabled(IDC_COMM_SENSOR_PORT));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            const size_t boxes = m_boxes.Boxes().size();
            // A refused value holds the page, so the old text is put back below; otherwise the
            // next row and the final OK would be refused too.
            const CString old = comm.Text(c.edit);
            comm.SetText(c.edit, c.text);
            // Changing to another page is what sets off the check of the field.
            EXPECT_EQ(bool(sheet.SetActivePage(0)), c.accepted);
            EXPECT_EQ(m_boxes.Boxes().size(), boxes + (c.accepted ? 0 : 1));
            // An accepted value has led away from the page, so it is made active again for the
            // next row.
            if (c.accepted)
                ASSERT_TRUE(sheet.SetActivePage(1));
            else
                comm.SetText(c.edit, old);
        }
        DialogDriver(sheet).PressOk();
    }));
    EXPECT_EQ(App().m_nReadVentraInternal, 0);
    EXPECT_EQ(App().m_nPortNrAddTempHumid, 17);
}

TEST_F(DeviceConfigurationTest, GeneralPageShowsWhatTheUserLevelAndApplicationTypeAllow)
{
    // The sample count is shown for the service level alone and the SmartSoft control for
    // application type 8; the first row has neither.
    struct Case {
        int level, applicationType;
        bool samples, smartSoft;
    } cases[] = {{0, 0, false, false}, {USER_LEVEL_SERVICE, 0, true, false}, {0, 8, false, true}};
    for (const Case& c : cases) {
        // Makes one number out of the two, so that a failure tells its row: type 8 at level 0
        // gives 8.
        SCOPED_TRACE(c.level * 100 + c.applicationType);
        App().m_nUserLevel = c.level;
        App().m_nAplicationType = c.applicationType;
        App().m_nReadBloodPress = 1;
        App().m_nReadBPEveryPhase = 1;
        App().m_nMASampleSize = 12;
        ASSERT_TRUE(RunSheet([&](CPropertySheet& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(2));
            DialogDriver general(static_cast<CDeviceConfigurationSheet&>(sheet).m_main);
            EXPECT_EQ(general.IsVisible(IDC_MAIN_SAMPLES), c.samples);
            EXPECT_EQ(general.IsVisible(IDC_MAIN_SMARTSOFT), c.smartSoft);
            EXPECT_FALSE(general.IsVisible(IDC_MAIN_O2_DIVIDER));
            EXPECT_FALSE(general.IsVisible(IDC_MAIN_VALVE_SYSTEM));
            EXPECT_FALSE(general.IsVisible(IDC_MAIN_JAEGER));
            // Every phase: the minutes do not apply.
            EXPECT_TRUE(general.IsEnabled(IDC_MAIN_BP_EVERY_PHASE));
            EXPECT_FALSE(general.IsEnabled(IDC_MAIN_BP_MINUTES));
            // Without "every phase" the interval in minutes applies and its field is enabled.
            general.Click(IDC_MAIN_BP_EVERY_PHASE);
            EXPECT_TRUE(general.IsEnabled(IDC_MAIN_BP_MINUTES));
            // Switching the blood pressure reading off disables both ways of timing it.
            general.Click(IDC_MAIN_READ_BP);
            EXPECT_FALSE(general.IsEnabled(IDC_MAIN_BP_EVERY_PHASE));
            EXPECT_FALSE(general.IsEnabled(IDC_MAIN_BP_MINUTES));
            if (c.samples) {
                // 32 is the highest value accepted: 33 keeps the page from being left. Where the
                // field is hidden the setting stays at 12.
                general.SetText(IDC_MAIN_SAMPLES, "33");
                EXPECT_FALSE(sheet.SetActivePage(0));
                general.SetText(IDC_MAIN_SAMPLES, "32");
            }
            DialogDriver(sheet).PressOk();
        }));
        EXPECT_EQ(App().m_nReadBloodPress, 0);
        EXPECT_EQ(App().m_nMASampleSize, c.samples ? 32 : 12);
    }
}

TEST_F(DeviceConfigurationTest, AMissingFolderIsMadeOnRequestOrReportedWithTheDriveHint)
{
    // This folder of the test stands for drive C:, so "C:\Results\Kelm" turns up on the disk as
    // drive_c/Results/Kelm.
    const CString drive = CString(m_dir.file("drive_c").c_str());
    // Answering yes keeps the typed path in the field even if the folder could not be made, and OK
    // stores it. Answering no puts the old path back. The stored path gets a closing backslash
    // where the typed one lacks it.
    struct Case {
        const char* what;
        CString typed;
        int answer;
        CString shown;      // in the edit afterwards
        const char* report; // the second box, nullptr for none
        CString stored;
    } cases[] = {
        {"made", "C:\\Results\\Kelm\\", IDYES, "C:\\Results\\Kelm\\", "Made folder described by path\nC:\\Results\\Kelm\\",
         "C:\\Results\\Kelm\\"},
        // Every drive letter has its folder here: a place where no folder can be made stands for
        // the missing drive.
        {"cannot be made", "/proc/vamber\\Results", IDYES, "/proc/vamber\\Results",
         "Making folder described by path FAILED\n/proc/vamber\\Results\nCheck, is there this letter disc.",
         "/proc/vamber\\Results\\"},
        {"refused", "C:\\Other", IDNO, drive + "\\", nullptr, drive + "\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for every case, since OK in the case before has changed the setting.
        App().m_strPathName = drive + "\\";
        // Given in advance, as the question comes up while the step is running.
        m_boxes.Answer(c.answer);
        ASSERT_TRUE(RunSheet([&](CPropertySheet& sheet) {
            auto& page = static_cast<CDeviceConfigurationSheet&>(sheet).m_main;
            ASSERT_TRUE(sheet.SetActivePage(2));
            DialogDriver general(page);
            // The boxes of earlier cases stay in the list, so this is the index of the first new
            // one.
            const size_t before = m_boxes.Boxes().size();
            general.SetText(IDC_MAIN_FOLDER, c.typed);
            // The folder is checked when the field loses the focus. Setting the text moves no
            // focus, so the notification is sent by hand, with the control's id in the low word
            // and EN_KILLFOCUS in the high word.
            page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIN_FOLDER, EN_KILLFOCUS),
                             reinterpret_cast<LPARAM>(page.GetDlgItem(IDC_MAIN_FOLDER)->GetSafeHwnd()));
            // An ASSERT, because the next line indexes the box that must be there.
            ASSERT_GE(m_boxes.Boxes().size(), before + 1);
            EXPECT_EQ(m_boxes.Boxes()[before].text, CString("Given folder donn't exist.\nWould You make them?"));
            EXPECT_EQ(m_boxes.Boxes().size(), before + (c.report ? 2 : 1));
            if (c.report)
                EXPECT_EQ(m_boxes.LastText(), CString(c.report));
            EXPECT_EQ(general.Text(IDC_MAIN_FOLDER), c.shown);
            DialogDriver(sheet).PressOk();
        }));
        EXPECT_EQ(App().m_strPathName, c.stored);
    }
    // Looks at the disk itself: the missing folder Results was made along with Kelm inside it.
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.file("drive_c/Results/Kelm")));
}

TEST_F(DeviceConfigurationTest, BrowseStartsAtTheSettingAndDefaultPutsTheDefaultFolder)
{
    App().m_strPathName = "C:\\Nowhere\\";
    CString title, proposed;
    // Takes the place of the folder dialog. The second argument goes both ways: it brings the
    // folder proposed at the start and takes back the chosen one, and TRUE means that a choice was
    // made.
    auto previous = UiHooks::SetFolderDialogHandler([&](const CString& t, CString& folder) {
        title = t;
        proposed = folder;
        folder = "C:\\Chosen";
        return TRUE;
    });
    ASSERT_TRUE(RunSheet([&](CPropertySheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        DialogDriver general(static_cast<CDeviceConfigurationSheet&>(sheet).m_main);
        EXPECT_EQ(general.Text(IDC_MAIN_FOLDER), CString("c:\\kelm\\Test results\\")) << "a missing folder shows the default";
        // Gives the Default button something to replace, as the field shows the default folder
        // already.
        general.SetText(IDC_MAIN_FOLDER, "x");
        general.Click(IDC_MAIN_DEFAULT);
        EXPECT_EQ(general.Text(IDC_MAIN_FOLDER), CString("c:\\kelm\\Test results\\"));
        general.Click(IDC_MAIN_BROWSE);
        // The chosen path stands in the field as the dialog returned it; the backslash comes with
        // OK.
        EXPECT_EQ(general.Text(IDC_MAIN_FOLDER), CString("C:\\Chosen"));
        DialogDriver(sheet).PressOk();
    }));
    // The handler refers to the locals title and proposed, so the previous one is put back before
    // they go out of scope.
    UiHooks::SetFolderDialogHandler(previous);
    EXPECT_EQ(title, CString("Choose test results folder:"));
    // The proposal is the setting, although that folder is missing and the field showed the
    // default when Browse was pressed.
    EXPECT_EQ(proposed, CString("C:\\Nowhere\\"));
    EXPECT_EQ(App().m_strPathName, CString("C:\\Chosen\\")) << "a closing backslash is added";
}

} // namespace
