// getobj.cpp: the modal input of kernel objects: a click becomes the
// kernel objects drawn near it, filtered by kind, level and mask, nearest
// first; GetObjects and PickObjectsUntilEnter collect several.
#include "app/app.h"
#include "app/displaynode.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "platform/win.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

// Runs the modal loop in which clicks and typed tokens choose kernel objects. A click passes from
// GetObj to PickObjectAtClick, where CollectPickCandidates gathers display hits, widens each to
// the owners the request accepts, sorts them by distance and cuts them to a narrow band; a lone
// candidate is taken at once and several go to a dialog. GetObjects and PickObjectsUntilEnter
// repeat GetObj to fill the caller's array. InitGetObj must come first, because GetObj refuses a
// record without the check value.
enum { GETOBJ_CHECK = 225 };

// Candidates this many pixels beyond the nearest one are still offered.
static const double ObjectBand = 1.8;

GETOBJ* InitGetObj(GETOBJ* request)
{
    // This wipes every field, so the caller's own settings must be made after the call.
    memset(request, 0, sizeof *request);
    request->check = GETOBJ_CHECK;
    return request;
}

// Keeps each object in the list at most once. An object listed at 6.0 and met again at 4.0 takes
// the new distance together with its point; met again at 7.0 it stays unchanged. Returns 0 only
// when the object is not listed, and then adds nothing.
int MergePickCandidate(List* list, const ObjectCandidate* candidate)
{
    for (int i = 0; i < list->count; i++) {
        ObjectCandidate* c = (ObjectCandidate*)GetListItem(list, i);
        if (c->object != candidate->object) continue;
        if (c->distance > candidate->distance) {
            c->distance = candidate->distance;
            memcpy(c->point, candidate->point, sizeof c->point);
        }
        return 1;
    }
    return 0;
}

// Appends the candidate unless its object is listed already, in which case
// the listed one keeps the nearer of the two.
static void AddPickCandidate(List* list, void* object, const PickHit* hit)
{
    ObjectCandidate c = {object, {hit->point[0], hit->point[1], hit->point[2]}, hit->distance};
    if (!MergePickCandidate(list, &c)) AddToList(list, &c);
}

// The same when the request accepts the object; 1 when it was added.
static int OfferPickCandidate(List* list, void* object, const PickHit* hit, int kind, int mask,
                              int level, int keep_highlighted)
{
    ObjectCandidate c = {object, {hit->point[0], hit->point[1], hit->point[2]}, hit->distance};
    // A listed object has already passed the filter. Reporting it as taken matters to
    // ExpandPickHit: a second hit on the same face then stops at that face instead of descending
    // to its boundary or edge.
    if (MergePickCandidate(list, &c)) return 1;
    if (!AcceptsPickKind(object, kind, mask, level, keep_highlighted)) return 0;
    AddToList(list, &c);
    return 1;
}

int AcceptsPickKind(void* object, int kind, int mask, int level, int keep_highlighted)
{
    // 31 is 1 + 2 + 4 + 8 + 16, all five kinds.
    if (kind == 0) kind = 31;
    const DisplayNode* node = GetNkObjectNode(object);
    // An object without a node cannot be highlighted and counts as available.
    const int shown = keep_highlighted || !node || !node->highlight;
    int accepted = 0;
    switch (nk_ob_rec(object)) {
    case NK_CURVE_ID: accepted = (kind & 1) && (level == 0 || level == 1) && shown; break;
    case NK_TEDGE_ID: accepted = (kind & 2) && (level == 0 || level == 2) && shown; break;
    case NK_BOUNDARY_ID: accepted = (kind & 4) && (level == 0 || level == 3); break;
    case NK_FACE_ID: accepted = (kind & 8) && (level == 0 || level == 4) && shown; break;
    case NK_SHELL_ID: accepted = (kind & 16) && (level == 0 || level == 5) && shown; break;
    default: break;
    }
    // The mask filter is consulted last, only for objects that passed kind and level; a zero mask
    // means no filter.
    if (accepted && mask != 0) accepted = FilterNKObject(mask, object) != 0;
    return accepted ? 1 : 0;
}

