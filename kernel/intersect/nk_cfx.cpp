// nk_cfx.cpp: crossings of a curve with a face's trimming boundary. Each
// tedge is intersected with the curve in 3-D (against its edge) and in the
// surface's parameter space (against its pedge); the records are tidied
// (runs along the boundary kept as pairs, end records reduced to one),
// merged into one ring sorted by the pcurve parameter, and the pieces
// between them are classified as inside or outside the face.
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_face_pt.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/intersect/nk_pcrv.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Stored where a parameter does not exist: te_t for a tedge without an edge, tw and uvw without a
// usable twin, tp when there is no pcurve.
constexpr double NONE = 99999.0;
// Lower bound for the tolerance of the 3-D curve-curve intersection in nk_cfx_te.
constexpr double KDIST = 1e-6;
// About 1.49e-8, the square root of the double rounding unit 2^-52. It decides when two parameters
// count as equal and is the floor for parameter-space tolerances.
const double E26 = std::ldexp(1.0, -26);

double dist_n(const double* a, const double* b, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(s);
}

// The outputs are written only on success, so callers must test the answer before using them. A
// null curve counts as failure.
bool crv_dom(void* crv, double* t0, double* t1)
{
    double d[4];
    if (!crv || nk_domain(crv, d) != 0)
        return false;
    *t0 = d[0];
    *t1 = d[1];
    return true;
}

// ---- rings of records ----

template <class R>
void unlink_rec(R** head, R* r)
{
    // A record that is its own neighbour is the last one, so the ring becomes empty.
    if (r->next == r) {
        *head = nullptr;
    } else {
        r->prev->next = r->next;
        r->next->prev = r->prev;
        // Moving the head on to the next record keeps the order of the remaining ones.
        if (*head == r)
            *head = r->next;
    }
    // Unlinking does not free. The record is left as a ring of one, ready to be linked elsewhere
    // or released.
    r->next = r->prev = r;
}

// Links r before at (at the end of the ring when at is the head).
template <class R>
void link_before(R** head, R* at, R* r)
{
    // With an empty ring there is nothing to stand before, so at is not looked at.
    if (!*head) {
        r->next = r->prev = r;
        *head = r;
        return;
    }
    // The head is never moved here. Linking before the head therefore appends at the tail, and a
    // caller that wants r to come first must set the head itself.
    r->next = at;
    r->prev = at->prev;
    at->prev->next = r;
    at->prev = r;
}

// Unlinking comes first because it reads the record's links and moves the head; after the last
// record *head is null, which ends loops that free a whole ring.
void free_rec(NK_CFXD** head, NK_CFXD* r)
{
    unlink_rec(head, r);
    nk_mem_free((void**)&r, sizeof(NK_CFXD));
}

void del_ccxd(NK_XCC_HEADER* X, NK_CCXD* r)
{
    unlink_rec(&X->ccxd0, r);
    nk_free_ccxd(&r);
}

NK_CCXD* last_of(NK_CCXD* head)
{
    return head ? head->prev : nullptr;
}

int count_of(NK_CCXD* head)
{
    int n = 0;
    if (head) {
        NK_CCXD* r = head;
        do {
            ++n;
            r = r->next;
        } while (r != head);
    }
    return n;
}

// The kept record of an end run (first .. last in ring order) judged by
// field (from for the start run, to for the end run).
NK_CCXD* keep_of_run(NK_CCXD* first, NK_CCXD* last, bool use_from, double tol)
{
    // Choice falls in three stages: the closest record marked 6 or -6, where ends of both curves
    // meet; else the closest one with dist under 10 * tol; else the outermost record of the run.
    // The strict comparison lets the earlier record win a tie.
    NK_CCXD* best = nullptr;
    for (NK_CCXD* r = first;; r = r->next) {
        const int f = use_from ? r->from : r->to;
        if (std::abs(f) == 6 && (!best || r->dist < best->dist))
            best = r;
        if (r == last)
            break;
    }
    if (best)
        return best;
    for (NK_CCXD* r = first;; r = r->next) {
        if (r->dist < 10 * tol && (!best || r->dist < best->dist))
            best = r;
        if (r == last)
            break;
    }
    if (best)
        return best;
    return use_from ? first : last;
}

