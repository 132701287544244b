// Tensor products of two splines and the counts of non-empty spans.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_bs_cub_interp_test {

namespace {
// Pu + Pv - B0, the translational surface.
int Sum(void* data, const double* Pu, const double* Pv, double* out)
{
    const double* B0 = (const double*)data;
    for (int k = 0; k < 3; ++k)
        out[k] = Pu[k] + Pv[k] - B0[k];
    return 0;
}
}  // namespace

TEST(nk_bs_cub_interp, SurfaceFromSplinePair)
{
    NkStart();
    // A quarter circle (rational) along u, a quadratic with a double knot
    // along v.
    const double w = std::sqrt(0.5);
    NK_SPLINE* a = MakeSpline(3, 2, 1, 0, {0, 0, 1, 1}, {1, 0, 0, 1, 1, 1, 0, w, 0, 1, 0, 1});
    NK_SPLINE* b = MakeSpline(3, 2, 0, 0, {0, 0, 1, 1, 2, 2},
                              {0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3});
    NK_SURFACE* s = nk_srf_from_bs_pair(a, b, Sum, b->node0->Pw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->dim, 3);
    EXPECT_EQ(s->ratu, 1);
    EXPECT_EQ(s->ratv, 0);
    EXPECT_EQ(s->nv, 3);
    EXPECT_EQ(nk_srf_nspan_u(s), 1);
    EXPECT_EQ(nk_srf_nspan_v(s), 2);  // the zero-length span is not counted
    // S(u, v) = A(u) + B(v) - B(0).
    for (double u : {0.0, 0.4, 1.0})
        for (double v : {0.0, 0.5, 1.5, 2.0}) {
            double S[3], A[4], B[3];
            ASSERT_GE(nk_eval2_0(u, v, s, S), 0);
            ASSERT_GE(nk_eval1_0(u, a, A), 0);
            ASSERT_GE(nk_eval1_0(v, b, B), 0);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(S[k], A[k] + B[k], 1e-12) << u << " " << v;
        }
    EXPECT_EQ(s->box->max[2], 3.0);
    EXPECT_EQ(nk_srf_from_bs_pair(a, nullptr, Sum, nullptr), nullptr);
    EXPECT_EQ(nk_srf_nspan_u(nullptr), 0);
    nk_free_srf(&s);
    nk_bs_free(&a);
    nk_bs_free(&b);
}

namespace {
NK_CP_LIST* List(int dim, const std::vector<double>& pts)
{
    NK_CP_LIST* cpl = nullptr;
    EXPECT_EQ(nk_pts_to_cpl(dim, (int)pts.size() / dim, pts.data(), &cpl), 0);
    return cpl;
}

std::vector<double> Cps(const NK_SPLINE* bs)
{
    std::vector<double> out;
    for (const NK_NODE* p = bs->node0; p; p = p->next)
        for (int c = 0; c < bs->dim; ++c)
            out.push_back(p->Pw[c]);
    return out;
}
}  // namespace

