// nk_intersect.h: the kernel's surface intersection: derivative composition,
// trimmed-edge evaluation, surface-point iterations, the span-pair work
// records, sub-patch and patch trees, the surface-surface intersection
// entry, curve span against patch, callback cubics and blend pieces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "kernel/spline/nk_spline_num.h"

struct NK_SHELL; struct NK_SPANBOX; struct NK_XSS_PAIR; struct NK_XSS_PATCH;
struct NK_XSS_PSRES; struct NK_XSS_SPAIR; struct NK_XSS_SROW;
struct NK_XSS_TNODE;

// ---- curve span against surface patch ----------------------------------------
// Work record of one span-patch pair: the caller sets tol, ply (the span's
// forms) and patch (the patch cache); ring receives the records sorted by t.
struct NK_CSX_WORK {
    double tol;
    NK_PLY_DAT* ply;
    NK_XSS_PATCH* patch;
    NK_CSXD* ring;
};
struct NK_XSS_PSRES;
// All intersections of the span with the patch within rec->tol.
void nk_csx_leaf_solve(NK_CSX_WORK* rec, int* err);
// The same with the side rings (curve A the span, B the side) and the end
// projections given; analytic asks for the closed forms of the patch's kind
// (the subdivision serves every kind here).
void nk_csx_solve(NK_CSX_WORK* rec, NK_XSS_PSRES* start, NK_XSS_PSRES* end, NK_CCXD* side0,
                  NK_CCXD* side1, NK_CCXD* side2, NK_CCXD* side3, int analytic, int* err);
// 0 when the straight span misses the convex hull of the control points
// (pts, n of them, 3-D) by more than tol; 1 otherwise.
int nk_csx_line_sep(NK_SPLINE* span, const double* pts, int n, double tol);
// Inserts r into rec's ring by t: 1, or 0 when it was folded into a record
// at the same (t, u, v) (the caller frees r).
int nk_csx_ring_put(NK_CSXD* r, NK_CSX_WORK* rec);
// One pair of single spans of the curve-surface tree search.
void nk_xcs_tree_pair(NK_SPANBOX* cnode, NK_SPANBOX* snode, int keep_c, int keep_s,
                      NK_XCS_HEADER* xcs, int* err);
void nk_xcs_leaf_pair(NK_SPANBOX* cnode, NK_SPANBOX* snode, NK_SURFACE* srf, NK_CSX_WORK* rec,
                      int* err);

// ===== derivative composition, trimmed-edge evaluation, surface-point ======
// ===== iterations, span utilities and span-pair intersection ===============

// Derivative tables, indexed [u order][v order], orders up to 4: a vector
// table points at dim doubles per entry (caller storage), a scalar table
// holds the values. Every routine fills the entries (k, l) with k <= nu,
// l <= nv and k + l <= max(nu, nv), lower orders first.
typedef double* NK_DRV_TAB[5][5];
typedef double NK_DRV_STAB[5][5];
// Points tab at the grid's cells (entries not filled are NULL): 1 when the
// grid holds every wanted order, else 0.
int nk_drv_table(NK_DRV_NODE* grid, NK_DRV_TAB tab, int nu, int nv);
// S = A / w (S may be A). *err by the hook (4191) when w(0,0) is about 0.
void nk_drv_quot(NK_DRV_TAB A, NK_DRV_STAB w, NK_DRV_TAB S, int nu, int nv, int dim, int* err);
void nk_drv_cross(NK_DRV_TAB A, NK_DRV_TAB B, NK_DRV_TAB N, int nu, int nv);  // 3-D, N apart
void nk_drv_dot_self(NK_DRV_TAB A, NK_DRV_STAB f, int nu, int nv, int dim);    // f = A.A
// g = sqrt(f), g may be f; *err by the hook (4195) when f(0,0) < 2^-52.
void nk_drv_sqrt(NK_DRV_STAB f, NK_DRV_STAB g, int nu, int nv, int* err);
void nk_drv_unit(NK_DRV_TAB A, NK_DRV_TAB U, int nu, int nv, int dim, int* err);  // A / |A|
void nk_drv_add_sc(NK_DRV_TAB P, double d, NK_DRV_TAB Q, NK_DRV_TAB R, int nu, int nv, int dim);
// O = S + d U (-d with flip), U the unit normal; the grid must hold the
// orders one above (nu, nv); *err 1 when it does not.
void nk_drv_offset(NK_DRV_NODE* grid, double d, int flip, NK_DRV_TAB O, int nu, int nv, int* err);
// Derivatives 0 .. n of S(u(t), v(t)) into out (n + 1 nodes) from the grid
// at (u, v) and the chain of (u, v) and its derivatives; orders above 4 0.
void nk_drv_on_crv(NK_CPOINT* uvdrv, NK_DRV_NODE* grid, NK_CPOINT* out, int n, int dim);
// Derivatives (n <= 3) of the foot point of the curve C (cdrv, n + 1 nodes)
// on the surface whose grid (orders up to n + 1) is taken at the foot: the
// (u, v) derivatives into uvdrv's nodes 1 .. n (node 0 is left alone), those
// of S(u(t), v(t)) into sdrv and of S - C into ddrv (each may be NULL).
// 0, or 1 when the foot's system is singular or the input short.
int nk_drv_foot(NK_CPOINT* cdrv, NK_DRV_NODE* grid, NK_CPOINT* uvdrv, NK_CPOINT* sdrv,
                NK_CPOINT* ddrv, int n);
// Derivatives (n <= 2) of the intersection curve of two surfaces at a
// common point (grids of order n), along the parameter with q . C' = 1:
// the midpoint of the two points, C' and C'' on surface A. *err 1 singular
// system, 2 n out of range or missing input.
void nk_drv_ssx(NK_DRV_NODE* gridA, NK_DRV_NODE* gridB, NK_CPOINT* out, const double* q, int n,
                int* err);
// The same in the parameter of a reference curve (refdrv: n + 2 nodes),
// by the normal-plane condition.
void nk_drv_ssx_crv(NK_DRV_NODE* gridA, NK_DRV_NODE* gridB, NK_CPOINT* refdrv, NK_CPOINT* out,
                    int n, int* err);
// R = the derivatives (n <= 4) by t of P(s(t)), s tied to t by
// (P(s) - Q(t)) . Q'(t) = 0; Q needs n + 2 nodes. *err 1 when P' . Q' = 0
// (R[0] written), 2 for short chains or n out of range.
void nk_drv_foot_param(NK_CPOINT* P, NK_CPOINT* Q, NK_CPOINT* R, int n, int dim, int* err);

