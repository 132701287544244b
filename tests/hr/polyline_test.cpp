// Polylines: which arrays appends allocate, the refused part, growth,
// tails, compaction, lengths and extreme segments.
#include <gtest/gtest.h>

#include "hr/hr_capture.h"

namespace polyline_test {

namespace {

struct OwnedPolyline {
    HR_Polyline p = {};
    explicit OwnedPolyline(int dim) { HR_InitPolyline(dim, &p); }
    ~OwnedPolyline() { HR_FreePolyline(&p); }
};

// Points only: only P exists, so a sample with a parameter is refused and
// leaves the count as it was.
TEST(polyline, PointsOnlyRefusesParameter)
{
    HrCapture cap;
    OwnedPolyline pl(3);
    const double P[3] = {1, 2, 3}, t = 0.5;
    ASSERT_EQ(HR_AppendPolyline(nullptr, P, nullptr, &pl.p), HR_SUCCESS);
    EXPECT_TRUE(pl.p.P && !pl.p.t && !pl.p.T);
    EXPECT_EQ(pl.p.capacity, 512);
    EXPECT_EQ(HR_AppendPolyline(&t, P, nullptr, &pl.p), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !pPolyline->t");
    EXPECT_EQ(cap.Errors().back().source, "C:\\src\\hr\\polyline.c");
    EXPECT_EQ(HR_AppendPolyline(nullptr, P, P, &pl.p), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !pPolyline->T");
    EXPECT_EQ(pl.p.count, 1);
}

// A reserve on a fresh record makes all three arrays; appends past the
// capacity grow by 512 and keep what was stored.
TEST(polyline, ReserveAndGrowth)
{
    OwnedPolyline pl(2);
    ASSERT_EQ(HR_ReservePolyline(4, &pl.p), HR_SUCCESS);
    EXPECT_TRUE(pl.p.t && pl.p.P && pl.p.T);
    for (int i = 0; i < 10; i++) {
        const double t = i, P[2] = {double(i), -double(i)}, T[2] = {1, 0};
        ASSERT_EQ(HR_AppendPolyline(&t, i % 2 ? P : nullptr, i % 3 ? T : nullptr, &pl.p),
                  HR_SUCCESS);
    }
    EXPECT_EQ(pl.p.count, 10);
    EXPECT_EQ(pl.p.capacity, 4 + 512);
    EXPECT_EQ(pl.p.t[9], 9.0);
    EXPECT_EQ(pl.p.P[2 * 9 + 1], -9.0);
    ASSERT_EQ(HR_CompactPolyline(&pl.p), HR_SUCCESS);
    EXPECT_EQ(pl.p.capacity, 10);
    EXPECT_EQ(pl.p.P[2 * 7], 7.0);
    HR_FreePolyline(&pl.p);
    EXPECT_EQ(pl.p.dim, 0);
    EXPECT_EQ(pl.p.P, nullptr);
}

TEST(polyline, LengthAndExtremeSegments)
{
    OwnedPolyline pl(2);
    // Segment lengths 2, 1, 3, 1, 3: the first of equals wins.
    const double P[][2] = {{0, 0}, {2, 0}, {2, 1}, {5, 1}, {5, 2}, {8, 2}};
    int lo = -1, hi = -1;
    for (int i = 0; i < 2; i++)
        HR_AppendPolyline(nullptr, P[i], nullptr, &pl.p);
    ASSERT_EQ(HR_ExtremePolylineSegments(&pl.p, &lo, &hi), HR_SUCCESS);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    for (int i = 2; i < 6; i++)
        HR_AppendPolyline(nullptr, P[i], nullptr, &pl.p);
    ASSERT_EQ(HR_ExtremePolylineSegments(&pl.p, &lo, &hi), HR_SUCCESS);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 2);
    double L = 0;
    ASSERT_EQ(HR_LengthPolyline(&pl.p, &L), HR_SUCCESS);
    EXPECT_DOUBLE_EQ(L, 10.0);
    HR_Polyline one = {};
    HR_InitPolyline(2, &one);
    EXPECT_EQ(HR_ExtremePolylineSegments(&one, &lo, &hi), HR_ILLEGAL_INPUT);
}

TEST(polyline, AppendTail)
{
    HrCapture cap;
    OwnedPolyline a(3), b(3), c(2);
    const double t[] = {0, 1, 2}, P[] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    for (int i = 0; i < 3; i++) {
        HR_AppendPolyline(&t[i], P + 3 * i, nullptr, &a.p);
        HR_AppendPolyline(&t[i], P + 3 * i, nullptr, &b.p);
    }
    ASSERT_EQ(HR_AppendPolylineTail(&a.p, &b.p, 1), HR_SUCCESS);
    ASSERT_EQ(a.p.count, 5);
    EXPECT_EQ(a.p.t[3], 1.0);
    EXPECT_EQ(a.p.P[3 * 4], 2.0);
    EXPECT_EQ(HR_AppendPolylineTail(&a.p, &c.p, 0), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: p1->dim != p2->dim");
    OwnedPolyline d(3);
    HR_AppendPolyline(nullptr, P, nullptr, &d.p);
    EXPECT_EQ(HR_AppendPolylineTail(&a.p, &d.p, 0), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !p1->t || !p2->t");
    EXPECT_EQ(a.p.count, 5);
    // An empty record has none of the arrays, so it takes no tail.
    OwnedPolyline e(3);
    ASSERT_EQ(HR_AppendPolylineTail(&e.p, &d.p, 0), HR_ILLEGAL_INPUT);
    HR_Polyline f = {};
    HR_InitPolyline(3, &f);
    ASSERT_EQ(HR_AppendPolylineTail(&f, &b.p, 0), HR_ILLEGAL_INPUT);
}

}  // namespace

}  // namespace polyline_test
