#include "views/ChartOverlay.h"

#include "ui/DC.h"

#include <algorithm>

void CChartOverlay::Toggle(const CRect& logical)
{
    const auto it = std::find(m_items.begin(), m_items.end(), logical);
    if (it != m_items.end())
        m_items.erase(it);
    else
        m_items.push_back(logical);
}

void CChartOverlay::Invert(CDC* pDC) const
{
    for (const CRect& item : m_items)
        pDC->InvertRect(&item);
}
