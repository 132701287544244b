// pointobject.cpp: the Point class: one 3-D point, drawn as a marker or, when
// it carries them, as its dot and arrow annotations; and the "Point" command.
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "display/display.h"
#include "platform/gdi.h"

// Implements the Point object class as a set of callbacks that RegisterPointClass enters in
// ClassTable. Registration has to come before any point is made, since NewPointObject stamps
// PointClass into the header and it is -1 until then. PointCommand, duplication and the chunk
// reader all create points through NewPointObject. The callbacks receive a Header and cast it back
// to the PointObject that contains it, so the header must stay that struct's first member.
// Buffered drawing happens in point_draw_selected, and point_dynamic_draw draws straight to the
// window.
int PointClass = -1;
// While nonzero, point_dynamic_draw leaves the pen and brush already selected in the device
// context alone.
int PrintOutputActive = 0;

static PointObject* as_point(Header* h)
{
    return reinterpret_cast<PointObject*>(h);
}

// Returns a zeroed point with the current layer and colour 255, 255, 255, or null when memory runs
// out. It is not yet in the scene; the caller passes it on or releases it through point_free.
Header* NewPointObject(const double* point)
{
    PointObject* p = static_cast<PointObject*>(calloc(1, sizeof(PointObject)));
    if (!p) return nullptr;
    p->h.class_index = int16_t(PointClass);
    p->h.layer = CurrentLayer;
    p->h.color[0] = p->h.color[1] = p->h.color[2] = 255;
    memcpy(p->point, point, sizeof p->point);
    return &p->h;
}

static int point_free(Header* h)
{
    // Unlinking reads the header, so it has to come before the memory is freed.
    UnlinkHeader(h);
    free(h);
    return 1;
}

static int point_yes(Header*)
{
    return 1;
}

static int point_viewport_nothing(Header*, Viewport*)
{
    return 1;
}

static int point_draw_nothing(Header*, Viewport*, InterruptTest)
{
    return 1;
}

static Header* point_duplicate(Header* h)
{
    // With its annotation texts and every other attribute.
    return FinishDuplicate(NewPointObject(as_point(h)->point), h);
}

// The text in a filled dot centred on the point's pixel; 0 when the point
// is off screen (the arrow is then not drawn either).
static int draw_dot(Viewport* v, const double* point, const char* text)
{
    double s[2];
    if (!ProjectWorldPointToWindow(point, s, v)) return 0;
    // The conversion drops the fraction towards zero, so -0.4 becomes pixel 0 and still counts as
    // on screen.
    const int x = int(s[0]), y = int(s[1]);
    if (x < 0 || y < 0 || x >= v->width || y >= v->height) return 0;
    RECT size = {0, 0, 0, 0};
    DrawText(v->memdc, text, -1, &size, DT_CALCRECT | DT_SINGLELINE | DT_CENTER);
    const int w = size.right - size.left, hgt = size.bottom - size.top;
    const int d = w > hgt ? w : hgt;
    HGDIOBJ old = SelectObject(v->memdc, GetStockObject(BLACK_BRUSH));
    // The circle takes the larger text side plus a margin. For text 20 by 13 at (100, 50), d is 20
    // and the box runs from (88, 38) to (113, 63); GDI leaves out the right and bottom edges, so
    // the extra 1 there keeps the dot centred.
    Ellipse(v->memdc, x - d / 2 - 2, y - d / 2 - 2, x + d / 2 + 3, y + d / 2 + 3);
    SelectObject(v->memdc, GetStockObject(WHITE_BRUSH));
    SetTextColor(v->memdc, RGB(255, 255, 255));
    // The right and bottom edges are built from the left and top plus the full size, so an odd
    // width loses no pixel to the halving.
    RECT r = {x - w / 2, y - hgt / 2, x - w / 2 + w, y - hgt / 2 + hgt};
    DrawText(v->memdc, text, -1, &r, DT_SINGLELINE | DT_CENTER);
    SelectObject(v->memdc, old);
    return 1;
}

