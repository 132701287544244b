// NK_BOUNDARY: orientation by area, continuity and orientation checks,
// the parameter-space box, copy and the stream.
#include "tests/kernel/nk_stream_check.h"
#include "tests/kernel/nk_topo_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace nk_o_bnd_test {

TEST(nk_o_bnd, UnitSquareLoop)
{
    NkStart();
    NK_FACE* f = SquareFace();
    NK_BOUNDARY* b = f->bnd0;
    double sum = 0;
    for (NK_TEDGE* te : LoopTedges(f)) {
        double a = 0;
        ASSERT_EQ(nk_pcrv_area(te->pedge, &a), 0);
        sum += a;
    }
    EXPECT_DOUBLE_EQ(sum, 1.0);
    EXPECT_EQ(nk_bnd_orient(b), 1);
    EXPECT_EQ(nk_check(b), 0) << nk_msg(NK_BOUNDARY_ID, nk_check(b));
    b->btype = 1;
    EXPECT_EQ(nk_check(b), 12);
    b->btype = 2;
    EXPECT_EQ(nk_check(b), 13);
    b->btype = 0;
    double dom[4];
    ASSERT_EQ(nk_domain(f, dom), 0);
    EXPECT_EQ(dom[0], 0);
    EXPECT_EQ(dom[3], 1);
    nk_free((void**)&f);
}

// The second side starts 1e-3 along from the first one's end, in the
// parameter plane and in space alike: each tedge is fine, the loop is not.
TEST(nk_o_bnd, GapBetweenPedges)
{
    NkStart();
    NK_FACE* f = SquareFace();
    NK_TEDGE* te = f->bnd0->te0->next;
    te->pedge->bs0->node0->Pw[1] = 1e-3;
    te->edge->bs0->node0->Pw[1] = 1e-3;
    nk_ob_rebox(te->pedge->bs0);
    nk_ob_rebox(te->pedge);
    nk_ob_rebox(te->edge->bs0);
    nk_ob_rebox(te->edge);
    EXPECT_EQ(nk_check(te), 0) << nk_msg(NK_TEDGE_ID, nk_check(te));
    EXPECT_EQ(nk_check(f->bnd0), 8);
    nk_free((void**)&f);
}

TEST(nk_o_bnd, EmptyLoop)
{
    NkStart();
    NK_BOUNDARY* b = nk_bld_bnd(nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(nk_check(b), 9);
    EXPECT_EQ(nk_copy(b), nullptr);
    NkPrinted().clear();
    nk_print(b, 1);
    EXPECT_NE(NkPrinted().find("Boundary has 0 boundary tedges.\n"), std::string::npos);
    // Written with no tedges, it cannot be read back.
    NK_MEM_BUF* buf = nk_write_mem(b);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(nk_read_mem(buf), nullptr);
    nk_mem_buf_free(&buf);
    nk_free((void**)&b);
}

// Pedges reaching beyond the surface's domain give a box clamped to it; a
// translation moves the edges and leaves the box alone.
TEST(nk_o_bnd, BoxClampedAndUnmoved)
{
    NkStart();
    NK_FACE* f = SquareFace();
    NK_BOUNDARY* b = f->bnd0;
    NK_TEDGE* te = b->te0;
    te->pedge->bs0->node0->Pw[0] = -0.5;
    nk_ob_rebox(te->pedge->bs0);
    nk_ob_rebox(te->pedge);
    ASSERT_EQ(nk_ob_rebox(b), 0);
    EXPECT_EQ(b->box->min[0], 0);
    EXPECT_EQ(b->box->max[0], 1);
    const double V[3] = {0, 0, 5};
    EXPECT_EQ(nk_translate(b, V), 0);
    EXPECT_EQ(te->edge->bs0->node0->Pw[2], 5);
    EXPECT_EQ(b->box->max[1], 1);
    nk_free((void**)&f);
}

TEST(nk_o_bnd, CopyAndStream)
{
    NkStart();
    NK_FACE* f = SquareFace();
    NK_BOUNDARY* b = f->bnd0;
    nk_ob_rebox(b);
    NK_BOUNDARY* c = (NK_BOUNDARY*)nk_copy(b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->owner, nullptr);
    EXPECT_EQ(c->next, c);
    EXPECT_EQ(nk_count(c), 4);
    EXPECT_EQ(c->te0->owner, c);
    EXPECT_EQ(nk_compare(b, c), 0);
    nk_free((void**)&c);
    NK_MEM_BUF* buf = nk_write_mem(b);
    ASSERT_NE(buf, nullptr);
    NK_BOUNDARY* back = (NK_BOUNDARY*)nk_read_mem(buf);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(nk_compare(b, back), 0);
    EXPECT_EQ(back->te0->prev->next, back->te0);
    nk_free((void**)&back);
    nk_mem_buf_free(&buf);
    zktest::ExpectPrefixesRefused(b);
    zktest::ExpectFlipsSafe(b, 600);
    nk_free((void**)&f);
}

}  // namespace nk_o_bnd_test
