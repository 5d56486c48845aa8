/*
 * Reads the names out of a drop handle and frees the handle.
 */
#include "ui/DropFiles.h"

#include <algorithm>
#include <cstring>

UINT DragQueryFile(HDROP drop, UINT index, LPTSTR buffer, UINT size)
{
    if (!drop)
        return 0;
    if (index == 0xFFFFFFFF)
        return UINT(drop->files.size());
    if (index >= drop->files.size())
        return 0;
    const CString& file = drop->files[index];
    if (buffer && size > 0) {
        // With size 4, "abcdef" is copied as "abc" and a zero, yet the result is still 6, so
        // callers can detect a cut.
        const size_t n = std::min<size_t>(size_t(file.GetLength()), size - 1);
        std::memcpy(buffer, file.GetString(), n);
        buffer[n] = '\0';
    }
    return UINT(file.GetLength());
}

void DragFinish(HDROP drop) { delete drop; }
