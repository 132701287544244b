// The rolling-ball engine without commands: initial sections at the
// spine's distinct knots, and the full pipeline between two planes at a
// right angle checked against the ball's exact contacts.
#include "gi/gi.h"
#include "kernel/nk.h"
#include "kernel/construct/nk_crv_join.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gi_blend_test {

namespace {

// The squares z = 0 (face A) and x = 0 (face B) of side 4 about the origin;
// the ball lies on the positive side of both (x > 0, z > 0).
struct TwoPlanes {
    BlendRecord rec = {};
    TwoPlanes()
    {
        nk_init();
        const double A[4][3] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
        const double B[4][3] = {{0, -2, -2}, {0, 2, -2}, {0, 2, 2}, {0, -2, 2}};
        rec.face_a = nk_srf_to_face(nk_srf_4pt(A[0], A[1], A[2], A[3]));
        rec.face_b = nk_srf_to_face(nk_srf_4pt(B[0], B[1], B[2], B[3]));
        double uv[2], N[3];
        const double PA[3] = {1, 0, 0}, PB[3] = {0, 0, 1};
        nk_srf_pt_param(rec.face_a->srf, PA, 0, uv);
        nk_eval2_nrm(uv[0], uv[1], rec.face_a->srf, 1, N);
        rec.side_a = N[2] > 0;
        nk_srf_pt_param(rec.face_b->srf, PB, 0, uv);
        nk_eval2_nrm(uv[0], uv[1], rec.face_b->srf, 1, N);
        rec.side_b = N[0] > 0;
        rec.radius = 0.5;
        rec.tolerance = 0.01;
        rec.section_builder = GI_BlendSectionCurve;
    }
    ~TwoPlanes()
    {
        GI_FreeBlendRecord(&rec);
        if (rec.result) nk_free((void**)&rec.result);
        nk_free((void**)&rec.face_a);
        nk_free((void**)&rec.face_b);
    }
    int Sections()
    {
        int n = 0;
        for (BlendSection* s = rec.sections; s; s = s->next) n++;
        return n;
    }
};

NK_CURVE* Line(double y0, double y1)
{
    const double P[3] = {0, y0, 0}, Q[3] = {0, y1, 0};
    return nk_crv_line(P, Q, 3);
}

}  // namespace

TEST(GI_BlendInitialSections, OneSectionPerDistinctKnot)
{
    // One span: its start and its end.
    TwoPlanes one;
    one.rec.spine = Line(-1, 1);
    EXPECT_EQ(GI_BlendInitialSections(&one.rec), 0);
    EXPECT_EQ(one.Sections(), 2);
    // Two joined spans: the joint once more.
    TwoPlanes two;
    NK_CURVE* a = Line(-1, 0);
    NK_CURVE* b = Line(0, 1);
    void* joined = nullptr;
    ASSERT_EQ(nk_crv_join2(a, b, &joined), 0);
    nk_free((void**)&a);
    nk_free((void**)&b);
    two.rec.spine = (NK_CURVE*)joined;
    EXPECT_EQ(GI_BlendInitialSections(&two.rec), 0);
    EXPECT_EQ(two.Sections(), 3);
    for (BlendSection* s = two.rec.sections; s; s = s->next) {
        EXPECT_NEAR(s->contact_a[0], 0.5, 1e-9);
        EXPECT_NEAR(s->contact_a[2], 0, 1e-9);
        EXPECT_NEAR(s->contact_b[0], 0, 1e-9);
        EXPECT_NEAR(s->contact_b[2], 0.5, 1e-9);
        EXPECT_NEAR(s->centre[0], 0.5, 1e-9);
        EXPECT_NEAR(s->centre[2], 0.5, 1e-9);
    }
}

TEST(GI_RunBlendPipeline, SpineFromTheIntersection)
{
    TwoPlanes t;
    EXPECT_EQ(GI_RunBlendPipeline(&t.rec, 0), 0);
    ASSERT_NE(t.rec.result, nullptr);
    ASSERT_NE(t.rec.spine, nullptr);
    // Every point of the blend lies 0.5 from the ball's axis (0.5, y, 0.5)
    // at its contacts and within the quintic's small deviation between.
    double u[2], v[2];
    nk_srf_domain(t.rec.result, u, v);
    for (int i = 0; i <= 4; i++)
        for (int j : {0, 5}) {
            double P[3];
            ASSERT_GE(nk_eval2_0(u[0] + (u[1] - u[0]) * i / 4, v[0] + (v[1] - v[0]) * j / 5,
                                 t.rec.result, P),
                      0);
            EXPECT_NEAR(std::hypot(P[0] - 0.5, P[2] - 0.5), 0.5, 1e-9);
        }
}

TEST(GI_BlendSpineFromIntersection, FacesThatDoNotMeet)
{
    TwoPlanes t;
    nk_free((void**)&t.rec.face_b);
    const double B[4][3] = {{-2, -2, 1}, {2, -2, 1}, {2, 2, 1}, {-2, 2, 1}};
    t.rec.face_b = nk_srf_to_face(nk_srf_4pt(B[0], B[1], B[2], B[3]));
    EXPECT_EQ(GI_BlendSpineFromIntersection(&t.rec), -1);
    EXPECT_EQ(t.rec.spine, nullptr);
    EXPECT_NE(GI_RunBlendPipeline(&t.rec, 0), 0);
    EXPECT_EQ(t.rec.result, nullptr);
}

}  // namespace gi_blend_test
