// A fixed sample of the seeded sweep of the boolean commands' operations
// (tools/bool_sweep.cpp, `make sweep`): every family of the tables (of the
// groups of tangent circles, rims, double points and spline solids those
// the sweep answers right throughout today, and a few of the groups swept
// wide, at the seed they were built with), turned and moved at random
// from the sweep's seed and each solid turned in its own frame, at one
// scale and one offset from its exact contact each (the two varied over
// the families so that the sample meets every scale and offset), through
// union, intersection and difference. No operation may answer a wrong solid: a volume off the
// family's closed form, a result failing the kernel's check or not closed,
// a part where no cavity is. A refusal where one shell is the answer fails
// too, but for the cases listed below as still refused today (tangent
// contacts being mended), which are reported only.
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_families.h"
#include "tests/support/bool_families_profiles.h"
#include "tests/support/bool_sweep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace gi_bool_sweep_test {

using namespace booltable;

namespace {

const uint64_t kSeed = 125;
// The groups swept wide are sampled at the seed they were built with.
const uint64_t kWideSeed = 132;

// Refused where one shell is the answer, on the code of today: a refusal
// of these is reported, not failed; an answer must be right. A case
// refused again is named here with its reason.
const std::vector<std::string> kKnownRefusals = {
    // The capsule with the ball's poles off the cylinder's axis (turned in
    // its own frame): the tangent crossing along the end circle is not
    // traced.
    "g1:0.03:0:0:bi",
    "g1:0.03:0:0:bd",
    // A ball 1e-6 of its size too big for a torus's hole, centred in it:
    // no move makes the contact along the inner equator exact, and the
    // ball grown onto it would change the answer by its whole area times
    // the hair.
    "c2:30:0:+1e-6:bd",
};

// The sample's case of family i of group g and operation op.
SweepCase SampleCase(int g, int i, int op)
{
    const Family& f = kFamilyGroups[g].family(i);
    double e = kSweepOffsets[(2 * i + g) % 7];
    if (f.nonnegative)
        e = std::fabs(e);
    const double scale = kFamilyGroups[g].wide ? kWideScales[(i + g) % 5] : kSweepScales[(i + g) % 3];
    return SweepCase{g, i, scale, 0, e, op, true};
}

// A test's families: a group's letter (all of them) or a letter and an
// index (that family).
class SweepSample : public testing::TestWithParam<const char*> {};

TEST_P(SweepSample, NoWrongSolid)
{
    NkStart();
    const int was = nk_q_check_on();
    nk_check_on();
    const std::string id = GetParam();
    int g = 0;
    while (g < kGroupCount && kFamilyGroups[g].letter != id[0])
        ++g;
    ASSERT_LT(g, kGroupCount) << id;
    const int one = id.size() > 1 ? std::stoi(id.substr(1)) : -1;
    for (int i = 0; i < kFamilyGroups[g].count; ++i) {
        if (one >= 0 && i != one)
            continue;
        const Family& f = kFamilyGroups[g].family(i);
        for (int op = 0; op < 3; ++op) {
            const SweepCase c = SampleCase(g, i, op);
            const std::string name = SweepCaseName(c);
            const uint64_t seed = kFamilyGroups[g].wide ? kWideSeed : kSeed;
            const Outcome o = RunSweepCase(seed, c);
            const bool known = std::find(std::begin(kKnownRefusals), std::end(kKnownRefusals), name) !=
                               std::end(kKnownRefusals);
            const bool refused = o.verdict == kRefused || o.verdict == kFailedCheck;
            if (known && refused)
                std::printf("%s (%s): refused, code %d (known)\n", name.c_str(), f.name, o.code);
            else if (known)
                std::printf("%s (%s): answered, no longer refused\n", name.c_str(), f.name);
            EXPECT_TRUE(o.verdict == kRightSolid || o.verdict == kRightRefusal || (known && refused))
                << name << " (" << f.name << "): code " << o.code << (o.part ? ", a part" : "")
                << ", volume " << o.volume << " for " << o.want << ", check " << o.check
                << (o.check >= 0 && !o.closed ? ", not closed" : "") << " (bool_sweep --seed " << seed
                << " --case " << name << ")";
        }
    }
    if (!was)
        nk_check_off();
}

// x mapped by the 4 x 4 row-major M.
void Map(const double M[16], const double* x, double* y)
{
    for (int i = 0; i < 3; ++i)
        y[i] = M[4 * i] * x[0] + M[4 * i + 1] * x[1] + M[4 * i + 2] * x[2] + M[4 * i + 3];
}

double Dist(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Whether the own turns drawn for sh map each point of pts onto one of
// them, and how many different turns the draws give.
int TurnsKeeping(NK_SHELL* sh, const std::vector<std::array<double, 3>>& pts)
{
    const Frame f = FrameOf(sh);
    std::vector<std::vector<double>> seen;
    for (int k = 0; k < 96; ++k) {
        const double u[4] = {(k % 48 + 0.5) / 48, k < 48 ? 0.25 : 0.75, (k * 7 % 96 + 0.5) / 96, 0.5};
        double M[16];
        OwnTurnMatrix(f, u, M);
        for (const auto& p : pts) {
            double q[3];
            Map(M, p.data(), q);
            double best = 1e300;
            for (const auto& r : pts)
                best = std::min(best, Dist(q, r.data()));
            EXPECT_LT(best, 1e-12) << "point " << p[0] << " " << p[1] << " " << p[2] << ", draw " << k;
        }
        std::vector<double> m(M, M + 16);
        for (double& x : m)
            x = std::round(x * 1e9) / 1e9;
        if (std::find(seen.begin(), seen.end(), m) == seen.end())
            seen.push_back(m);
    }
    return (int)seen.size();
}

std::vector<std::array<double, 3>> Corners(const double* lo, const double* hi)
{
    std::vector<std::array<double, 3>> c;
    for (int k = 0; k < 8; ++k)
        c.push_back({k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]});
    return c;
}

// The own turns the builders declare keep each shape: a box's corners go
// to corners (a box of three sizes has 4 such turns, of two equal sizes 8,
// a cube 24), also for a box placed by a turn afterwards; a cylinder's and
// a torus's end or rim circles go to theirs (swapped by the flips), a
// cone's apex stays put, a ball's centre stays and its points keep their
// distance, a prism of a profile of five points turns by fifths only.
TEST(SweepOwnTurns, KeepTheShape)
{
    NkStart();
    const struct {
        double lo[3], size[3];
        int turns;
    } boxes[] = {{{0, 0, 0}, {1, 2, 3}, 4}, {{1, -2, 0.5}, {2, 2, 1}, 8}, {{-1, 0, 0}, {1.5, 1.5, 1.5}, 24}};
    for (const auto& b : boxes) {
        NK_SHELL* sh = Box(b.lo[0], b.lo[1], b.lo[2], b.size[0], b.size[1], b.size[2]);
        ASSERT_NE(sh, nullptr);
        const double hi[3] = {b.lo[0] + b.size[0], b.lo[1] + b.size[1], b.lo[2] + b.size[2]};
        EXPECT_EQ(TurnsKeeping(sh, Corners(b.lo, hi)), b.turns) << b.size[0] << " " << b.size[1] << " " << b.size[2];
        nk_free((void**)&sh);
    }
    // The square prism of the edges' families, a box turned by 45 degrees
    // about z: its frame turned with it.
    NK_SHELL* diamond = Diamond(1, 0, 1);
    ASSERT_NE(diamond, nullptr);
    std::vector<std::array<double, 3>> dc;
    for (const double z : {0.0, 1.0})
        for (const auto& xy : {std::array<double, 2>{1, 0}, {2, 1}, {1, 2}, {0, 1}})
            dc.push_back({xy[0], xy[1], z});
    EXPECT_EQ(TurnsKeeping(diamond, dc), 8);
    nk_free((void**)&diamond);

    // Rims as eight points each: a turn about the axis moves them along
    // the rim, so they are checked by their distances instead.
    const double A[3] = {1, 2, 0}, B[3] = {1, 2, 3};
    NK_SHELL* cyl = Cylinder(A, B, 0.5);
    NK_SHELL* cone = Cone(A, B, 0.5, 0);
    const double C[3] = {0.3, -0.2, 0.1};
    NK_SHELL* ball = Ball(C, 0.7);
    NK_SHELL* torus = Torus(0.5, 0.5, 1, 1, 0.3);
    ASSERT_TRUE(cyl && cone && ball && torus);
    int flipped = 0;
    for (int k = 0; k < 64; ++k) {
        const double u[4] = {(k + 0.5) / 64, (k * 5 % 64 + 0.5) / 64, (k * 11 % 64 + 0.5) / 64, 0.5};
        double M[16], p[3], q[3];
        // The cylinder: its axis's ends go to its ends, a rim point to a
        // point at the radius from the axis.
        OwnTurnMatrix(FrameOf(cyl), u, M);
        Map(M, A, p);
        const bool swap = Dist(p, B) < 1e-12;
        flipped += swap;
        EXPECT_TRUE(swap || Dist(p, A) < 1e-12) << k;
        const double rim[3] = {1.5, 2, 0};
        Map(M, rim, q);
        EXPECT_NEAR(q[2], swap ? 3 : 0, 1e-12);
        EXPECT_NEAR(std::hypot(q[0] - 1, q[1] - 2), 0.5, 1e-12);
        // The cone: its apex stays.
        OwnTurnMatrix(FrameOf(cone), u, M);
        Map(M, B, p);
        EXPECT_LT(Dist(p, B), 1e-12) << k;
        Map(M, rim, q);
        EXPECT_NEAR(q[2], 0, 1e-12);
        // The ball: any turn about its centre.
        OwnTurnMatrix(FrameOf(ball), u, M);
        Map(M, C, p);
        EXPECT_LT(Dist(p, C), 1e-12);
        const double on[3] = {1.0, -0.2, 0.1};
        Map(M, on, q);
        EXPECT_NEAR(Dist(q, C), 0.7, 1e-12);
        // The torus: its spine circle (about (0.5, 0.5) at z = 1) stays.
        OwnTurnMatrix(FrameOf(torus), u, M);
        const double spine[3] = {1.5, 0.5, 1};
        Map(M, spine, q);
        EXPECT_NEAR(q[2], 1, 1e-12);
        EXPECT_NEAR(std::hypot(q[0] - 0.5, q[1] - 0.5), 1, 1e-12);
    }
    EXPECT_GT(flipped, 0);
    EXPECT_LT(flipped, 64);
    for (NK_SHELL* sh : {cyl, cone, ball, torus})
        nk_free((void**)&sh);

    // The wavy prism (five points, from z = 0 to 2): its points stay at
    // the points' angles, multiples of 72 degrees, at z = 0 or 2.
    NK_SHELL *prism = nullptr, *box = nullptr;
    FreeFormFamily(3).make(0, &prism, &box);
    ASSERT_NE(prism, nullptr);
    std::vector<std::array<double, 3>> tips;
    for (int k = 0; k < 5; ++k)
        for (const double z : {0.0, 2.0})
            tips.push_back({std::cos(0.4 * kPi * k), std::sin(0.4 * kPi * k), z});
    EXPECT_EQ(TurnsKeeping(prism, tips), 10);
    nk_free((void**)&prism);
    nk_free((void**)&box);
}

// The polygon of the profile on n points a span, clipped by the convex
// polygon K (counter-clockwise) in turn along each edge: its area, a
// second way to the spline families' areas, to the square of the step
// (some 1e-5 at 150 points).
double ClippedPolyline(const Profile& p, const std::vector<Pt>& K, int n = 150)
{
    std::vector<Pt> poly;
    const int spans = (int)p.breaks.size() - 1;
    for (int k = 0; k < spans * n; ++k)
        poly.push_back(PointAt(p, (double)k / (spans * n)));
    for (size_t e = 0; e < K.size(); ++e) {
        const Pt A = K[e], B = K[(e + 1) % K.size()];
        const auto side = [&](const Pt& q) { return (B[0] - A[0]) * (q[1] - A[1]) - (B[1] - A[1]) * (q[0] - A[0]); };
        std::vector<Pt> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Pt a = poly[(i + poly.size() - 1) % poly.size()], b = poly[i];
            const double sa = side(a), sb = side(b);
            if ((sa >= 0) != (sb >= 0))
                out.push_back({a[0] + (b[0] - a[0]) * sa / (sa - sb), a[1] + (b[1] - a[1]) * sa / (sa - sb)});
            if (sb >= 0)
                out.push_back(b);
        }
        poly = out;
    }
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Pt a = poly[(i + poly.size() - 1) % poly.size()], b = poly[i];
        area += (a[0] * b[1] - a[1] * b[0]) / 2;
    }
    return area;
}

