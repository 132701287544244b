// nk_x_te_bnd: a trimmed edge against the boundary edges of a face. When an
// edge lies on the face's surface, its meetings with the surface are not
// isolated points; what counts is where it crosses or touches the face's
// boundary. Here are that intersection, the pruning of the curve-curve
// records it reads, and the sorting and merging of the point records along
// the edge.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const int kRoutine = 4347;
const double kUnset = 1e11;     // a value not yet computed
const int kUnknown = 11111;     // a relation or side code not yet known
const double kEnd = 1e-10;      // parameter closeness to a domain end
const double kFlat = 0x1p-26;

// Unlinks and frees r, keeping the header's head valid.
void del_rec(NK_XCC_HEADER* xcc, NK_CCXD* r)
{
    if (xcc->ccxd0 == r)
        xcc->ccxd0 = r->next != r ? r->next : nullptr;
    nk_del_ccxd(&r);
}

int ring_len(const NK_CCXD* first)
{
    if (!first)
        return 0;
    int n = 1;
    for (const NK_CCXD* r = first->next; r != first; r = r->next)
        ++n;
    return n;
}

// Where a record lies against the ends of the two domains.
struct Ends {
    double a[2], b[2];  // domains of curve A (s) and curve B (t)
    bool at_a(const NK_CCXD* r) const
    {
        return std::fabs(r->s - a[0]) < kEnd || std::fabs(r->s - a[1]) < kEnd;
    }
    bool at_b(const NK_CCXD* r) const
    {
        return std::fabs(r->t - b[0]) < kEnd || std::fabs(r->t - b[1]) < kEnd;
    }
    bool both(const NK_CCXD* r) const { return at_a(r) && at_b(r); }
    bool any(const NK_CCXD* r) const { return at_a(r) || at_b(r); }
};

bool straight(const NK_CURVE* c)
{
    return c->nbs == 1 && c->bs0 && c->bs0->m == 1 && c->bs0->n == 1;
}

// Unit tangent of a curve at t, or zeros.
void unit_tan(NK_CURVE* c, double t, double* T)
{
    double P[3] = {0, 0, 0}, D[3] = {0, 0, 0};
    T[0] = T[1] = T[2] = 0;
    if (nk_eval_crv_d1(t, c, P, D) < 0)
        return;
    const double l = nk_v_len(D, c->dim);
    if (l > 0)
        for (int k = 0; k < c->dim; ++k)
            T[k] = D[k] / l;
}

// Two straight curves meet in one point or overlap: keep the records of the
// ends. True when the call ends here.
bool prune_lines(NK_XCC_HEADER* xcc, const Ends& e)
{
    NK_CCXD* r0 = xcc->ccxd0;
    const int n = ring_len(r0);
    if (n == 2) {
        const bool e0 = e.any(r0), e1 = e.any(r0->next);
        if (e0 && e1)
            return true;
        if (e0 != e1)
            del_rec(xcc, e0 ? r0->next : r0);
    } else if (n == 3 && e.any(r0) && e.any(r0->prev)) {
        del_rec(xcc, r0->next);
        del_rec(xcc, r0->prev);
    }
    return false;
}

// Merges q into r (r kept): flags, the better point, q's exit word.
void merge_rec(NK_CCXD* r, const NK_CCXD* q, const Ends& e)
{
    if (q->at_s_knot)
        r->at_s_knot = q->at_s_knot;
    if (q->at_t_knot)
        r->at_t_knot = q->at_t_knot;
    if (q->md_A_to_B)
        r->md_A_to_B = q->md_A_to_B;
    if (q->md_B_to_A)
        r->md_B_to_A = q->md_B_to_A;
    if (q->parallel)
        r->parallel = q->parallel;
    bool take;
    if (e.both(q))
        take = true;
    else if (!e.both(r) && e.any(q))
        take = !e.any(r) || r->dist > q->dist;
    else
        take = !e.any(q) && !e.any(r) && r->dist > q->dist;
    if (take) {
        r->s = q->s;
        r->t = q->t;
        nk_v_copy(q->A, r->A, 3);
        nk_v_copy(q->B, r->B, 3);
        r->dist = q->dist;
    }
    r->to = q->to;
}

