// DXF files: a cube mesh saved by the SaveAs command line for line, read by
// ezdxf and opened back; a drawing ezdxf writes imported whole; files made
// by hand with the odd and broken cases of polylines, faces and values.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/mesh.h"
#include "files_fixture.h"
#include "kernel/nk.h"
#include "peer_tools.h"

namespace dxf_test {

using zktest::Session;

namespace {

// Corners 0 to 3 are the bottom and 4 to 7 the top. The last one is raised to z = 1.5, so one
// coordinate in the file has a fraction and a lost decimal or a swapped point would show.
const double kCubePoints[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1.5}};
// Two triangles for each of the six sides, as indices from 0 into kCubePoints. DXF counts vertices
// from 1, so the expected texts add 1 to each index.
const int kCubeFaces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                               {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};

// The text Part of the writer's layout for one polyface mesh on `layer`.
std::string ExpectedCubeDxf(const std::string& layer)
{
    std::ostringstream o;
    o << "  0\nSECTION\n  2\nENTITIES\n";
    // Flag 64 marks the POLYLINE as a polyface mesh, and 66 announces that VERTEX records follow.
    // The 10, 20 and 30 groups here are a dummy point; the real positions come in the vertices.
    o << "  0\nPOLYLINE\n  8\n" << layer << "\n66\n     1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n    64\n";
    o << "71\n8\n72\n12\n";
    for (const auto& p : kCubePoints) {
        char line[200];
        // %g drops needless zeros, so a corner is written as 1 or 1.5, while the dummy points in
        // this layout are the fixed text 0.0. The comparison is by text, so the two styles must
        // not be mixed up.
        snprintf(line, sizeof line, "10\n%g\n20\n%g\n30\n%g\n", p[0], p[1], p[2]);
        // 192 is 128 + 64, a vertex that carries a position. The face records below have 128
        // alone, and that is how a reader tells the two apart.
        o << "  0\nVERTEX\n  8\n" << layer << "\n" << line << "70\n   192\n";
    }
    // A face record has a dummy position and its corners in 71 to 73: face {0, 2, 1} becomes 1, 3,
    // 2. There is no group 74, since each face is a triangle.
    for (const auto& f : kCubeFaces)
        o << "  0\nVERTEX\n  8\n" << layer << "\n10\n0.0\n20\n0.0\n30\n0.0\n70\n   128\n"
          << "71\n    " << f[0] + 1 << "\n72\n    " << f[1] + 1 << "\n73\n    " << f[2] + 1 << "\n";
    o << "  0\nSEQEND\n  8\n" << layer << "\n";
    o << "  0\nENDSEC\n  0\nEOF\n";
    return o.str();
}

struct Counted {
    int points, faces;
};

// Sizes of the meshes in the order of the scene list, other objects passed over. The cast is valid
// only after the class check. The counts are copied out, so they can be compared after the scene
// has changed.
std::vector<Counted> SceneMeshes()
{
    std::vector<Counted> out;
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->class_index == MeshClass) {
            const MeshObject* m = reinterpret_cast<MeshObject*>(h);
            out.push_back({m->point_count, m->face_count});
        }
    return out;
}

// Null when the scene has no mesh, so callers must test the result.
MeshObject* FirstMesh()
{
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->class_index == MeshClass) return reinterpret_cast<MeshObject*>(h);
    return nullptr;
}

void Write(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // reader opens it. Binary mode keeps the CR LF case exactly as spelled.
    std::ofstream(path, std::ios::binary) << text;
}

// A DXF of groups: code, value, code, value ...
std::string Groups(std::initializer_list<std::string> items)
{
    std::string s;
    // One item makes one line. Callers pass an even number of items, or every later code would be
    // taken for a value.
    for (const std::string& i : items) s += i + "\n";
    return s;
}

std::string Entities(const std::string& body)
{
    return Groups({"0", "SECTION", "2", "ENTITIES"}) + body + Groups({"0", "ENDSEC", "0", "EOF"});
}

