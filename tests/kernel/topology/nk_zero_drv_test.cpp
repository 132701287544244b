// The scalar functions whose zero sets are silhouettes, reflection lines
// and plane sections, checked point by point against the same quantities
// computed from the patch's own derivatives: on a plain patch on [0, 1]^2
// the functions are exact multiples of them; on rational patches they keep
// their signs and zeros.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"

namespace nk_zero_drv_test {

namespace {

struct NkZeroDrv : ::testing::Test {
    static void SetUpTestSuite()
    {
        static bool done = false;
        if (!done) nk_init();
        done = true;
    }
};

// A one-span plain patch of degrees (mu, mv) on [0, 1]^2 with fixed,
// irregular control points around a gently curved sheet.
NK_SURFACE* Patch(int mu, int mv)
{
    std::vector<double> P;
    for (int j = 0; j <= mv; j++)
        for (int i = 0; i <= mu; i++) {
            const double x = (double)i / mu, y = (double)j / mv;
            P.push_back(x + 0.1 * std::sin(3 * i + j));
            P.push_back(y + 0.1 * std::cos(i + 2 * j));
            P.push_back(0.3 * x * y + 0.2 * std::sin(i * j + 1.0));
        }
    int err = 0;
    NK_SURFACE* s = nk_bld_srf_arr(mu, 1, nullptr, mv, 1, nullptr, 0, 0, P.data(), 3, 0, &err);
    EXPECT_EQ(err, 0);
    return s;
}

double Value(NK_SURFACE* R, double u, double v)
{
    double x = 0;
    EXPECT_EQ(nk_eval_srf_pt(u, v, R, &x), 1);
    return x;
}

double Dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

TEST_F(NkZeroDrv, PlainPatchesExactly)
{
    const double V[3] = {0.3, -0.4, 0.8}, E[3] = {2, 1, 5};
    const double a[3] = {0, 0, 2}, b[3] = {1, 0, 1}, c = -0.25;
    const double A[3] = {0, 0, 1}, B[3] = {M_SQRT1_2, 0, M_SQRT1_2};
    const double P0[3] = {0.2, 0.1, 0.05}, N0[3] = {0.1, -0.3, 2};
    const int degrees[][2] = {{3, 3}, {1, 1}, {2, 3}};
    for (const auto& d : degrees) {
        NK_SURFACE* S = Patch(d[0], d[1]);
        ASSERT_NE(S, nullptr);
        NK_ZERO_SILHOUETTE along{{V[0], V[1], V[2]}, 0}, from{{E[0], E[1], E[2]}, 1};
        NK_ZERO_ISOCLINE iso{a, b, &c};
        NK_ZERO_PLANE pl{{P0[0], P0[1], P0[2]}, {N0[0], N0[1], N0[2]}};
        NK_SURFACE* Ra = nk_zero_fn_silhouette(S, &along);
        NK_SURFACE* Re = nk_zero_fn_silhouette(S, &from);
        NK_SURFACE* Ri = nk_zero_fn_isocline(S, &iso);
        NK_SURFACE* Rp = nk_zero_plane(S, &pl);
        ASSERT_TRUE(Ra && Re && Ri && Rp);
        EXPECT_EQ(Ra->dim, 1);
        const double f = d[0] * d[1];  // the degree factors the differences leave out
        for (int i = 0; i <= 4; i++)
            for (int j = 0; j <= 4; j++) {
                const double u = i / 4.0, v = j / 4.0;
                double X[3], Su[3], Sv[3], N[3], W[3];
                ASSERT_EQ(nk_eval_srf_d1(u, v, S, X, Su, Sv), 1);
                Cross(Su, Sv, N);
                for (int k = 0; k < 3; k++) W[k] = E[k] - X[k];
                EXPECT_NEAR(f * Value(Ra, u, v), Dot(N, V), 1e-12);
                EXPECT_NEAR(f * Value(Re, u, v), Dot(N, W), 1e-12);
                const double iso_want = 2 * Dot(N, A) * Dot(N, B) - (Dot(A, B) + c) * Dot(N, N);
                EXPECT_NEAR(f * f * Value(Ri, u, v), iso_want, 1e-12);
                EXPECT_NEAR(Value(Rp, u, v), Dot(N0, X) - Dot(N0, P0), 1e-12);
            }
        for (NK_SURFACE* R : {Ra, Re, Ri, Rp}) nk_free((void**)&R);
        nk_free((void**)&S);
    }
}

// A plane seen edge-on has no silhouette to trace but is all silhouette: the
// function vanishes identically; seen along its normal it has no zero.
TEST_F(NkZeroDrv, PlaneEdgeOnAndFaceOn)
{
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_SURFACE* S = nk_srf_pln_3pt(O, X, Y);
    NK_ZERO_SILHOUETTE edge{{1, 1, 0}, 0}, face{{0, 0, -2}, 0};
    NK_SURFACE* Re = nk_zero_fn_silhouette(S, &edge);
    NK_SURFACE* Rf = nk_zero_fn_silhouette(S, &face);
    ASSERT_TRUE(Re && Rf);
    for (NK_SNODE* r = Re->node0; r; r = r->vnext)
        for (NK_SNODE* p = r; p; p = p->unext) EXPECT_EQ(p->Pw[0], 0);
    for (NK_SNODE* r = Rf->node0; r; r = r->vnext)
        for (NK_SNODE* p = r; p; p = p->unext) EXPECT_LT(p->Pw[0], 0);
    nk_free((void**)&Re);
    nk_free((void**)&Rf);
    // Directions that do not normalise give no function.
    const double zero[3] = {0, 0, 0}, up[3] = {0, 0, 1}, one = 1;
    NK_ZERO_ISOCLINE bad{zero, up, &one};
    EXPECT_EQ(nk_zero_fn_isocline(S, &bad), nullptr);
    EXPECT_EQ(nk_zero_fn_silhouette(nullptr, &edge), nullptr);
    nk_free((void**)&S);
}

// The patches of a sphere are rational: the silhouette along z changes sign
// exactly where the normal turns horizontal, the one from an eye point where
// the normal turns across the line of sight, and the isocline with a = b = z
// and c = 1 is never positive, zero only where the normal is vertical.
TEST_F(NkZeroDrv, RationalSpherePatches)
{
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* sph = nk_srf_sphere(C, 2, &code);
    ASSERT_NE(sph, nullptr);
    const double z[3] = {0, 0, 1}, one = 1, eye[3] = {1, 1, 5};
    NK_ZERO_SILHOUETTE along{{0, 0, 1}, 0}, from{{eye[0], eye[1], eye[2]}, 1};
    NK_ZERO_ISOCLINE iso{z, z, &one};
    int patches = 0;
    for (NK_SNODE* row = sph->node0; row; row = nk_snode_next_knot(sph, row, 0))
        for (NK_SNODE* nd = row; nd; nd = nk_snode_next_knot(sph, nd, 1)) {
            sph->node = nd;
            int err = 0;
            NK_SURFACE* S = nk_srf_span_bez(sph, nullptr, &err);
            ASSERT_NE(S, nullptr);
            ASSERT_EQ(S->ratu, 1);
            // The same patch with homogeneous points gives the same functions.
            NK_SURFACE* hom = nk_srf_copy(S, nullptr);
            nk_srf_to_hom(hom);
            ASSERT_EQ(hom->ratu, -1);
            NK_SURFACE* Ra = nk_zero_fn_silhouette(S, &along);
            NK_SURFACE* Rp = nk_zero_fn_silhouette(hom, &along);
            NK_SURFACE* Re = nk_zero_fn_silhouette(S, &from);
            NK_SURFACE* Ri = nk_zero_fn_isocline(S, &iso);
            ASSERT_TRUE(Ra && Rp && Re && Ri);
            double dom[4];
            ASSERT_EQ(nk_domain(S, dom), 0);
            for (int i = 1; i <= 7; i++)
                for (int j = 1; j <= 7; j++) {
                    const double s = i / 8.0, t = j / 8.0;
                    const double u = dom[0] + s * (dom[2] - dom[0]), v = dom[1] + t * (dom[3] - dom[1]);
                    double X[3], N[3], W[3];
                    ASSERT_GE(nk_srf_pt_norm(u, v, S, X, N), 0);
                    for (int k = 0; k < 3; k++) W[k] = eye[k] - X[k];
                    const double ra = Value(Ra, s, t), re = Value(Re, s, t), ri = Value(Ri, s, t);
                    EXPECT_NEAR(Value(Rp, s, t), ra, 1e-12 * (1 + std::fabs(ra)));
                    if (std::fabs(N[2]) > 1e-9) {
                        EXPECT_EQ(ra > 0, N[2] > 0);
                    }
                    if (std::fabs(Dot(N, W)) > 1e-9) {
                        EXPECT_EQ(re > 0, Dot(N, W) > 0);
                    }
                    EXPECT_LE(ri, 1e-12);
                    if (std::fabs(N[2]) < 1 - 1e-6) {
                        EXPECT_LT(ri, 0);
                    }
                }
            for (NK_SURFACE* R : {Ra, Rp, Re, Ri, hom, S}) nk_free((void**)&R);
            ++patches;
        }
    EXPECT_GE(patches, 4);
    nk_free((void**)&sph);
}

// The parameter-space driver on the bilinear plane patch z = 0 over
// [0, 2] x [0, 1]: the section x = 0.5 gives one
// curve segment with its 3-D curve and its parameter curve on the surface;
// the header's surface and function slots are restored.
TEST_F(NkZeroDrv, ParameterSpaceDriverGivesBothCurves)
{
    std::vector<double> P = {0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 1, 0};
    int err = 0;
    NK_SURFACE* srf = nk_bld_srf_arr(1, 1, nullptr, 1, 1, nullptr, 0, 0, P.data(), 3, 0, &err);
    ASSERT_NE(srf, nullptr);
    NK_XSS_HEADER* xss = nk_bld_xss_header(nullptr, srf, 1e-7, 1e-6, nullptr, nullptr, nullptr);
    NK_ZERO_PLANE pl = {{0.5, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(nk_zero_set_eps(xss, nk_zero_plane, &pl, 1, &err), 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(xss->srfB, srf);
    EXPECT_EQ(xss->srfA, nullptr);
    ASSERT_NE(xss->cseg0, nullptr);
    EXPECT_EQ(xss->cseg0->next, xss->cseg0);
    NK_CURVE* c = xss->cseg0->crv;
    NK_CURVE* pc = xss->cseg0->pcrvA;
    EXPECT_EQ(xss->cseg0->pcrvB, nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(pc, nullptr);
    double dom[2], pdom[2];
    nk_crv_domain(c, dom);
    nk_crv_domain(pc, pdom);
    double ud[2], vd[2];
    nk_srf_domain(srf, ud, vd);
    for (int i = 0; i <= 10; ++i) {
        double X[3], uv[2], S[3];
        nk_eval1_0(dom[0] + (dom[1] - dom[0]) * i / 10, c, X);
        EXPECT_NEAR(X[0], 0.5, 1e-9);
        EXPECT_NEAR(X[2], 0.0, 1e-12);
        nk_eval1_0(pdom[0] + (pdom[1] - pdom[0]) * i / 10, pc, uv);
        nk_eval2_0(uv[0], uv[1], srf, S);
        EXPECT_NEAR(S[0], 0.5, 1e-6);
    }
    nk_free((void**)&xss);
    nk_free((void**)&srf);
}

}  // namespace

}  // namespace nk_zero_drv_test
