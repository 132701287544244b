// nk_srf_unif_kn: uniform knot cells for a surface's grid, along u or v:
// 0 shared by the first mu columns (rows), then 1, 2, ..., and nu shared by
// the last mu. The grid's old cells are left to the caller.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

// Gives every node of the line through nd (along vnext/vprev for a column,
// unext/uprev for a row) the cell.
static void set_line(NK_SNODE* nd, int column, NK_KNOT* cell)
{
    for (NK_SNODE* p = nd; p; p = column ? p->vnext : p->unext) {
        if (column)
            p->u = cell;
        else
            p->v = cell;
    }
    for (NK_SNODE* p = column ? nd->vprev : nd->uprev; p; p = column ? p->vprev : p->uprev) {
        if (column)
            p->u = cell;
        else
            p->v = cell;
    }
}

// Along u (columns) or v (rows): a new cell for the first line and for the
// lines with index 1 .. n counted from node0's; the others share the
// current cell.
static NK_KNOT* unif(NK_SURFACE* srf, int along_u)
{
    if (!srf || !srf->node0)
        return nullptr;
    const int m = along_u ? srf->mu : srf->mv;
    const int n = along_u ? srf->nu : srf->nv;
    NK_SNODE* nd = srf->node0;
    for (int i = 0; i < m - 1 && nd; ++i)
        nd = along_u ? nd->uprev : nd->vprev;
    NK_KNOT* cell = nullptr;
    double value = 0.0;
    for (int idx = 1 - m; nd && idx <= n + m - 1; ++idx) {
        if (idx == 1 - m || (idx >= 1 && idx <= n)) {
            cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
            if (!cell)
                return nullptr;
            *cell = value;
            value += 1.0;
        }
        set_line(nd, along_u, cell);
        nd = along_u ? nd->unext : nd->vnext;
    }
    return cell;
}

NK_KNOT* nk_srf_unif_kn_u(NK_SURFACE* srf)
{
    return unif(srf, 1);
}

NK_KNOT* nk_srf_unif_kn_v(NK_SURFACE* srf)
{
    return unif(srf, 0);
}
