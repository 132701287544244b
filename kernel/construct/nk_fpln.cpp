// nk_fpln: planar faces bounded by a closed plane curve. The curve is
// mapped into plane coordinates, so that the loop's pedges and the face's
// plane patch share one parameter space: S(u, v) = O + (u / |X|) X +
// (v / |Y|) Y.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "src/nk/nkapi.h"

#include <cmath>

namespace {

// The first two columns of the inverse of the matrix with rows X, Y, N;
// false when the axes are (nearly) dependent.
bool plane_columns(const double* N, const double* X, const double* Y, double* c0, double* c1)
{
    double YxN[3], NxX[3];
    nk_v_cross(Y, N, YxN);
    nk_v_cross(N, X, NxX);
    const double det = nk_v_dot(X, YxN, 3);
    const double scale = nk_v_len(X, 3) * nk_v_len(Y, 3) * nk_v_len(N, 3);
    if (!(std::fabs(det) > nk_tol.eps * scale) || !std::isfinite(det))
        return false;
    nk_v_scale(1.0 / det, YxN, c0, 3);
    nk_v_scale(1.0 / det, NxX, c1, 3);
    return true;
}

// The last spline of a curve of several, detached into a curve of its own.
NK_CURVE* detach_last(NK_CURVE* crv)
{
    NK_SPLINE* last = crv->bs0->prev;
    NK_CURVE* c = nk_bld_crv(crv->dim);
    if (!c)
        return nullptr;
    last->prev->next = crv->bs0;
    crv->bs0->prev = last->prev;
    last->next = last->prev = last;
    crv->bs = crv->bs0;
    crv->nbs -= 1;
    nk_crv_add_bs(c, last);
    c->form = 0;
    nk_set_crv_form(c);
    return c;
}

}  // namespace

NK_CURVE* nk_crv_to_plane2d(NK_CURVE* crv, const double* O, const double* N, const double* X,
                            const double* Y)
{
    double c0[3], c1[3];
    if (!crv || crv->dim != 3 || !crv->bs0 || !O || !N || !X || !Y ||
        !plane_columns(N, X, Y, c0, c1))
        return nullptr;
    NK_CURVE* out = nk_bld_crv(2);
    if (!out)
        return nullptr;
    NK_SPLINE* bs = crv->bs0;
    do {
        NK_SPLINE* p = nk_bld_bs_like(bs, 2, nullptr, nullptr, bs->ctype == 1 ? 1 : 0, bs->rat,
                                      bs->form, 0.0);
        if (!p) {
            nk_free_crv(&out);
            return nullptr;
        }
        NK_NODE* q = p->node0;
        for (NK_NODE* s = bs->node0; s && s->Pw && q && q->Pw; s = s->next, q = q->next) {
            // Homogeneous points are mapped as plain points and weighted back.
            const double w = bs->rat ? s->Pw[3] : 1.0;
            const double f = bs->rat == -1 && w != 0 ? 1.0 / w : 1.0;
            double D[3];
            for (int k = 0; k < 3; ++k)
                D[k] = f * s->Pw[k] - O[k];
            const double g = bs->rat == -1 ? w : 1.0;
            q->Pw[0] = g * nk_v_dot(D, c0, 3);
            q->Pw[1] = g * nk_v_dot(D, c1, 3);
            if (bs->rat)
                q->Pw[2] = w;
        }
        p->node = p->node0;
        nk_set_bs_box(p);
        nk_crv_add_bs(out, p);
        bs = bs->next;
    } while (bs && bs != crv->bs0);
    out->form = crv->form;
    if (out->form == 0) {
        double A[2], B[2], dom[2];
        if (nk_crv_domain(out, dom) == 0 && nk_eval_crv_pt(dom[0], out, A) >= 0 &&
            nk_eval_crv_pt(dom[1], out, B) >= 0 && nk_q_pt_eq(A, B, 2))
            out->form = 1;
    }
    nk_set_crv_box(out);
    return out;
}

