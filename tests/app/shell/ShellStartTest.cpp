// Starts of the program in the test's process: plain, with a file, by the Pelvar bridge, with a
// pending field test, with the export switch.
#include "ShellFixture.h"

#include "documents/DocOfflineTest.h"
#include "documents/DocOnlineTest.h"
#include "documents/VamberDoc.h"
#include "core/Paths.h"
#include "core/Resources.h"
#include "predict/Predict.h"
#include "shell/options/DeviceConfigurationSheet.h"

#include "../../../resources/Vamber/resource.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const char* const kSmartFile = "000K-17\r\n001Nowak\r\n002Anna\r\n0031971-05-12\r\n004F\r\n011165\r\n01258\r\n";

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The settings of a start by the SmartSoft ECG system.
void EnableSmartSoft(CVamberApp& app, int applicationType = 0x8, int cooperation = 1)
{
    app.WriteProfileInt("Settings\\Advanced", "Aplication Type", applicationType);
    app.WriteProfileInt("Settings", "SmartSoftEKG Cooperation", cooperation);
}

TEST_F(ShellTest, APlainStartShowsTheMaximisedMainWindowAndOpensNothing)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_TRUE(Frame()->IsZoomed());
    CString title;
    Frame()->GetWindowText(title);
    EXPECT_EQ(title, "Garrow");
    EXPECT_EQ(OpenDocuments(), 0);
    EXPECT_EQ(AfxGetDocManager()->GetDocTemplateCount(), TEST_KIND_COUNT);
    EXPECT_EQ(App().m_waEcgCodes.GetSize(), ECG_CODE_COUNT);
    EXPECT_FALSE(App().m_bStartedBySwitch);
    // A fresh installation starts without a notice: the published GLI-2012 table is put in place.
    EXPECT_TRUE(m_boxes.Boxes().empty()) << m_boxes.LastText().GetString();
    EXPECT_TRUE(std::filesystem::is_regular_file(Paths::ToHost(CPredict::DefaultGliTableFile())));
}

TEST_F(ShellTest, AUsersDamagedReferenceTableIsToldOnceAtTheStartAndKept)
{
    const std::string file = Paths::ToHost(CPredict::DefaultGliTableFile());
    const std::string damaged = "sex,f,agebound\n1,FEV1,3\n";
    std::ofstream(file, std::ios::binary) << damaged;
    ASSERT_TRUE(Start());
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_NE(m_boxes.LastText().Find("GLI-2012"), -1);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), damaged);
}

TEST_F(ShellTest, TemplatesFollowTheTestKinds)
{
    ASSERT_TRUE(Start());
    const struct {
        int index;
        UINT resource;
        CRuntimeClass* docClass;
    } expected[] = {
        {0, IDR_VAMBER_TYPE, RUNTIME_CLASS(CDocOnlineTest)},
        {1, IDR_VAMBER_TYPE, RUNTIME_CLASS(CDocOfflineTest)},
        {4, IDR_LUMTAR_TYPE, nullptr},
        {8, IDR_LUMTAR_TYPE, nullptr},
    };
    for (const auto& e : expected) {
        CDocTemplate* tmpl = App().GetDocTemplate(e.index);
        ASSERT_NE(tmpl, nullptr) << e.index;
        EXPECT_EQ(tmpl->GetResourceID(), e.resource) << e.index;
        if (e.docClass)
            EXPECT_EQ(tmpl->GetDocClass(), e.docClass) << e.index;
    }
    EXPECT_EQ(App().GetDocTemplate(9), nullptr);
    EXPECT_EQ(App().GetDocTemplate(-1), nullptr);
}

TEST_F(ShellTest, AFileOnTheCommandLineOpensWithTheTemplateOfItsKind)
{
    const std::string field = WriteTestFile("field.vmr", "Torvi_Offline");
    ASSERT_TRUE(Start({field}));
    ASSERT_EQ(OpenDocuments(), 1);
    CDocTorviTest* doc = App().FindTorviTestDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(CDocOfflineTest)));
    EXPECT_EQ(App().GetTestTime(), 10 * 3600.0 + 20 * 60.0 + 30.0);
    // The file is on the recent-file list.
    EXPECT_EQ((*AfxGetDocManager()->GetRecentFileList())[0], doc->GetPathName());
}

TEST_F(ShellTest, AFileThatDoesNotOpenEndsTheStart)
{
    EXPECT_FALSE(Start({m_dir.file("missing.vmr")}));
    EXPECT_EQ(OpenDocuments(), 0);
}