// Tidies one curve-curve result before records are made from it.
void cfx_xcc_prep(NK_XCC_HEADER* X, int sign)
{
    if (!X || !X->ccxd0)
        return;
    NK_CURVE* A = X->crvA;
    NK_CURVE* B = X->crvB;
    const double tol = X->eps, e = E26;
    double a0, a1, b0, b1;
    if (!crv_dom(A, &a0, &a1) || !crv_dom(B, &b0, &b1))
        return;
    // 1. A crossing at the seam of a closed edge is kept once.
    if (B->form > 0 && sign != 0) {
        // The two ends of a closed edge are the same point, so a crossing there can turn up at
        // both b0 and b1. A positive sign drops the one at b0, a negative sign the one at b1. A
        // record must lie on the seam point and also within a tenth of the domain from that end.
        double Bs[3] = {0, 0, 0};
        nk_eval1_0(b0, B, Bs);
        const double at = sign > 0 ? b0 : b1;
        NK_CCXD* r = X->ccxd0;
        // The count is taken before the loop, so each original record is visited once even though
        // deletions shrink the ring and move its head. If the last one goes, ccxd0 becomes null
        // and the loop stops before nx is used.
        for (int n = count_of(X->ccxd0); n > 0 && X->ccxd0; --n) {
            NK_CCXD* nx = r->next;
            if (dist_n(r->B, Bs, B->dim) < e && std::fabs(r->t - at) < 0.1 * (b1 - b0))
                del_ccxd(X, r);
            r = nx;
        }
        if (!X->ccxd0)
            return;
    }
    // 2.
    if (X->ccxd0->from == 0)
        X->ccxd0->from = -1;
    // A zero says the curves run together towards that neighbour. The first record has none before
    // it and the last none after it, so a zero there is turned into -1.
    if (last_of(X->ccxd0)->to == 0)
        last_of(X->ccxd0)->to = -1;
    // 3. Whether the curves run together between neighbours.
    for (NK_CCXD* p = X->ccxd0; p->next != X->ccxd0; p = p->next) {
        NK_CCXD* d = p->next;
        // p->to and d->from describe the same piece, so a test is needed only when they disagree
        // about an overlap.
        if ((d->from == 0) == (p->to == 0))
            continue;
        // Two inner points are tried, and both must meet for the piece to count as an overlap.
        // With p->s = 0 and d->s = 1 they lie at 0.33 and 0.67 on A, with B's parameters blended
        // the same way as first guesses.
        const double s1 = 0.67 * p->s + 0.33 * d->s, t1 = 0.67 * p->t + 0.33 * d->t;
        const double s2 = 0.33 * p->s + 0.67 * d->s, t2 = 0.33 * p->t + 0.67 * d->t;
        const int v = nk_q_crv_pts_meet(s1, A, t1, B, tol) && nk_q_crv_pts_meet(s2, A, t2, B, tol)
                          ? 0
                          : 1;
        p->to = d->from = v;
    }
    // 4. Records inside a run.
    {
        NK_CCXD* r = X->ccxd0;
        for (int n = count_of(X->ccxd0); n > 0 && X->ccxd0; --n) {
            NK_CCXD* nx = r->next;
            // Zero on both sides means the overlap goes on through this record. Its neighbours
            // already carry zeros facing it, so they still describe one unbroken run after it is
            // gone.
            if (r->from == 0 && r->to == 0)
                del_ccxd(X, r);
            r = nx;
        }
        if (!X->ccxd0)
            return;
    }
    // 5. End marks: 5 at A's ends, +-4 / +-6 at B's.
    {
        NK_CCXD* r = X->ccxd0;
        do {
            // This overwrites even a zero, whereas the B marks below leave zeros alone so that
            // overlaps stay recognisable.
            if (std::fabs(r->s - a0) < e)
                r->from = 5;
            if (std::fabs(r->s - a1) < e)
                r->to = 5;
            // Example: a record with from = 1 and to = 1 at the start of both curves first gets
            // from = 5, then to = -4 and from = -6. At B's far end the signs would be positive.
            for (int* f : {&r->to, &r->from}) {
                if (*f == 0)
                    continue;
                if (std::fabs(r->t - b0) < e)
                    *f = *f == 5 ? -6 : -4;
                else if (std::fabs(r->t - b1) < e)
                    *f = *f == 5 ? 6 : 4;
            }
            r = r->next;
        } while (r != X->ccxd0);
    }
    // 6. Leading run at A's start reduced to one record.
    if (count_of(X->ccxd0) >= 2 && std::abs(X->ccxd0->from) > 4) {
        NK_CCXD* first = X->ccxd0;
        NK_CCXD* last = first;
        // The run is the unbroken series of leading records whose from is 5 or 6 in size.
        while (last->next != first && std::abs(last->next->from) > 4)
            last = last->next;
        NK_CCXD* keep = keep_of_run(first, last, true, tol);
        const bool whole = last->next == first;
        if (whole) {
            // The walk starts behind first and goes round the ring, passing over keep, until one
            // record is left.
            for (NK_CCXD* r = first->next; X->ccxd0 && count_of(X->ccxd0) > 1;) {
                NK_CCXD* nx = r->next;
                if (r != keep)
                    del_ccxd(X, r);
                r = nx;
            }
            X->ccxd0 = keep;
            keep->from = 5;
        } else {
            NK_CCXD* after = last->next;
            // Everything after keep within the run goes first, then everything before it.
            for (NK_CCXD* r = keep->next; r != after;) {
                NK_CCXD* nx = r->next;
                del_ccxd(X, r);
                r = nx;
            }
            // The piece behind keep now ends at after, so both its flags must agree again; an
            // overlap leading into after is carried over to keep this way.
            if (keep != last)
                keep->to = after->from;
            for (NK_CCXD* r = first; r != keep;) {
                NK_CCXD* nx = r->next;
                del_ccxd(X, r);
                r = nx;
            }
            X->ccxd0 = keep;
            // A mark of 6 or -6 has served its purpose in the choice and is reduced to 5, the
            // value the later steps and the merging code compare with.
            keep->from = 5;
        }
    }
    // 7. The head at both ends of A stands for everything.
    if (count_of(X->ccxd0) >= 2 && X->ccxd0->from == 5 && std::abs(X->ccxd0->to) > 4) {
        // The records behind the head are deleted rather than the head, so ccxd0 stays the same
        // record throughout.
        while (X->ccxd0->next != X->ccxd0)
            del_ccxd(X, X->ccxd0->next);
        X->ccxd0->to = 5;
    }
    // 8. Trailing run at A's end.
    if (count_of(X->ccxd0) >= 2 && std::abs(last_of(X->ccxd0)->to) > 4) {
        NK_CCXD* last = last_of(X->ccxd0);
        NK_CCXD* first = last;
        // The walk back stops at the head; without that test it would go round a ring in which
        // every record qualifies.
        while (first != X->ccxd0 && std::abs(first->prev->to) > 4)
            first = first->prev;
        NK_CCXD* keep = keep_of_run(first, last, false, tol);
        if (first == X->ccxd0) {
            while (X->ccxd0->next != X->ccxd0) {
                // Deletes the head unless that is keep, in which case its successor goes, so keep
                // is what remains whatever its position.
                NK_CCXD* r = X->ccxd0 == keep ? keep->next : X->ccxd0;
                del_ccxd(X, r);
            }
            X->ccxd0 = keep;
            keep->to = 5;
        } else {
            NK_CCXD* before = first->prev;
            for (NK_CCXD* r = first; r != keep;) {
                NK_CCXD* nx = r->next;
                del_ccxd(X, r);
                r = nx;
            }
            // Mirror of the leading run: the piece before keep now starts at before, and its two
            // flags must agree.
            if (keep != first)
                keep->from = before->to;
            while (keep->next != X->ccxd0)
                del_ccxd(X, keep->next);
            keep->to = 5;
        }
    }
    // 9. A lone record; else point-like overlaps collapse.
    if (X->ccxd0->next == X->ccxd0) {
        NK_CCXD* r = X->ccxd0;
        // Without neighbours there is no piece to describe, so 0 and 1 become -1, while marks of
        // size 4 and above survive.
        if (std::abs(r->from) < 4)
            r->from = -1;
        if (std::abs(r->to) < 4)
            r->to = -1;
        return;
    }
    NK_CCXD* p = X->ccxd0;
    while (p->next != X->ccxd0) {
        NK_CCXD* q = p->next;
        bool collapse = false;
        // Only an overlap whose two ends are within tol of each other on A is a candidate.
        if (p->to == 0 && q->from == 0 && dist_n(p->A, q->A, A->dim) <= tol) {
            double M[3] = {0, 0, 0};
            // Close ends are not enough, since A could leave and come back in a small loop. The
            // middle of the piece must also be within half of tol of both ends.
            collapse = nk_eval1_0(0.5 * (p->s + q->s), A, M) >= 0 &&
                       dist_n(M, p->A, A->dim) <= tol / 2 && dist_n(M, q->A, A->dim) <= tol / 2;
        }
        if (!collapse) {
            p = q;
            continue;
        }
        // f and g are the marks facing away from the pair; the single record that replaces it has
        // to carry them on.
        const int f = p->from, g = q->to;
        NK_CCXD* stay = nullptr;
        auto smaller = [&]() { return p->dist < q->dist ? p : q; };
        // A pair reaching from one end of B to the other, or from an end of B to A's end, stays a
        // pair, because one record could not hold both facts. With f = g = 4 the closer record
        // stays with 4 on both sides; with f = 4 and g = 1, p stays with 4 on both sides.
        if (f == -4 || f == 4) {
            if (g == f) {
                stay = smaller();
                stay->from = stay->to = f;
            } else if (g == -f || g == 5) {
                p = q;
                continue;
            } else {
                stay = p;
                p->to = f;
            }
        } else if (f == 5) {
            // From A's start, the pair is kept if its far side is an end too; otherwise p stays,
            // because it is the record at A's start.
            if (g == -4 || g == 4 || g == 5) {
                p = q;
                continue;
            }
            stay = p;
            p->to = g;
        } else if (g == -4 || g == 4 || g == 5) {
            // Here q holds the end mark and stays. With f = 1 and g = 4 it becomes 4 and 4; with f
            // = 1 and g = 5 it becomes 1 and 5.
            stay = q;
            q->from = std::abs(g) == 4 ? g : f;
        } else {
            // Neither side is an end, so the closer record wins and takes the other's outer mark:
            // f = -1 and g = 1 leave one record with -1 and 1.
            stay = smaller();
            if (stay == p)
                p->to = g;
            else
                q->from = f;
        }
        NK_CCXD* gone = stay == p ? q : p;
        del_ccxd(X, gone);
        // The survivor is compared with its new neighbour next, so a chain of tiny overlaps can
        // shrink step by step.
        p = stay;
        if (X->ccxd0->next == X->ccxd0)
            break;
    }
}

