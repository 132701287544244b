// Faces lying on straight or flat stretches of spline faces: the surface
// test that finds a free-form surface lying on another about a point, and
// the command layer's booleans of a vase (a profile straight at radius 0.8
// over two spans, turned about z) with a cylinder of that radius and with
// a copy of itself moved along its axis, of two flat-sided prisms sharing
// part of their flat sides, and of a cylinder whose cap lies on such a
// side (or a hair off it), as built and turned. Volumes from the profile's own integral (Pappus over the
// reference evaluator), which shares nothing with the kernel.
#include "gi/gi.h"
#include "kernel/boolean/nk_boolean.h"
#include "kernel/intersect/nk_pcrv.h"
#include "src/hr/hr_nurb.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_sweep.h"
#include "tests/support/bool_table.h"
#include "tests/support/deboor_ref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gi_bool_freeform_stretch_test {

namespace {

using booltable::kNone;

// The profile (radius, 0, height) from the axis at z = 0 to the axis at z
// = 2, clamped cubic; control points 2 .. 6 on x = 0.8 evenly spaced, so
// that spans 2 and 3 are the straight radius 0.8 from z = 0.6 to 1.4.
const double kVase[] = {0, 0, 0, 0.6, 0, 0, 0.8, 0, 0.2, 0.8, 0, 0.6, 0.8, 0, 1.0,
                        0.8, 0, 1.4, 0.8, 0, 1.8, 0.6, 0, 2.0, 0, 0, 2.0};
const int kCount = sizeof kVase / sizeof kVase[0] / 3;

std::vector<double> Knots()
{
    std::vector<double> k = {0, 0};
    for (int i = 2; i < kCount; ++i) k.push_back(i - 2);
    k.insert(k.end(), {double(kCount - 3), double(kCount - 3)});
    return k;
}

// The vase raised by dz, about the z axis, its radii widened by k and the
// second control point of its foot at radius foot (0.6 as drawn).
NK_SHELL* Vase(double dz, double k = 1, double foot = 0.6)
{
    std::vector<double> cv(kVase, kVase + 3 * kCount), knot = Knots();
    cv[3] = foot;
    for (int i = 0; i < kCount; ++i) {
        cv[3 * i] *= k;
        cv[3 * i + 2] += dz;
    }
    const HR_Nurb nurb = {3, 0, 4, kCount, cv.data(), knot.data()};
    NK_SPLINE* bs = nullptr;
    if (HR_ConvertNurbToNK_SPLINE(&nurb, &bs) != 0) return nullptr;
    const double A[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
    NK_SURFACE* srf = nullptr;
    if (qzr_srf_rev(bs, A, Z, 0, 360, 0, &srf) != 0) srf = nullptr;
    nk_free((void**)&bs);
    return srf ? nk_srf_to_sh(&srf) : nullptr;
}

// pi times the integral of x^2 dz along the profile up to the height z
// (z rises along it): the parameter there by bisection, then 5-point Gauss
// on each span piece below it. The vase's volume below z.
double VaseBelow(double z)
{
    static const double g[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                                0.5384693101056831, 0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};
    static const std::vector<double> knot = Knots();
    const auto at = [](double t) {
        return deboorref::CurveDerivatives(3, 0, 4, kCount, kVase, knot.data(), t, 1, 1);
    };
    const double end = kCount - 3;
    double lo = 0, hi = end;
    for (int i = 0; i < 200; ++i) {
        const double m = 0.5 * (lo + hi);
        (at(m)[0][2] < z ? lo : hi) = m;
    }
    const double tz = 0.5 * (lo + hi);
    double v = 0;
    for (int s = 0; s < end && s < tz; ++s) {
        const double t0 = s, t1 = std::min<double>(s + 1, tz);
        for (int i = 0; i < 5; ++i) {
            const auto d = at(0.5 * (t0 + t1) + 0.5 * (t1 - t0) * g[i]);
            v += 0.5 * (t1 - t0) * w[i] * d[0][0] * d[0][0] * d[1][2];
        }
    }
    return M_PI * v;
}

// The turn by angle (degrees) about the axis through the origin along D,
// 4 x 4 row-major.
void Turn(double angle, const double* D, double M[16])
{
    const double O[3] = {0, 0, 0};
    booltable::TurnMatrix(D, angle * M_PI / 180, O, M);
}

}  // namespace

// Where a free-form surface lies on another: the vase's side about points
// of its straight stretch lies on the cylinder of radius 0.8 about z, and
// on the vase raised by 0.25 where both are straight; not about a point of
// its curved foot, nor on a cylinder 1e-5 narrower, nor (two analytic
// surfaces, the cylinders' own test) on the cylinder itself.
TEST(FreeFormStretch, SurfaceLyingOnAnotherAboutAPoint)
{
    NkStart();
    NK_SHELL* vase = Vase(0);
    NK_SHELL* raised = Vase(0.25);
    NK_SHELL* cyl = booltable::CylinderZ(0, 0, 0, 2, 0.8);
    NK_SHELL* thin = booltable::CylinderZ(0, 0, 0, 2, 0.8 - 1e-5);
    ASSERT_TRUE(vase && raised && cyl && thin);
    NK_SURFACE* V = vase->face0->srf;
    NK_SURFACE* R = raised->face0->srf;
    const auto side = [](NK_SHELL* sh) {
        for (NK_FACE* f = sh->face0;; f = f->next) {
            if (nk_srf_ana_kind(f->srf) == 2) return f->srf;
            if (f->next == sh->face0) return (NK_SURFACE*)nullptr;
        }
    };
    NK_SURFACE* C = side(cyl);
    NK_SURFACE* T = side(thin);
    ASSERT_TRUE(C && T);
    // The point of each surface at angle 0.4 rad and height z.
    const auto uv_of = [](NK_SURFACE* s, double z, double* uv) {
        const double P[3] = {0.8 * std::cos(0.4), 0.8 * std::sin(0.4), z};
        int err = 0;
        return nk_pt_on_srf(s, P, &uv[0], &uv[1], 1e-4, &err) && !err;
    };
    const struct {
        NK_SURFACE* a;
        NK_SURFACE* b;
        double z;
        int want;
    } cases[] = {{V, C, 0.9, 1}, {C, V, 1.3, 1}, {V, R, 1.2, 1}, {V, T, 0.9, 0},
                 {V, C, 1.6, 0}, {C, C, 0.9, 0}};
    for (const auto& c : cases) {
        double ua[2], ub[2], P[3];
        int err = 0;
        // Above the stretch the vase's radius is below 0.8: its point
        // nearest the cylinder's there.
        ASSERT_TRUE(uv_of(c.b, c.z, ub)) << c.z;
        ASSERT_GE(nk_eval_srf_pt(ub[0], ub[1], c.b, P), 0);
        ASSERT_TRUE(nk_pt_on_srf(c.a, P, &ua[0], &ua[1], 1.0, &err) && !err) << c.z;
        EXPECT_EQ(nk_srf_coinc_near(ua, c.a, ub, c.b, 1e-6), c.want) << c.z << " " << c.want;
    }
    for (NK_SHELL* s : {vase, raised, cyl, thin}) nk_free((void**)&s);
}

namespace {

// The command layer's operations, each on fresh operands: the volume of
// its result, or kNone (not a number) when it refused.
struct Case {
    const char* name;
    NK_SHELL* (*a)();
    NK_SHELL* (*b)();
    double v[3];    // bu, bd, bi
    int refusable;  // bit op set: a refusal is taken too (never a wrong solid)
    bool axial = true;  // A keeps its shape turned about z (its own turn)
    // Volumes taken too: B a hair off A's face, within the tolerance, moved
    // onto it (bu, bd, bi), or null.
    const double* onto = nullptr;
};

double Operate(int op, const Case& c, double own, const double* turn, double scale)
{
    NK_SHELL* A = c.a();
    NK_SHELL* B = c.b();
    EXPECT_TRUE(A && B) << c.name;
    if (!A || !B) return kNone;
    double M[16];
    const double Z[3] = {0, 0, 1};
    Turn(own, Z, M);
    EXPECT_TRUE(booltable::Place(&A, M));
    if (turn) {
        Turn(37, turn, M);
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) M[4 * k + j] *= scale;
        EXPECT_TRUE(booltable::Place(&A, M));
        EXPECT_TRUE(booltable::Place(&B, M));
    }
    GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellDifference, GI_ShellIntersection};
    void* R = nullptr;
    const int rc = ops[op](A, B, &R);
    const double v = R && rc >= 0 ? booltable::Volume(R, 1e-8) : kNone;
    nk_free((void**)&A);
    nk_free((void**)&B);
    nk_free((void**)&R);
    return v;
}

