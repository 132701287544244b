// The boolean commands typed into the program with clicks on the solids in
// the Top viewport: their prompts, a second pick of the same solid, Esc,
// and the failure message that leaves the scene as it was.
#include "app/app.h"
#include "gi/gi.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "src/nk/nkapi.h"
#include "support/closed_profile.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace boolean_script_test {

namespace {

struct Click {
    double world[3];
    const char* view = "Top";
};

void ClickAt(void* ctx)
{
    ASSERT_TRUE(zktest::ClickInViewport(((Click*)ctx)->view, ((Click*)ctx)->world));
}

// The boxes of the shells in the scene, newest first.
std::vector<std::array<double, 6>> Shells;
void LookAtScene(void*)
{
    Shells.clear();
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        const NK_MMBOX* b = ob && nk_ob_rec(ob) == NK_SHELL_ID ? nk_ob_box(ob) : nullptr;
        if (b) Shells.push_back({b->min[0], b->min[1], b->min[2], b->max[0], b->max[1], b->max[2]});
    }
    DocumentModified = 0;
}

// The second box, corner and sizes: [0.5,1.5]^3 unless a test sets it
// (typed corners lie on the construction plane).
double SecondBox[6] = {0.5, 0.5, 0.5, 1, 1, 1};
void AddSmallBox(void*)
{
    AddToScene(nk_sh_box_solid(SecondBox, SecondBox + 3));
    RegenAllViewports();
}

// The box [0,2]^3 typed first and, per the argument, [0.5,1.5]^3 inside
// it or [5,7] x [0,2] x [0,2] beside it. Then the command with its steps
// (NULL: a click on the next solid given; text: a typed line). Returns the
// console from the command on.
struct Step {
    const Click* click;
    const char* line;
    std::vector<const char*> dialog = {};  // answers to the choice among picked objects
};
// Queues the command with its steps (clicks or typed lines).
void QueueCommand(const char* command, const std::vector<Step>& steps)
{
    ZkAutoTypeLine(command);
    for (const Step& s : steps) {
        for (const char* a : s.dialog) ZkAutoAnswer("dialog", a);
        if (s.click)
            ZkAutoQueueStep(ClickAt, (void*)s.click);
        else
            ZkAutoTypeLine(s.line);
    }
}

std::string Play(bool nested, const char* command, std::vector<Step> steps)
{
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    for (const char* l : {"Box", "0,0,0", "2,2,0", "2"}) ZkAutoTypeLine(l);
    if (nested)
        ZkAutoQueueStep(AddSmallBox, nullptr);
    else
        for (const char* l : {"Box", "5,0,0", "7,2,0", "2"}) ZkAutoTypeLine(l);
    QueueCommand(command, steps);
    ZkAutoQueueStep(LookAtScene, nullptr);
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    static const std::regex pending("[A-Za-z_0-9]+ is not available yet\n");
    std::string out = std::regex_replace(ZkAutoTakeConsoleOutput(), pending, "");
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
    const size_t at = out.find(std::string("Command: ") + command);
    return at == std::string::npos ? out : out.substr(at);
}

// Points on the top edges x = const of the boxes, apart in the Top view.
const Click Large = {{0, 1, 2}};
const Click Small = {{1.5, 1, 1.5}};
const Click Beside = {{7, 1, 2}};

}  // namespace

TEST(BooleanScript, SamePickTwiceAsksAgain)
{
    const std::string out = Play(true, "bu", {{&Large, nullptr}, {&Large, nullptr}, {nullptr, "!"}});
    const size_t first = out.find("Select first object");
    const size_t again = out.find("You already selected this object.\n");
    ASSERT_NE(first, std::string::npos) << out;
    ASSERT_NE(again, std::string::npos) << out;
    EXPECT_LT(out.find("Select second object"), again) << out;
    EXPECT_NE(out.find("Select second object", again), std::string::npos) << out;
    EXPECT_NE(out.find("*Cancel*", again), std::string::npos) << out;
    EXPECT_EQ(Shells.size(), 2u);
}

