// CVamberApp's commands of the main window (the message map), the status texts and the links to
// outside programs that the start uses.
#include "shell/VamberApp.h"

#include "core/Resources.h"
#include "documents/VamberDoc.h"
#include "patient/PatientData.h"
#include "shell/DlgAboutProgram.h"
#include "shell/MainFrame.h"
#include "shell/PelvarPatientFile.h"
#include "ui/DocTemplate.h"
#include "ui/Document.h"
#include "ui/FileDialog.h"
#include "ui/MDIChildWnd.h"
#include "ui/MessageBox.h"
#include "ui/PlatformIds.h"
#include "ui/WaitCursor.h"
#include "utilities/Interface.h"

#include "../../resources/Vamber/resource.h"

#include <memory>

namespace {

// The patient data dialog with every field editable, and its form while a test is open.
constexpr int kAllFieldsEditable = 0xFF;
constexpr int kRestrictedForm = 0;

// Users who may change every field of the patient while a test is open.
bool MayEditOpenTestPatient(int userLevel)
{
    return userLevel == 10 || userLevel == 20 || userLevel == 101;
}

} // namespace

BEGIN_MESSAGE_MAP(CVamberApp, CKelmApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_TEST_LABORATORY, OnTestLaboratory)
    ON_UPDATE_COMMAND_UI(ID_TEST_LABORATORY, OnUpdateNewTest)
    ON_COMMAND(ID_TEST_FIELD, OnTestField)
    ON_UPDATE_COMMAND_UI(ID_TEST_FIELD, OnUpdateNewTest)
    ON_COMMAND(ID_CALIBRATION_VOLUME, OnCalibrationVolume)
    ON_UPDATE_COMMAND_UI(ID_CALIBRATION_VOLUME, OnUpdateCalibration)
    ON_COMMAND(ID_CALIBRATION_GASES, OnCalibrationGases)
    ON_UPDATE_COMMAND_UI(ID_CALIBRATION_GASES, OnUpdateCalibration)
    ON_COMMAND(ID_PATIENT_DATA, OnPatientData)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_PATIENT_NEW, OnPatientNew)
    ON_UPDATE_COMMAND_UI(ID_PATIENT_NEW, OnUpdatePatientNew)
END_MESSAGE_MAP()

// ------------------------------------------------------------------------------- commands

void CVamberApp::OnAppAbout()
{
    CDlgAboutProgram dialog;
    dialog.DoModal();
}

void CVamberApp::OnFileOpen()
{
    CString filter;
    if (CDocTemplate* tmpl = GetDocTemplate(TEST_KIND_ONLINE)) {
        CString name, ext;
        tmpl->GetDocString(name, CDocTemplate::filterName);
        tmpl->GetDocString(ext, CDocTemplate::filterExt);
        filter = name + "|*" + ext + "||";
    }
    // Opens in the results folder.
    CString proposed = m_strPathName;
    if (!proposed.IsEmpty() && proposed[proposed.GetLength() - 1] != '\\')
        proposed += '\\';
    proposed += ".vmr";
    CFileDialog dialog(TRUE, nullptr, proposed, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, m_pMainWnd);
    CString title;
    title.LoadString(AFX_IDS_OPENFILE);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() == IDOK)
        OpenTestFile(dialog.GetPathName());
}

void CVamberApp::OnPatientNew()
{
    auto patient = std::make_unique<CPatientData>();
    if (patient->New())
        SetPatient(patient.release());
}

void CVamberApp::OnUpdatePatientNew(CCmdUI* pCmdUI) { pCmdUI->Enable(!(m_nState & VS_TEST_OPEN)); }

void CVamberApp::OnPatientData()
{
    if (!m_pPatient || !m_pPatient->Valid()) {
        OnPatientNew();
        return;
    }
    if (!(m_nState & VS_TEST_OPEN)) {
        m_pPatient->Edit(kAllFieldsEditable, nullptr);
        return;
    }
    if (!MayEditOpenTestPatient(m_nUserLevel)) {
        m_pPatient->Edit(kRestrictedForm, nullptr);
        return;
    }
    int result = 0;
    m_pPatient->Edit(kAllFieldsEditable, &result);
    if (result == 1 && m_pMainWnd) {
        // The open test takes the edited patient, then the title follows.
        m_pMainWnd->PostMessage(WM_COMMAND, ID_NOTIFY_PATIENT_EDITED, 0);
        m_pMainWnd->PostMessage(WM_COMMAND, ID_NOTIFY_PATIENT_CHANGED, 0);
    }
}

void CVamberApp::OnTestLaboratory() { NewTestDocument(TEST_KIND_ONLINE); }

void CVamberApp::OnTestField() { NewTestDocument(TEST_KIND_OFFLINE); }

void CVamberApp::OnCalibrationVolume() { NewTestDocument(TEST_KIND_CALIB_SPIRO); }

void CVamberApp::OnCalibrationGases() { NewTestDocument(TEST_KIND_CALIB_GAS); }

// A calibration needs no patient, only the measuring unit to itself.
void CVamberApp::OnUpdateCalibration(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_bDocOpen); }

void CVamberApp::OnUpdateNewTest(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_bDocOpen && m_pPatient && m_pPatient->Valid());
}

CDocument* CVamberApp::NewTestDocument(int templateIndex)
{
    CDocTemplate* tmpl = GetDocTemplate(templateIndex);
    if (!tmpl)
        return nullptr;
    CDocument* doc = nullptr;
    {
        CWaitCursor wait;
        doc = tmpl->OpenDocumentFile(nullptr, TRUE);
    }
    if (auto* test = dynamic_cast<CVamberDoc*>(doc))
        test->OnNewTest();
    // A test that cannot start (no calibration) closes itself in OnNewTest.
    POSITION pos = tmpl->GetFirstDocPosition();
    while (pos)
        if (tmpl->GetNextDoc(pos) == doc)
            return doc;
    return nullptr;
}

// ------------------------------------------------------------------------------- status and links

BOOL CVamberApp::ImportPelvarPatient(CPatientData& patient)
{
    CString text;
    if (!CPelvarPatientFile::ReadAndDelete(text) || !CPelvarPatientFile::Parse(text, patient)) {
        MsgBox(IDS_SMARTFILE_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

void CVamberApp::SetUILanguage(WORD primary, WORD)
{
    switch (primary) {
    case Resources::Polish:
    case Resources::English:
    case Resources::Hungarian:
        Resources::SetLanguage(Resources::Language(primary));
        break;
    default:
        break; // the system's language stays
    }
}

void CVamberApp::ShowStatusText(UINT id)
{
    CString text;
    text.LoadString(id);
    {
        CSingleLock lock(&m_csShared, TRUE);
        m_strStatus = text;
    }
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
        m_pMainWnd->PostMessage(WM_COMMAND, ID_NOTIFY_STATUS_TEXT, 0);
}

void CVamberApp::SetStatusMessage(UINT id)
{
    if (CMainFrame* frame = GetMainFrame())
        frame->SetMessageText(id);
}

BOOL CVamberApp::HasActiveChild() const
{
    const CMainFrame* frame = GetMainFrame();
    return frame && frame->GetSafeHwnd() && frame->MDIGetActive() != nullptr;
}
