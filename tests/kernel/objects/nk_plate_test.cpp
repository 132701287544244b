// Plates: the frame check, outline curves of lines and arcs, the slab's
// box with its shift, transforms, and the stream form.
#include "tests/kernel/nk_o_fixture.h"

#include <cmath>
#include <cstring>

namespace nk_plate_test {

// A plate in the frame (0,0,0), (1,0,0), P01 with one outline.
static NK_PLATE* Plate(const std::vector<unsigned char>& kinds, const std::vector<double>& pts,
                       double thickness, const double* P01 = nullptr)
{
    // Only the nonzero coordinates are written below, so the frame relies on nk_new returning a
    // zeroed plate.
    NK_PLATE* p = (NK_PLATE*)nk_new(NK_PLATE_ID);
    p->P10[0] = 1;
    p->P01[1] = 1;
    if (P01)
        nk_v_copy(P01, p->P01, 3);
    p->thickness = thickness;
    p->boundary_count = 1;
    // The tests free only the plate, so releasing this array, the record and its two buffers is
    // left to nk_free.
    p->boundary = (NK_PLATE_BND**)nk_mem_alloc(sizeof(NK_PLATE_BND*));
    NK_PLATE_BND* b = (NK_PLATE_BND*)nk_mem_alloc(sizeof(NK_PLATE_BND));
    b->n = (int)kinds.size();
    // A line (kind 1) takes one point, its start; an arc (kind 2) takes two, its start and its
    // centre. A segment ends where the next one starts, and the last ends at the first point.
    // Nothing here matches kinds against pts, so callers must pass two doubles per line and four
    // per arc.
    b->kinds = (unsigned char*)nk_mem_alloc(kinds.size());
    std::copy(kinds.begin(), kinds.end(), b->kinds);
    b->points = (double*)nk_mem_alloc(sizeof(double) * pts.size());
    std::copy(pts.begin(), pts.end(), b->points);
    p->boundary[0] = b;
    return p;
}

static NK_PLATE* Square()
{
    return Plate({1, 1, 1, 1}, {0, 0, 2, 0, 2, 3, 0, 3}, 0.1);
}

TEST(nk_plate, SquareOutlineAndBox)
{
    NkStart();
    NK_PLATE* p = Square();
    EXPECT_EQ(nk_check(p), 0);
    NK_CURVE* c = nk_pl_bnd_crv(p, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nbs, 4);
    EXPECT_EQ(c->form, 1);
    const double want[5][3] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}, {0, 0, 0}};
    // Segment k spans the parameters k to k + 1, so whole numbers hit the corners and 4 closes the
    // outline.
    for (int k = 0; k <= 4; ++k) {
        double P[3];
        nk_eval1_0(k, c, P);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(P[i], want[k][i], 1e-15) << k;
    }
    nk_free((void**)&c);
    EXPECT_EQ(nk_pl_bnd_crv(p, 1), nullptr);
    // The box follows the frame's parallelogram, not the outline.
    double mn[3], mx[3];
    EXPECT_EQ(nk_ob_box_pts(p, mn, mx), 0);
    // The frame's normal is +z and the slab lies behind it, so thickness 0.1 gives z from -0.1 to
    // 0.
    const double bmin[3] = {0, 0, -0.1}, bmax[3] = {1, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(mn[i], bmin[i], 1e-15);
        EXPECT_NEAR(mx[i], bmax[i], 1e-15);
    }
    NK_PLATE* back = (NK_PLATE*)StreamRoundTrip(p);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->nurbs_representation, nullptr);
    nk_free((void**)&back);
    nk_free((void**)&p);
}

TEST(nk_plate, FrameMustBeSquareWithinTheAngleTolerance)
{
    NkStart();
    nk_set_ang_tol(0.5);
    const double deg = M_PI / 180;
    // The tolerance is in degrees: 89 is 1 off square and gives code 2, while 89.9 is only 0.1 off
    // and passes.
    const struct { double angle; int want; } cases[] = {{89, 2}, {89.9, 0}, {90, 0}};
    for (const auto& c : cases) {
        const double P01[3] = {std::cos(c.angle * deg), std::sin(c.angle * deg), 0};
        NK_PLATE* p = Plate({1, 1, 1}, {0, 0, 1, 0, 0, 1}, 1, P01);
        EXPECT_EQ(nk_check(p), c.want) << c.angle;
        nk_free((void**)&p);
    }
    NK_PLATE* p = Square();
    p->thickness = 0;
    EXPECT_EQ(nk_check(p), 3);
    // The thickness is made valid again so that code 6 can come only from the bad kind.
    p->thickness = 1;
    p->boundary[0]->kinds[2] = 3;
    EXPECT_EQ(nk_check(p), 6);
    nk_free((void**)&p);
}

