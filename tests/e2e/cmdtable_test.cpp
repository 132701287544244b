// The command table and the main menu, run in-process under automation:
// the registry as "commands" lists it, the debug commands and Help, the
// placeholders of unbuilt commands, and menu items chosen by path.
#include "app/app.h"
#include "display/display.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace cmdtable_test {

namespace {

// The table's own names in registration order; "*" marks a transparent one.
const char* const kTableNames[] = {
    // Start-up, settings, undo, debugging and help
    "*Help", "Exit", "WriteBadObjects", "SelectBadObjects", "DebugDatabase", "PrintUndo", "Undo",
    "U", "Redo", "ClearUndo", "NumUndo", "*Debug", "commands", "dumpclasses", "OpenWS", "SaveWS",
    "SaveWSAs", "*break",
    // Digitizer arm
    "*Mscribe", "*MscribeOff", "*PauseMscribe", "MscribeSketch",
    // Layers
    "FreezeAll", "ThawAll", "HideAll", "ShowAll", "Hide", "Show", "Freeze", "Thaw", "ChangeLayer",
    "SetLayer", "SortLayers", "Layer",
    // Selection
    "SelectLayer", "SelMesh", "SelPoint", "SelCurve", "SelSurface", "SelSolid", "SelLight", "All",
    "None", "Invert", "w", "c", "SelectConnected",
    // Construction planes, grid, ortho and snaps
    "ShowGrid", "3Cplane", "VCplane", "CplaneTop", "CplaneFront", "CplaneRight", "CplaneObject",
    "CplaneView", "RotateCplaneX", "RotateCplaneY", "RotateCplaneZ", "RotateCplaneNegX",
    "RotateCplaneNegY", "RotateCplaneNegZ", "CplaneX", "CplaneZ", "CplaneOrigin", "GridSize",
    "GridThick", "GridSections", "*GridSnap", "*Ortho", "*s", "*Snap", "*o", "*SnapSize",
    "*Osnap", "Nosnap", "*ProjectOsnap", "*OrthoAngle",
    // Viewports, views and rendering
    "NextViewport", "PrevViewport", "ZoomIn", "ZoomOut", "SetBumpFactor", "PictureFrame",
    "RenderEdges", "RenderCurves", "RenderNKEdges", "TestRegenSpeed", "TestBlitSpeed", "Display",
    "zbuffer", "SwapView", "NewViewport", "3View", "4View", "ViewInfo", "AdjustBitmap",
    "MoveTrace", "ScaleTrace", "EndTrace", "testcolor", "TraceBitmap", "NamedViews", "NamedView",
    "NamedCplanes", "NamedCplane", "QRender1", "QRender", "QRenderAll", "Render", "RenderOptions",
    "*zm", "*rm", "*pan", "*z", "*ze", "*zea", "*zs", "*zsa", "*ZoomX", "PlaceTarget",
    "PlaceCameraTarget", "PanLeft", "PanRight", "PanUp", "PanDown", "RotateLeft", "RotateRight",
    "RotateUp", "RotateDown", "*Top", "*Bottom", "*Left", "*Right", "*Front", "*Back",
    "*ViewCplaneTop", "*Plan", "*ViewCplaneBottom", "*ViewCplaneLeft", "*ViewCplaneRight",
    "*ViewCplaneFront", "*ViewCplaneBack",
    // Modelling commands
    "TestCircle", "TestHelix", "SrfBlend", "ClosePoint", "Pipe", "EndBulge", "CurvaSrf",
    "ZBufferSketch", "ZBufferPoints", "ZBufferSrf", "ExtendSrfPt", "ExtendSrf", "pcrvlen", "Dir",
    "SelSrfPoints", "PerpLine", "Vline", "Normal", "LineTT", "LinePP", "TanLine", "Bisector",
    "CLine", "CArc", "CArcPt", "ClearMesh", "AnnotateDot", "AnnotateArrow", "AnnotateArrowhead",
    "nktest", "Angle", "CurveSeam", "Mesh", "MeshOptions", "InsertKnot", "InsertKnotSrf",
    "Partials", "TestFrame", "CurveBlend", "CurveBlendPerp", "Chamfer", "Fillet", "Curvature",
    "QCurvature", "Trim", "Split", "Extend", "*TestZClip", "Test", "TestRefit", "FixCurveEnd",
    "OldSweep", "Array", "ArrayPolar", "ArrayCurve", "Align", "Twist", "Mirror", "Rotate3D",
    "Sculpt", "ExtrudeCrvToPt", "SrfSum", "SrfPoints", "EdgeSrf", "CircleTTR", "ArcTTR",
    "IntersectCrv", "Flowline", "Offset", "Helix", "Spiral", "Conic", "PConic", "InterpCrv",
    "InterpCrvSrf", "CurveSketch", "CurveSketchSrf", "Plane", "VPlane", "3plane", "cylinder",
    "cone", "tcone", "box", "3box", "Sphere", "Arc", "Line", "Ellipse", "Ellipsoid", "Polygon",
    "PolygonEdge", "Rectangle", "VRectangle", "3Rectangle", "2Sphere", "3Sphere", "Tube", "Torus",
    "PolarSphere", "3Arc", "3Circle", "2Circle", "DirArc", "CircleTTT", "TestMaxSpeed", "Copy",
    "Move", "M", "Rotate", "Scale", "Delete", "DeleteAll", "Bend", "Taper", "Shear", "Text",
    "Texture", "Stretch", "Curve", "CurveEdit", "Circle", "Polyline", "Pline", "Lines", "Extrude",
    // Kernel-object routines
    "CreatePCurves", "oldmesh",
    // Files, metafiles and printing
    "QWMF", "WMF", "SetWMFRes", "SetWMFFont", "Print", "PrintSetup", "New", "Save", "SaveAs",
    "Open", "Merge", "Import", "Export",
    // Toolbox windows
    "toolbox",
    // Object classes
    "SetHotspot", "MeshDensity", "Point", "Spotlight", "PointsOn", "PointsOff",
};

struct Session {
    std::string out;
    int rc = -1;
};

// Runs the program on the queued lines and steps, ending with "Exit";
// a changed model is not saved.
Session RunSession(bool changed = false)
{
    if (changed) ZkAutoAnswer("messagebox", "No");
    ZkAutoTypeLine("Exit");
    Session s;
    s.rc = zktest::RunWinMainInProcess();
    s.out = ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    return s;
}

void Start(const zktest::TempDir& dir)
{
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
}

struct Registry {
    std::vector<std::string> names;
    std::vector<int> transparent;
};

void ReadRegistry(void* ctx)
{
    Registry* r = (Registry*)ctx;
    for (CommandRecord* c = CommandList; c; c = c->older) {
        r->names.push_back(c->name);
        r->transparent.push_back(c->transparent);
    }
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(CommandTable, CommandsListsEveryNameNewestFirst) {
    zktest::TempDir dir;
    Start(dir);
    Registry reg;
    ZkAutoQueueStep(ReadRegistry, &reg);
    ZkAutoTypeLine("commands");
    ZkAutoTypeLine("dumpclasses");
    Session s = RunSession();
    ASSERT_EQ(s.rc, 0);

    // 290 of the table, the solid-modelling layer's 214, 8 of the kernel
    // objects and 8 of the meshes.
    const size_t table = sizeof kTableNames / sizeof kTableNames[0];
    ASSERT_EQ(table, 290u);
    ASSERT_EQ(reg.names.size(), 520u);
    for (size_t i = 0; i < table; i++) {
        std::string want = kTableNames[table - 1 - i];
        int transparent = want[0] == '*';
        if (transparent) want.erase(0, 1);
        EXPECT_EQ(reg.names[i], want) << "position " << i;
        EXPECT_EQ(reg.transparent[i], transparent) << want;
    }
    EXPECT_EQ(reg.names[290], "kmffblend");
    EXPECT_EQ(reg.names[503], "bu");
    EXPECT_EQ(reg.names[504], "ShowGrev");
    EXPECT_EQ(reg.names[511], "nkdebug");
    EXPECT_EQ(reg.names[512], "BreakAngle");
    EXPECT_EQ(reg.names[519], "HidePoints");

    // "commands" prints the same list between empty lines.
    size_t at = s.out.find("Command: commands\n");
    ASSERT_NE(at, std::string::npos) << s.out;
    std::vector<std::string> lines = Lines(s.out.substr(at));
    ASSERT_GT(lines.size(), 523u);
    EXPECT_EQ(lines[1], "");
    for (size_t i = 0; i < 520; i++) EXPECT_EQ(lines[2 + i], reg.names[i]) << i;
    EXPECT_EQ(lines[522], "");
    EXPECT_EQ(lines[2 + 289], "Help");

    EXPECT_NE(s.out.find("Command: dumpclasses\n\n4 classes\n  Class 0: Mesh\n  Class 1: nk_object\n"
                         "  Class 2: Spotlight\n  Class 3: Point\n\nCommand: "),
              std::string::npos)
        << s.out;
}

TEST(CommandTable, DebugHelpAndPlaceholders) {
    zktest::TempDir dir;
    Start(dir);
    for (const char* line : {"Debug", "Debug", "oldmesh", "Point", "Help", "1,2,3", "Help",
                             "Extrude Curve", "!", "break", "SelectBadObjects", "WriteBadObjects", "DebugDatabase"})
        ZkAutoTypeLine(line);
    Session s = RunSession(true);
    ASSERT_EQ(s.rc, 0);
    const std::string help = dir.path + "/zelkohlp.hlp";
    for (const std::string& want : {
             std::string("Command: Debug\nDebug state = 1\nCommand: Debug\nDebug state = 0\n"),
             // With nothing selected "oldmesh" makes nothing and says nothing.
             std::string("Command: oldmesh\nCommand: Point"),
             // Help during a request names the running command; the request
             // goes on and takes the point.
             "Help\nUnable to show help on \"Point command\" (" + help + ").\n",
             std::string("1,2,3\nCommand: Help\n"),
             "Command: Help\nUnable to show the help contents (" + help + ").\n",
             // The word of "Extrude" is its own, not a command.
             // No kernel object fails its check: the checks say nothing.
             std::string("Choose a curve or face to extrude: !\nCommand: break\nCommand: SelectBadObjects\n"
                         "Command: WriteBadObjects\nCommand: DebugDatabase\nCommand: Exit\n"),
         })
        EXPECT_NE(s.out.find(want), std::string::npos) << want << "\n---\n" << s.out;
    EXPECT_EQ(s.out.find("Unknown Command: Curve"), std::string::npos) << s.out;
    EXPECT_EQ(DebugState, 0);
}

namespace {

struct MenuLook {
    std::vector<std::string> bar;
    UINT undo_at_start = 0, undo_after = 0;
    UINT projection[3] = {};
    UINT ortho_before = 0, ortho_after = 0;
    int band_top = -1, band_height = -1;
};

std::string ItemText(HMENU menu, int position)
{
    char text[100] = "";
    GetMenuString(menu, (UINT)position, text, sizeof text, MF_BYPOSITION);
    return text;
}

void ReadBar(void* ctx)
{
    MenuLook* m = (MenuLook*)ctx;
    HMENU bar = GetMenu(MainWindow);
    for (int i = 0; i < GetMenuItemCount(bar); i++) m->bar.push_back(ItemText(bar, i));
    HMENU edit = GetSubMenu(bar, 1);
    InitMenuPopup(edit, 1, 0);
    m->undo_at_start = GetMenuState(edit, 201, MF_BYCOMMAND);
    // The band between the caption and the client area holds the bar.
    RECT w, c;
    GetWindowRect(MainWindow, &w);
    GetClientRect(MainWindow, &c);
    POINT o = {0, 0};
    ClientToScreen(MainWindow, &o);
    const int frame = ((w.right - w.left) - c.right) / 2;
    m->band_top = w.top + frame + GetSystemMetrics(SM_CYCAPTION);
    m->band_height = o.y - m->band_top;
}

void AfterPoint(void* ctx)
{
    MenuLook* m = (MenuLook*)ctx;
    HMENU bar = GetMenu(MainWindow);
    HMENU edit = GetSubMenu(bar, 1);
    // The index of the message is the position in the parent: a nested
    // popup's index must not be taken for a popup of the bar.
    InitMenuPopup(GetSubMenu(edit, 5), 1, 0);
    InitMenuPopup(edit, 1, 0);
    m->undo_after = GetMenuState(edit, 201, MF_BYCOMMAND);

    HMENU view = GetSubMenu(bar, 2);
    if (ActiveViewport && ActiveViewport->projection != PARALLEL) ToggleProjection(ActiveViewport);
    InitMenuPopup(view, 2, 0);
    m->projection[0] = GetMenuState(view, 329, MF_BYCOMMAND);
    m->projection[1] = GetMenuState(view, 331, MF_BYCOMMAND);
    m->projection[2] = GetMenuState(view, 333, MF_BYCOMMAND);

    HMENU assist = GetSubMenu(bar, 7);
    InitMenuPopup(assist, 7, 0);
    m->ortho_before = GetMenuState(assist, 803, MF_BYCOMMAND);
    ZkAutoChooseMenu(MainWindow, "Assist/Ortho");
}

// After the Ortho item: its check mark, then Ortho off again.
void AfterOrtho(void* ctx)
{
    MenuLook* m = (MenuLook*)ctx;
    HMENU assist = GetSubMenu(GetMenu(MainWindow), 7);
    InitMenuPopup(assist, 7, 0);
    m->ortho_after = GetMenuState(assist, 803, MF_BYCOMMAND);
    ZkAutoChooseMenu(MainWindow, "Assist/Ortho");
}

void Choose(void* path)
{
    EXPECT_TRUE(ZkAutoChooseMenu(MainWindow, (const char*)path)) << (const char*)path;
}

}  // namespace

TEST(MainMenu, BarItemsAndPopups) {
    zktest::TempDir dir;
    Start(dir);
    MenuLook look;
    ZkAutoQueueStep(ReadBar, &look);
    static char blend[] = "Curve/Edit Tools/Blend";
    static char extrude[] = "Surface/Extrude from curve/Straight";
    static char settings[] = "View/Viewport Settings...";
    static char line[] = "Curve/Line/Single Line";
    static char end[] = "Assist/Object Snap/End";
    ZkAutoQueueStep(Choose, blend);
    ZkAutoQueueStep(Choose, extrude);
    ZkAutoTypeLine("!");  // Extrude asks for its curve: cancelled
    ZkAutoQueueStep(Choose, settings);
    ZkAutoTypeLine("Point");
    ZkAutoTypeLine("1,2,3");
    ZkAutoQueueStep(AfterPoint, &look);
    ZkAutoQueueStep(AfterOrtho, &look);
    ZkAutoTypeLine("Point");
    ZkAutoQueueStep(Choose, line);  // cancels the request, starts Line
    ZkAutoTypeLine("0,0,0");
    ZkAutoTypeLine("1,0,0");
    ZkAutoQueueStep(Choose, end);   // at the prompt: an unknown word
    ZkAutoAnswer("messagebox", "");  // "Not finished"
    Session s = RunSession(true);
    ASSERT_EQ(s.rc, 0);

    EXPECT_EQ(look.bar, (std::vector<std::string>{"&File", "&Edit", "&View", "&Curve", "&Surface",
                                                  "S&olid", "&Transform", "&Assist", "&Render"}));
    EXPECT_EQ(look.band_height, 20);
    EXPECT_TRUE(look.undo_at_start & MF_GRAYED);
    EXPECT_FALSE(look.undo_after & MF_GRAYED);
    EXPECT_TRUE(look.projection[0] & MF_CHECKED);
    EXPECT_TRUE(look.projection[1] & MF_GRAYED);
    EXPECT_TRUE(look.projection[2] & MF_GRAYED);
    EXPECT_FALSE(look.ortho_before & MF_CHECKED);
    EXPECT_TRUE(look.ortho_after & MF_CHECKED);
    EXPECT_EQ(OrthoOn, 0);
    EXPECT_EQ(s.out.find("Unknown Command: Line"), std::string::npos) << s.out;

    for (const char* want : {
             "Command: Not_Implemented\nUnknown Command: Not_Implemented\n",
             "Command: Extrude Curve\nChoose a curve or face to extrude: !\nCommand: ",
             // The menu's cancel ends the point request: the word starts
             // the command instead of going to the request.
             "Command: Point\nChoose a point: Line\nCommand: ",
             "Command: end\nUnknown Command: end\n",
         })
        EXPECT_NE(s.out.find(want), std::string::npos) << want << "\n---\n" << s.out;
    ASSERT_GE(ZkAutoMessageBoxCount(), 1);
    EXPECT_STREQ(ZkAutoMessageBoxText(0), "This Dialog box is not finished yet.");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(0), "Not finished");
}

namespace {

struct BadBox {
    std::string folder;
    int selected = -1;
};

// A box whose third face has a boundary of a type that does not exist.
void AddBadBox(void* ctx)
{
    BadBox* b = (BadBox*)ctx;
    const double origin[3] = {0, 0, 0}, size[3] = {1, 2, 3};
    NK_SHELL* box = nk_sh_box_solid(origin, size);
    ASSERT_TRUE(box);
    box->face0->next->next->bnd0->btype = 5;
    ASSERT_EQ(GI_AddObject(box), 0);
    // The files of "WriteBadObjects" go to the current folder.
    ASSERT_EQ(chdir(b->folder.c_str()), 0);
}

void ReadSelection(void* ctx)
{
    ((BadBox*)ctx)->selected = FirstHeader ? int(FirstHeader->flags & HEADER_SELECTED) : -1;
}

}  // namespace

TEST(CommandTable, BadKernelObjectsAreSelectedAndWritten) {
    zktest::TempDir dir;
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    Start(dir);
    BadBox bad;
    bad.folder = dir.path;
    ZkAutoQueueStep(AddBadBox, &bad);
    ZkAutoTypeLine("SelectBadObjects");
    ZkAutoQueueStep(ReadSelection, &bad);
    ZkAutoTypeLine("WriteBadObjects");
    ZkAutoTypeLine("DebugDatabase");
    Session s = RunSession(true);
    ASSERT_EQ(chdir(here), 0);
    ASSERT_EQ(s.rc, 0);
    EXPECT_EQ(bad.selected, HEADER_SELECTED);
    // The check prints what is wrong, then the file is written.
    EXPECT_NE(s.out.find("->btype has illegal value (!=0 and !=1)\nWrote bad object to bad0.nk\n"),
              std::string::npos)
        << s.out;
    EXPECT_FALSE(zktest::ReadFile(dir.path + "/bad0.nk").empty());
    // The shell is one of the kernel's classes: checked, not called bogus.
    EXPECT_EQ(s.out.find("Bogus object id"), std::string::npos) << s.out;
}

namespace {

std::vector<std::string> layer_names;
void ReadLayerNames(void*)
{
    layer_names.clear();
    for (int i = 0; i < Layers.count; i++) layer_names.push_back(((LayerRecord*)GetListItem(&Layers, i))->name);
}

}  // namespace

// The Assist menu's "Layers..." runs the layer dialog: "New" and OK add a
// layer named by its row.
TEST(CommandTable, LayerDialogFromTheMenu) {
    zktest::TempDir dir;
    Start(dir);
    static char layers[] = "Assist/Layers...";
    ZkAutoQueueStep(Choose, layers);
    ZkAutoAnswer("dialog", "New");
    ZkAutoAnswer("dialog", "OK");
    ZkAutoQueueStep(ReadLayerNames, nullptr);
    Session s = RunSession(true);
    ASSERT_EQ(s.rc, 0);
    EXPECT_NE(s.out.find("Command: Layer\n"), std::string::npos) << s.out;
    EXPECT_EQ(s.out.find("Layer is not available yet"), std::string::npos) << s.out;
    EXPECT_EQ(layer_names, (std::vector<std::string>{"Default", "Layer 1"}));
    EXPECT_EQ(ZkAutoFailureCount(), 0);
}

}  // namespace cmdtable_test
