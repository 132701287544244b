// hr.h: the NURBS toolkit. Public functions return HR_SUCCESS (0) or a
// negative HR_ code (some return a non-negative count or index on success)
// and report failures through HR_ReportError. Records never own their
// arrays: the caller allocates and frees them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// ===== records, return codes and error hooks ================================

// A NURB curve. Domain knot[order-2] .. knot[cv_count-1].
struct HR_Nurb {
    int32_t dim;       // coordinates of a point, >= 1 (weight not counted)
    int32_t is_rat;    // 0 or 1; rational vertices are homogeneous, weight last
    int32_t order;     // degree + 1, >= 2
    int32_t cv_count;  // >= order
    double* cv;        // cv_count * (dim + is_rat) doubles; caller's heap block
    double* knot;      // order + cv_count - 2 knots, non-decreasing; caller's heap block
};

// A NURB surface; vertex (i, j) starts at double (i * cv_count[1] + j) * (dim + is_rat).
struct HR_NurbSrf {
    int32_t dim;          // >= 1
    int32_t is_rat;       // 0 or 1
    int32_t order[2];     // each >= 2
    int32_t cv_count[2];  // each >= order of that direction
    double* knot[2];      // order + cv_count - 2 knots each; caller's heap blocks
    double* cv;           // cv_count[0] * cv_count[1] vertices; caller's heap block
};

// One Bezier piece on 0 .. 1.
struct HR_Bezier {
    int32_t dim;
    int32_t is_rat;
    int32_t order;  // degree + 1
    double* cv;     // order vertices of dim + is_rat doubles, homogeneous when rational
};

enum HR_ReturnCode : int32_t {
    HR_SUCCESS = 0,
    HR_FAILURE = -32100,
    HR_ILLEGAL_INPUT = -32101,
    HR_CANCEL = -32102,
    HR_OUT_OF_MEMORY = -32103,
    HR_ILLEGAL_KNOTS = -32110,
    HR_ILLEGAL_CVS = -32111,
    HR_ILLEGAL_NURB = -32112,
    HR_UNABLE_TO_WRITE = -32130,
    HR_UNABLE_TO_READ = -32131,
    HR_UNABLE_TO_SEEK = -32132,
    HR_END_OF_FILE = -32133,
    HR_CRC_FAILED = -32134,
    HR_UNEXPECTED_VALUE = -32135,
    HR_NOT_ASCII_FILE = -32136,
    HR_NOT_SUPPORTED = -32137,
};

// Name of a return code ("HR_SUCCESS" ... "HR_NOT_SUPPORTED"), or
// "Unknown return code" for any other value. Static text.
const char* HR_GetReturnCodeName(int code);
// The current time in universal time (every output may be null): 0, or -1
// when the clock gives none (the outputs then hold 1970-01-01 00:00:00).
int HR_GetCurrentTime(int* year, int* month, int* date, int* hour, int* minute, int* second);
// "5 Dec 1996 14:30:22" into sTime (room for 21 characters); the text is
// empty after HR_ILLEGAL_INPUT (a date or time out of range).
int HR_GetDateString(int year, int month, int date, int hour, int minute, int second,
                     char* sTime);
// The name of an IGES unit system 0 .. 11 ("unit", "inches", "Feet" ...)
// into sUnitName (room for 12 characters); another code leaves it as it
// was. HR_SUCCESS or HR_ILLEGAL_INPUT.
int HR_GetUnitName(int capitalised, int singular, int unit_system, char* sUnitName);

// Counters of everything the toolkit reported; zero at start, never reset.
struct HR_ErrorCounters {
    uint32_t errors;       // HR_ReportError calls
    uint32_t warnings;     // HR_ReportWarning calls
    uint32_t math_errors;  // HR_CountMathError calls
    uint32_t fp_errors;    // floating-point error signals: nothing counts them
};
extern HR_ErrorCounters HR_Counters;

// The reporting hooks. Each call counts; an installed hook (null by
// default) also receives the report, e.g. to show it on a console or to
// collect it in a test. The toolkit never prints by itself.
typedef void (*HR_ReportHook)(const char* source_file, int line, const char* message);
extern HR_ReportHook HR_ErrorHook;
extern HR_ReportHook HR_WarningHook;
void HR_ReportError(const char* source_file, int line, const char* message);
void HR_ReportWarning(const char* source_file, int line, const char* message);

// Non-zero asks a long computation to stop with HR_CANCEL. Without an
// installed hook the answer is always 0.
extern int (*HR_CancelHook)(void);
int HR_CheckCancel(void);

// Math-library errors: counted by HR_CountMathError; the toolkit keeps
// neither text. An installed hook (null by default) also receives the error
// type ("DOMAIN", "ARGUMENT SINGULARITY" ...) and the function's name.
typedef void (*HR_MathErrorReportHook)(const char* type_text, const char* function_name);
extern HR_MathErrorReportHook HR_MathErrorHook;
void HR_CountMathError(const char* type_text, const char* function_name);
uint32_t HR_GetMathErrorCount(void);
uint32_t HR_GetFPErrorCount(void);

// The record of one failed call of a mathematical function.
struct HR_MathException {
    int type;          // 1 domain, 2 argument singularity, 3 overflow,
                       // 4 underflow, 5 total and 6 partial loss of significance
    const char* name;  // the function's name, e.g. "sqrt"
    double arg1;
    double arg2;
    double retval;     // in: the library's result; out: the repaired result
};
// Stores the repaired result in e->retval, sets errno, counts the error
// (underflow excepted) and returns 1 (handled).
int HR_MathErrorHandler(HR_MathException* e);

// ===== knots, spans, binomials, sorting =====================================

// Knot vectors are given as order, cv_count and order + cv_count - 2
// non-decreasing knots, as in HR_Nurb. Spans returned here are relative to
// the domain: span s (0 <= s <= cv_count - order) runs from knot order-2+s
// to knot order-1+s and is shaped by vertices s .. s+order-1.

// t0 = knot[order-2], t1 = knot[cv_count-1] (either may be null). Returns 0.
int HR_GetKnotDomain(int order, int cv_count, const double* knot, double* t0, double* t1);
// Span of the domain holding t. At a knot, side -1 picks the span ending
// there, +1 the one starting there; t outside the domain gives the first or
// last span. A hint 1 .. cv_count-order (the span of a previous call)
// shortens the search. Returns 0 (HR_ILLEGAL_INPUT for an unusable vector).
int HR_GetKnotSpan(int order, int cv_count, const double* knot, double t, int side,
                   int span_hint, int* span);
// Maps the domain affinely onto t0 .. t1 in place, both ends exact.
int HR_SetKnotDomain(double t0, double t1, int order, int cv_count, double* knot);
// The largest (|k0| + |k1| + (k1 - k0)) 2^-52 over neighbouring distinct
// knots. 0, -1 decreasing knots, -2 all knots equal, or HR_ILLEGAL_INPUT.
int HR_GetKnotTolerance(int order, int cv_count, const double* knot, double* tolerance);
// Number of knots equal to knot i (0 when i is outside 0 .. knot_count-1).
int HR_GetKnotMultiplicity(int knot_count, const double* knot, int i);
// Number of non-empty spans of the domain, or HR_ILLEGAL_INPUT.
int HR_GetSpanCount(int order, int cv_count, const double* knot);
// Number of values exceeding every value before them (0 for n < 2).
int HR_CountIncreases(const double* values, int n);
// Index i with knot[i] <= t < knot[i+1] of a non-empty interval of the n
// values; -1 below knot[0]; n-1 at knot[n-1]; n above it.
int HR_SearchKnots(const double* knot, int n, double t);
// Replaces k0 .. k(n-1) by -k(n-1) .. -k0. 0 or HR_ILLEGAL_INPUT.
int HR_ReverseKnots(int order, int cv_count, double* knot);
// 1 when the knot spacing repeats with the period, 0 not, or HR_ILLEGAL_INPUT.
int HR_IsPeriodicKnotVector(int order, int cv_count, const double* knot);
// Rewrites the order-2 knots at each end so that the spacing repeats.
int HR_SetPeriodicKnots(int order, int cv_count, double* knot);
// Removes one copy of the first interior knot when it has full multiplicity
// and the curve is smooth there; *mult receives its multiplicity (after the
// removal). 0 or HR_ILLEGAL_INPUT.
int HR_RemoveRedundantKnot(int cvdim, int order, int* cv_count, double* cv, double* knot,
                           int* mult);
// HR_RemoveRedundantKnot along the whole curve; may lower cv_count.
int HR_RemoveRedundantKnots(HR_Nurb* nurb);
// The binomial coefficient (i+j choose i); 0 when i or j is negative.
double HR_Binomial(int i, int j);
// Writes the column_count x row_count transpose of a row-major array of
// element_size-byte elements; source and destination may be the same.
// 0, HR_ILLEGAL_INPUT or HR_OUT_OF_MEMORY.
int HR_TransposeArray(int row_count, int column_count, int element_size, const void* pSource,
                      void* pDestination);
// Replaces values >= max|w| 1.49e-8 by their reciprocals and the others by 0;
// returns the number inverted (0 and no change when all are 0).
int HR_InvertSingularValues(int count, double* values);
// Solves sub[i-1] x[i-1] + diag[i] x[i] + super[i] x[i+1] = rhs[i] for dim
// right-hand sides (n points of dim doubles); super is overwritten.
// 0, -1 bad arguments, -2 zero pivot. x may be rhs.
int HR_SolveTridiagonal(int dim, int n, const double* sub, const double* diag, double* super,
                        const double* rhs, double* x);

// In-place heap sort (ascending, not stable) of count records of size bytes.
void HR_HeapSort(void* base, size_t count, size_t size,
                 int (*compare)(const void* a, const void* b));
// Fills index with 0 .. count-1 sorted by compare(user, i, j). Method 1 (a
// quick sort) is not available: it warns and heap-sorts.
void HR_SortIndices(int method, void* user, int* index, int count,
                    int (*compare)(void* user, int i, int j));

// ===== vectors, matrices and angles ==========================================

// A matrix: row_count + 1 row pointers (the last just past the data) and
// row_count x column_count doubles in one heap block; null after a report
// on failure. Release with HR_FreeMatrix (or one free of the table).
double** HR_AllocateMatrix(int row_count, int column_count);
void HR_FreeMatrix(double*** matrix_addr);
// n x n identity into a plain row-major array; nothing when n < 1 or !M.
void HR_SetIdentityMatrix(int n, double* M);

// Lengths without overflow for dim 2 and 3 (dim >= 1, no checks).
double HR_LengthVector(int dim, const double* V);
double HR_Distance(int dim, const double* P, const double* Q);
double HR_DistanceToMidpoint(int dim, const double* P, const double* Q, const double* R);
double HR_DistanceSquared(int dim, const double* P, const double* Q);
double HR_LengthSquared(int dim, const double* V);
double HR_DotProduct(int dim, const double* U, const double* V);
// U . (P - Q).
double HR_DotDifference(int dim, const double* U, const double* P, const double* Q);

// U = V / |V|: 0, or -1 (a warning, U untouched) for a zero vector.
int HR_UnitVector(int dim, const double* V, double* U);
// W = U x V (W may be null, U or V), *length = sine of the angle:
// 0, 1 U zero, 2 V zero, 3 both.
int HR_CrossProduct(const double* U, const double* V, double* W, double* length);
// 1 when |P - Q|^2 <= t2, else 0 (0 for a negative t2).
int HR_IsNearPoint(int dim, const double* P, const double* Q, double t2);
// 1 when the arrays agree within the relative tolerance 1.49e-8.
int HR_IsSamePoint(int count, const double* P, const double* Q);
// Nearest and farthest distance from P to the box Lo .. Hi:
// 2 P outside, 1 P a corner, 0 otherwise.
int HR_GetPointBoxDistance(int dim, const double* P, const double* Lo, const double* Hi,
                           double* dmin, double* dmax);
// Range of N . (C - P) over the corners C of the 3-D box spanned by A and B.
void HR_GetBoxPlaneRange(const double* P, const double* N, const double* A, const double* B,
                         double* min, double* max);
// X = projection of P (the origin when null) onto E[0]x + E[1]y + E[2]z + E[3] = 0.
int HR_ProjectPointToPlane(const double* E, const double* P, double* X);
void HR_MinArray(int count, const double* A, const double* B, double* Out);
void HR_MaxArray(int count, const double* A, const double* B, double* Out);
// Reverses count elements of step doubles in place; 0 or -1.
int HR_ReverseArray(int step, int count, double* A);

