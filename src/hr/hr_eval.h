// hr_eval.h: evaluation: Bezier pieces and polynomials, NURB curves with knot
// insertion and the curve record operations, one-parameter minimisation
// and closest points, the curve display walk, and NURB surfaces.
// Part of the toolkit's interface; src/hr/hr.h includes it with the others.
#pragma once
#include <cstdint>

#include "src/hr/hr_nurb.h"

// ===== Bezier and polynomial evaluation, Bezier utilities ====================

// Derivative outputs: ap_out[k] receives the k-th derivative (dim doubles,
// never the weight); a null entry skips that order.

// The order vertices as a Bezier piece on t0 .. t1, at t (extrapolated
// outside). 0, or -1 at a pole of a rational piece.
int HR_EvBezierInterval(int dim, int is_rat, int order, const double* cv, double t0, double t1,
                        double t, int der_count, double* const* ap_out);
int HR_EvBezier(const HR_Bezier* pBezier, double t, double* P);
// As HR_EvBezier with the unit tangent; -3 when the tangent is zero.
int HR_EvBezierUnitTangent(const HR_Bezier* pBezier, double t, double* P, double* T);
int HR_EvBezier2Der(const HR_Bezier* pBezier, double t, double* P, double* D1, double* D2);
// Divides the common factor out of a rational piece (vertices of dim + 1)
// whose first weight is zero and raises it back to its order.
// 0, -1 a true pole, -2 nothing left.
int HR_ReduceZeroWeightBezier(int dim, int order, double* cv);
// In place: vertex k becomes the coefficient of u^k.
void HR_BezierToPolynomial(int cvdim, int order, double* cv);
// Horner evaluation of power-basis coefficients. 0, -1 zero weight,
// -2 all-zero polynomial, HR_ILLEGAL_INPUT.
int HR_EvPolynomialPoint(int dim, int is_rat, int order, const double* coef, double t,
                         double* Point);
int HR_EvPolynomial1Der(int dim, int is_rat, int order, const double* coef, double t,
                        double* Point, double* D1);
// Non-rational cubic by its four vertices; exact at t = 0, 1/2, 1.
void HR_EvCubicBezier(int dim, const double* P0, const double* P1, const double* P2,
                      const double* P3, double t, double* Point, double* D1);
// Homogeneous derivatives (rows of dim + 1) to rational ones, in place.
// 0, or -1 for a zero weight (D unchanged).
int HR_RationalCurveDerivatives(int dim, int der_count, double* D);
// Surface partials S, Su, Sv, Suu, Suv, Svv likewise (orders <= 2).
int HR_RationalSurfaceDerivatives(int dim, int der_count, double* D);
// A box containing the piece: 0, -1, HR_ILLEGAL_INPUT.
int HR_GetBezierBox(int dim, int is_rat, int order, const double* cv, double* min, double* max);
// A box containing the curve: 0 or -1.
int HR_GetNurbBox(int dim, int is_rat, int order, int cv_count, const double* cv,
                  const double* knot, double* min, double* max);

// Vertex arrays: order vertices of cvdim doubles (weight counted), in place.
// Block i (1 .. count-1) of `block` doubles multiplied by x^i.
void HR_ScaleByPowers(double x, int block, int count, double* A);
// Gives vertices i0 and i1 the weights w0 and w1 without changing the
// shape. 0, -2 (no such reparametrisation), HR_ILLEGAL_INPUT.
int HR_SetBezierWeights(int cvdim, int order, double* cv, int i0, double w0, int i1, double w1);
// dst (room for order + 1 vertices, may be src) = the piece raised by one degree.
void HR_RaiseBezierDegree(int cvdim, int order, const double* src, double* dst);
// Splits at t into left (0 .. t) and right (t .. 1); cv may be either.
// 0 or HR_OUT_OF_MEMORY.
int HR_SplitBezier(int cvdim, int order, const double* cv, double t, double* left,
                   double* right);