TEST(BooleanScript, EscapeAtTheFirstPromptChangesNothing)
{
    const std::string out = Play(false, "bd", {{nullptr, "!"}});
    EXPECT_NE(out.find("Select first object"), std::string::npos) << out;
    EXPECT_NE(out.find("*Cancel*"), std::string::npos) << out;
    EXPECT_EQ(Shells.size(), 2u);
}

// Boxes apart: no command makes a solid of them. Each prints its message
// (two spaces after the first sentence) and "*Cancel*"; both boxes stay.
TEST(BooleanScript, SeparateBoxesFailWithTheCommandsMessage)
{
    struct Case {
        const char* command;
        const char* first;
        const char* second;
        const char* message;
    } cases[] = {
        {"bu", "Select first object", "Select second object",
         "Unable to perform boolean union.  Slightly move one object and try again.\n"},
        {"bi", "Select first object", "Select second object",
         "Unable to perform boolean intersection.  Slightly move one object and try again.\n"},
        {"bd", "Select first object", "Select object to subtract",
         "Unable to perform boolean difference.  Slightly move one object and try again.\n"},
        {"bt", "Select object to trim", "Select trimming object",
         "Unable to perform boolean trim.  Try using kmtrim.\n"},
    };
    for (const Case& c : cases) {
        const std::string out = Play(false, c.command, {{&Large, nullptr}, {&Beside, nullptr}});
        const size_t p1 = out.find(c.first), p2 = out.find(c.second);
        const size_t m = out.find(c.message);
        ASSERT_NE(p1, std::string::npos) << c.command << out;
        ASSERT_NE(p2, std::string::npos) << c.command << out;
        ASSERT_NE(m, std::string::npos) << c.command << out;
        EXPECT_LT(p1, p2);
        EXPECT_LT(p2, m);
        EXPECT_NE(out.find("*Cancel*", m), std::string::npos) << c.command << out;
        EXPECT_EQ(Shells.size(), 2u) << c.command;
    }
}

// A box inside a box: the difference would be a solid with a cavity, which
// the command refuses.
TEST(BooleanScript, DifferenceWithTheSecondInsideIsRefused)
{
    const std::string out = Play(true, "bd", {{&Large, nullptr}, {&Small, nullptr, {"OK"}}});
    const size_t m = out.find(
        "Unable to perform boolean difference.  Slightly move one object and try again.\n");
    ASSERT_NE(m, std::string::npos) << out;
    EXPECT_NE(out.find("*Cancel*", m), std::string::npos) << out;
    EXPECT_EQ(Shells.size(), 2u);
}

// These need the kernel's shell booleans (the containment fallback runs
// after the kernel answers that the shells do not meet).
TEST(BooleanScript, UnionAndIntersectionOfNestedBoxes)
{
    Play(true, "bu", {{&Large, nullptr}, {&Small, nullptr, {"OK"}}});
    ASSERT_EQ(Shells.size(), 1u);
    const std::array<double, 6> large = {0, 0, 0, 2, 2, 2}, small = {0.5, 0.5, 0.5, 1.5, 1.5, 1.5};
    for (int k = 0; k < 6; k++) EXPECT_NEAR(Shells[0][k], large[k], 1e-12) << k;
    Play(true, "bi", {{&Large, nullptr}, {&Small, nullptr, {"OK"}}});
    ASSERT_EQ(Shells.size(), 1u);
    for (int k = 0; k < 6; k++) EXPECT_NEAR(Shells[0][k], small[k], 1e-12) << k;
}

