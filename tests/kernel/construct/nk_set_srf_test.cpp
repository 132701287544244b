// Derived fields of surfaces: pole flags from the control points and the
// box, which drops cached sub-structures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_set_srf_test {

// The sphere octant's top row collapses to the pole: polev 2 whatever the
// flags said before; nothing else is a pole.
TEST(nk_set_srf, PolesAndBox)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* s = MakeSphereOctant(2);
    s->poleu = 3;
    s->polev = 0;
    EXPECT_EQ(nk_set_srf_poles(s), 0);
    EXPECT_EQ(s->poleu, 0);
    EXPECT_EQ(s->polev, 2);
    EXPECT_EQ(nk_set_srf_poles(nullptr), -1);

    void* data = nk_mem_alloc(16);
    ASSERT_EQ(nk_sub_add(&s->sub, data, 99, 16, 3), 1);
    ASSERT_EQ(nk_set_sbox(s), s->box);
    EXPECT_EQ(s->sub, nullptr);
    EXPECT_EQ(std::vector<double>(s->box->min, s->box->min + 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(std::vector<double>(s->box->max, s->box->max + 3), (std::vector<double>{2, 2, 2}));
    EXPECT_EQ(nk_set_sbox(nullptr), nullptr);
    nk_free_srf(&s);
}

// Closure forms from the corner and seam points: a cylinder closes in its
// turning direction, a flat patch nowhere; formu 1 stays, formv is always
// tested; forms 2 and 2, and a 2-D surface, are left alone.
TEST(nk_set_srf, Forms)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 3};
    int code = 1;
    NK_SURFACE* cyl = nk_srf_cyl(A, B, 1.0, &code);
    ASSERT_NE(cyl, nullptr);
    cyl->formu = cyl->formv = 0;
    nk_set_srf_form(cyl);
    EXPECT_EQ(cyl->formu, 1);
    EXPECT_EQ(cyl->formv, 0);
    nk_srf_transpose(cyl);  // the seam now runs in v
    cyl->formu = 0;
    cyl->formv = 2;
    nk_set_srf_form(cyl);
    EXPECT_EQ(cyl->formu, 0);
    EXPECT_EQ(cyl->formv, 1);
    cyl->formu = cyl->formv = 2;
    nk_set_srf_form(cyl);
    EXPECT_EQ(cyl->formv, 2);
    nk_free_srf(&cyl);

    NK_SURFACE* s = MakeSurface(3, 0, 1, 1, 0, {0, 1}, {0, 1},
                                {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
    s->formu = s->formv = 1;
    nk_set_srf_form(s);
    EXPECT_EQ(s->formu, 1);
    EXPECT_EQ(s->formv, 0);
    nk_free_srf(&s);

    NK_SURFACE* flat2 = MakeSurface(2, 0, 1, 1, 0, {0, 1}, {0, 1}, {0, 0, 0, 0, 0, 0, 0, 0});
    flat2->formv = 1;
    nk_set_srf_form(flat2);
    EXPECT_EQ(flat2->formv, 1);
    nk_free_srf(&flat2);
}

TEST(nk_set_srf, PlanarType)
{
    NkStart();
    struct Case {
        std::vector<double> pts;
        int stype, result;
    } cases[] = {
        {{0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 1, 0}, 1, 1},     // rectangle
        {{0, 0, 0, 4, 0, 0, 1, 1, 0, 3, 1, 0}, 21, 0},    // trapezoid
        {{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1}, 0, 0},     // twisted
        {{0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}, 1, 1},     // on one line, sides equal
    };
    for (const Case& c : cases) {
        NK_SURFACE* s = MakeSurface(3, 0, 1, 1, 0, {0, 1}, {0, 1}, c.pts);
        EXPECT_EQ(nk_set_srf_plane(s), c.result);
        EXPECT_EQ(s->stype, c.stype);
        nk_free_srf(&s);
    }
    // Not a candidate: a quadratic direction.
    NK_SURFACE* q = MakeSurface(3, 0, 2, 1, 0, {0, 0, 1, 1}, {0, 1}, std::vector<double>(18, 0));
    EXPECT_EQ(nk_set_srf_plane(q), 0);
    EXPECT_EQ(q->stype, 0);
    nk_free_srf(&q);
}

// A side whose consecutive points all agree within eps collapses onto their
// average and becomes a pole; a side that agrees only in part is left.
TEST(nk_set_srf, SnapPolesAndSpanBox)
{
    NkStart();
    const double e = 1e-4;
    // Rows of three: the bottom row nearly one point, the top row only its
    // first two points close.
    NK_SURFACE* s = MakeSurface(3, 0, 2, 1, 0, {0, 0, 1, 1}, {0, 1},
                                {0, 0, 0, e, 0, 0, 2 * e, 0, 0,  //
                                 0, 1, 1, e, 1, 1, 1, 1, 1});
    nk_set_sbox(s);
    EXPECT_EQ(nk_srf_snap_poles(s, 1.5 * e), 1);
    for (NK_SNODE* q = s->node0; q; q = q->unext)
        EXPECT_EQ(std::vector<double>(q->Pw, q->Pw + 3), (std::vector<double>{e, 0, 0}));
    const double* top = nk_srf_side_snode(s, 1, 3)->Pw;
    EXPECT_EQ(top[0], 0.0);
    EXPECT_EQ(s->polev, 1);
    EXPECT_EQ(s->box->min[0], 0.0);
    EXPECT_EQ(nk_srf_snap_poles(s, 1e-9), 1);  // the pole itself again
    EXPECT_EQ(nk_srf_snap_poles(nullptr, 1.0), 0);

    // The box of the current patch: all (mu + 1) x (mv + 1) points.
    NK_MMBOX* b = nk_srf_span_box(s, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::vector<double>(b->max, b->max + 3), (std::vector<double>{1, 1, 1}));
    nk_free_mmbox(&b, 3);
    nk_free_srf(&s);
}

}  // namespace nk_set_srf_test
