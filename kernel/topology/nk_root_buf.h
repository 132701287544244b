// nk_root_buf.h: a root array sized from a span's degree, on the stack for
// the usual degrees and on the heap beyond (private to kernel/).
#pragma once
#include "kernel/topology/nk_xcc_xcs.h"

#include <vector>

struct NkRootBuf {
    double local[8 * 12 + 2];
    std::vector<double> heap;
    double* p;
    // Room for nk_bez_roots_cap(m) roots.
    explicit NkRootBuf(int m)
    {
        const size_t n = (size_t)nk_bez_roots_cap(m);
        if (n <= sizeof local / sizeof local[0]) {
            p = local;
        } else {
            heap.resize(n);
            p = heap.data();
        }
    }
    NkRootBuf(const NkRootBuf&) = delete;
    NkRootBuf& operator=(const NkRootBuf&) = delete;
};