NK_TEFXV* vtx(const NK_TEFXD* d)
{
    return d ? d->hits : nullptr;
}

}  // namespace

void nk_ccxd_prune(NK_XCC_HEADER* xcc)
{
    if (!xcc || !xcc->crvA || !xcc->crvB || ring_len(xcc->ccxd0) < 2)
        return;
    NK_CURVE* A = xcc->crvA;
    NK_CURVE* B = xcc->crvB;
    Ends e;
    if (nk_crv_domain(A, e.a) != 0 || nk_crv_domain(B, e.b) != 0)
        return;
    if (straight(A) && straight(B) && prune_lines(xcc, e))
        return;
    // Duplicates: the walk stays on r after a merge.
    const double la = std::fabs(e.a[1] - e.a[0]), lb = std::fabs(e.b[1] - e.b[0]);
    for (NK_CCXD* r = xcc->ccxd0; r && r->next != xcc->ccxd0;) {
        NK_CCXD* q = r->next;
        if (nk_v_dist_sq(r->A, q->A, 3) < 1e-12 && std::fabs(r->t - q->t) < 0.01 * lb &&
            std::fabs(r->s - q->s) < 0.01 * la) {
            merge_rec(r, q, e);
            del_rec(xcc, q);
        } else {
            r = q;
        }
    }
    // A record at an end of either curve sees no partner beyond that end.
    NK_CCXD* r = xcc->ccxd0;
    for (int i = ring_len(r); i > 0; --i, r = r->next) {
        if (std::fabs(r->s - e.a[0]) < kFlat)
            r->from = -1;
        else if (std::fabs(r->s - e.a[1]) < kFlat)
            r->to = -1;
        const bool at_b0 = std::fabs(r->t - e.b[0]) < kFlat;
        const bool at_b1 = std::fabs(r->t - e.b[1]) < kFlat;
        if ((r->from == 0 || r->to == 0) && (at_b0 || at_b1)) {
            double TA[3], TB[3];
            unit_tan(A, r->s, TA);
            unit_tan(B, r->t, TB);
            const double d = nk_v_dot(TA, TB, A->dim);
            if (r->from == 0 && ((at_b0 && d > 0) || (!at_b0 && d <= 0)))
                r->from = -1;
            if (r->to == 0 && ((at_b1 && d > 0) || (!at_b1 && d <= 0)))
                r->to = -1;
        }
    }
    // The inside of a run along each other carries no information.
    NK_CCXD* head = xcc->ccxd0;
    for (NK_CCXD* q = head->next; q != head && q != head->prev;) {
        NK_CCXD* nx = q->next;
        if (q->from == 0 && q->to == 0)
            del_rec(xcc, q);
        q = nx;
    }
}

