/*
 * Receives broker events through WM_COPYDATA and turns them into log lines, broadcast messages or
 * both. FBroker decodes each record and calls back into the form, whose handlers share the current
 * recording: its mode decides how a load change is reported, and its text opens the heart rate
 * stream. Creation connects to the broker last, and closing disconnects before the window goes.
 * The form is owned by its window and deletes itself when that ends.
 */
#include "QuenorForm.h"

#include "resource.h"

#include "BridgeMessages.h"
#include "ResourceText.h"

#include "core/CodePage.h"
#include "core/WinStyles.h"
#include "ui/MessageLoop.h"
#include "ui/SysColors.h"

#include <algorithm>
#include <cstdio>

namespace {

// The preamble of the recording's text is sent once per run of the program.
bool PreambleSent = false;

constexpr int kFormWidth = 186;
constexpr int kFormHeight = 95;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 22;
constexpr int kGap = 4;
constexpr UINT kClearId = 1001;
constexpr UINT kExitId = 1002;
constexpr UINT kLogId = 1003;

} // namespace

CString AnsiText(const std::u16string& text, int maxBytes)
{
    // Converted before it is cut, so the limit counts bytes of the code page and not UTF-16 units.
    const std::string bytes = CodePage::FromUtf16(text);
    return CString(bytes.data(), int(std::min<size_t>(bytes.size(), size_t(maxBytes))));
}

CQuenorForm::CQuenorForm() = default;

CQuenorForm* CQuenorForm::Create()
{
    auto* form = new CQuenorForm;
    if (form->FormCreate())
        return form;
    // A failure after the window was made, such as an unreachable broker, must go through
    // DestroyWindow alone: PostNcDestroy deletes the form, and a second delete here would free it
    // twice.
    if (form->GetSafeHwnd())
        form->DestroyWindow(); // which deletes the form
    else
        delete form;
    return nullptr;
}

BOOL CQuenorForm::FormCreate()
{
    m_welchImportMsg = RegisterWindowMessage(BridgeMessages::WelchImport);
    if (!CreateEx(0, BridgeMessages::QuenorClass, ResourceText(IDS_QUENOR_TITLE), WS_OVERLAPPEDWINDOW,
                  CRect(0, 0, kFormWidth, kFormHeight), nullptr, 0))
        return FALSE;
    m_backgroundColor = GetSysColor(COLOR_BTNFACE);
    m_font.CreatePointFont(80, "MS Sans Serif");
    SetFont(&m_font);
    // The controls get provisional rectangles; LayOut places them once all three exist.
    mST.Create(ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
                   WS_CHILD | WS_VISIBLE,
               CRect(0, 0, 10, 10), this, kLogId);
    btnClear.Create(ResourceText(IDS_QUENOR_CLEAR), BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE,
                    CRect(0, 0, kButtonWidth, kButtonHeight), this, kClearId);
    btnExit.Create(ResourceText(IDS_QUENOR_EXIT), BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE,
                   CRect(0, 0, kButtonWidth, kButtonHeight), this, kExitId);
    for (CWnd* control : {static_cast<CWnd*>(&mST), static_cast<CWnd*>(&btnClear), static_cast<CWnd*>(&btnExit)})
        control->SetFont(&m_font);
    CRect client;
    GetClientRect(&client);
    // Called directly, because a WM_SIZE that arrives before the controls exist has no effect in
    // LayOut.
    LayOut(client.Width(), client.Height());
    // Connected last, so that the first event finds the message registered and the log in place.
    if (!FBroker.Connect(m_hWnd))
        return FALSE;
    ShowWindow(SW_SHOWMINIMIZED);
    return TRUE;
}

void CQuenorForm::Close()
{
    if (m_closed)
        return;
    // Set before the teardown starts, so a further close request that arrives during it returns at
    // once.
    m_closed = true;
    // The advice is withdrawn while the window still exists, since the broker knows the sink by
    // its handle.
    FormClose();
    DestroyWindow();
}

// The form lives on the heap, as long as its window (whose end, as the main window's, ends the
// program).
void CQuenorForm::PostNcDestroy()
{
    delete this;
}

void CQuenorForm::FormClose()
{
    FBroker.Disconnect();
}

void CQuenorForm::btnClearClick()
{
    mST.SetWindowText("");
    m_logLines = 0;
}

void CQuenorForm::btnExitClick()
{
    Close();
}

