// Zeroing the measuring card through its progress dialog, on the simulated card, in virtual time.
#include "CardFixture.h"

#include "devices/CardInitDlg.h"

#include "core/Clock.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "support/UiPump.h"
#include "ui/ProgressCtrl.h"
#include "ui/UiHooks.h"

#include "../../../resources/Tolmar/resource.h"

#include <algorithm>
#include <vector>

namespace {

// Runs the progress dialog without a real modal loop: the installed handler advances the virtual
// clock itself and notes the range, captions and positions, which the tests compare after
// KelmComZero returns.
class CardDialogTest : public CardTest {
protected:
    CardDialogTest()
    {
        EnsureQtApplication();
        m_previous = UiHooks::SetModalDialogHandler([this](CDialog& d) -> INT_PTR {
            // Ticks until the dialog ends itself (its result is then what DoModal returns).
            auto* progress = static_cast<CProgressCtrl*>(d.GetDlgItem(IDC_CI_PROGRESS));
            int lower = 0, upper = 0;
            progress->GetRange(lower, upper);
            m_range = upper;
            // At most 40 ticks, so a dialog that does not end by itself fails the test instead of
            // hanging it.
            for (int tick = 0; tick < 40 && d.IsWindowVisible(); ++tick) {
                UiPump::Advance(m_clock, CCardInitDlg::TimerPeriod);
                // The tick may have ended the dialog, so the window is checked before the caption
                // and the progress are read. The closing tick therefore leaves no entry.
                if (!d.GetSafeHwnd() || !d.IsWindowVisible())
                    break;
                CString caption;
                d.GetWindowText(caption);
                // Recorded on change: several ticks under one caption give one entry.
                if (m_captions.empty() || m_captions.back() != caption)
                    m_captions.push_back(caption);
                m_positions.push_back(progress->GetPos());
            }
            return IDABORT;
        });
    }
    // The handler captures this, so the previous one goes back before the members it writes to are
    // destroyed.
    ~CardDialogTest() override { UiHooks::SetModalDialogHandler(std::move(m_previous)); }

    VirtualClock m_clock{1000};
    UiHooks::ModalDialogHandler m_previous;
    int m_range = 0;
    std::vector<CString> m_captions;
    std::vector<int> m_positions;
};

TEST_F(CardDialogTest, TheStepsRunInTimeAndTheDialogEndsWithOk)
{
    MessageBoxRecorder boxes;
    EXPECT_TRUE(KelmComZero(TRUE, 0));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(m_range, 950);
    EXPECT_EQ(m_captions, (std::vector<CString>{"Initialization", "Reading channels", "Zero channels", "Zero volume"}));
    EXPECT_EQ(card1.ZeroCommands(), (std::vector<std::uint8_t>{0xFD, 0xFB}));
    ASSERT_FALSE(m_positions.empty());
    for (size_t i = 1; i < m_positions.size(); ++i)
        EXPECT_GE(m_positions[i], m_positions[i - 1]);
    // The tick that ends the dialog is not recorded, so the last position seen may fall short of
    // the full 950.
    EXPECT_GE(m_positions.back(), 900);
}

TEST_F(CardDialogTest, AFailingStepIsToldAndEndsWithCancel)
{
    MessageBoxRecorder boxes;
    card1.IgnoreZero(true);
    EXPECT_FALSE(KelmComZero(TRUE, 0));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.LastText(),
              CString("Zero channels failed.\nMake sure that connection between computer and spirometer is correct."));
    // The dialog hides itself on the failing step: zeroing the volume never started.
    EXPECT_EQ(std::count(m_captions.begin(), m_captions.end(), CString("Zero volume")), 0);
    // The simulated card does not log a command it ignores, so the list stays empty although
    // zeroing the channels was tried.
    EXPECT_EQ(card1.ZeroCommands().size(), 0u);
}

} // namespace
