// Point lists: the chain checks, boxes recomputed from the points, point
// operations through the borrowed point, the stream form.
#include "tests/kernel/nk_o_fixture.h"

namespace nk_o_cpl_test {

// A list of 2-D or 3-D points given coordinate by coordinate.
static NK_CP_LIST* Pts(int dim, const std::vector<double>& xs)
{
    NK_CP_LIST* l = nk_bld_cp_list(nullptr, nullptr, (int)xs.size() / dim, dim);
    size_t k = 0;
    for (NK_CPOINT* cp = l->cp1; cp; cp = cp->next)
        for (int c = 0; c < dim; ++c)
            cp->Pw[c] = xs[k++];
    return l;
}

TEST(nk_o_cpl, ChainChecks)
{
    NkStart();
    NK_CP_LIST* l = Pts(2, {0, 0, 1, 0, 1, 1});
    EXPECT_EQ(nk_check(l), 0);
    NkPrinted().clear();
    nk_print(l, 2);
    EXPECT_NE(NkPrinted().find("->n          3\nbounding box is NULL\n  1: ( 0 0 )\n  2: ( 1 0 )\n"
                               "  3: ( 1 1 )\n"),
              std::string::npos)
        << NkPrinted();
    l->n = 4;  // the chain holds only three nodes
    EXPECT_EQ(nk_check(l), 4);
    l->n = 3;
    NK_CPOINT* last = l->cpn;
    l->cpn = l->cp1;  // reached too early
    EXPECT_EQ(nk_check(l), 4);
    l->cpn = last;
    l->cp1 = nullptr;
    EXPECT_EQ(nk_check(l), 10);
    l->cp1 = last->prev->prev;
    l->cpn = nullptr;
    EXPECT_EQ(nk_check(l), 11);
    l->cpn = last;
    NK_CP_LIST* e = (NK_CP_LIST*)nk_new(NK_CP_LIST_ID);
    e->cp1 = l->cp1;
    EXPECT_EQ(nk_check(e), 7);
    e->cp1 = nullptr;
    EXPECT_EQ(nk_check(e), 0);
    EXPECT_STREQ(nk_msg(NK_CP_LIST_ID, 10), "10: ->n > 0 and ->cp1 is NULL");
    EXPECT_STREQ(nk_msg(NK_CP_LIST_ID, 11), "11: ->n > 0 and ->cpn is NULL");
    // Empty: the hook has nothing to do, a transform fails.
    const double P[2] = {0, 0}, N[2] = {0, 1};
    EXPECT_EQ(nk_app_hook(e), 0);
    EXPECT_EQ(nk_mirror(e, P, N), -1);
    nk_free((void**)&e);
    nk_free((void**)&l);
}

static int hook_calls;
static double hook_sum;
static int CountPoint(void* ob)
{
    NK_POINT* p = (NK_POINT*)ob;
    ++hook_calls;
    for (int i = 0; i < p->dim; ++i)
        hook_sum += p->array[i];
    return 0;
}

TEST(nk_o_cpl, PointOperationsAndBox)
{
    NkStart();
    NK_CP_LIST* l = Pts(3, {0, 0, 0, 2, 1, 0, 1, 3, -1});
    double mn[3], mx[3];
    EXPECT_EQ(nk_ob_box_pts(l, mn, mx), 0);
    EXPECT_EQ(mn[2], -1.0);
    EXPECT_EQ(mx[0], 2.0);
    EXPECT_EQ(mx[1], 3.0);
    // The mirror in the plane x = 1 moves the points; the box follows.
    const double P[3] = {1, 0, 0}, N[3] = {1, 0, 0};
    EXPECT_EQ(nk_mirror(l, P, N), 0);
    EXPECT_EQ(l->cp1->Pw[0], 2.0);
    EXPECT_EQ(nk_ob_box_pts(l, mn, mx), 0);
    EXPECT_EQ(mn[0], 0.0);
    EXPECT_EQ(mx[0], 2.0);
    const double V[3] = {0, 0, 5};
    EXPECT_EQ(nk_translate(l, V), 0);
    EXPECT_EQ(l->box->max[2], 5.0);
    EXPECT_EQ(l->cpn->Pw[2], 4.0);

    NK_HOOK_FN old = nk_set_app_hook(NK_POINT_ID, CountPoint);
    hook_calls = 0;
    hook_sum = 0;
    EXPECT_EQ(nk_app_hook(l), 0);
    nk_set_app_hook(NK_POINT_ID, old);
    EXPECT_EQ(hook_calls, 3);
    EXPECT_EQ(hook_sum, 2 + 0 + 5 + 0 + 1 + 5 + 1 + 3 + 4);

    NK_CP_LIST* c = (NK_CP_LIST*)nk_copy(l);
    EXPECT_EQ(c->box, nullptr);
    EXPECT_EQ(nk_compare(l, c), 0);
    c->cpn->Pw[1] = 7;
    EXPECT_EQ(nk_compare(l, c), 503);
    nk_free((void**)&c);
    nk_free((void**)&l);
}

// Points that share their first coordinate leave the box "invalid" by the
// class's rule; it is simply recomputed on every request.
TEST(nk_o_cpl, FlatBoxIsRecomputed)
{
    NkStart();
    NK_CP_LIST* l = Pts(2, {1, 0, 1, 4});
    double mn[2], mx[2];
    EXPECT_EQ(nk_ob_box_pts(l, mn, mx), 0);
    l->cpn->Pw[1] = 9;
    EXPECT_EQ(nk_ob_box_pts(l, mn, mx), 0);
    EXPECT_EQ(mx[1], 9.0);
    nk_free((void**)&l);
}

TEST(nk_o_cpl, Stream)
{
    NkStart();
    NK_CP_LIST* l = Pts(3, {0, 0, 0, 2, 1, 0, 1, 3, -1});
    nk_ob_box(l);
    NK_CP_LIST* back = (NK_CP_LIST*)StreamRoundTrip(l);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->n, 3);
    EXPECT_EQ(back->cpn->Pw[2], -1.0);
    ASSERT_NE(back->box, nullptr);
    EXPECT_EQ(nk_check(back), 0);
    nk_free((void**)&back);
    // A count far beyond the data is refused without building it all.
    const char name[] = "NK_CP_LIST";
    std::vector<unsigned char> bytes(name, name + sizeof name);
    const int32_t head[2] = {0x7FFFFFFF, 3};
    bytes.insert(bytes.end(), (const unsigned char*)head, (const unsigned char*)head + 8);
    NK_MEM_BUF buf = {(int32_t)bytes.size(), bytes.data()};
    EXPECT_EQ(nk_read_mem(&buf), nullptr);
    nk_free((void**)&l);
}

