// nk_f_sph_sph: two sphere faces meeting in a circle. The circle is split
// at both spheres' knot lines and walked from entry to exit crossings (or
// taken whole when it crosses no boundary and lies inside both faces); each
// piece becomes twin tedges with a circular arc in space and, on each
// sphere, a parameter line where the circle is one, else a fitted curve.
// Also the sphere parameter curve shared by the sphere circle pairs.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/faceface/nk_xff_util.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>

namespace {

// One call's circle and what its edges need.
struct SphSph {
    NK_FFSEG_ENTRY* pair;
    int* vid;
    double ftol;
    double fit;  // the parameter curves' fitting tolerance
    double C[3], r;
    int typeA, typeB;
    NK_CP_LIST* list;
    NK_TEDL** ringA;
    NK_TEDL** ringB;
};

void sph_sph_edge(NK_FFSEGD* s, NK_FFSEGD* e, const double* Z, double ang, const double* S,
                  SphSph* c, int* err)
{
    NK_FACE* fA = c->pair->fA;
    NK_FACE* fB = c->pair->fB;
    NK_CURVE* E = nk_circ_arcs(c->C, Z, c->r, S, ang, c->list);
    if (!E)
        return;
    const bool full = !s || !e;
    const bool isoA = c->typeA == 2 || c->typeA == 3, isoB = c->typeB == 2 || c->typeB == 3;
    NK_CURVE* PA = nk_sph_circ_pcrv(s, e, 0, c->fit, fA->srf, E, isoA, err);
    NK_CURVE* PB = PA && !*err ? nk_sph_circ_pcrv(s, e, 1, c->fit, fB->srf, E, isoB, err) : nullptr;
    // A parameter line is exact; a whole circle is always fitted.
    const double tA = isoA && !full ? 0 : c->ftol, tB = isoB && !full ? 0 : c->ftol;
    if (*err) {
        nk_free_crv(&E);
        nk_free_crv(&PA);
        nk_free_crv(&PB);
        return;
    }
    if (nk_ffx_edge_pair(E, PA, tA, PB, tB, s, e, c->vid, 1, -1, -1, 1, c->ringA, c->ringB) < 0)
        *err = 1;
}

void walk_edge(NK_FFSEGD* s, NK_FFSEGD* e, const double* Z, double ang, void* data, int* err)
{
    sph_sph_edge(s, e, Z, ang, s->P, (SphSph*)data, err);
}

// The parameter of P on the sphere along coordinate k, or the line's value
// when P does not lie on it or lies across the seam from it.
bool snap_coord(NK_SURFACE* srf, const double* P, int k, double line, double* out, int* err)
{
    double uv[2] = {0, 0};
    if (!nk_pt_on_sph(srf, P, &uv[0], &uv[1], nk_tol.dist, err) || *err)
        return false;
    double ur[2], vr[2];
    nk_srf_domain(srf, ur, vr);
    const double span = k == 0 ? ur[1] - ur[0] : vr[1] - vr[0];
    if (std::fabs(uv[k] - line) > 0.25 * span)
        return false;
    *out = uv[k];
    return true;
}

// The tolerance the parameter curves of the circle of radius rc, where
// spheres a and b meet, are fitted to. Where the spheres cross at a small
// angle the solids along the circle are wedges of that opening: a lens or
// crescent between nearly equal balls is about r sin(angle) thick, and a
// fit error e of the curves trimming its faces shifts its volume by about e
// times the circle's length times the radius, parts in a million of it at
// e = 1e-7 and an angle of 1e-3. The fit is tightened with the angle (to
// a millionth of that thickness), down to 1e-10 of the radius, which the
// conic fits still reach.
double circ_fit_tol(double ftol, const NK_SRF_SPH& a, const NK_SRF_SPH& b, double rc)
{
    const double ra = std::fabs(a.r), rb = std::fabs(b.r), r = std::fmin(ra, rb);
    const double L = nk_v_dist(a.C, b.C, 3), sina = L * rc / (ra * rb);
    const double fit = std::fmin(ftol, kPcrvFitTol);
    if (!(sina > 0) || !(r > 0))
        return fit;
    return std::fmin(fit, std::fmax(1e-6 * r * sina, 1e-10 * r));
}

}  // namespace

