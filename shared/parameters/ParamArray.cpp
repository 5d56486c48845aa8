/*
 * Holds the trials of a test and decides which of them stay valid. Selection works on flags, not
 * on the trials themselves: a mask says which trials still compete, GetBest finds the best value
 * among them, and FindMatch narrows the mask to those close enough to it. Only at the end does
 * CopyValidity carry the outcome to the trials' own flags. Loading and destruction both go through
 * DeleteAll, as the array owns its records.
 */
#include "parameters/ParamArray.h"

#include "core/Archive.h"
#include "core/Exceptions.h"
#include "parameters/TestTemplate.h"

#include <cstdarg>
#include <memory>

IMPLEMENT_SERIAL(CParamArray, CObArray, 1)

namespace {

// Indexes after 'first' up to the first negative one.
std::vector<int> CollectIndexes(int first, va_list args)
{
    // The arguments end only at a negative int, so a call without one reads past its arguments.
    // The caller keeps the va_start and va_end pair.
    std::vector<int> indexes;
    for (int index = first; index >= 0; index = va_arg(args, int))
        indexes.push_back(index);
    return indexes;
}

// The first 'from' entries are taken whatever their sign, the rest up to the first negative one.
// {3, -1, 7} gives {3} from 0 but {3, -1, 7} from 2; a list shorter than 'from' is taken whole.
std::vector<int> NonNegativePrefix(const std::vector<int>& list, size_t from = 0)
{
    std::vector<int> indexes(list.begin(), list.begin() + std::min(from, list.size()));
    for (size_t i = indexes.size(); i < list.size() && list[i] >= 0; ++i)
        indexes.push_back(list[i]);
    return indexes;
}

} // namespace

CParamArray::~CParamArray()
{
    DeleteAll();
}

void CParamArray::DeleteAll()
{
    for (int i = 0; i < GetSize(); ++i)
        delete GetAt(i);
    // Emptying the array at once leaves no deleted pointer behind for a later load or a second
    // call.
    RemoveAll();
}

CParam* CParamArray::New()
{
    if (!m_pTemplate)
        AfxThrowNotSupportedException();
    auto* pParam = new CParam(m_pTemplate);
    Add(pParam);
    return pParam;
}

const char* CParamArray::GetTestID() const
{
    return m_pTemplate ? m_pTemplate->GetTestID() : nullptr;
}

int CParamArray::GetValidCount() const
{
    int count = 0;
    for (int i = 0; i < GetSize(); ++i)
        count += GetParam(i)->IsValid() ? 1 : 0;
    return count;
}

void CParamArray::SetAllValidFlag(bool bValid)
{
    for (int i = 0; i < GetSize(); ++i)
        GetParam(i)->SetValidFlag(bValid);
}

int CParamArray::GetFirstValid() const
{
    for (int i = 0; i < GetSize(); ++i)
        if (GetParam(i)->IsValid())
            return i;
    return -1;
}

BOOL CParamArray::HasValidStatus() const
{
    for (int i = 0; i < GetSize(); ++i)
        if (GetParam(i)->IsValid() && GetParam(i)->GetStatus() == 0)
            return FALSE;
    return TRUE;
}

void CParamArray::GetValidStamp(CByteArray& stamp) const
{
    stamp.SetSize(GetSize());
    for (int i = 0; i < GetSize(); ++i)
        stamp[i] = GetParam(i)->IsValid() ? 1 : 0;
}

// Trials beyond the end of a shorter stamp keep their flag, whereas CopyValidity clears it.
void CParamArray::SetValidStamp(const CByteArray& stamp)
{
    for (int i = 0; i < GetSize() && i < stamp.GetSize(); ++i)
        GetParam(i)->SetValidFlag(stamp[i] != 0);
}

CParamArray* CParamArray::CreateCopy() const
{
    // The unique_ptr frees a half-made copy if a later allocation throws; release then hands the
    // finished one to the caller.
    auto copy = std::make_unique<CParamArray>(m_pTemplate);
    for (int i = 0; i < GetSize(); ++i)
        copy->Add(new CParam(*GetParam(i), true));
    return copy.release();
}

