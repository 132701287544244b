// viewnav.h: view navigation: the view settings and the view steps of keys
// and menus, windows and layouts, zoom, pan and rotate, named views and the
// view commands.
#pragma once
#include "app/callbacks.h"
#include "app/vector.h"
#include "display/viewport.h"
#include "platform/wintypes.h"

struct Header;

// ===== View settings and the view steps of keys and menus ===================

// Zoom, pan and rotate settings and the redraw interruption mode; their
// start values are set at start-up and changed by the settings dialogs.
extern double ZoomInFactor;            // 0.9
extern double ZoomOutFactor;           // 1 / 0.9
extern int ZoomOutIsInverse;           // 1: zoom-out factor = 1 / zoom-in factor
extern double ZoomExtentsBorder;       // 1.1
extern double ZoomExtentsPerspBorder;  // 0.9
extern int PanMode;                    // 0 relative factor, 1 absolute distance
extern double PanDistance;             // 3.0 world units
extern double PanFactor;               // 0.25 of the view's half-extent
extern int PanReverse;                 // 1 swaps Left/Right and Up/Down
extern int RotateMode;                 // 0 divisions of a circle, 1 absolute step
extern int RotateReverse;
extern int RotateStopAtPoles;          // 1
extern int RotateAbout;                // 0 world axes, 1 the current view
extern double RotateStep;              // absolute step, radians (pi / 36)
extern int RotateDivisions;            // 60
extern int RedrawInterruptMode;        // 0 interrupt, 1 don't, 2 after n objects

// Each pushes the view it leaves (PushViewUndo); none regenerates.
// |factor| below 1e-7 does nothing; else viewplanesize (parallel) or
// cameradist (perspective) is multiplied by it.
void ZoomByFactor(Viewport* vp, double factor);
// Perspective only (0 in a parallel view): the lens by the zoom-in or
// zoom-out factor, the camera kept.
int ZoomLensIn(Viewport* vp);
int ZoomLensOut(Viewport* vp);
// Parallel <-> perspective, swapping viewplanesize with otherviewplanesize
// (16.0 or 0.12 when the saved one is 0). No view is pushed.
void ToggleProjection(Viewport* vp);
// Arrow keys (37 to 40): pan by the pan step, turn by the rotate step, roll
// about the line of sight (Left and Right only). 1 when the view changed.
enum { WalkForward = 1, WalkBackward = -1 };
int PanView(Viewport* vp, int key);
int RotateView(Viewport* vp, int key);
int RollView(Viewport* vp, int key);
// Moves the target by the pan step along the line of sight.
int WalkView(Viewport* vp, int direction);
// The short-line test set of the active viewport and the four line timings.
void MakeTestLines(void);
void TimeNewBresenham(void);
void TimeOldBresenham(void);
void TimeGdiLines(void);
void TimeDDALine(void);

// ===== View navigation: windows, layouts, zoom, pan, rotate, named views ====

// Placement fractions chosen by dragging a border snap to multiples of this
// (0.02).
extern double TileSnapFraction;
void MaximizeViewport(Viewport* vp);
// Back from one maximised viewport to the tiled layout; a console message
// when none is maximised.
void RestoreViewports();
int IsViewportWindow(HWND hwnd);
int IsCursorOverViewport();
void Make4ViewLayout();
// Prints the viewport's record (the "ViewInfo" command); nothing for null.
// The last line has no line end.
void DumpViewport(Viewport* vp);
// Exchanges the views, titles, construction planes and grids of two
// viewports, each pushing its view first; both regenerated.
void SwapViews(Viewport* a, Viewport* b);

// Zoom and view sizes outside [ViewSizeMin, ViewSizeMax] (viewplanesize,
// cameradist) are refused: beyond them the projection loses all precision.
const double ViewSizeMin = 1e-12;
const double ViewSizeMax = 1e12;
int IsSaneViewSize(double size);
// Zooms to show the box (its valid flag is not read) and regenerates; a box
// narrower than 1e-6 everywhere only moves the target. 0 for null.
int ZoomToBox(Viewport* vp, const WorldBox* box);
// The zoom window between window pixels a (smaller x and y) and b; 0 when
// it is narrower than 2 pixels or nothing could be found to zoom to.
int ZoomWindow(Viewport* vp, const double* a, const double* b);
// World points of a quick render's depth buffer (back-buffer pixels).
int GetDepthPoint(Viewport* vp, int column, int row, double* out);
// nx x ny points (a heap array the caller frees) of the rectangle between
// two window points, every step pixels; 0 and nothing allocated when the
// rectangle is empty or holds no depth. Empty cells hold DBL_MAX three
// times, or with fill the point at the greatest depth seen.
int GetDepthGrid(Viewport* vp, const double* c0, const double* c1, int step, double** points,
                 int* nx, int* ny, int fill);
int AddDepthPointsInRect(Viewport* vp, const double* c0, const double* c1, WorldBox* box);
int ZoomToDepthRect(Viewport* vp, const double* c0, const double* c1);
// Adds the points of the object inside the window rectangle c0..c1 to the
// box (point objects, spotlight outlines clipped by the near plane and the
// four planes, shown control points); 1 when the box holds a point.
int AddObjectPointsInRect(Header* h, Viewport* vp, const double* c0, const double* c1,
                          WorldBox* box, const PlaneEquation* planes);
