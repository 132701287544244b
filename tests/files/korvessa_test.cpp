// Korvessa object and scene files made byte by byte: the exchange of the
// second and third coordinates, the count limits and damaged blocks.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/mesh.h"
#include "files_fixture.h"

namespace korvessa_test {

using zktest::Session;

namespace {

// The low byte goes first. It overwrites bytes in place, so s must already reach past at + 1.
void PutU16(std::string& s, size_t at, uint16_t v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}

// Copies each value's bytes as they lie in memory, so the file gets the host's byte order, as it
// does in AppendU16s.
void AppendFloats(std::string& s, const std::vector<float>& v)
{
    for (float f : v) s.append(reinterpret_cast<const char*>(&f), 4);
}

void AppendU16s(std::string& s, const std::vector<uint16_t>& v)
{
    for (uint16_t x : v) s.append(reinterpret_cast<const char*>(&x), 2);
}

// An object block of points (x, y, z in the file's order) and triangles.
std::string Block(const std::vector<float>& xyz, const std::vector<uint16_t>& tri, int edges = 1)
{
    const size_t p = xyz.size() / 3, f = tri.size() / 3;
    // The head is 6 + 59 = 65 bytes, zero except for the magic and the three counts set below.
    std::string s = "QVT3D1" + std::string(59, '\0');
    PutU16(s, 47, uint16_t(p));
    PutU16(s, 49, uint16_t(edges));
    PutU16(s, 51, uint16_t(f));
    // Coordinates are stored by column, not by point: {1, 2, 3, 4, 5, 6, 7, 8, 9} is written as 1
    // 4 7, 2 5 8, 3 6 9.
    for (int c = 0; c < 3; c++) {
        std::vector<float> column;
        for (size_t i = 0; i < p; i++) column.push_back(xyz[3 * i + c]);
        AppendFloats(s, column);
    }
    // Two indices per edge, all zero; they are there to keep the triangle indices at the right
    // offset.
    AppendU16s(s, std::vector<uint16_t>(2 * size_t(edges), 0));
    // Triangles go by column too: all first corners, then all second, then all third.
    for (int c = 0; c < 3; c++) {
        std::vector<uint16_t> column;
        for (size_t i = 0; i < f; i++) column.push_back(tri[3 * i + c]);
        AppendU16s(s, column);
    }
    return s;
}

// The head is 7 + 39 = 46 bytes with the count in its last two. The count is not checked against
// blocks, so a case can make them disagree; -1 is stored as 0xFFFF.
std::string Scene(int16_t count, const std::string& blocks)
{
    std::string s = "QVTS3D1" + std::string(39, '\0');
    PutU16(s, 44, uint16_t(count));
    return s + blocks;
}

// A block of n points along x and one triangle.
std::string Points(int n)
{
    std::vector<float> xyz;
    for (int i = 0; i < n; i++) xyz.insert(xyz.end(), {float(i), 0, 0});
    return Block(xyz, {0, 1, 2});
}

std::vector<int> MeshPoints()
{
    std::vector<int> out;
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->class_index == MeshClass) out.push_back(reinterpret_cast<MeshObject*>(h)->point_count);
    return out;
}

}  // namespace

TEST(KorvessaFiles, ObjectsAndScenes) {
    struct Case {
        const char* name;
        bool scene;
        std::string bytes;
        int result;
        std::vector<int> meshes;  // point counts, newest first
    };
    const std::string tri = Block({1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2});
    std::string bad_magic = tri;
    bad_magic[0] = 'X';
    // A result of 1 does not mean that a mesh was made: a refused block also gives 1, and only the
    // empty mesh list shows it. In a scene, a damaged first block also keeps the good one after it
    // from loading. Only a wrong or cut scene head gives 0 here.
    const Case cases[] = {
        {"one triangle", false, tri, 1, {3}},
        {"15000 points", false, Points(15000), 1, {15000}},
        {"15001 points", false, Points(15001), 1, {}},
        {"index beyond", false, Block({1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 3}), 1, {}},
        {"cut block", false, tri.substr(0, tri.size() - 1), 1, {}},
        {"wrong magic", false, bad_magic, 1, {}},
        {"scene of two", true, Scene(2, tri + Points(4)), 1, {4, 3}},
        {"scene of none", true, Scene(0, tri), 1, {}},
        {"negative count", true, Scene(-1, tri), 1, {}},
        {"damaged first", true, Scene(2, bad_magic + tri), 1, {}},
        {"scene magic wrong", true, "QVTS3D2" + Scene(1, tri).substr(7), 0, {}},
        {"scene head cut", true, Scene(1, "").substr(0, 45), 0, {}},
    };
    Session s;
    std::vector<double> points;
    std::vector<int> faces;
    for (const Case& c : cases) {
        s.Step([&c, &s, &points, &faces] {
            const std::string path = s.Path(c.scene ? "k.scn" : "k.3do");
            // The temporary stream closes at the end of this statement, so the bytes are written
            // out before the reader opens the path.
            std::ofstream(path, std::ios::binary) << c.bytes;
            // Drops the meshes of the case before, which MeshPoints would otherwise count again.
            FreeAllHeaders();
            EXPECT_EQ(c.scene ? ReadOldScene(path.c_str()) : ReadOldObject(path.c_str()), c.result)
                << c.name;
            EXPECT_EQ(MeshPoints(), c.meshes) << c.name;
            if (c.name == std::string("one triangle")) {
                const MeshObject* m = reinterpret_cast<MeshObject*>(FirstHeader);
                // Copied out because the next case frees this mesh, while the values are compared
                // after Run.
                points.assign(m->points, m->points + 9);
                faces.assign(m->faces, m->faces + 3);
            }
        });
    }
    s.Step([&s] {
        EXPECT_EQ(ReadOldObject(s.Path("missing.3do").c_str()), 0);
        EXPECT_EQ(ReadOldScene(s.Path("missing.scn").c_str()), 0);
    });
    const std::string out = s.Run();
    // Point (1, 2, 3) comes back as (1, 3, 2). Swapping two axes mirrors the shape, and the
    // swapped corners, 0 1 2 to 0 2 1, turn the face back to its proper side.
    EXPECT_EQ(points, (std::vector<double>{1, 3, 2, 4, 6, 5, 7, 9, 8}));
    EXPECT_EQ(faces, (std::vector<int>{0, 2, 1}));
    EXPECT_NE(out.find("Created a mesh: num points = 3  num faces = 1\n"), std::string::npos);
    EXPECT_NE(out.find("Error Creating Object.\n"), std::string::npos);
    EXPECT_NE(out.find("File Error - Invalid filename\n"), std::string::npos);
    EXPECT_NE(out.find("File Error - Invalid filename in ReadOldScene() - Aborting Load\n"),
              std::string::npos);
}

}  // namespace korvessa_test
