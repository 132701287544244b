// nk_srf_ary: arrays of surfaces made compatible step by step (clamped
// ends, common degrees, common rationality, consecutive parameter ranges,
// shared knot vectors), the knot merges between two surfaces, and the
// bilinear patch on four corners.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"

#include <algorithm>
#include <cmath>

// The interior knots of a in direction dir (0 u), each distinct value once
// with its multiplicity, inserted into b.
static int add_kns_of(NK_SURFACE* a, NK_SURFACE* b, int dir, double tol)
{
    if (!a || !b || !a->node0 || !a->noden || a == b)
        return 0;
    int count = 0;
    const NK_KNOT* end = dir ? a->noden->v : a->noden->u;
    NK_SNODE* p = dir ? a->node0->vnext : a->node0->unext;
    for (; p && (dir ? p->v : p->u) != end; p = dir ? p->vnext : p->unext) {
        NK_SNODE* q = dir ? p->vprev : p->uprev;
        if ((dir ? q->v : q->u) == (dir ? p->v : p->u))
            continue;
        const double t = dir ? *p->v : *p->u;
        const int mult = nk_snode_kn_mult(p, dir);
        count += dir ? nk_srf_add_kn_v(t, mult, b, tol) : nk_srf_add_kn_u(t, mult, b, tol);
    }
    return count;
}

int nk_srf_add_kns_of_u(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol)
{
    return add_kns_of(srfA, srfB, 0, tol);
}

int nk_srf_add_kns_of(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol)
{
    return add_kns_of(srfA, srfB, 1, tol);
}

NK_SURFACE* nk_srf_blin(const double* P00, const double* P01, const double* P10,
                        const double* P11)
{
    if (!P00 || !P01 || !P10 || !P11)
        return nullptr;
    NK_SURFACE* s = nk_srf_bez_new(1, 1, 0, 0, 3);
    if (!s)
        return nullptr;
    nk_v_copy(P00, s->node0->Pw, 3);
    nk_v_copy(P10, s->node0->unext->Pw, 3);
    nk_v_copy(P01, s->node0->vnext->Pw, 3);
    nk_v_copy(P11, s->node0->unext->vnext->Pw, 3);
    s->node = s->node0;
    nk_set_sbox(s);
    nk_set_srf_poles(s);
    nk_set_srf_form(s);
    return s;
}

