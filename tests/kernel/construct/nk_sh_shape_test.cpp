// The box solid (its box, faces, twin pairs and outward normals) and the
// planar caps that close open ends of shells.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nk_eval_fixture.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/kernel/nk_tri_fixture.h"

namespace nk_sh_shape_test {

TEST(nk_sh_shape, BoxSolid)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {-1, 2, 3};
    NK_SHELL* sh = nk_sh_box_solid(P, S);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(sh->outer, 1);
    EXPECT_EQ(std::vector<double>(sh->box->min, sh->box->min + 3), (std::vector<double>{-1, 0, 0}));
    EXPECT_EQ(std::vector<double>(sh->box->max, sh->box->max + 3), (std::vector<double>{0, 2, 3}));
    const double centre[3] = {-0.5, 1, 1.5};
    int faces = 0, twinned = 0, owners = 0;
    NK_FACE* f = sh->face0;
    do {
        ++faces;
        EXPECT_EQ(f->owner, sh);
        EXPECT_EQ(f->flipnorm, 0);
        EXPECT_EQ(f->srf->stype, 1);
        // The normal at the face's centre points away from the box centre.
        double d[4], Q[3], N[3], out[3];
        ASSERT_EQ(nk_domain(f->srf, d), 0);
        ASSERT_EQ(nk_srf_pt_norm(0.5 * (d[0] + d[2]), 0.5 * (d[1] + d[3]), f->srf, Q, N), 0);
        nk_v_sub(Q, centre, out, 3);
        EXPECT_GT(nk_v_dot(out, N, 3), 0.0);
        EXPECT_EQ(f->box->min[2], f->srf->box->min[2]);
        NK_TEDGE* te = f->bnd0->te0;
        for (int s = 0; s < 4; ++s, te = te->next) {
            ASSERT_NE(te->twin, nullptr);
            EXPECT_EQ(te->twin->twin, te);
            EXPECT_EQ(te->gcon, 0);
            EXPECT_NE(te->twin->owner->owner, f);
            // Exactly one of the pair owns the edge; the other runs against it.
            EXPECT_NE(te->edge == nullptr, te->twin->edge == nullptr);
            EXPECT_EQ(te->revedge, te->edge ? 0 : 1);
            twinned += te->edge ? 1 : 0;
            owners += te->owner == f->bnd0;
            // Its edge at the matching parameter lies where its pedge maps.
            NK_CURVE* edge = te->edge ? te->edge : te->twin->edge;
            double pd[2], uv[2], A[3], B[3];
            ASSERT_EQ(nk_domain(te->pedge, pd), 0);
            const double t = 0.25 * pd[0] + 0.75 * pd[1];
            ASSERT_GE(nk_eval1_0(t, te->pedge, uv), 0);
            ASSERT_GE(nk_eval2_0(uv[0], uv[1], f->srf, A), 0);
            ASSERT_GE(nk_eval1_0(te->revedge ? -t : t, edge, B), 0);
            EXPECT_LT(nk_v_dist(A, B, 3), 1e-12);
        }
        f = f->next;
    } while (f != sh->face0 && faces < 10);
    EXPECT_EQ(faces, 6);
    EXPECT_EQ(twinned, 12);
    EXPECT_EQ(owners, 24);
    EXPECT_EQ(nk_check(sh), 0);
    nk_free((void**)&sh);
    EXPECT_EQ(nk_sh_box_solid(nullptr, S), nullptr);
}

namespace {

// The closed polygon in z = 0 through the points, one line a side.
NK_CURVE* SquareLoop(double x0, double y0, double x1, double y1)
{
    const double P[4][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    std::vector<NK_SPLINE*> sides;
    for (int i = 0; i < 4; ++i) {
        sides.push_back(MakeLine(3, P[i], P[(i + 1) % 4], i, i + 1.0));
        sides.back()->ctype = 1;
    }
    return MakeCurve(sides, 1);
}

// A capped shell: closed, with its faces, outward normals and the volume
// and area of its triangulation.
void ExpectClosedSolid(NK_SHELL* sh, int faces, double volume, double area)
{
    EXPECT_EQ(nk_sh_unpaired_te(sh, 0), 0);
    EXPECT_EQ(nk_count(sh), faces);
    EXPECT_EQ(sh->outer, 1);
    NK_MESH* m = nk_tri_shell(sh);
    ExpectWellFormed(m);
    const MeshMeasure r = Measure(m);
    EXPECT_NEAR(r.volume, volume, 1e-9);
    EXPECT_NEAR(r.area, area, 1e-9);
    nk_free((void**)&m);
}

}  // namespace

// The square tube: the box without bottom and top gets two caps, one per
// open end, and is a closed solid again.
TEST(nk_sh_cap_planar, SquareTubeGetsTwoCaps)
{
    NkStart();
    const double P[3] = {0, 0, 0}, S[3] = {2, 2, 10};
    NK_SHELL* sh = nk_sh_box_solid(P, S);
    ASSERT_NE(sh, nullptr);
    NK_FACE* bottom = sh->face0;
    NK_FACE* top = bottom->next;
    ASSERT_EQ(nk_sh_del_face(sh, bottom), 1);
    ASSERT_EQ(nk_sh_del_face(sh, top), 1);
    EXPECT_EQ(sh->outer, 0);
    int err = -1;
    EXPECT_EQ(nk_sh_cap_planar(sh, 1e-6, 1e-6, &err), 2);
    EXPECT_EQ(err, 0);
    ExpectClosedSolid(sh, 6, 40.0, 88.0);
    // Nothing is left to cap.
    EXPECT_EQ(nk_sh_cap_planar(sh, 1e-6, 1e-6, &err), 0);
    EXPECT_EQ(nk_sh_cap_planar(nullptr, 1e-6, 1e-6, &err), 0);
    nk_free((void**)&top);
    nk_free((void**)&bottom);
    nk_free((void**)&sh);
}

// A square slab with a square hole (swept down against the face's normal,
// so that the normals point out), its face at z = 0 taken out: both open
// loops lie in z = 0, so one cap with a hole closes it.
TEST(nk_sh_cap_planar, CoplanarLoopsGetOneAnnularCap)
{
    NkStart();
    NK_CURVE* outer = SquareLoop(0, 0, 4, 4);
    NK_CURVE* inner = SquareLoop(1, 1, 3, 3);
    int code = -1, err = -1;
    NK_FACE* ring = nk_face_planar_2crv(outer, inner, 1e-6, 1e-6, &code, &err);
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(code, 0);
    ASSERT_NE(ring->bnd0->next, ring->bnd0);  // the hole is there
    const double V[3] = {0, 0, -3};
    NK_SHELL* sh = nk_face_extrude(&ring, V);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(nk_count(sh), 10);
    EXPECT_EQ(sh->outer, 1);
    NK_FACE* bottom = sh->face0;
    ASSERT_EQ(nk_sh_del_face(sh, bottom), 1);
    EXPECT_EQ(nk_sh_cap_planar(sh, 1e-6, 1e-6, &err), 1);
    EXPECT_EQ(err, 0);
    // (16 - 4) * 3 enclosed; area 2 * 12 + 3 * (16 + 8).
    ExpectClosedSolid(sh, 10, 36.0, 96.0);
    nk_free((void**)&bottom);
    nk_free((void**)&sh);
    nk_free((void**)&inner);
    nk_free((void**)&outer);
}

}  // namespace nk_sh_shape_test
