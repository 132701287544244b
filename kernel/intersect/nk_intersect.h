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
struct NK_XSS_TNODE; struct NK_CAP_NODE; struct NK_XSS_3D_HEADER; struct NK_XSS_HEADER;
typedef double (*NK_ZEROIN_FN)(double x, void* data);  // also in nk_faceface.h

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

// ---- nk_te_near: Newton refinements on trimmed edges -------------------------
// Edges are evaluated through their computed tolerance class with two
// derivatives; parameters are 3-D edge parameters, clamped to the domains
// given. Converged: the points move less than 1e-6 and the step no longer
// shrinks fast. A parameter held on the same bound with a step below 1e-8
// ends the iteration on that bound.
// The foot of P on te from *t (at most maxit steps): 1 converged (also on a
// bound), 0 not (cap, zero denominator, or an evaluation error with *err
// set); C the last edge point. maxit 0: 0 with nothing changed.
int nk_te_pt_foot(const double P[3], NK_TEDGE* te, int maxit, const double dom[2], double* t,
                  double C[3], int* err);
// The closest points of two edges from (*s, *t) (at most 10 steps, over
// the domains of their 3-D edges): s, t updated, PA and PB (may be NULL)
// the points there. A singular system stops at the current parameters.
void nk_te_te_near(NK_TEDGE* teA, NK_TEDGE* teB, double* s, double* t, double PA[3],
                   double PB[3], int* err);
// The edge against a surface from (*t, *u, *v): near, the closest points;
// touch, the point where the edge's tangent lies in the tangent plane at
// the surface foot point. 1 converged inside, -1 ended on a bound (the
// clamped point then projected onto the other object), 0 not converged.
// C, S the edge and the surface point.
int nk_te_srf_touch(NK_TEDGE* te, NK_SURFACE* srf, int maxit, const double domT[2],
                    const double domU[2], const double domV[2], double* t, double* u, double* v,
                    double C[3], double S[3], int* err);
int nk_te_srf_near(NK_TEDGE* te, NK_SURFACE* srf, int maxit, const double domT[2],
                   const double domU[2], const double domV[2], double* t, double* u, double* v,
                   double C[3], double S[3], int* err);

// ---- nk_xss_subdiv.cpp: the subdivision pass and its candidate store ----------
// Key nodes of the store's first three levels (A u cell, A v cell, B u
// cell), each level a circular list per parent sorted by cell address.
struct NK_XSS_KNODE {
    void* owner;           // the store or the node one level up
    NK_XSS_KNODE* prev;
    NK_XSS_KNODE* next;
    NK_KNOT* key;
    void* children;        // the level below (level 3: NK_XSS_CREC)
};
// A level-4 node (keyed by the B feature's v cell): the results shared by
// the leaf pairs that meet at one pair of features. A flag bit is set once
// a slot is computed; the slot stays NULL when nothing was found.
struct NK_XSS_CREC {
    NK_XSS_KNODE* owner;
    NK_XSS_CREC* prev;
    NK_XSS_CREC* next;
    NK_KNOT* key;
    int32_t flags;
    NK_XSS_PSRES* cpa;      // 1: corner of the A span on B's patch
    NK_XSS_PSRES* cpb;      // 2: corner of the B span on A's patch
    NK_PT_CRV_REC* csa[2];  // 4, 8: corner of A on a side of B (index: B's is a u-side)
    NK_PT_CRV_REC* sca[2];  // 16, 32: side of A on a corner of B (index: A's is a u-side)
    NK_CCXD* ss[4];         // 64 << i: side crossings, curve A first
    NK_CCXD* ssb[4];        // 1024 << i: the same moved over for stage B, curve B first
};
struct NK_XSS_CAND {
    NK_XSS_KNODE* first;
    NK_XSS_CREC* current;   // the record of the last lookup, NULL after a miss
};
// Keys of a span's corner (0..3) and side (0..3) as pairs of knot cells:
// shared across closed seams and along pole sides.
void nk_xss_corner_key(NK_SURFACE* srf, NK_SNODE* sn, int corner, NK_KNOT** ku, NK_KNOT** kv);
void nk_xss_side_key(NK_SURFACE* srf, NK_SNODE* sn, int side, NK_KNOT** ku, NK_KNOT** kv);
// The record of a feature pair (kinds 0 corner, 1 side, 2 patch); lookup
// 1 only looks up, 0 also makes it (*err on allocation failure; err may be
// NULL when looking up). Leaves the store's current at the answer.
NK_XSS_CREC* nk_xss_cand_find(int lookup, NK_XSS_CAND* cands, NK_SURFACE* srfA,
                              NK_SURFACE* srfB, NK_XSS_TNODE* leafA, int featA, int kindA,
                              NK_XSS_TNODE* leafB, int featB, int kindB, int* err);
// Quick tests by boxes then capsule trees and slabs: 1 when the features
// may come within tol (also when a called routine set *err).
int nk_xss_side_near_patch(NK_PLY_DAT* side, NK_XSS_PATCH* patch, double tol, int* err);
int nk_xss_side_near_side(NK_PLY_DAT* sA, NK_PLY_DAT* sB, double tol, int* err);
int nk_xss_pt_near_patch(const double* P, NK_XSS_PATCH* patch, double tol, int* err);
int nk_xss_pt_near_side(const double* P, NK_PLY_DAT* side, double tol, int* err);
// Feature results of a pair of leaves (L of tree A, M of tree B), each
// computed once per pair of features and kept in the store; t is the pass's
// tolerance. NULL when nothing lies within t.
NK_CCXD* nk_xss_side_side(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                          NK_XSS_TNODE* L, int a, NK_XSS_TNODE* M, int b, double t, int* err);
NK_CCXD* nk_xss_side_side_b(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                            NK_XSS_TNODE* M, int j, NK_XSS_TNODE* L, int i);
NK_XSS_PSRES* nk_xss_corner_patch_a(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                                    NK_XSS_TNODE* L, int k, NK_XSS_TNODE* M, double t, int* err);
NK_XSS_PSRES* nk_xss_corner_patch_b(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                                    NK_XSS_TNODE* L, NK_XSS_TNODE* M, int k, double t, int* err);
NK_PT_CRV_REC* nk_xss_corner_side(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                                  NK_XSS_TNODE* L, int k, NK_XSS_TNODE* M, int j, double t,
                                  int* err);
NK_PT_CRV_REC* nk_xss_side_corner(NK_XSS_CAND* cands, NK_SURFACE* srfA, NK_SURFACE* srfB,
                                  NK_XSS_TNODE* L, int j, NK_XSS_TNODE* M, int k, double t,
                                  int* err);
// 1 when the side spline may be intersected with srf in closed form.
int nk_xss_side_ana(NK_SPLINE* spline, NK_SURFACE* srf);
// Marks a side spline's curve type (LINE 1, CIRCLE 3, else 0) from its
// degree and the analytic kind of its surface.
void nk_xss_side_ctype(NK_SPLINE* spline, int vside, int kind);
// Each record's dist = |C - S|.
void nk_xss_csxd_dist(NK_CSXD* ring);
// Exchanges s/t, A/B and at_s_knot/at_t_knot in every record.
void nk_xss_ccxd_swap(NK_CCXD* ring);
// The two stages (sides of A's leaves, then of B's).
void nk_xss_subdiv_a(NK_XSS_WORK* work, double tol, int* err);
void nk_xss_subdiv_b(NK_XSS_WORK* work, double tol, int* err);

// ---- nk_xss_side.cpp: side crossings of a patch pair ----------------------------
// 0 ordinary crossing .. 5 tangential touch: how special a side record is
// (1..3 at an end of the side curve, 2 or 4 on knot lines inside it).
int nk_xss_side_kind(const NK_CSXD* csxd, NK_SPLINE* sidecrv, NK_SURFACE* patch);
// The span across a side and the same side's number seen from it: 1, or 0
// on the edge of an open direction.
int nk_xss_span_across(NK_SURFACE* srf, NK_SNODE* snode, int side, NK_SNODE** nbr, int* nside);
// (u, v) of parameter t on a side of the span.
void nk_xss_side_uv(const NK_SNODE* snode, int side, double t, double* uv);
// The instances (1 or 2) of a crossing: spans, (u, v) pairs (two doubles
// per instance in uvA, uvB), the points on A and B, the crossed sides.
int nk_xss_side_spans(NK_XSS_WORK* work, const NK_XSS_XREF* xref, NK_SNODE** snA,
                      NK_SNODE** snB, double* uvA, double* uvB, double* PA, double* PB,
                      int* side);
// The crossing's point (a ring of one), or NULL for degenerate partials or
// tangent surfaces (no error); onA -1: code 4 without a side.
NK_XSS_PT* nk_xss_side_pt(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_SNODE* snA, NK_SNODE* snB,
                          int onA, int side, const NK_CSXD* csxd, const double* uvqA,
                          const double* uvqB, NK_XSS_SPAIR* spair, int tag, int* err);
// 1 / -1 by the crossing's sense, 3 at a side end or a vanishing side
// direction, 4 undecided.
int nk_xss_side_sense(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_SNODE* snA, NK_SNODE* snB, int onA,
                      int side, const NK_CSXD* csxd);
