// The help listing and the help file, and the layer's commands typed into
// the program as a user types them.
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>

namespace gi_help_test {

namespace {

// What the program prints between one command's echo and the next prompt,
// without the notes of services not built yet.
std::string Between(const std::string& out, const std::string& echo)
{
    static const std::regex pending("[A-Za-z_0-9]+ is not available yet\n");
    const std::string s = std::regex_replace(out, pending, "");
    const size_t at = s.find(echo);
    if (at == std::string::npos) return "<no " + echo + ">";
    const size_t from = at + echo.size();
    return s.substr(from, s.find("Command: ", from) - from);
}

size_t Lines(const std::string& s)
{
    return (size_t)std::count(s.begin(), s.end(), '\n');
}

}  // namespace

// The console listing: sorted by category, name and description, without
// the "DEBUG" categories, descriptions wrapped at blanks to 60 characters.
TEST(GiHelp, ConsoleListing)
{
    zktest::TempDir dir;
    int rc = -1;
    const std::string out = zktest::RunProgram("kmhelp\nkmhelp\n", dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    // The listing's first line end closes the typed command's line.
    const std::string help = Between(out, "Command: kmhelp");
    EXPECT_EQ(help.rfind("\n\nGeometry Interface Functions\n\n  ffblend:\n  rb:\n  vrbmode:\n"
                         "    Set VRB shape mode.\n  writeOBJFile:\n"
                         "    Write an Alias / Wavefront .OBJ file\n"
                         "CREATE\n  dup:\n    Copy an object or a sub-part of an object.\n",
                         0),
              0u)
        << help;
    EXPECT_EQ(help.find("ssx"), std::string::npos);
    EXPECT_EQ(help.find("testfilter"), std::string::npos);
    EXPECT_EQ(help.find("DEBUG"), std::string::npos);
    EXPECT_NE(help.find("  ejoin:\n"
                        "    Join two naked edges to make a seam.  This tool should be\n"
                        "    used as a last resort to join out of tolerance edges that\n"
                        "    the \"join\" function refuses to join.\n"
                        "  emerge:\n"),
              std::string::npos)
        << help;
    EXPECT_EQ(Lines(help), 252u);
    // Every line of a description holds at most 60 characters.
    size_t start = 0;
    for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 64u) << help.substr(start, end - start);
    // The table stays sorted for the second listing.
    const size_t second = out.rfind("Command: kmhelp");
    EXPECT_EQ(Between(out.substr(second), "Command: kmhelp"), help);
}

TEST(GiHelp, HelpFileAndItsCancel)
{
    zktest::TempDir dir;
    int rc = -1;
    const std::string path = dir.path + "/help.txt";
    const std::string out =
        zktest::RunProgram("kmwritehelp\n" + path + "\nwritehelp\n\n", dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    const std::string text = zktest::ReadFile(path);
    EXPECT_EQ(text.size(), 7722u);
    EXPECT_EQ(Lines(text), 280u);
    EXPECT_EQ(text.rfind("Geometry Interface Functions\n\n  ffblend:\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");  // an empty last line
    const size_t shell = text.find("\nCREATE SHELL\n");
    const size_t diag = text.find("\nDIAGNOSTIC\n");
    size_t last = shell;
    for (const char* cat : {"\nDEBUG\n", "\nDEBUG CREATE FACE\n", "\nDEBUG MODIFY CURVE\n",
                            "\nDEBUG PATCH\n"}) {
        const size_t at = text.find(cat);
        EXPECT_GT(at, last) << cat;
        EXPECT_LT(at, diag) << cat;
        last = at;
    }
    EXPECT_NE(text.find("  testfilter:\n    Test FilterNKObject()\n"), std::string::npos);
    // An empty answer cancels the dialog and the command.
    EXPECT_NE(Between(out, "Command: writehelp\n").find("*Cancel*\n"), std::string::npos) << out;
}

// A file that cannot be created is reported, then the command cancels.
TEST(GiHelp, UnwritableHelpFile)
{
    zktest::TempDir dir;
    int rc = -1;
    const std::string path = dir.path + "/no/such/folder/help.txt";
    const std::string out = zktest::RunProgram("kmwritehelp\n" + path + "\n", dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    const std::string session = Between(out, "Command: kmwritehelp\n");
    EXPECT_NE(session.find("Unable to open file \"" + path +
                           "\". No such file or directory.\n*Cancel*\n"),
              std::string::npos)
        << session;
}

// A write that fails (a full device) is reported, not passed as success.
TEST(GiHelp, FailedWriteIsReported)
{
    if (!std::ifstream("/dev/full")) GTEST_SKIP() << "no /dev/full";
    zktest::TempDir dir;
    int rc = -1;
    const std::string out = zktest::RunProgram("kmwritehelp\n/dev/full\ny\n", dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    const std::string session = Between(out, "Command: kmwritehelp\n");
    EXPECT_NE(session.find("Unable to write file \"/dev/full\". No space left on device.\n*Cancel*\n"),
              std::string::npos)
        << session;
}

// The object commands cancel cleanly when no object is picked; testfilter
// prints nothing at all.
TEST(GiDiagnostics, CommandsWithoutAPick)
{
    zktest::TempDir dir;
    int rc = -1;
    const std::string out =
        zktest::RunProgram("explode\n!\nkmprint\n!\ncheck\n!\ntestfilter\n!\n", dir.path, "", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Between(out, "Command: explode\n"), "Choose an object: !\n*Cancel*\n");
    EXPECT_EQ(Between(out, "Command: kmprint\n"), "Choose an object: !\n*Cancel*\n");
    EXPECT_EQ(Between(out, "Command: check\n"), "Choose an object: !\n*Cancel*\n");
    EXPECT_EQ(Between(out, "Command: testfilter\n"), "Choose an object: !\n");
}

}  // namespace gi_help_test
