// gi.h: the solid-modelling command layer ("Geometry Interface"): its
// command registration and bracket, the application services its commands
// use, object picking and filters, the help table, the object check and the
// diagnostic commands. Workers and services return 0 done, -1 failure, -2
// cancelled by the user; input services add 1 (Enter) and 3 (an option
// word chosen). Handlers return 1 when the command ran to its end, 0 after
// "*Cancel*".
#pragma once
#include <cstdint>
#include <cstdio>

struct HR_Nurb;

// ---- command frame (gi_cmd) ---------------------------------------------------

// Registers the layer's 107 commands, each under its name and under "km"
// followed by the name: 214 registrations, none transparent. Called first
// by the application's command table, so its own commands of the same name
// win.
void GI_RegisterCommands(void);
// Number of entries of the command list and the name of entry i (null out
// of range), in registration order.
int GI_CommandCount(void);
const char* GI_CommandName(int i);

// The bracket of every command: the begin call saves the toolkit's
// floating-point and math-library error counts, the end call reports by how
// much they grew, clears every highlight and updates the display when
// something was highlighted.
void GI_BeginCommand(void);
void GI_EndCommand(void);

// One console line: the formatted text and a line end. 0; -1 for a null
// format or a text of more than 1022 characters (nothing printed).
int GI_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Delete-input mode: 0 keep the inputs, 1 delete them, 2 ask each time.
// With ask non-zero and mode 2 the yes/no box "Delete input objects?" (No
// the default) decides; otherwise the mode itself is the answer.
int GI_AskDeleteInput(int ask);
int GI_SetDeleteInputMode(int mode);  // 0, 1 or 2 (else unchanged); the previous mode
int GI_GetFitTolPrompt(void);
int GI_SetFitTolPrompt(int flag);     // the previous flag
// "First" .. "Tenth" for 0 .. 9, "Next" from 10; below 0 counts as 0.
const char* GI_OrdinalWord(int index);

// ---- application services (gi_app) ---------------------------------------------

// The attribute record of added objects; this system keeps none.
struct GiAttributes {
    int unused;
};

// Closes a file of the dialogs below: 0, or -1. A saved file is written
// through a temporary, put in place of the chosen file only here; a failure
// prints "Unable to write file \"%s\". <reason>; the old file is kept."
// (the reason alone when there was none)
// and leaves the old file as it was.
int GI_CloseFile(FILE** file);
// Closes a saved file without putting it in place (a write given up).
void GI_DiscardFile(FILE** file);
// File dialogs with a 500-character path buffer: 0 with the open file (and
// the path into path when given), -2 cancelled, -1 no file address or the
// file cannot be opened ("Unable to open file \"%s\".\n").
int GI_SaveFileDialog(const char* title, const char* initial, const char* ext, int binary,
                      char* path, FILE** file);
int GI_OpenFileDialog(const char* title, const char* initial, const char* ext, int binary,
                      char* path, FILE** file);
// The save dialog's file name into path (500 characters) without opening
// it, so the caller can check it first: 0, -2 cancelled.
int GI_SaveFileName(const char* title, const char* initial, const char* ext, char* path);
// Yes/no box; mode -1 adds Cancel (-2, answer untouched); in mode 1 the
// default button follows *answer. 0 with *answer 1 (Yes) or 0 (No).
int GI_YesNo(const char* text, int mode, int* answer);

// A typed option word: 0 with its index; Enter: enter mode 1 gives 0 with
// the index unchanged, -1 gives 1 with index -1; -2 cancel or no words.
int GI_ChooseOption(const char* prompt, int count, const char* const* words, int enter_mode,
                    int* index);
// Bound kinds: lower 1 >=, 2 >; upper 1 <=, 2 <; other values no bound.
// default_mode 1 shows *value as the default and Enter keeps it. A value out
// of bounds is refused with a message and asked again; 0 with the value,
// -2 on cancel or a typed word that is not a number.
int GI_GetNumber(const char* prompt, int lower_kind, double lower, int upper_kind, double upper,
                 int nonzero, int integer, int default_mode, double* value);
int GI_GetDistance(const char* prompt, const double* base, int lower_kind, double lower,
                   int upper_kind, double upper, int nonzero, int default_mode, double* value);
// options (in and out, room for 64 characters): the chosen word replaces it
// and 3 is returned. 1 Enter (default mode not 1), -2 otherwise.
int GI_GetDistanceWithOptions(const char* prompt, const double* base, int lower_kind,
                              double lower, int upper_kind, double upper, int nonzero,
                              int default_mode, char* options, double* value);

// Points. Enter mode -1 allows Enter (result 1); 0 and 1 do not.
int GI_GetPoint(const char* prompt, const double* base, int enter_mode, double* point,
                void** object, double* param);
// Points until Enter: 0 with a new array of *count points (caller frees).
int GI_GetPoints(const char* prompt, int* count, double** points);
int GI_GetDirection(const char* prompt, const double* base, const void* unused, int enter_mode,
                    double* direction);
// A point on a curve, trimmed edge or face (one-item containers reduced):
// param gets t, or (u, v) on a face. options as for distances.
int GI_GetPointOnObject(const char* prompt, void* object, double* param, char* options,
                        double* point);
int GI_PickPointOnObject(const char* prompt, void* object, double* param, double* point);
// Defined with the kernel bridge (src/nk/nkbez.h): the end of the curve
// nearer to the point, the start on a tie.
int GI_NearestCurveEnd(void* crv, const double* P, double* t, double* E);
int GI_GetCPlane(double* origin, double* x_axis, double* y_axis, double* normal);
int GI_GetCPlaneNormal(double* normal);
int GI_GetViewFrame(double* target, double* x_axis, double* y_axis, double* to_viewer);

// Scene objects. The add services take over the kernel objects.
int GI_AddObject(void* object);
int GI_AddObjectAndUpdate(void** object, GiAttributes* attributes);
int GI_AddAllObjects(int* count, void** objects);
int GI_AddObjects(int count, void** objects);
// A line between two points; -1 when their squared distance is at most 5
// times the kernel's distance tolerance.
int GI_AddLine(const double* p0, const double* p1);
int GI_DeleteObject(void** object);
int GI_DeleteObjectAndRedraw(void** object);
int GI_DeleteObjects(int count, void** objects);
int GI_DeleteInputObject(void** object);
int GI_DeleteInputObjects(int count, void** objects);
int GI_HighlightObject(void* object);    // -1 for null
int GI_UnhighlightObject(void* object);  // 0, -1 for null
int GI_HighlightObjects(int count, void** objects);
int GI_UnhighlightObjects(int count, void** objects);
// 1 to 1000 picks until Enter: 0 with a new array (caller frees), -2 else.
int GI_PickObjects(const char* prompt, int kind, int* count, void*** objects);
int GI_GetAttributes(void* object, GiAttributes* attributes);

