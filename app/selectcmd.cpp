// selectcmd.cpp: the selection commands and words, the prompt that gives a
// command its objects, and the rectangle selection. Every change goes
// through the class operations and redraws the object.
#include "app/app.h"
#include "app/displaynode.h"
#include "app/mesh.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/win.h"

#include <strings.h>

// Selection state lives in two places: the HEADER_SELECTED bit of an object, or, while an object
// shows its control points, one byte per point; ArePointsOn decides which one the code reads and
// writes. The commands walk the scene list from FirstHeader, filter the objects, change each
// through its class slots and then update the display once. SelectObjectsPrompt gathers objects
// for other commands by looping over clicks, typed selection words and Enter. For rectangles,
// WindowSelect takes the first corner, SelectInRect drags out the second and RectangleCatch
// decides what happens to each object.
static ClassRecord* ClassOf(Header* h)
{
    if (!h || h->class_index < 0 || h->class_index >= ClassCount) return nullptr;
    return &ClassTable[h->class_index];
}

// The filter of the bulk and rectangle selections; SelectLayerCommand goes by the layer's visible
// flag instead.
static int IsEligible(Header* h)
{
    return IsObjectVisible(h) && !IsObjectLayerFrozen(h);
}

static int IsShiftHeld(void)
{
    // The high bit of the state says the key is down; the low bit is only its toggle state, so it
    // is masked off.
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

// Hands the control points of an object to `visit` with their selected
// bytes, then gives them back; 0 when the class has none to give.
template <typename Visit>
static int VisitPoints(Header* h, Visit visit)
{
    ClassRecord* c = ClassOf(h);
    double* points = nullptr;
    uint8_t* selected = nullptr;
    int count = 0;
    if (!c || !c->get_points || !c->get_points(h, &points, &selected, &count)) return 0;
    // Coordinates come three to a point, so point 2 starts at points + 6. The byte is handed over
    // by reference, which lets a visit change it as well as read it.
    if (points && selected)
        for (int i = 0; i < count; i++) visit(i, points + 3 * i, selected[i]);
    // The arrays go back only after all visits, with the bytes as the visits left them, so a visit
    // must not keep pointers into them.
    if (c->release_points) c->release_points(h, &points, &selected, &count);
    return 1;
}

// The kernel object of an nk_object header: the one its display tree's
// root shows.
static void* HeaderNkObject(Header* h)
{
    // `display` is untyped and differs by class; the cast holds only for nk_object headers, so
    // callers must check the class first.
    DisplayNode* root = (DisplayNode*)h->display;
    return root ? root->nkobp : nullptr;
}

static void SelectObject(Header* h)
{
    ClassRecord* c = ClassOf(h);
    if (c && c->select) c->select(h);
    DrawObjectInAllViewports(h);
}

// The result lets a caller skip the display update when nothing was selected, as DeselectAll and
// SelectInRect do.
int DeselectAllObjects(void)
{
    int any = 0;
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->flags & HEADER_SELECTED) {
            Deselect(h);
            any = 1;
        }
    return any;
}

int DeselectAll(int update)
{
    const int any = DeselectAllObjects();
    if (any && update) UpdateDisplay();
    return any;
}

// With points shown, only the byte of candidate->point changes and the object's own bit is left
// alone; an index that matches no point changes nothing. Otherwise the point index is ignored and
// the whole object is switched.
static void SetCandidate(const PickCandidate* candidate, int select)
{
    Header* h = candidate->header;
    if (ArePointsOn(h)) {
        VisitPoints(h, [&](int i, const double*, uint8_t& s) {
            if (i == candidate->point) s = (uint8_t)select;
        });
        DrawObjectInAllViewports(h);
    } else if (select) {
        SelectObject(h);
    } else {
        Deselect(h);
    }
}

void SelectCandidate(const PickCandidate* candidate)
{
    SetCandidate(candidate, 1);
}

void DeselectCandidate(const PickCandidate* candidate)
{
    SetCandidate(candidate, 0);
}

