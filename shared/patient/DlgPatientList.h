// CDlgPatientList: the patients of a CKelmDatabase in a sorted list with a header, a search field
// and the commands New, Edit, Delete, Select and Tests. Each database operation that fails is
// offered again until the user cancels it.
#pragma once

#include "patient/PatientData.h"
#include "ui/Dialog.h"
#include "ui/Gdi.h"

class CKelmDatabase;
class CListBox;

class CDlgPatientList : public CDialog {
public:
    // A start patient that is not Valid is ignored.
    CDlgPatientList(CKelmDatabase* db, const CPatientData* start, CWnd* parent = nullptr);

    // The patient chosen with Select; -1 without one.
    long GetChosenID() const { return m_lChosenID; }
    // Off: Delete asks no confirmation.
    void SetDeletionConfirmation(int confirm) { m_bConfirmDelete = confirm; }

    // The list string of a patient, and its items.
    static CString MakeListString(const CPatientData& patient);
    enum { ItemLastName = 0, ItemFirstName = 1, ItemBirthDate = 2, ItemSex = 4, ItemID = 5 };

    BOOL OnInitDialog() override;

protected:
    void OnColumnClick(NMHDR* header, LRESULT* result);
    void OnChangeSearch();
    void OnSelChangeList();
    void OnNew();
    void OnEdit();
    void OnDelete();
    void OnSelect();
    void OnTests();
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnDestroy();
    // The list takes the height that the dialog gives or takes; the controls under it follow.
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);

    DECLARE_MESSAGE_MAP()

private:
    CListBox* List() const;
    // Fills the list from the database; FALSE after the user gave up on a failed load.
    BOOL LoadList();
    // The list item (ItemLastName, ...) of the column that sorts first.
    int FirstSortItem() const;
    CString ItemAt(int index, int item) const;
    long IdAt(int index) const;
    int FindId(long id) const;
    // Selects by a binary search the first patient whose first-sort text is not below 'text'.
    void Search(const CString& text);
    void UpdateButtons();
    void SelectIndex(int index);
    // The list height nearest to 'wanted' that lies within the bounds and holds whole lines.
    int FitListHeight(int wanted) const;

    CKelmDatabase* m_pDb;
    int m_colWidths[3] = {125, 125, 100};
    int m_colRanks[3] = {0, 1, 2}; // sort rank of last name, first name, birth date
    long m_lChosenID = -1;
    CPatientData m_start;
    bool m_bHasStart = false;
    int m_bConfirmDelete = 1;
    int m_bReloadNeeded = 0;
    int m_bUpdating = 0;
    CFont m_boldFont;
    CFont* m_pOldHeaderFont = nullptr;
    // The dialog's client height less the list's height; 0 until the dialog is laid out.
    int m_nHeightOffset = 0;
    int m_nMinWidth = 0;
};
