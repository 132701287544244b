// nk_xcc: curve-curve intersection within a distance tolerance. The driver
// nk_xcc_eps, the sorted ring of NK_CCXD records (order, insertion, merging
// of records that meet at one parameter), the classification of each
// record and the header's release.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/objects/nk_o_recring.h"
#include "src/zk_print.h"

#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Used both for sorting and for matching: records whose s values differ by less than this count as
// meeting at the same place on the curve, and a knot this near to a parameter counts as lying on
// it.
constexpr double KT = 1e-10;        // parameters closer than this are one
constexpr double KDIST = 1e-6;      // the kernel distance tolerance

void ring_unlink(NK_CCXD* r) { nk_rec_ring_unlink(r); }

// Links the lone record r after p.
void ring_link_after(NK_CCXD* p, NK_CCXD* r)
{
    // The links to p->next are set before p->next is overwritten. With p alone in its ring,
    // p->next is p itself, and the same four steps leave a ring of two.
    r->prev = p;
    r->next = p->next;
    p->next->prev = r;
    p->next = r;
}

// A side code merged: 0 wins over 1 and -1, 1 over -1.
void merge_side(int32_t* into, int32_t v)
{
    if (v == 0)
        *into = 0;
    else if (v == 1 && *into == -1)
        *into = 1;
}

// Folds r into a record already in the ring. The flags can only be switched on here, while the
// parameters and distance of the ring's record stay as they are, so its place in the order holds.
void merge_rec(NK_CCXD* into, const NK_CCXD* r)
{
    merge_side(&into->from, r->from);
    merge_side(&into->to, r->to);
    if (r->md_A_to_B && !into->md_A_to_B)
        into->md_A_to_B = r->md_A_to_B;
    if (r->md_B_to_A && !into->md_B_to_A)
        into->md_B_to_A = r->md_B_to_A;
}

// Three-way order of two parameters. Values within KT are equal unless the knot codes are
// opposite: -1 sorts before 1 at the same parameter, so the two sides of one knot can remain two
// records.
int cmp_par(double a, double b, int ka, int kb)
{
    if (b - KT > a)
        return -1;
    if (a >= b + KT)
        return 1;
    if (ka == -1 && kb == 1)
        return -1;
    if (ka == 1 && kb == -1)
        return 1;
    return 0;
}

// Both halves of the merge pass for one pair; 1 when anything changed.
int merge_pair(NK_CCXD* a, NK_CCXD* b)
{
    const NK_CCXD sa = *a, sb = *b;
    if (a->at_s_knot && !b->at_s_knot)
        b->at_s_knot = a->at_s_knot;
    else if (b->at_s_knot && !a->at_s_knot)
        a->at_s_knot = b->at_s_knot;
    for (int k = 0; k < 2; ++k) {
        int32_t* x = k ? &a->to : &a->from;
        int32_t* y = k ? &b->to : &b->from;
        if (*x == 0 || *y == 0) {
            *x = *y = 0;
        } else if (*x == 1 || *y == 1) {
            *x = *y = 1;
        }
    }
    // Compared with the copies taken at the start, so the caller repeats its pass only when a code
    // really moved.
    return sa.at_s_knot != a->at_s_knot || sb.at_s_knot != b->at_s_knot || sa.from != a->from ||
           sb.from != b->from || sa.to != a->to || sb.to != b->to;
}

double bs_start(const NK_SPLINE* bs) { return *bs->node0->t; }
double bs_end(const NK_SPLINE* bs) { return *bs->noden->t; }