std::vector<Pt> Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

std::vector<Pt> CircleGon(const Pt& C, double r, int n = 300)
{
    std::vector<Pt> K;
    // The polygon of the same area as the circle.
    const double R = r * std::sqrt(2 * kPi / (n * std::sin(2 * kPi / n)));
    for (int k = 0; k < n; ++k)
        K.push_back({C[0] + R * std::cos(2 * kPi * k / n), C[1] + R * std::sin(2 * kPi * k / n)});
    return K;
}

// The area the slot's region (clamped at point 7) has in common with
// itself moved by (0.999, 0.025), worked out apart from the tables: by
// scanlines across the two sides that meet, each side's x at a height
// found on the spline by bisection, integrated by Gauss-Legendre's rule
// between the heights where the integrand bends.
const double kPressedSlots = 9.68726149041e-4;

// The area two profiles' regions have in common by scanlines: each
// profile's polygon on n points a span, crossed by m lines across the
// heights both reach (the midpoint rule), the runs inside each (even-odd)
// intersected. A second way to AreaInProfile, to about 1e-6 of the area of
// a region 1e-3 thin (its sides straight or bending slowly there).
double ScannedInCommon(const Profile& p, const Profile& q, int n = 2000, int m = 20000)
{
    const auto polygon = [n](const Profile& c) {
        std::vector<Pt> poly;
        const int spans = (int)c.breaks.size() - 1;
        for (int k = 0; k < spans * n; ++k)
            poly.push_back(PointAt(c, (double)k / (spans * n)));
        return poly;
    };
    const std::vector<Pt> P = polygon(p), Q = polygon(q);
    const auto heights = [](const std::vector<Pt>& poly, double* lo, double* hi) {
        for (const Pt& v : poly) {
            *lo = std::min(*lo, v[1]);
            *hi = std::max(*hi, v[1]);
        }
    };
    double plo = 1e300, phi = -1e300, qlo = 1e300, qhi = -1e300;
    heights(P, &plo, &phi);
    heights(Q, &qlo, &qhi);
    const double lo = std::max(plo, qlo), hi = std::min(phi, qhi);
    if (!(hi > lo))
        return 0;
    const double dy = (hi - lo) / m;
    // Line k at height lo + (k + 0.5) dy: where each edge crosses it (the
    // edge's lower end in, its upper end out).
    const auto crossings = [&](const std::vector<Pt>& poly) {
        std::vector<std::vector<double>> xs(m);
        for (size_t i = 0; i < poly.size(); ++i) {
            const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
            const double y0 = std::min(a[1], b[1]), y1 = std::max(a[1], b[1]);
            const int k0 = std::max(0, (int)std::ceil((y0 - lo) / dy - 0.5));
            const int k1 = std::min(m - 1, (int)std::ceil((y1 - lo) / dy - 0.5) - 1);
            for (int k = k0; k <= k1; ++k) {
                const double y = lo + (k + 0.5) * dy;
                xs[k].push_back(a[0] + (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]));
            }
        }
        for (auto& x : xs)
            std::sort(x.begin(), x.end());
        return xs;
    };
    const auto xp = crossings(P), xq = crossings(Q);
    double area = 0;
    for (int k = 0; k < m; ++k) {
        const auto &a = xp[k], &b = xq[k];
        for (size_t i = 0, j = 0; i + 1 < a.size() && j + 1 < b.size();) {
            area += std::max(0.0, std::min(a[i + 1], b[j + 1]) - std::max(a[i], b[j])) * dy;
            if (a[i + 1] < b[j + 1])
                i += 2;
            else
                j += 2;
        }
    }
    return area;
}

