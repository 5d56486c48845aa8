// CDlgLargeText: a small modeless window without caption that shows one value in very large
// letters, for reading it from across the laboratory. The results table owns it, sets its text and
// shows or hides it.
#pragma once

#include "core/String.h"
#include "ui/Dialog.h"
#include "ui/Gdi.h"

class CDlgLargeText : public CDialog {
public:
    // The face of the large letters; where the machine lacks it, the usual sans-serif face.
    static constexpr const char* kFace = "FL Millenium 12";
    static constexpr const char* kFallbackFace = "Arial";
    static constexpr int kHeight = 100;

    CDlgLargeText();
    ~CDlgLargeText() override;

    // Makes the (hidden) window with 'owner' as its owner.
    BOOL Create(CWnd* owner);
    // Shows m_strText in the large font.
    void ShowText();

    CString m_strText;

protected:
    BOOL OnInitDialog() override;
    void OnPaint();
    // A click chooses the parameter that the window shows, in every table of the first open
    // exercise test.
    void OnLButtonDown(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    CFont m_font; // lives as long as the window
};
