// Ring records, curve-list nodes and the default error hook.
#include <gtest/gtest.h>

#include "kernel/nk.h"

namespace nk_bld_dbl_test {

namespace {
struct Rec {
    Rec* next;
    Rec* prev;
    int value;
};
}  // namespace

TEST(nk_bld_dbl, RingLinks)
{
    Rec* a = (Rec*)nk_bld_dbl(nullptr, nullptr, sizeof(Rec));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->next, a);
    EXPECT_EQ(a->prev, a);
    EXPECT_EQ(a->value, 0);

    Rec* b = (Rec*)nk_bld_dbl(nullptr, a, sizeof(Rec));  // after a
    Rec* c = (Rec*)nk_bld_dbl(a, nullptr, sizeof(Rec));  // before a: a b c a
    Rec* d = (Rec*)nk_bld_dbl(c, b, sizeof(Rec));        // between b and c
    const Rec* order[] = {a, b, d, c, a};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i]->next, order[i + 1]) << i;
        EXPECT_EQ(order[i + 1]->prev, order[i]) << i;
    }
    EXPECT_EQ(nk_bld_dbl(nullptr, nullptr, 4), nullptr);  // too small for the links
    for (Rec* r : {a, b, c, d})
        nk_mem_free((void**)&r, sizeof(Rec));
}

TEST(nk_bld_dbl, CurveListNodes)
{
    NK_CRVS* a = nk_bld_crvs(nullptr, nullptr, nullptr);
    NK_CRVS* b = nk_bld_crvs(nullptr, a, nullptr);
    NK_CRVS* c = nk_bld_crvs(nullptr, b, nullptr);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(c->prev, b);
    nk_free_crvs(&a);
    EXPECT_EQ(a, nullptr);

    // A ring is freed once around; a node linking to itself ends it.
    NK_CRVS* r = nk_bld_crvs(nullptr, nullptr, nullptr);
    r->next = r->prev = r;
    nk_free_crvs(&r);
    EXPECT_EQ(r, nullptr);
    NK_CRVS* p = nk_bld_crvs(nullptr, nullptr, nullptr);
    NK_CRVS* q = nk_bld_crvs(p, p, nullptr);
    EXPECT_EQ(p->next, q);
    nk_free_crvs(&q);
    EXPECT_EQ(q, nullptr);
}

TEST(nk_system, DefaultErrorHook)
{
    EXPECT_EQ(nk_err_hook, &nk_err_default);
    const struct { int routine, stored; } cases[] = {{0, 1}, {5010, 5010}, {1234, 1234}};
    for (const auto& c : cases) {
        int err = -5;
        EXPECT_EQ(nk_err_default(c.routine, 3, 904, 2, &err), c.stored);
        EXPECT_EQ(err, c.stored);
    }
    EXPECT_EQ(nk_err_default(0, 0, 910, 1, nullptr), 1);
}

}  // namespace nk_bld_dbl_test
