// nk_xss.h: the general surface-surface intersection: its work record,
// patch subdivision trees with their leaf pairs and span caches, the
// span-pair registry with the intersection points and their chains,
// sub-patch box trees with oriented slabs, the curve-patch Newton solvers,
// and the point-on-curve and point-on-surface tests the stages share.
#pragma once
#include "kernel/nk.h"

// ===== point on a curve within a tolerance ===================================

// Result of a point-on-curve test: the nearer end of the spline (a hit when
// within the tolerance) and the nearest interior point (at any distance).
// Parameters are the spline's (a Bezier span keeps its spline's knots).
struct NK_PT_CRV_REC {
    int32_t end_hit;
    double t_end;
    double P_end[3];
    double d_end;
    int32_t near_hit;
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
// be 0): *ndirect exact hits (the first in *t) and *ncand parameters in
// cand (room for 3m + 1) where (C - P) . C' = 0. The candidate count.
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
    NK_XSS_CELL* cells;    // owned when kind is 1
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
// pointer to their head (NULL when empty).
// Appends ring r2 at the end of *ring: the address of the next word of
// r2's former last member (ring itself when *ring was empty).
template <class R>
R** nk_ring_join(R** ring, R* r2)
{
    if (!r2)
        return ring;
    if (!*ring) {
        *ring = r2;
        return ring;
    }
    R* last1 = (*ring)->prev;
    R* last2 = r2->prev;
    last1->next = r2;
    r2->prev = last1;
    last2->next = *ring;
    (*ring)->prev = last2;
    return &last2->next;
}
// Cuts the run a, a.next .. b out of *ring and closes it into a ring of its
// own; a head inside the run moves to the member after it. A run that is
// the whole ring stays as it is and the head becomes NULL.
template <class R>
void nk_ring_cut(R** ring, R* a, R* b)
{
    if (a->prev == b) {
        *ring = nullptr;
        return;
    }
    R* before = a->prev;
    R* after = b->next;
    bool head_in = false;
    for (R* r = a;; r = r->next) {
        if (r == *ring)
            head_in = true;
        if (r == b)
            break;
    }
    before->next = after;
    after->prev = before;
    a->prev = b;
    b->next = a;
    if (head_in)
        *ring = after;
}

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

// ===== foot point on a bi-polynomial patch ===================================

// Foot of P on the patch from the side results given (NULL: none); 1 when
// a foot within tol was found or a side result was passed.
int nk_pt_biply(const double* P, NK_XSS_PATCH* patch, double tol, NK_XSS_PSRES* res, int* err);
int nk_pt_biply_sides(const double* P, NK_XSS_PATCH* patch, double tol,
                      const NK_PT_CRV_REC* side0, const NK_PT_CRV_REC* side1,
                      const NK_PT_CRV_REC* side2, const NK_PT_CRV_REC* side3,
                      NK_XSS_PSRES* res, int* err);
// Stores side 0..3's point-on-curve result and knot value in res.
void nk_psres_side(const NK_PT_CRV_REC* side, const NK_SURFACE* patch, int which,
                   NK_XSS_PSRES* res);
// Newton for the foot of P on a patch cache from uv: 1 converged, 2 ran out
// of iterations, 0 failed or left the patch, -1 not a foot point.
int nk_biply_newton(NK_XSS_PATCH* patch, const double* P, double* uv, double* Q, double* dist);
int nk_biply_search(NK_XSS_PATCH* patch, const double* P, double tol, double* uv, double* Q,
                    double* dist, int* err);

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
