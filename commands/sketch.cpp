// sketch.cpp: curves from freehand strokes and geometry from the depth
// buffer of the last shaded rendering: "CurveSketch" (a stroke on the
// construction plane), "ZBufferSketch" (the 3-D points under a stroke),
// "ZBufferPoints" (points on a grid sampled from the depth buffer) and
// "ZBufferSrf" (a cubic surface through such a grid). A stroke is captured
// with a message loop of its own: a point is kept once it is at least the
// spacing away from the last one kept.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "app/app.h"
#include "commands/commands.h"
#include "display/display.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"
#include "platform/gdi.h"
#include "platform/win.h"

namespace {

const double kStrokeSpacing = 10.0;  // pixels between kept stroke points
const int kGridStep = 10;            // pixels between depth samples

struct Stroke {
    std::vector<double> xy;  // window x, y pairs
    int count() const { return int(xy.size() / 2); }
};

// Looks at typed text after a dispatched message: "c" or "close" asks for
// a closed curve; other tokens are used up.
void TakeTypedClose(int* closed)
{
    while (PendingCommandText()[0]) {
        char token[TOKEN_SIZE];
        NextToken(token);
        if (!token[0]) break;
        if (strcasecmp(token, "c") == 0 || strcasecmp(token, "close") == 0) *closed = 1;
    }
}

// The stroke's capture; closed (may be null) is set by C or "close". 1 with
// at least three points, else 0 (Esc, quit, or too few points).
int CaptureStroke(Stroke* stroke, double spacing, Viewport** out_vp, int* closed)
{
    EraseFeedback();
    MSG msg;
    HWND window = nullptr;
    for (;;) {
        if (GetMessage(&msg, nullptr, 0, 0) <= 0) {
            PostQuitMessage(int(msg.wParam));
            return 0;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            UpdateDisplay();
            return 0;
        }
        if (msg.message == WM_LBUTTONDOWN && IsViewportWindow(msg.hwnd)) {
            window = msg.hwnd;
            break;
        }
        if (msg.message == WM_RBUTTONDOWN) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (closed) TakeTypedClose(closed);
    }
    Viewport* vp = ViewportOfWindow(window);
    if (!vp) return 0;
    SetActiveViewport(vp);
    *out_vp = vp;
    stroke->xy = {double(GET_X_LPARAM(msg.lParam)), double(GET_Y_LPARAM(msg.lParam))};
    HGDIOBJ oldpen = SelectObject(vp->hdc, GetCurrentLayerPen());
    HGDIOBJ oldbrush = SelectObject(vp->hdc, GetStockObject(WHITE_BRUSH));
    DrawWindowSquare(vp, int(stroke->xy[0]), int(stroke->xy[1]), 2);
    SetCapture(window);
    int result = 1;
    for (;;) {
        if (GetMessage(&msg, nullptr, 0, 0) <= 0) {
            PostQuitMessage(int(msg.wParam));
            result = 0;
            break;
        }
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == window) {
            const double x = GET_X_LPARAM(msg.lParam), y = GET_Y_LPARAM(msg.lParam);
            const double* last = &stroke->xy[stroke->xy.size() - 2];
            if (std::hypot(x - last[0], y - last[1]) >= spacing) {
                stroke->xy.push_back(x);
                stroke->xy.push_back(y);
                DrawWindowSquare(vp, int(x), int(y), 2);
            }
            continue;
        }
        if (msg.message == WM_LBUTTONUP && msg.hwnd == window) break;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            result = 0;
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == 67 && closed) {
            *closed = 1;
            break;
        }
        if (msg.message == WM_RBUTTONDOWN) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    SelectObject(vp->hdc, oldpen);
    SelectObject(vp->hdc, oldbrush);
    ReleaseCapture();
    if (!result || stroke->count() < 3) {
        UpdateDisplay();
        return 0;
    }
    return 1;
}

// The fit of the sketches: tolerance the summed distances between
// consecutive points over the count and over 3; 1 when a curve was added.
int FitAndAdd(const double* pts, int count, int closed)
{
    double sum = 0;
    for (int i = 1; i < count; i++) {
        const double* a = pts + 3 * (i - 1);
        const double* b = pts + 3 * i;
        sum += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                         (b[2] - a[2]) * (b[2] - a[2]));
    }
    const double tolerance = sum / count / 3;
    if (!(tolerance > 0) || !std::isfinite(tolerance)) return 0;
    HR_Nurb* curve = nullptr;
    if (HR_ConvertPointsToNK_CURVE(3, count, pts, tolerance, closed, nullptr, nullptr, 2, &curve) !=
            HR_SUCCESS ||
        !curve)
        return 0;
    const int added = AddNurbToScene(curve);
    free(curve->cv);
    free(curve->knot);
    free(curve);
    return added ? 1 : 0;
}

bool HasDepth(const double* p)
{
    return !(p[0] == DBL_MAX && p[1] == DBL_MAX && p[2] == DBL_MAX);
}

}  // namespace

