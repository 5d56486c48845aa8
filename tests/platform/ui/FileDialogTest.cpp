/*
 * Checks how file filters are parsed and what the file and folder dialogs do before and after the
 * user's choice, without showing a real dialog. A hook takes the user's place: it sees the
 * dialog's settings, writes a chosen path and accepts or cancels. The dialog code then adds
 * extensions, checks for the file and splits the path, and message box recorders capture and
 * answer what it asks. The paths are written in Windows form and mapped to the host, where the
 * fixture prepares one existing file.
 */
#include "support/DialogDriver.h"
#include "support/QtApp.h"

#include "core/Paths.h"
#include "core/WinStyles.h"
#include "ui/FileDialog.h"
#include "ui/FolderPickerDialog.h"
#include "ui/UiHooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Descriptions and patterns alternate between bars, and a double bar ends the list. A last pair
// without that ending still counts, while an empty filter or a bare "||" gives no pairs. Several
// patterns in one entry stay together as a single string.
TEST(FileFilterTest, ParsesTheFrameworksPairs)
{
    struct Case {
        const char* filter;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    const Case cases[] = {
        {"Results (*.vmr)|*.vmr|All files (*.*)|*.*||", {{"Results (*.vmr)", "*.vmr"}, {"All files (*.*)", "*.*"}}},
        {"Text|*.txt;*.csv||", {{"Text", "*.txt;*.csv"}}},
        {"Unterminated|*.x", {{"Unterminated", "*.x"}}},
        {"", {}},
        {"||", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> parsed;
        for (const CFileDialog::Filter& f : ParseFileFilter(c.filter))
            parsed.emplace_back(f.description.GetString(), f.patterns.GetString());
        EXPECT_EQ(parsed, c.pairs) << c.filter;
    }
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        std::filesystem::create_directories(Paths::ToHost("C:\\kelm"));
        // The open and overwrite tests rely on this file being on disk; its content does not
        // matter.
        std::ofstream(Paths::ToHost("C:\\kelm\\test.vmr")) << "x";
    }
    // Sets what the hook will choose. Path and ok are captured by value because the hook runs
    // later, inside DoModal, when these parameters are gone.
    void Answer(const CString& path, bool ok = true)
    {
        m_previous = UiHooks::SetFileDialogHandler([this, path, ok](const CFileDialog& d, CString& chosen) {
            seenProposed = d.GetProposedName();
            seenOpen = d.IsOpenDialog();
            seenFilters = int(d.GetFilters().size());
            chosen = path;
            return BOOL(ok);
        });
    }
    void TearDown() override { UiHooks::SetFileDialogHandler(m_previous); }

    CString seenProposed;
    bool seenOpen = false;
    int seenFilters = 0;
    MessageBoxRecorder boxes;

private:
    UiHooks::FileDialogHandler m_previous;
};

TEST_F(FileDialogTest, OpenGivesTheChosenFileAndItsParts)
{
    Answer("C:\\kelm\\test.vmr");
    CFileDialog dialog(TRUE, "vmr", "C:\\kelm\\.vmr", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "Results (*.vmr)|*.vmr||");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(seenOpen);
    // The proposal reaches the hook as it was given, even though it is an extension without a
    // name.
    EXPECT_EQ(seenProposed, "C:\\kelm\\.vmr");
    EXPECT_EQ(seenFilters, 1);
    EXPECT_EQ(dialog.GetPathName(), "C:\\kelm\\test.vmr");
    EXPECT_EQ(dialog.GetFileName(), "test.vmr");
    EXPECT_EQ(dialog.GetFileExt(), "vmr");
    EXPECT_EQ(dialog.GetFileTitle(), "test");
    // The folder comes without a closing backslash, and the extension above without its dot.
    EXPECT_EQ(dialog.GetFolderPath(), "C:\\kelm");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FileDialogTest, OpenRefusesAMissingFileThatMustExist)
{
    Answer("C:\\kelm\\missing");
    CFileDialog dialog(TRUE, "vmr", nullptr, OFN_FILEMUSTEXIST);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The default extension is added before the file is looked for, so the message names
    // missing.vmr although "missing" was typed.
    EXPECT_EQ(boxes.LastText(), "C:\\kelm\\missing.vmr\nFile not found.\nCheck the file name and try again.");
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
}

TEST_F(FileDialogTest, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing)
{
    // The name is completed before the overwrite check. "new" becomes new.vmr, which does not
    // exist, so no box appears; new.txt keeps its own extension; "test" becomes test.vmr, which
    // SetUp created, so the answer decides.
    struct Case {
        const char* typed;
        int answer;
        INT_PTR result;
        size_t boxes;
        const char* path;
    };
    const Case cases[] = {
        {"C:\\kelm\\new", IDYES, IDOK, 0, "C:\\kelm\\new.vmr"},
        {"C:\\kelm\\new.txt", IDYES, IDOK, 0, "C:\\kelm\\new.txt"},
        {"C:\\kelm\\test", IDNO, IDCANCEL, 1, ""},
        {"C:\\kelm\\test", IDYES, IDOK, 1, "C:\\kelm\\test.vmr"},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder recorder;
        recorder.Answer(c.answer);
        Answer(c.typed);
        CFileDialog dialog(FALSE, "vmr", nullptr, OFN_OVERWRITEPROMPT, "Results|*.vmr||");
        EXPECT_EQ(dialog.DoModal(), c.result) << c.typed;
        EXPECT_FALSE(seenOpen);
        EXPECT_EQ(recorder.Boxes().size(), c.boxes) << c.typed;
        // Declining to overwrite leaves the path empty, as a cancelled dialog does.
        EXPECT_EQ(dialog.GetPathName(), c.path) << c.typed;
    }
}

TEST_F(FileDialogTest, ACancelledDialogGivesNoPath)
{
    // The hook still writes a path but returns FALSE, so this shows that the path of a cancelled
    // dialog is dropped.
    Answer("C:\\kelm\\test.vmr", false);
    CFileDialog dialog(TRUE);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
}

TEST(FolderPickerTest, TheHookChoosesOrRefusesAFolder)
{
    EnsureQtApplication();
    CString seenTitle, seenStart;
    bool accept = true;
    // The folder argument works both ways: it arrives with the starting folder and leaves with the
    // choice.
    auto previous = UiHooks::SetFolderDialogHandler([&](const CString& title, CString& folder) {
        seenTitle = title;
        seenStart = folder;
        folder = "D:\\results\\";
        return BOOL(accept);
    });
    CFolderPickerDialog picker("c:\\kelm\\Test results\\");
    picker.SetTitle("Choose test results folder:");
    EXPECT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(seenTitle, "Choose test results folder:");
    EXPECT_EQ(seenStart, "c:\\kelm\\Test results\\");
    EXPECT_EQ(picker.GetFolderPath(), "D:\\results\\");

    accept = false;
    CFolderPickerDialog refused("c:\\kelm\\");
    EXPECT_EQ(refused.DoModal(), IDCANCEL);
    // The hook wrote another folder here too, but a refusal keeps the starting one.
    EXPECT_EQ(refused.GetFolderPath(), "c:\\kelm\\");
    // The hook refers to local variables, so it has to be removed before they go out of scope.
    UiHooks::SetFolderDialogHandler(previous);
}

} // namespace