// The spline families' volumes: the profiles' areas within rectangles and
// discs against the clipped polygons of the curves, periodic and clamped
// (whose corner is the point it starts at); the clamped profile through
// its first point; slices within circles of a varying radius against
// Simpson's rule over the areas; the volume two balls share against its
// closed form; a turned profile whole and above a height below it; two
// profiles' regions in common against scanlines of their polygons.
TEST(SweepProfiles, VolumesAgreeWithSecondWays)
{
    for (int shape = 0; shape < kShapeCount; ++shape)
        for (const bool clamped : {false, true}) {
            const Profile p = clamped ? ClampedProfile(ShapePoints(shape), 3) : PeriodicProfile(ShapePoints(shape), 3);
            const std::string name = std::to_string(shape) + (clamped ? " clamped" : " periodic");
            const double whole = SignedArea(p);
            EXPECT_GT(whole, 0.5) << name;
            // The polygons fall short of the curves by some 1e-5.
            EXPECT_NEAR(ClippedPolyline(p, Rect(-9, -9, 9, 9)), whole, 5e-5) << name;
            EXPECT_NEAR(AreaInPolygon(p, Rect(-0.3, -0.4, 0.7, 0.9)), ClippedPolyline(p, Rect(-0.3, -0.4, 0.7, 0.9)),
                        5e-5)
                << name;
            // A half-plane and its complement make the whole.
            EXPECT_NEAR(AreaInPolygon(p, Rect(-9, -9, 0.21, 9)) + AreaInPolygon(p, Rect(0.21, -9, 9, 9)), whole, 1e-12)
                << name;
            const Pt C = PointAt(p, 0.37);
            EXPECT_NEAR(AreaInDisc(p, C, 0.35), ClippedPolyline(p, CircleGon(C, 0.35)), 5e-5) << name;
            EXPECT_NEAR(AreaInDisc(p, {0, 0}, 9), whole, 1e-12) << name;
            if (clamped) {
                const Pt Q = PointAt(p, 0);
                EXPECT_NEAR(Q[0], ShapePoints(shape)[3][0], 1e-15) << name;
                EXPECT_NEAR(Q[1], ShapePoints(shape)[3][1], 1e-15) << name;
            }
            if (shape == (clamped ? kFlatSided : kStarShape)) {
                const auto rho = [](double z) { return 0.2 + 0.3 * z; };
                const double slices = SlicesInDiscs(p, C, rho, 0, 1);
                EXPECT_NEAR(slices, Simpson([&](double z) { return AreaInDisc(p, C, rho(z)); }, 0, 1, 60), 1e-5)
                    << name;
            }
        }
    // The boxes over a clamped profile's corner as the capped prisms' family
    // draws them, about the corner and with an edge through it, from every
    // starting point: the middle of the box's far side is at the corner's
    // height, so a ray from it along x runs through the corner, where the
    // curve's domain ends and starts again.
    for (int shape = 0; shape < kShapeCount; ++shape)
        for (int start = 0; start < (int)ShapePoints(shape).size(); ++start) {
            const Profile p = ClampedProfile(ShapePoints(shape), start);
            const Pt Q = PointAt(p, 0);
            for (const double x0 : {Q[0] - 0.4, Q[0], Q[0] - 0.8}) {
                const std::vector<Pt> K = Rect(x0, Q[1] - 0.75, x0 + 0.8, Q[1] + 0.75);
                EXPECT_NEAR(AreaInPolygon(p, K), ClippedPolyline(p, K), 5e-5)
                    << "shape " << shape << " from point " << start << " box from x " << x0 - Q[0];
            }
        }
    double y0 = 0, y1 = 0;
    ASSERT_TRUE(FlatSide(PeriodicProfile(ShapePoints(kFlatSided), 4), 0.5, &y0, &y1));
    EXPECT_NEAR(y0, -0.5, 1e-15);
    EXPECT_NEAR(y1, 0.5, 1e-15);
    EXPECT_FALSE(FlatSide(PeriodicProfile(ShapePoints(kStarShape), 0), 1, &y0, &y1));

    // Balls of radius 1 with centres 0.6 apart share pi (4 + 0.6) 1.4^2 / 12.
    EXPECT_NEAR(CommonVolume(TurnedBall(1, 0), TurnedBall(1, 0.6)), kPi * 4.6 * 1.96 / 12, 1e-13);
    const Turned vase = TurnedProfile(VaseProfile(), 1, 0);
    EXPECT_NEAR(vase.volume(vase.z0, vase.z1), PolesVolume(VaseProfile()), 1e-13);
    EXPECT_NEAR(CommonVolume(vase, TurnedProfile(VaseProfile(), 1, 0)), PolesVolume(VaseProfile()), 1e-13);
    const Profile ring = PeriodicProfile(ShapePoints(kWavyShape), 0);
    const Profile moved = Mapped(ring, [](const Pt& q) { return Pt{q[0] + 2, q[1]}; });
    // Pappus: the area times the path of its centroid (x = 2 by symmetry).
    EXPECT_NEAR(RingVolume(moved), 2 * kPi * 2 * SignedArea(ring), 1e-12);
    EXPECT_NEAR(RingAbove(moved, -5), RingVolume(moved), 1e-12);

    // Two profiles' regions in common: a star over the wavy profile moved
    // (their curves crossing many times), and the slot's flat sides pressed 1e-3 into each
    // other, the short side clamped at its corner so that it runs on past
    // the long side's straight stretch, where that curve stays within the
    // depth for a while yet.
    const Profile star = PeriodicProfile(ShapePoints(kStarShape), 2);
    const Profile wavy =
        Mapped(PeriodicProfile(ShapePoints(kWavyShape), 0), [](const Pt& q) { return Pt{q[0] + 0.3, q[1] - 0.2}; });
    EXPECT_NEAR(AreaInProfile(star, wavy), ScannedInCommon(star, wavy), 1e-5);
    EXPECT_NEAR(AreaInProfile(wavy, star), AreaInProfile(star, wavy), 1e-12);
    const Profile slot = ClampedProfile(ShapePoints(kSlotShape), 7);
    const Profile pressed = Mapped(slot, [](const Pt& q) { return Pt{q[0] + 0.999, q[1] + 0.025}; });
    const double thin = AreaInProfile(pressed, slot);
    EXPECT_NEAR(thin, ScannedInCommon(pressed, slot), 1e-5 * thin);
    EXPECT_NEAR(thin, kPressedSlots, 1e-9 * thin);
    // Apart, nothing in common; one inside the other, the inner one whole.
    EXPECT_EQ(AreaInProfile(slot, Mapped(slot, [](const Pt& q) { return Pt{q[0] + 1.001, q[1]}; })), 0);
    const Profile inner = Mapped(star, [](const Pt& q) { return Pt{0.3 * q[0], 0.3 * q[1]}; });
    EXPECT_NEAR(AreaInProfile(inner, wavy), SignedArea(inner), 1e-12);
}