// Each operation as built and turned (at scales 1, 0.03 and 30), the vase
// also turned about its own axis: the right volume, or a refusal where the
// case allows one.
void ExpectCase(const Case& c)
{
    const double slant[3] = {1, 2, 3};
    for (const double* turn : {(const double*)nullptr, slant})
        for (const double own : {0.0, 50.0})
            for (const double scale : {1.0, 0.03, 30.0})
                for (int op = 0; op < 3; ++op) {
                    if ((!turn && (own != 0 || scale != 1)) || (own != 0 && !c.axial)) continue;
                    const double v = Operate(op, c, own, turn, scale);
                    const std::string what = std::string(c.name) + " op " + std::to_string(op) +
                                             (turn ? " turned" : "") + " own " +
                                             std::to_string(own) + " scale " + std::to_string(scale);
                    if (std::isnan(v) && (c.refusable >> op & 1)) continue;
                    double want = c.v[op] * scale * scale * scale;
                    const double snapped = c.onto ? c.onto[op] * scale * scale * scale : want;
                    if (std::fabs(v - snapped) < std::fabs(v - want)) want = snapped;
                    EXPECT_NEAR(v, want, 1e-6 * want) << what;
                }
}

}  // namespace

// A cylinder of the vase's straight radius over the middle half of the
// stretch lies in the vase: the union is the vase, the intersection the
// cylinder (the difference is two solids, which may be refused). One 1e-6
// narrower: the same union, intersection and difference (a wall of 1e-6,
// at the tolerance), or refusals.
TEST(FreeFormStretch, SleeveOverPartOfTheStretch)
{
    NkStart();
    const double vase = VaseBelow(3), sleeve = M_PI * 0.64 * 0.4;
    ExpectCase({"sleeve", [] { return Vase(0); },
                [] { return booltable::CylinderZ(0, 0, 0.8, 1.2, 0.8); },
                {vase, vase - sleeve, sleeve}, 2});
    // At scale 0.03 the gap is 3e-8, inside the distance tolerance but not
    // on the surface: the faces are not cut as one, so each operation may
    // be refused there, or answered with the sleeve moved onto the stretch
    // (the sleeve's volumes above).
    const double narrow = M_PI * (0.8 - 1e-6) * (0.8 - 1e-6) * 0.4;
    const double onto[3] = {vase, vase - sleeve, sleeve};
    ExpectCase({"sleeve 1e-6 narrower", [] { return Vase(0); },
                [] { return booltable::CylinderZ(0, 0, 0.8, 1.2, 0.8 - 1e-6); },
                {vase, vase - narrow, narrow}, 7, true, onto});
}

