// The mesh primitives against their counts and orientation, the crease
// split, and the primitive commands typed into the program.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

#include "app/mesh.h"
#include "app/app_fixture.h"
#include "files/files_fixture.h"

namespace meshprims_test {

namespace {

struct Freed {
    void operator()(MeshArrays* a) const
    {
        FreeMeshArrays(a);
        free(a);
    }
};
using Mesh = std::unique_ptr<MeshArrays, Freed>;

double SignedVolume(const MeshArrays* a)
{
    double v = 0;
    for (int f = 0; f < a->face_count; f++) {
        const double* p[3];
        for (int k = 0; k < 3; k++) p[k] = a->points + 3 * a->faces[3 * f + k];
        double c[3];
        CrossProduct(p[1], p[2], c);
        v += (p[0][0] * c[0] + p[0][1] * c[1] + p[0][2] * c[2]) / 6;
    }
    return v;
}

// Every face index in range and each edge used by exactly two faces in
// opposite directions: a closed, consistently oriented surface.
bool ClosedAndOriented(const MeshArrays* a)
{
    std::multiset<std::pair<int, int>> directed;
    for (int i = 0; i < 3 * a->face_count; i++)
        if (a->faces[i] < 0 || a->faces[i] >= a->point_count) return false;
    for (int f = 0; f < a->face_count; f++)
        for (int k = 0; k < 3; k++) directed.insert({a->faces[3 * f + k], a->faces[3 * f + (k + 1) % 3]});
    for (const auto& e : directed)
        if (directed.count(e) != 1 || directed.count({e.second, e.first}) != 1) return false;
    return true;
}

const CircleSpec kSphere = {{{1, 2, 3}, {1, 0, 0}, {0, 1, 0}}, 2};
const ConeRecord kCone = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 3};  // axis along +x
const BoxSpec kBox = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 3}, 4};
const RectangleSpec kPlane = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 3};

TEST(MeshPrimitives, CountsAtDensity30AndVolumes)
{
    struct Case {
        const char* name;
        Mesh mesh;
        int points, faces;
        double volume;  // 0: open
    } cases[] = {
        {"sphere", Mesh(MakeSphereMesh(&kSphere, 30, 30)), 902, 1800, 4 * M_PI * 8 / 3},
        {"cone", Mesh(MakeConeMesh(&kCone, 30, 30)), 961, 1800, M_PI * 3 / 3},
        {"cylinder", Mesh(MakeCylinderMesh(&kCone, 30, 30)), 992, 1860, M_PI * 3},
        {"plane", Mesh(MakePlaneMesh(&kPlane, 30, 30)), 961, 1800, 0},
        {"box", Mesh(MakeBoxMesh(&kBox, 30, 30, 30)), 5766, 10800, 24},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.mesh) << c.name;
        EXPECT_EQ(c.mesh->point_count, c.points) << c.name;
        EXPECT_EQ(c.mesh->face_count, c.faces) << c.name;
        if (c.volume == 0) continue;
        // Polygonal approximations lie inside the round solids.
        const double v = SignedVolume(c.mesh.get());
        EXPECT_GT(v, 0.97 * c.volume) << c.name;
        EXPECT_LE(v, c.volume * (1 + 1e-12)) << c.name;
    }
    // Shared points make the sphere closed; the cone, cylinder and box have
    // separate points along their sharp edges.
    EXPECT_TRUE(ClosedAndOriented(cases[0].mesh.get()));
    // The plane faces along dir1 x dir2.
    double n[3];
    ComputeFaceNormals(1, cases[3].mesh->points, cases[3].mesh->faces, n);
    EXPECT_NEAR(n[2], 1, 1e-12);
}