// A record from one curve-curve result, linked at the end of *ring.
void cfxd_from_ccxd(NK_CFXD** ring, NK_CCXD* c, NK_CURVE* crv3d, NK_CURVE* pcrv, NK_TEDGE* te,
                    int src, double eps)
{
    // With src 0 the result lives in space and the uv side is derived; with src 1 it is the
    // reverse. When a projection or evaluation that the record depends on fails, the function
    // returns without adding one, so the ring can be shorter than the result it came from.
    const double e = E26;
    NK_SURFACE* srf = te->owner->owner->srf;
    NK_CURVE* edge = nk_te_edge(te);
    double t, tp, te_t, te_tp, P[3], Q[3], uv[2], uve[2], d3, d2;
    if (src == 0) {
        t = c->s;
        te_t = c->t;
        nk_v_copy(c->A, P, 3);
        nk_v_copy(c->B, Q, 3);
        d3 = c->dist;
        if (nk_te_pedge_t(te, te_t, &te_tp, nullptr) != 0 ||
            nk_eval1_0(te_tp, te->pedge, uve) < 0)
            return;
        // The tedge's own uv point is the first guess for projecting P, since P lies close to that
        // edge.
        double suv[2] = {uve[0], uve[1]};
        if (nk_srf_pt_param(srf, P, 12, suv) < 0)
            return;
        tp = t;
        if (nk_crv_pt_param(pcrv, suv, 12, &tp) != 0 || nk_eval1_0(tp, pcrv, uv) < 0)
            return;
        double S[3];
        if (nk_eval2_0(uv[0], uv[1], srf, S) < 0)
            return;
        // The foot on the pcurve may be the wrong one. If its surface point is more than 2 * eps
        // from P, a second projection is tried on the copy tg; should that fail, tp is unchanged
        // and uv is evaluated again from it.
        if (dist_n(S, P, 3) > 2 * eps) {
            double tg = tp;
            if (nk_crv_pt_param(pcrv, suv, 0, &tg) == 0 && nk_eval1_0(tg, pcrv, uv) >= 0)
                tp = tg;
            else
                nk_eval1_0(tp, pcrv, uv);
        }
        d2 = dist_n(uv, uve, 2);
    } else {
        tp = c->s;
        te_tp = c->t;
        uv[0] = c->A[0];
        uv[1] = c->A[1];
        uve[0] = c->B[0];
        uve[1] = c->B[1];
        d2 = c->dist;
        if (nk_eval2_0(uv[0], uv[1], srf, P) < 0)
            return;
        // Without a 3-D curve the pcurve parameter serves as t; with one it is the first guess for
        // the projection.
        t = tp;
        if (crv3d && nk_crv_pt_param(crv3d, P, 12, &t) != 0)
            return;
        if (!edge) {
            te_t = NONE;
            if (nk_eval2_0(uve[0], uve[1], srf, Q) < 0)
                return;
        } else {
            // A reversed tedge runs against its edge, so the first guess on the edge is the
            // negated pedge parameter: 0.3 becomes -0.3.
            te_t = te->revedge ? -c->t : c->t;
            if (nk_crv_pt_param(edge, P, 12, &te_t) != 0 || nk_eval1_0(te_t, edge, Q) < 0)
                return;
        }
        d3 = dist_n(P, Q, 3);
    }
    double tw = NONE, uvw[2] = {NONE, NONE};
    // The twin lies on the same edge, so te_t also gives its pedge parameter and uv point.
    if (edge && te->twin && te->twin->pedge) {
        if (nk_te_pedge_t(te->twin, te_t, &tw, nullptr) != 0 ||
            nk_eval1_0(tw, te->twin->pedge, uvw) < 0)
            return;
    }
    double p0, p1;
    if (!crv_dom(pcrv, &p0, &p1))
        return;
    // The curve and its pcurve must agree on whether this is an end. If tp sits at p0 but t is in
    // the middle of the 3-D domain, the record is dropped. Without a 3-D curve both tests use the
    // same numbers and agree.
    double c0 = p0, c1 = p1;
    if (crv3d && !crv_dom(crv3d, &c0, &c1))
        return;
    const bool tp_end = std::fabs(tp - p0) < e || std::fabs(tp - p1) < e;
    const bool t_end = std::fabs(t - c0) < e || std::fabs(t - c1) < e;
    if (tp_end != t_end)
        return;
    nk_cfxd_new(ring, te->owner->owner, te, t, P, tp, uv, te_t, Q, te_tp, uve, tw, uvw, d3, d2,
                c->from, c->to, src);
}

