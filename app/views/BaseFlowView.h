// CBaseFlowView: the view class the test templates name and the base of the chart views. It maps
// the printer to 100 logical units per inch and hands every print job of the test window to the
// document's report printing (report mode 0, the whole report).
#pragma once

#include "ui/ScrollView.h"

class CBaseFlowView : public CScrollView {
    DECLARE_DYNCREATE(CBaseFlowView)
    DECLARE_MESSAGE_MAP()
public:
    CBaseFlowView() = default;

    void OnInitialUpdate() override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnDraw(CDC* pDC) override {}
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
};
