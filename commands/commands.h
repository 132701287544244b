// commands.h: the modelling commands' shape inputs: circles, rectangles and
// the solid primitives, each asked for with point input. Every input
// returns 1 with its record filled, 0 on cancel or refusal.
#pragma once
#include "app/app.h"
#include "display/display.h"
#include "commands/shapecmds.h"
#include "src/hr/hr.h"

// Circles: a centre (prompt, default "Center of circle"), then the radius
// (prompt, default "Radius") as a point or a number; zero_allowed lifts the
// minimum radius of 1e-6.
int GetCircleRadius(const double* center, CircleSpec* out, const char* prompt, int zero_allowed);
int GetCenterRadiusCircle(CircleSpec* out, const char* center_prompt, const char* radius_prompt,
                          int zero_allowed);
// A rectangle in the construction plane by two corners ("First corner",
// "Other corner").
int GetCornerRectangle(RectangleSpec* out, const char* first_prompt, const char* other_prompt);
// The solid primitives.
int GetSphere(CircleSpec* out);
int GetCylinder(CylinderSpec* out);
int GetCylinderFromBase(const double* base, CylinderSpec* out);
int GetVerticalCylinder(CylinderSpec* out);
int GetConeFromBase(const double* base, CylinderSpec* out);
int GetVerticalCone(CylinderSpec* out);
int GetBox(BoxSpec* out);

// ---- transforms of the selection --------------------------------------------
// A transform is a point function with its record and a kind telling the
// object classes what the function does; the orientation flag (Mirror only)
// asks them to reverse what has an orientation.

enum TransformKind {
    Deform = 0,      // free-form: only control points move; shells and spotlights refuse
    Similarity = 1,  // rigid motion or uniform scale, possibly mirrored
    Affine = 2,      // general affine map; spotlights refuse
};

// The record of Move, Copy and drag-move.
struct MoveSpec {
    double base[3];
    double offset[3];
    double delta[3];  // offset - base
};
void TranslatePoint(const double* in, double* out, void* move_spec);

// Replaces every selected object that takes the transform by a transformed
// copy (the source goes to the command's undo record), newest first.
void TransformSelected(PointFunction f, void* data, int kind, int flag);
// The same with the screen kept up to date.
void TransformSelectedAndRedraw(PointFunction f, void* data, int kind, int flag);
// Adds a transformed copy of every selected object that takes the
// transform; the sources stay selected, the copies do not (unless the
// source shows its control points).
void AddTransformedCopies(PointFunction f, void* data, int kind, int flag);
// TransformSelectedAndRedraw, or AddTransformedCopies in copy mode.
void ApplyTransform(PointFunction f, void* data, int kind, int flag, int copy);
// A frame followed by a length along its x axis and one along its y axis
// (a trace picture's rectangle) mapped in place.
RectangleSpec* TransformFrameTwoLengths(RectangleSpec* rect, PointFunction f, void* data,
                                        int swap);

// Counter-clockwise angle about the frame's normal from first - center to
// second - center, in [0, 2 pi): 1, or 0 when a point lies more than 1e-6
// off the frame's plane or a reference point equals the center.
int GetPlaneAngle(const AxisFrame* frame, const double* center, const double* first,
                  const double* second, double* angle);
// Quadrant 0 .. 3 of the point about center by its coordinates along two
// unit directions (0: both >= 0, 1: x < 0, 2: both < 0, 3: y < 0).
int GetQuadrant(const double* center, const double* x_dir, const double* y_dir,
                const double* point);
// The plane a point question found its point in, or the active viewport's
// construction plane when the answer was typed without one.
AxisFrame PickPlaneOf(const GETPOINT* request);

// The commands of the transform family: 1 done (also ended by Enter in
// copy mode), 0 cancelled or refused.
int MoveCommand(void);
int CopyCommand(void);
int RotateCommand(void);
int Rotate3DCommand(void);
int ScaleCommand(void);
int StretchCommand(void);
int MirrorCommand(void);
int BendCommand(void);
int TwistCommand(void);
int ShearCommand(void);
int TaperCommand(void);
int DeleteCommand(void);
int DeleteAllCommand(void);
int CurveEditCommand(void);
int SculptCommand(void);
// The Bend straight-end setting, remembered until the program ends.
extern int BendStraightEnd;

