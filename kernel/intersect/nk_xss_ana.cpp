// nk_xss_ana: pairs of analytic surfaces ahead of the general surface
// intersection. Coincident pairs get their common region; the other pairs
// go to the closed form of their two kinds where one exists. Also the
// coincidence tests by kind that the face-face code shares.
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"

#include <algorithm>
#include <cmath>

static bool is_plane(int k) { return k == 1 || k == 21; }

static bool analytic(int k) { return (k >= 1 && k <= 5) || k == 21; }

// A plane kind goes only with a plane kind, any other kind with itself.
static bool compatible(int kA, int kB) { return is_plane(kA) ? is_plane(kB) : kA == kB; }

static bool parallel_axes(const double* a, const double* b)
{
    return std::fabs(nk_v_dot(a, b, 3)) >= 1.0 - nk_tol.sqrt_eps;
}

// Both descriptions, or 0 with *err set when either cannot be built.
static int both(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_SRF_ANA** a, const NK_SRF_ANA** b,
                int* err)
{
    *a = nk_srf_ana_get(srfA, err);
    *b = *a && !*err ? nk_srf_ana_get(srfB, err) : nullptr;
    if (*a && *b && !*err)
        return 1;
    if (!*err)
        *err = 1;
    return 0;
}

int nk_cne_cne_coinc(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* measure, int* err)
{
    *measure = 0.0;
    if (nk_srf_ana_kind(srfA) != 3 || nk_srf_ana_kind(srfB) != 3)
        return 0;
    const NK_SRF_ANA* a = nullptr;
    const NK_SRF_ANA* b = nullptr;
    if (!both(srfA, srfB, &a, &b, err))
        return 0;
    const NK_SRF_CNE& A = a->cne;
    const NK_SRF_CNE& B = b->cne;
    if (!parallel_axes(A.A, B.A) || !(A.L > 0.0) || !(B.L > 0.0))
        return 0;
    // Each cone seen from its larger end: s runs from there towards the
    // smaller end along the negated axis, the radius falling linearly.
    double axA[3], axB[3];
    nk_v_neg(A.A, axA, 3);
    nk_v_neg(B.A, axB, 3);
    double s0 = nk_v_difdot(B.C2, A.C2, axA, 3);
    double s1 = nk_v_difdot(B.C1, A.C2, axA, 3);
    if (s0 > s1)
        std::swap(s0, s1);
    if (s1 < -tol || s0 > A.L + tol)
        return 0;
    s0 = std::max(s0, 0.0);
    s1 = std::min(s1, A.L);
    double m = 0.0;
    for (double s : {s0, s1}) {
        double E[3], F[3];
        nk_v_add_sc(A.C2, s, axA, E, 3);
        const double sb = nk_v_difdot(E, B.C2, axB, 3);
        nk_v_add_sc(B.C2, sb, axB, F, 3);
        const double rA = A.r2 + (A.r1 - A.r2) * s / A.L;
        const double rB = B.r2 + (B.r1 - B.r2) * sb / B.L;
        m = std::max(m, nk_v_dist(E, F, 3) + std::fabs(rA - rB));
    }
    *measure = m;
    return m < tol ? 1 : 0;
}

int nk_tor_tor_coinc(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* measure, int* err)
{
    *measure = 0.0;
    if (nk_srf_ana_kind(srfA) != 5 || nk_srf_ana_kind(srfB) != 5)
        return 0;
    const NK_SRF_ANA* a = nullptr;
    const NK_SRF_ANA* b = nullptr;
    if (!both(srfA, srfB, &a, &b, err))
        return 0;
    const NK_SRF_TOR& A = a->tor;
    const NK_SRF_TOR& B = b->tor;
    if (!parallel_axes(A.A, B.A))
        return 0;
    *measure = nk_v_dist(A.C, B.C, 3) + std::fabs(A.R - B.R) + std::fabs(A.r - B.r);
    return *measure < tol ? 1 : 0;
}

