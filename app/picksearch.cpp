// picksearch.cpp: searches of the kernel objects' display trees for what
// was drawn near a screen point: the curve or face nearest the cursor, for
// the object snaps and point input, and the hit list of the object input
// with the 3-D point of each drawn span under the cursor. Screen points are
// in back-buffer rows.
#include "app/app.h"
#include "app/displaynode.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "src/nk/nkbez.h"
#include "src/hr/hr.h"

#include <vector>

// The siblings of a chain, first to last.
static std::vector<DisplayNode*> SiblingChain(DisplayNode* first)
{
    std::vector<DisplayNode*> chain;
    for (DisplayNode* n = first; n; n = n->next) chain.push_back(n);
    return chain;
}

// For each node its first child's subtree, then its next sibling's
// subtree, then the node itself. Recursion goes down the tree only, so a
// long chain of siblings does not deepen the stack.
template <typename Visit>
static void WalkChildFirst(DisplayNode* first, Visit& visit)
{
    const std::vector<DisplayNode*> chain = SiblingChain(first);
    for (DisplayNode* n : chain) WalkChildFirst(n->child, visit);
    for (size_t i = chain.size(); i-- > 0;) visit(chain[i]);
}

// For each node its next sibling's subtree, then its first child's
// subtree, then the node itself.
template <typename Visit>
static void WalkSiblingFirst(DisplayNode* first, Visit& visit)
{
    const std::vector<DisplayNode*> chain = SiblingChain(first);
    for (size_t i = chain.size(); i-- > 0;) {
        WalkSiblingFirst(chain[i]->child, visit);
        visit(chain[i]);
    }
}

void ForEachNodeSiblingFirst(DisplayNode* first, void (*visit)(DisplayNode*, void*), void* data)
{
    auto call = [visit, data](DisplayNode* node) { visit(node, data); };
    WalkSiblingFirst(first, call);
}

static int IsPickableNkHeader(Header* h)
{
    return NkObjectClassIndex >= 0 && h->class_index == NkObjectClassIndex && h->display &&
           IsObjectVisible(h) && !IsObjectLayerFrozen(h);
}

// The node's display list of the viewport when its box is set and meets
// the pick box; else null.
static Dlist* DlistNearPick(DisplayNode* node, Viewport* vp, const ScreenRect* pick)
{
    Dlist* dl = FindDlist(node->dlists, vp);
    if (!dl || IsScreenRectEmpty(&dl->box) || AreScreenRectsDisjoint(&dl->box, pick))
        return nullptr;
    return dl;
}

static int IsNkClass(const DisplayNode* node, int id)
{
    return node && node->nkobp && nk_ob_rec(node->nkobp) == id;
}

// The node nearest the point among those `counts` accepts, in pixels, ties
// to the first met (headers in scene order).
template <typename Counts>
static DisplayNode* NearestDrawnNode(const double* screen, double tolerance, Viewport* vp,
                                     Counts counts)
{
    if (!vp) return nullptr;
    ScreenRect pick;
    GetRectAroundPoint(screen, tolerance + 1, &pick);
    DisplayNode* best = nullptr;
    double best_d = 0;
    auto visit = [&](DisplayNode* node) {
        if (!counts(node)) return;
        Dlist* dl = DlistNearPick(node, vp, &pick);
        if (!dl) return;
        const int i = NearestDlistLine(screen, tolerance, dl->lines, dl->numlines, 1, nullptr);
        if (i < 0) return;
        const double d = ScreenSegmentDistance(&dl->lines[i].x0, screen);
        if (!best || d < best_d) {
            best = node;
            best_d = d;
        }
    };
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!IsPickableNkHeader(h)) continue;
        DisplayNode* root = (DisplayNode*)h->display;
        if (!DlistNearPick(root, vp, &pick)) continue;
        WalkChildFirst(root, visit);
    }
    return best;
}

DisplayNode* FindSnapCandidates(const double* screen, double tolerance, Viewport* vp,
                                DisplayNode* skip)
{
    return NearestDrawnNode(screen, tolerance, vp, [skip](DisplayNode* node) {
        return node != skip && IsNkClass(node, NK_CURVE_ID);
    });
}

