// dwg_render.cpp: the DWG reader's own renderer. Its entity callback turns
// a drawing into coloured 3D line segments kept with the drawing, following
// block references, dimensions, external drawings and polylines through a
// process-wide current transform and coordinate stack.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/dwg_reader.h"
#include "src/zk_print.h"

// Turns a drawing's entities into line segments, appended to the segment blocks of the drawing
// being rendered. RenderDwgDrawing resets the shared state and installs DrawDwgEntity as the
// reader's callback; that function settles layer and colour, then hands the entity to a drawing
// function. Block references and dimensions re-enter the reader under a pushed transform, and a
// polyline swaps the callback for DrawDwgPolylinePart until it ends. Segments pass through
// EmitDwgSegment, which applies the current transform. The state is static, so one rendering must
// finish before another starts, and a successful push must be matched by a pop.
static const double kTwoPi = 6.28318530718;

// ---- process-wide render state --------------------------------------------------

struct DwgMatrixLink {
    DwgMatrixLink* next;
    double m[16];
};

// Stored by rows, with the translation at 3, 7 and 11. Further steps are multiplied on the right,
// so the step added last acts on a point first.
static double current_transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
static DwgMatrixLink* coordinate_stack = nullptr;
static int coordinate_depth = 0;
// The colour Segment uses. The entity callbacks set it before drawing, so the line and arc helpers
// take no colour argument.
static int16_t current_colour = 0;
// Above 0 while an INSERT is being drawn, which is how attribute definitions inside an inserted
// block are kept from being drawn.
static int insert_depth = 0;
static int nesting = 0;  // blocks, dimensions and external drawings being read
// Entities met inside blocks, dimensions and external drawings during this
// rendering, and the most that are drawn (0: DWG_MAX_BLOCK_ENTITIES).
static int64_t block_entities = 0;
static int64_t block_entity_limit = 0;
// Optional. It sees the transformed points: -1 fails the segment, 0 drops it quietly, and another
// answer lets it be stored.
static DwgSegmentFilter segment_filter = nullptr;
// The drawing that receives the segments, even while entities of an external drawing are read. It
// is set only during RenderDwgDrawing; without it EmitDwgSegment fails.
static DwgFile* render_target = nullptr;
static int block_count = 0;

// The polyline being drawn, from its POLYLINE to its SEQEND.
struct DwgDrawnPolyline {
    bool open;
    bool pushed;  // a 2D polyline pushed the transform for its OCS
    int flags;    // low 7 bits of the POLYLINE's flags
    int vertex_count;
    // The last two vertices, and the same two lifted by the thickness. They are used in turn, so
    // an edge needs no list of vertices.
    double ring[2][3], raised[2][3];
    // Which of the two places the next vertex goes to; the previous vertex is at 1 - slot.
    int slot;
    // The first vertex of a closed polyline, kept apart because the third vertex overwrites its
    // place in ring.
    double first[3], first_raised[3];
    bool thickness_on;
    double thickness;
    double bulge;  // of the previous vertex
    // Polygon mesh: rows of n points, the row being filled and the one
    // before, and the first row when the mesh is closed in M.
    int n;
    // Row 0 is being filled and row 1 is the last complete one; MeshVertex swaps the pointers when
    // a row is full.
    double* rows[2];
    double* first_row;
    int row_fill, rows_done;
    // Polyface mesh: vertex k (from 1) at chunk (k - 1) / 128, place (k - 1) % 128.
    double (*chunks[256])[3];
    int polyface_count;
};
enum { POLYFACE_CHUNK = 128, POLYFACE_CHUNKS = 256 };
static DwgDrawnPolyline pl = {};

// ---- vectors and matrices ---------------------------------------------------------

