// The application's commands in a started program: which of them the menus and tool bars offer in
// each state of the program, the ambient conditions asked before a new test and sent to the
// measuring unit (simulated on a real pseudo-terminal), the option sheets' refresh of an open test
// and the commands that talk to the measuring unit.
#include "ShellFixture.h"

#include "../measure/SimLine.h"
#include "BreathSource.h"
#include "MeasuringUnitDevice.h"
#include "ScriptedDevice.h"

#include "documents/DocCalibGasBigTorvi.h"
#include "documents/DocTorviTest.h"
#include "shell/dialogs/DlgAmbientConditions.h"
#include "shell/options/TestOptionsSheet.h"
#include "documents/dialogs/DlgCalibrationO2Sensor.h"
#include "views/ViewChart.h"
#include "core/Resources.h"
#include "ui/Menu.h"
#include "ui/DocManager.h"
#include "ui/FileDialog.h"
#include "ui/UiHooks.h"
#include "core/Paths.h"
#include "ui/View.h"

#include "../../../resources/Vamber/resource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <filesystem>
#include <map>
#include <set>

namespace {

// Every command of the application's message map and the menu items that nothing handles.
const UINT kCommands[] = {
    ID_APP_ABOUT,         ID_CALIBRATION_VOLUME,        ID_CALIBRATION_GASES,      ID_AMBIENT_CONDITIONS,
    ID_PRINT_CONFIGURATION, ID_TEST_LABORATORY,         ID_TEST_FIELD,             ID_PATIENT_DATA,
    ID_HARDWARE_CONFIGURATION, ID_USER,                 ID_FILE_OPEN,              ID_SERVICE_TREADMILL,
    ID_TEST_SPIROMETRY,   ID_TEST_ERGOSPIROMETRY,       ID_TAKE_BV_PARAMS,         ID_SERVICE_BICYCLE,
    ID_SKIP_VENTILATION,  ID_PATIENT_NEW,               ID_TEST_FROM_DEVICE,       ID_SERVICE_COMM,
    ID_TEST_STABILIZATION, ID_CALIBRATION_GASES_HIGH_O2, ID_SERVICE_TREADMILL_T2000, ID_JUMP_TO_LAST_PHASE,
    ID_TEST_OPTIONS,      ID_JUMP_TO_NEXT_PHASE,        ID_SERVICE_BICYCLE_ERGOSANA, ID_TEST_CARDIAC_OUTPUT,
    ID_FILE_PRINT_SETUP,  32785 /* Ventilation */,      32798 /* Flow Zeroing */,  ID_DOC_TERMINAL,
};

// Enabled whatever the program's state.
const std::set<UINT> kAlways = {ID_APP_ABOUT,     ID_AMBIENT_CONDITIONS, ID_PRINT_CONFIGURATION,
                                ID_PATIENT_DATA,  ID_HARDWARE_CONFIGURATION, ID_USER,
                                ID_FILE_OPEN,     ID_TEST_OPTIONS,       ID_CALIBRATION_GASES_HIGH_O2,
                                ID_FILE_PRINT_SETUP, ID_CALIBRATION_VOLUME, ID_CALIBRATION_GASES,
                                ID_PATIENT_NEW};
// With the settings of a new installation: the stabilisation device and the cardiac-output valves
// have their ports, the ergometer is not driven (so no big-ergometer test).
const std::set<UINT> kNewTests = {ID_TEST_LABORATORY, ID_TEST_FIELD, ID_TEST_FROM_DEVICE, ID_TEST_STABILIZATION,
                                  ID_TEST_CARDIAC_OUTPUT};
// In the case table these two go with application type 1 and a valid patient: the same type with
// an invalid patient leaves them grey, and so do types 0 and 2.
const std::set<UINT> kSpirometry = {ID_TEST_SPIROMETRY, ID_TAKE_BV_PARAMS};
// These depend on the user level alone: the "service level" row has no patient and still expects
// them, while level 20 in the row after it expects none.
const std::set<UINT> kService = {ID_SERVICE_TREADMILL, ID_SERVICE_BICYCLE, ID_SERVICE_TREADMILL_T2000,
                                 ID_SERVICE_BICYCLE_ERGOSANA, ID_SERVICE_COMM};
// The jumps need several things at once: a running acquisition, the automatic phase control and an
// ergometer mode that lets the phases set the load. The rows below take these away one by one.
const std::set<UINT> kJumps = {ID_JUMP_TO_LAST_PHASE, ID_JUMP_TO_NEXT_PHASE};
// Locked while a test document is open.
const std::set<UINT> kTestLocked = {ID_CALIBRATION_VOLUME, ID_CALIBRATION_GASES, ID_CALIBRATION_GASES_HIGH_O2,
                                    ID_PATIENT_NEW};

// Union of two command sets. The left operand is taken by value, so the shared constants stay as
// they are. Together with the difference below it reads from left to right: in "kAlways -
// kTestLocked - X + kJumps" the jumps are added last and nothing removed earlier can take them
// out.
std::set<UINT> operator+(std::set<UINT> a, const std::set<UINT>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}
// Difference of two command sets. Erasing an id that the left set does not hold does nothing, so a
// row may subtract a whole group without checking which members are there.
std::set<UINT> operator-(std::set<UINT> a, const std::set<UINT>& b)
{
    for (UINT id : b)
        a.erase(id);
    return a;
}

// Starts the program before each test. The tests then write the application's state and settings
// straight into App() and ask the main window's command route what it makes of them, so no dialog
// or file is needed to reach a given state.
class AppCommandsTest : public ShellTest {
protected:
    // The base fixture is set up before the program starts. A failed ASSERT here is fatal to the
    // set-up, and GoogleTest then skips the test's body, so no test runs on a program that did not
    // start.
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
    }
    // As the main window decides before a menu opens: the update handler on the command route,
    // else whether anything on the route handles the command.
    bool Enabled(UINT id)
    {
        CCmdUI state;
        state.m_nID = id;
        // An update handler that runs without setting the enabled state decides nothing:
        // m_enableChanged stays false and the check below has the last word. That keeps the
        // default of m_enabled from being taken for an answer.
        if (Frame()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state) && state.m_enableChanged)
            return state.m_enabled;
        // This is how a menu item without any handler comes out grey. The ids 32785 and 32798 of
        // kCommands are such items, and no row of the case table expects them.
        return Frame()->HasCommandHandler(id) != FALSE;
    }
    // Asks about the ids of kCommands and no others, so a new command has to be added there before
    // the case table can notice it. Returning the whole set lets one comparison find both a
    // command wrongly grey and one wrongly enabled.
    std::set<UINT> EnabledCommands()
    {
        std::set<UINT> enabled;
        for (UINT id : kCommands)
            if (Enabled(id))
                enabled.insert(id);
        return enabled;
    }
};

