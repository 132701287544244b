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

// (Declarations of the hooks, counters, math-error handler and the rest of
// the core follow here.)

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
