// Segment starts at boundary points: the turn of two tangents, sectors, the
// side of a direction against a boundary tedge, the transversal
// classification of a point on a tedge of the unit square (face A, z = 0)
// against face B (a plane through the point), and the tangential one.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"

namespace nk_ffx_te_class_test {

namespace {
struct Hook {
    int routine, errnum, eclass, severity, calls;
};
Hook g_hook;
int CaptureHook(int routine, int errnum, int eclass, int severity, int* err)
{
    g_hook = {routine, errnum, eclass, severity, g_hook.calls + 1};
    if (err)
        *err = errnum;
    return errnum;
}

struct FfxClass : ::testing::Test {
    NK_ERR_FN saved = nullptr;
    NK_FACE* A = nullptr;
    NK_FACE* B = nullptr;
    NK_TEFXD* x = nullptr;
    void SetUp() override
    {
        NkStart();
        saved = nk_err_hook;
        nk_err_hook = CaptureHook;
        g_hook = {};
        A = SquareFace();
        B = SquareFace();
    }
    void TearDown() override
    {
        nk_err_hook = saved;
        nk_free_tefxd(&x);
        nk_free_face(&A);
        nk_free_face(&B);
    }
    // A point record at t = 0.5 of A's bottom tedge, (0.5, 0, 0), with a
    // vertex on face B and side codes before and after.
    NK_TEFXD* Point(int from, int to)
    {
        nk_free_tefxd(&x);
        const double P[3] = {0.5, 0, 0}, uv[4] = {0.5, 0, 0, 0};
        const int on[2] = {0, 0}, side[2] = {from, to};
        x = nk_bld_tefxd(nullptr, 1, P, uv, 0.5, 0.5, 0, nullptr, nullptr);
        x->hits = nk_bld_tefxv(nullptr, B, uv, on, side, nullptr, 1e11);
        return x;
    }
};
}  // namespace

TEST_F(FfxClass, TurnAndSector)
{
    const double N[3] = {0, 0, 1}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, mX[3] = {-1, 0, 0},
                 mY[3] = {0, -1, 0};
    EXPECT_EQ(nk_v_turn_class(N, X, nullptr, Y, nullptr, 3), 1);
    EXPECT_EQ(nk_v_turn_class(N, X, nullptr, mY, nullptr, 3), -1);
    EXPECT_EQ(nk_v_turn_class(N, X, nullptr, X, nullptr, 3), 0);
    EXPECT_EQ(nk_v_turn_class(N, X, nullptr, mX, nullptr, 3), 3);
    EXPECT_EQ(nk_v_turn_class(N, X, Y, mX, Y, 3), 2);
    EXPECT_EQ(nk_v_turn_class(N, X, Y, mX, mY, 3), -1);
    EXPECT_EQ(nk_v_turn_class(nullptr, X, nullptr, Y, nullptr, 2), 1);
    const double D[3] = {1, 1, 0}, E[3] = {1, -1, 0};
    const struct {
        const double* p;
        int in;
    } cases[] = {{X, 1}, {mX, 0}, {Y, 1}, {D, 1}, {E, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(nk_v_in_sector(c.p, X, Y, N), c.in) << c.p[0] << " " << c.p[1];
}

// A's bottom tedge against itself at one parameter compares equal; its
// direction along the tedge against the bottom tedge of face B.
TEST_F(FfxClass, DirCmpAndBoundarySide)
{
    NK_TEDGE* bottom = A->bnd0->te0;
    NK_TEDGE* right = bottom->next;
    const double N[3] = {0, 0, 1};
    double TA[3], TB[3];
    int code = 0;
    EXPECT_EQ(nk_te_dir_cmp(N, 0, 0.5, bottom->edge, 0, 0.5, bottom->edge, TA, TB, &code), 0);
    EXPECT_EQ(code, 0);
    // Arriving along the bottom at (1, 0), leaving up the right side.
    EXPECT_EQ(nk_te_dir_cmp(N, 0, 1, bottom->edge, 0, 0, right->edge, TA, TB, &code), 1);
    EXPECT_NEAR(TB[1], 1, 1e-15);
    const double Tup[3] = {0, 0, 1};
    EXPECT_EQ(nk_te_dir_cmp(N, 0, 0.5, bottom->edge, 0, 0.5, nullptr, TA, TB, &code), 99);
    EXPECT_EQ(code, 2);

    const double along[3] = {1, 0, 0}, back[3] = {-1, 0, 0};
    int err = 0;
    EXPECT_EQ(nk_bnd_te_side(along, 0.5, B->bnd0->te0, &err), 1);
    EXPECT_EQ(nk_bnd_te_side(back, 0.5, B->bnd0->te0, &err), -1);
    EXPECT_EQ(err, 0);
    NK_TEDGE* lone = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, -1, 1, nullptr, 0, nullptr);
    EXPECT_EQ(nk_bnd_te_side(along, 0.5, lone, &err), 0);
    EXPECT_EQ(g_hook.routine, 6858);
    EXPECT_EQ(g_hook.errnum, 1);
    EXPECT_EQ(g_hook.eclass, 904);
    EXPECT_EQ(g_hook.severity, 2);
    nk_free_te(&lone);

    NK_TEFXV v = {};
    v.bte = B->bnd0->te0;
    v.bt = 0.5;
    EXPECT_EQ(nk_bnd_te_dir_sign(along, B, &v), 1);
    EXPECT_EQ(nk_bnd_te_dir_sign(along, A, &v), 3);
    EXPECT_EQ(nk_bnd_te_dir_sign(Tup, B, &v), 5);
}

// Face B here stands for a plane through the point with normal NB. The
// intersection runs along s = NB x NA.
TEST_F(FfxClass, TransversalStarts)
{
    NK_TEDGE* te = A->bnd0->te0;
    const double NA[3] = {0, 0, 1};
    int fwd[3] = {7, 7, 7}, bwd[3] = {7, 7, 7}, err = 0;
    // Parallel normals: error 1, results untouched.
    Point(-1, 1);
    EXPECT_EQ(nk_ffx_te_class(0, te, x, te, x, NA, NA, fwd, bwd, &err), 1);
    EXPECT_EQ(g_hook.routine, 6866);
    EXPECT_EQ(g_hook.errnum, 1);
    EXPECT_EQ(g_hook.eclass, 904);
    EXPECT_EQ(g_hook.severity, 2);
    EXPECT_EQ(fwd[0], 7);
    EXPECT_EQ(bwd[0], 7);

    // The bottom edge crosses B from below to above: a segment starts on
    // the tedge forwards; the reverse crossing starts one backwards.
    const double NB[3] = {1, 0, 0};
    err = 0;
    Point(-1, 1);
    EXPECT_EQ(nk_ffx_te_class(0, te, x, te, x, NA, NB, fwd, bwd, &err), 0);
    EXPECT_EQ(fwd[0], 1);
    EXPECT_EQ(fwd[1], 1);
    EXPECT_EQ(fwd[2], 0);
    EXPECT_EQ(bwd[0], 0);
    Point(2, -2);
    EXPECT_EQ(nk_ffx_te_class(0, te, x, te, x, NA, NB, fwd, bwd, &err), 0);
    EXPECT_EQ(fwd[0], 0);
    EXPECT_EQ(bwd[0], 1);
    EXPECT_EQ(bwd[1], 1);
    // Below on both sides with s . TA = 0 (E = 0): nothing; tilted so that
    // s . TA > 0: both directions, inside face A.
    Point(-1, -1);
    EXPECT_EQ(nk_ffx_te_class(0, te, x, te, x, NA, NB, fwd, bwd, &err), 0);
    EXPECT_EQ(fwd[0], 0);
    EXPECT_EQ(bwd[0], 0);
    const double NBt[3] = {0, 1, 0};
    Point(-1, -1);
    EXPECT_EQ(nk_ffx_te_class(0, te, x, te, x, NA, NBt, fwd, bwd, &err), 0);
    EXPECT_EQ(fwd[0], 1);
    EXPECT_EQ(fwd[1], 0);
    EXPECT_EQ(bwd[0], 1);
    // A side code out of range.
    Point(7, 1);
    EXPECT_EQ(nk_ffx_te_class(0, te, x, te, x, NA, NB, fwd, bwd, &err), 1);
    EXPECT_EQ(g_hook.errnum, 10);
}

// Faces touching along the tangent dir with both codes positive and side
// codes 3: segments are offered on the tedge both ways (no twin, so the
// neighbour test passes), emit from the sign of the tangent along dir. A
// side code 0 stays 0 and offers nothing for its tedge.
TEST_F(FfxClass, TangentialOneDirection)
{
    NK_TEDGE* te = A->bnd0->te0;
    const double N[3] = {0, 0, 1}, dir[3] = {-1, 0, 0};
    int r1[3], r2[3], err = 0;
    Point(3, 3);
    nk_ffx_vtx_dir1(0, te, x, te, x, dir, 2, 2, N, N, nullptr, nullptr, r1, r2, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(r1[0], -1);
    EXPECT_EQ(r1[1], 1);
    EXPECT_EQ(r1[2], 1);
    EXPECT_EQ(r2[0], -1);
    Point(0, 3);
    nk_ffx_vtx_dir1(0, te, x, te, x, dir, 2, 2, N, N, nullptr, nullptr, r1, r2, &err);
    EXPECT_EQ(r1[0], 0);
    EXPECT_EQ(r1[1], 0);
    EXPECT_EQ(r2[0], -1);
}

}  // namespace nk_ffx_te_class_test