int IsCandidateSelected(const PickCandidate* candidate)
{
    Header* h = candidate->header;
    if (!ArePointsOn(h)) return (h->flags & HEADER_SELECTED) ? 1 : 0;
    // Stays 0 when the class gives no points or the index matches none.
    int selected = 0;
    VisitPoints(h, [&](int i, const double*, uint8_t& s) {
        if (i == candidate->point) selected = s != 0;
    });
    return selected;
}

int CountSelectedObjects(void)
{
    int n = 0;
    for (Header* h = FirstHeader; h; h = h->next) n += (h->flags & HEADER_SELECTED) ? 1 : 0;
    return n;
}

// An object showing its points counts at most once, however many are selected, and not at all when
// count_points is 0. Two plain selected objects plus one with five selected points give 3 with
// count_points set and 2 without.
int CountSelection(int count_points)
{
    int n = 0;
    for (Header* h = FirstHeader; h; h = h->next) {
        if (ArePointsOn(h))
            n += (count_points && CountSelectedPoints(h) > 0) ? 1 : 0;
        else
            n += (h->flags & HEADER_SELECTED) ? 1 : 0;
    }
    return n;
}

// ---- commands -------------------------------------------------------------------

static void SelectAllEligible(void)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!IsEligible(h)) continue;
        if (ArePointsOn(h)) {
            VisitPoints(h, [](int, const double*, uint8_t& s) { s = 1; });
            DrawObjectInAllViewports(h);
        } else {
            SelectObject(h);
        }
    }
}

static void InvertSelection(void)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!IsEligible(h)) continue;
        if (ArePointsOn(h)) {
            // This toggles only bytes that are exactly 0 or 1; a 2 would turn into 255. Code that
            // stores other values in the bytes must reduce them again, as GrowMeshPointSelection
            // does at its end.
            VisitPoints(h, [](int, const double*, uint8_t& s) { s = (uint8_t)(1 - s); });
            DrawObjectInAllViewports(h);
        } else if (h->flags & HEADER_SELECTED) {
            Deselect(h);
        } else {
            SelectObject(h);
        }
    }
}

int SelectAllCommand(void)
{
    SelectAllEligible();
    UpdateDisplay();
    return 1;
}

int SelectNoneCommand(void)
{
    DeselectAllObjects();
    UpdateDisplay();
    return 1;
}

int InvertCommand(void)
{
    InvertSelection();
    UpdateDisplay();
    return 1;
}

int WindowSelectCommand(void)
{
    // WindowSelect returns 0 when done and -1 when cancelled, while a command here returns 1 for
    // done, hence the translation.
    return WindowSelect(0, 0) == 0 ? 1 : 0;
}

int CrossingSelectCommand(void)
{
    return WindowSelect(0, 1) == 0 ? 1 : 0;
}

// Selects the eligible objects of one class that do not show their control
// points, and, for kernel objects, whose kernel class is `nk_class` (0: any).
static int SelectByClass(const char* class_name, int nk_class, int skip_points_on)
{
    // An unknown class gives -1, which ends the loop before its first step. What was selected
    // before stays selected, so these commands add to the selection.
    const int index = FindClassByName(class_name);
    for (Header* h = FirstHeader; index >= 0 && h; h = h->next) {
        if (h->class_index != index || !IsEligible(h)) continue;
        if (skip_points_on && ArePointsOn(h)) continue;
        // Reached only for headers of the requested class, which keeps HeaderNkObject's cast valid
        // as long as a nonzero nk_class is passed with "nk_object" alone.
        if (nk_class && nk_ob_rec(HeaderNkObject(h)) != nk_class) continue;
        SelectObject(h);
    }
    UpdateDisplay();
    return 1;
}

int SelMeshCommand(void)
{
    return SelectByClass("Mesh", 0, 1);
}

int SelPointCommand(void)
{
    return SelectByClass("Point", 0, 0);
}

