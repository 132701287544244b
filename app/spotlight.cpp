// spotlight.cpp: the Spotlight class: a renderer's light shown as a cone
// (the light at the apex, shining at the base circle), with its outline of
// 34 segments and per-viewport display lists; "Spotlight" and "SetHotspot".
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/app.h"
#include "display/display.h"
#include "platform/gdi.h"

// Supplies a scene object class whose objects hold a cone, a hotspot value and a world-space
// outline of line segments. Registration fills one class record with the functions below, and the
// rest of the program reaches them through it. Data runs from the cone to the outline, from there
// to projected lines in a display list per viewport, and painting and picking use those lines; a
// viewport's list must therefore be built before it can be painted or hit. The commands, the chunk
// reader and the duplicate function create objects through NewSpotlightObject or copy existing
// ones.
int SpotlightClass = -1;

// The outline is the 30 chords of the base circle plus 4 lines from the circle to the apex.
constexpr int OUTLINE_SEGMENTS = 34, CIRCLE_SEGMENTS = 30;

static SpotlightObject* as_spot(Header* h)
{
    // The cast relies on the Header being the first member of SpotlightObject; spot_free also
    // counts on it when it frees the whole object through h.
    return reinterpret_cast<SpotlightObject*>(h);
}

// The display field of the header serves as the head of this object's display lists, so functions
// that add or free lists need its address.
static Dlist** dlists_of(Header* h)
{
    return reinterpret_cast<Dlist**>(&h->display);
}

static void cone_apex(const ConeRecord* c, double* apex)
{
    // The apex side follows from x cross y: reversing one axis moves the apex to the other side of
    // the base.
    double n[3];
    CrossProduct(c->x, c->y, n);
    NormalizeVector(n);
    AddScaledVector(c->center, n, c->height, apex);
}

static void make_outline(const ConeRecord* c, double* seg)
{
    double circle[CIRCLE_SEGMENTS][3];
    for (int k = 0; k < CIRCLE_SEGMENTS; k++) {
        const double a = 2 * M_PI * k / CIRCLE_SEGMENTS;
        AddScaledVectors2(c->center, c->x, c->radius * cos(a), c->y, c->radius * sin(a), circle[k]);
    }
    // Each segment is six doubles, start point then end point, and 24 bytes is one point. The
    // modulo joins the last chord to the first point.
    for (int k = 0; k < CIRCLE_SEGMENTS; k++) {
        memcpy(seg + 6 * k, circle[k], 24);
        memcpy(seg + 6 * k + 3, circle[(k + 1) % CIRCLE_SEGMENTS], 24);
    }
    double apex[3];
    cone_apex(c, apex);
    // The feet of the four lines are computed directly because they are not all circle points:
    // with 30 chords, 90 degrees falls at k = 7.5, halfway between two of them.
    const double signs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int q = 0; q < 4; q++) {
        double* s = seg + 6 * (CIRCLE_SEGMENTS + q);
        AddScaledVectors2(c->center, c->x, c->radius * signs[q][0], c->y, c->radius * signs[q][1], s);
        memcpy(s + 3, apex, 24);
    }
}

// Returns an object that is not yet in the scene, or null after freeing whatever was allocated.
// The cone is copied, so the caller keeps its own.
Header* NewSpotlightObject(const ConeRecord* cone)
{
    SpotlightObject* s = static_cast<SpotlightObject*>(calloc(1, sizeof(SpotlightObject)));
    if (!s) return nullptr;
    s->h.class_index = int16_t(SpotlightClass);
    s->h.layer = CurrentLayer;
    s->cone = *cone;
    // A negative height points the cone the other way: the same apex with a
    // positive height once the x axis (and so the normal) is reversed.
    if (s->cone.height < 0) {
        s->cone.height = -s->cone.height;
        ScaleVector(s->cone.x, -1);
    }
    s->hotspot = 0.5;
    s->h.color[0] = s->h.color[1] = s->h.color[2] = 255;
    // 34 segments of 6 doubles make 204 values; the object owns this block and spot_free releases
    // it.
    s->outline = static_cast<double*>(malloc(OUTLINE_SEGMENTS * 6 * sizeof(double)));
    if (!s->outline) {
        free(s);
        return nullptr;
    }
    make_outline(&s->cone, s->outline);
    s->segment_count = OUTLINE_SEGMENTS;
    // Points far apart can overflow the frame even when each is finite.
    bool finite = std::isfinite(s->cone.radius) && std::isfinite(s->cone.height);
    for (const double* v : {s->cone.center, s->cone.x, s->cone.y})
        for (int i = 0; i < 3; i++) finite = finite && std::isfinite(v[i]);
    for (int i = 0; i < OUTLINE_SEGMENTS * 6; i++) finite = finite && std::isfinite(s->outline[i]);
    if (!finite) {
        ConsolePrint("The object holds numbers too large to be stored; it was not made.\n");
        free(s->outline);
        free(s);
        return nullptr;
    }
    return &s->h;
}

