// Splitting a face of a box solid along a curve on it: a line across the
// top face, a circle inside it, and the pieces a curve is cut into.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"
#include "src/nk/nkapi.h"
#include "tests/support/bool_families_profiles.h"

#include <cmath>
#include <vector>

namespace nk_f_split_test {

namespace {

std::vector<NK_FACE*> Faces(NK_SHELL* sh)
{
    std::vector<NK_FACE*> v;
    NK_FACE* f = sh->face0;
    do {
        v.push_back(f);
        f = f->next;
    } while (f && f != sh->face0 && v.size() < 100);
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
        } while (te != b->te0 && v.size() < 1000);
        b = b->next;
    } while (b != f->bnd0);
    return v;
}

int Loops(NK_FACE* f)
{
    int n = 0;
    NK_BOUNDARY* b = f->bnd0;
    do {
        ++n;
        b = b->next;
    } while (b != f->bnd0 && n < 100);
    return n;
}

// The box [0,4] x [0,2] x [0,1] and its top face.
struct BoxTop {
    NK_SHELL* sh = nullptr;
    NK_FACE* top = nullptr;
    BoxTop()
    {
        NkStart();
        const double P[3] = {0, 0, 0}, S[3] = {4, 2, 1};
        sh = nk_sh_box_solid(P, S);
        for (NK_FACE* f : Faces(sh))
            if (f->box && f->box->min[2] > 0.999 && f->box->max[2] < 1.001)
                top = f;
    }
    ~BoxTop() { nk_free((void**)&sh); }
    // The face of the shell holding the point above (x, y) on the top.
    NK_FACE* FaceAt(double x, double y)
    {
        const double P[3] = {x, y, 1};
        for (NK_FACE* f : Faces(sh)) {
            if (!f->box || f->box->min[2] < 0.999)
                continue;
            double uv[2];
            int e = 0;
            if (!nk_srf_pt_global(f->srf, P, uv, &e))
                continue;
            int on = 0;
            if (nk_q_uv_in_face(f, uv[0], uv[1], &on) == 1)
                return f;
        }
        return nullptr;
    }
    int Unpaired()
    {
        int n = 0;
        for (NK_FACE* f : Faces(sh))
            for (NK_TEDGE* te : Tedges(f))
                if (!te->twin || te->twin->twin != te)
                    ++n;
        return n;
    }
};

NK_CURVE* Circle(double cx, double cy, double r, bool ccw)
{
    const double C[3] = {cx, cy, 1}, N[3] = {0, 0, ccw ? 1.0 : -1.0}, X[3] = {1, 0, 0};
    NK_SPLINE* bs = nk_bs_arc_cen(C, N, r, X, 0.0, 2.0 * M_PI, 3);
    return bs ? nk_bs_to_crv(bs) : nullptr;
}


// The distance from P to the surface, by the surface's global search.
double SurfaceGap(NK_SURFACE* s, const double* P)
{
    double uv[2], Q[3];
    int e = 0;
    if (!nk_srf_pt_global(s, P, uv, &e) || e || nk_eval_srf_pt(uv[0], uv[1], s, Q) < 0)
        return HUGE_VAL;
    return nk_v_dist(P, Q, 3);
}

// The farthest any tedge of the shell strays from its faces: its pedge
// mapped through its face's surface from the twin's surface, and its 3-D
// edge from its own face's surface.
double EdgeGap(NK_SHELL* sh)
{
    double gap = 0;
    for (NK_FACE* f : Faces(sh))
        for (NK_TEDGE* te : Tedges(f)) {
            NK_CURVE* E = nk_te_edge(te);
            double d[2], k[2];
            if (!te->twin || nk_crv_domain(te->pedge, d) != 0 || nk_crv_domain(E, k) != 0)
                return HUGE_VAL;
            NK_SURFACE* other = te->twin->owner->owner->srf;
            for (int i = 0; i <= 32; ++i) {
                double uv[3], P[3], Q[3];
                nk_eval_crv_pt(d[0] + (d[1] - d[0]) * i / 32, te->pedge, uv);
                nk_eval_srf_pt(uv[0], uv[1], f->srf, P);
                nk_eval_crv_pt(k[0] + (k[1] - k[0]) * i / 32, E, Q);
                gap = std::fmax(gap, std::fmax(SurfaceGap(other, P), SurfaceGap(f->srf, Q)));
            }
        }
    return gap;
}

} // namespace

