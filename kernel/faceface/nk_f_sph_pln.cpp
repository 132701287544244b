// nk_f_sph_pln: a sphere face and a plane face meeting in a circle. The
// circle is split at the sphere's knot lines and walked from entry to exit
// crossings (or taken whole when it crosses no boundary and lies inside
// both faces); each piece becomes twin tedges with a circular arc, on the
// sphere a parameter line or a fitted curve, on the plane the arc's exact
// image in plane parameters (a fitted curve on a planar quad).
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

struct SphPln {
    NK_FFSEG_ENTRY* pair;
    int* vid;
    double ftol;
    double C[3], r;
    int type;
    NK_CP_LIST* list;
    NK_TEDL** ringA;
    NK_TEDL** ringB;
};

void sph_pln_edge(NK_FFSEGD* s, NK_FFSEGD* e, const double* Z, double ang, const double* S,
                  SphPln* c, int* err)
{
    NK_CURVE* E = nk_circ_arcs(c->C, Z, c->r, S, ang, c->list);
    if (!E)
        return;
    const bool iso = (c->type == 2 || c->type == 3) && s && e;
    NK_CURVE* PA = nk_sph_circ_pcrv(s, e, 0, c->ftol, c->pair->fA->srf, E, iso, err);
    nk_ffx_pln_edge(E, PA, iso ? 0 : c->ftol, s, e, c->pair, c->vid, c->ftol, c->ringA, c->ringB,
                    err);
}

void walk_edge(NK_FFSEGD* s, NK_FFSEGD* e, const double* Z, double ang, void* data, int* err)
{
    sph_pln_edge(s, e, Z, ang, s->P, (SphPln*)data, err);
}

}  // namespace

int nk_f_sph_pln(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                 int* err)
{
    *ringA = *ringB = nullptr;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    NK_SRF_ANA *a = nullptr, *b = nullptr;
    if (!nk_ffx_pln_pair_ana(pair, 4, &a, &b, err))
        return 1;
    SphPln c{pair, vid, ftol, {0, 0, 0}, 0, 0, nullptr, ringA, ringB};
    c.type = nk_pln_sph_rel(sB, sA, &b->pln, &a->sph, nk_tol.dist, c.C, &c.r);
    if (c.type < 1 || c.type > 3)
        return 1;
    const double* N = b->pln.N;
    c.list = nk_ffx_circ_knots(sA, nullptr, c.C, N, c.r, err);
    if (!c.list)
        return 1;
    if (pair->segs) {
        nk_ffx_circ_walk(pair, c.C, N, nk_tol.dist, walk_edge, &c, err);
    } else {
        // The whole circle turns so that the faces' material lies on the
        // left of face A's edge.
        const bool same = pair->fA->flipnorm == pair->fB->flipnorm;
        double Z[3], S[3];
        nk_v_scale(same == (a->sph.sense == 1) ? 1.0 : -1.0, N, Z, 3);
        if (nk_ffx_circ_inside(pair, c.C, Z, c.r, S, err))
            sph_pln_edge(nullptr, nullptr, Z, 2.0 * M_PI, S, &c, err);
    }
    nk_free_cp_list(&c.list);
    return 1;
}
