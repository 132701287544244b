// nk_construct.h: the kernel's construction and utilities: box helpers, the
// curve toolkit, surfaces and topology as objects, surface builders and
// queries, continuity of twin edges, swept shells, planar offsets,
// translational and cone surfaces, planar faces, tidying and extrusions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "kernel/spline/nk_spline_core.h"

struct NK_ASSEMBLY; struct NK_BOUNDARY; struct NK_CURVE; struct NK_FACE;
struct NK_PART; struct NK_SPLINE; struct NK_TEDGE; struct NK_TEFXD;
struct NK_CSXD; struct NK_MMBOX; struct NK_SPANBOX;

// ===== min-max box helpers ===================================================

// Arithmetic on boxes of a dimension the caller passes. The helpers do not
// look for the empty mark (max[0] < min[0]): they treat its corners as
// ordinary values. out may be an input. Only nk_box_read allocates.
// union / add_pt: the smallest box holding both (a NULL input: a copy of
// the other; for add_pt a NULL box gives the point's degenerate box).
void nk_box_union(const NK_MMBOX* a, const NK_MMBOX* b, NK_MMBOX* out, int dim);
void nk_box_add_pt(const NK_MMBOX* box, const double* P, NK_MMBOX* out, int dim);
void nk_box_copy(const NK_MMBOX* src, NK_MMBOX* dst, int dim);
int nk_box_has_pt(const double* P, const NK_MMBOX* box, int dim);
double nk_box_pt_dist2(const NK_MMBOX* box, const double* P, int dim);
int nk_box_pt_near(const NK_MMBOX* box, const double* P, double d2, int dim);
int nk_box_in_box(const NK_MMBOX* a, const NK_MMBOX* b, int dim);
// 1 when box a lies inside box b, each side of a allowed to reach out of b
// by eps; else 0.
int nk_box_in_box_eps(const NK_MMBOX* a, const NK_MMBOX* b, double eps, int dim);
int nk_box_near(const NK_MMBOX* a, const NK_MMBOX* b, double eps, int dim);
double nk_box_box_dist2(const NK_MMBOX* a, const NK_MMBOX* b, int dim);
double nk_box_box_maxdist2(const NK_MMBOX* a, const NK_MMBOX* b, int dim);
int nk_box_plane_near(const double* P, const double* N, const NK_MMBOX* box, double d);
int nk_box_seg_isect(const NK_MMBOX* box, const double* P0, const double* P1,
                     int dim, double eps);
void nk_box_center(const NK_MMBOX* box, double* out, int dim);
double nk_box_volume(const NK_MMBOX* box);
// translate / scale (about P): 0, -1 for a missing box, corner or vector.
int nk_box_translate(NK_MMBOX* box, const double* V, int dim);
int nk_box_scale(NK_MMBOX* box, const double* P, double s, int dim);
// 0 valid (or NULL); 1 dim < 0; 2, 3 corners with dim 0; 4, 5 a missing
// corner; 6 some max < min.
int nk_box_check(const NK_MMBOX* box, int dim);
// 0 when the corners agree within 1/100 of a's diagonal, else 4 (min) or
// 5 (max); 3 for dim < 0; 0 when either box is NULL.
int nk_box_compare(const NK_MMBOX* a, const NK_MMBOX* b, int dim);
int nk_box_nbytes(const NK_MMBOX* box, int dim);
int nk_box_print(const NK_MMBOX* box, int dim);
// Stream form: i32 dim (0 for no box), min corner, max corner. 0 or -1.
int nk_box_write(const NK_MMBOX* box, int dim, void* stream);
// A new box read from the stream; NULL on a short read or a dimension
// outside 1 .. NK_MAX_DIM.
NK_MMBOX* nk_box_read(void* stream);
enum { NK_MAX_DIM = 64 };

// ===== curve toolkit: boxes, curves and lines, queries, copies, splits, ===
// ===== joins and kinks, degree elevation, arcs and circles, inversion ======

// 1 when the min corners and the max corners each agree within eps, measured
// as the sum of absolute coordinate differences; else 0.
int nk_box_eq_l1(const NK_MMBOX* a, const NK_MMBOX* b, double eps, int dim);

// NK_CP_LIST (class 8): an owned, open chain of n points of dim doubles.
struct NK_CP_LIST {
    int32_t rec;
    void* id;
    NK_CP_LIST* next;  // neighbouring lists of a chain of lists, or NULL
    NK_CP_LIST* prev;
    int32_t dim;
    int32_t n;         // points from cp1 to cpn
    NK_CPOINT* cp1;    // owned chain (each Pw owned), NULL when n is 0
    NK_CPOINT* cpn;
    NK_MMBOX* box;     // owned, or NULL
};

// Curve record and lines. A curve owns its splines: nk_crv_add_bs and
// nk_bs_to_crv take the spline (or its whole ring) itself.
NK_CURVE* nk_bld_crv(int dim);      // empty, with an empty box
int nk_free_crv(NK_CURVE** crv);    // 0, -1 when a spline was not freed
int nk_set_crv_box(NK_CURVE* crv);  // 0, -1 for NULL
// 0 when added; -1 for NULL or when a spline of the ring has another
// dimension than the curve: then nothing is linked and the caller keeps bs.
int nk_crv_add_bs(NK_CURVE* crv, NK_SPLINE* bs);
NK_CURVE* nk_bs_to_crv(NK_SPLINE* bs);
// Degree-1 line splines: knots 0 and |P1 - P0| (NULL below 1e-6), or t0, t1.
NK_SPLINE* nk_bs_line(const double* P0, const double* P1, int dim);
NK_CURVE* nk_crv_line(const double* P0, const double* P1, int dim);
NK_SPLINE* nk_bs_line_t(double t0, double t1, const double* P0, const double* P1, int dim);
NK_CURVE* nk_crv_line_t(double t0, double t1, const double* P0, const double* P1, int dim);
// Degree-1 spline through the points, chord-length knots; NULL for fewer
// than two points or two consecutive points within 1e-6.
NK_SPLINE* nk_bs_polyline(NK_CP_LIST* cpl);
NK_CURVE* nk_crv_polyline(NK_CP_LIST* cpl);

// Curve queries (nk_q_crv). Tolerances from nk_tol unless given.
int nk_q_3pt_colin(const double* P0, const double* P1, const double* P2, double angtol,
                   double dtol, int dim);  // 2 near coincident, 1 collinear, 3 tiny, 0
int nk_q_pt_on_line3(const double* P0, const double* P1, const double* P2, int dim, int* coinc);
int nk_q_pt_on_plane(const double* Q, const double* P, const double* N);
int nk_q_4pt_coplanar(const double* P, const double* Q, const double* R, const double* S);
int nk_q_corner_nrm(const double* P, const double* Q, const double* R, const double* S,
                    double* N);
int nk_q_4pt_quad(const double* P0, const double* P1, const double* P2, const double* P3);
int nk_q_2seg_plane(const double* A0, const double* A1, const double* B0, const double* B1,
                    double* N);
int nk_q_conic_line(const double* P0, const double* T0, const double* P1, const double* P2,
                    const double* T2, double tol, int dim);
