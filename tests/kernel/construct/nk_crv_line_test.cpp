// Curve record, lines and polylines.
#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"

#include <gtest/gtest.h>

namespace nk_crv_line_test {

// A line is parametrised by length; ends closer than the distance
// tolerance build nothing (exactly 1e-6 apart still builds a line).
TEST(nk_crv_line, LinesAndTheirTolerance)
{
    NkStart();
    const double O[3] = {0, 0, 0}, A[3] = {3, 4, 0}, B[3] = {1e-6, 0, 0}, C[3] = {0.9e-6, 0, 0};
    NK_SPLINE* bs = nk_bs_line(O, A, 3);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->ctype, 1);
    EXPECT_EQ(bs->m, 1);
    EXPECT_EQ(bs->n, 1);
    EXPECT_EQ(bs->rat, 0);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 5}));
    EXPECT_DOUBLE_EQ(bs->box->max[1], 4);
    nk_bs_free(&bs);
    NK_SPLINE* tiny = nk_bs_line(O, B, 3);
    EXPECT_NE(tiny, nullptr);
    nk_bs_free(&tiny);
    EXPECT_EQ(nk_bs_line(O, C, 3), nullptr);
    EXPECT_EQ(nk_crv_line_t(0, 1, O, B, 3), nullptr);
    // The knots are the caller's, even for coincident points.
    NK_SPLINE* same = nk_bs_line_t(2, 7, A, A, 3);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(Knots(same), (std::vector<double>{2, 7}));
    nk_bs_free(&same);
    NK_CURVE* crv = nk_crv_line(O, A, 3);
    ASSERT_NE(crv, nullptr);
    EXPECT_EQ(crv->nbs, 1);
    EXPECT_EQ(crv->form, 0);
    EXPECT_DOUBLE_EQ(crv->box->max[0], 3);
    EXPECT_EQ(nk_free_crv(&crv), 0);
    EXPECT_EQ(crv, nullptr);
    EXPECT_EQ(nk_free_crv(&crv), 0);
    EXPECT_EQ(nk_free_crv(nullptr), 0);
}

static NK_CP_LIST* Points2(const std::vector<double>& xy)
{
    NK_CP_LIST* cpl = nk_bld_cp_list(nullptr, nullptr, (int)xy.size() / 2, 2);
    size_t i = 0;
    for (NK_CPOINT* cp = cpl->cp1; cp; cp = cp->next, i += 2) {
        cp->Pw[0] = xy[i];
        cp->Pw[1] = xy[i + 1];
    }
    return cpl;
}

TEST(nk_crv_line, PolylineKnotsFormAndRefusals)
{
    NkStart();
    NK_CP_LIST* tri = Points2({0, 0, 1, 0, 1, 1, 0, 0});
    NK_CURVE* crv = nk_crv_polyline(tri);
    ASSERT_NE(crv, nullptr);
    NK_SPLINE* bs = crv->bs0;
    EXPECT_EQ(bs->ctype, 0);
    EXPECT_EQ(bs->form, 1);
    EXPECT_EQ(crv->form, 1);
    const std::vector<double> k = Knots(bs);
    ASSERT_EQ(k.size(), 4u);
    EXPECT_EQ(k[0], 0);
    EXPECT_EQ(k[1], 1);
    EXPECT_EQ(k[2], 2);
    EXPECT_DOUBLE_EQ(k[3], 3.414213562373095);
    nk_free_crv(&crv);
    nk_free_cp_list(&tri);

    NK_CP_LIST* two = Points2({0, 0, 2, 0});
    bs = nk_bs_polyline(two);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->ctype, 1);
    nk_bs_free(&bs);
    nk_free_cp_list(&two);

    const std::vector<std::vector<double>> bad = {{0, 0, 1, 0, 1, 0, 2, 0}, {0, 0}, {0, 0, 0, 5e-7}};
    for (const auto& xy : bad) {
        NK_CP_LIST* cpl = Points2(xy);
        EXPECT_EQ(nk_bs_polyline(cpl), nullptr) << xy.size();
        nk_free_cp_list(&cpl);
    }
    EXPECT_EQ(nk_crv_polyline(nullptr), nullptr);
    // A list whose count claims more points than its chain holds.
    NK_CP_LIST* lying = Points2({0, 0, 1, 0});
    lying->n = 5;
    EXPECT_EQ(nk_bs_polyline(lying), nullptr);
    lying->n = 2;
    nk_free_cp_list(&lying);
}