TEST(nk_f_split, LineAcrossTheTopFaceOfABox)
{
    BoxTop box;
    ASSERT_NE(box.top, nullptr);
    const double A[3] = {2, -1, 1}, B[3] = {2, 3, 1};
    NK_CURVE* line = LineCurve(3, A, B, 0, 4);

    int err = 0;
    NK_CPIECE* ring = nk_crv_face_pieces(box.top, line, 0.01, &err);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(err, 0);
    const double ts[4] = {0, 1, 3, 4};
    const int io[3] = {2, 0, 2};
    NK_CPIECE* p = ring;
    for (int i = 0; i < 4; ++i, p = p->next) {
        EXPECT_NEAR(p->t, ts[i], 1e-9) << i;
        if (i < 3) {
            EXPECT_EQ(p->io, io[i]) << i;
        }
    }
    EXPECT_EQ(p, ring);
    nk_free_cpieces(&ring);
    EXPECT_EQ(ring, nullptr);

    EXPECT_EQ(nk_face_split_crv(box.top, line, 0.01, 0.01, &err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Faces(box.sh).size(), 7u);
    EXPECT_EQ(box.Unpaired(), 0);
    nk_set_sh_outer(box.sh);
    EXPECT_EQ(box.sh->outer, 1);

    // The crossed edges and their twins end at x = 2 now; the new pair is
    // marked as continuing the surface.
    int at_two = 0, new_pairs = 0;
    for (NK_FACE* f : Faces(box.sh)) {
        for (NK_TEDGE* te : Tedges(f)) {
            NK_CURVE* E = nk_te_edge(te);
            double d[2], P[3], Q[3];
            ASSERT_EQ(nk_crv_domain(E, d), 0);
            nk_eval_crv_pt(d[0], E, P);
            nk_eval_crv_pt(d[1], E, Q);
            if ((std::fabs(P[0] - 2) < 1e-9 && std::fabs(P[2] - 1) < 1e-9 &&
                 std::fabs(Q[0] - 2) > 1e-3) ||
                (std::fabs(Q[0] - 2) < 1e-9 && std::fabs(Q[2] - 1) < 1e-9 &&
                 std::fabs(P[0] - 2) > 1e-3))
                ++at_two;
            if (std::fabs(P[0] - 2) < 1e-9 && std::fabs(Q[0] - 2) < 1e-9 &&
                std::fabs(P[2] - 1) < 1e-9 && std::fabs(Q[2] - 1) < 1e-9) {
                ++new_pairs;
                EXPECT_EQ(te->gcon, 1);
            }
        }
    }
    EXPECT_EQ(at_two, 8);  // four halves, each with its twin
    EXPECT_EQ(new_pairs, 2);
    NK_FACE* left = box.FaceAt(1, 1);
    NK_FACE* right = box.FaceAt(3, 1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_NE(left, right);
    nk_free_crv(&line);
}

TEST(nk_f_split, CircleInsideTheTopFaceIsAlwaysTheNewFace)
{
    for (bool ccw : {true, false}) {
        BoxTop box;
        ASSERT_NE(box.top, nullptr);
        NK_CURVE* c = Circle(1, 1, 0.5, ccw);
        ASSERT_NE(c, nullptr);
        int err = 0;
        EXPECT_EQ(nk_face_split_crv(box.top, c, 0.01, 0.01, &err), 1) << ccw;
        EXPECT_EQ(err, 0);
        EXPECT_EQ(Faces(box.sh).size(), 7u);
        EXPECT_EQ(box.Unpaired(), 0);
        // The face record keeps the outside with a hole; the new face after
        // it is the disc.
        ASSERT_EQ(Loops(box.top), 2);
        EXPECT_EQ(box.top->bnd0->next->btype, 1);
        NK_FACE* disc = box.top->next;
        EXPECT_EQ(Loops(disc), 1);
        EXPECT_EQ(box.FaceAt(1, 1), disc);
        EXPECT_EQ(box.FaceAt(3, 1), box.top);
        nk_free_crv(&c);
    }
}

TEST(nk_f_split, CurvesThatCutNothing)
{
    BoxTop box;
    int err = 0;
    // Outside the face: one piece, outside; nothing cut.
    const double A[3] = {5, 0, 1}, B[3] = {6, 1, 1};
    NK_CURVE* out = LineCurve(3, A, B, 0, 1);
    NK_CPIECE* ring = nk_crv_face_pieces(box.top, out, 0.01, &err);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->io, 2);
    EXPECT_EQ(ring->next->next, ring);
    nk_free_cpieces(&ring);
    EXPECT_EQ(nk_face_split_crv(box.top, out, 0.01, 0.01, &err), -1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Faces(box.sh).size(), 6u);

    // Along an edge of the face: the piece lies on the boundary.
    const double C[3] = {1, 0, 1}, D[3] = {3, 0, 1};
    NK_CURVE* along = LineCurve(3, C, D, 0, 2);
    ring = nk_crv_face_pieces(box.top, along, 0.01, &err);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->io, 1);
    nk_free_cpieces(&ring);

    // A curve of unconnected pieces: NULL, err unchanged.
    along->form = -1;
    err = 7;
    EXPECT_EQ(nk_crv_face_bnds(box.top, along, 0.01, 0.01, 1, &err), nullptr);
    EXPECT_EQ(err, 7);
    along->form = 0;
    nk_free_crv(&out);
    nk_free_crv(&along);
}

// The side of a spline prism split along the line at each interior knot of
// its profile, periodic or clamped at a corner: the caps' boundaries are
// rings of cubic pieces joined at those knots, cut and moved there, and
// must keep their shape. The volume stays the profile's area, and every
// edge lies on both its faces.
TEST(nk_f_split, SplinePrismSideSplitAtAKnot)
{
    NkStart();
    using namespace booltable;
    const std::vector<Pt>& slot = ShapePoints(kSlotShape);
    for (const Profile& p : {PeriodicProfile(slot, 0), ClampedProfile(slot, 7)}) {
        const double area = SignedArea(p);
        for (size_t b = 1; b + 1 < p.breaks.size(); ++b) {
            NK_SHELL* sh = ProfilePrism(p, 0, 1);
            ASSERT_NE(sh, nullptr);
            NK_FACE* side = nullptr;
            for (NK_FACE* f : Faces(sh))
                if (nk_srf_ana_kind(f->srf) != 1)
                    side = f;
            ASSERT_NE(side, nullptr);
            NK_CURVE* c = nk_srf_iso_u_crv(p.breaks[b], side->srf, nullptr);
            int err = 0;
            EXPECT_EQ(nk_face_split_crv(side, c, nk_tol.dist, nk_tol.dist, &err), 1) << p.breaks[b];
            EXPECT_EQ(err, 0);
            EXPECT_NEAR(ShellVolume(sh, 1e-10), area, 1e-9) << p.breaks[b];
            EXPECT_LE(EdgeGap(sh), nk_tol.dist) << p.breaks[b];
            nk_free_crv(&c);
            nk_free((void**)&sh);
        }
    }
}

}  // namespace nk_f_split_test
