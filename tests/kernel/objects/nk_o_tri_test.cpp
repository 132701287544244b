// Triangular Bezier patches: evaluation and its partial derivatives,
// classification, isocurves that follow the patch, the box, the stream.
#include "tests/kernel/nk_o_fixture.h"

#include <cmath>

namespace nk_o_tri_test {

// A patch of degree d whose net (c doubles per point, row by row) is given.
static NK_TRIBEZIER* Tri(int d, int dim, int rat, const std::vector<double>& net)
{
    NK_TRIBEZIER* tb = (NK_TRIBEZIER*)nk_new(NK_TRIBEZIER_ID);
    tb->degree = d;
    tb->dim = dim;
    tb->rat = rat;
    tb->P = (double*)nk_mem_alloc(sizeof(double) * net.size());
    std::copy(net.begin(), net.end(), tb->P);
    return tb;
}

// A curved degree-2 patch in 3-D; rational (homogeneous) when rat is 1.
static NK_TRIBEZIER* Curved(int rat)
{
    const double pts[6][3] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 0.5}, {2, 0, 0}, {1.2, 1.1, 2}, {0, 2, -1}};
    const double w[6] = {1, 0.8, 1.3, 1, 0.7, 1.5};
    std::vector<double> net;
    for (int k = 0; k < 6; ++k) {
        const double s = rat ? w[k] : 1.0;
        for (int c = 0; c < 3; ++c)
            net.push_back(pts[k][c] * s);
        if (rat)
            net.push_back(w[k]);
    }
    return Tri(2, 3, rat, net);
}

TEST(nk_o_tri, DegreeOneIsTheBarycentricMix)
{
    NkStart();
    // A, B, C at the corners (u, v) = (0, 0), (1, 0), (0, 1).
    NK_TRIBEZIER* tb = Tri(1, 3, 0, {1, 2, 3, 5, 0, 1, -1, 4, 2});
    double P[3], Su[3], Sv[3];
    EXPECT_EQ(nk_eval2_1(0.25, 0.5, tb, P, Su, Sv), 0);
    const double A[3] = {1, 2, 3}, B[3] = {5, 0, 1}, C[3] = {-1, 4, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(P[i], 0.25 * A[i] + 0.25 * B[i] + 0.5 * C[i]);
        EXPECT_DOUBLE_EQ(Su[i], B[i] - A[i]);
        EXPECT_DOUBLE_EQ(Sv[i], C[i] - A[i]);
    }
    const struct { double u, v; int want; } cases[] = {
        {0.3, 0.3, 1}, {0.5, 0.5, 2}, {-1e-11, 0.5, 3}, {0.6, 0.6, 0}, {0, 0, 2}, {0.2, -0.1, 0}};
    // The class table answers the same as the routine.
    const NK_CLASS_REC* cls = nk_class_rec(NK_TRIBEZIER_ID);
    ASSERT_NE(cls, nullptr);
    ASSERT_NE(cls->classify2, nullptr);
    for (const auto& c : cases) {
        EXPECT_EQ(nk_tri_classify(tb, c.u, c.v), c.want) << c.u << " " << c.v;
        EXPECT_EQ(cls->classify2(tb, c.u, c.v), c.want) << c.u << " " << c.v;
    }

    EXPECT_EQ(nk_tri_iso(tb, 1.0, 1, nullptr), nullptr);
    EXPECT_EQ(nk_tri_iso(tb, 0.5, 3, nullptr), nullptr);
    NK_SPLINE* edge = nk_tri_iso(tb, 0, 2, nullptr);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(*edge->node0->t, 0.0);
    EXPECT_EQ(*edge->noden->t, 1.0);
    EXPECT_EQ(edge->node0->Pw[0], 1.0);
    EXPECT_EQ(edge->node0->next->Pw[0], 5.0);
    nk_free((void**)&edge);
    NkPrinted().clear();
    nk_print(tb, 2);
    EXPECT_NE(NkPrinted().find("->rat             0  (not rational)\n"), std::string::npos);
    EXPECT_NE(NkPrinted().find("[ 1 2 3 ]\n[ 5 0 1 ][ -1 4 2 ]\n"), std::string::npos)
        << NkPrinted();
    const double O[3] = {0, 0, 0}, N[3] = {0, 0, 1};
    EXPECT_EQ(nk_mirror(tb, O, N), 0);
    EXPECT_EQ(tb->P[2], 3.0);
    nk_free((void**)&tb);
}

