// nk_shext: closed shells built directly. nk_face_extrude sweeps a lone
// face along a vector into a prism-like solid: the face is the bottom, a
// translated copy the top, and every edge of the face's loops sweeps a side
// face twinned with the bottom, the top and its neighbours. The outer flag
// of a closed shell comes from the parity of the crossings of a segment
// cast from a point inside one of its faces along the face's normal.
// nk_srf_to_sh makes a surface a shell, its face split along the
// surface's creases.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/spline/nk_spline_num.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The side-th tedge of a loop.
static NK_TEDGE* loop_te(NK_BOUNDARY* b, int side)
{
    NK_TEDGE* te = b->te0;
    for (int k = 0; k < side; ++k)
        te = te->next;
    return te;
}

// 0 when the face may be swept by V: a lone, ownerless face whose tedges
// have no twins and whose tolerances are small against |V|.
static int sweepable(NK_FACE* f, double L)
{
    if (f->owner || (f->next && f->next != f) || (f->prev && f->prev != f))
        return -1;
    double tol = 1e-6;
    NK_BOUNDARY* b0 = f->bnd0;
    NK_BOUNDARY* b = b0;
    do {
        if (!b || !b->te0)
            return -1;
        NK_TEDGE* te = b->te0;
        do {
            if (te->twin)
                return -1;
            tol = std::max({tol, te->e_tol, te->pe_tol});
            te = te->next;
        } while (te && te != b->te0);
        b = b->next;
    } while (b && b != b0);
    return 2 * tol >= L ? -1 : 0;
}

// The side face swept from the loop tedge H (its copy K in the top face)
// along D by L, flipnorm s, linked at the end of the ring of first. The
// side-1 tedge is returned through *side1, side 3 through *side3.
static NK_FACE* side_face(NK_TEDGE* H, NK_TEDGE* K, const double* D, double L, int s,
                          NK_FACE* first, NK_TEDGE** side1, NK_TEDGE** side3)
{
    NK_SPLINE* C = nk_crv_to_bs(H->edge);
    if (!C)
        return nullptr;
    if (H->revedge)
        nk_bs_rev(C);
    double dom[2];
    NK_SURFACE* R = nullptr;
    if (nk_domain(C, dom) == 0)
        R = nk_srf_extrude(C, D, L, 0.0, L);
    nk_bs_free(&C);
    // An edge that runs along the sweep where its pieces meet gives a side
    // face with no normal there, which no face may hold: no solid.
    if (R && !nk_q_g1(R))
        nk_free_srf(&R);
    if (!R)
        return nullptr;
    NK_BOUNDARY* bnd = nk_bld_bnd_srf(R, 0);
    NK_CURVE* edge = nullptr;
    if (bnd) {
        NK_SPLINE* iso = (NK_SPLINE*)nk_split2(R, dom[1], 1);
        edge = iso ? nk_bs_to_crv(iso) : nullptr;
    }
    if (!edge) {
        if (bnd)
            nk_free_te_ring(&bnd->te0);
        nk_free_bnd(&bnd);
        nk_free_srf(&R);
        return nullptr;
    }
    NK_TEDGE* t[4];
    for (int k = 0; k < 4; ++k) {
        t[k] = loop_te(bnd, k);
        t[k]->mono = 1;
        t[k]->e_tol = t[k]->pe_tol = 0;
    }
    t[0]->revedge = H->revedge ? 1 : 0;
    t[0]->gcon = 0;
    t[1]->edge = edge;
    t[1]->revedge = 0;
    t[1]->gcon = -1;
    t[2]->revedge = 1 - t[0]->revedge;
    nk_crv_reparam(t[2]->pedge, -dom[1], -dom[0]);
    t[2]->gcon = 0;
    t[3]->revedge = 1;
    nk_crv_reparam(t[3]->pedge, -L, 0);
    t[3]->gcon = -1;
    nk_set_bnd_box(bnd);
    NK_FACE* f = nk_bld_face(first, nullptr, nullptr, R, s, 0, bnd);
    if (!f) {
        nk_free_te_ring(&bnd->te0);
        nk_free_bnd(&bnd);
        nk_free_srf(&R);
        return nullptr;
    }
    nk_set_face_box(f);
    t[0]->twin = H;
    H->twin = t[0];
    t[2]->twin = K;
    K->twin = t[2];
    H->gcon = K->gcon = 0;
    *side1 = t[1];
    *side3 = t[3];
    return f;
}

