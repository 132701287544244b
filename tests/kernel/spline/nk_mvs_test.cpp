// The constrained least-squares system on control points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_mvs_test {

namespace {
// The end points (0, 0) and (3, 0) are real data; the two inner points at (9, 9) are placeholders
// that a successful solve replaces and a failed one must leave alone.
NK_SPLINE* Bezier3()
{
    return MakeSpline(2, 3, 0, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 9, 9, 9, 9, 3, 0});
}

NK_SURFACE* Grid4()
{
    int err = 0;
    return nk_bld_srf_arr(3, 1, nullptr, 3, 1, nullptr, 0, 0, nullptr, 3, 0, &err);
}
}  // namespace

// Fixed ends and two points at 1/3 and 2/3 determine a cubic Bezier.
TEST(nk_mvs, BezierThroughTwoPoints)
{
    NkStart();
    // Mode 0 fixes the coordinates one by one through slot {cp, c}; in mode 1 one call per control
    // point holds both. The solution must be the same either way.
    for (int mode : {0, 1}) {
        NK_SPLINE* bs = Bezier3();
        int err = -1;
        NK_LSQ* sys = nk_lsq_new1(bs, mode, &err);
        ASSERT_NE(sys, nullptr);
        for (int cp : {0, 3})
            for (int c = 0; c < (mode == 0 ? 2 : 1); ++c) {
                const int slot[2] = {cp, c};
                nk_lsq_fix(sys, 0, slot, &err);
                EXPECT_EQ(err, 0);
            }
        // Index 4 is one past the last of the four control points. The refused call must leave the
        // system usable, since the solve below goes on with it.
        const int outside[2] = {4, 0};
        EXPECT_EQ(nk_lsq_fix(sys, 0, outside, &err), -1);
        EXPECT_EQ(err, 1);
        ASSERT_EQ(nk_lsq_begin(sys, &err), 0);
        const double A[2] = {1, 1}, B[2] = {2, 1}, ta = 1.0 / 3, tb = 2.0 / 3;
        // With both ends fixed, two conditions meet two unknown points, so the fit is exact. At t
        // = 1/3 the weights 4/9, 2/9 and 1/27 give x = 4/9 + 2 * 2/9 + 3/27 = 1.
        nk_lsq_add_pt0(sys, A, 0, &ta, 1.0, &err);
        EXPECT_EQ(err, 0);
        nk_lsq_add_pt0(sys, B, 0, &tb, 1.0, &err);
        ASSERT_EQ(nk_lsq_solve(sys, &err), 0);
        const double want[4][2] = {{0, 0}, {1, 1.5}, {2, 1.5}, {3, 0}};
        NK_NODE* p = bs->node0;
        for (int i = 0; i < 4; ++i, p = p->next) {
            EXPECT_NEAR(p->Pw[0], want[i][0], 1e-12) << mode << " " << i;
            EXPECT_NEAR(p->Pw[1], want[i][1], 1e-12) << mode << " " << i;
        }
        // Freeing the system clears the pointer but leaves the spline, which is freed separately.
        nk_lsq_free(&sys, &err);
        EXPECT_EQ(sys, nullptr);
        nk_bs_free(&bs);
    }
}

TEST(nk_mvs, BuildingRefusals)
{
    NkStart();
    NK_SPLINE* bs = Bezier3();  // 2-D
    NK_SURFACE* srf = Grid4();   // 3-D
    void* both[2] = {bs, srf};
    int err = -1;
    // Objects of different dimension are refused in mode 1 with err 2, yet the same pair is
    // accepted in mode 0.
    EXPECT_EQ(nk_lsq_new(both, 2, 1, &err), nullptr);
    EXPECT_EQ(err, 2);
    NK_LSQ* sys = nk_lsq_new(both, 2, 0, &err);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(err, 0);
    nk_lsq_free(&sys, &err);
    // A face is neither a spline nor a surface, so it is refused with err 1; the unknown mode 2
    // below gives err 2.
    NK_FACE* face = (NK_FACE*)nk_new(NK_FACE_ID);
    EXPECT_EQ(nk_lsq_new1(face, 1, &err), nullptr);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(nk_lsq_new1(bs, 2, &err), nullptr);
    EXPECT_EQ(err, 2);
    nk_free((void**)&face);
    // Border bands of a 4 x 4 grid.
    const struct { int a, b, c, d, fixed; } cases[] = {{1, 1, 1, 1, 12}, {2, 0, 2, 0, 16},
                                                      {0, 0, 0, 0, 0}, {1, 0, 0, 0, 4}};
    // The first and third widths belong to opposite sides: 2 + 2 rows cover the grid, giving 16,
    // where adjacent sides would give 8 + 8 - 4 = 12. Corners shared by two bands count once, so
    // four bands of width 1 fix 16 - 4 = 12.
    for (const auto& c : cases) {
        sys = nk_lsq_new1(srf, 1, &err);
        EXPECT_EQ(nk_lsq_fix_border(sys, 0, c.a, c.b, c.c, c.d, &err), c.fixed);
        nk_lsq_free(&sys, &err);
    }
    nk_bs_free(&bs);
    nk_free_srf(&srf);
}

