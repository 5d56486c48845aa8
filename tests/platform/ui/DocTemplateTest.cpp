/*
 * Checks how document templates read their string resource, match files and create or reuse
 * documents, then how the document manager picks a template and how the recent file list orders
 * and stores its entries. A template here is built from a string id and a document class, with
 * null frame and view classes. Documents opened through a template are closed through it or its
 * manager, while documents declared as locals clear m_bAutoDelete. The profile test passes one
 * stored list from object to object, so its steps depend on their order.
 */
#include "TestDocument.h"
#include "resources/resource.h"

#include "core/WinApp.h"
#include "ui/DocManager.h"
#include "ui/DocTemplate.h"
#include "ui/RecentFileList.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A class that is not a document: a template of it makes no documents.
class CNotADocument : public CObject {
    DECLARE_DYNCREATE(CNotADocument)
};
// The runtime class lets a template create the object, so the rejection has to come from its type
// and not from a failed creation.
IMPLEMENT_DYNCREATE(CNotADocument, CObject)

struct DocStringCase {
    UINT id;
    CDocTemplate::DocStringIndex index;
    // Tells a field that is present but empty (TRUE) from one that the string does not have
    // (FALSE); the text is empty in both cases.
    BOOL found;
    const char* text;
};

} // namespace

TEST(DocTemplateTest, DocumentStringFields)
{
    // The fields are separated by newlines and found by position. IDR_SHORTSTRING is "Only
    // title\nName", so docName, the second field, is found and fileNewName, the third, is not.
    const DocStringCase cases[] = {
        {IDR_VAMBERTYPE, CDocTemplate::windowTitle, TRUE, ""},
        {IDR_VAMBERTYPE, CDocTemplate::docName, TRUE, "Vamber"},
        {IDR_VAMBERTYPE, CDocTemplate::fileNewName, TRUE, "Vamber"},
        {IDR_VAMBERTYPE, CDocTemplate::filterName, TRUE, "Sadoc Files (*.vmr)"},
        {IDR_VAMBERTYPE, CDocTemplate::filterExt, TRUE, ".vmr"},
        {IDR_VAMBERTYPE, CDocTemplate::regFileTypeId, TRUE, "Pravel"},
        {IDR_VAMBERTYPE, CDocTemplate::regFileTypeName, TRUE, "Garrow Document"},
        {IDR_LUMTARTYPE, CDocTemplate::filterExt, TRUE, ".lmr"},
        {IDR_LUMTARTYPE, CDocTemplate::regFileTypeName, TRUE, "Lumtar Document"},
        {IDR_TWOEXTENSIONS, CDocTemplate::fileNewName, TRUE, ""},
        {IDR_TWOEXTENSIONS, CDocTemplate::filterExt, TRUE, ".rpt;.txt"},
        {IDR_TWOEXTENSIONS, CDocTemplate::regFileTypeId, FALSE, ""},
        {IDR_SHORTSTRING, CDocTemplate::docName, TRUE, "Name"},
        {IDR_SHORTSTRING, CDocTemplate::fileNewName, FALSE, ""},
        {999, CDocTemplate::windowTitle, FALSE, ""}, // no such string
    };
    for (const DocStringCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " field " << c.index);
        CMultiDocTemplate tmpl(c.id, RUNTIME_CLASS(CTestDoc), nullptr, nullptr);
        // Filled beforehand to show that a failed lookup clears the text instead of leaving the
        // old value.
        CString text = "stale";
        EXPECT_EQ(tmpl.GetDocString(text, c.index), c.found);
        EXPECT_EQ(text, c.text);
    }
}