NK_SHELL* nk_face_extrude(NK_FACE** face, const double* V)
{
    if (!face || !*face || !V || nk_ob_rec(*face) != NK_FACE_ID)
        return nullptr;
    NK_FACE* f = *face;
    const double L = nk_v_len(V, 3);
    double dom[4], N[3];
    if (!(L > 0) || !std::isfinite(L) || !f->srf || !f->bnd0 || sweepable(f, L) != 0 ||
        nk_domain(f, dom) != 0 ||
        nk_eval2_nrm((dom[0] + dom[2]) / 2, (dom[1] + dom[3]) / 2, f, 1, N) < 0)
        return nullptr;
    if (f->flipnorm)
        nk_v_scale(-1.0, N, N, 3);
    const int s = f->flipnorm ? 0 : 1;
    double D[3];
    nk_v_scale(1.0 / L, V, D, 3);

    NK_FACE* top = (NK_FACE*)nk_copy(f);
    if (!top)
        return nullptr;
    if (nk_translate(top, V) != 0) {
        nk_free_face(&top);
        return nullptr;
    }
    top->flipnorm = f->flipnorm ? 0 : 1;
    // The face and its copy form a ring of two.
    f->next = f->prev = top;
    top->next = top->prev = f;
    *face = nullptr;

    bool ok = true;
    NK_BOUNDARY* b = f->bnd0;
    NK_BOUNDARY* bk = top->bnd0;
    do {
        NK_TEDGE* first_side3 = nullptr;
        NK_TEDGE* last_side1 = nullptr;
        int n = 0;
        NK_TEDGE* H = b->te0;
        NK_TEDGE* K = bk->te0;
        do {
            if (H->edge) {
                NK_TEDGE *s1 = nullptr, *s3 = nullptr;
                if (!side_face(H, K, D, L, s, f, &s1, &s3)) {
                    ok = false;
                    break;
                }
                if (last_side1) {
                    s3->twin = last_side1;
                    last_side1->twin = s3;
                } else {
                    first_side3 = s3;
                }
                last_side1 = s1;
                ++n;
            }
            H = H->next;
            K = K->next;
        } while (H != b->te0);
        if (!ok || n == 0) {
            ok = false;
            break;
        }
        // The first side face of the loop closes on the last one.
        first_side3->twin = last_side1;
        last_side1->twin = first_side3;
        b = b->next;
        bk = bk->next;
    } while (b != f->bnd0);

    if (ok) {
        NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, nk_v_dot(N, D, 3) > 0 ? -1 : 1, f);
        if (sh) {
            nk_set_sh_box(sh);
            return sh;
        }
    }
    // The face was taken; what has been built goes with it.
    nk_free_face_ring(&f);
    return nullptr;
}

// ---- surfaces to shells, split along their creases ---------------------------

// The pedge's end points in (u, v).
static bool pedge_ends(NK_CURVE* pc, double* A, double* B)
{
    double dom[2];
    return pc && nk_crv_domain(pc, dom) == 0 && nk_eval_crv_pt(dom[0], pc, A) >= 0 &&
           nk_eval_crv_pt(dom[1], pc, B) >= 0;
}

