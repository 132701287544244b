// The rolling-ball fillet between faces: the floor and wall squares meeting
// at a right angle (the quarter cylinder, its rails and both faces trimmed
// back), mode 1 leaving the faces alone, the fillets on the edges of a box,
// and the curve comparison the trimming relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "kernel/objects/nk_o_int.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_topo_fixture.h"

namespace nk_fil_sh_test {

namespace {

// Area of a face by Gauss quadrature of |Su x Sv| over its surface's
// parameter rectangle (an untrimmed face).
double SurfaceArea(NK_SURFACE* srf)
{
    static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                                0.5384693101056831, 0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};
    double ud[2], vd[2];
    nk_srf_domain(srf, ud, vd);
    const int n = 16;
    double area = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int a = 0; a < 5; ++a)
                for (int b = 0; b < 5; ++b) {
                    const double hu = (ud[1] - ud[0]) / n, hv = (vd[1] - vd[0]) / n;
                    const double u = ud[0] + hu * (i + 0.5 + 0.5 * x[a]);
                    const double v = vd[0] + hv * (j + 0.5 + 0.5 * x[b]);
                    double S[3][3], N[3];
                    double* D[3] = {S[0], S[1], S[2]};
                    nk_eval2(u, v, srf, 1, 1, D);
                    nk_v_cross(S[1], S[2], N);
                    area += 0.25 * hu * hv * w[a] * w[b] * nk_v_len(N, 3);
                }
    return area;
}

// Area of a face on an affine plane: the shoelace sum of its loops'
// parameter curves, finely sampled, times |Su x Sv|.
double PlanarFaceArea(NK_FACE* face)
{
    double uv_area = 0.0;
    NK_BOUNDARY* b = face->bnd0;
    do {
        NK_TEDGE* te = b->te0;
        do {
            double d[2];
            nk_domain(te->pedge, d);
            const int n = 200;
            double p[2], q[2];
            nk_eval1_0(d[0], te->pedge, p);
            for (int i = 1; i <= n; ++i) {
                nk_eval1_0(d[0] + (d[1] - d[0]) * i / n, te->pedge, q);
                uv_area += 0.5 * (p[0] * q[1] - p[1] * q[0]);
                p[0] = q[0];
                p[1] = q[1];
            }
            te = te->next;
        } while (te != b->te0);
        b = b->next;
    } while (b != face->bnd0);
    double ud[2], vd[2], S[3][3], N[3];
    double* D[3] = {S[0], S[1], S[2]};
    nk_srf_domain(face->srf, ud, vd);
    nk_eval2(ud[0], vd[0], face->srf, 1, 1, D);
    nk_v_cross(S[1], S[2], N);
    return std::fabs(uv_area) * nk_v_len(N, 3);
}

int FaceCount(NK_FACE* f)
{
    int n = 0;
    for (NK_FACE* g = f; g; g = g->next) {
        ++n;
        if (g->next == f)
            break;
    }
    return n;
}

// Floor [0,10]^2 on z = 0 (normal +z) and wall on x = 0 over y, z in
// [0,10] (normal +x).
struct FloorWall : ::testing::Test {
    NK_FACE* A = nullptr;
    NK_FACE* B = nullptr;
    void SetUp() override
    {
        NkStart();
        const double O[3] = {0, 0, 0}, X[3] = {10, 0, 0}, Y[3] = {0, 10, 0}, Z[3] = {0, 0, 10};
        A = nk_srf_to_face(nk_srf_pln_3pt(O, X, Y));
        B = nk_srf_to_face(nk_srf_pln_3pt(O, Y, Z));
        ASSERT_NE(A, nullptr);
        ASSERT_NE(B, nullptr);
    }
    void TearDown() override
    {
        for (NK_FACE** f : {&A, &B})
            if (*f)
                nk_ring_free((void**)f);
    }
};

}  // namespace

