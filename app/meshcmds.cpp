// meshcmds.cpp: the mesh commands: the five primitives from their shape
// inputs, the density dialog, BreakAngle, HidePoints and RestorePoints.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/mesh.h"
#include "commands/commands.h"
#include "platform/dialogs.h"
#include "platform/win.h"

// Indices of MeshDensities.
enum { DENSITY_X, DENSITY_Y, DENSITY_Z, DENSITY_CIRCLE, DENSITY_LAYERS };

// Packs a cylinder spec into the record that both MakeConeMesh and MakeCylinderMesh take. No third
// axis is copied, because the generators work it out from x cross y.
static ConeRecord cone_of(const CylinderSpec* c)
{
    ConeRecord r;
    memcpy(r.center, c->frame.origin, sizeof r.center);
    memcpy(r.x, c->frame.x, sizeof r.x);
    memcpy(r.y, c->frame.y, sizeof r.y);
    r.radius = c->radius;
    r.height = c->height;
    return r;
}

// Hands a generator's record to a new mesh in the scene; the record is
// freed whatever happens.
static int add_mesh(MeshArrays* a)
{
    // A generator returns null for a density below 1, for a cone or cylinder lower than 1e-6, or
    // when new_mesh_arrays fails; the command then reports 0 and the scene is unchanged.
    if (!a) return 0;
    Header* h = NewMeshObject(a);
    // Freed before h is tested, so a failed NewMeshObject does not leak the record. The record
    // itself came from calloc in new_mesh_arrays and needs its own free after its arrays.
    FreeMeshArrays(a);
    free(a);
    if (!h) return 0;
    AddObjectToScene(h);
    return 1;
}

// The circle density is the number of points in a ring, and the layer density is the number of
// rings between the two poles.
static int MeshSphereCommand(void)
{
    CircleSpec s;
    if (!GetSphere(&s)) return 0;
    return add_mesh(MakeSphereMesh(&s, MeshDensities[DENSITY_CIRCLE], MeshDensities[DENSITY_LAYERS]));
}

// Here the layers are the steps from the base to the tip.
static int MeshConeCommand(void)
{
    CylinderSpec c;
    if (!GetCone(&c)) return 0;
    const ConeRecord r = cone_of(&c);
    return add_mesh(MakeConeMesh(&r, MeshDensities[DENSITY_CIRCLE], MeshDensities[DENSITY_LAYERS]));
}

// Shares cone_of with the cone, since both generators are driven by a centre, two axes, a radius
// and a height.
static int MeshCylinderCommand(void)
{
    CylinderSpec c;
    if (!GetCylinder(&c)) return 0;
    const ConeRecord r = cone_of(&c);
    return add_mesh(
        MakeCylinderMesh(&r, MeshDensities[DENSITY_CIRCLE], MeshDensities[DENSITY_LAYERS]));
}

// The X density divides the side along dir1 and the Y density the side along dir2.
static int MeshPlaneCommand(void)
{
    RectangleSpec r;
    if (!GetCornerRectangle(&r, "First corner", "Other corner")) return 0;
    return add_mesh(MakePlaneMesh(&r, MeshDensities[DENSITY_X], MeshDensities[DENSITY_Y]));
}

static int MeshBoxCommand(void)
{
    BoxSpec b;
    if (!GetBox(&b)) return 0;
    return add_mesh(MakeBoxMesh(&b, MeshDensities[DENSITY_X], MeshDensities[DENSITY_Y],
                                MeshDensities[DENSITY_Z]));
}

// The cast checks nothing, so callers test class_index against MeshClass first.
static MeshObject* as_mesh(Header* h)
{
    return reinterpret_cast<MeshObject*>(h);
}

static int HidePointsCommand(void)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        if (h->class_index != MeshClass || !(h->flags & HEADER_SELECTED)) continue;
        MeshObject* m = as_mesh(h);
        // A mesh selected as a whole object has no point selection to act on and is passed over.
        if (!m->points_mode) continue;
        for (int32_t i = 0; i < m->point_count; i++)
            if (m->selected[i]) {
                m->hidden[i] = 1;
                // mesh_dynamic_draw looks at selected and not at hidden, so a point left selected
                // here would still be moved along with the others.
                m->selected[i] = 0;
            }
    }
    // Edges at hidden points are left out while the display lists are built, so drawing the old
    // lists again would still show them.
    RegenAllViewports();
    return 1;
}

static int RestorePointsCommand(void)
{
    // Covers meshes whether selected or not. The length passed to memset is the point count, which
    // is right only while hidden holds one byte per point.
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->class_index == MeshClass) memset(as_mesh(h)->hidden, 0, size_t(as_mesh(h)->point_count));
    RegenAllViewports();
    return 1;
}

// The default of BreakAngle's question: the last answer while the program runs.
static double BreakAngleDegrees = 60;