// Replaces text by its word n (from 0), at most 63 characters; beyond the
// last word the text becomes empty.
void GI_NthWord(char* text, int n);
int GI_ClearText(void* object, char* text);

// The point input with options: 0 with the point, 1 Enter (enter mode -1),
// 3 an option (the option text becomes the chosen word), -2 cancel, -1 bad
// arguments. ("conic", "cloft", "fcone", "ffp" and "testcp" ask through it.)
int GI_GetPointWithOptions(const char* prompt, char* options, const double* base, int enter_mode,
                           double* point, void* unused1, void* unused2);

// Services this system leaves unconnected: each answers at once.
int GI_ChooseAmongObjects(int count, int min, int max, void** objects, int* chosen);  // -1
int GI_ChooseOneObject(int* index, void** objects);  // *index -1; -1
void GI_DrawTempLine(const double* p0, const double* p1, int color, int flag);
int GI_DrawTempPoint(const double* point, int color, int flag);  // 0
void GI_ShowSampledPoint(int kind, const void* point);
// -1 when the direction is null or has no length, else 0; draws nothing.
int GI_DrawArrow(int color, const double* point, const double* direction, int reverse);

// ---- picking and filters (gi_pick) -----------------------------------------------

// 1 when the kernel object passes the condition mask (bits by class; 0
// passes everything, bit 31 refuses owned objects), else 0.
int FilterNKObject(uint32_t mask, void* object);
// 1 when a spline, curve or trimmed edge is straight within
// max(tolerance, 1e-6), else 0.
int GI_IsLinear(void* object, double tolerance);
int GI_PickFacePoint(const char* prompt, const void* unused, double* point, void** face,
                     double* uv);
// Draws count direction arrows along a curve-like object (or each child).
int GI_ShowCurveDirection(void* object, int reverse, int count);

// Points of a lofted curve: room for max points in one block with the record.
struct GiPointList {
    int min, max, count;
    double (*points)[3];
};
int GI_NewPointList(int min, int max, GiPointList** list);
int GI_FreePointList(GiPointList** list);
int GI_PickPointList(GiPointList* list);

// Shape curves of lofts, ruled surfaces and sweeps; the per-entry arrays
// live in one block with the record.
struct GiShapeCurveList {
    int min, max, count;
    void** curves;             // one kernel curve per entry, null for a point entry
    int start_is_point, end_is_point;
    double (*ends)[2][3];      // start and end of each entry in its chosen direction
    int* reversed;
    int* closed;
    double* seam;              // chosen start parameter of a closed curve
    double smooth_tol;         // 0 when none was chosen
    const char* noun;          // in prompts; "curve" when null
    // switches set by the caller
    int allow_mixed, refuse_closed, refuse_open, no_points;
    int no_kink_align, no_smooth, no_orientation, no_compatible;
};
int GI_NewShapeCurveList(int min, int max, GiShapeCurveList** list);
int GI_FreeShapeCurveList(GiShapeCurveList** list);
int GI_PickShapeCurves(GiShapeCurveList* list);

// Input of GI_ProcessNurbList.
struct GiNurbListInput {
    int count;
    HR_Nurb** apNurb;
    int align_kinks;
    int mode;           // 0 no common form, 1 or 2 common fit, 3 knot compatibility
    double compat_tol;
    double smooth_tol;
    double kink_cos;
    int start_is_point, end_is_point;
    double start[3], end[3];
};
int GI_ShapeCurvesToNurbList(GiShapeCurveList* list, GiNurbListInput* input);
int GI_ProcessNurbList(GiNurbListInput* input);

// ---- help (gi_help) ------------------------------------------------------------

struct GiHelpEntry {
    const char* name;
    const char* description;
    const char* category;
};
// Prints the help table to file, or to the console (without the "DEBUG"
// categories) when file is null; sorts the table on first use.
void GI_PrintHelp(FILE* file);
int GI_HelpCommand(void);       // "help"
int GI_WriteHelpCommand(void);  // "writehelp"

// ---- object check and dump (gi_check) -----------------------------------------

// 0 valid, -1 when errors were printed.
int GI_CheckObject(void* object);
// 0 valid (or only an ignored message), 1 after printing the error tree.
int GI_DumpCheck(void* object, int indent, const char* label, int index);

// ---- diagnostic commands (gi_diag) ---------------------------------------------

int GI_Explode(void);             // "explode"
int GI_PrintObject(void);         // "print"
int GI_CheckObjectCommand(void);  // "check"
int GI_TestFilter(void);          // "testfilter"
// Their work on one picked object, without the pick and the bracket.
int GI_ExplodeObject(void* object);                // 1 exploded, 0 not a container
void GI_PrintObjectAmount(void* object, int amount);
void GI_TestFilterObject(void* object);

// ---- gi_bool.cpp: boolean operations and their driver ----------------------------
// An operation on two scene objects: the result object into *result. Codes:
// 0 the kernel boolean made it; 1 no intersection, the second inside the
// first; 2 (union, intersection) the first inside the second; -1 NULL
// result address; -2 NULL operand; -3 equal operands; -4 / -5 first /
// second not a shell; -6 kernel error; -7 union, intersection: apart,
// difference, trim: first inside second; -8 union, intersection: no result,
// difference, trim: apart; -9 difference, trim: no result; -99 the result
// failed the kernel's check (freed).
typedef int (*GiBoolOp)(void* first, void* second, void** result);
int GI_ShellUnion(void* first, void* second, void** result);
int GI_ShellIntersection(void* first, void* second, void** result);
int GI_ShellDifference(void* first, void* second, void** result);  // first minus second
int GI_ShellTrim(void* first, void* second, void** result);        // first trimmed by second
// Picks two different solids with the prompts, runs op, deletes the flagged
// operands and adds the result: 0; -1 after the failure message (no result,
// or a part with a cavity); else the object input's non-zero result.
int GI_BooleanDriver(const char* first, const char* second, const char* failure, GiBoolOp op,
                     int del1, int del2);

// ---- mass properties (gi_mass) -----------------------------------------------------
struct NK_PART; struct NK_SHELL; struct NK_FACE; struct NK_BOUNDARY; struct NK_SURFACE;
// Integration routines answer 0 when the accuracy test was met, 1 when not
// (the values are still returned), 2 on failure. Absolute tolerances are
// shared out over the children of each level; relative ones pass down.
// The integrand gets the surface point S and its partials Su, Sv.
typedef void (*GiIntegrand)(const double* S, const double* Su, const double* Sv, void* data,
                            double* out);
// 1 when every component's error is at most its absolute tolerance or at
// most |value| times its relative tolerance, else 0.
int GI_AccuracyMet(int n, const double* value, const double* err, const double* abs_tol,
                   const double* rel_tol);
// n (1 to 7) components; errors add as absolute values. flip: a face whose
// normal is flipped negates its values.
int GI_IntegratePartN(NK_PART* part, GiIntegrand f, void* data, int n, const double* abs_tol,
                      const double* rel_tol, int flip, double* value, double* err);
