// 3D Studio files: the chunk tree written for two tetrahedra, read back by
// the program and by assimp, a cube assimp writes, meshes too large to
// write, and damaged trees.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/mesh.h"
#include "files_fixture.h"
#include "peer_tools.h"

namespace file_3ds_test {

using zktest::Session;

namespace {

// The four corners have coordinates of 0 and 1, which a float holds exactly, so points that went
// through a file can be compared with these doubles without a tolerance.
const double kTetra[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// Corner indices run counterclockwise seen from outside. Face 0, 2, 1, for example, has the normal
// (0, 0, -1), away from corner 3.
const int kTetraFaces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};

// Builds a tetrahedron shifted by dx along x and hooks it into the object list. Shifts of 0 and 5
// keep two of them apart, so the order they come back in can be told from x alone.
Header* AddTetra(double dx)
{
    MeshArrays a = {};
    InitMeshArrays(&a, 4);
    for (const auto& p : kTetra) {
        const double q[3] = {p[0] + dx, p[1], p[2]};
        AddMeshPoint(&a, q);
    }
    for (const auto& f : kTetraFaces) AddMeshFace(&a, f[0], f[1], f[2]);
    Header* h = NewMeshObject(&a);
    HookupHeader(h);
    return h;
}

// Copies the bytes instead of casting the pointer, since a chunk may start at an odd offset after
// a name. The caller makes sure that four bytes are there; ListChunks does so with its test for a
// whole 6-byte header.
uint32_t U32(const std::string& b, size_t at)
{
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t U16(const std::string& b, size_t at)
{
    uint16_t v;
    memcpy(&v, b.data() + at, 2);
    return v;
}

// The ids of the chunks from `at` to `end`, depth first, with the chunks
// whose data starts with sub-chunks opened (a name first for 0x4000).
void ListChunks(const std::string& b, size_t at, size_t end, std::vector<int>* ids)
{
    while (at + 6 <= end) {
        const int id = U16(b, at);
        const size_t length = U32(b, at + 2);
        ids->push_back(id);
        // A length below 6 would not even cover the header, and a length of 0 would keep the loop
        // on the same chunk for good. Such a length, or one running past the parent, ends this
        // level with -1, an id no real chunk can have, so a comparison with a list of ids fails.
        if (length < 6 || at + length > end) {
            ids->push_back(-1);
            return;
        }
        size_t inner = at + 6;
        // The name is followed by a zero byte, and the sub-chunks start after it: "obj1" takes 5
        // bytes.
        if (id == 0x4000) inner += strlen(b.data() + inner) + 1;
        if (id == 0x4D4D || id == 0x3D3D || id == 0x4000 || id == 0x4100 || id == 0xB000 ||
            id == 0xB002)
            ListChunks(b, inner, at + length, ids);
        at += length;
    }
}

// The length counts the 6 header bytes as well as the body, so an empty body gives 6. Chunks nest
// by passing finished chunks, joined together, as the body, and each outer length then comes out
// right by itself.
std::string Chunk(uint16_t id, const std::string& body)
{
    std::string c(6, 0);
    const uint32_t length = uint32_t(body.size() + 6);
    memcpy(&c[0], &id, 2);
    memcpy(&c[2], &length, 4);
    return c + body;
}

std::string U16s(std::initializer_list<uint16_t> v)
{
    std::string s;
    for (uint16_t x : v) s.append(reinterpret_cast<const char*>(&x), 2);
    return s;
}

std::string Floats(std::initializer_list<float> v)
{
    std::string s;
    for (float x : v) s.append(reinterpret_cast<const char*>(&x), 4);
    return s;
}

// A mesh file of one triangle object made of `points` and `faces`.
std::string OneObject(const std::string& points, const std::string& faces)
{
    // The explicit 2 keeps the zero byte after the name; built from the literal alone, the string
    // would stop before it.
    return Chunk(0x4D4D, Chunk(0x3D3D, Chunk(0x4000, std::string("t\0", 2) +
                                                        Chunk(0x4100, points + faces))));
}

// A count of 3 and then nine floats: 2 + 36 bytes of body, so the chunk is 44 bytes long.
const std::string kTriPoints = Chunk(0x4110, U16s({3}) + Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}));

int CountMeshes()
{
    int n = 0;
    // Adds 1 for a header of the Mesh class and 0 for any other, so other kinds of objects in the
    // list don't disturb the count.
    for (Header* h = FirstHeader; h; h = h->next) n += h->class_index == MeshClass;
    return n;
}

}  // namespace

