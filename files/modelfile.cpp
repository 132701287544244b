// modelfile.cpp: the native model file (".3dm"): the document's layers,
// named construction planes and views, viewports and objects as chunks of
// the chunked geometry file. Writing goes to a temporary file that replaces
// the target only when complete; reading takes every count and length as
// a claim to check against the bytes its chunk holds.
#include "app/displaynode.h"
#include "files/files.h"
#include "platform/safefile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/app.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/win.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

// Runs a chunk-layer call and leaves the enclosing routine with its code
// when it fails.
#define TRY(call)                            \
    do {                                     \
        const int rc_ = (call);              \
        if (rc_ != HR_SUCCESS) return rc_;   \
    } while (0)

// The most characters read_name keeps for each kind of text, not counting the terminator, so every
// buffer needs one element more: 199 title characters fill a char[200]. Raising a limit without
// enlarging the buffer it stands for makes read_name write past the end.
enum { LAYER_NAME_MAX = 255, VIEWPORT_TITLE_MAX = 199, TRACE_NAME_MAX = 511 };

// ---- writing -------------------------------------------------------------------

static int write_short(uint32_t typecode, int32_t value, FILE* file)
{
    // A short chunk carries its value in the header itself, where the reader finds it in the
    // length field. It has no data to close, so no HR_EndWriteChunk follows.
    HR_ChunkHeader h;
    return HR_BeginWriteChunk(typecode, value, &h, file);
}

static int write_string_chunk(uint32_t typecode, const char* text, FILE* file)
{
    HR_ChunkHeader h;
    // A long chunk is begun with length 0 and must be closed with HR_EndWriteChunk once its data
    // is out. If a write fails, TRY leaves without closing it; WriteModelFile then discards the
    // whole temporary file.
    TRY(HR_BeginWriteChunk(typecode, 0, &h, file));
    TRY(HR_WriteString(text, &h));
    return HR_EndWriteChunk(&h);
}

static int write_doubles(const double* v, int n, HR_ChunkHeader* h)
{
    for (int i = 0; i < n; i++) TRY(HR_WriteDouble(v[i], h));
    return HR_SUCCESS;
}

static int write_doubles_chunk(uint32_t typecode, const double* v, int n, FILE* file)
{
    HR_ChunkHeader h;
    TRY(HR_BeginWriteChunk(typecode, 0, &h, file));
    TRY(write_doubles(v, n, &h));
    return HR_EndWriteChunk(&h);
}

// The flag fills the slot that read_view_record reads into valid. Named views store their own
// valid there, while viewports pass 0, which viewport_chunk reads and ignores.
static int write_view_record(const ViewRecord* r, int32_t flag, FILE* file)
{
    HR_ChunkHeader h;
    TRY(HR_BeginWriteChunk(TCODE_VIEW_RECORD, 0, &h, file));
    TRY(HR_WriteInt(r->projection, &h));
    TRY(HR_WriteInt(flag, &h));
    TRY(write_doubles(r->target, 3, &h));
    // These five values go out in the order in which read_view_record takes them back by position.
    // Nothing in the chunk names them, so both routines must change together.
    const double rest[5] = {r->Angle1, r->Angle2, r->Angle3, r->viewplanesize, r->cameradist};
    TRY(write_doubles(rest, 5, &h));
    return HR_EndWriteChunk(&h);
}

// Three vectors, a spacing and two counts, with no tags between them; read_cplane_record depends
// on exactly this order. The counts may come back changed, because the reader passes them through
// BoundedGridCount.
static int write_cplane_record(const CplaneRecord* r, FILE* file)
{
    HR_ChunkHeader h;
    TRY(HR_BeginWriteChunk(TCODE_CPLANE_RECORD, 0, &h, file));
    TRY(write_doubles(r->frame.origin, 3, &h));
    TRY(write_doubles(r->frame.x, 3, &h));
    TRY(write_doubles(r->frame.y, 3, &h));
    TRY(HR_WriteDouble(r->gridsize, &h));
    TRY(HR_WriteInt(r->sections, &h));
    TRY(HR_WriteInt(r->major, &h));
    return HR_EndWriteChunk(&h);
}

static int write_show_flags(int grid, int axes, int world, FILE* file)
{
    TRY(write_short(TCODE_SHOW_GRID, grid, file));
    TRY(write_short(TCODE_SHOW_GRID_AXES, axes, file));
    return write_short(TCODE_SHOW_WORLD_AXES, world, file);
}

// Closes a chunk that holds other chunks. The end mark is what stops read_container, so it must be
// the last inner chunk: anything written after it would be skipped on reading.
static int end_container(HR_ChunkHeader* h, FILE* file)
{
    TRY(write_short(TCODE_END_MARK, 0, file));
    return HR_EndWriteChunk(h);
}

static int write_layer(const LayerRecord* l, FILE* file)
{
    HR_ChunkHeader h;
    TRY(HR_BeginWriteChunk(TCODE_LAYER, 0, &h, file));
    TRY(write_string_chunk(TCODE_LAYER_NAME, l->name, file));
    // Red sits in the lowest byte, then green, then blue. Red 255, green 128, blue 0 gives 255 +
    // 128 * 256 = 33023, which layer_chunk takes apart again with shifts of 0, 8 and 16.
    TRY(write_short(TCODE_COLOR, int32_t(l->red | l->green << 8 | l->blue << 16), file));
    TRY(write_short(TCODE_LAYER_SHOW, l->visible, file));
    TRY(write_short(TCODE_LAYER_PICK, l->selectable, file));
    TRY(write_short(TCODE_LAYER_FLAG3, l->flag3, file));
    TRY(write_short(TCODE_LAYER_FLAG4, l->flag4, file));
    // Three constant words that every layer carries.
    TRY(write_short(0x80400016, 1, file));
    TRY(write_short(0x80400017, 1, file));
    TRY(write_short(0x80400018, 0, file));
    return end_container(&h, file);
}

static int write_named_cplane(const NamedCplane* c, FILE* file)
{
    HR_ChunkHeader h;
    TRY(HR_BeginWriteChunk(TCODE_NAMED_CPLANE, 0, &h, file));
    TRY(write_string_chunk(TCODE_NAME, c->name, file));
    TRY(write_cplane_record(&c->cplane, file));
    return end_container(&h, file);
}

// Besides the view itself this stores the construction plane and the three display switches.
// named_view_chunk recognises each by its typecode, so their order inside the container is free,
// unlike the order of values inside a record.
static int write_named_view(const NamedView* v, FILE* file)
{
    HR_ChunkHeader h;
    TRY(HR_BeginWriteChunk(TCODE_NAMED_VIEW, 0, &h, file));
    TRY(write_string_chunk(TCODE_NAME, v->name, file));
    TRY(write_view_record(&v->view, v->view.valid, file));
    TRY(write_cplane_record(&v->cplane, file));
    TRY(write_show_flags(v->showgrid, v->showgridaxes, v->showworldaxes, file));
    return end_container(&h, file);
}

