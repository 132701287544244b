// Scripts typed into the program headless, compared with the console
// output a user sees.
#include "support/support.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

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
TEST(Script, BadWindowSizeKeepsTheDefaultPosition) {
    int rc = -1;
    TempDir fresh;
    RunProgram("", fresh.path, "", &rc);
    std::string ini = ReadFile(fresh.path + "/Zelko.ini");
    size_t at = ini.find("WindowSize=");
    ASSERT_NE(at, std::string::npos);
    std::string chosen = ini.substr(at, ini.find_first_of("\r\n", at) - at);
    for (const char* value : {"x", "1,2,3", "1,2,3,4,5", "-5,0,100,100", "0,-1,100,100",
                              "0,0,99999,100", "0,0,100,99999", "a,b,c,d"}) {
        TempDir dir;
        FILE* f = fopen((dir.path + "/Zelko.ini").c_str(), "w");
        ASSERT_TRUE(f);
        fprintf(f, "[Stuff]\nWindowSize=%s\n", value);
        fclose(f);
        RunProgram("", dir.path, "", &rc);
        EXPECT_NE(ReadFile(dir.path + "/Zelko.ini").find(chosen), std::string::npos) << value;
    }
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