// Records keep the order of the curve-curve result, as each is appended. The answer is null if the
// result is empty or no record could be made.
NK_CFXD* ring_from(NK_XCC_HEADER* X, NK_CURVE* crv3d, NK_CURVE* pcrv, NK_TEDGE* te, int src)
{
    NK_CFXD* ring = nullptr;
    if (!X || !X->ccxd0)
        return nullptr;
    NK_CCXD* c = X->ccxd0;
    do {
        cfxd_from_ccxd(&ring, c, crv3d, pcrv, te, src, X->eps);
        c = c->next;
    } while (c != X->ccxd0);
    return ring;
}

void merge_one(NK_CFXD* r, NK_CFXD** all, double ptol);
void merge_pair(NK_CFXD* a, NK_CFXD* b, NK_CFXD** all, double ptol_a, double ptol_b);

double ptol_at(double tp, NK_CURVE* pcrv, double tol, NK_SURFACE* srf)
{
    return nk_cfx_ptol(tp, pcrv, tol, srf);
}

NK_CFXD* cfx_from_xcc(NK_CURVE* crv3d, NK_XCC_HEADER* X3, NK_CURVE* pcrv, NK_XCC_HEADER* X2,
                      NK_TEDGE* te, double tol)
{
    NK_CFXD* ring3 = ring_from(X3, crv3d, pcrv, te, 0);
    NK_CFXD* ring2 = ring_from(X2, crv3d, pcrv, te, 1);
    // With only one ring filled there is nothing to merge, and its plain crossings are kept too.
    if (!ring3)
        return ring2;
    if (!ring2)
        return ring3;
    NK_SURFACE* srf = te->owner->owner->srf;
    // X3 can be read here because ring3 is not empty.
    auto pt = [&](const NK_CFXD* r) { return pcrv ? ptol_at(r->tp, pcrv, tol, srf) : X3->eps; };
    // Plain crossings of the 3-D result are found by the 2-D one as well;
    // its overlap pairs and end records are merged in.
    std::vector<NK_CFXD*> recs;
    if (ring3) {
        NK_CFXD* r = ring3;
        do {
            recs.push_back(r);
            r = r->next;
        } while (r != ring3);
    }
    NK_CFXD* single_head = nullptr;
    NK_CFXD* single_tail = nullptr;
    std::vector<NK_CFXD*> rest;
    for (size_t i = 0; i < recs.size(); ++i) {
        NK_CFXD* r = recs[i];
        // All records leave ring3, so from here on each is either freed or owned by rest.
        unlink_rec(&ring3, r);
        const bool plain = r->from != 0 && r->to != 0 && r->from != 5 && r->to != 5;
        if (plain) {
            nk_mem_free((void**)&r, sizeof(NK_CFXD));
            continue;
        }
        rest.push_back(r);
    }
    // The lone end records must come out before the rest is paired by position. With from/to of
    // 5/1, 1/0, 0/1, 1/5 the first and last are taken out and the middle two form the overlap
    // pair.
    if (!rest.empty() && rest.front()->from == 5 && rest.front()->to != 0) {
        single_head = rest.front();
        rest.erase(rest.begin());
    }
    if (!rest.empty() && rest.back()->to == 5 && rest.back()->from != 0) {
        single_tail = rest.back();
        rest.pop_back();
    }
    size_t i = 0;
    for (; i + 1 < rest.size(); i += 2)
        merge_pair(rest[i], rest[i + 1], &ring2, pt(rest[i]), pt(rest[i + 1]));
    // A record left without a partner cannot describe an overlap and is freed.
    if (i < rest.size())
        nk_mem_free((void**)&rest[i], sizeof(NK_CFXD));
    // The end records come after the pairs because merge_pair deletes what lies in its range;
    // coming last, they can still hand their 5 marks to a record at the same place.
    for (NK_CFXD* s : {single_head, single_tail})
        if (s)
            merge_one(s, &ring2, pt(s));
    return ring2;
}

