// nk_drv_list: the linked outputs of the evaluators, laid over the caller's
// storage: derivative lists of curves (a chain of NK_CPOINTs, node k
// receiving derivative k) and derivative grids of surfaces (unext raises the
// u order, vnext the v order), including grids embedded in one record.
// Nothing here allocates.
#include "kernel/spline/nk_spline_core.h"

static void link_chain(NK_CPOINT** c, double** P, int count)
{
    for (int i = 0; i < count; ++i) {
        c[i]->prev = i > 0 ? c[i - 1] : nullptr;
        c[i]->next = i + 1 < count ? c[i + 1] : nullptr;
        c[i]->Pw = P[i];
    }
}

NK_CPOINT* nk_set_drv_list1(NK_CPOINT* c0, NK_CPOINT* c1, double* C, double* D1)
{
    NK_CPOINT* c[] = {c0, c1};
    double* P[] = {C, D1};
    link_chain(c, P, 2);
    return c0;
}

NK_CPOINT* nk_set_drv_list2(NK_CPOINT* c0, NK_CPOINT* c1, NK_CPOINT* c2, double* C,
                            double* D1, double* D2)
{
    NK_CPOINT* c[] = {c0, c1, c2};
    double* P[] = {C, D1, D2};
    link_chain(c, P, 3);
    return c0;
}

NK_CPOINT* nk_set_drv_list3(NK_CPOINT* c0, NK_CPOINT* c1, NK_CPOINT* c2, NK_CPOINT* c3,
                            double* C, double* D1, double* D2, double* D3)
{
    NK_CPOINT* c[] = {c0, c1, c2, c3};
    double* P[] = {C, D1, D2, D3};
    link_chain(c, P, 4);
    return c0;
}

NK_CPOINT* nk_set_drv_list_ary(NK_CPOINT* cps, double* P, int n, int step)
{
    for (int i = 0; i <= n; ++i) {
        cps[i].prev = i > 0 ? &cps[i - 1] : nullptr;
        cps[i].next = i < n ? &cps[i + 1] : nullptr;
        cps[i].Pw = P + (size_t)i * step;
    }
    return cps;
}

NK_CPOINT* nk_set_drv_list_next(NK_CPOINT** cps, double** P, int n, int step)
{
    NK_CPOINT* origin = nk_set_drv_list_ary(*cps, *P, n, step);
    *cps += n + 1;
    *P += (size_t)(n + 1) * step;
    return origin;
}

static void set_node(NK_DRV_NODE* nd, NK_DRV_NODE* unext, NK_DRV_NODE* uprev,
                     NK_DRV_NODE* vnext, NK_DRV_NODE* vprev, double* Pw)
{
    nd->unext = unext;
    nd->uprev = uprev;
    nd->vnext = vnext;
    nd->vprev = vprev;
    nd->Pw = Pw;
}

NK_DRV_NODE* nk_set_drv_grid1(NK_DRV_NODE* origin, NK_DRV_NODE* node_u, NK_DRV_NODE* node_v,
                              double* S, double* Su, double* Sv)
{
    set_node(origin, node_u, nullptr, node_v, nullptr, S);
    set_node(node_u, nullptr, origin, nullptr, nullptr, Su);
    set_node(node_v, nullptr, nullptr, nullptr, origin, Sv);
    return origin;
}

NK_DRV_NODE* nk_set_drv_grid2(NK_DRV_NODE* origin, NK_DRV_NODE* node_u, NK_DRV_NODE* node_v,
                              NK_DRV_NODE* node_uu, NK_DRV_NODE* node_uv,
                              NK_DRV_NODE* node_vv, double* S, double* Su, double* Sv,
                              double* Suu, double* Suv, double* Svv)
{
    set_node(origin, node_u, nullptr, node_v, nullptr, S);
    set_node(node_u, node_uu, origin, node_uv, nullptr, Su);
    set_node(node_v, node_uv, nullptr, node_vv, origin, Sv);
    set_node(node_uu, nullptr, node_u, nullptr, nullptr, Suu);
    set_node(node_uv, nullptr, node_v, nullptr, node_u, Suv);
    set_node(node_vv, nullptr, nullptr, nullptr, node_v, Svv);
    return origin;
}

// Index of order (k, j) in a grid stored by total order, decreasing u
// order within one total order: S, Su, Sv, Suu, Suv, Svv, ...
static int tri_index(int k, int j)
{
    const int t = k + j;
    return t * (t + 1) / 2 + j;
}

// Links the orders k + j <= p of an embedded grid; index(k, j) places them.
template <int (*index)(int, int)>
static NK_DRV_NODE* link_grid(NK_DRV_NODE* nd, double (*P)[3], int p)
{
    for (int t = 0; t <= p; ++t)
        for (int j = 0; j <= t; ++j) {
            const int k = t - j;
            set_node(&nd[index(k, j)], t < p ? &nd[index(k + 1, j)] : nullptr,
                     k > 0 ? &nd[index(k - 1, j)] : nullptr,
                     t < p ? &nd[index(k, j + 1)] : nullptr,
                     j > 0 ? &nd[index(k, j - 1)] : nullptr, P[index(k, j)]);
        }
    return &nd[0];
}

NK_DRV_NODE* nk_init_drv_grid1(NK_DRV_GRID1* rec)
{
    return link_grid<tri_index>(rec->nd, rec->P, 1);
}

NK_DRV_NODE* nk_init_drv_grid2(NK_DRV_GRID2* rec)
{
    return link_grid<tri_index>(rec->nd, rec->P, 2);
}

NK_DRV_NODE* nk_init_drv_grid3(NK_DRV_GRID3* rec)
{
    return link_grid<tri_index>(rec->nd, rec->P, 3);
}

NK_DRV_NODE* nk_init_drv_grid4(NK_DRV_GRID4* rec)
{
    return link_grid<tri_index>(rec->nd, rec->P, 4);
}

static int square_index(int k, int j)
{
    return 6 * k + j;
}

NK_DRV_NODE* nk_init_drv_grid5(NK_DRV_GRID5* rec)
{
    // The orders beyond total order 5 stay out of the grid.
    for (int k = 0; k < 6; ++k)
        for (int j = 6 - k; j < 6; ++j)
            set_node(&rec->nd[square_index(k, j)], nullptr, nullptr, nullptr, nullptr,
                     rec->P[square_index(k, j)]);
    return link_grid<square_index>(rec->nd, rec->P, 5);
}
