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

// Math-library errors: counted by HR_CountMathError (the texts are not kept).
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

// ===== vectors, matrices and angles ==========================================

// ===== Bezier and polynomial evaluation, Bezier utilities ====================

// ===== NURB curve evaluation, knot insertion and record operations ===========

// ===== one-parameter minimisation and closest points =========================

// ===== curve display walk ====================================================

// ===== linear solvers, planes and lines ======================================

// ===== 4 x 4 transforms ======================================================

// ===== surface records and evaluation ========================================

// ===== ODE integration, arc length and frames ================================

// ===== interpolation and lofts ===============================================

// ===== circles, arcs, conics and surface primitives ==========================
