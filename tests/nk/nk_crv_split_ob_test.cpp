// Splitting every curve of a curve list by one cutter: the pieces of the
// curves it meets, nothing for the others, and the argument checks.
#include "tests/kernel/nk_xana_fixture.h"
#include "src/nk/nkapi.h"

namespace nk_crv_split_ob_test {

using namespace zkxana;

namespace {
TolInit tol_init;

NK_CURVE* Seg(Pt a, Pt b) { return nk_crv_line(a.data(), b.data(), 3); }
}  // namespace

TEST(nk_crvs_split_ob, PiecesOfEveryCurveTheCutterMeets)
{
    NK_SURFACE* cut = Pln3({1, -5, -5}, {1, 5, -5}, {1, -5, 5});  // the plane x = 1
    NK_CRVS_LIST* crvs = nk_bld_crvl(nullptr);
    nk_crvs_add(crvs, Seg({0, 0, 0}, {4, 0, 0}));
    nk_crvs_add(crvs, Seg({2, 0, 0}, {3, 0, 0}));  // misses: adds nothing
    nk_crvs_add(crvs, Seg({0, 1, 0}, {2, 1, 0}));
    NK_LIST* out = nullptr;
    ASSERT_EQ(nk_crvs_split_ob(crvs, cut, &out), 0);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(nk_count(out), 4);
    // Each piece ends or starts on the plane.
    for (int i = 0; i < 4; ++i) {
        NK_CURVE* c = (NK_CURVE*)nk_child(out, i);
        double dom[2], P[3], Q[3];
        nk_crv_domain(c, dom);
        nk_eval1_0(dom[0], c, P);
        nk_eval1_0(dom[1], c, Q);
        EXPECT_TRUE(std::fabs(P[0] - 1) < 1e-9 || std::fabs(Q[0] - 1) < 1e-9) << i;
    }
    nk_free((void**)&out);

    NK_CRVS_LIST* none = nk_bld_crvl(nullptr);
    EXPECT_EQ(nk_crvs_split_ob(none, cut, &out), 0);
    EXPECT_EQ(nk_count(out), 0);
    nk_free((void**)&out);
    EXPECT_EQ(nk_crvs_split_ob(crvs, cut, nullptr), -1);
    EXPECT_EQ(nk_crvs_split_ob(nullptr, cut, &out), -2);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(nk_crvs_split_ob((NK_CRVS_LIST*)(void*)cut, cut, &out), -3);
    nk_free((void**)&none);
    nk_free((void**)&crvs);
    nk_free_srf(&cut);
}

}  // namespace nk_crv_split_ob_test
