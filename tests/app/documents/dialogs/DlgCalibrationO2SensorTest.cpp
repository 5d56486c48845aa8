// The O2 sensor calibration against the simulated stabilisation sensor: the two timed steps on the
// virtual clock while the worker reads the sensor, the coefficient, a refused step, and Cancel with
// the worker running.
#include "documents/dialogs/DlgCalibrationO2Sensor.h"

#include "../../../../resources/Vamber/resource.h"
#include "../../measure/SimLine.h"
#include "app/application/VamberAppFixture.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "ui/UiHooks.h"

#include "StabilSensorDevice.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cmath>

namespace {

// Drives the O2 sensor calibration dialog through its air step and its gas step while its worker
// reads a simulated serial sensor. The fixture points the application at the simulated port and
// replaces the modal loop with a lambda that plays the user. Each step is a click on Start, then
// RunStep moving the virtual clock, then a wait until the worker has closed the step. Clock and
// worker are independent, so results are polled with RunUntil instead of being read straight after
// an advance. The last test needs no dialog and checks the static reply parser and the coefficient
// formula.
constexpr INT_PTR kStillOpen = -5;

class DlgCalibrationO2SensorTest : public VamberAppTest {
protected:
    // The base SetUp runs first, and the port and divider are set after it so that they are the
    // values in force when a dialog opens. A divider of 1.0 leaves the raw counts unscaled, which
    // the expected coefficients rely on.
    void SetUp() override
    {
        VamberAppTest::SetUp();
        EnsureQtApplication();
        App().m_nStabilReadPort = int(kSimPort);
        App().m_dStabilO2Divider = 1.0;
    }
    // Runs 'dialog' with 'drive' as the user; DoModal's result.
    INT_PTR Run(CDialog& dialog, std::function<void(CDialog&)> drive)
    {
        // The handler refers to 'drive', a local of this call, so the previous handler must be
        // back in place before Run returns. Its own return value matches neither IDOK nor
        // IDCANCEL. The tests therefore get those results only if the dialog was really ended by a
        // button.
        auto previous = UiHooks::SetModalDialogHandler([&](CDialog& d) -> INT_PTR {
            drive(d);
            return kStillOpen;
        });
        INT_PTR result = dialog.DoModal();
        UiHooks::SetModalDialogHandler(previous);
        return result;
    }
    static CStabilSensorDevice& Sensor(SimLine& line) { return static_cast<CStabilSensorDevice&>(line.Sim().Device()); }
    // Replaces the whole set of readings. Fields other than oxygen go back to their defaults, and
    // the new count holds until the next call.
    void Oxygen(SimLine& line, std::uint16_t raw)
    {
        CStabilSensorDevice::Readings readings;
        readings.oxygen = raw;
        Sensor(line).SetReadings(readings);
    }
    // Runs the step to its last tenth, lets the worker sum a few samples, then to its end.
    void RunStep(CDlgCalibrationO2Sensor& dialog, int duration, bool withSamples)
    {
        // The first advance covers 95 % of the step and the second the rest plus 50 ms. For a
        // duration of 1000 that is 950, then 50 + 50, which ends 50 ms past the step's end.
        // Samples are awaited between the two, because a clock moved straight to the end could
        // close the step before the worker had read anything.
        UiPump::Advance(m_clock, ULONGLONG(duration - duration / 20));
        if (withSamples)
            EXPECT_TRUE(UiPump::RunUntil([&] { return dialog.GetSampleCount() >= 3; }));
        UiPump::Advance(m_clock, ULONGLONG(duration / 20 + 50));
    }

