// An advisory lock on a file of the runtime folder (flock). The kernel drops it when its holder
// dies, so a crashed program never leaves the bus's tables or the clipboard locked.
#pragma once

#include <string>

class FileLock {
public:
    enum class Mode { Wait, Try };

    // Takes an exclusive lock on 'path' (created with mode 0600 when missing).
    FileLock(const std::string& path, Mode mode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_fd >= 0; }

    // True when somebody holds a lock on 'path' (the file exists and cannot be locked).
    static bool IsHeld(const std::string& path);

private:
    int m_fd = -1;
};