// The kernel's check on and the families drawn as u while it lives; the
// draws and the check put back after.
struct Drawn {
    int was;
    explicit Drawn(const double* u) : was(nk_q_check_on())
    {
        nk_check_on();
        SetVariantDraws(u);
    }
    ~Drawn()
    {
        const double none[kVariantDraws] = {};
        SetVariantDraws(none);
        if (!was)
            nk_check_off();
    }
    Drawn(const Drawn&) = delete;
    Drawn& operator=(const Drawn&) = delete;
};

// Every operation of f at each scale (turned and moved) and offset, judged
// against w (exact: the answers at the exact position); right(op, verdict)
// tells the verdicts taken as right.
void ExpectCases(const Family& f, const Want& w, const Want& exact, std::initializer_list<double> scales,
                 std::initializer_list<double> offsets, const std::function<bool(int, Verdict)>& right)
{
    for (const double s : scales) {
        double M[16];
        PlacingMatrix({s, true}, M);
        for (const double d : offsets)
            for (int op = 0; op < 3; ++op) {
                const Outcome o = RunCase(f, w, exact, d, op, s, M);
                EXPECT_TRUE(right(op, (Verdict)o.verdict))
                    << "scale " << s << " offset " << d << " " << OpName(op) << ": verdict " << o.verdict
                    << ", code " << o.code << ", volume " << o.volume << " for " << o.want;
            }
    }
}

