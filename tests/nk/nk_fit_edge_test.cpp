// Fitting parameter curves of 3-D curves on surfaces and 3-D curves of
// parameter curves: straight pieces come back as exact segments, curved ones
// within the tolerance of the input, and the direction helpers on their
// degenerate cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "tests/nk/nk_init_fixture.h"
#include "tests/nk/nk_curve_fixture.h"

namespace nk_fit_edge_test {

namespace {

struct NkFitEdge : NkInitTest {
};

const double O[3] = {0, 0, 0}, X2[3] = {2, 0, 0}, Y3[3] = {0, 3, 0};

// The plane S(u, v) = (u, v, 0) over [0, 2] x [0, 3].
NK_SURFACE* PlaneP() { return nk_srf_pln_3pt(O, X2, Y3); }

std::vector<double> CtlPts(NK_SPLINE* bs)
{
    std::vector<double> out;
    for (NK_NODE* p = bs->node0; p; p = p->next)
        for (int i = 0; i < bs->dim; i++) out.push_back(p->Pw[i]);
    return out;
}

TEST_F(NkFitEdge, PedgeOfALineIsTheSegmentFromTheDomainStart)
{
    NK_SURFACE* P = PlaneP();
    const double A[3] = {0.5, 1, 0}, B[3] = {1.5, 1, 0};
    NK_SPLINE* line = nk_bs_line(A, B, 3);
    NK_SPLINE* pc = nullptr;
    EXPECT_EQ(nk_fit_pedge(P, line, -1, nullptr, nullptr, 1, nullptr, nullptr, 1e-6, 8, &pc), 0);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->m, 1);
    EXPECT_EQ(pc->dim, 2);
    const std::vector<double> cp = CtlPts(pc);
    ASSERT_EQ(cp.size(), 4u);
    const double want[4] = {0.5, 1, 1.5, 1};
    for (int i = 0; i < 4; i++) EXPECT_NEAR(cp[i], want[i], 1e-12);
    EXPECT_EQ(Domain(pc), (std::vector<double>{0, 1}));
    nk_free((void**)&pc);
    // A face stands for its surface; a piece outside the domain is refused.
    NK_FACE* face = nk_srf_to_face(nk_srf_pln_3pt(O, X2, Y3));
    EXPECT_EQ(nk_fit_pedge(face, line, 0.25, nullptr, nullptr, 0.75, nullptr, nullptr, 1e-6, 8,
                           &pc), 0);
    EXPECT_EQ(Domain(pc), (std::vector<double>{0.25, 0.75}));
    nk_free((void**)&pc);
    EXPECT_EQ(nk_fit_pedge(P, line, 2, nullptr, nullptr, 3, nullptr, nullptr, 1e-6, 8, &pc), -1);
    EXPECT_EQ(pc, nullptr);
    EXPECT_EQ(nk_fit_pedge(line, line, 0, nullptr, nullptr, 1, nullptr, nullptr, 1e-6, 8, &pc), -1);
    nk_free((void**)&face);
    nk_free((void**)&line);
    nk_free((void**)&P);
}

// The image of a parameter-space diagonal on a cylinder of radius 2: the
// fitted edge lies on it, and the pcurve fitted to that edge is the
// diagonal again.
TEST_F(NkFitEdge, EdgeAndPedgeOnACylinderRoundTrip)
{
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 4};
    int code = 0;
    NK_SURFACE* cyl = nk_srf_cyl(A, B, 2, &code);
    ASSERT_NE(cyl, nullptr);
    double u[2], v[2];
    nk_srf_domain(cyl, u, v);
    const double a[2] = {u[0] + 0.1 * (u[1] - u[0]), v[0] + 0.2 * (v[1] - v[0])};
    const double b[2] = {u[0] + 0.6 * (u[1] - u[0]), v[0] + 0.7 * (v[1] - v[0])};
    NK_SPLINE* diag = nk_bs_line_t(0, 1, a, b, 2);
    NK_SPLINE* edge = nullptr;
    ASSERT_GE(nk_fit_edge(diag, cyl, 0, nullptr, nullptr, 1, nullptr, nullptr, 1e-7, 12, &edge), 0);
    ASSERT_NE(edge, nullptr);
    // The fit follows the function in shape, not in parameter: compare
    // with the nearest of dense samples of the true curve.
    std::vector<std::array<double, 3>> truth(100001);
    for (size_t k = 0; k < truth.size(); k++) {
        double uv[2];
        nk_eval1_0(k / 100000.0, diag, uv);
        nk_eval2_0(uv[0], uv[1], cyl, truth[k].data());
    }
    for (int i = 0; i <= 20; i++) {
        double E[3];
        nk_eval1_0(i / 20.0, edge, E);
        double best = 1e300;
        for (const auto& S : truth) best = std::min(best, nk_v_dist(S.data(), E, 3));
        EXPECT_NEAR(std::hypot(E[0], E[1]), 2, 1e-6) << i;
        EXPECT_LT(best, 1e-4) << i;
    }
    // And back: the pcurve of that edge is the diagonal again.
    NK_SPLINE* pc = nullptr;
    ASSERT_GE(nk_fit_pedge(cyl, edge, 0, nullptr, nullptr, 1, nullptr, nullptr, 1e-7, 12, &pc), 0);
    double ends[2][2];
    nk_eval1_0(0, pc, ends[0]);
    nk_eval1_0(1, pc, ends[1]);
    EXPECT_NEAR(nk_v_dist(ends[0], a, 2), 0, 1e-9);
    EXPECT_NEAR(nk_v_dist(ends[1], b, 2), 0, 1e-9);
    const double len = nk_v_dist(a, b, 2);
    for (int i = 0; i <= 20; i++) {
        double w[2];
        nk_eval1_0(i / 20.0, pc, w);
        // Distance from the diagonal's line.
        const double cr = (b[0] - a[0]) * (w[1] - a[1]) - (b[1] - a[1]) * (w[0] - a[0]);
        EXPECT_LT(std::fabs(cr) / len, 1e-5) << i;
    }
    nk_free((void**)&pc);
    nk_free((void**)&edge);
    nk_free((void**)&diag);
    nk_free((void**)&cyl);
}

