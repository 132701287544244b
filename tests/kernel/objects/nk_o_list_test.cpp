// NK_LIST: the ring of links with its cursor, ownership and stream form.
#include "tests/kernel/nk_o_fixture.h"

#include <gtest/gtest.h>

namespace nk_o_list_test {

TEST(nk_o_list, AddNextDelete)
{
    NkStart();
    NK_LIST* l = (NK_LIST*)nk_new(NK_LIST_ID);
    EXPECT_EQ(nk_check(l), 0);
    EXPECT_EQ(nk_list_next(l), nullptr);
    // Members need not be objects the list owns, but adding one reads its
    // class id (a list keeps the largest dimension of its members).
    NK_OB a = {}, b = {}, c = {};
    nk_list_add(l, &a, 0);
    nk_list_add(l, &b, 0);
    nk_list_add(l, &c, 0);
    EXPECT_EQ(l->length, 3);
    EXPECT_EQ(l->link->ob, &c);
    l->link = l->link0;
    EXPECT_EQ(nk_list_next(l), &a);
    EXPECT_EQ(nk_list_next(l), &b);
    EXPECT_EQ(nk_list_next(l), &c);
    EXPECT_EQ(nk_list_next(l), &a);
    EXPECT_EQ(nk_child(l, -1), &c);
    EXPECT_EQ(nk_child(l, 4), &b);
    EXPECT_EQ(nk_child(l, 0), &a);
    // Deleting the first link moves link0 and the cursor on.
    l->link = l->link0;
    EXPECT_EQ(nk_list_del(l), 0);
    EXPECT_EQ(l->link0->ob, &b);
    EXPECT_EQ(l->length, 2);
    EXPECT_EQ(nk_list_del(l), 0);
    EXPECT_EQ(nk_list_del(l), 0);
    EXPECT_EQ(l->link0, nullptr);
    EXPECT_EQ(l->link, nullptr);
    EXPECT_EQ(l->length, 0);
    EXPECT_EQ(nk_list_del(l), 0);
    nk_free((void**)&l);
}

TEST(nk_o_list, CheckFindsBrokenRings)
{
    NkStart();
    NK_LIST* l = (NK_LIST*)nk_new(NK_LIST_ID);
    NK_SPLINE* s = MakeCubic(2);
    nk_list_add(l, s, 1);
    nk_list_add(l, nullptr, 0);
    EXPECT_EQ(nk_check(l), 0);
    l->length = 3;
    EXPECT_EQ(nk_check(l), 11);
    l->length = -1;
    EXPECT_EQ(nk_check(l), 2);
    l->length = 2;
    NK_LINK stray = {};
    l->link = &stray;
    EXPECT_EQ(nk_check(l), 12);
    l->link = l->link0;
    s->dim = 0;
    EXPECT_EQ(nk_check(l), 6);
    s->dim = 3;
    EXPECT_EQ(nk_free((void**)&l), 0);
}

// Transforming a list copies its shared members first: their owner keeps
// them as they were.
TEST(nk_o_list, MirrorCopiesSharedMembers)
{
    NkStart();
    NK_SPLINE* shared = MakeCubic(2);
    NK_LIST* l = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(l, shared, 0);
    EXPECT_EQ(l->dim, 3);
    const double P[3] = {0, 0, 0}, N[3] = {1, 0, 0};
    EXPECT_EQ(nk_mirror(l, P, N), 0);
    EXPECT_EQ(shared->node0->next->Pw[0], 1.0);
    NK_SPLINE* own = (NK_SPLINE*)nk_child(l, 0);
    ASSERT_NE(own, shared);
    EXPECT_EQ(l->link0->owned, 1);
    EXPECT_EQ(own->node0->next->Pw[0], -1.0);
    double lo[3], hi[3];
    ASSERT_NE(nk_ob_box(l), nullptr);
    nk_ob_box_pts(l, lo, hi);
    EXPECT_EQ(lo[0], -4.0);
    EXPECT_EQ(hi[0], 0.0);
    nk_free((void**)&l);
    nk_free((void**)&shared);
}

// The box follows the members: adding one widens it, and removing the first
// member (whose dimension the box's corner arrays had) rebuilds it in the
// dimension of the new first member instead of reading past the old arrays.
TEST(nk_o_list, BoxFollowsAddedAndRemovedMembers)
{
    NkStart();
    NK_SPLINE* line = nk_bld_bs_kn(2, nullptr, nullptr, 0, 1, 1, 0, 0, 1);
    SetPoints(line, {0, 0, 1, 1});
    nk_set_bs_box(line);
    NK_LIST* l = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(l, line, 1);
    double lo[3], hi[3];
    ASSERT_NE(nk_ob_box(l), nullptr);
    ASSERT_EQ(nk_ob_box_pts(l, lo, hi), 0);
    EXPECT_EQ(hi[0], 1.0);
    nk_list_add(l, MakeCubic(2), 1);  // x and y 0 .. 4, z 1
    ASSERT_NE(nk_ob_box(l), nullptr);
    ASSERT_EQ(nk_ob_box_pts(l, lo, hi), 0);
    EXPECT_EQ(hi[0], 4.0);
    EXPECT_EQ(hi[1], 4.0);
    l->link = l->link0;
    ASSERT_EQ(nk_list_del(l), 0);
    EXPECT_EQ(nk_dim(l), 3);
    ASSERT_NE(nk_ob_box(l), nullptr);
    ASSERT_EQ(nk_ob_box_pts(l, lo, hi), 0);
    const double want_lo[3] = {0, 0, 1}, want_hi[3] = {4, 4, 1};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(lo[c], want_lo[c]) << c;
        EXPECT_EQ(hi[c], want_hi[c]) << c;
    }
    nk_free((void**)&l);
}

// A list read back owns all its members, also those it only shared.
TEST(nk_o_list, RoundTripOwnsMembers)
{
    NkStart();
    NK_SPLINE* shared = MakeCubic(2);
    NK_LIST* l = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(l, shared, 0);
    nk_list_add(l, MakePeriodicCubic(), 1);
    NK_MEM_BUF* buf = nk_write_mem(l);
    ASSERT_NE(buf, nullptr);
    NK_LIST* back = (NK_LIST*)nk_read_mem(buf);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(nk_compare(l, back), 0);
    EXPECT_EQ(back->link0->owned, 1);
    EXPECT_EQ(back->link0->next->owned, 1);
    EXPECT_EQ(nk_count(back), 2);
    EXPECT_GT(nk_nbytes(back), (int)(sizeof(NK_LIST) + 2 * sizeof(NK_LINK)));
    nk_mem_buf_free(&buf);
    EXPECT_EQ(buf, nullptr);
    nk_free((void**)&back);
    nk_free((void**)&l);
    nk_free((void**)&shared);
}

// A list's size holds its links, its members and, once made, its box.
TEST(nk_o_list, NbytesCountsTheBox)
{
    NkStart();
    NK_SPLINE* member = MakeCubic(2);
    NK_LIST* l = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(l, member, 1);
    const int bare = (int)(sizeof(NK_LIST) + sizeof(NK_LINK)) + nk_nbytes(member);
    EXPECT_EQ(nk_nbytes(l), bare);
    ASSERT_NE(nk_ob_box(l), nullptr);
    EXPECT_EQ(nk_nbytes(l), bare + (int)sizeof(NK_MMBOX) + 2 * 3 * (int)sizeof(double));
    nk_free((void**)&l);
}

}  // namespace nk_o_list_test