int nk_pedge_side(NK_CURVE* pcrv, double umin, double umax, double vmin, double vmax,
                  double tol_u, double tol_v)
{
    if (!pcrv || pcrv->nbs != 1 || !pcrv->bs0)
        return 0;
    const NK_SPLINE* bs = pcrv->bs0;
    if (bs->dim != 2 || bs->m != 1 || bs->n != 1 || bs->rat != 0 || !bs->node0 ||
        !bs->node0->Pw || !bs->node0->next || !bs->node0->next->Pw)
        return 0;
    const double* A = bs->node0->Pw;
    const double* B = bs->node0->next->Pw;
    const double du = std::fabs(B[0] - A[0]), dv = std::fabs(B[1] - A[1]);
    if (du > tol_u && dv <= tol_v) {
        const double v = (A[1] + B[1]) / 2;
        if (std::fabs(v - vmin) <= tol_v)
            return 1;
        if (std::fabs(v - vmax) <= tol_v)
            return 3;
    } else if (du <= tol_u && dv > tol_v) {
        const double u = (A[0] + B[0]) / 2;
        if (std::fabs(u - umax) <= tol_u)
            return 2;
        if (std::fabs(u - umin) <= tol_u)
            return 4;
    }
    return 0;
}

// Splits crv at t: *lo gets the piece [start, t], crv keeps [t, end].
// False when either piece would be empty.
static bool split_curve(NK_CURVE* crv, double t, NK_CURVE** lo)
{
    *lo = nk_crv_split_at(crv, t);
    return *lo && *lo != crv;
}

int nk_te_split_at(double t, double t_edge, double t_twin, NK_TEDGE* te)
{
    double p[2];
    if (!te || !te->pedge || nk_crv_domain(te->pedge, p) != 0)
        return -1;
    const double len = p[1] - p[0];
    const double tol = len >= 1 ? 1e-10 * len : 1e-10;
    if (t <= p[0] + tol)
        return 1;
    if (t >= p[1] - tol)
        return 2;
    auto inside = [&](double s) { return s > p[0] + tol && s < p[1] - tol; };
    NK_TEDGE* tw = te->twin;
    NK_CURVE* edge = te->edge ? te->edge : tw ? tw->edge : nullptr;
    if (edge && !inside(te->revedge ? -t_edge : t_edge))
        return -2;
    if (tw && (!tw->pedge || !inside(-t_twin)))
        return -3;
    const int sing = !edge && !tw ? nk_q_te_sing(te, 0, nullptr) : 0;

    // Everything is split on copies first, so that a failure changes nothing.
    NK_CURVE* pe = nk_crv_copy(te->pedge, nullptr);
    NK_CURVE* pe_lo = nullptr;
    if (!pe || !split_curve(pe, t, &pe_lo)) {
        nk_free_crv(&pe);
        return -1;
    }
    NK_CURVE *ed = nullptr, *ed_lo = nullptr;
    if (edge) {
        ed = nk_crv_copy(edge, nullptr);
        if (!ed || !split_curve(ed, t_edge, &ed_lo)) {
            nk_free_crv(&ed);
            nk_free_crv(&pe);
            nk_free_crv(&pe_lo);
            return -2;
        }
    }
    NK_CURVE *tp = nullptr, *tp_lo = nullptr;
    if (tw) {
        tp = nk_crv_copy(tw->pedge, nullptr);
        if (!tp || !split_curve(tp, t_twin, &tp_lo)) {
            nk_free_crv(&tp);
            nk_free_crv(&ed);
            nk_free_crv(&ed_lo);
            nk_free_crv(&pe);
            nk_free_crv(&pe_lo);
            return -3;
        }
    }
    // The pedge: te keeps [p0, t], the new tedge takes [t, p1]; a singular
    // tedge on the top or left side runs against the coordinate and takes
    // the exchanged intervals.
    if (sing == 3 || sing == 4) {
        nk_crv_reparam(pe_lo, p[1] - t + p[0], p[1]);
        nk_crv_reparam(pe, p[0], p[1] - t + p[0]);
    } else {
        nk_crv_reparam(pe_lo, p[0], t);
        nk_crv_reparam(pe, t, p[1]);
    }
    // The edge's pieces in te's direction: with revedge the piece before
    // t_edge matches the new tedge.
    NK_CURVE* e_te = nullptr;
    NK_CURVE* e_new = nullptr;
    if (edge) {
        e_te = te->revedge ? ed : ed_lo;
        e_new = te->revedge ? ed_lo : ed;
        if (te->revedge) {
            nk_crv_reparam(e_te, -t, -p[0]);
            nk_crv_reparam(e_new, -p[1], -t);
        } else {
            nk_crv_reparam(e_te, p[0], t);
            nk_crv_reparam(e_new, t, p[1]);
        }
    }
    NK_TEDGE* nt = nk_bld_te(te->next, te, te->owner, nullptr, te->e_tol, te->revedge, te->gcon,
                             te->mono, pe, te->pe_tol, nullptr);
    if (!nt) {
        nk_free_crv(&tp);
        nk_free_crv(&tp_lo);
        nk_free_crv(&ed);
        nk_free_crv(&ed_lo);
        nk_free_crv(&pe);
        nk_free_crv(&pe_lo);
        return -1;
    }
    nk_free_crv(&te->pedge);
    te->pedge = pe_lo;
    if (tw) {
        // The twin keeps the part matching te; a new twin before it takes the
        // rest and pairs with the new tedge.
        nk_crv_reparam(tp, -t, -p[0]);
        nk_crv_reparam(tp_lo, -p[1], -t);
        NK_TEDGE* ntw = nk_bld_te(tw, tw->prev, tw->owner, nullptr, tw->e_tol, tw->revedge,
                                  tw->gcon, tw->mono, tp_lo, tw->pe_tol, nt);
        if (!ntw) {
            nk_free_crv(&tp_lo);
            nk_free_crv(&tp);
            tp = nullptr;
        }
        nk_free_crv(&tw->pedge);
        tw->pedge = tp;
        if (edge && !te->edge) {
            nk_free_crv(&tw->edge);
            tw->edge = e_te;
            if (ntw)
                ntw->edge = e_new;
            else
                nk_free_crv(&e_new);
        }
        if (tw->owner)
            nk_set_bnd_box(tw->owner);
    }
    if (te->edge) {
        nk_free_crv(&te->edge);
        te->edge = e_te;
        nt->edge = e_new;
    }
    if (te->owner)
        nk_set_bnd_box(te->owner);
    return 0;
}