TEST(DocTemplateTest, MatchDocTypeByExtensionAndOpenPath)
{
    struct Case {
        UINT id;
        const char* path;
        CDocTemplate::Confidence expected;
    };
    // Only the last extension counts, without regard to case: "TEST.VMR" matches, while
    // "test.vmr.bak" ends in .bak and "vmr" has no extension at all. A template with two
    // extensions matches either. A mismatch is still yesAttemptForeign, not a refusal.
    const Case cases[] = {
        {IDR_VAMBERTYPE, "C:\\KELM\\Kowalski\\test.vmr", CDocTemplate::yesAttemptNative},
        {IDR_VAMBERTYPE, "/data/tests/TEST.VMR", CDocTemplate::yesAttemptNative},
        {IDR_VAMBERTYPE, "/data/tests/test.lmr", CDocTemplate::yesAttemptForeign},
        {IDR_VAMBERTYPE, "/data/tests/test.vmrx", CDocTemplate::yesAttemptForeign},
        {IDR_VAMBERTYPE, "/data/tests/test.vmr.bak", CDocTemplate::yesAttemptForeign},
        {IDR_VAMBERTYPE, "/data/tests/vmr", CDocTemplate::yesAttemptForeign},
        {IDR_TWOEXTENSIONS, "/reports/a.txt", CDocTemplate::yesAttemptNative},
        {IDR_TWOEXTENSIONS, "/reports/a.rpt", CDocTemplate::yesAttemptNative},
        {IDR_TWOEXTENSIONS, "/reports/a.pdf", CDocTemplate::yesAttemptForeign},
        {IDR_SHORTSTRING, "/reports/a.txt", CDocTemplate::yesAttemptForeign}, // no extension field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CMultiDocTemplate tmpl(c.id, RUNTIME_CLASS(CTestDoc), nullptr, nullptr);
        // A pointer that is not null, so the check below proves that MatchDocType resets it. It is
        // never dereferenced.
        CDocument* match = reinterpret_cast<CDocument*>(1);
        EXPECT_EQ(tmpl.MatchDocType(c.path, match), c.expected);
        EXPECT_EQ(match, nullptr);
    }

    // A file that is open in the template is found as its document.
    CMultiDocTemplate tmpl(IDR_VAMBERTYPE, RUNTIME_CLASS(CTestDoc), nullptr, nullptr);
    // A null path asks for a new document; the path set below is what the match then finds, so no
    // file is needed on disk.
    CDocument* doc = tmpl.OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    // FALSE keeps the path out of the recent file list.
    doc->SetPathName("/data/tests/open.vmr", FALSE);
    CDocument* match = nullptr;
    EXPECT_EQ(tmpl.MatchDocType("/data/tests/open.vmr", match), CDocTemplate::yesAlreadyOpen);
    EXPECT_EQ(match, doc);
    // Closing removes the documents from the template, so doc and match must not be used after
    // this.
    tmpl.CloseAllDocuments(FALSE);
    EXPECT_EQ(tmpl.GetFirstDocPosition(), nullptr);
}

