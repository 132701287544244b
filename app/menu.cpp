// menu.cpp: the main menu "MENU_1": its popups and items, the command text
// each item queues, the items that act at once, and the updates of a popup
// about to open (recent files, greyed and checked items).
#include "app/app.h"
#include "display/display.h"
#include "files/files.h"
#include "platform/win.h"

#include <vector>

namespace {

// The kind decides how an entry is treated in two places: RegisterMainMenu turns it into menu
// flags or leaves the entry out, and MenuCommand picks from it the way the text is queued. A new
// kind has to be handled in both.
enum ItemKind {
    POPUP,    // opens the entries of the next depth that follow it
    SEP,      // separator
    QUEUE,    // queues the text after the cancel token
    // Words such as "All" or "mid" answer a request that is still running; sent as QUEUE they
    // would cancel the very request they are meant for.
    ANSWER,   // queues the text without cancelling: words for a waiting request
    // These entries carry no text, so each of their numbers needs its own case in MenuCommand;
    // without one the choice would end there with no effect.
    ACT,      // acts at once (MenuCommand's switch)
    // RegisterMainMenu skips these, while FindMenuEntry still finds them: number 227 queues "Flip"
    // although the bar shows no such item.
    HIDDEN,   // queues the text, but is no item of the menu bar
};

// One row of the flat table from which the menu tree is built. The order of rows matters as much
// as their contents, because a row belongs to the nearest popup above it that is one depth lower.
struct MenuEntry {
    // 0 is the bar itself. A drop may close several popups at once: "On S&urface" is a popup at
    // depth 2 with items at depth 3, and the "&Circle" popup after it is back at depth 1.
    int depth;
    ItemKind kind;
    // The number MenuCommand receives when the item is chosen. It is 0 for popups and separators,
    // and the numbers used in InitMenuPopup and ViewMenuAction must agree with it.
    UINT id;
    // An ampersand marks the access key, the letter after it. Null for separators and hidden
    // entries.
    const char* label;
    // Null for popups, separators and items that act at once; MenuCommand queues nothing for a
    // null text.
    const char* text;  // the queued command text
};

// The menu bar in reading order. An item's text with a blank queues the
// command name and the first word of its input.
const MenuEntry kMainMenu[] = {
    {0, POPUP, 0, "&File", nullptr},
    {1, QUEUE, 101, "&New", "New"},
    {1, QUEUE, 102, "&Open...", "Open"},
    {1, QUEUE, 103, "&Save", "Save"},
    {1, QUEUE, 104, "Save &As...", "SaveAs"},
    {1, SEP, 0, nullptr, nullptr},
    {1, QUEUE, 105, "&Merge File...", "Merge"},
    {1, QUEUE, 106, "&Export Selected...", "Export"},
    {1, SEP, 0, nullptr, nullptr},
    {1, QUEUE, 107, "Print Set&up...", "PrintSetup"},
    {1, QUEUE, 108, "&Print...", "Print"},
    {1, SEP, 0, nullptr, nullptr},
    {1, QUEUE, 109, "E&xit", "Exit"},

    {0, POPUP, 0, "&Edit", nullptr},
    {1, QUEUE, 201, "&Undo", "Undo"},
    {1, QUEUE, 202, "&Redo", "Redo"},
    {1, SEP, 0, nullptr, nullptr},
    {1, QUEUE, 206, "&Delete", "Delete"},
    {1, QUEUE, 207, "Delete A&ll", "DeleteAll"},
    {1, POPUP, 0, "&Select", nullptr},
    {2, QUEUE, 208, "&Entire Objects", "PointsOff"},
    {2, QUEUE, 209, "&Points", "PointsOn"},
    {2, SEP, 0, nullptr, nullptr},
    {2, ANSWER, 210, "&All", "All"},
    {2, ANSWER, 211, "&Deselect All", "None"},
    {2, ANSWER, 212, "&Invert", "Invert"},
    {2, ANSWER, 214, "&Window", "W"},
    {2, ANSWER, 215, "&Crossing", "C"},
    {2, ANSWER, 229, "By &Layer...", "SelectLayer"},
    {1, SEP, 0, nullptr, nullptr},
    {1, QUEUE, 219, "&Join", "Join"},
    {1, QUEUE, 220, "E&xplode", "Explode"},
    {1, QUEUE, 221, "&Trim", "Trim"},
    {1, QUEUE, 222, "S&plit", "Split"},
    {1, QUEUE, 223, "Exte&nd", "Extend"},
    {1, QUEUE, 224, "&Offset", "Offset"},
    {1, QUEUE, 225, "&Fillet", "Fillet"},
    {1, QUEUE, 226, "&Chamfer", "Chamfer"},
    {1, SEP, 0, nullptr, nullptr},
    {1, QUEUE, 228, "Object Propert&ies...", "Edit"},

    {0, POPUP, 0, "&View", nullptr},
    {1, ACT, 301, "&Undo View Change", nullptr},
    {1, ACT, 302, "&Redo View Change", nullptr},
    {1, ACT, 303, "Viewport &Settings...", nullptr},
    {1, SEP, 0, nullptr, nullptr},
    {1, POPUP, 0, "&Zoom", nullptr},
    {2, QUEUE, 304, "&In", "ZoomX 1.1"},
    {2, QUEUE, 305, "&Out", "ZoomX 0.9"},
    {2, QUEUE, 306, "&Window", "z"},
    {2, QUEUE, 307, "&Extents", "ze"},
    {2, QUEUE, 308, "Extents &All", "zea"},
    {2, QUEUE, 309, "Extents Selected &Objects", "zs"},
    {2, QUEUE, 310, "Extents Selected Objects A&ll", "zsa"},
    {2, SEP, 0, nullptr, nullptr},
    {2, ACT, 311, "&Settings...", nullptr},
    {1, POPUP, 0, "&Pan", nullptr},
    {2, QUEUE, 312, "&Left", "PanLeft"},
    {2, QUEUE, 313, "&Right", "PanRight"},
    {2, QUEUE, 314, "&Up", "PanUp"},
    {2, QUEUE, 315, "&Down", "PanDown"},
    {2, ACT, 316, "&Forward", nullptr},
    {2, ACT, 317, "&Backward", nullptr},
    {2, SEP, 0, nullptr, nullptr},
    {2, ACT, 318, "&Settings...", nullptr},
    {1, POPUP, 0, "&Rotate", nullptr},
    {2, QUEUE, 319, "&Left", "RotateLeft"},
    {2, QUEUE, 320, "&Right", "RotateRight"},
    {2, QUEUE, 321, "&Up", "RotateUp"},
    {2, QUEUE, 322, "&Down", "RotateDown"},
    {2, ACT, 323, "Tilt L&eft", nullptr},
    {2, ACT, 324, "Tilt R&ight", nullptr},
    {2, SEP, 0, nullptr, nullptr},
    {2, ACT, 325, "&Settings...", nullptr},
    {1, POPUP, 0, "&Interruption", nullptr},
    {2, ACT, 326, "&Interrupt Redraw", nullptr},
    {2, ACT, 327, "&Don't Interrupt", nullptr},
    {2, ACT, 328, "Interrupt &After n Objects", nullptr},
    {1, POPUP, 0, "Pro&jection", nullptr},
    {2, ACT, 329, "P&arallel", nullptr},
    {2, ACT, 330, "&Perspective", nullptr},
    {2, SEP, 0, nullptr, nullptr},
    {2, ACT, 331, "&Telephoto", nullptr},
    {2, ACT, 332, "&Wide Angle", nullptr},
    {2, ACT, 333, "&Specific Field of View...", nullptr},
    {1, POPUP, 0, "&Defined Views", nullptr},
    {2, QUEUE, 334, "&Top", "Top"},
    {2, QUEUE, 335, "&Bottom", "Bottom"},
    {2, QUEUE, 336, "&Left", "Left"},
    {2, QUEUE, 337, "&Right", "Right"},
    {2, QUEUE, 338, "&Front", "Front"},
    {2, QUEUE, 339, "B&ack", "Back"},
    {2, POPUP, 0, "&Construction Plane", nullptr},
    {3, QUEUE, 340, "&Top", "ViewCplaneTop"},
    {3, QUEUE, 341, "&Bottom", "ViewCplaneBottom"},
    {3, QUEUE, 342, "&Left", "ViewCplaneLeft"},
    {3, QUEUE, 343, "&Right", "ViewCplaneRight"},
    {3, QUEUE, 344, "&Front", "ViewCplaneFront"},
    {3, QUEUE, 345, "B&ack", "ViewCplaneBack"},
    {2, SEP, 0, nullptr, nullptr},
    {2, ACT, 346, "&Named Views...", nullptr},
    {1, POPUP, 0, "Set &Construction Plane", nullptr},
    {2, QUEUE, 347, "&Top", "CplaneTop"},
    {2, QUEUE, 348, "&Right", "CplaneRight"},
    {2, QUEUE, 349, "&Front", "CplaneFront"},
    {2, QUEUE, 350, "Change &Origin", "CplaneOrigin"},
    {2, QUEUE, 351, "To an o&bject", "CplaneObject"},
    {2, QUEUE, 352, "&3 Points", "3Cplane"},
    {2, QUEUE, 353, "&Z Axis", "CplaneZ"},
    {2, QUEUE, 354, "&X Axis", "CplaneX"},
    {2, QUEUE, 355, "To the &view", "CplaneView"},
    {2, QUEUE, 356, "V&ertical", "VCplane"},
    {2, POPUP, 0, "Rot&ate", nullptr},
    {3, QUEUE, 357, "About &X", "RotateCplaneX"},
    {3, QUEUE, 358, "About &Y", "RotateCplaneY"},
    {3, QUEUE, 359, "About &Z", "RotateCplaneZ"},
    {3, QUEUE, 360, "About -X", "RotateCplaneNegX"},
    {3, QUEUE, 361, "About -Y", "RotateCplaneNegY"},
    {3, QUEUE, 362, "About -Z", "RotateCplaneNegZ"},
    {2, SEP, 0, nullptr, nullptr},
    {2, QUEUE, 363, "&Named Construction Planes...", "NamedCplanes"},
    {1, POPUP, 0, "&Background Bitmaps", nullptr},
    {2, QUEUE, 364, "&Place", "TraceBitmap"},
    {2, QUEUE, 365, "&Remove", "EndTrace"},
    {2, QUEUE, 366, "&Move", "MoveTrace"},
    {2, QUEUE, 367, "&Scale", "ScaleTrace"},
    {2, QUEUE, 368, "&Align", "AdjustBitmap"},
    {1, SEP, 0, nullptr, nullptr},
    {1, QUEUE, 369, "&New Viewport", "NewViewport"},
    {1, QUEUE, 370, "&3 Viewports", "3View"},
    {1, QUEUE, 371, "&4 Viewports", "4View"},

    {0, POPUP, 0, "&Curve", nullptr},
    {1, QUEUE, 401, "&Point", "Point"},
    {1, POPUP, 0, "&Line", nullptr},
    {2, QUEUE, 402, "&Single Line", "Line"},
    {2, QUEUE, 403, "Line &Segments", "Lines"},
    {2, QUEUE, 404, "&Polyline", "Polyline"},
    {2, QUEUE, 405, "From &Midpoint", "CLine"},
    {2, QUEUE, 406, "&Tangent", "TanLine"},
    {2, QUEUE, 407, "P&erpendicular", "PerpLine"},
    {2, QUEUE, 408, "&Vertical", "VLine"},
    {2, QUEUE, 409, "Tangent to &2 Curves", "LineTT"},
    {2, QUEUE, 410, "Perpendicular to 2 C&urves", "LinePP"},
    {2, QUEUE, 411, "&Normal to Surface", "Normal"},
    {2, QUEUE, 412, "&Bisector", "Bisector"},
    {1, POPUP, 0, "&Freeform", nullptr},
    {2, QUEUE, 413, "&Control Points", "Curve"},
    {2, QUEUE, 414, "&Interpolate Points", "InterpCrv"},
    {2, QUEUE, 415, "&Sketch", "CurveSketch"},
    {2, POPUP, 0, "On S&urface", nullptr},
    {3, QUEUE, 416, "&Interpolate Points", "InterpCrvSrf"},
    {3, QUEUE, 417, "&Sketch", "CurveSketchSrf"},
    {1, POPUP, 0, "&Circle", nullptr},
    {2, QUEUE, 418, "&Center, Radius", "Circle"},
    {2, QUEUE, 419, "&2 Points", "2Circle"},
    {2, QUEUE, 420, "&3 Points", "3Circle"},
    {2, QUEUE, 421, "&Tangent, Tangent, Radius", "CircleTTR"},
    {2, QUEUE, 422, "Tangent to 3 C&urves", "CircleTTT"},
    {1, POPUP, 0, "&Arc", nullptr},
    {2, QUEUE, 423, "&Center, Start, Angle", "Arc"},
    {2, QUEUE, 424, "&3 Points", "3Arc"},
    {2, QUEUE, 425, "Start, End, &Direction", "DirArc"},
    {2, QUEUE, 426, "&Tangent, Tangent, Radius", "ArcTTR"},
    {2, QUEUE, 427, "From &Midpoint", "CArc"},
    {2, QUEUE, 428, "From Midpoint, Through &Point", "CArcPt"},
    {1, QUEUE, 429, "&Ellipse", "Ellipse"},
    {1, POPUP, 0, "Pol&ygon", nullptr},
    {2, QUEUE, 430, "&Center, Radius", "Polygon"},
    {2, QUEUE, 431, "&Edge", "PolygonEdge"},
    {1, POPUP, 0, "&Rectangle", nullptr},
    {2, QUEUE, 432, "&Corner to Corner", "Rectangle"},
    {2, QUEUE, 433, "&3 Points", "3Rectangle"},
    {1, QUEUE, 434, "C&onic", "Conic"},
    {1, QUEUE, 435, "&Helix", "Helix"},
    {1, QUEUE, 436, "Spira&l", "Spiral"},
    {1, POPUP, 0, "From &Surfaces", nullptr},
    {2, QUEUE, 438, "&Intersection", "IntersectCrv"},
    {2, QUEUE, 439, "&Contour", "Contour"},
    {2, QUEUE, 440, "&Section", "Sect"},
    {2, QUEUE, 441, "&Border", "Cob"},
    {2, QUEUE, 442, "Si&lhouette", "Horizon"},
    {2, QUEUE, 443, "&Reflection", "Refl"},
    {2, QUEUE, 444, "&Flowline", "Flowline"},
    {2, QUEUE, 445, "&Edges", "cbf"},
    {2, QUEUE, 446, "&Project", "Proj"},
    {2, QUEUE, 447, "P&ull", "Pull"},
    {1, POPUP, 0, "Edit &Tools", nullptr},
    {2, QUEUE, 437, "&Blend", "Not_Implemented"},
    {2, QUEUE, 448, "Break into &even chunks", "Not_Implemented"},
    {2, QUEUE, 449, "Show &Control Points", "ShowCV"},
    {2, QUEUE, 450, "Show &Greville Points", "ShowGrev"},
    {2, QUEUE, 451, "Show &Handle Bars", "Not_Implemented"},
    {2, QUEUE, 452, "Adjust End B&ulge", "Not_Implemented"},
    {2, QUEUE, 453, "&Align Curve Ends", "FixCurveEnd"},
    {2, QUEUE, 454, "&Smooth out kinks", "Smooth"},
    {2, QUEUE, 455, "&Flatten", "Flatten"},
    {2, QUEUE, 456, "&Raise Degree", "Updeg"},
    {2, QUEUE, 457, "Re&fit", "Not_Implemented"},
    {2, QUEUE, 458, "Add &Knots", "InsertKnot"},
    {2, QUEUE, 459, "Re&move Knots", "Not_Implemented"},

    {0, POPUP, 0, "&Surface", nullptr},
    {1, QUEUE, 501, "&3 or 4 Points", "SrfPoints"},
    {1, QUEUE, 502, "3 or 4 &Curves", "EdgeSrf"},
    {1, QUEUE, 503, "From &Planar Curves", "Srf1Crv"},
    {1, POPUP, 0, "&Rectangle", nullptr},
    {2, QUEUE, 504, "&Corner to Corner", "Plane"},
    {2, QUEUE, 505, "&Vertical", "VPlane"},
    {2, QUEUE, 506, "&3 Points", "3Plane"},
    {1, POPUP, 0, "&Extrude from curve", nullptr},
    {2, QUEUE, 507, "&Straight", "Extrude Curve"},
    {2, QUEUE, 509, "Along a &Curve", "SrfSum"},
    {2, QUEUE, 510, "To a &Point", "ExtrudeCrvToPt"},
    {1, QUEUE, 513, "R&uled", "Rule"},
    {1, QUEUE, 514, "&Loft Curves", "Loft"},
    {1, QUEUE, 515, "S&weep Along Path", "Sweep1"},
    {1, QUEUE, 516, "Sweep &2 Rails", "Sweep2"},
    {1, QUEUE, 517, "Re&volve", "Rev"},
    {1, QUEUE, 518, "&Blend", "Blndf"},
    {1, QUEUE, 519, "&N-Sided Patch", "Patch"},
    {1, QUEUE, 525, "Section Cu&t", "Not_Implemented"},
    {1, POPUP, 0, "Edit &Tools", nullptr},
    {2, QUEUE, 526, "Show &Control Points", "ShowCV"},
    {2, QUEUE, 528, "&Raise Degree", "Not_Implemented"},
    {2, QUEUE, 529, "Add &Knots", "InsertKnotSrf"},
    {2, QUEUE, 530, "Re&move Knots", "Not_Implemented"},

    {0, POPUP, 0, "S&olid", nullptr},
    {1, POPUP, 0, "&Sphere", nullptr},
    {2, QUEUE, 601, "&Center, Radius", "Sphere"},
    {2, QUEUE, 602, "&2 Points", "2Sphere"},
    {2, QUEUE, 603, "&3 Points", "3Sphere"},
    {1, QUEUE, 604, "C&ylinder", "Cylinder"},
    {1, QUEUE, 605, "&Tube", "Tube"},
    {1, QUEUE, 606, "C&one", "Cone"},
    {1, QUEUE, 607, "T&runcated Cone", "TCone"},
    {1, POPUP, 0, "&Box", nullptr},
    {2, QUEUE, 608, "&Corner to Corner", "Box"},
    {2, QUEUE, 609, "&3 Points", "3Box"},
    {1, QUEUE, 610, "&Ellipsoid", "Ellipsoid"},
    {1, QUEUE, 611, "To&rus", "Torus"},
    {1, SEP, 0, nullptr, nullptr},
    {1, QUEUE, 612, "Extrude &Planar Curve", "Sxtrd"},
    {1, QUEUE, 613, "Extrude &Surface", "Extrude face"},
    {1, QUEUE, 614, "C&ap Open Planar Ends", "Cap"},
    {1, SEP, 0, nullptr, nullptr},
    {1, QUEUE, 619, "A&dd", "Bu"},
    {1, QUEUE, 620, "S&ubtract", "Bd"},
    {1, QUEUE, 621, "&Intersection", "Bi"},

    {0, POPUP, 0, "&Transform", nullptr},
    {1, QUEUE, 701, "&Copy", "Copy"},
    {1, QUEUE, 702, "&Move", "Move"},
    {1, QUEUE, 703, "&Rotate", "Rotate"},
    {1, QUEUE, 704, "Rotate &3-D", "Rotate3D"},
    {1, QUEUE, 705, "&Scale", "Scale"},
    {1, QUEUE, 706, "S&tretch", "Stretch"},
    {1, QUEUE, 707, "M&irror", "Mirror"},
    {1, QUEUE, 708, "&Align", "Align"},
    {1, QUEUE, 716, "S&hear", "Shear"},
    {1, POPUP, 0, "Arra&y", nullptr},
    {2, QUEUE, 709, "&Rectangular", "Array"},
    {2, QUEUE, 710, "&Polar", "ArrayPolar"},
    {2, QUEUE, 711, "Along &Curve", "ArrayCurve"},
    {1, QUEUE, 713, "T&wist", "Twist"},
    {1, QUEUE, 714, "&Bend", "Bend"},
    {1, QUEUE, 715, "Ta&per", "Taper"},

    {0, POPUP, 0, "&Assist", nullptr},
    {1, ANSWER, 801, "&Repeat Last Command", ""},
    {1, ACT, 802, "Command Line &History", nullptr},
    {1, SEP, 0, nullptr, nullptr},
    {1, ACT, 803, "&Ortho", nullptr},
    {1, ACT, 804, "&Grid Snap", nullptr},
    {1, ACT, 805, "&Crosshairs", nullptr},
    {1, POPUP, 0, "Object &Snap", nullptr},
    {2, ANSWER, 806, "&End", "end"},
    {2, ANSWER, 807, "&Near", "near"},
    {2, ANSWER, 808, "&Point", "pt"},
    {2, ANSWER, 809, "&Mid", "mid"},
    {2, ANSWER, 810, "&Center", "cen"},
    {2, ANSWER, 811, "&Intersection", "int"},
    {2, ANSWER, 812, "Perpendicular &To", "perp"},
    {2, ANSWER, 813, "Perpendicular &From", "alongperp"},
    {2, ANSWER, 814, "T&angent To", "tan"},
    {2, ANSWER, 815, "Tan&gent From", "alongtan"},
    {2, ANSWER, 816, "&Knot", "knot"},
    {2, ANSWER, 817, "Along &Line", "along"},
    {2, ANSWER, 818, "On &Surface", "onsrf"},
    {2, ANSWER, 819, "N&one", "nosnap"},
    {2, SEP, 0, nullptr, nullptr},
    {2, ANSWER, 820, "Set &Persistent Osnap", "osnap"},
    {2, ANSWER, 821, "C&lear Persistent Osnap", "nosnap"},
    {2, ANSWER, 822, "P&roject To Cplane", "ProjectOsnap"},
    {1, SEP, 0, nullptr, nullptr},
    {1, QUEUE, 823, "&Layers...", "Layer"},
    {1, QUEUE, 824, "Create &Text...", "Text"},
    {1, POPUP, 0, "&Mesh", nullptr},
    {2, QUEUE, 825, "From &Objects", "Mesh"},
    {2, QUEUE, 826, "&Plane", "MeshPlane"},
    {2, QUEUE, 827, "&Box", "MeshBox"},
    {2, QUEUE, 828, "&Cylinder", "MeshCylinder"},
    {2, QUEUE, 829, "C&one", "MeshCone"},
    {2, QUEUE, 830, "&Sphere", "MeshSphere"},
    {2, QUEUE, 831, "&Density...", "MeshDensity"},
    {2, QUEUE, 832, "&Hide Points", "HidePoints"},
    {2, QUEUE, 833, "&Restore Points", "RestorePoints"},
    {1, QUEUE, 834, "Tool&boxes...", "Toolbox"},
    {1, POPUP, 0, "&Workspace", nullptr},
    {2, QUEUE, 835, "&Open...", "OpenWS"},
    {2, QUEUE, 836, "&Save", "SaveWS"},
    {2, QUEUE, 837, "Save &As...", "SaveWSAs"},

    {0, POPUP, 0, "&Render", nullptr},
    {1, QUEUE, 901, "&Quick Render", "QRender"},
    {1, QUEUE, 902, "Quick Render &All", "QRenderAll"},
    {1, QUEUE, 903, "&Full Render", "Render"},
    {1, QUEUE, 904, "Render &Options...", "RenderOptions"},
    {1, SEP, 0, nullptr, nullptr},
    {1, QUEUE, 905, "&Spotlight", "Spotlight"},
    {1, QUEUE, 906, "Object &Color...", "Texture"},

    // Numbers that queue text but have no item.
    {0, HIDDEN, 227, nullptr, "Flip"},
    {0, HIDDEN, 508, nullptr, "Not_Implemented"},
    {0, HIDDEN, 846, nullptr, "Check"},
};

// Linear search by number through the table, hidden entries included. Popups and separators are
// passed over because they all share number 0, which would otherwise match the first popup. Null
// when no entry has the number, which MenuCommand takes as nothing to do.
const MenuEntry* FindMenuEntry(UINT id)
{
    for (const MenuEntry& e : kMainMenu)
        if (e.id == id && e.kind != POPUP && e.kind != SEP) return &e;
    return nullptr;
}

// The items that act on the active viewport; 1 when the view changed.
int ViewMenuAction(Viewport* vp, int id)
{
    // The result tells MenuCommand whether to regenerate the viewport, so a case that leaves the
    // view as it was has to give 0. The caller has already made sure that vp is not null.
    switch (id) {
    case 301: return TryUndoView(vp);
    case 302: return TryRedoView(vp);
    case 316: return WalkView(vp, WalkForward);
    case 317: return WalkView(vp, WalkBackward);
    case 323: return RollView(vp, VK_LEFT);
    case 324: return RollView(vp, VK_RIGHT);
    case 329:
    case 330:
        // The two items set a projection, but the call below only toggles it, so it must run only
        // when the wanted one differs from the present one. In a parallel view 329 compares true
        // with true and does nothing, while 330 compares true with false and toggles.
        if ((vp->projection == PARALLEL) != (id == 329)) {
            ToggleProjection(vp);
            return 1;
        }
        return 0;
    // The lens items work in perspective only. In a parallel view the test fails first, the zoom
    // function is not called and the result is 0. InitMenuPopup greys 331 to 333 under the same
    // condition.
    case 331: return vp->projection == PERSPECTIVE && ZoomLensIn(vp);
    case 332: return vp->projection == PERSPECTIVE && ZoomLensOut(vp);
    case 333:
        if (vp->projection == PERSPECTIVE) FieldOfViewDialog();
        // 0 whether or not the dialog was shown, so MenuCommand does not regenerate the viewport
        // after this item.
        return 0;
    }
    return 0;
}

// Sets the state both ways, so an item greyed at one opening of the popup is enabled again at a
// later one. Lookup by command number also searches the submenus of the given menu, which lets a
// caller holding only the View popup reach items nested deeper, such as 331 under "Pro&jection".
void SetItemGrey(HMENU menu, UINT id, bool grey)
{
    EnableMenuItem(menu, id, MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED));
}

