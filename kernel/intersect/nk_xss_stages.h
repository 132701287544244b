// nk_xss_stages.h: the stages of the surface-surface intersection:
// subdivision, side crossings, branch directions, critical points, linking,
// splitting, closing, joining, tracing, poles and contacts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"

struct NK_CCXD; struct NK_CSXD; struct NK_DRV_NODE; struct NK_MMBOX; struct NK_PLY_DAT;
struct NK_PT_CRV_REC; struct NK_SNODE; struct NK_SPLINE; struct NK_SRFD; struct NK_SURFACE;
struct NK_XSS_BSEG; struct NK_XSS_CELL; struct NK_XSS_HEADER; struct NK_XSS_PAIR;
struct NK_XSS_PATCH; struct NK_XSS_PSEG; struct NK_XSS_PSRES; struct NK_XSS_PT;
struct NK_XSS_SPAIR; struct NK_XSS_TNODE; struct NK_XSS_WORK; struct NK_XSS_XREF;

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
// 1 when the surfaces (or patches) touch at the cell: within the distance
// tolerance of each other, and where it is a saddle of their height
// difference its branches pass within ten tolerances of it; else 0.
int nk_xss_cell_contact(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_XSS_CELL* cell);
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
// The passes up to the linking (the chains left unfitted in hdr's pseg0):
// 1 when all ran, 0 as above.
int nk_xss_trace_passes(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, double tol, NK_MMBOX* box,
                        int* tagc, int* err);

// ---- nk_xss_trace.cpp: span utilities and the boundary tracing pass ----------------
// The first span along domain side `side` (0..3) of srf; the walk goes on
// with nk_snode_next_knot in u for sides 0 and 2, in v for 1 and 3.
NK_SNODE* nk_xss_dom_side_first(NK_SURFACE* srf, int side);
// Calls fn on every span along domain side `side` of srf in that walk.
template <class F>
void nk_xss_each_side_span(NK_SURFACE* srf, int side, F fn)
{
    for (NK_SNODE* n = nk_xss_dom_side_first(srf, side); n;
         n = nk_snode_next_knot(srf, n, side == 0 || side == 2))
        fn(n);
}
// Calls fn(sa, i, sb, j) for every span sa along a side i of srfA flagged in
// polesA and every span sb along a side j of srfB flagged in polesB (a pole
// may lie on any side; sides without a flag are passed over).
template <class F>
void nk_xss_each_pole_span_pair(NK_SURFACE* srfA, NK_SURFACE* srfB, const int* polesA,
                                const int* polesB, F fn)
{
    for (int i = 0; i < 4; ++i) {
        if (!polesA[i])
            continue;
        for (int j = 0; j < 4; ++j) {
            if (!polesB[j])
                continue;
            nk_xss_each_side_span(srfA, i, [&](NK_SNODE* sa) {
                nk_xss_each_side_span(srfB, j, [&](NK_SNODE* sb) { fn(sa, i, sb, j); });
            });
        }
    }
}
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
// For every side i (0..3) flagged in poles and every span around the point
// uvY in span snodeY of Y (as nk_snode_nbrs gives them), calls
// fn(i, span, u, v) with the point's parameters in that span.
template <class F>
void nk_xss_each_pole_side_nbr(NK_SURFACE* Y, NK_SNODE* snodeY, const double* uvY,
                               const int* poles, F fn)
{
    NK_SNODE* spans[4] = {snodeY};
    double us[4] = {uvY[0]}, vs[4] = {uvY[1]};
    const int n = nk_snode_nbrs(Y, spans, us, vs);
    for (int i = 0; i < 4; ++i) {
        if (!poles[i])
            continue;
        for (int k = 0; k < n; ++k)
            fn(i, spans[k], us[k], vs[k]);
    }
}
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
