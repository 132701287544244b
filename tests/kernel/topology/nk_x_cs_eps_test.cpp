// Curve-surface intersection in closed form: the root builders of one
// Bezier span, and whole intersections against planes, spheres, cylinders
// and tori with their side codes and overlap bounds.
#include "tests/kernel/nk_o_fixture.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace nk_x_cs_eps_test {

namespace {

NK_SURFACE* Plane()
{
    const double P0[3] = {-1, -1, 0}, P1[3] = {1, -1, 0}, P2[3] = {-1, 1, 0};
    return nk_srf_pln_3pt(P0, P1, P2);
}

NK_CURVE* Line(double x0, double y0, double z0, double x1, double y1, double z1, double t0 = 0,
               double t1 = 2)
{
    const double A[3] = {x0, y0, z0}, B[3] = {x1, y1, z1};
    return nk_crv_line_t(t0, t1, A, B, 3);
}

struct Rec {
    double t;
    int from, to, parallel;
};

std::vector<Rec> Xcs(NK_CURVE* crv, NK_SURFACE* srf, double eps, int* err, NK_XCS_HEADER* keep = nullptr)
{
    NK_XCS_HEADER h{};
    h.rec = NK_XCS_HEADER_ID;
    h.eps = eps;
    h.crv = crv;
    h.srf = srf;
    nk_x_cs_eps(&h, err);
    std::vector<Rec> out;
    const NK_CSXD* r = h.csxd0;
    for (int i = 0; r && i < 1000; ++i) {
        out.push_back({r->t, r->from, r->to, r->parallel});
        r = r->next;
        if (r == h.csxd0)
            break;
    }
    if (keep)
        *keep = h;
    else
        nk_free_csxd(&h.csxd0);
    return out;
}

} // namespace

TEST(nk_x_cs_eps, SphereRootsOfASpan)
{
    NkStart();
    NK_CURVE* line = Line(0, -2, 0, 0, 2, 0, 0, 1);
    NK_SPLINE* bez = line->bs0;
    const double O[3] = {0, 0, 0}, Top[3] = {0, 1, 0};
    std::vector<double> r((size_t)nk_bez_roots_cap(1)), x(r.size());
    int nc = 0, nx = 0;
    ASSERT_EQ(nk_bez_sph_roots(bez, O, 1.0, r.data(), &nc, x.data(), &nx), 0);
    ASSERT_EQ(nc, 2);
    EXPECT_NEAR(r[0], 0.25, 1e-12);
    EXPECT_NEAR(r[1], 0.75, 1e-12);
    ASSERT_EQ(nx, 1);
    EXPECT_NEAR(x[0], 0.5, 1e-12);
    // radius 0: the exact hit of a point on the span, and the foot of one off it
    ASSERT_EQ(nk_bez_sph_roots(bez, Top, 0.0, r.data(), &nc, x.data(), &nx), 0);
    ASSERT_GE(nc, 1);
    EXPECT_NEAR(r[0], 0.75, 1e-7);
    const double Off[3] = {3, 1, 0};
    ASSERT_EQ(nk_bez_sph_roots(bez, Off, 0.0, r.data(), &nc, x.data(), &nx), 0);
    EXPECT_EQ(nc, 0);
    ASSERT_EQ(nx, 1);
    EXPECT_NEAR(x[0], 0.75, 1e-12);
    nk_free((void**)&line);

    // a quarter of the unit circle lies on the unit sphere: count -1
    int code = 0;
    const double P0[3] = {1, 0, 0}, P1[3] = {0.7071067811865476, 0.7071067811865476, 0},
                 P2[3] = {0, 1, 0};
    NK_CURVE* arc = nk_crv_arc_3pt(P0, P1, P2, 3, &code);
    ASSERT_NE(arc, nullptr);
    arc->bs0->node = arc->bs0->node0;
    NK_SPLINE* a = nk_bs_get_bez(arc->bs0, nullptr);
    ASSERT_NE(a, nullptr);
    std::vector<double> r2((size_t)nk_bez_roots_cap(a->m)), x2(r2.size());
    ASSERT_EQ(nk_bez_sph_roots(a, O, 1.0, r2.data(), &nc, x2.data(), &nx), 0);
    EXPECT_EQ(nc, -1);
    EXPECT_EQ(nx, -1);
    nk_bs_bez_free(&a);
    nk_free((void**)&arc);
}

