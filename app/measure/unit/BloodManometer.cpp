/*
 * Exchanges short text commands and fixed-length reports with the blood-pressure monitor. Open
 * wants the start-up report before it sends INIT; after that, starting and stopping only send,
 * while GetResult makes one read and decodes it. Writes go through Send and reads through
 * ReadReply, and both refuse without a port object, so Close can release the port and leave later
 * calls harmless.
 */
#include "measure/unit/BloodManometer.h"

#include "../../../resources/Vamber/resource.h"
#include "application/InterfaceCall.h"
#include "application/VamberApp.h"

#include "core/Clock.h"
#include "ui/MessageBox.h"

#include <algorithm>

namespace {

const char* const kInit = "INIT\n\r";
const char* const kStart = "STRT\n\r";
const char* const kStop = "STOP\n\r";
const char* const kEnd = "ENDD\n\r";
const char* const kClear = "CLRR\n\r";
constexpr int kNoResultAt = 7;
constexpr int kSystolicAt = 9;
constexpr int kDiastolicAt = 16;
constexpr int kPulseAt = 23;

void ShowCommunicationProblem()
{
    InterfaceCall::Run([] { return INT_PTR(AfxMessageBox(IDS_BP_COMM_PROBLEM, MB_OK | MB_ICONEXCLAMATION)); });
}

} // namespace

CBloodManometer::CBloodManometer() : m_nPort(DWORD(std::max(theApp().m_nBPDevicePort.load(), 0))) {}

CBloodManometer::~CBloodManometer()
{
    Close();
}

BOOL CBloodManometer::Open()
{
    if (!IsConfigured())
        return TRUE;
    SerialPortSettings settings;
    settings.port = m_nPort;
    settings.baudRate = CBR_9600;
    settings.readTimeout = DWORD(std::max(theApp().m_nErgometrDevTimeout.load(), 0));
    settings.byteSize = 8;
    settings.parity = NOPARITY;
    settings.stopBits = ONESTOPBIT;
    m_pPort = std::make_unique<CSerialPort>(settings);
    if (!m_pPort->Open()) {
        m_pPort.reset();
        return FALSE;
    }
    Sleep(100);
    m_pPort->Purge();
    bool started = false;
    // A failed attempt costs its read plus a pause, the last one too, so a silent monitor holds
    // Open for at least 7 s.
    for (int attempt = 0; attempt < kInitAttempts && !started; ++attempt) {
        started = ReadInitReport();
        if (!started)
            Sleep(kInitPauseMs);
    }
    if (!started || !Send(kInit)) {
        // The line is closed before the message appears, so the port is not held while the box
        // waits for the user.
        Close();
        ShowCommunicationProblem();
        return FALSE;
    }
    return TRUE;
}

bool CBloodManometer::ReadInitReport()
{
    CString report;
    return ReadReply(report) && IsInitReport(report);
}

bool CBloodManometer::IsInitReport(const CString& report)
{
    return report.GetLength() == kReportLength && report.Left(5) == "INITR";
}

BOOL CBloodManometer::StartMeasurement()
{
    return IsConfigured() ? Send(kStart) : TRUE;
}

BOOL CBloodManometer::StopMeasurement()
{
    return IsConfigured() ? Send(kStop) : TRUE;
}

BOOL CBloodManometer::GetResult(int& systolic, int& diastolic, int& pulse)
{
    systolic = diastolic = pulse = 0;
    if (!IsConfigured())
        return TRUE;
    CString report;
    return ReadReply(report) && DecodeResult(report, systolic, diastolic, pulse);
}

BOOL CBloodManometer::DecodeResult(const CString& report, int& systolic, int& diastolic, int& pulse)
{
    systolic = diastolic = pulse = 0;
    // The length is tested first, so that index 7 and the fields, the last at 23 to 25, lie inside
    // the 28 characters.
    if (report.GetLength() != kReportLength || report[kNoResultAt] == '?')
        return FALSE;
    // A value field of anything but blanks and then digits is a damaged report, not a reading of
    // its first digits or of 0.
    for (int at : {kSystolicAt, kDiastolicAt, kPulseAt})
        if (!IsReportValue(report, at))
            return FALSE;
    systolic = ReportValue(report, kSystolicAt);
    diastolic = ReportValue(report, kDiastolicAt);
    pulse = ReportValue(report, kPulseAt);
    return TRUE;
}

bool CBloodManometer::IsReportValue(const CString& report, int at)
{
    int i = at;
    while (i < at + 3 && report[i] == ' ')
        ++i;
    // Three blanks hold no value. " 80" passes, while "1 2" fails below at its inner blank.
    if (i == at + 3)
        return false;
    for (; i < at + 3; ++i)
        if (report[i] < '0' || report[i] > '9')
            return false;
    return true;
}

void CBloodManometer::Close()
{
    if (!m_pPort)
        return;
    // These commands need the port object, so they come before the reset. Their results are
    // ignored: the line is closed even when the monitor no longer takes them.
    StopMeasurement();
    Send(kEnd);
    Sleep(100);
    Send(kClear);
    m_pPort->Close();
    m_pPort.reset();
}

BOOL CBloodManometer::Send(const CString& text)
{
    if (!m_pPort)
        return FALSE;
    // A report not yet read is lost here, so a result must be fetched before the next command goes
    // out.
    m_pPort->Purge();
    DWORD written = 0;
    return m_pPort->Write(reinterpret_cast<const BYTE*>(LPCTSTR(text)), DWORD(text.GetLength()), &written);
}

BOOL CBloodManometer::ReadReply(CString& text)
{
    text.Empty();
    if (!m_pPort || !m_pPort->IsOpen())
        return FALSE;
    char buffer[kReportLength] = {};
    DWORD count = 0;
    m_pPort->Read(reinterpret_cast<BYTE*>(buffer), kReportLength, &count);
    // A read that brought nothing gives an empty text and still TRUE; the callers reject it by its
    // length.
    text = CString(buffer, int(std::min<DWORD>(count, kReportLength)));
    return TRUE;
}

int CBloodManometer::ReportValue(const CString& report, int at)
{
    int value = 0;
    int i = at;
    while (i < at + 3 && i < report.GetLength() && report[i] == ' ')
        ++i;
    // " 95" skips the blank, then gives 9 and 9 * 10 + 5 = 95.
    for (; i < at + 3 && i < report.GetLength() && report[i] >= '0' && report[i] <= '9'; ++i)
        value = value * 10 + (report[i] - '0');
    return value;
}
