// Min-max box helpers.
#include "kernel/nk.h"
#include "tests/kernel/nk_o_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace nk_box_misc_test {

// Corners compared by the sum of absolute coordinate differences.
TEST(nk_box_misc, EqualWithinL1)
{
    NkStart();
    NK_MMBOX* a = nk_bld_mmbox(2);
    NK_MMBOX* b = nk_bld_mmbox(2);
    nk_v_set2(a->min, 0, 0);
    nk_v_set2(a->max, 1, 1);
    nk_v_set2(b->min, 0.25, 0.25);
    nk_v_set2(b->max, 1, 1);
    EXPECT_EQ(nk_box_eq_l1(a, b, 0.5, 2), 1);
    EXPECT_EQ(nk_box_eq_l1(a, b, 0.49, 2), 0);
    b->max[0] = 1.6;  // the max corners now differ by 0.6
    EXPECT_EQ(nk_box_eq_l1(a, b, 0.5, 2), 0);
    EXPECT_EQ(nk_box_eq_l1(a, nullptr, 1, 2), 0);
    nk_free_mmbox(&a, 2);
    nk_free_mmbox(&b, 2);
}

namespace {
// A box of dim 3 from its corners (the caller frees it).
NK_MMBOX* Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    NK_MMBOX* b = nk_bld_mmbox(3);
    nk_v_set3(b->min, x0, y0, z0);
    nk_v_set3(b->max, x1, y1, z1);
    return b;
}
}  // namespace

TEST(nk_box_misc, UnionGrowthAndDistances)
{
    NkStart();
    NK_MMBOX* a = Box(0, 0, 0, 1, 1, 1);
    NK_MMBOX* b = Box(1, 0, 0, 2, 1, 1);  // shares a face with a
    NK_MMBOX* c = Box(1.5, 0, 0, 2, 1, 1);  // 0.5 from a
    EXPECT_EQ(nk_box_box_dist2(a, b, 3), 0);
    EXPECT_EQ(nk_box_near(a, b, 0, 3), 1);
    EXPECT_EQ(nk_box_near(a, c, 0.4, 3), 0);
    EXPECT_EQ(nk_box_near(a, c, 0.5, 3), 1);
    EXPECT_DOUBLE_EQ(nk_box_box_dist2(a, c, 3), 0.25);
    EXPECT_DOUBLE_EQ(nk_box_box_maxdist2(a, c, 3), 4 + 1 + 1);
    const double onface[3] = {1, 0.5, 0.5}, out[3] = {3, 0.5, 2};
    EXPECT_EQ(nk_box_has_pt(onface, a, 3), 1);
    EXPECT_EQ(nk_box_pt_dist2(a, onface, 3), 0);
    EXPECT_DOUBLE_EQ(nk_box_pt_dist2(a, out, 3), 4 + 1);
    EXPECT_EQ(nk_box_pt_near(a, out, 5, 3), 1);
    EXPECT_EQ(nk_box_pt_near(a, out, 4.9, 3), 0);
    // Union in place, and a copy of the other for a NULL input.
    nk_box_union(a, c, a, 3);
    EXPECT_EQ(a->max[0], 2);
    NK_MMBOX* d = nk_bld_mmbox(3);
    nk_box_union(nullptr, b, d, 3);
    EXPECT_EQ(d->min[0], 1);
    EXPECT_EQ(nk_box_in_box(b, a, 3), 1);
    EXPECT_EQ(nk_box_in_box(a, b, 3), 0);
    // A NULL box grows into the point's degenerate box.
    nk_box_add_pt(nullptr, out, d, 3);
    EXPECT_EQ(d->min[2], 2);
    EXPECT_EQ(d->max[2], 2);
    double mid[3];
    nk_box_center(c, mid, 3);
    EXPECT_DOUBLE_EQ(mid[0], 1.75);
    EXPECT_DOUBLE_EQ(nk_box_volume(c), 0.5);
    for (NK_MMBOX** p : {&a, &b, &c, &d})
        nk_free_mmbox(p, 3);
}

