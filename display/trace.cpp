// trace.cpp: the trace picture behind a viewport: made as display-palette
// greys from a loaded picture, stretched into the back buffer when the view
// looks straight at its world rectangle, else drawn as its outline.
#include "app/command.h"
#include "app/getpoint.h"
#include "app/pump.h"
#include "display/display.h"
#include "platform/gdi.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Prepares, draws and edits the grey picture that lies behind a viewport's wireframe. The viewport
// owns the picture and its row table, and places them by a world rectangle, traceframe.
// DrawTraceBitmap must run before DrawTraceOutline, because the outline appears when the
// tracedrawn flag says the picture did not. The commands collect points first and change the
// viewport after the last one is accepted, then redraw it and mark the document modified. While
// points are picked, feedback callbacks work on a copy of the rectangle.
static void CopyPoint(double* to, const double* from)
{
    std::memcpy(to, from, 3 * sizeof(double));
}

static double Dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Returns a new 8-bit picture and, through rows, its row table. The caller owns both and releases
// them with std::free. On failure both are null; the source is not changed or freed.
DIB* MakeTracePicture(const DIB* source, uint8_t*** rows)
{
    *rows = nullptr;
    if (!source)
        return nullptr;
    DIB* trace = CreateDIB(source->biWidth, source->biHeight, 8);
    uint8_t** trows = trace ? CreateDIBRowTable(trace) : nullptr;
    uint8_t** srows = trows ? CreateDIBRowTable(const_cast<DIB*>(source)) : nullptr;
    // Each step above runs only if the one before succeeded, so this one test covers all three.
    // Freeing a null pointer does nothing.
    if (!srows) {
        std::free(trows);
        std::free(trace);
        return nullptr;
    }
    SetDIBDisplayColors(trace);
    if (source->biBitCount == 24)
        GrayScaleDIB(source, srows, trace, trows);
    else
        DIBToGrayIndices(source, srows, trace, trows);
    std::free(srows);
    *rows = trows;
    return trace;
}

// Projects the four corners in window orientation (y down); 0 when one
// fails.
static int ProjectTraceCorners(const Viewport* vp, double corners[4][3], double out[4][2])
{
    GetRectangleCorners(&vp->traceframe, &corners[0][0]);
    ScreenYSign = -1;
    int ok = 1;
    for (int i = 0; i < 4 && ok; i++)
        ok = ProjectWorldPoint(corners[i], out[i], vp);
    // Runs even when a corner fails, because the sign is shared by all projections.
    ResetScreenYSign();
    return ok;
}

// Tells whether the picture can be drawn by a plain stretch: the view must look along its normal
// and its edges must lie upright on screen.
int IsTraceFaceOn(Viewport* vp)
{
    const AxisFrame frame = {{vp->traceframe.origin[0], vp->traceframe.origin[1],
                              vp->traceframe.origin[2]},
                             {vp->traceframe.dir1[0], vp->traceframe.dir1[1],
                              vp->traceframe.dir1[2]},
                             {vp->traceframe.dir2[0], vp->traceframe.dir2[1],
                              vp->traceframe.dir2[2]}};
    double normal[3];
    if (!GetFrameZAxis(&frame, normal))
        return 0;
    const double back[3] = {-vp->zdir[0], -vp->zdir[1], -vp->zdir[2]};
    // A cosine of 0.99 allows a tilt of about 8 degrees; the corner test below is stricter about
    // the outline.
    if (GetClampedDot(normal, back) < 0.99)
        return 0;
    double corners[4][3], p[4][2];
    if (!ProjectTraceCorners(vp, corners, p))
        return 0;
    const double x0 = p[0][0], y0 = p[0][1], x1 = p[1][0], y1 = p[1][1];
    const double x2 = p[2][0], y2 = p[2][1], x3 = p[3][0], y3 = p[3][1];
    // With y down, corner 3 must be top left, 2 top right, 1 bottom right and 0 bottom left, with
    // matching edges within one pixel. (100,400), (500,400), (500,100), (100,100) passes; a
    // mirrored or quarter-turned picture does not.
    return x3 <= x2 && x3 <= x1 && x0 <= x2 && y3 <= y0 && y3 <= y1 && y2 <= y0 && y2 <= y1 &&
           std::fabs(x3 - x0) <= 1 && std::fabs(x2 - x1) <= 1 && std::fabs(y3 - y2) <= 1 &&
           std::fabs(y0 - y1) <= 1;
}

