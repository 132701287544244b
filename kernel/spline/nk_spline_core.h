// nk_spline_core.h: the floor of the kernel's spline mathematics: vector and
// scalar helpers, sorting and dense solvers, node records, knot cells and
// boxes, derivative lists, evaluation with derivatives, normals and span
// search, knots and span forms, surface structure, procedural splines and
// surfaces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_CURVE;

// ===== vector and scalar helpers =============================================

// Points and vectors are plain arrays of n doubles; a rational point keeps
// its weight as element n. Inputs come first, then the output, the count n
// last; a scalar stands right before the vector it multiplies. An output may
// be the same array as an input. A count of 0 leaves outputs untouched and
// makes sums 0. Tolerances come from nk_tol. 1e15 marks a missing parameter.

// Scalar results (nk_v_value).
double nk_v_dist(const double* a, const double* b, int n);
double nk_v_dist_l1(const double* a, const double* b, int n);
double nk_v_dist_sq(const double* a, const double* b, int n);
double nk_v_dot(const double* a, const double* b, int n);
double nk_v_difdot(const double* a, const double* b, const double* c, int n);  // (a - b).c
double nk_v_len(const double* v, int n);
double nk_v_len_l1(const double* v, int n);
double nk_v_len_sq(const double* v, int n);
double nk_v_sum(const double* v, int n);
double nk_v_trip(const double* a, const double* b, const double* c);  // a.(b x c)
double nk_v_cross2(const double* a, const double* b);  // a0 b1 - a1 b0
// dim 2: nk_v_cross2(a, b); otherwise nk_v_trip(nrm, a, b).
double nk_v_det(const double* nrm, const double* a, const double* b, int dim);
// Middle weight of the rational quadratic arc p0 p1 p2 through s; 1 when
// the configuration is degenerate.
double nk_v_conic_wt(const double* p0, const double* p1, const double* p2,
                     const double* s, const double* nrm, int dim);
// Squared distance of the segments P + t u (t in [0, a]) and Q + s w (s in
// [0, b]), u and w unit. Writes the closest pair (t, s); for an overlap of
// parallel segments (single 0) also the other end (t2, s2).
double nk_v_seg_seg_dist_sq(const double* P, const double* u, double a,
                            const double* Q, const double* w, double b,
                            double* t, double* s, double* t2, double* s2,
                            int* parallel, int* single, int dim);
// Distance (not squared) of the segment Q + tau d (tau in [0, c]) from the
// parallelogram P + x u + y w (x in [0, a], y in [0, b]) with unit normal nrm.
double nk_v_seg_pgram_dist(const double* P, const double* nrm, const double* u,
                           const double* w, double a, double b, const double* Q,
                           const double* d, double c);
// Squared distance of the point Q from the parallelogram P + x u + y w; xy
// receives the nearest point's (x, y).
double nk_v_seg_seg_dist_n(const double* P, const double* u, const double* w,
                           const double* n, double a, double b, const double* Q,
                           double* xy);
double nk_v_ipow(double x, int n);  // x^n by repeated squaring, |n| < 2^30
double nk_v_clamp(double x, double lo, double hi);
// -1 and x := lo when x <= lo (or NaN); +1 and x := hi when x >= hi; else 0.
int nk_v_clamp_side(double* x, double lo, double hi);
double nk_v_wrap(double t, double lo, double hi);  // periodic image in [lo, hi)
// Wraps *t into [lo, hi] in place; a value from above that lands on lo
// becomes hi.
void nk_v_wrap_snap(double lo, double hi, double* t);
double nk_v_binom(int n, int k);  // C(n, k) as a double, 0 outside 0..n
void nk_v_binom_free();           // exit handler of the binomial table
int nk_v_imax(const double* v, int n);  // first largest, -1 when n < 1
int nk_v_imin(const double* v, int n);
// *t := (1 - t) a + t b and 0; 1 (t untouched) for null t or t = 1e15.
int nk_v_lerp_t(double a, double b, double* t);

// Vector results (nk_v_vect).
void nk_v_sub(const double* a, const double* b, double* out, int n);
void nk_v_add(const double* a, const double* b, double* out, int n);
void nk_v_sub_sc(const double* a, double s, const double* b, double* out, int n);
void nk_v_add_sc(const double* a, double s, const double* b, double* out, int n);
double* nk_v_cross(const double* a, const double* b, double* out);  // returns out
// out = a x b; code bit 1: a short against b, bit 2: b short against a,
// 4: parallel, 0: a proper cross product.
int nk_v_cross_chk(const double* a, const double* b, double* out);
void nk_v_scale(double s, const double* a, double* out, int n);
void nk_v_lin2(double s, const double* a, double t, const double* b, double* out, int n);
void nk_v_add_lin2(const double* p, double s, const double* a, double t,
                   const double* b, double* out, int n);
void nk_v_lin3(double s, const double* a, double t, const double* b, double u,
               const double* c, double* out, int n);
void nk_v_lin2_add(double s, const double* a, double t, const double* b,
                   const double* p, double* out, int n);
void nk_v_lin2_sub(double s, const double* a, double t, const double* b,
                   const double* p, double* out, int n);
void nk_v_lin4(double s, const double* a, double t, const double* b, double u,
               const double* c, double w, const double* d, double* out, int n);
void nk_v_scdif(double s, const double* a, double t, const double* b, double* out, int n);
void nk_v_sc_sub(double s, const double* a, const double* b, double* out, int n);
void nk_v_sc_add(double s, const double* a, const double* b, double* out, int n);
// Orthonormal frame (x, y, z) with z along dir; all zero for a zero dir.
void nk_v_frame(const double* dir, double* z, double* x, double* y);
void nk_v_copy(const double* src, double* dst, int n);
void nk_v_axmy(double s, const double* a, double* b, int n);  // b -= s a
void nk_v_mid(const double* a, const double* b, double* out, int n);
void nk_v_neg(const double* a, double* out, int n);
void nk_v_axpy(double s, const double* a, double* b, int n);  // b += s a
void nk_v_flush(const double* src, double* dst, int n);  // |x| < eps -> 0
void nk_v_swap(double* a, double* b, int n);
// out := unit v, or (0, ..., 0, 1) with *flag -1 when v does not normalise.
void nk_v_unit_axis(const double* v, double* out, int n, int* flag);
// out := v / |v| and 1 when |v| >= tol and >= eps; else out := v and 0.
int nk_v_unit_tol(const double* v, double* out, int n, double tol);
// Normalises in place: 1, or 0 leaving the zero vector (|v|^2 < 2^-104).
int nk_v_unit(double* v, int n);
void nk_v_zero(double* v, int n);
void nk_v_set2(double* p, double x, double y);
void nk_v_set3(double* p, double x, double y, double z);
// out = t p + s q; with rat non-zero p and q are plain rational points and
// the homogeneous blend is brought back to plain form.
void nk_v_rat_mix(double s, double t, const double* p, const double* q, double* out,
                  int rat, int n);