// +-1 promoted to +-2 when the crossed side lies on the domain boundary.
int nk_xss_sense_on_dom(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_SNODE* snA, NK_SNODE* snB,
                        int onA, int side, int code);
int nk_xss_xref_on_dom(NK_XSS_WORK* work, const NK_XSS_XREF* xref);
int nk_xss_side_on_dom(NK_SURFACE* srf, NK_SNODE* snode, int side);
// 1 when (u, v) lies on a pole side (flags[k] for side k; both ends of a
// closed direction together).
int nk_xss_pole_sides(NK_SURFACE* srf, const double* uv, int* flags);
void nk_xss_xref_set(NK_XSS_XREF* xref, int onA, NK_XSS_TNODE* leaf, NK_XSS_PAIR* tpair,
                     int side, NK_CSXD* csxd, int kind);
// Both points moved onto a common point from the midpoint of PA0 and PB0:
// the iteration count (0 failed), d = |PA - midpoint|.
int nk_xss_pt_refine2(NK_SURFACE* srfA, NK_SURFACE* srfB, const double* uvA0, const double* uvB0,
                      const double* PA0, const double* PB0, double* uvA, double* uvB, double* PA,
                      double* PB, double* d);

// ---- nk_xss_bdir: branch directions at a tangential contact ---------------------

// Tangent directions of the intersection branches at a contact of two
// surfaces, from their second-order derivative grids (S, Su, Sv, Suu, Suv,
// Svv): -1 they agree to second order in every direction, 0 an isolated
// touching point, 1 one direction (dir1 = dir2), 2 two unit directions
// ordered by the sense of their crossing. dir1 and dir2 are zero for -1
// and 0. *err is set when a direction cannot be made unit.
int nk_xss_branch_dirs(NK_DRV_NODE* gridA, NK_DRV_NODE* gridB, double* dir1, double* dir2,
                       int* err);
// (du, dv) with du Su + dv Sv the tangential part of D: 0, 1 when Su and Sv
// are parallel (duv zero then).
int nk_uv_of_dir(const double* D, const double* Su, const double* Sv, double* duv);
// The same on a derivative grid; with unit non-zero made unit (a null
// result gives (0, 1) and *err -1). Returns 0.
int nk_srf_dir_uv2(NK_DRV_NODE* grid, const double* D, double* duv, int unit, int* err);

// ---- nk_cnor_spec: contact points of analytic surface pairs ------------------------

// Computes the contact cells of an analytic surface pair once (pclass kind
// 0 -> 1): pairs of points on a common normal line found on both surfaces
// within 1e-7, each a cell of pclass's ring with a new tag and the
// unsigned length |PA - PB|. Nothing for other kinds.
void nk_cnor_spec(NK_XSS_WORK* work, int* tagc, int* err);
// Runs nk_cnor_spec, then copies into the new ring *cells the cells whose
// uvA0 and uvB0 lie in the span pair's rectangles (bounds included): the
// count, 0 on err.
int nk_cnor_spec_pair(NK_XSS_WORK* work, NK_XSS_SPAIR* spair, NK_XSS_CELL** cells, int* tagc,
                      int* err);
// Feet F1, F2 of the common perpendicular of two lines (point, unit
// direction): 1, 0 for parallel lines.
int nk_cnor_line_line(const double* P1, const double* A1, const double* P2, const double* A2,
                      double* F1, double* F2);

// ---- nk_te_mono.cpp: monotone splitting of tedge parameter curves -------------
// Closes the gaps between te_first .. te_last (inclusive, ring order) and
// splits every pedge spline where u or v turns, setting mono on each tedge
// whose splines could all be handled. Returns te_last; a failure reports
// 6156 through the error hook (the result is then not meaningful).
NK_TEDGE* nk_xss_split_bs(NK_TEDGE* te_first, NK_TEDGE* te_last, NK_SURFACE* srf, int* err);
// The first parameter after bs's start where it stops being monotone in u
// or v (its end when monotone); may insert knots, never changing the shape.
double nk_bs_mono_end(NK_SPLINE* bs, int* err);
// Closes the junction te1 | te2 (end of te1's pedge to the start of te2's):
// the gap class 0 none, 1 below 10 * 2^-52, 2 below 1e-10, 3 below 1e-6, 10
// larger, 20 a pole-side tedge inserted; -1 when a pedge is missing.
int nk_te_close_gap(NK_TEDGE* te1, NK_TEDGE* te2, NK_SURFACE* srf);
// Closes the junctions from te_a to te_b; mode 1 / 3 also te_a->prev | te_a,
// 2 / 3 also te_b | te_b->next. The largest class; -1 NULL tedge, -2 a
// junction inside the run without pedge.
int nk_te_close_gaps(NK_TEDGE* te_a, NK_TEDGE* te_b, NK_SURFACE* srf, int mode);

// ---- nk_pcrv_srf.cpp: parameter curve of a 3-D curve lying on a surface -------
// Span cell of the walk grid (nk_srf_cell_grid), one per non-empty span.
// Sides: 0 bottom (v start), 1 right (u end), 2 top (v end), 3 left (u
// start); the neighbour across side i is down, right, up, left.
struct NK_PCRV_CELL {
    NK_PCRV_CELL* right;  // neighbours, NULL at an open boundary
    NK_PCRV_CELL* up;
    NK_PCRV_CELL* left;
    NK_PCRV_CELL* down;
    NK_SNODE* snode;      // the span's first node (borrowed from the surface)
    NK_SURFACE* patch;    // the span's Bezier patch, owned, made on first use
    NK_SURFACE* patch2;   // a second owned patch slot
    int32_t flag[4];      // per side: 0 not computed, 1 owned here, 2 the neighbour's
    NK_CCXD* xing[4];     // per side: crossings of the curve (A) with the side (B)
};
// The parameter-curve walk that the loop builder fits each spline with: a
// grid of the surface's span cells (nk_srf_cell_grid; freed by
// nk_srf_cell_grid_free with mode 0, its crossings only with mode 1) and
// the 2-D curve of a spline lying on the surface (*status -1 failed, 0
// exact, 1 fitted within ftol).
NK_PCRV_CELL* nk_srf_cell_grid(NK_SURFACE* srf);
void nk_srf_cell_grid_free(int mode, NK_PCRV_CELL** grid);
NK_SPLINE* nk_bs_pcrv_on_srf(NK_SPLINE* bs, NK_SURFACE* srf, NK_PCRV_CELL* grid, double tol,
                             double ftol, int* status, int* err);
// The cell holding snode's span, stepping from cell.
NK_PCRV_CELL* nk_srf_cell_find(NK_PCRV_CELL* cell, NK_SNODE* snode);
// The curve's crossing out of cell: mode 0 entry at t, mode 1 the first
// exit after t. 1 with the curve parameter, the side parameter (the
// surface's u on sides 0 and 2, v on 1 and 3) and the side; else 0.
int nk_pcrv_cell_exit(double t, NK_PCRV_CELL* cell, int mode, double* t_out, double* s_out,
                      int* side);
// nk_bs_pcrv_on_srf for one spline with a grid of its own: the 2-D spline,
// NULL on failure.
NK_SPLINE* nk_bs_pcrv(NK_SPLINE* bs, NK_SURFACE* srf, double tol, double ftol, int* err);

// ---- nk_prj_run.cpp: runs of a curve that project onto a surface --------------
// The first parameter interval of crv whose points have an orthogonal foot
// on srf, with the feet of its ends: 1 found, 0 when nothing projects.
int nk_prj_crv_run(NK_CURVE* crv, NK_SURFACE* srf, double tol, double* t_start, double* t_end,
                   double uv_start[2], double uv_end[2]);
// Projection class of bs(t): 1 interior foot, 0 on the (half-)domain
// boundary, -1 no orthogonal foot, -2 failure. uv is the Newton start when
// newton is set and receives the foot.
int nk_prj_pt(NK_SPLINE* bs, NK_SURFACE* srf, int type, double t, int newton, double uv[2],
              double tol);
// uv against the (half-)domain of type: 1 inside, 0 on the boundary, -1
// outside, -99 unknown type; out the nearest boundary point.
int nk_prj_uv_dom(const double uv[2], const double dom[4], int type, double out[2]);
// Half-domain type of uv on a closed surface (0 when open both ways).
int nk_prj_half_type(const double uv[2], NK_SURFACE* srf);

