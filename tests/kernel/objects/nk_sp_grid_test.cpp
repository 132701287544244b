// Point-grid nodes: single nodes linked into neighbours and unlinked again,
// arrays of a given shape and their freer (every node goes: the sanitizer
// build checks for leaks).
#include "tests/kernel/nk_o_fixture.h"

namespace nk_sp_grid_test {

TEST(nk_sp_grid, ShapesAndFree)
{
    NkStart();
    NK_SP_ARRAY* one = nk_bld_sp_array(1, 1, 3);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->sp1, one->spn);
    EXPECT_EQ(one->sp1->Pw[2], 0.0);
    EXPECT_EQ(nk_free_sp_array(&one), 0);
    EXPECT_EQ(one, nullptr);

    NK_SP_ARRAY* a = nk_bld_sp_array(3, 2, 2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->spn, a->sp1->unext->unext->vnext);
    EXPECT_EQ(a->spn->vprev->uprev->uprev, a->sp1);
    EXPECT_EQ(nk_free_sp_array(&a), 0);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(nk_free_sp_array(&a), 0);
}

TEST(nk_sp_grid, NodeLinks)
{
    NkStart();
    // A 2 x 2 grid made node by node: each new node links both ways.
    auto point = [](double x) {
        double* P = (double*)nk_mem_alloc(2 * sizeof(double));
        P[0] = x;
        P[1] = -x;
        return P;
    };
    NK_SPNODE* n00 = nk_bld_spt_node(nullptr, nullptr, nullptr, nullptr, point(0));
    NK_SPNODE* n10 = nk_bld_spt_node(nullptr, n00, nullptr, nullptr, point(1));
    NK_SPNODE* n01 = nk_bld_spt_node(nullptr, nullptr, nullptr, n00, point(2));
    NK_SPNODE* n11 = nk_bld_spt_node(nullptr, n01, nullptr, n10, point(3));
    EXPECT_EQ(n00->unext, n10);
    EXPECT_EQ(n00->vnext, n01);
    EXPECT_EQ(n10->vnext, n11);
    EXPECT_EQ(n01->unext, n11);
    EXPECT_EQ(n11->Pw[1], -3.0);
    // Freeing the corner unlinks it from both neighbours.
    nk_free_spt(&n11, 2);
    EXPECT_EQ(n11, nullptr);
    EXPECT_EQ(n10->vnext, nullptr);
    EXPECT_EQ(n01->unext, nullptr);
    nk_free_spt(&n00, 2);
    EXPECT_EQ(n10->uprev, nullptr);
    EXPECT_EQ(n01->vprev, nullptr);
    nk_free_spt(&n10, 2);
    nk_free_spt(&n01, 2);
    nk_free_spt(&n01, 2);  // NULL: nothing
}

}  // namespace nk_sp_grid_test
