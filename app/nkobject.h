// nkobject.h: kernel objects in the scene (the nk_object class of the
// kernel bridge): display trees, drawing, picking, control points and the
// dragging of curves by their points. The display node itself is in
// app/displaynode.h.
#pragma once
#include <cstdint>

#include "app/callbacks.h"

struct Header;
struct Viewport;
struct List;
struct AxisFrame;
struct DisplayNode;
struct HR_Nurb;
struct HR_NurbSrf;
struct ScreenSegment;

// ---- kernel objects in the scene (the nk_object class, kernel bridge) ----------
// A scene object of this class owns its kernel object (a curve, a face or a
// shell) and the object's display tree: one DisplayNode per shell, face,
// trimmed edge and edge curve, each holding the Bezier spans that show it
// and one display list per viewport.

struct ScreenRect;

extern int ConstantParameterDensity;  // iso-curve density of new objects, 1 ("cp")
extern int NkCheckFlag;               // toggled by "setcheck", 0

// Brings ob into a shape the scene accepts and wraps it in a new unlinked
// Header with its display tree: a spline becomes a curve, a surface a face
// or shell (the input freed either way), a one-face shell gives up its face;
// curves, faces and shells go on as they are. Other classes are refused
// with a console message and stay the caller's. Null on failure.
Header* NewNkObject(void* ob);
// NewNkObject, then into the scene and the running undo record, drawn: 1;
// 0 for a null object or when it could not be wrapped (a spline, curve,
// surface, face or shell is then freed: the scene took it).
int AddToScene(void* ob);
int AddNurbToScene(const HR_Nurb* curve);
int AddNurbSrfToScene(const HR_NurbSrf* srf);
void* GetHeaderNkObject(Header* h);   // the root's kernel object, or null
int IsNkObjectRoot(void* ob);         // 1 when ob is a Header's own object
// Deletes the Header whose own object *ob is and clears *ob: 1; else 0.
int DeleteNkObjectHeader(void** ob);
int IsNkCircle(void* ob);             // a one-spline curve of type CIRCLE
void SetNkObjectClassSlots(int index);

// Display trees. The kernel's class hooks build a tree node by node through
// DisplayStartObj and DisplayStopObj; one build at a time.
int AttachDisplayTree(Header* h, void* ob);  // 1; 0 for null or a Header that has one
void InstallDisplayHooks(void);
int DisplayStartObj(void* ob);
int DisplayStopObj(void* ob);
void LinkTwinNodes(DisplayNode* node);     // node, its next siblings and descendants
void FreeDisplayTree(DisplayNode* node);   // node, its next siblings and descendants
void DumpDisplayTree(DisplayNode* node);   // the "nkdebug" listing
// Completes the tree of a top-level object read from the model file, whose
// objects already carry zeroed nodes: 1; 0 when no node or Header hangs on it.
int LinkReadDisplayTree(void* ob);
DisplayNode* GetNkObjectNode(void* ob);    // the node hanging from ob, or null

// Display lists, drawing and highlighting of display trees. The walks take
// a node, its next siblings and all their descendants.
int regenobject(DisplayNode* node, Viewport* vp);  // 0 when a list cannot be had
void ResetNodeDlists(DisplayNode* node, Viewport* vp);
// Draws the nodes whose highlight state (nonzero or not) matches pass (1 or
// 0); 0 when the interrupt test stopped it.
int DrawNodeTree(DisplayNode* node, Viewport* vp, InterruptTest stop, int pass);
int DrawNode(DisplayNode* node, Viewport* vp, InterruptTest stop);
void RedrawNode(DisplayNode* node, Viewport* vp, InterruptTest stop);
void RedrawNkObject(void* ob);
int SetNodeSelectFlag(DisplayNode* node, int value);
void SetNkObjectSelectFlag(void* ob, int value);
void SetHeaderSelectFlag(Header* h, int value);
int ClearAllHighlights(void);  // 1 when something was highlighted
void HighlightNkObject(void* ob, int value);
int GetNodeScreenRect(DisplayNode* node, Viewport* vp, ScreenRect* out);

