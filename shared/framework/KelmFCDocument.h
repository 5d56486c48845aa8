// CKelmFCDocument: a document base whose frame is arranged before it is first shown: under a
// CKelmFCWinApp with MaximizeFrames, the frame of a multi-document template's document opens
// maximised. It stores nothing of its own.
#pragma once

#include "ui/Document.h"

class CFrameWnd;
class CView;

class CKelmFCDocument : public CDocument {
    DECLARE_DYNCREATE(CKelmFCDocument)
public:
    CKelmFCDocument();
    ~CKelmFCDocument() override;

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    void Serialize(CArchive& ar) override;

    // Called by the CKelmFC templates before the frame becomes visible.
    virtual void PreInitialUpdateFrame(CFrameWnd* frame);

protected:
    virtual void ArrangeView();
    // The document's view number n (0-based), null past the last.
    CView* GetView(int n) const;
};
