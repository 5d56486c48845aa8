// CParam: the values of one test, one double per parameter of the test's template (or a plain
// array of values when unbound), with the precision they are rounded to, a flag that says whether
// this trial counts, and a free status word of the owner.
//
// The no-value marker is -1e-100 (bits 0xAB2BFF2EE48E0530); absence is tested on the exact value,
// so +1e-100 is an ordinary value.
#pragma once

#include "core/Object.h"
#include "core/String.h"

#include <vector>

class CTestTemplate;

class CParam : public CObject {
    DECLARE_SERIAL(CParam)
public:
    CParam() = default;
    // n absent values, unbound.
    explicit CParam(int n);
    // Bound to the template of testId: as many absent values as it has parameters. Throws the
    // not-supported exception without an application or without such a template.
    explicit CParam(const char* testId);
    explicit CParam(CTestTemplate* pTemplate);
    // Bound like src (or of its size when unbound); with bCopyValues also its values, valid flag,
    // precision and status. The chain is not copied.
    CParam(const CParam& src, bool bCopyValues);
    CParam(const CParam& src) : CParam(src, true) {}
    CParam& operator=(const CParam&) = delete;
    // Destroys the chain behind this record too.
    ~CParam() override;

    static constexpr double Absent() { return -1e-100; }
    static bool IsAbsent(double v);

    bool Has(int i) const { return i >= 0 && i < GetSize() && !IsAbsent(m_values[size_t(i)]); }
    // No range check: callers check with Has or GetSize.
    double& At(int i) { return m_values[size_t(i)]; }
    double GetAt(int i) const { return m_values[size_t(i)]; }
    void SetAt(int i, double v) { m_values[size_t(i)] = v; }
    operator double*() { return m_values.data(); }

    // A negative decimals means the record's precision.
    void SetAtRound(int i, double v, int decimals);
    void RoundAt(int i, int decimals);
    // Every present value.
    void Round(int decimals);

    // Every value absent; with bChain those of the chain behind this record too.
    void Reset(bool bChain);
    void ResetAt(int i) { m_values[size_t(i)] = Absent(); }

    int GetSize() const { return int(m_values.size()); }
    // Null when unbound.
    const char* GetTestID() const { return m_pszTestID; }
    int GetPrecision() const { return m_nPrecision; }
    void SetPrecision(UINT p) { m_nPrecision = int(p < 15 ? p : 15); }
    bool IsValid() const { return m_bValid; }
    void SetValidFlag(bool bValid) { m_bValid = bValid; }
    UINT GetStatus() const { return m_dwStatus; }
    void SetStatus(UINT status) { m_dwStatus = status; }

    CParam* GetNext() const { return m_pNext; }
    // Takes pNext over, destroying the chain that was there.
    void SetNext(CParam* pNext);

    void Serialize(CArchive& ar) override;

protected:
    void Init();
    // Binds to the template of testId (not-supported exception when there is none).
    void Create(const char* testId);
    void Bind(CTestTemplate* pTemplate);
    // n values (a negative n counts as 0), every one absent.
    void GetBuffer(int n);

private:
    int EffectiveDecimals(int decimals) const { return decimals < 0 ? m_nPrecision : decimals; }

    CParam* m_pNext = nullptr;
    std::vector<double> m_values;
    bool m_bValid = false;
    int m_nPrecision = 0;
    const char* m_pszTestID = nullptr;
    UINT m_dwStatus = 0;
};

// The template of testId in the application's template map: the not-supported exception without
// an application or a map, null when the id has no template.
CTestTemplate* FindTestTemplate(const char* testId);
