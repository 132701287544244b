// nk_flip: reversing the orientation of any kernel object in place, and
// chaining loose curves end to end into as few curves as possible.
#include "src/nk/nkapi.h"

#include "kernel/nk.h"

#include <cmath>
#include <utility>
#include <vector>

// Exchanges the two coordinates of every control point of a 2-D curve.
static void swap_uv(NK_CURVE* pc)
{
    // Fewer than two coordinates leave nothing to exchange, so such a curve is left as it is.
    if (!pc || !pc->bs0 || pc->dim < 2)
        return;
    NK_SPLINE* bs = pc->bs0;
    // The splines may form a ring or end in null, so the walk stops at nbs, at null or on coming
    // back to bs0; visiting a spline twice would swap its coordinates back.
    for (int i = 0; i < pc->nbs && bs; ++i, bs = bs->next) {
        for (NK_NODE* p = bs->node0; p; p = p->next)
            if (p->Pw)
                std::swap(p->Pw[0], p->Pw[1]);
        nk_ob_rebox(bs);
        if (bs->next == pc->bs0)
            break;
    }
    nk_ob_rebox(pc);
}

// A face turned over: its surface's u and v exchanged, every parameter curve
// mirrored to match, and every loop run backwards so that it keeps its sense
// in the new parameter plane. A parameter curve is reversed onto the negated
// domain (nk_crv_rev negates its parameters), which keeps its 3-D edge by
// toggling revedge.
static void face_flip(NK_FACE* face)
{
    if (face->srf)
        nk_srf_transpose(face->srf);
    NK_BOUNDARY* bnd = face->bnd0;
    for (int nb = 0; bnd && nb < 1000000; ++nb) {
        // The edges are gathered before anything is relinked, because swapping next and prev
        // during the walk would send it backwards.
        std::vector<NK_TEDGE*> ring;
        NK_TEDGE* te = bnd->te0;
        while (te && ring.size() < 10000000) {
            ring.push_back(te);
            te = te->next;
            if (te == bnd->te0)
                break;
        }
        // The links are turned round only for a ring that came back to te0; in a chain ending in
        // null, te0 would otherwise become the tail.
        const bool closed = te == bnd->te0;
        for (NK_TEDGE* e : ring) {
            swap_uv(e->pedge);
            if (e->pedge)
                nk_crv_rev(e->pedge);
            e->revedge = e->revedge ? 0 : 1;
            if (closed)
                std::swap(e->next, e->prev);
        }
        nk_ob_rebox(bnd);
        bnd = bnd->next;
        if (bnd == face->bnd0)
            break;
    }
}

// Dispatches on the record class and calls itself one level deeper for members of containers. A
// container answers 0 whatever its members answered, so the caller gets -2 only for the class of
// the top object itself. The depth limit of 64 ends the descent into a list that holds itself.
static int flip_one(void* ob, int depth)
{
    if (!ob)
        return -1;
    if (depth > 64)
        return -2;
    switch (nk_ob_rec(ob)) {
    case NK_LIST_ID: {
        NK_LIST* list = (NK_LIST*)ob;
        NK_LINK* l = list->link0;
        for (int i = 0; l && i < list->length; ++i, l = l->next)
            if (l->ob)
                flip_one(l->ob, depth + 1);
        return 0;
    }
    case NK_SPLINE_ID:
        nk_bs_flip((NK_SPLINE*)ob);
        return 0;
    case NK_CURVE_ID:
        nk_crv_flip((NK_CURVE*)ob);
        return 0;
    case NK_CRVS_LIST_ID: {
        NK_CRVS_LIST* cl = (NK_CRVS_LIST*)ob;
        NK_CRVS* c = cl->crvs0;
        for (int i = 0; c && i < cl->n; ++i) {
            if (c->crv)
                flip_one(c->crv, depth + 1);
            c = c->next;
            if (c == cl->crvs0)
                break;
        }
        return 0;
    }
    case NK_SURFACE_ID:
        nk_srf_transpose((NK_SURFACE*)ob);
        return 0;
    case NK_FACE_ID:
        face_flip((NK_FACE*)ob);
        return 0;
    case NK_SHELL_ID:
        nk_sh_flip((NK_SHELL*)ob);
        return 0;
    case NK_PART_ID: {
        NK_PART* part = (NK_PART*)ob;
        NK_SHELL* sh = part->oshell;
        for (int i = 0; sh && i < 1000000; ++i) {
            nk_sh_flip(sh);
            sh = sh->next;
            if (sh == part->oshell)
                break;
        }
        return 0;
    }
    case NK_ASSEMBLY_ID: {
        NK_ASSEMBLY* as = (NK_ASSEMBLY*)ob;
        NK_PART* part = as->part0;
        for (int i = 0; part && i < 1000000; ++i) {
            flip_one(part, depth + 1);
            part = part->next;
            if (part == as->part0)
                break;
        }
        return 0;
    }
    default:
        return -2;
    }
}

