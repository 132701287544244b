// Span caches: forms built one from another, capsules and capsule trees,
// and the point-on-span search.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"

namespace nk_ply_dat_test {

namespace {

// A cubic Bezier span on [2, 4], plain or rational.
NK_SPLINE* Span(int rat)
{
    if (rat)
        return MakeBs(2, 3, 1, {2, 2, 2, 4, 4, 4}, {0, 0, 1, 1, 2, 2, 1, 3, 0.5, 3, 0, 1});
    return MakeBs(2, 3, 0, {2, 2, 2, 4, 4, 4}, {0, 0, 1, 2, 2, -1, 3, 0});
}

std::vector<double> At(NK_SPLINE* bs, double t)
{
    std::vector<double> P(2);
    nk_eval1_0(t, bs, P.data());
    return P;
}

void ExpectAt(NK_SPLINE* a, NK_SPLINE* b, double t)
{
    const std::vector<double> P = At(a, t), Q = At(b, t);
    EXPECT_NEAR(P[0], Q[0], 1e-14) << t;
    EXPECT_NEAR(P[1], Q[1], 1e-14) << t;
}

}  // namespace

TEST(nk_ply_dat, FormsComeFromOneAnother)
{
    NkStart();
    for (int rat = 0; rat < 2; ++rat) {
        NK_SPLINE* bs = Span(rat);
        // Only the homogeneous form: the others follow from it.
        NK_PLY_DAT* pd = nk_bld_ply_dat(2);
        pd->hom = nk_bs_copy_to(bs, nullptr);
        if (rat)
            nk_bs_to_hom(pd->hom);
        NK_SPLINE* b = nk_ply_dat_bez(pd);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b == pd->hom, rat == 0);
        NK_SPLINE* p = nk_ply_dat_pow(pd);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->ctype, NK_POWER);
        EXPECT_EQ(nk_ply_dat_pow(pd), p);
        for (double t : {2.0, 2.7, 4.0})
            ExpectAt(b, bs, t);
        nk_free_ply_dat(&pd);
        EXPECT_EQ(pd, nullptr);

        // Only the power form: the Bezier forms on demand, the same power.
        pd = nk_bld_ply_dat(2);
        pd->pow = nk_bs_copy_to(bs, nullptr);
        nk_bs_bez_to_pow(pd->pow);
        NK_SPLINE* pw = pd->pow;
        ASSERT_NE(nk_ply_dat_hom(pd), nullptr);
        b = nk_ply_dat_bez(pd);
        ASSERT_NE(b, nullptr);
        for (double t : {2.0, 3.1, 4.0})
            ExpectAt(b, bs, t);
        EXPECT_EQ(nk_ply_dat_pow(pd), pw);
        nk_free_ply_dat(&pd);
        nk_bs_free(&bs);
    }
    EXPECT_EQ(nk_ply_dat_bez(nullptr), nullptr);
}

TEST(nk_ply_dat, PointOnSpan)
{
    NkStart();
    for (int rat = 0; rat < 2; ++rat) {
        NK_SPLINE* bs = MakeBs(2, 3, rat, {0, 0, 0, 0.5, 1, 1, 1},
                               rat ? std::vector<double>{0, 0, 1, 1, 2, 2, 2, 0.5, 3, -1, 1, 4, 0, 1, 1}
                                   : std::vector<double>{0, 0, 1, 2, 2, -1, 3, 0, 4, 1});
        NK_PLY_REQ req{{bs, bs->node0, 1}, nk_bld_mmbox(2)};
        NK_PLY_DAT* pd = nullptr;
        ASSERT_EQ(nk_ply_dat_of_span(&req, &pd), 1);
        EXPECT_EQ(req.src.want_box, 0);
        EXPECT_EQ(pd->bez->ctype, NK_BEZIER);
        const std::vector<double> P = At(bs, 0.3);
        double t = 0;
        int err = -1;
        ASSERT_EQ(nk_ply_dat_pt_on(pd, P.data(), &t, &err), 1);
        EXPECT_NEAR(t, 0.3, 1e-9);
        EXPECT_EQ(err, 0);
        // The tree stays with the cache and serves a second search.
        ASSERT_NE(pd->ply, nullptr);
        EXPECT_EQ(pd->ply->refs, 1);
        const std::vector<double> Q = At(bs, 0.05);
        ASSERT_EQ(nk_ply_dat_pt_on(pd, Q.data(), &t, &err), 1);
        EXPECT_NEAR(t, 0.05, 1e-9);
        // 2e-6 off the curve: not on it.
        std::vector<double> R = At(bs, 0.2);
        R[1] += 2e-6;
        EXPECT_EQ(nk_ply_dat_pt_on(pd, R.data(), &t, &err), 0);
        nk_free_ply_dat(&pd);

        // A point 2e-6 outside the span's box is refused before any tree.
        ASSERT_EQ(nk_ply_dat_of_span(&req, &pd), 1);
        double far[2] = {req.box->max[0] + 2e-6, req.box->max[1]};
        EXPECT_EQ(nk_ply_dat_pt_on(pd, far, &t, &err), 0);
        EXPECT_EQ(pd->ply, nullptr);
        nk_free_ply_dat(&pd);
        nk_free_mmbox(&req.box, 2);

        // Through the spline class: both spans are searched.
        const std::vector<double> S = At(bs, 0.8);
        EXPECT_EQ(nk_q_on_ob(bs, S.data(), 1e-6, &t), 1);
        EXPECT_NEAR(t, 0.8, 1e-9);
        nk_bs_free(&bs);
    }
}

