/*
 * Lets the user choose how the ergometer takes part in a test and keeps the choice in members
 * until the caller reads it back. SetValues comes first, since OnInitDialog fills the lists and
 * restores the saved mode from those members. The three check boxes exclude one another: their
 * handlers go through ApplyCheck and then record the mode and the flags, which GetValues packs
 * into the load-source bits with the phase choice.
 */
#include "shell/options/PpErgometer.h"

#include "documents/dialogs/OptionControls.h"


#include "../../../resources/Vamber/resource.h"

#include "ui/ComboBox.h"
#include "ui/ControlMessages.h"
#include "ui/DataExchange.h"

#include <iterator>

namespace {
// Bits of "LoadSource" that the page rebuilds.
constexpr int kLoadInUse = 0x1, kPhasesBefore = 0x2, kPhasesAfter = 0x4, kWaitForReader = 0x8;
} // namespace

// The position in this table is also the position in the driven list, because OnInitDialog adds
// the names in this order, so the list must not sort them. The type codes follow no order:
// position 3 is type 51, position 7 is type 3.
const CPpErgometer::DrivenModel CPpErgometer::kDrivenModels[] = {
    {0, IDS_ERGO_NONE},          {1, IDS_ERGO_HPCOSMOS},      {2, IDS_ERGO_T2000},  {51, IDS_ERGO_MONARK839},
    {52, IDS_ERGO_MONARK829},    {53, IDS_ERGO_ERGOSANA_P10}, {54, IDS_ERGO_VLT100}, {3, IDS_ERGO_Q418C},
    {55, IDS_ERGO_KTR90},        {4, IDS_ERGO_Q418A},         {5, IDS_ERGO_TRACKMASTER},
};
const int CPpErgometer::kDrivenModelCount = int(std::size(kDrivenModels));

int CPpErgometer::TypeOfIndex(int index)
{
    return index >= 1 && index < kDrivenModelCount ? kDrivenModels[index].type : 0;
}

int CPpErgometer::IndexOfType(int type)
{
    // Entry 0 is not searched, as 0 is also the answer for an unknown code: type 55 gives 8, type
    // 99 gives 0.
    for (int i = 1; i < kDrivenModelCount; ++i)
        if (kDrivenModels[i].type == type)
            return i;
    return 0;
}

BEGIN_MESSAGE_MAP(CPpErgometer, CPropertyPage)
    ON_COMMAND(IDC_ERGO_LISTENING, OnListening)
    ON_COMMAND(IDC_ERGO_KELM_CONTROL, OnKelmControl)
    ON_COMMAND(IDC_ERGO_NO_ERGOMETER, OnNoErgometer)
    ON_CONTROL(CBN_SELCHANGE, IDC_ERGO_LOAD_LIST, OnLoadListChange)
    ON_CONTROL(CBN_SELCHANGE, IDC_ERGO_DRIVEN_LIST, OnDrivenListChange)
END_MESSAGE_MAP()

CPpErgometer::CPpErgometer() : CPropertyPage(IDD_PP_ERGOMETER) {}

void CPpErgometer::SetValues(int loadSource, int ergometerType, int driverType, int cooperationMode, int loadType)
{
    // The before bit wins when both are set: 0x6 gives 0, 0x4 gives 1 and 0x9 gives 2.
    m_nPhases = (loadSource & kPhasesBefore) ? 0 : (loadSource & kPhasesAfter) ? 1 : 2;
    m_nErgometerType = ergometerType;
    m_nDriverType = driverType;
    m_nCooperationMode = cooperationMode;
    m_nLoadType = loadType;
}

// Any set check box gives 0x1, so listening without a phase choice gives 0x1 | 0x8 = 0x9, and no
// ergometer with the phases after the test gives 0x1 | 0x4 = 0x5.
void CPpErgometer::GetValues(int& loadSource, int& ergometerType, int& driverType, int& cooperationMode,
                             int& loadType) const
{
    // Rebuilt from nothing: the other bits of the old value are not this page's to keep.
    loadSource = (m_bControlActive ? kLoadInUse : 0) | (m_nPhases == 0 ? kPhasesBefore : 0) |
                 (m_nPhases == 1 ? kPhasesAfter : 0) | (m_bListening ? kWaitForReader : 0);
    ergometerType = m_nErgometerType;
    driverType = m_nDriverType;
    cooperationMode = m_nCooperationMode;
    loadType = m_nLoadType;
}

