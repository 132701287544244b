// getobj.h: the modal input of kernel objects (app/getobj.cpp).
#pragma once
#include <cstdint>

#include "app/getpoint.h"
#include "platform/wintypes.h"

struct List;
struct Viewport;

// ---- object input (app/getobj.cpp) ---------------------------------------------

struct GETOBJ;
typedef int (*GetObjHook)(GETOBJ* request);
// The request of the object input: InitGetObj, the caller's fields, then
// GetObj as often as wanted (check stays valid).
struct GETOBJ {
    int check;               // 225 while valid
    void* object;            // out: the picked kernel object
    void** objects;          // GetObjects: room for max objects, the caller's
    double point[3];         // out: the drawn point nearest the click
    double* points;          // GetObjects, optional: max points of three doubles
    int min, max, count;
    Viewport* viewport;      // out: the viewport of the click
    double screen[2];        // out: client pixels of the click
    const char* options;
    int option;
    const char* prompt;      // null: "Choose an object"
    GetObjHook string_callback;
    char* string;
    GetObjHook key_callback;
    int key;
    double number;
    int flags;               // GPF_* bits and GOF_* bits
    int kind;                // 1 curve, 2 trimmed edge, 4 boundary, 8 face, 16 shell; 0 all
    int mask;                // object filter; bit 31: whole scene objects
    int level;               // typed level word, for one call
};
enum {
    GOF_KEEP_HIGHLIGHTED = 0x1000,  // highlighted objects stay candidates
    GOF_NO_HIGHLIGHT = 0x2000,      // a single candidate is not highlighted
    GOF_KEEP_SELECTION = 0x4000,    // the scene selection is not cleared first
};
// One kernel object under the click.
struct ObjectCandidate {
    void* object;
    double point[3];
    double distance;  // pixels
};
// One display node near the cursor: its kernel object, the point of its
// drawn span under the cursor and the distance in pixels.
struct PickHit {
    void* object;
    double point[3];
    double distance;
};
// The viewport whose window is hwnd, or null.
Viewport* ViewportOfWindow(HWND hwnd);
GETOBJ* InitGetObj(GETOBJ* request);
GetPointResult GetObj(GETOBJ* request);
GetPointResult GetObjects(GETOBJ* request);
GetPointResult PickObjectsUntilEnter(GETOBJ* request);
int MergePickCandidate(List* list, const ObjectCandidate* candidate);
// How many of the sorted candidates lie within the object band of the first.
int CutObjectBand(const ObjectCandidate* sorted, int count);
void CollectPickCandidates(const double* screen, double tolerance, Viewport* vp, int kind,
                           int mask, int level, int keep_highlighted, List* list, int* band);
void ExpandPickHit(List* list, const PickHit* hit, int kind, int mask, int level,
                   int keep_highlighted);
// The hits of the display nodes near a back-buffer point; *hits is the caller's.
void FindPickHits(const double* screen, double tolerance, Viewport* vp, PickHit** hits,
                  int* count);
int ChooseObjectDialog(void** objects, int count);
// The solid-modelling layer's highlight of a kernel object (gi/gi.h).
int GI_HighlightObject(void* object);
int GI_UnhighlightObject(void* object);
// 1 when the object input takes the object for the kinds, the mask and the
// typed level; highlighted objects only with keep_highlighted (boundaries
// always).
int AcceptsPickKind(void* object, int kind, int mask, int level, int keep_highlighted);
// The command layer's pick filter: 1 when the object passes the mask.
int FilterNKObject(uint32_t mask, void* object);
