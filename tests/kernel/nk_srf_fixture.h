// nk_srf_fixture.h: reading a surface's grid back for the surface builder
// tests: knot vectors along the bottom row and first column, with the
// number of distinct cells, and the grid's size.
#pragma once
#include "kernel/nk.h"

#include <vector>

struct GridKnots {
    std::vector<double> values;  // the full knot vector
    int cells = 0;               // distinct cells along it
};

// Along u (the bottom row) or v (the first column) from the grid corner.
inline GridKnots KnotsOf(const NK_SURFACE* s, bool along_u)
{
    GridKnots k;
    const NK_KNOT* last = nullptr;
    for (NK_SNODE* q = nk_srf_side_snode(s, 0, 0); q; q = along_u ? q->unext : q->vnext) {
        const NK_KNOT* c = along_u ? q->u : q->v;
        k.values.push_back(*c);
        if (c != last)
            ++k.cells;
        last = c;
    }
    return k;
}

// Columns and rows of the grid, and the nodes with a control point.
inline void GridSize(const NK_SURFACE* s, int* cols, int* rows, int* with_pts)
{
    *cols = *rows = *with_pts = 0;
    NK_SNODE* corner = nk_srf_side_snode(s, 0, 0);
    for (NK_SNODE* q = corner; q; q = q->unext)
        ++*cols;
    for (NK_SNODE* r = corner; r; r = r->vnext) {
        ++*rows;
        for (NK_SNODE* q = r; q; q = q->unext)
            *with_pts += q->Pw ? 1 : 0;
    }
}

// Every node shares its column's u cell and its row's v cell.
inline bool CellsShared(const NK_SURFACE* s)
{
    NK_SNODE* corner = nk_srf_side_snode(s, 0, 0);
    for (NK_SNODE* r = corner; r; r = r->vnext)
        for (NK_SNODE* q = r; q; q = q->unext) {
            if (q->v != r->v)
                return false;
            NK_SNODE* bottom = q;
            while (bottom->vprev)
                bottom = bottom->vprev;
            if (q->u != bottom->u)
                return false;
        }
    return true;
}