// In-plane perpendicular: dim 3 nrm x v, otherwise (-v1, v0); negated by flip.
double* nk_v_perp(const double* nrm, int flip, const double* v, double* out, int dim);
void nk_v_hom_to_euc(const double* src, double* dst, int n);
void nk_v_euc_to_hom(const double* src, double* dst, int n);
void nk_v_mul(const double* a, const double* b, double* out, int n);
void nk_v_mul_sc(double s, const double* a, const double* b, double* out, int n);

// ===== sorting, dense matrices, linear and quadratic solvers ================

// Heap sort over element indices 0 .. n-1: greater(i, j) is non-zero when
// element i is strictly greater than j; exchange(i, j) swaps them. Not
// stable. The wrappers are not re-entrant (they keep their arrays in
// file-static pointers during the sort).
typedef int (*NK_SORT_GREATER)(int i, int j);
typedef int (*NK_SORT_EXCHANGE)(int i, int j);
void nk_heap_sort(NK_SORT_EXCHANGE exchange, NK_SORT_GREATER greater, int n);
void nk_sort_dbl(double* v, int n);  // ascending, in place
// idx := the permutation that orders key ascending; key is not changed.
void nk_sort_idx_dbl(const double* key, int* idx, int n);
void nk_sort_idx_int(const int* key, int* idx, int n);

// Dense matrices are arrays of row pointers owned by the caller; nothing
// here allocates. 4 x 4 transforms act on column vectors, translation in
// column 3.
int nk_mat_ident(double** M, int n);  // 0, -1 for a null matrix or row or n <= 0
// C := A B (A m x k, B k x p); C distinct from A and B.
void nk_mat_mul(double* const* A, double* const* B, double** C, int m, int k, int p);
void nk_mat_mulv(double* const* M, const double* v, double* out, int ncols, int nrows);
void nk_mat_vec(double* const* M, const double* v, double* out, int nrows, int ncols);
// out_i = row i . P + M[i][din] for i < dout.
void nk_mat_affine(double* const* M, const double* P, double* out, int din, int dout);
// Projective transform; -1 for a point at infinity (out unscaled), else 0.
int nk_mat_xform_pt(double* const* M, const double* P, double* out, int din, int dout);
void nk_mat_rot_axis(const double* axis, double angle, double** M);  // unit axis, radians
void nk_mat_rot_line(const double* P, const double* axis, double angle, double** M);
void nk_mat_transpose(double* const* A, int n, int m, double** B);  // B may be A
// Jacobi eigen-decomposition of the symmetric n x n A in place (eigenvalues
// on its diagonal), eigenvectors into V's columns; *err 1 after more than
// maxiter rotations, else 0.
void nk_mat_jacobi(double** A, double** V, int n, int maxiter, double tol, int* err);
void nk_mat_jacobi_rot(double** V, double** A, int p, int q, int n);
// The signed axis permutation nearest to the 3 x 3 M with M's orientation.
void nk_mat_axis_perm(double* const* M, int* perm, int* sign);
// Gauss-Jordan inverse, A destroyed: 0, or 1 when singular (*det 0).
int nk_mat_inv(double** A, int n, double** Ainv, double* det);

// Small solvers (nk_slv_misc). Failures are results, never reports.
// a x + b y = c, d x + e y = f: 1, or 0 with x = y = 0.
int nk_slv_2x2(double* x, double a, double b, double c, double d, double e, double f);
// A x = b: 1, or 0 when singular; A's rows, their order and b are destroyed.
// x may be b.
int nk_slv_lin(double** A, double* b, double* x, int n);
// Banded system by diagonals (diag[ml + d] is diagonal d, indexed by row),
// rhs rows of dim doubles replaced by the solution; *err 1 for a pivot
// below eps (arrays left partly reduced), else 0.
void nk_slv_band(int n, double** diag, int ml, int mu, double** rhs, int dim, int* err);
// Real roots of a x^2 + b x + c, ascending: -1 (every x), 0, 1 or 2.
int nk_slv_quad(double a, double b, double c, double* roots);
// Unit directions (x, y), x >= 0, with a x^2 + b x y + c y^2 = 0: -1, 0, 1, 2.
int nk_slv_quad_dir(double a, double b, double c, double tol, double* D1, double* D2);
int nk_slv_quad_dir_eps(double a, double b, double c, double* D1, double* D2);
// (a, b) with P - Q ~ a r + b s in 3D: 1, or 0 when r and s are both short.
int nk_slv_pt_2vec(const double* P, const double* Q, const double* r, const double* s,
                   double* ab);
int nk_sign_tol(double v, double tol);  // +1 above tol, -1 below -tol, else 0

// ===== node records, knot cells, boxes, pools ================================

struct NK_SPLINE;

// A knot value in a heap cell of its own (8 bytes from nk_mem_alloc).
// Consecutive equal knots share one cell: a knot's multiplicity is a run of
// equal cell pointers, and two knots are the same exactly when their cells
// are. A zero-length span is a node whose cell is its successor's.
typedef double NK_KNOT;

// Node of a spline's list. With degree m and n spans the list holds
// 2m + n - 1 nodes; node k carries knot u(k+1) of the full vector; node0 is
// the m-th node. The m - 1 nodes before node0 have no control point.
struct NK_NODE {
    NK_NODE* next;  // following node, null at the end
    NK_NODE* prev;  // preceding node, null at the start
    double* Pw;     // control point, dim (+1 when rational) doubles, owned; or null
    NK_KNOT* t;     // knot cell, shared with equal neighbours
};

// Node of a surface's control grid: 2mu + nu - 1 columns by 2mv + nv - 1
// rows, never a ring. Every node of a column shares one u cell, every node
// of a row one v cell. Control points from node0's column and row on.
struct NK_SNODE {
    NK_SNODE* unext;  // neighbour in u (same row), null at the edge
    NK_SNODE* uprev;
    NK_SNODE* vnext;  // neighbour in v (same column)
    NK_SNODE* vprev;
    double* Pw;       // control point, owned; null left of and below node0
    NK_KNOT* u;       // the column's knot cell
    NK_KNOT* v;       // the row's knot cell
};

// Min-max box of a dimension passed to every call (it is not stored). Empty
// while min[0] > max[0]; a new box has every min 1.0 and every max -1.0.
struct NK_MMBOX {
    double* min;  // dim doubles, owned
    double* max;  // dim doubles, owned
};

// Element of a spline's or surface's list of attached data; newest first.
// Keys: 21 spline length cache, 23 procedural spline, 32..37 analytic
// surface descriptions (37 revolution), 38 procedural surface; any other
// key holds plain data of size bytes.
struct NK_SUB_STR {
    NK_SUB_STR* next;
    int32_t key;
    int32_t size;  // bytes of data
    void* data;    // owned by the element
};

// Node of an NK_CRVS_LIST's chain (null-terminated).
struct NK_CRVS {
    NK_CRVS* next;
    NK_CRVS* prev;
    void* crv;  // the curve, owned by the list
};

// NK_CRVS_LIST (class 13): an owning list of curves.
struct NK_CRVS_LIST {
    int32_t rec;
    void* id;
    int32_t n;       // number of entries
    NK_CRVS* crvs0;  // first entry, null when empty
    NK_CRVS* crvs;   // current entry (a position builders may set), or null
};