// ---- nk_cfx.cpp: crossings of a curve with a face's trimming boundary ---------
// One crossing of a curve (3-D crv3d and its pcurve) with a tedge, a record
// of a ring sorted by tp. 99999.0 marks a value that does not exist.
struct NK_CFXD {
    NK_CFXD* next;
    NK_CFXD* prev;
    NK_FACE* face;     // borrowed
    NK_TEDGE* te;      // the tedge crossed (borrowed), or NULL
    double t;          // parameter on the 3-D curve
    double P[3];       // its point
    double tp;         // parameter on the pcurve (the sort key)
    double uv[2];      // its point
    double te_t;       // parameter on the tedge's 3-D edge
    double Q[3];       // the edge's point (the surface's at uve without edge)
    double te_tp;      // parameter on the tedge's pedge
    double uve[2];     // its point
    double tw;         // parameter on the twin's pedge
    double uvw[2];     // its point
    double d3, d2;     // |P - Q|, |uv - uve|
    int32_t to;        // after the record: 1 inside, -1 outside, 0 along the
                       // boundary, 5 curve end, 2 / 3 caller's marks, 4 / 6 edge end
    int32_t from;      // before the record, same values (-2, -3 start marks)
    int32_t src;       // 0 from the 3-D intersection, 1 from the 2-D one
};
// The crossings of the curve with one tedge, or NULL.
NK_CFXD* nk_cfx_te(NK_CURVE* pcrv, NK_CURVE* crv3d, NK_TEDGE* te, double tol);
// Moves ring's records into all (sorted by tp), merging duplicates and
// overlaps; *ring is emptied.
void nk_cfx_merge(NK_CFXD** ring, NK_CFXD** all, NK_CURVE* pcrv, NK_SURFACE* srf, double tol);
// Inside (1) / outside (-1) of every piece between records: 0, -1 fewer
// than two records, -2 some piece could not be classified.
int nk_cfx_classify(NK_CFXD* all, NK_CURVE* pcrv, NK_FACE* face);
// A new record at the end of *ring (a ring of one when *ring is NULL; *ring
// itself is not changed); NULL points give zeros. NULL without memory.
NK_CFXD* nk_cfxd_new(NK_CFXD** ring, NK_FACE* face, NK_TEDGE* te, double t, const double* P,
                     double tp, const double* uv, double te_t, const double* Q, double te_tp,
                     const double* uve, double tw, const double* uvw, double d3, double d2,
                     int from, int to, int src);
void nk_cfxd_free_ring(NK_CFXD** ring);
// Snaps a record lying at a vertex of its tedge onto that vertex.
void nk_cfxd_at_vertex(NK_CFXD* r, double tol);
// Parameter-space tolerances of the pcurve at tp, and over the whole pcurve
// (flag 1 when tol itself had to serve).
double nk_cfx_ptol(double tp, NK_CURVE* pcrv, double tol, NK_SURFACE* srf);
double nk_cfx_ptol_max(NK_CURVE* pcrv, NK_SURFACE* srf, double tol, int* flag);
// 1 when crvA(tA) and the point of crvB nearest it (Newton from tB) lie
// within tol; 0 otherwise or when a parameter is off its curve.
int nk_q_crv_pts_meet(double tA, NK_CURVE* crvA, double tB, NK_CURVE* crvB, double tol);

// nk_ana_rel.cpp: two plane patches. -1 degenerate (no description, no
// line), 0 apart or parallel apart, 1 crossing along the line through P
// with unit direction D, 2 coincident: parallel within the angle tolerance
// and every domain corner of each within tol of the other's plane
// (*measure the largest corner distance).
int nk_pln_pln_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* P, double* D,
                   double* measure, int* err);
// A plane and a cylinder: -1 degenerate, 0 apart, 1 ellipse and 2 circle
// about T, 3 or 4 a tangent line P to Q (direction R; by the cylinder's
// sense and the side of the plane), 5 two lines P to Q (R) and S to P2 (R2
// = -R), for a plane parallel to the axis.
int nk_pln_cyl_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_PLN* anaA,
                   const NK_SRF_CYL* anaB, double tol, double* P, double* Q, double* R,
                   double* S, double* P2, double* R2, double* T);
// An end circle of a cone (centre c, unit axis a, radius r) against the
// plane (O, N): 0 in the plane, 1 parallel above, 2 parallel below, 3
// above, 4 touching from above, 5 crossing at pts[0], pts[1], 6 touching
// from below, 7 below, -1 inconsistent. A touching point fills both slots.
int nk_pln_cne_end(const double* c, const double* a, double r, const double* O, const double* N,
                   double tol, double sn, double (*pts)[3]);
// A plane and a cone: -1 degenerate, 0 apart, 1 ellipse, 2 circle, 3
// parabola, 4 hyperbola (centre T), 5 or 6 a tangent line P to Q (R), 7 two
// generator lines P to Q (R) and S to P2 (R2), 8 the apex point T only, 9 a
// single touching point T.
int nk_pln_cne_rel(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_PLN* anaA,
                   const NK_SRF_CNE* anaB, double tol, double* P, double* Q, double* R,
                   double* S, double* P2, double* R2, double* T);

// nk_xss_ana.cpp: analytic pairs ahead of the general pipeline. Kinds are
// those of nk_srf_ana_kind: 1 plane, 21 planar quad, 2 cylinder, 3 cone, 4
// sphere, 5 torus. nk_xss_ana: non-zero when the pair was settled (common
// region or closed form), 0 for the general pipeline (also for a NULL
// header). nk_xss_ana_coinc: 1 when the pair coincides (its common region
// then fills the header), else 0. nk_srf_ana_coinc: 1 coincident within
// tol, 0 not or kinds that do not go together (a plane kind only with a
// plane kind, others only with their own), -1 when either is not
// analytic; *measure the deviation where one is computed; a description
// that cannot be built sets *err (answer 0). The cone and torus tests: 1
// or 0.
int nk_xss_ana_coinc(NK_XSS_3D_HEADER* xss3d, double tol, int* err);
int nk_srf_ana_coinc(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* measure, int* err);
int nk_cne_cne_coinc(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* measure, int* err);
int nk_tor_tor_coinc(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* measure, int* err);

// nk_xss_ovl.cpp: the common region of two coincident surfaces.
// Boundary loop of a surface: slot i holds side i (0 v = vmin, 1 u = umax,
// 2 v = vmax, 3 u = umin) as a 3-D curve and as a 2-D parameter line, NULL
// for a side collapsed to a pole. Unreversed the loop runs (umin, vmin),
// (umax, vmin), (umax, vmax), (umin, vmax); reversed the other way.
// One overlap of a side spline of A with one of B, in a ring.
struct NK_XSS_OVL {
    NK_XSS_OVL* next;
    NK_XSS_OVL* prev;
    int32_t ia;        // side of A
    int32_t ib;        // side of B
    NK_SPLINE* sA;     // spline of A's side curve (borrowed)
    NK_SPLINE* pA;     // the matching spline of its parameter line
    NK_SPLINE* sB;
    NK_SPLINE* pB;
    int32_t sense;     // +1 same way, -1 opposite
};
void nk_srf_dom_corners(NK_SURFACE* srf, double* umin, double* vmin, double* umax,
                        double* vmax);
// +1 or -1 for analytic pairs (planes by their normals, other kinds by the
// senses of their descriptions; 0 for a plane against another kind or a
// missing description); for other surfaces 1 when the normals at the
// domain centres agree, else 0.
int nk_srf_same_sense(NK_SURFACE* srfA, NK_SURFACE* srfB, int* err);
void nk_srf_bnd_loop(NK_SURFACE* srf, int reversed, NK_CURVE** crv, NK_CURVE** pcrv);
// Splits the side curves (and their parameter lines) that P lies on
// inside, within tol.
void nk_xss_split_at_pt(const double* P, double tol, NK_CURVE** crv, NK_CURVE** pcrv, int* err);
// 1 when the crossing x of xcc's curves is a clean interior crossing.
int nk_xss_xing_ok(const NK_XCC_HEADER* xcc, const NK_CCXD* x);
void nk_xss_ovl_add(NK_XSS_OVL** ring, int ia, int ib, NK_SPLINE* sA, NK_SPLINE* sB,
                    NK_SPLINE* pA, NK_SPLINE* pB, int sense);
void nk_xss_ovl_free(NK_XSS_OVL** ring);
// The first record naming spline as sA (which 0) or sB (which 1) with the
// sense; NULL when none.
NK_XSS_OVL* nk_xss_ovl_find(NK_XSS_OVL* ring, const NK_SPLINE* spline, int which, int sense);
// 1 when P lies within tol of an end of a spline of the curves: Q that end,
// uv the same end of the matching parameter spline.
int nk_xss_pt_on_bnd_end(const double* P, double tol, NK_CURVE** crvs, NK_CURVE** pcrvs,
                         double* Q, double* uv);
// 1 when P lies within tol of the start of a curve of the list or of the
// end of one of its splines.
int nk_xss_pt_near_crv_ends(const double* P, double tol, NK_CRVS_LIST* crvs);
// Both boundary loops split at corners and crossings, and the ring of
// their overlapping side splines (NULL when none or on error; *reversed 1
// when B's loop runs the other way). The curves belong to the caller.
NK_XSS_OVL* nk_xss_bnd_overlaps(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_CURVE** crvA,
                                NK_CURVE** crvB, NK_CURVE** pcrvA, NK_CURVE** pcrvB, double tol,
                                int* reversed, int* err);

// nk_srf_iso_len.cpp: the mean two-chord length of count iso-curves (count
// < 1 counts as 1) spaced evenly inside the domain: at constant u (dir
// non-zero, curves running in v) or at constant v (dir 0).
double nk_srf_avg_iso_len(NK_SURFACE* srf, int dir, int count);