// A cylinder from the stretch's middle up past the vase's top: the
// difference would be the vase below the middle, the intersection the vase
// above it; their common region ends where the vase leaves the cylinder,
// inside both faces, where no edge runs: refused or right, never stuck.
TEST(FreeFormStretch, CylinderFromTheStretchUp)
{
    NkStart();
    const double vase = VaseBelow(3), mid = VaseBelow(1.0), tall = M_PI * 0.64 * 1.5;
    ExpectCase({"from the middle up", [] { return Vase(0); },
                [] { return booltable::CylinderZ(0, 0, 1.0, 2.5, 0.8); },
                {mid + tall, mid, vase - mid}, 7});
}

// The vase raised by 0.25 on the vase: their straight stretches lie on
// each other over 0.55, where neither has an edge. The raised vase is the
// wider below z = 1.4 (its foot inside the vase's straight stretch) and
// the narrower above 0.85. Every operation gives the profiles' volumes.
TEST(FreeFormStretch, VaseOnARaisedCopy)
{
    NkStart();
    const double vase = VaseBelow(3);
    const double both = VaseBelow(0.6) + vase - VaseBelow(0.85);
    const double either = VaseBelow(1.4) + vase - VaseBelow(1.15);
    ExpectCase({"raised vase", [] { return Vase(0); }, [] { return Vase(0.25); },
                {either, vase - both, both}, 0});
}