int SketchScreenStroke(List* out, double spacing, Viewport** vp)
{
    Stroke stroke;
    if (!CaptureStroke(&stroke, spacing, vp, nullptr)) return 0;
    InitList(out, 2 * sizeof(double), 100);
    for (int i = 0; i < stroke.count(); i++)
        if (!AddToList(out, &stroke.xy[2 * size_t(i)])) {
            FreeList(out);
            return 0;
        }
    return 1;
}

int PickDepthGrid(int step, Viewport** vp, double** points, int* nx, int* ny)
{
    *points = nullptr;
    double a[2], b[2];
    if (PickViewportPixel("Choose first corner", nullptr, vp, a) != 0 || !*vp) return 0;
    ShowPrompt("Choose other corner: ");
    int mode = 0;
    if (DragSelectionRect(*vp, a, b, &mode) != 0) return 0;
    if (std::fabs(b[0] - a[0]) < 2 || std::fabs(b[1] - a[1]) < 2) return 0;
    return GetDepthGrid(*vp, a, b, step, points, nx, ny, 0);
}

int CurveSketchCommand(void)
{
    ConsolePrint("Click and hold down the left mouse button to sketch a curve.\n");
    ConsolePrint("Type C for a closed curve.\n");
    int closed = 0;
    Stroke stroke;
    Viewport* vp = nullptr;
    if (!CaptureStroke(&stroke, kStrokeSpacing, &vp, &closed)) return 0;
    std::vector<double> pts(3 * size_t(stroke.count()));
    for (int i = 0; i < stroke.count(); i++)
        if (ScreenToCplane(&pts[3 * size_t(i)], &stroke.xy[2 * size_t(i)], vp) != 0) {
            ConsolePrint("Unable to construct a curve there.\n");
            return 0;
        }
    return FitAndAdd(pts.data(), stroke.count(), closed);
}

int ZBufferSketchCommand(void)
{
    ConsolePrint("Click and hold down the left mouse button to sketch a curve. Do a qrender first.\n");
    Stroke stroke;
    Viewport* vp = nullptr;
    if (!CaptureStroke(&stroke, kStrokeSpacing, &vp, nullptr)) return 0;
    std::vector<double> run;
    auto finish = [&]() {
        if (run.size() >= 9) FitAndAdd(run.data(), int(run.size() / 3), 0);
        run.clear();
    };
    for (int i = 0; i < stroke.count(); i++) {
        double s[2] = {stroke.xy[2 * size_t(i)], stroke.xy[2 * size_t(i) + 1]};
        FlipScreenPoint(vp, s);
        double p[3];
        if (GetDepthPoint(vp, RoundToInt(s[0]), RoundToInt(s[1]), p))
            run.insert(run.end(), p, p + 3);
        else
            finish();
    }
    finish();
    UpdateDisplay();
    return 1;
}

int ZBufferPointsCommand(void)
{
    Viewport* vp = nullptr;
    double* grid = nullptr;
    int nx = 0, ny = 0;
    if (!PickDepthGrid(kGridStep, &vp, &grid, &nx, &ny)) return 0;
    for (int i = 0; i < nx * ny; i++) {
        const double* p = grid + 3 * size_t(i);
        if (!HasDepth(p)) continue;
        Header* h = NewPointObject(p);
        if (!h) break;
        CreateHeader(h);
        RegenObjectDisplayLists(h);
        DrawObjectInAllViewports(h);
    }
    free(grid);
    UpdateDisplay();
    return 1;
}

int ZBufferSrfCommand(void)
{
    Viewport* vp = nullptr;
    double* grid = nullptr;
    int nx = 0, ny = 0;
    if (!PickDepthGrid(kGridStep, &vp, &grid, &nx, &ny)) return 0;
    // The order-4 surface needs four samples each way, every one with depth.
    bool whole = nx >= 4 && ny >= 4;
    for (int i = 0; whole && i < nx * ny; i++) whole = HasDepth(grid + 3 * size_t(i));
    if (!whole) {
        free(grid);
        return 0;
    }
    HR_NurbSrf srf = {};
    srf.dim = 3;
    srf.is_rat = 0;
    srf.order[0] = srf.order[1] = 4;
    srf.cv_count[0] = nx;
    srf.cv_count[1] = ny;
    int result = 0;
    if (AllocNurbSrf(&srf)) {
        for (int r = 0; r < ny; r++)
            for (int c = 0; c < nx; c++)
                memcpy(srf.cv + 3 * (size_t(c) * size_t(ny) + size_t(r)),
                       grid + 3 * (size_t(r) * size_t(nx) + size_t(c)), 3 * sizeof(double));
        MakeUniformClampedKnots(srf.knot[0], 4, nx);
        MakeUniformClampedKnots(srf.knot[1], 4, ny);
        NK_SURFACE* surface = nullptr;
        if (HR_ConvertNurbSrfToNK_SURFACE(&srf, &surface) == HR_SUCCESS && surface)
            result = AddToScene(surface) ? 1 : 0;
        FreeNurbSrf(&srf);
    }
    free(grid);
    return result;
}
