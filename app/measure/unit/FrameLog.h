// The raw bytes of every frame the measuring unit sent, kept in arrival order for as long as the
// driver that owns the log lives.
#pragma once

#include "core/Array.h"

class CFrameLog : public CByteArray {
public:
    CFrameLog(int frameSize, int growBy) : m_frameSize(frameSize), m_growBy(growBy) {}

    // Adds n bytes at the end; the new size.
    int Append(const BYTE* bytes, int n);

    int FrameSize() const { return m_frameSize; }
    int GrowBy() const { return m_growBy; }

private:
    int m_frameSize;
    int m_growBy;
};
