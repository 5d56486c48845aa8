/*
 * Greys colours and bitmaps, draws bitmap resources at a zoom, and computes Bézier control points
 * for a smooth curve through given points. ShadeBitmap applies Shade to each pixel in place, while
 * GetControlPoints relies on Towards wherever the curve has a sloping tangent.
 */
#include "utilities/Drawing.h"

#include "core/Resources.h"
#include "ui/DC.h"

#include <cmath>

COLORREF Shade(COLORREF c)
{
    int g = (30 * GetRValue(c) + 59 * GetGValue(c) + 11 * GetBValue(c)) / 100;
    return RGB(BYTE(g), BYTE(g), BYTE(g));
}

int ShadeBitmap(CDC* dc)
{
    CBitmap* bitmap = dc ? dc->GetCurrentBitmap() : nullptr;
    if (!bitmap || bitmap->Image().isNull())
        return 0;
    dc->Flush();
    QImage& image = bitmap->Image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = image.pixel(x, y);
            COLORREF grey = Shade(RGB(BYTE(qRed(p)), BYTE(qGreen(p)), BYTE(qBlue(p))));
            // The alpha of the source pixel is kept; only the colour channels change.
            image.setPixel(x, y, qRgba(GetRValue(grey), GetGValue(grey), GetBValue(grey), qAlpha(p)));
        }
    return 1;
}

int DrawBitmap(CDC* dc, UINT bitmapId, int x, int y, int zoom, CSize*, int)
{
    if (!dc)
        return 0;
    const Resources::ImageResource* resource = Resources::FindBitmap(bitmapId);
    CBitmap bitmap;
    if (!resource || !bitmap.LoadFromData(resource->data, resource->size))
        return 0;
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return 0;
    memory.SelectObject(&bitmap);
    CSize size = bitmap.GetBitmapDimension();
    int caps = dc->GetDeviceCaps(RASTERCAPS);
    BOOL drawn = FALSE;
    if (zoom == 10 && (caps & RC_BITBLT))
        drawn = dc->BitBlt(x, y, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
    // Also the second try when the plain copy failed. Sizes are cut to whole units: 13 pixels at
    // zoom 5 give 65 / 10 = 6.
    if (!drawn && (caps & RC_STRETCHBLT))
        drawn = dc->StretchBlt(x, y, zoom * size.cx / 10, zoom * size.cy / 10, &memory, 0, 0, size.cx, size.cy,
                               SRCCOPY);
    memory.DeleteDC();
    return drawn ? 1 : 0;
}

namespace {

// Control point of p towards its neighbour q: p moved by half the projection of q - p on u.
CPoint Towards(const CPoint& p, const CPoint& q, double ux, double uy)
{
    // (ux, uy) must have length 1. Its sign does not matter, since d changes sign with it.
    double d = 0.5 * ((q.x - p.x) * ux + (q.y - p.y) * uy);
    return CPoint(int(p.x + d * ux), int(p.y + d * uy));
}

} // namespace

CPoint* GetControlPoints(CPoint* points, int count)
{
    if (!points || count < 2)
        return nullptr;
    // Each point but the first adds two control points and itself: 4 points give 10.
    CPoint* result = new CPoint[3 * count - 2];
    const int last = count - 1;
    for (int i = 0; i < count; ++i) {
        const CPoint& p = points[i];
        // The ends take the reflection of their only neighbour as the missing one.
        CPoint prev = i > 0 ? points[i - 1] : CPoint(2 * p.x - points[1].x, 2 * p.y - points[1].y);
        CPoint next = i < last ? points[i + 1]
                               : CPoint(2 * p.x - points[last - 1].x, 2 * p.y - points[last - 1].y);
        result[3 * i] = p;
        // Level neighbours count only in the second case, so the middle of three points at equal
        // height is flat too.
        bool extremum = i > 0 && i < last &&
                        ((prev.y < p.y && next.y < p.y) || (prev.y >= p.y && next.y >= p.y));
        if (extremum) {
            // A peak or a trough keeps a horizontal tangent, so the curve does not overshoot it.
            result[3 * i - 1] = CPoint((p.x + prev.x) / 2, p.y);
            result[3 * i + 1] = CPoint((p.x + next.x) / 2, p.y);
            continue;
        }
        // The tangent runs from the next neighbour towards the previous one.
        double theta = std::atan2(double(next.x - prev.x), double(prev.y - next.y));
        // This is (prev - next) scaled to length 1. With prev (0, 0), p (10, -20) and next (30,
        // -40), u is (-0.6, 0.8), and the control points become (3, -11) and (18, -31).
        double ux = -std::sin(theta), uy = std::cos(theta);
        // The first point has no incoming and the last no outgoing control point; writing either
        // would fall outside the array.
        if (i > 0)
            result[3 * i - 1] = Towards(p, prev, ux, uy);
        if (i < last)
            result[3 * i + 1] = Towards(p, next, ux, uy);
    }
    return result;
}
