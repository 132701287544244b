// nk_bs_dir_breaks: where the projection f(t) = C(t) . p of a spline on a
// direction stops being strictly monotone: knots where it reverses,
// turning points inside spans and the ends of flat stretches, as a ring of
// break records with the direction of f on either side.
#include "kernel/faceface/nk_ff_math.h"

#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>
#include <vector>

namespace {

// Differences of projected values are measured against this, so the length of p scales what counts
// as flat.
const double kDistTol = 1e-6;  // the kernel distance tolerance

int sgn_tol(double d)
{
    return d > kDistTol ? 1 : d < -kDistTol ? -1 : 0;
}

// True for a flat side or one where the slope vanishes at the break; the codes 1 and -1 mean the
// function arrives or leaves with a slope.
bool turning(int c)
{
    return c == 0 || c == 2 || c == -2;
}

// A record while the ring is being built.
struct Brk {
    // Direction of f on each side: 0 flat, 1 or -1 moving with a slope at the break, 2 or -2
    // moving with the slope vanishing there. 3 marks the outer side of an open spline's end, -3
    // the seam of a closed one, and -4 a side not known yet.
    int before, after;
    NK_NODE* node;
    double t;
};

// The breaks of one Bezier span of the projection from its plain control
// values c[0 .. m] and weights w (NULL when not rational) on [t0, t1].
void span_breaks(const double* c, const double* w, int m, double t0, double t1,
                 std::vector<double>* ts, std::vector<int>* bef, std::vector<int>* aft)
{
    ts->clear(), bef->clear(), aft->clear();
    // The first and last control differences beyond the tolerance; -1 in both means the whole span
    // counts as flat.
    int first = -1, last = -1;
    std::vector<int> d((size_t)m);
    for (int i = 0; i < m; ++i) {
        d[(size_t)i] = sgn_tol(c[i + 1] - c[i]);
        if (d[(size_t)i] != 0) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        ts->assign({t0, t1});
        bef->assign({-4, 0});
        aft->assign({0, -4});
        return;
    }
    // The end slope is proportional to the end difference. If that one is within tolerance, the
    // next one that is not gives the direction, and the factor 2 records the vanishing slope: c =
    // (0, 0, 1) gives a = 2, b = 1.
    const int a = d[(size_t)first] * (first == 0 ? 1 : 2);
    const int b = d[(size_t)last] * (last == m - 1 ? 1 : 2);
    std::vector<double> roots;
    if (m > 1) {
        // Power form of the numerator N and weight W (s in [0, 1]); the
        // turning points are the zeros of N' W - N W' (N' alone when not
        // rational).
        std::vector<double> N((size_t)m + 1, 0.0), W((size_t)m + 1, 0.0);
        for (int k = 0; k <= m; ++k) {
            double sn = 0, sw = 0;
            for (int i = 0; i <= k; ++i) {
                const double sign = ((k - i) % 2) ? -1.0 : 1.0;
                const double coef = sign * nk_binom[k][i];
                const double wi = w ? w[i] : 1.0;
                sn += coef * wi * c[i];
                sw += coef * wi;
            }
            // Coefficient k is binom(m, k) times the k-th forward difference of the weighted
            // values. For c = (0, 1, 0) this gives N = 2s - 2s^2, whose derivative 2 - 4s puts the
            // turning point at s = 0.5.
            N[(size_t)k] = nk_binom[m][k] * sn;
            W[(size_t)k] = nk_binom[m][k] * sw;
        }
        std::vector<double> dN((size_t)m + 1), num(2 * (size_t)m + 1, 0.0);
        int ddN = 0;
        nk_pow_der(N.data(), m, dN.data(), &ddN);
        int dnum = ddN;
        if (!w) {
            for (int i = 0; i <= ddN; ++i)
                num[(size_t)i] = dN[(size_t)i];
        } else {
            std::vector<double> dW((size_t)m + 1);
            int ddW = 0;
            nk_pow_der(W.data(), m, dW.data(), &ddW);
            dnum = 2 * m - 1;
            for (int i = 0; i <= ddN; ++i)
                for (int j = 0; j <= m; ++j)
                    num[(size_t)(i + j)] += dN[(size_t)i] * W[(size_t)j];
            for (int i = 0; i <= m; ++i)
                for (int j = 0; j <= ddW; ++j)
                    num[(size_t)(i + j)] -= N[(size_t)i] * dW[(size_t)j];
        }
        if (dnum >= 1) {
            std::vector<double> r((size_t)dnum + 2);
            const int nr = nk_poly_roots(num.data(), dnum, 0, 0, 1, 0, r.data());
            for (int i = 0; i < nr; ++i)
                roots.push_back(r[(size_t)i]);
        }
        // With a vanishing slope at an end, that end is itself a zero of the derivative. It is
        // already reported through a or b, so a root this close would make a second break at the
        // same place.
        if (turning(a) && !roots.empty() && roots.front() < 1e-5)
            roots.erase(roots.begin());
        if (turning(b) && !roots.empty() && roots.back() > 0.99999)
            roots.pop_back();
    }
    auto value = [&](double s) {
        // de Casteljau on the weighted values.
        std::vector<double> nv((size_t)m + 1), wv((size_t)m + 1);
        // Numerator and weight are reduced side by side and divided at the end, since the quotient
        // itself is not a polynomial that de Casteljau could handle.
        for (int i = 0; i <= m; ++i) {
            wv[(size_t)i] = w ? w[i] : 1.0;
            nv[(size_t)i] = wv[(size_t)i] * c[i];
        }
        for (int r = 1; r <= m; ++r)
            for (int i = 0; i <= m - r; ++i) {
                nv[(size_t)i] = (1 - s) * nv[(size_t)i] + s * nv[(size_t)i + 1];
                wv[(size_t)i] = (1 - s) * wv[(size_t)i] + s * wv[(size_t)i + 1];
            }
        return nv[0] / wv[0];
    };
    // Values at the start, at each root and at the end, so root i has vals[i] before it, vals[i +
    // 1] at it and vals[i + 2] after it.
    std::vector<double> vals;
    vals.push_back(c[0]);
    for (double s : roots)
        vals.push_back(value(s));
    vals.push_back(c[m]);
    auto code = [](double from, double to) { return to > from ? 2 : to < from ? -2 : 0; };
    // The first and last entries are the span's ends, with -4 on the outer side. nk_bs_dir_breaks
    // relies on this layout when it reads af.front() and bf.back() and takes the entries between
    // as inner breaks.
    ts->push_back(t0), bef->push_back(-4), aft->push_back(a);
    for (size_t i = 0; i < roots.size(); ++i) {
        ts->push_back(t0 + roots[i] * (t1 - t0));
        bef->push_back(code(vals[i], vals[i + 1]));
        aft->push_back(code(vals[i + 1], vals[i + 2]));
    }
    ts->push_back(t1), bef->push_back(b), aft->push_back(-4);
}

// The plain projected value and weight of a spline control point.
void project(const NK_SPLINE* bs, const double* Pw, const double* p, double* v, double* w)
{
    const int dim = bs->dim;
    double s = 0;
    for (int i = 0; i < dim; ++i)
        s += Pw[i] * p[i];
    // With rat == -1 the stored coordinates are already multiplied by the weight and must be
    // divided to give a plain value: Pw = (2, 4, 2) with p = (1, 0) gives v = 1, w = 2. Otherwise
    // they are plain as stored.
    if (bs->rat == -1) {
        *w = Pw[dim];
        *v = s / Pw[dim];
    } else {
        *w = bs->rat ? Pw[dim] : 1.0;
        *v = s;
    }
}

// Chains the records in vector order, then joins the two ends. An empty vector gives a null ring,
// and a single record points to itself both ways.
NK_DBRK* make_ring(NK_SPLINE* bs, const std::vector<Brk>& recs)
{
    NK_DBRK* head = nullptr;
    NK_DBRK* last = nullptr;
    for (const Brk& r : recs)
        last = nk_dbrk_new(&head, nullptr, last, bs, r.before, r.after, r.node, r.t);
    if (head) {
        head->prev = last;
        last->next = head;
    }
    return head;
}

}  // namespace

