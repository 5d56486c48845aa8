/*
 * Holds the predicted values of all tests in one flat record, with the standard deviations in a
 * second record chained to it. Init finds the template map, creates both records and has Calculate
 * fill them from the engine. Accessors go through Position, which turns a test and its parameter
 * index into a place in the flat record, while Get cuts out the part of a single test.
 */
#include "predict/PredictParam.h"

#include "core/Exceptions.h"
#include "framework/KelmApp.h"
#include "parameters/TestTemplate.h"
#include "parameters/TestTemplateMap.h"
#include "predict/Predict.h"

#include <cmath>

CPredictParam::CPredictParam() = default;

CPredictParam::~CPredictParam() = default;

// Returns 0 only when there is no template map. If creating the records throws a CException,
// m_pValues stays empty, Calculate does nothing and the result is still 1.
int CPredictParam::Init(CPredict* engine)
{
    m_pValues.reset();
    CKelmApp* app = KelmGetApp();
    m_pMap = app ? app->GetTestTemplateMap() : nullptr;
    if (!m_pMap)
        return 0;
    try {
        const int count = m_pMap->GetAllParamCount();
        auto values = std::make_unique<CParamPred>(count);
        // The pair is completed in a local pointer first, so m_pValues never holds values without
        // their deviations.
        values->SetNext(new CParam(count));
        m_pValues = std::move(values);
    } catch (CException* e) {
        e->Delete();
    }
    Calculate(engine);
    return 1;
}

// With a test offset of 40, parameter 3 lies at 43. Unknown tests and indexes outside the template
// or the record give -1.
int CPredictParam::Position(const char* testId, int i) const
{
    if (!m_pValues || !m_pMap || !testId)
        return -1;
    CTestTemplate* pTemplate = m_pMap->Get(testId);
    if (!pTemplate || i < 0 || i >= pTemplate->GetParamCount())
        return -1;
    const int offset = m_pMap->GetTestParamOffset(testId);
    if (offset < 0 || offset + i >= m_pValues->GetSize())
        return -1;
    return offset + i;
}

bool CPredictParam::Has(const char* testId, int i) const
{
    const int k = Position(testId, i);
    return k >= 0 && m_pValues->Has(k);
}

bool CPredictParam::HasStdDev(const char* testId, int i) const
{
    const int k = Position(testId, i);
    return k >= 0 && StdDevs().Has(k);
}

double CPredictParam::GetAt(const char* testId, int i) const
{
    const int k = Position(testId, i);
    return k >= 0 ? m_pValues->GetAt(k) : CParam::Absent();
}

double CPredictParam::GetStdDevAt(const char* testId, int i) const
{
    const int k = Position(testId, i);
    return k >= 0 ? StdDevs().GetAt(k) : CParam::Absent();
}

// Builds a new record with the values, authors and deviations of one test; the caller owns it and
// must delete it.
CParamPred* CPredictParam::Get(const char* testId) const
{
    if (!m_pValues || !m_pMap || !testId)
        return nullptr;
    CTestTemplate* pTemplate = m_pMap->Get(testId);
    const int offset = m_pMap->GetTestParamOffset(testId);
    if (!pTemplate || offset < 0)
        return nullptr;
    // The cast relies on CreateParam(true) creating a CParamPred.
    std::unique_ptr<CParamPred> record(static_cast<CParamPred*>(pTemplate->CreateParam(true)));
    if (!record)
        return nullptr;
    try {
        record->SetNext(new CParam(pTemplate));
    } catch (CException* e) {
        e->Delete();
        return nullptr;
    }
    record->SetPrecision(UINT(m_pValues->GetPrecision()));
    for (int i = 0; i < record->GetSize() && offset + i < m_pValues->GetSize(); ++i) {
        record->SetAt(i, m_pValues->GetAt(offset + i));
        record->SetAuthor(i, m_pValues->GetAuthor(offset + i));
        record->GetNext()->SetAt(i, StdDevs().GetAt(offset + i));
    }
    return record.release();
}

void CPredictParam::Reset(bool bChain)
{
    if (m_pValues)
        m_pValues->Reset(bChain);
}

// The caller must name an existing test and parameter, since the position is used without a check
// for -1.
double& CPredictParam::At(const char* testId, int i)
{
    return m_pValues->At(Position(testId, i));
}

double& CPredictParam::StdDevAt(const char* testId, int i)
{
    return StdDevs().At(Position(testId, i));
}

void CPredictParam::SetAbsentAt(const char* testId, int i)
{
    At(testId, i) = CParam::Absent();
    StdDevAt(testId, i) = CParam::Absent();
}

// Both places are resolved before anything is written, so an unknown one leaves the record
// unchanged.
void CPredictParam::Copy(const char* toTest, int toIndex, const char* fromTest, int fromIndex)
{
    const int to = Position(toTest, toIndex);
    const int from = Position(fromTest, fromIndex);
    if (to < 0 || from < 0)
        return;
    m_pValues->SetAt(to, m_pValues->GetAt(from));
    StdDevs().SetAt(to, StdDevs().GetAt(from));
    m_pValues->SetAuthor(to, m_pValues->GetAuthor(from));
}

void CPredictParam::Calculate(CPredict* engine)
{
    if (!m_pValues)
        return;
    // Clearing comes before the engine check, so a null engine leaves an empty record rather than
    // old predictions.
    Reset(true);
    if (!engine)
        return;
    m_pValues->SetPrecision(engine->GetPrecision());
    for (int t = 0; t < m_pMap->GetTestCount(); ++t) {
        const char* testId = m_pMap->TestIndexToTestID(t);
        CTestTemplate* pTemplate = m_pMap->Get(testId);
        if (!pTemplate)
            continue;
        for (int i = 0; i < pTemplate->GetParamCount(); ++i) {
            CString author;
            double sd = CParam::Absent();
            double sr = CParam::Absent();
            // The z-score in sr is not stored; only value, deviation and author are kept.
            const double value = engine->LookUp(testId, i, author, &sd, &sr);
            if (CParam::IsAbsent(value))
                continue;
            const int k = Position(testId, i);
            m_pValues->SetAt(k, value);
            StdDevs().SetAt(k, sd);
            m_pValues->SetAuthor(k, author);
        }
    }
    // A predicted value below zero (or not a number) is no value.
    for (int k = 0; k < m_pValues->GetSize(); ++k) {
        // The negated comparison also catches NaN, for which >= is false; a plain < 0.0 would let
        // it through.
        if (!(m_pValues->GetAt(k) >= 0.0)) {
            m_pValues->ResetAt(k);
            StdDevs().ResetAt(k);
            m_pValues->SetAuthor(k, "");
        }
    }
    // Copying and rounding run before CalculateTestParams so that it starts from settled values,
    // and again afterwards to cover what it changed.
    CopyEqual();
    m_pValues->Round(-1);
    CalculateTestParams();
    CopyEqual();
    m_pValues->Round(-1);
}
