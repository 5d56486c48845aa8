/*
 * Read opens the serial port, sends the one-byte request and hands the fixed-length answer to
 * ParseReply. The caller's reading is assigned only after both the exchange and the parsing
 * succeed, so a failed read leaves its old values in place.
 */
#include "shell/AmbientSensor.h"

#include "../../resources/Vamber/resource.h"

#include "measure/unit/MeasUnit.h"

#include "devices/RS232.h"
#include "ui/MessageBox.h"
#include "ui/WaitCursor.h"

namespace {

constexpr DWORD kBaud = 9600;
constexpr int kPressureBase = 1118;

} // namespace

BOOL CAmbientSensor::ParseReply(const BYTE* reply, int size, AmbientReading& reading)
{
    if (size != kReplySize || reply[2] != ' ' || reply[8] != ' ' || reply[9] != '\r' || reply[10] != '\n')
        return FALSE;
    const int pressure = CMeasUnit::HexNumber(reply, 2), humidity = CMeasUnit::HexNumber(reply + 3, 2), halfDegrees = CMeasUnit::HexNumber(reply + 6, 2);
    if (pressure < 0 || humidity < 0 || halfDegrees < 0)
        return FALSE;
    reading.pressure = kPressureBase - pressure;
    reading.humidity = humidity;
    // The integer division drops an odd half degree before the sign is applied: "-2B" is 43
    // halves, which gives -21.
    reading.temperature = (reply[5] == '-' ? -1 : 1) * (halfDegrees / 2);
    return TRUE;
}

BOOL CAmbientSensor::Read(int port, BOOL messages, AmbientReading& reading)
{
    CWaitCursor wait;
    CRS232 line;
    BYTE reply[kReplySize] = {};
    // The chain stops at the first failing step, so no request goes out on a port that did not
    // open.
    const bool exchanged = line.Open(port, kBaud) && line.SetTimeouts(0, 0, 1000, 0, 200) == CRS232::ErrNone &&
                           line.SendRequest(kRequest) == CRS232::ErrNone && line.ReadPacket(kReplySize, reply, FALSE, FALSE);
    if (!exchanged) {
        if (messages)
            line.ReportError();
        line.Close();
        return FALSE;
    }
    line.Close();
    AmbientReading values;
    if (!ParseReply(reply, kReplySize, values)) {
        if (messages)
            AfxMessageBox(IDS_AMBIENT_BAD_REPLY, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    reading = values;
    return TRUE;
}
