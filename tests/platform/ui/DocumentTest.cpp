/*
 * These tests save, open, close and edit documents against real files in a temporary folder and
 * check both the document's state and the bytes on disk. Prompts that would stop for a user are
 * replaced by scripted answers, which also record what was asked, so a test can tell a silent
 * success from a reported failure. Documents come from two places: the fixture's template, which
 * lists them until they close, and the stack, where self-deletion has to be switched off first.
 * The later tests attach recording views to follow updates and lifetimes, then send command IDs
 * along the route from view to document.
 */
#include "TestDocument.h"
#include "resources/resource.h"

#include "core/WinStyles.h"
#include "ui/DocTemplate.h"
#include "ui/View.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, because the stream iterator is at its end
// from the start. Comparing the result with known non-empty bytes therefore proves that the file
// exists as well as what it holds.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the bytes can be read back
// as soon as this returns.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Installs scripted prompts for one test and records what the documents asked.
class ScriptedPrompts {
public:
    // The callbacks installed here capture this, so the object must stay where it was built until
    // its destructor puts the earlier prompts back. The default answer is Yes.
    explicit ScriptedPrompts(int answer = IDYES)
        : m_answer(answer)
    {
        DocumentPrompts prompts;
        prompts.message = [this](DocumentPrompts::Kind kind, const CString& text) {
            asked.push_back({kind, text});
            return m_answer;
        };
        // The name arrives holding the proposal, which is recorded before it is overwritten with
        // the answer. An empty saveAsAnswer plays a cancelled prompt: the proposal is still
        // recorded, but FALSE is returned and the name stays as it was.
        prompts.saveAsName = [this](CString& name, CDocTemplate*) {
            proposedNames.push_back(name);
            if (saveAsAnswer.empty())
                return FALSE;
            name = saveAsAnswer.c_str();
            return TRUE;
        };
        // The call hands back the prompts that were in force. Keeping them lets a scope inside a
        // loop restore them before the next pass installs its own.
        m_old = AfxSetDocumentPrompts(prompts);
    }
    ~ScriptedPrompts() { AfxSetDocumentPrompts(m_old); }

    struct Asked {
        DocumentPrompts::Kind kind;
        CString text;
    };
    std::vector<Asked> asked;
    std::vector<CString> proposedNames;
    std::string saveAsAnswer;

private:
    int m_answer;
    DocumentPrompts m_old;
};

// Keeps the arguments of each OnUpdate call in order of arrival, so a test can check who was told,
// by whom and with which hint. Drawing is left empty because the tests look at notifications
// alone.
class RecordingView : public CView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView* sender, LPARAM hint, CObject* pHint) override { updates.push_back({sender, hint, pHint}); }
    struct Update {
        CView* sender;
        LPARAM hint;
        CObject* pHint;
    };
    std::vector<Update> updates;
};

class DocumentTest : public testing::Test {
protected:
    // A saved file with a name, a record and 'count' numbers; returns its bytes.
    std::string SaveSample(const std::string& path, int count = 50)
    {
        CTestDoc doc;
        // The document lives on the stack, so it must not delete itself when it closes. The same
        // setting is made for the other stack documents below.
        doc.m_bAutoDelete = FALSE;
        // The arguments are the name, the first number and how many follow on from it, counting up
        // by one.
        doc.Fill("Kowalski Jan", 1000, count);
        EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
        return ReadBytes(path);
    }

    TempDir dir;
    // No frame or view class is given, so the tests open documents without windows and attach
    // views by hand where they need them.
    CMultiDocTemplate vamber{IDR_VAMBERTYPE, RUNTIME_CLASS(CTestDoc), nullptr, nullptr};
};

} // namespace