// The merge pass over the header's ring.
void merge_pass(NK_XCC_HEADER* xcc)
{
    NK_CCXD* first = xcc->ccxd0;
    if (!first || first->next == first)
        return;
    NK_CURVE* A = xcc->crvA;
    int wrap = 0;
    // On a curve with form above 0, a last record at the end parameter and a first one at the
    // start are treated as neighbours too, so the codes also pass across the join.
    if (A && A->form > 0 && A->bs0) {
        const double t0 = bs_start(A->bs0), t1 = bs_end(A->bs0->prev);
        wrap = std::fabs(first->prev->s - t1) <= KT && std::fabs(first->s - t0) <= KT;
    }
    // A code travels forward through a whole run in one round but backward by one record per
    // round. With to codes 1, 1, 0 at one parameter, round one gives 1, 0, 0, round two 0, 0, 0,
    // and round three finds nothing to change. The guard bounds the number of rounds.
    for (int changed = 1, guard = 0; changed && guard < 64; ++guard) {
        changed = 0;
        for (NK_CCXD* r = first; r->next != first; r = r->next)
            if (std::fabs(r->next->s - r->s) <= KT)
                changed |= merge_pair(r, r->next);
        if (wrap)
            changed |= merge_pair(first->prev, first);
    }
}

int at_knot(const NK_SPLINE* bs, double t)
{
    // The loop tests noden before stopping, so both end knots of the spline count as knots.
    for (const NK_NODE* n = bs->node0; n; n = n->next) {
        if (std::fabs(*n->t - t) <= KT)
            return 1;
        if (n == bs->noden)
            break;
    }
    return 0;
}

// Returns 1 when the boxes are more than eps apart along some axis. d2 receives the squared
// distance between the boxes, the sum of the squared positive gaps: gaps of 3 and 4 on two axes
// give 25. Without both boxes the answer is 0 and d2 is left untouched, so the caller must preset
// it.
int boxes_apart(NK_CURVE* a, NK_CURVE* b, double eps, double* d2)
{
    // A box whose max lies below its min is treated as not yet computed, like a null one.
    if (!a->box || a->box->max[0] < a->box->min[0])
        nk_set_crv_box(a);
    if (!b->box || b->box->max[0] < b->box->min[0])
        nk_set_crv_box(b);
    if (!a->box || !b->box)
        return 0;
    const int dim = a->dim < b->dim ? a->dim : b->dim;
    int apart = 0;
    double s = 0.0;
    for (int i = 0; i < dim; ++i) {
        const double g1 = b->box->min[i] - a->box->max[i];
        const double g2 = a->box->min[i] - b->box->max[i];
        if (g1 > eps || g2 > eps)
            apart = 1;
        const double g = g1 > g2 ? g1 : g2;
        if (g > 0.0)
            s += g * g;
    }
    if (d2)
        *d2 = s;
    return apart;
}

// The spans of tree leaves as Bezier caches, made once per descent; lines
// and circles keep their type for the closed forms.
struct SpanCache {
    // Keyed by the span's start node, since one leaf meets many leaves of the other curve. The map
    // owns the caches and frees them in the destructor, so a pointer from get must not outlive
    // this object. A failed build is not stored.
    std::unordered_map<const NK_NODE*, NK_PLY_DAT*> map;
    SpanCache() { map.reserve(64); }
    ~SpanCache()
    {
        for (auto& kv : map)
            nk_free_ply_dat(&kv.second);
    }
    NK_PLY_DAT* get(NK_SPANBOX* leaf)
    {
        const NK_CBX_SPAN* r = (const NK_CBX_SPAN*)leaf->span;
        auto it = map.find(r->node);
        if (it != map.end())
            return it->second;
        NK_PLY_REQ req{{r->bs, r->node, 0}, nullptr};
        NK_PLY_DAT* pd = nullptr;
        if (!nk_ply_dat_of_span(&req, &pd))
            return nullptr;
        r->bs->node = r->bs->node0;
        if (pd->bez && (r->bs->ctype == 1 || r->bs->ctype == NK_CIRCLE))
            pd->bez->ctype = r->bs->ctype;
        map[r->node] = pd;
        return pd;
    }
};

// One pair of leaves: its records go into the header's ring. 0, or 3 when
// the span-pair intersection failed.
int span_pair(NK_XCC_HEADER* xcc, NK_SPANBOX* a, NK_SPANBOX* b, NK_CCXD** cursor,
              SpanCache* cache)
{
    NK_SPAN_PAIR pair{xcc->eps, cache->get(a), cache->get(b), nullptr};
    int e = 0;
    if (pair.pdA && pair.pdB)
        nk_x_span_span(&pair, &e);
    else
        e = 1;
    // Records found before a failure are still moved over, which also empties the pair's ring. The
    // head is advanced before the unlink, because the unlinked record no longer leads to the rest.
    // nk_ccxd_insert may merge r away, so r is not used after it.
    while (pair.ccxd0) {
        NK_CCXD* r = pair.ccxd0;
        pair.ccxd0 = r->next == r ? nullptr : r->next;
        ring_unlink(r);
        nk_ccxd_insert(xcc, cursor, &r);
    }
    return e ? 3 : 0;
}