bool SolidRight(int, Verdict v)
{
    return v == kRightSolid;
}

// The slot prisms of the family of flat sides shared, pressed 1e-3 into
// each other (clamped at point 7, the second moved by 0.025 along the
// side), through the three operations at scales 1 and 30, turned and
// moved: right against the area in common worked out apart from the
// tables.
TEST(SweepProfiles, PressedFlatSidesAnswerRight)
{
    NkStart();
    const double u[kVariantDraws] = {0, 0.9, 0.556, 0.75, 0, 0};
    const Drawn drawn(u);
    const Family& f = LyingFamily(2);
    ASSERT_STREQ(f.name, "flat spline sides shared");
    const double v = SignedArea(ClampedProfile(ShapePoints(kSlotShape), 7)), i = 0.6 * kPressedSlots;
    const Want w = {{2 * v - i, i, v - i}, false};
    EXPECT_NEAR(f.want(-1e-3).v[1], i, 1e-9 * i);
    ExpectCases(f, w, f.want(0), {1.0, 30.0}, {-1e-3}, SolidRight);
}

// The same family placed as the seeded sweep places it, some 50 to 120
// from the origin at scales 30 and 100: the edge where the two sides
// cross, a straight line whose fit deviates from its surfaces by the
// rounding of those coordinates alone (up to 7e-14), is exact, not a
// tolerance the kernel's check could not meet.
TEST(SweepProfiles, PressedFlatSidesFarOut)
{
    NkStart();
    ExpectRightSolids(133, {"s2:30:1:-1e-3:bi", "s2:100:0:-1e-3:bu"}, true);
}

// The same prisms with the second's short flat side lying on the first's
// long one (at the contact and within the tolerance either way): their
// side faces share a patch that ends inside both where the second's
// spline bends away, so no edge bounds it there, and the edges running
// into it met the other face tangentially at its end. The difference
// is the first solid whole, which the second only touches.
TEST(SweepProfiles, FlatSidesSharedDifference)
{
    NkStart();
    ExpectRightSolids(133, {"s2:0.01:0:0:bd", "s2:0.03:0:-1e-6:bd", "s2:1:0:0:bd", "s2:1:0:+1e-9:bd",
                            "s2:1:0:-1e-9:bd", "s2:100:0:+1e-9:bd"},
                      true);
}

// The union of the same prisms touching, at scales 0.01 to 100: the sides
// share the patch, the second's side bending away along a knot line at
// one end of its straight span and ending at its surface's seam at the
// other (the variant seed 150 draws). The union is both solids whole.
TEST(SweepProfiles, FlatSidesSharedUnion)
{
    NkStart();
    ExpectRightSolids(150, {"s2:0.01:0:0:bu", "s2:1:0:0:bu", "s2:30:0:0:bu", "s2:100:0:0:bu"}, true);
}

// The same union where the first's straight stretch runs on past the
// second's side into knot spans that bend away beyond it (seeds 132 and
// 133 draw it): split only where the faces part, the first's curved pieces
// keep a flat stretch that the second's bending side leaves as a cube,
// within the tolerance over a band, and the two met in scraps of tangent
// contact there; split also where the straight stretch ends, the union is
// both solids whole.
TEST(SweepProfiles, FlatSidesSharedUnionPastTheStraightStretch)
{
    NkStart();
    ExpectRightSolids(132, {"s2:1:0:0:bu"}, true);
    ExpectRightSolids(133, {"s2:0.03:0:0:bu"}, true);
}