TEST(nk_o_cpl_l, MembersChildrenAndBox)
{
    NkStart();
    NK_CPL_LIST* ll = (NK_CPL_LIST*)nk_new(NK_CPL_LIST_ID);
    NK_CP_LIST* m[3] = {Pts(3, {0, 0, 0, 1, 1, 1}), Pts(2, {-1, 5}), Pts(3, {4, 0, 2})};
    for (NK_CP_LIST* x : m)
        nk_cpl_list_add(ll, x);
    EXPECT_EQ(nk_check(ll), 0);
    EXPECT_EQ(nk_child(ll, -1), m[2]);
    EXPECT_EQ(nk_child(ll, 4), m[1]);
    EXPECT_EQ(nk_child(ll, 0), m[0]);
    EXPECT_EQ(nk_dim(ll), 3);
    double mn[3], mx[3];
    EXPECT_EQ(nk_ob_box_pts(ll, mn, mx), 0);
    EXPECT_EQ(mn[0], -1.0);
    EXPECT_EQ(mx[0], 4.0);
    EXPECT_EQ(mx[1], 5.0);
    EXPECT_EQ(mx[2], 2.0);
    // After a mirror the stored box is marked invalid; the corners asked
    // for are those of the moved points, never the empty mark.
    const double P[3] = {0, 0, 0}, N[3] = {1, 0, 0};
    EXPECT_EQ(nk_mirror(ll, P, N), 0);
    EXPECT_LT(ll->box->max[0], ll->box->min[0]);
    EXPECT_EQ(nk_ob_box_pts(ll, mn, mx), 0);
    EXPECT_EQ(mn[0], -4.0);
    EXPECT_EQ(mx[0], 1.0);

    NK_CPL_LIST* back = (NK_CPL_LIST*)StreamRoundTrip(ll, 200);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->n, 3);
    EXPECT_EQ(nk_check(back), 0);
    EXPECT_EQ(back->cpln->cp1->Pw[0], -4.0);
    nk_free((void**)&back);

    ll->n = 4;
    EXPECT_EQ(nk_check(ll), 5);
    ll->n = 3;
    m[2]->next = m[0];
    EXPECT_EQ(nk_check(ll), 8);
    m[2]->next = nullptr;
    nk_free((void**)&ll);
}

TEST(nk_o_cpl_l, OtherObjectsCannotJoinTheChain)
{
    NkStart();
    // A list-of-lists stream whose member is a point, not a point list.
    NK_POINT* p = nk_bld_pt(2, nullptr);
    NK_MEM_BUF* member = nk_write_mem(p);
    nk_free((void**)&p);
    const char name[] = "NK_CPL_LIST";
    std::vector<unsigned char> bytes(name, name + sizeof name);
    const int32_t one = 1, zero = 0;
    bytes.insert(bytes.end(), (const unsigned char*)&one, (const unsigned char*)&one + 4);
    bytes.insert(bytes.end(), member->bytes, member->bytes + member->length);
    bytes.insert(bytes.end(), (const unsigned char*)&zero, (const unsigned char*)&zero + 4);
    bytes.insert(bytes.end(), (const unsigned char*)&zero, (const unsigned char*)&zero + 4);
    nk_mem_buf_free(&member);
    NK_MEM_BUF buf = {(int32_t)bytes.size(), bytes.data()};
    EXPECT_EQ(nk_read_mem(&buf), nullptr);
}

}  // namespace nk_o_cpl_test
