// Archive bytes assembled by hand for the tests, value by value in little-endian order, and
// helpers that run an archive over a memory file.
#pragma once

#include "core/Archive.h"
#include "core/MemFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

class Bytes {
public:
    Bytes& u8(unsigned v) { return put(uint8_t(v)); }
    Bytes& u16(unsigned v) { return put(uint16_t(v)); }
    Bytes& u32(uint32_t v) { return put(v); }
    Bytes& i32(int32_t v) { return put(v); }
    Bytes& u64(uint64_t v) { return put(v); }
    Bytes& f32(float v) { return put(v); }
    Bytes& f64(double v) { return put(v); }
    Bytes& raw(std::string_view s)
    {
        m_v.insert(m_v.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& fill(BYTE b, size_t n)
    {
        m_v.insert(m_v.end(), n, b);
        return *this;
    }
    // A string of fewer than 255 bytes: its length byte and the bytes.
    Bytes& str(std::string_view s) { return u8(unsigned(s.size())).raw(s); }
    // A class record that names a class for the first time.
    Bytes& newClass(unsigned schema, std::string_view name) { return u16(0xFFFF).u16(schema).u16(unsigned(name.size())).raw(name); }
    Bytes& append(const Bytes& other)
    {
        m_v.insert(m_v.end(), other.m_v.begin(), other.m_v.end());
        return *this;
    }

    const std::vector<BYTE>& data() const { return m_v; }
    size_t size() const { return m_v.size(); }

private:
    template <class T>
    Bytes& put(T v)
    {
        BYTE b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        m_v.insert(m_v.end(), b, b + sizeof(T));
        return *this;
    }
    std::vector<BYTE> m_v;
};

// The bytes that body stores.
inline std::vector<BYTE> StoreWith(const std::function<void(CArchive&)>& body)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        body(ar);
        ar.Close();
    }
    std::vector<BYTE> out(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), UINT(out.size()));
    return out;
}

// Runs body on an archive that loads exactly these bytes (a copy in a fixed memory file).
inline void LoadWith(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& body)
{
    std::vector<BYTE> copy(bytes);
    CMemFile file(copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load);
    body(ar);
}

// The cause of the CArchiveException that body throws, or -1 when it throws none.
inline int ArchiveCause(const std::function<void()>& body)
{
    try {
        body();
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

inline int LoadCause(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& body)
{
    return ArchiveCause([&] { LoadWith(bytes, body); });
}
