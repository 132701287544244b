// Plane-plane face pairs: the common line of two planes, a segment between
// an entering and a leaving crossing, no segment for parallel planes, and
// the parameter curve of a straight segment on planar quadrilaterals.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"

namespace nk_f_pln_pln_test {

namespace {
struct FPlnPln : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// A bilinear patch of the given type through four corners (u along
// P00-P10, v along P00-P01) over [0, 1]^2.
NK_SURFACE* Quad(int stype, const double* P00, const double* P10, const double* P01,
                 const double* P11)
{
    std::vector<double> pts;
    for (const double* P : {P00, P10, P01, P11})
        pts.insert(pts.end(), P, P + 3);
    NK_SURFACE* s = MakeSurface(3, stype, 1, 1, 0, {0, 1}, {0, 1}, pts);
    nk_set_sbox(s);
    return s;
}

NK_FACE* PlaneFace(const double* P00, const double* P10, const double* P01, const double* P11)
{
    return nk_bld_face(nullptr, nullptr, nullptr, Quad(1, P00, P10, P01, P11), 0, 0, SquareLoop(true));
}

// Image on the surface of a 2-D curve's point at t.
std::vector<double> OnSurface(NK_SURFACE* s, NK_CURVE* c, double t)
{
    double uv[2];
    EXPECT_GE(nk_eval_crv_pt(t, c, uv), 0);
    return SurfacePoint(s, uv[0], uv[1]);
}
}  // namespace

TEST_F(FPlnPln, CommonLine)
{
    const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, X[3] = {1, 0, 0}, P[3] = {0, 0, 5};
    double L[3], D[3];
    EXPECT_EQ(nk_x_pln_pln_line(O, Z, X, X, L, D), 0);
    const double wantD[3] = {0, -1, 0}, wantX[3] = {1, 0, 0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(D[k], wantD[k], 1e-15);
        EXPECT_NEAR(L[k], wantX[k], 1e-15);
    }
    EXPECT_EQ(nk_x_pln_pln_line(O, Z, P, Z, L, D), -1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(L[k], O[k]);
}

// Face A: z = 0 over [0, 1]^2; face B: x = 0.5 with y in [0, 1] and z in
// [-1, 1]. The line runs along -y (N_B x N_A): it enters at (0.5, 1, 0) and
// leaves at (0.5, 0, 0). A copy of B moved to z = 0.25 above A is parallel:
// no segment.
TEST_F(FPlnPln, SegmentAndParallel)
{
    const double a00[3] = {0, 0, 0}, a10[3] = {1, 0, 0}, a01[3] = {0, 1, 0}, a11[3] = {1, 1, 0};
    const double b00[3] = {0.5, 0, -1}, b10[3] = {0.5, 1, -1}, b01[3] = {0.5, 0, 1},
                 b11[3] = {0.5, 1, 1};
    NK_FACE* A = PlaneFace(a00, a10, a01, a11);
    NK_FACE* B = PlaneFace(b00, b10, b01, b11);
    const double P0[3] = {0.5, 1, 0}, P1[3] = {0.5, 0, 0}, T[3] = {0, -1, 0};
    const double uvA0[2] = {0.5, 1}, uvA1[2] = {0.5, 0}, uvB0[2] = {1, 0.5}, uvB1[2] = {0, 0.5};
    NK_FFSEGD* segs = nk_bld_ffsegd(nullptr, 7, 7, P0, T, -2, 0, uvA0, uvB0, nullptr, nullptr, 0,
                                    0, nullptr, nullptr, 0, 0, 0, 0);
    nk_bld_ffsegd(segs, 8, 8, P1, T, 2, 1, uvA1, uvB1, nullptr, nullptr, 0, 0, nullptr, nullptr,
                  0, 0, 0, 0);
    NK_FFSEG_ENTRY* ffx = nk_bld_ffseg_entry(nullptr, A, B, segs);
    NK_TEDL* la = nullptr;
    NK_TEDL* lb = nullptr;
    EXPECT_EQ(nk_f_pln_pln(ffx, 1e-6, &la, &lb), 1);
    ASSERT_NE(la, nullptr);
    ASSERT_NE(lb, nullptr);
    EXPECT_EQ(la->next, la);
    EXPECT_EQ(la->V_id0, 7);
    EXPECT_EQ(la->V_id1, 8);
    EXPECT_EQ(la->ff_tan0, 0);
    EXPECT_EQ(la->ff_tan1, 1);
    EXPECT_EQ(la->lhs, 1);
    EXPECT_EQ(la->rhs, -1);
    EXPECT_EQ(lb->lhs, -1);
    EXPECT_EQ(lb->rhs, 1);
    NK_TEDGE* ta = la->te;
    NK_TEDGE* tb = lb->te;
    EXPECT_EQ(ta->twin, tb);
    EXPECT_EQ(tb->twin, ta);
    EXPECT_EQ(tb->edge, nullptr);
    EXPECT_EQ(ta->e_tol, 0);
    double dom[2], E[3], uv[2];
    ASSERT_EQ(nk_crv_domain(ta->edge, dom), 0);
    EXPECT_DOUBLE_EQ(dom[1], 1);
    ASSERT_GE(nk_eval_crv_pt(0.25, ta->edge, E), 0);
    EXPECT_NEAR(E[1], 0.75, 1e-15);
    ASSERT_GE(nk_eval_crv_pt(0.25, tb->pedge, uv), 0);
    EXPECT_NEAR(uv[0], 0.75, 1e-15);
    EXPECT_NEAR(uv[1], 0.5, 1e-15);
    nk_free_tedls(&la);
    nk_free_tedls(&lb);
    la = lb = nullptr;

    const double c00[3] = {0, 0, 0.25}, c10[3] = {1, 0, 0.25}, c01[3] = {0, 1, 0.25},
                 c11[3] = {1, 1, 0.25};
    NK_FACE* C = PlaneFace(c00, c10, c01, c11);
    ffx->fB = C;
    EXPECT_EQ(nk_f_pln_pln(ffx, 1e-6, &la, &lb), 0);
    EXPECT_EQ(la, nullptr);
    EXPECT_EQ(lb, nullptr);
    nk_free_ffseg_entry(&ffx);
    nk_free_face(&A);
    nk_free_face(&B);
    nk_free_face(&C);
}

// On a parallelogram the image of a segment is a straight line with unit
// weights; on a trapezoid it is a conic whose points all map onto the
// segment, the 3-D midpoint at the middle parameter.
TEST_F(FPlnPln, PlnQuadPcrv)
{
    const double p00[3] = {0, 0, 0}, p10[3] = {2, 0, 0}, p01[3] = {1, 1, 0}, p11[3] = {3, 1, 0};
    NK_SURFACE* pg = Quad(21, p00, p10, p01, p11);
    const double uv0[2] = {0.25, 0.5}, uv1[2] = {0.75, 0.25};
    const double P0[3] = {1, 0.5, 0}, P1[3] = {1.75, 0.25, 0};
    NK_CURVE* c = nk_plnquad_pcrv(pg, P0, P1, 0, 2, uv0, uv1);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->nbs, 1);
    const NK_SPLINE* bs = c->bs0;
    for (const NK_NODE* p = bs->node0; p; p = p->next)
        EXPECT_NEAR(bs->rat ? p->Pw[2] : 1.0, 1.0, 1e-14);
    for (double t : {0.0, 0.5, 1.0, 1.5, 2.0}) {
        double uv[2];
        ASSERT_GE(nk_eval_crv_pt(t, c, uv), 0);
        EXPECT_NEAR(uv[0], 0.25 + 0.25 * t, 1e-14) << t;
        EXPECT_NEAR(uv[1], 0.5 - 0.125 * t, 1e-14) << t;
    }
    nk_free((void**)&c);

    const double q00[3] = {0, 0, 0}, q10[3] = {4, 0, 0}, q01[3] = {1, 2, 0}, q11[3] = {3, 2, 0};
    NK_SURFACE* tz = Quad(21, q00, q10, q01, q11);
    // Points at (s, t) = (0.1, 0.2) and (0.8, 0.9): S = (4s + t(1 - 2s), 2t, 0).
    const double w0[2] = {0.1, 0.2}, w1[2] = {0.8, 0.9};
    const double Q0[3] = {0.4 + 0.2 * 0.8, 0.4, 0}, Q1[3] = {3.2 + 0.9 * (1 - 1.6), 1.8, 0};
    c = nk_plnquad_pcrv(tz, Q0, Q1, 0, 1, w0, w1);
    ASSERT_NE(c, nullptr);
    const double L = nk_v_dist(Q0, Q1, 3);
    for (double t : {0.0, 0.2, 0.5, 0.7, 1.0}) {
        std::vector<double> S = OnSurface(tz, c, t);
        // Distance of S from the line Q0-Q1.
        double v[3] = {S[0] - Q0[0], S[1] - Q0[1], S[2] - Q0[2]}, d[3], x[3];
        nk_v_sub(Q1, Q0, d, 3);
        nk_v_cross(v, d, x);
        EXPECT_NEAR(nk_v_len(x, 3) / L, 0, 1e-12) << t;
    }
    std::vector<double> M = OnSurface(tz, c, 0.5);
    EXPECT_NEAR(M[0], 0.5 * (Q0[0] + Q1[0]), 1e-9);
    EXPECT_NEAR(M[1], 0.5 * (Q0[1] + Q1[1]), 1e-9);
    std::vector<double> E = OnSurface(tz, c, 1);
    EXPECT_NEAR(E[0], Q1[0], 1e-12);
    EXPECT_NEAR(E[1], Q1[1], 1e-12);
    nk_free((void**)&c);
    nk_free((void**)&pg);
    nk_free((void**)&tz);
}

}  // namespace nk_f_pln_pln_test