int GI_IntegrateShellN(NK_SHELL* sh, GiIntegrand f, void* data, int n, const double* abs_tol,
                       const double* rel_tol, int flip, double* value, double* err);
int GI_IntegrateFaceN(NK_FACE* face, GiIntegrand f, void* data, int n, const double* abs_tol,
                      const double* rel_tol, int flip, double* value, double* err);
// A domain-rectangle loop over the surface's knot rectangles (negated when
// clockwise); any other loop by strips in u reaching from the least u of
// its face's loops to each span, within single knot rectangles.
int GI_IntegrateLoopN(NK_BOUNDARY* bnd, GiIntegrand f, void* data, int n, const double* abs_tol,
                      const double* rel_tol, double* value, double* err);
int GI_IntegrateSurfaceN(NK_SURFACE* srf, GiIntegrand f, void* data, int n, const double* abs_tol,
                         const double* rel_tol, double* value, double* err);
int GI_IntegrateShell(NK_SHELL* sh, GiIntegrand f, void* data, double abs_tol, double rel_tol,
                      int flip, double* value, double* err);
int GI_IntegrateFace(NK_FACE* face, GiIntegrand f, void* data, double abs_tol, double rel_tol,
                     int flip, double* value, double* err);
int GI_IntegrateLoop(NK_BOUNDARY* bnd, GiIntegrand f, void* data, double abs_tol, double rel_tol,
                     double* value, double* err);
int GI_IntegrateSurface(NK_SURFACE* srf, GiIntegrand f, void* data, double abs_tol,
                        double rel_tol, double* value, double* err);
// Romberg integration of the scalar f(point, data) over the box [lo, hi] of
// ndim (1 to 4) dimensions: 0 converged, 1 not (the last estimate is still
// returned), 2 when f cannot be integrated (not finite, or the arguments).
int GI_Romberg2D(double (*f)(const double* x, void* data), void* data, const double* lo,
                 const double* hi, int ndim, double abs_tol, double rel_tol, int max_levels,
                 double* result, double* err);
int GI_FaceArea(NK_FACE* face, double abs_tol, double rel_tol, double* area, double* err);
int GI_ShellArea(NK_SHELL* sh, double abs_tol, double rel_tol, double* area, double* err);
// Moment sums m (three first moments about R and the volume sum) with their
// errors e: centroid, volume |m3| / 3 and errors (three centroid
// components, then the volume). 0; 1 when the volume is 0.
int GI_MomentsToCentroid(const double* m, const double* R, const double* e, double* centroid,
                         double* volume, double* errors);
// Volume and centroid of the closed shell of part, in up to two passes
// whose tolerances come from the box and then from the first estimate: 0
// when the centroid error is at most accuracy, 1 when not, 2 on failure.
// The errors cover the integration's and the strips where neighbouring
// faces' trims stray from each other.
int GI_VolumeCentroid(NK_PART* part, double accuracy, double* centroid, double* volume,
                      double* centroid_err, double* volume_err);
// The volume of the closed shell sh alone (its ring links are set aside
// while it is measured) by GI_VolumeCentroid: its code, 2 on failure.
int GI_ShellVolume(NK_SHELL* sh, double accuracy, double* volume);
// The signed volume of the closed shell sh (positive with outward normals)
// to within abs_tol, by Gauss rules of low order first and the strips of
// a column summed as the rectangles they cover: a measure for comparing
// volumes to a loose tolerance, several times cheaper than GI_ShellVolume
// on faces cut along traced curves. 0 with *volume and *err (the
// integration's error estimate) when the estimate is within abs_tol, 1
// when not (both still set), 2 on failure. area, when given: the shell's
// area at the same points, to no set accuracy. quick false: the full rules
// of GI_ShellVolume instead, for a second opinion where a quick figure
// disagrees.
int GI_ShellVolumeWithin(NK_SHELL* sh, double abs_tol, double* volume, double* err,
                         double* area = nullptr, bool quick = true);
// 1 when ob is a face or shell that bounds a solid: it has faces, and every
// trimmed edge that carries a 3-D curve has a twin (an edge along a pole
// carries none), the test the kernel's capping and booleans make; else 0.
// Every command and pick filter that asks whether an object is closed asks
// this, whatever the shell's stored outer flag says.
int GI_IsClosedSolid(void* ob);

struct NK_CURVE;
// gi_measure.cpp: the curves "cob" collects: count of capacity (50 at
// first, doubled when full) in a heap array the caller frees with them.
struct GiCurveCollector {
    int count, capacity;
    NK_CURVE** curves;
};
// Appends copies of the 3-D curves of the unmated trimmed edges under ob:
// 0, -1 when memory ran out.
int GI_CollectNakedEdgeCurves(GiCurveCollector* collector, void* ob);
// "measure" (mode 1) or "divide" (0): 0 done (also when no points could be
// placed), -1 when the curve cannot be converted, else the code of the pick
// or prompt.
int GI_MeasureOrDivide(int mode);

// gi_ssx.cpp: the surface-surface intersection of A and B as a new header
// (NULL when it failed, after the debug-info line); the second ring of
// trimmed-edge lists spliced behind the first and cleared.
struct NK_XSS_HEADER; struct NK_TEDL;
NK_XSS_HEADER* GI_IntersectSurfaces(NK_SURFACE* A, NK_SURFACE* B, double accuracy, double ftol);
void GI_AppendTedlRing(NK_TEDL** first, NK_TEDL** second);

// ---- gi_solid.cpp: commands that copy or replace whole objects --------------------
// Prints "*Cancel*", closes the bracket: 0, the handler's result.
int GI_CancelCommand(void);
// Ends a handler by its worker's code: 0 closes the bracket and returns 1,
// any other prints "*Cancel*" and returns 0.
int GI_FinishCommand(int rc);
// One object through a fresh request (prompt null: the default; kind and
// filter mask as for GETOBJ); the drawn point nearest the click into point
// when given. 0, or the input's result (-1 when nothing was picked).
int GI_PickOne(const char* prompt, int kind, uint32_t mask, void** object, double* point);
// Deletes the scene object old_object and adds new_object (taken over) in
// its place: 0; -1 when the old one is not a whole scene object (the scene
// unchanged, new_object freed).
int GI_ReplaceObject(void* old_object, void* new_object);
// The scaled copy of one pick (a trimmed edge or loop becomes a curve),
// re-oriented by kind when mirror is set: 0; 1 the transform failed (the
// unchanged copy in *out); -1 no copy.
int GI_ScaleCopy(void* object, const double* M, int mirror, void** out);
// A face offset along its visible normal: 0 with the face in *out; -1 NULL
// out, -2 NULL face, -3 distance 0, -4 the face has a crease, -5 no copy,
// -6 the offset failed, -7 the offset has a crease, -99 it failed the check.
int GI_OffsetFace(void* face, double distance, void** out);
// Faces joined into one shell where their edges meet (tried turned over
// too); the faces taken leave the array, which is compacted. The number of
// faces of *shell, or 0 (no shell) when fewer than two joined.
int GI_JoinOffsetFaces(int count, void** faces, void** shell);

