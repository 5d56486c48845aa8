// The timed progress dialogs (zeroing, ventilation) on the virtual clock.
#include "documents/dialogs/DlgTimedProgress.h"
#include "measure/dialogs/DlgVentilation.h"
#include "measure/dialogs/DlgZeroing.h"

#include "../../../../resources/Vamber/resource.h"
#include "app/application/VamberAppFixture.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"

#include "ui/ProgressCtrl.h"
#include "ui/UiHooks.h"

namespace {

// Dialogs run here without a real modal loop: a hook takes the place of DoModal's loop, plays the
// user and moves the virtual clock, whose ticks fill the bar and end the dialog. This value is
// what the hook returns; it differs from IDOK and IDCANCEL, so a dialog that neither its timer nor
// Cancel has ended cannot pass for a finished one.
constexpr INT_PTR kStillOpen = -5;

class DlgTimedTest : public VamberAppTest {
protected:
    void SetUp() override
    {
        VamberAppTest::SetUp();
        EnsureQtApplication();
    }
    // Runs 'dialog' with 'drive' as the user; DoModal's result.
    INT_PTR Run(CDialog& dialog, std::function<void(CDialog&)> drive)
    {
        // The handler refers to 'drive', which lives only as long as this call, so the previous
        // handler must be put back before returning.
        auto previous = UiHooks::SetModalDialogHandler([&](CDialog& d) -> INT_PTR {
            drive(d);
            return kStillOpen;
        });
        INT_PTR result = dialog.DoModal();
        UiHooks::SetModalDialogHandler(previous);
        return result;
    }
    static int Progress(CDialog& dialog)
    {
        // The timed progress dialog uses the same control id for its bar, so this works for it
        // too.
        return dynamic_cast<CProgressCtrl&>(*dialog.GetDlgItem(IDC_ZEROING_PROGRESS)).GetPos();
    }

    VirtualClock m_clock;
};

TEST_F(DlgTimedTest, ZeroingOfZeroRunsForZeroSpiroTimeAndEndsOnTheTickAfterIt)
{
    // A duration of 0 stands for this setting, which therefore has to be in place before the
    // dialog is made.
    App().m_nZeroSpiroTime = 500;
    CDlgZeroing dialog(0);
    dialog.SetText("Zeroing FLASH memory");
    EXPECT_EQ(500, dialog.GetDuration());
    bool openAtTheEnd = false;
    EXPECT_EQ(IDOK, Run(dialog, [&](CDialog& d) {
                  EXPECT_EQ(CString("Zeroing FLASH memory"), DialogDriver(d).Text(IDC_ZEROING_TEXT));
                  UiPump::Advance(m_clock, 250);
                  EXPECT_EQ(250, Progress(d));
                  UiPump::Advance(m_clock, 250);
                  EXPECT_EQ(500, Progress(d));
                  openAtTheEnd = true; // the time is over, but the dialog ends on the next tick
                  UiPump::Advance(m_clock, 50);
              }));
    EXPECT_TRUE(openAtTheEnd);
}

TEST_F(DlgTimedTest, ALongZeroingFillsItsBarOnlyAtItsEnd)
{
    // 90000 does not fit in 16 bits, where it would wrap to 24464, so range and position must be
    // kept as full integers.
    CDlgZeroing dialog(90000);
    EXPECT_EQ(IDOK, Run(dialog, [&](CDialog& d) {
                  int low = 0, high = 0;
                  dynamic_cast<CProgressCtrl&>(*d.GetDlgItem(IDC_ZEROING_PROGRESS)).GetRange(low, high);
                  EXPECT_EQ(90000, high);
                  UiPump::Advance(m_clock, 45000);
                  EXPECT_EQ(45000, Progress(d));
                  UiPump::Advance(m_clock, 45000);
                  EXPECT_EQ(90000, Progress(d));
                  UiPump::Advance(m_clock, 50);
              }));
}

TEST_F(DlgTimedTest, VentilationOfZeroEndsOnTheFirstTickAndCancelEndsAnyTime)
{
    // Unlike in zeroing, 0 is taken literally here: no setting replaces it, and one tick of 50 ms
    // is enough to end the dialog.
    CDlgVentilation instant(0);
    EXPECT_EQ(IDOK, Run(instant, [&](CDialog&) { UiPump::Advance(m_clock, 50); }));

    CDlgVentilation cancelled(30000);
    EXPECT_EQ(IDCANCEL, Run(cancelled, [&](CDialog& d) {
                  UiPump::Advance(m_clock, 10000);
                  DialogDriver(d).Click(IDCANCEL);
              }));
}

TEST_F(DlgTimedTest, TimedProgressShowsItsTextEndsAtOnceForZeroAndCancelsAnyTime)
{
    CDlgTimedProgress instant;
    instant.SetText("Preparing the mixture");
    instant.SetDuration(0);
    CString shown;
    EXPECT_EQ(IDOK, Run(instant, [&](CDialog& d) {
                  // Read while the dialog is still open, before the tick that ends it, and
                  // compared after the run.
                  shown = DialogDriver(d).Text(IDC_TIMED_PROGRESS_TEXT);
                  UiPump::Advance(m_clock, 50);
              }));
    EXPECT_EQ(shown, CString("Preparing the mixture"));

    CDlgTimedProgress cancelled;
    cancelled.SetDuration(20000);
    EXPECT_EQ(IDCANCEL, Run(cancelled, [&](CDialog& d) {
                  // A quarter of the 20000 ms has passed, so the dialog can only have ended
                  // through Cancel.
                  UiPump::Advance(m_clock, 5000);
                  EXPECT_EQ(5000, Progress(d));
                  DialogDriver(d).Click(IDCANCEL);
              }));
}

} // namespace
