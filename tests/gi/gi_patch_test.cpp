// The patch fit's pieces: the boundary chain, the sampling (shares by
// length, exact corners, the sample arrays' bounds), the plane
// parameterisation and the fit of planar samples; the point-cloud fit; and
// the surfaces of "ffc" between two and four curves.
#include "gi/gi.h"
#include "nk/nk_scene_fixture.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <string>
#include <vector>

namespace gi_patch_test {

namespace {

NK_CURVE* Line(double x0, double y0, double z0, double x1, double y1, double z1)
{
    const double P[3] = {x0, y0, z0}, Q[3] = {x1, y1, z1};
    return nk_crv_line(P, Q, 3);
}

// The trimmed edges of a face's outer loop, in loop order.
std::vector<NK_TEDGE*> LoopEdges(NK_FACE* f)
{
    std::vector<NK_TEDGE*> out;
    NK_TEDGE* te = f->bnd0->te0;
    do {
        out.push_back(te);
        te = te->next;
    } while (te != f->bnd0->te0);
    return out;
}

// The largest |z - plane(x, y)| over an 11 x 11 grid of the surface.
double PlaneMiss(void* srf, double a, double b, double c)
{
    double u[2], v[2], worst = 0;
    nk_srf_domain((NK_SURFACE*)srf, u, v);
    for (int i = 0; i <= 10; i++)
        for (int j = 0; j <= 10; j++) {
            double P[3];
            nk_eval2_0(u[0] + (u[1] - u[0]) * i / 10, v[0] + (v[1] - v[0]) * j / 10, srf, P);
            worst = std::fmax(worst, std::fabs(P[2] - (a * P[0] + b * P[1] + c)));
        }
    return worst;
}

// The area of a surface, face or shell.
double Area(void* ob)
{
    double area = 0, err = 0;
    switch (nk_ob_rec(ob)) {
    case NK_SURFACE_ID: {
        NK_FACE* f = nk_srf_to_face((NK_SURFACE*)nk_copy(ob));
        GI_FaceArea(f, 1e-10, 1e-12, &area, &err);
        nk_free((void**)&f);
        break;
    }
    case NK_FACE_ID: GI_FaceArea((NK_FACE*)ob, 1e-10, 1e-12, &area, &err); break;
    case NK_SHELL_ID: GI_ShellArea((NK_SHELL*)ob, 1e-10, 1e-12, &area, &err); break;
    default: break;
    }
    return area;
}

// The patch settings of a fresh process, restored after each test.
class PatchFit : public NkScene {
protected:
    void SetUp() override
    {
        NkScene::SetUp();
        saved = PatchSettings;
    }
    void TearDown() override
    {
        PatchSettings = saved;
        for (void* ob : owned) nk_free(&ob);
        NkScene::TearDown();
    }
    template <class T>
    T* Keep(T* ob)
    {
        owned.push_back(ob);
        return ob;
    }
    PatchFitSettings saved;
    std::vector<void*> owned;
};

}  // namespace

TEST_F(PatchFit, SettingsStartAsDocumented)
{
    const PatchFitSettings& s = saved;
    EXPECT_EQ(s.total_points, 80);
    EXPECT_EQ(s.spans_u, 6);
    EXPECT_EQ(s.spans_v, 6);
    EXPECT_EQ(s.show_points, 0);
    EXPECT_EQ(s.auto_trim, 1);
    EXPECT_EQ(s.exact_points, 1);
    EXPECT_EQ(s.exact_normals, 1);
    EXPECT_EQ(s.tension, 0.001);
    EXPECT_EQ(s.antitwist, 0.0001);
}

TEST_F(PatchFit, BoundaryChainClosesWhateverTheOrderAndDirections)
{
    // The square [0,2]^2 side by side: bottom, right (reversed), top, left,
    // and a stray line that touches nothing.
    NK_CURVE* bottom = Keep(Line(0, 0, 0, 2, 0, 0));
    NK_CURVE* right = Keep(Line(2, 2, 0, 2, 0, 0));
    NK_CURVE* top = Keep(Line(2, 2, 0, 0, 2, 0));
    NK_CURVE* left = Keep(Line(0, 0, 0, 0, 2, 0));
    NK_CURVE* stray = Keep(Line(5, 5, 0, 6, 5, 0));
    struct Case {
        std::vector<void*> picks;
        int rc, members;
    };
    const Case cases[] = {
        {{bottom, right, top, left}, 0, 4},
        {{left, top, right, bottom}, 0, 4},
        {{bottom, stray, right, top, left}, 0, 4},  // the stray line is left out
        // The opposite side second joins nothing and is left out; right and
        // left then end at (2,2) and (0,2): no loop.
        {{bottom, top, right, left}, -1, 0},
        {{bottom, right, top}, -1, 0},
    };
    for (const Case& c : cases) {
        void* list = nullptr;
        const int rc = GI_ChainPatchBoundary((int)c.picks.size(), (void**)c.picks.data(), &list);
        EXPECT_EQ(rc, c.rc);
        if (c.rc == 0) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(nk_count(list), c.members);
            nk_free(&list);
        } else {
            EXPECT_EQ(list, nullptr);
        }
    }
    // A single closed curve is the loop by itself.
    const double P0[3] = {1, 0, 0}, P1[3] = {0, 1, 0}, P2[3] = {-1, 0, 0};
    int code = 0;
    void* circle = Keep(nk_crv_cir_3pt(P0, P1, P2, 3, &code));
    void* list = nullptr;
    ASSERT_EQ(GI_ChainPatchBoundary(1, &circle, &list), 0);
    EXPECT_EQ(nk_count(list), 1);
    nk_free(&list);
}