static int write_viewport(Viewport* vp, FILE* file)
{
    HR_ChunkHeader h;
    TRY(HR_BeginWriteChunk(TCODE_VIEWPORT, 0, &h, file));
    // Starts empty so that a viewport without a window still writes a valid, empty name.
    char title[VIEWPORT_TITLE_MAX + 1] = "";
    if (vp->hwnd) GetWindowText(vp->hwnd, title, sizeof title);
    TRY(write_string_chunk(TCODE_NAME, title, file));
    ViewRecord view;
    GetViewRecord(vp, &view);
    TRY(write_view_record(&view, 0, file));
    const CplaneRecord cplane = {vp->cplane, vp->gridspacing, vp->gridlines, vp->gridmajor};
    TRY(write_cplane_record(&cplane, file));
    const double placement[4] = {vp->left, vp->top, vp->right, vp->bottom};
    TRY(write_doubles_chunk(TCODE_VIEWPORT_PLACEMENT, placement, 4, file));
    // read_viewport takes a snap size of 0 to mean that none was stored and uses the grid spacing
    // instead, so a stored 0 comes back as the grid spacing.
    TRY(write_doubles_chunk(TCODE_SNAP_SIZE, &vp->snapsize, 1, file));
    TRY(write_doubles_chunk(TCODE_CLIP_DISTANCE, &vp->clipdist, 1, file));
    // Only the frame and the path of the trace picture are stored, not its pixels. On reading,
    // load_trace_bitmap fetches the picture again from that path, so it comes back only if the
    // file can still be found and read.
    if (vp->trace) {
        HR_ChunkHeader t;
        const RectangleSpec& r = vp->traceframe;
        TRY(HR_BeginWriteChunk(TCODE_TRACE_BITMAP, 0, &t, file));
        TRY(write_doubles(r.origin, 3, &t));
        TRY(write_doubles(r.dir1, 3, &t));
        TRY(write_doubles(r.dir2, 3, &t));
        TRY(HR_WriteDouble(r.len1, &t));
        TRY(HR_WriteDouble(r.len2, &t));
        TRY(HR_WriteString(vp->tracepath, &t));
        TRY(HR_EndWriteChunk(&t));
    }
    TRY(write_show_flags(vp->showgrid, vp->showgridaxes, vp->showworldaxes, file));
    return end_container(&h, file);
}

// Packs the four colour bytes with color[0] lowest: {1, 2, 3, 4} becomes 0x04030201. Each byte is
// widened to unsigned first, because shifting a value of 128 or more by 24 would not fit a signed
// int.
static int32_t color_word(const Header* h)
{
    return int32_t(uint32_t(h->color[0]) | uint32_t(h->color[1]) << 8 |
                   uint32_t(h->color[2]) << 16 | uint32_t(h->color[3]) << 24);
}

// Writes one chunk per user string, straight to the file, so the caller must have an open
// container around them. ReadUserString is the counterpart and expects the same layout: both
// lengths first, then the name's bytes without a terminator, then the data.
int WriteUserStrings(Header* h, HR_ChunkHeader*, FILE* file)
{
    for (UserString* s = h->user_strings; s; s = s->next) {
        // A missing name is stored as length 0 and so comes back as an empty string, not as null.
        const size_t n = s->name ? strlen(s->name) : 0;
        // Both lengths are stored as signed 32-bit numbers. One that does not fit, or is negative,
        // fails the save before the chunk is begun.
        if (n > INT32_MAX || s->size < 0) return HR_UNABLE_TO_WRITE;
        HR_ChunkHeader c;
        TRY(HR_BeginWriteChunk(TCODE_USER_STRING, 0, &c, file));
        TRY(HR_WriteInt(int32_t(n), &c));
        TRY(HR_WriteInt(s->size, &c));
        TRY(HR_WriteBytes(int(n), s->name, &c));
        TRY(HR_WriteBytes(s->size, s->data, &c));
        TRY(HR_EndWriteChunk(&c));
    }
    return HR_SUCCESS;
}

static int write_point(PointObject* p, FILE* file)
{
    HR_ChunkHeader h;
    TRY(HR_BeginWriteChunk(TCODE_POINT, 0, &h, file));
    // The coordinates lie directly in the chunk, ahead of the inner chunks. read_point takes
    // exactly three doubles before it starts looking for inner chunks, so nothing may be put
    // between or before them.
    TRY(write_doubles(p->point, 3, &h));
    TRY(write_short(TCODE_LAYER_INDEX, p->h.layer, file));
    TRY(WriteUserStrings(&p->h, &h, file));
    return end_container(&h, file);
}

// Writes eleven doubles into the caller's open chunk: three vectors, then radius and height.
// read_cone reads them back in the same order.
static int write_cone(const ConeRecord* c, HR_ChunkHeader* h)
{
    TRY(write_doubles(c->center, 3, h));
    TRY(write_doubles(c->x, 3, h));
    TRY(write_doubles(c->y, 3, h));
    TRY(HR_WriteDouble(c->radius, h));
    return HR_WriteDouble(c->height, h);
}

static int write_spotlight(SpotlightObject* s, FILE* file)
{
    HR_ChunkHeader h;
    TRY(HR_BeginWriteChunk(TCODE_SPOTLIGHT, 0, &h, file));
    TRY(write_cone(&s->cone, &h));
    // The hotspot follows the cone directly and must precede the first inner chunk, since
    // read_spotlight reads it before it hands the rest to read_container.
    TRY(HR_WriteDouble(s->hotspot, &h));
    TRY(write_short(TCODE_LAYER_INDEX, s->h.layer, file));
    TRY(write_short(TCODE_COLOR, color_word(&s->h), file));
    return end_container(&h, file);
}

// Stores the cached render mesh: both counts, the points, the face indices, then normals, u and v
// for each point. Face normals are not stored; read_render_mesh computes them again. The caller
// must have checked that both counts are at least 1 and that points and faces exist.
static int write_render_mesh(const NkObjectHeader* nh, FILE* file)
{
    HR_ChunkHeader h;
    const int pc = nh->point_count, fc = nh->face_count;
    TRY(HR_BeginWriteChunk(TCODE_RENDER_MESH, 0, &h, file));
    TRY(HR_WriteInt(pc, &h));
    TRY(HR_WriteInt(fc, &h));
    TRY(write_doubles(nh->points, 3 * pc, &h));
    for (int i = 0; i < 3 * fc; i++) TRY(HR_WriteInt(nh->faces[i], &h));
    // Arrays the mesh does not have are written as zeros, so that the
    // chunk keeps the size its counts give.
    const double* arrays[3] = {nh->vertex_normals, nh->vertex_u, nh->vertex_v};
    // The numbers of doubles per point in the three arrays, in the same order as the pointers:
    // three for a normal, one each for u and v. A mesh of 4 points thus writes 12 + 4 + 4 = 20
    // doubles here, with or without the arrays.
    const int widths[3] = {3, 1, 1};
    for (int a = 0; a < 3; a++)
        for (int i = 0; i < widths[a] * pc; i++)
            TRY(HR_WriteDouble(arrays[a] ? arrays[a][i] : 0.0, &h));
    return HR_EndWriteChunk(&h);
}