TEST(DocTemplateTest, NewDocumentsOfAMultiDocTemplateAreNumbered)
{
    CMultiDocTemplate tmpl(IDR_LUMTARTYPE, RUNTIME_CLASS(CTestDoc), nullptr, nullptr);
    CDocument* a = tmpl.OpenDocumentFile(nullptr);
    CDocument* b = tmpl.OpenDocumentFile(nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // The title is the document name of the string resource plus a counter that starts at 1 for
    // each template.
    EXPECT_EQ(a->GetTitle(), "Lumtar1");
    EXPECT_EQ(b->GetTitle(), "Lumtar2");
    EXPECT_TRUE(a->IsKindOf(RUNTIME_CLASS(CTestDoc)));
    tmpl.CloseAllDocuments(FALSE);

    CMultiDocTemplate wrongClass(IDR_LUMTARTYPE, RUNTIME_CLASS(CNotADocument), nullptr, nullptr);
    EXPECT_EQ(wrongClass.OpenDocumentFile(nullptr), nullptr);
    // The object of the wrong class must not stay behind in the document list either.
    EXPECT_EQ(wrongClass.GetFirstDocPosition(), nullptr);
}

TEST(DocTemplateTest, SingleDocTemplateReusesItsDocument)
{
    TempDir dir;
    const std::string path = dir.file("one.vmr");
    {
        CTestDoc saved;
        // The document is a local variable, so closing it must not delete it.
        saved.m_bAutoDelete = FALSE;
        saved.Fill("From file", 3, 3);
        ASSERT_TRUE(saved.OnSaveDocument(path.c_str()));
    }
    CSingleDocTemplate tmpl(IDR_VAMBERTYPE, RUNTIME_CLASS(CTestDoc), nullptr, nullptr);
    auto* first = dynamic_cast<CTestDoc*>(tmpl.OpenDocumentFile(nullptr));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTitle(), "Vamber");
    // The one document is loaded again in place, so the pointer stays the same while its contents
    // change. The title becomes the file name without its extension.
    auto* second = dynamic_cast<CTestDoc*>(tmpl.OpenDocumentFile(path.c_str()));
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->m_name, "From file");
    EXPECT_EQ(second->GetTitle(), "one");

    // A file that cannot be read leaves the one document new and empty.
    std::ofstream(dir.file("bad.vmr")) << "x";
    // The temporary stream above is closed at the end of its statement, so the single byte is on
    // disk before the template reads it.
    EXPECT_EQ(tmpl.OpenDocumentFile(dir.file("bad.vmr").c_str()), nullptr);
    POSITION pos = tmpl.GetFirstDocPosition();
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(tmpl.GetNextDoc(pos), first);
    // GetNextDoc moves the position on; null after one step means that there is exactly one
    // document.
    EXPECT_EQ(pos, nullptr);
    EXPECT_TRUE(first->m_name.IsEmpty());
    EXPECT_TRUE(first->GetPathName().IsEmpty());
    tmpl.CloseAllDocuments(FALSE);
    EXPECT_EQ(tmpl.GetFirstDocPosition(), nullptr);
}

TEST(DocManagerTest, OpensEachFileWithTheTemplateOfItsExtension)
{
    TempDir dir;
    CDocManager manager;
    // The program registers its templates in index order; several share one document string.
    const UINT ids[] = {IDR_VAMBERTYPE, IDR_VAMBERTYPE, IDR_LUMTARTYPE, IDR_VAMBERTYPE, IDR_LUMTARTYPE};
    for (UINT id : ids)
        manager.AddDocTemplate(new CMultiDocTemplate(id, RUNTIME_CLASS(CTestDoc), nullptr, nullptr));
    ASSERT_EQ(manager.GetDocTemplateCount(), 5);
    std::vector<CDocTemplate*> templates;
    for (POSITION pos = manager.GetFirstDocTemplatePosition(); pos;)
        templates.push_back(manager.GetNextDocTemplate(pos));

    // Templates that share a string give one filter entry, so five templates yield two entries
    // plus the one for all files. The double bar ends the list.
    EXPECT_EQ(manager.GetFileFilter(),
              "Sadoc Files (*.vmr)|*.vmr|Lumtar Files (*.lmr)|*.lmr|All Files (*.*)|*.*||");

    for (const char* name : {"a.vmr", "b.lmr"}) {
        // Written by local documents that no template knows, so the manager still counts nothing
        // as open.
        CTestDoc doc;
        doc.m_bAutoDelete = FALSE;
        doc.Fill(name, 0, 1);
        ASSERT_TRUE(doc.OnSaveDocument(dir.file(name).c_str()));
    }
    CDocument* vmr = manager.OpenDocumentFile(dir.file("a.vmr").c_str());
    CDocument* lmr = manager.OpenDocumentFile(dir.file("b.lmr").c_str());
    ASSERT_TRUE(vmr && lmr);
    // The first of the templates that fit best.
    EXPECT_EQ(vmr->GetDocTemplate(), templates[0]);
    EXPECT_EQ(lmr->GetDocTemplate(), templates[2]);
    // Opening an open file gives its document again.
    EXPECT_EQ(manager.OpenDocumentFile(dir.file("a.vmr").c_str()), vmr);
    // Opening a.vmr a second time added no document, and the missing file below must not leave a
    // half-opened one behind.
    EXPECT_EQ(manager.GetOpenDocumentCount(), 2);
    EXPECT_EQ(manager.OpenDocumentFile(dir.file("missing.vmr").c_str()), nullptr);
    EXPECT_EQ(manager.GetOpenDocumentCount(), 2);

    manager.CloseAllDocuments(FALSE);
    EXPECT_EQ(manager.GetOpenDocumentCount(), 0);
}

