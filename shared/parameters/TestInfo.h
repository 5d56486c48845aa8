// CTestInfo: the kind and date of one test of a patient, a second text carried for the owner, an
// optional nested record, and a few typed values kept as "NAME<TAB>value" texts.
//
// Typed values are addressed by number: 1..100 integer, 101..200 double, 201..300 text. Only
// numbers with a name can be set or read: 1 "TIP_N_NO_ERS", 2 "SPIRO_PLOT", 3 "SPIRO_BODY_PLOT".
#pragma once

#include "core/Array.h"
#include "core/DateTime.h"
#include "core/Object.h"
#include "core/String.h"

#include <memory>

class CTestInfo : public CObject {
    DECLARE_SERIAL(CTestInfo)
public:
    enum { TypeInt = 1, TypeDouble = 2, TypeString = 3 };

    CTestInfo();
    CTestInfo(const CTestInfo& src);
    CTestInfo& operator=(const CTestInfo& src);
    ~CTestInfo() override;

    CString m_strTestKind;
    COleDateTime m_testDate;
    CString m_strText;

    const CTestInfo* GetNested() const { return m_pNested.get(); }
    // Takes pNested over (null removes the nested record).
    void SetNested(CTestInfo* pNested) { m_pNested.reset(pNested); }
    const CStringArray& GetTypedValues() const { return m_values; }

    // FALSE, with nothing changed, for a number without a name or of another type.
    int SetValue(int n, int v);
    int SetValue(int n, double v);
    int SetValue(int n, CString v);
    // FALSE for a number without a name or of another type, or when the value is not set.
    int GetIntValue(int n, int& v) const;
    int GetDoubleValue(int n, double& v) const;
    int GetStringValue(int n, CString& v) const;

    void Serialize(CArchive& ar) override;

protected:
    static int GetParamName(int n, CString& name);
    // TypeInt, TypeDouble, TypeString, or -1.
    static int GetParamType(int n);
    int RemoveParam(int n);

private:
    int Set(int n, int type, const CString& text);
    // The value text of number n when it has that type and is set.
    bool Get(int n, int type, CString& text) const;

    std::unique_ptr<CTestInfo> m_pNested;
    CStringArray m_values;
};
