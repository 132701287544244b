// nk_sh_slice: splicing a chain of new trimmed edges into a face's loops:
// splitting the face in two, cutting a hole, joining two loops, leaving a
// spur or a slit. The chains travel in boundary records used as
// containers; choosing the primitive is the caller's work.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_face_te.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/construct/nk_srf_sub.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"

#include <vector>

namespace {

// The trimming flag of the split primitives: new faces' surfaces are
// shrunk to their outer loops.
const int kSplitTrim = 1;

std::vector<NK_TEDGE*> ring_tedges(NK_TEDGE* te0)
{
    std::vector<NK_TEDGE*> out;
    NK_TEDGE* te = te0;
    // Bounded by the ring: a broken ring stops at its first repeat.
    while (te) {
        out.push_back(te);
        te = te->next;
        if (te == te0 || out.size() > 1000000)
            break;
    }
    return out;
}

std::vector<NK_BOUNDARY*> ring_bnds(NK_BOUNDARY* b0)
{
    std::vector<NK_BOUNDARY*> out;
    NK_BOUNDARY* b = b0;
    while (b) {
        out.push_back(b);
        b = b->next;
        if (b == b0 || out.size() > 1000000)
            break;
    }
    return out;
}

void give_to(NK_TEDGE* te0, NK_BOUNDARY* owner)
{
    for (NK_TEDGE* te : ring_tedges(te0))
        te->owner = owner;
}

// Sets the first (end 0) or last (end 1) control point of a 2-D curve.
void set_end_cp(NK_CURVE* crv, int end, const double* P)
{
    if (!crv || !crv->bs0)
        return;
    NK_SPLINE* bs = end == 0 ? crv->bs0 : crv->bs0->prev;
    NK_NODE* n = end == 0 ? bs->node0 : nk_bs_tail_node(bs);
    if (!n || !n->Pw)
        return;
    const double w = bs->rat == -1 ? n->Pw[bs->dim] : 1.0;
    for (int c = 0; c < 2 && c < bs->dim; ++c)
        n->Pw[c] = P[c] * w;
    nk_ob_rebox(bs);
    nk_set_crv_box(crv);
}

// The start point of a loop: its first pedge at its first knot.
bool bnd_start_uv(NK_BOUNDARY* b, double* uv)
{
    return b && b->te0 && nk_crv_end_at(b->te0->pedge, 0, nullptr, uv);
}

// Orientation of a loop as a btype: 0 counter-clockwise, 1 clockwise.
int loop_btype(NK_BOUNDARY* b)
{
    return nk_q_sh_outer(b) == 1 ? 1 : 0;
}

// Loops of face other than its first and `keep` lying inside `outer`
// move to the end of g's loop ring. 0, or 1 on a failed test.
int move_inner_loops(NK_FACE* face, NK_BOUNDARY* keep, NK_BOUNDARY* outer, NK_FACE* g)
{
    for (NK_BOUNDARY* m : ring_bnds(face->bnd0)) {
        if (m == face->bnd0 || m == keep || m == outer)
            continue;
        double uv[2];
        if (!bnd_start_uv(m, uv))
            continue;
        int on = 0;
        const int in = nk_q_uv_in_bnd(uv[0], uv[1], outer->te0, 1, &on);
        if (in == -2)
            return 1;
        if (in != 1)
            continue;
        // Out of the face's ring, onto the end of g's.
        m->next->prev = m->prev;
        m->prev->next = m->next;
        if (face->bnd0 == m)
            face->bnd0 = m->next;
        NK_BOUNDARY* g0 = g->bnd0;
        m->next = g0;
        m->prev = g0->prev;
        g0->prev->next = m;
        g0->prev = m;
        m->owner = g;
    }
    return 0;
}

// Shrinks a face's surface to the box of its first loop, widened to the
// surface's knots; the surface is left whole when that box is unusable.
void shrink_srf(NK_FACE* f)
{
    if (!f || !f->srf || !f->bnd0 || !f->bnd0->box || !f->bnd0->box->min)
        return;
    double u0 = f->bnd0->box->min[0], u1 = f->bnd0->box->max[0];
    double v0 = f->bnd0->box->min[1], v1 = f->bnd0->box->max[1];
    if (nk_srf_snap_rect(f->srf, &u0, &u1, &v0, &v1) != 0)
        return;
    const double P0[2] = {u0, v0}, P1[2] = {u1, v1};
    nk_srf_sub(P0, P1, f->srf);
}

void face_box_from_srf(NK_FACE* f)
{
    if (f && f->box && f->srf && f->srf->box && f->srf->dim == 3)
        nk_box_copy(f->srf->box, f->box, 3);
}

// A new face after `face` in its shell's ring: a copy of its surface,
// its flipnorm and ftype, with `outer` as its first loop.
NK_FACE* new_face_after(NK_FACE* face, NK_BOUNDARY* outer)
{
    NK_SURFACE* srf = face->srf ? nk_srf_copy(face->srf, nullptr) : nullptr;
    NK_FACE* g = nk_bld_face(face->next, face, face->owner, srf, face->flipnorm, face->ftype,
                             nullptr);
    if (!g)
        return nullptr;
    g->bnd0 = outer;
    outer->next = outer->prev = outer;
    outer->owner = g;
    outer->btype = 0;
    return g;
}

} // namespace

