// Sketched curves and depth-buffer sampling typed into the program: a
// stroke of mouse moves in Top fitted on the construction plane, open or
// closed ("close" typed first), a stroke too short to keep three points;
// points and a cubic surface sampled from a depth buffer holding a sphere,
// and nothing from the background.
#include "app/app.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/win.h"
#include "commands/commands.h"
#include "src/nk/nkapi.h"
#include "support/script.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace sketch_script_test {

using zktest::In;
using zktest::T;

namespace {

struct Scene {
    int curves = 0, surfaces = 0, points = 0;
    bool closed = false;
    double max_z = 0;            // largest |z| of the newest curve's samples
    double sphere_error = 0;     // largest | |p - C| - R | of the points / surface samples
};

const double kCentre[3] = {0, 0, 0}, kRadius = 4;

double SphereError(const double* p)
{
    return std::fabs(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - kRadius);
}

void Look(void* ctx)
{
    Scene* s = static_cast<Scene*>(ctx);
    *s = Scene();
    for (Header* h = FirstHeader; h; h = h->next) {
        if (h->class_index == PointClass) {
            s->points++;
            s->sphere_error = std::fmax(s->sphere_error, SphereError(reinterpret_cast<PointObject*>(h)->point));
            continue;
        }
        void* ob = GetHeaderNkObject(h);
        if (!ob) continue;
        double dom[4];
        if (nk_ob_rec(ob) == NK_CURVE_ID) {
            if (s->curves++ == 0 && nk_domain(ob, dom) >= 0) {
                double a[3], b[3];
                nk_eval1_0(dom[0], ob, a);
                nk_eval1_0(dom[1], ob, b);
                s->closed = std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) < 1e-6;
                for (int i = 0; i <= 20; i++) {
                    double p[3];
                    nk_eval1_0(dom[0] + (dom[1] - dom[0]) * i / 20, ob, p);
                    s->max_z = std::fmax(s->max_z, std::fabs(p[2]));
                }
            }
        } else if (nk_ob_rec(ob) == NK_SURFACE_ID || nk_ob_rec(ob) == NK_FACE_ID) {
            s->surfaces++;
        }
    }
    DocumentModified = 0;
}

Viewport* Top()
{
    return zktest::ViewportNamed("Top");
}

// Window pixel of a world point in Top.
void Pixel(const double* world, int* x, int* y)
{
    double w[2];
    ProjectWorldPointToWindow(world, w, Top());
    *x = int(std::lround(w[0]));
    *y = int(std::lround(w[1]));
}

// A stroke: the press at the first point, then moves every `step` pixels
// along a circle of radius 60 pixels and the release.
struct StrokeSpec {
    int moves;
    double step_pixels;
};
int Cx, Cy;
double StrokeCentre[3] = {0, 0, 0};  // world point at the centre of the stroke's circle
void Press(void*)
{
    Pixel(StrokeCentre, &Cx, &Cy);
    ZkAutoMouseMove(Top()->hwnd, Cx + 60, Cy, 0);
    ZkAutoMouseDown(Top()->hwnd, Cx + 60, Cy, ZK_LEFT, 0);
}
void Drag(void* ctx)
{
    const StrokeSpec* s = static_cast<const StrokeSpec*>(ctx);
    int x = Cx + 60, y = Cy;
    for (int i = 1; i <= s->moves; i++) {
        const double a = i * s->step_pixels / 60.0;
        x = Cx + int(std::lround(60 * std::cos(a)));
        y = Cy + int(std::lround(60 * std::sin(a)));
        ZkAutoMouseMove(Top()->hwnd, x, y, 0);
    }
    ZkAutoMouseUp(Top()->hwnd, x, y, ZK_LEFT, 0);
}

}  // namespace