// A kernel object's id field holds its display node, put there by AttachNkDisplayNode. The result
// is null for a null object or an empty field, so callers that follow it directly must know that a
// node exists.
static DisplayNode* node_of(void* ob)
{
    return ob ? static_cast<DisplayNode*>(static_cast<NK_OB*>(ob)->id) : nullptr;
}

// Hook given to the kernel writer through HR_SetNKIOCallbacks; it adds the scene's own data to a
// kernel object as separate chunks. ReadNkAppData reads them back and tells them apart by
// typecode.
int WriteNkAppData(void* ob, uint32_t, FILE* file)
{
    // Polling here lets a cancel take effect in the middle of a save, between kernel objects;
    // HR_CANCEL is a failing code like any other to the routines above.
    if (HR_CheckCancel()) return HR_CANCEL;
    // Only the root object of a scene object carries layer, colour, names and mesh. Parts inside
    // it succeed without writing anything, and ReadNkAppData likewise makes no Header for nested
    // objects.
    if (!IsNkObjectRoot(ob)) return HR_SUCCESS;
    Header* h = node_of(ob)->header;
    if (!h) return HR_SUCCESS;
    TRY(write_short(TCODE_LAYER_INDEX, h->layer, file));
    TRY(write_short(TCODE_COLOR, color_word(h), file));
    TRY(write_short(TCODE_TRANSPARENCY, h->value, file));
    // Slot 1 holds the texture name and slot 2 the bump name, the same slots nk_app_chunk fills.
    // An unset name writes no chunk, and its slot then stays null on reading.
    if (h->strings[1]) TRY(write_string_chunk(TCODE_TEXTURE_NAME, h->strings[1], file));
    if (h->strings[2]) TRY(write_string_chunk(TCODE_BUMP_NAME, h->strings[2], file));
    // For this class the Header is the leading part of an NkObjectHeader, which is how
    // ReadNkAppData allocates it. The cast is valid only for headers allocated that way.
    const NkObjectHeader* nh = reinterpret_cast<const NkObjectHeader*>(h);
    // The cache is optional and is left out unless it has points and faces. read_render_mesh
    // reports a count below 1 as an error, so an empty mesh must not be written.
    if (nh->point_count >= 1 && nh->face_count >= 1 && nh->points && nh->faces)
        TRY(write_render_mesh(nh, file));
    return HR_SUCCESS;
}

static int class_named(const char* name)
{
    return FindClassByName(name);
}

static int write_object(Header* h, FILE* file, int point_class, int spot_class, int mesh_class)
{
    // The test c >= 0 goes with every comparison because a class that is not registered may have a
    // negative number. Without it an object of class -1 would match a failed lookup that also gave
    // -1 and be cast to the wrong type.
    const int c = h->class_index;
    if (c == NkObjectClassIndex && c >= 0) {
        DisplayNode* root = static_cast<DisplayNode*>(h->display);
        if (!root || !root->nkobp) {
            // An object with nothing to write is passed over with a warning and counts as success,
            // so that it does not stop the save of all the others.
            ConsolePrint("Warning - file.c ob is NULL\n");
            return HR_SUCCESS;
        }
        return HR_WriteNKObject(root->nkobp, file);
    }
    if (c == point_class && c >= 0) return write_point(reinterpret_cast<PointObject*>(h), file);
    if (c == spot_class && c >= 0)
        return write_spotlight(reinterpret_cast<SpotlightObject*>(h), file);
    if (c == mesh_class && c >= 0) return WriteMeshChunk(h, file) ? HR_SUCCESS : HR_UNABLE_TO_WRITE;
    // Objects of other classes have no chunk of their own in this format and are passed over
    // without a message.
    return HR_SUCCESS;
}

// The whole file; the first failing code.
static int write_document(FILE* file, int selected_only)
{
    TRY(HR_WriteFileHeader(0, "Zelkora 1.0", nullptr, 1, file));
    // The settings, layers, planes, views and viewports are written also when only selected
    // objects are saved; selected_only filters nothing but the object loop below.
    TRY(write_short(TCODE_CURRENT_LAYER, CurrentLayer, file));
    for (int i = 0; i < Layers.count; i++)
        TRY(write_layer(static_cast<LayerRecord*>(GetListItem(&Layers, i)), file));
    for (int i = 0; i < NamedCplaneList.count; i++)
        TRY(write_named_cplane(static_cast<NamedCplane*>(GetListItem(&NamedCplaneList, i)), file));
    for (int i = 0; i < NamedViewList.count; i++)
        TRY(write_named_view(static_cast<NamedView*>(GetListItem(&NamedViewList, i)), file));
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) TRY(write_viewport(vp, file));
    // The class numbers are looked up once per save and handed down, so that the search by name is
    // not repeated for every object.
    const int point_class = class_named("Point");
    const int spot_class = class_named("Spotlight");
    const int mesh_class = class_named("Mesh");
    for (Header* h = FirstHeader; h; h = h->next) {
        // A selected-only save leaves out objects that are not selected, and also selected ones
        // whose points are on. A full save writes both kinds.
        if (selected_only && (!(h->flags & HEADER_SELECTED) || ArePointsOn(h))) continue;
        TRY(write_object(h, file, point_class, spot_class, mesh_class));
    }
    return HR_SUCCESS;
}

// The message of a failed save, with the system's reason when there is one.
static int save_failed(const char* path, int reason)
{
    if (reason)
        ConsolePrint("Unable to write \"%s\"; the file was not changed. %s.\n", path,
                     SafeFileReasonText(reason));
    else
        ConsolePrint("Unable to write \"%s\"; the file was not changed.\n", path);
    return 0;
}

int WriteModelFile(const char* path, int selected_only)
{
    // The hooks are installed on every save and every load, so neither depends on the other having
    // run first.
    HR_SetNKIOCallbacks(WriteNkAppData, ReadNkAppData, AttachNkDisplayNode);
    if (!path || !path[0]) {
        ConsolePrint("File Error - Invalid filename in SaveScene - Aborting Save\n");
        return 0;
    }
    // The old file stays whole until the new one is complete.
    SafeFile sf;
    // Each failure below goes through save_failed, whose result 0 is passed straight on as this
    // routine's own.
    if (!SafeFileOpen(&sf, path, "wb")) return save_failed(path, sf.reason);
    if (write_document(sf.file, selected_only) != HR_SUCCESS) {
        SafeFileDiscard(&sf);  // a cancel leaves no reason
        return save_failed(path, sf.reason);
    }
    return SafeFileCommit(&sf) ? 1 : save_failed(path, sf.reason);
}

// ---- reading ---------------------------------------------------------------------

