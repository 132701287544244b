// Cutting the top face of a box along new tedges made from curves: a
// circle either way round, an open curve inside, a cut from a hole to the
// outer loop, and the new tedges of a curve's inside pieces.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <vector>

namespace nk_face_cut_test {

namespace {

template <typename T>
int Count(T* first)
{
    int n = 0;
    T* r = first;
    do {
        ++n;
        r = r->next;
    } while (r && r != first && n < 1000);
    return n;
}

struct Box {
    NK_SHELL* sh = nullptr;
    NK_FACE* top = nullptr;
    Box()
    {
        NkStart();
        const double P[3] = {0, 0, 0}, S[3] = {4, 2, 1};
        sh = nk_sh_box_solid(P, S);
        NK_FACE* f = sh->face0;
        for (int i = 0; i < 6; ++i, f = f->next)
            if (f->box->min[2] > 0.999)
                top = f;
    }
    ~Box() { nk_free((void**)&sh); }
    // The face of the top block holding the point above (x, y).
    NK_FACE* FaceAt(double x, double y)
    {
        const double P[3] = {x, y, 1};
        NK_FACE* f = sh->face0;
        for (int i = 0; i < Count(sh->face0); ++i, f = f->next) {
            if (f->box->min[2] < 0.999)
                continue;
            double uv[2];
            int e = 0, on = 0;
            if (nk_srf_pt_global(f->srf, P, uv, &e) && nk_q_uv_in_face(f, uv[0], uv[1], &on) == 1)
                return f;
        }
        return nullptr;
    }
};

NK_CURVE* Circle(double r, double nz)
{
    const double C[3] = {1, 1, 1}, N[3] = {0, 0, nz}, X[3] = {1, 0, 0};
    return nk_bs_to_crv(nk_bs_arc_cen(C, N, r, X, 0.0, 2.0 * M_PI, 3));
}

} // namespace

TEST(nk_face_cut, CircleKeepsTheDiscOnTheFaceRecordOnlyCounterClockwise)
{
    // The top face's outward normal is +z: a circle turning about +z runs
    // counter-clockwise on it.
    for (double nz : {1.0, -1.0}) {
        Box box;
        ASSERT_NE(box.top, nullptr);
        NK_CURVE* c = Circle(0.5, nz);
        int nnew = -1, nslit = -1, err = 0;
        EXPECT_EQ(nk_face_cut_crvs(box.top, c, nullptr, 0.01, 1, &nnew, &nslit, &err), 1) << nz;
        EXPECT_EQ(nnew, 1);
        EXPECT_EQ(nslit, 0);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(Count(box.sh->face0), 7);
        NK_FACE* disc = box.FaceAt(1, 1);
        NK_FACE* rest = box.FaceAt(3, 1);
        ASSERT_NE(disc, nullptr);
        ASSERT_NE(rest, nullptr);
        EXPECT_NE(disc, rest);
        EXPECT_EQ(disc == box.top, nz > 0) << nz;
        EXPECT_EQ(Count(rest->bnd0), 2);
        EXPECT_EQ(Count(disc->bnd0), 1);
        nk_free_crv(&c);
    }
}

TEST(nk_face_cut, OpenCurvesLeaveSlits)
{
    Box box;
    ASSERT_NE(box.top, nullptr);
    // Inside the face, touching no edge.
    const double A[3] = {0.5, 0.5, 1}, B[3] = {1.5, 1.0, 1};
    NK_CURVE* line = nk_crv_line(A, B, 3);
    int err = 0;
    NK_TEDL* tedls = nk_crv_face_tedls(box.top, nullptr, line, 0.01, 1, &err);
    ASSERT_NE(tedls, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Count(tedls), 1);
    EXPECT_EQ(tedls->ote0, nullptr);
    EXPECT_EQ(tedls->ote1, nullptr);
    int nnew = -1, nslit = -1;
    EXPECT_EQ(nk_face_cut_tedls(box.top, 0.01, tedls, &nnew, &nslit, &err), 0);
    EXPECT_EQ(nnew, 0);
    EXPECT_EQ(nslit, 1);
    EXPECT_EQ(Count(box.sh->face0), 6);
    EXPECT_EQ(Count(box.top->bnd0), 2);
    nk_free_tedls(&tedls);
    nk_free_crv(&line);
}

TEST(nk_face_cut, CutFromAHoleToTheOuterLoopJoinsThem)
{
    Box box;
    ASSERT_NE(box.top, nullptr);
    NK_CURVE* c = Circle(0.5, -1.0);
    int nnew = 0, nslit = 0, err = 0;
    ASSERT_EQ(nk_face_cut_crvs(box.top, c, nullptr, 0.01, 1, &nnew, &nslit, &err), 1);
    NK_FACE* holed = box.FaceAt(3, 1);
    ASSERT_NE(holed, nullptr);
    ASSERT_EQ(Count(holed->bnd0), 2);
    // From the hole's right-most point down across the outer loop.
    const double A[3] = {1.5, 1, 1}, B[3] = {1.5, -1, 1};
    NK_CURVE* line = nk_crv_line(A, B, 3);
    NK_TEDL* tedls = nk_crv_face_tedls(holed, nullptr, line, 0.01, 1, &err);
    ASSERT_NE(tedls, nullptr);
    ASSERT_EQ(Count(tedls), 1);
    EXPECT_NE(tedls->ote0, nullptr);
    EXPECT_NE(tedls->ote1, nullptr);
    EXPECT_EQ(nk_face_cut_tedls(holed, 0.01, tedls, &nnew, &nslit, &err), 0);
    EXPECT_EQ(nnew, 0);
    EXPECT_EQ(nslit, 1);
    EXPECT_EQ(Count(holed->bnd0), 1);
    EXPECT_EQ(holed->bnd0->btype, 0);
    EXPECT_EQ(Count(box.sh->face0), 7);
    nk_free_tedls(&tedls);
    nk_free_crv(&line);
    nk_free_crv(&c);
}

TEST(nk_face_cut, LineAcrossTheFaceMakesTwoFacesAndPairedEdges)
{
    Box box;
    ASSERT_NE(box.top, nullptr);
    const double A[3] = {2, -1, 1}, B[3] = {2, 3, 1};
    NK_CURVE* line = nk_crv_line_t(0, 4, A, B, 3);
    int err = 0;
    NK_TEDL* tedls = nk_crv_face_tedls(box.top, nullptr, line, 0.01, 1, &err);
    ASSERT_NE(tedls, nullptr);
    ASSERT_EQ(Count(tedls), 1);
    int nnew = 0, nslit = 0;
    EXPECT_EQ(nk_face_cut_tedls(box.top, 0.01, tedls, &nnew, &nslit, &err), 1);
    EXPECT_EQ(nslit, 0);
    EXPECT_EQ(Count(box.sh->face0), 7);
    EXPECT_NE(box.FaceAt(1, 1), box.FaceAt(3, 1));
    // Every tedge of the shell has its twin.
    NK_FACE* f = box.sh->face0;
    for (int i = 0; i < 7; ++i, f = f->next) {
        NK_BOUNDARY* b = f->bnd0;
        NK_TEDGE* te = b->te0;
        for (int k = 0; k < Count(b->te0); ++k, te = te->next)
            EXPECT_TRUE(te->twin && te->twin->twin == te);
    }
    nk_free_tedls(&tedls);
    nk_free_crv(&line);
}

}  // namespace nk_face_cut_test
