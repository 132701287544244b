// hr_fit.h: curve compatibility, kinks, the recursive cubic fitter and the
// helices built on it, rail frames, sweeps, control- and edit-point
// editing, and planar polycurves.
// Part of the toolkit's interface; src/hr/hr.h includes it with the others.
#pragma once
#include <cstdint>

#include "src/hr/hr_nurb.h"

struct HR_Torus;

// ===== curve compatibility, fitting, frames, sweeps, editing, polycurves =====

// Compatibility of curve sets (all in place; realloc flags as for the record
// operations). The domain of all curves becomes t0 .. t1, or, for t1 <= t0,
// the longest domain among them. 0 or HR_ILLEGAL_INPUT.
int HR_MakeNurbsDomainCompatible(double t0, double t1, int count, HR_Nurb** apNurb);
// Raises every curve to the largest order. 0 or HR_ILLEGAL_INPUT.
int HR_MakeNurbsDegreeCompatible(int count, HR_Nurb** apNurb, int realloc_cv, int realloc_knot);
// Makes every curve rational when one is. 0 or HR_ILLEGAL_INPUT.
int HR_MakeNurbsRationalCompatible(int count, HR_Nurb** apNurb, int realloc_cv);
// Merges two knot vectors of one order and the same domain ends, knots within
// the tolerance becoming their average; merged (may be null, may be aKnot0
// when it has room) receives the result. Returns the vertex count the
// merged vector implies, or HR_ILLEGAL_INPUT.
int HR_MergeKnotVectors(int order, int cv_count0, const double* aKnot0, int cv_count1,
                        const double* aKnot1, double tolerance, double* merged);
// Gives all curves one domain, order and knot vector (knots within the
// tolerance merged). 0; -1 domain or knot insertion failed; -2 knot
// tolerance failed; -3 all knots equal; -4 knots closer than twice the
// tolerance; HR_OUT_OF_MEMORY; HR_ILLEGAL_INPUT.
int HR_MakeNurbsKnotCompatible(double tolerance, int count, HR_Nurb** apNurb, int realloc_cv,
                               int realloc_knot);
// HR_MakeNurbsKnotCompatible, then HR_MakeNurbsRationalCompatible.
int HR_MakeNurbsCompatible(double tolerance, int count, HR_Nurb** apNurb, int realloc_cv,
                           int realloc_knot);
// Reparametrises the curves so that their kinks (interior knots where the
// one-sided tangents differ by more than the kink cosine) correspond: 0
// with the kink count, or a negative code.
int HR_AlignNurbKinks(double kink_cos, int count, HR_Nurb** apNurb, int* kink_count, void* unused);
// Index (the last of its run) of the first full-multiplicity knot strictly
// between t0 and t1 whose one-sided unit tangents have a dot product below
// cos_tolerance; 0 when there is none; a negative code.
int HR_FindNurbKink(const HR_Nurb* pNurb, double t0, double t1, double cos_tolerance);
// Number of kinks between t0 and t1 (their indices into indices, may be
// null), or a negative code.
int HR_FindNurbKinks(const HR_Nurb* pNurb, double t0, double t1, double cos_tolerance,
                     int* indices);
// Reparametrises the curves so that their kinks meet at common parameters
// spaced by arc length. *max_kinks = the largest kink count; *kink_params
// (may be null) = a new heap array of that many parameters (the caller
// frees it). 0 or a code.
int HR_MatchNurbKinks(double cos_tolerance, int count, HR_Nurb** apNurb, int* max_kinks,
                      double** kink_params);
// Piecewise-linear change of parameter sending kink m (knot index
// kink_indices[m]) to breakpoints[m] and the domain end to
// breakpoints[kink_count]; the domain starts at 0.
void HR_ReparametrizeAtKinks(int kink_count, const int* kink_indices, const double* breakpoints,
                             int order, int cv_count, double* knot);

// The function a cubic is fitted to: point (dim doubles) and derivative
// (dim doubles, may be null) at t. Negative on failure.
typedef int (*HR_FitFunc)(void* context, double t, double* point, double* derivative);
// Non-zero when the function point and the fitted point are too far apart.
typedef int (*HR_FitCompare)(void* context, const double* function_point,
                             const double* fitted_point);

