// nk_srf_ext: moving one end of a surface in u or v to a new parameter
// value by continuing the end span's polynomial: outward it extends the
// surface, inward it shortens it; either way the end becomes clamped.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_srf_dir.h"

#include <vector>

namespace {

int ext(NK_SURFACE* srf, double t, bool along_u, bool at_end)
{
    if (!srf || !srf->node0 || !srf->noden)
        return 0;
    const NkSrfDir d{along_u};
    const int m = along_u ? srf->mu : srf->mv;
    NK_SNODE* endn = at_end ? srf->noden : srf->node0;
    NK_SNODE* ref = at_end ? d.prev(endn) : d.next(endn);
    if (!ref || !d.cell(ref) || !d.cell(endn))
        return 0;
    if (at_end ? !(t > *d.cell(ref) + 1e-10) : !(t < *d.cell(ref) - 1e-10))
        return 0;
    // The span's first node in the direction, its local knots.
    NK_SNODE* s = at_end ? ref : endn;
    std::vector<double> K((size_t)(2 * m));
    NK_SNODE* p = d.walk(s, -(m - 1));
    for (int i = 0; i < 2 * m; ++i, p = p ? d.next(p) : nullptr) {
        if (!p || !d.cell(p))
            return 0;
        K[(size_t)i] = *d.cell(p);
    }
    // New points of the span in every line that has points: the blossoms
    // with t in place of the knots at the moved end.
    const int dim = srf->dim, len = dim + (srf->ratu || srf->ratv ? 1 : 0);
    const bool plain = srf->ratu == 1 || srf->ratv == 1;
    std::vector<NK_SNODE*> lines;
    nk_srf_each_across(d, s, [&](NK_SNODE* q) {
        if (q->Pw)
            lines.push_back(q);
    });
    std::vector<double> Q((size_t)(m + 1) * len), out(lines.size() * (m + 1) * len), x((size_t)m);
    for (size_t l = 0; l < lines.size(); ++l) {
        NK_SNODE* q = lines[l];
        for (int i = 0; i <= m; ++i, q = q ? d.next(q) : nullptr) {
            if (!q || !q->Pw)
                return 0;
            double* g = &Q[(size_t)i * len];
            nk_v_copy(q->Pw, g, len);
            if (plain)
                for (int c = 0; c < dim; ++c)
                    g[c] *= g[dim];
        }
        for (int i = 0; i <= m; ++i) {
            for (int r = 0; r < m; ++r) {
                const int k = i + r;
                x[(size_t)r] = at_end ? (k <= m - 1 ? K[(size_t)k] : t) : (k >= m ? K[(size_t)k] : t);
            }
            if (nk_bs_blossom(m, K.data(), Q.data(), len, x.data(),
                              &out[(l * (m + 1) + i) * len]) != 0)
                return 0;
        }
    }
    for (size_t l = 0; l < lines.size(); ++l) {
        NK_SNODE* q = lines[l];
        for (int i = 0; i <= m; ++i, q = d.next(q)) {
            double* g = &out[(l * (m + 1) + i) * len];
            if (plain && g[dim] != 0.0)
                for (int c = 0; c < dim; ++c)
                    g[c] /= g[dim];
            nk_v_copy(g, q->Pw, len);
        }
    }
    // The outer lines share the end's cell, which becomes t.
    NK_KNOT* keep = d.cell(endn);
    NK_KNOT* last_freed = nullptr;
    for (NK_SNODE* o = at_end ? d.next(endn) : d.prev(endn); o; o = at_end ? d.next(o) : d.prev(o)) {
        NK_KNOT* c = d.cell(o);
        if (c && c != keep && c != last_freed) {
            last_freed = c;
            nk_mem_free((void**)&c, sizeof(NK_KNOT));
        }
        nk_srf_each_across(d, o, [&](NK_SNODE* q) { d.cell(q) = keep; });
    }
    *keep = t;
    nk_set_srf_poles(srf);
    nk_set_srf_form(srf);
    nk_set_sbox(srf);
    return 1;
}

}  // namespace

int nk_srf_ext_u_start(NK_SURFACE* srf, double t)
{
    return ext(srf, t, true, false);
}

int nk_srf_ext_u_end(NK_SURFACE* srf, double t)
{
    return ext(srf, t, true, true);
}

int nk_srf_ext_v_start(NK_SURFACE* srf, double t)
{
    return ext(srf, t, false, false);
}

int nk_srf_ext_v_end(NK_SURFACE* srf, double t)
{
    return ext(srf, t, false, true);
}
