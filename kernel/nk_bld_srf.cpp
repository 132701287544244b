// nk_bld_srf: the surface record's builders: the bare grid of control
// nodes (every other surface constructor starts from it), the one-patch
// Bezier surface on [0, 1] x [0, 1] with its knot cells, and the freer.
#include "kernel/nk.h"

#include <vector>

// Frees the nodes built so far (their points, no cells: none are set yet).
static void free_partial(std::vector<NK_SNODE*>& nodes, int nc)
{
    for (NK_SNODE*& nd : nodes) {
        if (!nd)
            continue;
        nk_mem_free((void**)&nd->Pw, (size_t)nc * sizeof(double));
        nk_mem_free((void**)&nd, sizeof(NK_SNODE));
    }
}

NK_SURFACE* nk_bld_srf(int dim, int stype, int mu, int mv, int nu, int nv, int ratu,
                       int ratv, int formu, int formv)
{
    // The grid needs one node left of node0 per degree above one: degree 0
    // or an empty span count has no layout.
    if (dim < 1 || mu < 1 || mv < 1 || nu < 1 || nv < 1)
        return nullptr;
    NK_SURFACE* srf = (NK_SURFACE*)nk_new(NK_SURFACE_ID);
    if (!srf)
        return nullptr;
    srf->dim = dim;
    srf->stype = stype;
    srf->mu = mu;
    srf->mv = mv;
    srf->nu = nu;
    srf->nv = nv;
    srf->ratu = ratu;
    srf->ratv = ratv;
    srf->formu = formu;
    srf->formv = formv;
    srf->poleu = srf->polev = 0;
    srf->sub = nullptr;
    srf->box = nk_bld_mmbox(dim);

    const int cols = nu + 2 * mu - 1, rows = nv + 2 * mv - 1;
    const int nc = dim + (ratu || ratv ? 1 : 0);
    std::vector<NK_SNODE*> nodes((size_t)cols * rows, nullptr);
    bool ok = srf->box != nullptr;
    // Row by row from the lower left; each node links to its left and lower
    // neighbours, which link back.
    for (int r = 0; ok && r < rows; ++r)
        for (int c = 0; ok && c < cols; ++c) {
            double* Pw = nullptr;
            if (c >= mu - 1 && r >= mv - 1) {
                Pw = (double*)nk_mem_alloc((size_t)nc * sizeof(double));
                ok = Pw != nullptr;
                if (!ok)
                    break;
            }
            NK_SNODE* left = c > 0 ? nodes[(size_t)r * cols + c - 1] : nullptr;
            NK_SNODE* below = r > 0 ? nodes[(size_t)(r - 1) * cols + c] : nullptr;
            NK_SNODE* nd = nk_bld_snode(nullptr, left, nullptr, below, Pw, nullptr, nullptr);
            if (!nd) {
                nk_mem_free((void**)&Pw, (size_t)nc * sizeof(double));
                ok = false;
                break;
            }
            nodes[(size_t)r * cols + c] = nd;
        }
    if (!ok) {
        free_partial(nodes, nc);
        nk_free_mmbox(&srf->box, dim);
        nk_mem_free((void**)&srf, sizeof(NK_SURFACE));
        return nullptr;
    }
    srf->node0 = nodes[(size_t)(mv - 1) * cols + (mu - 1)];
    srf->noden = nodes[(size_t)(mv - 1 + nv) * cols + (mu - 1 + nu)];
    srf->node = srf->node0;
    return srf;
}

NK_SURFACE* nk_bld_srf_bez(int dim, int stype, int mu, int mv, int ratu, int ratv,
                           int formu, int formv)
{
    NK_SURFACE* srf = nk_bld_srf(dim, stype, mu, mv, 1, 1, ratu, ratv, formu, formv);
    if (!srf)
        return nullptr;
    if (!nk_srf_unif_kn_u(srf) || !nk_srf_unif_kn_v(srf)) {
        nk_free_srf(&srf);
        return nullptr;
    }
    return srf;
}

int nk_free_srf(NK_SURFACE** srf)
{
    if (!srf)
        return 0;
    nk_free((void**)srf);
    *srf = nullptr;
    return 0;
}
