// nk_cvs: control points of kernel curves and faces in the scene. The
// state lives in the root display node: the mode (1 control points, 2
// Greville points of curves), the points as shown, one selection byte per
// point and, for curves, the toolkit's point-edit record through which
// moved points become a new curve. Faces edit their surface's control
// points directly.
#include "app/app.h"
#include "app/displaynode.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/gdi.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Shows, selects and moves the control points or Greville points of curves, and the control points
// of face surfaces. An object leads to its display node through its id, and the node holds
// everything the functions share: mode, point count, selection bytes, point buffer and edit
// record. SetControlPointMode must set this up first; without a selection array the drawing,
// picking and moving functions do nothing. Curve points are changed through the references of the
// edit record and then applied to the toolkit copy of the curve, whereas face points are written
// straight into the surface nodes. The commands at the end switch modes over the list of Headers.
static DisplayNode* node_of(void* ob)
{
    return ob ? (DisplayNode*)((NK_OB*)ob)->id : nullptr;
}

static bool has_points(void* ob)
{
    const int id = nk_ob_rec(ob);
    return id == NK_CURVE_ID || id == NK_FACE_ID;
}

// The control points of a face's surface in point order: column i, row j
// from node0 at index i + (mu + nu) j.
static std::vector<double*> surface_points(NK_FACE* face)
{
    // The pointers lead into the surface itself, so writing through them moves its points. With mu
    // + nu = 4, index 6 is column 2 of row 1. A missing node cuts its row short and shifts the
    // indices after it, so the selection bytes rely on a complete grid.
    std::vector<double*> out;
    NK_SURFACE* s = face ? face->srf : nullptr;
    if (!s)
        return out;
    NK_SNODE* row = s->node0;
    for (int j = 0; j < s->mv + s->nv && row; ++j, row = row->vnext) {
        NK_SNODE* p = row;
        for (int i = 0; i < s->mu + s->nu && p; ++i, p = p->unext)
            out.push_back(p->Pw);
    }
    return out;
}

// The points of the node as the mode shows them: the edit record's for a
// curve, the surface's for a face.
static std::vector<double*> shown_points(DisplayNode* node)
{
    // The order here is the order of the selection bytes; index i must mean the same point in
    // both.
    if (nk_ob_rec(node->nkobp) == NK_FACE_ID)
        return surface_points((NK_FACE*)node->nkobp);
    std::vector<double*> out;
    for (int i = 0; node->cv_refs && i < node->cv_count; ++i)
        out.push_back(node->cv_refs[i]);
    return out;
}

// Brings the node back to mode 0 from any state, also a half-built one, so it can be called before
// every mode change. The mode has to be cleared last, since it decides which End call fits the
// edit record.
static void leave_mode(DisplayNode* node)
{
    node->cv_count = 0;
    // The references came from the edit record, so they are dropped here and not freed, unlike the
    // two arrays from calloc.
    node->cv_refs = nullptr;
    free(node->cv_selected);
    node->cv_selected = nullptr;
    free(node->cv_points);
    node->cv_points = nullptr;
    HR_EditInfo* info = (HR_EditInfo*)node->edit_record;
    if (info && node->cp_mode == 1)
        HR_EditNurbCVsEnd(&info);
    else if (info && node->cp_mode == 2)
        HR_EditNurbPointsEnd(&info);
    node->edit_record = nullptr;
    FreeNurb(&node->edit_curve);
    node->cp_mode = 0;
}

// The toolkit copy of the node's curve with its edit record begun.
static bool begin_curve_edit(DisplayNode* node, int mode)
{
    // The edit works on a toolkit copy held by the node; the kernel curve stays as it is until
    // MoveSelectedControlPoints replaces it.
    if (!NkCurveToNurb(&node->edit_curve, node->nkobp)) {
        if (mode == 1)
            ShowErrorBox("Error");
        return false;
    }
    const int closed = HR_IsClosedNurb(&node->edit_curve) == 2 ? 2 : 0;
    HR_EditInfo* info = nullptr;
    int count = 0;
    double** refs = nullptr;
    const int rc = mode == 1 ? HR_EditNurbCVsBegin(&node->edit_curve, closed, &info, &count, &refs)
                             : HR_EditNurbGrevillePointsBegin(&node->edit_curve, closed, &info,
                                                              &count, &refs);
    // A record without points counts as a failure. The mode is still 0 at this point, so only the
    // toolkit curve is released.
    if (rc != 0 || !info || count < 1) {
        FreeNurb(&node->edit_curve);
        return false;
    }
    node->edit_record = info;
    node->cv_refs = refs;
    node->cv_count = count;
    node->cp_mode = mode;  // so that leave_mode ends the right record
    return true;
}