// nk_crv_split_ob.cpp: every curve of crvs split by the cutter, the pieces
// (copies) owned by a new list *out; a curve the cutter does not split
// adds nothing. 0 (also for an empty list); -1 out NULL, -2 a NULL input,
// -3 crvs not a curve list.
int nk_crvs_split_ob(NK_CRVS_LIST* crvs, void* cutter, NK_LIST** out);

// nk_sh_join.cpp: a second shell-like object sewn onto a copy of the first
// (nk_join_sh_sh), or a face added to a copy of a shell (nk_join_face_sh),
// trying once more with the second operand turned over. 0 with *out the
// joined shell; -1 bad input (NULL, the same object, one owning the other)
// or a failed conversion; -2 nothing could be joined; -99 the joined shell
// failed the kernel check.
int nk_join_sh_sh(void* a, void* b, NK_SHELL** out);
int nk_join_face_sh(void* f, void* s, NK_SHELL** out);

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

// ---- nk_bs_plane_x: plane crossings over the whole domain and one span --------
// Newton on g(t) = (P - C(t)).N from *t within the spline's whole domain
// (nk_bs_plane_newton, evaluation from the right) or its current span
// (nk_bs_plane_newton_span, the current node kept), |g| < tol: the number
// of steps with *t and the point in out (may be NULL), or 0 with *t
// untouched. The interval ends are tried at steps 14 and 15, a bracketed
// sign change after step 5 goes to the Brent finder, 16 steps at most.
int nk_bs_plane_newton(NK_SPLINE* bs, double* t, const double* P, const double* N, double* out,
                       double tol);
int nk_bs_plane_newton_span(NK_SPLINE* bs, double* t, const double* P, const double* N,
                            double* out, double tol);
// Brent's root of g between ta and tb (ga, gb of opposite signs).
double nk_bs_plane_zeroin(NK_SPLINE* bs, double ta, double tb, double ga, double gb,
                          const double* P, const double* N, double tol);
// Plane crossing of the current span (nk_bs_plane_x): Newton on
// g = (P - C(t)).N from *t within the span (power-basis spans by their own
// evaluation), |g| < tol; the number of steps (at least 1 when found) with
// the point and derivative in cpl, or 0. The current node is kept.
int nk_bs_plane_newton_cpl(NK_SPLINE* bs, double* t, double tol, const double* P, const double* N,
                           NK_CPOINT* cpl);
int nk_bs_plane_cross(NK_SPLINE* span, double* s, double tol, const double* R, const double* T,
                      NK_CPOINT* dl);
double nk_bs_plane_fn(double t, void* data);

// ---- nk_cub_seg: cubic segment records and shape routines --------------------
// A piece of an intersection curve between two points, with a middle
// sample on the true curve; every slot after kind points into caller
// storage. kind: 0 free, 1 straight or flat, 2 conic arc, 3 skew arc.
struct NK_CUB_SEG {
    int32_t kind;
    double *P0, *PM, *P1;
    double *T0, *TM, *T1;
    double *t0, *tm, *t1;
    double *uvA0, *uvB0;
    double *uvAm, *uvBm;
    double *uvA1, *uvB1;
    double *duvA0, *duvB0;
    double *duvAm, *duvBm;
    double *duvA1, *duvB1;
};
// The same with the parameter-arc codes of both surfaces.
struct NK_CUB_SEG2 {
    int32_t kind;
    int32_t arcA, arcB;
    double *P0, *PM, *P1;
    double *T0, *TM, *T1;
    double *t0, *tm, *t1;
    double *uvA0, *uvB0;
    double *uvAm, *uvBm;
    double *uvA1, *uvB1;
    double *duvA0, *duvB0;
    double *duvAm, *duvBm;
    double *duvA1, *duvB1;
};
// Binders: each stores only the slots it names.
void nk_cub_mid_bind(double* PM, double* TM, double* uvAm, double* duvAm, double* uvBm,
                     double* duvBm, double* t0, double* tm, double* t1, NK_CUB_SEG* seg);
void nk_cub_mid_bind_m(double* PM, double* TM, double* uvAm, double* duvAm, double* uvBm,
                       double* duvBm, double* tm, NK_CUB_SEG* seg);
void nk_cub_mid_bind2(double* PM, double* TM, double* uvAm, double* duvAm, double* uvBm,
                      double* duvBm, double* t0, double* tm, double* t1, NK_CUB_SEG2* seg);
void nk_cub_mid_bind2m(double* PM, double* TM, double* uvAm, double* duvAm, double* uvBm,
                       double* duvBm, double* tm, NK_CUB_SEG2* seg);
// Start and end from two intersection points (their P, T and groups).
void nk_cub_ends_bind2(NK_XSS_PT* ptS, NK_XSS_PT* ptE, NK_CUB_SEG2* seg);
// The halves at the middle sample (their own middle slots left for the caller).
void nk_cub_seg_halve(const NK_CUB_SEG* seg, NK_CUB_SEG* h1, NK_CUB_SEG* h2);
// t0 = 0, t1 = |P0 - PM| + |PM - P1|, tm = t1 / 2.
void nk_cub_chord_par(NK_CUB_SEG* seg);
void nk_cub_chord_par2(NK_CUB_SEG2* seg);
// Weights of the inner points of the rational cubic P0 C0 C2 P1 from the
// shape parameters a, b; C0 and C2 are moved to their final places.
void nk_cub_shape_pts(double a, double b, const double* P0, double* C0, double* C2,
                      const double* P1, double* w0, double* w1);
// The plane (mid, dir) of the middle-sample search: 0 for a chord shorter
// than 2^-52, else 1. mode 1: tangent lines meeting at Q; 2: skew, nearest
// points Q and R; else the chord direction.
int nk_chord_mid_dir(const double* P0, const double* Q, const double* R, const double* P1,
                     int mode, double* mid, double* dir);
// Start value in parameter space at fraction t of the Hermite arc.
void nk_herm2_eval(double t, const double* uv0, const double* duv0, const double* uv1,
                   const double* duv1, double* out);
// Parameter-arc code of surface s (0 A, 1 B) into arcA / arcB: 1 straight,
// 2 convex arc, 0 neither.
void nk_cub_uv_arc(int s, NK_CUB_SEG2* seg, int* err);
// Shape classes (a: the end-tangent case 0, 1 or 2; ok: shape parameters found).
void nk_cub_kind_flat(int a, int ok, NK_CUB_SEG* seg, double tol);
void nk_cub_kind_flat2(int a, int ok, NK_CUB_SEG2* seg, double tol);
void nk_cub_kind_line(int a, int ok, NK_CUB_SEG* seg, double tol);
int nk_cub_flat(const NK_CUB_SEG* seg, double tol);
int nk_cub_flat2(const NK_CUB_SEG2* seg, double tol);
int nk_cub_straight(const NK_CUB_SEG* seg, double x);
// Middle sample of a two-surface segment on the plane (mid, dir): 1 found.
int nk_cub_mid2(const double* mid, const double* dir, NK_SRFD* recA, NK_SRFD* recB,
                NK_CUB_SEG2* seg, int* err);

// ---- nk_cub_fit: rational cubic fitting of intersection segments --------------
// Stores (P, w) as a plain rational control point of a node.
void nk_cub_set_cp(NK_NODE* nd, const double* P, double w);
// Three nodes after prev sharing a new knot cell holding t: (A, wa), (B, wb),
// (C, 1). The first of them, or NULL when memory ran out (nothing added).
NK_NODE* nk_cub_add_three(NK_NODE* prev, double t, const double* A, double wa, const double* B,
                          double wb, const double* C);
// A new one-piece rational cubic spline through the segment, or NULL.
NK_SPLINE* nk_cub_seg_first(NK_SRFD* recA, NK_SRFD* recB, NK_CUB_SEG* seg, double ftol,
                            int* err);
// Appends the segment as a Bezier piece after a triple knot: 1, 0 when the
// spline is not a rational cubic or the middle sample was not found.
int nk_cub_seg_append(NK_SPLINE* bs, NK_SRFD* recA, NK_SRFD* recB, NK_CUB_SEG* seg, double ftol,
                      int* err);
// Halves the piece at the spline's current node until within ftol of the
// halves' middle samples (depth at most 16): 1 accepted, 0 failed.
int nk_cub_seg_refine(int depth, NK_SPLINE* bs, NK_SRFD* recA, NK_SRFD* recB, double ftol,
                      NK_CUB_SEG* seg, int* err);
// -1 a half's middle sample failed, 0 the piece replaced by two, 1 accepted.
int nk_cub_seg_try2(NK_SPLINE* bs, int kind, NK_CUB_SEG* h1, NK_CUB_SEG* h2, NK_SRFD* recA,
                    NK_SRFD* recB, double ftol, int* err);
// Middle sample of the segment on the plane (mid, dir): 1 found and stored.
int nk_cub_mid_sample(const double* mid, const double* dir, NK_SRFD* recA, NK_SRFD* recB,
                      NK_CUB_SEG* seg, int* err);

