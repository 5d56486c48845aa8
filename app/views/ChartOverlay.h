// CChartOverlay: what a chart has inverted on the screen outside its paint handler (the
// indicator's column and cursor rectangles in the chart's logical units, band regions in device
// units: a slanted region in logical units would be cut into slices thinner than a pixel, whose
// inversions cancel each other out where they meet on the same pixel). Inverting is
// its own undo, so the chart toggles an item here whenever it inverts it on the screen; after
// every screen repaint the chart inverts the items again, so a repaint (an update hint, a resize,
// a scroll) never loses them. Paper never sees them.
#pragma once

#include "core/Geometry.h"

#include <QRegion>

#include <vector>

class CDC;

class CChartOverlay {
public:
    // Adds the rectangle, or removes it when it is there already (it was inverted twice).
    void Toggle(const CRect& logical);
    // The same for a region in device units.
    void Toggle(const QRegion& device);
    // Forgets every item (the picture under them was drawn anew without them).
    void Clear()
    {
        m_items.clear();
        m_regions.clear();
    }
    bool IsEmpty() const { return m_items.empty() && m_regions.empty(); }
    const std::vector<CRect>& Items() const { return m_items; }
    const std::vector<QRegion>& Regions() const { return m_regions; }
    // Inverts every item: the rectangles in the device context's current mapping.
    void Invert(CDC* pDC) const;
    // Inverts a region given in device units, whatever the mapping.
    static void InvertDeviceRegion(CDC* pDC, const QRegion& device);

private:
    std::vector<CRect> m_items;
    std::vector<QRegion> m_regions;
};
