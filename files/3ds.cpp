// 3ds.cpp: 3D Studio mesh files. The writer makes the chunk tree of a mesh
// file: per object a triangle mesh under the mesh data and a node with one
// position key under the keyframer. The reader walks the tree and makes a
// Mesh of every triangle mesh that has points and faces.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "files/files.h"
#include "platform/safefile.h"

namespace {

// Chunk ids used.
enum : uint16_t {
    C3DS_MAIN = 0x4D4D,
    C3DS_VERSION = 0x0002,
    C3DS_MESH_DATA = 0x3D3D,
    C3DS_MESH_VERSION = 0x3D3E,
    C3DS_NAMED_OBJECT = 0x4000,
    C3DS_TRIANGLE_OBJECT = 0x4100,
    C3DS_POINTS = 0x4110,
    C3DS_FACES = 0x4120,
    C3DS_TEXTURE_VERTICES = 0x4140,
    C3DS_MESH_MATRIX = 0x4160,
    C3DS_MESH_COLOR = 0x4165,
    C3DS_KEYFRAMER = 0xB000,
    C3DS_OBJECT_NODE = 0xB002,
    C3DS_NODE_HEADER = 0xB010,
    C3DS_INSTANCE_NAME = 0xB011,
    C3DS_PIVOT = 0xB013,
    C3DS_BOUNDING_BOX = 0xB014,
    C3DS_POSITION_TRACK = 0xB020,
    C3DS_NODE_ID = 0xB030,
    C3DS_KEYFRAMER_HEADER = 0xB00A,
};

enum { CHUNK_HEAD = 6, MAX_3DS_DEPTH = 32, MAX_3DS_COUNT = 65535 };

// ---- writing ----------------------------------------------------------------------

// A growing little-endian byte buffer with nested chunks whose lengths are
// filled in when they end.
struct ChunkWriter {
    std::vector<uint8_t> bytes;
    std::vector<size_t> open;  // start of every chunk not yet ended

    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void f32(double v) {
        const float f = float(v);
        uint32_t bits;
        memcpy(&bits, &f, 4);
        u32(bits);
    }
    void name(const char* s) { bytes.insert(bytes.end(), s, s + strlen(s) + 1); }
    void begin(uint16_t id) {
        open.push_back(bytes.size());
        u16(id);
        u32(0);
    }
    void end() {
        const size_t start = open.back();
        open.pop_back();
        const uint32_t length = uint32_t(bytes.size() - start);
        for (int i = 0; i < 4; i++) bytes[start + 2 + i] = uint8_t(length >> (8 * i));
    }
    void append(const ChunkWriter& other) {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    }
};

// The bounding box of a mesh's points, as doubles.
void mesh_box(const RenderMesh& mesh, double* lo, double* hi)
{
    for (int k = 0; k < 3; k++) {
        lo[k] = DBL_MAX;
        hi[k] = -DBL_MAX;
    }
    for (int32_t i = 0; i < mesh.point_count; i++)
        for (int k = 0; k < 3; k++) {
            const double v = mesh.points[3 * size_t(i) + k];
            if (v < lo[k]) lo[k] = v;
            if (v > hi[k]) hi[k] = v;
        }
}

// The triangle mesh chunks of one object, named "obj<number>".
void write_mesh_object(ChunkWriter& w, const RenderMesh& mesh, int number, const double* centre)
{
    char name[32];
    snprintf(name, sizeof name, "obj%d", number);
    w.begin(C3DS_NAMED_OBJECT);
    w.name(name);
    w.begin(C3DS_TRIANGLE_OBJECT);
    w.begin(C3DS_POINTS);
    w.u16(uint16_t(mesh.point_count));
    for (size_t i = 0; i < 3 * size_t(mesh.point_count); i++) w.f32(mesh.points[i]);
    w.end();
    if (mesh.texture_u && mesh.texture_v) {
        w.begin(C3DS_TEXTURE_VERTICES);
        w.u16(uint16_t(mesh.point_count));
        for (int32_t i = 0; i < mesh.point_count; i++) {
            w.f32(mesh.texture_u[i]);
            w.f32(mesh.texture_v[i]);
        }
        w.end();
    }
    w.begin(C3DS_MESH_MATRIX);
    for (double v : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}) w.f32(v);
    for (int k = 0; k < 3; k++) w.f32(centre[k]);
    w.end();
    w.begin(C3DS_MESH_COLOR);
    w.u8(0);
    w.end();
    w.begin(C3DS_FACES);
    w.u16(uint16_t(mesh.face_count));
    for (int32_t i = 0; i < mesh.face_count; i++) {
        for (int k = 0; k < 3; k++) w.u16(uint16_t(mesh.faces[3 * size_t(i) + k]));
        w.u16(7);  // all three edges visible
    }
    w.end();
    w.end();
    w.end();
}