TEST_F(DocumentTest, SavedDocumentReopensThroughItsTemplate)
{
    ScriptedPrompts prompts;
    const std::string path = dir.file("exercise.vmr");

    // A null path asks the template for a new, untitled document, whose title is numbered:
    // Vamber1.
    auto* doc = dynamic_cast<CTestDoc*>(vamber.OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Vamber1");
    EXPECT_EQ(doc->GetDocTemplate(), &vamber);
    EXPECT_FALSE(doc->IsModified());
    doc->Fill("Nowak Anna", -5, 300);
    doc->SetModifiedFlag();

    ASSERT_TRUE(doc->DoSave(path.c_str()));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path.c_str());
    EXPECT_EQ(doc->GetTitle(), "exercise");
    // The archive: the name as a length-prefixed string, then the record as a new-class tag.
    std::string bytes = ReadBytes(path);
    // The name takes 11 bytes, a length byte and ten characters, and the tag takes two more. At
    // least 13 bytes are needed before both parts can be cut out below.
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 11), std::string("\x0A") + "Nowak Anna");
    // Two FF bytes announce a class that the archive has not met before.
    EXPECT_EQ(bytes.substr(11, 2), std::string("\xFF\xFF"));

    doc->OnCloseDocument();
    EXPECT_EQ(vamber.GetFirstDocPosition(), nullptr);

    auto* reopened = dynamic_cast<CTestDoc*>(vamber.OpenDocumentFile(path.c_str()));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->m_name, "Nowak Anna");
    ASSERT_NE(reopened->m_pRecord, nullptr);
    ASSERT_EQ(reopened->m_pRecord->values.size(), 300u);
    EXPECT_EQ(reopened->m_pRecord->values.front(), -5);
    // 300 numbers counting up from -5 end at -5 + 299 = 294, so the last one shows that the whole
    // run came back.
    EXPECT_EQ(reopened->m_pRecord->values.back(), 294);
    EXPECT_FALSE(reopened->IsModified());
    EXPECT_EQ(reopened->GetTitle(), "exercise");
    EXPECT_TRUE(prompts.asked.empty());
    reopened->OnCloseDocument();
}

TEST_F(DocumentTest, TruncatedFileLeavesTheDocumentEmptyAndTheFileUntouched)
{
    const std::string good = dir.file("good.vmr");
    // The name "Kowalski Jan" takes 13 bytes with its length byte. A cut at 5 therefore falls
    // inside the name, and a cut at 15 falls just behind the two tag bytes that follow it.
    const std::string full = SaveSample(good);
    // Cut inside the name, inside the class record, inside the count and inside the numbers.
    for (size_t length : {size_t(0), size_t(5), size_t(15), size_t(full.size() - 200), full.size() - 1}) {
        SCOPED_TRACE(length);
        // Built anew for each length, so the count of messages checked below starts from zero.
        ScriptedPrompts prompts;
        const std::string cut = dir.file("cut.vmr");
        WriteBytes(cut, full.substr(0, length));

        CTestDoc doc;
        doc.m_bAutoDelete = FALSE;
        // Filled beforehand so that the empty name and null record checked below prove that the
        // failed load cleared the document, rather than that it had been empty all along.
        doc.Fill("Previous", 1, 3);
        EXPECT_FALSE(doc.OnOpenDocument(cut.c_str()));
        EXPECT_TRUE(doc.m_name.IsEmpty());
        EXPECT_EQ(doc.m_pRecord, nullptr);
        EXPECT_EQ(ReadBytes(cut), full.substr(0, length));
        // Counted before the template tries the same file, so that only this attempt's message is
        // in the list.
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].kind, DocumentPrompts::OpenFailed);
        EXPECT_NE(prompts.asked[0].text.Find("Unexpected file format"), -1);

        // Through the template no document is left behind.
        EXPECT_EQ(vamber.OpenDocumentFile(cut.c_str()), nullptr);
        EXPECT_EQ(vamber.GetFirstDocPosition(), nullptr);
    }
}

