// The gas and volume calibrations run whole against the simulated measuring unit, driven through
// their dialogs as a technician would: the unit's analyser and flow sensor read with known gains,
// so the right coefficients are known; a passing run saved goes into the settings and the unit, a
// failing or abandoned one changes nothing.
#include "DocFixture.h"

#include "documents/DocCalibGas.h"
#include "documents/DocCalibGasBigTorvi.h"
#include "documents/DocCalibSpiro.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/unit/UnitCommands.h"
#include "documents/dialogs/DlgGasCalibration.h"
#include "documents/dialogs/DlgVolumeCalibration.h"

#include "../../../resources/Vamber/resource.h"
#include "../measure/SimLine.h"
#include "support/UiPump.h"
#include "ui/UiHooks.h"

#include "MeasuringUnitDevice.h"
#include "PumpStrokes.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

class CalibrationRunTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        CVamberApp& app = App();
        app.m_nCom = int(kSimPort);
        app.m_nTimeout = 200;
        app.m_nStillnessLimit = 1000;
        app.m_nZeroSpiroTime = 10;
        app.m_nPressure = 1002;
        // A fresh install: never calibrated.
        app.m_dVolumeCoefEx = 0.0;
        app.m_dGasO2Coef = 0.0;
        app.m_dGasCO2Coef = 0.0;
        app.SerialSettings(FALSE);
        m_modal = UiHooks::SetModalDialogHandler([](CDialog&) -> INT_PTR { return IDOK; });
    }
    void TearDown() override
    {
        UiHooks::SetModalDialogHandler(m_modal);
        DocFixture::TearDown();
    }

    static std::unique_ptr<CMeasuringUnitDevice> GasUnit(CMeasuringUnitDevice::Options options)
    {
        options.calibrationPeriodMs = 10;
        options.calibrationFrames = 40;
        return std::make_unique<CMeasuringUnitDevice>(nullptr, options);
    }
    static CMeasuringUnitDevice& Unit(SimLine& line) { return static_cast<CMeasuringUnitDevice&>(line.Sim().Device()); }

    // A new calibration document of 'kind' with its dialog up.
    template <class Doc, class Dialog>
    std::pair<Doc*, Dialog*> Open(int kind)
    {
        auto* doc = dynamic_cast<Doc*>(New(kind));
        if (!doc)
            return {nullptr, nullptr};
        doc->OnNewTest();
        return {doc, dynamic_cast<Dialog*>(doc->GetCalibDialog())};
    }
    // Start pressed; true once the run has ended (its result shown or the dialog gone).
    bool RunToEnd(CDlgCalibrationBase& dialog, CDocument* doc)
    {
        DialogDriver(dialog).Click(IDOK);
        // A document that closed itself on the way did not run to its end (and is gone).
        return UiPump::RunUntil([&] {
                   return !IsOpen(doc) || dialog.GetState() == CDlgCalibrationBase::STATE_STOPPED;
               }) &&
               IsOpen(doc);
    }
    static bool IsOpen(CDocument* doc)
    {
        POSITION pos = AfxGetDocManager()->GetFirstDocTemplatePosition();
        while (pos) {
            CDocTemplate* t = AfxGetDocManager()->GetNextDocTemplate(pos);
            POSITION d = t->GetFirstDocPosition();
            while (d)
                if (t->GetNextDoc(d) == doc)
                    return true;
        }
        return false;
    }
    // The parameter bytes of the last 'command' the unit received.
    static std::vector<std::uint8_t> Params(SimLine& line, std::uint8_t command, int count)
    {
        const std::vector<std::uint8_t> all = line.Sim().Log().Received();
        for (size_t i = all.size(); i-- > 0;)
            if (all[i] == command && i + size_t(count) < all.size())
                return std::vector<std::uint8_t>(all.begin() + long(i) + 1, all.begin() + long(i) + 1 + count);
        return {};
    }
    std::vector<std::uint8_t> StoredCommands(SimLine& line, size_t from)
    {
        std::vector<std::uint8_t> commands = Unit(line).Commands();
        return std::vector<std::uint8_t>(commands.begin() + long(std::min(from, commands.size())), commands.end());
    }
    void Reload() { App().SerialSettings(TRUE); }
    // The dialog as the technician sees it, kept for a person to look at.
    static void SavePicture(CWnd& wnd, const char* name)
    {
        UiPump::Pump();
        const QImage shot = wnd.GetWidget()->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/" + name));
    }

    UiHooks::ModalDialogHandler m_modal;
};

