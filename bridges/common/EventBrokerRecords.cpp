/*
 * Turns the broker's byte records into values and back. Each Decode runs a RecordReader through
 * the same field order that the matching Encode writes with RecordWriter, then calls End(), so a
 * record that is too short or too long throws CBrokerCallError. Accessors such as Mode() and
 * LoadFirst() test the interfaces word before they return a field; reading the plain fields
 * bypasses that test.
 */
#include "EventBrokerRecords.h"

using namespace EventBroker;

namespace {

// Reads the fields of one record in order; any read past its end is a failing call.
class RecordReader {
public:
    RecordReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    DWORD Dword()
    {
        Need(4);
        const DWORD v = DWORD(m_data[m_at]) | DWORD(m_data[m_at + 1]) << 8 | DWORD(m_data[m_at + 2]) << 16 |
                        DWORD(m_data[m_at + 3]) << 24;
        m_at += 4;
        return v;
    }
    int Int() { return int(Dword()); }
    std::u16string Text()
    {
        const DWORD units = Dword();
        // Dividing the bytes left keeps the test free of overflow, whereas doubling a count of
        // 0x80000000 would wrap to 0 in 32 bits. With 10 bytes left, 5 units pass and 6 throw. It
        // must precede reserve, so that a false count allocates nothing.
        if (units > (m_size - m_at) / 2)
            throw CBrokerCallError("text longer than its record");
        std::u16string text;
        text.reserve(units);
        for (DWORD i = 0; i < units; ++i, m_at += 2)
            text += char16_t(m_data[m_at] | (m_data[m_at + 1] << 8));
        return text;
    }
    void End() const
    {
        // Leftover bytes mean that sender and receiver disagree about the layout, so the values
        // already read cannot be relied on either.
        if (m_at != m_size)
            throw CBrokerCallError("record has bytes beyond its fields");
    }

private:
    void Need(size_t bytes) const
    {
        // m_at moves only after a check has passed and so never exceeds m_size; the unsigned
        // subtraction therefore cannot wrap.
        if (!m_data || m_size - m_at < bytes)
            throw CBrokerCallError("record too short");
    }
    const BYTE* m_data;
    size_t m_size;
    size_t m_at = 0;
};

class RecordWriter {
public:
    RecordWriter& Dword(DWORD v)
    {
        // Low byte first, as Dword() of the reader expects: 0x01020304 is stored as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(BYTE(v >> (8 * i)));
        return *this;
    }
    RecordWriter& Int(int v) { return Dword(DWORD(v)); }
    RecordWriter& Text(const std::u16string& text)
    {
        Dword(DWORD(text.size()));
        for (char16_t c : text) {
            m_bytes.push_back(BYTE(c));
            m_bytes.push_back(BYTE(c >> 8));
        }
        return *this;
    }
    // Moves the buffer out, so a writer serves for one record only.
    std::vector<BYTE> Bytes() { return std::move(m_bytes); }

private:
    std::vector<BYTE> m_bytes;
};

void Require(DWORD offered, DWORD wanted, const char* name)
{
    if (!(offered & wanted))
        throw CBrokerCallError(std::string("object does not offer ") + name);
}

} // namespace

std::u16string XecgRecord::Text() const
{
    Require(interfaces, IID_IXECG, "IXECG");
    return text;
}

int XecgRecord::Mode() const
{
    Require(interfaces, IID_IXECG, "IXECG");
    return mode;
}

XecgRecord XecgRecord::Decode(const BYTE* data, size_t size)
{
    RecordReader in(data, size);
    XecgRecord r;
    r.interfaces = in.Dword();
    r.mode = in.Int();
    r.text = in.Text();
    in.End();
    return r;
}

std::vector<BYTE> XecgRecord::Encode() const
{
    return RecordWriter().Dword(interfaces).Int(mode).Text(text).Bytes();
}

int EventRecord::Type() const
{
    Require(interfaces, IID_IXEcgEvent, "IXEcgEvent");
    return type;
}

int EventRecord::LoadFirst() const
{
    Require(interfaces, IID_ILoadChangeEvent, "ILoadChangeEvent");
    return first;
}

int EventRecord::LoadThird() const
{
    Require(interfaces, IID_ILoadChangeEvent, "ILoadChangeEvent");
    return third;
}

int EventRecord::Phase() const
{
    Require(interfaces, IID_IPhaseChangeEvent, "the phase-change event");
    return phase;
}

std::u16string EventRecord::BloodPressureText() const
{
    Require(interfaces, IID_IBloodPressureEvent, "the blood-pressure event");
    return bloodPressure;
}

EventRecord EventRecord::Decode(const BYTE* data, size_t size)
{
    RecordReader in(data, size);
    EventRecord r;
    r.interfaces = in.Dword();
    r.type = in.Int();
    r.first = in.Int();
    r.third = in.Int();
    r.phase = in.Int();
    r.bloodPressure = in.Text();
    in.End();
    return r;
}

std::vector<BYTE> EventRecord::Encode() const
{
    // The order must stay that of Decode. The four int fields have equal size, so swapping two of
    // them here would decode without an error and give wrong values.
    return RecordWriter().Dword(interfaces).Int(type).Int(first).Int(third).Int(phase).Text(bloodPressure).Bytes();
}

HeartRateRecord HeartRateRecord::Decode(const BYTE* data, size_t size)
{
    RecordReader in(data, size);
    HeartRateRecord r;
    r.heartRate = in.Int();
    r.time = in.Int();
    in.End();
    return r;
}

std::vector<BYTE> HeartRateRecord::Encode() const
{
    return RecordWriter().Int(heartRate).Int(time).Bytes();
}
