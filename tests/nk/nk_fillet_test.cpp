// The fillet drivers: their checks, the ownership of the faces when no
// fillet results, and the planar end patches of a fillet surface.
#include <gtest/gtest.h>

#include "tests/nk/nk_face_fixture.h"
#include "tests/support/bool_families_profiles.h"
#include "src/hr/hr_nurb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace nk_fillet_test {

TEST(nk_fillet, EndPatchesContinueTheSurfaceAtEachCorner)
{
    NkStart();
    // (u, v, 0) over [0, 2] x [0, 3]; d = 1.
    const double O[3] = {0, 0, 0}, U[3] = {2, 0, 0}, V[3] = {0, 3, 0};
    NK_SURFACE* srf = nk_srf_pln_3pt(O, U, V);
    struct Case {
        int corner;
        double P0[3], P1[3], P2[3];  // patch corner, its u side end, its v side end
    };
    const Case cases[] = {
        {0, {0, -3, 0}, {-10, -3, 0}, {0, 3, 0}},
        {1, {2, -3, 0}, {12, -3, 0}, {2, 3, 0}},
        {2, {2, 0, 0}, {12, 0, 0}, {2, 6, 0}},
        {3, {0, 0, 0}, {-10, 0, 0}, {0, 6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        NK_SURFACE* patch = nk_fillet_end_piece(srf, c.corner, 1.0);
        ASSERT_NE(patch, nullptr);
        double dom[4], P[3];
        ASSERT_EQ(nk_domain(patch, dom), 0);
        const double* want[3] = {c.P0, c.P1, c.P2};
        const double uv[3][2] = {{dom[0], dom[1]}, {dom[2], dom[1]}, {dom[0], dom[3]}};
        for (int k = 0; k < 3; ++k) {
            nk_eval2_0(uv[k][0], uv[k][1], patch, P);
            EXPECT_LT(nk_v_dist(P, want[k], 3), 1e-12) << k;
        }
        nk_free((void**)&patch);
    }
    EXPECT_EQ(nk_fillet_end_piece(srf, 4, 1.0), nullptr);
    EXPECT_EQ(nk_fillet_end_piece(nullptr, 0, 1.0), nullptr);
    nk_free((void**)&srf);

    // A side collapsed to a point has no u direction at its corners.
    NK_SURFACE* fan = MakeSurface(3, 0, 1, 1, 0, {0, 1}, {0, 1},
                                  {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0});
    EXPECT_EQ(nk_fillet_end_piece(fan, 0, 1.0), nullptr);
    NK_SURFACE* patch = nk_fillet_end_piece(fan, 3, 1.0);
    EXPECT_NE(patch, nullptr);
    nk_free((void**)&patch);
    nk_free((void**)&fan);
}

TEST(nk_fillet, FaceFilletChecksItsInput)
{
    NkStart();
    NK_FACE* A = FaceF(false);
    NK_FACE* B = FaceF(false);
    void* out = (void*)1;
    struct Case {
        const char* name;
        double dA, dB, radius, angle;
    };
    const Case bad[] = {
        {"offset within twice the radius", 8, 20, 5, 1},
        {"second offset within", 20, -10, 5, 1},
        {"zero radius", 20, 20, 0, 1},
        {"zero angle", 20, 20, 5, 0},
        {"not a number", std::nan(""), 20, 5, 1},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nk_fillet_faces(&A, c.dA, &B, c.dB, 1, 0, c.radius, c.angle, &out), -1);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(nk_fillet_faces(&A, 20, &B, 20, 0, 0, 5, 1, nullptr), -1);
    NK_FACE* none = nullptr;
    EXPECT_EQ(nk_fillet_faces(&A, 20, &none, 20, 0, 0, 5, 1, &out), -1);

    // No fillet: mode 1 keeps the faces, mode 2 frees them.
    EXPECT_EQ(nk_fillet_faces(&A, 20, &B, -20, 0, 1, 5, 1, &out), -2);
    EXPECT_NE(A, nullptr);
    EXPECT_NE(B, nullptr);
    EXPECT_EQ(nk_fillet_faces(&A, 20, &B, -20, 1, 0, 5, 1, &out), -2);
    EXPECT_EQ(A, nullptr);
    EXPECT_EQ(B, nullptr);
    EXPECT_EQ(out, nullptr);
}

TEST(nk_fillet, EdgeFilletNeedsTwoFacesAndRoom)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {1, 2, 3};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    ASSERT_NE(box, nullptr);
    NK_TEDGE* te = box->face0->bnd0->te0;
    ASSERT_NE(te->twin, nullptr);
    void* out = (void*)1;
    EXPECT_EQ(nk_fillet_edge(te, 0.2, 0, 0.1, 1, nullptr), -1);
    EXPECT_EQ(nk_fillet_edge(nullptr, 0.5, 0, 0.1, 1, &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(nk_fillet_edge(te, 0.2, 0, 0.1, 1, &out), -1);
    EXPECT_EQ(nk_fillet_edge(te, 0.5, 0, 0.1, 0, &out), -1);
    NK_FACE* face = FaceF(false);
    EXPECT_EQ(nk_fillet_edge(face->bnd0->te0, 0.5, 0, 0.1, 1, &out), -1);  // no twin
    nk_free((void**)&face);
    // Both faces are found and the edge's sides measured: the fillet is
    // one face, and the shell is left as it was.
    EXPECT_EQ(nk_fillet_edge(te, 0.5, 0, 0.1, 1, &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(nk_ob_rec(out), NK_FACE_ID);
    nk_free(&out);
    EXPECT_EQ(nk_check(box), 0);
    nk_free((void**)&box);
}

// The ball centres of a fillet's sections at 41 places along it, one
// found from each rail: the rail point moved r along the normal of srf
// there, to the side into(P, N) gives (+1 along it, -1 against). Each rail
// point must lie within tol of srf. Pairs of centres, rail A's first.
std::vector<std::array<double, 6>> RailCentres(NK_FACE* fillet, NK_SURFACE* srf, double r,
                                               double tol,
                                               double (*into)(const double* P, const double* N))
{
    std::vector<std::array<double, 6>> centres;
    double dom[4];
    EXPECT_EQ(nk_domain(fillet->srf, dom), 0);
    for (int i = 0; i <= 40; ++i) {
        std::array<double, 6> C{};
        for (int k = 0; k < 2; ++k) {
            double P[3], uv[2], S[3], N[3];
            const double u = dom[0] + (dom[2] - dom[0]) * i / 40;
            if (nk_eval2_0(u, k ? dom[3] : dom[1], fillet->srf, P) < 0 ||
                nk_srf_pt_param(srf, P, 0, uv) < 0 || nk_eval2_0(uv[0], uv[1], srf, S) < 0 ||
                nk_eval2_nrm(uv[0], uv[1], srf, 1, N) < 0) {
                ADD_FAILURE() << "a rail point off the surface";
                return centres;
            }
            EXPECT_LT(nk_v_dist(P, S, 3), tol);
            const double s = into(P, N) * r;
            for (int c = 0; c < 3; ++c) C[3 * k + c] = P[c] + s * N[c];
        }
        centres.push_back(C);
    }
    return centres;
}

// The faces of a fillet result.
std::vector<NK_FACE*> FilletFaces(void* out)
{
    std::vector<NK_FACE*> faces;
    if (nk_ob_rec(out) == NK_FACE_ID)
        faces.push_back((NK_FACE*)out);
    else
        for (int k = 0; k < nk_count(out); ++k) faces.push_back((NK_FACE*)nk_child(out, k));
    return faces;
}

// A ring: a profile in the plane y = 0 that closes on its first point with
// a corner at (1.5, 0, 0), turned a full turn about z. Its one face meets
// itself along two seams: the smooth one where the turn closes and the
// crease round the ring's outer equator. The crease takes a fillet all
// round, symmetric about z = 0 like the profile: the ball centres found from
// the two rails of each section (each rail point moved the radius into the
// ring along the surface normal) agree, lie at z = 0 and at one distance
// from the axis, where the fillet crosses the smooth seam too. The smooth
// seam has no fillet. The same at a hundredth and thirty times the size
// (the radius and the fitting tolerance scaled alike).
TEST(nk_fillet, RingFilletedAcrossItsCreasedSeam)
{
    NkStart();
    for (double k : {1.0, 0.01, 30.0}) {
        SCOPED_TRACE(k);
        double cv[] = {1.5, 0, 0, 1, 0, 0.5, 0.5, 0, 0, 1, 0, -0.5, 1.5, 0, 0};
        for (double& c : cv) c *= k;
        double knot[] = {0, 0, 0, 1, 2, 2, 2};
        const HR_Nurb nurb = {3, 0, 4, 5, cv, knot};
        NK_SPLINE* bs = nullptr;
        ASSERT_EQ(HR_ConvertNurbToNK_SPLINE(&nurb, &bs), 0);
        const double A[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
        NK_SURFACE* srf = nullptr;
        ASSERT_EQ(qzr_srf_rev(bs, A, Z, 0, 360, 0, &srf), 0);
        nk_free((void**)&bs);
        NK_SHELL* ring = nk_srf_to_sh(&srf);
        ASSERT_NE(ring, nullptr);
        NK_FACE* face = ring->face0;
        NK_TEDGE *crease = nullptr, *smooth = nullptr;
        NK_TEDGE* te = face->bnd0->te0;
        do {
            // The tedge that carries the 3-D curve, as the fillet command picks.
            NK_CURVE* edge = te->twin && te->twin != te ? te->edge : nullptr;
            double dom[2], P[3];
            if (edge && te->twin->owner->owner == face && nk_domain(edge, dom) == 0 &&
                nk_eval1_0(0.5 * (dom[0] + dom[1]), edge, P) >= 0) {
                const bool equator =
                    std::fabs(std::hypot(P[0], P[1]) - 1.5 * k) < 1e-9 * k && std::fabs(P[2]) < 1e-9 * k;
                (equator ? crease : smooth) = te;
            }
            te = te->next;
        } while (te != face->bnd0->te0);
        ASSERT_NE(crease, nullptr);
        ASSERT_NE(smooth, nullptr);

        const double r = 0.05 * k, tol = 0.01 * k;
        void* out = nullptr;
        EXPECT_EQ(nk_fillet_edge(smooth, r, 0, tol, 1.5, &out), -3);
        EXPECT_EQ(out, nullptr);
        // The twin, against which the edge curve runs, finds the same side (on
        // the other the offsets part and there is no fillet).
        EXPECT_EQ(nk_fillet_edge(crease->twin, r, 0, tol, 1.5, &out), 0);
        EXPECT_NE(out, nullptr);
        nk_free(&out);
        ASSERT_EQ(nk_fillet_edge(crease, r, 0, tol, 1.5, &out), 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(nk_check(out), 0);
        double gap = 0, z = 0, rmin = 1e9, rmax = 0;
        std::vector<double> turns;
        for (NK_FACE* f : FilletFaces(out))
            // Into the ring: towards its tube's middle circle, radius 1.
            for (const auto& C : RailCentres(f, face->srf, r, tol, [](const double* P, const double* N) {
                     return P[0] * N[0] + P[1] * N[1] > 0 ? -1.0 : 1.0;
                 })) {
                gap = std::max(gap, nk_v_dist(&C[0], &C[3], 3));
                z = std::max(z, std::fabs(C[2]));
                const double rc = std::hypot(C[0], C[1]);
                rmin = std::min(rmin, rc);
                rmax = std::max(rmax, rc);
                turns.push_back(std::atan2(C[1], C[0]));
            }
        EXPECT_LT(gap, 0.01 * k);
        EXPECT_LT(z, 0.005 * k);
        EXPECT_LT(rmax - rmin, 0.005 * k);
        // All round: no turn of more than a tenth of a full one without a
        // section.
        std::sort(turns.begin(), turns.end());
        double widest = turns.front() + 2 * M_PI - turns.back();
        for (size_t i = 1; i < turns.size(); ++i) widest = std::max(widest, turns[i] - turns[i - 1]);
        EXPECT_LT(widest, 0.2 * M_PI);
        nk_free(&out);
        EXPECT_EQ(nk_check(ring), 0);
        nk_free((void**)&ring);
    }
}

// The side face of the prism of height 2 on the cubic profile of the
// control points (x, y) closed on its first point, and the shell.
NK_FACE* PrismSide(std::vector<double> xy, NK_SHELL** sh)
{
    xy.insert(xy.end(), {xy[0], xy[1]});
    const int n = (int)xy.size() / 2;
    std::vector<double> cv, knot = {0, 0};
    for (int i = 0; i < n; ++i) cv.insert(cv.end(), {xy[2 * i], xy[2 * i + 1], 0});
    for (int i = 0; i <= n - 3; ++i) knot.push_back(i);
    knot.insert(knot.end(), {double(n - 3), double(n - 3)});
    const HR_Nurb nurb = {3, 0, 4, n, cv.data(), knot.data()};
    NK_SPLINE* bs = nullptr;
    NK_FACE* cap = nullptr;
    const double up[3] = {0, 0, 2};
    *sh = nullptr;
    if (HR_ConvertNurbToNK_SPLINE(&nurb, &bs) != 0 || nk_face_from_pl_crv(bs, &cap) != 0 ||
        nk_sh_extrude_face(cap, up, sh) != 0)
        *sh = nullptr;
    nk_free((void**)&bs);
    nk_free((void**)&cap);
    if (!*sh)
        return nullptr;
    NK_FACE* f = (*sh)->face0;
    do {
        const int kind = nk_srf_ana_kind(f->srf);
        if (kind != 1 && kind != 21)
            return f;
        f = f->next;
    } while (f != (*sh)->face0);
    return nullptr;
}

// A face against a copy of itself: their offsets coincide everywhere, a
// crossing the tolerance cannot resolve into a spine. The fillet is
// refused, both faces left as they were.
TEST(nk_fillet, FaceAgainstItsCopyIsRefused)
{
    NkStart();
    NK_SHELL* sh = nullptr;
    NK_FACE* side = PrismSide({2, 0, 0, 1, -2, 0, 0, -1}, &sh);
    ASSERT_NE(side, nullptr);
    NK_FACE* copy = (NK_FACE*)nk_copy(side);
    ASSERT_NE(copy, nullptr);
    NK_FACE* a = side;
    NK_FACE* b = copy;
    void* out = nullptr;
    EXPECT_EQ(nk_fillet_faces(&a, 0.2, &b, 0.2, 0, 0, 0.01, 1.5, &out), -2);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(a, side);
    EXPECT_EQ(b, copy);
    EXPECT_EQ(nk_check(sh), 0);
    nk_free((void**)&copy);
    nk_free((void**)&sh);
}

// A star prism whose profile closes between two of its points: the seam is
// a concave crease, filleted by a ball rolling outside the solid's corner.
TEST(nk_fillet, ConcaveSeamOfAStarPrism)
{
    NkStart();
    std::vector<double> xy;
    for (int k = 1; k <= 10; ++k) {
        const double r = k % 2 ? 0.8 : 2, a = M_PI * k / 5;
        xy.insert(xy.end(), {r * std::cos(a), r * std::sin(a)});
    }
    NK_SHELL* sh = nullptr;
    NK_FACE* side = PrismSide(xy, &sh);
    ASSERT_NE(side, nullptr);
    NK_TEDGE* seam = nullptr;
    NK_TEDGE* te = side->bnd0->te0;
    do {
        if (te->edge && te->twin && te->twin->owner && te->twin->owner->owner == side)
            seam = te;
        te = te->next;
    } while (te != side->bnd0->te0);
    ASSERT_NE(seam, nullptr);
    void* out = nullptr;
    ASSERT_EQ(nk_fillet_edge(seam, 0.2, 0, 0.01, 1.5, &out), 0);
    ASSERT_NE(out, nullptr);
    // The seam at (0.8 cos 36, 0.8 sin 36): the centres lie on the ray
    // through it, beyond it (outside the solid), and agree.
    const double c36 = std::cos(M_PI / 5), s36 = std::sin(M_PI / 5);
    double gap = 0, off = 0, zlo = 1e9, zhi = -1e9;
    for (NK_FACE* f : FilletFaces(out))
        for (const auto& C : RailCentres(f, side->srf, 0.2, 0.01, [](const double* P, const double* N) {
                 return P[0] * N[0] + P[1] * N[1] > 0 ? 1.0 : -1.0;
             })) {
            gap = std::max(gap, nk_v_dist(&C[0], &C[3], 3));
            off = std::max(off, std::fabs(C[1] * c36 - C[0] * s36));
            EXPECT_GT(C[0] * c36 + C[1] * s36, 0.8);
            zlo = std::min(zlo, C[2]);
            zhi = std::max(zhi, C[2]);
        }
    EXPECT_LT(gap, 0.01);
    EXPECT_LT(off, 0.01);
    EXPECT_NEAR(zlo, 0, 0.01);
    EXPECT_NEAR(zhi, 2, 0.01);
    nk_free(&out);
    nk_free((void**)&sh);
}

// 8-point Gauss-Legendre nodes and weights on [-1, 1].
const double kGx[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                       0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
const double kGw[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                       0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};

// The length of a profile, by Gauss over each span of its own polynomials.
double ProfileLength(const booltable::Profile& p)
{
    double L = 0;
    for (size_t i = 0; i + 1 < p.breaks.size(); ++i) {
        const double a = p.breaks[i], b = p.breaks[i + 1];
        for (int k = 0; k < 8; ++k) {
            double X[2], D[2];
            booltable::ProfileAt(p, 0.5 * (a + b) + 0.5 * (b - a) * kGx[k], X, D);
            L += 0.5 * (b - a) * kGw[k] * std::hypot(D[0], D[1]);
        }
    }
    return L;
}

// The volume of a vertical prism of height top whose edge round its top
// is filleted by the fillet faces: the flux of (0, 0, z) through its
// boundary. The sides and the bottom carry none; the cap within the
// fillet's rail on it carries top times its area (Green over that rail),
// the fillet the integral of z n_z. Both by Gauss over every span of the
// fillet surfaces. Also whether the fillet closes round the edge: every
// face's end section is another's start section within tol.
double FilletedPrismVolume(const std::vector<NK_FACE*>& faces, double top, double tol, bool* closed)
{
    double area = 0, flux = 0;
    std::vector<std::array<double, 6>> starts, ends;
    for (NK_FACE* f : faces) {
        NK_SURFACE* srf = f->srf;
        int nu = 0, nv = 0;
        double dom[4];
        if (nk_domain(srf, dom) != 0 || nk_nspans2(srf, &nu, &nv) < 0)
            return 0;
        std::vector<double> ub(nu + 1), vb(nv + 1);
        nk_spans2(srf, ub.data(), vb.data());
        double P0[3], P1[3];
        nk_eval2_0(dom[0], dom[1], srf, P0);
        // The cap's rail: the side v = v0 or v = v1 that lies at the top.
        const double vcap = std::fabs(P0[2] - top) < tol ? dom[1] : dom[3];
        std::array<double, 6> e{};
        for (int end = 0; end < 2; ++end) {
            nk_eval2_0(end ? dom[2] : dom[0], dom[1], srf, P0);
            nk_eval2_0(end ? dom[2] : dom[0], dom[3], srf, P1);
            std::copy(P0, P0 + 3, e.begin());
            std::copy(P1, P1 + 3, e.begin() + 3);
            (end ? ends : starts).push_back(e);
        }
        for (int i = 0; i < nu; ++i) {
            const double a = ub[i], b = ub[i + 1];
            for (int k = 0; k < 8; ++k) {
                const double u = 0.5 * (a + b) + 0.5 * (b - a) * kGx[k], wu = 0.5 * (b - a) * kGw[k];
                double S[3][3];
                double* D[3] = {S[0], S[1], S[2]};
                nk_eval2(u, vcap, srf, 1, 1, D);
                area += wu * 0.5 * (S[0][0] * S[1][1] - S[0][1] * S[1][0]);
                for (int j = 0; j < nv; ++j) {
                    const double c = vb[j], d = vb[j + 1];
                    for (int l = 0; l < 8; ++l) {
                        const double v = 0.5 * (c + d) + 0.5 * (d - c) * kGx[l];
                        nk_eval2(u, v, srf, 1, 1, D);
                        const double nz = S[1][0] * S[2][1] - S[1][1] * S[2][0];
                        flux += wu * 0.5 * (d - c) * kGw[l] * S[0][2] * nz * (vcap == dom[1] ? 1 : -1);
                    }
                }
            }
        }
    }
    *closed = true;
    for (const auto& e : ends) {
        bool met = false;
        for (const auto& s : starts)
            met = met || (nk_v_dist(&e[0], &s[0], 3) < tol && nk_v_dist(&e[3], &s[3], 3) < tol);
        *closed = *closed && met;
    }
    // Green's area and the fillet's flux run the same way round.
    return std::fabs(top * area + (area < 0 ? -flux : flux));
}

// The top edge of the star prisms (periodic profiles, five points at radii
// 1 and 0.45 by turns, or four at 1 and 0.4; height 2) filleted at radius
// 0.04, the whole model scaled by 0.01, 1 and 30 with the fitting tolerance
// scaled alike: every fillet valid and closed round the edge, the filleted
// prism's volume the same at every scale (a cube of the scale) and equal to
// the prism's less what the ball cuts away. That is the corner's spandrel,
// r^2 (1 - pi/4), swept along the edge: by Pappus, over the profile's
// length less 2 pi times the spandrel's centroid's distance from the side,
// r (10 - 3 pi) / (3 (4 - pi)), the profile turning once round (the ball's
// radius is below the sharpest tip's radius of curvature).
TEST(nk_fillet, StarPrismEdgeTheSameAtEveryScale)
{
    NkStart();
    for (int shape : {booltable::kStar4Shape, booltable::kStarShape}) {
        const booltable::Profile p = booltable::PeriodicProfile(booltable::ShapePoints(shape), 0);
        const double r = 0.04, area = std::fabs(booltable::SignedArea(p)), L = ProfileLength(p);
        const double spandrel = r * r * (1 - M_PI / 4), xbar = r * (10 - 3 * M_PI) / (3 * (4 - M_PI));
        const double cut = spandrel * (L - 2 * M_PI * xbar), want = 2 * area - cut;
        double at1 = 0;
        for (double scale : {1.0, 0.01, 30.0}) {
            SCOPED_TRACE(::testing::Message() << "shape " << shape << ", scale " << scale);
            NK_SHELL* sh = booltable::ProfilePrism(p, 0, 2);
            ASSERT_NE(sh, nullptr);
            const double M[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1};
            ASSERT_EQ(nk_xform4(sh, M), 0);
            // The creased edge round the top: the edge at z = 2.
            NK_TEDGE* top = nullptr;
            NK_FACE* f = sh->face0;
            do {
                NK_TEDGE* te = f->bnd0->te0;
                do {
                    double dom[2], P[3];
                    if (te->edge && nk_domain(te->edge, dom) == 0 && nk_eval1_0(dom[0], te->edge, P) >= 0 &&
                        std::fabs(P[2] - 2 * scale) < 1e-9 * scale)
                        top = te;
                    te = te->next;
                } while (te != f->bnd0->te0);
                f = f->next;
            } while (f != sh->face0);
            ASSERT_NE(top, nullptr);
            const double tol = 1e-5 * scale;
            void* out = nullptr;
            ASSERT_EQ(nk_fillet_edge(top, r * scale, 0, tol, 1, &out), 0);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(nk_check(out), 0);
            bool closed = false;
            const double v =
                FilletedPrismVolume(FilletFaces(out), 2 * scale, 10 * tol, &closed) / (scale * scale * scale);
            EXPECT_TRUE(closed);
            if (scale == 1.0)
                at1 = v;
            EXPECT_NEAR(v, at1, 1e-8 * want);
            EXPECT_NEAR(v, want, 1e-3 * cut);
            nk_free(&out);
            nk_free((void**)&sh);
        }
    }
}

}  // namespace nk_fillet_test