CParamArray* CParamArray::CreateValidCopy() const
{
    auto copy = std::make_unique<CParamArray>(m_pTemplate);
    for (int i = 0; i < GetSize(); ++i)
        if (GetParam(i)->IsValid())
            copy->Add(new CParam(*GetParam(i), true));
    return copy.release();
}

CParamArray* CParamArray::CreateCopyOfValidity(bool bValid) const
{
    // The mask has no template, so New throws on it; its records serve only as carriers of the
    // flag.
    auto mask = std::make_unique<CParamArray>();
    for (int i = 0; i < GetSize(); ++i) {
        auto* pParam = new CParam;
        pParam->SetValidFlag(bValid);
        mask->Add(pParam);
    }
    return mask.release();
}

void CParamArray::RemoveInvalid()
{
    // Runs backwards because RemoveAt shifts the later trials down: going forwards, of two invalid
    // neighbours the second would be skipped.
    for (int i = GetSize() - 1; i >= 0; --i) {
        if (!GetParam(i)->IsValid()) {
            delete GetAt(i);
            RemoveAt(i);
        }
    }
}

// A missing mask admits every trial, but a mask that is too short excludes the trials past its
// end.
bool CParamArray::IsValidIn(const CParamArray* mask, int i) const
{
    if (!mask)
        return true;
    return i < mask->GetSize() && mask->GetParam(i)->IsValid();
}

void CParamArray::CopyValidity(const CParamArray& from)
{
    for (int i = 0; i < GetSize(); ++i)
        GetParam(i)->SetValidFlag(IsValidIn(&from, i));
}

double CParamArray::GetBest(int index, bool bMax, const CParamArray* mask) const
{
    double best = CParam::Absent();
    // The first usable value is taken without comparison, so the absent marker in best never
    // competes with real values.
    bool found = false;
    for (int i = 0; i < GetSize(); ++i) {
        const CParam* pParam = GetParam(i);
        if (!IsValidIn(mask, i) || !pParam->Has(index))
            continue;
        const double v = pParam->GetAt(index);
        if (!found || (bMax ? v > best : v < best))
            best = v;
        found = true;
    }
    return best;
}

// One narrowing step: mask is both input and output and must not be null. For example, with bMax,
// factor 0.95 and values 4.00, 3.85 and 3.70, the limit is 3.80 and the first two stay. When no
// competing trial has a value at index, the mask is left as it is.
BOOL CParamArray::FindMatch(CParamArray* result, CParamArray* mask, double factor, bool bMax, int index) const
{
    const double best = GetBest(index, bMax, mask);
    if (!CParam::IsAbsent(best)) {
        const double limit = best * factor;
        for (int i = 0; i < mask->GetSize(); ++i) {
            const CParam* pParam = i < GetSize() ? GetParam(i) : nullptr;
            const bool keep = mask->GetParam(i)->IsValid() && pParam && pParam->Has(index) &&
                              (bMax ? pParam->GetAt(index) >= limit : pParam->GetAt(index) <= limit);
            mask->GetParam(i)->SetValidFlag(keep);
        }
    }
    // The result must be taken before the mask is refilled: with no trial left, result says so,
    // while the mask admits all trials again for the next index.
    result->CopyValidity(*mask);
    if (mask->GetValidCount() == 0)
        mask->SetAllValidFlag(true);
    return result->GetValidCount() == 1;
}

void CParamArray::SelectByValue(CParamArray* mask, double factor, int index, ...)
{
    va_list args;
    va_start(args, index);
    std::vector<int> indexes = CollectIndexes(index, args);
    va_end(args);
    SelectByValue(mask, factor, indexes);
}

