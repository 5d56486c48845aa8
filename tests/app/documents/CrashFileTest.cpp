#include "DocFixture.h"
#include "TestFileBytes.h"

#include "documents/CrashFile.h"
#include "measure/rows/FullBreathMap.h"

#include "../../../resources/Vamber/resource.h"
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/Paths.h"
#include "parameters/TestInfo.h"
#include "patient/PatientData.h"

#include <atomic>
#include <csignal>
#include <new>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace TestFileBytes;



// Adds breaths 3 s apart after the map's last, as the acquisition does: under the shared lock.
void AddBreaths(CFullBreathMap& map, int count, int from)
{
    CSingleLock lock(&theApp().m_csShared, TRUE);
    for (int k = 0; k < count; ++k) {
        CSample breath = MeasureBytes::Breath(from + 3 * k);
        map.AddSample(breath);
    }
}

// While alive, files of this process cannot grow past 'bytes' (root included): a write that
// would is refused with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_previous {};
    void (*m_handler)(int) = nullptr;
};

class CrashFileTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        std::filesystem::create_directories(Host("tests"));
    }
    std::string CrashHost() const { return Host("KELM/TORVI_TEMP.tmp"); }

    CVamberDoc* TestWithPatient()
    {
        // A new exercise test carries a copy of the current patient with the test's kind.
        CVamberDoc* doc = New(TEST_KIND_ONLINE);
        EXPECT_TRUE(doc && doc->m_pPatient && doc->m_pPatient->GetTestInfo());
        return doc;
    }
};

} // namespace