// The keyframer node of one object: its id, names, the box of its float
// points, a zero pivot and one position key at the box centre.
void write_object_node(ChunkWriter& w, const RenderMesh& mesh, int number, const double* centre)
{
    char name[32], instance[32];
    snprintf(name, sizeof name, "obj%d", number);
    snprintf(instance, sizeof instance, "inst%d", number);
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int32_t i = 0; i < mesh.point_count; i++)
        for (int k = 0; k < 3; k++) {
            const float v = float(mesh.points[3 * size_t(i) + k]);
            lo[k] = v < lo[k] ? v : lo[k];
            hi[k] = v > hi[k] ? v : hi[k];
        }
    w.begin(C3DS_OBJECT_NODE);
    w.begin(C3DS_NODE_ID);
    w.u16(uint16_t(number - 1));
    w.end();
    w.begin(C3DS_NODE_HEADER);
    w.name(name);
    w.u16(0);
    w.u16(0);
    w.u16(0xFFFF);  // no parent
    w.end();
    w.begin(C3DS_INSTANCE_NAME);
    w.name(instance);
    w.end();
    w.begin(C3DS_BOUNDING_BOX);
    for (float v : lo) w.f32(v);
    for (float v : hi) w.f32(v);
    w.end();
    w.begin(C3DS_PIVOT);
    for (int k = 0; k < 3; k++) w.f32(0);
    w.end();
    w.begin(C3DS_POSITION_TRACK);
    w.u16(0);
    for (int k = 0; k < 8; k++) w.u8(0);
    w.u32(1);
    w.u32(0);  // frame
    w.u16(0);  // spline flags
    for (int k = 0; k < 3; k++) w.f32(centre[k]);
    w.end();
    w.end();
}

// ---- reading ----------------------------------------------------------------------

// A chunk's id and the bytes of its data and sub-chunks.
struct Chunk {
    uint16_t id;
    const uint8_t* data;
    size_t size;
};

uint16_t get_u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t get_u32(const uint8_t* p) { return get_u16(p) | uint32_t(get_u16(p + 2)) << 16; }
double get_f32(const uint8_t* p)
{
    const uint32_t bits = get_u32(p);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// The chunks inside bytes, in order: 1, or 0 when a chunk's length does not
// fit in what holds it.
int split_chunks(const uint8_t* data, size_t size, std::vector<Chunk>* out)
{
    size_t at = 0;
    while (at < size) {
        if (size - at < CHUNK_HEAD) return 0;
        const uint32_t length = get_u32(data + at + 2);
        if (length < CHUNK_HEAD || length > size - at) return 0;
        out->push_back({get_u16(data + at), data + at + CHUNK_HEAD, length - size_t(CHUNK_HEAD)});
        at += length;
    }
    return 1;
}

// What one triangle object holds.
struct TriangleObject {
    std::vector<double> points;
    std::vector<int32_t> faces;
    std::vector<double> u, v;
    bool has_points = false, has_faces = false;
};

// Reads the point, face and texture-vertex chunks of a triangle object;
// 0 when one is damaged (its count beyond its bytes).
int read_triangle_object(const Chunk& object, TriangleObject* t)
{
    std::vector<Chunk> parts;
    if (!split_chunks(object.data, object.size, &parts)) return 0;
    for (const Chunk& c : parts) {
        if (c.id == C3DS_POINTS && !t->has_points) {
            if (c.size < 2) return 0;
            const size_t n = get_u16(c.data);
            if (c.size - 2 < n * 12) return 0;
            for (size_t i = 0; i < 3 * n; i++) t->points.push_back(get_f32(c.data + 2 + 4 * i));
            t->has_points = true;
        } else if (c.id == C3DS_FACES && !t->has_faces) {
            if (c.size < 2) return 0;
            const size_t n = get_u16(c.data);
            if (c.size - 2 < n * 8) return 0;  // the material and smoothing chunks follow
            for (size_t i = 0; i < n; i++)
                for (int k = 0; k < 3; k++) t->faces.push_back(get_u16(c.data + 2 + 8 * i + 2 * k));
            t->has_faces = true;
        } else if (c.id == C3DS_TEXTURE_VERTICES && t->u.empty()) {
            if (c.size < 2) return 0;
            const size_t n = get_u16(c.data);
            if (c.size - 2 < n * 8) return 0;
            for (size_t i = 0; i < n; i++) {
                t->u.push_back(get_f32(c.data + 2 + 8 * i));
                t->v.push_back(get_f32(c.data + 6 + 8 * i));
            }
        }
    }
    return 1;
}

// Makes and links the Mesh of a triangle object with points and faces.
void add_triangle_object(TriangleObject& t)
{
    if (!t.has_points || !t.has_faces || t.points.empty() || t.faces.empty()) return;
    const int32_t points = int32_t(t.points.size() / 3), faces = int32_t(t.faces.size() / 3);
    for (int32_t index : t.faces)
        if (index >= points) {
            ConsolePrint("A mesh of the .3ds file names a point it does not have; it is left out.\n");
            return;
        }
    MeshArrays mesh = {};
    if (!InitMeshArrays(&mesh, points > faces ? points : faces)) return;
    for (int32_t i = 0; i < points; i++) AddMeshPoint(&mesh, &t.points[3 * size_t(i)]);
    for (int32_t i = 0; i < faces; i++)
        AddMeshFace(&mesh, t.faces[3 * size_t(i)], t.faces[3 * size_t(i) + 1],
                    t.faces[3 * size_t(i) + 2]);
    double* u = nullptr;
    double* v = nullptr;
    if (t.u.size() == size_t(points)) {
        u = static_cast<double*>(malloc(sizeof(double) * size_t(points)));
        v = static_cast<double*>(malloc(sizeof(double) * size_t(points)));
        if (u && v) {
            memcpy(u, t.u.data(), sizeof(double) * size_t(points));
            memcpy(v, t.v.data(), sizeof(double) * size_t(points));
        } else {
            free(u);
            free(v);
            u = v = nullptr;
        }
    }
    Header* h = NewMeshObjectWithData(&mesh, u ? &u : nullptr, v ? &v : nullptr, nullptr);
    FreeMeshArrays(&mesh);
    free(u);
    free(v);
    if (h) LinkReadObject(h);
}

// Walks a chunk's sub-chunks for triangle objects: 1, or 0 when the tree
// is damaged or deeper than MAX_3DS_DEPTH (what was read before is kept).
int walk_chunks(const uint8_t* data, size_t size, int depth)
{
    if (depth > MAX_3DS_DEPTH) return 0;
    std::vector<Chunk> chunks;
    if (!split_chunks(data, size, &chunks)) return 0;
    for (const Chunk& c : chunks) {
        if (c.id == C3DS_MESH_DATA) {
            if (!walk_chunks(c.data, c.size, depth + 1)) return 0;
        } else if (c.id == C3DS_NAMED_OBJECT) {
            const void* nul = memchr(c.data, 0, c.size);
            if (!nul) return 0;
            const size_t skip = size_t(static_cast<const uint8_t*>(nul) - c.data) + 1;
            if (!walk_chunks(c.data + skip, c.size - skip, depth + 1)) return 0;
        } else if (c.id == C3DS_TRIANGLE_OBJECT) {
            TriangleObject t;
            if (!read_triangle_object(c, &t)) return 0;
            add_triangle_object(t);
        }
    }
    return 1;
}

}  // namespace

