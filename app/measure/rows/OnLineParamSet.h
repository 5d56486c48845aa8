// COnLineParamSet: the whole catalogue of online parameters with a selection, and the two text
// forms in which a choice of parameters is kept in the settings: the selection string (one '0' or
// '1' per parameter in catalogue order) and the configuration string (pairs of short name and
// check mark, in the order the user arranged them).
#pragma once

#include "core/Array.h"
#include "measure/rows/OnLineParam.h"

// Bit of the setting "Aplication Type" (section "Settings\Advanced") that marks a system without
// gas analysis.
inline constexpr DWORD APPLICATION_TYPE_NO_GAS = 2;

// Whether the parameter belongs to the default selection, for an application with or without gas
// analysis (bWithoutGas: APPLICATION_TYPE_NO_GAS of "Aplication Type", read by the application).
BOOL IsOnLineParamDefault(int index, BOOL bWithoutGas);
// Appends '0' until the string has one character per catalogue parameter.
void PadSelectionString(CString& selection);

class COnLineParamSet : public CObject {
public:
    // The catalogue with the default selection of the application kind in the index list.
    explicit COnLineParamSet(BOOL bWithoutGas = FALSE);
    // Every descriptor with its selected flag; the index list holds every index, the configuration
    // string is empty.
    COnLineParamSet(const COnLineParamSet& other);
    COnLineParamSet& operator=(const COnLineParamSet&) = delete;
    ~COnLineParamSet() override;

    int GetCount() const { return m_nCount; }
    COnLineParam* GetParam(int i) const { return m_params[i]; }
    // The parameters a user may choose from, ascending.
    const CByteArray& GetIndexList() const { return m_indexes; }

    CString GetParamName(int i) const;
    CString GetUnit(int i) const;

    void SetSelectionString(CString selection);
    CString GetSelectionString() const;
    int GetSelection(CByteArray& flags) const;
    // Flags missing from a short array clear their parameters.
    void SetSelection(const CByteArray& flags);
    void ClearSelection();

    int GetNames(CStringArray& names) const;
    // The first index with exactly this short name (bytes compared), -1 when none.
    int FindName(const CString& name) const;
    // The default configuration string: every parameter in index order, not checked.
    CString JoinNames() const;

    // Callers pass the setting "ParamsConfigStr" (section "Settings").
    void SetConfigString(const CString& config) { m_strConfig = config; }
    // The stored configuration string without the pairs whose names the catalogue does not know
    // (at most one pair per parameter is kept), stored back; the default list when nothing is stored.
    CString GetConfigString();

private:
    void Init(BOOL bWithoutGas);

    CByteArray m_indexes;
    int m_nCount = 0;
    CArray<COnLineParam*, COnLineParam*> m_params;
    CString m_strConfig;
};