TEST(nk_x_cs_eps, SegmentAgainstPlane)
{
    NkStart();
    NK_SURFACE* pln = Plane();
    NK_CURVE* seg = Line(0, 0, -1, 0, 0, 1);
    NK_XCS_HEADER h{};
    int err = -1;
    std::vector<Rec> r = Xcs(seg, pln, 1e-6, &err, &h);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(r.size(), 1u);
    const NK_CSXD* c = h.csxd0;
    EXPECT_NEAR(c->t, 1.0, 1e-12);
    EXPECT_NEAR(c->uv[0], 1.0, 1e-12);
    EXPECT_NEAR(c->uv[1], 1.0, 1e-12);
    EXPECT_NEAR(nk_v_len(c->C, 3), 0.0, 1e-12);
    EXPECT_NEAR(c->dist, 0.0, 1e-12);
    EXPECT_EQ(c->parallel, 0);
    EXPECT_EQ(c->from, -1);
    EXPECT_EQ(c->to, 1);
    nk_free_csxd(&h.csxd0);
    nk_free((void**)&seg);

    // ending on the plane, from above; then a crossing outside the patch
    seg = Line(0, 0, -1, 0, 0, 0);
    r = Xcs(seg, pln, 1e-6, &err);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].from, -1);
    EXPECT_EQ(r[0].to, -2);
    nk_free((void**)&seg);
    seg = Line(1.5, 0, -1, 1.5, 0, 1);
    EXPECT_TRUE(Xcs(seg, pln, 1e-6, &err).empty());
    EXPECT_EQ(err, 0);
    nk_free((void**)&seg);
    nk_free((void**)&pln);
}

TEST(nk_x_cs_eps, CircleInPlaneBoundsOneOverlap)
{
    NkStart();
    NK_SURFACE* pln = Plane();
    int code = 0;
    const double P0[3] = {0.5, 0, 0}, P1[3] = {0, 0.5, 0}, P2[3] = {-0.5, 0, 0};
    NK_CURVE* cir = nk_crv_cir_3pt(P0, P1, P2, 3, &code);
    ASSERT_NE(cir, nullptr);
    NK_XCS_HEADER h{};
    int err = -1;
    const std::vector<Rec> c = Xcs(cir, pln, 1e-6, &err, &h);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].from, -2);
    EXPECT_EQ(c[0].to, 0);
    EXPECT_EQ(c[1].from, 0);
    EXPECT_EQ(c[1].to, -2);
    nk_free_csxd(&h.csxd0);
    nk_free((void**)&cir);
    nk_free((void**)&pln);
}