NK_BOUNDARY* nk_bnd_from_plane_crv(NK_CURVE** crv, const double* O, const double* N,
                                   const double* X, const double* Y)
{
    if (!crv || !*crv)
        return nullptr;
    NK_CURVE* c3 = *crv;
    NK_CURVE* c2 = nk_crv_to_plane2d(c3, O, N, X, Y);
    if (!c2)
        return nullptr;
    *crv = nullptr;
    if (c3->nbs > 1)
        c3->form = c2->form = 0;
    // From the last spline back to the first, each tedge going before the
    // one built before it; the records passed in serve the first spline.
    NK_TEDGE* first = nullptr;
    bool ok = true;
    while (ok) {
        const bool last = c3->nbs <= 1 || c2->nbs <= 1;
        NK_CURVE* e = last ? c3 : detach_last(c3);
        NK_CURVE* p = last ? c2 : e ? detach_last(c2) : nullptr;
        const int mono = p && p->bs0->ctype == 1 ? 1 : 0;
        NK_TEDGE* te = p ? nk_bld_te(first, first ? first->prev : nullptr, nullptr, e, 0.0, 0, -1,
                                     mono, p, 0.0, nullptr)
                         : nullptr;
        if (!te) {
            if (e != c3)
                nk_free_crv(&e);
            if (p != c2)
                nk_free_crv(&p);
            ok = false;
            break;
        }
        nk_set_crv_box(e);
        nk_set_crv_box(p);
        first = te;
        if (last)
            break;
    }
    NK_BOUNDARY* bnd = ok ? nk_bld_bnd(nullptr, nullptr, nullptr, 0, first) : nullptr;
    if (!bnd) {
        if (!ok) {
            nk_free_crv(&c3);
            nk_free_crv(&c2);
        }
        nk_free_te_ring(&first);
        return nullptr;
    }
    nk_set_bnd_box(bnd);
    return bnd;
}

NK_FACE* nk_bld_face_pln(NK_CURVE** crv, const double* O, const double* N, const double* X,
                         const double* Y)
{
    if (!crv || !*crv || !O || !N || !X || !Y)
        return nullptr;
    const double len = nk_v_len(N, 3);
    if (!(len > 0) || !std::isfinite(len))
        return nullptr;
    double n[3];
    nk_v_scale(1.0 / len, N, n, 3);
    // The outer loop runs counter-clockwise about the normal.
    if (nk_crv_orient(*crv, n) < 0)
        nk_crv_flip(*crv);
    NK_BOUNDARY* bnd = nk_bnd_from_plane_crv(crv, O, N, X, Y);
    if (!bnd)
        return nullptr;
    const double u0 = bnd->box->min[0], v0 = bnd->box->min[1];
    const double u1 = bnd->box->max[0], v1 = bnd->box->max[1];
    const double lx = nk_v_len(X, 3), ly = nk_v_len(Y, 3);
    double P0[3], P1[3], P2[3];
    nk_v_lin2(u0 / lx, X, v0 / ly, Y, P0, 3);
    nk_v_add(O, P0, P0, 3);
    nk_v_add_sc(P0, (u1 - u0) / lx, X, P1, 3);
    nk_v_add_sc(P0, (v1 - v0) / ly, Y, P2, 3);
    NK_SURFACE* srf = u1 > u0 && v1 > v0 ? nk_srf_pln_3pt(P0, P1, P2) : nullptr;
    NK_FACE* face = nullptr;
    if (srf && nk_srf_reparam_u(srf, u0, u1) && nk_srf_reparam_v(srf, v0, v1)) {
        nk_set_sbox(srf);
        face = nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 1, bnd);
    }
    if (!face) {
        nk_free_srf(&srf);
        nk_free_te_ring(&bnd->te0);
        nk_free_bnd(&bnd);
        return nullptr;
    }
    int err = 0;
    nk_face_te_count(face, &err);
    if (err) {
        nk_free_face(&face);
        return nullptr;
    }
    nk_set_face_box(face);
    return face;
}

NK_FACE* nk_face_from_plane_crv(NK_CURVE** crv, const double* O, const double* N,
                                const double* X, const double* Y)
{
    return nk_bld_face_pln(crv, O, N, X, Y);
}