TEST(MeshPrimitives, SmallCasesAndRefusals)
{
    Mesh octahedron(MakeSphereMesh(&kSphere, 4, 1));
    ASSERT_TRUE(octahedron);
    EXPECT_EQ(octahedron->point_count, 6);
    EXPECT_EQ(octahedron->face_count, 8);
    EXPECT_TRUE(ClosedAndOriented(octahedron.get()));
    EXPECT_NEAR(SignedVolume(octahedron.get()), 4 * 8 / 3.0, 1e-12);

    Mesh box(MakeBoxMesh(&kBox, 2, 3, 4));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->point_count, 94);
    EXPECT_EQ(box->face_count, 104);
    // Grid sizes in order; every face within its own grid.
    const int sizes[6] = {3 * 5, 3 * 5, 3 * 4, 3 * 4, 4 * 5, 4 * 5};
    const int faces[6] = {16, 16, 12, 12, 24, 24};
    int first_point = 0, first_face = 0;
    for (int g = 0; g < 6; g++) {
        for (int f = first_face; f < first_face + faces[g]; f++)
            for (int k = 0; k < 3; k++) {
                EXPECT_GE(box->faces[3 * f + k], first_point);
                EXPECT_LT(box->faces[3 * f + k], first_point + sizes[g]);
            }
        first_point += sizes[g];
        first_face += faces[g];
    }
    EXPECT_NEAR(SignedVolume(box.get()), 24, 1e-9);

    ConeRecord flat = kCone;
    flat.height = 1e-7;
    EXPECT_EQ(MakeConeMesh(&flat, 30, 30), nullptr);
    EXPECT_EQ(MakeCylinderMesh(&flat, 30, 30), nullptr);
    EXPECT_EQ(MakeSphereMesh(&kSphere, 0, 30), nullptr);
    EXPECT_EQ(MakePlaneMesh(&kPlane, 30, -1), nullptr);
    // Counts whose arrays would not fit in 32-bit counts.
    EXPECT_EQ(MakeSphereMesh(&kSphere, 100000, 100000), nullptr);
    EXPECT_EQ(MakeBoxMesh(&kBox, 1 << 20, 1 << 20, 1 << 20), nullptr);
}

TEST(MeshPrimitives, SplitByAngle)
{
    Mesh sphere(MakeSphereMesh(&kSphere, 30, 30));
    Mesh box(MakeBoxMesh(&kBox, 3, 3, 3));
    struct Case {
        const char* name;
        const MeshArrays* mesh;
        double degrees;
        int points;
    } cases[] = {
        {"sphere at 0", sphere.get(), 0, 3 * 1800},
        {"sphere at 60", sphere.get(), 60, 902},
        {"box at 60", box.get(), 60, box->point_count},
        {"box at 0", box.get(), 0, 3 * box->face_count},
    };
    for (const Case& c : cases) {
        Mesh split(SplitMeshByAngle(c.mesh, c.degrees * M_PI / 180));
        ASSERT_TRUE(split) << c.name;
        EXPECT_EQ(split->point_count, c.points) << c.name;
        EXPECT_EQ(split->face_count, c.mesh->face_count) << c.name;
        EXPECT_NEAR(SignedVolume(split.get()), SignedVolume(c.mesh), 1e-9) << c.name;
    }
    // A cube's eight corners split into three each at a 60 degree angle.
    Mesh cube(MakeBoxMesh(&kBox, 1, 1, 1));
    MeshArrays view = *cube;
    Mesh one(CompactMeshArrays(&view));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->point_count, 24);
}

TEST(MeshPrimitives, CompactKeepsUsedPointsInOrder)
{
    double points[12] = {0, 0, 0, 9, 9, 9, 1, 0, 0, 0, 1, 0};
    int32_t faces[3] = {3, 0, 2};
    MeshArrays in = {points, faces, 4, 1, 0, 0};
    Mesh out(CompactMeshArrays(&in));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->point_count, 3);
    EXPECT_EQ(out->points[3], 1);  // point 2 is now 1
    EXPECT_EQ(out->faces[0], 2);
    EXPECT_EQ(out->faces[1], 0);
    EXPECT_EQ(out->faces[2], 1);
    EXPECT_EQ(out->point_capacity, 3);
}

int MeshPointCounts(std::string* text)
{
    int n = 0;
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->class_index == MeshClass) {
            *text += std::to_string(reinterpret_cast<MeshObject*>(h)->point_count) + " ";
            n++;
        }
    return n;
}