TEST_F(AppCommandsTest, EachCommandIsEnabledByTheProgramsStateSettingsPatientAndUser)
{
    // None removes the patient, Valid sets the fixture's patient, and Invalid sets the same one
    // and then zeroes the weight.
    enum Patient { None, Valid, Invalid };
    // The rows fill these fields by position, so a field added or moved here has to be added or
    // moved in every row. The neighbouring ints would take each other's values without a compiler
    // error.
    struct Case {
        const char* name;
        int state;
        // Kept apart from the state bits because a calibration opens a document without setting
        // any of them: its row has state 0 with docOpen TRUE.
        BOOL docOpen;
        Patient patient;
        int applicationType;
        int userLevel;
        int skipVentilation;
        BOOL autoPhases;
        int cooperation;
        // A bit mask. Mode 3 looks at the bit of value 2: the row with 0x2 alone offers the jumps,
        // and the row with 0xFFFFFD, which is 0xFFFFFF with just that bit cleared, does not.
        int loadSource;
        std::set<UINT> enabled;
    };
    // Neighbouring rows differ in as little as possible, so a failing row points at its cause. For
    // example 0xF is 0xB with the bit of value 4 added, and with all other fields equal that bit
    // alone takes the phase jumps away. The device configuration is locked by a new test as well
    // as by an acquisition, the ambient conditions by an acquisition but not by a test that is
    // merely open.
    const Case cases[] = {
        {"idle, no patient", 0, FALSE, None, 0, 0, 0, FALSE, 0, 0, kAlways},
        {"idle, a valid patient", 0, FALSE, Valid, 0, 0, 0, FALSE, 0, 0, kAlways + kNewTests},
        {"an invalid patient", 0, FALSE, Invalid, 1, 0, 0, FALSE, 0, 0, kAlways},
        {"spirometry by the unit", 0, FALSE, Valid, 1, 0, 0, FALSE, 0, 0, kAlways + kNewTests + kSpirometry},
        {"no gas analyser", 0, FALSE, Valid, 2, 0, 0, FALSE, 0, 0,
         kAlways + kNewTests - std::set<UINT>{ID_CALIBRATION_GASES, ID_CALIBRATION_GASES_HIGH_O2}},
        {"service level", 0, FALSE, None, 0, USER_LEVEL_SERVICE, 0, FALSE, 0, 0, kAlways + kService},
        {"other level", 0, FALSE, None, 0, 20, 0, FALSE, 0, 0, kAlways},
        {"skip ventilation offered", 0, FALSE, None, 0, 0, 1, FALSE, 0, 0,
         kAlways + std::set<UINT>{ID_SKIP_VENTILATION}},
        {"a new test open", VS_NEW_TEST | VS_TEST_OPEN, TRUE, Valid, 1, 0, 0, FALSE, 0, 0,
         kAlways - kTestLocked - std::set<UINT>{ID_HARDWARE_CONFIGURATION}},
        {"a test file open", VS_TEST_OPEN, TRUE, Valid, 1, 0, 0, FALSE, 0, 0, kAlways - kTestLocked},
        // A calibration sets no test bit; it runs the unit alone.
        {"a calibration open", 0, TRUE, Valid, 1, 0, 0, FALSE, 0, 0,
         kAlways - std::set<UINT>{ID_CALIBRATION_VOLUME, ID_CALIBRATION_GASES, ID_CALIBRATION_GASES_HIGH_O2}},
        {"acquisition, manual load", 0xB, TRUE, Valid, 0, 0, 0, FALSE, 2, 0,
         kAlways - kTestLocked - std::set<UINT>{ID_HARDWARE_CONFIGURATION, ID_AMBIENT_CONDITIONS}},
        {"acquisition, phases drive the ergometer", 0xB, TRUE, Valid, 0, 0, 0, TRUE, 2, 0,
         kAlways - kTestLocked - std::set<UINT>{ID_HARDWARE_CONFIGURATION, ID_AMBIENT_CONDITIONS} + kJumps},
        {"control phase", 0xF, TRUE, Valid, 0, 0, 0, TRUE, 2, 0,
         kAlways - kTestLocked - std::set<UINT>{ID_HARDWARE_CONFIGURATION, ID_AMBIENT_CONDITIONS}},
        {"mode 3 with the phases' load", 0xB, TRUE, Valid, 0, 0, 0, TRUE, 3, 0x2,
         kAlways - kTestLocked - std::set<UINT>{ID_HARDWARE_CONFIGURATION, ID_AMBIENT_CONDITIONS} + kJumps},
        {"mode 3 without it", 0xB, TRUE, Valid, 0, 0, 0, TRUE, 3, 0xFFFFFD,
         kAlways - kTestLocked - std::set<UINT>{ID_HARDWARE_CONFIGURATION, ID_AMBIENT_CONDITIONS}},
        {"mode 1", 0xB, TRUE, Valid, 0, 0, 0, TRUE, 1, 0xFFFFFF,
         kAlways - kTestLocked - std::set<UINT>{ID_HARDWARE_CONFIGURATION, ID_AMBIENT_CONDITIONS}},
        {"everything granted, no test", 0, FALSE, Valid, 1, USER_LEVEL_SERVICE, 1, TRUE, 2, 0xFFFFFF,
         kAlways + kNewTests + kSpirometry + kService + std::set<UINT>{ID_SKIP_VENTILATION, ID_TEST_ERGOSPIROMETRY}},
    };
    // Every row writes all the settings it depends on, so nothing is left over from the row before
    // and rows can be reordered or added freely.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App().m_nState = c.state;
        App().m_bDocOpen = c.docOpen;
        if (c.patient == None) {
            App().SetPatient(nullptr);
        } else {
            // Set anew in each row that has a patient. The row after the invalid patient relies on
            // this to get its weight back.
            SetCurrentPatient();
            if (c.patient == Invalid)
                App().m_pPatient->m_dWeight = 0.0;
        }
        App().m_nAplicationType = c.applicationType;
        App().m_nUserLevel = c.userLevel;
        App().m_nEnableSkipVentil = c.skipVentilation;
        App().m_bAutoPhaseControl = c.autoPhases;
        App().m_nErgometrCooperationMode = c.cooperation;
        App().m_nLoadSource = c.loadSource;
        // EXPECT rather than ASSERT, so that one wrong row does not hide the results of those
        // after it.
        EXPECT_EQ(EnabledCommands(), c.enabled);
    }
    // The last row happens to leave these values already. Setting them here keeps the end state
    // the same when another row becomes the last.
    App().m_nState = 0;
    App().m_bDocOpen = FALSE;
}