namespace {

// The angle test between two one-sided normals of a crease.
bool crease_at(NK_SURFACE* srf, double u, double v, int q1, int q2)
{
    double A[3], B[3];
    if (nk_eval2_nrm(u, v, srf, q1, A) < 0 || nk_eval2_nrm(u, v, srf, q2, B) < 0)
        return false;
    return nk_v_dot(A, B, 3) < nk_tol.cos_ang;
}

// A tedge of the loop on side code `side` that holds `at` (the u of a
// bottom or top side, the v of a right or left side) strictly inside.
NK_TEDGE* side_te_holding(NK_BOUNDARY* b, int side, double at, const double* dom, double tu,
                          double tv, double* frac)
{
    const int c = side == 1 || side == 3 ? 0 : 1;
    const double tol = c == 0 ? tu : tv;
    NK_TEDGE* te = b->te0;
    do {
        double A[2], B[2];
        if (nk_pedge_side(te->pedge, dom[0], dom[2], dom[1], dom[3], tu, tv) == side &&
            pedge_ends(te->pedge, A, B) && std::min(A[c], B[c]) + tol < at &&
            at < std::max(A[c], B[c]) - tol) {
            *frac = (at - A[c]) / (B[c] - A[c]);
            return te;
        }
        te = te->next;
    } while (te && te != b->te0);
    return nullptr;
}

// The tedge of the loop on side code `side` that ends at the point E.
NK_TEDGE* side_te_ending(NK_BOUNDARY* b, int side, const double* E, const double* dom,
                         double tu, double tv)
{
    NK_TEDGE* te = b->te0;
    do {
        double A[2], B[2];
        if (nk_pedge_side(te->pedge, dom[0], dom[2], dom[1], dom[3], tu, tv) == side &&
            pedge_ends(te->pedge, A, B) && std::fabs(B[0] - E[0]) <= tu &&
            std::fabs(B[1] - E[1]) <= tv)
            return te;
        te = te->next;
    } while (te && te != b->te0);
    return nullptr;
}

// A straight 2-D pedge from P to Q on [a, b].
NK_CURVE* seam_pedge(const double* P, const double* Q, double a, double b)
{
    NK_SPLINE* bs = nk_bs_line_t(a, b, P, Q, 2);
    if (!bs)
        return nullptr;
    bs->ctype = 1;
    NK_CURVE* c = nk_bs_to_crv(bs);
    if (!c)
        nk_bs_free(&bs);
    return c;
}

// Cuts the face at c in u (dir 0) or v (dir 1): the side tedges reaching c
// are split there, two twin seam tedges close the two loops, and the
// surface's part beyond c goes to a new face after it.
int cut_face(NK_FACE* f, int dir, double c)
{
    NK_SURFACE* srf = f->srf;
    NK_BOUNDARY* b = f->bnd0;
    double dom[4];
    if (nk_domain(srf, dom) != 0 || !b || !b->te0)
        return -1;
    const double eu = dom[2] - dom[0], ev = dom[3] - dom[1];
    const double tu = eu < 1 ? 1e-10 : 1e-10 * eu, tv = ev < 1 ? 1e-10 : 1e-10 * ev;
    // The two sides crossed, and the seam's ends: P1 on the first side, P2
    // on the second.
    const int s1 = dir == 0 ? 1 : 2, s2 = dir == 0 ? 3 : 4;
    const double P1[2] = {dir == 0 ? c : dom[2], dir == 0 ? dom[1] : c};
    const double P2[2] = {dir == 0 ? c : dom[0], dir == 0 ? dom[3] : c};
    for (int side : {s1, s2}) {
        double frac = 0, p[2];
        NK_TEDGE* te = side_te_holding(b, side, c, dom, tu, tv, &frac);
        if (!te)
            continue;  // already split there (a closed side is its twin's)
        if (nk_crv_domain(te->pedge, p) != 0)
            return -1;
        const double t = p[0] + frac * (p[1] - p[0]);
        if (nk_te_split_at(t, te->revedge ? -t : t, -t, te) < 0)
            return -1;
    }
    NK_TEDGE* X = side_te_ending(b, s1, P1, dom, tu, tv);
    NK_TEDGE* Y = side_te_ending(b, s2, P2, dom, tu, tv);
    if (!X || !Y || X == Y)
        return -1;
    NK_TEDGE* Xn = X->next;
    NK_TEDGE* Yn = Y->next;
    // The seam's 3-D curve: the iso-curve at c, running from P1 to P2 for a
    // cut in u and from P2 to P1 for a cut in v.
    NK_SPLINE* iso = (NK_SPLINE*)nk_split2(srf, c, dir == 0 ? 1 : 2);
    NK_CURVE* edge = iso ? nk_bs_to_crv(iso) : nullptr;
    double ab[2];
    if (!edge || nk_crv_domain(edge, ab) != 0) {
        if (edge)
            nk_free_crv(&edge);
        else if (iso)
            nk_bs_free(&iso);
        return -1;
    }
    NK_CURVE* pe_s = dir == 0 ? seam_pedge(P1, P2, ab[0], ab[1]) : seam_pedge(P1, P2, -ab[1], -ab[0]);
    NK_CURVE* pe_t = dir == 0 ? seam_pedge(P2, P1, -ab[1], -ab[0]) : seam_pedge(P2, P1, ab[0], ab[1]);
    NK_SURFACE* lo = srf;
    NK_SURFACE* hi = nullptr;
    NK_BOUNDARY* nb = nullptr;
    NK_TEDGE *S = nullptr, *T = nullptr;
    if (pe_s && pe_t) {
        S = nk_bld_te(nullptr, nullptr, b, dir == 0 ? edge : nullptr, 0.0, dir == 0 ? 0 : 1, 0, 1,
                      pe_s, 0.0, nullptr);
        if (S)
            pe_s = nullptr;
        T = S ? nk_bld_te(nullptr, nullptr, nullptr, dir == 0 ? nullptr : edge, 0.0,
                          dir == 0 ? 1 : 0, 0, 1, pe_t, 0.0, S)
              : nullptr;
        if (T) {
            pe_t = nullptr;
            edge = nullptr;
        }
    }
    if (T && (nk_srf_split_at(c, dir == 0 ? 1 : 2, &lo, &hi) != 0 || lo != srf || !hi)) {
        // The surface was not split: nothing of the loops has changed yet.
        T->twin = nullptr;
        nk_free_te(&T);
    }
    if (!T) {
        if (S) {
            S->edge = nullptr;
            nk_free_te(&S);
        }
        nk_free_crv(&edge);
        nk_free_crv(&pe_s);
        nk_free_crv(&pe_t);
        return -1;
    }
    // Relink: the face keeps X -> S -> Yn ..., the new loop Y -> T -> Xn ...
    X->next = S;
    S->prev = X;
    S->next = Yn;
    Yn->prev = S;
    Y->next = T;
    T->prev = Y;
    T->next = Xn;
    Xn->prev = T;
    b->te0 = X;
    nb = nk_bld_bnd(nullptr, nullptr, nullptr, 0, T);
    NK_FACE* g = nb ? nk_bld_face(f->next ? f->next : f, f, f->owner, hi, f->flipnorm, f->ftype,
                                  nb)
                    : nullptr;
    if (!g) {
        // Keep the records reachable from the face so that they are freed
        // with it; the face is then no longer a valid trim, which the
        // caller reports.
        if (nb) {
            nb->te0 = nullptr;
            nk_free_bnd(&nb);
        }
        nk_free_srf(&hi);
        return -1;
    }
    NK_TEDGE* te = T;
    do {
        te->owner = nb;
        te = te->next;
    } while (te != T);
    nk_ob_rebox(b);
    nk_ob_rebox(nb);
    nk_ob_rebox(f);
    nk_ob_rebox(g);
    return 0;
}

}  // namespace

