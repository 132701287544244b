// The owning curve and surface lists: chain checks, children, boxes over
// entries of different dimensions, copies, and the stream form.
#include "tests/kernel/nk_o_fixture.h"

namespace nk_o_crvl_test {

// Fills curve and surface lists with straight lines and compares the exact codes and corners that
// the kernel's calls return for them. This helper takes the start point followed by the end point,
// so dim 2 with {0, 0, 1, 0} runs from (0, 0) to (1, 0). A line handed to a list belongs to it:
// the tests free the lists, not the lines. Each test calls NkStart before touching the kernel.
static NK_CURVE* Line(int dim, std::initializer_list<double> pq)
{
    std::vector<double> v(pq);
    return nk_crv_line(v.data(), v.data() + dim, dim);
}

TEST(nk_o_crvl, ChainChecks)
{
    NkStart();
    NK_CRVS_LIST* l = (NK_CRVS_LIST*)nk_new(NK_CRVS_LIST_ID);
    EXPECT_EQ(nk_check(l), 0);
    NK_CRVS_LIST* other = nk_bld_crvl(Line(2, {0, 0, 1, 0}));
    // With n still 0, a current entry alone is an error; this one is borrowed from the other list,
    // so it is cleared before the appends.
    l->crvs = other->crvs0;
    EXPECT_EQ(nk_check(l), 4);
    l->crvs = nullptr;
    for (int i = 0; i < 3; ++i)
        nk_crvs_add(l, Line(2, {0, 0, 1.0 + i, 0}));
    EXPECT_EQ(l->crvs, nullptr);
    EXPECT_EQ(nk_check(l), 0);
    // Only the count changes while the chain keeps three entries: 2 leaves an entry after the last
    // counted one, 4 runs off the end.
    l->n = 2;
    EXPECT_EQ(nk_check(l), 8);
    l->n = 4;
    EXPECT_EQ(nk_check(l), 5);
    l->n = 3;
    // The count is right again, but the current entry lies in another list's chain.
    l->crvs = other->crvs0;
    EXPECT_EQ(nk_check(l), 9);
    l->crvs = l->crvs0->next;
    EXPECT_EQ(nk_check(l), 0);
    EXPECT_STREQ(nk_msg(NK_CRVS_LIST_ID, 8), "8: the ->n - th NK_CRVS has ->next != NULL");
    // Indices wrap around the three entries: -1 gives the last, 3 the first again.
    EXPECT_EQ(nk_child(l, -1), l->crvs0->next->next->crv);
    EXPECT_EQ(nk_child(l, 3), l->crvs0->crv);
    nk_free((void**)&other);
    nk_free((void**)&l);
}

TEST(nk_o_crvl, BoxOverMixedDimensions)
{
    NkStart();
    NK_CRVS_LIST* l = (NK_CRVS_LIST*)nk_new(NK_CRVS_LIST_ID);
    double mn[3], mx[3];
    EXPECT_EQ(nk_ob_box_pts(l, mn, mx), -1);
    // A failed request still writes the corners, as an inverted range with min 1 above max -1.
    EXPECT_EQ(mn[0], 1.0);
    EXPECT_EQ(mx[0], -1.0);
    nk_crvs_add(l, Line(2, {-1, 0, 2, 5}));
    nk_crvs_add(l, Line(3, {0, -3, 4, 1, 0, 7}));
    EXPECT_EQ(nk_dim(l), 3);
    EXPECT_EQ(nk_ob_box(l), nullptr);
    EXPECT_EQ(nk_ob_rebox(l), -1);
    EXPECT_EQ(nk_ob_box_pts(l, mn, mx), 0);
    // The 2-D line adds nothing in z: counted as 0, it would pull the minimum down from 4.
    const double want_min[3] = {-1, -3, 4}, want_max[3] = {2, 5, 7};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mn[i], want_min[i]) << i;
        EXPECT_EQ(mx[i], want_max[i]) << i;
    }
    const double V[3] = {1, 1, 1};
    EXPECT_EQ(nk_translate(l, V), 0);
    EXPECT_EQ(nk_ob_box_pts(l, mn, mx), 0);
    EXPECT_EQ(mn[0], 0.0);
    EXPECT_EQ(mx[2], 8.0);
    nk_free((void**)&l);
}

TEST(nk_o_crvl, CopiesAndStream)
{
    NkStart();
    NK_CRVS_LIST* l = (NK_CRVS_LIST*)nk_new(NK_CRVS_LIST_ID);
    nk_crvs_add(l, Line(3, {0, 0, 0, 1, 0, 0}));
    nk_crvs_add(l, Line(3, {1, 0, 0, 1, 2, 0}));
    NK_CRVS_LIST* c = (NK_CRVS_LIST*)nk_copy(l);
    EXPECT_EQ(c->n, 2);
    EXPECT_EQ(c->crvs, nullptr);
    EXPECT_EQ(nk_compare(l, c), 0);
    nk_free((void**)&c);
    NK_CRVS_LIST* back = (NK_CRVS_LIST*)StreamRoundTrip(l, 150);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(nk_check(back), 0);
    nk_free((void**)&back);
    nk_free((void**)&l);

    NK_CRVS_LIST* empty = (NK_CRVS_LIST*)nk_new(NK_CRVS_LIST_ID);
    NK_MEM_BUF* buf = nk_write_mem(empty);
    ASSERT_NE(buf, nullptr);
    // sizeof includes the terminating zero, so the length is 13 + 4 = 17 bytes.
    EXPECT_EQ(buf->length, (int)sizeof("NK_CRVS_LIST") + 4);
    void* e2 = nk_read_mem(buf);
    EXPECT_EQ(nk_check(e2), 0);
    nk_free(&e2);
    nk_mem_buf_free(&buf);
    nk_free((void**)&empty);

    // The surface list's append makes its first entry the current one, so
    // a copy has its current entry set where a curve list's has none.
    NK_SRFS_LIST* s = (NK_SRFS_LIST*)nk_new(NK_SRFS_LIST_ID);
    // The surface list accepts lines as entries, which is enough to test its chain.
    nk_srfs_add(s, Line(3, {0, 0, 0, 0, 0, 1}));
    nk_srfs_add(s, Line(3, {0, 0, 1, 0, 1, 1}));
    EXPECT_EQ(s->srfs, s->srfs0);
    NK_SRFS_LIST* sc = (NK_SRFS_LIST*)nk_copy(s);
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(sc->srfs, sc->srfs0);
    EXPECT_EQ(nk_check(sc), 0);
    EXPECT_EQ(nk_compare(s, sc), 0);
    sc->n = 3;
    EXPECT_EQ(nk_check(sc), 5);
    EXPECT_STREQ(nk_msg(NK_SRFS_LIST_ID, 8), "8: the last NK_SRFS structure has ->next != NULL");
    sc->n = 2;
    NK_SRFS_LIST* sb = (NK_SRFS_LIST*)StreamRoundTrip(s, 100);
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(sb->srfs, sb->srfs0);
    nk_free((void**)&sb);
    nk_free((void**)&sc);
    nk_free((void**)&s);
}

}  // namespace nk_o_crvl_test
