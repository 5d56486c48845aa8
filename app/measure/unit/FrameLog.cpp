/*
 * Appends bytes to a growing array; a count below 1 adds nothing.
 */
#include "measure/unit/FrameLog.h"

int CFrameLog::Append(const BYTE* bytes, int n)
{
    int first = GetSize();
    if (n > 0) {
        SetSize(first + n, m_growBy);
        std::copy(bytes, bytes + n, GetData() + first);
    }
    return GetSize();
}