// Spline queries and conversions used by the class operations.
int nk_q_bs_bez(NK_SPLINE* bs);   // 1 for one span in Bezier form
// Closure form of a spline or curve by its geometry: 2 periodic (wrapped
// knots within ktol, wrapped points within dtol), 1 closed, 0 open.
int nk_q_crv_form(void* crv, double ktol, double dtol);
// 1 when the start (end 0) or end (1) knot has full multiplicity.
int nk_bs_q_clamped(const NK_SPLINE* bs, int end);
// A curve by its point P and tangent T at t (3 doubles each); *err set
// (and the callback's result ignored) when it has no point there.
typedef int (*NK_CONIC_EVAL)(double t, void* user, double* P, double* T, int* err);
// Conic pieces through the curve's points over [t0, t1] (t1 < t0 runs
// backwards), knotted by t, halving the interval where one conic through
// the ends and the middle point does not fit; ctype 4, 2 or 5 by the
// middle weight. *code 1 when an evaluation failed, 2 when the interval's
// points coincide (NULL then).
NK_SPLINE* nk_bs_conic_fit(double t0, double t1, NK_CONIC_EVAL eval, void* user, int dim,
                           int* code);
// Plane normal of a curve's (a spline's) control points: 1 planar (a
// closed curve runs clockwise about N), 0 not, -1 collinear (N = z), and
// for a spline -2 when the first and third points coincide.
int nk_crv_plane_nrm(NK_CURVE* crv, double* N);
int nk_bs_plane_nrm(NK_SPLINE* bs, double* N);
int nk_crv_q_on_plane(NK_CURVE* crv, const double* P, const double* N);
int nk_bs_q_on_plane(NK_SPLINE* bs, const double* P, const double* N);
int nk_crv_coplanar(NK_CURVE* a, NK_CURVE* b, double* N);
int nk_q_crv_closed(NK_CURVE* crv);
// 1 when crv is closed and its tangents at the two ends of its domain
// point the same way (within 1e-12 of their lengths' product): its closing
// point is no corner. 0 otherwise, or when it cannot be evaluated there.
int nk_q_crv_smooth_closed(NK_CURVE* crv);
int nk_q_bs_closed(NK_SPLINE* bs);
int nk_bs_q_clamped2(const NK_SPLINE* bs);
int nk_crv_get_end(NK_CURVE* crv, int end, double* P);
int nk_bs_q_t_end(const NK_SPLINE* bs, double t);
int nk_bs_q_t_knot(double t, const NK_SPLINE* bs);
int nk_bs_q_ends_meet(const NK_SPLINE* A, const NK_SPLINE* B, double tol, int endA, int endB);
// The parameter found by the point tests below.
struct NK_PT_REC {
    double t;
};
int nk_crv_pt_at_end(const double* P, NK_CURVE* crv, double tol, NK_PT_REC* rec);
int nk_crv_pt_on_eps(const double* P, NK_CURVE* crv, double tol, NK_PT_REC* rec, int* flag);
int nk_bs_q_g1_node(NK_SPLINE* bs);
int nk_bs_q_g1_join(NK_SPLINE* A, NK_SPLINE* B);
int nk_bs_q_same(const NK_SPLINE* A, const NK_SPLINE* B, double tol, int* out);
int nk_bs_q_same_knots(const NK_SPLINE* A, const NK_SPLINE* B);
int nk_bez_q_same(const NK_SPLINE* A, const NK_SPLINE* B, double tol, int sense);
int nk_bs_node_step(NK_SPLINE* bs, int dir);

// Spline copies, ends and extensions (nk_bs_misc).
NK_SPLINE* nk_bs_copy(const NK_SPLINE* bs, NK_SPLINE* next, NK_SPLINE* prev);
NK_SPLINE* nk_bs_copy_to(const NK_SPLINE* bs, NK_SPLINE* dst);
void nk_bs_move(NK_SPLINE* dst, NK_SPLINE** src);  // src's contents into dst; src freed
NK_SPLINE* nk_bs_sub(double t0, double t1, const NK_SPLINE* bs);
NK_NODE* nk_bs_tail_node(const NK_SPLINE* bs);
void nk_bs_meet_ends(NK_SPLINE* a, NK_SPLINE* b);
int nk_q_bs_legs_agree(const NK_SPLINE* a, const NK_SPLINE* b);
void nk_bez_set_start(NK_SPLINE* bez, double t);
void nk_bez_set_end(NK_SPLINE* bez, double t);
void nk_bez_cut_start(NK_SPLINE* bez, double a);
void nk_bez_cut_end(NK_SPLINE* bez, double a);
void nk_bs_to_bez(NK_SPLINE* bs);
void nk_bs_add_dim(NK_SPLINE* bs, double value);
void nk_crv_add_dim(NK_CURVE* crv, double value);
void nk_bs_del_dim(NK_SPLINE* bs, int index);
void nk_crv_del_dim(NK_CURVE* crv, int index);
NK_NODE* nk_bs_refresh(NK_SPLINE* bs);
int nk_bs_ext_dom(double t0, double t1, NK_SPLINE* bs);
// First node of the node list; NULL for NULL.
NK_NODE* nk_bs_head_node(const NK_SPLINE* bs);
// Re-clamps the start (end) at t keeping the end span's polynomial: 1 done,
// 0 when t is not before (after) the span's other knot by 1e-10.
int nk_bs_ext_start(NK_SPLINE* bs, double t);
int nk_bs_ext_end(NK_SPLINE* bs, double t);
// Boehm insertion of t, m times, into a window: P[-1 .. m-1] pointers to
// points of width doubles, K[-m .. m-1] knots, both centred on the place.
void nk_kn_ins_window(double** P, double* K, double t, int m, int width);
int nk_bs_ext_to_pt(NK_SPLINE* bs, const double* P, int at_end);

// Degree elevation and compatibility (nk_bs_misc).
NK_SPLINE* nk_bs_deg_raise(const NK_SPLINE* bs);
void nk_bez_deg_raise(NK_SPLINE* bs);
int nk_bs_set_deg(NK_SPLINE* bs, int degree);  // 2 NULL, -1 lower, 0 done, 1 no clamp
int nk_bs_compat2_eps(NK_SPLINE* a, double eps_a, NK_SPLINE* b, double eps_b);
int nk_bs_compat2(NK_SPLINE* a, NK_SPLINE* b);
int nk_bs_merge_knots(NK_SPLINE* a, NK_SPLINE* b, double tol);
int nk_bs_match_mults(NK_SPLINE* a, NK_SPLINE* b, double tol);
NK_SPLINE* nk_bs_make_rat(NK_SPLINE* bs);  // weights 1, rat 1; returns bs
void nk_bs_snap_knots(NK_SPLINE* a, double tol_a, NK_SPLINE* b, double tol_b);
void nk_bs_norm_weights(NK_SPLINE* bs);

