// The section callback of the two-rail sweep: a section leaving a face's
// trimmed edge at an angle is bent so that its first leg lies in the face's
// tangent plane, and nothing moves without an edge or when the leg already
// lies in the plane.
#include "gi/gi.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_topo_fixture.h"

#include <gtest/gtest.h>

namespace gi_sweep_test {

// The cubic Bezier section (dim 3) from the edge point (0.5, 0, 0) upwards
// and across to (0.5, 1, 1).
struct Section {
    double cv[12] = {0.5, 0, 0, 0.5, 0.3, 0.4, 0.5, 0.7, 1.2, 0.5, 1, 1};
    double knot[6] = {0, 0, 0, 1, 1, 1};
    HR_Nurb n = {3, 0, 4, 4, cv, knot};
};

struct EdgeRecord {
    NK_TEDGE* edge[2];
    double tol;
};

TEST(GI_SweepEdgeTangency, FirstLegMovesIntoTheFacePlane)
{
    nk_init();
    NK_FACE* face = SquareFace();
    NK_TEDGE* te = LoopTedges(face)[0];  // (0,0) to (1,0) on [0, 1]
    Section s;
    EdgeRecord rec = {{te, nullptr}, 0.0};
    GI_SweepEdgeTangency(&rec, 0.5, 0.0, &s.n);
    // Leg P0 Q1 in the plane z = 0; the ends and the other inner point stay.
    EXPECT_NEAR(s.cv[5], 0.0, 1e-12);
    EXPECT_NEAR(s.cv[4], 0.3, 1e-12);
    EXPECT_NEAR(s.cv[8], 1.2, 1e-12);
    EXPECT_EQ(s.cv[2], 0.0);
    EXPECT_EQ(s.cv[11], 1.0);
    // Again: the leg is in the plane now, nothing moves.
    Section t;
    t.cv[5] = 0.0;
    GI_SweepEdgeTangency(&rec, 0.5, 0.0, &t.n);
    EXPECT_EQ(t.cv[5], 0.0);
    EXPECT_EQ(t.cv[8], 1.2);
    // No edges: untouched.
    Section u;
    EdgeRecord none = {{nullptr, nullptr}, 0.0};
    GI_SweepEdgeTangency(&none, 0.5, 0.0, &u.n);
    EXPECT_EQ(u.cv[5], 0.4);
    nk_free((void**)&face);
}

}  // namespace gi_sweep_test
