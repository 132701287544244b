// dlist.h: display lists (an object's screen segments and points per
// viewport) and the flattening of Bezier spans into them.
#pragma once
#include "display/viewport.h"

struct HR_Bezier;

// ===== Display lists and Bezier flattening ==================================

// An object's screen segments and points for one viewport. An object keeps
// a chain of them, newest first, at most one per viewport.
struct Dlist {
    Dlist* prev;
    Dlist* next;
    Viewport* viewptr;     // borrowed
    ScreenSegment* lines;  // maxlines allocated, numlines used; owned
    int numlines;
    int maxlines;
    ScreenPixel* points;   // maxpoints allocated, numpoints used; owned
    int numpoints;
    int maxpoints;
    ScreenRect box;        // bounds of the segments
};

Dlist* FindDlist(Dlist* first, const Viewport* vp);
// A new empty list linked first with room for lines and points; null (with
// a console message) when memory runs out.
Dlist* NewDlist(Dlist** first, Viewport* vp, int lines, int points);
Dlist* GetDlist(Dlist** first, Viewport* vp, int lines, int points);
void FreeDlists(Dlist** first);
void FreeDlist(Dlist** first, const Viewport* vp);
int GrowDlistLines(Dlist* list, int n);   // 1, or 0 with the list unchanged
int GrowDlistPoints(Dlist* list, int n);
int AddDlistLine(Dlist* list, const ScreenSegment* seg);  // grows by 10000 when full
int AddDlistPoint(Dlist* list, const ScreenPixel* point);
int CompactDlistLines(Dlist* list);
int CompactDlistPoints(Dlist* list);
int CompactDlist(Dlist* list);

// Receives a visible chord: rounded pixel ends, the end of smaller row
// first, with the span parameters of its ends. The result is not used.
typedef int (*FlattenCallback)(int x0, int y0, int x1, int y1, double t0, double t1, void* data);
// Largest span FlattenBezier accepts: larger ones draw nothing.
enum { FLATTEN_MAX_POINTS = 500 };
// Flattens a Bezier span of n homogeneous points (x w, y w, z w, w) through
// a 4 x 4 row-major matrix (bbmatrix or wndmatrix) into chords within
// tolerance pixels. Shares one work buffer: not re-entrant.
void FlattenBezier(const double* cv, int n, Viewport* vp, const double* matrix, double tolerance,
                   FlattenCallback callback, void* data);
// Draws a 3-D toolkit Bezier span: flag 1 into the back buffer, flag 2 on
// the window.
void DrawBezierSpan(Viewport* vp, const HR_Bezier* span, int flags);
