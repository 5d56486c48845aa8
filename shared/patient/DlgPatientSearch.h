// CDlgPatientSearch: the "Patient Search" dialog over the patient directory index: a grid of the
// patients that pass the name and birth-date filters, sorting, rebuilding the index, and "Set",
// which picks the entry of the current grid row.
#pragma once

#include "ui/Dialog.h"
#include "ui/MSFlexGrid.h"

#include <vector>

class CDirInfoArray;
class CPatientDirInfo;

class CDlgPatientSearch : public CDialog {
public:
    explicit CDlgPatientSearch(CWnd* parent = nullptr);

    // The index to show (not owned); every entry is marked shown.
    void SetPatientList(CDirInfoArray* index);
    // After OK: the chosen entry, still owned by the index; null without one.
    CPatientDirInfo* GetSelectedInfo() const { return m_pChosen; }
    // The grid control (its window lives while the dialog is open).
    CMSFlexGrid& GetGrid() { return m_grid; }

    void UpdateGrid();
    void FilterGrid();

    BOOL OnInitDialog() override;

protected:
    // Reads the filter fields, then filters and fills the grid.
    void DoFilter();
    // Keeps the digits of 'field' without leading zeros; a number outside min..max (0 is none)
    // brings back 'previous'. 'number' gets the field's value.
    static void VerifyNumber(CString& field, const CString& previous, int& number, int max, int min);
    void SortByName() { SortIndex(2); }
    void OnOK() override;

    void OnChangeEditLastName() { DoFilter(); }
    void OnChangeEditName() { DoFilter(); }
    void OnChangeEditDay();
    void OnChangeEditMonth();
    void OnChangeEditYear();
    void OnButtonRebuildIndex();
    void OnButtonSortLastname() { SortIndex(2); }
    void OnButtonSortName() { SortIndex(1); }
    void OnButtonSortBorndate() { SortIndex(3); }
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // Puts the grid's window in the place of the template's frame.
    void CreateGrid();
    // Checks the number field 'id' against its range; FALSE while the text is being put back.
    BOOL ChangeNumber(int id, CString& previous, int& number, int max);
    void SortIndex(short kind);
    void SetProgress(int percent);

    CMSFlexGrid m_grid;
    CDirInfoArray* m_pIndex = nullptr;
    std::vector<DWORD> m_rowMap; // grid data row - 1 -> index entry
    CPatientDirInfo* m_pChosen = nullptr;
    static constexpr long m_nCols = 4;
    CString m_strLastName, m_strFirstName;
    CString m_strDay, m_strMonth, m_strYear; // the accepted texts of the number fields
    int m_nDay = 0, m_nMonth = 0, m_nYear = 0;
    int m_bUpdating = 0;
};