// Returns 0 only when stop asks to break off. All other exits return 1, also when nothing was
// drawn; tracedrawn tells the difference.
int DrawTraceBitmap(Viewport* vp, InterruptTest stop)
{
    // Cleared first, so that whichever way the function leaves early, DrawTraceOutline draws in
    // place of the picture.
    vp->tracedrawn = 0;
    if (!vp->trace || !vp->tracerows || !vp->rows || !vp->dibheader || !IsTraceFaceOn(vp))
        return 1;
    double corners[4][3], p[4][2];
    GetRectangleCorners(&vp->traceframe, &corners[0][0]);
    WorldBox box;
    ComputeWorldBox(&corners[0][0], 4, &box);
    if (ClipBoxToViewport(vp, &box) == 2)
        return 1;
    if (!ProjectTraceCorners(vp, corners, p))
        return 1;
    const double X3 = p[3][0], Y3 = p[3][1], X1 = p[1][0], Y1 = p[1][1];
    const int W = vp->width, H = vp->height;
    const int tw = vp->trace->biWidth, th = vp->trace->biHeight;
    // The picture is treated as an exact rectangle spanned by corners 3 and 1; the skew of up to a
    // pixel that IsTraceFaceOn accepts is ignored.
    const double top[4] = {X3, Y3, X1, Y3}, left[4] = {X3, Y3, X3, Y1};
    double a0, a1, b0, b1;
    if (!ClipSegmentX(top, 0, W - 1, &a0, &a1) || !ClipSegmentY(left, 0, H - 1, &b0, &b1))
        return 1;
    // The same fractions cut source and target, which keeps the picture in place when it is partly
    // off screen. For a picture 401 pixels wide from x = -100 to 300, a0 is 0.25: the source
    // starts at column 100 and the target at pixel 0.
    DIBRectD source = {(tw - 1) * a0, (th - 1) * b0, (tw - 1) * a1, (th - 1) * b1};
    DIBRect target = {RoundToInt(X3 + (X1 - X3) * a0), RoundToInt(Y3 + (Y1 - Y3) * b0),
                      RoundToInt(X3 + (X1 - X3) * a1), RoundToInt(Y3 + (Y1 - Y3) * b1)};
    FlipDIBRectD(vp->trace, &source);
    if (ScreenYSign > 0)
        FlipDIBRect(vp->dibheader, &target);
    // The stretch gets these rectangles as pixel positions in both pictures, so one that is out of
    // range or reversed ends the drawing here.
    if (!(source.left >= 0 && source.left < tw && source.right >= 0 && source.right < tw &&
          source.top >= 0 && source.top < th && source.bottom >= 0 && source.bottom < th &&
          source.left <= source.right && source.top <= source.bottom)) {
        ConsolePrint("New Error\n");
        return 1;
    }
    if (target.left < 0 || target.left > W - 1) {
        ConsolePrint("target.left out of bounds\n");
        return 1;
    }
    if (target.right < 0 || target.right > W - 1) {
        ConsolePrint("target.right %d out of bounds   viewptr->width = %d\n", int(target.right), W);
        return 1;
    }
    if (target.top < 0 || target.top > H - 1) {
        ConsolePrint("target.top out of bounds\n");
        return 1;
    }
    if (target.bottom < 0 || target.bottom > H - 1) {
        ConsolePrint("target.bottom out of bounds\n");
        return 1;
    }
    if (target.right < target.left) {
        ConsolePrint("target.left > target.right\n");
        return 1;
    }
    if (target.bottom < target.top) {
        ConsolePrint("target.top > target.bottom\n");
        return 1;
    }
    // Stored before the interrupt test, so the two rectangles can be set while tracedrawn is still
    // 0.
    vp->tracesource = source;
    vp->tracetarget = target;
    if (stop && stop())
        return 0;
    vp->tracedrawn = 1;
    if (ScreenYSign < 0)
        InvertStretchDIB(vp->trace, vp->tracerows, vp->dibheader, vp->rows, &source, &target);
    else
        StretchDIB(vp->trace, vp->tracerows, vp->dibheader, vp->rows, &source, &target);
    return 1;
}

