// CDlgPatientTests: the stored tests of one patient, by test kind, with commands to delete one
// test or every test of a kind. Each listed kind keeps its own test kind id, so a command acts on
// exactly the kind the user sees.
#pragma once

#include "patient/KelmTestInfo.h"
#include "ui/Dialog.h"

#include <vector>

class CKelmDatabase;
class CListBox;

class CDlgPatientTests : public CDialog {
public:
    // 'kinds': the registered test kinds, "\n"-separated.
    CDlgPatientTests(CKelmDatabase* db, const CString& patientName, long patientId, const CString& kinds,
                     CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

protected:
    void OnSelChangeKinds();
    void OnSelChangeDates() { UpdateButtons(); }
    void OnDeleteTest();
    void OnDeleteKind();

    DECLARE_MESSAGE_MAP()

private:
    CListBox* Kinds() const;
    CListBox* Dates() const;
    // The tests of 'kind' for this patient, offered again on a failure: kdbDone, kdbNotFound or
    // the failure the user gave up on.
    int FetchTests(const CString& kind, std::vector<CKelmTestInfo>& tests);
    void ShowKind(int index);
    // Removes test 'index' of the shown kind from the database; TRUE when it is gone.
    BOOL DeleteTestAt(int index);
    // Takes the kind out of the list and shows the next one.
    void RemoveKind(int index);
    void UpdateButtons();

    CKelmDatabase* m_pDb;
    CString m_strName;
    long m_lPatientID;
    CString m_strKinds;
    std::vector<CString> m_listedKinds; // the test kind id of each entry of the kinds list
    std::vector<CKelmTestInfo> m_tests;  // the tests of the shown kind
    int m_nShownKind = -1;
};
