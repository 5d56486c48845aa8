// The stop of an auxiliary thread: three bounded waits with their message, then a wait until the
// thread has ended, in virtual time.
#include "measure/unit/AuxiliaryThreadJoin.h"

#include "../../../../resources/Vamber/resource.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"

#include "core/Clock.h"
#include "core/Handle.h"
#include "core/Thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Runs until its event is set.
UINT WaitForRelease(LPVOID event)
{
    WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
    return 0;
}

} // namespace

TEST(AuxiliaryThreadJoin, ThreeTimedOutWaitsShowTheirMessageThenTheJoinWaitsForTheEnd)
{
    EnsureQtApplication();
    CString message;
    message.LoadString(IDS_THREAD_FINISH_FAILED);
    for (int timeouts : {0, 2, 3}) {
        SCOPED_TRACE(timeouts);
        MessageBoxRecorder boxes;
        VirtualClock clock;
        HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        std::unique_ptr<CWinThread> thread(AfxBeginThread(WaitForRelease, release, THREAD_PRIORITY_NORMAL, 0,
                                                          CREATE_SUSPENDED));
        ASSERT_TRUE(thread);
        thread->m_bAutoDelete = FALSE;
        thread->ResumeThread();
        // Each bounded wait runs out in virtual time; then the thread is let go.
        std::thread stepper([&] {
            for (int i = 0; i < timeouts; ++i) {
                ASSERT_TRUE(clock.WaitForTimedWaits(1));
                clock.Advance(5000);
            }
            SetEvent(release);
        });
        EXPECT_EQ(timeouts < 3, JoinAuxiliaryThread(thread->m_hThread) != FALSE);
        stepper.join();
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
        EXPECT_EQ(0u, code) << "the thread has ended";
        ASSERT_EQ(size_t(timeouts), boxes.Boxes().size());
        for (const auto& box : boxes.Boxes())
            EXPECT_EQ(message, box.text);
        CloseHandle(release);
    }
}