void DrawTraceOutline(Viewport* vp)
{
    if (!vp->trace || vp->tracedrawn)
        return;
    double c[4][3];
    GetRectangleCorners(&vp->traceframe, &c[0][0]);
    SetDrawColor(255);
    DrawPlaneRect(vp, &vp->traceframe, 1);
    for (int i = 0; i < 2; i++) {
        // Joins corner 0 to 2 and corner 1 to 3.
        WorldSegment diagonal = {{c[i][0], c[i][1], c[i][2]},
                                 {c[i + 2][0], c[i + 2][1], c[i + 2][2]}};
        DrawWorldLine(vp, &diagonal, 1);
    }
}

// Sets both lengths of rect from a picked opposite corner. The pick decides the width and the
// side; the height follows from the picture's proportions. A refusal returns 0 and leaves rect as
// it was.
int SetTraceCorner(RectangleSpec* rect, const DIB* picture, const double* point)
{
    if (!picture || PointsEqual(point, rect->origin))
        return 0;
    const AxisFrame frame = {{rect->origin[0], rect->origin[1], rect->origin[2]},
                             {rect->dir1[0], rect->dir1[1], rect->dir1[2]},
                             {rect->dir2[0], rect->dir2[1], rect->dir2[2]}};
    double normal[3];
    if (!GetFrameZAxis(&frame, normal))
        return 0;
    const double d[3] = {point[0] - rect->origin[0], point[1] - rect->origin[1],
                         point[2] - rect->origin[2]};
    // The point must lie in the rectangle's plane, since the lengths below could not express an
    // offset from it.
    if (std::fabs(Dot(d, normal)) > 1e-6)
        return 0;
    // Unit copies, so that the dot products are distances even if the stored directions have
    // another length.
    double u1[3] = {rect->dir1[0], rect->dir1[1], rect->dir1[2]};
    double u2[3] = {rect->dir2[0], rect->dir2[1], rect->dir2[2]};
    if (!NormalizeVector(u1) || !NormalizeVector(u2))
        return 0;
    const double dx = Dot(d, u1), dy = Dot(d, u2);
    const double s = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    rect->len1 = dx;
    // For a picture of 800 x 600, dx = 4 and dy = -1 give len1 = 4 and len2 = -3: only the sign of
    // dy is used.
    rect->len2 = std::fabs(dx * picture->biHeight / picture->biWidth) * s;
    return 1;
}

// ----- Commands -------------------------------------------------------------

// The rectangle of a preview with its diagonals, lines and points.
struct TracePreview {
    RectangleSpec rect;
    // 0 makes ShowTracePreview erase the feedback instead of drawing it.
    int valid;
    int lines;          // segments in line
    WorldSegment line[2];
    int points;         // points in point
    double point[3][3];
    double cursor[3];
};

static int DrawTracePreview(Viewport* vp, void* data)
{
    // Gives up before anything is selected into the device context, so there is nothing to
    // restore.
    if (MouseInterrupt())
        return 0;
    const TracePreview* p = static_cast<const TracePreview*>(data);
    // Trace previews draw in the black stock pen and white stock brush,
    // whatever the current layer's pen is.
    HGDIOBJ old_pen = SelectObject(vp->hdc, GetStockObject(BLACK_PEN));
    HGDIOBJ old_brush = SelectObject(vp->hdc, GetStockObject(WHITE_BRUSH));
    DrawPlaneRect(vp, &p->rect, DRAW_WINDOW);
    double c[4][3];
    GetRectangleCorners(&p->rect, &c[0][0]);
    for (int i = 0; i < 2; i++) {
        WorldSegment diagonal = {{c[i][0], c[i][1], c[i][2]},
                                 {c[i + 2][0], c[i + 2][1], c[i + 2][2]}};
        DrawWorldLine(vp, &diagonal, DRAW_WINDOW);
    }
    for (int i = 0; i < p->lines; i++)
        DrawWorldLine(vp, &p->line[i], DRAW_WINDOW);
    for (int i = 0; i < p->points; i++)
        DrawWorldPoint(vp, p->point[i], DRAW_WINDOW);
    DrawCursorMarker(vp, p->cursor);
    // The former pen and brush go back because the context is used after this call. Stock objects
    // need no deletion.
    SelectObject(vp->hdc, old_pen);
    SelectObject(vp->hdc, old_brush);
    return 1;
}

