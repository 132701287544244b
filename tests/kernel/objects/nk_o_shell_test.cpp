// NK_SHELL, NK_PART and NK_ASSEMBLY: the outer flag against the twins, the
// check digging for the cause, copies with twins re-linked, transforms and
// the streams with the shell's twin table.
#include "tests/kernel/nk_stream_check.h"
#include "tests/kernel/nk_topo_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace nk_o_shell_test {

TEST(nk_o_shell, OuterFlagAgainstTwins)
{
    NkStart();
    NK_SHELL* sh = Pillow();
    EXPECT_EQ(nk_check(sh), 0) << nk_msg(NK_SHELL_ID, nk_check(sh));
    sh->outer = 0;
    EXPECT_EQ(nk_check(sh), 12);
    sh->outer = 2;
    EXPECT_EQ(nk_check(sh), 9);
    sh->outer = 1;
    // The second face no longer flipped: its tedges run the same way as
    // their twins.
    sh->face0->next->flipnorm = 0;
    EXPECT_EQ(nk_check(sh), 14);
    sh->face0->next->flipnorm = 1;
    // The check names what is wrong below a bad face.
    NK_FACE* a = sh->face0;
    a->bnd0->te0->mono = 0;
    EXPECT_EQ(nk_check(sh), 16);
    a->bnd0->te0->mono = 1;
    a->bnd0->btype = 1;
    EXPECT_EQ(nk_check(sh), 15);
    a->bnd0->btype = 0;
    a->ftype = -1;
    EXPECT_EQ(nk_check(sh), 2);
    a->ftype = 0;
    EXPECT_EQ(nk_check(sh), 0);
    const double P[3] = {0, 0, 0}, N[3] = {0, 0, 1};
    EXPECT_EQ(nk_mirror(sh, P, N), 0);
    EXPECT_EQ(sh->outer, -1);
    EXPECT_EQ(nk_scale(sh, P, -2.0), 0);
    EXPECT_EQ(sh->outer, 1);
    EXPECT_EQ(sh->box->min[0], -2);
    nk_free((void**)&sh);

    // One face alone, its tedges unpaired: open.
    NK_SHELL* open = nk_bld_sh(nullptr, nullptr, nullptr, 1, SquareFace());
    nk_ob_rebox(open);
    EXPECT_EQ(nk_check(open), 10);
    open->outer = 0;
    EXPECT_EQ(nk_check(open), 0);
    nk_free((void**)&open);
}

// The copy's tedges are paired at the positions of the original's, and
// the shared edge stays with the copy of the tedge that owned it.
TEST(nk_o_shell, CopyRelinksTwins)
{
    NkStart();
    NK_SHELL* sh = Pillow();
    NK_SHELL* c = (NK_SHELL*)nk_copy(sh);
    ASSERT_NE(c, nullptr);
    std::vector<NK_TEDGE*> a = LoopTedges(c->face0), b = LoopTedges(c->face0->next);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a[i]->twin, b[i]);
        EXPECT_EQ(b[i]->twin, a[i]);
        EXPECT_NE(a[i]->edge, nullptr);
        EXPECT_EQ(b[i]->edge, nullptr);
    }
    EXPECT_EQ(c->face0->owner, c);
    EXPECT_EQ(nk_compare(sh, c), 0);
    EXPECT_EQ(nk_check(c), 0) << nk_msg(NK_SHELL_ID, nk_check(c));
    nk_free((void**)&c);
    nk_free((void**)&sh);
}

