// Sub-patch box trees, the capsule-slab first guess, boundary curves of a
// Bezier patch and the curve-patch Newton solvers on power forms.
#include "tests/kernel/nk_crv_fixture.h"
#include "tests/kernel/nk_xss_fixture.h"

namespace nk_xss_sbx_test {

static NK_SURFACE* Plane23()
{
    const double O[3] = {0, 0, 0}, X[3] = {2, 0, 0}, Y[3] = {0, 3, 0};
    return nk_srf_pln_3pt(O, X, Y);
}

TEST(nk_xss_sbx, SplitAndFree)
{
    NkStart();
    int err = 0;
    NK_SBX* root = nk_sbx_new(nullptr, &err);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(nk_sbx_split(root, nullptr, &err), 0);
    NK_SBX* q2 = root->child[2];
    ASSERT_NE(q2, nullptr);
    EXPECT_EQ(q2->u0, 0.5);
    EXPECT_EQ(q2->u1, 1.0);
    EXPECT_EQ(q2->v0, 0.5);
    EXPECT_EQ(q2->v1, 1.0);
    EXPECT_EQ(root->child[3]->u1, 0.5);
    EXPECT_EQ(root->child[3]->v0, 0.5);
    nk_sbx_split(root, nullptr, &err);
    EXPECT_EQ(root->child[2], q2);  // made once
    NK_SBX* c = q2;
    nk_sbx_free(&c);
    EXPECT_EQ(c, q2);  // a child with a parent stays
    root->refs = 1;
    nk_sbx_free(&root);
    ASSERT_NE(root, nullptr);  // held
    root->refs = 0;
    nk_sbx_free(&root);
    EXPECT_EQ(root, nullptr);

    // On a patch the quarters carry the slabs of their sub-patches.
    NK_SURFACE* pln = Plane23();
    root = nk_sbx_new(pln, &err);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->u1, 2.0);
    EXPECT_EQ(root->v1, 3.0);
    nk_sbx_split(root, pln, &err);
    ASSERT_EQ(err, 0);
    const double* b = root->child[2]->obox;
    EXPECT_NEAR(b[0], 1.0, 1e-12);
    EXPECT_NEAR(b[1], 1.5, 1e-12);
    EXPECT_NEAR(b[12], 1.0, 1e-12);
    EXPECT_NEAR(b[13], 1.5, 1e-12);
    // A held quarter outlives the root as a tree of its own.
    NK_SBX* held = root->child[1];
    held->refs = 1;
    nk_sbx_free(&root);
    EXPECT_EQ(held->parent, nullptr);
    held->refs = 0;
    nk_sbx_free(&held);
    nk_free_srf(&pln);
}

TEST(nk_xss_sbx, CapsuleGuess)
{
    NkStart();
    int err = 0;
    NK_SURFACE* pln = Plane23();
    NK_SBX* node = nk_sbx_new(pln, &err);
    NK_CAP cap = {{0.5, 0.5, 1}, {0, 0, -1}, 2.0, 0.0, 0.0};
    NK_CAP_NODE* cn = nk_cap_node_new(0, 1, 0, nullptr, &cap, 3);
    double t, u, v;
    nk_sbx_cap_guess(cn, node, 0.5, &t, &u, &v);
    EXPECT_NEAR(t, 0.5, 1e-12);
    EXPECT_NEAR(u, 0.5, 1e-12);
    EXPECT_NEAR(v, 0.5, 1e-12);
    // Outside the rectangle: clamped, and the fraction from the clamped point.
    nk_v_set3(cn->cap->P0, 3, 1, 1);
    nk_sbx_cap_guess(cn, node, 0.0, &t, &u, &v);
    EXPECT_NEAR(u, 2.0, 1e-12);
    EXPECT_NEAR(v, 1.0, 1e-12);
    EXPECT_NEAR(t, 0.5, 1e-12);
    nk_cap_tree_free(&cn);
    nk_sbx_free(&node);
    nk_free_srf(&pln);
}

