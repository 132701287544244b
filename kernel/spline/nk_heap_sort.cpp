// nk_heap_sort: one heap sort that sees only element indices and two
// callbacks (compare, exchange), and its wrappers that sort doubles in
// place or produce the permutation ordering double or integer keys. The
// wrappers hand their arrays to the callbacks through file-static pointers,
// so they are not re-entrant.
#include "kernel/spline/nk_spline_core.h"

static void sift_down(NK_SORT_EXCHANGE exchange, NK_SORT_GREATER greater, int b, int m)
{
    for (;;) {
        const int c = 2 * b + 1;
        int d;
        // An equal right child is not taken.
        if (c + 1 < m && greater(c + 1, c))
            d = c + 1;
        else if (c >= m)
            return;
        else
            d = c;
        if (!greater(d, b))
            return;
        exchange(d, b);
        b = d;
    }
}

void nk_heap_sort(NK_SORT_EXCHANGE exchange, NK_SORT_GREATER greater, int n)
{
    if (n < 2)
        return;
    for (int i = (n - 2) / 2; i >= 0; --i)
        sift_down(exchange, greater, i, n);
    while (n > 1) {
        exchange(0, n - 1);
        --n;
        sift_down(exchange, greater, 0, n);
    }
}

static double* sort_dbl;
static const double* sort_key_dbl;
static const int* sort_key_int;
static int* sort_idx;

static int dbl_greater(int i, int j)
{
    return !(sort_dbl[j] >= sort_dbl[i]);
}

static int dbl_exchange(int i, int j)
{
    const double t = sort_dbl[i];
    sort_dbl[i] = sort_dbl[j];
    sort_dbl[j] = t;
    return 0;
}

static int idx_dbl_greater(int i, int j)
{
    return sort_key_dbl[sort_idx[i]] > sort_key_dbl[sort_idx[j]];
}

static int idx_int_greater(int i, int j)
{
    return sort_key_int[sort_idx[i]] > sort_key_int[sort_idx[j]];
}

static int idx_exchange(int i, int j)
{
    const int t = sort_idx[i];
    sort_idx[i] = sort_idx[j];
    sort_idx[j] = t;
    return 0;
}

void nk_sort_dbl(double* v, int n)
{
    sort_dbl = v;
    nk_heap_sort(dbl_exchange, dbl_greater, n);
}

void nk_sort_idx_dbl(const double* key, int* idx, int n)
{
    sort_key_dbl = key;
    sort_idx = idx;
    for (int i = n - 1; i >= 0; --i)
        idx[i] = i;
    nk_heap_sort(idx_exchange, idx_dbl_greater, n);
}

void nk_sort_idx_int(const int* key, int* idx, int n)
{
    sort_key_int = key;
    sort_idx = idx;
    for (int i = n - 1; i >= 0; --i)
        idx[i] = i;
    nk_heap_sort(idx_exchange, idx_int_greater, n);
}