// The object is changed where it stands and *ob is only read. Answers 0, -1 for a null object, or
// -2 for a class with no case in flip_one.
int nk_flip(void** ob)
{
    if (!ob || !*ob)
        return -1;
    return flip_one(*ob, 0);
}

// ---- chaining -----------------------------------------------------------------

// Sets a clamped spline's first (end 0) or last control point to M.
static void set_end_cp(NK_SPLINE* bs, int end, const double* M)
{
    NK_NODE* node = end ? nk_bs_tail_node(bs) : bs->node0;
    if (!node || !node->Pw)
        return;
    // With rat == -1 the coordinates are stored multiplied by the weight that follows them, so M
    // must be scaled: M = (4, 2) at weight 0.5 is stored as 2, 1 with the weight unchanged.
    const double w = bs->rat == -1 ? node->Pw[bs->dim] : 1.0;
    for (int i = 0; i < bs->dim; ++i)
        node->Pw[i] = M[i] * w;
    nk_ob_rebox(bs);
}

// Pulls the end of crvA and the start of *crvB onto M, then appends the second to the first and
// frees it. When both are the same curve it is closed instead and stays in its slot. nk_crvs_chain
// reads a slot that is still set after joining two curves as a refusal.
void nk_crv_join_at(NK_CURVE* crvA, NK_CURVE** crvB, const double* M)
{
    if (!crvA || !crvA->bs0 || !crvB || !*crvB || !(*crvB)->bs0 || !M)
        return;
    NK_CURVE* b = *crvB;
    NK_SPLINE* last = crvA->bs0->prev ? crvA->bs0->prev : crvA->bs0;
    // Clamping comes before the point is set, because only a clamped end passes through its last
    // control point and so lands exactly on M.
    nk_bs_clamp(last, 1);
    set_end_cp(last, 1, M);
    nk_bs_clamp(b->bs0, -1);
    set_end_cp(b->bs0, 0, M);
    if (b == crvA) {
        crvA->form = 1;
        nk_ob_rebox(crvA);
        return;
    }
    if (b->dim != crvA->dim)
        return;
    nk_crv_append(crvA, b);
    nk_free_crv(crvB);
    nk_ob_rebox(crvA);
}

namespace {
// Cached end points of one curve. nk_crvs_chain must swap or update them with every flip, exchange
// and join, as they are not evaluated again.
struct Ends {
    std::vector<double> P[2];  // start, end
};
}  // namespace

static double dist(const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    return nk_v_dist(a.data(), b.data(), (int)n);
}

static void midpoint(const std::vector<double>& a, const std::vector<double>& b, double* M)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        M[i] = 0.5 * (a[i] + b[i]);
}

// Fails on an empty curve, a dimension outside 1 to NK_MAX_DIM or a non-finite end; the upper
// bound also keeps the caller's fixed array M large enough.
static bool read_ends(NK_CURVE* c, Ends* e)
{
    double dom[2];
    if (!c->bs0 || c->dim < 1 || c->dim > NK_MAX_DIM || nk_crv_domain(c, dom) != 0)
        return false;
    for (int k = 0; k < 2; ++k) {
        e->P[k].assign((size_t)c->dim, 0.0);
        nk_crv_end_pt(c, k, e->P[k].data());
        for (double x : e->P[k])
            if (!std::isfinite(x))
                return false;
    }
    return true;
}

