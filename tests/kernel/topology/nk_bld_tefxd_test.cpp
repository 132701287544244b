// Tedge-face intersection records: constructors, ring order and the frees
// at every level (AddressSanitizer checks that nothing leaks or dangles).
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nk.h"

namespace nk_bld_tefxd_test {

TEST(nk_bld_tefxd, PointRecordDefaults)
{
    NK_TEFXD* x = nk_bld_tefxd(nullptr, 7, nullptr, nullptr, 0.5, 0.25, -0.5, nullptr, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->next, x);
    EXPECT_EQ(x->prev, x);
    EXPECT_EQ(x->kind, 7);
    const std::vector<double> seven = {x->P[0], x->P[1], x->P[2], x->uv[0],
                                       x->uv[1], x->uvtw[0], x->uvtw[1]};
    EXPECT_EQ(seven, std::vector<double>(7, 1e20));
    for (double w : x->W)
        EXPECT_EQ(w, 0.0);
    EXPECT_EQ(std::vector<double>(x->V, x->V + 3), std::vector<double>(3, 0.0));
    EXPECT_EQ(x->xseg, nullptr);
    EXPECT_EQ(x->t, 0.5);
    EXPECT_EQ(x->tp, 0.25);
    EXPECT_EQ(x->tptw, -0.5);

    const double P[3] = {1, 2, 3}, uv4[4] = {0.1, 0.2, 0.3, 0.4};
    NK_TEFXD* y = nk_bld_tefxd(x, 0, P, uv4, 1, 1, -1, nullptr, nullptr);
    EXPECT_EQ(x->next, y);  // in front of x: the end of x's ring
    EXPECT_EQ(y->next, x);
    EXPECT_EQ(y->uvtw[1], 0.4);
    EXPECT_EQ(y->P[2], 3.0);
    EXPECT_EQ(nk_free_tefxd(&x), 0);
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(nk_free_tefxd(nullptr), 0);
}

TEST(nk_bld_tefxd, ListFreesEverything)
{
    // An entry without points: the entry and the head go.
    NK_TEFXL* list = nk_bld_tefxl(nk_bld_tefx(nullptr, nullptr, nullptr));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(nk_free_tefxl(&list), 0);
    EXPECT_EQ(list, nullptr);

    // Two entries, points with face records and a pole segment.
    NK_TEFX* e0 = nk_bld_tefx(nullptr, nullptr, nullptr);
    NK_TEFX* e1 = nk_bld_tefx(e0, nullptr, nullptr);
    EXPECT_EQ(e0->next, e1);
    const double uv[2] = {0.5, 0.5};
    const int on[2] = {2, -1}, side[2] = {-1, 1};
    NK_TEFXV* v = nk_bld_tefxv(nullptr, nullptr, uv, on, side, nullptr, 1e11);
    EXPECT_EQ(v->on_own, 2);
    EXPECT_EQ(v->on_twin, -1);
    EXPECT_EQ(v->from, -1);
    EXPECT_EQ(v->to, 1);
    nk_bld_tefxv(v, nullptr, uv, on, side, nullptr, 1e11);
    e1->pts = nk_bld_tefxd(nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr, v);
    e1->pts->xseg = nk_xss_seg_new(nullptr, nullptr);
    nk_bld_tefxd(e1->pts, 0, nullptr, nullptr, 1, 1, 1, nullptr, nullptr);
    list = nk_bld_tefxl(e0);
    EXPECT_EQ(nk_free_tefxl(&list), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(nk_free_tefxl(nullptr), 0);

    NK_TEFXV* lone = nk_bld_tefxv(nullptr, nullptr, uv, on, side, nullptr, 0);
    EXPECT_EQ(nk_free_tefxv(&lone), 0);
    EXPECT_EQ(lone, nullptr);
}

// Pole-segment chains are NULL-ended: a record goes in only between true
// neighbours, and a free joins its neighbours.
TEST(nk_bld_tefxd, PoleSegmentChain)
{
    NK_XSS_SEG* a = nk_xss_seg_new(nullptr, nullptr);
    NK_XSS_SEG* c = nk_xss_seg_new(a, nullptr);
    NK_XSS_SEG* b = nk_xss_seg_new(a, c);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(c->prev, b);
    EXPECT_EQ(nk_xss_seg_new(a, nullptr), nullptr);  // a's next is b
    EXPECT_EQ(nk_xss_seg_free(&b), 0);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    EXPECT_EQ(nk_xss_seg_free(&b), 1);
    nk_xss_seg_free(&a);
    nk_xss_seg_free(&c);
    EXPECT_EQ(nk_xss_seg_free(nullptr), 1);
}

}  // namespace nk_bld_tefxd_test