// Box of count points packed dim + is_rat apart (rational ones divided by
// their weights); with init 0 the given box is widened. 0 (init), 1 box
// changed, 0 unchanged, -2 zero or sign-changing weight, HR_ILLEGAL_INPUT.
int HR_GetPointsBox(int dim, int is_rat, int count, const double* points, int init,
                    double* min, double* max);
// Length of the polygon through count points stride doubles apart (0 =
// dim + is_rat). 0, -1 zero weight, HR_ILLEGAL_INPUT.
int HR_LengthPolygon(int dim, int is_rat, int count, const double* P, int stride,
                     double* length);
// Greville parameters of vertices cv0 .. cv1 into g[0 .. cv1-cv0].
int HR_GetGrevAb(int order, int cv_count, const double* knot, int cv0, int cv1, double* g);

// U = V/|V| and dU = (dV - (dV.U) U) / |V|^2: 0, -2 (V zero, U from dV), -1.
int HR_EvUnitVectorDer(int dim, const double* V, const double* dV, double* U, double* dU);
// 1 when a = |Su|^2, b = Su.Sv, c = |Sv|^2 describe nearly parallel or
// negligible partials; *det = a c - b^2.
int HR_IsDegenerateGram(double a, double b, double c, double* det);
// Unit normal; 0 regular, 1 from the second partials, -1 none.
int HR_EvUnitNormal(int quadrant, const double* Su, const double* Sv, const double* Suu,
                    const double* Suv, const double* Svv, double* N);
// End vertices of a Bezier of the given order from end derivatives.
int HR_Get2ndBezCVFrom1rstDer(int dim, int order, const double* P0, const double* D1,
                              double* CV1);
int HR_Get3rdBezCVFrom2ndDer(int dim, int order, const double* P0, const double* CV1,
                             const double* D2, double* CV2);
int HR_GetDerFromCurvature(int dim, const double* D1, const double* K, double* D2);
int HR_Get3rdBezCVFromCurvature(int dim, int order, const double* P0, const double* CV1,
                                const double* K, double* CV2);
// 4 x 4 row-major power-to-Bezier matrix for degree 1 .. 3.
int HR_GetPowerToBezierMatrix(int degree, double* M);

double HR_DegreesToRadians(double angle);
double HR_GradsToRadians(double angle);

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

// ===== linear solvers, planes and lines ======================================

// Matrices passed as double** come from HR_AllocateMatrix (row pointers).
// The small solvers' ratio is the smallest pivot magnitude over the
// largest: 1 for a perfectly conditioned system, near 0 nearly singular.

// Singular value decomposition A = U diag(w) V^T of the m x n matrix a
// (m >= n); a is replaced by U, v (n x n) receives V. The values are not
// sorted and are >= 0. 0; -1 when m < 2 or n < 2; -2 when the QR sweeps
// of one value exceed max_it (or 30) without converging.
int HR_NRsvd(int max_it, int m, int n, double** a, double* w, double** v);
// Gauss-Jordan elimination without pivoting of the n x n band matrix rows
// (cyclic when periodic) against rhs_count right-hand sides, row k at
// rhs + k * rhs_stride; rhs receives the solution and rows the identity.
// Entries left off the identity are printed on the console.
// 0, or HR_ILLEGAL_INPUT for a zero pivot.
int HR_SolveBandedSystem(int rhs_count, int rhs_stride, int n, int band, int periodic,
                         double** rows, double* rhs);
// [[a, b], [c, d]] (x0, x1) = (u, v) with complete pivoting.
// 0; -1 all coefficients 0; -2 singular. Outputs 0 on failure.
int HR_Solve2x2(double a, double b, double c, double d, double u, double v, double* x0,
                double* x1, double* ratio);
// R_i . x = b_i with complete pivoting. 0; -1, -2, -3 for a zero first,
// second or third pivot (outputs 0).
int HR_Solve3x3(const double* R0, const double* R1, const double* R2, double b0, double b1,
                double b2, double* x0, double* x1, double* x2, double* ratio);
// a U + b V = T (3 doubles each) from two of the equations; residual is the
// third equation's signed remainder. 0; -1 U and V zero; -2 parallel
// (a = b = 0, residual = the largest double).
int HR_Solve3x2(const double* U, const double* V, const double* T, double* a, double* b,
                double* residual, double* ratio);

// Unit normal of the plane through three 3-D points: 0; 1 found but an
// edge is off the plane by more than 1.49e-8 relative; -1 collinear or
// coincident points (N = 0).
int HR_NormalTo3Points(const double* P0, const double* P1, const double* P2, double* N);
// Mean of count points (rational ones divided by their weights, a zero
// weight taken as 1). 0 or HR_ILLEGAL_INPUT.
int HR_GetCentroid(int dim, int is_rat, int count, const double* points, double* centroid);
// Least-squares hyperplane E[0] x0 + ... + E[dim-1] x(dim-1) + E[dim] = 0
// with |E| = 1 over all dim + 1 coefficients. The fit is made about the
// points' centroid and scaled to their extent, so it does not depend on
// how far they lie from the origin. 0 plane found; 1 degenerate (no
// normal); -2 SVD failure; HR_ILLEGAL_INPUT; HR_OUT_OF_MEMORY.
int HR_FitPlane(int dim, int is_rat, int count, const double* points, double* E);
// 1 when all 3-D points lie within tolerance of their fitted plane, 0 not,
// -1 no plane; point (on the plane) and normal (unit) may be null.
int HR_IsPlanar(int is_rat, int count, const double* points, double tolerance, double* point,
                double* normal);
// 1 when every point lies within tolerance of the line P0 P1, 0 not, -1 a
// zero weight or P0 = P1; *maxdist (may be null) the largest distance, or
// -1.0 for a negative result.
int HR_IsLinear(int dim, int is_rat, int count, const double* points, const double* P0,
                const double* P1, double tolerance, double* maxdist);
// Distance from X to the line through P with unit direction U.
int HR_DistanceToLine(const double* P, const double* U, int dim, int is_rat, const double* X,
                      double* distance);
// t of the foot of X on P0 + t (P1 - P0): 0, or -1 (t = 0.5) when P0 = P1.
int HR_ClosestPointOnLine(int dim, const double* P0, const double* P1, const double* X,
                          double* t);
// The same with t clamped to 0 .. 1.
int HR_ClosestPointOnSegment(int dim, const double* P0, const double* P1, const double* X,
                             double* t);
// R within sqrt(t2) of the segment P Q: 0 not near, 1 near the inside,
// 2 near P, 3 near Q; *t (may be null) the segment parameter.
int HR_IsPointNearSegment(int dim, const double* P, const double* Q, const double* R, double t2,
                          double* t);
// Closest points P0 + t0 U0 and P1 + t1 U1 of two 3-D lines and their
// midpoint (each output may be null). 0; 1 nearly parallel; -1, -2 parallel
// or a zero direction (t0 = 0, t1 the foot of P0 on the second line).
int HR_ClosestPointsOfLines(const double* P0, const double* U0, const double* P1,
                            const double* U1, double* t0, double* t1, double* mid);
// P = a unit vector perpendicular to V (P may be V): 0, or -1 for V = 0.
int HR_GetPerpendicularVector(const double* V, double* P);
// W = HR_GetPerpendicularVector(V), X = unit V x W: 0 or -1.
int HR_GetOrthonormalFrame(const double* V, double* W, double* X);
// K = normal-curvature vector of a surface (partials Su .. Svv, unit
// normal N) in tangent direction T. 0, a negative solver result (K = 0),
// or HR_EvUnitVectorDer's -2 / -1 for a zero T.
int HR_EvNormalCurvature(const double* Su, const double* Sv, const double* Suu,
                         const double* Suv, const double* Svv, const double* N, const double* T,
                         double* K);

// ===== 4 x 4 transforms ======================================================

// A projective transform: 16 doubles, row-major, M[r][c] at 4 r + c, applied
// to column vectors: (x', y', z', w') = M (x, y, z, 1), then divided by w'.
// HR_MultiplyXform(A, B, AB) gives A B, so B acts first. Caller-owned;
// every constructor sets the identity first (after its null check).
typedef double HR_Xform[16];

// The primitive records all begin with their placement, an HR_Xform; the
// transforms below touch nothing else of them.
struct HR_Block;
struct HR_Wedge;
struct HR_Sphere;
struct HR_Torus;
struct HR_Frustrum;
struct HR_Slab;

// 1 when the diagonal is exactly 1 and the rest exactly 0.
int HR_IsIdentityXform(const HR_Xform xform);
// 1 when all 16 entries are zero (of either sign).
int HR_IsZeroXform(const HR_Xform xform);
void HR_SetIdentityXform(HR_Xform xform);
// AB = A B; AB may be A or B.
void HR_MultiplyXform(const HR_Xform A, const HR_Xform B, HR_Xform AB);
// 0, or -1 ("HR_InvertXform: singular matrix", Minv untouched); Minv may be M.
int HR_InvertXform(const HR_Xform M, HR_Xform Minv);
// Inverse of a row-major 3 x 3 matrix (Minv may be M): 0 or -1.
int HR_Invert3x3(const double* M, double* Minv);

// Constructors: 0, HR_ILLEGAL_INPUT, or -1 as noted. Null centers are the
// origin; axes are used as given (pass unit vectors).
int HR_GetTranslationXform(const double* Delta, HR_Xform xform);
int HR_GetScaleXform(double scale, const double* center, HR_Xform xform);
// Scale by s_k along axis k (null: the coordinate axes) about center.
int HR_GetAxisScaleXform(double s0, const double* axis0, double s1, const double* axis1,
                         double s2, const double* axis2, const double* center, HR_Xform xform);
// Right-handed rotation by the angle with sine s and cosine c about the
// axis (null: z) through center.
int HR_GetRotationXform(const double* axis, const double* center, double s, double c,
                        HR_Xform xform);
// Rotation about the origin turning unit UnitV0 into UnitV1 (the identity
// for parallel or opposite vectors).
int HR_GetVectorRotationXform(const double* UnitV0, const double* UnitV1, HR_Xform xform);
// Translation, uniform scale and rotation taking segment A0 A1 onto B0 B1;
// -1 when only one segment is shorter than tolerance.
int HR_GetAlignXform(const double* A0, const double* A1, const double* B0, const double* B1,
                     double tolerance, HR_Xform xform);
// Orthogonal projection onto the plane through P with unit normal N
// (null: the origin and z).
int HR_GetPlaneProjectionXform(const double* P, const double* N, HR_Xform xform);
// Projection along Vector (null: z) onto E[0]x + E[1]y + E[2]z + E[3] = 0;
// -1 when Vector is zero or parallel to the plane.
int HR_GetSkewProjectionXform(const double* PlaneEqn, const double* Vector, HR_Xform xform);

// Application. Outputs may be the inputs.
// 3-D point with the homogeneous divide; -1 (undivided result) for w' = 0.
int HR_Xform3DPoint(const HR_Xform xform, const double* pPoint0, double* pPoint1);
// pPoint1 = M pPoint0 (4 doubles each), no divide.
int HR_Xform4DPoint(const HR_Xform xform, const double* pPoint0, double* pPoint1);
// Upper-left 3 x 3 times the vector; -1 (result written) when row 3 would
// give the vector a weight.
int HR_Xform3DVector(const HR_Xform xform, const double* pVector0, double* pVector1);
// count points of dim 1 .. 3 (+ weight), read stride0 and written stride1
// doubles apart; rational results stay homogeneous. -1 at a zero weight
// (earlier points done, the rest untouched).
int HR_XformPoints(const HR_Xform xform, int dim, int is_rat, int count, int stride0,
                   const double* pPoint0, int stride1, double* pPoint1);
// Moves count packed points by Delta (rational ones by Delta x weight).
int HR_TranslatePoints(const double* Delta, int dim, int is_rat, int count, double* Points);
// Vertices in place: 0, or 1 for a zero transform (nothing changed).
int HR_XformNurb(const HR_Xform xform, HR_Nurb* pNurb);
int HR_XformNurbSrf(const HR_Xform xform, HR_NurbSrf* pNurbSrf);
// placement = xform x placement: 0, or 1 for a zero transform.
int HR_XformBlock(const HR_Xform xform, HR_Block* pBlock);
int HR_XformWedge(const HR_Xform xform, HR_Wedge* pWedge);
int HR_XformSphere(const HR_Xform xform, HR_Sphere* pSphere);
int HR_XformTorus(const HR_Xform xform, HR_Torus* pTorus);
int HR_XformFrustrum(const HR_Xform xform, HR_Frustrum* pFrustrum);
int HR_XformSlab(const HR_Xform xform, HR_Slab* pSlab);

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

