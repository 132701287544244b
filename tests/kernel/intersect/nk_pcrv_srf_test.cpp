// Parameter curves of 3-D curves lying on surfaces: the exact plane path,
// the cell walk of a fitted curve checked against the surface, the cell
// grid's layout and the refusal of a curve that is off the surface.
#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"
#include "tests/kernel/nk_pcrv_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_pcrv_srf_test {

namespace {

TEST(PcrvCellGrid, CellsFollowTheNonEmptySpans)
{
    NkStart();
    NK_SURFACE* s = SaddleBicubic();
    NK_PCRV_CELL* g = nk_srf_cell_grid(s);
    ASSERT_NE(nullptr, g);
    int cols = 0;
    for (NK_PCRV_CELL* c = g; c; c = c->right, ++cols) {
        int rows = 0;
        for (NK_PCRV_CELL* r = c; r; r = r->up, ++rows) {
            EXPECT_NEAR(cols / 3.0, *r->snode->u, 1e-15);
            EXPECT_NEAR(rows / 3.0, *r->snode->v, 1e-15);
            if (r->right) {
                EXPECT_EQ(r, r->right->left);
            }
            if (r->up) {
                EXPECT_EQ(r, r->up->down);
            }
        }
        EXPECT_EQ(3, rows);
    }
    EXPECT_EQ(3, cols);
    NK_PCRV_CELL* far = g->right->right->up->up;
    EXPECT_EQ(far, nk_srf_cell_find(g, far->snode));
    EXPECT_EQ(g, nk_srf_cell_find(far, g->snode));
    nk_srf_cell_grid_free(0, &g);
    EXPECT_EQ(nullptr, g);
    nk_free_srf(&s);
}

TEST(PcrvOnSrf, ArcInAPlaneIsMappedExactly)
{
    NkStart();
    // The plane x, y in [-4, 4] at z = 1 (parameters map x -> (x + 4) / 8
    // over its unit domain, or whatever domain it has: taken from it).
    const double O[3] = {-4, -4, 1}, X[3] = {4, -4, 1}, Y[3] = {-4, 4, 1};
    NK_SURFACE* pln = nk_srf_pln_3pt(O, X, Y);
    ASSERT_NE(nullptr, pln);
    const double w = std::sqrt(0.5);
    // A quarter circle of radius 2 about (0, 0, 1), rational quadratic.
    NK_SPLINE* arc = MakeBs(3, 2, 1, {0, 0, 1, 1}, {2, 0, 1, 1, 2, 2, 1, w, 0, 2, 1, 1});
    NK_PCRV_CELL* g = nk_srf_cell_grid(pln);
    int status = -1, err = 0;
    NK_SPLINE* pc = nk_bs_pcrv_on_srf(arc, pln, g, 1e-6, 1e-6, &status, &err);
    ASSERT_NE(nullptr, pc);
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, err);
    double u[2], v[2];
    nk_srf_domain(pln, u, v);
    const double xs[3] = {2, 2, 0}, ys[3] = {0, 2, 2};
    NK_NODE* n = pc->node0;
    for (int i = 0; i < 3; ++i, n = n->next) {
        const double wi = i == 1 ? w : 1.0;
        const double h = pc->rat == -1 ? wi : 1.0;
        EXPECT_NEAR(u[0] + (xs[i] + 4) / 8 * (u[1] - u[0]), n->Pw[0] / h, 1e-14);
        EXPECT_NEAR(v[0] + (ys[i] + 4) / 8 * (v[1] - v[0]), n->Pw[1] / h, 1e-14);
        EXPECT_NEAR(wi, n->Pw[2], 1e-15);
    }
    for (int k = 0; k <= 10; ++k) {
        double P[3], Q[2], S[3];
        nk_eval1_0(k / 10.0, arc, P);
        nk_eval1_0(k / 10.0, pc, Q);
        nk_eval2_0(Q[0], Q[1], pln, S);
        EXPECT_NEAR(0, std::hypot(P[0] - S[0], P[1] - S[1], P[2] - S[2]), 1e-12);
    }
    nk_bs_free(&pc);
    nk_srf_cell_grid_free(0, &g);
    nk_bs_free(&arc);
    nk_free_srf(&pln);
}

