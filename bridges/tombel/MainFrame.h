// Tombel's one window: shows the heart rate read from Cardiax in large digits, takes Vamber's
// codes of "Zolk_Tombel_Import", and once a second (timer 1) polls Cardiax and posts what it read
// to Vamber's frame. Its system menu holds "Always On Top" and the folder and polling dialogs.
#pragma once

#include "CardiaxLink.h"
#include "CardiaxReport.h"
#include "MainProgramClaim.h"
#include "TombelSettings.h"

#include "ui/FrameWnd.h"
#include "ui/Gdi.h"

#include <array>
#include <optional>
#include <sys/types.h>

class CDC;

class CMainFrame : public CFrameWnd {
public:
    static constexpr UINT_PTR TimerId = 1;
    static constexpr UINT TimerMs = 1000;
    static constexpr UINT IdAlwaysOnTop = 0x5A;
    static constexpr UINT IdTombelFolder = 0x5B;
    static constexpr UINT IdTombelPolling = 0x5C;
    static constexpr int ReportTries = 10;
    // Heart rates polled within this many ticks of a report request are kept, not shown.
    static constexpr ULONG ReportQuietTicks = 10;
    static constexpr int SlotCount = 9; // the ninth is never set

    CMainFrame(CTombelSettings& settings, bool autoClose);

    // Creates the window of class "Zolk_Tombel_Import", 100 x 100 pixels at first, fitted to its
    // text by WM_CREATE.
    BOOL CreateMainWindow();
    BOOL DestroyWindow() override;

    // The 1-second work (also the timer's handler).
    void OnTimer(UINT_PTR id);
    // Vamber's code in the low 16 bits of 'wParam'; always 0.
    LRESULT OnBridgeMessage(WPARAM wParam, LPARAM lParam);

    void ShowHeartRate(int rate);
    void DrawHeartRate(CDC& dc);
    void FitWindowToText();

    // The value of selection slot 'index' (0 outside 0..8).
    float GetSlotValue(int index) const;
    void PostReportValues();

    // State, for the tests.
    bool Polling() const { return m_polling; }
    HWND Vamber() const { return m_vamber; }
    WORD Slot(int index) const { return m_slots[size_t(index)]; }
    const CString& HeartRateText() const { return m_rateText; }
    const CCardiaxReport& Report() const { return m_report; }
    CCardiaxLink& Link() { return m_link; }
    const CRect& NumberRect() const { return m_numberRect; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnCreate();
    bool OnSysCommand(UINT command);
    void EraseHeartRate();
    void ApplyAlwaysOnTop();
    void PostToVamber(WPARAM code, LPARAM value);
    void RequestReport();

    CTombelSettings& m_settings;
    const bool m_autoClose;
    const UINT m_message;
    CCardiaxLink m_link;
    CCardiaxReport m_report;

    HWND m_vamber = nullptr;   // the frame named by the holder of the claim
    CMainProgramClaim m_claim; // who may name it: the program that started Tombel, else the first
    bool m_polling = false;
    std::array<WORD, SlotCount> m_slots;
    int m_rate = -1;
    int m_previousRate = -1;
    CString m_rateText;

    ULONG m_tick = 0;
    std::optional<ULONG> m_lastReportTick;

    // In 0.01 mm (y grows upward): the " HR" label, the number, and a third one nothing draws.
    CRect m_labelRect, m_numberRect, m_thirdRect;
    CFont m_labelFont, m_numberFont, m_thirdFont;
};