// Ends the current mode before the new one begins, so asking for the same mode again also drops
// the selection. Curves take modes 1 and 2, faces only 1; for another value the object is left in
// mode 0.
void SetControlPointMode(void* ob, int mode)
{
    DisplayNode* node = node_of(ob);
    if (!has_points(ob) || !node)
        return;
    leave_mode(node);
    if (mode == 0) {
        if (node->header)
            node->header->flags &= ~(uint32_t)HEADER_SELECTED;
        return;
    }
    if (nk_ob_rec(ob) == NK_CURVE_ID) {
        if ((mode != 1 && mode != 2) || !begin_curve_edit(node, mode))
            return;
    } else {
        NK_SURFACE* s = ((NK_FACE*)ob)->srf;
        if (mode != 1 || !s)
            return;
        // One point for each node of the grid: 4 by 3 gives 12. The count must agree with what
        // surface_points walks through.
        node->cv_count = (s->mu + s->nu) * (s->mv + s->nv);
    }
    // Zeroed bytes mean that no point is selected at the start.
    node->cv_selected = (uint8_t*)calloc((size_t)node->cv_count, 1);
    node->cv_points = (double*)calloc((size_t)node->cv_count * 3, sizeof(double));
    if (!node->cv_selected || !node->cv_points) {
        // For a curve the mode must be set so that leave_mode ends its edit record; a face has
        // none.
        node->cp_mode = nk_ob_rec(ob) == NK_CURVE_ID ? mode : 0;
        leave_mode(node);
        return;
    }
    node->cp_mode = mode;
    SetNodeSelectFlag(node, 0);
}

int GetControlPointMode(void* ob)
{
    DisplayNode* node = node_of(ob);
    return has_points(ob) && node ? node->cp_mode : 0;
}

// Refreshes the node's point buffer from the live points and lends it out together with the
// selection bytes. The arrays stay with the node and are freed when the mode changes, so a caller
// must not free or keep them. Returns 0 with null pointers and a count of 0 if no points are
// shown.
int GetControlPoints(Header* h, double** points, uint8_t** selected, int* count)
{
    DisplayNode* node = h ? (DisplayNode*)h->display : nullptr;
    *points = nullptr;
    *selected = nullptr;
    *count = 0;
    if (!node || !node->cp_mode || !node->cv_points || !node->cv_selected)
        return 0;
    const std::vector<double*> pts = shown_points(node);
    for (size_t i = 0; i < pts.size() && int(i) < node->cv_count; ++i)
        if (pts[i])
            memcpy(node->cv_points + 3 * i, pts[i], 3 * sizeof(double));
    *points = node->cv_points;
    *selected = node->cv_selected;
    *count = node->cv_count;
    return 1;
}

void DrawControlPoints(void* ob, Viewport* vp)
{
    DisplayNode* node = node_of(ob);
    if (!node || !node->cv_selected || !vp)
        return;
    const std::vector<double*> pts = shown_points(node);
    const int n = std::min(int(pts.size()), node->cv_count);
    // Unselected points are drawn first and selected ones second, so a selected point stays
    // visible where two coincide.
    for (int pass = 0; pass < 2; ++pass) {
        SetDrawColor(pass ? SelectColorIndex : GetObjectLayerColorIndex(node->header));
        for (int i = 0; i < n; ++i)
            if (pts[size_t(i)] && (node->cv_selected[i] != 0) == (pass == 1))
                DrawWorldPoint(vp, pts[size_t(i)], DRAW_BUFFER);
    }
}

static bool any_selected(const DisplayNode* node)
{
    for (int i = 0; node->cv_selected && i < node->cv_count; ++i)
        if (node->cv_selected[i])
            return true;
    return false;
}

static void map_first3(double* P, PointFunction f, void* data)
{
    // Only the first three values go through f; a value behind them, such as the weight in a
    // surface node, is kept. The local copy gives f a plain point to read and write.
    double Q[3] = {P[0], P[1], P[2]};
    f(Q, Q, data);
    memcpy(P, Q, sizeof Q);
}

static void apply_edit(DisplayNode* node)
{
    HR_EditInfo* info = (HR_EditInfo*)node->edit_record;
    if (!info)
        return;
    if (node->cp_mode == 1)
        HR_EditNurbCVsApply(info);
    else
        HR_EditNurbPointsApply(info);
}

