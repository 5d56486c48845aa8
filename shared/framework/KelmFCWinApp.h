// CKelmFCWinApp: an application base for the maker's smaller programs whose documents (of
// CKelmFCDocument, through the CKelmFC templates) may open with their frames maximised.
#pragma once

#include "core/WinApp.h"

class CKelmFCWinApp : public CWinApp {
public:
    // Documents of multi-document templates open with their frame maximised.
    enum { MaximizeFrames = 2 };

    explicit CKelmFCWinApp(LPCTSTR appName = nullptr);
    ~CKelmFCWinApp() override;

    DWORD m_dwFlags = 0;
};
