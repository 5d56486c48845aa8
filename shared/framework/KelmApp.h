// CKelmApp: the application base of the maker's programs that use the shared library. It owns the
// one reference-equation engine and the one test-template map of the program; library code reaches
// them through KelmGetApp.
//
// The start and end of the application (which make and destroy the two in InitInstance and
// ExitInstance) are not here yet: until they are, a derived application makes the map with
// CreateTestTemplateMap and hands over an engine with AttachPredict; the destructor frees both.
#pragma once

#include "core/WinApp.h"

class CPredict;
class CTestTemplateMap;

class CKelmApp : public CWinApp {
public:
    explicit CKelmApp(LPCTSTR appName = nullptr);
    ~CKelmApp() override;

    // Null before the start or when it could not be made.
    CPredict* GetPredict() const { return m_pPredict; }
    CTestTemplateMap* GetTestTemplateMap() const { return m_pTestTemplateMap; }
    UINT GetAppType() const { return m_nAppType; }
    // The registered window message "BrevanShellMsg" of the spirometry program; 0 before the start.
    UINT GetShellMessage() const { return m_nShellMessage; }

protected:
    // The kind of application (1 for the main program); it picks the test templates. Set before
    // the map is made.
    void SetAppType(UINT kind) { m_nAppType = kind; }
    // Makes the test-template map for the application kind (a map of an earlier call is destroyed
    // first, storing its parameter choices).
    void CreateTestTemplateMap();
    // Takes the engine over.
    void AttachPredict(CPredict* pPredict);
    // Destroys the map (storing every parameter choice) and the engine.
    void DestroySharedObjects();

private:
    CPredict* m_pPredict = nullptr;
    CTestTemplateMap* m_pTestTemplateMap = nullptr;
    UINT m_nShellMessage = 0;
    UINT m_nAppType = 0;
};

// The application object when it is a CKelmApp, else null.
CKelmApp* KelmGetApp();
