// nk_srf_lsq: the least-squares surface fit's knot helpers: the
// multiplicity of a knot at a surface control node.
#include "kernel/spline/nk_spline_core.h"

int nk_snode_kn_mult(const NK_SNODE* nd, int dir)
{
    if (!nd || !(dir == 0 ? nd->u : nd->v))
        return 0;
    const NK_SNODE* p = nd;
    if (dir == 0) {
        while (p->uprev && p->uprev->u == nd->u)
            p = p->uprev;
    } else {
        while (p->vprev && p->vprev->v == nd->v)
            p = p->vprev;
    }
    int k = 0;
    for (; p && (dir == 0 ? p->u == nd->u : p->v == nd->v); p = dir == 0 ? p->unext : p->vnext)
        ++k;
    return k;
}
