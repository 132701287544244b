// nk_zero_curves.h: zero sets of scalar functions on a surface, resolved and
// fitted as curves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "kernel/spline/nk_spline_num.h"

struct NK_CURVE; struct NK_SNODE; struct NK_SPLINE; struct NK_SURFACE; struct NK_XSS_HEADER;
struct NK_XSS_PSEG; struct NK_XSS_PT;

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
// (Then polished onto the curve by further Newton steps while |F| falls.)
int nk_zero_project(int tag, double* uv, const double* d, double tol);
// Points of the zero curve that cut a piece from s to e (one its fitting
// cannot take whole: it turns too far inside its cell) into parts: the
// curve followed across the cell from s to e and cut where it has turned
// by 60 degrees, or at its middle. Copies of s moved to the cuts, in
// order, in mids; their count (1 to max), 0 when the curve could not be
// followed to e.
int nk_zero_piece_split(NK_SURFACE* srf, const NK_XSS_PT* s, const NK_XSS_PT* e, NK_XSS_PT* mids,
                        int max);
// 1 for a piece from s to e of no length (the same point at both ends):
// it has nothing to fit and is left out.
int nk_zero_piece_empty(const NK_XSS_PT* s, const NK_XSS_PT* e);
// Pieces of a chain that could not be fitted within the tolerance (their
// curve has a gap there), counted over the fittings since the last reset;
// the drivers reset it when a zero-set run starts.
void nk_zero_lost_reset();
void nk_zero_lost_note();
int nk_zero_lost_count();
