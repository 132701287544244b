// meshdisplay.cpp: the Mesh class's display slots: the per-viewport display
// list of its visible edges and point positions, drawing plain, selected and
// moved, its screen rectangle and the picks by point, rectangle and region.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/mesh.h"
#include "platform/gdi.h"

static MeshObject* as_mesh(Header* h)
{
    return reinterpret_cast<MeshObject*>(h);
}

// Returns the address of the display field rather than its value, so that GetDlist can change the
// field when it makes a list; the drawing code only reads through it.
static Dlist** dlists_of(Header* h)
{
    return reinterpret_cast<Dlist**>(&h->display);
}

// A point whose projection is not a finite number: every edge at it is
// left out, as no clipping can place it.
enum { NOT_FINITE = 32 };

// Projects a point into s (back-buffer pixels) and returns its clip flags:
// 16 behind the eye, NOT_FINITE, else 1, 2, 4, 8 against the clip
// rectangle.
static uint8_t project_with_flags(Viewport* v, const double* p, double* s)
{
    if (!ProjectWorldPoint(p, s, v)) {
        // The caller keeps these numbers, so they are set to something defined even though the
        // flag says not to use them.
        s[0] = s[1] = 0;
        return 16;
    }
    if (!std::isfinite(s[0]) || !std::isfinite(s[1])) {
        s[0] = s[1] = 0;
        // NOT_FINITE travels with 16, and both bits survive the mask that mesh_build_dlist applies
        // to a mesh wholly inside the view.
        return 16 | NOT_FINITE;
    }
    // Each bit stands for one side of the rectangle, so a point beyond the left side and below the
    // smallest y gets 1 + 4 = 5. The comparisons are strict: a point exactly on the border counts
    // as inside.
    uint8_t f = 0;
    if (s[0] < v->cliprect[0]) f |= 1;
    if (s[0] > v->cliprect[2]) f |= 2;
    if (s[1] < v->cliprect[1]) f |= 4;
    if (s[1] > v->cliprect[3]) f |= 8;
    return f;
}

// The nearest pixel, held to the 16-bit range (a value that is no number
// gives the lowest).
static int16_t round_pixel(double x)
{
    const double r = floor(x + 0.5);
    // Written as a negated test so that a NaN, which fails every comparison, also returns here
    // before the cast.
    if (!(r > -32768)) return -32768;
    return int16_t(r > 32767 ? 32767 : r);
}

// The line from the edge's first end a to its second end b, stored with
// the end of smaller screen y first; on equal y the second end first.
static void add_line(Dlist* d, int16_t ax, int16_t ay, int16_t bx, int16_t by)
{
    ScreenSegment s;
    if (ay < by)
        s = {ax, ay, bx, by};
    else
        s = {bx, by, ax, ay};
    // There is no bounds check. The room comes from the edge count given to GetDlist, and
    // mesh_build_dlist adds at most one line per edge.
    d->lines[d->numlines++] = s;
}

