// Union, intersection and difference of closed shells: the cases decided
// before any face is cut (apart, one inside the other), the failure
// contract, and boxes combined. The curved solids, the seams, the caps and
// the nearly cylindrical cones are suites of their own, each short under
// the sanitizers (where a suite runs as one test).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "gi/gi.h"
#include "tests/kernel/nk_loop_fixture.h"
#include "tests/kernel/nk_xss_quad_fixture.h"
#include "tests/support/bool_table.h"
#include "src/nk/nkapi.h"
#include "tests/support/bool_table.h"

namespace nk_sh_bool_test {

namespace {

NK_SHELL* Box(double x0, double y0, double z0, double size)
{
    const double P[3] = {x0, y0, z0}, S[3] = {size, size, size};
    return nk_sh_box_solid(P, S);
}

// Progress callback recording its calls; answers stop when told to.
struct Ticks {
    static int& calls()
    {
        static int n = 0;
        return n;
    }
    static bool& stop()
    {
        static bool s = false;
        return s;
    }
    static int fn(int, int)
    {
        ++calls();
        return stop() ? 1 : 0;
    }
    NK_TICK_FN saved;
    explicit Ticks(bool answer_stop) : saved(nk_tick_callback(fn))
    {
        calls() = 0;
        stop() = answer_stop;
    }
    ~Ticks() { nk_tick_callback(saved); }
};

std::vector<int> Flips(NK_SHELL* sh)
{
    std::vector<int> v{sh->outer};
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr)
        v.push_back(f->flipnorm);
    return v;
}

// The largest gap in parameter space between a tedge's end and the next
// one's start over the loops of the shell's faces.
double LoopGap(NK_SHELL* sh)
{
    double gap = 0;
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr)
        for (NK_BOUNDARY* b = f->bnd0; b; b = b->next != f->bnd0 ? b->next : nullptr)
            for (NK_TEDGE* t = b->te0; t; t = t->next != b->te0 ? t->next : nullptr) {
                double d0[2], d1[2], P[3] = {0, 0, 0}, Q[3] = {0, 0, 0};
                nk_domain(t->pedge, d0);
                nk_domain(t->next->pedge, d1);
                nk_eval_crv_pt(d0[1], t->pedge, P);
                nk_eval_crv_pt(d1[0], t->next->pedge, Q);
                gap = std::max(gap, std::hypot(P[0] - Q[0], P[1] - Q[1]));
            }
    return gap;
}

// Union (op 0), intersection (1) or difference (2) of A and B with the
// command layer's tolerance.
NK_SHELL* RunOp(int op, NK_SHELL* A, NK_SHELL* B, int* err)
{
    return op == 0 ? nk_sh_union(A, B, 0.01, err) : op == 1 ? nk_sh_isect(A, B, 0.01, err)
                                                           : nk_sh_diff(A, B, 0.01, err);
}

// Grid points x0 + 0.1 i (i < n) in each coordinate inside the shell.
int GridInside(NK_SHELL* sh, double x0, int n)
{
    int k = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < n; ++l) {
                const double P[3] = {x0 + 0.1 * i, x0 + 0.1 * j, x0 + 0.1 * l};
                k += nk_q_pt_in_sh(P, sh, 1e-6) == 1;
            }
    return k;
}

// The n^3 grid points x0[k] + h i (each coordinate k) inside R are those
// that the two solids' own membership puts in the result of op (0 union,
// 1 intersection, 2 difference).
template <class FA, class FB>
void ExpectGridOf(NK_SHELL* R, int op, const double* x0, double h, int n, FA inA, FB inB,
                  const char* what)
{
    int want = 0, got = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < n; ++l) {
                const double P[3] = {x0[0] + h * i, x0[1] + h * j, x0[2] + h * l};
                const bool a = inA(P), b = inB(P);
                want += op == 0 ? a || b : op == 1 ? a && b : a && !b;
                got += nk_q_pt_in_sh(P, R, 1e-6) == 1;
            }
    EXPECT_EQ(got, want) << what << " " << op;
}

// The same on the 24^3 grid from x0 in each coordinate.
template <class FA, class FB>
void ExpectGrid(NK_SHELL* R, int op, double x0, double h, FA inA, FB inB, const char* what)
{
    const double X0[3] = {x0, x0, x0};
    ExpectGridOf(R, op, X0, h, 24, inA, inB, what);
}

// The union, intersection and difference of two unit balls whose centres
// lie d apart: each holds the other but for a cap, and their common part
// is the lens of two caps of height 1 - |d| / 2.
void LensVolumes(double d, double volume[3])
{
    const double ball = 4 * booltable::kPi / 3, lens = 2 * booltable::Cap(1, 1 - std::fabs(d) / 2);
    volume[0] = 2 * ball - lens;
    volume[1] = lens;
    volume[2] = ball - lens;
}

}  // namespace

TEST(nk_sh_bool, NullAndFarApartShellsAreNotReported)
{
    NkStart();
    HookLog log;
    Ticks ticks(false);
    NK_SHELL* A = Box(0, 0, 0, 1);
    NK_SHELL* B = Box(2, 0, 0, 1);  // 1.0 apart
    int err = 0;
    EXPECT_EQ(nk_sh_union(nullptr, B, 0.01, &err), nullptr);
    EXPECT_EQ(nk_sh_union(A, B, 0.01, &err), nullptr);
    EXPECT_EQ(nk_sh_isect(A, B, 0.01, &err), nullptr);
    EXPECT_EQ(nk_sh_diff(A, B, 0.01, &err), nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(HookLog::calls().empty());
    EXPECT_EQ(Ticks::calls(), 0);
    EXPECT_EQ(Flips(A), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}) );
    nk_free((void**)&A);
    nk_free((void**)&B);
}

