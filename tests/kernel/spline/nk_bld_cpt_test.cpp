// Point chains and point lists: building, freeing, appending, duplicates
// and the widest pair.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nk.h"
#include "tests/kernel/nk_o_fixture.h"

namespace nk_bld_cpt_test {

namespace {

// Builds a 2-D list by appending to an empty one. The coordinates must be copied, since the
// vectors passed in are gone when the tests read the list. The caller frees it.
NK_CP_LIST* List(const std::vector<std::vector<double>>& pts)
{
    NK_CP_LIST* l = nk_bld_cp_list(nullptr, nullptr, 0, 2);
    for (const auto& p : pts)
        nk_cp_list_add(l, p.data(), 2);
    return l;
}

// Collects the x coordinates along the next links. The chain must end in null; a ring would never
// finish.
std::vector<double> Xs(const NK_CP_LIST* l)
{
    std::vector<double> x;
    for (const NK_CPOINT* p = l->cp1; p; p = p->next)
        x.push_back(p->Pw[0]);
    return x;
}

}  // namespace

TEST(nk_bld_cpt, ChainsAreBuiltAfterPrevAndFreedOnce)
{
    NkStart();
    NK_CPOINT* a = nk_bld_cpt(nullptr, nullptr, 2);
    NK_CPOINT* z = nk_bld_cpt(nullptr, a, 2);
    // The three new points go between a and z, which makes five in the chain counted from a.
    NK_CPOINT* first = nk_bld_cpts(z, a, 3, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(a->next, first);
    int n = 0;
    for (NK_CPOINT* p = a; p; p = p->next)
        ++n;
    EXPECT_EQ(n, 5);
    EXPECT_EQ(z->prev->next, z);
    // None: prev and next joined directly (the two between are cut out).
    NK_CPOINT* cut = first->next;
    EXPECT_EQ(nk_bld_cpts(z, first, 0, 2), nullptr);
    EXPECT_EQ(first->next, z);
    EXPECT_EQ(z->prev, first);
    // The cut points still link to first and z. Freeing follows links both ways, so both ends are
    // cleared to keep it out of the live chain.
    cut->prev = nullptr;
    cut->next->next = nullptr;
    nk_free_cpt_list(&cut, 2);
    nk_free_cpt(&first, 2);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(a->next, z);
    // A ring, freed from a point in the middle.
    NK_CPOINT* m = nk_bld_cpt(z, a, 2);
    // Closing the ends turns a, m, z into a ring, which must be freed once around.
    z->next = a;
    a->prev = z;
    nk_free_cpt_list(&m, 2);
    EXPECT_EQ(m, nullptr);
    // A chain freed from its middle takes the points before it too.
    NK_CPOINT* c0 = nk_bld_cpt(nullptr, nullptr, 3);
    NK_CPOINT* c1 = nk_bld_cpt(nullptr, c0, 3);
    nk_bld_cpt(nullptr, c1, 3);
    nk_free_cpt_list(&c1, 3);
    EXPECT_EQ(c1, nullptr);
}

TEST(nk_bld_cpt, ListsAppendAndCollapseDuplicates)
{
    NkStart();
    // The point 1e-7 away counts as a duplicate of (1, 0), so two of the five go and x reads 0, 1,
    // 2.
    NK_CP_LIST* l = List({{0, 0}, {1, 0}, {1, 1e-7}, {1, 0}, {2, 0}});
    EXPECT_EQ(l->n, 5);
    EXPECT_EQ(nk_cpl_rem_dup(l), 2);
    EXPECT_EQ(l->n, 3);
    EXPECT_EQ(Xs(l), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(l->cpn->Pw[0], 2);
    nk_free_cp_list(&l);
    // Duplicates at the end move the last point back.
    l = List({{0, 0}, {3, 3}, {3, 3}});
    EXPECT_EQ(nk_cpl_rem_dup(l), 1);
    EXPECT_EQ(l->cpn, l->cp1->next);
    EXPECT_EQ(l->cpn->next, nullptr);
    nk_free_cp_list(&l);
    l = List({{1, 1}});
    EXPECT_EQ(nk_cpl_rem_dup(l), 0);
    // Adding to a null list must do nothing.
    nk_cp_list_add(nullptr, l->cp1->Pw, 2);
    nk_free_cp_list(&l);
    l = nk_bld_cp_list(nullptr, nullptr, 4, 3);
    EXPECT_EQ(l->n, 4);
    EXPECT_EQ(l->cp1->prev, nullptr);
    EXPECT_EQ(l->cpn->next, nullptr);
    nk_free_cp_list(&l);
}

TEST(nk_bld_cpt, WidestPair)
{
    NkStart();
    NK_CP_LIST* l = List({{0, 0}, {3, 4}, {1, 1}, {1, 2}});
    double* P = nullptr;
    double* Q = nullptr;
    // The first two points are 5 apart, which beats the 4 asked for. The 26 used below exceeds
    // even the squared distance, 25, so no pair qualifies.
    EXPECT_EQ(nk_cpl_widest_pair(l, &P, &Q, 4), 1);
    EXPECT_EQ(P, l->cp1->Pw);
    EXPECT_EQ(Q, l->cp1->next->Pw);
    EXPECT_EQ(nk_cpl_widest_pair(l, &P, &Q, 26), 0);
    nk_cp_list_add(l, P, 2);
    EXPECT_EQ(nk_cpl_widest_pair(l, &P, &Q, 0), 0);  // odd
    nk_free_cp_list(&l);
    l = List({{1, 1}, {1, 1}});
    // Both still point into the freed list, so they are cleared. Two equal points have width 0:
    // the call returns 1 yet sets no pair, so a result of 1 does not promise usable pointers.
    P = Q = nullptr;
    EXPECT_EQ(nk_cpl_widest_pair(l, &P, &Q, 0), 1);
    EXPECT_EQ(P, nullptr);
    nk_free_cp_list(&l);
}

}  // namespace nk_bld_cpt_test
