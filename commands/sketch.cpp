// sketch.cpp: curves from freehand strokes and geometry from the depth
// buffer of the last shaded rendering: "CurveSketch" (a stroke on the
// construction plane), "ZBufferSketch" (the 3-D points under a stroke),
// "ZBufferPoints" (points on a grid sampled from the depth buffer) and
// "ZBufferSrf" (a cubic surface through such a grid), and "CurveSketchSrf"
// (curves on a face's surface under a stroke). A stroke is captured
// with a message loop of its own: a point is kept once it is at least the
// spacing away from the last one kept.
#include <algorithm>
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
#include "kernel/nk.h"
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
// a closed curve (where closed is given), a transparent command runs, and
// "!" or another command's name ends the wait (true; the name runs once
// the command has ended); any other word is said to be of no use.
bool TakeTypedWords(int* closed)
{
    while (PendingCommandText()[0]) {
        char token[TOKEN_SIZE];
        NextToken(token);
        if (!token[0]) break;
        if (strcmp(token, "!") == 0) return true;
        if (closed && (strcasecmp(token, "c") == 0 || strcasecmp(token, "close") == 0))
            *closed = 1;
        else if (OfferTypedToken(token, 1) == 2)
            return true;
    }
    return false;
}

// The stroke's capture; closed (may be null) is set by C or "close". 1 with
// at least three points, else 0 (Esc, quit, or too few points).
int CaptureStroke(Stroke* stroke, double spacing, Viewport** out_vp, int* closed,
                  bool dispatch_right = false)
{
    if (IsCommandEnding()) return 0;
    EraseFeedback();
    MSG msg;
    HWND window = nullptr;
    for (;;) {
        if (GetMessage(&msg, nullptr, 0, 0) <= 0) {
            PostQuitMessage(int(msg.wParam));
            return 0;
        }
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || TakeCloseAsCancel(&msg)) {
            UpdateDisplay();
            return 0;
        }
        if (msg.message == WM_LBUTTONDOWN && IsViewportWindow(msg.hwnd)) {
            window = msg.hwnd;
            break;
        }
        if (msg.message == WM_RBUTTONDOWN && !dispatch_right) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (TakeTypedWords(closed)) {
            UpdateDisplay();
            return 0;
        }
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
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || TakeCloseAsCancel(&msg)) {
            result = 0;
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == 67 && closed) {
            *closed = 1;
            break;
        }
        if (msg.message == WM_RBUTTONDOWN && !dispatch_right) continue;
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

