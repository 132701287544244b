// nk_pick: kernel objects under the mouse. The live drawing of an object
// that a command moves by a point map (the stored Bezier spans mapped on
// the fly, never the kernel object, except for faces under maps that are
// not affine), rigid re-orientation between frames, and the screen-space
// questions of picking: how near a pick is to an object, whether an object
// crosses a selection rectangle, and which curve parameter lies under the
// cursor.
#include "app/app.h"
#include "app/displaynode.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// ---- point maps ------------------------------------------------------------------

struct OrientMap {
    PlaneEquation planes[3];  // through A's origin, normals A.x, A.y, A.z
    double origin[3], axes[3][3];  // B's origin and axes
};

// The signed distances to A's three planes are the point's coordinates in A, which are then laid
// off along B's axes. A point 2 along A.x and 3 along A.y lands 2 along B.x and 3 along B.y from
// B's origin. All three are computed before out is written, so in and out may be the same array,
// as the callers of a point map require.
static void orient_point(const double* in, double* out, void* data)
{
    const OrientMap* m = (const OrientMap*)data;
    double abc[3];
    for (int i = 0; i < 3; ++i)
        abc[i] = GetPlaneDistance(in, &m->planes[i]);
    for (int c = 0; c < 3; ++c)
        out[c] = m->origin[c] + abc[0] * m->axes[0][c] + abc[1] * m->axes[1][c] +
                 abc[2] * m->axes[2][c];
}

// Changes the kernel object itself, and does nothing if any argument is null. The map lives on the
// stack, which suffices because it is used only during the MapNkObjectPoints call.
void OrientNkObject(void* ob, const AxisFrame* A, const AxisFrame* B)
{
    if (!ob || !A || !B)
        return;
    OrientMap m;
    double az[3], bz[3];
    GetFrameZAxis(A, az);
    GetFrameZAxis(B, bz);
    const double* an[3] = {A->x, A->y, az};
    for (int i = 0; i < 3; ++i)
        MakePlaneFromPointNormal(A->origin, an[i], &m.planes[i]);
    for (int c = 0; c < 3; ++c) {
        m.origin[c] = B->origin[c];
        m.axes[0][c] = B->x[c];
        m.axes[1][c] = B->y[c];
        m.axes[2][c] = bz[c];
    }
    MapNkObjectPoints(ob, orient_point, &m);
}

// ---- dynamic draw ------------------------------------------------------------------

// The spans of one node mapped into a scratch span and drawn on the window.
static int draw_mapped_spans(DisplayNode* node, Viewport* vp, InterruptTest stop, PointFunction f,
                             void* data, std::vector<double>& scratch)
{
    for (int i = 0; i < node->bezlist.num; ++i) {
        // Asked before each span, so a long drawing can be abandoned midway; the 0 travels up
        // through the whole recursion.
        if (stop && stop())
            return 0;
        const HR_Bezier& b = node->bezlist.bez[i];
        if (!b.cv || b.order < 1)
            continue;
        // Works on a copy, four doubles per control point, so the stored spans keep their unmapped
        // positions for the next frame.
        scratch.assign(b.cv, b.cv + 4 * b.order);
        for (int k = 0; k < b.order; ++k) {
            double* P = &scratch[4 * size_t(k)];
            const double w = P[3];
            // A control point of weight zero stands for no finite point and cannot be divided out,
            // so it stays as stored.
            if (w == 0.0)
                continue;
            // The map acts on the real point, not the weighted one. For (2, 4, 6) with weight 2 it
            // receives (1, 2, 3); a shift of 1 in x gives (2, 2, 3), stored back as (4, 4, 6) with
            // the weight unchanged.
            double Q[3] = {P[0] / w, P[1] / w, P[2] / w};
            f(Q, Q, data);
            for (int c = 0; c < 3; ++c)
                P[c] = Q[c] * w;
        }
        // Borrows the scratch memory, so it is valid only until the next span is copied in.
        HR_Bezier span = {3, 1, b.order, scratch.data()};
        DrawBezierSpan(vp, &span, DRAW_WINDOW);
    }
    return 1;
}

// Walks siblings in a loop and children by recursion, so the call depth follows the depth of the
// tree and not its width.
static int draw_mapped_tree(DisplayNode* node, Viewport* vp, InterruptTest stop, PointFunction f,
                            void* data, std::vector<double>& scratch)
{
    for (; node; node = node->next)
        if (!draw_mapped_spans(node, vp, stop, f, data, scratch) ||
            !draw_mapped_tree(node->child, vp, stop, f, data, scratch))
            return 0;
    return 1;
}

int DrawMappedBezlists(DisplayNode* node, Viewport* vp, InterruptTest stop, PointFunction f,
                       void* data)
{
    if (!node)
        return 1;
    // Shared by the whole tree, so that memory is allocated only when a span is larger than those
    // before it.
    std::vector<double> scratch;
    return draw_mapped_tree(node, vp, stop, f, data, scratch);
}