TEST_F(CrashFileTest, EachCopyIsACompleteTestFileReadableByItsUserOnly)
{
    CVamberDoc* doc = TestWithPatient();
    ASSERT_TRUE(doc->OpenCrashFile());
    AddBreaths(*doc->m_pFullBreathMap, 20, 1);
    doc->WriteCrashFile();
    doc->GetCrashFile()->Flush();
    EXPECT_EQ(doc->GetCrashFile()->GetFailureCount(), 0);
    EXPECT_GE(doc->GetCrashFile()->GetWriteCount(), 1);
    EXPECT_EQ(ReadBytes(CrashHost()), doc->StoreSnapshot());
    struct stat st {};
    ASSERT_EQ(stat(CrashHost().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Rows that come while a copy is written go into the next one: the last copy has every row.
    for (int k = 0; k < 30; ++k) {
        AddBreaths(*doc->m_pFullBreathMap, 1, 100 + 3 * k);
        doc->WriteCrashFile();
    }
    doc->GetCrashFile()->Flush();
    EXPECT_EQ(ReadBytes(CrashHost()), doc->StoreSnapshot());
    EXPECT_LE(doc->GetCrashFile()->GetWriteCount(), 31);

    // The copy opens as a test file.
    std::filesystem::copy_file(CrashHost(), Host("tests/copy.vmr"));
    CVamberDoc* copy = Open(0, "C:\\tests\\copy.vmr");
    ASSERT_TRUE(copy) << m_answers->LastText().GetString();
    EXPECT_EQ(copy->m_pFullBreathMap->GetBreathCount(), 50);
}

TEST_F(CrashFileTest, AWriteThatFailsBeforeTheRenameKeepsTheLastCopy)
{
    CVamberDoc* doc = TestWithPatient();
    ASSERT_TRUE(doc->OpenCrashFile());
    AddBreaths(*doc->m_pFullBreathMap, 10, 1);
    doc->WriteCrashFile();
    doc->GetCrashFile()->Flush();
    const std::vector<BYTE> last = ReadBytes(CrashHost());
    ASSERT_FALSE(last.empty());
    {
        // The next copy is larger than the files may grow: its temporary file fails half-written.
        FileSizeLimit limit(last.size() + 64);
        AddBreaths(*doc->m_pFullBreathMap, 20, 100);
        doc->WriteCrashFile();
        doc->GetCrashFile()->Flush();
    }
    EXPECT_EQ(doc->GetCrashFile()->GetFailureCount(), 1);
    EXPECT_EQ(ReadBytes(CrashHost()), last);
    std::vector<std::string> leftovers;
    for (const auto& entry : std::filesystem::directory_iterator(Host("KELM")))
        leftovers.push_back(entry.path().filename());
    EXPECT_EQ(leftovers, std::vector<std::string>{"TORVI_TEMP.tmp"}) << "no temporary file stays behind";

    std::filesystem::copy_file(CrashHost(), Host("tests/last.vmr"));
    CVamberDoc* copy = Open(0, "C:\\tests\\last.vmr");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->m_pFullBreathMap->GetBreathCount(), 10);
}

TEST_F(CrashFileTest, TheCopyGoesWhenTheTestIsSavedOrDiscarded)
{
    CVamberDoc* saved = TestWithPatient();
    ASSERT_TRUE(saved->OpenCrashFile());
    saved->WriteCrashFile();
    saved->GetCrashFile()->Flush();
    ASSERT_TRUE(std::filesystem::exists(CrashHost()));
    saved->CloseCrashFile(); // the end of the test
    EXPECT_TRUE(std::filesystem::exists(CrashHost())) << "not in its file yet";
    ASSERT_TRUE(saved->OnSaveDocument("C:\\tests\\saved.vmr"));
    EXPECT_FALSE(std::filesystem::exists(CrashHost()));

    CVamberDoc* discarded = TestWithPatient();
    ASSERT_TRUE(discarded->OpenCrashFile());
    discarded->WriteCrashFile();
    discarded->GetCrashFile()->Flush();
    discarded->SetModifiedFlag(TRUE);
    m_answers->Answer(IDNO);
    ASSERT_TRUE(discarded->SaveModified());
    discarded->OnCloseDocument();
    EXPECT_FALSE(std::filesystem::exists(CrashHost()));
}

TEST_F(CrashFileTest, ANewTestsCopyIsNotDeletedByAnOlderTest)
{
    CVamberDoc* older = TestWithPatient();
    ASSERT_TRUE(older->OpenCrashFile());
    older->CloseCrashFile();
    CVamberDoc* newer = TestWithPatient();
    ASSERT_TRUE(newer->OpenCrashFile());
    newer->WriteCrashFile();
    newer->GetCrashFile()->Flush();
    older->SetModifiedFlag(FALSE);
    older->OnCloseDocument();
    EXPECT_TRUE(std::filesystem::exists(Paths::ToHost(newer->GetCrashFile()->GetPath())));
    EXPECT_TRUE(newer->GetCrashFile()->IsOpen());
}

// Two tests that run at once keep a copy each, and neither writes over the other's; a copy left
// over (one that could not be moved aside at the start) is never written over either: the next
// test's copy goes beside it.
TEST_F(CrashFileTest, EveryTestKeepsACopyOfItsOwnAndNoneIsWrittenOver)
{
    CVamberDoc* first = TestWithPatient();
    CVamberDoc* second = TestWithPatient();
    ASSERT_TRUE(first->OpenCrashFile());
    ASSERT_TRUE(second->OpenCrashFile());
    EXPECT_EQ(first->GetCrashFile()->GetPath(), CCrashFile::FirstPath());
    EXPECT_EQ(second->GetCrashFile()->GetPath(), "C:\\KELM\\TORVI_TEMP_2.tmp");
    for (int k = 0; k < 10; ++k) {
        AddBreaths(*first->m_pFullBreathMap, 2, 1 + 6 * k);
        first->WriteCrashFile();
        AddBreaths(*second->m_pFullBreathMap, 3, 1 + 9 * k);
        second->WriteCrashFile();
    }
    for (CVamberDoc* doc : {first, second}) {
        doc->GetCrashFile()->Flush();
        EXPECT_EQ(ReadBytes(Paths::ToHost(doc->GetCrashFile()->GetPath())), doc->StoreSnapshot());
    }

    // The first test is saved: its copy goes, the second's stays. A copy left at the first path
    // by a crash (not moved aside) is not the next test's to write over.
    ASSERT_TRUE(first->OnSaveDocument("C:\\tests\\first.vmr"));
    EXPECT_FALSE(std::filesystem::exists(CrashHost()));
    const std::vector<BYTE> leftOver = CurrentLayout().data();
    WriteBytes(CrashHost(), leftOver);
    CVamberDoc* third = TestWithPatient();
    ASSERT_TRUE(third->OpenCrashFile());
    EXPECT_EQ(third->GetCrashFile()->GetPath(), "C:\\KELM\\TORVI_TEMP_3.tmp");
    third->WriteCrashFile();
    third->GetCrashFile()->Flush();
    EXPECT_EQ(ReadBytes(CrashHost()), leftOver);
    EXPECT_EQ(ReadBytes(Host("KELM/TORVI_TEMP_2.tmp")), second->StoreSnapshot());

    // At the next start every copy left over is offered, and kept aside (No); the copies of the
    // tests that run are theirs.
    WriteBytes(Host("KELM/TORVI_TEMP_4.tmp"), leftOver);
    const size_t boxes = m_answers->Boxes().size();
    m_answers->Answer(IDNO);
    m_answers->Answer(IDNO);
    CCrashFile::OfferLeftOver();
    EXPECT_EQ(m_answers->Boxes().size(), boxes + 2);
    EXPECT_FALSE(std::filesystem::exists(CrashHost()));
    EXPECT_FALSE(std::filesystem::exists(Host("KELM/TORVI_TEMP_4.tmp")));
    EXPECT_TRUE(std::filesystem::exists(Host("KELM/TORVI_TEMP_2.tmp")));
    EXPECT_TRUE(std::filesystem::exists(Host("KELM/TORVI_TEMP_3.tmp")));
}

// The writer goes on whatever storing the test throws (the framework's archive and memory
// exceptions, a failed allocation): each such copy fails, the last one stays, and the owner hears
// once that the copies fail and once that they are written again.
TEST_F(CrashFileTest, TheWriterOutlivesWhatTheSnapshotThrows)
{
    std::atomic<int> next{0};
    const std::vector<BYTE> good = CurrentLayout().data();
    std::atomic<int> changes{0};
    CCrashFile copy(
        [&]() -> std::vector<BYTE> {
            switch (next.load()) {
            case 1: AfxThrowArchiveException(CArchiveException::genericException);
            case 2: AfxThrowMemoryException();
            case 3: throw std::bad_alloc();
            default: return good;
            }
        },
        [&] { ++changes; });
    ASSERT_TRUE(copy.Open());
    struct Step {
        int snapshot;
        bool failing;
        int changes;
    };
    const Step steps[] = {{1, true, 1}, {2, true, 1}, {3, true, 1}, {0, false, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.snapshot);
        next = step.snapshot;
        copy.Update();
        copy.Flush();
        EXPECT_EQ(copy.IsFailing(), step.failing);
        EXPECT_EQ(changes.load(), step.changes);
        EXPECT_EQ(ReadBytes(CrashHost()), good);
    }
    EXPECT_EQ(copy.GetFailureCount(), 3);
    EXPECT_EQ(copy.GetWriteCount(), 1);
    EXPECT_TRUE(copy.IsOpen());
}

TEST_F(CrashFileTest, ClosingWhileTheWriterRunsEndsItFirst)
{
    CVamberDoc* doc = TestWithPatient();
    ASSERT_TRUE(doc->OpenCrashFile());
    AddBreaths(*doc->m_pFullBreathMap, 200, 1);
    for (int k = 0; k < 20; ++k)
        doc->WriteCrashFile();
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument(); // the sanitizers see a writer that outlives the document's objects
    EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 0);
}

