// Zero-set segments turned into curves with their parameter curves: the
// sphere's silhouettes (oblique, and along knot lines) as closed great
// circles, each one spline, whose parameter curves map onto the 3-D curves
// at the same parameters; a straight section as a straight cubic over a line raised to
// degree 2; a piece of no length left out without an error.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"

namespace nk_zero_2crv_test {

namespace {

struct NkZero2Crv : ::testing::Test {
    static void SetUpTestSuite()
    {
        static bool done = false;
        if (!done) nk_init();
        done = true;
    }
};

// The point of the curve at t, from the spline whose domain holds t (a
// curve whose pieces do not meet is evaluated spline by spline).
void At(NK_CURVE* c, double t, double* P)
{
    NK_SPLINE* b = c->bs0;
    do {
        if (t <= *b->noden->t || b->next == c->bs0)
            break;
        b = b->next;
    } while (b != c->bs0);
    nk_eval1_0(t, b, P);
}

double Length(NK_CURVE* c)
{
    double d[2], P[3], Q[3], L = 0;
    nk_crv_domain(c, d);
    At(c, d[0], P);
    for (int i = 1; i <= 2000; ++i) {
        At(c, d[0] + (d[1] - d[0]) * i / 2000, Q);
        L += nk_v_dist(P, Q, 3);
        nk_v_copy(Q, P, 3);
    }
    return L;
}

// The zero set of fn on srf resolved and its segments converted: a new
// header with the curve segments.
NK_XSS_HEADER* ZeroRun(NK_SURFACE* srf, NK_ZERO_FN fn, void* data, double ftol)
{
    NK_XSS_HEADER* xss = nk_bld_xss_header(nullptr, srf, ftol, ftol, nullptr, nullptr, nullptr);
    NK_SURFACE* cp = nk_srf_copy(srf, nullptr);
    nk_srf_to_rat(cp);
    nk_srf_to_hom(cp);
    NK_ZERO_FUNC zf = {fn, data};
    xss->srfA = (NK_SURFACE*)(void*)&zf;
    xss->srfB = cp;
    int err = -1;
    EXPECT_EQ(nk_zero_cells_init(xss), 0);
    nk_zero_resolve(xss);
    err = 0;
    nk_zero_psegs_to_csegs(xss, 1, &err);
    EXPECT_EQ(err, 0);
    nk_zero_cells_free();
    xss->srfA = nullptr;
    xss->srfB = srf;
    nk_free((void**)&cp);
    return xss;
}

// The curve segments of the zero set of fn on srf; every 3-D point checked
// by on(P) and the parameter curve's image against the 3-D curve at the
// same parameter. Answers the total length.
template <class On>
double Segments(NK_SURFACE* srf, NK_ZERO_FN fn, void* data, double ftol, On on)
{
    NK_XSS_HEADER* xss = ZeroRun(srf, fn, data, ftol);
    double total = 0;
    int n = 0;
    for (NK_XSS_CSEG* s = xss->cseg0; s; s = s->next) {
        ++n;
        if (!s->crv || !s->pcrvA) {
            ADD_FAILURE() << "a curve segment without both curves";
            break;
        }
        EXPECT_EQ(s->pcrvB, nullptr);
        EXPECT_EQ(s->pcrvA->dim, 2);
        double d[2], pd[2];
        nk_crv_domain(s->crv, d);
        nk_crv_domain(s->pcrvA, pd);
        EXPECT_NEAR(pd[0], d[0], 1e-9);
        EXPECT_NEAR(pd[1], d[1], 1e-9);
        // Spline by spline (the parameter curve jumps where the zero set
        // crosses a seam or passes a pole).
        NK_SPLINE* b = s->pcrvA->bs0;
        do {
            EXPECT_EQ(b->m, 2);
            EXPECT_EQ(b->rat, 1);
            const double a = *b->node0->t, c = *b->noden->t;
            for (int i = 0; i <= 50; ++i) {
                const double t = a + (c - a) * i / 50;
                double P[3], uv[2], S[3];
                At(s->crv, t, P);
                nk_eval1_0(t, b, uv);
                nk_eval2_0(uv[0], uv[1], srf, S);
                on(P);
                on(S);
                EXPECT_LT(nk_v_dist(P, S, 3), 0.05 * (d[1] - d[0]));
            }
            b = b->next;
        } while (b != s->pcrvA->bs0);
        total += Length(s->crv);
        if (s->next == xss->cseg0)
            break;
    }
    EXPECT_GE(n, 1);
    nk_free((void**)&xss);
    return total;
}

}  // namespace

TEST_F(NkZero2Crv, SphereSilhouettesAreGreatCircles)
{
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* srf = nk_srf_sphere(C, 2, &code);
    ASSERT_NE(srf, nullptr);
    const double views[3][3] = {{1, 2, 3}, {0, 0, 1}, {1, 0, 0}};
    for (const auto& V : views) {
        SCOPED_TRACE(V[0] + 10 * V[1] + 100 * V[2]);
        NK_ZERO_SILHOUETTE sil = {{V[0], V[1], V[2]}, 0.0};
        double U[3] = {V[0], V[1], V[2]};
        nk_v_unit(U, 3);
        const double ftol = 1e-5;
        const double L = Segments(srf, nk_zero_fn_silhouette, &sil, ftol, [&](const double* P) {
            EXPECT_NEAR(nk_v_dot(P, U, 3), 0.0, 2 * ftol);
            EXPECT_NEAR(nk_v_len(P, 3), 2.0, 2 * ftol);
        });
        EXPECT_NEAR(L / (4 * M_PI), 1.0, 1e-3);
        // Each circle is one closed spline, evaluated whole: the short
        // pieces where it crosses a knot line leave no gap in it.
        NK_XSS_HEADER* xss = ZeroRun(srf, nk_zero_fn_silhouette, &sil, ftol);
        for (NK_XSS_CSEG* c = xss->cseg0; c; c = c->next) {
            EXPECT_EQ(c->crv->nbs, 1);
            EXPECT_EQ(c->crv->form, 1);
            double d[2];
            nk_crv_domain(c->crv, d);
            for (int i = 0; i <= 100; ++i) {
                double P[3];
                ASSERT_GE(nk_eval1_0(d[0] + (d[1] - d[0]) * i / 100, c->crv, P), 0) << i;
                EXPECT_NEAR(nk_v_dot(P, U, 3), 0.0, 2 * ftol);
                EXPECT_NEAR(nk_v_len(P, 3), 2.0, 2 * ftol);
            }
            if (c->next == xss->cseg0)
                break;
        }
        nk_free((void**)&xss);
    }
    nk_free((void**)&srf);
}

// The plane z = 0 over [0, 2] x [0, 1] cut by x = 0.5: a straight cubic
// with inner points at thirds of the chord and a degree-2 rational line in
// parameter space.
TEST_F(NkZero2Crv, StraightSectionGivesStraightSpans)
{
    std::vector<double> P = {0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 1, 0};
    int err = 0;
    NK_SURFACE* srf = nk_bld_srf_arr(1, 1, nullptr, 1, 1, nullptr, 0, 0, P.data(), 3, 0, &err);
    ASSERT_NE(srf, nullptr);
    NK_ZERO_PLANE pl = {{0.5, 0, 0}, {1, 0, 0}};
    const double L = Segments(srf, nk_zero_plane, &pl, 1e-6, [](const double* X) {
        EXPECT_NEAR(X[0], 0.5, 1e-9);
        EXPECT_NEAR(X[2], 0.0, 1e-12);
    });
    EXPECT_NEAR(L, 1.0, 1e-9);
    NK_XSS_HEADER* xss = ZeroRun(srf, nk_zero_plane, &pl, 1e-6);
    ASSERT_NE(xss->cseg0, nullptr);
    NK_SPLINE* bs = xss->cseg0->crv->bs0;
    do {
        EXPECT_EQ(bs->m, 3);
        EXPECT_EQ(bs->n, 1);
        double X[4][3];
        NK_NODE* nd = bs->node0;
        for (int k = 0; k < 4; ++k, nd = nd->next)
            nk_v_copy(nd->Pw, X[k], 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(X[1][i], X[0][i] + 0.3333333333 * (X[3][i] - X[0][i]), 1e-9);
            EXPECT_NEAR(X[2][i], X[3][i] - 0.3333333333 * (X[3][i] - X[0][i]), 1e-9);
        }
        bs = bs->next;
    } while (bs != xss->cseg0->crv->bs0);
    nk_free((void**)&xss);
    nk_free((void**)&srf);
}

// Two chain points at one place: the piece is left out, no error, nothing
// handed back.
TEST_F(NkZero2Crv, PieceOfNoLengthIsLeftOut)
{
    std::vector<double> P = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    int err = 0;
    NK_SURFACE* srf = nk_bld_srf_arr(1, 1, nullptr, 1, 1, nullptr, 0, 0, P.data(), 3, 0, &err);
    ASSERT_NE(srf, nullptr);
    const double X[3] = {0.5, 0.5, 0}, T[3] = {1, 0, 0}, uv[2] = {0.5, 0.5}, duv[2] = {1, 0};
    NK_XSS_PT* s = nk_bld_xss_pt(nullptr, X, T, uv, duv, -1);
    NK_XSS_PT* e = nk_bld_xss_pt(nullptr, X, T, uv, duv, 1);
    NK_SPLINE *bs = nullptr, *pbs = nullptr;
    EXPECT_EQ(nk_zero_fit_piece(srf, s, e, 1e-6, 1, &bs, &pbs, &err), 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(bs, nullptr);
    EXPECT_EQ(pbs, nullptr);
    nk_free_xss_pts(&s);
    nk_free_xss_pts(&e);
    nk_free((void**)&srf);
}

}  // namespace nk_zero_2crv_test