// The union of turned faces lying on each other over a band is made in
// their meridian plane only when the straight stretches share one radius
// and the profiles meet nowhere else: not for a copy widened by a
// thousandth, one raised clear of the stretch, one whose foot bulges out
// across the vase's side, nor a cylinder on the stretch. The raised copy's
// union has the profiles' volume.
TEST(FreeFormStretch, TurnedBandOnlyWhereTheProfilesMeetNowhereElse)
{
    NkStart();
    const double vase = VaseBelow(3), either = VaseBelow(1.4) + vase - VaseBelow(1.15);
    const struct {
        const char* name;
        NK_SHELL* b;
        double v;  // the union's volume, kNone: declined
    } cases[] = {{"raised", Vase(0.25), either},
                 {"widened", Vase(0.25, 1 + 1e-3), kNone},
                 {"clear of the stretch", Vase(1.0), kNone},
                 {"foot across the side", Vase(0.25, 1, 1.4), kNone},
                 {"cylinder", booltable::CylinderZ(0, 0, 0.8, 1.2, 0.8), kNone}};
    for (const auto& c : cases) {
        NK_SHELL* A = Vase(0);
        ASSERT_TRUE(A && c.b) << c.name;
        NK_SHELL* R = nk_sh_union_turned_band(A, c.b);
        EXPECT_EQ(R != nullptr, !std::isnan(c.v)) << c.name;
        if (R && !std::isnan(c.v)) {
            EXPECT_NEAR(booltable::Volume(R, 1e-8), c.v, 1e-7 * c.v) << c.name;
        }
        NK_SHELL* bs = c.b;
        for (NK_SHELL* s : {A, bs, R}) nk_free((void**)&s);
    }
}

// The sweep's two turned profiles shifted along their axis with their
// straight stretches on each other, or within the tolerance of it, each
// solid turned in its own frame, at a hundredth to a hundred times the
// unit: every operation gives the profiles' own volumes.
TEST(FreeFormStretch, ShiftedVasesOnEachOtherAtScale)
{
    NkStart();
    booltable::ExpectRightSolids(132,
                                 {"p3:0.01:0:0:bd", "p3:0.03:0:-1e-6:bu", "p3:1:0:+1e-9:bi", "p3:1:0:0:bu",
                                  "p3:30:0:-1e-9:bd", "p3:100:0:0:bi", "p3:100:0:+1e-9:bd"},
                                 true);
}

// The sweep's two turned profiles shifted along their axis, the second
// widened or narrowed by a thousandth (by a millionth at thirty times the
// size): their straight stretches lie apart by more than the tolerance,
// and the faces cross near where one of the stretches ends. At a
// hundredth and at thirty times the unit, each solid turned in its own
// frame, the union, the intersection and the difference give the
// profiles' own volumes.
TEST(FreeFormStretch, ShiftedVasesApartAtScale)
{
    NkStart();
    booltable::ExpectRightSolids(
        132, {"p3:0.01:0:+1e-3:bd", "p3:0.01:0:-1e-3:bi", "p3:30:0:+1e-3:bu", "p3:30:0:-1e-6:bd"}, true);
}

