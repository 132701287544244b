// Shells made from surfaces: faces split along the creases of their
// surfaces with twin seams, the tedge split behind it, and the sides of a
// parameter rectangle.
// The outer flag of shells: closed solids built facing outwards answer 1,
// turned inside out -1, and open shells 0; the flag survives a mirror and
// a move.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "tests/kernel/nk_eval_fixture.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/kernel/nk_topo_fixture.h"
#include "tests/kernel/nk_tri_fixture.h"
#include "src/nk/nkapi.h"

namespace nk_shext_test {

namespace {

struct NkShellOuter : ::testing::Test {
    static void SetUpTestSuite()
    {
        static bool done = false;
        if (!done) nk_init();
        done = true;
    }
};

// The flag recomputed from scratch, then for the shell turned inside out.
void ExpectOuterBothWays(NK_SHELL* sh, int want)
{
    sh->outer = 0;
    EXPECT_EQ(nk_set_sh_outer(sh), want);
    EXPECT_EQ(sh->outer, want);
    nk_sh_flip(sh);
    sh->outer = 0;
    EXPECT_EQ(nk_set_sh_outer(sh), -want);
    nk_sh_flip(sh);
    sh->outer = 0;
    nk_set_sh_outer(sh);
}

TEST_F(NkShellOuter, ClosedSolids)
{
    const double P[3] = {0, 0, 0}, S[3] = {1, 2, 3}, C[3] = {1, 2, 3};
    const double wedge[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
    NK_SHELL* shells[] = {nk_sh_box_solid(P, S), nk_sh_sphere(nullptr, 0), nk_sh_sphere(C, 2),
                          nk_sh_wedge(wedge)};
    for (NK_SHELL* sh : shells) {
        ASSERT_NE(sh, nullptr);
        ExpectOuterBothWays(sh, 1);
        nk_free((void**)&sh);
    }
    // A sphere built facing inwards says so.
    NK_SHELL* in = nk_sh_sphere(C, -2);
    in->outer = 0;
    EXPECT_EQ(nk_set_sh_outer(in), -1);
    // A flag already set is kept.
    in->outer = 1;
    EXPECT_EQ(nk_set_sh_outer(in), 1);
    nk_free((void**)&in);
    EXPECT_EQ(nk_set_sh_outer(nullptr), 0);
}

// A box with a box-shaped void as one shell, the void's faces pointing into
// it. The first segment is cast from (1.96, 2.08, 4) on the top face, down
// when the shell is turned inside out: through the void (four crossings),
// or, for the second void, along one of its faces, so that a later cast
// decides.
TEST_F(NkShellOuter, SolidWithVoid)
{
    const double P[3] = {0, 0, 0}, S[3] = {4, 4, 4}, T[3] = {1, 1, 1};
    const double voids[2][3] = {{1.5, 1.5, 1}, {1.96, 1.5, 1}};
    for (const double* Q : voids) {
        NK_SHELL* sh = nk_sh_box_solid(P, S);
        NK_SHELL* cavity = nk_sh_box_solid(Q, T);
        nk_sh_flip(cavity);
        NK_FACE *a0 = sh->face0, *b0 = cavity->face0, *al = a0->prev, *bl = b0->prev;
        for (NK_FACE* f = b0;; f = f->next) {
            f->owner = sh;
            if (f == bl) break;
        }
        al->next = b0, b0->prev = al, bl->next = a0, a0->prev = bl;
        cavity->face0 = nullptr;
        nk_free((void**)&cavity);
        nk_set_sh_box(sh);
        EXPECT_EQ(nk_count(sh), 12);
        ExpectOuterBothWays(sh, 1);
        nk_free((void**)&sh);
    }
}

TEST_F(NkShellOuter, OpenShells)
{
    // The wedge's side faces alone, and a one-face sheet.
    const double b[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, t[3][3] = {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
    NK_SHELL* sides = nk_sh_prism_sides(3, b, t);
    ASSERT_NE(sides, nullptr);
    sides->outer = 1;
    EXPECT_EQ(nk_set_sh_outer(sides), 0);
    EXPECT_EQ(sides->outer, 0);
    EXPECT_EQ(nk_sh_unpaired_te(sides, 0), 6);
    EXPECT_EQ(nk_sh_unpaired_te(sides, 1), 1);
    nk_free((void**)&sides);
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_SHELL* sheet = nk_faces_to_sh(nk_srf_to_face(nk_srf_pln_3pt(O, X, Y)));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->outer, 0);
    EXPECT_EQ(nk_face_unpaired_te(sheet->face0, 0), 4);
    nk_free((void**)&sheet);
}

TEST_F(NkShellOuter, FollowsMirrorAndMove)
{
    const double P[3] = {0, 0, 0}, S[3] = {1, 2, 3};
    NK_SHELL* sh = nk_sh_box_solid(P, S);
    const double V[3] = {5, -1, 2}, N[3] = {1, 0, 0};
    // A mirror turns the faces inside out; the recomputed flag says so.
    ASSERT_EQ(nk_mirror(sh, P, N), 0);
    EXPECT_EQ(sh->outer, -1);
    sh->outer = 0;
    EXPECT_EQ(nk_set_sh_outer(sh), -1);
    ASSERT_EQ(nk_translate(sh, V), 0);
    EXPECT_EQ(sh->outer, -1);
    nk_free((void**)&sh);
}

}  // namespace

namespace {

struct NkShext : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// Every tedge of a face's outer loop.
std::vector<NK_TEDGE*> Tedges(NK_FACE* f)
{
    std::vector<NK_TEDGE*> v;
    NK_TEDGE* te = f->bnd0->te0;
    do {
        v.push_back(te);
        te = te->next;
    } while (te && te != f->bnd0->te0 && v.size() < 100);
    return v;
}

// A degree-1 3-D polyline through the points, knots 0, 1, 2 ...
NK_SPLINE* Polyline(const std::vector<double>& pts)
{
    const int n = (int)pts.size() / 3 - 1;
    std::vector<double> knots;
    for (int i = 0; i <= n; ++i) knots.push_back(i);
    return MakeSpline(3, 1, 0, 0, knots, pts);
}

// The translational surface of two polylines.
NK_SURFACE* SumOf(const std::vector<double>& a, const std::vector<double>& b)
{
    NK_SPLINE* A = Polyline(a);
    NK_SPLINE* B = Polyline(b);
    NK_SURFACE* s = nk_srf_sum(A, B);
    nk_bs_free(&A);
    nk_bs_free(&B);
    return s;
}

// Faces, twin pairs and tedges of a shell, each twin pair checked to be
// linked both ways with exactly one edge, and its two pedges mapped by
// their surfaces to the same points at t and -t.
struct ShellCount { int faces = 0, pairs = 0, tedges = 0; };
ShellCount Count(NK_SHELL* sh)
{
    ShellCount c;
    NK_FACE* f = sh->face0;
    do {
        ++c.faces;
        for (NK_TEDGE* te : Tedges(f)) {
            ++c.tedges;
            if (!te->twin) continue;
            EXPECT_EQ(te->twin->twin, te);
            if (!te->edge) continue;
            ++c.pairs;
            EXPECT_EQ(te->twin->edge, nullptr);
            double d[2];
            EXPECT_EQ(nk_crv_domain(te->pedge, d), 0);
            NK_FACE* g = te->twin->owner->owner;
            for (double t : {d[0], (d[0] + d[1]) / 2, d[1]}) {
                double uv[2], P[3], Q[3], E[3];
                EXPECT_GE(nk_eval_crv_pt(t, te->pedge, uv), 0);
                EXPECT_EQ(nk_eval_srf_pt(uv[0], uv[1], f->srf, P), 1);
                EXPECT_GE(nk_eval_crv_pt(-t, te->twin->pedge, uv), 0);
                EXPECT_EQ(nk_eval_srf_pt(uv[0], uv[1], g->srf, Q), 1);
                EXPECT_GE(nk_eval_crv_pt(te->revedge ? -t : t, te->edge, E), 0);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_NEAR(P[k], Q[k], 1e-12);
                    EXPECT_NEAR(P[k], E[k], 1e-12);
                }
            }
        }
        f = f->next;
    } while (f != sh->face0);
    return c;
}

TEST_F(NkShext, SurfaceToShellSplitsAtCreases)
{
    const std::vector<double> fold = {0, 0, 0, 1, 0, 0, 1, 0, 1};
    const std::vector<double> flat = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    const std::vector<double> fold_v = {0, 0, 0, 0, 1, 0, 1, 2, 1};
    const std::vector<double> line_v = {0, 0, 0, 0, 1, 0};
    struct Case { std::vector<double> a, b; int faces, pairs, tedges; } cases[] = {
        {flat, line_v, 1, 0, 4},   // smooth: one face
        {fold, line_v, 2, 1, 8},   // a fold across u
        {line_v, fold, 2, 1, 8},   // a fold across v
        // Folds both ways: the u seam is split again, with its twin, by
        // the v cut of the first half.
        {fold, fold_v, 4, 4, 16},
    };
    for (const Case& c : cases) {
        NK_SURFACE* s = SumOf(c.a, c.b);
        ASSERT_NE(s, nullptr);
        NK_SURFACE* keep = s;
        NK_SHELL* sh = nk_srf_to_sh(&s);
        ASSERT_NE(sh, nullptr);
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(sh->outer, 0);
        EXPECT_EQ(sh->face0->srf, keep);
        ShellCount n = Count(sh);
        EXPECT_EQ(n.faces, c.faces);
        EXPECT_EQ(n.pairs, c.pairs);
        EXPECT_EQ(n.tedges, c.tedges);
        EXPECT_EQ(nk_check(sh), 0);
        nk_free((void**)&sh);
    }
    // Not a surface: NULL, the pointer untouched.
    NK_SPLINE* bs = Polyline(fold);
    NK_SURFACE* notsrf = (NK_SURFACE*)bs;
    EXPECT_EQ(nk_srf_to_sh(&notsrf), nullptr);
    EXPECT_EQ(notsrf, (NK_SURFACE*)bs);
    nk_bs_free(&bs);
}

TEST_F(NkShext, TorusShellIsClosed)
{
    const double C[3] = {0, 0, 0};
    double N[3] = {0, 0, 1};
    int code = 0;
    NK_SURFACE* s = nk_srf_torus(C, N, 5, 1, &code);
    ASSERT_NE(s, nullptr);
    NK_SHELL* sh = nk_srf_to_sh(&s);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(sh->outer, 1);
    EXPECT_EQ(Count(sh).faces, 1);
    EXPECT_EQ(nk_check(sh), 0);
    nk_free((void**)&sh);
}

TEST_F(NkShext, TedgeSplitAt)
{
    NK_FACE* f = SquareFace();
    NK_TEDGE* te = f->bnd0->te0;
    double d[2];
    ASSERT_EQ(nk_crv_domain(te->pedge, d), 0);
    // At the ends nothing changes.
    EXPECT_EQ(nk_te_split_at(d[0], d[0], -d[0], te), 1);
    EXPECT_EQ(nk_te_split_at(d[1], d[1], -d[1], te), 2);
    EXPECT_EQ(nk_te_split_at(0.5, 7, -0.5, te), -2);
    EXPECT_EQ(Tedges(f).size(), 4u);
    const double t = d[0] + 0.25 * (d[1] - d[0]);
    ASSERT_EQ(nk_te_split_at(t, t, -t, te), 0);
    ASSERT_EQ(Tedges(f).size(), 5u);
    NK_TEDGE* nt = te->next;
    EXPECT_EQ(nt->owner, te->owner);
    double a[2], b[2];
    ASSERT_EQ(nk_crv_domain(te->pedge, a), 0);
    ASSERT_EQ(nk_crv_domain(nt->pedge, b), 0);
    EXPECT_DOUBLE_EQ(a[0], d[0]);
    EXPECT_DOUBLE_EQ(a[1], t);
    EXPECT_DOUBLE_EQ(b[0], t);
    EXPECT_DOUBLE_EQ(b[1], d[1]);
    ASSERT_NE(nt->edge, nullptr);
    EXPECT_EQ(nk_te_interior(te), 0);
    EXPECT_EQ(nk_te_interior(nt), 0);
    EXPECT_EQ(nk_check(f), 0);
    nk_free((void**)&f);
}

TEST_F(NkShext, PedgeSide)
{
    const struct { double P[2], Q[2]; int side; } cases[] = {
        {{0, 0}, {1, 0}, 1}, {{1, 0}, {1, 2}, 2}, {{1, 2}, {0, 2}, 3}, {{0, 2}, {0, 0}, 4},
        {{0.5, 0}, {0.7, 0}, 1},  // part of a side
        {{0, 0}, {1, 2}, 0},      // a diagonal
        {{0.5, 0}, {0.5, 2}, 0},  // vertical inside
        {{0, 0}, {0, 0}, 0},      // a point
    };
    for (const auto& c : cases) {
        NK_CURVE* pc = LineCurve(2, c.P, c.Q, 0, 1);
        EXPECT_EQ(nk_pedge_side(pc, 0, 1, 0, 2, 1e-10, 1e-10), c.side)
            << c.P[0] << "," << c.P[1] << " " << c.Q[0] << "," << c.Q[1];
        nk_free((void**)&pc);
    }
    EXPECT_EQ(nk_pedge_side(nullptr, 0, 1, 0, 2, 1e-10, 1e-10), 0);
}

}  // namespace

TEST_F(NkShext, ExtrudedSquareIsAClosedPrism)
{
    // Along the face's normal: six faces, closed, normals into the solid.
    NK_FACE* face = SquareFace();
    const double up[3] = {0, 0, 10};
    NK_SHELL* sh = nk_face_extrude(&face, up);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(nk_count(sh), 6);
    EXPECT_EQ(sh->outer, -1);
    EXPECT_EQ(nk_sh_unpaired_te(sh, 0), 0);
    // Its mesh encloses the prism, every open mesh edge met by a neighbour's.
    NK_MESH* m = nk_tri_shell(sh);
    ASSERT_NE(m, nullptr);
    double vol = 0;
    for (NK_MESHFACE* f = m->mf0; f;) {
        double Z[3], X[3], Y[3], c[3];
        nk_mf_pts(f, Z, X, Y);
        nk_v_cross(Y, Z, c);
        vol += nk_v_dot(X, c, 3) / 6;
        f = f->next;
        if (f == m->mf0)
            break;
    }
    EXPECT_NEAR(vol, -10.0, 1e-9);
    nk_free((void**)&m);
    nk_free((void**)&sh);

    // Against the normal the normals point out.
    face = SquareFace();
    const double down[3] = {0, 0, -2};
    sh = nk_face_extrude(&face, down);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(sh->outer, 1);
    nk_free((void**)&sh);

    // Refused, the face left as it was: a vector too short for the edge
    // tolerances, and a face whose tedges already have twins.
    face = SquareFace();
    face->bnd0->te0->e_tol = 0.5;
    const double short_v[3] = {0, 0, 0.9};
    EXPECT_EQ(nk_face_extrude(&face, short_v), nullptr);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->owner, nullptr);
    nk_free((void**)&face);
    NK_SHELL* pillow = Pillow();
    NK_FACE* twinned = pillow->face0;
    EXPECT_EQ(nk_face_extrude(&twinned, up), nullptr);
    EXPECT_EQ(twinned, pillow->face0);
    nk_free((void**)&pillow);
}

// The unit box: built facing outwards (outer 1, which is kept), recomputed
// from 0, and turned inside out.
TEST_F(NkShellOuter, UnitBoxByEdgeFaceCrossings)
{
    const double P[3] = {0, 0, 0}, S[3] = {1, 1, 1};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->outer, 1);
    EXPECT_EQ(nk_set_sh_outer(box), 1);
    box->outer = 0;
    EXPECT_EQ(nk_set_sh_outer(box), 1);
    nk_sh_flip(box);
    box->outer = 0;
    EXPECT_EQ(nk_set_sh_outer(box), -1);
    nk_free((void**)&box);
}