TEST_F(AppCommandsTest, ThePhaseJumpsOnlyRaiseTheirFlags)
{
    // This and the next two lines make the state in which the jumps are enabled, as in the "phases
    // drive the ergometer" row of the case table.
    App().m_nState = VS_ACQUISITION | VS_TEST_OPEN;
    App().m_bAutoPhaseControl = TRUE;
    App().m_nErgometrCooperationMode = 2;
    Frame()->SendMessage(WM_COMMAND, ID_JUMP_TO_NEXT_PHASE);
    // The exchange reads the flag and clears it in one step. The second half of the test needs it
    // cleared, since it checks that the other jump leaves this flag alone.
    EXPECT_TRUE(App().m_bJumpToNextPhase.exchange(FALSE));
    EXPECT_FALSE(App().m_bJumpToLastPhase);
    Frame()->SendMessage(WM_COMMAND, ID_JUMP_TO_LAST_PHASE);
    EXPECT_TRUE(App().m_bJumpToLastPhase.exchange(FALSE));
    EXPECT_FALSE(App().m_bJumpToNextPhase);
    // A disabled jump is not run.
    App().m_nErgometrCooperationMode = 1;
    // The message goes straight to the window, past any grey menu item, so this shows that the
    // command route itself refuses a disabled command. Both flags were cleared above, so a set
    // flag could come from this message alone.
    Frame()->SendMessage(WM_COMMAND, ID_JUMP_TO_NEXT_PHASE);
    EXPECT_FALSE(App().m_bJumpToNextPhase);
    App().m_nState = 0;
}

// The "Ctrl+X" that the item's text shows, 0 without one.
char ShownControlKey(const CString& text)
{
    const std::string s = text.GetString();
    const size_t at = s.find("\tCtrl+");
    // When the text has no "\tCtrl+" this sum starts from npos and wraps round, which does no harm
    // because the next line tests 'at' first. With "&Open...\tCtrl+O" the tab is at 8, the prefix
    // is 6 long, and the key is read at 14, the last of 15 characters.
    const size_t keyAt = at + std::strlen("\tCtrl+");
    // A text that ends right after "Ctrl+" gives 0 as well. One character is returned, so a longer
    // key name would be cut to its first letter.
    return at == std::string::npos || keyAt >= s.size() ? 0 : s[keyAt];
}

// Every item of 'menu' (at any depth) with its text.
void CollectItems(CMenu* menu, std::vector<std::pair<UINT, CString>>& items)
{
    // A null menu ends the loop at once, so the result of GetSubMenu can be passed in without a
    // check.
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
        if (CMenu* sub = menu->GetSubMenu(i)) {
            // The heading of a submenu is not collected, just the items below it, in the order in
            // which they stand on the screen.
            CollectItems(sub, items);
            continue;
        }
        CString text;
        menu->GetMenuString(UINT(i), text, MF_BYPOSITION);
        items.emplace_back(menu->GetMenuItemID(i), text);
    }
}

TEST_F(AppCommandsTest, TheMainMenuShowsTheKeysOfTheAcceleratorTable)
{
    // The texts and the accelerator table both depend on the language, so each language is
    // compared with its own table.
    for (Resources::Language language : {Resources::English, Resources::Polish}) {
        SCOPED_TRACE(int(language));
        Resources::SetLanguage(language);
        const Resources::AcceleratorTable* keys = Resources::FindAccelerators(IDR_MAINFRAME);
        ASSERT_NE(keys, nullptr);
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
        std::vector<std::pair<UINT, CString>> items;
        CollectItems(&menu, items);
        for (const auto& [id, text] : items) {
            // An id of 0 names no command, so it can have no accelerator to compare with.
            if (id == 0)
                continue;
            char key = 0;
            // Entries with Shift or Alt are passed over, because ShownControlKey reads a plain
            // Ctrl key. If a command had two plain Ctrl entries, the later one would be the key
            // expected in the menu.
            for (std::size_t i = 0; i < keys->count; ++i)
                if (keys->entries[i].command == id && (keys->entries[i].flags & FCONTROL) &&
                    !(keys->entries[i].flags & (FSHIFT | FALT)))
                    key = char(keys->entries[i].key);
            // Checks both directions: an item with a plain Ctrl accelerator must show that key,
            // and an item without one must show none, since both sides are then 0.
            EXPECT_EQ(ShownControlKey(text), key) << text.GetString();
        }
        // Laboratory Test, Field Test, Big Ergometer Test and Open show their keys.
        EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& item) { return ShownControlKey(item.second); }),
                  4);
    }
    // The language is global to the program, so it is set back for whatever runs next.
    Resources::SetLanguage(Resources::English);
}

