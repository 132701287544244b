// korvessa.cpp: readers of the Korvessa object file (".3do", one mesh) and
// scene file (".scn", several meshes). The file's second and third
// coordinates exchange places, which reverses the triangles' order.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "display/display.h"
#include "files/files.h"

enum { OLD_BLOCK_HEAD = 65, OLD_SCENE_HEAD = 46, OLD_MAX_COUNT = 15000 };

static uint16_t old_u16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Reads n little-endian 16-bit values; 0 unless all came.
static int read_old_u16s(FILE* f, size_t n, std::vector<uint16_t>* out)
{
    std::vector<uint8_t> raw(2 * n);
    if (n && fread(raw.data(), 2, n, f) != n) return 0;
    out->resize(n);
    for (size_t i = 0; i < n; i++) (*out)[i] = old_u16(&raw[2 * i]);
    return 1;
}

// Reads n little-endian 32-bit floats as doubles; 0 unless all came.
static int read_old_floats(FILE* f, size_t n, std::vector<double>* out)
{
    std::vector<uint8_t> raw(4 * n);
    if (n && fread(raw.data(), 4, n, f) != n) return 0;
    out->resize(n);
    for (size_t i = 0; i < n; i++) {
        const uint32_t bits = uint32_t(raw[4 * i]) | uint32_t(raw[4 * i + 1]) << 8 |
                              uint32_t(raw[4 * i + 2]) << 16 | uint32_t(raw[4 * i + 3]) << 24;
        float v;
        memcpy(&v, &bits, 4);
        (*out)[i] = v;
    }
    return 1;
}

// Reads one object block at the file position: 1 when it was read (also
// when no Mesh came of it), 0 otherwise.
static int ReadOldObjectData(FILE* f)
{
    uint8_t head[OLD_BLOCK_HEAD];
    if (fread(head, 1, OLD_BLOCK_HEAD, f) != OLD_BLOCK_HEAD) return 0;
    if (memcmp(head, "QVT3D1", 6) != 0) return 0;
    const size_t p = old_u16(head + 47), e = old_u16(head + 49), n = old_u16(head + 51);
    if (p > OLD_MAX_COUNT || e > OLD_MAX_COUNT || n > OLD_MAX_COUNT) return 0;
    std::vector<double> first, second, third;
    std::vector<uint16_t> edge_start, edge_end, i0, i1, i2;
    if (!read_old_floats(f, p, &first) || !read_old_floats(f, p, &second) ||
        !read_old_floats(f, p, &third) || !read_old_u16s(f, e, &edge_start) ||
        !read_old_u16s(f, e, &edge_end) || !read_old_u16s(f, n, &i0) || !read_old_u16s(f, n, &i1) ||
        !read_old_u16s(f, n, &i2))
        return 0;
    MeshArrays mesh = {};
    if (!InitMeshArrays(&mesh, int(p > n ? p : n) + 1)) return 0;
    for (size_t i = 0; i < p; i++) {
        const double point[3] = {first[i], third[i], second[i]};
        AddMeshPoint(&mesh, point);
    }
    // The indices are signed 16-bit values; a negative one names no point.
    for (size_t i = 0; i < n; i++)
        AddMeshFace(&mesh, int16_t(i0[i]), int16_t(i2[i]), int16_t(i1[i]));
    Header* h = NewMeshObject(&mesh);
    FreeMeshArrays(&mesh);
    if (!h) {
        ConsolePrint("Error Creating Object.\n");
        return 1;
    }
    LinkReadObject(h);
    ConsolePrint("Created a mesh: num points = %d  num faces = %d\n", int(p), int(n));
    return 1;
}

int ReadOldObject(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f) {
        ConsolePrint("File Error - Invalid filename\n");
        return 0;
    }
    ReadOldObjectData(f);
    UpdateDisplay();
    fclose(f);
    return 1;
}

int ReadOldScene(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f) {
        ConsolePrint("File Error - Invalid filename in ReadOldScene() - Aborting Load\n");
        return 0;
    }
    uint8_t head[OLD_SCENE_HEAD];
    if (fread(head, 1, OLD_SCENE_HEAD, f) != OLD_SCENE_HEAD || memcmp(head, "QVTS3D1", 7) != 0) {
        fclose(f);
        return 0;
    }
    // A negative count reads nothing.
    const int count = int16_t(old_u16(head + 44));
    for (int i = 0; i < count; i++) ReadOldObjectData(f);
    UpdateDisplay();
    fclose(f);
    return 1;
}
