// The surface editing commands typed into the headless program with clicks
// in the Top viewport: knot lines, control-point rows, surface extension,
// blends and flow lines; the surfaces they leave read back in-process
// against exact values, and "Undo" giving back the scene.
#include "app/app.h"
#include "commands/commands.h"
#include "display/display.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"
#include "nk/nk_init_fixture.h"
#include "support/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace editsrf_script_test {

namespace {

using zktest::In;
using zktest::Step;
using zktest::T;
using zktest::Top;

// A bicubic Bezier surface over [0, 10]^2 whose control points lie on
// (x, y, f(x, y)) at thirds of the square: x = u, y = v exactly, and z
// follows f when f is bilinear.
NK_SURFACE* NewBicubic(double x0, double y0, double z0, double dz_du, double dz_dv, double twist)
{
    const double knots[6] = {0, 0, 0, 10, 10, 10};
    double pts[16][3];
    for (int j = 0; j < 4; j++) {
        for (int i = 0; i < 4; i++) {
            const double u = 10.0 * i / 3, v = 10.0 * j / 3;
            double* P = pts[4 * j + i];
            P[0] = x0 + u;
            P[1] = y0 + v;
            P[2] = z0 + dz_du * u + dz_dv * v + twist * u * v;
        }
    }
    int err = 0;
    return nk_bld_srf_arr(3, 1, knots, 3, 1, knots, 0, 0, &pts[0][0], 3, 0, &err);
}

// The scenes a script starts from.
void AddFlatSquare(void*)
{
    AddToScene(NewBicubic(0, 0, 0, 0, 0, 0));
    RegenAllViewports();
}
void AddSaddle(void*)
{
    AddToScene(NewBicubic(0, 0, 0, 0, 0, 0.01));
    RegenAllViewports();
}
// The square of AddFlatSquare as a bilinear (order 2) surface, as "Plane"
// makes it.
void AddBilinearSquare(void*)
{
    const double knots[2] = {0, 10};
    const double pts[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    int err = 0;
    AddToScene(nk_bld_srf_arr(1, 1, knots, 1, 1, knots, 0, 0, &pts[0][0], 3, 0, &err));
    RegenAllViewports();
}
// Two squares side by side with a gap of 10 along x, the second raised by 5.
void AddTwoSquares(void*)
{
    AddToScene(NewBicubic(0, 0, 0, 0, 0, 0));
    AddToScene(NewBicubic(20, 0, 5, 0, 0, 0));
    RegenAllViewports();
}

// One look at the scene: copies of the kernel objects, newest first.
struct Look {
    std::vector<void*> objects;
    std::vector<int> points_shown;  // control points shown, -1 for none
};
std::vector<Look> Looks;

void TakeLook(void*)
{
    Look look;
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        look.objects.push_back(ob ? nk_copy(ob) : nullptr);
        look.points_shown.push_back(ArePointsOn(h) ? CountSelectedPoints(h) : -1);
    }
    Looks.push_back(look);
    DocumentModified = 0;
}

void FreeLooks()
{
    for (Look& l : Looks)
        for (void*& ob : l.objects) nk_free(&ob);
    Looks.clear();
}

class EditSrfScript : public ::testing::Test {
protected:
    void TearDown() override { FreeLooks(); }
};

// The routines under the commands, called directly: the kernel started.
class EditSrfRows : public NkInitTest {};

std::string Play(void (*scene)(void*), const std::vector<Step>& steps)
{
    FreeLooks();
    std::vector<Step> all = {In(scene), In(TakeLook)};
    all.insert(all.end(), steps.begin(), steps.end());
    return zktest::PlayScript(all);
}

NK_SURFACE* SurfaceOf(void* ob)
{
    if (nk_ob_rec(ob) == NK_FACE_ID) return ((NK_FACE*)ob)->srf;
    if (nk_ob_rec(ob) == NK_SURFACE_ID) return (NK_SURFACE*)ob;
    return nullptr;
}

// The toolkit form of a face's or surface's surface (freed by the caller).
HR_NurbSrf Nurb(void* ob)
{
    HR_NurbSrf s = {};
    EXPECT_EQ(HR_ConvertNK_SURFACEToNurbSrf(SurfaceOf(ob), &s), 0);
    return s;
}

std::vector<double> Knots(const HR_NurbSrf& s, int d)
{
    return std::vector<double>(s.knot[d], s.knot[d] + s.order[d] + s.cv_count[d] - 2);
}

// Largest distance between two surfaces over a 20 x 20 grid of the
// first's domain.
double SurfaceGap(void* a, void* b)
{
    double ud[2], vd[2], gap = 0;
    nk_srf_domain(SurfaceOf(a), ud, vd);
    for (int i = 0; i < 20; i++) {
        for (int j = 0; j < 20; j++) {
            const double u = ud[0] + (ud[1] - ud[0]) * i / 19, v = vd[0] + (vd[1] - vd[0]) * j / 19;
            double P[3], Q[3];
            nk_eval2_0(u, v, SurfaceOf(a), P);
            nk_eval2_0(u, v, SurfaceOf(b), Q);
            gap = std::max(gap, PointDistance(P, Q));
        }
    }
    return gap;
}

// The scene of the last look is the first one again: as many objects, and
// each surface with the knots and geometry it had.
void ExpectSceneAsAtFirst()
{
    ASSERT_GE(Looks.size(), 2u);
    const Look& a = Looks.front();
    const Look& b = Looks.back();
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (size_t i = 0; i < a.objects.size(); i++) {
        ASSERT_EQ(nk_ob_rec(a.objects[i]), nk_ob_rec(b.objects[i]));
        if (!SurfaceOf(a.objects[i])) continue;
        HR_NurbSrf x = Nurb(a.objects[i]), y = Nurb(b.objects[i]);
        EXPECT_EQ(Knots(x, 0), Knots(y, 0));
        EXPECT_EQ(Knots(x, 1), Knots(y, 1));
        EXPECT_LT(SurfaceGap(a.objects[i], b.objects[i]), 1e-12);
        FreeNurbSrf(&x);
        FreeNurbSrf(&y);
    }
}

bool Has(const std::string& out, const char* text)
{
    return out.find(text) != std::string::npos;
}

}  // namespace

