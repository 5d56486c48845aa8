// CTorviDocTemplate: the template of every test kind. Its frame's first showing is done with the
// main window's drawing locked, so the frame appears once, laid out: the document tells the main
// window of its frame and arranges its views, the frame is shown (always), and the main window
// hears that the frame is ready (207).
#pragma once

#include "ui/DocTemplate.h"

class CTorviDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CTorviDocTemplate)
public:
    CTorviDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                      CRuntimeClass* pViewClass);

    void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE) override;
};
