// The contact class of a surface pair, and reversing parallel new-tedge
// rings.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nk.h"

namespace nk_xss_cells_test {

namespace {

struct NkXssCells : ::testing::Test {
    static void SetUpTestSuite()
    {
        static const int done = nk_init();
        (void)done;
    }
};

TEST_F(NkXssCells, ContactClassByPair)
{
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1},
                 W[3] = {1, 1, 1};
    int code = 0;
    NK_SURFACE* pln = nk_srf_pln_3pt(O, X, Y);
    NK_SURFACE* cyl = nk_srf_cyl(O, Z, 1, &code);
    NK_SURFACE* sph = nk_srf_sphere(O, 2, &code);
    NK_SURFACE* bil = nk_srf_4pt(O, X, W, Y);  // twisted: not analytic
    ASSERT_TRUE(pln && cyl && sph && bil);
    EXPECT_EQ(nk_srf_ana_kind(bil) >= 1 && nk_srf_ana_kind(bil) <= 5, false);
    const struct {
        NK_SURFACE* a;
        NK_SURFACE* b;
        int kind;
    } cases[] = {{cyl, sph, 0}, {pln, sph, 0}, {pln, pln, -1},
                 {pln, cyl, -1}, {cyl, pln, -1}, {bil, sph, -1}};
    for (const auto& c : cases) {
        NK_XSS_WORK w = {};
        w.srfA = c.a;
        w.srfB = c.b;
        EXPECT_EQ(nk_xss_cells_init(&w), 0);
        ASSERT_NE(w.pclass, nullptr);
        EXPECT_EQ(w.pclass->kind, c.kind);
        NK_XSS_PCLASS* before = w.pclass;
        w.pclass->kind = 1;
        nk_xss_cells_init(&w);  // an existing class is left alone
        EXPECT_EQ(w.pclass, before);
        EXPECT_EQ(w.pclass->kind, 1);
        nk_xss_free_work(&w);
    }
    EXPECT_EQ(nk_xss_cells_init(nullptr), -1);
    for (NK_SURFACE* s : {pln, cyl, sph, bil})
        nk_free((void**)&s);
}

std::vector<double> Net(NK_CURVE* c)
{
    std::vector<double> v;
    NK_SPLINE* bs = c->bs0;
    for (NK_NODE* nd = bs->node0;; nd = nd->next) {
        for (int k = 0; k < bs->dim; ++k)
            v.push_back(nd->Pw[k]);
        if (!nd->next || nd->next == bs->node0 || v.size() > 1000)
            break;
        if (nd == bs->noden)
            break;
    }
    return v;
}

TEST_F(NkXssCells, TedlsRevTwiceRestores)
{
    const double P[3] = {0, 0, 0}, Q[3] = {1, 2, 3}, u0[2] = {0, 0}, u1[2] = {1, 0.5};
    NK_CURVE* e = nk_crv_line(P, Q, 3);
    NK_TEDGE* ta = nk_bld_te(nullptr, nullptr, nullptr, e, 0, 0, 0, 1, nk_crv_line(u0, u1, 2), 0,
                             nullptr);
    NK_TEDGE* tb = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 1,
                             nk_crv_line(u1, u0, 2), 0, ta);
    ta->twin = tb;
    NK_TEDL* a = nk_bld_tedl(nullptr, nullptr, 3, 7, ta, 2, -2, 1, -1);
    NK_TEDL* b = nk_bld_tedl(nullptr, nullptr, 3, 7, tb, 2, -2, -1, 1);
    double d0[2], d1[2], S[3], S1[3];
    nk_crv_domain(e, d0);
    const auto netE = Net(e), netA = Net(ta->pedge);
    nk_tedls_rev(a, b);
    nk_crv_domain(e, d1);
    EXPECT_EQ(d1[0], d0[0]);
    EXPECT_EQ(d1[1], d0[1]);
    nk_eval_crv_pt(d1[0], e, S);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(S[k], Q[k], 1e-12);  // runs the other way
    EXPECT_EQ(a->V_id0, 7);
    EXPECT_EQ(b->V_id0, 7);
    EXPECT_EQ(b->ff_tan0, -2);
    nk_tedls_rev(a, b);
    nk_eval_crv_pt(d0[0], e, S1);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(S1[k], P[k], 1e-12);
    EXPECT_EQ(Net(e), netE);
    EXPECT_EQ(Net(ta->pedge), netA);
    EXPECT_EQ(a->V_id0, 3);
    EXPECT_EQ(b->V_id1, 7);
    EXPECT_EQ(a->ff_tan0, 2);
    EXPECT_EQ(a->lhs, 1);
    nk_tedls_rev(nullptr, b);
    nk_free_tedl(&a);
    nk_free_tedl(&b);
}

}  // namespace

}  // namespace nk_xss_cells_test