// The objects that a click on an edge curve may mean, from the largest to
// the curve itself, with the class each must have and what follows once it
// was taken: stop, or go on to the twin side when there is one.
struct EdgeOwnerRow {
    int id;
    const char* message;
    int twin_row;  // the row to go on with when that object exists; -1 stop
};
// Row r describes objects[r] in ExpandPickHit, so the two arrays must keep the same order and
// length. The face in row 1 leads on to the twin face in row 2, row 3 to 4 and row 5 to 6.
static const EdgeOwnerRow EdgeOwnerRows[] = {
    {NK_SHELL_ID, "Warning thought it was a shell.\n", -1},
    {NK_FACE_ID, "Warning thought it was a face.\n", 2},
    {NK_FACE_ID, "Warning thought twinface was a face.\n", -1},
    {NK_BOUNDARY_ID, "Warning - thought it was a boundary\n", 4},
    {NK_BOUNDARY_ID, "Warning - thought twinbnd was a boundary\n", -1},
    {NK_TEDGE_ID, "Warning - thought it was a tedge.\n", 6},
    {NK_TEDGE_ID, "Warning - thought twinedge was a tedge\n.", -1},
    {NK_CURVE_ID, "Warning - thought it was a curve.\n", -1},
};

// Turns one drawn hit into the objects it may stand for, all carrying the hit's point and
// distance. It takes one of three ways: the root of the scene object, a face with its parent, or a
// curve with the chain of its owners.
void ExpandPickHit(List* list, const PickHit* hit, int kind, int mask, int level,
                   int keep_highlighted)
{
    DisplayNode* node = GetNkObjectNode(hit->object);
    if (!node) return;
    // Bit 31 is the sign bit of an int, so the mask is tested as unsigned.
    if ((unsigned)mask & 0x80000000u) {
        // The whole scene object.
        DisplayNode* root = node->header ? (DisplayNode*)node->header->display : nullptr;
        if (root && root->nkobp)
            OfferPickCandidate(list, root->nkobp, hit, kind, mask, level, keep_highlighted);
        return;
    }
    if (nk_ob_rec(hit->object) == NK_FACE_ID) {
        // The parent is preferred: when the request accepts it, the face itself is not offered.
        if (node->parent &&
            AcceptsPickKind(node->parent->nkobp, kind, mask, level, keep_highlighted)) {
            AddPickCandidate(list, node->parent->nkobp, hit);
            return;
        }
        OfferPickCandidate(list, hit->object, hit, kind, mask, level, keep_highlighted);
        return;
    }
    if (nk_ob_rec(hit->object) != NK_CURVE_ID) {
        ConsolePrint("Error - was expecting to find a curve here.\n");
        return;
    }
    // Each step up depends on the one before, so a break in the chain leaves everything above it
    // null. For a curve whose node has no parent only the last entry is set, and the loop reaches
    // the curve directly.
    void* edge = node->parent ? node->parent->nkobp : nullptr;
    void* bnd = edge ? nk_owner(edge) : nullptr;
    void* face = bnd ? nk_owner(bnd) : nullptr;
    void* shell = face ? nk_owner(face) : nullptr;
    void* twin = edge ? nk_child(edge, 2) : nullptr;
    void* twin_bnd = twin ? nk_owner(twin) : nullptr;
    void* twin_face = twin_bnd ? nk_owner(twin_bnd) : nullptr;
    void* const objects[] = {shell, face, twin_face, bnd, twin_bnd, edge, twin, hit->object};
    const int rows = (int)(sizeof objects / sizeof objects[0]);
    for (int r = 0; r < rows; r++) {
        if (!objects[r]) continue;
        const EdgeOwnerRow& row = EdgeOwnerRows[r];
        // A record of another type than the row expects ends this hit; candidates added before it
        // stay in the list.
        if (nk_ob_rec(objects[r]) != row.id) {
            ConsolePrint("%s", row.message);
            return;
        }
        // A refused object is no end: the walk goes on to the next, smaller one. A request for
        // edges only thus passes shell, faces and boundaries first.
        if (!OfferPickCandidate(list, objects[r], hit, kind, mask, level, keep_highlighted))
            continue;
        if (row.twin_row < 0 || !objects[row.twin_row]) return;
        // The loop's increment lands on the twin row: after a face in row 1, r becomes 1 again and
        // then 2.
        r = row.twin_row - 1;  // the twin side next
    }
}