// 30 moves 10 pixels apart in Top: one curve on the construction plane
// (z = 0), open; "close" typed first: closed; moves within 9 pixels of
// the press keep fewer than 3 points and build nothing.
TEST(SketchScript, CurveSketchOnTheConstructionPlane)
{
    StrokeCentre[0] = StrokeCentre[1] = 0;
    StrokeSpec arc = {30, 10.5}, tiny = {30, 0.2};
    Scene open, closed, none;
    const std::string out = zktest::PlayScript(
        {T("CurveSketch"), In(Press), In(Drag, &arc), In(Look, &open), T("Undo"), T("CurveSketch"),
         T("close"), In(Press), In(Drag, &arc), In(Look, &closed), T("Undo"), T("CurveSketch"),
         In(Press), In(Drag, &tiny), In(Look, &none)});
    EXPECT_NE(out.find("Click and hold down the left mouse button to sketch a curve.\nType C for a closed curve.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(open.curves, 1) << out;
    EXPECT_FALSE(open.closed);
    EXPECT_LT(open.max_z, 1e-9);
    EXPECT_EQ(closed.curves, 1) << out;
    EXPECT_TRUE(closed.closed);
    EXPECT_EQ(none.curves, 0) << out;
}

namespace {

// The Top view's depth buffer as a shaded rendering of the sphere of
// radius 4 at the origin would leave it: the depth of the nearest hit
// along each pixel's line of sight, 1/1000 unit a step.
void FillSphereDepths(void*)
{
    Viewport* vp = Top();
    ASSERT_NE(vp, nullptr);
    ASSERT_NE(vp->zbuffer, nullptr);
    ASSERT_EQ(vp->projection, PARALLEL);
    // The nearest hit's depth along each pixel's line of sight, or none.
    std::vector<double> depth(size_t(vp->zbwidth) * size_t(vp->zbheight), -1);
    double nearest = 1e300;
    for (int row = 0; row < vp->zbheight; row++)
        for (int col = 0; col < vp->zbwidth; col++) {
            const double f = (col - vp->xoff) * vp->invscale, g = (row - vp->yoff) * vp->invscale;
            double base[3];
            for (int i = 0; i < 3; i++) base[i] = vp->camera[i] + vp->xdir[i] * f + vp->ydir[i] * g - kCentre[i];
            // |base + e zdir|^2 = R^2 for the nearer e.
            double b = 0, c = -kRadius * kRadius;
            for (int i = 0; i < 3; i++) b += base[i] * vp->zdir[i], c += base[i] * base[i];
            const double disc = b * b - c;
            if (disc < 0) continue;
            const double e = -b - std::sqrt(disc);
            depth[size_t(row) * size_t(vp->zbwidth) + size_t(col)] = e;
            nearest = std::fmin(nearest, e);
        }
    vp->DepthNear = nearest - 0.5;
    vp->DepthScale = 1000;
    for (size_t i = 0; i < depth.size(); i++)
        vp->zbuffer[i] = depth[i] < 0 ? 0xFFFF : uint16_t(std::lround((depth[i] - vp->DepthNear) * vp->DepthScale));
    vp->QuickRendered = 1;
}

// The corners of the rectangles picked, kept for the steps that press and
// release at them.
double Corners[8][3];
int CornerCount = 0;
void Down(void* corner)
{
    int x, y;
    Pixel(static_cast<const double*>(corner), &x, &y);
    ZkAutoMouseMove(Top()->hwnd, x, y, 0);
    ZkAutoMouseDown(Top()->hwnd, x, y, ZK_LEFT, 0);
}
void MoveUp(void* corner)
{
    int x, y;
    Pixel(static_cast<const double*>(corner), &x, &y);
    ZkAutoMouseMove(Top()->hwnd, x, y, 0);
    ZkAutoMouseUp(Top()->hwnd, x, y, ZK_LEFT, 0);
}

std::vector<zktest::Step> PickRect(const double* a, const double* b)
{
    double* ca = Corners[CornerCount++ % 8];
    double* cb = Corners[CornerCount++ % 8];
    memcpy(ca, a, sizeof Corners[0]);
    memcpy(cb, b, sizeof Corners[0]);
    return {In(Down, ca), In(MoveUp, cb)};
}

}  // namespace

// Points sampled inside the sphere's outline lie on it within a depth
// step; a surface through a grid wholly on the sphere is made; a grid
// reaching the background makes no surface; the background alone no points.
TEST(SketchScript, DepthBufferPointsAndSurface)
{
    const double in0[3] = {-2, -2, 0}, in1[3] = {2, 2, 0};
    const double out0[3] = {-6, -6, 0}, out1[3] = {6, 6, 0};
    const double bg0[3] = {5, 5, 0}, bg1[3] = {7, 7, 0};
    Scene points, surface, partial, background;
    std::vector<zktest::Step> steps = {In(FillSphereDepths), T("ZBufferPoints")};
    steps = steps + PickRect(in0, in1) + std::vector<zktest::Step>{In(Look, &points), T("Undo"),
                                                                   In(FillSphereDepths), T("ZBufferSrf")};
    steps = steps + PickRect(in0, in1) + std::vector<zktest::Step>{In(Look, &surface), T("Undo"),
                                                                   In(FillSphereDepths), T("ZBufferSrf")};
    steps = steps + PickRect(out0, out1) + std::vector<zktest::Step>{In(Look, &partial),
                                                                     In(FillSphereDepths), T("ZBufferPoints")};
    steps = steps + PickRect(bg0, bg1) + std::vector<zktest::Step>{In(Look, &background)};
    const std::string out = zktest::PlayScript(steps);
    EXPECT_GT(points.points, 9) << out;
    EXPECT_LT(points.sphere_error, 1.5e-3) << out;  // one depth step and the rounding
    EXPECT_EQ(surface.surfaces, 1) << out;
    EXPECT_EQ(partial.surfaces, 0) << out;
    EXPECT_EQ(background.points, 0) << out;
}

namespace {

struct OnFace {
    int open_ok = 0, closed_ok = 0, too_few = 1;
    double max_z = 1, end_error = 1;
};

// Parameter points on a circle in the middle of the face's domain fitted
// on its surface, open and closed; two points make nothing.
void SketchOnTheFace(void* ctx)
{
    OnFace* r = static_cast<OnFace*>(ctx);
    NK_FACE* face = nullptr;
    for (Header* h = FirstHeader; h && !face; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (ob && nk_ob_rec(ob) == NK_FACE_ID) face = static_cast<NK_FACE*>(ob);
    }
    ASSERT_NE(face, nullptr);
    double dom[4];
    ASSERT_GE(nk_domain(face->srf, dom), 0);
    std::vector<double> uv;
    for (int i = 0; i < 12; i++) {
        const double a = 2 * M_PI * i / 12;
        // dom: u0, v0, u1, v1
        uv.push_back((dom[0] + dom[2]) / 2 + (dom[2] - dom[0]) / 4 * std::cos(a));
        uv.push_back((dom[1] + dom[3]) / 2 + (dom[3] - dom[1]) / 4 * std::sin(a));
    }
    r->max_z = 0;
    for (int closed = 0; closed < 2; closed++) {
        NK_CURVE* crv = SketchCurveOnSurface(uv.data(), 12, closed, 0, 0, face);
        if (!crv) continue;
        (closed ? r->closed_ok : r->open_ok) = 1;
        double cd[2], P[3], S[3];
        nk_domain(crv, cd);
        for (int i = 0; i <= 20; i++) {
            nk_eval1_0(cd[0] + (cd[1] - cd[0]) * i / 20, crv, P);
            r->max_z = std::fmax(r->max_z, std::fabs(P[2]));
        }
        if (!closed) {
            nk_eval1_0(cd[0], crv, P);
            nk_eval2_0(uv[0], uv[1], face->srf, S);
            r->end_error = std::sqrt((P[0] - S[0]) * (P[0] - S[0]) + (P[1] - S[1]) * (P[1] - S[1]));
        }
        nk_free((void**)&crv);
    }
    NK_CURVE* none = SketchCurveOnSurface(uv.data(), 2, 0, 0, 0, face);
    r->too_few = none != nullptr;
    nk_free((void**)&none);
}

}  // namespace

// The fit of a sketch on a face: a curve on the plane face (z = 0) from
// the first parameter point, open or closed; too few points make none.
TEST(SketchScript, CurveOnAPlaneFace)
{
    OnFace r;
    Scene after;  // looked at so that the model counts as saved
    const std::string out =
        zktest::PlayScript({T("Plane"), T("0,0,0"), T("10,10,0"), In(SketchOnTheFace, &r), In(Look, &after)});
    EXPECT_TRUE(r.open_ok) << out;
    EXPECT_TRUE(r.closed_ok) << out;
    EXPECT_FALSE(r.too_few);
    EXPECT_LT(r.max_z, 0.01);
    EXPECT_LT(r.end_error, 0.05);
}

}  // namespace sketch_script_test