// The gas run: model 16 % O2 and 4 % CO2, the analyser reading O2 deficits 4 % high and CO2 3 %
// low; 'close' closes the dialog before anything is saved.
TEST_F(CalibrationRunTest, AGasCalibrationPassesSavesAndTheUnitKeepsItsCoefficients)
{
    CMeasuringUnitDevice::Options options;
    options.o2Gain = 1.04;
    options.co2Gain = 0.97;
    options.gasNoise = 2;
    SimLine line(GasUnit(options));
    auto [doc, dialog] = Open<CDocCalibGas, CDlgGasCalibration>(TEST_KIND_CALIB_GAS);
    ASSERT_TRUE(dialog) << m_answers->LastText().GetString();
    DialogDriver driver(*dialog);
    EXPECT_EQ(driver.Text(IDC_CALIB_STATUS), Text(IDS_GAS_CALIB_ENTER_PARAMETERS));
    EXPECT_FALSE(driver.IsEnabled(IDC_CALIB_SAVE));
    driver.SetText(IDC_GAS_O2_MODEL, "16.00");
    driver.SetText(IDC_GAS_CO2_MODEL, "4.00");
    ASSERT_TRUE(RunToEnd(*dialog, doc));
    ASSERT_TRUE(doc->IsValid()) << driver.Text(IDC_CALIB_STATUS).GetString();

    // The model gases went as 0, 80, 0, 98 and were echoed; the means read 98 x 1.04 and 80 x 0.97
    // counts, within one count.
    EXPECT_EQ(Params(line, UNIT_CMD_MODEL_GASES, 4), (std::vector<std::uint8_t>{0, 80, 0, 98}));
    EXPECT_NEAR(doc->GetO2Coef(), 1 / 1.04, 1 / 1.04 / (98 * 1.04));
    EXPECT_NEAR(doc->GetCO2Coef(), 1 / 0.97, 1 / 0.97 / (80 * 0.97));
    EXPECT_EQ(driver.Text(IDC_CALIB_STATUS), Text(IDS_CALIB_CORRECT));
    CString shown;
    shown.Format("%.4f", doc->GetO2Coef());
    EXPECT_EQ(driver.Text(IDC_GAS_O2_COEF), shown);
    EXPECT_TRUE(driver.IsEnabled(IDC_CALIB_SAVE));
    EXPECT_GT(dialog->O2Chart().GetCount(), 0);
    EXPECT_EQ(dialog->CO2Chart().GetCount(), dialog->O2Chart().GetCount());
    SavePicture(*dialog, "calibration-gas-dialog.png");
    EXPECT_EQ(App().m_dGasO2Coef, 0.0); // nothing stored before Save

    // Save: settings in one go, then the coefficients, date and time into the unit.
    const size_t before = Unit(line).Commands().size();
    driver.Click(IDC_CALIB_SAVE);
    EXPECT_FALSE(driver.IsEnabled(IDC_CALIB_SAVE));
    Reload();
    EXPECT_NEAR(App().m_dGasO2Coef, doc->GetO2Coef(), 1e-9);
    EXPECT_NEAR(App().m_dGasCO2Coef, doc->GetCO2Coef(), 1e-9);
    EXPECT_DOUBLE_EQ(App().m_dGasO2Model, 16.0);
    EXPECT_DOUBLE_EQ(App().m_dGasCO2Model, 4.0);
    EXPECT_EQ(App().m_nPressureCalibGas, 1002);
    EXPECT_GT(App().m_dateCalibGas.m_dt, 0.0);
    EXPECT_EQ(StoredCommands(line, before),
              (std::vector<std::uint8_t>{UNIT_CMD_GAS_COEFFICIENTS, UNIT_CMD_STOP, UNIT_CMD_DATE, UNIT_CMD_GAS_CALIB_TIME}));
    const int o2 = int(doc->GetO2Coef() * 100), co2 = int(doc->GetCO2Coef() * 100);
    EXPECT_EQ(Params(line, UNIT_CMD_GAS_COEFFICIENTS, 4),
              (std::vector<std::uint8_t>{std::uint8_t(o2 >> 8), std::uint8_t(o2), std::uint8_t(co2 >> 8),
                                         std::uint8_t(co2)}));
    const COleDateTime date = App().m_dateCalibGas;
    EXPECT_EQ(Params(line, UNIT_CMD_DATE, 3), (std::vector<std::uint8_t>{std::uint8_t(date.GetYear() - 2000),
                                                                         std::uint8_t(date.GetMonth()),
                                                                         std::uint8_t(date.GetDay())}));

    // The driver is kept: a second calibration runs on the same document.
    ASSERT_TRUE(driver.IsEnabled(IDOK));
    ASSERT_TRUE(RunToEnd(*dialog, doc));
    EXPECT_TRUE(doc->IsValid());

    // Close: the dialog and its document go.
    driver.Click(IDCANCEL);
    EXPECT_TRUE(UiPump::RunUntil([&, doc = doc] { return !IsOpen(doc); }));
    EXPECT_FALSE(App().m_bDocOpen);
}

