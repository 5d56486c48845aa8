// CShowParamsDlg: dialog "Showing parameters", the choice of the catalogue parameters that a chart
// or the results table shows. It edits a borrowed COnLineParamSet: a check-and-drag list of the
// parameters the application offers, each with a check box, optionally reorderable, with a least
// and a most number of checks, indexes that cannot be checked and a single-choice mode. Only OK
// writes the set's selected flags and its configuration string (the list order, with the
// parameters not offered first, unchecked).
#pragma once

#include "controls/CheckDragListBox.h"
#include "core/Array.h"
#include "ui/Dialog.h"

#include <initializer_list>
#include <vector>

class COnLineParamSet;

class CShowParamsDlg : public CDialog {
public:
    // The four ways the views run the dialog; SetUse sets the limits, order, dragging, exclusions,
    // single choice and the "Print table" button of each.
    enum class Use {
        ChartCurves,  // one to four curves, catalogue order, the time columns excluded
        ChartXAxis,   // exactly one X parameter, catalogue order
        TableColumns, // two to all offered columns, in the user's order, reorderable, "Print table"
        TableTitle,   // exactly one large-text parameter, catalogue order, the time columns excluded
    };

    CShowParamsDlg(COnLineParamSet* params, CWnd* parent = nullptr, BOOL bShowPrintTable = FALSE);

    void SetUse(Use use);
    // Fewest and most checked items; both 0: any number. A maximum of 0 with a minimum set puts no
    // upper limit.
    void SetMinMax(int min, int max);
    // Appends the indexes up to the first one outside the catalogue to the indexes that cannot be
    // checked (they apply while m_bExclusions is set).
    void AddExclusions(std::initializer_list<int> indexes);
    BOOL IsExcluded(int index) const;
    static BOOL IsValidParamIndex(int index);
    // The offered parameters in catalogue order as a configuration string, checked as the set's
    // flags are at construction.
    CString BuildConfigString() const;
    // Whether the application offers the parameter at all (by its gas analysis).
    static BOOL IsOffered(int index);

    BOOL OnInitDialog() override;

    BOOL m_bCatalogueOrder = FALSE; // FALSE: the list follows the set's configuration string
    BOOL m_bExclusions = FALSE;
    BOOL m_bSingleChoice = FALSE;
    BOOL m_bShowPrintTable;
    int m_nMinCount = 0;
    int m_nMaxCount = 0;
    // Its drag switch (SetCanDrag) may be set before DoModal; dragging is on by default.
    CCheckDragListBox m_list;

protected:
    void OnCheckChange();
    void OnItemDropped();
    void OnMaxCount();
    void OnMinCount();
    void OnPrintTable();
    void OnOK() override;

    DECLARE_MESSAGE_MAP()

private:
    // The catalogue index of list item i, -1 for the end item or an unknown name.
    int ParamOfItem(int item) const;
    bool IsItemExcluded(int item) const;
    bool IsChecked(int item) const { return m_list.GetItemData(item) == 1; }
    void SetCheck(int item, bool checked) { m_list.SetItemData(item, checked ? 1 : 0); }
    int CountChecked() const;
    bool AboveMax(int count) const { return m_nMaxCount > 0 && count > m_nMaxCount; }
    // Adds the parameter's item, checked as the set selects it, unless it is not offered or
    // already listed.
    void AddItem(int index, std::vector<bool>& listed);
    bool IsFlagged(int index) const { return index < m_flags.GetSize() && m_flags[index]; }

    COnLineParamSet* m_pParams;
    CByteArray m_flags;
    int m_nParamCount;
    int m_nCheckedCount = 0;
    int m_nListedCount = 0;
    CString m_strSavedList;
    CArray<int, int> m_exclusions;
};