// The bytes left in a chunk's data (0 for a short chunk).
static int64_t bytes_left(const HR_ChunkHeader* h)
{
    // In a short chunk the length field is a value, not a size, so it must not be taken for
    // available bytes. A failed query also gives 0, which makes the callers' checks refuse a
    // claimed length instead of accepting it.
    int64_t left = 0;
    if ((h->typecode & TCODE_SHORT) || HR_ChunkBytesLeft(h, &left) != HR_SUCCESS) return 0;
    return left;
}

// Skips whatever of a long chunk's data was not read.
static int skip_rest(HR_ChunkHeader* h)
{
    if (h->typecode & TCODE_SHORT) return HR_SUCCESS;
    const int64_t left = bytes_left(h);
    return left > 0 ? HR_SkipBytes(int(left), h) : HR_SUCCESS;
}

// A string's length, checked against the bytes left in its chunk.
static int read_length(HR_ChunkHeader* h, int32_t* n)
{
    // The length word itself is consumed first, so the comparison below is with what follows it.
    // In a chunk with 10 bytes of data, 4 go to the length and 6 remain: a length of 6 is
    // accepted, 7 is refused.
    TRY(HR_ReadInt(n, h));
    return *n >= 0 && *n <= bytes_left(h) ? HR_SUCCESS : HR_UNEXPECTED_VALUE;
}

// A string into a new heap block.
static int read_string(HR_ChunkHeader* h, char** out)
{
    int32_t n = 0;
    TRY(read_length(h, &n));
    // The length has already been bounded by the chunk, so a forged one cannot ask for more memory
    // than the chunk claims to hold. It is widened before the 1 for the terminator is added, so
    // the largest length does not overflow.
    char* s = static_cast<char*>(malloc(size_t(n) + 1));
    if (!s) return HR_OUT_OF_MEMORY;
    const int rc = HR_ReadChars(n, s, h);
    if (rc != HR_SUCCESS) {
        free(s);
        return rc;
    }
    s[n] = 0;
    // Frees the string of an earlier chunk of the same kind, so a repeated name replaces the first
    // without leaking it. *out must therefore be null or a heap block on entry; on failure it is
    // left as it was.
    free(*out);
    *out = s;
    return HR_SUCCESS;
}

// A string into a buffer of max + 1 characters: the first max are kept.
static int read_name(HR_ChunkHeader* h, char* buffer, int max)
{
    int32_t n = 0;
    TRY(read_length(h, &n));
    // For a layer name of 300 characters and a limit of 255, 255 are read, the terminator goes to
    // index 255 and the remaining 45 are skipped, which leaves the chunk at the end of the string.
    const int keep = n < max ? n : max;
    TRY(HR_ReadChars(keep, buffer, h));
    buffer[keep] = 0;
    return HR_SkipBytes(n - keep, h);
}

static int read_doubles(HR_ChunkHeader* h, double* v, int n)
{
    for (int i = 0; i < n; i++) TRY(HR_ReadDouble(&v[i], h));
    return HR_SUCCESS;
}

// The mirror of write_view_record: the values are known only by their position. A failure part way
// leaves the record partly filled, so callers should not use it then.
static int read_view_record(HR_ChunkHeader* h, ViewRecord* r)
{
    TRY(HR_ReadInt(&r->projection, h));
    TRY(HR_ReadInt(&r->valid, h));
    TRY(read_doubles(h, r->target, 3));
    double rest[5];
    TRY(read_doubles(h, rest, 5));
    r->Angle1 = rest[0];
    r->Angle2 = rest[1];
    r->Angle3 = rest[2];
    r->viewplanesize = rest[3];
    r->cameradist = rest[4];
    return HR_SUCCESS;
}

static int read_cplane_record(HR_ChunkHeader* h, CplaneRecord* r)
{
    TRY(read_doubles(h, r->frame.origin, 3));
    TRY(read_doubles(h, r->frame.x, 3));
    TRY(read_doubles(h, r->frame.y, 3));
    TRY(HR_ReadDouble(&r->gridsize, h));
    TRY(HR_ReadInt(&r->sections, h));
    TRY(HR_ReadInt(&r->major, h));
    // Counts the grid is built from are never taken as they stand: a
    // forged one would ask for gigabytes of lines.
    r->sections = BoundedGridCount(r->sections, GRID_SECTIONS_DEFAULT);
    r->major = BoundedGridCount(r->major, GRID_THICK_DEFAULT);
    return HR_SUCCESS;
}

static int read_cone(HR_ChunkHeader* h, ConeRecord* c)
{
    TRY(read_doubles(h, c->center, 3));
    TRY(read_doubles(h, c->x, 3));
    TRY(read_doubles(h, c->y, 3));
    TRY(HR_ReadDouble(&c->radius, h));
    return HR_ReadDouble(&c->height, h);
}

// Reads the chunks of a container up to its end mark, or up to its end
// when the mark is missing, giving each to `inner` (which reads what it
// knows and leaves the rest), then moves to the container's end.
typedef int (*InnerChunk)(HR_ChunkHeader* chunk, void* context);
// Data lying directly in the outer chunk, such as a point's coordinates, must have been read
// before this is called, because it takes whatever comes next for a chunk header.
static int read_container(HR_ChunkHeader* outer, InnerChunk inner, void* context)
{
    for (;;) {
        HR_ChunkHeader c;
        const int rc = HR_BeginReadInnerChunk(outer, &c);
        // Here this code means that the outer chunk has no more inner chunks, which is the normal
        // end when the end mark is missing.
        if (rc == HR_END_OF_FILE) break;
        if (rc != HR_SUCCESS) return rc;
        if (c.typecode == TCODE_END_MARK) break;
        TRY(inner(&c, context));
        // Moves past what inner did not read, be it an unknown chunk or extra data behind the
        // known fields. Without this the next header would be read from the middle of a chunk.
        TRY(skip_rest(&c));
    }
    return skip_rest(outer);
}

static int flag_of(int32_t value)
{
    // Brings any stored number to 0 or 1: 0 stays 0, while 1, 7 and -1 all become 1.
    return value == 0 ? 0 : 1;
}

// Apart from the name these are short chunks, so the value is in c->length and nothing has to be
// read. Typecodes without a case return success and are skipped by read_container.
static int layer_chunk(HR_ChunkHeader* c, void* context)
{
    LayerRecord* l = static_cast<LayerRecord*>(context);
    switch (c->typecode) {
    case TCODE_LAYER_NAME: return read_name(c, l->name, LAYER_NAME_MAX);
    case TCODE_COLOR:
        l->red = uint8_t(c->length);
        l->green = uint8_t(c->length >> 8);
        l->blue = uint8_t(c->length >> 16);
        break;
    case TCODE_LAYER_SHOW: l->visible = flag_of(c->length); break;
    case TCODE_LAYER_PICK: l->selectable = flag_of(c->length); break;
    case TCODE_LAYER_FLAG3: l->flag3 = flag_of(c->length); break;
    case TCODE_LAYER_FLAG4: l->flag4 = flag_of(c->length); break;
    }
    return HR_SUCCESS;
}