NK_TEFXD* nk_tefx_sort(NK_TEFXD** list)
{
    if (!list || !*list)
        return nullptr;
    std::vector<NK_TEFXD*> v;
    NK_TEFXD* r = *list;
    do {
        v.push_back(r);
        r = r->next;
    } while (r != *list);
    std::stable_sort(v.begin(), v.end(),
                     [](const NK_TEFXD* a, const NK_TEFXD* b) { return a->t < b->t; });
    const size_t n = v.size();
    // Two records at one point: the one that runs along the boundary
    // before the point comes second.
    for (size_t i = 0; i + 1 < n; ++i) {
        NK_TEFXD* a = v[i];
        NK_TEFXD* b = v[i + 1];
        if (nk_v_dist(a->P, b->P, 3) <= 1e-6 && std::fabs(a->t - b->t) <= 1e-9 &&
            ((vtx(a) && vtx(a)->to == 4) || (vtx(b) && vtx(b)->from == 4)))
            std::swap(v[i], v[i + 1]);
    }
    // Merge neighbours (cyclically) at one point of the same boundary place.
    std::vector<bool> gone(n, false);
    for (size_t i = 0; i < n && n > 1; ++i) {
        if (gone[i])
            continue;
        size_t j = (i + 1) % n;
        while (gone[j] && j != i)
            j = (j + 1) % n;
        if (j == i)
            break;
        NK_TEFXD* a = v[i];
        NK_TEFXD* b = v[j];
        NK_TEFXV* va = vtx(a);
        NK_TEFXV* vb = vtx(b);
        if (!va || !vb || nk_v_dist_l1(a->P, b->P, 3) > 1e-6 || std::fabs(a->t - b->t) > 1e-9 ||
            nk_v_dist_l1(va->uv, vb->uv, 2) > 1e-9)
            continue;
        if (va->from == 4 && vb->to == 4)
            continue;
        if (va->from == 4) {
            vb->from = 4;
            vb->bte = va->bte;
            vb->bt = va->bt;
        }
        if (va->to == 4) {
            vb->to = 4;
            vb->bte = va->bte;
            vb->bt = va->bt;
        }
        gone[i] = true;
    }
    NK_TEFXD* head = nullptr;
    NK_TEFXD* last = nullptr;
    for (size_t i = 0; i < n; ++i) {
        NK_TEFXD* d = v[i];
        if (gone[i]) {
            d->next = d->prev = d;
            nk_free_tefxd1(&d);
            continue;
        }
        if (!head)
            head = d;
        else {
            last->next = d;
            d->prev = last;
        }
        last = d;
    }
    head->prev = last;
    last->next = head;
    *list = head;
    return head;
}

