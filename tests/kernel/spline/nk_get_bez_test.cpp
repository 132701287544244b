// Pools of one-span splines and of boxes: bucket limits, reuse across
// shapes that share a point length, and the exit handler's life cycle.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nk.h"

namespace nk_get_bez_test {

namespace {
// Counts splines freed through the spline class while installed.
class SplineFreeCounter {
public:
    SplineFreeCounter()
    {
        NK_CLASS_REC* r = nk_class_rec(NK_SPLINE_ID);
        saved_ = r->free;
        real_free = r->free;
        r->free = Count;
        frees = 0;
    }
    ~SplineFreeCounter() { nk_class_rec(NK_SPLINE_ID)->free = saved_; }
    static inline int frees = 0;

private:
    static inline int (*real_free)(void**) = nullptr;
    static int Count(void** ob)
    {
        ++frees;
        return real_free(ob);
    }
    int (*saved_)(void**);
};

class Pools : public ::testing::Test {
protected:
    static void SetUpTestSuite() { nk_init(); }
    void SetUp() override
    {
        nk_exit();  // start from empty pools
    }
    void TearDown() override { nk_exit(); }
};
}  // namespace

TEST_F(Pools, NewSplineIsOneBezierSpan)
{
    NK_SPLINE* bs = nk_bs_bez_new(3, 0, NK_BEZIER01, 3);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->m, 3);
    EXPECT_EQ(bs->n, 1);
    EXPECT_EQ(bs->ctype, NK_BEZIER01);
    EXPECT_EQ(*bs->node0->t, 0.0);
    EXPECT_EQ(*bs->noden->t, 1.0);
    EXPECT_EQ(bs->node0->prev->t, bs->node0->t);  // clamped, shared cells
    EXPECT_EQ(bs->noden->next->next->t, bs->noden->t);
    EXPECT_EQ(bs->node, bs->node0);
    EXPECT_EQ(bs->next, bs);
    nk_bs_bez_free(&bs);
    EXPECT_EQ(bs, nullptr);
}

TEST_F(Pools, BucketHoldsTen)
{
    SplineFreeCounter counter;
    std::vector<NK_SPLINE*> v;
    for (int i = 0; i < 11; ++i)
        v.push_back(nk_bs_bez_new(3, 0, 0, 3));
    const std::vector<NK_SPLINE*> made = v;
    for (NK_SPLINE*& bs : v)
        nk_bs_bez_free(&bs);
    EXPECT_EQ(SplineFreeCounter::frees, 1);
    // The last one pooled (the tenth) comes back first.
    NK_SPLINE* again = nk_bs_bez_new(3, 0, 0, 3);
    EXPECT_EQ(again, made[9]);
    nk_bs_bez_free(&again);
    nk_exit();
    EXPECT_EQ(SplineFreeCounter::frees, 11);
}

TEST_F(Pools, ShapesOutsideTheBucketsAreNotPooled)
{
    SplineFreeCounter counter;
    NK_SPLINE* high = nk_bs_bez_new(33, 0, 0, 3);
    NK_SPLINE* wide = nk_bs_bez_new(2, 1, 0, 4);  // point length 5
    ASSERT_NE(high, nullptr);
    ASSERT_NE(wide, nullptr);
    nk_bs_bez_free(&high);
    nk_bs_bez_free(&wide);
    EXPECT_EQ(SplineFreeCounter::frees, 2);
}

// A rational 2D spline and a plain 3D one share the point length 3.
TEST_F(Pools, PointLengthSharesBuckets)
{
    NK_SPLINE* rat = nk_bs_bez_new(2, 1, 0, 2);
    NK_SPLINE* keep = rat;
    nk_bs_bez_free(&rat);
    NK_SPLINE* plain = nk_bs_bez_new(2, 0, NK_BEZIER, 3);
    EXPECT_EQ(plain, keep);
    EXPECT_EQ(plain->dim, 3);
    EXPECT_EQ(plain->rat, 0);
    EXPECT_EQ(plain->ctype, NK_BEZIER);
    ASSERT_NE(plain->box, nullptr);
    EXPECT_EQ(plain->box->min[0], 1.0);
    EXPECT_EQ(plain->box->max[0], -1.0);
    nk_bs_bez_free(&plain);
}

