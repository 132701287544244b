// Snap, ortho and grid commands typed into the program headless.
#include "support/support.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace assist_test {

using zktest::RunProgram;
using zktest::TempDir;

// Drops the notices of services that later work provides.
static std::string Session(const std::string& out)
{
    // The name part admits no spaces, so a match starts at the last word before the notice and
    // takes its newline too: "Command: Foo is not available yet\n" leaves "Command: ".
    static const std::regex pending("[A-Za-z_0-9]+ is not available yet\n");
    return std::regex_replace(out, pending, "");
}

TEST(AssistScript, SnapOrthoAndGridWords) {
    TempDir dir;
    // Starts at -1 so that the check for 0 fails unless the run stores an exit code.
    int rc = -1;
    // Prompts take the line after their command, and an empty line answers with the default shown
    // in angle brackets.
    const std::string out = RunProgram(
        "Osnap\nalong\nOsnap\nnear\nOsnap\n\nProjectOsnap\nProjectOsnap\ns\nOrtho\ntoggle\no\n"
        "GridSize\n-2\nGridSize\n\n",
        dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    // State carries from one command to the next: the refused "along" leaves <nosnap>, "near"
    // becomes the next default, "toggle" turns Ortho on so "o" reports Off, and -2 comes back as
    // <2>.
    EXPECT_EQ(Session(out),
              "Command: Osnap\n"
              "Enter persistent osnap name <nosnap>: along\n"
              "Not a valid persistent osnap name.\n"
              "Command: Osnap\n"
              "Enter persistent osnap name <nosnap>: near\n"
              "Command: Osnap\n"
              "Enter persistent osnap name <near>: \n"
              "Command: ProjectOsnap\n"
              "Osnap Projection is now On\n"
              "Command: ProjectOsnap\n"
              "Osnap Projection is now Off\n"
              "Command: s\n"
              "GridSnap is now On.\n"
              "Command: Ortho\n"
              "Ortho is currently Off\nEnter New Value (On/Off):\n"
              "toggle\n"
              "Command: o\n"
              "Ortho is now Off.\n"
              "Command: GridSize\n"
              "Grid size <1>: -2\n"
              "Command: GridSize\n"
              "Grid size <2>: \n"
              "Command: ");
}

}  // namespace assist_test