TEST(RecentFileListTest, NewestFirstWithoutDuplicatesWithinTheLimit)
{
    CRecentFileList list(0, "Recent File List", "File%d", 4);
    // GetSize is the number of slots, not of names in use, so it is 4 while the list is still
    // empty.
    ASSERT_EQ(list.GetSize(), 4);
    // Five names go into four slots, so the oldest, "a", falls off the end.
    for (const char* f : {"a", "b", "c", "d", "e"})
        list.Add(f);
    // Reads every slot, so an unused one appears as an empty string in the expected lists.
    auto names = [&] {
        std::vector<std::string> v;
        for (int i = 0; i < list.GetSize(); ++i)
            v.push_back(list[i].GetString());
        return v;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"e", "d", "c", "b"}));
    list.Add("c"); // moves up, nothing falls off
    EXPECT_EQ(names(), (std::vector<std::string>{"c", "e", "d", "b"}));
    list.Add("b"); // the last one moves to the top
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "c", "e", "d"}));
    // An empty name is ignored and takes no slot.
    list.Add("");
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "c", "e", "d"}));
    // Takes out "c" at index 1; the later names move up and the last slot becomes empty.
    list.Remove(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "e", "d", ""}));
    // An index beyond the last slot, 3, changes nothing.
    list.Remove(7);
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "e", "d", ""}));
    // The free slot takes up the shift, so no name is lost this time.
    list.Add("f");
    EXPECT_EQ(names(), (std::vector<std::string>{"f", "b", "e", "d"}));
}

TEST(RecentFileListTest, PersistsInTheProfile)
{
    // The application object and its registry key come first, since the lists read and write the
    // profile through them.
    CWinApp app("UiTest");
    app.SetRegistryKey("Kelm");
    {
        // The block destroys this list, so whatever is read afterwards can only come from the
        // profile.
        CRecentFileList list(0, "Recent File List", "File%d", 8);
        list.Add("C:\\KELM\\Nowak\\1.vmr");
        list.Add("/home/user/2.lmr");
        list.WriteList();
    }
    // Entries are numbered from 1 with the newest first, so the file added last is File1.
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), "/home/user/2.lmr");
    EXPECT_EQ(app.GetProfileString("Recent File List", "File2"), "C:\\KELM\\Nowak\\1.vmr");
    EXPECT_EQ(app.GetProfileString("Recent File List", "File3", "none"), "none");

    // A shorter list reads the first entries; writing it drops the rest.
    CRecentFileList shorter(0, "Recent File List", "File%d", 1);
    shorter.ReadList();
    EXPECT_EQ(shorter[0], "/home/user/2.lmr");
    shorter.WriteList();
    EXPECT_EQ(app.GetProfileString("Recent File List", "File2", "none"), "none");

    // The document manager keeps the program's list: opening a file puts it first.
    CDocManager* manager = AfxGetDocManager();
    // Builds the manager's list from the profile, which now holds just the one entry left by the
    // shorter list.
    manager->LoadStdProfileSettings(8);
    ASSERT_NE(manager->GetRecentFileList(), nullptr);
    EXPECT_EQ((*manager->GetRecentFileList())[0], "/home/user/2.lmr");
    CTestDoc doc;
    doc.m_bAutoDelete = FALSE;
    // Without the second argument the path also goes into the recent file list; the file itself
    // does not have to exist.
    doc.SetPathName("/home/user/3.vmr");
    // Only this call writes the list back, so the profile is checked after it.
    manager->SaveStdProfileSettings();
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), "/home/user/3.vmr");
    EXPECT_EQ(app.GetProfileString("Recent File List", "File2"), "/home/user/2.lmr");
    // A limit of zero means no list, so the getter returns null.
    manager->LoadStdProfileSettings(0);
    EXPECT_EQ(manager->GetRecentFileList(), nullptr);
}
