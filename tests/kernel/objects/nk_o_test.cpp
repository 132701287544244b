// Class table lookups, message texts and the object-level dispatchers.
#include "tests/kernel/nk_o_fixture.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <vector>

namespace nk_o_test {

TEST(nk_o, ClassTableHoldsAll32Classes)
{
    NkStart();
    const char* names[33] = {nullptr, "NK_OB", "NK_GOB", "NK_POB", "NK_POB1", "NK_POB2",
        "NK_LIST", "NK_POINT", "NK_CP_LIST", "NK_CPL_LIST", "NK_SP_ARRAY", "NK_SPLINE",
        "NK_CURVE", "NK_CRVS_LIST", "NK_XCC_HEADER", "NK_MESH", "NK_MESHVERTEX",
        "NK_MESHEDGE", "NK_MESHFACE", "NK_TRIBEZIER", "NK_SURFACE", "NK_SRFS_LIST",
        "NK_XCS_HEADER", "NK_XSS_3D_HEADER", "NK_XSS_HEADER", "NK_TEDGE", "NK_BOUNDARY",
        "NK_FACE", "NK_SHELL", "NK_PART", "NK_ASSEMBLY", "NK_XFF_HEADER", "NK_PLATE"};
    const int parent[33] = {0, 0, 1, 2, 3, 3, 2, 2, 2, 2, 2, 4, 4, 2, 1, 2, 2,
                            4, 5, 5, 5, 2, 1, 1, 1, 4, 2, 5, 2, 2, 2, 1, 2};
    for (int id = 1; id <= 32; ++id) {
        ASSERT_NE(nk_class_rec(id), nullptr) << id;
        EXPECT_STREQ(nk_class_name(id), names[id]);
        EXPECT_EQ(nk_class_id(names[id]), id);
        EXPECT_EQ(nk_class_rec(id)->parent, parent[id]) << names[id];
    }
    for (int id : {0, 33, 40, 63, 64, -1})
        EXPECT_EQ(nk_class_name(id), nullptr) << id;
    EXPECT_EQ(nk_class_rec(40), nullptr);
    EXPECT_EQ(nk_class_id("nk_spline"), 0);
    EXPECT_EQ(nk_class_id(nullptr), 0);
}

TEST(nk_o, IsAWalksTheParents)
{
    NkStart();
    const struct { int id, anc, want; } cases[] = {
        {11, 4, 1}, {11, 3, 1}, {11, 1, 1}, {11, 11, 1}, {11, 5, 0}, {11, 0, 0},
        {64, 1, 0}, {27, 5, 1}, {17, 4, 1}, {14, 2, 0}, {40, 1, 0}, {6, 2, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(nk_is_a(c.id, c.anc), c.want) << c.id << " " << c.anc;
}

TEST(nk_o, CheckClassRecOrderOfTests)
{
    NkStart();
    EXPECT_EQ(nk_check_class_rec(11, 4, "NK_SPLINE", sizeof(NK_SPLINE)), 0);
    EXPECT_EQ(nk_check_class_rec(40, 4, "NK_SPLINE", sizeof(NK_SPLINE)), 4);
    EXPECT_EQ(nk_check_class_rec(11, 3, "NK_CURVE", 1), 1);
    EXPECT_EQ(nk_check_class_rec(11, 4, "NK_CURVE", 1), 3);
    EXPECT_EQ(nk_check_class_rec(11, 4, "NK_CURVE", sizeof(NK_SPLINE)), 2);
    EXPECT_EQ(nk_check_class_rec(11, 4, nullptr, sizeof(NK_SPLINE)), 2);
}

// A record registered with a wrong size makes every object of the class
// fail its check with message 1.
TEST(nk_o, CorruptClassRecordFailsEveryCheck)
{
    NkStart();
    NK_SPLINE* bs = MakeCubic(2);
    NK_CLASS_REC* r = nk_class_rec(NK_SPLINE_ID);
    const int32_t size = r->size;
    r->size = size + 8;
    EXPECT_EQ(nk_check(bs), 1);
    r->size = size;
    EXPECT_EQ(nk_check(bs), 0);
    nk_free((void**)&bs);
}

TEST(nk_o, MessageTexts)
{
    NkStart();
    EXPECT_STREQ(nk_msg(11, 0), "No errors or differences detected in NK_SPLINE object.\n");
    EXPECT_STREQ(nk_msg(11, 500), "No errors or differences detected in NK_SPLINE object.\n");
    EXPECT_STREQ(nk_msg(11, 2), "2: NULL ->node pointer");
    EXPECT_STREQ(nk_msg(11, 31), "31: bspline is not G1 and has degree >= 2");
    EXPECT_STREQ(nk_msg(11, 504), "4: Different degrees");
    EXPECT_STREQ(nk_msg(11, 32), "No NK_SPLINE message for number 32.\n");
    EXPECT_STREQ(nk_msg(11, -3), "No NK_SPLINE message for number -3.\n");
    EXPECT_STREQ(nk_msg(0, 1), "Unknown object ID.\n");
    EXPECT_STREQ(nk_msg(40, 1), "Unknown object ID.\n");
    EXPECT_STREQ(nk_msg(64, 300), "Unknown object ID.\n");
    EXPECT_STREQ(nk_msg(40, 300), "NK object->(Kexmar id)->ob != object.");
    EXPECT_STREQ(nk_msg(6, 301), "NK object has Kexmar id an NK owner.");
    EXPECT_STREQ(nk_msg(6, 12), "12: list->link not in loop beginning with list->link0");
    EXPECT_STREQ(nk_msg(12, 509), "9: Curves have different bounding boxes");
    EXPECT_STREQ(nk_msg(1, 1), "1: The NK_OB object class record is corrupt.");
    EXPECT_STREQ(nk_msg(5, 1), "1: The NK_POB2 class record has been corrupted.");
}

TEST(nk_o, DispatcherCodes)
{
    NkStart();
    EXPECT_EQ(nk_check(nullptr), -1);
    NK_OB bad = {0, nullptr};
    EXPECT_EQ(nk_check(&bad), -2);
    bad.rec = 45;
    EXPECT_EQ(nk_check(&bad), -3);
    bad.rec = -7;
    EXPECT_EQ(nk_check(&bad), -3);
    EXPECT_EQ(nk_copy(&bad), nullptr);
    EXPECT_EQ(nk_count(&bad), 0);
    EXPECT_EQ(nk_dim(&bad), -1);
    void* pbad = &bad;
    EXPECT_EQ(nk_free(&pbad), 0);

    NK_SPLINE* a = MakeCubic(2);
    NK_SPLINE* b = MakeCubic(2);
    NK_CURVE* c = MakeCurve({MakeCubic(3)}, 0);
    EXPECT_EQ(nk_compare(nullptr, nullptr), 0);
    EXPECT_EQ(nk_compare(nullptr, a), -1);
    EXPECT_EQ(nk_compare(a, nullptr), -2);
    EXPECT_EQ(nk_compare(&bad, a), -3);
    EXPECT_EQ(nk_compare(a, c), -4);
    EXPECT_EQ(nk_compare(a, b), 0);
    NK_SPLINE* quad = nk_bld_bs_kn(3, nullptr, nullptr, 0, 2, 2, 0, 0, 1);
    EXPECT_EQ(nk_compare(a, quad), 504);

    // Freeing clears the caller's pointer and the object's id link first.
    a->id = &bad;
    EXPECT_EQ(nk_free((void**)&a), 0);
    EXPECT_EQ(a, nullptr);
    nk_free((void**)&b);
    nk_free((void**)&c);
    nk_free((void**)&quad);

    void* pob = nk_new(3);
    ASSERT_NE(pob, nullptr);
    EXPECT_EQ(((NK_OB*)pob)->rec, 3);
    EXPECT_EQ(((NK_OB*)pob)->id, nullptr);
    EXPECT_EQ(nk_check(pob), 0);
    EXPECT_EQ(nk_nbytes(pob), (int)sizeof(NK_OB));
    EXPECT_EQ(nk_dim(pob), 0);
    double dom[2];
    EXPECT_EQ(nk_domain(pob, dom), -1);
    nk_free(&pob);
    EXPECT_EQ(nk_new(40), nullptr);
}

TEST(nk_o, MemFreeClearsAndToleratesNull)
{
    void* p = nk_mem_alloc(16);
    ASSERT_NE(p, nullptr);
    nk_mem_free(&p, 16);
    EXPECT_EQ(p, nullptr);
    nk_mem_free(&p, 16);
    nk_mem_free(nullptr, 0);
}

// Classes of later work are registered but refuse to make objects.
TEST(nk_o, ClassRecordsCarryTheirLevel)
{
    NkStart();
    EXPECT_EQ(nk_class_rec(NK_MESHFACE_ID)->pdim, 2);
    EXPECT_EQ(nk_class_rec(NK_XCC_HEADER_ID)->box, nullptr);
}

TEST(nk_o, GeometricDispatchersRefuseWrongLevel)
{
    NkStart();
    void* ob = nk_new(NK_OB_ID);
    EXPECT_EQ(nk_ob_box(ob), nullptr);
    EXPECT_EQ(nk_dim(ob), -1);
    const double P[3] = {0, 0, 0}, A[3] = {0, 0, 1};
    // A zero rotation succeeds at once, even for an object that cannot turn.
    EXPECT_EQ(nk_rotate(ob, P, A, 0.0), 0);
    EXPECT_EQ(nk_rotate(ob, P, A, 10.0), -1);
    nk_free(&ob);
    const double Q[1] = {1};
    NK_SPLINE* line = MakeLine(1, P, Q, 0, 1);
    EXPECT_EQ(nk_mirror(line, P, A), -1);
    nk_free((void**)&line);
}

// Freed small blocks are handed out again, but a block freed with a size
// larger than it has is never given to a caller asking for that size.
TEST(nk_o, FreedBlocksComeBackOnlyAtTheirSize)
{
    void* a = nk_mem_alloc(24);
    ASSERT_NE(a, nullptr);
    // The system allocator may have given a larger block than asked (a
    // free block too small to split); one holding 32 bytes may rightly be
    // handed out at 32.
    const bool holds32 = malloc_usable_size(a) >= 32;
    const void* small = a;
    nk_mem_free(&a, 32);
    EXPECT_EQ(a, nullptr);
    // The pool hands its blocks out last in, first out: a kept block would
    // be the very next one. (Later ones may legitimately reuse the address
    // once the system allocator has merged the freed block with its
    // neighbours.)
    std::vector<void*> got;
    for (int i = 0; i < 64; ++i) {
        got.push_back(nk_mem_alloc(32));
        if (i == 0 && !holds32) {
            EXPECT_NE(got.back(), small);
        }
        std::memset(got.back(), 0x5a, 32);
    }
    for (void*& p : got)
        nk_mem_free(&p, 32);
}

// Up to the size of an intersection record, a block freed with a size larger
// than it holds is never handed out at that size.
TEST(nk_o, UndersizedBlocksStayOutOfTheLargerPools)
{
    const size_t cases[][2] = {{72, 144}, {96, 136}, {128, 136}};
    for (const auto& c : cases) {
        void* a = nk_mem_alloc(c[0]);
        ASSERT_NE(a, nullptr);
        const bool holds = malloc_usable_size(a) >= c[1];
        const void* small = a;
        nk_mem_free(&a, c[1]);
        void* b = nk_mem_alloc(c[1]);
        ASSERT_NE(b, nullptr);
        if (!holds) {
            EXPECT_NE(b, small) << c[0] << " freed as " << c[1];
        }
        std::memset(b, 0x5a, c[1]);
        nk_mem_free(&b, c[1]);
    }
}

}  // namespace nk_o_test
