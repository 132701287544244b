// quickrender.cpp: the quick renderer: smooth grey shading of every visible
// render mesh into a viewport's 8-bit back buffer, hidden surfaces removed
// with the viewport's 16-bit depth buffer, all per-row and per-pixel work
// in 16.16 fixed point with slopes from the reciprocal table; and the
// "QRender1", "QRender" and "QRenderAll" commands.
#include "app/layers.h"
#include "app/meshclass.h"
#include "app/pump.h"
#include "app/scene.h"
#include "display/display.h"
#include "display/render.h"

#include <cmath>
#include <cstring>

#include "display/renderclip.h"

namespace {

// Draws meshes as shaded triangles: QuickRender clears the depth buffer, sets the depth range and
// walks the object list, and each mesh is prepared, shaded and split into faces. A face wholly in
// view goes straight to the triangle filler; one that crosses an edge is cut at the near plane,
// then at the view's sides, and filled as a convex polygon. Both fillers walk edges row by row and
// end in DrawQuickSpan, which tests and writes depth. The clipping and span code find their target
// through this shared pointer, so it must be set before they run.
Viewport* QuickViewport = nullptr;

// Lengths beyond the table give 0, which leaves the slope flat instead of reading past its end.
int32_t recip(int n)
{
    n = n < 0 ? -n : n;
    return n < ReciprocalTableSize ? ReciprocalTable[n] : 0;
}

// One polygon side during the row walk: the 16.16 values at the current row, then their change per
// row.
struct QuickEdge {
    int32_t x, colour, depth;
    int32_t dx, dcolour, ddepth;
};

void init_edge(QuickEdge* e, const QuickVertex* u, const QuickVertex* v)
{
    const int32_t r = recip(v->y - u->y);
    e->x = int32_t(uint32_t(u->x) << 16);
    e->colour = u->colour;
    e->depth = u->depth;
    // For u at (10, 5) and v at (16, 8) the reciprocal is about 1/3, so dx is about 2.0 in 16.16.
    // The shift is done unsigned because the difference may be negative.
    e->dx = FixMul(r, int32_t(uint32_t(v->x - u->x) << 16));
    e->dcolour = FixMul(r, v->colour - u->colour);
    e->ddepth = FixMul(r, v->depth - u->depth);
}

void step_edge(QuickEdge* e)
{
    e->x += e->dx;
    e->colour += e->dcolour;
    e->depth += e->ddepth;
}

// The caller sorts the two edges, as the span is filled from left to right. The depth buffer has
// its own width and height, so its row start uses zbwidth and the row is checked against both
// heights.
void span_between(int y, const QuickEdge* left, const QuickEdge* right)
{
    Viewport* vp = QuickViewport;
    if (y < 0 || y >= vp->height || y >= vp->zbheight)
        return;
    DrawQuickSpan(vp->rows[y], vp->zbuffer + size_t(y) * size_t(vp->zbwidth), left->x, right->x,
                  left->colour, right->colour, left->depth, right->depth);
}

// Outcode of one axis: from the double when it is too large for a pixel.
int axis_code(double s, int rounded, int size, int low, int high)
{
    // Rounded values are limited near the 16-bit range, so far-off points are judged by the
    // double. With size 640, 639.3 rounds to 639 and is inside, while 639.6 rounds to 640 and sets
    // the high bit.
    if (std::fabs(s) > 32766)
        return (s < 0 ? low : 0) | (s > size - 1 ? high : 0);
    return (rounded < 0 ? low : 0) | (rounded >= size ? high : 0);
}

// The bits 1, 2, 4 and 8 stand for x low, x high, y low and y high, and are the same values
// CalcClipInt takes as its side.
int vertex_code(const Viewport* vp, const QuickVertex* v)
{
    return axis_code(v->sx, v->x, vp->width, 1, 2) | axis_code(v->sy, v->y, vp->height, 4, 8);
}

// The limit keeps a coordinate small enough to be shifted into 16.16 without overflowing 32 bits.
int round_coord(double s)
{
    return std::fabs(s) > 32766 ? (s < 0 ? -32767 : 32767) : RoundToInt(s);
}

void print_vertices(const char* format, const QuickVertex* v, int n)
{
    for (int i = 0; i < n; i++)
        ConsolePrint(format, i, v[i].outcode, v[i].x, v[i].y);
    ConsolePrint("\n");
}

}  // namespace