TEST_F(ShellTest, ThePelvarBridgesPatientStartsALaboratoryTestOnceConfirmed)
{
    Calibrate(); // stores every setting: before the SmartSoft ones
    EnableSmartSoft(App());
    WriteSmartFile(kSmartFile);
    ModalScript dialogs;
    dialogs.Then([](CDialog&, DialogDriver& driver) { driver.PressOk(); });
    ASSERT_TRUE(Start({"-SmartSoft"}));
    EXPECT_TRUE(dialogs.Done());
    EXPECT_TRUE(App().m_bStartedBySwitch);
    ASSERT_NE(App().m_pPatient, nullptr);
    EXPECT_EQ(App().m_pPatient->m_strLastName, "Nowak");
    EXPECT_EQ(App().m_pPatient->GetPatientCode(), "K-17");
    EXPECT_EQ(App().m_nErgometrCooperationMode, 0);
    ASSERT_EQ(OpenDocuments(), 1);
    EXPECT_NE(App().FindTorviTestDoc(), nullptr);
    // The file is taken once.
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("drive_c/KELM/SmartFile.txt")));
}

TEST_F(ShellTest, WithoutAConfirmedValidPatientThePelvarStartOpensNoTest)
{
    struct Case {
        const char* name;
        const char* file;       // null: no file
        bool confirm;
        bool dialogShown;
        const char* box;        // a text the last box holds
    };
    const Case cases[] = {
        {"cancelled", kSmartFile, false, true, nullptr},
        // A weight of 0 kg: the patient dialog refuses it and its OK does not end it.
        {"invalid", "000\r\n001Nowak\r\n002Anna\r\n0031971-05-12\r\n004F\r\n011165\r\n0120\r\n", true, true, nullptr},
        {"no file", nullptr, true, false, "SmartFile.txt"},
        {"damaged file", "000\r\n001Nowak\r\n", true, false, "SmartFile.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EnableSmartSoft(App());
        if (c.file)
            WriteSmartFile(c.file);
        ModalScript dialogs;
        if (c.dialogShown)
            dialogs.Then([&](CDialog&, DialogDriver& driver) { c.confirm ? driver.PressOk() : driver.PressCancel(); });
        ASSERT_TRUE(Start({"-SmartSoft"}));
        EXPECT_TRUE(dialogs.Done());
        EXPECT_EQ(App().m_pPatient, nullptr);
        EXPECT_EQ(OpenDocuments(), 0);
        if (c.box)
            EXPECT_NE(m_boxes.LastText().Find(c.box), -1) << m_boxes.LastText().GetString();
        m_closed = false;
        TearDown();
    }
}

// The ECG program that started us drives the load for its test: the program works as with no
// ergometer of its own until that test closes, while every store of all the settings keeps the
// laboratory's configured mode (here a driven bicycle).
TEST_F(ShellTest, ThePelvarStartsLoadByTheEcgProgramHoldsForItsTestAndIsNeverStored)
{
    Calibrate(); // stores every setting: before the laboratory's own
    EnableSmartSoft(App());
    SetSetting("Settings", "ErgometrCooperationMode", 2);
    SetSetting("Connection\\EffortDev", "ErgometrTypeDriver", 51);
    const auto stored = [&] {
        Registry::Close(); // read back from the file
        return App().GetProfileInt("Settings", "ErgometrCooperationMode", -1);
    };
    WriteSmartFile(kSmartFile);
    ModalScript dialogs;
    dialogs.Then([](CDialog&, DialogDriver& driver) { driver.PressOk(); });
    ASSERT_TRUE(Start({"-SmartSoft"}));
    ASSERT_TRUE(dialogs.Done());
    CDocTorviTest* doc = App().FindTorviTestDoc();
    ASSERT_NE(doc, nullptr);

    // The new test loaded the settings; the ECG program's mode holds, and the test drives no bicycle.
    EXPECT_EQ(App().m_nErgometrCooperationMode, 0);
    EXPECT_EQ(doc->m_pPhaseData->GetDriver(), nullptr);
    // A store of all settings (an options page's OK, the ambient conditions, the end) and a load.
    App().SerialSettings(FALSE);
    EXPECT_EQ(stored(), 2);
    App().SerialSettings(TRUE);
    EXPECT_EQ(App().m_nErgometrCooperationMode, 0);
    // The hardware sheet's values taken back (its OK; not run here, whose modal loop would run the
    // start the bridge's start posted): the configured mode, not the session's, and the user's choice
    // of another one is configured while the session's mode holds.
    {
        CDeviceConfigurationSheet options;
        options.SetValues(App());
        options.GetValues(App());
        App().SerialSettings(FALSE);
        EXPECT_EQ(stored(), 2);
        EXPECT_EQ(App().m_nErgometrCooperationMode, 0);
        int loadSource, ergometerType, driverType, mode, loadType;
        options.m_ergometer.GetValues(loadSource, ergometerType, driverType, mode, loadType);
        options.m_ergometer.SetValues(loadSource, ergometerType, driverType, 1, loadType);
        options.GetValues(App());
        App().SerialSettings(FALSE);
    }
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(App().m_nErgometrCooperationMode, 0) << "the ECG program still drives the load";

    // The test closes: the configured mode is in force again, and the end stores it.
    doc->OnCloseDocument();
    EXPECT_EQ(App().m_nErgometrCooperationMode, 1);
    EXPECT_EQ(CloseProgram(), 0);
    EXPECT_EQ(stored(), 1);
}

// A Pelvar start whose patient is not confirmed opens no test: the configured mode holds at once.
TEST_F(ShellTest, APelvarStartWithoutATestLeavesTheConfiguredMode)
{
    EnableSmartSoft(App());
    SetSetting("Settings", "ErgometrCooperationMode", 2);
    WriteSmartFile(kSmartFile);
    ModalScript dialogs;
    dialogs.Then([](CDialog&, DialogDriver& driver) { driver.PressCancel(); });
    ASSERT_TRUE(Start({"-SmartSoft"}));
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(OpenDocuments(), 0);
    EXPECT_EQ(App().m_nErgometrCooperationMode, 2);
}

TEST_F(ShellTest, ASwitchAloneStartsNothingWhenTheSmartSoftCooperationIsOff)
{
    struct Case {
        int applicationType;
        int cooperation;
    };
    for (const Case& c : {Case{0x0, 1}, Case{0x8, 0}, Case{0x7, 1}}) {
        SCOPED_TRACE(c.applicationType * 10 + c.cooperation);
        SetUp();
        EnableSmartSoft(App(), c.applicationType, c.cooperation);
        WriteSmartFile(kSmartFile);
        ModalScript noDialogs;
        ASSERT_TRUE(Start({"-SmartSoft"}));
        EXPECT_TRUE(App().m_bStartedBySwitch);
        EXPECT_EQ(OpenDocuments(), 0);
        EXPECT_TRUE(std::filesystem::exists(m_dir.file("drive_c/KELM/SmartFile.txt")));
        m_closed = false;
        TearDown();
    }
}

TEST_F(ShellTest, APendingFieldTestIsContinuedByAPlainStart)
{
    const std::string field = WriteTestFile("field.vmr", "Torvi_Offline");
    SetSetting("Test options\\Field Test", "Continue test", 1);
    SetSetting("Test options\\Field Test", "Started test file", field.c_str());
    ASSERT_TRUE(Start());
    ASSERT_EQ(OpenDocuments(), 1);
    EXPECT_TRUE(App().FindTorviTestDoc()->IsKindOf(RUNTIME_CLASS(CDocOfflineTest)));
    EXPECT_EQ(App().m_nState & (VS_FIELD_TEST | VS_FIELD_REOPENED), VS_FIELD_TEST | VS_FIELD_REOPENED);
    EXPECT_EQ(App().m_nContinueTest, 0);
    EXPECT_TRUE(App().m_strStartedTestFile.IsEmpty());
}

TEST_F(ShellTest, APendingFieldTestWhoseFileIsGoneIsForgotten)
{
    SetSetting("Test options\\Field Test", "Continue test", 1);
    SetSetting("Test options\\Field Test", "Started test file", m_dir.file("gone.vmr").c_str());
    ASSERT_TRUE(Start());
    EXPECT_EQ(OpenDocuments(), 0);
    EXPECT_EQ(App().m_nState & (VS_FIELD_TEST | VS_FIELD_REOPENED), 0);
    EXPECT_FALSE(App().HasPendingFieldTest());
}

TEST_F(ShellTest, APendingFieldTestRefusesAFileOrAnExport)
{
    const std::string field = WriteTestFile("field.vmr", "Torvi_Offline");
    const std::string other = WriteTestFile("other.vmr", "Torvi_Online");
    const std::vector<std::vector<std::string>> lines = {
        {other},
        {"-e", other, m_dir.file("out.txt")},
        {"e", other, m_dir.file("out.txt")},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.front());
        SetUp();
        SetSetting("Test options\\Field Test", "Continue test", 1);
        SetSetting("Test options\\Field Test", "Started test file", field.c_str());
        EXPECT_FALSE(Start(line));
        EXPECT_EQ(OpenDocuments(), 0);
        EXPECT_EQ(m_boxes.LastText(), Text(IDS_FIELD_TEST_PENDING));
        EXPECT_FALSE(std::filesystem::exists(m_dir.file("out.txt")));
        // Still pending for the next plain start.
        EXPECT_TRUE(App().HasPendingFieldTest());
        m_closed = false;
        TearDown();
    }
}

