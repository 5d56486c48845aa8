// Feeds arbitrary bytes to the reply decoders of the ergometer and treadmill drivers, as the device
// would send them: the first byte picks the model's decoder, the rest is what the line brought. A
// decoder refuses a reply or gives a value that the reply's form carries; a reply it takes must
// have that form (start, end, checksum, length), never a damaged one read as a value.
#include "measure/ergometers/DriverErgosanaP10.h"
#include "measure/ergometers/DriverHPCosmos.h"
#include "measure/ergometers/DriverMonark829.h"
#include "measure/ergometers/DriverVLT100.h"
#include "measure/ergometers/SerialLoadReader.h"

#include "FuzzExpect.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The explicit length keeps zero bytes within the input from ending the text early.
CString Text(const BYTE* bytes, size_t size)
{
    return CString(reinterpret_cast<const char*>(bytes), int(size));
}

void CheckHPCosmos(const BYTE* reply, size_t size)
{
    CString text;
    if (!CDriverHPCosmos::DecodeReply(reply, int(size), text))
        return;
    // Four bytes are the least that hold SOH, two checksum digits and ETB; this must pass before
    // the reads at size - 3 below.
    Expect(size >= 4 && reply[0] == 0x01 && reply[size - 1] == 0x17, "an HP-Cosmos reply without SOH and ETB taken");
    unsigned sum = 0;
    // Sums what lies between SOH and the two digits. For 01 'A' 'B' '3' '1' 17 that is 65 + 66 =
    // 131, and 131 % 100 matches the digits 31.
    for (size_t i = 1; i + 3 < size; ++i)
        sum += reply[i];
    const unsigned digits = unsigned(reply[size - 3] - '0') * 10 + unsigned(reply[size - 2] - '0');
    Expect(sum % 100 == digits, "an HP-Cosmos reply with a wrong checksum taken");
    double value = 0;
    // A well-framed reply may still carry no number, so a refusal here is accepted.
    if (CDriverHPCosmos::ReplyValue(text, &value))
        Expect(std::isfinite(value), "an HP-Cosmos value that is no number");
}

void CheckErgosanaP10(const BYTE* reply, size_t size)
{
    double value = 0;
    if (!CDriverErgosanaP10::ReplyValue(reply, DWORD(size), &value))
        return;
    Expect(size == 5 && reply[4] == '\r', "an Ergosana reply of another length or without CR taken");
    // The bound holds for either sign, hence the absolute value.
    Expect(std::fabs(value) <= 999, "an Ergosana value beyond its three characters");
}

void CheckMonark(const BYTE* line, size_t size, bool model829)
{
    double value = 0;
    const BOOL taken = model829 ? CDriverMonark829::LineValue(line, int(size), &value)
                                : CDriverMonark839::LineValue(line, int(size), &value);
    if (!taken)
        return;
    // The two models end their lines differently: CR for the 829, LF for the 839.
    Expect(size > 0 && line[size - 1] == (model829 ? '\r' : '\n'), "a Monark line cut off taken");
    Expect(std::isfinite(value), "a Monark value that is no number");
}

void CheckSecondByte(const BYTE* bytes, size_t size)
{
    double value = 0;
    // The value is the second byte alone, so 10 2A must read as 42; the first byte is not checked.
    if (CErgometerDriver::SecondByteValue(bytes, int(size), &value))
        Expect(size == 2 && value == bytes[1], "a one-byte answer of a Q418 C or KTR90 taken");
}

void CheckVLT100(const BYTE* bytes, size_t size)
{
    const CDriverVLT100::Ack ack = CDriverVLT100::AckOf(bytes, int(size));
    if (ack != CDriverVLT100::Ack::Taken)
        return;
    bool bell = false;
    // Only the first kBellReads bytes after the ACK count, so a BEL arriving later does not
    // justify the result.
    for (size_t i = 1; i < size && i <= size_t(CDriverVLT100::kBellReads); ++i)
        bell = bell || bytes[i] == 0x07;
    Expect(bytes[0] == 0x06 && bell, "a VLT-100 answer without ACK and BEL taken");
}

void CheckLoadFrames(const BYTE* bytes, size_t size)
{
    // One decoder takes the whole input, so a frame may start at any offset, after stray bytes or
    // an earlier frame.
    CLoadFrameDecoder decoder;
    for (size_t i = 0; i < size; ++i) {
        // No frame can give -1, so a decoder that reports a frame without setting the load fails
        // the last check.
        int load = -1;
        if (!decoder.Take(bytes[i], load))
            continue;
        // The frame ends at the current byte, so this has to hold before the pointer steps back
        // three bytes.
        Expect(i >= 3, "a load frame of fewer than four bytes");
        const BYTE* frame = bytes + i - 3;
        // The checksum is the sum's low byte and the load comes low byte first: 03 FA 04 01 adds
        // up to 257, leaving 01, and gives 4 * 256 + 250 = 1274.
        Expect(frame[0] == 0x03 && BYTE(frame[0] + frame[1] + frame[2]) == frame[3],
               "a load frame without its start or with a wrong checksum taken");
        Expect(load == frame[2] * 256 + frame[1], "a load other than the frame's");
    }
}

void CheckNumber(const BYTE* bytes, size_t size)
{
    double value = 0;
    if (!CErgometerDriver::ParseNumber(Text(bytes, size), &value))
        return;
    // The C library's reading of the same text must take all of it, to the same value.
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    // strtod alone would also take leading blanks, exponents, hexadecimal and "inf"; this rules
    // them out.
    Expect(text.find_first_not_of("+-.0123456789") == std::string::npos, "a text with other characters read");
    char* end = nullptr;
    const double read = std::strtod(text.c_str(), &end);
    // The end pointer exposes a partial reading, as "1.2.3" stops after "1.2". Empty text needs
    // its own test, because there the end equals the start.
    Expect(!text.empty() && end == text.c_str() + text.size() && read == value,
           "no text, a part of a text or no number read as a number");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const BYTE* reply = data + 1;
    const size_t n = size - 1;
    // The remainder picks the decoder: 0x0B gives 3, the Monark 829. Renumbering the cases would
    // send saved inputs to other decoders. The reply may be empty, which every decoder has to cope
    // with.
    switch (data[0] % 8) {
    case 0:
        CheckHPCosmos(reply, n);
        break;
    case 1:
        CheckErgosanaP10(reply, n);
        break;
    case 2:
        CheckMonark(reply, n, false);
        break;
    case 3:
        CheckMonark(reply, n, true);
        break;
    case 4:
        CheckSecondByte(reply, n);
        break;
    case 5:
        CheckVLT100(reply, n);
        break;
    case 6:
        CheckLoadFrames(reply, n);
        break;
    default:
        CheckNumber(reply, n);
        break;
    }
    return 0;
}
