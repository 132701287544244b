// Loop orientation from the lowest crossing of a line through the loop.
#include "tests/nk/nk_face_fixture.h"
#include "tests/support/bool_families_profiles.h"

#include <algorithm>
#include <cmath>

namespace nk_q_sh_test {

TEST(nk_bnd_cw_test, CounterClockwiseLoopsAreOuter)
{
    NkStart();
    const double k = 0.65717610598;
    struct Case {
        const char* what;
        std::vector<double> uv;  // counter-clockwise corners
    } cases[] = {
        {"unit square", {0, 0, 1, 0, 1, 1, 0, 1}},
        {"wide rectangle", {0, 0, 3, 0, 3, 1, 0, 1}},
        // The first line, u = 2k, passes the bottom vertex: decided on a
        // line nearer the left.
        {"triangle on its vertex", {2 * k, 0, 2, 1, 0, 1}},
        {"tall triangle", {0, 0, 1, 1.5, 0, 3}},
    };
    for (const Case& c : cases) {
        std::vector<double> rev;
        for (size_t i = c.uv.size(); i >= 2; i -= 2) {
            rev.push_back(c.uv[i - 2]);
            rev.push_back(c.uv[i - 1]);
        }
        NK_FACE* f = PlaneFace({PolygonLoop(c.uv, 0)});
        NK_FACE* g = PlaneFace({PolygonLoop(rev, 0)});
        int err = 7;
        EXPECT_EQ(nk_bnd_cw_test(f->bnd0, &err), 0) << c.what;
        EXPECT_EQ(err, 0) << c.what;
        EXPECT_EQ(nk_bnd_cw_test(g->bnd0, &err), 1) << c.what << " reversed";
        EXPECT_EQ(err, 0) << c.what;
        EXPECT_EQ(nk_q_sh_outer(f->bnd0), 0) << c.what;
        nk_free((void**)&f);
        nk_free((void**)&g);
    }

    // A face with a hole: the outer loop and the clockwise hole.
    NK_FACE* f = FaceF();
    EXPECT_EQ(nk_q_sh_outer(f->bnd0), 0);
    EXPECT_EQ(nk_q_sh_outer(f->bnd0->next), 1);
    nk_free((void**)&f);
    EXPECT_EQ(nk_q_sh_outer(nullptr), -2);
}

TEST(nk_bnd_cw_test, CurvedLoop)
{
    NkStart();
    // Counter-clockwise: a cubic bulging below the chord (0.5,1)-(1.5,1),
    // then straight back over the top.
    NK_CURVE* bulge = nk_bs_to_crv(MakeSpline(2, 3, 0, 0, {0, 0, 0, 1, 1, 1},
                                              {0.5, 1, 0.8333, 0.2, 1.1667, 0.2, 1.5, 1}));
    const double A[2] = {1.5, 1}, B[2] = {1.5, 2}, C[2] = {0.5, 2}, D[2] = {0.5, 1};
    NK_FACE* f = PlaneFace(
        {PedgeLoop({bulge, LineCurve(2, A, B, 0, 1), LineCurve(2, B, C, 0, 1), LineCurve(2, C, D, 0, 1)}, 0)});
    int err = 0;
    EXPECT_EQ(nk_bnd_cw_test(f->bnd0, &err), 0);
    EXPECT_EQ(err, 0);
    nk_free((void**)&f);
}

TEST(nk_bnd_cw_test, TinyLoopFailsAsAHole)
{
    NkStart();
    NK_FACE* f = PlaneFace({PolygonLoop({1, 1, 1 + 1e-10, 1, 1 + 1e-10, 1 + 1e-10, 1, 1 + 1e-10}, 0)});
    int err = 0;
    EXPECT_EQ(nk_bnd_cw_test(f->bnd0, &err), 1);
    EXPECT_NE(err, 0);
    nk_free((void**)&f);
}

// ---- points inside shells -------------------------------------------------------

NK_SHELL* Box(double lo, double size)
{
    const double P[3] = {lo, lo, lo}, S[3] = {size, size, size};
    return nk_sh_box_solid(P, S);
}

TEST(nk_q_pt_in_sh, UnitBox)
{
    NkStart();
    NK_SHELL* box = Box(0, 1);
    ASSERT_NE(box, nullptr);
    struct Case {
        double P[3];
        int want;
    } cases[] = {
        {{0.5, 0.5, 0.5}, 1},
        {{0.5, 0.5, 0}, -1},    // on the bottom face
        {{2, 2, 2}, 0},         // beyond the box
        {{0.25, 0.75, 0.5}, 1},
        {{1, 0.3, 0.6}, -1},    // on the right face
        {{1, 0, 0.5}, -1},      // on an edge
        {{0, 1, 1}, -1},        // at a corner
        {{0.1, 0.9, 0.95}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nk_q_pt_in_sh(c.P, box, 0.0), c.want) << c.P[0] << " " << c.P[1] << " " << c.P[2];
        EXPECT_EQ(nk_q_pt_in_sh2(c.P, box, 0.0), c.want);
    }
    // Turned inside out (outer -1): the flag keeps the answers.
    nk_sh_flip(box);
    const double C[3] = {0.5, 0.5, 0.5}, F[3] = {0.5, 0.5, 1.5};
    EXPECT_EQ(nk_q_pt_in_sh(C, box, 0.0), 1);
    EXPECT_EQ(nk_q_pt_in_sh(F, box, 0.0), 0);
    nk_free((void**)&box);
}

TEST(nk_q_pt_in_sh, OpenShellAndSphere)
{
    NkStart();
    NK_SHELL* box = Box(0, 1);
    NK_FACE* top = box->face0->next;
    ASSERT_EQ(nk_sh_del_face(box, top), 1);
    const double C[3] = {0.5, 0.5, 0.5};
    EXPECT_EQ(nk_q_pt_in_sh(C, box, 0.0), 0);  // open: no answer
    nk_free((void**)&top);
    nk_free((void**)&box);

    const double O[3] = {0, 0, 0};
    NK_SHELL* sph = nk_sh_sphere(O, 1);
    ASSERT_NE(sph, nullptr);
    const double in[3] = {0.3, -0.2, 0.4}, out[3] = {0.8, 0.8, 0.1}, on[3] = {0.6, 0.8, 0};
    EXPECT_EQ(nk_q_pt_in_sh(in, sph, 0.0), 1);
    EXPECT_EQ(nk_q_pt_in_sh(out, sph, 0.0), 0);
    EXPECT_EQ(nk_q_pt_in_sh(on, sph, 0.0), -1);
    nk_free((void**)&sph);
}

TEST(nk_sh_in_sh, NestedAndApart)
{
    NkStart();
    NK_SHELL* unit = Box(0, 1);
    NK_SHELL* small = Box(0.25, 0.5);
    NK_SHELL* far = Box(2, 1);
    EXPECT_EQ(nk_sh_in_sh(small, unit, 0.0), 2);
    EXPECT_EQ(nk_sh_in_sh(unit, small, 0.0), 1);
    EXPECT_EQ(nk_sh_in_sh(far, unit, 0.0), 0);
    EXPECT_EQ(nk_sh_in_sh(nullptr, unit, 0.0), 0);
    double P[3];
    EXPECT_EQ(nk_sh_any_pt(small, P), 1);
    EXPECT_EQ(nk_sh_any_pt(nullptr, P), 0);
    for (NK_SHELL* s : {unit, small, far})
        nk_free((void**)&s);
}

// Points of one shell (inside each face, the vertices) against another:
// nested, standing inside on the other's bottom (those points lie on it and
// count for neither side), crossing, against a face from outside.
TEST(nk_sh_sides, NestedTouchingAndCrossing)
{
    NkStart();
    const double P[3] = {0.25, 0.25, 0}, S[3] = {0.5, 0.5, 0.5};
    const double Q[3] = {1, 0, 0}, T[3] = {1, 1, 1};
    NK_SHELL* unit = Box(0, 1);
    NK_SHELL* small = Box(0.25, 0.5);
    NK_SHELL* standing = nk_sh_box_solid(P, S);
    NK_SHELL* crossing = Box(0.5, 1);
    NK_SHELL* beside = nk_sh_box_solid(Q, T);
    const double tol = 1e-6;
    EXPECT_EQ(nk_sh_sides(small, unit, tol), 1);
    EXPECT_EQ(nk_sh_sides(unit, small, tol), 2);
    EXPECT_EQ(nk_sh_sides(standing, unit, tol), 1);
    EXPECT_EQ(nk_sh_sides(unit, standing, tol), 2);
    EXPECT_EQ(nk_sh_sides(crossing, unit, tol), 3);
    EXPECT_EQ(nk_sh_sides(unit, crossing, tol), 3);
    EXPECT_EQ(nk_sh_sides(beside, unit, tol), 2);
    EXPECT_EQ(nk_sh_sides(unit, beside, tol), 2);
    // A shell on itself: every point on it.
    EXPECT_EQ(nk_sh_sides(unit, unit, tol), 0);
    EXPECT_EQ(nk_sh_sides(nullptr, unit, tol), 4);
    for (NK_SHELL* s : {unit, small, standing, crossing, beside})
        nk_free((void**)&s);
}

// A plate with a hole drilled through it: points in the plane of its top
// or bottom face but in the hole's opening lie outside, whichever way the
// shell is turned (a ray from such a point to a point of that face runs in
// the face's plane and only grazes it).
TEST(nk_q_pt_in_sh, InTheOpeningOfAHole)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2}, A[3] = {1, 1, -1}, B[3] = {1, 1, 3};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    void* ob = nullptr;
    ASSERT_EQ(nk_cylinder(A, B, 0.3, 1, &ob), 0);
    NK_SHELL* drill = (NK_SHELL*)ob;
    int err = 0;
    NK_SHELL* plate = nk_sh_diff(box, drill, 1e-3, &err);
    ASSERT_TRUE(plate && !err);
    const double open[][3] = {{1.02, 0.99, 2}, {1, 1, 2}, {0.8, 1.1, 2}, {1.02, 0.99, 0}, {1.2, 0.9, 0}};
    const double mat[3] = {0.3, 0.3, 1}, hole[3] = {1, 1, 1};
    for (int flip = 0; flip < 2; ++flip) {
        for (const auto& Q : open)
            EXPECT_EQ(nk_q_pt_in_sh2(Q, plate, 1e-6), 0) << flip << ": " << Q[0] << " " << Q[1] << " " << Q[2];
        EXPECT_EQ(nk_q_pt_in_sh2(mat, plate, 1e-6), 1) << flip;
        EXPECT_EQ(nk_q_pt_in_sh2(hole, plate, 1e-6), 0) << flip;
        nk_sh_flip(plate);
    }
    for (NK_SHELL* s : {box, drill, plate})
        nk_free((void**)&s);
}

