// CParamArray: the trials of one test in the order they were made, owned, bound to the test's
// template, with the choice of the best trial. Masks are CParamArrays of as many empty records as
// there are trials (CreateCopyOfValidity) whose valid flags mark the trials that still count.
#pragma once

#include "core/Array.h"
#include "parameters/Param.h"

#include <vector>

class CTestTemplate;

class CParamArray : public CObArray {
    DECLARE_SERIAL(CParamArray)
public:
    CParamArray() = default;
    explicit CParamArray(CTestTemplate* pTemplate) : m_pTemplate(pTemplate) {}
    ~CParamArray() override;

    // Appends a new record bound to the template (not-supported exception without one).
    CParam* New();
    // The array owns what it is given.
    int Add(CParam* pParam) { return CObArray::Add(pParam); }
    CParam* GetParam(int i) const { return static_cast<CParam*>(GetAt(i)); }
    CTestTemplate* GetTemplate() const { return m_pTemplate; }
    const char* GetTestID() const;

    int GetValidCount() const;
    void SetAllValidFlag(bool bValid);
    // -1 when no trial is valid.
    int GetFirstValid() const;
    // TRUE when every valid trial has a non-zero status (also for an empty array).
    BOOL HasValidStatus() const;
    void GetValidStamp(CByteArray& stamp) const;
    void SetValidStamp(const CByteArray& stamp);

    // New arrays, the caller's to delete.
    CParamArray* CreateCopy() const;
    CParamArray* CreateValidCopy() const;
    CParamArray* CreateCopyOfValidity(bool bValid) const;

    void RemoveInvalid();

    // The largest (bMax) or smallest present value at index among the trials valid in mask (all
    // when mask is null); absent when there is none.
    double GetBest(int index, bool bMax, const CParamArray* mask) const;
    // Keeps valid the trials within factor of the best value at the first index, narrowing by the
    // next index until one trial is left: a factor of at most 1 is a fraction of the largest
    // value, above 1 a multiple of the smallest. The index list ends with a negative number.
    void SelectByValue(CParamArray* mask, double factor, int index, ...);
    // The same with the indexes as a list (up to the first negative one).
    void SelectByValue(CParamArray* mask, double factor, const std::vector<int>& indexes);
    // Keeps valid the trials whose sum of the values at the indexes is within factor of the best
    // sum. The list of further indexes ends with a negative number.
    void SelectBySum(CParamArray* mask, double factor, int indexA, int indexB, ...);
    // The same with indexA, indexB and the further indexes as a list.
    void SelectBySum(CParamArray* mask, double factor, const std::vector<int>& indexes);

    void Serialize(CArchive& ar) override;

protected:
    BOOL FindMatch(CParamArray* result, CParamArray* mask, double factor, bool bMax, int index) const;

private:
    void CopyValidity(const CParamArray& from);
    void DeleteAll();
    bool IsValidIn(const CParamArray* mask, int i) const;

    CTestTemplate* m_pTemplate = nullptr;
};