// A disc bounded by one loop of one tedge (a whole circle of radius 2),
// swept up by 3: bottom, top and one side face whose two seam tedges are
// twins of each other; the normals point into the solid, whose mesh
// encloses a little less than 12 pi.
TEST_F(NkShext, ExtrudedDiscOfOneEdge)
{
    const double C[3] = {0, 0, 0}, N[3] = {0, 0, 1}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_CURVE* circle = nk_bs_to_crv(nk_bs_arc_cen(C, N, 2.0, X, 0.0, 2 * M_PI, 3));
    ASSERT_NE(circle, nullptr);
    NK_BOUNDARY* loop = nk_bnd_from_plane_crv(&circle, C, N, X, Y);
    ASSERT_NE(loop, nullptr);
    ASSERT_EQ(loop->te0->next, loop->te0);
    const double P0[3] = {-2, -2, 0}, P1[3] = {2, -2, 0}, P2[3] = {-2, 2, 0};
    NK_SURFACE* pln = nk_srf_pln_3pt(P0, P1, P2);
    ASSERT_EQ(nk_srf_reparam(pln, 0, -2, 2), 1);
    ASSERT_EQ(nk_srf_reparam(pln, 1, -2, 2), 1);
    nk_set_bnd_box(loop);
    NK_FACE* disc = nk_bld_face(nullptr, nullptr, nullptr, pln, 0, 1, loop);
    nk_set_face_box(disc);
    const double up[3] = {0, 0, 3};
    NK_SHELL* sh = nk_face_extrude(&disc, up);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(nk_count(sh), 3);
    EXPECT_EQ(sh->outer, -1);
    EXPECT_EQ(nk_sh_unpaired_te(sh, 0), 0);
    NK_FACE* side = sh->face0->next->next;
    int self_twins = 0;
    NK_TEDGE* te = side->bnd0->te0;
    do {
        self_twins += te->twin && te->twin->owner == side->bnd0;
        te = te->next;
    } while (te != side->bnd0->te0);
    EXPECT_EQ(self_twins, 2);
    NK_MESH* m = nk_tri_shell(sh);
    ASSERT_NE(m, nullptr);
    ExpectWellFormed(m);
    const double vol = Measure(m).volume;
    EXPECT_GT(vol, -12 * M_PI);
    EXPECT_LT(vol, -0.95 * 12 * M_PI);
    nk_free((void**)&m);
    nk_free((void**)&sh);
}

}  // namespace nk_shext_test
