// The half tube against its closed form S + r cos v B + r sin v N, its
// derivatives against differences, its boxes; offsets of curves within
// plane and cylinder faces; a curve on a square face extended to the edge.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "kernel/nk_eval_fixture.h"

namespace nk_half_tube_test {

constexpr double kPi = 3.141592653589793;

// The tube's point and the requested derivatives at (u, v): D[i] in the
// evaluators' listing order.
std::vector<std::vector<double>> Eval(NK_SURFACE* tube, double u, double v, int du, int dv,
                                      int* rc = nullptr)
{
    std::vector<std::vector<double>> out(16, std::vector<double>(3, 0.0));
    std::vector<double*> D(16);
    for (int i = 0; i < 16; ++i)
        D[i] = out[i].data();
    const int r = nk_tube_eval(u, v, du, dv, tube, D.data());
    if (rc)
        *rc = r;
    return out;
}

// Index of (k, j) in the listing order of a (du, dv) request.
int Index(int du, int dv, int k, int j)
{
    const int M = std::max(du, dv);
    int i = 0;
    for (int jj = 0; jj <= dv; ++jj)
        for (int kk = 0; kk <= std::min(du, M - jj); ++kk, ++i)
            if (kk == k && jj == j)
                return i;
    return -1;
}

// S + r cos v B + r sin v N from the surface and the base curve (c in its
// parameters) evaluated by the kernel: the closed form.
void ClosedForm(NK_SURFACE* srf, NK_SPLINE* c, double u, double v, double r, double* X)
{
    double uv[2], duv[2], S[3], Su[3], Sv[3], T[3], N[3], B[3];
    nk_eval_bs_d1(u, c, uv, duv);
    nk_eval_srf_d1(uv[0], uv[1], srf, S, Su, Sv);
    for (int k = 0; k < 3; ++k)
        T[k] = duv[0] * Su[k] + duv[1] * Sv[k];
    nk_v_unit(T, 3);
    nk_v_cross(Su, Sv, N);
    nk_v_unit(N, 3);
    nk_v_cross(T, N, B);
    for (int k = 0; k < 3; ++k)
        X[k] = S[k] + r * std::cos(v) * B[k] + r * std::sin(v) * N[k];
}

TEST(nk_half_tube, PlaneSideTubeIsTheHalfCircleOverTheEdge)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_SURFACE* pln = nk_srf_pln_3pt(O, X, Y);
    ASSERT_NE(pln, nullptr);
    NK_SURFACE* tube = nk_half_tube(pln, nullptr, 0, nullptr, 1.0, 0.0, kPi);
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->nv, 1);
    EXPECT_EQ(nk_q_srf_prc(tube), 1);
    for (double u : {0.0, 0.25, 0.5, 1.0})
        for (double v : {0.0, 0.3, kPi / 2, 2.5, kPi}) {
            const auto D = Eval(tube, u, v, 0, 0);
            EXPECT_NEAR(D[0][0], u, 1e-12);
            EXPECT_NEAR(D[0][1], -std::cos(v), 1e-12);
            EXPECT_NEAR(D[0][2], std::sin(v), 1e-12);
        }
    // Through the kernel's own dispatch too.
    double P[3];
    ASSERT_GE(nk_eval_srf_pt(0.5, kPi / 2, tube, P), 0);
    EXPECT_NEAR(P[0], 0.5, 1e-12);
    EXPECT_NEAR(P[1], 0.0, 1e-12);
    EXPECT_NEAR(P[2], 1.0, 1e-12);
    const auto D = Eval(tube, 0.5, kPi / 2, 1, 1);
    const int iv = Index(1, 1, 0, 1), iu = Index(1, 1, 1, 0);
    EXPECT_NEAR(D[iv][0], 0.0, 1e-12);
    EXPECT_NEAR(D[iv][1], 1.0, 1e-12);
    EXPECT_NEAR(D[iv][2], 0.0, 1e-12);
    EXPECT_NEAR(D[iu][0], 1.0, 1e-12);
    // The whole box: the end iso-curves widened by (1 - cos(pi / 2)) r = 1.
    NK_MMBOX* box = nk_bld_mmbox(3);
    ASSERT_EQ(nk_tube_box(tube, 0, box), 0);
    const double lo[3] = {-1, -2, -1}, hi[3] = {2, 2, 1};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(box->min[c], lo[c], 1e-6) << c;
        EXPECT_NEAR(box->max[c], hi[c], 1e-6) << c;
    }
    nk_free_mmbox(&box, 3);
    nk_free_srf(&tube);
    // Two v spans from 0.001 above pi on; a bad side or range gives none.
    NK_SURFACE* wide = nk_half_tube(pln, nullptr, 2, nullptr, 1.0, 0.0, 3.15);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->nv, 2);
    nk_free_srf(&wide);
    NK_SURFACE* edge = nk_half_tube(pln, nullptr, 0, nullptr, 1.0, 0.0, 3.1425);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->nv, 1);
    nk_free_srf(&edge);
    EXPECT_EQ(nk_half_tube(pln, nullptr, 4, nullptr, 1.0, 0.0, kPi), nullptr);
    EXPECT_EQ(nk_half_tube(pln, nullptr, -1, nullptr, 1.0, 0.0, kPi), nullptr);
    EXPECT_EQ(nk_half_tube(pln, nullptr, 0, nullptr, 1.0, 1.0, 1.0), nullptr);
    nk_free_srf(&pln);
}