// Curve editing (nk_crv_misc).
NK_CURVE* nk_crv_sub(NK_CURVE* crv, double t0, double t1);
NK_CURVE* nk_crv_copy(const NK_CURVE* crv, NK_CURVE* dst);
NK_SPLINE* nk_bs_ring_copy(const NK_SPLINE* bs);
// Moves b's splines to the end of a (b left empty) and returns a; a NULL a
// gives a copy of b. Curves of different dimensions: nothing moves, a is
// returned and b keeps its splines.
NK_CURVE* nk_crv_append(NK_CURVE* a, NK_CURVE* b);
NK_CURVE* nk_crv_join(NK_CURVE** a, NK_CURVE** b);
void nk_crvs_add(NK_CRVS_LIST* crvs, NK_CURVE* crv);
NK_NODE* nk_bs_rev(NK_SPLINE* bs);
void nk_bs_flip(NK_SPLINE* bs);
void nk_crv_rev(NK_CURVE* crv);
void nk_crv_flip(NK_CURVE* crv);
void nk_crv_flip_domain(NK_CURVE* crv);
void nk_bs_shift_t(double t0, NK_SPLINE* bs);
void nk_crv_shift_t(double t0, NK_CURVE* crv);
int nk_crv_domain(const NK_CURVE* crv, double* out);
int nk_crv_clamp_t(const NK_CURVE* crv, double* t);
int nk_crv_prev_span(NK_CURVE* crv, NK_SPLINE** bs, NK_NODE** node);
int nk_crv_next_span(NK_CURVE* crv, NK_SPLINE** bs, NK_NODE** node);
int nk_crv_step_span(NK_CURVE* crv);
// Joining, cleaning and kinks.
int nk_bs_join(NK_SPLINE* a, NK_SPLINE** b);
int nk_bs_try_join(NK_SPLINE* a, NK_SPLINE** b);
// a and b brought to one degree (the lower raised) and, when either is
// rational, both made rational, so that nk_bs_join may join them: false
// when the degrees or the weights' forms could not be matched.
bool nk_bs_match_form(NK_SPLINE* a, NK_SPLINE* b);
void nk_crv_clean(double t0, NK_CURVE* crv);
NK_CRVS_LIST* nk_crv_split_conn(double t0, NK_CURVE* crv, int clean, NK_CRVS_LIST** crvs);
void nk_crv_merge_bs(NK_CURVE* crv);
int nk_crv_first_bs(NK_CURVE* crv);
int nk_crv_split_kinks(NK_CURVE* crv);
NK_CURVE* nk_crvs_to_crv(NK_CRVS_LIST* crvs);
// Splits at t: the spline keeps the part after t, the part before is
// returned (linked before it in the ring); NULL at the start, the spline
// itself at the end.
NK_SPLINE* nk_bs_split_at(NK_SPLINE* bs, double t);
NK_CURVE* nk_crv_split_at(NK_CURVE* crv, double t);
NK_SPLINE* nk_crv_to_bs(NK_CURVE* crv);    // one spline equal to the curve

// Arcs and circles (nk_crv_cir): degree-2 rational splines, plain points
// with the weight last, ctype 3. Codes: 0 ok, 1 bad dim (or radius), 2
// degenerate points, 3 a middle point failed, 4 bad dim (circle by centre).
enum { NK_CIRCLE = 3 };
double nk_conic_len2(const double* A, const double* M, const double* B, double w, int dim);
// Middle control point M (3 doubles) and weight of the circular piece A-B
// about C; *flag 1 (weight 1) when the tangents do not meet.
void nk_conic_mid_cp(const double* A, const double* B, const double* C, double* M, double* w,
                     int* flag);
NK_SPLINE* nk_bs_arc_3pt(const double* P0, const double* P1, const double* P2, int dim,
                         int* code);
NK_CURVE* nk_crv_arc_3pt(const double* P0, const double* P1, const double* P2, int dim,
                         int* code);
NK_SPLINE* nk_bs_arc_cen(const double* C, const double* N, double R, const double* X, double a0,
                         double a1, int dim);
NK_SPLINE* nk_bs_arc_cen2(const double* C, double R, const double* X, double a0, double a1);
NK_SPLINE* nk_bs_arc_cen3(const double* C, const double* N, double R, const double* X,
                          double a0, double a1);
NK_SPLINE* nk_bs_cir_3pt(const double* P0, const double* P1, const double* P2, int dim,
                         int* code);
NK_CURVE* nk_crv_cir_3pt(const double* P0, const double* P1, const double* P2, int dim,
                         int* code);
NK_SPLINE* nk_bs_cir_cen(const double* C, double R, double* N, int dim, int* code);

// Point inversion. nk_crv_pt_param: 0 found; -1 no object; -2/-3/-4 local
// and global stages failed (spline / curve or tedge / other); -5/-6 the
// global stage alone failed (spline / other).
int nk_crv_pt_param(void* obj, const double* P, int iters, double* t);
int nk_srf_pt_param(NK_SURFACE* srf, const double* P, int iters, double* uv);
int nk_crv_pt_newton(void* obj, const double* P, double* t, int iters);
int nk_span_index(double t, const double* s, int count);
int nk_crv_pt_brent(void* obj, const double* P, double a, double x, double b, double fx,
                    int iters, double* t);

// ===== surfaces and topology as objects ======================================

// A shell (class 28): a connected ring of faces paired along shared edges.
struct NK_PART;
struct NK_SHELL {
    int32_t rec;
    void* id;
    NK_SHELL* next;     // ring of the part's shells
    NK_SHELL* prev;
    NK_PART* owner;     // NULL when alone
    int32_t outer;      // 1 normals outwards, -1 inwards, 0 open shell
    NK_FACE* face0;     // first face of the ring, owned
    NK_MMBOX* box;      // 3-D, owned
};
struct NK_ASSEMBLY;
// A part (class 29): a ring of shells, such as a solid with voids.
struct NK_PART {
    int32_t rec;
    void* id;
    NK_PART* next;      // ring of the assembly's parts
    NK_PART* prev;
    NK_ASSEMBLY* owner; // NULL when alone
    NK_SHELL* oshell;   // first shell of the ring, owned
};
// An assembly (class 30): the top of the topology tree.
struct NK_ASSEMBLY {
    int32_t rec;
    void* id;
    NK_PART* part0;     // first part of the ring, owned; NULL when empty
    NK_MMBOX* box;      // 3-D, owned; NULL until first needed
};

// Surface set-up: the box from the control points (made when missing; the
// attachments are dropped), and the pole flags from the geometry (0, -1
// for NULL).
NK_MMBOX* nk_set_sbox(NK_SURFACE* srf);
int nk_set_srf_poles(NK_SURFACE* srf);
// 1 when both u (v) end knots have full multiplicity (always for degree 1).
int nk_srf_q_uclamp(const NK_SURFACE* srf);
int nk_srf_q_vclamp(const NK_SURFACE* srf);
// 1 when the surface is one bi-Bezier patch (never for the power forms).
int nk_q_srf_bezier(const NK_SURFACE* srf);
// 1 when a side that the pole flags leave regular has two consecutive
// control points within the pole tolerance (or a weight near 0).
int nk_q_srf_side_coinc(const NK_SURFACE* srf, int side);
int nk_q_srf_side_coinc_tol(const NK_SURFACE* srf, int side, double tol);

// Parameter of the point of a curve, spline or tedge nearest P: Newton from
// *t when iters > 0, a global search when iters is 0; negative on failure.
int nk_crv_pt_param(void* crv, const double* P, int iters, double* t);