// ---- gi_trim.cpp: trimming by the pick -----------------------------------------------
// Splits object by cutter and drops the piece nearest the pick point: 0 with
// the remaining pieces in *result (a new NK_LIST); else a non-zero code and
// no result (-3 when the cutter cuts nothing off).
int qzr_trim(void* object, void* cutter, const double* pick, void** result);

// ---- gi_edge.cpp: edge commands ----------------------------------------------------
struct NK_TEDGE;
// The walk of "enaked" (mode 0), "eshow" (1) and "ebroken" (2): highlights
// the edges of object that qualify. 1.
int GI_HighlightEdges(int mode, void* object);
// The split parameters of the point P of edge te (the twin's parameter
// negated when it has none), with the check that P lies within ten
// distance tolerances of the edge (else the four-line message): 0, -1.
int GI_SplitEdgeParams(NK_TEDGE* te, const double* P, double* t, double* tp, double* tq);

// ---- gi_srfmerge.cpp: merging two surfaces, extending a face ------------------------
// Makes both parameter directions of the surface clamped.
void GI_ClampSurface(NK_SURFACE* srf);
// Raises the lower degree of *A, *B in direction dir (0 u, 1 v) to the
// higher one, one step at a time.
void GI_MatchDegree(NK_SURFACE** A, NK_SURFACE** B, int dir);
void GI_MatchRational(NK_SURFACE* A, NK_SURFACE* B);
void GI_MatchDomainAlongSide(NK_SURFACE* A, NK_SURFACE* B, int side);
void GI_MatchAlongSide(NK_SURFACE** A, NK_SURFACE** B, int side);
// 1 when the control points along sideA of A and sideB of B coincide in
// order within tol, else 0.
int GI_SidesCoincide(NK_SURFACE* A, int sideA, NK_SURFACE* B, int sideB, double tol);
// The side of the face's surface that a trimmed edge runs along (1 v min,
// 2 u max, 3 v max, 4 u min); 0 when it cannot be found.
int GI_EdgeSide(NK_TEDGE* te);


// ---- gi_fillet.cpp: the rolling-ball fillet prompt and crease test ------------------
// Asks the fillet radius (kept for the session, shared by "fltf" and
// "flte") with the options Trim, Extend (when offered), Tolerance,
// Angletolerance and "?"; the tolerances start at the kernel's and are
// changed only in the caller's copies. 0 with the radius; otherwise the
// input's code (-2 cancel, 1 Enter without a default).
int GI_GetFilletOptions(int count, int trim_offered, int extend_offered, double* radius,
                        int* trim, int* extend, double* fit_tol, double* ang_tol);
// The continuity code of a trimmed edge with its twin (nk_te_gcon: -1
// unknown, 0 crease, 1 or more smooth), worked out anew when `fresh` is set;
// the codes cached in the edge and its twin are left as they were, so asking
// changes no object of the scene.
int GI_EdgeContinuity(NK_TEDGE* te, int fresh);
// 1 when the trimmed edge lies on a crease between two faces (its continuity
// code computed anew), with *edge then the twin carrying the 3D curve; else 0.
int GI_IsCreaseEdge(NK_TEDGE** edge);

// ---- gi_railfit.cpp: rail fitting of blend surfaces --------------------------------
// A blend between two rails (2D curves in the parameter spaces of srf_a and
// srf_b), tangent to both surfaces: cubic across (one span) by cubic along,
// made of one Bezier patch per rail piece; the rails are halved together
// until each piece is within tol of its cubic Hermite segment (at most 512
// pieces). flag_a / flag_b turn the cross direction at that rail. angle is
// not used. A new surface, or null.
NK_SURFACE* GI_FitRailBlend(void* srf_a, void* srf_b, void* rail_a, void* rail_b, int flag_a,
                            int flag_b, double tol, double angle);
// The same from a free 3D curve to a rail on srf, tangent to srf only:
// quadratic across by cubic along.
NK_SURFACE* GI_FitCurveRailBlend(void* curve, void* srf, void* rail, int flag, double tol,
                                 double angle);

// ---- gi_loft.cpp: ruled and lofted objects ------------------------------------------
// Takes word i out of an option list of *count words: 0, -1 out of range.
int GI_RemoveOptionWord(const char** words, int* count, int i);
// The driver of "rule" (mode 0), "loft" (3) and "cloft" (13): 0 done; else
// the input's, a prompt's or the build's code.
int GI_RuleOrLoft(int mode);
// The cubic through the points (closed 0 open, 1 kinked, 2 periodic;
// methods 0 tight, 1 straight, 2 loose, 3 the direction): 0 with a new
// spline in *object, -1 when none results.
int GI_LoftPointsToCurve(GiPointList* points, int closed, double tension, int start_method,
                         const double* start_dir, int end_method, const double* end_dir,
                         void** object);
// The ruled (mode 0) or lofted (3) surface through the shape curves: 0 with
// a new surface in *object, -1 when none results.
int GI_LoftCurvesToSurface(GiShapeCurveList* list, int mode, int closed, double tension,
                           int start_method, int end_method, void** object);

// ---- gi_sweep.cpp: one-rail and two-rail sweeps ---------------------------------------
struct HR_NurbTree;
// "sweep1" (n 1) and "sweep2" (n 2): 0 ok; -1 for another n and failures
// after picking; otherwise the failing pick's code.
int GI_Sweep(int n);
// The sweeping options (each offered once; null outputs are not offered):
// 0, or the option input's code.
int GI_SweepOptions(int shape_count, double* tolerance, double* tenacity, int* style,
                    int* blend);
// The rail parameter nearest each shape's start (side -1) or end (+1) into
// p; a closed rail's seam moves to the first shape (its tree rebuilt). 0
// or a toolkit code.
int GI_SweepShapeParameters(HR_Nurb* rail, HR_NurbTree** tree, int closed, double tol, int side,
                            int count, HR_Nurb* const* shapes, double* p);
// Section callback of the two-rail sweep: edges is the record of the two
// rails' trimmed edges (either null) with a tolerance; the section's inner
// control points move so that its end legs lie in the faces' tangent planes.
void GI_SweepEdgeTangency(void* edges, double a, double b, HR_Nurb* section);

// ---- gi_extrude.cpp: extrusions, revolutions, cones and corner-point faces ----------
struct NK_SPLINE;
// A point input with options, as GI_GetPointWithOptions.
typedef int (*GiPointInput)(const char* prompt, char* options, const double* base,
                            int enter_mode, double* point, void* unused1, void* unused2);
