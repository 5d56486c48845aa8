// CTestOptionsSheet: the "Test options" sheet without Apply: pages "Document View" and "General",
// and the settings of the O2/air stabilisation and the cardiac-output tests on their own pages.
//
//     CTestOptionsSheet sheet(parent);
//     if (sheet.Run(app))  // OK: the settings are in the application and stored
//         ...refresh the open test's views...
#pragma once

#include "shell/options/PPStabilisation.h"
#include "shell/options/PPTOMain.h"
#include "shell/options/PP_CO.h"
#include "shell/options/PpDocumentView.h"
#include "shell/options/OptionsSheet.h"

class CTestOptionsSheet : public COptionsSheet {
public:
    explicit CTestOptionsSheet(CWnd* parent = nullptr);
    // The pages, members of this class, leave the sheet before they go.
    ~CTestOptionsSheet() override;

    void SetValues(const CVamberApp& app) override;
    void GetValues(CVamberApp& app) const override;

    CPpDocumentView m_documentView;
    CPPTOMain m_general;
    CPPStabilisation m_stabilisation;
    CPP_CO m_cardiacOutput;
};
