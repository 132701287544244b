// The digitizer arm under automation: a missing driver, and a simulated
// driver whose updates calibrate the arm and then feed the point input.
#include "app/app.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/arm.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace arm_test {

namespace {

void RegisterDriver()
{
    ASSERT_TRUE(zktest::RegisterArmDriver());
}

struct Press {
    double p[3];
};
// The pedal released and pressed again at a point.
void PressAt(void* ctx)
{
    Press* pr = (Press*)ctx;
    zktest::PostArmUpdate(pr->p[0], pr->p[1], pr->p[2] - 0.5, 0);
    zktest::PostArmUpdate(pr->p[0], pr->p[1], pr->p[2], 1);
}

// A fresh program with the driver: "Mscribe" calibrated by the arm points
// o, x, y and the typed model origin.
void StartCalibrated(const zktest::TempDir& dir, Press* o, Press* x, Press* y, const char* origin)
{
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    RegisterDriver();
    ZkAutoTypeLine("Mscribe");
    ZkAutoQueueStep(PressAt, o);
    ZkAutoQueueStep(PressAt, x);
    ZkAutoQueueStep(PressAt, y);
    ZkAutoTypeLine(origin);
}

double model_point[3] = {0, 0, 0};
void ReadArmPoint(void*)
{
    GetArmPoint(model_point);
}

}  // namespace

TEST(Arm, WithoutDriver) {
    zktest::TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    for (const char* line : {"Mscribe", "MscribeOff", "MscribeSketch", "PauseMscribe", "PauseMscribe", "Exit"})
        ZkAutoTypeLine(line);
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    std::string out = ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_NE(out.find("Command: Mscribe\nUnable to locate armdll32.dll - MicroScribe not activated.\n"
                       "Couldn't find the MicroScribe.\nCommand: MscribeOff\n"
                       "MicroScribe wasn't activated.\nCommand: MscribeSketch\n"
                       "Mscribe isn't activated yet.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("MicroScribe Paused.\nCommand: PauseMscribe\nMicroScribe Resumed.\n"),
              std::string::npos)
        << out;
}

// Calibration O (1,1,1), X (1,3,1), Y (0,1,1) with the model origin
// 10,0,0: the arm's x axis is the model's y ... so (1,4,3) maps to (13,0,2),
// and that point reaches the point input.
TEST(Arm, CalibrationMapsArmPointsIntoTheModel) {
    zktest::TempDir dir;
    static Press o = {{1, 1, 1}}, x = {{1, 3, 1}}, y = {{0, 1, 1}}, p = {{1, 4, 3}};
    StartCalibrated(dir, &o, &x, &y, "10,0,0");
    ZkAutoTypeLine("Point");
    ZkAutoQueueStep(PressAt, &p);
    ZkAutoQueueStep(ReadArmPoint, nullptr);
    ZkAutoTypeLine("MscribeOff");
    ZkAutoAnswer("messagebox", "No");
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    std::string out = ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_NE(out.find("MicroScribe Activated.\nChoose an origin with the MicroScribe.\n"
                       "Choose an x axis point with the MicroScribe.\n"
                       "Choose a y axis point with the MicroScribe.\n"
                       "Choose a point in Zelko to map origin to (enter for world origin): 10,0,0\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("MicroScribe Deactivated.\n"), std::string::npos) << out;
    EXPECT_NEAR(model_point[0], 13, 1e-5);
    EXPECT_NEAR(model_point[1], 0, 1e-5);
    EXPECT_NEAR(model_point[2], 2, 1e-5);
    EXPECT_EQ(zktest::ArmDriverStarts(), 1);
    EXPECT_EQ(zktest::ArmDriverEnds(), 1);
}

namespace {

// One sketch: the updates the driver sends (x, y, z, pedal), then Esc when
// asked; how many objects the scene holds afterwards.
struct Sketch {
    std::vector<std::array<double, 4>> updates;
    bool escape;
    int objects;
};
Sketch* running_sketch = nullptr;

void SendSketch(void*)
{
    for (const auto& u : running_sketch->updates) zktest::PostArmUpdate(u[0], u[1], u[2], (int)u[3]);
    if (running_sketch->escape) ZkAutoKey(VK_ESCAPE, 0);
}

int scene_count = -1;
void CountObjects(void*)
{
    scene_count = 0;
    for (Header* h = FirstHeader; h; h = h->next) scene_count++;
}

}  // namespace

// With the arm calibrated to the world, a sketch with the pedal held makes
// one curve through its points; points closer than 0.1 are skipped, so two
// points are too few; Esc abandons the sketch.
TEST(Arm, SketchMakesACurveWhileThePedalIsHeld) {
    Sketch cases[] = {
        {{{0, 0, 0, 0}, {0, 0, 0, 1}, {0.05, 0, 0, 1}, {1, 0, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}, {3, 0, 0, 0}},
         false, 1},
        {{{0, 0, 0, 1}, {0.05, 0.05, 0, 1}, {1, 0, 0, 1}, {1.05, 0, 0, 1}, {1, 0, 0, 0}}, false, 0},
        {{{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}}, true, 0},
    };
    for (Sketch& sk : cases) {
        zktest::TempDir dir;
        static Press o = {{0, 0, 0}}, x = {{1, 0, 0}}, y = {{0, 1, 0}};
        StartCalibrated(dir, &o, &x, &y, "");  // Enter: the world origin
        ZkAutoTypeLine("MscribeSketch");
        running_sketch = &sk;
        ZkAutoQueueStep(SendSketch, nullptr);
        ZkAutoQueueStep(CountObjects, nullptr);
        ZkAutoTypeLine("Exit");
        if (sk.objects) ZkAutoAnswer("messagebox", "No");
        scene_count = -1;
        EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
        std::string out = ZkAutoTakeConsoleOutput();
        ZkSetProgramFolder(nullptr);
        EXPECT_NE(out.find("Command: MscribeSketch\nPush and hold the pedal to sketch a curve.\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(scene_count, sk.objects) << sk.updates.size();
        EXPECT_EQ(ZkAutoFailureCount(), 0);
    }
}

}  // namespace arm_test
