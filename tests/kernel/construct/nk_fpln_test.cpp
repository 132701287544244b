// Planar faces from closed plane curves: the plane image of the curve, the
// loop of one tedge per spline, and the face whose patch and pedges share
// the plane coordinates.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "tests/kernel/nk_eval_fixture.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/kernel/nk_tri_fixture.h"

namespace nk_fpln_test {

namespace {

struct NkFpln : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// The closed polygon through the points (3 doubles each), one line spline
// a side on consecutive unit parameter intervals.
NK_CURVE* Polygon(const std::vector<std::array<double, 3>>& P)
{
    std::vector<NK_SPLINE*> sides;
    for (size_t i = 0; i < P.size(); ++i)
        sides.push_back(MakeLine(3, P[i].data(), P[(i + 1) % P.size()].data(), i, i + 1.0));
    for (NK_SPLINE* bs : sides) bs->ctype = 1;
    return MakeCurve(sides, 1);
}

const double O1[3] = {0, 0, 1}, Nz[3] = {0, 0, 1}, Xa[3] = {1, 0, 0}, Ya[3] = {0, 1, 0};

TEST_F(NkFpln, PlaneImage)
{
    // A frame turned about z by 90 degrees and moved: (u, v) = ((P - O).X,
    // (P - O).Y) with X = y, Y = -x.
    const double O[3] = {1, 2, 3}, X[3] = {0, 1, 0}, Y[3] = {-1, 0, 0};
    const double w = std::sqrt(0.5);
    NK_CURVE* arc = MakeCurve(
        {MakeSpline(3, 2, 1, 0, {0, 0, 1, 1}, {2, 2, 3, 1, 2, 3, 3, w, 1, 3, 3, 1})}, 0);
    NK_CURVE* img = nk_crv_to_plane2d(arc, O, Nz, X, Y);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->dim, 2);
    EXPECT_EQ(img->bs0->rat, 1);
    EXPECT_EQ(img->bs0->ctype, 0);
    for (double t : {0.0, 0.3, 1.0}) {
        double P[3], uv[2];
        ASSERT_GE(nk_eval_crv_pt(t, arc, P), 0);
        ASSERT_GE(nk_eval_crv_pt(t, img, uv), 0);
        EXPECT_NEAR(uv[0], P[1] - O[1], 1e-14);
        EXPECT_NEAR(uv[1], -(P[0] - O[0]), 1e-14);
    }
    nk_free_crv(&img);
    // Dependent axes and a 2-D curve are refused.
    EXPECT_EQ(nk_crv_to_plane2d(arc, O, Nz, X, X), nullptr);
    EXPECT_EQ(nk_crv_to_plane2d(img, O, Nz, X, Y), nullptr);
    nk_free_crv(&arc);
}

TEST_F(NkFpln, FaceFromClockwisePolygon)
{
    // A rectangle in z = 1 given clockwise about +z is turned round.
    NK_CURVE* crv = Polygon({{{0, 0, 1}}, {{0, 2, 1}}, {{3, 2, 1}}, {{3, 0, 1}}});
    NK_FACE* f = nk_bld_face_pln(&crv, O1, Nz, Xa, Ya);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(crv, nullptr);
    EXPECT_EQ(f->ftype, 1);
    EXPECT_EQ(f->flipnorm, 0);
    double dom[4];
    ASSERT_EQ(nk_domain(f->srf, dom), 0);
    EXPECT_DOUBLE_EQ(dom[0], 0);
    EXPECT_DOUBLE_EQ(dom[1], 0);
    EXPECT_DOUBLE_EQ(dom[2], 3);
    EXPECT_DOUBLE_EQ(dom[3], 2);
    EXPECT_EQ(nk_bnd_orient(f->bnd0), 1);
    int n = 0;
    NK_TEDGE* te = f->bnd0->te0;
    do {
        EXPECT_EQ(te->mono, 1);
        EXPECT_EQ(te->edge->nbs, 1);
        EXPECT_EQ(nk_te_interior(te), 0);
        ++n;
        te = te->next;
    } while (te != f->bnd0->te0);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(nk_check(f), 0);
    nk_free((void**)&f);
}

TEST_F(NkFpln, CurvedLoopGetsMonotonePedges)
{
    // A circle's pedge turns in u and in v: it is split into monotone
    // pieces and the face is made.
    const double C[3] = {0, 0, 1};
    double N[3] = {0, 0, 1};
    int code = 0;
    NK_SPLINE* cir = nk_bs_cir_cen(C, 2, N, 3, &code);
    ASSERT_NE(cir, nullptr);
    NK_CURVE* crv = nk_bs_to_crv(cir);
    NK_FACE* f = nk_bld_face_pln(&crv, O1, Nz, Xa, Ya);
    ASSERT_NE(f, nullptr);
    NK_TEDGE* te = f->bnd0->te0;
    int n = 0, pieces = 0;
    do {
        EXPECT_EQ(te->mono, 1);
        pieces += te->pedge->nbs;
        te = te->next;
    } while (te != f->bnd0->te0 && ++n < 100);
    EXPECT_GE(pieces, 4);
    nk_free_crv(&crv);
    nk_free_face(&f);
    EXPECT_EQ(nk_bld_face_pln(nullptr, O1, Nz, Xa, Ya), nullptr);
}

}  // namespace

