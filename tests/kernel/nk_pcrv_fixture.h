// nk_pcrv_fixture.h: the saddle-like bicubic z = x^2 - y^2 + 0.3xy at the
// control points x, y = i / 5, three spans each way on [0, 1], used by the
// parameter-curve tests and benchmark (kept free of the test framework).
#pragma once
#include "kernel/nk.h"

inline NK_SURFACE* SaddleBicubic()
{
    const double k[8] = {0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1};
    NK_SURFACE* s = nk_bld_srf(3, 0, 3, 3, 3, 3, 0, 0, 0, 0);
    if (!s)
        return nullptr;
    NK_SNODE* corner = s->node0;
    while (corner->uprev)
        corner = corner->uprev;
    while (corner->vprev)
        corner = corner->vprev;
    NK_KNOT* cell = nullptr;
    int i = 0;
    for (NK_SNODE* c = corner; c; c = c->unext, ++i) {
        if (!cell || k[i] != k[i - 1]) {
            cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
            *cell = k[i];
        }
        for (NK_SNODE* q = c; q; q = q->vnext)
            q->u = cell;
    }
    cell = nullptr;
    i = 0;
    for (NK_SNODE* r = corner; r; r = r->vnext, ++i) {
        if (!cell || k[i] != k[i - 1]) {
            cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
            *cell = k[i];
        }
        for (NK_SNODE* q = r; q; q = q->unext)
            q->v = cell;
    }
    int j = 0;
    for (NK_SNODE* r = s->node0; r; r = r->vnext, ++j) {
        int a = 0;
        for (NK_SNODE* q = r; q; q = q->unext, ++a) {
            const double x = a / 5.0, y = j / 5.0;
            q->Pw[0] = x;
            q->Pw[1] = y;
            q->Pw[2] = x * x - y * y + 0.3 * x * y;
        }
    }
    s->node = s->node0;
    nk_set_sbox(s);
    return s;
}
