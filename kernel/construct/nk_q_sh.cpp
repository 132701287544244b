// nk_q_sh: questions about the topology of faces and shells: the open
// tedges that leave a shell unclosed.
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/objects/nk_o_int.h"

#include <vector>

int nk_face_unpaired_te(NK_FACE* face, int first_only)
{
    std::vector<NK_TEDGE*> tes;
    if (!face)
        return 0;
    nk_face_tedges(face, tes);
    int n = 0;
    // A tedge without an edge of its own lies along a pole or waits for a
    // twin's curve: only one that carries a curve alone leaves a hole.
    for (NK_TEDGE* te : tes)
        if (te->edge && !te->twin) {
            ++n;
            if (first_only)
                return 1;
        }
    return n;
}

int nk_sh_unpaired_te(NK_SHELL* sh, int first_only)
{
    if (!sh)
        return 0;
    int n = 0;
    nk_ring_each(sh->face0, [&](void* f) {
        if (first_only > 0 && n > 0)
            return 0;
        n += nk_face_unpaired_te((NK_FACE*)f, first_only > 0);
        return 0;
    });
    return first_only > 0 && n > 0 ? 1 : n;
}

int nk_q_te_slit(NK_TEDGE* te)
{
    int err = 0;
    if (!te || !te->twin)
        return 0;
    return nk_te_gcon(te, &err) == -2 && te->twin->owner == te->owner ? 1 : 0;
}

// Orientation of a loop from its lowest (or leftmost) crossing with a line
// through its box: at the lowest point a counter-clockwise loop runs
// towards increasing u, at its leftmost point towards decreasing v. A line
// that meets the loop at a vertex or along a spline moves towards the box's
// minimum and the test is tried again.
int nk_bnd_cw_test(NK_BOUNDARY* bnd, int* err)
{
    constexpr int kRoutine = 7760;
    constexpr double kFloor = 1e-9;
    constexpr double kSplit = 0.65717610598;
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!bnd)
        return -2;
    auto fail = [&](int e) {
        nk_err_hook(kRoutine, e, 904, 2, err);
        return 1;
    };
    if (!bnd->box)
        nk_set_bnd_box(bnd);
    const NK_MMBOX* box = bnd->box;
    if (!box || !box->min || !box->max)
        return -1;
    const double umin = box->min[0], vmin = box->min[1];
    double ru = box->max[0] - umin, rv = box->max[1] - vmin;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (ru < kFloor && rv < kFloor)
            return fail(2);
        const bool uline = rv < ru;
        NK_TEDGE* te = nullptr;
        double t = 0;
        int end = 0;
        int r;
        if (uline) {
            double best = box->max[1] + 1;
            r = nk_bnd_ucut_low(umin + kSplit * ru, bnd, kFloor, &best, &te, &t, &end, err);
        } else {
            double best = box->max[0] + 1;
            r = nk_bnd_vcut_low(vmin + kSplit * rv, bnd, kFloor, &best, &te, &t, &end, err);
        }
        if (*err)
            return fail(1);
        if (r != 1 || !te)
            return -1;
        if (end > 0) {
            (uline ? ru : rv) *= kSplit;
            continue;
        }
        double P[NK_MAX_DIM], D[NK_MAX_DIM];
        if (nk_eval_crv_d1(t, te->pedge, P, D) < 0)
            return fail(1);
        if (uline)
            return D[0] <= 0 ? 1 : 0;
        return D[1] >= 0 ? 1 : 0;
    }
    return fail(3);
}

int nk_q_sh_outer(NK_BOUNDARY* bnd)
{
    int err = 0;
    return nk_bnd_cw_test(bnd, &err);
}