double DwgDist2(const double* a, const double* b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

double DwgDist(const double* a, const double* b)
{
    return std::sqrt(DwgDist2(a, b));
}

double DwgLength(const double* a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

int DwgNormalize(const double* a, double* out)
{
    const double len = DwgLength(a);
    // Written as a negated test so that a length that is not a number fails too. On failure out is
    // left untouched, which callers such as DwgArbitraryAxis rely on.
    if (!(len >= 1e-10))
        return -1;
    DwgScale(1.0 / len, a, out);
    return 0;
}

// The count is of doubles, not of pairs: a 3D point passes 3. The memmove allows source and
// destination to overlap.
void DwgCopyPairs(int count, const double* src, double* dst)
{
    if (count > 0)
        std::memmove(dst, src, (size_t)count * sizeof(double));
}

void DwgXformPoint(const double* m, const double* p, double* out)
{
    // The result is built apart and copied last, so out may be the same array as p.
    double r[3];
    for (int i = 0; i < 3; i++)
        r[i] = m[4 * i] * p[0] + m[4 * i + 1] * p[1] + m[4 * i + 2] * p[2] + m[4 * i + 3];
    DwgCopyPairs(3, r, out);
}

// Leaves out the translation column, so a direction is turned and scaled but not moved.
void DwgXformVector(const double* m, const double* v, double* out)
{
    double r[3];
    for (int i = 0; i < 3; i++) r[i] = m[4 * i] * v[0] + m[4 * i + 1] * v[1] + m[4 * i + 2] * v[2];
    DwgCopyPairs(3, r, out);
}

double DwgDot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void DwgCross(const double* a, const double* b, double* out)
{
    const double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                         a[0] * b[1] - a[1] * b[0]};
    DwgCopyPairs(3, r, out);
}

void DwgSub(const double* a, const double* b, double* out)
{
    for (int i = 0; i < 3; i++) out[i] = a[i] - b[i];
}

void DwgAdd(const double* a, const double* b, double* out)
{
    for (int i = 0; i < 3; i++) out[i] = a[i] + b[i];
}

void DwgScale(double s, const double* a, double* out)
{
    for (int i = 0; i < 3; i++) out[i] = s * a[i];
}

// The arbitrary axis rule of the DXF format: it derives the X axis of an entity's system from its
// normal alone. A normal within 1/64 of world Z is crossed with Y instead of Z, since the cross
// product with Z would nearly vanish. For n = (0, 0, -1) the result is (-1, 0, 0).
void DwgArbitraryAxis(const double* n, double* out)
{
    static const double wy[3] = {0, 1, 0}, wz[3] = {0, 0, 1};
    double a[3];
    if (std::fabs(n[0]) >= 1.0 / 64 || std::fabs(n[1]) >= 1.0 / 64)
        DwgCross(wz, n, a);
    else
        DwgCross(wy, n, a);
    if (DwgNormalize(a, out) != 0)
        DwgCopyPairs(3, a, out);
}

void DwgSetIdentity(double* m)
{
    // The diagonal of a 4 x 4 matrix stored by rows is at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void DwgOcsMatrix(const double* normal, double* m)
{
    DwgSetIdentity(m);
    // The file's extrusion should be a unit vector; one of no length (or
    // not finite) leaves the entity in the world system.
    double n[3];
    // An infinite component passes the length test but gives 0 times infinity, not a number, in n;
    // the sum of the three shows it.
    if (DwgNormalize(normal, n) != 0 || !std::isfinite(n[0] + n[1] + n[2]))
        return;
    // A normal along +Z means that the entity system is the world system, so the exact identity is
    // kept and no rounding enters.
    if (std::fabs(n[0]) < 1e-10 && std::fabs(n[1]) < 1e-10 && n[2] > 0)
        return;
    double ax[3], ay[3], t[3];
    DwgArbitraryAxis(n, ax);
    DwgCross(n, ax, t);
    if (DwgNormalize(t, ay) != 0)
        return;
    // The axes become the columns of the matrix, so it takes entity coordinates to world
    // coordinates. For a normal of (0, 0, -1) the columns are (-1, 0, 0), (0, 1, 0) and (0, 0,
    // -1), so x is mirrored.
    for (int i = 0; i < 3; i++) {
        m[4 * i] = ax[i];
        m[4 * i + 1] = ay[i];
        m[4 * i + 2] = n[i];
    }
}

void DwgMatMul(const double* a, const double* b, double* out)
{
    // Computed apart because callers pass the same matrix as input and output, as ApplyDwgOcs does
    // with m.
    double r[16];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            double s = 0;
            for (int k = 0; k < 4; k++) s += a[4 * i + k] * b[4 * k + j];
            r[4 * i + j] = s;
        }
    std::memcpy(out, r, sizeof r);
}

void DwgTranslationMatrix(const double* t, double* m)
{
    DwgSetIdentity(m);
    m[3] = t[0];
    m[7] = t[1];
    m[11] = t[2];
}

void DwgScaleMatrix(double sx, double sy, double sz, double* m)
{
    DwgSetIdentity(m);
    m[0] = sx;
    m[5] = sy;
    m[10] = sz;
}

void DwgAxisRotationMatrix(const double* axis, double angle, double* m)
{
    DwgSetIdentity(m);
    double k[3];
    // An axis without length leaves the identity, so nothing is turned.
    if (DwgNormalize(axis, k) != 0)
        return;
    // Rodrigues' formula for a turn about the unit vector k, counterclockwise when looking against
    // k.
    const double c = std::cos(angle), s = std::sin(angle), v = 1 - c;
    m[0] = c + k[0] * k[0] * v;
    m[1] = k[0] * k[1] * v - k[2] * s;
    m[2] = k[0] * k[2] * v + k[1] * s;
    m[4] = k[1] * k[0] * v + k[2] * s;
    m[5] = c + k[1] * k[1] * v;
    m[6] = k[1] * k[2] * v - k[0] * s;
    m[8] = k[2] * k[0] * v - k[1] * s;
    m[9] = k[2] * k[1] * v + k[0] * s;
    m[10] = c + k[2] * k[2] * v;
}

// Turns about X, Y or Z for which 0, 1 or 2, with the angle in radians; another value leaves the
// identity. For which = 2 the pair a, b is 0, 1, so m[0] and m[5] take the cosine, m[1] minus the
// sine and m[4] the sine.
void DwgRotationMatrix(double angle, int which, double* m)
{
    DwgSetIdentity(m);
    if (which < 0 || which > 2)
        return;
    const double c = std::cos(angle), s = std::sin(angle);
    // The two axes turned, in order, so that x -> y, y -> z, z -> x.
    const int a = (which + 1) % 3, b = (which + 2) % 3;
    m[5 * a] = c;
    m[4 * a + b] = -s;
    m[4 * b + a] = s;
    m[5 * b] = c;
}

// Multiplies on the right: m then takes points of the entity's system, which are first brought to
// the system m worked on.
void ApplyDwgOcs(const double* n, double* m)
{
    double ocs[16];
    DwgOcsMatrix(n, ocs);
    DwgMatMul(m, ocs, m);
}

// A point is scaled, then turned about Z, then moved. With insertion (10, 0, 0), scales of 2 and a
// quarter turn, (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (10, 2, 0).
void DwgInsertMatrix(double* out, const double* insertion, const double* scales, double rotation)
{
    double t[16], r[16], s[16];
    DwgTranslationMatrix(insertion, t);
    DwgRotationMatrix(rotation, 2, r);
    DwgScaleMatrix(scales[0], scales[1], scales[2], s);
    DwgMatMul(t, r, out);
    DwgMatMul(out, s, out);
}

// ---- transform stack ----------------------------------------------------------------

void ResetDwgTransform(void)
{
    DwgSetIdentity(current_transform);
}

double* GetDwgTransform(void)
{
    return current_transform;
}

// On failure nothing was pushed, so the caller must return without popping, or it would take away
// someone else's transform.
int PushDwgTransform(const double* matrix)
{
    DwgMatrixLink* link = static_cast<DwgMatrixLink*>(DwgCalloc(1, sizeof(DwgMatrixLink)));
    if (!link)
        return -1;
    std::memcpy(link->m, matrix, sizeof link->m);
    link->next = coordinate_stack;
    coordinate_stack = link;
    coordinate_depth++;
    return 0;
}

void PopDwgTransform(double* matrix)
{
    DwgMatrixLink* link = coordinate_stack;
    // An empty stack leaves the caller's matrix as it is.
    if (!link) {
        std::fputs("\nCoordinate stack underflow.\n", stderr);
        return;
    }
    std::memcpy(matrix, link->m, sizeof link->m);
    coordinate_stack = link->next;
    coordinate_depth--;
    DwgFree(link);
}

void SetDwgSegmentCallback(DwgSegmentFilter fn)
{
    segment_filter = fn;
}

// ---- segments -------------------------------------------------------------------------

// A float can hold the value: converting anything else is undefined.
static bool FitsFloat(const double* p)
{
    for (int i = 0; i < 3; i++)
        if (!(std::fabs(p[i]) <= (double)FLT_MAX))
            return false;
    return true;
}

// Returns 0 both for a stored segment and for one dropped on purpose, and -1 only when the filter
// refuses, no drawing is being rendered or memory runs out. A dropped segment therefore does not
// stop the reading.
int EmitDwgSegment(DwgFile* file, const double* start, const double* end, int colour)
{
    if (colour <= 0)
        return 0;
    // Compared before the transform, in the entity's own units. Zero-length strokes are common,
    // for example when a bulge is cut between equal points.
    if (std::fabs(start[0] - end[0]) < 1e-10 && std::fabs(start[1] - end[1]) < 1e-10 &&
        std::fabs(start[2] - end[2]) < 1e-10)
        return 0;
    double a[3], b[3];
    DwgXformPoint(current_transform, start, a);
    DwgXformPoint(current_transform, end, b);
    // Such a segment is dropped rather than failed, so one wild coordinate does not end the
    // rendering.
    if (!FitsFloat(a) || !FitsFloat(b))
        return 0;
    if (segment_filter) {
        const int answer = segment_filter(file, a, b, colour);
        if (answer == -1)
            return -1;
        if (answer == 0)
            return 0;
    }
    DwgFile* target = render_target;
    if (!target)
        return -1;
    DwgSegmentBlock* block = target->segment_blocks;
    // A new block goes to the head of the list, so only the head can have room, and the list runs
    // from the newest block to the oldest.
    if (!block || block->used >= block->capacity) {
        block = static_cast<DwgSegmentBlock*>(DwgCalloc(1, sizeof(DwgSegmentBlock)));
        if (!block)
            return -1;
        block->capacity = DWG_SEGMENTS_PER_BLOCK;
        block->next = target->segment_blocks;
        target->segment_blocks = block;
        block_count++;
    }
    // The extents grow only for segments that are really stored, and from the doubles, before
    // these are rounded to float.
    for (int i = 0; i < 3; i++) {
        target->extents_min[i] = std::fmin(target->extents_min[i], std::fmin(a[i], b[i]));
        target->extents_max[i] = std::fmax(target->extents_max[i], std::fmax(a[i], b[i]));
    }
    DwgSegment* s = &block->segments[block->used++];
    for (int i = 0; i < 3; i++) {
        s->start[i] = (float)a[i];
        s->end[i] = (float)b[i];
    }
    s->colour = (int16_t)colour;
    return 0;
}

// One segment in the current colour; *failed is set when it was not stored.
static void Segment(DwgFile* file, const double* a, const double* b, bool* failed)
{
    if (EmitDwgSegment(file, a, b, current_colour) != 0)
        *failed = true;
}

static int Result(bool failed)
{
    return failed ? DWG_SEGMENT_FAILED : 0;
}

// The arc's middle: the chord's middle plus bulge (dy, -dx) / 2.
static void BulgeMiddle(const double* s, const double* e, double bulge, double* mid)
{
    // With start (1, 0), end (-1, 0) and bulge 1, dx is -2 and the middle is (0, 1): a positive
    // bulge runs counterclockwise. The middle keeps the start's height.
    const double dx = e[0] - s[0], dy = e[1] - s[1];
    mid[0] = (s[0] + e[0]) / 2 + bulge * dy / 2;
    mid[1] = (s[1] + e[1]) / 2 - bulge * dx / 2;
    mid[2] = s[2];
}

// Draws an arc given by its bulge, the tangent of a quarter of its angle, by halving it until each
// part is flat enough for two chords. A half circle has bulge 1, its halves 0.414 and their halves
// 0.199, which is below 0.2; that gives 4 parts and 8 segments. Points are in the system of the
// current transform.
int DrawDwgBulge(const double* start, const double* end, double bulge)
{
    // The end is brought to the start's height, so the arc stays in a plane of constant z.
    const double e[3] = {end[0], end[1], start[2]};
    double mid[3];
    BulgeMiddle(start, e, bulge, mid);
    if (std::fabs(bulge) > 0.2) {
        // The half-angle formula for the tangent: (sqrt(b * b + 1) - 1) / b. The division is
        // defined because only bulges beyond 0.2 come here, and the sign of b is kept.
        const double half = (std::sqrt(bulge * bulge + 1) - 1) / bulge;
        const int r1 = DrawDwgBulge(start, mid, half);
        const int r2 = DrawDwgBulge(mid, e, half);
        return r1 || r2 ? DWG_SEGMENT_FAILED : 0;
    }
    bool failed = false;
    Segment(render_target, start, mid, &failed);
    Segment(render_target, mid, e, &failed);
    return Result(failed);
}

// ---- entities ---------------------------------------------------------------------------

static const DwgLayer* Layer(DwgFile* f, int index)
{
    const DwgLayer* layers = static_cast<const DwgLayer*>(f->tables[DWG_TABLE_LAYER]);
    const int held = (int16_t)(uint16_t)(uint32_t)f->tables_desc[DWG_TABLE_LAYER].record_count;
    // The table must be marked loaded as well as present. Indices come from the drawing, so one
    // outside the records held gives null and the caller passes over the entity.
    if (!(f->loaded & DWG_TABLE_BITS[DWG_TABLE_LAYER]) || !layers || index < 0 || index >= held)
        return nullptr;
    return &layers[index];
}

// Saves the current transform, then moves it into the entity's system. After success the caller
// pops once on each way out.
int PushDwgOcs(const double* n)
{
    if (PushDwgTransform(current_transform) != 0)
        return -1;
    ApplyDwgOcs(n, current_transform);
    return 0;
}

static void Pop(void)
{
    PopDwgTransform(current_transform);
}

static int DrawLine(DwgFile* f, const DwgEntity* e)
{
    bool failed = false;
    const double* s = e->line.start;
    const double* t = e->line.end;
    Segment(f, s, t, &failed);
    // A line's points are not put through the OCS here, so the thickness is applied along the
    // extrusion itself: 5 along (0, 0, 1) draws a copy 5 higher and the two sides joining them.
    if (e->thickness != 0) {
        double d[3], s2[3], t2[3];
        DwgScale(e->thickness, e->extrusion, d);
        DwgAdd(s, d, s2);
        DwgAdd(t, d, t2);
        Segment(f, s, s2, &failed);
        Segment(f, t, t2, &failed);
        Segment(f, s2, t2, &failed);
    }
    return Result(failed);
}

static int DrawCircle(const DwgEntity* e)
{
    if (PushDwgOcs(e->extrusion) != 0)
        return DWG_SEGMENT_FAILED;
    const double* c = e->circle.centre;
    const double r = e->circle.radius;
    // Two opposite points split the circle into two half circles of bulge 1, because a full circle
    // has no finite bulge. The result is 16 segments.
    const double a[3] = {c[0] + r, c[1], c[2]}, b[3] = {c[0] - r, c[1], c[2]};
    const int r1 = DrawDwgBulge(a, b, 1.0);
    const int r2 = DrawDwgBulge(b, a, 1.0);
    Pop();
    return r1 || r2 ? DWG_SEGMENT_FAILED : 0;
}

static int DrawArc(const DwgEntity* e)
{
    if (PushDwgOcs(e->extrusion) != 0)
        return DWG_SEGMENT_FAILED;
    const DwgArcBody& arc = e->arc;
    const double* c = arc.centre;
    const double a[3] = {c[0] + arc.radius * std::cos(arc.start_angle),
                         c[1] + arc.radius * std::sin(arc.start_angle), c[2]};
    const double b[3] = {c[0] + arc.radius * std::cos(arc.end_angle),
                         c[1] + arc.radius * std::sin(arc.end_angle), c[2]};
    double sweep = arc.end_angle - arc.start_angle;
    // An arc runs counterclockwise, so an end angle below the start has passed zero: from 270 to
    // 90 degrees gives -180, and a full turn more makes 180.
    if (sweep < 0)
        sweep += kTwoPi;
    // The bulge is the tangent of a quarter of the sweep: half a turn gives 1, a quarter turn
    // 0.414.
    const int r = DrawDwgBulge(a, b, std::tan(sweep / 4));
    Pop();
    return r;
}

static bool SamePoint(const double* a, const double* b)
{
    return std::fabs(a[0] - b[0]) < 1e-10 && std::fabs(a[1] - b[1]) < 1e-10 &&
           std::fabs(a[2] - b[2]) < 1e-10;
}

// The outline c1 c2 c3 (c4) of a TRACE, SOLID or 3DFACE.
static void Outline(DwgFile* f, const double (*c)[3], bool* failed)
{
    Segment(f, c[0], c[1], failed);
    Segment(f, c[1], c[2], failed);
    // Equal third and fourth corners mean a triangle, which is closed from the third corner
    // straight to the first.
    if (!SamePoint(c[2], c[3])) {
        Segment(f, c[2], c[3], failed);
        Segment(f, c[3], c[0], failed);
    } else {
        Segment(f, c[2], c[0], failed);
    }
}

static int DrawTrace(DwgFile* f, const DwgEntity* e)
{
    if (PushDwgOcs(e->extrusion) != 0)
        return DWG_SEGMENT_FAILED;
    bool failed = false;
    const double (*c)[3] = e->trace.corners;
    Outline(f, c, &failed);
    if (e->thickness != 0) {
        double up[4][3];
        for (int k = 0; k < 4; k++) {
            DwgCopyPairs(3, c[k], up[k]);
            // Inside the pushed OCS the z axis is the extrusion, so raising z lifts the outline
            // along it.
            up[k][2] += e->thickness;
        }
        Outline(f, up, &failed);
        // A triangle gets three uprights; a fourth would repeat the third.
        const int corners = SamePoint(c[2], c[3]) ? 3 : 4;
        for (int k = 0; k < corners; k++) Segment(f, c[k], up[k], &failed);
    }
    Pop();
    return Result(failed);
}

void SetDwgBlockEntityLimit(int64_t limit)
{
    block_entity_limit = limit;
}

static int64_t BlockEntityLimit(void)
{
    // A limit of 0 or below selects the built-in one.
    return block_entity_limit > 0 ? block_entity_limit : (int64_t)DWG_MAX_BLOCK_ENTITIES;
}

// Counts an entity met inside a block: false once the limit is passed, and
// the entity is then passed over.
static bool BlockEntityDrawn(void)
{
    // At nesting 0 the first test decides and nothing is counted, so entities of the drawing
    // itself are not limited.
    return nesting == 0 || ++block_entities <= BlockEntityLimit();
}

// Returning 0 means carry on, also for an entity that is passed over; another value is a failure
// handed back to the reader.
int DrawDwgEntity(DwgEntityCall* call)
{
    DwgFile* f = call->file;
    const DwgEntity* e = call->entity;
    if (!BlockEntityDrawn())
        return 0;
    if (e->paper_space != 0)
        return 0;
    // Entities on a layer the table does not hold are passed over.
    const DwgLayer* layer = Layer(f, e->layer);
    // Bit 0x1 marks a frozen layer, whose entities are not drawn.
    if (!layer || (layer->e.flags & 0x1))
        return 0;
    int colour = e->colour;
    // Colour 0 is BYBLOCK. DrawBlockPlaced gives ReadDwgBlock the layer of the referring entity,
    // and the cursor's value is looked up here as that layer. Outside a cursor the colour is 7;
    // 256 is BYLAYER.
    if (colour == 0) {
        const DwgLayer* by_block = f->cursors ? Layer(f, f->cursors->value) : nullptr;
        if (f->cursors && !by_block)
            return 0;
        colour = by_block ? by_block->colour : 7;
    } else if (colour == 256) {
        colour = layer->colour;
    }
    current_colour = (int16_t)colour;
    // A layer that is switched off holds its colour as a negative number, so its BYLAYER entities
    // end here.
    if (colour < 0)
        return 0;

    switch (e->type) {
    case DWG_LINE: return DrawLine(f, e);
    case DWG_CIRCLE: return DrawCircle(e);
    case DWG_ARC: return DrawArc(e);
    case DWG_TRACE:
    case DWG_SOLID: return DrawTrace(f, e);
    case DWG_3DFACE: {
        bool failed = false;
        Outline(f, e->trace.corners, &failed);
        return Result(failed);
    }
    case DWG_TEXT: return DrawDwgText(f, e, colour);
    case DWG_ATTRIB: return DrawDwgAttrib(f, e, colour);
    case DWG_ATTDEF: return insert_depth == 0 ? DrawDwgAttdef(f, e, colour) : 0;
    case DWG_BLOCK:
        // Only a block definition's own BLOCK moves the transform: one met
        // in the entity section would shift everything after it.
        if (!f->cursors || f->cursors->depth == 0)
            return 0;
        if (e->block.block_flags & 0x4)
            return DrawDwgExternalBlock(call);
        ApplyDwgBlockBase(e->block.base);
        return 0;
    case DWG_INSERT: {
        insert_depth++;
        const int r = DrawDwgInsert(call);
        insert_depth--;
        return r;
    }
    case DWG_POLYLINE: {
        DwgReader* reader = f->reader;
        // The VERTEX and SEQEND entities that follow go to DrawDwgPolylinePart. The colour settled
        // here travels in the reader's user data, because that callback does not look at the
        // vertices' own colours.
        SetDwgEntityCallback(reader, DrawDwgPolylinePart);
        SetDwgUserData(reader, colour);
        call->user_data = colour;
        // The POLYLINE itself is passed on by hand, since the new callback applies only from the
        // next entity.
        return DrawDwgPolylinePart(call);
    }
    case DWG_DIMENSION: return DrawDwgDimension(call);
    default: return 0;
    }
}

// Moves the base point to the origin. Multiplied on the right of the insert's matrix, it acts
// first: with base (3, 0, 0) and insertion (10, 0, 0), the block point (3, 0, 0) lands on (10, 0,
// 0).
void ApplyDwgBlockBase(const double* base)
{
    double t[16];
    const double minus[3] = {-base[0], -base[1], -base[2]};
    DwgTranslationMatrix(minus, t);
    DwgMatMul(current_transform, t, current_transform);
}

static void AbandonPolyline(DwgReader* reader);

// Reads a block definition under the current transform, which the caller
// pushed; a polyline the block left open is closed off, so that its push
// is popped before the caller's. Only a failed segment is passed on.
static int ReadBlockDrawn(DwgFile* f, int block, int value)
{
    // Raised around the reading so that BlockEntityDrawn counts what the block holds, and so that
    // blocks referring to themselves reach the depth limit.
    nesting++;
    const int r = ReadDwgBlock(f->reader, f->id, block, value);
    nesting--;
    AbandonPolyline(f->reader);
    return r == DWG_SEGMENT_FAILED ? r : 0;
}

// Draws a block definition under the current transform moved by the OCS
// of extrusion and then by m.
static int DrawBlockPlaced(DwgEntityCall* call, const double* extrusion, const double* m, int block)
{
    // Depth alone does not bound the work, as blocks that each insert several others multiply.
    // Past the entity limit no further block is even opened.
    if (nesting >= DWG_MAX_NESTING || block_entities > BlockEntityLimit())
        return 0;
    if (PushDwgOcs(extrusion) != 0)
        return DWG_SEGMENT_FAILED;
    // The OCS was applied by the push, so m works within the entity's system. The block's own
    // BLOCK entity then adds its base point.
    DwgMatMul(current_transform, m, current_transform);
    const int r = ReadBlockDrawn(call->file, block, call->entity->layer);
    Pop();
    return r;
}

int DrawDwgInsert(DwgEntityCall* call)
{
    const DwgInsertBody& ins = call->entity->insert;
    double m[16];
    DwgInsertMatrix(m, ins.point, ins.scale, ins.rotation);
    return DrawBlockPlaced(call, call->entity->extrusion, m, ins.block_index);
}

int DrawDwgDimension(DwgEntityCall* call)
{
    const DwgDimensionBody& dim = call->entity->dimension;
    // The height is set to 0: only the x and y of the insertion point move the dimension's block.
    const double at[3] = {dim.insert_point[0], dim.insert_point[1], 0};
    double m[16];
    DwgTranslationMatrix(at, m);
    return DrawBlockPlaced(call, call->entity->extrusion, m, dim.block_index);
}

// Draws another drawing in the place of the block, under the transform already in force. It opens
// the file, reads tables before entities because layers are looked up in them, and closes it
// again.
int DrawDwgExternalBlock(DwgEntityCall* call)
{
    DwgFile* f = call->file;
    DwgReader* reader = f->reader;
    const DwgString& xref = call->entity->block.xref_name;
    if (nesting >= DWG_MAX_NESTING || !xref.text || xref.length <= 0)
        return -1;
    // The name comes from the drawing: it may name a drawing beside the
    // current one or in the support folders, never a path of its own.
    const char* name = xref.text;
    if ((size_t)xref.length != std::strlen(name) || std::strchr(name, '/') ||
        std::strchr(name, '\\') || std::strstr(name, ".."))
        return -1;
    char file_name[DWG_PATH_SIZE];
    // A name that would be cut short is refused, since it could then match a different file.
    if (std::snprintf(file_name, sizeof file_name, "%s.dwg", name) >= (int)sizeof file_name)
        return -1;
    char found[DWG_PATH_SIZE];
    const char* path = file_name;
    // A finder that answers 0 has filled found; otherwise the bare file name is tried as it
    // stands.
    if (reader->file_finder && reader->file_finder(found, file_name, f->path, 1) == 0)
        path = found;
    const int id = OpenDwgFile(reader, path);
    if (id < 0)
        return -1;
    nesting++;
    int r = ReadDwgHeaderAndTables(reader, id);
    if (r == 0)
        r = ReadDwgEntities(reader, id);
    nesting--;
    // Must come before the caller's pop: a polyline left open in the external drawing still has
    // its own transform on top of the stack.
    AbandonPolyline(reader);
    CloseDwgFile(reader, id);
    return r;
}

// ---- polylines ---------------------------------------------------------------------------

static void FreePolylineData(void)
{
    DwgFree(pl.rows[0]);
    DwgFree(pl.rows[1]);
    DwgFree(pl.first_row);
    pl.rows[0] = pl.rows[1] = pl.first_row = nullptr;
    for (int k = 0; k < POLYFACE_CHUNKS; k++) {
        DwgFree(pl.chunks[k]);
        pl.chunks[k] = nullptr;
    }
}

// Ends the polyline without drawing more: its data freed, its push popped
// and the entity callback back to DrawDwgEntity.
static void AbandonPolyline(DwgReader* reader)
{
    // May be called at any time: with no polyline open it does nothing, and a second call cannot
    // pop twice.
    if (!pl.open)
        return;
    // Pop restores the transform saved by StartPolyline, so it must run while pushed still tells
    // whether there was one.
    FreePolylineData();
    if (pl.pushed)
        Pop();
    pl.open = pl.pushed = false;
    SetDwgEntityCallback(reader, DrawDwgEntity);
    SetDwgUserData(reader, 0);
}

static int StartPolyline(const DwgEntity* e)
{
    // A POLYLINE within an open one starts afresh: the open one's push is
    // popped first, so that pushes and pops stay paired.
    if (pl.pushed)
        Pop();
    FreePolylineData();
    // Clears the whole state, so the data must be freed before this line or the pointers would be
    // lost.
    std::memset(&pl, 0, sizeof pl);
    pl.open = true;
    // Bit 0x80 is masked off so that it does not affect the test below: 0x81 becomes 1, a closed
    // 2D polyline.
    pl.flags = e->polyline.polyline_flags & 0x7F;
    // Below 8 only the bits 1, 2 and 4 can be set: a 2D polyline, which lives in its OCS and may
    // have thickness. 3D polylines and meshes hold world points and push nothing.
    if (pl.flags < 8) {
        if (PushDwgOcs(e->extrusion) != 0)
            return -1;
        pl.pushed = true;
        if (e->thickness != 0) {
            pl.thickness_on = true;
            pl.thickness = e->thickness;
        }
    }
    if (pl.flags & 0x10) {
        pl.n = e->polyline.n_count;
        // A mesh without rows draws nothing; its vertices are passed over.
        if (pl.n < 1)
            return 0;
        pl.rows[0] = static_cast<double*>(DwgCalloc((size_t)pl.n + 1, 3 * sizeof(double)));
        pl.rows[1] = static_cast<double*>(DwgCalloc((size_t)pl.n + 1, 3 * sizeof(double)));
        if (pl.flags & 0x1)
            pl.first_row = static_cast<double*>(DwgCalloc((size_t)pl.n, 3 * sizeof(double)));
        // Arrays that were allocated are not freed here; the caller abandons the polyline on
        // failure, which frees them.
        if (!pl.rows[0] || !pl.rows[1] || ((pl.flags & 0x1) && !pl.first_row))
            return -1;
    }
    return 0;
}

// Draws a mesh row by row as vertices arrive. With n = 3, the third vertex completes the row and
// draws two edges along it; the sixth draws two more and three across to the row before. A row
// never filled draws nothing.
static int MeshVertex(DwgFile* f, const double* p)
{
    if (pl.n < 1)
        return 0;
    const int n = pl.n;
    double* row = pl.rows[0];
    double* before = pl.rows[1];
    DwgCopyPairs(3, p, row + 3 * pl.row_fill);
    if (++pl.row_fill < n)
        return 0;
    bool failed = false;
    for (int i = 0; i + 1 < n && !failed; i++) Segment(f, row + 3 * i, row + 3 * (i + 1), &failed);
    // Bit 0x20 closes the mesh in N: each row's last point is joined to its first.
    if (!failed && (pl.flags & 0x20))
        Segment(f, row + 3 * (n - 1), row, &failed);
    if (pl.rows_done > 0) {
        // From the second row on, each point is joined to its neighbour in the row before. The
        // first row has none and is saved instead when the mesh is closed in M.
        for (int i = 0; i < n && !failed; i++) Segment(f, before + 3 * i, row + 3 * i, &failed);
    } else if (pl.first_row) {
        DwgCopyPairs(3 * n, row, pl.first_row);
    }
    // Swapping the pointers makes the full row the previous one without copying; the older row is
    // filled over.
    pl.rows[0] = before;
    pl.rows[1] = row;
    pl.row_fill = 0;
    pl.rows_done++;
    return Result(failed);
}

// Vertex k (from 1) of a polyface mesh, or null when not stored.
static const double* PolyfacePoint(int k)
{
    // Face indices come from the drawing and are checked here, so callers need only test for null.
    if (k < 1 || k > pl.polyface_count)
        return nullptr;
    return pl.chunks[(k - 1) / POLYFACE_CHUNK][(k - 1) % POLYFACE_CHUNK];
}

static int PolyfaceVertex(DwgFile* f, const DwgVertexBody& v)
{
    // Flags 0xC0 mark a position; other vertices here are faces that refer to positions by number,
    // so only positions already read can be drawn.
    if (v.vertex_flags == 0xC0) {
        const int k = pl.polyface_count;
        if (k >= POLYFACE_CHUNK * POLYFACE_CHUNKS)
            return 0;  // beyond 256 chunks: refused
        // A reference into pl.chunks, so that the allocation below is kept there. Index 128, the
        // 129th vertex, opens chunk 1 at place 0.
        double (*&chunk)[3] = pl.chunks[k / POLYFACE_CHUNK];
        if (!chunk) {
            chunk = static_cast<double (*)[3]>(DwgCalloc(POLYFACE_CHUNK, 3 * sizeof(double)));
            if (!chunk)
                return -1;
        }
        DwgCopyPairs(3, v.point, chunk[k % POLYFACE_CHUNK]);
        pl.polyface_count = k + 1;
        return 0;
    }
    const int i[4] = {v.faces[0], v.faces[1], v.faces[2], v.faces[3]};
    const double* p[4];
    // A negative index names the same vertex but hides the edge that starts there, hence the
    // absolute value. Faces 1, 2, -3, 4 draw 1-2, 2-3 and 4-1, but not 3-4.
    for (int k = 0; k < 4; k++) p[k] = PolyfacePoint(std::abs(i[k]));
    bool failed = false;
    // An edge naming a vertex not stored is passed over.
    auto edge = [&](int a, int b) {
        if (p[a] && p[b])
            Segment(f, p[a], p[b], &failed);
    };
    if (i[0] > 0) edge(0, 1);
    if (i[1] > 0) edge(1, 2);
    // A fourth index of 0 means a triangle, whose third edge returns to the first vertex.
    if (i[3] != 0) {
        if (i[2] > 0) edge(2, 3);
        if (i[3] > 0) edge(3, 0);
    } else if (i[2] > 0) {
        edge(2, 0);
    }
    return Result(failed);
}

static int PlainVertex(DwgFile* f, const DwgVertexBody& v)
{
    // Bit 0x10 marks a control point of a spline's frame, which is not on the curve.
    if (v.vertex_flags & 0x10)
        return 0;
    bool failed = false;
    const int s = pl.slot;
    DwgCopyPairs(3, v.point, pl.ring[s]);
    if (pl.thickness_on) {
        DwgCopyPairs(3, v.point, pl.raised[s]);
        pl.raised[s][2] += pl.thickness;
        Segment(f, pl.ring[s], pl.raised[s], &failed);
    }
    if (pl.vertex_count > 0) {
        const int o = 1 - s;
        // The bulge stored with a vertex describes the edge leaving it, so the one used here was
        // saved from the previous vertex.
        if (pl.bulge != 0) {
            if (DrawDwgBulge(pl.ring[o], pl.ring[s], pl.bulge) != 0)
                failed = true;
        } else {
            Segment(f, pl.ring[o], pl.ring[s], &failed);
            if (pl.thickness_on)
                Segment(f, pl.raised[o], pl.raised[s], &failed);
        }
    } else if (pl.flags & 0x1) {
        // Kept for the closing edge, which EndPolyline draws.
        DwgCopyPairs(3, pl.ring[s], pl.first);
        DwgCopyPairs(3, pl.raised[s], pl.first_raised);
    }
    pl.vertex_count++;
    pl.slot = 1 - s;
    pl.bulge = v.bulge;
    return Result(failed);
}

static int EndPolyline(DwgFile* f)
{
    bool failed = false;
    if (pl.flags & 0x10) {
        // Closes the mesh in M by joining the last full row to the first. After the swap the last
        // row is rows[1]; a mesh of one row has nothing to join.
        if (pl.first_row && pl.rows_done > 1)
            for (int i = 0; i < pl.n && !failed; i++)
                Segment(f, pl.rows[1] + 3 * i, pl.first_row + 3 * i, &failed);
    } else if (!(pl.flags & 0x40) && (pl.flags & 0x1) && pl.vertex_count > 1) {
        // The slot has already moved on, so the last vertex is in the other place.
        const int last = 1 - pl.slot;
        Segment(f, pl.ring[last], pl.first, &failed);
        if (pl.thickness_on)
            Segment(f, pl.raised[last], pl.first_raised, &failed);
    }
    // Runs after the closing edge because it pops the transform and frees the rows that edge uses.
    AbandonPolyline(f->reader);
    return Result(failed);
}

int DrawDwgPolylinePart(DwgEntityCall* call)
{
    DwgFile* f = call->file;
    const DwgEntity* e = call->entity;
    if (!BlockEntityDrawn())
        return 0;
    current_colour = (int16_t)GetDwgUserData(f->reader);
    switch (e->type) {
    case DWG_POLYLINE: {
        const int r = StartPolyline(e);
        // A start that failed may have allocated rows or changed the callback, so it is undone at
        // once.
        if (r != 0)
            AbandonPolyline(f->reader);
        return r;
    }
    case DWG_VERTEX:
        if (pl.flags & 0x10)
            return MeshVertex(f, e->vertex.point);
        if (pl.flags & 0x40)
            return PolyfaceVertex(f, e->vertex);
        return PlainVertex(f, e->vertex);
    case DWG_SEQEND: return EndPolyline(f);
    default: return 0;
    }
}

// ---- the rendering ------------------------------------------------------------------------

int RenderDwgDrawing(DwgReader* reader, int id)
{
    DwgFile* f = FindDwgFile(reader, id);
    if (!f)
        return -1;
    for (DwgSegmentBlock* b = f->segment_blocks; b;) {
        DwgSegmentBlock* next = b->next;
        DwgFree(b);
        b = next;
    }
    f->segment_blocks = nullptr;
    block_count = 0;
    SetDwgEntityCallback(reader, DrawDwgEntity);
    SetDwgAuxPointer(reader, 0);
    SetDwgFontFinder(reader, FindDwgSupportFile);
    ResetDwgTransform();
    // Reversed limits, so that the first stored segment sets both. If nothing was drawn, the
    // minimum stays above the maximum.
    for (int i = 0; i < 3; i++) {
        f->extents_min[i] = 1e300;
        f->extents_max[i] = -1e300;
    }
    render_target = f;
    insert_depth = nesting = 0;
    block_entities = 0;
    const int r = ReadDwgEntities(reader, id);
    // A drawing may end inside a polyline; its pushed transform and callback must not outlast the
    // rendering.
    AbandonPolyline(reader);
    render_target = nullptr;
    // The count is above the limit only if at least one entity was passed over.
    if (block_entities > BlockEntityLimit())
        ConsolePrint("The blocks of %s insert more than %lld entities; the blocks past them "
                     "were not drawn.\n",
                     f->path, (long long)BlockEntityLimit());
    // Reaching the end of the entities is the normal way to finish, so it is reported as success.
    return r == DWG_END_OF_ENTITIES ? 0 : r;
}
