// nk_sh_cnstr: shells and faces made of other topology: a shell around a
// ring of faces, a face bounded by a surface's parameter rectangle, and the
// reversal of a shell's orientation.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"

NK_SHELL* nk_faces_to_sh(NK_FACE* face0)
{
    if (!face0)
        return nullptr;
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, face0);
    if (!sh)
        return nullptr;
    nk_set_sh_box(sh);
    nk_set_sh_outer(sh);
    return sh;
}

void nk_sh_flip(NK_SHELL* sh)
{
    if (!sh || !sh->face0)
        return;
    NK_FACE* f = sh->face0;
    do {
        f->flipnorm = f->flipnorm ? 0 : 1;
        f = f->next;
    } while (f && f != sh->face0);
    sh->outer = -sh->outer;
}

NK_FACE* nk_srf_to_face(NK_SURFACE* srf)
{
    if (!srf || !srf->node0 || !srf->noden)
        return nullptr;
    // The loop's side curves run between the domain corners, which an
    // unclamped direction does not pass through.
    if (!nk_srf_q_uclamp(srf)) {
        nk_srf_clamp_u(*srf->node0->u, *srf->noden->u, srf);
        if (srf->formu == 2)
            srf->formu = 1;
    }
    if (!nk_srf_q_vclamp(srf)) {
        nk_srf_clamp_v(*srf->node0->v, *srf->noden->v, srf);
        if (srf->formv == 2)
            srf->formv = 1;
    }
    NK_BOUNDARY* bnd = nk_bld_bnd_srf(srf, 1);
    if (!bnd)
        return nullptr;
    NK_FACE* face = nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0, bnd);
    if (!face)
        nk_free((void**)&bnd);
    return face;
}
