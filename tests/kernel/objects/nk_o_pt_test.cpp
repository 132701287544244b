// The point class: checks, box sharing the coordinates, transforms, the
// stream form and the builder.
#include "tests/kernel/nk_o_fixture.h"

#include <cstring>

namespace nk_o_pt_test {

// Builds a point with one coordinate per list entry: the builder allocates the array when given no
// coordinates, and the values are then copied in. The caller owns the result and releases it with
// nk_free.
static NK_POINT* Pt(std::initializer_list<double> xs)
{
    NK_POINT* p = nk_bld_pt((int)xs.size(), nullptr);
    std::copy(xs.begin(), xs.end(), p->array);
    return p;
}

TEST(nk_o_pt, BuilderAndChecks)
{
    NkStart();
    NK_POINT* o = nk_bld_pt(3, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->array[0], 0.0);
    EXPECT_EQ(o->array[2], 0.0);
    double c[2] = {1, 2};
    // Dimension 0 with coordinates supplied is refused, while a negative dimension without
    // coordinates still yields a point, with its dimension raised to 0.
    EXPECT_EQ(nk_bld_pt(0, c), nullptr);
    NK_POINT* empty = nk_bld_pt(-4, nullptr);
    EXPECT_EQ(empty->dim, 0);
    EXPECT_EQ(nk_check(empty), 0);
    // A dimension-0 point holding an array, and a 2-D point without one.
    empty->array = c;
    EXPECT_EQ(nk_check(empty), 4);
    // c lives on the stack, so it has to be detached before the point reaches nk_free.
    empty->array = nullptr;
    empty->dim = 2;
    EXPECT_EQ(nk_check(empty), 3);
    empty->dim = -1;
    EXPECT_EQ(nk_check(empty), 2);
    empty->dim = 0;
    EXPECT_STREQ(nk_msg(NK_POINT_ID, 4), "4: ->dim equals 0, but ->array is not NULL");
    EXPECT_EQ(nk_count(o), 3);
    nk_free((void**)&empty);
    nk_free((void**)&o);
}

TEST(nk_o_pt, CompareOrder)
{
    NkStart();
    NK_POINT* a = nk_bld_pt(0, nullptr);
    NK_POINT* b = nk_bld_pt(0, nullptr);
    double c[1] = {5};
    b->array = c;
    EXPECT_EQ(nk_compare(a, b), 0);  // dimension 0: equal whatever the arrays
    b->array = nullptr;
    NK_POINT* p2 = Pt({1, 2});
    NK_POINT* p3 = Pt({1, 2, 3});
    NK_POINT* q3 = Pt({1, 2, 3.5});
    // The first two coordinates agree, so 501 comes from the dimensions alone; 504 below comes
    // from the third coordinate, 3 against 3.5.
    EXPECT_EQ(nk_compare(p2, p3), 501);
    EXPECT_EQ(nk_compare(p3, q3), 504);
    nk_ob_box(p3);
    q3->array[2] = 3;
    EXPECT_EQ(nk_compare(p3, q3), 0);  // only one has a box
    for (NK_POINT* p : {a, b, p2, p3, q3})
        nk_free((void**)&p);
}

// The box of a point is the point itself and follows it as it moves; a
// copy's box follows the copy, not the source.
TEST(nk_o_pt, BoxSharesTheCoordinates)
{
    NkStart();
    NK_POINT* p = Pt({1, 2, 3});
    NK_MMBOX* box = nk_ob_box(p);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->min, p->array);
    EXPECT_EQ(box->max, p->array);
    const double V[3] = {1, 0, 0};
    EXPECT_EQ(nk_translate(p, V), 0);
    // No rebox is needed after the move: min and max both point at the coordinates, so 1 + 1 shows
    // up in the box at once.
    EXPECT_EQ(box->min[0], 2.0);
    double mn[3], mx[3];
    EXPECT_EQ(nk_ob_box_pts(p, mn, mx), 0);
    EXPECT_EQ(mn[0], 2.0);
    EXPECT_EQ(mx[2], 3.0);
    // A box that is the coordinates themselves cannot be given separate corners, so even matching
    // values are refused.
    EXPECT_EQ(nk_ob_set_box(p, mn, mx), -1);
    EXPECT_EQ(nk_ob_rebox(p), 0);
    // The 24 bytes are the three doubles, counted once although min and max point at them too; the
    // box adds only its own struct.
    EXPECT_EQ(nk_nbytes(p), (int)(sizeof(NK_POINT) + 24 + sizeof(NK_MMBOX)));

    NK_POINT* c = (NK_POINT*)nk_copy(p);
    // The source goes first, so a copied box still pointing at the source's array would be left
    // dangling.
    nk_free((void**)&p);
    ASSERT_NE(c->box, nullptr);
    EXPECT_EQ(c->box->min, c->array);
    EXPECT_EQ(c->box->max[0], 2.0);
    EXPECT_EQ(nk_check(c), 0);
    nk_free((void**)&c);
}