// The stack of node pairs of the descent: a pushed pair holds both nodes,
// a popped one releases them. One growing array instead of a record per
// pair.
class PairStack {
  public:
    PairStack() { v_.reserve(64); }
    void push(NK_SPANBOX* a, NK_SPANBOX* b)
    {
        // keep counts how many stacked pairs hold a node. The same node can sit in several pairs,
        // as every child of a is paired with every child of b.
        v_.push_back({a, b});
        ++a->keep;
        ++b->keep;
    }
    int pop(NK_SPANBOX** a, NK_SPANBOX** b)
    {
        if (v_.empty())
            return 0;
        *a = v_.back().first;
        *b = v_.back().second;
        v_.pop_back();
        --(*a)->keep;
        --(*b)->keep;
        return 1;
    }

  private:
    std::vector<std::pair<NK_SPANBOX*, NK_SPANBOX*>> v_;
};

// Subdivision of both curves' span-box trees down to pairs of spans.
int tree_search(NK_XCC_HEADER* xcc, int* err)
{
    NK_CURVE* A = xcc->crvA;
    NK_CURVE* B = xcc->crvB;
    const int dim = A->dim;
    // Squared limit, to match nk_box_box_dist2. The added KDIST keeps pairs whose boxes lie right
    // at the tolerance from being lost to rounding.
    const double d2 = (xcc->eps + KDIST) * (xcc->eps + KDIST);
    NK_SPANBOX* ra = nk_bld_cbx(A);
    NK_SPANBOX* rb = nk_bld_cbx(B);
    if (!ra || !rb) {
        nk_free_cbx(ra, dim);
        nk_free_cbx(rb, dim);
        *err = 3;
        return -1;
    }
    PairStack top;
    top.push(ra, rb);
    NK_CCXD* cursor = nullptr;
    SpanCache cache;
    NK_SPANBOX *a, *b;
    // After an error the loop goes on popping without examining the pairs, so that the nodes still
    // on the stack are released.
    while (top.pop(&a, &b)) {
        if (!*err && nk_box_box_dist2(a->box, b->box, dim) < d2) {
            NK_SPANBOX* ca[2];
            NK_SPANBOX* cb[2];
            int na = 0, nb = 0;
            const int la = nk_cbx_split(a, &na, ca, dim), lb = nk_cbx_split(b, &nb, cb, dim);
            if (la < 0 || lb < 0) {
                *err = 3;
            } else if (la == 1 && lb == 1) {
                if (span_pair(xcc, a, b, &cursor, &cache))
                    *err = 3;
            } else {
                if (la == 0 && lb == 0) {
                    // When one box lies in the other, that node stays whole and only the other is
                    // split. With two children this gives two new pairs instead of four.
                    if (nk_box_in_box(a->box, b->box, dim)) {
                        ca[0] = a;
                        na = 1;
                    } else if (nk_box_in_box(b->box, a->box, dim)) {
                        cb[0] = b;
                        nb = 1;
                    }
                }
                // Pushed in reverse so that they pop in forward order: with two children on both
                // sides, (0,0) goes on last and comes off first. The searches thus tend to run
                // along A, which keeps the insertion cursor near its next place.
                for (int i = na - 1; i >= 0; --i)
                    for (int j = nb - 1; j >= 0; --j)
                        top.push(ca[i], cb[j]);
            }
        }
        // Released after the pushes: a node that went back on the stack whole has its keep raised
        // again by the time it gets here.
        nk_free_cbx(a, dim);
        nk_free_cbx(b, dim);
    }
    return 0;
}

} // namespace

