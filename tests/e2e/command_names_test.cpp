// Every command name, typed at the first prompt of a command, ends that
// command and runs next, or runs inside the prompt where the prompt runs
// transparent commands: at a point, a number, an On/Off, a word and an
// option prompt, an object pick and the multi-picks, a Yes/No box, a file
// question and a dialog. A name that begins with digits ("2Sphere") is a
// name there, not a number. The words a prompt gives a meaning of its own
// (options and their abbreviations, snap, level and selection words,
// buttons) keep it.
//
// Each prompt runs as a script of the program in this process: after a
// scene, every handler but that of the command under test is replaced by
// one that notes what ran (the running command and the depth), so that a
// typed name costs a prompt and a note instead of running its command.
#include "app/app.h"
#include "platform/win.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

namespace command_names_test {

namespace {

// The prompt of a command under test: the lines that reach it (its
// command's name first), whether a transparent command runs inside it, and
// the words it takes itself: options (also their abbreviations), and others.
struct Prompt {
    std::vector<const char*> reach;
    bool runs_transparent;
    const char* options;
    std::vector<const char*> own;
};

// A command that ran in place of its handler.
struct Ran {
    int pair;             // the name typed before it, by its place
    std::string current;  // CurrentCommand's name (the one run inside, when transparent)
    int depth;
};

const char* const kPairs = "zkpairs";

std::vector<std::string> g_names;
std::vector<int> g_transparent;
std::string g_tested;  // the command under test, whose handler stays
std::vector<Ran> g_ran;
int g_pair = -1;

void ReadNames()
{
    g_names.clear();
    g_transparent.clear();
    for (CommandRecord* r = CommandList; r; r = r->older) {
        bool seen = false;
        for (const std::string& n : g_names) seen = seen || strcasecmp(n.c_str(), r->name) == 0;
        if (seen) continue;  // found at its newest registration
        g_names.push_back(r->name);
        g_transparent.push_back(FindCommand(r->name)->transparent);
    }
}

int Noted(void)
{
    g_ran.push_back({g_pair, CurrentCommand ? CurrentCommand->name : "", CommandDepth});
    return 1;
}

// "zkpairs": the first time, every handler but the tested command's and its
// own is replaced; each time, the next name's turn begins.
int Pairs(void)
{
    if (g_pair < 0) {
        CommandRecord* tested = FindCommand(g_tested.c_str());
        for (CommandRecord* r = CommandList; r; r = r->older)
            if (r != tested && std::strcmp(r->name, kPairs) != 0) r->handler = Noted;
    }
    g_pair++;
    return 1;
}

void RegisterPairs()
{
    RegisterCommand(kPairs, Pairs);
}

// The scene the prompts' picks find: a line from (0,0,0) to (4,0,0).
const std::vector<const char*> kScene = {"Line", "0,0,0", "4,0,0"};

// The snap words of point input, and "noelev".
const std::vector<const char*> kSnapWords = {
    "nosnap", "near", "end", "e", "center", "cen", "knot", "mid", "midpoint", "midpt", "tan",
    "tangent", "tangentto", "point", "pt", "int", "inter", "intersection", "perp", "perpto",
    "perpendicular", "onsrf", "onface", "onsurface", "along", "alongtan", "alongtangent",
    "tanfrom", "tangentfrom", "alongperp", "alongperpendicular", "perpfrom", "perpendicularfrom",
    "noelev"};
// The level words of object picks.
const std::vector<const char*> kLevelWords = {"curve", "crv", "c", "edge", "boundary",
                                              "bnd", "face", "f", "shell", "s"};

std::vector<const char*> operator+(std::vector<const char*> a, const std::vector<const char*>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool IsOwnWord(const Prompt& p, const std::string& name)
{
    for (const char* w : p.own)
        if (strcasecmp(w, name.c_str()) == 0) return true;
    // MatchOption says an ambiguous abbreviation; the name then runs.
    return p.options && MatchOption(name.c_str(), p.options) >= 0;
}

std::string Segment(const std::string& out, int pair)
{
    const std::string mark = std::string("Command: ") + kPairs + "\n";
    size_t at = 0;
    for (int i = 0; i <= pair && at != std::string::npos; i++) {
        at = out.find(mark, at);
        if (at != std::string::npos) at += mark.size();
    }
    if (at == std::string::npos) return "";
    const size_t end = out.find(mark, at);
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Types every command name at the prompt and checks what ran.
void CheckEveryName(const Prompt& p)
{
    SCOPED_TRACE(p.reach[0]);
    int rc = -1;
    zktest::RunScriptInProcess("", ReadNames, &rc);
    ASSERT_GT(g_names.size(), 500u) << rc;
    g_tested = p.reach[0];
    std::string input;
    for (const char* line : kScene) input += std::string(line) + "\n";
    input += std::string(kPairs) + "\n";
    for (const std::string& name : g_names) {
        for (const char* line : p.reach) input += std::string(line) + "\n";
        input += name + "\n!\n" + kPairs + "\n";
    }
    g_ran.clear();
    g_pair = -1;
    const std::string out = zktest::RunScriptInProcess(input, RegisterPairs, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(g_pair, (int)g_names.size()) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    std::vector<std::vector<Ran>> by_pair(g_names.size());
    for (const Ran& r : g_ran)
        if (r.pair >= 0 && r.pair < (int)g_names.size()) by_pair[(size_t)r.pair].push_back(r);
    int failures = 0;
    for (size_t i = 0; i < g_names.size(); i++) {
        const std::string& name = g_names[i];
        const std::vector<Ran>& ran = by_pair[i];
        if (strcasecmp(name.c_str(), g_tested.c_str()) == 0 || IsOwnWord(p, name)) continue;
        std::string want;
        if (strcasecmp(name.c_str(), "undo") != 0 && strcasecmp(name.c_str(), "u") != 0)
            want = g_transparent[i] && p.runs_transparent ? g_tested : name;
        const bool right = want.empty() ? ran.empty()
                                        : ran.size() == 1 && ran[0].depth == 1 &&
                                              strcasecmp(ran[0].current.c_str(), want.c_str()) == 0;
        if (right) continue;
        std::string what;
        for (const Ran& r : ran) what += " " + r.current + "@" + std::to_string(r.depth);
        if (++failures <= 12)
            ADD_FAILURE() << "\"" << name << "\": wanted " << (want.empty() ? "nothing" : want)
                          << " to run, ran:" << (what.empty() ? " nothing" : what) << "\n"
                          << Segment(out, (int)i);
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace

// Points: the first point of a line, and the radius of a ball (a number
// or a point).
TEST(CommandNamesAtPrompts, Point)
{
    CheckEveryName({{"Line"}, true, "FromMidpoint", kSnapWords});
}

TEST(CommandNamesAtPrompts, RadiusOfABall)
{
    CheckEveryName({{"Sphere", "0,0,0"}, true, nullptr, kSnapWords});
}

// Typed numbers: a real number, an integer, a number of the solid layer.
TEST(CommandNamesAtPrompts, Numbers)
{
    CheckEveryName({{"OrthoAngle"}, false, nullptr, {}});
    CheckEveryName({{"NumUndo"}, false, nullptr, {}});
    CheckEveryName({{"kmprint", "@click Top 2,0,0"}, false, nullptr, {}});
}

// Words: the On/Off switches, a snap name, free text and an option list.
TEST(CommandNamesAtPrompts, Words)
{
    CheckEveryName({{"Ortho"}, false, nullptr, {"On", "Off", "Toggle"}});
    CheckEveryName({{"GridSnap"}, false, nullptr, {"On", "Off", "Toggle"}});
    CheckEveryName({{"Osnap"}, false, nullptr, kSnapWords + std::vector<const char*>{"none"}});
    CheckEveryName({{"AnnotateDot"}, false, nullptr, {}});
    CheckEveryName({{"cxtnd", "@click Top 3.9,0,0"}, false, "Arc Smooth Line", {}});
    CheckEveryName({{"Extend", "", "Type"}, false, "Line Arc Smooth", {}});
}

// Object picks: one object, several up to Enter, a count of them, and the
// selection prompt of the transforms.
TEST(CommandNamesAtPrompts, Picks)
{
    CheckEveryName({{"Split"}, true, nullptr, kLevelWords});
    CheckEveryName({{"Trim"}, true, nullptr, kLevelWords});
    CheckEveryName({{"EdgeSrf"}, true, nullptr, kLevelWords});
    CheckEveryName({{"Move"}, true, nullptr, {"w", "c", "all", "none", "invert", "SelectLayer"}});
}

// Questions: a Yes/No box, a file question and a dialog.
TEST(CommandNamesAtPrompts, BoxAndFileQuestion)
{
    CheckEveryName({{"kmellipse", "0,0,0", "4,0,0", "0,2,0"}, false, nullptr, {"Yes", "No", "Y", "N"}});
    CheckEveryName({{"SaveAs"}, false, nullptr, {}});
}

TEST(CommandNamesAtPrompts, Dialog)
{
    CheckEveryName({{"Layer"}, false, nullptr, {"New", "Delete"}});
}

}  // namespace command_names_test
