// The volume calibration dialog driven headless by a stand-in owner: its pump-volume range, the
// chart it sets up from the pump volume, strokes drawn as they come and redrawn when fewer come,
// and the coefficient of the measured volume.
#include "documents/dialogs/DlgVolumeCalibration.h"

#include "../../../../resources/Vamber/resource.h"
#include "app/application/VamberAppFixture.h"
#include "measure/rows/BreathMap.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"

#include "ui/CmdTarget.h"

namespace {

// Answers a start by announcing the run, unless told to refuse it.
class StartingOwner : public CCmdTarget {
public:
    BOOL OnCmdMsg(UINT id, int code, void* extra) override
    {
        if (code != CN_COMMAND || extra)
            return FALSE;
        if (id == ID_DOC_TEST_START && dialog && !refuse)
            dialog->SendMessage(WM_COMMAND, ID_CALIB_RUNNING, 0);
        return TRUE;
    }
    CDialog* dialog = nullptr;
    bool refuse = false;
};

class DlgVolumeCalibrationTest : public VamberAppTest {
protected:
    void SetUp() override
    {
        VamberAppTest::SetUp();
        EnsureQtApplication();
    }
    // Breaths of these volumes in counts of 1/102.4 l.
    static void Fill(CBreathMap& map, std::initializer_list<int> counts)
    {
        map.DeleteAll();
        for (int c : counts) {
            CSample breath;
            breath.SetField(CSample::VolumeLow, c & 0xFF);
            breath.SetField(CSample::VolumeHigh, c >> 8);
            map.AddCopy(breath);
        }
    }
    StartingOwner m_owner;
};

TEST_F(DlgVolumeCalibrationTest, StrokesAreDrawnAndTheCoefficientIsPumpOverMeasured)
{
    CDlgVolumeCalibration dialog(&m_owner, nullptr);
    dialog.SetParameters(10, 3, 3.0, 0.0);
    dialog.SetPumpVolumeRange(1.0, 5.0);
    dialog.SetPumpVolumeRange(0.0, 4.0); // ignored
    dialog.SetPumpVolumeRange(4.0, 2.0); // ignored
    ASSERT_TRUE(dialog.Create(IDD_VOLUME_CALIBRATION));
    m_owner.dialog = &dialog;
    DialogDriver driver(dialog);
    driver.SetText(IDC_VOLUME_PUMP, "5");
    driver.Click(IDOK); // 5 l is within 1..5
    ASSERT_EQ(dialog.GetState(), CDlgCalibrationBase::STATE_RUNNING);
    CString pump;
    pump.LoadString(IDS_CALIB_PUMP_CALMLY);
    EXPECT_EQ(dialog.GetStatus(), pump);
    EXPECT_EQ(driver.Text(IDC_VOLUME_STROKES), CString("0"));

    CBreathMap map;
    Fill(map, {512, 520}); // 5.00 l and 5.08 l
    dialog.PlotFlow(map);
    dialog.ShowManoeuvreCount(2);
    dialog.SendMessage(WM_COMMAND, ID_CALIB_READINGS, 0);
    EXPECT_EQ(dialog.Chart().GetCount(), 2);
    EXPECT_EQ(driver.Text(IDC_VOLUME_STROKES), CString("2"));
    Fill(map, {512}); // one dropped: the chart starts again
    dialog.PlotFlow(map);
    dialog.SendMessage(WM_COMMAND, ID_CALIB_READINGS, 0);
    EXPECT_EQ(dialog.Chart().GetCount(), 1);

    struct Case {
        double measured;
        bool accepted;
    };
    for (const Case& c : {Case{5.0 / 1.2, true}, Case{5.0 / 0.8, true}, Case{5.0 / 0.7999, false}, Case{0.0, false}}) {
        dialog.SetMeasuredVolume(c.measured);
        dialog.SendMessage(WM_COMMAND, ID_CALIB_RESULT, 0);
        EXPECT_EQ(driver.IsEnabled(IDC_CALIB_SAVE), c.accepted) << c.measured;
    }
    EXPECT_EQ(driver.Text(IDC_VOLUME_COEF), CString()); // no volume, no coefficient
    dialog.DestroyWindow();
}

TEST_F(DlgVolumeCalibrationTest, ARefusedStartOrAPumpOutsideItsRangeLeavesTheDialogWaiting)
{
    CDlgVolumeCalibration dialog(&m_owner, nullptr);
    dialog.SetParameters(15, 1, 3.0, 1.02);
    dialog.SetPumpVolumeRange(1.0, 5.0);
    ASSERT_TRUE(dialog.Create(IDD_VOLUME_CALIBRATION));
    m_owner.dialog = &dialog;
    DialogDriver driver(dialog);
    EXPECT_EQ(driver.Text(IDC_VOLUME_COEF), CString("Ex  1.0200"));
    EXPECT_EQ(driver.Text(IDC_VOLUME_PUMP), CString("3"));
    m_owner.refuse = true;
    driver.Click(IDOK);
    EXPECT_EQ(dialog.GetState(), CDlgCalibrationBase::STATE_IDLE);
    CString waiting;
    waiting.LoadString(IDS_CALIB_ENTER_PARAMETERS);
    EXPECT_EQ(dialog.GetStatus(), waiting);
    dialog.DestroyWindow();
}

} // namespace
