// Trimmed edge against face: crossings of straight and curved edges with
// the faces of a box and of a sphere, the side codes by the oriented
// normal, edge ends, tolerances, and how two faces lie against each other.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace nk_x_te_fac_test {

namespace {

struct NkXTeFac : ::testing::Test {
    static void SetUpTestSuite()
    {
        static const int done = nk_init();
        (void)done;
    }
};

// A free tedge on the segment A-B (its own curve, no face, no twin).
NK_TEDGE* SegTedge(const double* A, const double* B)
{
    NK_CURVE* c = nk_crv_line(A, B, 3);
    return c ? nk_bld_te(nullptr, nullptr, nullptr, c, 0, 0, -1, 0, nullptr, 0, nullptr) : nullptr;
}

std::vector<NK_TEFXD*> Ring(NK_TEFXD* first)
{
    std::vector<NK_TEFXD*> v;
    for (NK_TEFXD* d = first; d; d = d->next == first ? nullptr : d->next)
        v.push_back(d);
    return v;
}

int HitCount(const NK_TEFXD* d)
{
    int n = 0;
    for (NK_TEFXV* h = d->hits; h; h = h->next == d->hits ? nullptr : h->next)
        ++n;
    return n;
}

struct Cut {
    NK_TEFXD* ring = nullptr;
    int status = -7, err = -7;
    std::vector<NK_TEFXD*> pts;
    Cut(NK_TEDGE* te, NK_FACE* f, double tol)
    {
        nk_x_te_fac(te, f, tol, &ring, &status, &err);
        pts = Ring(ring);
    }
    ~Cut() { nk_free_tefxd(&ring); }
};

TEST_F(NkXTeFac, SegmentThroughBoxBottom)
{
    const double O[3] = {0, 0, 0}, S[3] = {1, 1, 1};
    NK_SHELL* box = nk_sh_box_solid(O, S);
    ASSERT_NE(box, nullptr);
    NK_FACE* bottom = box->face0;  // z = 0, oriented normal -z
    const double A[3] = {0.5, 0.5, -1}, B[3] = {0.5, 0.5, 1}, M[3] = {0.5, 0.5, 0};
    struct Case {
        const double* from;
        const double* to;
        double tol;
        double t;
        int side[2];
    } cases[] = {
        {A, B, 1e-6, 1.0, {1, -1}},   // against the normal
        {B, A, 1e-6, 1.0, {-1, 1}},   // along it
        {A, B, 1e-9, 1.0, {1, -1}},   // a tolerance below 1e-6 counts as 1e-6
        {M, B, 1e-6, 0.0, {0, -1}},   // starting on the face
        {A, M, 1e-6, 1.0, {1, 0}},    // ending on it
    };
    for (const Case& c : cases) {
        NK_TEDGE* te = SegTedge(c.from, c.to);
        ASSERT_NE(te, nullptr);
        Cut x(te, bottom, c.tol);
        EXPECT_EQ(x.err, 0);
        EXPECT_EQ(x.status, 0);
        ASSERT_EQ(x.pts.size(), 1u);
        NK_TEFXD* d = x.pts[0];
        EXPECT_NEAR(d->t, c.t, 1e-12);
        EXPECT_NEAR(d->P[0], 0.5, 1e-12);
        EXPECT_NEAR(d->P[1], 0.5, 1e-12);
        EXPECT_NEAR(d->P[2], 0.0, 1e-12);
        EXPECT_EQ(d->kind, 0);
        ASSERT_EQ(HitCount(d), 1);
        EXPECT_EQ(d->hits->face, bottom);
        EXPECT_EQ(d->hits->bte, nullptr);
        EXPECT_EQ(d->hits->from, c.side[0]);
        EXPECT_EQ(d->hits->to, c.side[1]);
        EXPECT_EQ(d->hits->on_own, 11111);  // no face of its own
        nk_free((void**)&te);
    }
    nk_free((void**)&box);
}

// A straight edge lying in the face's plane: its points are where it
// crosses the face's boundary, with the piece inside marked 3 on both
// sides of it; an edge starting inside the face has its start there.
TEST_F(NkXTeFac, SegmentLyingInTheFace)
{
    const double O[3] = {0, 0, 0}, S[3] = {1, 1, 1};
    NK_SHELL* box = nk_sh_box_solid(O, S);
    ASSERT_NE(box, nullptr);
    NK_FACE* bottom = box->face0;  // z = 0
    const double A[3] = {-0.5, 0.5, 0}, B[3] = {1.5, 0.5, 0}, M[3] = {0.5, 0.5, 0};
    struct Case {
        const double* from;
        const double* to;
        std::vector<double> t;
        std::vector<int> codes;  // from, to of each point
        std::vector<bool> on_bnd;
    } cases[] = {
        {A, B, {0.5, 1.5}, {0, 3, 3, 0}, {true, true}},
        {M, B, {0.0, 0.5}, {0, 3, 3, 0}, {false, true}},
    };
    for (const Case& c : cases) {
        NK_TEDGE* te = SegTedge(c.from, c.to);
        ASSERT_NE(te, nullptr);
        Cut x(te, bottom, 1e-6);
        EXPECT_EQ(x.err, 0);
        EXPECT_EQ(x.status, 0);
        ASSERT_EQ(x.pts.size(), c.t.size());
        for (size_t i = 0; i < x.pts.size(); ++i) {
            NK_TEFXD* d = x.pts[i];
            EXPECT_NEAR(d->t, c.t[i], 1e-12) << i;
            EXPECT_NEAR(d->P[2], 0.0, 1e-12);
            ASSERT_NE(d->hits, nullptr);
            EXPECT_EQ(d->hits->face, bottom);
            EXPECT_EQ(d->hits->from, c.codes[2 * i]) << i;
            EXPECT_EQ(d->hits->to, c.codes[2 * i + 1]) << i;
            EXPECT_EQ(d->hits->bte != nullptr, c.on_bnd[i]) << i;
        }
        nk_free((void**)&te);
    }
    nk_free((void**)&box);
}

// A curved edge in the face's plane: its points are its ends inside the
// face and its crossings of the face's boundary, the pieces inside marked
// 3; the same arc 5e-5 above the plane with an edge tolerance of 1e-4 only
// comes near the surface and has no points.
TEST_F(NkXTeFac, ArcLyingInOrNearTheFace)
{
    const double O[3] = {0, 0, 0}, S[3] = {1, 1, 1};
    NK_SHELL* box = nk_sh_box_solid(O, S);
    ASSERT_NE(box, nullptr);
    NK_FACE* bottom = box->face0;  // z = 0
    struct Case {
        double x0, z, etol;  // the arc from (x0, 0.3) over (0.5, 0.7) to (1 - x0, 0.3)
        std::vector<double> x;
        std::vector<int> codes;
    } cases[] = {
        {0.2, 0, 0, {0.2, 0.8}, {0, 3, 3, 0}},
        {-0.2, 0, 0, {0.0, 1.0}, {0, 3, 3, 0}},
        {0.2, 5e-5, 1e-4, {}, {}},
    };
    for (const Case& c : cases) {
        const double P0[3] = {c.x0, 0.3, c.z}, P1[3] = {0.5, 0.7, c.z}, P2[3] = {1 - c.x0, 0.3, c.z};
        int code = 0;
        NK_CURVE* arc = nk_crv_arc_3pt(P0, P1, P2, 3, &code);
        ASSERT_NE(arc, nullptr);
        NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, arc, c.etol, 0, -1, 0, nullptr, 0, nullptr);
        Cut x(te, bottom, 1e-6);
        EXPECT_EQ(x.err, 0) << c.x0;
        EXPECT_EQ(x.status, 0);
        ASSERT_EQ(x.pts.size(), c.x.size()) << c.x0;
        for (size_t i = 0; i < x.pts.size(); ++i) {
            NK_TEFXD* d = x.pts[i];
            EXPECT_NEAR(d->P[0], c.x[i], 1e-9) << c.x0 << " " << i;
            EXPECT_NEAR(d->P[2], 0.0, 1e-12);
            EXPECT_EQ(d->hits->from, c.codes[2 * i]) << c.x0 << " " << i;
            EXPECT_EQ(d->hits->to, c.codes[2 * i + 1]) << c.x0 << " " << i;
            EXPECT_EQ(d->hits->bte != nullptr, c.x0 < 0) << i;
        }
        nk_free((void**)&te);
    }
    nk_free((void**)&box);
}