TEST_F(FloorWall, QuarterCylinderAndFacesTrimmed)
{
    int err = -1, err2 = -1;
    NK_SHELL* sh = nk_fil_sh(&A, &B, 1.0, 1.0, 1e-6, std::sin(1.5 * M_PI / 180), 1, 2, &err, &err2);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(err2, 0);
    ASSERT_NE(sh->face0, nullptr);
    EXPECT_EQ(sh->face0->next, sh->face0);
    NK_SURFACE* f = sh->face0->srf;
    EXPECT_NEAR(SurfaceArea(f), 5 * M_PI, 1e-6);
    double ud[2], vd[2];
    nk_srf_domain(f, ud, vd);
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 4; ++j) {
            const double u = ud[0] + (ud[1] - ud[0]) * i / 10, v = vd[0] + (vd[1] - vd[0]) * j / 4;
            const std::vector<double> P = SurfacePoint(f, u, v);
            EXPECT_NEAR(std::hypot(P[0] - 1, P[2] - 1), 1, 1e-9);
            EXPECT_LE(P[0], 1 + 1e-9);
            EXPECT_LE(P[2], 1 + 1e-9);
            EXPECT_GT(P[1], -1e-9);
            EXPECT_LT(P[1], 10 + 1e-9);
        }
    // The rails: the sides v = vmin and v = vmax, one on each face.
    for (double v : {vd[0], vd[1]}) {
        const std::vector<double> P0 = SurfacePoint(f, ud[0], v), P1 = SurfacePoint(f, ud[1], v);
        const bool onA = std::fabs(P0[2]) < 1e-9;
        for (const std::vector<double>& P : {P0, P1}) {
            EXPECT_NEAR(P[0], onA ? 1 : 0, 1e-9);
            EXPECT_NEAR(P[2], onA ? 0 : 1, 1e-9);
        }
        EXPECT_NEAR(std::fabs(P1[1] - P0[1]), 10, 1e-9);
    }
    // Each face keeps the part beyond the rail: area 90.
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(FaceCount(A), 1);
    EXPECT_EQ(FaceCount(B), 1);
    EXPECT_NEAR(PlanarFaceArea(A), 90, 1e-6);
    EXPECT_NEAR(PlanarFaceArea(B), 90, 1e-6);
    double uv[2] = {0, 0};
    int on = 0;
    nk_srf_pt_param(A->srf, std::vector<double>{5, 5, 0}.data(), 0, uv);
    EXPECT_EQ(nk_q_uv_in_face(A, uv[0], uv[1], &on), 1);
    nk_srf_pt_param(A->srf, std::vector<double>{0.5, 5, 0}.data(), 0, uv);
    EXPECT_EQ(nk_q_uv_in_face(A, uv[0], uv[1], &on), 0);
    nk_free((void**)&sh);
}

TEST_F(FloorWall, ModeOneLeavesTheFaces)
{
    NK_FACE *a0 = A, *b0 = B;
    int err = -1, err2 = -1;
    NK_SHELL* sh = nk_fil_sh(&A, &B, 1.0, 1.0, 1e-6, std::sin(1.5 * M_PI / 180), 1, 1, &err, &err2);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(A, a0);
    EXPECT_EQ(B, b0);
    EXPECT_NEAR(PlanarFaceArea(A), 100, 1e-9);
    EXPECT_NEAR(PlanarFaceArea(B), 100, 1e-9);
    EXPECT_NEAR(SurfaceArea(sh->face0->srf), 5 * M_PI, 1e-6);
    // The rails carry the fillet tolerance.
    NK_TEDGE* te = sh->face0->bnd0->te0;
    EXPECT_EQ(te->e_tol, 1e-6);
    EXPECT_EQ(te->next->next->pe_tol, 1e-6);
    nk_free((void**)&sh);
}

// A flipped face is offset the other way: the ball sits outside the
// corner, where the offsets x = -1 and z = 1 meet beyond the wall's
// rectangle: no fillet.
TEST_F(FloorWall, FlippedFaceOffsetsTheOtherWay)
{
    B->flipnorm = 1;
    int err = -1, err2 = -1;
    NK_SHELL* sh = nk_fil_sh(&A, &B, 1.0, 1.0, 1e-6, std::sin(1.5 * M_PI / 180), 1, 1, &err, &err2);
    EXPECT_EQ(sh, nullptr);
    EXPECT_EQ(err, 3);
    // Negating the radius as well puts the ball back in the corner.
    sh = nk_fil_sh(&A, &B, 1.0, -1.0, 1e-6, std::sin(1.5 * M_PI / 180), 1, 1, &err, &err2);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(SurfaceArea(sh->face0->srf), 5 * M_PI, 1e-6);
    nk_free((void**)&sh);
}

// A wall that covers only y in [2, 6]: the fillet is clipped to it.
TEST(nk_fil_sh, FilletClippedToTheShorterFace)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {10, 0, 0}, Y[3] = {0, 10, 0};
    const double O2[3] = {0, 2, 0}, Y2[3] = {0, 6, 0}, Z2[3] = {0, 2, 10};
    NK_FACE* A = nk_srf_to_face(nk_srf_pln_3pt(O, X, Y));
    NK_FACE* B = nk_srf_to_face(nk_srf_pln_3pt(O2, Y2, Z2));
    int err = -1, err2 = -1;
    NK_SHELL* sh = nk_fil_sh(&A, &B, 1.0, 1.0, 1e-6, std::sin(1.5 * M_PI / 180), 1, 1, &err, &err2);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(err, 0);
    NK_SURFACE* f = sh->face0->srf;
    EXPECT_NEAR(SurfaceArea(f), 2 * M_PI, 1e-6);
    double ud[2], vd[2];
    nk_srf_domain(f, ud, vd);
    const std::vector<double> P0 = SurfacePoint(f, ud[0], vd[0]), P1 = SurfacePoint(f, ud[1], vd[0]);
    EXPECT_NEAR(std::min(P0[1], P1[1]), 2, 1e-9);
    EXPECT_NEAR(std::max(P0[1], P1[1]), 6, 1e-9);
    nk_free((void**)&sh);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// Radius 0.5 on each of the 12 edges of the box [0,1] x [0,2] x [0,3], one