// 2 x 2 matrices as (a11, a12, a21, a22). nk_inv2: 1 (nothing written) when
// the determinant is exactly 0, else 0. nk_inv2_d2: J holds x_u, x_v, y_u,
// y_v, x_uu, x_uv, x_vv, y_uu, y_uv, y_vv of a map (u, v) -> (x, y); out
// receives u_x, u_y, v_x, v_y, u_xx, u_xy, u_yy, v_xx, v_xy, v_yy of the
// inverse map; 1 when singular.
int nk_inv2(const double* J, double* Jinv);
int nk_inv2_d2(const double* J, double* out);
// z_xx, z_xy, z_yy at the grid's point (orders up to 2) of the surface as a
// height field z = Z.(S - S0) over x = X.(S - S0), y = Y.(S - S0), Z normal
// there: 0, or 1 when X, Y do not span the tangent plane.
int nk_srf_height_hess(NK_DRV_NODE* grid, const double* X, const double* Y, const double* Z,
                       double* out);
// The unit parameter direction at uv whose image follows D: 1, or 0 when D
// is normal to the surface there or no direction is found.
int nk_srf_dir_to_uv(NK_SURFACE* srf, const double* D, const double* uv, double* duv, int* err);
// P and the unit tangent of du Su + dv Sv at uv: 1, 0 when it is too short.
int nk_srf_uv_tan(NK_SURFACE* srf, const double* uv, const double* duv, double* P, double* T);
// Circles (P, r) and (Q, R) in the plane within tol: 0 none, 1 touching at
// X1, 2 crossing at X1 and X2, 3 the same circle.
int nk_cir2_x(const double* P, double r, const double* Q, double R, double tol, double* X1,
              double* X2);
// At a pole P of a surface with pole flags: the parameter point on the
// collapsed side and the unit step across it (into the domain, or out of
// it with rev) whose tangent follows D: 1, else 0.
int nk_srf_pole_dir(NK_SURFACE* srf, const double* P, const double* D, int rev, double* uv,
                    double* duv, int* err);
// Candidates on the collapsed side (0 .. 3) of a Bezier patch whose next
// control row bends toward D (mode 2; mode 1: normal to D): their count,
// with (u, v) and the step (du, dv) across the side into the patch.
int nk_bez_pole_dirs(NK_SURFACE* patch, const double* D, int mode, int side, double* u,
                     double* v, double* du, double* dv);

// The point of a bound surface at its first control point by divided
// differences of the net: 1, or 0 with only P and uv set (a knot step below
// 1e-10) or N zero (|Su x Sv| <= 10 x 2^-52).
int nk_srfd_fd(NK_SRFD* rec);
// Signed distance from P to a plane, cylinder, cone, sphere or torus (by
// the sense of its description); *err 1 and 0 for any other surface.
double nk_d_pt_srf(const double* P, NK_SURFACE* srf, int* err);
// Distance from P to the circle (C, unit axis A, radius R); dim 2 in-plane.
double nk_d_pt_circle(const double* P, const double* C, const double* A, double R, int dim);
// Moves both records' uv so that their points meet on the intersection of
// the two surfaces near P (Q the meeting point): the iteration count, or 0.
// tol <= 0: 1e-6 with a stall test.
int nk_ss_pt_near(const double* P, NK_SRFD* recA, NK_SRFD* recB, double* Q, double tol);
// A root of f near *t on the curve by a sign change over t's span or its
// neighbours and Brent's method; retry: 10 fixed-point steps and one more
// search. 1 found (*t), else 0. The curve's cursors are kept.
int nk_crv_root_bracket(double* t, NK_ZEROIN_FN f, double tol, void* data, NK_CURVE* crv,
                        int retry);
// The pedge parameter *t of te whose surface point is nearest P (start *t,
// negated for a reversed tedge unless keep), uv = pc(*t): 1, else 0.
int nk_te_pc_foot(const double* P, NK_TEDGE* te, double* t, double* uv, int keep);
// Newton (second order, at most 10 steps) for the foot of P on srf from
// (u, v), the surface point into Q (may be NULL): 0 done, 1 degenerate or
// the offset not along the normal.
int nk_srf_foot_iter(NK_SURFACE* srf, const double* P, double* u, double* v, double* Q);
// A point's parameters on a planar surface: the surface's first control
// point O (at its knots (uO, vO)), the point P and the two axes A1, A2 of
// the parametrisation, so that P ~ O + (u - uO) A1 + (v - vO) A2.
struct NK_PLN_FRAME {
    NK_SURFACE* srf;
    double* uv;        // out: (u, v)
    const double* P;
    const double* A1;
    const double* A2;
};
// Least-squares (u, v) of the frame's point into its uv; a singular axis
// system reports routine 6095, error 1 to the error hook (uv untouched).
void nk_pln_pt_uv(const NK_PLN_FRAME* f, int* err);
// The point X of two bound surfaces on the plane through P0 normal to N0:
// iterations used (1 .. 17); 0 not converged or no normal; -1 tangent
// planes parallel; -2 their line parallel to the plane; -3 no step.
int nk_srfsrf_iter(NK_SRFD* recA, NK_SRFD* recB, const double* P0, const double* N0, double* X,
                   double tol);
// nk_srfsrf_iter on local records over the whole domains; uvA, uvB in/out.
int nk_ss_pt_on_plane(NK_SURFACE* srfA, NK_SURFACE* srfB, double* uvA, double* uvB,
                      const double* P, const double* T, double tol);

// Tolerance class of a trimmed edge, 1 .. 6: which of its curves to trust.
int nk_te_tol_class(NK_TEDGE* te);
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
// The trimmed edge at t with nd derivatives through its most trusted curve
// (cls 0 computed, else forced; cls 2 or 3 given: t on that pedge) into
// cpl (NULL: position only). Optional outputs: (u, v) on the own and the
// twin's surface, and the matching pedge parameters. *flag 3 for a class
// out of 1 .. 6, else non-zero when a derivative composition failed or a
// curve or surface the class needs is missing; *err -1 for a zero edge
// tangent.
void nk_eval_te(double t, int nd, NK_TEDGE* te, int cls, NK_CPOINT* cpl, double* uvA,
                double* uvB, double* tA, double* tB, int* flag, int* err);

// Moves *t (start value) until S(pc(t)) lies on the plane through P normal
// to N: iterations used (1 .. 16), 0 failed. nk_pt_crv_pln_it always leaves
// uv = pc(t) and S; nk_pt_crv_pln_it2 (pc one spline) writes nothing on
// failure.
int nk_pt_crv_pln_it(NK_SURFACE* srf, NK_CURVE* pc, double* t, const double* P, const double* N,
                     double* uv, double* S, double tol);
int nk_pt_crv_pln_it2(NK_SURFACE* srf, NK_SPLINE* pc, double* t, const double* P,
                      const double* N, double* uv, double* S, double tol);

