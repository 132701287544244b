// The rolling-ball fillet's section fitting, run on spines traced between
// offsets: the straight fillet of the floor z = 0 and the wall x = 0 (one
// span, a quarter-circle section), the curved fillet of the floor and a
// quarter cylinder (spans halved until the surface follows the torus), the
// depth cap's warning, the closing fit of a ring, and the section arc's
// middle point.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_loop_fixture.h"
#include "tests/kernel/nk_topo_fixture.h"

namespace nk_fil_fit_test {

namespace {

struct FilFit : ::testing::Test {
    NK_SURFACE* s[4] = {};  // srfA, srfB, offA, offB
    void SetUp() override { NkStart(); }
    void TearDown() override
    {
        for (NK_SURFACE*& x : s)
            if (x)
                nk_free((void**)&x);
    }
    // Spine, fit and finish as the fillet builder runs them; the segments.
    NK_FIL_SEG* Fillet(double eps, double ftol, double tolA, int* err)
    {
        for (NK_SURFACE* x : s)
            nk_set_sbox(x);
        NK_FIL_SFSF fil = {s[0], s[1], s[2], s[3], eps, ftol, nullptr};
        NK_XSS_WORK work;
        NK_XSS_HEADER xss = {};
        int flag = 1;
        *err = 0;
        nk_fil_spine(&fil, &flag, &work, &xss, err);
        nk_xss_free_work(&work);
        nk_xss_free_segs(&xss);
        if (!*err)
            nk_fil_fit_segs(&fil, 1, tolA, err);
        if (!*err)
            nk_fil_srfs_finish(&fil, 0, err);
        return fil.segs;
    }
};

std::vector<double> CurvePoint(NK_SPLINE* bs, double t)
{
    std::vector<double> P(3, 0.0);
    nk_eval_bs_pt(t, bs, P.data());
    return P;
}

// A plane patch through O spanned by U and V over [0, a] x [0, b].
NK_SURFACE* Plane(const double* O, const double* U, const double* V, double a, double b)
{
    std::vector<double> p;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k)
                p.push_back(O[k] + i * a * U[k] + j * b * V[k]);
    return MakeSurface(3, 0, 1, 1, 0, {0, a}, {0, b}, p);
}

// The quarter cylinder x^2 + y^2 = r^2, x, y >= 0, z in [0, h]: u along the
// arc from (r, 0) to (0, r) over [0, 1], v = z.
NK_SURFACE* QuarterCylinder(double r, double h)
{
    const double w = std::sqrt(0.5);
    std::vector<double> p;
    for (int j = 0; j < 2; ++j) {
        const double z = j * h;
        const double row[3][4] = {{r, 0, z, 1}, {r, r, z, w}, {0, r, z, 1}};
        for (const auto& q : row)
            p.insert(p.end(), q, q + 4);
    }
    return MakeSurface(3, 0, 2, 1, 1, {0, 0, 1, 1}, {0, h}, p);
}

// The whole cylinder x^2 + y^2 = r^2, z in [0, h], closed in u: four
// quarter arcs from (r, 0) round through (0, r), u over [0, 4], v = z.
NK_SURFACE* Cylinder(double r, double h)
{
    const double w = std::sqrt(0.5);
    const double ring[9][3] = {{r, 0, 1}, {r, r, w},   {0, r, 1},   {-r, r, w}, {-r, 0, 1},
                               {-r, -r, w}, {0, -r, 1}, {r, -r, w}, {r, 0, 1}};
    std::vector<double> p;
    for (int j = 0; j < 2; ++j)
        for (const auto& q : ring)
            p.insert(p.end(), {q[0], q[1], j * h, q[2]});
    return MakeSurface(3, 0, 2, 1, 1, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, {0, h}, p);
}

}  // namespace

