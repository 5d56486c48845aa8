/*
 * Controls another program through its window: a handle is looked up by window class, then
 * synchronous messages query, start and stop the acquisition. The acquisition methods find or
 * start that program themselves, whereas the heart rate and report calls use the handle found
 * last, so one of the former must have succeeded before. The contacted flag records whether there
 * is anything to release at the end.
 */
#include "CardiaxLink.h"

#include "resource.h"

#include "core/Paths.h"
#include "ResourceText.h"

#include "core/Clock.h"
#include "ipc/Clipboard.h"
#include "ipc/ProcessApi.h"

#include <cstring>

CCardiaxLink::CCardiaxLink(CWnd& owner, const CString& folder)
    : m_owner(owner), m_folder(folder), m_format(RegisterClipboardFormat(ClipboardFormat))
{
}

LRESULT CCardiaxLink::Send(UINT message)
{
    return SendMessage(m_cardiax, message, 0, 0);
}

void CCardiaxLink::CannotFind()
{
    if (m_errorShown)
        return;
    // Set before the box opens, so the message appears at most once for this object, however often
    // a caller retries.
    m_errorShown = true;
    m_owner.MessageBox(ResourceText(IDS_CANNOT_FIND_CARDIAX));
}

bool CCardiaxLink::FindCardiax()
{
    // The handle is looked up afresh on each call, since the window may have closed since the last
    // one.
    m_contacted = false;
    m_cardiax = FindWindow(WindowClass, nullptr);
    m_contacted = m_cardiax != nullptr;
    return m_contacted;
}

bool CCardiaxLink::StartCardiax()
{
    // The program is taken from the configured folder only, by its absolute path; a folder that
    // is empty or relative would start whatever lies in the current folder.
    const bool started = Paths::IsAbsolute(m_folder) &&
                         UINT_PTR(ShellExecute(m_owner.GetSafeHwnd(), "open", Program, Parameters, m_folder,
                                               SW_SHOWNORMAL)) > 32;
    if (!started) {
        CannotFind();
        return false;
    }
    // Up to 100 waits of 100 ms, so the caller can be blocked for about 10 seconds.
    for (int i = 0; i < AppearTries; ++i) {
        Sleep(StepMs);
        if ((m_cardiax = FindWindow(WindowClass, nullptr)))
            break;
    }
    if (!m_cardiax) {
        CannotFind();
        return false;
    }
    // Behind Tombel, so that Tombel's digits stay visible. The platform restacks only its own
    // program's windows; Cardiax is contacted either way.
    if (CWnd* cardiax = CWnd::FromHandle(m_cardiax))
        cardiax->SetWindowPos(&m_owner, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_contacted = true;
    return true;
}

bool CCardiaxLink::FindOrStartCardiax()
{
    return FindCardiax() || StartCardiax();
}

bool CCardiaxLink::EnsureAcquisition()
{
    if (!FindOrStartCardiax())
        return false;
    // Start is sent only when the query answers that nothing is running.
    return Send(QueryState) != 0 || Send(Start) != 0;
}

bool CCardiaxLink::StopAcquisition()
{
    if (!FindOrStartCardiax())
        return false;
    // An acquisition that is not running counts as stopped. After a refused stop, the pause below
    // spaces out a caller's repeated attempts.
    if (Send(QueryState) == 0 || Send(Stop) != 0)
        return true;
    Sleep(StepMs);
    return false;
}

bool CCardiaxLink::ReleaseCardiax()
{
    // Without an earlier contact there is nothing to release, which counts as success.
    if (!m_contacted)
        return true;
    if (!FindCardiax())
        return false;
    if (Send(QueryState) != 0 && Send(Stop) == 0)
        return false;
    Sleep(StepMs);
    // Posted and not sent, so the result tells only that the message was queued.
    return PostMessage(m_cardiax, Release, 0, 0) != FALSE;
}

int CCardiaxLink::QueryHeartRate()
{
    return int(Send(GetHr));
}

CCardiaxLink::CopyResult CCardiaxLink::CopyReport(CCardiaxReport& report)
{
    if (m_format == 0)
        return CopyResult::Retry;
    // The send returns once the message is handled, so a 0 means the clipboard can be read now.
    if (Send(CopyReportMsg) != 0)
        return CopyResult::NothingRead;
    if (!OpenClipboard(nullptr))
        return CopyResult::NothingRead;
    CopyResult result = CopyResult::NothingRead;
    if (HGLOBAL block = GetClipboardData(m_format)) {
        const SIZE_T size = GlobalSize(block);
        if (const auto* bytes = static_cast<const char*>(GlobalLock(block))) {
            // The text ends at its zero or, without one, at the end of the block.
            const std::string_view text(bytes, strnlen(bytes, size));
            if (size > MaxReportBytes)
                result = CopyResult::NothingRead;
            else if (text.empty())
                result = CopyResult::Retry;
            else if (report.ParseReport(text))
                result = CopyResult::Read;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return result;
}