// ---- InsertKnotSrf ---------------------------------------------------------------------------

TEST_F(EditSrfScript, InsertKnotSrfAddsKnotLinesAndUndoes)
{
    // Direction U adds one constant-v knot line through the pick.
    std::string out = Play(AddFlatSquare, {T("InsertKnotSrf"), Top(5, 5), T("u"), Top(4, 3),
                                           In(TakeLook), T("Undo"), In(TakeLook)});
    EXPECT_TRUE(Has(out, "Choose where to add knots (Direction=U Symmetrical=No)")) << out;
    ASSERT_EQ(Looks.size(), 3u);
    ASSERT_EQ(Looks[1].objects.size(), 1u) << out;
    HR_NurbSrf s = Nurb(Looks[1].objects[0]);
    EXPECT_EQ(Knots(s, 0), (std::vector<double>{0, 0, 0, 10, 10, 10}));
    std::vector<double> kv = Knots(s, 1);
    ASSERT_EQ(kv.size(), 7u);
    EXPECT_NEAR(kv[3], 3, 0.05);
    FreeNurbSrf(&s);
    EXPECT_LT(SurfaceGap(Looks[0].objects[0], Looks[1].objects[0]), 1e-12);
    ExpectSceneAsAtFirst();

    // The direction is remembered; "s" turns Symmetrical on and "b" gives
    // Both: two knots in each direction, mirrored about the middle.
    out = Play(AddFlatSquare, {T("InsertKnotSrf"), Top(5, 5), T("s"), T("b"), Top(4, 3),
                               In(TakeLook)});
    EXPECT_TRUE(Has(out, "(Direction=U Symmetrical=No)")) << out;
    EXPECT_TRUE(Has(out, "(Direction=U Symmetrical=Yes)")) << out;
    EXPECT_TRUE(Has(out, "(Direction=Both Symmetrical=Yes)")) << out;
    ASSERT_EQ(Looks.size(), 2u);
    ASSERT_EQ(Looks[1].objects.size(), 1u) << out;
    s = Nurb(Looks[1].objects[0]);
    const std::vector<double> ku = Knots(s, 0);
    kv = Knots(s, 1);
    ASSERT_EQ(ku.size(), 8u);
    ASSERT_EQ(kv.size(), 8u);
    EXPECT_NEAR(ku[3], 4, 0.05);
    EXPECT_NEAR(kv[3], 3, 0.05);
    EXPECT_NEAR(ku[3] + ku[4], 10, 1e-12);
    EXPECT_NEAR(kv[3] + kv[4], 10, 1e-12);
    FreeNurbSrf(&s);
    EXPECT_LT(SurfaceGap(Looks[0].objects[0], Looks[1].objects[0]), 1e-12);
    KnotDirection = 2;
    KnotSymmetrical = 0;
}

