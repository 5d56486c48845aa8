// Drawing helpers: grey shading of colours and bitmaps, bitmap resources drawn at a zoom, and the
// Bézier control points that draw a polyline as a smooth curve.
#pragma once

#include "core/Geometry.h"
#include "core/Types.h"

class CDC;
class CSize;

// The grey of equal luminance: g = (30 R + 59 G + 11 B) / 100 in integers, as RGB(g, g, g).
COLORREF Shade(COLORREF c);
// Replaces every pixel of the bitmap selected into dc by its Shade; 0 when none is selected.
int ShadeBitmap(CDC* dc);
// Draws bitmap resource bitmapId (through the resource chain) with its top-left corner at (x, y),
// each bitmap pixel zoom/10 logical units wide and high (10 = actual size). The size pointer and
// the last argument are not used. Non-zero when drawn; 0 for a null dc, a missing bitmap, or a
// device that can neither copy nor stretch bitmaps.
int DrawBitmap(CDC* dc, UINT bitmapId, int x, int y, int zoom, CSize* size, int);
// For a polyline of count >= 2 points, a new array (free it with delete[]) of 3 count - 2 points
// for PolyBezier: point 3i is input point i, points 3i - 1 and 3i + 1 its incoming and outgoing
// control points. Null for fewer than 2 points.
CPoint* GetControlPoints(CPoint* points, int count);