static int point_draw_selected(Header* h, Viewport* v, InterruptTest)
{
    if (!IsObjectVisible(h)) return 1;
    SetDrawViewport(v);
    SetDrawColor((h->flags & HEADER_SELECTED) ? SelectColorIndex : GetObjectLayerColorIndex(h));
    const double* point = as_point(h)->point;
    UserString* dot = FindUserString(h, "ZkAnnotateDot");
    UserString* arrow = FindUserString(h, "ZkAnnotateArrow");
    if (dot && dot->data && dot->size > 0) {
        // The text ends at its zero or at the end of the attachment.
        char* text = strndup(static_cast<const char*>(dot->data), size_t(dot->size));
        const int shown = text ? draw_dot(v, point, text) : 0;
        free(text);
        // Also taken when the text could not be copied, so the arrow never appears without its
        // dot's text.
        if (!shown) return 1;
    }
    if (arrow) {
        HGDIOBJ old = SelectObject(v->memdc, GetStockObject(BLACK_BRUSH));
        DrawAnnotateArrow(h, v, 1, 10.0);
        SelectObject(v->memdc, old);
    }
    // Either attachment replaces the plain marker.
    if (!dot && !arrow) DrawWorldPoint(v, point, DRAW_BUFFER);
    return 1;
}

// Draws the point where f would move it. f works on a copy, so the stored point stays as it is,
// unlike in point_transform; without f the present position is drawn.
static int point_dynamic_draw(Header* h, Viewport* v, InterruptTest, PointFunction f, void* data,
                              int, int)
{
    double p[3];
    memcpy(p, as_point(h)->point, sizeof p);
    if (f) f(p, p, data);
    if (!PrintOutputActive) {
        SelectObject(v->hdc, (h->flags & HEADER_SELECTED) ? SelectPen : GetStockObject(BLACK_PEN));
        SelectObject(v->hdc, GetStockObject(WHITE_BRUSH));
    }
    DrawWorldPoint(v, p, DRAW_WINDOW);
    return 1;
}

// Tests the projected point against the corners, edges included, with c0 holding the smaller
// coordinates. With select zero it only answers; otherwise it also marks the point and redraws it.
static int point_select_region(Header* h, Viewport* v, void*, const double* c0, const double* c1,
                               int select)
{
    double s[2];
    if (!ProjectWorldPoint(as_point(h)->point, s, v)) return 0;
    // The platform has no region test: the region's bounding corners decide.
    if (s[0] < c0[0] || s[0] > c1[0] || s[1] < c0[1] || s[1] > c1[1]) return 0;
    if (select) {
        h->flags |= HEADER_SELECTED;
        DrawObjectInAllViewports(h);
    }
    return 1;
}

static int point_world_box(Header* h, WorldBox* box)
{
    box->valid = 1;
    memcpy(box->min, as_point(h)->point, sizeof box->min);
    memcpy(box->max, as_point(h)->point, sizeof box->max);
    return 1;
}

// Gives the marker's rectangle, 4 pixels each way, cut to the viewport. At 800 by 600 a point at
// (2, 300) gives (-2, 296, 6, 304), stored as (0, 296, 6, 304). A point that does not project or
// lies wholly outside gives four zeros, still with return 1.
static int point_screen_rect(Header* h, Viewport* v, double* r)
{
    double s[2];
    r[0] = r[1] = r[2] = r[3] = 0;
    if (!ProjectWorldPoint(as_point(h)->point, s, v)) return 1;
    const double w = v->width - 1, hgt = v->height - 1;
    double b[4] = {s[0] - 4, s[1] - 4, s[0] + 4, s[1] + 4};
    if (b[0] > w || b[2] < 0 || b[1] > hgt || b[3] < 0) return 1;
    for (int i = 0; i < 4; i++) {
        const double limit = (i % 2 == 0) ? w : hgt;
        r[i] = b[i] < 0 ? 0 : (b[i] > limit ? limit : b[i]);
    }
    return 1;
}

static int point_can_transform(Header*, PointFunction, void*, int, int)
{
    return 1;
}

static int point_transform(Header* h, PointFunction f, void* data, int, int)
{
    // Input and output are the same array, so f must read its input before overwriting it.
    f(as_point(h)->point, as_point(h)->point, data);
    return 1;
}

// Little-endian doubles, whatever the machine's byte order.
static void put_double(uint8_t* out, double d)
{
    uint64_t u;
    memcpy(&u, &d, 8);
    // The lowest byte goes first: 1.0, with IEEE bits 3FF0000000000000, ends in F0, 3F. get_double
    // reverses this.
    for (int i = 0; i < 8; i++) out[i] = uint8_t(u >> (8 * i));
}

static double get_double(const uint8_t* in)
{
    uint64_t u = 0;
    for (int i = 0; i < 8; i++) u |= uint64_t(in[i]) << (8 * i);
    double d;
    memcpy(&d, &u, 8);
    return d;
}