// Re-packs dim (+ weight) coordinates to new_dim; new ones are 0.
int HR_ChangeBezierDim(int dim, int is_rat, int order, double* aBezCV, int new_dim);
// Appends weight 1 to every vertex (room for order x (dim + 1) doubles).
void HR_MakeBezierRational(int dim, int order, double* cv);
// Middle vertex of the quadratic from P0 to P2 through P1 (chord parameter).
void HR_GetQuadBezCVThrough3Points(int dim, const double* P0, const double* P1,
                                   const double* P2, double* CV);
// Inner vertices of the cubic from P0 to P3 through P1 and P2.
void HR_GetCubicBezCVsThrough4Points(int dim, const double* P0, const double* P1,
                                     const double* P2, const double* P3, double* CV1,
                                     double* CV2);
// Inner vertices of a cubic from end points and unit end tangents.
// 0, 1 coincident ends, -1 dim < 1.
int HR_GetCubicBezCVsFromTangents(int dim, const double* P0, const double* T0, const double* P1,
                                  const double* T1, double* CV1, double* CV2);
// Cubic with those ends and tangents passing near X. 0 fitted, 1 opposite
// tangents, 2 ends within tolerance, -1 dim < 1.
int HR_CubicBezierFit(int dim, const double* P0, const double* T0, const double* P1,
                      const double* T1, const double* X, double tolerance, double* CV1,
                      double* CV2);
// Handle scale s bringing the cubic's point at t nearest X; 0 or -1.
int HR_GetBezHandleScale(int dim, const double* P0, const double* CV1, const double* CV2,
                         const double* P1, double t, const double* X, double* s);

// ===== NURB curve evaluation, knot insertion and record operations ===========

// Evaluators return the relative span used (pass it back as span_hint for
// nearby parameters) or a negative code; side -1 / +1 picks the one-sided
// limit at a knot; t outside the domain extrapolates the end span.
int HR_EvNurb(const HR_Nurb* pNurb, int span_hint, double t, int der_count, int side,
              double* const* ap_out);
int HR_EvNurbPoint(const HR_Nurb* pNurb, int span_hint, double t, double* P);
int HR_EvNurbStartPoint(const HR_Nurb* pNurb, double* P);  // 0 or a code
int HR_EvNurbEndPoint(const HR_Nurb* pNurb, double* P);    // 0 or a code
int HR_EvNurb1Der(const HR_Nurb* pNurb, int span_hint, double t, int side, double* P,
                  double* D1);
int HR_EvNurb2Der(const HR_Nurb* pNurb, int span_hint, double t, int side, double* P,
                  double* D1, double* D2);
// Unit tangent, from the next non-vanishing leg where the derivative is 0.
// Span index, or -3 when there is no tangent direction.
int HR_EvNurbUnitTangent(const HR_Nurb* pNurb, int span_hint, double t, int side, double* P,
                         double* T);

// A span window is (vertex s, knot s) for relative span s: order vertices
// and 2 order - 2 knots, the span being window knots order-2 .. order-1.
// 0, or -1 when the rational weight is zero.
int HR_EvNurbSpan(int dim, int is_rat, int order, const double* cv, const double* knot,
                  double t, int der_count, double* const* ap_out);
// Basis triangle into N (order x order): row 0 holds the span's order basis
// values, row order-1-k the degree-k values in its last k+1 columns.
void HR_EvNurbBasis(int order, const double* knot, double t, double* N);
// Rows 1 .. der_count (<= degree) of N become the derivatives of row 0.
void HR_EvNurbBasisDerivatives(int order, const double* knot, int der_count, double* N);
// One basis function of the degree with support knot[index-degree] .. knot[index+1].
double HR_EvBasisFunction(int degree, int index, const double* knot, double t);
// Inserts t to full multiplicity into the window's vertices and keeps the
// piece right of t (side +1, +2: knots right all equal `end`) or left of it
// (-1, -2). 0, or -1 for an empty span.
int HR_EvdeBoor(int cvdim, int order, double* cv, const double* knot, int side, double end,
                double t);