DisplayNode* FindFaceNearPoint(const double* screen, double tolerance, Viewport* vp,
                               DisplayNode* skip)
{
    DisplayNode* best = NearestDrawnNode(screen, tolerance, vp, [skip](DisplayNode* node) {
        // Free curves are no part of a face.
        return node != skip && !(IsNkClass(node, NK_CURVE_ID) && !node->parent);
    });
    // An edge curve leads to its trimmed edge and on to the face.
    if (IsNkClass(best, NK_CURVE_ID)) {
        if (best->parent) best = best->parent;
        if (best->parent) best = best->parent;
    }
    return IsNkClass(best, NK_FACE_ID) ? best : nullptr;
}

// ---- the hit list of the object input ---------------------------------------

// The chord of a re-flattened span that equals the display-list segment,
// with the span parameters of the segment's first and second end.
struct ChordMatch {
    ScreenSegment target;
    int found;
    double ta, tb;
};

static int MatchChord(int x0, int y0, int x1, int y1, double t0, double t1, void* data)
{
    ChordMatch* m = (ChordMatch*)data;
    if (m->found) return 0;
    const ScreenSegment& s = m->target;
    if (x0 == s.x0 && y0 == s.y0 && x1 == s.x1 && y1 == s.y1) {
        m->ta = t0;
        m->tb = t1;
        m->found = 1;
    } else if (x0 == s.x1 && y0 == s.y1 && x1 == s.x0 && y1 == s.y0) {
        m->ta = t1;
        m->tb = t0;
        m->found = 1;
    }
    return 0;
}

// The hit of one node, when one of its drawn segments lies within the
// tolerance: 1 with the hit filled.
static int NodePickHit(DisplayNode* node, const double* screen, double tolerance, Viewport* vp,
                       const ScreenRect* pick, PickHit* hit)
{
    Dlist* dl = DlistNearPick(node, vp, pick);
    if (!dl) return 0;
    const int i = NearestDlistLine(screen, tolerance, dl->lines, dl->numlines, 1, nullptr);
    if (i < 0) return 0;
    const ScreenSegment seg = dl->lines[i];
    ChordMatch match = {seg, 0, 0, 0};
    int span = -1;
    for (int k = 0; k < node->bezlist.num && span < 0; k++) {
        const HR_Bezier& bez = node->bezlist.bez[k];
        if (!bez.cv) continue;
        FlattenBezier(bez.cv, bez.order, vp, vp->bbmatrix, 0.5, MatchChord, &match);
        if (match.found) span = k;
    }
    if (span < 0) {
        ConsolePrint("Couldn't find a dline that was supposed to be there.\n");
        return 0;
    }
    double g = GetScreenSegmentParameter(&seg.x0, screen);
    if (g < 0) g = 0;
    if (g > 1) g = 1;
    const double t = match.ta + (match.tb - match.ta) * g;
    if (!EvaluateBezier(&node->bezlist.bez[span], t, hit->point)) {
        ConsolePrint("Couldn't evaluate bezier\n");
        return 0;
    }
    hit->object = node->nkobp;
    hit->distance = ScreenSegmentDistance(&seg.x0, screen);
    return 1;
}

void FindPickHits(const double* screen, double tolerance, Viewport* vp, PickHit** hits,
                  int* count)
{
    *hits = nullptr;
    *count = 0;
    if (!vp) return;
    List list;
    InitList(&list, sizeof(PickHit), 10);
    ScreenRect pick;
    GetRectAroundPoint(screen, tolerance + 1, &pick);
    auto visit = [&](DisplayNode* node) {
        PickHit hit;
        if (NodePickHit(node, screen, tolerance, vp, &pick, &hit)) AddToList(&list, &hit);
    };
    for (Header* h = FirstHeader; h; h = h->next)
        if (IsPickableNkHeader(h)) WalkSiblingFirst((DisplayNode*)h->display, visit);
    // The array goes to the caller.
    *hits = (PickHit*)list.data;
    *count = list.count;
}
