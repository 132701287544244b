// Surface arrays made compatible, knot merges, the bilinear patch, and the
// matching of a pair of surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_srf_ary_test {

namespace {

// The shape of a against b, b's parameters mapped linearly onto a's domain.
void ExpectSameShape(NK_SURFACE* a, NK_SURFACE* b, const double* ub, const double* vb)
{
    // a is sampled over the domain it has now, b over the bounds the caller passes, so a reference
    // copy can keep its old parameters while the changed surface has moved to new ones.
    double ua[2], va[2];
    nk_srf_domain(a, ua, va);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            // Equal fractions of both domains are compared on a 5 by 5 grid: x = 0.25 with ub =
            // {5, 7} reads b at u = 5.5.
            const double x = i / 4.0, y = j / 4.0;
            ExpectAllNear(SurfacePoint(a, ua[0] + x * (ua[1] - ua[0]), va[0] + y * (va[1] - va[0])),
                          SurfacePoint(b, ub[0] + x * (ub[1] - ub[0]), vb[0] + y * (vb[1] - vb[0])), 1e-12);
        }
}

}  // namespace

TEST(nk_srf_ary, StepsOnAColumnOfTwo)
{
    NkStart();
    NK_SURFACE* a = WavySheet(3, 1, 0, {0, 0, 0, 0.5, 1, 1, 1}, {0, 1});
    NK_SURFACE* b = WavySheet(2, 2, 1, {0, 0, 0.25, 1, 1}, {0, 0, 1, 1});
    // The steps below change a and b in place, so the shapes to compare against must be copied
    // first.
    NK_SURFACE* ra = nk_srf_copy(a, nullptr);
    NK_SURFACE* rb = nk_srf_copy(b, nullptr);
    NK_SURFACE* r0[1] = {a};
    NK_SURFACE* r1[1] = {b};
    NK_SURFACE** rows[2] = {r0, r1};
    int err = -5;
    // Step 2 brings both surfaces to the higher degree in each direction: max(3, 2) = 3 in u and
    // max(1, 2) = 2 in v.
    nk_srf_ary_compat(rows, 1, 2, 2, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(a, r0[0]);  // raised in place
    EXPECT_EQ(a->mu, 3);
    EXPECT_EQ(a->mv, 2);
    EXPECT_EQ(b->mu, 3);
    EXPECT_EQ(b->mv, 2);
    // Only b was built rational, so step 3 has to give a weights as well.
    nk_srf_ary_compat(rows, 1, 2, 3, &err);
    EXPECT_TRUE(a->ratu || a->ratv);
    nk_srf_ary_compat(rows, 1, 2, 6, &err);
    EXPECT_EQ(SurfaceKnotsU(a), SurfaceKnotsU(b));
    // Raising b from degree 2 to 3 adds one to the multiplicity of each of its knots, so 0.25
    // becomes double; 0.5 comes from a. The merge keeps the higher multiplicity of each value.
    EXPECT_EQ(SurfaceKnotsU(a), (std::vector<double>{0, 0, 0, 0.25, 0.25, 0.5, 1, 1, 1}));
    const double dom[2] = {0, 1};
    ExpectSameShape(a, ra, dom, dom);
    ExpectSameShape(b, rb, dom, dom);
    // Rows stacked in v: row 1 starts where row 0 ends.
    nk_srf_ary_compat(rows, 1, 2, 5, &err);
    double u[2], v[2];
    nk_srf_domain(b, u, v);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    nk_free((void**)&a);
    nk_free((void**)&b);
    nk_free((void**)&ra);
    nk_free((void**)&rb);
}

TEST(nk_srf_ary, DegreeAbove31StopsTheRun)
{
    NkStart();
    std::vector<double> ku(32, 0.0), pts(33 * 2 * 3, 1.0);
    // Degree 32 in u takes 33 control points per row, two rows for degree 1 in v, and 32 equal
    // knots at each end.
    ku.insert(ku.end(), 32, 1.0);
    NK_SURFACE* a = MakeSurface(3, 0, 32, 1, 0, ku, {0, 1}, pts);
    NK_SURFACE* b = WavySheet(1, 1, 0, {0, 1}, {0, 1});
    NK_SURFACE* r0[1] = {a};
    NK_SURFACE* r1[1] = {b};
    NK_SURFACE** rows[2] = {r0, r1};
    int err = 0;
    nk_srf_ary_compat(rows, 1, 2, -7, &err);
    EXPECT_EQ(err, 201);
    // b still has its own degree, so the run ended before b was raised to match a.
    EXPECT_EQ(b->mu, 1);
    nk_srf_ary_compat(nullptr, 1, 2, -7, &err);
    EXPECT_EQ(err, 1);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

TEST(nk_srf_ary, BilinearPatch)
{
    NkStart();
    const double P00[3] = {0, 0, 0}, P01[3] = {0, 1, 0}, P10[3] = {1, 0, 0}, P11[3] = {1, 1, 0};
    // The second corner is the end of v and the third the end of u. With these points S(u, v) =
    // (u, v, 0), so swapping the two would exchange x and y.
    NK_SURFACE* s = nk_srf_blin(P00, P01, P10, P11);
    ASSERT_NE(s, nullptr);
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 0.6, 1.0})
            ExpectAllNear(SurfacePoint(s, u, v), {u, v, 0}, 1e-15);
    EXPECT_EQ(s->poleu, 0);
    EXPECT_EQ(s->polev, 0);
    nk_srf_bez_free(&s);
}

