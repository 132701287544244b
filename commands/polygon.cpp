// polygon.cpp: regular polygons from a centre and a corner or an edge
// midpoint, or from one edge (flat or upright), with their previews, the
// kernel polyline builder and the commands "Polygon" and "PolygonEdge".
#include "commands/commands.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

int PolygonSides = 4;
int PolygonEdgeSides = 4;

// Larger side counts are taken as this many: the vertex storage of the
// preview and the curve would otherwise run into gigabytes.
static const int MAX_POLYGON_SIDES = 100000;

// ---- preview ------------------------------------------------------------------------

struct PolygonInput {
    PolygonSpec polygon;
    int valid;
    double mark[3];  // the centre or the edge's first point
    double cursor[3];
    int sides;
    int circumscribed;
    int upright;
    int flip;
};

static int DrawPolygonPreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const PolygonInput* in = (const PolygonInput*)data;
    DrawPolygon(vp, &in->polygon, DRAW_WINDOW);
    DrawWorldPoint(vp, in->mark, DRAW_WINDOW);
    DrawCursorMarker(vp, in->cursor);
    return 1;
}

// The polygon for a point picked in `plane`: from the centre (a corner or an
// edge midpoint), or on the edge from the first point.
static int PolygonForPoint(PolygonInput* in, const double* p, const AxisFrame* plane)
{
    if (in->sides < 3) return 0;
    PolygonSpec* poly = &in->polygon;
    poly->sides = in->sides;
    if (in->upright < 0) {
        if (in->circumscribed)
            return PolygonFromCenterMidpoint(in->mark, p, plane, in->sides, poly);
        return CircleFromCenterPoint(in->mark, p, plane, &poly->circle);
    }
    if (in->upright) {
        AxisFrame f = *plane;
        if (in->flip) NegateVector(f.y);  // the other side of the plane
        return PolygonFromEdge(in->mark, p, &f, 1, in->sides, poly);
    }
    if (in->flip) return PolygonFromEdge(p, in->mark, plane, 0, in->sides, poly);
    return PolygonFromEdge(in->mark, p, plane, 0, in->sides, poly);
}

static void PolygonFeedback(GETPOINT* gp)
{
    PolygonInput* in = (PolygonInput*)gp->user_data;
    CopyPoint3(in->cursor, gp->point);
    if (PolygonForPoint(in, gp->point, &gp->plane))
        DrawFeedback(gp->viewport, DrawPolygonPreview, in);
    else
        EraseFeedback();
}

// The point question from in->mark in the plane through it; "Flip" when
// `flip_option`. 1 with the polygon, 0 otherwise.
static int AskPolygonPoint(PolygonInput* in, const char* prompt, int flip_option, PolygonSpec* out)
{
    for (;;) {
        GETPOINT gp;
        InitGetPoint(&gp);
        gp.mode = 2;
        CopyPoint3(gp.plane_point, in->mark);
        gp.has_base = 1;
        CopyPoint3(gp.base, in->mark);
        gp.prompt = prompt;
        if (flip_option) gp.options = "Flip";
        gp.draw_callback = PolygonFeedback;
        gp.user_data = in;
        const GetPointResult r = GetPoint(&gp);
        if (r == GP_OPTION && flip_option) {
            in->flip = !in->flip;
            continue;
        }
        if (r != GP_POINT) return 0;
        if (!PolygonForPoint(in, gp.point, &gp.plane)) return 0;
        *out = in->polygon;
        return 1;
    }
}

int GetPolygonRadius(const double* center, int sides, int circumscribed, PolygonSpec* out)
{
    PolygonInput in = {};
    CopyPoint3(in.mark, center);
    in.sides = sides;
    in.circumscribed = circumscribed;
    in.upright = -1;
    return AskPolygonPoint(&in, "Radius", 0, out);
}

