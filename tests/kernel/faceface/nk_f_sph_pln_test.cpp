// Sphere face against plane face: a circle inside both faces becomes one
// closed edge pair; a latitude circle through the sphere's seam is cut at
// its crossing records and gets exact parameter lines on both surfaces.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_f_sph_pln_test {

namespace {
struct SphPln : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// The square [-2, 2]^2 of the plane through O spanned by unit e1, e2, on
// the parameters of those axes.
NK_FACE* PlaneFace(const double* O, const double* e1, const double* e2)
{
    double c[4][3];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            c[i][k] = O[k] + (i & 1 ? 2 : -2) * e1[k] + (i & 2 ? 2 : -2) * e2[k];
    return nk_srf_to_face(Bilinear(1, c[0], c[1], c[2], c[3], -2, 2, -2, 2));
}

NK_FACE* UnitSphereFace()
{
    const double C[3] = {0, 0, 0};
    int code = 0;
    return nk_srf_to_face(nk_srf_sphere(C, 1, &code));
}

// Largest distance of the surface image of a pedge from the circle (C,
// axis N, radius r), and of the edge itself, over samples.
void CircleDev(NK_CURVE* crv, NK_SURFACE* srf, const double* C, const double* N, double r,
               double* dev)
{
    auto off = [C, N, r](const double* P) {
        double d[3], q[3];
        nk_v_sub(P, C, d, 3);
        const double a = nk_v_dot(d, N, 3);
        nk_v_add_sc(d, -a, N, q, 3);
        return std::fmax(std::fabs(a), std::fabs(nk_v_len(q, 3) - r));
    };
    *dev = CurveMax(crv, srf, off, nullptr, 40);
}

int RingLen(NK_TEDL* r)
{
    int n = 0;
    for (NK_TEDL* p = r; p && (n == 0 || p != r); p = p->next)
        ++n;
    return n;
}
}  // namespace

TEST_F(SphPln, CircleInsideBothFacesIsOneClosedEdge)
{
    NK_FACE* S = UnitSphereFace();
    // The seam meridian lies in y = 0 (z >= 0): the plane y = 0.8 misses it.
    const double O[3] = {0, 0.8, 0}, e1[3] = {0, 0, 1}, e2[3] = {1, 0, 0};
    NK_FACE* P = PlaneFace(O, e1, e2);
    NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, S, P, nullptr);
    NK_TEDL *ra = nullptr, *rb = nullptr;
    int vid = 7, err = 0;
    const double ftol = 1e-5;
    EXPECT_EQ(nk_f_sph_pln(&vid, pair, ftol, &ra, &rb, &err), 1);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(RingLen(ra), 1);
    ASSERT_EQ(RingLen(rb), 1);
    EXPECT_EQ(vid, 8);
    for (NK_TEDL* e : {ra, rb}) {
        EXPECT_EQ(e->V_id0, 8);
        EXPECT_EQ(e->V_id1, 8);
        EXPECT_EQ(e->lhs, 1);
        EXPECT_EQ(e->rhs, -1);
    }
    EXPECT_EQ(rb->te->twin, ra->te);
    EXPECT_EQ(rb->te->edge, nullptr);
    const double N[3] = {0, 1, 0};
    double dev;
    CircleDev(ra->te->edge, nullptr, O, N, 0.6, &dev);
    EXPECT_LT(dev, 1e-12);
    // Fitted on the sphere, exact on the plane.
    EXPECT_EQ(ra->te->pe_tol, ftol);
    CircleDev(ra->te->pedge, S->srf, O, N, 0.6, &dev);
    EXPECT_LT(dev, ftol);
    EXPECT_EQ(rb->te->pe_tol, 0.0);
    CircleDev(rb->te->pedge, P->srf, O, N, 0.6, &dev);
    EXPECT_LT(dev, 1e-12);
    nk_free_tedls(&ra);
    nk_free_tedls(&rb);
    // The plane y = 1.2 misses the sphere, y = 1 touches it: no edge.
    for (double z : {1.2, 1.0}) {
        const double O2[3] = {0, z, 0};
        NK_FACE* Q = PlaneFace(O2, e1, e2);
        pair->fB = Q;
        EXPECT_EQ(nk_f_sph_pln(&vid, pair, ftol, &ra, &rb, &err), 1);
        EXPECT_EQ(ra, nullptr) << z;
        nk_free((void**)&Q);
    }
    nk_free_ffseg_entry(&pair);
    nk_free((void**)&S);
    nk_free((void**)&P);
}

