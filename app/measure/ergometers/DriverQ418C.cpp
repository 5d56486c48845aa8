/*
 * Drives the treadmill with two- or three-byte binary commands. The setters store the value, scale
 * it to one byte and wait for CR; Query sends a letter alone, takes the value byte and scales it
 * back. That byte limits range and resolution.
 */
#include "measure/ergometers/DriverQ418C.h"

namespace {

constexpr BYTE ESC = 0x1B;
constexpr double kKmhToTenthsMph = 6.2137119223733395;
constexpr double kTenthsMphToKmh = 0.1609344;

} // namespace

CDriverQ418C::CDriverQ418C(const ErgometerSetup& setup) : CErgometerDriver(ERGO_Q418C, setup) {}

BOOL CDriverQ418C::SendCommand(const CString& letter, double value, BOOL wantReply)
{
    if (letter.IsEmpty())
        return FALSE;
    BYTE frame[3] = {ESC, BYTE(letter[0]), 0};
    DWORD n = 2;
    bool clamped = false;
    if (value >= 0)
        frame[n++] = BYTE(FitField(value, 255, clamped));
    BOOL ok = SendFrame(frame, n);
    if (ok && wantReply) {
        CString reply;
        ok = ReadReply(reply, 1) && reply[0] == '\r';
    }
    return ok && !clamped;
}

BOOL CDriverQ418C::Open()
{
    if (!OpenPort())
        return FALSE;
    double speed = 0;
    // The speed query serves as the test that the treadmill answers.
    return GetSpeed(&speed, TRUE);
}

BOOL CDriverQ418C::SetSpeed(double speed)
{
    m_dSpeed = speed;
    Wait(100);
    // 10 km/h goes as 62, which reads back as 9.98; the top value 255 stands for about 41 km/h.
    return SendCommand("S", speed * kKmhToTenthsMph, TRUE);
}

BOOL CDriverQ418C::SetSlope(double grade)
{
    m_dSlope = grade;
    Wait(100);
    return SendCommand("K", grade * 10.0, TRUE);
}

BOOL CDriverQ418C::SetLoad(double watts)
{
    m_dLoad = watts;
    Wait(100);
    return SendCommand("M", watts, TRUE);
}

BOOL CDriverQ418C::Query(const char* letter, double factor, double* value)
{
    Wait(100);
    // Asking for a CR here would consume the first byte of the answer. ReadValue alone decides the
    // result.
    SendCommand(letter, -1.0, FALSE);
    if (!ReadValue(value))
        return FALSE;
    *value *= factor;
    return TRUE;
}

BOOL CDriverQ418C::GetSpeed(double* value, BOOL query)
{
    return query ? Query("s", kTenthsMphToKmh, value) : Cached(value, m_dSpeed);
}

BOOL CDriverQ418C::GetSlope(double* value, BOOL query)
{
    return query ? Query("k", 0.1, value) : Cached(value, m_dSlope);
}

BOOL CDriverQ418C::GetLoad(double* value, BOOL query)
{
    return query ? Query("m", 1.0, value) : Cached(value, m_dLoad);
}