// Planes S(u, v) = O + g(u) A1 + v A2 with O = (1, 0, 0), A1 = (2, 0, 1),
// A2 = (0, 3, 0), made of quadratic spans in u (knots 0, 0.3, 1) and linear
// ones in v (knots 0, 0.5, 1): g(u) = u when the control points sit at their
// Greville parameters (affine), a bent g when their u positions are
// squared. A circle of radius 0.4 about S(0.5, 0.5) lies in both.
NK_SURFACE* TiltedPlane(bool affine)
{
    const double gu[4] = {0, 0.15, 0.65, 1}, gv[3] = {0, 0.5, 1};
    std::vector<double> pts;
    for (double v : gv)
        for (double u : gu) {
            const double g = affine ? u : u * u;
            pts.insert(pts.end(), {1 + 2 * g, 3 * v, g});
        }
    return MakeSurface(3, 0, 2, 1, 0, {0, 0, 0.3, 1, 1}, {0, 0.5, 1}, pts);
}

NK_CURVE* CircleInTiltedPlane()
{
    const double r = 0.4, s = r / std::sqrt(5.0);
    const double a[3] = {2 + 2 * s, 1.5, 0.5 + s}, b[3] = {2, 1.5 + r, 0.5},
                 c[3] = {2 - 2 * s, 1.5, 0.5 - s};
    int code = 0;
    return nk_crv_cir_3pt(a, b, c, 3, &code);
}

// Largest distance between S(pc(t)) and C(t) over the piece, and the
// largest distance of S(pc(t)) from the circle (shape alone).
void Misses(NK_SURFACE* srf, NK_SPLINE* pc, NK_CURVE* C, double t0, double t1, double* in_t,
            double* in_shape)
{
    *in_t = *in_shape = 0;
    for (int i = 0; i <= 64; i++) {
        const double t = t0 + (t1 - t0) * i / 64;
        double uv[2], S[3], P[3];
        nk_eval1_0(t, pc, uv);
        nk_eval2_0(uv[0], uv[1], srf, S);
        nk_eval1_0(t, C, P);
        *in_t = std::max(*in_t, nk_v_dist(S, P, 3));
        const double d[3] = {S[0] - 2, S[1] - 1.5, S[2] - 0.5};
        const double n[3] = {-1 / std::sqrt(5.0), 0, 2 / std::sqrt(5.0)};
        const double h = nk_v_dot(d, n, 3);
        const double rho = std::sqrt(std::max(0.0, nk_v_dot(d, d, 3) - h * h));
        *in_shape = std::max(*in_shape, std::hypot(rho - 0.4, h));
    }
}