// ---- points on edges and rectangular faces ---------------------------------------

TEST(nk_face_pt_on_edge, BoxEdgesAndRectangles)
{
    NkStart();
    NK_SHELL* box = Box(0, 1);
    NK_FACE* bottom = box->face0;
    NK_TE_HIT hit{};
    int err = 0;
    const double mid[3] = {0.5, 0, 0}, corner[3] = {1, 0, 0}, inside[3] = {0.5, 0.5, 0};
    EXPECT_EQ(nk_face_pt_on_edge(mid, bottom, &hit, &err), 1);
    ASSERT_NE(hit.te, nullptr);
    double Q[3];
    nk_eval1_0(hit.t, nk_te_edge(hit.te), Q);
    EXPECT_NEAR(nk_v_dist(Q, mid, 3), 0.0, 1e-9);
    EXPECT_GE(nk_face_pt_on_edge(corner, bottom, &hit, &err), 1);
    EXPECT_EQ(nk_face_pt_on_edge(inside, bottom, &hit, &err), 0);
    EXPECT_EQ(hit.te, nullptr);
    EXPECT_EQ(err, 0);
    // Every face of the box is its plane's rectangle.
    EXPECT_EQ(nk_q_face_rect(bottom), 1);
    EXPECT_EQ(nk_q_face_rect(nullptr), 0);
    nk_free((void**)&box);
}

