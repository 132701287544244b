// rectangle.cpp: rectangle input (two corners in the construction plane,
// upright on a base line, three points), rectangles with rounded corners
// (circular or conic), the polyline and plane builders and the rectangle
// and plane commands.
#include "commands/commands.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Asks for rectangles by point picks and turns them into polylines, rounded curves or plane
// surfaces. An input function fills a RectangleSpec; during the last pick its feedback callback
// computes the spec from the cursor for the preview, and the accepted point goes through the same
// computation again. Builders take the finished spec and return a new object or null, and the
// commands pair inputs with builders and add the result to the scene. Rounding works with half
// lengths as sizes, so the spec is normalized first. Here 0 means circular corners, else conic,
// kept between commands.
int RoundedCornerKind = 0;

// ---- preview -------------------------------------------------------------------------

struct RectangleInput {
    // Shared by an input function and its feedback callback: the first fills what earlier picks
    // have fixed, the second rewrites what depends on the cursor.
    RectangleSpec rect;
    // 0 when the cursor position gives no usable rectangle; the preview is then erased instead of
    // drawn.
    int valid;
    double mark[2][3];
    // Entries of mark in use: 1 while the other corner is asked for, 2 once a base line is fixed.
    int marks;
    double cursor[3];
    AxisFrame plane;  // the vertical input's working plane
};

static int DrawRectanglePreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const RectangleInput* in = (const RectangleInput*)data;
    DrawPlaneRect(vp, &in->rect, DRAW_WINDOW);
    for (int i = 0; i < in->marks; i++) DrawWorldPoint(vp, in->mark[i], DRAW_WINDOW);
    DrawCursorMarker(vp, in->cursor);
    return 1;
}

// Expects in->valid to be current, so the feedback callbacks set it first. Without the erase, the
// last good rectangle could stay on screen while the cursor no longer describes it.
static void ShowRectanglePreview(GETPOINT* gp, RectangleInput* in)
{
    CopyPoint3(in->cursor, gp->point);
    if (in->valid)
        DrawFeedback(gp->viewport, DrawRectanglePreview, in);
    else
        EraseFeedback();
}

// ---- two corners --------------------------------------------------------------------------

int CornerRectangleInFrame(const AxisFrame* frame, const double* p1, const double* p2,
                           RectangleSpec* out)
{
    if (PointsEqual(p1, p2)) return 0;
    // Built in a local, so out stays untouched on every failing return.
    RectangleSpec r;
    if (!RectangleFromCorners(p1, p2, frame, &r)) return 0;
    // The lengths are signed, hence fabs. The negated comparison also rejects NaN, which a plain
    // "< 1e-10" would let through.
    if (!(std::fabs(r.len1) >= 1e-10) || !(std::fabs(r.len2) >= 1e-10)) return 0;
    *out = r;
    return 1;
}

static void CornerRectangleFeedback(GETPOINT* gp)
{
    RectangleInput* in = (RectangleInput*)gp->user_data;
    in->valid = CornerRectangleInFrame(&gp->plane, in->mark[0], gp->point, &in->rect);
    ShowRectanglePreview(gp, in);
}

static int OtherCorner(const double* first, const char* prompt, RectangleSpec* out)
{
    RectangleInput in = {};
    CopyPoint3(in.mark[0], first);
    in.marks = 1;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = prompt ? prompt : "Other corner";
    gp.mode = 2;
    CopyPoint3(gp.plane_point, first);
    gp.draw_callback = CornerRectangleFeedback;
    gp.user_data = &in;
    if (GetPoint(&gp) != GP_POINT) return 0;
    // Computed again from the accepted point instead of copied from in.rect, so the result does
    // not depend on the cursor position the last preview saw.
    return CornerRectangleInFrame(&gp.plane, first, gp.point, out);
}

int GetOtherCorner(const double* first, RectangleSpec* out)
{
    return OtherCorner(first, nullptr, out);
}

int GetCornerRectangle(RectangleSpec* out, const char* first_prompt, const char* other_prompt)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = first_prompt ? first_prompt : "First corner";
    if (GetPoint(&gp) != GP_POINT) return 0;
    return OtherCorner(gp.point, other_prompt, out);
}

// ---- upright on a base line ---------------------------------------------------------------