TEST_F(EditSrfScript, InsertKnotSrfOptionQuestion)
{
    // The option asks for the direction; "V" adds a constant-u line.
    const std::string out = Play(AddFlatSquare, {T("InsertKnotSrf"), Top(5, 5), T("Direction"),
                                                 T("V"), Top(4, 3), In(TakeLook)});
    EXPECT_TRUE(Has(out, "Direction to add? (U V Both)")) << out;
    ASSERT_EQ(Looks.size(), 2u);
    HR_NurbSrf s = Nurb(Looks[1].objects[0]);
    EXPECT_EQ(Knots(s, 0).size(), 7u);
    EXPECT_EQ(Knots(s, 1).size(), 6u);
    FreeNurbSrf(&s);
    KnotDirection = 2;
}

// ---- SelSrfPoints --------------------------------------------------------------------------

TEST_F(EditSrfScript, SelSrfPointsShowsThePointsNoneSelected)
{
    const std::string out = Play(AddFlatSquare, {T("SelSrfPoints"), Top(5, 5), T("v"),
                                                 Top(4, 3), In(TakeLook)});
    EXPECT_TRUE(Has(out, "Choose line of points (Direction=Both)")) << out;
    EXPECT_TRUE(Has(out, "Choose line of points (Direction=V)")) << out;
    ASSERT_EQ(Looks.size(), 2u);
    EXPECT_EQ(Looks[0].points_shown, std::vector<int>{-1});
    EXPECT_EQ(Looks[1].points_shown, std::vector<int>{0});
    EXPECT_EQ(PointRowDirection, 1);
    PointRowDirection = 2;
}

TEST_F(EditSrfRows, NearestRowAndColumnByLargestBasis)
{
    NK_SURFACE* srf = NewBicubic(0, 0, 0, 0, 0, 0);
    HR_NurbSrf s = Nurb(srf);
    int iu = -1, iv = -1;
    NearestCVRowCol(&s, 0.5, 9.5, &iu, &iv);
    EXPECT_EQ(iu, 0);
    EXPECT_EQ(iv, 3);
    NearestCVRowCol(&s, 4, 6, &iu, &iv);  // cubic Bernstein: 1 below 5, 2 above
    EXPECT_EQ(iu, 1);
    EXPECT_EQ(iv, 2);
    FreeNurbSrf(&s);
    double um, vm;
    MirrorSurfaceParams(srf, 2, 7.5, &um, &vm);
    EXPECT_EQ(um, 8);
    EXPECT_EQ(vm, 2.5);
    nk_free((void**)&srf);
}

// ---- ExtendSrfPt and ExtendSrf -----------------------------------------------------------------

TEST_F(EditSrfScript, ExtendSrfByVectorMovesTheEdge)
{
    // The u-max edge x = 10 picked, then a point 3 further along x.
    const std::string out = Play(AddFlatSquare, {T("ExtendSrf"), Top(10, 5), T("13,5,0"),
                                                 In(TakeLook), T("Undo"), In(TakeLook)});
    ASSERT_EQ(Looks.size(), 3u);
    ASSERT_EQ(Looks[1].objects.size(), 1u) << out;
    void* ob = Looks[1].objects[0];
    HR_NurbSrf s = Nurb(ob);
    EXPECT_EQ(s.cv_count[0], 5);
    EXPECT_EQ(s.cv_count[1], 4);
    EXPECT_EQ(Knots(s, 1), (std::vector<double>{0, 0, 0, 10, 10, 10}));
    // The old part is kept; the new u-max edge is the old one moved along x
    // by 3 (the y part of the vector is the pick's offset along the edge).
    double ud[2], vd[2];
    nk_srf_domain(SurfaceOf(ob), ud, vd);
    EXPECT_EQ(ud[0], 0);
    EXPECT_GT(ud[1], 10);
    double shift = 0;
    for (int j = 0; j <= 10; j++) {
        double P[3], Q[3];
        nk_eval2_0(j, j, SurfaceOf(ob), P);
        EXPECT_NEAR(P[0], j, 1e-9);
        EXPECT_NEAR(P[1], j, 1e-9);
        EXPECT_NEAR(P[2], 0, 1e-12);
        nk_eval2_0(ud[1], j, SurfaceOf(ob), Q);
        EXPECT_NEAR(Q[0], 13, 1e-9) << j;
        if (j == 0) shift = Q[1];
        EXPECT_NEAR(Q[1] - j, shift, 1e-9) << j;
        EXPECT_NEAR(Q[2], 0, 1e-12);
    }
    EXPECT_LT(std::fabs(shift), 0.05);
    FreeNurbSrf(&s);
    ExpectSceneAsAtFirst();
}

