// choosedlg.cpp: the two dialogs that step through several candidates
// under one pick until OK or a cancel: the kernel objects of the object
// input, highlighted in turn, and the scene objects or control points of
// the click selection, selected in turn.
#include "app/app.h"
#include "app/displaynode.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/dialogs.h"
#include "platform/win.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

enum { CHOOSE_PREV = 101, CHOOSE_NEXT = 102, CHOOSE_TEXT = 103, CHOOSE_COUNT = 104 };

// ---- dialog templates ----------------------------------------------------------

// The text of a candidate takes up to three lines: its kind, layer and place.
static const ZkDialogItemDef Choose2Items[] = {
    {"static", CHOOSE_TEXT, "", SS_LEFT, 7, 7, 170, 26, 0},
    {"button", CHOOSE_PREV, "Prev", BS_PUSHBUTTON | WS_TABSTOP, 7, 38, 40, 14, 0},
    {"button", CHOOSE_NEXT, "Next", BS_PUSHBUTTON | WS_TABSTOP, 52, 38, 40, 14, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 97, 38, 40, 14, 0},
};
static const ZkDialogItemDef Choose2BakItems[] = {
    {"static", CHOOSE_TEXT, "", SS_LEFT, 7, 7, 230, 26, 0},
    {"button", CHOOSE_PREV, "Prev", BS_PUSHBUTTON | WS_TABSTOP, 7, 38, 54, 20, 0},
    {"button", CHOOSE_NEXT, "Next", BS_PUSHBUTTON | WS_TABSTOP, 65, 38, 54, 20, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 123, 38, 54, 20, 0},
};
static const ZkDialogDef Choose2Dialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "Choose specific object", 0, 0, 184, 59,
    nullptr, 0, Choose2Items, 4, 0};
static const ZkDialogDef Choose2BakDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "Choose between multiple objects", 0, 0, 244,
    65, nullptr, 0, Choose2BakItems, 4, 0};

static const ZkDialogItemDef ChooseItems[] = {
    {"static", CHOOSE_TEXT, "", SS_LEFT, 7, 7, 170, 26, 0},
    {"static", CHOOSE_COUNT, "", SS_LEFT, 7, 35, 170, 10, 0},
    {"button", CHOOSE_PREV, "Prev", BS_PUSHBUTTON | WS_TABSTOP, 7, 50, 40, 14, 0},
    {"button", CHOOSE_NEXT, "Next", BS_PUSHBUTTON | WS_TABSTOP, 52, 50, 40, 14, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 97, 50, 40, 14, 0},
};
static const ZkDialogItemDef ChooseBakItems[] = {
    {"static", CHOOSE_TEXT, "", SS_LEFT, 7, 7, 230, 26, 0},
    {"static", CHOOSE_COUNT, "", SS_LEFT, 7, 36, 230, 12, 0},
    {"button", CHOOSE_PREV, "Prev", BS_PUSHBUTTON | WS_TABSTOP, 7, 52, 54, 20, 0},
    {"button", CHOOSE_NEXT, "Next", BS_PUSHBUTTON | WS_TABSTOP, 65, 52, 54, 20, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 123, 52, 54, 20, 0},
};
static const ZkDialogDef ChooseDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "Choose specific object", 0, 0, 184, 71,
    nullptr, 0, ChooseItems, 5, 0};
static const ZkDialogDef ChooseBakDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "Choose between multiple objects", 0, 0, 244,
    79, nullptr, 0, ChooseBakItems, 5, 0};

// ---- one running choice --------------------------------------------------------

// A choice among count candidates: the current one, the answer, the dialog
// while it is open, and how a candidate is shown and taken back.
struct ChoiceRun {
    int count;
    int current;
    int result;
    HWND dialog;
    void (*show)(HWND dialog, int previous);  // shows the current candidate
    void (*drop)(int index);                  // takes back what showing did
};

// One dialog of each kind at a time.
static ChoiceRun PickChoice = {}, ObjectChoice = {};

static void CancelChoice(ChoiceRun* run, HWND dlg)
{
    if (run->current >= 0) run->drop(run->current);
    run->current = -1;
    run->result = -1;
    DestroyWindow(dlg);
}