// Previews a move without keeping it. A face is previewed on a copy; a curve has its own edit
// points moved, drawn and put back. Returns 1 also when nothing is selected, and 0 without a point
// selection or viewport or if the drawing of a face does not finish.
int DrawMappedControlPoints(void* ob, Viewport* vp, PointFunction f, void* data,
                            InterruptTest stop)
{
    DisplayNode* node = node_of(ob);
    if (!node || !node->cv_selected || !vp)
        return 0;
    if (!any_selected(node))
        return 1;
    SelectObject(vp->hdc, SelectPen);
    SelectObject(vp->hdc, GetStockObject(WHITE_BRUSH));
    if (nk_ob_rec(ob) == NK_FACE_ID) {
        // The selection bytes belong to the original's node, but they fit the copy because its
        // points come in the same order.
        void* copy = nk_copy(ob);
        if (!copy)
            return 1;
        const std::vector<double*> pts = surface_points((NK_FACE*)copy);
        for (int i = 0; i < node->cv_count && size_t(i) < pts.size(); ++i)
            if (node->cv_selected[i] && pts[size_t(i)]) {
                if (f)
                    map_first3(pts[size_t(i)], f, data);
                DrawWorldPoint(vp, pts[size_t(i)], DRAW_WINDOW);
            }
        // The edges have to follow the moved surface before the copy is drawn.
        nk_face_rebuild_edges((NK_FACE*)copy, 0.01);
        const int done = DrawNkObject(vp, copy, DRAW_WINDOW, stop);
        nk_free(&copy);
        return done ? 1 : 0;
    }
    if (!node->cv_refs || !node->cv_points)
        return 1;
    // The node's point buffer serves as the backup here. All points are saved, not just the
    // selected ones, so the loop after the drawing can restore them without looking at the
    // selection.
    for (int i = 0; i < node->cv_count; ++i)
        memcpy(node->cv_points + 3 * i, node->cv_refs[i], 3 * sizeof(double));
    for (int i = 0; i < node->cv_count; ++i)
        if (node->cv_selected[i]) {
            if (f)
                map_first3(node->cv_refs[i], f, data);
            DrawWorldPoint(vp, node->cv_refs[i], DRAW_WINDOW);
        }
    apply_edit(node);
    // An interrupt skips only the drawing; the points must be restored in either case.
    if (!(stop && stop()))
        DrawNurb(vp, &node->edit_curve, DRAW_WINDOW);
    for (int i = 0; i < node->cv_count; ++i)
        memcpy(node->cv_refs[i], node->cv_points + 3 * i, 3 * sizeof(double));
    // The edit curve follows the points again.
    apply_edit(node);
    return 1;
}

// Makes the move permanent. A face is changed in place, while a curve is replaced by a new one
// built from the edited toolkit copy. The node's former curve is freed on success, so pointers to
// it held elsewhere are no longer valid.
void MoveSelectedControlPoints(void* ob, PointFunction f, void* data)
{
    DisplayNode* node = node_of(ob);
    if (!f || !node || !node->cv_selected || !any_selected(node))
        return;
    if (nk_ob_rec(ob) == NK_FACE_ID) {
        NK_FACE* face = (NK_FACE*)ob;
        const std::vector<double*> pts = surface_points(face);
        for (int i = 0; i < node->cv_count && size_t(i) < pts.size(); ++i)
            if (node->cv_selected[i] && pts[size_t(i)])
                map_first3(pts[size_t(i)], f, data);
        NK_SURFACE* s = face->srf;
        // Moved points may no longer form the special shape recorded here, so the marks are
        // cleared before poles, form and boxes are worked out again from the new points.
        s->stype = s->formu = s->formv = 0;
        nk_set_srf_poles(s);
        nk_set_srf_form(s);
        nk_set_sbox(s);
        nk_set_face_box(face);
        nk_face_rebuild_edges(face, 0.01);
        return;
    }
    if (nk_ob_rec(ob) != NK_CURVE_ID || !node->cv_refs)
        return;
    for (int i = 0; i < node->cv_count; ++i)
        if (node->cv_selected[i])
            map_first3(node->cv_refs[i], f, data);
    apply_edit(node);
    // The new curve is made before the old one goes, which stays on failure.
    NK_SPLINE* bs = NurbToNkSpline(&node->edit_curve);
    if (!bs)
        return;
    // The type and form are reset, since the edited points need not keep the former shape.
    bs->ctype = 0;
    bs->form = 0;
    nk_set_bs_box(bs);
    NK_CURVE* crv = nullptr;
    nk_ob_to_crv(bs, &crv);
    nk_free((void**)&bs);
    if (!crv)
        return;
    nk_crv_split_kinks(crv);
    // The node is switched to the new curve and the old one's link back to it is cleared before
    // the old curve is freed, so nkobp does not point at a freed object.
    void* old = node->nkobp;
    node->nkobp = crv;
    crv->id = node;
    ((NK_OB*)old)->id = nullptr;
    nk_free(&old);
}