static int read_layer(HR_ChunkHeader* h)
{
    LayerRecord l = {};
    // A file that lacks one of these chunks gives a layer with that switch on; a chunk that is
    // present overrides the default.
    l.visible = l.selectable = l.flag3 = l.flag4 = 1;
    TRY(read_container(h, layer_chunk, &l));
    return AddToList(&Layers, &l) ? HR_SUCCESS : HR_OUT_OF_MEMORY;
}

static int named_cplane_chunk(HR_ChunkHeader* c, void* context)
{
    NamedCplane* n = static_cast<NamedCplane*>(context);
    if (c->typecode == TCODE_NAME) return read_string(c, &n->name);
    if (c->typecode == TCODE_CPLANE_RECORD) return read_cplane_record(c, &n->cplane);
    return HR_SUCCESS;
}

static int read_named_cplane(HR_ChunkHeader* h)
{
    NamedCplane n = {};
    int rc = read_container(h, named_cplane_chunk, &n);
    if (rc == HR_SUCCESS && !AddToList(&NamedCplaneList, &n)) rc = HR_OUT_OF_MEMORY;
    // Until the entry is in the list its name belongs to this routine, so a damaged chunk or a
    // failed insertion frees it here. After success the name is left to the list's entry.
    if (rc != HR_SUCCESS) free(n.name);
    return rc;
}

static int named_view_chunk(HR_ChunkHeader* c, void* context)
{
    // The record starts zeroed in read_named_view, so a chunk that is missing leaves its field 0
    // or null. The null name is also what allows read_string to free the previous value.
    NamedView* n = static_cast<NamedView*>(context);
    switch (c->typecode) {
    case TCODE_NAME: return read_string(c, &n->name);
    case TCODE_VIEW_RECORD: return read_view_record(c, &n->view);
    case TCODE_CPLANE_RECORD: return read_cplane_record(c, &n->cplane);
    case TCODE_SHOW_GRID: n->showgrid = c->length; break;
    case TCODE_SHOW_GRID_AXES: n->showgridaxes = c->length; break;
    case TCODE_SHOW_WORLD_AXES: n->showworldaxes = c->length; break;
    }
    return HR_SUCCESS;
}

static int read_named_view(HR_ChunkHeader* h)
{
    NamedView n = {};
    int rc = read_container(h, named_view_chunk, &n);
    if (rc == HR_SUCCESS && !AddToList(&NamedViewList, &n)) rc = HR_OUT_OF_MEMORY;
    if (rc != HR_SUCCESS) free(n.name);
    return rc;
}

static int viewport_chunk(HR_ChunkHeader* c, void* context)
{
    Viewport* vp = static_cast<Viewport*>(context);
    switch (c->typecode) {
    case TCODE_NAME: {
        char title[VIEWPORT_TITLE_MAX + 1];
        TRY(read_name(c, title, VIEWPORT_TITLE_MAX));
        SetWindowText(vp->hwnd, title);
        break;
    }
    case TCODE_VIEW_RECORD: {
        // The view goes through a temporary record and is copied only after all of it was read, so
        // a damaged chunk does not leave the viewport with half a view. The construction plane
        // below is handled the same way.
        ViewRecord r = {};
        TRY(read_view_record(c, &r));
        vp->projection = r.projection;
        memcpy(vp->target, r.target, sizeof r.target);
        vp->Angle1 = r.Angle1;
        vp->Angle2 = r.Angle2;
        vp->Angle3 = r.Angle3;
        vp->viewplanesize = r.viewplanesize;
        vp->cameradist = r.cameradist;
        break;
    }
    case TCODE_CPLANE_RECORD: {
        CplaneRecord r = {};
        TRY(read_cplane_record(c, &r));
        vp->cplane = r.frame;
        vp->gridspacing = r.gridsize;
        vp->gridlines = r.sections;
        vp->gridmajor = r.major;
        break;
    }
    case TCODE_VIEWPORT_PLACEMENT: {
        double p[4];
        TRY(read_doubles(c, p, 4));
        vp->left = p[0];
        vp->top = p[1];
        vp->right = p[2];
        vp->bottom = p[3];
        break;
    }
    case TCODE_TRACE_BITMAP: {
        // The path is cleared before the frame is read, so a chunk that breaks off early leaves no
        // path behind and load_trace_bitmap has nothing to load.
        vp->tracepath[0] = 0;
        RectangleSpec& r = vp->traceframe;
        TRY(read_doubles(c, r.origin, 3));
        TRY(read_doubles(c, r.dir1, 3));
        TRY(read_doubles(c, r.dir2, 3));
        TRY(HR_ReadDouble(&r.len1, c));
        TRY(HR_ReadDouble(&r.len2, c));
        return read_name(c, vp->tracepath, TRACE_NAME_MAX);
    }
    case TCODE_SNAP_SIZE: return HR_ReadDouble(&vp->snapsize, c);
    case TCODE_CLIP_DISTANCE: return HR_ReadDouble(&vp->clipdist, c);
    case TCODE_SHOW_GRID: vp->showgrid = c->length; break;
    case TCODE_SHOW_GRID_AXES: vp->showgridaxes = c->length; break;
    case TCODE_SHOW_WORLD_AXES: vp->showworldaxes = c->length; break;
    }
    return HR_SUCCESS;
}

// The viewport's trace picture from its file, as an 8-bit grey picture in
// the display palette; none when any step fails. The file is read only
// through the picture reader.
static void load_trace_bitmap(Viewport* vp)
{
    if (!vp->tracepath[0] || !FileExists(vp->tracepath)) return;
    DIB* source = ReadBitmapFile(vp->tracepath);
    if (!source) return;
    uint8_t** rows = nullptr;
    DIB* trace = MakeTracePicture(source, &rows);
    // The source picture is only needed for the conversion and is freed whether or not that
    // succeeded.
    free(source);
    if (!trace) return;
    // The old picture and its rows are released only once the new ones exist, and both are
    // replaced together so that they keep describing the same picture.
    free(vp->trace);
    free(vp->tracerows);
    vp->trace = trace;
    vp->tracerows = rows;
}

static int read_viewport(HR_ChunkHeader* h)
{
    Viewport* vp = CreateViewport();
    if (!vp) return HR_OUT_OF_MEMORY;
    // Zero marks the snap size as not read. After the chunks are in, a value still 0 is replaced
    // by the grid spacing, which by then has come from the file if it was stored there.
    vp->snapsize = 0.0;
    TRY(read_container(h, viewport_chunk, vp));
    if (vp->snapsize == 0.0) vp->snapsize = vp->gridspacing;
    // Placement and grid are built from values the chunks set, so these calls have to come after
    // read_container, and the window is shown only once both are done.
    PlaceViewport(vp);
    BuildViewportGrid(vp);
    ShowWindow(vp->hwnd, SW_SHOW);
    load_trace_bitmap(vp);
    return HR_SUCCESS;
}