// Allocates a record and links it between prev and next, either of which may be null. The record
// keeps the spline pointer as given; the list is released with nk_dbrk_free.
NK_DBRK* nk_dbrk_new(NK_DBRK** head, NK_DBRK* next, NK_DBRK* prev, NK_SPLINE* bs, int before,
                     int after, NK_NODE* node, double t)
{
    NK_DBRK* r = new NK_DBRK();
    r->bs = bs, r->before = before, r->after = after, r->node = node, r->t = t;
    r->next = next, r->prev = prev;
    if (prev)
        prev->next = r;
    if (next)
        next->prev = r;
    // The head is set just for an empty list, so a record put in front of the present head does
    // not become the head.
    if (head && !*head)
        *head = r;
    return r;
}

// Removes the tail and moves *last back to its predecessor, whose next becomes null; it therefore
// suits a chain that has not yet been closed into a ring.
void nk_dbrk_drop_last(NK_DBRK** head, NK_DBRK** last)
{
    if (!last || !*last)
        return;
    NK_DBRK* p = (*last)->prev;
    if (head && *head == *last)
        *head = nullptr;
    delete *last;
    if (p)
        p->next = nullptr;
    *last = p;
}

// Takes both a closed ring and an open chain: the walk ends on coming back to the first record or
// on a null link. The splines and nodes the records point to are left alone.
void nk_dbrk_free(NK_DBRK** head)
{
    if (!head || !*head)
        return;
    NK_DBRK* first = *head;
    NK_DBRK* r = first;
    do {
        NK_DBRK* next = r->next;
        delete r;
        r = next;
    } while (r && r != first);
    *head = nullptr;
}