void CPpErgometer::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // The radio group takes -1 for no selection while the page keeps 2 for it, so the value is
    // translated before the exchange and back after it.
    int phases = m_nPhases == 2 ? -1 : m_nPhases;
    DDX_Radio(pDX, IDC_ERGO_PHASES_BEFORE, phases);
    m_nPhases = phases < 0 ? 2 : phases;
    DDX_Radio(pDX, IDC_ERGO_LOAD_RUN, m_nLoadType);
}

BOOL CPpErgometer::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    auto* loadList = static_cast<CComboBox*>(GetDlgItem(IDC_ERGO_LOAD_LIST));
    auto* drivenList = static_cast<CComboBox*>(GetDlgItem(IDC_ERGO_DRIVEN_LIST));
    CString text;
    for (UINT id : {IDS_ERGO_NONE, IDS_ERGO_VLT100}) {
        text.LoadString(id);
        loadList->AddString(text);
    }
    loadList->SetCurSel(m_nErgometerType);
    for (const DrivenModel& model : kDrivenModels) {
        text.LoadString(model.nameId);
        drivenList->AddString(text);
    }
    drivenList->SetCurSel(IndexOfType(m_nDriverType));

    // All dependent controls start disabled; the handler of the saved mode then enables its own.
    // In mode 0 they stay disabled until a box is checked.
    OptionControls::Enable(*this, {IDC_ERGO_LOAD_LIST, IDC_ERGO_DRIVEN_LIST, IDC_ERGO_PHASES_BEFORE, IDC_ERGO_PHASES_AFTER},
                           false);
    switch (m_nCooperationMode) {
    case 1:
        // Checking a box from code sends no click command, so the handler is called directly to
        // set the flags and enable the list.
        CheckDlgButton(IDC_ERGO_LISTENING, BST_CHECKED);
        OnListening();
        break;
    case 2:
        CheckDlgButton(IDC_ERGO_KELM_CONTROL, BST_CHECKED);
        OnKelmControl();
        break;
    case 3:
        CheckDlgButton(IDC_ERGO_NO_ERGOMETER, BST_CHECKED);
        OnNoErgometer();
        break;
    default:
        break;
    }
    return TRUE;
}

// While one box is set the other two are disabled, so it must be cleared before another mode can
// be chosen. That is why clearing a box can simply mean mode 0. A 0 for own2 fills the place of a
// control the mode does not have.
bool CPpErgometer::ApplyCheck(int check, int own1, int own2, int other1, int other2)
{
    const bool set = OptionControls::IsChecked(*this, check);
    OptionControls::Enable(*this, {own1, own2}, set);
    OptionControls::Enable(*this, {other1, other2}, !set);
    return set;
}

void CPpErgometer::OnListening()
{
    const bool set = ApplyCheck(IDC_ERGO_LISTENING, IDC_ERGO_LOAD_LIST, 0, IDC_ERGO_KELM_CONTROL, IDC_ERGO_NO_ERGOMETER);
    m_nCooperationMode = set ? 1 : 0;
    m_bControlActive = set;
    m_bListening = set;
}

void CPpErgometer::OnKelmControl()
{
    const bool set = ApplyCheck(IDC_ERGO_KELM_CONTROL, IDC_ERGO_DRIVEN_LIST, 0, IDC_ERGO_NO_ERGOMETER, IDC_ERGO_LISTENING);
    m_nCooperationMode = set ? 2 : 0;
    m_bControlActive = set;
}

void CPpErgometer::OnNoErgometer()
{
    const bool set = ApplyCheck(IDC_ERGO_NO_ERGOMETER, IDC_ERGO_PHASES_BEFORE, IDC_ERGO_PHASES_AFTER,
                                IDC_ERGO_KELM_CONTROL, IDC_ERGO_LISTENING);
    m_nCooperationMode = set ? 3 : 0;
    m_bControlActive = set;
}

void CPpErgometer::OnLoadListChange()
{
    m_nErgometerType = static_cast<CComboBox*>(GetDlgItem(IDC_ERGO_LOAD_LIST))->GetCurSel();
}

// With nothing selected GetCurSel gives -1, which TypeOfIndex turns into type 0.
void CPpErgometer::OnDrivenListChange()
{
    // Kept in the page only: the choice reaches the settings with the sheet's OK, never on Cancel.
    m_nDriverType = TypeOfIndex(static_cast<CComboBox*>(GetDlgItem(IDC_ERGO_DRIVEN_LIST))->GetCurSel());
}
