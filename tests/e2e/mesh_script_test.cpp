// The "Mesh" command typed into the program with its dialog answered line
// by line: OK meshes the selected box once and adds one Mesh object in the
// box's layer and colour, which one Undo removes; a preview taken over by
// an unchanged OK is not meshed again, a changed one is; Cancel and Esc
// leave the scene as it was; a selection of curves opens no dialog; faces
// whose trim the mesher refused are told once; the mesh written as 3D
// Studio reads back in assimp with its triangles.
#include "app/app.h"
#include "app/mesh.h"
#include "files/files_fixture.h"
#include "files/peer_tools.h"
#include "kernel/nk.h"
#include "nk/nk_mesh_shapes.h"
#include "tests/commands/nurbmesh_fixture.h"
#include "platform/automation.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace mesh_script_test {

namespace {

// What the scene holds at one moment.
struct Scene {
    int meshes = 0;
    int others = 0;
    int mesh_faces = 0;                // triangles of the newest mesh
    int32_t mesh_layer = -1, box_layer = -2;
    std::vector<uint8_t> mesh_color, box_color;
};

void LookAtScene(void* ctx)
{
    Scene* s = (Scene*)ctx;
    *s = Scene();
    for (Header* h = FirstHeader; h; h = h->next) {
        if (h->class_index == MeshClass) {
            if (s->meshes++ == 0) {
                s->mesh_faces = ((MeshObject*)h)->face_count;
                s->mesh_layer = h->layer;
                s->mesh_color.assign(h->color, h->color + 3);
            }
        } else {
            s->others++;
            s->box_layer = h->layer;
            s->box_color.assign(h->color, h->color + 3);
        }
    }
}

void GiveAnswer(void* text)
{
    ZkAutoAnswer("dialog", (const char*)text);
}

// A typed line, a dialog answer, or a look at the scene.
struct Step {
    const char* line = nullptr;
    const char* answer = nullptr;
    Scene* look = nullptr;
};
Step Type(const char* l) { return Step{l, nullptr, nullptr}; }
Step Answer(const char* a) { return Step{nullptr, a, nullptr}; }
Step Look(Scene* s) { return Step{nullptr, nullptr, s}; }

// Plays the steps after "box 0,0,0 1,2,0 3", then "Exit" without saving;
// the console output.
std::string Play(const std::vector<Step>& steps)
{
    zktest::Session session;
    session.Type("box 0,0,0 1,2,0 3");
    for (const Step& s : steps) {
        if (s.line) session.Type(s.line);
        // An answer is given when the program comes to it, so that a look
        // between two answers sees the dialog's scene.
        if (s.answer) ZkAutoQueueStep(GiveAnswer, (void*)s.answer);
        if (s.look) ZkAutoQueueStep(LookAtScene, s.look);
    }
    ZkAutoAnswer("messagebox", "No");
    return session.Run();
}

int Count(const std::string& out, const std::string& text)
{
    int n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) n++;
    return n;
}

}  // namespace

TEST(MeshScript, OkMeshesOnceAndUndoRemovesTheMesh)
{
    Scene meshed, undone;
    const std::string out =
        Play({Type("All"), Type("Mesh"), Answer("Maximum Angle = 30"), Answer("OK"), Look(&meshed),
              Type("Undo"), Look(&undone)});
    EXPECT_EQ(Count(out, "Generating triangles - please wait.\n"), 1) << out;
    EXPECT_EQ(Count(out, "Created a mesh with "), 1) << out;
    EXPECT_EQ(meshed.meshes, 1);
    EXPECT_EQ(meshed.others, 1);
    EXPECT_GT(meshed.mesh_faces, 11);
    EXPECT_EQ(meshed.mesh_layer, meshed.box_layer);
    EXPECT_EQ(meshed.mesh_color, meshed.box_color);
    EXPECT_EQ(undone.meshes, 0);
    EXPECT_EQ(undone.others, 1);
}

TEST(MeshScript, UnchangedPreviewIsTakenOverByOk)
{
    Scene previewed, meshed;
    const std::string out = Play({Type("All"), Type("Mesh"), Answer("Preview"), Look(&previewed),
                                  Answer("OK"), Look(&meshed)});
    EXPECT_EQ(Count(out, "Generating triangles - please wait.\n"), 1) << out;
    EXPECT_EQ(Count(out, "Created a mesh with "), 1) << out;
    EXPECT_EQ(previewed.meshes, 1);
    EXPECT_EQ(meshed.meshes, 1);
}