static int BreakAngleCommand(void)
{
    // The question works on a copy, so a nonzero return from GetNumber leaves the remembered
    // answer untouched.
    double degrees = BreakAngleDegrees;
    if (GetNumber("Choose a break angle", 1, &degrees) != 0) return 0;
    BreakAngleDegrees = degrees;
    // SplitMeshByAngle takes the cosine of this, so it must be in radians: 60 degrees becomes
    // about 1.047.
    const double angle = degrees * M_PI / 180;
    // The new meshes enter at the newest end of the scene list, before the
    // walk's start, so they are not met again.
    for (Header *h = FirstHeader, *older = nullptr; h; h = older) {
        // Read before the body runs, because DeleteHeader(h) may leave h->next unusable.
        older = h->next;
        if (h->class_index == MeshClass && (h->flags & HEADER_SELECTED)) {
            MeshObject* m = as_mesh(h);
            // A borrowed view of the mesh's own arrays with capacities of 0. It owns nothing and
            // must not go to FreeMeshArrays.
            MeshArrays view = {m->points, m->faces, m->point_count, m->face_count, 0, 0};
            MeshArrays* split = SplitMeshByAngle(&view, angle);
            Header* made = split ? NewMeshObject(split) : nullptr;
            if (split) {
                FreeMeshArrays(split);
                free(split);
            }
            // The old mesh goes only once its replacement exists. When the split gives null, as
            // for a mesh without faces, the original stays in the scene.
            if (made) {
                DeleteHeader(h);
                CreateHeader(made);
                RegenObjectDisplayLists(made);
            }
        }
    }
    return 1;
}

// ---- the density dialog ---------------------------------------------------------------

enum { DENSITY_FIRST_FIELD = 101 };

// The edit ids 101 to 105 follow the order of the MeshDensities indices, X to layers. DensityProc
// relies on this when it adds a loop index to DENSITY_FIRST_FIELD, so a new field has to keep both
// orders in step.
static const ZkDialogItemDef density_items[] = {
    {"static", IDC_STATIC, "X", 0, 10, 10, 50, 10, 0},
    {"edit", 101, nullptr, WS_BORDER | WS_TABSTOP, 70, 8, 50, 12, 0},
    {"static", IDC_STATIC, "Y", 0, 10, 26, 50, 10, 0},
    {"edit", 102, nullptr, WS_BORDER | WS_TABSTOP, 70, 24, 50, 12, 0},
    {"static", IDC_STATIC, "Z", 0, 10, 42, 50, 10, 0},
    {"edit", 103, nullptr, WS_BORDER | WS_TABSTOP, 70, 40, 50, 12, 0},
    {"static", IDC_STATIC, "Circle Points:", 0, 10, 58, 58, 10, 0},
    {"edit", 104, nullptr, WS_BORDER | WS_TABSTOP, 70, 56, 50, 12, 0},
    {"static", IDC_STATIC, "Layers:", 0, 10, 74, 58, 10, 0},
    {"edit", 105, nullptr, WS_BORDER | WS_TABSTOP, 70, 72, 50, 12, 0},
    {"button", IDOK, "Ok", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 92, 50, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 70, 92, 50, 14, 0},
};
static const ZkDialogDef density_dialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "Densities for Mesh Primitives", 0, 0,
    132, 114, nullptr, 0, density_items, int(sizeof density_items / sizeof density_items[0]), 0};

// The number of a field's text when it holds exactly one number that a
// density can be (a divisor, at least 1); else the old value stays.
static void read_density(HWND dlg, int id, int* value)
{
    char text[2500];
    GetDlgItemText(dlg, id, text, 2499);
    long v;
    char rest;
    // The trailing %c catches whatever follows the number, and the space before it skips blanks:
    // "12" and "12 " convert one item and are taken, while "12x" and "12.5" convert two and are
    // refused. An empty field converts none.
    if (sscanf(text, "%ld %c", &v, &rest) == 1 && v >= 1 && v <= INT32_MAX) *value = int(v);
}

static INT_PTR DensityProc(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        CenterWindow(dlg);
        for (int i = 0; i < 5; i++)
            SetDlgItemInt(dlg, DENSITY_FIRST_FIELD + i, UINT(MeshDensities[i]), FALSE);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            // Each field is judged on its own: a bad entry keeps its old value while the others
            // are stored, and the dialog closes either way.
            for (int i = 0; i < 5; i++) read_density(dlg, DENSITY_FIRST_FIELD + i, &MeshDensities[i]);
            EndDialog(dlg, 1);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

int MeshDensityCommand(void)
{
    // The dialog is opened by name on the next line, so the name has to be registered first.
    ZkRegisterDialogResource("density", &density_dialog);
    DialogBoxParam(AppInstance, "density", MainWindow, DensityProc, 0);
    return 1;
}

// The handlers registered here are static, so this table is how the rest of the program reaches
// them.
void RegisterMeshCommands(void)
{
    RegisterCommand("HidePoints", HidePointsCommand);
    RegisterCommand("RestorePoints", RestorePointsCommand);
    RegisterCommand("MeshSphere", MeshSphereCommand);
    RegisterCommand("MeshCone", MeshConeCommand);
    RegisterCommand("MeshCylinder", MeshCylinderCommand);
    RegisterCommand("MeshPlane", MeshPlaneCommand);
    RegisterCommand("MeshBox", MeshBoxCommand);
    RegisterCommand("BreakAngle", BreakAngleCommand);
}