// On a plane with affine parameters the parameter curve of a circle is the
// exact image of the circle with its own parameter (and the space curve of
// that parameter curve is the circle again); on a plane bent in u the fit
// follows the circle within the tolerance, in shape and in the circle's
// own parameter (fitted to the shape alone it was 0.017 off in parameter).
TEST_F(NkFitEdge, CircleOnAPlaneExactWhereTheParametersAreAffine)
{
    NK_CURVE* C = CircleInTiltedPlane();
    ASSERT_NE(C, nullptr);
    const std::vector<double> d = Domain(C);
    const double t0 = d[0] + 0.1 * (d[1] - d[0]), t1 = d[0] + 0.8 * (d[1] - d[0]);
    for (bool affine : {true, false}) {
        SCOPED_TRACE(affine);
        NK_SURFACE* srf = TiltedPlane(affine);
        NK_SPLINE* pc = nullptr;
        EXPECT_EQ(nk_fit_pedge(srf, C, t0, nullptr, nullptr, t1, nullptr, nullptr, 1e-7, 12, &pc), 0);
        ASSERT_NE(pc, nullptr);
        EXPECT_EQ(Domain(pc), (std::vector<double>{t0, t1}));
        double in_t = 0, in_shape = 0;
        Misses(srf, pc, C, t0, t1, &in_t, &in_shape);
        // In shape and in parameter: tol in (u, v), |S_u| <= 4.5.
        EXPECT_LT(in_shape, affine ? 1e-14 : 5e-7);
        EXPECT_LT(in_t, affine ? 1e-14 : 5e-7);
        if (affine) {
            EXPECT_TRUE(pc->rat != 0);
            NK_SPLINE* back = nullptr;
            EXPECT_EQ(nk_fit_edge(pc, srf, t0, nullptr, nullptr, t1, nullptr, nullptr, 1e-7, 12,
                                  &back), 0);
            ASSERT_NE(back, nullptr);
            for (int i = 0; i <= 16; i++) {
                const double t = t0 + (t1 - t0) * i / 16;
                EXPECT_LT(nk_v_dist(At(back, t).data(), At(C, t).data(), 3), 1e-14) << t;
            }
            nk_free((void**)&back);
        }
        nk_free((void**)&pc);
        nk_free((void**)&srf);
    }
    nk_free((void**)&C);
}

// A straight line across the plane bent in u runs along an iso-line v =
// 0.5, but with u not linear in the line's parameter: its parameter curve
// follows the line in its own parameter, where the line of its end points
// would not.
TEST_F(NkFitEdge, StraightImageKeepsItsParametrisation)
{
    NK_SURFACE* srf = TiltedPlane(false);
    double A[3], B[3];
    nk_eval2_0(0.1, 0.5, srf, A);
    nk_eval2_0(0.9, 0.5, srf, B);
    NK_SPLINE* line = nk_bs_line(A, B, 3);
    NK_SPLINE* pc = nullptr;
    EXPECT_EQ(nk_fit_pedge(srf, line, 0, nullptr, nullptr, 1, nullptr, nullptr, 1e-7, 12, &pc), 0);
    ASSERT_NE(pc, nullptr);
    for (int i = 0; i <= 32; i++) {
        const double t = i / 32.0;
        double uv[2], S[3];
        nk_eval1_0(t, pc, uv);
        nk_eval2_0(uv[0], uv[1], srf, S);
        EXPECT_NEAR(uv[1], 0.5, 1e-9) << t;
        EXPECT_LT(nk_v_dist(S, At(line, t).data(), 3), 5e-7) << t;
    }
    nk_free((void**)&pc);
    nk_free((void**)&line);
    nk_free((void**)&srf);
}

TEST_F(NkFitEdge, EdgeOfAPcurve)
{
    NK_SURFACE* P = PlaneP();
    const double a[2] = {0, 0}, b[2] = {2, 3};
    NK_SPLINE* pc = nk_bs_line_t(0, 5, a, b, 2);
    NK_SPLINE* e = nullptr;
    // Refused beyond the pcurve's domain (no clamping here).
    EXPECT_EQ(nk_fit_edge(pc, P, 0, nullptr, nullptr, 5.5, nullptr, nullptr, 1e-6, 8, &e), -1);
    EXPECT_EQ(nk_fit_edge(pc, P, -1, nullptr, nullptr, 5, nullptr, nullptr, 1e-6, 8, &e), -1);
    const double nanT[3] = {std::nan(""), 0, 0};
    EXPECT_EQ(nk_fit_edge(pc, P, 0, nullptr, nanT, 5, nullptr, nullptr, 1e-6, 8, &e), -1);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(nk_fit_edge(pc, P, 1, nullptr, nullptr, 4, nullptr, nullptr, 1e-6, 8, &e), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m, 1);
    EXPECT_EQ(Domain(e), (std::vector<double>{1, 4}));
    const std::vector<double> cp = CtlPts(e);
    const double want[6] = {0.4, 0.6, 0, 1.6, 2.4, 0};
    ASSERT_EQ(cp.size(), 6u);
    for (int i = 0; i < 6; i++) EXPECT_NEAR(cp[i], want[i], 1e-12);
    nk_free((void**)&e);
    nk_free((void**)&pc);
    nk_free((void**)&P);
}