// ===== ODE integration, arc length and frames ================================

// dy/dt at t (n values each). Negative on failure.
typedef int (*HR_OdeEval)(void* user, double t, const double* y, double* dydt);
// One quality-controlled step from *x with trial size htry: y (in/out),
// dydx at x, fractional tolerance eps, error scale yscal; *x advances by
// *hdid, *hnext is the suggested next size. 0 or negative.
typedef int (*HR_OdeStep)(double* y, const double* dydx, int n, double* x, double htry,
                          double eps, const double* yscal, double* hdid, double* hnext,
                          HR_OdeEval eval, void* user);

// Adaptive integration of dy/dt = eval(t, y) from t0 to t1 (t1 < t0 runs
// backwards); Y is replaced by y(t1) on success only. With kount non-null
// and kmax >= 3 about kmax evenly spread states are tabulated into xp and
// yp (n doubles per entry). 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY,
// HR_CANCEL, -1 eval failed, -2 ode_func failed, -3 step too small,
// -4 more than max_step steps.
int HR_NRodeint(int n, double* Y, double t0, double t1, double fractional_tol, double absolute_tol,
                double first_step_size, double min_step_size, int max_step, int* nok, int* nbad,
                HR_OdeEval eval, void* user, HR_OdeStep ode_func, int kmax, double* xp,
                double* yp, int* kount);
// One Cash-Karp step of size h: 5th-order yout and its error estimate.
// 0, -1 eval failed, HR_OUT_OF_MEMORY.
int rkck(const double* y, const double* dydx, int n, double x, double h, double* yout,
         double* yerr, HR_OdeEval eval, void* user);
// The general quality-controlled step. 0, -1 rkck failed, -2 step size
// underflow, HR_OUT_OF_MEMORY.
int rkqs(double* y, const double* dydx, int n, double* x, double htry, double eps,
         const double* yscal, double* hdid, double* hnext, HR_OdeEval eval, void* user);
// The step of the frame system (n = 3, user = the rail HR_Bezier): keeps E
// a unit vector normal to the rail. 0 or -1.
int RPFrame_rkqs(double* y, const double* dydx, int n, double* x, double htry, double eps,
                 const double* yscal, double* hdid, double* hnext, HR_OdeEval eval, void* user);
// Carries UnitE0 (projected normal to the rail at t0) along the 3-D Bezier
// to t1 without rotation about the tangent. 0, HR_ILLEGAL_INPUT or the
// integrator's code.
int HR_EvBezierRPFrame(const HR_Bezier* pBezier, double t0, double t1, const double* UnitE0,
                       double* E1);
// Arc length between t0 and t1 (of 0 .. 1). tab_count (may be null) is the
// tabulation capacity in and the entries written out (below 3: none);
// tab_t holds parameters, tab_s the length from t0. 0 or -1.
int HR_LengthBezier(const HR_Bezier* pBezier, double t0, double t1, double tolerance,
                    int* tab_count, double* tab_t, double* tab_s, double* length);
// Arc length of t0 .. t1 (inside the domain), tabulated as above. 0; 1 the
// tables were too short (nothing tabulated); HR_ILLEGAL_INPUT; -1, -2 span
// not found for t0, t1; -3 a span's length failed.
int HR_LengthNurb(const HR_Nurb* pNurb, double t0, double t1, double tolerance, int* tab_count,
                  double* tab_t, double* tab_s, double* length);
// t[i] = parameter where the length from t0 is s[i] (strictly increasing
// in 0 .. 1) times that of t0 .. t1; t may be s; length may be null.
// Returns the number of points only approximated (>= 0), HR_ILLEGAL_INPUT,
// HR_OUT_OF_MEMORY, or -1 .. -5.
int HR_ArcLengthPointsOnNurb(const HR_Nurb* pNurb, double t0, double t1, int count,
                             const double* s, double tolerance, double* t, double* length);
int HR_ArcLengthPointOnNurb(const HR_Nurb* pNurb, double t0, double t1, double s,
                            double tolerance, double* t, double* length);

// ===== interpolation and lofts ===============================================

// Input of HR_InterpolateNurb; owned by the caller.
struct HR_InterpInput {
    double uniformity;       // parameter steps are distance^(1 - uniformity): 0 chord, 1 uniform
    double* cv;              // optional vertex buffer (dim x cv_count); taken over, set to null
    double* aKnot;           // optional knot buffer (cv_count + 2); taken over, set to null
    double* aEndVector[2];   // vectors of end conditions 3 .. 7 at the start and the end
    const double* aPoint;    // count points of dim doubles
    int32_t dim;             // >= 1
    int32_t count;           // >= 2; >= 3 when closed
    int32_t is_closed;       // 0 open, 1 closed (clamped), 2 periodic
    int32_t bKnotsAreSet;    // aKnot[2] .. aKnot[cv_count-1] hold the points' parameters
    int32_t method[2];       // end conditions 0 .. 7 at the start and the end
};

// Cubic through the points: end_type 0 open, 1 closed, 2 periodic;
// start_tan / end_tan optional derivatives; knot_style 1 chord length,
// 2 its square root, else uniform. pNurb receives new arrays. 0; -1 bad
// input; -2 coincident neighbours or a zero pivot.
int HR_CubicNurbThroughPoints(int dim, int count, const double* aPoint, int end_type,
                              const double* start_tan, const double* end_tan, int knot_style,
                              HR_Nurb* pNurb);
// Cubic from an HR_InterpInput. 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY,
// -1 / -2 from the solvers. pNurb holds whatever arrays were made, also
// on failure (the caller frees them).
int HR_InterpolateNurb(HR_InterpInput* pInput, HR_Nurb* pNurb);
// cv holds for each of cv_count/2 parameters a value and a derivative (dim
// doubles each) and receives the vertices of the C1 cubic over knot (first
// and last parameters three times, inner ones twice). 0 or -1.
int HR_CubicNurbFromHermite(int dim, int cv_count, const double* knot, double* cv);
// Parameters of the points (stride dim + is_rat, rational ones divided by
// their weights) into knot[0 ..] for exponent e = 1 - uniformity; one more
// for the closing span when is_closed. 0 or HR_ILLEGAL_INPUT.
int HR_GetInterpKnots(int count, int dim, int is_rat, const double* pPoints, double e,
                      int is_closed, double* knot);
// Sets vertex 1 (which 0), the vertex before the last (which 1) or both
// (other values, methods 0 .. 2 only) by an end condition of points of
// cvdim doubles placed as interpolation places them. 0 or HR_ILLEGAL_INPUT.
int HR_SetInterpEndCondition(int which, int method, const double* aEndVector, int cvdim,
                             int cv_count, double* pCV, const double* aKnot);
// Middle vertex of the quadratic Bezier through P0 (0), P1 (u), P2 (1).
// 0, or HR_ILLEGAL_INPUT (C = (P0 + P2) / 2) for u near 0 or 1.
int HR_GetQuadBezCVFrom3Points(int dim, const double* P0, const double* P1, const double* P2,
                               double u, double* C);
// Inner vertices of the cubic Bezier through P0 (0), P1 (u), P2 (v), P3
// (1); either output may be null. 0, or HR_ILLEGAL_INPUT (thirds of the
// chord) for a singular system.
int HR_GetCubicBezCVsFrom4Points(int dim, const double* P0, const double* P1, const double* P2,
                                 const double* P3, double u, double v, double* B1, double* B2);
// In-place solves for the inner vertices of clamped (cv_count >= 5) and
// periodic (cv_count >= 6) interpolating cubics. 0, -1 bad arguments,
// -2 zero pivot.
int HR_SolveInterpInterior(int dim, int cv_count, const double* knot, double* cv);
int HR_SolveInterpPeriodic(int dim, int cv_count, const double* knot, double* cv);

// Input of the lofts; owned by the caller. The curves must share dim,
// is_rat, order, cv_count and knots (taken from the first, not checked).
struct HR_LoftInput {
    double uniformity;       // spacing across the curves, as in HR_InterpInput
    double* cv;              // optional vertex buffer of the surface; taken over
    double* aKnot[2];        // optional knot buffers of directions 0 and 1; taken over
    double* aEndVector[2];   // rows for end conditions 3 .. 7 (cubic loft)
    HR_Nurb** apNurb;        // count curves, borrowed
    int32_t count;           // >= 2; >= 3 when closed
    int32_t is_closed;       // 0 open, 1 closed, 2 periodic (cubic loft)
    int32_t bKnotsAreSet[2]; // aKnot[0] holds the curves' parameters / aKnot[1] the knots along
    int32_t method[2];       // end conditions at the first and the last curve (cubic loft)
};

// Surfaces through the curves: direction 0 across them (cubic, or degree
// 1 for the ruled loft), direction 1 along them. pNurbSrf is cleared and
// receives arrays that belong to the caller (also on failure). 0,
// HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY, or the solvers' -1 / -2.
int HR_LoftNurb(HR_LoftInput* pInput, HR_NurbSrf* pNurbSrf);
int HR_RuledLoftNurb(HR_LoftInput* pInput, HR_NurbSrf* pNurbSrf);
// Parameters of the curves from knot[0] = 0 (one more when closed), spaced
// by the largest vertex distance of neighbours raised to |e|.
int HR_GetLoftKnots(int count, HR_Nurb* const* apNurb, double e, int is_closed, double* aKnot);

// Makes vertices cv0 .. cv1 take the values they hold on entry at the
// parameters gt[cv0] .. gt[cv1] (the others fixed), by a banded solve; dim
// counts the solved coordinates (a rational curve's weights stay). 0,
// HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY, -1 parameter outside the knots,
// -2 a row without unknowns, -3 the solve failed, -4 zero weight.
int HR_GrevilleInterpolate(int dim, int is_rat, int order, int cv_count, double* cv,
                           const double* knot, int periodic, int cv0, int cv1, const double* gt);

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

// ===== circles, arcs, conics and surface primitives ==========================

// Circles and arcs are exact rational quadratics (order 3, is_rat 1): span
// ends weight 1, the middle vertex of a span of angle a weight cos(a / 2).
// Curve records get new heap arrays where their cv or knot is null; a
// non-null array must hold 9 vertices of dim + 1 doubles or 10 knots.

// An arc for HR_ArcToNurb; runs counter-clockwise about normal.
struct HR_Arc {
    double center[3];
    double normal[3];  // in dimension 2 it must be (0, 0, z)
    double start[3];
    double mid[3];     // on the arc halfway (by angle) from start to end
    double end[3];     // equal to start for a full circle
    int32_t dim;       // 2 or 3: in 2 only x and y of each point are used
};

// Full ellipse C + A0 cos + A1 sin (the axes carry the semi-axes; null
// center = origin, then dim <= 3): 9 vertices, knots 0 .. pi (r0 + r1).
// 0 or HR_ILLEGAL_INPUT.
int HR_QuadraticNurbEllipse(int dim, const double* pCenter, const double* pUnitAxis0,
                            const double* pUnitAxis1, HR_Nurb* pNurb);
// Arc of the given angle (> 0) from pStart through pMidpoint to pEnd about
// pCenter (null: origin) and pNormal (null: z); 1, 2 or 4 spans; knots
// spaced by arc length (by angle when radius is 0). dim 2 or 3.
// 0, HR_ILLEGAL_INPUT or HR_OUT_OF_MEMORY.
int HR_Quadratic3dNurbArc(int dim, const double* pNormal, const double* pCenter, double radius,
                          const double* pStart, const double* pMidpoint, const double* pEnd,
                          double angle, HR_Nurb* pNurb);
int HR_ArcToNurb(const HR_Arc* pArc, HR_Nurb* pNurb);
// Angle (0 .. 2 pi) of the arc with that end and middle point.
double HR_GetArcAngle(int dim, const double* pEnd, const double* pMid, const double* pCenter);
// The point halfway along the counter-clockwise arc about pNormal from P0
// to P1 (3-D). 0; 1 P1 = P0 (full circle: the opposite point); -1 a
// degenerate radius or normal, or P1 in P0's direction (opposite point).
int HR_GetArcMidPoint(const double* pP0, const double* pP1, const double* pCenter,
                      const double* pNormal, double* pMid);
// Centre of the 2-D circle through three points. 0; 1 the distances
// disagree; 2 ill-conditioned; -1 collinear (centre not written).
int HR_CircleThrough3Points(const double* pP0, const double* pP1, const double* pP2,
                            double* pCenter);
