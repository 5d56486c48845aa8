// Decodes arbitrary bytes as one of the event broker's records, as Quenor receives them: the first
// byte picks the event (start or stop of a recording, an event, a heart rate), the rest is the
// record. A record either decodes or is a failing call (CBrokerCallError); one that decodes encodes
// back to the very same bytes, so that nothing in it was skipped or made up.
#include "FuzzFiles.h"

#include "EventBrokerRecords.h"

#include <vector>

namespace {

template <typename Record>
void Check(const BYTE* data, size_t size)
{
    Record record;
    try {
        record = Record::Decode(data, size);
    } catch (const CBrokerCallError&) {
        return;
    }
    if (record.Encode() != std::vector<BYTE>(data, data + size))
        FuzzFiles::Fail("fuzz_event_broker", "a record decodes to other values than it holds");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0:
        Check<XecgRecord>(data + 1, size - 1);
        break;
    case 1:
        Check<EventRecord>(data + 1, size - 1);
        break;
    default:
        Check<HeartRateRecord>(data + 1, size - 1);
        break;
    }
    return 0;
}
