// Surface grids: the walks over columns, rows and knot runs.
#include <gtest/gtest.h>

#include "kernel/nk.h"
#include "kernel/srf_stub.h"

namespace nk_snode_test {

namespace {
struct TolInit {
    TolInit() { nk_init_globals(); }
} tol_init;

// Column i and row j from node0 of a grid node, by search.
void IndexOf(const NK_SURFACE* s, const NK_SNODE* nd, int* i_out, int* j_out)
{
    *i_out = *j_out = -99;
    for (int i = -(s->mu - 1); i <= s->nu + s->mu - 1; ++i)
        for (int j = -(s->mv - 1); j <= s->nv + s->mv - 1; ++j)
            if (nk_srf_snode_at(s, i, j) == nd) {
                *i_out = i;
                *j_out = j;
            }
}

int ColumnOf(const NK_SURFACE* s, const NK_SNODE* nd)
{
    int i, j;
    IndexOf(s, nd, &i, &j);
    return i;
}
}  // namespace

// Degrees 3 and 2, spans 4 and 1: columns -2 .. 6, rows -1 .. 2.
TEST(nk_snode, Walks)
{
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = nk_bld_srf(3, 0, 3, 2, 4, 1, 0, 0, 0, 0);
    ASSERT_NE(s, nullptr);
    nk_srf_unif_kn_u(s);
    nk_srf_unif_kn_v(s);

    EXPECT_EQ(nk_srf_snode_at(s, 0, 0), s->node0);
    EXPECT_EQ(nk_srf_snode_at(s, 4, 1), s->noden);
    EXPECT_EQ(nk_srf_snode_at(s, 6, 2), nk_srf_last_snode(s));
    EXPECT_EQ(nk_srf_snode_at(s, 7, 2), nullptr);
    EXPECT_EQ(nk_srf_snode_at(s, 0, -2), nullptr);
    NK_SNODE* last = nk_srf_last_snode(s);
    EXPECT_EQ(last->unext, nullptr);
    EXPECT_EQ(last->vnext, nullptr);

    const struct { int ucode, vcode, i, j; } sides[] = {
        {0, 0, -2, -1}, {1, 1, 0, 0}, {2, 2, 4, 1}, {3, 3, 6, 2}, {0, 3, -2, 2},
        {3, 0, 6, -1},  {2, 1, 4, 0}, {1, 2, 0, 1}};
    for (const auto& c : sides)
        EXPECT_EQ(nk_srf_side_snode(s, c.ucode, c.vcode), nk_srf_snode_at(s, c.i, c.j))
            << c.ucode << " " << c.vcode;

    // Next distinct knot along u from node0 (knots 0 0 0 1 2 3 4 4 4).
    NK_SNODE* nd = nk_snode_next_knot(s, s->node0, 1);
    EXPECT_EQ(ColumnOf(s, nd), 1);
    nd = nk_snode_next_knot(s, nk_srf_snode_at(s, 2, 0), 1);
    EXPECT_EQ(ColumnOf(s, nd), 3);
    EXPECT_EQ(nk_snode_next_knot(s, nk_srf_snode_at(s, 3, 0), 1), nullptr);  // last span
    EXPECT_EQ(nk_snode_next_knot(s, s->node0, 0), nullptr);  // one span in v

    // From the first column: two changes cross the run 0 0 0 and 1.
    NK_SNODE* first = nk_srf_side_snode(s, 0, 1);
    EXPECT_EQ(nk_snode_count_u(first, 1, 0), 3);
    EXPECT_EQ(nk_snode_count_u(first, 2, 3), 3 + 4);
    EXPECT_EQ(nk_snode_count_u(first, 0, 5), 5);
    EXPECT_EQ(nk_snode_count_v(nk_srf_side_snode(s, 1, 0), 1, 2), 2 + 2);
    nk_free_srf(&s);
}

TEST(nk_snode, ControlPointsOfOnePatch)
{
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = nk_bld_srf_bez(3, 0, 3, 2, 0, 0, 0, 0);
    ASSERT_NE(s, nullptr);
    const double uv0[] = {0.2, 0.2}, uv1[] = {0.8, 0.8};
    EXPECT_EQ(nk_srf_sub_npts(uv0, uv1, s), 4 * 3);
    nk_free_srf(&s);
}

// Removing the middle column of a bilinear 2 x 1 grid joins its neighbours;
// the column's cell stays with the caller.
TEST(nk_snode, FreeColumn)
{
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = nk_bld_srf(3, 0, 1, 1, 2, 1, 0, 0, 0, 0);
    ASSERT_NE(s, nullptr);
    nk_srf_unif_kn_u(s);
    nk_srf_unif_kn_v(s);
    NK_SNODE* left = nk_srf_snode_at(s, 0, 0);
    NK_SNODE* right = nk_srf_snode_at(s, 2, 0);
    NK_SNODE* mid = nk_srf_snode_at(s, 1, 1);
    NK_KNOT* cell = mid->u;
    nk_free_snode_line(mid, 0, 3);
    nk_mem_free((void**)&cell, sizeof(NK_KNOT));
    EXPECT_EQ(left->unext, right);
    EXPECT_EQ(right->uprev, left);
    EXPECT_EQ(left->vnext->unext, right->vnext);
    s->nu = 1;
    s->noden = right->vnext;
    nk_free_srf(&s);
    EXPECT_EQ(zktest::SurfaceClassStub::frees, 1);
}

}  // namespace nk_snode_test