TEST(nk_half_tube, CurveOnCylinderMatchesClosedFormAndDifferences)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 3};
    int code = 0;
    NK_SURFACE* cyl = nk_srf_cyl(A, B, 2.0, &code);
    ASSERT_NE(cyl, nullptr);
    const double u0 = *cyl->node0->u, u1 = *cyl->noden->u;
    const double v0 = *cyl->node0->v, v1 = *cyl->noden->v;
    // A slanted line in the parameters: a helix-like curve on the cylinder.
    const double P0[2] = {u0 + 0.1 * (u1 - u0), v0 + 0.2 * (v1 - v0)};
    const double P1[2] = {u0 + 0.7 * (u1 - u0), v0 + 0.8 * (v1 - v0)};
    NK_SPLINE* c = nk_bs_line_t(0.0, 2.0, P0, P1, 2);
    ASSERT_NE(c, nullptr);
    // A radius law growing along the base: 0.5 + 0.25 t.
    const double L0[1] = {0.5}, L1[1] = {1.0};
    NK_SPLINE* law = nk_bs_line_t(0.0, 2.0, L0, L1, 1);
    ASSERT_NE(law, nullptr);
    NK_SURFACE* tube = nk_half_tube(cyl, c, 0, nullptr, 0.5, -1.0, 2.0);
    NK_SURFACE* lawt = nk_half_tube(cyl, c, 0, law, 0.0, -1.0, 2.0);
    ASSERT_NE(tube, nullptr);
    ASSERT_NE(lawt, nullptr);
    EXPECT_EQ(tube->nv, 1);
    for (double u : {0.0, 0.3, 1.1, 2.0})
        for (double v : {-1.0, 0.4, 2.0}) {
            double X[3];
            ClosedForm(cyl, c, u, v, 0.5, X);
            const auto D = Eval(tube, u, v, 0, 0);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(D[0][k], X[k], 1e-12);
            ClosedForm(cyl, c, u, v, 0.5 + 0.25 * u, X);
            const auto E = Eval(lawt, u, v, 0, 0);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(E[0][k], X[k], 1e-12);
        }
    // Every derivative of order up to 3 each way against central differences
    // of the orders below it.
    const double h = 1e-5;
    for (NK_SURFACE* t : {tube, lawt})
        for (double u : {0.4, 1.3})
            for (double v : {-0.5, 1.2}) {
                const int du = 3, dv = 3;
                int rc = 0;
                const auto D = Eval(t, u, v, du, dv, &rc);
                ASSERT_EQ(rc, 1);
                const auto Dup = Eval(t, u + h, v, du, dv), Dum = Eval(t, u - h, v, du, dv);
                const auto Dvp = Eval(t, u, v + h, du, dv), Dvm = Eval(t, u, v - h, du, dv);
                for (int j = 0; j <= dv; ++j)
                    for (int k = 0; k + j <= 3; ++k) {
                        const int i = Index(du, dv, k, j);
                        if (k + 1 + j <= 3) {
                            const int n = Index(du, dv, k + 1, j);
                            for (int q = 0; q < 3; ++q)
                                EXPECT_NEAR(D[n][q], (Dup[i][q] - Dum[i][q]) / (2 * h), 2e-5)
                                    << k << " " << j;
                        }
                        if (k + j + 1 <= 3) {
                            const int n = Index(du, dv, k, j + 1);
                            for (int q = 0; q < 3; ++q)
                                EXPECT_NEAR(D[n][q], (Dvp[i][q] - Dvm[i][q]) / (2 * h), 2e-5)
                                    << k << " " << j;
                        }
                    }
            }
    // Orders above 3 are refused and nothing is written.
    int rc = 1;
    const auto bad = Eval(tube, 0.5, 0.5, 4, 0, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(bad[0][0], 0.0);
    // Boxes hold the samples: the whole tube and the span at the cursor.
    NK_MMBOX* box = nk_bld_mmbox(3);
    ASSERT_EQ(nk_tube_box(lawt, 0, box), 0);
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            const auto D = Eval(lawt, 2.0 * i / 20, -1.0 + 3.0 * j / 20, 0, 0);
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(D[0][k], box->min[k] - 1e-9);
                EXPECT_LE(D[0][k], box->max[k] + 1e-9);
            }
        }
    ASSERT_TRUE(nk_srf_find_span(0.5, 0.5, lawt));
    NK_SNODE* nd = lawt->node;
    const double a = *nd->u, b = *nd->unext->u;
    ASSERT_EQ(nk_tube_box(lawt, 1, box), 0);
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            const auto D = Eval(lawt, a + (b - a) * i / 10, -1.0 + 3.0 * j / 10, 0, 0);
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(D[0][k], box->min[k] - 1e-9);
                EXPECT_LE(D[0][k], box->max[k] + 1e-9);
            }
        }
    nk_free_mmbox(&box, 3);
    nk_free_srf(&tube);
    nk_free_srf(&lawt);
    nk_bs_free(&c);
    nk_bs_free(&law);
    nk_free_srf(&cyl);
}

