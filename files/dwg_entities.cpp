// dwg_entities.cpp: DWG entity records: the type table, the common fields
// chosen by the flag byte, the body parsers chosen by the option word, the
// reading levels (cursors), and the two loops that hand entities to the
// callback: the entity section and one block definition.
#include <climits>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "files/dwg_local.h"
#include "src/zk_print.h"

// What the body parsers get of the entity's head.
struct DwgHead {
    // Byte 1 of the record; its bits tell which common fields follow the head.
    int flags;
    // Bytes 6 and 7, low byte first; their meaning depends on the entity type.
    int opts;
    int32_t position;
    // Length of the whole record with its 8-byte head, already checked when a parser sees it.
    int length;
};

// Reads one type's body from parse_pointer, which ParseCommon has left just after the common
// fields. Returns 0, or a code that ReadDwgEntity passes to DwgFail.
typedef int (*DwgBodyParser)(DwgFile* f, DwgCursor* c, const DwgHead* h);

struct DwgEntityTypeEntry {
    const char* name;  // null for an empty entry
    int size;          // bytes of the type's record; 0 when it has none
    DwgBodyParser parse;
};

// Indexed by type number and empty until InitDwgEntityTypes has run; before that ReadDwgEntity
// rejects every type.
static DwgEntityTypeEntry entity_types[DWG_TYPE_COUNT];

// ---- field helpers -----------------------------------------------------------------

// x and y from the file, z from the elevation.
static bool Point2(DwgFile* f, const DwgEntity* e, double* p)
{
    // The elevation must already be in the entity, which is why ParseCommon runs before any body
    // parser. With elevation 5 and the file values 1 and 2 the point is (1, 2, 5).
    if (!DwgGetDoubles(f, p, 2))
        return false;
    p[2] = e->elevation;
    return true;
}

// x and y from the file, z = 0.
static bool PointXY(DwgFile* f, double* p)
{
    if (!DwgGetDoubles(f, p, 2))
        return false;
    p[2] = 0.0;
    return true;
}

// Turns the string reader's -1 into DWG_ERR_MEMORY and passes any other code on through rc.
static bool String(DwgFile* f, DwgString* s, int* rc)
{
    int r = ReadDwgString(s, &f->parse_pointer, f->parse_end);
    *rc = r == -1 ? DWG_ERR_MEMORY : r;
    return r == 0;
}

// Leaves the enclosing parser with the error code when the string cannot be read. Strings read
// before it already belong to the entity and are released by ClearDwgEntity. The do-while form
// makes it one statement, so it can follow an if without braces.
#define NEED_STRING(f, s)                  \
    do {                                   \
        int string_rc;                     \
        if (!String(f, s, &string_rc))     \
            return string_rc;              \
    } while (0)

// ---- body parsers ------------------------------------------------------------------

static DwgEntity* Entity(DwgCursor* c)
{
    return c->entity;
}

// LINE, POINT and 3DFACE carry full coordinates; with the elevation flag
// set they hold 2D points in the z = 0 plane.
static bool FullPoint(DwgFile* f, const DwgHead* h, double* p)
{
    // For these types ParseCommon reads no elevation, so flag 0x04 only shortens each point from
    // three numbers to two.
    return (h->flags & 0x04) ? PointXY(f, p) : DwgGetDoubles(f, p, 3);
}

// As in all body parsers, the reads must stay in the order of the file: an option bit only tells
// whether a field is present, and skipping one shifts all that follow. A missing extrusion keeps
// the (0, 0, 1) set by ReadDwgEntity.
static int ParseDwgLine(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    DwgEntity* e = Entity(c);
    NEED(FullPoint(f, h, e->line.start));
    NEED(FullPoint(f, h, e->line.end));
    if (h->opts & 0x1)
        NEED(DwgGetDoubles(f, e->extrusion, 3));
    return 0;
}

static int ParseDwgPoint(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    DwgEntity* e = Entity(c);
    NEED(FullPoint(f, h, e->point.point));
    // One bit covers two fields: the extrusion and the angle are present together or not at all.
    if (h->opts & 0x1) {
        NEED(DwgGetDoubles(f, e->extrusion, 3));
        NEED(DwgGetDoubles(f, &e->point.angle, 1));
    }
    return 0;
}

static int ParseDwgCircle(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    DwgEntity* e = Entity(c);
    NEED(Point2(f, e, e->circle.centre));
    NEED(DwgGetDoubles(f, &e->circle.radius, 1));
    if (h->opts & 0x1)
        NEED(DwgGetDoubles(f, e->extrusion, 3));
    return 0;
}