int SelCurveCommand(void)
{
    return SelectByClass("nk_object", 12, 1);
}

int SelSurfaceCommand(void)
{
    return SelectByClass("nk_object", 27, 1);
}

int SelSolidCommand(void)
{
    return SelectByClass("nk_object", 28, 1);
}

int SelLightCommand(void)
{
    return SelectByClass("Spotlight", 0, 0);
}

int SelectLayerCommand(void)
{
    const int layer = ChooseLayerDialog("Pick layer to select");
    // Tested before GetListItem, so that a negative or too large choice never reaches the list;
    // the command then ends with nothing changed.
    if (layer < 0 || layer >= Layers.count) return 1;
    if (!((LayerRecord*)GetListItem(&Layers, layer))->visible) return 1;
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->layer == layer) SelectObject(h);
    DocumentModified = 1;
    CheckLayers();
    UpdateDisplay();
    return 1;
}

// Bit 0 holds the selection on entry and bit 1 marks what this call adds, so growth is one ring
// whatever the face order. With faces (0,1,2) and (2,3,4) and vertex 0 selected, the first face
// leaves the bytes 3, 2, 2; the second sees vertex 2 without bit 0 and is passed over, so 3 and 4
// stay out.
void GrowMeshPointSelection(const int32_t* faces, int face_count, uint8_t* selected,
                            int point_count)
{
    for (int f = 0; f < face_count; f++) {
        const int32_t* v = faces + 3 * f;
        bool valid = true, any = false;
        for (int k = 0; k < 3; k++) {
            // The range test must come before the byte is read. One bad index rules out the whole
            // face, even when another corner is selected.
            if (v[k] < 0 || v[k] >= point_count) valid = false;
            else any = any || (selected[v[k]] & 1);
        }
        if (!valid || !any) continue;
        for (int k = 0; k < 3; k++) selected[v[k]] |= 2;
    }
    // Folds 1, 2 and 3 back to 1, which the next call and the toggling in InvertSelection rely on.
    for (int i = 0; i < point_count; i++)
        if (selected[i]) selected[i] = 1;
}

// Grows the point selection of every eligible mesh that shows its points
// by the vertices sharing a face with a selected one.
int SelectConnectedCommand(void)
{
    const int index = FindClassByName("Mesh");
    for (Header* h = FirstHeader; index >= 0 && h; h = h->next) {
        if (h->class_index != index || !IsEligible(h) || !ArePointsOn(h)) continue;
        // The class index was matched above, so the record really is a mesh. Its bytes are edited
        // in place, without the get_points and release_points pair.
        MeshObject* m = (MeshObject*)h;
        if (!m->faces || !m->selected) continue;
        GrowMeshPointSelection(m->faces, m->face_count, m->selected, m->point_count);
        DrawObjectInAllViewports(h);
    }
    UpdateDisplay();
    return 1;
}

// ---- selection words and the selection prompt ---------------------------------------

static const char* const SelectionWords[] = {"w", "c", "all", "none", "invert", "SelectLayer"};

int IsSelectionWord(const char* word)
{
    if (!word) return 0;
    for (const char* w : SelectionWords)
        if (strcasecmp(w, word) == 0) return 1;
    return 0;
}

// `keep` matters to the two rectangle words only. A result of -1 means either an unknown word or a
// cancelled rectangle.
int RunSelectionWord(const char* word, int keep)
{
    if (!IsSelectionWord(word)) return -1;
    if (strcasecmp(word, "w") == 0) return WindowSelect(keep, 0);
    if (strcasecmp(word, "c") == 0) return WindowSelect(keep, 1);
    if (strcasecmp(word, "all") == 0)
        SelectAllCommand();
    else if (strcasecmp(word, "none") == 0)
        SelectNoneCommand();
    else if (strcasecmp(word, "invert") == 0)
        InvertCommand();
    else
        SelectLayerCommand();
    return 0;
}

// Carries the word's result from the callback to SelectObjectsPrompt, since the callback's return
// value only says whether the word was taken.
static int SelectionWordResult = 0;