// Boxes sharing face regions. A box standing across the top edge of the
// large one only touches it: the difference is the large box (both picks
// go). A box sunk into the large one's top, its top face in the large
// one's, lies inside it: the union is the large box.
TEST(BooleanScript, BoxesSharingFaceRegions)
{
    const std::array<double, 6> large = {0, 0, 0, 2, 2, 2};
    const double across[6] = {1, 0.5, 2, 2, 1, 1};
    std::copy(across, across + 6, SecondBox);
    const Click acrossEdge = {{3, 1, 3}};
    std::string out = Play(true, "bd", {{&Large, nullptr}, {&acrossEdge, nullptr}});
    EXPECT_EQ(out.find("Unable to perform"), std::string::npos) << out;
    ASSERT_EQ(Shells.size(), 1u) << out;
    for (int k = 0; k < 6; k++) EXPECT_NEAR(Shells[0][k], large[k], 1e-12) << k;
    const double sunk[6] = {0.5, 0.5, 1, 1, 1, 1};
    std::copy(sunk, sunk + 6, SecondBox);
    out = Play(true, "bu", {{&Large, nullptr}, {&Small, nullptr, {"OK"}}});
    EXPECT_EQ(out.find("Unable to perform"), std::string::npos) << out;
    ASSERT_EQ(Shells.size(), 1u) << out;
    for (int k = 0; k < 6; k++) EXPECT_NEAR(Shells[0][k], large[k], 1e-12) << k;
    const double cube[6] = {0.5, 0.5, 0.5, 1, 1, 1};
    std::copy(cube, cube + 6, SecondBox);
}

TEST(BooleanScript, TrimDeletesOnlyTheObjectToTrim)
{
    // The small box trimmed by the large one: the large box stays.
    Play(true, "bt", {{&Small, nullptr, {"OK"}}, {&Large, nullptr}});
    ASSERT_EQ(Shells.size(), 2u);
    bool large_stays = false;
    for (const auto& b : Shells) large_stays = large_stays || (b[0] == 0 && b[3] == 2);
    EXPECT_TRUE(large_stays);
}

namespace {

// What the scene holds at one moment: each shell's box, outer flag, check
// and volume (the mass integration of the "volume" command at 1e-7).
struct Solid {
    std::array<double, 6> box;
    int outer, check;
    double volume;
};
void LookAtSolids(void* ctx)
{
    std::vector<Solid>* out = (std::vector<Solid>*)ctx;
    out->clear();
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        if (!ob || nk_ob_rec(ob) != NK_SHELL_ID) continue;
        NK_SHELL* sh = (NK_SHELL*)ob;
        const NK_MMBOX* b = nk_ob_box(ob);
        Solid s = {{b->min[0], b->min[1], b->min[2], b->max[0], b->max[1], b->max[2]},
                   sh->outer, nk_check(ob), 0};
        NK_PART part = {};
        part.rec = NK_PART_ID;
        part.next = part.prev = &part;
        part.oshell = sh;
        double c[3], cerr, verr;
        if (GI_VolumeCentroid(&part, 1e-7, c, &s.volume, &cerr, &verr) == 2) s.volume = -1;
        out->push_back(s);
    }
}

struct Pair {
    const char* name;
    std::vector<const char*> first;   // the typed lines making the first solid
    Click pick1;                      // a point on the first solid's edges
    std::vector<const char*> second;  // the typed lines making the second solid
    Click pick2;                      // a point on the second solid's edges
    double volume[3];                 // bu, bd, bi
    double rel;                       // relative tolerance of the volumes
    double first_volume;              // the first solid's volume
    double sum_rel;                   // of bd + bi against it
};

