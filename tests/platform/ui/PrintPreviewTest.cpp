/*
 * Drives a view's print and preview commands through to their results: PDF files, preview images
 * and message boxes. A hook takes the place of the print dialog, and the tests supply its answer,
 * so range, printer, paper and output file are chosen without a user. The views draw marks at
 * known places, from which pixel checks tell which page is shown and at what scale. Views live on
 * the heap and end through DestroyWindow, while the open preview is reached through
 * CPreviewWnd::Active().
 */
#include "support/DialogDriver.h"
#include "support/PrivateCups.h"
#include "support/QtApp.h"
#include "support/TempDir.h"
#include "support/UiPump.h"

#include "core/Paths.h"
#include "core/WinStyles.h"
#include "ui/DC.h"
#include "ui/PreviewWnd.h"
#include "ui/PrintInfo.h"
#include "ui/PrintJob.h"
#include "ui/UiHooks.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

// A view of three pages; page n has a black square n inches from the left, 1 inch down.
class ReportView : public CView {
public:
    void OnDraw(CDC*) override {}
    BOOL OnPreparePrinting(CPrintInfo* info) override
    {
        // The maximum is set before DoPreparePrinting because the dialog opens in there and shows
        // it.
        info->SetMaxPage(3);
        return DoPreparePrinting(info);
    }
    // The page count as a report knows it only once the job begins.
    void OnBeginPrinting(CDC*, CPrintInfo* info) override
    {
        // The default of -1 keeps the three pages set while preparing; 0 leaves the job with
        // nothing to print.
        if (pagesAtBegin >= 0)
            info->SetMaxPage(UINT(pagesAtBegin));
    }
    void OnPrepareDC(CDC* dc, CPrintInfo* info) override
    {
        CView::OnPrepareDC(dc, info);
        // Only a printing DC gets units of 1/100 inch; other painting keeps the mapping the base
        // class leaves.
        if (dc->IsPrinting()) {
            dc->SetMapMode(MM_ISOTROPIC);
            dc->SetWindowExt(100, 100);
            dc->SetViewportExt(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY));
        }
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        // On page 2 the square runs from x = 200 to 250, which is 2 to 2.5 inches, and from 1 to
        // 1.5 inches down.
        const int x = int(info->m_nCurPage) * 100;
        CRect square(x, 100, x + 50, 150);
        dc->FillSolidRect(&square, RGB(0, 0, 0));
        // Preview rendering comes through here as well as printing, so a test that runs both finds
        // the pages of both in the list.
        pages.push_back(info->m_nCurPage);
        preview = info->m_bPreview;
    }
    std::vector<UINT> pages;
    BOOL preview = FALSE;
    int pagesAtBegin = -1;
};

// A page of text whose font is sized in the printer's device units, as a report written for the
// printer sizes it: one line, 100 device units tall, an inch from the top left corner.
class PrinterUnitsView : public CView {
public:
    void OnDraw(CDC*) override {}
    BOOL OnPreparePrinting(CPrintInfo* info) override
    {
        info->SetMaxPage(1);
        return DoPreparePrinting(info);
    }
    void OnPrint(CDC* dc, CPrintInfo*) override
    {
        CFont font;
        // A negative height means the height of the characters without the internal leading. This
        // view sets no mapping mode, so the 100 units are those of the DC it is given.
        font.CreateFont(-100, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
        CFont* old = dc->SelectObject(&font);
        const int inch = dc->GetDeviceCaps(LOGPIXELSY);
        // Capital H has a flat top and foot and no descender, so the height of its ink follows the
        // font size directly.
        dc->TextOut(inch, inch, "HHHH");
        // The old font goes back in before the local font is destroyed, as a DC must not be left
        // with a deleted font selected.
        dc->SelectObject(old);
    }
};

// The height of the ink (dark pixels) on a page, as a share of the page's height.
double InkHeightShare(const QImage& page)
{
    // These start values make bottom < top hold on a page without dark pixels, which then gives 0.
    int top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                // One dark pixel is enough to count the row.
                break;
            }
    // Both rows belong to the ink, hence the + 1: rows 96 to 165 are 70 rows.
    return bottom < top ? 0.0 : double(bottom - top + 1) / page.height();
}

// The width and height in points of the first page box of a PDF file.
std::pair<int, int> MediaBox(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    // Finds only boxes whose origin is 0 0. No match gives {0, 0}, which equals none of the
    // expected sizes.
    if (!std::regex_search(pdf, m, std::regex("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)")))
        return {0, 0};
    // Rounds to whole points: 841.89 becomes 842, where a plain cast would give 841.
    return {int(std::lround(std::stod(m[1]))), int(std::lround(std::stod(m[2])))};
}

