// The document templates of CKelmFCDocument: before the framework makes a new frame visible, they
// let the document arrange it (with the main window's updates held back, so that the user does
// not see the frame jump from its first size to its arranged one).
#pragma once

#include "ui/DocTemplate.h"

class CKelmFCMultiDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CKelmFCMultiDocTemplate)
public:
    CKelmFCMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                            CRuntimeClass* pViewClass);
    void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE) override;
};

class CKelmFCSingleDocTemplate : public CSingleDocTemplate {
    DECLARE_DYNAMIC(CKelmFCSingleDocTemplate)
public:
    CKelmFCSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                             CRuntimeClass* pViewClass);
    void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE) override;
};
