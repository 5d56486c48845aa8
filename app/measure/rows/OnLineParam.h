// COnLineParam: one parameter of the online catalogue (names, unit, column width and decimals) as
// its string resource describes it, with the flag that a chart or table has it selected.
#pragma once

#include "core/Object.h"
#include "core/String.h"

// The catalogue entry of parameter i is this string resource + i.
inline constexpr UINT IDS_ONLINE_PARAM_FIRST = 3000;
// Parameters of the catalogue, addressed 0..ONLINE_PARAM_COUNT-1 everywhere a result value is read.
inline constexpr int ONLINE_PARAM_COUNT = 54;

class COnLineParam : public CObject {
public:
    // Loads the entry of the parameter from the string table in the interface language.
    explicit COnLineParam(int index);
    // Fills the parameter from an entry "long\nshort\nunit\nwidth\ndecimals".
    COnLineParam(int index, const CString& entry);
    COnLineParam(const COnLineParam& other) = default;
    COnLineParam& operator=(const COnLineParam&) = delete;
    ~COnLineParam() override = default;

    int GetIndex() const { return m_nIndex; }
    CString GetName() const { return m_strName; }
    CString GetLongName() const { return m_strLongName; }
    CString GetUnit() const { return m_strUnit; }
    int GetWidth() const { return m_nWidth; }
    BYTE GetDecimals() const { return m_byDecimals; }
    int IsSelected() const { return m_bSelected; }
    // Returns the previous flag.
    int SetSelected(int bSelected);

    static constexpr int MinWidth = 10;
    static constexpr int MaxWidth = 100;
    static constexpr int MaxDecimals = 4;

private:
    int m_nIndex;
    CString m_strName;     // the identifier in configuration strings and exports
    CString m_strLongName;
    CString m_strUnit;
    int m_bSelected = 0;
    BYTE m_byIndex;
    int m_nWidth;          // column width, MinWidth..MaxWidth
    BYTE m_byDecimals;     // 0..MaxDecimals
};