// Copies of faces and shells with their loops and twin pairs. A face copy
// is a ring of one without owner; twins inside the face are paired again,
// a tedge whose twin lies in another face loses it (gcon -1) and, with
// own_edges, gets a copy of the twin's edge when it had none.
NK_FACE* nk_face_copy(NK_FACE* face, int own_edges);
// Every face of the shell copied, every twin pair re-linked by position,
// the owner pointer, outer flag and box kept; no ring neighbours.
NK_SHELL* nk_sh_copy(NK_SHELL* sh);
// The pieces: a face appended to *ring; a ring of faces; the boundaries of
// a face; a ring of tedges (copied edges and pedges, no twins).
NK_FACE* nk_face_copy_into(NK_FACE* face, NK_FACE** ring);
NK_FACE* nk_face_ring_copy(NK_FACE* face0);
NK_BOUNDARY* nk_bnd_ring_copy(NK_BOUNDARY* bnd0, NK_FACE* face, int own_edges);
NK_TEDGE* nk_te_ring_copy(NK_TEDGE* te0, int own_edges);
// A new curve joining copies of a loop's 3-D edges; reversed edges are
// turned in place first (revedge cleared, the twin's flag toggled).
NK_CURVE* nk_bnd_to_crv(NK_BOUNDARY* bnd);
// Pairs the copies' tedges as the originals' are paired: across the whole
// shell, or inside one face.
void nk_sh_copy_twins(NK_SHELL* sh, NK_SHELL* copy);
void nk_face_copy_twins(NK_FACE* face, NK_FACE* copy);
// The shell's outer flag from its geometry, stored and returned: 0 for a
// shell without faces or with an unpaired tedge; a flag already non-zero is
// kept; else 1 when the faces' oriented normals point out of the solid, -1
// into it (the parity of the crossings of a segment cast from inside a face
// along its normal), 2 when no cast decided or an intersection failed, and
// unchanged (0) when no face has an inner point. 0 for NULL.
int nk_set_sh_outer(NK_SHELL* sh);
// A new shell of *srf split along its creases; *srf is taken (cleared). NULL
// with *srf untouched when it is not a surface.
NK_SHELL* nk_srf_to_sh(NK_SURFACE** srf);
// Splits an untrimmed face, recursively, at the span breaks of its surface
// where the normal jumps (beyond the angle tolerance); the new faces follow
// it in its ring, the new seams are twin pairs. 0, -1 when the spans of the
// surface cannot be had.
int nk_srf_creases(NK_FACE* face);
// Splits te at pedge parameter t, its 3-D edge (own or twin's) at t_edge
// and its twin's pedge at t_twin; te keeps the start. 0 split; 1 t at the
// pedge's start, 2 at its end (nothing changed); -1 the pedge cannot be
// split; -2 the edge parameter outside or the edge not split; -3 the same
// for the twin's pedge.
int nk_te_split_at(double t, double t_edge, double t_twin, NK_TEDGE* te);
// The side of the parameter rectangle a straight one-span pedge lies on:
// 1 v = vmin, 2 u = umax, 3 v = vmax, 4 u = umin, 0 none or another pedge.
int nk_pedge_side(NK_CURVE* pcrv, double umin, double umax, double vmin, double vmax,
                  double tol_u, double tol_v);
// ===== surface builders and queries, elementary surfaces, topology ==========
// ===== builders, progress ticks, tedge-face records, the box solid =========

// A grid with the u structure (degree, spans, knots with their sharing,
// rat, form) of bsu and the v structure of bsv; control points not set.
// NULL when either spline is NULL.
NK_SURFACE* nk_bld_srf_knots(int dim, NK_SPLINE* bsu, NK_SPLINE* bsv);
// Surface builders (nk_bld_srf). nk_bld_srf makes the full grid with
// control points allocated (not set) and every knot cell null; node0 and
// node at column 0, row 0, noden at (nu, nv). nk_bld_srf_bez: one span
// each way on [0, 1] x [0, 1] with clamped shared end cells. No argument
// is validated; null when memory runs out.
NK_SURFACE* nk_bld_srf(int dim, int stype, int mu, int mv, int nu, int nv, int ratu,
                       int ratv, int formu, int formv);
NK_SURFACE* nk_bld_srf_bez(int dim, int stype, int mu, int mv, int ratu, int ratv,
                           int formu, int formv);
int nk_free_srf(NK_SURFACE** srf);  // through nk_free; clears *srf; 0
// A complete surface from arrays, checked first: *err -1 u degree, -2 u
// spans, -3 u knots, -4 v degree, -5 v spans, -6 v knots (domain not longer
// than 1e-10, decreasing, or a run longer than the degree), -7 dim below 1
// or memory exhausted; NULL with nothing allocated. Knot arrays hold
// n + 2m - 1 values (NULL: clamped 0 .. n); points run row by row (v rows,
// u within a row), dim doubles or dim + 1 with the weight last (NULL: point
// (i, j, 0 ...)); pstride / rstride below 1 mean packed. Given points also
// set the box, poles, forms and planar type, unless a weight is not
// positive (then ratu = ratv = -1, empty box).
NK_SURFACE* nk_bld_srf_arr(int mu, int nu, const double* uknots, int mv, int nv,
                           const double* vknots, int pstride, int rstride, const double* points,
                           int dim, int rational, int* err);

// Side questions (sides 0 v-min, 1 u-max, 2 v-max, 3 u-min). 1 when the
// flags mark the side, or its end knot is clamped and its first two or last
// two control points coincide within the pole tolerance.
int nk_q_srf_side_end_coinc(const NK_SURFACE* srf, int side);
// The pole side on which (u, v) lies, -1 for none; the signed pole code
// (+1 u-min, +2 u-max, -1 v-min, -2 v-max, 0 none).
int nk_srf_uv_pole_side(NK_SURFACE* srf, double u, double v);
int nk_srf_uv_pole(NK_SURFACE* srf, double u, double v);
// Surface sides 0 v-min row, 1 u-max column, 2 v-max row, 3 u-min column.
// 1 when the side collapses to one point (the pole flags decide when set).
int nk_q_srf_pole(const NK_SURFACE* srf, int side);
int nk_srf_side_mult(const NK_SURFACE* srf, int side);  // end knot multiplicity
// 1 when the form is 2 and no outer column (row) shares an end cell.
int nk_srf_q_uperiodic(const NK_SURFACE* srf);
int nk_srf_q_vperiodic(const NK_SURFACE* srf);
// 1 when the parameter lies on a knot of the domain within 1e-10.
int nk_srf_q_uknot(double u, NK_SURFACE* srf);
int nk_srf_q_vknot(double v, NK_SURFACE* srf);
// Planarity: P and N at the domain centre, then every control point within
// tol of that plane (never for a procedural surface).
int nk_q_srf_planar(NK_SURFACE* srf, double tol, double* P, double* N);
int nk_q_srf_in_plane(NK_SURFACE* srf, double tol, const double* P, const double* N);
// 1 when the first patch's four corner points have opposite sides of equal
// squared length within 1e-6.
int nk_q_srf_parallelogram(const NK_SURFACE* srf);

// Box of the (mu + 1) x (mv + 1) control points from the current node (into
// box, or a new one).
NK_MMBOX* nk_srf_span_box(NK_SURFACE* srf, NK_MMBOX* box);
// Derived fields of a surface: the box from the control points (cached
// sub-structures dropped), the pole flags, the closure forms.
NK_MMBOX* nk_set_sbox(NK_SURFACE* srf);
int nk_set_srf_poles(NK_SURFACE* srf);
void nk_set_srf_form(NK_SURFACE* srf);
// A degree-1 one-span flat patch becomes PLANE (1, result 1) or PLNQUAD
// (21); anything else is left alone (0).
int nk_set_srf_plane(NK_SURFACE* srf);
// Sides whose consecutive points agree within eps collapse onto their
// average: the code of the last side collapsed (1 side 0, 4 side 3, 2 side
// 1, 3 side 2), 0 for none.
int nk_srf_snap_poles(NK_SURFACE* srf, double eps);

// Elementary surfaces. Planes and bilinear patches: corners P0 at (0, 0),
// P1 at (|P1 - P0|, 0), P2 at (0, |P2 - P0|); the patch P0 P1 P2 P3
// counter-clockwise (NULL for a bow-tie or missing points).
NK_SURFACE* nk_srf_pln_3pt(const double* P0, const double* P1, const double* P2);
NK_SURFACE* nk_srf_4pt(const double* P0, const double* P1, const double* P2, const double* P3);
NK_SURFACE* nk_srf_4pt_len(const double* P0, const double* P1, const double* P2,
                           const double* P3, double ulen, double vlen);
// Surfaces of revolution of a profile about the axis through P along D.
// flag 1 exchanges u and v (u runs round the axis). tol > 0 refits the
// circle as a cubic. *code 0 ok, 1 circle failed, 2 refit failed.
NK_SURFACE* nk_srf_rev(NK_SPLINE* profile, const double* P, const double* D, int flag,
                       double tol, int* code);
