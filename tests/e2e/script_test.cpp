// Scripts typed into the program headless, compared with the console
// output a user sees.
#include "support/support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <regex>
#include <string>

namespace script_test {

using zktest::ReadFile;
using zktest::RunProgram;
using zktest::TempDir;

// What start-up and shut-down print while services of later subsystems are
// missing ("<name> is not available yet", possibly after a prompt on the
// same line); removed so that the tests compare the session itself.
static std::string Session(const std::string& out)
{
    static const std::regex pending("[A-Za-z_0-9]+ is not available yet\n");
    return std::regex_replace(out, pending, "");
}

TEST(Script, UnknownCommandsAndUndo) {
    TempDir dir;
    int rc = -1;
    std::string out = RunProgram("5\n1,2,3\nUndo\n", dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Session(out),
              "Command: 5\n"
              "Unknown Command: 5\n"
              "Command: 1,2,3\n"
              "Unknown Command: 1,2,3\n"
              "Command: Undo\n"
              "Nothing to undo.\n"
              "Command: ");
    // Shut-down flushed the settings file with the window placement.
    std::string ini = ReadFile(dir.path + "/Zelko.ini");
    EXPECT_NE(ini.find("WindowSize="), std::string::npos) << ini;
    EXPECT_NE(ini.find("WindowMaximized=y"), std::string::npos) << ini;
}

TEST(Script, SettingsAreReadBack) {
    TempDir dir;
    int rc = -1;
    {
        std::string ini = "[Stuff]\nWindowSize=10,20,610,420\nWindowMaximized=n\n";
        FILE* f = fopen((dir.path + "/Zelko.ini").c_str(), "w");
        ASSERT_TRUE(f);
        fputs(ini.c_str(), f);
        fclose(f);
    }
    RunProgram("", dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    std::string ini = ReadFile(dir.path + "/Zelko.ini");
    EXPECT_NE(ini.find("WindowSize=10,20,610,420"), std::string::npos) << ini;
    EXPECT_NE(ini.find("WindowMaximized=n"), std::string::npos) << ini;
}

// A saved window position is used only when it lies on the screen; any
// other value leaves the position the window system chose, which is what
// the program then writes back.
// Each bad WindowSize value in the settings file leaves the window where a
// fresh start puts it (each value a program run: two tests, short apart
// under the sanitizers).
void ExpectBadWindowSizesKeepTheDefault(std::initializer_list<const char*> values) {
    int rc = -1;
    TempDir fresh;
    RunProgram("", fresh.path, "", &rc);
    std::string ini = ReadFile(fresh.path + "/Zelko.ini");
    size_t at = ini.find("WindowSize=");
    ASSERT_NE(at, std::string::npos);
    std::string chosen = ini.substr(at, ini.find_first_of("\r\n", at) - at);
    for (const char* value : values) {
        TempDir dir;
        FILE* f = fopen((dir.path + "/Zelko.ini").c_str(), "w");
        ASSERT_TRUE(f);
        fprintf(f, "[Stuff]\nWindowSize=%s\n", value);
        fclose(f);
        RunProgram("", dir.path, "", &rc);
        EXPECT_NE(ReadFile(dir.path + "/Zelko.ini").find(chosen), std::string::npos) << value;
    }
}

TEST(Script, MalformedWindowSizeKeepsTheDefaultPosition) {
    ExpectBadWindowSizesKeepTheDefault({"x", "1,2,3", "1,2,3,4,5", "a,b,c,d"});
}

TEST(Script, WindowSizeOutOfRangeKeepsTheDefaultPosition) {
    ExpectBadWindowSizesKeepTheDefault({"-5,0,100,100", "0,-1,100,100", "0,0,99999,100", "0,0,100,99999"});
}

TEST(Script, CommandLineFileRunsOnlyOpen) {
    TempDir dir;
    int rc = -1;
    std::string out = Session(RunProgram("", dir.path, "'/tmp/x y.3dm'", &rc));
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("Open \"/tmp/x y.3dm\"\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Unknown Command"), std::string::npos) << out;

    // A quote in the name cannot smuggle in commands.
    out = Session(RunProgram("", dir.path, "'/tmp/a\" Exit \"b'", &rc));
    EXPECT_NE(out.find("may not contain a double quote"), std::string::npos) << out;
    EXPECT_EQ(out.find("Unknown Command"), std::string::npos) << out;
}

// A script that opened a model, changed it and ended without answering the
// save question leaves the file as it was: the question at the close, and
// one New left open, get "No", and the output says so.
TEST(Script, EndOfInputNeverSavesTheModel) {
    TempDir dir;
    int rc = -1;
    const std::string path = dir.path + "/part.3dm";
    RunProgram("Line\n0,0,0\n3,4,0\nSaveAs " + path + "\n", dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    const std::string saved = ReadFile(path);
    ASSERT_FALSE(saved.empty());
    for (const std::string last : {"", "New\n"}) {
        const std::string out =
            RunProgram("Open " + path + "\nLine\n1,1,0\n5,5,0\n" + last, dir.path, "", &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_NE(out.find("This model has changed.\nSave current changes?\n"
                           "(Y)es (N)o (C)ancel, Enter = Yes: No\n"
                           "The input ended without an answer: \"No\" is chosen, which writes "
                           "nothing.\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(ReadFile(path), saved) << last;
    }
}

// A click line picks what a person's click at that world point would: the
// object check runs on the line under the click in the Top view. Lines that
// name no viewport, a malformed point or a point off the view are refused
// with the reason and never typed.
TEST(Script, ClickLinePicksAnObject) {
    TempDir dir;
    int rc = -1;
    const std::string out = Session(RunProgram(
        "Line\n0,0,0\n4,0,0\ncheck\n@click top 2,0,0\n"
        "@click Nowhere 1,1\n@click Top 1,x\n@click Top 1e6,0,0\n@clicked\n",
        dir.path, "", &rc));
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("Command: check\nChoose an object: \n"
                       "No errors detected in the NK_CURVE object.\nCommand: "),
              std::string::npos)
        << out;
    for (const char* refused :
         {"zelko: no viewport has that name; \"@click Nowhere 1,1\" was not used\n",
          "zelko: a click line reads \"@click <viewport> x,y,z\"; \"@click Top 1,x\" was not "
          "used\n",
          "zelko: the point does not show in that viewport; \"@click Top 1e6,0,0\" was not "
          "used\n"})
        EXPECT_NE(out.find(refused), std::string::npos) << refused << "\n" << out;
    // Only the word itself starts a click line.
    EXPECT_NE(out.find("Unknown Command: @clicked"), std::string::npos) << out;
}

TEST(Script, EnterRepeatsAndCommandsReadTheirInput) {
    TempDir dir;
    int rc = -1;
    std::string out = Session(RunProgram("NumUndo\n2\n3\n\nx\n", dir.path, "", &rc));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out,
              "Command: NumUndo\n"
              "Number of undos (0 to disable undo) <5>: 2\n"
              "Number of redos <5>: 3\n"
              "Command: \n"
              "NumUndo\n"
              "Number of undos (0 to disable undo) <2>: x\n"
              "Can't use \"x\" here.\n"
              "Command: ");
}

// Two commands on one line: the space completes the first word like Enter,
// and the second command runs on a later turn of the main loop, after the
// prompt was shown again.
TEST(Script, OneCommandPerTurn) {
    TempDir dir;
    int rc = -1;
    std::string out = Session(RunProgram("Undo Redo\n", dir.path, "", &rc));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out,
              "Command: Undo\n"
              "Redo\n"
              "Nothing to undo.\n"
              "Command: Nothing to redo.\n"
              "Command: ");
}

// View commands typed at the prompt: the four-view layout, the record of
// the active view (the console starts the next prompt on a new line), a
// refused and a taken typed zoom, a turn and the next viewport.
TEST(Script, ViewCommands) {
    TempDir dir;
    int rc = -1;
    std::string out = RunProgram("4View\nViewInfo\nZoomX\n0\nZoomX\n2\nRotateRight\nViewInfo\n"
                                 "NextViewport\nViewInfo\n",
                                 dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    // Record addresses differ from run to run.
    out = std::regex_replace(Session(out), std::regex("0x[0-9a-f]+|\\(nil\\)"), "P");
    const char* persp_head =
        "Viewport * = P  next=P prev=P\n"
        "Window param of frame:\n      left 0.50  top 0.00  right 1.00  bottom0.50\n"
        "Projection method = PERSPECTIVE\n";
    const char* persp_size =
        "Viewplane size = 0.120000 window size = 204.490000 xoff = 314.490000 yoff = 204.490000\n";
    EXPECT_EQ(out, std::string("Command: 4View\nCommand: ViewInfo\n") + persp_head +
                       "camera  x 43.301270  y -75.000000  z 50.000000\n"
                       "target  x 0.000000  y 0.000000  z 0.000000\n"
                       "Camera -> Target distance = 100.000000\n" +
                       persp_size +
                       "Viewplane clip dist = 0.000010 Angle1=0.00 Angle2=1.05 Angle3=0.52\n"
                       "Width = 630 Height = 410 viewptr->disabled = 0\n"
                       "Command: ZoomX\nZoom factor <1.1>: 0\n"
                       "Command: ZoomX\nZoom factor <1.1>: 2\n"
                       "Command: RotateRight\n"
                       "Command: ViewInfo\n" +
                       persp_head +
                       "camera  x 25.451848  y -35.031463  z 25.000000\n"
                       "target  x 0.000000  y 0.000000  z 0.000000\n"
                       "Camera -> Target distance = 50.000000\n" +
                       persp_size +
                       "Viewplane clip dist = 0.000010 Angle1=0.00 Angle2=1.05 Angle3=0.63\n"
                       "Width = 630 Height = 410 viewptr->disabled = 0\n"
                       "Command: NextViewport\n"
                       "Command: ViewInfo\n"
                       "Viewport * = P  next=P prev=P\n"
                       "Window param of frame:\n      left 0.50  top 0.50  right 1.00  bottom1.00\n"
                       "Projection method = PARALLEL\n"
                       "camera  x 100.000000  y -0.000000  z 0.000000\n"
                       "target  x 0.000000  y 0.000000  z 0.000000\n"
                       "Camera -> Target distance = 100.000000\n"
                       "Viewplane size = 16.000000 window size = 204.990000 xoff = 314.490000 "
                       "yoff = 204.990000\n"
                       "Viewplane clip dist = 0.000010 Angle1=0.00 Angle2=1.57 Angle3=1.57\n"
                       "Width = 630 Height = 411 viewptr->disabled = 0\n"
                       "Command: ");
}

// Camera and target typed as points: the same point twice is refused and
// pushes nothing; a new target keeps the camera's offset.
TEST(Script, CameraAndTargetFromTypedPoints) {
    TempDir dir;
    int rc = -1;
    std::string out = RunProgram("PlaceCameraTarget\n0,0,0\n0,0,0\nPlaceTarget\n1,2,3\nViewInfo\n",
                                 dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("Choose a point: 0,0,0\nCan't set camera and target to the same point.\n"),
              std::string::npos) << out;
    EXPECT_NE(out.find("camera  x 44.301270  y -73.000000  z 53.000000\n"
                       "target  x 1.000000  y 2.000000  z 3.000000\n"),
              std::string::npos) << out;
}

// Typed points that are finite but so far apart that building the object
// overflows (a chord-length knot, a radius squared, a light's frame): each
// object is refused with a message and nothing of it reaches the file,
// which holds just the ordinary line typed after them.
TEST(Script, ObjectsThatOverflowAreNotMade) {
    TempDir dir;
    int rc = -1;
    const std::string huge = "Line\n0,0,0\n3e154,0,0\n"
                             "Polyline\n0,0,0\n1,1,0\n2e154,5,0\n\n"
                             "Rectangle\n0,0,0\n2e154,1,0\n"
                             "Cylinder\n0,0,0\n2e154\n0,0,5\n"
                             "Spotlight\n0,0,0\n1\n2e154,0,0\n";
    const std::string line = "Line\n0,0,0\n3,4,0\n";
    const std::string out = RunProgram(huge + line + "SaveAs " + dir.path + "/a.3dm\n", dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    const std::string refused = "The object holds numbers too large to be stored; it was not made.\n";
    size_t count = 0;
    for (size_t at = out.find(refused); at != std::string::npos; at = out.find(refused, at + 1)) count++;
    EXPECT_EQ(count, 5u) << out;
    RunProgram(line + "SaveAs " + dir.path + "/b.3dm\n", dir.path, "", &rc);
    EXPECT_EQ(ReadFile(dir.path + "/a.3dm").size(), ReadFile(dir.path + "/b.3dm").size());
}

}  // namespace script_test
