/*
 * Gives names session-wide numbers by their position in a shared list that is only appended to.
 * Register looks in this program's cache first, then searches or extends the shared list inside
 * one Update call, while Name reads the list directly. Reordering or removing entries would change
 * numbers that programs already hold.
 */
#include "ipc/AtomTable.h"

#include "ipc/Bytes.h"
#include "ipc/Messages.h"
#include "ipc/SharedTable.h"

#include <map>
#include <mutex>
#include <vector>

namespace AtomTable {
namespace {

constexpr size_t kMaxName = 255;
constexpr size_t kMaxAtoms = REGISTERED_LAST - REGISTERED_FIRST + 1;

SharedTable& Table()
{
    static SharedTable table("atoms", kMaxAtoms * (kMaxName + 4));
    return table;
}

std::vector<CString> Decode(const std::string& bytes)
{
    std::vector<CString> names;
    // Names lie one after another without a count, so reading goes on to the end of the bytes and
    // stops at the first name that fails.
    ByteReader in(bytes);
    while (!in.atEnd()) {
        CString name = in.Text(kMaxName);
        if (in.failed())
            break;
        names.push_back(name);
    }
    return names;
}

// Numbers never change while the session lives, so each program keeps those it has seen.
std::mutex cacheMutex;
std::map<std::string, UINT> cache;

// Upper case makes "Foo" and "FOO" share one cache entry, matching the caseless comparison in the
// table.
std::string Key(const CString& name)
{
    CString folded(name);
    folded.MakeUpper();
    return folded.str();
}

} // namespace

UINT Register(const CString& name)
{
    if (name.IsEmpty() || size_t(name.GetLength()) > kMaxName)
        return 0;
    std::string key = Key(name);
    {
        // The lock is released before the table is touched, so threads with cached names do not
        // wait for the shared table.
        std::lock_guard lock(cacheMutex);
        if (auto it = cache.find(key); it != cache.end())
            return it->second;
    }
    UINT number = 0;
    bool stored = Table().Update([&](std::string& bytes) {
        std::vector<CString> names = Decode(bytes);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i].CompareNoCase(name) == 0) {
                // The third name in the list, index 2, gets REGISTERED_FIRST + 2.
                number = UINT(REGISTERED_FIRST + i);
                return false;
            }
        // A full table leaves number at 0, which makes Register fail.
        if (names.size() >= kMaxAtoms)
            return false;
        ByteWriter out;
        for (const CString& n : names)
            out.Text(n);
        out.Text(name);
        bytes = std::move(out.str());
        number = UINT(REGISTERED_FIRST + names.size());
        return true;
    });
    if (!stored || number == 0)
        return 0;
    std::lock_guard lock(cacheMutex);
    // Only successes are cached, so a failed registration is tried again on the next call.
    cache[key] = number;
    return number;
}

CString Name(UINT number)
{
    if (number < REGISTERED_FIRST || number > REGISTERED_LAST)
        return {};
    std::vector<CString> names = Decode(Table().Read());
    size_t index = number - REGISTERED_FIRST;
    return index < names.size() ? names[index] : CString();
}

} // namespace AtomTable