int nk_split_trim_flag()
{
    return kSplitTrim;
}

NK_BOUNDARY* nk_bnd_rev_copy(NK_BOUNDARY* bnd)
{
    if (!bnd || !bnd->te0)
        return nullptr;
    const std::vector<NK_TEDGE*> tes = ring_tedges(bnd->te0);
    NK_BOUNDARY* r = nk_bld_bnd(nullptr, nullptr, bnd->owner, bnd->btype == -1 ? -1 : 1 - bnd->btype,
                                nullptr);
    if (!r)
        return nullptr;
    r->next = r->prev = r;
    NK_TEDGE* first = nullptr;
    for (size_t i = tes.size(); i-- > 0;) {
        NK_TEDGE* p = tes[i];
        NK_CURVE* pe = nk_crv_copy(p->pedge, nullptr);
        if (!pe) {
            nk_free_bnd(&r);
            return nullptr;
        }
        nk_crv_rev(pe);
        NK_TEDGE* t = nk_bld_te(first, nullptr, r, nullptr, p->e_tol, 1 - p->revedge, p->gcon,
                                p->mono, pe, p->pe_tol, p);
        if (!t) {
            nk_free_crv(&pe);
            nk_free_bnd(&r);
            return nullptr;
        }
        if (!first) {
            first = t;
            r->te0 = t;
        }
        p->gcon = -2;
        t->gcon = -2;
    }
    if (bnd->box && r->box)
        nk_box_copy(bnd->box, r->box, 2);
    return r;
}

void nk_te_link(NK_TEDGE* a, NK_TEDGE* b, NK_TEDGE* c, NK_TEDGE* d)
{
    d->next = a;
    a->prev = d;
    b->next = c;
    c->prev = b;
    double P[2];
    if (nk_crv_end_at(d->pedge, 1, nullptr, P))
        set_end_cp(a->pedge, 0, P);
    if (nk_crv_end_at(c->pedge, 0, nullptr, P))
        set_end_cp(b->pedge, 1, P);
}

void nk_bnd_swap(NK_BOUNDARY* A, NK_BOUNDARY* B)
{
    std::swap(A->te0, B->te0);
    std::swap(A->box, B->box);
    std::swap(A->btype, B->btype);
    give_to(A->te0, A);
    give_to(B->te0, B);
}

int nk_face_slice_trim(int flag, NK_BOUNDARY* back, NK_BOUNDARY* chain, NK_TEDGE* teA,
                       NK_TEDGE* teB, int trim, int* err)
{
    NK_BOUNDARY* L = teA->owner;
    NK_FACE* face = L->owner;
    if (teA == teB && back->btype == 0)
        std::swap(chain, back);
    give_to(chain->te0, L);
    NK_TEDGE* c_first = chain->te0;
    NK_TEDGE* c_last = c_first->prev;
    NK_TEDGE* b_first = back->te0;
    NK_TEDGE* b_last = b_first->prev;
    NK_TEDGE* a_next = teA->next;
    NK_TEDGE* b_next = teB->next;
    if (teA != teB) {
        nk_te_link(a_next, teB, c_first, c_last);
        L->te0 = a_next;
    } else {
        // The chain closes on itself at the vertex: L holds it alone.
        c_last->next = c_first;
        c_first->prev = c_last;
        L->te0 = c_first;
    }
    nk_set_bnd_box(L);
    // The cut-off part, closed with back, becomes the new loop E.
    nk_te_link(b_next, teA, b_first, b_last);
    NK_BOUNDARY* E = nk_bld_bnd(nullptr, nullptr, nullptr, 0, b_next);
    if (!E) {
        if (err)
            *err = 1;
        return 0;
    }
    E->next = E->prev = E;
    nk_set_bnd_box(E);
    L->btype = loop_btype(L);
    E->btype = loop_btype(E);
    if (flag || L->btype == 0)
        nk_bnd_swap(L, E);
    NK_FACE* g = new_face_after(face, E);
    if (!g) {
        nk_free_bnd(&E);
        if (err)
            *err = 1;
        return 0;
    }
    E->btype = 0;
    if (!flag && move_inner_loops(face, L, E, g) != 0) {
        if (err)
            *err = 1;
        return 0;
    }
    if (trim) {
        shrink_srf(face);
        shrink_srf(g);
    }
    face_box_from_srf(face);
    face_box_from_srf(g);
    for (NK_TEDGE* te : ring_tedges(L->te0)) {
        int e = 0;
        const int gc = nk_te_gcon(te, &e);
        if (e) {
            if (err)
                *err = e;
            return 0;
        }
        if (gc == -2 && te->twin && te->twin->owner != L)
            te->gcon = te->twin->gcon = 1;
    }
    chain->te0 = nullptr;
    back->te0 = nullptr;
    return 1;
}