// The second length: the point's signed distance from the base plane.
static int VerticalHeight(RectangleInput* in, const double* p)
{
    if (PointsEqual(p, in->rect.origin)) return 0;
    double d[3];
    SubtractPoints(in->rect.origin, p, d);
    // Projection of p - origin on the unit direction dir2, so only the height of the pick counts.
    // With dir2 = (0,0,1) and the origin at zero, a pick at (4,1,-3) gives -3, and the negative
    // sign puts the rectangle below the base line.
    const double h = d[0] * in->rect.dir2[0] + d[1] * in->rect.dir2[1] + d[2] * in->rect.dir2[2];
    // Heights under 1e-6 in size, NaN and infinity are refused and leave len2 as it was.
    if (!(std::fabs(h) >= 1e-6) || !std::isfinite(h)) return 0;
    in->rect.len2 = h;
    return 1;
}

static void VerticalRectangleFeedback(GETPOINT* gp)
{
    RectangleInput* in = (RectangleInput*)gp->user_data;
    in->valid = VerticalHeight(in, gp->point);
    ShowRectanglePreview(gp, in);
}

int GetVerticalRectangle(RectangleSpec* out)
{
    double pair[6];
    RectangleInput in = {};
    if (!GetTwoPointLineInPlane(pair, &in.plane, nullptr, nullptr)) return 0;
    RectangleSpec* r = &in.rect;
    CopyPoint3(r->origin, pair);
    SubtractPoints(pair, pair + 3, r->dir1);
    // Taken before the next line scales dir1 to unit length; in the other order the length would
    // be lost.
    r->len1 = GetVectorLength(r->dir1);
    if (!NormalizeVectorOrZero(r->dir1)) return 0;
    // The upright direction is the normal of the plane the base line was drawn in. It must be set
    // before the pick, because both the feedback and the tracking line use it.
    FrameNormal(&in.plane, r->dir2);
    CopyPoint3(in.mark[0], pair);
    CopyPoint3(in.mark[1], pair + 3);
    in.marks = 2;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Height of rectangle";
    gp.mode = 3;
    CopyPoint3(gp.track_base, pair + 3);
    CopyPoint3(gp.track_dir, r->dir2);
    gp.draw_callback = VerticalRectangleFeedback;
    gp.user_data = &in;
    if (GetPoint(&gp) != GP_POINT) return 0;
    // Besides checking the accepted point this stores the len2 that is returned.
    if (!VerticalHeight(&in, gp.point)) return 0;
    *out = in.rect;
    return 1;
}

// ---- three points ------------------------------------------------------------------------

// The second direction and length from the third point: 1, or 0 when it
// lies on the base line.
static int ThirdPointSide(RectangleInput* in, const double* p3)
{
    RectangleSpec* r = &in->rect;
    double d[3], n[3];
    SubtractPoints(r->origin, p3, d);
    if (!NormalizeVectorOrZero(d)) return 0;
    // n is normal to the plane through base line and point, and n x dir1 is the perpendicular to
    // the base line on the point's side. With dir1 = (1,0,0) and d along (2,3,0), n becomes
    // (0,0,1) and dir2 (0,1,0). A point on the base line gives a zero product and fails.
    CrossProduct(r->dir1, d, n);
    if (!NormalizeVectorOrZero(n)) return 0;
    CrossProduct(n, r->dir1, r->dir2);
    if (!NormalizeVectorOrZero(r->dir2)) return 0;
    // dir2 already points towards p3, so the height is positive and needs no fabs: 3 for p3 =
    // (2,3,0) and the origin at zero.
    const double h = GetPlaneDistancePN(p3, r->origin, r->dir2);
    if (!(h >= 1e-6) || !std::isfinite(h)) return 0;
    r->len2 = h;
    return 1;
}

// Rewrites dir2 as well as len2, so the previewed rectangle turns about its base line as the
// cursor moves.
static void ThreePointRectangleFeedback(GETPOINT* gp)
{
    RectangleInput* in = (RectangleInput*)gp->user_data;
    in->valid = ThirdPointSide(in, gp->point);
    ShowRectanglePreview(gp, in);
}

