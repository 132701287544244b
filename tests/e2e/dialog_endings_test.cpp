// Every dialog of the program, run as a script reads it from standard input,
// ends at the line that ends it: a click line (the dialog takes its default
// button, or is cancelled when it refuses it), a command name (the dialog
// is cancelled and the command runs next) and the end of input (the dialog
// is cancelled and the program closes). The lines after the ending line
// reach the command prompt: none is taken by a dialog opening again, and
// none is lost without a message.
#include "app/app.h"
#include "platform/automation.h"
#include "platform/win.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace dialog_endings_test {

namespace {

// A dialog: the lines that open it (typed, or menu items chosen once the
// program runs), what its description holds, and whether it must open on
// an unchanged model (it then takes a click and a command name in runs of
// their own).
struct Dialog {
    const char* name;
    std::vector<const char*> lines;
    std::vector<UINT> menu;
    const char* shows;
    bool fresh = false;
};

// The menu items chosen at the start of the run.
std::vector<UINT> g_menu;

void ChooseMenuItems()
{
    for (UINT item : g_menu) PostMessage(MainWindow, WM_COMMAND, MAKEWPARAM(item, 0), 0);
}

struct Transcript {
    std::string out;
    int rc = -1;
};

// Runs the program on these lines of standard input, as a script.
Transcript RunScript(const Dialog& d, const std::vector<const char*>& ending)
{
    std::string input;
    for (const char* line : d.lines) input += std::string(line) + "\n";
    for (const char* line : ending) input += std::string(line) + "\n";
    g_menu = d.menu;
    Transcript t;
    t.out = zktest::RunScriptInProcess(input, g_menu.empty() ? nullptr : ChooseMenuItems, &t.rc);
    return t;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// At most this many descriptions of a dialog after one ending line: the
// first, and those of the dialogs it is nested in or that it opened.
const int kMostShown = 4;

const char* const kClick = "@click Top -5,5,0";  // where no object lies

// What the dialog showed, and that a run showed it, but not over and over.
void ExpectShown(const Transcript& t, const Dialog& d, int times)
{
    EXPECT_EQ(t.rc, 0);
    EXPECT_GE(Count(t.out, d.shows), times) << t.out;
    EXPECT_LE(Count(t.out, d.shows), times * kMostShown) << t.out;
}

void CheckEndings(const Dialog& d)
{
    SCOPED_TRACE(d.name);
    // A click: the dialog ends (default button, else cancelled), and the
    // next command gets the lines after the click. Then a command name:
    // the dialog is cancelled and the command runs next. Dialogs opened by
    // typed lines take both in one run.
    std::vector<const char*> click = {kClick, "Sphere", "1,2,0", "1"}, command = {"Sphere", "3,4,0", "1"};
    Transcript t;
    if (d.menu.empty() && !d.fresh) {
        std::vector<const char*> both = click;
        both.insert(both.end(), d.lines.begin(), d.lines.end());
        both.insert(both.end(), command.begin(), command.end());
        t = RunScript(d, both);
        ExpectShown(t, d, 2);
    } else {
        t = RunScript(d, click);
        ExpectShown(t, d, 1);
        const std::string out = t.out;
        t = RunScript(d, command);
        ExpectShown(t, d, 1);
        t.out = out + t.out;
    }
    EXPECT_NE(t.out.find("a click is no answer here"), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("Center point: 1,2,0\n"), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("\"Sphere\" is no answer: "), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("runs next.\n"), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("Center point: 3,4,0\n"), std::string::npos) << t.out;
    // The end of input: the dialog is cancelled and the program closes.
    t = RunScript(d, {});
    ExpectShown(t, d, 1);
    EXPECT_NE(t.out.find("The input ended without an answer: "), std::string::npos) << t.out;
}

void CheckAll(const std::vector<Dialog>& dialogs)
{
    for (const Dialog& d : dialogs) CheckEndings(d);
}

// Menu items of the View menu.
const UINT kZoomSettings = 311, kPanSettings = 318, kRotateSettings = 325, kPerspective = 330,
           kFieldOfView = 333, kNotFinished = 303;

}  // namespace

// One suite per group, so that each stays short under the sanitizers.
TEST(DialogEndingsPrinting, EachEndsAtItsLine)
{
    CheckAll({
        {"Print", {"Print"}, {}, "[Print]\n"},
        {"PrintSetup", {"PrintSetup"}, {}, "[Print Setup]\n"},
        {"Print's set-up", {"Print", "Setup..."}, {}, "[Print Setup]\n"},
        {"Print to a file", {"Print", "File = out.ps", "Print to File = 1", "OK"}, {}, "[Print to File]\n"},
    });
}

TEST(DialogEndingsLayers, EachEndsAtItsLine)
{
    CheckAll({
        {"Layer", {"Layer"}, {}, "[Edit Layers]\n"},
        {"SetLayer", {"SetLayer"}, {}, "[Set Current Layer]\n"},
        {"ChangeLayer", {"ChangeLayer"}, {}, "[Pick layer for object]\n"},
        {"SelectLayer", {"SelectLayer"}, {}, "[Pick layer to select]\n"},
        {"HideAll", {"HideAll"}, {}, "[Choose the layer not to hide]\n"},
        {"FreezeAll", {"FreezeAll"}, {}, "[Choose the layer not to freeze]\n"},
    });
}

TEST(DialogEndingsViews, EachEndsAtItsLine)
{
    CheckAll({
        {"NamedView", {"NamedView"}, {}, "[Named Views]\n"},
        {"NamedCplane", {"NamedCplane"}, {}, "[Named Construction Planes]\n"},
        {"a view's name", {"NamedView", "Save"}, {}, "[Choose a name for this view]\n"},
        {"zoom settings", {}, {kZoomSettings}, "name = value, or a button"},
        {"pan settings", {}, {kPanSettings}, "name = value, or a button"},
        {"rotation settings", {}, {kRotateSettings}, "name = value, or a button"},
        {"field of view", {}, {kPerspective, kFieldOfView}, "name = value, or a button"},
        {"a box not finished", {}, {kNotFinished}, "[Not finished]"},
    });
}

TEST(DialogEndingsObjects, EachEndsAtItsLine)
{
    CheckAll({
        {"Texture", {"Plane 0,0,0 4,4,0", "All", "Texture"}, {}, "[Set Object Attributes]\n"},
        {"a texture's file", {"Plane 0,0,0 4,4,0", "All", "Texture", "Texture"}, {}, "[Choose a texture bitmap]\n"},
        {"Mesh", {"Plane 0,0,0 4,4,0", "All", "Mesh"}, {}, "[Create mesh from NURBS object]\n"},
        {"MeshDensity", {"MeshDensity"}, {}, "[Densities for Mesh Primitives]\n"},
        {"RenderOptions", {"RenderOptions"}, {}, "[Rendering Options]\n"},
        {"a colour", {"RenderOptions", "103"}, {}, "buttons: Text [103], OK [1] (default)\n"},
        {"testcolor", {"testcolor"}, {}, "buttons: Text [103], OK [1] (default)\n"},
        {"Text", {"Text"}, {}, "[Add Text]\n"},
        {"SetWMFFont", {"SetWMFFont"}, {}, "[Font] "},
    });
}

TEST(DialogEndingsChoices, EachEndsAtItsLine)
{
    CheckAll({
        {"an edge among twins", {"box -2,-2,0 2,2,0 2", "esplit", "@click Top 2,0,0"}, {},
         "[Choose between multiple objects]\n  Current Object: NK_TEDGE (edge) on Default from 2,-2,2 to 2,2,2\n  #1 of "},
        {"a line among two", {"Line 0,0,0 4,0,0", "Line 0,0,0 4,0,0", "@click Top 2,0,0"}, {},
         "[Choose between multiple objects]\n  Object #1 of "},
        {"a changed model", {"Point 3,3,0", "New"}, {}, "Save current changes?\n"},
    });
}

TEST(DialogEndingsToolboxes, EachEndsAtItsLine)
{
    CheckAll({
        {"toolbox", {"toolbox"}, {}, "[Toolboxes]\n"},
        {"a toolbox's file", {"toolbox", "Import"}, {}, "[Import Toolbox from Workspace]\n"},
        {"a toolbox's name", {"toolbox", "New Toolbox", "101 = noname00", "Rename"}, {}, "[Rename Toolbox]\n"},
        {"button size", {"toolbox", "New Toolbox", "101 = noname00", "Button Size"}, {},
         "[Change Button Size]\n"},
    });
}

TEST(DialogEndingsFiles, EachEndsAtItsLine)
{
    CheckAll({
        {"Open", {"Open"}, {}, "[Open Scene]\n", true},
        {"SaveAs", {"SaveAs"}, {}, "[Save As]\n"},
        {"Import", {"Import"}, {}, "[Merge File]\n"},
        {"Display", {"Display"}, {}, "[Choose a bitmap]\n"},
        {"WMF", {"WMF"}, {}, "[Choose a filename for wmf]\n"},
        {"OpenWS", {"OpenWS"}, {}, "[Open Workspace]\n"},
        {"SaveWS", {"SaveWS"}, {}, "[Save Workspace As]\n"},
        {"readiges", {"readiges"}, {}, "[IGES import file name]\n"},
    });
}

}  // namespace dialog_endings_test