// Middle of the 2-D arc from P0 to P1 with bulge tan(angle / 4) (positive:
// counter-clockwise, midpoint right of the chord). 0; 1 zero bulge (chord
// midpoint); -1 P0 = P1.
int HR_BulgeArcMidPoint(const double* pP0, const double* pP1, double bulge, double* pMid);

// Input of the profile constructions; each uses its own fields.
struct HR_ProfileInput {
    double Direction[3];      // extrusion vector (its length is the distance)
    double Point0[3];         // revolution and swing axis from Point0 ...
    double Point1[3];         // ... towards Point1
    double angle0, angle1;    // revolution range, radians (equal: full turn)
    double scale;             // swing scale (0 means 1)
    HR_Nurb* pProfileNurb;    // borrowed
    HR_Nurb* pTrajectoryNurb; // swing only, borrowed
};

// The sphere primitive: placement, radius, revolution a0 .. a1 about z
// from x, latitudes b0 .. b1 from the equator towards +z (radians; equal
// values mean the full range).
struct HR_Sphere {
    HR_Xform xform;
    double radius;  // > 0
    double a0, a1;
    double b0, b1;
};

// The block primitive: placement, then its eight corners: the four of the
// base in order around it, then the four above them in the same order.
// A wedge read from IGES is a block whose corner pairs may coincide.
struct HR_Block {
    HR_Xform xform;
    double corner[8][3];
};

// The torus primitive (HR_InitTorus fills it).
struct HR_Torus {
    HR_Xform xform;
    double maj_radius;       // axis to tube centre, > 0
    double min_radius;       // tube radius, > 0
    double angle[2];         // revolution about z from x (equal: full turn)
    double minor_angle[2];   // tube section about (maj_radius, 0, 0) in xz from +x
                             // towards +z (equal: full circle)
};

// The frustum primitive: a (possibly elliptic) cone or cylinder along z.
struct HR_Frustrum {
    HR_Xform xform;
    double height;        // non-zero
    double rx[2];         // radius along x at the bottom [0] and the top [1]
    double ry[2];         // along y; zero exactly where rx is zero, not at both ends
    double angle[2];      // revolution range (circular ends only; equal: full)
    double f[2];          // covered part of the height as fractions (equal: 0 .. 1)
    double normal0[3];    // bottom end plane normal (oblique when -1 < z < 0)
    double normal1[3];    // top end plane normal (oblique when 0 < z < 1)
};

// The wedge primitive: placement, then six corners: the three of the first
// triangle, then the three of the second in the same order.
struct HR_Wedge {
    HR_Xform xform;
    double corner[6][3];
};

// The slab primitive: a planar profile in z = 0 extruded by height. The
// profile's segments run through points[]: a line segment (flag 0) takes
// two consecutive points, an arc (flag non-zero) four: start, centre, a
// point on the arc, end; consecutive segments share their end point, so
// segments + 2 x arcs + 1 points are needed. point_count is how many the
// array holds; a profile that needs more is refused.
struct HR_Slab {
    HR_Xform xform;
    double height;                   // non-zero
    int32_t segment_count;
    int32_t point_count;             // points held by points[]
    const double* points;            // point_count points of 2 doubles (x, y); borrowed
    const unsigned char* arc_flags;  // segment_count bytes, non-zero: arc; borrowed
};

// End cuts of an extruded chamfer or fillet: the planes through the start
// and the end of the sweep with these normals ((0, 0, -1) and (0, 0, 1):
// square ends).
struct HR_EndCuts {
    double start_normal[3];
    double end_normal[3];
};

// The chamfer primitive: the section corner P0 and the chamfer line P1 P2,
// swept by length along z or, with revolve set, by angle (radians) about z.
struct HR_Chamfer {
    HR_Xform xform;
    double sweep;        // length or angle
    HR_EndCuts cuts;
    double point[3][3];  // P0 the corner, then P1 and P2
    int32_t revolve;
};

// The fillet primitive: as the chamfer, the section bounded by the corner
// P0 and the fillet arc (whose ends are the other two section points).
struct HR_Fillet {
    HR_Xform xform;
    double sweep;        // length or angle
    HR_EndCuts cuts;
    double corner[3];    // P0
    HR_Nurb profile;     // the fillet arc; its arrays are borrowed
    int32_t revolve;
};

// Writes the Euclidean surface point of one pair of curve vertices (each
// homogeneous, with its inverse weight, 0 for a zero weight).
typedef int (*HR_TensorProductFunc)(void* context, double w0inv, const double* cv0,
                                    double w1inv, const double* cv1, double* point);

// The constructions reuse non-null knot[0], knot[1] and cv arrays of the
// surface (large enough) and allocate missing ones; the caller owns them.
// Extrusion: direction 0 the Direction (knots 0, |Direction|), direction 1
// the (2-D or 3-D) profile. 0, -1 zero Direction, HR_ILLEGAL_INPUT.
int HR_ExtrudeNurb(const HR_ProfileInput* pInput, HR_NurbSrf* pNurbSrf);
// Direction 0 from pNurb0, direction 1 from pNurb1, vertex (i, j) from the
// callback. 0 or HR_OUT_OF_MEMORY.
int HR_TensorProduct(const HR_Nurb* pNurb0, const HR_Nurb* pNurb1, void* context,
                     HR_TensorProductFunc callback, HR_NurbSrf* pNurbSrf);
// Revolution of a 3-D profile about Point0 -> Point1 from angle0 to angle1
// (direction 0 the rotation, knots by arc length at the largest radius).
// 0, 1 profile on the axis, a negative code.
int HR_RevolveNurb(const HR_ProfileInput* pInput, HR_NurbSrf* pNurbSrf);
// The profile turned and scaled by the trajectory's position about the
// axis (its height kept). 0 or a negative code.
int HR_SwingNurb(const HR_ProfileInput* pInput, HR_NurbSrf* pNurbSrf);
// 0 ring torus, 1 self-intersecting, -1 .. -3, HR_ILLEGAL_INPUT.
int HR_NurbTorus(const HR_Torus* pTorus, HR_NurbSrf* pNurbSrf);
// 0, -1 .. -3, HR_ILLEGAL_INPUT.
int HR_NurbSphere(const HR_Sphere* pSphere, HR_NurbSrf* pNurbSrf);
// 0, 1 the surface passes through its axis, -3, -4, HR_ILLEGAL_INPUT.
int HR_NurbFrustrum(const HR_Frustrum* pFrustrum, HR_NurbSrf* pNurbSrf);
// Clears the record: identity placement, the radii, all angles 0 (full).
int HR_InitTorus(double min_radius, double maj_radius, HR_Torus* pTorus);

// ===== chunked geometry file ==================================================
//
// A file is the 32-byte title "3D Geometry File Format        1", a start
// section of text lines (chunk 1) and then chunks, which may nest. A chunk
// is a u32 typecode and an i32 word, both little-endian: with bit 31 of the
// typecode set (a short chunk) the word is the chunk's whole value; else it
// counts the bytes that follow it up to the chunk's end (data, nested
// chunks and a CRC-16 of two bytes at the end when the chunk has one).

#define TYPECODE_CATEGORY(typecode) ((uint32_t)(typecode) & 0x7FFF0000u)
enum : uint32_t {
    TCODE_SHORT = 0x80000000u,        // bit 31: a short chunk
    TCODE_START_SECTION = 1,          // the start section's text lines
    TCODE_NK = 0x00010000u,           // category of kernel-object chunks
    TCODE_END_MARK = 0xFFFFFFFFu,     // short, value 0: closes a container's chunks
};

// The handle of one open chunk, usually a local record of the caller; one
// per open chunk, so files and nesting depths are independent. A handle
// cleared with only typecode and file set can read data through it.
struct HR_ChunkHeader {
    uint32_t typecode;
    int32_t length;           // reading: the length or short value read;
                              // writing: the value given, the length after the end
    int64_t length_position;  // writing: file offset of the length word
    FILE* file;               // borrowed: opened ("rb" / "wb") and closed by the caller
    int32_t crc_on;           // 1 while bytes through this handle feed the register
    int32_t crc;              // the running CRC-16 register (16 bits)
    int64_t data_end;         // reading: file offset just past a long chunk's
                              // data; 0 when unknown (then the file's end bounds it)
};

// Feeds count bytes into a CRC-16 register (polynomial 0x1021, augmented
// form: the check value is the register after two more zero bytes) and
// returns the new register. A register starts at 1.
int HR_CRC16(int crc, size_t count, const void* data);

// Writes count bytes; feeds them to the register when the CRC is on.
// HR_UNABLE_TO_WRITE unless all were written.
int HR_WriteBytes(int count, const void* data, HR_ChunkHeader* header);
// Reads count bytes (fed to the register when the CRC is on). A 4-byte
// read at the very end of the file gives HR_END_OF_FILE; every other short
// read, and a read beyond the chunk's known end, HR_UNABLE_TO_READ.
int HR_ReadBytes(int count, void* buffer, HR_ChunkHeader* header);
// An i32 length (0 for null) and the characters without terminator.
int HR_WriteString(const char* text, HR_ChunkHeader* header);
// Little-endian i32 and IEEE double fields.
int HR_WriteInt(int32_t value, HR_ChunkHeader* header);
int HR_WriteDouble(double value, HR_ChunkHeader* header);
int HR_ReadInt(int32_t* value, HR_ChunkHeader* header);
int HR_ReadDouble(double* value, HR_ChunkHeader* header);
// count < 1 reads nothing; else HR_ReadBytes. The caller terminates text.
int HR_ReadChars(int count, char* buffer, HR_ChunkHeader* header);
// Seeks count bytes forward; HR_UNABLE_TO_SEEK when that would pass the
// chunk's data or the file's end (a damaged file) or the seek fails.
int HR_SkipBytes(int count, HR_ChunkHeader* header);
// Skips the data of a chunk whose typecode and length were just read: a
// short chunk has none; a long chunk of length 0 gives HR_ILLEGAL_INPUT.
int HR_SkipChunk(HR_ChunkHeader* header);
// Bytes from the file position to the end of the chunk's data (to the end
// of the file for a handle without a known end). HR_UNABLE_TO_SEEK when a
// position cannot be had.
int HR_ChunkBytesLeft(const HR_ChunkHeader* header, int64_t* left);

// Clears the handle and writes the typecode and the value (0 as the place
// of a long chunk's length); the CRC is off.
int HR_BeginWriteChunk(uint32_t typecode, int32_t value, HR_ChunkHeader* header, FILE* file);
// Writes the length of a long chunk into its length word.
int HR_EndWriteChunk(HR_ChunkHeader* header);
// Clears the handle and reads typecode and length or value. HR_END_OF_FILE
// when the file ends before the chunk; HR_UNABLE_TO_READ when it ends
// inside the chunk's header or data (a damaged file); HR_UNEXPECTED_VALUE
// for a negative length.
int HR_BeginReadChunk(HR_ChunkHeader* header, FILE* file);
// HR_BeginReadChunk of a chunk nested in outer: HR_END_OF_FILE at the end
// of outer's data, HR_UNABLE_TO_READ when fewer than 8 bytes are left in
// it, HR_UNEXPECTED_VALUE when a long chunk does not fit in it.
int HR_BeginReadInnerChunk(const HR_ChunkHeader* outer, HR_ChunkHeader* header);
// Register 1, CRC on: after the chunk's begin, before its data.
int HR_BeginChunkCRC(HR_ChunkHeader* header);
// Writes the check value (high byte first) after the data, before the end.
int HR_WriteChunkCRC(HR_ChunkHeader* header);
// Reads the stored check value; HR_CRC_FAILED unless the data match it.
int HR_ReadChunkCRC(HR_ChunkHeader* header);

// The title and the start section: "Last modified", "Units" (unit system
// 0 .. 11 of HR_GetUnitName), "Preprocessor", "Interface" (the text, or
// "Not available"), the maker's contact block when asked, the comment.
int HR_WriteFileHeader(int unit_system, const char* interface_text, const char* comment,
                       int contact_block, FILE* file);
// Receives the start section's text for the duration of the call.
typedef void (*HR_StartSectionCallback)(const char* text);
// Checks the title and version (any version above 0, stored in *version)
// and reads or skips the start section, leaving the file at the first
// chunk. HR_UNEXPECTED_VALUE for another title, version or start section.
int HR_ReadFileHeader(int* version, HR_StartSectionCallback callback, FILE* file);

// ===== polylines with parameters and tangents ================================

