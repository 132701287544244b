// Screen rectangles and world boxes.
#include <gtest/gtest.h>

#include "app/layers.h"
#include "app/scene.h"
#include "display/display.h"

namespace screenrect_test {

namespace {
// Checks integer screen rectangles and floating-point world boxes: emptiness, union, overlap,
// bounds of points and segments, clamping, and the merged boxes of selected or visible objects.
// The geometry tests pass values straight to the functions and often reuse a filled result, so
// that leftovers from an earlier call would show. The two scene tests register BoxOfValue in a
// fresh class table, chain headers from their own stack into the global list at FirstHeader, and
// put the old head back before they return.
ScreenRect SR(int x0, int y0, int x1, int y1, int valid = 1)
{
    return ScreenRect{int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1), int16_t(valid)};
}
}  // namespace

TEST(ScreenRect, EmptinessUnionAndDisjointness)
{
    // Upper corner (0, 0) is empty even when marked valid; the union with it
    // is the other rectangle unchanged, valid flag included.
    const ScreenRect empty = SR(-5, -5, 0, 0, 1);
    EXPECT_EQ(IsScreenRectEmpty(&empty), 1);
    const ScreenRect r = SR(2, 3, 8, 9, 0);
    EXPECT_EQ(IsScreenRectEmpty(&r), 0);
    ScreenRect u;
    UnionScreenRects(&empty, &r, &u);
    EXPECT_EQ(u.x0, 2);
    EXPECT_EQ(u.y1, 9);
    EXPECT_EQ(u.valid, 0);
    UnionScreenRects(&r, &empty, &u);
    EXPECT_EQ(u.valid, 0);
    const ScreenRect s = SR(-1, 5, 4, 20, 0);
    // Two rectangles with area are merged corner by corner, x0 = min(2, -1) = -1 and y1 = max(9,
    // 20) = 20, and the result is marked valid though neither input is.
    UnionScreenRects(&r, &s, &u);
    EXPECT_EQ(u.x0, -1);
    EXPECT_EQ(u.y0, 3);
    EXPECT_EQ(u.x1, 8);
    EXPECT_EQ(u.y1, 20);
    EXPECT_EQ(u.valid, 1);

    // Bounds are inclusive: rectangles that meet at (5, 5) share that pixel and overlap, while one
    // ending at 5 and one starting at 6 are disjoint. Swapped pairs check that the order doesn't
    // matter.
    const struct { ScreenRect a, b; int disjoint; } cases[] = {
        {SR(0, 0, 5, 5), SR(5, 5, 9, 9), 0},  {SR(0, 0, 5, 5), SR(6, 0, 9, 5), 1},
        {SR(0, 0, 5, 5), SR(0, 6, 5, 9), 1},  {SR(6, 0, 9, 5), SR(0, 0, 5, 5), 1},
        {SR(0, 0, 9, 9), SR(3, 3, 4, 4), 0},  {SR(0, 6, 5, 9), SR(0, 0, 5, 5), 1}};
    for (const auto& c : cases)
        EXPECT_EQ(AreScreenRectsDisjoint(&c.a, &c.b), c.disjoint);
}

TEST(ScreenRect, RectanglesAroundPixelsAndPoints)
{
    RECT r;
    // Each side spans 7, from 3 before the pixel to 4 after it; as a RECT leaves out its right and
    // bottom edges, the pixel sits in the middle of 7 to 13 and 17 to 23.
    GetRectAroundPixel(ScreenPixel{10, 20}, 5, 4, 1, &r);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 17);
    EXPECT_EQ(r.right, 14);
    EXPECT_EQ(r.bottom, 24);
    // Truncation toward zero, not rounding; valid is left alone.
    ScreenRect s = SR(0, 0, 0, 0, 7);
    const double p[2] = {10.9, -3.7};
    // The point becomes (10, -3) and 2.6 widens to 3, so x runs from 7 to 13 and y from -6 to 0;
    // rounding the point would have given (11, -4).
    GetRectAroundPoint(p, 2.6, &s);
    EXPECT_EQ(s.x0, 7);
    EXPECT_EQ(s.y0, -6);
    EXPECT_EQ(s.x1, 13);
    EXPECT_EQ(s.y1, 0);
    EXPECT_EQ(s.valid, 7);
}