// ---- nk_xss_crit: critical point search between two patches -------------------
// Point and partials of one patch (second partials where asked).
struct NK_XSS_CGRID {
    double P[3], Su[3], Sv[3], Suu[3], Suv[3], Svv[3];
};
// From (uvA, uvB), within the rectangles [lo, hi] of both patches, at most
// maxit steps per formulation: 0 nothing found, 1 a crossing point, 2
// parallel tangent planes, 3 the closest pair (or the best iterate when
// no formulation converged). A result within 1e-5 of a rectangle side, or
// every formulation singular, answers 0.
int nk_xss_crit_point(NK_SURFACE* patchA, double* uvA, const double* loA, const double* hiA,
                      NK_SURFACE* patchB, double* uvB, const double* loB, const double* hiB,
                      double tol, int maxit);
// One formulation (0 closest pair, 1 parallel tangent planes, 2 crossing):
// steps done; status 0 converged, 1 left the rectangles, 2 out of steps,
// -1 singular; best* the smallest-distance parameters.
int nk_xss_crit_run(NK_SURFACE* patchA, double* uvA, const double* loA, const double* hiA,
                    double* bestA, NK_SURFACE* patchB, double* uvB, const double* loB,
                    const double* hiB, double* bestB, double tol, int maxit, double* dist,
                    int form, int* status);
// One step with the fractions fA, fB of the rectangles as limits: 0, 1
// clamped to a rectangle, 2 singular; dist at the parameters before it.
int nk_xss_crit_step(NK_SURFACE* patchA, double* uvA, const double* loA, const double* hiA,
                     double fA, NK_XSS_CGRID* gridA, NK_SURFACE* patchB, double* uvB,
                     const double* loB, const double* hiB, double fB, NK_XSS_CGRID* gridB,
                     double* dist, int form);
// The Newton systems of the three formulations: 1, 0 singular (zero steps).
int nk_xss_crit_sys_dist(const NK_XSS_CGRID* a, const NK_XSS_CGRID* b, double* dA, double* dB);
int nk_xss_crit_sys_nrm(const NK_XSS_CGRID* a, const NK_XSS_CGRID* b, double* dA, double* dB);
int nk_xss_crit_sys_int(const NK_XSS_CGRID* a, const NK_XSS_CGRID* b, double* dA, double* dB);

// ---- nk_xss_link: linking stage, closing leaf pairs by recursive splitting ----
// The piece of one surface a recursion level works on. patch: one-span
// Bezier piece (borrowed from the leaf's cache at the top level, owned
// below); hpatch: its homogeneous copy, made for rational pieces only.
struct NK_XSS_SUBP {
    int32_t split;         // 1 for the first half of a split
    int32_t dir;           // direction (0 u, 1 v) of that split, -1 none
    NK_SURFACE* srf;       // the whole surface, borrowed
    NK_SNODE* snode;       // the span the piece belongs to
    NK_SURFACE* patch;
    NK_SURFACE* hpatch;
};
// Depth limit of a leaf pair: 2 x the largest degree (5 for a procedural
// surface) + 1 when either surface is rational.
int nk_xss_link_limit(NK_SURFACE* srfA, NK_SURFACE* srfB);
// Closes one (sub)pair recursively; status 0 closed, 1 a half stayed open
// (its points went to the loose ring), 2 no split found, 6 depth limit.
void nk_xss_link_pair(int depth, int limit, NK_XSS_WORK* work, NK_XSS_HEADER* hdr,
                      NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, NK_XSS_PT** pts, double tol,
                      NK_XSS_CELL** cells, NK_XSS_PSEG** pseg0, NK_XSS_SPAIR* spair, int* tagc,
                      int* status, int* err);
void nk_xss_subp_init(NK_SURFACE* srf, NK_SNODE* snode, NK_XSS_SUBP* ctx);
void nk_xss_subp_free(NK_XSS_SUBP* ctx);
// Cuts ctxA (which 0) or ctxB (which 1) at t in u (dir 0) or v (dir 1);
// routine 5880 error 1 when t is not inside the span by 1e-10.
void nk_xss_subp_split(int which, int dir, double t, NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB,
                       NK_XSS_SUBP* half1, NK_XSS_SUBP* half2, int* err);
// Shares the ring out: below t - 1e-10 to lo, above t + 1e-10 to hi, on
// the cut to lo with a copy to hi. Routine 5878 error 1 / 2 for a bad
// surface / direction selector.
void nk_xss_pts_split(int which, int dir, double t, NK_XSS_PT** pts, NK_XSS_PT** lo,
                      NK_XSS_PT** hi, int* err);
// New points and contacts on the cut line.
void nk_xss_cut_points(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, int which, int dir, double t,
                       NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, NK_XSS_SUBP* half1,
                       NK_XSS_SUBP* half2, NK_XSS_PT** lo, NK_XSS_PT** hi, NK_XSS_CELL** cells,
                       NK_XSS_SPAIR* spair, int* tagc, double tol, int* err);
NK_XSS_PT* nk_xss_pt_copy(const NK_XSS_PT* pt);  // a ring of one, or NULL
void nk_xss_pt_copy_to(const NK_XSS_PT* src, NK_XSS_PT* dst);
// Moves the points without a span pair from *ring to the end of *out.
void nk_xss_pts_unowned(NK_XSS_PT** ring, NK_XSS_PT** out);

// ---- nk_xss_split: split position choice for a leaf pair ----------------------
// 0 no cut, 1 a cut (which 0 A / 1 B, dir 0 u / 1 v, at t), 2 a cut
// through a loop-centre cell.
int nk_xss_split_choice(NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, NK_XSS_SPAIR* spair,
                        NK_XSS_PT** pts, int* which, int* dir, double* t, int* err);
void nk_xss_split_dir(int s, NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, NK_XSS_PT** pts,
                      NK_XSS_SPAIR* spair, int np, int nc, int ns, int* dir, double* score,
                      double* t);
void nk_xss_split_along(int s, NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, NK_XSS_PT** pts,
                        NK_XSS_SPAIR* spair, int dir, double* score, double* t);
NK_XSS_CELL* nk_xss_best_cell(NK_XSS_SPAIR* spair, NK_XSS_PT* pts, NK_SURFACE* patchA,
                              NK_SURFACE* patchB, int* which, int* dir, double* score,
                              int* err);
int nk_xss_cell_cut_score(NK_XSS_CELL* cell, NK_XSS_SPAIR* spair, NK_XSS_PT* pts,
                          NK_SURFACE* patchA, NK_SURFACE* patchB, int* which, int* dir,
                          double* score);
int nk_xss_loop_centre(NK_SURFACE* patchA, NK_SURFACE* patchB, NK_XSS_CELL* cell);
int nk_xss_cut_clear(int onB, int alongV, double t, NK_XSS_PT* pts, NK_XSS_SPAIR* spair,
                     NK_SURFACE* patchA, NK_SURFACE* patchB);
void nk_xss_pair_counts(NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, NK_XSS_PT** pts,
                        NK_XSS_SPAIR* spair, int* np, int* nc, int* ns);
int nk_xss_bseg_in(const NK_XSS_BSEG* seg, NK_SURFACE* patchA, NK_SURFACE* patchB);
double nk_xss_cell_coord(const NK_XSS_CELL* cell, int s, int dir);
void nk_minmax(int n, const double* x, double* min, double* max);
// Point at t of the cubic Hermite curve (P0, T0) to (P1, T1), n coordinates.
void nk_herm2_at(int n, double t, const double* P0, const double* T0, const double* P1,
                 const double* T1, double* out);
// The parameter rectangle [lo, hi] of a one-span piece.
void nk_xss_patch_rect(const NK_SURFACE* patch, double* lo, double* hi);

// ---- nk_xss_close: closing the points of a span pair --------------------------
// Non-zero when the piece pair is resolved, 0 when it must be split.
int nk_xss_close_pair(int depth, int maxdepth, NK_XSS_WORK* work, NK_XSS_SUBP* pieceA,
                      NK_XSS_SUBP* pieceB, NK_XSS_PT** pts, double tol, NK_XSS_SPAIR* spair,
                      NK_XSS_PSEG** pseg0, void* aux, int* err);
int nk_xss_link2(NK_XSS_WORK* work, int strict, NK_XSS_SUBP* pieceA, NK_XSS_SUBP* pieceB,
                 NK_XSS_PT** pts, NK_XSS_PSEG** pseg0, int* err);
int nk_xss_match_n(int n, int strict, NK_XSS_WORK* work, NK_XSS_SPAIR* spair,
                   NK_XSS_SUBP* pieceA, NK_XSS_SUBP* pieceB, NK_XSS_PT** pts, double tol,
                   NK_XSS_PSEG** pseg0, void* aux, int* err);
// Boundary segments per side of one span, with the extreme ones.
struct NK_XSS_SIDESEGS {
    int32_t cnt[4];
    NK_XSS_BSEG* lo[4];
    NK_XSS_BSEG* hi[4];
};
void nk_xss_side_segs(NK_XSS_BSEG* segs, NK_XSS_SIDESEGS* onA, NK_XSS_SIDESEGS* onB);
double nk_xss_bseg_param(const NK_XSS_BSEG* seg, int onB, int vflag);
NK_XSS_PT* nk_xss_seg_partner(NK_XSS_WORK* work, NK_XSS_PT* pt, NK_SURFACE* patchA,
                              NK_SURFACE* patchB, NK_XSS_SPAIR* spair);
