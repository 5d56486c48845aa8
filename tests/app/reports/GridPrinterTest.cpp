// The grid printer on a grid set up as the results table's, through the recording target (every
// call with its coordinates, fonts, pens and text colours), a rendered image and a PDF file.
#include "reports/GridPrinter.h"

#include "measure/rows/NoValue.h"
#include "measure/rows/OnLineParam.h"

#include "../measure/MeasureApp.h"
#include "PdfPage.h"

#include "support/QtApp.h"
#include "support/TempDir.h"
#include "ui/DC.h"
#include "ui/MSFlexGrid.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Four columns of 39, 0, 50 and 60 printer units (546, 0, 700 and 840 twips), header rows of 40 and
// 20 units, data rows of 20 units: a text height of 13.
class GridPrinterTest : public ::testing::Test {
protected:
    // The fixture members are built anew for each test, so a test can change the grid or the
    // printer without restoring them; ten data rows are the default, and MakeGrid can be called
    // again for another number.
    void SetUp() override
    {
        EnsureQtApplication();
        MakeGrid(10);
    }
    void MakeGrid(long dataRows)
    {
        grid.SetCols(4);
        // The steps go in this order because a flex grid wants at least one row below its fixed
        // ones: three rows, then two of them fixed, then the real count. That also lets dataRows
        // be 0, which leaves the two header rows alone.
        grid.SetFixedCols(0);
        grid.SetRows(3);
        grid.SetFixedRows(2);
        grid.SetRows(2 + dataRows);
        // At 14 twips a unit these give 39, 0, 50 and 60. The zero width makes column 1 the hidden
        // one, which has texts like the others but must not be printed.
        const long widths[] = {546, 0, 700, 840};
        for (long c = 0; c < 4; ++c) {
            grid.SetColWidth(c, widths[c]);
            CString name, unit;
            name.Format("P%ld", c);
            unit.Format("u%ld", c);
            grid.SetTextMatrix(0, c, name);
            grid.SetTextMatrix(1, c, unit);
        }
        // At 12 twips a unit, 40 units for the name row; the other rows keep the grid's default
        // height.
        grid.SetRowHeight(0, 480);
        for (long r = 2; r < grid.GetRows(); ++r)
            for (long c = 0; c < 4; ++c) {
                // The text carries the grid's own row number, header included, so the first data
                // row reads "r2c0" and the tests can name a cell by its text.
                CString text;
                text.Format("r%ldc%ld", r, c);
                grid.SetTextMatrix(r, c, text);
            }
    }
    // The calls of one printing operation on a recording DC.
    template <class Print>
    std::vector<CString> Record(Print print)
    {
        // Declared before the DC that writes into it through a pointer, so it outlives the DC.
        std::vector<CString> log;
        CDC dc;
        dc.SetRecorder(&log);
        dc.SetRecordState(true);
        print(dc);
        return log;
    }
    // The font line in force when each text was drawn, by text.
    static CString FontOf(const std::vector<CString>& log, const CString& text)
    {
        CString font;
        for (const CString& line : log) {
            // Font lines come ahead of the texts they apply to, so the last one seen is the one in
            // force. The text is matched from its opening quote on but not to its end, so "P0"
            // also finds "P0 " with its padding blank; the first match decides.
            if (line.Left(5) == "Font ")
                font = line;
            else if (line.Find("\"" + text) >= 0)
                return font;
        }
        return "not drawn";
    }
    static int Count(const std::vector<CString>& log, const CString& part)
    {
        // Counts lines, not occurrences: a line holding the part twice adds one.
        int n = 0;
        for (const CString& line : log)
            n += line.Find(part) >= 0;
        return n;
    }

    MeasureApp app;
    CMSFlexGrid grid;
    // Keeps a pointer to the grid, so it has to be declared after it.
    CGridPrinter printer{&grid};
};

