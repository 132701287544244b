// Trimmed-edge accessors: the 3-D edge through the twin, the walk to
// neighbours with an edge, and singular trimmed edges along a pole.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/nk_eval_fixture.h"
#include "kernel/objects/nk_te_misc.h"

namespace nk_te_misc_test {

namespace {

// A face on a surface with one loop of trimmed edges, all on the stack.
struct Loop {
    NK_FACE face = {};
    NK_BOUNDARY bnd = {};
    std::vector<NK_TEDGE> te;
    explicit Loop(int n, NK_SURFACE* srf = nullptr) : te((size_t)n)
    {
        face.rec = NK_FACE_ID;
        face.srf = srf;
        face.bnd0 = &bnd;
        bnd.rec = NK_BOUNDARY_ID;
        bnd.owner = &face;
        bnd.te0 = &te[0];
        for (int i = 0; i < n; ++i) {
            te[i].rec = NK_TEDGE_ID;
            te[i].owner = &bnd;
            te[i].next = &te[(i + 1) % n];
            te[i].prev = &te[(i + n - 1) % n];
            te[i].gcon = -1;
            te[i].mono = 1;
        }
    }
};

// A 2-D parameter curve: one straight segment from P to Q on knots a, b.
NK_CURVE* Segment(double us, double vs, double ue, double ve, double a, double b)
{
    const double P[2] = {us, vs}, Q[2] = {ue, ve};
    return MakeCurve({MakeLine(2, P, Q, a, b)}, 0);
}

// A cone-like surface on [0, 2] x [0, 1] whose bottom row collapses to the
// apex (0, 0, 0).
NK_SURFACE* Cone()
{
    return MakeSurface(3, 0, 1, 1, 0, {0, 2}, {0, 1}, {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1});
}

}  // namespace

TEST(nk_te_misc, EdgesThroughTwinsAndNeighbours)
{
    NkStart();
    int tag[4];
    NK_CURVE* edges[4] = {(NK_CURVE*)&tag[0], nullptr, (NK_CURVE*)&tag[2], (NK_CURVE*)&tag[3]};
    Loop loop(4);
    for (int i = 0; i < 4; ++i)
        loop.te[i].edge = edges[i];
    NK_TEDGE twin = {};
    twin.rec = NK_TEDGE_ID;
    twin.twin = &loop.te[0];
    loop.te[0].twin = &twin;
    EXPECT_EQ(nk_te_edge(&loop.te[0]), edges[0]);
    EXPECT_EQ(nk_te_edge(&twin), edges[0]);
    EXPECT_EQ(nk_te_edge(&loop.te[1]), nullptr);
    EXPECT_EQ(nk_te_face(&loop.te[2]), &loop.face);
    EXPECT_EQ(nk_te_face(&twin), nullptr);
    EXPECT_EQ(nk_te_pedge(nullptr), nullptr);
    EXPECT_EQ(nk_face_srf(nullptr), nullptr);
    // Forward skips the edge without a 3-D curve; a flipped face walks back.
    EXPECT_EQ(nk_te_next_nonsing(&loop.te[0]), &loop.te[2]);
    EXPECT_EQ(nk_te_prev_nonsing(&loop.te[0]), &loop.te[3]);
    loop.face.flipnorm = 1;
    EXPECT_EQ(nk_te_next_nonsing(&loop.te[0]), &loop.te[3]);
    EXPECT_EQ(nk_te_prev_nonsing(&loop.te[0]), &loop.te[2]);
    loop.face.flipnorm = 0;
    // Only te[0] has an edge: a full turn comes back to it.
    loop.te[2].edge = loop.te[3].edge = nullptr;
    EXPECT_EQ(nk_te_next_nonsing(&loop.te[0]), &loop.te[0]);
    EXPECT_EQ(nk_te_next_nonsing(&twin), nullptr);
}

// The bottom side of the cone trimmed from (0, 0) to (2, 0): side 1 with
// the apex; the parametrisation matters only with match set; anything but
// one plain straight segment along a collapsed side gives 0.
TEST(nk_te_misc, SingularTrimmedEdges)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* cone = Cone();
    Loop loop(1, cone);
    NK_TEDGE& te = loop.te[0];
    te.next = te.prev = &te;
    te.pedge = Segment(0, 0, 2, 0, 0, 2);
    double P[3] = {9, 9, 9};
    EXPECT_EQ(nk_q_te_sing(&te, 1, P), 1);
    EXPECT_EQ(P[0], 0);
    EXPECT_EQ(P[1], 0);
    EXPECT_EQ(P[2], 0);
    EXPECT_EQ(cone->node, cone->node0);
    nk_free((void**)&te.pedge);
    te.pedge = Segment(0, 0, 2, 0, 0, 1);
    EXPECT_EQ(nk_q_te_sing(&te, 1, nullptr), 0);
    EXPECT_EQ(nk_q_te_sing(&te, 0, nullptr), 1);
    // A twin, a rational pedge, two pieces, the top side (not collapsed).
    NK_TEDGE other = {};
    te.twin = &other;
    EXPECT_EQ(nk_q_te_sing(&te, 0, nullptr), 0);
    te.twin = nullptr;
    nk_bs_make_rat(te.pedge->bs0);
    EXPECT_EQ(nk_q_te_sing(&te, 0, nullptr), 0);
    nk_free((void**)&te.pedge);
    const double A[2] = {0, 0}, B[2] = {1, 0}, C[2] = {2, 0};
    te.pedge = MakeCurve({MakeLine(2, A, B, 0, 1), MakeLine(2, B, C, 1, 2)}, 0);
    EXPECT_EQ(nk_q_te_sing(&te, 0, nullptr), 0);
    nk_free((void**)&te.pedge);
    te.pedge = Segment(2, 1, 0, 1, 0, 2);
    EXPECT_EQ(nk_q_te_sing(&te, 0, nullptr), 0);
    // The flag decides when set: the same segment on a marked top side.
    cone->polev = 2;
    EXPECT_EQ(nk_q_te_sing(&te, 1, P), 3);
    nk_free((void**)&te.pedge);
    nk_free_srf(&cone);
    EXPECT_EQ(nk_q_te_sing(nullptr, 0, nullptr), 0);
}

