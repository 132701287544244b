// nk_zero_trace.h: zero sets of scalar functions on surfaces, traced and
// turned into curves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_CURVE; struct NK_SPLINE; struct NK_SURFACE; struct NK_XSS_3D_HEADER;
struct NK_XSS_HEADER; struct NK_XSS_PSEG; struct NK_XSS_PT;

// ===== zero sets of scalar functions on surfaces =============================

// A function builder: from a one-span Bezier patch (3-D; rational patches
// homogeneous) a new scalar patch (dim 1, not rational, on [0, 1] x [0, 1])
// whose zero set is the wanted curve on the patch; NULL on failure. The
// tracer owns what it is given back.
typedef NK_SURFACE* (*NK_ZERO_FN)(NK_SURFACE* patch, void* data);
// Data of the builders (the caller's).
struct NK_ZERO_PLANE {
    double P[3];  // a point of the plane
    double N[3];  // its normal
};
struct NK_ZERO_SILHOUETTE {
    double V[3];  // the view direction (w 0) or the eye point (w 1)
    double w;
};
struct NK_ZERO_ISOCLINE {
    const double* a;  // two directions (3 doubles each, made unit)
    const double* b;
    const double* c;  // the constant
};

// Bernstein arithmetic on one-span patches; c is a patch's coordinate count,
// the weight included. nk_bez_dot: a new scalar patch of the dot products of
// the control points (c coordinates) with v. nk_bez_fill: every control
// point := v. nk_bez_diff_u (_v): the differences of neighbouring points
// along u (v) as a patch of degree max(m - 1, 1) (degree 1: both rows the
// one difference), S's dimension and rational flags. nk_bez_mul_add:
// R[ir] += x A[ia] B[ib] as a product of polynomials (an index at or past a
// patch's coordinate count stands for the constant 1); R's degrees must be
// the sums of A's and B's, else nothing. nk_bez_normal: the 3-D patch
// Su x Sv of differences (for a rational patch the cross product of the
// numerators of the rational partials, the weight times the normal).
NK_SURFACE* nk_bez_dot(NK_SURFACE* S, const double* v);
void nk_bez_fill(NK_SURFACE* S, const double* v);
NK_SURFACE* nk_bez_diff_u(NK_SURFACE* S);
NK_SURFACE* nk_bez_diff_v(NK_SURFACE* S);
void nk_bez_mul_add(NK_SURFACE* A, int ia, NK_SURFACE* B, int ib, double x, NK_SURFACE* R, int ir);
NK_SURFACE* nk_bez_normal(NK_SURFACE* S);

// Builders (NK_ZERO_FN). Isocline (NK_ZERO_ISOCLINE): 2 (N.A)(N.B) - (A.B +
// c) |N|^2 with A, B the unit directions; NULL for a zero direction.
// Silhouette (NK_ZERO_SILHOUETTE): vanishes where the normal is perpendicular
// to V - w S; for a plain patch viewed along V it is (Su x Sv) . V, else
// T . (w_S V - w X) with T the normal patch. Plane section (NK_ZERO_PLANE;
// any 3-D surface, its knots kept): N . X - N . P at each control point,
// N . Xw - (N . P) w for rational points.
NK_SURFACE* nk_zero_fn_isocline(NK_SURFACE* S, void* data);
NK_SURFACE* nk_zero_fn_silhouette(NK_SURFACE* S, void* data);
NK_SURFACE* nk_zero_plane(NK_SURFACE* srf, void* data);

// The zero-set tracers: the zero set of fn on the header's srfB, as curves
// added to the 3-D header's x_crvs, or as curve segments (3-D curve and
// parameter curve on srfB, cseg0) of the parameter-space header, which
// traces within eps and fits within ftol. Callers pass mode 1. 0, or the
// error code also left in *err.
int nk_zero_set_3d(NK_XSS_3D_HEADER* xss3d, NK_ZERO_FN fn, void* data, int mode, int* err);
int nk_zero_set_eps(NK_XSS_HEADER* xss, NK_ZERO_FN fn, void* data, int mode, int* err);