// Greedy joining: each slot j is joined to the nearest later curve within tol, and the result
// moves to the later slot, where the loop meets it again. For AB, BC, CD the slots become -, AC,
// CD, then -, -, AD, and the answer is 1 with AD moved to the front. Null entries are skipped.
int nk_crvs_chain(int count, NK_CURVE** crvs, double tol, int ends_only)
{
    if (count < 1 || !crvs)
        return -1;
    std::vector<Ends> ends((size_t)count);
    double M[NK_MAX_DIM];
    for (int i = 0; i < count; ++i) {
        NK_CURVE* c = crvs[i];
        if (!c)
            continue;
        if (!read_ends(c, &ends[(size_t)i]))
            return -1;
        Ends& e = ends[(size_t)i];
        // A curve whose own ends meet is closed first; its form is then no longer 0, which keeps
        // it out of the pairing below.
        if (dist(e.P[0], e.P[1]) <= tol) {
            midpoint(e.P[0], e.P[1], M);
            nk_crv_join_at(c, &crvs[i], M);
            e.P[0].assign(M, M + c->dim);
            e.P[1] = e.P[0];
        }
    }
    for (int j = 0; j + 1 < count; ++j) {
        if (!crvs[j] || crvs[j]->form != 0)
            continue;
        double best = 1000.0 * tol + 1000.0;
        int bk = -1, bej = 0, bek = 0;
        for (int ej = 0; ej < 2; ++ej)
            for (int k = j + 1; k < count; ++k) {
                if (!crvs[k] || crvs[k]->form != 0 || crvs[k]->dim != crvs[j]->dim)
                    continue;
                for (int ek = 0; ek < 2; ++ek) {
                    // With ends_only just start-to-end pairs remain, so no curve has its direction
                    // reversed.
                    if (ends_only && ej == ek)
                        continue;
                    const double d = dist(ends[(size_t)j].P[ej], ends[(size_t)k].P[ek]);
                    // The strict comparison lets the first of equally near candidates win: the
                    // start of j before its end, then the lowest k.
                    if (d < best) {
                        best = d;
                        bk = k, bej = ej, bek = ek;
                    }
                }
            }
        if (bk < 0 || !(best <= tol))
            continue;
        const int k = bk;
        midpoint(ends[(size_t)j].P[bej], ends[(size_t)k].P[bek], M);
        // Here k runs into the start of j, so exchanging the slots puts them in order without
        // reversing either. Otherwise a curve is flipped where needed, so that the end of j meets
        // the start of k.
        if (bej == 0 && bek == 1) {
            std::swap(crvs[j], crvs[k]);
            std::swap(ends[(size_t)j], ends[(size_t)k]);
        } else {
            if (bej == 0) {
                nk_crv_flip(crvs[j]);
                std::swap(ends[(size_t)j].P[0], ends[(size_t)j].P[1]);
            }
            if (bek == 1) {
                nk_crv_flip(crvs[k]);
                std::swap(ends[(size_t)k].P[0], ends[(size_t)k].P[1]);
            }
        }
        NK_CURVE* a = crvs[j];
        nk_crv_join_at(a, &crvs[k], M);
        if (crvs[k])  // not joined
            continue;
        crvs[k] = a;
        crvs[j] = nullptr;
        // The far end in ends[k] is already right, since k supplied the tail; only the start has
        // to come from j.
        ends[(size_t)k].P[0] = ends[(size_t)j].P[0];
        if (dist(ends[(size_t)k].P[0], ends[(size_t)k].P[1]) <= tol) {
            midpoint(ends[(size_t)k].P[0], ends[(size_t)k].P[1], M);
            nk_crv_join_at(a, &crvs[k], M);
            ends[(size_t)k].P[0].assign(M, M + a->dim);
            ends[(size_t)k].P[1] = ends[(size_t)k].P[0];
        }
    }
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (crvs[i]) {
            NK_CURVE* c = crvs[i];
            // The slot is cleared before the curve is stored, since n may equal i and clearing
            // afterwards would lose it.
            crvs[i] = nullptr;
            crvs[n++] = c;
        }
    return n;
}
