// nk_bld_mmbox: min-max boxes. A new box is empty (every min 1.0, every
// max -1.0); the dimension is not stored, every call passes it.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

NK_MMBOX* nk_bld_mmbox(int dim)
{
    if (dim < 1)
        return nullptr;
    NK_MMBOX* box = (NK_MMBOX*)nk_mem_alloc(sizeof(NK_MMBOX));
    if (!box)
        return nullptr;
    box->min = (double*)nk_mem_alloc((size_t)dim * sizeof(double));
    box->max = (double*)nk_mem_alloc((size_t)dim * sizeof(double));
    if (!box->min || !box->max) {
        nk_free_mmbox(&box, dim);
        return nullptr;
    }
    for (int i = 0; i < dim; ++i) {
        box->min[i] = 1.0;
        box->max[i] = -1.0;
    }
    return box;
}

void nk_free_mmbox(NK_MMBOX** box, int dim)
{
    if (!box || !*box)
        return;
    nk_mem_free((void**)&(*box)->min, (size_t)dim * sizeof(double));
    nk_mem_free((void**)&(*box)->max, (size_t)dim * sizeof(double));
    nk_mem_free((void**)box, sizeof(NK_MMBOX));
}