int GetThreePointRectangle(RectangleSpec* out)
{
    double pair[6];
    if (!GetTwoPointLine(pair, "First point", "Second point")) return 0;
    RectangleInput in = {};
    RectangleSpec* r = &in.rect;
    CopyPoint3(r->origin, pair);
    SubtractPoints(pair, pair + 3, r->dir1);
    r->len1 = GetVectorLength(r->dir1);
    if (!NormalizeVectorOrZero(r->dir1)) return 0;
    CopyPoint3(in.mark[0], pair);
    CopyPoint3(in.mark[1], pair + 3);
    in.marks = 2;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "Third point";
    gp.draw_callback = ThreePointRectangleFeedback;
    gp.user_data = &in;
    if (GetPoint(&gp) != GP_POINT) return 0;
    if (!ThirdPointSide(&in, gp.point)) return 0;
    *out = in.rect;
    return 1;
}

// ---- builders ------------------------------------------------------------------------------

// 1 when every number of the rectangle is finite.
static int IsFiniteRectangle(const RectangleSpec* r)
{
    return IsFiniteVector(r->origin) && IsFiniteVector(r->dir1) && IsFiniteVector(r->dir2) &&
           std::isfinite(r->len1) && std::isfinite(r->len2);
}

// Also the fallback of the rounding functions when they cannot round. Returns null for a
// non-finite rectangle or when nk_polyline sets no curve.
void* NewRectangleCurve(const RectangleSpec* rect)
{
    if (!IsFiniteRectangle(rect)) return nullptr;
    double pts[15];
    GetRectangleCorners(rect, pts);
    // The four corners fill 12 numbers; repeating the first as the fifth point closes the
    // polyline.
    CopyPoint3(pts + 12, pts);
    NK_CURVE* crv = nullptr;
    nk_polyline(5, pts, &crv);
    return crv;
}

void* NewPlaneSurface(const RectangleSpec* rect)
{
    if (!IsFiniteRectangle(rect)) return nullptr;
    // Normalizes a copy, so the caller's spec keeps its signs.
    RectangleSpec r = *rect;
    NormalizeRectangle(&r);
    double p1[3], p2[3];
    AddScaledVector(r.origin, r.dir1, r.len1, p1);
    AddScaledVector(r.origin, r.dir2, r.len2, p2);
    NK_SURFACE* srf = nullptr;
    nk_plane_3pts(r.origin, p1, p2, &srf);
    return srf;
}

// The rectangle's centre C, unit directions u, v and half lengths A, B.
struct RectangleHalves {
    double c[3], u[3], v[3];
    double a, b;
};

static RectangleHalves HalvesOf(const RectangleSpec* rect)
{
    RectangleHalves h;
    CopyPoint3(h.u, rect->dir1);
    CopyPoint3(h.v, rect->dir2);
    h.a = rect->len1 / 2;
    h.b = rect->len2 / 2;
    // Half a side along each direction leads from the origin corner to the centre: a 10 by 4
    // rectangle has a = 5 and b = 2.
    AddScaledVectors2(rect->origin, h.u, h.a, h.v, h.b, h.c);
    return h;
}

// c + x u + y v.
static void At(const RectangleHalves* h, double x, double y, double* out)
{
    AddScaledVectors2(h->c, h->u, x, h->v, y, out);
}

// Joins the pieces end to end into one curve (the pieces are consumed):
// the curve, or null (everything freed) when they do not join.
static NK_CURVE* JoinPieces(NK_CURVE** pieces, int count)
{
    NK_CURVE* joined = nullptr;
    int i = 0;
    for (; i < count; i++) {
        // A null entry is a side that the rounding left no room for.
        if (!pieces[i]) continue;
        if (!joined) {
            // Ownership moves from the array to joined, so the cleanup below cannot free this
            // piece twice.
            joined = pieces[i];
            pieces[i] = nullptr;
            continue;
        }
        NK_CURVE* next = nk_crv_join(&joined, &pieces[i]);
        if (!next) break;
        joined = next;
    }
    // i stops short of count only after a failed join; then the pieces still in the array and the
    // part joined so far are freed.
    if (i < count) {
        for (int k = 0; k < count; k++)
            if (pieces[k]) nk_free((void**)&pieces[k]);
        if (joined) nk_free((void**)&joined);
        return nullptr;
    }
    if (joined) nk_set_crv_form(joined);
    return joined;
}

