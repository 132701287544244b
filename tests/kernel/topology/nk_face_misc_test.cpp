// Adding one face to a shell: an empty shell takes it as its only face;
// a face whose edges meet nothing is left out as it was.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"

namespace nk_face_misc_test {

TEST(nk_face_misc, AddFaceToEmptyAndToUnrelatedShell)
{
    NkStart();
    int err = -1;
    EXPECT_EQ(nk_sh_add_face(nullptr, nullptr, 1e-6, &err), 0);
    EXPECT_EQ(err, 0);
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, nullptr);
    NK_FACE* a = SquareFace();
    EXPECT_EQ(nk_sh_add_face(sh, a, 1e-6, &err), -1);
    EXPECT_EQ(sh->face0, a);
    EXPECT_EQ(a->owner, sh);
    EXPECT_EQ(sh->outer, 0);
    ASSERT_NE(sh->box, nullptr);
    EXPECT_EQ(sh->box->max[0], 1.0);

    // A square far away shares no edge: not added, and not left turned.
    NK_FACE* b = SquareFace();
    const double V[3] = {5, 0, 0};
    nk_translate(b, V);
    EXPECT_EQ(nk_sh_add_face(sh, b, 1e-6, &err), 0);
    EXPECT_EQ(b->flipnorm, 0);
    EXPECT_EQ(b->owner, nullptr);
    EXPECT_EQ(nk_count(sh), 1);
    nk_free((void**)&b);
    nk_free((void**)&sh);
}

namespace {

std::vector<NK_FACE*> Faces(NK_SHELL* sh)
{
    std::vector<NK_FACE*> v;
    NK_FACE* f = sh->face0;
    while (f) {
        v.push_back(f);
        f = f->next;
        if (f == sh->face0)
            break;
    }
    return v;
}

std::vector<NK_TEDGE*> Tedges(NK_FACE* f)
{
    std::vector<NK_TEDGE*> v;
    NK_BOUNDARY* b = f->bnd0;
    do {
        NK_TEDGE* te = b->te0;
        do {
            v.push_back(te);
            te = te->next;
        } while (te != b->te0);
        b = b->next;
    } while (b != f->bnd0);
    return v;
}

// A ring of the faces owned by a new shell.
NK_SHELL* ShellOf(const std::vector<NK_FACE*>& faces)
{
    const size_t n = faces.size();
    for (size_t i = 0; i < n; ++i) {
        faces[i]->next = faces[(i + 1) % n];
        faces[i]->prev = faces[(i + n - 1) % n];
    }
    return nk_faces_to_sh(faces[0]);
}

// Cuts a closed shell into two open ones, its first k faces and the rest:
// every twin pair across the cut is undone, the tedge without an edge
// getting a copy of its partner's. The number of pairs undone.
int CutShell(NK_SHELL** sh, size_t k, NK_SHELL** a, NK_SHELL** b)
{
    std::vector<NK_FACE*> all = Faces(*sh);
    std::vector<NK_FACE*> fa(all.begin(), all.begin() + k), fb(all.begin() + k, all.end());
    int cut = 0;
    for (NK_FACE* f : fa)
        for (NK_TEDGE* te : Tedges(f)) {
            NK_TEDGE* tw = te->twin;
            if (!tw || std::find(fb.begin(), fb.end(), tw->owner->owner) == fb.end())
                continue;
            NK_TEDGE* owner = te->edge ? te : tw;
            NK_TEDGE* other = te->edge ? tw : te;
            // The copy runs with the other tedge's pedge, on its domain.
            NK_CURVE* e = nk_crv_copy(owner->edge, nullptr);
            if (!owner->revedge)
                nk_crv_rev(e);
            double d[2];
            nk_crv_domain(other->pedge, d);
            nk_crv_reparam(e, d[0], d[1]);
            other->edge = e;
            other->revedge = 0;
            other->e_tol = owner->e_tol;
            te->twin = tw->twin = nullptr;
            ++cut;
        }
    (*sh)->face0 = nullptr;
    nk_free((void**)sh);
    *a = ShellOf(fa);
    *b = ShellOf(fb);
    return cut;
}

}  // namespace

TEST(nk_face_misc, SewRefusesShellsApart)
{
    NkStart();
    const double P[3] = {0, 0, 0}, Q[3] = {2.5, 0, 0}, S[3] = {1, 1, 1};
    NK_SHELL* whole = nk_sh_box_solid(P, S);
    NK_SHELL *a = nullptr, *b = nullptr;
    CutShell(&whole, 3, &a, &b);
    NK_SHELL* far = nk_sh_box_solid(Q, S);
    NK_SHELL *c = nullptr, *d = nullptr;
    CutShell(&far, 3, &c, &d);
    int err = -1;
    EXPECT_EQ(nk_sh_sew(a, d, 0.01, &err), 0);  // 1.5 apart
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Faces(a).size(), 3u);
    EXPECT_EQ(Faces(d).size(), 3u);
    EXPECT_EQ(nk_sh_unpaired_te(a, 0), nk_sh_unpaired_te(b, 0));
    EXPECT_EQ(nk_sh_sew(a, nullptr, 0.01, &err), 0);
    EXPECT_EQ(nk_sh_sew(a, a, 0.01, &err), 0);
    // A closed box has no open face: nothing to sew, order kept.
    NK_SHELL* closed = nk_sh_box_solid(P, S);
    NK_FACE* f0 = closed->face0;
    NK_FACE *first = nullptr, *last = nullptr;
    EXPECT_EQ(nk_sh_unpaired_first(closed, &first, &last), 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(closed->face0, f0);
    EXPECT_EQ(nk_sh_sew(closed, b, 0.01, &err), 0);
    for (NK_SHELL** s : {&a, &b, &c, &d, &closed})
        nk_free((void**)s);
}

TEST(nk_face_misc, SewTwoHalvesOfABox)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {1, 2, 3};
    NK_SHELL* whole = nk_sh_box_solid(P, S);
    NK_SHELL *a = nullptr, *b = nullptr;
    const int cut = CutShell(&whole, 2, &a, &b);
    ASSERT_GT(cut, 0);
    EXPECT_EQ(a->outer, 0);
    EXPECT_GT(nk_sh_unpaired_te(a, 0), 0);

    // Open faces move to the front; a closed one stays behind them.
    NK_FACE *first = nullptr, *last = nullptr;
    EXPECT_EQ(nk_sh_unpaired_first(b, &first, &last), 4);
    EXPECT_EQ(first, b->face0);
    EXPECT_EQ(last->next, b->face0);

    // Move B a little (within tol) so the edges meet only approximately.
    const double V[3] = {0.002, 0, 0};
    nk_translate(b, V);
    int err = -1;
    EXPECT_EQ(nk_sh_sew(a, b, 0.01, &err), cut);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(b->face0, nullptr);
    const std::vector<NK_FACE*> faces = Faces(a);
    EXPECT_EQ(faces.size(), 6u);
    for (NK_FACE* f : faces)
        EXPECT_EQ(f->owner, a);
    EXPECT_EQ(nk_sh_unpaired_te(a, 0), 0);
    EXPECT_EQ(a->outer, 1);
    ASSERT_NE(a->box, nullptr);
    EXPECT_NEAR(a->box->max[2], 3.0, 1e-9);
    EXPECT_NEAR(a->box->max[0], 1.002, 1e-6);
    const double in[3] = {0.5, 1, 1.5};
    EXPECT_EQ(nk_q_pt_in_sh(in, a, 1e-6), 1);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

}  // namespace nk_face_misc_test