static int spot_free(Header* h)
{
    // The header leaves its list before the memory goes, and the outline is freed before the
    // object that holds its pointer.
    UnlinkHeader(h);
    FreeDlists(dlists_of(h));
    free(as_spot(h)->outline);
    free(h);
    return 1;
}

static int spot_drop_dlist(Header* h, Viewport* v)
{
    FreeDlist(dlists_of(h), v);
    return 1;
}

static int spot_yes(Header*)
{
    return 1;
}

static int spot_no(Header*)
{
    return 0;
}

static Header* spot_duplicate(Header* h)
{
    Header* copy = NewSpotlightObject(&as_spot(h)->cone);
    if (!copy) return nullptr;
    // The constructor sets the hotspot to 0.5, so the original's value has to be carried over
    // separately.
    as_spot(copy)->hotspot = as_spot(h)->hotspot;
    return FinishDuplicate(copy, h);
}

static int spot_build_dlist(Header* h, Viewport* v)
{
    SpotlightObject* s = as_spot(h);
    Dlist* d = GetDlist(dlists_of(h), v, OUTLINE_SEGMENTS, 0);
    if (!d) {
        ConsolePrint("Couldn't get a dlist for a cone object.\n");
        return 0;
    }
    d->numpoints = 0;
    d->numlines = 0;
    // An invisible object still gets a list, but one without lines, so painting and hit tests find
    // nothing in it.
    if (IsObjectVisible(h))
        ProjectSegments(v, reinterpret_cast<const WorldSegment*>(s->outline), d->lines,
                        s->segment_count, &d->numlines);
    ComputeLinesScreenRect(d->lines, d->numlines, &d->box);
    return 1;
}

// Draws only what spot_build_dlist projected earlier for this viewport; without such a list it
// prints a message and draws nothing.
void PaintSpotlight(Header* h, Viewport* v)
{
    SetDrawViewport(v);
    SetDrawColor((h->flags & HEADER_SELECTED) ? SelectColorIndex : GetObjectLayerColorIndex(h));
    Dlist* d = FindDlist(*dlists_of(h), v);
    if (!d) {
        ConsolePrint("Couldn't find  dlist to paint a spotlight\n");
        return;
    }
    for (int i = 0; i < d->numlines; i++) DrawDibLine(&d->lines[i]);
}

static int spot_draw(Header* h, Viewport* v, InterruptTest)
{
    // This function and spot_draw_selected split the objects by the selected flag, so a visible
    // spotlight is painted by exactly one of the two.
    if (IsObjectVisible(h) && !(h->flags & HEADER_SELECTED)) PaintSpotlight(h, v);
    return 1;
}

static int spot_draw_selected(Header* h, Viewport* v, InterruptTest)
{
    if (IsObjectVisible(h) && (h->flags & HEADER_SELECTED)) PaintSpotlight(h, v);
    return 1;
}

static CylinderSpec as_cylinder(const ConeRecord* c)
{
    CylinderSpec s;
    memcpy(s.frame.origin, c->center, 24);
    memcpy(s.frame.x, c->x, 24);
    memcpy(s.frame.y, c->y, 24);
    s.radius = c->radius;
    s.height = c->height;
    return s;
}

static int spot_dynamic_draw(Header* h, Viewport* v, InterruptTest stop, PointFunction f,
                             void* data, int kind, int flag)
{
    if (kind != 1) return 0;
    if (stop && stop()) return 0;
    // The transform is applied to a copy, so the object keeps its place while a moved shape is
    // shown. Without f the cone is drawn where it is.
    ConeRecord cone = as_spot(h)->cone;
    if (f) TransformConeRecord(&cone, f, data, flag);
    // While printing, the pen already selected in the device context is left in place.
    if (!PrintOutputActive)
        SelectObject(v->hdc, (h->flags & HEADER_SELECTED) ? SelectPen : GetStockObject(BLACK_PEN));
    const CylinderSpec shape = as_cylinder(&cone);
    DrawCone(v, &shape, DRAW_WINDOW);
    return 1;
}

