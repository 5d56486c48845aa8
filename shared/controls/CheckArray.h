// CCheckArray: an ordered list of named on/off elements that the user can reorder and switch, with
// its configuration as text ("name", "1"/"0" pairs in display order, joined by "\n" or by "$"), a
// default configuration, and storage of the configuration in the registry.
#pragma once

#include "controls/CheckElement.h"
#include "core/Array.h"
#include "core/String.h"

#include <vector>

class CCheckArray : public CObArray {
    DECLARE_DYNAMIC(CCheckArray)
public:
    enum { SeparatorNewLine = 0, SeparatorDollar = 1 };

    CCheckArray() = default;
    // Deletes the elements.
    ~CCheckArray() override;

    // The array owns what it is given.
    int Add(CCheckElement* pElement) { return CObArray::Add(pElement); }

    CCheckElement* Get(int i) const { return static_cast<CCheckElement*>(GetAt(i)); }
    const char* GetName(int i) const { return Get(i)->GetName(); }
    int IsActive(int i) const { return Get(i)->IsActive() ? 1 : 0; }
    // 0 for a name that no element has.
    int IsActive(const char* name) const;
    // Exact, case-sensitive comparison; -1 when absent.
    int GetIndex(const char* name) const;
    int Has(const char* name) const { return GetIndex(name) >= 0; }
    int GetActiveCount() const;

    // Applies a configuration: the named elements take their flags and move to the front in the
    // text's order; the others follow in their old order. Names without an element are skipped.
    virtual void SetConfig(const char* text);
    const char* GetConfig();
    const char* GetDefaultConfig() const { return m_strDefaultConfig; }
    void SaveCurrentConfigAsDefault() { m_strDefaultConfig = GetConfig(); }
    // The names joined with separator; with withShort an element with a short name reads
    // "(short) - name".
    CString GetNames(const char* separator, bool withShort, bool activeOnly) const;

    void SetSeparator(int kind) { m_nSeparator = kind; }
    char GetSeparator() const { return m_nSeparator == SeparatorDollar ? '$' : '\n'; }
    // Where SerialConfig keeps the configuration: with ownKey the key is
    // HKEY_CURRENT_USER\Software\<application's registry key>\<key>, else the application's section.
    void SetRegKey(const char* key, const char* valueName, int ownKey);
    // Loads (1 when a stored configuration was applied) or stores (1 on success) the configuration.
    int SerialConfig(int load);

    // Lets the user edit the configuration in the "Configure" dialog, titled with string captionId
    // (when it exists) or caption. flags: 1 allows dragging, 2 shows Sort, 4 shows Reset. 1 when the
    // user confirmed a changed configuration, which is then applied; else 0.
    int Configure(int flags, UINT captionId, const char* caption);

protected:
    void CreateConfig(CString& text) const { BuildConfig(text, false); }
    // The items of a configuration text in this array's separator.
    std::vector<CString> SplitConfig(const char* text) const;
    // SetConfig on the items of a text.
    void ApplyConfig(const std::vector<CString>& items);
    // The name under which element i is written to the registry: its name unless a derived array
    // stores something steadier.
    virtual const char* GetStoredName(int i) const { return GetName(i); }

private:
    void BuildConfig(CString& text, bool bStored) const;

    CString m_strConfig;
    CString m_strDefaultConfig;
    CString m_strRegKey;
    CString m_strRegValue;
    int m_bOwnKey = 0;
    int m_nSeparator = SeparatorNewLine;
};