TEST_F(ShellTest, AnExportStartOpensItsTestFileAndEnds)
{
    const std::string test = WriteTestFile("test.vmr", "Torvi_Online");
    EXPECT_FALSE(Start({"e", test, m_dir.file("out.txt")}));
    EXPECT_GE(OpenDocuments(), 1);
    EXPECT_TRUE(App().m_bExportDone);
    // No notices or offers for a run that only exports.
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(ShellTest, SettingsAreStoredAtTheEndOnlyWhenTheyWereLoaded)
{
    SetSetting("Settings", "TestViewStep", 30);
    // A start that failed before the settings were read: the end keeps the user's values.
    App().ExitInstance();
    EXPECT_EQ(App().GetProfileInt("Settings", "TestViewStep", 0), 30u);

    ASSERT_TRUE(Start());
    EXPECT_EQ(App().m_nTestViewStep, 30);
    App().m_nTestViewStep = 45;
    App().m_strTombelParamsOwn = "101";
    CloseProgram();
    EXPECT_EQ(App().GetProfileInt("Settings", "TestViewStep", 0), 45u);
    EXPECT_EQ(App().GetProfileString("Settings", "TombelParams", ""), "101");
}

TEST_F(ShellTest, APelvarStartWithoutCalibrationsOpensNoTestAndStartsNothing)
{
    ConfirmAmbientConditions();
    EnableSmartSoft(App());
    WriteSmartFile(kSmartFile);
    ModalScript dialogs;
    dialogs.Then([](CDialog&, DialogDriver& driver) { driver.PressOk(); });
    ASSERT_TRUE(Start({"-SmartSoft"}));
    // The patient is taken; the laboratory test refused itself (no volume calibration).
    ASSERT_NE(App().m_pPatient, nullptr);
    EXPECT_EQ(OpenDocuments(), 0);
    EXPECT_FALSE(m_boxes.Boxes().empty());
}

} // namespace

