// arc.cpp: circular arc input (centre, start and end or angle; three
// points; start, end and start direction), the arc previews, the kernel arc
// builder and the arc commands.
#include "commands/commands.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static const double DEGREE = 0.017453292519943295;

// ---- the preview of arc inputs --------------------------------------------------------

// An arc (drawn when `valid`), optional guide lines, markers at fixed
// points and the cursor marker.
struct ArcPreview {
    ArcSpec arc;
    int valid;
    WorldSegment line[2];
    int lines;
    double mark[2][3];
    int marks;
    double cursor[3];
};

static int DrawArcPreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const ArcPreview* p = (const ArcPreview*)data;
    if (p->valid) DrawArc(vp, &p->arc, DRAW_WINDOW);
    for (int i = 0; i < p->lines; i++) DrawWorldLine(vp, &p->line[i], DRAW_WINDOW);
    for (int i = 0; i < p->marks; i++) DrawWorldPoint(vp, p->mark[i], DRAW_WINDOW);
    DrawCursorMarker(vp, p->cursor);
    return 1;
}

static void ShowArcPreview(GETPOINT* gp, ArcPreview* p)
{
    CopyPoint3(p->cursor, gp->point);
    if (p->valid)
        DrawFeedback(gp->viewport, DrawArcPreview, p);
    else
        EraseFeedback();
}

// ---- centre, start and end ------------------------------------------------------------

// The end question's record: the arc fixed so far, the plane normal and the
// sweep sense kept from the cursor's moves.
struct ArcEndInput {
    ArcPreview p;
    double start[3];
    double x[3], y[3], normal[3];
    double radius;
    int last_quadrant;  // the last quadrant plus one; 0 before the first move
    int sense;          // +1, -1; 0 before the first move
};

// The arc about the centre from `start` to `end` counter-clockwise, or the
// other way round with a negative sense (swapping the two points).
static int ArcForSense(const ArcEndInput* in, const double* end, int sense, ArcSpec* arc)
{
    CopyPoint3(arc->circle.frame.origin, in->p.mark[0]);
    arc->circle.radius = in->radius;
    if (sense < 0) return ArcFromCenter(end, in->start, in->normal, arc);
    return ArcFromCenter(in->start, end, in->normal, arc);
}

static void ArcEndFeedback(GETPOINT* gp)
{
    ArcEndInput* in = (ArcEndInput*)gp->user_data;
    const double* c = in->p.mark[0];
    const int q = GetQuadrant(c, in->x, in->y, gp->point);
    if (in->last_quadrant == 0)
        in->sense = q <= 1 ? 1 : -1;
    else if (in->last_quadrant == 1 && q == 3)
        in->sense = -1;
    else if (in->last_quadrant == 4 && q == 0)
        in->sense = 1;
    in->last_quadrant = q + 1;
    in->p.valid = ArcForSense(in, gp->point, in->sense, &in->p.arc);
    // Guides: the start direction, and the direction towards the cursor.
    const double r = in->radius;
    CopyPoint3(in->p.line[0].p0, c);
    AddScaledVector(c, in->x, 2 * r, in->p.line[0].p1);
    double d[3];
    SubtractPoints(c, gp->point, d);
    const double dist = GetVectorLength(d);
    CopyPoint3(in->p.line[1].p0, c);
    in->p.lines = 1;
    if (NormalizeVectorOrZero(d)) {
        AddScaledVector(c, d, std::max(2 * r, 1.2 * dist), in->p.line[1].p1);
        in->p.lines = 2;
    }
    if (in->p.valid)
        ShowArcPreview(gp, &in->p);
    else
        EraseFeedback();
}