// The same union with the slot clamped at a corner at one end of its short
// straight side (seeds 145, 160 and 161 draw it): the second's flat span
// runs from its knot line, where its side bends away within the patch,
// past the end of the first's straight stretch, where the first's side
// bends away under it, to the corner beyond. The knot line still parts the
// faces though the flat strip beside it leaves the first before its far
// end; split there and where the first's stretch ends, the union is both
// solids whole, at the contact and pressed by 1e-9.
TEST(SweepProfiles, FlatSidesSharedUnionClampedAtTheCorner)
{
    NkStart();
    ExpectRightSolids(160, {"s2:0.01:0:0:bu", "s2:1:0:0:bu", "s2:1:0:-1e-9:bu", "s2:100:0:0:bu"}, true);
    ExpectRightSolids(161, {"s2:0.03:0:-1e-9:bu", "s2:30:0:0:bu"}, true);
}

// The same prisms pressed into each other by 1e-9 and 1e-6 of the size,
// far under the tolerance, at scales 1 to 100, as the sweep places them:
// the sides' flat spans lie a hair across each other, a sliver the kernel
// cannot cut, and the command moves the second onto the exact contact.
// The union is both solids whole less the sliver, the difference the
// first less it.
TEST(SweepProfiles, FlatSidesSharedPressedUnion)
{
    NkStart();
    ExpectRightSolids(132, {"s2:1:0:-1e-9:bu", "s2:100:0:-1e-6:bu", "s2:30:0:-1e-9:bd"}, true);
    ExpectRightSolids(245, {"s2:30:0:-1e-6:bu"}, true);
}

// The same with the slot periodic (the draw of seed 132), turned and
// moved without the solids' own turns: every operation right, the
// intersection (a sliver under the tolerance) refused or answered.
TEST(SweepProfiles, FlatSidesSharedPressedDrawn)
{
    NkStart();
    const double u[kVariantDraws] = {0, 0.3, 0.55, 0.03, 0, 0};
    const Drawn drawn(u);
    const Family& f = LyingFamily(2);
    ASSERT_STREQ(f.name, "flat spline sides shared");
    const auto right = [](int op, Verdict v) { return v == kRightSolid || (op == 1 && v == kRightRefusal); };
    ExpectCases(f, f.want(-1e-9), f.want(0), {1.0}, {-1e-9}, right);
    ExpectCases(f, f.want(-1e-6), f.want(0), {30.0}, {-1e-6}, right);
}

// The same union at scales 0.01 and 0.03, at the contact and pressed 1e-6
// (seeds 132 and 246): the second's knot line, where its side bends away,
// splits the first's side along the first's own parameter line through the
// foot of the knot line on it, and the edge it crosses there ends on the
// knot line only as closely as that foot was found. Found a fixed distance
// short of the exact foot, on solids this small the vertex lay some
// billionths of the parameters off the knot line, and the first's edge,
// tangent to the bending side there, read as running along it into the
// vertex from a point no edge bounds.
TEST(SweepProfiles, FlatSidesSharedUnionSmall)
{
    NkStart();
    ExpectRightSolids(132, {"s2:0.01:0:0:bu"}, true);
    ExpectRightSolids(246, {"s2:0.01:0:-1e-6:bu", "s2:0.03:0:0:bu", "s2:0.03:0:-1e-6:bu"}, true);
}

// The same prisms pressed 1e-6 of their size into each other at scales 30
// and 100, past the tolerance there: the second's side leaves the first's
// as a cube beyond its straight span, so each edge running along the sheet
// they share crosses the other side at a small angle (about 1.5e-4), once
// at each end of the sheet, one of them beside the second's seam. The
// union and the difference are right.
TEST(SweepProfiles, FlatSidesPressedPastTheTolerance)
{
    NkStart();
    ExpectRightSolids(132, {"s2:30:0:-1e-6:bu", "s2:30:0:-1e-6:bd", "s2:100:0:-1e-6:bu", "s2:100:0:-1e-6:bd"},
                      true);
    ExpectRightSolids(245, {"s2:30:0:-1e-6:bu", "s2:100:0:-1e-6:bd"}, true);
}

// The union of the same prisms pressed by the tolerance itself (1e-6 at
// scale 1, seed 132): the sides lie that far apart over the shared patch,
// which every test of the faces to split must take alike as lying on each
// other, so that both are split where the second's side bends away. The
// union is both solids whole, within the tolerance.
TEST(SweepProfiles, FlatSidesPressedByTheTolerance)
{
    NkStart();
    ExpectRightSolids(132, {"s2:1:0:-1e-6:bu"}, true);
}

// The union of the same prisms, periodic, pressed 1e-9 and 1e-6 at scale 1
// (seed 204): moved onto the contact and split where the second's side
// leaves the first's, the first's piece beyond that line is a plane, and
// the second's piece there bends away from it as a cube, within the
// tolerance over a narrow band. The second's edge across that band only
// touches the plane: no knot cell of its side lies on it there. Read as
// lying on it, the pair was cut as faces sharing a region no edge bounds,
// and the union refused. It is both solids whole.
TEST(SweepProfiles, FlatSidesSharedUnionBesideAFlatPiece)
{
    NkStart();
    ExpectRightSolids(204, {"s2:1:0:-1e-9:bu", "s2:1:0:-1e-6:bu"}, true);
}

