// nk_snode: walks on a surface's control grid: the node at a column and
// row counted from node0, the nodes of the first, domain and last columns
// and rows, the last control point, the start of the next distinct knot,
// column and row counts across knot changes, and the control-point count of
// a range of spans.
#include "kernel/spline/nk_spline_core.h"

// Steps di columns and dj rows from nd; null when the grid ends first.
static NK_SNODE* walk(NK_SNODE* nd, int di, int dj)
{
    for (; nd && di > 0; --di)
        nd = nd->unext;
    for (; nd && di < 0; ++di)
        nd = nd->uprev;
    for (; nd && dj > 0; --dj)
        nd = nd->vnext;
    for (; nd && dj < 0; ++dj)
        nd = nd->vprev;
    return nd;
}

static int iabs(int x)
{
    return x < 0 ? -x : x;
}

NK_SNODE* nk_srf_snode_at(const NK_SURFACE* srf, int i, int j)
{
    if (!srf)
        return nullptr;
    const int mu = srf->mu, mv = srf->mv, nu = srf->nu, nv = srf->nv;
    if (i < -(mu - 1) || i > nu + mu - 1 || j < -(mv - 1) || j > nv + mv - 1)
        return nullptr;
    // Start from whichever corner of the domain is nearer.
    if (iabs(nu - i) + iabs(nv - j) < iabs(i) + iabs(j))
        return walk(srf->noden, i - nu, j - nv);
    return walk(srf->node0, i, j);
}

// Column (row) index from node0 of a side code: 0 first, 1 node0's,
// 2 noden's, 3 last.
static int side_index(int code, int m, int n)
{
    switch (code) {
    case 0: return -(m - 1);
    case 1: return 0;
    case 2: return n;
    default: return n + m - 1;
    }
}

NK_SNODE* nk_srf_side_snode(const NK_SURFACE* srf, int ucode, int vcode)
{
    if (!srf)
        return nullptr;
    const int i = side_index(ucode, srf->mu, srf->nu);
    const int j = side_index(vcode, srf->mv, srf->nv);
    const bool from_end = (ucode > 1 && (vcode > 1 || srf->nu >= srf->nv)) ||
                          (ucode <= 1 && vcode > 1 && srf->nu < srf->nv);
    // Steps are counted from the start node so that a zero-length span at a
    // domain end cannot stop the walk on the wrong column.
    if (from_end)
        return walk(srf->noden, i - srf->nu, j - srf->nv);
    return walk(srf->node0, i, j);
}

NK_SNODE* nk_srf_last_snode(const NK_SURFACE* srf)
{
    if (!srf)
        return nullptr;
    return walk(srf->noden, srf->mu - 1, srf->mv - 1);
}

NK_SNODE* nk_snode_next_knot(const NK_SURFACE* srf, NK_SNODE* nd, int along_u)
{
    if (!srf || !nd || !srf->noden)
        return nullptr;
    NK_SNODE* p = along_u ? nd->unext : nd->vnext;
    if (!p)
        return nullptr;
    const NK_KNOT* last = along_u ? srf->noden->u : srf->noden->v;
    if ((along_u ? p->u : p->v) == last)
        return nullptr;
    if (along_u) {
        while (p->unext && p->unext->u == p->u)
            p = p->unext;
    } else {
        while (p->vnext && p->vnext->v == p->v)
            p = p->vnext;
    }
    return p;
}

// Steps along unext (along_u) or vnext from nd until k changes of the
// knot cell have been crossed.
static int count_steps(const NK_SNODE* nd, int k, int along_u)
{
    int steps = 0, changes = 0;
    for (const NK_SNODE* p = nd; p && changes < k; ++steps) {
        const NK_SNODE* q = along_u ? p->unext : p->vnext;
        if (!q)
            break;
        if (along_u ? q->u != p->u : q->v != p->v)
            ++changes;
        p = q;
    }
    return steps;
}

int nk_snode_count_u(const NK_SNODE* nd, int k, int base)
{
    return base + count_steps(nd, k, 1);
}

int nk_snode_count_v(const NK_SNODE* nd, int k, int base)
{
    return base + count_steps(nd, k, 0);
}

int nk_srf_sub_npts(const double* uv0, const double* uv1, NK_SURFACE* srf)
{
    if (!srf || !uv0 || !uv1)
        return -1;
    const int mu = srf->mu, mv = srf->mv, nu = srf->nu, nv = srf->nv;
    if (nu <= 1 && nv <= 1)
        return (mu + nu) * (mv + nv);
    srf->node = srf->node0;
    nk_srf_find_span(uv0[0], uv0[1], srf);
    const NK_SNODE* s0 = srf->node;
    nk_srf_find_span(uv1[0], uv1[1], srf);
    const NK_SNODE* s1 = srf->node;
    if (!s0 || !s1 || !s1->unext || !s1->vnext)
        return -1;
    // Spans (zero-length ones included) from s0's to the end of s1's.
    int f = 1, g = 1;
    const NK_SNODE* p = s0->unext;
    while (p && p->u != s1->unext->u) {
        p = p->unext;
        ++f;
    }
    const NK_SNODE* q = s0->vnext;
    while (q && q->v != s1->vnext->v) {
        q = q->vnext;
        ++g;
    }
    // uv1 before uv0: the walk ran off the grid.
    if (!p || !q)
        return -1;
    return (mu + f) * (mv + g);
}