TEST(ThreeDSFiles, TwoTetrahedraWrittenAndReadBack) {
    Session s;
    const std::string path = s.Path("t.3ds");
    std::vector<std::vector<double>> back;
    std::vector<int> faces;
    s.Step([&] {
        AddTetra(0);
        AddTetra(5);
        EXPECT_EQ(Write3DSFile(path.c_str(), 0), 1);
        // Empties the list first, so that what the loop below finds can only have come from the
        // file.
        FreeAllHeaders();
        EXPECT_EQ(Read3DSFile(path.c_str()), 1);
        for (Header* h = FirstHeader; h; h = h->next) {
            const MeshObject* m = reinterpret_cast<MeshObject*>(h);
            // Points are copied out for each mesh, while `faces` is overwritten and ends up
            // holding those of the last mesh in the list. The copies let the checks stand after
            // Run.
            back.emplace_back(m->points, m->points + 3 * m->point_count);
            faces.assign(m->faces, m->faces + 3 * m->face_count);
        }
    });
    s.Run();
    const std::string b = zktest::ReadFile(path);
    std::vector<int> ids;
    ListChunks(b, 0, b.size(), &ids);
    const std::vector<int> object = {0x4000, 0x4100, 0x4110, 0x4160, 0x4165, 0x4120};
    const std::vector<int> node = {0xB002, 0xB030, 0xB010, 0xB011, 0xB014, 0xB013, 0xB020};
    std::vector<int> expected = {0x4D4D, 0x0002, 0x3D3D, 0x3D3E};
    for (int i = 0; i < 2; i++) expected.insert(expected.end(), object.begin(), object.end());
    expected.insert(expected.end(), {0xB000, 0xB00A});
    for (int i = 0; i < 2; i++) expected.insert(expected.end(), node.begin(), node.end());
    // The expected list has 4 + 2 * 6 + 2 + 2 * 7 = 32 ids. As it holds no -1, a match also shows
    // that the lengths met on the way fit inside their parents.
    EXPECT_EQ(ids, expected);
    // The outermost chunk has to span the whole file, with nothing after it.
    EXPECT_EQ(U32(b, 2), b.size());
    // Searching with the zero byte included makes sure the name ends there; "obj10" would not
    // match.
    EXPECT_NE(b.find(std::string("obj1\0", 5)), std::string::npos);
    EXPECT_NE(b.find(std::string("inst2\0", 6)), std::string::npos);
    // The first written is the newest, moved by 5; read back it is the oldest.
    ASSERT_EQ(back.size(), 2u);
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(back[0][i], kTetra[i / 3][i % 3]);
        EXPECT_EQ(back[1][i], kTetra[i / 3][i % 3] + (i % 3 == 0 ? 5 : 0));
    }
    ASSERT_EQ(faces.size(), 12u);
    for (int i = 0; i < 12; i++) EXPECT_EQ(faces[i], kTetraFaces[i / 3][i % 3]);

    // Comes after the program's own round trip, so those checks run even where assimp is missing.
    if (!zktest::HasAssimp()) GTEST_SKIP() << "assimp-utils is not installed";
    const std::string info = zktest::RunShell("assimp info " + path + " 2>&1");
    EXPECT_NE(info.find("obj1"), std::string::npos) << info;
    EXPECT_NE(info.find("obj2"), std::string::npos) << info;
    EXPECT_NE(info.find("Minimum point      (0.000000 0.000000 0.000000)"), std::string::npos)
        << info;
    // The second tetrahedron reaches x = 5 + 1 = 6. A shift that was lost or applied twice on the
    // way would show here.
    EXPECT_NE(info.find("Maximum point      (6.000000 1.000000 1.000000)"), std::string::npos)
        << info;
    const std::string obj = s.Path("t.obj");
    zktest::RunShell("assimp export " + path + " " + obj + " 2>&1");
    std::istringstream lines(zktest::ReadFile(obj));
    int v = 0, f = 0;
    for (std::string line; std::getline(lines, line);) {
        // The blank after the letter keeps "vn" and "vt" lines out of the count. Two tetrahedra
        // give 2 * 4 points and 2 * 4 faces.
        v += line.rfind("v ", 0) == 0;
        f += line.rfind("f ", 0) == 0;
    }
    EXPECT_EQ(v, 8);
    EXPECT_EQ(f, 8);
}

