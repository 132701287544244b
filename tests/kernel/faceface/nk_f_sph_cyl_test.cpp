// Sphere face against cylinder face: a sphere centred on the axis of a
// narrower cylinder meets it in two circles; a piece is built on the circle
// its crossing lies on, with an exact parameter line on the cylinder. A
// crossing on neither circle ends the pair; an off-axis sphere is declined.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_f_sph_cyl_test {

namespace {
struct SphCyl : ::testing::Test {
    void SetUp() override { NkStart(); }
};

NK_FACE* SphereFace(const double* C, double R)
{
    int code = 0;
    return nk_srf_to_face(nk_srf_sphere(C, R, &code));
}

NK_FACE* CylFace(double r)
{
    const double A[3] = {0, 0, -2}, B[3] = {0, 0, 2};
    int code = 0;
    return nk_srf_to_face(nk_srf_cyl(A, B, r, &code));
}

// Largest distance from the circle of radius r in the plane z = h about
// the z axis.
double CircleDev(NK_CURVE* crv, NK_SURFACE* srf, double h, double r)
{
    double d[2], dev = 0;
    nk_crv_domain(crv, d);
    for (int i = 0; i <= 40; ++i) {
        const double t = d[0] + (d[1] - d[0]) * i / 40.0;
        double P[3], uv[2];
        if (srf) {
            nk_eval_crv_pt(t, crv, uv);
            nk_eval_srf_pt(uv[0], uv[1], srf, P);
        } else {
            nk_eval_crv_pt(t, crv, P);
        }
        dev = std::fmax(dev, std::fmax(std::fabs(P[2] - h), std::fabs(std::hypot(P[0], P[1]) - r)));
    }
    return dev;
}
}  // namespace

TEST_F(SphCyl, CoaxialSphereCutsTwoCirclesOnePieceEach)
{
    const double O[3] = {0, 0, 0};
    NK_FACE* S = SphereFace(O, 1);
    NK_FACE* C = CylFace(0.6);
    int err = 0;
    // Entry and exit on the circle z = -0.8 where it meets the cylinder's
    // seam ruling, on both sides of the seam.
    double ur[2], vr[2], S0[3];
    nk_srf_domain(C->srf, ur, vr);
    nk_eval_srf_pt(ur[0], vr[0], C->srf, S0);
    const double th = std::atan2(S0[1], S0[0]);
    const double X[3] = {0.6 * std::cos(th), 0.6 * std::sin(th), -0.8};
    const double T[3] = {-std::sin(th), std::cos(th), 0};
    NK_SRF_ANA* b = nk_srf_ana_get(C->srf, &err);
    ASSERT_TRUE(b);
    const int k = b->cyl.code == 1 ? 1 : 0;
    double uvA[2] = {0, 0}, uvB[2] = {0, 0}, Q[3], Su[3], Sv[3], N[3];
    ASSERT_TRUE(nk_pt_on_sph(S->srf, X, &uvA[0], &uvA[1], 1e-9, &err));
    ASSERT_TRUE(nk_pt_on_cyl(C->srf, X, &uvB[0], &uvB[1], 1e-9, &err));
    nk_srf_norm_d1(uvB[0], uvB[1], C->srf, Q, Su, Sv, N);
    const double* rng = k == 0 ? ur : vr;
    const bool up = nk_v_dot(k == 0 ? Su : Sv, T, 3) > 0;
    double bIn[2] = {uvB[0], uvB[1]}, bOut[2] = {uvB[0], uvB[1]};
    bIn[k] = up ? rng[0] : rng[1];
    bOut[k] = up ? rng[1] : rng[0];
    NK_FFSEGD* r = nk_bld_ffsegd(nullptr, 4, 4, X, T, -1, 0, uvA, bIn, nullptr, nullptr, 0, 0,
                                 nullptr, nullptr, 0, 0, 0, 0);
    nk_bld_ffsegd(r, 4, 4, X, T, 1, 0, uvA, bOut, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0,
                  0, 0);
    NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, S, C, r);
    NK_TEDL *ra = nullptr, *rb = nullptr;
    int vid = 4;
    const double ftol = 1e-5;
    EXPECT_EQ(nk_f_sph_cyl(&vid, pair, ftol, &ra, &rb, &err), 1);
    EXPECT_EQ(err, 0);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->next, ra);
    EXPECT_EQ(ra->V_id0, 4);
    EXPECT_EQ(ra->V_id1, 4);
    EXPECT_EQ(ra->lhs, 1);
    EXPECT_EQ(rb->lhs, -1);
    EXPECT_LT(CircleDev(ra->te->edge, nullptr, -0.8, 0.6), 1e-12);
    EXPECT_EQ(rb->te->pe_tol, 0.0);
    EXPECT_LT(CircleDev(rb->te->pedge, C->srf, -0.8, 0.6), 1e-12);
    EXPECT_EQ(ra->te->pe_tol, ftol);
    EXPECT_LT(CircleDev(ra->te->pedge, S->srf, -0.8, 0.6), ftol);
    nk_free_tedls(&ra);
    nk_free_tedls(&rb);
    // A crossing on neither circle ends the pair with nothing built.
    for (NK_FFSEGD* p : {r, r->next})
        p->P[2] = 0.1;
    EXPECT_EQ(nk_f_sph_cyl(&vid, pair, ftol, &ra, &rb, &err), 1);
    EXPECT_EQ(ra, nullptr);
    nk_free_ffseg_entry(&pair);
    // A sphere off the axis crossing the cylinder: declined.
    const double O2[3] = {0.5, 0, 0};
    NK_FACE* S2 = SphereFace(O2, 0.5);
    pair = nk_bld_ffseg_entry(nullptr, S2, C, nullptr);
    EXPECT_EQ(nk_f_sph_cyl(&vid, pair, ftol, &ra, &rb, &err), 0);
    EXPECT_EQ(ra, nullptr);
    nk_free_ffseg_entry(&pair);
    nk_free((void**)&S);
    nk_free((void**)&S2);
    nk_free((void**)&C);
}

}  // namespace nk_f_sph_cyl_test