// A growable run of curve samples: for each sample a parameter, a point and
// a unit tangent, each array optional. The record belongs to its caller;
// its arrays belong to the record and are freed by HR_FreePolyline.
struct HR_Polyline {
    int32_t dim;       // coordinates per point and per tangent
    int32_t count;     // samples stored
    int32_t capacity;  // samples the existing arrays can hold
    double* t;         // count parameters, or null
    double* P;         // count x dim coordinates, or null
    double* T;         // count x dim tangent coordinates, or null
};

// Clears every field and sets dim. 0, or HR_ILLEGAL_INPUT for a null record.
int HR_InitPolyline(int dim, HR_Polyline* pPolyline);
// Room for n samples: nothing when n <= capacity; a record without
// capacity gets all three arrays, otherwise each existing array grows.
// 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY (capacity then unchanged).
int HR_ReservePolyline(int n, HR_Polyline* pPolyline);
// Appends one sample of the given parts (each may be null). A record
// without capacity gets count + 512 samples' room in the arrays of the
// given parts only; a full one grows by 512. A given part without its array
// fails with HR_ILLEGAL_INPUT and appends nothing; HR_OUT_OF_MEMORY.
int HR_AppendPolyline(const double* t, const double* P, const double* T, HR_Polyline* pPolyline);
// Frees the arrays and clears the record (dim too). Accepts null.
int HR_FreePolyline(HR_Polyline* pPolyline);
// Length of the point polygon (0 for fewer than two samples).
int HR_LengthPolyline(const HR_Polyline* pPolyline, double* length);
// Indices of the shortest and the longest segment by squared length (the
// first of equals wins); either output may be null. 0 or HR_ILLEGAL_INPUT
// (no points, fewer than two samples).
int HR_ExtremePolylineSegments(const HR_Polyline* pPolyline, int* shortest, int* longest);
// Appends samples first .. p2->count - 1 of p2 to p1; dims must agree and
// each of t, P, T exist in both or neither. 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY.
int HR_AppendPolylineTail(HR_Polyline* p1, const HR_Polyline* p2, int first);
// Shrinks the arrays to count samples. 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY.
int HR_CompactPolyline(HR_Polyline* pPolyline);

// ===== curve flattening =======================================================

// The flattener's working record: the tolerances as squares and the stack
// of homogeneous Bezier control points that holds every subdivision level.
struct MB {
    double cos_angle;            // cos(angle) for 0 < angle < pi, else 0
    double chord_ratio_squared;  // squares of the positive limits; 1e300 for off
    double max_chord_squared;
    double max_length_squared;
    int32_t depth_limit;         // 6
    int32_t point_limit;         // most samples in the target polyline
    int32_t Blength;             // capacity of B in control points
    double* B;                   // Blength points of x w, y w, z w, w; owned here
    HR_Polyline* pPolyline;      // borrowed: the target
};

// Appends samples of pNurb over t0 .. t1 (the whole domain unless
// domain start <= t0 < t1 <= domain end) whose segments stay within the
// angle (radians) between tangents, the chord height relative to the chord
// (chord_ratio), the absolute chord height (max_chord) and the segment
// length (max_length); a limit <= 0 is off. add_start asks for the sample
// at t0. aspect >= 1 bounds longest / shortest segment by resampling
// uniformly by arc length. n_spans > 0 samples uniformly instead
// (HR_NurbToPolylineUniform). Only the first three coordinates take part in
// the tests. Sets the polyline's dim. 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY;
// samples appended before a failing span stay.
int HR_NurbToPolyline(const HR_Nurb* pNurb, double t0, double t1, int add_start, int n_spans,
                      int n_sub, double angle, double chord_ratio, double aspect,
                      double max_chord, double max_length, HR_Polyline* pPolyline);
// n_spans x n_sub samples at equal arc-length steps; with n_sub >= 2 each
// group of n_sub steps is thinned on its own.
int HR_NurbToPolylineUniform(const HR_Nurb* pNurb, double t0, double t1, int add_start,
                             int n_spans, int n_sub, double angle, double chord_ratio,
                             double aspect, double max_chord, double max_length,
                             HR_Polyline* pPolyline);
// Removes the samples between first and end (exclusive) that the chord of
// their kept neighbours represents within the tolerances; returns the
// number removed (HR_ILLEGAL_INPUT for bad indices or a record without P).
int HR_ThinPolyline(double angle, double chord_ratio, double max_chord, double max_length,
                    int first, int end, HR_Polyline* pPolyline);

// ===== surface mesher ==========================================================
//
// A NURB surface (optionally trimmed) becomes a mesh of triangles and
// quadrilaterals with a point and a unit normal per vertex. Stages in
// order: HR_PrepareMeshInput (grid choice), HR_BuildMesh (grid and
// adaptive quadtree), HR_AddMeshBoundary per trimming loop,
// HR_TriangulateMesh, HR_FinishMesh; HR_DestroyMesh at the end. Every list
// of the mesh is indexed from 1: slot 0 is zeroed and index 0 means "none".
// Corners and children of a cell run counter-clockwise from (u high,
// v high): 0 (hi, hi), 1 (lo, hi), 2 (lo, lo), 3 (hi, lo); neighbour and
// side k lie across +u, +v, -u, -v; side k runs from corner k-1 to corner k.

// The caller's options; the mesher only reads them.
struct HR_MeshParams {
    double aspect_ratio;    // largest ratio of the two grid spacings; < 1 off; [1, sqrt 2) acts as sqrt 2
    int32_t min_quads;      // least number of grid cells
    int32_t max_quads;      // most grid cells when 0 < max_quads < max_triangles / 2
    int32_t regular_grid;   // non-zero: no adaptive refinement
    int32_t uniform;        // non-zero: the faces of a shell share one spacing (read by the bridge)
    int32_t max_triangles;  // > 1: at most max_triangles / 2 leaf cells
    int32_t keep;           // non-zero: finishing leaves the mesh as built
    int32_t angle_unit;     // 1 degrees, 2 grads, otherwise radians
    double angle;           // largest angle between neighbouring normals and tangents; 0 off
    double chord_ratio;     // largest chord height / chord length
    double max_chord;       // largest chord height of flattened curves; 0 off
};

struct HR_Mesh;
struct HR_MeshCell;

// Point and unit normal at (u, v); quadrant 1 toward +u +v, 2 -u +v, 3 -u -v,
// 4 +u -v picks the side at degenerate points. 0, or negative when no point.
// A normal that cannot be had is the zero vector.
typedef int (*HR_MeshEvaluate)(void* user_data, double u, double v, int quadrant, double* P,
                               double* N);
// Stores the sample of grid crossing (i, j). 0 or HR_OUT_OF_MEMORY.
typedef int (*HR_MeshStore)(HR_Mesh* pMesh, int i, int j, const double* P, const double* N);
// Evaluates every grid crossing and hands each to store. 0 or negative.
typedef int (*HR_MeshEvaluateGrid)(void* user_data, const int32_t* grid_count,
                                   double* const* grid, HR_Mesh* pMesh, HR_MeshStore store);
typedef void (*HR_MeshRelease)(void* user_data);
// 0 the cell is fine, > 0 it must be split, < 0 stop refining.
typedef int (*HR_MeshCellTest)(void* user_data, HR_Mesh* pMesh, HR_MeshCell* cell);

// The prepared grid. One heap block holding its parameter arrays: the
// caller frees it with free() after HR_BuildMesh.
struct HR_MeshInput {
    int32_t bClosed[2];        // per direction: 0 open, 1 closed, 2 periodic
    int32_t bSing[4];          // 1 for a collapsed side: u max, v max, u min, v min
    int32_t grid_count[2];     // grid lines in u and v (cells + 1), >= 2
    double* grid[2];           // increasing grid parameters; inside this block
    double iso_length[2];      // longest flattened iso-curve per direction
    int32_t level_limit;       // refinement levels; 0 means 6, 1 no refinement
    int32_t leaf_limit;        // most leaf cells; 0 means 500000
    void* user_data;           // borrowed: the surface handed to the callbacks
    HR_MeshEvaluate evaluate;
    HR_MeshEvaluateGrid evaluate_grid;  // may be null: vertex by vertex
    HR_MeshRelease release;    // may be null; frees user_data, set by the caller
    double cos_angle;          // cos(angle) for 0 < angle < pi / 2, else 0 (off)
    double chord_ratio;
    double max_edge_length;    // absolute cell limits; 0 off
    double max_chord;
    HR_MeshCellTest test;      // may be null: HR_TestMeshCell
    int32_t keep;
    double preparation_time;   // seconds
    double iso_at[2];          // per direction: the other direction's parameter of
                               // the longest iso-curve (the grid curve)
};

struct HR_MeshVertex {
    int32_t id;            // its own index
    int32_t first_out;     // first edge starting here (chained by next_from_start)
    int32_t first_in;      // first edge ending here (chained by next_into_end)
    int32_t next_in_cell;  // next vertex of the extra list of the leaf holding it
    int32_t point;         // index into points; 0 none
    int32_t normal;        // index into normals; 0 none
    double u, v;
    int32_t shared;        // number shared with the matching vertices of the
                           // neighbouring faces' meshes of a shell; 0 none
};

// Edge flag bits.
enum : uint32_t {
    HR_EDGE_BOUNDARY_MASK = 0x7FFu,         // bits 0-10: owning boundary
    HR_EDGE_POSITION_SHIFT = 11,            // bits 11-24: position in that boundary
    HR_EDGE_POSITION_MASK = 0x3FFFu << 11,
    HR_EDGE_SIDES_SHIFT = 25,               // bits 25-28: attached sides
    HR_EDGE_SIDES_MASK = 0xFu << 25,
    HR_EDGE_BORDER_PORTION = 1u << 29,
    HR_EDGE_REMOVED = 1u << 31,
};

struct HR_MeshEdge {
    int32_t id;
    int32_t next_from_start;
    int32_t next_into_end;
    int32_t start, end;   // vertices
    int32_t left_face;    // face using the edge forwards
    int32_t right_face;   // face using it backwards
    uint32_t flags;       // HR_EDGE_ bits
    // Set when the meshes of a shell's faces are stitched: the facing edge
    // of the neighbouring face's mesh (mesh number from 1 in the shell's
    // array, edge index; 0 none), and 1 when the faces meet at a crease.
    int32_t link_mesh, link_edge;
    int32_t crease;
};

// Face flag bits: bit i (0..3) edge i used backwards.
enum : uint32_t {
    HR_FACE_FLIPPED = 1u << 4,
    HR_FACE_TRIANGLE = 1u << 5,
    HR_FACE_KIND_SHIFT = 7,   // bits 7-8: 1 triangle, 2 quad split c0-c2, 3 quad split c1-c3
    HR_FACE_KIND_MASK = 3u << 7,
};

struct HR_MeshFace {
    int32_t id;
    int32_t edge[4];           // edge[3] 0 for a triangle; counter-clockwise in (u, v)
    int32_t corner_normal[4];  // normal overriding the vertex's at a corner; 0 none
    uint32_t flags;            // HR_FACE_ bits
};

// Cell flag bits: bits 0-3 quadrant.
enum : uint32_t {
    HR_CELL_QUADRANT_MASK = 0xFu,
    HR_CELL_DONE = 1u << 4,
    HR_CELL_CULLED = 1u << 5,
    HR_CELL_DROPPED_SHIFT = 6,  // bits 6-9: corner k dropped
};

struct HR_MeshCell {
    uint32_t flags;
    HR_MeshCell* parent;        // null for a root cell
    HR_MeshCell* child[4];      // all null for a leaf
    HR_MeshCell* neighbour[4];  // same level across +u, +v, -u, -v; null when none
    int32_t corner[4];          // vertices
    int32_t extra;              // head of the further vertices inside (next_in_cell)
};

struct HR_MeshBoundary {
    int32_t id;
    int32_t closed;          // first and last vertex are the same
    int32_t inner;
    int32_t skipped;
    int32_t vertex_count;
    int32_t* vertices;       // vertex_count; owned by the mesh
    int32_t* edges;          // vertex_count - 1; owned by the mesh
    int32_t next;            // boundary continuing after the end; itself when closed
    int32_t previous;
    int32_t start_side, end_side;  // bits 1 u max, 2 v max, 4 u min, 8 v min
    int32_t portion_first, portion_last;
    int32_t run_count;
    int32_t* runs;           // owned by the mesh
    double box[4];           // u min, v min, u max, v max
};

// Cells come from blocks chained in creation order, never freed one by one.
enum { HR_MESH_CELL_BLOCK = 1000 };
struct HR_MeshCellBlock {
    HR_MeshCellBlock* next;
    int32_t used;
    HR_MeshCell cell[HR_MESH_CELL_BLOCK];
};

