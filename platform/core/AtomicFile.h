// CAtomicFile: replaces a file's content so that a crash at any moment leaves either the old file or
// the complete new one. The bytes go to a temporary file in the same folder, which is flushed to the
// disk and then renamed over the target; the folder is flushed too so that the rename itself lasts.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <string>

class CAtomicFile {
public:
    CAtomicFile() = default;
    // An open file that was not committed is discarded: the target stays as it was.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Starts the new content of 'path' (a path of the system). The new file gets the mode of the
    // file it replaces, or for a new file FileSystem::NewFileMode of its folder (the user's alone,
    // unless the folder is shared with its group); 'mode' (e.g. 0600) replaces both.
    BOOL Open(const CString& path, int mode = -1);
    BOOL Write(const void* data, size_t size);
    // Makes the new content the file's content. With failIfExists an existing target is left alone
    // and the call fails with ERROR_FILE_EXISTS.
    BOOL Commit(BOOL failIfExists = FALSE);
    // Drops the new content.
    void Abort();

    BOOL IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::string m_target; // host paths
    std::string m_temp;
    bool m_failed = false;
};