// 10,000 scattered points: (lo + span a / 10^4) with a = (k i) mod 10^4 for
// k = 7919, 104729, 1299709; the counts inside agree with OpenCASCADE's
// solid classifier.
TEST(nk_q_pt_in_sh, ScatteredPointCounts)
{
    NkStart();
    const double O[3] = {0, 0, 0};
    struct Case {
        NK_SHELL* sh;
        double lo, span;
        int want;
    } cases[] = {
        {Box(0, 1), -0.25, 1.5, 2967},
        {nk_sh_sphere(O, 1), -1.25, 2.5, 2679},
    };
    const long k[3] = {7919, 104729, 1299709};
    for (Case& c : cases) {
        ASSERT_NE(c.sh, nullptr);
        int inside = 0;
        for (long i = 0; i < 10000; ++i) {
            double P[3];
            for (int j = 0; j < 3; ++j)
                P[j] = c.lo + c.span * (double)((k[j] * i) % 10000) / 10000;
            inside += nk_q_pt_in_sh(P, c.sh, 0.0) == 1;
        }
        EXPECT_EQ(inside, c.want);
        nk_free((void**)&c.sh);
    }
}

// A fine polygon of a profile, and where a point lies against it: 1
// inside, 0 outside, -1 within d of it.
std::vector<booltable::Pt> ProfilePolygon(const booltable::Profile& p, int per_span)
{
    std::vector<booltable::Pt> poly;
    for (size_t i = 0; i + 1 < p.breaks.size(); ++i)
        for (int k = 0; k < per_span; ++k) {
            const double t = p.breaks[i] + (p.breaks[i + 1] - p.breaks[i]) * k / per_span;
            double X[2], D[2];
            booltable::ProfileAt(p, t, X, D);
            poly.push_back({X[0], X[1]});
        }
    return poly;
}