// A spline taken out of a ring drops its stale links; sub-structures go.
TEST_F(Pools, ReleaseClearsLinksAndAttachments)
{
    NK_SPLINE* a = nk_bs_bez_new(1, 0, 0, 3);
    NK_SPLINE* keep = a;
    int* data = (int*)nk_mem_alloc(sizeof(int));
    nk_sub_add(&a->sub, data, 50, sizeof(int), 0);
    a->next = a->prev = (NK_SPLINE*)&data;  // anything but itself
    nk_bs_bez_free(&a);
    NK_SPLINE* b = nk_bs_bez_new(1, 0, 0, 3);
    EXPECT_EQ(b, keep);
    EXPECT_EQ(b->sub, nullptr);
    EXPECT_EQ(b->next, b);
    EXPECT_EQ(b->prev, b);
    nk_bs_bez_free(&b);
}

TEST_F(Pools, BoxesPerDimension)
{
    std::vector<NK_MMBOX*> boxes;
    for (int i = 0; i < 661; ++i) {
        boxes.push_back(nk_mmbox_get(3));
        boxes.back()->max[1] = i;  // a pooled box keeps all but min[0], max[0]
    }
    for (NK_MMBOX*& b : boxes)
        EXPECT_EQ(nk_mmbox_put(&b, 3), 0);
    // 660 come back, newest first; the 661st was freed, so the next is new.
    for (int i = 0; i < 661; ++i) {
        NK_MMBOX* b = nk_mmbox_get(3);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->min[0], 1.0);
        EXPECT_EQ(b->max[0], -1.0);
        EXPECT_EQ(b->max[1], i < 660 ? 659 - i : -1.0) << i;
        boxes[i] = b;
    }
    for (NK_MMBOX*& b : boxes)
        nk_mmbox_put(&b, 3);
    NK_MMBOX* none = nullptr;
    EXPECT_EQ(nk_mmbox_put(&none, 3), 0);
    EXPECT_EQ(nk_mmbox_get(0), nullptr);
}

TEST_F(Pools, ExitHandlerRegistersAgain)
{
    SplineFreeCounter counter;
    NK_SPLINE* bs = nk_bs_bez_new(2, 0, 0, 3);
    nk_bs_bez_free(&bs);
    nk_exit();
    EXPECT_EQ(SplineFreeCounter::frees, 1);
    // After the handler ran: new splines are built, and releasing one
    // registers the handler again.
    bs = nk_bs_bez_new(2, 0, 0, 3);
    ASSERT_NE(bs, nullptr);
    nk_bs_bez_free(&bs);
    EXPECT_EQ(SplineFreeCounter::frees, 1);
    nk_exit();
    EXPECT_EQ(SplineFreeCounter::frees, 2);
}

// A spline of several spans handed to the pool's free is freed, not pooled:
// the next one-span spline of its shape must not come back with its nodes.
TEST_F(Pools, SplineOfSeveralSpansIsNotPooled)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {4, 0, 0};
    NK_SPLINE* bs = nk_bs_line(P0, P1, 3);
    ASSERT_NE(bs, nullptr);
    ASSERT_EQ(nk_bs_kn_ins(2.0, 1, bs), 1);
    ASSERT_EQ(bs->n, 2);
    {
        SplineFreeCounter counter;
        nk_bs_bez_free(&bs);
        EXPECT_EQ(SplineFreeCounter::frees, 1);
    }
    EXPECT_EQ(bs, nullptr);
    NK_SPLINE* bez = nk_bs_bez_new(1, 0, 0, 3);
    ASSERT_NE(bez, nullptr);
    EXPECT_EQ(bez->n, 1);
    EXPECT_EQ(bez->node0->next, bez->noden);
    nk_bs_bez_free(&bez);
}

}  // namespace nk_get_bez_test
