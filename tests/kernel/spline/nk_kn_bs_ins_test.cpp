// Knot insertion, clamping and knots from data points.
#include "kernel/nk.h"
#include "tests/kernel/nk_crv_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_kn_bs_ins_test {

// Insertion changes knots and points in place but must leave the curve alone, so the caller reads
// the spline into a before the change and passes the changed one as b. Both are compared at 41
// parameters, t0 and t1 included.
static void ExpectSameCurve(const BsData& a, const NK_SPLINE* b, double t0, double t1)
{
    const BsData d = Read(b);
    for (int i = 0; i <= 40; ++i) {
        const double t = t0 + (t1 - t0) * i / 40;
        const std::vector<double> P = DeBoor(a, t), Q = DeBoor(d, t);
        for (size_t c = 0; c < P.size(); ++c)
            EXPECT_NEAR(P[c], Q[c], 1e-13) << "t=" << t;
    }
}

TEST(nk_kn_bs_ins, InsertionSnapsAndCountsMultiplicity)
{
    NkStart();
    NK_SPLINE* bs = MakeBs(2, 3, 1, {0, 0, 0, 0.5, 1, 1, 1},
                           {0, 0, 1, 1, 1, 2, 2, 2, 3, 0, 1, 4, 1, 1, 1});
    bs->ctype = NK_BEZIER;
    const BsData before = Read(bs);
    EXPECT_EQ(nk_bs_kn_ins_tol(0.5, 1, bs, 1e-10), 0);
    // 1e-11 off is within the tolerance, so the parameter snaps onto 0.5. The count asked for is
    // the final multiplicity: one is there already, so two are added.
    EXPECT_EQ(nk_bs_kn_ins_tol(0.5 + 1e-11, 3, bs, 1e-10), 2);
    EXPECT_EQ(KnotRuns(bs), (std::vector<std::pair<double, int>>{{0, 3}, {0.5, 3}, {1, 3}}));
    EXPECT_EQ(CellCount(bs), 3);
    // The current node ends up as the last of the three at 0.5, the one whose span has length.
    EXPECT_EQ(*bs->node->t, 0.5);
    EXPECT_NE(bs->node->next->t, bs->node->t);
    EXPECT_EQ(bs->ctype, 0);
    // Within tolerance of the domain start, where nothing is inserted.
    EXPECT_EQ(nk_bs_kn_ins_tol(0.5e-10, 1, bs, 1e-10), 0);
    EXPECT_EQ(nk_bs_kn_ins(0.25, 2, bs), 2);
    // Two spans at first, two more from 0.5 and two from 0.25.
    EXPECT_EQ(bs->n, 6);
    ExpectSameCurve(before, bs, 0, 1);
    nk_bs_free(&bs);
}

// Near the seam of a periodic cubic: the spline stays periodic and n grows
// by one insertion only.
TEST(nk_kn_bs_ins, PeriodicInsertionNearTheSeam)
{
    NkStart();
    for (double t : {3.6, 0.4}) {
        NK_SPLINE* bs = MakePeriodicCubic();
        const BsData before = Read(bs);
        EXPECT_EQ(nk_bs_kn_ins(t, 1, bs), 1) << t;
        EXPECT_EQ(bs->n, 5);
        EXPECT_EQ(nk_q_crv_form(bs, 1e-10, 1e-6), 2);
        // Nodes past noden must repeat those past node0, with knots one period (4) higher and
        // identical points.
        for (int k = 1; k < 3; ++k) {
            NK_NODE* a = bs->node0;
            NK_NODE* e = bs->noden;
            for (int i = 0; i < k; ++i)
                a = a->next, e = e->next;
            EXPECT_NEAR(*e->t, *a->t + 4, 1e-15);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(e->Pw[c], a->Pw[c]);
        }
        EXPECT_EQ(nk_check(bs), 0);
        ExpectSameCurve(before, bs, 0, 4);
        nk_bs_free(&bs);
    }
}

TEST(nk_kn_bs_ins, ClampAndKnotsFromPoints)
{
    NkStart();
    NK_SPLINE* bs = MakeCubic(3);
    bs->form = 2;
    EXPECT_EQ(nk_bs_clamp(bs, 0), 0);
    // The form drops from periodic (2) to 1.
    EXPECT_EQ(bs->form, 1);
    EXPECT_EQ(nk_bs_clamp(bs, 2), 1);
    nk_bs_free(&bs);

    NK_CP_LIST* cpl = nk_bld_cp_list(nullptr, nullptr, 3, 1);
    const double x[3] = {0, 1, 5};
    int i = 0;
    for (NK_CPOINT* cp = cpl->cp1; cp; cp = cp->next)
        cp->Pw[0] = x[i++];
    const struct {
        int type;
        // Type 2 spaces knots by square roots of the distances 1 and 4, scaled to the total 5: 5 *
        // 1 / (1 + 2) = 5/3.
        std::vector<double> knots;
    } cases[] = {{0, {0, 1, 5}}, {1, {0, 1, 2}}, {2, {0, 5.0 / 3, 5}}};
    for (const auto& c : cases) {
        NK_SPLINE* s = nk_bld_bs(1, nullptr, nullptr, 0, 1, 2, 0, 0);
        nk_bs_kn_param(s, cpl->cp1, c.type);
        const std::vector<double> k = Knots(s);
        ASSERT_EQ(k.size(), 3u);
        for (size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(k[j], c.knots[j], 1e-15) << c.type;
        nk_bs_free(&s);
    }
    nk_free_cp_list(&cpl);
}

}  // namespace nk_kn_bs_ins_test
