// The application's links to outside programs: the ECG patient file for Kestrow.
#include "shell/VamberApp.h"

#include "shell/EcgPatientFile.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "ipc/Process.h"
#include "ui/MessageBox.h"

#include "../../resources/Vamber/resource.h"

#include <memory>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kKelmFolder = "C:\\KELM\\";

// Deletes the patient file once Kestrow has ended: its personal data stays no longer than needed.
void DeleteWhenEnded(std::unique_ptr<CProcess> kestrow)
{
    std::thread([kestrow = std::move(kestrow)] {
        kestrow->Wait(INFINITE);
        unlink(Paths::ToHost(CEcgPatientFile::Path).c_str());
    }).detach();
}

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
        AfxMessageBox(IDS_KESTROW_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    Sleep(30);
    DeleteWhenEnded(std::move(kestrow));
    return TRUE;
}