TEST(nk_x_cs_eps, TouchesAndCrossings)
{
    NkStart();
    const double O[3] = {0, 0, 0};
    int code = 0, err = -1;
    NK_SURFACE* sph = nk_srf_sphere(O, 1.0, &code);
    ASSERT_NE(sph, nullptr);
    // tangent to the sphere: one parallel record, the same side both ways
    NK_CURVE* l = Line(-2, 1, 0, 2, 1, 0);
    std::vector<Rec> r = Xcs(l, sph, 1e-6, &err);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0].t, 1.0, 1e-9);
    EXPECT_EQ(r[0].parallel, 1);
    EXPECT_EQ(r[0].from, r[0].to);
    EXPECT_NE(r[0].from, 0);
    nk_free((void**)&l);
    // passing within eps outside: a touch from above; beyond eps: nothing
    l = Line(-2, 1 + 5e-7, 0, 2, 1 + 5e-7, 0);
    r = Xcs(l, sph, 1e-6, &err);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].from, 1);
    EXPECT_EQ(r[0].to, 1);
    nk_free((void**)&l);
    l = Line(-2, 1 + 3e-6, 0, 2, 1 + 3e-6, 0);
    EXPECT_TRUE(Xcs(l, sph, 1e-6, &err).empty());
    nk_free((void**)&l);
    // straight through: in and out with opposite sides
    l = Line(-2, 0, 0, 2, 0, 0);
    r = Xcs(l, sph, 1e-6, &err);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0].t, 0.5, 1e-9);
    EXPECT_NEAR(r[1].t, 1.5, 1e-9);
    EXPECT_EQ(r[0].from, -r[0].to);
    EXPECT_EQ(r[0].to, r[1].from);
    EXPECT_EQ(r[1].to, r[0].from);
    nk_free((void**)&l);
    nk_free((void**)&sph);

    // a line along a cylinder's diameter and through a torus's hole
    const double A[3] = {0, 0, -1}, B[3] = {0, 0, 1};
    NK_SURFACE* cyl = nk_srf_cyl(A, B, 2.0, &code);
    ASSERT_NE(cyl, nullptr);
    l = Line(-3, 0, 0.5, 3, 0, 0.5, 0, 6);
    r = Xcs(l, cyl, 1e-6, &err);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0].t, 1.0, 1e-9);
    EXPECT_NEAR(r[1].t, 5.0, 1e-9);
    nk_free((void**)&cyl);
    double N[3] = {0, 0, 1};
    NK_SURFACE* tor = nk_srf_torus(O, N, 2.0, 0.5, &code);
    ASSERT_NE(tor, nullptr);
    nk_free((void**)&l);
    l = Line(-3, 0, 0, 3, 0, 0, 0, 6);
    r = Xcs(l, tor, 1e-6, &err);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(r.size(), 4u);
    const double want[4] = {0.5, 1.5, 4.5, 5.5};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(r[(size_t)i].t, want[i], 1e-9);
    nk_free((void**)&l);
    nk_free((void**)&tor);
}

TEST(nk_x_cs_eps, CubicAgainstCylinder)
{
    NkStart();
    NK_SPLINE* bs = nk_bld_bs_kn(3, nullptr, nullptr, 0, 3, 20, 0, 0, 1);
    int i = 0;
    for (NK_NODE* p = bs->node0; p; p = p->next)
        if (p->Pw) {
            p->Pw[0] = 0.45 * i + 0.1;
            p->Pw[1] = 5 + 4 * std::sin(0.35 * i);
            p->Pw[2] = 2.5 * std::cos(0.8 * i);
            ++i;
        }
    ASSERT_EQ(i, 23);
    nk_set_bs_box(bs);
    NK_CURVE* crv = nk_bs_to_crv(bs);
    nk_set_crv_box(crv);
    const double A[3] = {0, 5, 0}, B[3] = {10, 5, 0};
    int code = 0, err = -1;
    NK_SURFACE* cyl = nk_srf_cyl(A, B, 2, &code);
    ASSERT_NE(cyl, nullptr);
    NK_XCS_HEADER* x = nk_bld_xcs_header(crv, cyl, 1e-6, nullptr);
    nk_x_cs_eps(x, &err);
    EXPECT_EQ(err, 0);
    const double want[4] = {7.544089174, 9.330168235, 15.857332734, 17.738392790};
    ASSERT_EQ(nk_count(x), 4);
    const NK_CSXD* r = x->csxd0;
    for (int k = 0; k < 4; ++k, r = r->next) {
        EXPECT_NEAR(r->t, want[k], 1e-7);
        EXPECT_LT(r->dist, 1e-9);
        EXPECT_EQ(r->from, -r->to);
    }
    // the header line names both objects in full
    NkPrinted().clear();
    nk_print(x, 1);
    char line[160];
    std::snprintf(line, sizeof line, "eps = 1e-06  crv = %p  srf = %p  4 intersection points.\n",
                  (void*)crv, (void*)cyl);
    EXPECT_NE(NkPrinted().find(line), std::string::npos) << NkPrinted();
    nk_free_xcs_header(&x);
    nk_free((void**)&crv);
    nk_free((void**)&cyl);
}