// NK_SURFACE (class 20): tensor-product B-spline surface on a grid of
// NK_SNODEs. node0 is at column mu - 1, row mv - 1 of the grid, noden nu
// columns right of and nv rows above it; the domain is [node0->u, noden->u]
// x [node0->v, noden->v]. Control points hold dim doubles, dim + 1 when
// ratu or ratv is non-zero (weight last). Owns nodes, points, cells (each
// freed once), box and sub-structures.
struct NK_SURFACE {
    int32_t rec;
    void* id;
    int32_t dim;
    int32_t stype;     // surface type code 0 .. 255
    int32_t mu, mv;    // degrees
    int32_t nu, nv;    // spans, zero-length ones counted
    int32_t ratu, ratv;    // -1 homogeneous, 0 not rational, 1 plain rational
    int32_t formu, formv;  // 0 open, 1 closed, 2 periodic
    int32_t poleu, polev;  // 0 none, 1 min side singular, 2 max side, 3 both
    NK_SNODE* node0;
    NK_SNODE* noden;
    NK_SNODE* node;    // span node of the last lookup
    NK_MMBOX* box;
    NK_SUB_STR* sub;
};

// Spline nodes. nk_bld_node links the new node between next and prev (each
// may be null). nk_free_node unlinks a node, frees its Pw of len doubles and
// its knot cell unless a neighbour shares it, frees it and clears *node;
// 0 for null. nk_free_node_list frees the whole list or ring holding *node.
NK_NODE* nk_bld_node(NK_NODE* next, NK_NODE* prev, double* Pw, NK_KNOT* t);
int nk_free_node(NK_NODE** node, int len);
void nk_free_node_list(NK_NODE** node, int len);

// Surface nodes. nk_free_snode frees Pw, both cells and the node (a caller
// removing a node with shared cells clears u and v first).
// nk_free_snode_line frees a column (along_u 0) or row through nd with
// each Pw, but no knot cells, joining the neighbours on either side.
NK_SNODE* nk_bld_snode(NK_SNODE* unext, NK_SNODE* uprev, NK_SNODE* vnext, NK_SNODE* vprev,
                       double* Pw, NK_KNOT* u, NK_KNOT* v);
void nk_free_snode(NK_SNODE** nd, int len);
void nk_free_snode_line(NK_SNODE* nd, int along_u, int len);
// Snode at column i, row j counted from node0; null outside the grid.
NK_SNODE* nk_srf_snode_at(const NK_SURFACE* srf, int i, int j);
// Snode by column code and row code: 0 first, 1 node0's, 2 noden's, 3 last.
NK_SNODE* nk_srf_side_snode(const NK_SURFACE* srf, int ucode, int vcode);
NK_SNODE* nk_srf_last_snode(const NK_SURFACE* srf);  // the last control point's
// Where the next distinct knot after nd's begins along u (along_u non-zero)
// or v; null in the last span.
NK_SNODE* nk_snode_next_knot(const NK_SURFACE* srf, NK_SNODE* nd, int along_u);
// base plus the unext (vnext) steps from nd while crossing k cell changes.
int nk_snode_count_u(const NK_SNODE* nd, int k, int base);
int nk_snode_count_v(const NK_SNODE* nd, int k, int base);
// Control points of the part of srf whose spans run from uv0's to uv1's;
// leaves srf->node at uv1's span.
int nk_srf_sub_npts(const double* uv0, const double* uv1, NK_SURFACE* srf);

// Boxes: a new empty box (null for dim < 1); the freer accepts null.
NK_MMBOX* nk_bld_mmbox(int dim);
void nk_free_mmbox(NK_MMBOX** box, int dim);

// Sub-structure lists; list is the address of the owner's head word.
void* nk_sub_find(NK_SUB_STR** list, int key);    // newest data of key, or null
void* nk_sub_remove(NK_SUB_STR** list, int key);  // unlinks; the data goes to the caller
// Mode 1: an existing element of key wins (0, the caller keeps data); modes
// 0 and 2 free an existing element's data first; modes >= 3 just push.
// 1 when added.
int nk_sub_add(NK_SUB_STR** list, void* data, int key, int size, int mode);
void nk_sub_free_data(void** data, int key, int size);
void nk_sub_free_all(NK_SUB_STR** list);

// A record of size bytes whose first two fields are ring links (next,
// prev), linked between next and prev, before next, after prev, or a ring
// of one.
void* nk_bld_dbl(void* next, void* prev, size_t size);
NK_CRVS* nk_bld_crvs(NK_CRVS* next, NK_CRVS* prev, void* crv);
NK_CRVS_LIST* nk_bld_crvl(void* crv);  // holding crv, or empty for null
void nk_free_crvs(NK_CRVS** crvs0);    // chain or ring, with each curve
void nk_free_crvl(NK_CRVS_LIST** crvl);

// Pools of one-span pieces on [0, 1], bucketed by degree and point length
// (dim, plus one when rational): at most 10 per bucket, degrees up to 32,
// point lengths up to 4; anything else is built and freed normally. Boxes
// are pooled by dimension (0 .. 4, at most 660 each). The pools register
// their exit handlers with nk_at_exit on first release and free everything
// pooled when the kernel exits.
NK_SPLINE* nk_bs_bez_new(int m, int rat, int ctype, int dim);
NK_SPLINE* nk_bs_bez_bld(int dim, int ctype, int m, int rat, int form);
int nk_bs_bez_free(NK_SPLINE** bs);  // the caller has taken it out of any ring
NK_SURFACE* nk_srf_bez_new(int mu, int mv, int ratu, int ratv, int dim);
int nk_srf_bez_free(NK_SURFACE** srf);
NK_MMBOX* nk_mmbox_get(int dim);  // min[0] 1, max[0] -1; other coordinates stale
int nk_mmbox_put(NK_MMBOX** box, int dim);
void nk_bs_bez_pool_free();
void nk_srf_bez_pool_free();
void nk_mmbox_pool_free();
void nk_bez_pool_reset();
void nk_srf_bez_pool_reset();
void nk_bez_pool_exit();
void nk_srf_bez_exit();

// Span search: 1 when (u, v) lies in the domain; srf->node := the snode
// starting the span holding it.
int nk_srf_find_span(double u, double v, NK_SURFACE* srf);

// Freers of procedural and analytic attachments (keys 23, 38, 37).
struct NK_PRC;
struct NK_SRF_ANA;
void nk_free_prc_bs(NK_PRC** rec);
void nk_free_prc_srf(NK_PRC** rec);
void nk_srf_ana_rev_free(NK_SRF_ANA* rec);  // the two arrays of a revolution record

// ===== derivative lists and grids ============================================

// Output structures of the evaluators, linked over the caller's storage;
// nothing here allocates. A curve's derivative list is a chain of
// NK_CPOINTs, node k receiving derivative k (the first node's prev and the
// last node's next null). The same record chains an NK_CP_LIST's points.
struct NK_CPOINT {
    NK_CPOINT* next;
    NK_CPOINT* prev;
    double* Pw;  // the point's doubles, borrowed
};