    VirtualClock m_clock;
};

// Air is read as 100 and gas as 448. The difference of 348 at 12 units per % is 29 %, while the
// model gas lies 50 - 20.9 = 29.1 % above air, so the coefficient is 29.1 / 29, about 1.0034.
TEST_F(DlgCalibrationO2SensorTest, TwoStepsGiveTheCoefficientThatOkHandsBack)
{
    SimLine line(std::make_unique<CStabilSensorDevice>());
    Oxygen(line, 100);
    CDlgCalibrationO2Sensor dialog;
    EXPECT_EQ(IDOK, Run(dialog, [&](CDialog& d) {
                  DialogDriver driver(d);
                  EXPECT_FALSE(driver.IsEnabled(IDOK));
                  driver.SetText(IDC_O2S_MODEL, "50.0");
                  // Moves the typed model gas into the dialog's member before the start.
                  dialog.UpdateData(TRUE);
                  driver.Click(IDC_O2S_START);
                  ASSERT_EQ(dialog.GetState(), CDlgCalibrationO2Sensor::AIR);
                  RunStep(dialog, CDlgCalibrationO2Sensor::kAirMs, true);
                  // Passing the end of the step on the clock is not enough, since the state
                  // changes only once the worker has finished. A failed ASSERT here leaves only
                  // the lambda, and the missing IDOK then fails the outer check as well.
                  ASSERT_TRUE(UiPump::RunUntil([&] { return dialog.GetState() == CDlgCalibrationO2Sensor::WAIT_GAS; }));
                  CString onBag;
                  onBag.LoadString(IDS_O2S_PUT_ON_BAG);
                  EXPECT_TRUE(UiPump::RunUntil([&] { return driver.Text(IDC_O2S_STATUS) == onBag; }));
                  // 29 % above air at 12 units per %.
                  Oxygen(line, 448);
                  driver.Click(IDC_O2S_START);
                  RunStep(dialog, CDlgCalibrationO2Sensor::kGasMs, true);
                  ASSERT_TRUE(UiPump::RunUntil([&] { return driver.IsEnabled(IDOK); }));
                  EXPECT_EQ(driver.Text(IDC_O2S_COEF), CString("1.00"));
                  // Lets pending paints run so that the saved picture shows the final texts.
                  UiPump::Pump();
                  d.GetWidget()->grab().toImage().save(
                      QString::fromStdString(std::string(VAMBER_TEST_OUTPUT_DIR) + "/calibration-o2-sensor-dialog.png"));
                  driver.Click(IDOK);
              }));
    // The field shows two decimals, but the dialog hands back the unrounded value, hence the tight
    // tolerance.
    EXPECT_NEAR(dialog.GetCoefficient(), (50 - 20.9) / 29, 1e-9);
    EXPECT_DOUBLE_EQ(dialog.GetModelGas(), 50.0);
}

TEST_F(DlgCalibrationO2SensorTest, AStepWithoutSamplesIsRefusedAndCancelJoinsTheWorker)
{
    SimLine line(std::make_unique<CStabilSensorDevice>());
    Oxygen(line, 100);
    CDlgCalibrationO2Sensor dialog;
    EXPECT_EQ(IDCANCEL, Run(dialog, [&](CDialog& d) {
                  DialogDriver driver(d);
                  driver.SetText(IDC_O2S_MODEL, "50.0");
                  dialog.UpdateData(TRUE);
                  driver.Click(IDC_O2S_START);
                  RunStep(dialog, CDlgCalibrationO2Sensor::kAirMs, true);
                  ASSERT_TRUE(UiPump::RunUntil([&] { return dialog.GetState() == CDlgCalibrationO2Sensor::WAIT_GAS; }));
                  // The sensor answers badly for the whole gas step: no sample, no mean.
                  Sensor(line).SetFault(CStabilSensorDevice::Fault::MisplacedLineEnd);
                  driver.Click(IDC_O2S_START);
                  // Passes false because the sample count would never reach three with the faulty
                  // sensor, and the wait would fail.
                  RunStep(dialog, CDlgCalibrationO2Sensor::kGasMs, false);
                  CString failed;
                  failed.LoadString(IDS_O2S_FAILED);
                  // The step ends when the worker has closed it, not when the clock passes its end.
                  ASSERT_TRUE(UiPump::RunUntil([&] { return driver.Text(IDC_O2S_STATUS) == failed; }));
                  Sensor(line).SetFault(CStabilSensorDevice::Fault::None);
                  EXPECT_FALSE(driver.IsEnabled(IDOK));
                  // A refused step leaves NaN as the coefficient. NaN compares unequal to
                  // everything, itself included, so it has to be tested with isnan.
                  EXPECT_TRUE(std::isnan(dialog.GetCoefficient()));
                  // "Next calibr." starts again; Cancel during the air step ends the worker.
                  driver.Click(IDC_O2S_STOP);
                  driver.Click(IDC_O2S_START);
                  EXPECT_EQ(dialog.GetState(), CDlgCalibrationO2Sensor::AIR);
                  // The clock has not moved since the start, so the air step is still running when
                  // Cancel comes.
                  driver.Click(IDCANCEL);
              }));
}

// A reply is four hex digits, a blank, two digits, a blank, two digits, a blank, CR and LF. The
// first group is the oxygen count: 01c0 is 448. The good reply carries one more byte after the
// line end and is still accepted. Each bad one differs from it in a single character.
TEST(O2SensorReplyTest, RepliesAndCoefficients)
{
    int raw = 0;
    const std::string good = "01c0 37 2C \r\nx";
    EXPECT_TRUE(CDlgCalibrationO2Sensor::ParseReply(reinterpret_cast<const BYTE*>(good.data()), 14, raw));
    EXPECT_EQ(raw, 448);
    std::string noCr = good;
    noCr[11] = 'x';
    EXPECT_FALSE(CDlgCalibrationO2Sensor::ParseReply(reinterpret_cast<const BYTE*>(noCr.data()), 14, raw));
    std::string noBlank = good;
    noBlank[7] = 'x';
    EXPECT_FALSE(CDlgCalibrationO2Sensor::ParseReply(reinterpret_cast<const BYTE*>(noBlank.data()), 14, raw));
    std::string noDigit = good;
    noDigit[2] = 'G'; // a damaged digit, not a 0
    EXPECT_FALSE(CDlgCalibrationO2Sensor::ParseReply(reinterpret_cast<const BYTE*>(noDigit.data()), 14, raw));
    // (448 - 100) / 12 = 29 and 29.1 / 29 = 1.00345, within 1e-4 of the expected value.
    EXPECT_NEAR(CDlgCalibrationO2Sensor::Coefficient(50, 100, 448), 1.0034, 1e-4);
    // A model gas equal to air makes the numerator zero, so the result is exactly 0.
    EXPECT_EQ(CDlgCalibrationO2Sensor::Coefficient(20.9, 100, 448), 0.0);
}

} // namespace