// The surface itself when it is tangent-continuous, else the one-face shell
// made of it (taken over); null for null.
void* GI_SurfaceResult(NK_SURFACE* srf);
// The profile (made counter-clockwise about the direction when closed)
// swept t along the unit direction, the other way for t < 0; or null.
NK_SURFACE* GI_ExtrudeProfile(NK_SPLINE* profile, const double* direction, double t);
// The profile turned about the axis from A to B between the angles (in
// degrees); reversed first when its part farthest from the axis runs
// against the axis. tol > 0 fits the arcs. Null for a zero axis.
NK_SURFACE* GI_RevolveProfile(NK_SPLINE* bs, const double* A, const double* B, double start,
                              double end, double tol);
// "fcone" after its pick: the apex through input, the two parameters, the
// cone added. 0, -1 on any failure.
int GI_ConeFromCurve(void* curve, GiPointInput input);
// The face of "ffp" from P0 .. P3 (kind 0), the triangle P0 P1 P2 (kind 1,
// a trimmed face) or the parallelogram on P0 P1 P2 (kind 2): new, or null.
void* GI_CornerPointFace(const double (*P)[3], int kind);
// "ffp" after its bracket: the corners through input, the face added. 0,
// -1 on any failure.
int GI_FaceFromPoints(GiPointInput input);

// ---- gi_patch.cpp: patch fitting and its settings -----------------------------------
// The patch settings: they last for the process and are shared by "patch",
// "srfcloud" and "corner".
struct PatchFitSettings {
    int total_points;        // fit points sampled over all picks (3 to 600)
    int spans_u, spans_v;    // spans of the fitted surface (1 to 40)
    int show_points;         // pass each sample to GI_ShowSampledPoint
    int auto_trim;           // trim the fit to the loop of the picks
    double point_weight, normal_weight;
    double tension, rigidity, antitwist;
    int exact_points;        // edge end samples interpolated
    int exact_normals;       // and their normals
};
extern PatchFitSettings PatchSettings;
// The surface fitted to samples of count curves and trimmed edges: 0, the
// fit's negative code, -1 when allocation or the surface failed. *srf: in,
// the starting surface whose parameters the samples take (borrowed) or
// null; out, the new surface (also after a failed fit).
int GI_FitPatchSurface(NK_SURFACE** srf, int count, void** objects);
// The surface (taken over, *srf cleared) made a face and cut by the
// boundary: the first piece with one loop, else the uncut face, into
// *result (null when the cut failed). nk_cut_faces's code.
int GI_TrimPatchSurface(NK_SURFACE** srf, void* boundary, void** result);
// A new NK_LIST (members not owned) of the picks that chain into a closed
// loop from the first one: 0; -1 and null when they do not close.
int GI_ChainPatchBoundary(int count, void** objects, void** list);
// (u, v) of n points P and m points Q on the best-fit plane of P, centred
// on the mean of all, u along the main direction D projected: 0; -1 when
// the points have no plane.
int GI_PatchPlaneParams(int n, const double* P, int m, const double* Q, const double* D,
                        double* uvP, double* uvQ);
// The flat bicubic start of the fit over the box of n (u, v), widened by a
// tenth on each side, with the settings' spans; null when the box has no
// width in u or v (points along a line).
NK_SURFACE* GI_PatchGrid(int n, const double* uv);
// The prompts "Surface Spans in u" and "Surface Spans in v".
void GI_AskPatchSpans(void);
// The menu of the option "Parameters" of "patch".
void GI_PatchParameterMenu(void);

// ---- gi_srfcloud.cpp: surface through a point cloud -----------------------------------
// The surface fitted to count points (parameters on start, or on their
// best-fit plane with u along x): the fit's code (0 with *out), -1 when the
// points give no surface.
int GI_FitPointCloud(int count, const double* points, NK_SURFACE* start, NK_SURFACE** out);

// ---- gi_ffc.cpp: faces from boundary curves ------------------------------------------
struct NK_SPLINE;
// The surface (u across from c1 to c2, v along) between two curves; a flag
// of 1 runs c1 from its end to its start. 0; -1 NULL argument; -2 no
// domain, end or surface; -99 the result failed the kernel's check.
int GI_FaceFrom2Curves(int flag, void* c1, void* c2, void** out);
// The four-sided surface of four curves that chain into a loop (any order
// and directions): 0; -1 NULL out; -2 a NULL curve, an end that cannot be
// evaluated or a gap over the intersection tolerance; -3 no surface.
int GI_FaceFrom4Curves(int flag, void* c1, void* c2, void* c3, void* c4, void** out);
// The spanning surface of two curves, splines or trimmed edges (an edge's
// side leaves its face tangentially); rev1 runs c1 backwards, end2 is the
// end of c2 that meets c1's far end. A new surface or NULL.
NK_SURFACE* GI_SurfaceBetweenCurves(void* c1, void* c2, int rev1, int end2);
// The ruled surface between the splines (reversed as flagged, mapped onto
// [0, 1], made compatible; they are changed), or NULL.
NK_SURFACE* GI_RuledBetweenSplines(NK_SPLINE* A, int revA, NK_SPLINE* B, int revB);
NK_SURFACE* GI_RailSurfaceCurveEdge(NK_SPLINE* bs, int rev, NK_CURVE* pedge, int rev_edge,
                                    NK_SURFACE* srf, double tol, double angle);
NK_SURFACE* GI_RailSurfaceEdgeEdge(NK_CURVE* pA, int revA, NK_SURFACE* sA, NK_CURVE* pB, int revB,
                                   NK_SURFACE* sB, double tol, double angle);
// P near the start of crv (squared tolerance): P becomes the end, 0; near
// the end: P becomes the start, 1; else -1.
int GI_MatchCurveEnd(double* P, void* crv, double tol2);
// 1 the curves run the same way, 0 opposite, 2 undecided, -1 failure.
int GI_CurvesSameDirection(void* A, void* B);
// Every control point of S1 becomes a weighted sum of the four nets'
// points: the two outer rows and columns on each side from the net
// spanning that side, the inner points averaged.
void GI_BlendNets(NK_SURFACE* S1, NK_SURFACE* S2, NK_SURFACE* S3, NK_SURFACE* S4);

// ---- gi_crvcons.cpp: curve construction commands ---------------------------------
struct NK_SPLINE;
// The point input with options, as GI_GetPointWithOptions takes it.
typedef int (*GiPointWithOptionsFn)(const char* prompt, char* options, const double* base,
                                    int enter_mode, double* point, void* unused1,
                                    void* unused2);
// Converts a toolkit curve to a spline and adds it; the curve's arrays are
// freed either way. 0, -1.
int GI_AddNurb(HR_Nurb* nurb);
// The frame of a torus helix: A toward the start, E up (made perpendicular
// to A), L = E x A. 0; -1 after the message of the failing step.
int GI_TorusHelixFrame(const double* C, const double* S, const double* Up, double* A, double* L,
                       double* E);
