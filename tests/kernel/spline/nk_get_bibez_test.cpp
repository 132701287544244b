// The pool of one-patch surfaces: reuse with fresh end knots and box,
// bucket limits, shapes outside the buckets, and the exit handler.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "kernel/nk.h"
#include "kernel/srf_stub.h"

namespace nk_get_bibez_test {

namespace {
// The pools are emptied before the stub goes in: what earlier tests left
// there was made by the real surface class and is freed by it, not counted
// as the stub's frees.
class SurfacePool : public ::testing::Test {
protected:
    static void SetUpTestSuite() { nk_init_globals(); }
    void SetUp() override
    {
        nk_exit();
        stub.emplace();
    }
    void TearDown() override
    {
        nk_exit();
        stub.reset();
    }
    std::optional<zktest::SurfaceClassStub> stub;
};
}  // namespace

TEST_F(SurfacePool, ReuseRewritesEndKnots)
{
    NK_SURFACE* s = nk_srf_bez_new(2, 3, 0, 0, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(*s->node0->u, 0.0);
    EXPECT_EQ(*s->noden->v, 1.0);
    // A user reparametrises the patch and tags it before releasing it.
    *s->node0->u = -4;
    *s->noden->v = 9;
    s->stype = 1;
    s->poleu = 3;
    int* data = (int*)nk_mem_alloc(sizeof(int));
    nk_sub_add(&s->sub, data, 50, sizeof(int), 0);
    NK_SURFACE* keep = s;
    nk_srf_bez_free(&s);
    EXPECT_EQ(s, nullptr);

    // Rational 2D asks for the same point length 3.
    NK_SURFACE* t = nk_srf_bez_new(2, 3, 1, 0, 2);
    EXPECT_EQ(t, keep);
    EXPECT_EQ(t->dim, 2);
    EXPECT_EQ(t->ratu, 1);
    EXPECT_EQ(t->stype, 0);
    EXPECT_EQ(t->poleu, 0);
    EXPECT_EQ(t->sub, nullptr);
    EXPECT_EQ(*t->node0->u, 0.0);
    EXPECT_EQ(*t->noden->v, 1.0);
    ASSERT_NE(t->box, nullptr);
    EXPECT_EQ(t->box->min[0], 1.0);
    nk_srf_bez_free(&t);
    EXPECT_EQ(zktest::SurfaceClassStub::frees, 0);
}

TEST_F(SurfacePool, LimitsAndExit)
{
    std::vector<NK_SURFACE*> v;
    for (int i = 0; i < 11; ++i)
        v.push_back(nk_srf_bez_new(1, 1, 0, 0, 3));
    for (NK_SURFACE*& s : v)
        nk_srf_bez_free(&s);
    EXPECT_EQ(zktest::SurfaceClassStub::frees, 1);

    NK_SURFACE* big = nk_srf_bez_new(33, 1, 0, 0, 3);
    NK_SURFACE* wide = nk_srf_bez_new(1, 1, 0, -1, 4);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(wide, nullptr);
    nk_srf_bez_free(&big);
    nk_srf_bez_free(&wide);
    EXPECT_EQ(zktest::SurfaceClassStub::frees, 3);

    nk_exit();
    EXPECT_EQ(zktest::SurfaceClassStub::frees, 13);
    NK_SURFACE* s = nk_srf_bez_new(1, 1, 0, 0, 3);
    nk_srf_bez_free(&s);
    nk_exit();
    EXPECT_EQ(zktest::SurfaceClassStub::frees, 14);
}

}  // namespace nk_get_bibez_test