NK_CURVE* nk_sph_circ_pcrv(const NK_FFSEGD* s, const NK_FFSEGD* e, int side, double ftol,
                           NK_SURFACE* srf, NK_CURVE* E, int iso, int* err)
{
    if (!iso || !s || !e)
        return nk_ffx_pcrv_fit(ftol, srf, E, err);
    const double* d = side ? s->duvB : s->duvA;
    const int k = std::fabs(d[0]) < std::fabs(d[1]) ? 1 : 0;
    NK_SPLINE* B = E->bs0;
    const double t0 = *B->node0->t, t1 = *B->noden->t;
    NK_CURVE* L = nk_crv_line_t(t0, t1, side ? s->uvB : s->uvA, side ? e->uvB : e->uvA, 2);
    if (!L || B->n == 1)
        return L;
    // Pin the running coordinate at the arc's interior knots, where the
    // circle's and the line's parametrisations are made to agree.
    for (NK_NODE* p = B->node0->next; p && p != B->noden; p = p->next) {
        const double t = *p->t;
        if (t == *p->prev->t || t <= t0 || t >= t1)
            continue;
        double P[3], line[2], val;
        if (nk_eval_bs_pt(t, B, P) < 0 || nk_eval_bs_pt(t, L->bs0, line) < 0)
            continue;
        const bool on = snap_coord(srf, P, k, line[k], &val, err);
        if (*err) {
            nk_free_crv(&L);
            return nullptr;
        }
        if (!on || nk_bs_kn_ins(t, 1, L->bs0) < 1)
            continue;
        for (NK_NODE* q = L->bs0->node0; q; q = q->next)
            if (q->Pw && std::fabs(*q->t - t) <= 1e-10) {
                q->Pw[k] = val;
                break;
            }
    }
    nk_set_bs_box(L->bs0);
    nk_set_crv_box(L);
    return L;
}

int nk_f_sph_sph(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                 int* err)
{
    *ringA = *ringB = nullptr;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    if (nk_srf_ana_kind(sA) != 4 || nk_srf_ana_kind(sB) != 4)
        return 1;
    NK_SRF_ANA* a = nk_srf_ana_get(sA, err);
    NK_SRF_ANA* b = a && !*err ? nk_srf_ana_get(sB, err) : nullptr;
    if (!a || !b || *err)
        return 1;
    SphSph c{pair, vid, ftol, ftol, {0, 0, 0}, 0, 0, 0, nullptr, ringA, ringB};
    double N[3], measure;
    if (nk_sph_sph_rel(sA, sB, &a->sph, &b->sph, nk_tol.dist, &measure, c.C, N, &c.r, &c.typeA,
                       &c.typeB) != 5)
        return 1;
    c.fit = circ_fit_tol(ftol, a->sph, b->sph, c.r);
    c.list = nk_ffx_circ_knots(sA, sB, c.C, N, c.r, err);
    if (!c.list)
        return 1;
    if (pair->segs) {
        nk_ffx_circ_walk(pair, c.C, N, nk_tol.dist, walk_edge, &c, err);
    } else {
        double Z[3], S[3];
        nk_v_scale(pair->fA->flipnorm == pair->fB->flipnorm ? 1.0 : -1.0, N, Z, 3);
        if (nk_ffx_circ_inside(pair, c.C, Z, c.r, S, err))
            sph_sph_edge(nullptr, nullptr, Z, 2.0 * M_PI, S, &c, err);
    }
    nk_free_cp_list(&c.list);
    return 1;
}