// "Box" 0,0,0 / 2,2,0 / 2 with a second solid, the box picked on its edge
// x = 0 of the top face; and two crossing cylinders.
const std::vector<const char*> Box2 = {"Box", "0,0,0", "2,2,0", "2"};
const Click BoxEdge = {{0, 1, 2}};
const Pair Pairs[] = {
    // Sphere of two faces: its seam passes through centre + 0.8 (1, -1, 0) / sqrt 2.
    {"box, sphere",
     Box2,
     BoxEdge,
     {"Sphere", "2.3,1,1", "0.8"},
     {{2.3 + 0.4 * M_SQRT2, 1 - 0.4 * M_SQRT2, 1}},
     {9.6472417, 7.5025812, 0.4974188},
     1e-6,
     8,
     1e-6},
    {"box, cylinder",
     Box2,
     BoxEdge,
     {"Cylinder", "1,1,-1", "0.5", "1,1,3"},
     {{1.2, 1, 3}, "Front"},  // the top circle, above the box
     {8 + M_PI / 2, 8 - M_PI / 2, M_PI / 2},
     1e-6,
     8,
     1e-6},
    // Picked on the first's seam (y = 0, z = 1) and on the second's far
    // end circle, both apart from the other in the Top view.
    {"cylinders",
     {"Cylinder", "-2,0,0", "1", "2,0,0"},
     {{-1.5, 0, 1}},
     {"Cylinder", "0,-2,0", "0.6", "0,2,0"},
     {{0.3, 2, 0.3 * 1.7320508075688772}},
     {14.9353014, 10.4114080, 2.1549626},
     1e-6,
     4 * M_PI,
     1e-6},
    // A box over the first's corner column, sharing its bottom and top
    // planes with agreeing normals: picked on its far top edge x = 3.
    {"boxes sharing planes",
     Box2,
     BoxEdge,
     {"Box", "1,1,0", "3,3,0", "2"},
     {{3, 2, 2}},
     {14, 6, 2},
     1e-9,
     8,
     1e-9},
    // A truncated cone r = z (1 <= z <= 3) about a cylinder of radius 2
    // from z = 0 to 4: they meet in the circle z = 2, where both seams
    // cross. The cone is picked on its top circle, the cylinder on its
    // bottom circle in the Front view.
    {"truncated cone, cylinder",
     {"TCone", "0,0,1", "1", "3", "0,0,3"},
     {{-3, 0, 3}},
     {"Cylinder", "0,0,0", "2", "0,0,4"},
     {{-1.5, 0, 0}, "Front"},
     {55 * M_PI / 3, 7 * M_PI / 3, 19 * M_PI / 3},
     1e-6,
     26 * M_PI / 3,
     1e-6},
    // The unit sphere of two faces and the box z >= 0 over it: the plane
    // z = 0 crosses the sphere's seam at four joints of its pieces.
    {"sphere, box over its upper half",
     {"Sphere", "0,0,0", "1"},
     {{M_SQRT1_2, -M_SQRT1_2, 0}},
     {"Box", "-2,-2,0", "2,2,0", "2"},
     {{-2, 0, 2}},
     {32 + 2 * M_PI / 3, 2 * M_PI / 3, 2 * M_PI / 3},
     1e-6,
     4 * M_PI / 3,
     1e-6},

    // A slab through the first's side x = 2, sharing four of its planes
    // (their edges lying on each other), and a slot through the same side
    // sharing the bottom and top planes: both picked on the far top edge.
    {"slab through a side",
     Box2,
     BoxEdge,
     {"Box", "1,0,0", "3,2,0", "2"},
     {{3, 1, 2}},
     {12, 4, 4},
     1e-9,
     8,
     1e-9},
    {"slot through a side",
     Box2,
     BoxEdge,
     {"Box", "1,0.5,0", "3,1.5,0", "2"},
     {{3, 1, 2}},
     {10, 6, 2},
     1e-9,
     8,
     1e-9},

    // Two unit spheres of two faces, centres 1 apart: the lens between
    // them has the volume 5 pi / 12. Each is picked on its seam where the
    // other's seam is far in the Top view: the first on its arc over
    // x < 0, the second at the seam's corner (1/2, -1/2) sqrt 2 off its
    // centre.
    {"two spheres",
     {"Sphere", "0,0,0", "1"},
     {{-M_SQRT1_2, 0, M_SQRT1_2}},
     {"Sphere", "1,0,0", "1"},
     {{1 + M_SQRT1_2, -M_SQRT1_2, 0}},
     {9 * M_PI / 4, 11 * M_PI / 12, 5 * M_PI / 12},
     1e-6,
     4 * M_PI / 3,
     1e-6},
    // A sphere of radius sqrt(13) / 4 about (0, 0, 1) and the cylinder of
    // radius 3 / 4 from z = 0 to 2 about the same axis: they meet in the
    // circles z = 1/2 and 3/2, where the sphere's two caps stick out of
    // the cylinder's side (together pi / 6). The sphere is picked at the
    // end of its seam, the cylinder on its bottom circle in the Front view.
    {"sphere, cylinder about its axis",
     {"Sphere", "0,0,1", "0.9013878188659973"},
     {{0.9013878188659973 * M_SQRT1_2, -0.9013878188659973 * M_SQRT1_2, 1}},
     {"Cylinder", "0,0,0", "0.75", "0,0,2"},
     {{-0.6, 0, 0}, "Front"},
     {4 * M_PI * 0.8125 * 0.9013878188659973 / 3 + 9 * M_PI / 8 - 2.544177353335174, M_PI / 6,
      2.544177353335174},
     1e-6,
     4 * M_PI * 0.8125 * 0.9013878188659973 / 3,
     1e-6},
    // The truncated cone r = 1 + z (0 <= z <= 2) and the cylinder of
    // radius 2 from z = 0 to 3 standing on one plane: the cone's bottom cap
    // lies in the cylinder's. The cone is picked on its top circle, the
    // cylinder on its top circle in the Front view.
    {"truncated cone, cylinder on one plane",
     {"TCone", "0,0,0", "1", "3", "0,0,2"},
     {{-3, 0, 2}},
     {"Cylinder", "0,0,0", "2", "0,0,3"},
     {{-1.5, 0, 3}, "Front"},
     {43 * M_PI / 3, 7 * M_PI / 3, 19 * M_PI / 3},
     1e-6,
     26 * M_PI / 3,
     1e-6},
    // The cylinder of radius 1 from z = 0 to 2 and the one of radius 1.5
    // about (1, 0.3) from z = 0 to 3: their bottom circles cross, each
    // through the other's seam point. The common part is the lens of the
    // two disks, of area 2.2425138407338645, over the height 2. Each is
    // picked on its top circle where the other is far.
    {"cylinders, cap circles crossing",
     {"Cylinder", "0,0,0", "1", "0,0,2"},
     {{-1, 0, 2}},
     {"Cylinder", "1,0.3,0", "1.5", "1,0.3,3"},
     {{2.5, 0.3, 3}},
     {8.75 * M_PI - 4.485027681467729, 2 * M_PI - 4.485027681467729, 4.485027681467729},
     1e-6,
     2 * M_PI,
     1e-6},
    // The slanted capsule: the cylinder of radius 1 and length 2 from the
    // origin along (1, 1, 1) and the ball of radius 1 about its far end,
    // its poles along z as typed: the ball touches the side along the end
    // circle, where the cap's plane cuts it in half. The cylinder is picked
    // on its bottom circle where it leans away from the ball, the ball on
    // its seam beyond the cylinder's end in the Top view.
    {"slanted capsule",
     {"Cylinder", "0,0,0", "1", "1.1547005383792515,1.1547005383792515,1.1547005383792515"},
     {{-0.4082482904638631, -0.4082482904638631, 0.8164965809277261}},
     {"Sphere", "1.1547005383792515,1.1547005383792515,1.1547005383792515", "1"},
     {{1.1547005383792515 + M_SQRT1_2, 1.1547005383792515 + M_SQRT1_2, 1.1547005383792515}},
     {8 * M_PI / 3, 4 * M_PI / 3, 2 * M_PI / 3},
     1e-6,
     2 * M_PI,
     1e-6},
};