struct FailingGasCase {
    const char* name;
    double co2Gain;
    bool wrongEcho;
    bool answer;
};

class FailingGasTest : public CalibrationRunTest, public testing::WithParamInterface<FailingGasCase> {};

// A CO2 analyser reading 1/0.75 too much gives 0.75, out of range; a unit that echoes other model
// gases three times, or never answers 7, ends the run. In every case nothing is stored and the unit
// is not told.
TEST_P(FailingGasTest, AFailingGasCalibrationStoresNothing)
{
    const FailingGasCase c = GetParam();
    CMeasuringUnitDevice::Options options;
    options.co2Gain = c.co2Gain;
    options.wrongModelGasEcho = c.wrongEcho;
    options.answerModelGases = c.answer;
    SimLine line(GasUnit(options));
    auto [doc, dialog] = Open<CDocCalibGas, CDlgGasCalibration>(TEST_KIND_CALIB_GAS);
    ASSERT_TRUE(dialog);
    DialogDriver driver(*dialog);
    driver.SetText(IDC_GAS_O2_MODEL, "15.00");
    driver.SetText(IDC_GAS_CO2_MODEL, "5.00");
    ASSERT_TRUE(RunToEnd(*dialog, doc));
    EXPECT_FALSE(doc->IsValid()) << c.name;
    if (!c.answer || c.wrongEcho) {
        EXPECT_EQ(m_answers->LastText(), Text(IDS_CALIB_MODEL_GAS_ACK_WRONG));
        // Three tries of 7.
        const std::vector<std::uint8_t> commands = Unit(line).Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), UNIT_CMD_MODEL_GASES), 3);
        EXPECT_TRUE(UiPump::RunUntil([&, doc = doc] { return !IsOpen(doc); }));
        Reload();
        EXPECT_EQ(App().m_dGasO2Coef, 0.0);
        return;
    }
    EXPECT_EQ(driver.Text(IDC_CALIB_STATUS), Text(IDS_CALIB_FAILED));
    EXPECT_FALSE(driver.IsEnabled(IDC_CALIB_SAVE));
    const size_t before = Unit(line).Commands().size();
    // A save asked for anyway stores nothing.
    doc->OnCmdMsg(ID_CALIB_SAVE, CN_COMMAND, nullptr);
    Reload();
    EXPECT_EQ(App().m_dGasCO2Coef, 0.0);
    EXPECT_EQ(App().m_dGasO2Coef, 0.0);
    EXPECT_EQ(Unit(line).Commands().size(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingGasTest,
                         testing::Values(FailingGasCase{"Co2Coefficient075", 1.0 / 0.75, false, true},
                                         FailingGasCase{"WrongEcho", 1.0, true, true},
                                         FailingGasCase{"ModelGasesUnanswered", 1.0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Tests left in the unit's memory come first: kept, the calibration does not start; let go, they
// are erased and the calibration runs.
TEST_F(CalibrationRunTest, TestsInTheUnitAreErasedBeforeACalibrationStarts)
{
    SimLine line(GasUnit({}));
    Unit(line).StoreRecord(0, {});
    auto [doc, dialog] = Open<CDocCalibGas, CDlgGasCalibration>(TEST_KIND_CALIB_GAS);
    ASSERT_TRUE(dialog);
    DialogDriver driver(*dialog);
    driver.SetText(IDC_GAS_O2_MODEL, "15.00");
    driver.SetText(IDC_GAS_CO2_MODEL, "5.00");
    m_answers->Answer(IDCANCEL);
    driver.Click(IDOK);
    UiPump::Pump();
    std::vector<std::uint8_t> commands = Unit(line).Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), UNIT_CMD_GAS_CALIBRATION), 0);
    EXPECT_TRUE(Unit(line).RecordUsed(0));
    EXPECT_FALSE(doc->IsAcquisitionThreadRunning());
    EXPECT_TRUE(driver.IsEnabled(IDOK));

    ASSERT_TRUE(RunToEnd(*dialog, doc));
    EXPECT_FALSE(Unit(line).RecordUsed(0));
    EXPECT_TRUE(doc->IsValid());
    commands = Unit(line).Commands();
    EXPECT_LT(std::find(commands.begin(), commands.end(), UNIT_CMD_ERASE_FLASH),
              std::find(commands.begin(), commands.end(), UNIT_CMD_GAS_CALIBRATION));
    driver.Click(IDCANCEL);
    EXPECT_TRUE(UiPump::RunUntil([&, doc = doc] { return !IsOpen(doc); }));
}

// A passing run closed without Save changes neither the settings nor the unit.
TEST_F(CalibrationRunTest, ClosingWithoutSaveStoresNothing)
{
    SimLine line(GasUnit({}));
    auto [doc, dialog] = Open<CDocCalibGas, CDlgGasCalibration>(TEST_KIND_CALIB_GAS);
    ASSERT_TRUE(dialog);
    DialogDriver driver(*dialog);
    driver.SetText(IDC_GAS_O2_MODEL, "15.00");
    driver.SetText(IDC_GAS_CO2_MODEL, "5.00");
    ASSERT_TRUE(RunToEnd(*dialog, doc));
    ASSERT_TRUE(doc->IsValid());
    const size_t before = Unit(line).Commands().size();
    driver.Click(IDCANCEL);
    ASSERT_TRUE(UiPump::RunUntil([&, doc = doc] { return !IsOpen(doc); }));
    Reload();
    EXPECT_EQ(App().m_dGasO2Coef, 0.0);
    EXPECT_EQ(App().m_dGasCO2Coef, 0.0);
    const std::vector<std::uint8_t> after = StoredCommands(line, before);
    EXPECT_EQ(std::count(after.begin(), after.end(), UNIT_CMD_GAS_COEFFICIENTS), 0);
}

// The volume calibration: a 3-l pump on a sensor reading 4 % low, strokes 0.3 % uneven, the first
// one short. The short one goes (with the stroke after it, as their mean is far from both) and the
// coefficient of the ten steady strokes is 1 / 0.96.
TEST_F(CalibrationRunTest, AVolumeCalibrationDropsUnevenStrokesAndSavesItsCoefficient)
{
    CPumpStrokes::Options pump;
    pump.litres = 3.0;
    pump.gain = 0.96;
    pump.outlierEvery = 12;
    CMeasuringUnitDevice::Options options;
    options.breathSpeedUp = 30;
    options.breathingAfterZeroing = true;
    SimLine line(std::make_unique<CMeasuringUnitDevice>(std::make_shared<CPumpStrokes>(pump), options));
    auto [doc, dialog] = Open<CDocCalibSpiro, CDlgVolumeCalibration>(TEST_KIND_CALIB_SPIRO);
    ASSERT_TRUE(dialog) << m_answers->LastText().GetString();
    DialogDriver driver(*dialog);
    EXPECT_EQ(driver.Text(IDC_CALIB_STATUS), Text(IDS_CALIB_ENTER_PARAMETERS));
    driver.SetText(IDC_VOLUME_COUNT, "10");
    driver.SetText(IDC_VOLUME_UNEVENNESS, "3");
    driver.SetText(IDC_VOLUME_PUMP, "3");
    ASSERT_TRUE(RunToEnd(*dialog, doc)) << m_answers->LastText().GetString();
    ASSERT_TRUE(doc->IsValid()) << driver.Text(IDC_CALIB_STATUS).GetString();
    // The mean of the kept strokes is 3 x 0.96 within one count: the coefficient 1 / 0.96.
    EXPECT_NEAR(dialog->GetCoefficient(), 1 / 0.96, 1 / 0.96 / (3 * 0.96 * 102.4));
    EXPECT_EQ(driver.Text(IDC_VOLUME_STROKES), "10");
    EXPECT_EQ(dialog->Chart().GetCount(), 10);
    EXPECT_EQ(driver.Text(IDC_CALIB_STATUS), Text(IDS_CALIB_CORRECT));
    SavePicture(*dialog, "calibration-volume-dialog.png");

    const size_t before = Unit(line).Commands().size();
    driver.Click(IDC_CALIB_SAVE);
    EXPECT_EQ(m_answers->Boxes().size(), 1u) << m_answers->LastText().GetString(); // only the zeroing's question
    Reload();
    EXPECT_NEAR(App().m_dVolumeCoefEx, dialog->GetCoefficient(), 1e-9);
    EXPECT_EQ(App().m_nCalmBreathCount, 10);
    EXPECT_EQ(App().m_nCalmBreathUnevenness, 3);
    EXPECT_EQ(App().m_nPressureCalibSpiro, 1002);
    EXPECT_EQ(StoredCommands(line, before),
              (std::vector<std::uint8_t>{UNIT_CMD_VOLUME_COEFFICIENT, UNIT_CMD_DATE, UNIT_CMD_VOLUME_CALIB_TIME}));
    const int k = int(App().m_dVolumeCoefEx * 100);
    EXPECT_EQ(Params(line, UNIT_CMD_VOLUME_COEFFICIENT, 4),
              (std::vector<std::uint8_t>{0, 0, std::uint8_t(k >> 8), std::uint8_t(k)}));

    // Both coefficients of a fresh install now in place: a test is no longer refused for them.
    driver.Click(IDCANCEL);
    ASSERT_TRUE(UiPump::RunUntil([&, doc = doc] { return !IsOpen(doc); }));
}

// Close pressed while the start waits in its zeroing dialog: the start ends, the unit leaves its
// measurement (2), and the document goes once the start has unwound; nothing is stored.
TEST_F(CalibrationRunTest, ClosingDuringTheStartAbandonsIt)
{
    CMeasuringUnitDevice::Options options;
    options.breathingAfterZeroing = true;
    SimLine line(std::make_unique<CMeasuringUnitDevice>(std::make_shared<CPumpStrokes>(CPumpStrokes::Options{}), options));
    auto [doc, dialog] = Open<CDocCalibSpiro, CDlgVolumeCalibration>(TEST_KIND_CALIB_SPIRO);
    ASSERT_TRUE(dialog);
    CDlgVolumeCalibration* calibration = dialog;
    UiHooks::SetModalDialogHandler([calibration](CDialog&) -> INT_PTR {
        DialogDriver(*calibration).Click(IDCANCEL);
        UiPump::Pump();
        return IDOK;
    });
    DialogDriver(*dialog).Click(IDOK);
    EXPECT_TRUE(UiPump::RunUntil([&, doc = doc] { return !IsOpen(doc); }));
    EXPECT_FALSE(App().m_bDocOpen);
    const std::vector<std::uint8_t> commands = Unit(line).Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), UNIT_CMD_STOP);
    Reload();
    EXPECT_EQ(App().m_dVolumeCoefEx, 0.0);
}