NK_SURFACE* nk_srf_rev_ang(NK_SPLINE* profile, const double* P, const double* D, double a0,
                           double a1, int flag, double tol, int* code);
struct NK_REV_AXIS {
    double P[3];  // a point of the axis
    double D[3];  // its unit direction
};
int nk_srf_rev_pt(void* axis, const double* X, const double* c, double* out);
NK_SURFACE* nk_srf_cone_tol(const double* A, const double* B, double r0, double r1, double tol,
                            int* code);
NK_SURFACE* nk_srf_cone(const double* A, const double* B, double r0, double r1, int* code);
NK_SURFACE* nk_srf_cyl(const double* A, const double* B, double r, int* code);
NK_SURFACE* nk_srf_sphere_tol(const double* C, double R, double tol, int* code);
NK_SURFACE* nk_srf_sphere(const double* C, double R, int* code);
NK_SURFACE* nk_srf_torus_tol(const double* C, double* N, double R, double r, double tol,
                             int* code);
NK_SURFACE* nk_srf_torus(const double* C, double* N, double R, double r, int* code);
NK_SURFACE* nk_srf_tube(const double* A, const double* B, double a, double b, int type,
                        double tol, int* code);

// The closed box shell with corner P and signed sizes S (outer 1).
NK_SHELL* nk_sh_box_solid(const double* P, const double* S);
// Planar caps over the shell's open planar loops: the number of faces
// added (0 none), -1 when an error came back through *err.
int nk_sh_cap_planar(NK_SHELL* sh, double tol, double tol2, int* err);

// Branch records leaving a surface pole: a NULL-ended chain.
struct NK_XSS_SEG {
    double dir[3];
    double uvA[2], uvB[2];
    double duvA[2], duvB[2];
    double vecA[3];
    double nrmB[3];
    NK_XSS_SEG* next;
    NK_XSS_SEG* prev;
    int32_t cross, kind, degen, order, spare1;
    int32_t side_after, side_before, side_b1, side_b2;
    int32_t posuA, posvA, posuB, posvB;
};

// ===== continuity of twin edges and spline arc length =======================

// Continuity code of a trimmed edge with its twin: the cached gcon when it
// is not -1, else computed (and stored in both twins) by nk_te_gcon_calc
// from the two surfaces' normals at the edge's ends and middle: 0 crease, 1
// smooth (normals equal up to sign), -1 undecided or no twin. err is
// cleared first.
int nk_te_gcon(NK_TEDGE* te, int* err);
int nk_te_gcon_calc(NK_TEDGE* te, int* err);
// Continuity with the twin: the cached gcon, else computed (-1 unknown,
// 0 crease, 1 tangent) and stored in both tedges.
int nk_te_gcon(NK_TEDGE* te, int* err);
int nk_te_gcon_calc(NK_TEDGE* te, int* err);
// Every tedge of the face (of each face of the shell) unknown again, its
// twin too; with keep_paired only tedges without a twin. Returns keep_paired.
int nk_face_gcon_reset(NK_FACE* face, int keep_paired);
void nk_sh_gcon_reset(NK_SHELL* sh, int keep_paired);
// Newton projection of P onto srf from uv (at most 17 steps): 1 or 0.
int nk_srf_pt_proj(const double* P, double* uv, NK_SURFACE* srf);
// Newton projection of P onto the surface from the start uv (kept within
// the domain): 1 converged, 0 not.
int nk_srf_pt_proj(const double* P, double* uv, NK_SURFACE* srf);
// Every tedge of the face (shell) back to "not yet known": with keep_paired
// 0 a tedge and its twin, otherwise only tedges without a twin. The face
// variant returns keep_paired.
int nk_face_gcon_reset(NK_FACE* face, int keep_paired);
void nk_sh_gcon_reset(NK_SHELL* sh, int keep_paired);

// ---- closed shells swept from faces --------------------------------------------
// A new closed shell swept from the lone face *face along V: the face is its
// bottom (the caller's pointer cleared), a translated copy with the opposite
// flipnorm its top, and one side face per edge of its loops. Outer -1 when
// V runs along the face's oriented normal, else 1. NULL with the face
// untouched when it is not a lone face, a tedge has a twin, the normal
// cannot be evaluated or |V| is not above twice the largest tolerance.
NK_SHELL* nk_face_extrude(NK_FACE** face, const double* V);

// ---- planar offsets of curves -------------------------------------------------
// One stretch of an offset: which source spline and parameters each offset
// piece comes from. Records form a doubly linked ring; they point into the
// source and the offset curve without owning them.
struct NK_OFF_SEG {
    NK_OFF_SEG* next;
    NK_OFF_SEG* prev;
    int32_t kind;          // 1 with the source, -1 against it, 2 / -2 convex / concave corner arc
    NK_SPLINE* src0;       // source spline at the start of the stretch
    NK_SPLINE* off0;       // offset spline (or corner arc) there
    double t_src0, t_off0;
    NK_SPLINE* src1;       // the same at the end of the stretch
    NK_SPLINE* off1;
    double t_src1, t_off1;
};
// The parameters of a planar offset (a heap record, not a kernel object).
struct NK_OFF_PAR {
    double normal[3];  // plane normal; zeros for 2-D curves
    int32_t side;      // 1 flips the direction N x T
    double distance;   // > 0
    double tol;        // accuracy of approximated pieces
    NK_OFF_SEG* seg;   // ring filled by the offset, owned; NULL before
};
// A new record with the values copied (zeros for a NULL normal); NULL when
// out of memory.
NK_OFF_PAR* nk_bld_off(const double* normal, int side, double distance, double tol,
                       NK_OFF_SEG* seg);
// Frees the ring and the record and clears the pointer; 0.
int nk_free_off(NK_OFF_PAR** par);
// A new record appended at the end of the ring whose first record is ring
// (a ring of one for NULL); NULL when out of memory.
NK_OFF_SEG* nk_bld_offseg(NK_OFF_SEG* ring, int kind, NK_SPLINE* src0, NK_SPLINE* off0,
                          double t_src0, double t_off0, NK_SPLINE* src1, NK_SPLINE* off1,
                          double t_src1, double t_off1);
// Frees every record of the ring and clears the pointer; 0.
int nk_free_offsegs(NK_OFF_SEG** ring);
// The offset curve of crv by par (form -1, box set), par's ring filled; NULL
// with err 1 (a corner cannot be bridged) or 2 (nothing produced).
NK_CURVE* nk_crv_off(NK_CURVE* crv, NK_OFF_PAR* par, int* err);
// The planar face between two curves; NULL with code set on failure.
NK_FACE* nk_face_planar_2crv(NK_CURVE* A, NK_CURVE* B, double tol, double tol2, int* code,
                             int* err);

// ---- translational and cone surfaces ----------------------------------------
// A swept along d D: S(u, v) = A(u) + the point at v of the line from the
// origin to d D on [min(t0, t1), max(t0, t1)] ([0, 1] for t0 = t1).
NK_SURFACE* nk_srf_extrude(NK_SPLINE* A, const double* D, double d, double t0, double t1);
// Ruled surface from A scaled about P by s0 (v start) to A scaled by s1
// (v end), u along A; ruling domain [t0, t1], or [0, L] for t0 = t1. A zero
// scale collapses its row into a pole.
NK_SURFACE* nk_srf_cone_pt(NK_SPLINE* A, const double* P, double t0, double t1, double s0,
                           double s1);

// ---- monotone pedges and planar faces -----------------------------------------
// The 2-D image of a 3-D curve in the plane coordinates of (O; X, Y, N):
// (u, v) = ((P - O) . c0, (P - O) . c1) with c0, c1 the first columns of the
// inverse of the matrix with rows X, Y, N. Same degrees, knots, weights and
// forms (LINE kept, other ctypes 0); an open image with coinciding ends is
// closed. NULL for a NULL or non-3-D curve, dependent axes or no spline.
NK_CURVE* nk_crv_to_plane2d(NK_CURVE* crv, const double* O, const double* N, const double* X,
                            const double* Y);
