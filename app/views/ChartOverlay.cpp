/*
 * Keeps the marked rectangles and regions of a chart and inverts them on request. Toggling an
 * equal item a second time removes it, and inverting twice restores the picture.
 */
#include "views/ChartOverlay.h"

#include "ui/DC.h"
#include "ui/Gdi.h"

#include <algorithm>

namespace {

template <typename T>
void ToggleItem(std::vector<T>& items, const T& item)
{
    const auto it = std::find(items.begin(), items.end(), item);
    if (it != items.end())
        items.erase(it);
    else
        items.push_back(item);
}

} // namespace

void CChartOverlay::Toggle(const CRect& logical) { ToggleItem(m_items, logical); }

void CChartOverlay::Toggle(const QRegion& device) { ToggleItem(m_regions, device); }

void CChartOverlay::InvertDeviceRegion(CDC* pDC, const QRegion& device)
{
    // InvertRgn takes logical coordinates, so the mapping is reset until one unit is one device
    // pixel; the saved state then brings the caller's mapping back.
    const int saved = pDC->SaveDC();
    pDC->SetMapMode(MM_TEXT);
    pDC->SetWindowOrg(0, 0);
    pDC->SetViewportOrg(0, 0);
    CRgn region;
    region.m_region = device;
    pDC->InvertRgn(&region);
    pDC->RestoreDC(saved);
}

void CChartOverlay::Invert(CDC* pDC) const
{
    for (const CRect& item : m_items)
        pDC->InvertRect(&item);
    for (const QRegion& item : m_regions)
        InvertDeviceRegion(pDC, item);
}