// The test kinds of the big-ergometer set-up: offered where their neighbours are, enabled when
// the configuration has what each needs, and each opens its own kind of test.
TEST_F(AppCommandsTest, TheBigSetUpsTestsAreOfferedWhenConfiguredAndOpenTheirTests)
{
    SetCurrentPatient();
    // The O2/air test also checks its sensor's and O2 head's calibrations.
    App().m_dStabilO2Coef = 1.0;
    App().m_dStabilO2HeadCoef = 1.0;
    Calibrate();
    struct Case {
        const char* name;
        // A port of 0 means that the device is not configured. The values in the rows follow this
        // order: ergometer mode, sensor port, valve port, cardiac-output port, application type.
        int cooperation, stabilRead, stabilCtrl, coCtrl, applicationType;
        std::set<UINT> enabled;
    };
    const std::set<UINT> kinds = {ID_TEST_ERGOSPIROMETRY, ID_TEST_STABILIZATION, ID_CALIBRATION_GASES_HIGH_O2,
                                  ID_TEST_CARDIAC_OUTPUT};
    // The rows show that half a set-up is not enough: mode 1 does not enable the ergometer test as
    // mode 2 does, and the stabilisation sensor needs the port of its valves too. Application type
    // 2 takes away the high-O2 gas calibration but leaves the stabilisation test.
    const Case cases[] = {
        {"nothing of the set-up", 0, 0, 0, 0, 0, {}},
        {"the ergometer driven", 2, 0, 0, 0, 0, {ID_TEST_ERGOSPIROMETRY}},
        {"the ergometer only listened to", 1, 0, 0, 0, 0, {}},
        {"the stabilisation sensor without its valves", 0, 3, 0, 0, 0, {}},
        {"the stabilisation device", 0, 3, 4, 0, 0, {ID_TEST_STABILIZATION, ID_CALIBRATION_GASES_HIGH_O2}},
        {"the stabilisation device, no gas analyser", 0, 3, 4, 0, 2, {ID_TEST_STABILIZATION}},
        {"the cardiac-output valves", 0, 0, 0, 5, 0, {ID_TEST_CARDIAC_OUTPUT}},
        {"everything", 2, 3, 4, 5, 0, kinds},
    };
    // The "everything" row has to stay last. Its settings remain in force after the loop, and both
    // the check of the locks and the opening of the four tests below need all of them configured.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App().m_nErgometrCooperationMode = c.cooperation;
        App().m_nStabilReadPort = c.stabilRead;
        App().m_nStabilCtrlPort = c.stabilCtrl;
        App().m_nCOCtrlPort = c.coCtrl;
        App().m_nAplicationType = c.applicationType;
        std::set<UINT> enabled;
        for (UINT id : kinds)
            if (Enabled(id))
                enabled.insert(id);
        EXPECT_EQ(enabled, c.enabled);
    }
    // An open test (or calibration) locks them all.
    App().m_bDocOpen = TRUE;
    // The last row has just shown all four kinds enabled with these settings, so a grey command
    // here is due to the open document and not to the configuration.
    App().m_nState = VS_TEST_OPEN;
    for (UINT id : kinds)
        EXPECT_FALSE(Enabled(id)) << id;
    App().m_bDocOpen = FALSE;
    App().m_nState = 0;

    // Each command opens its test kind.
    struct Opened {
        UINT id;
        const char* docClass;
    };
    for (const Opened& o : {Opened{ID_TEST_ERGOSPIROMETRY, "CDocBigTorviTest"},
                            Opened{ID_TEST_STABILIZATION, "CDocStabilO2AirTest"},
                            Opened{ID_CALIBRATION_GASES_HIGH_O2, "CDocCalibGasBigTorvi"},
                            Opened{ID_TEST_CARDIAC_OUTPUT, "CDocCOTest"}}) {
        SCOPED_TRACE(o.id);
        // An open test locks the other kinds, so the one from the pass before has to go first. The
        // count of exactly one document below relies on this as well.
        AfxGetDocManager()->CloseAllDocuments(FALSE);
        ASSERT_TRUE(App().OnCmdMsg(o.id, CN_COMMAND, nullptr));
        // A handled command does not prove that a window opened, so the documents are counted. On
        // failure the last message box tells what the user would have been told.
        ASSERT_EQ(OpenDocuments(), 1) << m_boxes.LastText().GetString();
        CDocument* doc = Frame()->GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_STREQ(doc->GetRuntimeClass()->m_lpszClassName, o.docClass);
        // The class name alone does not tell which gases the calibration is for, so the document
        // is asked whether it is the high-O2 one.
        if (auto* calibration = dynamic_cast<CDocCalibGasBigTorvi*>(doc))
            EXPECT_TRUE(calibration->IsHighO2());
    }
    AfxGetDocManager()->CloseAllDocuments(FALSE);
}

TEST_F(AppCommandsTest, TheBigSetUpsTestsStandInTheTestAndCalibrationMenusInBothLanguages)
{
    // Filled in the English pass and compared in the Polish one, so English has to come first in
    // the list below. With the order turned round, the lookup would create empty texts and the
    // comparison would prove nothing.
    std::map<UINT, CString> english;
    for (Resources::Language language : {Resources::English, Resources::Polish}) {
        SCOPED_TRACE(int(language));
        Resources::SetLanguage(language);
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
        // The Test menu holds the three tests, the Calibration submenu of Tools the high-O2 gases.
        std::vector<std::pair<UINT, CString>> test, calibration;
        // The positions count from 0: the second menu of the bar here, and in the next line the
        // first entry of the fifth. Moving a menu in the resource means changing these numbers.
        CollectItems(menu.GetSubMenu(1), test);
        CollectItems(menu.GetSubMenu(4)->GetSubMenu(0), calibration);
        // Gives the place of an id, or the end of the list when it is absent. The list is taken by
        // reference, so that the result can be compared with the caller's own end().
        const auto holds = [](const std::vector<std::pair<UINT, CString>>& items, UINT id) {
            return std::find_if(items.begin(), items.end(), [id](const auto& item) { return item.first == id; });
        };
        for (UINT id : {ID_TEST_ERGOSPIROMETRY, ID_TEST_STABILIZATION, ID_TEST_CARDIAC_OUTPUT}) {
            const auto item = holds(test, id);
            ASSERT_NE(item, test.end()) << id;
            if (language == Resources::English)
                english[id] = item->second;
            else
                EXPECT_NE(item->second, english[id]) << "a Polish text of its own";
        }
        EXPECT_NE(holds(calibration, ID_CALIBRATION_GASES_HIGH_O2), calibration.end());
        EXPECT_NE(holds(calibration, ID_CALIBRATION_GASES), calibration.end());
        // Ctrl+B opens the big-ergometer test from any window, as Ctrl+L and Ctrl+T their tests.
        for (UINT table : {UINT(IDR_MAINFRAME), UINT(IDR_VAMBER_TYPE), UINT(IDR_LUMTAR_TYPE)}) {
            // Each kind of window has an accelerator table of its own. A key present in the main
            // window's table alone would stop working as soon as a test window is active, so all
            // three are searched.
            const Resources::AcceleratorTable* keys = Resources::FindAccelerators(table);
            ASSERT_NE(keys, nullptr);
            bool found = false;
            for (std::size_t i = 0; i < keys->count; ++i)
                found = found || (keys->entries[i].command == ID_TEST_ERGOSPIROMETRY && keys->entries[i].key == 'B' &&
                                  (keys->entries[i].flags & FCONTROL));
            EXPECT_TRUE(found) << table;
        }
    }
    Resources::SetLanguage(Resources::English);
}