TEST_F(NkXTeFac, MissesAndBadInput)
{
    const double O[3] = {0, 0, 0}, S[3] = {1, 1, 1};
    NK_SHELL* box = nk_sh_box_solid(O, S);
    NK_FACE* bottom = box->face0;
    // Beside the face, above it, and parallel to it: nothing.
    const double segs[3][2][3] = {{{2, 2, -1}, {2, 2, 1}},
                                  {{0.5, 0.5, 0.5}, {0.5, 0.5, 2}},
                                  {{0.2, 0.5, 0.5}, {0.8, 0.5, 0.5}}};
    for (const auto& s : segs) {
        NK_TEDGE* te = SegTedge(s[0], s[1]);
        Cut x(te, bottom, 1e-6);
        EXPECT_EQ(x.err, 0);
        EXPECT_TRUE(x.pts.empty());
        nk_free((void**)&te);
    }
    NK_TEFXD* ring = reinterpret_cast<NK_TEFXD*>(&ring);
    int status = 0, err = 0;
    nk_x_te_fac(nullptr, bottom, 1e-6, &ring, &status, &err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ring, nullptr);
    // A tedge without any curve that is not singular: no points, no error.
    NK_TEDGE* bare = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, -1, 0, nullptr, 0, nullptr);
    nk_x_te_fac(bare, bottom, 1e-6, &ring, &status, &err);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(ring, nullptr);
    nk_free((void**)&bare);
    // A face without loops: no points, no error.
    const double A[3] = {0.5, 0.5, -1}, B[3] = {0.5, 0.5, 1};
    const double P0[3] = {0, 0, 0}, P1[3] = {1, 0, 0}, P2[3] = {0, 1, 0};
    NK_FACE* bare_face =
        nk_bld_face(nullptr, nullptr, nullptr, nk_srf_pln_3pt(P0, P1, P2), 0, 0, nullptr);
    NK_TEDGE* te = SegTedge(A, B);
    nk_x_te_fac(te, bare_face, 1e-6, &ring, &status, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(ring, nullptr);
    nk_free((void**)&te);
    nk_free((void**)&bare_face);
    nk_free((void**)&box);
}