int DynamicDrawNkObject(Header* h, Viewport* vp, InterruptTest stop, PointFunction f, void* data,
                        int affine, int)
{
    if (stop && stop())
        return 0;
    DisplayNode* root = h ? (DisplayNode*)h->display : nullptr;
    void* ob = root ? root->nkobp : nullptr;
    if (!ob || !f)
        return 1;
    // Control point display takes precedence over the object's type and over the affine flag.
    if (root->cp_mode)
        return DrawMappedControlPoints(ob, vp, f, data, stop);
    // An affine map may be applied to the control points of a Bezier span and gives exactly the
    // mapped span, so the stored spans of a face or shell will do. Curves take this path under any
    // map, since mapping their control points is how the curve itself would be moved.
    const int id = nk_ob_rec(ob);
    if (id == NK_CURVE_ID || (affine && (id == NK_FACE_ID || id == NK_SHELL_ID)))
        return DrawMappedBezlists(root, vp, stop, f, data);
    // Only a face under a map that is not affine goes further; other objects count as finished
    // with nothing drawn.
    if (id != NK_FACE_ID)
        return 1;
    void* copy = nk_copy(ob);
    if (!copy)
        return 1;
    MapNkObjectPoints(copy, f, data);
    // Under such a map, moving the control points of surface and edges separately does not keep
    // the edges on the surface, so they are rebuilt before the copy is drawn.
    nk_face_rebuild_edges((NK_FACE*)copy, 0.01);
    const int done = DrawNkObject(vp, copy, DRAW_WINDOW, stop);
    nk_free(&copy);
    return done ? 1 : 0;
}

// ---- picking -----------------------------------------------------------------------

struct PickSearch {
    Viewport* vp;
    double point[2];
    // Surrounds the point by the tolerance and serves to reject whole display lists before their
    // lines are examined.
    double box[4];
    double tolerance;
    double best;  // squared distance, -1 while none
};

// Searches the children before the node's own lines, so a node with no display list for this
// viewport still has its subtree examined.
static void pick_tree(DisplayNode* node, PickSearch* s)
{
    for (; node; node = node->next) {
        pick_tree(node->child, s);
        Dlist* dl = FindDlist(node->dlists, s->vp);
        if (!dl || dl->numlines < 1)
            continue;
        const double rect[4] = {double(dl->box.x0), double(dl->box.y0), double(dl->box.x1),
                                double(dl->box.y1)};
        if (IsBox2DDisjoint(rect, s->box))
            continue;
        double d = 0;
        // A negative best means nothing has been found yet, so the first hit is always taken and
        // later ones only if nearer.
        if (NearestDlistLine(s->point, s->tolerance, dl->lines, dl->numlines, 1, &d) >= 0 &&
            (s->best < 0 || d < s->best))
            s->best = d;
    }
}

// On a hit, *distance receives the squared distance; on a miss it is left untouched.
int PickNearestNkObject(Header* h, Viewport* vp, const double* pick, double tolerance,
                        double* distance)
{
    if (!h || !vp || !pick)
        return 0;
    PickSearch s = {vp, {pick[0], pick[1]}, {}, tolerance, -1.0};
    // The pick is flipped in a local copy, leaving the caller's point alone. This has to come
    // before the box is made, which must lie around the flipped point.
    FlipScreenPoint(vp, s.point);
    MakeBox2DAroundPoint(s.point, tolerance, s.box);
    pick_tree((DisplayNode*)h->display, &s);
    if (s.best < 0)
        return 0;
    if (distance)
        *distance = s.best;
    return 1;
}

// Stops at the first node whose lines meet the rectangle, looking at a node's own lines before its
// children.
static int rect_tree(DisplayNode* node, Viewport* vp, const double* c0, const double* c1)
{
    for (; node; node = node->next) {
        Dlist* dl = FindDlist(node->dlists, vp);
        if (dl && DlistLinesInRect(dl, vp, c0, c1))
            return 1;
        if (rect_tree(node->child, vp, c0, c1))
            return 1;
    }
    return 0;
}

// A null argument counts as no hit, and result, when given, is written in either case.
int SelectRectNkObject(Header* h, Viewport* vp, const double* c0, const double* c1, int* result)
{
    const int hit = h && vp && c0 && c1 ? rect_tree((DisplayNode*)h->display, vp, c0, c1) : 0;
    if (result)
        *result = hit;
    return hit;
}

// ---- the curve parameter under the cursor --------------------------------------------

// One run of ScreenLineToNurbParam: the line sought and what its match
// recorded.
struct LineSearch {
    Viewport* vp;
    ScreenSegment line;
    bool found;
    // s0 and s1 are the positions within the span, from 0 to 1, of the line's two ends; t0 and t1
    // are the curve parameters that bound the span.
    double s0, s1, t0, t1;
    double span_t0, span_t1;  // the interval of the span being flattened
};