// The working record of the recursive cubic fitter; the caller fills dim,
// func, compare, context, t, P0 .. D1 (point into the caller's storage),
// tolerance, the check list and hermite, and clears the rest.
struct HR_CubicFit {
    int32_t dim;
    HR_FitFunc func;
    HR_FitCompare compare;  // null: too far when farther than the tolerance
    void* context;          // handed to func and compare
    double t[9];            // the current span: t[0] start, t[4] middle, t[8] end; increasing
    double* P0;             // function points at t[0], t[4], t[8] (dim doubles each)
    double* Pm;
    double* P1;
    double* D0;             // function derivatives at t[0], t[4], t[8]
    double* Dm;
    double* D1;
    double tolerance;       // distance tolerance
    int32_t check_count;    // extra parameters (increasing) checked in every span holding them
    const double* check_t;
    int32_t cv_count;       // control points produced so far
    int32_t capacity;       // control points the output arrays hold
    double* knots;          // output, heap: cv_count + 2 knots; handed to the caller's curve
    double* cvs;            // output, heap: cv_count points of dim doubles
    int32_t depth;          // current recursion depth
    int32_t deepest;        // deepest depth reached
    int32_t hermite;        // 1: Hermite spans from the end derivatives; 0: fitted Beziers
};

// Context of the helix function.
struct HR_Helix {
    double O[3];          // axis start
    double X[3], Y[3], Z[3];  // unit frame: X towards the start point, Z along the axis
    double pitch;         // axial advance per turn
    double r0;            // start radius
    double slope;         // radius change per turn
    double rate;          // +-2 pi per unit parameter
};

// Fits one span (depth 0 for the outermost call) and recursively its
// halves. 0 all spans within tolerance; 1 some span kept at the depth
// limit; HR_CANCEL; HR_ILLEGAL_INPUT; -1 Bezier fit, -2 evaluation, -3
// check, -4 zero-length span, -5 nothing produced. The output arrays stay
// in the record (also on failure) for the caller to take or free.
int HR_CubicNurbFitter(HR_CubicFit* fit, int depth, int max_depth);
// Fits func over t[0] .. t[8] (nine increasing parameters; decreasing ones
// give a reversed curve) with a C1 cubic of double interior knots. nurb is
// cleared, then receives the fitter's arrays (heap, the caller's). The
// fitter's code, -1 (function failed at a span end), or HR_ILLEGAL_INPUT.
int HR_NurbFitToFunction(int dim, HR_FitFunc func, void* context, int hermite, const double* t,
                         int max_it, double tolerance, int check_count, const double* check_t,
                         HR_Nurb* nurb);
// Helix or spiral about the axis from StartPoint, |turn_count| turns
// (negative: clockwise), radius r0 to r1, parameter 0 .. |turn_count|.
// 0 or 1 as the fit, -1 bad input, -2 the fit failed.
int HR_NurbHelix(const double* AxisStart, const double* AxisDirection, const double* StartPoint,
                 double pitch, double turn_count, double r0, double r1, double tolerance,
                 HR_Nurb* helix);
// Curve once around the torus's axis winding turn_count times around its
// tube. The fit's code or HR_ILLEGAL_INPUT.
int HR_NurbTorusHelix(const HR_Torus* pTorus, int turn_count, double tolerance, HR_Nurb* pNurb);
// Cubic refit of nurb between t0 and t1 (t1 < t0: reversed), split at kinks
// when cos_tolerance > -1; set_domain gives it the domain 0 .. arc length.
// 0, 1, -1 or HR_ILLEGAL_INPUT.
int HR_NurbFitToNurb(const HR_Nurb* nurb, double t0, double t1, double tolerance,
                     double cos_tolerance, int set_domain, HR_Nurb* nurbfit);
// One cubic of dimension sum(dim) over 0 .. 1 fitting all curves at once on
// their intervals t[2i] .. t[2i+1] (t null: their domains), so that they
// share one knot vector. 0, 1, -1 or HR_ILLEGAL_INPUT.
int HR_NurbFitToNurbs(int count, const HR_Nurb* const* nurb, const double* t, double tolerance,
                      double angle_tolerance, HR_Nurb* nurbfit);

// Rail frames: 12 doubles each, origin, X, Y, Z, with Y = Z x X.
// Axes T (tangent), X (in the plane) and Y at a point of a planar rail with
// derivative D and unit plane normal N. 0, -1 zero D, -2 D along N (axes
// still orthonormal).
int HR_GetPlanarRailFrame(const double* D, const double* N, double* X, double* Y, double* T);
// Planar frames at t_count increasing parameters. 0, HR_ILLEGAL_INPUT, -1, -2.
int HR_GetPlanarRailFrames(const double* N, const HR_Nurb* rail, int t_count, const double* t,
                           double* frame);
// Rotation-minimising frames at non-decreasing parameters of a 3-D rail;
// UnitFrameX0 (null: the principal normal) is X at t[0].
// 0, HR_ILLEGAL_INPUT, -1 .. -4.
int HR_Get1RailFrames(const double* UnitFrameX0, const HR_Nurb* rail, int t_count, const double* t,
                      double* frame);
