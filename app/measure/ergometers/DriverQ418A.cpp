/*
 * Commands speed and grade to treadmills that send nothing back. The setters store the requested
 * value, turn it into four digits and send it behind its command byte; the stored values are all
 * the getters can give.
 */
#include "measure/ergometers/DriverQ418A.h"

namespace {

constexpr BYTE kReset = 0xA1;
constexpr BYTE kSpeed = 0xA3;
constexpr BYTE kGrade = 0xA4;
constexpr double kKmhToTenthsMph = 6.2137119223733395;

} // namespace

CDriverQ418A::CDriverQ418A(const ErgometerSetup& setup, int type) : CErgometerDriver(type, setup) {}

BOOL CDriverQ418A::SendCommand(const CString& digits, int kind)
{
    if (digits.IsEmpty())
        return FALSE;
    CString frame = CString(char(kind == 0 ? kSpeed : kGrade)) + digits;
    return SendText(frame);
}

BOOL CDriverQ418A::ReadByte(char* byte)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The pause comes before the second and third try only.
        if (attempt > 0)
            Wait(100);
        BYTE b = 0;
        if (CErgometerDriver::ReadByte(b)) {
            *byte = char(b);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CDriverQ418A::Init()
{
    BOOL reset = SendFrame(&kReset, 1);
    // The treadmill gets this pause after the reset, before the first speed command.
    Wait(500);
    SetSpeed(0.0);
    SetSlope(0.0);
    return reset;
}

BOOL CDriverQ418A::Open()
{
    return OpenPort() && Init();
}

bool CDriverQ418A::Digits(double value, CString& digits)
{
    bool clamped = false;
    // 10 km/h is 62.1 tenths of a mile per hour and gives "0062".
    digits.Format("%04.0f", FitField(value, 9999, clamped));
    return !clamped;
}

BOOL CDriverQ418A::SetSpeed(double speed)
{
    Wait(50);
    m_dSpeed = speed;
    CString digits;
    bool fits = Digits(speed * kKmhToTenthsMph, digits);
    return SendCommand(digits, 0) && fits;
}

BOOL CDriverQ418A::SetSlope(double grade)
{
    Wait(50);
    m_dSlope = grade;
    // Tenths of a percent in steps of 0.5 %.
    int tenths = int(grade * 10);
    // A grade of 2.75 gives 27, then 27 - 2 = 25, sent as "0025"; m_dSlope keeps 2.75.
    tenths -= tenths % 5;
    CString digits;
    bool fits = Digits(tenths, digits);
    return SendCommand(digits, 1) && fits;
}
