/*
 * Runs the window as a relay driven by a one-second timer and by messages. WindowProc sends the
 * registered message to OnBridgeMessage, which notes the receiving frame, switches polling on or
 * off and stores the slot words. OnTimer then polls the heart rate and, at its own interval,
 * requests a report, both through m_link and into m_report. Results leave through PostToVamber,
 * which drops them until a frame has been accepted. The drawing methods share m_labelRect and
 * m_numberRect, which FitWindowToText must have set first.
 */
#include "MainFrame.h"

#include "TombelPathDlg.h"
#include "TombelPollingDlg.h"
#include "resource.h"

#include "BridgeMessages.h"
#include "ResourceText.h"
#include "WindowIcon.h"

#include "core/Clock.h"
#include "ui/ClientDC.h"
#include "ui/DC.h"
#include "ui/MessageLoop.h"
#include "ui/SysColors.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kFirstSize = 100;
constexpr int kLabelHeight = 650;  // 0.01 mm
constexpr int kNumberHeight = 2000;
constexpr int kThirdHeight = 700;
constexpr const char* kLabel = " HR";
// The number's area is measured with this text. A wider number would reach left beyond
// m_numberRect, where EraseHeartRate does not clear.
constexpr const char* kWidestNumber = "200 ";

void CreateArial(CFont& font, int height)
{
    font.CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
}

// A report value as an integer, truncated toward zero; a value no integer holds gives 0.
LPARAM Truncated(float value)
{
    // float(INT_MAX) rounds up to 2147483648, which no int holds, so the upper test must be >=.
    // Within the limits the cast cuts the fraction: 104.9 gives 104 and -0.64 gives 0.
    if (!std::isfinite(value) || value <= float(INT_MIN) || value >= float(INT_MAX))
        return 0;
    return LPARAM(int(value));
}

} // namespace

CMainFrame::CMainFrame(CTombelSettings& settings, bool autoClose)
    : m_settings(settings), m_autoClose(autoClose),
      m_message(RegisterWindowMessage(BridgeMessages::TombelImport)), m_link(*this, settings.m_tombelPath),
      m_claim(getppid())
{
    m_slots.fill(CTombelSlot::Empty);
}

BOOL CMainFrame::CreateMainWindow()
{
    m_nIDResource = IDR_MAINFRAME;
    m_strTitle = ResourceText(IDR_MAINFRAME);
    // The same colour that EraseHeartRate fills with, so a cleared number leaves no visible patch.
    m_backgroundColor = GetSysColor(COLOR_WINDOW);
    // WM_CREATE arrives during this call, so OnCreate has already built the menu and fonts and
    // fitted the window when it returns.
    if (!CreateEx(WS_EX_STATICEDGE, BridgeMessages::TombelClass, m_strTitle,
                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CRect(0, 0, kFirstSize, kFirstSize),
                  nullptr, 0))
        return FALSE;
    SetWindowIconResource(*this, IDI_TOMBEL);
    return TRUE;
}

void CMainFrame::OnCreate()
{
    SetTimer(TimerId, TimerMs);
    if (CMenu* menu = GetSystemMenu(FALSE)) {
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING | (m_settings.m_alwaysOnTop ? MF_CHECKED : MF_UNCHECKED), IdAlwaysOnTop,
                         ResourceText(IDS_ALWAYS_ON_TOP));
        menu->AppendMenu(MF_STRING, IdTombelFolder, ResourceText(IDS_TOMBEL_FOLDER));
        menu->AppendMenu(MF_STRING, IdTombelPolling, ResourceText(IDS_TOMBEL_POLLING));
    }
    // The label and number fonts have to exist before FitWindowToText, which measures the texts
    // with them.
    CreateArial(m_labelFont, kLabelHeight);
    CreateArial(m_numberFont, kNumberHeight);
    CreateArial(m_thirdFont, kThirdHeight);
    FitWindowToText();
}