// The window of a calibration carries the test menu: what it offers for a test is grey there, as
// are the calibrations themselves, while a test's window offers the same commands.
TEST_F(AppCommandsTest, ACalibrationsWindowOffersNoCommandOfATest)
{
    SetCurrentPatient();
    Calibrate();
    const std::set<UINT> kTestCommands = {ID_TEST_STOP,           ID_FILE_SAVE,          ID_FILE_SAVE_AS,
                                          ID_FILE_PRINT,          ID_FILE_PRINT_PREVIEW, ID_DOC_PRINT_TABLE,
                                          ID_DOC_TABLE_PARAMETERS, ID_DOC_COMMENT,       ID_DOC_BMR_CONFIGURATION,
                                          ID_DOC_LAST_BV_PARAMS,  ID_DOC_SHOW_PREDICTS,  ID_DOC_ECG_PARAMETERS};
    const std::set<UINT> kCalibrations = {ID_CALIBRATION_VOLUME, ID_CALIBRATION_GASES, ID_CALIBRATION_GASES_HIGH_O2};
    struct Case {
        const char* name;
        int kind;
        std::set<UINT> enabled; // of the commands above
    };
    // A laboratory test that has not been started has nothing to stop, so Stop is left out of its
    // set. The calibrations are missing there too, because the test is open. The calibration
    // windows expect neither group.
    const Case cases[] = {
        {"a laboratory test", TEST_KIND_ONLINE, kTestCommands - std::set<UINT>{ID_TEST_STOP}},
        {"the volume calibration", TEST_KIND_CALIB_SPIRO, {}},
        {"the gas calibration", TEST_KIND_CALIB_GAS, {}},
        {"the big unit's gas calibration", TEST_KIND_CALIB_GAS_BIG, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(App().NewTestDocument(c.kind), nullptr) << m_boxes.LastText().GetString();
        std::set<UINT> enabled;
        // Both groups are asked about in one set, so that a calibration left enabled in a test's
        // window fails the row as surely as a missing test command does.
        for (UINT id : kTestCommands + kCalibrations)
            if (Enabled(id))
                enabled.insert(id);
        EXPECT_EQ(enabled, c.enabled);
        // Closed before the next row, so that each row judges its own window and not the locks of
        // an earlier one.
        AfxGetDocManager()->CloseAllDocuments(FALSE);
    }
}

// Save As asks for the file in the file window, proposing the test's name in the results folder,
// and writes the test to the file chosen; a cancelled window writes nothing.
TEST_F(AppCommandsTest, SaveAsWritesTheTestToTheFileChosen)
{
    SetCurrentPatient();
    Calibrate();
    std::filesystem::create_directories(Paths::ToHost("C:\\Results"));
    auto* doc = App().NewTestDocument(TEST_KIND_ONLINE);
    ASSERT_NE(doc, nullptr) << m_boxes.LastText().GetString();
    const CString folder = App().m_strPathName;
    // With an empty folder, Left(0) of the proposed path would equal it whatever the path was, and
    // the check of the folder below could not fail.
    ASSERT_FALSE(folder.IsEmpty());
    // The cancelled window comes first. After the other pass the file exists, and the check that a
    // cancel writes nothing would then fail.
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen);
        CString proposed;
        // The path works both ways: on entry it holds the program's proposal, on return the user's
        // choice. It is filled in even for the cancelled window, so the test shows that the
        // returned value decides and not a changed path.
        auto previous = UiHooks::SetFileDialogHandler([&](const CFileDialog&, CString& path) {
            proposed = path;
            path = "C:\\Results\\saved as.vmr";
            return BOOL(chosen);
        });
        Frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
        // The handler holds references to variables of this pass, so it is taken out before they
        // go out of scope.
        UiHooks::SetFileDialogHandler(previous);
        EXPECT_EQ(proposed.Left(folder.GetLength()), folder) << proposed.GetString();
        EXPECT_EQ(proposed.Right(4), ".vmr") << proposed.GetString();
        EXPECT_EQ(std::filesystem::exists(Paths::ToHost("C:\\Results\\saved as.vmr")), chosen);
        // The document takes the new name when it was saved and must not take it after a cancel,
        // although the handler had filled in the path.
        EXPECT_EQ(doc->GetPathName() == "C:\\Results\\saved as.vmr", chosen) << doc->GetPathName().GetString();
    }
}

// A document whose contents cannot be made or read: its serialization runs out of memory.
class CUnserialisableDocument : public CDocument {
public:
    // Throws in both directions, as the archive is never asked whether it stores or loads. One
    // class thus serves the failing save and the failing open.
    void Serialize(CArchive&) override { throw std::bad_alloc(); }
};