void merge_one(NK_CFXD* r, NK_CFXD** all, double ptol)
{
    // Takes ownership of r: it is either linked into the ring or freed, so the caller must not use
    // it afterwards. The ring has to be sorted by tp and stays so.
    r->next = r->prev = r;
    if (!*all) {
        *all = r;
        return;
    }
    NK_CFXD* head = *all;
    if (r->tp < head->tp - ptol) {
        link_before(all, head, r);
        *all = r;
        return;
    }
    auto is5 = [](int x) { return std::abs(x) == 5; };
    if (std::fabs(r->tp - head->tp) <= ptol) {
        // Two records at one place become one: the smaller uv distance d2 wins, and marks of size
        // 5 pass to the survivor. An overlap starting at the head is kept by copying its zero.
        if (r->d2 < head->d2) {
            if (head->to == 0)
                r->to = 0;
            if (is5(head->from))
                r->from = head->from;
            // r is linked while the old head still gives the position, and the head is switched
            // before that record is freed.
            link_before(all, head, r);
            *all = r;
            free_rec(all, head);
        } else {
            if (is5(r->from))
                head->from = r->from;
            if (is5(r->to))
                head->to = r->to;
            nk_mem_free((void**)&r, sizeof(NK_CFXD));
        }
        return;
    }
    NK_CFXD* c = head->next;
    // Stops at the first record that is not clearly before r. With ptol = 0.01 and r->tp = 0.50, a
    // record at 0.48 is passed and one at 0.495 is taken as the same place.
    while (c != head && c->tp + ptol < r->tp)
        c = c->next;
    if (c == head) {
        link_before(all, head, r);
        return;
    }
    if (r->tp < c->tp - ptol) {
        // A zero in c->from means r falls inside an overlap, where a single crossing adds nothing.
        if (c->from != 0)
            link_before(all, c, r);
        else
            nk_mem_free((void**)&r, sizeof(NK_CFXD));
        return;
    }
    if (r->d2 < c->d2) {
        // The replacement takes over c's flags, zeros included, so a neighbouring overlap keeps
        // its end; only its own 5 marks win over them.
        if (!is5(r->from))
            r->from = c->from;
        if (!is5(r->to))
            r->to = c->to;
        link_before(all, c, r);
        free_rec(all, c);
    } else {
        if (is5(r->from))
            c->from = r->from;
        if (is5(r->to))
            c->to = r->to;
        nk_mem_free((void**)&r, sizeof(NK_CFXD));
    }
}

void merge_pair(NK_CFXD* a, NK_CFXD* b, NK_CFXD** all, double ptol_a, double ptol_b)
{
    // Linked to each other, a and b already form a valid ring, which is used as it is when there
    // is nothing to merge with.
    a->next = b;
    a->prev = b;
    b->next = a;
    b->prev = a;
    if (!*all) {
        *all = a;
        return;
    }
    // e becomes the last record clearly before the pair and f the first one clearly after it. Both
    // lie outside the range deleted below, so they stay valid.
    NK_CFXD* head = *all;
    NK_CFXD* e = nullptr;
    NK_CFXD* f = nullptr;
    for (NK_CFXD* r = head;; r = r->next) {
        if (r->tp < a->tp - ptol_a)
            e = r;
        if (r->next == head)
            break;
    }
    for (NK_CFXD* r = head;; r = r->next) {
        if (r->tp > b->tp + ptol_b) {
            f = r;
            break;
        }
        if (r->next == head)
            break;
    }
    // Records within [a.tp - ptol_a, b.tp + ptol_b] give way to the pair.
    std::vector<NK_CFXD*> drop;
    // The records are collected first, since freeing them during the walk would break the links
    // and could move the head.
    for (NK_CFXD* r = head;; r = r->next) {
        if (r->tp >= a->tp - ptol_a && r->tp <= b->tp + ptol_b)
            drop.push_back(r);
        if (r->next == head)
            break;
    }
    for (NK_CFXD* r : drop)
        free_rec(all, r);
    // Unlink a and b from each other before linking them into all.
    a->next = a->prev = a;
    b->next = b->prev = b;
    if (!*all) {
        *all = a;
        link_before(all, a, b);
    } else if (e) {
        // Linking both before the same neighbour gives the order e, a, b, at. If e is the tail, at
        // is the head and the pair ends up last.
        NK_CFXD* at = e->next;
        link_before(all, at, a);
        link_before(all, at, b);
        if (at == *all && e->next == a && e->tp > a->tp)
            *all = a;
    } else {
        // Nothing lies before the pair: both are appended at the tail, and making a the head turns
        // the order into a, b and then the old records.
        link_before(all, *all, a);
        link_before(all, *all, b);
        *all = a;
    }
    // If the piece after e is already an overlap, a is only a point inside it and goes; the same
    // holds for b before f. When both apply, the pair melts into one overlap from e to f.
    if (e && e->to == 0)
        free_rec(all, a);
    if (f && f->from == 0)
        free_rec(all, b);
}

}  // namespace

