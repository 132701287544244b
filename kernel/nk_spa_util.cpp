// nk_spa_util: rays and whole lines against a surface: the line is clipped
// to the surface's box, carried by a line curve over the clipped range
// (reused from ray to ray) and intersected by the curve-surface worker. A
// hit context keeps the line curve and the surface's span-box tree between
// rays on one surface.
#include "kernel/nk.h"

#include <cmath>
#include <initializer_list>
#include <new>

namespace {

// The line curve shares its parameter with the ray: it is built over [t0, t1] with ends P + t0 D
// and P + t1 D, so a hit's t needs no conversion. A context is created for one surface, handed to
// each hit query, which passes its line and tree on for reuse, and freed at the end. It owns those
// two but not the surface, which must outlive its queries.
const double TINY = 10.0 * std::ldexp(1.0, -52);

// Parameter range of P + t D inside the box grown by x: 1 with t0 <= t1, 0
// a miss, -1 when a side is unbounded.
int ray_clip(const double* P, const double* D, const NK_MMBOX* box, double x, double* t0,
             double* t1)
{
    bool has_lo = false, has_hi = false;
    double lo_t = 0.0, hi_t = 0.0;
    auto lower = [&](double t) {
        if (!has_lo || t > lo_t)
            lo_t = t;
        has_lo = true;
    };
    auto upper = [&](double t) {
        if (!has_hi || t < hi_t)
            hi_t = t;
        has_hi = true;
    };
    for (int i = 0; i < 3; ++i) {
        const double lo = box->min[i] - P[i] - x, hi = box->max[i] - P[i] + x;
        for (const double b : {lo, hi}) {
            // Relative to b, this keeps the quotient below about 4.5e14 and rules out D[i] == 0. A
            // bound that fails it sets no limit while P lies within the grown slab; outside the
            // slab the ray misses.
            if (std::fabs(D[i]) > TINY * std::fabs(b)) {
                const double t = b / D[i];
                // Going up the axis, the ray enters at lo and leaves at hi; going down, the roles
                // swap. With lo = 5, hi = 15 and D[i] = 2 the range is [2.5, 7.5].
                if ((b == lo) == (D[i] < 0))
                    upper(t);
                else
                    lower(t);
            } else if (lo > 0 || hi < 0) {
                return 0;
            }
        }
    }
    if (!has_lo || !has_hi)
        return -1;
    *t0 = lo_t;
    *t1 = hi_t;
    return lo_t <= hi_t;
}

struct RayCtx {
    NK_SURFACE* srf;
    NK_CURVE* line;
    NK_SPANBOX* stree;
};

} // namespace

int nk_srf_ray_x(const double* P, const double* D, NK_SURFACE* srf, int full_line, double tol,
                 NK_SPANBOX** stree, NK_CURVE** line, NK_CSXD** hits)
{
    *hits = nullptr;
    if (!P || !D || !srf || !line)
        return 0;
    if (!srf->box || srf->box->max[0] < srf->box->min[0])
        nk_set_sbox(srf);
    double t0 = 0.0, t1 = 0.0;
    if (!srf->box || ray_clip(P, D, srf->box, tol + 1e-6, &t0, &t1) != 1)
        return 0;
    if (!full_line && t0 < 0.0)
        t0 = 0.0;
    // A box wholly behind the start of a half line ends here, as with t0 raised to 0 and t1 = -5.
    if (t0 - tol > t1)
        return 0;
    // A range shorter than tol is stretched so that the line has two distinct knots: 3 and 3
    // become 3 and 3 + tol.
    if (t1 < t0 + tol)
        t1 = t0 + tol;
    double A[3], B[3];
    for (int i = 0; i < 3; ++i) {
        A[i] = P[i] + t0 * D[i];
        B[i] = P[i] + t1 * D[i];
    }
    NK_CURVE* crv = *line;
    if (crv && crv->bs0) {
        NK_SPLINE* bs = crv->bs0;
        *bs->node0->t = t0;
        *bs->noden->t = t1;
        nk_v_copy(A, bs->node0->Pw, 3);
        nk_v_copy(B, bs->noden->Pw, 3);
        bs->node = bs->node0;
        nk_set_bs_box(bs);
        if (!crv->box)
            nk_set_crv_box(crv);
        // The ends are ordered per axis because D may point down it; without this a reused curve
        // would keep the previous ray's box.
        for (int i = 0; crv->box && i < 3; ++i) {
            crv->box->min[i] = std::fmin(A[i], B[i]);
            crv->box->max[i] = std::fmax(A[i], B[i]);
        }
    } else {
        crv = nk_crv_line_t(t0, t1, A, B, 3);
        if (!crv)
            return 0;
        *line = crv;
    }
    NK_XCS_HEADER hdr{};
    hdr.rec = NK_XCS_HEADER_ID;
    hdr.eps = tol;
    hdr.crv = crv;
    hdr.srf = srf;
    int err = 0;
    const int r = nk_x_cs_eps_bx(&hdr, &err, nullptr, stree);
    *hits = hdr.csxd0;
    return r;
}

int nk_srf_ray_new(NK_SURFACE* srf, void** ctx)
{
    if (!ctx)
        return -1;
    *ctx = nullptr;
    if (!srf)
        return -1;
    RayCtx* c = new (std::nothrow) RayCtx{srf, nullptr, nullptr};
    if (!c)
        return -1;
    *ctx = c;
    return 0;
}

int nk_srf_ray_free(void** ctx)
{
    if (!ctx || !*ctx)
        return 0;
    RayCtx* c = (RayCtx*)*ctx;
    if (c->line)
        nk_free((void**)&c->line);
    nk_free_sbx(c->stree);
    delete c;
    *ctx = nullptr;
    return 0;
}

int nk_srf_ray_hit(const double* P, const double* D, int back, void* ctx, double* t, double* uv,
                   double* Q)
{
    RayCtx* c = (RayCtx*)ctx;
    if (!c || !P || !D || nk_v_len_sq(D, 3) == 0.0)
        return 0;
    NK_CSXD* hits = nullptr;
    nk_srf_ray_x(P, D, c->srf, back, 1e-6, &c->stree, &c->line, &hits);
    const NK_CSXD* best = nullptr;
    for (const NK_CSXD* r = hits; r;) {
        // The smallest |t| wins, counted in lengths of D: with back set, hits at -2 and 3 give -2,
        // otherwise 3. On a tie the earlier hit stays.
        if ((back || r->t >= 0.0) && (!best || std::fabs(r->t) < std::fabs(best->t)))
            best = r;
        r = r->next;
        if (r == hits)
            break;
    }
    if (best) {
        if (t)
            *t = best->t;
        if (uv) {
            uv[0] = best->uv[0];
            uv[1] = best->uv[1];
        }
        if (Q)
            nk_v_copy(best->S, Q, 3);
    }
    nk_free_csxd(&hits);
    return best != nullptr;
}