TEST_F(NkFpln, PlaneAxes)
{
    const double N[3] = {1, 2, 3};
    double X[3], Y[3];
    ASSERT_EQ(nk_v_plane_axes(N, X, Y), 0);
    const double a = std::sqrt(13.0), b = std::sqrt(182.0);
    const double wx[3] = {0, 3 / a, -2 / a}, wy[3] = {-13 / b, 2 / b, 3 / b};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(X[k], wx[k], 1e-15);
        EXPECT_NEAR(Y[k], wy[k], 1e-15);
    }
    const double Z[3] = {0, 0, 0};
    EXPECT_EQ(nk_v_plane_axes(Z, X, Y), -1);
}

TEST_F(NkFpln, PlanarFaceFromAClosedCurve)
{
    // Clockwise about +z seen from above: the face still faces one way and
    // its loop runs counter-clockwise in the plane coordinates.
    NK_CURVE* sq = Polygon({{{0, 0, 2}, {0, 2, 2}, {2, 2, 2}, {2, 0, 2}}});
    int code = -1;
    NK_FACE* f = nk_face_planar_crv(sq, 0, 0, &code, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(f->ftype, 1);
    EXPECT_EQ(f->flipnorm, 0);
    int n = 0;
    NK_TEDGE* te = f->bnd0->te0;
    do {
        ++n;
        EXPECT_EQ(te->mono, 1);
        te = te->next;
    } while (te != f->bnd0->te0);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(nk_q_sh_outer(f->bnd0) >= 1, false);  // an outer loop, not a hole
    nk_free((void**)&f);

    // Open curve: 6; not planar: 7.
    NK_CURVE* open = Polygon({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}});
    open->form = 0;
    EXPECT_EQ(nk_face_planar_crv(open, 0, 0, &code, nullptr), nullptr);
    EXPECT_EQ(code, 6);
    NK_CURVE* bent = Polygon({{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}});
    EXPECT_EQ(nk_face_planar_crv(bent, 0, 0, &code, nullptr), nullptr);
    EXPECT_EQ(code, 7);
    nk_free((void**)&bent);
    nk_free((void**)&open);
    nk_free((void**)&sq);
}

TEST_F(NkFpln, PlanarFaceFromTwoCurves)
{
    // Two open parallel lines: one face bounded by four lines, area 2.
    const double A0[3] = {0, 0, 0}, A1[3] = {2, 0, 0}, B0[3] = {0, 1, 0}, B1[3] = {2, 1, 0};
    NK_CURVE* a = MakeCurve({MakeLine(3, A0, A1, 0, 2)}, 0);
    NK_CURVE* b = MakeCurve({MakeLine(3, B0, B1, 0, 2)}, 0);
    a->bs0->ctype = b->bs0->ctype = 1;
    int code = -1, err = -1;
    NK_FACE* f = nk_face_planar_2crv(a, b, 1e-6, 1e-6, &code, &err);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(err, 0);
    int n = 0;
    NK_TEDGE* te = f->bnd0->te0;
    do {
        ++n;
        te = te->next;
    } while (te != f->bnd0->te0);
    EXPECT_EQ(n, 4);
    NK_MESH* m = nk_tri_face(f);
    EXPECT_NEAR(Measure(m).area, 2.0, 1e-12);
    nk_free((void**)&m);
    nk_free((void**)&f);
    EXPECT_EQ(a->nbs, 1);  // the inputs are left as they were
    EXPECT_EQ(*b->bs0->node0->t, 0.0);

    // Two closed squares, the hole crossing the outer loop: when the hole is
    // refused twice the face comes back without it, code 3.
    NK_CURVE* outer = Polygon({{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}});
    NK_CURVE* cross = Polygon({{{3, 1, 0}, {5, 1, 0}, {5, 2, 0}, {3, 2, 0}}});
    f = nk_face_planar_2crv(outer, cross, 1e-6, 1e-6, &code, &err);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(f->bnd0->next, f->bnd0);
    nk_free((void**)&f);

    // Concentric squares, the small one given first: the larger is the
    // outer loop, the smaller a hole (area 16 - 4).
    NK_CURVE* inner = Polygon({{{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}});
    f = nk_face_planar_2crv(inner, outer, 1e-6, 1e-6, &code, &err);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(code, 0);
    ASSERT_NE(f->bnd0->next, f->bnd0);  // two loops
    EXPECT_EQ(f->bnd0->next->next, f->bnd0);
    EXPECT_EQ(f->bnd0->btype, 0);
    EXPECT_EQ(f->bnd0->next->btype, 1);
    m = nk_tri_face(f);
    ExpectWellFormed(m);
    ExpectFacingZ(m, 1.0);
    EXPECT_NEAR(Measure(m).area, 12.0, 1e-12);
    nk_free((void**)&m);
    nk_free((void**)&f);
    nk_free((void**)&inner);
    nk_free((void**)&cross);
    nk_free((void**)&outer);
    nk_free((void**)&b);
    nk_free((void**)&a);
}

}  // namespace nk_fpln_test