// "conic" after the bracket, with ask as its shoulder-point input: 0 added,
// -1 failed (after the four explaining lines when no conic came), -2 cancel.
int GI_ConicWorker(GiPointWithOptionsFn ask);
// The Bezier of "bez" on n picked points (pts is changed for 3 and 4
// points): 0 with *bs; -1 after "You must pick 2 to 20 points." or when no
// spline came.
int GI_BezierFromPoints(int n, double* pts, NK_SPLINE** bs);
// The four cubics of "cbf" from P0 to P1 leaving along the chord projected
// into each tangent plane, in both senses: 0 with four curves, -1 none.
int GI_FaceBlendCurves(const double* P0, const double* N0, const double* P1, const double* N1,
                       NK_CURVE** curves);

// ---- gi_crvtan.cpp: tangent, closest-point and extension commands ---------------
// The lines from P to the points of the planar curve whose tangents pass
// through P (at most 16, into lines): their number, 0 when none or the
// curve is not planar.
int GI_TangentLinesFromPoint(NK_CURVE* crv, const double* P, NK_CURVE** lines);
// The extension piece of "cxtnd" by shape (0 "Arc", 1 "Smooth", 2 "Line")
// at the start (side 0) or end (1): the kernel's code, *piece null when none.
int GI_ExtendCurveBy(void* crv, int shape, double length, int side, NK_SPLINE** piece);

// ---- gi_crvedit.cpp: curve blends and curve edits --------------------------------
// One end of a "blndc" blend: its point and 0 or 2 candidate directions.
struct GiBlendEnd {
    double P[3];
    int count;
    double dir[2][3];
};
// The blends between the two ends (a line, two quadratics or up to four
// cubics, as the ends have directions): their number in curves (room 4).
int GI_BlendCurves(const GiBlendEnd* ends, NK_CURVE** curves);
// The two arcs of the circle of radius r tangent to coplanar A and B (plane
// normal N) near the picks: 0 with both arcs, -1 none.
int GI_CircleFilletArcs(NK_CURVE* A, NK_CURVE* B, const double* N, double r, const double* PA,
                        const double* PB, NK_CURVE** arcs);
// A new copy of curve C with the stretch ta .. tb made straight; null when
// the stretch is empty, its ends coincide or a split fails.
NK_CURVE* GI_FlattenCurve(void* C, double ta, double tb);
// Raises the spline's degree one step at a time up to degree: 0; -1 after
// "Giving up" (the degree reached is kept).
int GI_RaiseSplineDegree(NK_SPLINE** bs, int degree);

// ---- gi_fltc.cpp: the curve fillet "fltc" ---------------------------------------------
// The work of one "fltc" run; cleared at every call.
struct GiCurveFillet {
    NK_CURVE* curve[2];      // the picked curves (the scene's)
    NK_CURVE* work[2];       // working copies for the search (owned)
    NK_CURVE* result[2];     // the trimmed curves (owned until added)
    NK_CURVE* arc;           // the fillet arc, null for radius 0 (owned until added)
    double pick[2][3];
    int kind[2];             // 1 a circular arc or circle, 2 closed
    double normal[3];        // unit normal of the common plane
    double tan_pt[2][3];     // where the fillet touches (the corner meets) each curve
    double centre[3];
    double arc_mid[3];
    double pick_param[2];    // of each pick on its working copy
    double tan_param[2];     // of each tangent point on its working copy
    double radius;
};
// Working copy i: closed curves as they are, a circular arc completed to its
// circle, other curves extended at both ends by 10 box diagonals. 0, -1.
int GI_PrepareFilletCopy(GiCurveFillet* f, int i);
// Radius 0: the intersection of the working copies nearest both picks (by
// the sum of squared distances, the first of equal sums). 0, -1 none.
int GI_FilletCorner(GiCurveFillet* f);
// Positive radius: the tangent points, the centre and the arc. 0, -1.
int GI_FilletArc(GiCurveFillet* f);
// The trimmed copy of picked curve i into result[i]. 0, -1.
int GI_TrimFilletCurve(GiCurveFillet* f, int i);
void GI_FreeCurveFillet(GiCurveFillet* f);

// ---- gi_cintrp.cpp: interpolated curve and toolkit test commands --------------------
// The loop of "testcp" (a curve picked when none is kept), with ask as its
// point input: -2 when the input ends it, -1 when a search or evaluation
// fails.
int GI_TestClosestPoints(GiPointWithOptionsFn ask);
// Keeps a toolkit copy of the curve and its closest-point tree for
// "testcp" (releasing the kept ones): 0, -1 (nothing kept).
int GI_SetTestCurve(void* curve);
// The curves of "testaddkn": copies of nurb with t inserted once, twice and
// three times (full multiplicity order - 1 as the third when the order
// exceeds 4; fewer for low orders), each added; codes other than 0 are
// printed. The number added.
int GI_TestAddKnot(const HR_Nurb* nurb, double t);

// ---- gi_fair.cpp: curve fairing ---------------------------------------------------------
// A new spline approximating S on [ta, tb] within tol, halving down to
// depth: 0; -1 interval not inside S's domain or empty; -2 dimension not
// 1..5 or no domain; -3 an evaluation failed; otherwise the fit's code.
int GI_FairSpline(NK_SPLINE* S, double ta, double tb, double tol, int depth, NK_SPLINE** out);
// n (1..128) splines fitted together onto one structure of spans: 0 with
// out[0..n-1]; -1 bad count or arrays; -2 an input not curve-like; -3 an
// evaluation failed; otherwise the fit's code.
int GI_FairSplines(int n, NK_SPLINE** in, double tol, int depth, NK_SPLINE** out);
// 1 same direction, 0 opposite, 2 undecided, -1 bad input.
int GI_CompareDirections(NK_SPLINE* A, NK_SPLINE* B);
// Makes every multiple interior knot of the spline simple.
void GI_RaiseContinuity(NK_SPLINE* bs);
// "The first curve is too ugly to fix." ... by the place (from 0) among count.
void GI_PrintUglyCurve(int place, int count);
// One curve faired piece by piece between its corners (depth 5): null when
// a piece cannot be faired.
NK_CURVE* GI_FairByCorners(NK_SPLINE* bs, double tol);
// The tidied copy of a curve, face or shell of "improve"; null when none.
void* GI_ImproveObject(void* ob, double tol);

// ---- gi_crvface.cpp: curves on faces -----------------------------------------------------
struct NK_SURFACE;
// The 3-D curve on srf interpolating n (2..64) parameter points uvs (u, v
// pairs) with the 3-D end directions D0 and Dn: a new spline, or null.
NK_SPLINE* GI_CurveOnFace(NK_SURFACE* srf, int n, const double* uvs, const double* D0,
                          const double* Dn);
