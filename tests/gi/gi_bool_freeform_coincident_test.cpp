// Free-form surfaces that lie on one another: extrusions of one closed
// spline profile along one direction, over ranges that overlap, apart or
// the profile run the other way, told apart from near misses (a profile
// moved sideways, a tilted direction, one control point moved, another
// profile) by the rule for swept surfaces.
#include "gi/gi.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_pcrv.h"
#include "src/hr/hr_nurb.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace gi_bool_freeform_coincident_test {

namespace {

// A star of ten control points (radius 1 and 0.45 by turns) taken round by
// a closed uniform cubic: concave between its points.
const int kPoints = 10;

void StarXY(int k, double* P)
{
    const double r = k % 2 ? 0.45 : 1, a = 2 * M_PI * k / kPoints + 0.3;
    P[0] = r * std::cos(a);
    P[1] = r * std::sin(a);
}

// The kernel's spline of the star in the plane z = z0, moved by (dx, dy),
// control point `moved` (if any) pushed out by bump, its points taken round
// from point `start` on.
NK_SPLINE* Star(double z0, double dx = 0, double dy = 0, int moved = -1, double bump = 0,
                int start = 0)
{
    const int count = kPoints + 3;
    double* cv = (double*)std::malloc(sizeof(double) * 3 * count);
    double* knot = (double*)std::malloc(sizeof(double) * (count + 2));
    if (!cv || !knot) {
        std::free(cv);
        std::free(knot);
        return nullptr;
    }
    for (int k = 0; k < count; ++k) {
        double P[2];
        StarXY((k + start) % kPoints, P);
        const double s = (k + start) % kPoints == moved ? 1 + bump : 1;
        cv[3 * k] = s * P[0] + dx;
        cv[3 * k + 1] = s * P[1] + dy;
        cv[3 * k + 2] = z0;
    }
    for (int k = 0; k < count + 2; ++k)
        knot[k] = k - 2;
    const HR_Nurb nurb = {3, 0, 4, count, cv, knot};
    NK_SPLINE* bs = nullptr;
    if (HR_ConvertNurbToNK_SPLINE(&nurb, &bs) != 0)
        bs = nullptr;
    std::free(cv);
    std::free(knot);
    return bs;
}

// ---- the rule ---------------------------------------------------------------------

struct SweptCase {
    const char* name;
    double dx, dy;      // the second profile moved across
    double tilt;        // the second direction leaned by tilt along x
    int moved;          // a control point of the second profile pushed out
    double t0, t1;      // the second sweep's range along the direction
    bool reversed;      // the second profile runs the other way
    int want;           // 1 coincident, -1 not known
    int start = 0;      // the point the second profile starts at
};

const SweptCase kSwept[] = {
    {"stacked with overlap", 0, 0, 0, -1, 0.5, 1.5, false, 1},
    {"apart along the direction", 0, 0, 0, -1, 3, 4, false, 1},
    {"profile reversed", 0, 0, 0, -1, 0.25, 0.75, true, 1},
    {"within the tolerance across", 3e-8, -2e-8, 0, -1, 0.5, 1.5, false, 1},
    {"moved across", 1e-3, 0, 0, -1, 0.5, 1.5, false, -1},
    {"moved just beyond the tolerance", 2e-6, 0, 0, -1, 0.5, 1.5, false, -1},
    {"direction tilted", 0, 0, 1e-3, -1, 0.5, 1.5, false, -1},
    {"one point pushed out", 0, 0, 0, 3, 0.5, 1.5, false, -1},
    {"started at another point", 0, 0, 0, -1, 0.5, 1.5, false, 1, 3},
    {"started elsewhere, reversed", 0, 0, 0, -1, 0.5, 1.5, true, 1, 7},
    {"started elsewhere, moved across", 1e-3, 0, 0, -1, 0.5, 1.5, true, -1, 7},
    {"started elsewhere, a point pushed out", 0, 0, 0, 4, 0.5, 1.5, false, -1, 2},
};

TEST(FreeFormCoincidence, SweptSurfacesOfOneProfile)
{
    NkStart();
    const double up[3] = {0, 0, 1};
    NK_SPLINE* a = Star(0);
    ASSERT_NE(a, nullptr);
    NK_SURFACE* A = nk_srf_extrude(a, up, 1, 0, 1);
    ASSERT_NE(A, nullptr);
    for (const SweptCase& c : kSwept) {
        NK_SPLINE* b = Star(0, c.dx, c.dy, c.moved, 1e-4, c.start);
        ASSERT_NE(b, nullptr);
        if (c.reversed)
            nk_bs_rev(b);
        double dir[3] = {c.tilt, 0, 1};
        nk_v_unit(dir, 3);
        NK_SURFACE* B = nk_srf_extrude(b, dir, 1, c.t0, c.t1);
        ASSERT_NE(B, nullptr) << c.name;
        double measure = -1;
        EXPECT_EQ(nk_srf_swept_coinc(A, B, 1e-6, &measure), c.want) << c.name;
        EXPECT_EQ(nk_srf_swept_coinc(B, A, 1e-6, &measure), c.want) << c.name << ", swapped";
        nk_free((void**)&B);
        nk_free((void**)&b);
    }
    // A profile with one point pushed far out is another curve.
    NK_SPLINE* w = Star(0, 0, 0, 5, 0.3);
    NK_SURFACE* W = w ? nk_srf_extrude(w, up, 1, 0, 1) : nullptr;
    ASSERT_NE(W, nullptr);
    double measure = -1;
    EXPECT_EQ(nk_srf_swept_coinc(A, W, 1e-6, &measure), -1);
    nk_free((void**)&W);
    nk_free((void**)&w);
    nk_free((void**)&A);
    nk_free((void**)&a);
}

// ---- stacked prisms through the boolean commands -------------------------------

// The star above and a wavy profile (radii 1 and 0.8 by turns, shallowly
// concave between its points), as closed uniform cubics of ten points.
void WavyXY(int k, double* P)
{
    const double r = k % 2 ? 0.8 : 1, a = 2 * M_PI * k / kPoints;
    P[0] = r * std::cos(a);
    P[1] = r * std::sin(a);
}

// The area a closed uniform cubic of the ten points encloses: (x y' - y x') / 2
// round it, a polynomial of degree 5 on each span that Gauss-Legendre's
// three points integrate exactly.
double ProfileArea(void (*point)(int, double*))
{
    const double g[3] = {-std::sqrt(0.6), 0, std::sqrt(0.6)}, w[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
    double area = 0;
    for (int j = 0; j < kPoints; ++j)
        for (int q = 0; q < 3; ++q) {
            const double u = (g[q] + 1) / 2;
            const double b[4] = {(1 - u) * (1 - u) * (1 - u) / 6, (3 * u * u * u - 6 * u * u + 4) / 6,
                                 (-3 * u * u * u + 3 * u * u + 3 * u + 1) / 6, u * u * u / 6};
            const double db[4] = {-(1 - u) * (1 - u) / 2, (9 * u * u - 12 * u) / 6,
                                  (-9 * u * u + 6 * u + 3) / 6, u * u / 2};
            double X[2] = {0, 0}, D[2] = {0, 0};
            for (int i = 0; i < 4; ++i) {
                double P[2];
                point((j + i) % kPoints, P);
                for (int c = 0; c < 2; ++c) {
                    X[c] += b[i] * P[c];
                    D[c] += db[i] * P[c];
                }
            }
            area += w[q] / 2 * (X[0] * D[1] - X[1] * D[0]) / 2;
        }
    return std::fabs(area);
}

// The prism of the profile from z0 to z1 at scale s, its points taken round
// from `start` on, and for `flipped` turned a half turn about a line across
// its middle (its profile then runs the other way round, its sweep
// downwards).
NK_SHELL* Prism(void (*point)(int, double*), double z0, double z1, double s, int start,
                bool flipped)
{
    const int count = kPoints + 3;
    std::vector<double> cv(3 * count), knot(count + 2);
    for (int k = 0; k < count; ++k) {
        double P[2];
        point((k + start) % kPoints, P);
        cv[3 * k] = s * P[0];
        cv[3 * k + 1] = s * P[1];
        cv[3 * k + 2] = s * z0;
    }
    for (int k = 0; k < count + 2; ++k)
        knot[k] = k - 2;
    const HR_Nurb nurb = {3, 0, 4, count, cv.data(), knot.data()};
    NK_SPLINE* bs = nullptr;
    NK_FACE* face = nullptr;
    NK_SHELL* sh = nullptr;
    const double up[3] = {0, 0, s * (z1 - z0)};
    if (HR_ConvertNurbToNK_SPLINE(&nurb, &bs) == 0 && bs && nk_face_from_pl_crv(bs, &face) == 0 &&
        face && nk_sh_extrude_face(face, up, &sh) != 0)
        sh = nullptr;
    nk_free((void**)&face);
    nk_free((void**)&bs);
    if (sh && flipped) {
        // The half turn about the line through the first point's direction,
        // which the profile's shape keeps.
        double P[2];
        point(0, P);
        const double r = std::hypot(P[0], P[1]), c = P[0] / r, n = P[1] / r, m = s * (z0 + z1);
        const double T[16] = {2 * c * c - 1, 2 * c * n, 0, 0, 2 * c * n, 2 * n * n - 1, 0, 0,
                              0, 0, -1, m, 0, 0, 0, 1};
        if (nk_xform4(sh, T) != 0)
            nk_free((void**)&sh);
    }
    return sh;
}

struct StackCase {
    const char* name;
    void (*point)(int, double*);
    int startA, startB;  // the points each profile starts at
    bool flipB;          // the upper prism turned over
    bool answered;       // union and difference answered throughout, the
                         // intersection where the overlap is 1e-3 deep
};

const StackCase kStacks[] = {
    {"star, started elsewhere", StarXY, 4, 0, false, true},
    {"star, upper turned over", StarXY, 0, 0, true, true},
    {"wavy, started elsewhere", WavyXY, 0, 8, false, true},
    {"wavy, upper turned over", WavyXY, 2, 0, true, true},
    // The seams of the two sides in line: the upper rim's one vertex lies
    // on the lower prism's seam, where its rim (a closed spline on uniform
    // knots, not ending at a control point) closes.
    {"star, both alike", StarXY, 0, 0, false, true},
    {"wavy, both alike", WavyXY, 0, 0, false, true},
    {"star, turned over and started elsewhere", StarXY, 6, 2, true, true},
};

// A prism of the profile from 0 to 2 and one from 2 + d to 3 (d <= 0), at
// scales 0.03, 1 and 30: their sides lie on one another where they
// overlap. Union, intersection and difference come out as the profile's
// area times the heights 3, -d and 2 + d (at d = 0 the intersection is
// empty), or are refused where the table allows it. An overlap less than
// half the intersection tolerance deep may be answered as the prisms moved
// onto the exact contact: off by at most the overlap times the profile's
// area.
class StackedPrisms : public ::testing::TestWithParam<StackCase> {};

TEST_P(StackedPrisms, VolumesWhateverEachProfileStartsOrRuns)
{
    NkStart();
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    double itol = 0.001;
    nk_get_isect_tol(&itol);
    const StackCase& c = GetParam();
    {
        const double area = ProfileArea(c.point);
        for (double s : {0.03, 1.0, 30.0})
            for (double d : {0.0, -1e-3, -1e-6}) {
                const double want[3] = {3 * area, -d * area, (2 + d) * area};
                for (int op = 0; op < 3; ++op) {
                    if (d == 0 && op == 1)
                        continue;
                    NK_SHELL* A = Prism(c.point, 0, 2, s, c.startA, false);
                    NK_SHELL* B = Prism(c.point, 2 + d, 3, s, c.startB, c.flipB);
                    ASSERT_TRUE(A && B) << c.name;
                    void* r = nullptr;
                    const int code = ops[op](A, B, &r);
                    const double v = want[op] * s * s * s, depth = -d * s;
                    const double slack = std::max(
                        1e-6 * v, depth < 0.5 * itol ? 1.01 * depth * area * s * s : 0.0);
                    std::ostringstream what;
                    what << c.name << ", scale " << s << ", d " << d << ", " << booltable::OpName(op)
                         << ", code " << code;
                    if (c.answered && (op != 1 || d == -1e-3)) {
                        EXPECT_NE(r, nullptr) << what.str();
                    }
                    if (r) {
                        EXPECT_EQ(nk_ob_rec(r), NK_SHELL_ID) << what.str();
                        EXPECT_NEAR(booltable::Volume(r, 1e-10), v, slack) << what.str();
                        nk_free(&r);
                    }
                    nk_free((void**)&A);
                    nk_free((void**)&B);
                }
            }
    }
}

// Prisms standing on each other (apart by nothing, or by less than the
// distance tolerance) whose rims close at one point: the union glues them
// along the shared profile, joining each lower rim to the upper one and
// moving their vertices together. The rims are closed splines on uniform
// knots, which do not end at a control point: moving one would bend the rim
// and break its closure, a shell the kernel's own check refuses.
TEST(StackedPrismsTouching, UnionGluesRimsClosingAtOnePoint)
{
    NkStart();
    struct Rims {
        const char* name;
        void (*point)(int, double*);
        int startA, startB;
        bool flipB;
    };
    const Rims rims[] = {{"star, both alike", StarXY, 0, 0, false},
                         {"star, started at one inner point", StarXY, 3, 3, false},
                         {"star, upper turned over", StarXY, 0, 0, true},
                         {"wavy, both alike", WavyXY, 0, 0, false}};
    for (const Rims& c : rims) {
        const double area = ProfileArea(c.point);
        for (double s : {0.03, 1.0, 30.0})
            for (double d : {0.0, -1e-9}) {
                NK_SHELL* A = Prism(c.point, 0, 2, s, c.startA, false);
                NK_SHELL* B = Prism(c.point, 2 + d, 3, s, c.startB, c.flipB);
                ASSERT_TRUE(A && B) << c.name;
                void* r = nullptr;
                const int code = GI_ShellUnion(A, B, &r);
                std::ostringstream what;
                what << c.name << ", scale " << s << ", d " << d << ", code " << code;
                ASSERT_NE(r, nullptr) << what.str();
                EXPECT_EQ(nk_ob_rec(r), NK_SHELL_ID) << what.str();
                EXPECT_EQ(nk_check(r), 0) << what.str();
                const double v = 3 * area * s * s * s;
                EXPECT_NEAR(booltable::Volume(r, 1e-10), v, 1e-6 * v) << what.str();
                nk_free(&r);
                nk_free((void**)&A);
                nk_free((void**)&B);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, StackedPrisms, ::testing::ValuesIn(kStacks),
                         [](const ::testing::TestParamInfo<StackCase>& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum((unsigned char)*p))
                                     n += *p;
                             return n;
                         });

}  // namespace

}  // namespace gi_bool_freeform_coincident_test
