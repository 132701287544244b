// Free-form surfaces that lie on one another: extrusions of one closed
// spline profile along one direction, over ranges that overlap, apart or
// the profile run the other way, told apart from near misses (a profile
// moved sideways, a tilted direction, one control point moved, another
// profile) by the rule for swept surfaces.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_pcrv.h"
#include "src/hr/hr_nurb.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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
// control point `moved` (if any) pushed out by bump.
NK_SPLINE* Star(double z0, double dx = 0, double dy = 0, int moved = -1, double bump = 0)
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
        StarXY(k % kPoints, P);
        const double s = k % kPoints == moved ? 1 + bump : 1;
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
        NK_SPLINE* b = Star(0, c.dx, c.dy, c.moved, 1e-4);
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

}  // namespace

}  // namespace gi_bool_freeform_coincident_test