// Copies the coordinates, so the record does not depend on the caller's arrays; a null array gives
// zeros. The record goes to the end of *ring, or is left on its own when ring is null. Null is
// returned if no memory is available.
NK_CFXD* nk_cfxd_new(NK_CFXD** ring, NK_FACE* face, NK_TEDGE* te, double t, const double* P,
                     double tp, const double* uv, double te_t, const double* Q, double te_tp,
                     const double* uve, double tw, const double* uvw, double d3, double d2,
                     int from, int to, int src)
{
    NK_CFXD* r = (NK_CFXD*)nk_mem_alloc(sizeof(NK_CFXD));
    if (!r)
        return nullptr;
    *r = NK_CFXD{};
    r->face = face;
    r->te = te;
    r->t = t;
    r->tp = tp;
    r->te_t = te_t;
    r->te_tp = te_tp;
    r->tw = tw;
    r->d3 = d3;
    r->d2 = d2;
    r->from = from;
    r->to = to;
    r->src = src;
    for (int k = 0; k < 3; ++k) {
        r->P[k] = P ? P[k] : 0.0;
        r->Q[k] = Q ? Q[k] : 0.0;
    }
    for (int k = 0; k < 2; ++k) {
        r->uv[k] = uv ? uv[k] : 0.0;
        r->uve[k] = uve ? uve[k] : 0.0;
        r->uvw[k] = uvw ? uvw[k] : 0.0;
    }
    r->next = r->prev = r;
    if (ring && *ring)
        link_before(ring, *ring, r);
    else if (ring)
        *ring = r;
    return r;
}

void nk_cfxd_free_ring(NK_CFXD** ring)
{
    if (!ring)
        return;
    // Ends with *ring null, so calling it again does nothing.
    while (*ring)
        free_rec(ring, *ring);
}

int nk_q_crv_pts_meet(double tA, NK_CURVE* crvA, double tB, NK_CURVE* crvB, double tol)
{
    double a0, a1, b0, b1;
    if (!crv_dom(crvA, &a0, &a1) || !crv_dom(crvB, &b0, &b1))
        return 0;
    // Parameters may overshoot the domains by 2^-26, which absorbs rounding in blended values.
    const double e = E26;
    if (tA < a0 - e || tA > a1 + e || tB < b0 - e || tB > b1 + e)
        return 0;
    double PA[3] = {0, 0, 0}, PB[3] = {0, 0, 0};
    if (nk_eval1_0(tA, crvA, PA) < 0)
        return 0;
    // tB is only the first guess. The point of A is projected onto B and the distance to that foot
    // is measured, so the parameters need not match exactly. A failed step answers 0, just like
    // points that are apart.
    double t = tB;
    if (nk_crv_pt_param(crvB, PA, 10, &t) != 0 || nk_eval1_0(t, crvB, PB) < 0)
        return 0;
    return dist_n(PA, PB, crvA->dim) <= tol ? 1 : 0;
}

double nk_cfx_ptol(double tp, NK_CURVE* pcrv, double tol, NK_SURFACE* srf)
{
    double uv[2], d[2], S[3], Su[3], Sv[3];
    if (nk_eval1_1(tp, pcrv, uv, d) < 0 || nk_eval2_1(uv[0], uv[1], srf, S, Su, Sv) < 0)
        return 100.0;
    // By the chain rule D is the 3-D velocity of the pcurve's image, so tol / |D| is the parameter
    // step that moves the point by about tol: a tol of 0.001 at speed 2 gives 0.0005.
    double D[3];
    for (int k = 0; k < 3; ++k)
        D[k] = Su[k] * d[0] + Sv[k] * d[1];
    const double c = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    // The test is tol / c <= 100 written without a division, so a near-zero speed gives the cap of
    // 100, as a failed evaluation does.
    return 100 * c >= tol ? tol / c : 100.0;
}

double nk_cfx_ptol_max(NK_CURVE* pcrv, NK_SURFACE* srf, double tol, int* flag)
{
    // The flag is only ever raised here, so a caller has to clear it beforehand.
    int dummy = 0;
    if (!flag)
        flag = &dummy;
    double t0, t1;
    if (!pcrv || pcrv->dim != 2 || !srf || !crv_dom(pcrv, &t0, &t1)) {
        *flag = 1;
        return tol;
    }
    double g2 = 0.0;
    // Eleven evenly spaced points are sampled, and those that fail are skipped. The largest
    // combined derivative length g bounds how fast the surface point moves per unit of uv there,
    // so tol / g is a cautious uv tolerance: 0.001 with g = 10 gives 0.0001.
    for (int i = 0; i <= 10; ++i) {
        double uv[2], S[3], Su[3], Sv[3];
        if (nk_eval1_0(t0 + i * (t1 - t0) / 10.0, pcrv, uv) < 0 ||
            nk_eval2_1(uv[0], uv[1], srf, S, Su, Sv) < 0)
            continue;
        g2 = std::max(g2, Su[0] * Su[0] + Su[1] * Su[1] + Su[2] * Su[2] + Sv[0] * Sv[0] +
                              Sv[1] * Sv[1] + Sv[2] * Sv[2]);
    }
    const double g = std::sqrt(g2);
    double r;
    if (g >= E26) {
        r = tol / g;
    } else {
        r = tol;
        *flag = 1;
    }
    return std::max(r, E26);
}