// Polylines whose second span crosses the plane: as one degree-1 spline of
// two spans and as two joined lines, both found by the general path.
TEST_F(NkXTeFac, PolylineCrossingOnLaterSpan)
{
    const double O[3] = {0, 0, 0}, S[3] = {1, 1, 1};
    NK_SHELL* box = nk_sh_box_solid(O, S);
    const double P0[3] = {0.2, 0.5, 2}, P1[3] = {0.5, 0.5, 1}, P2[3] = {0.5, 0.5, -1};
    NK_CURVE* a = nk_crv_line(P0, P1, 3);
    NK_CURVE* b = nk_crv_line(P1, P2, 3);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    NK_CURVE* joined = nk_crv_join(&a, &b);
    ASSERT_NE(joined, nullptr);
    const double pl[9] = {P0[0], P0[1], P0[2], P1[0], P1[1], P1[2], P2[0], P2[1], P2[2]};
    NK_CURVE* poly = nullptr;
    ASSERT_EQ(nk_polyline(3, pl, &poly), 0);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->nbs, 1);
    EXPECT_EQ(poly->bs0->n, 2);
    for (NK_CURVE* c : {poly, joined}) {
    NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, c, 0, 0, -1, 0, nullptr, 0, nullptr);
    Cut x(te, box->face0, 1e-6);
    EXPECT_EQ(x.err, 0);
    ASSERT_EQ(x.pts.size(), 1u);
    EXPECT_NEAR(x.pts[0]->P[2], 0.0, 1e-9);
    EXPECT_EQ(x.pts[0]->hits->from, -1);  // downwards, along the outward normal -z
    EXPECT_EQ(x.pts[0]->hits->to, 1);
    nk_free((void**)&te);
    }
    nk_free((void**)&box);
}

// A line through a sphere meets it twice, entering against the outward
// normal and leaving along it (general path, curved surface).
TEST_F(NkXTeFac, LineThroughSphere)
{
    const double C[3] = {0, 0, 0};
    NK_SHELL* sph = nk_sh_sphere(C, 1);
    ASSERT_NE(sph, nullptr);
    const double A[3] = {0.3, 0.2, -2}, B[3] = {0.3, 0.2, 2};
    NK_TEDGE* te = SegTedge(A, B);
    const double z = std::sqrt(1 - 0.13);
    std::vector<std::pair<double, std::pair<int, int>>> found;
    NK_FACE* f = sph->face0;
    do {
        Cut x(te, f, 1e-6);
        EXPECT_EQ(x.err, 0);
        for (NK_TEFXD* d : x.pts)
            found.push_back({d->P[2], {d->hits->from, d->hits->to}});
        f = f->next;
    } while (f != sph->face0);
    ASSERT_EQ(found.size(), 2u);
    if (found[0].first > found[1].first)
        std::swap(found[0], found[1]);
    EXPECT_NEAR(found[0].first, -z, 1e-7);
    EXPECT_NEAR(found[1].first, z, 1e-7);
    EXPECT_EQ(found[0].second, std::make_pair(1, -1));
    EXPECT_EQ(found[1].second, std::make_pair(-1, 1));
    nk_free((void**)&te);
    nk_free((void**)&sph);
}

