// Little-endian byte encoding for the bus's frames and shared tables. The reader never reads past
// its input: a short or oversized field marks it failed, and callers drop what they were reading.
#pragma once

#include "core/String.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Appends fields back to back without tags or padding; only Bytes and Text store a length.
class ByteWriter {
public:
    void U8(std::uint8_t v) { m_out.push_back(static_cast<char>(v)); }
    void U32(std::uint32_t v) { Put(v); }
    void U64(std::uint64_t v) { Put(v); }
    void I64(std::int64_t v) { Put(static_cast<std::uint64_t>(v)); }
    void Bytes(std::string_view bytes)
    {
        U32(static_cast<std::uint32_t>(bytes.size()));
        m_out.append(bytes);
    }
    void Text(const CString& s) { Bytes(s.str()); }

    std::string& str() { return m_out; }

private:
    template <typename T>
    void Put(T v)
    {
        // Shifting puts the lowest byte first on any machine: U32(0x0102) appends 02 01 00 00.
        for (size_t i = 0; i < sizeof v; ++i)
            m_out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }

    std::string m_out;
};

// Failure sticks: after one bad field, later reads give zero or an empty view, so a caller can
// read everything and test failed() once. It holds only a view, so the input must outlive it.
class ByteReader {
public:
    explicit ByteReader(std::string_view in) : m_in(in) {}

    std::uint8_t U8() { return static_cast<std::uint8_t>(Get<std::uint8_t>()); }
    std::uint32_t U32() { return Get<std::uint32_t>(); }
    std::uint64_t U64() { return Get<std::uint64_t>(); }
    std::int64_t I64() { return static_cast<std::int64_t>(Get<std::uint64_t>()); }
    // A length-prefixed byte string of at most 'limit' bytes.
    std::string_view Bytes(size_t limit)
    {
        std::uint32_t n = U32();
        // m_pos never passes the end, so the subtraction cannot wrap.
        if (m_failed || n > limit || n > m_in.size() - m_pos) {
            m_failed = true;
            return {};
        }
        // Points into the input; Decode copies it into a string.
        std::string_view v = m_in.substr(m_pos, n);
        m_pos += n;
        return v;
    }
    CString Text(size_t limit) { return CString(Bytes(limit)); }

    bool failed() const { return m_failed; }
    // Can be true after a failed read too, as on empty input, so test failed() as well.
    bool atEnd() const { return m_pos == m_in.size(); }

private:
    template <typename T>
    T Get()
    {
        if (m_failed || m_in.size() - m_pos < sizeof(T)) {
            m_failed = true;
            return 0;
        }
        T v = 0;
        // Without the unsigned char cast, a byte from 0x80 up would sign-extend where char is
        // signed and set higher bits.
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<T>(static_cast<T>(static_cast<unsigned char>(m_in[m_pos + i])) << (8 * i));
        m_pos += sizeof(T);
        return v;
    }

    std::string_view m_in;
    size_t m_pos = 0;
    bool m_failed = false;
};