// A piece too short for the fitter's nine increasing parameters: the
// fitter refuses it and the pcurve is the segment between the end points.
TEST_F(NkFitEdge, FitterFailureGivesTheSegment)
{
    NK_SURFACE* P = PlaneP();
    const double A[3] = {0.5, 1, 0}, B[3] = {1.5, 2, 0};
    NK_SPLINE* line = nk_bs_line(A, B, 3);
    NK_SPLINE* pc = nullptr;
    const double tiny = 4.9406564584124654e-324;
    const int rc = nk_fit_pedge(P, line, 0, nullptr, nullptr, tiny, nullptr, nullptr, 1e-6, 8, &pc);
    EXPECT_LT(rc, 0);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->m, 1);
    const std::vector<double> cp = CtlPts(pc);
    EXPECT_NEAR(cp[0], 0.5, 1e-12);
    EXPECT_NEAR(cp[1], 1, 1e-12);
    nk_free((void**)&pc);
    nk_free((void**)&line);
    nk_free((void**)&P);
}

TEST_F(NkFitEdge, ParameterDirections)
{
    NK_SURFACE* P = PlaneP();
    // Off the plane by 1: the foot and the direction in (u, v) = (x, y).
    const double Q[3] = {1, 1, 1}, D[3] = {0.6, -0.8, 0};
    double uv[2] = {0, 0}, duv[2];
    EXPECT_EQ(nk_srf_uv_dir(Q, D, P, 0, uv, duv), 0);
    EXPECT_NEAR(uv[0], 1, 1e-12);
    EXPECT_NEAR(uv[1], 1, 1e-12);
    EXPECT_NEAR(duv[0], 0.6, 1e-12);
    EXPECT_NEAR(duv[1], -0.8, 1e-12);
    // A given parameter point is used as it is.
    uv[0] = 0.25, uv[1] = 2;
    EXPECT_EQ(nk_srf_uv_dir(Q, D, P, -1, uv, duv), 0);
    EXPECT_EQ(uv[0], 0.25);
    const double Z[3] = {0, 0, 1};
    EXPECT_EQ(nk_srf_uv_dir(Q, Z, P, 0, uv, duv), -3);  // normal: no direction
    EXPECT_EQ(nk_srf_uv_dir(Q, D, nullptr, 0, uv, duv), -1);
    const double nanQ[3] = {1, std::nan(""), 1};
    EXPECT_EQ(nk_srf_uv_dir(nanQ, D, P, 0, uv, duv), -1);
    double t = 0.3;
    const double a[2] = {0, 0}, b[2] = {2, 2};
    NK_SPLINE* pc = nk_bs_line_t(0, 1, a, b, 2);
    EXPECT_GE(nk_pcrv_pt_param(Q, P, pc, 5, &t), 0);
    EXPECT_NEAR(t, 0.5, 1e-9);
    nk_free((void**)&pc);
    nk_free((void**)&P);

    // At the pole of a sphere the direction of a meridian comes from the
    // quadrant that holds it, and the pole side is reported.
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* sph = nk_srf_sphere(C, 1, &code);
    ASSERT_NE(sph, nullptr);
    double u[2], v[2];
    nk_srf_domain(sph, u, v);
    const int poles = sph->poleu | sph->polev;
    ASSERT_NE(poles, 0);
    // Find the pole: the image of a collapsed side.
    double pole[3];
    const double side_uv[2] = {sph->poleu ? u[0] : 0.5 * (u[0] + u[1]),
                               sph->polev ? v[0] : 0.5 * (v[0] + v[1])};
    nk_eval2_0(side_uv[0], side_uv[1], sph, pole);
    const double tangent[3] = {1, 0, 0};
    double puv[2], pd[2];
    const int r = nk_srf_uv_dir(pole, tangent, sph, 0, puv, pd);
    EXPECT_GE(r, 1);
    EXPECT_LE(r, 4);
    EXPECT_NEAR(std::hypot(pd[0], pd[1]), 1, 1e-12);

    // A meridian arc running into the pole, where d(u, v)/dt has no finite
    // value: its parameter curve is fitted to the shape and ends at the pole.
    const double side[3] = {pole[1] - pole[2], pole[2] - pole[0], pole[0] - pole[1]};
    double E[3], F[3];
    nk_v_cross(pole, side, E);
    const double lenE = nk_v_len(E, 3);
    for (int c = 0; c < 3; c++) {
        E[c] /= lenE;
        F[c] = -E[c];
    }
    NK_CURVE* meridian = nk_crv_cir_3pt(E, pole, F, 3, &code);
    ASSERT_NE(meridian, nullptr);
    double tp = 0;
    ASSERT_GE(nk_crv_pt_param(meridian, pole, 0, &tp), 0);
    const double t0 = Domain(meridian)[0] + 0.1 * (tp - Domain(meridian)[0]);
    NK_SPLINE* mpc = nullptr;
    EXPECT_GE(nk_fit_pedge(sph, meridian, t0, nullptr, nullptr, tp, nullptr, nullptr, 1e-7, 12,
                           &mpc), 0);
    ASSERT_NE(mpc, nullptr);
    for (int i = 0; i <= 16; i++) {
        double w[2], S[3];
        nk_eval1_0(t0 + (tp - t0) * i / 16, mpc, w);
        nk_eval2_0(w[0], w[1], sph, S);
        // On the meridian's great circle: in its plane.
        EXPECT_LT(std::fabs(nk_v_dot(S, side, 3)) / nk_v_len(side, 3), 1e-6) << i;
        if (i == 16) {
            EXPECT_LT(nk_v_dist(S, pole, 3), 1e-9);
        }
    }
    nk_free((void**)&mpc);
    nk_free_crv(&meridian);
    nk_free((void**)&sph);
}

