// The old mesher typed into the program: "oldmeshoptions" asks its two
// limits with the kept values as defaults, "oldmesh" turns the selected
// sphere into one Mesh object with the pipeline's console lines, and one
// Undo takes the mesh away again.
#include "app/app.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace oldmesh_script_test {

namespace {

// CountObjects adds to these without clearing them first, so each look at the scene needs its own
// fresh Count.
struct Count {
    int nk = 0, mesh = 0, mesh_points = 0;
};

// Queued after the sphere's typed lines, so that the object is in the scene list when this runs.
// The other flag bits are left alone.
void SelectAll(void*)
{
    for (Header* h = FirstHeader; h; h = h->next)
        h->flags |= HEADER_SELECTED;
}

// Objects of other classes are passed over. The call after Undo also clears the modified mark once
// more, just before Exit.
void CountObjects(void* ctx)
{
    Count* c = (Count*)ctx;
    for (Header* h = FirstHeader; h; h = h->next) {
        if (h->class_index == NkObjectClassIndex)
            ++c->nk;
        if (h->class_index == MeshClass)
            ++c->mesh;
    }
    DocumentModified = 0;  // no question about saving at the exit
}

// The multi-line searches need their lines adjacent, so a notice printed between them has to be
// taken out first.
std::string Session(const std::string& out)
{
    static const std::regex pending("[A-Za-z_0-9]+ is not available yet\n");
    return std::regex_replace(out, pending, "");
}

}  // namespace

TEST(OldMeshScript, SelectedSphereBecomesOneMeshAndUndoRemovesIt)
{
    zktest::TempDir dir;
    Count after_mesh, after_undo;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoTypeLine("Sphere");
    ZkAutoTypeLine("0,0,0");
    ZkAutoTypeLine("10");
    ZkAutoQueueStep(SelectAll, nullptr);
    ZkAutoTypeLine("oldmeshoptions");
    ZkAutoTypeLine("0.05");
    ZkAutoTypeLine("");
    // This second pass answers both questions with empty lines, so its prompts must show <0.05>
    // and <0>, the values kept from the first.
    ZkAutoTypeLine("oldmeshoptions");
    ZkAutoTypeLine("");
    ZkAutoTypeLine("");
    ZkAutoTypeLine("oldmesh");
    ZkAutoQueueStep(CountObjects, &after_mesh);
    ZkAutoTypeLine("Undo");
    ZkAutoQueueStep(CountObjects, &after_undo);
    ZkAutoTypeLine("Exit");
    const int rc = zktest::RunWinMainInProcess();
    const std::string out = Session(ZkAutoTakeConsoleOutput());
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ZkAutoFailureCount(), 0);

    EXPECT_NE(out.find("Command: oldmeshoptions\n"
                       "Maximum edge height / (chord length) <0.03>: 0.05\n"
                       "Maximium edge chord length <0>: \n"
                       "Command: oldmeshoptions\n"
                       "Maximum edge height / (chord length) <0.05>: \n"
                       "Maximium edge chord length <0>: \n"),
              std::string::npos)
        << out;
    // A single search over these lines also demands that nothing else is printed between them. The
    // 0.05 after chr shows that the typed limit reached the mesher, and the text stops before the
    // counts, which the pattern below reads.
    const std::string lines = "Command: oldmesh\n"
                              "Before MeshNkObject\n"
                              "before mesh chr = 0.05 edge_length = 0 \n"
                              "before crude tesselation\n"
                              "after crude tesselation\n"
                              "Before nk_refine_mesh\n"
                              "After nk_refine_mesh\n"
                              "after mesh\n"
                              "After MeshNkObject\n"
                              "Created a mesh with ";
    EXPECT_NE(out.find(lines), std::string::npos) << out;
    static const std::regex created("Created a mesh with ([0-9]+) points  ([0-9]+) faces\n");
    std::smatch m;
    // Ends the test when nothing matches, since stoi would throw on the empty groups.
    ASSERT_TRUE(std::regex_search(out, m, created)) << out;
    EXPECT_GT(std::stoi(m[1]), 10);
    EXPECT_GT(std::stoi(m[2]), 10);
    // Meshing adds the Mesh object beside the sphere instead of replacing it, so nk is 1 both
    // before and after Undo.
    EXPECT_EQ(after_mesh.nk, 1);
    EXPECT_EQ(after_mesh.mesh, 1);
    EXPECT_EQ(after_undo.nk, 1);
    EXPECT_EQ(after_undo.mesh, 0);
}

}  // namespace oldmesh_script_test