void DrawQuickSpan(uint8_t* row, uint16_t* zrow, int32_t left_x, int32_t right_x,
                   int32_t left_colour, int32_t right_colour, int32_t left_depth,
                   int32_t right_depth)
{
    // Both ends are rounded and the right one is left out: 10.6 to 14.4 fills pixels 11, 12 and
    // 13. Neighbouring spans that share an edge value therefore neither overlap nor leave a gap.
    int a = (left_x + 32768) >> 16;
    int b = (right_x + 32768) >> 16;
    const int32_t r = recip(b - a);
    const int32_t dc = FixMul(r, right_colour - left_colour);
    const int32_t dd = FixMul(r, right_depth - left_depth);
    int32_t colour = left_colour, depth = left_depth;
    // Rounding drift of the edge walk never leaves the viewport's row.
    const int width = QuickViewport ? QuickViewport->width : b;
    // Starting left of the row, colour and depth are advanced by the skipped pixels so that the
    // visible part keeps its values; a = -3 skips three steps.
    if (a < 0) {
        colour += dc * -a;
        depth += dd * -a;
        a = 0;
    }
    b = b > width ? width : b;
    for (int x = a; x < b; x++) {
        const uint16_t z = uint16_t((depth + 32768) >> 16);
        // A smaller depth is nearer. Equal depth also passes, so of two surfaces at the same depth
        // the later one shows.
        if (zrow[x] >= z) {
            row[x] = uint8_t((colour + 32768) >> 16);
            zrow[x] = z;
        }
        colour += dc;
        depth += dd;
    }
}

// The edge from top to bottom spans the full height and is walked through both loops without a
// restart, while the other side changes from upper to lower at the middle vertex. With y values
// 10, 14 and 20, rows 10 to 13 use upper and 14 to 19 use lower. The bottom row is left out, so a
// flat triangle draws nothing.
void FillQuickTriangle(const QuickVertex* A, const QuickVertex* B, const QuickVertex* C)
{
    const QuickVertex *top, *mid, *bot;
    if (A->y <= B->y && A->y <= C->y) {
        top = A;
        mid = B->y < C->y ? B : C;
        bot = B->y < C->y ? C : B;
    } else if (B->y <= A->y && B->y <= C->y) {
        top = B;
        mid = A->y < C->y ? A : C;
        bot = A->y < C->y ? C : A;
    } else {
        top = C;
        mid = A->y < B->y ? A : B;
        bot = A->y < B->y ? B : A;
    }
    QuickEdge lng, upper, lower;
    init_edge(&lng, top, bot);
    init_edge(&upper, top, mid);
    init_edge(&lower, mid, bot);
    int y = top->y;
    for (; y < mid->y; y++) {
        // Sides are compared on each row, so the triangle's winding does not matter.
        if (upper.x > lng.x)
            span_between(y, &lng, &upper);
        else
            span_between(y, &upper, &lng);
        step_edge(&lng);
        step_edge(&upper);
    }
    for (; y < bot->y; y++) {
        if (lower.x > lng.x)
            span_between(y, &lng, &lower);
        else
            span_between(y, &lower, &lng);
        step_edge(&lng);
        step_edge(&lower);
    }
}