int CountPages(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The character class needs one more character after "/Page" and refuses an s, so the "/Pages"
    // tree nodes are not counted.
    const std::regex page("/Type\\s*/Page[^s]");
    return int(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

class PrintCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApplication();
        ASSERT_TRUE(view.CreateEx(0, "View", "Report", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
        m_previous = UiHooks::SetPrintDialogHandler([this](CPrintDialog& dialog) {
            ++dialogs;
            maxPageShown = dialog.m_pd.nMaxPage;
            // Calling an empty std::function throws, so a test must set the answer before a
            // command opens the dialog. The count and the page maximum are taken first, before the
            // answer can change the dialog.
            return answer(dialog);
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must not stay installed once the fixture is gone.
        UiHooks::SetPrintDialogHandler(m_previous);
        // A test that stops early at a failed assertion can leave its preview open, and the next
        // test would find it as the active one.
        if (CPreviewWnd* preview = CPreviewWnd::Active())
            preview->DestroyWindow();
    }

    // The tests end with view.DestroyWindow(), after which this reference must not be used.
    ReportView& view = *new ReportView; // a view window deletes itself
    std::function<BOOL(CPrintDialog&)> answer;
    int dialogs = 0;
    int maxPageShown = 0;
    TempDir dir;

private:
    UiHooks::PrintDialogHandler m_previous;
};

TEST_F(PrintCommandTest, ThePrintDialogChoosesTheRangeAndThePdfFile)
{
    const std::string pdf = dir.file("report.pdf");
    answer = [&](CPrintDialog& dialog) {
        dialog.m_pd.Flags |= PD_PAGENUMS | PD_PRINTTOFILE;
        dialog.m_pd.nFromPage = 2;
        dialog.m_pd.nToPage = 3;
        dialog.m_outputFile = Paths::FromHost(pdf);
        return TRUE;
    };
    view.SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(maxPageShown, 3) << "the dialog knows the page count from OnPreparePrinting";
    EXPECT_EQ(view.pages, (std::vector<UINT>{2, 3}));
    EXPECT_EQ(CountPages(pdf), 2);
    view.DestroyWindow();
}

TEST_F(PrintCommandTest, ACancelledDialogPrintsNothingAndAnUnknownPrinterIsReported)
{
    answer = [](CPrintDialog&) { return FALSE; };
    view.SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_TRUE(view.pages.empty());

    // Created before the command that fails, so that the box it raises is recorded.
    MessageBoxRecorder boxes;
    answer = [](CPrintDialog& dialog) {
        dialog.m_printerName = "no-such-printer-here";
        return TRUE;
    };
    view.SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_TRUE(view.pages.empty());
    EXPECT_EQ(boxes.LastText(), "Failed to start print job.");
    view.DestroyWindow();
}

TEST_F(PrintCommandTest, PreviewRunsThePageLoopWithoutTheDialogAndShowsThePages)
{
    view.SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(view.preview);
    CPreviewWnd* preview = CPreviewWnd::Active();
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->GetPageCount(), 3);
    // Page n: the square n inches in (96 dots per inch), nothing where the other pages have it.
    for (int n = 1; n <= 3; ++n) {
        // A4 is 210 mm wide, which is 793.7 pixels at 96 dots per inch, rounded to 794.
        const QImage& page = preview->GetPageImage(n);
        EXPECT_EQ(page.width(), 794);
        // Looks 10 pixels inside each place where a square could be. For m = 2 that is (202, 106),
        // inside the square of page 2, which starts at (192, 96), and white on pages 1 and 3.
        for (int m = 1; m <= 3; ++m)
            EXPECT_EQ(page.pixel(m * 96 + 10, 96 + 10) == qRgb(0, 0, 0), m == n) << "page " << n << " square " << m;
    }
    EXPECT_EQ(preview->GetCurrentPage(), 1);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
    // The preview is on page 3 already, so this step must change nothing.
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
    EXPECT_EQ(preview->GetCurrentPage(), 3);
    EXPECT_FALSE(preview->GetDlgItem(int(AFX_ID_PREVIEW_NEXT))->IsWindowEnabled());
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PREV);
    EXPECT_EQ(preview->GetCurrentPage(), 2);

    // Print from the preview: it closes, and the view's print command runs with the dialog.
    answer = [](CPrintDialog&) { return FALSE; };
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT);
    EXPECT_EQ(CPreviewWnd::Active(), nullptr);
    // The preview is gone when SendMessage returns, but the dialog is waited for with the loop
    // running, so the print command may arrive through it.
    EXPECT_TRUE(UiPump::RunUntil([&] { return dialogs == 1; }));
    view.DestroyWindow();
}

TEST_F(PrintCommandTest, TheChosenPaperAndOrientationReachThePdfAndThePreview)
{
    // PDF sizes are in points, 72 to the inch, and preview sizes in pixels, 96 to the inch. Letter
    // paper is 8.5 inches wide: 612 points and 816 pixels.
    const struct {
        short orientation;
        short paper;
        std::pair<int, int> points;
        QSize previewPixels;
    } cases[] = {{DMORIENT_LANDSCAPE, DMPAPER_A4, {842, 595}, {1123, 794}},
                 {DMORIENT_PORTRAIT, DMPAPER_LETTER, {612, 792}, {816, 1056}},
                 {DMORIENT_PORTRAIT, DMPAPER_A4, {595, 842}, {794, 1123}}};
    for (const auto& c : cases) {
        const std::string pdf = dir.file("page.pdf");
        answer = [&](CPrintDialog& dialog) {
            dialog.m_pd.Flags |= PD_PRINTTOFILE;
            dialog.m_outputFile = Paths::FromHost(pdf);
            dialog.m_nOrientation = c.orientation;
            dialog.m_nPaperSize = c.paper;
            return TRUE;
        };
        // The paper chosen here has to outlast the job, since the preview that follows opens no
        // dialog and must still use it.
        view.SendMessage(WM_COMMAND, ID_FILE_PRINT);
        EXPECT_EQ(MediaBox(pdf), c.points) << c.orientation << "/" << c.paper;
        // The preview shows the page set up for printing.
        view.SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
        CPreviewWnd* preview = CPreviewWnd::Active();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->GetPageImage(1).size(), c.previewPixels);
        // Closed within the loop, so that Active() in the next round finds the new preview.
        preview->DestroyWindow();
    }
    view.DestroyWindow();
}