// A save or an open that fails for the program rather than for the file is told in a box, as the
// file's own failures are, and leaves the file as it was.
TEST_F(AppCommandsTest, ASaveOrOpenThatFailsInsideTheProgramIsToldInABox)
{
    std::filesystem::create_directories(Paths::ToHost("C:\Results"));
    const CString path = "C:\Results\kept.vmr";
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the document touches the file.
        std::ofstream(Paths::ToHost(path), std::ios::binary) << "the test saved before";
    }
    CUnserialisableDocument doc;
    // 'what' is both the name of the case in a failure message and the beginning expected of the
    // box's text.
    const struct {
        const char* what;
        std::function<BOOL()> run;
    } cases[] = {{"Failed to save document", [&] { return doc.OnSaveDocument(path); }},
                 {"Failed to open document", [&] { return doc.OnOpenDocument(path); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The boxes add up over the passes, so each pass counts from here and asks for exactly one
        // more.
        const size_t before = m_boxes.Boxes().size();
        EXPECT_FALSE(c.run());
        ASSERT_EQ(before + 1, m_boxes.Boxes().size());
        // A position of 0 means that the text begins with these words; the next line asks for the
        // path anywhere in it.
        EXPECT_EQ(0, m_boxes.LastText().Find(c.what)) << m_boxes.LastText().GetString();
        EXPECT_NE(-1, m_boxes.LastText().Find(path)) << m_boxes.LastText().GetString();
    }
    std::ifstream kept(Paths::ToHost(path), std::ios::binary);
    // Checked after both cases. A save that emptied the target before the contents were ready
    // would be caught here, since the serialization throws before it has written anything.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the test saved before");
}

class AmbientCommandTest : public AppCommandsTest {
protected:
    // The ambient dialog's window: OK with the values, or Cancel when 'ok' is false.
    static ModalScript::Step Answer(bool ok, int temperature = 20, int humidity = 60, int pressure = 1000)
    {
        // The step runs after Answer has returned, when the dialog opens, so the values are
        // captured by copy.
        return [=](CDialog& dialog, DialogDriver& driver) {
            EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_AMBIENT_CONDITIONS));
            if (!ok) {
                driver.Command(IDCANCEL);
                return;
            }
            driver.SetText(IDC_AMBIENT_TEMPERATURE, std::to_string(temperature).c_str());
            driver.SetText(IDC_AMBIENT_HUMIDITY, std::to_string(humidity).c_str());
            driver.SetText(IDC_AMBIENT_PRESSURE, std::to_string(pressure).c_str());
            driver.PressOk();
        };
    }
    // Negative hours give a time ahead of now: HoursAgo(-1, 0) is one hour in the future, as after
    // a clock that was set back.
    static COleDateTime HoursAgo(int hours, int minutes)
    {
        return COleDateTime::GetCurrentTime() - COleDateTimeSpan(0, hours, minutes, 0);
    }
};

TEST_F(AmbientCommandTest, ANewTestAsksForTheConditionsOnceTheyAreFourHoursOldOrDatedAhead)
{
    struct Case {
        const char* name;
        COleDateTime date;
        int config;
        bool asked;
    };
    // The dates are worked out once, when the table is built. Time passing until a row is tested
    // can just make them older, so "4 h 0 min" stays at or over the limit, and "3 h 59 min" has a
    // minute to spare.
    const Case cases[] = {
        {"3 h 59 min", HoursAgo(3, 59), 0, false},
        {"4 h 0 min", HoursAgo(4, 0), 0, true},
        {"a day", HoursAgo(24, 0), 0, true},
        {"in the future", HoursAgo(-1, 0), 0, true},
        {"never entered", COleDateTime(), 0, true},
        {"a minute, the sensor read automatically", HoursAgo(0, 1), CDlgAmbientConditions::CFG_AUTO_READ, true},
    };
    // No sensor is there.
    App().m_nAmbientCom = int(kSimPort);
    // The port is mapped to a path that does not exist, so the row with automatic reading finds no
    // sensor and still has to show the dialog. The application keeps a pointer to this local
    // table, hence the reset to nullptr at the end.
    CCommPortOverrides table;
    table.Set(int(kSimPort), m_dir.file("no-such-port"));
    CommPorts::SetTable(&table);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App().m_dateAmbient = c.date;
        App().m_nAmbientConfig = c.config;
        ModalScript script;
        if (c.asked)
            script.Then(Answer(false));
        // FALSE asks for the dialog only when it is due. Each dialog that appears is cancelled, so
        // a row that is asked gives FALSE, and a row with fresh conditions gives TRUE without any
        // window.
        EXPECT_EQ(App().CheckAmbientConditions(FALSE), c.asked ? FALSE : TRUE);
        EXPECT_TRUE(script.Done());
        // A cancelled dialog keeps the date, so the next test asks again.
        EXPECT_EQ(App().m_dateAmbient, c.date);
    }
    CommPorts::SetTable(nullptr);
}

TEST_F(AmbientCommandTest, ACancelledDialogCancelsTheNewTestAndOkStartsIt)
{
    SetCurrentPatient();
    Calibrate();
    // Exactly old enough to be asked. The cancel below must leave this date alone, since the
    // second attempt relies on being asked again.
    App().m_dateAmbient = HoursAgo(4, 0);
    {
        ModalScript script;
        script.Then(Answer(false));
        Frame()->SendMessage(WM_COMMAND, ID_TEST_LABORATORY);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(OpenDocuments(), 0);
    }
    // The two values differ on purpose: "0110" found in the stored TombelParams at the end can
    // then have come from this field alone.
    App().m_strTombelParamsOwn = "0110";
    App().m_strTombelParams = "1";
    const COleDateTime before = COleDateTime::GetCurrentTime();
    ModalScript script;
    script.Then(Answer(true, 22, 45, 990));
    Frame()->SendMessage(WM_COMMAND, ID_TEST_LABORATORY);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(OpenDocuments(), 1);
    // The entry is dated now, no longer 4 hours back.
    EXPECT_LT(std::abs((App().m_dateAmbient - before).GetTotalSeconds()), 60.0);
    EXPECT_EQ(App().GetProfileInt(VamberSection::Weather, "Temperature", 0), 22u);
    EXPECT_EQ(App().GetProfileInt(VamberSection::Weather, "Humidity", 0), 45u);
    EXPECT_EQ(App().GetProfileInt(VamberSection::Weather, "Pressure", 0), 990u);
    EXPECT_EQ(App().GetProfileString(VamberSection::Settings, "TombelParams", ""), "0110");
}

