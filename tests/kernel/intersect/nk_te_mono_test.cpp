// Monotone splitting of tedge parameter curves: splits at turning points
// (checked against the curve's own extrema), gap closing and its classes.
#include "kernel/nk.h"
#include "tests/kernel/nk_topo_fixture.h"
#include "tests/kernel/nk_crv_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_te_mono_test {

namespace {

// A loop of tedges over the given pedges, closed into a boundary.
struct Loop {
    NK_BOUNDARY* bnd = nullptr;
    std::vector<NK_TEDGE*> te;
    explicit Loop(const std::vector<NK_CURVE*>& pedges)
    {
        NK_TEDGE* last = nullptr;
        for (NK_CURVE* pc : pedges) {
            last = nk_bld_te(nullptr, last, nullptr, nullptr, 0, 0, -1, 0, pc, 1e-6, nullptr);
            te.push_back(last);
        }
        bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te[0]);
    }
    ~Loop() { nk_free_bnd(&bnd); }
};

// Every spline of the pedge is monotone in u and v, judged by sampling.
void ExpectMonotone(NK_CURVE* pc)
{
    NK_SPLINE* bs = pc->bs0;
    for (int k = 0; k < pc->nbs; ++k, bs = bs->next) {
        const double a = *bs->node0->t, b = *bs->noden->t;
        double prev[2] = {}, dir[2] = {};
        for (int i = 0; i <= 200; ++i) {
            double P[2];
            ASSERT_GE(nk_eval1_0(i == 200 ? b : a + (b - a) * i / 200.0, bs, P), 0);
            for (int c = 0; c < 2 && i > 0; ++c) {
                const double d = P[c] - prev[c];
                if (std::fabs(d) > 1e-12) {
                    EXPECT_GE(d * dir[c], 0.0) << "spline " << k << " coord " << c;
                    if (dir[c] == 0)
                        dir[c] = d;
                }
            }
            prev[0] = P[0];
            prev[1] = P[1];
        }
    }
}

TEST(TeMonoSplit, StraightPedgesStayWholeAndBecomeMonotone)
{
    NkStart();
    Loop loop({LineCurve(2, Corner(0), Corner(1), 0, 1), LineCurve(2, Corner(1), Corner(2), 0, 1),
               LineCurve(2, Corner(2), Corner(0), 0, 1)});
    int err = 0;
    EXPECT_EQ(loop.te[2], nk_xss_split_bs(loop.te[0], loop.te[2], nullptr, &err));
    EXPECT_EQ(0, err);
    for (NK_TEDGE* te : loop.te) {
        EXPECT_EQ(1, te->mono);
        EXPECT_EQ(1, te->pedge->nbs);
    }
}

TEST(TeMonoSplit, QuadraticSplitAtItsVExtremum)
{
    NkStart();
    // v rises then falls: v(t) = 4t(1 - t), top at t = 0.5.
    NK_SPLINE* bs = MakeBs(2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 2, 2, 0});
    Loop loop({MakeCurve({bs}, 0)});
    int err = 0;
    nk_xss_split_bs(loop.te[0], loop.te[0], nullptr, &err);
    EXPECT_EQ(0, err);
    NK_CURVE* pc = loop.te[0]->pedge;
    ASSERT_EQ(2, pc->nbs);
    EXPECT_EQ(1, loop.te[0]->mono);
    EXPECT_NEAR(0.5, *pc->bs0->noden->t, 1e-12);
    EXPECT_NEAR(0.5, *pc->bs0->next->node0->t, 1e-12);
    double P[2];
    ASSERT_GE(nk_eval1_0(0.5, pc->bs0, P), 0);
    EXPECT_NEAR(1.0, P[0], 1e-12);
    EXPECT_NEAR(1.0, P[1], 1e-12);
    ExpectMonotone(pc);
}

