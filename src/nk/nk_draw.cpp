// nk_draw: display trees on screen. Each node flattens its Bezier spans
// into one display list per viewport; the class draws the nodes in two
// passes, normal and highlighted; picked objects and sub-objects are
// highlighted by the highlight word of their nodes.
#include "app/app.h"
#include "app/displaynode.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "src/nk/nkscene.h"

// Turns the Bezier spans of display nodes into line lists, one per node and viewport, and draws,
// highlights and measures the nodes from them. regenobject has to run first: DrawNode reads the
// stored list, and without one for the viewport it returns 0, which ends the walk that called it.
// Tree drawing goes through the children in two passes chosen by each node's highlight word. The
// highlight functions write that word and either redraw at once or leave the drawing to the
// caller. Ticks, normal arrows and control points are drawn live and are in no list, so a node
// showing them claims the whole viewport as its screen box.
static bool full_rect_node(const DisplayNode* node)
{
    const int id = nk_ob_rec(node->nkobp);
    return (id == NK_TEDGE_ID && node->direction_shown) ||
           (id == NK_FACE_ID && node->normals_shown) || node->cp_mode;
}

static int regen_node(DisplayNode* node, Viewport* vp)
{
    Dlist* dl = GetDlist(&node->dlists, vp, 100, 0);
    if (!dl) {
        ConsolePrint("Can't allocate display list\n");
        return 0;
    }
    // Only the counts are reset, so a hidden object ends up with an empty list rather than the
    // lines of its last regeneration.
    dl->numlines = dl->numpoints = 0;
    if (IsObjectVisible(node->header)) {
        for (int i = 0; i < node->bezlist.num; ++i) {
            // A partial list is still a list: the rest follows with the next
            // regeneration.
            if (i > 0 && i % 100 == 0 && ViewportInterrupt())
                break;
            AddBezierToDlist(dl, &node->bezlist.bez[i], vp, vp->bbmatrix, 0.5);
        }
    }
    CompactDlist(dl);
    if (full_rect_node(node)) {
        dl->box = ScreenRect{0, 0, (int16_t)(vp->width - 1), (int16_t)(vp->height - 1), 1};
    } else {
        ComputeLinesScreenRect(dl->lines, dl->numlines, &dl->box);
    }
    // The box grows to cover the children, which works only because regenobject has already
    // regenerated them for this viewport.
    for (DisplayNode* c = node->child; c; c = c->next) {
        Dlist* cd = FindDlist(c->dlists, vp);
        if (!cd)
            break;
        UnionScreenRects(&dl->box, &cd->box, &dl->box);
    }
    return 1;
}

// Children go before their node, and siblings follow in order. The first failure stops the walk
// with 0; an empty tree counts as success.
int regenobject(DisplayNode* node, Viewport* vp)
{
    if (!vp)
        return 0;
    for (; node; node = node->next)
        if (!regenobject(node->child, vp) || !regen_node(node, vp))
            return 0;
    return 1;
}

// The list stays attached with no lines, so DrawNode still finds it and reports success while
// drawing none.
static void reset_one(DisplayNode* node, void* vp)
{
    if (Dlist* dl = FindDlist(node->dlists, (Viewport*)vp)) {
        dl->numlines = dl->numpoints = 0;
        dl->box = ScreenRect{};
    }
}

void ResetNodeDlists(DisplayNode* node, Viewport* vp)
{
    ForEachDisplayNode(node, reset_one, vp);
}

// Returns 1 when the node is drawn or there is nothing to draw (null, disabled viewport, hidden
// object), and 0 when it has no list for vp or stop asked to quit. Callers pass the 0 up to
// abandon the rest of the drawing.
int DrawNode(DisplayNode* node, Viewport* vp, InterruptTest stop)
{
    if (!node || !vp || vp->disabled || !IsObjectVisible(node->header))
        return 1;
    Dlist* dl = FindDlist(node->dlists, vp);
    if (!dl)
        return 0;
    if (!vp->rows)
        return 1;
    SetDrawViewport(vp);
    SetDrawColor(node->highlight ? SelectColorIndex : GetObjectLayerColorIndex(node->header));
    for (int i = 0; i < dl->numlines; ++i) {
        if (stop && i > 0 && i % 500 == 0 && stop())
            return 0;
        DrawDibLine(&dl->lines[i]);
    }
    const int id = nk_ob_rec(node->nkobp);
    if (id == NK_TEDGE_ID && node->direction_shown)
        DrawTedgeDirection(node->nkobp, 5, 3.0, vp);
    if (id == NK_FACE_ID && node->normals_shown)
        DrawFaceNormals(node->nkobp, 6, 3.0, 0, vp);
    if (node->cp_mode)
        DrawControlPoints(node->nkobp, vp);
    return 1;
}

// Pass 0 draws the nodes with highlight 0 and pass 1 the others, so highlighted lines land on top.
// Children are visited whatever their parent's highlight, since the two may differ.
int DrawNodeTree(DisplayNode* node, Viewport* vp, InterruptTest stop, int pass)
{
    for (; node; node = node->next) {
        if (!DrawNodeTree(node->child, vp, stop, pass))
            return 0;
        if ((node->highlight != 0) == (pass != 0) && !DrawNode(node, vp, stop))
            return 0;
    }
    return 1;
}

