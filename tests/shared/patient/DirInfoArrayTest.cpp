/*
 * Checks the index of patient folders from its stored bytes up to its use on a folder tree. Single
 * entries are read from and written to hand-made archive bytes and compared by sort kind; the
 * index is then built from folders, saved, reloaded, brought up to date, searched and watched
 * through a progress bar. The index finds its folders and its file through the TestFolders object
 * given to it, and its destructor saves, so the tests control when an index goes out of scope. An
 * index made without such an object works in memory only.
 */
#include "patient/DirInfoArray.h"

#include "core/Archive.h"
#include "core/File.h"
#include "core/FileSystem.h"
#include "core/MemFile.h"
#include "patient/DIASettings.h"
#include "patient/PatientData.h"
#include "support/QtApp.h"
#include "ui/ProgressCtrl.h"

#include "ResultsTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Copies the folders in index order, so that one comparison checks both which entries are there
// and how they are sorted.
std::vector<CString> Folders(const CDirInfoArray& index)
{
    std::vector<CString> out;
    for (int i = 0; i < index.GetDirInfoSize(); ++i)
        out.push_back(index.GetAt(i)->m_strFolder);
    return out;
}

// The index with Find open to the tests.
class OpenIndex : public CDirInfoArray {
public:
    using CDirInfoArray::CDirInfoArray;
    using CDirInfoArray::Find;
};

} // namespace

TEST(PatientDirInfo, ArchiveSchemasByHand)
{
    const COleDateTime born(1960, 7, 5, 0, 0, 0);
    // Builds the stored form field by field, without the class's own writer, so a change to the
    // format cannot pass unnoticed by changing both sides. The last value, 0xFFFF, is -1 in 16
    // bits and would read as 65535 if widened without its sign. The application test flag is left
    // to the caller, because schema 1 ends here.
    auto body = [&](unsigned schema) {
        return Bytes().newClass(schema, "CPatientDirInfo").str("C:\\R\\Nowak Jan, 1960-07-05\\").str("Jan").str("Nowak").i32(0).f64(DATE(born)).u16(0xFFFF);
    };
    // Reading through a null pointer makes the archive create the object; the unique_ptr then owns
    // it.
    auto load = [](const Bytes& bytes) {
        CPatientDirInfo* entry = nullptr;
        LoadWith(bytes.data(), [&](CArchive& ar) { ar >> entry; });
        return std::unique_ptr<CPatientDirInfo>(entry);
    };
    auto v1 = load(body(1));
    EXPECT_EQ(v1->m_strLastName, "Nowak");
    EXPECT_EQ(v1->m_dateOfBirth, born);
    EXPECT_EQ(v1->GetValid(), -1) << "read back sign-extended";
    EXPECT_EQ(v1->HasAppTests(), 1) << "schema 1 has no flag and means application tests";
    auto v2 = load(body(2).u16(0));
    EXPECT_EQ(v2->HasAppTests(), 0);
    // Schema 3 is refused even though its fields are laid out like those of schema 2. The delete
    // runs only if the read succeeds.
    EXPECT_EQ(LoadCause(body(3).u16(0).data(), [](CArchive& ar) { CPatientDirInfo* e = nullptr; ar >> e; delete e; }),
              CArchiveException::badSchema);

    CPatientDirInfo entry("C:\\R\\Nowak Jan, 1960-07-05\\", "Jan", "Nowak", &born, 0);
    entry.SetValid(-1);
    // Storing uses schema 2, so an entry read from schema 1 gains the flag when it is next
    // written.
    EXPECT_EQ(StoreWith([&](CArchive& ar) { ar.WriteObject(&entry); }), body(2).u16(0).data());
}