// A mask passed in is changed by the narrowing; without one, a temporary mask starts with all
// trials. The result starts all invalid, so an empty index list leaves no trial valid. The order
// of the indexes matters, as each later one only decides among the trials the earlier ones left.
void CParamArray::SelectByValue(CParamArray* mask, double factor, const std::vector<int>& list)
{
    const std::vector<int> indexes = NonNegativePrefix(list);
    std::unique_ptr<CParamArray> ownMask(mask ? nullptr : CreateCopyOfValidity(true));
    CParamArray* pMask = mask ? mask : ownMask.get();
    std::unique_ptr<CParamArray> result(CreateCopyOfValidity(false));
    // Stops as soon as a single trial is left; otherwise the result of the last index stands.
    for (int index : indexes)
        if (FindMatch(result.get(), pMask, factor, factor <= 1, index))
            break;
    CopyValidity(*result);
}

void CParamArray::SelectBySum(CParamArray* mask, double factor, int indexA, int indexB, ...)
{
    std::vector<int> indexes{indexA, indexB};
    va_list args;
    va_start(args, indexB);
    for (int index = va_arg(args, int); index >= 0; index = va_arg(args, int))
        indexes.push_back(index);
    va_end(args);
    SelectBySum(mask, factor, indexes);
}

// Two passes are needed, since the limit is known only once every sum has been compared. With
// factor 0.9 and sums 8.0, 7.5 and 7.0 the limit is 7.2, so the first two trials stay valid.
void CParamArray::SelectBySum(CParamArray* mask, double factor, const std::vector<int>& list)
{
    // indexA and indexB are always taken, as in the variadic form.
    const std::vector<int> indexes = NonNegativePrefix(list, 2);
    std::unique_ptr<CParamArray> ownMask(mask ? nullptr : CreateCopyOfValidity(true));
    CParamArray* pMask = mask ? mask : ownMask.get();

    std::vector<double> sums(size_t(GetSize()), 0.0);
    bool found = false;
    double best = 0;
    for (int i = 0; i < GetSize(); ++i) {
        bool valid = IsValidIn(pMask, i);
        for (int index : indexes) {
            if (!valid)
                break;
            // One missing value rules the trial out; its partial sum is then never compared.
            valid = GetParam(i)->Has(index);
            if (valid)
                sums[size_t(i)] += GetParam(i)->GetAt(index);
        }
        // Trials with incomplete sums leave the mask here, so the second pass tests complete sums
        // only.
        if (i < pMask->GetSize())
            pMask->GetParam(i)->SetValidFlag(valid);
        if (!valid)
            continue;
        if (!found || (factor <= 1 ? sums[size_t(i)] > best : sums[size_t(i)] < best))
            best = sums[size_t(i)];
        found = true;
    }
    if (found) {
        const double limit = factor * best;
        for (int i = 0; i < GetSize() && i < pMask->GetSize(); ++i) {
            CParam* pFlag = pMask->GetParam(i);
            if (pFlag->IsValid())
                pFlag->SetValidFlag(factor <= 1 ? sums[size_t(i)] >= limit : sums[size_t(i)] <= limit);
        }
    }
    CopyValidity(*pMask);
}

// The order is count, records, test id, so the template can be bound only after all records are
// read.
void CParamArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD_PTR(GetSize()));
        for (int i = 0; i < GetSize(); ++i)
            ar.WriteObject(GetAt(i));
        ar << CString(GetTestID());
        return;
    }

    // The old trials go first, so a load that fails leaves the array with what was read so far,
    // not with its former content.
    DeleteAll();
    m_pTemplate = nullptr;
    const DWORD_PTR count = ar.ReadCount();
    ar.EnsureRemaining(ULONGLONG(count) * 2); // a tag of at least two bytes per trial
    for (DWORD_PTR i = 0; i < count; ++i) {
        CObject* pParam = ar.ReadOwnedObject(RUNTIME_CLASS(CParam));
        if (!pParam)
            AfxThrowArchiveException(CArchiveException::genericException); // a trial is never null
        // Added at once, so that the array's destructor frees the records if a later read throws.
        CObArray::Add(pParam);
    }
    CString testId;
    ar >> testId;
    if (!testId.IsEmpty()) {
        m_pTemplate = FindTestTemplate(testId);
        if (!m_pTemplate)
            AfxThrowArchiveException(CArchiveException::badIndex);
    }
}
