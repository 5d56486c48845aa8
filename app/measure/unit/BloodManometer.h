// CBloodManometer: the automatic blood-pressure monitor on a serial line ("BP_Device_Port", 9600 Bd
// 8N1, read time-out "Connection\ErgometrDev" "Timeout"). It opens the line, waits for the monitor's
// start-up report, starts measurements on request and decodes result reports of 28 bytes into
// systolic and diastolic pressure and pulse. With no monitor configured (port 0) every operation
// succeeds at once and delivers zeros.
//
// Threads: Open runs on the interface thread; after it only the exercise test's blood-pressure
// thread uses the driver, and Close runs after that thread ended. The one message it shows
// (37900) goes through the interface thread.
#pragma once

#include "measure/unit/SerialPort.h"

#include "core/Object.h"
#include "core/String.h"

#include <memory>

class CBloodManometer : public CObject {
public:
    static constexpr int kReportLength = 28;
    static constexpr int kInitAttempts = 7;
    static constexpr DWORD kInitPauseMs = 1000;

    CBloodManometer();
    ~CBloodManometer() override;
    CBloodManometer(const CBloodManometer&) = delete;
    CBloodManometer& operator=(const CBloodManometer&) = delete;

    // Opens the line and waits for the start-up report "INITR" (7 attempts, 1 s apart), then sends
    // "INIT". FALSE without a message when the line does not open; FALSE with message 37900 when
    // the monitor stays silent or the "INIT" cannot be sent (the line is then closed).
    BOOL Open();
    BOOL StartMeasurement();
    BOOL StopMeasurement();
    // Reads one report: TRUE with the three values of a full report that carries a result; FALSE
    // with zeros for a short, empty or "?" report.
    BOOL GetResult(int& systolic, int& diastolic, int& pulse);
    // Stops the monitor, ends and clears it, and closes the line; safe to call twice.
    void Close();

    // Drops pending input and writes the text's bytes; TRUE when all went out.
    BOOL Send(const CString& text);
    // One read of up to 28 bytes within the read time-out; FALSE only when the line is not open.
    BOOL ReadReply(CString& text);

    BOOL IsConfigured() const { return m_nPort != 0; }
    BOOL IsOpen() const { return m_pPort && m_pPort->IsOpen(); }

    // The value of three decimal characters at 'at' of a report (leading blanks allowed, ends at
    // the first other character).
    static int ReportValue(const CString& report, int at);
    // The values of a report as read: TRUE for a full report that carries a result and whose three
    // value fields are blanks and then digits; FALSE with zeros otherwise.
    static BOOL DecodeResult(const CString& report, int& systolic, int& diastolic, int& pulse);
    // A full start-up report.
    static bool IsInitReport(const CString& report);

private:
    bool ReadInitReport();
    // Blanks and then at least one digit fill the three characters at 'at' of a full report.
    static bool IsReportValue(const CString& report, int at);

    DWORD m_nPort;
    std::unique_ptr<CSerialPort> m_pPort;
};