static NK_CURVE* SplineCurve(void* bs)
{
    return bs ? nk_bs_to_crv((NK_SPLINE*)bs) : nullptr;
}

// The quarter arc of radius r about centre with the given start and turn
// directions.
static NK_CURVE* CornerArc(const double* center, const double* x, const double* y, double r)
{
    // The arc runs from center + r x to center + r y, so x and y must be perpendicular unit
    // vectors.
    ArcSpec arc;
    CopyPoint3(arc.circle.frame.origin, center);
    CopyPoint3(arc.circle.frame.x, x);
    CopyPoint3(arc.circle.frame.y, y);
    arc.circle.radius = r;
    arc.angle = M_PI / 2;
    return SplineCurve(NewArcCurve(&arc));
}

void* RoundRectangleCircular(const RectangleSpec* rect, double radius)
{
    // A radius that is negative, below 1e-6 or NaN gives the sharp rectangle.
    if (!(radius >= 1e-6) || !IsFiniteRectangle(rect)) return NewRectangleCurve(rect);
    const RectangleHalves h = HalvesOf(rect);
    // The radius is capped at half the shorter side. For a 10 by 4 rectangle and radius 3, r = 2,
    // sa = 3 and sb = 0: the two sides along v vanish, their pieces stay null, and the arcs there
    // meet directly.
    const double r = std::min(radius, std::min(h.a, h.b));
    const double sa = h.a - r, sb = h.b - r;
    double nu[3], nv[3];
    CopyPoint3(nu, h.u);
    CopyPoint3(nv, h.v);
    NegateVector(nu);
    NegateVector(nv);
    // Counter-clockwise from the right side: side, corner arc, side ...
    NK_CURVE* pieces[8] = {};
    double p0[3], p1[3], c[3];
    if (sb > 1e-6) {
        At(&h, h.a, -sb, p0);
        At(&h, h.a, sb, p1);
        pieces[0] = nk_crv_line(p0, p1, 3);
        At(&h, -h.a, sb, p0);
        At(&h, -h.a, -sb, p1);
        pieces[4] = nk_crv_line(p0, p1, 3);
    }
    if (sa > 1e-6) {
        At(&h, sa, h.b, p0);
        At(&h, -sa, h.b, p1);
        pieces[2] = nk_crv_line(p0, p1, 3);
        At(&h, -sa, -h.b, p0);
        At(&h, sa, -h.b, p1);
        pieces[6] = nk_crv_line(p0, p1, 3);
    }
    At(&h, sa, sb, c);
    // Starts at (a, sb), where piece 0 ends, and ends at (sa, b), where piece 2 begins. The
    // following arcs turn the direction pair by a quarter each time.
    pieces[1] = CornerArc(c, h.u, h.v, r);
    At(&h, -sa, sb, c);
    pieces[3] = CornerArc(c, h.v, nu, r);
    At(&h, -sa, -sb, c);
    pieces[5] = CornerArc(c, nu, nv, r);
    At(&h, sa, -sb, c);
    pieces[7] = CornerArc(c, nv, h.u, r);
    // A null side is allowed, but a null arc would leave a gap in the outline, so it sends the
    // whole rounding to the fallback.
    bool arcs = pieces[1] && pieces[3] && pieces[5] && pieces[7];
    NK_CURVE* crv = arcs ? JoinPieces(pieces, 8) : nullptr;
    if (!crv) {
        for (NK_CURVE*& p : pieces)
            if (p) nk_free((void**)&p);
        return NewRectangleCurve(rect);
    }
    return crv;
}

// The point folded into the (+u, +v) quarter of the rectangle.
static void FoldIntoQuarter(const RectangleHalves* h, const double* point, double* out)
{
    CopyPoint3(out, point);
    // A pick near any of the corners acts like one near the (+a, +b) corner: (-4, 1) from the
    // centre becomes (4, 1).
    ReflectToPositiveSide(h->c, h->u, out);
    ReflectToPositiveSide(h->c, h->v, out);
}

