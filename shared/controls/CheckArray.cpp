/*
 * Keeps a list of owned on/off elements and converts its order and flags to text and back.
 * SetConfig splits a text and ApplyConfig reorders the elements by it, while BuildConfig writes
 * the text; the registry storage of SerialConfig and the dialog of Configure both go through
 * these. Names link the text to the elements, so no name may contain the separator. SetRegKey must
 * come before SerialConfig, which otherwise does nothing and returns 0.
 */
#include "controls/CheckArray.h"

#include "controls/ConfigureDlg.h"
#include "core/Registry.h"
#include "core/WinApp.h"

#include <vector>

IMPLEMENT_DYNAMIC(CCheckArray, CObArray)

CCheckArray::~CCheckArray()
{
    for (int i = 0; i < GetSize(); ++i)
        delete GetAt(i);
}

int CCheckArray::IsActive(const char* name) const
{
    int i = GetIndex(name);
    return i >= 0 ? IsActive(i) : 0;
}

int CCheckArray::GetIndex(const char* name) const
{
    if (!name)
        return -1;
    for (int i = 0; i < GetSize(); ++i)
        if (CString(GetName(i)) == name)
            return i;
    return -1;
}

int CCheckArray::GetActiveCount() const
{
    int count = 0;
    for (int i = 0; i < GetSize(); ++i)
        count += IsActive(i);
    return count;
}

std::vector<CString> CCheckArray::SplitConfig(const char* text) const
{
    const char separator = GetSeparator();
    std::vector<CString> items;
    // Each round ends on a separator, which the loop's ++p steps over. "A$1$B" gives A, 1, B; a
    // null or empty text gives one empty item, and a trailing separator adds one.
    for (const char* p = text ? text : "";; ++p) {
        const char* end = p;
        while (*end && *end != separator)
            ++end;
        items.emplace_back(p, int(end - p));
        if (!*end)
            break;
        p = end;
    }
    return items;
}

void CCheckArray::SetConfig(const char* text)
{
    ApplyConfig(SplitConfig(text));
}

void CCheckArray::ApplyConfig(const std::vector<CString>& items)
{
    // Elements are taken out of 'rest' as their names come, so a name given twice finds nothing
    // the second time.
    std::vector<CObject*> front;
    std::vector<CObject*> rest(m_data.begin(), m_data.end());
    // With elements A, B, C, the items C, 1, A, 0 give the order C (on), A (off), B, and B keeps
    // its flag.
    for (size_t k = 0; k < items.size(); k += 2) {
        for (auto it = rest.begin(); it != rest.end(); ++it) {
            auto* element = static_cast<CCheckElement*>(*it);
            if (items[k] == element->GetName()) {
                element->SetActive(k + 1 < items.size() && items[k + 1] == "1");
                front.push_back(element);
                rest.erase(it);
                break;
            }
        }
    }
    front.insert(front.end(), rest.begin(), rest.end());
    m_data.assign(front.begin(), front.end());
    // The cached text no longer matches; a pointer returned earlier by GetConfig must not be used
    // after this.
    m_strConfig.Empty();
}

void CCheckArray::BuildConfig(CString& text, bool bStored) const
{
    const char separator = GetSeparator();
    text.Empty();
    for (int i = 0; i < GetSize(); ++i) {
        if (i > 0)
            text += separator;
        text += bStored ? GetStoredName(i) : GetName(i);
        text += separator;
        text += IsActive(i) ? "1" : "0";
    }
}

const char* CCheckArray::GetConfig()
{
    CreateConfig(m_strConfig);
    return m_strConfig;
}

CString CCheckArray::GetNames(const char* separator, bool withShort, bool activeOnly) const
{
    CString names;
    // A flag rather than the index decides on the separator, since leading inactive elements may
    // be skipped.
    bool first = true;
    for (int i = 0; i < GetSize(); ++i) {
        const CCheckElement* element = Get(i);
        if (activeOnly && !element->IsActive())
            continue;
        if (!first)
            names += separator;
        first = false;
        if (withShort && element->IsShortSupport())
            names += CString("(") + element->GetShort() + ") - ";
        names += element->GetName();
    }
    return names;
}

void CCheckArray::SetRegKey(const char* key, const char* valueName, int ownKey)
{
    m_strRegKey = key;
    m_strRegValue = valueName;
    m_bOwnKey = ownKey;
}

namespace {

// The key that holds the configuration, created when missing; null without an application.
HKEY OpenConfigKey(const CString& key, int ownKey)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return nullptr;
    if (!ownKey)
        return app->GetSectionKey(key);
    CString path;
    path.Format("Software\\%s\\%s", app->m_pszRegistryKey ? app->m_pszRegistryKey : "", key.GetString());
    HKEY result = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &result, &disposition) !=
        ERROR_SUCCESS)
        return nullptr;
    return result;
}

} // namespace

int CCheckArray::SerialConfig(int load)
{
    if (m_strRegKey.IsEmpty() || m_strRegValue.IsEmpty())
        return 0;
    HKEY key = OpenConfigKey(m_strRegKey, m_bOwnKey);
    if (!key)
        return 0;
    int result = 0;
    if (load) {
        DWORD type = 0;
        DWORD size = 0;
        // The first query yields just the type and the size in bytes; the second fills a buffer of
        // that size.
        if (RegQueryValueEx(key, m_strRegValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
            CString text;
            char* buffer = text.GetBufferSetLength(int(size));
            if (RegQueryValueEx(key, m_strRegValue, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) ==
                    ERROR_SUCCESS &&
                type == REG_SZ) {
                text.ReleaseBuffer(); // up to the terminating zero
                // SetConfig is virtual, so a derived array that stores other names through
                // GetStoredName can translate them back there.
                SetConfig(text);
                result = 1;
            }
        }
    } else {
        CString text;
        BuildConfig(text, true);
        // The length includes the terminating zero, as REG_SZ data requires.
        result = RegSetValueEx(key, m_strRegValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                               DWORD(text.GetLength() + 1)) == ERROR_SUCCESS;
    }
    // OpenConfigKey hands over an open key in either mode, so it is closed on success and failure
    // alike.
    RegCloseKey(key);
    return result;
}

namespace {

// The dialog's list works in "\n" pairs whatever the array's separator.
CString Reseparated(const char* text, char from, char to)
{
    CString result(text ? text : "");
    if (from != to)
        result.Replace(from, to);
    return result;
}

} // namespace

int CCheckArray::Configure(int flags, UINT captionId, const char* caption)
{
    CString title;
    if (captionId)
        title.LoadString(captionId);
    // The caption serves only when the string resource is missing or empty.
    if (title.IsEmpty() && caption)
        title = caption;
    const char separator = GetSeparator();
    // The dialog gets the current and default texts with line breaks as separators, so in a "$"
    // array a name must not contain a line break: it would split into two items.
    CConfigureDlg dialog(Reseparated(GetConfig(), separator, '\n'), Reseparated(GetDefaultConfig(), separator, '\n'),
                         flags, title);
    if (dialog.DoModal() != IDOK)
        return 0;
    SetConfig(Reseparated(dialog.GetConfig(), '\n', separator));
    return 1;
}