TEST_F(GridPrinterTest, TwipsBecomePrinterUnits)
{
    EXPECT_EQ(printer.GetDataRowCount(), 10);
    // Each shown column takes its width plus one unit for the line after it, and the left line
    // adds one more: 40 + 51 + 61 + 1 = 153. The hidden column adds nothing, not even a line.
    EXPECT_EQ(printer.GetTableWidth(0), (39 + 1) + (50 + 1) + (60 + 1) + 1);
    // With 10 as the argument the same widths come out at 10 twips a unit: 546 / 10 = 54 with the
    // fraction dropped, and 212 in all.
    EXPECT_EQ(printer.GetTableWidth(10), (54 + 1) + (70 + 1) + (84 + 1) + 1);
    EXPECT_EQ(printer.GetHeaderHeight(), 40 + 20 + 2 + 2);
    EXPECT_EQ(printer.GetTextHeight(), 13);
    // The setters count data rows from 0, the fields hold grid rows: 3 becomes 5 past the two
    // header rows.
    printer.SetFirstRow(3);
    printer.SetLastRow(5);
    EXPECT_EQ(printer.m_nFirstRow, 5);
    EXPECT_EQ(printer.m_nLastRow, 7);
    // Without a grid the sizes are 0 and printing returns 0 before it needs a DC, which is null
    // here too.
    CGridPrinter none(nullptr);
    EXPECT_EQ(none.GetTableWidth(0), 0);
    EXPECT_EQ(none.GetDataRowCount(), 0);
    EXPECT_EQ(none.PrintRows(nullptr), 0);

    struct Case {
        short cell, column;
        int alignment;
    };
    // A cell alignment other than 0 wins over the column's; 0 leaves the choice to the column.
    // Only the horizontal part counts: 0 is left, 1 centre and 2 right, and general alignment
    // prints to the right.
    const Case cases[] = {{0, flexAlignGeneral, 2}, {0, flexAlignLeftCenter, 0}, {flexAlignLeftBottom, 9, 0},
                          {flexAlignCenterTop, 0, 1},   {flexAlignCenterBottom, 0, 1}, {flexAlignRightTop, 0, 2}};
    // GetTextAlignment takes no cell: it reads the grid's current one, so row and column must be
    // set first.
    grid.SetRow(3);
    grid.SetCol(2);
    for (const Case& c : cases) {
        grid.SetCellAlignment(c.cell);
        grid.SetColAlignment(2, c.column);
        EXPECT_EQ(printer.GetTextAlignment(), c.alignment) << c.cell << " " << c.column;
    }
}

TEST_F(GridPrinterTest, AGridWithoutDataRowsPrintsItsHeaderAndLinesOnly)
{
    MakeGrid(0);
    EXPECT_EQ(printer.GetTextHeight(), 0);
    const std::vector<CString> log = Record([&](CDC& dc) { EXPECT_EQ(printer.PrintRows(&dc), 1); });
    EXPECT_EQ(FontOf(log, "P0"), "Font 1 400 0 0 Arial") << "a text height of one unit";
    EXPECT_EQ(Count(log, "DrawText"), 6) << "two header rows of three shown columns";
    EXPECT_EQ(Count(log, "\"u2 \""), 1) << "the unit row is not printed again as a data row";
    // The bottom line right under the header.
    EXPECT_EQ(Count(log, "FillRect (0,63,153,64)"), 1);
}

TEST_F(GridPrinterTest, DottedSeparatorsFromSixRowsOn)
{
    // A separator after every second row, but only when enough rows are printed: the same setting
    // gives none for five rows and two for six.
    printer.m_nLineEvery = 2;
    printer.SetLastRow(4); // five rows
    std::vector<CString> log = Record([&](CDC& dc) { printer.PrintRows(&dc); });
    EXPECT_EQ(Count(log, "Pen "), 0);
    EXPECT_EQ(Count(log, "LineTo"), 0);
    printer.SetLastRow(5); // six rows
    log = Record([&](CDC& dc) { printer.PrintRows(&dc); });
    EXPECT_EQ(Count(log, "Pen 2 0 808080"), 1);
    // Above the 3rd and 5th printed rows: the header ends at 62, rows are 13 apart.
    std::vector<CString> lines;
    for (const CString& line : log)
        if (line.Left(6) == "LineTo")
            lines.push_back(line);
    // 62 + 2 * 13 = 88 and 62 + 4 * 13 = 114. No line is drawn after the sixth row, where the
    // bottom line stands.
    EXPECT_EQ(lines, (std::vector<CString>{"LineTo (0,88)-(153,88)", "LineTo (0,114)-(153,114)"}));
    // The frame: bottom, left, one line after each shown column, the shadow.
    const int h = 64 + 6 * 13;
    auto fill = [](int l, int t, int r, int b) {
        CString line;
        line.Format("FillRect (%d,%d,%d,%d)", l, t, r, b);
        return line;
    };
    for (const CString& line : {fill(0, h - 1, 153, h), fill(0, 61, 1, h), fill(40, 61, 41, h), fill(91, 61, 92, h),
                                fill(152, 61, 153, h), fill(153, 2, 155, h + 2), fill(2, h, 155, h + 2)})
        EXPECT_EQ(Count(log, line), 1) << line.GetString();
    EXPECT_EQ(Count(log, "\"r2c1"), 0) << "the hidden column prints nothing";
    // The four vertical lines start at 61 and are taken out by that number. What remains is one
    // fill for each of the six shown header cells, the bottom line and the two strips of the
    // shadow.
    EXPECT_EQ(Count(log, "FillRect (") - Count(log, ",61,"), 6 + 3) << "the header's fills, bottom and shadow";
}