TEST_F(NkFitEdge, StraightnessOfControlPolygons)
{
    struct Case {
        std::vector<double> pts;  // 3-D control points of a Bezier
        double tol;
        int want;
    };
    const Case cases[] = {
        // Inner points before and after the middle: both straight (a bound
        // that goes negative before M refused the first one).
        {{0, 0, 0, 1, 0, 0, 3, 0, 0, 4, 0, 0}, 0, 1},
        {{0, 0, 0, 1, 1e-9, 0, 3, 0, 0, 4, 0, 0}, 1e-8, 1},
        {{0, 0, 0, 1, 1e-3, 0, 3, 0, 0, 4, 0, 0}, 1e-8, 0},
        // On the line but beyond the end.
        {{0, 0, 0, 6, 0, 0, 3, 0, 0, 4, 0, 0}, 1e-8, 0},
    };
    for (const Case& c : cases) {
        NK_SPLINE* bs = nullptr;
        nk_bs_bezier(3, 0, (int)c.pts.size() / 3, c.pts.data(), &bs);
        EXPECT_EQ(nk_bs_q_straight(bs, c.tol), c.want) << c.pts[4] << " " << c.pts[3];
        nk_free((void**)&bs);
    }
    EXPECT_EQ(nk_bs_q_straight(nullptr, 0), -1);
}

TEST_F(NkFitEdge, VectorHelpers)
{
    const double big[3] = {1e200, -1e200, 0};
    EXPECT_DOUBLE_EQ(nk_v_len_safe(2, big), std::sqrt(2.0) * 1e200);
    const double v3[3] = {3e-200, 4e-200, 12e-200};
    EXPECT_DOUBLE_EQ(nk_v_len_safe(3, v3), 13e-200);
    double g = 0;
    EXPECT_EQ(nk_q_v_par_gram(1, 1, 1, &g), 1);  // parallel
    EXPECT_EQ(nk_q_v_par_gram(1, 0, 1, &g), 0);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(nk_q_v_par_gram(1, 0, 0, &g), 1);  // b zero
    // Collapsed partials: Su zero at a pole.
    const double Su[3] = {0, 0, 0}, Sv[3] = {0, 1, 0}, Suu[3] = {0, 0, 0}, Suv[3] = {1, 0, 0},
                 Svv[3] = {0, 0, 0};
    double N[3];
    EXPECT_EQ(nk_srf_nrm_quad(1, Su, Sv, Suu, Suv, Svv, N), 1);
    EXPECT_NEAR(std::fabs(N[2]), 1, 1e-15);
    double du, dv;
    const double D[3] = {0, 0.5, 0};
    EXPECT_EQ(nk_lsq_uv_dir(Su, Sv, D, &du, &dv), 1);
    EXPECT_EQ(du, 0);
    EXPECT_EQ(dv, 0.5);
    double Nu[3], Nv[3];
    EXPECT_EQ(nk_srf_nrm_deriv(Su, Sv, Suu, Suv, Svv, Nu, Nv), -1);
}

}  // namespace

}  // namespace nk_fit_edge_test