// A fresh install refuses a test; the technician calibrates the flow sensor and the gas analyser
// from the menu, saves both, and the test is no longer refused.
TEST_F(CalibrationRunTest, OnAFreshInstallATestFollowsTheTwoCalibrations)
{
    App().m_dateCalibSpiro = App().m_dateCalibGas = COleDateTime();
    CVamberDoc* refused = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(refused);
    refused->OnNewTest();
    EXPECT_FALSE(IsOpen(refused));
    EXPECT_EQ(m_answers->LastText(), Text(IDS_VOLUME_COEF_WRONG));

    CPumpStrokes::Options pump;
    pump.gain = 1.05;
    CMeasuringUnitDevice::Options options;
    options.breathSpeedUp = 30;
    options.breathingAfterZeroing = true;
    options.calibrationPeriodMs = 10;
    options.calibrationFrames = 40;
    options.co2Gain = 0.95;
    SimLine line(std::make_unique<CMeasuringUnitDevice>(std::make_shared<CPumpStrokes>(pump), options));
    const auto calibrate = [&](UINT command, const std::vector<std::pair<int, const char*>>& fields) {
        ASSERT_TRUE(App().OnCmdMsg(command, CN_COMMAND, nullptr));
        CDocCalib* doc = nullptr;
        POSITION pos = AfxGetDocManager()->GetFirstDocTemplatePosition();
        while (pos && !doc) {
            CDocTemplate* t = AfxGetDocManager()->GetNextDocTemplate(pos);
            POSITION d = t->GetFirstDocPosition();
            while (d && !doc)
                doc = dynamic_cast<CDocCalib*>(t->GetNextDoc(d));
        }
        ASSERT_TRUE(doc && doc->GetCalibDialog());
        CDlgCalibrationBase& dialog = *doc->GetCalibDialog();
        DialogDriver driver(dialog);
        for (const auto& [id, text] : fields)
            driver.SetText(id, text);
        ASSERT_TRUE(RunToEnd(dialog, doc));
        ASSERT_TRUE(doc->IsValid());
        driver.Click(IDC_CALIB_SAVE);
        driver.Click(IDCANCEL);
        ASSERT_TRUE(UiPump::RunUntil([&, doc = doc] { return !IsOpen(doc); }));
    };
    calibrate(ID_CALIBRATION_VOLUME, {{IDC_VOLUME_COUNT, "10"}, {IDC_VOLUME_UNEVENNESS, "2"}, {IDC_VOLUME_PUMP, "3"}});
    calibrate(ID_CALIBRATION_GASES, {{IDC_GAS_O2_MODEL, "16.00"}, {IDC_GAS_CO2_MODEL, "4.00"}});
    EXPECT_NEAR(App().m_dVolumeCoefEx, 1 / 1.05, 0.005);
    EXPECT_NEAR(App().m_dGasCO2Coef, 1 / 0.95, 0.005);

    CVamberDoc* test = New(TEST_KIND_ONLINE);
    ASSERT_TRUE(test);
    test->OnNewTest();
    EXPECT_TRUE(IsOpen(test)) << m_answers->LastText().GetString();
}

