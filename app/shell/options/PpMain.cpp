/*
 * Edits the general settings, among them the folder of the saved tests, on a working copy that
 * SetValues fills and GetValues hands back. OnInitDialog puts the default in place of a missing
 * folder before the controls are filled. When the folder field loses the focus, the page is read
 * and the user is offered to create a folder that does not exist. The blood-pressure check boxes
 * decide which of their fields are enabled.
 */
#include "shell/options/PpMain.h"

#include "documents/dialogs/OptionControls.h"
#include "application/VamberApp.h"

#include "../../../resources/Vamber/resource.h"

#include "core/FileSystem.h"
#include "ui/ControlMessages.h"
#include "ui/DataExchange.h"
#include "ui/MessageBox.h"

namespace {

constexpr int kMaxFolderLength = 255;
constexpr int kEcgCooperationBit = 0x8; // of "Aplication Type"

// Takes off one backslash at most. The empty test comes first so that the index -1 is never read.
CString WithoutClosingBackslash(CString folder)
{
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == '\\')
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

} // namespace

BEGIN_MESSAGE_MAP(CPpMain, CPropertyPage)
    ON_CONTROL(EN_KILLFOCUS, IDC_MAIN_FOLDER, OnFolderKillFocus)
    ON_COMMAND(IDC_MAIN_BROWSE, OnBrowse)
    ON_COMMAND(IDC_MAIN_DEFAULT, OnDefault)
    ON_COMMAND(IDC_MAIN_READ_BP, OnReadBloodPress)
    ON_COMMAND(IDC_MAIN_BP_EVERY_PHASE, OnEveryPhase)
END_MESSAGE_MAP()

CPpMain::CPpMain() : CPropertyPage(IDD_PP_MAIN), m_picker(this) {}

void CPpMain::GetValues(Values& values) const
{
    values = m_values;
    if (values.folder.IsEmpty() || values.folder[values.folder.GetLength() - 1] != '\\')
        values.folder += '\\';
}

bool CPpMain::FolderExists(const CString& folder)
{
    const CString path = WithoutClosingBackslash(folder);
    return !path.IsEmpty() && FileSystem::IsDirectory(path);
}

bool CPpMain::MakeFolder(const CString& folder)
{
    // Every folder above first, then the folder itself; failures on the way show at the end.
    const CString path = WithoutClosingBackslash(folder);
    // Each backslash ends one parent: for D:\Tests\New the loop checks D: and D:\Tests, and the
    // last step makes New. CreateDirectory makes a single level, so a parent has to exist before
    // its child.
    for (int at = path.Find('\\'); at >= 0; at = path.Find('\\', at + 1)) {
        const CString part = path.Left(at);
        if (!part.IsEmpty() && !FolderExists(part))
            CreateDirectory(part + '\\');
    }
    if (!FolderExists(path))
        CreateDirectory(path);
    return FolderExists(path);
}

// Each range check directly follows the exchange of its field, so that a failure is tied to that
// control. Hidden controls take part as well, which is how their values come back unchanged.
void CPpMain::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MAIN_FOLDER, m_values.folder);
    DDV_MaxChars(pDX, m_values.folder, kMaxFolderLength);
    DDX_Radio(pDX, IDC_MAIN_JAEGER, m_values.treadmillFormula);
    DDX_Text(pDX, IDC_MAIN_SAMPLES, m_values.sampleCount);
    DDV_MinMaxInt(pDX, m_values.sampleCount, 1, 32);
    DDX_Text(pDX, IDC_MAIN_O2_DIVIDER, m_values.o2Divider);
    DDV_MinMaxDouble(pDX, m_values.o2Divider, -300.0, 300.0);
    DDX_Text(pDX, IDC_MAIN_CO2_DIVIDER, m_values.co2Divider);
    DDV_MinMaxDouble(pDX, m_values.co2Divider, -300.0, 300.0);
    DDX_Text(pDX, IDC_MAIN_RISE_DIVIDER, m_values.riseO2Divider);
    DDX_Check(pDX, IDC_MAIN_READ_SPO2, m_values.readSpO2);
    DDX_Check(pDX, IDC_MAIN_VALVE_SYSTEM, m_values.valveSystem);
    DDX_Check(pDX, IDC_MAIN_RADIO_SYSTEM, m_values.radioSystem);
    DDX_Check(pDX, IDC_MAIN_READ_BP, m_values.readBloodPress);
    DDX_Text(pDX, IDC_MAIN_BP_MINUTES, m_values.bpMinutes);
    DDV_MinMaxInt(pDX, m_values.bpMinutes, 1, 100);
    DDX_Check(pDX, IDC_MAIN_BP_EVERY_PHASE, m_values.bpEveryPhase);
    DDX_Check(pDX, IDC_MAIN_SMARTSOFT, m_values.smartSoftCooperation);
}

