/*
 * Lists the test kinds a patient has tests of and, for the selected kind, the dates of its tests,
 * and deletes a single test or a whole kind. The code uses a list box index as a vector index,
 * m_listedKinds for the kinds and m_tests for the dates, so each box and its vector must change
 * together. ShowKind reloads m_tests through FetchTests; the delete commands go through
 * DeleteTestAt and, once a kind is empty, RemoveKind, which moves on to a neighbour. m_nShownKind
 * is -1 while no kind has its tests loaded.
 */
#include "patient/DlgPatientTests.h"

#include "framework/KelmApp.h"
#include "parameters/TestTemplateMap.h"
#include "patient/DbRetry.h"
#include "patient/KelmDatabase.h"
#include "ui/ControlMessages.h"
#include "ui/ListBox.h"
#include "ui/MessageBox.h"
#include "ui/WaitCursor.h"
#include "utilities/Interface.h"
#include "utilities/StringList.h"

#include "../../resources/Tolmar/resource.h"

namespace {
// The name the user knows a test kind by: its template's name, or the kind itself.
CString DisplayName(const CString& kind)
{
    if (CKelmApp* app = KelmGetApp())
        if (CTestTemplateMap* map = app->GetTestTemplateMap())
            if (const char* name = map->TestIDToTestName(kind); name && *name)
                return name;
    return kind;
}
} // namespace

BEGIN_MESSAGE_MAP(CDlgPatientTests, CDialog)
    ON_CONTROL(LBN_SELCHANGE, IDC_PT_KINDS, OnSelChangeKinds)
    ON_CONTROL(LBN_SELCHANGE, IDC_PT_DATES, OnSelChangeDates)
    ON_COMMAND(IDC_PT_DELETE_TEST, OnDeleteTest)
    ON_COMMAND(IDC_PT_DELETE_KIND, OnDeleteKind)
END_MESSAGE_MAP()

CDlgPatientTests::CDlgPatientTests(CKelmDatabase* db, const CString& patientName, long patientId,
                                   const CString& kinds, CWnd* parent)
    : CDialog(IDD_PATIENT_TESTS, parent), m_pDb(db), m_strName(patientName), m_lPatientID(patientId),
      m_strKinds(kinds)
{
}

CListBox* CDlgPatientTests::Kinds() const
{
    return static_cast<CListBox*>(GetDlgItem(IDC_PT_KINDS));
}

CListBox* CDlgPatientTests::Dates() const
{
    return static_cast<CListBox*>(GetDlgItem(IDC_PT_DATES));
}

int CDlgPatientTests::FetchTests(const CString& kind, std::vector<CKelmTestInfo>& tests)
{
    tests.clear();
    CKelmTestInfo filter;
    filter.m_lPatientID = m_lPatientID;
    filter.m_strTestKind = kind;
    // A patient without tests of this kind is an ordinary answer, so kdbNotFound is accepted
    // beside kdbDone; 'tests' is then empty.
    return RetryDbOperation(
        IDS_DATABASE_FAILED,
        [&] {
            CKelmTestInfo* list = nullptr;
            long count = 0;
            const int result = m_pDb->GetTestInfo(filter, list, count);
            if (result == kdbDone)
                tests.assign(list, list + count);
            // GetTestInfo sets the array to null before its checks, so this holds for failed
            // attempts too.
            delete[] list;
            return result;
        },
        {kdbDone, kdbNotFound});
}

BOOL CDlgPatientTests::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString title;
    GetWindowText(title);
    SetWindowText(title + "  -  " + m_strName);

    {
        CWaitCursor wait;
        const int count = GetListItemsCount(m_strKinds);
        for (int i = 0; i < count; ++i) {
            const CString kind = GetListItem(m_strKinds, i);
            if (kind.IsEmpty())
                continue;
            std::vector<CKelmTestInfo> tests;
            const int result = FetchTests(kind, tests);
            if (result == kdbNotFound)
                continue;
            // A failure here means the user gave up on the query, so the dialog closes instead of
            // showing a partial list.
            if (result != kdbDone) {
                EndDialog(IDCANCEL);
                return FALSE;
            }
            Kinds()->AddString(DisplayName(kind));
            m_listedKinds.push_back(kind);
        }
    }
    if (m_listedKinds.empty()) {
        MsgBox(IDS_NO_PATIENT_TESTS, MB_OK | MB_ICONINFORMATION);
        EndDialog(IDCANCEL);
        return FALSE;
    }
    Kinds()->SetCurSel(0);
    ShowKind(0);
    return TRUE;
}