static int spot_select_region(Header* h, Viewport* v, void*, const double* c0, const double* c1,
                              int select)
{
    Dlist* d = FindDlist(*dlists_of(h), v);
    if (!d) return 0;
    // The platform has no region test: the lines against the region's
    // bounding rectangle decide.
    if (FindLineInRect(c0, c1, d->lines, d->numlines) < 0) return 0;
    // With select at 0 this is a pure hit test: the result is the same, but neither the flag nor
    // the screen changes.
    if (select) {
        h->flags |= HEADER_SELECTED;
        DrawObjectInAllViewports(h);
    }
    return 1;
}

static int spot_world_box(Header* h, WorldBox* box)
{
    const ConeRecord* c = &as_spot(h)->cone;
    double n[3], corner[3];
    CrossProduct(c->x, c->y, n);
    NormalizeVector(n);
    // The box comes from the eight corners of the block around the cone: a square of side 2r
    // around the base, repeated at the apex height. It can be larger than the cone needs. The bits
    // of i choose the x, y and height side, so i = 5 is far x, near y, top.
    AddScaledVectors2(c->center, c->x, -c->radius, c->y, -c->radius, corner);
    box->valid = 0;
    for (int i = 0; i < 8; i++) {
        double p[3];
        AddScaledVectors3(corner, c->x, (i & 1) ? 2 * c->radius : 0, c->y,
                          (i & 2) ? 2 * c->radius : 0, n, (i & 4) ? c->height : 0, p);
        AddPointToWorldBox(box, p);
    }
    return 1;
}

static int spot_can_transform(Header*, PointFunction, void*, int kind, int)
{
    return kind == 1 ? 1 : 0;
}

static int spot_transform(Header* h, PointFunction f, void* data, int kind, int flag)
{
    if (kind != 1) return 0;
    SpotlightObject* s = as_spot(h);
    TransformConeRecord(&s->cone, f, data, flag);
    // Both ends of every segment go through f in place, 2 * 34 = 68 points, instead of the outline
    // being built again from the cone. The cone and the outline must be transformed together or
    // they drift apart.
    for (int i = 0; i < 2 * s->segment_count; i++) f(s->outline + 3 * i, s->outline + 3 * i, data);
    return 1;
}

// Eleven doubles of cone data, 88 bytes, then the hotspot in the last 8.
enum { SPOTLIGHT_CHUNK = 96 };

static int spot_write_chunk(Header* h, void** buffer, int* size)
{
    *buffer = nullptr;
    *size = 0;
    uint8_t* b = static_cast<uint8_t*>(malloc(SPOTLIGHT_CHUNK));
    if (!b) return 0;
    // Takes eleven doubles in a row starting at the centre, so the order of the members in
    // ConeRecord is part of the stored format.
    PutChunkDoubles(b, &as_spot(h)->cone.center[0], 11);
    PutChunkDoubles(b + 88, &as_spot(h)->hotspot, 1);
    *buffer = b;
    *size = SPOTLIGHT_CHUNK;
    return 1;
}

static Header* spot_read_chunk(SceneChunk* chunk)
{
    // Only a chunk of exactly 96 bytes is accepted, so a change of the layout needs a way to read
    // the older length.
    if (!chunk || chunk->length != SPOTLIGHT_CHUNK || !chunk->data) {
        ConsolePrint("Bogus Spotlight Chunk\n");
        return nullptr;
    }
    const uint8_t* b = static_cast<const uint8_t*>(chunk->data);
    ConeRecord cone;
    GetChunkDoubles(b, &cone.center[0], 11);
    // Going through the constructor rebuilds the outline, which is not stored, and applies the
    // same height and finiteness checks as for a new object. The hotspot is read afterwards
    // because the constructor would overwrite it.
    Header* h = NewSpotlightObject(&cone);
    if (h) GetChunkDoubles(b + 88, &as_spot(h)->hotspot, 1);
    return h;
}

static int spot_get_frame(Header* h, AxisFrame* frame)
{
    const ConeRecord* c = &as_spot(h)->cone;
    memcpy(frame->origin, c->center, 24);
    memcpy(frame->x, c->x, 24);
    memcpy(frame->y, c->y, 24);
    return 1;
}

static int spot_no_mesh(Header*, RenderMesh*)
{
    return 0;
}

static int spot_select_rect(Header* h, Viewport* v, const double* c0, const double* c1,
                            int* result)
{
    Dlist* d = FindDlist(*dlists_of(h), v);
    // A viewport without a display list counts as a miss, and the result pointer may be null.
    const int in = d ? DlistLinesInRect(d, v, c0, c1) : 0;
    if (result) *result = in;
    return in;
}