TEST(nk_ply_dat, CapsulesAndTrees)
{
    NkStart();
    // A straight span: radius and straightness 0.
    NK_SPLINE* line = MakeBs(3, 1, 0, {0, 1}, {0, 0, 0, 3, 4, 0});
    NK_CAP* cap = nk_cap_new();
    const double t[2] = {0, 1};
    int err = -1;
    nk_cap_fit(line, 1, t, &cap, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(cap->r, 0);
    EXPECT_EQ(cap->k, 0);
    EXPECT_DOUBLE_EQ(cap->len, 5);
    const double on[3] = {1.5, 2, 0}, off[3] = {1.5, 2, 1e-3}, beyond[3] = {6, 8, 0};
    EXPECT_EQ(nk_cap_pt_in(cap, on, 0, 3), 1);
    EXPECT_EQ(nk_cap_pt_in(cap, off, 1e-6, 3), 0);
    EXPECT_EQ(nk_cap_pt_in(cap, beyond, 4.9, 3), 0);
    EXPECT_EQ(nk_cap_pt_in(cap, beyond, 5, 3), 1);
    nk_bs_free(&line);
    // End points that coincide: a zero-length capsule at the first point.
    NK_SPLINE* loop = MakeBs(2, 2, 0, {0, 0, 1, 1}, {1, 1, 3, 2, 1, 1});
    nk_cap_fit(loop, 1, t, &cap, &err);
    EXPECT_EQ(cap->len, 0);
    EXPECT_EQ(cap->r, 0);
    EXPECT_EQ(cap->P0[0], 1);
    // The capsule of a curved piece holds the piece.
    NK_SPLINE* arc = MakeBs(2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 1, 2, 0});
    nk_cap_fit(arc, 1, t, &cap, &err);
    EXPECT_GT(cap->k, 0.1);
    for (int i = 0; i <= 10; ++i) {
        const std::vector<double> P = At(arc, i / 10.0);
        EXPECT_EQ(nk_cap_pt_in(cap, P.data(), 1e-12, 2), 1);
    }
    nk_cap_free(&cap);

    // Trees: a child is not freed directly; a held child outlives its root.
    NK_CAP_NODE* root = nk_cap_node_new(0, 1, 0, nullptr, nullptr, 2);
    ASSERT_EQ(nk_cap_split(root, arc, &err), 1);
    EXPECT_EQ(root->lo->t1, 0.5);
    NK_CAP_NODE* lo = root->lo;
    EXPECT_EQ(nk_cap_tree_free(&lo), 0);
    lo->refs = 1;
    EXPECT_EQ(nk_cap_tree_free(&root), 1);
    EXPECT_EQ(lo->parent, nullptr);
    lo->refs = 0;
    EXPECT_EQ(nk_cap_tree_free(&lo), 1);
    nk_bs_free(&loop);
    nk_bs_free(&arc);
}

}  // namespace nk_ply_dat_test