// 1 when C is the 3-D curve of a trimmed edge of F (or of its twin's), else 0.
int GI_CurveIsFaceEdge(void* C, NK_FACE* F);
// Takes crv apart into one curve per spline (at most room, into out) and
// frees it: the number made.
int GI_SplitIntoSplineCurves(NK_CURVE* crv, NK_CURVE** out, int room);
// The kernel's distance tolerance.
double GI_DistTol(void);
// Exactly two planar curves with their pick points (room for 6 doubles)
// and the option words (null: none): the object input's result, with the
// option's index in *option; -1 when the picks are not two curves.
int GI_PickCurvePair(const char* options, void** objects, double* picks, int* option);

// ---- gi_blend.cpp: the rolling-ball blend engine, "rb" and "ffblend" ------------------
struct NK_CURVE; struct NK_FACE; struct NK_SURFACE; struct HR_Nurb;
struct BlendSection;
struct BlendRecord;
// Builds the cross-section curve of a section: 0, negative on failure.
typedef int (*GiBlendSectionBuilder)(BlendRecord* rec, BlendSection* s, HR_Nurb* out);
// One blend between two faces along a spine; made and owned by the command.
struct BlendRecord {
    BlendRecord* next;       // ring of the command's records
    BlendRecord* prev;
    GiBlendSectionBuilder section_builder;  // GI_BlendSectionCurve
    NK_FACE* face_a;         // borrowed
    NK_FACE* face_b;         // borrowed
    NK_CURVE* rail_a;        // contact curve on face A, owned
    NK_CURVE* rail_b;        // contact curve on face B, owned
    NK_CURVE* spine;         // owned; null on entry: made by intersection
    double pick_a[3];        // pick points (ffblend; zero for rb)
    double pick_b[3];
    int32_t side_a;          // 1: the ball on the positive side of the surface normal
    int32_t side_b;
    double radius;           // > 0
    double tolerance;        // the kernel's distance tolerance
    NK_SURFACE* result;      // the blend, handed to the scene by the command
    BlendSection* sections;  // first section, ordered by spine parameter, owned
};
// One cross-section of the rolling ball; sections made beyond the spine
// (end extension) leave the normals, D, C, feet, centre and curves zero.
struct BlendSection {
    BlendSection* next;
    BlendSection* prev;
    NK_CURVE* section_a;     // face surface cut by the section plane, owned
    NK_CURVE* section_b;
    NK_CURVE* offset_a;      // section curve offset by the radius, owned
    NK_CURVE* offset_b;
    NK_SURFACE* plane;       // square of side 8R centred on C, normal D, owned
    double t;                // spine parameter
    double sec_t_a, sec_t_b; // parameter of C, later of the contact, on the section curves
    double cross_t_a;        // parameter of the chosen offset crossing on offset A
    double rail_t_a, rail_t_b;  // parameter on the rails (always t)
    double normal_a[3], normal_b[3];  // unit surface normals at the feet of C
    double D[3];             // unit(normal B x normal A)
    double C[3];             // spine point
    double foot_a[2], foot_b[2];      // (u, v) of the surface points nearest C
    double centre[3];        // ball centre
    double contact_a[3], contact_b[3];
    double uv_a[2], uv_b[2]; // surface parameters of the contacts
    int32_t crossing;        // 0, or 1 / 2: crosses another in face A's / B's parameter plane
};
// The spine from the intersection of the faces' surfaces: 0, -1 when none
// or several curves (the chooser answers -1 in this system).
int GI_BlendSpineFromIntersection(BlendRecord* rec);
// The spine when null, then a section at every distinct knot: the spine's
// error, else 0.
int GI_BlendInitialSections(BlendRecord* rec);
// One section at t: 0 with *out, -1 (out null) when the ball cannot be
// placed; a failed section's curves and plane are added to the scene.
int GI_ComputeBlendSection(BlendRecord* rec, double t, BlendSection** out);
// The order-6 Bezier cross-section (knots 0 x5, 1 x5): 0, or -1. The caller
// frees its arrays.
int GI_BlendSectionCurve(BlendRecord* rec, BlendSection* s, HR_Nurb* out);
// Cubic rails through the contacts at the sections' t: 0, -1 for fewer than
// two sections or a failed interpolation. Old rails must be freed first.
int GI_BuildBlendRails(BlendRecord* rec);
// The contact curve continuing face i's rail at end e (0 start, 1 end)
// within the face, running toward the rail's end; new, or null.
NK_CURVE* GI_BlendEndExtensionCurve(BlendRecord* rec, int i, int e);
// End sections where the blend stops inside a face: 0 (*changed 1 when the
// list grew), -1 without sections or rails.
int GI_ExtendBlendEnds(BlendRecord* rec, int* changed);
// One refinement pass: 0 (*changed 1 when a section was inserted), -1.
int GI_RefineBlendSections(BlendRecord* rec, int* changed);
// 1 when the plane segments P1P2 and Q1Q2 cross, touch or nearly so.
int GI_SegmentsCross(const double* P1, const double* P2, const double* Q1, const double* Q2);
// Marks sections whose contact segments cross: always 0; *found 1 for any.
int GI_FindCrossingSections(BlendRecord* rec, int* found);
// The run p .. q (q excluded) moved onto bridges on the faces: 0, 1 when no
// bridge could be made, -1 on failure.
int GI_BridgeCrossingRun(BlendRecord* rec, BlendSection* p, BlendSection* q);
int GI_RepairCrossings(BlendRecord* rec);
// The loft of the cross-sections into rec->result: 0, or -1 (result null).
int GI_BuildBlendSurface(BlendRecord* rec);
// Frees sections, rails and spine (not the faces nor the result): 0.
int GI_FreeBlendRecord(BlendRecord* rec);
// The five steps of a blend (extend_ends 0 leaves out the end extension,
// as "ffblend" does); prints "refine " per refinement pass. The last step's
// result; rec->result set when the surface was built.
int GI_RunBlendPipeline(BlendRecord* rec, int extend_ends);
// The records of rb for a face: one per outer-loop edge shared with
// another face, the spine a copy of the edge's curve; 0 with the ring, 1
// when there is no such edge, -1 out of memory.
int GI_MakeEdgeBlends(NK_FACE* face, double radius, double tol, BlendRecord** ring);
// Frees every record of a ring (GI_FreeBlendRecord and the record).
void GI_FreeBlendRing(BlendRecord* first);
// rb's input: 0 with a ring of records, 1 no shared outer edge, -1, or the
// pick's or prompt's code (-2 cancel).
int GI_CollectEdgeBlends(BlendRecord** ring);
// ffblend's input: 0 with both faces and the radius, else the input's code.
int GI_GetFaceBlendInput(BlendRecord* rec);
// Splits both faces along their rails, keeping the pieces at the picks:
// the last kernel step's result (negative on failure).
int GI_TrimBlendedFaces(BlendRecord* rec);
int GI_Cmd_rb(void);       // "rb"
int GI_Cmd_ffblend(void);  // "ffblend"

