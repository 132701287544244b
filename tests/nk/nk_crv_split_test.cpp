// Splitting a curve at a parameter or at the point nearest a point.
#include "tests/nk/nk_curve_fixture.h"

namespace nk_crv_split_test {

TEST(nk_crv_split, PiecesShareTheSplitPoint)
{
    NkStart();
    NK_CURVE* c = BezierCrv({0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0});
    void* out = nullptr;
    const double t = 0.3;
    ASSERT_EQ(nk_crv_split_pt(c, nullptr, &t, &out), 0);
    NK_LIST* list = (NK_LIST*)out;
    ASSERT_EQ(list->length, 2);
    void* a = list->link0->ob;
    void* b = list->link0->next->ob;
    EXPECT_EQ(Domain(a), (std::vector<double>{0, 0.3}));
    EXPECT_EQ(Domain(b), (std::vector<double>{0.3, 1}));
    double E[3], S[3];
    nk_ob_end_pt(a, E);
    nk_ob_start_pt(b, S);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(E[i], S[i]);
    ExpectAllNear({E[0], E[1], E[2]}, {1.116, 1.26, 0}, 1e-15);
    nk_free(&out);

    // By the nearest point; the ends of the domain do not split.
    const double P[3] = {2, 5, 0};
    ASSERT_EQ(nk_crv_split_pt(c, P, nullptr, &out), 0);
    ExpectAllNear(At(((NK_LIST*)out)->link0->next->ob, 0.5), {2, 1.5, 0}, 1e-12);
    nk_free(&out);
    for (double e : {0.0, 1.0, 2.0}) {
        EXPECT_EQ(nk_crv_split_pt(c, nullptr, &e, &out), -5) << e;
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(nk_crv_split_pt(c->bs0, nullptr, &t, &out), -3);
    EXPECT_EQ(nk_crv_split_pt(nullptr, nullptr, &t, &out), -2);
    EXPECT_EQ(nk_crv_split_pt(c, nullptr, &t, nullptr), -1);
    nk_free_crv(&c);
}

// Faces and shells divided by cutters: the checks made before any division.
TEST(nk_split_faces, BadCuttersAndObjects)
{
    NkStart();
    const double P0[3] = {0, 0, 0}, P1[3] = {2, 0, 0}, P2[3] = {0, 3, 0};
    NK_SURFACE* pl = nk_srf_pln_3pt(P0, P1, P2);
    NK_CURVE* line = Line(1, -1, 1, 4);
    NK_CRVS_LIST* cl = (NK_CRVS_LIST*)nk_new(NK_CRVS_LIST_ID);
    nk_crvs_add(cl, nk_crv_copy(line, nullptr));
    void* other = nk_new(NK_CP_LIST_ID);
    void* out = (void*)1;
    struct Case {
        const char* what;
        int (*fn)(void*, void*, void**);
        void* ob;
        void* cutter;
        int want;
    } cases[] = {
        {"split faces: curve list", nk_split_faces, pl, cl, -4},
        {"split faces: no cutting curve", nk_split_faces, pl, other, -6},
        {"split faces: not a face", nk_split_faces, other, line, -8},
        {"split faces: NULL cutter", nk_split_faces, pl, nullptr, -2},
        {"split shell: a curve divides nothing", nk_split_sh, pl, line, -5},
        {"split shell: other cutter", nk_split_sh, pl, other, -5},
        {"split shell: NULL object", nk_split_sh, nullptr, pl, -2},
        {"cut faces: NULL cutter", nk_cut_faces, pl, nullptr, -1},
        {"cut faces: not a face", nk_cut_faces, other, line, -3},
        {"cut faces: a cutter of no kind leaves no piece", nk_cut_faces, pl, other, -3},
    };
    for (const Case& c : cases) {
        out = (void*)1;
        EXPECT_EQ(c.fn(c.ob, c.cutter, &out), c.want) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
    }
    EXPECT_EQ(nk_split_faces(pl, line, nullptr), -1);
    EXPECT_EQ(nk_split_sh(pl, line, nullptr), -1);
    // The check switch comes back as it was after a cut.
    nk_check_on();
    EXPECT_EQ(nk_cut_faces(pl, other, &out), -3);
    EXPECT_EQ(nk_q_check_on(), 1);
    nk_check_off();
    nk_free(&other);
    nk_free((void**)&cl);
    nk_free_crv(&line);
    nk_free((void**)&pl);
}

// A box split by a box reaching over one of its sides: the two parts on
// either side of the cutter, each an open shell of five faces; the
// operand is left whole.
TEST(nk_split_sh, BoxByABoxGivesBothParts)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 2};
    const double Pc[3] = {1.5, -1, -1}, Sc[3] = {1.5, 4, 4};
    NK_SHELL* A = nk_sh_box_solid(P, S);
    NK_SHELL* B = nk_sh_box_solid(Pc, Sc);
    void* out = nullptr;
    ASSERT_EQ(nk_split_sh(A, B, &out), 0);
    ASSERT_NE(out, nullptr);
    NK_LIST* list = (NK_LIST*)out;
    ASSERT_EQ(list->length, 2);
    NK_LINK* k = list->link0;
    for (int i = 0; i < 2; ++i, k = k->next) {
        ASSERT_EQ(nk_ob_rec(k->ob), NK_SHELL_ID);
        NK_SHELL* part = (NK_SHELL*)k->ob;
        int n = 0;
        for (NK_FACE* f = part->face0; f; f = f->next != part->face0 ? f->next : nullptr)
            ++n;
        EXPECT_EQ(n, 5);
    }
    int faces = 0;
    for (NK_FACE* f = A->face0; f; f = f->next != A->face0 ? f->next : nullptr)
        ++faces;
    EXPECT_EQ(faces, 6);
    nk_free(&out);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

}  // namespace nk_crv_split_test