// The outer loop (btype 0) of one tedge per spline of *crv, each with its
// own one-spline 3-D edge and plane pedge (mono 1 for lines, else 0); *crv
// is taken (cleared). NULL, *crv untouched, when the plane mapping fails.
NK_BOUNDARY* nk_bnd_from_plane_crv(NK_CURVE** crv, const double* O, const double* N,
                                   const double* X, const double* Y);
// The planar face (ftype 1) bounded by the closed curve *crv of the plane
// (O, N), made counter-clockwise about N; its plane patch covers the loop's
// box in the plane coordinates of X and Y. *crv is taken once its tedges
// are made. NULL for a NULL curve, |N| = 0, a failed mapping or a failed
// monotone split (the face then freed).
NK_FACE* nk_bld_face_pln(NK_CURVE** crv, const double* O, const double* N, const double* X,
                         const double* Y);
NK_FACE* nk_face_from_plane_crv(NK_CURVE** crv, const double* O, const double* N,
                                const double* X, const double* Y);

// ---- tidying splines and extrusions --------------------------------------------
// Length of the control polygon over the first dim stored coordinates.
double nk_bs_poly_len(const NK_SPLINE* bs);
// In this order, each when asked: domain [0, polygon length] (nothing more
// for a zero length), equal speed across full interior knots (domain
// kept), interior knots removed within tol; then form and type re-derived.
void nk_bs_improve(NK_SPLINE* bs, int reparam, int rescale, int remove, double tol);
// The same for every spline of a curve; with reparam the splines follow
// one another on [0, sum of the polygon lengths].
void nk_crv_improve(NK_CURVE* crv, int reparam, int rescale, int remove, double tol);
// The surface A(u) + s d D over s in [min(t0, t1), max(t0, t1)] ([0, 1]
// when equal); NULL when A is NULL or not 3-D.
NK_SURFACE* nk_srf_extrude(NK_SPLINE* A, const double* D, double d, double t0, double t1);
// The ruled surface between the 3-D splines A and B (B of A's degree, knots
// and rational flag): dir 1 u along A and v the ruling, dir 0 the reverse;
// ruling domain [t0, t1], or [0, L] (average ruling length) for t0 = t1.
NK_SURFACE* nk_srf_rul(NK_SPLINE* A, NK_SPLINE* B, double t0, double t1, int dir);

// ---- nk_fpln.cpp: plane axes, planar faces from closed curves ------------------
// Unit in-plane axes X, Y for the normal N (X in the plane of N's two
// largest components, Y = unit(N x X)): 0, -1 when N is zero.
int nk_v_plane_axes(const double* N, double* X, double* Y);
// The planar face of a closed plane 3-D curve (crv untouched): *code 6 not
// closed or not 3-D, 7 not planar (NULL then), else 0. tol, tol2 and err
// are not used.
NK_FACE* nk_face_planar_crv(NK_CURVE* crv, double tol, double tol2, int* code, int* err);
// Makes the face's tedges monotone, then starts every edge's domain at 0
// (its pedges' domains start at 0, or end there when reversed); a reversed
// edge without twin is turned in place first.
void nk_face_te_reparam0(NK_FACE* face, int* err);

// ---- nk_srf_rul.cpp: adding faces to a shell under construction ------------------
// Inserts face at the end of the ring *face0 with face0's owner: the head;
// an empty ring becomes the face alone (NULL returned).
NK_FACE* nk_face_ring_add(NK_FACE* face, NK_FACE** face0);
// Adds face to *sh (a new shell of it when *sh is NULL: 0). With pair its
// edges are paired with the shell's: 1 when paired as it stands; else it
// joins unpaired: 0. -1 for a NULL face or an error in *err.
int nk_sh_put_face(NK_FACE* face, NK_SHELL** sh, int pair, int* err);

// ---- nk_crv_conic.cpp: elliptic arcs, weight normalising, tangent apex ------------
// The arc of E(th) = C + cos th A + sin th B from th0 to th1 as joined conic
// pieces (one per quarter turn at most; a sweep above a full turn is cut to
// one, a closed result gets form 2); NULL for a sweep up to 1e-10. *code 1
// when a piece failed.
NK_SPLINE* nk_bs_ellipse_arc(const double* C, const double* A, const double* B, double th0,
                             double th1, int dim, int* code);
// The arc of the ellipse (centre C, unit axes X, Y, semi-axes a, b) from
// Ps to Pe counter-clockwise; the full ellipse when they coincide.
NK_SPLINE* nk_bs_ellipse_2pt(const double* C, const double* X, double a, const double* Y,
                             double b, const double* Ps, const double* Pe, int dim, int* code);
// One conic piece of the arc (pieces up to 0.05 rad are cut from a wider
// one so that their weights stay exact).
NK_SPLINE* nk_bs_ellipse_piece(const double* C, const double* A, const double* B, double th0,
                               double th1, int dim, int* code);
NK_SPLINE* nk_bs_ellipse_small(const double* C, const double* A, const double* B, double th0,
                               double th1, int dim, int* code);
// A one-span rational quadratic with end weights w0, w2 gets weights 1,
// w1 / sqrt(w0 w2), 1 (the same curve).
void nk_bs_conic_wnorm(NK_SPLINE* bs);
// P := the meeting point of the end tangent lines (the middle control point
// of a one-span spline: 1); the result of the line meeting, 0 for a leg of
// zero length.
int nk_bs_tan_apex(NK_SPLINE* bs, double* P);
// Conic pieces (nk_crv_conic): degree 2, one span, rational with plain
// points, form 0, box set. Knots *t0 (0 for NULL) to *t1 (NULL: plus the
// two-chord length). ctype < 0 picks 5 (w > 1 + e), 2 (w >= 1 - e) or 4.
NK_SPLINE* nk_bs_conic(const double* P0, const double* S, const double* P2, double w,
                       const double* t0, const double* t1, int dim, int ctype);
// Ends P0, P2, tangent lines meeting at S, through M; NULL when collinear.
NK_SPLINE* nk_bs_conic_4pt(const double* P0, const double* S, const double* P2, const double* M,
                           int dim);
// Shoulder value rho in (0, 1): middle weight rho / (1 - rho).
NK_SPLINE* nk_bs_conic_rho(const double* P0, const double* S, const double* P2, double rho,
                           int dim);

// ---- nk_sh_cnstr.cpp: parts from shells, transposed faces, faces taken out --
// A new part holding the shell ring of sh (no neighbours, no owner).
NK_PART* nk_bld_part_sh(NK_SHELL* sh);
// Exchanges u and v of a face: surface, pedges (reversed, so loops keep
// their turning sense) and boxes; continuity codes reset.
void nk_face_transpose(NK_FACE* face);
// Takes face out of sh: 1 removed; 0 when face is not in sh, either is
// missing, or face was sh's only face (then both are detached). The
// tedges left without a partner get their own copy of the edge; the box
// is recomputed, and the outer flag when it was not 0.
int nk_sh_del_face(NK_SHELL* sh, NK_FACE* face);
// A new shell (no ring neighbours, no owner) holding the ring of faces from
// face0, its box from the faces and its outer flag computed. NULL for NULL.
NK_SHELL* nk_faces_to_sh(NK_FACE* face0);
// Reverses a shell: every face's flipnorm toggled, outer negated. Nothing
// for NULL or a shell without faces.
void nk_sh_flip(NK_SHELL* sh);
// A new face on srf itself (flipnorm 0, ftype 0) bounded by its parameter
// rectangle with 3-D side edges; an unclamped direction is clamped to its
// domain first (form 2 becomes 1). NULL for NULL or when the loop fails.
NK_FACE* nk_srf_to_face(NK_SURFACE* srf);
// The shell's free edges (own edge, no twin) as connected curves; NULL when
// there is none. Reversed edges are turned in place first.
struct NK_CRVS_LIST;
NK_CRVS_LIST* nk_sh_free_edges(NK_SHELL* sh);