static void ShowTracePreview(GETPOINT* gp, TracePreview* p)
{
    CopyPoint(p->cursor, gp->point);
    if (p->valid)
        DrawFeedback(gp->viewport, DrawTracePreview, p);
    else
        EraseFeedback();
}

// What the second-corner callback gets through gp->user_data. The picture is borrowed:
// TraceBitmapCommand keeps ownership.
struct PlaceTrace {
    TracePreview preview;
    const DIB* picture;
};

static void SecondCornerFeedback(GETPOINT* gp)
{
    PlaceTrace* t = static_cast<PlaceTrace*>(gp->user_data);
    // The same function judges the final pick, so the preview shows the rectangle a click would
    // give.
    t->preview.valid = SetTraceCorner(&t->preview.rect, t->picture, gp->point);
    ShowTracePreview(gp, &t->preview);
}

int TraceBitmapCommand()
{
    char path[512] = "";
    DIB* loaded = ChooseAndReadBitmap("Choose a bitmap to trace", nullptr, path);
    if (!loaded)
        return 0;
    CopyDIBToClipboard(loaded);
    uint8_t** rows = nullptr;
    DIB* trace = MakeTracePicture(loaded, &rows);
    // The grey picture is a separate copy, so the loaded one can go whether or not the conversion
    // worked.
    std::free(loaded);
    if (!trace) {
        ConsolePrint("unable to allocate bitmap.\n");
        return 0;
    }
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 1;
    gp.prompt = "Choose first corner";
    // Null when the user cancels. In that case placed stays 0, and the code that uses vp further
    // down is not reached.
    Viewport* vp = GetPoint(&gp) == GP_POINT ? gp.viewport : nullptr;
    int placed = 0;
    PlaceTrace t = {};
    if (vp) {
        t.picture = trace;
        CopyPoint(t.preview.rect.origin, gp.point);
        // The picture lies in the construction plane of the viewport where the first corner was
        // picked.
        CopyPoint(t.preview.rect.dir1, vp->cplane.x);
        CopyPoint(t.preview.rect.dir2, vp->cplane.y);
        t.preview.points = 1;
        CopyPoint(t.preview.point[0], gp.point);
        // Resets the request for the second pick; the viewport and first corner were saved before.
        InitGetPoint(&gp);
        gp.mode = 6;
        gp.plane = vp->cplane;
        gp.prompt = "Choose second corner";
        gp.draw_callback = SecondCornerFeedback;
        gp.user_data = &t;
        placed = GetPoint(&gp) == GP_POINT && SetTraceCorner(&t.preview.rect, trace, gp.point);
    }
    // On a cancel or a refused corner the new picture is released and the viewport keeps its
    // former trace.
    if (!placed) {
        std::free(rows);
        std::free(trace);
        return 0;
    }
    // The lengths can be negative here, after a drag against the plane's x or y direction.
    NormalizeRectangle(&t.preview.rect);
    vp->traceframe = t.preview.rect;
    // The old picture is freed only now that the new one is certain. From here on the viewport
    // owns trace and rows.
    std::free(vp->trace);
    std::free(vp->tracerows);
    vp->trace = trace;
    vp->tracerows = rows;
    std::snprintf(vp->tracepath, sizeof vp->tracepath, "%s", path);
    RegenViewport(vp);
    DocumentModified = 1;
    return 1;
}

struct MoveTraceInput {
    Viewport* vp;
    TracePreview preview;
    double base[3];
};