// ---- lines and polylines ------------------------------------------------------

// Two-point line inputs (a pair is start then end, six doubles): 1 with the
// result, 0 on cancel, another answer, or coincident points.
int GetTwoPointLineInCplane(double* pair6, AxisFrame* frame, const char* first_prompt,
                            const char* second_prompt);
int GetSecondLinePoint(double* pair6, const char* prompt);
int GetSecondLinePointInPlane(double* pair6, AxisFrame* frame, const char* prompt);
// A kernel line between the pair's points, null when they coincide.
void* NewLineCurve(const double* pair6);
// Points picked one after another (a List of three doubles each, grow step
// 100): 1 with at least two points, which the caller frees with FreeList;
// 0 on cancel or too few points (the list freed).
int GetPolylinePoints(List* points);
// The point loop of the polyline and the free-form curves: picks one after
// another with "Undo", "Close" and closing on the first point, the words
// "noclose" (and "sharp" when offered) toggling their flags.
struct CurvePointLoop {
    List points;        // 3-D points, 3 doubles each
    List uv;            // with a face: the (u, v) of every pick, 2 doubles each
    void* face;         // null: free picks; else mode-7 picks on this face
    void* ray_context;  // the face's hit context (borrowed)
    int sharp_word;     // 1: "sharp" is offered
    int max_points;     // 0: no bound; else further points refused with a line
    // Draws the curve of the points with the cursor point appended, on one
    // viewport's window (data: the loop); null: the polyline's rubber band.
    FeedbackFn preview;
    void* user;         // free for the preview
    int no_close;       // out: "noclose" typed (no snap to the first point)
    int sharp;          // out: "sharp" typed
    int word;           // the word the last question took: 1 noclose, 2 sharp
};
// 1 with at least two points (FreeCurvePointLoop frees the lists); 0 on
// cancel or too few points (freed).
int RunCurvePointLoop(CurvePointLoop* loop);
void FreeCurvePointLoop(CurvePointLoop* loop);
// A degree-1 curve through the points, null with fewer than two distinct.
void* NewPolylineCurve(const double* points, int count);
int LineCommand(void);
int CLineCommand(void);
int PerpLineCommand(void);
int TanLineCommand(void);
int VlineCommand(void);
int NormalLineCommand(void);
int LineTTCommand(void);
int LinePPCommand(void);
int BisectorCommand(void);
int PolylineCommand(void);
int LinesCommand(void);

// ---- commands/nurbmesh.cpp: kernel objects as triangle meshes --------------

struct HR_Mesh;
// Points, normals, u and v (normalised to 0 .. 1 over each face's domain)
// and triangles of meshed faces. The five arrays are malloc'ed and owned
// by the record until handed to a Mesh header.
struct FaceMeshArrays {
    double* points;      // 3 per point
    double* normals;     // 3 per point
    double* u;           // 1 per point
    double* v;           // 1 per point
    int32_t* triangles;  // 3 point indices each
    int32_t point_count;
    int32_t triangle_count;
};
void FreeFaceMeshArrays(FaceMeshArrays* a);
// The used vertices and the faces of a finished mesh as triangles (quads
// split by their kind; triangles with two corners on one point record
// left out). 1, or 0 when memory runs out.
int ConvertFaceMesh(const HR_Mesh* mesh, FaceMeshArrays* out);
// a's entries followed by b's, b's triangles offset by a's point count.
// 1, or 0 when memory runs out.
int MergeFaceMeshArrays(const FaceMeshArrays* a, const FaceMeshArrays* b, FaceMeshArrays* out);
// Meshes every face of a kernel surface, face or shell (angle in degrees)
// into one record: 1, or 0 when the bridge fails or makes no mesh.
int MeshNkFaces(void* ob, FaceMeshArrays* out, double angle, double aspect, int min_triangles,
                int max_triangles, int uniform, int regular_grid);