TEST_F(GridPrinterTest, ListedAndThresholdRowsTakeTheirFonts)
{
    CDWordArray listed;
    // Listed rows and the two threshold rows are grid rows, not data rows: 3 is the row that reads
    // "r3c0". Row 4 is both listed and the AT row, to show which font wins.
    listed.Add(3);
    listed.Add(4);
    printer.SetListedRows(&listed);
    printer.m_nAtRow = 4;
    printer.m_nRcpRow = 5;
    std::vector<CString> log = Record([&](CDC& dc) { printer.PrintRows(&dc); });
    EXPECT_EQ(FontOf(log, "r2c0"), "Font 13 400 0 0 Arial");
    EXPECT_EQ(FontOf(log, "r3c0"), "Font 13 700 1 0 Arial");
    EXPECT_EQ(FontOf(log, "r4c0"), "Font 15 956 0 1 Arial") << "the AT row although listed";
    EXPECT_EQ(FontOf(log, "r5c0"), "Font 15 956 1 1 Arial");
    EXPECT_EQ(Count(log, "\"r2c0 \""), 1) << "right-aligned text keeps a space from the line";
    // Takes the listed font away but leaves the threshold fonts, so row 3 goes back to the plain
    // font and row 4 stays as it was.
    printer.m_bPlainListedRows = 1;
    log = Record([&](CDC& dc) { printer.PrintRows(&dc); });
    EXPECT_EQ(FontOf(log, "r3c0"), "Font 13 400 0 0 Arial");
    EXPECT_EQ(FontOf(log, "r4c0"), "Font 15 956 0 1 Arial");
}

TEST_F(GridPrinterTest, ColouredHeaderTextOnlyWithTheThreeDimensionalHeader)
{
    // The cell's background colour becomes its text colour on paper. A COLORREF keeps red in the
    // lowest byte, so (255, 134, 13) is recorded as 0D86FF.
    const COLORREF orange = RGB(255, 134, 13);
    for (long r = 0; r < 2; ++r)
        for (long c = 0; c < 4; ++c) {
            grid.SetRow(r);
            grid.SetCol(c);
            grid.SetCellBackColor(orange);
        }
    grid.SetTextMatrix(3, 0, "\x97");
    std::vector<CString> log = Record([&](CDC& dc) { printer.PrintRows(&dc); });
    EXPECT_EQ(Count(log, "TextColor 0D86FF"), 6);
    EXPECT_EQ(Count(log, "FillRect (2,2,39,38)"), 1) << "the grey inside the white frame";
    EXPECT_EQ(Count(log, "\"- \""), 1) << "the em dash of the code page prints as '-'";
    printer.m_b3DHeader = 0;
    log = Record([&](CDC& dc) { printer.PrintRows(&dc); });
    EXPECT_EQ(Count(log, "TextColor 0D86FF"), 0);
    EXPECT_EQ(Count(log, "FrameRect"), 6) << "black frames only";
}

TEST_F(GridPrinterTest, OneRowOfValuesUnderTheSettingsHeader)
{
    // One character for each parameter, by index: three ones, eleven zeros and a one choose 0, 1,
    // 2 and 14.
    app.app.m_strViewableParams = "111";
    app.app.m_strViewableParams += CString('0', 11) + "1";
    app.app.m_strParamsConfig = "Sn\n1\nTime\n1\nTime Real\n1\nVO2\n1";
    double values[CGridPrinter::ValueCount];
    for (double& v : values)
        v = 0;
    values[0] = 7;
    // Elapsed seconds: 3600 + 6 * 60 + 40 = 4000 prints as 1:06:40.
    values[1] = 4000;
    // A time of day in seconds: 90000 is 25 hours and wraps past midnight to 01:00:00.
    values[2] = 90000;
    values[14] = 1.5;
    std::vector<CString> log = Record([&](CDC& dc) { printer.PrintValuesRowWithTimes(&dc, values, 10, 20); });
    EXPECT_EQ(Count(log, "\" 1:06:40\""), 1);
    EXPECT_EQ(Count(log, "\"01:00:00\""), 1);
    EXPECT_EQ(Count(log, "\"7\""), 1);
    EXPECT_EQ(Count(log, "\"1.50\""), 1);
    EXPECT_EQ(FontOf(log, "L/min"), "Font 13 700 0 0 Arial");
    // The same values without times: three of the four cells show the missing mark, and the units
    // lose their bold while the name VO2 keeps it.
    log = Record([&](CDC& dc) { printer.PrintValuesRow(&dc, values, 10, 20); });
    EXPECT_EQ(Count(log, "\"----\""), 3);
    EXPECT_EQ(FontOf(log, "L/min"), "Font 13 400 0 0 Arial");
    EXPECT_EQ(FontOf(log, "VO2"), "Font 13 700 0 0 Arial");
}

