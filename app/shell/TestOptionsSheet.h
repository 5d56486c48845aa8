// CTestOptionsSheet: the "Test options" sheet: pages "Document View" and "General", without Apply.
// The "Stabilisation" and "Cardiac Output" pages belong to the sheet and carry their settings,
// but are not shown, so those settings pass through unchanged.
//
//     CTestOptionsSheet sheet(parent);
//     if (sheet.Run(app))  // OK: the settings are in the application and stored
//         ...refresh the open test's views...
#pragma once

#include "shell/PPStabilisation.h"
#include "shell/PPTOMain.h"
#include "shell/PP_CO.h"
#include "shell/PpDocumentView.h"
#include "shell/OptionsSheet.h"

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