void CDlgPatientTests::OnSelChangeKinds()
{
    const int selected = Kinds()->GetCurSel();
    // Selecting the shown kind again costs no query. After a failed load m_nShownKind is -1, so
    // the same kind can be picked again to retry.
    if (selected != m_nShownKind)
        ShowKind(selected);
    UpdateButtons();
}

void CDlgPatientTests::ShowKind(int index)
{
    Dates()->ResetContent();
    m_tests.clear();
    // Reset before the query: if it fails, both delete commands find no shown kind and do nothing.
    m_nShownKind = -1;
    if (index < 0 || index >= int(m_listedKinds.size())) {
        UpdateButtons();
        return;
    }
    const int result = FetchTests(m_listedKinds[size_t(index)], m_tests);
    if (result == kdbNotFound) {
        // RemoveKind calls ShowKind again. The recursion ends because each round shortens
        // m_listedKinds, and index -1 returns early above.
        RemoveKind(index);
        return;
    }
    if (result != kdbDone) {
        Kinds()->SetCurSel(-1);
        UpdateButtons();
        return;
    }
    m_nShownKind = index;
    for (const CKelmTestInfo& test : m_tests)
        Dates()->AddString(test.m_date.Format("%x %X"));
    UpdateButtons();
}

BOOL CDlgPatientTests::DeleteTestAt(int index)
{
    const long testId = m_tests[size_t(index)].m_lTestID;
    const int result =
        RetryDbOperation(IDS_DATABASE_FAILED, [&] { return m_pDb->RemoveTest(testId); }, {kdbDone, kdbNotFound});
    // A test that is no longer in the database counts as deleted, so its entry leaves the list as
    // well.
    if (result != kdbDone && result != kdbNotFound)
        return FALSE;
    m_tests.erase(m_tests.begin() + index);
    Dates()->DeleteString(UINT(index));
    return TRUE;
}

void CDlgPatientTests::OnDeleteTest()
{
    const int selected = Dates()->GetCurSel();
    if (m_nShownKind < 0 || selected < 0 || !DeleteTestAt(selected))
        return;
    if (m_tests.empty())
        RemoveKind(m_nShownKind);
    else
        UpdateButtons();
}

void CDlgPatientTests::OnDeleteKind()
{
    if (m_nShownKind < 0)
        return;
    // Works from the last test backwards. If one deletion fails, the tests already deleted stay
    // deleted and the rest remain listed.
    while (!m_tests.empty())
        if (!DeleteTestAt(int(m_tests.size()) - 1)) {
            UpdateButtons();
            return;
        }
    RemoveKind(m_nShownKind);
}

void CDlgPatientTests::RemoveKind(int index)
{
    Kinds()->DeleteString(UINT(index));
    m_listedKinds.erase(m_listedKinds.begin() + index);
    m_nShownKind = -1;
    // The following kind moves into the freed index; after the last one the previous is taken.
    // With three kinds, removing index 2 gives min(2, 1) = 1; removing the only kind gives min(0,
    // -1) = -1, which clears the selection and the dates.
    const int next = std::min(index, int(m_listedKinds.size()) - 1);
    Kinds()->SetCurSel(next);
    ShowKind(next);
}

void CDlgPatientTests::UpdateButtons()
{
    const struct {
        CListBox* list;
        int button;
    } pairs[] = {{Kinds(), IDC_PT_DELETE_KIND}, {Dates(), IDC_PT_DELETE_TEST}};
    for (const auto& p : pairs) {
        const bool enabled = p.list->GetCurSel() >= 0;
        GetDlgItem(p.button)->EnableWindow(enabled);
        // A button about to stay disabled must not remain the default one, or Enter would have no
        // working target; Cancel takes over.
        if (!enabled && LOWORD(GetDefID()) == UINT(p.button))
            SetDefID(IDCANCEL);
    }
}