NK_CFXD* nk_cfx_te(NK_CURVE* pcrv, NK_CURVE* crv3d, NK_TEDGE* te, double tol)
{
    const double e = E26;
    // At least one form of the curve is needed, and the tedge must lead to a face with a surface;
    // the functions called below rely on that without testing.
    if ((!pcrv && !crv3d) || !te || !te->pedge || !te->owner || !te->owner->owner ||
        !te->owner->owner->srf)
        return nullptr;
    NK_SURFACE* srf = te->owner->owner->srf;
    NK_CURVE* edge = nk_te_edge(te);
    if (pcrv) {
        // Cheap rejection by boxes, padded by a tenth of the shorter side of the surface domain,
        // so 0.1 for a domain of 1 by 2. A curve without a box is treated as no crossing.
        double u[2], v[2];
        nk_srf_domain(srf, u, v);
        if (!pcrv->box || !te->pedge->box ||
            !nk_box_near(pcrv->box, te->pedge->box, 0.1 * std::min(u[1] - u[0], v[1] - v[0]), 2))
            return nullptr;
    }
    if (edge && crv3d && (!edge->box || !crv3d->box || !nk_box_near(edge->box, crv3d->box, 2 * tol, 3)))
        return nullptr;
    NK_XCC_HEADER* X3 = nullptr;
    NK_XCC_HEADER* X2 = nullptr;
    int err = 0;
    if (edge && crv3d) {
        X3 = nk_bld_xcc_header(crv3d, edge, std::max(te->e_tol + tol, KDIST), nullptr);
        if (X3)
            nk_xcc_eps(X3, &err);
        // The later tests of X3 rely on the pointer being null after this call.
        if (err)
            nk_free_xcc_header(&X3);
    }
    if (pcrv && edge) {
        int flag = 0;
        // With a 3-D result at hand the uv intersection runs at the tight tolerance; otherwise tol
        // is converted to uv units.
        const double eps = X3 ? e : nk_cfx_ptol_max(pcrv, srf, tol, &flag);
        err = 0;
        X2 = nk_bld_xcc_header(pcrv, te->pedge, eps, nullptr);
        if (X2)
            nk_xcc_eps(X2, &err);
        if (err)
            nk_free_xcc_header(&X2);
    }
    if (!edge) {
        // A tedge along a collapsed side.
        const double mid = [&] {
            double a, b;
            return crv_dom(te->pedge, &a, &b) ? 0.5 * (a + b) : 0.0;
        }();
        // Without an edge the tedge is a single point in space, so S at the middle of the pedge
        // stands for all of it.
        double uvm[2], S[3], Su[3], Sv[3];
        if (nk_eval1_0(mid, te->pedge, uvm) < 0 || nk_eval2_1(uvm[0], uvm[1], srf, S, Su, Sv) < 0)
            return nullptr;
        if (pcrv) {
            if (!srf->poleu && !srf->polev)
                return nullptr;
            const double* d = srf->poleu ? Su : Sv;
            const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // A vanishing derivative gives no usable scale between uv and space, so the uv result
            // is discarded and the point test below decides. An empty or failed uv result leads
            // there as well.
            const bool degenerate = dl < e;
            const double eps = std::max(degenerate ? tol : tol / dl, e);
            err = 0;
            X2 = nk_bld_xcc_header(pcrv, te->pedge, eps, nullptr);
            if (X2)
                nk_xcc_eps(X2, &err);
            if (X2 && (err || degenerate || !X2->ccxd0))
                nk_free_xcc_header(&X2);
        }
        if (!X2) {
            if (!crv3d)
                return nullptr;
            // The curve crosses here only if its nearest point to S is within tol.
            double t = 0.0, P[3];
            if (!nk_crv_near_pt(crv3d, S, &t, &err) || nk_eval1_0(t, crv3d, P) < 0 ||
                dist_n(P, S, 3) > tol)
                return nullptr;
            double u[2], v[2];
            nk_srf_domain(srf, u, v);
            double suv[2] = {0.5 * (u[0] + u[1]), 0.5 * (v[0] + v[1])};
            if (nk_srf_pt_param(srf, P, 12, suv) < 0)
                return nullptr;
            // Without a pcurve, tp stays NONE and uv is the tedge's own point, which makes d2
            // zero.
            double tp = NONE, uv[2] = {uvm[0], uvm[1]};
            if (pcrv) {
                tp = t;
                if (nk_crv_pt_param(pcrv, suv, 12, &tp) != 0 || nk_eval1_0(tp, pcrv, uv) < 0)
                    return nullptr;
            }
            const double none2[2] = {NONE, NONE};
            NK_CFXD* ring = nullptr;
            nk_cfxd_new(&ring, te->owner->owner, te, t, P, tp, uv, NONE, S, mid, uvm, NONE, none2,
                        dist_n(P, S, 3), dist_n(uv, uvm, 2), 1, 1, 0);
            return ring;
        }
    }
    if (X3) {
        int sign = 0;
        // Picks the side on which a seam crossing of a closed edge is kept: sign is 1 when the
        // pedge's end is at least as near to the pcurve's box as its start, else -1.
        if (edge->form > 0 && pcrv && pcrv->box) {
            double a, b, Ps[2], Pe[2];
            if (crv_dom(te->pedge, &a, &b) && nk_eval1_0(a, te->pedge, Ps) >= 0 &&
                nk_eval1_0(b, te->pedge, Pe) >= 0)
                sign = nk_box_pt_dist2(pcrv->box, Pe, 2) <= nk_box_pt_dist2(pcrv->box, Ps, 2) ? 1
                                                                                            : -1;
        }
        // The tidying has to precede the building of records, which copy the from and to flags as
        // they are. Passing 0 for the uv result skips the seam step.
        cfx_xcc_prep(X3, sign);
    }
    if (X2)
        cfx_xcc_prep(X2, 0);
    NK_CFXD* ring = cfx_from_xcc(crv3d, X3, pcrv, X2, te, tol);
    // The headers can go now because the records hold copies of what they need.
    nk_free_xcc_header(&X3);
    nk_free_xcc_header(&X2);
    return ring;
}