// The fit of a run of parameter points on the face: tolerance the summed
// distances over count - 1 and over 3; points within 1e-4 of the next in
// both coordinates merged (the last kept); the 2-D fit's 3-D curve on the
// surface. Null with fewer than three points left or a failed fit.
NK_CURVE* FitOnFace(const double* uv, int count, int closed, NK_FACE* face)
{
    if (count < 3) return nullptr;
    double sum = 0;
    for (int i = 1; i < count; i++)
        sum += std::hypot(uv[2 * i] - uv[2 * i - 2], uv[2 * i + 1] - uv[2 * i - 1]);
    const double tolerance = sum / (count - 1) / 3;
    std::vector<double> kept;
    for (int i = 0; i < count; i++) {
        const double* p = uv + 2 * i;
        if (i + 1 < count && std::fabs(p[2] - p[0]) < 1e-4 && std::fabs(p[3] - p[1]) < 1e-4) continue;
        kept.insert(kept.end(), p, p + 2);
    }
    if (kept.size() < 6 || !(tolerance > 0)) return nullptr;
    HR_Nurb* nurb = nullptr;
    if (HR_ConvertPointsToNK_CURVE(2, int(kept.size() / 2), kept.data(), tolerance, closed, nullptr,
                                   nullptr, 2, &nurb) != HR_SUCCESS ||
        !nurb)
        return nullptr;
    NK_SPLINE* pcrv = NurbToNkSpline(nurb);
    free(nurb->cv);
    free(nurb->knot);
    free(nurb);
    double dom[2];
    NK_SPLINE* crv = nullptr;
    if (pcrv && nk_domain(pcrv, dom) >= 0)
        nk_fit_edge(pcrv, face->srf, dom[0], nullptr, nullptr, dom[1], nullptr, nullptr, 0.01, 6, &crv);
    nk_free((void**)&pcrv);
    return crv ? nk_bs_to_crv(crv) : nullptr;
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

NK_CURVE* SketchCurveOnSurface(const double* uv, int count, int closed, int extend_start,
                               int extend_end, NK_FACE* face)
{
    NK_CURVE* crv = FitOnFace(uv, count, closed, face);
    if (!crv || closed || (!extend_start && !extend_end)) return crv;
    // Extended to the face's boundary, then fitted again through the
    // parameter points of the new ends and the given points.
    for (int end = 0; end < 2; end++) {
        if (!(end ? extend_end : extend_start)) continue;
        if (nk_crv_ext_to_fbnd(face, &crv, end, 0.01, 0.001, nullptr) != 0 || !crv) {
            nk_free((void**)&crv);
            return nullptr;
        }
    }
    std::vector<double> list;
    double P[3], q[2] = {0, 0};
    if (extend_start) {
        if (nk_ob_start_pt(crv, P) < 0 || nk_srf_pt_param(face->srf, P, 0, q) < 0) {
            nk_free((void**)&crv);
            return nullptr;
        }
        list.insert(list.end(), q, q + 2);
    }
    list.insert(list.end(), uv, uv + 2 * size_t(count));
    if (extend_end) {
        if (nk_ob_end_pt(crv, P) < 0 || nk_srf_pt_param(face->srf, P, 0, q) < 0) {
            nk_free((void**)&crv);
            return nullptr;
        }
        list.insert(list.end(), q, q + 2);
    }
    nk_free((void**)&crv);
    return FitOnFace(list.data(), int(list.size() / 2), 0, face);
}

int CurveSketchSrfCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose a face to sketch on";
    go.kind = 8;
    if (GetObj(&go) != GP_POINT || !go.object) return 0;
    NK_FACE* face = (NK_FACE*)go.object;
    ConsolePrint("Click and hold down the left mouse button to sketch a curve.\n");
    ConsolePrint("Type C for a closed curve.\n");
    int closed = 0;
    Stroke stroke;
    Viewport* vp = nullptr;
    const int got = CaptureStroke(&stroke, kStrokeSpacing, &vp, &closed, true);
    HighlightNkObject(face, 0);
    ClearAllHighlights();
    if (!got) return 0;
    // Each stroke point's line of sight against the face's surface.
    const int n = stroke.count();
    std::vector<double> uv(2 * size_t(n));
    std::vector<char> hit(size_t(n), 0);
    void* ray = nullptr;
    if (nk_srf_ray_new(face->srf, &ray) != 0) return 0;
    for (int i = 0; i < n; i++) {
        LineSpec line;
        ScreenToWorldLine(&stroke.xy[2 * size_t(i)], vp, &line);
        NormalizeVector(line.dir);
        double t;
        hit[size_t(i)] = nk_srf_ray_hit(line.point, line.dir, 0, ray, &t, &uv[2 * size_t(i)], nullptr) == 1;
    }
    nk_srf_ray_free(&ray);
    if (std::count(hit.begin(), hit.end(), 1) == n) {
        NK_CURVE* crv = SketchCurveOnSurface(uv.data(), n, closed, 0, 0, face);
        if (!crv) return 0;
        return AddToScene(crv) ? 1 : 0;
    }
    if (closed) {
        ConsolePrint("Can't make a closed curve unless all points are on the surface.\n");
        return 0;
    }
    // Each run of more than two hits, extended where the stroke left the face.
    for (int i = 0; i < n;) {
        if (!hit[size_t(i)]) {
            i++;
            continue;
        }
        int j = i;
        while (j < n && hit[size_t(j)]) j++;
        if (j - i > 2) {
            NK_CURVE* crv = SketchCurveOnSurface(&uv[2 * size_t(i)], j - i, 0, i > 0, j < n, face);
            if (!crv) {
                ConsolePrint("Error determining start and end.\n");
                break;
            }
            Header* h = NewNkObject(crv);
            if (h) {
                CreateHeader(h);
                RegenObjectDisplayLists(h);
                DrawObjectInAllViewports(h);
            }
        }
        i = j;
    }
    UpdateDisplay();
    return 0;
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