// Floor z = 0 and wall x = 0 at radius 1: one segment whose centre curve
// runs on x = z = 1 over [0, 2], contact curves on (1, y, 0) and (0, y, 1),
// a middle row on the edge with the quarter circle's weight, and v over
// the two chords of the quarter circle after the finish. An eps below the
// distance tolerance gives the same.
TEST_F(FilFit, StraightFilletOfFloorAndWall)
{
    for (double eps : {1e-6, 1e-7}) {
        const double O[3] = {0, 0, 0}, O1[3] = {0, 0, 1}, X1[3] = {1, 0, 0};
        const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0}, ez[3] = {0, 0, 1};
        s[0] = Plane(O, ex, ey, 3, 2);   // floor, (u, v) = (x, y)
        s[1] = Plane(O, ez, ey, 3, 2);   // wall, (u, v) = (z, y)
        s[2] = Plane(O1, ex, ey, 3, 2);  // their offsets at radius 1
        s[3] = Plane(X1, ez, ey, 3, 2);
        int err = 0;
        NK_FIL_SEG* segs = Fillet(eps, 1e-4, std::sin(1.5 * M_PI / 180), &err);
        ASSERT_EQ(err, 0);
        ASSERT_NE(segs, nullptr);
        EXPECT_EQ(segs->next, segs);
        ASSERT_NE(segs->crv, nullptr);
        ASSERT_NE(segs->srf, nullptr);
        double dom[2];
        nk_domain(segs->crv, dom);
        EXPECT_NEAR(dom[0], 0, 1e-12);
        EXPECT_NEAR(dom[1], 2, 1e-9);
        const bool up = CurvePoint(segs->crv, 0)[1] < 1;  // the spine may run either way
        for (double t : {0.0, 0.5, 1.3, 2.0}) {
            const double y = up ? t : 2 - t;
            const std::vector<double> C = CurvePoint(segs->crv, t),
                                      A = CurvePoint(segs->crvA, t),
                                      B = CurvePoint(segs->crvB, t);
            const double wantC[3] = {1, y, 1}, wantA[3] = {1, y, 0}, wantB[3] = {0, y, 1};
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(C[k], wantC[k], 1e-9);
                EXPECT_NEAR(A[k], wantA[k], 1e-9);
                EXPECT_NEAR(B[k], wantB[k], 1e-9);
            }
            double uv[2];
            nk_eval_bs_pt(t, segs->pcrvA, uv);
            EXPECT_NEAR(uv[0], 1, 1e-9);
            EXPECT_NEAR(uv[1], y, 1e-9);
        }
        EXPECT_EQ(segs->crv->m, 3);
        EXPECT_EQ(segs->pcrvA->m, 2);
        NK_SURFACE* f = segs->srf;
        EXPECT_EQ(f->mu, 3);
        EXPECT_EQ(f->mv, 2);
        EXPECT_EQ(f->nv, 1);
        for (NK_SNODE* c = f->node0->vnext; c; c = c->unext) {
            ASSERT_NE(c->Pw, nullptr);
            EXPECT_NEAR(c->Pw[0], 0, 1e-12);
            EXPECT_NEAR(c->Pw[2], 0, 1e-12);
            EXPECT_NEAR(c->Pw[3], 0.70710678, 1e-8);
        }
        EXPECT_NEAR(*f->node0->v, 0, 1e-15);
        EXPECT_NEAR(*f->noden->v, 1.5307337, 1e-7);
        // Every point of the surface lies on the ball's cylinder.
        for (double u : {0.1, 1.0, 1.9})
            for (double v : {0.2, 0.7, 1.4}) {
                const std::vector<double> P = SurfacePoint(f, u, v);
                EXPECT_NEAR(std::hypot(P[0] - 1, P[2] - 1), 1, 1e-12);
            }
        nk_free_fil_segs(&segs);
        TearDown();
    }
}

// Floor z = 0 and the inside of the cylinder of radius 5 at radius 1: the
// fillet is a quarter of the torus about the z axis with radii 4 and 1. The
// spans are halved until the curves and the surface fit within ftol.
TEST_F(FilFit, CurvedFilletFollowsTheTorus)
{
    const double O[3] = {0, 0, 0}, O1[3] = {0, 0, 1}, ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
    s[0] = Plane(O, ex, ey, 6, 6);
    s[1] = QuarterCylinder(5, 3);
    s[2] = Plane(O1, ex, ey, 6, 6);
    s[3] = QuarterCylinder(4, 3);
    const double ftol = 1e-4;
    int err = 0;
    NK_FIL_SEG* segs = Fillet(1e-6, ftol, std::sin(1.5 * M_PI / 180), &err);
    ASSERT_EQ(err, 0);
    ASSERT_NE(segs, nullptr);
    ASSERT_NE(segs->srf, nullptr);
    NK_FIL_SEG* g = segs;
    EXPECT_GT(g->crv->n, 3);  // refined into several spans
    double dom[2], ud[2], vd[2];
    nk_domain(g->crv, dom);
    // The spine is a quarter circle of radius 4: its parameter is a chord sum.
    EXPECT_GT(dom[1], 4 * std::sqrt(2.0));
    EXPECT_LT(dom[1], 2 * M_PI + 1e-9);
    nk_srf_domain(g->srf, ud, vd);
    for (int i = 0; i <= 20; ++i) {
        const double t = dom[0] + (dom[1] - dom[0]) * i / 20;
        const std::vector<double> C = CurvePoint(g->crv, t), A = CurvePoint(g->crvA, t),
                                  B = CurvePoint(g->crvB, t);
        EXPECT_NEAR(std::hypot(C[0], C[1]), 4, ftol);
        EXPECT_NEAR(C[2], 1, ftol);
        EXPECT_NEAR(std::hypot(A[0], A[1]), 4, ftol);
        EXPECT_NEAR(A[2], 0, ftol);
        EXPECT_NEAR(std::hypot(B[0], B[1]), 5, ftol);
        EXPECT_NEAR(B[2], 1, ftol);
        for (int j = 0; j <= 4; ++j) {
            const double u = ud[0] + (ud[1] - ud[0]) * i / 20;
            const double v = vd[0] + (vd[1] - vd[0]) * j / 4;
            const std::vector<double> P = SurfacePoint(g->srf, u, v);
            EXPECT_NEAR(std::hypot(std::hypot(P[0], P[1]) - 4, P[2] - 1), 1, ftol);
        }
    }
    nk_free_fil_segs(&segs);
}

