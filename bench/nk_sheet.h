// nk_sheet.h: a sheet of nx x ny bicubic faces in one shell, neighbours
// paired as twins along their shared sides, for the kernel benchmarks.
#pragma once
#include <vector>

#include "kernel/nk.h"

namespace nk_sheet {


// A spline of degree m on clamped uniform knots 0 .. 1 with the given
// points (dim doubles each).
inline NK_SPLINE* Spline(int dim, int m, const std::vector<double>& pts)
{
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, 0, m, 1, 0, 0, 1);
    size_t k = 0;
    for (NK_NODE* p = bs->node0; p; p = p->next)
        for (int c = 0; c < dim; ++c)
            p->Pw[c] = pts[k++];
    nk_set_bs_box(bs);
    return bs;
}

inline NK_CURVE* Curve(NK_SPLINE* bs)
{
    NK_CURVE* c = (NK_CURVE*)nk_new(NK_CURVE_ID);
    c->dim = bs->dim;
    c->nbs = 1;
    c->bs0 = c->bs = bs;
    nk_ob_box(c);
    return c;
}

// The bicubic over the cell (i, j): a gentle bump on the unit square.
inline NK_SURFACE* Patch(int i, int j)
{
    NK_SURFACE* s = nk_bld_srf_bez(3, 0, 3, 3, 0, 0, 0, 0);
    int r = 0;
    for (NK_SNODE* row = s->node0; row; row = row->vnext, ++r) {
        int c = 0;
        for (NK_SNODE* p = row; p; p = p->unext, ++c) {
            p->Pw[0] = i + c / 3.0;
            p->Pw[1] = j + r / 3.0;
            p->Pw[2] = (c == 1 || c == 2) && (r == 1 || r == 2) ? 0.2 : 0.0;
        }
    }
    nk_set_sbox(s);
    return s;
}

inline NK_SHELL* Sheet(int nx, int ny)
{
    std::vector<NK_TEDGE*> sides((size_t)nx * ny * 4, nullptr);
    NK_FACE* first = nullptr;
    NK_FACE* last = nullptr;
    const double corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            NK_TEDGE* te0 = nullptr;
            NK_TEDGE* prev = nullptr;
            for (int k = 0; k < 4; ++k) {
                const double* a = corner[k];
                const double* b = corner[(k + 1) % 4];
                // The bottom side pairs with the top of the cell below, the
                // left side with the right of the cell to the left.
                NK_TEDGE* twin = nullptr;
                if (k == 0 && j > 0)
                    twin = sides[(((size_t)(j - 1) * nx + i) * 4) + 2];
                if (k == 3 && i > 0)
                    twin = sides[(((size_t)j * nx + i - 1) * 4) + 1];
                NK_CURVE* edge = nullptr;
                if (!twin)
                    edge = Curve(Spline(3, 1, {i + a[0], j + a[1], 0, i + b[0], j + b[1], 0}));
                NK_SPLINE* p = Spline(2, 1, {a[0], a[1], b[0], b[1]});
                // A twin's side runs the other way: its tedge follows the
                // shared edge backwards, on the negated parameters.
                if (twin) {
                    *p->node0->t = -1;
                    *p->noden->t = 0;
                }
                NK_CURVE* pedge = Curve(p);
                prev = nk_bld_te(nullptr, prev, nullptr, edge, 0, twin ? 1 : 0, -1, 1, pedge, 0,
                                 twin);
                if (!te0)
                    te0 = prev;
                sides[((size_t)j * nx + i) * 4 + k] = prev;
            }
            NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, 0, te0);
            last = nk_bld_face(nullptr, last, nullptr, Patch(i, j), 0, 0, bnd);
            if (!first)
                first = last;
        }
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, 0, first);
    nk_ob_rebox(sh);
    return sh;
}
}  // namespace nk_sheet