TEST(nk_plate, Arcs)
{
    NkStart();
    // A quarter disc: a line out, an arc about the origin, a line back.
    NK_PLATE* q = Plate({1, 2, 1}, {0, 0, 1, 0, 0, 0, 0, 1}, 1);
    NK_CURVE* c = nk_pl_bnd_crv(q, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nbs, 3);
    double P[3];
    // 1.5 lies inside the arc's span, where the distance from the origin must be the radius 1; 2
    // is its end, (0, 1).
    nk_eval1_0(1.5, c, P);
    EXPECT_NEAR(std::hypot(P[0], P[1]), 1.0, 1e-12);
    nk_eval1_0(2, c, P);
    EXPECT_NEAR(P[1], 1.0, 1e-15);
    nk_free((void**)&c);
    nk_free((void**)&q);
    // A half circle (its centre on the chord) becomes two lines through the
    // centre.
    NK_PLATE* half = Plate({1, 2}, {0, 0, 2, 0, 1, 0}, 1);
    c = nk_pl_bnd_crv(half, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nbs, 3);
    nk_eval1_0(2, c, P);
    EXPECT_NEAR(P[0], 1.0, 1e-15);
    EXPECT_NEAR(P[1], 0.0, 1e-15);
    nk_free((void**)&c);
    nk_free((void**)&half);
}

TEST(nk_plate, TransformsKeepTheShiftedPlateInPlace)
{
    NkStart();
    NK_PLATE* p = Square();
    const double C[3] = {0, 0, 0};
    EXPECT_EQ(nk_scale(p, C, 2.0), 0);
    EXPECT_EQ(p->thickness, 0.2);
    const double V[3] = {1, 0, 0};
    EXPECT_EQ(nk_translate(p, V), 0);
    EXPECT_EQ(p->thickness, 0.2);
    EXPECT_EQ(p->P00[0], 1.0);
    nk_free((void**)&p);

    NK_PLATE* s = Square();
    s->shift = 0.5;
    double mn[3], mx[3], mn2[3], mx2[3];
    EXPECT_EQ(nk_ob_box_pts(s, mn, mx), 0);
    EXPECT_NEAR(mx[2], -0.5, 1e-15);
    // Unlike the direct write above, nk_pl_shift must leave the slab where it is, so the frame has
    // to make up the difference.
    EXPECT_EQ(nk_pl_shift(0.25, s), 0);
    EXPECT_EQ(nk_ob_box_pts(s, mn2, mx2), 0);
    EXPECT_NEAR(mx2[2], -0.5, 1e-15);
    const double I[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Even the identity folds the shift into the frame: the field becomes 0 and the box stays as
    // first measured.
    EXPECT_EQ(nk_xform4(s, &I[0][0]), 0);
    EXPECT_EQ(s->shift, 0.0);
    EXPECT_EQ(nk_ob_box_pts(s, mn2, mx2), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(mn2[i], mn[i], 1e-15);
        EXPECT_NEAR(mx2[i], mx[i], 1e-15);
    }
    nk_free((void**)&s);
}

TEST(nk_plate, StreamRefusesOutlinesThatDoNotAddUp)
{
    NkStart();
    NK_PLATE* p = Square();
    NK_MEM_BUF* buf = nk_write_mem(p);
    ASSERT_NE(buf, nullptr);
    // The point count after the kinds: 2 x (1 + 1 + 1 + 1) doubles.
    const size_t at = sizeof("NK_PLATE") + 11 * 8 + 4 + 4 + 4;
    // The offset is 9 + 88 + 12 = 109, the 9 counting the name's closing zero. Reading the value
    // first proves that the offset hits the count; a changed stream layout needs a new offset.
    int32_t m = 0;
    std::memcpy(&m, buf->bytes + at, 4);
    EXPECT_EQ(m, 8);
    m = 6;
    std::memcpy(buf->bytes + at, &m, 4);
    // Four lines need eight doubles, so a count of six must make the reader return null.
    EXPECT_EQ(nk_read_mem(buf), nullptr);
    nk_mem_buf_free(&buf);
    nk_free((void**)&p);
}

}  // namespace nk_plate_test