TEST(nk_box_misc, SegmentsAndPlanes)
{
    NkStart();
    NK_MMBOX* a = Box(0, 0, 0, 1, 1, 1);
    const struct {
        double P0[3], P1[3], eps;
        int want;
    } cases[] = {
        {{-1, 0.5, 0.5}, {2, 0.5, 0.5}, 0, 1},  // through the box
        {{-1, 0, 0.5}, {2, 0, 0.5}, 0, 0},      // along a face: touching is a miss
        {{-1, 0, 0.5}, {2, 0, 0.5}, 0.1, 1},    // the same with a margin
        {{-1, 2, 0.5}, {2, 1.5, 0.5}, 0, 0},    // above the box
        {{0.5, 0.5, -3}, {0.5, 0.5, -2}, 0, 0}, // short of it, parallel to z
        {{-0.5, -0.5, 0.5}, {1.5, 1, 0.5}, 0, 1}, // slanting through
        {{-1, 1.5, 0.5}, {1.5, -1, 0.5}, 0, 1},   // across the corner at (0, 1)
        {{0.5, 2, 0.5}, {2, 0.5, 0.5}, 0, 0},     // past the corner at (1, 1)
    };
    for (const auto& c : cases)
        EXPECT_EQ(nk_box_seg_isect(a, c.P0, c.P1, 3, c.eps), c.want)
            << c.P0[0] << "," << c.P0[1] << " -> " << c.P1[0] << "," << c.P1[1];
    const double P[3] = {0, 0, 2}, N[3] = {0, 0, 1}, Q[3] = {0, 0, -0.5};
    EXPECT_EQ(nk_box_plane_near(P, N, a, 0.5), 0);
    EXPECT_EQ(nk_box_plane_near(P, N, a, 1), 1);
    EXPECT_EQ(nk_box_plane_near(Q, N, a, 0.49), 0);
    EXPECT_EQ(nk_box_plane_near(Q, N, a, 0.5), 1);
    nk_free_mmbox(&a, 3);
}

TEST(nk_box_misc, CheckCompareAndStream)
{
    NkStart();
    NK_MMBOX* fresh = nk_bld_mmbox(3);
    EXPECT_EQ(nk_box_check(fresh, 3), 6);  // the empty mark reads as inverted
    NK_MMBOX* a = Box(0, 0, 0, 1, 1, 1);
    NK_MMBOX* b = Box(0.005, 0, 0, 1, 1, 1);
    NK_MMBOX* dot = Box(1, 1, 1, 1, 1, 1);
    EXPECT_EQ(nk_box_check(a, 3), 0);
    EXPECT_EQ(nk_box_check(a, -1), 1);
    EXPECT_EQ(nk_box_compare(a, a, 3), 0);
    EXPECT_EQ(nk_box_compare(a, b, 3), 0);  // within 1/100 of the diagonal
    EXPECT_EQ(nk_box_compare(dot, a, 3), 4);
    EXPECT_EQ(nk_box_nbytes(a, 3), 64);  // the record of two pointers and two corners
    EXPECT_EQ(nk_box_nbytes(nullptr, 3), 0);
    const double V[3] = {1, 2, 3}, O[3] = {0, 0, 0};
    EXPECT_EQ(nk_box_translate(a, V, 3), 0);
    EXPECT_EQ(a->max[2], 4);
    EXPECT_EQ(nk_box_scale(a, O, 2, 3), 0);
    EXPECT_EQ(a->max[2], 8);
    EXPECT_EQ(nk_box_translate(nullptr, V, 3), -1);

    // A box without its max corner is written as the count 0 alone and
    // reads back as no box; a whole box comes back whole.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    double* keep = dot->max;
    dot->max = nullptr;
    EXPECT_EQ(nk_box_write(dot, 3, f), 0);
    dot->max = keep;
    EXPECT_EQ(std::ftell(f), 4);
    EXPECT_EQ(nk_box_write(b, 3, f), 0);
    std::rewind(f);
    EXPECT_EQ(nk_box_read(f), nullptr);
    NK_MMBOX* back = nk_box_read(f);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->min[0], 0.005);
    EXPECT_EQ(back->max[2], 1);
    nk_free_mmbox(&back, 3);
    std::fclose(f);
    NkPrinted().clear();
    nk_box_print(nullptr, 3);
    EXPECT_EQ(NkPrinted(), "bounding box is NULL\n");
    NkPrinted().clear();
    nk_box_print(dot, 2);
    EXPECT_EQ(NkPrinted(), "bounding box min          1          1\n             max          1          1\n");
    for (NK_MMBOX** p : {&fresh, &a, &b, &dot})
        nk_free_mmbox(p, 3);
}

}  // namespace nk_box_misc_test