void* RoundRectangleFromCornerPoint(const RectangleSpec* rect, const double* point)
{
    const RectangleHalves h = HalvesOf(rect);
    const double q = std::min(h.a, h.b);
    double p[3], base[3];
    FoldIntoQuarter(&h, point, p);
    // The inner corner of the q by q square that sits in the rectangle's corner; for a 10 by 4
    // rectangle q = 2 and base is (3, 0).
    At(&h, h.a - q, h.b - q, base);
    const double e = GetPlaneDistancePN(p, base, h.u), d = GetPlaneDistancePN(p, base, h.v);
    // A point on or beyond a side leaves no room for an arc.
    if (!(e < q && d < q)) return NewRectangleCurve(rect);
    double r = q;
    if (e > 0 && d > 0) {
        // s and t are the point's distances from the two sides. A circle touching both sides has
        // its centre r from each, so (r - s)^2 + (r - t)^2 = r^2; the larger root puts the point
        // on the arc facing the corner. With s = 1 and t = 2, r = 3 + 2 = 5, and 4^2 + 3^2 = 5^2.
        const double s = q - e, t = q - d;
        if (8 * s * t > 0) r = (s + t) + std::sqrt(2 * s * t);
    }
    return RoundRectangleCircular(rect, std::min(r, q));
}

// A given point decides the shape and weight is ignored; with a null point, weight decides. The
// conics run from side midpoint to side midpoint, so no straight pieces are needed.
void* RoundRectangleConic(const RectangleSpec* rect, const double* point, double weight)
{
    const RectangleHalves h = HalvesOf(rect);
    // The four side midpoints counter-clockwise from the right one, and the
    // corners between them.
    double mid[5][3], corner[4][3];
    At(&h, h.a, 0, mid[0]);
    At(&h, 0, h.b, mid[1]);
    At(&h, -h.a, 0, mid[2]);
    At(&h, 0, -h.b, mid[3]);
    // Repeated so that mid[i + 1] also holds for the last corner.
    CopyPoint3(mid[4], mid[0]);
    At(&h, h.a, h.b, corner[0]);
    At(&h, -h.a, h.b, corner[1]);
    At(&h, -h.a, -h.b, corner[2]);
    At(&h, h.a, -h.b, corner[3]);
    double through[4][3];
    if (point) {
        double p[3], ku[3], kv[3];
        FoldIntoQuarter(&h, point, p);
        SubtractPoints(corner[0], mid[0], ku);
        SubtractPoints(corner[0], mid[1], kv);
        if (ClassifyPointInCorner(corner[0], ku, kv, p) != 2) return NewRectangleCurve(rect);
        // The point's images in the other quarters.
        const double x = GetPlaneDistancePN(p, h.c, h.u), y = GetPlaneDistancePN(p, h.c, h.v);
        // Listed in the order of corner[], so that through[i] lies in the quarter of corner[i] and
        // all four corners get the same shape.
        At(&h, x, y, through[0]);
        At(&h, -x, y, through[1]);
        At(&h, -x, -y, through[2]);
        At(&h, x, -y, through[3]);
    }
    NK_CURVE* pieces[4] = {};
    bool ok = true;
    for (int i = 0; i < 4 && ok; i++) {
        NK_SPLINE* bs = nullptr;
        if (point)
            nk_bs_conic_pt(mid[i], corner[i], mid[i + 1], through[i], &bs);
        else
            nk_bs_conic_w(mid[i], corner[i], mid[i + 1], weight, &bs);
        pieces[i] = SplineCurve(bs);
        ok = pieces[i] != nullptr;
    }
    NK_CURVE* crv = ok ? JoinPieces(pieces, 4) : nullptr;
    if (!crv) {
        for (NK_CURVE*& p : pieces)
            if (p) nk_free((void**)&p);
        return NewRectangleCurve(rect);
    }
    return crv;
}

// The rounded curve for a point or a typed number in the current kind.
static void* RoundingFor(const RectangleSpec* rect, const double* point, double number)
{
    // The typed number is a radius for circular corners and a weight for conic ones.
    if (RoundedCornerKind == 0)
        return point ? RoundRectangleFromCornerPoint(rect, point)
                     : RoundRectangleCircular(rect, number);
    return RoundRectangleConic(rect, point, number);
}

struct RoundingInput {
    const RectangleSpec* rect;
    // Exists only during one RoundingFeedback call, which builds, draws and frees it; may be null.
    void* curve;
    double cursor[3];
};

