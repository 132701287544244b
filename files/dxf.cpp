// dxf.cpp: DXF files. The reader takes the ENTITIES section: 3DFACEs
// gathered into one Mesh per layer, polygon-mesh and polyface-mesh
// POLYLINEs as Meshes, POINTs and LINEs; everything else is passed over.
// The writer puts the render mesh of every object out as a polyface mesh.
#include <strings.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "commands/commands.h"
#include "display/display.h"
#include "files/files.h"
#include "platform/safefile.h"

namespace {

enum { DXF_LINE_SIZE = 500 };  // a line keeps at most 499 characters

enum DXFKind { DXF_NONE, DXF_POLYLINE, DXF_VERTEX, DXF_SEQEND, DXF_3DFACE, DXF_ATTRIB,
               DXF_POINT, DXF_LINE };

}  // namespace

// One entity's groups, cleared before each entity.
struct DXFEntity {
    char layer[DXF_LINE_SIZE];
    double points[9][3];  // point k from the groups 1k, 2k and 3k
    int32_t flags[10];    // groups 70 to 79
    double thickness;     // 39
    double reals[20];     // 40 to 48 and 50 to 58 (kept, not used)
    double extrusion[3];  // 210, 220, 230 (kept, not used)
};

// The reader's file with the line count, the two lines of the last group
// and why reading stopped.
struct DXFReader {
    FILE* file;
    int line;  // lines read so far
    int bad;   // 1 when the last group held a value that does not parse
    char code_text[DXF_LINE_SIZE];
    char value_text[DXF_LINE_SIZE];
};

// The layers met in 3DFACEs, each with its triangles; newest first.
struct DXFLayerCollection {
    DXFLayerCollection* next;
    char name[DXF_LINE_SIZE];
    MeshArrays mesh;
};

// The mesh polyline being read.
struct DXFPolylineState {
    MeshArrays mesh;
    int open;          // mesh polylines open (0 or 1)
    int polygon_mesh;  // 1 for an M x N polygon mesh, 0 for a polyface mesh
    int closed_m, closed_n;
    int32_t m, n;
};

// Reads one line: the characters up to the line end, at most 499 kept (the
// rest of a longer line is passed over), the line end (LF or CR LF) and the
// trailing blanks cut. 0 at the end of the file.
static int read_dxf_line(DXFReader* r, char* out)
{
    int c = fgetc(r->file);
    if (c == EOF) return 0;
    size_t n = 0;
    for (; c != EOF && c != '\n'; c = fgetc(r->file))
        if (n < DXF_LINE_SIZE - 1) out[n++] = char(c);
    while (n > 0 && (out[n - 1] == '\r' || IsBlank((unsigned char)out[n - 1]))) n--;
    out[n] = 0;
    r->line++;
    return 1;
}

// How a group's value is read: by the ranges of group codes of the format.
enum DXFValueType { DXF_TEXT, DXF_REAL, DXF_INT };

static DXFValueType dxf_value_type(int code)
{
    struct Range {
        int from, to;
        DXFValueType type;
    };
    static const Range ranges[] = {
        {10, 59, DXF_REAL},    {110, 149, DXF_REAL},  {210, 239, DXF_REAL},
        {460, 469, DXF_REAL},  {1010, 1059, DXF_REAL}, {60, 79, DXF_INT},
        {90, 99, DXF_INT},     {160, 179, DXF_INT},   {270, 289, DXF_INT},
        {370, 389, DXF_INT},   {400, 409, DXF_INT},   {420, 429, DXF_INT},
        {440, 459, DXF_INT},   {1060, 1071, DXF_INT},
    };
    for (const Range& range : ranges)
        if (code >= range.from && code <= range.to) return range.type;
    return DXF_TEXT;
}

// A whole text as a finite real; 0 when it is none.
static int parse_dxf_real(const char* text, double* out)
{
    char* end = nullptr;
    errno = 0;
    const double v = strtod(text, &end);
    if (end == text || *end || !std::isfinite(v)) return 0;
    *out = v;
    return 1;
}

// A whole text as an integer of 64 bits; 0 when it is none.
static int parse_dxf_integer(const char* text, long long* out)
{
    char* end = nullptr;
    errno = 0;
    const long long v = strtoll(text, &end, 10);
    if (end == text || *end || errno == ERANGE) return 0;
    *out = v;
    return 1;
}

