// Solids whose edges or corners lie in the other's faces: a square prism
// turned 45 degrees in a box, its four vertical edges in the box's four
// sides, clear of the box's floor or standing on it; a square prism through
// a box, two of its edges in the box's sides crossing the box's edges
// square and at 70 degrees; a box side through a cylinder's seam; a box
// edge along a cylinder's ruling; a cube with its corners on a sphere.
// Each exactly and grown, shrunk or moved by 1e-3 .. 1e-9, through the
// commands' operations, as built, turned and at scales 0.01 and 100. The
// kernel's shell booleans complete on the prism in the box without the
// commands' retries. Then the kernel routines that placed such corners and
// edges: a point a rounding error outside a shell's box, a point a hair
// beyond a plane patch's side, two segments at an angle meeting a hair
// apart.
#include "gi/gi.h"
#include "kernel/boolean/nk_boolean.h"
#include "kernel/topology/nk_face_split.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_families.h"
#include "tests/support/bool_sweep.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace gi_bool_edges_test {

namespace {

using namespace booltable;


TEST(EdgesInFaces, PrismClearOfTheFloor)
{
    RunFamily(EdgeFamily(0));
}

TEST(EdgesInFaces, PrismStandingOnTheFloor)
{
    RunFamily(EdgeFamily(1));
}

TEST(EdgesInFaces, PrismThroughABox)
{
    RunFamily(EdgeFamily(2));
    RunFamily(EdgeFamily(3));
}

TEST(EdgesInCurvedFaces, BoxSideThroughACylindersSeam)
{
    RunFamily(EdgeFamily(4));
}

TEST(EdgesInCurvedFaces, BoxEdgeAlongACylindersRuling)
{
    RunFamily(EdgeFamily(5));
}

TEST(EdgesInCurvedFaces, CubeCornersOnASphere)
{
    RunFamily(EdgeFamily(6));
}

// Turned and at both scales: the exact position, 1e-3 either way and
// below the model tolerance.
const std::vector<int> kSampled = {0, 1, 2, 5, 8};

// The prisms and the curved faces, by their index in the group.
const int kPrisms[] = {0, 1, 2, 3};
const int kCurved[] = {4, 5, 6};

// One suite per placing (two at scale 100, where the volumes take longest)
// keeps each short under the sanitizers.
template <size_t N>
void RunPlaced(const Placing& at, const int (&fs)[N])
{
    for (const int f : fs)
        RunFamily(EdgeFamily(f), kSampled, at);
}

void RunPlaced(const Placing& at)
{
    RunPlaced(at, kPrisms);
    RunPlaced(at, kCurved);
}

TEST(EdgesInFacesTurned, EveryFamily)
{
    RunPlaced(kTurned);
}

TEST(EdgesInFacesSmall, EveryFamily)
{
    RunPlaced(Placing{0.01, false});
}

TEST(EdgesInFacesLarge, Prisms)
{
    RunPlaced(Placing{100, false}, kPrisms);
}

TEST(EdgesInCurvedFacesLarge, Cylinders)
{
    RunFamily(EdgeFamily(4), kSampled, Placing{100, false});
    RunFamily(EdgeFamily(5), kSampled, Placing{100, false});
}

TEST(CornersOnASphereLarge, Cube)
{
    RunFamily(EdgeFamily(6), kSampled, Placing{100, false});
}

TEST(EdgesInFacesSmallTurned, EveryFamily)
{
    RunPlaced(Placing{0.01, true});
}

typedef NK_SHELL* (*KernelOp)(NK_SHELL*, NK_SHELL*, double, int*);

// The kernel's operations called directly complete without error: a shell
// that checks out with the answer's volume, or nothing to combine (NULL)
// where one solid lies in the other (union and intersection: the caller
// answers by containment) or no single shell is the answer (the clear
// prism's difference at or below the box's sides).
TEST(EdgesInFaces, KernelCompletesDirectly)
{
    NkStart();
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    const KernelOp ops[3] = {nk_sh_union, nk_sh_isect, nk_sh_diff};
    for (const double z0 : {0.5, 0.0})
        for (const double d : {0.0, 1e-3, -1e-3, 1e-5, -1e-5, 1e-7, -1e-7, 1e-9, -1e-9}) {
            const Want w = DiamondWant(z0, d), exact = DiamondWant(z0, 0);
            for (int op = 0; op < 3; ++op) {
                NK_SHELL* A = Box(0, 0, 0, 2, 2, 2);
                NK_SHELL* B = Diamond(1 + d, z0, 1);
                ASSERT_TRUE(A && B);
                int err = 0;
                NK_SHELL* R = ops[op](A, B, tol, &err);
                const std::string what = "z0 " + std::to_string(z0) + ", offset " +
                                         std::to_string(d) + ", " + OpName(op);
                EXPECT_EQ(err, 0) << what;
                if (R) {
                    EXPECT_EQ(nk_check(R), 0) << what;
                    const double v = ShellVolume(R, 1e-8);
                    const double slack = std::fabs(d) < 1e-3 ? 1e-3 * (z0 > 0 ? 0.01 : 2.0) : 1e-6;
                    EXPECT_TRUE(std::fabs(v - w.v[op]) <= slack || std::fabs(v - exact.v[op]) <= slack)
                        << what << ": volume " << v << " for " << w.v[op];
                    nk_free((void**)&R);
                } else {
                    // Nothing cut: only where the answer is one of the
                    // solids as it stands, or no single shell.
                    const bool contained = op < 2 ? d <= 0 || std::fabs(d) < 1e-6 : z0 > 0;
                    EXPECT_TRUE(contained) << what << ": nothing answered";
                }
                nk_free((void**)&A);
                nk_free((void**)&B);
            }
        }
}

// Solids as far off their exact contact as the kernel's tolerance (1e-6 at
// unit size, where one test takes a prism's edge as lying in the box's
// side and the next as apart), placed as the seeded sweep places them: the
// prisms in and through the box, the cube's corners just outside the
// sphere, a ball over a hole, a cone on a cylinder's end, a one-face
// sphere's seam in a box face at scale 0.03. Each is answered, the volume
// that of the solids as placed (or of the exact contact within the
// tolerance times its area).
TEST(EdgesInFaces, OffByTheTolerance)
{
    NkStart();
    ExpectRightSolids(125, {"e0:1:0:+1e-6:bi", "e1:1:3:+1e-6:bd", "e1:1:5:-1e-6:bd",
                            "e2:1:1:+1e-6:bu", "e2:1:2:-1e-6:bi", "e3:1:8:-1e-6:bd",
                            "e3:1:12:+1e-6:bi", "e6:1:4:+1e-6:bu", "h9:1:0:-1e-6:bu",
                            "h9:1:10:+1e-6:bd", "h5:1:7:-1e-6:bi", "t6:0.03:5:0:bu"});
}

// A corner of another solid a rounding error outside the box on its side
// lies on the box, not outside it; 1e-5 out it lies outside.
TEST(EdgesInFaces, PointJustOutsideAShellsBox)
{
    NkStart();
    NK_SHELL* A = Box(0, 0, 0, 2, 2, 2);
    ASSERT_TRUE(A);
    const double on[3] = {-2.2e-16, 1, 0.5}, corner[3] = {2, 2 + 4e-16, 2}, out[3] = {-1e-5, 1, 0.5};
    EXPECT_EQ(nk_q_pt_in_sh2(on, A, nk_tol.dist), -1);
    EXPECT_EQ(nk_q_pt_in_sh2(corner, A, nk_tol.dist), -1);
    EXPECT_EQ(nk_q_pt_in_sh2(out, A, nk_tol.dist), 0);
    nk_free((void**)&A);
}

// A point beyond a plane patch's side by less than the tolerance lies on
// the patch at its nearest point there; farther out it does not.
TEST(EdgesInFaces, PointBeyondAPlanePatchsSide)
{
    NkStart();
    NK_SHELL* A = Box(0, 0, 0, 2, 2, 2);
    ASSERT_TRUE(A);
    // The box's face in the plane z = 0.
    NK_FACE* floor = nullptr;
    for (NK_FACE* f = A->face0; f && !floor; f = f->next != A->face0 ? f->next : nullptr)
        if (nk_ob_box(f)->max[2] < 1e-12)
            floor = f;
    ASSERT_TRUE(floor);
    double u = 0, v = 0, P[3];
    int e = 0;
    const double hair[3] = {-1e-9, 1, 2e-10}, far[3] = {-1e-5, 1, 0};
    ASSERT_EQ(nk_pt_on_pln(floor->srf, hair, &u, &v, nk_tol.dist, &e), 1);
    ASSERT_GE(nk_eval_srf_pt(u, v, floor->srf, P), 0);
    EXPECT_NEAR(P[0], 0, 1e-15);
    EXPECT_NEAR(P[1], 1, 1e-15);
    EXPECT_EQ(nk_pt_on_pln(floor->srf, far, &u, &v, nk_tol.dist, &e), 0);
    nk_free((void**)&A);
}

// A box edge passing 1e-9 beside the corner of a prism's bottom edge that
// starts there at 45 degrees: the prism's edge meets the box's bottom face
// at that corner and runs into the face (side code 3 after it), never along
// the box's edge (4).
TEST(EdgesInFaces, EdgeFromACornerAHairOffAnEdge)
{
    NkStart();
    for (const double d : {1e-9, -1e-9, 0.0}) {
        NK_SHELL* A = Box(0, 0, 0, 2, 2, 2);
        NK_SHELL* B = Diamond(1 + d, 0, 1);
        ASSERT_TRUE(A && B);
        NK_FACE* floor = nullptr;
        for (NK_FACE* f = A->face0; f && !floor; f = f->next != A->face0 ? f->next : nullptr)
            if (nk_ob_box(f)->max[2] < 1e-12)
                floor = f;
        ASSERT_TRUE(floor);
        int seen = 0;
        for (NK_FACE* f = B->face0; f; f = f->next != B->face0 ? f->next : nullptr) {
            if (nk_ob_box(f)->max[2] > 1e-12)
                continue;
            NK_TEDGE* te = f->bnd0->te0;
            do {
                NK_TEFXD* pts = nullptr;
                int status = 0, err = 0;
                nk_x_te_fac(te, floor, 0.0, &pts, &status, &err);
                EXPECT_EQ(err, 0);
                for (NK_TEFXD* p = pts; p; p = p->next != pts ? p->next : nullptr)
                    for (NK_TEFXV* h = p->hits; h; h = h->next != p->hits ? h->next : nullptr) {
                        EXPECT_NE(h->from, 4) << "offset " << d;
                        EXPECT_NE(h->to, 4) << "offset " << d;
                        ++seen;
                    }
                nk_free_tefxd(&pts);
                te = te->next;
            } while (te != f->bnd0->te0);
        }
        EXPECT_GT(seen, 0) << "offset " << d;
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

}  // namespace

}  // namespace gi_bool_edges_test