// Reversed parameter curves run on negative domains: the turn there is
// found as well (the arc of a rebuilt face's loop over [-1, 0] was taken
// for monotone, and points inside the face were classified as outside).
TEST(TeMonoSplit, QuadraticOnANegativeDomainSplitAtItsVExtremum)
{
    NkStart();
    NK_SPLINE* bs = MakeBs(2, 2, 0, {-1, -1, 0, 0}, {0, 0, 1, 2, 2, 0});
    Loop loop({MakeCurve({bs}, 0)});
    int err = 0;
    EXPECT_NEAR(-0.5, nk_bs_mono_end(bs, &err), 1e-12);
    nk_xss_split_bs(loop.te[0], loop.te[0], nullptr, &err);
    EXPECT_EQ(0, err);
    NK_CURVE* pc = loop.te[0]->pedge;
    ASSERT_EQ(2, pc->nbs);
    EXPECT_NEAR(-0.5, *pc->bs0->noden->t, 1e-12);
    ExpectMonotone(pc);
}

TEST(TeMonoSplit, RationalQuadraticSplitAtTheRootTheDirectionsChoose)
{
    NkStart();
    // Weights 1, 1, 2: v = 2s(1 - s) / (1 + s^2) peaks at s = sqrt(2) - 1.
    NK_SPLINE* bs = MakeBs(2, 2, 1, {0, 0, 1, 1}, {0, 0, 1, 0.5, 1, 1, 1, 0, 2});
    Loop loop({MakeCurve({bs}, 0)});
    int err = 0;
    nk_xss_split_bs(loop.te[0], loop.te[0], nullptr, &err);
    EXPECT_EQ(0, err);
    NK_CURVE* pc = loop.te[0]->pedge;
    ASSERT_EQ(2, pc->nbs);
    EXPECT_NEAR(std::sqrt(2.0) - 1.0, *pc->bs0->noden->t, 1e-9);
    ExpectMonotone(pc);
}

TEST(TeMonoSplit, QuadraticWithInteriorKnotsSplitsAtEachTurn)
{
    NkStart();
    // u zig-zags over three spans: it turns inside the first and last.
    NK_SPLINE* bs = MakeBs(2, 2, 0, {0, 0, 1, 2, 3, 3},
                           {0, 0, 2, 1, 0, 2, 2, 3, 0, 4});
    Loop loop({MakeCurve({bs}, 0)});
    int err = 0;
    nk_xss_split_bs(loop.te[0], loop.te[0], nullptr, &err);
    EXPECT_EQ(0, err);
    EXPECT_EQ(1, loop.te[0]->mono);
    EXPECT_GE(loop.te[0]->pedge->nbs, 3);
    ExpectMonotone(loop.te[0]->pedge);
}

TEST(TeMonoSplit, CubicWithMonotonePolygonIsLeftWhole)
{
    NkStart();
    NK_SPLINE* bs = MakeBs(2, 3, 0, {0, 0, 0, 1, 2, 2, 2},
                           {0, 0, 0.5, 0.1, 0.9, 0.6, 1.6, 0.6, 2, 1});
    Loop loop({MakeCurve({bs}, 0)});
    int err = 0;
    nk_xss_split_bs(loop.te[0], loop.te[0], nullptr, &err);
    EXPECT_EQ(0, err);
    EXPECT_EQ(1, loop.te[0]->mono);
    EXPECT_EQ(1, loop.te[0]->pedge->nbs);
}

TEST(TeMonoSplit, CubicWithAnInteriorTurnIsSplitThere)
{
    NkStart();
    // u = 3s(1 - s) (control values 0, 1, 1, 0) turns at s = 0.5.
    NK_SPLINE* bs = MakeBs(2, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 0.3, 1, 0.6, 0, 1});
    NK_SPLINE* der = nk_bs_deriv(bs);
    ASSERT_TRUE(der) << "no derivative spline";
    nk_bs_free(&der);
    Loop loop({MakeCurve({bs}, 0)});
    int err = 0;
    nk_xss_split_bs(loop.te[0], loop.te[0], nullptr, &err);
    EXPECT_EQ(0, err);
    EXPECT_EQ(1, loop.te[0]->mono);
    ASSERT_EQ(2, loop.te[0]->pedge->nbs);
    EXPECT_NEAR(0.5, *loop.te[0]->pedge->bs0->noden->t, 1e-10);
    ExpectMonotone(loop.te[0]->pedge);
}

