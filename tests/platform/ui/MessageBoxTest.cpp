#include "support/QtApp.h"
#include "support/UiPump.h"

#include "core/Handle.h"
#include "core/Thread.h"
#include "core/WinStyles.h"
#include "ui/MessageBox.h"
#include "ui/MessageLoop.h"
#include "ui/UiHooks.h"
#include "ui/Wnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Answers every box with 'answer' and notes, for each, its text and the thread that answered it.
class ThreadNotingBoxes {
public:
    explicit ThreadNotingBoxes(int answer)
        : m_previous(UiHooks::SetMessageBoxHandler([this, answer](const CString& text, const CString&, UINT) {
              texts.push_back(text);
              threads.push_back(std::this_thread::get_id());
              return answer;
          }))
    {
    }
    ~ThreadNotingBoxes() { UiHooks::SetMessageBoxHandler(std::move(m_previous)); }

    std::vector<CString> texts;
    std::vector<std::thread::id> threads;

private:
    UiHooks::MessageBoxHandler m_previous;
};

struct WorkerBox {
    const char* text;
    UINT type;
    bool throughWindow; // CWnd::MessageBox instead of AfxMessageBox
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
};

UINT ShowBoxFromWorker(LPVOID parameter)
{
    auto* box = static_cast<WorkerBox*>(parameter);
    CWnd window;
    box->answer = box->throughWindow ? window.MessageBox(box->text, "Worker", box->type)
                                     : AfxMessageBox(box->text, box->type);
    box->done = true;
    return 0;
}

// A worker thread started suspended, so that its handle outlives it.
CWinThread* StartWorker(WorkerBox& box)
{
    CWinThread* thread = AfxBeginThread(&ShowBoxFromWorker, &box, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (thread) {
        thread->m_bAutoDelete = FALSE;
        thread->ResumeThread();
    }
    return thread;
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        CMessageLoop::Instance(); // this thread is the interface thread
    }
};

TEST_F(MessageBoxTest, WorkersBoxIsAnsweredOnTheInterfaceThreadWhileItsLoopRuns)
{
    ThreadNotingBoxes boxes(IDNO);
    WorkerBox box{"Measuring unit not found. Try again?", MB_YESNO | MB_ICONQUESTION, false};
    CWinThread* thread = StartWorker(box);
    ASSERT_NE(thread, nullptr);
    // The loop runs until the box has been answered; the worker then ends with the answer.
    EXPECT_TRUE(UiPump::RunUntil([&] { return !boxes.texts.empty(); }));
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(box.done);
    delete thread;
    EXPECT_EQ(box.answer, IDNO);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Measuring unit not found. Try again?");
    EXPECT_EQ(boxes.threads[0], std::this_thread::get_id());
}

TEST_F(MessageBoxTest, WorkersBoxIsAnsweredWhileTheInterfaceThreadWaitsForTheWorker)
{
    // The interface thread joins the worker without running its loop: the wait shows the box.
    for (bool throughWindow : {false, true}) {
        SCOPED_TRACE(throughWindow ? "CWnd::MessageBox" : "AfxMessageBox");
        ThreadNotingBoxes boxes(IDRETRY);
        WorkerBox box{"The port is busy.", MB_RETRYCANCEL | MB_ICONSTOP, throughWindow};
        CWinThread* thread = StartWorker(box);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 20000), WAIT_OBJECT_0);
        delete thread;
        EXPECT_TRUE(box.done);
        EXPECT_EQ(box.answer, IDRETRY);
        ASSERT_EQ(boxes.threads.size(), 1u);
        EXPECT_EQ(boxes.threads[0], std::this_thread::get_id());
    }
}

TEST_F(MessageBoxTest, BoxesFromSeveralWorkersEachGetTheirAnswer)
{
    ThreadNotingBoxes boxes(IDOK);
    WorkerBox first{"First", MB_OK | MB_ICONINFORMATION, false};
    WorkerBox second{"Second", MB_OKCANCEL, true};
    CWinThread* a = StartWorker(first);
    CWinThread* b = StartWorker(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(UiPump::RunUntil([&] { return boxes.texts.size() == 2; }));
    EXPECT_EQ(WaitForSingleObject(a->m_hThread, 20000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(b->m_hThread, 20000), WAIT_OBJECT_0);
    delete a;
    delete b;
    EXPECT_TRUE(first.done && second.done);
    EXPECT_EQ(first.answer, IDOK);
    EXPECT_EQ(second.answer, IDOK);
    EXPECT_EQ(boxes.texts.size(), 2u);
    for (std::thread::id id : boxes.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

// A process without an application object: device code in a program without an interface. Runs
// in a fresh process (the test program re-run for this test alone), where no application exists.
TEST(MessageBoxWithoutInterface, BeepsAreSilentAndBoxesCountAsClosed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MessageBeep(MB_ICONSTOP);
            MessageBeep(0xFFFFFFFF);
            const int retry = AfxMessageBox("Card not answering", MB_RETRYCANCEL | MB_ICONSTOP);
            const int yesNo = AfxMessageBox("Continue?", MB_YESNO | MB_DEFBUTTON2);
            const int ok = AfxMessageBox("Done", MB_OK | MB_ICONINFORMATION);
            std::exit(retry == IDCANCEL && yesNo == IDNO && ok == IDOK ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "Card not answering");
}

} // namespace