int SelectionWordCallback(GETPOINT* request)
{
    if (!IsSelectionWord(request->string)) return 0;
    // Passing keep as 1 makes a rectangle typed at the prompt add to the objects already picked.
    SelectionWordResult = RunSelectionWord(request->string, 1);
    return 1;
}

// Returns 0 once something is selected and -1 when the user cancels.
int SelectObjectsPrompt(int count_points)
{
    // CountSelection(0) passes over objects that show their points, so the points are switched off
    // first; these objects then start out deselected and can be picked whole.
    if (!count_points) {
        int any = 0;
        for (Header* h = FirstHeader; h; h = h->next)
            if (ArePointsOn(h)) {
                PointsOff(h);
                Deselect(h);
                any = 1;
            }
        if (any) RegenAllViewports();
    }
    if (CountSelection(count_points) >= 1) {
        // The flag tells a selection that existed before the command (0) from one picked at this
        // prompt (1, set below).
        DeselectAfterCommand = 0;
        return 0;
    }
    ConsolePrint("Pick some objects and press enter.\n");
    DeselectAfterCommand = 1;
    for (;;) {
        GETPOINT request;
        InitGetViewportPick(&request);
        request.flags |= GPF_ENTER;
        request.string_callback = SelectionWordCallback;
        // The callback writes this only for a selection word, so a -1 from an earlier cancelled
        // rectangle would otherwise still stand here.
        SelectionWordResult = 0;
        const GetPointResult r = GetViewportPick(&request);
        if (r == GP_CANCEL) return -1;
        if (r == GP_STRING) {
            // Cancelling a rectangle cancels the whole prompt, not just the word.
            if (SelectionWordResult == -1) return -1;
            continue;
        }
        if (r == GP_ENTER) {
            if (CountSelection(count_points) > 0) return 0;
            ConsolePrint(
                "You haven't selected anything yet. Press Enter after picking something.\n");
            continue;
        }
        // Clicks keep what is already picked, and the loop goes on until Enter or a cancel
        // whatever ClickSelect returns.
        if (request.viewport) ClickSelect(request.viewport, request.screen, 1, 1);
    }
}

// ---- rectangle selection ------------------------------------------------------------

// What a rectangle does to one object: 0 nothing, 1 points in it, 2 it lies
// inside, 3 it crosses it (crossing mode only).
static int RectangleCatch(Header* h, Viewport* vp, const double* rect, const double* c0,
                          const double* c1, int mode)
{
    ClassRecord* c = ClassOf(h);
    double box[4];
    // The cheap box test comes first, so the class's select_rect runs only for objects whose
    // screen box meets the rectangle.
    if (!c || !c->screen_rect || !c->screen_rect(h, vp, box) || IsBox2DDisjoint(rect, box))
        return 0;
    // This comes before the inside and crossing tests, so an object showing points is never caught
    // whole. It says only that the boxes meet; VisitPointsInRect may still find no point inside.
    if (ArePointsOn(h)) return 1;
    if (IsRectInsideRect(box, rect)) return 2;
    int result = 0;
    // For a rectangle 10,10 to 50,50, a box 20,20 to 40,40 has already returned 2 in either mode;
    // a box 40,40 to 80,80 gets here and is caught only in crossing mode, if the class reports a
    // hit.
    if (mode != 0 && c->select_rect && c->select_rect(h, vp, c0, c1, &result) && result) return 3;
    return 0;
}

// Calls visit(index, selected byte) for each control point of h lying in
// the rectangle, edges included.
template <typename Visit>
static void VisitPointsInRect(Header* h, Viewport* vp, const double* rect, Visit visit)
{
    const double lo[2] = {rect[0], rect[1]}, hi[2] = {rect[2], rect[3]};
    VisitPoints(h, [&](int i, const double* p, uint8_t& s) {
        if (IsPointInScreenRect(vp, p, lo, hi)) visit(i, s);
    });
}

