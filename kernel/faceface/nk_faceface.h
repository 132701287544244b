// nk_faceface.h: the kernel's face-face intersection support: the foot
// point on a bi-polynomial patch, point arrays of the intersection drivers
// and square matrices for fitting systems.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_FACE; struct NK_PT_CRV_REC; struct NK_SNODE; struct NK_SURFACE;
struct NK_TEDGE; struct NK_TEFXD; struct NK_XSS_PATCH; struct NK_XSS_PSRES;

// ===== foot point on a bi-polynomial patch ===================================

// Foot of P on the patch from the side results given (NULL: none); 1 when
// a foot within tol was found or a side result was passed.
int nk_pt_biply(const double* P, NK_XSS_PATCH* patch, double tol, NK_XSS_PSRES* res, int* err);
int nk_pt_biply_sides(const double* P, NK_XSS_PATCH* patch, double tol,
                      const NK_PT_CRV_REC* side0, const NK_PT_CRV_REC* side1,
                      const NK_PT_CRV_REC* side2, const NK_PT_CRV_REC* side3,
                      NK_XSS_PSRES* res, int* err);
// Stores the point-on-curve result of side which (0..3) of the span at
// snode and the side's knot value in res.
void nk_psres_side(const NK_PT_CRV_REC* side, const NK_SNODE* snode, int which,
                   NK_XSS_PSRES* res);
// Newton for the foot of P on a patch cache from uv: 1 converged, 2 ran out
// of iterations, 0 failed or left the patch, -1 not a foot point.
int nk_biply_newton(NK_XSS_PATCH* patch, const double* P, double* uv, double* Q, double* dist);
int nk_biply_search(NK_XSS_PATCH* patch, const double* P, double tol, double* uv, double* Q,
                    double* dist, int* err);

// ---- point arrays and surfaces of the intersection drivers ---------------------
// *a := a's na points followed by b's nb points (both old arrays freed, *b
// cleared): 0; -1 NULL argument or no memory.
int nk_pts_append(int na, double** a, int nb, double** b);
// Keeps a point only when no later one lies within the API intersection
// tolerance (the last always stays): 0; -1 NULL argument; -2 fewer than 2.
int nk_pts_dedup(int* n, double** pts);
// A new surface from an object: a copy of a surface, of a face's surface
// (transposed when the face's normal is flipped), of a container's first
// member's: 0; -1 NULL out; -2 NULL object; -3 no surface; 1 kept though
// not tangent-continuous; -99 rejected by the check.
int nk_ob_to_srf(void* ob, NK_SURFACE** srf);
// One trimmed edge against one face: the ring of meeting points along the
// edge (NULL when none); *status 0 normal end, *err a failed step.
void nk_x_te_fac(NK_TEDGE* te, NK_FACE* face, double tol, NK_TEFXD** pts, int* status, int* err);

// ---- square matrices for fitting systems ---------------------------------------
// A square matrix in one of seven storage kinds, elements made on demand:
//   1 sparse rows, each a list sorted by column
//   2 sparse rows, each a height-balanced search tree keyed by column
//   3 one zeroed n x n block
//   4 one zeroed packed lower triangle (j <= i)
//   5 dense rows of n doubles, made when first touched
//   6 dense lower-triangle rows of i + 1 doubles, made when first touched
//   7 rows below n/2 a packed lower triangle, the rest trees as in kind 2
// Sparse entries come from pooled blocks, so making and clearing elements
// does not call the allocator per element.
struct NK_SMAT_ENT {
    int32_t h;          // tree height; 1 for a leaf and in list rows
    NK_SMAT_ENT* left;  // left child; the free-list link while free
    NK_SMAT_ENT* next;  // list successor (kind 1), right child (trees)
    int32_t col;
    double value;
};
// A block is count + 1 entry slots; slot 0 is its header: h = count + 1,
// left = head of the free list (first block only), next = next block.
struct NK_SMAT {
    int32_t kind;         // 1 .. 7
    int32_t m;            // rows (and columns) in use, 0 .. n; set by the user
    int32_t n;            // row slots
    void** rows;          // n row pointers, meaning by kind; owned
    NK_SMAT_ENT* blocks;  // first entry block, NULL until needed; owned
    int32_t blocksize;    // entries per block; 0 means n
};
// A zeroed matrix of n rows (m = 0); NULL for a kind outside 1..7 or n < 0.
NK_SMAT* nk_smat_new(int n, int kind);
void nk_smat_free(NK_SMAT* mat);  // accepts NULL
// Every element 0; sparse entries go back to the pool.
void nk_smat_zero(NK_SMAT* mat);
// The existing element (i, j) or NULL; makes nothing. NULL also for an
// invalid kind, i or j outside 0..n-1, or j > i in triangular storage.
double* nk_smat_get(NK_SMAT* mat, int i, int j);
// Element (i, j), made (zero) when missing; NULL as for nk_smat_get.
double* nk_smat_elem(NK_SMAT* mat, int i, int j);
// Changes the storage kind in place; rows m.. are kept only between kinds
// 1, 2 and 7 -> 1. 0, or -1 for a NULL matrix or a kind outside 1..7.
int nk_smat_convert(NK_SMAT* mat, int kind);
// dst := rows and columns 0..src.m-1 of src (dst zeroed first; dst.m :=
// src.m, or 0 with nothing copied when dst.n < src.m). Only j <= i is
// copied when either matrix is triangular (kinds 4, 6, 7).
void nk_smat_copy(NK_SMAT* src, NK_SMAT* dst);
// Solves the m x m system mat x = rhs in place by Gaussian elimination with
// scaled partial pivoting; rhs holds m pointers to dim doubles each and
// receives the solution. The matrix is left in kind 1, eliminated. *err 0,
// 1 singular (no pivot above 2^-52; rhs partly reduced), 2 stopped through
// the progress ticks, -1 bad arguments (nothing done). Entries in columns
// m.. lie outside the system and are dropped.
void nk_smat_solve(NK_SMAT* mat, double** rhs, int dim, int* err);
// Row operations on kind-1 rows (nothing for other kinds, bad indices, or
// a factor below 2^-52): row l += x row i; row l of dst += x row i of src;
// row l of dst := a fresh copy of row i of src; remove the first entry.
void nk_smat_row_addto(NK_SMAT* mat, double x, int i, int l);
void nk_smat_row_addfrom(double x, NK_SMAT* src, int i, NK_SMAT* dst, int l);
void nk_smat_row_copy(NK_SMAT* src, int i, NK_SMAT* dst, int l);
void nk_smat_row_pop(NK_SMAT* mat, int i);
// Frees every entry of sparse row i (kinds 1, 2, rows n/2.. of 7).
void nk_smat_row_clear(NK_SMAT* mat, int i);
// Completes a kind-1 lower triangle (rows 0..m-1) to its symmetric matrix;
// every row stays sorted.
void nk_smat_symm(NK_SMAT* mat);