namespace {

// Work of one call: the tedge, its faces, the ring built so far.
struct TeBnd {
    NK_TEDGE* te;
    NK_FACE* face;
    NK_FACE* faceT;   // the tedge's own face, NULL without owner
    NK_FACE* faceTw;  // its twin's face
    NK_CURVE* edge;
    NK_TEFXD* ring = nullptr;
    int* status;
    int* err;
};

bool fail(TeBnd& w, int code, bool stat)
{
    if (stat)
        *w.status = 2;
    nk_err_hook(kRoutine, code, 904, 2, w.err);
    return false;
}

// The unit normal of a face's surface (flipnorm not applied): 1, else 0.
bool face_normal(NK_FACE* f, const double* uv, double* N)
{
    return f && f->srf && nk_srf_norm(uv[0], uv[1], f->srf, N) >= 0;
}

// One intersection record of the tedge's edge with boundary tedge b: a
// point record appended to the ring unless the refined points lie apart.
bool add_point(TeBnd& w, NK_TEDGE* b, NK_CCXD* r, const double* domA, const double* domB)
{
    double PA[3], PB[3];
    const bool inside = std::fabs(r->s - domA[0]) >= kEnd && std::fabs(r->s - domA[1]) >= kEnd &&
                        std::fabs(r->t - domB[0]) >= kEnd && std::fabs(r->t - domB[1]) >= kEnd;
    if (r->dist >= 1e-6 || inside) {
        double s = r->s, t = r->t;
        int e = 0;
        nk_te_te_near(w.te, b, &s, &t, PA, PB, &e);
        if (e)
            return fail(w, 4, true);
    } else {
        nk_v_copy(r->A, PA, 3);
        nk_v_copy(r->B, PB, 3);
    }
    if (nk_v_dist(PA, PB, 3) > 1e-6)
        return true;
    const double unset4[4] = {kUnset, kUnset, kUnset, kUnset};
    NK_TEFXD* C = nk_bld_tefxd(w.ring, 1, w.faceT ? PA : r->A, unset4, r->s, kUnset, kUnset,
                               nullptr, nullptr);
    if (!C)
        return fail(w, 5, true);
    if (!w.ring)
        w.ring = C;
    if (w.faceT) {
        int flag = 0, e = 0;
        nk_eval_te(r->s, 0, w.te, 0, nullptr, C->uv, C->uvtw, &C->tp, &C->tptw, &flag, &e);
        if (flag || e)
            return fail(w, 5, true);
    }
    const double uv_unset[2] = {kUnset, kUnset};
    const int rel[2] = {kUnknown, kUnknown};
    const int side[2] = {r->from ? 100 : 4, r->to ? 100 : 4};
    NK_TEFXV* D = nk_bld_tefxv(nullptr, w.face, uv_unset, rel, side, b, r->t);
    if (!D)
        return fail(w, 6, true);
    C->hits = D;
    D->dist = 0;
    {
        int flag = 0, e = 0;
        nk_eval_te(r->t, 0, b, 0, nullptr, D->uv, nullptr, nullptr, nullptr, &flag, &e);
        if (flag || e)
            return fail(w, 6, true);
    }
    if (!w.faceT)
        return true;
    double NF[3], NT[3];
    if (!face_normal(w.face, D->uv, NF))
        return fail(w, 1, false);
    if (!face_normal(w.faceT, C->uv, NT))
        return fail(w, 2, false);
    D->on_own = nk_face_face_rel(w.face, D->uv, NF, w.faceT, C->uv, NT);
    if (w.faceTw) {
        double NW[3];
        if (!face_normal(w.faceTw, C->uvtw, NW))
            return fail(w, 3, false);
        D->on_twin = nk_face_face_rel(w.face, D->uv, NF, w.faceTw, C->uvtw, NW);
    }
    return true;
}

// The tedge's edge against one boundary tedge; false after an error.
bool against(TeBnd& w, NK_TEDGE* b, double tol)
{
    NK_CURVE* bedge = nk_te_edge(b);
    if (!bedge)
        return true;
    NK_XCC_HEADER xcc{};
    xcc.rec = NK_XCC_HEADER_ID;
    xcc.eps = tol;
    xcc.crvA = w.edge;
    xcc.crvB = bedge;
    int e = 0;
    nk_xcc_eps(&xcc, &e);
    bool ok = true;
    if (e) {
        ok = fail(w, 4, true);
    } else {
        nk_ccxd_prune(&xcc);
        double domA[2], domB[2];
        if (nk_crv_domain(w.edge, domA) != 0 || nk_crv_domain(bedge, domB) != 0) {
            ok = fail(w, 4, true);
        } else {
            NK_CCXD* r = xcc.ccxd0;
            for (int i = ring_len(r); i > 0 && ok; --i, r = r->next)
                ok = add_point(w, b, r, domA, domB);
        }
    }
    nk_free_ccxd(&xcc.ccxd0);
    return ok;
}

}  // namespace

void nk_x_te_bnd(NK_TEDGE* te, NK_FACE* face, double tol, NK_TEFXD** list, int* status, int* err)
{
    *status = 0;
    *list = nullptr;
    if (!te || !face)
        return;
    TeBnd w{};
    w.te = te;
    w.face = face;
    w.status = status;
    w.err = err;
    if (te->owner) {
        w.faceT = te->owner->owner;
        NK_TEDGE* tw = te->twin && te->twin != te ? te->twin : nullptr;
        w.faceTw = tw && tw->owner ? tw->owner->owner : nullptr;
        w.edge = nk_te_edge(te);
    } else {
        w.edge = te->edge;
    }
    if (!w.edge)
        return;
    NK_BOUNDARY* bnd = face->bnd0;
    for (int nb = 0; bnd && (nb == 0 || bnd != face->bnd0); ++nb, bnd = bnd->next) {
        NK_TEDGE* b = bnd->te0;
        for (int k = 0; b && (k == 0 || b != bnd->te0); ++k, b = b->next) {
            if (!against(w, b, tol)) {
                // What was made so far is of no use to the caller.
                nk_free_tefxd(&w.ring);
                return;
            }
        }
    }
    *list = w.ring;
    nk_tefx_sort(list);
}