// Puts a group's value into the entity record.
static void fill_dxf_entity(DXFEntity* e, int code, double real, long long integer,
                            const char* text)
{
    if (code == 8) snprintf(e->layer, sizeof e->layer, "%s", text);
    if (code >= 10 && code <= 38 && code % 10 <= 8) e->points[code % 10][code / 10 - 1] = real;
    if (code == 39) e->thickness = real;
    if ((code >= 40 && code <= 48) || (code >= 50 && code <= 58)) e->reals[code - 40] = real;
    if (code == 210 || code == 220 || code == 230) e->extrusion[(code - 210) / 10] = real;
    if (code >= 70 && code <= 79)
        e->flags[code - 70] = int32_t(integer < INT32_MIN   ? INT32_MIN
                                      : integer > INT32_MAX ? INT32_MAX
                                                            : integer);
}

// Reads one group into *code and the entity record: 1, or 0 at the end of
// the file or for a code or a numeric value that does not parse (then
// r->bad is 1).
static int ReadDXFGroup(DXFReader* r, int* code, DXFEntity* e)
{
    r->bad = 0;
    if (!read_dxf_line(r, r->code_text) || !read_dxf_line(r, r->value_text)) return 0;
    long long c = 0;
    if (!parse_dxf_integer(SkipBlanks(r->code_text), &c) || c < INT_MIN || c > INT_MAX) {
        r->line--;  // the code line is the one at fault
        r->bad = 1;
        return 0;
    }
    *code = int(c);
    double real = 0;
    long long integer = 0;
    const DXFValueType type = dxf_value_type(*code);
    if ((type == DXF_REAL && !parse_dxf_real(r->value_text, &real)) ||
        (type == DXF_INT && !parse_dxf_integer(SkipBlanks(r->value_text), &integer))) {
        r->bad = 1;
        return 0;
    }
    fill_dxf_entity(e, *code, real, integer, r->value_text);
    return 1;
}

static void link_mesh(MeshArrays* mesh)
{
    Header* h = NewMeshObject(mesh);
    FreeMeshArrays(mesh);  // what NewMeshObject did not take
    if (h) LinkReadObject(h);
}

// Appends a point; its index, or -1 when memory runs out.
static int32_t append_point(MeshArrays* mesh, const double* p)
{
    return AddMeshPoint(mesh, p) ? mesh->point_count - 1 : -1;
}

static void AddDXF3DFace(DXFEntity* e, DXFLayerCollection** layers)
{
    DXFLayerCollection* c = *layers;
    while (c && strcasecmp(c->name, e->layer) != 0) c = c->next;
    if (!c) {
        c = static_cast<DXFLayerCollection*>(calloc(1, sizeof *c));
        if (!c) return;
        if (!InitMeshArrays(&c->mesh, 1000)) {
            free(c);
            return;
        }
        snprintf(c->name, sizeof c->name, "%s", e->layer);
        c->next = *layers;
        *layers = c;
    }
    MeshArrays* m = &c->mesh;
    const int32_t a = append_point(m, e->points[0]), b = append_point(m, e->points[1]),
                  p2 = append_point(m, e->points[2]);
    if (a < 0 || b < 0 || p2 < 0 || !AddMeshFace(m, a, b, p2)) return;
    if (PointsEqual(e->points[3], e->points[2])) return;
    const int32_t p3 = append_point(m, e->points[3]);
    if (p3 >= 0) AddMeshFace(m, a, p2, p3);
}

static void BuildDXFLayerMeshes(DXFLayerCollection** layers)
{
    while (DXFLayerCollection* c = *layers) {
        *layers = c->next;
        link_mesh(&c->mesh);
        free(c);
    }
}

static void BeginDXFPolyline(DXFEntity* e, DXFPolylineState* s)
{
    FreeMeshArrays(&s->mesh);
    *s = DXFPolylineState{};
    const int32_t flag = e->flags[0];
    if (flag & 16) {
        s->polygon_mesh = 1;
        s->closed_m = flag & 1;
        s->closed_n = (flag & 32) != 0;
        s->m = e->flags[1];
        s->n = e->flags[2];
    } else if (flag != 64) {
        return;
    }
    if (InitMeshArrays(&s->mesh, 1000)) s->open = 1;
}