int Write3DSFile(const char* path, int selected_only)
{
    if (!CheckSomethingToWrite(path, selected_only, HasExportMesh, "3D Studio", kMeshKinds)) return 0;
    ChunkWriter meshes, nodes;
    int number = 0;
    for (Header* h = FirstHeader; h; h = h->next) {
        RenderMesh mesh;
        if (!GetExportMesh(h, selected_only, &mesh)) continue;
        if (mesh.point_count > MAX_3DS_COUNT || mesh.face_count > MAX_3DS_COUNT) {
            ConsolePrint("Mesh object is too large to write out to a .3ds file.\n");
            continue;
        }
        double lo[3], hi[3], centre[3];
        mesh_box(mesh, lo, hi);
        for (int k = 0; k < 3; k++) centre[k] = (lo[k] + hi[k]) / 2;
        number++;
        write_mesh_object(meshes, mesh, number, centre);
        write_object_node(nodes, mesh, number, centre);
    }
    ChunkWriter w;
    w.begin(C3DS_MAIN);
    w.begin(C3DS_VERSION);
    w.u32(3);
    w.end();
    w.begin(C3DS_MESH_DATA);
    w.begin(C3DS_MESH_VERSION);
    w.u32(3);
    w.end();
    w.append(meshes);
    w.end();
    w.begin(C3DS_KEYFRAMER);
    w.begin(C3DS_KEYFRAMER_HEADER);
    w.u16(5);
    w.name("");
    w.u32(30);
    w.end();
    w.append(nodes);
    w.end();
    w.end();
    // Chunk lengths are 32-bit: a larger file could not say how long it is.
    if (w.bytes.size() > UINT32_MAX) {
        ConsolePrint("The meshes are too large together to write out to a .3ds file.\n");
        return 0;
    }
    static const char kFailed[] = "Unable to create file %s\n";
    SafeFile sf;
    if (!BeginFileWrite(&sf, path, "wb", kFailed)) return 0;
    fwrite(w.bytes.data(), 1, w.bytes.size(), sf.file);
    return FinishFileWrite(&sf, path, kFailed);
}

int Read3DSFile(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f) {
        // The message ends its line, so the next command line starts clean.
        ConsolePrint("Unable to open file %s\n", path);
        return 0;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;)
        bytes.insert(bytes.end(), block, block + n);
    fclose(f);
    if (bytes.size() < CHUNK_HEAD || get_u16(bytes.data()) != C3DS_MAIN) {
        ConsolePrint("%s is not a .3ds file.\n", path);
        return 0;
    }
    const uint32_t length = get_u32(bytes.data() + 2);
    if (length < CHUNK_HEAD || length > bytes.size() ||
        !walk_chunks(bytes.data() + CHUNK_HEAD, length - size_t(CHUNK_HEAD), 1))
        ConsolePrint("The .3ds file %s is damaged; the meshes before the damage were read.\n",
                     path);
    return 1;
}