// Each of "bu", "bd" (the first minus the second) and "bi" leaves one
// closed solid that checks out, with the volume of the closed forms within
// 1e-6. After "bu": "volume" prints it within 0.1 %; "Undo" brings back
// both operands without the result, "Redo" the result; "SaveAs", "New" and
// "Open" give the same solid back.
void ExpectVolumes(const Pair& p)
{
    const char* commands[3] = {"bu", "bd", "bi"};
    double volumes[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        zktest::TempDir dir;
        const std::string model = dir.path + "/bool.3dm";
        ZkAutoReset();
        ZkSetProgramFolder(dir.path.c_str());
        for (const char* l : p.first) ZkAutoTypeLine(l);
        for (const char* l : p.second) ZkAutoTypeLine(l);
        std::vector<Solid> before, after, undone, redone, renewed, reopened;
        ZkAutoQueueStep(LookAtSolids, &before);
        QueueCommand(commands[k], {{&p.pick1, nullptr}, {&p.pick2, nullptr}});
        ZkAutoQueueStep(LookAtSolids, &after);
        if (k == 0) {
            // "volume" of the union as typed, without a centroid point
            // (which Undo would take first).
            QueueCommand("volume", {{nullptr, "Nocentroid"}, {&p.pick1, nullptr}});
            ZkAutoTypeLine("Undo");
            ZkAutoQueueStep(LookAtSolids, &undone);
            ZkAutoTypeLine("Redo");
            ZkAutoQueueStep(LookAtSolids, &redone);
            ZkAutoAnswer("file", model.c_str());
            ZkAutoTypeLine("SaveAs");
            ZkAutoTypeLine("New");
            ZkAutoQueueStep(LookAtSolids, &renewed);
            ZkAutoAnswer("file", model.c_str());
            ZkAutoTypeLine("Open");
            ZkAutoQueueStep(LookAtSolids, &reopened);
        } else {
            ZkAutoAnswer("messagebox", "No");  // the changed model is not saved
        }
        ZkAutoTypeLine("Exit");
        EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
        const std::string out = ZkAutoTakeConsoleOutput();
        ZkSetProgramFolder(nullptr);
        const std::string what = std::string(p.name) + " " + commands[k];
        ASSERT_EQ(before.size(), 2u) << what << out;
        ASSERT_EQ(after.size(), 1u) << what << out;
        EXPECT_EQ(after[0].outer, 1) << what;
        EXPECT_EQ(after[0].check, 0) << what;
        EXPECT_NEAR(after[0].volume, p.volume[k], p.rel * p.volume[k]) << what;
        volumes[k] = after[0].volume;
        if (k != 0) continue;
        const size_t at = out.find("Volume:   ");
        ASSERT_NE(at, std::string::npos) << what << out;
        EXPECT_NEAR(std::strtod(out.c_str() + at + 10, nullptr), p.volume[0], 1e-3 * p.volume[0]) << what;
        ASSERT_EQ(undone.size(), 2u) << what << out;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(undone[i].box, before[i].box) << what;
            EXPECT_EQ(undone[i].volume, before[i].volume) << what;
        }
        ASSERT_EQ(redone.size(), 1u) << what << out;
        EXPECT_EQ(redone[0].volume, after[0].volume) << what;
        EXPECT_TRUE(renewed.empty()) << what << out;
        ASSERT_EQ(reopened.size(), 1u) << what << out;
        EXPECT_EQ(reopened[0].box, after[0].box) << what;
        EXPECT_EQ(reopened[0].outer, 1) << what;
        EXPECT_NEAR(reopened[0].volume, after[0].volume, 1e-9 * after[0].volume) << what;
    }
    // "bd" and "bi" share their new faces: together they make the first.
    EXPECT_NEAR(volumes[1] + volumes[2], p.first_volume, p.sum_rel * p.first_volume) << p.name;
}

}  // namespace

