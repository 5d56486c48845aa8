// A small table that all programs of the session share: a file in the runtime folder, replaced
// atomically (so readers need no lock and never see half a table) and changed only under the
// table's lock (so concurrent writers do not lose each other's changes).
#pragma once

#include <functional>
#include <optional>
#include <string>

class SharedTable {
public:
    // The table "<runtime folder>/<name>", at most 'limit' bytes.
    SharedTable(const std::string& name, size_t limit);

    // The stored bytes ("" for a table not yet written).
    std::string Read() const;
    // Runs 'change' on the bytes under the lock and stores the result; false when the lock or the
    // file failed. 'change' returns false to leave the table as it was.
    bool Update(const std::function<bool(std::string&)>& change);

private:
    std::string m_path;
    size_t m_limit;
};

namespace RuntimeFile {

// The file's bytes when it exists and holds at most 'limit' bytes.
std::optional<std::string> Read(const std::string& path, size_t limit);
// Writes 'bytes' to a temporary file beside 'path' (mode 0600) and renames it over 'path'.
bool Replace(const std::string& path, const std::string& bytes);

} // namespace RuntimeFile
