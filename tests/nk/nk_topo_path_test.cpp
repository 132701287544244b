// Topology paths inside a box solid, found and followed back; curves split
// by cutters of every kind, into lists and in place.
#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "tests/nk/nk_init_fixture.h"
#include "tests/nk/nk_face_fixture.h"

namespace nk_topo_path_test {

namespace {

struct NkTopoPath : NkInitTest {
    void SetUp() override
    {
        const double P[3] = {0, 0, 0}, S[3] = {1, 2, 3};
        box = nk_sh_box_solid(P, S);
        ASSERT_NE(box, nullptr);
    }
    void TearDown() override { nk_free((void**)&box); }
    NK_SHELL* box = nullptr;
};

using Path = std::array<int, 7>;

TEST_F(NkTopoPath, PathOfAnEdgeAndBack)
{
    NK_FACE* face2 = box->face0->next;
    NK_TEDGE* te = face2->bnd0->te0->next->next;
    Path path;
    path.fill(9);
    ASSERT_EQ(nk_topo_path(box, te, path.data()), 0);
    EXPECT_EQ(path, (Path{0, 0, 0, 2, 1, 3, 0}));
    void* found = nullptr;
    EXPECT_EQ(nk_topo_at_path(box, path.data(), &found), 0);
    EXPECT_EQ(found, te);
    // Relative to its face.
    ASSERT_EQ(nk_topo_path(face2, te, path.data()), 0);
    EXPECT_EQ(path, (Path{0, 0, 0, 0, 1, 3, 0}));
    EXPECT_EQ(nk_topo_at_path(face2, path.data(), &found), 0);
    EXPECT_EQ(found, te);
    // A path that stops at the face.
    const Path to_face = {0, 0, 0, 6, 0, 0, 0};
    EXPECT_EQ(nk_topo_at_path(box, to_face.data(), &found), 0);
    EXPECT_EQ(found, box->face0->prev);
    EXPECT_EQ(nk_ob_root(te), box);
    EXPECT_EQ(nk_ob_root(box), box);
}

TEST_F(NkTopoPath, PathsThatDoNotFit)
{
    const Path bad[] = {
        {0, 0, 1, 2, 1, 3, 0},  // the shell's own level set
        {0, 0, 0, 0, 1, 3, 0},  // the first level below the shell empty
        {0, 0, 0, 7, 0, 0, 0},  // past the ring of six faces
        {0, 0, 0, 2, 0, 3, 0},  // an entry after the first zero
        {0, 0, 0, 2, 1, 5, 0},  // past the ring of four edges
        {0, 0, 0, 2, 1, 3, 1},  // below a trimmed edge
        {0, 0, 0, 2, -1, 0, 0}, // not a position
    };
    for (const Path& p : bad) {
        void* found = box;
        EXPECT_EQ(nk_topo_at_path(box, p.data(), &found), -1) << p[2] << p[3] << p[4] << p[5];
        EXPECT_EQ(found, nullptr);
    }
    void* found = nullptr;
    const Path p = {0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(nk_topo_at_path(box->face0->bnd0->te0, p.data(), &found), -1);

    Path path;
    EXPECT_EQ(nk_topo_path(box, box, path.data()), -1);  // no owner
    const double P[3] = {5, 5, 5}, S[3] = {1, 1, 1};
    NK_SHELL* other = nk_sh_box_solid(P, S);
    EXPECT_EQ(nk_topo_path(other, box->face0->bnd0, path.data()), -1);  // not above it
    EXPECT_EQ(path, (Path{}));
    EXPECT_EQ(nk_topo_path(box, box->face0->srf, path.data()), -1);
    nk_free((void**)&other);
}

std::vector<double> Dom(void* crv)
{
    std::vector<double> d(2);
    nk_domain(crv, d.data());
    return d;
}

TEST_F(NkTopoPath, CurveSplitByCutters)
{
    const double A[3] = {0, 0, 0}, B[3] = {4, 0, 0};
    NK_CURVE* crv = nk_crv_line(A, B, 3);
    const double C0[3] = {1, -1, 0}, C1[3] = {1, 1, 0};
    NK_CURVE* cut = nk_crv_line(C0, C1, 3);
    NK_LIST* list = nullptr;
    ASSERT_EQ(nk_crv_split_by(crv, cut, &list), 0);
    ASSERT_EQ(list->length, 2);
    EXPECT_EQ(Dom(list->link0->ob), (std::vector<double>{0, 1}));
    EXPECT_EQ(Dom(list->link0->next->ob), (std::vector<double>{1, 4}));
    nk_free((void**)&list);

    // Crossing at the curve's start only; missing it altogether.
    const double S0[3] = {0, -1, 0}, S1[3] = {0, 1, 0}, F0[3] = {9, -1, 0}, F1[3] = {9, 1, 0};
    NK_CURVE* at_start = nk_crv_line(S0, S1, 3);
    NK_CURVE* far = nk_crv_line(F0, F1, 3);
    EXPECT_EQ(nk_crv_split_by(crv, at_start, &list), -3);
    EXPECT_EQ(nk_crv_split_by(crv, far, &list), -2);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(nk_crv_split_by(nullptr, far, &list), -1);

    // Points: one on the curve cuts, one beside it does not.
    NK_POINT* on = nk_bld_pt(3, nullptr);
    on->array[0] = 3;
    NK_POINT* off = nk_bld_pt(3, nullptr);
    off->array[0] = 3, off->array[1] = 1;
    NK_LIST* cutters = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(cutters, cut, 0);
    nk_list_add(cutters, on, 0);
    nk_list_add(cutters, off, 0);
    ASSERT_EQ(nk_crv_split_by(crv, cutters, &list), 0);
    ASSERT_EQ(list->length, 3);
    EXPECT_EQ(Dom(list->link0->next->ob), (std::vector<double>{1, 3}));
    nk_free((void**)&list);
    nk_free((void**)&cutters);
    EXPECT_EQ(nk_crv_split_by(crv, off, &list), -2);
    nk_free((void**)&on);
    nk_free((void**)&off);
    nk_free((void**)&at_start);
    nk_free((void**)&far);
    nk_free((void**)&cut);
    nk_free((void**)&crv);
}

// A face cuts with its whole surface: the crossing lies outside the trimmed
// unit square but inside the plane's domain.
TEST_F(NkTopoPath, FaceCutsWithItsWholeSurface)
{
    NK_FACE* f = PlaneFace({PolygonLoop({0, 0, 1, 0, 1, 1, 0, 1}, 0)});
    const double A[3] = {1.5, 2.5, -1}, B[3] = {1.5, 2.5, 1};
    NK_CURVE* crv = nk_crv_line(A, B, 3);
    NK_LIST* list = nullptr;
    ASSERT_EQ(nk_crv_split_by(crv, f, &list), 0);
    ASSERT_EQ(list->length, 2);
    const std::vector<double> d = Dom(list->link0->ob);
    EXPECT_NEAR(d[1], 1, 1e-9);
    nk_free((void**)&list);
    nk_free((void**)&crv);
    nk_free((void**)&f);
}

TEST_F(NkTopoPath, SplitInPlace)
{
    const double A[3] = {0, 0, 0}, B[3] = {4, 0, 0}, C0[3] = {2, -1, 0}, C1[3] = {2, 1, 0};
    NK_CURVE* cut = nk_crv_line(C0, C1, 3);
    // A list borrowing the curve: the list's member is replaced, the
    // caller's curve stays whole.
    NK_CURVE* crv = nk_crv_line(A, B, 3);
    NK_LIST* l = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(l, crv, 0);
    void* ob = l;
    EXPECT_EQ(nk_split_in_place(cut, &ob), 1);
    EXPECT_EQ(ob, l);
    EXPECT_EQ(Dom(crv), (std::vector<double>{0, 4}));
    ASSERT_EQ(nk_ob_rec(l->link0->ob), NK_LIST_ID);
    EXPECT_EQ(((NK_LIST*)l->link0->ob)->length, 2);
    nk_free((void**)&l);

    // A curve alone becomes the list of its pieces.
    ob = crv;
    EXPECT_EQ(nk_split_in_place(cut, &ob), 1);
    ASSERT_EQ(nk_ob_rec(ob), NK_LIST_ID);
    EXPECT_EQ(Dom(((NK_LIST*)ob)->link0->next->ob), (std::vector<double>{2, 4}));
    nk_free(&ob);

    // Nothing to cut: the object stays.
    const double F0[3] = {9, -1, 0}, F1[3] = {9, 1, 0};
    NK_CURVE* far = nk_crv_line(F0, F1, 3);
    NK_CURVE* c2 = nk_crv_line(A, B, 3);
    ob = c2;
    EXPECT_EQ(nk_split_in_place(far, &ob), 0);
    EXPECT_EQ(ob, c2);
    NK_SURFACE* srf = nk_srf_pln_3pt(A, B, C1);
    ob = srf;
    EXPECT_EQ(nk_split_in_place(cut, &ob), -1);
    // A lone face is put into a shell of its own, which takes its place.
    NK_FACE* face = nk_srf_to_face(nk_srf_pln_3pt(A, B, C1));
    ob = face;
    nk_split_in_place(cut, &ob);
    ASSERT_EQ(nk_ob_rec(ob), NK_SHELL_ID);
    EXPECT_EQ(face->owner, ob);
    nk_free(&ob);
    nk_free((void**)&srf);
    nk_free((void**)&c2);
    nk_free((void**)&far);
    nk_free((void**)&cut);
}

}  // namespace

TEST_F(NkTopoPath, SplitTheTopFaceOfABoxByALineAcrossIt)
{
    const double P[3] = {0, 0, 0}, S[3] = {4, 2, 1};
    NK_SHELL* sh = nk_sh_box_solid(P, S);
    ASSERT_NE(sh, nullptr);
    NK_FACE* top = nullptr;
    NK_FACE* f = sh->face0;
    for (int i = 0; i < 6; ++i, f = f->next)
        if (f->box->min[2] > 0.999)
            top = f;
    ASSERT_NE(top, nullptr);
    const double A[3] = {2, -1, 1}, B[3] = {2, 3, 1};
    NK_CURVE* line = nk_crv_line_t(0, 4, A, B, 3);
    void* out = nullptr;
    EXPECT_EQ(nk_split_by(top, line, &out), 0);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(nk_ob_rec(out), NK_LIST_ID);
    ASSERT_EQ(((NK_LIST*)out)->length, 2);
    // The two pieces' outer loops lie on either side of the cut.
    NK_LINK* l = ((NK_LIST*)out)->link0;
    NK_FACE* a = (NK_FACE*)l->ob;
    NK_FACE* b = (NK_FACE*)l->next->ob;
    ASSERT_EQ(nk_ob_rec(a), NK_FACE_ID);
    ASSERT_EQ(nk_ob_rec(b), NK_FACE_ID);
    const NK_MMBOX* ba = a->bnd0->box;
    const NK_MMBOX* bb = b->bnd0->box;
    bool apart = false;
    for (int c = 0; c < 2; ++c)
        apart = apart || ba->max[c] <= bb->min[c] + 1e-9 || bb->max[c] <= ba->min[c] + 1e-9;
    EXPECT_TRUE(apart);
    nk_free(&out);
    nk_free_crv(&line);
    nk_free((void**)&sh);
}

// A whole box is no single face: a plane across it divides it into the two
// closed halves; a line across its top cuts just the faces it crosses.
TEST_F(NkTopoPath, SplitAWholeBoxByAPlaneAndByALine)
{
    const double P[3] = {0, 0, 0}, S[3] = {4, 2, 1};
    NK_SHELL* sh = nk_sh_box_solid(P, S);
    ASSERT_NE(sh, nullptr);
    const double Q0[3] = {2, -1, -1}, Q1[3] = {2, 3, -1}, Q2[3] = {2, 3, 2}, Q3[3] = {2, -1, 2};
    NK_FACE* plane = nk_srf_to_face(nk_srf_4pt(Q0, Q1, Q2, Q3));
    ASSERT_NE(plane, nullptr);
    void* out = nullptr;
    ASSERT_EQ(nk_split_by(sh, plane, &out), 0);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(nk_ob_rec(out), NK_LIST_ID);
    NK_LIST* halves = (NK_LIST*)out;
    ASSERT_EQ(halves->length, 2);
    // Each half's x extent from the end points of its edges (a rebuilt
    // shell's box may be looser than the shell).
    double xs[2][2];
    NK_LINK* l = halves->link0;
    for (int i = 0; i < 2; ++i, l = l->next) {
        ASSERT_EQ(nk_ob_rec(l->ob), NK_SHELL_ID);
        xs[i][0] = 1e300;
        xs[i][1] = -1e300;
        NK_SHELL* half = (NK_SHELL*)l->ob;
        NK_FACE* f = half->face0;
        for (int k = 0; f && k < nk_count(half); ++k, f = f->next) {
            NK_BOUNDARY* b = f->bnd0;
            for (int j = 0; b && j < nk_count(f); ++j, b = b->next) {
                NK_TEDGE* te = b->te0;
                for (int e = 0; te && e < nk_count(b); ++e, te = te->next) {
                    NK_CURVE* edge = nk_te_edge(te);
                    double d[2], Q[3];
                    if (!edge || nk_domain(edge, d) < 0) continue;
                    for (double t : {d[0], d[1]})
                        if (nk_eval1_0(t, edge, Q) >= 0) {
                            xs[i][0] = std::min(xs[i][0], Q[0]);
                            xs[i][1] = std::max(xs[i][1], Q[0]);
                        }
                }
            }
        }
    }
    // One half on each side of x = 2.
    const bool ordered = xs[0][1] < 2 + 1e-6 && xs[1][0] > 2 - 1e-6;
    const bool swapped = xs[1][1] < 2 + 1e-6 && xs[0][0] > 2 - 1e-6;
    EXPECT_TRUE(ordered || swapped) << xs[0][0] << " " << xs[0][1] << " " << xs[1][0] << " "
                                    << xs[1][1];
    nk_free(&out);

    const double A[3] = {2, -1, 1}, B[3] = {2, 3, 1};
    NK_CURVE* line = nk_crv_line_t(0, 4, A, B, 3);
    ASSERT_EQ(nk_split_by(sh, line, &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(nk_ob_rec(out), NK_LIST_ID);
    nk_free(&out);
    nk_free_crv(&line);
    nk_free((void**)&plane);
    nk_free((void**)&sh);
}

}  // namespace nk_topo_path_test