static int DrawRoundingPreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const RoundingInput* in = (const RoundingInput*)data;
    DrawPlaneRect(vp, in->rect, DRAW_WINDOW);
    if (in->curve) DrawNkObject(vp, in->curve, DRAW_WINDOW, MouseInterrupt);
    DrawCursorMarker(vp, in->cursor);
    return 1;
}

static void RoundingFeedback(GETPOINT* gp)
{
    RoundingInput* in = (RoundingInput*)gp->user_data;
    CopyPoint3(in->cursor, gp->point);
    in->curve = RoundingFor(in->rect, gp->point, 0);
    DrawFeedback(gp->viewport, DrawRoundingPreview, in);
    if (in->curve) nk_free(&in->curve);
}

void* GetRoundedRectangle(const RectangleSpec* rect)
{
    RectangleSpec r = *rect;
    NormalizeRectangle(&r);
    RoundingInput in = {};
    in.rect = &r;
    for (;;) {
        GETPOINT gp;
        InitGetPoint(&gp);
        gp.mode = 6;
        // The pick gets the rectangle's own plane, which need not be the construction plane of the
        // viewport.
        CopyPoint3(gp.plane.origin, r.origin);
        CopyPoint3(gp.plane.x, r.dir1);
        CopyPoint3(gp.plane.y, r.dir2);
        gp.flags |= GPF_NUMBER;
        gp.prompt = "Choose a point in the corner to define roundness";
        // Names the kind that choosing the option switches to, not the current one.
        gp.options = RoundedCornerKind == 0 ? "Conic" : "Circular";
        gp.draw_callback = RoundingFeedback;
        gp.user_data = &in;
        const GetPointResult res = GetPoint(&gp);
        if (res == GP_OPTION) {
            RoundedCornerKind = !RoundedCornerKind;
            continue;
        }
        if (res == GP_POINT) return RoundingFor(&r, gp.point, 0);
        if (res == GP_NUMBER) return RoundingFor(&r, nullptr, gp.number);
        return nullptr;
    }
}

// ---- commands ------------------------------------------------------------------------------

// The input, then the builder's result added: 0 when the input was
// cancelled, else 1 (also when nothing could be built).
static int AddRectangleResult(int (*input)(RectangleSpec*), void* (*build)(const RectangleSpec*))
{
    RectangleSpec r;
    if (!input(&r)) return 0;
    void* ob = build(&r);
    if (ob) AddToScene(ob);
    return 1;
}

// Fits GetCornerRectangle to the one-argument input that AddRectangleResult calls.
static int CornerRectangleDefault(RectangleSpec* out)
{
    return GetCornerRectangle(out, nullptr, nullptr);
}

int PlaneCommand(void)
{
    return AddRectangleResult(CornerRectangleDefault, NewPlaneSurface);
}

int VPlaneCommand(void)
{
    return AddRectangleResult(GetVerticalRectangle, NewPlaneSurface);
}

int ThreePlaneCommand(void)
{
    return AddRectangleResult(GetThreePointRectangle, NewPlaneSurface);
}

int VRectangleCommand(void)
{
    return AddRectangleResult(GetVerticalRectangle, NewRectangleCurve);
}

int ThreeRectangleCommand(void)
{
    return AddRectangleResult(GetThreePointRectangle, NewRectangleCurve);
}

// Asks for the first corner itself, because GetCornerRectangle offers no options. Choosing
// "Rounded" starts again with a new first corner.
int RectangleCommand(void)
{
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.prompt = "First corner";
    gp.options = "Rounded";
    const GetPointResult res = GetPoint(&gp);
    RectangleSpec r;
    void* ob = nullptr;
    if (res == GP_POINT) {
        if (!GetOtherCorner(gp.point, &r)) return 0;
        NormalizeRectangle(&r);
        ob = NewRectangleCurve(&r);
    } else if (res == GP_OPTION) {
        if (!GetCornerRectangle(&r, nullptr, nullptr)) return 0;
        NormalizeRectangle(&r);
        ob = GetRoundedRectangle(&r);
        // Null covers a cancelled rounding as well as a failed build, and both return 0; a sharp
        // rectangle that cannot be built still returns 1.
        if (!ob) return 0;
    } else {
        return 0;
    }
    if (ob) AddToScene(ob);
    return 1;
}