// Control points of a one-span spline at a stride of four doubles.
void nk_bs_get_pw4(NK_SPLINE* bs, double* out);
// Bernstein coefficients c[0 .. n] on [0, 1] to power form, in place.
void nk_bez_to_pow(double* c, int n);
// Parameters where a one-span power-form spline crosses the plane (P, N):
// their count, -1 when every coefficient vanishes.
int nk_pow_span_pln(NK_SPLINE* bs, const double* P, const double* N, double* roots);
// The line P + x D against the plane (Q, N) in n coordinates: 1 met (out),
// 0 parallel and off it, -1 in it.
int nk_line_pln(const double* P, const double* D, const double* Q, const double* N, double* out,
                int n);
// The line of two planes: 1 (point, dir = N1 x N2), 0 parallel.
int nk_pln_pln_line(const double* P1, const double* N1, const double* P2, const double* N2,
                    double* point, double* dir);

// ---- how two analytic surfaces meet -------------------------------------------
// From the descriptions alone; cylinders end at their axis segments. tol is
// the coincidence distance; tangency is decided within max(1e-12 / (4 (rA +
// rB)), 1e-6) (plane and sphere: 1e-12 / (8 R)).
// A circle (centre, unit normal n, radius) on a sphere: 2 latitude circle
// (its plane square to the pole axis within the angle whose sine is sn),
// 3 meridian circle (both poles within tol of its plane), 1 other.
int nk_sph_circ_class(NK_SURFACE* srf, const NK_SRF_SPH* anaS, const double* centre,
                      const double* n, double radius, double tol, double sn);
// Plane and sphere: 0 apart, 4 tangent at P, 1 .. 3 a circle about P in the
// plane with *radius, answered by its class on the sphere.
int nk_pln_sph_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_PLN* anaA,
                   const NK_SRF_SPH* anaB, double tol, double* P, double* radius);
// Two spheres: 4 coincident (*measure = |RB - RA| + centre distance below
// tol), 0 concentric or nested, 1 apart, 2 inner and 3 outer tangency at P,
// 5 a circle about P with unit axis D (A's centre towards B's, negated when
// the senses agree) and *radius, of classes *classA, *classB.
int nk_sph_sph_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_SPH* anaA,
                   const NK_SRF_SPH* anaB, double tol, double* measure, double* P, double* D,
                   double* radius, int* classA, int* classB);
// Cylinder and sphere: 0 apart, 1 crossing (no closed form), 2 tangent at
// T, 3 or 4 a tangent circle about P (senses agree or not), 5 a circle
// about P, 6 one about Q, 7 both (a sphere centred on the axis, larger than
// the cylinder; a circle beyond the cylinder's ends by tol is dropped).
int nk_cyl_sph_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_CYL* anaA,
                   const NK_SRF_SPH* anaB, double tol, double* P, double* Q, double* T);
// Two cylinders: 0 apart, 1 crossing axes that cut (no closed form), 2
// tangent at T, 3 or 4 a tangent line P to P2 (direction R), 5 two lines P
// to P2 (R) and S to S2 (R2) running opposite ways, 6 coincident (*measure
// below tol). Line ends lie within both axial ranges.
int nk_cyl_cyl_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_CYL* anaA,
                   const NK_SRF_CYL* anaB, double tol, double* P, double* P2, double* R,
                   double* S, double* S2, double* R2, double* T, double* measure);

// A one-span quadratic's start P0, unit chord U, unit bulge T, chord and
// sagitta, normal N: 1, 0 when degenerate.
int nk_bs_arc_frame(NK_SPLINE* bs, double* P0, double* U, double* T, double* chord,
                    double* sagitta, double* N);

// One point tested on a curve span: the nearer end and the nearest interior
// point, with their parameters, points and distances.
struct NK_PT_CRV_REC {
    int32_t end_hit;   // 1 when the nearer end lies within the tolerance
    double t_end;
    double P_end[3];
    double d_end;
    int32_t near_hit;  // 1 when an interior nearest point was found
    double t_near;
    double P_near[3];
    double d_near;
};
// Every tolerance below 1e-6 is raised to 1e-6. Non-zero when P lies on
// the curve (spline) within tol; 0 also when a search set *err. t, when
// given, names the spline to try first.
int nk_pt_crv_ep(const double* P, NK_CURVE* crv, const double* t, double tol,
                 NK_PT_CRV_REC* rec, int* err);
int nk_pt_spline_ep(const double* P, NK_SPLINE* bs, double tol, NK_PT_CRV_REC* rec, int* err);
// 1 when the box of the m + 1 control points of the current span comes
// within squared distance tol2 of P.
int nk_span_cp_near(NK_SPLINE* bs, const double* P, double tol2);
// One span (or one Bezier span): 1 when the nearest interior point or the
// nearer end lies within tol.
int nk_pt_bs_ep(const double* P, NK_SPLINE* bs, double tol, NK_PT_CRV_REC* rec);
// Nearest-point candidates of P on a one-span Bezier spline (radius r must
// be 0): *ncand parameters in cand (room for 3m + 1) where (C - P) . C' = 0,
// ascending; a point of the curve at P is among them, so *ndirect (exact
// hits, the first in *t) stays 0. The candidate count.
int nk_bez_near_cands(NK_SPLINE* bez, const double* P, double r, double* t, int* ndirect,
                      double* cand, int* ncand);

// ===== point on a surface within a tolerance =================================