// The plane x = 0.8 cuts the latitude circle of radius 0.6 about the pole
// axis x; the seam meridian (y = 0, z >= 0) meets it at (0.8, 0, 0.6), where
// the curve leaves one side of the seam and enters the other.
TEST_F(SphPln, LatitudeCircleThroughTheSeamGetsParameterLines)
{
    NK_FACE* S = UnitSphereFace();
    const double O[3] = {0.8, 0, 0}, e1[3] = {0, 1, 0}, e2[3] = {0, 0, 1};
    NK_FACE* P = PlaneFace(O, e1, e2);
    int err = 0;
    NK_SRF_ANA* a = nk_srf_ana_get(S->srf, &err);
    ASSERT_TRUE(a);
    const int k = a->sph.code == 1 ? 0 : 1;  // the coordinate around the axis
    const double X[3] = {0.8, 0, 0.6}, T[3] = {0, 1, 0};
    double uv[2], Su[3], Sv[3], Q[3], Nq[3];
    ASSERT_TRUE(nk_pt_on_sph(S->srf, X, &uv[0], &uv[1], 1e-9, &err));
    nk_srf_norm_d1(uv[0], uv[1], S->srf, Q, Su, Sv, Nq);
    double ur[2], vr[2];
    nk_srf_domain(S->srf, ur, vr);
    const double* rng = k == 0 ? ur : vr;
    const bool up = nk_v_dot(k == 0 ? Su : Sv, T, 3) > 0;
    double uvIn[2] = {uv[0], uv[1]}, uvOut[2] = {uv[0], uv[1]};
    uvIn[k] = up ? rng[0] : rng[1];
    uvOut[k] = up ? rng[1] : rng[0];
    double duv[2] = {0, 0};
    duv[k] = up ? 1 : -1;
    const double uvB[2] = {0, 0.6};
    NK_FFSEGD* r = nk_bld_ffsegd(nullptr, 3, 3, X, T, -1, 0, uvIn, uvB, duv, nullptr, 0, 0,
                                 nullptr, nullptr, 0, 0, 0, 0);
    nk_bld_ffsegd(r, 3, 3, X, T, 1, 0, uvOut, uvB, duv, nullptr, 0, 0, nullptr, nullptr, 0, 0, 0,
                  0);
    NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, S, P, r);
    NK_TEDL *ra = nullptr, *rb = nullptr;
    int vid = 3;
    const double ftol = 1e-5;
    nk_f_sph_pln(&vid, pair, ftol, &ra, &rb, &err);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(RingLen(ra), 1);
    EXPECT_EQ(vid, 3);
    EXPECT_EQ(ra->V_id0, 3);
    EXPECT_EQ(ra->V_id1, 3);
    EXPECT_EQ(ra->lhs, 1);
    EXPECT_EQ(rb->lhs, -1);
    EXPECT_EQ(ra->te->pe_tol, 0.0);
    EXPECT_EQ(rb->te->pe_tol, 0.0);
    const double N[3] = {1, 0, 0};
    double dev;
    CircleDev(ra->te->edge, nullptr, O, N, 0.6, &dev);
    EXPECT_LT(dev, 1e-12);
    CircleDev(ra->te->pedge, S->srf, O, N, 0.6, &dev);
    EXPECT_LT(dev, 1e-12);
    CircleDev(rb->te->pedge, P->srf, O, N, 0.6, &dev);
    EXPECT_LT(dev, 1e-12);
    // The sphere pcurve is a line of constant latitude from seam to seam.
    double d[2], a0[2], a1[2];
    nk_crv_domain(ra->te->pedge, d);
    nk_eval_crv_pt(d[0], ra->te->pedge, a0);
    nk_eval_crv_pt(d[1], ra->te->pedge, a1);
    EXPECT_EQ(a0[k], uvIn[k]);
    EXPECT_EQ(a1[k], uvOut[k]);
    EXPECT_NEAR(a0[1 - k], uv[1 - k], 1e-12);
    EXPECT_NEAR(a1[1 - k], uv[1 - k], 1e-12);
    nk_free_tedls(&ra);
    nk_free_tedls(&rb);
    nk_free_ffseg_entry(&pair);
    nk_free((void**)&S);
    nk_free((void**)&P);
}

}  // namespace nk_f_sph_pln_test
