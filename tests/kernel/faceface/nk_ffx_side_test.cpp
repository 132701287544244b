// Face normals with the face's flip, and the side tests at boundary points:
// first-order answers, curvature ties, and a tie at a sphere's pole.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kernel/nk.h"

namespace nk_ffx_side_test {

namespace {

struct NkFfxSide : ::testing::Test {
    static void SetUpTestSuite()
    {
        static const int done = nk_init();
        (void)done;
    }
};

NK_FACE* Face(NK_SURFACE* s, int flip)
{
    return nk_bld_face(nullptr, nullptr, nullptr, s, flip, 0, nullptr);
}

TEST_F(NkFfxSide, PlaneFirstOrderAndTies)
{
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_FACE* F = Face(nk_srf_pln_3pt(O, X, Y), 0);
    NK_FACE* G = Face(nk_srf_pln_3pt(O, X, Y), 1);
    const double uv[2] = {0.5, 0.5};
    double P[3], N[3], M[3];
    ASSERT_GE(nk_face_nrm(uv[0], uv[1], F, P, N), 0);
    ASSERT_GE(nk_face_nrm(uv[0], uv[1], G, P, M), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(M[k], -N[k]);
    EXPECT_EQ(nk_face_nrm(0, 0, nullptr, P, N), -1);
    const double p[3] = {1, 0, 0}, q[3] = {0, 1, 0}, up[3] = {0, 0, 1};
    int err = 0;
    // (p x N) . q decides; the flipped face answers the other way.
    const int a = nk_ffx_side_one(0, p, q, F, F, F, uv, uv, uv, &err);
    const int b = nk_ffx_side_one(0, p, q, G, G, G, uv, uv, uv, &err);
    EXPECT_NE(a, b);
    EXPECT_EQ(err, 0);
    // q along the normal: a tie, decided by equal (zero) curvatures.
    double qn[3];
    nk_v_scale(N[2] > 0 ? 1 : -1, up, qn, 3);
    EXPECT_EQ(nk_ffx_side_one(1, p, qn, F, F, F, uv, uv, uv, &err), 1);
    EXPECT_EQ(nk_ffx_side_one(0, p, qn, F, F, F, uv, uv, uv, &err), 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(nk_ffx_side_one(0, p, q, F, F, nullptr, uv, uv, uv, &err), 1);
    EXPECT_EQ(nk_ffx_side_two(0, p, q, qn, F, F, nullptr, uv, uv, uv, &err), 1);
    nk_free((void**)&F);
    nk_free((void**)&G);
}

TEST_F(NkFfxSide, TieAtSpherePoleIsAnError)
{
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_FACE* F = Face(nk_srf_sphere(C, 1, &code), 0);
    ASSERT_NE(F->srf, nullptr);
    double d[4];
    nk_domain(F->srf, d);
    double uv[2] = {0, 0};
    bool found = false;
    for (double u : {d[0], d[1]})
        for (double v : {d[2], d[3]})
            if (!found && nk_srf_uv_pole(F->srf, u, v) != 0) {
                uv[0] = u;
                uv[1] = v;
                found = true;
            }
    ASSERT_TRUE(found);
    double P[3], N[3], p[3], q[3], r[3], T[3];
    ASSERT_GE(nk_face_nrm(uv[0], uv[1], F, P, N), 0);
    const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    nk_v_cross(N, std::abs(N[0]) < 0.9 ? X : Y, p);
    nk_v_scale(1 / nk_v_len(p, 3), p, p, 3);
    nk_v_cross(N, p, T);
    nk_v_scale(-1, T, q, 3);  // (p x q) . N < 0
    nk_v_scale(-1, N, r, 3);  // along -N: the first-order products vanish
    int err = 0;
    EXPECT_EQ(nk_ffx_side_two(1, p, q, r, F, F, F, uv, uv, uv, &err), 0);
    EXPECT_NE(err, 0);
    nk_free((void**)&F);
}

}  // namespace

}  // namespace nk_ffx_side_test