// ---- nk_te_param.cpp: points of a tedge and splits with its twin ---------------
// Edge, pedge and twin-pedge parameters of the point of te's 3-D edge
// nearest P (any output may be NULL): 0, -1 without edge or on failure.
int nk_te_pt_params(NK_TEDGE* te, const double* P, double* t, double* tp, double* tq);
// Splits te at edge parameter t and pedge parameter tp, and its twin at its
// pedge parameter tq; the new pieces go after te (and next to the twin).
// 0, -1 refused within 1e-10 of an end or failed (nothing changed).
int nk_te_split(NK_TEDGE* te, double t, double tp, double tq);
// The parameter on te's pedge matching t of its 3-D edge (and on the
// twin's pedge); 0 or -1.
int nk_te_pedge_t(NK_TEDGE* te, double t, double* tp, double* tq);

// ---- nk_pcrv_fit.cpp: cubic and conic fits of a callback curve ------------------
// The curve callback: point P and tangent T at t (any length; a zero T has
// no direction). Its answer is ignored; values that are not finite fail.
typedef int (*NK_PCRV_FN)(double t, void* data, double* P, double* T);
// A tangent-continuous chain of rational cubic Bezier spans (triple knots)
// within tol of the curve of fn on [t_a, t_b] (t_a > t_b fits it
// backwards), knotted from 0 by the polygon P0-Pm-P1 of the first span; a
// closed curve (ends within 1e-6) is fitted in two halves and gets form 1.
// *err 1 zero start tangent, 2 zero end tangent (both: the fit goes on),
// 3 / 4 the first / second half of a closed curve failed, 5 the first span
// failed (NULL), 6 a span left as it was (a half that could not be
// analysed, a failed search, or 30 halvings), 7 zero tangent in the middle
// of a closed curve. NULL without err when a closed curve collapses to a
// point. The spline built so far is returned with the other codes.
NK_SPLINE* nk_pcrv_fit_cub(double t_a, double t_b, NK_PCRV_FN fn, void* data, double tol, int* err);
// One span under work: type (0 split, 1 straight, 2 tangent lines meet,
// 3 skew), then the end points, the shoulder point Pm on the function and
// the unit tangents there, and the span's own parameters; every pointer
// into the caller's storage.
struct NK_PCRV_PIECE {
    int32_t type;
    double *P0, *Pm, *P1, *D0, *Dm, *D1;
    double *t0, *tm, *t1;
};
// One rational cubic span for a piece whose P0, P1, D0, D1 are filled: Pm,
// Dm, t0 = 0, tm, t1 = |P0 - Pm| + |Pm - P1| and the type are set, *t_m is
// the shoulder's function parameter. NULL with *err 1 (zero chord on the
// retry) or 2 (no shoulder), or NULL alone when the chord's middle and
// direction cannot be formed.
NK_SPLINE* nk_pcrv_fit_span(double t_a, double t_b, NK_PCRV_FN fn, void* data, double tol,
                            double* t_m, NK_PCRV_PIECE* piece, int* err);
// One refinement step of the span of bs at its current node (piece of the
// given type; half1 over [t_a, t_m] and half2 over [t_m, t_b] share its end
// data, their tm the middle of their ranges): 1 accepted (made straight or
// both halves on it), 0 split into two spans at the shoulder (bs->n + 3)
// or a half that cannot be analysed (*err 1 first, 2 second). *err 3 when
// a plane search failed (that half passes). *t_m1, *t_m2: the halves'
// shoulder parameters.
int nk_pcrv_fit_step(double t_a, double t_b, NK_PCRV_FN fn, void* data, double tol, double t_m,
                     double* t_m1, double* t_m2, int type, NK_PCRV_PIECE* half1,
                     NK_PCRV_PIECE* half2, NK_SPLINE* bs, int* err);
// The direction flag for callers of the two above: non-zero negates the
// shoulder tangent the callback gives (the end tangents are the caller's).
// Each top-level fitter sets it at its start; the fitters are not
// re-entrant.
void nk_pcrv_fit_set_dir(int backward);
// A tangent-continuous chain of rational quadratic (conic) spans within tol
// of the curve of fn on [t_a, t_b] (t_a > t_b fits it backwards), knotted
// from 0 by chord lengths, double knots at the joints: 3-D in planes normal
// to N, 2-D (N NULL). A closed curve is fitted in two halves, form 1. err 1
// zero end tangent (NULL), 2 a half of a closed curve failed, 3 the first
// span failed (NULL), 4 a span left as it was (depth 30 or a half that
// could not be analysed).
NK_SPLINE* nk_pcrv_fit_conic(double t_a, double t_b, NK_PCRV_FN fn, void* data, const double* N,
                             double tol, int* err);

// ---- nk_srf_snap_rect: the parameter rectangle of a sub-surface -------------------
// Clamps [*u0, *u1] x [*v0, *v1] to srf's domain and widens each bound
// toward the knot line outside it (a bound on a knot stays): 0; -1 when the
// clamped rectangle is not wider than the knot tolerance in u or v.
int nk_srf_snap_rect(NK_SURFACE* srf, double* u0, double* u1, double* v0, double* v1);

// ---- nk_crv_off: planar offsets of splines and curves, corner arcs ----------
// The offset of one spline as a new curve of form -1 (no splines when a
// circle collapses onto its centre), its stretches recorded in par's ring;
// NULL with *code 1 zero leg or tangent (or bad input), 2 a kink cannot be
// bridged, 3 the refinement failed (also a span of degree above 3), 4 a
// part at an inflection failed; par's ring is then freed.
NK_CURVE* nk_bs_off(NK_SPLINE* bs, NK_OFF_PAR* par, int* code);
// Adds to result the circular arc from E to A about the corner C (radius
// par's distance); *code 0, 1 a 180-degree turn without a tangent, 2 the
// arc failed. Nothing for a NULL result.
void nk_off_corner_arc(const double* E, const double* A, const double* C, NK_SPLINE* prev,
                       double t_prev, NK_SPLINE* next, double t_next, NK_CURVE* result,
                       NK_OFF_PAR* par, int* code);
// Records the arc last added to result as a corner of kind 2 (it continues
// the piece before it) or -2.
void nk_off_seg_corner(NK_CURVE* result, NK_SPLINE* next, double t, NK_OFF_PAR* par);
// Replaces every kind-2 corner arc of an offset by a sharp corner: the
// number removed, -1 when a corner point cannot be found.
int nk_off_sharp_corners(NK_CURVE* off, NK_OFF_PAR* par);

