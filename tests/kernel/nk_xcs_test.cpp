// Curve-surface intersection records: the flagged record builder on a
// plane and a sphere, the provisional side codes, and the clean-up of
// duplicates and overlap interiors.
#include "tests/kernel/nk_o_fixture.h"

#include <vector>

namespace {

NK_SURFACE* Plane()
{
    const double P0[3] = {-1, -1, 0}, P1[3] = {1, -1, 0}, P2[3] = {-1, 1, 0};
    return nk_srf_pln_3pt(P0, P1, P2);
}

// Record at t (C = S = (t, 0, 0)) with the given sides and gap.
NK_CSXD* Add(NK_XCS_HEADER* x, double t, int from, int to, double dist = 0.0)
{
    NK_CSXD* first = x->csxd0;
    NK_CSXD* r = (NK_CSXD*)nk_bld_dbl(first, first ? first->prev : nullptr, sizeof(NK_CSXD));
    NK_CSXD* links[2] = {r->next, r->prev};
    *r = NK_CSXD{};
    r->next = links[0];
    r->prev = links[1];
    r->t = t;
    r->uv[0] = 1;
    r->uv[1] = 1;
    r->C[0] = r->S[0] = t;
    r->dist = dist;
    r->from = from;
    r->to = to;
    if (!first)
        x->csxd0 = r;
    return r;
}

std::vector<std::vector<double>> Rows(const NK_XCS_HEADER* x)
{
    std::vector<std::vector<double>> out;
    const NK_CSXD* r = x->csxd0;
    while (r) {
        out.push_back({r->t, (double)r->from, (double)r->to});
        r = r->next;
        if (r == x->csxd0)
            break;
    }
    return out;
}

} // namespace

TEST(nk_xcs, MakeOnPlane)
{
    NkStart();
    NK_SURFACE* pln = Plane();
    ASSERT_NE(pln, nullptr);
    const double P[3] = {0, 0, -1}, Q[3] = {0, 0, 1};
    NK_SPLINE* seg = nk_bs_line(P, Q, 3);
    int err = -1;
    NK_CSXD* r = nk_csxd_make(1.0, 1.0, 1.0, seg, pln, &err);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(r->next, r);
    EXPECT_DOUBLE_EQ(r->t, 1.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r->C[i], 0.0, 1e-12);
        EXPECT_NEAR(r->S[i], 0.0, 1e-12);
    }
    EXPECT_NEAR(r->dist, 0.0, 1e-12);
    EXPECT_EQ(r->parallel, 0);
    EXPECT_EQ(r->md_S_to_C, 1); // the gap is zero: perpendicular to anything
    EXPECT_EQ(r->md_C_to_su, 1);
    EXPECT_EQ(r->md_C_to_sv, 1);
    EXPECT_EQ(r->at_t_knot, 0);
    EXPECT_EQ(r->from, -2);
    EXPECT_EQ(r->to, -2);
    nk_del_csxd(&r);
    EXPECT_EQ(r, nullptr);

    // near the last u knot: snapped, on the knot; at the curve's end
    r = nk_csxd_make(2.0 - 5e-11, 2.0 - 5e-11, 0.5, seg, pln, &err);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->uv[0], 2.0);
    EXPECT_EQ(r->at_u_knot, 1);
    EXPECT_EQ(r->at_v_knot, 0);
    EXPECT_EQ(r->t, 2.0);
    EXPECT_EQ(r->at_t_knot, 1);
    // the gap (1, 0.5, 1) - (0, 0, 1)... is not normal to the plane
    EXPECT_NEAR(r->dist, std::sqrt(1.0 + 0.25 + 1.0), 1e-12);
    EXPECT_EQ(r->md_C_to_su, 0);
    nk_free_csxd(&r);
    EXPECT_EQ(r, nullptr);

    // outside the span or the domain: no record
    EXPECT_EQ(nk_csxd_make(2.5, 1, 1, seg, pln, &err), nullptr);
    EXPECT_EQ(nk_csxd_make(1, 3, 1, seg, pln, &err), nullptr);
    nk_free((void**)&seg);
    nk_free((void**)&pln);
}

TEST(nk_xcs, SignedDistanceOfAnalyticSurfaces)
{
    NkStart();
    const double O[3] = {0, 0, 0}, P[3] = {0, 0, 7};
    int code = 0, err = -1;
    NK_SURFACE* sph = nk_srf_sphere(O, 5, &code);
    ASSERT_NE(sph, nullptr);
    EXPECT_NEAR(std::fabs(nk_srf_ana_sdist(P, sph, &err)), 2.0, 1e-9);
    EXPECT_EQ(err, 0);
    const double A[3] = {0, 5, 0}, B[3] = {10, 5, 0}, X[3] = {3, 5, 3};
    NK_SURFACE* cyl = nk_srf_cyl(A, B, 2, &code);
    ASSERT_NE(cyl, nullptr);
    EXPECT_NEAR(std::fabs(nk_srf_ana_sdist(X, cyl, &err)), 1.0, 1e-9);
    NK_SURFACE* pln = Plane();
    EXPECT_NEAR(std::fabs(nk_srf_ana_sdist(P, pln, &err)), 7.0, 1e-12);
    nk_free((void**)&sph);
    nk_free((void**)&cyl);
    nk_free((void**)&pln);
}

TEST(nk_xcs, GenSidesAndClean)
{
    NkStart();
    NK_SURFACE* pln = Plane();
    const double P[3] = {0, 0, 0}, Q[3] = {10, 0, 0};
    NK_CURVE* crv = nk_crv_line(P, Q, 3);
    NK_XCS_HEADER* x = nk_bld_xcs_header(crv, pln, 1e-6, nullptr);
    Add(x, 1, -3, 3);
    Add(x, 2, 4, -4);
    nk_xcs_gen_sides(x);
    EXPECT_EQ(Rows(x), (std::vector<std::vector<double>>{{1, -1, 1}, {2, 0, -2}}));
    nk_free_csxd(&x->csxd0);

    // a duplicate at the curve's end survives over the inner one, taking its
    // arrival side; an exact record beats the end code when that one's gap
    // is large
    Add(x, 1, 1, 0);
    Add(x, 1 + 1e-9, -2, 1, 0.0);
    Add(x, 5, 1, 1, 0.0);
    Add(x, 5 + 1e-9, -2, 1, 1e-8);
    nk_xcs_clean(x);
    EXPECT_EQ(Rows(x), (std::vector<std::vector<double>>{{1 + 1e-9, 1, 1}, {5, 1, 1}}));
    nk_free_csxd(&x->csxd0);

    // three records of one overlap lose the middle one
    Add(x, 1, 1, 0);
    Add(x, 2, 0, 0);
    Add(x, 3, 0, 1);
    nk_xcs_clean(x);
    EXPECT_EQ(Rows(x), (std::vector<std::vector<double>>{{1, 1, 0}, {3, 0, 1}}));
    nk_free_xcs_header(&x);
    EXPECT_EQ(x, nullptr);
    nk_free((void**)&crv);
    nk_free((void**)&pln);
}