TEST(nk_x_cs_eps, RunningInFromOutsideTheDomain)
{
    NkStart();
    NK_SURFACE* pln = Plane();
    NK_CURVE* seg = Line(-2, 0.5, 0, 0, 0.5, 0);
    int err = -1;
    const std::vector<Rec> r = Xcs(seg, pln, 1e-6, &err);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0].t, 1.0, 1e-12);  // enters over the side u = umin
    EXPECT_EQ(r[0].from, 2);
    EXPECT_EQ(r[0].to, 0);
    EXPECT_EQ(r[0].parallel, 1);
    EXPECT_EQ(r[1].from, 0);
    EXPECT_EQ(r[1].to, -2);
    nk_free((void**)&seg);
    nk_free((void**)&pln);
}

TEST(nk_x_cs_eps, Cones)
{
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 2};
    struct Case {
        double r0, r1, x;  // radii at A and B; crossing at +-x for z = 1
    } cases[] = {{2, 1, 1.5}, {1, 3, 2}, {1, 1 + 1e-9, 1}};
    for (const Case& c : cases) {
        int code = 0, err = -1;
        NK_SURFACE* cone = nk_srf_cone(A, B, c.r0, c.r1, &code);
        ASSERT_NE(cone, nullptr) << c.r1;
        NK_CURVE* l = Line(-4, 0.01, 1, 4, 0.01, 1, 0, 8);
        const std::vector<Rec> r = Xcs(l, cone, 1e-6, &err);
        EXPECT_EQ(err, 0);
        ASSERT_EQ(r.size(), 2u) << c.r1;
        const double x = std::sqrt(c.x * c.x - 1e-4);
        EXPECT_NEAR(r[0].t, 4 - x, 1e-9) << c.r1;
        EXPECT_NEAR(r[1].t, 4 + x, 1e-9) << c.r1;
        nk_free((void**)&l);
        nk_free((void**)&cone);
    }
}

TEST(nk_x_cs_eps, ConeWithinEpsOfACylinderKeepsItsCrossings)
{
    // The radii differ by far less than eps (1e-5 and 5e-3 against 1e-4 and
    // 1e-2, as the surface intersection passes its fitting tolerance): the
    // crossings are still the cone's own, not those of a cylinder up to the
    // radii's difference off the cone.
    NkStart();
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 1};
    for (const double dr : {1e-5, 5e-3}) {
        int code = 0, err = -1;
        NK_SURFACE* cone = nk_srf_cone(A, B, 1, 1 + dr, &code);
        ASSERT_NE(cone, nullptr);
        NK_CURVE* l = Line(-2, 0.3, 0.5, 2, 0.3, 0.5);
        const std::vector<Rec> r = Xcs(l, cone, 2 * dr, &err);
        EXPECT_EQ(err, 0);
        ASSERT_EQ(r.size(), 2u) << dr;
        const double rho = 1 + dr / 2, x = std::sqrt(rho * rho - 0.09);
        EXPECT_NEAR(r[0].t, 1 - x / 2, 1e-9) << dr;
        EXPECT_NEAR(r[1].t, 1 + x / 2, 1e-9) << dr;
        EXPECT_EQ(r[0].from, -r[0].to);
        EXPECT_EQ(r[1].from, r[0].to);
        nk_free((void**)&l);
        nk_free((void**)&cone);
    }
}

