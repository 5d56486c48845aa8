// Quenor's form (class "TfmQuenor"): started minimised, it connects to the ECG system's event
// broker and turns the broker's events into "Zolk_Welch_Import" messages to every top-level
// window. Its log shows the load, phase and blood-pressure events. The program ends when the form
// closes: by its Exit button, by a close request (Vamber's WM_CLOSE) or when the recording stops.
#pragma once

#include "EventBrokerClient.h"
#include "BridgeMessages.h"
#include "EventBrokerRecords.h"

#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Gdi.h"
#include "ui/Wnd.h"

#include <optional>

class CQuenorForm : public CWnd, public IEventBroker {
public:
    static constexpr int MaxTextBytes = WELCH_TEXT_MAX;  // a text of the broker, in the ANSI code page
    static constexpr int MaxLogLines = 1000;

    // The form, on the heap: it deletes itself when its window is destroyed. Null when the broker
    // cannot be reached.
    static CQuenorForm* Create();
    // Disconnects from the broker and destroys the window, which ends the program.
    void Close();

    // The broker's events.
    void StartRecording(const XecgRecord& xecg) override { XBrokerStartRecording(xecg); }
    void StopRecording(const XecgRecord& xecg) override { XBrokerStopRecording(xecg); }
    void Event(const EventRecord& event) override { XBrokerEvent(event); }
    void HeartRate(int hr, int time) override { XBrokerHartRate(hr, time); }

    CEdit mST;
    CButton btnClear;
    CButton btnExit;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    CQuenorForm();
    // Makes the window and its controls and connects to the broker; FALSE when the broker cannot
    // be reached.
    BOOL FormCreate();
    void XBrokerStartRecording(const XecgRecord& xecg);
    void XBrokerStopRecording(const XecgRecord& xecg);
    void XBrokerEvent(const EventRecord& event);
    void XBrokerHartRate(int hr, int time);
    void FormClose();
    void btnClearClick();
    void btnExitClick();

    void Post(WPARAM code, LPARAM value) const;
    void AddLogLine(const CString& line);
    void LayOut(int width, int height);

    CFont m_font;
    CEventBrokerClient FBroker;
    std::optional<XecgRecord> FRecording;
    UINT m_welchImportMsg = 0;
    int m_logLines = 0;
    bool m_closed = false;
};

// Text of the broker (UTF-16) in the ANSI code page, at most 'maxBytes' bytes.
CString AnsiText(const std::u16string& text, int maxBytes);