// ---- nk_srf_off: offsets of surfaces along their normal ---------------------
// Exact offsets of a plane (or planar quadrilateral), a cylinder and a
// sphere by d along the unit normal: NULL when srf is not of that kind or
// the new radius is below 1e-8; *err the analytic description's error.
NK_SURFACE* nk_srf_off_pln(NK_SURFACE* srf, double d, int* err);
NK_SURFACE* nk_srf_off_cyl(NK_SURFACE* srf, double d, int* err);
NK_SURFACE* nk_srf_off_sph(NK_SURFACE* srf, double d, int* err);
// The offset without the treatment of degenerate sides: exact for the
// analytic kinds, else least squares (nfit < 1) or a callback fit within
// tol. *err 1 the analytic description failed, 2 the callback fit failed, 3
// the least-squares fit reported a failure.
NK_SURFACE* nk_srf_off_base(NK_SURFACE* srf, double d, double tol, int nfit, int* err);
// The offset with degenerate sides cut back a tenth of their span and
// extended back afterwards (nfit non-zero); the input is not changed.
// The exact offset of a plane, cylinder, cone, sphere or torus; NULL for any
// other kind (err set when the exact form fails).
NK_SURFACE* nk_srf_off_exact(NK_SURFACE* srf, double d, int* err);
NK_SURFACE* nk_srf_off(NK_SURFACE* srf, double d, double tol, int nfit, int* err);
// The 3-D curve at distance d along srf's normal over the parameter spline
// pcrv (d 0: on the surface), fitted span by span within tol; without a
// surface the spans themselves. pcrv gains knots where it turns in u or v.
// NULL for bad input or nothing fitted; *err 1 the knot pass failed, 2 a
// span fit failed (the result is still returned).
NK_CURVE* nk_pcrv_srf_off(NK_SPLINE* pcrv, NK_SURFACE* srf, double tol, double d, int* err);

// ---- nk_srf_lsq: least-squares surface fitting ------------------------------
// A non-rational bicubic approximation of srf (dist 0), its offset by dist,
// or its offset by dist times law's first coordinate; *code 1 when a
// least-squares step failed.
NK_SURFACE* nk_srf_lsq(NK_SURFACE* srf, NK_SURFACE* init, NK_SURFACE* law, double dist, int nu,
                       int nv, double tol, double* maxerr, double* avgerr, int* count, int* code);
// The target point at (u, v) of a fit record: 0, else the sample is left out.
int nk_srf_lsq_pt(double u, double v, void* rec, double* P);
// Multiplicity of the snode's u (dir 0) or v knot; 0 for NULL.
int nk_snode_kn_mult(const NK_SNODE* nd, int dir);
// Largest and mean distance of the target from fit on about a thousand
// points, the parameter of the largest, and the number measured.
void nk_srf_lsq_err(void* rec, NK_SURFACE* fit, double* maxerr, double* avgerr, double* umax,
                    double* vmax, int* count);

// ---- nk_prc_off: offset objects and the procedural offset surface ----------
// The offset of srf by d: with exact, the exact offsets of planes,
// cylinders, cones, spheres and tori (NULL when their description fails);
// otherwise a procedural surface evaluating S + d n (the limit normal along
// pole sides) over a degree-1 grid on srf's distinct knots. srf must
// outlive the result. err is not written.
NK_SURFACE* nk_srf_off_obj(NK_SURFACE* srf, double d, int exact, int* err);
// A degree-1 spline of dimension 3 with zero points over the knot values
// in the chain's Pw[0] (spans + 1 of them); NULL for no chain or no span.
NK_SPLINE* nk_bs_knot_chain(NK_CPOINT* kn, int spans);
// 1 when some tedge's edge (or its twin's) passes within tol of P: te, t
// and Q set; 0 otherwise.
int nk_face_edge_near_pt(const double* P, NK_FACE* face, double tol, NK_TEDGE** te, double* t,
                         double* Q);

// ---- nk_sh_cnstr: offset of a trimmed face ---------------------------------
// A face of the offset of face by d (the result is the ring it belongs
// to): the surface offset within tol1, trimmed by the offsets of the face's
// edges (fitted within tol2, split with 2 tol2); tol3 is not used. *status
// 0, or 3 when the offset face needed neither split nor selection (or none
// of it lies over the face: NULL then). NULL with *err set when the surface
// or an edge offset failed. The input face is not changed.
NK_FACE* nk_face_offset(NK_FACE* face, double d, double tol1, double tol2, double tol3,
                        int* status, int* err);
NK_FACE* nk_face_offset_w(NK_FACE* face, double d, double tol1, double tol2, double tol3,
                          NK_SHELL* shell, int* status, int* err);

// ---- nk_srf_bcub.cpp: bicubic Hermite resampling of surfaces ---------------
// Samples S on the uniform nu x nv grid of its domain (nu, nv >= 2): u[nu],
// v[nv] and the grids of S, Su, Sv, Suv (3 doubles per sample, row j of v
// holding nu samples); 1 when an evaluation fails, else 0.
int nk_srf_sample_d1(NK_SURFACE* S, int nu, int nv, double* u, double* v, double* grid_S,
                     double* grid_Su, double* grid_Sv, double* grid_Suv);
// The bicubic (double interior knots, C1) interpolating the grids'
// points, partials and twists at the parameters; NULL with *res 1 missing
// input, 2 a Hermite curve failed, 3 the surface failed; *res 0 done.
NK_SURFACE* nk_srf_bcub_herm(const double* grid_S, const double* grid_Su, const double* grid_Sv,
                             const double* grid_Suv, const double* u, const double* v, int nu,
                             int nv, int dim, int* res);
// S replaced by a new bicubic surface through its samples on an nu x nv
// grid; NULL on failure.
NK_SURFACE* nk_srf_to_bcub(NK_SURFACE* S, int nu, int nv);

// ---- convert3.cpp: any face-like object as one new face ---------------------
// A new surface from an object: a copy of a surface, of a face's surface
// (transposed when the face's normal is flipped), of a container's first
// member's: 0; -1 NULL out; -2 NULL object; -3 no surface; 1 kept though
// not tangent-continuous; -99 rejected by the check.
int nk_ob_to_srf(void* ob, NK_SURFACE** srf);
// Any shell-like object as a new shell (the object untouched): 0; -1 NULL
// out; -2 NULL object; -3 a kind not accepted, a container not holding
// exactly one member, or a failed conversion; -99 the check failed.
int nk_ob_to_sh(void* ob, NK_SHELL** sh);

// ---- nk_srf_reparam_len.cpp: parametrisation by polygon lengths -------------
// Domains [0, longest control-polygon length] in u and v: 0, -1 for NULL.
int nk_srf_reparam_len(NK_SURFACE* srf);

// ---- nk_spa_util.cpp: rays and whole lines against a surface ----------------
// Frees a tree root (nothing for NULL, a node with a parent or one kept);
// returns the node when it was not freed.
NK_SPANBOX* nk_free_sbx(NK_SPANBOX* node);
// The span-box tree root of a surface, and the split of a node into its
// children (*n of them in out).
NK_SPANBOX* nk_bld_sbx(NK_SURFACE* srf);
int nk_sbx_split(NK_SURFACE* srf, NK_SPANBOX* node, int* n, NK_SPANBOX** out);
// The ray P + t D (t >= 0; every t for full_line) against the surface within
// tol; *hits the caller's ring of records (NULL for none). *line is reused
// when given, else made (the caller frees it after its last ray).
int nk_srf_ray_x(const double* P, const double* D, NK_SURFACE* srf, int full_line, double tol,
                 NK_SPANBOX** stree, NK_CURVE** line, NK_CSXD** hits);
// A hit context for one surface: 0, -1 on failure (*ctx NULL).
// It keeps the span patches its rays reach: the surface stays unchanged
// while it lives.
int nk_srf_ray_new(NK_SURFACE* srf, void** ctx);
int nk_srf_ray_free(void** ctx);  // frees it with its cached data; clears it
// 1 when the line P + t D meets the surface (t >= 0 unless back): the
// nearest such hit's t, (u, v) and point Q (any output may be NULL); else 0.
int nk_srf_ray_hit(const double* P, const double* D, int back, void* ctx, double* t, double* uv,
                   double* Q);