struct HR_Mesh {
    int32_t cell_count_u, cell_count_v;  // root cells per direction
    HR_MeshCell** rows;                  // cell_count_u rows of cell_count_v root cells (in this block)
    double* u_grid;                      // cell_count_u + 1 parameters; owned
    double* v_grid;                      // cell_count_v + 1 parameters; owned
    int32_t leaf_count;
    int32_t boundary_capacity, boundary_count;
    HR_MeshBoundary* boundaries;         // owned, like every list below
    int32_t vertex_capacity, vertex_count;
    HR_MeshVertex* vertices;
    int32_t edge_capacity, edge_count;
    HR_MeshEdge* edges;
    int32_t face_capacity, face_count;
    HR_MeshFace* faces;
    int32_t point_capacity, point_count;
    double (*points)[3];
    int32_t normal_capacity, normal_count;
    double (*normals)[3];                // normals[0] is the zero vector
    double cos_angle;                    // -2 when off (no angle fails)
    double chord_ratio_squared;          // 1 when off
    double max_edge_squared, max_chord_squared;  // 1e300 when off
    void* user_data;                     // borrowed until release
    HR_MeshCellTest test;
    HR_MeshEvaluate evaluate;
    HR_MeshRelease release;
    int32_t closed_u, closed_v;          // 0 open, 1 closed, 2 periodic
    int32_t singular_vertex[4];          // shared vertex of a collapsed side (bSing order)
    int32_t faces_made;                  // 0 not yet, 1 done, 2 cancelled
    int32_t boundaries_sorted, culled, triangulating, finished;
    HR_MeshCellBlock* first_block;
    HR_MeshCellBlock* current_block;
    HR_MeshCellBlock* cursor_block;      // refinement: first cell of the next pass
    int32_t cursor_index;
    double stage_time[9];                // seconds: preparation, grid, refinement, boundary
                                         // insertion, sorting, culling, cell faces, gaps, finishing
    int32_t split_count;                 // leaf_count - root cells after the build
};

// Chooses the grid of the surface (restricted to u_from .. u_to and
// v_from .. v_to when those lie inside its domain) from the parameters;
// *ppInput is a new block for the caller to free(). 0, HR_ILLEGAL_INPUT,
// HR_OUT_OF_MEMORY or the curve flattener's code.
int HR_PrepareMeshInput(const HR_NurbSrf* pNurbSrf, double u_from, double u_to, double v_from,
                        double v_to, const HR_MeshParams* pParams, HR_MeshInput** ppInput);
// n + 1 parameters of direction d over [t0, t1] at equal arc-length
// fractions along the iso-curve at iso_at of the other direction (the ends
// exactly t0 and t1); equal parameter steps when the curve has no length
// to measure. 0 or HR_ILLEGAL_INPUT / HR_OUT_OF_MEMORY.
int HR_MeshGridParameters(const HR_NurbSrf* pNurbSrf, int d, double iso_at, double t0, double t1,
                          int n, double* grid);
// Copies the options of pParams into the input (angle, chord ratio, keep,
// leaf and level limits). 0 or HR_ILLEGAL_INPUT.
int HR_SetMeshInputParams(const HR_MeshParams* pParams, HR_MeshInput* pInput);
// Length and interval count of a flattened iso-curve; short segments in a
// row count as one interval. 0 or HR_ILLEGAL_INPUT.
int HR_MeshIsoCurveCount(const HR_Polyline* pPolyline, double* length, int* count);
// Builds the grid, evaluates it and refines it into a balanced quadtree.
// 0 with *ppMesh (a negative cell test only stops the refinement),
// HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY (nothing made).
int HR_BuildMesh(const HR_MeshInput* pInput, HR_Mesh** ppMesh);
// The default refinement test: 0 fine, else the reason 1 (normals), 2 or
// 3 (folded corner), 4 (zero side of a root cell), 5 (side midpoint off its
// middle half) or 6 (chord height or length). Non-finite samples pass.
int HR_TestMeshCell(void* user_data, HR_Mesh* pMesh, HR_MeshCell* cell);
// Tests an unsplit, undone cell: 1 split, 0 not, HR_CANCEL (stop),
// HR_OUT_OF_MEMORY.
int HR_RefineMeshCell(HR_Mesh* pMesh, HR_MeshCell* cell);
// Splits a leaf into four and its larger neighbours as needed for balance.
// 0, HR_ILLEGAL_INPUT, HR_OUT_OF_MEMORY.
int HR_SplitMeshCell(HR_Mesh* pMesh, HR_MeshCell* cell);
// Evaluation callbacks for an HR_NurbSrf of dimension 3 as user data.
int HR_EvMeshPoint(void* surface, double u, double v, int quadrant, double* P, double* N);
int HR_EvMeshGrid(void* surface, const int32_t* grid_count, double* const* grid,
                  HR_Mesh* pMesh, HR_MeshStore store);

int HR_AddMeshBoundary(HR_Mesh* pMesh, int inner, int refine, int vcnt, const int* vi,
                       const int* edges);
int HR_TriangulateMesh(HR_Mesh* pMesh);
// 0, -1 for a null argument or mesh, or HR_TriangulateMesh's error.
int HR_FinishMesh(HR_Mesh** ppMesh);
int HR_FlipMesh(HR_Mesh* pMesh);
// Clears *ppMesh first, releases the user data when still set and frees
// everything. Accepts null and a pointer to null.
void HR_DestroyMesh(HR_Mesh** ppMesh);
// First and last grid parameter of direction dir (0 u, 1 v); either output
// may be null. 0 or HR_ILLEGAL_INPUT.
int HR_GetMeshDomain(const HR_Mesh* pMesh, int dir, double* t0, double* t1);

// List primitives. Each returns the new index, or HR_OUT_OF_MEMORY (the
// lists unchanged) or HR_ILLEGAL_INPUT.
int HR_AddMeshVertex(HR_Mesh* pMesh, int point, int normal, double u, double v);
// The edge goes to the front of start's outgoing and end's incoming chain.
int HR_AddMeshEdge(HR_Mesh* pMesh, int start, int end);
// The edge from start to end, else 0.
int HR_FindMeshEdge(const HR_Mesh* pMesh, int start, int end);
// Face of three or four edges (e3 0), ri non-zero when edge i is used
// backwards; 0 and nothing made when a corner has no point. A quad is kind
// 3 when |c0 c2| > |c1 c3| in 3-D, else kind 2 (also when two corners share
// a point record).
int HR_AddMeshFace(HR_Mesh* pMesh, int e0, int e1, int e2, int e3, int r0, int r1, int r2,
                   int r3);
int HR_AddMeshPoint(HR_Mesh* pMesh, const double* P);
int HR_AddMeshNormal(HR_Mesh* pMesh, const double* N);

// ===== IGES reader ===========================================================
//
// Reads an IGES file (fixed 80-column text records in the sections S, G, D,
// P, T) through one context. HR_IGESR_Begin checks the file, keeps the
// Start lines, parses the Global section and loads the Directory;
// HR_IGESR_GetEntity then reads entities from the Parameter section on
// demand and caches them in their directory entries. Every count, length
// and pointer the file gives is checked against the file before use.

struct HR_IGESEntity;

// One directory entry (two D records), in directory order: entry i
// describes DE pointer 2i + 1.
struct HR_IGESDirEntry {
    int32_t type;             // entity type number
    int32_t pdata;            // P sequence number of the first parameter record
    int32_t structure;
    int32_t line_font;
    int32_t level;
    int32_t view;
    int32_t transform;        // DE pointer of a transformation matrix, 0 = none
    int32_t label_display;
    int32_t status;           // bits 0-3 blank, 4-7 subordinate, 8-11 use, 12-15 hierarchy
    int32_t sequence_number;  // the entry's own DE pointer (odd)
    int32_t line_weight;
    int32_t colour;           // negative: DE pointer of a colour definition
    int32_t pline_count;      // parameter record count
    int32_t form;
    char label[9];            // columns 57-64 of the second record, NUL added
    int32_t subscript;
    HR_IGESEntity* entity;    // cached entity or null; owned by the entry
};

// The status word's fields.
inline int HR_IGESBlankStatus(const HR_IGESDirEntry* pDE) { return pDE->status & 15; }
inline int HR_IGESSubordinate(const HR_IGESDirEntry* pDE) { return (pDE->status >> 4) & 15; }
inline int HR_IGESEntityUse(const HR_IGESDirEntry* pDE) { return (pDE->status >> 8) & 15; }
inline int HR_IGESHierarchy(const HR_IGESDirEntry* pDE) { return (pDE->status >> 12) & 15; }

// The reader's context. The caller zero-fills it, sets file_name, pFile
// (opened "rb", at the first record) and optionally pJournal, and closes
// both files itself after HR_IGESR_End.
struct HR_IGESRFile {
    char file_name[1024];
    FILE* pFile;                // borrowed
    FILE* pJournal;             // borrowed; null drops the warnings
    char start_lines[32][73];   // S records, columns 1-72; an empty one ends the list
    char parameter_delimiter;   // G 1, default ','
    char record_delimiter;      // G 2, default ';'
    char sender_product_id[256];
    char sender_file_name[1024];
    char system_id[256];
    char preprocessor_version[258];
    int32_t integer_bits;       // default 32
    int32_t single_max_exponent;   // default 38
    int32_t single_digits;         // default 6
    int32_t double_max_exponent;   // default 308
    int32_t double_digits;         // default 15
    char receiver_product_id[256];
    double model_scale;         // default 1.0
    int32_t unit_flag;          // 1 .. 11, default 1
    char unit_name[32];
    int32_t line_weight_count;  // default 1
    double max_line_width;
    int32_t creation_date[6];   // year, month, day, hour, minute, second
    double min_resolution;
    double max_coordinate;
    char author[256];
    char organisation[256];
    int32_t iges_version;       // default 1
    int32_t drafting_standard;  // default 0
    int32_t modified_date[6];
    int32_t DE_count;
    HR_IGESDirEntry* directory; // DE_count entries, owned by the context
    int32_t record_length;      // 81 .. 84
    int32_t data_width;         // 72 for S, G, D; 64 for P
    char section;               // 'S', 'G', 'D', 'P', 'T'
    char line[88];              // current record; line[80] is NUL
    int32_t column;             // 0-based parse position in the data field
    long p_start;               // file offset of the first P record
    int32_t pline_de;           // DE pointer of the current P record, else 0
    int32_t line_number;        // 1-based record number of the current record
    long file_size;             // bytes in the file, bounds every count read
    int32_t depth;              // nesting of HR_IGESR_GetEntity calls
    int32_t param_state;        // entity parameter cursor (reader private)
    long precord_reads;         // P records read so far
};

int HR_IGESR_Begin(HR_IGESRFile* pIGESRfile);
// Frees the cached entities and the directory (DE_count and files stay).
int HR_IGESR_End(HR_IGESRFile* pIGESRfile);
// *ppDE = the entry of an odd DE pointer 1 .. 2 DE_count - 1.
int HR_IGESR_GetDE(HR_IGESRFile* pIGESRfile, int DE_Pointer, HR_IGESDirEntry** ppDE);
int HR_IGESR_FreeEntity(HR_IGESDirEntry* pDE);
// index[0 .. DE_count-1] = DE pointers sorted by the 0-terminated key list
// (1 type and form, 2 level, 3 colour, 4 entity use, 5 blank status,
// 6 subordinate switch, 7 label and subscript, 8 sequence number).
int HR_IGESR_SortDE(HR_IGESRFile* pIGESRfile, const int* keys, int* index);
// Reads and caches the entry's entity (0 success; HR_NOT_SUPPORTED; -1 the
// P data's type differs; -2 the P record's DE pointer differs; or a parser's
// negative code). The entity stays owned by the entry.
int HR_IGESR_GetEntity(HR_IGESRFile* pIGESRfile, HR_IGESDirEntry* pDE,
                       HR_IGESEntity** ppEntity);