// Frame between points P0, P1 of two rails with derivatives D0, D1; *scale
// (may be null) = half their distance. 0; 1 touching rails (frame from the
// tangents); -1, -2, -3 (axes still orthonormal).
int HR_Get2RailFrame(const double* P0, const double* D0, const double* P1, const double* D1,
                     double* scale, double* origin, double* X, double* Y, double* Z);
// Frames (and scales, may be null) between rails of dimension 2 or 3 at
// corresponding parameters. 0, HR_ILLEGAL_INPUT, -1, -2, -3.
int HR_Get2RailFrames(const HR_Nurb* rail0, const HR_Nurb* rail1, int t_count, const double* t0,
                      const double* t1, double* scale, double* frame);

// Input of the sweeps; owned by the caller.
struct HR_SweepInput {
    int32_t shape_count;       // >= 2
    int32_t shape_is_rat;      // 0 or 1, all shapes
    int32_t shape_order;       // 2 .. shape_cv_count
    int32_t shape_cv_count;
    double* shape_knot;        // the shapes' common knot vector
    double** shape_cv;         // shape_count vertex arrays (3 + shape_is_rat per vertex);
                               // the last unused when closed or bRepeatLastShape
    int32_t is_closed;         // periodic sweep; shapes at both rail domain ends
    int32_t bRepeatLastShape;  // open only: last shape = second-last moved to its place
    double tolerance;          // >= 0; the rail is refitted with half of it
    HR_Nurb* apRail[2];        // second null for one rail
    double* aRailParameter[2]; // shape_count strictly increasing parameters per rail
    double PlanarNormal[3];    // with bPlanar; all zero: from the rail's plane
    int32_t bPlanar;           // 1: planar frames (one rail)
    int32_t blend_option;      // 0 local, 1 global blending
    double blend_exponent;     // weights raised to 2^e, e limited to -5 .. 5
};

// Called per row of a two-rail sweep with the row as a curve (its vertices
// inside the surface's array, to change in place). Its result is not used.
typedef int (*HR_SweepRowFunc)(void* user, double t0, double t1, HR_Nurb* cross_section);

// Sweeps. pNurbSrf is cleared (knot[1] kept when it is pInput->shape_knot,
// which the result then shares) and gets a new vertex array and knot[0]
// (and a copy of shape_knot otherwise), the caller's. On failure no
// vertices and no knot[0] are left.
// One rail: 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY, -1 no rail tangent, -2 no
// plane for planar frames, -3 rail knots (refit or abscissae) failed, -4
// frames failed, -5 interpolation failed.
int HR_1RailSweep(const HR_SweepInput* pInput, HR_NurbSrf* pNurbSrf);
// Two rails: 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY, -2 rail knots (refit or
// abscissae) failed, -3 frames failed, -4 blending or interpolation failed.
int HR_2RailSweep(const HR_SweepInput* pInput, void* user, HR_SweepRowFunc callback,
                  HR_NurbSrf* pNurbSrf);
// The sweeps' steps. 0 or HR_ILLEGAL_INPUT.
int CheckSweepInput(int rail_count, const HR_SweepInput* pInput);
// knot[0] and cv_count[0] of the result (order 4) from the rails refitted
// between the shapes, parameter by arc length; shape_s = the shapes'
// surface parameters. 0, -1 a fit failed, -2 no periodic knots.
int GetSweepKnots(const HR_Nurb* rail0, const HR_Nurb* rail1, int shape_count, const double* t0,
                  const double* t1, double tolerance, int periodic, HR_NurbSrf* pNurbSrf,
                  double* shape_s);
// Greville abscissae gt of direction 0 and the rows cv0 .. cv1 interpolated.
// 0 or -1.
int HR_GetSweepGrevAb(const HR_NurbSrf* pNurbSrf, int periodic, int* cv0, int* cv1, double* gt);
// Rail parameters of the n surface parameters g (increasing), by arc length
// along each rail between its shapes (where that fails, a warning and the
// rail's own parameter in proportion). Returns 0.
int GetSweepFrameAb(const HR_Nurb* rail0, const HR_Nurb* rail1, int shape_count, const double* t0,
                    const double* t1, int n, const double* g, const double* shape_s,
                    double* rail0_t, double* rail1_t);