static int ParseDwgArc(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    DwgEntity* e = Entity(c);
    NEED(Point2(f, e, e->arc.centre));
    NEED(DwgGetDoubles(f, &e->arc.radius, 1));
    NEED(DwgGetDoubles(f, &e->arc.start_angle, 1));
    NEED(DwgGetDoubles(f, &e->arc.end_angle, 1));
    if (h->opts & 0x1)
        NEED(DwgGetDoubles(f, e->extrusion, 3));
    return 0;
}

// Serves both TRACE and SOLID, which have the same body.
static int ParseDwgTrace(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    DwgEntity* e = Entity(c);
    for (auto& corner : e->trace.corners) NEED(Point2(f, e, corner));
    if (h->opts & 0x1)
        NEED(DwgGetDoubles(f, e->extrusion, 3));
    return 0;
}

static int ParseDwg3dFace(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    DwgEntity* e = Entity(c);
    for (auto& corner : e->trace.corners) NEED(FullPoint(f, h, corner));
    // Only version 3 records can hold the edge flags; otherwise the field stays 0 from the cleared
    // record.
    if (f->version == 3 && (h->opts & 0x1))
        NEED(DwgGetShort(f, &e->trace.invisible_edges));
    return 0;
}

static int ParseDwgText(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    DwgEntity* e = Entity(c);
    DwgTextBody& t = e->text;
    // The record starts zeroed, and a factor of 0 would flatten the text, so the default is set
    // before the optional read.
    t.width_factor = 1.0;
    NEED(Point2(f, e, t.point));
    NEED(DwgGetDoubles(f, &t.height, 1));
    NEED_STRING(f, &t.text);
    const int o = h->opts;
    if (o & 0x1) NEED(DwgGetDoubles(f, &t.rotation, 1));
    if (o & 0x2) NEED(DwgGetDoubles(f, &t.width_factor, 1));
    if (o & 0x4) NEED(DwgGetDoubles(f, &t.oblique, 1));
    if (o & 0x8) NEED(DwgGetByte(f, &t.style));
    if (o & 0x10) NEED(DwgGetByte(f, &t.generation_flags));
    if (o & 0x20) NEED(DwgGetByte(f, &t.horizontal_alignment));
    if (o & 0x40) NEED(Point2(f, e, t.alignment_point));
    if (o & 0x80) NEED(DwgGetDoubles(f, e->extrusion, 3));
    if (f->version == 3 && (o & 0x100)) NEED(DwgGetByte(f, &t.vertical_alignment));
    return 0;
}

// ATTDEF holds a prompt between its default value and its tag; ATTRIB not.
static int ParseAttribute(DwgFile* f, DwgCursor* c, const DwgHead* h, bool prompt)
{
    DwgEntity* e = Entity(c);
    DwgAttributeBody& a = e->attribute;
    a.width_factor = 1.0;
    NEED(Point2(f, e, a.point));
    NEED(DwgGetDoubles(f, &a.height, 1));
    NEED_STRING(f, &a.value);
    if (prompt)
        NEED_STRING(f, &a.prompt);
    NEED_STRING(f, &a.tag);
    NEED(DwgGetByte(f, &a.attribute_flags));
    const int o = h->opts;
    // The option bits are shifted against those of TEXT because the field length takes the first
    // one: rotation is 0x1 there and 0x2 here.
    if (o & 0x1) NEED(DwgGetByte(f, &a.field_length));
    if (o & 0x2) NEED(DwgGetDoubles(f, &a.rotation, 1));
    if (o & 0x4) NEED(DwgGetDoubles(f, &a.width_factor, 1));
    if (o & 0x8) NEED(DwgGetDoubles(f, &a.oblique, 1));
    if (o & 0x10) NEED(DwgGetByte(f, &a.style));
    if (o & 0x20) NEED(DwgGetByte(f, &a.generation_flags));
    if (o & 0x40) NEED(DwgGetByte(f, &a.horizontal_alignment));
    if (o & 0x80) NEED(Point2(f, e, a.alignment_point));
    if (o & 0x100) NEED(DwgGetDoubles(f, e->extrusion, 3));
    if (f->version == 3 && (o & 0x200)) NEED(DwgGetByte(f, &a.vertical_alignment));
    return 0;
}

static int ParseDwgAttdef(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    return ParseAttribute(f, c, h, true);
}

static int ParseDwgAttrib(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    return ParseAttribute(f, c, h, false);
}

