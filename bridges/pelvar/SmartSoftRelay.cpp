/*
 * Checks each copied datum for a known code, a sufficient length and a permitted sender, in that
 * order, then broadcasts its numbers as posted messages. A patient datum takes a longer path: its
 * file is written first, then the program is started, and only then is the patient message posted.
 */
#include "SmartSoftRelay.h"

#include "PermittedSender.h"
#include "resource.h"

#include "core/Paths.h"
#include "BridgeMessages.h"
#include "ResourceText.h"
#include "SmartFile.h"
#include "SmartSoftData.h"

#include "core/Clock.h"
#include "ipc/Bus.h"
#include "ipc/ProcessApi.h"
#include "ui/MessageBox.h"

namespace {

constexpr DWORD kStartSettleMs = 30;
// Any value up to 32 counts as a failed start in OnPatient, as with ShellExecute's own results.
constexpr INT_PTR kPathNotFound = 3;

} // namespace

CSmartSoftRelay::CSmartSoftRelay(const CPelvarSettings& settings)
    : m_settings(settings), m_message(RegisterWindowMessage(BridgeMessages::SmartSoftImport))
{
}

void CSmartSoftRelay::Post(WPARAM code, LPARAM value) const
{
    PostMessage(HWND_BROADCAST, m_message, code, value);
}

void CSmartSoftRelay::OnCopyData(const COPYDATASTRUCT& data, pid_t sender)
{
    // A required size of 0 drops the datum; the length check must stay ahead of the reads at fixed
    // offsets below.
    const size_t required = CSmartSoftData::RequiredSize(data.dwData);
    if (required == 0 || data.cbData < required || !data.lpData)
        return;
    // Built anew for each datum, so the settings as they stand now decide.
    if (!CPermittedSender(m_settings.SenderRestricted(), m_settings.PermittedSender()).Allows(sender))
        return;
    const auto* bytes = static_cast<const BYTE*>(data.lpData);
    switch (data.dwData) {
    case SMARTSOFT_HR_LOAD:
        Post(SMARTSOFT_HR_LOAD, LPARAM(CSmartSoftData::DoubleWord(bytes, 0)));
        Post(SMARTSOFT_BP, LPARAM(CSmartSoftData::DoubleWord(bytes, 4)));
        break;
    case SMARTSOFT_TREADMILL:
        // Two words share one value, the first in the high half: 5 and 12 give 5 * 65536 + 12 =
        // 327692.
        Post(SMARTSOFT_TREADMILL,
             LPARAM((DWORD(CSmartSoftData::Word(bytes, 0)) << 16) | CSmartSoftData::Word(bytes, 2)));
        break;
    case SMARTSOFT_PATIENT:
        OnPatient(bytes, data.cbData);
        break;
    default: // 776, 778, 781, 783
        Post(WPARAM(data.dwData), LPARAM(CSmartSoftData::Word(bytes, 0)));
        break;
    }
}

void CSmartSoftRelay::OnPatient(const BYTE* data, size_t size)
{
    const CString text = CSmartFile::Compose(SmartSoftPatientRecord::Read(data, size));
    if (!CSmartFile::Write(text)) {
        // Started without the new file, the program would take the patient of an older one.
        ShowMessageBox(ResourceText(IDS_PATIENT_FILE_FAILED) + CSmartFile::Path, nullptr, MB_OK | MB_ICONERROR);
        return;
    }
    const INT_PTR started = StartProgram();
    Sleep(kStartSettleMs);
    // Posted even when the start failed, and before the message box, which would hold it up until
    // it is closed.
    Post(SMARTSOFT_PATIENT, 0);
    if (started <= 32) {
        CString message;
        message.Format("%s %s\\%s", ResourceText(IDS_EXECUTE_FAILED).GetString(), m_settings.ProgramFolder().GetString(),
                       m_settings.ProgramName().GetString());
        ShowMessageBox(message, nullptr, MB_OK);
    }
}

INT_PTR CSmartSoftRelay::StartProgram() const
{
    const CString folder = m_settings.ProgramFolder();
    // A folder that is not absolute starts nothing; the caller then shows the error with the
    // configured folder and name.
    if (!Paths::IsAbsolute(folder))
        return kPathNotFound;
    return reinterpret_cast<INT_PTR>(
        ShellExecute(nullptr, "open", m_settings.ProgramName(), "-SmartSoft", folder, SW_SHOWMAXIMIZED));
}