TEST(nk_xss_sbx, BoundaryCurves)
{
    NkStart();
    // Cubic in u, quadratic in v, on [1, 2] x [3, 5].
    std::vector<double> pts;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            pts.insert(pts.end(), {(double)i, (double)j, (double)(i * j)});
    NK_SURFACE* p = MakeSurface(3, 0, 3, 2, 0, {1, 1, 1, 2, 2, 2}, {3, 3, 5, 5}, pts);
    NK_SPLINE* c = nk_srf_bez_iso_u(1, p, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m, 2);
    EXPECT_EQ(*c->node0->t, 3.0);
    EXPECT_EQ(*c->noden->t, 5.0);
    double A[3], B[3];
    nk_eval_bs_pt(4.2, c, A);
    nk_eval_srf_pt(2.0, 4.2, p, B);
    EXPECT_NEAR(nk_v_dist(A, B, 3), 0.0, 1e-12);
    nk_bs_bez_free(&c);
    c = nk_srf_bez_iso_v(0, p, nullptr);
    EXPECT_EQ(c->m, 3);
    EXPECT_EQ(*c->noden->t, 2.0);
    nk_eval_bs_pt(1.3, c, A);
    nk_eval_srf_pt(1.3, 3.0, p, B);
    EXPECT_NEAR(nk_v_dist(A, B, 3), 0.0, 1e-12);
    nk_bs_bez_free(&c);
    nk_free_srf(&p);
}

// One-span power forms of a Bezier spline through the given points on
// [0, 1], and of a patch.
static NK_SPLINE* PowCurve(int m, const std::vector<double>& pts)
{
    std::vector<double> k(m, 0.0);
    k.insert(k.end(), m, 1.0);
    NK_SPLINE* bs = MakeBs(3, m, 0, k, pts);
    nk_bs_bez_to_pow(bs);
    return bs;
}

static NK_SURFACE* PowPatch(NK_SURFACE* s)
{
    NK_SURFACE* p = nk_srf_copy(s, nullptr);
    nk_srf_bez_to_pow(p);
    return p;
}

TEST(nk_xss_sbx, NewtonOnLineAndPlane)
{
    NkStart();
    NK_SURFACE* pln = Plane23();
    NK_SURFACE* pw = PowPatch(pln);
    const double tr[2] = {0, 1}, ur[2] = {0, 2}, vr[2] = {0, 3};
    double S[3];
    struct Case {
        std::vector<double> line;
        int want;
    } cases[] = {
        {{0.5, 0.7, -1, 0.5, 0.7, 1}, 1},  // crosses at (0.5, 0.7, 0)
        {{0, 1, 1, 2, 1, 1}, 0},           // parallel, 1 above
        {{5, 1, -1, 5, 1, 1}, -1},         // crosses beyond u = 2
    };
    for (const Case& c : cases) {
        NK_SPLINE* l = PowCurve(1, c.line);
        for (double start : {0.1, 0.9}) {
            double t = start, u = 1.5 * start, v = 2.5 * start;
            EXPECT_EQ(nk_pow_cs_newton(l, pw, 1e-6, 30, tr, ur, vr, &t, &u, &v, S), c.want)
                << c.line[0] << " from " << start;
            if (c.want == 1) {
                EXPECT_NEAR(t, 0.5, 1e-9);
                EXPECT_NEAR(u, 0.5, 1e-9);
                EXPECT_NEAR(v, 0.7, 1e-9);
                EXPECT_NEAR(S[2], 0.0, 1e-12);
            }
        }
        nk_bs_free(&l);
    }
    // A parabola touching the plane at its vertex (1, 1, 0) at t = 0.5.
    NK_SPLINE* par = PowCurve(2, {0.5, 0.5, 1, 1, 1.5, -1, 1.5, 0.5, 1});
    double t = 0.4, u = 0.9, v = 1.1;
    EXPECT_EQ(nk_pow_cs_tangent(par, pw, 1e-6, 20, tr, ur, vr, &t, &u, &v, S), 1);
    EXPECT_NEAR(t, 0.5, 1e-6);
    EXPECT_NEAR(u, 1.0, 1e-6);
    EXPECT_NEAR(v, 1.0, 1e-6);
    nk_bs_free(&par);
    // Moved down to cut the plane: no touching point.
    par = PowCurve(2, {0.5, 0.5, 1, 1, 1.5, -2, 1.5, 0.5, 1});
    t = 0.4, u = 0.9, v = 1.1;
    EXPECT_NE(nk_pow_cs_tangent(par, pw, 1e-6, 20, tr, ur, vr, &t, &u, &v, S), 1);
    nk_bs_free(&par);
    nk_free_srf(&pw);
    nk_free_srf(&pln);
}

}  // namespace nk_xss_sbx_test
