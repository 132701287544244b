// The surface-surface result header: lists not given are made empty so
// that every reader can walk them; lists given are kept.
#include "tests/kernel/nk_o_fixture.h"

namespace nk_xss_bld_test {

TEST(nk_xss_bld, HeaderListsAreNeverMissing)
{
    NkStart();
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_SURFACE* a = nk_srf_pln_3pt(O, X, Y);
    NK_XSS_3D_HEADER* x = nk_bld_xss3d_header(a, a, nullptr, nullptr, nullptr, 0.01);
    ASSERT_NE(x, nullptr);
    for (NK_CRVS_LIST* l : {x->x_crvs, x->x_crvs_ov}) {
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->n, 0);
        EXPECT_EQ(l->crvs0, nullptr);
    }
    ASSERT_NE(x->x_pts, nullptr);
    EXPECT_EQ(x->x_pts->n, 0);
    EXPECT_EQ(x->x_pts->cp1, nullptr);
    EXPECT_EQ(x->x_pts->dim, 3);
    EXPECT_EQ(x->ftol, 0.01);
    nk_free((void**)&x);

    // Given lists are the header's own.
    NK_CRVS_LIST* crvs = nk_bld_crvl(nullptr);
    NK_CP_LIST* pts = nk_bld_cp_list(nullptr, nullptr, 1, 3);
    x = nk_bld_xss3d_header(nullptr, nullptr, crvs, pts, nullptr, 0.01);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->x_crvs, crvs);
    EXPECT_EQ(x->x_pts, pts);
    ASSERT_NE(x->x_crvs_ov, nullptr);
    nk_free((void**)&x);
    nk_free_srf(&a);
}

}  // namespace nk_xss_bld_test