TEST_F(EditSrfScript, ExtendSrfPtAtVMaxKeepsTheUKnots)
{
    // The v-max edge y = 10 continued to one point: the new edge collapses
    // there, the u knots stay, the old part is unchanged.
    const std::string out = Play(AddSaddle, {T("ExtendSrfPt"), Top(5, 10, 0.5), T("5,14,1"),
                                             In(TakeLook), T("Undo"), In(TakeLook)});
    ASSERT_EQ(Looks.size(), 3u);
    ASSERT_EQ(Looks[1].objects.size(), 1u) << out;
    void* ob = Looks[1].objects[0];
    HR_NurbSrf s = Nurb(ob);
    EXPECT_EQ(Knots(s, 0), (std::vector<double>{0, 0, 0, 10, 10, 10}));
    EXPECT_EQ(s.cv_count[1], 5);
    double ud[2], vd[2];
    nk_srf_domain(SurfaceOf(ob), ud, vd);
    EXPECT_GT(vd[1], 10);
    const double E[3] = {5, 14, 1};
    for (int i = 0; i <= 10; i++) {
        double P[3], Q[3];
        nk_eval2_0(i, vd[1], SurfaceOf(ob), P);
        EXPECT_LT(PointDistance(P, E), 1e-9) << i;
        nk_eval2_0(i, 7, SurfaceOf(ob), Q);
        EXPECT_NEAR(Q[0], i, 1e-9);
        EXPECT_NEAR(Q[1], 7, 1e-9);
        EXPECT_NEAR(Q[2], 0.07 * i, 1e-9);
    }
    FreeNurbSrf(&s);
    ExpectSceneAsAtFirst();
}

TEST_F(EditSrfScript, ExtendingABilinearSurfaceLeavesNoCorner)
{
    // Rows of order 2 continued straight to a point off their line would
    // turn a corner at x = 10 and leave the side edges with a corner (the
    // face then fails its check): the rows are raised to order 3 and leave
    // the old edge along x. Both commands, the u-max edge x = 10 picked.
    struct Case {
        const char* command;
        const char* point;
        double end[3];  // where the end of the v = 0 row goes
        double tol;     // by vector: the pick's offset along the edge counts
    };
    const Case cases[] = {{"ExtendSrfPt", "13,5,0", {13, 5, 0}, 1e-9},
                          {"ExtendSrf", "12,8,0", {12, 3, 0}, 0.05}};
    for (const Case& c : cases) {
        const std::string out = Play(AddBilinearSquare, {T(c.command), Top(10, 5), T(c.point), In(TakeLook)});
        ASSERT_EQ(Looks.size(), 2u) << out;
        ASSERT_EQ(Looks[1].objects.size(), 1u) << c.command << "\n" << out;
        void* ob = Looks[1].objects[0];
        EXPECT_EQ(GI_CheckObject(ob), 0) << c.command;
        HR_NurbSrf s = Nurb(ob);
        EXPECT_EQ(s.order[0], 3) << c.command;
        EXPECT_EQ(s.order[1], 2) << c.command;
        double ud[2], vd[2];
        nk_srf_domain(SurfaceOf(ob), ud, vd);
        ASSERT_GT(ud[1], 10) << c.command;
        // The old square is kept, the v = 0 row ends at its target, and it
        // leaves x = 10 along x.
        for (int j = 0; j <= 10; j += 2)
            for (int i = 0; i <= 10; i += 2) {
                double P[3];
                nk_eval2_0(i, j, SurfaceOf(ob), P);
                EXPECT_NEAR(P[0], i, 1e-9);
                EXPECT_NEAR(P[1], j, 1e-9);
                EXPECT_NEAR(P[2], 0, 1e-12);
            }
        double E[3], D[3];
        nk_eval2_0(ud[1], vd[0], SurfaceOf(ob), E);
        EXPECT_LT(PointDistance(E, c.end), c.tol) << c.command;
        double T0[3], T1[3];
        nk_eval2_0(10 + 1e-6, 0, SurfaceOf(ob), T1);
        nk_eval2_0(10, 0, SurfaceOf(ob), T0);
        SubtractPoints(T0, T1, D);
        EXPECT_NEAR(D[1] / GetVectorLength(D), 0, 1e-4) << c.command;
        FreeNurbSrf(&s);
    }
}

