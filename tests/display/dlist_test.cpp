// Display lists and Bezier flattening: the chain of lists per viewport,
// growth and compaction, chords and their parameters, culling, the near
// plane, large spans and bad control points.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "vpfixture.h"

namespace dlist_test {

namespace {

struct Chord {
    int x0, y0, x1, y1;
    double t0, t1;
};

int Collect(int x0, int y0, int x1, int y1, double t0, double t1, void* data)
{
    static_cast<std::vector<Chord>*>(data)->push_back(Chord{x0, y0, x1, y1, t0, t1});
    return 0;
}

std::vector<Chord> Flatten(Viewport* vp, const std::vector<double>& cv, const double* matrix)
{
    std::vector<Chord> out;
    FlattenBezier(cv.data(), int(cv.size() / 4), vp, matrix, 1.0, Collect, &out);
    return out;
}

}  // namespace

TEST(Dlists, ChainGrowthAndCompaction)
{
    Viewport a = {}, b = {}, c = {};
    Dlist* first = nullptr;
    Dlist* la = NewDlist(&first, &a, 0, 0);
    ASSERT_NE(la, nullptr);
    EXPECT_EQ(la->lines, nullptr);
    Dlist* lb = GetDlist(&first, &b, 3, 2);
    ASSERT_NE(lb, nullptr);
    EXPECT_EQ(first, lb);
    EXPECT_EQ(lb->maxlines, 3);
    EXPECT_EQ(GetDlist(&first, &a, 5, 5), la);  // found, not made again
    EXPECT_EQ(FindDlist(first, &c), nullptr);

    // The first segment of an empty list grows it by 10000.
    const ScreenSegment s = {1, 2, 3, 4};
    ASSERT_EQ(AddDlistLine(la, &s), 1);
    EXPECT_EQ(la->maxlines, 10000);
    const ScreenPixel p = {7, 8};
    ASSERT_EQ(AddDlistPoint(la, &p), 1);
    ASSERT_EQ(CompactDlist(la), 1);
    EXPECT_EQ(la->maxlines, 1);
    EXPECT_EQ(la->maxpoints, 1);
    EXPECT_EQ(la->lines[0].y1, 4);
    EXPECT_EQ(la->points[0].x, 7);
    ASSERT_EQ(CompactDlist(lb), 1);  // nothing in use: arrays freed
    EXPECT_EQ(lb->lines, nullptr);
    EXPECT_EQ(lb->maxpoints, 0);
    EXPECT_EQ(GrowDlistLines(lb, 0), 0);

    FreeDlist(&first, &c);  // none for c: nothing changes
    EXPECT_EQ(first, lb);
    FreeDlist(&first, &b);  // the head
    EXPECT_EQ(first, la);
    EXPECT_EQ(la->prev, nullptr);
    NewDlist(&first, &c, 1, 1);
    FreeDlists(&first);
    EXPECT_EQ(first, nullptr);
}

// The straight cubic (-10,1,0) (-3,1,0) (3,1,0) (10,1,0) in a 200 x 100 Top
// view: the flatness test starts at depth 2, so exactly 4 chords.
TEST_F(ViewportTest, FlattenStraightCubic)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    ComputeViewMatrix(vp, vp->bbmatrix);
    const std::vector<double> cv = {-10, 1, 0, 1, -3, 1, 0, 1, 3, 1, 0, 1, 10, 1, 0, 1};
    const std::vector<Chord> chords = Flatten(vp, cv, vp->bbmatrix);
    ASSERT_EQ(chords.size(), 4u);
    const double ts[5] = {0, 0.25, 0.5, 0.75, 1};
    for (int i = 0; i < 4; i++) {
        // On one row the second end comes first.
        EXPECT_EQ(chords[i].t0, ts[i + 1]) << i;
        EXPECT_EQ(chords[i].t1, ts[i]) << i;
        EXPECT_EQ(chords[i].y0, 53);
        EXPECT_EQ(chords[i].y1, 53);
    }
    EXPECT_EQ(chords[0].x1, 69);   // 99.49 - 30.93125
    EXPECT_EQ(chords[3].x0, 130);  // 99.49 + 30.93125
    EXPECT_EQ(chords[0].x0, chords[1].x1);