// Texture coordinates go out with the points and come back as floats.
TEST(ThreeDSFiles, TextureCoordinatesSurvive) {
    Session s;
    const std::string path = s.Path("uv.3ds");
    std::vector<double> u_back, v_back;
    // 0.1, 1/3 and 2/3 have no exact float, so they change when narrowed, while 0 and 1 stay as
    // they are.
    const double u[4] = {0, 1, 0.1, 1.0 / 3}, v[4] = {0, 0, 1, 2.0 / 3};
    s.Step([&] {
        MeshArrays a = {};
        InitMeshArrays(&a, 4);
        for (const auto& p : kTetra) AddMeshPoint(&a, p);
        for (const auto& f : kTetraFaces) AddMeshFace(&a, f[0], f[1], f[2]);
        double* tu = static_cast<double*>(malloc(sizeof u));
        double* tv = static_cast<double*>(malloc(sizeof v));
        memcpy(tu, u, sizeof u);
        memcpy(tv, v, sizeof v);
        Header* h = NewMeshObjectWithData(&a, &tu, &tv, nullptr);
        // A failed ASSERT leaves only this lambda, not the test. The vectors then stay empty, and
        // the size check after Run stops the test before they are indexed.
        ASSERT_TRUE(h);
        HookupHeader(h);
        EXPECT_EQ(Write3DSFile(path.c_str(), 0), 1);
        FreeAllHeaders();
        EXPECT_EQ(Read3DSFile(path.c_str()), 1);
        const MeshObject* m = reinterpret_cast<MeshObject*>(FirstHeader);
        ASSERT_TRUE(m && m->texture_u && m->texture_v);
        u_back.assign(m->texture_u, m->texture_u + m->point_count);
        v_back.assign(m->texture_v, m->texture_v + m->point_count);
    });
    s.Run();
    ASSERT_EQ(u_back.size(), 4u);
    for (int i = 0; i < 4; i++) {
        // Compares with the value narrowed to float and widened again, which for 0.1 differs from
        // the double 0.1.
        EXPECT_EQ(u_back[i], double(float(u[i])));
        EXPECT_EQ(v_back[i], double(float(v[i])));
    }
}

// A mesh of 65,536 points is passed over with the message; the others are
// written. A mesh of 65,535 points is written.
TEST(ThreeDSFiles, MeshTooLargeIsPassedOver) {
    Session s;
    const std::string path = s.Path("big.3ds");
    int read = 0, largest = 0;
    auto big = [](int points) {
        MeshArrays a = {};
        InitMeshArrays(&a, points);
        for (int i = 0; i < points; i++) {
            // Lays the points out in rows of 256, so no two coincide. The last of 65,535 has index
            // 65534 and lies at (254, 255).
            const double p[3] = {double(i % 256), double(i / 256), 0};
            AddMeshPoint(&a, p);
        }
        // One face is enough, and it uses the last point, so the highest index has to survive as
        // well.
        AddMeshFace(&a, 0, 1, points - 1);
        Header* h = NewMeshObject(&a);
        HookupHeader(h);
    };
    std::string out;
    s.Step([&] {
        AddTetra(0);
        // The oversized mesh is added between two that fit, so passing over it must not end the
        // writing of the rest.
        big(65536);
        big(65535);
        // Drops whatever was printed before, so that `out` holds only what the write prints. The
        // comparison with the exact text then also shows that the message comes once.
        ZkAutoTakeConsoleOutput();
        EXPECT_EQ(Write3DSFile(path.c_str(), 0), 1);
        out = ZkAutoTakeConsoleOutput();
        FreeAllHeaders();
        EXPECT_EQ(Read3DSFile(path.c_str()), 1);
        for (Header* h = FirstHeader; h; h = h->next) {
            read++;
            const int n = reinterpret_cast<MeshObject*>(h)->point_count;
            largest = n > largest ? n : largest;
        }
    });
    s.Run();
    EXPECT_EQ(out, "Mesh object is too large to write out to a .3ds file.\n");
    EXPECT_EQ(read, 2);
    EXPECT_EQ(largest, 65535);
}