TEST_F(PrintCommandTest, ALocalCupsPdfQueuePrintsTheSamePages)
{
    // The scheduler has to be up before Qt is asked for its printers below.
    PrivateCups cups;
    ASSERT_EQ(cups.error(), "");
    QString queue;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        if (name == PrivateCups::kQueue)
            queue = name;
    ASSERT_FALSE(queue.isEmpty()) << "the scheduler does not offer its queue: " << cups.Log();
    CPrintInfo info;
    // A direct job opens no dialog. No answer is set in this test, so a dialog would throw.
    info.m_bDirect = TRUE;
    info.m_pPD->m_printerName = CString::FromUtf8(queue.toStdString());
    // PrintPreparedJob starts from an info that is already prepared, so the page maximum must be
    // settled by this call first.
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    EXPECT_EQ(PrintPreparedJob(view, info, "report"), 3);
    EXPECT_EQ(view.pages, (std::vector<UINT>{1, 2, 3}));
    view.DestroyWindow();
}

TEST_F(PrintCommandTest, AJobWithoutPagesPrintsNothingAndSaysSo)
{
    view.pagesAtBegin = 0;
    MessageBoxRecorder boxes;
    view.SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(CPreviewWnd::Active(), nullptr);
    EXPECT_EQ(boxes.LastText(), "There is nothing to print.");

    const std::string pdf = dir.file("empty.pdf");
    answer = [&](CPrintDialog& dialog) {
        dialog.m_pd.Flags |= PD_PRINTTOFILE;
        dialog.m_outputFile = Paths::FromHost(pdf);
        return TRUE;
    };
    view.SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_TRUE(view.pages.empty());
    // The file must not even be created, so opening it for reading has to fail.
    EXPECT_FALSE(std::ifstream(pdf).good());
    EXPECT_EQ(boxes.LastText(), "There is nothing to print.");
    view.DestroyWindow();
}