// Node of a surface's derivative grid (the first five fields of an
// NK_SNODE): from order (k, j), unext leads to (k + 1, j) and vnext to
// (k, j + 1); links out of the grid are null.
struct NK_DRV_NODE {
    NK_DRV_NODE* unext;
    NK_DRV_NODE* uprev;
    NK_DRV_NODE* vnext;
    NK_DRV_NODE* vprev;
    double* Pw;  // borrowed
};

// Grids embedded in one record: all orders of total order up to p, points
// by total order and, within one, by decreasing u order (S, Su, Sv, Suu,
// Suv, Svv, Suuu ...).
struct NK_DRV_GRID1 { double P[3][3]; NK_DRV_NODE nd[3]; };    // p = 1
struct NK_DRV_GRID2 { double P[6][3]; NK_DRV_NODE nd[6]; };    // p = 2
struct NK_DRV_GRID3 { double P[10][3]; NK_DRV_NODE nd[10]; };  // p = 3
struct NK_DRV_GRID4 { double P[15][3]; NK_DRV_NODE nd[15]; };  // p = 4
// 6 x 6 points and nodes, order (k, j) at index 6k + j; the 21 orders with
// k + j <= 5 are linked.
struct NK_DRV_GRID5 { double P[36][3]; NK_DRV_NODE nd[36]; };

// Each returns the origin (order 0).
NK_CPOINT* nk_set_drv_list1(NK_CPOINT* c0, NK_CPOINT* c1, double* C, double* D1);
NK_CPOINT* nk_set_drv_list2(NK_CPOINT* c0, NK_CPOINT* c1, NK_CPOINT* c2, double* C,
                            double* D1, double* D2);
NK_CPOINT* nk_set_drv_list3(NK_CPOINT* c0, NK_CPOINT* c1, NK_CPOINT* c2, NK_CPOINT* c3,
                            double* C, double* D1, double* D2, double* D3);
// Links cps[0 .. n], node i pointing at P + i * step doubles.
NK_CPOINT* nk_set_drv_list_ary(NK_CPOINT* cps, double* P, int n, int step);
// The same, then advances *cps by n + 1 records and *P by (n + 1) * step.
NK_CPOINT* nk_set_drv_list_next(NK_CPOINT** cps, double** P, int n, int step);
NK_DRV_NODE* nk_set_drv_grid1(NK_DRV_NODE* origin, NK_DRV_NODE* node_u, NK_DRV_NODE* node_v,
                              double* S, double* Su, double* Sv);
NK_DRV_NODE* nk_set_drv_grid2(NK_DRV_NODE* origin, NK_DRV_NODE* node_u, NK_DRV_NODE* node_v,
                              NK_DRV_NODE* node_uu, NK_DRV_NODE* node_uv,
                              NK_DRV_NODE* node_vv, double* S, double* Su, double* Sv,
                              double* Suu, double* Suv, double* Svv);
NK_DRV_NODE* nk_init_drv_grid1(NK_DRV_GRID1* rec);
NK_DRV_NODE* nk_init_drv_grid2(NK_DRV_GRID2* rec);
NK_DRV_NODE* nk_init_drv_grid3(NK_DRV_GRID3* rec);
NK_DRV_NODE* nk_init_drv_grid4(NK_DRV_GRID4* rec);
NK_DRV_NODE* nk_init_drv_grid5(NK_DRV_GRID5* rec);

// ===== evaluation with derivatives, span location, basis functions ==========

// Curve evaluation. Derivative requests of nd fill D[0 .. nd]: the point
// and the derivatives by the parameter, dim doubles each; a NULL entry is
// skipped. Orders above the degree are zero for non-rational splines. At an
// interior knot the span to the right is used, at the domain end the last.
// The work tables are shared and grown on demand: nothing here is re-entrant.

// Grows the work tables to at least max(rows, 6) rows of max(cols, 4)
// columns: 0 already large enough, 1 grown, -1 out of memory.
int nk_crv_tab_init(int rows, int cols);
void nk_crv_tab_free();  // exit handler: frees the tables
// A file-static one-spline curve around bs (borrowed); the next call
// overwrites it.
NK_CURVE* nk_bs_as_crv(NK_SPLINE* bs);
// Sets the curve's current spline and its current span to those holding
// *t; closed and periodic curves wrap *t into the domain in place. 1 inside
// the domain, 0 outside (end spans kept), -1 for a NULL or empty curve.
int nk_crv_locate(NK_CURVE* crv, double* t);
int nk_eval_bs_span_pt(double t, NK_SPLINE* bs, double* P);
int nk_eval_bs_span_d1(double t, NK_SPLINE* bs, double* P, double* D1);
int nk_eval_bs_span_d2(double t, NK_SPLINE* bs, double* P, double* D1, double* D2);
// Locates, then evaluates into the chain: the locate result (1 / 0), -1 on
// failure. nk_eval_bs_drv_cpl does the same for a lone spline.
int nk_eval_crv_cpl(double t, int nd, NK_CURVE* crv, NK_CPOINT* cpl);
int nk_eval_bs_drv_cpl(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl);
// The current span; a BEZIER01 spline takes t in [0, 1]. 1 when t lies in
// the span's knot interval, 0 when not, -1 failed, -2 NULL spline.
int nk_eval_bez_span_cpl(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl);
// Quotient rule in place on homogeneous rows D[0 .. nd] (weight at index
// dim, kept homogeneous): 0, -1 for a zero weight.
int nk_rat_drv_bs(int nd, double** D, int dim);
// De Boor's triangle on the m + 1 control rows of one span (g doubles each)
// with knots k[0 .. 2m-1], the span being [k[m-1], k[m]] (k may run
// backwards: the same recursion then works from the other end). Leaves the
// point in row 0 and the derivatives of orders 1 .. l <= m in rows 1 .. l.
// Knot differences within eps count as zero.
void nk_deboor_rows(double t, int m, int l, int g, const double* k, double** rows, double eps);
// One-span spline whose control points are power coefficients c0 .. cm:
// POWER01 in t itself, otherwise in (t - t0) / (t1 - t0) with derivatives
// scaled to t. 0, -1 for a NULL spline.
int nk_eval_pow_bs(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl);
int nk_eval_pow_bs_d1(double t, NK_SPLINE* bs, double* D1);
// The derivative of a power-form spline of degree >= 1 as a power-form
// spline of one degree less (into out, or a new pool piece when NULL).
NK_SPLINE* nk_bs_pow_deriv(NK_SPLINE* bs, NK_SPLINE* out);
double nk_taylor_eval(double x, const double* c, int n);  // sum c[k] x^k / k!
// Evaluates the span at bs->node (not located; t may lie outside it): D[0]
// the point, D[k] the k-th derivative, NULL entries skipped. 0; -1 on a
// zero-length span or a zero weight; -3 procedural failure; -4 NULL spline.
int nk_eval_bs_span(double t, int nd, NK_SPLINE* bs, double** D);
// nk_eval_bs_span of a spline whose current span the caller has checked:
// bs->node, its successor and both knot cells present, the span of
// positive length. 0, -1 failed.
int nk_eval_bs_span_checked(double t, int nd, NK_SPLINE* bs, double** D);
struct NK_CPOINT;
// The same into the first nd + 1 points of a derivative chain.
int nk_eval_bs_span_cpl(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl);
// The stored homogeneous rows of a rational spline (weight last), without
// the quotient rule.
int nk_eval_bs_hom(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl);
// Evaluation of a procedural spline: 0, 2 when it has no procedure.
int nk_eval_bs_prc(double t, int nd, NK_SPLINE* bs, double** D);
// Entry points through the class dispatchers, from the right.
int nk_eval_crv_pt(double t, NK_CURVE* crv, double* P);
int nk_eval_bs_pt(double t, NK_SPLINE* bs, double* P);
int nk_eval_crv_d1(double t, NK_CURVE* crv, double* P, double* D1);
int nk_eval_bs_d1(double t, NK_SPLINE* bs, double* P, double* D1);
int nk_eval_bs_d2(double t, NK_SPLINE* bs, double* P, double* D1, double* D2);
int nk_eval_crv_tan(double t, NK_CURVE* crv, double* T);
int nk_eval_crv_pt_tan(double t, NK_CURVE* crv, double* P, double* T);
int nk_eval_bs_pt_tan(double t, NK_SPLINE* bs, double* P, double* T);
int nk_eval_crv_pt_tan_k(double t, NK_CURVE* crv, double* P, double* T, double* K);
// Curvature vector at t dotted with V (negated when flip > 0); -1.0e10 on
// failure.
double nk_crv_crvtr_dot(double t, NK_CURVE* crv, const double* V, int flip);
double nk_bs_crvtr_dot(double t, NK_SPLINE* bs, const double* V, int flip);