// Natural ends through three points with uniform chords: the second and
// next-to-last control points lie midway between their neighbours.
TEST(nk_bs_cub_interp, NaturalEndsThroughThreePoints)
{
    NkStart();
    NK_CP_LIST* cpl = List(2, {0, 0, 1, 1, 2, 0});
    int err = -1;
    NK_SPLINE* bs = nk_bs_cub_interp(cpl, nullptr, 3, nullptr, 3, 0, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(bs->m, 3);
    EXPECT_EQ(bs->n, 2);
    const std::vector<double> want = {0, 0, 1.0 / 3, 0.5, 1, 1.5, 5.0 / 3, 0.5, 2, 0};
    const std::vector<double> got = Cps(bs);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << i;
    nk_bs_free(&bs);
    nk_free_cp_list(&cpl);
}

// With given end tangents and chord-length knots the kernel's cubic is the
// toolkit's cubic through the same points with the matching derivatives.
TEST(nk_bs_cub_interp, GivenTangentsMatchToolkitCubic)
{
    NkStart();
    const std::vector<double> pts = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 1, 6, 1, 0};
    NK_CP_LIST* cpl = List(3, pts);
    double T0[3] = {1, 0, 0}, T1[3] = {0, 1, 0};
    int err = -1;
    NK_SPLINE* bs = nk_bs_cub_interp(cpl, T0, 0, T1, 0, 0, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(err, 0);
    // The chord-length parametrisation has unit speed at the ends.
    const double s0[3] = {1, 0, 0}, s1[3] = {0, 1, 0};
    HR_Nurb nurb = {};
    ASSERT_EQ(HR_CubicNurbThroughPoints(3, 5, pts.data(), 0, s0, s1, 1, &nurb), 0);
    const double t1 = *bs->noden->t;
    const double k0 = nurb.knot[nurb.order - 2], k1 = nurb.knot[nurb.cv_count - 1];
    for (int i = 0; i <= 100; ++i) {
        const double t = t1 * i / 100.0;
        double P[3], Q[4];
        ASSERT_GE(nk_eval1_0(t, bs, P), 0);
        ASSERT_GE(HR_EvNurbPoint(&nurb, 0, k0 + (k1 - k0) * i / 100.0, Q), 0);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(P[c], Q[c], 1e-9) << i;
    }
    std::free(nurb.cv);
    std::free(nurb.knot);
    nk_bs_free(&bs);
    nk_free_cp_list(&cpl);
}

// Longer lists, an odd and an even number of unknowns, in the dimensions
// with a solver of their own and one without: the curve passes through
// every data point at its knot, whatever the end condition.
TEST(nk_bs_cub_interp, PassesThroughLongLists)
{
    NkStart();
    for (int dim : {2, 3, 4})
        for (int n : {40, 41})
            for (int code : {0, 1, 3}) {
                std::vector<double> pts;
                for (int i = 0; i < n; ++i)
                    for (int c = 0; c < dim; ++c)
                        pts.push_back(i * (0.5 + 0.37 * c) + std::sin(1.7 * i + c) * (1 + i % 3));
                NK_CP_LIST* cpl = List(dim, pts);
                int err = -1;
                NK_SPLINE* bs = nk_bs_cub_interp(cpl, nullptr, code, nullptr, code, 0, &err);
                ASSERT_NE(bs, nullptr);
                EXPECT_EQ(err, 0);
                int i = 0;
                std::vector<double> P((size_t)dim);
                for (const NK_NODE* nd = bs->node0; i < n; nd = nd->next, ++i) {
                    ASSERT_NE(nd, nullptr);
                    ASSERT_GE(nk_eval1_0(*nd->t, bs, P.data()), 0);
                    for (int c = 0; c < dim; ++c)
                        EXPECT_NEAR(P[(size_t)c], pts[(size_t)i * dim + c], 1e-10)
                            << "dim " << dim << " n " << n << " code " << code << " point " << i;
                }
                // The box made along with the solve is the box of the control
                // points the spline's own box routine finds.
                ASSERT_NE(bs->box, nullptr);
                const std::vector<double> lo(bs->box->min, bs->box->min + dim),
                    hi(bs->box->max, bs->box->max + dim);
                ASSERT_NE(nk_set_bs_box(bs), nullptr);
                for (int c = 0; c < dim; ++c) {
                    EXPECT_EQ(lo[(size_t)c], bs->box->min[c]);
                    EXPECT_EQ(hi[(size_t)c], bs->box->max[c]);
                }
                nk_bs_free(&bs);
                nk_free_cp_list(&cpl);
            }
}

// Knots that make the system singular: the solve marks it and gives what
// the plain elimination of the same rows gives.
TEST(nk_bs_cub_interp, SingularSystemAsPlainElimination)
{
    NkStart();
    const int n = 12, k = n - 2;
    std::vector<double> pts;
    for (int i = 0; i < n; ++i)
        pts.insert(pts.end(), {(double)i, (double)(i * i % 5), 0});
    NK_CP_LIST* cpl = List(3, pts);
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, NK_C2_CUBIC, 3, n - 1, 0, 0, 1);
    ASSERT_NE(bs, nullptr);
    for (NK_NODE* nd = nk_bs_head_node(bs); nd; nd = nd->next)
        *nd->t = 0.0;  // every knot equal
    const double T[3] = {1, 0, 0};
    nk_bs_cub_ends(bs, &pts[0], T, &pts[(size_t)(n - 1) * 3], T, 3);
    // The plain elimination of the same rows.
    std::vector<double> alpha(k), beta(k), gamma(k), X;
    int err = 0;
    nk_bs_cub_coef(k, bs->node0->next->next, alpha.data(), beta.data(), gamma.data(), 1, 1, &err);
    for (int i = 1; i <= k; ++i)
        X.insert(X.end(), pts.begin() + 3 * i, pts.begin() + 3 * i + 3);
    const double* P1 = bs->node0->next->Pw;
    const double* Pk = nk_bs_last_node(bs)->prev->Pw;
    for (int c = 0; c < 3; ++c) {
        X[(size_t)c] -= alpha[0] * P1[c];
        X[(size_t)(k - 1) * 3 + c] -= gamma[(size_t)k - 1] * Pk[c];
    }
    std::vector<double*> rows(k);
    for (int i = 0; i < k; ++i)
        rows[(size_t)i] = &X[(size_t)i * 3];
    int tri_err = 0;
    nk_slv_tri(k, alpha.data(), beta.data(), gamma.data(), rows.data(), 3, &tri_err);
    EXPECT_NE(tri_err, 0);
    nk_bs_cub_solve(bs, k, cpl->cp1->next, 1, 1, &err);
    EXPECT_NE(err, 0);
    const NK_NODE* nd = bs->node0->next->next;
    for (int i = 0; i < k; ++i, nd = nd->next)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(nd->Pw[c], X[(size_t)i * 3 + c]) << i;
    nk_bs_free(&bs);
    nk_free_cp_list(&cpl);
}