// A face's edges are drawn with the edge curves that their twins own, so
// that the whole outline shows in the face's own pass.
static int draw_face_edges(DisplayNode* face, Viewport* vp, InterruptTest stop, int pass)
{
    for (DisplayNode* te = face->child; te; te = te->next) {
        // The twin's curve is drawn in both passes, in the colour of its own highlight word. This
        // is why the highlight functions also mark the twin's child.
        if (te->twin && te->twin->child && !DrawNode(te->twin->child, vp, stop))
            return 0;
        if (!DrawNodeTree(te->child, vp, stop, pass))
            return 0;
        if ((te->highlight != 0) == (pass != 0) && !DrawNode(te, vp, stop))
            return 0;
    }
    return 1;
}

void RedrawNode(DisplayNode* node, Viewport* vp, InterruptTest stop)
{
    if (!node)
        return;
    bool ok;
    if (nk_ob_rec(node->nkobp) == NK_FACE_ID)
        ok = draw_face_edges(node, vp, stop, 0) && draw_face_edges(node, vp, stop, 1);
    else
        ok = DrawNodeTree(node->child, vp, stop, 0) && DrawNodeTree(node->child, vp, stop, 1);
    // The node's own lines come last, over its children, and are skipped when either pass was cut
    // short.
    if (ok)
        DrawNode(node, vp, stop);
}

void RedrawNkObject(void* ob)
{
    DisplayNode* node = GetNkObjectNode(ob);
    if (!node)
        return;
    for (Viewport* vp = FirstViewport; vp; vp = vp->next)
        RedrawNode(node, vp, nullptr);
}

int GetNodeScreenRect(DisplayNode* node, Viewport* vp, ScreenRect* out)
{
    Dlist* dl = node ? FindDlist(node->dlists, vp) : nullptr;
    if (!dl)
        return 0;
    *out = dl->box;
    return 1;
}

// ---- selection and highlight ----------------------------------------------------------

static void set_value(DisplayNode* node, void* value)
{
    node->highlight = *(int*)value;
}

// Sets the words without drawing. For a face, the curves under the twins of its edges are marked
// too, because the face is drawn with them.
int SetNodeSelectFlag(DisplayNode* node, int value)
{
    if (!node)
        return 0;
    node->highlight = value;
    if (nk_ob_rec(node->nkobp) == NK_FACE_ID) {
        for (DisplayNode* te = node->child; te; te = te->next) {
            te->highlight = value;
            ForEachDisplayNode(te->child, set_value, &value);
            if (te->twin)
                ForEachDisplayNode(te->twin->child, set_value, &value);
        }
    } else {
        ForEachDisplayNode(node->child, set_value, &value);
    }
    return 1;
}

void SetNkObjectSelectFlag(void* ob, int value)
{
    if (DisplayNode* node = GetNkObjectNode(ob))
        SetNodeSelectFlag(node, value);
}

void SetHeaderSelectFlag(Header* h, int value)
{
    if (!h)
        return;
    // Only bit 0 of value reaches the flags, while the nodes get the whole word: a value of 2 sets
    // no flag bit but still highlights.
    h->flags = (h->flags & ~(uint32_t)HEADER_SELECTED) | (uint32_t)(value & 1);
    SetNodeSelectFlag((DisplayNode*)h->display, value);
}

static void clear_node(DisplayNode* node, void* any)
{
    if (!node->highlight)
        return;
    // The word is cleared before drawing, so DrawNode picks the layer colour and paints over the
    // highlighted lines.
    node->highlight = 0;
    *(int*)any = 1;
    for (Viewport* vp = FirstViewport; vp; vp = vp->next)
        DrawNode(node, vp, nullptr);
}

int ClearAllHighlights(void)
{
    int any = 0;
    // The class test guards the cast of h->display to DisplayNode; a negative class index matches
    // no header.
    for (Header* h = FirstHeader; h; h = h->next)
        if (NkObjectClassIndex >= 0 && h->class_index == NkObjectClassIndex)
            ForEachDisplayNode((DisplayNode*)h->display, clear_node, &any);
    return any;
}

static void show_node(DisplayNode* node, int value)
{
    if (!node)
        return;
    node->highlight = value;
    for (Viewport* vp = FirstViewport; vp; vp = vp->next)
        DrawNode(node, vp, nullptr);
}

static void highlight_tedge(DisplayNode* te, int value)
{
    show_node(te, value);
    show_node(te->child, value);
    if (te->twin) {
        // The twin's node takes the word but is not drawn here; only its curve is.
        te->twin->highlight = value;
        show_node(te->twin->child, value);
    }
}

void HighlightNkObject(void* ob, int value)
{
    DisplayNode* node = GetNkObjectNode(ob);
    switch (nk_ob_rec(ob)) {
    case NK_BOUNDARY_ID: {
        NK_BOUNDARY* b = (NK_BOUNDARY*)ob;
        for (NK_TEDGE* te = b->te0; te;) {
            HighlightNkObject(te, value);
            te = te->next;
            // The loop is a ring, so the walk ends on returning to te0; a null next also ends it.
            if (te == b->te0)
                break;
        }
        break;
    }
    case NK_TEDGE_ID:
        if (node)
            highlight_tedge(node, value);
        break;
    case NK_CURVE_ID:
        show_node(node, value);
        break;
    case NK_FACE_ID:
        if (!node)
            break;
        show_node(node, value);
        for (DisplayNode* te = node->child; te; te = te->next)
            highlight_tedge(te, value);
        break;
    case NK_SHELL_ID:
        if (!node)
            break;
        node->highlight = value;
        for (DisplayNode* f = node->child; f; f = f->next)
            HighlightNkObject(f->nkobp, value);
        break;
    }
}