// ---- gi_vrb.cpp: radius functions and variable-radius blends -----------------------
struct NK_SPLINE;
// One radius given at a parameter of the curve a blend runs along.
struct RadiusEntry {
    double t;
    double r;
};
// The radius function of entries sorted by t without equal parameters:
// linear (degree 1) for 2 entries, else the C1 cubic with double interior
// knots (at most 32 entries used, the last kept). New, or null below 2.
NK_SPLINE* GI_MakeRadiusFunction(int closed, int n, const RadiusEntry* entries);
// One radius: with pick set, a point on the object first ("Point on edge  ")
// giving *t; then the distance prompt from the object's point at *t, the
// radius (>= 0) into *r. The pick's or the prompt's result.
int GI_AskRadiusAt(const char* prompt, void* object, int pick, double* t, double* r);
// The dialog of radii at the ends and at up to 29 picked points: 0 with a
// new function, -1 none could be built, or the input's non-zero code.
int GI_GetRadiusFunction(void* object, NK_SPLINE** function);
// Bits 0-3: show half tube A, half tube B, rail A, rail B ("vrbdebug").
extern int VrbDebugWord;
// Bits 0-3 mode 0..2; 4 make surface, 5 make rails, 6 make shapes, 7 extend
// rails, 8 trim rails, 9 trim faces; 0x190 after the first GI_AskVrbMode.
extern int VrbModeWord;
// The angle divisions of a half tube's fit: ceil(pi / (2 acos c)), c = 1 -
// fit / rmin (-1 below 2^-52), clamped to 3..10.
int GI_VrbAngleDivisions(double rmin, double fit);
// The grid size along the rail, from the spans and degrees of the rail
// curve, the radius function and both surfaces, clamped to 5..25.
int GI_VrbGridSize(NK_SPLINE* c, NK_SPLINE* radius, NK_SURFACE* A, NK_SURFACE* B);
// Point, unit binormal T x N and unit normal of surface A at parameter t
// of the 2-D curve: 0; -1 curve, -2 surface, -3 zero tangent, -4 binormal.
int GI_EdgeFrameAt(NK_SPLINE* crv, NK_SURFACE* srf, double t, double* P, double* Bn, double* N);
// Angle of surface B's normal at uv in the frame (B, N): 0, -1.
int GI_TubeAngleAt(const double* Bn, const double* N, NK_SURFACE* srfB, const double* uv,
                   double* angle);
// The rail where srf meets the fitted half tube, a Bezier-form 2-D spline
// on srf parametrised by the tube's t: 0, -1.
int GI_TubeRail(NK_SURFACE* srf, NK_SURFACE* tube, double eps, double fit, NK_SPLINE** rail);
// Half tubes around the rail curve c on A with the radius function (mapped
// onto c's domain in place), cut into rails on A and B, spanned by the rail
// fitting. 0, -1 / -2 half tube A / B, -3 / -4 rail A / B; the requested
// outputs (null addresses skip them) are handed over.
int GI_BuildVrbBlend(NK_SURFACE* A, NK_SURFACE* B, int flagA, int flagB, double angA, double angB,
                     double eps, double fit, double angtol, NK_SPLINE* c, NK_SPLINE* radius,
                     NK_SPLINE** railA, NK_SPLINE** railB, NK_SURFACE** blend);
// The one intersection branch of A and B: 0 with its 3-D curve and its
// parameter curves (null when the intersection made none), all the
// caller's; -1 none or several ("Select edge to blend.").
int GI_PickIntersectionCurve(NK_SURFACE* A, NK_SURFACE* B, double eps, double ftol,
                             NK_CURVE** pcrvA, NK_CURVE** pcrvB, NK_CURVE** crv);
// "vrbf"'s picks, sides, rail, radius function and start angles: 0; -2
// cancel; -1 or another input code on failure.
int GI_GetVrbFaceInput(NK_FACE** fa, NK_FACE** fb, int* flagA, int* flagB, double* angA,
                       double* angB, NK_SPLINE** rail, NK_SPLINE** radius);
// The settings of the swept blend: 0, -2 when a box was cancelled.
int GI_AskVrbMode(void);
int GI_VrbEdge(void);       // "vrbe"
int GI_VrbDebug(void);      // "vrbdebug"
int GI_VrbFaces(void);      // "vrbf"
int GI_Cmd_vrbmode(void);   // "vrbmode"
int GI_Cmd_blndf(void);     // "blndf"
struct NK_TEDGE;
// One rail of the swept blend ("vrbfs"), cleared before use.
struct VrbRailRecord {
    NK_SPLINE* rail;       // 2-D, in the face's parameter space, borrowed
    NK_FACE* face;         // borrowed
    int32_t side;
    NK_TEDGE* edge[2];     // boundary edge found at each end, or null
    double param[2];       // on that edge's 3-D curve, else on the fitted 3-D rail
    double point[2][3];    // end points
    double dir[2][3];      // unit end directions
    double tolerance;      // the kernel's distance tolerance
    int32_t kind[2];       // 0 free in the face, 1 on a boundary edge, 2 at a vertex
};
// The section rule's context: the surfaces, the rails as toolkit curves
// (borrowed) with their domains, the mode and mode 2's end angles.
struct VrbSweepContext {
    NK_SURFACE* A;
    NK_SURFACE* B;
    HR_Nurb* rails[2];
    double dom[2][2];
    int mode;
    double angles[2][2];  // rail A start, end; rail B start, end (radians)
};
// The rail extended in the face's parameter space from an end inside the
// face to the domain border: 0, -1 (also for an end on a boundary).
int GI_ExtendRail(NK_SPLINE** rail, NK_FACE* face);
// The rail cut back to its crossings with the face's outer loop nearest
// its middle: 0, -1.
int GI_TrimRail(NK_SPLINE** rail, NK_FACE* face);
// The kind, point and parameter of both rail ends: 0, -1.
int GI_ClassifyRailEnds(VrbRailRecord* r);
// r's end directions toward the other rail o by the end kinds: 0, -1.
int GI_RailEndDirections(VrbRailRecord* r, VrbRailRecord* o);
// Cubic end sections between the rails (b's directions negated in place):
// end 0 into end0, end 1 into end1 (arrays the caller's). 0.
int GI_MakeEndShapes(VrbRailRecord* a, VrbRailRecord* b, HR_Nurb* end1, HR_Nurb* end0);
// The two-rail sweep through GI_VrbSection: 0, or a negative code.
int GI_SweepVrbSurface(VrbRailRecord* a, VrbRailRecord* b, HR_Nurb* end1, HR_Nurb* end0, int mode,
                       NK_SURFACE** surface);
// Sets the four control points of a cubic section at rail parameters tA,
// tB by the mode's rule; unchanged when an evaluation fails.
void GI_VrbSection(VrbSweepContext* ctx, double tA, double tB, HR_Nurb* section);
int GI_VrbFacesSweep(void);  // "vrbfs"