TEST(BooleanScript, VolumesOfBoxAndSphere)
{
    ExpectVolumes(Pairs[0]);
}

TEST(BooleanScript, VolumesOfBoxAndCylinder)
{
    ExpectVolumes(Pairs[1]);
}

TEST(BooleanScript, VolumesOfCrossingCylinders)
{
    ExpectVolumes(Pairs[2]);
}

TEST(BooleanScript, VolumesOfBoxesSharingPlanes)
{
    ExpectVolumes(Pairs[3]);
}

TEST(BooleanScript, VolumesOfTruncatedConeAndCylinder)
{
    ExpectVolumes(Pairs[4]);
}

TEST(BooleanScript, VolumesOfSphereAndBoxOverItsUpperHalf)
{
    ExpectVolumes(Pairs[5]);
}

TEST(BooleanScript, VolumesOfASlabAndASlotThroughASide)
{
    ExpectVolumes(Pairs[6]);
    ExpectVolumes(Pairs[7]);
}

TEST(BooleanScript, VolumesOfTwoSpheres)
{
    ExpectVolumes(Pairs[8]);
}

TEST(BooleanScript, VolumesOfSphereAndCylinderAboutOneAxis)
{
    ExpectVolumes(Pairs[9]);
}

TEST(BooleanScript, VolumesOfTruncatedConeAndCylinderOnOnePlane)
{
    ExpectVolumes(Pairs[10]);
}