// Surface evaluation. A request (du, dv) lists S(k, j) v order by v order:
// for j = 0 .. dv, k = 0 .. min(du, max(du, dv) - j); so (1, 1) gives S,
// Su, Sv and (2, 2) S, Su, Suu, Sv, Suv, Svv. Outputs are a pointer array
// in that order (NULL skips) or an NK_DRV_NODE grid. Orders above a degree
// are zero for non-rational surfaces. Routines without "span" in the name
// locate first and return the locate result (1 inside, 0 outside or NULL
// surface, -1 when the evaluation failed).
int nk_eval_tab_init(int mu, int mv);  // 0 large enough, 1 grown, -1 no memory
void nk_eval_tab_free();
// Wraps u (v) of a closed direction into the domain in place, then
// nk_srf_find_span; 0 for a NULL surface.
int nk_srf_locate(NK_SURFACE* srf, double* u, double* v);
// nk_srf_find_span, then moved to the span on the side (du, dv) points to
// when (u, v) lies on a knot within 1e-10; 0 when that leaves the domain.
int nk_srf_find_span_dir(double u, double v, double du, double dv, NK_SURFACE* srf);
int nk_eval_srf_pt(double u, double v, NK_SURFACE* srf, double* P);
int nk_eval_srf_d1(double u, double v, NK_SURFACE* srf, double* P, double* Su, double* Sv);
int nk_eval_srf_d2(double u, double v, NK_SURFACE* srf, double* P, double* Su, double* Sv,
                   double* Suu, double* Suv, double* Svv);
int nk_eval_srf_grid(double u, double v, int du, int dv, NK_SURFACE* srf, NK_DRV_NODE* grid);
// At the current span, not located: 1, 0 for a NULL surface, -1 failed.
int nk_eval_srf_span_grid(double u, double v, int du, int dv, NK_SURFACE* srf,
                          NK_DRV_NODE* grid);
int nk_eval_srf_span(double u, double v, int du, int dv, NK_SURFACE* srf, double** D);
// Quotient rule in place on the homogeneous entries T (listing order of
// (du, dv), weight at index dim): 0, -1 for a zero weight.
int nk_rat_drv_srf(int du, int dv, double** T, int dim);
// Planar bilinear patch: 1 for PLANE or PLNQUAD, degrees 1, one span each
// way, not rational, not procedural.
int nk_srf_is_bilin(const NK_SURFACE* srf);
// Point of such a patch from its corners: 1 when (u, v) lies in its
// parameter square within 1e-10 relative, else 0 (the point is computed).
int nk_srf_bilin_pt(double u, double v, const NK_SURFACE* srf, double* P);
// One patch of power coefficients (POWER01 in u, v themselves).
int nk_eval_pow_srf_grid(double u, double v, int du, int dv, NK_SURFACE* srf,
                         NK_DRV_NODE* grid);
// Evaluation of a procedural surface: its result, 0 when it has no procedure.
int nk_eval_srf_prc(double u, double v, int du, int dv, NK_SURFACE* srf, double** D);
// The unit square against the domain: uv from st, and st from uv (0, or 1
// when a direction of the domain has zero length, s or t then 0.5).
void nk_srf_uv_from_01(const double* st, const NK_SURFACE* srf, double* uv);
int nk_srf_uv_to_01(double* st, const NK_SURFACE* srf, const double* uv);

// B-spline basis functions. K points at the knot starting the span, so the
// span is [K[0], K[1]] and degree m reads K[1 - m] .. K[m]. A row holds the
// m + 1 functions non-zero on the span, the leftmost control point's first.
void nk_bs_basis_drv(const double* K, int m, double x, double* N, int k);  // k-th derivatives
// rows[j] := the j-th derivatives for j <= min(nd, m), zero rows above.
void nk_bs_basis_drvs(const double* K, int m, double x, double** rows, int nd);
// Rational basis rows R[0 .. nd] for weights w[0 .. m] from the rows N.
void nk_bs_rat_basis_drvs(int m, double** N, int nd, const double* w, double** R);
// Tensor products: out[k][l][i][j] = Nu^(k)_i(u) Nv^(l)_j(v) for every
// non-NULL out[k][l], k <= du, l <= dv. 0; -1 when re-entered; mu 0 frees
// the tables and returns -2.
int nk_srf_basis_tab(const double* Ku, const double* Kv, int mu, int mv, double u, double v,
                     double**** out, int du, int dv);
// Rational products R[k][l] from N[k][l] and the weight grid W[i][j]: 0, 1
// when the weighted sum is zero. Within one u order, entries are taken up
// to the first NULL one.
int nk_srf_rat_basis(double**** N, double* const* W, double**** R, int mu, int mv, int du,
                     int dv);
// The rational basis of order (du, dv) into out (mu + 1 rows of mv + 1):
// 0; -1 when re-entered; mu 0 frees the table and returns 1.
int nk_srf_rat_basis_tab(const double* Ku, const double* Kv, double* const* W, int mu,
                         int mv, double u, double v, double** out, int du, int dv);