NK_XSS_PT* nk_xss_cell_partner(NK_XSS_WORK* work, NK_XSS_PT* pt, NK_SURFACE* patchA,
                               NK_SURFACE* patchB, NK_XSS_SPAIR* spair);
NK_XSS_PT* nk_xss_pt_partner(NK_XSS_PT* pt, NK_XSS_PT* ring);
// 0 with the cosines of a.T and b.T with the unit chord and of a.T with
// b.T; 1, 2 or 3 when a.T, b.T or the chord is degenerate.
int nk_xss_chord_test(NK_XSS_PT* a, NK_XSS_PT* b, double* c1, double* c2, double* c3);
int nk_xss_iso_pair(NK_SURFACE* patchA, NK_SURFACE* patchB, NK_XSS_PT* a, NK_XSS_PT* b, int* qA,
                    int* qB, int* err);
int nk_xss_iso_test(NK_SURFACE* patchA, NK_SURFACE* patchB, NK_XSS_PT* a, NK_XSS_PT* b, int onB,
                    int q, int* err);
void nk_xss_pt_set_dom(NK_XSS_PT* pt, int onB, int q);

// ---- nk_xss_join: joining loose points and ordering the chains ----------------
void nk_xss_join_loose(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, int* err);
void nk_xss_pts_link2(NK_XSS_PT** ringP, NK_XSS_PT** ringQ, NK_XSS_PT* P, NK_XSS_PT* Q);
void nk_xss_pts_rehome(NK_XSS_PT* P, NK_XSS_PT* Q, NK_XSS_WORK* work, int* err);
void nk_xss_psegs_order(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, int* err);
void nk_xss_pseg_sides(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PSEG* pseg, int* sideA,
                       int* sideB, int* err);
void nk_xss_step_side(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_XSS_PT* P, NK_XSS_PT* Q,
                      int* sideA, int* sideB, int* err);
void nk_xss_pseg_to_seam(NK_XSS_WORK* work, NK_XSS_PSEG* pseg, int onB, int side);
void nk_xss_pseg_merge(NK_XSS_PSEG* pseg, NK_XSS_PSEG** bucket);
int nk_xss_pseg_meets(const NK_XSS_PSEG* c1, const NK_XSS_PSEG* c2);
// One record out of a ring (it becomes a ring of one), one appended.
void nk_ring_unlink1(void* item, void* ring);
void nk_ring_add1(void* item, void* ring);

// ---- nk_xss.cpp: the general passes shared by the intersection drivers ------------
// Trees, subdivision, inner and side tracing, linking, fitting and the
// rescue of boundary points on one work record into hdr: 1 when all ran,
// 0 when a stage failed (*err) or found no overlapping patches.
int nk_xss_passes(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, double tol, NK_MMBOX* box, int fit,
                  int* tagc, int* err);

// ---- nk_xss_trace.cpp: span utilities and the boundary tracing pass ----------------
// The first span along domain side `side` (0..3) of srf; the walk goes on
// with nk_snode_next_knot in u for sides 0 and 2, in v for 1 and 3.
NK_SNODE* nk_xss_dom_side_first(NK_SURFACE* srf, int side);
// Midpoint of side `side` and corner `corner` of a span (numbering of the
// tracing passes).
void nk_snode_side_mid(const NK_SNODE* snode, int side, double* u, double* v);
void nk_snode_corner_uv(const NK_SNODE* snode, int corner, double* u, double* v);
// Corner (0..3) or side (0..3) of the span at which (u, v) lies within
// 10 x 2^-52; -1 for the answer not given (both -1 inside).
void nk_snode_pt_where(const NK_SNODE* snode, double u, double v, int* corner, int* side);
// The spans meeting at the point (spans[0], us[0], vs[0]) given, across
// closed seams, each with the point's parameters in it: 1 .. 4.
int nk_snode_nbrs(NK_SURFACE* srf, NK_SNODE** spans, double* us, double* vs);
// A boundary segment at the end of spair's ring (NULL for no pair or no
// memory); dist and the pole flags are computed.
NK_XSS_BSEG* nk_xss_bseg_add(NK_XSS_WORK* work, int tag, const double* PA, const double* PB,
                             const double* uvA, const double* uvB, int cornerA, int sideA,
                             int cornerB, int sideB, int kind, NK_XSS_SPAIR* spair);
// A special point recorded in every span pair it touches: at poles of both
// surfaces, of one, or around the point on both.
void nk_xss_bsegs_poles(NK_XSS_WORK* work, const double* PA, const double* PB, const int* polesA,
                        const int* polesB, int tag);
void nk_xss_bsegs_pole_a(NK_XSS_WORK* work, const double* PA, const double* PB, NK_SNODE* snodeB,
                         const double* uvB, const int* polesA, int kind, int tag);
void nk_xss_bsegs_pole_b(NK_XSS_WORK* work, const double* PA, const double* PB, NK_SNODE* snodeA,
                         const double* uvA, const int* polesB, int kind, int tag);
void nk_xss_bsegs_spans(NK_XSS_WORK* work, const double* PA, const double* PB, NK_SNODE* snodeA,
                        NK_SNODE* snodeB, const double* uvA, const double* uvB, int kind, int tag);
void nk_xss_bnd_segs(NK_XSS_WORK* work, const NK_XSS_XREF* xref, int tag);
// The side crossings of class `kind` on one side of a leaf pair not yet
// known as segments or contacts: each under a new tag.
void nk_xss_bnd_kind_side(NK_XSS_WORK* work, int* tagc, int onA, int side, int kind,
                          NK_XSS_SPAIR* spair, NK_XSS_TNODE* leaf, NK_XSS_PAIR* tpair);
void nk_xss_bnd_kinds_a(NK_XSS_WORK* work, int* tagc);
void nk_xss_bnd_kinds_b(NK_XSS_WORK* work, int* tagc);
// Points of one side crossing: at a recorded special point loose start
// points (or codes promoted), else one point per span pair beside the side.
void nk_xss_bnd_start(NK_XSS_WORK* work, NK_XSS_SPAIR* spair, const NK_XSS_XREF* xref, int* tagc,
                      int* err);
void nk_xss_bnd_starts_a(NK_XSS_WORK* work, int* tagc, int* err);
void nk_xss_bnd_starts_b(NK_XSS_WORK* work, int* tagc, int* err);
// ---- nk_xss_inner.cpp: the inner tracing pass ---------------------------------------
// Makes work's classification when missing: kind 0 for pairs of analytic
// kinds the closed-form contact finder handles, else -1.
void nk_xss_pclass_set(NK_XSS_WORK* work);
// 1 when the boxA of both cells or their boxB overlap within 1e-10.
int nk_xss_cell_overlap(NK_XSS_CELL* a, NK_XSS_CELL* b);
// 1 when a cell of ring (other than cell) overlaps it or has both points
// within eps of its points.
int nk_xss_cell_known(NK_XSS_CELL* cell, NK_XSS_CELL* ring, double eps);
// 0 both parameter boxes off the spans' rectangles, 2 A's only, 1 B's
// only; both on: 4 strictly inside both, else 3.
int nk_xss_cell_where(NK_XSS_CELL* cell, NK_SNODE* nodeA, NK_SNODE* nodeB);
// Four start points +dir1, -dir1 (code +2), +dir2, -dir2 (code -2) at a
// branch point; NULL with *err for a direction that is not made unit.
NK_XSS_PT* nk_xss_branch_starts(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_DRV_NODE* gridA,
                                NK_DRV_NODE* gridB, const double* uvA, const double* uvB,
                                const double* dir1, const double* dir2, int tag, int* err);
// 0 not a contact to record, 1 isolated tangent point, 2 branch point
// (*starts the four start points). out is set to NULL. At a pole the
// surface is judged by its limit normal and its curvatures there; a contact
// with branches at a pole gives 0 (its branches leave from the pole sides).
int nk_xss_tan_point(NK_XSS_WORK* work, NK_XSS_CELL* cell, NK_XSS_PT** starts, void** out,
                     int* err);
// The spans of the cell's points and where the points lie in them (0
// corner, 1 side, 2 inside or in a leaf that meets nothing); uvA1 / uvB1
// set at a corner or side.
void nk_xss_cell_locate(NK_XSS_WORK* work, NK_XSS_CELL* c, NK_SNODE** snodeA, NK_SNODE** snodeB,
                        int* codeA, int* codeB);