// by one: every point of the fillet lies at 0.5 from both faces' planes
// inside the box, and its ends reach the box's faces.
TEST(nk_fil_sh, EveryEdgeOfABox)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {1, 2, 3};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    ASSERT_NE(box, nullptr);
    std::vector<NK_TEDGE*> edges;
    NK_FACE* face = box->face0;
    do {
        NK_TEDGE* te = face->bnd0->te0;
        do {
            if (te->edge)
                edges.push_back(te);
            te = te->next;
        } while (te != face->bnd0->te0);
        face = face->next;
    } while (face != box->face0);
    ASSERT_EQ(edges.size(), 12u);
    const double r = 0.5;
    for (NK_TEDGE* te : edges) {
        void* out = nullptr;
        ASSERT_EQ(nk_fillet_edge(te, r, 0, 1e-4, 1.0, &out), 0);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(nk_ob_rec(out), 27);  // one face
        NK_SURFACE* f = ((NK_FACE*)out)->srf;
        double ud[2], vd[2];
        nk_srf_domain(f, ud, vd);
        // The edge's direction: the axis along which the fillet runs.
        const std::vector<double> E0 = SurfacePoint(f, ud[0], vd[0]),
                                  E1 = SurfacePoint(f, ud[1], vd[0]);
        int ax = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(E1[k] - E0[k]) > std::fabs(E1[ax] - E0[ax]))
                ax = k;
        EXPECT_NEAR(std::fabs(E1[ax] - E0[ax]), S[ax], 1e-6);
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 4; ++j) {
                const std::vector<double> Q = SurfacePoint(
                    f, ud[0] + (ud[1] - ud[0]) * i / 6, vd[0] + (vd[1] - vd[0]) * j / 4);
                // The two other coordinates: distance r from the edge's two
                // face planes means the centre lies r inside both.
                double d2 = 0.0;
                for (int k = 0; k < 3; ++k) {
                    if (k == ax)
                        continue;
                    EXPECT_GE(Q[k], -1e-9);
                    EXPECT_LE(Q[k], S[k] + 1e-9);
                    const double c = Q[k] < 0.5 * S[k] ? r : S[k] - r;
                    d2 += (Q[k] - c) * (Q[k] - c);
                    // Not beyond the ball's centre towards the solid.
                    EXPECT_LE(std::fabs(Q[k] - 0.5 * S[k]), std::fabs(c - 0.5 * S[k]) + r + 1e-9);
                }
                EXPECT_NEAR(std::sqrt(d2), r, 1e-6);
            }
        nk_free(&out);
    }
    EXPECT_EQ(nk_check(box), 0);
    nk_free((void**)&box);
}

TEST(nk_fil_sh, CurvesAlongEachOther)
{
    NkStart();
    const double P0[3] = {0, 0, 0}, P1[3] = {4, 0, 0};
    NK_CURVE* a = nk_crv_line(P0, P1, 3);
    NK_CURVE* b = nk_crv_line(P1, P0, 3);
    EXPECT_EQ(nk_crv_q_along(a, a, 10, 1e-6), 1);
    EXPECT_EQ(nk_crv_q_along(a, b, 10, 1e-6), -1);
    EXPECT_EQ(nk_crv_q_along(b->bs0, a, 10, 1e-6), -1);
    // A parabola touching the line only at its middle.
    const double C[3][3] = {{0, 2, 0}, {2, -2, 0}, {4, 2, 0}};
    NK_SPLINE* par = MakeSpline(3, 2, 0, 0, {0, 0, 1, 1},
                                {C[0][0], C[0][1], C[0][2], C[1][0], C[1][1], C[1][2], C[2][0],
                                 C[2][1], C[2][2]});
    EXPECT_EQ(nk_crv_q_along(par, a, 10, 1e-6), 0);
    // A curve of another dimension, or no curve.
    const double u0[2] = {0, 0}, u1[2] = {4, 0};
    NK_CURVE* flat = nk_crv_line(u0, u1, 2);
    EXPECT_EQ(nk_crv_q_along(flat, a, 10, 1e-6), 0);
    EXPECT_EQ(nk_crv_q_along(nullptr, a, 10, 1e-6), 0);
    nk_free((void**)&par);
    nk_free_crv(&a);
    nk_free_crv(&b);
    nk_free_crv(&flat);
}