// A polygon mesh POLYLINE of m x n with the flag and `count` vertices.
std::string PolygonMesh(int flag, int m, int n, int count)
{
    // Of the flag's bits, 16 means polygon mesh, 1 closed in M and 32 closed in N, so 49 is closed
    // both ways. The count of vertices is given apart from m and n so that a case can make them
    // disagree.
    std::string s = Groups({"0", "POLYLINE", "8", "0", "66", "1", "70", std::to_string(flag), "71",
                            std::to_string(m), "72", std::to_string(n)});
    // Vertices run row by row, N fastest: with n = 4, vertex 6 lies at x = 1, y = 2. A count of 0
    // skips the loop and with it the division.
    for (int i = 0; i < count; i++)
        s += Groups({"0", "VERTEX", "8", "0", "10", std::to_string(i / n), "20",
                     std::to_string(i % n), "30", "0", "70", "64"});
    return s + Groups({"0", "SEQEND"});
}

std::string PolyfaceQuad(const std::string& i1, const std::string& i2, const std::string& i3,
                         const std::string& i4)
{
    // The header declares four vertices and one face whatever the indices are, so only the face
    // record differs between the cases.
    std::string s = Groups({"0", "POLYLINE", "66", "1", "70", "64", "71", "4", "72", "1"});
    const char* xy[4][2] = {{"0", "0"}, {"1", "0"}, {"1", "1"}, {"0", "1"}};
    for (auto& p : xy)
        s += Groups({"0", "VERTEX", "10", p[0], "20", p[1], "30", "0", "70", "192"});
    // Indices are passed as text and count from 1. A negative one names the same vertex but hides
    // the edge that starts there; 0 in the fourth place means the face has three corners.
    s += Groups({"0", "VERTEX", "10", "0", "20", "0", "30", "0", "70", "128", "71", i1, "72", i2,
                 "73", i3, "74", i4});
    return s + Groups({"0", "SEQEND"});
}

}  // namespace