// A face record's 1-based point index (negative: an invisible edge) as an
// index of the points collected, or -1 when it names none of them.
static int32_t face_index(int32_t value, const MeshArrays* mesh)
{
    const int64_t i = std::llabs(int64_t(value)) - 1;
    return i >= 0 && i < mesh->point_count ? int32_t(i) : -1;
}

static void AddDXFVertex(DXFEntity* e, DXFPolylineState* s)
{
    if (s->open != 1) return;
    const int32_t flag = e->flags[0];
    if (flag == 64 || flag == 192) {
        AddMeshPoint(&s->mesh, e->points[0]);
    } else if (flag == 128) {
        const int32_t a = face_index(e->flags[1], &s->mesh), b = face_index(e->flags[2], &s->mesh),
                      c = face_index(e->flags[3], &s->mesh);
        if (a < 0 || b < 0 || c < 0) return;
        AddMeshFace(&s->mesh, a, b, c);
        if (e->flags[4] == 0) return;
        const int32_t d = face_index(e->flags[4], &s->mesh);
        if (d >= 0) AddMeshFace(&s->mesh, a, c, d);
    }
}

// The two triangles of the cell of points p00, p10, p11, p01.
static int add_cell(MeshArrays* mesh, int32_t p00, int32_t p10, int32_t p11, int32_t p01)
{
    return AddMeshFace(mesh, p00, p10, p11) && AddMeshFace(mesh, p00, p11, p01);
}

static int BuildDXFMeshFaces(DXFPolylineState* s)
{
    const int64_t m = s->m, n = s->n;
    if (m <= 0 || n <= 0 || m * n != s->mesh.point_count) {
        ConsolePrint("Error in m x n count.\n");
        return 0;
    }
    MeshArrays* mesh = &s->mesh;
    int ok = 1;
    for (int64_t i = 0; i + 1 < m; i++)
        for (int64_t j = 0; j + 1 < n; j++)
            ok &= add_cell(mesh, int32_t(i * n + j), int32_t((i + 1) * n + j),
                           int32_t((i + 1) * n + j + 1), int32_t(i * n + j + 1));
    if (s->closed_m) {
        const int64_t i = m - 1;
        for (int64_t j = 0; j + 1 < n; j++)
            ok &= add_cell(mesh, int32_t(i * n + j), int32_t(j), int32_t(j + 1),
                           int32_t(i * n + j + 1));
    }
    if (s->closed_n) {
        const int64_t j = n - 1;
        for (int64_t i = 0; i + 1 < m; i++)
            ok &= add_cell(mesh, int32_t(i * n + j), int32_t((i + 1) * n + j),
                           int32_t((i + 1) * n), int32_t(i * n));
    }
    return ok;
}

static void EndDXFPolyline(DXFPolylineState* s)
{
    s->open = 0;
    if (s->mesh.point_count > 0 && (!s->polygon_mesh || BuildDXFMeshFaces(s))) {
        ConsolePrint("Building a mesh %d points %d faces.\n", s->mesh.point_count,
                     s->mesh.face_count);
        link_mesh(&s->mesh);
    }
    FreeMeshArrays(&s->mesh);
}

static void AddDXFPoint(DXFEntity* e)
{
    if (Header* h = NewPointObject(e->points[0])) LinkReadObject(h);
}

static void AddDXFLine(DXFEntity* e)
{
    double pair[6];
    memcpy(pair, e->points[0], sizeof(double) * 3);
    memcpy(pair + 3, e->points[1], sizeof(double) * 3);
    void* line = NewLineCurve(pair);
    if (!line) return;
    if (Header* h = NewNkObject(line)) LinkReadObject(h);
}

static DXFKind dxf_kind(const char* name)
{
    static const struct {
        const char* name;
        DXFKind kind;
    } kinds[] = {{"POLYLINE", DXF_POLYLINE}, {"VERTEX", DXF_VERTEX}, {"SEQEND", DXF_SEQEND},
                 {"3DFACE", DXF_3DFACE},     {"ATTRIB", DXF_ATTRIB}, {"POINT", DXF_POINT},
                 {"LINE", DXF_LINE}};
    for (const auto& k : kinds)
        if (strcasecmp(name, k.name) == 0) return k.kind;
    return DXF_NONE;
}