// Stores the position while the window still exists to be asked for it, and releases Cardiax
// before the base class destroys the window. The timer goes first, so that no further poll is
// scheduled during the shutdown.
BOOL CMainFrame::DestroyWindow()
{
    KillTimer(TimerId);
    CRect window;
    GetWindowRect(&window);
    m_settings.Save(window);
    m_link.ReleaseCardiax();
    return CFrameWnd::DestroyWindow();
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The number is registered at run time and cannot be a case label. It is 0 if the registration
    // failed, and without the second test WM_NULL would then pass as a bridge message.
    if (message == m_message && m_message != 0)
        return OnBridgeMessage(wParam, lParam);
    switch (message) {
    case WM_CREATE:
        OnCreate();
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_TIMER:
        if (wParam == TimerId) {
            OnTimer(wParam);
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        // Commands that are not Tombel's own go on to the base class, which keeps the standard
        // entries such as Close and Move working.
        if (OnSysCommand(UINT(wParam)))
            return 0;
        break;
    case WM_PAINT: {
        // The paint DC is what marks the window area as painted; without it WM_PAINT would keep
        // coming back.
        CPaintDC dc(this);
        DrawHeartRate(dc);
        return 0;
    }
    default:
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

bool CMainFrame::OnSysCommand(UINT command)
{
    switch (command) {
    case IdTombelFolder: {
        CTombelPathDlg dialog(m_settings.m_tombelPath, this);
        if (dialog.DoModal() == IDOK)
            m_settings.m_tombelPath = dialog.Path();
        return true;
    }
    case IdTombelPolling: {
        CTombelPollingDlg dialog(m_settings.m_paramFreq, this);
        if (dialog.DoModal() == IDOK)
            m_settings.m_paramFreq = dialog.Seconds();
        return true;
    }
    case IdAlwaysOnTop:
        m_settings.m_alwaysOnTop = !m_settings.m_alwaysOnTop;
        if (CMenu* menu = GetSystemMenu(FALSE))
            menu->CheckMenuItem(IdAlwaysOnTop, MF_BYCOMMAND | (m_settings.m_alwaysOnTop ? MF_CHECKED : MF_UNCHECKED));
        ApplyAlwaysOnTop();
        return true;
    default:
        return false;
    }
}

void CMainFrame::ApplyAlwaysOnTop()
{
    SetWindowPos(m_settings.m_alwaysOnTop ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT CMainFrame::OnBridgeMessage(WPARAM wParam, LPARAM lParam)
{
    const WORD code = LOWORD(wParam);
    const pid_t sender = CBus::SenderProcess();
    if (code == TOMBEL_MAIN_WND) {
        // Vamber names its own frame: a handle of another program is refused, so no program can
        // divert Tombel's values to a window of its choosing; and the claim is the starter's or
        // the first claimant's (CMainProgramClaim).
        const HWND frame = HandleFromValue(UINT_PTR(lParam) & 0xFFFF);
        DWORD owner = 0;
        if (sender > 0 && GetWindowThreadProcessId(frame, &owner) && pid_t(owner) == sender && m_claim.Claim(sender))
            m_vamber = frame;
        return 0;
    }
    // The other codes only from the program that holds the claim.
    if (!m_claim.Holds(sender))
        return 0;
    switch (code) {
    case TOMBEL_STOP:
    case TOMBEL_STOP_2:
        // Ends the running acquisition at once; clearing m_polling alone would only keep later
        // ticks from asking for it again.
        m_link.StopAcquisition();
        m_polling = false;
        break;
    case TOMBEL_START:
        m_polling = true;
        break;
    case TOMBEL_MAIN_CLOSING:
        // Closing the normal way stores the settings and lets Cardiax go; the loop then ends.
        if (lParam != 0 && m_vamber && (DWORD(lParam) & 0xFFFF) == (HandleValue(m_vamber) & 0xFFFF) && m_autoClose)
            DestroyWindow();
        break;
    default:
        if (code >= TOMBEL_SLOT_0 && code <= TOMBEL_SLOT_7)
            m_slots[code - TOMBEL_SLOT_0] = WORD(lParam & 0xFFFF);
        break;
    }
    return 0;
}

void CMainFrame::PostToVamber(WPARAM code, LPARAM value)
{
    if (m_vamber)
        ::PostMessage(m_vamber, m_message, code, value);
}

// Both polls hang on the tick count, which also advances while polling is off, so their rhythm
// follows the timer and not the moment of TOMBEL_START. With m_paramFreq at 30, reports fall on
// ticks 0, 30, 60 and so on, provided polling is on at that tick.
void CMainFrame::OnTimer(UINT_PTR)
{
    const ULONG t = m_tick;
    if (m_polling) {
        if (t % m_settings.HeartRatePeriod() == 0 && m_link.EnsureAcquisition()) {
            const int rate = m_link.QueryHeartRate();
            m_report.SetHeartRate(rate);
            // After a report request at tick 30, rates up to tick 40 are only stored in m_report;
            // tick 41 is the first that may show one again.
            if (!m_lastReportTick || t > *m_lastReportTick + ReportQuietTicks)
                ShowHeartRate(rate);
        }
        // A frequency of 0 switches reports off, and the test for it must stand before the modulo,
        // which would otherwise divide by zero.
        if (m_polling && m_settings.m_paramFreq != 0 && t % m_settings.m_paramFreq == 0)
            RequestReport();
    }
    ++m_tick;
    if (m_polling && m_vamber)
        PostToVamber(TOMBEL_ALIVE, 0);
}

// Acquisition must stop before the report is copied; the next heart rate poll asks for it again
// through EnsureAcquisition. Only a Retry result repeats the copy, up to ten tries with nine
// pauses between them. These pauses block the window's thread, so ReportTries and StepMs bound how
// long it stands still.
void CMainFrame::RequestReport()
{
    if (m_link.StopAcquisition()) {
        for (int i = 0; i < ReportTries; ++i) {
            if (i > 0)
                Sleep(CCardiaxLink::StepMs);
            const CCardiaxLink::CopyResult result = m_link.CopyReport(m_report);
            if (result == CCardiaxLink::CopyResult::Read)
                PostReportValues();
            if (result != CCardiaxLink::CopyResult::Retry)
                break;
        }
    }
    // Set after a failed request too, so the quiet period counts from the attempt. m_tick has not
    // advanced yet and still names the tick being handled.
    m_lastReportTick = m_tick;
}

float CMainFrame::GetSlotValue(int index) const
{
    if (index < 0 || index >= SlotCount)
        return 0.0f;
    return m_report.GetSlotValue(m_slots[size_t(index)]);
}

// Sends one set in a fixed order, with TOMBEL_END_OF_SET last to close it. The interval and axis
// codes are counted up from TOMBEL_ECG_PD, so the order of the Global enum must match the message
// codes: Pd is +0, PQ is +1 and TAxis is +7.
void CMainFrame::PostReportValues()
{
    if (!m_vamber)
        return;
    const CCardiaxReport::GlobalsTable& globals = m_report.Globals();
    PostToVamber(TOMBEL_HR, globals[CCardiaxReport::HR]);
    for (int key = CCardiaxReport::Pd; key <= CCardiaxReport::TAxis; ++key)
        PostToVamber(TOMBEL_ECG_PD + WPARAM(key - CCardiaxReport::Pd), globals[size_t(key)]);
    for (int slot = 0; slot < TOMBEL_SLOT_COUNT; ++slot)
        PostToVamber(TOMBEL_SLOT_0 + WPARAM(slot), Truncated(GetSlotValue(slot)));
    PostToVamber(TOMBEL_END_OF_SET, 0);
}

void CMainFrame::ShowHeartRate(int rate)
{
    m_previousRate = m_rate;
    m_rate = rate;
    m_rateText.Format("%3i", rate);
    // An unchanged rate is neither redrawn nor posted. m_rate starts at -1, so a first rate of 0
    // or more counts as a change.
    if (m_rate == m_previousRate)
        return;
    EraseHeartRate();
    {
        CClientDC dc(this);
        DrawHeartRate(dc);
    }
    PostToVamber(TOMBEL_HR, rate);
}

void CMainFrame::EraseHeartRate()
{
    CClientDC dc(this);
    // m_numberRect is held in 0.01 mm, so the mapping must be set before the fill or a wrong area
    // would be cleared.
    dc.SetMapMode(MM_HIMETRIC);
    dc.FillSolidRect(&m_numberRect, GetSysColor(COLOR_WINDOW));
}

void CMainFrame::DrawHeartRate(CDC& dc)
{
    // Restoring at the end takes the member fonts out of the DC again and resets mapping, colour
    // and alignment, whether a paint or a client DC was passed in.
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_HIMETRIC);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(&m_labelFont);
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    dc.TextOut(m_labelRect.CenterPoint().x, m_labelRect.top, kLabel);
    dc.SelectObject(&m_numberFont);
    dc.SetTextAlign(TA_RIGHT | TA_TOP);
    // Anchored at the right edge, so the units digit stays in place when the rate goes from two
    // digits to three.
    dc.TextOut(m_numberRect.right, m_numberRect.top, m_rateText);
    dc.RestoreDC(saved);
}

void CMainFrame::FitWindowToText()
{
    CSize client;
    {
        CClientDC dc(this);
        dc.SetMapMode(MM_HIMETRIC);
        CFont* old = dc.SelectObject(&m_labelFont);
        const CSize label = dc.GetTextExtent(kLabel);
        dc.SelectObject(&m_numberFont);
        const CSize number = dc.GetTextExtent(kWidestNumber);
        dc.SelectObject(old);
        // One band as high as the taller text; y grows upward in this mapping, so the band runs
        // from 0 down to -band and each text is centred on it.
        const int band = std::max(label.cy, number.cy);
        // With a band of 2000 and a label 650 high, the label starts at -675 and ends at -1325,
        // leaving 675 above and below.
        const int labelTop = -(band - label.cy) / 2;
        const int numberTop = -(band - number.cy) / 2;
        m_labelRect = CRect(0, labelTop, label.cx, labelTop - label.cy);
        m_numberRect = CRect(label.cx, numberTop, label.cx + number.cx, numberTop - number.cy);
        client = CSize(label.cx + number.cx, band);
        // Converted while the DC still has the metric mapping; the window is sized in pixels.
        dc.LPtoDP(&client);
    }
    // The platform sizes a top-level window by its client area; its frame comes on top.
    const int width = std::abs(client.cx), height = std::abs(client.cy);
    CRect window;
    GetWindowRect(&window);
    const CRect& saved = m_settings.m_windowPosition;
    CRect onDesktop;
    const QRect desktop = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualGeometry() : QRect();
    const CRect desktopRect(desktop.left(), desktop.top(), desktop.left() + desktop.width(), desktop.top() + desktop.height());
    // Only the top left corner of the stored rectangle is used, since the size follows from the
    // text. A position that no longer touches the desktop, say after a screen was removed, is
    // passed over and the window stays where it was created.
    if (!saved.IsRectEmpty() && onDesktop.IntersectRect(saved, desktopRect))
        MoveWindow(saved.left, saved.top, width, height);
    else
        MoveWindow(window.left, window.top, width, height);
    ApplyAlwaysOnTop();
}
