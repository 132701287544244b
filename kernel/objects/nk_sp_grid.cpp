// nk_sp_grid: the node grids behind NK_SP_ARRAY: single nodes linked into
// their neighbours, a grid of zeroed points linked in rows and columns,
// freeing one, and a new array of a given shape and its freer.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_grid_link.h"
#include "kernel/spline/nk_spline_core.h"

#include <cstring>
#include <initializer_list>
#include <unordered_set>
#include <vector>

// Builds, links and frees rectangular grids of NK_SPNODE, in which each node owns its Pw array.
// Grids are filled row by row, and link_node hands each new node to nk_grid_link_in so that the
// neighbours made earlier point back to it. Later steps rely on those back links to step along the
// row underneath and to reach the last corner. Freeing needs the same dim as building, since it
// sets the byte count given to nk_mem_free.
static void free_node(NK_SPNODE** nd, int dim)
{
    nk_mem_free((void**)&(*nd)->Pw, sizeof(double) * (size_t)(dim > 0 ? dim : 0));
    nk_mem_free((void**)nd, sizeof(NK_SPNODE));
}

static void link_node(NK_SPNODE* nd, NK_SPNODE* unext, NK_SPNODE* uprev, NK_SPNODE* vnext,
                      NK_SPNODE* vprev, double* P)
{
    *nd = NK_SPNODE{unext, uprev, vnext, vprev, P};
    nk_grid_link_in(nd);
}

// On success the node takes over P, which nk_free_spt later releases; when the allocation fails, P
// stays with the caller.
NK_SPNODE* nk_bld_spt_node(NK_SPNODE* unext, NK_SPNODE* uprev, NK_SPNODE* vnext,
                           NK_SPNODE* vprev, double* P)
{
    NK_SPNODE* nd = (NK_SPNODE*)nk_mem_alloc(sizeof(NK_SPNODE));
    if (nd)
        link_node(nd, unext, uprev, vnext, vprev, P);
    return nd;
}

void nk_free_spt(NK_SPNODE** node, int dim)
{
    if (!node || !*node)
        return;
    nk_grid_link_out(*node, false);
    free_node(node, dim);
}

NK_SPNODE* nk_sp_grid(int nu, int nv, int dim)
{
    if (nu < 1 || nv < 1 || dim < 0)
        return nullptr;
    NK_SPNODE* first = nullptr;
    NK_SPNODE* below = nullptr;  // first node of the row underneath
    for (int j = 0; j < nv; ++j) {
        NK_SPNODE* left = nullptr;
        NK_SPNODE* down = below;
        NK_SPNODE* row = nullptr;
        for (int i = 0; i < nu; ++i) {
            NK_SPNODE* nd = (NK_SPNODE*)nk_mem_alloc(sizeof(NK_SPNODE));
            double* Pw = dim > 0 ? (double*)nk_mem_alloc(sizeof(double) * (size_t)dim) : nullptr;
            if (!nd || (dim > 0 && !Pw)) {
                // This node is not linked yet, so it is freed by hand; nk_free_sp_grid reaches the
                // ones already linked through first.
                nk_mem_free((void**)&nd, sizeof(NK_SPNODE));
                nk_mem_free((void**)&Pw, sizeof(double) * (size_t)dim);
                nk_free_sp_grid(&first, dim);
                return nullptr;
            }
            if (Pw)
                std::memset(Pw, 0, sizeof(double) * (size_t)dim);
            link_node(nd, nullptr, left, nullptr, down, Pw);
            if (!row)
                row = nd;
            if (!first)
                first = nd;
            left = nd;
            // Keeps down under the next column: after i = 1 it is the third node underneath. In
            // the first row it stays null.
            down = down ? down->unext : nullptr;
        }
        below = row;
    }
    return first;
}

int nk_free_sp_grid(NK_SPNODE** sp, int dim)
{
    if (!sp || !*sp)
        return 0;
    // Every node reachable through any link, so a grid cut short by a
    // failed build goes as completely as a whole one.
    std::vector<NK_SPNODE*> todo{*sp};
    std::unordered_set<NK_SPNODE*> seen{*sp};
    for (size_t k = 0; k < todo.size(); ++k) {
        NK_SPNODE* nd = todo[k];
        for (NK_SPNODE* nb : {nd->unext, nd->uprev, nd->vnext, nd->vprev})
            if (nb && seen.insert(nb).second)
                todo.push_back(nb);
    }
    // Nodes are freed only once the walk is over, as it reads the links stored in them.
    for (NK_SPNODE* nd : todo)
        free_node(&nd, dim);
    *sp = nullptr;
    return 0;
}

NK_SP_ARRAY* nk_bld_sp_array(int nu, int nv, int dim)
{
    NK_SP_ARRAY* a = (NK_SP_ARRAY*)nk_new(NK_SP_ARRAY_ID);
    if (!a)
        return nullptr;
    a->dim = dim;
    a->nu = nu;
    a->nv = nv;
    a->sp1 = nk_sp_grid(nu, nv, dim);
    a->box = nk_bld_mmbox(dim);
    // An empty shape such as nu = 0 is no failure and gives an array without nodes, though a
    // positive dim still requires the box.
    if ((nu > 0 && nv > 0 && !a->sp1) || (dim > 0 && !a->box)) {
        nk_free((void**)&a);
        return nullptr;
    }
    if (!a->sp1)
        return a;
    NK_SPNODE* nd = a->sp1;
    // For a 4 by 3 grid, three steps along unext and two along vnext reach the corner opposite
    // sp1.
    for (int i = 1; i < nu; ++i)
        nd = nd->unext;
    for (int j = 1; j < nv; ++j)
        nd = nd->vnext;
    a->spn = nd;
    return a;
}

int nk_free_sp_array(NK_SP_ARRAY** arr)
{
    if (!arr || !*arr)
        return 0;
    return nk_free((void**)arr);
}