// Works in two passes: the points are projected once into the mesh's screen and clip arrays, then
// the edges are assembled from those results, so a point shared by several edges is not projected
// again for each.
static int mesh_build_dlist(Header* h, Viewport* v)
{
    MeshObject* m = as_mesh(h);
    Dlist* d = GetDlist(dlists_of(h), v, m->edge_count, m->point_count);
    if (!d) {
        ConsolePrint("Couldn't allocate a display list for a mesh object\n");
        return 0;
    }
    // Cleared first, so a hidden mesh or one outside the view ends with an empty list, which still
    // counts as success.
    d->numlines = d->numpoints = 0;
    const int c = ClipBoxToViewport(v, &m->box);
    if (c != 2 && IsObjectVisible(h)) {
        for (int32_t i = 0; i < m->point_count; i++) {
            double* s = m->screen + 2 * size_t(i);
            m->clip[i] = 0;
            // Pixel (0, 0) stands for a point that is hidden or clipped. An entry is written for
            // it all the same, so that list indices match mesh point indices; mesh_select_region
            // depends on both.
            ScreenPixel px = {0, 0};
            if (!m->hidden[i]) {
                m->clip[i] = project_with_flags(v, m->points + 3 * size_t(i), s);
                if (c == 0) m->clip[i] &= 16 | NOT_FINITE;  // wholly inside: only the eye clips
                if (!m->clip[i]) px = {round_pixel(s[0]), round_pixel(s[1])};
            }
            d->points[i] = px;
        }
        d->numpoints = m->point_count;
        for (int32_t e = 0; e < m->edge_count; e++) {
            const int32_t a = m->edges[2 * size_t(e)], b = m->edges[2 * size_t(e) + 1];
            if (m->hidden[a] || m->hidden[b]) continue;
            const uint8_t fa = m->clip[a], fb = m->clip[b];
            if (!fa && !fb) {
                add_line(d, d->points[a].x, d->points[a].y, d->points[b].x, d->points[b].y);
                continue;
            }
            // Two ends that share a flag lie beyond the same side, so the edge cannot cross the
            // view: 5 and 1 share bit 1 and are dropped, while 1 and 2 share none and may still
            // cross it.
            if ((fa & fb) || ((fa | fb) & NOT_FINITE)) continue;
            WorldSegment w;
            memcpy(w.p0, m->points + 3 * size_t(a), sizeof w.p0);
            memcpy(w.p1, m->points + 3 * size_t(b), sizeof w.p1);
            ScreenSegment s;
            int kept = 0;
            // Clipping starts again from world coordinates, because an end behind the eye has no
            // usable screen position. The count kept stays 0 when nothing of the edge is visible.
            ProjectSegments(v, &w, &s, 1, &kept);
            if (kept) add_line(d, s.x0, s.y0, s.x1, s.y1);
        }
    }
    // In points mode a point whose neighbours are hidden has a marker but no line, so the extent
    // of the lines could miss it. The box takes in the whole port instead.
    if (m->points_mode && d->numpoints) {
        d->box.x0 = d->box.y0 = 0;
        d->box.x1 = int16_t(v->portrect[2]);
        d->box.y1 = int16_t(v->portrect[3]);
        d->box.valid = 1;
    } else {
        ComputeLinesScreenRect(d->lines, d->numlines, &d->box);
    }
    return 1;
}

// The pass number doubles as the selected value to match, so selected points are drawn second and
// end up on top. The first pass uses the colour set by the caller. An entry must be exactly 0 or 1
// here: one that still carried ATTACHED would match neither pass.
static void draw_points(MeshObject* m, Dlist* d, int selected_color)
{
    for (int pass = 0; pass < 2; pass++) {
        if (pass) SetDrawColor(selected_color);
        for (int i = 0; i < d->numpoints && i < m->point_count; i++) {
            if (m->hidden[i] || m->selected[i] != pass) continue;
            DrawDibPointMarker(d->points[i]);
        }
    }
}

// Draws from the list that mesh_build_dlist left for this viewport and returns 0 only when there
// is none. A mesh selected as a whole is left to mesh_draw_selected; one in points mode is drawn
// here, selected or not.
static int mesh_draw(Header* h, Viewport* v, InterruptTest)
{
    if (!h || !v || v->disabled || !IsObjectVisible(h)) return 1;
    MeshObject* m = as_mesh(h);
    if ((h->flags & HEADER_SELECTED) && !m->points_mode) return 1;
    Dlist* d = FindDlist(*dlists_of(h), v);
    if (!d) return 0;
    SetDrawViewport(v);
    SetDrawColor(GetObjectLayerColorIndex(h));
    for (int i = 0; i < d->numlines; i++) DrawDibLine(&d->lines[i]);
    if (m->points_mode) draw_points(m, d, SelectColorIndex);
    return 1;
}