UserString* ReadUserString(HR_ChunkHeader* chunk)
{
    int32_t n = 0, size = 0;
    if (HR_ReadInt(&n, chunk) != HR_SUCCESS || HR_ReadInt(&size, chunk) != HR_SUCCESS)
        return nullptr;
    // The sum is formed in 64 bits. Two lengths of 2147483647 add up to 4294967294 and are
    // refused; in 32 bits the sum would wrap to -2 and pass as smaller than the bytes left.
    if (n < 0 || size < 0 || int64_t(n) + size > bytes_left(chunk)) return nullptr;
    UserString* s = static_cast<UserString*>(calloc(1, sizeof(UserString)));
    if (!s) return nullptr;
    // The extra byte holds the name's terminator. For the data it ensures that a size of 0 still
    // asks for a real block, so a null pointer can only mean that the allocation failed.
    s->name = static_cast<char*>(malloc(size_t(n) + 1));
    s->data = malloc(size_t(size) + 1);
    s->size = size;
    if (!s->name || !s->data || HR_ReadChars(n, s->name, chunk) != HR_SUCCESS ||
        HR_ReadBytes(size, s->data, chunk) != HR_SUCCESS) {
        // The structure came from calloc, and free accepts null, so this one path serves whichever
        // step failed.
        free(s->name);
        free(s->data);
        free(s);
        return nullptr;
    }
    s->name[n] = 0;
    return s;
}

// A layer number read from the file plus the layer base, 0 when that does
// not fit (the layer check repairs numbers outside the layer list).
static int32_t offset_layer(int32_t layer, int base)
{
    // With base 5, layer 3 becomes 8. Layer -7 would give -2 and layer 2147483647 would exceed the
    // range, so both become 0; the 64-bit sum is what makes the second case detectable.
    const int64_t l = int64_t(layer) + base;
    return l < 0 || l > INT32_MAX ? 0 : int32_t(l);
}

// Links a new object into the scene (undoable while merging) and draws it.
static void link_object(Header* h, int layer_base)
{
    if (MergeInProgress)
        CreateHeader(h);
    else
        HookupHeader(h);
    // The layer is moved by the base before the display lists are built and the object is drawn,
    // so both already see the final layer number.
    h->layer = offset_layer(h->layer, layer_base);
    RegenObjectDisplayLists(h);
    DrawObjectInAllViewports(h);
}

static int point_chunk(HR_ChunkHeader* c, void* context)
{
    Header* h = static_cast<Header*>(context);
    if (c->typecode == TCODE_LAYER_INDEX) h->layer = c->length;
    if (c->typecode == TCODE_USER_STRING) {
        UserString* s = ReadUserString(c);
        // One damaged user string fails the whole point: read_object_chunks then frees the Header
        // together with the strings linked so far.
        if (!s) return HR_UNABLE_TO_READ;
        // Each string is put at the head of the list, so the strings end up in the reverse of
        // their order in the file.
        s->next = h->user_strings;
        h->user_strings = s;
    }
    return HR_SUCCESS;
}

static int spotlight_chunk(HR_ChunkHeader* c, void* context)
{
    Header* h = static_cast<Header*>(context);
    if (c->typecode == TCODE_LAYER_INDEX) h->layer = c->length;
    // Undoes color_word: element i is taken from bits 8 * i and up. 0x04030201 gives 1, 2, 3, 4.
    // The value is made unsigned first so that the sign bit does not take part in the shift.
    if (c->typecode == TCODE_COLOR)
        for (int i = 0; i < 4; i++) h->color[i] = uint8_t(uint32_t(c->length) >> (8 * i));
    return HR_SUCCESS;
}

// The inner chunks of a new object's chunk, then the object linked; a
// damaged chunk frees the object.
static int read_object_chunks(Header* h, HR_ChunkHeader* c, InnerChunk inner, int layer_base)
{
    // Callers pass the constructor's result unchecked; a null is turned into an out-of-memory code
    // here. That code also keeps drop_object_chunk from treating the chunk as merely damaged.
    if (!h) return HR_OUT_OF_MEMORY;
    const int rc = read_container(c, inner, h);
    if (rc != HR_SUCCESS) {
        // The object is linked only after all its chunks were read, so here no scene list refers
        // to it and freeing it is enough.
        FreeHeader(h);
        return rc;
    }
    link_object(h, layer_base);
    return HR_SUCCESS;
}

static int read_point(HR_ChunkHeader* c, int layer_base)
{
    double p[3];
    TRY(read_doubles(c, p, 3));
    return read_object_chunks(NewPointObject(p), c, point_chunk, layer_base);
}

static int read_spotlight(HR_ChunkHeader* c, int layer_base)
{
    ConeRecord cone;
    double hotspot;
    TRY(read_cone(c, &cone));
    TRY(HR_ReadDouble(&hotspot, c));
    Header* h = NewSpotlightObject(&cone);
    // The constructor takes only the cone, so the hotspot is set afterwards. A null object passes
    // through to read_object_chunks, which reports it.
    if (h) reinterpret_cast<SpotlightObject*>(h)->hotspot = hotspot;
    return read_object_chunks(h, c, spotlight_chunk, layer_base);
}

// The Header the read hook made for the root object being read, until the
// object is linked or dropped.
static Header* nk_pending_header;

static void free_render_mesh(NkObjectHeader* nh)
{
    // Frees all the arrays, including the face normals, which are computed and not read. Pointers
    // and counts are reset as well, so calling this again or on a header without a mesh does no
    // harm.
    for (double** a : {&nh->points, &nh->vertex_normals, &nh->vertex_u, &nh->vertex_v,
                       &nh->face_normals}) {
        free(*a);
        *a = nullptr;
    }
    free(nh->faces);
    nh->faces = nullptr;
    nh->point_count = nh->face_count = 0;
}