// The list must be sorted nearest first. The gap is measured from the first entry, not from
// neighbour to neighbour: distances 2.0, 3.5 and 4.0 give 2, since 4.0 lies 2.0 away. An empty
// list gives 0.
int CutObjectBand(const ObjectCandidate* sorted, int count)
{
    int n = 0;
    while (n < count && sorted[n].distance - sorted[0].distance <= ObjectBand) n++;
    return n;
}

void CollectPickCandidates(const double* screen, double tolerance, Viewport* vp, int kind,
                           int mask, int level, int keep_highlighted, List* list, int* band)
{
    // The list is initialised here but freed by the caller, also when the band comes back as 0.
    InitList(list, sizeof(ObjectCandidate), 10);
    *band = 0;
    PickHit* hits = nullptr;
    int count = 0;
    FindPickHits(screen, tolerance, vp, &hits, &count);
    for (int i = 0; hits && i < count; i++)
        ExpandPickHit(list, &hits[i], kind, mask, level, keep_highlighted);
    // FindPickHits hands over the array, and each expanded hit has been copied by value into a
    // candidate, so it can go now.
    free(hits);
    ObjectCandidate* all = (ObjectCandidate*)list->data;
    if (!all || list->count == 0) return;
    // One hit can add a face and its twin at the same distance; the stable sort keeps them in the
    // order found.
    std::stable_sort(all, all + list->count, [](const ObjectCandidate& a, const ObjectCandidate& b) {
        return a.distance < b.distance;
    });
    *band = CutObjectBand(all, list->count);
}

// 0 picked, 1 nothing found, 2 choice cancelled.
static int PickObjectAtClick(GETOBJ* request)
{
    // The flip works on a copy, so request->screen keeps the client pixels of the click.
    double p[2] = {request->screen[0], request->screen[1]};
    FlipScreenPoint(request->viewport, p);
    List list;
    int band = 0;
    CollectPickCandidates(p, 10.0, request->viewport, request->kind, request->mask,
                          request->level, (request->flags & GOF_KEEP_HIGHLIGHTED) != 0, &list,
                          &band);
    ObjectCandidate* all = (ObjectCandidate*)list.data;
    int result = 1;
    if (band == 1) {
        if (!(request->flags & GOF_NO_HIGHLIGHT)) {
            HighlightNkObject(all[0].object, 1);
            UpdateDisplay();
        }
        result = 0;
    } else if (band > 1) {
        void** objects = (void**)malloc(sizeof(void*) * (size_t)band);
        // Stays -1 when the allocation fails, which ends below as a cancelled choice.
        int chosen = -1;
        if (objects) {
            for (int i = 0; i < band; i++) objects[i] = all[i].object;
            chosen = ChooseObjectDialog(objects, band);
            free(objects);
        }
        if (chosen >= 0 && chosen < band) {
            // The choice moves to the front so that both ways of picking share the code that fills
            // the request.
            all[0] = all[chosen];
            result = 0;
        } else {
            result = 2;
        }
    }
    if (result == 0) {
        request->object = all[0].object;
        memcpy(request->point, all[0].point, sizeof request->point);
    }
    FreeList(&list);
    return result;
}

// Ties a typed word to the level number that AcceptsPickKind compares: after "f", level 4 lets
// only faces through.
struct LevelWord {
    const char* word;
    int level;
};
static const LevelWord LevelWords[] = {{"curve", 1}, {"crv", 1}, {"c", 1},   {"edge", 2},
                                       {"boundary", 3}, {"bnd", 3}, {"face", 4}, {"f", 4},
                                       {"shell", 5}, {"s", 5}};