int MeshOptionsCommand(void);  // "MeshOptions": the six settings; 0 on cancel
// "Mesh": the dialog "mesh" with previews; 0 when nothing meshable is selected.
int MeshCommand(void);
int ClearMeshCommand(void);    // "ClearMesh": drops the selection's render meshes; 1

// ---- commands/trim.cpp: Trim and Extend -------------------------------------

struct NK_LIST;
// The shape of Extend's extensions: 0 Line, 1 Arc, 2 Smooth; remembered.
extern int ExtensionShape;
// A typed option word for the prompt: 0 with *index set (an empty Enter
// keeps it when enter_mode is 1), 1 with *index -1 for an empty Enter when
// enter_mode is -1, -1 on cancel. Words that match nothing ask again.
int AskOption(const char* prompt, const char* options, int enter_mode, int* index);
int AskExtensionShape(void);                 // 1 answered, 0 cancelled
int MatchExtensionShapeWord(GETOBJ* request);  // a prefix of line, arc, smooth
// A cutter into the list: each spline of a curve as an owned curve (the
// spans of a degree-1 spline as owned lines); anything else borrowed.
void AddCutterToList(void* cutter, NK_LIST* list);
// The faces of the object cut by the cutters (an NK_LIST contributes its
// members): nk_cut_faces's code, 0 with the pieces in *list.
int CutFacesByObjects(void* object, void* cutters, void** list);
// The parameters on `curve` nearest every point where it meets the cutters
// other than `self`, appended to `params` (a List of doubles).
void AddIntersectionParams(void* curve, void* self, void** cutters, int count, List* params);
// The three trim cases: the piece under the pick removed.
void TrimCurveAtPick(void* curve, const double* pick, void** cutters, int count);
void TrimFaceAtPick(void* face, const double* pick, void** cutters, int count);
void TrimShellAtPick(void* shell, const double* pick, void** cutters, int count);
// Extension of the curve's end (1) or start (0) by a picked point in the
// current shape: 1 done or nothing to do, 0 cancelled.
int ExtendInteractively(void* curve, int end);
int TrimCommand(void);
int ExtendCommand(void);

// ---- commands/fillet.cpp: Fillet, Chamfer and Split --------------------------

// Remembered settings: the fillet radius (0: a sharp corner) and Join flag,
// the two chamfer distances.
extern double FilletRadius;
extern int FilletJoin;
extern double ChamferDistance1, ChamferDistance2;
// The piece of the curve between the points nearest P and Q (in parameter
// order): 0 with the new piece, -1 when none results.
struct NK_CURVE;
int SubCurveBetweenPoints(void* curve, const double* P, const double* Q, NK_CURVE** piece);
// nk_split_faces's code when negative, else 0 with the pieces in *list.
int SplitFacesByObject(void* object, void* cutter, void** list);
// The curve (or spline) cut where the cutters meet it, at the curve points
// nearest the points and at the parameters: a new NK_LIST of the pieces
// (not owned), or null. A closed curve's piece across its seam starts at 0.
void* SplitCurveAtParams(void* object, void** cutters, int cutter_count, const double* points,
                         int point_count, const double* params, int param_count);
int FilletCommand(void);
int ChamferCommand(void);
int SplitCommand(void);

// ---- commands/construct.cpp: curve and surface construction commands ------------

// Remembered settings: Offset's distance and mode (0 through a point, 1 at
// the distance), Flowline's direction (0 U, 1 V, 2 Both), the radii of
// CircleTTR and ArcTTR.
extern double OffsetDistance;
extern int OffsetDistanceMode;
extern int FlowlineDirection;
extern double CircleTTRRadius, ArcTTRRadius;
int OffsetCommand(void);
int CircleTTRCommand(void);
int ArcTTRCommand(void);
int IntersectCrvCommand(void);
int SrfPointsCommand(void);
int EdgeSrfCommand(void);
int SrfSumCommand(void);
int ExtrudeCrvToPtCommand(void);
int OldSweepCommand(void);
// "Extrude": a curve swept along a line into a surface, or a face along a
// vector into a closed solid. The menu's queued word ("Curve", "face") is
// taken off the buffer first.
int ExtrudeCommand(void);