namespace {

TEST_F(ShellTest, TheInterfaceLanguageComesFromTheSettings)
{
    const struct {
        int setting;
        Resources::Language language;
    } cases[] = {{1, Resources::Polish}, {2, Resources::English}, {3, Resources::Hungarian}, {0, Resources::Hungarian}};
    // 0 leaves the language as it is (here: the one of the case before).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        SetUp();
        SetSetting("Settings", "UILanguage", c.setting);
        ASSERT_TRUE(Start());
        EXPECT_EQ(Resources::GetLanguage(), c.language);
        m_closed = false;
        TearDown();
    }
    Resources::SetLanguage(Resources::English);
    SetUp();
}

TEST_F(ShellTest, TheQuenorBridgeIsFoundAndClosedByItsWindowClass)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(CMainFrame::IsQuenorRunning());
    auto* quenor = new CWnd;
    ASSERT_TRUE(quenor->CreateEx(0, "TfmQuenor", "Quenor", WS_OVERLAPPED, CRect(0, 0, 100, 100), nullptr, 0));
    const HWND handle = quenor->GetSafeHwnd();
    EXPECT_TRUE(CMainFrame::IsQuenorRunning());
    CMainFrame::CloseQuenor();
    EXPECT_TRUE(UiPump::RunUntil([&] { return !::IsWindow(handle); }));
    EXPECT_FALSE(CMainFrame::IsQuenorRunning());
    delete quenor;
}

TEST_F(ShellTest, TheBridgesMessagesAreRegisteredInTheirOrder)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(CMainFrame::s_nVentraMsg, RegisterWindowMessage("Zolk_Ventra"));
    EXPECT_EQ(CMainFrame::s_nTombelMsg, RegisterWindowMessage("Zolk_Tombel_Import"));
    EXPECT_EQ(CMainFrame::s_nWelchMsg, RegisterWindowMessage("Zolk_Welch_Import"));
    EXPECT_EQ(CMainFrame::s_nSmartSoftMsg, RegisterWindowMessage("Zolk_SmartSoft_Import"));
    EXPECT_NE(CMainFrame::s_nVentraMsg, 0u);
}

} // namespace

// A test the program did not get to save (it was killed with the crash copy on the disk) is offered
// at the next start: Yes opens it as a test not yet in a file.
TEST_F(ShellTest, ATestLeftByACrashIsOfferedAtTheNextStart)
{
    const std::string copy = WriteTestFile("crash.vmr", "Torvi_Online");
    std::filesystem::copy_file(copy, m_dir.file("drive_c/KELM/TORVI_TEMP.tmp"));
    m_boxes.Answer(IDYES);
    ASSERT_TRUE(Start());
    ASSERT_EQ(m_boxes.Boxes().size(), 1u) << "no notice on a fresh start: the offer alone";
    EXPECT_NE(m_boxes.LastText().Find("TORVI_TEMP "), -1) << m_boxes.LastText().GetString();
    ASSERT_EQ(OpenDocuments(), 1);
    CDocument* doc = Frame()->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("drive_c/KELM/TORVI_TEMP.tmp")))
        << "the copy waits aside, out of the next test's way";
}