// Window vertices become the Bezier vertices of the span on t0 .. t1.
void HR_ConvertSpanToBezier(int cvdim, int order, double* cv, const double* knot, double t0,
                            double t1);
// Clamps the start (side -1) or end (+1) without changing the shape.
void HR_ClampNurbEnd(int side, HR_Nurb* pNurb);
// Inserts t to the given multiplicity (at most the degree). 0 inserted,
// 1 nothing to add, negative on failure.
int HR_AddNurbKnot(HR_Nurb* pNurb, int realloc_cv, int realloc_knot, int t_multiplicity,
                   double t);
// Inserts t once into a window with room for one more vertex and knot.
int HR_AddNurbKnotBohm(int cvdim, int order, double* cv, double* knot, double t);
// Keeps the part before (side < 0) or after (side > 0) t, in place.
int HR_TrimNurb(double t, int side, HR_Nurb* pNurb);
// Moves the seam of a closed curve to t. 0 moved, 1 t is the start, 2 t is
// the end, negative on failure.
int HR_SetClosedNurbStart(double t, double tolerance, int realloc_cv, int realloc_knot,
                          HR_Nurb* pNurb);

// Record operations. realloc_cv / realloc_knot allow reallocating the
// record's arrays; without them the caller guarantees the room.
void HR_FillNurb(int dim, int is_rat, int order, int cv_count, double* cv, double* knot,
                 HR_Nurb* pNurb);
// destination gets the fields and its own heap copies of the arrays.
void HR_CopyNurb(const HR_Nurb* source, HR_Nurb* destination);
int HR_GetNurbDomain(const HR_Nurb* pNurb, double* t0, double* t1);
int HR_SetNurbDomain(double t0, double t1, HR_Nurb* pNurb);
int HR_ChangeNurbDim(HR_Nurb* pNurb, int realloc_cv, int dim);
void HR_MakeNurbRational(HR_Nurb* pNurb, int realloc_cv);
// Runs the curve backwards over -t1 .. -t0.
int HR_ReverseNurb(HR_Nurb* pNurb);
// 0 open, 1 closed (clamped, equal end vertices), 2 periodic, HR_ILLEGAL_INPUT.
int HR_IsClosedNurb(const HR_Nurb* pNurb);
int HR_IsPeriodicCVs(int cvdim, int order, int cv_count, const double* cv);
int HR_SetPeriodicCVs(int cvdim, int order, int cv_count, double* cv);
// Knot count after raising to `degree` (K; the raised curve has K - degree + 1 vertices).
int HR_GetRaisedCVCount(const HR_Nurb* pNurb, int degree);
// 0 raised, 1 same degree, 2 lower degree asked, negative on failure
// (the record is then as before).
int HR_IncreaseNurbDegree(HR_Nurb* pNurb, int realloc_cv, int realloc_knot, int degree);
// Joins the curves end to end into pNurb (which may be apNurb[0]; its
// arrays are allocated when null). 0, -2, HR_OUT_OF_MEMORY, HR_ILLEGAL_INPUT.
int HR_JoinNurbs(int count, const HR_Nurb* const* apNurb, int realloc_cv, int realloc_knot,
                 HR_Nurb* pNurb);
// Lengthens the curve by `distance` beyond its start (side -1) or end (+1):
// method 0 continues the end polynomial, 1 adds a straight segment of
// degree new vertices and knots (rational or not; without the realloc
// flags the caller provides that room). 0; -2 when the parameter step is
// negligible, -1 when there is no end derivative or the step is far too
// large (the curve is then clamped at that end but not extended);
// HR_OUT_OF_MEMORY; HR_ILLEGAL_INPUT.
int HR_ExtendNurb(int method, double distance, int side, int realloc_cv, int realloc_knot,
                  HR_Nurb* pNurb);
// One heap block: a table of count pointers (rounded up to 16 bytes) then
// count records; freed by one free of the table.
int HR_AllocateStructArray(int count, int struct_size, int zero_flag, void*** papStructure);
int HR_AllocateNurbArray(int count, int zero_flag, HR_Nurb*** papNurb);
// Frees every record's arrays, then the block; sets *papNurb to null.
void HR_FreeNurbArray(int count, HR_Nurb*** papNurb);