// The polygon must be convex: two edges leave the top vertex, one going backwards through the
// array and one forwards, and each row is filled between them.
void FillQuickPolygon(const QuickVertex* v, int n)
{
    if (n < 3)
        return;
    int top = 0, bottom_y = v[0].y;
    for (int i = 1; i < n; i++) {
        if (v[i].y < v[top].y)
            top = i;
        bottom_y = v[i].y > bottom_y ? v[i].y : bottom_y;
    }
    int i1 = top, i2 = top;
    int n1 = (i1 - 1 + n) % n, n2 = (i2 + 1) % n;
    QuickEdge e1, e2;
    init_edge(&e1, &v[i1], &v[n1]);
    init_edge(&e2, &v[i2], &v[n2]);
    int y = v[top].y;
    // A convex polygon needs at most n advances; the bound guards the walk.
    for (int guard = 0; guard <= 2 * n; guard++) {
        // Both edges are valid only down to the nearer of their two ends. A horizontal edge gives
        // a stop equal to y, so no row is drawn and the walk just advances.
        const int stop = v[n1].y < v[n2].y ? v[n1].y : v[n2].y;
        for (; y < stop; y++) {
            if (e1.x < e2.x)
                span_between(y, &e1, &e2);
            else
                span_between(y, &e2, &e1);
            step_edge(&e1);
            step_edge(&e2);
        }
        if (stop >= bottom_y)
            return;
        // When both ends lie on this row, both sides move on in the same pass.
        if (v[n1].y == stop) {
            i1 = n1;
            n1 = (i1 - 1 + n) % n;
            init_edge(&e1, &v[i1], &v[n1]);
        }
        if (v[n2].y == stop) {
            i2 = n2;
            n2 = (i2 + 1) % n;
            init_edge(&e2, &v[i2], &v[n2]);
        }
    }
}

// Finds where the edge from P to Q meets one side of the view. For side 1 with sx running from
// -100 to 300, t is 100 / 400 = 0.25, and colour, depth and world point are taken a quarter of the
// way along too.
int CalcClipInt(const QuickVertex* P, const QuickVertex* Q, int side, QuickVertex* out)
{
    const Viewport* vp = QuickViewport;
    const bool xside = side == 1 || side == 2;
    const double ps = xside ? P->sx : P->sy, qs = xside ? Q->sx : Q->sy;
    const double e = side == 2 ? vp->width - 1 : (side == 8 ? vp->height - 1 : 0);
    double t = qs != ps ? (e - ps) / (qs - ps) : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    *out = *P;
    out->sx = P->sx + t * (Q->sx - P->sx);
    out->sy = P->sy + t * (Q->sy - P->sy);
    out->x = round_coord(out->sx);
    out->y = round_coord(out->sy);
    out->outcode = vertex_code(vp, out);
    // A point still outside after rounding is reported but is returned all the same.
    if (out->outcode & side)
        ConsolePrint("CalcClipInt screwup! side = %d x = %d y = %d\n", side, out->x, out->y);
    // The subtraction is done in double because two depths of opposite sign can differ by more
    // than 32 bits hold.
    out->colour = int32_t(std::trunc(P->colour + t * (double(Q->colour) - P->colour)));
    out->depth = int32_t(std::trunc(P->depth + t * (double(Q->depth) - P->depth)));
    for (int k = 0; k < 3; k++)
        out->point[k] = P->point[k] + t * (Q->point[k] - P->point[k]);
    return 1;
}

int ClipQuickPolygon(const QuickVertex* in, int count, QuickVertex* out, int* out_count)
{
    return ClipPolygonSides(in, count, out, out_count,
                            [](const QuickVertex& u, const QuickVertex& v, int side, QuickVertex* c) {
                                return CalcClipInt(&u, &v, side, c) != 0;
                            });
}

// The cut is made in world space and then projected again, since an end behind the camera has no
// usable pixel position. near and scale must be those used for the mesh's other vertices, or
// depths would not match along the cut.
int ZClipQuickEdge(const QuickVertex* P, const QuickVertex* Q, QuickVertex* out, double near,
                   double scale)
{
    const Viewport* vp = QuickViewport;
    LineSpec line;
    MakeLineFromPoints(P->point, Q->point, &line);
    double t;
    if (!GetLinePlaneParameter(&vp->nearplane, &line, &t)) {
        ConsolePrint("GetIntersectLinePlaneParam failure!\n");
        return 0;
    }
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    *out = *P;
    for (int k = 0; k < 3; k++)
        out->point[k] = P->point[k] + t * (Q->point[k] - P->point[k]);
    const double d = GetPlaneDistance(out->point, &vp->zplane);
    // Written as a negated test so that a NaN distance is refused before the divisions below.
    if (!(d >= vp->nearlimit)) {
        ConsolePrint("Error - didn't clip in z properly!\n");
        return 0;
    }
    // The same mapping as ProjectWorldPoint at the current ScreenYSign, so cut and uncut vertices
    // line up.
    out->sx = vp->xoff + vp->scale * GetPlaneDistance(out->point, &vp->xplane) / d;
    out->sy = vp->yoff + ScreenYSign * vp->scale * GetPlaneDistance(out->point, &vp->yplane) / d;
    if (!std::isfinite(out->sx) || !std::isfinite(out->sy))
        return 0;
    out->x = round_coord(out->sx);
    out->y = round_coord(out->sy);
    out->outcode = vertex_code(vp, out);
    out->colour = int32_t(std::trunc(P->colour + t * (double(Q->colour) - P->colour)));
    double z = std::trunc((d - near) * scale);
    // The limits let the value fit the upper 16 bits. With near 10, scale 100 and d 12.5, z is 250
    // and is stored as 250 << 16.
    z = z < -32768 ? -32768 : (z > 32767 ? 32767 : z);
    out->depth = int32_t(uint32_t(int32_t(z)) << 16);
    return 1;
}