void nk_cfx_merge(NK_CFXD** ring, NK_CFXD** all, NK_CURVE* pcrv, NK_SURFACE* srf, double tol)
{
    if (!ring || !all || !*ring)
        return;
    // An empty target takes over the whole ring without any merging.
    if (!*all) {
        *all = *ring;
        *ring = nullptr;
        return;
    }
    while (*ring) {
        NK_CFXD* r = *ring;
        // A zero in to opens an overlap, so the record travels with its successor as a pair; the
        // ring must therefore hold the end of an overlap right behind its start. In every case at
        // least one record leaves, and *ring ends up null.
        if (r->to != 0) {
            unlink_rec(ring, r);
            merge_one(r, all, ptol_at(r->tp, pcrv, tol, srf));
        } else if (r->next != r) {
            // The partner is read before unlinking, which makes r point to itself.
            NK_CFXD* q = r->next;
            unlink_rec(ring, r);
            unlink_rec(ring, q);
            merge_pair(r, q, all, ptol_at(r->tp, pcrv, tol, srf), ptol_at(q->tp, pcrv, tol, srf));
        } else {
            free_rec(ring, r);
        }
    }
}

int nk_cfx_classify(NK_CFXD* all, NK_CURVE* pcrv, NK_FACE* face)
{
    // Fewer than two records leave no piece to classify. Otherwise the answer is 0, or -2 if some
    // piece could not be decided.
    if (!all || all->next == all)
        return -1;
    int result = 0;
    for (NK_CFXD* p = all; p->next != all; p = p->next) {
        // Overlaps lie on the boundary and keep their zeros.
        if (p->to == 0)
            continue;
        NK_CFXD* q = p->next;
        double ts[3];
        if (p->from == -3 || q->to == 3) {
            // The samples are measured from the end marked 3 and avoid the middle. From 0 to 1
            // they are 0.1, 0.3, 0.7 when p is marked, and 0.9, 0.7, 0.3 when q is. Other pieces
            // use the middle and then the two quarter points.
            const double a = p->from == -3 ? p->tp : q->tp, b = p->from == -3 ? q->tp : p->tp;
            const double fr[3] = {0.1, 0.3, 0.7};
            for (int k = 0; k < 3; ++k)
                ts[k] = a + fr[k] * (b - a);
        } else {
            const double m = 0.5 * (p->tp + q->tp);
            ts[0] = m;
            ts[1] = 0.5 * (p->tp + m);
            ts[2] = 0.5 * (m + q->tp);
        }
        int v = -2;
        // The first clear answer settles the piece; a sample that fails or lies on the boundary
        // hands over to the next one.
        for (int k = 0; k < 3 && v == -2; ++k) {
            double uv[2];
            if (nk_eval1_0(ts[k], pcrv, uv) < 0)
                continue;
            int on = 0;
            const int in = nk_q_uv_in_bnds(uv[0], uv[1], face->bnd0, &on);
            if (in < 0 || on)
                continue;
            v = in ? 1 : -1;
        }
        if (v == -2) {
            result = -2;
            // An undecided piece is marked as outside, and only the return value tells that it was
            // not determined.
            v = -1;
        }
        // Both flags of a piece are set together, replacing earlier marks there. The head's from
        // and the last record's to are not touched.
        p->to = q->from = v;
    }
    return result;
}

void nk_cfxd_at_vertex(NK_CFXD* r, double tol)
{
    if (!r || !r->te)
        return;
    NK_TEDGE* te = r->te;
    NK_CURVE* edge = nk_te_edge(te);
    if (!edge || !te->pedge)
        return;
    double e0, e1, p0, p1;
    if (!crv_dom(edge, &e0, &e1) || !crv_dom(te->pedge, &p0, &p1))
        return;
    for (int end = 0; end < 2; ++end) {
        // The start is tried first and the first matching end wins. With revedge set the ends are
        // swapped: for end = 0 the test below is true != true, which picks p1.
        const double et = end ? e1 : e0;
        // The pedge end matching this edge end.
        const double pt = (end == 0) != (te->revedge != 0) ? p0 : p1;
        double E[3];
        if (nk_eval1_0(et, edge, E) < 0)
            continue;
        // Agreement in the edge parameter, the pedge parameter or the point in space is enough on
        // its own.
        if (!(std::fabs(r->te_t - et) <= 1e-9 || std::fabs(r->te_tp - pt) <= 1e-9 ||
              dist_n(r->Q, E, 3) <= tol))
            continue;
        // Edge, pedge and twin values are moved together so that they name the same vertex. The
        // curve's own side (t, tp, P, uv) and the distances d3 and d2 keep their values.
        r->te_t = et;
        nk_v_copy(E, r->Q, 3);
        r->te_tp = pt;
        nk_eval1_0(pt, te->pedge, r->uve);
        NK_TEDGE* tw = te->twin;
        if (tw && tw->pedge) {
            double w0, w1;
            if (crv_dom(tw->pedge, &w0, &w1)) {
                // The twin has its own direction along the edge, so its matching end is chosen by
                // its own revedge.
                r->tw = (end == 0) != (tw->revedge != 0) ? w0 : w1;
                nk_eval1_0(r->tw, tw->pedge, r->uvw);
            }
        }
        return;
    }
}