// ===== one-parameter minimisation and closest points =========================

// The function minimised: *f and *df at t. Returns 0 to go on, a positive
// value when t is good enough (the search stops), negative on failure.
typedef int (*HR_MinimizeFunc)(void* context, double t, double* f, double* df);

// Narrows t0 .. t1 (ordered on return) until f(t) < f(t0) and f(t) < f(t1),
// in at most count steps (count < 1: 30 steps from the midpoint; else from
// the caller's *t). Returns -1 on failure, the evaluator's positive code
// when it stopped the search, else 0.
int HR_BracketMinimum(HR_MinimizeFunc func, void* context, int count, double* t0, double* t,
                      double* t1);
// Brent's minimisation with derivatives on ax .. cx (any order) from bx
// between them; tol relative, zeps absolute tolerance. *t_addr = the
// minimum. 0 converged, 2 max_it reached, the evaluator's non-zero code, or
// HR_ILLEGAL_INPUT.
int HR_NRdbrent(HR_MinimizeFunc func, void* context, double ax, double bx, double cx,
                double tol, double zeps, int max_it, double* t_addr);

// Search trees for closest points. Every node begins with an HR_TreeNode;
// kinds with the bit of value 2 set (inner nodes and the curve-tree header)
// have two children.
enum {
    HR_TREE_INNER = 2,
    HR_TREE_BEZIER_PIECE = 9,
    HR_TREE_CURVE_SPAN = 17,
    HR_TREE_CURVE_HEADER = 1030,
};
struct HR_TreeNode {
    int32_t kind;
    double box_min[3];  // the node's bounding box; coordinates past dim stay 0
    double box_max[3];
};
struct HR_TreeInner : HR_TreeNode {
    HR_TreeNode* child[2];  // in parameter order; child[1] may be null (one-span curve)
};
// A leaf of a Bezier tree: one piece of the subdivided Bezier.
struct HR_TreeBezierPiece : HR_TreeNode {
    double a, b;  // the piece's interval in 0 .. 1 of the whole Bezier
    double* cv;   // order vertices (Bezier form on 0 .. 1), in the tree's block
};
// A Bezier tree: one heap block holding pieces - 1 inner nodes (the first is
// the root), the pieces' vertices and the pieces (pieces = 2^levels).
struct HR_BezierTree {
    HR_TreeInner root;
};
struct HR_TreeCurveSpan;
// A curve tree, one leaf per non-empty span, in one heap block. It refers
// to its curve without copying it: the caller keeps the curve alive and
// unchanged for as long as the tree is used.
struct HR_NurbTree : HR_TreeInner {
    int32_t span_count;        // non-empty spans = leaves
    HR_TreeCurveSpan* leaves;  // span_count leaves in parameter order
    int32_t closed;            // HR_IsClosedNurb of the curve (0, 1, 2)
    const HR_Nurb* curve;      // borrowed
};
// A leaf of a curve tree: one non-empty span.
struct HR_TreeCurveSpan : HR_TreeNode {
    double a, b;              // the span's knot interval
    double* cv;               // the span in Bezier form (order vertices), in the tree's block
    int32_t span_index;       // relative span of the curve (its first vertex)
    HR_BezierTree* bez_tree;  // built by the search on first use (order > 2), owned
};

// Closest point to pPoint (dim coordinates) of the curve between t0 and t1.
// method 0: local search from the guess *t, following the distance
// downhill across spans; method 1: global search through a tree built and
// freed here; method 2: global search through the caller's tree, passed in
// place of the curve (the search may add span trees to it). *t = result.
// Returns 0 or a non-negative code of the last local search, or a
// negative code.
int HR_EvNurbClosestPoint(int method, const void* pNurb, double t0, double t1,
                          const double* pPoint, double* t);