TEST(BooleanScript, VolumesOfCylindersWithCrossingCaps)
{
    ExpectVolumes(Pairs[11]);
}

TEST(BooleanScript, VolumesOfASlantedCapsule)
{
    ExpectVolumes(Pairs[12]);
}

}  // namespace boolean_script_test

namespace boolean_script_test {

// A cylinder of radius 0.5 and length 4 lying on the box's top face along
// y: the solids only touch along a line. The union is one solid holding
// both (volume 8 + pi, the box of both); the difference is the box (both
// picks go, as for boxes that touch). The intersection has no solid to
// give: it prints its message and "*Cancel*", both solids stay as they
// were.
TEST(BooleanScript, CylinderLyingOnABoxOnlyTouchesIt)
{
    struct Case {
        const char* command;
        const char* message;
        double volume;
    } cases[] = {
        {"bu", nullptr, 8 + std::acos(-1.0)},
        {"bi", "Unable to perform boolean intersection.  Slightly move one object and try again.\n", 0},
        {"bd", nullptr, 8},
    };
    // The box on its edge x = 0, the cylinder on its far end circle.
    const Click cylEnd = {{1.5, 3, 2.5}};
    for (const Case& c : cases) {
        zktest::TempDir dir;
        ZkAutoReset();
        ZkSetProgramFolder(dir.path.c_str());
        for (const char* l : Box2) ZkAutoTypeLine(l);
        for (const char* l : {"Cylinder", "1,-1,2.5", "0.5", "1,3,2.5"}) ZkAutoTypeLine(l);
        std::vector<Solid> before, after;
        ZkAutoQueueStep(LookAtSolids, &before);
        QueueCommand(c.command, {{&BoxEdge, nullptr}, {&cylEnd, nullptr}});
        ZkAutoQueueStep(LookAtSolids, &after);
        ZkAutoAnswer("messagebox", "No");
        ZkAutoTypeLine("Exit");
        EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
        const std::string out = ZkAutoTakeConsoleOutput();
        ZkSetProgramFolder(nullptr);
        ASSERT_EQ(before.size(), 2u) << c.command << out;
        if (!c.message) {
            EXPECT_EQ(out.find("Unable to perform"), std::string::npos) << c.command << out;
            ASSERT_EQ(after.size(), 1u) << c.command << out;
            EXPECT_EQ(after[0].check, 0) << c.command;
            EXPECT_NEAR(after[0].volume, c.volume, 1e-6 * c.volume) << c.command;
            if (c.volume == 8) {
                const Solid& box = before[0].volume > before[1].volume ? before[0] : before[1];
                EXPECT_EQ(after[0].box, box.box) << c.command;
            } else {
                for (int k = 0; k < 6; ++k)
                    EXPECT_EQ(after[0].box[k], k < 3 ? std::min(before[0].box[k], before[1].box[k])
                                                     : std::max(before[0].box[k], before[1].box[k]))
                        << c.command << " " << k;
            }
            continue;
        }
        const size_t m = out.find(c.message);
        ASSERT_NE(m, std::string::npos) << c.command << out;
        EXPECT_NE(out.find("*Cancel*", m), std::string::npos) << c.command << out;
        ASSERT_EQ(before.size(), 2u) << c.command << out;
        ASSERT_EQ(after.size(), 2u) << c.command << out;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(after[i].box, before[i].box) << c.command;
            EXPECT_EQ(after[i].volume, before[i].volume) << c.command;
        }
    }
}

}  // namespace boolean_script_test