// The two entries are chosen so that the letter case matters: in byte order folder "B" comes
// before "a" and "Zofia" before "anna", the reverse of what is expected here. Kind 3 compares
// birth dates and gives exactly 1, -1 or 0; an unknown kind such as 7 treats the entries as equal.
TEST(PatientDirInfo, CompareKinds)
{
    const COleDateTime early(1950, 1, 1, 0, 0, 0), late(1990, 1, 1, 0, 0, 0);
    CPatientDirInfo a("C:\\R\\a\\", "Zofia", "Adamska", &late, 1);
    CPatientDirInfo b("C:\\R\\B\\", "anna", "bak", &early, 1);
    EXPECT_LT(a.Compare(&b, 0), 0);
    EXPECT_LT(a.Compare(&b, 4), 0) << "case does not decide the order";
    EXPECT_GT(a.Compare(&b, 1), 0);
    EXPECT_LT(a.Compare(&b, 2), 0);
    EXPECT_EQ(a.Compare(&b, 3), 1);
    EXPECT_EQ(b.Compare(&a, 3), -1);
    EXPECT_EQ(a.Compare(&a, 3), 0);
    EXPECT_EQ(a.Compare(&b, 7), 0);
    EXPECT_FALSE(a == b);
    // Equality looks at the folder alone: name, birth date and flag all differ here. A null birth
    // date pointer gives a date with null status.
    CPatientDirInfo sameFolder("C:\\R\\a\\", "Other", "Person", nullptr, 0);
    EXPECT_TRUE(a == sameFolder);
    EXPECT_EQ(sameFolder.m_dateOfBirth.GetStatus(), COleDateTime::null);
}

TEST(DirInfoArray, FileWithoutSettingsLoadsSortKindZero)
{
    TestFolders folders;
    // One entry and one known folder, each list after its 16-bit count. The data ends there, with
    // no sort kind, so the index has to fall back to 0.
    const std::vector<BYTE> bytes = Bytes()
                                        .u16(1)
                                        .newClass(2, "CPatientDirInfo").str("C:\\R\\x\\").str("Jan").str("Nowak").i32(2).f64(0).u16(1).u16(1)
                                        .u16(1)
                                        .str("C:\\R\\x\\")
                                        .data();
    ASSERT_TRUE(FileSystem::CreateDirectories("C:\\Kelm\\"));
    ASSERT_TRUE(FileSystem::WriteFileAtomic("C:\\Kelm\\dirinfo.vmr.dat", bytes.data(), bytes.size()));
    CDirInfoArray index(&folders);
    EXPECT_EQ(index.GetFilePath(), "C:\\Kelm\\dirinfo.vmr.dat");
    ASSERT_EQ(index.Load(), 1);
    EXPECT_EQ(index.GetDirInfoSize(), 1);
    EXPECT_EQ(index.GetSortedKind(), 0);
    ASSERT_EQ(index.GetKnownFolders().GetSize(), 1);

    // A cut file is refused as a whole.
    ASSERT_TRUE(FileSystem::WriteFileAtomic("C:\\Kelm\\dirinfo.vmr.dat", bytes.data(), bytes.size() - 3));
    // The three missing bytes belong to the known folder at the end, so the entry before it could
    // still be read. It is dropped all the same, and so is what the first load left in the index.
    EXPECT_EQ(index.Load(), 0);
    EXPECT_EQ(index.GetDirInfoSize(), 0);

    EXPECT_EQ(CDirInfoArray().Load(), 0) << "no file";
    EXPECT_EQ(CDirInfoArray().Save(1), 0);
    // The exception is thrown as a pointer and has to be freed with Delete. Throwing an int
    // afterwards shows EXPECT_THROW that this handler ran.
    EXPECT_THROW(
        {
            try {
                CDirInfoArray noApp(nullptr);
            } catch (CNotSupportedException* e) {
                e->Delete();
                throw 1;
            }
        },
        int);
}

