#include "DtbManager.h"

#include "DtbLinkDlg.h"
#include "DtbPatient.h"
#include "DtbProtocol.h"

#include "core/Archive.h"
#include "core/MemFile.h"

using namespace DtbProtocol;

namespace {

// The archive of a test to save grows in steps of 32 KB, through a 4096-byte buffer.
constexpr UINT kGrowBytes = 32 * 1024;
constexpr int kArchiveBuffer = 4096;

// Runs the dialog and closes the program. The dialog ends with 1, 2 or 3 (Cancel is IDCANCEL,
// 2); anything else, as a dialog that could not be made (-1), is a failure.
int RunExchange(CDtbLinkDlg& dialog)
{
    const INT_PTR result = dialog.DoModal();
    dialog.StopDatabaseProgram();
    return result == DTB_DONE || result == DTB_CANCELLED ? int(result) : DTB_FAILED;
}

} // namespace

CDtbManager::CDtbManager() = default;

CDtbManager::~CDtbManager() = default;

CDtbManager& CDtbManager::operator=(const CDtbManager&)
{
    return *this;
}

int CDtbManager::SelectPatient(CDtbPatient*& patient)
{
    patient = nullptr;
    CDtbLinkDlg dialog(WM_DTB_SELECT_PATIENT);
    const int result = RunExchange(dialog);
    if (result != DTB_DONE)
        return result;
    patient = dialog.DetachPatient();
    return patient ? DTB_DONE : DTB_FAILED;
}

int CDtbManager::SaveTest(CObject* record)
{
    CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE, kGrowBytes);
    try {
        CArchive ar(&file, CArchive::store, kArchiveBuffer);
        ar << record;
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return DTB_FAILED;
    }
    HGLOBAL block = file.Detach();
    if (!block)
        return DTB_FAILED;
    CDtbLinkDlg dialog(WM_DTB_SAVE_TEST, block);
    return RunExchange(dialog);
}

int CDtbManager::IsInstalled()
{
    // The dialog is never shown: it only starts and stops the program.
    CDtbLinkDlg dialog(WM_DTB_SELECT_PATIENT);
    if (!dialog.StartDatabaseProgram())
        return 0;
    const UINT format = dialog.AskClipboardFormat();
    dialog.StopDatabaseProgram();
    return format ? 1 : 0;
}
