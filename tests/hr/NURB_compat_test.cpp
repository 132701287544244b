// Compatible curve sets: merged knot vectors, one order and knot vector for
// several curves, and kinks found and lined up by arc length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hr/hr_capture.h"

namespace NURB_compat_test {

namespace {

// A curve whose arrays are on the heap, so realloc may grow them.
struct HeapNurb {
    HR_Nurb c = {};
    // The vertex count is derived from the size of cv, so cv must hold whole vertices. The cubic
    // below passes 15 numbers at 3 per vertex, which gives 5. The knot vector must hold order +
    // cv_count - 2 values; nothing here checks that.
    HeapNurb(int dim, int is_rat, int order, const std::vector<double>& cv,
             const std::vector<double>& knot)
    {
        // A rational vertex stores its weight as one extra number after the coordinates.
        const int cvdim = dim + is_rat;
        c = {dim, is_rat, order, int(cv.size()) / cvdim, nullptr, nullptr};
        c.cv = static_cast<double*>(std::malloc(sizeof(double) * cv.size()));
        c.knot = static_cast<double*>(std::malloc(sizeof(double) * knot.size()));
        std::memcpy(c.cv, cv.data(), sizeof(double) * cv.size());
        std::memcpy(c.knot, knot.data(), sizeof(double) * knot.size());
    }
    // Frees whatever pointers the record holds at the end of the test, which need not be the ones
    // allocated above, because the calls under test may move the arrays.
    ~HeapNurb()
    {
        std::free(c.cv);
        std::free(c.knot);
    }
};

TEST(NURB_compat, MergeKnotVectors)
{
    const double k0[] = {0, 0, 0, 1, 2, 2, 2};
    const double k1[] = {0, 0, 0, 1.0000001, 1.5, 2, 2, 2};
    double merged[8];
    // With a null output array the call only answers the merged vertex count, so a caller can size
    // the array first. Order 4 with 6 vertices needs 4 + 6 - 2 = 8 knots, the size of merged.
    EXPECT_EQ(HR_MergeKnotVectors(4, 5, k0, 6, k1, 0.001, nullptr), 6);
    ASSERT_EQ(HR_MergeKnotVectors(4, 5, k0, 6, k1, 0.001, merged), 6);
    // 1 and 1.0000001 lie within the 0.001 tolerance, so they become one knot at their mean. 1.5
    // occurs in k1 alone and is kept as it is.
    const double want[] = {0, 0, 0, (1 + 1.0000001) / 2, 1.5, 2, 2, 2};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(merged[i], want[i]);
    // Into vector 0's own array, which has room; multiplicities add up to
    // the larger of the two.
    double a[10] = {0, 0, 0, 1, 1, 3, 3, 3};
    const double b[] = {0, 0, 0, 1, 2, 3, 3, 3};
    // Knot 1 is double in a and single in b, so it stays double, and 2 comes in from b. The 7
    // vertices need 9 knots, which fit in the 10 slots of a.
    ASSERT_EQ(HR_MergeKnotVectors(4, 6, a, 6, b, 0.001, a), 7);
    const double want2[] = {0, 0, 0, 1, 1, 2, 3, 3, 3};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(a[i], want2[i]);

    HrCapture cap;
    // Ends at 3 where k0 ends at 2. Vectors over different domains are refused, not rescaled.
    const double k3[] = {0, 0, 0, 1, 3, 3, 3};
    EXPECT_EQ(HR_MergeKnotVectors(4, 5, k0, 5, k3, 0.001, merged), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: aKnot0[cv_count0-1] != aKnot1[cv_count1-1]");
    // NaN compares unequal to everything, so this end can't match the 2 that ends k0.
    const double nan_end[] = {0, 0, 0, 1, 2, 2, std::nan("")};
    EXPECT_EQ(HR_MergeKnotVectors(4, 5, k0, 5, nan_end, 0.001, merged), HR_ILLEGAL_INPUT);
}

TEST(NURB_compat, LineAndCubicBecomeOneKnotVector)
{
    // The two curves differ in order, rationality, domain and knots, so a single call has to
    // settle all four.
    HeapNurb line(2, 0, 2, {0, 0, 4, 2}, {0, 4});
    HeapNurb cubic(2, 1, 4, {0, 1, 1, 1, 2, 1, 2, 0, 1, 3, 1, 2, 4, -1, 1},
                   {0, 0, 0, 0.5, 1, 1, 1});
    HR_Nurb* curves[2] = {&line.c, &cubic.c};
    // Points of both before, at the same fractions of their domains.
    double before[2][11][2];
    // The samples must be taken first, because the call below rewrites both curves in place.
    for (int i = 0; i < 2; i++) {
        double t0, t1;
        HR_GetNurbDomain(curves[i], &t0, &t1);
        for (int j = 0; j <= 10; j++)
            HR_EvNurbPoint(curves[i], 0, t0 + (t1 - t0) * j / 10, before[i][j]);
    }
    ASSERT_EQ(HR_MakeNurbsCompatible(0.0, 2, curves, 1, 1), 0);
    EXPECT_EQ(line.c.order, 4);
    EXPECT_EQ(line.c.is_rat, 1);
    ASSERT_EQ(line.c.cv_count, cubic.c.cv_count);
    // order + cv_count - 2 is the full knot count. The comparison is exact: the curves must carry
    // identical knots, not merely close ones.
    for (int k = 0; k < line.c.order + line.c.cv_count - 2; k++)
        EXPECT_EQ(line.c.knot[k], cubic.c.knot[k]);
    for (int i = 0; i < 2; i++) {
        double t0, t1;
        HR_GetNurbDomain(curves[i], &t0, &t1);
        EXPECT_EQ(t0, 0.0);
        EXPECT_EQ(t1, 4.0);  // the longer domain
        // The cubic's domain grows from [0, 1] to [0, 4], so points are compared by fraction of
        // the domain. Its old point at t = 0.5 is now found at t = 2.
        for (int j = 0; j <= 10; j++) {
            double P[2];
            HR_EvNurbPoint(curves[i], 0, t0 + (t1 - t0) * j / 10, P);
            EXPECT_NEAR(P[0], before[i][j][0], 1e-12);
            EXPECT_NEAR(P[1], before[i][j][1], 1e-12);
        }
    }
}

TEST(NURB_compat, KnotsTooCloseAreRefused)
{
    HeapNurb a(1, 0, 2, {0, 1, 2}, {0, 1, 2});
    HeapNurb b(1, 0, 2, {0, 1, 2}, {0, 1.0001, 2});
    HR_Nurb* curves[2] = {&a.c, &b.c};
    HrCapture cap;
    // The knots differ by 0.0001, well inside the tolerance of 0.01, so no vertex is added for a
    // second knot.
    EXPECT_EQ(HR_MakeNurbsKnotCompatible(0.01, 2, curves, 1, 1), 0);
    EXPECT_EQ(a.c.cv_count, 3);  // 1 and 1.0001 merged into one knot
    // Here the near pair, 1 and 1.01, sits inside one curve. Such knots are reported as an error
    // with -4 instead of being merged.
    HeapNurb c(1, 0, 2, {0, 1, 2, 3}, {0, 1, 1.01, 3});
    HR_Nurb* close[2] = {&a.c, &c.c};
    EXPECT_EQ(HR_MakeNurbsKnotCompatible(0.01, 2, close, 1, 1), -4);
    EXPECT_EQ(cap.LastError(), "HR_MakeNurbsKnotCompatible: knots too close together.");
    // A set needs at least two curves.
    HR_Nurb* one[1] = {&a.c};
    EXPECT_EQ(HR_MakeNurbsKnotCompatible(0.01, 1, one, 1, 1), -1);
}

TEST(NURB_compat, KinksOfASquareMatchARectangle)
{
    // A closed polyline has its corners at the interior knots 1, 2 and 3. The corner where start
    // and end meet lies at the ends of the domain and isn't counted as a kink.
    HeapNurb square(2, 0, 2, {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, {0, 1, 2, 3, 4});
    HeapNurb rect(2, 0, 2, {0, 0, 2, 0, 2, 1, 0, 1, 0, 0}, {0, 1, 2, 3, 4});
    int idx[4];
    EXPECT_EQ(HR_FindNurbKinks(&square.c, 0, 4, 0.99, idx), 3);
    EXPECT_EQ(idx[0], 1);
    EXPECT_EQ(idx[2], 3);
    // The search begins past its start parameter: the kink at 1 itself is passed over and the one
    // at knot index 2 is answered.
    EXPECT_EQ(HR_FindNurbKink(&square.c, 1, 4, 0.99), 2);
    // A reversed interval finds nothing and is not an error.
    EXPECT_EQ(HR_FindNurbKinks(&square.c, 4, 0, 0.99, idx), 0);

    HR_Nurb* curves[2] = {&square.c, &rect.c};
    int K = 0;
    double* params = nullptr;
    ASSERT_EQ(HR_MatchNurbKinks(0.99, 2, curves, &K, &params), 0);
    EXPECT_EQ(K, 3);
    // The rectangle's sides are 2, 1, 2 and 1 long, which add up to 0, 2, 3, 5, 6. The square,
    // with sides of length 1, takes over the same knots.
    const double want[] = {0, 2, 3, 5, 6};
    for (int i = 0; i < 5; i++) {
        EXPECT_NEAR(square.c.knot[i], want[i], 1e-9);
        EXPECT_NEAR(rect.c.knot[i], want[i], 1e-9);
    }
    ASSERT_NE(params, nullptr);
    // The parameters list the interior kinks only, hence the shift by one past the start of the
    // domain.
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(params[i], want[i + 1], 1e-9);
    // The call allocates the parameter array and the caller owns it.
    std::free(params);

    // A circle has no kinks; a triangle (2 kinks) matched with a square
    // places its corners at the nearest of the square's breakpoints.
    HR_Nurb circle = {};
    const double a0[2] = {1, 0}, a1[2] = {0, 1};
    ASSERT_EQ(HR_QuadraticNurbEllipse(2, nullptr, a0, a1, &circle), 0);
    double c0, c1;
    HR_GetNurbDomain(&circle, &c0, &c1);
    EXPECT_EQ(HR_FindNurbKinks(&circle, c0, c1, 0.99, nullptr), 0);
    std::free(circle.cv);
    std::free(circle.knot);

    // A fresh square is needed, since matching has already changed the knots of the first one.
    HeapNurb sq(2, 0, 2, {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, {0, 1, 2, 3, 4});
    HeapNurb tri(2, 0, 2, {0, 0, 2, 0, 0, 2, 0, 0}, {0, 1, 2, 3});
    HR_Nurb* mixed[2] = {&sq.c, &tri.c};
    ASSERT_EQ(HR_MatchNurbKinks(0.99, 2, mixed, &K, nullptr), 0);
    // The common count is the larger one, 3 against the triangle's 2. The parameter output may be
    // null.
    EXPECT_EQ(K, 3);
    double t0, t1;
    HR_GetNurbDomain(&tri.c, &t0, &t1);
    EXPECT_NEAR(t0, 0.0, 1e-12);
    EXPECT_NEAR(t1, 4.0, 1e-9);
    // The two corners must land on distinct breakpoints, in order, somewhere among the square's 1,
    // 2 and 3.
    EXPECT_LT(tri.c.knot[1], tri.c.knot[2]);
    EXPECT_GE(tri.c.knot[1], 1.0 - 1e-9);
    EXPECT_LE(tri.c.knot[2], 3.0 + 1e-9);
}

TEST(NURB_compat, AligningKinksAnswersTheirCount)
{
    HeapNurb square(2, 0, 2, {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, {0, 1, 2, 3, 4});
    HeapNurb rect(2, 0, 2, {0, 0, 2, 0, 2, 1, 0, 1, 0, 0}, {0, 1, 2, 3, 4});
    HR_Nurb* curves[2] = {&square.c, &rect.c};
    // Starting at -1 shows that the call really writes the count, also when the count is 0 or the
    // call fails.
    int K = -1;
    ASSERT_EQ(HR_AlignNurbKinks(0.99, 2, curves, &K, nullptr), 0);
    EXPECT_EQ(K, 3);
    const double want[] = {0, 2, 3, 5, 6};
    for (int i = 0; i < 5; i++) {
        EXPECT_NEAR(square.c.knot[i], want[i], 1e-9);
        EXPECT_NEAR(rect.c.knot[i], want[i], 1e-9);
    }
    // Two smooth lines: no kinks, a common domain.
    HeapNurb a(1, 0, 2, {0, 1}, {0, 1});
    HeapNurb b(1, 0, 2, {0, 3}, {0, 3});
    HR_Nurb* lines[2] = {&a.c, &b.c};
    K = -1;
    ASSERT_GE(HR_AlignNurbKinks(0.99, 2, lines, &K, nullptr), 0);
    EXPECT_EQ(K, 0);
    EXPECT_EQ(a.c.knot[1], b.c.knot[1]);
    HrCapture cap;
    K = -1;
    EXPECT_EQ(HR_AlignNurbKinks(0.99, 0, lines, &K, nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(K, 0);
}

TEST(NURB_compat, BadSetsAreRefused)
{
    HrCapture cap;
    HeapNurb a(1, 0, 2, {0, 1, 2}, {0, 1, 2});
    // One null entry spoils the whole set, even though the first curve is valid.
    HR_Nurb* with_null[2] = {&a.c, nullptr};
    EXPECT_EQ(HR_MakeNurbsDegreeCompatible(2, with_null, 1, 1), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !apNurb[i] || apNurb[i]->order < 2");
    // This call takes the array last, after the count and two flags. The count of 0 is refused
    // here.
    EXPECT_EQ(HR_MakeNurbsDomainCompatible(0, 1, 1, with_null), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: count < 2 || !apNurb");
    EXPECT_EQ(HR_MakeNurbsKnotCompatible(0.0, 2, with_null, 1, 1), -1);
    EXPECT_EQ(HR_MatchNurbKinks(0.9, 2, with_null, nullptr, nullptr), HR_ILLEGAL_INPUT);
    // The NaN is an interior knot, so looking at the two domain ends alone would not find it.
    HeapNurb nan_knots(1, 0, 2, {0, 1, 2}, {0, std::nan(""), 2});
    HR_Nurb* bad[2] = {&a.c, &nan_knots.c};
    EXPECT_EQ(HR_MakeNurbsKnotCompatible(0.0, 2, bad, 1, 1), -1);
    EXPECT_EQ(HR_MatchNurbKinks(0.9, 2, bad, nullptr, nullptr), HR_ILLEGAL_INPUT);
}

}  // namespace

}  // namespace NURB_compat_test
