// hr_nurb.h: the toolkit's records (curve, surface, Bezier piece), its return
// codes and error hooks, knot vectors, sorting, and the vector, matrix and
// angle helpers every other part of the toolkit uses.
// Part of the toolkit's interface; src/hr/hr.h includes it with the others.
#pragma once
#include <cstddef>
#include <cstdint>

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