TEST(nk_sh_bool, ShellInsideAnotherDoesNotMeet)
{
    NkStart();
    HookLog log;
    NK_SHELL* A = Box(0, 0, 0, 1);
    NK_SHELL* B = Box(0.25, 0.25, 0.25, 0.5);
    const std::vector<int> fa = Flips(A), fb = Flips(B);
    int err = 0;
    EXPECT_EQ(nk_sh_union(A, B, 0.01, &err), nullptr);
    EXPECT_EQ(nk_sh_isect(A, B, 0.01, &err), nullptr);
    EXPECT_EQ(Flips(A), fa);
    EXPECT_EQ(Flips(B), fb);
    EXPECT_EQ(nk_sh_diff(A, B, 0.01, &err), nullptr);
    EXPECT_EQ(nk_sh_diff(B, A, 0.01, &err), nullptr);
    EXPECT_EQ(Flips(A), fa);
    EXPECT_EQ(Flips(B), fb);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(HookLog::calls().empty());
    EXPECT_EQ(FaceCount(A), 6);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

TEST(nk_sh_bool, ErrorOnEntryFailsAtStageOne)
{
    NkStart();
    HookLog log;
    NK_SHELL* A = Box(0, 0, 0, 1);
    NK_SHELL* B = Box(0.5, 0.5, 0.5, 1);
    int err = 5;
    EXPECT_EQ(nk_sh_union(A, B, 0.01, &err), nullptr);
    ASSERT_EQ(HookLog::calls().size(), 1u);
    const HookLog::Call c = HookLog::calls()[0];
    EXPECT_EQ(c.routine, 6189);
    EXPECT_EQ(c.errnum, 1);
    EXPECT_EQ(c.eclass, 904);
    EXPECT_EQ(c.severity, 2);
    EXPECT_EQ(c.err_in, 5);
    EXPECT_NE(err, 0);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

TEST(nk_sh_bool, ProgressStopEndsAtTheFirstPoll)
{
    NkStart();
    HookLog log;
    NK_SHELL* A = Box(0, 0, 0, 1);
    NK_SHELL* B = Box(0.5, 0.5, 0.5, 1);
    int err = 0;
    {
        Ticks ticks(true);
        EXPECT_EQ(nk_sh_union(A, B, 0.01, &err), nullptr);
    }
    ASSERT_EQ(HookLog::calls().size(), 1u);
    EXPECT_EQ(HookLog::calls()[0].routine, 6189);
    EXPECT_EQ(HookLog::calls()[0].errnum, 1);
    EXPECT_EQ(HookLog::calls()[0].err_in, 1);  // set before the report
    EXPECT_EQ(FaceCount(A), 6);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// The following need the face-face stages (segment ends, face pairs,
// tedge splitting) of the union.

TEST(nk_sh_bool, OverlappingBoxes)
{
    NkStart();
    struct Case {
        int op;  // 0 union, 1 intersection, 2 difference
        int faces, grid;
    } cases[] = {{0, 12, 1875}, {1, 6, 125}, {2, 9, 875}};
    for (const Case& c : cases) {
        NK_SHELL* A = Box(0, 0, 0, 1);
        NK_SHELL* B = Box(0.5, 0.5, 0.5, 1);
        int err = 0;
        NK_SHELL* R = RunOp(c.op, A, B, &err);
        ASSERT_NE(R, nullptr) << c.op;
        EXPECT_EQ(err, 0);
        EXPECT_EQ(A->face0, nullptr);
        EXPECT_EQ(B->face0, nullptr);
        EXPECT_EQ(FaceCount(R), c.faces) << c.op;
        EXPECT_EQ(R->outer, 1);
        EXPECT_EQ(Unpaired(R), 0);
        // The chains meet the boundary pieces they were spliced to exactly.
        EXPECT_EQ(LoopGap(R), 0.0) << c.op;
        EXPECT_EQ(GridInside(R, -0.15, 19), c.grid) << c.op;
        const double P[3] = {0.75, 0.75, 0.75};
        EXPECT_EQ(nk_q_pt_in_sh(P, R, 1e-6), c.op == 2 ? 0 : 1);
        if (c.op == 0) {
            const double in1[3] = {0.25, 0.25, 0.25}, in2[3] = {1.25, 1.25, 1.25};
            const double out[3] = {1.25, 0.25, 0.25};
            EXPECT_EQ(nk_q_pt_in_sh(in1, R, 1e-6), 1);
            EXPECT_EQ(nk_q_pt_in_sh(in2, R, 1e-6), 1);
            EXPECT_EQ(nk_q_pt_in_sh(out, R, 1e-6), 0);
        }
        nk_free((void**)&R);
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

TEST(nk_sh_bool, SpherePocketThroughTheTopFace)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2}, C[3] = {1, 1, 1.8};
    NK_SHELL* A = nk_sh_box_solid(P, S);
    NK_SHELL* B = nk_sh_sphere(C, 0.5);
    ASSERT_NE(B, nullptr);
    int err = 0;
    NK_SHELL* R = nk_sh_diff(A, B, 0.01, &err);
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(R->outer, 1);
    EXPECT_EQ(Unpaired(R), 0);
    int top_holes = -1;
    for (NK_FACE* f = R->face0; f; f = f->next != R->face0 ? f->next : nullptr)
        if (f->box && f->box->min[2] > 1.99 && f->box->max[2] < 2.01) {
            top_holes = 0;
            for (NK_BOUNDARY* b = f->bnd0->next; b != f->bnd0; b = b->next)
                ++top_holes;
        }
    EXPECT_EQ(top_holes, 1);
    EXPECT_EQ(GridInside(R, 0.05, 20), 7568);
    nk_free((void**)&R);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

namespace {

// A cube of edge s turned by a about x after b about y, its corner (0, 0, 0)
// moved to V; Rt holds the turn's rows for the membership test.
struct Tilted {
    double R[3][3];
    double V[3];
    double s;
    NK_SHELL* Make() const
    {
        const double O[3] = {0, 0, 0}, S[3] = {s, s, s};
        NK_SHELL* sh = nk_sh_box_solid(O, S);
        const double M[16] = {R[0][0], R[0][1], R[0][2], V[0], R[1][0], R[1][1], R[1][2], V[1],
                              R[2][0], R[2][1], R[2][2], V[2], 0,       0,       0,       1};
        if (sh)
            nk_xform4(sh, M);
        return sh;
    }
    bool Inside(const double* P) const
    {
        for (int i = 0; i < 3; ++i) {
            // Coordinate along the turned axis i.
            double x = 0;
            for (int k = 0; k < 3; ++k)
                x += R[k][i] * (P[k] - V[k]);
            if (x < 0 || x > s)
                return false;
        }
        return true;
    }
};

Tilted TiltedAt(double a_deg, double b_deg, const double* V, double s)
{
    const double a = a_deg * M_PI / 180, b = b_deg * M_PI / 180;
    const double Ry[3][3] = {{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}};
    const double Rx[3][3] = {{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}};
    Tilted t = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                t.R[i][j] += Rx[i][k] * Ry[k][j];
    for (int i = 0; i < 3; ++i)
        t.V[i] = V[i];
    t.s = s;
    return t;
}

bool InUnitBox(const double* P)
{
    return P[0] > 0 && P[0] < 1 && P[1] > 0 && P[1] < 1 && P[2] > 0 && P[2] < 1;
}

}  // namespace

// A tilted cube cutting into the unit cube from a special place: its
// corner on the top face (one of its edges going down into the cube and
// two going up), the middle of one of its edges crossing the cube's top
// edge, its corner on that edge, its far corner on the cube's corner. The grid points of union, intersection and difference are
// those the two solids' own membership gives.
TEST(nk_sh_bool, TiltedCubeMeetingAFaceEdgeOrCorner)
{
    NkStart();
    struct Case {
        const char* name;
        double a, b, s;
        double at[3];  // where the cube's point with these fractions of its
        double f[3];   // edge along each of its axes lies
    } cases[] = {
        {"corner on a face", 30, 20, 0.6, {0.5, 0.5, 1}, {0, 0, 0}},
        {"edge crossing an edge", 30, 20, 0.6, {0.5, 0, 1}, {0.5, 0, 0}},
        {"corner on an edge", 30, 20, 0.6, {0.5, 0, 1}, {0, 0, 0}},
        {"corner on a corner", 30, 20, 0.6, {1, 1, 1}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        Tilted t = TiltedAt(c.a, c.b, c.at, c.s);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i)
                t.V[k] -= c.f[i] * c.s * t.R[k][i];
        for (int op = 0; op < 3; ++op) {
            NK_SHELL* A = Box(0, 0, 0, 1);
            NK_SHELL* B = t.Make();
            ASSERT_NE(B, nullptr);
            int err = 0;
            NK_SHELL* R = RunOp(op, A, B, &err);
            EXPECT_NE(R, nullptr) << c.name << " " << op;
            if (R) {
                EXPECT_EQ(err, 0);
                EXPECT_EQ(R->outer, 1);
                EXPECT_EQ(Unpaired(R), 0);
                EXPECT_EQ(LoopGap(R), 0.0) << c.name << " " << op;
                ExpectGrid(R, op, -0.13, 0.07, InUnitBox,
                           [&](const double* P) { return t.Inside(P); }, c.name);
            }
            nk_free((void**)&R);
            nk_free((void**)&A);
            nk_free((void**)&B);
        }
    }
}

namespace {

// An axis-parallel box [lo, hi] with its own membership test.
struct AxisBox {
    double lo[3], hi[3];
    NK_SHELL* Make() const
    {
        const double S[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
        return nk_sh_box_solid(lo, S);
    }
    bool Inside(const double* P) const
    {
        for (int k = 0; k < 3; ++k)
            if (P[k] < lo[k] || P[k] > hi[k])
                return false;
        return true;
    }
};

}  // namespace

// Boxes that touch along a face: a box standing on another, a box on
// another's edge. Each result is a
// closed solid whose grid points are those the two boxes' own membership
// gives; its face count is as a modeller would draw it.
TEST(nk_sh_bool, BoxesTouchingOrSharingFaces)
{
    NkStart();
    const AxisBox unit = {{0, 0, 0}, {1, 1, 1}};
    struct Case {
        const char* name;
        AxisBox b;
        std::vector<int> ops;
    } cases[] = {
        {"standing on the top face", {{0.25, 0.25, 1}, {0.75, 0.75, 1.5}}, {0, 1, 2}},
        {"on the top edge", {{0.5, 0.25, 1}, {1.5, 0.75, 1.5}}, {0, 1, 2}},
        {"on the whole top face", {{0, 0, 1}, {1, 1, 2}}, {0, 1, 2}},
        {"against a whole side face", {{1, 0, 0}, {1.5, 1, 1}}, {0}},
        // Against part of a side face, in the planes of the cube's bottom
        // and top: the faces in one plane meet along the cube's edge.
        {"beside a side face", {{1, 0.25, 0}, {1.5, 0.75, 1}}, {0}},
        {"beside a side face, notched", {{1, 0.25, 0.25}, {1.5, 0.75, 1}}, {0}},
        {"beside a side face, a quarter", {{1, 0.5, 0}, {1.5, 1.5, 1}}, {0}},
    };
    for (const Case& c : cases) {
        for (int op : c.ops) {
            NK_SHELL* A = unit.Make();
            NK_SHELL* B = c.b.Make();
            int err = 0;
            NK_SHELL* R = RunOp(op, A, B, &err);
            EXPECT_EQ(err, 0) << c.name << " " << op;
            // Boxes that only touch have no common volume: their
            // intersection is nothing, and the difference may leave the
            // first box to the caller (NULL) or rebuild it.
            const bool touch = c.b.lo[2] >= 1;
            if (touch && op == 1) {
                EXPECT_EQ(R, nullptr) << c.name;
            } else if (!touch || op == 0) {
                EXPECT_NE(R, nullptr) << c.name << " " << op;
            }
            if (R) {
                EXPECT_EQ(R->outer, 1) << c.name << " " << op;
                EXPECT_EQ(Unpaired(R), 0) << c.name << " " << op;
                ExpectGrid(R, op, -0.137, 0.073, [&](const double* P) { return unit.Inside(P); },
                           [&](const double* P) { return c.b.Inside(P); }, c.name);
            }
            nk_free((void**)&R);
            nk_free((void**)&A);
            nk_free((void**)&B);
        }
    }
}

namespace {

// A solid with its own membership test.
struct Solid {
    NK_SHELL* (*make)(const double* C, double r);
    double C[3];
    double r;
    bool (*inside)(const Solid&, const double* P);
};

NK_SHELL* CylinderZ(const double* C, double r)
{
    // Through the box's top and bottom faces, from z = -1 to z = 3.
    const double A[3] = {C[0], C[1], -1}, B[3] = {C[0], C[1], 3};
    void* ob = nullptr;
    return nk_cylinder(A, B, r, 1, &ob) == 0 ? (NK_SHELL*)ob : nullptr;
}

bool InCylinderZ(const Solid& s, const double* P)
{
    const double dx = P[0] - s.C[0], dy = P[1] - s.C[1];
    return dx * dx + dy * dy < s.r * s.r && P[2] > -1 && P[2] < 3;
}

// The sphere of one face: a seam from pole to pole, the poles on the line
// through the centre along x.
NK_SHELL* PolarSphere(const double* C, double r)
{
    int code = 0;
    NK_SURFACE* s = nk_srf_sphere(C, r, &code);
    return s ? nk_srf_to_sh(&s) : nullptr;
}

bool InSphere(const Solid& s, const double* P)
{
    const double d[3] = {P[0] - s.C[0], P[1] - s.C[1], P[2] - s.C[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < s.r * s.r;
}

}  // namespace

// The box [0,2]^3 with curved solids: a cylinder through the box (its seam
// crosses the top and bottom faces: the chains of the two circles start and
// end on the seam, once on each side of the cylinder's parameter
// rectangle), spheres of one face with a pole inside the box or the seam
// crossing the top face, and the sphere of two faces through a side. Each
// result is closed and checks out; its grid points are those of the two
// solids' own membership.
TEST(nk_sh_bool_box_curved, BoxWithCurvedSolids)
{
    NkStart();
    const struct Case {
        const char* name;
        Solid b;
        int faces[3];  // union, intersection, difference
    } cases[] = {
        {"cylinder through the box", {CylinderZ, {1, 1, 0}, 0.5, InCylinderZ}, {10, 3, 7}},
        {"sphere pole inside", {PolarSphere, {2.3, 1, 1}, 0.8, InSphere}, {7, 2, 7}},
        {"sphere seam through the top", {PolarSphere, {1, 1, 2.3}, 0.8, InSphere}, {7, 2, 7}},
        // The top face through both poles, then through one pole (the
        // other outside the box): the intersection leaves each pole in the
        // tedge-face points of its degenerate tedge. The union's sphere
        // piece crosses the seam: two faces.
        {"sphere poles on the top", {PolarSphere, {1, 1, 2}, 0.8, InSphere}, {8, 2, 7}},
        {"sphere pole on the top", {PolarSphere, {1.5, 1, 2}, 0.8, InSphere}, {7, 3, 7}},
        // The sphere of two faces cut by the side x = 2: the disc of the
        // intersection is bounded by arcs on negative parameter domains.
        {"two-face sphere through a side", {nk_sh_sphere, {2.3, 1, 1}, 0.8, InSphere}, {9, 4, 9}},
    };
    for (const Case& c : cases) {
        for (int op = 0; op < 3; ++op) {
            const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2};
            NK_SHELL* A = nk_sh_box_solid(P, S);
            NK_SHELL* B = c.b.make(c.b.C, c.b.r);
            ASSERT_NE(B, nullptr) << c.name;
            int err = 0;
            NK_SHELL* R = RunOp(op, A, B, &err);
            ASSERT_NE(R, nullptr) << c.name << " " << op;
            EXPECT_EQ(err, 0);
            EXPECT_EQ(FaceCount(R), c.faces[op]) << c.name << " " << op;
            EXPECT_EQ(R->outer, 1) << c.name << " " << op;
            EXPECT_EQ(Unpaired(R), 0) << c.name << " " << op;
            EXPECT_EQ(nk_check(R), 0) << c.name << " " << op;
            const double X0[3] = {-0.23, -0.23, -0.23};
            ExpectGridOf(
                R, op, X0, 0.13, 28,
                [](const double* Q) {
                    return Q[0] > 0 && Q[0] < 2 && Q[1] > 0 && Q[1] < 2 && Q[2] > 0 && Q[2] < 2;
                },
                [&](const double* Q) { return c.b.inside(c.b, Q); }, c.name);
            nk_free((void**)&R);
            nk_free((void**)&A);
            nk_free((void**)&B);
        }
    }
}

namespace {

// A box (corner, sizes), a capped cylinder (axis ends, radius), a sphere
// of two faces or of one face (centre, radius) or a capped cone (axis ends,
// the radii there), with its own membership.
struct Body {
    enum Kind { kBox, kCylinder, kSphere, kPolarSphere, kCone } kind;
    double a[8];
    NK_SHELL* Make() const
    {
        switch (kind) {
        case kBox:
            return nk_sh_box_solid(a, a + 3);
        case kCylinder: {
            void* ob = nullptr;
            return nk_cylinder(a, a + 3, a[6], 1, &ob) == 0 ? (NK_SHELL*)ob : nullptr;
        }
        case kSphere:
            return nk_sh_sphere(a, a[3]);
        case kCone: {
            void* ob = nullptr;
            return nk_cone(a, a + 3, a[6], a[7], 1, &ob) == 0 ? (NK_SHELL*)ob : nullptr;
        }
        default: {
            int code = 0;
            NK_SURFACE* s = nk_srf_sphere(a, a[3], &code);
            return s ? nk_srf_to_sh(&s) : nullptr;
        }
        }
    }
    bool Inside(const double* P) const
    {
        if (kind == kBox) {
            for (int k = 0; k < 3; ++k)
                if (P[k] < a[k] || P[k] > a[k] + a[3 + k])
                    return false;
            return true;
        }
        if (kind == kCylinder)
            return AxisDistance(P) < a[6] && AxisParam(P) > 0 && AxisParam(P) < 1;
        if (kind == kCone)
            return AxisDistance(P) < ConeRadius(P) && AxisParam(P) > 0 && AxisParam(P) < 1;
        return std::hypot(P[0] - a[0], P[1] - a[1], P[2] - a[2]) < a[3];
    }
    double ConeRadius(const double* P) const { return a[6] + (a[7] - a[6]) * AxisParam(P); }
    // Distance of P from the surface of the cylinder, cone or sphere (not
    // capped), or from the nearest face plane of the box.
    double SurfaceGap(const double* P) const
    {
        if (kind == kBox) {
            double g = 1e300;
            for (int k = 0; k < 3; ++k)
                g = std::min({g, std::fabs(P[k] - a[k]), std::fabs(P[k] - a[k] - a[3 + k])});
            return g;
        }
        if (kind == kCylinder)
            return std::fabs(AxisDistance(P) - a[6]);
        if (kind == kCone) {
            // Across the ruling: the radial gap times the cosine of the
            // half-angle.
            const double h = std::hypot(a[3] - a[0], a[4] - a[1], a[5] - a[2]);
            return std::fabs(AxisDistance(P) - ConeRadius(P)) * h / std::hypot(h, a[7] - a[6]);
        }
        return std::fabs(std::hypot(P[0] - a[0], P[1] - a[1], P[2] - a[2]) - a[3]);
    }
    double AxisParam(const double* P) const
    {
        double d[3], w[3];
        for (int k = 0; k < 3; ++k)
            d[k] = a[3 + k] - a[k], w[k] = P[k] - a[k];
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        return (d[0] * w[0] + d[1] * w[1] + d[2] * w[2]) / dd;
    }
    double AxisDistance(const double* P) const
    {
        const double t = AxisParam(P);
        double q = 0;
        for (int k = 0; k < 3; ++k) {
            const double e = P[k] - a[k] - t * (a[3 + k] - a[k]);
            q += e * e;
        }
        return std::sqrt(q);
    }
};

// The largest distance from either of two surfaces (distance functions ga,
// gb of a point) of the 3-D edges of R that lie near both (the
// intersection curves), sampled at n + 1 points along each edge.
template <class GapA, class GapB>
double EdgeGapOfBoth(NK_SHELL* R, GapA ga, GapB gb, int n = 64, double near = 0.05)
{
    double worst = 0;
    for (NK_FACE* f = R->face0; f; f = f->next != R->face0 ? f->next : nullptr)
        for (NK_BOUNDARY* bd = f->bnd0; bd; bd = bd->next != f->bnd0 ? bd->next : nullptr)
            for (NK_TEDGE* t = bd->te0; t; t = t->next != bd->te0 ? t->next : nullptr) {
                double dom[2], da = 0, db = 0;
                if (!t->edge || nk_domain(t->edge, dom) != 0)
                    continue;
                for (int i = 0; i <= n; ++i) {
                    double Q[3];
                    nk_eval_crv_pt(dom[0] + (dom[1] - dom[0]) * i / n, t->edge, Q);
                    da = std::max(da, ga(Q));
                    db = std::max(db, gb(Q));
                }
                if (da < near && db < near)
                    worst = std::max({worst, da, db});
            }
    return worst;
}

// The same for the surfaces of two bodies.
double IntersectionEdgeGap(NK_SHELL* R, const Body& a, const Body& b, int n = 64, double near = 0.05)
{
    return EdgeGapOfBoth(
        R, [&](const double* Q) { return a.SurfaceGap(Q); },
        [&](const double* Q) { return b.SurfaceGap(Q); }, n, near);
}

// The area common to two disks of radii r and R whose centres lie d apart.
double LensArea(double r, double R, double d)
{
    if (d >= r + R)
        return 0;
    if (d <= std::fabs(R - r))
        return std::acos(-1.0) * std::min(r, R) * std::min(r, R);
    const double a = r * r * std::acos((d * d + r * r - R * R) / (2 * d * r));
    const double b = R * R * std::acos((d * d + R * R - r * r) / (2 * d * R));
    return a + b - 0.5 * std::sqrt((-d + r + R) * (d + r - R) * (d - r + R) * (d + r + R));
}

// The integral of f over [a, b] by adaptive Simpson steps to tolerance tol.
template <class F>
double Simpson(F f, double a, double b, double tol, int depth = 40)
{
    const double m = 0.5 * (a + b), fa = f(a), fm = f(m), fb = f(b);
    auto step = [&](auto& self, double x0, double x1, double f0, double fx, double f1, double whole,
                    double eps, int left) -> double {
        const double xm = 0.5 * (x0 + x1), l = 0.5 * (x0 + xm), r = 0.5 * (xm + x1);
        const double fl = f(l), fr = f(r);
        const double a1 = (xm - x0) / 6 * (f0 + 4 * fl + fx);
        const double a2 = (x1 - xm) / 6 * (fx + 4 * fr + f1);
        if (left <= 0 || std::fabs(a1 + a2 - whole) <= 15 * eps)
            return a1 + a2 + (a1 + a2 - whole) / 15;
        return self(self, x0, xm, f0, fl, fx, a1, eps / 2, left - 1) +
               self(self, xm, x1, fx, fr, f1, a2, eps / 2, left - 1);
    };
    return step(step, a, b, fa, fm, fb, (b - a) / 6 * (fa + 4 * fm + fb), tol, depth);
}

// The volume of a closed shell by the mass integration of the command
// layer, and its centroid when asked for (the shell stays the caller's).
double VolumeOf(NK_SHELL* sh, double* centroid = nullptr)
{
    NK_PART part = {};
    part.rec = NK_PART_ID;
    part.next = part.prev = &part;
    part.oshell = sh;
    double c[3], v = 0, cerr = 0, verr = 0;
    EXPECT_NE(GI_VolumeCentroid(&part, 1e-8, centroid ? centroid : c, &v, &cerr, &verr), 2);
    return v;
}

// Curved solids with each other: crossing cylinders (their intersection
// curves come from the general surface-surface intersection), a cylinder
// with a sphere of two faces and with one of one face, two spheres. Each
// result is closed, outward, checks out and holds the grid points of the
// two bodies' own membership; the new edges lie on both surfaces.
struct CurvedCase {
    const char* name;
    Body a, b;
    double lo, hi;  // the grid's extent in each coordinate
    int faces[3];   // union, intersection, difference; -1 not checked
};

// R, the result of boolean op on the case's bodies, is one closed outward
// shell that checks out and holds the grid points of the two bodies' own
// membership.
void ExpectSolidOfBodies(NK_SHELL* R, const CurvedCase& c, int op)
{
    EXPECT_EQ(R->outer, 1) << c.name << " " << op;
    EXPECT_EQ(Unpaired(R), 0) << c.name << " " << op;
    EXPECT_EQ(nk_check(R), 0) << c.name << " " << op;
    // Offsets that keep grid points off the bodies' axes and planes.
    const double X0[3] = {c.lo + 0.013, c.lo + 0.029, c.lo + 0.007};
    ExpectGridOf(
        R, op, X0, (c.hi - c.lo) / 20, 20, [&](const double* Q) { return c.a.Inside(Q); },
        [&](const double* Q) { return c.b.Inside(Q); }, c.name);
}

// volume, when given: the exact volumes of union, intersection and
// difference, met within 1e-6 relative.
void ExpectBooleans(const CurvedCase& c, const double* volume = nullptr)
{
    for (int op = 0; op < 3; ++op) {
        NK_SHELL* A = c.a.Make();
        NK_SHELL* B = c.b.Make();
        ASSERT_TRUE(A && B) << c.name;
        int err = 0;
        NK_SHELL* R = RunOp(op, A, B, &err);
        ASSERT_NE(R, nullptr) << c.name << " " << op;
        EXPECT_EQ(err, 0);
        if (c.faces[op] >= 0) {
            EXPECT_EQ(FaceCount(R), c.faces[op]) << c.name << " " << op;
        }
        EXPECT_LT(IntersectionEdgeGap(R, c.a, c.b), 1e-5) << c.name << " " << op;
        ExpectSolidOfBodies(R, c, op);
        if (volume) {
            EXPECT_NEAR(VolumeOf(R), volume[op], 1e-6 * volume[op]) << c.name << " " << op;
        }
        nk_free((void**)&R);
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

const Body CylX = {Body::kCylinder, {-2, 0, 0, 2, 0, 0, 1}};

}  // namespace

TEST(nk_sh_bool_seams, CrossingCylinders)
{
    NkStart();
    const CurvedCase cases[] = {
        // The union: the first's side with two holes, its caps and the
        // second's caps and two side pieces; the intersection: two pieces
        // of the first's side and the second's side inside the first.
        {"radii 1 and 0.6", CylX, {Body::kCylinder, {0, -2, 0, 0, 2, 0, 0.6}}, -2.1, 2.1,
         {7, 3, 4}},
        {"radii 1 and 0.5", CylX, {Body::kCylinder, {0, -2, 0, 0, 2, 0, 0.5}}, -2.1, 2.1,
         {7, 3, 4}},
        // Equal radii: the two intersection curves cross at two points,
        // where four chains meet inside each face.
        {"equal radii", CylX, {Body::kCylinder, {0, -1.5, -1.5, 0, 1.5, 1.5, 1}}, -2.1, 2.1,
         {-1, -1, -1}},
    };
    for (const CurvedCase& c : cases)
        ExpectBooleans(c);
}

TEST(nk_sh_bool, CylindersAndSpheres)
{
    NkStart();
    const CurvedCase cases[] = {
        {"cylinder and sphere", CylX, {Body::kSphere, {0, 0, 1, 0.8}}, -2.1, 2.1, {-1, -1, -1}},
        {"cylinder and one-face sphere", CylX, {Body::kPolarSphere, {0, 0.3, 1.1, 0.8}}, -2.1,
         2.1, {-1, -1, -1}},
        {"spheres", {Body::kSphere, {0, 0, 0, 1}}, {Body::kSphere, {1, 0.1, 0.2, 0.8}}, -1.2, 2,
         {-1, -1, -1}},
        // One face each, cut along one circle: one piece of each stays.
        {"one-face spheres", {Body::kPolarSphere, {0, 0, 0, 1}},
         {Body::kPolarSphere, {0.2, 0.9, 0.1, 0.8}}, -1.2, 2, {2, 2, 2}},
    };
    for (const CurvedCase& c : cases)
        ExpectBooleans(c);
}

// Unit balls d = +-1e-3 apart along x cross at a grazing angle of 1e-3
// along the circle x = d / 2, the second turned about its own centre so
// that the two seams part. Where each seam crosses the other ball it stays
// within the tolerance of it over a stretch 1e-3 long, and the search left
// records there (a touch at a knot or at the closing point of the seam,
// pieces within the surface of no length) that lost arcs of the circle.
// Every operation completes with a shell that checks out, its volume
// within 1e-6 of the answer: the crescent left by the difference (3.1e-3)
// is 1e-3 thick, and the parameter curves of its rim, where the balls meet
// at 1e-3, were fitted to 1e-7 (2e-6 of the crescent off).
TEST(nk_sh_bool_grazing_balls, TurnedAboutTheirCentresSoThatTheSeamsPart)
{
    NkStart();
    const struct {
        double axis[3], angle;
    } turns[] = {{{0, 0, 1}, 0.7}, {{1, 0, 0}, 0.3}, {{1, 2, 3}, 2.0}};
    for (const auto& tn : turns)
        for (const double d : {1e-3, -1e-3}) {
            double volume[3];
            LensVolumes(d, volume);
            const double C[3] = {d, 0, 0};
            double M[16];
            booltable::TurnMatrix(tn.axis, tn.angle, C, M);
            for (int op = 0; op < 3; ++op) {
                const double O[3] = {0, 0, 0};
                NK_SHELL* A = nk_sh_sphere(O, 1);
                NK_SHELL* B = nk_sh_sphere(C, 1);
                ASSERT_TRUE(A && B);
                ASSERT_EQ(nk_xform4(B, M), 0);
                int err = 0;
                NK_SHELL* S = RunOp(op, A, B, &err);
                ASSERT_NE(S, nullptr) << tn.angle << " " << d << " " << op << ": err " << err;
                EXPECT_EQ(Unpaired(S), 0);
                EXPECT_EQ(nk_check(S), 0);
                EXPECT_NEAR(VolumeOf(S), volume[op], 1e-6 * volume[op])
                    << tn.angle << " " << d << " " << op;
                nk_free((void**)&S);
                nk_free((void**)&A);
                nk_free((void**)&B);
            }
        }
}

// The same balls at the same centre or closer than the model tolerance
// (1e-7, 1e-9), turned as above: every sample of each (a point inside each
// face, the vertices) lies on the other, and no operation finds anything
// to cut, leaving equal solids to the caller.
TEST(nk_sh_bool_grazing_balls, TurnedAboutTheirCentresOnEachOther)
{
    NkStart();
    const double axis[3] = {1, 2, 3}, O[3] = {0, 0, 0};
    for (const double d : {0.0, 1e-7, -1e-7, 1e-9, -1e-9})
        for (int op = -1; op < 3; ++op) {
            const double C[3] = {d, 0, 0};
            double M[16];
            booltable::TurnMatrix(axis, 2.0, C, M);
            NK_SHELL* A = nk_sh_sphere(O, 1);
            NK_SHELL* B = nk_sh_sphere(C, 1);
            ASSERT_TRUE(A && B);
            ASSERT_EQ(nk_xform4(B, M), 0);
            if (op < 0) {
                EXPECT_EQ(nk_sh_sides(A, B, nk_tol.dist), 0) << d;
                EXPECT_EQ(nk_sh_sides(B, A, nk_tol.dist), 0) << d;
            } else {
                int err = 0;
                NK_SHELL* S = RunOp(op, A, B, &err);
                EXPECT_EQ(S, nullptr) << d << " " << op;
                EXPECT_EQ(err, 0) << d << " " << op;
                nk_free((void**)&S);
            }
            nk_free((void**)&A);
            nk_free((void**)&B);
        }
}

// The sphere of two faces cut through its centre by box faces that hold
// its axes: the half-space x < 0 (its seam closes on that plane) and the
// quarter-spaces x, y > 0 and x, z > 0. Every boolean is the solid of the
// two bodies with the exact volumes: half the ball is 2 pi / 3, a quarter
// pi / 3.
TEST(nk_sh_bool_seams, SphereCutThroughItsCentre)
{
    NkStart();
    const Body ball = {Body::kSphere, {0, 0, 0, 1}};
    const struct {
        CurvedCase c;
        double volume[3];
    } cases[] = {
        {{"half-space x < 0", ball, {Body::kBox, {-2, -2, -2, 2, 4, 4}}, -2.1, 2.1, {-1, -1, -1}},
         {32 + 2 * M_PI / 3, 2 * M_PI / 3, 2 * M_PI / 3}},
        {{"quarter x, y > 0", ball, {Body::kBox, {0, 0, -2, 2, 2, 4}}, -2.1, 2.1, {-1, -1, -1}},
         {16 + M_PI, M_PI / 3, M_PI}},
        {{"quarter x, z > 0", ball, {Body::kBox, {0, -2, 0, 2, 4, 2}}, -2.1, 2.1, {-1, -1, -1}},
         {16 + M_PI, M_PI / 3, M_PI}},
    };
    for (const auto& k : cases)
        ExpectBooleans(k.c, k.volume);
}

namespace {

// Each boolean of the case is either the solid of the two bodies' own
// membership or NULL: never a wrong solid. The err of each boolean, -1
// for a solid.
std::vector<int> SolidOrRefusal(const CurvedCase& c)
{
    std::vector<int> errs;
    for (int op = 0; op < 3; ++op) {
        NK_SHELL* A = c.a.Make();
        NK_SHELL* B = c.b.Make();
        EXPECT_TRUE(A && B) << c.name;
        if (!A || !B)
            return errs;
        int err = 0;
        NK_SHELL* R = RunOp(op, A, B, &err);
        errs.push_back(R ? -1 : err);
        if (R) {
            EXPECT_EQ(err, 0);
            ExpectSolidOfBodies(R, c, op);
            nk_free((void**)&R);
        }
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
    return errs;
}

}  // namespace

// Bodies touching the box [0,2]^3 where a tedge meets the other's face
// with parallel normals. A cylinder lying on the top face across two of
// its edges: the faces touch along a line, each surface on its own side
// of the other, which starts no curve; the union holds both bodies as they
// are (-1 below), intersection and difference have nothing to combine.
// Spheres touching the top face at a point of its edge y = 0: an isolated
// touching point starts no curve either, and there the bodies only touch:
// nothing to combine (NULL, err 0), as for bodies apart.
TEST(nk_sh_bool, TangentContacts)
{
    NkStart();
    const Body box = {Body::kBox, {0, 0, 0, 2, 2, 2}};
    const struct {
        CurvedCase c;
        std::vector<int> errs;
    } cases[] = {
        {{"cylinder on the top", box, {Body::kCylinder, {1, -1, 2.5, 1, 3, 2.5, 0.5}}, -1.1, 3.1,
          {-1, -1, -1}},
         {-1, 0, 0}},
        {{"sphere on the top edge", box, {Body::kSphere, {1, 0, 2.8, 0.8}}, -0.9, 3.7,
          {-1, -1, -1}},
         {0, 0, 0}},
        {{"one-face sphere on the top edge", box, {Body::kPolarSphere, {1, 0, 2.8, 0.8}}, -0.9,
          3.7, {-1, -1, -1}},
         {0, 0, 0}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(SolidOrRefusal(k.c), k.errs) << k.c.name;
}

// Boxes that share part of a face with the unit cube: a box through a side
// face (sharing four faces' pieces), a slab filling half the cube, a notch
// through the top, a quarter, a pocket from the top, a hole, a tunnel, a
// box across the top edge. The faces on each other with agreeing
// orientation are cut by the neighbouring faces' intersections alone.
// Intersections and differences are closed solids with the face count a
// modeller would draw and the grid points of the two boxes' own
// membership. A union is never a wrong solid: it is right, or NULL with
// err 0 for a box inside the cube, or a failure.
TEST(nk_sh_bool, BoxesSharingPartOfAFace)
{
    NkStart();
    const AxisBox unit = {{0, 0, 0}, {1, 1, 1}};
    struct Case {
        const char* name;
        AxisBox b;
        int faces[3];  // union, intersection, difference; 0: not required
    } cases[] = {
        // The union keeps the cube's copy of each shared piece: the faces
        // beside it on the box are its neighbours in one plane.
        {"through a side face", {{0.5, 0, 0}, {1.5, 1, 1}}, {10, 6, 6}},
        {"the half at x = 0", {{0, 0, 0}, {0.5, 1, 1}}, {0, 6, 6}},
        {"notch through the top", {{0.5, 0.25, 0.25}, {1.5, 0.75, 1}}, {11, 6, 10}},
        {"a quarter", {{0.5, 0.5, 0}, {1.5, 1.5, 1}}, {12, 6, 8}},
        {"pocket from the top", {{0.25, 0.25, 0.5}, {0.75, 0.75, 1}}, {0, 6, 11}},
        {"hole", {{0.25, 0.25, 0}, {0.75, 0.75, 1}}, {0, 6, 10}},
        {"slot", {{0.5, 0.25, 0}, {1.5, 0.75, 1}}, {12, 6, 10}},
        {"tunnel", {{0.25, 0, 0.25}, {0.75, 1, 0.75}}, {0, 6, 10}},
        {"across the top edge", {{0.5, 0.25, 0.5}, {1.5, 0.75, 1.5}}, {12, 6, 10}},
        // Standing inside the bottom face, out through the top one.
        {"post through the top", {{0.25, 0.25, 0}, {0.75, 0.75, 1.5}}, {11, 6, 10}},
    };
    for (const Case& c : cases) {
        for (int op = 0; op < 3; ++op) {
            NK_SHELL* A = unit.Make();
            NK_SHELL* B = c.b.Make();
            int err = 0;
            NK_SHELL* R = RunOp(op, A, B, &err);
            if (c.faces[op]) {
                EXPECT_NE(R, nullptr) << c.name << " " << op;
                EXPECT_EQ(err, 0) << c.name << " " << op;
            } else if (!R) {
                // A box inside the cube, sharing faces with it, does not
                // cross it: no result and no error (the caller's
                // containment test answers).
                const bool inside = unit.Inside(c.b.lo) && unit.Inside(c.b.hi);
                EXPECT_TRUE(err != 0 || inside) << c.name << " " << op;
                if (inside) {
                    EXPECT_EQ(err, 0) << c.name << " " << op;
                }
            }
            if (R) {
                if (c.faces[op]) {
                    EXPECT_EQ(FaceCount(R), c.faces[op]) << c.name << " " << op;
                }
                EXPECT_EQ(R->outer, 1) << c.name << " " << op;
                EXPECT_EQ(Unpaired(R), 0) << c.name << " " << op;
                EXPECT_EQ(nk_check(R), 0) << c.name << " " << op;
                ExpectGrid(R, op, -0.137, 0.073, [&](const double* P) { return unit.Inside(P); },
                           [&](const double* P) { return c.b.Inside(P); }, c.name);
            }
            nk_free((void**)&R);
            nk_free((void**)&A);
            nk_free((void**)&B);
        }
    }
}

// A 2 x 2 x 2 box less the unit box in its corner: the three faces at the
// corner are cut to L shapes, three faces of the small box line the notch;
// volume 7 on the grid.
TEST(nk_sh_bool, BoxLessTheBoxInItsCorner)
{
    NkStart();
    const AxisBox big = {{0, 0, 0}, {2, 2, 2}}, corner = {{1, 1, 1}, {2, 2, 2}};
    NK_SHELL* A = big.Make();
    NK_SHELL* B = corner.Make();
    int err = 0;
    NK_SHELL* R = nk_sh_diff(A, B, 0.01, &err);
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(FaceCount(R), 9);
    EXPECT_EQ(R->outer, 1);
    EXPECT_EQ(Unpaired(R), 0);
    EXPECT_EQ(nk_check(R), 0);
    const double X0[3] = {-0.137, -0.129, -0.121};
    ExpectGridOf(R, 2, X0, 0.1, 24, [&](const double* P) { return big.Inside(P); },
                 [&](const double* P) { return corner.Inside(P); }, "corner");
    nk_free((void**)&R);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

}  // namespace nk_sh_bool_test

namespace nk_sh_bool_test {

// The sphere of two faces cut by planes through points of its seam: the
// plane x = 0 meets the seam where its one closed edge starts and ends (a
// crossing found at both ends of the edge's domain, which is no vertex),
// and at three joints of its pieces; z = 0 and y = 0 cross the seam at
// joints only; x = 0.5 nowhere special. Each result is closed, checks out,
// holds the grid points of the two bodies and has its new edges on both.
TEST(nk_sh_bool_sphere_seams, TwoFaceSphereCutThroughItsSeam)
{
    NkStart();
    const Body S = {Body::kSphere, {0, 0, 0, 1}};
    const CurvedCase cases[] = {
        {"x <= 0", S, {Body::kBox, {-2, -2, -2, 2, 4, 4}}, -1.2, 1.2, {-1, -1, -1}},
        {"z >= 0", S, {Body::kBox, {-2, -2, 0, 4, 4, 2}}, -1.2, 1.2, {-1, -1, -1}},
        {"y >= 0", S, {Body::kBox, {-2, 0, -2, 4, 2, 4}}, -1.2, 1.2, {-1, -1, -1}},
        {"x >= 0.5", S, {Body::kBox, {0.5, -2, -2, 2, 4, 4}}, -1.2, 1.2, {-1, -1, -1}},
    };
    for (const CurvedCase& c : cases)
        ExpectBooleans(c);
}

// Capped cones with solids about the same axis and across it. Coaxial
// cones r = 1 + z (0 <= z <= 2) and r = 3.25 - z (-0.5 <= z <= 2.5) meet
// in the circle z = 1.125 where both seams cross each other: one vertex,
// seen from both tedges. The union keeps the first's side above the
// circle and its top annulus, the second's side in two pieces and both of
// its caps; the intersection the first's side below the circle, its caps
// (the top one cut to the disc inside the second) and the second's side
// between; the difference the first's side above, its annulus and the
// second's side between. The cone and the cylinder of radius 2 meet in
// z = 2; the box cuts the cone's side and top cap.
TEST(nk_sh_bool_curved, ConeSolids)
{
    NkStart();
    const Body A = {Body::kCone, {0, 0, 0, 0, 0, 2, 1, 3}};
    const CurvedCase cases[] = {
        {"coaxial cones", A, {Body::kCone, {0, 0, -0.5, 0, 0, 2.5, 3.75, 0.75}}, -3.2, 3.2,
         {6, 4, 3}},
        {"cone and cylinder", {Body::kCone, {0, 0, 1, 0, 0, 3, 1, 3}},
         {Body::kCylinder, {0, 0, 0, 0, 0, 4, 2}}, -3.2, 4.2, {-1, -1, -1}},
        {"cone and box", A, {Body::kBox, {0.5, 0.3, 0.5, 3, 3, 3}}, -3.2, 3.6, {-1, -1, -1}},
    };
    for (const CurvedCase& c : cases)
        ExpectBooleans(c);
}

}  // namespace nk_sh_bool_test

namespace nk_sh_bool_test {

// Cones and cylinders standing on one plane z = 0: their bottom caps lie in
// one plane with agreeing normals and overlap. The cone's bottom circle
// lies in the cylinder's cap, its seam ending on it: the circle the face
// pair finds there starts at the seam's place where it runs into the
// cone's parameter rectangle. Off each other's axis the union joins the two
// caps' pieces at the lens's corners, where an edge of several rational
// spans ends (its first control point is node0's).
TEST(nk_sh_bool_caps, SolidsWithCapsInOnePlane)
{
    NkStart();
    const Body cone = {Body::kCone, {0, 0, 0, 0, 0, 2, 1, 3}};
    const CurvedCase cases[] = {
        {"coaxial cone and cylinder", cone, {Body::kCylinder, {0, 0, 0, 0, 0, 3, 2}}, -3.2, 3.2,
         {7, 4, 3}},
        {"off-axis cone and cylinder", cone, {Body::kCylinder, {0.3, 0.2, 0, 0.3, 0.2, 3, 1.5}},
         -3.2, 3.2, {7, 4, 3}},
        {"off-axis cylinders", {Body::kCylinder, {0, 0, 0, 0, 0, 2, 1}},
         {Body::kCylinder, {1, 0.3, 0, 1, 0.3, 3, 1}}, -2.2, 3.2, {7, 4, 5}},
    };
    for (const CurvedCase& c : cases)
        ExpectBooleans(c);
    // Cap circles crossing at unequal radii (each passing through the
    // other's seam point inside its cap, where the circle runs along the
    // cap's edge) and a thinner solid standing inside the other's cap (its
    // cap lies wholly on the other's): the solids and their exact volumes.
    const double pi = std::acos(-1.0);
    const double d = std::hypot(1.0, 0.3);
    const double lens = LensArea(1, 1.5, d);
    // The cone of radius 1 + z against the cylinder: lens areas up the
    // cone, the cylinder's disk wholly inside from z = d + 0.5.
    const double coneCyl =
        Simpson([&](double z) { return LensArea(1 + z, 1.5, d); }, 0, d + 0.5, 1e-13) +
        pi * 2.25 * (1.5 - d);
    const struct {
        CurvedCase c;
        double volume[3];  // union, intersection, difference
    } crossing[] = {
        {{"cone and cylinder, cap circles crossing", cone,
          {Body::kCylinder, {1, 0.3, 0, 1, 0.3, 3, 1.5}}, -3.2, 3.2, {8, 5, 4}},
         {26 * pi / 3 + 6.75 * pi - coneCyl, coneCyl, 26 * pi / 3 - coneCyl}},
        {{"cylinders, cap circles crossing", {Body::kCylinder, {0, 0, 0, 0, 0, 2, 1}},
          {Body::kCylinder, {1, 0.3, 0, 1, 0.3, 3, 1.5}}, -2.2, 3.2, {6, 5, 4}},
         {8.75 * pi - 2 * lens, 2 * lens, 2 * pi - 2 * lens}},
        {{"thinner cylinder inside the cap", {Body::kCylinder, {0, 0, 0, 0, 0, 2, 1}},
          {Body::kCylinder, {0.2, 0.1, 0, 0.2, 0.1, 3, 0.5}}, -2.2, 3.2, {5, 3, 4}},
         {2.25 * pi, 0.5 * pi, 1.5 * pi}},
        {{"cylinder inside a cone's cap", {Body::kCone, {0, 0, 0, 0, 0, 2, 2, 1}},
          {Body::kCylinder, {0, 0, 0, 0, 0, 3, 1.5}}, -3.2, 3.2, {4, 4, 3}},
         {2.5 * pi / 3 + 6.75 * pi, 11.5 * pi / 3, 2.5 * pi / 3}},
    };
    for (const auto& x : crossing)
        ExpectBooleans(x.c, x.volume);
}

// Cap circles crossing as above, the second's seam point inside the first's
// cap: the arc of its bottom circle there is cut from the first's cap in two
// pieces, and the pieces along the second's own bottom edge cut nothing.
// With the roles swapped, and with cones in place of the larger cylinder
// (their sides meet the cap plane at an angle along the bottom edge, one
// narrowing and one widening): the solids and their exact volumes.
TEST(nk_sh_bool_caps, CapCirclesCrossingWithASeamPointInTheOtherCap)
{
    NkStart();
    const double pi = std::acos(-1.0);
    const double d = std::hypot(1.0, 0.3);
    const double lens = LensArea(1, 1.5, d);
    const Body seamA = {Body::kCylinder, {0, 0, 0, 0, 0, 2, 1}};
    const Body seamB = {Body::kCylinder, {0.3, -1, 0, 0.3, -1, 3, 1.5}};
    // Radius 1.5 - z / 3 from z = 0 to 3 (volume 3.25 pi): its circle
    // crosses the cylinder's up to the cylinder's top.
    const Body seamCone = {Body::kCone, {0.3, -1, 0, 0.3, -1, 3, 1.5, 0.5}};
    const double cylCone =
        Simpson([&](double z) { return LensArea(1, 1.5 - z / 3, d); }, 0, 2, 1e-13);
    // Radius 1.5 + z / 6 (volume 9.25 pi): the side slopes the other way.
    const Body wideCone = {Body::kCone, {0.3, -1, 0, 0.3, -1, 3, 1.5, 2}};
    const double cylWide =
        Simpson([&](double z) { return LensArea(1, 1.5 + z / 6, d); }, 0, 2, 1e-13);
    const struct {
        CurvedCase c;
        double volume[3];  // union, intersection, difference
    } crossing[] = {
        {{"cylinders, cap circles crossing, the second's seam in the first's cap", seamA, seamB,
          -3.2, 3.2, {7, 5, 6}},
         {8.75 * pi - 2 * lens, 2 * lens, 2 * pi - 2 * lens}},
        {{"the same, the first's seam in the second's cap", seamB, seamA, -3.2, 3.2, {7, 5, 5}},
         {8.75 * pi - 2 * lens, 2 * lens, 6.75 * pi - 2 * lens}},
        // A cone in place of the larger cylinder: its side meets the cap
        // plane at an angle along its bottom edge.
        {{"cylinder and a cone, the cone's seam in the cylinder's cap", seamA, seamCone, -3.2, 3.2,
          {7, 5, 6}},
         {5.25 * pi - cylCone, cylCone, 2 * pi - cylCone}},
        {{"the same, the cylinder's seam in the cone's cap", seamCone, seamA, -3.2, 3.2,
          {7, 5, 5}},
         {5.25 * pi - cylCone, cylCone, 3.25 * pi - cylCone}},
        {{"cylinder and a widening cone, the cone's seam in the cylinder's cap", seamA, wideCone,
          -3.2, 3.2, {7, 5, 6}},
         {11.25 * pi - cylWide, cylWide, 2 * pi - cylWide}},
    };
    for (const auto& x : crossing)
        ExpectBooleans(x.c, x.volume);
}

// The sphere of one face (its seam in the plane y = 0, its poles on the x
// axis) cut by the plane z = 0 through both poles with the box below: each
// sphere piece is a half of two faces, the half ball's volume is 2pi/3 and
// the difference's centroid lies at z = 3/8. Cut by the plane y = 0, which
// holds its seam, the halves are the same.
TEST(nk_sh_bool_sphere_seams, OneFaceSphereCutThroughItsPoles)
{
    NkStart();
    const double half = 2 * std::acos(-1.0) / 3, volume[3] = {32 + half, half, half};
    const CurvedCase c = {"one-face sphere, z <= 0", {Body::kPolarSphere, {0, 0, 0, 1}},
                          {Body::kBox, {-2, -2, -2, 4, 4, 2}}, -1.2, 1.2, {-1, -1, -1}};
    ExpectBooleans(c, volume);
    // The plane y = 0 holds the seam too: half of the circle runs along it.
    const CurvedCase seam = {"one-face sphere, y <= 0", {Body::kPolarSphere, {0, 0, 0, 1}},
                             {Body::kBox, {-2, -2, -2, 4, 2, 4}}, -1.2, 1.2, {-1, -1, -1}};
    ExpectBooleans(seam, volume);
    NK_SHELL* A = c.a.Make();
    NK_SHELL* B = c.b.Make();
    int err = 0;
    NK_SHELL* R = RunOp(2, A, B, &err);
    ASSERT_NE(R, nullptr);
    double C[3];
    EXPECT_NEAR(VolumeOf(R, C), volume[2], 1e-6 * volume[2]);
    EXPECT_NEAR(C[0], 0, 1e-6);
    EXPECT_NEAR(C[1], 0, 1e-6);
    EXPECT_NEAR(C[2], 0.375, 1e-6 * 0.375);
    nk_free((void**)&R);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// Coaxial cylinders, the second 1e-7 thinner and over the first's upper
// half: every intersection chain runs along an existing edge, so nothing is
// cut. The second reaches out of the first, which its points show: the
// operations fail (stage 7) rather than answer "nothing to combine", which
// made the difference answer a copy of the first.
TEST(nk_sh_bool, NothingCutYetCrossingIsAFailure)
{
    NkStart();
    const Body a = {Body::kCylinder, {0, 0, 0, 0, 0, 2, 1}};
    const Body b = {Body::kCylinder, {0, 0, 1, 0, 0, 3, 1 - 1e-7}};
    for (int op : {1, 2}) {
        HookLog log;
        NK_SHELL* A = a.Make();
        NK_SHELL* B = b.Make();
        ASSERT_TRUE(A && B);
        int err = 0;
        NK_SHELL* R = RunOp(op, A, B, &err);
        EXPECT_TRUE(R != nullptr || err != 0) << op;
        if (!R) {
            ASSERT_FALSE(HookLog::calls().empty());
            EXPECT_EQ(HookLog::calls().back().routine, 6189);
        }
        nk_free((void**)&R);
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

namespace {

// The sheet extruded along V into a closed shell (turned outward), then
// moved by M.
NK_SHELL* SheetSolid(NK_SURFACE* srf, const double* V, const double* M)
{
    nk_set_sbox(srf);
    NK_FACE* f = nk_srf_to_face(srf);
    NK_SHELL* sh = f ? nk_face_extrude(&f, V) : nullptr;
    if (sh && sh->outer == -1)
        nk_sh_flip(sh);
    if (sh)
        nk_translate(sh, M);
    return sh;
}

// The common volume of the two sheet solids below from their height
// fields: the bowl solid holds bowl <= z <= bowl + 1 over [-1, 1]^2, the
// ridge solid ridge - 1.5 <= z <= ridge over [-0.7, 1.3] x [-0.8, 1.2].
// Across x the thickness is a quadratic between the roots of the bowl
// minus the ridge plus 0, 1, 1.5 and 2.5: Simpson's rule is exact on
// each piece; along y adaptive Simpson steps.
double SheetsCommonVolume()
{
    auto thick = [](double x, double y) {
        const double b = x * x + y * y;
        const double r = 0.6 - 0.3 * (x - 0.3) * (x - 0.3) - 0.5 * (y - 0.2);
        return std::max(0.0, std::min(b + 1, r) - std::max(b, r - 1.5));
    };
    auto across = [&](double y) {
        const double x0 = -0.7, x1 = 1.0;
        std::vector<double> cuts = {x0, x1};
        // bowl - ridge + c = 1.3 x^2 - 0.18 x + (y^2 + 0.5 y - 0.673 + c).
        for (double c : {0.0, 1.0, 1.5, 2.5}) {
            const double A = 1.3, B = -0.18, C = y * y + 0.5 * y - 0.673 + c;
            const double disc = B * B - 4 * A * C;
            if (disc <= 0)
                continue;
            for (double sgn : {-1.0, 1.0}) {
                const double x = (-B + sgn * std::sqrt(disc)) / (2 * A);
                if (x > x0 && x < x1)
                    cuts.push_back(x);
            }
        }
        std::sort(cuts.begin(), cuts.end());
        double sum = 0;
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            const double a = cuts[k], b = cuts[k + 1];
            sum += (b - a) / 6 * (thick(a, y) + 4 * thick(0.5 * (a + b), y) + thick(b, y));
        }
        return sum;
    };
    return Simpson(across, -0.8, 1.0, 1e-14);
}

}  // namespace

// Two solids bounded by bicubic faces: the bowl z = x^2 + y^2 over
// [-1, 1]^2 extruded up by 1, and the tilted ridge z = 0.6 - 0.3 x^2 - 0.5 y
// extruded down by 1.5 and moved by (0.3, 0.2, 0). Their new edges come
// from the general surface-surface intersection. Each boolean is one
// closed outward shell that checks out, with OpenCASCADE's volume within
// 1e-6 relative and with the volume from the height fields.
TEST(nk_sh_bool_curved, BicubicSheetSolids)
{
    NkStart();
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1.5}, none[3] = {0, 0, 0},
                 move[3] = {0.3, 0.2, 0};
    // OpenCASCADE 7.x on the same solids (the bicubics of
    // nk_xss_quad_occt_fixture.h made faces, BRepPrimAPI_MakePrism, moved by
    // BRepBuilderAPI_Transform), BRepAlgoAPI_Fuse, _Common and _Cut, the
    // volumes by BRepGProp::VolumeProperties at 1e-10 (the same to 12
    // digits at 1e-8 and 1e-12): union, intersection, difference.
    const double peer[3] = {9.288531310070, 0.711468699053, 3.288531308709};
    // Our own: the common volume integrated from the height fields; the
    // bodies hold 4 and 6.
    const double common = SheetsCommonVolume();
    const double own[3] = {10 - common, common, 4 - common};
    for (int op = 0; op < 3; ++op) {
        NK_SHELL* A = SheetSolid(QuadBowl(4), up, none);
        NK_SHELL* B = SheetSolid(QuadOpen(4), down, move);
        ASSERT_TRUE(A && B);
        int err = 0;
        NK_SHELL* R = RunOp(op, A, B, &err);
        ASSERT_NE(R, nullptr) << op;
        EXPECT_EQ(err, 0);
        EXPECT_EQ(R->outer, 1) << op;
        EXPECT_EQ(Unpaired(R), 0) << op;
        EXPECT_EQ(nk_check(R), 0) << op;
        const double v = VolumeOf(R);
        EXPECT_NEAR(v, peer[op], 1e-6 * peer[op]) << op;
        EXPECT_NEAR(v, own[op], 1e-6 * own[op]) << op;
        nk_free((void**)&R);
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
    EXPECT_NEAR(common, peer[1], 1e-7);
}

namespace {

// A one-face torus solid about z through the origin, radii R and r.
NK_SHELL* TorusShell(double R, double r)
{
    const double C[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    NK_SURFACE* srf = nullptr;
    return nk_torus(C, axis, R - r, r, &srf) == 0 ? nk_srf_to_sh(&srf) : nullptr;
}

// Union, intersection and difference of the solids make_a() and make_b():
// closed shells, every tedge paired, that check out, of the given volumes
// (within 1e-6 relative); with faces, of those face counts; more(R, op)
// checks the rest of each result.
void ExpectClosedOps(const std::function<NK_SHELL*()>& make_a, const std::function<NK_SHELL*()>& make_b,
                     const double* volume, const int* faces = nullptr,
                     const std::function<void(NK_SHELL*, int)>& more = nullptr)
{
    for (int op = 0; op < 3; ++op) {
        SCOPED_TRACE("op " + std::to_string(op));
        NK_SHELL* A = make_a();
        NK_SHELL* B = make_b();
        ASSERT_TRUE(A && B);
        int err = 0;
        NK_SHELL* Rs = RunOp(op, A, B, &err);
        ASSERT_NE(Rs, nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(Unpaired(Rs), 0);
        EXPECT_EQ(nk_check(Rs), 0);
        if (faces) {
            EXPECT_EQ(FaceCount(Rs), faces[op]);
        }
        EXPECT_NEAR(VolumeOf(Rs), volume[op], 1e-6 * volume[op]);
        if (more)
            more(Rs, op);
        nk_free((void**)&Rs);
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

// The same for that torus and the box at P of sides S.
void ExpectTorusBoxOps(double R, double r, const double* P, const double* S,
                       const double* volume, const int* faces = nullptr)
{
    ExpectClosedOps([&] { return TorusShell(R, r); }, [&] { return nk_sh_box_solid(P, S); }, volume, faces);
}

}  // namespace

// A torus (radii 1.5 and 0.5 about z) and a box whose bottom face z = h cuts
// it in two whole circles: in the union the bottom keeps the part outside
// the outer circle and the disc inside the inner one (the old outer loop
// stays around the new hole that holds the new disc). Volumes by the slices
// of the torus, each an annulus of area 4 pi R sqrt(r^2 - z^2).
TEST(nk_sh_bool_curved, TorusCutByABoxFaceInTwoCircles)
{
    NkStart();
    const double pi = std::acos(-1.0), R = 1.5, r = 0.5, h = 0.2;
    const double torus = 2 * pi * pi * R * r * r, box = 6 * 6 * 2.8;
    const double top = 2 * pi * R * (r * r * std::acos(h / r) - h * std::sqrt(r * r - h * h));
    const double volume[3] = {torus + box - top, top, torus - top};
    const int faces[3] = {9, 2, 3};
    const double P[3] = {-3, -3, h}, S[3] = {6, 6, 2.8};
    ExpectTorusBoxOps(R, r, P, S, volume, faces);
}

}  // namespace nk_sh_bool_test

namespace nk_sh_bool_test {

namespace {

// The area of the part x > c of a disc of radius rho centred on the z axis.
double DiscBeyond(double rho, double c)
{
    if (!(c < rho))
        return 0;
    return rho * rho * std::acos(c / rho) - c * std::sqrt(rho * rho - c * c);
}

// The volume of the part x > c, z > h of the torus about z through the
// origin (radii R, r): slices at z = r sin(phi), each an annulus between
// R -+ r cos(phi), split where the inner circle leaves the half-plane.
double TorusBeyond(double R, double r, double c, double h)
{
    const double pi = std::acos(-1.0);
    auto area = [&](double phi) {
        const double s = r * std::cos(phi);
        return (DiscBeyond(R + s, c) - DiscBeyond(R - s, c)) * s;
    };
    std::vector<double> cut = {std::asin(std::clamp(h / r, -1.0, 1.0))};
    const double k = (R - c) / r;
    if (k > -1 && k < 1)
        for (double phi : {-std::acos(k), std::acos(k)})
            if (phi > cut.front())
                cut.push_back(phi);
    cut.push_back(pi / 2);
    double v = 0;
    for (size_t i = 0; i + 1 < cut.size(); ++i)
        v += Simpson(area, cut[i], cut[i + 1], 1e-15);
    return v;
}

// The largest distance from the torus (radii R, r about z through the
// origin) or the plane x = c of the 3-D edges of S on both.
double TorusPlaneEdgeGap(NK_SHELL* S, double R, double r, double c)
{
    auto torus = [&](const double* Q) {
        return std::fabs(std::hypot(std::hypot(Q[0], Q[1]) - R, Q[2]) - r);
    };
    return EdgeGapOfBoth(S, torus, [&](const double* Q) { return std::fabs(Q[0] - c); });
}

// The area of the part x < a, y < b of the disc of radius rho about the
// origin, from the quarter x, y in [0, |a|] x [0, |b|] by symmetry.
double DiscBelow(double rho, double a, double b)
{
    auto quarter = [rho](double x, double y) {
        x = std::min(x, rho);
        const double xs = std::min(x, std::sqrt(std::max(rho * rho - y * y, 0.0)));
        auto prim = [rho](double t) {
            return 0.5 * (t * std::sqrt(rho * rho - t * t) + rho * rho * std::asin(t / rho));
        };
        return y * xs + prim(x) - prim(xs);
    };
    const double q = std::acos(-1.0) * rho * rho / 4;
    const double qa = quarter(std::fabs(a), rho), qb = quarter(rho, std::fabs(b));
    const double qab = quarter(std::fabs(a), std::fabs(b));
    // The half-disc x < a is 2q + 2 qa (a >= 0) or 2q - 2 qa; likewise in y.
    const double sa = a < 0 ? -1 : 1, sb = b < 0 ? -1 : 1;
    return q + sa * qa + sb * qb + sa * sb * qab;
}

// The volume of the torus about z through the origin (radii R, r) inside
// the box lo .. hi: slices at height z are annuli between R -+ s, s =
// sqrt(r^2 - z^2), each cut by the box's rectangle; the slices' area is
// integrated between the heights where a circle passes a side or corner.
double TorusInBox(double R, double r, const double* lo, const double* hi)
{
    auto rect = [&](double rho) {
        return DiscBelow(rho, hi[0], hi[1]) - DiscBelow(rho, lo[0], hi[1]) -
               DiscBelow(rho, hi[0], lo[1]) + DiscBelow(rho, lo[0], lo[1]);
    };
    auto area = [&](double z) {
        const double s = std::sqrt(std::max(r * r - z * z, 0.0));
        return rect(R + s) - rect(R - s);
    };
    const double z0 = std::max(lo[2], -r), z1 = std::min(hi[2], r);
    std::vector<double> cut = {z0, z1};
    for (double x : {lo[0], hi[0], 0.0})
        for (double y : {lo[1], hi[1], 0.0}) {
            const double d = std::hypot(x, y), s = std::fabs(d - R);
            if (s < r)
                for (double z : {-std::sqrt(r * r - s * s), std::sqrt(r * r - s * s)})
                    if (z > z0 && z < z1)
                        cut.push_back(z);
        }
    std::sort(cut.begin(), cut.end());
    double v = 0;
    for (size_t i = 0; i + 1 < cut.size(); ++i)
        v += Simpson(area, cut[i], cut[i + 1], 1e-15);
    return v;
}

}  // namespace

// Small results of curved faces cut by curved or plane faces, their volumes
// within 1e-6 relative: a torus cut by a box's side (one loop, two loops, a
// sliver near the outer rim) and by a side and the bottom (a thin cap, its
// curves traced and fitted), against the slices' integral; the edges in the
// box's side lie on the torus to far below that.
TEST(nk_sh_bool_curved, TorusCutByBoxSidesGivesTheIntegratedVolume)
{
    NkStart();
    const double R = 1.5, r = 0.5;
    const struct {
        double c, h;  // the box: x > c, z > h
    } cases[] = {{1.2, -3}, {0.3, -3}, {1.9, -3}, {-0.375, 0.167}, {1.2, 0.3}};
    for (const auto& k : cases) {
        const double exact = TorusBeyond(R, r, k.c, k.h);
        const double P[3] = {k.c, -3, k.h}, S[3] = {6, 6, 6 - k.h};
        NK_SHELL* A = TorusShell(R, r);
        NK_SHELL* B = nk_sh_box_solid(P, S);
        ASSERT_TRUE(A && B);
        int err = 0;
        NK_SHELL* Rs = RunOp(1, A, B, &err);
        ASSERT_NE(Rs, nullptr) << k.c << " " << k.h;
        EXPECT_EQ(err, 0);
        EXPECT_EQ(nk_check(Rs), 0) << k.c << " " << k.h;
        EXPECT_NEAR(VolumeOf(Rs), exact, 1e-6 * exact) << k.c << " " << k.h;
        EXPECT_LT(TorusPlaneEdgeGap(Rs, R, r, k.c), 1e-7) << k.c << " " << k.h;
        nk_free((void**)&Rs);
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

// Cones about parallel axes (one narrowing, one widening; slices are lenses),
// cylinders of radius 1 whose axes cross at 45 degrees (16/3 / sin 45) and
// cylinders of radii 1 and 0.6 crossing at right angles (two space curves;
// 8 times the integral of sqrt(0.36 - x^2) sqrt(1 - x^2) over [0, 0.6]):
// the intersections' volumes within 1e-6.
TEST(nk_sh_bool_curved, CurvedPairsGiveTheIntegratedVolume)
{
    NkStart();
    const double pi = std::acos(-1.0), t = pi / 4;
    const double d = std::hypot(0.8, 0.3);
    const double cones = Simpson(
        [&](double z) { return LensArea(1 - 0.25 * z, 0.4 + 0.6 * (z - 0.2) / 2.2, d); }, 0.2, 2,
        1e-15);
    // x = 0.6 sin(a) takes the square roots' ends out of the integrand.
    const double crossed = 8 * Simpson(
                                   [&](double a) {
                                       const double c = 0.6 * std::cos(a), x = 0.6 * std::sin(a);
                                       return c * c * std::sqrt(1 - x * x);
                                   },
                                   0, pi / 2, 1e-15);
    const struct {
        const char* name;
        Body a, b;
        double volume;
    } cases[] = {
        {"cones", {Body::kCone, {0, 0, 0, 0, 0, 2, 1, 0.5}},
         {Body::kCone, {0.8, 0.3, 0.2, 0.8, 0.3, 2.4, 0.4, 1.0}}, cones},
        {"cylinders at 45 degrees", {Body::kCylinder, {-4, 0, 0, 4, 0, 0, 1}},
         {Body::kCylinder,
          {-4 * std::cos(t), -4 * std::sin(t), 0, 4 * std::cos(t), 4 * std::sin(t), 0, 1}},
         16.0 / 3 / std::sin(t)},
        {"cylinders of radii 1 and 0.6 crossing", {Body::kCylinder, {-2, 0, 0, 2, 0, 0, 1}},
         {Body::kCylinder, {0, -2, 0, 0, 2, 0, 0.6}}, crossed},
    };
    for (const auto& c : cases) {
        NK_SHELL* A = c.a.Make();
        NK_SHELL* B = c.b.Make();
        ASSERT_TRUE(A && B) << c.name;
        int err = 0;
        NK_SHELL* Rs = RunOp(1, A, B, &err);
        ASSERT_NE(Rs, nullptr) << c.name;
        EXPECT_EQ(err, 0) << c.name;
        EXPECT_EQ(nk_check(Rs), 0) << c.name;
        EXPECT_NEAR(VolumeOf(Rs), c.volume, 1e-6 * c.volume) << c.name;
        EXPECT_LT(IntersectionEdgeGap(Rs, c.a, c.b), 1e-7) << c.name;
        nk_free((void**)&Rs);
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

// A box whose side x = -0.998 passes 0.002 inside the torus's inner circle
// cuts it in two loops that turn back where they pass closest to each
// other, in the middle of a traced step: each loop's edge must run the
// whole way between the box's sides in all three operations (a curve fitted
// to part of the step ended at the turn and the faces could not be
// rebuilt), with volumes within 1e-6 relative of the slices' integral.
TEST(nk_sh_bool_curved, TorusCutByABoxSideNearItsInnerCircle)
{
    NkStart();
    const double pi = std::acos(-1.0), R = 1.5, r = 0.5;
    const double P[3] = {-1.3663309681849394, -0.36031128404669266, -0.39569237811856262};
    const double S[3] = {0.36833447775997563, 0.73416342412451363, 0.50666971847104603};
    const double hi[3] = {P[0] + S[0], P[1] + S[1], P[2] + S[2]};
    const double in = TorusInBox(R, r, P, hi);
    const double torus = 2 * pi * pi * R * r * r, box = S[0] * S[1] * S[2];
    const double volume[3] = {torus + box - in, in, torus - in};
    ExpectTorusBoxOps(R, r, P, S, volume);
}

// Cone frustums crossing at right angles meet in two closed space curves
// (the end tangents of every fitted piece skew): in all three operations
// the edges, sampled at 4097 points each (dozens per fitted piece), lie on
// both cones within the fitting tolerance of 1e-7, and the shells check.
TEST(nk_sh_bool_curved, CrossingConesGiveEdgesOnBothCones)
{
    NkStart();
    const Body a = {Body::kCone, {0, 0, -1.5, 0, 0, 1.5, 1, 0.5}};
    const Body b = {Body::kCone, {-2, 0, 0.1, 2, 0, 0.1, 0.8, 0.4}};
    for (int op = 0; op < 3; ++op) {
        NK_SHELL* A = a.Make();
        NK_SHELL* B = b.Make();
        ASSERT_TRUE(A && B);
        int err = 0;
        NK_SHELL* Rs = RunOp(op, A, B, &err);
        ASSERT_NE(Rs, nullptr) << op;
        EXPECT_EQ(err, 0) << op;
        EXPECT_EQ(nk_check(Rs), 0) << op;
        const double gap = IntersectionEdgeGap(Rs, a, b, 4096);
        EXPECT_GT(gap, 0) << op;
        EXPECT_LT(gap, 1e-7) << op;
        nk_free((void**)&Rs);
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

}  // namespace nk_sh_bool_test

namespace nk_sh_bool_test {

namespace {

// Where the line {(x, y, s)} runs inside the cone frustum b (radius a[6] at
// a[0..2], a[7] at a[3..5]): the interval [*lo, *hi] of s, false when the
// line misses it. Inside means between the end planes with the distance from
// the axis below the radius there: a quadratic in s, the frustum being
// convex one interval.
bool FrustumChord(const Body& b, double x, double y, double* lo, double* hi)
{
    const double* a = b.a;
    const double d[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double w[3] = {x - a[0], y - a[1], -a[2]};
    // Axis parameter t0 + t1 s, offset from the axis e0 + s e1.
    const double t0 = (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd, t1 = d[2] / dd;
    double e0[3], e1[3];
    for (int k = 0; k < 3; ++k) {
        e0[k] = w[k] - t0 * d[k];
        e1[k] = (k == 2 ? 1.0 : 0.0) - t1 * d[k];
    }
    const double c0 = a[6] + (a[7] - a[6]) * t0, c1 = (a[7] - a[6]) * t1;
    const double qa = e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2] - c1 * c1;
    const double qb = 2 * (e0[0] * e1[0] + e0[1] * e1[1] + e0[2] * e1[2] - c0 * c1);
    const double qc = e0[0] * e0[0] + e0[1] * e0[1] + e0[2] * e0[2] - c0 * c0;
    double s0 = -1e30, s1 = 1e30;
    if (t1 == 0) {
        if (t0 < 0 || t0 > 1)
            return false;
    } else {
        s0 = -t0 / t1;
        s1 = (1 - t0) / t1;
        if (s0 > s1)
            std::swap(s0, s1);
    }
    std::vector<double> cut = {s0, s1};
    const double disc = qb * qb - 4 * qa * qc;
    if (qa != 0 && disc >= 0) {
        const double q = -0.5 * (qb + std::copysign(std::sqrt(disc), qb));
        for (double r : {q / qa, q != 0 ? qc / q : q / qa})
            if (r > s0 && r < s1)
                cut.push_back(r);
    }
    std::sort(cut.begin(), cut.end());
    *lo = 1e300, *hi = -1e300;
    for (size_t i = 0; i + 1 < cut.size(); ++i) {
        const double m = 0.5 * (cut[i] + cut[i + 1]);
        if (qa * m * m + qb * m + qc <= 0) {
            *lo = std::min(*lo, cut[i]);
            *hi = std::max(*hi, cut[i + 1]);
        }
    }
    return *hi > *lo;
}

// The volume common to the frustums in bodies: the sections x = const
// (adaptive Simpson steps on 32 panels of the boxes' overlap) integrated
// over y. A section's chords are positive on one interval of y (the common
// part is convex), found by samples, finer where a thin section slips
// between them, and bisection; y = c - h cos(phi) over it takes away the
// square-root ends where the lines graze the solid.
double FrustumsVolume(std::initializer_list<const Body*> bodies, double tol)
{
    const double pi = std::acos(-1.0);
    double lo[2] = {-1e30, -1e30}, hi[2] = {1e30, 1e30};
    for (const Body* b : bodies)
        for (int k = 0; k < 2; ++k) {
            const double r = std::max(b->a[6], b->a[7]);
            lo[k] = std::max(lo[k], std::min(b->a[k], b->a[3 + k]) - r);
            hi[k] = std::min(hi[k], std::max(b->a[k], b->a[3 + k]) + r);
        }
    auto chord = [&](double x, double y) {
        double l = -1e300, h = 1e300;
        for (const Body* b : bodies) {
            double bl, bh;
            if (!FrustumChord(*b, x, y, &bl, &bh))
                return 0.0;
            l = std::max(l, bl);
            h = std::min(h, bh);
        }
        return std::max(0.0, h - l);
    };
    auto section = [&](double x) {
        double in = 0;
        bool found = false;
        for (int m = 64; !found && m <= 1024; m *= 16)
            for (int i = 0; i <= m && !found; ++i) {
                in = lo[1] + (hi[1] - lo[1]) * i / m;
                found = chord(x, in) > 0;
            }
        if (!found)
            return 0.0;
        double ends[2];
        for (int s = 0; s < 2; ++s) {
            double a = in, b = s ? hi[1] : lo[1];
            for (int it = 0; it < 60 && chord(x, b) <= 0; ++it) {
                const double c = 0.5 * (a + b);
                (chord(x, c) > 0 ? a : b) = c;
            }
            ends[s] = chord(x, b) > 0 ? b : 0.5 * (a + b);
        }
        const double c = 0.5 * (ends[0] + ends[1]), h = 0.5 * (ends[1] - ends[0]);
        double sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += Simpson([&](double p) { return chord(x, c - h * std::cos(p)) * h * std::sin(p); },
                           pi * i / 8, pi * (i + 1) / 8, tol / 8);
        return sum;
    };
    const int n = 32;
    double v = 0;
    for (int i = 0; i < n; ++i)
        v += Simpson(section, lo[0] + (hi[0] - lo[0]) * i / n, lo[0] + (hi[0] - lo[0]) * (i + 1) / n,
                     tol / n);
    return v;
}

// Union, intersection and difference (op 0, 1, 2) of the cone frustums a
// and b: solids with every tedge paired that check out, their volumes
// within 1e-6 of volume[op], their new edges on both cones.
void CheckConeOps(const Body& a, const Body& b, const double* volume)
{
    ExpectClosedOps([&] { return a.Make(); }, [&] { return b.Make(); }, volume, nullptr, [&](NK_SHELL* Rs, int) {
        // (a cap's rim may run 0.012 from the other cone: edges nearer both
        // than 1e-3 are the intersection's)
        EXPECT_LT(IntersectionEdgeGap(Rs, a, b, 64, 1e-3), 1e-7);
    });
}

}  // namespace

// Two pairs of cone frustums in general position, one of each pair nearly a
// cylinder (its radii 0.0099 and 0.0027 apart, below the fitting tolerance
// 0.01): union, intersection and difference are solids that check out, their
// volumes within 1e-6 of the integrated ones, their new edges on both cones.
// Taking such a cone for its cylinder put the side crossings of the surface
// intersection up to the radii's difference off the cone, and the union
// failed or gave a shell that did not check out.
TEST(nk_sh_bool_cones, NearlyCylindricalConesGiveTheIntegratedVolume)
{
    NkStart();
    const double pi = std::acos(-1.0);
    const struct {
        Body a, b;
    } cases[] = {
        {{Body::kCone,
          {-1.2082551308461129, 0.81655603875791549, 1.0483100633249411, 0.9760433356221867,
           -0.54540321965362015, -0.55297169451438166, 0.46266422522316319, 0.45274280918593124}},
         {Body::kCone,
          {-1.0747539482719157, 0.42896925307087808, 0.44881361104753192, 0.2783245593957428,
           -0.61250476844434265, 0.67019150072480349, 0.42752574959945067, 0.51744106202792406}}},
        {{Body::kCone,
          {0.30090791180285353, 1.0381246662088961, -0.99799343862058421, 0.58591592278934934,
           -0.43777370870527199, 1.0944304570077057, 0.66012817578393235, 0.31584649423971922}},
         {Body::kCone,
          {-1.1164187075608454, 0.54272526131074983, 0.4194018463416494, 0.72267490653849098,
           0.063485160601205404, -0.5130312046997787, 0.45794918745708402,
           0.45523765926604109}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        double v[2];
        for (int i = 0; i < 2; ++i) {
            const double* a = i ? c.b.a : c.a.a;
            const double L = std::hypot(a[3] - a[0], a[4] - a[1], a[5] - a[2]);
            v[i] = pi * L / 3 * (a[6] * a[6] + a[6] * a[7] + a[7] * a[7]);
        }
        // The integration itself, on the first pair's frustums alone.
        for (int i = 0; i < 2 && n == 1; ++i)
            ASSERT_NEAR(FrustumsVolume({i ? &c.b : &c.a}, 1e-8), v[i], 2e-9 * v[i]);
        const double common = FrustumsVolume({&c.a, &c.b}, 1e-8);
        const double volume[3] = {v[0] + v[1] - common, common, v[0] - common};
        SCOPED_TRACE(n);
        CheckConeOps(c.a, c.b, volume);
    }
}

}  // namespace nk_sh_bool_test

namespace nk_sh_bool_test {

// Two nearly cylindrical cones of nearly equal radii crossing at a slant:
// a short branch near a seam is fitted exactly (deviations of 1e-16), and
// the union's tedges must take that as no tolerance rather than ask their
// curves to agree to 1e-16. The union checks out, its volume within 1e-6 of
// the integrated one.
TEST(nk_sh_bool_cones, ExactlyFittedShortBranchesCheckOut)
{
    NkStart();
    const double pi = std::acos(-1.0);
    const Body a = {Body::kCone,
                    {0.87067978942549784, 0.21051346608682397, 0.14205386434729533,
                     0.51334401464866097, 1.0344090943770503, -1.1260166323338674,
                     0.66901808194094758, 0.65948805981536585}};
    const Body b = {Body::kCone,
                    {-1.4118181124589912, 0.23607995727473863, -0.69954222934309906,
                     1.119150072480354, 0.43873502708476375, -0.075921263447013054,
                     0.66943007553215839, 0.67756389715419241}};
    double sum = 0;
    for (const Body* c : {&a, &b}) {
        const double* p = c->a;
        sum += pi * std::hypot(p[3] - p[0], p[4] - p[1], p[5] - p[2]) / 3 *
               (p[6] * p[6] + p[6] * p[7] + p[7] * p[7]);
    }
    const double volume = sum - FrustumsVolume({&a, &b}, 1e-8);
    NK_SHELL* A = a.Make();
    NK_SHELL* B = b.Make();
    ASSERT_TRUE(A && B);
    int err = 0;
    NK_SHELL* Rs = RunOp(0, A, B, &err);
    ASSERT_NE(Rs, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(nk_check(Rs), 0);
    EXPECT_NEAR(VolumeOf(Rs), volume, 1e-6 * volume);
    nk_free((void**)&Rs);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// A cone whose radii are 3.2e-7 apart (below the model tolerance) crossing
// a cone in general position. Such a cone was typed as its cylinder, so
// the surface intersection ran on a cylinder of one end's radius, up to the
// radii's difference off the cone: the parameter curve fit could not come
// within its tolerance of the curve and halved a span to nothing, and the
// branch was lost (all three operations refused). Only radii equal to
// rounding make a cylinder; the three solids check out, their volumes within
// 1e-6 of the integrated ones.
TEST(nk_sh_bool_cones, ConeWithinTheToleranceOfItsCylinder)
{
    NkStart();
    const double pi = std::acos(-1.0);
    const Body a = {Body::kCone,
                    {1.048798352025635, 0.30234225986114288, -1.1432211795223925,
                     0.054703593499656811, 0.016418707560845347, 0.049546044098573327,
                     0.59798123140306714, 0.59798091096360728}};
    const Body b = {Body::kCone,
                    {-0.91264972915236131, -0.1609826810101472, 0.10119783321889064,
                     0.85411612115663382, 0.15680170901045251, -0.81718165865568027,
                     0.67934538796063171, 0.67975642023346305}};
    int code = 0;
    NK_SURFACE* s = nk_srf_cone(a.a, a.a + 3, a.a[6], a.a[7], &code);
    NK_SURFACE* cyl = nk_srf_cone(a.a, a.a + 3, a.a[6], a.a[6], &code);
    ASSERT_TRUE(s && cyl);
    EXPECT_EQ(s->stype, 3);
    EXPECT_EQ(cyl->stype, 2);
    nk_free((void**)&s);
    nk_free((void**)&cyl);
    double v[2];
    for (int i = 0; i < 2; ++i) {
        const double* p = i ? b.a : a.a;
        v[i] = pi * std::hypot(p[3] - p[0], p[4] - p[1], p[5] - p[2]) / 3 *
               (p[6] * p[6] + p[6] * p[7] + p[7] * p[7]);
    }
    const double common = FrustumsVolume({&a, &b}, 1e-8);
    const double volume[3] = {v[0] + v[1] - common, common, v[0] - common};
    CheckConeOps(a, b, volume);
}

namespace {

// A rotation about an axis, a scale and a move.
struct Turn {
    double scale, axis[3], angle, move[3];
};

// Unit balls at the origin and d / scale along x, placed by tn, through
// union, intersection and difference: each answers one closed shell that
// checks out, with the volume of the lens of two caps (the tables'
// allowance).
void ExpectGrazingBalls(const Turn& tn)
{
    const double s = tn.scale, s3 = s * s * s, O[3] = {0, 0, 0};
    double M[16];
    booltable::TurnMatrix(tn.axis, tn.angle, O, M);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            M[4 * i + j] *= s;
        M[4 * i + 3] = tn.move[i];
    }
    for (const double d : {1e-3, -1e-3}) {
        double volume[3];
        LensVolumes(d / s, volume);
        for (double& v : volume)
            v *= s3;
        for (int op = 0; op < 3; ++op) {
            const double C[3] = {0, 0, 0}, D[3] = {d / s, 0, 0};
            NK_SHELL* A = nk_sh_sphere(C, 1);
            NK_SHELL* B = nk_sh_sphere(D, 1);
            ASSERT_TRUE(A && B);
            ASSERT_EQ(nk_xform4(A, M), 0);
            ASSERT_EQ(nk_xform4(B, M), 0);
            int err = 0;
            NK_SHELL* Rs = RunOp(op, A, B, &err);
            const std::string what = "scale " + std::to_string(s) + ", offset " +
                                     std::to_string(d) + ", op " + std::to_string(op);
            EXPECT_EQ(err, 0) << what;
            ASSERT_NE(Rs, nullptr) << what;
            EXPECT_EQ(nk_check(Rs), 0) << what;
            EXPECT_EQ(Unpaired(Rs), 0) << what;
            EXPECT_NEAR(booltable::ShellVolume(Rs, 1e-7 / (s * s)), volume[op],
                        1e-6 * volume[op] + 1e-9 * s3)
                << what;
            nk_free((void**)&Rs);
            nk_free((void**)&A);
            nk_free((void**)&B);
        }
    }
}

}  // namespace

// Equal balls a hair apart cross at a grazing angle: each seam lies within
// the tolerance of the other ball over a stretch and is cut near its
// closing point. Turned any way and scaled, each operation answers the one
// solid. Radius 100 moved by 1e-3 and turned as the tables turn: the balls
// cross at 1e-5, and the seams' crossings lie a hair beyond the stretches
// the curve-surface search gives.
TEST(nk_sh_bool_grazing_balls_large, ScaledBy100AndTurned)
{
    NkStart();
    ExpectGrazingBalls({100, {1, 2, 3}, 0.7, {0.37, -1.21, 0.83}});
}

// Radius 1 and 10 moved by 1e-3 and turned otherwise: the seam pieces 5e-4
// of the radius long between the crossings and the closing points were
// taken for points (a union refused, an intersection 1.5e-4 too large).
TEST(nk_sh_bool_grazing_balls_turned, TurnedAnyWay)
{
    NkStart();
    ExpectGrazingBalls({1,
                        {0.37807434133118401, 0.14685602214196813, 0.5402366501244289},
                        -0.64171050299725818,
                        {0.9171799069169797, 0.95610372778320962, -0.58623771792337798}});
    ExpectGrazingBalls({10,
                        {-0.98764654763682003, 0.48253350267352513, -0.10059097302724607},
                        2.2482873965134411,
                        {-0.22608947860447282, -0.99167967044913663, -0.70657967769218133}});
}

// A ball scaled about its centre onto another from inside or holding it:
// unit balls 1e-3 apart at scale 0.01 (radius 0.01, 1e-5 apart, turned and
// moved as the tables place them), the second shrunk into the first, and
// at scale 50 1e-5 apart with the second turned about its centre, shrunk
// into the first or grown round it. They touch at one point and lie within the distance
// tolerance of each other over nearly half the radius round it, where the
// faces' inner points fall and where the turned ball's seam runs. Nothing
// crosses: every operation, either ball first, finds nothing to combine and
// leaves both balls whole for the caller's containment test, rather than
// placing a face by its inner point and failing on open edges (the union
// and the outer ball less the inner one did at scale 0.01), or taking the
// seam's stretch within the tolerance of the other ball for a piece lying
// on it that no face intersection ends (at scale 50 every operation but
// the first ball less the turned one failed).
TEST(nk_sh_bool_balls_inside, ScaledOntoAnotherFromInside)
{
    NkStart();
    const struct {
        booltable::Placing at;
        double d;      // the second ball's centre along x, built
        bool turned;   // the second ball turned about its centre
        double scale;  // the second ball's scale about its centre
    } cases[] = {
        {{0.01, true}, -1e-3, false, 1 - 1e-3},
        {{50, false}, -2e-7, true, 1 - 2e-7},
        {{50, false}, -2e-7, true, 1 + 2e-7},
    };
    for (const auto& c : cases)
        for (int op = 0; op < 6; ++op) {
            const std::string what =
                booltable::PlacingName(c.at) + (c.scale > 1 ? ", grown, " : ", ") + std::to_string(op);
            double P[16], M[16];
            booltable::PlacingMatrix(c.at, P);
            const double O[3] = {0, 0, 0}, D[3] = {c.d, 0, 0}, axis[3] = {1, 2, 3};
            NK_SHELL* A = nk_sh_sphere(O, 1);
            NK_SHELL* B = nk_sh_sphere(D, 1);
            ASSERT_TRUE(A && B);
            if (c.turned) {
                booltable::TurnMatrix(axis, 2.0, D, M);
                ASSERT_EQ(nk_xform4(B, M), 0);
            }
            const double S[16] = {c.scale, 0, 0, (1 - c.scale) * c.d, 0, c.scale, 0, 0,
                                  0,       0, c.scale, 0,           0, 0,       0, 1};
            ASSERT_EQ(nk_xform4(B, S), 0);
            ASSERT_EQ(nk_xform4(A, P), 0);
            ASSERT_EQ(nk_xform4(B, P), 0);
            // The inner ball (sides 1: on or inside the other) and the
            // outer one (2: on or outside).
            const int a = nk_sh_sides(A, B, nk_tol.dist), b = nk_sh_sides(B, A, nk_tol.dist);
            EXPECT_TRUE((a == 1 && b == 2) || (a == 2 && b == 1)) << what << ": " << a << " " << b;
            int err = 0;
            NK_SHELL* R = op < 3 ? RunOp(op, A, B, &err) : RunOp(op - 3, B, A, &err);
            EXPECT_EQ(err, 0) << what;
            EXPECT_EQ(R, nullptr) << what;
            EXPECT_EQ(nk_sh_sides(A, B, nk_tol.dist), a) << what;
            EXPECT_EQ(nk_sh_sides(B, A, nk_tol.dist), b) << what;
            nk_free((void**)&R);
            nk_free((void**)&A);
            nk_free((void**)&B);
        }
}

// Unit balls each turned its own way about its centre, the second's centre
// d from the first's along a slanted direction (positions a seeded sweep
// of random turns and moves found): a seam crosses the circle where the
// balls meet at a shallow angle, or twice a short way apart, and near the
// crossings stays within the tolerance of the other ball, at most 8e-7
// off it, over a stretch that may run on across the other ball's seam.
// The curve-surface search gave such a stretch as one within the surface
// at one end and on a side at the other, or as a touch; the crossings were
// filed with the wrong faces (stage 7 failed). The radical plane of the
// balls puts the seam on one side or crosses it: every operation answers
// one shell that checks out, with the lens's volumes (each ball's own
// volume is measured 1e-9 off).
TEST(nk_sh_bool_grazing_balls_random, SeamsNearTheCircleOverAStretch)
{
    NkStart();
    const struct {
        double axisA[3], angleA, axisB[3], angleB, move[3], dir[3];
        std::vector<double> ds;
    } cases[] = {
        {{-0.5644376721224611, -0.56579319459967359, -0.023799018511297398}, -0.72707139442350066,
         {-0.66861106388279046, 0.37305677162892126, -0.63080452624350758}, 0.18950659026135691,
         {0.13843889148874888, -0.95290058435579617, -0.75259153484490526},
         {0.61665905132513754, 0.75682315316654303, 0.44415874478103268}, {8e-4}},
        {{0.72636068039906521, -0.93314627961087027, -0.79015706520109263}, -1.7044787632353251,
         {0.54064045369810976, -0.75857783084683106, -0.30558517659343831}, 1.3477500836002174,
         {0.78805142977851173, -0.20923012316067768, -0.50539492408394726},
         {0.64462588453127379, 0.75035485637695643, 0.33546861803245021}, {1e-4, 2e-4}},
        {{-0.77234933504764947, 0.61226750043295208, -0.12840733296565776}, 1.7376210887622932,
         {-0.17794251765551916, 0.56295487530677391, -0.4345239554492909}, -0.27809491884523613,
         {0.48972961385530911, -0.16415949986085376, -0.45774561008257342},
         {0.093148063420298577, -0.73842150511472249, -0.82358909651137513}, {3e-4, 4e-4}},
        {{-0.38446207587149739, 0.80593379718694469, -0.14370237395327046}, 1.7011179028570469,
         {-0.21149070579551754, -0.04797527421209824, 0.55533248625684362}, -0.93894757531238626,
         {0.004197512310087248, -0.45249908551768103, 0.48896252681427943},
         {-0.95295684379602574, 0.76301638416649609, -0.98474250370217742}, {1e-4, 3e-4}},
        {{0.42743228937778666, 0.97249082396734465, -0.083527092531518021}, 1.4236758642728533,
         {0.83220800188799382, -0.29136091804188213, -0.63582068646267209}, 1.2948754884821851,
         {-0.99882380612409283, 0.93435392955296481, -0.44831885502420443},
         {-0.94904803974910557, -0.59687358810091262, 0.23010303117894271}, {1e-4}},
        {{0.74932661867694095, -0.8729651725836185, -0.83695210956991117}, 2.1742739596926208,
         {0.78172698737131374, -0.82906264306788979, -0.60411778696369722}, 0.026424564060752033,
         {-0.92594429955833002, 0.60684524093625214, -0.49050254265063886},
         {-0.39796296005825404, -0.021688496499732035, 0.37836787119140025}, {1e-4}},
        {{0.92785643981928612, -0.67670718515227857, 0.31928066419173962}, 0.95505021444925275,
         {-0.4260697925854936, -0.18131267095797532, -0.80260300716017763}, -0.80851600491458997,
         {0.59693088534035277, 0.078106337677617876, 0.68647946923623726},
         {0.20416212739602879, 0.54642122613233179, -0.46155673851801748}, {5.7e-4}},
    };
    const double O[3] = {0, 0, 0};
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        const auto& c = cases[k];
        const double len = std::hypot(c.dir[0], c.dir[1], c.dir[2]);
        for (const double d : c.ds) {
            double MA[16], MB[16];
            booltable::TurnMatrix(c.axisA, c.angleA, O, MA);
            booltable::TurnMatrix(c.axisB, c.angleB, O, MB);
            for (int i = 0; i < 3; ++i) {
                MA[4 * i + 3] = c.move[i];
                MB[4 * i + 3] = c.move[i] + d * c.dir[i] / len;
            }
            double volume[3];
            LensVolumes(d, volume);
            for (int op = 0; op < 3; ++op) {
                const std::string what = "case " + std::to_string(k) + ", d " + std::to_string(d) +
                                         ", op " + std::to_string(op);
                NK_SHELL* A = nk_sh_sphere(O, 1);
                NK_SHELL* B = nk_sh_sphere(O, 1);
                ASSERT_TRUE(A && B);
                ASSERT_EQ(nk_xform4(A, MA), 0);
                ASSERT_EQ(nk_xform4(B, MB), 0);
                int err = 0;
                NK_SHELL* S = RunOp(op, A, B, &err);
                EXPECT_EQ(err, 0) << what;
                ASSERT_NE(S, nullptr) << what;
                EXPECT_EQ(nk_check(S), 0) << what;
                EXPECT_EQ(Unpaired(S), 0) << what;
                // A coarse measure first; a volume off by more is measured
                // again finely (the crescents count to 1e-8).
                const double tol = 1e-6 * volume[op] + 1e-8;
                double v = booltable::ShellVolume(S, 1e-6);
                if (!(std::fabs(v - volume[op]) <= tol))
                    v = booltable::ShellVolume(S, 1e-8);
                EXPECT_NEAR(v, volume[op], tol) << what;
                nk_free((void**)&S);
                nk_free((void**)&A);
                nk_free((void**)&B);
            }
        }
    }
}

}  // namespace nk_sh_bool_test