namespace {

// A prism of height 0.8 of a clamped cubic profile closed on its first
// point whose control points 3 .. 6 lie on x = 0.5 evenly spaced: its side
// is flat over x = 0.5, |y| <= 0.5, and every other point lies behind.
const double kFlatXY[] = {-2, 0, -0.8, -1.2, 0, -1.6, 0.5, -1.5, 0.5, -0.5,
                          0.5, 0.5, 0.5, 1.5, 0, 1.6, -0.8, 1.2, -2, 0};
const int kFlatCount = sizeof kFlatXY / sizeof kFlatXY[0] / 2;

// The profile's control points (z = 0) and knots.
void FlatSidedCurve(std::vector<double>* cv, std::vector<double>* knot)
{
    *knot = {0, 0};
    for (int i = 0; i < kFlatCount; ++i) cv->insert(cv->end(), {kFlatXY[2 * i], kFlatXY[2 * i + 1], 0});
    for (int i = 2; i < kFlatCount; ++i) knot->push_back(i - 2);
    knot->insert(knot->end(), {double(kFlatCount - 3), double(kFlatCount - 3)});
}

NK_SHELL* FlatSidedPrism()
{
    const int n = kFlatCount;
    std::vector<double> cv, knot;
    FlatSidedCurve(&cv, &knot);
    const HR_Nurb nurb = {3, 0, 4, n, cv.data(), knot.data()};
    NK_SPLINE* bs = nullptr;
    if (HR_ConvertNurbToNK_SPLINE(&nurb, &bs) != 0) return nullptr;
    NK_FACE* face = nullptr;
    NK_SHELL* sh = nullptr;
    const double up[3] = {0, 0, 0.8};
    if (nk_face_from_pl_crv(bs, &face) != 0 || !face || nk_sh_extrude_face(face, up, &sh) != 0)
        sh = nullptr;
    nk_free((void**)&face);
    nk_free((void**)&bs);
    return sh;
}

// The area the flat-sided profile encloses: the integral of x dy along it
// (Green), 5-point Gauss on each cubic span of the reference evaluator.
double FlatSidedArea()
{
    static const double g[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                                0.5384693101056831, 0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};
    std::vector<double> cv, knot;
    FlatSidedCurve(&cv, &knot);
    double a = 0;
    for (int s = 0; s < kFlatCount - 3; ++s)
        for (int i = 0; i < 5; ++i) {
            const auto d = deboorref::CurveDerivatives(3, 0, 4, kFlatCount, cv.data(), knot.data(),
                                                       s + 0.5 + 0.5 * g[i], 1, 1);
            a += 0.5 * w[i] * d[0][0] * d[1][1];
        }
    return std::fabs(a);
}

// The offset of BossCylinder's cap from the prism's flat side.
double boss_offset = 0;

// A cylinder of radius 0.3 along x from x = 0.5 + boss_offset, 1 long,
// about (y, z) = (0, 0.4): its cap on the middle of the prism's flat side.
NK_SHELL* BossCylinder()
{
    const double P[3] = {0.5 + boss_offset, 0, 0.4}, Q[3] = {1.5 + boss_offset, 0, 0.4};
    return booltable::Cylinder(P, Q, 0.3);
}

}  // namespace

