// Cylinder face against plane face: an oblique plane cuts an exact rational
// ellipse between the crossings on the cylinder's seam; a plane tangent
// along a ruling gives one straight edge marked as a touching edge.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_f_cyl_pln_test {

namespace {
struct CylPln : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// With transposed, the circles run along v.
NK_FACE* CylFace(bool transposed = false)
{
    const double A[3] = {0, 0, -2}, B[3] = {0, 0, 2};
    int code = 0;
    NK_SURFACE* s = nk_srf_cyl(A, B, 1, &code);
    if (transposed)
        nk_srf_transpose(s);
    return nk_srf_to_face(s);
}

// The plane face z = x / 2 over [-3, 3]^2.
NK_FACE* ObliquePlane()
{
    const double c0[3] = {-3, -3, -1.5}, c1[3] = {3, -3, 1.5}, c2[3] = {-3, 3, -1.5},
                 c3[3] = {3, 3, 1.5};
    return nk_srf_to_face(Bilinear(1, c0, c1, c2, c3, -3, 3, -3, 3));
}

// Frees a pair's result rings, the pair and its two faces.
void FreePair(NK_TEDL* ra, NK_TEDL* rb, NK_FFSEG_ENTRY* pair, NK_FACE* C, NK_FACE* P)
{
    nk_free_tedls(&ra);
    nk_free_tedls(&rb);
    nk_free_ffseg_entry(&pair);
    nk_free((void**)&C);
    nk_free((void**)&P);
}

int RingLen(NK_TEDL* r)
{
    int n = 0;
    for (NK_TEDL* p = r; p && (n == 0 || p != r); p = p->next)
        ++n;
    return n;
}

// Entry and exit records at X on both sides of the cylinder's seam for a
// curve running along T there.
NK_FFSEGD* SeamRecords(NK_SURFACE* cyl, const double* X, const double* T, const double* uvB,
                       int vid)
{
    int err = 0;
    NK_SRF_ANA* a = nk_srf_ana_get(cyl, &err);
    const int k = a->cyl.code == 1 ? 1 : 0;
    double uv[2] = {0, 0}, Q[3], Su[3], Sv[3], N[3], ur[2], vr[2];
    nk_pt_on_cyl(cyl, X, &uv[0], &uv[1], 1e-9, &err);
    nk_srf_norm_d1(uv[0], uv[1], cyl, Q, Su, Sv, N);
    nk_srf_domain(cyl, ur, vr);
    const double* rng = k == 0 ? ur : vr;
    const bool up = nk_v_dot(k == 0 ? Su : Sv, T, 3) > 0;
    double uvIn[2] = {uv[0], uv[1]}, uvOut[2] = {uv[0], uv[1]}, duv[2] = {0, 0};
    uvIn[k] = up ? rng[0] : rng[1];
    uvOut[k] = up ? rng[1] : rng[0];
    duv[k] = up ? 1 : -1;
    NK_FFSEGD* r = nk_bld_ffsegd(nullptr, vid, vid, X, T, -1, 0, uvIn, uvB, duv, nullptr, 0, 0,
                                 nullptr, nullptr, 0, 0, 0, 0);
    nk_bld_ffsegd(r, vid, vid, X, T, 1, 0, uvOut, uvB, duv, nullptr, 0, 0, nullptr, nullptr, 0, 0,
                  0, 0);
    return r;
}
}  // namespace