// A typed token: 1 with *result when it ends the request, -1 when it could
// not be used, else 0.
static int TypedObjectToken(GETOBJ* request, char* token, int* result)
{
    double n;
    if (strcmp(token, "!") == 0) return *result = GP_CANCEL, 1;
    // The marker counts as Enter only as the sole character of the token and only when the request
    // allows Enter.
    if ((unsigned char)token[0] == ENTER_MARKER && !token[1] && (request->flags & GPF_ENTER))
        return *result = GP_ENTER, 1;
    if ((request->flags & GPF_UNDO) &&
        (strcasecmp(token, "undo") == 0 || strcasecmp(token, "u") == 0))
        return *result = GP_UNDO, 1;
    // Command names are ruled out first, so that one beginning with a digit is not read as a
    // number.
    if ((request->flags & GPF_NUMBER) && !CommandNamedBy(token)) {
        const int number = ParseTypedNumber(token, &n);
        if (number < 0) return -1;
        if (number > 0) {
            request->number = n;
            return *result = GP_NUMBER, 1;
        }
    }
    if (request->string_callback) {
        // The string is lent for the duration of the callback only, because the token lies in a
        // buffer of GetObj.
        request->string = token;
        const int taken = request->string_callback(request);
        request->string = nullptr;
        if (taken) return *result = GP_STRING, 1;
    }
    if (request->options && *request->options &&
        (request->option = MatchOption(token, request->options)) >= 0)
        return *result = GP_OPTION, 1;
    for (const LevelWord& w : LevelWords)
        if (strcasecmp(w.word, token) == 0) {
            // The request stays open after a level word: the level applies to the next click and
            // is cleared when GetObj returns.
            request->level = w.level;
            RunTransparentCommand(token);
            return 0;
        }
    // Nothing took the token: a transparent command runs; the name of another
    // command ends the request, to run once the command has ended; anything
    // else is said.
    const int offered = OfferTypedToken(token, 1);
    // An answer of 2 ends the request, 1 lets it continue, and anything else marks the token as
    // unused.
    if (offered == 2) return *result = GP_CANCEL, 1;
    return offered == 1 ? 0 : -1;
}