// Recognises the line by exact equality of its integer end points. Nothing checks found first, so
// a later match replaces an earlier one.
static int match_line(int x0, int y0, int x1, int y1, double s0, double s1, void* data)
{
    LineSearch* s = (LineSearch*)data;
    const ScreenSegment& l = s->line;
    if (x0 == l.x0 && y0 == l.y0 && x1 == l.x1 && y1 == l.y1) {
        s->found = true;
        s->s0 = s0, s->s1 = s1, s->t0 = s->span_t0, s->t1 = s->span_t1;
    } else if (x1 == l.x0 && y1 == l.y0 && x0 == l.x1 && y0 == l.y1) {
        s->found = true;
        s->s0 = s1, s->s1 = s0, s->t0 = s->span_t1, s->t1 = s->span_t0;
    }
    return 0;
}

static int flatten_span(void* user, int, double t0, double t1, int order, const double* cv)
{
    LineSearch* s = (LineSearch*)user;
    // Recorded before flattening, because match_line receives only positions within the span and
    // takes the curve interval from here.
    s->span_t0 = t0;
    s->span_t1 = t1;
    // Matrix and tolerance must equal those that NearestParamOnNurb gives AddNurbToDlist;
    // otherwise the lines would end at other pixels and the exact comparison would fail.
    FlattenBezier(cv, order, s->vp, s->vp->bbmatrix, 0.5, match_line, s);
    return 0;
}

// A display line carries no curve parameter, so the curve is flattened again until the same line
// turns up with its parameters. Returns 0 when no line matches.
int ScreenLineToNurbParam(const HR_Nurb* curve, const double* pick, Viewport* vp,
                          const ScreenSegment* line, double* t)
{
    if (!curve || !pick || !vp || !line)
        return 0;
    LineSearch s = {};
    s.vp = vp;
    s.line = *line;
    ForEachNurbBezier(curve, &s, flatten_span);
    if (!s.found)
        return 0;
    const int16_t seg[4] = {line->x0, line->y0, line->x1, line->y1};
    const double a = GetScreenSegmentParameter(seg, pick);
    // A pick beyond either end is held to that end. With a = 0.5 on a line from 0.25 to 0.5, u is
    // 0.375, and in a span from 2 to 4 this gives t = 2.75.
    const double u = a < 0 ? s.s0 : a > 1 ? s.s1 : s.s0 + a * (s.s1 - s.s0);
    if (t)
        *t = s.t0 + (s.t1 - s.t0) * u;
    return 1;
}

// The pick is used without a flip, unlike in PickNearestNkObject, so it must already be in display
// list coordinates. *distance can be written even when the result is 0, so it counts only together
// with a result of 1.
int NearestParamOnNurb(const HR_Nurb* curve, Viewport* vp, const double* pick, double tolerance,
                       double* t, double* distance)
{
    if (!curve || !vp || !pick)
        return 0;
    Dlist* lists = nullptr;
    Dlist* dl = NewDlist(&lists, vp, 100, 0);
    if (!dl)
        return 0;
    AddNurbToDlist(curve, dl, vp, vp->bbmatrix, 0.5);
    int result = 0;
    const int i = NearestDlistLine(pick, tolerance, dl->lines, dl->numlines, 1, nullptr);
    if (i >= 0) {
        const ScreenSegment line = dl->lines[i];
        const int16_t seg[4] = {line.x0, line.y0, line.x1, line.y1};
        if (distance)
            *distance = ScreenSegmentDistance(seg, pick);
        result = ScreenLineToNurbParam(curve, pick, vp, &line, t);
    }
    // The temporary list is released on both outcomes, after the line has been copied out of it.
    FreeDlists(&lists);
    return result;
}

int NearestPointOnNkCurve(DisplayNode* node, Viewport* vp, const double* pick, double tolerance,
                          double* t, double* point)
{
    if (!node || nk_ob_rec(node->nkobp) != NK_CURVE_ID)
        return 0;
    NK_CURVE* crv = (NK_CURVE*)node->nkobp;
    int result = 0;
    double best = 0;
    bool any = false;
    NK_SPLINE* bs = crv->bs0;
    // Bounded by the spline count, a null link and the return to the first spline, whichever comes
    // first.
    for (int i = 0; bs && i < crv->nbs; ++i, bs = bs->next) {
        HR_Nurb nurb = {};
        if (!NkSplineToNurb(&nurb, bs))
            continue;
        double u = 0, d = 0;
        // The flag is needed because 0 is a valid distance and cannot mark an empty best. On a tie
        // the earlier spline is kept.
        if (NearestParamOnNurb(&nurb, vp, pick, tolerance, &u, &d) && (!any || d < best)) {
            any = true;
            best = d;
            if (t)
                *t = u;
            double P[3] = {0, 0, 0};
            // The function's result is that of this evaluation for the nearest spline so far; t
            // refers to that spline's own parameter range.
            result = EvaluateNurb(&nurb, u, P);
            if (point)
                memcpy(point, P, sizeof P);
        }
        FreeNurb(&nurb);
        if (bs->next == crv->bs0)
            break;
    }
    return result;
}