int nk_srf_creases(NK_FACE* face)
{
    if (!face || !face->srf)
        return -1;
    NK_SURFACE* srf = face->srf;
    int nu = 0, nv = 0;
    if (nk_nspans2(srf, &nu, &nv) < 0)
        return -1;
    if (nu < 2 && nv < 2)
        return 0;
    std::vector<double> us(nu + 1), vs(nv + 1);
    if (nk_spans2(srf, us.data(), vs.data()) < 0)
        return -1;
    int dir = -1;
    double cut = 0;
    for (int i = 1; i < nu && dir < 0; ++i) {
        bool found = false;
        for (int k = 0; k < nv && !found; ++k)
            found = crease_at(srf, us[i], (vs[k] + vs[k + 1]) / 2, 2, 1);
        for (int k = 1; k < nv && !found; ++k)
            found = crease_at(srf, us[i], vs[k], 2, 1) || crease_at(srf, us[i], vs[k], 3, 4);
        if (found) {
            dir = 0;
            cut = us[i];
        }
    }
    for (int k = 1; k < nv && dir < 0; ++k) {
        bool found = false;
        for (int i = 0; i < nu && !found; ++i)
            found = crease_at(srf, (us[i] + us[i + 1]) / 2, vs[k], 4, 1);
        for (int i = 1; i < nu && !found; ++i)
            found = crease_at(srf, us[i], vs[k], 4, 1) || crease_at(srf, us[i], vs[k], 3, 2);
        if (found) {
            dir = 1;
            cut = vs[k];
        }
    }
    if (dir < 0)
        return 0;
    if (cut_face(face, dir, cut) != 0)
        return -1;
    NK_FACE* g = face->next;
    const int rc = nk_srf_creases(face);
    return rc == 0 ? nk_srf_creases(g) : rc;
}