TEST(ScreenRect, BoundsOfPointsAndLines)
{
    RECT r = {1, 1, 1, 1};
    ComputePointsRect(nullptr, 0, &r);
    EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
    const ScreenPixel pts[] = {{4, -2}, {-3, 7}, {0, 0}};
    ComputePointsRect(pts, 3, &r);
    EXPECT_EQ(r.left, -3);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.bottom, 7);

    ScreenRect s = SR(1, 1, 1, 1, 0);
    ComputeLinesScreenRect(nullptr, 0, &s);
    EXPECT_EQ(IsScreenRectEmpty(&s), 1);
    EXPECT_EQ(s.valid, 1);
    // Segment ends come in no set order, so both ends count for every bound: x0 is the 1 from the
    // first segment's second end, y0 the -4 from the second's first.
    const ScreenSegment segs[] = {{5, 6, 1, 9}, {3, -4, 12, 2}};
    ComputeLinesScreenRect(segs, 2, &s);
    EXPECT_EQ(s.x0, 1);
    EXPECT_EQ(s.y0, -4);
    EXPECT_EQ(s.x1, 12);
    EXPECT_EQ(s.y1, 9);
}

TEST(WorldBox, ComputeAddAndClamp)
{
    WorldBox b;
    b.min[0] = 5;
    ComputeWorldBox(nullptr, 0, &b);
    EXPECT_EQ(b.valid, 0);
    EXPECT_EQ(b.min[0], 0.0);
    EXPECT_EQ(b.max[2], 0.0);
    // Adding to an invalid box starts it at the point, not at the origin.
    const double p[3] = {3, 4, 5};
    AddPointToWorldBox(&b, p);
    EXPECT_EQ(b.valid, 1);
    EXPECT_EQ(b.min[0], 3.0);
    EXPECT_EQ(b.max[2], 5.0);
    const double q[3] = {-1, 9, 5};
    AddPointToWorldBox(&b, q);
    EXPECT_EQ(b.min[0], -1.0);
    EXPECT_EQ(b.max[1], 9.0);
    EXPECT_EQ(b.min[1], 4.0);

    const double pts[] = {1, 2, 3, -4, 8, 0, 2, 2, 7};
    ComputeWorldBox(pts, 3, &b);
    EXPECT_EQ(b.valid, 1);
    const double want_min[3] = {-4, 2, 0}, want_max[3] = {2, 8, 7};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(b.min[k], want_min[k]);
        EXPECT_EQ(b.max[k], want_max[k]);
    }
    double out[3];
    const double inside[3] = {0, 3, 1};
    ClampPointToWorldBox(&b, inside, out);
    EXPECT_EQ(out[0], 0.0);
    const double outside[3] = {-10, 100, 7};
    // Each coordinate is clamped by itself: -10 rises to -4, 100 falls to 8, and 7 lies on the
    // face and stays.
    ClampPointToWorldBox(&b, outside, out);
    EXPECT_EQ(out[0], -4.0);
    EXPECT_EQ(out[1], 8.0);
    EXPECT_EQ(out[2], 7.0);
}

namespace {
// A class whose objects' boxes are the points stored in their value field:
// object v spans (v, -v, 0) .. (v + 1, v, 2 v).
int BoxOfValue(Header* h, WorldBox* box)
{
    if (h->value < 0)
        return 0;  // an object without a box
    const double v = h->value;
    box->valid = 0;  // the merge ignores the boxes' own flags
    box->min[0] = v;
    box->min[1] = -v;
    box->min[2] = 0;
    box->max[0] = v + 1;
    box->max[1] = v;
    box->max[2] = 2 * v;
    return 1;
}
}  // namespace