TEST_F(CylPln, ObliquePlaneCutsAnExactEllipse)
{
    for (bool transposed : {false, true}) {
        SCOPED_TRACE(transposed ? "circles along v" : "circles along u");
        NK_FACE* C = CylFace(transposed);
        NK_FACE* P = ObliquePlane();
        // The seam ruling's point on the plane and the ellipse's tangent there.
        int err = 0;
        NK_SRF_ANA* a = nk_srf_ana_get(C->srf, &err);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->cyl.code, transposed ? 1 : 2);
        double ur[2], vr[2], S0[3];
        nk_srf_domain(C->srf, ur, vr);
        nk_eval_srf_pt(ur[0], vr[0], C->srf, S0);
        const double th = std::atan2(S0[1], S0[0]);
        const double X[3] = {std::cos(th), std::sin(th), 0.5 * std::cos(th)};
        double T[3] = {-std::sin(th), std::cos(th), -0.5 * std::sin(th)};
        nk_v_scale(1.0 / nk_v_len(T, 3), T, T, 3);
        const double uvB[2] = {X[0], X[1]};
        NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, C, P, SeamRecords(C->srf, X, T, uvB, 5));
        NK_TEDL *ra = nullptr, *rb = nullptr;
        int vid = 5;
        const double ftol = 1e-5;
        nk_f_cyl_pln(&vid, pair, ftol, &ra, &rb, &err);
        EXPECT_EQ(err, 0);
        ASSERT_EQ(RingLen(ra), 1);
        ASSERT_EQ(RingLen(rb), 1);
        EXPECT_EQ(ra->V_id0, 5);
        EXPECT_EQ(ra->V_id1, 5);
        EXPECT_EQ(ra->lhs, 1);
        EXPECT_EQ(ra->rhs, -1);
        EXPECT_EQ(rb->lhs, -1);
        NK_CURVE* E = ra->te->edge;
        ASSERT_TRUE(E);
        EXPECT_NE(E->bs0->rat, 0);
        double d[2];
        nk_crv_domain(E, d);
        // The curve on the cylinder is exact: a rational cubic whose image is
        // the space curve's point at the same parameter.
        NK_SPLINE* pa = ra->te->pedge->bs0;
        EXPECT_EQ(pa->m, 3);
        EXPECT_NE(pa->rat, 0);
        double maxE = 0, maxA = 0, maxB = 0, maxAt = 0;
        for (int i = 0; i <= 64; ++i) {
            const double t = d[0] + (d[1] - d[0]) * i / 64.0;
            double Q[3], uv[2], S[3];
            nk_eval_crv_pt(t, E, Q);
            maxE = std::fmax(maxE, std::fabs(std::hypot(Q[0], Q[1]) - 1));
            maxE = std::fmax(maxE, std::fabs(Q[2] - 0.5 * Q[0]));
            nk_eval_crv_pt(t, ra->te->pedge, uv);
            nk_eval_srf_pt(uv[0], uv[1], C->srf, S);
            // The image lies on the cylinder; its distance from the plane is
            // its distance from the ellipse.
            maxA = std::fmax(maxA, std::fabs(S[2] - 0.5 * S[0]) / std::sqrt(1.25));
            maxAt = std::fmax(maxAt, nk_v_dist(S, Q, 3));
            nk_eval_crv_pt(t, rb->te->pedge, uv);
            nk_eval_srf_pt(uv[0], uv[1], P->srf, S);
            maxB = std::fmax(maxB, nk_v_dist(S, Q, 3));
        }
        EXPECT_LT(maxE, 1e-10);
        EXPECT_LT(maxA, 1e-12);
        EXPECT_LT(maxAt, 1e-12);
        EXPECT_EQ(ra->te->pe_tol, ftol);
        EXPECT_LT(maxB, 1e-10);
        EXPECT_EQ(rb->te->pe_tol, 0.0);
        FreePair(ra, rb, pair, C, P);
    }
}