TEST(nk_mvs, FailuresLeaveObjectsUnchanged)
{
    NkStart();
    NK_SPLINE* bs = Bezier3();
    int err = -1;
    // No condition at all: a zero matrix.
    NK_LSQ* sys = nk_lsq_new1(bs, 1, &err);
    nk_lsq_begin(sys, &err);
    EXPECT_EQ(nk_lsq_solve(sys, &err), -1);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(bs->node0->next->Pw[0], 9.0);
    nk_lsq_free(&sys, &err);
    // Two exact conditions that contradict each other.
    sys = nk_lsq_new1(bs, 1, &err);
    nk_lsq_begin(sys, &err);
    const double A[2] = {0, 0}, B[2] = {1, 1}, t = 0.5;
    const int ord[1] = {0};
    nk_lsq_fix_pt(sys, 1.0, A, 0, &t, ord, &err);
    nk_lsq_fix_pt(sys, 1.0, B, 0, &t, ord, &err);
    // Four distinct parameters determine a cubic by themselves, so the failure below comes from
    // the contradiction and not from too few points.
    for (double s : {0.0, 0.25, 0.75, 1.0})
        nk_lsq_add_pt0(sys, A, 0, &s, 1.0, &err);
    EXPECT_EQ(nk_lsq_solve(sys, &err), -1);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(bs->node0->next->Pw[1], 9.0);
    nk_lsq_free(&sys, &err);
    // Every affecting control point fixed: nothing to add (err 1 on the
    // object, 2 off it).
    sys = nk_lsq_new1(bs, 1, &err);
    for (int cp = 0; cp < 4; ++cp) {
        const int slot[1] = {cp};
        nk_lsq_fix(sys, 0, slot, &err);
    }
    nk_lsq_begin(sys, &err);
    double P[2];
    // P is taken from the curve itself, (7.125, 6.75) at t = 0.5, so it gives err 1; B = (1, 1)
    // lies off it and gives err 2.
    nk_eval1_0(0.5, bs, P);
    nk_lsq_add_pt0(sys, P, 0, &t, 1.0, &err);
    EXPECT_EQ(err, 1);
    nk_lsq_add_pt0(sys, B, 0, &t, 1.0, &err);
    EXPECT_EQ(err, 2);
    nk_lsq_free(&sys, &err);
    nk_bs_free(&bs);
}

// An exact end condition with a least-squares line fit, and a derivative
// taken from the left at a knot.
TEST(nk_mvs, ExactConditionsAndLeftDerivatives)
{
    NkStart();
    // Degree 1, knots 0 1 2: a polyline of three points.
    NK_SPLINE* bs = MakeSpline(2, 1, 0, 0, {0, 1, 2}, {5, 5, 5, 5, 5, 5});
    int err = -1;
    NK_LSQ* sys = nk_lsq_new1(bs, 1, &err);
    nk_lsq_begin(sys, &err);
    const double O[2] = {0, 0}, D[2] = {1, 2}, E[2] = {3, 0};
    const double t0 = 0.0, t1 = 1.0, t2 = 2.0;
    // Order 0 is the position; -1 is the first derivative from the left. From the right, the slope
    // (1, 2) would belong to the second segment and put the middle point at (2, -2) instead of (1,
    // 2).
    const int zero[1] = {0}, left[1] = {-1};
    nk_lsq_fix_pt(sys, 1.0, O, 0, &t0, zero, &err);
    EXPECT_EQ(err, 0);
    // The slope of the first segment (left of knot 1) and the end point.
    nk_lsq_fix_pt(sys, 1.0, D, 0, &t1, left, &err);
    // E is a least-squares condition, but at t = 2 the last control point alone decides the curve
    // and nothing else constrains it, so E is met exactly.
    nk_lsq_add_pt(sys, 1.0, E, 0, &t2, zero, 1.0, &err);
    ASSERT_EQ(nk_lsq_solve(sys, &err), 0);
    const double want[3][2] = {{0, 0}, {1, 2}, {3, 0}};
    NK_NODE* p = bs->node0;
    for (int i = 0; i < 3; ++i, p = p->next) {
        EXPECT_NEAR(p->Pw[0], want[i][0], 1e-12) << i;
        EXPECT_NEAR(p->Pw[1], want[i][1], 1e-12) << i;
    }
    nk_lsq_free(&sys, &err);
    nk_bs_free(&bs);
}

}  // namespace nk_mvs_test