static INT_PTR ChoiceProc(ChoiceRun* run, HWND dlg, UINT msg, WPARAM wp)
{
    switch (msg) {
    case WM_INITDIALOG:
        CenterWindow(dlg);
        run->show(dlg, -1);
        return TRUE;
    case WM_COMMAND: {
        const int previous = run->current;
        switch (LOWORD(wp)) {
        case IDOK:
            run->result = run->current;
            DestroyWindow(dlg);
            return TRUE;
        case IDCANCEL:
            CancelChoice(run, dlg);
            return TRUE;
        case CHOOSE_PREV:
            run->current = (run->current + run->count - 1) % run->count;
            run->show(dlg, previous);
            return TRUE;
        case CHOOSE_NEXT:
            run->current = (run->current + 1) % run->count;
            run->show(dlg, previous);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CLOSE:
        CancelChoice(run, dlg);
        return TRUE;
    case WM_DESTROY:
        // Wakes the choice loop, which may be waiting for the next message.
        if (dlg == run->dialog) run->dialog = nullptr;
        PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
        return FALSE;
    }
    return FALSE;
}

// Opens the dialog (the larger template on a screen 800 pixels wide or
// wider) and runs its loop until it is gone; the answer, or -1.
static int RunChoice(ChoiceRun* run, const char* name, const char* wide_name,
                     const ZkDialogDef* def, const ZkDialogDef* wide_def, DLGPROC proc,
                     int viewport_clicks)
{
    const bool wide = GetSystemMetrics(SM_CXSCREEN) >= 800;
    const char* used = wide ? wide_name : name;
    ZkRegisterDialogResource(used, wide ? wide_def : def);
    run->current = 0;
    run->result = -1;
    run->dialog = CreateDialog(AppInstance, used, MainWindow, proc);
    while (run->dialog) {
        WaitMessage();
        MSG msg;
        while (run->dialog && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Viewport* vp = viewport_clicks ? ViewportOfWindow(msg.hwnd) : nullptr;
            if (msg.message == WM_QUIT) {
                PostQuitMessage((int)msg.wParam);
                CancelChoice(run, run->dialog);
            } else if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) ||
                       TakeCloseAsCancel(&msg)) {
                CancelChoice(run, run->dialog);
            } else if (vp && msg.message == WM_LBUTTONDOWN) {
                SetActiveViewport(vp);
            } else if (!IsDialogMessage(run->dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    return run->result;
}

// ---- words that tell candidates apart ------------------------------------------

// A coordinate as shown: rounding noise near zero and a negative zero read 0.
static double Shown(double v)
{
    return std::fabs(v) < 1e-9 ? 0.0 : v;
}

static std::string PointWords(const double* p)
{
    char text[96];
    snprintf(text, sizeof text, "%g,%g,%g", Shown(p[0]), Shown(p[1]), Shown(p[2]));
    return text;
}

// The centre and size of a box: " centred at x,y,z, size dx x dy x dz".
static std::string BoxWords(const double* lo, const double* hi)
{
    const double mid[3] = {0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1]), 0.5 * (lo[2] + hi[2])};
    char text[96];
    snprintf(text, sizeof text, ", size %g x %g x %g", Shown(hi[0] - lo[0]), Shown(hi[1] - lo[1]),
             Shown(hi[2] - lo[2]));
    return " centred at " + PointWords(mid) + text;
}

// " on <layer>" for the layer of a scene object, "" without one.
static std::string LayerWords(const Header* h)
{
    const LayerRecord* layer =
        h && h->layer >= 0 && h->layer < Layers.count ? (const LayerRecord*)GetListItem(&Layers, h->layer)
                                                      : nullptr;
    return layer ? std::string(" on ") + layer->name : "";
}

// A kernel object's kind in plain words: a face of a solid is a face, a
// face alone in the scene a surface.
static std::string NkKindWords(void* ob)
{
    switch (nk_ob_rec(ob)) {
    case NK_SHELL_ID: return "solid";
    case NK_FACE_ID: return IsNkObjectRoot(ob) ? "surface" : "face";
    case NK_SURFACE_ID: return "surface";
    case NK_TEDGE_ID: return "edge";
    case NK_CURVE_ID:
    case NK_SPLINE_ID: return "curve";
    case NK_POINT_ID: return "point";
    case NK_MESH_ID: return "mesh";
    }
    const char* name = nk_class_name(nk_ob_rec(ob));
    return name ? name : "object";
}

// Where a kernel object lies, to tell it from the others under the pick:
// the ends of a curve or edge in its direction (twin edges run opposite
// ways), the middle of a face's surface, else the centre and size of its
// box; "" when none can be had.
static std::string NkPlaceWords(void* ob)
{
    const int id = nk_ob_rec(ob);
    bool reversed = false;
    if (id == NK_TEDGE_ID) {
        reversed = ((NK_TEDGE*)ob)->revedge != 0;
        ob = nk_te_edge((NK_TEDGE*)ob);
    }
    if (!ob) return "";
    double dom[4], P[3], Q[3];
    if (id == NK_CURVE_ID || id == NK_SPLINE_ID || id == NK_TEDGE_ID) {
        if (nk_domain(ob, dom) < 0 || nk_eval1_0(dom[reversed ? 1 : 0], ob, P) < 0 ||
            nk_eval1_0(dom[reversed ? 0 : 1], ob, Q) < 0)
            return "";
        return " from " + PointWords(P) + " to " + PointWords(Q);
    }
    if (id == NK_FACE_ID) {
        void* srf = ((NK_FACE*)ob)->srf;
        if (!srf || nk_domain(srf, dom) < 0 ||
            nk_eval2_0(0.5 * (dom[0] + dom[1]), 0.5 * (dom[2] + dom[3]), srf, P) < 0)
            return "";
        return " at " + PointWords(P);
    }
    if (nk_ob_box(ob) && nk_ob_box_pts(ob, P, Q) >= 0 && P[0] <= Q[0]) return BoxWords(P, Q);
    return "";
}

// A scene object in words: its kind, its layer and where it lies; a
// control point by its number and place, then its object.
static std::string SceneObjectWords(const PickCandidate* pc)
{
    Header* h = pc->header;
    const ClassRecord* c =
        h && h->class_index >= 0 && h->class_index < ClassCount ? &ClassTable[h->class_index] : nullptr;
    if (!c) return "object";
    std::string kind, place;
    if (h->class_index == NkObjectClassIndex) {
        void* ob = GetHeaderNkObject(h);
        kind = ob ? NkKindWords(ob) : "object";
        place = ob ? NkPlaceWords(ob) : "";
    } else if (h->class_index == PointClass) {
        kind = "point";
        place = " at " + PointWords(((PointObject*)h)->point);
    } else if (h->class_index == SpotlightClass) {
        // The light sits at the cone's apex and shines at its base.
        const ConeRecord& cone = ((SpotlightObject*)h)->cone;
        double n[3], apex[3];
        CrossProduct(cone.x, cone.y, n);
        NormalizeVector(n);
        AddScaledVector(cone.center, n, cone.height, apex);
        char radius[48];
        snprintf(radius, sizeof radius, ", radius %g", Shown(cone.radius));
        kind = "light";
        place = " at " + PointWords(apex) + " shining at " + PointWords(cone.center) + radius;
    } else {
        for (const char* k = c->name ? c->name : "object"; *k; k++) kind += (char)tolower((unsigned char)*k);
        WorldBox box = {};
        if (c->world_box && c->world_box(h, &box) && box.valid) place = BoxWords(box.min, box.max);
    }
    double* points = nullptr;
    uint8_t* selected = nullptr;
    int count = 0;
    if (ArePointsOn(h) && c->get_points && c->get_points(h, &points, &selected, &count)) {
        std::string words;
        if (points && pc->point >= 0 && pc->point < count)
            words = "control point " + std::to_string(pc->point + 1) + " at " + PointWords(points + 3 * pc->point) +
                    " of " + kind + LayerWords(h) + place;
        if (c->release_points) c->release_points(h, &points, &selected, &count);
        if (!words.empty()) return words;
    }
    return kind + LayerWords(h) + place;
}

// ---- choosing among click candidates --------------------------------------------

static PickCandidate* ChoiceCandidates = nullptr;

static void ShowChoose2Candidate(HWND dlg, int previous)
{
    // The number alone does not tell two solids apart: the words do.
    char text[64];
    snprintf(text, sizeof text, "Object #%d of %d: ", PickChoice.current + 1, PickChoice.count);
    SetDlgItemText(dlg, CHOOSE_TEXT,
                   (text + SceneObjectWords(&ChoiceCandidates[PickChoice.current])).c_str());
    if (previous >= 0) DeselectCandidate(&ChoiceCandidates[previous]);
    SelectCandidate(&ChoiceCandidates[PickChoice.current]);
    UpdateDisplay();
}

static void DropChoose2Candidate(int index)
{
    DeselectCandidate(&ChoiceCandidates[index]);
    UpdateDisplay();
}

static INT_PTR Choose2Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    return ChoiceProc(&PickChoice, dlg, msg, wp);
}

int Choose2ObjectDialog(PickCandidate* candidates, int count)
{
    if (!candidates || count < 1 || PickChoice.dialog) return -1;
    ChoiceCandidates = candidates;
    PickChoice.count = count;
    PickChoice.show = ShowChoose2Candidate;
    PickChoice.drop = DropChoose2Candidate;
    CommandDepth++;
    const int result = RunChoice(&PickChoice, "Choose2Object", "Choose2ObjectBak", &Choose2Dialog,
                                 &Choose2BakDialog, Choose2Proc, 0);
    CommandDepth--;
    ChoiceCandidates = nullptr;
    return result;
}

// ---- choosing among kernel objects ---------------------------------------------

static void** ChoiceObjects = nullptr;

// The display node of a trimmed edge, or null for anything else.
static DisplayNode* EdgeNode(void* ob)
{
    return nk_ob_rec(ob) == NK_TEDGE_ID ? GetNkObjectNode(ob) : nullptr;
}

// Clears the marks of an edge that shows them: 1 when it did.
static int ClearEdgeMarks(void* ob)
{
    DisplayNode* node = EdgeNode(ob);
    if (!node || !node->direction_shown) return 0;
    node->direction_shown = 0;
    RedrawAllViewports();
    return 1;
}

static void ShowChooseObjectCandidate(HWND dlg, int previous)
{
    void* ob = ChoiceObjects[ObjectChoice.current];
    const char* name = nk_class_name(nk_ob_rec(ob));
    // The class alone does not tell two solids apart: its kind in plain
    // words, the layer of the object it belongs to and where it lies do.
    std::string line = std::string("Current Object: ") + (name ? name : "") + " (" + NkKindWords(ob) +
                       ")" + LayerWords(GetNkObjectHeader(ob)) + NkPlaceWords(ob);
    SetDlgItemText(dlg, CHOOSE_TEXT, line.c_str());
    char text[96];
    snprintf(text, sizeof text, "#%d of %d", ObjectChoice.current + 1, ObjectChoice.count);
    SetDlgItemText(dlg, CHOOSE_COUNT, text);
    if (previous >= 0) {
        HighlightNkObject(ChoiceObjects[previous], 0);
        ClearEdgeMarks(ChoiceObjects[previous]);
    }
    HighlightNkObject(ob, 1);
    // An edge is drawn with its marks, so that it can be told from its twin.
    if (DisplayNode* node = EdgeNode(ob)) node->direction_shown = 1;
    UpdateDisplay();
}

// A cancel also takes back the marks of an edge, which would otherwise stay.
static void DropChooseObjectCandidate(int index)
{
    HighlightNkObject(ChoiceObjects[index], 0);
    ClearEdgeMarks(ChoiceObjects[index]);
    UpdateDisplay();
}

static INT_PTR ChooseObjectProc(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    return ChoiceProc(&ObjectChoice, dlg, msg, wp);
}

int ChooseObjectDialog(void** objects, int count)
{
    if (!objects || count < 1 || ObjectChoice.dialog) return -1;
    ChoiceObjects = objects;
    ObjectChoice.count = count;
    ObjectChoice.show = ShowChooseObjectCandidate;
    ObjectChoice.drop = DropChooseObjectCandidate;
    int result = RunChoice(&ObjectChoice, "ChooseObject", "ChooseObjectBak", &ChooseDialog,
                           &ChooseBakDialog, ChooseObjectProc, 1);
    if (result >= 0 && result < count && ClearEdgeMarks(objects[result])) UpdateDisplay();
    if (result < 0 || result >= count) result = -1;
    ChoiceObjects = nullptr;
    return result;
}
