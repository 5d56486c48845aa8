// Feeds arbitrary bytes to the decoders of the measuring unit's frames, as the unit would send
// them: the first byte picks the kind of frame (a breath frame of 14 or 16 bytes and its acceptance
// as a breath, a setting's echo, a memory record's header, a record's two conditions frames, the
// unit's ambient frame), the rest is the frame. Every byte value is a possible field, so nothing
// may crash; a breath that the acceptance takes must have the form of one (its kind, a duration
// within the bounds, times of day that are times of day).
#include "documents/DocOfflineTest.h"
#include "documents/DocTestFromDevice.h"
#include "measure/rows/BreathMap.h"
#include "measure/rows/Sample.h"
#include "measure/unit/Ergospirometer.h"
#include "measure/unit/UnitCommands.h"

#include "FuzzExpect.h"

#include <cmath>
#include <cstdint>

namespace {

CSample Frame(const BYTE* bytes, bool longFrame)
{
    double record[CSample::FieldCount];
    CErgospirometer::DecodeFrame(bytes, longFrame, record);
    return CSample(record);
}

void CheckBreath(const BYTE* frame, bool longFrame)
{
    double record[CSample::FieldCount];
    CErgospirometer::DecodeFrame(frame, longFrame, record);
    for (int i = 0; i < CSample::FieldCount; ++i)
        Expect(record[i] >= 0 && record[i] <= 255 && record[i] == std::floor(record[i]), "a frame field beyond a byte");
    CSample breath(record);
    CBreathMap map;
    CBreathCriteria criteria = CBreathCriteria::Default();
    criteria.kind = breath.GetFrameKind(); // the acceptance, not the kind, is under test
    map.SetCriteria(criteria);
    if (!map.AcceptSample(breath))
        return;
    const double duration = breath.GetEndSeconds() - breath.GetStartSeconds();
    Expect(duration >= criteria.duration.min && duration <= criteria.duration.max, "a breath of no duration taken");
    Expect(breath.GetField(CSample::StartHour) < 24 && breath.GetField(CSample::StartMinute) < 60 &&
               breath.GetField(CSample::StartSecond) < 60 && breath.GetField(CSample::EndMinute) < 60 &&
               breath.GetField(CSample::EndSecond) < 60,
           "a breath whose times are no time of day taken");
    const double volume = breath.GetVolume();
    Expect(std::isfinite(volume) && volume >= criteria.volume.min && volume <= criteria.volume.max,
           "a breath of a volume beyond the bounds taken");
}

void CheckEcho(const BYTE* bytes, size_t size)
{
    // The sent bytes' count (1 to 4), the bytes, then the reply frame.
    if (size == 0)
        return;
    const int count = 1 + bytes[0] % 4;
    if (size < size_t(1 + count + CErgospirometer::kFrameLength))
        return;
    const BYTE* sent = bytes + 1;
    const BYTE* frame = sent + count;
    bool same = true;
    for (int i = 0; i < count; ++i)
        same = same && frame[1 + i] == sent[i];
    Expect(bool(CErgospirometer::Echoes(Frame(frame, false), sent, count)) == same, "an echo judged wrongly");
}

void CheckRecordHeader(const BYTE* frame)
{
    BOOL holdsTest = FALSE;
    int frames = -1;
    CDocOfflineTest::DecodeRecordHeader(Frame(frame, false), holdsTest, frames);
    Expect(frames >= 0 && frames <= 0xFFFF, "a record's frame count beyond two bytes");
    const BYTE state = frame[UNIT_RECORD_STATE_FIELD];
    Expect(bool(holdsTest) == (state == UNIT_RECORD_USED || state == UNIT_RECORD_USED_ALT),
           "a record's state judged wrongly");
}

void CheckTime(const COleDateTime& time)
{
    if (time.GetStatus() != COleDateTime::valid)
        return;
    Expect(time.GetHour() < 24 && time.GetMinute() < 60 && time.GetSecond() < 60, "a time of day that is none");
}

void CheckConditions(const BYTE* first, const BYTE* second)
{
    const CSample a = Frame(first, false);
    const CSample b = Frame(second, false);
    CDocTestFromDevice::RecordConditions conditions;
    CDocTestFromDevice::DecodeConditions(a, &b, conditions);
    Expect(conditions.temperature >= -128 && conditions.temperature <= 127, "a temperature beyond a signed byte");
    Expect(conditions.humidity >= 0 && conditions.humidity <= 255 && conditions.pressure >= 0 &&
               conditions.pressure <= 0xFFFF,
           "a humidity or pressure beyond its bytes");
    Expect(std::isfinite(conditions.volumeCoef) && std::isfinite(conditions.o2Coef) && std::isfinite(conditions.co2Coef),
           "a coefficient that is no number");
    CheckTime(conditions.gasCalibration);
    CheckTime(conditions.volumeCalibration);
    CheckTime(conditions.testStart);
    CDocTestFromDevice::DecodeConditions(a, nullptr, conditions);
}

void CheckAmbientFrame(const BYTE* frame)
{
    double temperature = 0, humidity = 0;
    CErgospirometer::DecodeAmbientFrame(frame, temperature, humidity);
    Expect(temperature >= -40.0 && temperature <= 65535 * 0.01 - 40.0, "a temperature beyond the sensor's range");
    Expect(humidity >= 0.1 && humidity <= 100.0, "a relative humidity beyond 0.1 to 100 %");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const BYTE* bytes = data + 1;
    const size_t n = size - 1;
    const size_t frame = CErgospirometer::kFrameLength;
    switch (data[0] % 6) {
    case 0:
        if (n >= frame)
            CheckBreath(bytes, false);
        break;
    case 1:
        if (n >= size_t(CErgospirometer::kLongFrameLength))
            CheckBreath(bytes, true);
        break;
    case 2:
        CheckEcho(bytes, n);
        break;
    case 3:
        if (n >= frame)
            CheckRecordHeader(bytes);
        break;
    case 4:
        if (n >= 2 * frame)
            CheckConditions(bytes, bytes + frame);
        break;
    default:
        if (n >= frame)
            CheckAmbientFrame(bytes);
        break;
    }
    return 0;
}