// The typed words corner1 .. corner4 (any case) stand for the corners.
static int TraceCornerWord(GETPOINT* gp)
{
    const MoveTraceInput* m = static_cast<const MoveTraceInput*>(gp->user_data);
    // Six letters and one digit.
    if (!gp->string || std::strlen(gp->string) != 7)
        return 0;
    static const char word[] = "corner";
    for (int i = 0; i < 6; i++)
        if (std::tolower(static_cast<unsigned char>(gp->string[i])) != word[i])
            return 0;
    // Corner numbers are typed from 1: "corner3" gives index 2, while "corner0" and "corner5" are
    // refused.
    const int n = gp->string[6] - '1';
    if (n < 0 || n > 3)
        return 0;
    double c[4][3];
    GetRectangleCorners(&m->vp->traceframe, &c[0][0]);
    CopyPoint(gp->point, c[n]);
    return 1;
}

static void MoveTraceFeedback(GETPOINT* gp)
{
    MoveTraceInput* m = static_cast<MoveTraceInput*>(gp->user_data);
    // Starts again from the viewport's rectangle at each call, so the offsets of successive mouse
    // positions do not add up. With base (1,1,0) and cursor (4,1,0) the origin moves by 3 in x.
    m->preview.rect = m->vp->traceframe;
    for (int k = 0; k < 3; k++)
        m->preview.rect.origin[k] += gp->point[k] - m->base[k];
    m->preview.lines = 1;
    CopyPoint(m->preview.line[0].p0, m->base);
    CopyPoint(m->preview.line[0].p1, gp->point);
    m->preview.points = 1;
    CopyPoint(m->preview.point[0], m->base);
    m->preview.valid = 1;
    ShowTracePreview(gp, &m->preview);
}

static int AskTracePoint(GETPOINT* gp, MoveTraceInput* m, double* out)
{
    // Set here for both picks, because MoveTraceCommand calls InitGetPoint before each of them.
    gp->string_callback = TraceCornerWord;
    gp->user_data = m;
    const int r = GetPoint(gp);
    // A typed corner word counts like a pick, since TraceCornerWord has put the corner into
    // gp->point.
    if (r != GP_POINT && r != GP_STRING)
        return 0;
    CopyPoint(out, gp->point);
    return 1;
}

int MoveTraceCommand()
{
    Viewport* vp = ActiveViewport;
    if (!vp || !vp->trace)
        return 0;
    MoveTraceInput m = {};
    m.vp = vp;
    ConsolePrint("Pick Base Point:\n");
    GETPOINT gp;
    InitGetPoint(&gp);
    if (!AskTracePoint(&gp, &m, m.base))
        return 0;
    InitGetPoint(&gp);
    gp.has_base = 1;
    CopyPoint(gp.base, m.base);
    gp.draw_callback = MoveTraceFeedback;
    double to[3];
    if (!AskTracePoint(&gp, &m, to))
        return 0;
    // Directions and lengths stay, so the picture moves without turning or changing size.
    for (int k = 0; k < 3; k++)
        vp->traceframe.origin[k] += to[k] - m.base[k];
    RegenViewport(vp);
    DocumentModified = 1;
    return 1;
}

// Scales the rectangle about o: origin and both lengths follow.
static void ScaleTraceFrame(RectangleSpec* r, const double* o, double f)
{
    // About (0,0,0) with f = 1.5, an origin at (2,0,0) goes to (3,0,0) and a length of 4 becomes
    // 6.
    for (int k = 0; k < 3; k++)
        r->origin[k] = o[k] + (r->origin[k] - o[k]) * f;
    r->len1 *= f;
    r->len2 *= f;
}

// |r2 - o| / |r1 - o|, 0 when either is below 1e-6.
static double TraceScaleFactor(const double* o, const double* r1, const double* r2)
{
    // With r1 at distance 2 and r2 at distance 3 the factor is 1.5. The lower limit avoids a
    // division by almost zero, and the result 0 serves callers as the sign of refusal.
    const double a = PointDistance(o, r1), b = PointDistance(o, r2);
    return a >= 1e-6 && b >= 1e-6 ? b / a : 0;
}

struct ScaleTraceInput {
    TracePreview preview;
    const Viewport* vp;
    double o[3], r1[3];
};