// ---- nk_zero_drv.cpp: the zero-set pipeline of nk_zero_set_3d ---------------------
// Cells, resolution and fitting of the zero set on hdr (srfA the
// NK_ZERO_FUNC, srfB the surface): curve segments in cseg0; *err.
int nk_zero_set_3d_run(NK_XSS_HEADER* hdr, int mode, int* err);
// nk_zero_set_eps's pipeline: cells, resolution, then each chain fitted as
// a 3-D curve with its parameter curve on srfB (pcrvA) in cseg0.
int nk_zero_set_eps_run(NK_XSS_HEADER* xss, int mode, int* err);

// ---- nk_zero_2crv.cpp: zero-set segments to curves and parameter curves ---------
struct NK_ZERO_FSEG; struct NK_ZERO_DRECS; struct NK_XSS_PSEG;
// Each parameter segment of xss (cseg0 cleared first) becomes a curve
// segment with its 3-D curve (crv) and its parameter curve on srfB (pcrvA,
// pcrvB NULL): the number made; stops at *err. mode 0 keeps each piece's
// first spans unrefined.
int nk_zero_psegs_to_csegs(NK_XSS_HEADER* xss, int mode, int* err);
// Both curves of one segment, piece by piece (a piece that cannot be fitted
// is left out): 1 when both were made, else 0 (the caller frees what came).
int nk_zero_pseg_curves(NK_XSS_HEADER* xss, double ftol, NK_XSS_PSEG* pseg, NK_CURVE** crv,
                        NK_CURVE** pcrv, int mode, int* err);
// The piece from s to the next point e: 1 with a 3-D rational cubic *bs and
// a 2-D rational quadratic *pbs on the same range, else 0 with neither. A
// piece of no length is left out.
int nk_zero_fit_piece(NK_SURFACE* srf, NK_XSS_PT* s, NK_XSS_PT* e, double ftol, int mode,
                      NK_SPLINE** bs, NK_SPLINE** pbs, int* err);
void nk_zero_seg_bind(NK_XSS_PT* s, NK_XSS_PT* e, NK_ZERO_FSEG* seg);
// The first spans of a piece (NULL when its shoulder is not found).
NK_SPLINE* nk_zero_fit_3d(NK_ZERO_DRECS* rec, NK_ZERO_FSEG* seg, double ftol, int* err);
NK_SPLINE* nk_zero_fit_2d(NK_ZERO_DRECS* rec, NK_ZERO_FSEG* seg, int* err);
// The shoulder point on the zero set across the piece at 1/2, 1/4, 1/8,
// 1/16 of its range (from pbs's current span when given, else from the
// Hermite arc of its ends): 1 found and stored, 0 not (4812/1 to the error
// hook for a null search direction).
int nk_zero_shoulder(NK_ZERO_DRECS* rec, NK_ZERO_FSEG* seg, NK_SPLINE* pbs, int* err);
// Halves the spans at bs's and pbs's current nodes until both pass the
// shoulders of their halves: 1 accepted, 0 not (or 17 levels deep), -1 a
// half's shoulder along pbs was not found.
int nk_zero_refine(int depth, NK_SPLINE* bs, int done3d, NK_SPLINE* pbs, int done2d,
                   NK_ZERO_DRECS* rec, double ftol, NK_ZERO_FSEG* seg, int* err);
void nk_zero_seg_halves(const NK_ZERO_FSEG* seg, NK_ZERO_FSEG* h1, NK_ZERO_FSEG* h2);
// One step on each curve: 1 accepted, 0 split at the shoulder, -1 failed.
int nk_zero_refine_3d(NK_SPLINE* bs, int kind, NK_ZERO_FSEG* h1, NK_ZERO_FSEG* h2,
                      NK_ZERO_DRECS* rec, double ftol, int* err);
int nk_zero_refine_2d(NK_SPLINE* pbs, int accepted3d, NK_ZERO_FSEG* h1, NK_ZERO_FSEG* h2,
                      NK_ZERO_DRECS* rec, double ftol, int* err);