TEST(PcrvOnSrf, IsoCurveAcrossThreeSpansIsFollowed)
{
    NkStart();
    NK_SURFACE* s = SaddleBicubic();
    NK_SPLINE* iso = nk_srf_iso_v(0.35, s, nullptr);
    ASSERT_NE(nullptr, iso);
    const double ftol = 1e-6;
    int err = 0;
    NK_SPLINE* pc = nk_bs_pcrv(iso, s, 1e-6, ftol, &err);
    ASSERT_NE(nullptr, pc);
    EXPECT_EQ(0, err);
    EXPECT_NEAR(*iso->node0->t, *pc->node0->t, 1e-12);
    EXPECT_NEAR(*iso->noden->t, *pc->noden->t, 1e-12);
    for (int k = 0; k <= 50; ++k) {
        const double t = *iso->node0->t + (*iso->noden->t - *iso->node0->t) * k / 50.0;
        double P[3], Q[2], S[3];
        nk_eval1_0(t, iso, P);
        ASSERT_GE(nk_eval1_0(t, pc, Q), 0);
        EXPECT_NEAR(0.35, Q[1], 1e-6) << t;
        nk_eval2_0(Q[0], Q[1], s, S);
        EXPECT_LE(std::hypot(P[0] - S[0], P[1] - S[1], P[2] - S[2]), ftol) << t;
    }
    nk_bs_free(&pc);
    // Walked through the grid cell by cell: status 1.
    NK_PCRV_CELL* g = nk_srf_cell_grid(s);
    int status = 0;
    pc = nk_bs_pcrv_on_srf(iso, s, g, 1e-6, ftol, &status, &err);
    EXPECT_NE(nullptr, pc);
    EXPECT_EQ(1, status);
    nk_bs_free(&pc);
    nk_srf_cell_grid_free(0, &g);
    nk_bs_free(&iso);
    nk_free_srf(&s);
}

// A closed curve starting on the seam of a closed surface: the walk starts
// at the seam's end from which the curve runs into the domain, and the
// parameter curve goes once round (one period apart at its ends) instead
// of folding back onto its start. Between knot lines and on each of them
// (v at 1/4, 1/2 and 3/4 of its domain): along a knot line the parameter
// direction of the curve must be found though it lies on the line.
TEST(PcrvOnSrf, ClosedCurveFromTheSeamGoesOnceRound)
{
    NkStart();
    const double C[3] = {0, 0, 0};
    double Z[3] = {0, 0, 1};
    int code = 0;
    NK_SURFACE* s = nk_srf_torus(C, Z, 2, 0.5, &code);
    ASSERT_NE(nullptr, s);
    ASSERT_NE(0, s->formu);
    const double ua = *s->node0->u, ub = *s->noden->u;
    const double va = *s->node0->v, vb = *s->noden->v;
    for (const double f : {0.25, 0.5, 0.6, 0.75})
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "decreasing u" : "increasing u");
        SCOPED_TRACE(f);
        const double v = va + f * (vb - va);
        NK_SPLINE* iso = nk_srf_iso_v(v, s, nullptr);
        ASSERT_NE(nullptr, iso);
        if (reversed)
            nk_bs_rev(iso);
        iso->form = 1;
        int err = 0;
        NK_SPLINE* pc = nk_bs_pcrv(iso, s, 1e-6, 1e-6, &err);
        ASSERT_NE(nullptr, pc);
        EXPECT_EQ(0, err);
        const double t0 = *iso->node0->t, t1 = *iso->noden->t;
        double prev = reversed ? ub + 1 : ua - 1;
        for (int k = 0; k <= 40; ++k) {
            const double t = t0 + (t1 - t0) * k / 40.0;
            double P[3], Q[2], S[3];
            nk_eval1_0(t, iso, P);
            ASSERT_GE(nk_eval1_0(t, pc, Q), 0);
            EXPECT_NEAR(v, Q[1], 1e-6) << t;
            EXPECT_TRUE(reversed ? Q[0] < prev : Q[0] > prev) << t << " " << Q[0];
            prev = Q[0];
            nk_eval2_0(Q[0], Q[1], s, S);
            EXPECT_LE(std::hypot(P[0] - S[0], P[1] - S[1], P[2] - S[2]), 1e-6) << t;
        }
        double A[2], B[2];
        nk_eval1_0(t0, pc, A);
        nk_eval1_0(t1, pc, B);
        EXPECT_NEAR(reversed ? ub : ua, A[0], 1e-9);
        EXPECT_NEAR(reversed ? ua : ub, B[0], 1e-9);
        nk_bs_free(&pc);
        nk_bs_free(&iso);
    }
    nk_free_srf(&s);
}

TEST(PcrvOnSrf, CurveStartingOffTheSurfaceIsRefused)
{
    NkStart();
    NK_SURFACE* s = SaddleBicubic();
    NK_SPLINE* iso = nk_srf_iso_v(0.5, s, nullptr);
    ASSERT_NE(nullptr, iso);
    // Lift the start control point 1e-3 along z.
    iso->node0->Pw[2] += 1e-3;
    NK_PCRV_CELL* g = nk_srf_cell_grid(s);
    int status = 7, err = 0;
    EXPECT_EQ(nullptr, nk_bs_pcrv_on_srf(iso, s, g, 1e-4, 1e-6, &status, &err));
    EXPECT_EQ(-1, status);
    nk_srf_cell_grid_free(0, &g);
    nk_bs_free(&iso);
    nk_free_srf(&s);
}

}  // namespace

}  // namespace nk_pcrv_srf_test