void nk_srf_basis_exit();
void nk_srf_rat_basis_exit();
// Basis tables: rows 0 .. n of m + 1 doubles and a work array of 2m.
struct NK_BASIS_TAB {
    int32_t m, n;    // capacities, -1 when empty
    double** rows;   // owned (one block with the rows)
    double* work;    // owned
};
// (du + 1) x (dv + 1) entries of mu + 1 rows of mv + 1 doubles, the same
// again as work, and work arrays of 2mu and 2mv doubles.
struct NK_BASIS_TAB3 {
    int32_t mu, du, mv, dv;  // capacities, -1 when empty
    double**** ent;          // ent[k][l][i][j]; owned
    double**** work;         // owned
    double* wu;              // owned
    double* wv;              // owned
};
NK_BASIS_TAB* nk_bld_basis_tab();
NK_BASIS_TAB3* nk_bld_basis_tab3();
// 0 when large enough or resized to exactly the request; -1 for a negative
// order or degree; a degree of 0 frees the arrays and returns -2.
int nk_basis_tab_size(NK_BASIS_TAB* tab, int m, int n);
int nk_basis_tab3_size(NK_BASIS_TAB3* tab, int mu, int du, int mv, int dv);
void nk_free_basis_tab(NK_BASIS_TAB** tab);
void nk_free_basis_tab3(NK_BASIS_TAB3** tab);

// ===== normals and curvature, span search ====================================

// Unit normals of 3-D surfaces: 0 found, 1 found from nearly degenerate
// partials, -1 none. At a marked pole (a side collapsed to a point) the
// mixed partial stands in for the vanishing one, keeping the orientation
// of the nearby regular points. P, Su, Sv may be NULL.
int nk_srf_norm_d1(double u, double v, NK_SURFACE* srf, double* P, double* Su, double* Sv,
                   double* N);
int nk_srf_norm_d2(double u, double v, NK_SURFACE* srf, double* P, double* Su, double* Sv,
                   double* Suu, double* Suv, double* Svv, double* N);
int nk_srf_norm(double u, double v, NK_SURFACE* srf, double* N);
int nk_srf_pt_norm(double u, double v, NK_SURFACE* srf, double* P, double* N);
int nk_srf_mid_norm(NK_SURFACE* srf, double* P, double* N);  // at the domain centre
// From given partials (Suv may be NULL: evaluated when a pole needs it).
int nk_srf_norm_calc(double u, double v, NK_SURFACE* srf, const double* Su, const double* Sv,
                     const double* Suv, double* N);
// Normal at the current span: the caller fills srf and uv, grid may be
// NULL; 1 with P, Su, Sv and N set, 0 when |Su x Sv| <= 2^-52.
struct NK_SRF_NORM {
    NK_SURFACE* srf;    // borrowed
    double uv[2];
    double P[3], Su[3], Sv[3], N[3];
    NK_DRV_NODE* grid;  // a (1, 1) grid of the caller's, or NULL
};
int nk_srf_span_norm(NK_SRF_NORM* rec);
// Normal curvature along the parameter direction (du, dv) from a (2, 2)
// grid: 0, or -1 with *err 1 (no normal) or 2 (no length along it).
int nk_srf_norm_crvtr(double du, double dv, int flip, NK_DRV_NODE* grid, double* k, int* err);
// Normal curvature at uv in the tangent direction N x D (D x N with swap,
// negated with neg 1): 0, or -1 with *err 1 (no parameter direction) or 2.
int nk_srf_plane_crvtr(const double* uv, const double* D, int neg, int swap,
                       NK_SURFACE* srf, double* k, int* err);
// The unit parameter direction whose image du Su + dv Sv follows D: 0, or
// the error word 1 (no direction), 2 (no partials), 3 (parallel partials).
int nk_srf_dir_uv(const double* D, const double* Su, const double* Sv, double* duv, int* err);

// Span search in splines and curves. The span found is never empty; a
// current span touching t stays current. 1 when t lies in the domain (a
// periodic spline's t is brought into it), 0 otherwise with the end span.
int nk_bs_find_span(double t, NK_SPLINE* bs);
int nk_crv_find_bs(double t, NK_CURVE* crv);  // sets crv->bs
NK_NODE* nk_bs_last_node(const NK_SPLINE* bs);
double* nk_bs_last_pw(const NK_SPLINE* bs);
int nk_bs_nspan(const NK_SPLINE* bs);  // spans of non-zero length
// base plus the next steps that pass count runs of shared knot cells.
int nk_bs_kn_skip(const NK_NODE* node, int count, int base);
double nk_bs_approx_len(NK_SPLINE* bs);  // two chords per span

// ===== knots of splines and surfaces, span forms =============================

// Spline knot insertion, in place, keeping the shape. t is inserted until
// its multiplicity is mult; a t within tol of an interior knot is that
// knot; nothing is inserted within tol of a domain end. Each returns the
// number of knots inserted (0 for none or a NULL spline). A periodic
// spline (by its geometry) takes the periodic road and stays periodic.
// nk_bs_kn_ins_tol afterwards leaves node at the span starting at t and a
// BEZIER or BEZIER01 spline is no longer marked so; nk_bs_kn_ins uses tol
// 1e-10 and leaves node and ctype as the roads leave them.
int nk_bs_kn_ins_tol(double t, int mult, NK_SPLINE* bs, double tol);
int nk_bs_kn_ins(double t, int mult, NK_SPLINE* bs);
int nk_bs_kn_ins_open(double t, int mult, NK_SPLINE* bs, double tol);
int nk_bs_kn_ins_per(double t, int mult, NK_SPLINE* bs, double tol);
// Links the new nodes after node with allocated, unset control points for
// a caller that computes them; box and points untouched otherwise.
int nk_bs_kn_ins_blank(double t, int mult, NK_SPLINE* bs);
// Removes one occurrence of node's knot: mode 0 answers 1 when the change
// of the curve would be within tol (L1, homogeneous) and changes nothing;
// 1 removes when within tol; 2 removes whatever the change. 0 at the
// domain ends, for a weight that would vanish, or when not removed. The
// box is not recomputed; node is left at the removed knot's run.
int nk_bs_kn_rem(NK_SPLINE* bs, double tol, int mode);
// Copies k points (dim doubles each) of a chain from bs->node on.
void nk_bs_set_cpts(NK_SPLINE* bs, int k, NK_CPOINT* cp);
// The node j steps from nd along next (j > 0) or prev (j < 0); null past
// either end of the list.
NK_NODE* nk_node_step(NK_NODE* nd, int j);
// Raises the end knots to full multiplicity (end -1 start, 1 end, 0 both):
// 0 done (form 2 becomes 1), 1 bad input, 2 the start or 3 the end cannot
// be clamped (checked before anything changes).
int nk_bs_clamp(NK_SPLINE* bs, int end);
// Knots from data points (one per knot from node0 to noden): type 0 chord
// length, 1 uniform, 2 centripetal scaled to the chord length; distances
// are floored at 1e-6. New cells (the old ones freed); returns the end cell.
NK_KNOT* nk_bs_kn_param(NK_SPLINE* bs, NK_CPOINT* pts, int type);
// nk_bs_kn_param that also writes every node's knot, from the head of the
// list (the nodes before node0) to its end, to knots when not NULL.
NK_KNOT* nk_bs_kn_param_arr(NK_SPLINE* bs, NK_CPOINT* pts, int type, double* knots);
int nk_bs_kn_mult(const NK_NODE* node);  // run length of node's cell, 0 for NULL
// Writes all 2m + n - 1 knots, node0's at knots[0] (m - 1 places before it).
void nk_bs_kn_get(const NK_SPLINE* bs, double* knots);
// Copies the knots into a spline of the same structure: new cells, runs of
// shared cells kept shared.
void nk_bs_kn_copy(const NK_SPLINE* src, NK_SPLINE* dst);