TEST(MeshScript, ChangedPreviewIsMeshedAgain)
{
    Scene previewed, meshed;
    const std::string out =
        Play({Type("All"), Type("Mesh"), Answer("Preview"), Look(&previewed),
              Answer("Maximum Angle = 5"), Answer("OK"), Look(&meshed)});
    EXPECT_EQ(Count(out, "Generating triangles - please wait.\n"), 2) << out;
    EXPECT_EQ(previewed.meshes, 1);
    EXPECT_EQ(meshed.meshes, 1);
}

TEST(MeshScript, CancelAndEscLeaveTheSceneAsItWas)
{
    for (const char* leave : {"Cancel", "Esc"}) {
        Scene previewed, after;
        const std::string out = Play({Type("All"), Type("Mesh"), Answer("Preview"),
                                      Look(&previewed), Answer(leave), Look(&after)});
        EXPECT_EQ(previewed.meshes, 1) << leave;
        EXPECT_EQ(after.meshes, 0) << leave;
        EXPECT_EQ(after.others, 1) << leave;
    }
}

// The spins, typed into the program as its dialog lines: the angle stops
// at 180 and at 0, the aspect ratio at 1, the triangle counts step by 100
// and stop at 0. The kept settings last until the program exits and only
// OK changes them: a second Mesh after Cancel opens with the defaults, a
// third after OK with the values OK took.
TEST(MeshScript, SpinsClampAndOkKeepsTheSettings)
{
    zktest::TempDir dir;
    int rc = -1;
    const std::string out = zktest::RunProgram(
        "box 0,0,0 1,2,0 3\nAll\nMesh\n108 = 100\n108 = 100\n111 = -100\n109 = 3\n"
        "110 = -100\n110 = -100\nCancel\n"
        "Mesh\n108 = -100\n108 = -100\n108 = 7\n111 = 3\n109 = 2\nOK\nUndo\n"
        "Mesh\nCancel\nExit\nNo\n",
        dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    const size_t second = out.find("[Create mesh from NURBS object]", out.find("Cancel"));
    const size_t third = out.rfind("[Create mesh from NURBS object]");
    ASSERT_NE(second, std::string::npos) << out;
    ASSERT_NE(third, second) << out;
    const std::string first_dialog = out.substr(0, second);
    const std::string second_dialog = out.substr(second, third - second);
    const std::string third_dialog = out.substr(third);
    for (const char* shown :
         {"> 108 = 100\n  Maximum Angle [101] = 180\n",
          "> 111 = -100\n  Maximum aspect ratio [104] = 1\n",
          "> 109 = 3\n  Minimum number of triangles [102] = 300\n",
          "> 110 = -100\n  Maximum number of triangles [103] = 10000\n",
          "> 110 = -100\n  Maximum number of triangles [103] = 0\n"})
        EXPECT_NE(first_dialog.find(shown), std::string::npos) << shown << first_dialog;
    for (const char* shown :
         {"  Maximum Angle [101] = 20\n", "  Maximum number of triangles [103] = 20000\n",
          ": 108 = -100\n  Maximum Angle [101] = 0\n> 108 = -100\n> 108 = 7\n"
          "  Maximum Angle [101] = 7\n",
          "> 111 = 3\n  Maximum aspect ratio [104] = 4.5\n"})
        EXPECT_NE(second_dialog.find(shown), std::string::npos) << shown << second_dialog;
    for (const char* shown :
         {"  Maximum Angle [101] = 7\n", "  Minimum number of triangles [102] = 200\n",
          "  Maximum number of triangles [103] = 20000\n", "  Maximum aspect ratio [104] = 4.5\n"})
        EXPECT_NE(third_dialog.find(shown), std::string::npos) << shown << third_dialog;
}

// Two faces whose hole touches the border: meshed whole, and the command
// says so once however often it meshes.
TEST(MeshScript, RefusedTrimmingLoopsAreToldOnce)
{
    zktest::Session s;
    s.Step([] {
        for (int k = 0; k < 2; k++)
            ASSERT_EQ(AddToScene(PlaneWithPolygonHole(
                          {{0, .25}, {0, .75}, {.5, .75}, {.5, .25}, {0, .25}})),
                      1);
    });
    s.Type("All");
    s.Type("Mesh");
    ZkAutoQueueStep(GiveAnswer, (void*)"Preview");
    ZkAutoQueueStep(GiveAnswer, (void*)"Maximum Angle = 10");
    ZkAutoQueueStep(GiveAnswer, (void*)"OK");
    ZkAutoAnswer("messagebox", "No");
    const std::string out = s.Run();
    EXPECT_EQ(Count(out, "Created a mesh with "), 4) << out;
    EXPECT_EQ(Count(out, "Mesher ignored a trimming loop of a face.\n"), 1) << out;
}

// The box's mesh written as 3D Studio: assimp reads its triangles.
TEST(MeshScript, MeshWrittenAs3dsReadsBackInAssimp)
{
    if (!zktest::HasAssimp()) GTEST_SKIP() << "assimp-utils is not installed";
    zktest::Session s;
    const std::string path = s.Path("mesh.3ds");
    int faces = -1;
    s.Type("box 0,0,0 1,2,0 3");
    s.Type("All");
    s.Type("Mesh");
    ZkAutoQueueStep(GiveAnswer, (void*)"OK");
    s.Step([&] {
        for (Header* h = FirstHeader; h; h = h->next) {
            const bool mesh = h->class_index == MeshClass;
            h->flags = mesh ? (h->flags | HEADER_SELECTED) : (h->flags & ~HEADER_SELECTED);
            if (mesh) faces = ((MeshObject*)h)->face_count;
        }
        EXPECT_EQ(Write3DSFile(path.c_str(), 1), 1);
    });
    ZkAutoAnswer("messagebox", "No");
    s.Run();
    ASSERT_GT(faces, 0);
    const std::string info = zktest::RunShell("assimp info " + path + " 2>&1");
    const size_t at = info.find("Faces:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + at + 6), faces) << info;
}

// The Mesh command with its dialog's settings (OK at once) on a box less a
// cylinder, a sphere and a tube bounded by one bicubic surface and two
// caps: each mesh, written as STL, is a closed solid for admesh: no edge
// left to fix, nothing disconnected, reversed, backwards or degenerate, one
// part.
TEST(MeshScript, MeshesOfClosedSolidsAreClosedForAdmesh)
{
    if (!zktest::HasAdmesh()) GTEST_SKIP() << "admesh is not installed";
    const struct {
        const char* name;
        NK_SHELL* (*make)();
    } shapes[] = {{"cut", MeshShapeBoxMinusCylinder}, {"ball", MeshShapeSphere}, {"tube", MeshShapeTube}};
    for (const auto& shape : shapes) {
        zktest::Session s;
        const std::string path = s.Path((std::string(shape.name) + ".stl").c_str());
        int faces = -1;
        s.Step([&] { ASSERT_EQ(AddToScene(shape.make()), 1) << shape.name; });
        s.Type("All");
        s.Type("Mesh");
        ZkAutoQueueStep(GiveAnswer, (void*)"OK");
        s.Step([&] {
            for (Header* h = FirstHeader; h; h = h->next) {
                if (h->class_index != MeshClass) continue;
                const MeshObject* m = (const MeshObject*)h;
                faces = m->face_count;
                std::vector<std::array<const double*, 3>> triangles;
                for (size_t f = 0; f < size_t(m->face_count); f++) {
                    const int32_t* c = m->faces + 3 * f;
                    triangles.push_back({m->points + 3 * size_t(c[0]), m->points + 3 * size_t(c[1]),
                                         m->points + 3 * size_t(c[2])});
                }
                zktest::WriteAsciiStl(triangles, path);
            }
        });
        ZkAutoAnswer("messagebox", "No");
        s.Run();
        ASSERT_GT(faces, 0) << shape.name;
        const std::string out = zktest::RunShell("admesh " + path + " 2>&1");
        EXPECT_EQ(zktest::PeerNumber(out, "Number of facets"), faces) << out;
        for (const char* zero : {"Edges fixed", "Facets added", "Total disconnected facets",
                                 "Facets reversed", "Backwards edges", "Degenerate facets"})
            EXPECT_EQ(zktest::PeerNumber(out, zero), 0) << shape.name << " " << zero << "\n" << out;
        EXPECT_EQ(zktest::PeerNumber(out, "Number of parts"), 1) << shape.name << "\n" << out;
    }
}

TEST(MeshScript, CurvesAloneOpenNoDialog)
{
    Scene after;
    const std::string out =
        Play({Type("Undo"), Type("Line 0,0,0 1,0,0"), Type("All"), Type("Mesh"), Look(&after)});
    EXPECT_EQ(out.find("[Create mesh from NURBS object]"), std::string::npos) << out;
    EXPECT_EQ(after.meshes, 0);
}

}  // namespace mesh_script_test