// The same turn on a domain of 1e-9 (a small model's intersection curve):
// u = (s - 0.05)^2 turns a twentieth of the way in, 5e-11 from the start,
// within the kernel's parameter tolerance of it. Taken for the turn the
// spline was split at, it was skipped, and the refinement of the span
// never made its polygon monotone.
TEST(TeMonoSplit, CubicOnATinyDomainSplitAtATurnNearItsStart)
{
    NkStart();
    const double D = 1e-9;
    // Bernstein values of 0.0025 - 0.1 s + s^2; v = s.
    NK_SPLINE* bs = MakeBs(2, 3, 0, {0, 0, 0, D, D, D},
                           {0.0025, 0, 0.0025 - 0.1 / 3, 1.0 / 3, 0.0025 - 0.2 / 3 + 1.0 / 3, 2.0 / 3, 0.9025, 1});
    Loop loop({MakeCurve({bs}, 0)});
    int err = 0;
    nk_xss_split_bs(loop.te[0], loop.te[0], nullptr, &err);
    EXPECT_EQ(0, err);
    EXPECT_EQ(1, loop.te[0]->mono);
    NK_CURVE* pc = loop.te[0]->pedge;
    ASSERT_EQ(2, pc->nbs);
    EXPECT_NEAR(0.05 * D, *pc->bs0->noden->t, 1e-8 * D);
    double P[2];
    ASSERT_GE(nk_eval1_0(*pc->bs0->noden->t, pc->bs0, P), 0);
    EXPECT_NEAR(0.0, P[0], 1e-12);
    EXPECT_NEAR(0.05, P[1], 1e-8);
    ExpectMonotone(pc);
}

TEST(TeMonoGap, ClassesByTheSizeOfTheGap)
{
    NkStart();
    struct Case {
        double gap;
        int cls;
    } cases[] = {{0.0, 0}, {1e-15, 1}, {1e-12, 2}, {1e-8, 3}, {1e-3, 10}};
    for (const Case& c : cases) {
        const double a[2] = {0, 0}, b[2] = {1, 0}, b2[2] = {1 + c.gap, 0}, d[2] = {1, 1};
        Loop loop({LineCurve(2, a, b, 0, 1), LineCurve(2, b2, d, 0, 1)});
        EXPECT_EQ(c.cls, nk_te_close_gap(loop.te[0], loop.te[1], nullptr)) << c.gap;
        double P[2], Q[2];
        nk_eval1_0(1, loop.te[0]->pedge, P);
        nk_eval1_0(0, loop.te[1]->pedge, Q);
        EXPECT_EQ(P[0], Q[0]);
        EXPECT_EQ(P[1], Q[1]);
    }
}

TEST(TeMonoGap, EndWithAFlatNeighbouringLegKeepsItsValue)
{
    NkStart();
    // The first pedge ends on a leg flat in u (a vertical line), so its u
    // stays and the second pedge's start moves onto it.
    const double a[2] = {0.5, 0}, b[2] = {0.5, 1}, c[2] = {0.5 + 1e-12, 1}, d[2] = {1, 2};
    Loop loop({LineCurve(2, a, b, 0, 1), LineCurve(2, c, d, 0, 1)});
    EXPECT_EQ(2, nk_te_close_gap(loop.te[0], loop.te[1], nullptr));
    double Q[2];
    nk_eval1_0(0, loop.te[1]->pedge, Q);
    EXPECT_EQ(0.5, Q[0]);
    // The other way round: the second pedge's leg is flat in u.
    const double e[2] = {0, 0}, f[2] = {0.5, 1}, g[2] = {0.5 + 1e-12, 1}, h[2] = {0.5 + 1e-12, 2};
    Loop loop2({LineCurve(2, e, f, 0, 1), LineCurve(2, g, h, 0, 1)});
    EXPECT_EQ(2, nk_te_close_gap(loop2.te[0], loop2.te[1], nullptr));
    double P[2];
    nk_eval1_0(1, loop2.te[0]->pedge, P);
    EXPECT_EQ(0.5 + 1e-12, P[0]);
}