static int ParseDwgBlock(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    DwgEntity* e = Entity(c);
    DwgBlockBody& b = e->block;
    NEED(Point2(f, e, b.base));
    // The base point's z is the elevation unless this option brings its own value.
    if (h->opts & 0x1)
        NEED(DwgGetDoubles(f, &b.base[2], 1));
    if (f->version == 3) {
        if (h->opts & 0x2) NEED_STRING(f, &b.xref_name);
        if (h->opts & 0x4) NEED_STRING(f, &b.second_text);
    }
    // Only ReadDwgBlock sets c->block. For a BLOCK met in the entity section the flags and the
    // index stay 0.
    if (c->block) {
        b.block_flags = c->block->e.flags;
        b.block_index = c->block->index;
    }
    return 0;
}

// Reads nothing from the file; it gives the callback the offset at which the enclosing definition
// began.
static int ParseDwgEndblk(DwgFile*, DwgCursor* c, const DwgHead*)
{
    Entity(c)->endblk.block_start = c->block_start;
    return 0;
}

static int ParseDwgInsert(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    DwgEntity* e = Entity(c);
    DwgInsertBody& in = e->insert;
    // Absent fields must mean one unscaled copy, which the zeroed record would not give.
    in.scale[0] = in.scale[1] = in.scale[2] = 1.0;
    in.columns = in.rows = 1;
    NEED(DwgGetShort(f, &in.block_index));
    NEED(Point2(f, e, in.point));
    // This comes from the flag byte of the head, not from the option word.
    in.attributes_follow = (h->flags & 0x80) ? 1 : 0;
    const int o = h->opts;
    if (o & 0x1) NEED(DwgGetDoubles(f, &in.scale[0], 1));
    if (o & 0x2) NEED(DwgGetDoubles(f, &in.scale[1], 1));
    if (o & 0x4) NEED(DwgGetDoubles(f, &in.rotation, 1));
    // The z scale is stored after the rotation, not beside the x and y scales.
    if (o & 0x8) NEED(DwgGetDoubles(f, &in.scale[2], 1));
    if (o & 0x10) NEED(DwgGetShort(f, &in.columns));
    if (o & 0x20) NEED(DwgGetShort(f, &in.rows));
    if (o & 0x40) NEED(DwgGetDoubles(f, &in.column_spacing, 1));
    if (o & 0x80) NEED(DwgGetDoubles(f, &in.row_spacing, 1));
    if (o & 0x100) NEED(DwgGetDoubles(f, e->extrusion, 3));
    return 0;
}

static int ParseDwgSeqend(DwgFile* f, DwgCursor* c, const DwgHead*)
{
    NEED(DwgGetLong(f, &Entity(c)->seqend.value));
    return 0;
}

static int ParseDwgPolyline(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    DwgEntity* e = Entity(c);
    DwgPolylineBody& p = e->polyline;
    const int o = h->opts;
    if (o & 0x1) NEED(DwgGetByte(f, &p.polyline_flags));
    if (o & 0x2) NEED(DwgGetDoubles(f, &p.start_width, 1));
    if (o & 0x4) NEED(DwgGetDoubles(f, &p.end_width, 1));
    if (o & 0x8) NEED(DwgGetDoubles(f, e->extrusion, 3));
    if (o & 0x10) NEED(DwgGetShort(f, &p.m_count));
    if (o & 0x20) NEED(DwgGetShort(f, &p.n_count));
    if (o & 0x40) NEED(DwgGetShort(f, &p.words[0]));
    if (o & 0x80) NEED(DwgGetShort(f, &p.words[1]));
    if (o & 0x100) NEED(DwgGetShort(f, &p.words[2]));
    // Kept for the vertices that follow. It is copied even when the polyline has no extrusion of
    // its own, so the default replaces the value of an earlier polyline on this level.
    std::memcpy(c->polyline_extrusion, e->extrusion, sizeof e->extrusion);
    return 0;
}

static int ParseDwgVertex(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    DwgEntity* e = Entity(c);
    DwgVertexBody& v = e->vertex;
    const int o = h->opts;
    // A version 3 face record (0x4000) has no point and no extrusion of its own.
    const bool face_record = f->version == 3 && (o & 0x4000);
    if (!face_record)
        NEED(Point2(f, e, v.point));
    if (o & 0x1) NEED(DwgGetDoubles(f, &v.start_width, 1));
    if (o & 0x2) NEED(DwgGetDoubles(f, &v.end_width, 1));
    if (o & 0x4) NEED(DwgGetDoubles(f, &v.bulge, 1));
    if (o & 0x8) NEED(DwgGetByte(f, &v.vertex_flags));
    if (o & 0x10) NEED(DwgGetDoubles(f, &v.tangent, 1));
    // On a face record bit 0x20 announces a face index, read below, so it must not bring in an
    // extrusion. Without one of its own a vertex takes that of the last polyline read on the same
    // level.
    if ((o & 0x20) && !face_record)
        NEED(DwgGetDoubles(f, e->extrusion, 3));
    else
        std::memcpy(e->extrusion, c->polyline_extrusion, sizeof e->extrusion);
    if (f->version == 3) {
        // The indices are packed without gaps: a face record with bits 0x20 and 0x80 fills
        // faces[0] and faces[1], and the remaining entries stay 0.
        int n = 0;
        for (int bit : {0x20, 0x40, 0x80, 0x100})
            if (o & bit)
                NEED(DwgGetShort(f, &v.faces[n++]));
    }
    return 0;
}