// The primitive commands as a user types them; BreakAngle replaces the
// selected mesh and Undo brings the old one back.
TEST(MeshCommands, TypedPrimitivesAndBreakAngle)
{
    zktest::Session s;
    std::string sphere, broken, undone, boxes;
    s.Type("MeshSphere");
    s.Type("0,0,0");
    s.Type("5");
    s.Step([&] { MeshPointCounts(&sphere); });
    s.Step([] {
        for (Header* h = FirstHeader; h; h = h->next) h->flags |= HEADER_SELECTED;
    });
    s.Type("BreakAngle");
    s.Type("0");
    s.Step([&] { MeshPointCounts(&broken); });
    s.Type("Undo");
    s.Step([&] { MeshPointCounts(&undone); });
    s.Type("MeshBox");
    s.Type("0,0,0");
    s.Type("2,3,0");
    s.Type("4");
    s.Step([&] {
        MeshPointCounts(&boxes);
        Header* h = FirstHeader;
        ASSERT_TRUE(h && h->class_index == MeshClass);
        const MeshObject* m = reinterpret_cast<MeshObject*>(h);
        EXPECT_EQ(m->box.max[0], 2);
        EXPECT_EQ(m->box.max[1], 3);
        EXPECT_EQ(m->box.max[2], 4);
        EXPECT_EQ(h->layer, CurrentLayer);
    });
    ZkAutoAnswer("messagebox", "No");  // Exit: do not save the changes
    const std::string console = s.Run();
    EXPECT_EQ(sphere, "902 ");
    EXPECT_EQ(broken, "5400 ");
    EXPECT_EQ(undone, "902 ");
    EXPECT_EQ(boxes, "5766 902 ");
    EXPECT_NE(console.find("Command: MeshSphere\nCenter point: 0,0,0\nRadius: 5\nCommand: "),
              std::string::npos)
        << console;
}

}  // namespace

namespace {

// The density dialog keeps a field's old value for text that is no number
// or a value below 1; Cancel stores nothing; the sphere takes the new
// circle points and layers.
TEST(MeshCommands, DensityDialog)
{
    zktest::Session s;
    std::string densities, sphere;
    for (const char* a : {"101 = abc", "102 = 0", "103 = 7", "104 = 4", "105 = 1", "Ok", "104 = 9",
                          "Cancel"})
        ZkAutoAnswer("dialog", a);
    s.Type("MeshDensity");
    s.Type("MeshDensity");
    s.Step([&] {
        for (int d : MeshDensities) densities += std::to_string(d) + " ";
    });
    s.Type("MeshSphere");
    s.Type("0,0,0");
    s.Type("1");
    s.Step([&] { MeshPointCounts(&sphere); });
    ZkAutoAnswer("messagebox", "No");
    s.Run();
    EXPECT_EQ(densities, "30 30 7 4 1 ");
    EXPECT_EQ(sphere, "6 ");
    EXPECT_EQ(ZkAutoPendingAnswers("dialog"), 0);
}

}  // namespace

namespace {

struct MeshPointCommands : zktest::AppState {
    void SetUp() override
    {
        AppState::SetUp();
        RegisterMeshClass();
    }
    MeshObject* Add()
    {
        const CircleSpec s = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1};
        MeshArrays* a = MakeSphereMesh(&s, 4, 1);
        Header* h = NewMeshObject(a);
        FreeMeshArrays(a);
        free(a);
        HookupHeader(h);
        h->flags = HEADER_SELECTED;
        return reinterpret_cast<MeshObject*>(h);
    }
};

// HidePoints hides the selected points of selected meshes in points mode
// only; RestorePoints shows every point of every mesh.
TEST_F(MeshPointCommands, HideAndRestore)
{
    MeshObject* shown = Add();
    MeshObject* plain = Add();
    shown->points_mode = 1;
    shown->selected[2] = plain->selected[2] = 1;
    Type("HidePoints");
    EXPECT_EQ(shown->hidden[2], 1);
    EXPECT_EQ(shown->selected[2], 0);
    EXPECT_EQ(plain->hidden[2], 0);
    EXPECT_EQ(plain->selected[2], 1);
    shown->h.flags = 0;
    plain->hidden[5] = 1;
    Type("RestorePoints");
    EXPECT_EQ(shown->hidden[2], 0);
    EXPECT_EQ(plain->hidden[5], 0);
}

}  // namespace

}  // namespace meshprims_test