// The check mark counterpart of SetItemGrey, with the same search through submenus: 822 sits in
// "Object &Snap" but is set through the Assist popup.
void SetItemCheck(HMENU menu, UINT id, bool check)
{
    CheckMenuItem(menu, id, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

// Translates the table row by row into the definitions that ZkRegisterMenuResource takes, keeping
// the order and depth that give the menu its shape. The command texts stay behind in the table,
// where MenuCommand looks them up by number. Returns 1 when the registration succeeded, 0
// otherwise.
int RegisterMainMenu(void)
{
    std::vector<ZkMenuItemDef> items;
    for (const MenuEntry& e : kMainMenu) {
        // A hidden entry has depth 0 and no label, so passing it on would put a blank item on the
        // bar.
        if (e.kind == HIDDEN) continue;
        // Everything that is neither popup nor separator is a plain text item here; whether it
        // queues or acts at once matters only when it is chosen.
        UINT flags = e.kind == POPUP ? MF_POPUP : e.kind == SEP ? MF_SEPARATOR : MF_STRING;
        items.push_back({e.depth, flags, e.id, e.label});
    }
    return ZkRegisterMenuResource("MENU_1", items.data(), (int)items.size()) ? 1 : 0;
}

// Tries the number in three stages: the recent files, then the items that act at once, then the
// table for a command text to queue. The first two return by themselves, so only numbers without a
// case of their own reach the table. An unknown number falls through all three without effect.
void MenuCommand(int id)
{
    // Eleven numbers, 120 to 130, kept for recent files. They have no entry in kMainMenu, whose
    // File items end at 109, so a new File item must stay out of this range.
    if (id >= 120 && id <= 130) {
        OpenRecentFile(id);
        return;
    }
    // May be null while no viewport is active; the view items below test it, and the other cases
    // do not use it.
    Viewport* vp = ActiveViewport;
    switch (id) {
    case 301: case 302: case 316: case 317: case 323: case 324:
    case 329: case 330: case 331: case 332: case 333:
        // Order matters: a null viewport stops the test before ViewMenuAction reads its
        // projection, and the regeneration comes last because it has to show the changed view. An
        // action that changed nothing, such as choosing the projection already in use, costs no
        // redraw.
        if (vp && ViewMenuAction(vp, id) && id != 333) RegenViewport(vp);
        return;
    case 303:
        MessageBox(MainWindow, "This Dialog box is not finished yet.", "Not finished", MB_OK);
        return;
    case 311: ZoomSettingsDialog(); return;
    case 318: PanSettingsDialog(); return;
    case 325: RotateSettingsDialog(); return;
    // The three items are numbered in the order of the modes: 326 gives 0, 327 gives 1 and 328
    // gives 2. InitMenuPopup reverses this with 326 + mode to place the check mark, so the numbers
    // must stay consecutive.
    case 326: case 327: case 328: RedrawInterruptMode = id - 326; return;
    case 346: NamedViewsCommand(); return;
    case 802: ToggleHistoryWindow(TheConsole); return;
    // This and the next two cases only flip their flag. The check mark is not touched here; it
    // follows when the Assist popup is next opened and InitMenuPopup reads the flags.
    case 803: OrthoOn = !OrthoOn; return;
    case 804: GridSnapOn = !GridSnapOn; return;
    case 805: CrosshairsOn = !CrosshairsOn; return;
    // This number has no entry in the table, so no item of the bar sends it and the case here is
    // its only handling.
    case 999: RestoreViewports(); return;
    }
    const MenuEntry* e = FindMenuEntry((UINT)id);
    // Covers a number absent from the table as well as an entry without text, so the queue
    // functions below are never handed a null pointer.
    if (!e || !e->text) return;
    // "&Invert" (212) is an answer and goes to the selection request in progress, while "&Move"
    // (702) is a command of its own and first cancels whatever is running.
    if (e->kind == ANSWER)
        QueueAndEchoCommand(e->text);
    else
        QueueCancelAndCommand(e->text);
}

// Brings a popup's grey and checked items up to date just before it is shown. The state is read
// afresh from the program's variables each time, so the code that changes an undo stack, a flag or
// a view need not know about the menu.
void InitMenuPopup(HMENU menu, int /*index*/, int system_menu)
{
    // A nonzero value means the window's system menu is opening, which holds none of these items.
    if (system_menu) return;
    // The message's index is the position in the parent menu, and nested
    // popups arrive too: find the popup among the bar's own.
    HMENU bar = MainWindow ? GetMenu(MainWindow) : nullptr;
    // Without a main window or a menu on it there is nothing to compare the popup with.
    if (!bar) return;
    int position = -1;
    // 9 is the number of depth 0 popups in kMainMenu, from File at 0 to Render at 8. A popup added
    // to the bar needs a higher bound here, and one inserted before others shifts the case numbers
    // below.
    for (int i = 0; i < 9 && position < 0; i++)
        if (GetSubMenu(bar, i) == menu) position = i;
    // 0 is File, 1 Edit, 2 View and 7 Assist; the others have nothing to update. A nested popup
    // leaves position at -1 and matches no case, which is enough because its items were set when
    // the bar's popup above it opened.
    switch (position) {
    case 0: BuildRecentFileMenu(menu); return;
    case 1:
        // Undo and Redo are greyed while their stack is empty, each independently of the other.
        SetItemGrey(menu, 201, UndoStack.count == 0);
        SetItemGrey(menu, 202, RedoStack.count == 0);
        return;
    case 2: {
        Viewport* vp = ActiveViewport;
        // With no active viewport the items keep the state of the last opening; choosing a view
        // action then does nothing, since MenuCommand tests for null too.
        if (!vp) return;
        bool parallel = vp->projection == PARALLEL;
        // Grey unless there is a history whose first entry is valid. The tests run from left to
        // right, so entry 0 is read only once the array is known to exist and to have a length
        // above zero.
        SetItemGrey(menu, 301, !vp->viewundo || vp->numviewundo <= 0 || !vp->viewundo[0].valid);
        SetItemGrey(menu, 302, !vp->viewredo || vp->numviewundo <= 0 || !vp->viewredo[0].valid);
        // All three are set each time, which also clears the mark of the mode used before. With
        // mode 1 only item 327 is checked.
        for (int mode = 0; mode < 3; mode++) SetItemCheck(menu, 326 + mode, RedrawInterruptMode == mode);
        SetItemCheck(menu, 329, parallel);
        SetItemCheck(menu, 330, !parallel);
        // "&Telephoto", "&Wide Angle" and "&Specific Field of View..." need a perspective view,
        // the condition ViewMenuAction tests again when one is chosen.
        for (UINT id = 331; id <= 333; id++) SetItemGrey(menu, id, parallel);
        // Remove, Move, Scale and Align need a bitmap already placed in this viewport. "&Place"
        // (364) is left out of the range because it has to work without one.
        for (UINT id = 365; id <= 368; id++) SetItemGrey(menu, id, vp->trace == nullptr);
        return;
    }
    case 7:
        // Shows the flags that MenuCommand flips for 803 to 805. Item 822 differs: it queues the
        // text "ProjectOsnap" instead of flipping its flag there, but its mark is read from the
        // flag in the same way.
        SetItemCheck(menu, 803, OrthoOn);
        SetItemCheck(menu, 804, GridSnapOn);
        SetItemCheck(menu, 805, CrosshairsOn);
        SetItemCheck(menu, 822, ProjectOsnapOn);
        return;
    }
}
