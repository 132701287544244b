// nk_xff_util.h: private to kernel/faceface: the crossing-point tables of
// the closed-form face pairs (see nk_xff_util.cpp). Tables grow as needed,
// so no count of crossings can overrun them.
#pragma once
#include "kernel/faceface/nk_ff_analytic.h"

#include <vector>

// Parameter curves are fitted well inside the pair's tolerance: the faces
// they trim are measured (areas, volumes) through them, and a fit at the
// boolean's tolerance shifts a trimmed sphere's area by parts in a thousand.
constexpr double kPcrvFitTol = 1e-7;

// Distinct points (3 doubles each) with their directions and vertex ids.
struct NK_FFX_PTAB {
    std::vector<double> P;
    std::vector<double> T;
    std::vector<int> ids;
};
// The first i < n with |P[i] - P[n]| <= 1e-6, else n (P holds n + 1 points).
int nk_pts_find(const std::vector<double>& P, int n);
// 1 when no earlier point lies within 1e-6 of point n.
int nk_pts_is_new(const std::vector<double>& P, int n);
// Appends the pair's record points not already in P, in ring order.
void nk_ffx_rec_pts(NK_FFSEG_ENTRY* pair, std::vector<double>* P);
// The pair's distinct record points with their directions (negated when the
// faces' flipnorm differ) and ids.
void nk_ffx_rec_table(NK_FFSEG_ENTRY* pair, NK_FFX_PTAB* tab);
// Ids of a piece's ends (evaluated at t0 and t1, tangents negated when t1 <
// t0): a listed point's id, else a new id ++*vid, added to the table.
void nk_ffx_cb_end_vids(double t0, double t1, NK_FFX_EVAL eval, void* data, NK_FFX_PTAB* tab,
                        int* vid, int* id0, int* id1);
// The planes holding a surface's knot isolines (isolines collapsed to a
// pole and those whose plane cannot be formed left out), in the order in
// which nk_circ_knot_pts crosses them: computed once, crossed by several
// circles.
struct NK_ISO_PLANE {
    int dir;  // 0: the isoline u = t, 1: v = t
    double t;
    double P[3], Pn[3];
};
struct NK_ISO_PLANES {
    NK_SURFACE* srf = nullptr;
    std::vector<NK_ISO_PLANE> pl;
    double range[2] = {0, 0};  // last minus first knot along u and v
};
void nk_iso_planes(NK_SURFACE* srf, NK_ISO_PLANES* out);
// nk_circ_knot_pts on a surface's precomputed knot planes.
void nk_circ_knot_pts_at(const NK_ISO_PLANES* planes, const double* C, const double* N, double r,
                         double tol, NK_CP_LIST* list, int* err);
// nk_ffx_circ_knots on precomputed knot planes (p2 may be NULL).
NK_CP_LIST* nk_ffx_circ_knots_at(const NK_ISO_PLANES* p1, const NK_ISO_PLANES* p2,
                                 const double* C, const double* N, double r, int* err);
// Face A of kind kindA against a plane face B (kinds 1 or 21) with both
// descriptions in *a and *b: 1; 0 for other kinds or when err is set.
int nk_ffx_pln_pair_ana(NK_FFSEG_ENTRY* pair, int kindA, NK_SRF_ANA** a, NK_SRF_ANA** b, int* err);
// The plane face B's parameter curve of E (see nk_ffx_pln_pcrv) and the
// edge pair of E, PA (tolerance tA) between s and e with sides 1, -1 on A;
// the curves are taken; memory failures set err.
void nk_ffx_pln_edge(NK_CURVE* E, NK_CURVE* PA, double tA, NK_FFSEGD* s, NK_FFSEGD* e,
                     NK_FFSEG_ENTRY* pair, int* vid, double ftol, NK_TEDL** ringA,
                     NK_TEDL** ringB, int* err);
// The point where the cone's ruling through P meets the plane: 1 with Q,
// 0 when the ruling runs parallel to the plane (within 10 x 2^-52).
struct NK_SRF_CNE; struct NK_SRF_PLN;
int nk_cne_pt_to_pln(const NK_SRF_CNE* cne, const NK_SRF_PLN* pln, const double* P, double* Q);
// The arc of a whole circle of face A's surface (an isocurve running in
// coordinate k) between the records' parameters, in the walk's direction,
// on [0, the larger parameter change]; NULL when none.
NK_CURVE* nk_ffx_circ_sub(const NK_FFSEGD* s, const NK_FFSEGD* e, int k, NK_CURVE* circle);
// The edge pair of a conic E on face A (a parameter line from s to e when
// line is set, else fitted) and the plane face B; E is taken.
void nk_ffx_conic_edge(NK_CURVE* E, int line, NK_FFSEGD* s, NK_FFSEGD* e, NK_FFSEG_ENTRY* pair,
                       int* vid, double ftol, NK_TEDL** ringA, NK_TEDL** ringB, int* err);
// Knot-line points of the pair: where the knot isolines of each surface
// meet the other, with their parameters on both (within 1e-7), kept when
// inside face A or face B (a point on a face's boundary is dropped, its
// crossing record carries it) and distinct by the summed squared
// distances of point and parameters (1e-12). The count; 0 with err set
// when a step fails.
int nk_ff_iso_pts(NK_SURFACE* srfA, NK_SURFACE* srfB, std::vector<double>* P,
                  std::vector<double>* uvA, std::vector<double>* uvB, NK_FFSEG_ENTRY* pair,
                  int* err);
// 1 when point n differs from every earlier one (see nk_ff_iso_pts).
int nk_ff_iso_pt_new(const std::vector<double>& P, const std::vector<double>& uvA,
                     const std::vector<double>& uvB, int n);