    // Weights scale the points, not the curve.
    std::vector<double> w = cv;
    for (double& v : w)
        v *= 2;
    const std::vector<Chord> same = Flatten(vp, w, vp->bbmatrix);
    ASSERT_EQ(same.size(), 4u);
    EXPECT_EQ(same[2].x0, chords[2].x0);

    // Wholly left of the port, or with a NaN point: no chord at all.
    const std::vector<double> left = {-60, 0, 0, 1, -50, 5, 0, 1, -40, 0, 0, 1};
    EXPECT_TRUE(Flatten(vp, left, vp->bbmatrix).empty());
    std::vector<double> bad = cv;
    bad[5] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(Flatten(vp, bad, vp->bbmatrix).empty());
}

// A chord leaving the port is cut at its edge with the parameter of the cut.
TEST_F(ViewportTest, FlattenClipsWithParameters)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    ComputeViewMatrix(vp, vp->bbmatrix);
    // A line (a degree-1 span) from x = 0 to x = 64: the port ends at
    // pixel 199, x = (199 - 99.49) / 3.093125.
    const std::vector<double> line = {0, 0, 0, 1, 64, 0, 0, 1};
    const std::vector<Chord> c = Flatten(vp, line, vp->bbmatrix);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].x0, 199);
    EXPECT_NEAR(c[0].t0, (199 - 99.49) / 3.093125 / 64, 1e-12);
    EXPECT_EQ(c[0].t1, 0);
}

// In perspective a span crossing the camera plane is drawn up to the near
// plane; the cut chord's parameters lie between those of its ends.
TEST_F(ViewportTest, FlattenAtTheNearPlane)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    ASSERT_EQ(SetPerspective(vp, 1), 1);
    ComputeViewMatrix(vp, vp->bbmatrix);
    // Camera at (0, 0, 100) looking down: the line from depth 10 to -10.
    const std::vector<double> line = {0, 0, 90, 1, 0.2, 0, 110, 1};
    const std::vector<Chord> c = Flatten(vp, line, vp->bbmatrix);
    ASSERT_FALSE(c.empty());
    // The chords run from the front end (pixel 99) to the cut at depth 1,
    // x = 0.09, parameter 0.45; nothing lies beyond it.
    double tmax = 0;
    int xmax = 0, xmin = 1000;
    for (const Chord& k : c) {
        EXPECT_EQ(k.y0, 49);
        EXPECT_EQ(k.y1, 49);
        for (double t : {k.t0, k.t1}) {
            EXPECT_GE(t, 0);
            EXPECT_LE(t, 0.45 + 1e-12);
            tmax = std::max(tmax, t);
        }
        xmax = std::max({xmax, k.x0, k.x1});
        xmin = std::min({xmin, k.x0, k.x1});
    }
    EXPECT_NEAR(tmax, 0.45, 1e-12);
    EXPECT_EQ(xmin, 99);
    EXPECT_EQ(xmax, int(std::floor(99.49 + 0.09 * 49.49 / 0.12 + 0.5)));
}

// Spans of up to 500 points use the work buffer without overrunning it
// (checked under AddressSanitizer); 501 points draw nothing.
TEST_F(ViewportTest, FlattenLargeSpans)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    ComputeViewMatrix(vp, vp->bbmatrix);
    for (int n : {400, 500, 501}) {
        std::vector<double> cv;
        for (int i = 0; i < n; i++) {
            const double a = 3.14159 * i / (n - 1);
            cv.insert(cv.end(), {10 * std::cos(a), 10 * std::sin(a), 0, 1});
        }
        const std::vector<Chord> c = Flatten(vp, cv, vp->bbmatrix);
        if (n > 500)
            EXPECT_TRUE(c.empty());
        else
            EXPECT_FALSE(c.empty()) << n;
    }
}

}  // namespace dlist_test