// Crossings placed from the roots alone: a crossing on a knot line of the
// surface carries the knot flag of that direction, and one between knot
// lines carries none, as the knot isolines would have marked them.
TEST(nk_x_cs_eps, KnotLineCrossingsMarkedFromTheRoots)
{
    NkStart();
    const double A[3] = {0, 0, -1}, B[3] = {0, 0, 1};
    int code = 0;
    NK_SURFACE* cyl = nk_srf_cyl(A, B, 2.0, &code);
    ASSERT_NE(cyl, nullptr);
    auto knots = [&](int dir) {
        std::vector<double> k;
        for (const NK_SNODE* s = cyl->node0; s; s = dir ? s->vnext : s->unext) {
            const NK_KNOT* cell = dir ? s->v : s->u;
            if (!cell)
                break;
            if (k.empty() || *cell != k.back())
                k.push_back(*cell);
        }
        return k;
    };
    const std::vector<double> ku = knots(0), kv = knots(1);
    auto on_knot = [](const std::vector<double>& k, double x) {
        for (double y : k)
            if (std::fabs(x - y) <= 1e-10)
                return 1;
        return 0;
    };
    int flagged = 0, plain = 0;
    // Lines through the axis at eight directions and at the height of the
    // end circle (z = 1, a knot line across the rulings) and in between.
    for (int a = 0; a < 8; ++a)
        for (double z : {0.3, 1.0}) {
            const double c = std::cos(a * M_PI / 4), s = std::sin(a * M_PI / 4);
            NK_CURVE* l = Line(-3 * c, -3 * s, z, 3 * c, 3 * s, z, 0, 6);
            int err = -1;
            NK_XCS_HEADER h{};
            std::vector<Rec> r = Xcs(l, cyl, 1e-6, &err, &h);
            EXPECT_EQ(err, 0);
            ASSERT_EQ(r.size(), 2u) << a << " " << z;
            EXPECT_NEAR(r[0].t, 1.0, 1e-9);
            EXPECT_NEAR(r[1].t, 5.0, 1e-9);
            const NK_CSXD* p = h.csxd0;
            for (int i = 0; i < 2; ++i, p = p->next) {
                EXPECT_EQ(p->at_u_knot, on_knot(ku, p->uv[0])) << a << " " << z;
                EXPECT_EQ(p->at_v_knot, on_knot(kv, p->uv[1])) << a << " " << z;
                (p->at_u_knot || p->at_v_knot ? flagged : plain) += 1;
            }
            nk_free_csxd(&h.csxd0);
            nk_free((void**)&l);
        }
    EXPECT_GT(flagged, 0);  // at least the end circle
    EXPECT_GT(plain, 0);
    nk_free((void**)&cyl);
}

// The line (-3, 0.3, 1)-(3, 0.3, 1) against a cylinder, a cone and a sphere
// meets each at t = 3 -+ sqrt(0.91) (the crossings of x^2 + 0.09 = 1); the
// records' (u, v) give back their curve points, and a segment ending on the
// surface keeps its end root once, as the curve's end.
TEST(nk_x_cs_eps, LineAgainstQuadricsInClosedForm)
{
    NkStart();
    int code = 0;
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 2}, C[3] = {0, 0, 1};
    NK_SURFACE* srf[3] = {nk_srf_cyl(A, B, 1, &code), nk_srf_cone(A, B, 0.5, 1.5, &code),
                          nk_srf_sphere(C, 1, &code)};
    const double t0 = 3 - std::sqrt(0.91), t1 = 3 + std::sqrt(0.91);
    for (int k = 0; k < 3; ++k) {
        ASSERT_NE(srf[k], nullptr);
        NK_CURVE* l = Line(-3, 0.3, 1, 3, 0.3, 1, 0, 6);
        NK_XCS_HEADER h{};
        int err = -1;
        std::vector<Rec> r = Xcs(l, srf[k], 1e-6, &err, &h);
        EXPECT_EQ(err, 0);
        ASSERT_EQ(r.size(), 2u) << k;
        EXPECT_NEAR(r[0].t, t0, 1e-12) << k;
        EXPECT_NEAR(r[1].t, t1, 1e-12) << k;
        EXPECT_EQ(r[0].from, -r[0].to) << k;
        EXPECT_EQ(r[1].from, r[0].to) << k;
        const NK_CSXD* c = h.csxd0;
        for (int i = 0; i < 2; ++i, c = c->next) {
            double S[3];
            ASSERT_EQ(nk_eval2_0(c->uv[0], c->uv[1], srf[k], S), 0);
            EXPECT_LT(nk_v_dist(S, c->C, 3), 1e-12) << k;
            EXPECT_LT(c->dist, 1e-12) << k;
        }
        nk_free_csxd(&h.csxd0);
        nk_free((void**)&l);
        // ending on the surface at x = -sqrt(0.91): the end root is the end
        l = Line(-3, 0.3, 1, -std::sqrt(0.91), 0.3, 1, 0, 1);
        r = Xcs(l, srf[k], 1e-6, &err);
        ASSERT_EQ(r.size(), 1u) << k;
        EXPECT_EQ(r[0].t, 1.0) << k;
        EXPECT_EQ(r[0].to, -2) << k;
        EXPECT_NE(r[0].from, 0) << k;
        nk_free((void**)&l);
        nk_free((void**)&srf[k]);
    }
}