int nk_face_slice(int flag, NK_BOUNDARY* back, NK_BOUNDARY* chain, NK_TEDGE* teA, NK_TEDGE* teB,
                  int* err)
{
    return nk_face_slice_trim(flag, back, chain, teA, teB, nk_split_trim_flag(), err);
}

int nk_face_hole_trim(NK_FACE* face, NK_BOUNDARY* hole, NK_BOUNDARY* outer, int trim, int* err)
{
    (void)err;
    // hole goes to the end of the face's loop ring.
    NK_BOUNDARY* b0 = face->bnd0;
    hole->next = b0;
    hole->prev = b0->prev;
    b0->prev->next = hole;
    b0->prev = hole;
    hole->owner = face;
    hole->btype = 1;
    give_to(hole->te0, hole);
    give_to(outer->te0, outer);
    NK_FACE* g = new_face_after(face, outer);
    if (!g) {
        if (err)
            *err = 1;
        return 0;
    }
    if (move_inner_loops(face, hole, outer, g) != 0) {
        if (err)
            *err = 1;
        return 0;
    }
    if (trim)
        shrink_srf(g);
    face_box_from_srf(g);
    for (NK_TEDGE* te : ring_tedges(hole->te0)) {
        te->gcon = 1;
        if (te->twin)
            te->twin->gcon = 1;
    }
    return 1;
}

int nk_face_hole(NK_FACE* face, NK_BOUNDARY* hole, NK_BOUNDARY* outer, int* err)
{
    return nk_face_hole_trim(face, hole, outer, nk_split_trim_flag(), err);
}

int nk_bnd_join_chain(NK_BOUNDARY* F, NK_BOUNDARY* R, NK_TEDGE* teStart, NK_TEDGE* teEnd)
{
    NK_BOUNDARY* LS = teStart->owner;
    NK_BOUNDARY* LE = teEnd->owner;
    const int bs = LS->btype, be = LE->btype;
    NK_TEDGE* f_first = F->te0;
    NK_TEDGE* f_last = f_first->prev;
    NK_TEDGE* r_first = R->te0;
    NK_TEDGE* r_last = r_first->prev;
    NK_TEDGE* s_next = teStart->next;
    NK_TEDGE* e_next = teEnd->next;
    // teStart, F, teEnd's old successor ... teEnd, R, teStart's old successor.
    nk_te_link(e_next, teStart, f_first, f_last);
    nk_te_link(s_next, teEnd, r_first, r_last);
    LS->te0 = s_next;
    give_to(LS->te0, LS);
    nk_set_bnd_box(LS);
    NK_FACE* face = LS->owner;
    if (bs != 0 && be != 0) {
        LS->btype = 1;
    } else {
        LS->btype = 0;
        if (face)
            face->bnd0 = LS;
    }
    F->te0 = nullptr;
    R->te0 = nullptr;
    LE->te0 = nullptr;
    if (face && face->bnd0 == LE)
        face->bnd0 = LS;
    nk_free_bnd(&LE);
    return 1;
}

int nk_bnd_add_spur(NK_BOUNDARY* A, NK_BOUNDARY* B, NK_TEDGE* te)
{
    NK_BOUNDARY* L = te->owner;
    give_to(A->te0, L);
    give_to(B->te0, L);
    NK_TEDGE* a_first = A->te0;
    NK_TEDGE* a_last = a_first->prev;
    NK_TEDGE* b_first = B->te0;
    NK_TEDGE* b_last = b_first->prev;
    nk_te_link(a_first, a_last, b_first, b_last);
    nk_te_link(te->next, te, a_first, b_last);
    if (L->box && A->box)
        nk_box_union(L->box, A->box, L->box, 2);
    A->te0 = nullptr;
    B->te0 = nullptr;
    return 1;
}

int nk_face_add_slit(NK_FACE* face, NK_BOUNDARY* A, NK_BOUNDARY* B)
{
    NK_TEDGE* a_first = A->te0;
    NK_TEDGE* a_last = a_first->prev;
    NK_TEDGE* b_first = B->te0;
    NK_TEDGE* b_last = b_first->prev;
    nk_te_link(a_first, a_last, b_first, b_last);
    give_to(a_first, A);
    A->btype = 1;
    A->owner = face;
    NK_BOUNDARY* b0 = face->bnd0;
    if (!b0) {
        face->bnd0 = A;
        A->next = A->prev = A;
    } else {
        A->next = b0;
        A->prev = b0->prev;
        b0->prev->next = A;
        b0->prev = A;
    }
    nk_set_bnd_box(A);
    B->te0 = nullptr;
    return 1;
}
