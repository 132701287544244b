// Rebuilding a stand-alone face's 3-D edges after its surface changed, and
// the test whether a face is its surface's whole parameter rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "tests/nk/nk_init_fixture.h"
#include "tests/nk/nk_face_fixture.h"

namespace nk_face_rebuild_test {

namespace {

struct NkFaceRebuild : NkInitTest {
};

const double O[3] = {0, 0, 0}, X2[3] = {2, 0, 0}, Y3[3] = {0, 3, 0};

void ExpectPoint(void* crv, double t, std::vector<double> want)
{
    double P[3];
    ASSERT_GE(nk_eval1_0(t, crv, P), 0);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(P[i], want[i], 1e-12) << "t=" << t << " i=" << i;
}

TEST_F(NkFaceRebuild, UntrimmedFaces)
{
    NK_FACE* face = nk_srf_to_face(nk_srf_pln_3pt(O, X2, Y3));
    EXPECT_EQ(nk_q_face_untrimmed(face), 1);
    face->flipnorm = 1;
    EXPECT_EQ(nk_q_face_untrimmed(face), -1);
    nk_free((void**)&face);

    // The domain rectangle as a loop: from the bottom-left corner it is the
    // whole face; from the top-left corner the sides come out of order.
    const std::vector<double> rect = {0, 0, 2, 0, 2, 3, 0, 3};
    const std::vector<double> from_top = {0, 3, 0, 0, 2, 0, 2, 3};
    const std::vector<double> hole = {0.5, 0.5, 0.5, 1, 1, 1, 1, 0.5};
    struct Case {
        std::vector<std::vector<double>> loops;
        int want;
    } cases[] = {{{rect}, 1}, {{from_top}, 0}, {{rect, hole}, 0}, {{{0, 0, 2, 0, 0, 3}}, 0}};
    for (const Case& c : cases) {
        std::vector<NK_BOUNDARY*> loops;
        for (size_t i = 0; i < c.loops.size(); i++)
            loops.push_back(PolygonLoop(c.loops[i], i == 0 ? 0 : 1));
        NK_FACE* f = PlaneFace(loops);
        EXPECT_EQ(nk_q_face_untrimmed(f), c.want) << c.loops[0][1];
        nk_free((void**)&f);
    }
    EXPECT_EQ(nk_q_face_untrimmed(nullptr), 0);
}

TEST_F(NkFaceRebuild, MovedCornerGivesExactIsoEdges)
{
    NK_SURFACE* srf = nk_srf_pln_3pt(O, X2, Y3);
    NK_FACE* face = nk_srf_to_face(srf);
    ASSERT_NE(face, nullptr);
    // The (2, 3) corner lifted to (2, 3, 1).
    NK_SNODE* corner = nk_srf_snode_at(face->srf, 1, 1);
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(corner->Pw[0], 2);
    ASSERT_EQ(corner->Pw[1], 3);
    corner->Pw[2] = 1;
    face->srf->stype = 0;
    nk_set_sbox(face->srf);

    EXPECT_EQ(nk_face_rebuild_edges(face, 0.01), 0);
    std::vector<NK_TEDGE*> te;
    NK_TEDGE* p = face->bnd0->te0;
    for (int i = 0; i < 4; i++, p = p->next) te.push_back(p);
    double d[2];
    nk_crv_domain(te[1]->pedge, d);
    ExpectPoint(te[1]->edge, d[0], {2, 0, 0});
    ExpectPoint(te[1]->edge, 0.5 * (d[0] + d[1]), {2, 1.5, 0.5});
    ExpectPoint(te[1]->edge, d[1], {2, 3, 1});
    nk_crv_domain(te[2]->pedge, d);
    ExpectPoint(te[2]->edge, d[0], {2, 3, 1});
    ExpectPoint(te[2]->edge, 0.5 * (d[0] + d[1]), {1, 3, 0.5});
    ExpectPoint(te[2]->edge, d[1], {0, 3, 0});
    for (NK_TEDGE* t : te) {
        EXPECT_EQ(t->e_tol, 0);
        EXPECT_EQ(t->revedge, 0);
        EXPECT_EQ(t->gcon, -1);
        double e[2], q[2];
        nk_crv_domain(t->edge, e);
        nk_crv_domain(t->pedge, q);
        EXPECT_EQ(e[0], q[0]);
        EXPECT_EQ(e[1], q[1]);
    }
    // The face's box follows the lifted corner.
    EXPECT_EQ(face->box->max[2], 1);
    nk_free((void**)&face);
}

// An oblique pedge has no iso-curve: its edge is fitted (here exactly the
// straight hypotenuse) and takes the given tolerance.
TEST_F(NkFaceRebuild, ObliquePedgeIsFitted)
{
    NK_FACE* f = PlaneFace({PolygonLoop({0, 0, 2, 0, 0, 3}, 0)});
    EXPECT_EQ(nk_face_rebuild_edges(f, 0.01), 0);
    NK_TEDGE* hyp = f->bnd0->te0->next;
    EXPECT_EQ(nk_pcrv_iso_dir(hyp->pedge), 0);
    EXPECT_EQ(hyp->e_tol, 0.01);
    EXPECT_EQ(f->bnd0->te0->e_tol, 0);
    double d[2];
    nk_crv_domain(hyp->pedge, d);
    ExpectPoint(hyp->edge, d[0], {2, 0, 0});
    ExpectPoint(hyp->edge, 0.5 * (d[0] + d[1]), {1, 1.5, 0});
    ExpectPoint(hyp->edge, d[1], {0, 3, 0});
    nk_free((void**)&f);
}

TEST_F(NkFaceRebuild, FacesOfShellsAreRefused)
{
    NK_SHELL* sh = Pillow();
    NK_FACE* f = sh->face0;
    NK_CURVE* edge = f->bnd0->te0->edge;
    const double tol = f->bnd0->te0->e_tol;
    EXPECT_EQ(nk_face_rebuild_edges(f, 0.01), -1);
    // The loop alone: its twins lie on the other face.
    EXPECT_EQ(nk_bnd_rebuild_edges(f->srf, f->bnd0, 0.01), -1);
    EXPECT_EQ(f->bnd0->te0->edge, edge);
    EXPECT_EQ(f->bnd0->te0->e_tol, tol);
    nk_free((void**)&sh);
    EXPECT_EQ(nk_face_rebuild_edges(nullptr, 0.01), -1);
}

TEST_F(NkFaceRebuild, IsoDirections)
{
    const double a[2] = {1, 1};
    const struct {
        double b[2];
        int want;
    } cases[] = {{{2, 1}, 1}, {{1, 2}, 2}, {{0, 1}, 3}, {{1, 0}, 4}, {{2, 2}, 0}, {{1, 1}, 0}};
    for (const auto& c : cases) {
        NK_CURVE* pc = LineCurve(2, a, c.b, 0, 1);
        EXPECT_EQ(nk_pcrv_iso_dir(pc), c.want) << c.b[0] << "," << c.b[1];
        nk_free((void**)&pc);
    }
    // Two spans, or degree 2: not a single segment.
    NK_SPLINE* two = MakeSpline(2, 1, 0, 0, {0, 1, 2}, {0, 0, 1, 0, 2, 0});
    EXPECT_EQ(nk_pcrv_iso_dir(two), 0);
    nk_free((void**)&two);
    NK_SPLINE* quad = MakeSpline(2, 2, 0, 0, {0, 0, 1, 1}, {0, 0, 1, 0, 2, 0});
    EXPECT_EQ(nk_pcrv_iso_dir(quad), 0);
    nk_free((void**)&quad);
}

}  // namespace

}  // namespace nk_face_rebuild_test