void SutherlandHodgmanClip(const QuickVertex* A, const QuickVertex* B, const QuickVertex* C,
                           double near, double scale)
{
    // Cutting a triangle with one plane leaves at most four corners. This cut comes first because
    // the side clipping needs pixel positions for the corners it receives.
    QuickVertex poly[4];
    int behind = 0;
    const int n = ClipTriangleNear(A, B, C, poly, &behind,
                                   [&](const QuickVertex* p, const QuickVertex* q, QuickVertex* o) {
                                       return ZClipQuickEdge(p, q, o, near, scale) != 0;
                                   });
    if (n == 0)
        return;
    QuickVertex out[RENDER_CLIP_ROOM];
    int m = 0;
    if (!ClipQuickPolygon(poly, n, out, &m)) {
        if (behind) {
            ConsolePrint("SutherlandHodgmanClip failure after zclip! numzclipped = %d\n", behind);
            print_vertices("Orig pt %d: clip %d x %d y %d ", poly, n);
            print_vertices("New pt  %d: clip %d x %d y %d ", out, m);
        } else {
            ConsolePrint("SutherlandHodgmanClip failure!\n");
            print_vertices("Orig pt %d: clip %d x %d y %d", poly, n);
            print_vertices("New  pt %d: clip %d x %d y %d", out, m);
        }
        return;
    }
    // Fewer than three corners means that nothing is left inside the view.
    if (m >= 3)
        FillQuickPolygon(out, m);
}

// Guards the table lookup; an object with an index outside the table has no class and is treated
// as having no mesh.
const ClassRecord* RenderClassOf(const Header* h)
{
    if (!ClassTable || h->class_index < 0 || h->class_index >= ClassCount)
        return nullptr;
    return &ClassTable[h->class_index];
}

int GetObjectRenderMesh(Header* h, RenderMesh* mesh)
{
    *mesh = RenderMesh{};
    const ClassRecord* c = RenderClassOf(h);
    if (!c || !c->get_render_mesh || !c->get_render_mesh(h, mesh))
        return 0;
    // Only a mesh with every array it names present is drawn.
    return mesh->point_count > 0 && mesh->face_count > 0 && mesh->points && mesh->faces &&
           mesh->face_normals && mesh->vertex_normals;
}

