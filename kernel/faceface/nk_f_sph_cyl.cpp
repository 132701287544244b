// nk_f_sph_cyl: a sphere face and a cylinder face meeting in circles
// square to the cylinder's axis (the sphere centred on the axis, or
// touching the cylinder along a circle). Each entry crossing is walked
// about the circle it lies on to its exit; the piece becomes an arc in
// space, a parameter line on the cylinder (the circle is a cross-section)
// and a parameter line or fitted curve on the sphere. A circle that meets
// no boundary is not built here; crossing positions are declined. Touching
// along a circle with nothing built answers 2: nothing to trace.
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

void sph_cyl_edge(int tangent, NK_FFSEGD* s, NK_FFSEGD* e, NK_FFSEG_ENTRY* pair,
                  const NK_SRF_SPH* sph, const double* C, const double* Z, double R, double ang,
                  double ftol, NK_CP_LIST* list, int* vid, NK_TEDL** ringA, NK_TEDL** ringB,
                  int* err)
{
    NK_SURFACE* sA = pair->fA->srf;
    NK_CURVE* E = nk_circ_arcs(C, Z, R, s->P, ang, list);
    if (!E)
        return;
    const int k = nk_sph_circ_class(sA, sph, C, Z, R, nk_tol.dist, nk_tol.sin_ang);
    NK_CURVE* PA = nk_sph_circ_pcrv(s, e, 0, ftol, sA, E, k > 1, err);
    const double tA = k < 2 ? ftol : 0;
    NK_SPLINE* B = E->bs0;
    NK_CURVE* PB =
        PA && !*err ? nk_crv_line_t(*B->node0->t, *B->noden->t, s->uvB, e->uvB, 2) : nullptr;
    if (*err || !PB) {
        nk_free_crv(&E);
        nk_free_crv(&PA);
        nk_free_crv(&PB);
        return;
    }
    // Along a touching circle face A's sides say where the material is.
    int lhs = 1, rhs = -1;
    if (tangent)
        lhs = rhs = (sph->sense == -1) == (pair->fA->flipnorm != 0) ? -2 : 2;
    if (nk_ffx_edge_pair(E, PA, tA, PB, 0, s, e, vid, lhs, rhs, -1, 1, ringA, ringB) < 0)
        *err = 1;
}

}  // namespace

int nk_f_sph_cyl(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                 int* err)
{
    *ringA = *ringB = nullptr;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    if (nk_srf_ana_kind(sA) != 4 || nk_srf_ana_kind(sB) != 2)
        return 0;
    NK_SRF_ANA* a = nk_srf_ana_get(sA, err);
    NK_SRF_ANA* b = a && !*err ? nk_srf_ana_get(sB, err) : nullptr;
    if (!a || !b || *err)
        return 0;
    double Cc[2][3], T[3];
    const int code = nk_cyl_sph_rel(sB, sA, &b->cyl, &a->sph, nk_tol.dist, Cc[0], Cc[1], T);
    if (code == 1)
        return 0;
    if (code < 3 || code > 7 || !pair->segs)
        return 1;
    const double* ax = b->cyl.A;
    const double R = b->cyl.r;
    const bool has[2] = {code != 6, code == 6 || code == 7};
    // Both circles cross the same knot planes.
    NK_ISO_PLANES pA, pB;
    nk_iso_planes(sA, &pA);
    nk_iso_planes(sB, &pB);
    NK_CP_LIST* list[2] = {nullptr, nullptr};
    for (int i = 0; i < 2 && !*err; ++i)
        if (has[i])
            list[i] = nk_ffx_circ_knots_at(&pA, &pB, Cc[i], ax, R, err);
    if (*err) {
        nk_free_cp_list(&list[0]);
        nk_free_cp_list(&list[1]);
        return 0;
    }
    NK_FFSEGD* s = pair->segs;
    do {
        if (s->dir < 0) {
            int ci = code == 6 ? 1 : 0;
            if (code == 7) {
                const double d0 = std::fabs(nk_v_difdot(s->P, Cc[0], ax, 3));
                const double d1 = std::fabs(nk_v_difdot(s->P, Cc[1], ax, 3));
                if (d0 < nk_tol.dist && (d1 >= nk_tol.dist || d1 > d0))
                    ci = 0;
                else if (d1 < nk_tol.dist)
                    ci = 1;
                else
                    break;
            }
            double Z[3], ang;
            NK_FFSEGD* e = nk_ffx_circ_entry_exit(s, Cc[ci], ax, pair, Z, &ang);
            if (e)
                sph_cyl_edge(code == 3 || code == 4, s, e, pair, &a->sph, Cc[ci], Z, R, ang, ftol,
                             list[ci], vid, ringA, ringB, err);
            if (*err)
                break;
        }
        s = s->next;
    } while (s != pair->segs);
    nk_free_cp_list(&list[0]);
    nk_free_cp_list(&list[1]);
    if (*err)
        return 0;
    // Touching along the circle with no piece of it built: the records only
    // mark where an edge of a face touches the other surface.
    return (code == 3 || code == 4) && !*ringA ? 2 : 1;
}