TEST_F(EditSrfRows, ExtendByVectorOnEachSide)
{
    // Each side of the flat square moved out by 2: the new edge lies on the
    // line 2 beyond the old one.
    NK_SURFACE* srf = NewBicubic(0, 0, 0, 0, 0, 0);
    HR_NurbSrf s = Nurb(srf);
    nk_free((void**)&srf);
    const double A[4][3] = {{0, 4, 0}, {10, 4, 0}, {4, 0, 0}, {4, 10, 0}};
    const double B[4][3] = {{-2, 4, 0}, {12, 4, 0}, {4, -2, 0}, {4, 12, 0}};
    for (int side = 1; side <= 4; side++) {
        HR_NurbSrf out = {};
        ASSERT_TRUE(ExtendSurfaceByVector(&s, A[side - 1], B[side - 1], side, &out)) << side;
        const int d = side <= 2 ? 0 : 1;
        EXPECT_EQ(out.cv_count[d], 5) << side;
        EXPECT_EQ(out.cv_count[1 - d], 4) << side;
        double t0, t1, s0, s1;
        HR_GetNurbSrfDomain(&out, d, &t0, &t1);
        HR_GetNurbSrfDomain(&out, 1 - d, &s0, &s1);
        const double t = side == 1 || side == 3 ? t0 : t1;
        const double want = side == 1 || side == 3 ? -2 : 12;
        for (int k = 0; k <= 8; k++) {
            const double w = s0 + (s1 - s0) * k / 8;
            double P[3];
            HR_EvNurbSrfPoint(&out, nullptr, d == 0 ? t : w, d == 0 ? w : t, P);
            EXPECT_NEAR(P[d], want, 1e-9) << side;
            EXPECT_NEAR(P[1 - d], 10.0 * k / 8, 1e-9) << side;
        }
        FreeNurbSrf(&out);
    }
    FreeNurbSrf(&s);
}

// ---- SrfBlend ------------------------------------------------------------------------------------

TEST_F(EditSrfScript, SrfBlendMeetsBothEdgesTangentially)
{
    // The first square's edge x = 10 (picked near y = 9) and the second's
    // x = 20 (z = 5, picked near y = 9): the blend runs from one to the
    // other with its cross direction along x at both ends and no bend there.
    const std::string out =
        Play(AddTwoSquares, {T("zea"), T("SrfBlend"), Top(10, 9), Top(20, 9, 5), In(TakeLook), T("Undo"),
                             In(TakeLook)});
    EXPECT_TRUE(Has(out, "First surface (pick near end of edge)")) << out;
    EXPECT_TRUE(Has(out, "Second surface (pick near end of edge)")) << out;
    ASSERT_EQ(Looks.size(), 3u);
    ASSERT_EQ(Looks[1].objects.size(), 3u) << out;
    NK_SURFACE* blend = SurfaceOf(Looks[1].objects[0]);
    ASSERT_NE(blend, nullptr);
    double ud[2], vd[2];
    nk_srf_domain(blend, ud, vd);
    for (int i = 0; i <= 10; i++) {
        const double u = ud[0] + (ud[1] - ud[0]) * i / 10;
        double P[3], Su[3], Sv[3], Q[3], Tu[3], Tv[3];
        nk_eval2_1(u, vd[0], blend, P, Su, Sv);
        nk_eval2_1(u, vd[1], blend, Q, Tu, Tv);
        // The picked ends correspond: both edges run the same way.
        EXPECT_NEAR(P[0], 10, 1e-9);
        EXPECT_NEAR(P[2], 0, 1e-9);
        EXPECT_NEAR(Q[0], 20, 1e-9);
        EXPECT_NEAR(Q[2], 5, 1e-9);
        EXPECT_NEAR(P[1], Q[1], 1e-9);
        // Tangent continuity: the cross derivative along x.
        EXPECT_GT(Sv[0], 0);
        EXPECT_NEAR(Sv[1], 0, 1e-9);
        EXPECT_NEAR(Sv[2], 0, 1e-9);
        EXPECT_GT(Tv[0], 0);
        EXPECT_NEAR(Tv[1], 0, 1e-9);
        EXPECT_NEAR(Tv[2], 0, 1e-9);
        // No bend across the ends: the cross curve's second derivative
        // has no z part there (the squares are flat).
        NK_CURVE* cross = nk_srf_iso_u_crv(u, blend, nullptr);
        ASSERT_NE(cross, nullptr);
        double C[3], D1[3], K[3];
        for (double v : {vd[0], vd[1]}) {
            nk_tan_crvtr1(v, cross, v == vd[0] ? 1 : -1, C, D1, K);
            EXPECT_LT(GetVectorLength(K), 1e-9) << u << " " << v;
        }
        nk_free((void**)&cross);
    }
    ExpectSceneAsAtFirst();
}