static int ParseDwgDimension(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    DwgEntity* e = Entity(c);
    DwgDimensionBody& d = e->dimension;
    const int o = h->opts;
    NEED(DwgGetShort(f, &d.block_index));
    NEED(DwgGetDoubles(f, d.definition_point, 3));
    NEED(PointXY(f, d.text_point));
    if (o & 0x1) NEED(PointXY(f, d.insert_point));
    if (o & 0x2) NEED(DwgGetByte(f, &d.dimension_type));
    if (o & 0x4) NEED_STRING(f, &d.text);
    if (o & 0x8) NEED(DwgGetDoubles(f, d.points[0], 3));
    if (o & 0x10) NEED(DwgGetDoubles(f, d.points[1], 3));
    if (o & 0x20) NEED(DwgGetDoubles(f, d.points[2], 3));
    if (o & 0x40) NEED(Point2(f, e, d.point2));
    int n = 0;
    // Here n advances for absent values too, so each bit has a fixed place: 0x200 alone fills
    // values[2] and leaves values[0] and values[1] at 0.
    for (int bit : {0x80, 0x100, 0x200, 0x400, 0x2000}) {
        if (o & bit)
            NEED(DwgGetDoubles(f, &d.values[n], 1));
        n++;
    }
    if (o & 0x4000) NEED(DwgGetDoubles(f, e->extrusion, 3));
    if (f->version == 3) {
        // -1 tells a missing dimension style from a stored 0. Other versions leave the field at 0.
        d.dimstyle = -1;
        if (o & 0x8000) NEED(DwgGetShort(f, &d.dimstyle));
    }
    return 0;
}

static int ParseDwgViewport(DwgFile* f, DwgCursor* c, const DwgHead*)
{
    DwgEntity* e = Entity(c);
    NEED(DwgGetDoubles(f, e->viewport.centre, 3));
    NEED(DwgGetDoubles(f, &e->viewport.width, 1));
    NEED(DwgGetDoubles(f, &e->viewport.height, 1));
    NEED(DwgGetShort(f, &e->viewport.value));
    return 0;
}

// SHAPE and LINE3D: the whole entity is already in the buffer, so the
// stream stands after it and nothing more is to be done.
static int SkipDwgEntity(DwgFile*, DwgCursor*, const DwgHead*)
{
    return 0;
}

// ---- the type table ------------------------------------------------------------------

#define BODY_SIZE(member) (int)(offsetof(DwgEntity, member) + sizeof(DwgEntity::member))