// 0, HR_ILLEGAL_INPUT or HR_OUT_OF_MEMORY; *ppNurbTree is set only on success.
int HR_CreateNurbTree(const HR_Nurb* pNurb, HR_NurbTree** ppNurbTree);
// Frees the tree and the span trees in it; *ppNurbTree = null.
void HR_FreeNurbTree(HR_NurbTree** ppNurbTree);
// Closest point of one Bezier piece (vertices on 0 .. 1; for method 2 an
// HR_BezierTree* in their place) between t0 and t1 inside 0 .. 1; methods
// as above (method 0 falls back to a tree when the local search fails).
int HR_EvBezierClosestPoint(int method, int dim, int is_rat, int order, const void* pBez,
                            double t0, double t1, const double* pPoint, double* t);
// levels < 1: 1 for order 2, 2 for order 3, 3 for orders 4 and 5, else 4.
int HR_CreateBezierTree(int dim, int is_rat, int order, const double* pBezCV, int levels,
                        HR_BezierTree** ppBezierTree);
void HR_FreeBezierTree(HR_BezierTree** ppBezierTree);
// Closest point of the non-rational cubic P0 .. P3 to pPoint with
// 0 <= t0 < t1 <= 1 and the guess t0 < *t < t1; a point within stop_distance
// ends the search. 0 found, 1 stopped early, -1 failure.
int HR_CubicBezierClosestPoint(int dim, const double* P0, const double* P1, const double* P2,
                               const double* P3, double t0, double t1, const double* pPoint,
                               double stop_distance, double tolerance, int max_it, double* t);

// ===== curve display walk ====================================================

// Receives one span as a Bezier piece on t_a .. t_b: order vertices of 4
// doubles (x, y, z, w), homogeneous for rational curves, w = 1 otherwise,
// coordinates past the curve's dim 0 (a curve of dim 1 is shown as its
// graph: x = parameter, y = value; above dim 3 the first three coordinates
// are shown). flags: bit 0 first span passed, bit 1 last span of the domain.
// A non-zero result stops the walk.
typedef int (*HR_BezierSpanCallback)(void* user, int flags, double t_a, double t_b, int order,
                                     const double* vertices);
typedef int (*HR_DisplayPointCallback)(void* user, double t, const double* point);
typedef int (*HR_DisplayEndCallback)(void* user);

// The state of one polyline generation; tolerances are kept squared.
struct HR_DisplayContext {
    double min_chord2;                // a piece (below the top) this short is accepted
    double max_chord2;                // a piece longer than this is subdivided
    double max_deviation2;            // largest distance from the chord
    double max_relative_deviation2;   // largest distance from the chord / chord length
    int max_depth;                    // a piece at this depth is output as it is
    int capacity;                     // 4-double vertices in work (256)
    double* work;                     // capacity x 4 doubles, borrowed
    void* user;
    HR_DisplayPointCallback start_callback;  // the curve's start point (may be null)
    HR_DisplayPointCallback point_callback;  // every further point (may be null)
    HR_DisplayEndCallback end_callback;      // once after the last point (may be null)
};

// Calls callback for every non-empty span in order. 0, the first non-zero
// callback result, or HR_ILLEGAL_INPUT.
int HR_ForEachNurbBezier(const HR_Nurb* pNurb, void* user, HR_BezierSpanCallback callback);
// Flattens the curve into a polyline within the tolerances: the start
// point, then for every span its inner points and its end point. 0, the
// first non-zero callback result, -1 when the start point cannot be
// evaluated or a span is refused, or HR_ILLEGAL_INPUT.
int HR_DisplayNurb(const HR_Nurb* pNurb, double min_chord, double max_chord, double max_deviation,
                   double max_relative_deviation, int max_depth, void* user,
                   HR_DisplayPointCallback start_callback, HR_DisplayPointCallback point_callback,
                   HR_DisplayEndCallback end_callback);
// The span callback of HR_DisplayNurb; context is an HR_DisplayContext.
int HR_DisplayBezierSpan(void* context, int flags, double t_a, double t_b, int order,
                         const double* vertices);