// Result of a point-on-patch test: hits on the iso-curves at knot values
// and the interior foot point.
struct NK_XSS_PSRES {
    int32_t uhit;
    int32_t pad0;
    double u;              // the u knot of the iso-curve hit
    NK_PT_CRV_REC ucrv;    // the point-on-curve result on it
    int32_t vhit;
    int32_t pad1;
    double v;
    NK_PT_CRV_REC vcrv;
    int32_t found;         // 1 when uv, foot are a foot point within tol
    int32_t pad2;
    double uv[2];
    double foot[3];
    double dist;           // signed for plane, cylinder, sphere and torus
};
// 1 when P lies on the surface within tol, with (u, v) and the distance.
int nk_pt_srf_ep(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                 double* dist, int* err);
int nk_pt_srf_ep_pln(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
int nk_pt_srf_ep_cyl(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
int nk_pt_srf_ep_cne(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
int nk_pt_srf_ep_sph(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
int nk_pt_srf_ep_tor(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
// 1 when an interior foot point or an iso-curve hit was found; work holds
// the global search's (u, v).
int nk_xss_pt_patch(const double* P, NK_SURFACE* srf, double tol, double* work,
                    NK_XSS_PSRES* res, int* err);
int nk_xss_pt_patch_pln(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
int nk_xss_pt_patch_cyl(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
int nk_xss_pt_patch_cne(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
int nk_xss_pt_patch_sph(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
int nk_xss_pt_patch_tor(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
// 1 when P lies on an iso-curve at a u knot or at a v knot within tol.
int nk_xss_pt_patch_bnd(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);

// ===== work record, cells, span-pair registry, point chains ==================

struct NK_XSS_TNODE;
struct NK_XSS_CAND;
struct NK_XSS_SROW;

// A critical-point cell: a point on A and one on B with the normals there,
// their parameters, parameter boxes made on demand, and the signed gap.
struct NK_XSS_CELL {
    NK_XSS_CELL* next;
    NK_XSS_CELL* prev;
    int32_t mark;          // 0 in a blank cell
    int32_t tag;           // -1 in a blank cell
    double P0[3], P1[3];   // on A, on B
    double N0[3], N1[3];   // unit normals of A at P0, of B at P1
    double uvA0[2], uvB0[2];
    double uvA1[2], uvB1[2];
    NK_MMBOX* boxA;        // 2-D boxes at uvA0 and uvB0, or NULL
    NK_MMBOX* boxB;
    int32_t same;          // 1 when N0 . N1 > 0
    double length;         // (P1 - P0) . N0; -1 in a blank cell
};
// The classification of a surface pair for the contact finders.
struct NK_XSS_PCLASS {
    int32_t kind;          // -1 not analytic, 0 not run yet, 1 cells made
    NK_XSS_CELL* cells;    // owned; made only when kind is 1
};
// A blank cell between prev and next (one given neighbour stands for both;
// none: a ring of one).
NK_XSS_CELL* nk_xss_bld_cell0(NK_XSS_CELL* next, NK_XSS_CELL* prev);
// A blank cell at the end of pclass's ring (made when empty), of *ring.
NK_XSS_CELL* nk_xss_cell_append(NK_XSS_PCLASS* pclass);
NK_XSS_CELL* nk_xss_cell_push(NK_XSS_CELL** ring);
// A cell with these values at the end of *ring; length and same computed.
NK_XSS_CELL* nk_xss_bld_cell(NK_XSS_CELL** ring, int mark, int tag, const double* P0,
                             const double* P1, const double* N0, const double* N1,
                             const double* uvA0, const double* uvB0, const double* uvA1,
                             const double* uvB1);
// Copies everything but the links and the mark, boxes made where missing.
void nk_xss_cell_copy(NK_XSS_CELL* src, NK_XSS_CELL* dst);
void nk_xss_cell_boxes(NK_XSS_CELL* cell);
void nk_xss_free_cells(NK_XSS_CELL** cells);

// A boundary segment: a special point of a span pair's side intersections.
struct NK_XSS_BSEG {
    NK_XSS_BSEG* next;
    NK_XSS_BSEG* prev;
    NK_XSS_SPAIR* spair;
    int32_t tag;
    double PA[3], PB[3];
    double uvA[2], uvB[2];
    double dist;
    int32_t cornerA, sideA, cornerB, sideB;
    int32_t poleA, poleB;
    int32_t kind;
    int32_t spare;
};

// The work record of the intersection stages (a zeroed local of a driver).
struct NK_XSS_WORK {
    NK_SURFACE* srfA;      // borrowed
    NK_SURFACE* srfB;
    double tol;            // working distance tolerance
    double ftol;           // fitting tolerance
    NK_XSS_SROW* spairs;   // span-pair registry, owned
    NK_XSS_TNODE* treeA;   // patch trees, owned
    NK_XSS_TNODE* treeB;
    NK_XSS_CAND* cands;    // candidate store of the subdivision pass, owned
    NK_XSS_PCLASS* pclass; // owned
    NK_XSS_PT* pts;        // ring of loose points, owned
};
// Frees spairs, both trees, cands, pts and pclass, in that order; clears
// them. Any time after set-up.
void nk_xss_free_work(NK_XSS_WORK* work);
// Frees a ring of points (nothing for an empty one); clears the pointer.
void nk_free_xss_pts(NK_XSS_PT** pt0);

// One row of the registry: the span pairs of one A span.
struct NK_XSS_SROW {
    NK_XSS_SROW* next;
    NK_XSS_SROW* prev;
    NK_XSS_WORK* work;     // owner
    NK_SNODE* snodeA;      // the A span, borrowed
    void* spare;
    NK_XSS_SPAIR* pairs;   // owned ring
};
// One pair of spans with the tracing data found for it.
struct NK_XSS_SPAIR {
    NK_XSS_SPAIR* next;
    NK_XSS_SPAIR* prev;
    NK_XSS_SROW* row;      // owner
    NK_SNODE* snodeB;      // the B span, borrowed
    void* spare0;
    NK_XSS_PT* pts;        // owned rings
    NK_XSS_CELL* cells;
    void* spare1;
    NK_XSS_BSEG* segs;
    void* spare2;
};
// Finds or makes the row of snodeA and its pair of snodeB (rows sorted by
// the A span's lower-left knots, u then v; pairs likewise by B's).
void nk_xss_spair_get(NK_XSS_WORK* work, NK_SNODE* snodeA, NK_SNODE* snodeB,
                      NK_XSS_SPAIR** spair);
void nk_xss_srow_get(NK_XSS_WORK* work, NK_SNODE* snodeA, NK_XSS_SROW** row);
void nk_xss_spair_in_row(NK_XSS_SROW* row, NK_SNODE* snodeB, NK_XSS_SPAIR** spair);
// Appends a point (a ring of one) at the end of the pair's points.
void nk_xss_spair_add_pts(NK_XSS_PT* pt, NK_XSS_SPAIR* spair);
// Frees the whole registry with everything its pairs hold; clears it.
void nk_xss_free_spairs(NK_XSS_SROW** rows);

// Rings of records whose first two fields are next and prev, held by a
// pointer to their head (NULL when empty); ring is the address of that
// pointer. nk_ring_join appends ring r2 at the end of *ring and returns the
// address of the next word of r2's former last member (ring itself when
// *ring was empty). nk_ring_cut cuts the run a, a.next .. b out of *ring
// and closes it into a ring of its own; a head inside the run moves to the
// member after it, and a run that is the whole ring stays as it is with
// the head set to NULL.
void** nk_ring_join(void* ring, void* r2);
void nk_ring_cut(void* ring, void* a, void* b);

// Points by tag, sense and parameters.
int nk_xss_pts_take(int tag, int all, NK_XSS_PT** ring, NK_XSS_PT** out);
int nk_xss_pts_has_tag(NK_XSS_PT* ring, int tag);
int nk_xss_pt_sense(const NK_XSS_PT* pt);
double nk_xss_pt_param(int dirflag, int vflag, int onB, const NK_XSS_PT* pt);

// Chains of points in the result header's parameter segments.
int nk_xss_run_to_chain(NK_XSS_PT** ring, NK_XSS_PT* a, NK_XSS_PT* b, NK_XSS_PSEG** pseg0);
void nk_xss_chain_add(NK_XSS_PSEG** pseg0, NK_XSS_PT* run);
int nk_xss_chain_fit(int side, NK_XSS_PT* run, NK_XSS_PSEG* chain, double* dist);
int nk_xss_chain_ids(NK_XSS_PT* first, int* a0, int* b0, int* a1, int* b1);
void nk_xss_chain_find(NK_XSS_PSEG* pseg0, int tagIn, int tagOut, NK_XSS_PSEG** chain,
                       NK_XSS_PT** pin, NK_XSS_PT** pout);
// Unlinks one chain, frees it with its points; clears the pointer; 0.
int nk_xss_free_pseg(NK_XSS_PSEG** pseg);
// Frees every chain of a ring with its points; clears the pointer.
void nk_xss_free_psegs(NK_XSS_PSEG** pseg0);

// A crossing of a side curve with the other leaf's patch, as the side
// crossing stage refers to it.
struct NK_XSS_PAIR;
struct NK_XSS_XREF {
    int32_t onA;           // 1 when the side curve belongs to a leaf of A
    NK_XSS_TNODE* leaf;    // the leaf owning the side
    NK_XSS_PAIR* tpair;    // its pair record
    int32_t side;
    NK_CSXD* csxd;         // the crossing
    int32_t kind;
};
// Nearest records to the midpoint of a crossing's (or a curve-surface
// record's) curve and surface points; NULL for none (d unwritten). The
// first at the least distance wins.
NK_XSS_BSEG* nk_xss_near_seg(NK_XSS_BSEG* segs, int limit, const NK_XSS_XREF* xref, double* d);
NK_XSS_CELL* nk_xss_near_cell(NK_XSS_CELL* cells, const NK_CSXD* csxd, double* d);
NK_XSS_PT* nk_xss_near_pt(NK_XSS_PT* pts, const NK_CSXD* csxd, double* d);

// ===== sub-patch box trees and oriented slabs ================================

// Oriented slab of a patch (16 doubles): corner O (0-2), unit axes U (3-5)
// and V (6-8), unit normal N (9-11), extents a along U (12) and b along V
// (13), half thickness h (14), flatness ratio k (15; 0 flat, 1 unusable).
// Every control point lies at O + x U + y V + z N, 0 <= x <= a,
// 0 <= y <= b, |z| <= h.
enum { NK_OBOX_LEN = 16 };
double* nk_bip_obox_new();
void nk_bip_obox_free(double** box);
// Fills the slab of a one-patch surface: 0.
int nk_bip_obox(NK_SURFACE* patch, double* box, int* err);
// 1 when P lies within tol of the slab, st the base coordinates of the
// nearest point.
int nk_bip_obox_near(const double* box, const double* P, double tol, double* st);
// 1 when the slabs may come within tol (also when either is NULL).
int nk_bip_obox_overlap(const double* boxA, const double* boxB, double tol);
// Distance between a capsule and a slab (0 when they meet).
double nk_cap_obox_gap(const NK_CAP* cap, const double* box);

// Node of a sub-patch box tree: a parameter rectangle of a patch with its
// slab, split into quarters on demand (0 low u low v, 1 high u low v, 2 high
// u high v, 3 low u high v).
struct NK_SBX {
    double u0, u1;
    double v0, v1;
    int32_t refs;          // while non-zero the node is not freed
    NK_SBX* parent;        // NULL for a root
    NK_SBX* child[4];
    double* obox;          // owned slab
};
// A root over the patch's domain (the unit square without patch) with the
// patch's slab; NULL with *err set when the slab fails.
NK_SBX* nk_sbx_new(NK_SURFACE* patch, int* err);
// The four quarters of a node that has none: 0.
int nk_sbx_split(NK_SBX* node, NK_SURFACE* patch, int* err);
// Frees an unheld root with its subtree; nothing for a held node or one
// that has a parent. Clears the pointer when freed.
void nk_sbx_free(NK_SBX** node);
// First guess of (t, u, v) for the curve-patch solvers from a capsule-tree
// node of the curve and a sub-patch node, s the start fraction along the
// capsule.
void nk_sbx_cap_guess(const NK_CAP_NODE* cnode, const NK_SBX* node, double s, double* t,
                      double* u, double* v);
// Boundary curve of a one-patch Bezier surface at its first (side 0) or
// last (1) u knot, running in v; at a v knot for _v. crv NULL: a new one.
NK_SPLINE* nk_srf_bez_iso_u(int side, NK_SURFACE* patch, NK_SPLINE* crv);
NK_SPLINE* nk_srf_bez_iso_v(int side, NK_SURFACE* patch, NK_SPLINE* crv);
// Curve-patch Newton solvers on a one-span power-basis spline and a
// one-patch power-basis surface; ranges are [lo, hi] pairs; (t, u, v) in
// and out; S the last surface point. 1 converged, 0 failed, -1 stuck on
// the box boundary.
int nk_pow_cs_newton(NK_SPLINE* crv, NK_SURFACE* patch, double tol, int maxit,
                     const double* trange, const double* urange, const double* vrange, double* t,
                     double* u, double* v, double* S);
int nk_pow_cs_tangent(NK_SPLINE* crv, NK_SURFACE* patch, double tol, int maxit,
                      const double* trange, const double* urange, const double* vrange,
                      double* t, double* u, double* v, double* S);
// n alternating projection steps: 1, 0 when a step is singular.
int nk_pow_cs_alternate(NK_SPLINE* crv, NK_SURFACE* patch, int n, const double* trange,
                        const double* urange, const double* vrange, double t, double u,
                        double v, double* t2, double* u2, double* v2, double* S);

// ===== patch trees, leaf pairs and patch caches ==============================

// The forms of one span, made on first use.
struct NK_XSS_PATCH {
    NK_SURFACE* bez;       // one-patch Bezier form on the span's own domain
    NK_SURFACE* hbez;      // homogeneous form (bez itself when not rational)
    NK_SURFACE* pow;       // power-basis form
    NK_SBX* bip;           // sub-patch box tree root with the slab
    int32_t ref;           // reference increment this cache holds on bip
};
// A leaf of the other tree that a leaf may meet, with the side crossings.
struct NK_XSS_PAIR {
    NK_XSS_PAIR* next;     // NULL-ended list
    NK_XSS_PAIR* prev;
    NK_XSS_TNODE* other;
    NK_CSXD* sidex[4];     // owned rings, by side of this leaf
};
// A node of a patch tree over a block of nu x nv non-zero spans.
struct NK_XSS_TNODE {
    int32_t nu, nv;
    int32_t iu, iv;        // index of the block's first span
    NK_SNODE* snode;       // node starting the block's first span
    int32_t id;            // pre-order serial from 1
    int32_t mark;
    NK_XSS_TNODE* parent;
    NK_XSS_TNODE* lo;      // first (larger) half, NULL at a leaf
    NK_XSS_TNODE* hi;
    NK_MMBOX* box;         // 3-D, owned
    NK_XSS_PATCH* patch;   // owned, leaves that meet the other surface
    NK_PLY_DAT* side[4];   // boundary curves by side, owned where own[i]
    int32_t own[4];
    double* corner[4];     // corner points of the Bezier patch, borrowed
    NK_XSS_PAIR* pairs;    // owned list
};
void nk_xss_trees(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_MMBOX* box, double tol,
                  NK_XSS_TNODE** treeA, NK_XSS_TNODE** treeB, int* err);
NK_XSS_TNODE* nk_xss_tree_build(NK_SURFACE* srf, NK_MMBOX* box, double tol);
NK_XSS_TNODE* nk_xss_tree_node(NK_SURFACE* srf, NK_SNODE* snode, int nu, int nv, int iu, int iv,
                               NK_MMBOX* box, double tol, int* counter);
void nk_xss_tree_mark(NK_XSS_TNODE* a, NK_XSS_TNODE* b, double tol);
void nk_xss_tree_leaves(NK_SURFACE* srf, NK_XSS_TNODE* node, NK_XSS_TNODE* root, int* err);
void nk_xss_tree_unmark(NK_XSS_TNODE* node);
void nk_xss_tree_rebox(NK_XSS_TNODE* node);
void nk_xss_tree_pairs(NK_XSS_TNODE* a, NK_XSS_TNODE* b, double tol, int* err);
void nk_xss_tree_sort_pairs(NK_XSS_TNODE* node);
void nk_xss_pair_sort(NK_XSS_PAIR** list, int count);
// The number of pair records that could not be made (likewise below).
int nk_xss_tree_mirror_pairs(NK_XSS_TNODE* rootA);
NK_XSS_TNODE* nk_xss_tree_leaf(NK_XSS_TNODE* root, NK_SNODE* snode, NK_XSS_TNODE** leaf);
void nk_xss_tree_free(NK_XSS_TNODE** node);
// Leaf walk: the first leaf below node, the leaf after node, the count.
NK_XSS_TNODE* nk_xss_first_leaf(NK_XSS_TNODE* node);
NK_XSS_TNODE* nk_xss_next_leaf(NK_XSS_TNODE* node);
int nk_xss_leaf_count(NK_XSS_TNODE* root);
// Patch caches.
NK_XSS_PATCH* nk_xss_patch_new();
void nk_xss_patch_span(NK_SURFACE* srf, NK_XSS_PATCH** patch, int* err);
NK_SURFACE* nk_xss_patch_bez(NK_XSS_PATCH* patch);
NK_SURFACE* nk_xss_patch_hom(NK_XSS_PATCH* patch);
NK_SURFACE* nk_xss_patch_pow(NK_XSS_PATCH* patch);
NK_SBX* nk_xss_patch_bip(NK_XSS_PATCH* patch, int* err);
void nk_xss_patch_free(NK_XSS_PATCH** patch);
// Span routines.
void nk_xss_span_box(NK_SURFACE* srf, NK_SNODE* snode, NK_MMBOX* box);
int nk_xss_side_owned(NK_SURFACE* srf, NK_SNODE* snode, int side);
NK_SNODE* nk_xss_span_beside(NK_SURFACE* srf, NK_SNODE* snode, int side);
int nk_xss_snode_cmp(const NK_SNODE* a, const NK_SNODE* b);
int nk_xss_leaf_sides(NK_SURFACE* srf, NK_XSS_TNODE* leaf, NK_XSS_TNODE* root);

// ===== the surface-surface intersection entry ================================

struct NK_XSS_CAND;
// Frees the candidate store of the subdivision pass; clears the pointer.
void nk_free_xss_chain(NK_XSS_CAND** chain);
// The subdivision pass (side curves against patches).
void nk_xss_subdiv(NK_XSS_WORK* work, double tol, int* err);

void nk_x_srf_srf_3d(NK_XSS_3D_HEADER* xss3d, double tol, NK_MMBOX* box, int fit, int* err);
void nk_xss_general(NK_XSS_3D_HEADER* xss3d, double tol, NK_MMBOX* box, int fit, int* err);
void nk_xss_work_init(NK_XSS_3D_HEADER* xss3d, double tol, NK_XSS_WORK* work,
                      NK_XSS_HEADER* hdr);
int nk_xss_box_test(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol);
int nk_xss_coplanar(NK_XSS_3D_HEADER* xss3d, double tol, int* err);
void nk_xss_results(NK_XSS_3D_HEADER* xss3d, NK_XSS_HEADER* hdr, int copy);
void nk_xss_bnd_pts(NK_XSS_HEADER* hdr, NK_XSS_WORK* work);
int nk_xss_span_on_bnd(NK_SURFACE* srf, NK_SNODE* snode);
int nk_xss_end_on_bnd(NK_SURFACE* srf, NK_SNODE* snode, int onbnd, int corner, int side,
                      int pole);
int nk_xss_seg_to_pt(NK_XSS_BSEG* seg, NK_XSS_HEADER* hdr);
// 1 when the segment's midpoint lies within eps of a point of a chain; the
// first reference point whose midpoint does, or NULL.
int nk_xss_near_pseg(const NK_XSS_BSEG* seg, NK_XSS_PSEG* pseg0, double eps);
NK_XSS_REFPT* nk_xss_near_refpt(const NK_XSS_BSEG* seg, NK_XSS_REFPT* refpt0, double eps);
// Later stages of the pipeline.
void nk_xss_trace_inner(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, double tol, int* tagc, int* err);
void nk_xss_trace_bnd(NK_XSS_WORK* work, double tol, int* tagc, int* err);
void nk_xss_link(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, double tol, int* tagc, int* err);
void nk_xss_fit_branches(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, int* tagc, int fit, int* err);
// Closed forms for pairs of analytic surfaces: non-zero when the case is
// done.
int nk_xss_ana(NK_XSS_3D_HEADER* xss3d, double tol, int* err);
// The common region of two coincident surfaces into the header: 1.
int nk_xss_ovl_region(NK_XSS_3D_HEADER* xss3d, double tol, int* err);

// Two curve spans intersected within eps: their cached forms (borrowed)
// and the ring of records found (owned), ascending in s, then t. Sides of
// a record: 1 the spans are apart on that side, 0 together, -1 at a span
// end.
struct NK_SP2_WORK {
    double eps;
    NK_PLY_DAT* pdA;
    NK_PLY_DAT* pdB;
    NK_CCXD* ring;
};
// +1 or -1 when every control point (skip -1: not the first, +1: not the
// last) lies on that side of the plane (P, N); 0 mixed or touching; -2 none.
int nk_pts_side_pln(const double* P, const double* N, NK_SPLINE* bs, int skip);
// 1: a shared end is the spans' only meeting (its record is the ring);
// -1 undecided; 0 no shared end, or *err 1 (a degenerate end direction) or
// 2 (no record).
int nk_sp2_shared_end(NK_SP2_WORK* work, int* err);
// 1 (same direction) or 2 (reversed) when the control polygons coincide,
// the ring then the two overlap records; 0 otherwise.
int nk_sp2_same_span(NK_SP2_WORK* work, int* err);
// Kinds (1 straight, else the curve type): 1 when one is a line or circle.
int nk_sp2_kinds(NK_SPLINE* bsA, NK_SPLINE* bsB, int* kA, int* kB);
// Closed forms against a straight or circular span: 1 handled, 0 not
// (*out 1 when recording failed).
int nk_sp2_closed_form(NK_SPLINE* bsA, NK_SPLINE* bsB, int kA, int kB, double eps,
                       NK_SP2_WORK* work, int* out);
// Records where crv meets the straight span or the arc (swap: that span is
// A): 0; 1 dimensions differ; 2 the line or arc is degenerate; 3 no record.
int nk_sp2_x_line(NK_SPLINE* crv, NK_SPLINE* line, NK_SP2_WORK* work, int swap);
int nk_sp2_x_arc(NK_SPLINE* crv, NK_SPLINE* arc, NK_SP2_WORK* work, int swap);
// Records of one end (parameter t_end, of A when onA) tested on the other
// span; *out 1 when a record cannot be made.
void nk_sp2_end_hits(const NK_PT_CRV_REC* ptrec, int onA, double t_end, NK_SP2_WORK* work,
                     int* out);
// A new record (a ring of one) for (s, t), snapped to span ends within
// 1e-10 and classified; NULL with *err 2 on failure.
NK_CCXD* nk_sp2_new_pt(double s, double t, NK_SP2_WORK* work, int* err);
// 1 linked in order, 0 merged into a record within (tol_s, tol_t): the
// caller then frees rec.
int nk_sp2_add_pt(NK_CCXD* rec, NK_SP2_WORK* work, double tol_s, double tol_t);
// 0 subdivide, -1 one Newton solve, 1 settled.
int nk_sp2_method(NK_SP2_WORK* work);
// 0 coincident and parallel, 1 coincident crossing, 2 apart parallel, 3
// apart crossing.
int nk_sp2_pt_kind(NK_PLY_DAT* pdA, double s, NK_PLY_DAT* pdB, double t, double eps);
// Capsule-tree search; *out 1 no tree, 2 search failure, 3 split failure.
void nk_sp2_subdiv(NK_SP2_WORK* work, int* out);
// Damped Newton for the stationary distance of two power-form spans (A at
// s, B at t, within the bounds): 1 when the residual is below 1e-12. hit:
// within eps; errA, errB: error bounds of the parameters.
int nk_ply2_newton(NK_SPLINE* bsA, NK_SPLINE* bsB, int maxit, double sA0, double sA1,
                   double tB0, double tB1, double s, double t, double* s_out, double* t_out,
                   double eps, int* hit, double* errA, double* errB, int* err);
// Steps of both spans (chains of A and B with three derivatives) by a
// third-order model of their meeting, B's step within [lo, hi]; *err 1 for
// a degenerate tangent.
void nk_sp2_local_step(NK_CPOINT* chainA, NK_CPOINT* chainB, int dim, int order, double lo,
                       double hi, double* ds, double* dt, int* err);
void nk_sp2_set_sides(NK_SP2_WORK* work);
// Drops records farther apart than eps and merges near-duplicate
// tangential ones (keeping the nearer).
void nk_sp2_clean(NK_SP2_WORK* work);
void nk_sp2_del_pt(NK_SP2_WORK* work, NK_CCXD** rec);
// The pair solver: closed forms, the four end tests' records (each may be
// NULL), Newton or subdivision, sides and tidying. *err 1 or 2.
void nk_ply2_x_ends(NK_SP2_WORK* work, const NK_PT_CRV_REC* A0onB, const NK_PT_CRV_REC* A1onB,
                    const NK_PT_CRV_REC* B0onA, const NK_PT_CRV_REC* B1onA, int* err);

// ---- curve extension pieces and the curve split by an object ------------------
// The piece continuing a curve by length beyond its start (end 0) or end (1),
// parametrised on [te, te + dt] or [te - dt, te]: the end span's polynomial
// (crv an NK_CURVE or NK_SPLINE; 0; -1 NULL piece; -2 NULL crv; -3 length
// <= 1e-10; -4 no domain; -5 the end fails; -6 zero end derivative; -7 / -8
// extending the end / start failed; -9 / -10 no end span; -99), or the
// circle of the end curvature, the tangent line where it is zero (any 3-D
// curve-like object; 0; -1; -2 NULL crv or zero length; -3; -4 no domain or
// evaluation; -6 arc / -7 line failed; -8 an angle of 2 pi or more; -99).
int nk_crv_ext_poly(NK_CURVE* crv, double length, int end, NK_SPLINE** piece);
int nk_crv_ext_arc(void* crv, double length, int end, NK_SPLINE** piece);
// The pieces of a curve or spline between its meetings with a cutter, in
// parameter order, owned by a new list: 0; -1 NULL list; -2 NULL input; -3
// crv not a curve; -4 a cutter of another kind; -5 no meeting point.
int nk_crv_split_ob(void* crv, void* cutter, NK_LIST** list);
// The sheet swept by a curve along D by d (a surface or a one-face shell).
int nk_crv_extrude_sheet(void* ob, const double* D, double d, void** out);

// ---- cubic approximation of callback curves ---------------------------------------
// The caller's curve in count blocks of sizes[k] coordinates (total their
// sum): eval fills the point X and unit directions D (total doubles each) at
// the parameters t (count doubles, the midpoints of a's and b's); negative
// on failure. accept answers 0 when the cubic's points Y are close enough
// to the curve's points X.
typedef int (*NK_CB_EVAL)(int depth, int max_depth, void* data, int count, const int* sizes,
                          const double* ta, const double* Xa, const double* Da,
                          const double* tb, const double* Xb, const double* Db, const double* t,
                          double* X, double* D);
typedef int (*NK_CB_ACCEPT)(int depth, int max_depth, void* data, int count, const int* sizes,
                            const double* X, const double* Y);
// Approximates the curve between the samples (t, X, D) at the start, middle
// and end with nk_cub_approx_cb (no bounds). out[k] gets a new cubic spline
// per block with double interior knots (in 3-2-2 mode on the 3-D polygon's
// length, else in block 0's parameter). 0 every piece accepted, 1 some kept
// without acceptance, 10 eval failed (that piece kept as it is), -1 bad
// input (also an empty interval) or nothing built. depth < 1 is the top.
int nk_newton_cb(NK_CB_ACCEPT accept, NK_CB_EVAL eval, void* data, int count, const int* sizes,
                 const double* t0, const double* X0, const double* D0, const double* tm,
                 const double* Xm, const double* Dm, const double* t1, const double* X1,
                 const double* D1, int max_depth, int depth, NK_SPLINE** out);

// ---- cubic Bezier pieces of blends ---------------------------------------------
// Inner control points C1, C2 (n doubles each) of the cubic from P0 leaving
// along T0 to P1 arriving along T1 (unit directions): 0; 1 when P0 = P1
// (C1 = P0, C2 = P1); -1 for n <= 0 or a NULL argument.
int nk_blend_ctl_pts(int n, const double* P0, const double* T0, const double* P1,
                     const double* T1, double* C1, double* C2);
// Point P and first derivative D (either may be NULL) of the cubic Bezier
// P0 .. P3 at t (exact at 0, 0.5 and 1): 0, -1 for n < 1 or NULL points.
int nk_bez3_eval(int n, const double* P0, const double* P1, const double* P2, const double* P3,
                 double t, double* P, double* D);

// ---- curves of a marched intersection branch ---------------------------------
struct NK_XSS_PT;
// The Hermite pieces of one marching step from (P0, T0) to (P1, T1): a cubic
// 3D piece with the unit tangents scaled by the chord, and on each surface
// the cubic parameter piece from (u, v) and (du, dv) at both ends, scaled
// by the parameter chord, its control points kept within dom (umin, vmin,
// umax, vmax, as nk_domain gives it); all on [0, 1]. Each error is the
// largest distance, at the piece's quarter points, between the 3D piece and
// the surface at the parameter piece (errC the larger of the two). tol is
// not read. 0 with three new one-spline curves; -1 with none (a NULL
// argument, a zero chord, a failed evaluation or no memory).
int nk_xss_step_crvs(const double* P0, const double* T0, const double* P1, const double* T1,
                     const double* uvA0, const double* duvA0, const double* uvA1,
                     const double* duvA1, const double* uvB0, const double* duvB0,
                     const double* uvB1, const double* duvB1, NK_SURFACE* srfB,
                     NK_SURFACE* srfA, const double* domA, const double* domB, double tol,
                     NK_CURVE** crv, NK_CURVE** pcrvA, NK_CURVE** pcrvB, double* errC,
                     double* errA, double* errB);
// The 3D curve and both parameter curves of the marched chain first ..
// last, one Hermite piece per step, with the largest error of each. A step
// runs from a point of negative code to the next point, of code >= 0; after
// a point of code 1 the next step starts at the following point, of code
// -1. srfA / srfB NULL: the records' surfaces; each domain is narrowed by
// its record's parameter box. patchA, patchB, ftol and aux are not read. 1 built
// (also for an empty chain, with NULL curves); 0 with NULL curves for a
// broken chain, a failed fit or a stop through the progress ticks (which
// alone sets *err = -1).
int nk_xss_march_crvs(NK_SRFD* recA, NK_SRFD* recB, void* patchA, void* patchB,
                      NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double ftol, void* aux,
                      NK_XSS_PT* first, NK_XSS_PT* last, NK_CURVE** crv, NK_CURVE** pcrvA,
                      NK_CURVE** pcrvB, double* errC, double* errA, double* errB, int* err);

// ---- nk_cub_approx_cb.cpp: adaptive cubic approximation of callback curves ----
// Largest block count and coordinate total a call takes.
enum { NK_CUB_MAX_TOTAL = 1024 };
// Approximates the caller's curve (blocks as for nk_newton_cb) between the
// samples lo, mid and hi by halving until each piece, per block the cubic
// Bezier from its end points, end directions and middle point, passes
// accept at 7 samples (3 in the 3-2-2 mode: depth -3, sizes 3, 2, 2). The
// inner points are kept within lo_bound .. hi_bound (total doubles each,
// either NULL). depth < 1 is the top call; deeper calls are its halves.
// At the top out[k] gets a new cubic spline per block with double interior
// knots: in block 0's parameter range, or in 3-2-2 mode on [0, L], L the
// length of the 3-D control polygon, each block's junctions from its own
// legs. 0 every piece accepted; 1 a piece kept at max_depth; 2..8 the top
// interval kept (failing sample + 1, 8 inner points failed); 9 inner points
// failed at depth >= 3; 10 eval failed (that piece kept); -1 nothing stored
// or bad input (count 0, a size 0, sizes above NK_CUB_MAX_TOTAL). Not
// re-entrant: the output collection is file-level.
int nk_cub_approx_cb(NK_CB_ACCEPT accept, NK_CB_EVAL eval, void* data, int count,
                     const int* sizes, const double* lo_bound, const double* hi_bound,
                     const double* tlo, const double* Xlo, const double* Dlo, const double* tmid,
                     const double* Xmid, const double* Dmid, const double* thi,
                     const double* Xhi, const double* Dhi, int max_depth, int depth,
                     NK_SPLINE** out);
// Parameter *t in [a, b] of the cubic's point nearest Q, from the start *t:
// 1 within dist_tol (off when negative) or when the iterations (at least 5)
// ran out, 0 converged to t_tol or at a bracket end the curve leaves, -1 a
// bracket outside [0, 1] or reversed, n < 1 or a start outside the bracket,
// -2 a vanishing derivative. nk_bez3_near_brent: Brent's search with
// derivatives of the squared distance on [a, b] from *t (0 converged, 1 out
// of iterations, -1 bad input).
int nk_bez3_near_t(int n, const double* P0, const double* P1, const double* P2, const double* P3,
                   double a, double b, const double* Q, double dist_tol, double t_tol,
                   int max_iter, double* t);
int nk_bez3_near_brent(int n, const double* P0, const double* P1, const double* P2,
                       const double* P3, double a, double b, const double* Q, double t_tol,
                       int max_iter, double* t);
// Inner points C1, C2 of the cubic from P0 along T0 to P3 along T3 whose
// point nearest M is fitted to M by scaling both tangents (kept when the
// scale is within [0.25, 1.5]): 0; -1 no nearest point (a vanishing
// derivative); -2 n < 1 or NULL input.
int nk_bez3_fit_mid(int n, const double* P0, const double* T0, const double* P3,
                    const double* T3, const double* M, double* C1, double* C2);
// Least-squares scale *s of both tangent vectors putting the cubic's point
// at t on M: 0, -1 when the tangent vectors vanish.
int nk_bez3_mid_scale(int n, const double* P0, const double* C1, const double* C2,
                      const double* P3, const double* M, double t, double* s);
// Inner points of one interval for all blocks (per block in the 3-2-2
// mode), kept within the bounds: 0, -1 when a fit failed (those blocks get
// the chord's third points) or bounded points came too close.
int nk_cub_approx_inner(int count, const int* sizes, int mode322, const double* lo_bound,
                        const double* hi_bound, const double* tlo, const double* Xlo,
                        const double* Dlo, const double* Xmid, const double* thi,
                        const double* Xhi, const double* Dhi, double* C1, double* C2);
// Knots of one block of p stored pieces (points of total doubles, the block
// at offset off, dim coordinates; 3p + 1 points): drops every junction
// point, sets kv[2 .. p] from the block's legs at the junctions (kv[0],
// kv[1] given) and scales kv to end at kv[0] + L.
void nk_cub_knots_chord(double* pts, int total, int off, int dim, int p, double* kv, double L);