int SpotlightCommand(void)
{
    CylinderSpec shape;
    // Any result other than 1 ends the command with nothing made.
    if (GetCone(&shape) != 1) return 0;
    ConeRecord cone;
    memcpy(cone.center, shape.frame.origin, 24);
    memcpy(cone.x, shape.frame.x, 24);
    memcpy(cone.y, shape.frame.y, 24);
    cone.radius = shape.radius;
    cone.height = shape.height;
    Header* h = NewSpotlightObject(&cone);
    if (!h) return 0;
    AddObjectToScene(h);
    return 1;
}

int SetHotspotCommand(void)
{
    double value = 0;
    if (GetNumber("Set spotlight hotspot to what?", 0, &value) != 0) return 0;
    // Each changed spotlight is replaced by a copy inside the undo record,
    // so that Undo brings the old hotspot back. The copies go in at the
    // newest end and are not visited again.
    Header* older;
    for (Header* h = FirstHeader; h; h = older) {
        // Read before the replacement, since h may no longer be in the scene list after it.
        older = h->next;
        // Spotlights that already have the value are skipped, so no needless copy is made for
        // them.
        if (h->class_index != SpotlightClass || !(h->flags & HEADER_SELECTED) ||
            as_spot(h)->hotspot == value)
            continue;
        Header* copy = ReplaceByCopy(h);
        if (copy) as_spot(copy)->hotspot = value;
    }
    return 1;
}

void RegisterSpotlightClass(void)
{
    const int index = NextClassIndex();
    // Without a free index SpotlightClass keeps its value and no record is touched.
    if (index < 0) return;
    SpotlightClass = index;
    ClassRecord& c = ClassTable[index];
    // Clearing the record first leaves unset entries null, which callers such as Deselect test
    // for.
    c = {};
    c.name = strdup("Spotlight");
    c.free_object = spot_free;
    c.drop_dlist = spot_drop_dlist;
    c.deletable = spot_yes;
    c.duplicate = spot_duplicate;
    c.reset_dlist = ResetObjectDlist;
    c.build_dlist = spot_build_dlist;
    c.draw = spot_draw;
    c.draw_selected = spot_draw_selected;
    c.dynamic_draw = spot_dynamic_draw;
    c.select_region = spot_select_region;
    c.world_box = spot_world_box;
    c.screen_rect = DlistScreenRect;
    c.can_transform = spot_can_transform;
    c.transform = spot_transform;
    c.write_chunk = spot_write_chunk;
    c.read_chunk = spot_read_chunk;
    c.get_frame = spot_get_frame;
    c.get_render_mesh = spot_no_mesh;
    // Spotlights have no control points, so these entries answer 0.
    c.points_on = spot_no;
    c.points_off = spot_no;
    c.points_shown = spot_no;
    c.get_points = NoControlPoints;
    c.release_points = NoControlPoints;
    c.select = SelectObjectFlag;
    c.deselect = DeselectObjectFlag;
    c.pick_nearest = PickDlistNearest;
    c.select_rect = spot_select_rect;
}

// ---- frame transforms ----------------------------------------------------------

ConeRecord* TransformFrameRadiusHeight(ConeRecord* cone, PointFunction f, void* data, int swap)
{
    // Both tips are taken from the old cone, before the centre and axes are overwritten below.
    double radius_tip[3], height_tip[3], d[3];
    AddScaledVector(cone->center, cone->x, cone->radius, radius_tip);
    cone_apex(cone, height_tip);
    AxisFrame frame;
    memcpy(frame.origin, cone->center, 24);
    memcpy(frame.x, cone->x, 24);
    memcpy(frame.y, cone->y, 24);
    TransformFrame(&frame, f, data, swap);
    memcpy(cone->center, frame.origin, 24);
    memcpy(cone->x, frame.x, 24);
    memcpy(cone->y, frame.y, 24);
    f(radius_tip, radius_tip, data);
    f(height_tip, height_tip, data);
    // The new sizes are the distances from the moved centre to the moved tips: doubling all
    // coordinates turns radius 3 into 6. The radius is measured along x only, and the height comes
    // out without a sign, its direction being given by the new x cross y.
    cone->radius = GetVectorLength(SubtractPoints(cone->center, radius_tip, d));
    cone->height = GetVectorLength(SubtractPoints(cone->center, height_tip, d));
    return cone;
}

ConeRecord* TransformConeRecord(ConeRecord* cone, PointFunction f, void* data, int swap)
{
    return TransformFrameRadiusHeight(cone, f, data, swap);
}
