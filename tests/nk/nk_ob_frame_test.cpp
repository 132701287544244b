// The plane frame of objects and the removal of a face's trimming loops.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/nk/nk_face_fixture.h"

#include "support/near3.h"

namespace nk_ob_frame_test {

using zktest::ExpectNear3;

namespace {
struct Frame {
    double O[3], X[3], Y[3], N[3];
    int rc;
};

Frame FrameOf(void* ob)
{
    Frame f = {};
    f.rc = nk_ob_plane_frame(ob, f.O, f.X, f.Y, f.N);
    return f;
}

}  // namespace

TEST(nk_ob_frame, PlanarCurvesFaceAwayFromTheirPlaneNormal)
{
    NkStart();
    // The closed square runs counter-clockwise seen from +z.
    NK_SPLINE* square = Polyline({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0});
    nk_set_bs_form(square);
    Frame f = FrameOf(square);
    EXPECT_EQ(f.rc, 0);
    ExpectNear3(f.O, 0, 0, 0);
    ExpectNear3(f.X, 1, 0, 0);
    ExpectNear3(f.Y, 0, 1, 0);
    ExpectNear3(f.N, 0, 0, 1);
    double N[3];
    ASSERT_EQ(nk_crv_plane_nrm(nk_bs_as_crv(square), N), 1);
    EXPECT_NEAR(nk_v_dot(N, f.N, 3), -1.0, 1e-12);

    // The same answer through a list that holds it, with outputs skipped.
    NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(list, square, 0);
    double O[3];
    EXPECT_EQ(nk_ob_plane_frame(list, O, nullptr, nullptr, nullptr), 0);
    ExpectNear3(O, 0, 0, 0);
    nk_free((void**)&list);
    nk_free((void**)&square);

    // A face's outer loop, converted to a curve for the question.
    NK_FACE* face = FaceF(false);
    f = FrameOf(face->bnd0);
    EXPECT_EQ(f.rc, 0);
    ExpectNear3(f.O, 0.5, 0.5, 0);
    ExpectNear3(f.X, 1, 0, 0);
    ExpectNear3(f.N, 0, 0, 1);
    nk_free((void**)&face);
}

TEST(nk_ob_frame, SpaceCurvesTakeTheirFirstOsculatingPlane)
{
    NkStart();
    // Straight: a direction only, at the last sample.
    NK_CURVE* line = Line(1, 1, 4, 5);
    Frame f = FrameOf(line);
    EXPECT_EQ(f.rc, 1);
    ExpectNear3(f.O, 4, 5, 0);
    ExpectNear3(f.X, 0.6, 0.8, 0);
    ExpectNear3(f.Y, 0, 0, 0, 0);
    ExpectNear3(f.N, 0, 0, 0, 0);
    nk_free((void**)&line);

    // A twisted cubic bending towards +y at its start.
    NK_CURVE* twisted = BezierCrv({0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1});
    f = FrameOf(twisted);
    EXPECT_EQ(f.rc, 0);
    ExpectNear3(f.O, 0, 0, 0);
    ExpectNear3(f.X, 1, 0, 0);
    ExpectNear3(f.Y, 0, 1, 0);
    ExpectNear3(f.N, 0, 0, 1);
    nk_free((void**)&twisted);

    // No curvature at the start: the first sample that bends, t = 0.1.
    NK_CURVE* late = BezierCrv({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 1, 0, 3, 1, 1});
    f = FrameOf(late);
    EXPECT_EQ(f.rc, 0);
    double P[3], D1[3], D2[3];
    nk_eval1_2(0.1, late, P, D1, D2);
    ExpectNear3(f.O, P[0], P[1], P[2]);
    double bin[3];
    nk_v_cross(D1, D2, bin);
    nk_v_unit(bin, 3);
    ExpectNear3(f.N, bin[0], bin[1], bin[2]);
    EXPECT_NEAR(nk_v_dot(f.X, f.Y, 3), 0.0, 1e-12);
    nk_free((void**)&late);
}

TEST(nk_ob_frame, SurfacesUseTheMiddleOfTheirDomain)
{
    NkStart();
    // Trimmed to a corner of [0, 2] x [0, 3]: the frame stays at the middle.
    NK_FACE* face = PlaneFace({PolygonLoop({0.2, 0.2, 0.6, 0.2, 0.6, 0.6, 0.2, 0.6}, 0)});
    Frame f = FrameOf(face);
    EXPECT_EQ(f.rc, 0);
    ExpectNear3(f.O, 1, 1.5, 0);
    ExpectNear3(f.X, 1, 0, 0);
    ExpectNear3(f.Y, 0, 1, 0);
    ExpectNear3(f.N, 0, 0, 1);
    nk_free((void**)&face);

    // Objects without a plane.
    NK_POINT* pt = nk_bld_pt(3, nullptr);
    EXPECT_EQ(FrameOf(pt).rc, -1);
    nk_free((void**)&pt);
    const double a[2] = {0, 0}, b[2] = {1, 1};
    NK_CURVE* flat = LineCurve(2, a, b, 0, 1);
    EXPECT_EQ(FrameOf(flat).rc, -1);
    nk_free((void**)&flat);
    EXPECT_EQ(FrameOf(nullptr).rc, -1);
}

static int LoopCount(NK_FACE* face)
{
    int n = 0;
    NK_BOUNDARY* b = face->bnd0;
    do {
        ++n;
        b = b->next;
    } while (b != face->bnd0);
    return n;
}

TEST(nk_ob_frame, UntrimRemovesAHoleOrTheOuterLoop)
{
    NkStart();
    NK_FACE* face = FaceF();
    NK_BOUNDARY* outer = face->bnd0;
    NK_BOUNDARY* hole = outer->next;
    ASSERT_EQ(nk_bnd_untrim(hole), 0);
    EXPECT_EQ(face->bnd0, outer);
    EXPECT_EQ(LoopCount(face), 1);
    EXPECT_EQ(hole->owner, nullptr);
    EXPECT_EQ(hole->next, hole);
    EXPECT_EQ(nk_check(face), 0);
    nk_free((void**)&hole);

    // The only loop left: the face becomes its whole surface, (u, v, 0)
    // over [0, 2] x [0, 3].
    ASSERT_EQ(nk_bnd_untrim(outer), 0);
    nk_free((void**)&outer);
    ASSERT_NE(face->bnd0, nullptr);
    EXPECT_EQ(face->bnd0->owner, face);
    EXPECT_EQ(face->bnd0->btype, 0);
    EXPECT_EQ(LoopCount(face), 1);
    double corners[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}};
    int found = 0;
    NK_TEDGE* te = face->bnd0->te0;
    do {
        double P[3] = {0, 0, 0};
        ASSERT_NE(te->edge, nullptr);
        nk_crv_get_end(te->edge, 0, P);
        for (auto& C : corners)
            found += nk_v_dist(P, C, 3) < 1e-12;
        te = te->next;
    } while (te != face->bnd0->te0);
    EXPECT_EQ(found, 4);
    EXPECT_EQ(nk_check(face), 0);
    nk_free((void**)&face);

