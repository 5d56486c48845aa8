/*
 * Keeps each clipboard format as one file, named by its number, in a folder that the user's
 * programs share, so data stored by one program can be read by another. OpenClipboard takes a file
 * lock and keeps it in the State until CloseClipboard drops it; emptying, storing and reading fail
 * unless this program holds it. Blocks handed in or out collect in the same State and are freed at
 * the next successful open, not at close. A mutex guards the State between threads.
 */
#include "ipc/Clipboard.h"

#include "ipc/AtomTable.h"
#include "ipc/FileLock.h"
#include "ipc/RuntimeDir.h"
#include "ipc/SharedTable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// 256 * 2^20 = 268,435,456 bytes: the largest block that can be stored, and the limit given when
// one is read back.
constexpr size_t kMaxBlock = 256u << 20;

struct State {
    std::mutex mutex;
    std::unique_ptr<FileLock> lock; // held while this program has the clipboard open
    HWND owner = nullptr;
    std::vector<HGLOBAL> held;      // blocks the clipboard owns in this program
};

State& Clip()
{
    // Never deleted, so the mutex and the block list stay usable while static objects are
    // destroyed at exit.
    static auto* state = new State;
    return *state;
}

std::string Folder()
{
    std::string folder = RuntimeDir::Path() + "/clipboard";
    // EEXIST is the normal case after the first use. Any other failure throws, and the clipboard
    // calls turn that into FALSE or null.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create the clipboard folder");
    return folder;
}

std::string FormatFile(UINT format)
{
    return Folder() + "/" + std::to_string(format);
}

void FreeHeld(State& s)
{
    for (HGLOBAL block : s.held)
        GlobalFree(block);
    s.held.clear();
}

} // namespace

BOOL OpenClipboard(HWND owner)
{
    State& s = Clip();
    std::lock_guard guard(s.mutex);
    // Opens do not nest: a second one fails even on the thread that made the first.
    if (s.lock)
        return FALSE;
    try {
        auto lock = std::make_unique<FileLock>(RuntimeDir::Path() + "/clipboard.lock", FileLock::Mode::Try);
        if (!lock->held())
            return FALSE;
        // Done only once the lock is held, so a failed open leaves the blocks of the previous
        // session valid.
        FreeHeld(s);
        s.lock = std::move(lock);
        s.owner = owner;
        return TRUE;
    } catch (const std::runtime_error&) {
        return FALSE;
    }
}

BOOL CloseClipboard()
{
    State& s = Clip();
    std::lock_guard guard(s.mutex);
    if (!s.lock)
        return FALSE;
    s.lock.reset();
    s.owner = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    State& s = Clip();
    std::lock_guard guard(s.mutex);
    if (!s.lock)
        return FALSE;
    try {
        std::string folder = Folder();
        DIR* dir = opendir(folder.c_str());
        if (!dir)
            return FALSE;
        // The names are collected first, so that the folder does not change while readdir walks
        // it.
        std::vector<std::string> names;
        while (dirent* d = readdir(dir))
            if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                names.push_back(d->d_name);
        closedir(dir);
        for (const std::string& name : names)
            unlink((folder + "/" + name).c_str());
        return TRUE;
    } catch (const std::runtime_error&) {
        return FALSE;
    }
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL block)
{
    State& s = Clip();
    std::lock_guard guard(s.mutex);
    if (!s.lock || format == 0)
        return nullptr;
    SIZE_T size = GlobalSize(block);
    auto* bytes = static_cast<const char*>(GlobalLock(block));
    if (!bytes)
        return nullptr;
    bool stored = false;
    try {
        stored = size <= kMaxBlock && RuntimeFile::Replace(FormatFile(format), std::string(bytes, size));
    } catch (const std::runtime_error&) {
    }
    // Reached after an exception too, because the handler above swallows it and leaves 'stored'
    // false.
    GlobalUnlock(block);
    if (!stored)
        return nullptr;
    s.held.push_back(block);
    return block;
}

HGLOBAL GetClipboardData(UINT format)
{
    State& s = Clip();
    std::lock_guard guard(s.mutex);
    if (!s.lock || format == 0)
        return nullptr;
    std::optional<std::string> bytes;
    try {
        bytes = RuntimeFile::Read(FormatFile(format), kMaxBlock);
    } catch (const std::runtime_error&) {
    }
    if (!bytes)
        return nullptr;
    // Each call makes a new block, even for the same format, and it stays in 'held' until the next
    // open.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes->size());
    if (!block)
        return nullptr;
    if (!bytes->empty()) {
        std::memcpy(GlobalLock(block), bytes->data(), bytes->size());
        GlobalUnlock(block);
    }
    s.held.push_back(block);
    return block;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    try {
        // Works without the clipboard being open, so another program may add or remove the format
        // right after the answer.
        return format != 0 && access(FormatFile(format).c_str(), F_OK) == 0;
    } catch (const std::runtime_error&) {
        return FALSE;
    }
}

UINT RegisterClipboardFormat(LPCSTR name)
{
    return AtomTable::Register(CString(name));
}

int GetClipboardFormatName(UINT format, LPSTR buffer, int size)
{
    CString name = AtomTable::Name(format);
    if (name.IsEmpty() || !buffer || size <= 0)
        return 0;
    // One byte is kept for the NUL: a 10-byte name with size 4 gives n = 3 and the NUL in
    // buffer[3]. With size 1 only the NUL is written and the result is 0.
    int n = std::min(name.GetLength(), size - 1);
    std::memcpy(buffer, name.GetString(), size_t(n));
    buffer[n] = '\0';
    return n;
}
