// nk.h: the geometry kernel. Construction routines take their out-pointer
// last and return 0 on success and a negative code on failure; errors go to
// the replaceable error hook with the routine's four-digit number.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// ===== objects, class records and the class table ===========================

// ===== generic object operations, messages, object stream ===================

// ===== start-up, tolerances and exit ========================================

// ===== NK_SPLINE, NK_CURVE, NK_LIST ==========================================

// ===== vector and scalar helpers =============================================

// ===== sorting, dense matrices, linear and quadratic solvers ================

// ===== node records, knot cells, boxes, pools ================================

// ===== derivative lists and grids ============================================

// ===== evaluation with derivatives, span location, basis functions ==========

// ===== normals and curvature, span search ====================================

// ===== trimmed-edge accessors, curve ends and forms ==========================