// Surface knot insertion in u (dir 0) or v: a column (row) per knot; mult
// is capped at the degree; the periodic road inserts one knot and keeps
// the repeated columns (rows) and outer knots. Number inserted, 0 for none.
int nk_srf_add_kn(double t, int mult, NK_SURFACE* srf, int dir, double tol);
int nk_srf_add_kn_u(double t, int mult, NK_SURFACE* srf, double tol);
int nk_srf_add_kn_v(double t, int mult, NK_SURFACE* srf, double tol);
int nk_srf_add_kn_per_u(double t, NK_SURFACE* srf, double tol);
int nk_srf_add_kn_per_v(double t, NK_SURFACE* srf, double tol);
// Clamps the start at a and the end at b (values within the end spans),
// the number of columns (rows) unchanged.
void nk_srf_clamp_u(double a, double b, NK_SURFACE* srf);
void nk_srf_clamp_v(double a, double b, NK_SURFACE* srf);
// Clamps the requested ends (-2 none, -1 start, 0 both, 1 end): 0 done,
// 1 bad input, 2 a start or 3 an end cannot be clamped (nothing changed).
int nk_srf_clamp(NK_SURFACE* srf, int uend, int vend);
// Removes one occurrence of node's knot in u (dir 0) or v on every line:
// mode non-zero answers the largest L1 change and changes nothing; mode 0
// removes. which must be -1 (else *err 1). The caller sets node again.
double nk_srf_kn_rem(NK_SURFACE* srf, int dir, int which, int mode, int* err);

// The blossom at the m arguments x of the polynomial of a span with the
// m + 1 control points Q (len doubles each, homogeneous) and the 2m local
// knots K (the span is [K[m-1], K[m]]), into out: de Boor's triangle with
// one argument per level. 0, or 3 for a knot difference below 2^-52.
int nk_bs_blossom(int m, const double* K, const double* Q, int len, const double* x,
                  double* out);
// Bezier points of [e, f] (inside the span [K[m-1], K[m]]) from the span's
// m + 1 control points Q (len doubles each, homogeneous) and its 2m knots
// K, into out (m + 1 points): 0, or 3 for a knot difference below 2^-52.
int nk_bez_blossom(int m, const double* K, const double* Q, int len, double e, double f,
                   double* out);
// Span forms. The Bezier spline of the span at node on its own domain,
// into out or a pooled one-span spline; NULL when node has no span.
NK_SPLINE* nk_bs_get_bez(NK_SPLINE* bs, NK_SPLINE* out);
// The part [max(a, s0), min(b, s1)] of that span, clamped; NULL with *err
// 1 zero-length span, 2 the interval misses it, 3 degenerate knots.
NK_SPLINE* nk_bs_get_bez_part(NK_SPLINE* bs, double s0, double s1, NK_SPLINE* out, int* err);
// Bezier points <-> power coefficients of degree m, in place on m + 1
// points of len doubles (homogeneous when rational).
void nk_bez_pts_to_pow(double* const* P, int m, int len);
void nk_pow_pts_to_bez(double* const* P, int m, int len);
// One-span Bezier <-> power coefficients (homogeneous), in place.
void nk_bs_bez_to_pow(NK_SPLINE* bs);
void nk_bs_pow_to_bez(NK_SPLINE* bs);
NK_SPLINE* nk_bs_span_pow(NK_SPLINE* bs, NK_SPLINE* out, int* err);
void nk_bs_to_hom(NK_SPLINE* bs);          // rat 1 -> -1
void nk_bs_to_nonhom(NK_SPLINE* bs);       // rat -1 -> 1, box recomputed
// The bi-Bezier patch of the span at node (NULL for a zero-length span,
// *err 1 for dim < 1, 2 when a procedural record cannot be copied).
NK_SURFACE* nk_srf_span_bez(NK_SURFACE* srf, NK_SURFACE* out, int* err);
// The Bezier points of the same span in homogeneous form (len = dim + 1
// for a rational surface, else dim doubles each), point (i, j) at
// (j * (mu + 1) + i) * len of G (cap doubles), and the span's ends u0, u1,
// v0, v1 in ends (may be NULL): 0, or 1 for a zero-length or broken span or
// when G is too small.
int nk_srf_span_hom(NK_SURFACE* srf, double* G, size_t cap, double* ends);
void nk_srf_bez_to_pow(NK_SURFACE* srf);
void nk_srf_pow_to_bez(NK_SURFACE* srf);
void nk_srf_to_hom(NK_SURFACE* srf);     // ratu or ratv 1 -> both negated
void nk_srf_to_nonhom(NK_SURFACE* srf);  // ratu or ratv -1 -> both negated, box
void nk_srf_to_rat(NK_SURFACE* srf);     // weights 1, ratu = ratv = 1
// Copies a procedural surface's record onto dst: 1 when srf is not
// procedural, 0 copied, negative on failure.
int nk_srf_prc_copy(NK_SURFACE* srf, NK_SURFACE* dst, int flag);
// x1 A + x2 B + x3 C = r by Cramer's rule: 0, or 1 (x zero) when det is 0.
int nk_slv_3x3(const double* A, const double* B, const double* C, const double* r,
               double* x, double* det);

// ===== surface structure: parametrisation, copies, splits, joins ============

// Changes of a surface's parametrisation that keep its shape; each frees the
// surface's attachments first. Linear maps of the u (v) knots onto [a, b]
// (1, 0 for NULL); shifts to start at t0; reversal of a direction (the
// domain [t0, tn] becomes [-tn, -t0], the pole flags 1 and 2 exchanged);
// exchange of u and v.
int nk_srf_reparam_u(NK_SURFACE* srf, double a, double b);
int nk_srf_reparam_v(NK_SURFACE* srf, double a, double b);
int nk_srf_reparam(NK_SURFACE* srf, int dir, double a, double b);  // dir 0 u, else v
int nk_srf_shift_u(double t0, NK_SURFACE* srf);
int nk_srf_shift_v(double t0, NK_SURFACE* srf);
void nk_srf_rev_u(NK_SURFACE* srf);
void nk_srf_rev_v(NK_SURFACE* srf);
void nk_srf_transpose(NK_SURFACE* srf);
// Deep copy into dst (same degrees and spans) or a new surface.
NK_SURFACE* nk_srf_copy(NK_SURFACE* srf, NK_SURFACE* dst);
// New knot cells for dst's grid holding srf's u (v) values, shared exactly
// where srf's are; the last cell made (NULL when memory ran out).
NK_KNOT* nk_srf_copy_kn_u(const NK_SURFACE* srf, NK_SURFACE* dst);
NK_KNOT* nk_srf_copy_kn_v(const NK_SURFACE* srf, NK_SURFACE* dst);
// u = (u0, un), v = (v0, vn); either may be NULL.
void nk_srf_domain(const NK_SURFACE* srf, double* u, double* v);
// Copies count points of len doubles node by node along unext (along_u)
// or vnext.
void nk_srf_copy_pw_line(NK_SNODE* from, NK_SNODE* to, int along_u, int count, int len);
// Makes two surfaces compatible (degrees, rationality, knots) and puts srfB
// on srfA's domain: 0, or -1 with *err 1 or 2 (the pass that failed). The
// matcher may replace either surface.
int nk_srf_match_pair(NK_SURFACE** srfA, NK_SURFACE** srfB, int* err);
// Classifies the normal curvature of srfB against srfA along the plane
// direction D at a common point, before and after crossing a knot line.
// With e = kB - kA (kB + kA, B's direction reversed, for sign < 1): 2 for
// e <= -1e-6, -2 for e >= 1e-6, else 3 (-3 for sign < 1); *err 1 (A) or 2
// (B) when a curvature fails.
void nk_srf_crvtr_cmp(const double* D, int sign, int swapA, const double* uvA,
                      NK_SURFACE* srfA, int swapB, const double* uvB, NK_SURFACE* srfB,
                      int* before, int* after, int* err);