// The derivative outputs are the true partials: they match central
// differences of the point, for a plain and for a rational patch.
TEST(nk_o_tri, PartialsMatchDifferences)
{
    NkStart();
    for (int rat : {0, 1}) {
        NK_TRIBEZIER* tb = Curved(rat);
        const double u = 0.3, v = 0.25, h = 1e-5;
        double D[6][3];
        double* out[6] = {D[0], D[1], D[2], D[3], D[4], D[5]};
        ASSERT_GE(nk_eval2(u, v, tb, 1, 2, out), 0);
        auto at = [&](double du, double dv, int k, double* r) {
            double E[3][3];
            double* o[3] = {E[0], E[1], E[2]};
            nk_eval2(u + du, v + dv, tb, 1, 1, o);
            for (int c = 0; c < 3; ++c)
                r[c] = E[k][c];
        };
        double a[3], b[3];
        for (int c = 0; c < 3; ++c) {
            at(h, 0, 0, a);
            at(-h, 0, 0, b);
            EXPECT_NEAR(D[1][c], (a[c] - b[c]) / (2 * h), 1e-6) << rat;
            at(0, h, 0, a);
            at(0, -h, 0, b);
            EXPECT_NEAR(D[2][c], (a[c] - b[c]) / (2 * h), 1e-6) << rat;
            at(h, 0, 1, a);
            at(-h, 0, 1, b);
            EXPECT_NEAR(D[3][c], (a[c] - b[c]) / (2 * h), 1e-5) << rat;
            at(0, h, 1, a);
            at(0, -h, 1, b);
            EXPECT_NEAR(D[4][c], (a[c] - b[c]) / (2 * h), 1e-5) << rat;
            at(0, h, 2, a);
            at(0, -h, 2, b);
            EXPECT_NEAR(D[5][c], (a[c] - b[c]) / (2 * h), 1e-5) << rat;
        }
        nk_free((void**)&tb);
    }
}

// Each isocurve runs along the patch: C(t) = S(t, x) on side 2, S(x, t) on
// side 1 and S(T - t, t) on side 0, T = 1 - x.
TEST(nk_o_tri, IsocurvesFollowThePatch)
{
    NkStart();
    for (int rat : {0, 1}) {
        NK_TRIBEZIER* tb = Curved(rat);
        NK_SPLINE* cache = nullptr;
        for (double x : {0.0, 0.35}) {
            for (int side : {0, 1, 2}) {
                NK_SPLINE* bs = nk_tri_iso(tb, x, side, &cache);
                ASSERT_NE(bs, nullptr);
                EXPECT_EQ(bs, cache);
                const double T = 1 - x;
                EXPECT_EQ(*bs->noden->t, T);
                for (double t : {0.0, 0.2, 0.5 * T, T}) {
                    const double u = side == 2 ? t : side == 1 ? x : T - t;
                    const double v = side == 2 ? x : t;
                    double C[3], S[3];
                    nk_eval1_0(t, bs, C);
                    nk_eval2_0(u, v, tb, S);
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(C[c], S[c], 1e-12) << rat << side << x << t;
                }
            }
        }
        nk_free((void**)&cache);
        nk_free((void**)&tb);
    }
}

TEST(nk_o_tri, BoxCompareAndStream)
{
    NkStart();
    NK_TRIBEZIER* tb = Curved(0);
    double mn[3], mx[3];
    EXPECT_EQ(nk_ob_box_pts(tb, mn, mx), 0);
    const double want_min[3] = {0, 0, -1}, want_max[3] = {2, 2, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mn[i], want_min[i]);
        EXPECT_EQ(mx[i], want_max[i]);
    }
    EXPECT_EQ(nk_nbytes(tb), (int)sizeof(NK_TRIBEZIER) + 144);
    NK_MEM_BUF* buf = nk_write_mem(tb);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf->length, (int)sizeof("NK_TRIBEZIER") + 16 + 18 * 8);
    nk_mem_buf_free(&buf);
    NK_TRIBEZIER* back = (NK_TRIBEZIER*)StreamRoundTrip(tb);
    ASSERT_NE(back, nullptr);
    EXPECT_LT(back->max[0], back->min[0]);  // the box is not streamed
    back->P[7] += 0.5;
    EXPECT_EQ(nk_compare(tb, back), 505);
    nk_free((void**)&back);

    // The rational patch's box holds its points divided by their weights.
    NK_TRIBEZIER* r = Curved(1);
    EXPECT_EQ(nk_ob_box_pts(r, mn, mx), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(mn[i], want_min[i], 1e-15);
        EXPECT_NEAR(mx[i], want_max[i], 1e-15);
    }
    NK_TRIBEZIER* rb = (NK_TRIBEZIER*)StreamRoundTrip(r);
    nk_free((void**)&rb);
    nk_free((void**)&r);
    nk_free((void**)&tb);
}

}  // namespace nk_o_tri_test