// The same line and quadrics scaled by 0.001, 0.01 and 100: the closed
// forms (of the second power of the size for the cylinder and sphere, the
// fourth for the cone) vanish only where the line stays within the
// distance tolerance of the surface, so that small ones keep their
// crossings.
TEST(nk_x_cs_eps, LineAgainstSmallAndLargeQuadrics)
{
    NkStart();
    const double t0 = 3 - std::sqrt(0.91), t1 = 3 + std::sqrt(0.91);
    for (const double s : {1e-3, 0.01, 100.0}) {
        int code = 0;
        const double A[3] = {0, 0, 0}, B[3] = {0, 0, 2 * s}, C[3] = {0, 0, s};
        NK_SURFACE* srf[3] = {nk_srf_cyl(A, B, s, &code), nk_srf_cone(A, B, 0.5 * s, 1.5 * s, &code),
                              nk_srf_sphere(C, s, &code)};
        for (int k = 0; k < 3; ++k) {
            ASSERT_NE(srf[k], nullptr);
            NK_CURVE* l = Line(-3 * s, 0.3 * s, s, 3 * s, 0.3 * s, s, 0, 6);
            int err = -1;
            const std::vector<Rec> r = Xcs(l, srf[k], 1e-6, &err);
            EXPECT_EQ(err, 0);
            ASSERT_EQ(r.size(), 2u) << k << " at scale " << s;
            EXPECT_NEAR(r[0].t, t0, 1e-9) << k << " at scale " << s;
            EXPECT_NEAR(r[1].t, t1, 1e-9) << k << " at scale " << s;
            EXPECT_EQ(r[0].from, -r[0].to) << k << " at scale " << s;
            nk_free((void**)&l);
            nk_free((void**)&srf[k]);
        }
    }
}

// The sphere's axis (along x, its parameter lines collapsing at v's two
// ends) as a line meets it at its two poles: one record each, with u in the
// middle of the collapsed side.
TEST(nk_x_cs_eps, LineThroughSpherePoles)
{
    NkStart();
    int code = 0;
    const double C[3] = {0, 0, 1};
    NK_SURFACE* sph = nk_srf_sphere(C, 1, &code);
    ASSERT_NE(sph, nullptr);
    ASSERT_EQ(sph->polev, 3);
    double dom[4];
    ASSERT_EQ(nk_domain(sph, dom), 0);
    for (const double eps : {1e-6, 1e-3}) {
        NK_CURVE* l = Line(-3, 0, 1, 3, 0, 1, 0, 6);
        NK_XCS_HEADER h{};
        int err = -1;
        const std::vector<Rec> r = Xcs(l, sph, eps, &err, &h);
        EXPECT_EQ(err, 0);
        ASSERT_EQ(r.size(), 2u) << eps;
        EXPECT_NEAR(r[0].t, 2.0, 1e-12) << eps;
        EXPECT_NEAR(r[1].t, 4.0, 1e-12) << eps;
        EXPECT_EQ(r[0].from, -r[0].to) << eps;
        EXPECT_EQ(r[1].from, r[0].to) << eps;
        const NK_CSXD* c = h.csxd0;
        for (int i = 0; i < 2; ++i, c = c->next) {
            EXPECT_EQ(c->uv[0], 0.5 * (dom[0] + dom[2])) << eps;
            EXPECT_EQ(c->uv[1], i ? dom[3] : dom[1]) << eps;
            double S[3];
            ASSERT_EQ(nk_eval2_0(c->uv[0], c->uv[1], sph, S), 0);
            EXPECT_LT(std::fabs(S[0] - (i ? 1.0 : -1.0)), 1e-12) << eps;
            EXPECT_LT(nk_v_dist(S, c->C, 3), 1e-12) << eps;
        }
        nk_free_csxd(&h.csxd0);
        nk_free((void**)&l);
    }
    nk_free((void**)&sph);
}