NK_SHELL* nk_srf_to_sh(NK_SURFACE** srf)
{
    if (!srf || !*srf || nk_ob_rec(*srf) != NK_SURFACE_ID)
        return nullptr;
    NK_SURFACE* s = *srf;
    NK_FACE* face = nk_srf_to_face(s);
    if (!face)
        return nullptr;
    *srf = nullptr;
    // Closed when each direction closes on itself or collapses at both ends.
    const int outer = (s->formu != 0 || s->poleu == 3) && (s->formv != 0 || s->polev == 3) ? 1 : 0;
    (void)nk_srf_creases(face);
    NK_SHELL* sh = nk_bld_sh(nullptr, nullptr, nullptr, outer, face);
    if (!sh) {
        nk_free_face_ring(&face);
        return nullptr;
    }
    nk_set_sh_box(sh);
    // A surface whose ends meet the axis without being marked as poles (a
    // profile revolved from a point of the axis to another) closes all the
    // same: its flag follows its edges, as every closedness test does.
    if (outer == 0 && !nk_sh_unpaired_te(sh, 1))
        nk_set_sh_outer(sh);
    return sh;
}

// ---- the outer flag of a closed shell ----------------------------------------

namespace {

constexpr int kOuterAttempts = 21;
constexpr double kCrossTol = 1e-5;  // ten times the distance tolerance

// 1 when (u, v) and four points around it, a small fraction of the loop's
// size away, all lie strictly inside the face: a crossing that near the
// face's border might be met again on the neighbouring face, or missed.
bool well_inside(NK_FACE* f, const double* uv)
{
    int on = 0;
    if (nk_q_uv_in_face(f, uv[0], uv[1], &on) != 1 || on)
        return false;
    const NK_MMBOX* box = f->bnd0 ? nk_ob_box(f->bnd0) : nullptr;
    if (!box)
        return false;
    const double du = 1e-7 * (box->max[0] - box->min[0]), dv = 1e-7 * (box->max[1] - box->min[1]);
    const double off[4][2] = {{du, 0}, {-du, 0}, {0, dv}, {0, -dv}};
    for (const auto& o : off)
        if (nk_q_uv_in_face(f, uv[0] + o[0], uv[1] + o[1], &on) != 1 || on)
            return false;
    return true;
}

// Crossings of the segment P -> P + D with the faces, P itself (inside
// faces[start]) counted once. -1 when a crossing touches, runs along a
// surface or lies at or near a face's border (*bad the face met), -2 when
// an intersection failed.
int count_crossings(const std::vector<NK_FACE*>& faces, size_t start, const double* P,
                    const double* D, double tol, size_t* bad)
{
    double Q[3];
    nk_v_add(P, D, Q, 3);
    NK_CURVE* seg = nk_crv_line(P, Q, 3);
    NK_TEDGE* te = seg ? nk_bld_te(nullptr, nullptr, nullptr, seg, 0, 0, -1, 0, nullptr, 0, nullptr)
                       : nullptr;
    if (!te) {
        nk_free_crv(&seg);
        return -2;
    }
    // A crossing lies within tol of the segment and of the face's surface,
    // so a face whose box keeps clear of the segment's by more has none:
    // a shell of many faces is crossed by the segment near only a few.
    const NK_MMBOX* sb = nk_ob_box(seg);
    int count = 1;
    for (size_t k = 0; k < faces.size() && count > 0; ++k) {
        const NK_MMBOX* fb = nk_ob_box(faces[k]);
        if (sb && fb && nk_box_valid(sb) && nk_box_valid(fb) &&
            !nk_box_near(sb, fb, 2 * std::max(tol, nk_tol.dist), 3))
            continue;
        NK_TEFXD* pts = nullptr;
        int status = 0, err = 0;
        nk_x_te_fac(te, faces[k], tol, &pts, &status, &err);
        if (err)
            count = -2;
        NK_TEFXD* d = count > 0 && !status ? pts : nullptr;
        for (size_t g = 0; d && g < 1000000; ++g) {
            const NK_TEFXV* h = d->hits;
            if (!(k == start && d->t <= tol)) {
                if (!h || h->from > 2 || h->to > 2 || h->bte || std::abs(h->from) == 2 ||
                    std::abs(h->to) == 2 || !well_inside(faces[k], h->uv))
                    count = -1;
                else
                    ++count;
                if (count < 0) {
                    *bad = k;
                    break;
                }
            }
            d = d->next;
            if (d == pts)
                break;
        }
        nk_free_tefxd(&pts);
    }
    nk_free((void**)&te);
    return count;
}

}  // namespace