TEST_F(AmbientCommandTest, TheMenuAlwaysAsksAndTheUnitGetsTheConditionsAsCommand48)
{
    App().m_nCom = int(kSimPort);
    App().m_nTimeout = 200;
    // Another port than the unit's, so that the sensor and the simulated unit do not share a line.
    App().m_nAmbientCom = int(kSimPort) + 1;
    App().m_dateAmbient = HoursAgo(0, 1);
    SimLine line(std::make_unique<CMeasuringUnitDevice>(std::make_shared<CRecordedBreaths>(CRecordedBreaths::Sample()),
                                                        CMeasuringUnitDevice::Options{}));
    ModalScript script;
    script.Then(Answer(true, -5, 60, 1013));
    Frame()->SendMessage(WM_COMMAND, ID_AMBIENT_CONDITIONS);
    EXPECT_TRUE(script.Done());
    const std::vector<std::uint8_t> received = line.Sim().Log().Received();
    const std::string sent(received.begin(), received.end());
    // One byte each for the command, the temperature and the humidity, two for the pressure. The
    // temperature -5 is 0xFB in two's complement (256 - 5 = 251), 60 is 0x3C, and 1013 is 3 * 256
    // + 245, so 0x03 and then 0xF5. The negative temperature and the pressure above 255 are chosen
    // to show the sign and the byte order.
    const std::string expected = {char(48), char(0xFB), char(0x3C), char(0x03), char(0xF5)};
    EXPECT_NE(sent.find(expected), std::string::npos) << "command 48: temperature, humidity, pressure high, low";
    EXPECT_EQ(App().m_nTemperature, -5);
    EXPECT_TRUE(m_boxes.Boxes().empty()) << "the unit echoed what it keeps";
}

// A unit that does not answer 48, or answers for another command, has not taken the conditions:
// the user is told; the conditions stay confirmed for the program itself.
TEST_F(AmbientCommandTest, AUnitThatDoesNotKeepTheConditionsIsSaidSo)
{
    App().m_nCom = int(kSimPort);
    App().m_nTimeout = 200;
    App().m_nAmbientCom = int(kSimPort) + 1;
    SimLine line(std::make_unique<CMeasuringUnitDevice>(std::make_shared<CRecordedBreaths>(CRecordedBreaths::Sample()),
                                                        CMeasuringUnitDevice::Options{}));
    // The device belongs to the line, which took it over by unique_ptr. The reference is needed to
    // inject a fault that the device itself knows, and it is good for as long as 'line' lives.
    auto& unit = static_cast<CMeasuringUnitDevice&>(line.Sim().Device());
    // Two ways of not taking the conditions: no answer at all, and an answer of the wrong kind.
    // Both must end in the same message.
    const std::function<void()> faults[] = {
        [&] { line.Sim().InjectFault(SimFault::Silence()); },
        [&] { unit.InjectFault(CMeasuringUnitDevice::Fault::WrongKind); },
    };
    for (const auto& fault : faults) {
        const size_t boxes = m_boxes.Boxes().size();
        fault();
        ModalScript script;
        script.Then(Answer(true, 18, 40, 995));
        // TRUE asks whatever the age of the conditions: in the second pass they were confirmed a
        // moment ago and the dialog still has to come. The result stays TRUE because the user
        // pressed OK, whatever the unit did.
        EXPECT_TRUE(App().CheckAmbientConditions(TRUE));
        EXPECT_TRUE(script.Done());
        ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
        // Loaded from the resources instead of written out, so that a change of wording does not
        // break the test.
        CString notKept;
        notKept.LoadString(IDS_AMBIENT_NOT_KEPT);
        EXPECT_EQ(m_boxes.LastText(), notKept);
        EXPECT_EQ(App().m_nTemperature, 18);
    }
}

TEST_F(AmbientCommandTest, AUnitThatDoesNotOpenIsIgnored)
{
    App().m_nCom = int(kSimPort);
    CCommPortOverrides table;
    table.Set(int(kSimPort), m_dir.file("no-such-port"));
    CommPorts::SetTable(&table);
    App().m_nAmbientCom = int(kSimPort) + 1;
    ModalScript script;
    script.Then(Answer(true));
    // Unlike a unit that opens and then stays silent, one whose port cannot be opened causes no
    // message: the conditions count as confirmed and the box list below stays empty.
    EXPECT_TRUE(App().CheckAmbientConditions(TRUE));
    CommPorts::SetTable(nullptr);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

class UnitCommandTest : public AppCommandsTest {
protected:
    void SetUp() override
    {
        AppCommandsTest::SetUp();
        // Set after the base set-up, once the program has started, so that these values replace
        // those the program started with.
        App().m_nCom = int(kSimPort);
        App().m_nTimeout = 200;
    }
};

TEST_F(UnitCommandTest, SkipVentilationSendsCommand2AndTellsOfASilentUnitAfterThreeTries)
{
    App().m_nEnableSkipVentil = 1;
    {
        auto device = std::make_unique<CScriptedDevice>();
        // The scripted unit answers the single byte 2 with these 14 bytes. This is the good case:
        // the command is sent and no box appears. The block ends before the silent unit below is
        // put on the same port.
        device->AddRule({{2}, {0x11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 2}, 0});
        SimLine line(std::move(device));
        Frame()->SendMessage(WM_COMMAND, ID_SKIP_VENTILATION);
        EXPECT_EQ(line.Received(0, 1), std::string(1, char(2)));
        EXPECT_TRUE(m_boxes.Boxes().empty());
    }
    VirtualClock clock(0, true);
    // Without rules the device takes in what is sent and never answers.
    SimLine line(std::make_unique<CScriptedDevice>());
    Frame()->SendMessage(WM_COMMAND, ID_SKIP_VENTILATION);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.LastText(), CString("Device no responses"));
    const std::vector<std::uint8_t> sent = line.Sim().Log().Received();
    // The tries are counted on the unit's side, by the command bytes that reached it. The single
    // box checked above shows that the user is told once, after the last try, and not at each one.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 2), 3) << "three tries";
}

// A view that keeps the hints it gets.
class HintView : public CView {
public:
    std::vector<LPARAM> hints;
    void OnDraw(CDC*) override {}
    // Keeps every hint in order, duplicates included, so a test can tell one refresh from two.
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
};

