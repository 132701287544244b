// Offsets of surfaces: exact planes, cylinders and spheres, collapses that
// fall through to the approximations, and the callback fit of a general
// surface checked against its true offset.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "kernel/nk_eval_fixture.h"

namespace nk_srf_off_test {

namespace {

// Largest |f(P)| over a grid of the surface's points.
template <class F>
double GridMax(NK_SURFACE* s, F f, int n = 12)
{
    double worst = 0.0;
    const double u0 = *s->node0->u, u1 = *s->noden->u, v0 = *s->node0->v, v1 = *s->noden->v;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            double P[3] = {0, 0, 0};
            const double u = u0 + (u1 - u0) * i / n, v = v0 + (v1 - v0) * j / n;
            EXPECT_GE(nk_eval_srf_pt(u, v, s, P), 0);
            worst = std::fmax(worst, std::fabs(f(P, u, v)));
        }
    return worst;
}

}  // namespace

TEST(nk_srf_off, AnalyticSurfacesOffsetExactly)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_SURFACE* pln = nk_srf_pln_3pt(O, X, Y);
    ASSERT_NE(pln, nullptr);
    double N[3], P[3];
    nk_srf_pt_norm(0.5, 0.5, pln, P, N);
    for (double d : {2.0, -0.5}) {
        int err = -1;
        NK_SURFACE* off = nk_srf_off(pln, d, 1e-6, 0, &err);
        ASSERT_NE(off, nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_LT(GridMax(off, [&](const double* Q, double u, double v) {
                      double S[3];
                      nk_eval_srf_pt(u, v, pln, S);
                      nk_v_add_sc(S, d, N, S, 3);
                      return nk_v_dist(S, Q, 3);
                  }),
                  1e-12);
        nk_free_srf(&off);
    }
    nk_free_srf(&pln);

    int code = 0;
    NK_SURFACE* sph = nk_srf_sphere(O, 2, &code);
    ASSERT_NE(sph, nullptr);
    int err = -1;
    NK_SURFACE* big = nk_srf_off(sph, 1, 1e-6, 0, &err);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(big->nu, sph->nu);
    EXPECT_EQ(big->nv, sph->nv);
    EXPECT_LT(GridMax(big, [&](const double* Q, double, double) { return nk_v_len(Q, 3) - 3; }),
              1e-12);
    nk_free_srf(&big);
    EXPECT_EQ(nk_srf_off_sph(sph, -2, &err), nullptr);  // radius 0
    EXPECT_EQ(nk_srf_off_cyl(sph, 1, &err), nullptr);   // not a cylinder

    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 10};
    NK_SURFACE* cyl = nk_srf_cyl(A, B, 5, &code);
    ASSERT_NE(cyl, nullptr);
    NK_SURFACE* thin = nk_srf_off(cyl, -2, 1e-6, 0, &err);
    ASSERT_NE(thin, nullptr);
    EXPECT_LT(GridMax(thin, [&](const double* Q, double, double) { return std::hypot(Q[0], Q[1]) - 3; }),
              1e-12);
    EXPECT_LT(GridMax(thin, [&](const double* Q, double, double) {
                  return std::fmin(std::fabs(Q[2]), std::fabs(Q[2] - 10)) *
                         (Q[2] < -1e-12 || Q[2] > 10 + 1e-12);
              }),
              1e-12);
    nk_free_srf(&thin);
    EXPECT_EQ(nk_srf_off_cyl(cyl, -5, &err), nullptr);
    nk_free_srf(&cyl);
    nk_free_srf(&sph);
}

TEST(nk_srf_off, GeneralSurfaceIsFittedToItsOffset)
{
    NkStart();
    // A bicubic bump over [0, 3]^2.
    std::vector<double> pts;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            pts.push_back(i);
            pts.push_back(j);
            pts.push_back((i == 1 || i == 2) && (j == 1 || j == 2) ? 1.0 : 0.0);
        }
    NK_SURFACE* s = MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, pts);
    ASSERT_NE(s, nullptr);
    const double d = 0.3, tol = 1e-4;
    int err = -1;
    NK_SURFACE* off = nk_srf_off(s, d, tol, 3, &err);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(err, 0);
    // Compare with S + d n at the same parameters; the fit is refined until
    // its halfway samples lie within tol, so points elsewhere stay within a
    // few times that.
    EXPECT_LT(GridMax(off, [&](const double* Q, double u, double v) {
                  double S[3], N[3];
                  nk_srf_pt_norm(u, v, s, S, N);
                  nk_v_add_sc(S, d, N, S, 3);
                  return nk_v_dist(S, Q, 3);
              }),
              3 * tol);
    nk_free_srf(&off);
    // The input is not changed: still an exact bicubic bump.
    double P[3];
    nk_eval_srf_pt(0.5, 0.5, s, P);
    EXPECT_NEAR(P[2], 0.5625, 1e-12);
    nk_free_srf(&s);
}

TEST(nk_srf_lsq, PlaneFitsInOnePassAndBumpOffsetToTolerance)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {2, 0, 1}, Y[3] = {0, 3, 0};
    NK_SURFACE* pln = nk_srf_pln_3pt(O, X, Y);
    double maxerr = -1, avgerr = -1;
    int count = 0, code = -1;
    NK_SURFACE* fit = nk_srf_lsq(pln, nullptr, nullptr, 0, 0, 0, 1e-6, &maxerr, &avgerr, &count,
                                 &code);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fit->mu, 3);
    EXPECT_EQ(fit->nu, 1);  // no refinement
    EXPECT_LT(maxerr, 1e-9);
    EXPECT_GT(count, 0);
    nk_free_srf(&fit);
    // Without a tolerance one fit is made and nothing measured.
    fit = nk_srf_lsq(pln, nullptr, nullptr, 0.5, 0, 0, 0, &maxerr, &avgerr, &count, &code);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(count, 0);
    nk_free_srf(&fit);
    nk_free_srf(&pln);

    // The bump's offset by least squares (nk_srf_off with nfit 0).
    std::vector<double> pts;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            pts.insert(pts.end(), {(double)i, (double)j,
                                   (i == 1 || i == 2) && (j == 1 || j == 2) ? 1.0 : 0.0});
    NK_SURFACE* s = MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, pts);
    int err = -1;
    const double d = 0.3, tol = 1e-3;
    NK_SURFACE* off = nk_srf_off(s, d, tol, 0, &err);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(err, 0);
    // Every exact offset point lies within the tolerance of the fit.
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            double u = i / 8.0, v = j / 8.0, S[3], N[3], F[3];
            nk_srf_pt_norm(u, v, s, S, N);
            nk_v_add_sc(S, d, N, S, 3);
            if (nk_srf_foot_iter(off, S, &u, &v, F) == 0) {
                EXPECT_LT(nk_v_dist(S, F, 3), tol);
            }
        }
    nk_free_srf(&off);
    nk_free_srf(&s);
}

}  // namespace nk_srf_off_test