TEST(PrintPreviewPageTest, TextSizedInPrinterUnitsTakesTheSameShareOfThePageAsOnPaper)
{
    EnsureQtApplication();
    TempDir dir;
    auto& view = *new PrinterUnitsView; // a view window deletes itself
    ASSERT_TRUE(view.CreateEx(0, "View", "Report", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    const std::string pdf = dir.file("page.pdf");
    CPrintInfo printed;
    // This test installs no dialog hook, so the job has to run without asking.
    printed.m_bDirect = TRUE;
    ASSERT_EQ(PrintViewToPdf(view, Paths::FromHost(pdf), printed), 1);
    // The paper as the PDF shows it, at the preview's resolution.
    const std::string prefix = dir.file("paper");
    // 96 dots per inch gives the picture the pixel size of the preview page, which the size check
    // below relies on. With -singlefile the name is the prefix plus .png, without a page number.
    ASSERT_EQ(QProcess::execute("/usr/bin/pdftoppm", {"-png", "-r", "96", "-singlefile", QString::fromStdString(pdf),
                                                      QString::fromStdString(prefix)}),
              0);
    const QImage paper(QString::fromStdString(prefix + ".png"));
    ASSERT_FALSE(paper.isNull());

    CPrintInfo previewed;
    // Set before preparing, so that OnPreparePrinting treats the job as a preview and opens no
    // dialog.
    previewed.m_bPreview = TRUE;
    ASSERT_TRUE(view.OnPreparePrinting(&previewed));
    std::vector<QImage> pages;
    ASSERT_EQ(RenderPreviewPages(view, previewed, 96, pages), 1);
    ASSERT_EQ(pages[0].size(), paper.size());

    const double onPaper = InkHeightShare(paper), inPreview = InkHeightShare(pages[0]);
    // Rules out a blank page and a division by zero. On an A4 page of 1123 rows, 0.005 means at
    // least 6 rows of ink.
    ASSERT_GT(onPaper, 0.005);
    // Were the font's 100 units taken as preview pixels, the ratio would be the printer's
    // resolution over 96, about 3 for a printer of 300 dpi.
    EXPECT_NEAR(inPreview / onPaper, 1.0, 0.15) << "paper " << onPaper << ", preview " << inPreview;
    view.DestroyWindow();
}

TEST_F(PrintCommandTest, ThePreviewShowsTwoPagesSideBySideAndZooms)
{
    view.SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    CPreviewWnd* preview = CPreviewWnd::Active();
    ASSERT_NE(preview, nullptr);
    // Kept as the measure for the later steps: the page is narrower in the two-page view, twice as
    // wide after one zoom step, and back to this exact rectangle at the end.
    const CRect single = preview->PageRect();
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);
    ASSERT_EQ(preview->GetShownPageCount(), 2);
    const CRect left = preview->PageRect(0), right = preview->PageRect(1);
    EXPECT_GT(right.left, left.right);
    EXPECT_EQ(left.top, right.top);
    CRect client;
    preview->GetClientRect(&client);
    EXPECT_GE(left.left, 0);
    EXPECT_LE(right.right, client.right);
    EXPECT_LT(left.Width(), single.Width());
    // Page 1 on the left with its square 1 inch in, page 2 on the right with its square 2 inches in.
    const QImage shown = preview->GetWidget()->grab().toImage();
    if (const char* keep = std::getenv("VAMBER_PREVIEW_PNG"))
        shown.save(keep);
    // Screen pixels per page image pixel; both pages are taken to be shown at this scale.
    const double s = double(left.Width()) / preview->GetPageImage(1).width();
    const auto black = [&](const CRect& page, double xInches) {
        // Samples the middle of the half-inch square, a quarter inch in from its corner. With s =
        // 0.5 and xInches = 2 that is 108 pixels right and 60 down from the page's corner. The
        // mask drops the alpha byte.
        return (shown.pixel(page.left + int((xInches + 0.25) * 96 * s), page.top + int(1.25 * 96 * s)) & 0xFFFFFF) == 0;
    };
    EXPECT_TRUE(black(left, 1));
    EXPECT_FALSE(black(left, 2));
    EXPECT_TRUE(black(right, 2));
    EXPECT_FALSE(black(right, 1));

    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
    // Zooming in from two pages goes back to a single one.
    EXPECT_EQ(preview->GetShownPageCount(), 1);
    EXPECT_NEAR(preview->PageRect().Width(), 2 * single.Width(), 1);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
    // The third step has no effect, as the zoom ends at 2. Two steps out are therefore enough to
    // return to the single page.
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
    EXPECT_EQ(preview->GetZoom(), 2);
    EXPECT_FALSE(preview->GetDlgItem(int(AFX_ID_PREVIEW_ZOOMIN))->IsWindowEnabled());
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMOUT);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMOUT);
    EXPECT_EQ(preview->PageRect(), single);
    preview->DestroyWindow();
    view.DestroyWindow();
}

} // namespace