// The big-ergometer set-up streams its analyser's readings; a run against it reads ambient air,
// asks for the cylinder (36005), lets the gas settle and averages it. Its phases here are shorter
// than the set-up's own (2000/9000/16000/20000 packets, checked on the document below) so that the
// run over the pseudo-terminal stays short.
struct BigGasCase {
    const char* name;
    BOOL highO2;
    double o2Model;
    double co2Model;
    double o2Gain;
    double co2Gain;
    bool passes;
};

class BigGasTest : public CalibrationRunTest, public testing::WithParamInterface<BigGasCase> {
protected:
    void TearDown() override
    {
        App().m_bHighO2Calibration = FALSE;
        CalibrationRunTest::TearDown();
    }
};

TEST_P(BigGasTest, TheBigSetUpCalibratesAgainstItsZeroAndStoresOnlyAPassedRun)
{
    const BigGasCase c = GetParam();
    CVamberApp& app = App();
    // A CO2 coefficient of 0 stored: the high-O2 run neither needs nor changes it.
    app.m_dGasCO2Coef = c.highO2 ? 0.0 : 1.0;
    app.m_dStabilO2HeadCoef = 0.0;
    app.m_nPressure = 990;
    app.SerialSettings(FALSE);
    app.m_bHighO2Calibration = c.highO2;

    CMeasuringUnitDevice::Options options;
    options.bigSetupPeriodMs = 25;
    options.o2Gain = c.o2Gain;
    options.co2Gain = c.co2Gain;
    options.o2Offset = 6;
    options.co2Offset = 3;
    options.gasNoise = 2;
    SimLine line(std::make_unique<CMeasuringUnitDevice>(nullptr, options));
    CMeasuringUnitDevice& unit = Unit(line);
    // The technician connects the cylinder when asked to.
    UiHooks::MessageBoxHandler recorder = UiHooks::MessageBoxHook();
    UiHooks::MessageBoxHandler previous =
        UiHooks::SetMessageBoxHandler([&](const CString& text, const CString& caption, UINT type) {
            if (text == Text(IDS_CALIB_CONNECT_TUBE))
                unit.ConnectGas(c.o2Model, c.co2Model);
            return recorder(text, caption, type);
        });

    auto [doc, dialog] = Open<CDocCalibGasBigTorvi, CDlgGasCalibration>(TEST_KIND_CALIB_GAS_BIG);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(bool(doc->IsHighO2()), bool(c.highO2));
    EXPECT_EQ(bool(dialog->IsO2Only()), bool(c.highO2));
    // Ambient air: 4 ignored, 16 averaged (four whole noise cycles); model gas: 8 settling, 16 averaged.
    doc->SetPacketLimits({4, 20, 8, 24});
    DialogDriver driver(*dialog);
    CString model;
    model.Format("%.2f", c.o2Model);
    driver.SetText(IDC_GAS_O2_MODEL, model);
    if (!c.highO2) {
        model.Format("%.2f", c.co2Model);
        driver.SetText(IDC_GAS_CO2_MODEL, model);
    }
    ASSERT_TRUE(RunToEnd(*dialog, doc)) << m_answers->LastText().GetString();
    UiHooks::SetMessageBoxHandler(previous);

    // The ambient air's offsets became the zero; the coefficients are 1 / gain.
    EXPECT_NEAR(doc->GetO2Zero(), 6 * 0.05, 1e-9);
    EXPECT_NEAR(doc->GetCO2Zero(), 3 * 0.05, 1e-9);
    EXPECT_EQ(bool(doc->IsValid()), c.passes) << driver.Text(IDC_CALIB_STATUS).GetString();
    EXPECT_EQ(driver.Text(IDC_CALIB_STATUS), Text(c.passes ? IDS_CALIB_CORRECT : IDS_CALIB_FAILED));
    if (c.passes) {
        // Within one count of the deficit and of the CO2 read.
        const double o2Counts = std::abs(20.9 - c.o2Model) / 0.05 * c.o2Gain;
        EXPECT_NEAR(doc->GetO2Coef(), 1 / c.o2Gain, 1 / c.o2Gain / o2Counts);
        if (!c.highO2)
            EXPECT_NEAR(doc->GetCO2Coef(), 1 / c.co2Gain, 1 / c.co2Gain / (c.co2Model / 0.05 * c.co2Gain));
        SavePicture(*dialog, c.highO2 ? "calibration-gas-high-o2-dialog.png" : "calibration-gas-big-dialog.png");
    }
    // The unit was zeroed and started by cable, the memory looked at first, and told the model
    // gas neither by 7 nor the result by 8.
    const std::vector<std::uint8_t> commands = unit.Commands();
    const auto directory = std::find(commands.begin(), commands.end(), UNIT_CMD_OPEN_DIRECTORY);
    EXPECT_LT(directory, std::find(commands.begin(), commands.end(), UNIT_CMD_START_CABLE));
    EXPECT_NE(std::find(commands.begin(), commands.end(), UNIT_CMD_START_CABLE), commands.end());
    EXPECT_EQ(std::count(commands.begin(), commands.end(), UNIT_CMD_MODEL_GASES), 0);

    const size_t before = commands.size();
    driver.Click(IDC_CALIB_SAVE);
    Reload();
    if (c.passes && c.highO2) {
        EXPECT_NEAR(App().m_dStabilO2HeadCoef, doc->GetO2Coef(), 1e-9);
        EXPECT_DOUBLE_EQ(App().m_dStabilO2HeadModelConc, c.o2Model);
        EXPECT_DOUBLE_EQ(App().m_dStabilO2HeadCalibPress, 990.0);
        EXPECT_GT(App().m_dateStabilO2HeadCalib.m_dt, 0.0);
        EXPECT_EQ(App().m_dGasCO2Coef, 0.0);
        EXPECT_EQ(App().m_dGasO2Coef, 0.0);
    } else if (c.passes) {
        EXPECT_NEAR(App().m_dGasO2Coef, doc->GetO2Coef(), 1e-9);
        EXPECT_NEAR(App().m_dGasCO2Coef, doc->GetCO2Coef(), 1e-9);
        EXPECT_EQ(App().m_dStabilO2HeadCoef, 0.0);
    } else {
        EXPECT_EQ(App().m_dStabilO2HeadCoef, 0.0);
        EXPECT_EQ(App().m_dGasO2Coef, 0.0);
        EXPECT_FALSE(App().m_dateStabilO2HeadCalib.m_dt > 0.0);
    }
    const std::vector<std::uint8_t> after = StoredCommands(line, before);
    EXPECT_EQ(std::count(after.begin(), after.end(), UNIT_CMD_GAS_COEFFICIENTS), 0);
    driver.Click(IDCANCEL);
    EXPECT_TRUE(UiPump::RunUntil([&, doc = doc] { return !IsOpen(doc); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, BigGasTest,
                         testing::Values(BigGasCase{"Normal", FALSE, 16.0, 4.0, 1.04, 0.97, true},
                                         BigGasCase{"NormalCo2Off", FALSE, 16.0, 4.0, 1.0, 1 / 0.75, false},
                                         BigGasCase{"HighO2", TRUE, 50.0, 0.0, 0.95, 1.0, true},
                                         BigGasCase{"HighO2Off", TRUE, 50.0, 0.0, 1 / 0.75, 1.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The set-up's own phase lengths, packet by packet through the driver's status block: packets
// 1..2000 of the air are ignored and 2001..9000 make the zero, the 9001st asks for the cylinder;
// model-gas packets 1..16000 settle, 16001..20001 are averaged and the 20001st ends the run.
class BigGasPhases : public CDocCalibGasBigTorvi {
public:
    using CDocCalibGasBigTorvi::m_nGasState;
    // One frame of the set-up with these raw readings, as the acquisition step takes it.
    void Feed(int o2Deficit, int co2)
    {
        double record[CSample::FieldCount] = {};
        record[9] = co2 >> 8;
        record[10] = co2 & 0xFF;
        record[11] = (o2Deficit >> 8) & 0xFF;
        record[12] = o2Deficit & 0xFF;
        m_pErgospirometer->TakeStatus(record);
        ReadDeviceStatus();
        OnPacket();
    }
};

TEST_F(CalibrationRunTest, TheBigSetUpCountsItsPhasesInPackets)
{
    BigGasPhases doc;
    doc.m_nGasState = CDocCalibGas::GAS_AMBIENT;
    for (int i = 1; i <= 2000; ++i)
        doc.Feed(40, 20); // the analyser still settling: ignored
    for (int i = 2001; i <= 9000; ++i)
        doc.Feed(-4, 2); // a deficit below zero is kept signed
    EXPECT_EQ(doc.m_nGasState, CDocCalibGas::GAS_AMBIENT);
    EXPECT_EQ(m_answers->Boxes().size(), 0u);
    doc.Feed(0, 0);
    EXPECT_EQ(doc.m_nGasState, CDocCalibGas::GAS_MODEL);
    EXPECT_EQ(m_answers->Boxes().front().text, Text(IDS_CALIB_CONNECT_TUBE));
    EXPECT_NEAR(doc.GetO2Zero(), -4 * 0.05, 1e-9);
    EXPECT_NEAR(doc.GetCO2Zero(), 2 * 0.05, 1e-9);
    // No dialog: the model gases stay 0, so the coefficients computed are 20.9 / (20.9 - O2) and
    // 0 / CO2; only the means matter here.
    for (int i = 1; i <= 16000; ++i)
        doc.Feed(300, 200); // the tube still filling
    for (int i = 16001; i <= 20000; ++i)
        doc.Feed(96, 82);
    EXPECT_EQ(doc.m_nGasState, CDocCalibGas::GAS_MODEL);
    doc.Feed(96, 82);
    EXPECT_EQ(doc.m_nGasState, CDocCalibGas::GAS_DONE);
    // Mean corrected deficit (96 - -4) counts: 5 %; the O2 coefficient 20.9 / 5 is out of range.
    EXPECT_FALSE(doc.IsValid());
    EXPECT_TRUE(doc.IsFinished());
}

// "Gases (High O2)..." asks for one high-O2 calibration: the calibration it opens takes the
// request, and the next big-set-up calibration made without it is an ordinary one.
TEST_F(CalibrationRunTest, TheHighO2RequestServesOneCalibration)
{
    CVamberApp& app = App();
    app.m_bHighO2Calibration = TRUE;
    {
        CDocCalibGasBigTorvi highO2;
        EXPECT_TRUE(highO2.IsHighO2());
    }
    EXPECT_FALSE(app.m_bHighO2Calibration);
    CDocCalibGasBigTorvi ordinary;
    EXPECT_FALSE(ordinary.IsHighO2());
}

// The bytes the unit is sent for a date and for model gases and coefficients.
TEST(CalibrationBytesTest, ModelGasesCoefficientsAndDatesGoAsTheUnitTakesThem)
{
    BYTE bytes[4];
    CDocCalibGas::ModelGasBytes(16.0, 4.0, bytes);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 4), (std::vector<BYTE>{0, 80, 0, 98}));
    CDocCalibGas::CoefficientBytes(1.0926, 2.9, bytes);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 4), (std::vector<BYTE>{0, 109, 1, 34}));
    const COleDateTime date(2006, 3, 7, 10, 20, 30);
    const CDocCalib::UnitCommand day = CDocCalib::DateCommand(date);
    EXPECT_EQ(std::vector<BYTE>(day.params, day.params + day.count), (std::vector<BYTE>{6, 3, 7}));
    const CDocCalib::UnitCommand time = CDocCalib::TimeCommand(UNIT_CMD_GAS_CALIB_TIME, date);
    EXPECT_EQ(time.command, UNIT_CMD_GAS_CALIB_TIME);
    EXPECT_EQ(std::vector<BYTE>(time.params, time.params + time.count), (std::vector<BYTE>{10, 20, 30}));
}

} // namespace
