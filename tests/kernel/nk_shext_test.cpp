// The outer flag of shells: closed solids built facing outwards answer 1,
// turned inside out -1, and open shells 0; the flag survives a mirror and
// a move.
#include <gtest/gtest.h>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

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