// Plane faces through the origin: the unit square in z = 0 and copies
// turned about the x axis.
NK_FACE* TurnedSquare(double deg, int flip)
{
    const double r = deg * M_PI / 180;
    const double O[3] = {0, 0, 0}, U[3] = {1, 0, 0}, V[3] = {0, std::cos(r), std::sin(r)};
    NK_FACE* f = nk_srf_to_face(nk_srf_pln_3pt(O, U, V));
    if (f) {
        f->flipnorm = flip;
        nk_set_face_box(f);
    }
    return f;
}

TEST_F(NkXTeFac, FaceFaceRelation)
{
    const double uv[2] = {0.5, 0.5};
    struct Case {
        double deg;
        int flipA, flipB;
        int want;
    } cases[] = {
        {0, 0, 1, -2},   // coplanar, opposite oriented normals
        {0, 1, 0, -2},
        {0, 0, 0, 2},    // same orientation
        {0, 1, 1, 2},
        {30, 0, 0, 0},   // 30 degrees apart
        {180, 0, 0, -2}, // turned over: the normal reversed
    };
    for (const Case& c : cases) {
        NK_FACE* a = TurnedSquare(0, c.flipA);
        NK_FACE* b = TurnedSquare(c.deg, c.flipB);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        double NA[3], NB[3];
        ASSERT_GE(nk_srf_norm(uv[0], uv[1], a->srf, NA), 0);
        ASSERT_GE(nk_srf_norm(uv[0], uv[1], b->srf, NB), 0);
        EXPECT_EQ(nk_face_face_rel(a, uv, NA, b, uv, NB), c.want) << c.deg << " " << c.flipA << c.flipB;
        nk_free((void**)&a);
        nk_free((void**)&b);
    }
    EXPECT_EQ(nk_face_face_rel(nullptr, uv, uv, nullptr, uv, uv), 0);
}

// The sphere of one face (poles on the x axis) against the plane z = 0
// through its poles: the pole side's tedge has no 3-D curve; the plane's
// circle leaves the pole (1, 0, 0) along two meridians, one point each, at
// the side parameters of the meridians lying in the plane, the sphere
// crossing from one side of the plane to the other there. Turning the
// plane over turns the codes.
TEST_F(NkXTeFac, PoleSideAgainstAPlaneThroughThePole)
{
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* s = nk_srf_sphere(C, 1, &code);
    NK_SHELL* sph = s ? nk_srf_to_sh(&s) : nullptr;
    ASSERT_NE(sph, nullptr);
    NK_TEDGE* pole_te = nullptr;
    int side = 0;
    for (NK_BOUNDARY* b = sph->face0->bnd0; b && !pole_te; b = b->next != sph->face0->bnd0 ? b->next : nullptr)
        for (NK_TEDGE* t = b->te0; t; t = t->next != b->te0 ? t->next : nullptr) {
            double P[3];
            const int sd = nk_q_te_sing(t, 1, P);
            if (sd > 0 && P[0] > 0.5) {
                pole_te = t;
                side = sd;
                break;
            }
        }
    ASSERT_NE(pole_te, nullptr);
    NK_SURFACE* srf = sph->face0->srf;
    double du[2], dv[2];
    nk_srf_domain(srf, du, dv);
    for (int flip = 0; flip < 2; ++flip) {
        const double O[3] = {-2, -2, 0}, U[3] = {2, -2, 0}, V[3] = {-2, 2, 0};
        NK_FACE* pl = nk_srf_to_face(nk_srf_pln_3pt(O, U, V));
        ASSERT_NE(pl, nullptr);
        pl->flipnorm = flip;
        nk_set_face_box(pl);
        Cut x(pole_te, pl, 0.0);
        EXPECT_EQ(x.err, 0);
        EXPECT_EQ(x.status, 0);
        ASSERT_EQ(x.pts.size(), 2u) << flip;
        EXPECT_LT(x.pts[0]->t, x.pts[1]->t);
        for (NK_TEFXD* d : x.pts) {
            EXPECT_NEAR(d->P[0], 1, 1e-12);
            EXPECT_EQ(HitCount(d), 1);
            EXPECT_EQ(d->hits->face, pl);
            EXPECT_EQ(d->hits->bte, nullptr);
            EXPECT_EQ(std::abs(d->hits->from), 1);
            EXPECT_EQ(d->hits->to, -d->hits->from);
            ASSERT_NE(d->xseg, nullptr);
            // Off the pole along the point's meridian the sphere lies in the
            // plane.
            double uv[2] = {d->uv[0], d->uv[1]}, Q[3];
            if (side == 1 || side == 3)
                uv[1] += (side == 1 ? 0.1 : -0.1) * (dv[1] - dv[0]);
            else
                uv[0] += (side == 4 ? 0.1 : -0.1) * (du[1] - du[0]);
            srf->node = srf->node0;
            nk_eval_srf_pt(uv[0], uv[1], srf, Q);
            EXPECT_NEAR(Q[2], 0, 1e-9);
            EXPECT_GT(std::fabs(Q[0] - 1), 1e-3);
        }
        // The two meridians go opposite ways: the sphere above the plane
        // between them on one side.
        EXPECT_EQ(x.pts[0]->hits->to, x.pts[1]->hits->from);
        static int first_from = 0;
        if (flip == 0)
            first_from = x.pts[0]->hits->from;
        else
            EXPECT_EQ(x.pts[0]->hits->from, -first_from);
        nk_free((void**)&pl);
    }
    nk_free((void**)&sph);
}