// ---- commands/blend.cpp: CurveBlend and ClosePoint ----------------------------
int CurveBlendCommand(void);
int ClosePointCommand(void);

// ---- commands/knots.cpp: InsertKnot --------------------------------------------
int InsertKnotCommand(void);

// ---- commands/pipe.cpp: Pipe ----------------------------------------------------
struct HR_Nurb;
struct NK_FACE;
// Pipe's remembered flags: planar end caps (initially on), inner and outer
// walls (initially off).
extern int PipeCap, PipeThick;
// The face swept by the begin circle (to the end circle when given) along
// the rail (a closed rail with one circle gives a closed tube), or null.
NK_FACE* MakePipeSurface(const CircleSpec* begin, const CircleSpec* end, const HR_Nurb* rail);
int PipeCommand(void);

// ---- commands/dir.cpp: Dir and Partials ------------------------------------------
// The length of Dir's arrows (initially 50), remembered.
extern double ArrowLength;
// The face of a shell whose normal Dir's preview shows while it asks for
// points; null otherwise.
extern void* DirShellFace;
// a + 2 arrows along each spline of the curve (at its ends and a between),
// along the unit tangent, reversed with flip; into the back buffer.
void DrawCurveArrows(void* curve, int a, double length, int flip, Viewport* vp);
int DirCommand(void);
int PartialsCommand(void);

// ---- commands/annotate.cpp: annotations and small test commands ------------

int AnnotateDotCommand(void);        // "AnnotateDot": a Point with a text dot
int AnnotateArrowCommand(void);      // "AnnotateArrow": a Point with an arrow
int AnnotateArrowheadCommand(void);  // "AnnotateArrowhead": an arrowhead at a curve end
int NktestCommand(void);             // "nktest": an edge's parameter-space point
int AngleCommand(void);              // "Angle": the angle between two lines
int TestMaxSpeedCommand(void);       // "TestMaxSpeed": 100 regens of the active view
int PcrvlenCommand(void);            // "pcrvlen": an edge's parameter-curve domain width
int TestRefitCommand(void);          // "TestRefit": a curve refitted within 0.05
int TestZClipCommand(void);          // "TestZClip": the near clip at the cursor
int TestFrameCommand(void);          // "TestFrame": the surface frame under the cursor

// ---- commands/attributes.cpp: render attributes of the selection -----------

int TextureCommand(void);  // "Texture": colour, shine, bitmaps and transparency

// ---- commands/freeform.cpp: InterpCrv, Curve and InterpCrvSrf -----------------

// Cubic curves through points (smooth_close: a run of more than three
// points ending on its first, within 1e-4, or 1e-10 for (u, v), becomes
// periodic without the repeated point): 1 with new arrays in out, 0 for
// fewer than two points or a failed interpolation.
int InterpolatePointsNurb(const double* points, int count, int smooth_close, HR_Nurb* out);
int InterpolatePoints2DNurb(const double* uv, int count, int smooth_close, HR_Nurb* out);
// Fixed storage of a control-point curve: the curve's arrays point into it.
enum { kControlPointRoom = 1000 };
struct ControlPointStorage {
    HR_Nurb nurb;
    double cv[3 * kControlPointRoom];
    double knot[kControlPointRoom + 2];  // a cubic of n points has n + 2 knots
};
// The points as control points: a line for two, a quadratic for three, else
// a cubic with uniform inner knots. 1, or 0 for fewer than two points or
// more than the storage holds.
int ControlPointNurb(const double* points, int count, ControlPointStorage* out);
// The same, with a closed run's nearly straight seam smoothed (one more
// point) when smooth_close is set.
int ClosedControlPointNurb(const double* points, int count, int smooth_close,
                           ControlPointStorage* out);
int InterpCrvCommand(void);
int CurveCommand(void);
int InterpCrvSrfCommand(void);

// ---- commands/conic.cpp: Conic, PConic, Helix, Spiral and TestHelix ----------

