// CParamPred: parameter values that are predicted values, with the short code of the reference
// author whose equation gave each one (empty when none). Archived by CParam under its own class
// name; the authors are not archived.
#pragma once

#include "core/Array.h"
#include "parameters/Param.h"

class CParamPred : public CParam {
    DECLARE_SERIAL(CParamPred)
public:
    CParamPred() = default;
    explicit CParamPred(int n);
    explicit CParamPred(CTestTemplate* pTemplate);

    // "" for an index without an author.
    const char* GetAuthor(int i) const;
    void SetAuthor(int i, const char* code);

private:
    void FillAuthors();

    CStringArray m_authors;
};
