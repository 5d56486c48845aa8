/*
 * Stores a small byte string in one file that several programs read and change. Update holds a
 * lock from the read to the replacement, so no other Update can slip in between, while Read takes
 * no lock because rename swaps the whole file at once. The table's path stays empty when the
 * runtime folder is refused, and both methods test for that first.
 */
#include "ipc/SharedTable.h"

#include "ipc/FileLock.h"
#include "ipc/RuntimeDir.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace RuntimeFile {
namespace {

// Reads or writes all 'size' bytes, resuming after interruptions and short transfers.
template <typename Op, typename Data>
bool Transfer(Op op, int fd, Data* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = op(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too: a file that shrank after fstat gives no partial result.
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

std::optional<std::string> Read(const std::string& path, size_t limit)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<std::string> result;
    // The size is tested before the buffer is allocated, so 'limit' also bounds the memory used.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= limit) {
        std::string bytes(size_t(st.st_size), '\0');
        if (Transfer(read, fd, bytes.data(), bytes.size()))
            result = std::move(bytes);
    }
    close(fd);
    return result;
}

bool Replace(const std::string& path, const std::string& bytes)
{
    // The process id separates programs and the counter separates threads, so O_EXCL meets no
    // temporary name in use.
    static std::atomic<unsigned> counter{0};
    std::string temp = path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(counter++);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = Transfer(write, fd, bytes.data(), bytes.size());
    // close stands first so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}

} // namespace RuntimeFile

SharedTable::SharedTable(const std::string& name, size_t limit) : m_limit(limit)
{
    try {
        m_path = RuntimeDir::Path() + "/" + name;
    } catch (const std::runtime_error&) {
        // A refused runtime folder leaves the table empty and unwritable.
    }
}

std::string SharedTable::Read() const
{
    if (m_path.empty())
        return {};
    return RuntimeFile::Read(m_path, m_limit).value_or(std::string());
}

bool SharedTable::Update(const std::function<bool(std::string&)>& change)
{
    if (m_path.empty())
        return false;
    // The lock has its own file because Replace puts a new file at m_path each time.
    FileLock lock(m_path + ".lock", FileLock::Mode::Wait);
    if (!lock.held())
        return false;
    std::string bytes = Read();
    if (!change(bytes))
        return true;
    if (bytes.size() > m_limit)
        return false;
    return RuntimeFile::Replace(m_path, bytes);
}