// The record layer and the parsers (0, 1 at the record delimiter where
// noted, or a negative code).
int HR_IGESR_DetectRecordLength(FILE* pFile, int* record_length);
int HR_IGESR_ReadLine(HR_IGESRFile* pIGESRfile);
int HR_IGESR_ReadStartSection(HR_IGESRFile* pIGESRfile);
// 0, 1 when the section ended early (defaults kept, warnings written).
int HR_IGESR_ReadGlobalSection(HR_IGESRFile* pIGESRfile);
int HR_IGESR_ReadDirectory(HR_IGESRFile* pIGESRfile);
// The integer of a D field (0 when its last column is not a digit); then
// NUL at the field's first column.
int HR_IGESR_GetField(int column, int width, char* line);
// "WARNING line %d  column %d: " + message to the journal (at most 1023
// characters, no line break added).
void HR_IGESR_Warning(HR_IGESRFile* pIGESRfile, const char* format, ...);
int HR_IGESR_SkipBlanks(HR_IGESRFile* pIGESRfile);
int HR_IGESR_ExpectDelimiter(HR_IGESRFile* pIGESRfile);
int HR_IGESR_AtRecordDelimiter(HR_IGESRFile* pIGESRfile);  // 1 yes, 0 no
int HR_IGESR_ReadInt(HR_IGESRFile* pIGESRfile, int optional, int* value);
int HR_IGESR_ReadDouble(HR_IGESRFile* pIGESRfile, int optional, double* value);
int HR_IGESR_ReadInts(HR_IGESRFile* pIGESRfile, int optional, int count, int* values);
int HR_IGESR_ReadDoubles(HR_IGESRFile* pIGESRfile, int optional, int dim, double* values);
int HR_IGESR_ReadHollerithCount(HR_IGESRFile* pIGESRfile, int* count);
int HR_IGESR_ReadChars(HR_IGESRFile* pIGESRfile, int count, char* buffer);
int HR_IGESR_ReadString(HR_IGESRFile* pIGESRfile, int size, char* buffer);
// 13H YYMMDD.HHNNSS, or 15H YYYYMMDD.HHNNSS.
int HR_IGESR_ReadDate(HR_IGESRFile* pIGESRfile, int optional, int* year, int* month, int* day,
                      int* hour, int* minute, int* second);
// Nonzero unless value is positive, odd and value / 2 < DE_count.
int HR_IGESR_IsBadDEPointer(const HR_IGESRFile* pIGESRfile, int value);

// ---- entity records ---------------------------------------------------------
// Each record starts with the entity's composite transform; the fields of
// its type follow in the order below. Arrays live in the record's own heap
// block, behind the fields; everything goes with HR_IGESR_FreeEntity.

struct HR_IGES100 {  // circular arc, in its definition plane
    double center[2], start[2], end[2];
    double z;
};
struct HR_IGESPointers {  // 102 composite curve, 402 associativity
    int32_t count;
    int32_t* de;
};
struct HR_IGES104 {  // conic arc A x^2 + B x y + C y^2 + D x + E y + F = 0
    double coeff[6];
    double start[2], end[2];
    double z;
};
struct HR_IGES106 {  // copious data
    int32_t count;
    double* points;   // forms 1-3: count x 3 doubles
    double* vectors;  // form 3 only: count x 3 doubles, else null
    HR_Nurb* nurb;    // forms 11, 12, 63: the order-2 polyline, else null
};
struct HR_IGESPlane {  // 108 plane, 190 plane surface
    double axis[3][3];   // unit x, y and normal
    double center[3];
    double equation[4];  // A x + B y + C z + D = 0
    int32_t curve;       // 108 closed-curve DE pointer, 0 for none
    HR_NurbSrf srf;      // the bounded bilinear display patch
};
struct HR_IGES110 {
    double start[3], end[3];
};
struct HR_IGESCurve {  // 112, 126: the curve in toolkit form
    HR_Nurb* nurb;
};
struct HR_IGESSurface {  // 114, 128: the surface in toolkit form
    HR_NurbSrf* srf;
};
struct HR_IGES116 {
    double point[3];
};
struct HR_IGES118 {  // ruled surface
    int32_t de1, de2, dirflg, devflg;
    int32_t equal_arc_length;  // 1 for form 0, 0 for form 1
};
struct HR_IGES120 {  // surface of revolution
    double axis_start[3], axis_end[3];
    double sa, ta;
    int32_t generatrix;
};
struct HR_IGES122 {  // tabulated cylinder
    double terminate[3];
    int32_t directrix;
};
struct HR_IGES123 {
    double direction[3];
};
struct HR_IGES124 {
    HR_Xform matrix;
};
struct HR_IGES130 {  // offset curve
    int32_t de, flag, de2, ndim, pf;
    double d1, d2, td1, td2, tt1, tt2;
    double normal[3];
};
struct HR_IGES140 {  // offset surface
    int32_t surface;
    double distance;
};
// A curve of a 141 boundary.
struct HR_IGESBoundaryElement {
    int32_t curve;       // model-space curve
    int32_t reversed;    // 1 when SENSE is 2
    int32_t pref;
    int32_t k;           // parameter-space curves
    int32_t* pcurves;    // k DE pointers: `inner` when k <= 16, else own heap block
    int32_t inner[16];
};
struct HR_IGES141 {
    int32_t surface;
    int32_t count;
    HR_IGESBoundaryElement* elements;
};
struct HR_IGES142 {  // curve on a parametric surface
    int32_t surface;
    int32_t curve;  // model-space curve, 0 when not given
    int32_t pref;   // 2 parameter space, 1 model space, 3 both, 0 none
    int32_t count;  // 1, or 0 when the parameter-space curve is not given
    int32_t* boundaries;
};
struct HR_IGESBounded {  // 143 bounded, 144 trimmed surface, 510 face
    int32_t type;           // 143, 144 or 510
    int32_t surface;
    int32_t boundary_kind;  // 143: 2; 144: N1; 510: 1 outer loop first, 2 none
    int32_t count;
    int32_t* boundaries;    // boundary, curve-on-surface or loop DE pointers
};
struct HR_IGESSolids {  // 184 assembly, 186 manifold solid, 514 shell
    int32_t count;
    int32_t* items;       // 184 items, 186 shell then voids, 514 faces
    int32_t* flags;       // 184 transforms; 186, 514 reversed flags
};
struct HR_IGES308 {  // subfigure definition
    int32_t depth;
    int32_t count;
    int32_t* de;  // unchecked: check with HR_IGESR_GetDE before use
    char* name;   // null when empty
};
struct HR_IGES314 {  // colour definition
    float rgb[3];  // fractions 0 .. 1
    char* name;    // null when absent
};
struct HR_IGES408 {  // singular subfigure instance
    int32_t subfigure;
    double scale;
    double translation[3];
};
struct HR_IGES502 {  // vertex list
    int32_t count;
    double* points;  // count x 3 doubles
};
struct HR_IGESEdge {
    int32_t curve, start_list, start_index, end_list, end_index;
};
struct HR_IGES504 {
    int32_t count;
    HR_IGESEdge* edges;
};
struct HR_IGESLoopElement {
    int32_t curve;
    int32_t reversed;     // 1 where OF is 0
    int32_t no_pcurve;    // 1 when k is 0
    int32_t is_vertex;
    double vertex[3];
    int32_t k;
    int32_t* pcurves;     // `inner` when k <= 16, else own heap block
    int32_t inner[16];
};
struct HR_IGES508 {
    int32_t count;
    HR_IGESLoopElement* elements;
};

// An entity: its composite transform and the fields of its type. The
// fields live in a block of 320 bytes; arrays follow the record.
struct HR_IGESEntity {
    HR_Xform xform;
    union {
        unsigned char fields[320];
        HR_IGES100 e100;
        HR_IGESPointers pointers;  // 102, 402
        HR_IGES104 e104;
        HR_IGES106 e106;
        HR_IGESPlane plane;        // 108, 190
        HR_IGES110 e110;
        HR_IGESCurve curve;        // 112, 126
        HR_IGESSurface surface;    // 114, 128
        HR_IGES116 e116;
        HR_IGES118 e118;
        HR_IGES120 e120;
        HR_IGES122 e122;
        HR_IGES123 e123;
        HR_IGES124 e124;
        HR_IGES130 e130;
        HR_IGES140 e140;
        HR_IGES141 e141;
        HR_IGES142 e142;
        HR_IGESBounded bounded;    // 143, 144, 510
        HR_IGESSolids solids;      // 184, 186, 514
        HR_IGES308 e308;
        HR_IGES314 e314;
        HR_IGES408 e408;
        HR_IGES502 e502;
        HR_IGES504 e504;
        HR_IGES508 e508;
        HR_Block block;            // 150, 152
        HR_Frustrum frustrum;      // 154, 156, 192, 194
        HR_Sphere sphere;          // 158, 168, 196
        HR_Torus torus;            // 160, 198
    };
};

// Analytic curves as exact toolkit curves; the caller's record gets heap
// arrays where its cv or knot is null. dim 2 or 3 (3 at height z).
int HR_IGES_100ToNurb(double z, const double* Center, const double* StartPoint,
                      const double* EndPoint, int dim, HR_Nurb* pNurb);
// 0, 1 (a whole ellipse: trimming failed), or a negative code.
int HR_IGES_104ToNurb(int form, const double* ConicCoeff, double z, const double* StartPoint,
                      const double* EndPoint, int dim, HR_Nurb* pNurb);
// 0, 1 when the points coincide (the record is still filled), or a code.
int HR_IGES_110ToNurb(const double* Point0, const double* Point1, int dim, HR_Nurb* pNurb);

// ----- IGESW.cpp: the IGES writer ---------------------------------------------
//
// Writes an IGES file in one pass: Begin writes the S and G sections,
// entity writers append parameter data with the Put routines and close each
// entity with HR_IGESW_WriteDE (its two D records go straight to the file,
// its P records to the temporary file), and End copies the P records after
// the D section and adds the T record. Every record is 80 columns plus the
// chosen line end.

// Unit systems of the IGES unit flag.
enum { HR_NO_UNITS = 0, HR_MICROINCHES = 11 };

// The writer's context. The caller zero-fills it, fills the group up to
// face_entity, opens pFile ("wb") and pTempFile ("w+b"), and after End
// closes both and removes the temporary file.
struct HR_IGESWFile {
    char file_name[1024];       // G 4
    FILE* pFile;                // borrowed
    char temp_file_name[1024];  // kept for the caller
    FILE* pTempFile;            // borrowed; receives the P records
    int32_t end_of_line;        // 1 CR LF, 2 CR, any other LF
    char sender_product_id[256];    // G 3
    char receiver_product_id[256];  // G 12
    char system_id[256];            // G 5
    char author[256];               // G 21
    char organisation[256];         // G 22
    char preprocessor_version[128]; // G 6, set by Begin
    int32_t year, month, date, hour, minute, second;  // G 25; year 0: now
    int32_t unit_system;        // HR_NO_UNITS .. HR_MICROINCHES
    double scale;               // G 13, > 0
    double tolerance;           // G 19, > 0
    int32_t shell_entity;       // export choices for the kernel bridge
    int32_t face_entity;
    int32_t fit_rationals, fit_high_degree, clamp_end_knots;  // stored only
    // The writer's own state.
    FILE* pStream;              // where records go: pFile or pTempFile
    double max_coordinate;      // G 20
    long max_coordinate_offset; // file offset of the G record holding G 20
    int32_t max_coordinate_written;
    int32_t S_count, G_count, D_count;
    int32_t line_count;         // records of the current section
    int32_t line_length;        // characters in the current record
    int32_t data_width;         // 72, or 64 in the P section
    int32_t P_count_at_DE;      // P records when the previous entity closed
    char parameter_delimiter, record_delimiter;
    char section;
    char line[83];
    int32_t error;              // first write failure, kept for End
};

int HR_IGESW_Begin(HR_IGESWFile* pIGESfile);
int HR_IGESW_End(HR_IGESWFile* pIGESfile);
int HR_IGESW_PutChar(char c, HR_IGESWFile* pIGESfile);
int HR_IGESW_PutInt(int n, HR_IGESWFile* pIGESfile);
// A non-finite value is refused (HR_ILLEGAL_INPUT): IGES has no text for it.
int HR_IGESW_PutDouble(double x, HR_IGESWFile* pIGESfile);
int HR_IGESW_PutDoubles(int n, const double* x, HR_IGESWFile* pIGESfile);
int HR_IGESW_PutText(const char* s, HR_IGESWFile* pIGESfile);
int HR_IGESW_PutHollerith(const char* s, HR_IGESWFile* pIGESfile);
// Number of repaired date fields, or a negative code.
int HR_IGESW_PutDate(int year, int month, int day, int hour, int minute, int second,
                     HR_IGESWFile* pIGESfile);
// "YYMMDD.HHNNSS" into s (14 chars); returns the number of repaired fields.
int HR_IGESW_FormatDate(int year, int month, int day, int hour, int minute, int second,
                        char* s);