// A plane face over [0, 4] x [0, 3] (parameters are lengths).
NK_FACE* SquareFace()
{
    const double O[3] = {0, 0, 0}, X[3] = {4, 0, 0}, Y[3] = {0, 3, 0};
    return nk_srf_to_face(nk_srf_pln_3pt(O, X, Y));
}

double DistToLine(const double* P, const double* A, const double* B)
{
    double d[3], w[3], c[3];
    nk_v_sub(B, A, d, 3);
    nk_v_sub(P, A, w, 3);
    nk_v_cross(d, w, c);
    return nk_v_len(c, 3) / nk_v_len(d, 3);
}

TEST(nk_face_crv_offset, LineOnPlaneFaceGivesTheParallelCutAtTheEdge)
{
    NkStart();
    NK_FACE* face = SquareFace();
    ASSERT_NE(face, nullptr);
    const double A[3] = {0.2, 0.2, 0}, B[3] = {3.8, 2.0, 0};
    NK_CURVE* c3 = nk_crv_line(A, B, 3);
    double dom[2];
    nk_crv_domain(c3, dom);
    NK_CURVE* pc = nk_crv_line_t(dom[0], dom[1], A, B, 2);
    ASSERT_NE(c3, nullptr);
    ASSERT_NE(pc, nullptr);
    const double s5 = std::sqrt(5.0);
    struct Case {
        int mode;
        double pick[3];
        double start[3], end[3];  // expected ends of the offset
    };
    // Side 0 is N x T (above the line), side 1 below; below, the line is
    // cut at y = 0 and x = 4.
    const double ox = 0.5 / s5, oy = 1.0 / s5;
    const Case cases[] = {
        {0, {}, {0.0, A[1] + oy + (ox - A[0]) / 2, 0}, {B[0] - ox, B[1] + oy, 0}},
        {1, {}, {A[0] + ox + 2 * (oy - A[1]), 0, 0}, {4.0, B[1] - oy - (B[0] + ox - 4) / 2, 0}},
        {2, {2.0 + 1.6 * ox, 1.1 - 1.6 * oy, 0}, {A[0] + ox + 2 * (oy - A[1]), 0, 0},
         {4.0, B[1] - oy - (B[0] + ox - 4) / 2, 0}},
    };
    // The pick point (0.8 below) gives the side and the distance is the one
    // given; without one (the last case, its pick 0.5 below), the pick's.
    Case last = cases[2];
    last.pick[0] = 2.0 + ox, last.pick[1] = 1.1 - oy;
    for (int i = 0; i < 4; ++i) {
        const Case& k = i < 3 ? cases[i] : last;
        int none = -1, err = -1;
        NK_CURVE* off = nk_face_crv_offset(face, c3, pc, k.mode, k.pick, i < 3 ? 0.5 : 0.0,
                                           1e-6, 1e-6, &none, &err);
        ASSERT_NE(off, nullptr) << k.mode;
        EXPECT_EQ(none, 0);
        EXPECT_EQ(err, 0);
        double od[2], P[3], Q[3];
        nk_crv_domain(off, od);
        nk_eval_crv_pt(od[0], off, P);
        nk_eval_crv_pt(od[1], off, Q);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(P[c], k.start[c], 1e-5) << k.mode << " " << c;
            EXPECT_NEAR(Q[c], k.end[c], 1e-5) << k.mode << " " << c;
        }
        for (int i = 0; i <= 50; ++i) {
            nk_eval_crv_pt(od[0] + (od[1] - od[0]) * i / 50, off, P);
            EXPECT_NEAR(DistToLine(P, A, B), 0.5, 1e-5);
            EXPECT_NEAR(P[2], 0.0, 1e-9);
        }
        nk_free_crv(&off);
    }
    // Offset entirely outside the face: nothing, none = 1.
    int none = 0, err = 0;
    EXPECT_EQ(nk_face_crv_offset(face, c3, pc, 1, nullptr, 4.0, 1e-6, 1e-6, &none, &err),
              nullptr);
    EXPECT_EQ(none, 1);
    nk_free_crv(&c3);
    nk_free_crv(&pc);
    nk_free_face(&face);
}