// The floor and the whole cylinder of radius 5 (closed in u): the spine is
// a circle of radius 4 that returns to its start, and the closing fit
// makes the ends meet. The 3-D curves and the surface are closed with their
// end points equal, the parameter curve on the plane ends where it starts,
// and the one on the cylinder crosses its seam: its ends are put on the
// seam's two sides (u = 4 and u = 0) with v left alone.
TEST_F(FilFit, ClosingFitOfARing)
{
    const double O[3] = {-6, -6, 0}, O1[3] = {-6, -6, 1}, ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
    s[0] = Plane(O, ex, ey, 12, 12);
    s[1] = Cylinder(5, 3);
    s[2] = Plane(O1, ex, ey, 12, 12);
    s[3] = Cylinder(4, 3);
    const double ftol = 1e-4;
    int err = 0;
    NK_FIL_SEG* segs = Fillet(1e-6, ftol, std::sin(1.5 * M_PI / 180), &err);
    ASSERT_EQ(err, 0);
    ASSERT_NE(segs, nullptr);
    EXPECT_EQ(segs->next, segs);  // one segment
    NK_FIL_SEG* g = segs;
    auto ends = [](NK_SPLINE* bs, double* a, double* b) {
        double d[2];
        nk_domain(bs, d);
        nk_eval_bs_pt(d[0], bs, a);
        nk_eval_bs_pt(d[1], bs, b);
    };
    for (NK_SPLINE* c : {g->crv, g->crvA, g->crvB}) {
        double a[3], b[3];
        ends(c, a, b);
        EXPECT_EQ(c->form, 1);
        EXPECT_EQ(nk_v_dist(a, b, 3), 0.0);
    }
    double a[3], b[3];
    ends(g->pcrvA, a, b);
    EXPECT_EQ(g->pcrvA->form, 1);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
    ends(g->pcrvB, a, b);
    EXPECT_EQ(g->pcrvB->form, 0);
    EXPECT_EQ(std::max(a[0], b[0]), 4.0);
    EXPECT_EQ(std::min(a[0], b[0]), 0.0);
    EXPECT_NEAR(a[1], 1.0, ftol);
    EXPECT_NEAR(b[1], 1.0, ftol);
    EXPECT_EQ(g->srf->formu, 1);
    double ud[2], vd[2];
    nk_srf_domain(g->srf, ud, vd);
    // The finish runs v over [0, L], L the mean length of the sections (a
    // quarter circle of radius 1, measured as the two chords of its
    // halves), not over [0, 1].
    EXPECT_EQ(vd[0], 0.0);
    EXPECT_NEAR(vd[1], 4 * std::sin(M_PI / 8), ftol);
    for (int j = 0; j <= 4; ++j) {
        const double v = vd[0] + (vd[1] - vd[0]) * j / 4;
        const std::vector<double> P = SurfacePoint(g->srf, ud[0], v);
        const std::vector<double> Q = SurfacePoint(g->srf, ud[1], v);
        EXPECT_EQ(P, Q) << v;
        EXPECT_NEAR(std::hypot(std::hypot(P[0], P[1]) - 4, P[2] - 1), 1, ftol) << v;
    }
    nk_free_fil_segs(&segs);
}