TEST(nk_bs_cub_interp, TwoPointsAndRefusals)
{
    NkStart();
    int err = -1;
    // Two points without tangents: the line, raised to degree 3.
    NK_CP_LIST* two = List(3, {0, 0, 0, 3, 4, 0});
    NK_SPLINE* bs = nk_bs_cub_interp(two, nullptr, 0, nullptr, 0, 0, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->m, 3);
    EXPECT_EQ(bs->n, 1);
    double P[3];
    nk_eval1_0(2.5, bs, P);
    EXPECT_NEAR(P[0], 1.5, 1e-12);
    EXPECT_NEAR(P[1], 2.0, 1e-12);
    nk_bs_free(&bs);
    // A given start tangent is scaled to the chord over the first span:
    // with chord knots it stays unit, so the second point is P0 + T0 d / 3.
    double T0[3] = {0, 2, 0};
    bs = nk_bs_cub_interp(two, T0, 2, nullptr, 0, 0, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_NEAR(bs->node0->next->Pw[1], 5.0 / 3, 1e-12);
    EXPECT_NEAR(T0[1], 1.0, 1e-12);  // normalised in the caller's array
    nk_bs_free(&bs);
    nk_free_cp_list(&two);
    // Consecutive points within 1e-6 fail with err 2.
    NK_CP_LIST* dup = List(3, {0, 0, 0, 1, 0, 0, 1, 5e-7, 0, 2, 1, 0});
    EXPECT_EQ(nk_bs_cub_interp(dup, nullptr, 1, nullptr, 1, 0, &err), nullptr);
    EXPECT_EQ(err, 2);
    nk_free_cp_list(&dup);
    NK_CP_LIST* three = List(2, {0, 0, 1, 0, 1, 1});
    EXPECT_EQ(nk_bs_cub_interp_per(three, 0, &err), nullptr);
    nk_free_cp_list(&three);
}

// A periodic square: uniform knots make every control point 1.5 times its
// data point (the data point is (P- + 4P + P+) / 6 with P- = -P+).
TEST(nk_bs_cub_interp, PeriodicSquare)
{
    NkStart();
    NK_CP_LIST* cpl = List(2, {1, 0, 0, 1, -1, 0, 0, -1, 1, 0});
    int err = -1;
    NK_SPLINE* bs = nk_bs_cub_interp_per(cpl, 0, &err);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(bs->form, 2);
    EXPECT_EQ(bs->n, 4);
    const double want[4][2] = {{0, -1.5}, {1.5, 0}, {0, 1.5}, {-1.5, 0}};
    NK_NODE* p = bs->node0;
    for (int i = 0; i < 7; ++i, p = p->next) {
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->Pw[0], want[i % 4][0], 1e-12) << i;
        EXPECT_NEAR(p->Pw[1], want[i % 4][1], 1e-12) << i;
    }
    // Through every data point, and closed smoothly across the seam.
    const double s = std::sqrt(2.0);
    const double data[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        double P[2];
        nk_eval1_0(i * s, bs, P);
        EXPECT_NEAR(P[0], data[i][0], 1e-12);
        EXPECT_NEAR(P[1], data[i][1], 1e-12);
    }
    EXPECT_NEAR(*bs->noden->next->t - *bs->node0->next->t, 4 * s, 1e-12);
    nk_bs_free(&bs);
    nk_free_cp_list(&cpl);
}

TEST(nk_bs_cub_interp, RationalCubicBezier)
{
    NkStart();
    const double P0[2] = {0, 0}, P1[2] = {1, 1}, P2[2] = {2, 1}, P3[2] = {3, 0};
    NK_SPLINE* bs = nk_bs_rcub_bez(P0, P1, P2, P3, 2.0, 2.0, 1.0, 3.0, 2);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->rat, 1);
    // Symmetric weights: the middle is (1.5, (2 + 2) * 3/8 / (1/4 + 2 * 3/4)).
    double P[2];
    nk_eval1_0(2.0, bs, P);
    EXPECT_NEAR(P[0], 1.5, 1e-12);
    EXPECT_NEAR(P[1], 1.5 / 1.75, 1e-12);
    nk_bs_free(&bs);
}

}  // namespace nk_bs_cub_interp_test