// Clips a world segment to the near plane (perspective) and the planes.
int ClipSegmentToViewRect(Viewport* vp, WorldSegment* seg, const PlaneEquation* planes);

// Screen segments are four doubles x0, y0, x1, y1; the point at t is
// start + t (end - start). 1 with the interval [t0, t1] of the part inside
// (bounds included), 0 when no part of positive length is.
int ClipSegmentX(const double* seg, double lo, double hi, double* t0, double* t1);
int ClipSegmentY(const double* seg, double lo, double hi, double* t0, double* t1);
int ClipSegmentToRect(const double* seg, double xmin, double ymin, double xmax, double ymax,
                      double* t0, double* t1);
// Keeps the part where the plane's signed distance is not negative; 0 when
// nothing is left or the clip fails.
int ClipSegmentToPlane(WorldSegment* seg, const PlaneEquation* plane);
// The side planes of the view pyramid of a perspective viewport through the
// rectangle of window points a and b (A.x, B.x, B.y, A.y sides), inside
// positive; 0 for a parallel view or a degenerate side.
int GetViewRectanglePlanes(Viewport* vp, const double* a, const double* b, PlaneEquation* out);
// Boxes x0, y0, x1, y1: 1 when b lies wholly beside a (touching is not).
int IsBox2DDisjoint(const double* a, const double* b);

// Maps a frame through a point function: origin and axis tips mapped, axes
// renormalised (not re-orthogonalised), swapped when asked.
void TransformFrame(AxisFrame* frame, PointFunction f, void* data, int swap);
// 1 when the frame's axes span a plane and its numbers are finite.
int IsViewFrameUsable(const AxisFrame* frame);
// Looks at the frame's origin along its normal, its x axis to the right;
// 0 (nothing changed) for an unusable frame.
int SetViewFromFrame(Viewport* vp, const AxisFrame* frame);
// Looks from camera at target: 0 after a console message when they agree,
// else pushes the view and sets it.
int SetCameraAndTarget(Viewport* vp, const double* camera, const double* target);

// Mouse navigation: the right-button drag of a viewport window, the drags
// themselves (from the pressed window pixel) and the quick render's wait
// (0 Enter, -1 cancelled or no viewport).
void MouseNavigate(Viewport* vp, int x, int y);
void DragRotateView(Viewport* vp, int x, int y);
void DragPanParallel(Viewport* vp, int x, int y);
void DragPanPerspective(Viewport* vp, int x, int y);
void DragZoomParallel(Viewport* vp, int x, int y);
void DragZoomPerspective(Viewport* vp, int x, int y);
int WaitWithTransparentCommands();

// The settings dialogs of menu items 311, 318, 325 and 333: 1 after OK.
int ZoomSettingsDialog();
int PanSettingsDialog();
int RotateSettingsDialog();
int FieldOfViewDialog();

// Named views and construction planes (NamedViewList, NamedCplaneList).
// Lookups ignore letter case; -1 when absent.
int FindNamedView(const char* name);
int FindNamedCplane(const char* name);
int ListNamedViews();
// The "Rename" dialog: a heap string, or null when cancelled.
char* AskName(HWND owner, const char* initial, const char* caption);
// The dialog buttons' work on the active viewport; 1 when done.
int SaveNamedView(HWND owner);
int GetNamedView(const char* name);
int RenameNamedView(const char* name, HWND owner);
int DeleteNamedView(const char* name);
int SaveNamedCplane(HWND owner);
int GetNamedCplane(const char* name);
int RenameNamedCplane(const char* name, HWND owner);
int DeleteNamedCplane(const char* name);

// Input the view commands ask for, through the application's point input:
// a picked world point (prompt null: the default prompt), or a left press
// in a viewport (prompt null: none shown; cursor null: the default) with
// the viewport and its window pixel. 0 picked, else the input's result.
int PickViewPoint(const char* prompt, double* point);
int PickViewportPixel(const char* prompt, HCURSOR cursor, Viewport** vp, double* screen);

// The view command handlers, registered by the command table: 1 when done, 0 when nothing was done.
int NewViewportCommand();
int ThreeViewCommand();
int FourViewCommand();
int NextViewportCommand();
int PrevViewportCommand();
int ViewInfoCommand();
int SwapViewCommand();
int ZoomInCommand();
int ZoomOutCommand();
int ZoomXCommand();
int ZoomWindowCommand();
int ZoomExtentsCommand();
int ZoomExtentsAllCommand();
int ZoomSelectedCommand();
int ZoomSelectedAllCommand();
int ZoomMouseCommand();
int RotateMouseCommand();
int PanMouseCommand();
int PlaceTargetCommand();
int PlaceCameraTargetCommand();
int PanLeftCommand();
int PanRightCommand();
int PanUpCommand();
int PanDownCommand();
int RotateLeftCommand();
int RotateRightCommand();
int RotateUpCommand();
int RotateDownCommand();
int TopViewCommand();
int BottomViewCommand();
int LeftViewCommand();
int RightViewCommand();
int FrontViewCommand();
int BackViewCommand();
int ViewCplaneTopCommand();
int ViewCplaneBottomCommand();
int ViewCplaneLeftCommand();
int ViewCplaneRightCommand();
int ViewCplaneFrontCommand();
int ViewCplaneBackCommand();
int NamedViewsCommand();
int NamedCplanesCommand();