// The remembered turn counts of Helix and Spiral (1 at start-up).
extern double HelixTurns, SpiralTurns;
// The shape question of a conic from P0 to P2 with apex A: a typed rho or a
// point on the conic; a new kernel spline or null.
void* MakeConic(const double* P0, const double* A, const double* P2);
// The conic through Q (legs reversed to bring Q into their angle, the apex
// mirrored for a Q beyond the chord); null when Q lies outside the legs'
// parallelogram or the triangle is degenerate.
void* ConicThroughPoint(const double* P0, const double* A, const double* P2, const double* Q);
// A helix about an axis: parameter t in turns.
struct HelixRecord {
    double axis_start[3];
    double x[3], y[3], z[3];  // unit axes, y = z x x
    double pitch;             // axial advance per turn
    double r0;                // radius at t = 0
    double radius_per_turn;
    double angle_rate;        // radians per turn: 2 pi, or -2 pi for a negative count
};
// 0; -1 for a degenerate axis or start point; HR_ILLEGAL_INPUT (reported
// through HR_ReportError with the source "helix") for bad arguments.
int SetupHelix(const double* AxisStart, const double* AxisDirection, const double* StartPoint,
               double pitch, double turn_count, double r0, double r1, HelixRecord* helix);
// Point and (D not null) first derivative at t.
void EvalHelix(const HelixRecord* helix, double t, double* P, double* D);
// A cubic helix of turn_count turns wound around the rail (its height is
// the rail's arc length): 0 with nurb set (empty when the fit failed), or -1.
int FitHelixAroundCurve(const HR_Nurb* rail, double turn_count, double r0, double r1,
                        double tolerance, HR_Nurb* nurb);
int ConicCommand(void);
int PConicCommand(void);
int HelixCommand(void);
int SpiralCommand(void);
int TestHelixCommand(void);

// ---- commands/array.cpp: Align, Array, ArrayPolar and ArrayCurve ---------------

// Align's record: the source line S1-S2 lands on the target line T1-T2.
struct AlignSpec {
    double S1[3], S2[3], T1[3], T2[3];
    int32_t no_scale;       // 1: the objects keep their size
    double translation[3];  // T1 - S1
    double factor;          // |T2 - T1| / |S2 - S1|, or 1 with no_scale
    FrameMap rotation;      // about the axis through T1 normal to both lines
};
// Fills factor, translation and rotation from the four points: 1, or 0
// when a line has no length.
int PrepareAlign(AlignSpec* a);
// Scaled about S1, moved to T1 and turned onto the target (data: AlignSpec).
void AlignPoint(const double* P, double* out, void* data);
// ArrayCurve's map from the first path frame to a target frame: the planes
// (a, b, c, d) through the first frame's origin normal to its axes, then
// the target's axes and origin.
struct FrameMapSpec {
    double plane[3][4];
    double axis[3][3];
    double origin[3];
};
void FrameMapPoint(const double* P, double* out, void* data);
// The array counts, remembered until the program ends.
extern int ArrayCountX, ArrayCountY, ArrayCountZ;
extern int ArrayPolarCount;
extern double ArrayPolarAngle;  // degrees
extern int ArrayCurveCount;
int AlignCommand(void);
int ArrayCommand(void);
int ArrayPolarCommand(void);
int ArrayCurveCommand(void);

// ---- commands/text.cpp: Text from TrueType outlines ----------------------------

// The Text settings, kept until the program ends: the text (at most 400
// characters), height, extrusion depth, level (0 curves, 1 faces, 2 faces
// extruded) and output kind (0 splines, 1 meshes, 2 both).
extern char TextString[401];
extern double TextHeight, TextDepth;
extern int TextLevel, TextOutput;
// One piece of an outline in the world XY plane: a line from p[0] to p[1],
// or a quadratic with control point p[1] from p[0] to p[2].
struct GlyphSegment {
    int type;  // 1 line, 2 quadratic
    double p[3][2];
};
// A closed contour and the kernel objects later steps make of it (each
// owned by the contour until handed to the scene).
struct GlyphContour {
    GlyphSegment* segments;  // malloc'ed, grows by 1000
    int count, capacity;
    double start[2];
    int hole;     // 1: counter-clockwise, cut out of the outer face around it
    void* curve;  // the closed curve, or null
    void* face;   // the planar face (outer contours), or null
    void* shell;  // the extruded solid, or null
};
// A character's contours (grows by 100), its x offset in font units and code.
struct GlyphOutline {
    GlyphContour* contours;
    int count, capacity;
    double x_offset;
    int code;
};
// The native outline buffer (polygon headers, line and quadratic records,
// 16.16 points) into contours, x offset added and scaled to model units:
// 1, or 0 for a record that does not fit the buffer or memory running out.
int ParseGlyphOutline(const void* buffer, size_t size, double x_offset, double scale,
                      GlyphOutline* out);