TEST_F(CrashFileTest, ALeftOverCopyIsOfferedBackAtStartUp)
{
    // Yes: the test opens as a modified test that is not in a file yet; its copy waits aside
    // until the test is saved.
    WriteBytes(CrashHost(), CurrentLayout().data());
    m_answers->Answer(IDYES);
    CCrashFile::OfferLeftOver();
    ASSERT_EQ(m_answers->Boxes().size(), 1u);
    EXPECT_NE(m_answers->LastText().Find("TORVI_TEMP "), -1) << m_answers->LastText().GetString();
    EXPECT_FALSE(std::filesystem::exists(CrashHost()));
    ASSERT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 1);
    auto* doc = dynamic_cast<CVamberDoc*>(m_main->GetActiveDocument());
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(CDocOnlineTest)));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    EXPECT_EQ(doc->m_pFullBreathMap->GetBreathCount(), MeasureBytes::BreathCount);
    auto aside = [&] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Host("KELM")))
            n += entry.path().filename().string().rfind("TORVI_TEMP ", 0) == 0;
        return n;
    };
    EXPECT_EQ(aside(), 1);
    ASSERT_TRUE(doc->OnSaveDocument("C:\\tests\\recovered.vmr"));
    EXPECT_EQ(aside(), 0);
    EXPECT_EQ(ReadBytes(Host("tests/recovered.vmr")), CurrentLayout().data());

    // No: nothing opens, the copy is kept aside under a dated name.
    WriteBytes(CrashHost(), CurrentLayout().data());
    m_answers->Answer(IDNO);
    CCrashFile::OfferLeftOver();
    EXPECT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(CrashHost()));
    EXPECT_EQ(aside(), 1);

    // Nothing left over: no question.
    const size_t boxes = m_answers->Boxes().size();
    CCrashFile::OfferLeftOver();
    EXPECT_EQ(m_answers->Boxes().size(), boxes);
}

TEST(CrashFileNames, TheAsideNameCarriesTheTimeAndNeverReplacesAnother)
{
    TempDir drive("vamber-aside");
    setenv("VAMBER_DRIVE_C", drive.path().c_str(), 1);
    std::filesystem::create_directories(drive.file("KELM"));
    std::ofstream(drive.file("KELM/TORVI_TEMP.tmp")) << "x";
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
    struct tm when {};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 17;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 7;
    when.tm_isdst = -1;
    times[1].tv_sec = mktime(&when);
    ASSERT_EQ(utimensat(AT_FDCWD, drive.file("KELM/TORVI_TEMP.tmp").c_str(), times, 0), 0);
    const CString first = CCrashFile::AsideName(CCrashFile::FirstPath());
    EXPECT_EQ(first, "C:\\KELM\\TORVI_TEMP 2026-12-17 09-05-07.tmp");
    std::ofstream(drive.file("KELM/TORVI_TEMP 2026-12-17 09-05-07.tmp")) << "y";
    EXPECT_EQ(CCrashFile::AsideName(CCrashFile::FirstPath()), "C:\\KELM\\TORVI_TEMP 2026-12-17 09-05-07 (2).tmp");
    unsetenv("VAMBER_DRIVE_C");
}
