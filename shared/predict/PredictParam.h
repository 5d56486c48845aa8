// CPredictParam: the predicted value, its standard deviation and its author of every parameter of
// every test template of the application kind, computed once for a subject by the
// reference-equation engine and then looked up by test id and parameter index.
//
// The values lie in one CParamPred, template after template in the kind's order (parameter i of
// test T at the map's GetTestParamOffset(T) + i), its author texts holding the authors' codes; the
// CParam chained behind it holds the SDs in the same layout.
#pragma once

#include "parameters/ParamPred.h"

#include <memory>

class CPredict;
class CTestTemplateMap;

class CPredictParam {
public:
    CPredictParam();
    virtual ~CPredictParam();
    // The records are this object's own.
    CPredictParam(const CPredictParam&) = delete;
    CPredictParam& operator=(const CPredictParam&) = delete;

    // Computes the values for the engine's subject with the application's template map. 0 when
    // there is no application or no map; every lookup then answers absent, as it does when the
    // records cannot be made.
    int Init(CPredict* engine);

    // A valid reference (a template of that id, i within it) whose value (SD) is present.
    bool Has(const char* testId, int i) const;
    bool HasStdDev(const char* testId, int i) const;
    // The value (SD); absent for an invalid reference.
    double GetAt(const char* testId, int i) const;
    double GetStdDevAt(const char* testId, int i) const;
    // A new record bound to that template with its values, precision and authors, and a chained
    // CParam with its SDs; the caller's to delete. Null without such a template or records.
    CParamPred* Get(const char* testId) const;
    // Every value absent (with bChain every SD too).
    void Reset(bool bChain);

protected:
    // After the lookups: values derived from others, and copies between parameters that mean the
    // same in different tests. Nothing here.
    virtual void CalculateTestParams() {}
    virtual void CopyEqual() {}

    void Calculate(CPredict* engine);
    bool ValidRef(const char* testId, int i) const { return Position(testId, i) >= 0; }
    // No check: callers check with ValidRef.
    double& At(const char* testId, int i);
    double& StdDevAt(const char* testId, int i);
    void SetAbsentAt(const char* testId, int i);
    // Value, SD and author (absent ones too) when both references are valid.
    void Copy(const char* toTest, int toIndex, const char* fromTest, int fromIndex);

private:
    // The place of parameter i of testId in the records, -1 for an invalid reference.
    int Position(const char* testId, int i) const;
    CParam& StdDevs() const { return *m_pValues->GetNext(); }

    CTestTemplateMap* m_pMap = nullptr;
    std::unique_ptr<CParamPred> m_pValues; // owns the SD record behind it
};
