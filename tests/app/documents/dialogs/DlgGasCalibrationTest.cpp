// The gas calibration dialog driven headless by a stand-in owner that records the commands it is
// sent: its start, its running and stopped states, the outcome of the coefficients it is shown,
// the O2-only mode, and Close while a calibration runs.
#include "documents/dialogs/DlgGasCalibration.h"

#include "../../../../resources/Vamber/resource.h"
#include "app/application/VamberAppFixture.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "ui/CmdTarget.h"

#include <vector>

namespace {

// Records the commands of its dialog; answers a start by announcing the run.
class RecordingOwner : public CCmdTarget {
public:
    // Declines other notification codes and anything that carries 'extra', so the list holds plain
    // commands only. A start is recorded first and then answered with SendMessage, which is
    // synchronous. The dialog is therefore already running when the click that started it returns.
    BOOL OnCmdMsg(UINT id, int code, void* extra) override
    {
        if (code != CN_COMMAND || extra)
            return FALSE;
        commands.push_back(id);
        if (id == ID_DOC_TEST_START && dialog)
            dialog->SendMessage(WM_COMMAND, ID_CALIB_RUNNING, 0);
        return TRUE;
    }
    std::vector<UINT> commands;
    // Null until Make has created the window. A start is then recorded but not answered.
    CDialog* dialog = nullptr;
};

// Each test gets its own owner and so begins with an empty command list. The dialogs are modeless
// here: a test creates one with Make, drives it directly and destroys it itself.
class DlgGasCalibrationTest : public VamberAppTest {
protected:
    void SetUp() override
    {
        VamberAppTest::SetUp();
        EnsureQtApplication();
    }
    // Mode, values and ranges are all set before Create, so the controls are built from them.
    // SetCalibration takes the O2 and CO2 coefficients and then the O2 and CO2 model gases. The
    // models lie within their ranges: 15 in 10..21, or 50 in 21..100 for O2 only, and 5 in 3..8.
    // The owner learns of the dialog last, before any start.
    void Make(CDlgGasCalibration& dialog, BOOL o2Only)
    {
        dialog.SetO2Only(o2Only);
        dialog.SetCalibration(0.0, o2Only ? 1.0 : 0.0, o2Only ? 50.0 : 15.0, 5.0);
        dialog.SetO2ModelRange(o2Only ? 21.0 : 10.0, o2Only ? 100.0 : 21.0);
        dialog.SetCO2ModelRange(3.0, 8.0);
        ASSERT_TRUE(dialog.Create(IDD_GAS_CALIBRATION));
        dialog.ShowWindow(SW_SHOW);
        m_owner.dialog = &dialog;
    }
    // The result shown after a run.
    static void Finish(CDlgGasCalibration& dialog, double o2, double co2)
    {
        // The coefficients must be in place before the message, which makes the dialog judge them.
        dialog.SetCoefficients(o2, co2);
        dialog.SendMessage(WM_COMMAND, ID_CALIB_RESULT, 0);
    }