// Only the mode is carried over; the target starts with no points selected. Returns the source's
// mode, or 0 if it shows no points, even if the target could not take the mode.
int CopyControlPointMode(void* source, void* target)
{
    const int mode = GetControlPointMode(source);
    if (!mode)
        return 0;
    SetControlPointMode(target, mode);
    if (Header* h = GetNkObjectHeader(target)) {
        RegenObjectDisplayLists(h);
        h->flags |= HEADER_SELECTED;
    }
    return mode;
}

static char* copy_string(const char* s)
{
    return s ? strdup(s) : nullptr;
}

void CopyNkObjectAttributes(void* source, void* target)
{
    Header* hs = GetNkObjectHeader(source);
    Header* ht = GetNkObjectHeader(target);
    if (!hs || !ht)
        return;
    CopyControlPointMode(source, target);
    ht->layer = hs->layer;
    // Strings 1 and 2 are duplicated, so each Header frees its own; the target's former ones go
    // first. A null string stays null.
    for (int i = 1; i <= 2; ++i) {
        free(ht->strings[i]);
        ht->strings[i] = copy_string(hs->strings[i]);
    }
    ht->value = hs->value;
    memcpy(ht->color, hs->color, sizeof ht->color);
}

int SelectControlPointsInRect(void* ob, Viewport* vp, const double* c0, const double* c1)
{
    DisplayNode* node = node_of(ob);
    if (!node || !node->cv_selected || !vp)
        return 0;
    // The corners may come in any order, so the lower and upper bounds are sorted out for each
    // axis.
    const double lo[2] = {std::min(c0[0], c1[0]), std::min(c0[1], c1[1])};
    const double hi[2] = {std::max(c0[0], c1[0]), std::max(c0[1], c1[1])};
    const std::vector<double*> pts = shown_points(node);
    int any = 0;
    for (int i = 0; i < node->cv_count && size_t(i) < pts.size(); ++i)
        if (pts[size_t(i)] && IsPointInScreenRect(vp, pts[size_t(i)], lo, hi)) {
            // Points are added to the selection; those selected earlier stay so, and a point
            // outside the rectangle is not deselected.
            node->cv_selected[i] = 1;
            any = 1;
        }
    return any;
}

int SelectControlPointsNearPick(void* ob, Viewport* vp, const double* pick, double tolerance,
                                int first_only)
{
    DisplayNode* node = node_of(ob);
    if (!node || !node->cv_selected || !vp)
        return 0;
    const std::vector<double*> pts = shown_points(node);
    int any = 0;
    for (int i = 0; i < node->cv_count && size_t(i) < pts.size(); ++i) {
        double s[2];
        if (!pts[size_t(i)] || !ProjectWorldPoint(pts[size_t(i)], s, vp))
            continue;
        const double dx = s[0] - pick[0], dy = s[1] - pick[1];
        // Squares are compared, which saves the root, and the limit itself counts: an offset of 3
        // and 4 is a distance of 5 and is taken with a tolerance of 5.
        if (dx * dx + dy * dy <= tolerance * tolerance) {
            node->cv_selected[i] = 1;
            any = 1;
            // Stops at the first hit in point order, which need not be the nearest one to the
            // pick.
            if (first_only)
                return 1;
        }
    }
    return any;
}

// ---- commands ----------------------------------------------------------------------

// Every kernel-object Header (selected ones only when asked) whose object
// is a curve (or also a face) in mode from goes to mode to.
static void switch_modes(bool selected_only, bool faces, int from, int to)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        if (h->class_index != NkObjectClassIndex)
            continue;
        if (selected_only && !(h->flags & HEADER_SELECTED))
            continue;
        void* ob = GetHeaderNkObject(h);
        const int id = nk_ob_rec(ob);
        // The test on the present mode leaves objects in another mode alone, so showing control
        // points does not disturb a curve already showing its Greville points or drop a selection
        // in progress.
        if ((id == NK_CURVE_ID || (faces && id == NK_FACE_ID)) && GetControlPointMode(ob) == from)
            SetControlPointMode(ob, to);
    }
    RegenAllViewports();
}

int ShowCVCommand(void)
{
    switch_modes(true, true, 0, 1);
    return 1;
}

int ShowGrevCommand(void)
{
    // Faces are left out because SetControlPointMode takes mode 2 for curves only.
    switch_modes(true, false, 0, 2);
    return 1;
}

int HideCVCommand(void)
{
    // Covers every object showing control points, selected or not. Going to mode 0 also clears the
    // selected flag of its Header.
    switch_modes(false, true, 1, 0);
    return 1;
}