TEST_F(AppCommandsTest, TheSheetsOkStoresAndRefreshesTheOpenTestAndCancelStoresNothing)
{
    SetCurrentPatient();
    Calibrate();
    Frame()->SendMessage(WM_COMMAND, ID_TEST_LABORATORY);
    CDocTorviTest* test = App().FindTorviTestDoc();
    ASSERT_NE(test, nullptr);
    // Lives on the stack while the document holds a pointer to it, so it is removed from the
    // document at the end of the test, before it is destroyed.
    HintView view;
    test->AddView(&view);
    CViewChart* chart = nullptr;
    // GetNextView moves 'pos' on and leaves it null after the last view. The loop stops at the
    // first chart; other views, the HintView among them, give a null cast and are passed over.
    for (POSITION pos = test->GetFirstViewPosition(); pos && !chart;)
        chart = dynamic_cast<CViewChart*>(test->GetNextView(pos));
    ASSERT_NE(chart, nullptr);
    const COLORREF stored = chart->m_crBackground;
    constexpr COLORREF kOnScreenOnly = 0x123456;
    // If both colours were equal, a reload could not be told from no reload.
    ASSERT_NE(stored, kOnScreenOnly);
    App().m_nTestViewStep = 15;
    for (UINT command : {UINT(ID_TEST_OPTIONS), UINT(ID_HARDWARE_CONFIGURATION)}) {
        SCOPED_TRACE(command);
        App().m_nState = App().m_nState & ~VS_NEW_TEST; // the device configuration is locked in a new test
        view.hints.clear();
        {
            ModalScript script;
            script.Then([](CDialog&, DialogDriver& driver) { driver.Command(IDCANCEL); });
            // The stored value is still 15 or another value than 45 here, so finding 45 in the
            // settings after the Cancel would mean that it wrote them.
            App().m_nTestViewStep = 45; // changed here, not by the sheet: Cancel must not store it
            Frame()->SendMessage(WM_COMMAND, command);
            EXPECT_TRUE(script.Done());
            EXPECT_NE(App().GetProfileInt(VamberSection::Settings, "TestViewStep", 0), 45u);
            EXPECT_TRUE(view.hints.empty());
        }
        // A colour changed on the screen only: the reload brings the stored one back.
        chart->m_crBackground = kOnScreenOnly;
        ModalScript script;
        script.Then([](CDialog&, DialogDriver& driver) { driver.PressOk(); });
        Frame()->SendMessage(WM_COMMAND, command);
        EXPECT_TRUE(script.Done());
        // OK stores the settings as they stand in memory, so the 45 set before the Cancel is now
        // expected in the profile, though the sheet itself was not touched.
        EXPECT_EQ(App().GetProfileInt(VamberSection::Settings, "TestViewStep", 0), 45u);
        EXPECT_EQ(view.hints, std::vector<LPARAM>{HINT_SETTINGS});
        EXPECT_EQ(chart->m_crBackground, stored);
        App().m_nTestViewStep = 15;
        // FALSE stores and TRUE reloads. Writing 15 back clears the 45 from the profile; without
        // this the second sheet's Cancel check would find the value stored by the first sheet's
        // OK.
        App().SerialSettings(FALSE);
    }
    // A finished test's charts keep what they show.
    App().m_nState = App().m_nState | VS_RESULTS;
    // The same change and the same OK as above, now with VS_RESULTS set: the colour must survive
    // this time.
    chart->m_crBackground = kOnScreenOnly;
    ModalScript script;
    script.Then([](CDialog&, DialogDriver& driver) { driver.PressOk(); });
    Frame()->SendMessage(WM_COMMAND, ID_TEST_OPTIONS);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(chart->m_crBackground, kOnScreenOnly);
    App().m_nState = App().m_nState & ~VS_RESULTS;
    test->RemoveView(&view);
}

TEST_F(AppCommandsTest, TheOxygenSensorCalibrationStoresItsResultOnlyOnOk)
{
    App().m_nPressure = 1002;
    App().m_dStabilO2Coef = 1.1;
    ModalScript cancel;
    cancel.Then([](CDialog& dialog, DialogDriver& driver) {
        EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_CALIBRATION_O2_SENSOR));
        driver.Command(IDCANCEL);
    });
    Frame()->SendMessage(WM_COMMAND, ID_CALIBRATION_OXYGEN_SENSOR);
    EXPECT_TRUE(cancel.Done());
    EXPECT_DOUBLE_EQ(App().m_dStabilO2Coef, 1.1);

    // Read while the dialog is open, because it is gone once the command returns. The test
    // compares with what the dialog held and needs no expected number of its own.
    double coefficient = 0, model = 0;
    ModalScript ok;
    ok.Then([&](CDialog& dialog, DialogDriver& driver) {
        const auto& sensor = static_cast<CDlgCalibrationO2Sensor&>(dialog);
        coefficient = sensor.GetCoefficient();
        model = sensor.GetModelGas();
        driver.PressOk();
    });
    const COleDateTime before = COleDateTime::GetCurrentTime();
    Frame()->SendMessage(WM_COMMAND, ID_CALIBRATION_OXYGEN_SENSOR);
    EXPECT_TRUE(ok.Done());
    EXPECT_DOUBLE_EQ(App().m_dStabilO2Coef, coefficient);
    EXPECT_DOUBLE_EQ(App().m_dStabilO2Model, model);
    EXPECT_DOUBLE_EQ(App().m_dStabilO2CalibPress, 1002.0);
    // The second of slack allows for rounding in the stored time.
    EXPECT_GE(App().m_dateStabilO2Calib, before - COleDateTimeSpan(0, 0, 0, 1));
    // Stored: a reload gives the same.
    App().m_dStabilO2CalibPress = 987.0;
    // The field was just overwritten with 987, so a value of 1002 after the reload can have come
    // from the stored settings alone.
    App().SerialSettings(TRUE);
    EXPECT_DOUBLE_EQ(App().m_dStabilO2CalibPress, 1002.0);
}

TEST_F(AppCommandsTest, TheUserDialogSetsTheUserLevel)
{
    ModalScript script;
    script.Then([](CDialog& dialog, DialogDriver& driver) {
        EXPECT_EQ(dialog.GetTemplateId(), UINT(IDD_USER));
        driver.Command(IDCANCEL);
    });
    // Starting from the service level makes both outcomes visible: Cancel has to keep it, and OK
    // without a login has to bring it down to 0.
    App().m_nUserLevel = USER_LEVEL_SERVICE;
    Frame()->SendMessage(WM_COMMAND, ID_USER);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(App().m_nUserLevel, USER_LEVEL_SERVICE) << "Cancel keeps the level";
    ModalScript ok;
    ok.Then([](CDialog&, DialogDriver& driver) { driver.PressOk(); });
    Frame()->SendMessage(WM_COMMAND, ID_USER);
    EXPECT_EQ(App().m_nUserLevel, 0) << "no service login: the normal level";
}

} // namespace