// Kernel-object utilities of the commands.
void clear_list_ownership(void* list);  // the list no longer frees its members
void set_list_ownership(void* list);    // the list frees its members
int IsNkCurveClosed(void* ob);
double GetCurveDomainStart(void* ob);
double GetCurveDomainEnd(void* ob);
void* CircleThroughNkCurve(void* crv);  // circle through start, middle, end; null on error
int IsPointOnNkCurve(const double* P, void* crv);
int CompareDoubles(const void* a, const void* b);  // qsort order of doubles
// Drops parameters closer than the knot tolerance to the one before and
// snaps the ends to the curve's domain ends.
void CleanCurveParams(List* params, void* crv);
void SetEdgeCurveOwners(void* ob);
void* UntrimmedFaceSurface(void* ob);
// Drop consecutive points within 1e-4 per coordinate of a run's first;
// the last point stays the input's last. The new count.
int MergeEqualPoints(double* points, int* count);
int MergeEqualPoints2D(double* points, int* count);
// The parameter curves of a face's trimmed edges as scene curves (z = 0).
void AddFacePCurvesToScene(void* face);
int CreatePCurvesCommand(void);

// Services of other parts of the kernel bridge and of the modelling
// commands that the class calls.
// Control points (1 on, 2 Greville points, 0 off) of a curve or face with a node.
void SetControlPointMode(void* ob, int mode);
int GetControlPoints(Header* h, double** points, uint8_t** selected, int* count);
void DrawControlPoints(void* ob, Viewport* vp);
void MoveSelectedControlPoints(void* ob, PointFunction f, void* data);
// Maps every control point of a 3-D spline, curve, surface, trimmed edge,
// loop, face or shell (parameter curves stay) and recomputes what depends
// on them.
void MapNkObjectPoints(void* ob, PointFunction f, void* data);
int DynamicDrawNkObject(Header* h, Viewport* vp, InterruptTest stop, PointFunction f,
                        void* data, int affine, int flag);
int PickNearestNkObject(Header* h, Viewport* vp, const double* pick, double tolerance,
                        double* distance);
int SelectRectNkObject(Header* h, Viewport* vp, const double* c0, const double* c1, int* result);
// ---- point maps, picking and control points of kernel objects (src/nk) ----------
// Rigid map of ob so that what lay at (a, b, c) in frame A lies there in B.
void OrientNkObject(void* ob, const AxisFrame* A, const AxisFrame* B);
// The Bezier spans of node, its children and next siblings mapped and drawn
// on the window; the stored spans stay. 0 when stop answered, else 1.
int DrawMappedBezlists(DisplayNode* node, Viewport* vp, InterruptTest stop, PointFunction f,
                       void* data);
// The curve parameter under a pick (back-buffer pixels) on the node's curve:
// 1 with *t and the point (either may be null), 0 when no spline is near.
int NearestPointOnNkCurve(DisplayNode* node, Viewport* vp, const double* pick, double tolerance,
                          double* t, double* point);
// The same on a toolkit curve, with the pick's distance from the nearest
// screen line in *distance.
int NearestParamOnNurb(const HR_Nurb* curve, Viewport* vp, const double* pick, double tolerance,
                       double* t, double* distance);
// The curve parameter of the pick along one of the screen lines the curve
// flattens into (either direction); 0 when the curve has no such line.
int ScreenLineToNurbParam(const HR_Nurb* curve, const double* pick, Viewport* vp,
                          const ScreenSegment* line, double* t);
// Control points: the mode of the node hanging from a curve or face (else
// 0); the points drawn, mapped live and marked by screen position.
int GetControlPointMode(void* ob);
int DrawMappedControlPoints(void* ob, Viewport* vp, PointFunction f, void* data,
                            InterruptTest stop);
int CopyControlPointMode(void* source, void* target);  // the mode put on target
void CopyNkObjectAttributes(void* source, void* target);
int SelectControlPointsInRect(void* ob, Viewport* vp, const double* c0, const double* c1);
int SelectControlPointsNearPick(void* ob, Viewport* vp, const double* pick, double tolerance,
                                int first_only);