// A singular tedge passes its pole on to the application's point hook as a
// point object; an edge of the hook's own is not needed for that.
std::vector<std::vector<double>> hooked_points;
int KeepPoint(void* ob)
{
    const NK_POINT* p = (const NK_POINT*)ob;
    hooked_points.emplace_back(p->array, p->array + p->dim);
    return 7;
}

TEST(nk_te_misc, SingularTrimmedEdgeShowsItsPole)
{
    NkStart();
    NK_SURFACE* cone = MakeSurface(3, 0, 1, 1, 0, {0, 2}, {0, 1},
                                   {1, 2, 3, 1, 2, 3, 1, 0, 1, 0, 1, 1});
    Loop loop(1, cone);
    NK_TEDGE& te = loop.te[0];
    te.pedge = Segment(0, 0, 2, 0, 0, 2);
    hooked_points.clear();
    NK_HOOK_FN old = nk_set_app_hook(NK_POINT_ID, KeepPoint);
    EXPECT_EQ(nk_app_hook(&te), 7);  // the point hook's answer
    // Without a pole (the top side) there is nothing to show.
    nk_free((void**)&te.pedge);
    te.pedge = Segment(2, 1, 0, 1, 0, 2);
    EXPECT_EQ(nk_app_hook(&te), -1);
    nk_set_app_hook(NK_POINT_ID, old);
    ASSERT_EQ(hooked_points.size(), 1u);
    EXPECT_EQ(hooked_points[0], (std::vector<double>{1, 2, 3}));
    nk_free((void**)&te.pedge);
    nk_free_srf(&cone);
}

// Every side of a surface marked singular on all four sides: the side code
// follows the side the segment runs along, and with match set only the
// parametrisation of a counter-clockwise outer loop is accepted (bottom
// left to right, right side upwards, top right to left, left downwards).
TEST(nk_te_misc, SingularSidesAndTheirParametrisation)
{
    NkStart();
    zktest::SurfaceClassStub stub;
    NK_SURFACE* srf = Cone();  // domain [0, 2] x [0, 1]
    srf->poleu = srf->polev = 3;
    Loop loop(1, srf);
    NK_TEDGE& te = loop.te[0];
    te.next = te.prev = &te;
    const struct { double us, vs, ue, ve, a, b; int matched, any; } cases[] = {
        {0, 0, 2, 0, 0, 2, 1, 1}, {2, 0, 0, 0, 0, 2, 0, 1},  // v = vmin
        {2, 0, 2, 1, 0, 1, 2, 2}, {2, 1, 2, 0, 0, 1, 0, 2},  // u = umax
        {2, 1, 0, 1, 0, 2, 3, 3}, {0, 1, 2, 1, 0, 2, 0, 3},  // v = vmax
        {0, 1, 0, 0, 0, 1, 4, 4}, {0, 0, 0, 1, 0, 1, 0, 4},  // u = umin
        {0, 0.5, 2, 0.5, 0, 2, 0, 0}};                       // inside
    for (const auto& c : cases) {
        te.pedge = Segment(c.us, c.vs, c.ue, c.ve, c.a, c.b);
        EXPECT_EQ(nk_q_te_sing(&te, 1, nullptr), c.matched)
            << c.us << "," << c.vs << " -> " << c.ue << "," << c.ve;
        EXPECT_EQ(nk_q_te_sing(&te, 0, nullptr), c.any)
            << c.us << "," << c.vs << " -> " << c.ue << "," << c.ve;
        nk_free((void**)&te.pedge);
    }
    nk_free_srf(&srf);
}

}  // namespace nk_te_misc_test