// The union of the same prisms at the contact and pressed into it (seeds
// 145, 170 and 243, the slot clamped at a corner or periodic): split where
// a side leaves the other's flat span, the bending piece stays within the
// tolerance of the other's plane piece over a narrow band beside that line,
// and an edge from a vertex on the line runs along the band and leaves it
// a little way on. There the faces only touch; read as a crossing lost,
// the union refused. It is both solids whole.
TEST(SweepProfiles, FlatSidesSharedUnionLeavingTheBand)
{
    NkStart();
    ExpectRightSolids(145, {"s2:1:0:-1e-9:bu"}, true);
    ExpectRightSolids(170, {"s2:1:0:0:bu"}, true);
    ExpectRightSolids(243, {"s2:1:0:-1e-6:bu"}, true);
}

// A box pressed 1e-3 into the cap over the flat-sided profile's corner,
// placed about it (seed 135): the common area within the box's foot is the
// corner's region clipped, 0.338 of it, where the ray from the middle of
// the box's far side runs through the corner.
TEST(SweepProfiles, BoxOverTheCornerRight)
{
    NkStart();
    ExpectRightSolids(135, {"s3:1:0:-1e-3:bu", "s3:1:0:-1e-3:bi", "s3:100:0:-1e-3:bd"}, true);
}

// The wavy profile clamped at an inner point (radius 0.8, where the curve
// turns by under two degrees) and a box pressed 1e-3 into the cap with an
// edge through that point: the box's side then holds the side face's seam
// over the depth of the press, and crosses the cap from the cap's own
// corner, where its one closed edge ends and starts again from either side
// of the box's plane. The common part is the press times the profile's
// area within the box's foot, at scales 1, 30 and 100, turned and moved.
TEST(SweepProfiles, BoxEdgeThroughAnInnerCornerPressed)
{
    NkStart();
    const double u[kVariantDraws] = {0.3, 0, 0.35, 0.9, 0, 0};
    const Drawn drawn(u);
    const Family& f = LyingFamily(3);
    ASSERT_STREQ(f.name, "box on a cap at a profile's closing corner");
    const Profile p = ClampedProfile(ShapePoints(kWavyShape), 3);
    const Pt Q = PointAt(p, 0);
    ASSERT_NEAR(std::hypot(Q[0], Q[1]), 0.8, 1e-15);
    const double prism = 3 * SignedArea(p), i = 1e-3 * AreaInPolygon(p, Rect(Q[0], Q[1] - 0.75, Q[0] + 0.8, Q[1] + 0.75));
    EXPECT_GT(i, 0.2e-3);
    const Want w = {{prism + 1.8 - i, i, prism - i}, false};
    for (int op = 0; op < 3; ++op)
        EXPECT_NEAR(f.want(-1e-3).v[op], w.v[op], 1e-12 * w.v[op]) << OpName(op);
    ExpectCases(f, w, f.want(0), {1.0, 30.0, 100.0}, {-1e-3}, SolidRight);
}

// The slot clamped in the middle of its long straight side and a box on
// the cap with an edge through that point: the box's side lies in the
// plane of the prism's flat side, which ends at the side face's seam on
// one side (the curve bends away from the line at once after its start)
// and runs on as far as the box on the other. At the contact and 1e-6
// below it the box only touches the prism, on its cap and along its side:
// the union is both whole, the intersection none, the difference the
// prism, at scales 1 and 100, turned and moved.
TEST(SweepProfiles, BoxBesideTheSeamOfAFlatSide)
{
    NkStart();
    const double u[kVariantDraws] = {0.7, 0, 0.25, 0.9, 0, 0};
    const Drawn drawn(u);
    const Family& f = LyingFamily(3);
    const Profile p = ClampedProfile(ShapePoints(kSlotShape), 3);
    const Pt Q = PointAt(p, 0);
    ASSERT_EQ(Q[0], 0.5);
    ASSERT_EQ(Q[1], 0.5);
    const double prism = 3 * SignedArea(p);
    const Want w = {{prism + 1.8, kNone, prism}, false};
    for (const double d : {0.0, -1e-6})
        for (int op = 0; op < 3; ++op) {
            const double v = f.want(d).v[op];
            if (op == 1)
                EXPECT_TRUE(std::isnan(v)) << d;
            else
                EXPECT_NEAR(v, w.v[op], 1e-12 * w.v[op]) << d << " " << OpName(op);
        }
    ExpectCases(f, w, w, {1.0, 100.0}, {0.0, -1e-6},
                [](int, Verdict v) { return v == kRightSolid || v == kRightRefusal; });
}

// The flat-sided profile clamped at a corner where its straight side ends
// and a box on the cap with an edge through that point, lying beside the
// straight side: the prism's side face lies in the plane of the box's
// side along the straight stretch and turns away from it at once on the
// seam's other side. At the contact and 1e-6 below it the box only
// touches the prism: the union is both whole, the intersection none, the
// difference the prism, at scales 0.01, 1 and 100, turned and moved.
TEST(SweepProfiles, BoxBesideTheClosingCornerOfAStraightSide)
{
    NkStart();
    const double u[kVariantDraws] = {0.42, 0, 0.096, 0.84, 0, 0};
    const Drawn drawn(u);
    const Family& f = LyingFamily(3);
    const Profile p = ClampedProfile(ShapePoints(kFlatSided), DrawnStart((int)ShapePoints(kFlatSided).size()));
    const double prism = 3 * SignedArea(p);
    const Want w = {{prism + 1.8, kNone, prism}, false};
    for (const double d : {0.0, -1e-6})
        for (const int op : {0, 2})
            EXPECT_NEAR(f.want(d).v[op], w.v[op], 1e-12 * w.v[op]) << d << " " << OpName(op);
    ExpectCases(f, w, w, {0.01, 1.0, 100.0}, {0.0, -1e-6},
                [](int op, Verdict v) { return v == (op == 1 ? kRightRefusal : kRightSolid); });
}

