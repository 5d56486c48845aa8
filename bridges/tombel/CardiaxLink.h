// Tombel's hold on the outside Cardiax PC-ECG program: finds its window (class "TombelGrFrame") or
// starts it from its folder, starts and stops its acquisition, asks its heart rate and has it put
// its measurement report on the clipboard in the private format "tombel". Every message goes to
// Cardiax's window with wParam and lParam 0; the waits block the caller's loop.
#pragma once

#include "CardiaxReport.h"

#include "ui/Wnd.h"

#include <string_view>

class CCardiaxLink {
public:
    static constexpr const char* WindowClass = "TombelGrFrame";
    static constexpr const char* Program = "wintombel32.exe";
    static constexpr const char* Parameters = " -auto";
    static constexpr const char* ClipboardFormat = "tombel";
    // The messages, offsets from WM_USER; the last three follow a base of WM_USER + 0x14.
    static constexpr UINT QueryState = WM_USER + 1;  // non-zero: acquisition running
    static constexpr UINT GetHr = WM_USER + 3;       // the current heart rate
    static constexpr UINT CopyReportMsg = WM_USER + 8; // 0: the report is on the clipboard
    static constexpr UINT CommandBase = WM_USER + 0x14;
    static constexpr UINT Start = CommandBase + 1; // non-zero: started
    static constexpr UINT Stop = CommandBase + 2;  // non-zero: stopped
    static constexpr UINT Release = CommandBase + 3; // posted
    static constexpr DWORD StepMs = 100;
    static constexpr int AppearTries = 100;
    // A report block above this size is refused (a report holds a few kilobytes).
    static constexpr SIZE_T MaxReportBytes = 64 * 1024;

    enum class CopyResult {
        Retry,      // nothing to read yet (an empty text): the caller tries again
        NothingRead, // Cardiax has no report, or the clipboard holds none usable
        Read,       // a report was parsed into the report object
    };

    // 'owner' is Tombel's window (message boxes, Z order); 'folder' the setting "TombelPath".
    CCardiaxLink(CWnd& owner, const CString& folder);

    bool FindOrStartCardiax();
    bool EnsureAcquisition();
    bool StopAcquisition();
    // When the window goes: stops the acquisition and releases Cardiax, only when Cardiax was
    // contacted and its window is still there (it is never started for this).
    bool ReleaseCardiax();
    // The heart rate Cardiax shows (after EnsureAcquisition).
    int QueryHeartRate();
    // One attempt to fetch the report into 'report'.
    CopyResult CopyReport(CCardiaxReport& report);

    bool Contacted() const { return m_contacted; }

private:
    // Finds the window only; sets the contacted flag when found.
    bool FindCardiax();
    bool StartCardiax();
    LRESULT Send(UINT message);
    void CannotFind();

    CWnd& m_owner;
    const CString& m_folder;
    UINT m_format;
    HWND m_cardiax = nullptr;
    bool m_contacted = false;
    bool m_errorShown = false;
};