TEST(nk_srf_ary, MatchPairPutsBOnADomain)
{
    NkStart();
    NK_SURFACE* a = WavySheet(3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
    // b differs from a in degree, weights and domain; its knot at 6, the middle of [5, 7], has to
    // land at the middle of a's u domain.
    NK_SURFACE* b = WavySheet(2, 1, 1, {5, 5, 6, 7, 7}, {-1, 3});
    NK_SURFACE* ra = nk_srf_copy(a, nullptr);
    NK_SURFACE* rb = nk_srf_copy(b, nullptr);
    int err = -1;
    ASSERT_EQ(nk_srf_match_pair(&a, &b, &err), 0);
    EXPECT_EQ(err, 0);
    double ua[2], va[2], ub[2], vb[2];
    nk_srf_domain(a, ua, va);
    nk_srf_domain(b, ub, vb);
    EXPECT_EQ(ub[0], ua[0]);
    EXPECT_EQ(ub[1], ua[1]);
    EXPECT_EQ(vb[0], va[0]);
    EXPECT_EQ(vb[1], va[1]);
    EXPECT_EQ(SurfaceKnotsU(a), SurfaceKnotsU(b));
    EXPECT_EQ(SurfaceKnotsV(a), SurfaceKnotsV(b));
    EXPECT_EQ(a->mu, b->mu);
    EXPECT_EQ(a->mv, b->mv);
    // The copies keep the domains they were built with: u0 serves both directions of ra, while rb
    // needs u1 and v1.
    const double u0[2] = {0, 1}, u1[2] = {5, 7}, v1[2] = {-1, 3};
    ExpectSameShape(a, ra, u0, u0);
    ExpectSameShape(b, rb, u1, v1);
    // A null surface gives the same return value and err as a successful match, so neither tells
    // the two cases apart.
    EXPECT_EQ(nk_srf_match_pair(nullptr, &b, &err), 0);
    EXPECT_EQ(err, 0);
    nk_free((void**)&a);
    nk_free((void**)&b);
    nk_srf_bez_free(&ra);
    nk_free((void**)&rb);
}

namespace {

// A bilinear patch from x0 to x1 along u, 0 to 1 in y along v, weight w.
NK_SURFACE* Strip(double x0, double x1, double z, int rat, double w)
{
    std::vector<double> pts;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // u runs fastest, so node0->unext is the x1 end. The product i * j lifts just the
            // corner at u = v = 1, which twists the patch when z is not 0.
            pts.insert(pts.end(), {i ? x1 : x0, double(j), z * i * j});
            if (rat)
                pts.push_back(w);
        }
    return MakeSurface(3, 0, 1, 1, rat, {0, 1}, {0, 1}, pts);
}

}  // namespace