int nk_set_sh_outer(NK_SHELL* sh)
{
    if (!sh)
        return 0;
    if (!sh->face0 || nk_sh_unpaired_te(sh, 1)) {
        sh->outer = 0;
        return 0;
    }
    if (sh->outer != 0)
        return sh->outer;
    std::vector<NK_FACE*> faces;
    if (nk_ring_each(sh->face0, [&](void* f) {
            faces.push_back((NK_FACE*)f);
            return ((NK_FACE*)f)->srf ? 0 : -1;
        }) != 0)
        return 0;
    if (!sh->box || sh->box->max[0] < sh->box->min[0])
        nk_set_sh_box(sh);
    const NK_MMBOX* box = sh->box;
    if (!box || box->max[0] < box->min[0])
        return 0;
    // Start at the face whose box centre is nearest the box's top corner:
    // a segment from there along an outward normal soon leaves the shell.
    size_t at = 0;
    double best = 0.0;
    for (size_t k = 0; k < faces.size(); ++k) {
        const NK_MMBOX* fb = nk_ob_box(faces[k]);
        double C[3];
        if (!fb)
            continue;
        nk_box_center(fb, C, 3);
        const double d2 = nk_v_dist_sq(C, box->max, 3);
        if (k == 0 || d2 < best)
            at = k, best = d2;
    }
    const double L = 1.2 * nk_v_dist(box->min, box->max, 3);
    // A shell thinner than the crossing tolerance somewhere (a slab left
    // where two solids overlap a little) is tried again with the distance
    // tolerance.
    const size_t first = at;
    for (double tol : {kCrossTol, nk_tol.dist}) {
        at = first;
        for (int attempt = 0; attempt < kOuterAttempts; ++attempt) {
            // The first face from `at` on with a point well inside it.
            size_t k = 0;
            double u = 0.0, v = 0.0, P[3], N[3];
            bool found = false;
            for (size_t i = 0; i < faces.size() && !found; ++i) {
                k = (at + i) % faces.size();
                found = nk_face_inner_uv(faces[k], &u, &v, 1e-18, nullptr) == 1;
            }
            if (!found)
                return sh->outer;
            size_t bad = k;
            int count = -1;
            if (nk_srf_pt_norm(u, v, faces[k]->srf, P, N) >= 0) {
                double D[3];
                nk_v_scale(faces[k]->flipnorm ? -L : L, N, D, 3);
                count = count_crossings(faces, k, P, D, tol, &bad);
            }
            if (count == -2)
                break;
            if (count > 0) {
                sh->outer = count % 2 == 0 ? -1 : 1;
                return sh->outer;
            }
            at = bad == k ? k + 1 : bad;
        }
    }
    sh->outer = 2;
    return 2;
}