// A straight segment builds its polynomials and points in a form of its
// own; the same line raised to degree 2, or made rational, goes through the
// general builders. All three give the same records on every quadric kind.
TEST(nk_x_cs_eps, SegmentAgreesWithTheGeneralSpans)
{
    NkStart();
    int code = 0;
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 2}, C[3] = {0.2, -0.1, 1};
    const double Q0[3] = {-2, -2, 0.5}, Q1[3] = {2, -2, 0.7}, Q2[3] = {-2, 2, 0.3};
    NK_SURFACE* srf[] = {nk_srf_pln_3pt(Q0, Q1, Q2),      nk_srf_cyl(A, B, 1, &code),
                         nk_srf_cone(A, B, 0.5, 1.5, &code), nk_srf_cone(A, B, 0, 1, &code),
                         nk_srf_cone(A, B, 1.5, 0.5, &code), nk_srf_cone(A, B, 1, 1, &code),
                         nk_srf_sphere(C, 1, &code)};
    const double lines[][6] = {
        {-3, 0.3, 1, 3, 0.3, 1},           // across
        {-1, -2, 0.2, 1.5, 2, 1.8},        // oblique
        {0.05, 0, -1, 0, 0.1, 3},          // near the axis, past both ends
        {-3, 0.4, 1.3, -0.5, 0.4, 1.3},    // ending inside
        {3, -0.2, 0.6, -3, 0.25, 1.4},     // across the other way
    };
    int compared = 0;
    for (NK_SURFACE* s : srf) {
        ASSERT_NE(s, nullptr);
        for (const auto& L : lines) {
            NK_CURVE* seg = Line(L[0], L[1], L[2], L[3], L[4], L[5], -1, 2);
            NK_CURVE* raised = nk_bs_to_crv(nk_bs_deg_raise(seg->bs0));
            NK_CURVE* rat = Line(L[0], L[1], L[2], L[3], L[4], L[5], -1, 2);
            nk_bs_make_rat(rat->bs0);
            ASSERT_EQ(raised->bs0->m, 2);
            int err = -1;
            const std::vector<Rec> want = Xcs(seg, s, 1e-6, &err);
            EXPECT_EQ(err, 0);
            for (NK_CURVE* other : {raised, rat}) {
                const std::vector<Rec> got = Xcs(other, s, 1e-6, &err);
                EXPECT_EQ(err, 0);
                ASSERT_EQ(got.size(), want.size()) << s->stype << " " << L[0];
                for (size_t i = 0; i < got.size(); ++i) {
                    EXPECT_NEAR(got[i].t, want[i].t, 1e-11) << s->stype << " " << L[0];
                    EXPECT_EQ(got[i].from, want[i].from) << s->stype << " " << L[0];
                    EXPECT_EQ(got[i].to, want[i].to) << s->stype << " " << L[0];
                    EXPECT_EQ(got[i].parallel, want[i].parallel) << s->stype << " " << L[0];
                }
                compared += (int)got.size();
            }
            nk_free((void**)&seg);
            nk_free((void**)&raised);
            nk_free((void**)&rat);
        }
        nk_free((void**)&s);
    }
    EXPECT_GT(compared, 40);
}

}  // namespace nk_x_cs_eps_test