void nk_del_ccxd(NK_CCXD** ccxd)
{
    nk_rec_ring_del(ccxd);
}

void nk_free_xcc_header(NK_XCC_HEADER** xcc)
{
    // The record ring is not walked here. A caller that still has records in ccxd0 must release
    // them itself, as coinc does with nk_free_ccxd.
    if (xcc && *xcc)
        nk_free((void**)xcc);
}

// Orders by s, then by the knot codes at s, then by t with its knot codes; 0 means the two records
// are the same meeting.
int nk_ccxd_cmp(NK_CCXD* a, const NK_CCXD* b)
{
    int r = cmp_par(a->s, b->s, 0, 0);
    if (r == 0) {
        r = cmp_par(a->s, b->s, a->at_s_knot, b->at_s_knot);
        if (r == 0)
            r = cmp_par(a->t, b->t, a->at_t_knot, b->at_t_knot);
    }
    // Within KT the knot codes or t may decide against the raw s values. Then a takes b's s, so
    // that s does not decrease along the ring. For example, a at 2 + 4e-11 with t 0.1 against b at
    // 2 with t 0.5 sorts first, and its s becomes 2. This is why a is not const.
    if ((r == -1 && b->s < a->s) || (r == 1 && b->s > a->s))
        a->s = b->s;
    return r;
}

// Puts one record into the sorted ring, or merges it into an equal one, and takes ownership of it.
// The search starts at the cursor and walks either way. With s values 1, 3, 5 and the cursor at 5,
// a new 2 passes 5 and 3 and is linked after 1. The cursor ends on the new or the merged record.
void nk_ccxd_insert(NK_XCC_HEADER* xcc, NK_CCXD** cursor, NK_CCXD** ccxd)
{
    if (!xcc || !ccxd || !*ccxd)
        return;
    NK_CCXD* n = *ccxd;
    ring_unlink(n);
    if (!xcc->ccxd0) {
        xcc->ccxd0 = n;
        if (cursor)
            *cursor = n;
        return;
    }
    NK_CCXD* first = xcc->ccxd0;
    NK_CCXD* cur = cursor && *cursor ? *cursor : first;
    NK_CCXD* hit = nullptr;
    int c = nk_ccxd_cmp(n, cur);
    if (c == 0) {
        hit = cur;
    } else if (c > 0) {
        for (;;) {
            NK_CCXD* nx = cur->next;
            // Reaching the first record again means the end of the order, so n goes in behind the
            // last record instead of being compared with the smallest.
            const int c2 = nx == first ? -1 : nk_ccxd_cmp(n, nx);
            if (c2 == 0) {
                hit = nx;
                break;
            }
            if (c2 < 0) {
                ring_link_after(cur, n);
                break;
            }
            cur = nx;
        }
    } else {
        for (;;) {
            if (cur == first) {
                // Linking behind the last record is the same place in the ring as before the
                // first; moving ccxd0 to n is what makes n the new start.
                ring_link_after(cur->prev, n);
                xcc->ccxd0 = n;
                break;
            }
            NK_CCXD* pv = cur->prev;
            const int c2 = nk_ccxd_cmp(n, pv);
            if (c2 == 0) {
                hit = pv;
                break;
            }
            if (c2 > 0) {
                ring_link_after(pv, n);
                break;
            }
            cur = pv;
        }
    }
    if (hit) {
        // The record already in the ring survives and n is deleted, so cursors that point at ring
        // records stay valid.
        merge_rec(hit, n);
        nk_del_ccxd(ccxd);
        if (cursor)
            *cursor = hit;
        return;
    }
    if (cursor)
        *cursor = n;
}

// Drains the ring into the header's, leaving *ring null. Without a header the records are deleted
// instead.
void nk_xcc_move(NK_XCC_HEADER* xcc, NK_CCXD** ring)
{
    if (!ring)
        return;
    NK_CCXD* cursor = nullptr;
    while (*ring) {
        NK_CCXD* r = *ring;
        *ring = r->next == r ? nullptr : r->next;
        ring_unlink(r);
        if (xcc)
            nk_ccxd_insert(xcc, &cursor, &r);
        else
            nk_del_ccxd(&r);
    }
}