// Must run before the table is used; further calls return at once. SOLID shares the trace body
// with TRACE and 3DFACE, and ATTDEF and ATTRIB share the attribute body, so a change to either
// body affects all of its types.
void InitDwgEntityTypes(void)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The offset of the first body, used as the size of types whose body is not parsed.
    const int common = (int)offsetof(DwgEntity, line);
    entity_types[DWG_LINE] = {"LINE", BODY_SIZE(line), ParseDwgLine};
    entity_types[DWG_POINT] = {"POINT", BODY_SIZE(point), ParseDwgPoint};
    entity_types[DWG_CIRCLE] = {"CIRCLE", BODY_SIZE(circle), ParseDwgCircle};
    entity_types[DWG_SHAPE] = {"SHAPE", common, SkipDwgEntity};
    // An entry with a name but no parser: the type can be looked up by name, yet ReadDwgEntity
    // returns -1 when it meets one.
    entity_types[DWG_REPEAT] = {"REPEAT", 0, nullptr};
    entity_types[DWG_ENDREP] = {"ENDREP", 0, nullptr};
    entity_types[DWG_TEXT] = {"TEXT", BODY_SIZE(text), ParseDwgText};
    entity_types[DWG_ARC] = {"ARC", BODY_SIZE(arc), ParseDwgArc};
    entity_types[DWG_TRACE] = {"TRACE", BODY_SIZE(trace), ParseDwgTrace};
    entity_types[DWG_ENT10] = {"ENT10", 0, nullptr};
    entity_types[DWG_SOLID] = {"SOLID", BODY_SIZE(trace), ParseDwgTrace};
    entity_types[DWG_BLOCK] = {"BLOCK", BODY_SIZE(block), ParseDwgBlock};
    entity_types[DWG_ENDBLK] = {"ENDBLK", BODY_SIZE(endblk), ParseDwgEndblk};
    entity_types[DWG_INSERT] = {"INSERT", BODY_SIZE(insert), ParseDwgInsert};
    entity_types[DWG_ATTDEF] = {"ATTDEF", BODY_SIZE(attribute), ParseDwgAttdef};
    entity_types[DWG_ATTRIB] = {"ATTRIB", BODY_SIZE(attribute), ParseDwgAttrib};
    entity_types[DWG_SEQEND] = {"SEQEND", BODY_SIZE(seqend), ParseDwgSeqend};
    entity_types[DWG_ENT18] = {"ENT18", 0, nullptr};
    entity_types[DWG_POLYLINE] = {"POLYLINE", BODY_SIZE(polyline), ParseDwgPolyline};
    entity_types[DWG_VERTEX] = {"VERTEX", BODY_SIZE(vertex), ParseDwgVertex};
    entity_types[DWG_LINE3D] = {"LINE3D", common, SkipDwgEntity};
    entity_types[DWG_3DFACE] = {"3DFACE", BODY_SIZE(trace), ParseDwg3dFace};
    entity_types[DWG_DIMENSION] = {"DIMENSION", BODY_SIZE(dimension), ParseDwgDimension};
    entity_types[DWG_VIEWPORT] = {"VIEWPORT", BODY_SIZE(viewport), ParseDwgViewport};
}

// 0 for a number out of range as well as for a type without a record; NewDwgEntity uses this as
// its test.
int GetDwgEntitySize(int type)
{
    return (type >= 1 && type < DWG_TYPE_COUNT) ? entity_types[type].size : 0;
}

const char* GetDwgEntityTypeName(int type)
{
    return (type >= 1 && type < DWG_TYPE_COUNT) ? entity_types[type].name : nullptr;
}

// The comparison is exact, including case. Types count from 1, so 0 can mean not found.
int FindDwgEntityType(const char* name)
{
    for (int t = 1; t < DWG_TYPE_COUNT; t++)
        if (entity_types[t].name && std::strcmp(entity_types[t].name, name) == 0)
            return t;
    return 0;
}

// Every record is a whole DwgEntity, so the reading levels can reuse one
// record for entities of any type.
DwgEntity* NewDwgEntity(int type)
{
    if (GetDwgEntitySize(type) == 0)
        return nullptr;
    DwgEntity* e = static_cast<DwgEntity*>(DwgCalloc(1, sizeof(DwgEntity)));
    // Only the type is set. The defaults for colour, line type and extrusion come from
    // ReadDwgEntity, so a record made here has zeros in their place.
    if (e)
        e->type = (int16_t)type;
    return e;
}

// Frees what the record owns, choosing the strings by e->type, so it must run before the type is
// changed or the record zeroed. The loops call it after each entity and ReadDwgEntity calls it
// again before the next, so everything released must be left fit for a second call.
void ClearDwgEntity(DwgEntity* e)
{
    if (!e)
        return;
    switch (e->type) {
    case DWG_TEXT: FreeDwgString(&e->text.text); break;
    case DWG_BLOCK:
        FreeDwgString(&e->block.xref_name);
        FreeDwgString(&e->block.second_text);
        break;
    case DWG_ATTDEF:
    case DWG_ATTRIB:
        FreeDwgString(&e->attribute.value);
        FreeDwgString(&e->attribute.prompt);
        FreeDwgString(&e->attribute.tag);
        break;
    case DWG_DIMENSION: FreeDwgString(&e->dimension.text); break;
    default: break;
    }
    DwgFree(e->extended_data);
    e->extended_data = nullptr;
    e->extended_data_length = 0;
}

void FreeDwgEntity(DwgEntity* e)
{
    ClearDwgEntity(e);
    DwgFree(e);
}

// ---- cursors --------------------------------------------------------------------------