// The cached render mesh of a kernel object. Counts that do not fit the
// chunk, faces naming points the mesh does not have and points that are no
// finite number drop the cache: it is made again when needed.
static int read_render_mesh(HR_ChunkHeader* c, NkObjectHeader* nh)
{
    int32_t pc = 0, fc = 0;
    TRY(HR_ReadInt(&pc, c));
    TRY(HR_ReadInt(&fc, c));
    if (pc < 1) {
        ConsolePrint("Error - no mesh points to read when there was supposed to be.\n");
        // A missing count costs only the cache, so the object is still read. The unread rest of
        // the chunk is skipped by ReadNkAppData.
        return HR_SUCCESS;
    }
    if (fc < 1) {
        ConsolePrint("Error - no mesh faces to read when there was supposed to be.\n");
        return HR_SUCCESS;
    }
    // Each point needs 3 + 3 + 1 + 1 doubles, that is 64 bytes, and each face 3 indices of 4
    // bytes, that is 12. For 4 points and 2 faces the chunk must still hold 256 + 24 = 280 bytes.
    // The test comes before the allocations, so forged counts do not reach malloc.
    if (64 * int64_t(pc) + 12 * int64_t(fc) > bytes_left(c)) return HR_SUCCESS;
    // Drops the mesh of an earlier chunk of this kind, whose arrays would otherwise be lost when
    // the pointers are overwritten.
    free_render_mesh(nh);
    nh->points = static_cast<double*>(malloc(sizeof(double) * 3 * size_t(pc)));
    nh->vertex_normals = static_cast<double*>(malloc(sizeof(double) * 3 * size_t(pc)));
    nh->vertex_u = static_cast<double*>(malloc(sizeof(double) * size_t(pc)));
    nh->vertex_v = static_cast<double*>(malloc(sizeof(double) * size_t(pc)));
    nh->faces = static_cast<int32_t*>(malloc(sizeof(int32_t) * 3 * size_t(fc)));
    nh->face_normals = static_cast<double*>(malloc(sizeof(double) * 3 * size_t(fc)));
    if (!nh->points || !nh->vertex_normals || !nh->vertex_u || !nh->vertex_v || !nh->faces ||
        !nh->face_normals) {
        free_render_mesh(nh);
        return HR_OUT_OF_MEMORY;
    }
    int rc = read_doubles(c, nh->points, 3 * pc);
    bool usable = true;
    for (int i = 0; rc == HR_SUCCESS && i < 3 * fc; i++) {
        rc = HR_ReadInt(&nh->faces[i], c);
        // With 4 points the valid indices are 0 to 3. ComputeFaceNormals gets these indices along
        // with the points, so a bad one must rule the mesh out before that call.
        if (nh->faces[i] < 0 || nh->faces[i] >= pc) usable = false;
    }
    if (rc == HR_SUCCESS) rc = read_doubles(c, nh->vertex_normals, 3 * pc);
    if (rc == HR_SUCCESS) rc = read_doubles(c, nh->vertex_u, pc);
    if (rc == HR_SUCCESS) rc = read_doubles(c, nh->vertex_v, pc);
    for (int i = 0; rc == HR_SUCCESS && usable && i < 3 * pc; i++)
        usable = std::isfinite(nh->points[i]);
    if (rc != HR_SUCCESS || !usable) {
        free_render_mesh(nh);
        // When the data was read but is not usable, rc is still HR_SUCCESS: the object is kept
        // without its cache. Only a real read error fails the object.
        return rc;
    }
    // The counts are set last, so a header with counts above 0 has all its arrays filled.
    // WriteNkAppData looks at these counts to decide whether there is a mesh to save.
    nh->point_count = pc;
    nh->face_count = fc;
    ComputeFaceNormals(fc, nh->points, nh->faces, nh->face_normals);
    return HR_SUCCESS;
}

// Applies one of the chunks written by WriteNkAppData to the new Header. The layer is stored as
// the file gives it; link_object adds the layer base later.
static int nk_app_chunk(HR_ChunkHeader* c, Header* h)
{
    switch (c->typecode) {
    case TCODE_TEXTURE_NAME: return read_string(c, &h->strings[1]);
    case TCODE_BUMP_NAME: return read_string(c, &h->strings[2]);
    case TCODE_RENDER_MESH: return read_render_mesh(c, reinterpret_cast<NkObjectHeader*>(h));
    case TCODE_LAYER_INDEX: h->layer = c->length; break;
    case TCODE_TRANSPARENCY: h->value = c->length; break;
    case TCODE_COLOR:
        for (int i = 0; i < 4; i++) h->color[i] = uint8_t(uint32_t(c->length) >> (8 * i));
        break;
    }
    return HR_SUCCESS;
}

// Hook called by the kernel reader ahead of an object's data. It reads chunks until it meets the
// header of the data chunk itself and returns just after that header. Reaching the end of the file
// first is an error, because the data chunk is still due.
int ReadNkAppData(uint32_t, uint32_t data_typecode, int nested, Header** header, FILE* file)
{
    Header* h = nullptr;
    if (!nested) {
        NkObjectHeader* nh = static_cast<NkObjectHeader*>(calloc(1, sizeof(NkObjectHeader)));
        if (!nh) return HR_OUT_OF_MEMORY;
        // The class number is what makes write_object recognise the object as a kernel object when
        // the scene is saved again.
        nh->h.class_index = int16_t(NkObjectClassIndex);
        nh->density = 1;
        h = &nh->h;
        // Remembered here because a failure further down returns without freeing the Header;
        // read_nk_object then releases it through drop_pending_nk_header.
        nk_pending_header = h;
    }
    if (header) *header = h;
    for (;;) {
        HR_ChunkHeader c;
        TRY(HR_BeginReadChunk(&c, file));
        if (c.typecode == data_typecode) return HR_SUCCESS;
        // A nested object has no Header to fill, so its chunks are only passed over.
        if (h) TRY(nk_app_chunk(&c, h));
        TRY(skip_rest(&c));
    }
}

// The display nodes attached during the read of one root object: until the
// object is linked they hang only on kernel objects, so a failed read
// frees them here.
static std::vector<DisplayNode*> nk_read_nodes;
// On only while read_nk_object runs the kernel reader, so nodes attached at any other time are not
// recorded for freeing.
static bool nk_tracking_nodes;

int AttachNkDisplayNode(void* ob, int nested, Header* header)
{
    const int rec = nk_ob_rec(ob);
    // Two-dimensional curves get no display node; curves of other dimensions, trimming edges,
    // faces and shells do. Other kinds of object succeed without one.
    const bool shown = (rec == NK_CURVE_ID && nk_dim(ob) != 2) || rec == NK_TEDGE_ID ||
                       rec == NK_FACE_ID || rec == NK_SHELL_ID;
    if (!shown) return HR_SUCCESS;
    DisplayNode* node = static_cast<DisplayNode*>(calloc(1, sizeof(DisplayNode)));
    if (!node) return HR_OUT_OF_MEMORY;
    if (nk_tracking_nodes) {
        try {
            // The node is recorded before it is attached to anything, so if the list cannot grow
            // the node can simply be freed. The exception is caught here and turned into a return
            // code, the way this hook reports failure.
            nk_read_nodes.push_back(node);
        } catch (const std::bad_alloc&) {
            free(node);
            return HR_OUT_OF_MEMORY;
        }
    }
    node->nkobp = ob;
    static_cast<NK_OB*>(ob)->id = node;
    if (header && nested) ConsolePrint("Error - have a header but it is supposed to be a child!\n");
    if (header) {
        // Header and node point at each other. node_of(ob)->header finds the Header from the
        // kernel object, and write_object goes the other way through display and nkobp.
        header->display = node;
        node->header = header;
    }
    return HR_SUCCESS;
}

// Frees the Header the read hook made for an object that is not linked.
static void drop_pending_nk_header(void)
{
    if (!nk_pending_header) return;
    Header* h = nk_pending_header;
    // Cleared before the Header is freed, so a later call finds nothing pending and cannot free it
    // twice.
    nk_pending_header = nullptr;
    free_render_mesh(reinterpret_cast<NkObjectHeader*>(h));
    h->display = nullptr;  // the node goes with the kernel object
    FreeHeader(h);
}

