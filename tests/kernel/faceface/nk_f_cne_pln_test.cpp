// Cone face against plane face: an oblique plane cuts an exact ellipse made
// of rational quadratic pieces projected through the apex, between the
// crossings on the cone's seam ruling.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_f_cne_pln_test {

namespace {
struct CnePln : ::testing::Test {
    void SetUp() override { NkStart(); }
};
}  // namespace

TEST_F(CnePln, ObliquePlaneCutsAnExactEllipse)
{
    // Radius 0.5 + z / 2 for z in [0, 2]; the plane z = 1 + x / 4.
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 2};
    int code = 0, err = 0;
    NK_FACE* K = nk_srf_to_face(nk_srf_cone(A, B, 0.5, 1.5, &code));
    ASSERT_TRUE(K);
    const double c0[3] = {-3, -3, 0.25}, c1[3] = {3, -3, 1.75}, c2[3] = {-3, 3, 0.25},
                 c3[3] = {3, 3, 1.75};
    NK_FACE* P = nk_srf_to_face(Bilinear(1, c0, c1, c2, c3, -3, 3, -3, 3));
    double ur[2], vr[2], S0[3];
    nk_srf_domain(K->srf, ur, vr);
    // The degree-2 direction is taken as the one around the axis; k then picks the matching entry
    // of uv, aIn, aOut and duv.
    const int k = K->srf->mu == 2 ? 0 : 1;  // the coordinate around the axis
    nk_eval_srf_pt(ur[0], vr[0], K->srf, S0);
    const double th = std::atan2(S0[1], S0[0]), c = std::cos(th);
    // Putting rho = 0.5 + z / 2 into z = 1 + rho c / 4 and solving for z gives this quotient; with
    // c = 1 it would be z = 9/7 and rho = 8/7, and 1 + (8/7) / 4 is 9/7 again.
    const double z = (1 + c / 8) / (1 - c / 8), rho = 0.5 + 0.5 * z;
    const double X[3] = {rho * c, rho * std::sin(th), z};
    double uv[2] = {0, 0}, Q[3], Su[3], Sv[3], Nk[3], T[3];
    ASSERT_TRUE(nk_pt_on_cne(K->srf, X, &uv[0], &uv[1], 1e-9, &err));
    nk_srf_norm_d1(uv[0], uv[1], K->srf, Q, Su, Sv, Nk);
    const double Np[3] = {-0.25, 0, 1};
    // The section runs at right angles to both normals; Np is not of unit length, so T is scaled
    // afterwards.
    nk_v_cross(Nk, Np, T);
    nk_v_scale(1.0 / nk_v_len(T, 3), T, T, 3);
    const double* rng = k == 0 ? ur : vr;
    const bool up = nk_v_dot(k == 0 ? Su : Sv, T, 3) > 0;
    // The seam point X has two parameter images on the cone, one at each end of the range around
    // the axis. The curve enters at the low end and leaves at the high end if T points along the
    // growing parameter, and the other way round if not.
    double aIn[2] = {uv[0], uv[1]}, aOut[2] = {uv[0], uv[1]}, duv[2] = {0, 0};
    aIn[k] = up ? rng[0] : rng[1];
    aOut[k] = up ? rng[1] : rng[0];
    duv[k] = up ? 1 : -1;
    // The plane's corners and ranges make its parameters equal to x and y.
    const double uvB[2] = {X[0], X[1]};
    NK_FFSEGD* r = nk_bld_ffsegd(nullptr, 2, 2, X, T, -1, 0, aIn, uvB, duv, nullptr, 0, 0, nullptr,
                                 nullptr, 0, 0, 0, 0);
    nk_bld_ffsegd(r, 2, 2, X, T, 1, 0, aOut, uvB, duv, nullptr, 0, 0, nullptr, nullptr, 0, 0, 0, 0);
    NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, K, P, r);
    NK_TEDL *ra = nullptr, *rb = nullptr;
    int vid = 2;
    const double ftol = 1e-5;
    nk_f_cne_pln(&vid, pair, ftol, &ra, &rb, &err);
    EXPECT_EQ(err, 0);
    ASSERT_TRUE(ra && rb);
    // A ring of one edge, closed in space: it starts and ends at the same vertex id.
    EXPECT_EQ(ra->next, ra);
    EXPECT_EQ(ra->V_id0, 2);
    EXPECT_EQ(ra->V_id1, 2);
    EXPECT_EQ(ra->lhs, 1);
    EXPECT_EQ(rb->lhs, -1);
    NK_CURVE* E = ra->te->edge;
    ASSERT_TRUE(E);
    double d[2];
    nk_crv_domain(E, d);
    double maxE = 0, maxA = 0, maxB = 0;
    for (int i = 0; i <= 64; ++i) {
        const double t = d[0] + (d[1] - d[0]) * i / 64.0;
        double Y[3], w[2], S[3];
        nk_eval_crv_pt(t, E, Y);
        maxE = std::fmax(maxE, std::fabs(std::hypot(Y[0], Y[1]) - (0.5 + 0.5 * Y[2])));
        maxE = std::fmax(maxE, std::fabs(Y[2] - 1 - 0.25 * Y[0]));
        nk_eval_crv_pt(t, ra->te->pedge, w);
        nk_eval_srf_pt(w[0], w[1], K->srf, S);
        // Dividing by sqrt(1 + 1/16) turns the height above the plane into the perpendicular
        // distance.
        maxA = std::fmax(maxA, std::fabs(S[2] - 1 - 0.25 * S[0]) / std::sqrt(1.0625));
        nk_eval_crv_pt(t, rb->te->pedge, w);
        nk_eval_srf_pt(w[0], w[1], P->srf, S);
        // Compared at the same t, so the plane's parameter curve must keep pace with the edge, not
        // just cover the same points.
        maxB = std::fmax(maxB, nk_v_dist(S, Y, 3));
    }
    EXPECT_LT(maxE, 1e-10);
    EXPECT_LT(maxA, ftol);
    EXPECT_LT(maxB, 1e-10);
    nk_free_tedls(&ra);
    nk_free_tedls(&rb);
    nk_free_ffseg_entry(&pair);
    nk_free((void**)&K);
    nk_free((void**)&P);
}

}  // namespace nk_f_cne_pln_test