// The floor's ring holds a second face beside it: the floor is cut and
// keeps its far part, the other face stays in the ring as it was.
TEST_F(FloorWall, OtherFacesOfTheRingStay)
{
    const double O[3] = {20, 0, 0}, X[3] = {30, 0, 0}, Y[3] = {20, 10, 0};
    NK_FACE* C = nk_srf_to_face(nk_srf_pln_3pt(O, X, Y));
    ASSERT_NE(C, nullptr);
    A->next = A->prev = C;
    C->next = C->prev = A;
    int err = -1, err2 = -1;
    NK_SHELL* sh = nk_fil_sh(&A, &B, 1.0, 1.0, 1e-6, std::sin(1.5 * M_PI / 180), 1, 2, &err, &err2);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(err, 0);
    ASSERT_NE(A, nullptr);
    ASSERT_EQ(FaceCount(A), 2);
    NK_FACE* cut = A == C ? A->next : A;
    EXPECT_EQ(cut->next, C);
    EXPECT_NEAR(PlanarFaceArea(cut), 90, 1e-6);
    EXPECT_NEAR(PlanarFaceArea(C), 100, 1e-9);
    EXPECT_NEAR(PlanarFaceArea(B), 90, 1e-6);
    nk_free((void**)&sh);
}

// A face joined to a neighbour in a shell is not cut along an open rail.
// The floor, the wall or both get a neighbour across their far edge; the
// code says which ring was left as it was (5 the floor's, 6 the wall's, 7
// both), the other is trimmed.
TEST(nk_fil_sh, JoinedFacesAreNotTrimmed)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {10, 0, 0}, Y[3] = {0, 10, 0}, Z[3] = {0, 0, 10};
    const double X2[3] = {20, 0, 0}, XY[3] = {10, 10, 0};   // floor [10,20] x [0,10]
    const double YZ[3] = {0, 10, 10}, Z2[3] = {0, 0, 20};   // wall z in [10,20]
    const struct {
        bool joinA, joinB;
        int err;
    } cases[] = {{true, false, 5}, {false, true, 6}, {true, true, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        NK_FACE* A = nk_srf_to_face(nk_srf_pln_3pt(O, X, Y));
        NK_FACE* B = nk_srf_to_face(nk_srf_pln_3pt(O, Y, Z));
        NK_SHELL* shA = nullptr;
        NK_SHELL* shB = nullptr;
        int pe = 0;
        if (c.joinA) {
            nk_sh_put_face(A, &shA, 1, &pe);
            nk_sh_put_face(nk_srf_to_face(nk_srf_pln_3pt(X, X2, XY)), &shA, 1, &pe);
            ASSERT_EQ(nk_face_q_joined(A), 1);
        }
        if (c.joinB) {
            nk_sh_put_face(B, &shB, 1, &pe);
            nk_sh_put_face(nk_srf_to_face(nk_srf_pln_3pt(Z, YZ, Z2)), &shB, 1, &pe);
            ASSERT_EQ(nk_face_q_joined(B), 1);
        }
        NK_FACE *a0 = A, *b0 = B;
        int err = -1, err2 = -1;
        NK_SHELL* sh =
            nk_fil_sh(&A, &B, 1.0, 1.0, 1e-6, std::sin(1.5 * M_PI / 180), 1, 2, &err, &err2);
        ASSERT_NE(sh, nullptr);
        EXPECT_EQ(err, c.err);
        EXPECT_NEAR(SurfaceArea(sh->face0->srf), 5 * M_PI, 1e-6);
        ASSERT_NE(A, nullptr);
        ASSERT_NE(B, nullptr);
        if (c.joinA) {
            EXPECT_EQ(A, a0);
            EXPECT_EQ(FaceCount(A), 2);
        }
        if (c.joinB) {
            EXPECT_EQ(B, b0);
            EXPECT_EQ(FaceCount(B), 2);
        }
        EXPECT_NEAR(PlanarFaceArea(A), c.joinA ? 100 : 90, 1e-6);
        EXPECT_NEAR(PlanarFaceArea(B), c.joinB ? 100 : 90, 1e-6);
        nk_free((void**)&sh);
        for (NK_SHELL** s : {&shA, &shB})
            if (*s)
                nk_free((void**)s);
        if (!c.joinA)
            nk_ring_free((void**)&A);
        if (!c.joinB)
            nk_ring_free((void**)&B);
    }
}

}  // namespace nk_fil_sh_test