TEST(TeMonoGap, MissingPedgeIsRefused)
{
    NkStart();
    const double a[2] = {0, 0}, b[2] = {1, 0};
    Loop loop({LineCurve(2, a, b, 0, 1), LineCurve(2, b, a, 0, 1)});
    NK_CURVE* keep = loop.te[1]->pedge;
    loop.te[1]->pedge = nullptr;
    EXPECT_EQ(-1, nk_te_close_gap(loop.te[0], loop.te[1], nullptr));
    EXPECT_EQ(-2, nk_te_close_gaps(loop.te[0], loop.te[1], nullptr, 0));
    EXPECT_EQ(-1, nk_te_close_gaps(nullptr, loop.te[1], nullptr, 0));
    int err = 0;
    nk_xss_split_bs(loop.te[0], loop.te[1], nullptr, &err);
    EXPECT_EQ(6156, err);
    EXPECT_EQ(0, loop.te[0]->mono);
    loop.te[1]->pedge = keep;
}

TEST(TeMonoGap, EndsOnAPoleSideGetAStraightTedge)
{
    NkStart();
    // The sphere octant has its pole at v max; a surface with the pole at
    // v min is made by flipping v of a cone-like patch: apex at v = 0.
    NK_SURFACE* s = MakeSurface(3, 0, 1, 1, 0, {0, 1}, {0, 1},
                                {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0});
    s->polev = 1;
    int flags[4] = {};
    const double probe[2] = {0.3, 0.0};
    ASSERT_TRUE(nk_xss_pole_sides(s, probe, flags)) << "the probe on v = 0 is not found on a pole side";
    // Two pedges ending at different u on v = 0, the first running down
    // to it, the second up from it.
    const double a[2] = {0.2, 1}, b[2] = {0.2, 0}, c[2] = {0.7, 0}, d[2] = {0.7, 1};
    Loop loop({LineCurve(2, a, b, 0, 1), LineCurve(2, c, d, 0, 1)});
    EXPECT_EQ(20, nk_te_close_gap(loop.te[0], loop.te[1], s));
    NK_TEDGE* mid = loop.te[0]->next;
    ASSERT_NE(loop.te[1], mid);
    EXPECT_EQ(loop.te[1], mid->next);
    EXPECT_EQ(1, mid->mono);
    EXPECT_EQ(nullptr, mid->edge);
    double P[2], Q[2];
    nk_eval1_0(0.2, mid->pedge, P);
    nk_eval1_0(0.7, mid->pedge, Q);
    EXPECT_NEAR(0.2, P[0], 1e-15);
    EXPECT_NEAR(0.7, Q[0], 1e-15);
    // Running back along the side, the interval still increases.
    const double e[2] = {0.7, 1}, f[2] = {0.7, 0}, g[2] = {0.2, 0}, h[2] = {0.2, 1};
    Loop back({LineCurve(2, e, f, 0, 1), LineCurve(2, g, h, 0, 1)});
    EXPECT_EQ(20, nk_te_close_gap(back.te[0], back.te[1], s));
    NK_SPLINE* line = back.te[0]->next->pedge->bs0;
    EXPECT_NEAR(0.7, *line->node0->t, 1e-15);
    EXPECT_NEAR(1.2, *line->noden->t, 1e-15);
    nk_free_srf(&s);
}

}  // namespace

}  // namespace nk_te_mono_test