void nk_xcc_classify(NK_XCC_HEADER* xcc, int* err)
{
    int e = 0;
    if (xcc && xcc->ccxd0 && xcc->crvA && xcc->crvB) {
        NK_SPLINE* a = xcc->crvA->bs ? xcc->crvA->bs : xcc->crvA->bs0;
        NK_SPLINE* b = xcc->crvB->bs ? xcc->crvB->bs : xcc->crvB->bs0;
        // ct is about 1 - 1.5e-10. As 1 - cos x is close to x * x / 2, tangents count as parallel
        // up to an angle of about 1.7e-5 radians.
        const double tiny = 10.0 * std::ldexp(1.0, -52), ct = 1.0 - 0.01 * std::ldexp(1.0, -26);
        const double md = std::ldexp(1.0, -26);
        nk_rec_ring_each(xcc->ccxd0, [&](NK_CCXD* r) {
            double A[3] = {}, DA[3] = {}, B[3] = {}, DB[3] = {};
            if (nk_eval_bs_d1(r->s, a, A, DA) < 0 || nk_eval_bs_d1(r->t, b, B, DB) < 0) {
                // This return leaves the callback for one record: it keeps its earlier flags, and
                // the error is reported once the ring is done.
                e = 1;
                return;
            }
            const int dim = a->dim < 3 ? a->dim : 3;
            const double la = nk_v_len(DA, dim), lb = nk_v_len(DB, dim);
            if (la < tiny || lb < tiny) {
                e = 1;
                return;
            }
            r->at_s_knot = at_knot(a, r->s);
            r->at_t_knot = at_knot(b, r->t);
            const double c = nk_v_dot(DA, DB, dim) / (la * lb);
            r->parallel = c > ct ? 1 : c < -ct ? -1 : 0;
            // At a knot the nearest point may be a corner or an end, where the connecting line
            // need not be square to the curve. So the part of A - B along the unit tangent is
            // measured and must stay below 2^-26, about 1.5e-8. Away from knots both flags are
            // simply set.
            if (r->at_s_knot || r->at_t_knot) {
                r->md_A_to_B = std::fabs(nk_v_difdot(A, B, DB, dim)) / lb < md;
                r->md_B_to_A = std::fabs(nk_v_difdot(A, B, DA, dim)) / la < md;
            } else {
                r->md_A_to_B = r->md_B_to_A = 1;
            }
        });
    }
    if (err)
        *err = e;
}

void nk_xcc_eps(NK_XCC_HEADER* xcc, int* err)
{
    int e = 0;
    if (err)
        *err = 0;
    if (!xcc || !xcc->crvA || !xcc->crvB || xcc->crvA == xcc->crvB)
        return;
    // Written as a negated comparison so that a NaN tolerance is raised to KDIST as well.
    if (!(xcc->eps >= KDIST))
        xcc->eps = KDIST;
    NK_CURVE* A = xcc->crvA;
    NK_CURVE* B = xcc->crvB;
    // Comes before the checks on form and dimension, so curves that are clearly apart give no
    // records and no error even if their dimensions differ.
    if (boxes_apart(A, B, xcc->eps, nullptr))
        return;
    if (A->form == -1 || B->form == -1)
        e = 1;
    else if (A->dim != B->dim)
        e = 4;
    if (e) {
        if (err)
            *err = e;
        return;
    }
    A->bs = A->bs0;
    B->bs = B->bs0;
    int done = 0;
    // For two single-spline curves nk_xcc_eps2 gets the first try. The tree search runs only if it
    // neither finished nor failed.
    if (A->nbs == 1 && B->nbs == 1) {
        int e2 = 0;
        done = nk_xcc_eps2(xcc, &e2);
        if (e2)
            e = 2;
    }
    if (!done && !e) {
        double d2 = 0.0;
        boxes_apart(A, B, xcc->eps, &d2);
        // Stricter than the test per axis above. With eps 1 and gaps of 0.9 on two axes no axis
        // separates the boxes, but d2 is 1.62 against a limit of about 1, and the search is
        // skipped.
        const double lim = (xcc->eps + KDIST) * (xcc->eps + KDIST);
        if (d2 <= lim)
            tree_search(xcc, &e);
    }
    // Runs after a failed search too, so the records gathered so far are consistent.
    merge_pass(xcc);
    if (err)
        *err = e;
}