// A piece of the ellipse between crossings away from the seam, walked
// either way round: the curve on the cylinder is the exact cubic whichever
// way the circular parameter runs along it.
TEST_F(CylPln, ArcBetweenCrossingsHasTheExactCurveEitherWay)
{
    struct Case {
        double from, to;  // angles of the entry and the exit
    } cases[] = {{1.0, 3.5}, {3.5, 1.0}, {5.0, 0.5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.from);
        NK_FACE* C = CylFace();
        NK_FACE* P = ObliquePlane();
        // The walk turns counterclockwise about the plane's normal from
        // the entry's direction; a negative turn runs clockwise.
        const double sense = k.to > k.from ? 1.0 : -1.0;
        NK_FFSEGD* ring = nullptr;
        double X[2][3];
        for (int i = 0; i < 2; ++i) {
            const double th = i ? k.to : k.from;
            double* Q = X[i];
            Q[0] = std::cos(th), Q[1] = std::sin(th), Q[2] = 0.5 * std::cos(th);
            double T[3] = {-std::sin(th), std::cos(th), -0.5 * std::sin(th)};
            nk_v_scale(sense, T, T, 3);
            nk_v_scale(1.0 / nk_v_len(T, 3), T, T, 3);
            int err = 0;
            double uvA[2] = {0, 0};
            nk_pt_on_cyl(C->srf, Q, &uvA[0], &uvA[1], 1e-9, &err);
            const double uvB[2] = {Q[0], Q[1]};
            NK_FFSEGD* r = nk_bld_ffsegd(ring, 3 + i, 3 + i, Q, T, i ? 1 : -1, 0, uvA, uvB,
                                         nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0, 0, 0);
            ring = ring ? ring : r;
        }
        NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, C, P, ring);
        NK_TEDL *ra = nullptr, *rb = nullptr;
        int vid = 5, err = 0;
        nk_f_cyl_pln(&vid, pair, 1e-5, &ra, &rb, &err);
        EXPECT_EQ(err, 0);
        ASSERT_EQ(RingLen(ra), 1);
        EXPECT_EQ(ra->V_id0, 3);
        EXPECT_EQ(ra->V_id1, 4);
        NK_CURVE* E = ra->te->edge;
        EXPECT_EQ(ra->te->pedge->bs0->m, 3);
        double d[2], Q[3], uv[2], S[3], maxAt = 0;
        nk_crv_domain(E, d);
        nk_eval_crv_pt(d[0], E, Q);
        EXPECT_LT(nk_v_dist(Q, X[0], 3), 1e-12);
        nk_eval_crv_pt(d[1], E, Q);
        EXPECT_LT(nk_v_dist(Q, X[1], 3), 1e-12);
        for (int i = 0; i <= 32; ++i) {
            const double t = d[0] + (d[1] - d[0]) * i / 32.0;
            nk_eval_crv_pt(t, E, Q);
            nk_eval_crv_pt(t, ra->te->pedge, uv);
            nk_eval_srf_pt(uv[0], uv[1], C->srf, S);
            maxAt = std::fmax(maxAt, nk_v_dist(S, Q, 3));
        }
        EXPECT_LT(maxAt, 1e-12);
        FreePair(ra, rb, pair, C, P);
    }
}

