#include "parameters/ParamPred.h"

// Schema 3 is what the class has always said, although the records carry the status word of
// schema 4: CParam::Serialize reads them so.
IMPLEMENT_SERIAL(CParamPred, CParam, VERSIONABLE_SCHEMA | 3)

CParamPred::CParamPred(int n) : CParam(n)
{
    FillAuthors();
}

CParamPred::CParamPred(CTestTemplate* pTemplate) : CParam(pTemplate)
{
    FillAuthors();
}

void CParamPred::FillAuthors()
{
    m_authors.RemoveAll();
    m_authors.SetSize(GetSize());
}

const char* CParamPred::GetAuthor(int i) const
{
    return i >= 0 && i < m_authors.GetSize() ? m_authors[i].GetString() : "";
}

void CParamPred::SetAuthor(int i, const char* code)
{
    // A record read from an archive has no authors yet.
    if (i >= 0 && i < GetSize())
        m_authors.SetAtGrow(i, code);
}