TEST(nk_srf_ary, WeightsEdgesAndSpeedsSideBySide)
{
    NkStart();
    // Step 9: the shared edge takes the mean of both sides.
    NK_SURFACE* a = Strip(0, 1, 0, 0, 1);
    NK_SURFACE* b = Strip(1.2, 3, 0, 0, 1);
    NK_SURFACE* row[2] = {a, b};
    NK_SURFACE** rows[1] = {row};
    int err = -1;
    // The column count comes before the row count: here two surfaces in one row. The edges at x =
    // 1 and x = 1.2 meet at 1.1.
    nk_srf_ary_compat(rows, 2, 1, 9, &err);
    EXPECT_EQ(err, 0);
    EXPECT_DOUBLE_EQ(a->node0->unext->Pw[0], 1.1);
    EXPECT_DOUBLE_EQ(b->node0->Pw[0], 1.1);
    EXPECT_DOUBLE_EQ(b->node0->vnext->Pw[0], 1.1);
    // Steps 10: b runs twice as fast across the join; its u range doubles.
    b->node0->Pw[0] = b->node0->vnext->Pw[0] = 1;
    // With the edge back at x = 1, a covers 1 unit and b 2 units over unit u ranges. Stretching
    // b's range to length 2 evens the speeds, and it starts at 1, where a ends.
    a->node0->unext->Pw[0] = a->node0->unext->vnext->Pw[0] = 1;
    nk_srf_ary_compat(rows, 2, 1, 10, &err);
    EXPECT_EQ(err, 0);
    double u[2], v[2];
    nk_srf_domain(b, u, v);
    EXPECT_EQ(u[0], 1);
    EXPECT_DOUBLE_EQ(u[1], 3);
    // A patch without speed across the join stops step 10.
    for (NK_SNODE* r = b->node0; r; r = r->vnext)
        for (NK_SNODE* q = r; q; q = q->unext)
            q->Pw[0] = 1;
    nk_srf_ary_compat(rows, 2, 1, 10, &err);
    EXPECT_EQ(err, 1001);
    nk_free((void**)&a);
    nk_free((void**)&b);

    // Step 8: b's weights scaled to a's along the edge, the shape kept; a
    // plain surface among rational ones is refused.
    a = Strip(0, 1, 1, 1, 2);
    b = Strip(1, 2, 1, 1, 1);
    NK_SURFACE* ref = nk_srf_copy(b, nullptr);
    row[0] = a;
    row[1] = b;
    nk_srf_ary_compat(rows, 2, 1, 8, &err);
    EXPECT_EQ(err, 0);
    // The weights on the shared edge are 2 in a and 1 in b, a factor of 2. One common factor on
    // all of b's weights cancels in the division, so the points stay where they were.
    EXPECT_DOUBLE_EQ(b->node0->Pw[3], 2);
    const double dom[2] = {0, 1};
    ExpectSameShape(b, ref, dom, dom);
    NK_SURFACE* plain = Strip(2, 3, 0, 0, 1);
    // b leaves the row here but is still held by its own pointer, which is what frees it below.
    row[1] = plain;
    nk_srf_ary_compat(rows, 2, 1, 8, &err);
    EXPECT_EQ(err, 801);
    nk_free((void**)&plain);
    nk_free((void**)&a);
    nk_free((void**)&b);
    nk_srf_bez_free(&ref);
}

}  // namespace nk_srf_ary_test