int nk_srf_ana_coinc(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol, double* measure, int* err)
{
    *measure = 0.0;
    const int kA = nk_srf_ana_kind(srfA), kB = nk_srf_ana_kind(srfB);
    // Two free-form surfaces: coincident when both sweep one profile along
    // one direction; anything else is not known here.
    if (!analytic(kA) && !analytic(kB))
        return nk_srf_swept_coinc(srfA, srfB, tol, measure);
    if (!analytic(kA) || !analytic(kB))
        return -1;
    if (!compatible(kA, kB))
        return 0;
    const NK_SRF_ANA* a = nullptr;
    const NK_SRF_ANA* b = nullptr;
    double P[3], P2[3], R[3], S[3], S2[3], R2[3], T[3], D[3], radius;
    int cA, cB;
    switch (kA) {
    case 2:
        return both(srfA, srfB, &a, &b, err) &&
               nk_cyl_cyl_rel(srfA, srfB, &a->cyl, &b->cyl, tol, P, P2, R, S, S2, R2, T,
                              measure) == 6;
    case 3:
        return nk_cne_cne_coinc(srfA, srfB, tol, measure, err);
    case 4:
        return both(srfA, srfB, &a, &b, err) &&
               nk_sph_sph_rel(srfA, srfB, &a->sph, &b->sph, tol, measure, P, D, &radius, &cA,
                              &cB) == 4;
    case 5:
        return nk_tor_tor_coinc(srfA, srfB, tol, measure, err);
    default:
        if (!both(srfA, srfB, &a, &b, err))
            return 0;
        return nk_pln_pln_rel(srfA, srfB, tol, P, D, measure, err) == 2;
    }
}

// The knot cell of srf holding uv: lo and hi its corners; false outside
// the domain.
static bool cell_of(NK_SURFACE* srf, const double* uv, double* lo, double* hi)
{
    if (!srf || !srf->node0 || !nk_srf_find_span(uv[0], uv[1], srf) || !srf->node)
        return false;
    NK_SNODE* nd = srf->node;
    lo[0] = *nd->u;
    lo[1] = *nd->v;
    NK_SNODE* nu = nk_snode_next_knot(srf, nd, 1);
    NK_SNODE* nv = nk_snode_next_knot(srf, nd, 0);
    hi[0] = nu ? *nu->u : *srf->noden->u;
    hi[1] = nv ? *nv->v : *srf->noden->v;
    return lo[0] < hi[0] && lo[1] < hi[1];
}

// Whether P lies on srf within tol: the closed-form distance of an
// analytic surface, else a projection from uv, else the patch search.
static bool pt_on(const double* P, NK_SURFACE* srf, const double* uv, double tol)
{
    if (analytic(nk_srf_ana_kind(srf))) {
        int err = 0;
        const double d = nk_d_pt_srf(P, srf, &err);
        return !err && std::fabs(d) <= tol;
    }
    double w[2] = {uv[0], uv[1]}, Q[3];
    if (nk_srf_pt_proj(P, w, srf) && nk_eval_srf_pt(w[0], w[1], srf, Q) >= 0 &&
        nk_v_dist(P, Q, 3) <= tol)
        return true;
    // Across a seam of a closed direction the projection from uv stops at
    // the domain's end: the patch search finds the foot from anywhere.
    int err = 0;
    return nk_pt_on_srf(srf, P, &w[0], &w[1], tol, &err) && !err;
}

// Samples of srf's knot cell holding uv, all on other (about uvo): against
// an analytic surface, which extends without end, the whole cell on a
// grid of five by five (a patch close to the other only about the point,
// within the tolerance there, is not taken); against another free-form
// surface, whose own lying on srf may end inside the cell, three by three
// within a tenth of the cell about uv.
static bool patch_on(const double* uv, NK_SURFACE* srf, const double* uvo, NK_SURFACE* other,
                     double tol)
{
    double lo[2], hi[2];
    if (!cell_of(srf, uv, lo, hi))
        return false;
    const bool whole = analytic(nk_srf_ana_kind(other));
    const int n = whole ? 4 : 2;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            double s[2];
            const int ij[2] = {i, j};
            for (int k = 0; k < 2; ++k)
                s[k] = whole ? lo[k] + (hi[k] - lo[k]) * ij[k] / n
                             : std::clamp(uv[k] + 0.1 * (ij[k] - 1) * (hi[k] - lo[k]), lo[k], hi[k]);
            double P[3];
            if (nk_eval_srf_pt(s[0], s[1], srf, P) < 0 || !pt_on(P, other, uvo, tol))
                return false;
        }
    return true;
}