TEST(WorldBox, SelectedObjectsBox)
{
    ASSERT_EQ(CreateClassTable(), 1);
    const int cls = NextClassIndex();
    ASSERT_GE(cls, 0);
    ClassTable[cls].world_box = BoxOfValue;
    Header h[4] = {};
    // Values 3 and 1 count: their boxes (3, -3, 0) to (4, 3, 6) and (1, -1, 0) to (2, 1, 2) merge
    // to (1, -3, 0) to (4, 3, 6). The unselected 5 would stretch x to 6, and -1 has no box though
    // it is selected.
    const int values[4] = {3, 5, -1, 1};
    const uint32_t flags[4] = {HEADER_SELECTED, 0, HEADER_SELECTED, HEADER_SELECTED};
    for (int i = 0; i < 4; i++) {
        h[i].class_index = int16_t(cls);
        h[i].value = values[i];
        h[i].flags = flags[i];
        h[i].next = i < 3 ? &h[i + 1] : nullptr;
    }
    Header* saved = FirstHeader;
    FirstHeader = &h[0];
    WorldBox b = {};
    EXPECT_EQ(GetSelectedObjectsBox(&b), 1);
    EXPECT_EQ(b.valid, 1);
    const double want_min[3] = {1, -3, 0}, want_max[3] = {4, 3, 6};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(b.min[k], want_min[k]) << k;
        EXPECT_EQ(b.max[k], want_max[k]) << k;
    }
    // Nothing selected: 0, invalid, corners untouched.
    for (auto& x : h)
        x.flags = 0;
    WorldBox none;
    none.min[0] = 42;
    EXPECT_EQ(GetSelectedObjectsBox(&none), 0);
    EXPECT_EQ(none.valid, 0);
    EXPECT_EQ(none.min[0], 42.0);
    FirstHeader = saved;
    FreeClassTable();
}

// Objects on hidden layers are left out; with every layer hidden the answer
// is 0 and the box is left alone.
TEST(WorldBox, VisibleObjectsBox)
{
    ASSERT_EQ(CreateClassTable(), 1);
    const int cls = NextClassIndex();
    ASSERT_GE(cls, 0);
    ClassTable[cls].world_box = BoxOfValue;
    InitLayers();
    ASSERT_EQ(CreateLayer("Default"), 0);
    const int second = CreateLayer("Hidden");
    ASSERT_EQ(second, 1);
    Header h[3] = {};
    const int values[3] = {3, 5, 1};
    // Object 5 sits on the layer hidden below, so the same merged box as for the selection is
    // expected.
    const int layers[3] = {0, second, 0};
    for (int i = 0; i < 3; i++) {
        h[i].class_index = int16_t(cls);
        h[i].value = values[i];
        h[i].layer = layers[i];
        h[i].next = i < 2 ? &h[i + 1] : nullptr;
    }
    static_cast<LayerRecord*>(GetListItem(&Layers, second))->visible = 0;
    Header* saved = FirstHeader;
    FirstHeader = &h[0];
    WorldBox b = {};
    EXPECT_EQ(GetVisibleObjectsBox(&b), 1);
    EXPECT_EQ(b.valid, 1);
    const double want_min[3] = {1, -3, 0}, want_max[3] = {4, 3, 6};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(b.min[k], want_min[k]) << k;
        EXPECT_EQ(b.max[k], want_max[k]) << k;
    }
    // Layer 0 holds the other two objects, so hiding it too leaves nothing visible.
    static_cast<LayerRecord*>(GetListItem(&Layers, 0))->visible = 0;
    WorldBox none;
    none.min[0] = 42;
    EXPECT_EQ(GetVisibleObjectsBox(&none), 0);
    EXPECT_EQ(none.valid, 0);
    EXPECT_EQ(none.min[0], 42.0);
    FirstHeader = saved;
    FreeLayers();
    FreeClassTable();
}

}  // namespace screenrect_test