namespace boolean_script_test {

// A five-pointed star typed into "Curve" through its ten points and closed
// on its first (a corner there, where the side face's seam runs), "sxtrd"
// 3, and a box 0.8 x 1.5 x 1.5 over the first point: on the top face,
// under the bottom face, or with an edge through the point. The prism's
// volume is 3 times the area the curve encloses, integrated from the
// spline here; a box standing on a cap only touches the prism, so the
// union adds the box's 1.8 and the difference leaves the prism.
TEST(BooleanScript, BoxOverAStarsClosingCorner)
{
    const std::vector<double> star = zktest::Star(5, 3);
    std::vector<std::string> typed;
    std::vector<double> used;  // the points as typed
    zktest::TypedPoints(star, &typed, &used);
    const zktest::Profile profile = zktest::Closed(used, 0, false);
    const double prism = 3 * std::fabs(zktest::GreenArea(profile));
    // A point of the star's edges far from the first point, for its pick.
    const auto mid = deboorref::CurveDerivatives(3, 0, profile.order, profile.count,
                                                 profile.cv.data(), profile.knot.data(), 4.5, 1, 0);
    const Click starEdge = {{mid[0][0], mid[0][1], 3}};
    const double x0 = used[0], y0 = used[1];
    struct Case {
        const char* what;
        double y, z;  // the box's lower y and z: x over x0 - 0.4 .. x0 + 0.4
        const char* command;
        double volume;
    } cases[] = {
        {"on the top face", y0 - 0.75, 3, "bu", prism + 1.8},
        {"on the top face", y0 - 0.75, 3, "bd", prism},
        {"under the bottom face", y0 - 0.75, -1.5, "bd", prism},
        {"on the top face, an edge through the point", y0, 3, "bu", prism + 1.8},
        {"on the top face, an edge through the point", y0, 3, "bd", prism},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.what) + " " + c.command;
        zktest::TempDir dir;
        ZkAutoReset();
        ZkSetProgramFolder(dir.path.c_str());
        ZkAutoTypeLine("Curve");
        for (const std::string& line : typed) ZkAutoTypeLine(line.c_str());
        ZkAutoTypeLine(typed[0].c_str());
        ZkAutoAnswer("messagebox", "No");  // the curve is kept
        ZkAutoTypeLine("sxtrd");
        const Click curve = {{x0, y0, 0}};
        ZkAutoQueueStep(ClickAt, (void*)&curve);
        ZkAutoTypeLine("3");
        char a[64], b[64];
        std::snprintf(a, sizeof a, "%.6f,%.6f,%g", x0 - 0.4, c.y, c.z);
        std::snprintf(b, sizeof b, "%.6f,%.6f,%g", x0 + 0.4, c.y + 1.5, c.z);
        for (const char* l : {"Box", (const char*)a, (const char*)b, "1.5"}) ZkAutoTypeLine(l);
        std::vector<Solid> before, after;
        ZkAutoQueueStep(LookAtSolids, &before);
        const Click boxEdge = {{x0 + 0.4, c.y + 0.7, c.z}};
        QueueCommand(c.command, {{&starEdge, nullptr}, {&boxEdge, nullptr}});
        ZkAutoQueueStep(LookAtSolids, &after);
        ZkAutoQueueStep(LookAtScene, nullptr);  // the model taken as saved
        ZkAutoTypeLine("Exit");
        EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
        const std::string out = ZkAutoTakeConsoleOutput();
        ZkSetProgramFolder(nullptr);
        EXPECT_EQ(ZkAutoFailureCount(), 0) << what << out;
        ASSERT_EQ(before.size(), 2u) << what << out;
        // The box where it was meant to be, the prism of the star's volume.
        const Solid& box = before[0].volume < before[1].volume ? before[0] : before[1];
        const Solid& star_prism = before[0].volume < before[1].volume ? before[1] : before[0];
        const std::array<double, 6> want = {x0 - 0.4, c.y, c.z, x0 + 0.4, c.y + 1.5, c.z + 1.5};
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(box.box[k], want[k], 1e-6) << what << " " << k;
        EXPECT_NEAR(star_prism.volume, prism, 1e-6 * prism) << what;
        EXPECT_EQ(out.find("Unable to perform"), std::string::npos) << what << out;
        ASSERT_EQ(after.size(), 1u) << what << out;
        EXPECT_EQ(after[0].check, 0) << what;
        EXPECT_EQ(after[0].outer, 1) << what;
        EXPECT_NEAR(after[0].volume, c.volume, 1e-6 * c.volume) << what;
    }
}

}  // namespace boolean_script_test
