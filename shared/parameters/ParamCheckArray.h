// The user's choice of the parameters of one test template: which are shown and in what order. One
// element per template parameter, named by its display name; beside it the template indexes of the
// ticked parameters in display order.
//
// The stored configuration names parameters by their keys (the template's own spelling), so a
// choice made under one decimal separator is still found under another; a configuration that names
// them by a display name, of this locale or of a comma locale, is read as well.
#pragma once

#include "controls/CheckArray.h"
#include "core/Array.h"

class CTemplateParam;

class CParamCheckArray : public CCheckArray {
    DECLARE_DYNAMIC(CParamCheckArray)
public:
    // One ticked element per parameter; the parameters must outlive the array.
    CParamCheckArray(const CTemplateParam* const* params, int count);

    void SetConfig(const char* text) override;

    int GetActiveIndexCount() const { return m_active.GetSize(); }
    int GetActiveIndex(int k) const { return int(m_active[k]); }

protected:
    const char* GetStoredName(int i) const override;

private:
    // The template index of the parameter that a stored name means, -1 when none.
    int FindParam(const CString& name) const;
    void RebuildActive();
    int IndexOf(int i) const;

    const CTemplateParam* const* m_params;
    int m_nParams;
    CDWordArray m_active;
};
