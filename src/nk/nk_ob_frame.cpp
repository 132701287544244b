// nk_ob_frame: the natural plane of an object (for object construction
// planes and the scene class's frame slot) and the removal of one trimming
// loop from a face.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>

static void zero3(double* v) { v[0] = v[1] = v[2] = 0.0; }

// v / |v| into out: false (out untouched) for a zero or non-finite vector.
static bool unit_of(const double* v, double* out)
{
    const double len = nk_v_len(v, 3);
    if (!(len > 0.0) || !std::isfinite(len))
        return false;
    nk_v_scale(1.0 / len, v, out, 3);
    return true;
}

// A planar curve: N against its plane normal, X its start tangent. Otherwise
// the osculating plane at the first of eleven even samples that has one; a
// straight curve answers 1 with Y and N zero.
static int curve_frame(void* crv, double* O, double* X, double* Y, double* N)
{
    if (nk_dim(crv) != 3)
        return -1;
    double dom[2];
    if (nk_domain(crv, dom) != 0)
        return -1;
    double M[3];
    const int planar = nk_ob_rec(crv) == NK_CURVE_ID ? nk_crv_plane_nrm((NK_CURVE*)crv, M)
                                                      : nk_bs_plane_nrm((NK_SPLINE*)crv, M);
    double T[3], K[3];
    if (planar == 1) {
        if (nk_tan_crvtr1(dom[0], crv, 1, O, T, K) < 0 || !unit_of(T, X))
            return -1;
        nk_v_scale(-1.0, M, N, 3);
        double c[3];
        nk_v_cross(N, X, c);
        if (!unit_of(c, Y)) {
            zero3(Y);
            return 1;
        }
        return 0;
    }
    const double s = (dom[1] - dom[0]) / 10.0;
    for (int i = 0; i <= 10; ++i) {
        const double t = i == 10 ? dom[1] : dom[0] + i * s;
        if (nk_tan_crvtr1(t, crv, 1, O, T, K) < 0 || !unit_of(T, X))
            return -1;
        double c[3];
        if (!unit_of(K, Y) || !unit_of(nk_v_cross(X, Y, c), N))
            continue;
        return 0;
    }
    zero3(Y);
    zero3(N);
    return 1;
}

// The tangent plane at the middle of the surface's domain.
static int surface_frame(void* srf, double* O, double* X, double* Y, double* N)
{
    double dom[4];
    if (nk_dim(srf) != 3 || nk_domain(srf, dom) != 0)
        return -1;
    double S[3][3];
    double* D[3] = {S[0], S[1], S[2]};
    if (nk_eval2((dom[0] + dom[2]) / 2.0, (dom[1] + dom[3]) / 2.0, srf, 1, 1, D) < 0)
        return -1;
    double c[3];
    if (!unit_of(S[1], X) || !unit_of(S[2], Y) || !unit_of(nk_v_cross(S[1], S[2], c), N))
        return -1;
    nk_v_copy(S[0], O, 3);
    return 0;
}

static int frame_of(void* ob, double* O, double* X, double* Y, double* N, int depth)
{
    if (!ob || depth > 8)
        return -1;
    switch (nk_ob_rec(ob)) {
    case NK_LIST_ID:
    case NK_CRVS_LIST_ID:
    case NK_SRFS_LIST_ID:
    case NK_TEDGE_ID:
    case NK_SHELL_ID:
    case NK_PART_ID:
    case NK_ASSEMBLY_ID:
        return frame_of(nk_child(ob, 0), O, X, Y, N, depth + 1);
    case NK_BOUNDARY_ID: {
        NK_CURVE* crv = nullptr;
        if (nk_ob_to_crv(ob, &crv) != 0 || !crv)
            return -1;
        const int rc = curve_frame(crv, O, X, Y, N);
        nk_free((void**)&crv);
        return rc;
    }
    case NK_SPLINE_ID:
    case NK_CURVE_ID:
        return curve_frame(ob, O, X, Y, N);
    case NK_FACE_ID: {
        NK_SURFACE* srf = ((NK_FACE*)ob)->srf;
        return srf && nk_ob_rec(srf) == NK_SURFACE_ID ? surface_frame(srf, O, X, Y, N) : -1;
    }
    case NK_SURFACE_ID:
        return surface_frame(ob, O, X, Y, N);
    default:
        return -1;
    }
}

int nk_ob_plane_frame(void* ob, double* O, double* X, double* Y, double* N)
{
    double scratch[4][3];
    return frame_of(ob, O ? O : scratch[0], X ? X : scratch[1], Y ? Y : scratch[2],
                    N ? N : scratch[3], 0);
}

// ---- removing a trimming loop ------------------------------------------------

// A ring longer than this is taken as broken.
static const int max_ring = 1 << 20;

// Every tedge of the loop owned by it in a consistent ring (-5), and each
// one unpaired or paired within the loop (-6 a twin without loop, -7 a twin
// in another loop).
static int check_loop_edges(NK_BOUNDARY* bnd)
{
    NK_TEDGE* te = bnd->te0;
    if (!te)
        return -5;
    int n = 0;
    do {
        if (te->owner != bnd || !te->next || te->next->prev != te || ++n > max_ring)
            return -5;
        te = te->next;
    } while (te != bnd->te0);
    te = bnd->te0;
    do {
        if (te->twin && te->twin != te) {
            if (!te->twin->owner)
                return -6;
            if (te->twin->owner != bnd)
                return -7;
        }
        te = te->next;
    } while (te != bnd->te0);
    return 0;
}

int nk_bnd_untrim(NK_BOUNDARY* bnd)
{
    if (!bnd)
        return -1;
    NK_FACE* face = bnd->owner;
    if (!face)
        return -2;
    if (bnd->btype == 0 && face->bnd0 != bnd)
        return -3;
    if (bnd->btype != 0 && face->bnd0 == bnd)
        return -4;
    int rc = check_loop_edges(bnd);
    if (rc != 0)
        return rc;
    const bool alone = bnd->next == bnd || !bnd->next;
    if (bnd->btype != 0) {
        // A hole that is not first is never alone, unless the face's ring
        // of loops does not hold it.
        if (alone || bnd->prev->next != bnd || bnd->next->prev != bnd)
            return -12;
        bnd->prev->next = bnd->next;
        bnd->next->prev = bnd->prev;
    } else {
        // The outer loop gives way to the rectangle of the whole surface,
        // in its place in the ring; a lone outer loop leaves the face
        // untrimmed.
        NK_BOUNDARY* rect = nk_bld_bnd_srf(face->srf, 1);
        if (!rect)
            return -8;
        if (!alone) {
            rect->next = bnd->next;
            rect->prev = bnd->prev;
            bnd->prev->next = rect;
            bnd->next->prev = rect;
        }
        rect->owner = face;
        face->bnd0 = rect;
        nk_set_bnd_box(rect);
    }
    bnd->next = bnd->prev = bnd;
    bnd->owner = nullptr;
    return 0;
}