TEST_F(EditSrfRows, BlendMatchesCurvatureOfCurvedSides)
{
    // Two parabolic cylinders z = c x^2 cut at x = 10 (of different
    // parameter speeds): the blend's cross curves start with the surfaces'
    // own curvature.
    auto parabolic = [](double speed, double x0, double c, double y_sign) {
        // Along v (the cross direction) a quadratic, x = x0 +- speed v.
        const double vk[4] = {0, 0, 1, 1};
        double pts[3][2][3];  // v rows, u within a row
        for (int k = 0; k < 3; k++) {
            for (int j = 0; j < 2; j++) {
                // Control points of x -> c (x - x0)^2 over a run of speed
                // along x: heights 0, 0, c speed^2.
                pts[k][j][0] = x0 + y_sign * speed * 0.5 * k;
                pts[k][j][1] = j * 10.0;
                pts[k][j][2] = k == 2 ? c * speed * speed : 0;
            }
        }
        int err = 0;
        const double kn[2] = {0, 10};
        return nk_bld_srf_arr(1, 1, kn, 2, 1, vk, 0, 0, &pts[0][0][0], 3, 0, &err);
    };
    // A: x from 10 back to 6 (edge at v = 0, x = 10), z = 0.05 (x-10)^2;
    // B: x from 14 on to 17, z = 5 - 0.1 (x-14)^2.
    NK_SURFACE* a = parabolic(4, 10, 0.05, -1);
    NK_SURFACE* b = parabolic(3, 14, -0.1, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    HR_NurbSrf A = Nurb(a), B = Nurb(b);
    HR_NurbSrf blend = {};
    ASSERT_TRUE(BuildBlendSurface(&A, &B, &blend));
    NK_SURFACE* bs = NurbSrfToNkSurface(&blend);
    ASSERT_NE(bs, nullptr);
    double ud[2], vd[2];
    nk_srf_domain(bs, ud, vd);
    for (double u : {ud[0], 0.5 * (ud[0] + ud[1]), ud[1]}) {
        NK_CURVE* cross = nk_srf_iso_u_crv(u, bs, nullptr);
        ASSERT_NE(cross, nullptr);
        double C[3], T[3], K[3];
        nk_tan_crvtr1(vd[0], cross, 1, C, T, K);
        // A's curvature at its edge: 2 c = 0.1, toward +z.
        EXPECT_NEAR(C[0], 10, 1e-9);
        EXPECT_NEAR(K[2], 0.1, 1e-9) << u;
        EXPECT_NEAR(K[0], 0, 1e-9);
        nk_tan_crvtr1(vd[1], cross, -1, C, T, K);
        EXPECT_NEAR(C[0], 14, 1e-9);
        EXPECT_NEAR(K[2], -0.2, 1e-9) << u;
        nk_free((void**)&cross);
    }
    nk_free((void**)&bs);
    nk_free((void**)&a);
    nk_free((void**)&b);
    FreeNurbSrf(&A);
    FreeNurbSrf(&B);
    FreeNurbSrf(&blend);
}

TEST_F(EditSrfScript, TrimEdgesOffTheDomainSidesAreRefused)
{
    // A disc face inside the square: its edge is no side of its surface's
    // domain. SrfBlend says so; ExtendSrf changes nothing.
    auto scene = [](void*) {
        AddToScene(NewBicubic(0, 0, 0, 0, 0, 0));
        const double a[3] = {-8, 5, 0}, b[3] = {-5, 8, 0}, c[3] = {-2, 5, 0};
        int code = 0;
        void* circle = nk_crv_cir_3pt(a, b, c, 3, &code);
        NK_FACE* disc = nullptr;
        if (nk_face_from_pl_crv(circle, &disc) == 0) AddToScene(disc);
        nk_free(&circle);
        RegenAllViewports();
    };
    // Picked at 45 degrees, away from where the circle touches the sides.
    const double x = -5 + 3 * std::sqrt(0.5), y = 5 - 3 * std::sqrt(0.5);
    const std::string out = Play(scene, {T("SrfBlend"), Top(x, y), Top(10, 9), T("ExtendSrf"),
                                         Top(x, y), T("-5,0,0"), In(TakeLook)});
    EXPECT_TRUE(Has(out, "Can't do arbitrary trim curves yet.\n")) << out;
    ASSERT_EQ(Looks.size(), 2u);
    ASSERT_EQ(Looks[0].objects.size(), 2u) << out;
    ExpectSceneAsAtFirst();
}

// ---- Flowline ------------------------------------------------------------------------------------

TEST_F(EditSrfScript, FlowlinesLieOnTheSurface)
{
    // z = 0.01 x y: the curve of constant v through the pick (U), then both.
    std::string out = Play(AddSaddle, {T("Flowline"), Top(5, 5), T("u"), Top(4, 3, 0.12),
                                       In(TakeLook), T("Undo"), In(TakeLook)});
    EXPECT_TRUE(Has(out, "Choose a point (Direction=Both)")) << out;
    EXPECT_TRUE(Has(out, "Choose a point (Direction=U)")) << out;
    ASSERT_EQ(Looks.size(), 3u);
    ASSERT_EQ(Looks[1].objects.size(), 2u) << out;
    auto on_surface = [](void* crv, int constant) {
        double dom[2];
        nk_domain(crv, dom);
        double first[3];
        nk_eval1_0(dom[0], crv, first);
        for (int k = 0; k <= 20; k++) {
            double P[3];
            nk_eval1_0(dom[0] + (dom[1] - dom[0]) * k / 20, crv, P);
            EXPECT_NEAR(P[2], 0.01 * P[0] * P[1], 1e-9);
            EXPECT_NEAR(P[constant], first[constant], 1e-9);
        }
        double last[3];
        nk_eval1_0(dom[1], crv, last);
        EXPECT_NEAR(PointDistance(first, last), std::sqrt(100 + std::pow(0.1 * first[constant], 2)),
                    1e-9);
        return first[constant];
    };
    ASSERT_EQ(nk_ob_rec(Looks[1].objects[0]), NK_CURVE_ID);
    EXPECT_NEAR(on_surface(Looks[1].objects[0], 1), 3, 0.05);
    ExpectSceneAsAtFirst();
    EXPECT_EQ(FlowlineDirection, 0);

    out = Play(AddSaddle, {T("Flowline"), Top(5, 5), T("b"), Top(4, 3, 0.12), In(TakeLook)});
    ASSERT_EQ(Looks.size(), 2u);
    ASSERT_EQ(Looks[1].objects.size(), 3u) << out;
    EXPECT_NEAR(on_surface(Looks[1].objects[0], 0), 4, 0.05);
    EXPECT_NEAR(on_surface(Looks[1].objects[1], 1), 3, 0.05);
    FlowlineDirection = 2;
}


namespace {

// ---- every changing command of the family, each undone -----------------------------------------

// Two axis lines meeting at the origin, a cutter across the first, a unit
// circle about (20, 0, 0), a flat square over [30, 40] x [0, 10] and one
// over [50, 60] x [0, 10] raised to z = 5.
void AddUndoScene(void*)
{
    const double lines[3][6] = {{0, 0, 0, 10, 0, 0}, {0, 0, 0, 0, 10, 0}, {3, -2, 0, 3, 2, 0}};
    for (const double* l : lines) AddToScene(nk_crv_line(l, l + 3, 3));
    const double a[3] = {21, 0, 0}, b[3] = {20, 1, 0}, c[3] = {19, 0, 0};
    int code = 0;
    AddToScene(nk_crv_cir_3pt(a, b, c, 3, &code));
    AddToScene(NewBicubic(30, 0, 0, 0, 0, 0));
    AddToScene(NewBicubic(50, 0, 5, 0, 0, 0));
    RegenAllViewports();
}

// The scene as sorted text: each object's class, kernel class, box and
// control-point counts (curves: also the start point), to 1e-9.
std::string SceneText()
{
    std::vector<std::string> items;
    for (Header* h = FirstHeader; h; h = h->next) {
        char text[256];
        void* ob = GetHeaderNkObject(h);
        double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        if (ob) nk_ob_box_pts(ob, lo, hi);
        int knots[2] = {0, 0};
        double start[3] = {0, 0, 0};
        HR_Nurb c = {};
        if (nk_ob_rec(ob) == NK_CURVE_ID && NkCurveToNurb(&c, ob)) {
            knots[0] = c.cv_count;
            EvaluateNurb(&c, GetNurbDomainStart(&c), start);
        }
        FreeNurb(&c);
        if (SurfaceOf(ob)) {
            HR_NurbSrf s = Nurb(ob);
            knots[0] = s.cv_count[0];
            knots[1] = s.cv_count[1];
            FreeNurbSrf(&s);
        }
        snprintf(text, sizeof text, "%d %d [%.9f %.9f %.9f] [%.9f %.9f %.9f] %d %d [%.9f %.9f]\n",
                 h->class_index, ob ? nk_ob_rec(ob) : -1, lo[0], lo[1], lo[2], hi[0], hi[1],
                 hi[2], knots[0], knots[1], start[0], start[1]);
        items.push_back(text);
    }
    std::sort(items.begin(), items.end());
    std::string all;
    for (const std::string& s : items) all += s;
    return all;
}

std::string StartText;
void NoteStart(void*)
{
    StartText = SceneText();
}
// After the command: the scene changed; after Undo: it is back.
void ExpectChanged(void* name)
{
    EXPECT_NE(SceneText(), StartText) << (const char*)name << " changed nothing";
}
void ExpectBack(void* name)
{
    EXPECT_EQ(SceneText(), StartText) << "after " << (const char*)name << " and Undo";
    DocumentModified = 0;
}

struct UndoCase {
    const char* name;
    std::vector<Step> steps;
};

}  // namespace

TEST(EditSrfUndo, EveryChangingCommandUndoes)
{
    const std::vector<UndoCase> cases = {
        {"Trim", {T("Trim"), Top(3, 1.5), T(""), Top(1, 0), T("")}},
        {"Extend", {T("Extend"), T("-5"), Top(9.9, 0), T("")}},
        {"Fillet", {T("Fillet"), T("r"), T("1"), Top(5, 0), Top(0, 5)}},
        {"Chamfer", {T("Chamfer"), Top(5, 0), Top(0, 5)}},
        {"Split", {T("Split"), Top(1, 0), Top(3, 1.5), T("")}},
        {"Offset", {T("Offset"), T("2"), Top(5, 0), Top(4, -3), T("")}},
        {"CircleTTR", {T("CircleTTR"), Top(5, 0), Top(0, 5), T("1")}},
        {"ArcTTR", {T("ArcTTR"), Top(5, 0), Top(0, 5), T("1")}},
        {"IntersectCrv", {T("IntersectCrv"), Top(5, 0), Top(3, 1.5)}},
        {"SrfPoints", {T("SrfPoints"), T("0,0,-5"), T("1,0,-5"), T("0,1,-5"), T("")}},
        {"SrfSum", {T("SrfSum"), Top(5, 0), Top(0, 5)}},
        {"ExtrudeCrvToPt", {T("ExtrudeCrvToPt"), Top(5, 0), T("5,5,5")}},
        {"Extrude", {T("Extrude"), Top(21, 0), T("20,0,0"), T("3")}},
        {"srf1crv", {T("srf1crv"), Top(21, 0)}},
        {"InsertKnot", {T("InsertKnot"), Top(5, 0), Top(6, 0)}},
        {"Dir", {T("Dir"), Top(5, 0), T("Flip"), T("")}},
        {"Pipe", {T("Pipe"), Top(1, 0), T("1"), T("1")}},
        {"CurveBlend", {T("CurveBlend"), Top(9.9, 0), Top(0, 9.9)}},
        {"ClosePoint", {T("ClosePoint"), T("35,5,3")}},
        {"InsertKnotSrf", {T("InsertKnotSrf"), Top(40, 5), Top(34, 3)}},
        {"ExtendSrf", {T("ExtendSrf"), Top(30, 5), T("28,5,0")}},
        {"ExtendSrfPt", {T("ExtendSrfPt"), Top(35, 10), T("35,12,0")}},
        {"SrfBlend", {T("SrfBlend"), Top(40, 9), Top(50, 9, 5)}},
        {"Flowline", {T("Flowline"), Top(40, 5), Top(34, 3)}},
    };
    std::vector<Step> steps = {In(AddUndoScene), T("zea"), In(NoteStart)};
    for (const UndoCase& c : cases) {
        steps = steps + c.steps;
        steps = steps + std::vector<Step>{In(ExpectChanged, (void*)c.name), T("Undo"),
                                          In(ExpectBack, (void*)c.name)};
    }
    const double radius = FilletRadius;
    const std::string out = zktest::PlayScript(steps);
    FilletRadius = radius;
    EXPECT_EQ(out.find("Unknown command"), std::string::npos) << out;
    if (HasFailure()) ADD_FAILURE() << out;
}

}  // namespace editsrf_script_test
