// CTestTemplate: one kind of lung-function test as a string resource of this library describes it
// (names, and the ordered parameters with units and types), and the user's choice of the
// parameters to show. Only the template map makes and destroys templates.
//
// Template string, items separated by "\n": name, full name, short name, parameter count n, then
// name and unit of each parameter. A unit "_d..." of at least four characters carries the type
// digit d and loses its first three characters.
#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/String.h"

#include <memory>
#include <vector>

class CParam;
class CParamCheckArray;
class CTemplateParam;

class CTestTemplate : public CObject {
    DECLARE_DYNAMIC(CTestTemplate)
    friend class CTestTemplateMap;

public:
    const char* GetTestID() const { return m_pszTestID; }
    const char* GetTestName() const { return m_strName; }
    // The full name, or the name when the full name is empty.
    const char* GetFullTestName() const;
    // The short name, or the name when the short name is empty.
    const char* GetShortTestName() const;

    int GetParamCount() const { return int(m_params.size()); }
    // No range check: i must be a parameter index.
    const char* GetParamName(int i) const;
    const char* GetParamUnit(int i) const;
    const char* GetParamRef(int i) const;
    int GetParamType(int i) const { return m_types[i]; }
    // The first parameter whose display name is 'name' (case-sensitive); -1 when none.
    int GetParamIndex(const char* name) const;

    // A new record bound to this template (a CParamPred when bPred), the caller's to delete; null
    // when it cannot be made.
    CParam* CreateParam(bool bPred);

    // The parameter choice. The user edits it in the "Configure parameters" dialog (dragging,
    // Sort and Reset allowed): 1 when a changed choice was confirmed, else 0.
    int ConfigureParams();
    void ConfigureParams(const char* config);
    void RestoreDefaultParams();
    const char* GetParamsConfig();
    int GetActiveParamCount() const;
    // The template index of the k-th parameter shown.
    int GetActiveParamIndex(int k) const;

protected:
    // Parses string resource base + index of testId in the kind's list and loads the stored
    // choice; throws the not-supported exception when the template cannot be made. testId is the
    // map's own text and must outlive the template.
    CTestTemplate(const char* testId, UINT stringId);
    // Stores the parameter choice.
    ~CTestTemplate() override;

private:
    void StoreChoice();

    std::vector<std::unique_ptr<CTemplateParam>> m_params;
    std::vector<const CTemplateParam*> m_paramViews; // the same, for the check array
    std::unique_ptr<CParamCheckArray> m_pChoice;
    const char* m_pszTestID;
    CString m_strName;
    CString m_strFullName;
    CString m_strShortName;
    UINT m_nStringID;
    CByteArray m_types;
};

// Section of the application's profile that holds the parameter choice of each test, by test id.
extern const char* const PARAM_CHOICE_SECTION;
