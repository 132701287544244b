// The fillet drivers: their checks, the ownership of the faces when no
// fillet results, and the planar end patches of a fillet surface.
#include <gtest/gtest.h>

#include "tests/nk/nk_face_fixture.h"

namespace nk_fillet_test {

TEST(nk_fillet, EndPatchesContinueTheSurfaceAtEachCorner)
{
    NkStart();
    // (u, v, 0) over [0, 2] x [0, 3]; d = 1.
    const double O[3] = {0, 0, 0}, U[3] = {2, 0, 0}, V[3] = {0, 3, 0};
    NK_SURFACE* srf = nk_srf_pln_3pt(O, U, V);
    struct Case {
        int corner;
        double P0[3], P1[3], P2[3];  // patch corner, its u side end, its v side end
    };
    const Case cases[] = {
        {0, {0, -3, 0}, {-10, -3, 0}, {0, 3, 0}},
        {1, {2, -3, 0}, {12, -3, 0}, {2, 3, 0}},
        {2, {2, 0, 0}, {12, 0, 0}, {2, 6, 0}},
        {3, {0, 0, 0}, {-10, 0, 0}, {0, 6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        NK_SURFACE* patch = nk_fillet_end_piece(srf, c.corner, 1.0);
        ASSERT_NE(patch, nullptr);
        double dom[4], P[3];
        ASSERT_EQ(nk_domain(patch, dom), 0);
        const double* want[3] = {c.P0, c.P1, c.P2};
        const double uv[3][2] = {{dom[0], dom[1]}, {dom[2], dom[1]}, {dom[0], dom[3]}};
        for (int k = 0; k < 3; ++k) {
            nk_eval2_0(uv[k][0], uv[k][1], patch, P);
            EXPECT_LT(nk_v_dist(P, want[k], 3), 1e-12) << k;
        }
        nk_free((void**)&patch);
    }
    EXPECT_EQ(nk_fillet_end_piece(srf, 4, 1.0), nullptr);
    EXPECT_EQ(nk_fillet_end_piece(nullptr, 0, 1.0), nullptr);
    nk_free((void**)&srf);

    // A side collapsed to a point has no u direction at its corners.
    NK_SURFACE* fan = MakeSurface(3, 0, 1, 1, 0, {0, 1}, {0, 1},
                                  {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0});
    EXPECT_EQ(nk_fillet_end_piece(fan, 0, 1.0), nullptr);
    NK_SURFACE* patch = nk_fillet_end_piece(fan, 3, 1.0);
    EXPECT_NE(patch, nullptr);
    nk_free((void**)&patch);
    nk_free((void**)&fan);
}

TEST(nk_fillet, FaceFilletChecksItsInput)
{
    NkStart();
    NK_FACE* A = FaceF(false);
    NK_FACE* B = FaceF(false);
    void* out = (void*)1;
    struct Case {
        const char* name;
        double dA, dB, radius, angle;
    };
    const Case bad[] = {
        {"offset within twice the radius", 8, 20, 5, 1},
        {"second offset within", 20, -10, 5, 1},
        {"zero radius", 20, 20, 0, 1},
        {"zero angle", 20, 20, 5, 0},
        {"not a number", std::nan(""), 20, 5, 1},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nk_fillet_faces(&A, c.dA, &B, c.dB, 1, 0, c.radius, c.angle, &out), -1);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(nk_fillet_faces(&A, 20, &B, 20, 0, 0, 5, 1, nullptr), -1);
    NK_FACE* none = nullptr;
    EXPECT_EQ(nk_fillet_faces(&A, 20, &none, 20, 0, 0, 5, 1, &out), -1);

    // No fillet: mode 1 keeps the faces, mode 2 frees them.
    EXPECT_EQ(nk_fillet_faces(&A, 20, &B, -20, 0, 1, 5, 1, &out), -2);
    EXPECT_NE(A, nullptr);
    EXPECT_NE(B, nullptr);
    EXPECT_EQ(nk_fillet_faces(&A, 20, &B, -20, 1, 0, 5, 1, &out), -2);
    EXPECT_EQ(A, nullptr);
    EXPECT_EQ(B, nullptr);
    EXPECT_EQ(out, nullptr);
}

TEST(nk_fillet, EdgeFilletNeedsTwoFacesAndRoom)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {1, 2, 3};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    ASSERT_NE(box, nullptr);
    NK_TEDGE* te = box->face0->bnd0->te0;
    ASSERT_NE(te->twin, nullptr);
    void* out = (void*)1;
    EXPECT_EQ(nk_fillet_edge(te, 0.2, 0, 0.1, 1, nullptr), -1);
    EXPECT_EQ(nk_fillet_edge(nullptr, 0.5, 0, 0.1, 1, &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(nk_fillet_edge(te, 0.2, 0, 0.1, 1, &out), -1);
    EXPECT_EQ(nk_fillet_edge(te, 0.5, 0, 0.1, 0, &out), -1);
    NK_FACE* face = FaceF(false);
    EXPECT_EQ(nk_fillet_edge(face->bnd0->te0, 0.5, 0, 0.1, 1, &out), -1);  // no twin
    nk_free((void**)&face);
    // Both faces are found and the edge's sides measured: the fillet is
    // one face, and the shell is left as it was.
    EXPECT_EQ(nk_fillet_edge(te, 0.5, 0, 0.1, 1, &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(nk_ob_rec(out), NK_FACE_ID);
    nk_free(&out);
    EXPECT_EQ(nk_check(box), 0);
    nk_free((void**)&box);
}

}  // namespace nk_fillet_test
