// Curve-surface intersection records: the flagged record builder on a
// plane and a sphere, the provisional side codes, and the clean-up of
// duplicates and overlap interiors.
#include "tests/kernel/nk_o_fixture.h"

#include <vector>

namespace nk_xcs_test {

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

namespace {

// A lone record at t with (u, v), gap and sides.
NK_CSXD* Rec(double t, double u, double v, double dist, int from, int to)
{
    NK_CSXD* r = (NK_CSXD*)nk_bld_dbl(nullptr, nullptr, sizeof(NK_CSXD));
    *r = NK_CSXD{};
    r->next = r->prev = r;
    r->t = t;
    r->uv[0] = u;
    r->uv[1] = v;
    r->C[0] = t;
    r->dist = dist;
    r->from = from;
    r->to = to;
    return r;
}

// Inserts each record into the header; frees the ones folded.
std::vector<int> Put(NK_XCS_HEADER* x, std::vector<NK_CSXD*> recs)
{
    std::vector<int> res;
    for (NK_CSXD* r : recs) {
        const int k = nk_xcs_add(r, x);
        res.push_back(k);
        if (!k)
            nk_del_csxd(&r);
    }
    return res;
}

} // namespace

TEST(nk_xcs, AddSortsFoldsAndMarksEnds)
{
    NkStart();
    NK_SURFACE* pln = Plane();  // domain [0, 2] x [0, 2]
    const double P[3] = {0, 0, 0}, Q[3] = {2, 0, 0};
    NK_CURVE* crv = nk_crv_line(P, Q, 3);  // unit speed on [0, 2]
    NK_XCS_HEADER* x = nk_bld_xcs_header(crv, pln, 1e-6, nullptr);
    EXPECT_EQ(Put(x, {Rec(1.5, 1, 1, 0, 1, 1), Rec(0.5, 1, 1, 0, 1, 1), Rec(1.0, 1, 1, 0, 1, 1)}),
              (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(Rows(x), (std::vector<std::vector<double>>{{0.5, 1, 1}, {1, 1, 1}, {1.5, 1, 1}}));
    // 1e-8 apart with gaps a factor 1e4 apart: folded, the smaller gap's
    // place kept, flags combined
    NK_CSXD* r = Rec(1.0 + 1e-8, 1, 1, 1e-7, 1, 1);
    r->parallel = 1;
    EXPECT_EQ(Put(x, {r}), (std::vector<int>{0}));
    x->csxd0->next->dist = 1e-3;
    r = Rec(1.0 + 2e-8, 1, 1, 1e-7, 1, 1);
    EXPECT_EQ(Put(x, {r}), (std::vector<int>{0}));
    EXPECT_EQ(x->csxd0->next->t, 1.0 + 2e-8);
    EXPECT_EQ(x->csxd0->next->dist, 1e-7);
    EXPECT_EQ(x->csxd0->next->parallel, 1);
    // equal gaps: a record of its own; far in u: one of its own
    EXPECT_EQ(Put(x, {Rec(1.5 + 1e-8, 1, 1, 0, 1, 1), Rec(0.5, 1.5, 1, 0, 1, 1)}),
              (std::vector<int>{1, 1}));
    EXPECT_EQ(nk_count(x), 5);
    // the same parameter: a record leaving the domain makes both leave it
    EXPECT_EQ(Put(x, {Rec(1.5, 1, 1, 0, 0, 2)}), (std::vector<int>{0}));
    EXPECT_EQ(x->csxd0->prev->prev->to, 2);
    nk_free_csxd(&x->csxd0);
    // the curve's ends
    Put(x, {Rec(0, 1, 1, 0, 1, 1), Rec(2, 1, 1, 0, 1, 1), Rec(1, 1, 1, 0, 1, 1)});
    nk_xcs_mark_ends(x);
    EXPECT_EQ(Rows(x), (std::vector<std::vector<double>>{{0, -2, 1}, {1, 1, 1}, {2, 1, -2}}));
    nk_free_xcs_header(&x);

    // a record on a pole side moves to the middle of that side
    const double O[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* sph = nk_srf_sphere(O, 5, &code);
    double dom[4];
    nk_domain(sph, dom);
    ASSERT_EQ(sph->polev, 3);
    double uv[2] = {0.3 * dom[2], dom[1]};
    EXPECT_EQ(nk_xcs_pole_uv(sph, uv), 1);
    EXPECT_DOUBLE_EQ(uv[0], 0.5 * (dom[0] + dom[2]));
    double inner[2] = {0.3 * dom[2], 0.5 * dom[3]};
    EXPECT_EQ(nk_xcs_pole_uv(sph, inner), 0);
    nk_free((void**)&sph);
    nk_free((void**)&crv);
    nk_free((void**)&pln);
}

TEST(nk_xcs, RingCleanOfOneSpan)
{
    NkStart();
    NK_SURFACE* pln = Plane();
    const double P[3] = {0, 0, 0}, Q[3] = {2, 0, 0};
    NK_SPLINE* span = nk_bs_line(P, Q, 3);
    NK_CSXD* ring = nullptr;
    auto add = [&](NK_CSXD* r) {
        if (!ring) {
            ring = r;
            return;
        }
        r->next = ring;
        r->prev = ring->prev;
        ring->prev->next = r;
        ring->prev = r;
    };
    // the middle of three records of one overlap goes
    add(Rec(0.5, 0.5, 1, 0, 1, 0));
    add(Rec(0.8, 0.8, 1, 0, 0, 0));
    add(Rec(1.1, 1.1, 1, 0, 0, 1));
    nk_csx_ring_clean(span, pln, &ring, 1e-6);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->next->next, ring);
    EXPECT_EQ(ring->t, 0.5);
    EXPECT_EQ(ring->next->t, 1.1);
    nk_free_csxd(&ring);
    // two close records bounding a piece on the surface merge into the one
    // with the smaller gap, taking the other's far side
    add(Rec(0.50, 0.50, 1, 1e-7, 1, 0));
    add(Rec(0.52, 0.52, 1, 0, 0, -1));
    ring->C[0] = 0.50;
    ring->next->C[0] = 0.52;
    nk_csx_ring_clean(span, pln, &ring, 1e-6);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->next, ring);
    EXPECT_EQ(ring->t, 0.52);
    EXPECT_EQ(ring->from, 1);
    EXPECT_EQ(ring->to, -1);
    nk_free_csxd(&ring);
    nk_free((void**)&span);
    nk_free((void**)&pln);
}

}  // namespace nk_xcs_test