// Adding a ring of two splines to a curve: both are counted, moved on in
// parameter after the curve's end, and the box grows.
TEST(nk_crv_line, AddRingContinuesTheParameter)
{
    NkStart();
    const double P[2] = {0, 0}, Q[2] = {1, 0}, R[2] = {1, 2}, S[2] = {3, 2};
    NK_CURVE* crv = nk_bs_to_crv(nk_bs_line(P, Q, 2));
    NK_SPLINE* a = nk_bs_line_t(10, 12, Q, R, 2);
    NK_SPLINE* b = nk_bs_line_t(20, 22, R, S, 2);
    a->next = a->prev = b;
    b->next = b->prev = a;
    nk_crv_add_bs(crv, a);
    EXPECT_EQ(crv->nbs, 3);
    EXPECT_EQ(nk_check(crv), 0);
    EXPECT_EQ(Knots(a), (std::vector<double>{1, 3}));
    EXPECT_EQ(Knots(b), (std::vector<double>{3, 5}));
    EXPECT_EQ(crv->bs0->prev, b);
    EXPECT_DOUBLE_EQ(crv->box->max[0], 3);
    EXPECT_DOUBLE_EQ(crv->box->max[1], 2);
    nk_free_crv(&crv);
}

// A spline of another dimension is refused whole, so that nothing reads or
// writes a 3-D point in a 2-D curve's arrays (the heap overflow of a damaged
// IGES composite). The caller keeps what was refused; the lists where a
// curve moves its splines to another (append, list to curve) refuse alike
// and leave them where they were.
TEST(nk_crv_line, SplinesOfAnotherDimensionAreRefused)
{
    NkStart();
    const double P[3] = {0, 0, 0}, Q[3] = {1, 0, 5}, R[3] = {1, 2, 5};
    NK_CURVE* flat = nk_bs_to_crv(nk_bs_line(P, Q, 2));
    NK_SPLINE* space = nk_bs_line(Q, R, 3);
    EXPECT_EQ(nk_crv_add_bs(flat, space), -1);
    EXPECT_EQ(flat->nbs, 1);
    EXPECT_EQ(flat->bs0->next, flat->bs0);
    EXPECT_EQ(nk_check(flat), 0);
    // A ring that holds one spline of another dimension is refused whole.
    NK_SPLINE* a = nk_bs_line(Q, R, 2);
    a->next = a->prev = space;
    space->next = space->prev = a;
    EXPECT_EQ(nk_crv_add_bs(flat, a), -1);
    EXPECT_EQ(flat->nbs, 1);
    a->next = a->prev = space->next = space->prev = nullptr;
    EXPECT_EQ(nk_crv_add_bs(flat, a), 0);
    EXPECT_EQ(flat->nbs, 2);

    NK_CURVE* other = nk_bs_to_crv(space);
    EXPECT_EQ(nk_crv_append(flat, other), flat);
    EXPECT_EQ(flat->nbs, 2);
    EXPECT_EQ(other->nbs, 1);
    EXPECT_EQ(other->bs0, space);
    EXPECT_EQ(nk_check(flat), 0);
    EXPECT_EQ(nk_check(other), 0);

    NK_CRVS_LIST* list = nk_bld_crvl(flat);
    nk_crvs_add(list, other);
    NK_CURVE* joined = nk_crvs_to_crv(list);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->dim, 2);
    EXPECT_EQ(joined->nbs, 2);
    EXPECT_EQ(nk_check(joined), 0);
    nk_free_crv(&joined);
    nk_free((void**)&list);
}

}  // namespace nk_crv_line_test