TEST_F(PatchFit, SamplesShareByLengthAndAPlanarSetFitsItsPlane)
{
    // Lines of lengths 3 and 1 on the plane z = 0.75 y.
    void* picks[2] = {Keep(Line(0, 0, 0, 3, 0, 0)), Keep(Line(3, 0, 0, 3, 0.8, 0.6))};
    NK_SURFACE* srf = nullptr;
    testing::internal::CaptureStdout();
    const int rc = GI_FitPatchSurface(&srf, 2, picks);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("Sampled 80 fit points, 0 fit normals, 0 exact points, 0 exact normals.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("qzr_srf_fit_points_and_normals returned 0\n"), std::string::npos) << out;
    ASSERT_NE(srf, nullptr);
    Keep(srf);
    EXPECT_EQ(srf->nu, 6);
    EXPECT_EQ(srf->nv, 6);
    EXPECT_LT(PlaneMiss(srf, 0, 0.75, 0), 1e-6);

    // Points along one line span no surface.
    void* straight = Keep(Line(0, 0, 0, 3, 0, 0));
    NK_SURFACE* none = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(GI_FitPatchSurface(&none, 1, &straight), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(none, nullptr);
}

TEST_F(PatchFit, EdgesMeetingAtACornerGiveOneExactPoint)
{
    // Two neighbouring sides of the unit square face: three exact corners
    // with their normals, the inner samples fitted with normals.
    const double A0[3] = {0, 0, 0}, A1[3] = {1, 0, 0}, A2[3] = {1, 1, 0}, A3[3] = {0, 1, 0};
    NK_FACE* face = Keep(nk_srf_to_face(nk_srf_4pt(A0, A1, A2, A3)));
    ASSERT_NE(face, nullptr);
    std::vector<NK_TEDGE*> sides = LoopEdges(face);
    ASSERT_EQ(sides.size(), 4u);
    void* picks[2] = {sides[0], sides[1]};
    NK_SURFACE* srf = nullptr;
    testing::internal::CaptureStdout();
    GI_FitPatchSurface(&srf, 2, picks);
    std::string out = testing::internal::GetCapturedStdout();
    // 40 samples per side, the two ends of each exact.
    EXPECT_NE(out.find("Sampled 76 fit points, 76 fit normals, 3 exact points, 3 exact normals."),
              std::string::npos)
        << out;
    if (srf) nk_free((void**)&srf);

    // Exact normals off: the corners stay, their normals go.
    PatchSettings.exact_normals = 0;
    testing::internal::CaptureStdout();
    GI_FitPatchSurface(&srf, 2, picks);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Sampled 76 fit points, 76 fit normals, 3 exact points, 0 exact normals."),
              std::string::npos)
        << out;
    if (srf) nk_free((void**)&srf);

    // Two samples on each of the four sides: all are corners, four exact
    // points and nothing to fit.
    PatchSettings.total_points = 8;
    PatchSettings.exact_normals = 1;
    void* all[4] = {sides[0], sides[1], sides[2], sides[3]};
    testing::internal::CaptureStdout();
    EXPECT_EQ(GI_FitPatchSurface(&srf, 4, all), -1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Sampled 0 fit points, 0 fit normals, 4 exact points, 4 exact normals."),
              std::string::npos)
        << out;
    EXPECT_EQ(srf, nullptr);
}

TEST_F(PatchFit, PointCloudOfAPlaneFitsThePlane)
{
    // Eight points of z = 0.1 x + 0.3 y - 2, parameterised on their plane.
    std::vector<double> P;
    for (int i = 0; i < 8; i++) {
        const double x = (i % 4) * 1.5, y = (i / 4) * 2.0 + 0.1 * i;
        P.insert(P.end(), {x, y, 0.1 * x + 0.3 * y - 2});
    }
    NK_SURFACE* srf = nullptr;
    testing::internal::CaptureStdout();
    const int rc = GI_FitPointCloud(8, P.data(), nullptr, &srf);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("qzr_srf_fit_points_and_normals returned 0  \n"), std::string::npos) << out;
    ASSERT_NE(srf, nullptr);
    Keep(srf);
    EXPECT_LT(PlaneMiss(srf, 0.1, 0.3, -2), 1e-6);

    // Points on a line, and too few points, give nothing.
    const double line[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    NK_SURFACE* none = nullptr;
    EXPECT_EQ(GI_FitPointCloud(3, line, nullptr, &none), -1);
    EXPECT_EQ(GI_FitPointCloud(2, P.data(), nullptr, &none), -1);
    EXPECT_EQ(none, nullptr);
}

TEST_F(PatchFit, PlaneParametersFollowTheMainDirection)
{
    // Points of the plane z = 1: u along x, v along y, about their mean.
    const double P[12] = {0, 0, 1, 2, 0, 1, 2, 1, 1, 0, 1, 1};
    const double D[3] = {1, 0, 0};
    double uv[8];
    ASSERT_EQ(GI_PatchPlaneParams(4, P, 0, nullptr, D, uv, nullptr), 0);
    const double want[8] = {-1, -0.5, 1, -0.5, 1, 0.5, -1, 0.5};
    for (int i = 0; i < 8; i++) EXPECT_NEAR(std::fabs(uv[i]), std::fabs(want[i]), 1e-12) << i;
    EXPECT_NEAR(uv[2] - uv[0], 2, 1e-12);
}

TEST_F(PatchFit, CurveEndsAndDirections)
{
    NK_CURVE* a = Keep(Line(0, 0, 0, 1, 0, 0));
    NK_CURVE* b = Keep(Line(1, 1, 0, 0, 1, 0));
    NK_CURVE* c = Keep(Line(0, 2, 0, 1, 2, 0));
    double P[3] = {1, 1, 0.0001};
    EXPECT_EQ(GI_MatchCurveEnd(P, b, 1e-6), 0);
    EXPECT_EQ(P[0], 0);
    EXPECT_EQ(GI_MatchCurveEnd(P, b, 1e-6), 1);
    EXPECT_EQ(P[0], 1);
    double far[3] = {5, 5, 5};
    EXPECT_EQ(GI_MatchCurveEnd(far, b, 1e-6), -1);
    EXPECT_EQ(GI_CurvesSameDirection(a, b), 0);
    EXPECT_EQ(GI_CurvesSameDirection(a, c), 1);
    NK_CURVE* d = Keep(Line(0, 3, 0, 0, 4, 0));  // at right angles: undecided
    EXPECT_EQ(GI_CurvesSameDirection(a, d), 2);
}

TEST_F(PatchFit, TwoCurvesGiveARuledSurfaceWithoutTwist)
{
    // (0,0,0)-(1,0,0) and (1,1,1)-(0,1,1): opposite directions, no common
    // end. The ruled surface has area sqrt 2.
    NK_CURVE* a = Keep(Line(0, 0, 0, 1, 0, 0));
    NK_CURVE* b = Keep(Line(1, 1, 1, 0, 1, 1));
    void* out = nullptr;
    ASSERT_EQ(GI_FaceFrom2Curves(0, a, b, &out), 0);
    ASSERT_NE(out, nullptr);
    Keep(out);
    EXPECT_NEAR(Area(out), std::sqrt(2.0), 1e-9);
    // Arguments.
    EXPECT_EQ(GI_FaceFrom2Curves(0, nullptr, b, &out), -1);
    EXPECT_EQ(GI_FaceFrom2Curves(0, a, b, nullptr), -1);
}

TEST_F(PatchFit, FourCurvesInAnyOrderAndDirectionGiveTheSquare)
{
    NK_CURVE* s[4] = {Keep(Line(0, 0, 0, 2, 0, 0)), Keep(Line(0, 2, 0, 2, 2, 0)),
                      Keep(Line(2, 2, 0, 2, 0, 0)), Keep(Line(0, 2, 0, 0, 0, 0))};
    void* out = nullptr;
    ASSERT_EQ(GI_FaceFrom4Curves(0, s[0], s[1], s[2], s[3], &out), 0);
    ASSERT_NE(out, nullptr);
    Keep(out);
    EXPECT_NEAR(Area(out), 4, 1e-9);

    // A gap of 0.01 at one corner refuses the loop.
    NK_CURVE* gap = Keep(Line(0, 2, 0, 0, 0.01, 0));
    EXPECT_EQ(GI_FaceFrom4Curves(0, s[0], s[1], s[2], gap, &out), -2);
    EXPECT_EQ(out, nullptr);
}

TEST_F(PatchFit, BlendedNetsTakeTheirOuterRowsFromTheSpanningNets)
{
    // Two 5 x 5 bicubic nets over [0,1]^2 (two spans each way), heights 1
    // and 3: the rows j = 0, 1 and n - 1, n come from the first, the
    // columns i = 0, 1, m - 1, m from the second, the centre is the mean.
    NK_SURFACE* A = Keep(qzr_srf_fit_start(2, 2, 0, 1, 0, 1));
    NK_SURFACE* B = Keep(qzr_srf_fit_start(2, 2, 0, 1, 0, 1));
    ASSERT_TRUE(A && B);
    const int m = A->nu + A->mu - 1, n = A->nv + A->mv - 1;
    ASSERT_EQ(m, 4);
    for (int i = 0; i <= m; i++)
        for (int j = 0; j <= n; j++) {
            nk_srf_snode_at(A, i, j)->Pw[2] = 1;
            nk_srf_snode_at(B, i, j)->Pw[2] = 3;
        }
    GI_BlendNets(A, B, A, B);
    auto z = [&](int i, int j) { return nk_srf_snode_at(A, i, j)->Pw[2]; };
    EXPECT_EQ(z(2, 0), 1);
    EXPECT_EQ(z(2, 1), 1);
    EXPECT_EQ(z(2, 4), 1);
    EXPECT_EQ(z(0, 2), 3);
    EXPECT_EQ(z(3, 2), 3);
    EXPECT_EQ(z(1, 1), 2);
    EXPECT_EQ(z(3, 3), 2);
    EXPECT_EQ(z(2, 2), 2);  // 0.5 (1 + 1)/2 ... weights 0.25 + 0.25 of 1, 0.25 + 0.25 of 3
}

}  // namespace gi_patch_test
