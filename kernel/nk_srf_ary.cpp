// nk_srf_ary: arrays of surfaces made compatible step by step (clamped
// ends, common degrees, common rationality, consecutive parameter ranges,
// shared knot vectors), the knot merges between two surfaces, and the
// bilinear patch on four corners.
#include "kernel/nk.h"

#include "src/zk_print.h"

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
    default:
        // Matching weights, edges and parameter speeds is not built.
        ZK_PENDING("surface array steps 8 to 11");
        *err = step * 100 + 1;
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