// "%.16G" with 'E' as 'D' (".0" inserted when insert_point and the text has
// no '.'; "D0" appended when there is no exponent) into s (32 chars).
void HR_IGESW_FormatDouble(double x, int insert_point, char* s);
int HR_IGESW_FlushLine(HR_IGESWFile* pIGESfile);
int HR_IGESW_SetSection(char letter, HR_IGESWFile* pIGESfile);
int HR_IGESW_WriteStartSection(HR_IGESWFile* pIGESfile);
int HR_IGESW_WriteGlobalSection(HR_IGESWFile* pIGESfile);
int HR_IGESW_PutMaxCoordinate(HR_IGESWFile* pIGESfile);
// The entity's DE pointer (odd, > 0) or a negative code.
int HR_IGESW_WriteDE(HR_IGESDirEntry* pDE, HR_IGESWFile* pIGESfile);
int HR_IGESW_GetTolerance(const HR_IGESWFile* pIGESfile, double* tolerance);
int HR_IGESW_UpdateMaxCoordinate(int count, const double* values, HR_IGESWFile* pIGESfile);

// B-spline entities. Every output of GetCurveProperties may be null.
int HR_IGESW_GetCurveProperties(const HR_Nurb* pNurb, double tolerance, int* is_linear,
                                int* is_planar, int* is_closed, int* is_periodic,
                                double* max_coordinate, double* normal);
// 1 when the record is non-rational or all its count weights are equal.
int HR_IGESW_IsPolynomial(int dim, int is_rat, int count, const double* cv);
// The entity's DE pointer (> 0), 0 when written as a null entity, or a code.
int HR_IGESW_WriteCurve(const HR_Nurb* pNurb, int reverse, int swap_xy, int is_planar,
                        int is_closed, int is_periodic, double max_coordinate,
                        const double* normal, HR_IGESDirEntry* pDE, HR_IGESWFile* pIGESfile);
int HR_IGESW_WriteSurface(const HR_NurbSrf* pNurbSrf, const int* reverse, int swap_uv,
                          const int* is_closed, const int* is_periodic, double max_coordinate,
                          HR_IGESDirEntry* pDE, HR_IGESWFile* pIGESfile);
// IGES colour numbers 1 black .. 8 white. GetColorNumber returns 1 when a
// component was clamped to 0 .. 1; GetColorRGB 0 for 1 .. 8, 1 below, 2 above
// (both white).
int HR_IGESW_GetColorNumber(float red, float green, float blue, int* number);
int HR_IGESW_GetColorRGB(int number, float* red, float* green, float* blue);

// ----- IGESR.cpp: IGES report texts --------------------------------------------
// The Global section as 25 lines and the stored Start lines, each handed to
// callback(user, line). Both return 0 and do nothing without a context.
typedef void (*HR_IGESReportCallback)(void* user, const char* line);
int HR_IGESR_ReportGlobalSection(const HR_IGESRFile* pIGESRfile, void* user,
                                 HR_IGESReportCallback callback);
int HR_IGESR_ReportStartSection(const HR_IGESRFile* pIGESRfile, void* user,
                                HR_IGESReportCallback callback);

// ----- HRI.cpp: IGES directory lines --------------------------------------------
// s (size bytes, always terminated) = sFormat with each % code replaced by a
// field of pDE, or by its column heading when pDE is null: n name, b blank
// status, u entity use, s subordinate, h hierarchy, c colour, t type, f form,
// d sequence number, v level, x transform, l label, _ subscript, %% a '%'.
int HR_IGESR_FormatDE(const HR_IGESDirEntry* pDE, const char* sFormat, char* s, size_t size);

// ----- MESH_BND.cpp: trimming boundaries of a surface mesh -----
// Side codes: 1 u max, 2 v max, 4 u min, 8 v min; corners 3, 6, 12, 9.

// The leaf holding (u, v): from *cell when given (up through its parents),
// else from the root grid; on a side shared with a finer cell the finer one
// wins. *sides (may be null) gets the sides of the leaf the point lies on.
// 0 or HR_ILLEGAL_INPUT.
int HR_FindMeshCell(double u, double v, HR_Mesh* pMesh, HR_MeshCell** cell, int* sides);
// The vertex at exactly (u, v) among the corners and extra vertices of its
// leaf; 0 when there is none.
int HR_FindMeshVertex(HR_Mesh* pMesh, double u, double v);
// A new vertex with the given point and normal, put on the extra list of
// the leaf holding (u, v) (cell is a hint, may be null). Index or a code.
int HR_AddCellVertex(HR_Mesh* pMesh, int point, int normal, double u, double v,
                     HR_MeshCell* cell);
// HR_AddMeshBoundary without refinement; when 0 <= first < last < vcnt the
// edges first .. last - 1 are marked as an added border portion.
int HR_AddBorderBoundary(HR_Mesh* pMesh, int inner, int first, int last, int vcnt,
                         const int* vi, const int* edges);
// Warns and removes boundary bi with every boundary chained to it.
void HR_SkipMeshBoundary(HR_Mesh* pMesh, int bi);
// Skips illegal pieces and closes the open outer pieces along the domain
// border (or adds the border when only holes remain). Runs once. 0, or -3
// and -4 when the open ends are inconsistent (the outer pieces skipped).
int SortBoundarySegments(HR_Mesh* pMesh);
// Joins the end of boundary end_boundary to the start of start_boundary
// counter-clockwise along the border. 0, -1 or -3.
int FinishOuterBoundary(HR_Mesh* pMesh, int end_boundary, int start_boundary);
// The whole domain border as a closed outer boundary. 0 or a code.
int HR_AddDomainBoundary(HR_Mesh* pMesh);

// ----- MESH_CUL.cpp: culling cells against the boundaries -----

// One meeting of a scan line with a boundary.
struct HR_MeshCrossing {
    double coordinate;   // along the line
    int32_t on_portion;  // at a vertex or on a segment of an added border portion
    int32_t kind;        // 1 enters the kept region (moving toward larger values), 0 leaves, 2 runs along
    int32_t bits;        // 1 arrives from the smaller side, 4 from the larger, 2 leaves toward
                         // the larger, 8 toward the smaller; 0x10 inside a segment
};
struct HR_MeshCrossingList {
    double x;             // the line's constant coordinate
    int32_t direction;    // 0 constant u, 1 constant v
    int32_t capacity, count;
    HR_MeshCrossing* crossings;  // owned (malloc)
};
// Monotone runs and box of boundary bi, once. 0 or a code.
int HR_BuildBoundaryRuns(HR_Mesh* pMesh, int bi);
// The sorted crossings of the line dir (0 constant u, 1 constant v) at x
// with the active boundaries. 0 or a code.
int HR_ScanLineCrossings(HR_Mesh* pMesh, int dir, double x, HR_MeshCrossingList* list);
// Marks the cells outside the trimmed region culled. Runs once; nothing
// without boundaries. 0 or a code.
int HR_CullMesh(HR_Mesh* pMesh);

// ----- MESH_TRI.cpp: faces, finishing and flipping of a surface mesh -----

// The edge from start to end, the one from end to start (*reversed 1), or
// a new one from start to end.
int HR_GetOrAddMeshEdge(HR_Mesh* pMesh, int start, int end, int* reversed);
// Template faces of a kept leaf. 0 or a code.
int HR_MakeCellFaces(HR_Mesh* pMesh, HR_MeshCell* cell);
// Faces of the kept cells, then the gaps along the boundaries. Runs once.
// 0, HR_CANCEL (faces flag 2) or a code.
int HR_MakeMeshFaces(HR_Mesh* pMesh);
// One triangle of existing vertices on the left of edge ei (flip 0) or on
// its right (flip 1); marks holds -1 for the open front. The face or 0.
int HR_FillMeshGap(HR_Mesh* pMesh, int* marks, int ei, int flip);

// ----- SLCIO.cpp: the SLC slice-file writer ------------------------------------

// The state of one slice file. The caller clears it, fills the first group
// and opens pFile; the writer patches the counts and extents known only
// later by seeking back. Numbers in the file are little-endian, floats IEEE
// single precision.
struct HR_SLCInfo {
    FILE* pFile;             // borrowed: opened ("wb") and closed by the caller
    int unit;                // 2 millimetres, anything else inches
    char package[32];        // written after "-PACKAGE" when 1 to 30 characters
    double chord_dev;        // chordal deviation in file units, also the sampler's deviation
    double tess_min_chord;   // the sampler's minimum chord
    double tess_max_chord;   // the sampler's maximum chord
    double tess_rel_dev;     // the sampler's relative deviation
    int tess_depth;          // the sampler's subdivision depth
    float extents[6];        // min x, y, z, max x, y, z of what was written
    int extents_valid;       // 0 until the first contour set the x and y extents
    long offset_extents;     // file position of the "-EXTENTS" line, 0 before it
    int table_size;          // sampling entries written, 0 .. 254
    long offset_table_size;  // position of the table-size byte, 0 when none pending
    int boundary_count;      // contours of the current layer
    long offset_boundary_count;  // position of the layer's count, 0 when none pending
    int layer_open;          // 1 between a layer's z and its first contour or the next layer
    int point_count;         // points of the contour in progress
    int point_capacity;      // capacity of points, in points
    float* points;           // point_capacity (x, y) pairs; owned, freed by HR_SLC_End
};

// Header, 0x1A, the 256 reserved zeros and the table-size placeholder.
// 0 or the first write or seek failure.
int HR_SLC_Begin(HR_SLCInfo* pInfo);
// One sampling-table entry (at most 254, before the first layer).
int HR_SLC_AddSamplingEntry(double z, double thickness, double line_width_comp,
                            HR_SLCInfo* pInfo);
// Closes the previous layer (patching the table size and its boundary
// count; a layer without contours gets a count of 0) and writes z.
int HR_SLC_BeginLayer(double z, HR_SLCInfo* pInfo);
// Samples the curve (x, y) into the contour in progress, dropping the last
// point so the next curve of the loop starts there. 0, HR_OUT_OF_MEMORY or
// the sampler's failure.
int HR_SLC_AddCurve(const HR_Nurb* pNurb, HR_SLCInfo* pInfo);
// One closed boundary of the current layer from vertex_count (x, y) floats;
// the first vertex is repeated at the end. Clears point_count, also when
// the contour is refused.
int HR_SLC_WriteContour(int vertex_count, const float* aVertex, HR_SLCInfo* pInfo);
// Closes the last layer, rewrites the extents, writes the terminator at z
// and frees the points.
int HR_SLC_End(double z, HR_SLCInfo* pInfo);
// count bytes at the current position; HR_UNABLE_TO_WRITE when short.
int HR_SLC_WriteByte(int count, const void* ptr, HR_SLCInfo* pInfo);
// A non-empty text without its terminator.
int HR_SLC_WriteString(const char* s, HR_SLCInfo* pInfo);
// CR, then LF when the CR was written.
int HR_SLC_WriteEOL(HR_SLCInfo* pInfo);
// The "-EXTENTS" line (without CR LF) at its place, extents rounded
// outward to 0.01; refused when the numbers would not keep its length.
int HR_SLC_WriteExtents(HR_SLCInfo* pInfo);
// Moves to the absolute offset (> 0); *previous (when given) receives the
// position before the move, 0 on failure. HR_UNABLE_TO_SEEK.
int HR_SLC_Seek(HR_SLCInfo* pInfo, long offset, long* previous);

// ----- HR_ACAD.cpp: AutoCAD colour indexes, object coordinate systems and block insertions -----

// The AutoCAD Color Index palette: red, green, blue of indexes 0 .. 255.
extern const unsigned char (&HR_AutoCADPalette)[256][3];
// The index nearest to the colour (components clamped to 0 .. 255; ties
// go to the lower index, index 0 black included) into *AutoCADcolor.
// HR_SUCCESS, or HR_ILLEGAL_INPUT for a null out pointer.
int HR_GetAutoCADColorIndex(int red, int green, int blue, int* AutoCADcolor);
// The palette colour of the index (white outside 0 .. 255); each out
// pointer may be null.
void HR_GetAutoCADColorRGB(int index, int* red, int* green, int* blue);
// The object coordinate system's unit x and y axes of the extrusion N
// (N itself is taken as given; a null output is skipped).
void HR_GetAutoCADArbitraryAxes(const double N[3], double Ax[3], double Ay[3]);
// The transform from the object coordinate system of N to world
// coordinates; the identity for a zero N or one along +z.
void HR_GetAutoCADOCSXform(const double N[3], HR_Xform xform);
// T(point) R(angle about z) S(scale): the placement of a block insertion.
// A null point is the origin, a null scale (1, 1, 1).
void HR_GetAutoCADInsertXform(const double point[3], const double scale[3], double angle,
                              HR_Xform xform);
