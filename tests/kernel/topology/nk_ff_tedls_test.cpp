// New tedges on two faces at once: one intersection curve cut at the
// boundary crossings of both faces, and the boundary edges of one face
// lying on the other.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/kernel/nk_loop_fixture.h"
#include "src/nk/nkapi.h"

namespace nk_ff_tedls_test {

namespace {

// A face on the plane through P0 with u along P1 - P0 and v along P2 - P0
// (parameters measuring length), bounded by its parameter rectangle.
NK_FACE* PlaneFace(std::vector<double> P0, std::vector<double> P1, std::vector<double> P2)
{
    return nk_srf_to_face(nk_srf_pln_3pt(P0.data(), P1.data(), P2.data()));
}

NK_CURVE* Seg(int dim, std::vector<double> a, std::vector<double> b, double t0, double t1)
{
    return LineCurve(dim, a.data(), b.data(), t0, t1);
}

std::vector<NK_TEDL*> Records(NK_TEDL* ring)
{
    std::vector<NK_TEDL*> v;
    for (NK_TEDL* r = ring; r; r = r->next != ring ? r->next : nullptr)
        v.push_back(r);
    return v;
}

// The 3-D end points of a new tedge's edge.
void Ends(NK_TEDGE* te, double* P, double* Q)
{
    double d[2];
    nk_domain(te->edge, d);
    nk_eval_crv_pt(d[0], te->edge, P);
    nk_eval_crv_pt(d[1], te->edge, Q);
}

void ExpectPoint(const double* P, double x, double y, double z)
{
    EXPECT_NEAR(P[0], x, 1e-6);
    EXPECT_NEAR(P[1], y, 1e-6);
    EXPECT_NEAR(P[2], z, 1e-6);
}

// The boundary tedge of the face whose edge holds the point.
bool OnTedgeOf(NK_FACE* f, NK_TEDGE* te)
{
    for (NK_BOUNDARY* b = f->bnd0; b; b = b->next != f->bnd0 ? b->next : nullptr)
        for (NK_TEDGE* t = b->te0; t; t = t->next != b->te0 ? t->next : nullptr)
            if (t == te)
                return true;
    return false;
}

}  // namespace

// Face A: the square [0,2]^2 of z = 0; face B: the square y in [1,3], z in
// [-1,1] of x = 1. Their surfaces meet along x = 1, z = 0; the curve given
// runs from y = -1 to y = 4. Inside A it spans y in [0,2], inside B y in
// [1,3]: both rings hold the one piece over y in [1,2], each starting or
// ending on its own face's boundary only where that face's edge is crossed.
TEST(nk_ff_crv_tedls, PiecesInsideBothFaces)
{
    NkStart();
    NK_FACE* A = PlaneFace({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    NK_FACE* B = PlaneFace({1, 1, -1}, {1, 3, -1}, {1, 1, 1});
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    NK_CURVE* c3 = Seg(3, {1, -1, 0}, {1, 4, 0}, 0, 5);
    NK_CURVE* pa = Seg(2, {1, -1}, {1, 4}, 0, 5);
    NK_CURVE* pb = Seg(2, {-2, 1}, {3, 1}, 0, 5);
    NK_TEDL* ra = nullptr;
    NK_TEDL* rb = nullptr;
    int err = 7;
    NK_TEDL* res = nk_ff_crv_tedls(A, B, c3, pa, pb, 0.01, &ra, &rb, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(res, rb);
    const std::vector<NK_TEDL*> va = Records(ra), vb = Records(rb);
    ASSERT_EQ(va.size(), 1u);
    ASSERT_EQ(vb.size(), 1u);
    double P[3], Q[3];
    for (NK_TEDL* r : {va[0], vb[0]}) {
        ASSERT_NE(r->te, nullptr);
        Ends(r->te, P, Q);
        ExpectPoint(P, 1, 1, 0);
        ExpectPoint(Q, 1, 2, 0);
    }
    // A's piece starts inside A (at B's edge) and ends on A's edge y = 2;
    // B's starts on B's edge y = 1 and ends inside B.
    EXPECT_EQ(va[0]->ote0, nullptr);
    ASSERT_NE(va[0]->ote1, nullptr);
    EXPECT_TRUE(OnTedgeOf(A, va[0]->ote1));
    ASSERT_NE(vb[0]->ote0, nullptr);
    EXPECT_TRUE(OnTedgeOf(B, vb[0]->ote0));
    EXPECT_EQ(vb[0]->ote1, nullptr);
    // The pedges lie on their own faces' surfaces under the 3-D piece.
    double uv[3] = {0, 0, 0}, S[3], d[2];
    nk_domain(va[0]->te->pedge, d);
    nk_eval_crv_pt(0.5 * (d[0] + d[1]), va[0]->te->pedge, uv);
    nk_eval_srf_pt(uv[0], uv[1], A->srf, S);
    ExpectPoint(S, 1, 1.5, 0);
    nk_domain(vb[0]->te->pedge, d);
    nk_eval_crv_pt(0.5 * (d[0] + d[1]), vb[0]->te->pedge, uv);
    nk_eval_srf_pt(uv[0], uv[1], B->srf, S);
    ExpectPoint(S, 1, 1.5, 0);
    nk_free_tedls(&ra);
    nk_free_tedls(&rb);

    // Missing operands: error, no rings.
    err = 0;
    EXPECT_EQ(nk_ff_crv_tedls(A, nullptr, c3, pa, pb, 0.01, &ra, &rb, &err), nullptr);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(ra, nullptr);
    // A curve outside one of the faces gives nothing on either.
    NK_CURVE* c3far = Seg(3, {1, 5, 0}, {1, 6, 0}, 0, 1);
    NK_CURVE* pafar = Seg(2, {1, 5}, {1, 6}, 0, 1);
    NK_CURVE* pbfar = Seg(2, {4, 1}, {5, 1}, 0, 1);
    nk_ff_crv_tedls(A, B, c3far, pafar, pbfar, 0.01, &ra, &rb, &err);
    EXPECT_EQ(ra, nullptr);
    EXPECT_EQ(rb, nullptr);
    for (NK_CURVE* c : {c3, pa, pb, c3far, pafar, pbfar})
        nk_free_crv(&c);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// Face B stands on face A: its lower edge, (1,1,0) to (3,1,0), lies in
// A's plane and crosses A's edge x = 2. The overlap on A is that edge's
// piece inside A; A's edges meet B's plane at single points only.
TEST(nk_ff_edge_overlaps, LowerEdgeOfAStandingFace)
{
    NkStart();
    NK_FACE* A = PlaneFace({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    NK_FACE* B = PlaneFace({1, 1, 0}, {3, 1, 0}, {1, 1, 1});
    int flag = 0;
    NK_TEDL* on_a = nk_ff_edge_overlaps(A, B, 0.01, &flag);
    EXPECT_EQ(flag, 1);
    const std::vector<NK_TEDL*> v = Records(on_a);
    ASSERT_EQ(v.size(), 1u);
    double P[3], Q[3];
    Ends(v[0]->te, P, Q);
    // The piece runs the way B's edge does.
    ExpectPoint(P, 1, 1, 0);
    ExpectPoint(Q, 2, 1, 0);
    EXPECT_EQ(v[0]->ote0, nullptr);
    ASSERT_NE(v[0]->ote1, nullptr);
    EXPECT_TRUE(OnTedgeOf(A, v[0]->ote1));
    nk_free_tedls(&on_a);

    flag = 0;
    NK_TEDL* on_b = nk_ff_edge_overlaps(B, A, 0.01, &flag);
    EXPECT_EQ(on_b, nullptr);
    EXPECT_EQ(flag, 0);

    // The curve-surface overlaps alone: B's lower edge on A's plane.
    NK_CURVE* edge = Seg(3, {1, 1, 0}, {3, 1, 0}, 0, 2);
    NK_CRVS_LIST* l3d = nullptr;
    NK_CRVS_LIST* lp = nullptr;
    EXPECT_EQ(nk_crv_srf_overlaps(edge, A->srf, 0.01, &l3d, &lp), 1);
    ASSERT_NE(l3d, nullptr);
    ASSERT_NE(lp, nullptr);
    EXPECT_EQ(l3d->n, 1);
    EXPECT_EQ(lp->n, 1);
    nk_free_crvl(&l3d);
    nk_free_crvl(&lp);
    EXPECT_EQ(nk_crv_srf_overlaps(nullptr, A->srf, 0.01, &l3d, &lp), -1);
    nk_free_crv(&edge);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

}  // namespace nk_ff_tedls_test