int ShowCVCommand(void);
int ShowGrevCommand(void);
int HideCVCommand(void);

// Dragging a curve by one of its points (src/nk/nk_crv_edit.cpp). The
// record of one spline edited in place: the control points that follow
// the drag, each recomputed from the point X, derivative D or tangent T as
// coefficients . (X, D, T) + constant (kind 0 uses X and D, 2 X and T, 1 X
// only), and the triples of control points at joins of full multiplicity
// kept tangent-continuous. Rational splines are edited in homogeneous form.
struct NK_SPLINE;
struct NK_CURVE;
struct SplineEditRecord {
    NK_SPLINE* spline;
    double* moved[3];          // slots 0 to 2; empty slots null
    double* start_triple[3];   // the point at the knot, the one after, the one before
    double* end_triple[3];
    double start_weights[3];
    double end_weights[3];
    int32_t editable[3];       // the point, the derivative, the tangent
    int32_t dim;
    int32_t start_fix;         // 2 while the start triple is in force
    int32_t end_fix;           // 1 while the end triple is in force
    int32_t kinds[3];
    int32_t keep_length;
    double coefficients[3][3];  // per slot: of X, of D, of T
    double constants[3][3];
    double point[3];
    double tangent[3];
    double derivative[3];
};
struct CurveEditHandle {
    NK_CURVE* curve;  // null when a bare spline is edited
    SplineEditRecord* record1;
    SplineEditRecord* record2;
};
// At parameter t of a curve (joined into one spline) or a spline (raised
// to degree 3 first): 0 with a new handle, editable flags and X, D, T (dim
// doubles each); -1 bad input or degree outside 2 .. 31 or dim outside
// 2 .. 3, -2 .. -18 as the set-up fails (nothing kept).
int BeginCurveEdit(void* ob, double t, CurveEditHandle** handle, int* editable, double* X,
                   double* D, double* T);
// index 0 drives the point, 1 the derivative, 2 the tangent; the three
// arguments receive the current values. 0, or -1 when refused.
int UpdateCurveEdit(CurveEditHandle* handle, int index, double* X, double* D, double* T);
int EndCurveEdit(CurveEditHandle** handle);  // the curve cleaned up, the handle freed
int BeginSplineEdit(NK_SPLINE* spline, double t, SplineEditRecord** record, int* editable,
                    double* X, double* D, double* T);
int UpdateSplineEdit(SplineEditRecord* record, int index, double* X, double* D, double* T);
void FreeSplineEdit(SplineEditRecord** record);
// The full knot vector of a spline (2m + n + 1 values: the node knots with
// the first and last repeated once more) and its m + n control points; a
// plain rational spline is made homogeneous. 0, or -2.
int GetSplineKnotsAndCVs(NK_SPLINE* spline, double* knots, double** cvs);
int KnotMultiplicity(const double* knots, int lo, int hi, int index);
// i with knots[i] <= t < knots[i + 1]; lo - 1 before knots[lo], hi from knots[hi] on.
int FindKnotSpan(const double* knots, int lo, int hi, double t, int* span);
// The basis function of degree p with support [knots[i - p], knots[i + 1]),
// or closed on the right (Left); -1 for a negative degree.
int SplineBasisRight(const double* knots, int p, int i, double t, double* value);
int SplineBasisLeft(const double* knots, int p, int i, double t, double* value);

void DrawTedgeDirection(void* te, int count, double length, Viewport* vp);
void DrawFaceNormals(void* face, int count, double length, int flag, Viewport* vp);
// The scene mesher: 1 with the five arrays (C heap) and counts, 0 on failure.
int NkRenderMesher(void* ob, double** points, double** vertex_normals, double** vertex_u,
                   double** vertex_v, int32_t** faces, int32_t* point_count, int32_t* face_count,
                   double angle, double aspect, int limit, int flag1, int flag2);
