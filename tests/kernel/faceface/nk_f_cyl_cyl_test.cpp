// Two cylinder faces: parallel axes cutting in two rulings give two
// straight edges between the crossings on each ruling; crossing axes are
// declined for the general intersection.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_f_cyl_cyl_test {

namespace {
// Runs nk_f_cyl_cyl on two pairs of cylinder faces and checks the edge rings it returns. For the
// parallel pair, nk_cyl_cyl_rel supplies the two common rulings and RulingRecords puts an entry
// and an exit for each on one shared ring. The second pair reuses the first face against a
// crossing cylinder, so that face is freed last but one.
struct CylCyl : ::testing::Test {
    void SetUp() override { NkStart(); }
};

NK_FACE* CylFace(const double* A, const double* B, double r)
{
    int code = 0;
    return nk_srf_to_face(nk_srf_cyl(A, B, r, &code));
}

int RingLen(NK_TEDL* r)
{
    int n = 0;
    // The n == 0 term lets the walk leave its starting node, which is also where a closed ring
    // ends; a null ring counts 0.
    for (NK_TEDL* p = r; p && (n == 0 || p != r); p = p->next)
        ++n;
    return n;
}

// An entry and an exit record on the ruling through P along D, at z = -1
// and z = 1.
NK_FFSEGD* RulingRecords(NK_FFSEGD* ring, NK_SURFACE* sA, NK_SURFACE* sB, const double* P,
                         const double* D, int vid)
{
    NK_FFSEGD* first = ring;
    for (int end = 0; end < 2; ++end) {
        // The entry must come first along D, so the heights swap when D points down: with D[2] =
        // -1 and P[2] = 0, end 0 gives s = 1, a step of -1 along D and so z = 1. D[2] must not be
        // zero.
        const double s = ((end == 0) == (D[2] > 0) ? -1.0 : 1.0) - P[2];
        double X[3], uvA[2] = {0, 0}, uvB[2] = {0, 0};
        nk_v_add_sc(P, s / D[2], D, X, 3);
        int err = 0;
        nk_pt_on_srf(sA, X, &uvA[0], &uvA[1], 1e-9, &err);
        nk_pt_on_srf(sB, X, &uvB[0], &uvB[1], 1e-9, &err);
        NK_FFSEGD* r = nk_bld_ffsegd(first, vid + end, vid + end, X, D, end ? 1 : -1, 0, uvA, uvB,
                                     nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0, 0, 0);
        if (!first)
            first = r;
    }
    return first;
}
}  // namespace

TEST_F(CylCyl, ParallelAxesCutInTwoRulings)
{
    // Unit circles centred at x = 0 and x = 1 meet at x = 0.5, y = plus or minus sqrt(1 - 0.25).
    const double A0[3] = {0, 0, -2}, A1[3] = {0, 0, 2}, B0[3] = {1, 0, -2}, B1[3] = {1, 0, 2};
    NK_FACE* fA = CylFace(A0, A1, 1);
    NK_FACE* fB = CylFace(B0, B1, 1);
    int err = 0;
    NK_SRF_ANA* a = nk_srf_ana_get(fA->srf, &err);
    NK_SRF_ANA* b = nk_srf_ana_get(fB->srf, &err);
    ASSERT_TRUE(a && b);
    double P[3], P2[3], R[3], S[3], S2[3], R2[3], T[3], m;
    ASSERT_EQ(nk_cyl_cyl_rel(fA->srf, fB->srf, &a->cyl, &b->cyl, 1e-6, P, P2, R, S, S2, R2, T, &m),
              5);
    // Equal flipnorm: the edges run along the rulings' own directions.
    NK_FFSEGD* ring = RulingRecords(nullptr, fA->srf, fB->srf, P, R, 1);
    RulingRecords(ring, fA->srf, fB->srf, S, R2, 3);
    NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, fA, fB, ring);
    NK_TEDL *ra = nullptr, *rb = nullptr;
    // The records already use ids 1 to 4.
    int vid = 4;
    EXPECT_EQ(nk_f_cyl_cyl(&vid, pair, 1e-5, &ra, &rb, &err), 1);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(RingLen(ra), 2);
    ASSERT_EQ(RingLen(rb), 2);
    for (NK_TEDL* e : {ra, ra->next}) {
        EXPECT_EQ(e->te->gcon, 0);
        EXPECT_EQ(e->lhs, 1);
        EXPECT_EQ(e->rhs, -1);
        double d[2], Q[3];
        nk_crv_domain(e->te->edge, d);
        // x and y are constant along a ruling, so one point places the whole edge.
        nk_eval_crv_pt(0.5 * (d[0] + d[1]), e->te->edge, Q);
        EXPECT_NEAR(Q[0], 0.5, 1e-12);
        EXPECT_NEAR(std::fabs(Q[1]), std::sqrt(0.75), 1e-12);
    }
    nk_free_tedls(&ra);
    nk_free_tedls(&rb);
    nk_free_ffseg_entry(&pair);
    nk_free((void**)&fB);
    // Crossing axes: declined.
    const double C0[3] = {-2, 0, 0}, C1[3] = {2, 0, 0};
    fB = CylFace(C0, C1, 0.5);
    pair = nk_bld_ffseg_entry(nullptr, fA, fB, nullptr);
    EXPECT_EQ(nk_f_cyl_cyl(&vid, pair, 1e-5, &ra, &rb, &err), 0);
    EXPECT_EQ(ra, nullptr);
    nk_free_ffseg_entry(&pair);
    nk_free((void**)&fA);
    nk_free((void**)&fB);
}

}  // namespace nk_f_cyl_cyl_test
