// "writeOBJFile" typed into the program: two free faces picked in the
// viewports, Enter, the file named in the save dialog; the file holds both
// faces with their own trimming loops, numbered 1 and 2 across the file,
// and the first face's control points. A cancelled save writes nothing.
#include "app/app.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace obj_script_test {

namespace {

// Square A in z = 0 over [0,2] x [0,1]; square B in x = 2 over y, z in [0,1].
void AddTwoFaces(void*)
{
    const double A0[3] = {0, 0, 0}, A1[3] = {2, 0, 0}, A2[3] = {2, 1, 0}, A3[3] = {0, 1, 0};
    const double B0[3] = {2, 0, 0}, B1[3] = {2, 1, 0}, B2[3] = {2, 1, 1}, B3[3] = {2, 0, 1};
    AddToScene(nk_srf_to_face(nk_srf_4pt(A0, A1, A2, A3)));
    AddToScene(nk_srf_to_face(nk_srf_4pt(B0, B1, B2, B3)));
    RegenAllViewports();
}

void ClickA(void*)
{
    const double p[3] = {0.5, 0.5, 0};
    ASSERT_TRUE(zktest::ClickInViewport("Top", p));
}

void ClickB(void*)
{
    const double p[3] = {2, 0.5, 0.5};
    ASSERT_TRUE(zktest::ClickInViewport("Perspective", p));
}

void Saved(void*)
{
    DocumentModified = 0;
}

// Runs the program on the two faces, picks both, and answers the save
// dialog with `file` ("cancel" cancels it).
std::string PickAndSave(const std::string& file)
{
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    ZkAutoQueueStep(AddTwoFaces, nullptr);
    ZkAutoTypeLine("writeOBJFile");
    ZkAutoQueueStep(ClickA, nullptr);
    ZkAutoQueueStep(ClickB, nullptr);
    ZkAutoAnswer("file", file.c_str());
    ZkAutoTypeLine("");
    ZkAutoQueueStep(Saved, nullptr);
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    std::string out = ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    return out;
}

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

int Count(const std::vector<std::string>& lines, const std::string& prefix)
{
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace

TEST(ObjScript, TwoPickedFacesWritten)
{
    zktest::TempDir out_dir;
    const std::string path = out_dir.path + "/faces.obj";
    const std::string out = PickAndSave(path);
    EXPECT_NE(out.find("Wrote 2 faces to " + path + ".\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("*Cancel*"), std::string::npos) << out;

    const std::vector<std::string> lines = Lines(path);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Count(lines, "surf "), 2);
    EXPECT_EQ(Count(lines, "curv2 "), 2);
    EXPECT_EQ(Count(lines, "end"), 4);
    // The loops are numbered across the file: the second face trims with 2.
    std::vector<std::string> trims;
    for (const std::string& l : lines)
        if (l.rfind("trim ", 0) == 0) trims.push_back(l.substr(l.rfind(' ') + 1));
    EXPECT_EQ(trims, (std::vector<std::string>{"1", "2"}));
    // Each bilinear face has four control points; A's four corners are there.
    EXPECT_EQ(Count(lines, "v "), 8);
    for (const char* corner : {"v 0.000000 0.000000 0.000000", "v 2.000000 0.000000 0.000000",
                               "v 2.000000 1.000000 0.000000", "v 0.000000 1.000000 0.000000",
                               "v 2.000000 1.000000 1.000000", "v 2.000000 0.000000 1.000000"})
        EXPECT_GE(Count(lines, corner), 1) << corner;
}

TEST(ObjScript, CancelledSaveWritesNothing)
{
    const std::string out = PickAndSave("cancel");
    EXPECT_NE(out.find("*Cancel*"), std::string::npos) << out;
    EXPECT_EQ(out.find("Wrote "), std::string::npos) << out;
}

}  // namespace obj_script_test
