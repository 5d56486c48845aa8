// CFlowView: a plain view with a grey background and a test drawing, kept from the program's early
// days; no template or frame makes one.
#pragma once

#include "ui/View.h"

class CFlowView : public CView {
    DECLARE_DYNCREATE(CFlowView)
public:
    void OnDraw(CDC* pDC) override;
};