// Subdivides the order vertices at work index source (placing the split
// at destination) until flat, reporting points. 0 or a callback result.
int HR_DisplayBezierPiece(double t_a, double t_b, HR_DisplayContext* context, int order,
                          int depth, int source, int destination);

// ===== surface records and evaluation ========================================

// Partial outputs come in the order S, Su, Sv, Suu, Suv, Svv, ...: for each
// total order k the k+1 partials with k - j u-derivatives and j
// v-derivatives, j = 0 .. k; each gets dim doubles, null entries are
// skipped. Quadrant (side at a knot line): 1 u and v from the right, 2 u
// from the left, 3 both from the left, 4 v from the left. span_hints (two
// ints, in and out, may be null) are relative spans as for curves. These
// evaluators do not check their arguments.
int HR_EvNurbSrf(const HR_NurbSrf* pNurbSrf, int* span_hints, double u, double v, int der_count,
                 int quadrant, double* const* ap_out);
// Evaluation on the given relative spans. 0, or -1 at a zero weight.
int HR_EvNurbSrfSpan(const HR_NurbSrf* pNurbSrf, int span_u, int span_v, double u, double v,
                     int der_count, double* const* ap_out);
int HR_EvNurbSrfPoint(const HR_NurbSrf* pNurbSrf, int* span_hints, double u, double v, double* P);
// Unit normal of a 3-D surface; at a pole or collapsed edge (one first
// partial negligible against the other) from the second partials, looking
// into the domain. 0; -1 evaluation failed (N = 0); -2 zero normal;
// -3 no normal from the second partials. Su and Sv may be null.
int HR_EvNurbSrfNormal(const HR_NurbSrf* pNurbSrf, int* span_hints, double u, double v,
                       int quadrant, double* P, double* Su, double* Sv, double* N);

// Exchanges the directions (vertex grid transposed in place).
int HR_TransposeNurbSrf(HR_NurbSrf* pNurbSrf);
// Runs direction 0 or 1 backwards (its knots negated and reversed).
int HR_ReverseNurbSrf(int direction, HR_NurbSrf* pNurbSrf);
// Lengthens the surface by distance past a side (1 start of direction 1,
// 2 end of direction 0, 3 end of direction 1, 4 start of direction 0) as
// HR_ExtendNurb does for curves; returns that routine's code.
int HR_ExtendNurbSrf(int method, double distance, int side, int realloc_cv, int realloc_knot,
                     HR_NurbSrf* pNurbSrf);
// Domain of one direction (t0, t1 may be null). 0, -1, HR_ILLEGAL_INPUT.
int HR_GetNurbSrfDomain(const HR_NurbSrf* pNurbSrf, int direction, double* t0, double* t1);
int HR_SetNurbSrfDomain(int direction, double t0, double t1, HR_NurbSrf* pNurbSrf);
// 0 open, 1 closed (clamped, every line of vertices ends where it starts),
// 2 periodic, HR_ILLEGAL_INPUT.
int HR_IsClosedNurbSrf(const HR_NurbSrf* pNurbSrf, int direction);
// 1 when the boundary line of vertices is a single point (side 1 end and
// 3 start of direction 0, side 2 end and 4 start of direction 1), 0 not or
// not clamped, -1 a zero weight, HR_ILLEGAL_INPUT.
int HR_IsCollapsedNurbSrfSide(const HR_NurbSrf* pNurbSrf, int side);
// Vertices cv0 .. cv1 (homogeneous) of the iso-curve running in direction
// dir at parameter t of the other direction. 0 or HR_ILLEGAL_INPUT.
int HR_GetNurbSrfIsoCurveCVs(const HR_NurbSrf* pNurbSrf, int dir, double t, int cv0, int cv1,
                             double* pCV);
// Length of the control polygon. 0, -1 (zero weight), HR_ILLEGAL_INPUT.
int HR_LengthBezierPolygon(const HR_Bezier* pBezier, double* length);
int HR_LengthNurbPolygon(const HR_Nurb* pNurb, double* length);
