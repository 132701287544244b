// nk_fit_edge.h: the missing curve of a trimmed edge fitted by the toolkit's
// cubic fitter: the parameter curve of a 3-D curve on a surface and the 3-D
// curve of a parameter curve. The one header of src/nk the kernel includes.
#pragma once

struct NK_SPLINE;
struct NK_SURFACE;

// The 2-D parameter curve on srf (a surface, or a face's surface) of the
// piece t0 .. t1 (clamped to the domain) of a 3-D curve lying on it; uv0 /
// duv0 and uv1 / duv1 (NULL: found) fix the parameter point and unit
// parameter direction at the ends. nsamples is the fitter's depth limit.
// On a plane whose parameters are affine in space the curve's exact image
// (rational where the curve is); elsewhere cubic spans that follow the
// curve within tol in its own parameter, or, where that cannot be had (a
// pole), in shape. The fitter's code (0 fitted within tol; *bs may be set
// with another code, or be the straight segment when the fitter produced
// nothing), -1 on bad input. *bs runs over [t0, t1].
int nk_fit_pedge(void* srf, void* crv, double t0, const double* uv0, const double* duv0,
                 double t1, const double* uv1, const double* duv1, double tol, int nsamples,
                 NK_SPLINE** bs);
// The 3-D curve of the piece t0 .. t1 of a parameter curve on srf (t0, t1
// inside its domain, else -1), with optional end points and unit tangents;
// exact on a plane with affine parameters (given end points must agree).
int nk_fit_edge(void* pcrv, NK_SURFACE* srf, double t0, const double* P0, const double* T0,
                double t1, const double* P1, const double* T1, double tol, int nsamples,
                NK_SPLINE** crv);