// Copies of the cell in every span pair around its points.
void nk_xss_cell_spread(NK_XSS_WORK* work, NK_XSS_CELL* c);
void nk_xss_spread_spans(NK_XSS_WORK* work, NK_XSS_CELL* c, NK_SNODE* snodeA, NK_SNODE* snodeB);
void nk_xss_spread_poles(NK_XSS_WORK* work, NK_XSS_CELL* c, const int* polesA, const int* polesB);
void nk_xss_spread_pole_a(NK_XSS_WORK* work, NK_XSS_CELL* c, NK_SNODE* snodeB, const int* polesA);
void nk_xss_spread_pole_b(NK_XSS_WORK* work, NK_XSS_CELL* c, NK_SNODE* snodeA, const int* polesB);
// The new cells of one span pair: reference points, branch starts,
// spreading.
void nk_xss_inner_pair(NK_XSS_CELL* cells, NK_XSS_SPAIR* spair, NK_XSS_WORK* work,
                       NK_XSS_HEADER* hdr, double eps, int* err);
// ---- nk_xss_polept.cpp: pole points and seam re-parametrisation ---------------------
struct NK_XSS_SEG;
// Start points (code -2 entering, +2 leaving) of the branches leaving a
// pole side of X (A when onA) at Y's point uvY; NULL for none.
NK_XSS_PT* nk_xss_pole_pts(int onA, NK_SURFACE* srfA, NK_SURFACE* srfB, NK_SNODE* snodeY,
                           int sideX, const double* uvY, NK_XSS_SPAIR* spair, int tag);
// The same where pole side sideA of A meets pole side sideB of B.
NK_XSS_PT* nk_xss_pole2_pts(NK_SURFACE* srfA, NK_SURFACE* srfB, int sideA, int sideB,
                            NK_XSS_SPAIR* spair, int tag);
// 1 when pt already stands for the branch record (onA 2: two poles).
int nk_xss_seg_known(const NK_XSS_SEG* seg, const NK_XSS_PT* pt, int onA);
// 1 when (u, v) lies in the rectangle of the patch at node0 within d.
int nk_q_uv_in_patch(double u, double v, const NK_SNODE* node0, double d);
// Sets the point's span pair and re-expresses it in the two patches
// (across seams, at poles): 1 done, 0 not placeable.
int nk_xss_pt_to_spair(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_SURFACE* patchA,
                       NK_SURFACE* patchB, NK_XSS_PT* pt, NK_XSS_SPAIR* spair, double tol,
                       int* err);
// ---- nk_xss_cnorm.cpp: contacts of a span pair of free-form surfaces ----------------
// Critical point of two patches from (uvA, uvB), updated in place: the step
// count, maxit when not converged, -1 stuck on the domain, -2 no start.
int nk_xss_crit_iter(NK_SURFACE* patchA, double* uvA, NK_SURFACE* patchB, double* uvB,
                     double ptol, double ktol, int maxit);
// The line P + s D against the bound surface from its (u, v), at most 16
// Newton steps: the step count, -1 D parallel to the tangent plane, -2 a
// singular step, 0 not converged.
int nk_ray_srf_iter(NK_SRFD* rec, const double* P, const double* D, double tol);
// Seeds from the extremes of C's control net above the plane patch E
// (point P, unit normal N), entry 0 the centres: the count.
int nk_xss_pln_extrema(NK_SURFACE* C, NK_SURFACE* E, const double* P, const double* N, double* u,
                       double* v, double* up, double* vp, int* err);
// Seeds of a patch pair (arrays of 1024): the count, 0 on err.
int nk_xss_pln_seeds(NK_SURFACE* patchA, NK_SURFACE* patchB, double* uA, double* vA, double* uB,
                     double* vB, int* err);
// 1 when the patches can have parallel normals, 0 not, -1 on err.
int nk_xss_cnorm_possible(NK_XSS_PATCH* cacheA, NK_XSS_PATCH* cacheB, int* err);
// Runs the critical-point iteration from a seed: 1 when a new cell was
// appended to *cells.
int nk_xss_cnorm_pt(NK_SURFACE* patchA, NK_SURFACE* patchB, const double* uvA, const double* uvB,
                    NK_XSS_CELL** cells, int* tagc);
// Seed parameters of a side crossing: on its side's span and on the other.
void nk_xss_csxd_uv2(NK_SNODE* snodeA, NK_SNODE* snodeB, int onB, int side, const NK_CSXD* csxd,
                     double* uvA, double* uvB);
// The side crossings of the pair's A leaf (onB 0) or B leaf against the
// other leaf, from the leaf across the side when it owns it; NULL none.
NK_CSXD* nk_xss_side_csxds(NK_XSS_WORK* work, NK_XSS_SPAIR* spair, int onB, int side,
                           NK_XSS_TNODE* leaf);
int nk_xss_cnorm_side(NK_SURFACE* patchA, NK_SURFACE* patchB, NK_SNODE* snodeA, NK_SNODE* snodeB,
                      NK_CSXD* csxd0, int onB, int side, NK_XSS_CELL** cells, int* tagc);
// The contacts of one span pair as a new ring *cells: the count (0 on err).
int nk_xss_cnorm_pair(NK_XSS_WORK* work, NK_XSS_SPAIR* spair, NK_XSS_CELL** cells, int* tagc,
                      int* err);
// ---- nk_cnor_spec.cpp: circle solvers of the torus pairs ----------------------------
// Points X of the circle (centre p, unit axis q, radius R) and F of the line
// (r0, unit s) on a common normal: the count (at most 20), pairs in X, F.
int nk_cnor_circ_line(const double* p, const double* q, double R, const double* r0,
                      const double* s, double* X, double* F);
// Points of two circles (centre, unit axis, radius) on a common normal:
// the count, at most 20 pairs written to Q1, Q2 (3 doubles each).
int nk_cnor_circ_circ(const double* p, const double* q, double a, const double* r0,
                      const double* s, double b, double* Q1, double* Q2, int* err);

// ---- nk_srfd.cpp: splines in plane parameters, the pedge fit wrapper ----------
// A new 2-D spline with bs's degree, knots and weights whose control points
// are the plane parameters (nk_pln_pt_uv on f's surface and axes; f's P and
// uv unused) of bs's; NULL when err is set or bs is not a 3-D spline.
NK_SPLINE* nk_bs_to_plane_uv(NK_SPLINE* bs, const NK_PLN_FRAME* f, int* err);
// The parameter curve on srf of bs over its whole domain, fitted from 8
// samples within tol into *out: 1 made, -1 not.
int nk_pedge_fit(NK_SPLINE* bs, NK_SURFACE* srf, double tol, NK_SPLINE** out);

// Solvers of the cone pairs, in the cone's axis frame (apex at the origin,
// axis z, k = cot of the half angle):
// spine points X of the unit circle (centre c, unit axis w) whose cone
// normal lines meet the circle square, with the tangents T: the count (at
// most 16, 3 doubles each);
int nk_cnor_circ_cne(const double* c, const double* w, double k, double* X, double* T);
// the points X = p + s w of a line (0, 1 or 2) for the cylinder pair;
int nk_cnor_line_cne(const double* p, const double* w, double k, double* X);
// the points J = w + s v of the second cone's axis (0, 1 or 2) for sign sg;
int nk_cnor_axis_cne(const double* w, const double* v, double k1, double k2, double* J, int sg);
// four unit directions square to w with z component s, s, -s, -s (0 when w
// is nearly along z);
int nk_pqd_dirs_perp(const double* w, double s, double* D);
// up to four unit directions d with d . z = +-s1 and d . v = -t / sqrt(1 + t^2):
// 0, 2 or 4 (0 and *err set on a null vector).
int nk_pqd_dirs2(const double* v, double s1, double t, double* D, int* err);

// ---- nk_zero_res.cpp: zero sets of scalar functions on a surface, resolved -------
// The function record a zero-set run keeps in its header's srfA: a builder
// of scalar Bezier patches of F from the surface's span patches, and its
// data (the caller's).
struct NK_ZERO_FUNC {
    NK_SURFACE* (*fn)(NK_SURFACE* patch, void* data);
    void* data;
};
// A new point record (a ring of one): node word, P, T, (u, v) and the
// parameter direction in its first group, code; every other field 0.
NK_XSS_PT* nk_bld_xss_pt(NK_SNODE* node, const double* P, const double* T, const double* uv,
                         const double* duv, int code);
// The run on xss (srfA the NK_ZERO_FUNC, srfB the rational homogeneous
// surface; one run at a time): the span grid with F's patches and the
// boundary roots (each pair a new chain at the head of pseg0); the cells
// resolved and the roots linked into chains along the zero set (-1 when a
// cell met a root on none of its sides: that cell makes no link); the
// grid freed (chains stay in pseg0). nk_zero_fpatch_eval: F, Fu, Fv of the
// top-level cell numbered tag (the tag of an entry record) at (u, v): 1, 0
// outside it or without one. nk_zero_fpatch_clamp: (u, v) moved into that
// cell's parameter rectangle; 0 (nothing moved) without one.
int nk_zero_cells_init(NK_XSS_HEADER* xss);
int nk_zero_resolve(NK_XSS_HEADER* xss);
void nk_zero_cells_free();
int nk_zero_fpatch_eval(int tag, double u, double v, double* F);
int nk_zero_fpatch_clamp(int tag, double* uv);