static int EdgePolygon(const double* first, int sides, int upright, PolygonSpec* out)
{
    PolygonInput in = {};
    CopyPoint3(in.mark, first);
    in.sides = sides;
    in.upright = upright;
    return AskPolygonPoint(&in, "End point of edge", 1, out);
}

int GetPolygonFromEdge(const double* first, int sides, PolygonSpec* out)
{
    return EdgePolygon(first, sides, 0, out);
}

int GetUprightPolygonFromEdge(const double* first, int sides, PolygonSpec* out)
{
    return EdgePolygon(first, sides, 1, out);
}

// ---- builder ---------------------------------------------------------------------------

void GetPolygonVertex(const PolygonSpec* polygon, double angle, double* out)
{
    const CircleSpec* c = &polygon->circle;
    AddScaledVectors2(c->frame.origin, c->frame.x, c->radius * std::cos(angle), c->frame.y,
                      c->radius * std::sin(angle), out);
}

void* NewPolygonCurve(const PolygonSpec* polygon)
{
    const int n = polygon->sides;
    if (n < 3 || n > MAX_POLYGON_SIDES || !IsFiniteCircle(&polygon->circle)) return nullptr;
    double local[30 * 3];
    double* pts = local;
    if (n + 1 > 30) {
        pts = (double*)malloc((size_t)(n + 1) * 3 * sizeof(double));
        if (!pts) return nullptr;
    }
    const double step = 2 * M_PI / n;
    double angle = 0;
    for (int i = 0; i < n; i++, angle += step) GetPolygonVertex(polygon, angle, pts + 3 * i);
    CopyPoint3(pts + 3 * n, pts);
    NK_CURVE* crv = nullptr;
    nk_polyline(n + 1, pts, &crv);
    if (pts != local) free(pts);
    return crv;
}

// ---- commands -------------------------------------------------------------------------

// "Number of sides" with the remembered count as default: 1, or 0 on
// cancel. Fewer than three sides become three, more than the largest count
// that count; remembered.
static int AskSides(int* remembered)
{
    int sides = *remembered;
    if (GetInteger("Number of sides", 1, &sides) != 0) return 0;
    if (sides < 3) sides = 3;
    if (sides > MAX_POLYGON_SIDES) sides = MAX_POLYGON_SIDES;
    *remembered = sides;
    return 1;
}

static int AddPolygon(const PolygonSpec* polygon)
{
    void* ob = NewPolygonCurve(polygon);
    if (ob) AddToScene(ob);
    return 1;
}

// A point question with an option word: 0 point, 1 option, -1 anything else.
static int AskPointOrOption(const char* prompt, const char* option, double* point)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = prompt;
    gp.options = option;
    const GetPointResult r = GetPoint(&gp);
    if (r == GP_POINT) {
        CopyPoint3(point, gp.point);
        return 0;
    }
    return r == GP_OPTION && option ? 1 : -1;
}

int PolygonCommand(void)
{
    if (!AskSides(&PolygonSides)) return 0;
    double center[3];
    const int r = AskPointOrOption("Center of polygon", "Circumscribed", center);
    if (r < 0) return 0;
    if (r == 1 && AskPointOrOption("Center of polygon", nullptr, center) != 0) return 0;
    PolygonSpec polygon;
    if (!GetPolygonRadius(center, PolygonSides, r == 1, &polygon)) return 0;
    return AddPolygon(&polygon);
}

int PolygonEdgeCommand(void)
{
    if (!AskSides(&PolygonEdgeSides)) return 0;
    double first[3];
    const int r = AskPointOrOption("Begin point of edge", "Vertical", first);
    if (r < 0) return 0;
    if (r == 1 && AskPointOrOption("Begin point of edge", nullptr, first) != 0) return 0;
    PolygonSpec polygon;
    const int ok = r == 1 ? GetUprightPolygonFromEdge(first, PolygonEdgeSides, &polygon)
                          : GetPolygonFromEdge(first, PolygonEdgeSides, &polygon);
    if (!ok) return 0;
    return AddPolygon(&polygon);
}