// Expects QuickViewport and the depth range to be set already. Face data comes from the work
// buffers filled by PrepareRenderFaces, and the mesh is dropped if that fails.
static void quick_render_mesh(Viewport* vp, const RenderMesh* mesh)
{
    RenderWorkBuffers w;
    if (!PrepareRenderFaces(vp, mesh, &w, 1, 0))
        return;
    ShadeVertices(vp, mesh->point_count, mesh->vertex_normals, w.shades, 63.0);
    for (int f = 0; f < mesh->face_count; f++) {
        if (SkipRenderFace(&w, f))
            continue;
        const int cls = w.face_classes[f];
        const int32_t* idx = mesh->faces + 3 * size_t(f);
        // A bit common to the three codes puts the whole face beyond one side, so it is skipped;
        // no bits at all means it needs no clipping.
        const int and_codes = w.outcodes[idx[0]] & w.outcodes[idx[1]] & w.outcodes[idx[2]];
        const int or_codes = w.outcodes[idx[0]] | w.outcodes[idx[1]] | w.outcodes[idx[2]];
        if (and_codes)
            continue;
        QuickVertex q[3];
        for (int k = 0; k < 3; k++) {
            const int i = idx[k];
            QuickVertex& v = q[k];
            v = QuickVertex{};
            v.x = w.screen[i].x;
            v.y = w.screen[i].y;
            int s = w.shades[i];
            v.depth = w.fixed_depths[i];
            // Class 1 faces use the negated shade, so a vertex at -40 is drawn at 40 where the
            // other faces would clamp it to 0. The added depth is under a twentieth of one depth
            // step and only pushes the face slightly farther away.
            if (cls == 1) {
                v.depth += 3000;
                s = -s;
            }
            s = s < 0 ? 0 : (s > 63 ? 63 : s);
            // Shades 0 to 63 select 64 successive palette entries from PaletteBase; with a base of
            // 10, shade 63 is index 73.
            v.colour = int32_t(uint32_t(PaletteBase + s) << 16);
            // Only the clipping path reads these fields, so faces wholly in view leave them zero.
            if (or_codes) {
                v.outcode = w.outcodes[i];
                v.sx = w.subpixel[2 * size_t(i)];
                v.sy = w.subpixel[2 * size_t(i) + 1];
                std::memcpy(v.point, mesh->points + 3 * size_t(i), sizeof v.point);
            }
        }
        if (!or_codes)
            FillQuickTriangle(&q[0], &q[1], &q[2]);
        else
            SutherlandHodgmanClip(&q[0], &q[1], &q[2], vp->DepthNear, vp->DepthScale);
    }
}

// Returns 1 only for a complete picture: missing buffers, a failed depth range and an interruption
// all give 0.
int QuickRender(Viewport* vp)
{
    if (!vp || !vp->zbuffer || !vp->rows || !ReciprocalTable)
        return 0;
    vp->QuickRendered = 1;
    QuickViewport = vp;
    // The farthest possible depth, so the first surface to reach a pixel passes the test.
    for (size_t i = 0, n = size_t(vp->zbwidth) * size_t(vp->zbheight); i < n; i++)
        vp->zbuffer[i] = 0xFFFF;
    // 32767 is the largest whole depth that still fits a signed 32-bit value once shifted up by
    // 16.
    if (!SetupDepthRange(vp, 32767))
        return 0;
    bool interrupted = false;
    for (Header* h = FirstHeader; h; h = h->next) {
        // After an interruption the query is not repeated and the list is still walked to its end,
        // with the remaining visible meshes drawn as boxes where their class supplies one.
        if (!interrupted && ViewportInterrupt())
            interrupted = true;
        RenderMesh mesh;
        if (!IsObjectVisible(h) || !GetObjectRenderMesh(h, &mesh))
            continue;
        if (interrupted) {
            const ClassRecord* c = RenderClassOf(h);
            WorldBox box;
            if (c && c->world_box && c->world_box(h, &box))
                DrawWorldBox(vp, &box, DRAW_BUFFER);
            continue;
        }
        quick_render_mesh(vp, &mesh);
    }
    FlushViewport(vp);
    return interrupted ? 0 : 1;
}

// Renders once without switching the mode or waiting; the command reports 1 even when the picture
// was interrupted.
int QRender1Command()
{
    if (!ActiveViewport)
        return 0;
    QuickRender(ActiveViewport);
    return 1;
}

// Shows the quick picture through the normal regeneration path, holds it while other commands may
// run, then restores the ordinary display.
static int quick_render_wait(bool all)
{
    SetQuickRenderMode(1);
    if (all) {
        for (Viewport* v = FirstViewport; v; v = v->next)
            RegenViewport(v);
    } else if (ActiveViewport) {
        RegenViewport(ActiveViewport);
    }
    WaitWithTransparentCommands();
    // The mode must be off before the next loop, or the regeneration would take place with quick
    // rendering still on.
    SetQuickRenderMode(0);
    // The whole list is checked even when one viewport was requested, because the flag, not the
    // request, tells which ones hold a quick picture.
    for (Viewport* v = FirstViewport; v; v = v->next)
        if (v->QuickRendered)
            RegenViewport(v);
    return 1;
}

int QRenderCommand()
{
    return quick_render_wait(false);
}

int QRenderAllCommand()
{
    return quick_render_wait(true);
}
