// CTestTemplateMap: the test templates of one application kind, by test id, each made from its
// string resource when it is first asked for. Kind 1 (the main program) has the sixteen tests from
// "Body" to "PI/PE" (strings 45000 on), kind 2 the five from "Anterior" to "NMVV" (strings 45050
// on). One map exists per application; it must outlive every record bound to its templates.
#pragma once

#include "core/Array.h"
#include "core/Map.h"

class CTestTemplate;

class CTestTemplateMap : public CMapStringToOb {
    DECLARE_DYNAMIC(CTestTemplateMap)
    friend class CKelmApp;

public:
    // The template of testId, made on first use; null for a null id or when it cannot be made
    // (an id of another kind, a missing or broken string resource).
    CTestTemplate* Get(const char* testId);

    UINT GetAppKind() const { return m_nAppKind; }
    int GetTestCount() const { return m_ids.GetSize(); }
    // Null outside 0..count-1.
    const char* TestIndexToTestID(int i) const;
    // -1 when absent; exact comparison.
    int TestIDToTestIndex(const char* id) const;
    // The template's name; null without a template.
    const char* TestIDToTestName(const char* id);
    const char* TestIndexToTestName(int i);
    // The id of the first template already made (in the map's order) whose name is 'name'.
    const char* TestNameToTestID(const char* name) const;

    // Parameters of all the kind's templates (every template is made); one that cannot be made
    // counts 0.
    int GetAllParamCount();
    // Parameters of the templates before id in the kind's list; -1 when id is not in the list.
    int GetTestParamOffset(const char* id);

    // The string resource of the first template of a kind; 0 for a kind without templates.
    static UINT GetBaseStringID(UINT appKind);

protected:
    explicit CTestTemplateMap(UINT appKind);
    ~CTestTemplateMap() override;

    CTestTemplate* Create(const char* id);
    // The list's own text equal to id, or null.
    const char* FindTestID(const char* id) const;
    // Fills the id list of the kind; 0 for a kind without tests.
    int SetTestArray();

private:
    int ParamCountAt(int i);

    UINT m_nAppKind;
    CStringArray m_ids;
};
