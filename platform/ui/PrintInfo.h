// CPrintInfo: what a page being printed tells the code that draws it. Only the members the
// drawing code reads so far: the page number and the drawing rectangle of the page.
#pragma once

#include "core/Geometry.h"
#include "core/Types.h"

struct CPrintInfo {
    UINT m_nCurPage = 1;
    // The page's printable area in logical units of the printer's device context.
    CRect m_rectDraw;
};