// The same pressed 1e-3 into the cap, the flat-sided profile clamped where
// its straight side starts and the slot where its straight side ends: the
// box's side lies on the prism's flat span over a strip as deep as the
// press, bounded by the box's edges, the cap's edge and the side face's
// seam, where the profile turns away. The box still only touches the
// prism: the union is both whole, the intersection none, the difference
// the prism, at scales 0.01, 1 and 100, turned and moved.
TEST(SweepProfiles, BoxPressedBesideTheClosingCornerOfAStraightSide)
{
    NkStart();
    const struct {
        int shape;
        double u[kVariantDraws];
    } draws[] = {{kFlatSided, {0.42, 0, 0.096, 0.84, 0, 0}}, {kSlotShape, {0.7, 0, 0.31, 0.9, 0, 0}}};
    for (const auto& draw : draws) {
        const Drawn drawn(draw.u);
        const Family& f = LyingFamily(3);
        const std::vector<Pt>& pts = ShapePoints(draw.shape);
        const double prism = 3 * SignedArea(ClampedProfile(pts, DrawnStart((int)pts.size())));
        const Want w = {{prism + 1.8, kNone, prism}, false};
        for (const int op : {0, 2})
            EXPECT_NEAR(f.want(-1e-3).v[op], w.v[op], 1e-12 * w.v[op]) << draw.shape << " " << OpName(op);
        ExpectCases(f, w, w, {0.01, 1.0, 100.0}, {-1e-3},
                    [](int op, Verdict v) { return v == (op == 1 ? kRightRefusal : kRightSolid); });
    }
}

// A ball pressed into the turned vase's pole by less than the tolerance
// (1e-6 of the size at scale 0.03, 1e-9 at 30, seed 222 with the solids'
// own turns): within a band about the contact the surfaces lie within the
// tolerance of each other, and the intersection traced round it, joined to
// the stretch of the ball's seam lying in that band, once gave a solid of
// 6.8e-14 where the lens is 3.6e-17. A result nowhere thicker than the
// tolerance is no solid: the intersection is refused (or answered right),
// the difference is the vase less the lens; pressed by 1e-3 the lens is
// answered.
TEST(SweepProfiles, BallPressedUnderTheToleranceIntoAPole)
{
    NkStart();
    ExpectRightAnswers(222, {"s4:0.03:0:-1e-6:bi", "s4:0.03:0:-1e-6:bu", "s4:1:0:-1e-6:bi", "s4:30:0:-1e-9:bi"},
                       true);
    ExpectRightSolids(222, {"s4:0.03:0:-1e-6:bd", "s4:0.03:0:-1e-3:bi", "s4:30:0:-1e-9:bd"}, true);
}

std::string GroupName(const testing::TestParamInfo<const char*>& info)
{
    const std::string id = info.param;
    int g = 0;
    while (g < kGroupCount && kFamilyGroups[g].letter != id[0])
        ++g;
    std::string s = g < kGroupCount ? kFamilyGroups[g].name : "group";
    if (id.size() > 1)
        s += "_" + id;
    for (char& c : s)
        if (!std::isalnum((unsigned char)c))
            c = '_';
    return s;
}

// A suite per group: each short under the sanitizers (where a suite runs
// as one process). Of the groups of tangent circles, rims, double points
// and spline solids, the families whose cases here are answered right
// today (the others are refused in some of them: tori side by side, the
// slanted capsule, a rim on a torus, the star-like profile, whose planar
// face is not built, and stacked prisms sharing their sides; the sweep
// counts them all), the tangent circles in two suites.
static_assert(kGroupCount == 13);
INSTANTIATE_TEST_SUITE_P(Touching, SweepSample, testing::Values("t"), GroupName);
INSTANTIATE_TEST_SUITE_P(Near, SweepSample, testing::Values("n"), GroupName);
INSTANTIATE_TEST_SUITE_P(Holes, SweepSample, testing::Values("h"), GroupName);
INSTANTIATE_TEST_SUITE_P(Edges, SweepSample, testing::Values("e"), GroupName);
INSTANTIATE_TEST_SUITE_P(Rings, SweepSample, testing::Values("r"), GroupName);
INSTANTIATE_TEST_SUITE_P(Tangent, SweepSample, testing::Values("g"), GroupName);
INSTANTIATE_TEST_SUITE_P(TangentCircles, SweepSample, testing::Values("c1", "c2", "c4"), GroupName);
INSTANTIATE_TEST_SUITE_P(TangentCirclesMore, SweepSample, testing::Values("c3", "c5"), GroupName);
INSTANTIATE_TEST_SUITE_P(RimsAndDoublePoints, SweepSample, testing::Values("k0", "k1", "x0", "x1", "x2"),
                         GroupName);
INSTANTIATE_TEST_SUITE_P(FreeForm, SweepSample, testing::Values("f3", "f4", "f6"), GroupName);
// Of the groups swept wide, three families answered right here today
// whose volumes are quick to work out: a box on a cap at a profile's
// closing corner, a cylinder across a spline prism, a cylinder against a
// flat-sided prism (of the others, some are refused in these cases, and
// the slices of cones, balls and chains take seconds under the
// sanitizers).
INSTANTIATE_TEST_SUITE_P(WideSplines, SweepSample, testing::Values("s3", "s6", "p2"), GroupName);

}  // namespace

}  // namespace gi_bool_sweep_test