int InPolygon(const std::vector<booltable::Pt>& poly, double x, double y, double d)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const booltable::Pt &a = poly[j], &b = poly[i];
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        const double s = std::clamp(((x - a[0]) * ex + (y - a[1]) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        if (std::hypot(x - a[0] - s * ex, y - a[1] - s * ey) < d)
            return -1;
        if ((a[1] > y) != (b[1] > y) && x < a[0] + (y - a[1]) * ex / ey)
            in = !in;
    }
    return in ? 1 : 0;
}

// The meeting points of te with a face, as (x, y, z) in ring order.
std::vector<double> MeetingPoints(NK_TEFXD* pts)
{
    std::vector<double> out;
    for (NK_TEFXD* d = pts; d; d = d->next != pts ? d->next : nullptr)
        out.insert(out.end(), d->P, d->P + 3);
    return out;
}

// A star prism (its side one free-form face) made ready for placing many
// points answers each as the plain test does, the surface trees it keeps
// from earlier points serving later ones; clear of the boundary both agree
// with the profile's own polygon and the heights. Segments against its
// faces meet them where the plain intersection finds.
TEST(nk_q_pt_in_sh, AShellMadeReadyAnswersAsThePlainTest)
{
    NkStart();
    using namespace booltable;
    const Profile star = PeriodicProfile(ShapePoints(kStarShape), 0);
    NK_SHELL* sh = ProfilePrism(star, 0, 1);
    ASSERT_NE(sh, nullptr);
    void* ctx = nullptr;
    ASSERT_EQ(nk_sh_place_new(sh, &ctx), 0);
    const std::vector<Pt> poly = ProfilePolygon(star, 200);
    const double* lo = sh->box->min;
    const double* hi = sh->box->max;
    const long k[3] = {7919, 104729, 1299709};
    int inside = 0, judged = 0;
    for (long i = 0; i < 600; ++i) {
        double P[3];
        for (int j = 0; j < 3; ++j)
            P[j] = lo[j] - 0.1 + (hi[j] - lo[j] + 0.2) * (double)((k[j] * i) % 600) / 600;
        const int plain = nk_q_pt_in_sh2(P, sh, nk_tol.dist);
        ASSERT_EQ(nk_q_pt_in_sh_ctx(P, ctx, nk_tol.dist), plain) << i;
        const int across = InPolygon(poly, P[0], P[1], 1e-3);
        if (across < 0 || std::fabs(P[2]) < 1e-3 || std::fabs(P[2] - 1) < 1e-3)
            continue;
        EXPECT_EQ(plain, across && P[2] > 0 && P[2] < 1 ? 1 : 0) << i;
        inside += plain == 1;
        ++judged;
    }
    EXPECT_GT(judged, 550);
    EXPECT_GT(inside, 50);

    const double ends[][6] = {{-1.2, 0.1, 0.5, 1.2, -0.05, 0.5},  // across the star, side to side
                              {0.1, 0.2, -0.5, -0.2, 0.1, 1.5},   // up through the caps
                              {-1, -1, -0.2, 1, 1, 1.2},          // slanted, every face
                              {2, 2, 2, 3, 3, 3}};                // beyond the box
    for (const auto& e : ends) {
        NK_CURVE* seg = nk_crv_line(e, e + 3, 3);
        NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, seg, 0, 0, -1, 0, nullptr, 0, nullptr);
        ASSERT_NE(te, nullptr);
        int f = 0;
        for (NK_FACE* face = sh->face0; face; face = face->next != sh->face0 ? face->next : nullptr, ++f) {
            NK_TEFXD *plain = nullptr, *ready = nullptr;
            int status[2] = {0, 0}, err[2] = {0, 0};
            nk_x_te_fac(te, face, nk_tol.dist, &plain, &status[0], &err[0]);
            ASSERT_EQ(nk_sh_place_x_te(ctx, f, te, nk_tol.dist, &ready, &status[1], &err[1]), 0);
            EXPECT_EQ(status[1], status[0]);
            EXPECT_EQ(err[1], err[0]);
            EXPECT_EQ(MeetingPoints(ready), MeetingPoints(plain)) << e[0] << " face " << f;
            nk_free_tefxd(&plain);
            nk_free_tefxd(&ready);
        }
        NK_TEFXD* none = nullptr;
        EXPECT_EQ(nk_sh_place_x_te(ctx, f, te, nk_tol.dist, &none, nullptr, nullptr), -1);
        nk_free((void**)&te);
    }
    nk_sh_place_free(&ctx);
    EXPECT_EQ(ctx, nullptr);
    nk_free((void**)&sh);
}

}  // namespace nk_q_sh_test
