// Loading one archived object of the measurement core from bytes assembled in a test.
#pragma once

#include "platform/core/ArchiveBytes.h"

#include <memory>

// The object that the bytes hold, read with the class's own operator>>; every byte must be read.
template <class T>
std::unique_ptr<T> LoadObject(const Bytes& bytes)
{
    std::unique_ptr<T> object;
    LoadWith(bytes.data(), [&](CArchive& ar) {
        T* loaded = nullptr;
        ar >> loaded;
        object.reset(loaded);
        EXPECT_TRUE(ar.IsBufferEmpty());
    });
    return object;
}

// The cause of the archive exception that loading the bytes throws, -1 when none.
template <class T>
int LoadObjectCause(const Bytes& bytes)
{
    return LoadCause(bytes.data(), [](CArchive& ar) {
        T* loaded = nullptr;
        ar >> loaded;
        delete loaded;
    });
}
