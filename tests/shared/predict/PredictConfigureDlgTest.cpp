// The engine's Configure on screen: the author list in the "Configure" dialog and the questions in
// message boxes.
#include "PredictAccess.h"
#include "shared/parameters/TolmarApp.h"

#include "../../../resources/Tolmar/resource.h"
#include "controls/ConfigureDlg.h"
#include "core/Handle.h"
#include "core/Kernel.h"
#include "support/DialogDriver.h"
#include "support/QtApp.h"
#include "ui/Dialog.h"
#include "ui/MessageBox.h"
#include "ui/UiHooks.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs Configure with its own interface, so the real dialog and message box code takes part. A
// hook receives the modal dialog and acts as the user, and a recorder answers the message boxes.
// The fixture sets up the Qt application, the program and its registry key before a test builds an
// engine. One test switches an author off and finds that stored; the other holds the mutex in a
// forked process, so Configure must ask and show no dialog.
class PredictConfigureDlgTest : public TolmarAppTest {
protected:
    void SetUp() override
    {
        TolmarAppTest::SetUp();
        EnsureQtApplication();
        Start(1);
        m_app->SetRegistryKey("Kelm");
    }
};

TEST_F(PredictConfigureDlgTest, TheDialogShowsTheAuthorsWithDragAndResetButNoSort)
{
    TestPredict engine;
    CString title;
    auto previous = UiHooks::SetModalDialogHandler([&](CDialog& dialog) -> INT_PTR {
        // The cast to a reference throws if Configure opens any other kind of dialog, so the test
        // cannot go on with the wrong one.
        auto& configure = dynamic_cast<CConfigureDlg&>(dialog);
        DialogDriver driver(dialog);
        dialog.GetWindowText(title);
        EXPECT_FALSE(driver.IsVisible(IDC_CONFIG_SORT));
        EXPECT_TRUE(driver.IsVisible(IDC_CONFIG_RESET));
        EXPECT_EQ(configure.List().GetCount(), 31); // thirty authors and the sentinel
        EXPECT_TRUE(configure.List().BeginDrag(CPoint(60, 3)));
        configure.List().SetItemData(0, 0); // the first author off
        // PressOk decides the outcome: Configure returns nonzero below although the handler itself
        // returns IDCANCEL.
        driver.PressOk();
        return IDCANCEL;
    });
    const CString firstName = engine.GetAuthor(0).name;
    EXPECT_NE(engine.Configure(), 0);
    // The handler refers to locals of this test, so it must be replaced before they go out of
    // scope.
    UiHooks::SetModalDialogHandler(std::move(previous));
    EXPECT_EQ(title, CString("Configure predicted values"));
    EXPECT_EQ(CString(engine.GetAuthor(0).name), firstName);
    EXPECT_FALSE(engine.GetAuthor(0).enabled);

    // Stored: the next engine starts with it.
    TestPredict next;
    EXPECT_FALSE(next.GetAuthor(0).enabled);
}

TEST_F(PredictConfigureDlgTest, WhileAnotherHolderHasTheMutexTheUserIsAskedToRetry)
{
    TestPredict engine;
    // Another program holds the mutex until the test closes the pipe.
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    const pid_t other = fork();
    if (other == 0) {
        // The child must drop its own copy of the write end, or its read below would not see the
        // end of the pipe when the test closes it.
        close(down[1]);
        HANDLE mutex = CreateMutex(nullptr, FALSE, "PredictMutex");
        const char state = mutex && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0 ? 'L' : 'B';
        if (write(up[1], &state, 1) != 1)
            _exit(2);
        char c;
        while (read(down[0], &c, 1) == 1) {
        }
        // Leaves without running the exit handlers and buffered output copied from the test
        // process.
        _exit(0);
    }
    // With this copy closed, the read below returns 0 instead of blocking if the child dies before
    // it reports.
    close(up[1]);
    close(down[0]);
    char state = 0;
    const bool held = read(up[0], &state, 1) == 1 && state == 'L';
    MessageBoxRecorder boxes;
    boxes.Answer(IDCANCEL);
    bool dialogShown = false;
    auto previous = UiHooks::SetModalDialogHandler([&](CDialog&) -> INT_PTR {
        dialogShown = true;
        return IDCANCEL;
    });
    // A child that failed to get the mutex is only noted here. Asserting at once would skip the
    // cleanup and leave the child unreaped and the handler installed.
    const int result = held ? engine.Configure() : -1;
    // Closing the pipe is what ends the child, so it has to come before waitpid, which would
    // otherwise wait forever.
    close(down[1]);
    waitpid(other, nullptr, 0);
    close(up[0]);
    UiHooks::SetModalDialogHandler(std::move(previous));
    ASSERT_TRUE(held);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].type, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.LastText(), CString("Modification of predicted values is unavailable at this moment.\n"
                                        "Probably they are being modified by other application."));
}

} // namespace