int GetArcEnd(const double* center, const double* start, const AxisFrame* plane, ArcSpec* out)
{
    ArcEndInput in = {};
    CopyPoint3(in.start, start);
    SubtractPoints(center, start, in.x);
    if (!NormalizeVectorOrZero(in.x)) return 0;
    FrameNormal(plane, in.normal);
    CrossProduct(in.normal, in.x, in.y);
    if (!NormalizeVectorOrZero(in.y)) return 0;
    in.radius = PointDistance(start, center);
    if (!(in.radius >= 1e-6)) return 0;
    CopyPoint3(in.p.mark[0], center);
    CopyPoint3(in.p.mark[1], start);
    in.p.marks = 2;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 6;
    gp.plane = *plane;
    gp.has_base = 1;
    CopyPoint3(gp.base, center);
    gp.flags |= GPF_NUMBER;
    gp.prompt = "End point or angle";
    gp.draw_callback = ArcEndFeedback;
    gp.user_data = &in;
    const GetPointResult r = GetPoint(&gp);
    if (r == GP_NUMBER) {
        // Degrees, on the side the cursor went.
        double degrees = gp.number;
        if (in.sense < 0) degrees = -degrees;
        if (!(std::fabs(degrees) >= 1e-6 / DEGREE) || std::fabs(degrees) > 360) return 0;
        CopyPoint3(out->circle.frame.origin, center);
        CopyPoint3(out->circle.frame.x, in.x);
        CopyPoint3(out->circle.frame.y, in.y);
        out->circle.radius = in.radius;
        out->angle = degrees * DEGREE;
        return 1;
    }
    if (r != GP_POINT) return 0;
    ArcSpec arc;
    if (!ArcForSense(&in, gp.point, in.sense, &arc)) return 0;
    *out = arc;
    return 1;
}

int GetCenterArc(ArcSpec* out)
{
    double pair[6];
    AxisFrame plane;
    if (!GetTwoPointLineInPlane(pair, &plane, "Center point", "Start of arc")) return 0;
    return GetArcEnd(pair, pair + 3, &plane, out);
}

// ---- three points and a start direction ---------------------------------------------------

struct ThirdPointInput {
    ArcPreview p;
    int direction;  // 1: the third point gives the start direction
};

static void ThirdPointFeedback(GETPOINT* gp)
{
    ThirdPointInput* in = (ThirdPointInput*)gp->user_data;
    ArcPreview* p = &in->p;
    if (in->direction) {
        p->valid = ArcFromStartEndDirection(p->mark[0], p->mark[1], gp->point, &p->arc);
        CopyPoint3(p->line[0].p0, p->mark[0]);
        CopyPoint3(p->line[0].p1, gp->point);
        p->lines = 1;
    } else {
        p->valid = ArcThroughPoints(p->mark[0], p->mark[1], gp->point, &p->arc);
    }
    ShowArcPreview(gp, p);
}

// Two points by the line input, then the third; the arc they define.
static int ThirdPointArc(ArcSpec* out, const char* first, const char* second, const char* third,
                         int direction)
{
    double pair[6];
    if (!GetTwoPointLine(pair, first, second)) return 0;
    ThirdPointInput in = {};
    in.direction = direction;
    CopyPoint3(in.p.mark[0], pair);
    CopyPoint3(in.p.mark[1], pair + 3);
    in.p.marks = 2;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = third;
    gp.has_base = 1;
    CopyPoint3(gp.base, direction ? pair : pair + 3);
    gp.draw_callback = ThirdPointFeedback;
    gp.user_data = &in;
    if (GetPoint(&gp) != GP_POINT) return 0;
    if (direction) return ArcFromStartEndDirection(pair, pair + 3, gp.point, out);
    return ArcThroughPoints(pair, pair + 3, gp.point, out);
}

int GetThreePointArc(ArcSpec* out)
{
    return ThirdPointArc(out, "First point", "Second point", "Third point", 0);
}

int GetDirectionArc(ArcSpec* out)
{
    return ThirdPointArc(out, "Start point", "End point", "Direction", 1);
}

// ---- builder and commands ----------------------------------------------------------------

void* NewArcCurve(const ArcSpec* arc)
{
    const CircleSpec* c = &arc->circle;
    if (!IsFiniteCircle(c) || !std::isfinite(arc->angle)) return nullptr;
    double n[3], start[3];
    FrameNormal(&c->frame, n);
    AddScaledVector(c->frame.origin, c->frame.x, c->radius, start);
    NK_SPLINE* bs = nullptr;
    if (nk_arc(c->frame.origin, start, n, 0, arc->angle * 180 / M_PI, &bs) < 0) return nullptr;
    return bs;
}

static int AddArc(int (*input)(ArcSpec*))
{
    ArcSpec arc;
    if (!input(&arc)) return 0;
    void* ob = NewArcCurve(&arc);
    if (ob) AddToScene(ob);
    return 1;
}

int ArcCommand(void)
{
    return AddArc(GetCenterArc);
}

int ThreeArcCommand(void)
{
    return AddArc(GetThreePointArc);
}

int DirArcCommand(void)
{
    return AddArc(GetDirectionArc);
}