TEST_F(DocumentTest, MissingFileFailsBeforeTheDocumentIsTouched)
{
    ScriptedPrompts prompts;
    CTestDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.Fill("Kept", 7, 2);
    // Taken after Fill, so the comparison below covers the open attempt alone. Unlike a file that
    // breaks off while loading, an absent one must leave the present contents in place.
    int deletes = doc.m_deleteContentsCalls;
    EXPECT_FALSE(doc.OnOpenDocument(dir.file("absent.vmr").c_str()));
    EXPECT_EQ(doc.m_deleteContentsCalls, deletes);
    EXPECT_EQ(doc.m_name, "Kept");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, DocumentPrompts::OpenFailed);
    EXPECT_NE(prompts.asked[0].text.Find("absent.vmr"), -1);
}

TEST_F(DocumentTest, FailedSerializeKeepsTheOldFile)
{
    ScriptedPrompts prompts;
    const std::string path = dir.file("test.vmr");
    const std::string old = SaveSample(path);

    CTestDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.Fill("Replacement", 0, 10);
    doc.SetModifiedFlag();
    doc.m_failWhileStoring = true;
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
    // The changes have not reached the disk, so the modified flag has to survive; clearing it
    // would let the document close later without a question.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadBytes(path), old);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, DocumentPrompts::SaveFailed);
}

TEST_F(DocumentTest, SaveIntoAFolderThatCannotBeWrittenFailsAndWritesNothing)
{
    // The folder's path runs through a regular file: no user, root included, can create a file
    // there, so the save must fail whoever runs the test. (That the old file survives a failed
    // write is shown by the two neighbouring cases.)
    ScriptedPrompts prompts;
    const std::string blocker = dir.file("not-a-folder");
    const std::string old = SaveSample(blocker);
    const std::string path = blocker + "/test.vmr";

    CTestDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.Fill("Replacement", 0, 10);
    doc.SetModifiedFlag();
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadBytes(blocker), old);
    // The one entry is the blocking file itself, so the failed save left no temporary file beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, DocumentPrompts::SaveFailed);
}

TEST_F(DocumentTest, WriteFailingHalfWayKeepsTheOldFile)
{
    // A file-size limit makes the write of the new content fail part-way, as a full disk does;
    // it holds for every user, root included.
    ScriptedPrompts prompts;
    const std::string path = dir.file("test.vmr");
    const std::string old = SaveSample(path, 10);

    CTestDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.Fill("Replacement", 0, 5000); // about 20 kB
    doc.SetModifiedFlag();

    rlimit saved{};
    // The limit belongs to the whole process, so it is read first and put back after the save. The
    // soft limit alone is lowered, which lets it be raised again without special rights.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process. Once it is ignored, a write beyond the limit
    // returns an error that the save code can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // The first 4096 of roughly 20,000 bytes fit, so the failure comes after writing has begun.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked only after the limit and the signal handler are back. A fatal
    // assertion in between would return early and leave both in force for the tests that follow.
    bool ok = doc.OnSaveDocument(path.c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadBytes(path), old);
    // A single entry means that the partly written content was not left behind next to the old
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, DocumentPrompts::SaveFailed);
}