DwgCursor* PushDwgCursor(DwgFile* file)
{
    DwgCursor* c = static_cast<DwgCursor*>(DwgCalloc(1, sizeof(DwgCursor)));
    if (!c)
        return nullptr;
    c->entity = static_cast<DwgEntity*>(DwgCalloc(1, sizeof(DwgEntity)));
    if (!c->entity) {
        DwgFree(c);
        return nullptr;
    }
    c->file = file;
    // Vertices read before any polyline on this level then get the default extrusion (0, 0, 1).
    // The other fields start at 0, which makes depth 0, the entity section, the default.
    c->polyline_extrusion[2] = 1.0;
    // The cursors form a stack with the current level on top; ReadDwgEntity always works on
    // file->cursors, so each push needs its pop in reverse order.
    c->previous = file->cursors;
    file->cursors = c;
    return c;
}

// Removes the top level together with its entity, so pointers to that entity are dead afterwards.
// Returns -1 when the stack is empty.
int PopDwgCursor(DwgFile* file)
{
    DwgCursor* c = file->cursors;
    if (!c)
        return -1;
    file->cursors = c->previous;
    FreeDwgEntity(c->entity);
    DwgFree(c);
    return 0;
}

// ---- reading one entity ------------------------------------------------------------------

static int ParseCommon(DwgFile* f, DwgCursor* c, const DwgHead* h)
{
    DwgEntity* e = c->entity;
    const int type = e->type;
    int16_t extra = 0;
    // The extra byte is stored first but also governs a field at the very end: bit 0x02 announces
    // extended data right here, 0x04 the paper space word after the handle.
    if (h->flags & 0x40) {
        NEED(DwgGetByte(f, &extra));
        if (extra & 0x02) {
            int16_t n;
            NEED(DwgGetShort(f, &n));
            // The bytes are copied directly and not through the DwgGet helpers, so the length is
            // checked against the end of the record here. A negative length is refused too.
            NEED(n >= 0 && f->parse_end - f->parse_pointer >= n);
            if (n > 0) {
                e->extended_data = static_cast<unsigned char*>(DwgCalloc((size_t)n, 1));
                if (!e->extended_data)
                    return DWG_ERR_MEMORY;
                std::memcpy(e->extended_data, f->parse_pointer, (size_t)n);
                f->parse_pointer += n;
            }
            e->extended_data_length = n;
        }
    }
    if (h->flags & 0x01)
        NEED(DwgGetByte(f, &e->colour));
    if (h->flags & 0x02)
        NEED(DwgGetShort(f, &e->line_type));
    // These types use flag 0x04 to mark 2D points, and no elevation is stored. Reading one would
    // swallow the first coordinate of the body.
    const bool full_coordinates =
        type == DWG_LINE || type == DWG_POINT || type == DWG_LINE3D || type == DWG_3DFACE;
    if ((h->flags & 0x04) && !full_coordinates)
        NEED(DwgGetDoubles(f, &e->elevation, 1));
    if (h->flags & 0x08)
        NEED(DwgGetDoubles(f, &e->thickness, 1));
    // In versions other than 3 a handle is read only in the entity section, not inside block
    // definitions.
    if ((h->flags & 0x20) && (f->version == 3 || c->depth == 0)) {
        int16_t n;
        NEED(DwgGetByte(f, &n));
        e->handle_length = n;
        // At most 8 bytes are kept, right-aligned: a 3-byte handle fills handle[5] to handle[7],
        // and the bytes before it stay 0.
        int stored = n <= 8 ? n : 8;
        NEED(f->parse_end - f->parse_pointer >= stored);
        std::memcpy(e->handle + 8 - stored, f->parse_pointer, (size_t)stored);
        f->parse_pointer += stored;
    }
    if (f->version == 3 && (h->flags & 0x40) && (extra & 0x04))
        NEED(DwgGetShort(f, &e->paper_space));
    return 0;
}