// Works in two passes: the first only reads and returns 0 at the first unselected object or point,
// so a refusal leaves the selection untouched; the second clears. A rectangle that catches nothing
// also returns 1.
int DeselectRectIfAllSelected(Viewport* vp, const double* c0, const double* c1, int mode)
{
    double rect[4] = {c0[0], c0[1], c1[0], c1[1]};
    // Only the copy is flipped, for the box and point tests; c0 and c1 go to select_rect as they
    // came.
    FlipScreenRect(vp, rect);
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!IsEligible(h)) continue;
        const int what = RectangleCatch(h, vp, rect, c0, c1, mode);
        if (what == 1) {
            bool all = true;
            VisitPointsInRect(h, vp, rect, [&](int, uint8_t& s) { all = all && s; });
            if (!all) return 0;
        } else if (what && !(h->flags & HEADER_SELECTED)) {
            return 0;
        }
    }
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!IsEligible(h)) continue;
        const int what = RectangleCatch(h, vp, rect, c0, c1, mode);
        if (what == 1) {
            VisitPointsInRect(h, vp, rect, [](int, uint8_t& s) { s = 0; });
            DrawObjectInAllViewports(h);
        } else if (what) {
            Deselect(h);
        }
    }
    UpdateDisplay();
    return 1;
}

int SelectInRect(Viewport* vp, const double* corner, int keep, int mode)
{
    // Runs before the drag, so the old selection is gone even if the drag is then cancelled.
    if (!keep && DeselectAllObjects()) UpdateDisplay();
    double c0[2] = {corner[0], corner[1]}, c1[2];
    // mode goes by address, so the steps below use it as the drag leaves it.
    if (DragSelectionRect(vp, c0, c1, &mode) != 0) return -1;
    // With Shift held after the drag, a rectangle over wholly selected things deselects them; if
    // anything in it is unselected, the call changes nothing and the loop below selects the rest.
    if (IsShiftHeld() && DeselectRectIfAllSelected(vp, c0, c1, mode) == 1) return 0;
    double rect[4] = {c0[0], c0[1], c1[0], c1[1]};
    FlipScreenRect(vp, rect);
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!IsEligible(h)) continue;
        const int what = RectangleCatch(h, vp, rect, c0, c1, mode);
        if (what == 1) {
            VisitPointsInRect(h, vp, rect, [](int, uint8_t& s) { s = 1; });
            DrawObjectInAllViewports(h);
        } else if (what) {
            SelectObject(h);
        }
    }
    UpdateDisplay();
    return 0;
}

int WindowSelect(int keep, int mode)
{
    GETPOINT request;
    InitGetViewportPick(&request);
    if (GetViewportPick(&request) != GP_POINT || !request.viewport) return -1;
    // Shift at the first corner acts as keep. Without it SelectInRect would clear the selection
    // first, leaving its own Shift test nothing selected to find.
    if (!keep) keep = IsShiftHeld();
    return SelectInRect(request.viewport, request.screen, keep, mode);
}

void RegisterSelectionCommands(void)
{
    RegisterCommand("SelectLayer", SelectLayerCommand);
    RegisterCommand("SelMesh", SelMeshCommand);
    RegisterCommand("SelPoint", SelPointCommand);
    RegisterCommand("SelCurve", SelCurveCommand);
    RegisterCommand("SelSurface", SelSurfaceCommand);
    RegisterCommand("SelSolid", SelSolidCommand);
    RegisterCommand("SelLight", SelLightCommand);
    RegisterCommand("All", SelectAllCommand);
    RegisterCommand("None", SelectNoneCommand);
    RegisterCommand("Invert", InvertCommand);
    // As commands, "w" and "c" start a new selection unless Shift is held; typed at the selection
    // prompt, the same words go through RunSelectionWord and add to it.
    RegisterCommand("w", WindowSelectCommand);
    RegisterCommand("c", CrossingSelectCommand);
    RegisterCommand("SelectConnected", SelectConnectedCommand);
}
