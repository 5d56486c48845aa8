#include "views/TableView.h"

#include "core/WinStyles.h"
#include "ui/WmMacros.h"

IMPLEMENT_DYNCREATE(CTableView, CView)

BEGIN_MESSAGE_MAP(CTableView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
constexpr UINT GridId = 1;
// The header: short names, then units.
constexpr long HeaderRows = 2;
} // namespace

CTableView::CTableView() : m_pGrid(std::make_unique<CMSFlexGrid>()) {}

CTableView::~CTableView() = default;

int CTableView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    if (!m_pGrid->Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, lpcs->cx, lpcs->cy), this, GridId))
        return -1;
    m_pGrid->SetRows(HeaderRows);
    m_pGrid->SetFixedRows(HeaderRows);
    return 0;
}

void CTableView::OnSize(UINT, int cx, int cy)
{
    if (m_pGrid->GetSafeHwnd())
        m_pGrid->MoveWindow(0, 0, cx, cy);
}