LRESULT CQuenorForm::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA:
        if (const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam)) {
            // A broker error must not leave the window procedure; it is printed and the message is
            // answered as usual.
            try {
                FBroker.Dispatch(*data, CBus::SenderProcess(), *this);
            } catch (const CBrokerCallError& error) {
                // The event's handler stops at the failing call; what it posted before stays.
                std::fprintf(stderr, "Quenor: %s\n", error.what());
            }
        }
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_SIZE:
        LayOut(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kClearId) {
            btnClearClick();
            return 0;
        }
        if (LOWORD(wParam) == kExitId) {
            btnExitClick();
            return 0;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The log fills the form beside the buttons, which keep to the top right corner.
void CQuenorForm::LayOut(int width, int height)
{
    if (!mST.GetSafeHwnd() || !btnClear.GetSafeHwnd() || !btnExit.GetSafeHwnd())
        return;
    // For a client width of 186 the buttons start at 186 - 50 - 4 = 132 and the log is 128 wide.
    // The lower bounds of 0 keep a very narrow form from giving negative values.
    const int buttonsLeft = std::max(0, width - kButtonWidth - kGap);
    mST.MoveWindow(0, 0, std::max(0, buttonsLeft - kGap), height);
    btnClear.MoveWindow(buttonsLeft, kGap, kButtonWidth, kButtonHeight);
    btnExit.MoveWindow(buttonsLeft, kGap * 2 + kButtonHeight, kButtonWidth, kButtonHeight);
}

void CQuenorForm::Post(WPARAM code, LPARAM value) const
{
    ::PostMessage(HWND_BROADCAST, m_welchImportMsg, code, value);
}

void CQuenorForm::AddLogLine(const CString& line)
{
    if (!mST.GetSafeHwnd())
        return;
    // Keep the newest lines: the oldest goes once the log is full.
    if (m_logLines >= MaxLogLines) {
        // Character 0 up to the start of the second line covers the oldest line with its line
        // break. This relies on the log not wrapping, which ES_AUTOHSCROLL ensures.
        mST.SetSel(0, mST.LineIndex(1));
        mST.ReplaceSel("");
        --m_logLines;
    }
    const int end = mST.GetWindowTextLength(); // past the end of the text at the least
    mST.SetSel(end, end);
    // The break goes in front of each line but the first, so the log never ends in an empty line.
    mST.ReplaceSel(m_logLines > 0 ? "\r\n" + line : line);
    ++m_logLines;
}

void CQuenorForm::XBrokerStartRecording(const XecgRecord& xecg)
{
    // Kept because the later heart rate and load events need the recording's text and mode.
    FRecording = xecg;
    Post(WELCH_REC_START, 0);
}

void CQuenorForm::XBrokerStopRecording(const XecgRecord&)
{
    FRecording.reset();
    Post(WELCH_REC_STOP, 0);
    // Closed from the loop, once the broker's call has returned.
    PostMessage(WM_CLOSE);
}

void CQuenorForm::XBrokerHartRate(int hr, int)
{
    // The first heart rate within a recording triggers the preamble: the text one byte per
    // message, a 0, the mode, then the end mark. Receivers depend on this order. Heart rates
    // outside a recording are posted without it and leave it pending.
    if (FRecording && !PreambleSent) {
        const CString text = AnsiText(FRecording->Text(), MaxTextBytes);
        // The cast keeps bytes above 127 positive: 0xE4 is posted as 228, where a signed char
        // would give -28.
        for (int i = 0; i < text.GetLength(); ++i)
            Post(WELCH_NAME_CHAR, LPARAM(static_cast<unsigned char>(text[i])));
        Post(WELCH_NAME_CHAR, 0);
        const int mode = FRecording->Mode();
        // Mode 1 is posted as 1 and mode 2 as 0; for other modes no mode message is sent.
        if (mode == 1)
            Post(WELCH_MODE, 1);
        else if (mode == 2)
            Post(WELCH_MODE, 0);
        PreambleSent = true;
        Post(WELCH_NAME_END, 0);
    }
    Post(WELCH_HR, hr);
}

void CQuenorForm::XBrokerEvent(const EventRecord& event)
{
    CString line;
    switch (event.Type()) {
    case EventBroker::LoadChange: {
        const int first = event.LoadFirst();
        const int third = event.LoadThird();
        const int mode = FRecording ? FRecording->Mode() : 2; // before a recording: as a treadmill
        // Mode 1 logs and posts a single load, mode 2 posts speed and grade without a log line,
        // and other modes do nothing.
        if (mode == 1) {
            line.Format("%d Watt", first);
            AddLogLine(line);
            Post(WELCH_LOAD, first);
        } else if (mode == 2) {
            Post(WELCH_SPEED, first);
            Post(WELCH_GRADE, third);
        }
        break;
    }
    case EventBroker::PhaseChange:
        line.Format("Phase: %d", event.Phase());
        AddLogLine(line);
        // Scaled for display only: a first value of 5000 and a third of 25 show as "5.0 km/h,
        // 2.5%". Phase and blood pressure go to the log and are not posted.
        line.Format("%.1f km/h, %.1f%%", event.LoadFirst() / 1000.0, event.LoadThird() / 10.0);
        AddLogLine(line);
        break;
    case EventBroker::BloodPressure:
        AddLogLine("BP: " + AnsiText(event.BloodPressureText(), MaxTextBytes));
        break;
    default:
        break;
    }
}
