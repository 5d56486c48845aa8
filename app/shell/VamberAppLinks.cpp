// The application's links to outside programs: the ECG patient file for Kestrow, the test with an
// ECG system through the Quenor bridge, and the patient chosen in the patient-database program.
#include "application/VamberApp.h"

#include "BridgeMessages.h"
#include "DtbManager.h"
#include "DtbPatient.h"
#include "patient/PatientData.h"
#include "shell/EcgPatientFile.h"
#include "shell/MainFrame.h"
#include "ui/DocManager.h"
#include "ui/WaitCursor.h"
#include "utilities/Text.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "ipc/Process.h"
#include "ui/MessageBox.h"

#include "../../resources/Vamber/resource.h"

#include <memory>

#include <unistd.h>

namespace {

constexpr const char* kKelmFolder = "C:\\KELM\\";

// "Aplication Type" bit: an ECG system is linked through the Quenor bridge.
constexpr int kAppEcgSystem = 0x8;
// The patient data dialog with every field editable.
constexpr int kAllFieldsEditable = 0xFF;

// Results of the database program's patient selection.
constexpr int kSelectDone = 1;
constexpr int kSelectFailed = 3;

} // namespace

BOOL CVamberApp::WriteEcgPatientFile()
{
    if (!m_pPatient || !CEcgPatientFile::Write(CEcgPatientFile::Compose(*m_pPatient))) {
        AfxMessageBox(IDS_ECG_FILE_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // By absolute path and without arguments: no shell and no search of PATH.
    auto kestrow = CProcess::Start(CString(kKelmFolder) + "Kestrow.exe", {}, kKelmFolder, SW_SHOWMINIMIZED);
    if (!kestrow) {
        // Nobody will take the patient's data: it does not stay on disk.
        unlink(Paths::ToHost(CEcgPatientFile::Path).c_str());
        AfxMessageBox(IDS_KESTROW_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    Sleep(30);
    m_pKestrowWatch = std::make_unique<CKestrowWatch>(std::move(kestrow), Paths::ToHost(CEcgPatientFile::Path));
    return TRUE;
}

void CVamberApp::OnTestWithEcg()
{
    if (!WriteEcgPatientFile())
        return;
    CMainFrame* frame = GetMainFrame();
    if (!CMainFrame::IsQuenorRunning()) {
        // By absolute path and without arguments: no shell and no search of PATH.
        auto quenor = CProcess::Start(CString(kKelmFolder) + "Quenor.exe", {}, kKelmFolder, SW_SHOWMINIMIZED);
        if (!quenor) {
            AfxMessageBox(IDS_QUENOR_FAILED, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        Sleep(30);
        if (frame)
            frame->AdoptQuenor(std::move(quenor));
    }
    // The ECG system drives the load: the ergometer follows it, not a programme of its own.
    BeginEcgLoadSession();
    m_bEcgTest = TRUE;
    if (frame)
        frame->OnWelchImport(WELCH_RESET, 0);
    if (!m_bDocOpen && !(m_pPatient && m_pPatient->Valid() && NewTestDocument(TEST_KIND_ONLINE)))
        EndEcgLoadSession(); // no test for the ECG system to drive
}

void CVamberApp::OnTestCardiacOutput()
{
    // The ECG system takes the patient first, as for a test with ECG; when it cannot, the failure
    // has been said and no test opens.
    if (m_nCOWithEkg == 1 && !WriteEcgPatientFile())
        return;
    NewTestDocument(TEST_KIND_CARDIAC_OUTPUT);
}

void CVamberApp::OnUpdateTestWithEcg(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(MayStartNewTest() && (m_nAplicationType & kAppEcgSystem));
}

BOOL CVamberApp::CloseAllDocumentsChecked()
{
    CDocManager* manager = AfxGetDocManager();
    if (!manager)
        return TRUE;
    if (!manager->SaveAllModified())
        return FALSE;
    manager->CloseAllDocuments(FALSE);
    return TRUE;
}

void CVamberApp::ShowPatientStatus()
{
    if (!m_pPatient)
        ShowStatusText(IDS_SELECT_PATIENT_STATUS);
    else if (!HasActiveChild())
        ShowStatusText(IDS_SELECT_TEST_STATUS);
    else
        ShowStatusText(IDS_STATUS_BLANK);
}

void CVamberApp::OnSelectPatient()
{
    if (!m_bDatabaseInstalled) {
        ShowPatientStatus();
        return;
    }
    ShowStatusText(IDS_STATUS_BLANK);
    const auto toFront = [this] {
        if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
            m_pMainWnd->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    };
    {
        CWaitCursor wait;
        CDtbPatient* chosen = nullptr;
        const int result = CDtbManager().SelectPatient(chosen);
        std::unique_ptr<CDtbPatient> record(chosen);
        if (result == kSelectDone && record) {
            auto patient = std::make_unique<CPatientData>();
            patient->m_strLastName = ProperString(record->m_strLastName);
            patient->m_strFirstName = ProperString(record->m_strFirstName);
            patient->m_dateOfBirth = record->m_dtBirthDate;
            patient->m_nHeight = record->m_wHeight;
            patient->m_dWeight = record->m_dWeight;
            patient->SetFemale(record->m_dwSex == 1);
            record.reset();
            bool accepted = true;
            if (!patient->Valid()) {
                toFront();
                ShowStatusText(IDS_VERIFY_PATIENT_STATUS);
                int edited = 0;
                patient->Edit(kAllFieldsEditable, &edited);
                accepted = edited == 1;
            }
            if (accepted && CloseAllDocumentsChecked()) {
                SetPatient(patient.release());
                toFront();
                return;
            }
        } else if (result == kSelectFailed) {
            AfxMessageBox(IDS_SELECT_PATIENT_FAILED, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    toFront();
    ShowPatientStatus();
}

void CVamberApp::OnUpdateSelectPatient(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bDatabaseInstalled && !HasActiveChild()); }