// The cube saved with SaveAs is the writer's layout line for line, ezdxf
// finds the same polyface in it, and Open brings the same mesh back.
TEST(DXFFiles, CubeSavedByCommandOpensBack) {
    Session s;
    const std::string path = s.Path("c.dxf");
    std::string layer;
    s.Step([&] {
        MeshArrays a = {};
        // A failed ASSERT inside a step leaves the lambda, not the test, so the checks after Run
        // are still reached.
        ASSERT_TRUE(InitMeshArrays(&a, 12));
        for (const auto& p : kCubePoints) AddMeshPoint(&a, p);
        for (const auto& f : kCubeFaces) AddMeshFace(&a, f[0], f[1], f[2]);
        Header* h = NewMeshObject(&a);
        ASSERT_TRUE(h);
        HookupHeader(h);
        layer = LayerNameOf(h);
    });
    s.Type("SaveAs " + path);
    std::string written;
    // The file is read back here, ahead of the Open, so the text compared is what SaveAs alone
    // left.
    s.Step([&] { written = zktest::ReadFile(path); });
    // Should Open ask about unsaved changes, No lets it go on and replace the scene.
    ZkAutoAnswer("messagebox", "No");
    s.Type("Open " + path);
    std::vector<Counted> opened;
    std::vector<double> points;
    s.Step([&] {
        opened = SceneMeshes();
        // Coordinates lie flat as x, y, z for each point, 24 numbers for 8 points. They are copied
        // because the mesh belongs to the scene, and the checks come after Run.
        if (MeshObject* m = FirstMesh()) points.assign(m->points, m->points + 3 * m->point_count);
    });
    const std::string out = s.Run();
    EXPECT_EQ(layer, "Default");
    EXPECT_EQ(written, ExpectedCubeDxf(layer));
    ASSERT_EQ(opened.size(), 1u) << out;
    EXPECT_EQ(opened[0].points, 8);
    EXPECT_EQ(opened[0].faces, 12);
    ASSERT_EQ(points.size(), 24u);
    // Exact comparison works since 0, 1 and 1.5 survive both %g and binary floating point
    // unchanged. Index 23 is point 7, coordinate 2, the 1.5.
    for (int i = 0; i < 24; i++) EXPECT_EQ(points[i], kCubePoints[i / 3][i % 3]);
    EXPECT_NE(out.find("Building a mesh 8 points 12 faces.\n"), std::string::npos) << out;

    // The skip stands after the checks that need no Python, so those count even where ezdxf is
    // missing.
    if (!zktest::HasEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::string seen = zktest::RunPython(
        "import ezdxf, sys\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "es = list(doc.modelspace())\n"
        "print(len(es), es[0].dxftype(), es[0].get_mode())\n"
        "vs = [v for v in es[0].vertices if not v.is_face_record]\n"
        "fs = [v for v in es[0].vertices if v.is_face_record]\n"
        "print(len(vs), len(fs))\n"
        "for v in vs: print('%g %g %g' % tuple(v.dxf.location))\n"
        "for f in fs: print(f.dxf.vtx0, f.dxf.vtx1, f.dxf.vtx2)\n",
        path);
    // Stream output of a double has the same six digits as %g, so both sides spell 1.5 alike.
    std::ostringstream expected;
    expected << "1 POLYLINE AcDbPolyFaceMesh\n8 12\n";
    for (const auto& p : kCubePoints) expected << p[0] << " " << p[1] << " " << p[2] << "\n";
    for (const auto& f : kCubeFaces) expected << f[0] + 1 << " " << f[1] + 1 << " " << f[2] + 1 << "\n";
    EXPECT_EQ(seen, expected.str());
}

// A drawing that ezdxf writes in the R12 and the R2013 formats: faces by
// layer, a line, a point, a polyface and a polygon mesh.
TEST(DXFFiles, ImportsWhatEzdxfWrites) {
    if (!zktest::HasEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    // Fields that do not apply to a kind stay 0, so one table can hold the expected values of all
    // three kinds.
    struct Seen {
        int kind;  // 0 Mesh, 1 Point, 2 kernel object
        int points, faces;
        double value;  // a point's x, a curve's length
    };
    std::vector<Seen> seen[2];
    const char* const versions[2] = {"R2013", "R12"};
    Session s;
    for (int v = 0; v < 2; v++) {
        const char* version = versions[v];
        const std::string path = s.Path((std::string(version) + ".dxf").c_str());
        // The first face repeats its last corner, which makes it a triangle. The line from the
        // origin to (3,4,0) has length 5, and the point is known by its x of 7.
        const std::string made = zktest::RunPython(
            "import ezdxf, sys\n"
            "doc = ezdxf.new(sys.argv[2])\n"
            "m = doc.modelspace()\n"
            "m.add_3dface([(0,0,0),(1,0,0),(1,1,0),(1,1,0)], dxfattribs={'layer':'A'})\n"
            "m.add_3dface([(0,0,1),(1,0,1),(1,1,1),(0,1,1)], dxfattribs={'layer':'A'})\n"
            "m.add_3dface([(0,0,2),(1,0,2),(1,1,2),(0,1,2)], dxfattribs={'layer':'B'})\n"
            "m.add_line((0,0,0),(3,4,0))\n"
            "m.add_point((7,8,9))\n"
            "pf = m.add_polyface()\n"
            "pf.append_face([(0,0,5),(1,0,5),(1,1,5),(0,1,5)])\n"
            "pm = m.add_polymesh(size=(3,4))\n"
            "for i in range(3):\n"
            "  for j in range(4): pm.set_mesh_vertex((i,j), (i,j,i*j))\n"
            "doc.saveas(sys.argv[1])\n"
            "print('ok')\n",
            path + " " + version);
        ASSERT_EQ(made, "ok\n");
        // The path is captured by value because the string ends with this turn of the loop; seen
        // outlives Run and is taken by reference.
        s.Step([&seen, path, v] {
            // Without emptying the scene, the second version's list would also hold the first
            // one's objects.
            FreeAllHeaders();
            EXPECT_EQ(ReadDXFFile(path.c_str()), 1);
            for (Header* h = FirstHeader; h; h = h->next) {
                if (h->class_index == MeshClass) {
                    const MeshObject* m = reinterpret_cast<MeshObject*>(h);
                    seen[v].push_back({0, m->point_count, m->face_count, 0});
                } else if (h->class_index == PointClass) {
                    seen[v].push_back({1, 0, 0, reinterpret_cast<PointObject*>(h)->point[0]});
                } else {
                    int bad = 0;
                    void* ob = GetHeaderNkObject(h);
                    // A missing kernel object is recorded as -1, which cannot match the expected
                    // length of 5.
                    seen[v].push_back({2, 0, 0, ob ? nk_crv_length((NK_CURVE*)ob, 1e-9, &bad) : -1});
                }
            }
        });
    }
    s.Run();
    for (int v = 0; v < 2; v++) {
        const char* version = versions[v];
        // Newest first: the layer meshes are made last, A after B.
        ASSERT_EQ(seen[v].size(), 6u) << version;
        // Layer A joins a triangle and a quad: 3 + 4 points, 1 + 2 triangles. Layer B is one quad.
        // The 3 x 4 polygon mesh has 2 * 3 cells of two triangles, 12 in all; then come the
        // polyface quad, the point and the line.
        const Seen expected[6] = {{0, 7, 3, 0}, {0, 4, 2, 0}, {0, 12, 12, 0},
                                  {0, 4, 2, 0}, {1, 0, 0, 7}, {2, 0, 0, 5}};
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(seen[v][i].kind, expected[i].kind) << version << " object " << i;
            EXPECT_EQ(seen[v][i].points, expected[i].points) << version << " object " << i;
            EXPECT_EQ(seen[v][i].faces, expected[i].faces) << version << " object " << i;
            EXPECT_NEAR(seen[v][i].value, expected[i].value, 1e-9) << version << " object " << i;
        }
    }
}

// Hand-made files: each case's console text and the meshes it leaves.
TEST(DXFFiles, PolylinesFacesAndBadValues) {
    struct Case {
        const char* name;
        std::string text;
        // What ReadDXFFile returns. Among these cases it is 0 just for the file without an
        // ENTITIES section; bad meshes, a bad value and a file cut off inside its entities still
        // give 1.
        int result;
        std::vector<Counted> meshes;  // newest first
        const char* message;          // printed, or null
    };
    const std::string header_only =
        Groups({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009", "0", "ENDSEC",
                "0", "EOF"});
    // Handles and owners are hexadecimal text, "BA" among them.
    const std::string handles = Entities(
        Groups({"0", "POINT", "5", "1F", "330", "BA", "100", "AcDbEntity", "8", "0", "370", "-1",
                "10", "1", "20", "2", "30", "3", "0", "POINT", "10", "4", "20", "5", "30", "6"}));
    // Codes and values carry blanks before or after them and lines end in CR LF. The four corners
    // differ, so the face gives 4 points and 2 triangles.
    const std::string crlf =
        "  0 \r\nSECTION\r\n  2\r\nENTITIES  \r\n  0\r\n3DFACE\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n"
        " 11\r\n1\r\n 21\r\n0\r\n 31\r\n0\r\n 12\r\n1\r\n 22\r\n1\r\n 32\r\n0\r\n 13\r\n0\r\n"
        " 23\r\n1\r\n 33\r\n0\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    const std::string bad_colour = Entities(
        PolyfaceQuad("1", "2", "3", "4") + Groups({"0", "POINT", "62", "red", "10", "1"}));
    // An open 3 x 4 mesh has 6 cells, 12 triangles. Closing M adds 3 cells (18), closing N adds 2
    // (16), and both together give 12 + 6 + 4 = 22. A quad becomes triangles 1-2-3 and 1-3-4, so a
    // bad third index loses both, and a bad fourth only the second. 65536 * 65536 is 2 to the
    // 32nd, 0 in 32 bits, and must still be refused.
    const Case cases[] = {
        {"header only", header_only, 0, {}, "Unexpected end of file. This is probably a mangled dxf file.\n"},
        {"3 x 4", Entities(PolygonMesh(16, 3, 4, 12)), 1, {{12, 12}}, "Building a mesh 12 points 12 faces.\n"},
        {"closed in M", Entities(PolygonMesh(17, 3, 4, 12)), 1, {{12, 18}}, nullptr},
        {"closed in N", Entities(PolygonMesh(48, 3, 4, 12)), 1, {{12, 16}}, nullptr},
        {"closed both", Entities(PolygonMesh(49, 3, 4, 12)), 1, {{12, 22}}, nullptr},
        {"11 vertices", Entities(PolygonMesh(16, 3, 4, 11)), 1, {}, "Error in m x n count.\n"},
        {"m x n of 0", Entities(PolygonMesh(16, 0, 4, 0) + PolygonMesh(16, 0, 1, 1)), 1, {}, "Error in m x n count.\n"},
        {"m x n overflows", Entities(PolygonMesh(16, 65536, 65536, 1)), 1, {}, "Error in m x n count.\n"},
        {"flag 65", Entities(PolygonMesh(65, 3, 4, 12)), 1, {}, nullptr},
        {"invisible edge", Entities(PolyfaceQuad("1", "-2", "3", "0")), 1, {{4, 1}}, nullptr},
        {"quad", Entities(PolyfaceQuad("1", "2", "3", "4")), 1, {{4, 2}}, nullptr},
        {"index beyond", Entities(PolyfaceQuad("1", "2", "5", "4")), 1, {}, nullptr},
        {"second index beyond", Entities(PolyfaceQuad("1", "2", "3", "9")), 1, {{4, 1}}, nullptr},
        {"handles", handles, 1, {}, nullptr},
        {"CR LF and blanks", crlf, 1, {{4, 2}}, nullptr},
        {"bad colour", bad_colour, 1, {{4, 2}}, "Bad value on line 78 of the DXF file; reading stopped.\n"},
        {"no end", Groups({"0", "SECTION", "2", "ENTITIES", "0", "3DFACE", "10", "1"}), 1, {}, "Unexpected end of file.\n"},
    };
    Session s;
    for (const Case& c : cases) {
        const std::string path = s.Path("case.dxf");
        s.Step([&c, path] {
            Write(path, c.text);
            FreeAllHeaders();
            // Throws away what was printed earlier, so the text taken after the read belongs to
            // this case alone.
            ZkAutoTakeConsoleOutput();
            EXPECT_EQ(ReadDXFFile(path.c_str()), c.result) << c.name;
            const std::string out = ZkAutoTakeConsoleOutput();
            // A null message means the output is not checked, not that it must be empty.
            if (c.message) {
                EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
            }
            const std::vector<Counted> got = SceneMeshes();
            // Guards the indexing below. On a mismatch only this case's step ends, and the later
            // cases still run.
            ASSERT_EQ(got.size(), c.meshes.size()) << c.name << ": " << out;
            for (size_t i = 0; i < got.size(); i++) {
                EXPECT_EQ(got[i].points, c.meshes[i].points) << c.name;
                EXPECT_EQ(got[i].faces, c.meshes[i].faces) << c.name;
            }
        });
    }
    // The table compares meshes, so it cannot tell whether the handles file gave its points. They
    // are counted here: 2 means that reading went on past the owner "BA" to the second POINT.
    int points = 0;
    s.Step([&] {
        Write(s.Path("h.dxf"), handles);
        FreeAllHeaders();
        ReadDXFFile(s.Path("h.dxf").c_str());
        for (Header* h = FirstHeader; h; h = h->next) points += h->class_index == PointClass;
    });
    s.Run();
    EXPECT_EQ(points, 2);
}

}  // namespace dxf_test