// A tolerance no span can meet: the halving stops at the depth cap and the
// pieces kept there are reported by the warning 3132/1; the fit goes on.
TEST_F(FilFit, DepthCapWarns)
{
    const double O[3] = {0, 0, 0}, O1[3] = {0, 0, 1}, ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
    s[0] = Plane(O, ex, ey, 6, 6);
    s[1] = QuarterCylinder(5, 3);
    s[2] = Plane(O1, ex, ey, 6, 6);
    s[3] = QuarterCylinder(4, 3);
    HookLog log;
    int err = 0;
    NK_FIL_SEG* segs = Fillet(1e-6, 1e-15, 1e-15, &err);
    EXPECT_EQ(err, 0);
    ASSERT_NE(segs, nullptr);
    EXPECT_NE(segs->srf, nullptr);
    bool warned = false;
    for (const auto& c : HookLog::calls()) {
        EXPECT_FALSE(c.routine == 3132 && c.errnum == 2);
        warned = warned || (c.routine == 3132 && c.errnum == 1 && c.eclass == 909 &&
                            c.severity == 1);
    }
    EXPECT_TRUE(warned);
    nk_free_fil_segs(&segs);
}

// The middle control point of a circular section arc has the weight cos of
// half the opening angle, and its derivative along the spine matches a
// difference quotient; coincident contact points give the chord midpoint
// with weight 1.
TEST(FilArcMid, WeightDerivativeAndDegenerateSection)
{
    NkStart();
    // Sections of a cone-like fillet: at parameter s the arc has radius
    // 1 + s and opening angle 60 + 20 s degrees, centre (0, s, 0).
    auto section = [](double s, double* PA, double* C, double* PB) {
        const double r = 1 + s, a = (60 + 20 * s) * M_PI / 180;
        C[0] = 0, C[1] = s, C[2] = 0;
        PA[0] = r, PA[1] = s, PA[2] = 0;
        PB[0] = r * std::cos(a), PB[1] = s, PB[2] = r * std::sin(a);
    };
    double PA[3], C[3], PB[3], PA2[3], C2[3], PB2[3], PA1[3], C1[3], PB1[3];
    const double s = 0.3, h = 1e-6;
    section(s, PA, C, PB);
    section(s + h, PA2, C2, PB2);
    section(s - h, PA1, C1, PB1);
    double dA[3], dC[3], dB[3];
    for (int k = 0; k < 3; ++k) {
        dA[k] = (PA2[k] - PA1[k]) / (2 * h);
        dC[k] = (C2[k] - C1[k]) / (2 * h);
        dB[k] = (PB2[k] - PB1[k]) / (2 * h);
    }
    double X[3], Xd[3], w, Xp[3], Xm[3], Xd2[3], w2;
    nk_fil_arc_mid(PA, dA, C, dC, PB, dB, X, Xd, &w);
    EXPECT_NEAR(w, std::cos((60 + 20 * s) * M_PI / 360), 1e-12);
    // X lies where the tangent lines at PA and PB meet: (X - PA) . (PA - C) = 0.
    double a[3], b[3];
    nk_v_sub(X, PA, a, 3);
    nk_v_sub(PA, C, b, 3);
    EXPECT_NEAR(nk_v_dot(a, b, 3), 0, 1e-12);
    nk_fil_arc_mid(PA2, dA, C2, dC, PB2, dB, Xp, Xd2, &w2);
    nk_fil_arc_mid(PA1, dA, C1, dC, PB1, dB, Xm, Xd2, &w2);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(Xd[k], (Xp[k] - Xm[k]) / (2 * h), 1e-6);

    // The same section a ten-thousandth and a hundred times the size: the
    // same weight (the arc's flatness is judged against its size).
    for (double k : {1e-4, 100.0}) {
        double kA[3], kC[3], kB[3], Y[3], Yd[3], wk = 0;
        nk_v_scale(k, PA, kA, 3);
        nk_v_scale(k, C, kC, 3);
        nk_v_scale(k, PB, kB, 3);
        nk_fil_arc_mid(kA, dA, kC, dC, kB, dB, Y, Yd, &wk);
        EXPECT_NEAR(wk, w, 1e-9) << k;
    }

    nk_fil_arc_mid(C, dC, C, dC, PB, dB, X, Xd, &w);
    double M[3];
    nk_v_mid(C, PB, M, 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(X[k], M[k]);
    EXPECT_EQ(w, 1.0);
}

}  // namespace nk_fil_fit_test