TEST(nk_face_crv_offset, ArcOnCylinderMovesAlongTheAxisAndFlipsWithTheNormal)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 3};
    int code = 0;
    NK_FACE* face = nk_srf_to_face(nk_srf_cyl(A, B, 2.0, &code));
    ASSERT_NE(face, nullptr);
    NK_SURFACE* cyl = face->srf;
    const double u0 = *cyl->node0->u, u1 = *cyl->noden->u;
    const double v0 = *cyl->node0->v, v1 = *cyl->noden->v;
    double P00[3], P10[3];
    nk_eval_srf_pt(u0, v0, cyl, P00);
    nk_eval_srf_pt(u1, v0, cyl, P10);
    // The axial parameter is the one along which z changes.
    const bool u_axial = std::fabs(P10[2] - P00[2]) > 1.0;
    // An arc at height 1 over the middle of the angle range.
    double Q0[2], Q1[2];
    const double za = u_axial ? u0 + (u1 - u0) / 3 : v0 + (v1 - v0) / 3;
    if (u_axial) {
        Q0[0] = Q1[0] = za, Q0[1] = v0 + 0.2 * (v1 - v0), Q1[1] = v0 + 0.6 * (v1 - v0);
    } else {
        Q0[1] = Q1[1] = za, Q0[0] = u0 + 0.2 * (u1 - u0), Q1[0] = u0 + 0.6 * (u1 - u0);
    }
    double S0[3];
    nk_eval_srf_pt(Q0[0], Q0[1], cyl, S0);
    ASSERT_NEAR(S0[2], 1.0, 1e-9);
    NK_CURVE* pc = nk_crv_line_t(0.0, 1.0, Q0, Q1, 2);
    NK_CURVE* c3 = nk_crv_line(A, B, 3);  // not read for modes 0 and 1
    double zs[2][2];
    for (int flip = 0; flip < 2; ++flip) {
        face->flipnorm = flip;
        for (int mode = 0; mode < 2; ++mode) {
            int none = -1, err = -1;
            NK_CURVE* off =
                nk_face_crv_offset(face, c3, pc, mode, nullptr, 0.5, 1e-6, 1e-6, &none, &err);
            ASSERT_NE(off, nullptr) << flip << mode;
            double od[2], P[3];
            nk_crv_domain(off, od);
            zs[flip][mode] = 0;
            for (int i = 0; i <= 20; ++i) {
                nk_eval_crv_pt(od[0] + (od[1] - od[0]) * i / 20, off, P);
                EXPECT_NEAR(std::hypot(P[0], P[1]), 2.0, 1e-6);
                EXPECT_NEAR(std::fabs(P[2] - 1.0), 0.5, 1e-6);
                zs[flip][mode] = P[2];
            }
            nk_free_crv(&off);
        }
    }
    // The two sides are the two circles; flipping the face swaps them.
    EXPECT_NEAR(zs[0][0] + zs[0][1], 2.0, 1e-6);
    EXPECT_NEAR(zs[1][0], zs[0][1], 1e-6);
    EXPECT_NEAR(zs[1][1], zs[0][0], 1e-6);
    face->flipnorm = 0;
    nk_free_crv(&c3);
    nk_free_crv(&pc);
    nk_free_face(&face);
}