    // With a hole, the outer loop is replaced in its place in the ring.
    face = FaceF();
    outer = face->bnd0;
    hole = outer->next;
    ASSERT_EQ(nk_bnd_untrim(outer), 0);
    nk_free((void**)&outer);
    EXPECT_EQ(face->bnd0->next, hole);
    EXPECT_EQ(hole->next, face->bnd0);
    EXPECT_EQ(LoopCount(face), 2);
    nk_free((void**)&face);
}

TEST(nk_ob_frame, UntrimRefusesLoopsOutOfPlace)
{
    NkStart();
    EXPECT_EQ(nk_bnd_untrim(nullptr), -1);
    NK_BOUNDARY* lone = PolygonLoop({0, 0, 1, 0, 1, 1}, 1);
    EXPECT_EQ(nk_bnd_untrim(lone), -2);
    nk_free((void**)&lone);

    struct Case {
        const char* name;
        void (*spoil)(NK_FACE* f);
        bool on_hole;
        int rc;
    };
    const Case cases[] = {
        {"outer loop second", [](NK_FACE* f) { f->bnd0->next->btype = 0; }, true, -3},
        {"inner loop first", [](NK_FACE* f) { f->bnd0->btype = 1; }, false, -4},
        {"broken edge ring", [](NK_FACE* f) { f->bnd0->next->te0->next->prev = nullptr; }, true,
         -5},
        {"twin in another loop",
         [](NK_FACE* f) {
             f->bnd0->next->te0->twin = f->bnd0->te0;
             f->bnd0->te0->twin = f->bnd0->next->te0;
         },
         true, -7},
        {"hole outside the ring",
         [](NK_FACE* f) {
             NK_BOUNDARY* h = f->bnd0->next;
             f->bnd0->next = f->bnd0->prev = f->bnd0;
             h->next = h->prev = h;
         },
         true, -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NK_FACE* face = FaceF();
        NK_BOUNDARY* outer = face->bnd0;
        NK_BOUNDARY* hole = outer->next;
        c.spoil(face);
        EXPECT_EQ(nk_bnd_untrim(c.on_hole ? hole : outer), c.rc);
        EXPECT_EQ(face->bnd0, outer);
        // Undo the damage so that the face frees cleanly.
        outer->btype = 0;
        hole->btype = 1;
        outer->next = outer->prev = hole;
        hole->next = hole->prev = outer;
        hole->te0->next->prev = hole->te0;
        hole->te0->twin = outer->te0->twin = nullptr;
        nk_free((void**)&face);
    }

    // A twin that belongs to no loop.
    NK_FACE* face = FaceF();
    NK_TEDGE* stray = nk_bld_te(nullptr, nullptr, nullptr, nullptr, 0, 0, -1, 1, nullptr, 0,
                                nullptr);
    NK_BOUNDARY* hole = face->bnd0->next;
    hole->te0->twin = stray;
    EXPECT_EQ(nk_bnd_untrim(hole), -6);
    hole->te0->twin = nullptr;
    nk_free((void**)&stray);
    nk_free((void**)&face);
}

}  // namespace nk_ob_frame_test
