// CResultsTable: the results table of a test window as its document and the report pages use it.
// The table view, in the views two layers above, implements it; a document finds its table among
// its views by this interface, so it never includes the view.
#pragma once

class CMSFlexGrid;

class CResultsTable {
public:
    // The header rows above the first result row.
    static constexpr long HeaderRows = 2;

    virtual CMSFlexGrid* GetGrid() = 0;
    // The columns chosen in the settings read again, and the table rebuilt with them.
    virtual void ReloadSettings() = 0;
    // Scrolls so that data row n is the top row.
    virtual void ScrollToRow(int n) = 0;
    // The parameters of the table (dialog 140) and their order.
    virtual void OnParameters() = 0;
    // Prints the table alone.
    virtual void OnPrintTable() = 0;
    // The result row of each threshold mark, -1 for none.
    virtual void GetThresholdRows(int& atRow, int& rcpRow, int& aetRow) const = 0;
    // The window that shows one parameter of the newest row in large letters: shown filled, or
    // hidden.
    virtual void ShowLargeValue(bool show) = 0;
    virtual bool IsLargeValueShown() const = 0;

protected:
    ~CResultsTable() = default;
};