// Iso-curves and sides. The iso-curve at a fixed u (v) runs in v (u) with
// that direction's degree, knots (shared alike), rational flag and form;
// out, when given, must have that structure (else NULL) and is refilled. A
// parameter within 1e-10 of a knot is taken at the knot; NULL beyond the
// domain by more than that. nk_srf_iso: dir 0 fixed u, 1 fixed v.
NK_SPLINE* nk_srf_iso(int dir, double t, NK_SURFACE* srf, NK_SPLINE* out);
NK_CURVE* nk_srf_iso_u_crv(double u, NK_SURFACE* srf, NK_CURVE* out);
NK_CURVE* nk_srf_iso_v_crv(double v, NK_SURFACE* srf, NK_CURVE* out);
// Ratio of t in the knot interval of the cells a, b: 1 for one cell; for a
// zero-length interval 0 (left) or 1; else (b - t)/(b - a) or (t - a)/(b - a).
double nk_kn_ratio(int left, const NK_KNOT* a, const NK_KNOT* b, double t);
// The k + 1 coefficients combining the first k + 1 of the span's points into
// the point at t; knots holds the 2 degree cells around the span (backwards
// when the span end acts as start).
void nk_iso_coefs(double t, NK_KNOT* const* knots, int degree, int k, double* coefs);
// out := the blend of the k + 1 points from nd along the fixed direction
// (dir 0 u); rational is the surface's rational code, the weight written
// when run_rational.
void nk_iso_blend(int k, NK_SNODE* nd, int near_start, int rational, int run_rational,
                  int dir, int dim, const double* coefs, double* out);
// The n + 1 points of a line from nd, four doubles each, homogeneous (the
// weight 1 when not rational), out[0] first when forward (dim <= 3).
void nk_snode_line_pts(int n, NK_SNODE* nd, int forward, int rational, int along_u, double* out,
                       int dim);
// Point at t of a span from degree - s + 1 such points (changed in place);
// knots[0] is the span start, knots[s - degree + 1 .. degree - s] are read.
void nk_deboor_pt(double t, int s, const double* knots, double* pts, int degree, int rational,
                  double* out, int dim);
// Iso-curves of a one-patch power-basis surface (POWER or POWER01) as a
// one-span power-basis spline.
NK_SPLINE* nk_pow_srf_iso_u(double u, NK_SURFACE* srf, NK_SPLINE* out);
NK_SPLINE* nk_pow_srf_iso_v(double v, NK_SURFACE* srf, NK_SPLINE* out);
// Iso-curves of any surface at u (v) as a spline, written into out when given.
NK_SPLINE* nk_srf_iso_u(double u, NK_SURFACE* srf, NK_SPLINE* out);
NK_SPLINE* nk_srf_iso_v(double v, NK_SURFACE* srf, NK_SPLINE* out);
// Sides 0 v = v0 (u0 -> un), 1 u = un (v0 -> vn), 2 v = vn (un -> u0),
// 3 u = u0 (vn -> v0). The 2-D line of a side on its parameter interval
// (sides 2 and 3 run backwards over [u0, un] and [v0, vn]), as a spline or
// a curve; the side a 2-D line runs along, or -1.
NK_SPLINE* nk_srf_side_pbs(NK_SURFACE* srf, int side);
NK_CURVE* nk_srf_side_pcrv(NK_SURFACE* srf, int side);
int nk_srf_side_of_pbs(const NK_SPLINE* pbs, NK_SURFACE* srf);
// The 3-D boundary curve of a side in the direction of the table, clamped;
// NULL for a singular side.
NK_SPLINE* nk_srf_side_bs(NK_SURFACE* srf, int side);
NK_CURVE* nk_srf_side_crv(NK_SURFACE* srf, int side);

// ===== procedural splines and surfaces =======================================

// 1 when the spline (surface) carries a procedural record.
int nk_q_bs_prc(NK_SPLINE* bs);
int nk_q_srf_prc(NK_SURFACE* srf);
// The iso-curve of a procedural surface at the fixed u (dir 0) or v, itself
// procedural (into out's structure when given).
NK_SPLINE* nk_srf_prc_iso(NK_SURFACE* srf, NK_SPLINE* out, int dir, double t);

// Degree elevation: a surface of one span in u (dir 0) or v raised in
// place; any surface raised into a new one (NULL above degree 31).
void nk_srf_bez_elev(NK_SURFACE* srf, int dir);
NK_SURFACE* nk_srf_elev_u(NK_SURFACE* srf);
NK_SURFACE* nk_srf_elev_v(NK_SURFACE* srf);
// Inserts every interior knot of bs, with its multiplicity, into srf in u
// (dir 0) or v; the last insertion's count (0 for none or NULL).
int nk_srf_add_bs_kns(NK_SURFACE* srf, NK_SPLINE* bs, int dir);
// A new surface A + B (add non-zero) or A - B point by point; NULL unless
// both have the same grid, or for homogeneous points.
NK_SURFACE* nk_srf_add_sub(NK_SURFACE* srfA, NK_SURFACE* srfB, int add);
// Splits a one-patch surface at t (relative for BEZIER01): out (one patch of
// the same degrees) gets the part before t, srf keeps the rest. 1, 0 refused.
int nk_srf_bez_split_u(NK_SURFACE* srf, double t, NK_SURFACE* out);
int nk_srf_bez_split_v(NK_SURFACE* srf, double t, NK_SURFACE* out);
// 1 when srfB's first control column is srfA's last one.
int nk_srf_q_join_u(NK_SURFACE* srfA, NK_SURFACE* srfB);
// Appends *srf2 after srf in u (v), consuming it and clearing *srf2: 1; 0
// for grids that do not match (nothing changed); 1 for a NULL *srf2.
int nk_srf_join_u(NK_SURFACE* srf, NK_SURFACE** srf2);
int nk_srf_join_v(NK_SURFACE* srf, NK_SURFACE** srf2);
// Joins two objects by kind: 0 or the join's code; -1 NULL out, -2 NULL or
// identical inputs, -3 kinds that cannot be joined.
int nk_join(void* obA, void* obB, void** out);
// Splits a procedural surface's patch along u (along 0) or v at t.
int nk_srf_prc_split(NK_SURFACE* srf, int along, double t, NK_SURFACE* dst);