// Reads the record at the top cursor's position into that cursor's entity and moves the position
// past it. Returns 0, DWG_END_OF_ENTITIES at the end of the section, -1 when there is no cursor or
// the type has no parser, and otherwise what DwgFail gives.
int ReadDwgEntity(DwgFile* file)
{
    DwgCursor* c = file->cursors;
    if (!c)
        return -1;
    DwgReader* reader = file->reader;
    DwgEntity* e = c->entity;
    // The strings and extended data must be released first; the memset would lose the pointers to
    // them.
    ClearDwgEntity(e);
    std::memset(e, 0, sizeof *e);
    // Only the entity section ends at an offset. A block definition has depth 1 and ends at its
    // ENDBLK, which ReadDwgBlock looks for.
    if (c->depth == 0 && c->position >= file->sections[1])
        return DWG_END_OF_ENTITIES;
    if (c->position < 0 || c->position >= file->file_size)
        return DwgFail(reader, DWG_ERR_SHORT);
    // The levels share one stream: it is positioned again only when a
    // level below or above moved it.
    int64_t* at = c->stream == file->block_stream && c->stream != file->entity_stream
                      ? &file->block_stream_position
                      : &file->stream_position;
    // The noted position is set to -1 around every seek and read and becomes valid again only
    // after a whole record. A failure halfway therefore forces a fresh seek at the next call.
    if (*at != c->position) {
        *at = -1;
        if (std::fseek(c->stream, c->position, SEEK_SET) != 0)
            return DwgFail(reader, DWG_ERR_SEEK_ENTITY);
    }
    *at = -1;
    e->position = c->position;

    // All levels share this buffer, and a callback that reads a block overwrites it. Parsing is
    // finished before the callback runs, and variable data is copied out, so no entity may keep a
    // pointer into it.
    unsigned char* buf = reader->buffer;
    if (std::fread(buf, 1, 8, c->stream) != 8)
        return DwgFail(reader, DWG_ERR_SHORT);
    DwgHead h;
    h.flags = buf[1];
    // Low byte first: the bytes 0x24 0x01 give 0x0124 = 292. From 0x8000 on the cast makes the
    // length negative, and the check below refuses it.
    h.length = (int16_t)(buf[2] | buf[3] << 8);
    h.opts = buf[6] | buf[7] << 8;
    h.position = c->position;
    // A length below the head would not advance the loop; one above the
    // buffer cannot be held.
    if (h.length < 8 || h.length > DWG_BUFFER_SIZE)
        return DwgFail(reader, DWG_ERR_SHORT);
    // The head is already read: a record of 40 bytes leaves 32, and one of exactly 8 leaves
    // nothing to read.
    size_t rest = (size_t)h.length - 8;
    if (rest && std::fread(buf + 8, 1, rest, c->stream) != rest)
        return DwgFail(reader, DWG_ERR_SHORT);
    // The sum is formed in 64 bits, so the position set next is known to fit in 32.
    if ((int64_t)c->position + h.length > INT32_MAX)
        return DwgFail(reader, DWG_ERR_SHORT);
    // Advanced before the body is parsed, so an entity with a bad body still leaves the cursor at
    // the next record and the loop can go on.
    c->position += h.length;
    *at = c->position;

    // The top bit marks an erased entity: 0x81 is type 1, erased. Erased entities are parsed and
    // handed on like the others, so the callback has to look at e->erased.
    const int type = buf[0] & 0x7F;
    e->type = (int16_t)type;
    e->erased = (buf[0] & 0x80) ? 1 : 0;
    e->layer = (int16_t)(buf[4] | buf[5] << 8);
    // Defaults for fields the record may omit, set before ParseCommon so that stored values
    // replace them. 256 does not fit in one byte, so it differs from any colour stored in the
    // file.
    e->colour = 256;
    e->line_type = -1;
    e->extrusion[2] = 1.0;
    // Returns -1 without recording an error, although the position has already moved past the
    // record.
    if (type >= DWG_TYPE_COUNT || !entity_types[type].parse)
        return -1;
    // Limits the parsers to this record. Bytes a parser leaves unread do no harm, since the next
    // read starts from the stored length.
    file->parse_pointer = buf + 8;
    file->parse_end = buf + h.length;
    int rc = ParseCommon(file, c, &h);
    if (rc == 0)
        rc = entity_types[type].parse(file, c, &h);
    return rc ? DwgFail(reader, rc) : 0;
}

// ---- the loops -------------------------------------------------------------------------

static int CallBack(DwgReader* reader, DwgFile* f, DwgEntity* e, int status)
{
    // The call record lives on the stack and the entity is cleared after the return, so a callback
    // must copy whatever it wants to keep.
    DwgEntityCall call = {f, e, status, reader->user_data};
    return reader->entity_callback(&call);
}