TEST(nk_o_pt, Transforms)
{
    NkStart();
    NK_POINT* p = Pt({1, 2, 3});
    const double P[3] = {0, 0, 1}, N[3] = {0, 0, 1};
    // Mirrors in the plane z = 1, which takes z from 3 to 2 * 1 - 3 = -1.
    EXPECT_EQ(nk_mirror(p, P, N), 0);
    EXPECT_EQ(p->array[2], -1.0);
    const double C[3] = {1, 0, 0};
    // Scaling is about C, so x = 1 stays put while y goes from 2 to 4 and z from -1 to -2.
    EXPECT_EQ(nk_scale(p, C, 2.0), 0);
    EXPECT_EQ(p->array[0], 1.0);
    EXPECT_EQ(p->array[1], 4.0);
    EXPECT_EQ(p->array[2], -2.0);

    // x' = (x + 1) / 2 (homogeneous weight 2), then a last row of zeros.
    double r0[4] = {1, 0, 0, 1}, r1[4] = {0, 1, 0, 0}, r2[4] = {0, 0, 1, 0},
           r3[4] = {0, 0, 0, 2};
    double* rows[4] = {r0, r1, r2, r3};
    EXPECT_EQ(nk_xform(p, rows), 0);
    EXPECT_EQ(p->array[0], 1.0);
    EXPECT_EQ(p->array[1], 2.0);
    r3[3] = 0;
    // With a zero last row the weight is 0 and there is nothing to divide by, so the transform
    // fails.
    EXPECT_EQ(nk_xform(p, rows), -1);
    nk_free((void**)&p);

    // Twelve coordinates take the heap scratch: x_i' = x_(i+1 mod 12) + i.
    NK_POINT* q = nk_bld_pt(12, nullptr);
    for (int i = 0; i < 12; ++i)
        q->array[i] = 10.0 * i;
    std::vector<std::vector<double>> m(13, std::vector<double>(13, 0.0));
    std::vector<double*> mr(13);
    for (int i = 0; i < 12; ++i) {
        // The cyclic shift shows whether old values are read throughout: the last coordinate needs
        // the original x_0 = 0 and becomes 0 + 11 = 11, but would be 21 if x_0 had already been
        // overwritten with 10.
        m[i][(i + 1) % 12] = 1.0;
        m[i][12] = i;
    }
    m[12][12] = 1.0;
    for (int i = 0; i < 13; ++i)
        mr[i] = m[i].data();
    EXPECT_EQ(nk_xform(q, mr.data()), 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(q->array[i], 10.0 * ((i + 1) % 12) + i) << i;
    nk_free((void**)&q);

    NK_POINT* none = nk_bld_pt(0, nullptr);
    EXPECT_EQ(nk_ob_box(none), nullptr);
    EXPECT_EQ(nk_ob_box_pts(none, nullptr, nullptr), -1);
    EXPECT_EQ(nk_app_hook(none), -1);
    nk_free((void**)&none);
}

TEST(nk_o_pt, StreamAndHook)
{
    NkStart();
    NK_POINT* zero = nk_bld_pt(0, nullptr);
    NK_MEM_BUF* buf = nk_write_mem(zero);
    ASSERT_NE(buf, nullptr);
    // sizeof counts the name's terminating zero; after it come only 4 bytes, with no coordinates
    // and no box flag.
    EXPECT_EQ(buf->length, (int)sizeof("NK_POINT") + 4);
    nk_mem_buf_free(&buf);
    nk_free((void**)&zero);

    NK_POINT* p = Pt({1.5, -2, 3});
    nk_ob_box(p);
    buf = nk_write_mem(p);
    ASSERT_NE(buf, nullptr);
    const int body = buf->length - (int)sizeof("NK_POINT");
    // Dimension, three doubles and the box flag; the box's corners are not written because they
    // would repeat the coordinates.
    EXPECT_EQ(body, 4 + 24 + 4);
    int32_t flag = 0;
    // The flag lies at an offset that need not be aligned for an int32_t, hence the byte copy.
    std::memcpy(&flag, buf->bytes + buf->length - 4, 4);
    EXPECT_EQ(flag, 1);
    nk_mem_buf_free(&buf);

    NK_POINT* back = (NK_POINT*)StreamRoundTrip(p);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->box, nullptr);
    // The reader has to rebuild the sharing from the flag, giving a box on the new point's own
    // array.
    EXPECT_EQ(back->box->min, back->array);
    EXPECT_EQ(back->array[1], -2.0);
    EXPECT_EQ(nk_app_hook(p), -1);
    nk_free((void**)&back);
    nk_free((void**)&p);
}

}  // namespace nk_o_pt_test