// Copies coordinate k of the first m + 1 control points as stored, without dividing by a weight.
// out needs m + 1 places; n is optional and receives the degree, or -1 on bad input.
int nk_bs_coord_col(const NK_SPLINE* bs, int k, double* out, int* n)
{
    if (!bs || !bs->node0 || !out || k < 0 || k >= bs->dim) {
        if (n)
            *n = -1;
        return -1;
    }
    const NK_NODE* nd = bs->node0;
    for (int i = 0; i <= bs->m && nd; ++i, nd = nd->next)
        out[i] = nd->Pw[k];
    if (n)
        *n = bs->m;
    return 0;
}

// Breaks of a single one-dimensional Bezier span. The caller's arrays must hold the two ends and
// each turning point between them; on -1 nothing has been written.
int nk_bez_dir_breaks(const NK_SPLINE* bez, double* t, int* before, int* after, int* n)
{
    if (!bez || bez->dim != 1 || !bez->node0 || !bez->noden || !t || !before || !after || !n)
        return -1;
    const int m = bez->m;
    std::vector<double> c((size_t)m + 1), w((size_t)m + 1);
    const NK_NODE* nd = bez->node0;
    // A direction of 1 makes project return the function value itself, undoing the weight where it
    // is stored multiplied in.
    const double p = 1;
    for (int i = 0; i <= m && nd; ++i, nd = nd->next)
        project(bez, nd->Pw, &p, &c[(size_t)i], &w[(size_t)i]);
    std::vector<double> ts;
    std::vector<int> bf, af;
    span_breaks(c.data(), bez->rat ? w.data() : nullptr, m, *bez->node0->t, *bez->noden->t, &ts,
                &bf, &af);
    for (size_t i = 0; i < ts.size(); ++i)
        t[i] = ts[i], before[i] = bf[i], after[i] = af[i];
    *n = (int)ts.size();
    return 0;
}

// Degree 1 needs no root search, since each segment has one direction and breaks lie at knots.
// Open values 0, 1, 1, 0 at knots 0, 1, 2, 3 give (3, 1) at 0, (1, 0) at 1, (0, -1) at 2 and (-1,
// 3) at 3.
NK_DBRK* nk_bs1_dir_breaks(const double* p, NK_SPLINE* bs)
{
    std::vector<Brk> recs;
    const bool closed = bs->form != 0;
    // e is the direction of the first segment, f that of the previous one, and pending the index
    // of the flat stretch end whose after side is still open, or -1.
    int e = 0, f = 0, pending = -1;
    bool first = true;
    for (NK_NODE* nd = bs->node0; nd != bs->noden && nd->next; nd = nd->next) {
        if (*nd->t == *nd->next->t)
            continue;
        double v0, v1, w;
        project(bs, nd->Pw, p, &v0, &w);
        project(bs, nd->next->Pw, p, &v1, &w);
        const int l = sgn_tol(v1 - v0);
        if (first) {
            first = false;
            e = l;
            if (l == 0) {
                recs.push_back({3, 0, nd, *nd->t});
                recs.push_back({0, -4, nd, *nd->next->t});
                pending = (int)recs.size() - 1;
            } else if (!closed) {
                recs.push_back({3, l, nd, *nd->t});
            }
        } else if (f == 0) {
            if (l != 0) {
                recs[(size_t)pending].after = l;
                pending = -1;
            } else {
                // The flat stretch goes on, so its end record moves along instead of a new one
                // being added.
                recs[(size_t)pending].t = *nd->next->t;
                recs[(size_t)pending].node = nd;
            }
        } else if (l != f) {
            recs.push_back({f, l, nd, *nd->t});
            if (l == 0) {
                recs.push_back({0, -4, nd, *nd->next->t});
                pending = (int)recs.size() - 1;
            }
        }
        f = l;
    }
    if (first)
        return nullptr;
    // On a closed spline the last segment runs into the first, so f is the direction before the
    // seam and e the one after it. Equal nonzero directions need no record there.
    if (closed) {
        if (e == 0) {
            if (f != 0) {
                recs.front().before = f;
            } else {
                recs.front().before = -3;
                recs.back().after = -3;
            }
        } else if (f == 0) {
            recs[(size_t)pending].after = e;
        } else if (e != f) {
            recs.insert(recs.begin(), Brk{f, e, bs->node0, *bs->node0->t});
        }
    } else if (f != 0) {
        recs.push_back({f > 0 ? 1 : -1, 3, bs->noden->prev, *bs->noden->t});
    } else if (pending >= 0) {
        recs[(size_t)pending].after = 3;
    }
    return make_ring(bs, recs);
}

