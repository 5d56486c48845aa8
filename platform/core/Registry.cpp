/*
 * Implements the registry calls on top of CSettingsStore, which holds the keys and values. A
 * handle is only a number: the handle table maps it to a store key and the rights asked for when
 * it was opened. Calls check their arguments first, then mostly go through OnKey, which resolves
 * the handle, tests the rights and runs the work in a read or write transaction. Create does these
 * steps itself, because it begins with a read and turns to a write only when the key is missing.
 */
#include "core/Registry.h"

#include "core/SettingsStore.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

using KeyId = CSettingsStore::KeyId;

// What a handle stands for. The rights are those requested at opening, and later calls are tested
// against them; predefined marks the two hives, which skip the existence check.
struct OpenKey {
    KeyId id = 0;
    REGSAM access = 0;
    bool predefined = false;
};

// Handles given out by the open and create calls. A closed handle is never reused, so a stale
// one is refused instead of reaching some other key.
class HandleTable {
public:
    HKEY Add(OpenKey key)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Counts up in fours, so the first handle is 0x10004.
        m_next += 4;
        m_keys.emplace(m_next, key);
        return reinterpret_cast<HKEY>(m_next);
    }
    std::optional<OpenKey> Find(HKEY key)
    {
        // The two hives have fixed handles that are never in the table; they carry full access and
        // work without being opened.
        if (key == HKEY_CURRENT_USER)
            return OpenKey{CSettingsStore::kCurrentUser, KEY_ALL_ACCESS, true};
        if (key == HKEY_LOCAL_MACHINE)
            return OpenKey{CSettingsStore::kLocalMachine, KEY_ALL_ACCESS, true};
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_keys.find(reinterpret_cast<std::uintptr_t>(key));
        if (it == m_keys.end())
            return std::nullopt;
        // Returned as a copy, so the caller can go on using it after the lock is released, even if
        // another thread closes the handle.
        return it->second;
    }
    bool Remove(HKEY key)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_keys.erase(reinterpret_cast<std::uintptr_t>(key)) > 0;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The counter is left as it is, so handles from before the clearing stay invalid and
        // cannot match new ones.
        m_keys.clear();
    }

private:
    std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, OpenKey> m_keys;
    std::uintptr_t m_next = 0x10000;
};

HandleTable& Handles()
{
    static HandleTable table;
    return table;
}

CSettingsStore& Store()
{
    return CSettingsStore::Instance();
}

