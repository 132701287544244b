// nk_srf_rul: the ruled surface between two compatible splines, linear
// across, with the ruling's domain given or measured.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/intersect/nk_pcrv.h"

#include <algorithm>
#include <cmath>

NK_SURFACE* nk_srf_rul(NK_SPLINE* A, NK_SPLINE* B, double t0, double t1, int dir)
{
    if (!A || !B || A->dim != 3 || B->dim != 3 || (dir != 0 && dir != 1) || !A->node0 ||
        !B->node0 || A->m != B->m || (A->rat != 0) != (B->rat != 0))
        return nullptr;
    // With no ruling domain given it is measured afterwards: [0, L] with L
    // the average length of four rulings inside the domain.
    const bool measure = t0 == t1;
    if (measure) {
        t0 = 0.0;
        t1 = 1.0;
    }
    const double zero[1] = {0.0}, one[1] = {1.0};
    NK_SPLINE* ruling = nk_bs_line_t(t0, t1, zero, one, 1);
    if (!ruling)
        return nullptr;
    NK_SURFACE* srf = dir == 1 ? nk_bld_srf_knots(3, A, ruling) : nk_bld_srf_knots(3, ruling, A);
    nk_bs_free(&ruling);
    if (!srf)
        return nullptr;
    const int len = 3 + (A->rat ? 1 : 0);
    NK_NODE* p = A->node0;
    NK_NODE* q = B->node0;
    for (int i = 0; p && q && p->Pw && q->Pw; ++i, p = p->next, q = q->next) {
        NK_SNODE* s0 = dir == 1 ? nk_srf_snode_at(srf, i, 0) : nk_srf_snode_at(srf, 0, i);
        NK_SNODE* s1 = dir == 1 ? nk_srf_snode_at(srf, i, 1) : nk_srf_snode_at(srf, 1, i);
        if (!s0 || !s1)
            break;
        nk_v_copy(p->Pw, s0->Pw, len);
        nk_v_copy(q->Pw, s1->Pw, len);
    }
    srf->node = srf->node0;
    if (measure) {
        // Rulings run in v when dir is 1 (at constant u), else in u.
        const double L = nk_srf_avg_iso_len(srf, dir, 4);
        if (L > nk_tol.dist && nk_srf_reparam(srf, dir, 0.0, L) != 1) {
            nk_free((void**)&srf);
            return nullptr;
        }
    }
    nk_set_sbox(srf);
    nk_set_srf_poles(srf);
    nk_set_srf_form(srf);
    return srf;
}

NK_SURFACE* nk_srf_extrude(NK_SPLINE* A, const double* D, double d, double t0, double t1)
{
    if (!A || A->dim != 3 || !D)
        return nullptr;
    if (t0 == t1) {
        t0 = 0.0;
        t1 = 1.0;
    } else if (t0 > t1) {
        std::swap(t0, t1);
    }
    const double O[3] = {0, 0, 0};
    double E[3];
    nk_v_scale(d, D, E, 3);
    NK_SPLINE* line = nk_bs_line_t(t0, t1, O, E, 3);
    if (!line)
        return nullptr;
    NK_SURFACE* srf = nk_srf_sum(A, line);
    nk_bs_free(&line);
    return srf;
}

// A copy of A with every control point Q moved to P + s (Q - P), weights
// kept; plain (non-homogeneous) coordinates.
static NK_SPLINE* scaled_copy(NK_SPLINE* A, const double* P, double s)
{
    NK_SPLINE* c = nk_bs_copy(A, nullptr, nullptr);
    if (!c)
        return nullptr;
    if (c->rat == -1)
        nk_bs_to_nonhom(c);
    for (NK_NODE* p = c->node0; p && p->Pw; p = p->next)
        for (int k = 0; k < 3; ++k)
            p->Pw[k] = P[k] + s * (p->Pw[k] - P[k]);
    nk_set_bs_box(c);
    return c;
}

NK_SURFACE* nk_srf_cone_pt(NK_SPLINE* A, const double* P, double t0, double t1, double s0,
                           double s1)
{
    if (!A || A->dim != 3 || !P || !A->node0)
        return nullptr;
    NK_SPLINE* a = scaled_copy(A, P, s0);
    NK_SPLINE* b = a ? scaled_copy(A, P, s1) : nullptr;
    NK_SURFACE* srf = b ? nk_srf_rul(a, b, t0, t1, 1) : nullptr;
    nk_bs_free(&a);
    nk_bs_free(&b);
    return srf;
}

NK_FACE* nk_face_ring_add(NK_FACE* face, NK_FACE** face0)
{
    if (!face || !face0)
        return face0 ? *face0 : nullptr;
    if (!*face0) {
        face->next = face->prev = face;
        *face0 = face;
        return nullptr;
    }
    NK_FACE* head = *face0;
    NK_FACE* last = head->prev ? head->prev : head;
    face->next = head;
    face->prev = last;
    last->next = face;
    head->prev = face;
    face->owner = head->owner;
    return head;
}

namespace {

// The face joins the shell's ring unpaired; box and outer flag re-derived.
void put_unpaired(NK_FACE* face, NK_SHELL* sh)
{
    const bool empty = !sh->face0;
    nk_face_ring_add(face, &sh->face0);
    if (empty)
        face->owner = sh;
    nk_set_sh_box(sh);
    nk_set_sh_outer(sh);
}

}  // namespace

int nk_sh_put_face(NK_FACE* face, NK_SHELL** sh, int pair, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    if (!face || !sh)
        return -1;
    if (!*sh) {
        face->next = face->prev = face;
        NK_SHELL* s = nk_bld_sh(nullptr, nullptr, nullptr, 0, face);
        if (!s)
            return -1;
        nk_set_sh_box(s);
        nk_set_sh_outer(s);
        *sh = s;
        return 0;
    }
    if (pair && (*sh)->face0) {
        const int flip = face->flipnorm;
        const int n = nk_sh_add_face(*sh, face, 10.0 * nk_tol.dist, ep);
        if (*ep)
            return -1;
        if (n > 0 && face->flipnorm == flip)
            return 1;
        if (n > 0) {
            // Paired only turned over: taken out again (its tedges
            // unpaired) and added as it stands.
            if (nk_sh_del_face(*sh, face) != 1)
                return 1;  // still in the shell, paired
        }
    }
    put_unpaired(face, *sh);
    return 0;
}