TEST(nk_crv_ext_to_fbnd, LineOnSquareFaceReachesTheEdgeExactly)
{
    NkStart();
    NK_FACE* face = SquareFace();
    ASSERT_NE(face, nullptr);
    const double A[3] = {1, 1, 0}, B[3] = {2, 1.5, 0};
    struct Case {
        int end;
        double reach[3];
    };
    // From (2, 1.5) along (1, 0.5) to x = 4; back from (1, 1) to x = 0.
    const Case cases[] = {{1, {4, 2.5, 0}}, {0, {0, 0.5, 0}}};
    for (const Case& k : cases) {
        NK_CURVE* c = nk_crv_line(A, B, 3);
        double d0[2];
        nk_crv_domain(c, d0);
        ASSERT_EQ(nk_crv_ext_to_fbnd(face, &c, k.end, 1e-6, 1e-6, nullptr), 0) << k.end;
        double d[2], P[3], Q[3];
        nk_crv_domain(c, d);
        nk_eval_crv_pt(k.end ? d[1] : d[0], c, P);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(P[i], k.reach[i], 1e-9) << k.end;
        // The old part keeps its parameters; the new one continues them.
        if (k.end)
            EXPECT_EQ(d[0], d0[0]);
        else
            EXPECT_EQ(d[1], d0[1]);
        nk_eval_crv_pt(k.end ? d0[1] : d0[0], c, Q);
        const double* old_end = k.end ? B : A;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(Q[i], old_end[i], 1e-9);
        for (int i = 0; i <= 20; ++i) {
            nk_eval_crv_pt(d[0] + (d[1] - d[0]) * i / 20, c, P);
            EXPECT_NEAR(DistToLine(P, A, B), 0.0, 1e-9);
        }
        nk_free_crv(&c);
    }
    // An end outside the face: 2, unchanged; a bad end or no face: 1.
    const double C[3] = {3, 1, 0}, D[3] = {5, 1, 0};
    NK_CURVE* out = nk_crv_line(C, D, 3);
    NK_CURVE* keep = out;
    EXPECT_EQ(nk_crv_ext_to_fbnd(face, &out, 1, 1e-6, 1e-6, nullptr), 2);
    EXPECT_EQ(out, keep);
    EXPECT_EQ(out->nbs, 1);
    EXPECT_EQ(nk_crv_ext_to_fbnd(face, &out, 3, 1e-6, 1e-6, nullptr), 1);
    EXPECT_EQ(nk_crv_ext_to_fbnd(nullptr, &out, 0, 1e-6, 1e-6, nullptr), 1);
    EXPECT_EQ(out, keep);
    nk_free_crv(&out);
    nk_free_face(&face);
}

}  // namespace nk_half_tube_test