TEST(nk_o_shell, StreamCarriesAllTwins)
{
    NkStart();
    NK_SHELL* sh = Pillow();
    NK_MEM_BUF* buf = nk_write_mem(sh);
    ASSERT_NE(buf, nullptr);
    NK_SHELL* back = (NK_SHELL*)nk_read_mem(buf);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(nk_compare(sh, back), 0);
    EXPECT_EQ(nk_check(back), 0) << nk_msg(NK_SHELL_ID, nk_check(back));
    std::vector<NK_TEDGE*> a = LoopTedges(back->face0), b = LoopTedges(back->face0->next);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i]->twin, b[i]);
    nk_free((void**)&back);
    nk_mem_buf_free(&buf);
    zktest::ExpectPrefixesRefused(sh);
    zktest::ExpectFlipsSafe(sh, 600);
    nk_free((void**)&sh);

    // A one-face shell whose two side tedges pair up inside the face: the
    // pair goes into the face's table and again into the shell's.
    NK_FACE* f = SquareFace();
    std::vector<NK_TEDGE*> t = LoopTedges(f);
    t[1]->twin = t[3];
    t[3]->twin = t[1];
    NK_SHELL* seam = nk_bld_sh(nullptr, nullptr, nullptr, 0, f);
    buf = nk_write_mem(seam);
    ASSERT_NE(buf, nullptr);
    // The shell's table sits before outer and the box (4 + 4 + 48 bytes).
    int32_t table[5];
    std::memcpy(table, buf->bytes + buf->length - 56 - 20, 20);
    EXPECT_EQ(table[0], 4);
    EXPECT_EQ(table[2], 4);
    EXPECT_EQ(table[4], 2);
    back = (NK_SHELL*)nk_read_mem(buf);
    ASSERT_NE(back, nullptr);
    std::vector<NK_TEDGE*> r = LoopTedges(back->face0);
    EXPECT_EQ(r[1]->twin, r[3]);
    EXPECT_EQ(r[3]->twin, r[1]);
    nk_free((void**)&back);
    nk_mem_buf_free(&buf);
    nk_free((void**)&seam);

    // A stream whose face list ends at once.
    std::vector<unsigned char> bytes(sizeof "NK_SHELL");
    std::memcpy(bytes.data(), "NK_SHELL", bytes.size());
    bytes.insert(bytes.end(), 4, 0);
    NK_MEM_BUF none = {(int32_t)bytes.size(), bytes.data()};
    EXPECT_EQ(nk_read_mem(&none), nullptr);
}

TEST(nk_o_shell, PartsAndAssemblies)
{
    NkStart();
    NK_PART* part = nk_bld_part(nullptr, nullptr, nullptr, Pillow());
    NK_SHELL* second = Pillow();
    const double V[3] = {3, 0, 0};
    nk_translate(second, V);
    second->next = part->oshell;
    second->prev = part->oshell;
    part->oshell->next = part->oshell->prev = second;
    second->owner = part;
    EXPECT_EQ(nk_check(part), 0);
    EXPECT_EQ(nk_ob_box(part), nullptr);
    double min[3], max[3];
    ASSERT_EQ(nk_ob_box_pts(part, min, max), 0);
    EXPECT_EQ(min[0], 0);
    EXPECT_EQ(max[0], 4);
    second->owner = nullptr;
    EXPECT_EQ(nk_check(part), 3);
    second->owner = part;

    NK_ASSEMBLY* as = (NK_ASSEMBLY*)nk_new(NK_ASSEMBLY_ID);
    as->part0 = part;
    part->owner = as;
    NK_PART* other = (NK_PART*)nk_copy(part);
    ASSERT_NE(other, nullptr);
    other->next = other->prev = part;
    part->next = part->prev = other;
    other->owner = as;
    ASSERT_NE(nk_ob_box(as), nullptr);
    EXPECT_EQ(as->box->max[0], 1);  // the first shell of each part
    EXPECT_EQ(nk_check(as), 0);
    NK_ASSEMBLY* copy = (NK_ASSEMBLY*)nk_copy(as);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(nk_compare(as, copy), 0);
    copy->box->max[2] += 10;
    EXPECT_EQ(nk_compare(as, copy), 503);
    EXPECT_STREQ(nk_msg(NK_ASSEMBLY_ID, 503), "3: The NK_ASSEMBLYs have different bounding boxes.");
    nk_free((void**)&copy);

    NK_MEM_BUF* buf = nk_write_mem(as);
    ASSERT_NE(buf, nullptr);
    NK_ASSEMBLY* back = (NK_ASSEMBLY*)nk_read_mem(buf);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(nk_compare(as, back), 0);
    EXPECT_EQ(nk_count(back), 2);
    EXPECT_EQ(nk_count(back->part0), 2);
    nk_free((void**)&back);
    nk_mem_buf_free(&buf);

    // Freeing the first part moves part0 on; freeing the last empties it.
    nk_free((void**)&part);
    EXPECT_EQ(as->part0, other);
    nk_free((void**)&other);
    EXPECT_EQ(as->part0, nullptr);
    buf = nk_write_mem(as);
    ASSERT_NE(buf, nullptr);
    back = (NK_ASSEMBLY*)nk_read_mem(buf);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->part0, nullptr);
    nk_free((void**)&back);
    nk_mem_buf_free(&buf);
    nk_free((void**)&as);
}

TEST(nk_o_shell, DamagedAssemblyStreams)
{
    NkStart();
    NK_ASSEMBLY* as = (NK_ASSEMBLY*)nk_new(NK_ASSEMBLY_ID);
    NK_PART* part = nk_bld_part(nullptr, nullptr, as, Pillow());
    as->part0 = part;
    nk_ob_box(as);
    zktest::ExpectPrefixesRefused(as);
    zktest::ExpectFlipsSafe(as, 400);
    nk_free((void**)&as);
}

}  // namespace nk_o_shell_test
