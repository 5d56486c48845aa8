// Feeds arbitrary bytes to the decoders of the sensors that report the conditions of the room and
// of the stabilisation device: the first byte picks the sensor (the ambient conditions sensor, the
// temperature and humidity sensor on its own port, the stabilisation sensor's "1" answer in its two
// layouts and its "2" packet, the O2 sensor's reply), the rest is its answer. An answer that is
// taken must have the sensor's form, and its values the range that form can carry.
#include "documents/dialogs/DlgCalibrationO2Sensor.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/unit/MeasUnitSerial.h"
#include "shell/AmbientSensor.h"

#include "FuzzExpect.h"

#include <cctype>
#include <cmath>
#include <cstdint>

namespace {

bool AreHexDigits(const BYTE* digits, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isxdigit(digits[i]))
            return false;
    return true;
}

void CheckAmbientConditions(const BYTE* reply, size_t size)
{
    AmbientReading reading;
    if (!CAmbientSensor::ParseReply(reply, int(size), reading))
        return;
    Expect(size == size_t(CAmbientSensor::kReplySize) && reply[9] == '\r' && reply[10] == '\n',
           "an ambient reply of another form taken");
    Expect(AreHexDigits(reply, 2) && AreHexDigits(reply + 3, 2) && AreHexDigits(reply + 6, 2),
           "an ambient reply with no hexadecimal digits taken");
    Expect(reading.pressure >= 1118 - 255 && reading.pressure <= 1118 && reading.humidity >= 0 &&
               reading.humidity <= 255 && reading.temperature >= -127 && reading.temperature <= 127,
           "an ambient value beyond its digits");
}

void CheckOwnPortSensor(const BYTE* reply, size_t size)
{
    double temperature = 0, humidity = 0;
    if (!CErgospirometer::DecodeSensorReply(reply, DWORD(size), temperature, humidity))
        return;
    Expect(size == size_t(CErgospirometer::kSensorReplyLength) && reply[4] == '2', "a sensor reply of another form taken");
    Expect(std::isfinite(temperature) && humidity >= 0.1 && humidity <= 100.0, "a humidity beyond 0.1 to 100 %");
}

void CheckStabil(const BYTE* answer, size_t size, bool special, BYTE divider)
{
    double oxygen = -1, temperature = -1, humidity = -1;
    if (!CMeasUnitSerial::DecodeStabil(answer, int(size), special, divider / 10.0, &oxygen, &temperature, &humidity))
        return;
    const int length = special ? CMeasUnitSerial::kSpecialStabilAnswer : CMeasUnitSerial::kStabilAnswer;
    const int o2Digits = special ? 2 : 4;
    const int humidityAt = special ? 3 : 5;
    const int temperatureAt = special ? 6 : 8;
    // CR LF stand before the answer's last byte, which is not used.
    Expect(int(size) == length && answer[length - 3] == '\r' && answer[length - 2] == '\n',
           "a stabilisation answer of another form taken");
    Expect(AreHexDigits(answer, o2Digits) && AreHexDigits(answer + humidityAt, 2) && AreHexDigits(answer + temperatureAt, 2),
           "a stabilisation answer with no hexadecimal digits taken");
    Expect(std::isfinite(oxygen) && oxygen >= 0 && temperature >= 0 && temperature <= 127.5 && humidity >= 0 &&
               humidity <= 255,
           "a stabilisation value beyond its digits");
}

void CheckPacket(const BYTE* packet, size_t size)
{
    for (int length : {CMeasUnitSerial::kShortPacket, CMeasUnitSerial::kLongPacket}) {
        if (size < size_t(length))
            continue;
        tagKelmPort port{};
        CMeasUnitSerial::DecodePacket(packet, length, port);
        Expect(port.value[2] == 0 && port.value[4] == 0, "a packet word written where the packet has none");
    }
}

void CheckO2Sensor(const BYTE* reply, size_t size)
{
    int raw = -1;
    if (!CDlgCalibrationO2Sensor::ParseReply(reply, int(size), raw))
        return;
    Expect(AreHexDigits(reply, 4) && raw >= 0 && raw <= 0xFFFF, "an O2 sensor reply with no hexadecimal digits taken");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const BYTE* answer = data + 2;
    const size_t n = size - 2;
    switch (data[0] % 6) {
    case 0:
        CheckAmbientConditions(answer, n);
        break;
    case 1:
        CheckOwnPortSensor(answer, n);
        break;
    case 2:
        CheckStabil(answer, n, false, data[1]);
        break;
    case 3:
        CheckStabil(answer, n, true, data[1]);
        break;
    case 4:
        CheckPacket(answer, n);
        break;
    default:
        CheckO2Sensor(answer, n);
        break;
    }
    return 0;
}
