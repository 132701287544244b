// nk_xss_work.h: the surface-surface intersection: its work record, cells,
// span-pair registry and point chains, sub-patch box trees and oriented
// slabs, patch trees and leaf pairs, and its entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "kernel/spline/nk_spline_num.h"

struct NK_CAP_NODE; struct NK_PT_CRV_REC; struct NK_XSS_3D_HEADER; struct NK_XSS_CAND;
struct NK_XSS_HEADER;

// ===== work record, cells, span-pair registry, point chains ==================

struct NK_XSS_TNODE;
struct NK_XSS_CAND;
struct NK_XSS_SROW;
struct NK_CCXD; struct NK_CPOINT; struct NK_CSXD; struct NK_MMBOX; struct NK_PLY_DAT;
struct NK_SNODE; struct NK_SPLINE; struct NK_SURFACE; struct NK_XSS_PSEG; struct NK_XSS_PT;
struct NK_XSS_REFPT;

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
    long link_cuts;        // pieces the leaf pair being linked was cut into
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
// Both surfaces' periodic directions seen as closed while curves are
// fitted on them (the old forms kept in saved), and put back.
struct NK_XSS_FORMS {
    NK_SURFACE* srf[2];
    int32_t formu[2], formv[2];
};
void nk_xss_forms_close(NK_XSS_FORMS* saved, NK_SURFACE* srfA, NK_SURFACE* srfB);
void nk_xss_forms_restore(const NK_XSS_FORMS* saved);
// The 3-D curve of one traced chain, fitted run by run (check: every piece
// refined to ftol), cleaned onto a domain from 0; NULL for a chain of
// fewer than two points, any run refused (the curve would stop short of
// the chain's end or leave a gap), or an error.
NK_CURVE* nk_xss_branch_crv(NK_XSS_WORK* work, NK_XSS_PSEG* pseg, int check, double ftol,
                            int* err);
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