    RecordingOwner m_owner;
};

// Both limits belong to the accepted range, and one coefficient outside it is enough to refuse the
// pair. The cases put each gas on each limit, then take one gas at a time just outside: 0.7999 for
// O2, 1.2001 and 0.75 for CO2.
TEST_F(DlgGasCalibrationTest, CoefficientsAreAcceptedWithinPointEightToOnePointTwo)
{
    struct Case {
        double o2, co2;
        bool accepted;
    };
    const Case cases[] = {{0.8, 1.2, true}, {1.2, 0.8, true}, {0.7999, 1.0, false}, {1.0, 1.2001, false}, {1.0, 0.75, false}};
    for (const Case& c : cases) {
        CDlgGasCalibration dialog(&m_owner, nullptr);
        Make(dialog, FALSE);
        DialogDriver driver(dialog);
        // IDOK is the start button while the dialog is idle and becomes "Stop" during a run.
        driver.Click(IDOK);
        ASSERT_EQ(dialog.GetState(), CDlgCalibrationBase::STATE_RUNNING);
        EXPECT_FALSE(driver.IsEnabled(IDCANCEL));
        EXPECT_EQ(driver.Text(IDOK), CString("&Stop"));
        Finish(dialog, c.o2, c.co2);
        EXPECT_EQ(driver.IsEnabled(IDC_CALIB_SAVE), c.accepted) << c.o2 << " " << c.co2;
        CString expected;
        expected.LoadString(c.accepted ? IDS_CALIB_CORRECT : IDS_CALIB_FAILED);
        EXPECT_EQ(dialog.GetStatus(), expected);
        // The next case creates a new dialog with the same owner, and Make points the owner at it.
        dialog.DestroyWindow();
    }
}

// The Cancel button is disabled during a run, yet Esc still arrives and is turned into a stop
// command. After the save the same key closes the dialog.
TEST_F(DlgGasCalibrationTest, CloseWhileRunningStopsAndAfterSaveEnterCloses)
{
    CDlgGasCalibration dialog(&m_owner, nullptr);
    Make(dialog, FALSE);
    DialogDriver driver(dialog);
    driver.Click(IDOK);
    driver.PressCancel(); // Esc while running: a stop, the dialog stays
    EXPECT_EQ(dialog.GetState(), CDlgCalibrationBase::STATE_STOPPED);
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_NE(std::find(m_owner.commands.begin(), m_owner.commands.end(), UINT(ID_TEST_STOP)), m_owner.commands.end());

    // A stopped dialog can be started again with the same button.
    driver.Click(IDOK);
    Finish(dialog, 1.0, 1.0);
    driver.Click(IDC_CALIB_SAVE);
    EXPECT_EQ(m_owner.commands.back(), UINT(ID_CALIB_SAVE));
    // GetDefID returns the identifier in its low word. With IDCANCEL as the default button, Enter
    // closes the dialog after a save.
    EXPECT_EQ(LOWORD(dialog.GetDefID()), IDCANCEL);
    driver.PressCancel();
    // Closing reaches the owner as a command. The window itself is destroyed by the test.
    EXPECT_EQ(m_owner.commands.back(), UINT(ID_CALIB_DIALOG_CLOSED));
    dialog.DestroyWindow();
}

TEST_F(DlgGasCalibrationTest, InO2OnlyModeCo2StaysOutOfIt)
{
    CDlgGasCalibration dialog(&m_owner, nullptr);
    Make(dialog, TRUE);
    DialogDriver driver(dialog);
    for (int id : {IDC_GAS_CO2_MODEL, IDC_GAS_CO2_SPIN, IDC_GAS_CO2_CHART, IDC_GAS_CO2_READING})
        EXPECT_FALSE(driver.IsEnabled(id)) << id;
    // The chart's top label is the upper end of the O2 model range given in Make.
    EXPECT_EQ(driver.Text(IDC_GAS_O2_TOP), CString("100.0"));
    driver.Click(IDOK);
    // Values are supplied for both gases. The CO2 ones must be dropped: its reading stays at 0.00
    // and its chart stays empty.
    dialog.SetReadings(45.0, 3.0);
    dialog.AddChartPoints(0, 45.0, 3.0);
    dialog.SendMessage(WM_COMMAND, ID_CALIB_READINGS, 0);
    EXPECT_EQ(driver.Text(IDC_GAS_O2_READING), CString("45.00"));
    EXPECT_EQ(driver.Text(IDC_GAS_CO2_READING), CString("0.00"));
    EXPECT_EQ(dialog.O2Chart().GetCount(), 1);
    EXPECT_EQ(dialog.CO2Chart().GetCount(), 0);
    // The CO2 coefficient given at the start (1.0) is tested, and stays.
    Finish(dialog, 1.1, 5.0);
    EXPECT_TRUE(driver.IsEnabled(IDC_CALIB_SAVE));
    double o2 = 0, co2 = 0, o2Model = 0, co2Model = 0;
    dialog.GetCalibration(o2, co2, o2Model, co2Model);
    // The 5.0 passed to Finish would be outside 0.8..1.2, so the enabled Save and the unchanged
    // 1.0 both show that it was ignored.
    EXPECT_EQ(co2, 1.0);
    dialog.DestroyWindow();
}

} // namespace