// Hole flags by the sign of each contour's polygon area: 1.
int ClassifyGlyphContours(GlyphOutline* g);
void BuildGlyphCurves(GlyphOutline* g);
void BuildGlyphFaces(GlyphOutline* g);
void ExtrudeGlyphFaces(GlyphOutline* g, double depth);
// The most developed object of each contour to the scene (and meshed);
// the rest freed.
void AddGlyphObjects(GlyphOutline* g, int splines, int meshes);
void FreeGlyphOutline(GlyphOutline* g);
// The font dialog's hook: fills the Text fields, keeps the sample showing the
// text, and reads the fields back on OK.
uintptr_t AddTextDialogHook(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
int TextCommand(void);

// ---- commands/knots.cpp: InsertKnotSrf and SelSrfPoints ------------------------------
struct HR_NurbSrf;
// InsertKnotSrf's remembered direction (0 U, 1 V, 2 Both) and Symmetrical
// flag; SelSrfPoints' own direction.
extern int KnotDirection, KnotSymmetrical, PointRowDirection;
// A typed direction word: "u" or "v" exactly (any case) or a prefix of
// "Both": 1 with *direction set, else 0.
int MatchDirectionText(const char* typed, int* direction);
// "Direction=U", "Direction=V" or "Direction=Both".
const char* DirectionOptionText(int direction);
// Up to four curves (null ones skipped) drawn on the window with a cursor
// marker: the preview of iso-curve commands (data: a CurvePreview).
struct CurvePreview {
    void* curves[4];
    double cursor[3];
};
int DrawCurvePreview(Viewport* vp, void* data);
// A point on the face (mode 7) with the prompt, option words, typed-word
// callback and preview (data for both): GetPoint's result.
int GetPointOnFace(GETPOINT* gp, const char* prompt, void* face, const char* options,
                   GetPointHook words, GetPointDraw draw, void* data);
// The parameters mirrored about the middle of the face's (or surface's)
// domain.
void MirrorSurfaceParams(void* object, double u, double v, double* um, double* vm);
// The control-point column (u index) and row (v index) of largest basis
// value at (u, v).
void NearestCVRowCol(const HR_NurbSrf* surface, double u, double v, int* iu, int* iv);
int InsertKnotSrfCommand(void);
int SelSrfPointsCommand(void);

// ---- commands/pipe.cpp: ExtendSrfPt and ExtendSrf ------------------------------------
// The free face of a picked edge curve and the side of its surface's domain
// the pick lies on (1 u min, 2 u max, 3 v min, 4 v max, within 1e-6): 1, or 0.
int FindEdgeSide(void* edge, const double* pick, NK_FACE** face, int* side);
// The surface with every control-point row across the side continued past
// it, to P or each by B - A; one more control point across the side. 1 with
// the new surface (the caller frees it), 0.
int ExtendSurfaceToPoint(const HR_NurbSrf* surface, const double* P, int side, HR_NurbSrf* out);
int ExtendSurfaceByVector(const HR_NurbSrf* surface, const double* A, const double* B, int side,
                          HR_NurbSrf* out);
int ExtendSrfPtCommand(void);
int ExtendSrfCommand(void);

// ---- commands/blend.cpp: SrfBlend ------------------------------------------------------
struct NK_TEDGE;
struct NK_CURVE;
// The trimmed edge whose 3-D curve passes nearest P, or null.
NK_TEDGE* NearestEdgeOfFace(NK_FACE* face, const double* P);
// Where a parameter-space edge lies: constant u at u min 2, u max 3, else 1;
// constant v at v min 5, v max 6, else 4; 0 neither.
int EdgeSideOfSurface(NK_FACE* face, NK_CURVE* pedge);
// Both surfaces on [0, Lu] x [0, Lv], the larger lengths of the two.
void MatchSurfaceDomains(HR_NurbSrf* A, HR_NurbSrf* B);
// The quintic blend across the gap between A's and B's v-minimum edges
// (domains matched first): 1 with the new surface, 0.
int BuildBlendSurface(HR_NurbSrf* A, HR_NurbSrf* B, HR_NurbSrf* blend);
int SrfBlendCommand(void);

// ---- commands/construct.cpp: Flowline --------------------------------------------------
int FlowlineCommand(void);

// ---- sketch.cpp: sketched curves and depth-buffer sampling ----------------------------

struct Viewport;
// A stroke in one viewport (window points of two doubles, at least spacing
// pixels apart) into a new list: 1 with three points or more, else 0.
int SketchScreenStroke(List* out, double spacing, Viewport** vp);
// Corners picked in a viewport, then its depth buffer sampled every step
// pixels: nx x ny points (row after row, a heap array the caller frees;
// DBL_MAX three times where there is no depth). 0 on cancel, for a
// rectangle under 2 pixels, or without any depth there.
int PickDepthGrid(int step, Viewport** vp, double** points, int* nx, int* ny);
int CurveSketchCommand(void);     // "CurveSketch"
int ZBufferSketchCommand(void);   // "ZBufferSketch"
int ZBufferPointsCommand(void);   // "ZBufferPoints"
int ZBufferSrfCommand(void);      // "ZBufferSrf"
struct NK_FACE;
struct NK_CURVE;
// The 3-D curve on the face's surface through the parameter points (count
// pairs), closed or extended to the face's boundary at its start or end;
// null when it cannot be made.
NK_CURVE* SketchCurveOnSurface(const double* uv, int count, int closed, int extend_start,
                               int extend_end, NK_FACE* face);
int CurveSketchSrfCommand(void);  // "CurveSketchSrf"

// ---- src/nk/nk_oldmesh.cpp: the kernel's own tessellation of kernel objects ----------
struct NK_MESH;
// The kernel mesh of ob, refined to the chord-height ratio and the box
// diagonal times edge_factor, faces turned counter-clockwise on their
// surfaces, vertices numbered; null on failure.
void TessellateNkObject(void* ob, NK_MESH** mesh, double chord_height, double second_tol,
                        double edge_factor, int refine_count);
// Reverses every face that does not run counter-clockwise on its surface.
void OrientNkMeshFaces(NK_MESH* mesh);
// Points, unit vertex normals, (u, v) scaled to [0, 1] over each face's
// surface domain and triangles (new heap arrays); a vertex at a pole is
// copied for each further triangle using it; a face without normals is
// left out. 1, or 0 with every output empty.
int NkMeshToArrays(NK_MESH* mesh, int* point_count, double** points, double** normals,
                   double** u, double** v, int* face_count, int32_t** faces);
// The whole pipeline: 1, or 0 with every output empty.
int MeshNkObject(void* ob, int* point_count, double** points, double** normals, double** u,
                 double** v, int* face_count, int32_t** faces, double chord_height,
                 double second_tol, double edge_factor, int refine_count);
// MeshNkObject into a MeshArrays record (which takes points and faces),
// handing back normals, u and v, only u and v, or nothing: 1 or 0.
int MeshNkObjectToArrays(void* ob, MeshArrays* out, double** normals, double** u, double** v,
                         double chord_height, double second_tol, double edge_factor,
                         int refine_count);
int MeshNkObjectWithUV(void* ob, MeshArrays* out, double** u, double** v, double chord_height,
                       double second_tol, double edge_factor, int refine_count);
int MeshNkObjectPlain(void* ob, MeshArrays* out, double chord_height, double second_tol,
                      double edge_factor, int refine_count);
int OldMeshOptionsCommand(void);  // "oldmeshoptions": 0 on cancel
int OldmeshCommand(void);         // "oldmesh": a Mesh object per selected surface-like object