// Control-point and edit-point editing of a curve between a begin and an
// end call (the curve's arrays, order and counts must not change between
// them). Owned by the toolkit.
struct HR_EditInfo {
    int32_t dim;
    int32_t is_rat;
    int32_t order;
    int32_t cv_count;
    double* knot;       // the curve's (borrowed)
    double* cv;         // the curve's (borrowed; written by apply)
    int32_t is_closed;  // 0 open, 1 closed, 2 periodic
    int32_t count;      // control points handed out, or edit points
    double** points;    // control points (dim each), or the edit-point matrix
                        // (rows of dim + is_rat: Euclidean point, then the weight)
    const double* t;    // edit parameters (borrowed, or into greville)
    double* greville;   // owned: the Greville parameters of the Greville begin, else null
    int32_t cv0, cv1;   // editable vertices
    double** pinv;      // owned: (cv1 - cv0 + 1) x count pseudo-inverse
    int32_t* ranges;    // owned: per pinv row the first and last non-zero column
    double* fixed;      // owned: count x dim, minus the fixed vertices' part; may be null
};

// Control-point mode: *cp = table of *cp_count points (the curve's distinct
// vertices, Euclidean). 0 or HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY.
int HR_EditNurbCVsBegin(HR_Nurb* nurb, int is_closed, HR_EditInfo** edit_info_addr,
                        int* cp_count_addr, double*** cp_addr);
// Writes the points back (times the weights); 0, or HR_ILLEGAL_INPUT for null.
int HR_EditNurbCVsApply(HR_EditInfo* edit_info);
void HR_EditNurbCVsEnd(HR_EditInfo** edit_info_addr);
// Edit-point mode at t_count parameters (t borrowed until the end call),
// vertices cv0 .. cv1 editable; W (may be null) weights the points; tension
// and stiffness are checked only. *cp = the edit-point rows. 0, -2 zero
// weight function, -3 SVD failed, -4 no usable singular value,
// HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY; a failure leaves nothing allocated.
int HR_EditNurbPointsBegin(HR_Nurb* nurb, int is_closed, int cv0, int cv1, int t_count,
                           const double* t, const double* W, double tension, double stiffness,
                           HR_EditInfo** edit_info_addr, double*** cp_addr);
// Edit points at the Greville parameters: *count of them. 0, -5 (periodic
// parameters outside the domain), or HR_EditNurbPointsBegin's code.
int HR_EditNurbGrevillePointsBegin(HR_Nurb* nurb, int is_closed, HR_EditInfo** edit_info_addr,
                                   int* count, double*** cp_addr);
// Moves the editable vertices after the edit points and re-evaluates the
// points on the new curve. 0 or HR_ILLEGAL_INPUT.
int HR_EditNurbPointsApply(HR_EditInfo* edit_info);
int HR_EditNurbPointsEnd(HR_EditInfo** edit_info_addr);
// Moves three end vertices so that the start (at_end <= 0) or end has point
// P and derivatives D1, D2. 0, -1 singular end basis (curve unchanged),
// HR_ILLEGAL_INPUT (order below 3 among others).
int HR_SetNurbEndDerivatives(const double* P, const double* D1, const double* D2, int at_end,
                             HR_Nurb* pNurb);

// A planar chain of segments (the caller zeroes it before filling it).
// Types: 0 line to the next point; 1 arc through centre, middle, end
// points; 2 / 3 full circle counter-clockwise / clockwise about the next
// point; 4 one-span arc and 128 .. 255 NURB pieces of order type - 126
// (counted, not converted); 5 .. 127 illegal.
struct HR_Polycrv {
    int32_t segment_count;   // entries of segment_type in use
    int32_t point_count;     // points written
    int32_t type_capacity;   // bytes to allocate for segment_type
    int32_t point_capacity;  // points to allocate
    double* points;          // point_capacity points of 2 doubles; owned by the record's user
    uint8_t* segment_type;   // type_capacity bytes
};

// (Re)allocates both arrays to their capacities (0 leaves an array alone).
// 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY (the other array unchanged).
int HR_CreatePolycrv(HR_Polycrv* pCrv);
int HR_FreePolycrv(HR_Polycrv* pCrv);
// dim 2, is_rat, order and an upper bound of cv_count of the NURB form.
// 0, -1 illegal type, HR_ILLEGAL_INPUT.
int HR_GetPolycrvPointCount(const HR_Polycrv* pCrv, HR_Nurb* pNurb);
// The chain as one curve (dim 3 with z = 0 when is_3d) with arc-length
// parameter; missing arrays are allocated (the caller's). 0, -1,
// HR_ILLEGAL_INPUT (also for a chain needing more points than it has),
// HR_OUT_OF_MEMORY.
int HR_PolycrvToNurb(const HR_Polycrv* pCrv, int is_3d, HR_Nurb* pNurb);