// The cube assimp writes from an OBJ file comes in as one Mesh.
TEST(ThreeDSFiles, ReadsWhatAssimpWrites) {
    if (!zktest::HasAssimp()) GTEST_SKIP() << "assimp-utils is not installed";
    Session s;
    const std::string obj = s.Path("cube.obj"), path = s.Path("cube.3ds");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before assimp opens it.
    std::ofstream(obj) << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                          "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
                          "f 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\nf 4 1 5\nf 4 5 8\n";
    zktest::RunShell("assimp export " + obj + " " + path + " -jiv 2>&1");
    int meshes = 0, triangles = 0;
    // A set, so repeated corners fall together: 12 triangles with 3 separate corners each would be
    // 36 points but still 8 entries.
    std::set<std::vector<double>> corners;
    s.Step([&] {
        EXPECT_EQ(Read3DSFile(path.c_str()), 1);
        meshes = CountMeshes();
        // With nothing read the pointer is null; the set then stays empty and the checks below
        // fail instead of the test crashing.
        if (MeshObject* m = reinterpret_cast<MeshObject*>(FirstHeader)) {
            for (int i = 0; i < m->point_count; i++)
                corners.insert(std::vector<double>(m->points + 3 * i, m->points + 3 * i + 3));
            triangles = m->face_count;
        }
    });
    s.Run();
    // assimp writes every triangle's corners apart; the points are taken as
    // stored, so the mesh's points are the cube's eight corners repeated.
    EXPECT_EQ(meshes, 1);
    EXPECT_EQ(corners.size(), 8u);
    EXPECT_EQ(triangles, 12);
}

// Damaged files: what comes before the damage is kept, nothing is read
// outside the file.
TEST(ThreeDSFiles, DamagedTrees) {
    struct Case {
        const char* name;
        std::string bytes;
        int result, meshes;
    };
    // One face: the count 1, the corners 0, 1, 2 and a fourth word that follows the corners of
    // each face. The cases below change the count or a corner and leave the rest alone.
    const std::string tri = Chunk(0x4120, U16s({1, 0, 1, 2, 7}));
    std::string deep = Chunk(0x4000, std::string("d\0", 2) + Chunk(0x4100, kTriPoints + tri));
    // Forty wrappers, each a well-formed chunk with a correct length, so the depth is the only
    // thing unusual about this tree.
    for (int i = 0; i < 40; i++) deep = Chunk(0x3D3D, deep);
    std::string long_point = OneObject(kTriPoints, tri);
    // The headers before it take 6 + 6 + 6 bytes, the name 2 and the mesh chunk's header 6, so the
    // point chunk starts at 26 and its length at 28. The low byte goes from 44 to 127, and the
    // chunk would end at 153 in a file of 86 bytes.
    long_point[28] = char(0x7F);  // the length of the point chunk
    // The result is 1 even where no mesh could be kept; of these cases only "hello", shorter than
    // one chunk header, gives 0. The cut at 30 bytes falls in the middle of the point chunk's
    // length.
    const Case cases[] = {
        {"good", OneObject(kTriPoints, tri), 1, 1},
        {"two objects",
         Chunk(0x4D4D, Chunk(0x3D3D, Chunk(0x4000, std::string("a\0", 2) + Chunk(0x4100, kTriPoints + tri)) +
                                         Chunk(0x4000, std::string("b\0", 2) + Chunk(0x4100, kTriPoints + tri)))),
         1, 2},
        {"no faces", OneObject(kTriPoints, ""), 1, 0},
        {"face index beyond", OneObject(kTriPoints, Chunk(0x4120, U16s({1, 0, 1, 3, 7}))), 1, 0},
        {"face count beyond", OneObject(kTriPoints, Chunk(0x4120, U16s({2, 0, 1, 2, 7}))), 1, 0},
        {"point count beyond", OneObject(Chunk(0x4110, U16s({4}) + Floats({0, 0, 0})), tri), 1, 0},
        {"chunk beyond parent", long_point, 1, 0},
        {"too deep", Chunk(0x4D4D, deep), 1, 0},
        {"not a 3ds file", "hello", 0, 0},
        {"cut", OneObject(kTriPoints, tri).substr(0, 30), 1, 0},
    };
    Session s;
    for (const Case& c : cases) {
        // Here `c` refers to an element of `cases`, not to a copy made for one round of the loop,
        // so the captured reference stays good until Run has returned.
        s.Step([&c, &s] {
            const std::string path = s.Path("d.3ds");
            std::ofstream(path, std::ios::binary) << c.bytes;
            // The steps share one session and one file name, so meshes from the case before must
            // go or they would be counted again.
            FreeAllHeaders();
            EXPECT_EQ(Read3DSFile(path.c_str()), c.result) << c.name;
            EXPECT_EQ(CountMeshes(), c.meshes) << c.name;
        });
    }
    s.Step([&s] {
        // Clears what the damaged files may have printed, leaving only the message about the
        // missing file to compare.
        ZkAutoTakeConsoleOutput();
        EXPECT_EQ(Read3DSFile(s.Path("missing.3ds").c_str()), 0);
        EXPECT_STREQ(ZkAutoTakeConsoleOutput(),
                     ("Unable to open file " + s.Path("missing.3ds") + "\n").c_str());
    });
    s.Run();
}

}  // namespace file_3ds_test
