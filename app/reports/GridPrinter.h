// CGridPrinter: prints the cells of a grid control (the results table's) on a printer or preview
// page: the header rows with 3-D frames, a run of table rows with dotted separators and lines, one
// chosen row, or one row of given values under the table's header. Grid twips become page units by
// fixed divisors. Every printing operation leaves the grid's current cell, selection and redraw
// switch as it found them. A report page makes one on its stack, sets a few members and calls one
// printing operation.
#pragma once

#include "core/Array.h"
#include "core/Geometry.h"
#include "core/String.h"

#include <functional>

class CDC;
class CMSFlexGrid;

class CGridPrinter {
public:
    // Values that PrintValuesRow and PrintValuesRowWithTimes read: one per catalogue parameter.
    static constexpr int ValueCount = 54;

    explicit CGridPrinter(CMSFlexGrid* grid);
    virtual ~CGridPrinter();
    CGridPrinter(const CGridPrinter&) = delete;
    CGridPrinter& operator=(const CGridPrinter&) = delete;

    // The defaults below, without a grid.
    void Reset();
    // The rows PrintRows prints, counted from the first data row.
    void SetFirstRow(int n);
    void SetLastRow(int n);
    // Grid rows printed in bold italic by PrintRows (the removed rows of the table).
    void SetListedRows(const CDWordArray* rows);
    int FindListedRow(int row) const;

    int GetDataRowCount() const;
    // Printed width of the shown columns with their lines; divisor < 1 means the column divisor.
    int GetTableWidth(int divisor) const;
    int GetHeaderHeight() const;
    // Two thirds of the smallest data row's height, 0 without data rows.
    int GetTextHeight() const;
    // 0 left, 1 centre, 2 right, for the grid's current cell.
    int GetTextAlignment() const;

    // Each returns 1 when it printed, 0 when it could not (no grid, no DC, no fonts).
    // The header and the rows m_nFirstRow..m_nLastRow with lines, at the DC's origin.
    int PrintRows(CDC* pDC);
    // The header and grid row 'row' at (x, y), without lines around the row.
    int PrintGridRow(CDC* pDC, int row, int x, int y);
    // The header of the settings' parameter choice and one row of values by catalogue parameter:
    // the serial number and both times shown, or "----" for them.
    int PrintValuesRowWithTimes(CDC* pDC, const double* values, int x, int y);
    int PrintValuesRow(CDC* pDC, const double* values, int x, int y);

    void DrawCellFrame(CRect rect, CDC* pDC);
    void DrawGridLines(CDC* pDC, int rows, int pitch);

    CMSFlexGrid* m_pGrid = nullptr; // not owned
    BYTE m_b3DHeader = 1;
    int m_nScale = 12;   // grid twips per page unit of a row's height
    int m_nGap = 1;      // width of a line
    int m_nFirstRow = -1, m_nLastRow = -1;
    int m_nLineEvery = 4;
    CDWordArray m_listedRows;
    int m_bPlainListedRows = 0;
    int m_nAtRow = -1, m_nRcpRow = -1, m_nAetRow = -1; // grid rows; the AeT row prints as any other

private:
    class Session;
    int ColumnDivisor() const;
    int ColumnWidth(long col) const;
    int RowHeight(long row) const;
    int FixedRowsHeight() const;
    // The header rows of the grid at (x, y); the y below them.
    int PrintHeader(Session& s, int x, int y, bool coloured);
    int PrintValues(CDC* pDC, const double* values, int x, int y, bool withTimes);
    // The non-empty texts of a grid row in the shown columns from (x, y), each in the font that
    // 'fontOfCell' gives for the current cell.
    void PrintCells(Session& s, long row, int x, int y, const std::function<int()>& fontOfCell);
    // A cell's text as printed: an em dash of the ANSI page first becomes '-', and right-aligned
    // text gets a space that keeps it off the line.
    static void DrawCellText(CDC* pDC, CString text, CRect rect, UINT format);
};
