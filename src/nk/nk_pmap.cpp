// nk_pmap: point maps applied to kernel geometry: every control point of a
// curve, surface, face or shell moved by the caller's map, with the
// object's derived data (forms, poles, boxes, orientation) made to match.
#include "app/app.h"
#include "kernel/nk.h"

// A homogeneous point is divided by its weight for the map and multiplied
// again, so that the map acts on the point the weight stands for.
static void map_point(double* Pw, bool homogeneous, int dim, PointFunction f, void* data)
{
    if (!Pw)
        return;
    const double w = homogeneous ? Pw[dim] : 1.0;
    double P[3] = {Pw[0] / w, Pw[1] / w, Pw[2] / w};
    f(P, P, data);
    for (int i = 0; i < 3; ++i)
        Pw[i] = P[i] * w;
}

static void map_spline(NK_SPLINE* bs, PointFunction f, void* data)
{
    if (bs->dim != 3)
        return;
    NK_NODE* p = bs->node0;
    for (int i = 0; i < bs->m + bs->n && p; ++i, p = p->next)
        map_point(p->Pw, bs->rat == -1, 3, f, data);
    nk_set_bs_box(bs);
}

static void map_surface(NK_SURFACE* srf, PointFunction f, void* data)
{
    if (srf->dim != 3 || srf->mu + srf->nu <= 1 || srf->mv + srf->nv <= 1)
        return;
    const bool homogeneous = srf->ratu == -1 || srf->ratv == -1;
    for (NK_SNODE* row = srf->node0; row; row = row->vnext)
        for (NK_SNODE* q = row; q; q = q->unext)
            map_point(q->Pw, homogeneous, 3, f, data);
    srf->formu = srf->formv = 0;
    nk_set_srf_poles(srf);
    nk_set_srf_form(srf);
    nk_set_sbox(srf);
}

void MapNkObjectPoints(void* ob, PointFunction f, void* data)
{
    if (!ob || !f)
        return;
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
        map_spline((NK_SPLINE*)ob, f, data);
        break;
    case NK_CURVE_ID: {
        NK_CURVE* crv = (NK_CURVE*)ob;
        for (NK_SPLINE* bs = crv->bs0; bs;) {
            map_spline(bs, f, data);
            bs = bs->next;
            if (bs == crv->bs0)
                break;
        }
        nk_crv_split_kinks(crv);
        break;
    }
    case NK_SURFACE_ID:
        map_surface((NK_SURFACE*)ob, f, data);
        break;
    case NK_TEDGE_ID:
        MapNkObjectPoints(((NK_TEDGE*)ob)->edge, f, data);
        break;
    case NK_BOUNDARY_ID:
    case NK_FACE_ID: {
        if (nk_ob_rec(ob) == NK_FACE_ID)
            MapNkObjectPoints(((NK_FACE*)ob)->srf, f, data);
        const int n = nk_count(ob);
        for (int i = 0; i < n; ++i)
            MapNkObjectPoints(nk_child(ob, i), f, data);
        if (nk_ob_rec(ob) == NK_FACE_ID)
            nk_set_face_box((NK_FACE*)ob);
        break;
    }
    case NK_SHELL_ID: {
        NK_SHELL* sh = (NK_SHELL*)ob;
        const int n = nk_count(sh);
        for (int i = 0; i < n; ++i)
            MapNkObjectPoints(nk_child(sh, i), f, data);
        sh->outer = 0;
        nk_set_sh_outer(sh);
        if (sh->outer < 0)
            nk_sh_flip(sh);
        break;
    }
    default:
        return;
    }
    nk_ob_rebox(ob);
}
