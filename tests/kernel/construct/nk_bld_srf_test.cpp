// Surface builders: the bare grid, knots from two splines, the Bezier patch
// and the validated builder from arrays.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nk_eval_fixture.h"
#include "kernel/nk_srf_fixture.h"

namespace nk_bld_srf_test {

TEST(nk_bld_srf, GridLayout)
{
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = nk_bld_srf(3, 0, 3, 2, 4, 1, 0, 0, 0, 0);
    ASSERT_NE(s, nullptr);
    // 9 x 4 nodes, 7 x 3 of them with points; node0 at (2, 1) from the
    // lower left, noden four columns right and one row up.
    NK_SNODE* corner = s->node0->uprev->uprev->vprev;
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->uprev, nullptr);
    EXPECT_EQ(corner->vprev, nullptr);
    int nodes = 0, points = 0;
    for (NK_SNODE* row = corner; row; row = row->vnext)
        for (NK_SNODE* p = row; p; p = p->unext) {
            ++nodes;
            points += p->Pw != nullptr;
            if (p->unext) {
                EXPECT_EQ(p->unext->uprev, p);
            }
            if (p->vnext) {
                EXPECT_EQ(p->vnext->vprev, p);
            }
        }
    EXPECT_EQ(nodes, 36);
    EXPECT_EQ(points, 21);
    EXPECT_EQ(s->noden, s->node0->unext->unext->unext->unext->vnext);
    EXPECT_EQ(s->node, s->node0);
    EXPECT_EQ(s->box->min[0], 1.0);
    EXPECT_EQ(nk_free_srf(&s), 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(zktest::SurfaceClassStub::frees, 1);
    EXPECT_EQ(nk_bld_srf(3, 0, 0, 2, 1, 1, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(nk_bld_srf(3, 0, 2, 2, 0, 1, 0, 0, 0, 0), nullptr);
}

TEST(nk_bld_srf, BezierPatchKnots)
{
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = nk_bld_srf_bez(3, 0, 3, 3, 0, 0, 0, 0);
    ASSERT_NE(s, nullptr);
    // u knots 0 0 0 1 1 1 along the bottom row, one cell per value.
    NK_SNODE* first = nk_srf_side_snode(s, 0, 0);
    double u[6];
    NK_KNOT* cells[6];
    int k = 0;
    for (NK_SNODE* p = first; p && k < 6; p = p->unext, ++k) {
        u[k] = *p->u;
        cells[k] = p->u;
    }
    ASSERT_EQ(k, 6);
    const double want[] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(u[i], want[i]) << i;
    EXPECT_EQ(cells[0], cells[2]);
    EXPECT_EQ(cells[3], cells[5]);
    EXPECT_NE(cells[2], cells[3]);
    // Every node of a column shares its cell; every node of a row too.
    for (NK_SNODE* p = first; p; p = p->vnext)
        EXPECT_EQ(p->u, first->u);
    for (NK_SNODE* p = first; p; p = p->unext)
        EXPECT_EQ(p->v, first->v);
    EXPECT_EQ(*s->node0->v, 0.0);
    EXPECT_EQ(*s->noden->v, 1.0);
    nk_free_srf(&s);
}

TEST(nk_bld_srf, KnotsFromSplines)
{
    NkStart();
    // u: quadratic with a double interior knot; v: degree-1 rational.
    NK_SPLINE* bu = MakeSpline(3, 2, 0, 0, {0, 0, 1, 1, 3, 3},
                               {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0});
    NK_SPLINE* bv = MakeSpline(3, 1, 1, 0, {2, 5}, {0, 0, 0, 1, 0, 0, 1, 2});
    NK_SURFACE* s = nk_bld_srf_knots(3, bu, bv);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mu, 2);
    EXPECT_EQ(s->nu, 3);
    EXPECT_EQ(s->mv, 1);
    EXPECT_EQ(s->ratv, 1);
    const GridKnots ku = KnotsOf(s, true), kv = KnotsOf(s, false);
    EXPECT_EQ(ku.values, (std::vector<double>{0, 0, 1, 1, 3, 3}));
    EXPECT_EQ(ku.cells, 3);  // the spline's sharing
    EXPECT_EQ(kv.values, (std::vector<double>{2, 5}));
    EXPECT_TRUE(CellsShared(s));
    EXPECT_EQ(nk_bld_srf_knots(3, nullptr, bv), nullptr);
    nk_free_srf(&s);
    nk_bs_free(&bu);
    nk_bs_free(&bv);
}

// Every rejected input answers NULL and its code before anything is built
// (AddressSanitizer sees no leak).
TEST(nk_bld_srf_arr, RejectsBadInput)
{
    NkStart();
    const double k6[] = {0, 0, 0, 1, 1, 1}, k7[] = {0, 0, 0, 0, 1, 1, 1};
    const double down[] = {0, 0, 2, 1, 1, 1}, flat[] = {0, 0.5, 0.5, 1};
    struct Case {
        int mu, nu;
        const double* uk;
        int mv, nv;
        const double* vk;
        int err;
    } cases[] = {
        {3, 1, k6, 1, 1, nullptr, 0},  {0, 1, nullptr, 1, 1, nullptr, -1},
        {1, 1, nullptr, 0, 1, nullptr, -4}, {1, 0, nullptr, 1, 1, nullptr, -2},
        {1, 1, nullptr, 1, 0, nullptr, -5}, {0, 1, nullptr, 0, 1, nullptr, -1},
        {3, 2, k7, 1, 1, nullptr, -3}, {3, 1, down, 1, 1, nullptr, -3},
        {1, 1, nullptr, 2, 1, flat, -6},
    };
    for (const Case& c : cases) {
        int err = 99;
        NK_SURFACE* s = nk_bld_srf_arr(c.mu, c.nu, c.uk, c.mv, c.nv, c.vk, 0, 0, nullptr, 3, 0,
                                       &err);
        EXPECT_EQ(err, c.err) << c.mu << " " << c.nu << " " << c.mv << " " << c.nv;
        EXPECT_EQ(s != nullptr, c.err == 0);
        nk_free_srf(&s);
    }
}

TEST(nk_bld_srf_arr, DefaultsAndKnotSharing)
{
    NkStart();
    int err = 1;
    NK_SURFACE* s = nk_bld_srf_arr(2, 3, nullptr, 1, 2, nullptr, 0, 0, nullptr, 3, 0, &err);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(KnotsOf(s, true).values, (std::vector<double>{0, 0, 1, 2, 3, 3}));
    EXPECT_EQ(KnotsOf(s, true).cells, 4);
    EXPECT_EQ(KnotsOf(s, false).values, (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(CellsShared(s));
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 4; ++i) {
            const double* P = nk_srf_snode_at(s, i, j)->Pw;
            EXPECT_EQ(std::vector<double>(P, P + 3), (std::vector<double>{(double)i, (double)j, 0}));
        }
    EXPECT_GT(s->box->min[0], s->box->max[0]);  // no points given: no box
    nk_free_srf(&s);

    // Knots closer than the tolerance (scaled by a domain of length 100)
    // share one cell.
    const double ku[] = {0, 0, 50, 50 + 5e-9, 100, 100};
    s = nk_bld_srf_arr(2, 3, ku, 1, 1, nullptr, 0, 0, nullptr, 3, 0, &err);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(KnotsOf(s, true).cells, 3);
    nk_free_srf(&s);
}

// The degree-1 patch of two rows of two points: its planar type follows the
// fourth point.
TEST(nk_bld_srf_arr, PlanarTypeOfBilinearPatch)
{
    NkStart();
    struct Case {
        double last[3];
        int stype;
    } cases[] = {{{2, 1, 0}, 1}, {{2.01, 1, 0}, 21}, {{2, 1, 0.5}, 0}};
    for (const Case& c : cases) {
        const double pts[] = {0, 0, 0, 2, 0, 0, 0, 1, 0, c.last[0], c.last[1], c.last[2]};
        int err = 1;
        NK_SURFACE* s = nk_bld_srf_arr(1, 1, nullptr, 1, 1, nullptr, 0, 0, pts, 3, 0, &err);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->stype, c.stype) << c.last[0] << " " << c.last[2];
        EXPECT_EQ(s->box->max[0], std::max(2.0, c.last[0]));
        nk_free_srf(&s);
    }
}

// Strided rows, a rational quarter cylinder given as plain points with
// weights: it evaluates on the circle; a zero weight leaves the surface
// homogeneous with an empty box.
TEST(nk_bld_srf_arr, RationalStrides)
{
    NkStart();
    const double w = std::sqrt(0.5);
    // Rows of three points (u), two rows (v); one spare double after each row.
    const double pts[] = {1, 0, 0, 1,  1, 1, 0, w,  0, 1, 0, 1,  -7,
                          1, 0, 2, 1,  1, 1, 2, w,  0, 1, 2, 1,  -7};
    const double ku[] = {0, 0, 1, 1}, kv[] = {0, 2};
    int err = 1;
    NK_SURFACE* s = nk_bld_srf_arr(2, 1, ku, 1, 1, kv, 4, 13, pts, 3, 1, &err);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ratu, 1);
    EXPECT_EQ(s->ratv, 1);
    for (double u : {0.25, 0.5, 0.8}) {
        double P[3];
        ASSERT_GE(nk_eval2_0(u, 1.0, s, P), 0);
        EXPECT_NEAR(P[0] * P[0] + P[1] * P[1], 1.0, 1e-12);
        EXPECT_NEAR(P[2], 1.0, 1e-12);
    }
    nk_free_srf(&s);

    double bad[sizeof pts / sizeof pts[0]];
    std::copy(std::begin(pts), std::end(pts), bad);
    bad[7] = 0.0;
    s = nk_bld_srf_arr(2, 1, ku, 1, 1, kv, 4, 13, bad, 3, 1, &err);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ratu, -1);
    EXPECT_GT(s->box->min[0], s->box->max[0]);
    nk_free_srf(&s);
}

}  // namespace nk_bld_srf_test
