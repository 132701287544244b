// viewport.h: screen rectangles and world boxes, the viewport record and
// list, and view undo.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/vector.h"
#include "display/dib.h"
#include "platform/wintypes.h"

// ===== Screen rectangles and world boxes ====================================

// Pixel bounds of what an object drew into one viewport, back-buffer pixels,
// corners inclusive. Empty when x1 and y1 are both 0, whatever `valid` says.
struct ScreenRect {
    int16_t x0, y0;  // smallest column and row
    int16_t x1, y1;  // largest column and row
    int16_t valid;   // 1 once computed
};

// An axis-parallel box in world coordinates.
struct WorldBox {
    int16_t valid;  // 1 when the box holds at least one point
    double min[3];
    double max[3];
};

// A pixel and a screen segment: signed 16-bit coordinates.
struct ScreenPixel {
    int16_t x, y;
};
struct ScreenSegment {
    int16_t x0, y0, x1, y1;
};

int IsScreenRectEmpty(const ScreenRect* r);
int AreScreenRectsDisjoint(const ScreenRect* a, const ScreenRect* b);
void GetRectAroundPixel(ScreenPixel p, int w, int h, int m, RECT* out);
// Corners around a point with x, y and m truncated toward zero; `valid` of
// *out is left as it was.
void GetRectAroundPoint(const double* p, double m, ScreenRect* out);
void UnionScreenRects(const ScreenRect* a, const ScreenRect* b, ScreenRect* out);
void ComputePointsRect(const ScreenPixel* pts, int n, RECT* out);
void ComputeLinesScreenRect(const ScreenSegment* segs, int n, ScreenRect* out);
void ComputeWorldBox(const double* pts, int n, WorldBox* out);  // pts: n x 3 doubles
void AddPointToWorldBox(WorldBox* box, const double* p);
void ClampPointToWorldBox(const WorldBox* box, const double* p, double* out);
// Merged world box of the objects on visible layers (of the selected
// objects): 1 with valid = 1, or 0 with valid = 0 when there is none.
int GetVisibleObjectsBox(WorldBox* out);
int GetSelectedObjectsBox(WorldBox* out);

// ===== Viewports ============================================================

enum { PARALLEL = 1, PERSPECTIVE = 2 };

// One saved view of a viewport.
struct ViewRecord {
    int32_t projection;  // PARALLEL or PERSPECTIVE
    int32_t valid;       // 1 when the record holds a view, 0 for an empty slot
    double target[3];
    double Angle1, Angle2, Angle3;  // radians
    double viewplanesize;
    double cameradist;
};

struct WorldSegment {
    double p0[3];
    double p1[3];
};

// One view window's record. Zero-filled at creation; pointer fields are
// owned by the record unless noted.
struct Viewport {
    Viewport* prev;  // newer record; null for the head
    Viewport* next;  // older record; null for the last
    HWND hwnd;
    HDC hdc;         // the window's device context, held for the lifetime
    HDC memdc;       // memory context holding the back buffer
    double left, top, right, bottom;  // placement, fractions of the container
    RECT damaged;    // window pixels drawn on since the last feedback erase
    int disabled;    // 1 while hidden behind a maximised viewport
    double cliprect[4];  // x min, y min, x max, y max for segment clipping
    double fwidth, fheight;
    double nearlimit;    // clipdist - 1e-6
    double portrect[4];  // x min, y min, x max, y max
    int width, height;   // client size in pixels; 0 before the first set-up
    int projection;      // PARALLEL or PERSPECTIVE
    double camera[3];
    double target[3];
    double Angle1, Angle2, Angle3;  // twist, tilt from world z, turn about z
    double viewplanesize;
    double cameradist;
    double otherviewplanesize;  // kept for the other projection; 0 = none
    ViewRecord* viewundo;       // numviewundo records, slot 0 the top
    ViewRecord* viewredo;
    int numviewundo;
    HBITMAP dibsection;  // the back buffer, or null
    HBITMAP oldbitmap;   // memdc's own bitmap, put back before deleting ours
    DIB* dibheader;      // heap copy of the back buffer's 40-byte header
    uint8_t* bits;       // back-buffer pixels, one palette index each
    uint8_t** rows;      // height row pointers; row 0 is the bottom row
    int imagesize;       // height x stride bytes
    int stride;          // bytes per row: width rounded up to a multiple of 4
    uint16_t* zbuffer;   // zbheight rows of zbwidth depths, bottom-up
    int zbwidth, zbheight, zbstride;
    DIB* trace;          // 8-bit grey trace picture, or null
    uint8_t** tracerows;
    RectangleSpec traceframe;
    DIBRect tracetarget;
    DIBRectD tracesource;
    int tracedrawn;
    char tracepath[512];
    AxisFrame cplane;
    double cplanenormal[3];
    double gridspacing;
    double snapsize;
    int gridlines;
    int gridmajor;
    WorldSegment* thinlines;
    int numthinlines;
    ScreenSegment* thinsegs;
    int numthinsegs;
    WorldSegment* majorlines;
    int nummajorlines;
    ScreenSegment* majorsegs;
    int nummajorsegs;
    WorldSegment xaxisline, yaxisline;
    ScreenSegment xaxisseg, yaxisseg;
    int xaxisvisible, yaxisvisible;
    double xoff, yoff;   // pixel position of the view centre
    double windowsize;   // min(xoff, yoff)
    double scale;        // pixels per world unit at the view plane
    double invscale;
    double vporigin[3];  // camera + zdir
    double xdir[3], zdir[3], ydir[3];  // screen right, into the screen, up
    PlaneEquation xplane, zplane, yplane;
    double clipdist;
    PlaneEquation nearplane;
    double bbmatrix[16];   // world to back-buffer pixels, row-major
    double wndmatrix[16];  // world to window pixels, row-major
    int showgrid, showgridaxes, showworldaxes;
    int placing;
    int QuickRendered;
    double DepthNear, DepthScale;
};

extern Viewport* FirstViewport;      // newest first along next
extern Viewport* ActiveViewport;     // null when there is none
extern Viewport* MaximizedViewport;  // null unless one is maximised
// Length of the view-undo arrays of new viewports (setting, 20).
extern int ViewUndoLength;

// Name of the viewport window class, "Zelko Viewport %d Class" with the
// instance handle; windows of that class carry one pointer of extra data.
void GetViewportClassName(char* out, size_t size);
// New viewport linked first, window created but neither shown nor placed;
// null when memory or the window runs out.
Viewport* CreateViewport();
// Run by the window's WM_DESTROY: unlinks and frees the record.
void DestroyViewport(Viewport* vp);
void DestroyAllViewports();
void SetActiveViewport(Viewport* vp);
int CountViewports();
Viewport* GetLastViewport();
void InvalidateAllViewports();
Viewport* CopyViewSettings(Viewport* to, const Viewport* from);
int IsPlanView(const Viewport* vp);

// View undo and redo (viewundo / viewredo, numviewundo slots each).
void GetViewRecord(const Viewport* vp, ViewRecord* rec);
void SetViewRecord(Viewport* vp, const ViewRecord* rec);
int PushViewUndo(Viewport* vp);
int PushViewRedo(Viewport* vp);
int UndoView(Viewport* vp);
int RedoView(Viewport* vp);
int TryUndoView(Viewport* vp);
int TryRedoView(Viewport* vp);
int UndoActiveView();
void ClearViewUndo(Viewport* vp);
void ClearViewRedo(Viewport* vp);
