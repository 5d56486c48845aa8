// CTableView: the results table of a test window, one row per result row under two header rows,
// on the grid control that the report and the document also read.
#pragma once

#include "ui/MSFlexGrid.h"
#include "ui/View.h"

#include <memory>

class CTableView : public CView {
    DECLARE_DYNCREATE(CTableView)
    DECLARE_MESSAGE_MAP()
public:
    CTableView();
    ~CTableView() override;

    void OnDraw(CDC* pDC) override {}
    // The grid (its window exists once the view's window does).
    CMSFlexGrid* GetGrid() const { return m_pGrid.get(); }

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnSize(UINT nType, int cx, int cy);

private:
    std::unique_ptr<CMSFlexGrid> m_pGrid;
};