// An entry 1.4e-10 of the circle's parameter before its knot at the
// quarter (more than 1e-10, less than the knot tolerance of the arc's
// length): the arc is cut at the knot, not beside it, where it would keep
// a span too short for it and fail the check.
TEST_F(CylPln, ArcEndBesideAKnotIsCutOnIt)
{
    NK_FACE* C = CylFace();
    NK_FACE* P = ObliquePlane();
    // The first interior knot of the circles after the quarter of the
    // domain's start (a knot between two of their spans).
    double uk[2] = {0, 0};
    int err = 0;
    const double u0 = *C->srf->node0->u, u1 = *C->srf->noden->u;
    for (const NK_SNODE* nd = C->srf->node0; nd && nd->u && !uk[0]; nd = nd->unext)
        if (*nd->u > u0 + 0.2 * (u1 - u0) && *nd->u < u1)
            uk[0] = *nd->u;
    ASSERT_GT(uk[0], u0);
    NK_FFSEGD* ring = nullptr;
    double X[2][3];
    for (int i = 0; i < 2; ++i) {
        double* Q = X[i];
        // The exit 0.45 of the domain further on.
        const double u = i ? uk[0] + 0.45 * (u1 - u0) : uk[0] - 1.4e-10;
        double uvA[2] = {u, 0.0};
        ASSERT_GE(nk_eval_srf_pt(uvA[0], uvA[1], C->srf, Q), 0);
        Q[2] = 0.5 * Q[0];
        ASSERT_EQ(nk_pt_on_cyl(C->srf, Q, &uvA[0], &uvA[1], 1e-6, &err), 1);
        uvA[0] = u;
        double T[3] = {-Q[1], Q[0], -0.5 * Q[1]};
        nk_v_scale(1.0 / nk_v_len(T, 3), T, T, 3);
        const double uvB[2] = {Q[0], Q[1]};
        NK_FFSEGD* r = nk_bld_ffsegd(ring, 3 + i, 3 + i, Q, T, i ? 1 : -1, 0, uvA, uvB, nullptr,
                                     nullptr, 0, 0, nullptr, nullptr, 0, 0, 0, 0);
        ring = ring ? ring : r;
    }
    NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, C, P, ring);
    NK_TEDL *ra = nullptr, *rb = nullptr;
    int vid = 5;
    nk_f_cyl_pln(&vid, pair, 1e-5, &ra, &rb, &err);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(RingLen(ra), 1);
    NK_CURVE* E = ra->te->edge;
    EXPECT_EQ(nk_check(E), 0);
    double d[2], Q[3];
    nk_crv_domain(E, d);
    nk_eval_crv_pt(d[0], E, Q);
    EXPECT_LT(nk_v_dist(Q, X[0], 3), 1e-9);
    nk_eval_crv_pt(d[1], E, Q);
    EXPECT_LT(nk_v_dist(Q, X[1], 3), 1e-9);
    FreePair(ra, rb, pair, C, P);
}

TEST_F(CylPln, TangentPlaneGivesOneTouchingRuling)
{
    NK_FACE* C = CylFace();
    const double c0[3] = {1, -3, -3}, c1[3] = {1, 3, -3}, c2[3] = {1, -3, 3}, c3[3] = {1, 3, 3};
    NK_FACE* P = nk_srf_to_face(Bilinear(1, c0, c1, c2, c3, -3, 3, -3, 3));
    const double X0[3] = {1, 0, -2}, X1[3] = {1, 0, 2}, T[3] = {0, 0, 1};
    int err = 0;
    double a0[2] = {0, 0}, a1[2] = {0, 0};
    nk_pt_on_cyl(C->srf, X0, &a0[0], &a0[1], 1e-9, &err);
    nk_pt_on_cyl(C->srf, X1, &a1[0], &a1[1], 1e-9, &err);
    const double b0[2] = {0, -2}, b1[2] = {0, 2};
    NK_FFSEGD* r = nk_bld_ffsegd(nullptr, 1, 1, X0, T, -1, 0, a0, b0, nullptr, nullptr, 0, 0,
                                 nullptr, nullptr, 0, 0, 0, 0);
    nk_bld_ffsegd(r, 2, 2, X1, T, 1, 0, a1, b1, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0, 0,
                  0);
    NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, C, P, r);
    NK_TEDL *ra = nullptr, *rb = nullptr;
    int vid = 2;
    nk_f_cyl_pln(&vid, pair, 1e-5, &ra, &rb, &err);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(RingLen(ra), 1);
    ASSERT_EQ(RingLen(rb), 1);
    EXPECT_EQ(ra->te->gcon, 1);
    EXPECT_EQ(std::abs(ra->lhs), 2);
    EXPECT_EQ(ra->lhs, ra->rhs);
    EXPECT_EQ(std::abs(rb->lhs), 2);
    EXPECT_EQ(ra->V_id0, 1);
    EXPECT_EQ(ra->V_id1, 2);
    double Q[3], d[2];
    nk_crv_domain(ra->te->edge, d);
    nk_eval_crv_pt(d[1], ra->te->edge, Q);
    EXPECT_LT(nk_v_dist(Q, X1, 3), 1e-12);
    FreePair(ra, rb, pair, C, P);
}

}  // namespace nk_f_cyl_pln_test