// A cylinder of radius 0.5 along x lying on the plane z = 0, its axis at
// height 0.5 + d: its end circles touch the plane at their lowest points.
// Pressed 1e-9 into the plane, a circle crosses it twice a hair apart;
// within the tolerance that is the touch of the exact contact: one point
// at the lowest point, the circle on one side of the plane before and
// after it, the cylinder's side tangent to the plane there, as at d = 0.
TEST_F(NkXTeFac, CircleOfACylinderPressedAHairIntoAPlane)
{
    const double O[3] = {-2, -2, 0}, U[3] = {2, -2, 0}, V[3] = {-2, 2, 0};
    NK_FACE* pl = nk_srf_to_face(nk_srf_pln_3pt(O, U, V));
    ASSERT_NE(pl, nullptr);
    nk_set_face_box(pl);
    for (const double d : {0.0, -1e-9, 1e-9}) {
        const double A[3] = {-0.5, 0.1, 0.5 + d}, B[3] = {0.5, 0.1, 0.5 + d};
        void* ob = nullptr;
        ASSERT_EQ(nk_cylinder(A, B, 0.5, 1, &ob), 0);
        NK_SHELL* cyl = (NK_SHELL*)ob;
        int circles = 0;
        for (NK_FACE* f = cyl->face0; f; f = f->next != cyl->face0 ? f->next : nullptr) {
            if (nk_srf_ana_kind(f->srf) != 2)
                continue;
            for (NK_BOUNDARY* b = f->bnd0; b; b = b->next != f->bnd0 ? b->next : nullptr)
                for (NK_TEDGE* t = b->te0; t; t = t->next != b->te0 ? t->next : nullptr) {
                    NK_CURVE* e = nk_te_edge(t);
                    double dom[2], P0[3], P1[3];
                    if (!e || nk_domain(e, dom) != 0 || nk_eval_crv_pt(dom[0], e, P0) < 0 ||
                        nk_eval_crv_pt(0.5 * (dom[0] + dom[1]), e, P1) < 0 ||
                        std::fabs(P0[0] - P1[0]) > 1e-9)
                        continue;  // a ruling, not an end circle
                    ++circles;
                    Cut x(t, pl, 0.0);
                    EXPECT_EQ(x.err, 0) << d;
                    ASSERT_EQ(x.pts.size(), 1u) << d;
                    const NK_TEFXD* p = x.pts[0];
                    ASSERT_EQ(HitCount(p), 1) << d;
                    EXPECT_NEAR(p->P[1], 0.1, 1e-6) << d;
                    EXPECT_NEAR(p->P[2], 0, 1e-6) << d;
                    EXPECT_EQ(std::abs(p->hits->from), 2) << d;
                    EXPECT_EQ(p->hits->to, p->hits->from) << d;
                    EXPECT_TRUE(std::abs(p->hits->on_own) == 1 || std::abs(p->hits->on_twin) == 1)
                        << d;
                }
        }
        EXPECT_EQ(circles, 2) << d;
        nk_free((void**)&cyl);
    }
    nk_free((void**)&pl);
}

}  // namespace

}  // namespace nk_x_te_fac_test