// Splits a subkey path into its names. A trailing backslash is allowed, a leading one or an
// empty level is not.
LONG SplitPath(LPCTSTR subKey, std::vector<std::string>& parts)
{
    parts.clear();
    // No path means the key itself: the list stays empty and Walk returns its starting point.
    if (!subKey || !*subKey)
        return ERROR_SUCCESS;
    std::string s(subKey);
    if (s[0] == '\\')
        return ERROR_BAD_PATHNAME;
    if (s.back() == '\\')
        s.pop_back();
    size_t start = 0;
    // The "<=" lets an empty last level be seen. If a name ends in two backslashes, one is
    // stripped above; the other leaves start equal to the size, and the path is refused.
    while (start <= s.size()) {
        size_t end = s.find('\\', start);
        if (end == std::string::npos)
            end = s.size();
        if (end == start)
            return ERROR_BAD_PATHNAME;
        if (end - start > REG_MAX_KEY_NAME)
            return ERROR_INVALID_PARAMETER;
        parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    // Depth is counted from the key the path starts at, not from the hive.
    return parts.size() > REG_MAX_DEPTH ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
}

LONG ValueName(LPCTSTR name, std::string& out)
{
    // A null name and an empty one are the same: the key's default value.
    out = name ? name : "";
    return out.size() > REG_MAX_VALUE_NAME ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
}

bool IsHive(KeyId id)
{
    return id == CSettingsStore::kCurrentUser || id == CSettingsStore::kLocalMachine;
}

// The key behind a handle, checked to still exist (inside a transaction).
LONG Live(const OpenKey& key)
{
    // A key may have been deleted since its handle was opened, by this program or another, so each
    // use asks the store again.
    return key.predefined || Store().KeyExists(key.id) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Follows 'parts' down from 'from'; ERROR_FILE_NOT_FOUND when a level is missing.
LONG Walk(KeyId from, const std::vector<std::string>& parts, KeyId& found)
{
    // On failure this holds the last level reached, so callers must not use it unless the result
    // is ERROR_SUCCESS.
    found = from;
    for (const std::string& part : parts) {
        std::optional<KeyId> child = Store().FindChild(found, part);
        if (!child)
            return ERROR_FILE_NOT_FOUND;
        found = *child;
    }
    return ERROR_SUCCESS;
}

// The data protocol shared by the query and enumeration calls.
LONG GiveData(const CSettingsStore::Value& v, LPDWORD type, LPBYTE data, LPDWORD size)
{
    // The type is given before the size is looked at, so the caller learns it even when the buffer
    // is too small.
    if (type)
        *type = v.type;
    if (!size)
        return ERROR_SUCCESS;
    DWORD need = DWORD(v.data.size());
    // For a value of 10 bytes, a null buffer gets size 10 and success; a buffer of 4 gets size 10
    // and ERROR_MORE_DATA with nothing copied; a buffer of 16 gets the bytes and size 10.
    if (data && *size < need) {
        *size = need;
        return ERROR_MORE_DATA;
    }
    if (data && need)
        std::memcpy(data, v.data.data(), need);
    *size = need;
    return ERROR_SUCCESS;
}

// Copies a name with its terminating zero into a buffer of *length characters.
LONG GiveName(const std::string& name, LPTSTR buffer, LPDWORD length)
{
    if (!buffer || !length)
        return ERROR_INVALID_PARAMETER;
    // The length includes the terminating zero on the way in but not on the way out: "Kelm" needs
    // at least 5 and gives back 4. When the buffer is too small, the length is left unchanged, so
    // it does not tell how much is needed.
    if (*length <= name.size())
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *length = DWORD(name.size());
    return ERROR_SUCCESS;
}

// Checks the handle and the right the call needs, then runs 'work' on the key in a read or write
// transaction once it is known that the key still exists.
template <typename Work>
LONG OnKey(HKEY key, REGSAM needed, bool write, Work work)
{
    std::optional<OpenKey> k = Handles().Find(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    // All the needed bits must be present; with 0 any open handle passes.
    if ((k->access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    // The existence check belongs in the same transaction as the work, otherwise the key could be
    // deleted between the two.
    auto run = [&]() -> LONG {
        if (LONG live = Live(*k))
            return live;
        return work(k->id);
    };
    return write ? Store().Write(run) : Store().Read(run);
}

} // namespace

LONG RegCreateKeyEx(HKEY key, LPCTSTR subKey, DWORD, LPTSTR, DWORD, REGSAM access, LPVOID, PHKEY result,
                    LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    // Only null is refused; an empty path goes through and gives a new handle to the parent key
    // itself.
    if (!subKey)
        return ERROR_BAD_PATHNAME;
    std::optional<OpenKey> parent = Handles().Find(key);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    std::vector<std::string> parts;
    if (LONG rc = SplitPath(subKey, parts))
        return rc;
    KeyId id = 0;
    bool created = false;
    auto find = [&]() -> LONG {
        if (LONG live = Live(*parent))
            return live;
        return Walk(parent->id, parts, id);
    };
    auto create = [&]() -> LONG {
        // The search is repeated because the read transaction has ended by now and its answer may
        // be out of date.
        if (LONG rc = find(); rc != ERROR_FILE_NOT_FOUND)
            return rc; // made meanwhile by another program, or failed
        // Asked only once something has to be made: opening an existing key this way does not need
        // the right.
        if (!(parent->access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        id = parent->id;
        // Levels already there are reused and the others added: with "A" present, "A\B\C" adds B
        // and C. One new level is enough to report the key as created.
        for (const std::string& part : parts) {
            std::optional<KeyId> child = Store().FindChild(id, part);
            id = child ? *child : Store().AddChild(id, part);
        }
        created = true;
        return ERROR_SUCCESS;
    };
    // Most calls find the key there already: a read then suffices and other programs are not held up.
    LONG rc = Store().Read(find);
    if (rc == ERROR_FILE_NOT_FOUND)
        rc = Store().Write(create);
    if (rc != ERROR_SUCCESS)
        return rc;
    *result = Handles().Add(OpenKey{id, access, false});
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY key, LPCTSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::vector<std::string> parts;
    if (LONG rc = SplitPath(subKey, parts))
        return rc;
    KeyId id = 0;
    // Asks no right of the parent handle. The requested access is stored with the new handle and
    // tested when that handle is used.
    LONG rc = OnKey(key, 0, false, [&](KeyId from) { return Walk(from, parts, id); });
    if (rc != ERROR_SUCCESS)
        return rc;
    *result = Handles().Add(OpenKey{id, access, false});
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    // Closing a hive changes nothing, and its handle goes on working. Closing any other handle
    // twice gives ERROR_INVALID_HANDLE the second time.
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    return Handles().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegFlushKey(HKEY key)
{
    // Starts no writing of its own; it only reports whether the handle is valid and its key still
    // exists.
    return OnKey(key, 0, false, [](KeyId) { return ERROR_SUCCESS; });
}

LONG RegQueryValueEx(HKEY key, LPCTSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    std::string valueName;
    // A buffer without a size is refused, since its capacity would be unknown. A bad name is
    // reported first.
    if (LONG rc = ValueName(name, valueName); rc || (data && !size))
        return rc ? rc : ERROR_INVALID_PARAMETER;
    return OnKey(key, KEY_QUERY_VALUE, false, [&](KeyId id) -> LONG {
        std::optional<CSettingsStore::Value> v = Store().GetValue(id, valueName);
        return v ? GiveData(*v, type, data, size) : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegSetValueEx(HKEY key, LPCTSTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    std::string valueName;
    // Null data is accepted only with size 0, which stores an empty value.
    if (LONG rc = ValueName(name, valueName); rc || (!data && size) || size > REG_MAX_DATA)
        return rc ? rc : ERROR_INVALID_PARAMETER;
    // The bytes are kept exactly as given, zeros included; no terminator is added and nothing is
    // checked against the type.
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    return OnKey(key, KEY_SET_VALUE, true, [&](KeyId id) -> LONG {
        Store().SetValue(id, valueName, type, bytes);
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY key, LPCTSTR name)
{
    std::string valueName;
    if (LONG rc = ValueName(name, valueName))
        return rc;
    return OnKey(key, KEY_SET_VALUE, true, [&](KeyId id) -> LONG {
        return Store().DeleteValue(id, valueName) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteKey(HKEY key, LPCTSTR subKey)
{
    std::vector<std::string> parts;
    // Null is refused, but an empty path is not: it names the key behind the handle, which is then
    // the one deleted.
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    if (LONG rc = SplitPath(subKey, parts))
        return rc;
    return OnKey(key, 0, true, [&](KeyId id) -> LONG {
        KeyId target = 0;
        if (LONG rc = Walk(id, parts, target))
            return rc;
        // A key with subkeys has to be emptied first or removed with RegDeleteTree. The test
        // shares the write transaction with the deletion, so no subkey can be added in between.
        if (IsHive(target) || Store().HasChildren(target))
            return ERROR_ACCESS_DENIED;
        Store().DeleteTree(target, true);
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteTree(HKEY key, LPCTSTR subKey)
{
    std::vector<std::string> parts;
    if (LONG rc = SplitPath(subKey, parts))
        return rc;
    return OnKey(key, 0, true, [&](KeyId id) -> LONG {
        KeyId target = 0;
        if (LONG rc = Walk(id, parts, target))
            return rc;
        // Without a path the key is emptied but stays, which is why a hive's own handle is allowed
        // here. With a path the named key goes too.
        bool withKey = !parts.empty();
        if (withKey && IsHive(target))
            return ERROR_ACCESS_DENIED;
        Store().DeleteTree(target, withKey);
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, LPTSTR name, LPDWORD nameLength, LPDWORD, LPTSTR keyClass,
                  LPDWORD classLength, PFILETIME lastWrite)
{
    return OnKey(key, KEY_ENUMERATE_SUB_KEYS, false, [&](KeyId id) -> LONG {
        // No position is kept between calls: the caller raises the index until
        // ERROR_NO_MORE_ITEMS.
        std::optional<CSettingsStore::SubKey> sub = Store().ChildAt(id, index);
        if (!sub)
            return ERROR_NO_MORE_ITEMS;
        // The name comes first, so when its buffer is too small the class and time outputs are
        // left untouched.
        if (LONG rc = GiveName(sub->name, name, nameLength))
            return rc;
        // Keys have no class in this system.
        if (keyClass && classLength && *classLength > 0)
            keyClass[0] = '\0';
        if (classLength)
            *classLength = 0;
        if (lastWrite)
            *lastWrite = sub->lastWrite;
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValue(HKEY key, DWORD index, LPTSTR name, LPDWORD nameLength, LPDWORD, LPDWORD type, LPBYTE data,
                  LPDWORD size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    return OnKey(key, KEY_QUERY_VALUE, false, [&](KeyId id) -> LONG {
        std::optional<CSettingsStore::Value> v = Store().ValueAt(id, index);
        if (!v)
            return ERROR_NO_MORE_ITEMS;
        if (LONG rc = GiveName(v->name, name, nameLength))
            return rc;
        // The name and its length are already written if the data turns out not to fit. Before
        // trying again the caller must set the name length back to the buffer's size, as it now
        // excludes the terminating zero and would be one too small.
        return GiveData(*v, type, data, size);
    });
}

LONG RegQueryInfoKey(HKEY key, LPTSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                     LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                     LPDWORD maxValueLength, LPDWORD securityDescriptor, PFILETIME lastWrite)
{
    CSettingsStore::KeyInfo info;
    // The figures are gathered in one transaction and handed out after it succeeds, so a failed
    // call changes none of the caller's variables.
    LONG rc = OnKey(key, KEY_QUERY_VALUE, false, [&](KeyId id) -> LONG {
        info = Store().Info(id);
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    if (keyClass && classLength && *classLength > 0)
        keyClass[0] = '\0';
    if (classLength)
        *classLength = 0;
    if (subKeys)
        *subKeys = info.subKeys;
    if (maxSubKeyLength)
        *maxSubKeyLength = info.maxSubKeyLen;
    if (maxClassLength)
        *maxClassLength = 0;
    if (values)
        *values = info.values;
    if (maxValueNameLength)
        *maxValueNameLength = info.maxValueNameLen;
    if (maxValueLength)
        *maxValueLength = info.maxValueLen;
    if (securityDescriptor)
        *securityDescriptor = 0;
    if (lastWrite)
        *lastWrite = info.lastWrite;
    return ERROR_SUCCESS;
}

namespace Registry {

std::string DatabasePath()
{
    return Store().Path();
}

CString SetAsideNotice()
{
    return CString::FromUtf8(Store().SetAsideFile());
}

void Close()
{
    // Handles opened before are refused from here on with ERROR_INVALID_HANDLE; the two hive
    // handles still resolve, as they are not in the table.
    Handles().Clear();
    Store().Close();
}

} // namespace Registry
