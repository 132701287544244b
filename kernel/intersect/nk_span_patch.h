// nk_span_patch.h: curve span against surface patch, iterations and span
// utilities, span-pair intersection, how two analytic surfaces meet, and
// points on a surface within a tolerance.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "kernel/spline/nk_spline_num.h"

struct NK_SPANBOX; struct NK_XSS_PATCH;
typedef double (*NK_ZEROIN_FN)(double x, void* data);  // also in faceface/nk_ff_math.h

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
struct NK_CCXD; struct NK_CPOINT; struct NK_CSXD; struct NK_CURVE; struct NK_DRV_NODE;
struct NK_MMBOX; struct NK_PLY_DAT; struct NK_SPLINE; struct NK_SRFD; struct NK_SRF_CYL;
struct NK_SRF_PLN; struct NK_SRF_SPH; struct NK_SURFACE; struct NK_TEDGE; struct NK_XCS_HEADER;
// All intersections of the span with the patch within rec->tol.
void nk_csx_leaf_solve(NK_CSX_WORK* rec, int* err);
// The same with the side rings (curve A the span, B the side) and the end
// projections given; analytic asks for the closed forms of the patch's
// kind in place of the subdivision.
void nk_csx_solve(NK_CSX_WORK* rec, NK_XSS_PSRES* start, NK_XSS_PSRES* end, NK_CCXD* side0,
                  NK_CCXD* side1, NK_CCXD* side2, NK_CCXD* side3, int analytic, int* err);
// 0 when the straight span misses the convex hull of the control points
// (pts, n of them, 3-D) by more than tol; 1 otherwise.
int nk_csx_line_sep(NK_SPLINE* span, const double* pts, int n, double tol);
// The same against a 3-D side curve's control points (1 when either is not
// 3-D or the side has more than 34 of them).
int nk_csx_line_sep_crv(NK_SPLINE* span, NK_SPLINE* side, double tol);
// The span's crossings with side k of the patch (curve A the span, B the
// side), NULL when they cannot meet or the side is degenerate.
void nk_csx_side_isect(NK_CSX_WORK* rec, int k, NK_CCXD** ring, int* err);
// Foot of P on srf by Newton from (u, v), kept inside urange x vrange: 1
// when the last step moved the point less than tol; (u, v) and S the
// point reached either way.
int nk_srf_pt_bounded(NK_SURFACE* srf, const double* P, double* u, double* v,
                      const double* urange, const double* vrange, double* S, double tol);
// Inserts r into rec's ring by t: 1, or 0 when it was folded into a record
// at the same (t, u, v) (the caller frees r).
int nk_csx_ring_put(NK_CSXD* r, NK_CSX_WORK* rec);
// One pair of single spans of the curve-surface tree search.
void nk_xcs_tree_pair(NK_SPANBOX* cnode, NK_SPANBOX* snode, int keep_c, int keep_s,
                      NK_XCS_HEADER* xcs, int* err);
void nk_xcs_leaf_pair(NK_SPANBOX* cnode, NK_SPANBOX* snode, NK_SURFACE* srf, NK_CSX_WORK* rec,
                      int* err);
// The subdivision path for other surfaces (err 2 on failure).
void nk_xcs_trees(NK_XCS_HEADER* xcs, NK_SPANBOX** ctree, NK_SPANBOX** stree, int keep_c,
                  int keep_s, int* err);

// ===== derivative composition, trimmed-edge evaluation, surface-point ======

// ===== iterations, span utilities and span-pair intersection ===============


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
// Fills rec; a grid (links already set) gets P, Su and Sv as its cells.
void nk_srfd_bind(NK_SURFACE* srf, double* uv, double* P, double* Su, double* Sv, double* N,
                  NK_DRV_NODE* grid, NK_MMBOX* box, NK_SRFD* rec);
// uv += duv, periodic directions brought back by whole periods, then
// clamped to the box (or the domain widened by 1e-10).
void nk_uv_step_wrap(double* uv, const double* duv, const NK_MMBOX* box, NK_SURFACE* srf);
// Newton iteration for the foot of P on the bound surface (at most 17
// steps): the number of steps on convergence, else 0. tol > 0 stops within
// max(tol, 1e-6); tol <= 0 works to min(|tol|, 1e-6) and goes on while the
// steps still shrink fast. On success rec's P, Su, Sv hold the foot and Q
// the projection of P onto its tangent plane.
int nk_srfd_foot(const double* P, NK_SRFD* rec, double* Q, double tol);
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
// nk_srfsrf_iter on local records over the whole domains; uvA, uvB in/out.
int nk_ss_pt_on_plane(NK_SURFACE* srfA, NK_SURFACE* srfB, double* uvA, double* uvB,
                      const double* P, const double* T, double tol);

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
