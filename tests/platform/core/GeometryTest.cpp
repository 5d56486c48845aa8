/*
 * Checks the arithmetic of CRect, CPoint and CSize on small hand-computed values. Rectangles are
 * given as left, top, right, bottom and are half open, which is why containment, emptiness and
 * intersection treat the right and bottom edges as outside.
 */
#include "core/Geometry.h"

#include <gtest/gtest.h>

TEST(GeometryTest, RectangleEdgesAndPoints)
{
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.Size(), CSize(20, 40));
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    EXPECT_EQ(CRect(CPoint(10, 20), CSize(20, 40)), r);
    EXPECT_EQ(CRect(r.TopLeft(), r.BottomRight()), r);
    // The right and bottom edges lie outside.
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    // With right 30 and bottom 60, this is the last point inside.
    EXPECT_TRUE(r.PtInRect(CPoint(29, 59)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 40)));
    EXPECT_FALSE(r.PtInRect(CPoint(20, 60)));
    EXPECT_FALSE(r.PtInRect(CPoint(9, 40)));
    // Null means all four edges are zero; empty needs just a width or height of zero or less.
    EXPECT_FALSE(CRect(0, 0, 0, 5).IsRectNull());
    EXPECT_TRUE(CRect(0, 0, 0, 5).IsRectEmpty());
    EXPECT_TRUE(CRect(5, 5, 4, 9).IsRectEmpty()); // reversed edges are empty
}

TEST(GeometryTest, MovingAndResizing)
{
    CRect r(0, 0, 10, 10);
    r.OffsetRect(5, -5);
    EXPECT_EQ(r, CRect(5, -5, 15, 5));
    // Each side moves outwards: 5 - 2 = 3, -5 - 3 = -8, 15 + 2 = 17, 5 + 3 = 8.
    r.InflateRect(2, 3);
    EXPECT_EQ(r, CRect(3, -8, 17, 8));
    // Four separate insets in the order left, top, right, bottom: the right edge goes from 17 to
    // 14.
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(4, -6, 14, 4));
    CRect reversed(10, 8, 2, 1);
    reversed.NormalizeRect();
    EXPECT_EQ(reversed, CRect(2, 1, 10, 8));
    CPoint p(1, 2);
    p += CSize(3, 4);
    EXPECT_EQ(p, CPoint(4, 6));
    EXPECT_EQ(p - CPoint(1, 1), CSize(3, 5));
    EXPECT_EQ(-p, CPoint(-4, -6));
}

TEST(GeometryTest, IntersectionAndUnion)
{
    struct Case {
        CRect a, b;
        BOOL intersects;
        CRect intersection;
        BOOL unionNotEmpty;
        CRect unionRect;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, TRUE, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {}, TRUE, {0, 0, 20, 10}}, // touching edges only
        {{0, 0, 10, 10}, {2, 2, 4, 4}, TRUE, {2, 2, 4, 4}, TRUE, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {20, 20, 20, 30}, FALSE, {}, TRUE, {0, 0, 10, 10}}, // an empty one adds nothing
        {{3, 3, 3, 9}, {5, 5, 1, 1}, FALSE, {}, FALSE, {}},                  // both empty
    };
    for (const Case& c : cases) {
        // Start with non-empty values, so the cases expecting an empty rectangle prove that the
        // result is overwritten even when the call returns FALSE.
        CRect i(1, 2, 3, 4), u(1, 2, 3, 4);
        EXPECT_EQ(i.IntersectRect(c.a, c.b), c.intersects);
        EXPECT_EQ(i, c.intersection);
        EXPECT_EQ(u.UnionRect(c.a, c.b), c.unionNotEmpty);
        EXPECT_EQ(u, c.unionRect);
    }
}