// The snap's move onto a flat span: a cylinder's cap a hair off the
// prism's flat side, or pressed into it, is moved onto it along x; none
// beyond the tolerance, with the cap exactly on it, or where the cap's
// plane meets the side's plane beside the prism (the flat span is not
// there).
TEST(FreeFormStretch, SnapOfACapOntoTheFlatSide)
{
    NkStart();
    const double tol = 1e-3;
    const struct {
        const char* name;
        double x, y;  // the cap's centre (z = 0.4)
        bool moves;
    } cases[] = {{"a hair off", 0.5 + 1e-7, 0, true}, {"pressed in", 0.5 - 1e-5, 0.2, true},
                 {"beyond the tolerance", 0.5 + 2e-3, 0, false}, {"on it", 0.5, 0, false},
                 {"beside the prism", 0.5 + 1e-7, 2.5, false}};
    for (const auto& c : cases) {
        NK_SHELL* A = FlatSidedPrism();
        const double P[3] = {c.x, c.y, 0.4}, Q[3] = {c.x + 1, c.y, 0.4};
        NK_SHELL* B = booltable::Cylinder(P, Q, 0.3);
        ASSERT_TRUE(A && B) << c.name;
        double V[3] = {7, 7, 7};
        EXPECT_EQ(nk_sh_snap_vec(A, B, tol, V), c.moves ? 1 : 0) << c.name;
        for (int i = 0; c.moves && i < 3; ++i)
            EXPECT_NEAR(V[i], i == 0 ? 0.5 - c.x : 0, 1e-13) << c.name << " coordinate " << i;
        // The same with the solids' parts exchanged: the prism moved the
        // other way.
        V[0] = V[1] = V[2] = 7;
        EXPECT_EQ(nk_sh_snap_vec(B, A, tol, V), c.moves ? 1 : 0) << c.name << " exchanged";
        for (int i = 0; c.moves && i < 3; ++i)
            EXPECT_NEAR(V[i], i == 0 ? c.x - 0.5 : 0, 1e-13) << c.name << " exchanged, coordinate " << i;
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

// The snap's move of one flat span onto another: a second prism turned a
// half turn about z, its own flat side (x = 0.5 before the turn) laid on
// the first's over a patch 0.6 high, a hair off or pressed in, is moved
// onto it across the side, either solid the one moved; none beyond the
// tolerance, with the sides already on each other, turned by 1e-7 about z
// (no move lays them flat), or moved along the side past the flat span's
// end.
TEST(FreeFormStretch, SnapOfAFlatSideOntoAnother)
{
    NkStart();
    const double tol = 1e-3;
    const struct {
        const char* name;
        double dx, y, turn;  // the second's side at x = 0.5 + dx, moved by y, turned by 1e-7 turn
        bool moves;
    } cases[] = {{"a hair off", 1e-7, 0.3, 0, true},        {"pressed in", -1e-5, -0.2, 0, true},
                 {"beyond the tolerance", 2e-3, 0.3, 0, false}, {"on it", 0, 0.3, 0, false},
                 {"tilted", 1e-7, 0.3, 1, false},               {"past the flat span", 1e-7, 3.05, 0, false}};
    for (const auto& c : cases) {
        NK_SHELL* A = FlatSidedPrism();
        NK_SHELL* B = FlatSidedPrism();
        // (x, y) to (1 - x, -y) turned by 1e-7 turn about (0.5, 0), then
        // moved by (dx, y) and up 0.2.
        const double a = 1e-7 * c.turn, cs = std::cos(a), sn = std::sin(a);
        const double M[16] = {-cs, sn, 0, 0.5 + 0.5 * cs + c.dx, -sn, -cs, 0, 0.5 * sn + c.y, 0, 0, 1, 0.2, 0, 0, 0, 1};
        ASSERT_TRUE(A && B && booltable::Place(&B, M)) << c.name;
        double V[3] = {7, 7, 7};
        EXPECT_EQ(nk_sh_snap_vec(A, B, tol, V), c.moves ? 1 : 0) << c.name;
        for (int i = 0; c.moves && i < 3; ++i)
            EXPECT_NEAR(V[i], i == 0 ? -c.dx : 0, 1e-13) << c.name << " coordinate " << i;
        V[0] = V[1] = V[2] = 7;
        EXPECT_EQ(nk_sh_snap_vec(B, A, tol, V), c.moves ? 1 : 0) << c.name << " exchanged";
        for (int i = 0; c.moves && i < 3; ++i)
            EXPECT_NEAR(V[i], i == 0 ? c.dx : 0, 1e-13) << c.name << " exchanged, coordinate " << i;
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

// A cylinder's cap a hair (1e-9 of the size) off the prism's flat side
// either way, as built and turned at each scale: the answers of the exact
// contact (the sweep holds the exact one); pressed 1e-6 of the size in, a wall the
// union and the difference count (a snap onto the contact is off by its
// area times 1e-6). The intersection, nothing or that wall, may be refused.
TEST(FreeFormStretch, BossOnTheFlatSide)
{
    NkStart();
    const double prism = 0.8 * FlatSidedArea(), cyl = M_PI * 0.09;
    const struct {
        const char* name;
        double d;
    } offsets[] = {{"boss 1e-9 off", 1e-9}, {"boss 1e-9 in", -1e-9}, {"boss 1e-6 in", -1e-6}};
    for (const auto& o : offsets) {
        boss_offset = o.d;
        const double in = cyl * std::max(-o.d, 0.0);
        Case c = {o.name, FlatSidedPrism, BossCylinder, {prism + cyl - in, prism - in, in}, 4};
        c.axial = false;
        ExpectCase(c);
    }
    boss_offset = 0;
}

// The same on drawn spline prisms placed in drawn frames: a hair off at
// sizes 1 to 100 and 1e-6 of the size off at 0.01 and 0.03 (both within
// the tolerance), and pressed 1e-6 in at size 1.
TEST(FreeFormStretch, BossOnADrawnFlatSide)
{
    NkStart();
    booltable::ExpectRightSolids(132, {"s0:0.01:0:-1e-6:bu", "s0:0.03:0:+1e-6:bd", "s0:1:0:-1e-6:bd",
                                       "s0:1:0:-1e-9:bu", "s0:30:0:-1e-9:bd", "s0:100:0:+1e-9:bd"},
                                 true);
}

// The union of a boss whose cap lies on a drawn prism's flat side at sizes
// 1 to 100: the side's hole follows the boss's rim to within the distance
// tolerance, not to the fit tolerance (a hole that far off the cap once
// left the union larger than both solids together).
TEST(FreeFormStretch, BossRimLaidOnTheSideInPieces)
{
    NkStart();
    booltable::ExpectRightSolids(203, {"s0:1:0:0:bu", "s0:1:0:+1e-6:bu", "s0:30:0:-1e-9:bu",
                                       "s0:100:0:+1e-9:bu"},
                                 true);
}

// Two prisms of one flat-sided profile, the second turned a half turn and
// moved so that their flat sides share a 0.7 x 0.6 patch: the union would
// be both, the difference the first; the patch ends where a side parts
// from the other inside both faces, where no edge runs: refused or right,
// never stuck.
TEST(FreeFormStretch, FlatSidesShared)
{
    NkStart();
    NK_SHELL* p = FlatSidedPrism();
    ASSERT_TRUE(p);
    const double prism = booltable::Volume(p, 1e-8);
    nk_free((void**)&p);
    Case c = {"flat sides", FlatSidedPrism,
              [] {
                  NK_SHELL* b = FlatSidedPrism();
                  const double M[16] = {-1, 0, 0, 1, 0, -1, 0, 0.3, 0, 0, 1, 0.2, 0, 0, 0, 1};
                  return booltable::Place(&b, M) ? b : nullptr;
              },
              {2 * prism, prism, 0}, 7};
    c.axial = false;
    ExpectCase(c);
}

namespace {

// Whether a face of A and a face of B lie on each other as planes over
// part of their extent (either being the free-form one), as the boolean's
// retry after a refusal asks.
bool FlatLying(NK_SHELL* A, NK_SHELL* B)
{
    const double d = 2 * nk_tol.dist;
    bool lying = false;
    for (NK_FACE* fa = A->face0; fa; fa = fa->next != A->face0 ? fa->next : nullptr)
        for (NK_FACE* fb = B->face0; fb; fb = fb->next != B->face0 ? fb->next : nullptr)
            lying = lying || nk_face_flat_lying(fa, fb, d) || nk_face_flat_lying(fb, fa, d);
    return lying;
}

}  // namespace

// Which solids lie on the prism's flat side as planes do: a box's face on
// its plane over the flat span, and a second prism turned a half turn with
// its own flat span there; not a box a millimetre off, one on that plane
// beside the flat span (within the side's box), nor one tilted through the
// span. The vase and its raised copy share a curved stretch, not a flat
// one: its refusal is not retried.
TEST(FreeFormStretch, FlatSpansLyingOnPlanes)
{
    NkStart();
    const struct {
        const char* name;
        NK_SHELL* (*a)();
        NK_SHELL* (*b)();
        bool lying;
    } cases[] = {
        {"box on the flat side", FlatSidedPrism, [] { return booltable::Box(0.5, -0.4, 0.1, 1, 0.8, 0.5); }, true},
        {"box a millimetre off", FlatSidedPrism, [] { return booltable::Box(0.501, -0.4, 0.1, 1, 0.8, 0.5); },
         false},
        {"box beside the flat span", FlatSidedPrism, [] { return booltable::Box(0.5, 1.52, 0.1, 1, 0.5, 0.5); },
         false},
        {"box tilted through the side", FlatSidedPrism,
         [] {
             NK_SHELL* b = booltable::Box(0, -0.4, 0.1, 1, 0.8, 0.5);
             const double c = std::cos(0.1), s = std::sin(0.1);
             const double M[16] = {c, -s, 0, 0.5, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             return booltable::Place(&b, M) ? b : nullptr;
         },
         false},
        {"flat sides shared", FlatSidedPrism,
         [] {
             NK_SHELL* b = FlatSidedPrism();
             const double M[16] = {-1, 0, 0, 1, 0, -1, 0, 0.3, 0, 0, 1, 0.2, 0, 0, 0, 1};
             return booltable::Place(&b, M) ? b : nullptr;
         },
         true},
        {"vase on its raised copy", [] { return Vase(0); }, [] { return Vase(0.25); }, false},
    };
    for (const auto& c : cases) {
        NK_SHELL* A = c.a();
        NK_SHELL* B = c.b();
        ASSERT_TRUE(A && B) << c.name;
        EXPECT_EQ(FlatLying(A, B), c.lying) << c.name;
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

}  // namespace gi_bool_freeform_stretch_test
