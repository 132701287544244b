// clicksel.cpp: the click selection: the objects and control points under
// a click, nearest first, and what a click or Shift-click does with them.
#include "app/app.h"
#include "display/display.h"
#include "platform/win.h"

#include <algorithm>

// The candidates within this many squared pixels of the nearest one are
// offered together.
static const double ClickBand = 2.0;

// Null for a null header or a class index outside the table, so CollectClickCandidates passes over
// such objects.
static ClassRecord* ClassOf(Header* h)
{
    if (!h || h->class_index < 0 || h->class_index >= ClassCount) return nullptr;
    return &ClassTable[h->class_index];
}

// The shown control points of h near the click: the nearest one, then every
// other selected one near the click.
static void CollectPointCandidates(List* list, Header* h, ClassRecord* c, const double* click,
                                   Viewport* vp)
{
    // The box test and the nearest-point search take the flipped click; the marker and nearness
    // tests further down take the click as it came.
    double box[4], flipped[2] = {click[0], click[1]};
    FlipScreenPoint(vp, flipped);
    MakeBox2DAroundPoint(flipped, PickTolerance, box);
    double rect[4];
    if (!c->screen_rect || !c->screen_rect(h, vp, rect) || IsBox2DDisjoint(box, rect)) return;
    double* points = nullptr;
    uint8_t* selected = nullptr;
    int count = 0;
    if (!c->get_points || !c->get_points(h, &points, &selected, &count)) return;
    const int f = NearestSnapPoint(flipped, PickTolerance, vp, points, count, nullptr);
    double s[2];
    const int projected = f >= 0 && ProjectWorldPoint(points + 3 * f, s, vp);
    // The point is projected into s before this release, so the marker test below needs only s and
    // the index f.
    if (c->release_points) c->release_points(h, &points, &selected, &count);
    // Without a nearest point on its marker the object offers nothing, not even its other selected
    // points.
    if (!projected) return;
    PickCandidate pc = {h, 0, f};
    if (!IsClickOnPointMarker(s, vp, click, PickTolerance, &pc.distance)) return;
    AddToList(list, &pc);
    points = nullptr;
    selected = nullptr;
    if (!c->get_points(h, &points, &selected, &count)) return;
    for (int i = 0; points && selected && i < count; i++) {
        PickCandidate other = {h, 0, i};
        if (i != f && selected[i] &&
            IsPointNearClick(points + 3 * i, vp, click, PickTolerance, &other.distance))
            AddToList(list, &other);
    }
    if (c->release_points) c->release_points(h, &points, &selected, &count);
}

void CollectClickCandidates(List* list, const double* click, Viewport* vp)
{
    // The list is set up here, so the caller must free it even when nothing was found.
    InitList(list, sizeof(PickCandidate), 50);
    for (Header* h = FirstHeader; h; h = h->next) {
        ClassRecord* c = ClassOf(h);
        if (!c || !IsObjectVisible(h) || IsObjectLayerFrozen(h)) continue;
        // An object showing its control points is picked only through them, never as a whole.
        if (ArePointsOn(h)) {
            CollectPointCandidates(list, h, c, click, vp);
            continue;
        }
        PickCandidate pc = {h, 0, 0};
        if (c->pick_nearest && c->pick_nearest(h, vp, click, PickTolerance, &pc.distance))
            AddToList(list, &pc);
    }
}

int CutCandidateBand(PickCandidate* candidates, int count)
{
    // Needs candidates sorted by rising distance. The band is measured from the first one, not
    // from neighbour to neighbour: distances 1, 2.5, 3 and 3.5 give 3, since 3.5 lies 2.5 beyond
    // the first.
    int n = 0;
    while (n < count && candidates[n].distance - candidates[0].distance <= ClickBand) n++;
    return n;
}

// On a drag from the click, moves the selection; 1 when it did.
static int DragMoveOnDrag(Viewport* vp, const double* click)
{
    if (!WaitForDragStart(vp, click)) return 0;
    DragMoveSelected(vp, click);
    return 1;
}

// Returns -1 when the choice among several candidates is cancelled, the rectangle selection's
// result when nothing lies under the click, else 0.
int ClickSelect(Viewport* vp, const double* click, int keep, int no_drag)
{
    const int shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    List list;
    CollectClickCandidates(&list, click, vp);
    if (list.count == 0) {
        FreeList(&list);
        if (!keep) DeselectAll(1);
        return SelectInRect(vp, click, 1, SelectRectMode);
    }
    PickCandidate* all = (PickCandidate*)list.data;
    // Being stable, the sort leaves candidates at equal distance in scene order.
    std::stable_sort(all, all + list.count, [](const PickCandidate& a, const PickCandidate& b) {
        return a.distance < b.distance;
    });
    if (shift && IsCandidateSelected(&all[0])) {
        // Copied because all points into the list, which is freed before the drag wait.
        const PickCandidate nearest = all[0];
        FreeList(&list);
        if (!no_drag && DragMoveOnDrag(vp, click)) return 0;
        DeselectCandidate(&nearest);
        UpdateDisplay();
        return 0;
    }
    if (!shift) {
        if (!no_drag) {
            bool any = false;
            // Any selected candidate under the click, not just the nearest, lets a drag move the
            // present selection before anything is deselected.
            for (int i = 0; i < list.count; i++) any = any || IsCandidateSelected(&all[i]);
            if (any) {
                if (DragMoveOnDrag(vp, click)) {
                    FreeList(&list);
                    return 0;
                }
                // The wait for a drag has already ended without one, so it is not repeated after
                // selecting.
                no_drag = 1;
            }
        }
        if (!keep) DeselectAllObjects();
    }
    // Packs the unselected candidates to the front, keeping their order. It runs after the
    // deselection above, and the band then starts at the nearest unselected one.
    int n = 0;
    for (int i = 0; i < list.count; i++)
        if (!IsCandidateSelected(&all[i])) all[n++] = all[i];
    n = n > 0 ? CutCandidateBand(all, n) : 0;
    if (n == 0) {
        FreeList(&list);
        if (!shift) UpdateDisplay();
        return 0;
    }
    int chosen = 0;
    if (n > 1) {
        // The dialog selects candidates in turn as it shows them and takes the current one back on
        // a cancel, so all must stay allocated until it returns.
        chosen = Choose2ObjectDialog(all, n);
        if (chosen < 0 || chosen >= n) {
            FreeList(&list);
            UpdateDisplay();
            return -1;
        }
        no_drag = 1;
    }
    SelectCandidate(&all[chosen]);
    FreeList(&list);
    UpdateDisplay();
    if (!no_drag) DragMoveOnDrag(vp, click);
    return 0;
}