// 1 when one of the four edges of the parallelogram P + x a + y b comes
// within tol of the parallelogram Q + x c + y d (normal M).
static int pgram_edges_near(const double* P, const double* a, const double* b, double la,
                            double lb, const double* Q, const double* c, const double* d,
                            double lc, double ld, const double* M, double tol)
{
    double Pa[3], Pb[3];
    for (int i = 0; i < 3; ++i) {
        Pa[i] = P[i] + la * a[i];
        Pb[i] = P[i] + lb * b[i];
    }
    // The three arrays are read together by index: from P along a, from P along b, then the
    // opposite sides, from Pa along b and from Pb along a.
    const double* starts[4] = {P, P, Pa, Pb};
    const double* dirs[4] = {a, b, b, a};
    const double lens[4] = {la, lb, lb, la};
    for (int k = 0; k < 4; ++k)
        if (nk_v_seg_pgram_dist(Q, M, c, d, lc, ld, starts[k], dirs[k], lens[k]) <= tol)
            return 1;
    return 0;
}

int nk_pgram_near(const double* P, const double* a, const double* b, double la, double lb,
                  const double* N, const double* Q, const double* c, const double* d, double lc,
                  double ld, const double* M, double tol)
{
    double C1[3], C2[3], u[3];
    for (int i = 0; i < 3; ++i) {
        C1[i] = P[i] + 0.5 * la * a[i] + 0.5 * lb * b[i];
        C2[i] = Q[i] + 0.5 * lc * c[i] + 0.5 * ld * d[i];
    }
    nk_v_sub(C2, C1, u, 3);
    const double dc = nk_v_len(u, 3);
    // Also keeps the division by dc below away from zero when the centres coincide.
    if (dc <= tol)
        return 1;
    for (double& x : u)
        x /= dc;
    // Half extents of both shapes along the line between the centres. Two unit squares 3 apart
    // along a shared side direction give 0.5 each; with tol 0.1, 0.6 is less than 2.5, so they are
    // apart.
    const double r1 = 0.5 * la * std::fabs(nk_v_dot(a, u, 3)) + 0.5 * lb * std::fabs(nk_v_dot(b, u, 3));
    const double r2 = 0.5 * lc * std::fabs(nk_v_dot(c, u, 3)) + 0.5 * ld * std::fabs(nk_v_dot(d, u, 3));
    if (tol + r1 < dc - r2)
        return 0;
    if (nk_v_dist(P, Q, 3) <= tol)
        return 1;
    // Both directions are needed: the closest approach of two flat shapes involves an edge of at
    // least one of them, but that may be either one.
    return pgram_edges_near(P, a, b, la, lb, Q, c, d, lc, ld, M, tol) ||
           pgram_edges_near(Q, c, d, lc, ld, P, a, b, la, lb, N, tol);
}

// ---- coincidence of two splines -----------------------------------------------

