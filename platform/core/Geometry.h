// Points, sizes and rectangles with the framework's operations.
#pragma once

#include "core/Types.h"

// Coordinates start at zero in all three structs, so a default CPoint, CSize or CRect is the null
// value and not indeterminate memory.
struct POINT { LONG x = 0; LONG y = 0; };
struct SIZE { LONG cx = 0; LONG cy = 0; };
struct RECT { LONG left = 0; LONG top = 0; LONG right = 0; LONG bottom = 0; };

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int x, int y) { cx = x; cy = y; }
    CSize(SIZE s) : SIZE(s) {}
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const CSize& o) const { return !(*this == o); }
    CSize operator+(CSize o) const { return {cx + o.cx, cy + o.cy}; }
    CSize operator-(CSize o) const { return {cx - o.cx, cy - o.cy}; }
    CSize operator-() const { return {-cx, -cy}; }
    void operator+=(CSize o) { cx += o.cx; cy += o.cy; }
    void operator-=(CSize o) { cx -= o.cx; cy -= o.cy; }
};

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int px, int py) { x = px; y = py; }
    CPoint(POINT p) : POINT(p) {}
    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    void SetPoint(int px, int py) { x = px; y = py; }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
    CPoint operator+(CSize s) const { return {x + s.cx, y + s.cy}; }
    CPoint operator-(CSize s) const { return {x - s.cx, y - s.cy}; }
    CSize operator-(CPoint p) const { return {x - p.x, y - p.y}; }
    CPoint operator-() const { return {-x, -y}; }
    void operator+=(CSize s) { x += s.cx; y += s.cy; }
    void operator-=(CSize s) { x -= s.cx; y -= s.cy; }
};

class CRect : public RECT {
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& r) : RECT(r) {}
    CRect(POINT topLeft, SIZE size) : CRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy) {}
    CRect(POINT topLeft, POINT bottomRight) : CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return {left, top}; }
    CPoint BottomRight() const { return {right, bottom}; }
    // Integer division drops the fraction toward zero: edges 1 and 4 give 2, edges -3 and 0 give
    // -1. The sum comes first, so it has to fit in a LONG.
    CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // Zero or negative extent counts as empty, wherever the rectangle lies: (5, 5, 5, 9) is empty,
    // yet IsRectNull is false for it because its edges are not zero.
    bool IsRectEmpty() const { return Width() <= 0 || Height() <= 0; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Right and bottom edges lie outside the rectangle, as in the framework.
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Both sides move, so the width grows by 2 * dx and the height by 2 * dy: (10, 10, 20, 20)
    // inflated by 2, 3 becomes (8, 7, 22, 23), 14 wide and 16 high.
    void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    // Nothing stops the edges from crossing: (0, 0, 10, 10) deflated by 6, 6 becomes (6, 6, 4, 4),
    // which has width -2 and counts as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void NormalizeRect();
    BOOL IntersectRect(const RECT& a, const RECT& b);
    BOOL UnionRect(const RECT& a, const RECT& b);
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }
};

inline void CRect::NormalizeRect()
{
    if (left > right) { LONG t = left; left = right; right = t; }
    if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
}

inline BOOL CRect::IntersectRect(const RECT& a, const RECT& b)
{
    // The overlap runs from the larger left and top to the smaller right and bottom: (0, 0, 10,
    // 10) and (5, 5, 20, 20) give (5, 5, 10, 10). Rectangles that merely touch have no extent in
    // common and give FALSE. The result is built in a local, so either argument may be this
    // rectangle itself.
    CRect r(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
    if (r.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    *this = r;
    return TRUE;
}

// Empty rectangles add nothing to a union; the union of two empty ones is the null rectangle.
inline BOOL CRect::UnionRect(const RECT& a, const RECT& b)
{
    // Copies are taken first, so a or b may refer to this rectangle while it is overwritten.
    CRect ra(a), rb(b);
    if (ra.IsRectEmpty() && rb.IsRectEmpty())
        SetRectEmpty();
    else if (ra.IsRectEmpty())
        *this = rb;
    else if (rb.IsRectEmpty())
        *this = ra;
    else
        SetRect(ra.left < rb.left ? ra.left : rb.left, ra.top < rb.top ? ra.top : rb.top,
                ra.right > rb.right ? ra.right : rb.right, ra.bottom > rb.bottom ? ra.bottom : rb.bottom);
    return !IsRectEmpty();
}

// a * b / c rounded half away from zero in 64-bit arithmetic; -1 when c is 0, as Windows does.
inline int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    long long p = static_cast<long long>(a) * b;
    long long q = p / c;
    long long r = p % c;
    // Division truncates, so the remainder decides whether to step one away from zero: 7 * 1 / 2
    // has q = 3, r = 1, and 2 >= 2 makes it 4; -7 gives -4. The divisor is widened before it is
    // negated, since the lowest int has no positive counterpart in int.
    if (2 * (r < 0 ? -r : r) >= (c < 0 ? -static_cast<long long>(c) : c))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(q);
}