int nk_srf_coinc_near(const double* uvA, NK_SURFACE* srfA, const double* uvB, NK_SURFACE* srfB,
                      double tol)
{
    if (!uvA || !uvB || !srfA || !srfB)
        return 0;
    const bool freeA = !analytic(nk_srf_ana_kind(srfA)), freeB = !analytic(nk_srf_ana_kind(srfB));
    if (!freeA && !freeB)
        return 0;
    if (freeA && !patch_on(uvA, srfA, uvB, srfB, tol))
        return 0;
    if (freeB && !patch_on(uvB, srfB, uvA, srfA, tol))
        return 0;
    return 1;
}

int nk_xss_ana_coinc(NK_XSS_3D_HEADER* xss3d, double tol, int* err)
{
    if (!xss3d || !nk_xss_box_test(xss3d->srfA, xss3d->srfB, tol))
        return 0;
    const int kA = nk_srf_ana_kind(xss3d->srfA), kB = nk_srf_ana_kind(xss3d->srfB);
    if (!analytic(kA) || !analytic(kB) || !compatible(kA, kB))
        return 0;
    double measure = 0.0;
    if (nk_srf_ana_coinc(xss3d->srfA, xss3d->srfB, tol, &measure, err) == 1 && !*err)
        return nk_xss_ovl_region(xss3d, tol, err);
    return 0;
}

// Closed forms by the kinds of A (row) and B (column): 1 plane, 2 planar
// quad, 3 cylinder, 4 cone, 5 sphere. The flag tells a routine that its
// first-named kind is B's; a planar quad with a cylinder or cone has no
// closed form here and goes to the general pipeline.
namespace {
enum Form { kNone, kPlnPln, kCylPln, kCnePln, kSphPln, kCylCyl, kSphCyl, kSphSph, kSphCne, kCneCne, kCylCne };
struct Cell {
    Form form;
    int swap;
};
}  // namespace

static const Cell dispatch[5][5] = {
    {{kPlnPln, 0}, {kPlnPln, 0}, {kCylPln, 1}, {kCnePln, 1}, {kSphPln, 1}},
    {{kPlnPln, 0}, {kPlnPln, 0}, {kNone, 0}, {kNone, 0}, {kSphPln, 1}},
    {{kCylPln, 0}, {kNone, 0}, {kCylCyl, 0}, {kCylCne, 0}, {kSphCyl, 1}},
    {{kCnePln, 0}, {kNone, 0}, {kCylCne, 1}, {kCneCne, 0}, {kSphCne, 1}},
    {{kSphPln, 0}, {kSphPln, 0}, {kSphCyl, 0}, {kSphCne, 0}, {kSphSph, 0}},
};

static int slot(int kind)
{
    switch (kind) {
    case 1:
        return 0;
    case 21:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        return 4;
    default:
        return -1;
    }
}

int nk_xss_ana(NK_XSS_3D_HEADER* xss3d, double tol, int* err)
{
    if (!xss3d || !xss3d->srfA || !xss3d->srfB)
        return 0;
    const int kA = nk_srf_ana_kind(xss3d->srfA), kB = nk_srf_ana_kind(xss3d->srfB);
    if (!nk_xss_box_test(xss3d->srfA, xss3d->srfB, tol))
        return 0;
    const int coinc = nk_xss_ana_coinc(xss3d, nk_tol.dist, err);
    if (coinc)
        return coinc;
    const int i = slot(kA), j = slot(kB);
    if (i < 0 || j < 0)
        return 0;
    // The closed forms name the plane (cylinder) first by a flag that says
    // whether it is A; swap 1 says the routine's first kind is B.
    const Cell c = dispatch[i][j];
    switch (c.form) {
    case kPlnPln:
        return nk_x_pln_pln(xss3d, err);
    case kCylPln:
        return nk_x_cyl_pln(xss3d, c.swap, err);
    case kCnePln:
        return nk_x_cne_pln(xss3d, c.swap, err);
    case kSphPln:
        return nk_x_sph_pln(xss3d, c.swap, err);
    case kCylCyl:
        return nk_x_cyl_cyl(xss3d, err);
    case kSphCyl:
        return nk_x_sph_cyl(xss3d, c.swap, err);
    case kSphSph:
        return nk_x_sph_sph(xss3d, err);
    case kSphCne:
        return nk_x_sph_cne(xss3d, c.swap, err);
    case kCneCne:
        return nk_x_cne_cne(xss3d, err);
    case kCylCne:
        return nk_x_cyl_cne(xss3d, c.swap, err);
    default:
        return 0;
    }
}