// The output must have room for 8 * n bytes.
void PutChunkDoubles(uint8_t* out, const double* v, int n)
{
    for (int i = 0; i < n; i++) put_double(out + 8 * i, v[i]);
}

void GetChunkDoubles(const uint8_t* in, double* v, int n)
{
    for (int i = 0; i < n; i++) v[i] = get_double(in + 8 * i);
}

// Hands the caller a malloc'ed buffer of 24 bytes, three doubles of 8. The outputs are cleared
// first, so a failed allocation leaves null and 0.
static int point_write_chunk(Header* h, void** buffer, int* size)
{
    *buffer = nullptr;
    *size = 0;
    uint8_t* b = static_cast<uint8_t*>(malloc(24));
    if (!b) return 0;
    PutChunkDoubles(b, as_point(h)->point, 3);
    *buffer = b;
    *size = 24;
    return 1;
}

// Accepts exactly the 24 bytes that point_write_chunk produces. The chunk carries coordinates
// only; layer and colour start with NewPointObject's defaults.
static Header* point_read_chunk(SceneChunk* chunk)
{
    if (!chunk || chunk->length != 24 || !chunk->data) {
        ConsolePrint("Bogus Point Chunk!\n");
        return nullptr;
    }
    double p[3];
    GetChunkDoubles(static_cast<const uint8_t*>(chunk->data), p, 3);
    return NewPointObject(p);
}

static int point_no(Header*)
{
    return 0;
}

static int point_no_frame(Header*, AxisFrame*)
{
    return 0;
}

static int point_no_mesh(Header*, RenderMesh*)
{
    return 0;
}

static int point_pick_nearest(Header* h, Viewport* v, const double* click, double tolerance,
                              double* distance)
{
    double s[2];
    if (!ProjectWorldPoint(as_point(h)->point, s, v)) return 0;
    return IsClickOnPointMarker(s, v, click, tolerance, distance);
}

// Flips the rectangle rather than the point, then tests with edges included. It reports through
// both result, which may be null, and the return value, and leaves the selection flag alone.
static int point_select_rect(Header* h, Viewport* v, const double* c0, const double* c1,
                             int* result)
{
    double s[2];
    int in = 0;
    if (ProjectWorldPoint(as_point(h)->point, s, v)) {
        double r[4] = {c0[0], c0[1], c1[0], c1[1]};
        FlipScreenRect(v, r);
        in = (r[0] <= s[0] && s[0] <= r[2] && r[1] <= s[1] && s[1] <= r[3]) ? 1 : 0;
    }
    if (result) *result = in;
    return in;
}

int PointCommand(void)
{
    GETPOINT request;
    InitGetPoint(&request);
    // Any outcome other than a point ends the command before an object is allocated.
    if (GetPoint(&request) != GP_POINT) return 0;
    Header* h = NewPointObject(request.point);
    if (!h) return 0;
    AddObjectToScene(h);
    return 1;
}

void RegisterPointClass(void)
{
    const int index = NextClassIndex();
    // With no free index PointClass stays at -1 and no record is touched.
    if (index < 0) return;
    PointClass = index;
    ClassRecord& c = ClassTable[index];
    // Clears the whole record, so callbacks not assigned below are null.
    c = {};
    c.name = strdup("Point");
    c.free_object = point_free;
    c.drop_dlist = point_viewport_nothing;
    c.deletable = point_yes;
    c.duplicate = point_duplicate;
    c.reset_dlist = point_viewport_nothing;
    c.build_dlist = point_viewport_nothing;
    c.draw = point_draw_nothing;
    c.draw_selected = point_draw_selected;
    c.dynamic_draw = point_dynamic_draw;
    c.select_region = point_select_region;
    c.world_box = point_world_box;
    c.screen_rect = point_screen_rect;
    c.can_transform = point_can_transform;
    c.transform = point_transform;
    c.write_chunk = point_write_chunk;
    c.read_chunk = point_read_chunk;
    c.get_frame = point_no_frame;
    c.get_render_mesh = point_no_mesh;
    c.points_on = point_no;
    c.points_off = point_no;
    c.points_shown = point_no;
    c.get_points = NoControlPoints;
    c.release_points = NoControlPoints;
    c.select = SelectObjectFlag;
    c.deselect = DeselectObjectFlag;
    c.pick_nearest = point_pick_nearest;
    c.select_rect = point_select_rect;
}