void nk_bs_dir_breaks(const double* p, NK_SPLINE* bs, NK_DBRK** list, int* err)
{
    int e0 = 0;
    int* ep = err ? err : &e0;
    *ep = 0;
    if (list)
        *list = nullptr;
    if (!p || !bs || !list || !bs->node0 || !bs->noden || bs->m < 1 || bs->n < 1)
        return;
    if (bs->m == 1) {
        *list = nk_bs1_dir_breaks(p, bs);
        return;
    }
    // The loop moves bs->node to pick the span to extract, so the caller's node is put back on
    // both ways out of it.
    NK_NODE* keep = bs->node;
    const bool closed = bs->form != 0;
    std::vector<Brk> recs;
    std::vector<double> ts, c((size_t)bs->m + 1), w((size_t)bs->m + 1);
    std::vector<int> bf, af;
    // L is the code at the end of the previous span, K tells that the last record still waits for
    // its after side, and s and end keep the codes at the two ends of the domain.
    int L = closed ? -3 : 3, K = 0, s = 0, end = 0;
    bool first = true;
    for (NK_NODE* nd = bs->node0; nd != bs->noden && nd->next; nd = nd->next) {
        if (*nd->t == *nd->next->t)
            continue;
        bs->node = nd;
        NK_SPLINE* bez = nk_bs_get_bez(bs, nullptr);
        if (!bez) {
            bs->node = keep;
            *ep = 1;
            return;
        }
        const NK_NODE* q = bez->node0;
        for (int i = 0; i <= bs->m && q; ++i, q = q->next)
            project(bez, q->Pw, p, &c[(size_t)i], &w[(size_t)i]);
        nk_bs_free(&bez);
        span_breaks(c.data(), bs->rat ? w.data() : nullptr, bs->m, *nd->t, *nd->next->t, &ts, &bf,
                    &af);
        const int M = af.front();
        end = bf.back();
        if (K) {
            // The previous span already left a record at this knot. It takes this span's start
            // code, unless both sides are flat: then the stretch runs on through the knot and the
            // record goes, the span adding its own end later.
            Brk& pend = recs.back();
            if (pend.before != 0 || M != 0)
                pend.after = M;
            else
                recs.pop_back();
        } else if (turning(M) || (M == -L && (M == 1 || M == -1)) || first) {
            // Without a waiting record, a knot counts when the slope vanishes after it or the
            // direction flips between 1 and -1. The first span gets a record regardless, which the
            // closing steps below may change or remove.
            recs.push_back({L, M, nd, *nd->t});
        }
        if (first)
            s = M;
        first = false;
        for (size_t i = 1; i + 1 < ts.size(); ++i)
            recs.push_back({bf[i], af[i], nd, ts[i]});
        if (turning(end)) {
            recs.push_back({end, -4, nd, *nd->next->t});
            K = 1;
        } else {
            K = 0;
        }
        L = end;
    }
    bs->node = keep;
    if (first)
        return;
    // An open end gets 3 as its outer side, either in the waiting record or in a new one when the
    // function arrives with a slope.
    if (!closed) {
        if (!recs.empty() && turning(end))
            recs.back().after = 3;
        else
            recs.push_back({end > 0 ? 1 : -1, 3, bs->noden->prev, *bs->noden->t});
    } else if (!recs.empty() && turning(s)) {
        if (!turning(end)) {
            recs.front().before = end;
        } else {
            // The slope vanishes on both sides of the seam, so there is a record at each end of
            // the domain, and -3 marks the sides where they meet.
            recs.back().after = -3;
            recs.front().before = -3;
        }
    } else if (!recs.empty() && turning(end)) {
        recs.back().after = -3;
    } else if ((end == 1 && s == -1) || (end == -1 && s == 1)) {
        // The function reverses at the seam with a slope on both sides. The front record holds the
        // side after it and this one the side before it, both at the start parameter.
        recs.push_back({end, -3, bs->node0, *bs->node0->t});
    } else if (!recs.empty() && !turning(recs.front().after)) {
        // The function passes the seam in one direction with a slope on both sides, so the record
        // made for the first span marks no break. The ring can end up empty, which leaves *list
        // null.
        recs.erase(recs.begin());
    }
    *list = make_ring(bs, recs);
}