TEST(DirInfoArray, BuildSaveReloadAndFollowTheFolders)
{
    TestFolders folders;
    // Written out of alphabetical order, so the sorted result below cannot come from the order of
    // creation.
    WriteTestFile("Nowak Jan, 1960-01-02", "Torvi_Online", "2004-03-03, 09-05-07.vmr", "Nowak", "Jan", 1960);
    WriteTestFile("Adamska Ewa, 1970-01-02", "Spiro", "a.spr", "Adamska", "Ewa", 1970);
    WriteTestFile("Bak Ola, 1980-01-02", "Torvi_Online", "t.vmr", "Bak", "Ola", 1980);
    ASSERT_TRUE(FileSystem::CreateDirectories(Results + "Empty Folder, 1990-01-02\\Torvi_Online\\"));
    // The name does not have the form of a patient folder, so it is not even counted among the
    // known folders: those are the three patients and the empty one.
    ASSERT_TRUE(FileSystem::CreateDirectories(Results + "not a patient\\Torvi_Online\\"));

    {
        CDirInfoArray index(&folders);
        index.BuildIndex();
        EXPECT_EQ(Folders(index), (std::vector<CString>{Results + "Adamska Ewa, 1970-01-02\\", Results + "Bak Ola, 1980-01-02\\",
                                                         Results + "Nowak Jan, 1960-01-02\\"}));
        EXPECT_EQ(index.GetAt(0)->HasAppTests(), 0) << "found only through another kind's file";
        EXPECT_EQ(index.GetAt(2)->HasAppTests(), 1);
        EXPECT_EQ(index.GetAt(2)->m_strFirstName, "Jan");
        EXPECT_EQ(index.GetAt(2)->m_dateOfBirth, COleDateTime(1960, 1, 2, 0, 0, 0));
        EXPECT_EQ(index.GetKnownFolders().GetSize(), 4) << "the empty patient folder is known, without an entry";
        EXPECT_EQ(index.GetSortedKind(), 4);
        // Kind 2 differs from the 4 that building sets, so the reload below can tell a stored sort
        // kind from a default. It also leaves the index unsaved for the destructor to write.
        index.SortBy(2);
        EXPECT_EQ(index.IsSaved(), 0);
        // The destructor saves.
    }

    // One folder added and another removed: the count stays, the sets differ.
    WriteTestFile("Cebula Iza, 1975-01-02", "Torvi_Online", "t.vmr", "Cebula", "Iza", 1975);
    // RemoveDirectory takes only empty folders, so the tree is removed from the inside out.
    CFile::Remove(Results + "Bak Ola, 1980-01-02\\Torvi_Online\\t.vmr");
    ASSERT_TRUE(RemoveDirectory(Results + "Bak Ola, 1980-01-02\\Torvi_Online"));
    ASSERT_TRUE(RemoveDirectory(Results + "Bak Ola, 1980-01-02"));

    CDirInfoArray index(&folders);
    // Loading does not look at the disk: the three entries still include Bak and lack Cebula until
    // BuildIndex runs.
    ASSERT_EQ(index.Load(), 1);
    EXPECT_EQ(index.GetDirInfoSize(), 3);
    EXPECT_EQ(index.GetSortedKind(), 2) << "the sort kind travels in the file";
    index.BuildIndex();
    EXPECT_EQ(Folders(index), (std::vector<CString>{Results + "Adamska Ewa, 1970-01-02\\", Results + "Cebula Iza, 1975-01-02\\",
                                                     Results + "Nowak Jan, 1960-01-02\\"}));
    // Saved explicitly because this index is still alive when the next one loads the file.
    EXPECT_EQ(index.Save(0), 1);

    CDirInfoArray reloaded(&folders);
    ASSERT_EQ(reloaded.Load(), 1);
    EXPECT_EQ(Folders(reloaded), Folders(index));
    reloaded.BuildIndex();
    EXPECT_EQ(reloaded.IsSaved(), 1) << "nothing changed on disk";

    reloaded.RebuildIndex();
    EXPECT_EQ(Folders(reloaded), Folders(index));
}