namespace {

struct Array {
    NK_SURFACE*** rows;
    int count, n;
    NK_SURFACE*& at(int j, int i) const { return rows[j][i]; }
};

double start_of(const NK_SURFACE* s, int dir) { return dir ? *s->node0->v : *s->node0->u; }
double end_of(const NK_SURFACE* s, int dir) { return dir ? *s->noden->v : *s->noden->u; }

// Raises s by one degree in u (dir 0) or v; the raised contents take the
// place of s's, so the caller's pointer stays valid.
bool raise(NK_SURFACE* s, int dir)
{
    NK_SURFACE* e = dir ? nk_srf_elev_v(s) : nk_srf_elev_u(s);
    if (!e)
        return false;
    NK_SURFACE tmp = *s;
    *s = *e;
    *e = tmp;
    s->id = e->id;
    s->rec = e->rec;
    e->id = nullptr;
    nk_free((void**)&e);
    return true;
}

// Consecutive ranges along dir: a line of surfaces i (columns for u, rows
// for v) gets [a, a + mean length].
void ranges(const Array& A, int dir)
{
    const int lines = dir ? A.n : A.count, across = dir ? A.count : A.n;
    double a = 0;
    for (int l = 0; l < lines; ++l) {
        double len = 0, start = 0;
        for (int k = 0; k < across; ++k) {
            NK_SURFACE* s = dir ? A.at(l, k) : A.at(k, l);
            len += end_of(s, dir) - start_of(s, dir);
            start += start_of(s, dir);
        }
        len /= across;
        if (l == 0)
            a = start / across;
        else
            a = end_of(dir ? A.at(l - 1, 0) : A.at(0, l - 1), dir);
        for (int k = 0; k < across; ++k)
            nk_srf_reparam(dir ? A.at(l, k) : A.at(k, l), dir, a, a + len);
    }
}

// Knot merges along each line: the others' knots into the first surface,
// then the first's into the others.
void merge(const Array& A, int dir)
{
    const int lines = dir ? A.n : A.count, across = dir ? A.count : A.n;
    for (int l = 0; l < lines; ++l) {
        NK_SURFACE* first = dir ? A.at(l, 0) : A.at(0, l);
        for (int k = 1; k < across; ++k)
            add_kns_of(dir ? A.at(l, k) : A.at(k, l), first, dir, 1e-10);
        for (int k = 1; k < across; ++k)
            add_kns_of(first, dir ? A.at(l, k) : A.at(k, l), dir, 1e-10);
    }
}

// The first and the last line of control points across dir: the column
// (dir 0) or row of node0, and the last one.
NK_SNODE* first_line(NK_SURFACE* s) { return s->node0; }

NK_SNODE* last_line(NK_SURFACE* s, int dir)
{
    NK_SNODE* p = s->node0;
    while (p && (dir ? p->vnext : p->unext))
        p = dir ? p->vnext : p->unext;
    return p;
}

int point_len(const NK_SURFACE* s) { return s->dim + (s->ratu || s->ratv ? 1 : 0); }

// The surface before (j, i) along its row, else in the previous row, with
// the edge they share: a's last line and b's first, running across dir.
bool neighbour(const Array& A, int j, int i, NK_SURFACE** a, int* dir)
{
    if (i > 0) {
        *a = A.at(j, i - 1);
        *dir = 0;
        return true;
    }
    if (j > 0) {
        *a = A.at(j - 1, i);
        *dir = 1;
        return true;
    }
    return false;
}

// Step 8: each surface's weights scaled to meet its neighbour's.
void match_weights(const Array& A, int* err)
{
    bool any = false;
    for (int j = 0; j < A.n; ++j)
        for (int i = 0; i < A.count; ++i)
            any = any || A.at(j, i)->ratu || A.at(j, i)->ratv;
    if (!any)
        return;
    for (int j = 0; j < A.n; ++j)
        for (int i = 0; i < A.count; ++i)
            if (!A.at(j, i)->ratu && !A.at(j, i)->ratv) {
                *err = 801;
                return;
            }
    for (int j = 0; j < A.n; ++j)
        for (int i = 0; i < A.count; ++i) {
            NK_SURFACE* b = A.at(j, i);
            const int dim = b->dim;
            double f = b->node0->Pw[dim] < 0 ? -1 : 1;
            NK_SURFACE* a = nullptr;
            int dir = 0;
            if (neighbour(A, j, i, &a, &dir)) {
                // Along the shared edge: a's last line beside b's first.
                const int along = 1 - dir;
                double sum = 0;
                int k = 0;
                for (NK_SNODE *p = last_line(a, dir), *q = first_line(b); p && q;
                     p = along ? p->vnext : p->unext, q = along ? q->vnext : q->unext)
                    if (p->Pw && q->Pw && q->Pw[dim] != 0) {
                        sum += p->Pw[dim] / q->Pw[dim];
                        ++k;
                    }
                if (k > 0)
                    f = sum / k;
            }
            const bool hom = b->ratu == -1 || b->ratv == -1;
            for (NK_SNODE* r = b->node0; r; r = r->vnext)
                for (NK_SNODE* q = r; q; q = q->unext)
                    for (int c = hom ? 0 : dim; c <= dim; ++c)
                        q->Pw[c] *= f;
        }
}

// Step 9: the mean of the two points written to both, along every edge.
void average_edges(const Array& A)
{
    for (int j = 0; j < A.n; ++j)
        for (int i = 0; i < A.count; ++i) {
            NK_SURFACE* b = A.at(j, i);
            for (int dir = 0; dir < 2; ++dir) {
                if ((dir == 0 && i == 0) || (dir == 1 && j == 0))
                    continue;
                NK_SURFACE* a = dir ? A.at(j - 1, i) : A.at(j, i - 1);
                const int g = std::min(point_len(a), point_len(b)), along = 1 - dir;
                for (NK_SNODE *p = last_line(a, dir), *q = first_line(b); p && q;
                     p = along ? p->vnext : p->unext, q = along ? q->vnext : q->unext)
                    if (p->Pw && q->Pw)
                        for (int c = 0; c < g; ++c)
                            p->Pw[c] = q->Pw[c] = 0.5 * (p->Pw[c] + q->Pw[c]);
            }
        }
}

// Steps 10 and 11: each next column (row) takes a parameter length that
// carries the speed across the join at the middle row (column).
void match_speeds(const Array& A, int dir, int* err)
{
    const int lines = dir ? A.n : A.count, mid = (dir ? A.count : A.n) / 2;
    for (int l = 1; l < lines; ++l) {
        NK_SURFACE* a = dir ? A.at(l - 1, mid) : A.at(mid, l - 1);
        NK_SURFACE* b = dir ? A.at(l, mid) : A.at(mid, l);
        const int across = 1 - dir;
        const double ma = 0.5 * (start_of(a, across) + end_of(a, across));
        const double mb = 0.5 * (start_of(b, across) + end_of(b, across));
        double P[NK_MAX_DIM], Su[NK_MAX_DIM], Sv[NK_MAX_DIM], Ta[NK_MAX_DIM], Tb[NK_MAX_DIM];
        const double ea = end_of(a, dir), sb = start_of(b, dir);
        const int ra = dir ? nk_eval_srf_d1(ma, ea, a, P, Su, Sv) : nk_eval_srf_d1(ea, ma, a, P, Su, Sv);
        nk_v_copy(dir ? Sv : Su, Ta, a->dim);
        const int rb = dir ? nk_eval_srf_d1(mb, sb, b, P, Su, Sv) : nk_eval_srf_d1(sb, mb, b, P, Su, Sv);
        nk_v_copy(dir ? Sv : Su, Tb, b->dim);
        const double la = nk_v_len(Ta, a->dim), lb = nk_v_len(Tb, b->dim);
        if (ra < 0 || rb < 0 || la < nk_tol.eps || lb < nk_tol.eps ||
            la * lb < (la * la + lb * lb) * 1e-6) {
            *err = dir ? 1101 : 1001;
            return;
        }
        const double len = (end_of(b, dir) - start_of(b, dir)) * lb / la;
        const int across_n = dir ? A.count : A.n;
        for (int k = 0; k < across_n; ++k)
            nk_srf_reparam(dir ? A.at(l, k) : A.at(k, l), dir, ea, ea + len);
    }
}

void run_step(const Array& A, int step, int* err)
{
    switch (step) {
    case 1:
        for (int j = 0; j < A.n; ++j)
            for (int i = 0; i < A.count; ++i) {
                NK_SURFACE* s = A.at(j, i);
                nk_srf_clamp_u(start_of(s, 0), end_of(s, 0), s);
                nk_srf_clamp_v(start_of(s, 1), end_of(s, 1), s);
            }
        break;
    case 2: {
        int mu = 0, mv = 0;
        for (int j = 0; j < A.n; ++j)
            for (int i = 0; i < A.count; ++i) {
                mu = std::max(mu, A.at(j, i)->mu);
                mv = std::max(mv, A.at(j, i)->mv);
            }
        if (mu > 31 || mv > 31) {
            *err = 201;
            return;
        }
        for (int j = 0; j < A.n; ++j)
            for (int i = 0; i < A.count; ++i) {
                NK_SURFACE* s = A.at(j, i);
                while (s->mu < mu)
                    if (!raise(s, 0)) {
                        *err = 202;
                        return;
                    }
                while (s->mv < mv)
                    if (!raise(s, 1)) {
                        *err = 203;
                        return;
                    }
            }
        break;
    }
    case 3: {
        bool some = false, all = true;
        for (int j = 0; j < A.n; ++j)
            for (int i = 0; i < A.count; ++i) {
                const bool r = A.at(j, i)->ratu || A.at(j, i)->ratv;
                some = some || r;
                all = all && r;
            }
        if (some && !all)
            for (int j = 0; j < A.n; ++j)
                for (int i = 0; i < A.count; ++i)
                    nk_srf_to_rat(A.at(j, i));
        break;
    }
    case 4:
    case 5:
        ranges(A, step - 4);
        break;
    case 6:
    case 7:
        merge(A, step - 6);
        break;
    case 8:
        match_weights(A, err);
        break;
    case 9:
        average_edges(A);
        break;
    default:
        match_speeds(A, step == 10 ? 0 : 1, err);
        break;
    }
}

}  // namespace

void nk_srf_ary_compat(NK_SURFACE*** rows, int count, int n, int step, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!rows || count < 1 || n < 1 || step == 0 || step > 11) {
        *err = 1;
        return;
    }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < count; ++i)
            if (!rows[j] || !rows[j][i] || !rows[j][i]->node0 || !rows[j][i]->noden) {
                *err = 1;
                return;
            }
    const Array A{rows, count, n};
    if (step > 0) {
        run_step(A, step, err);
        return;
    }
    const int last = std::min(-step, 11);
    for (int s = 1; s <= last && *err == 0; ++s)
        run_step(A, s, err);
}