GetPointResult GetObj(GETOBJ* request)
{
    // A request for shells alone becomes one for whole scene objects, with faces (8 + 16 = 24)
    // accepted too, as the root may be a face. The change stays in the record; a second call sees
    // 24 and leaves it alone.
    if (request->kind == 16) {
        request->kind = 24;
        request->mask |= (int)0x80000000u;
    }
    if (IsCommandEnding()) return GP_CANCEL;
    if (!FirstViewport) {
        ConsolePrint("Must have a viewport open to pick an object.\n");
        return GP_CANCEL;
    }
    if (!ActiveViewport) SetActiveViewport(FirstViewport);
    if (request->check != GETOBJ_CHECK) {
        ShowErrorBox("GETOBJ structure not initialized properly.\nUse InitGetObj(&go); before "
                     "every use.");
        return GP_CANCEL;
    }
    // The former state is put back at the end, so that one modal input can run inside another.
    const int old = SetInModalInput(1);
    if (!(request->flags & GOF_KEEP_SELECTION)) DeselectAll(1);
    char* prompt = BuildPrompt(request->prompt ? request->prompt : "Choose an object",
                               request->options);
    if (prompt) ShowPrompt(prompt);
    int result = GP_CANCEL;
    bool done = false;
    char token[TOKEN_SIZE];
    for (bool first = true; !done; first = false) {
        // Waiting is skipped on the first turn and while typed text is pending; otherwise that
        // text would sit until the next message arrived.
        if (!first && !PendingCommandText()[0]) WaitMessage();
        MSG msg;
        while (!done && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Viewport* vp = ViewportOfWindow(msg.hwnd);
            if (msg.message == WM_LBUTTONDOWN && vp) {
                request->viewport = vp;
                SetActiveViewport(vp);
                // LOWORD is unsigned: a coordinate of -5 arrives as 65531, and the cast restores
                // the sign.
                request->screen[0] = (int16_t)LOWORD(msg.lParam);
                request->screen[1] = (int16_t)HIWORD(msg.lParam);
                const int picked = PickObjectAtClick(request);
                // A cancelled dialog cancels the whole request, while a click on nothing ends it
                // only with GPF_MISS.
                if (picked == 0 || picked == 2) {
                    result = picked == 0 ? GP_POINT : GP_CANCEL;
                    done = true;
                } else if (request->flags & GPF_MISS) {
                    result = GP_MISSED;
                    done = true;
                } else {
                    DispatchMessage(&msg);
                }
            } else if (msg.message == WM_RBUTTONDOWN && vp && (request->flags & GPF_ENTER)) {
                result = GP_ENTER;
                done = true;
            } else if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) ||
                       TakeCloseAsCancel(&msg)) {
                // Esc, or the program closing: the close waits for the
                // command to return.
                done = true;
            } else if (msg.message == WM_KEYDOWN && request->key_callback) {
                // A key the callback declines gets the usual handling, which also turns it into a
                // typed character.
                request->key = (int)msg.wParam;
                if (request->key_callback(request)) {
                    result = GP_KEY;
                    done = true;
                } else {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
            } else if (msg.message == WM_QUIT) {
                // The message was taken off the queue here, so it is posted again for the outer
                // loop to see.
                PostQuitMessage((int)msg.wParam);
                done = true;
            } else {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        if (!done && IsCommandEnding()) {
            result = GP_CANCEL;  // a transparent command run from here ended the command
            done = true;
        }
        if (done || !PendingCommandText()[0]) continue;
        NextToken(token);
        if (!token[0]) continue;
        const int taken = TypedObjectToken(request, token, &result);
        done = taken > 0;
        // A token the request could not use was said, or a transparent
        // command ran in the request: the prompt again.
        if (!done && prompt) ShowPrompt(prompt);
    }
    free(prompt);
    // A typed level word must not carry over to the next call with the same record.
    request->level = 0;
    SetInModalInput(old);
    EraseFeedback();
    return result;
}

// May start with objects already in the array: the first count entries are highlighted and kept,
// and the rest of the room is cleared. Impossible limits return GP_CANCEL before anything is
// touched.
GetPointResult GetObjects(GETOBJ* request)
{
    if (request->min < 0 || request->max < 1 || request->max < request->min ||
        request->count >= request->max || request->count < 0 || !request->objects)
        return GP_CANCEL;
    for (int i = 0; i < request->count; i++) GI_HighlightObject(request->objects[i]);
    for (int i = request->count; i < request->max; i++) request->objects[i] = nullptr;
    int result = GP_POINT;
    while (request->count < request->max) {
        // Both bits are set afresh each turn, whatever the caller gave. With min 2 and max 3, no
        // picks allow neither, one pick allows undo, and two allow undo and Enter.
        request->flags &= ~(GPF_UNDO | GPF_ENTER);
        if (request->count >= 1) request->flags |= GPF_UNDO;
        if (request->count >= request->min) request->flags |= GPF_ENTER;
        result = GetObj(request);
        if (result == GP_POINT) {
            bool duplicate = false;
            for (int i = 0; i < request->count; i++)
                duplicate = duplicate || request->objects[i] == request->object;
            if (duplicate) {
                ConsolePrint("Duplicate object selected.");
                continue;
            }
            if (request->points)
                memcpy(request->points + 3 * request->count, request->point, sizeof request->point);
            request->objects[request->count++] = request->object;
        } else if (result == GP_ENTER) {
            // Enter is reported as GP_POINT, so with min 0 success may come with a count of 0.
            return GP_POINT;
        } else if (result == GP_UNDO) {
            if (request->count < 1) continue;
            request->count--;
            GI_UnhighlightObject(request->objects[request->count]);
            request->objects[request->count] = nullptr;
        } else {
            // Cancel, options, numbers and the rest go to the caller with the picks so far still
            // counted and highlighted.
            return result;
        }
    }
    return result;
}

// Unlike GetObjects, it accepts Enter from the start, offers no undo of its own and stores each
// pick without comparing it with earlier ones.
GetPointResult PickObjectsUntilEnter(GETOBJ* request)
{
    if (!request->objects || request->max < 1 || request->count < 0 ||
        request->count >= request->max)
        return GP_CANCEL;
    request->flags |= GPF_ENTER;
    for (;;) {
        const int result = GetObj(request);
        if (result == GP_POINT) {
            request->objects[request->count++] = request->object;
            if (request->count >= request->max) return GP_POINT;
        } else if (result == GP_ENTER) {
            // Enter before min objects are picked is ignored and the loop asks again.
            if (request->count >= request->min) return GP_POINT;
        } else if (result == GP_CANCEL) {
            // Cancelling drops every highlight, not just those of this request.
            ClearAllHighlights();
            UpdateDisplay();
            return GP_CANCEL;
        } else {
            return result;
        }
    }
}