TEST_F(DocumentTest, SaveModifiedFollowsTheAnswer)
{
    struct Case {
        const char* name;
        bool modified;
        bool hasPath;
        int answer;
        const char* saveAsName; // "" cancels the Save As prompt
        BOOL expected;
        bool fileWritten;
        // Counts message prompts only. A Save As request is recorded in proposedNames, so saving
        // without a file still counts as one question.
        size_t questions;
    };
    const Case cases[] = {
        {"not modified: no question", false, true, IDCANCEL, "", TRUE, false, 0},
        {"cancel keeps it open", true, true, IDCANCEL, "", FALSE, false, 1},
        {"no closes without saving", true, true, IDNO, "", TRUE, false, 1},
        {"yes saves to its file", true, true, IDYES, "", TRUE, true, 1},
        {"yes without a file asks for a name", true, false, IDYES, "named.vmr", TRUE, true, 1},
        {"cancelled Save As keeps it open", true, false, IDYES, "", FALSE, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps a file written by one from being taken for the output of
        // the next.
        TempDir caseDir;
        ScriptedPrompts prompts(c.answer);
        if (*c.saveAsName)
            prompts.saveAsAnswer = caseDir.file(c.saveAsName);
        auto* doc = dynamic_cast<CTestDoc*>(vamber.OpenDocumentFile(nullptr));
        ASSERT_NE(doc, nullptr);
        doc->Fill("Patient", 1, 4);
        // The place where a file would appear: the document's own path, or the Save As answer. It
        // is empty when Save As is cancelled, and the check for the file below has to allow for
        // that.
        const std::string path = c.hasPath ? caseDir.file("own.vmr") : prompts.saveAsAnswer;
        // This gives the document a path without creating the file, so finding the file later
        // proves that a save took place. FALSE keeps the path out of the recent file list.
        if (c.hasPath)
            doc->SetPathName(path.c_str(), FALSE);
        doc->SetModifiedFlag(c.modified);

        EXPECT_EQ(doc->SaveModified(), c.expected);
        EXPECT_EQ(prompts.asked.size(), c.questions);
        if (c.questions)
            EXPECT_EQ(prompts.asked[0].kind, DocumentPrompts::AskToSave);
        EXPECT_EQ(!path.empty() && fs::exists(path), c.fileWritten);
        // True for the last two cases. The proposal is made before the prompt is answered, so it
        // is there even when Save As is cancelled.
        if (!c.hasPath && c.answer == IDYES) {
            // Save As proposes the title with the template's extension.
            ASSERT_EQ(prompts.proposedNames.size(), 1u);
            EXPECT_EQ(prompts.proposedNames[0].Right(4), ".vmr");
            EXPECT_EQ(prompts.proposedNames[0].Left(6), "Vamber");
        }
        // Done for the refused cases too, so no document stays open in the template when the next
        // case starts.
        doc->OnCloseDocument();
    }
}

TEST_F(DocumentTest, ViewsGetUpdatesExceptTheSender)
{
    auto* doc = dynamic_cast<CTestDoc*>(vamber.OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    RecordingView first, second;
    doc->AddView(&first);
    doc->AddView(&second);
    doc->AddView(&second); // a view joins once
    EXPECT_EQ(first.GetDocument(), doc);

    CTestRecord hintObject;
    doc->UpdateAllViews(&first, 0xC06, &hintObject);
    EXPECT_TRUE(first.updates.empty());
    ASSERT_EQ(second.updates.size(), 1u);
    EXPECT_EQ(second.updates[0].sender, &first);
    EXPECT_EQ(second.updates[0].hint, 0xC06);
    EXPECT_EQ(second.updates[0].pHint, &hintObject);

    // Without a sender nobody is skipped: first gets its first update and second its second.
    doc->UpdateAllViews(nullptr, 6);
    EXPECT_EQ(first.updates.size(), 1u);
    EXPECT_EQ(second.updates.size(), 2u);

    std::vector<CView*> order;
    // GetNextView returns the view at pos and moves pos on; it becomes null after the last view
    // and ends the loop.
    for (POSITION pos = doc->GetFirstViewPosition(); pos;)
        order.push_back(doc->GetNextView(pos));
    EXPECT_EQ(order, (std::vector<CView*>{&first, &second}));

    doc->RemoveView(&first);
    EXPECT_EQ(first.GetDocument(), nullptr);
    // One view is still attached, so the document stays open.
    EXPECT_EQ(vamber.GetFirstDocPosition() != nullptr, true);
    // The last view going closes the document that the template made.
    doc->RemoveView(&second);
    // The document may be gone by now, so the checks go through the view and the template and no
    // longer through doc.
    EXPECT_EQ(second.GetDocument(), nullptr);
    EXPECT_EQ(vamber.GetFirstDocPosition(), nullptr);
}

TEST_F(DocumentTest, ADestroyedViewLeavesItsDocument)
{
    CTestDoc doc;
    // This matters here because losing the last view would otherwise make the stack document close
    // and delete itself.
    doc.m_bAutoDelete = FALSE;
    {
        RecordingView view;
        doc.AddView(&view);
        EXPECT_NE(doc.GetFirstViewPosition(), nullptr);
    }
    EXPECT_EQ(doc.GetFirstViewPosition(), nullptr);
    // The opposite order: the document goes first and has to clear the view's pointer, or the view
    // would be left pointing at a destroyed object.
    RecordingView survivor;
    {
        CTestDoc shortLived;
        shortLived.m_bAutoDelete = FALSE;
        shortLived.AddView(&survivor);
    }
    EXPECT_EQ(survivor.GetDocument(), nullptr);
}

namespace {

// Pairs one command with an update handler that allows it only while atSet is true, and counts how
// often the command runs.
class CCommandDoc : public CDocument {
public:
    void OnRemoveAt() { ++removeAt; }
    void OnUpdateRemoveAt(CCmdUI* ui) { ui->Enable(atSet); }
    int removeAt = 0;
    bool atSet = false;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandDoc, CDocument)
    ON_COMMAND(32970, OnRemoveAt)
    ON_UPDATE_COMMAND_UI(32970, OnUpdateRemoveAt)
END_MESSAGE_MAP()

} // namespace

TEST(DocumentCommandsTest, CommandsReachTheDocumentThroughItsView)
{
    CCommandDoc doc;
    doc.m_bAutoDelete = FALSE;
    // Declared after the document and so destroyed before it, which lets the view detach from a
    // document that still exists.
    RecordingView view;
    EXPECT_FALSE(view.OnCmdMsg(32970, CN_COMMAND, nullptr)); // no document yet
    doc.AddView(&view);
    // Disabled by the document's update handler: not run.
    EXPECT_FALSE(view.ExecuteCommand(32970));
    EXPECT_EQ(doc.removeAt, 0);
    doc.atSet = true;
    // ExecuteCommand asks the update handler first, so the same call that was refused above goes
    // through once atSet is true.
    EXPECT_TRUE(view.ExecuteCommand(32970));
    EXPECT_EQ(doc.removeAt, 1);
    // The message map has no entry for this ID, so the route ends without a handler and reports
    // FALSE.
    EXPECT_FALSE(view.OnCmdMsg(32971, CN_COMMAND, nullptr));
}

// The File menu's Save, Save As and Close reach every document: Save writes its own file, Save As
// asks for a name, proposing its own file, Close asks about changes and keeps the document on
// Cancel.
TEST_F(DocumentTest, FileCommandsSaveAndCloseTheDocument)
{
    // Cancel is the answer to every question, so a Save that wrongly asked would show up in the
    // list of questions.
    ScriptedPrompts prompts(IDCANCEL);
    auto* doc = dynamic_cast<CTestDoc*>(vamber.OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    doc->Fill("Patient", 1, 4);
    const std::string own = dir.file("own.vmr");
    doc->SetPathName(own.c_str(), FALSE);
    doc->SetModifiedFlag();

    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr));
    EXPECT_TRUE(fs::exists(own));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(prompts.asked.empty());

    prompts.saveAsAnswer = dir.file("copy.vmr");
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr));
    ASSERT_EQ(prompts.proposedNames.size(), 1u);
    EXPECT_EQ(prompts.proposedNames[0], own.c_str());
    EXPECT_TRUE(fs::exists(prompts.saveAsAnswer));
    EXPECT_EQ(doc->GetPathName(), prompts.saveAsAnswer.c_str());

    // Both saves cleared the flag, so it has to be set again before Close has anything to ask
    // about.
    doc->SetModifiedFlag();
    // TRUE says that the command found a handler, not that the document closed; the template's
    // list shows whether it did.
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_CLOSE, CN_COMMAND, nullptr));
    ASSERT_EQ(prompts.asked.size(), 1u) << "asked about the changes";
    ASSERT_NE(vamber.GetFirstDocPosition(), nullptr) << "Cancel keeps it open";

    doc->SetModifiedFlag(FALSE);
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_CLOSE, CN_COMMAND, nullptr));
    EXPECT_EQ(vamber.GetFirstDocPosition(), nullptr);
}