namespace {

// Each spline alone in a stack curve (ring links detached and restored).
struct Alone {
    NK_SPLINE* bs;
    NK_SPLINE* next;
    NK_SPLINE* prev;
    NK_CURVE crv;
    explicit Alone(NK_SPLINE* s) : bs(s), next(s->next), prev(s->prev), crv{}
    {
        // The old neighbours still point at s while it is detached, so its former ring must not be
        // walked during this object's life.
        s->next = s->prev = s;
        crv.rec = NK_CURVE_ID;
        crv.dim = s->dim;
        crv.nbs = 1;
        crv.form = 0;
        crv.bs0 = crv.bs = s;
    }
    ~Alone()
    {
        bs->next = next;
        bs->prev = prev;
        // The intersection hangs a box on this temporary curve, and nothing else would free it.
        nk_free_mmbox(&crv.box, crv.dim);
    }
    Alone(const Alone&) = delete;
    Alone& operator=(const Alone&) = delete;
};

// Returns 1 or -1 when bsA lies along bsB within eps over its whole length, in the same or the
// opposite direction, and 0 otherwise. Midpoint and ends are tested first, the full intersection
// last. On an early reject dev stays 0, so it says nothing about the distance then.
int coinc(NK_SPLINE* bsA, NK_SPLINE* bsB, double eps, double* dev, int* err)
{
    *err = 0;
    if (dev)
        *dev = 0.0;
    if (!bsA || !bsB || bsA->dim != bsB->dim)
        return 0;
    const int dim = bsA->dim < 3 ? bsA->dim : 3;
    const double a0 = bs_start(bsA), a1 = bs_end(bsA), b0 = bs_start(bsB), b1 = bs_end(bsB);
    double A[3] = {}, DA[3] = {}, B[3] = {}, DB[3] = {}, t = 0.0;
    int e = 0;
    if (nk_eval_bs_d1(0.5 * (a0 + a1), bsA, A, DA) < 0 || !nk_bs_near_pt(bsB, A, &t, &e) ||
        nk_eval_bs_d1(t, bsB, B, DB) < 0)
        return 0;
    double worst = nk_v_dist(A, B, dim);
    if (worst > eps)
        return 0;
    const int sense = nk_v_dot(DA, DB, dim) > 0 ? 1 : -1;
    double As[3] = {}, Ae[3] = {}, Bs[3] = {}, Be[3] = {};
    nk_eval_bs_pt(a0, bsA, As);
    nk_eval_bs_pt(a1, bsA, Ae);
    // With opposite senses, the start of A is compared with the end of B.
    nk_eval_bs_pt(sense > 0 ? b0 : b1, bsB, Bs);
    nk_eval_bs_pt(sense > 0 ? b1 : b0, bsB, Be);
    const double ends = std::fmax(nk_v_dist(As, Bs, dim), nk_v_dist(Ae, Be, dim));
    worst = std::fmax(worst, ends);
    if (ends > eps)
        return 0;
    int result = 0;
    {
        // Destroyed in reverse order, so if bsA and bsB are the same spline, the links saved first
        // by ca are the ones finally restored.
        Alone ca(bsA), cb(bsB);
        NK_XCC_HEADER h{};
        h.rec = NK_XCC_HEADER_ID;
        h.eps = eps;
        h.crvA = &ca.crv;
        h.crvB = &cb.crv;
        int e2 = 0;
        nk_xcc_eps(&h, &e2);
        // The ring is sorted by s, so its first and last records show whether the contact spans
        // all of A. In between, a to code other than 0 before a1 breaks the coincidence.
        if (!e2 && h.ccxd0 && std::fabs(h.ccxd0->s - a0) <= KT &&
            std::fabs(h.ccxd0->prev->s - a1) <= KT) {
            result = sense;
            nk_rec_ring_each(h.ccxd0, [&](NK_CCXD* r) {
                if (r->s < a1 - KT && r->to != 0)
                    result = 0;
            });
            if (dev) {
                int e3 = 0;
                nk_xcc_classify(&h, &e3);
                nk_rec_ring_each(h.ccxd0, [&](NK_CCXD* r) {
                    // Records with neither flag set are not square to either curve, so their
                    // distance is left out of the deviation.
                    if (r->md_A_to_B || r->md_B_to_A)
                        worst = std::fmax(worst, r->dist);
                });
            }
        }
        nk_free_ccxd(&h.ccxd0);
    }
    if (dev)
        *dev = worst;
    return result;
}

} // namespace

int nk_bs_coinc(NK_SPLINE* bsA, NK_SPLINE* bsB, double eps, int* err)
{
    int e = 0;
    // The null dev skips the classification, which serves only to measure the deviation.
    return coinc(bsA, bsB, eps, nullptr, err ? err : &e);
}

int nk_bs_coinc_dev(NK_SPLINE* bsA, NK_SPLINE* bsB, double eps, double* dev, int* err)
{
    int e = 0;
    double d = 0.0;
    return coinc(bsA, bsB, eps, dev ? dev : &d, err ? err : &e);
}
