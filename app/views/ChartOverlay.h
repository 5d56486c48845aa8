// CChartOverlay: what a chart has inverted on the screen outside its paint handler (the
// indicator's column, a cursor rectangle, band regions), in the chart's logical units. Inverting is
// its own undo, so the chart toggles an item here whenever it inverts it on the screen; after
// every screen repaint the chart inverts the items again, so a repaint (an update hint, a resize,
// a scroll) never loses them. Paper never sees them.
#pragma once

#include "core/Geometry.h"

#include <vector>

class CDC;

class CChartOverlay {
public:
    // Adds the rectangle, or removes it when it is there already (it was inverted twice).
    void Toggle(const CRect& logical);
    // Forgets every item (the picture under them was drawn anew without them).
    void Clear() { m_items.clear(); }
    bool IsEmpty() const { return m_items.empty(); }
    const std::vector<CRect>& Items() const { return m_items; }
    // Inverts every item in the device context's current mapping.
    void Invert(CDC* pDC) const;

private:
    std::vector<CRect> m_items;
};