// Hands the whole entity section to the callback. The loop ends only on a non-zero result: the end
// of the section, an error or the callback's own value, and that is what the caller gets.
int ReadDwgEntities(DwgReader* reader, int id)
{
    if (!reader)
        return -1;
    DwgFile* f = FindDwgFile(reader, id);
    if (!f)
        return DwgFail(reader, DWG_ERR_NO_FILE);
    // The section offsets used below come from the header, so it must have been loaded.
    if (!(f->loaded & DWG_HEADER_LOADED))
        return DwgFail(reader, DWG_ERR_NO_HEADER);
    const int32_t start = f->sections[0];
    if (!f->entity_stream || start < 0 || start > f->file_size ||
        std::fseek(f->entity_stream, start, SEEK_SET) != 0)
        return DwgFail(reader, DWG_ERR_STREAM);
    f->stream_position = start;
    DwgCursor* c = PushDwgCursor(f);
    if (!c)
        return DwgFail(reader, DWG_ERR_MEMORY);
    c->stream = f->entity_stream;
    c->position = start;
    int result = 0;
    while (result == 0) {
        result = ReadDwgEntity(f);
        // A checksum error does not end the reading: it is printed, and the entity still goes to
        // the callback with the error as its status.
        if (result != 0 && reader->error == DWG_ERR_CRC) {
            ConsolePrint("CRC error\n");
            result = 0;
        }
        if (result == 0 && reader->entity_callback)
            result = CallBack(reader, f, c->entity, reader->error);
        ClearDwgEntity(c->entity);
        // Reset after every entity, also the last one, so the caller learns the outcome from the
        // return value and not from reader->error.
        reader->error = 0;
    }
    PopDwgCursor(f);
    return result;
}

// Hands the entities of one block definition to the callback, BLOCK and ENDBLK included. It may be
// called from within a callback, since it has its own cursor and uses the block stream, leaving
// the entity stream where it was. value is only stored in the cursor.
int ReadDwgBlock(DwgReader* reader, int id, int block_index, int value)
{
    if (!reader)
        return -1;
    DwgFile* f = FindDwgFile(reader, id);
    if (!f)
        return DwgFail(reader, DWG_ERR_NO_FILE);
    DwgBlockRecord* blocks = static_cast<DwgBlockRecord*>(f->tables[DWG_TABLE_BLOCK]);
    if (!(f->loaded & DWG_TABLE_BITS[DWG_TABLE_BLOCK]) || !blocks)
        return DwgFail(reader, DWG_ERR_NO_HEADER);
    const int16_t held = (int16_t)(uint16_t)(uint32_t)f->tables_desc[DWG_TABLE_BLOCK].record_count;
    // Blocks inserting themselves would nest without end.
    if (block_index < 0 || block_index >= held || f->block_levels >= DWG_MAX_BLOCK_LEVELS)
        return DwgFail(reader, DWG_ERR_BLOCK_INDEX);
    if (!f->block_stream)
        return DwgFail(reader, DWG_ERR_STREAM);
    DwgBlockRecord* record = &blocks[block_index];
    // A block with this flag gives no entities, and that counts as success.
    if (record->e.flags & 0x80)
        return 0;
    // Block offsets count from the start of the block section: with sections[2] = 5000 and an
    // offset of 300 the definition starts at 5300. The 64-bit sum cannot overflow before it is
    // checked.
    const int64_t start = (int64_t)f->sections[2] + record->offset;
    if (start < 0 || start >= f->file_size || std::fseek(f->block_stream, (long)start, SEEK_SET) != 0)
        return DwgFail(reader, DWG_ERR_STREAM);
    // Nested blocks share this stream and its noted position. When an inner block returns, the
    // outer level finds that the position differs from its own and seeks back.
    f->block_stream_position = start;
    DwgCursor* c = PushDwgCursor(f);
    if (!c)
        return DwgFail(reader, DWG_ERR_MEMORY);
    c->stream = f->block_stream;
    c->position = c->block_start = (int32_t)start;
    // Marks a block level, not the nesting depth: it is 1 at every level, while block_levels
    // counts how many are open.
    c->depth = 1;
    c->value = (int16_t)value;
    c->block = record;
    f->block_levels++;
    bool external = false;
    int result = 0;
    while (result == 0) {
        result = ReadDwgEntity(f);
        DwgEntity* e = c->entity;
        // ParseDwgBlock has copied the flags of the block table record into this entity, so the
        // leading BLOCK settles how the rest of the definition is treated.
        if (result == 0 && e->type == DWG_BLOCK && (e->block.block_flags & 0x4))
            external = true;
        // An external reference's own texts are not part of the drawing.
        const bool passed_over = external && e->type == DWG_TEXT;
        if (result == 0 && !passed_over && reader->entity_callback)
            result = CallBack(reader, f, e, 0);
        // The ENDBLK has already been handed on at this point. The result stays as it is, so a
        // definition read to its end returns 0 unless the callback stopped it.
        const bool end = e->type == DWG_ENDBLK;
        ClearDwgEntity(e);
        if (end) {
            c->depth = 0;
            break;
        }
    }
    // Every way out of the loop comes through here. Without the decrement, later blocks would in
    // time be refused for reaching DWG_MAX_BLOCK_LEVELS.
    f->block_levels--;
    PopDwgCursor(f);
    return result;
}