// ---- nk_zero_fit.cpp: zero-set chains fitted as rational cubic curves -------------
// One piece being fitted: its ends, middle point and parameters.
struct NK_ZERO_SEG {
    double P0[3], T0[3], uv0[2], duv0[2];
    double P1[3], T1[3], uv1[2], duv1[2];
    double S[3], TS[3], uvS[2], duvS[2];
    double t0, tm, t1;
};
// A piece fitted with its parameter curve: the piece, its kinds in model
// space (1 straight, 2 conic, 3 skew end tangent lines, 0 undecided) and
// in parameter space (1 straight, 2 convex arc, 0 neither), and the inner
// control points and weights of its rational cubic.
struct NK_ZERO_FSEG {
    NK_ZERO_SEG g;
    int32_t kind, pkind;
    double C0[3], C1[3];
    double w0, w1;
};
// Where a piece is evaluated: the function patch of its cell (tag) and the
// surface.
struct NK_ZERO_DRECS {
    NK_SURFACE* srf;
    int32_t tag;
};
// Every chain of pseg0 (from the head) fitted as a 3-D curve appended to
// cseg0 (cleared first): the number of curves; stops at *err.
int nk_zero_fit_branches(NK_XSS_HEADER* xss, int refine, int* err);
NK_CURVE* nk_zero_chain_crv(NK_XSS_HEADER* xss, double ftol, NK_XSS_PSEG* chain, int refine,
                            int* err);
// One piece from entry s to exit e on the function patch tag (NULL when
// none); refinement halves pieces down to depth 160 (nk_zero_seg_refine
// answers 0 past it).
NK_SPLINE* nk_zero_piece_fit(NK_SURFACE* srf, int tag, NK_XSS_PT* s, NK_XSS_PT* e, double ftol,
                             int refine, int* err);
// A piece from s to e along which the zero set runs on two sides of its
// cell and turns at their corner, where two zero lines cross (no single
// arc fits it): m0 ends the part along s's side at the corner and m1
// starts the part along e's side there; keep[k] is 0 for a part that lies
// along the high end of a seam (the cells along the low end give it).
// 1, or 0 when the piece is not of that shape.
int nk_zero_corner_split(NK_SURFACE* srf, const NK_XSS_PT* s, const NK_XSS_PT* e, NK_XSS_PT* m0,
                         NK_XSS_PT* m1, int* keep);
int nk_zero_seg_refine(NK_SURFACE* srf, int tag, int depth, NK_SPLINE* bs, NK_ZERO_SEG* seg,
                       double ftol, int* err);
// The two halves of a piece at its middle point; their middle parameters
// halfway.
void nk_zero_seg_halve(const NK_ZERO_SEG* seg, NK_ZERO_SEG* h1, NK_ZERO_SEG* h2);
// Keeps the piece of bs starting at bs->node (1) when the spline passes
// within ftol of the middle points of seg and of both halves, else splits
// it into the halves' two pieces (0); -1 when a middle point is not found.
int nk_zero_seg_try2(NK_SURFACE* srf, int tag, NK_SPLINE* bs, NK_ZERO_SEG* seg, NK_ZERO_SEG* h1,
                     NK_ZERO_SEG* h2, double ftol, int* err);
// The middle point of seg on F = 0 (P, tangent, (u, v), direction, tm): 1,
// 0 not found in four tries (their fractions s in tried when given) or a
// null direction (7626/1 to the error hook). Successive searches lean to
// the end and to the start in turn; nk_zero_fit_reset starts a run.
int nk_zero_mid_pt(NK_SURFACE* srf, int tag, NK_ZERO_SEG* seg, double* tried, int* err);
void nk_zero_fit_reset();
// uv moved along the unit direction d onto F = 0 within tol: the round
// that met it (1 when uv lay on it), 0 in none of 17 or off the patch.
int nk_zero_project(int tag, double* uv, const double* d, double tol);

// ---- nk_half_tube.cpp: offset of a curve on a face -----------------------------
// The offset of crv3d (on the face; pcrv the same curve in the surface's
// parameter space) within the face by dist: side mode 0 (the side of N x T,
// N the face's normal, T the curve's tangent) or 1, or from the pick point
// for mode 2 (the pick's distance too when dist is not positive). The
// joined 3-D curve of the pieces inside the face, or NULL with *none 1; the
// intersection's error word into *err.
NK_CURVE* nk_face_crv_offset(NK_FACE* face, NK_CURVE* crv3d, NK_CURVE* pcrv, int mode,
                             const double* pick, double dist, double tol_a, double tol_b,
                             int* none, int* err);

// ---- nk_half_tube.cpp: the half-tube surface -----------------------------------
// A procedural surface swept by a circular arc of radius r (or law(u)) around
// a base lying on srf: the curve crv in srf's parameter space, or with crv
// NULL the domain side `side` (0 v = vmin, 1 u = umax, 2 v = vmax, 3 u = umin);
// the arc runs from angle a0 to a1, measured from the surface's in-plane side
// direction toward its normal. The arc takes two v spans from an angle of
// 3.142592653589793 on. srf must outlive the tube; crv and law are copied.
// NULL on failure (no curve and a side outside 0..3, a range not
// increasing).
NK_SURFACE* nk_half_tube(NK_SURFACE* srf, NK_SPLINE* crv, int side, NK_SPLINE* law, double r,
                         double a0, double a1);
// The tube's evaluation, box and free operations: derivative orders up to 3
// each way (1, 0 above or when a unit vector degenerates); the box of the
// iso-curves at the arc's ends widened by (1 - cos(half the angle)) r (0,
// 1 without the tube's record).
int nk_tube_eval(double u, double v, int du, int dv, NK_SURFACE* tube, double** D);
int nk_tube_box(NK_SURFACE* tube, int span_only, NK_MMBOX* box);
void nk_tube_free(NK_PRC** rec);
// The surface's intersection with a half tube around a curve on it: the
// first curve segment's 3-D curve and surface parameter curve, one spline
// each, running and parametrised along the tube's base. 0 made, 1 not;
// *err from the intersection.
int nk_x_srf_tube(NK_SURFACE* srf, NK_SURFACE* tube, double eps, double ftol, NK_CURVE** crv3d,
                  NK_CURVE** pcrv, int* err, void* spare);
// Extends a curve lying on a face at one end (0 start, 1 end) to the face's
// boundary along the face's normal section through that end, replacing
// *crv (nk_half_tube.cpp): 0 joined; 2 the end is not inside the face
// (nothing to extend); 1 nothing joined. *crv is unchanged unless 0.
int nk_crv_ext_to_fbnd(NK_FACE* face, NK_CURVE** crv, int end, double tol_a, double tol_b,
                       void* data);

// ---- nk_half_tube.cpp: parameter curves fitted to 3-D curves -----------------------
// The parameter curve on srf of a 3-D curve lying on it (or, for a curve off
// it, of its nearest points), over the curve's domain, fitted within half
// tol (never below the distance tolerance); NULL when the fit fails.
NK_CURVE* nk_crv_fit_pcrv(NK_SURFACE* srf, NK_CURVE* crv, double tol);

// ---- nk_srf_unif_kn.cpp: uniform knot cells of a surface --------------------
// New uniform knot cells 0 (x mu), 1, ..., nu (x mu) along u (v); every
// node of a column (row) gets its column's (row's) cell. The old cells are
// the caller's. Returns the last cell.
NK_KNOT* nk_srf_unif_kn_u(NK_SURFACE* srf);
NK_KNOT* nk_srf_unif_kn_v(NK_SURFACE* srf);

// ---- nk_srf_ext.cpp: moving one end of a surface ----------------------------
// Moves one end of a surface to t, keeping the end span's polynomial
// (outward extends, inward shortens): 1, or 0 when t does not lie beyond
// the end span's other knot by 1e-10 (nothing changed).
int nk_srf_ext_u_start(NK_SURFACE* srf, double t);
int nk_srf_ext_u_end(NK_SURFACE* srf, double t);
int nk_srf_ext_v_start(NK_SURFACE* srf, double t);
int nk_srf_ext_v_end(NK_SURFACE* srf, double t);

// ---- nk_srf_ary.cpp: arrays of surfaces made compatible step by step --------
// Arrays of n rows of count surfaces (row j, column i; columns along u):
// step 1 .. 11 alone, or steps 1 .. min(-step, 11) in order stopping at the
// first error. 1 clamp, 2 common degrees (*err 201 above 31, 202 / 203 a
// raise failed), 3 common rationality, 4 / 5 consecutive u / v ranges,
// 6 / 7 merged u / v knots, 8 weights scaled to meet (*err 801 for a plain
// surface among rational ones), 9 shared edges averaged, 10 / 11 parameter
// lengths that carry the speed across each join (*err 1001 / 1101 for
// vanishing speeds). *err 1 for a bad array.
void nk_srf_ary_compat(NK_SURFACE*** rows, int count, int n, int step, int* err);
// Inserts srfA's interior u (v) knots with their multiplicities into srfB:
// the number inserted.
int nk_srf_add_kns_of_u(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol);
int nk_srf_add_kns_of(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol);
// Bilinear 3-D patch on [0, 1]^2: P00 at (0, 0), P01 at (0, 1), P10 at (1, 0).
NK_SURFACE* nk_srf_blin(const double* P00, const double* P01, const double* P10,
                        const double* P11);
