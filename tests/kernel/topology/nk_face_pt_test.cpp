// Points against the loops of faces: ray parity in parameter space and the
// nearest parameter point of a face.
#include "tests/nk/nk_face_fixture.h"

#include "kernel/construct/nk_construct.h"

#include <cmath>
#include <random>

namespace nk_face_pt_test {

namespace {
bool Near(double x, double a, double eps) { return std::fabs(x - a) <= eps; }
}  // namespace

TEST(nk_q_uv_in_face, SquareWithHoleAgreesWithExactTest)
{
    NkStart();
    NK_FACE* f = FaceF();
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> U(0.3, 1.7), V(0.3, 2.7);
    int checked = 0;
    for (int i = 0; i < 10000; ++i) {
        const double u = U(rng), v = V(rng);
        const double e = 1e-9;
        if (Near(u, 0.5, e) || Near(u, 1.5, e) || Near(v, 0.5, e) || Near(v, 2.5, e) ||
            Near(u, 0.8, e) || Near(u, 1.2, e) || Near(v, 1.2, e) || Near(v, 1.6, e))
            continue;
        const bool in_outer = u > 0.5 && u < 1.5 && v > 0.5 && v < 2.5;
        const bool in_hole = u > 0.8 && u < 1.2 && v > 1.2 && v < 1.6;
        int on = 0;
        ASSERT_EQ(nk_q_uv_in_face(f, u, v, &on), in_outer && !in_hole ? 1 : 0) << u << " " << v;
        EXPECT_EQ(on, 0);
        ++checked;
    }
    EXPECT_GT(checked, 9000);
    // Rays along the hole's sides and through its corners and the outer
    // loop's corners; points on the loops.
    struct Case {
        double u, v;
        int want, on;
    } cases[] = {
        {0.8, 0.7, 1, 0}, {1.2, 1.0, 1, 0}, {0.8, 1.8, 1, 0}, {1.0, 1.4, 0, 0},
        {1.5, 0.2, 0, 0}, {0.5, 0.2, 0, 0}, {1.0, 0.5, -1, 1}, {0.8, 1.4, -1, 1},
        {1.2, 1.6, -1, 1}, {0.5, 1.0, -1, 1}, {NAN, 1.0, 0, 0}, {1.0, 2.6, 0, 0},
    };
    for (const Case& c : cases) {
        int on = 0;
        EXPECT_EQ(nk_q_uv_in_face(f, c.u, c.v, &on), c.want) << c.u << " " << c.v;
        EXPECT_EQ(on, c.on) << c.u << " " << c.v;
    }
    nk_free((void**)&f);
    EXPECT_EQ(nk_q_uv_in_bnds(5, 5, nullptr, nullptr), 1);  // no loops: whole surface
}

// A hole of four rational quarter circles and an outer loop whose top is a
// cubic v(u) against exact tests.
TEST(nk_q_uv_in_face, CurvedLoopsAgreeWithExactTests)
{
    NkStart();
    const double c[2] = {1.0, 1.4}, r = 0.3, h = std::sqrt(0.5);
    std::vector<NK_CURVE*> arcs;
    for (int q = 0; q < 4; ++q) {  // clockwise from the top
        const double a0 = M_PI / 2 - q * M_PI / 2, am = a0 - M_PI / 4, a1 = a0 - M_PI / 2;
        const double P0[2] = {c[0] + r * std::cos(a0), c[1] + r * std::sin(a0)};
        const double PM[2] = {c[0] + r * std::cos(am), c[1] + r * std::sin(am)};
        const double P1[2] = {c[0] + r * std::cos(a1), c[1] + r * std::sin(a1)};
        int code = 0;
        NK_CURVE* arc = nk_crv_arc_3pt(P0, PM, P1, 2, &code);
        ASSERT_NE(arc, nullptr);
        arcs.push_back(arc);
    }
    (void)h;
    const double A[2] = {0.2, 0.2}, B[2] = {1.8, 0.2}, C[2] = {1.8, 2.8}, D[2] = {0.2, 2.6};
    // v(s) on u = 1.8 - 1.6 s: control v 2.8, 2.75, 2.65, 2.6.
    const double cv[4] = {2.8, 2.75, 2.65, 2.6};
    std::vector<double> top;
    for (int k = 0; k < 4; ++k) {
        top.push_back(1.8 - 1.6 * k / 3.0);
        top.push_back(cv[k]);
    }
    NK_SPLINE* tb = nullptr;
    ASSERT_EQ(nk_bs_bezier(2, 0, 4, top.data(), &tb), 0);
    std::vector<NK_CURVE*> outer{LineCurve(2, A, B, 0, 1), LineCurve(2, B, C, 0, 1),
                                 nk_bs_to_crv(tb), LineCurve(2, D, A, 0, 1)};
    NK_FACE* f = PlaneFace({PedgeLoop(outer, 0), PedgeLoop(arcs, 1)});
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> U(0.1, 1.9), V(0.1, 2.9);
    for (int i = 0; i < 10000; ++i) {
        const double u = U(rng), v = V(rng);
        const double s = (1.8 - u) / 1.6;
        const double vt = cv[0] * std::pow(1 - s, 3) + 3 * cv[1] * s * (1 - s) * (1 - s) +
                          3 * cv[2] * s * s * (1 - s) + cv[3] * s * s * s;
        const double dr = std::hypot(u - c[0], v - c[1]) - r;
        const double e = 1e-9;
        if (Near(u, 0.2, e) || Near(u, 1.8, e) || Near(v, 0.2, e) || Near(v, vt, e) ||
            std::fabs(dr) <= e)
            continue;
        const bool in = u > 0.2 && u < 1.8 && v > 0.2 && v < vt && dr > 0;
        ASSERT_EQ(nk_q_uv_in_face(f, u, v, nullptr), in ? 1 : 0) << u << " " << v;
    }
    nk_free((void**)&f);
}

TEST(nk_face_near_uv, FootPointOrNearestBoundaryPoint)
{
    NkStart();
    NK_FACE* f = FaceF();
    double uv[2] = {0, 0};
    const double P[3] = {1, 0.2, 5};
    ASSERT_EQ(nk_face_near_uv(f, P, uv), 1);
    EXPECT_NEAR(uv[0], 1, 1e-12);
    EXPECT_NEAR(uv[1], 0.5, 1e-12);
    const double Q[3] = {1.3, 2.0, -1};
    ASSERT_EQ(nk_face_near_uv(f, Q, uv), 1);
    EXPECT_NEAR(uv[0], 1.3, 1e-12);
    EXPECT_NEAR(uv[1], 2.0, 1e-12);
    const double H[3] = {1.0, 1.3, 0};  // in the hole, nearest its lower side
    ASSERT_EQ(nk_face_near_uv(f, H, uv), 1);
    EXPECT_NEAR(uv[0], 1.0, 1e-12);
    EXPECT_NEAR(uv[1], 1.2, 1e-12);
    EXPECT_EQ(nk_face_near_uv(nullptr, P, uv), 0);
    nk_free((void**)&f);
}

TEST(nk_face_pt_on_bnd, StatusAndSignedDistanceNearTheLoops)
{
    NkStart();
    NK_FACE* f = FaceF();
    struct Case {
        double u, v;
        int status;
        double sdist;
    } cases[] = {
        {1, 0.5005, 1, 0.0005},   {1, 0.502, 2, 1.0},    {1, 0.4995, -1, -0.0005},
        {1, 0.498, -2, -1.0},     {1, 1, 3, 1.0},        {1, 0.2, -3, -1.0},
        {1, 1.1995, 1, 0.0005},   {1, 1.2005, -1, -0.0005},  // against the hole's side
        {1.4995, 2.0, 1, 0.0005}, {0.4995, 0.4995, -1, -0.0005 * std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        const double uv[2] = {c.u, c.v};
        int status = 0, degen = 9;
        double E[3] = {7, 7, 7}, t = 0, tp = 0, sdist = 0;
        NK_TEDGE* te = nullptr;
        nk_face_pt_on_bnd(f, uv, 0.001, &status, E, &te, &t, &tp, &sdist, &degen);
        EXPECT_EQ(status, c.status) << c.u << " " << c.v;
        EXPECT_NEAR(sdist, c.sdist, 1e-15) << c.u << " " << c.v;
        EXPECT_EQ(degen, 0) << c.u << " " << c.v;
        if (status == 1 || status == -1) {
            ASSERT_NE(te, nullptr);
            EXPECT_NEAR(std::hypot(E[0] - c.u, E[1] - c.v), std::fabs(c.sdist), 1e-15);
            EXPECT_EQ(E[2], 0.0);
        }
    }
    // The nearest point of the bottom edge and its parameter (the edge runs
    // over [0, 1] from u = 0.5).
    const double uv[2] = {0.75, 0.5002};
    int status = 0, degen = 0;
    double E[3], t = -1, tp = -1, sdist = 0;
    NK_TEDGE* te = nullptr;
    nk_face_pt_on_bnd(f, uv, 0.001, &status, E, &te, &t, &tp, &sdist, &degen);
    EXPECT_EQ(te, f->bnd0->te0);
    EXPECT_NEAR(t, 0.25, 1e-12);
    EXPECT_NEAR(tp, 0.25, 1e-12);
    EXPECT_NEAR(E[0], 0.75, 1e-12);
    EXPECT_NEAR(E[1], 0.5, 1e-12);
    // A point that does not evaluate leaves everything else alone.
    const double bad[2] = {NAN, 1.0};
    sdist = 42;
    degen = 42;
    nk_face_pt_on_bnd(f, bad, 0.001, &status, E, &te, &t, &tp, &sdist, &degen);
    EXPECT_EQ(status, -4);
    EXPECT_EQ(sdist, 42);
    EXPECT_EQ(degen, 42);
    nk_free((void**)&f);
}

// The edges of the square are exact but for the bottom one, which carries a
// loose pedge tolerance (a trimming
// curve fitted to the model tolerance on a solid not much bigger than it):
// points found within it but lying nearer the right edge, a hair either
// side of that, take their side from the right edge. Points nearest the
// bottom edge still take theirs from it.
TEST(nk_face_pt_on_bnd, NearestEdgeDecidesWhateverItsTolerance)
{
    NkStart();
    NK_FACE* f = FaceF(false);
    NK_TEDGE* bottom = f->bnd0->te0;
    NK_TEDGE* te = bottom;
    do {
        te->e_tol = 0;
        te = te->next;
    } while (te != bottom);
    bottom->pe_tol = 0.6;
    struct Case {
        double u, v;
        int status;
        double sdist;
        bool by_bottom;
    } cases[] = {
        {1.502, 0.9, -2, -1.0, false},   {1.5005, 0.9, -1, -0.0005, false}, {1.498, 0.9, 2, 1.0, false},
        {1.4995, 0.9, 1, 0.0005, false}, {1.2, 0.4995, -1, -0.0005, true},  {1.2, 0.51, 2, 1.0, true},
        {1.2, 0.45, -2, -1.0, true},
    };
    for (const Case& c : cases) {
        const double uv[2] = {c.u, c.v};
        int status = 0, degen = 9;
        double E[3] = {7, 7, 7}, t = 0, tp = 0, sdist = 0;
        NK_TEDGE* te = nullptr;
        nk_face_pt_on_bnd(f, uv, 0.001, &status, E, &te, &t, &tp, &sdist, &degen);
        EXPECT_EQ(status, c.status) << c.u << " " << c.v;
        EXPECT_NEAR(sdist, c.sdist, 1e-12) << c.u << " " << c.v;
        EXPECT_EQ(degen, 0) << c.u << " " << c.v;
        EXPECT_EQ(te == bottom, c.by_bottom) << c.u << " " << c.v;
    }
    nk_free((void**)&f);
}

// A face bounded by one closed uniform cubic (eight points round a circle):
// its loop is one tedge that starts and ends at the curve's point at its
// first knot, which is not a control point. Points at that vertex, and a
// hair inside and outside it, lie on the boundary at their distance from it.
TEST(nk_face_pt_on_bnd, AtTheVertexOfAClosedLoopOnUnclampedKnots)
{
    NkStart();
    const int n = 8, count = n + 3;
    double cv[3 * count], knot[count + 2];
    double Q[n][2];
    for (int k = 0; k < n; ++k) {
        Q[k][0] = std::cos(2 * M_PI * k / n);
        Q[k][1] = std::sin(2 * M_PI * k / n);
    }
    for (int k = 0; k < count; ++k) {
        cv[3 * k] = Q[k % n][0];
        cv[3 * k + 1] = Q[k % n][1];
        cv[3 * k + 2] = 0;
    }
    for (int k = 0; k < count + 2; ++k)
        knot[k] = k - 2;
    const HR_Nurb nurb = {3, 0, 4, count, cv, knot};
    NK_SPLINE* bs = nullptr;
    NK_FACE* f = nullptr;
    ASSERT_EQ(HR_ConvertNurbToNK_SPLINE(&nurb, &bs), 0);
    ASSERT_EQ(nk_face_from_pl_crv(bs, &f), 0);
    ASSERT_NE(f, nullptr);
    // The curve's start (Q0 + 4 Q1 + Q2) / 6 and the unit direction from it
    // to the centre.
    double X[2], In[2];
    for (int c = 0; c < 2; ++c)
        X[c] = (Q[0][c] + 4 * Q[1][c] + Q[2][c]) / 6;
    const double len = std::hypot(X[0], X[1]);
    In[0] = -X[0] / len;
    In[1] = -X[1] / len;
    for (const double step : {0.0, 5e-4, -5e-4}) {
        const double P[3] = {X[0] + step * In[0], X[1] + step * In[1], 0};
        double uv[2] = {0, 0}, S[3];
        ASSERT_TRUE(nk_srf_pt_proj(P, uv, f->srf)) << step;
        ASSERT_GE(nk_eval2_0(uv[0], uv[1], f->srf, S), 0);
        ASSERT_LE(nk_v_dist(S, P, 3), 1e-14) << step;
        int status = 0, degen = 0;
        double E[3], t = 0, tp = 0, sdist = 0;
        NK_TEDGE* te = nullptr;
        nk_face_pt_on_bnd(f, uv, 0.001, &status, E, &te, &t, &tp, &sdist, &degen);
        EXPECT_EQ(status, step < 0 ? -1 : 1) << step;
        EXPECT_NEAR(sdist, step, 1e-9) << step;
        EXPECT_NEAR(std::hypot(E[0] - X[0], E[1] - X[1]), 0, 1e-12) << step;
    }
    nk_free((void**)&f);
    nk_free((void**)&bs);
}

TEST(nk_dyadic_frac, Sequence)
{
    const double want[][2] = {{1, 0.0}, {2, 0.5}, {3, 0.25}, {4, 0.75}, {5, 0.125}, {8, 0.875}, {9, 0.0625}};
    for (const auto& w : want)
        EXPECT_EQ(nk_dyadic_frac((int)w[0]), w[1]) << w[0];
}

TEST(nk_face_inner_uv, LongestIntervalOnTheFirstLine)
{
    NkStart();
    struct Case {
        bool hole;
        double u, v;
    } cases[] = {{false, 0.99, 1.54}, {true, 0.99, 2.068}};
    for (const Case& c : cases) {
        NK_FACE* f = FaceF(c.hole);
        double u = 0, v = 0;
        int degen = -1;
        ASSERT_EQ(nk_face_inner_uv(f, &u, &v, 100 * 1e-20, &degen), 1);
        EXPECT_NEAR(u, c.u, 1e-14);
        EXPECT_NEAR(v, c.v, 1e-14);
        EXPECT_EQ(degen, 0);
        // No line gives an interval that long.
        EXPECT_EQ(nk_face_inner_uv(f, &u, &v, 100, &degen), 0);
        nk_free((void**)&f);
    }
}

TEST(nk_sh_near_face, NearestFaceOfAShell)
{
    NkStart();
    NK_FACE* a = FaceF();
    NK_FACE* b = FaceF(false);
    // b lifted to z = 1.
    const double V[3] = {0, 0, 1};
    nk_translate(b, V);
    a->next = a->prev = b;
    b->next = b->prev = a;
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, a);
    ASSERT_NE(sh, nullptr);
    const double P[3] = {1.0, 2.0, 0.9};
    NK_FACE* f = nullptr;
    double uv[2], Q[3], d = 0;
    ASSERT_EQ(nk_sh_near_face(sh, P, &f, uv, Q, &d), 1);
    EXPECT_EQ(f, b);
    EXPECT_NEAR(d, 0.1, 1e-12);
    ExpectAllNear({Q[0], Q[1], Q[2]}, {1, 2, 1}, 1e-12);
    const double R[3] = {1.0, 1.4, 0.0};  // over a's hole: its nearest side
    f = a;
    ASSERT_EQ(nk_sh_near_face(sh, R, &f, uv, Q, &d), 1);
    EXPECT_EQ(f, a);
    EXPECT_NEAR(d, 0.2, 1e-12);
    nk_free((void**)&sh);
}

}  // namespace nk_face_pt_test
