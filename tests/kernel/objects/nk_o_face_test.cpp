// NK_FACE: checks of its loops, domain, copy out of a shell and the stream
// with the table of twins inside the face.
#include "tests/kernel/nk_stream_check.h"
#include "tests/kernel/nk_topo_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace nk_o_face_test {

TEST(nk_o_face, Checks)
{
    NkStart();
    NK_FACE* f = SquareFace();
    EXPECT_EQ(nk_check(f), 0) << nk_msg(NK_FACE_ID, nk_check(f));
    f->flipnorm = 2;
    EXPECT_EQ(nk_check(f), 12);
    f->flipnorm = 0;
    // A second loop that claims to be outer as well.
    NK_BOUNDARY* hole = SquareLoop(true);
    hole->btype = 0;
    hole->next = f->bnd0;
    hole->prev = f->bnd0;
    f->bnd0->next = f->bnd0->prev = hole;
    hole->owner = f;
    // The loop on its own is fine: it is the face that objects.
    EXPECT_EQ(nk_check(f), 9);
    NkPrinted().clear();
    nk_print(f, 2);
    const std::string& out = NkPrinted();
    EXPECT_NE(out.find("Face has 2 boundary components.\n"), std::string::npos);
    EXPECT_NE(out.find("\nFace Boundary 1 of 2 (outer): CLASS: NK_BOUNDARY"), std::string::npos);
    EXPECT_NE(out.find("\nFace Boundary 2 of 2 (inner): CLASS: NK_BOUNDARY"), std::string::npos);
    EXPECT_EQ(out.find("Boundary has"), std::string::npos);
    nk_free((void**)&f);

    NK_FACE* bare = nk_bld_face(nullptr, nullptr, nullptr, UnitPlane(), 0, 0, nullptr);
    EXPECT_EQ(nk_check(bare), 10);
    nk_free((void**)&bare);
    NK_FACE* nosrf = nk_bld_face(nullptr, nullptr, nullptr, nullptr, 0, 0, SquareLoop(true));
    EXPECT_EQ(nk_check(nosrf), 11);
    nk_free((void**)&nosrf);
}

TEST(nk_o_face, DomainOfTheOuterLoop)
{
    NkStart();
    NK_FACE* f = SquareFace();
    // Squeeze the loop to [0.2, 0.8] x [0, 1].
    for (NK_TEDGE* te : LoopTedges(f)) {
        for (NK_NODE* p = te->pedge->bs0->node0; p; p = p->next)
            p->Pw[0] = 0.2 + 0.6 * p->Pw[0];
        for (NK_NODE* p = te->edge->bs0->node0; p; p = p->next)
            p->Pw[0] = 0.2 + 0.6 * p->Pw[0];
        nk_ob_rebox(te->pedge->bs0);
        nk_ob_rebox(te->pedge);
    }
    nk_ob_rebox(f->bnd0);
    double dom[4];
    ASSERT_EQ(nk_domain(f, dom), 0);
    EXPECT_DOUBLE_EQ(dom[0], 0.2);
    EXPECT_EQ(dom[1], 0);
    EXPECT_DOUBLE_EQ(dom[2], 0.8);
    EXPECT_EQ(dom[3], 1);
    EXPECT_EQ(nk_check(f), 0) << nk_msg(NK_FACE_ID, nk_check(f));
    nk_free((void**)&f);
}

// A face of a shell copied alone: its tedges on shared edges lose their
// twins, get gcon -1 and own a copy of the edge they shared.
TEST(nk_o_face, CopyOutOfAShell)
{
    NkStart();
    NK_SHELL* sh = Pillow();
    NK_FACE* b = sh->face0->next;
    for (NK_TEDGE* te : LoopTedges(b))
        te->gcon = te->twin->gcon = 0;
    NK_FACE* c = (NK_FACE*)nk_copy(b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->owner, nullptr);
    EXPECT_EQ(c->next, c);
    for (NK_TEDGE* te : LoopTedges(c)) {
        EXPECT_EQ(te->twin, nullptr);
        EXPECT_EQ(te->gcon, -1);
        ASSERT_NE(te->edge, nullptr);
    }
    EXPECT_EQ(nk_compare(LoopTedges(c)[0]->edge, LoopTedges(sh->face0)[0]->edge), 0);
    EXPECT_EQ(nk_check(c), 0) << nk_msg(NK_FACE_ID, nk_check(c));
    nk_free((void**)&c);
    nk_free((void**)&sh);
}

// The two side tedges made twins of each other inside one face: the face's
// table carries the pair and reading restores both links. A face whose
// tedges have no twin in it writes the count 0.
TEST(nk_o_face, StreamWithTwinsInside)
{
    NkStart();
    NK_FACE* f = SquareFace();
    NK_MEM_BUF* plain = nk_write_mem(f);
    ASSERT_NE(plain, nullptr);
    // Behind the table: flipnorm, ftype and the box (dim 3, six doubles).
    const int32_t tail = 4 + 4 + 4 + 6 * 8;
    int32_t count;
    std::memcpy(&count, plain->bytes + plain->length - tail - 4, 4);
    EXPECT_EQ(count, 0);
    nk_mem_buf_free(&plain);

    std::vector<NK_TEDGE*> t = LoopTedges(f);
    t[1]->twin = t[3];
    t[3]->twin = t[1];
    NK_MEM_BUF* buf = nk_write_mem(f);
    ASSERT_NE(buf, nullptr);
    int32_t table[5];
    std::memcpy(table, buf->bytes + buf->length - tail - 20, 20);
    EXPECT_EQ(table[0], 4);
    EXPECT_EQ(table[1], 0);
    EXPECT_EQ(table[2], 4);
    EXPECT_EQ(table[3], 0);
    EXPECT_EQ(table[4], 2);
    NK_FACE* back = (NK_FACE*)nk_read_mem(buf);
    ASSERT_NE(back, nullptr);
    std::vector<NK_TEDGE*> r = LoopTedges(back);
    EXPECT_EQ(r[1]->twin, r[3]);
    EXPECT_EQ(r[3]->twin, r[1]);
    EXPECT_EQ(r[0]->twin, nullptr);
    EXPECT_EQ(nk_compare(f, back), 0);
    nk_free((void**)&back);

    // A table whose entries do not pair back is refused.
    std::vector<unsigned char> bytes(buf->bytes, buf->bytes + buf->length);
    const int32_t bad = 3;
    std::memcpy(bytes.data() + buf->length - tail - 8, &bad, 4);
    NK_MEM_BUF forged = {buf->length, bytes.data()};
    EXPECT_EQ(nk_read_mem(&forged), nullptr);
    nk_mem_buf_free(&buf);

    zktest::ExpectPrefixesRefused(f);
    zktest::ExpectFlipsSafe(f, 600);
    nk_free((void**)&f);
}

// A face stream whose loops end before the first one is refused.
TEST(nk_o_face, NoLoopsRefused)
{
    NkStart();
    NK_FACE* f = nk_bld_face(nullptr, nullptr, nullptr, UnitPlane(), 0, 0, nullptr);
    NK_MEM_BUF* buf = nk_write_mem(f);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(nk_read_mem(buf), nullptr);
    nk_mem_buf_free(&buf);
    nk_free((void**)&f);
}

}  // namespace nk_o_face_test