// The counterpart of mesh_draw: it takes just the meshes selected as a whole, so no mesh is drawn
// by both.
static int mesh_draw_selected(Header* h, Viewport* v, InterruptTest)
{
    if (!h || !v || v->disabled || !IsObjectVisible(h)) return 1;
    if (as_mesh(h)->points_mode || !(h->flags & HEADER_SELECTED)) return 1;
    Dlist* d = FindDlist(*dlists_of(h), v);
    if (!d) return 0;
    SetDrawViewport(v);
    SetDrawColor(SelectColorIndex);
    for (int i = 0; i < d->numlines; i++) DrawDibLine(&d->lines[i]);
    return 1;
}

enum { ATTACHED = 2 };

// Draws the mesh as it would look with f applied, without changing its points: results go to the
// moved array. In points mode only edges with a selected end take part. Returns 0 when stop
// interrupts it.
static int mesh_dynamic_draw(Header* h, Viewport* v, InterruptTest stop, PointFunction f,
                             void* data, int, int)
{
    if (stop && stop()) return 0;
    MeshObject* m = as_mesh(h);
    HPEN pen = nullptr;
    if (!PrintOutputActive) {
        if ((h->flags & HEADER_SELECTED) && !m->points_mode) {
            SelectObject(v->hdc, SelectPen);
        } else {
            pen = CreateObjectLayerPen(h);
            SelectObject(v->hdc, pen);
        }
    }
    const int pm = m->points_mode;
    // Tests bit 1 alone, because the loop below adds ATTACHED to the same bytes. Testing for any
    // nonzero value would let the marking spread from neighbour to neighbour across the mesh.
    auto takes = [&](int32_t a, int32_t b) { return !pm || (m->selected[a] & 1) || (m->selected[b] & 1); };
    if (pm)
        for (int32_t e = 0; e < m->edge_count; e++) {
            const int32_t a = m->edges[2 * size_t(e)], b = m->edges[2 * size_t(e) + 1];
            if (takes(a, b)) {
                // Both ends are marked, so the unselected end of a stretched edge is projected
                // too; otherwise the edge loop would read old clip and screen values for it.
                m->selected[a] |= ATTACHED;
                m->selected[b] |= ATTACHED;
            }
        }
    int result = 1;
    for (int32_t i = 0; i < m->point_count && result; i++) {
        // Polls stop on every hundredth point, first at index 99. The loop ends through result
        // rather than a return, so the cleanup at the bottom still runs.
        if (i % 100 == 99 && stop && stop()) result = 0;
        if (pm && !PrintOutputActive && !(m->selected[i] & ATTACHED)) continue;
        const double* p = m->points + 3 * size_t(i);
        double* q = m->moved + 3 * size_t(i);
        const int moves = !pm || PrintOutputActive || (m->selected[i] & 1);
        if (f && moves)
            f(p, q, data);
        else
            memcpy(q, p, 3 * sizeof(double));
        // Flags are worked out before the flip, because the clip rectangle is in unflipped
        // coordinates, while the window lines need the flipped y. This overwrites the screen and
        // clip values from the list building.
        m->clip[i] = project_with_flags(v, q, m->screen + 2 * size_t(i));
        FlipScreenY(v, m->screen + 2 * size_t(i));
    }
    for (int32_t e = 0; e < m->edge_count && result; e++) {
        if (e % 100 == 99 && stop && stop()) result = 0;
        const int32_t a = m->edges[2 * size_t(e)], b = m->edges[2 * size_t(e) + 1];
        if (!takes(a, b) || (!PrintOutputActive && pm && !(m->selected[a] & ATTACHED))) continue;
        const uint8_t fa = m->clip[a], fb = m->clip[b];
        if (!fa && !fb) {
            const double* sa = m->screen + 2 * size_t(a);
            const double* sb = m->screen + 2 * size_t(b);
            DrawWindowLine(v, round_pixel(sa[0]), round_pixel(sa[1]), round_pixel(sb[0]),
                           round_pixel(sb[1]));
        } else if (!(fa & fb) && !((fa | fb) & NOT_FINITE)) {
            WorldSegment w;
            memcpy(w.p0, m->moved + 3 * size_t(a), sizeof w.p0);
            memcpy(w.p1, m->moved + 3 * size_t(b), sizeof w.p1);
            DrawWorldLine(v, &w, DRAW_WINDOW);
        }
    }
    // Runs after an interruption as well. ATTACHED must not outlive this call, since draw_points
    // compares the whole byte.
    for (int32_t i = 0; i < m->point_count; i++) m->selected[i] &= uint8_t(~ATTACHED);
    if (pen) {
        // GDI does not delete a pen properly while it is selected into a device context, so a
        // stock pen takes its place first.
        SelectObject(v->hdc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
    return result;
}

static int mesh_select_region(Header* h, Viewport* v, void*, const double* c0, const double* c1,
                              int select)
{
    MeshObject* m = as_mesh(h);
    Dlist* d = FindDlist(*dlists_of(h), v);
    if (!d) {
        ConsolePrint("Couldn't get a dlist for selectrgn on a mesh object\n");
        return 0;
    }
    // The platform has no region test: the region's bounding corners decide.
    int counted = 0;
    // Only points count: a mesh whose edge crosses the box with no point inside is not picked.
    // Outside points mode, a single point inside is enough to take the whole mesh.
    for (int i = 0; i < d->numpoints && i < m->point_count; i++) {
        const ScreenPixel p = d->points[i];
        if (m->hidden[i] || (p.x == 0 && p.y == 0)) continue;
        // c0 must hold the smaller coordinates and c1 the larger; points on the border are
        // included.
        if (p.x < c0[0] || p.x > c1[0] || p.y < c0[1] || p.y > c1[1]) continue;
        counted++;
        if (m->points_mode) m->selected[i] = 1;
    }
    if (!counted) return 0;
    if (!m->points_mode && select) h->flags |= HEADER_SELECTED;
    if (select) DrawObjectInAllViewports(h);
    return 1;
}

static int mesh_screen_rect(Header* h, Viewport* v, double* r)
{
    if (!DlistScreenRect(h, v, r)) return 0;
    if (as_mesh(h)->points_mode) {
        const double lo[2] = {v->portrect[0], v->portrect[1]};
        const double hi[2] = {v->portrect[2], v->portrect[3]};
        for (int i = 0; i < 4; i++) {
            // Entries 0 and 1 are the low x and y, 2 and 3 the high ones, and i % 2 picks the
            // axis. The margin of 3 leaves room for point markers: in a 640 by 480 port starting
            // at 0, {1, 50, 638, 120} becomes {0, 47, 640, 123}.
            const double g = r[i] + (i < 2 ? -3 : 3);
            r[i] = g < lo[i % 2] ? lo[i % 2] : (g > hi[i % 2] ? hi[i % 2] : g);
        }
    }
    return 1;
}

static int mesh_select_rect(Header* h, Viewport* v, const double* c0, const double* c1,
                            int* result)
{
    Dlist* d = FindDlist(*dlists_of(h), v);
    if (!d) {
        ConsolePrint("Couldn't find a dlist for selectrect on a mesh\n");
        if (result) *result = 0;
        return 0;
    }
    const int in = DlistLinesInRect(d, v, c0, c1);
    // The answer goes out both ways, through result when the caller gave one and as the return
    // value.
    if (result) *result = in;
    return in;
}

// build_dlist has to run for a viewport before the drawing and selection slots are of use there:
// they only look a list up and return 0 when it is not found.
void RegisterMeshDisplaySlots(ClassRecord* c)
{
    c->reset_dlist = ResetObjectDlist;
    c->build_dlist = mesh_build_dlist;
    c->draw = mesh_draw;
    c->draw_selected = mesh_draw_selected;
    c->dynamic_draw = mesh_dynamic_draw;
    c->select_region = mesh_select_region;
    c->screen_rect = mesh_screen_rect;
    c->pick_nearest = PickDlistNearest;
    c->select_rect = mesh_select_rect;
}