TEST_F(GridPrinterTest, AValueNotMeasuredPrintsTheMissingMarkAsTheTableShowsIt)
{
    // The heart rate and the O2 uptake.
    app.app.m_strViewableParams = CString('0', 4) + "1" + CString('0', 9) + "1";
    app.app.m_strParamsConfig = COnLineParam(4).GetName() + "\n1\n" + COnLineParam(14).GetName() + "\n1";
    struct Case {
        const char* what;
        double hr, vo2;
        const char* shown[2];
    };
    // Zero is told apart by parameter: a heart rate of 0 or less counts as not measured, while an
    // uptake of 0 is a real value and prints as 0.00.
    const Case cases[] = {
        {"measured", 72, 1.5, {"72", "1.50"}},
        {"no heart rate taken, the O2 uptake not a number", 0, std::nan(""), {"----", "----"}},
        {"the no-value marker, an infinite uptake", NO_VALUE, INFINITY, {"----", "----"}},
        {"a negative heart rate, an uptake of 0", -3, 0, {"----", "0.00"}},
    };
    for (const Case& c : cases) {
        double values[CGridPrinter::ValueCount];
        std::fill(std::begin(values), std::end(values), NO_VALUE);
        values[4] = c.hr;
        values[14] = c.vo2;
        // Both ways of printing have to show the same marks.
        for (bool withTimes : {false, true}) {
            const std::vector<CString> log = Record([&](CDC& dc) {
                if (withTimes)
                    printer.PrintValuesRowWithTimes(&dc, values, 10, 20);
                else
                    printer.PrintValuesRow(&dc, values, 10, 20);
            });
            // The names and units of the two columns, then the two values.
            std::vector<CString> cells;
            // The quotes stay on the text, so the comparison below also fails on an unexpected
            // blank.
            for (const CString& line : log)
                if (line.Left(9) == "DrawText ")
                    cells.push_back(line.Mid(line.Find('"')));
            // Stops the test on a wrong count, since cells 4 and 5 are read next.
            ASSERT_EQ(cells.size(), 6U) << c.what;
            EXPECT_EQ(cells[4], "\"" + CString(c.shown[0]) + "\"") << c.what;
            EXPECT_EQ(cells[5], "\"" + CString(c.shown[1]) + "\"") << c.what;
        }
    }
}

TEST_F(GridPrinterTest, PrintingLeavesTheGridAsItWas)
{
    // Row and column come first: setting them collapses a flex grid's selection to the one cell,
    // which would undo RowSel and ColSel.
    grid.SetRow(5);
    grid.SetCol(2);
    grid.SetColSel(3);
    grid.SetRowSel(7);
    Record([&](CDC& dc) {
        printer.PrintRows(&dc);
        printer.PrintGridRow(&dc, 4, 0, 0);
        EXPECT_EQ(printer.PrintGridRow(&dc, 1, 0, 0), 0) << "a header row is no data row";
    });
    EXPECT_EQ(grid.GetRow(), 5);
    EXPECT_EQ(grid.GetCol(), 2);
    EXPECT_EQ(grid.GetRowSel(), 7);
    EXPECT_EQ(grid.GetColSel(), 3);
    EXPECT_TRUE(grid.GetRedraw());
}

TEST_F(GridPrinterTest, APrintedPageShowsTheTable)
{
    // Rendered at 100 dots per inch, one unit per pixel, from (50, 50).
    auto print = [&](CDC& dc) {
        // The extents only take effect in a scalable mapping mode, and an isotropic one wants the
        // window extent before the viewport's. 100 units span one inch on either target: one pixel
        // a unit in the image, three dots in the PDF at 300 dpi.
        dc.SetMapMode(MM_ISOTROPIC);
        dc.SetWindowExt(100, 100);
        dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
        dc.SetWindowOrg(-50, -50);
        printer.PrintRows(&dc);
    };
    QImage image(400, 400, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    image.setDotsPerMeterX(3937); // 100 dots per inch
    image.setDotsPerMeterY(3937);
    {
        CDC dc;
        ASSERT_TRUE(dc.AttachImage(&image));
        print(dc);
        dc.Flush();
    }
    // The expected positions are the page offset of 50 plus table units: 64 + 10 * 13 - 1 = 193 is
    // the last row of the table, just as in the recorded fills.
    EXPECT_EQ(image.pixel(50 + 100, 50 + 64 + 10 * 13 - 1), qRgb(0, 0, 0)) << "the bottom line";
    EXPECT_EQ(image.pixel(50 + 153 + 1, 50 + 100), qRgb(0, 0, 0)) << "the shadow";
    EXPECT_EQ(image.pixel(50 + 20, 50 + 2), qRgb(192, 192, 192)) << "the header's grey on screen";

    TempDir dir("grid-printer");
    const std::string path = dir.file("table.pdf");
    EXPECT_TRUE(PrintPdfPage(path, QPageLayout::Portrait, print));
}

} // namespace
