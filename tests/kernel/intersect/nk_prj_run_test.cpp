// Runs of a curve that project onto a surface: whole curves over the
// interior, a run ended by the domain boundary at the exact crossing, the
// domain classification and the half-domain types of closed surfaces.
#include "kernel/nk.h"
#include "tests/kernel/nk_topo_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_prj_run_test {

namespace {

struct PrjRun {
    int found = -1;
    double t0 = -1, t1 = -1, uv0[2] = {-1, -1}, uv1[2] = {-1, -1};
};

PrjRun RunOf(const double* A, const double* B, NK_SURFACE* s)
{
    NK_CURVE* c = LineCurve(3, A, B, 0, 1);
    PrjRun r;
    r.found = nk_prj_crv_run(c, s, 1e-6, &r.t0, &r.t1, r.uv0, r.uv1);
    nk_free_crv(&c);
    return r;
}

TEST(PrjCrvRun, LineAboveTheInteriorIsOneWholeRun)
{
    NkStart();
    NK_SURFACE* s = UnitPlane();
    const double A[3] = {0.2, 0.5, 1}, B[3] = {0.8, 0.5, 1};
    const PrjRun r = RunOf(A, B, s);
    EXPECT_EQ(1, r.found);
    EXPECT_EQ(0.0, r.t0);
    EXPECT_EQ(1.0, r.t1);
    EXPECT_NEAR(0.2, r.uv0[0], 1e-9);
    EXPECT_NEAR(0.5, r.uv0[1], 1e-9);
    EXPECT_NEAR(0.8, r.uv1[0], 1e-9);
    EXPECT_NEAR(0.5, r.uv1[1], 1e-9);
    nk_free_srf(&s);
}

TEST(PrjCrvRun, RunEndsWhereTheCurveLeavesTheDomain)
{
    NkStart();
    NK_SURFACE* s = UnitPlane();
    const double A[3] = {0.5, 0.5, 1}, B[3] = {1.5, 0.5, 1};
    const PrjRun r = RunOf(A, B, s);
    EXPECT_EQ(1, r.found);
    EXPECT_EQ(0.0, r.t0);
    EXPECT_NEAR(0.5, r.t1, 1e-9);
    EXPECT_NEAR(1.0, r.uv1[0], 1e-12);
    EXPECT_NEAR(0.5, r.uv1[1], 1e-12);
    // Entering from outside: the run starts at the crossing.
    const PrjRun back = RunOf(B, A, s);
    EXPECT_EQ(1, back.found);
    EXPECT_NEAR(0.5, back.t0, 1e-9);
    EXPECT_EQ(1.0, back.t1);
    EXPECT_NEAR(1.0, back.uv0[0], 1e-12);
    nk_free_srf(&s);
}

TEST(PrjCrvRun, CurveBesideTheSurfaceHasNoRun)
{
    NkStart();
    NK_SURFACE* s = UnitPlane();
    const double A[3] = {2, 2, 1}, B[3] = {3, 2, 1};
    EXPECT_EQ(0, RunOf(A, B, s).found);
    nk_free_srf(&s);
}

TEST(PrjUvDom, ClassesAndNearestBoundaryPoints)
{
    NkStart();
    const double dom[4] = {0, 0, 1, 1};
    struct Case {
        double u, v;
        int type, cls;
        double ou, ov;
    } cases[] = {
        {0.3, 0.5, 0, 1, 0.0, 0.5},    // interior: nearer side u = 0
        {0.5, 0.9, 0, 1, 0.5, 1.0},    // nearer side v = 1
        {1.0, 0.4, 0, 0, 1.0, 0.4},    // on a side
        {1.5, 0.4, 0, -1, 1.0, 0.4},   // outside: clamped
        {-0.2, 1.3, 0, -1, 0.0, 1.0},  // beyond a corner
        {0.9, 0.5, 1, -1, 0.0, 0.5},   // u lower half: near u max wraps below u min
        {0.95, 0.5, 2, 1, 1.0, 0.5},   // u upper half: inside, nearest u max
        {0.02, 0.5, 2, -1, 1.0, 0.5},  // near u min wraps past u max
        {0.5, 0.5, 7, -99, 0, 0},
    };
    for (const Case& c : cases) {
        const double uv[2] = {c.u, c.v};
        double out[2] = {0, 0};
        EXPECT_EQ(c.cls, nk_prj_uv_dom(uv, dom, c.type, out)) << c.u << " " << c.v << " " << c.type;
        if (c.cls != -99) {
            EXPECT_NEAR(c.ou, out[0], 1e-15) << c.u << " " << c.v << " " << c.type;
            EXPECT_NEAR(c.ov, out[1], 1e-15) << c.u << " " << c.v << " " << c.type;
        }
    }
}

TEST(PrjUvDom, HalfTypesOfClosedDirections)
{
    NkStart();
    NK_SURFACE* s = UnitPlane();
    const double lo[2] = {0.2, 0.3}, hi[2] = {0.7, 0.8};
    EXPECT_EQ(0, nk_prj_half_type(lo, s));
    s->formu = 1;
    EXPECT_EQ(1, nk_prj_half_type(lo, s));
    EXPECT_EQ(2, nk_prj_half_type(hi, s));
    s->formv = 1;
    EXPECT_EQ(-1, nk_prj_half_type(lo, s));
    EXPECT_EQ(-3, nk_prj_half_type(hi, s));
    s->formu = 0;
    EXPECT_EQ(3, nk_prj_half_type(lo, s));
    EXPECT_EQ(4, nk_prj_half_type(hi, s));
    s->formv = 0;
    nk_free_srf(&s);
}

}  // namespace

}  // namespace nk_prj_run_test