TEST(DirInfoArray, InsertKeepsOtherPatientsOfTheSameName)
{
    OpenIndex index;
    const COleDateTime born(1960, 1, 2, 0, 0, 0);
    // Each new entry is handed over to the index; the test keeps no pointer to it.
    index.InsertDirInfo(new CPatientDirInfo("C:\\R\\Nowak Jan, 1960-01-02\\", "Jan", "Nowak", &born, 0));
    index.SortBy(2); // by last name
    index.InsertDirInfo(new CPatientDirInfo("C:\\R\\Nowak Ewa, 1970-01-02\\", "Ewa", "Nowak", &born, 1));
    index.InsertDirInfo(new CPatientDirInfo("C:\\R\\Adamska Ewa, 1970-01-02\\", "Ewa", "Adamska", &born, 1));
    index.InsertDirInfo(new CPatientDirInfo("C:\\R\\Zych Ewa, 1970-01-02\\", "Ewa", "Zych", &born, 1));
    ASSERT_EQ(index.GetDirInfoSize(), 4) << "a second Nowak is another patient";
    EXPECT_EQ(index.GetAt(0)->m_strLastName, "Adamska");
    EXPECT_EQ(index.GetAt(3)->m_strLastName, "Zych");

    // The same folder again only marks its application tests.
    index.InsertDirInfo(new CPatientDirInfo("C:\\R\\Nowak Jan, 1960-01-02\\", "Jan", "Nowak", &born, 1));
    ASSERT_EQ(index.GetDirInfoSize(), 4);
    int at = -1;
    // The index is sorted by last name, yet the probe has none. It must be found by its folder; by
    // its empty name it would belong before Adamska.
    CPatientDirInfo probe("C:\\R\\Nowak Jan, 1960-01-02\\", "", "", nullptr, 1);
    ASSERT_EQ(index.Find(&probe, at), 1);
    EXPECT_EQ(index.GetAt(at)->HasAppTests(), 1);
    CPatientDirInfo missing("C:\\R\\Kos Ala, 1970-01-02\\", "Ala", "Kos", nullptr, 1);
    EXPECT_EQ(index.Find(&missing, at), 0);
    EXPECT_EQ(at, 1) << "after Adamska, before the Nowaks";

    index.SetAllValid(0);
    index.GetAt(1)->SetValid(1);
    EXPECT_EQ(index.GetValidCout(), 1);
    EXPECT_EQ(index.Save(0), 0) << "an index without a file cannot be saved";
}

TEST(DirInfoArray, BuildingAndSortingMoveTheProgressBar)
{
    EnsureQtApplication();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "Parent", "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 40), nullptr, 0));
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 10), &parent, 1));
    progress.SetRange32(0, 100);
    progress.SetPos(0);

    const CString results = "C:\\Kelm\\Progress Results\\";
    TestFolders folders(results, ".progress");
    std::vector<int> seen;
    // Called as each folder is read, so it records the position before that folder's step: four
    // folders on a range of 100 give steps of 25.
    folders.onFolder = [&] { seen.push_back(progress.GetPos()); };
    const char* names[4][2] = {{"Nowak", "Jan"}, {"Adamska", "Ewa"}, {"Bak", "Ola"}, {"Cebula", "Iza"}};
    for (int i = 0; i < 4; ++i) {
        CString folder;
        // Gives the years 1960, 1970, 1980 and 1990, matching the birth year passed to
        // WriteTestFile.
        folder.Format("%s %s, 19%d0-01-02", names[i][0], names[i][1], 6 + i);
        WriteTestFile(folder, "Torvi_Online", "t.vmr", names[i][0], names[i][1], 1960 + 10 * i, results);
    }

    CDirInfoArray index(&folders);
    index.SetProgressBar(&progress);
    index.BuildIndex();
    EXPECT_EQ(seen, (std::vector<int>{0, 25, 50, 75})) << "a step after each folder read";
    EXPECT_EQ(progress.GetPos(), 100);
    progress.SetPos(0);
    index.SortBy(2);
    EXPECT_EQ(progress.GetPos(), 100) << "sorting ends full";

    // From here on the index holds no bar, which also matters at the end: the window is destroyed
    // before the index is.
    index.SetProgressBar(nullptr);
    progress.SetPos(0);
    index.SortBy(1);
    index.RebuildIndex();
    EXPECT_EQ(progress.GetPos(), 0) << "a bar taken back is left alone";
    EXPECT_EQ(index.GetDirInfoSize(), 4);
    parent.DestroyWindow();
}
