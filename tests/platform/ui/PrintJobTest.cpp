/*
 * Prints a small view into PDF files and checks both ends of the job: the order in which the
 * view's hooks ran, and the file that came out. The view logs its calls and drawing areas, while
 * the file is read back as raw bytes to count pages and, in one test, as text through an external
 * tool. The cases cover a whole job, a page range, an unknown page count and a job the view
 * refuses.
 */
#include "ui/PrintJob.h"

#include "ui/DC.h"
#include "ui/PrintInfo.h"
#include "ui/View.h"

#include "support/QtApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A view that prints "Page n of N" on each of its pages and logs the calls of the job.
class PagesView : public CView {
public:
    explicit PagesView(UINT pages) : m_pages(pages) {}

    void OnDraw(CDC*) override {}
    BOOL OnPreparePrinting(CPrintInfo* info) override
    {
        calls.push_back("prepare");
        // With 0 pages the maximum stays as CPrintInfo has it, which is the case of an unknown
        // count.
        if (m_pages)
            info->SetMaxPage(m_pages);
        return !cancel;
    }
    void OnBeginPrinting(CDC*, CPrintInfo*) override { calls.push_back("begin"); }
    void OnPrepareDC(CDC* dc, CPrintInfo* info) override
    {
        CView::OnPrepareDC(dc, info);
        // One logical unit is 1/100 inch, as the reports print.
        dc->SetMapMode(MM_ISOTROPIC);
        // 100 units span one inch of device pixels, so at 300 dpi a unit is 3 pixels. In isotropic
        // mode the window extent has to be set before the viewport extent, which is fitted to it.
        dc->SetWindowExt(100, 100);
        dc->SetViewportExt(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY));
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        CString text;
        text.Format("Page %u of %u", info->m_nCurPage, m_pages);
        dc->TextOut(100, 100, text);
        calls.push_back(text.GetString());
        drawRects.push_back(info->m_rectDraw);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { calls.push_back("end"); }

    std::vector<std::string> calls;
    std::vector<CRect> drawRects;
    bool cancel = false;

private:
    UINT m_pages;
};

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so the caller's check on the content
    // fails.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Page objects of a PDF: "/Type /Page" but not "/Type /Pages".
int CountPdfPages(const std::string& pdf)
{
    static const std::regex page(R"(/Type\s*/Page(?![a-zA-Z]))");
    return int(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// The text of a PDF through pdftotext, or nothing when the tool is not installed.
std::optional<std::string> PdfText(const std::string& path)
{
    if (access("/usr/bin/pdftotext", X_OK) != 0)
        return std::nullopt;
    std::string out = path + ".txt";
    pid_t pid = fork();
    if (pid == 0) {
        execl("/usr/bin/pdftotext", "pdftotext", path.c_str(), out.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit keeps the child from running the exit handlers and
        // flushing the buffers it copied from the test process.
        _exit(127);
    }
    int status = 0;
    // A failed fork, a killed child and a non-zero exit code all count as no text, like a missing
    // tool.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return ReadFile(out);
}

class PrintJobTest : public testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }
    TempDir dir;
};

} // namespace

TEST_F(PrintJobTest, TwoPagesIntoAPdf)
{
    PagesView view(2);
    CPrintInfo info;
    const std::string path = dir.file("table.pdf");
    EXPECT_EQ(PrintViewToPdf(view, path.c_str(), info, 300), 2);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"prepare", "begin", "Page 1 of 2", "Page 2 of 2", "end"}));
    // The drawing area is the A4 page in 1/100 inch.
    ASSERT_EQ(view.drawRects.size(), 2u);
    // A4 is 210 x 297 mm, or 8.27 x 11.69 inches; the tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(view.drawRects[0].Width(), 827, 2);
    EXPECT_NEAR(view.drawRects[0].Height(), 1169, 2);

    std::string pdf = ReadFile(path);
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(CountPdfPages(pdf), 2);
    std::optional<std::string> text = PdfText(path);
    ASSERT_TRUE(text) << "pdftotext is not installed (scripts/setup installs poppler-utils)";
    EXPECT_NE(text->find("Page 1 of 2"), std::string::npos);
    EXPECT_NE(text->find("Page 2 of 2"), std::string::npos);
}

TEST_F(PrintJobTest, PageRangesAndUnknownPageCounts)
{
    struct Case {
        const char* name;
        UINT pages;      // 0: the view does not know its page count
        DWORD flags;
        WORD from, to;
        int printed;
        const char* first;
    };
    const Case cases[] = {
        {"all pages", 3, PD_ALLPAGES, 0, 0, 3, "Page 1 of 3"},
        {"pages 2 to 3 of 4", 4, PD_PAGENUMS, 2, 3, 2, "Page 2 of 4"},
        {"unknown count prints one page", 0, PD_ALLPAGES, 0, 0, 1, "Page 1 of 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagesView view(c.pages);
        CPrintInfo info;
        info.m_pPD->m_pd.Flags = c.flags;
        info.m_pPD->m_pd.nFromPage = c.from;
        info.m_pPD->m_pd.nToPage = c.to;
        const std::string path = dir.file("range.pdf");
        // The cases share one file name, so the page count below also shows that the previous
        // case's file was replaced.
        ASSERT_EQ(PrintViewToPdf(view, path.c_str(), info, 150), c.printed);
        EXPECT_EQ(CountPdfPages(ReadFile(path)), c.printed);
        ASSERT_GE(view.calls.size(), 3u);
        // Entries 0 and 1 are "prepare" and "begin", so entry 2 is the first page printed: page 2
        // for the range 2 to 3.
        EXPECT_EQ(view.calls[2], c.first);
    }
}

TEST_F(PrintJobTest, CancelledJobLeavesTheOldFile)
{
    const std::string path = dir.file("old.pdf");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // job starts.
    std::ofstream(path) << "previous report";
    PagesView view(2);
    view.cancel = true;
    CPrintInfo info;
    EXPECT_EQ(PrintViewToPdf(view, path.c_str(), info), -1);
    // A refused job calls neither the begin nor the end hook.
    EXPECT_EQ(view.calls, std::vector<std::string>{"prepare"});
    EXPECT_EQ(ReadFile(path), "previous report");
}