static void finish_dxf_entity(DXFKind kind, DXFEntity* e, DXFLayerCollection** layers,
                              DXFPolylineState* s)
{
    switch (kind) {
    case DXF_POLYLINE: BeginDXFPolyline(e, s); break;
    case DXF_VERTEX: AddDXFVertex(e, s); break;
    case DXF_SEQEND:
        if (s->open == 1) EndDXFPolyline(s);
        break;
    case DXF_3DFACE: AddDXF3DFace(e, layers); break;
    case DXF_POINT: AddDXFPoint(e); break;
    case DXF_LINE: AddDXFLine(e); break;
    default: break;
    }
}

static void report_bad_value(const DXFReader* r)
{
    ConsolePrint("Bad value on line %d of the DXF file; reading stopped.\n", r->line);
}

int ReadDXFFile(const char* path)
{
    DXFReader r = {};
    r.file = fopen(path, "rt");
    if (!r.file) {
        ConsolePrint("Unable to find file %s\n", path);
        return 0;
    }
    // The record is large: one on the heap serves the whole file.
    DXFEntity* e = static_cast<DXFEntity*>(calloc(1, sizeof(DXFEntity)));
    if (!e) {
        fclose(r.file);
        return 0;
    }
    int code = 0;
    for (;;) {
        if (!ReadDXFGroup(&r, &code, e)) {
            if (r.bad)
                report_bad_value(&r);
            else
                ConsolePrint("Unexpected end of file. This is probably a mangled dxf file.\n");
            free(e);
            fclose(r.file);
            return 0;
        }
        if (code == 2 && strcasecmp(r.value_text, "ENTITIES") == 0) break;
    }
    DXFLayerCollection* layers = nullptr;
    DXFPolylineState polyline = {};
    DXFKind kind = DXF_NONE;
    memset(e, 0, sizeof *e);
    for (;;) {
        if (!ReadDXFGroup(&r, &code, e)) {
            if (r.bad)
                report_bad_value(&r);
            else
                ConsolePrint("Unexpected end of file.\n");
            break;
        }
        if (code != 0) continue;
        finish_dxf_entity(kind, e, &layers, &polyline);
        if (strcasecmp(r.value_text, "ENDSEC") == 0) break;
        kind = dxf_kind(r.value_text);
        memset(e, 0, sizeof *e);
    }
    FreeMeshArrays(&polyline.mesh);
    BuildDXFLayerMeshes(&layers);
    UpdateDisplay();
    free(e);
    fclose(r.file);
    return 1;
}

// ---- writing --------------------------------------------------------------------------

static void write_dxf_mesh(FILE* f, const RenderMesh& mesh, const char* layer)
{
    fprintf(f, "  0\nPOLYLINE\n  8\n%s\n66\n     1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n    64\n",
            layer);
    fprintf(f, "71\n%ld\n72\n%ld\n", long(mesh.point_count), long(mesh.face_count));
    for (int32_t i = 0; i < mesh.point_count; i++) {
        const double* p = mesh.points + 3 * size_t(i);
        fprintf(f, "  0\nVERTEX\n  8\n%s\n10\n%g\n20\n%g\n30\n%g\n70\n   192\n", layer, p[0], p[1],
                p[2]);
    }
    for (int32_t i = 0; i < mesh.face_count; i++) {
        const int32_t* t = mesh.faces + 3 * size_t(i);
        fprintf(f,
                "  0\nVERTEX\n  8\n%s\n10\n0.0\n20\n0.0\n30\n0.0\n70\n   128\n"
                "71\n    %d\n72\n    %d\n73\n    %d\n",
                layer, t[0] + 1, t[1] + 1, t[2] + 1);
    }
    fprintf(f, "  0\nSEQEND\n  8\n%s\n", layer);
}

int WriteDXFFile(const char* path, int selected_only)
{
    static const char kFailed[] = "Unable to write DXF file %s";
    if (!CheckSomethingToWrite(path, selected_only, HasExportMesh, "DXF", kMeshKinds)) return 0;
    SafeFile sf;
    if (!BeginFileWrite(&sf, path, "wb", kFailed)) return 0;
    FILE* f = sf.file;
    fputs("  0\nSECTION\n  2\nENTITIES\n", f);
    for (Header* h = FirstHeader; h; h = h->next) {
        RenderMesh mesh;
        if (GetExportMesh(h, selected_only, &mesh)) write_dxf_mesh(f, mesh, LayerNameOf(h));
    }
    fputs("  0\nENDSEC\n  0\nEOF\n", f);
    return FinishFileWrite(&sf, path, kFailed);
}