BOOL CPpMain::OnInitDialog()
{
    const CVamberApp& app = theApp();
    m_strDefaultFolder.LoadString(IDS_TEST_RESULTS_PATH);
    // This must come before the base call, which copies m_values into the controls. The folder
    // remembered here is the one OnFolderKillFocus returns to when the user declines to create a
    // new one.
    if (!FolderExists(m_values.folder))
        m_values.folder = m_strDefaultFolder;
    m_strFolderAtOpening = m_values.folder;
    CPropertyPage::OnInitDialog();

    if (app.m_nUserLevel != USER_LEVEL_SERVICE)
        OptionControls::Show(*this, {IDC_MAIN_SAMPLES, IDC_MAIN_SAMPLES_LABEL}, false);
    // The dividers and the three-way valve are set elsewhere; their values pass through.
    OptionControls::Show(*this,
                         {IDC_MAIN_O2_DIVIDER_LABEL, IDC_MAIN_O2_DIVIDER, IDC_MAIN_CO2_DIVIDER,
                          IDC_MAIN_CO2_DIVIDER_LABEL, IDC_MAIN_RISE_DIVIDER_LABEL, IDC_MAIN_RISE_DIVIDER,
                          IDC_MAIN_VALVE_SYSTEM},
                         false);
    OptionControls::Show(*this, {IDC_MAIN_SMARTSOFT}, (app.m_nAplicationType & kEcgCooperationBit) != 0);
    // The handler reads the check box itself, so it can run only after the base call has set it.
    OnReadBloodPress();
    return TRUE;
}

void CPpMain::OnFolderKillFocus()
{
    // UpdateData reads and checks the whole page, not just the folder, so a bad value in another
    // field also ends the handler here.
    if (!UpdateData(TRUE) || FolderExists(m_values.folder))
        return;
    // No and Cancel do the same: both bring back the folder from the opening of the page.
    if (AfxMessageBox(IDS_FOLDER_MISSING_ASK, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) {
        m_values.folder = m_strFolderAtOpening;
        SetDlgItemText(IDC_MAIN_FOLDER, m_values.folder);
        return;
    }
    CString text;
    if (MakeFolder(m_values.folder)) {
        text.LoadString(IDS_FOLDER_MADE);
        text += m_values.folder;
    } else {
        CString hint;
        text.LoadString(IDS_FOLDER_MAKE_FAILED);
        hint.LoadString(IDS_FOLDER_DRIVE_HINT);
        text += m_values.folder + hint;
    }
    AfxMessageBox(text, MB_OK);
}

void CPpMain::OnBrowse()
{
    if (!UpdateData(TRUE))
        return;
    CString caption;
    caption.LoadString(IDS_CHOOSE_RESULTS_FOLDER);
    m_picker.SetCaption(caption);
    // The picker starts at the application's current folder, not at the text in the field. Its
    // result goes to the control alone and reaches m_values with the next UpdateData(TRUE), as the
    // default folder does too.
    m_picker.SetFolder(theApp().m_strPathName);
    if (m_picker.Show())
        SetDlgItemText(IDC_MAIN_FOLDER, m_picker.GetFolder());
}

void CPpMain::OnDefault() { SetDlgItemText(IDC_MAIN_FOLDER, m_strDefaultFolder); }

void CPpMain::OnReadBloodPress()
{
    const bool read = OptionControls::IsChecked(*this, IDC_MAIN_READ_BP);
    OptionControls::Enable(*this, {IDC_MAIN_BP_MINUTES, IDC_MAIN_BP_MINUTES_LABEL, IDC_MAIN_BP_EVERY_PHASE}, read);
    // The order matters: the minutes were just enabled with the rest, and OnEveryPhase disables
    // them again if a reading is taken in every phase. Calling it with the readings off would
    // enable the minutes.
    if (read)
        OnEveryPhase();
}

void CPpMain::OnEveryPhase()
{
    OptionControls::Enable(*this, {IDC_MAIN_BP_MINUTES, IDC_MAIN_BP_MINUTES_LABEL},
                           !OptionControls::IsChecked(*this, IDC_MAIN_BP_EVERY_PHASE));
}