static void ScaleTraceFeedback(GETPOINT* gp)
{
    ScaleTraceInput* s = static_cast<ScaleTraceInput*>(gp->user_data);
    const double f = TraceScaleFactor(s->o, s->r1, gp->point);
    // A factor of 0 collapses the copied rectangle below, but the preview is then erased and not
    // drawn.
    s->preview.valid = f > 0;
    s->preview.rect = s->vp->traceframe;
    ScaleTraceFrame(&s->preview.rect, s->o, f);
    s->preview.lines = 2;
    CopyPoint(s->preview.line[0].p0, s->o);
    CopyPoint(s->preview.line[0].p1, s->r1);
    CopyPoint(s->preview.line[1].p0, s->o);
    CopyPoint(s->preview.line[1].p1, gp->point);
    s->preview.points = 2;
    CopyPoint(s->preview.point[0], s->o);
    CopyPoint(s->preview.point[1], s->r1);
    ShowTracePreview(gp, &s->preview);
}

int ScaleTraceCommand()
{
    Viewport* vp = ActiveViewport;
    if (!vp || !vp->trace)
        return 0;
    // Two points of three coordinates: the fixed origin, then the first reference point.
    double pair[6];
    if (!GetTwoPointLine(pair, "Origin point", "First reference point"))
        return 0;
    ScaleTraceInput s = {};
    s.vp = vp;
    CopyPoint(s.o, pair);
    CopyPoint(s.r1, pair + 3);
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.has_base = 1;
    CopyPoint(gp.base, s.o);
    gp.prompt = "Second reference point";
    gp.draw_callback = ScaleTraceFeedback;
    gp.user_data = &s;
    if (GetPoint(&gp) != GP_POINT)
        return 0;
    const double f = TraceScaleFactor(s.o, s.r1, gp.point);
    // Refused before the viewport's rectangle is touched.
    if (f <= 0) {
        ConsolePrint("Invalid Scale Factor\n");
        return 0;
    }
    ScaleTraceFrame(&vp->traceframe, s.o, f);
    RegenViewport(vp);
    DocumentModified = 1;
    return 1;
}

// Moves and scales the rectangle so that the first picked point lands on the world origin and the
// other two end up one unit apart.
int AdjustBitmapCommand()
{
    Viewport* vp = ActiveViewport;
    if (!vp)
        return 0;
    static const char* const asks[3] = {"Pick the origin of the bitmap\n",
                                        "Pick the first scale reference point\n",
                                        "Pick the second scale reference point\n"};
    double p[3][3];
    for (int i = 0; i < 3; i++) {
        ConsolePrint("%s", asks[i]);
        GETPOINT gp;
        InitGetPoint(&gp);
        if (GetPoint(&gp) != GP_POINT)
            return 0;
        CopyPoint(p[i], gp.point);
    }
    const double d = PointDistance(p[1], p[2]);
    // Written this way round so that a distance that is not a number is refused too.
    if (!(d > 0)) {
        ConsolePrint("invalid - the 2 scaling points must not be identical\n");
        return 0;
    }
    // Checked before anything moves, so that a refusal changes nothing.
    const double x = GetVectorLength(vp->traceframe.dir1);
    if (x < 1e-6 || x * d < 1e-6) {
        ConsolePrint("Invalid Scale Factor\n");
        return 0;
    }
    // The shift must come before the scaling, which is about the world origin. With the pick at
    // (5,0,0), a rectangle origin at (7,0,0) and d = 4, the origin goes to (2,0,0) and then
    // (0.5,0,0), and a length of 8 becomes 2.
    for (int k = 0; k < 3; k++)
        vp->traceframe.origin[k] -= p[0][k];
    const double zero[3] = {0, 0, 0};
    ScaleTraceFrame(&vp->traceframe, zero, 1 / d);
    RegenViewport(vp);
    DocumentModified = 1;
    return 1;
}

int EndTraceCommand()
{
    Viewport* vp = ActiveViewport;
    if (!vp)
        return 0;
    std::free(vp->trace);
    std::free(vp->tracerows);
    // The pointers are cleared because drawing and the other commands take a null trace to mean
    // that there is no picture, and a later load frees them again.
    vp->trace = nullptr;
    vp->tracerows = nullptr;
    vp->tracepath[0] = '\0';
    RegenViewport(vp);
    DocumentModified = 1;
    return 1;
}
