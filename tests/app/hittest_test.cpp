// Searches on drawn segments and the screen tests of the pick slots.
#include "app/app.h"
#include "display/display.h"

#include <gtest/gtest.h>

namespace hittest_test {

TEST(NearestDlistLine, DistancesToleranceAndEndCodes) {
    const double p[2] = {10, 10};
    struct Case {
        ScreenSegment seg;
        int found;
        double dist;
    };
    const Case cases[] = {
        {{15, 0, 15, 20}, 0, 25},     // exactly at the tolerance
        {{16, 0, 16, 20}, -1, 0},     // both ends right of the box
        {{12, 13, 12, 13}, 0, 13},    // zero length: measured from its end
        {{-900, 0, 4, 0}, -1, 0},     // long, both ends below the box
        {{14, 14, 20, 20}, -1, 0},    // box corner but 32 squared away
        {{0, 10, 20, 10}, 0, 0},      // through the point
        {{6, 0, 6, 30}, 0, 16},       // foot inside the segment
    };
    for (const Case& c : cases) {
        double d = -1;
        EXPECT_EQ(NearestDlistLine(p, 5, &c.seg, 1, 1, &d), c.found)
            << c.seg.x0 << "," << c.seg.y0 << " " << c.seg.x1 << "," << c.seg.y1;
        if (c.found == 0) {
            EXPECT_DOUBLE_EQ(d, c.dist);
        }
    }
}

TEST(NearestDlistLine, NearestFlagAndTies) {
    const double p[2] = {10, 10};
    const ScreenSegment segs[] = {{13, 0, 13, 20}, {12, 0, 12, 20}, {8, 0, 8, 20}, {0, 0, 0, 0}};
    double d = 0;
    EXPECT_EQ(NearestDlistLine(p, 5, segs, 4, 0, &d), 0);  // the first that qualifies
    EXPECT_DOUBLE_EQ(d, 9);
    EXPECT_EQ(NearestDlistLine(p, 5, segs, 4, 1, &d), 1);  // 12 and 8 tie: the earlier
    EXPECT_DOUBLE_EQ(d, 4);
    EXPECT_EQ(NearestDlistLine(p, 5, segs + 3, 1, 1, nullptr), -1);
    EXPECT_EQ(NearestDlistLine(p, 5, segs, 0, 1, nullptr), -1);
}

TEST(ScreenTests, FindLineInRect) {
    const double lo[2] = {10, 10}, hi[2] = {20, 20};
    const ScreenSegment segs[] = {
        {0, 0, 5, 30},     // left of the box
        {0, 30, 30, 29},   // above it
        {0, 14, 30, 16},   // crosses it, no end inside
        {15, 15, 40, 40},  // an end inside
    };
    EXPECT_EQ(FindLineInRect(lo, hi, segs, 2), -1);
    EXPECT_EQ(FindLineInRect(lo, hi, segs, 4), 2);
    EXPECT_EQ(FindLineInRect(lo, hi, segs + 3, 1), 0);
    // Crosses the corner region without touching the rectangle.
    const ScreenSegment miss = {0, 15, 15, 0};
    EXPECT_EQ(FindLineInRect(lo, hi, &miss, 1), -1);
    const ScreenSegment edge = {20, 0, 20, 5};  // x on the edge, y below
    EXPECT_EQ(FindLineInRect(lo, hi, &edge, 1), -1);
}

TEST(ScreenTests, FindLineCrossingPolyline) {
    const double lo[2] = {0, 0}, hi[2] = {100, 100};
    const double poly[] = {10, 10, 50, 10, 50, 50};
    const ScreenSegment segs[] = {{0, 30, 5, 30}, {40, 0, 40, 20}, {60, 0, 60, 60}};
    EXPECT_EQ(FindLineCrossingPolyline(lo, hi, 3, poly, segs, 3), 1);
    EXPECT_EQ(FindLineCrossingPolyline(lo, hi, 3, poly, segs + 2, 1), -1);
    const double far_lo[2] = {200, 200}, far_hi[2] = {300, 300};
    EXPECT_EQ(FindLineCrossingPolyline(far_lo, far_hi, 3, poly, segs, 3), -1);
    EXPECT_EQ(FindLineCrossingPolyline(lo, hi, 1, poly, segs, 3), -1);
}

TEST(ScreenTests, BoxesAndIntRects) {
    const double a[4] = {0, 0, 10, 10};
    const double touching[4] = {10, 10, 20, 20}, right[4] = {10.5, 0, 20, 10},
                 below[4] = {0, -5, 10, -0.1}, inside[4] = {2, 2, 3, 3};
    EXPECT_EQ(IsBox2DDisjoint(a, touching), 0);
    EXPECT_EQ(IsBox2DDisjoint(a, right), 1);
    EXPECT_EQ(IsBox2DDisjoint(a, below), 1);
    EXPECT_EQ(IsBox2DDisjoint(a, inside), 0);
    double box[4];
    const double p[2] = {3, -4};
    MakeBox2DAroundPoint(p, 1.5, box);
    EXPECT_EQ(box[0], 1.5);
    EXPECT_EQ(box[1], -5.5);
    EXPECT_EQ(box[2], 4.5);
    EXPECT_EQ(box[3], -2.5);
    const int r1[4] = {0, 5, 10, 8}, r2[4] = {-3, 6, 4, 20};
    int u[4];
    UnionIntRect(r1, r2, u);
    EXPECT_EQ(u[0], -3);
    EXPECT_EQ(u[1], 5);
    EXPECT_EQ(u[2], 10);
    EXPECT_EQ(u[3], 20);
}

// A bare viewport record: 100 x 100 pixels, the flip about row 50 turns
// window rows into back-buffer rows.
struct MarkerTest : testing::Test {
    Viewport vp{};
    void SetUp() override {
        ResetScreenYSign();
        vp.width = vp.height = 100;
        vp.xoff = vp.yoff = 50;
        PickDotSize = 2;
    }
};

TEST_F(MarkerTest, ClickOnPointMarker) {
    const double marker[2] = {50, 50};
    struct Case {
        double click[2];  // window rows; row 50 maps onto itself
        int hit;
        double dist;
    };
    const Case cases[] = {
        {{53, 50}, 1, 5},   // level with the square: measured to the upper corner
        {{51, 49}, 1, 0},   // inside the square
        {{52, 52}, 1, 0},   // on its corner
        {{47, 45}, 1, 10},  // window row 45 is back-buffer row 55: corner (48, 52)
        {{60, 50}, 0, 0},   // 8 + 2 squared beyond 5.5 squared
    };
    for (const Case& c : cases) {
        double d = -1;
        EXPECT_EQ(IsClickOnPointMarker(marker, &vp, c.click, 5.5, &d), c.hit) << c.click[0];
        if (c.hit) {
            EXPECT_DOUBLE_EQ(d, c.dist) << c.click[0];
        }
    }
    // A marker within 3 pixels of an edge cannot be clicked.
    const double edges[][2] = {{2.5, 50}, {50, 97}, {97, 50}, {50, 2}};
    for (const double* m : edges) {
        const double click[2] = {m[0], 100 - m[1]};
        EXPECT_EQ(IsClickOnPointMarker(m, &vp, click, 5.5, nullptr), 0);
    }
}

}  // namespace hittest_test