// Frees a root object that is not linked after all, with every display
// node attached while it was read and the Header made for it.
static void drop_nk_object(void* ob)
{
    // The reader may have freed the objects of some nodes already: the
    // nodes go without looking at them, then what is left of the object.
    for (DisplayNode* node : nk_read_nodes) {
        // The Header is still alive at this point and must not keep a pointer to a node about to
        // be freed. This is why the pending Header is dropped only after the loop.
        if (node->header && node->header->display == node) node->header->display = nullptr;
        node->header = nullptr;
        node->nkobp = nullptr;
        FreeDisplayTree(node);
    }
    nk_read_nodes.clear();
    nk_free(&ob);
    drop_pending_nk_header();
}

static int read_nk_object(HR_ChunkHeader* c, int layer_base)
{
    // The pending Header, the node list and the tracking switch are shared with the hooks, which
    // run inside HR_ReadNKObject. They start fresh for each root object, so that a failure frees
    // only what this read made.
    nk_pending_header = nullptr;
    nk_read_nodes.clear();
    nk_tracking_nodes = true;
    void* ob = nullptr;
    const int rc = HR_ReadNKObject(c, 0, &ob);
    nk_tracking_nodes = false;
    if (rc == HR_SUCCESS && ob && LinkReadDisplayTree(ob)) {
        // From here on the linked object owns its nodes. The list only forgets them, so that a
        // later failed read does not free nodes still in use.
        nk_read_nodes.clear();
        Header* h = node_of(ob)->header;
        // Normally the object's Header is the pending one and has now found its owner. If they
        // differ, the pending Header belongs to nothing and the next call frees it.
        if (h == nk_pending_header) nk_pending_header = nullptr;
        drop_pending_nk_header();
        link_object(h, layer_base);
        return HR_SUCCESS;
    }
    drop_nk_object(ob);
    return rc;
}

static int read_chunk(HR_ChunkHeader* c, int merge, int layer_base)
{
    // Kernel objects are recognised by the category part of the typecode, so the test stands
    // before the switch on single typecodes.
    if (TYPECODE_CATEGORY(c->typecode) == TCODE_NK) return read_nk_object(c, layer_base);
    switch (c->typecode) {
    case TCODE_POINT: return read_point(c, layer_base);
    case TCODE_CURRENT_LAYER:
        // A merge keeps the current layer of the open document; the file's number would refer to
        // its own layer list.
        if (!merge) CurrentLayer = c->length;
        return HR_SUCCESS;
    case TCODE_LAYER: return read_layer(c);
    case TCODE_MESH: {
        Header* h = ReadMeshChunk(c, c->file);
        if (!h) return HR_UNEXPECTED_VALUE;
        // A mesh does not go through link_object here, so the layer base is added separately.
        h->layer = offset_layer(h->layer, layer_base);
        return HR_SUCCESS;
    }
    case TCODE_NAMED_CPLANE: return read_named_cplane(c);
    case TCODE_SPOTLIGHT: return read_spotlight(c, layer_base);
    case TCODE_NAMED_VIEW: return read_named_view(c);
    // A merge also keeps the viewports as they are and skips those of the file. Layers, named
    // planes and named views are added in both cases.
    case TCODE_VIEWPORT: return merge ? HR_SkipChunk(c) : read_viewport(c);
    // Chunks of other types are passed over without an error, so a file may hold kinds this reader
    // does not know.
    default: return HR_SkipChunk(c);
    }
}

// What an object chunk holds, for the message that drops it; null for the
// chunks that are no scene object.
static const char* object_kind(uint32_t typecode)
{
    if (TYPECODE_CATEGORY(typecode) == TCODE_NK) return "curve or surface";
    switch (typecode) {
    case TCODE_POINT: return "point";
    case TCODE_MESH: return "mesh";
    case TCODE_SPOTLIGHT: return "spotlight";
    default: return nullptr;
    }
}

// After an object chunk that could not be read: the object is dropped
// with a message and the file position moved to the chunk's end, so that
// the objects and layers after it are still read. A chunk whose end is
// not known, a failed allocation or a cancel still stops the reading.
static bool drop_object_chunk(const HR_ChunkHeader* c, int64_t start, int rc, const char* path)
{
    const char* kind = object_kind(c->typecode);
    // A null kind covers layers, planes, views and viewports: if one of these is damaged the
    // reading stops, because only scene objects may be left out.
    if (!kind || rc == HR_OUT_OF_MEMORY || rc == HR_CANCEL || c->data_end <= 0) return false;
    // The seek goes to an absolute position because a failed read can have stopped anywhere inside
    // the chunk.
    if (fseeko(c->file, off_t(c->data_end), SEEK_SET) != 0) return false;
    ConsolePrint("The %s stored at byte %lld of \"%s\" is damaged and was left out.\n", kind,
                 (long long)start, path);
    return true;
}

int ReadModelFile(const char* path, int merge)
{
    HR_SetNKIOCallbacks(WriteNkAppData, ReadNkAppData, AttachNkDisplayNode);
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file) return 0;
    int version = 0;
    if (HR_ReadFileHeader(&version, nullptr, file) != HR_SUCCESS) {
        fclose(file);
        ConsolePrint("\"%s\" is not a model file.\n", path);
        return 0;
    }
    // File layers are appended to the list, so the count before reading is what their numbers must
    // be moved by. Merging into a document with 5 layers puts the file's layer 0 at index 5 and an
    // object on its layer 2 on 7. It must be taken before the first layer is read.
    const int layer_base = merge ? Layers.count : 0;
    int result = 1;
    for (;;) {
        if (HR_CheckCancel()) {
            result = HR_CANCEL;
            break;
        }
        HR_ChunkHeader c;
        // Taken before the chunk header is read, so the message about a damaged object names the
        // byte where its chunk begins.
        const int64_t start = ftello(file);
        int rc = HR_BeginReadChunk(&c, file);
        // At the top level the end of the file is the regular way out, and the result stays as it
        // is: 1, or 0 if an object was dropped on the way.
        if (rc == HR_END_OF_FILE) break;
        if (rc != HR_SUCCESS) {
            result = 0;
            break;
        }
        rc = read_chunk(&c, merge, layer_base);
        if (rc == HR_SUCCESS) continue;
        // A dropped object leaves the document short of what the file
        // holds: it is read on, but is not the file's document.
        result = 0;
        if (!drop_object_chunk(&c, start, rc, path)) break;
    }
    fclose(file);
    // Printed for damage and for a cancel alike, since both leave what was read so far in the
    // document. Callers should compare the result with 1, because a cancel seen by this loop
    // returns HR_CANCEL and not 0.
    if (result != 1) ConsolePrint("Only part of \"%s\" could be read.\n", path);
    return result;
}
