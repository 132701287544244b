// nk_srf_conv: span forms of kernel surfaces: the bi-Bezier patch of one
// span, power-basis coefficients of a patch and back, the rational forms,
// and a three-by-three solve by Cramer's rule.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_srf_dir.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "kernel/spline/nk_scratch.h"

// The snode di columns and dj rows from nd.
static NK_SNODE* walk(NK_SNODE* nd, int di, int dj)
{
    return NkSrfDir{true}.walk(NkSrfDir{false}.walk(nd, dj), di);
}

static int point_len(const NK_SURFACE* srf)
{
    return srf->dim + (srf->ratu || srf->ratv ? 1 : 0);
}

// Fills G with the homogeneous Bezier points of the span at srf->node, row after row along u:
// point (i, j) starts at (j * (mu + 1) + i) * len. Returns 0, or 1 on failure, when G may already
// be partly written; the surface itself is only read.
int nk_srf_span_hom(NK_SURFACE* srf, double* G, size_t cap, double* ends)
{
    if (!srf || srf->dim < 1)
        return 1;
    NK_SNODE* s = srf->node;
    // Equal neighbouring knots share one cell, so comparing the cell pointers finds a span of zero
    // length, which has no Bezier form.
    if (!s || !s->unext || !s->vnext || !s->u || !s->v || s->u == s->unext->u ||
        s->v == s->vnext->v)
        return 1;
    const int mu = srf->mu, mv = srf->mv, dim = srf->dim, len = point_len(srf);
    const int kind = srf->ratu == 1 || srf->ratv == 1 ? 1 : 0;
    // Local knots in each direction and the (mu + 1) x (mv + 1) points.
    NkScratch Ku((size_t)(2 * mu)), Kv((size_t)(2 * mv));
    // The span is shaped by 2 * mu knots: s, mu - 1 before it and mu after it. With mu = 3 they
    // run from s - 2 to s + 3, and the span itself lies between Ku[2] and Ku[3].
    NK_SNODE* p = walk(s, -(mu - 1), 0);
    for (int i = 0; i < 2 * mu; ++i, p = p ? p->unext : nullptr) {
        if (!p || !p->u)
            return 1;
        Ku[(size_t)i] = *p->u;
    }
    p = walk(s, 0, -(mv - 1));
    for (int j = 0; j < 2 * mv; ++j, p = p ? p->vnext : nullptr) {
        if (!p || !p->v)
            return 1;
        Kv[(size_t)j] = *p->v;
    }
    const int nu1 = mu + 1, nv1 = mv + 1;
    if ((size_t)nu1 * nv1 * len > cap)
        return 1;
    for (int j = 0; j < nv1; ++j)
        for (int i = 0; i < nu1; ++i) {
            NK_SNODE* q = walk(s, i, j);
            if (!q || !q->Pw)
                return 1;
            double* g = G + ((size_t)j * nu1 + i) * len;
            std::copy_n(q->Pw, len, g);
            // The blends below are linear only on homogeneous points, so plain coordinates are
            // first multiplied by their weight.
            if (kind == 1)
                for (int c = 0; c < dim; ++c)
                    g[c] *= g[dim];
        }
    const double ua = Ku[(size_t)(mu - 1)], ub = Ku[(size_t)mu];
    const double va = Kv[(size_t)(mv - 1)], vb = Kv[(size_t)mv];
    // Rows along u, then columns along v.
    const size_t row = (size_t)nu1 * len, col = (size_t)nv1 * len;
    NkScratch line(std::max(row, col)), res(std::max(row, col));
    for (int j = 0; j < nv1; ++j) {
        double* g = G + (size_t)j * row;
        if (nk_bez_blossom(mu, Ku.data(), g, len, ua, ub, res.data()) != 0)
            return 1;
        std::copy_n(res.data(), row, g);
    }
    for (int i = 0; i < nu1; ++i) {
        for (int j = 0; j < nv1; ++j)
            std::copy_n(G + ((size_t)j * nu1 + i) * len, len, &line[(size_t)j * len]);
        if (nk_bez_blossom(mv, Kv.data(), line.data(), len, va, vb, res.data()) != 0)
            return 1;
        for (int j = 0; j < nv1; ++j)
            std::copy_n(&res[(size_t)j * len], len, G + ((size_t)j * nu1 + i) * len);
    }
    if (ends) {
        ends[0] = ua, ends[1] = ub, ends[2] = va, ends[3] = vb;
    }
    return 0;
}

// Returns the span at srf->node as a patch of its own, filling out when given and building a new
// surface otherwise. Null with err 0 means a null surface, an unusable span or no patch of the
// right shape; err 1 is a bad dimension and err 2 a failed nk_srf_prc_copy.
NK_SURFACE* nk_srf_span_bez(NK_SURFACE* srf, NK_SURFACE* out, int* err)
{
    int dummy = 0;
    if (!err)
        err = &dummy;
    *err = 0;
    if (!srf)
        return nullptr;
    if (srf->dim < 1) {
        *err = 1;
        return nullptr;
    }
    NK_SNODE* s = srf->node;
    const int mu = srf->mu, mv = srf->mv, dim = srf->dim, len = point_len(srf);
    const int kind = srf->ratu == 1 || srf->ratv == 1     ? 1
                     : srf->ratu == -1 || srf->ratv == -1 ? -1
                                                          : 0;
    const int nu1 = mu + 1, nv1 = mv + 1;
    const size_t n = (size_t)nu1 * nv1 * len;
    NkScratch G(n);
    double ends[4];
    if (nk_srf_span_hom(srf, G.data(), n, ends) != 0)
        return nullptr;
    const double ua = ends[0], ub = ends[1], va = ends[2], vb = ends[3];

    // The points in G are homogeneous, so flag 1 turns into -1 for now; nk_srf_to_nonhom turns it
    // back at the end.
    const int ratu = srf->ratu == 1 ? -1 : srf->ratu, ratv = srf->ratv == 1 ? -1 : srf->ratv;
    const int formu = srf->nu == 1 ? srf->formu : 0, formv = srf->nv == 1 ? srf->formv : 0;
    NK_SURFACE* r = out;
    if (!r)
        r = nk_bld_srf_bez(dim, srf->stype, mu, mv, ratu, ratv, formu, formv);
    if (!r || r->mu != mu || r->mv != mv || r->dim != dim || !r->node0 || !r->noden)
        return nullptr;
    r->stype = srf->stype;
    r->ratu = ratu;
    r->ratv = ratv;
    r->formu = formu;
    r->formv = formv;
    const bool first_u = s->u == srf->node0->u, last_u = s->unext->u == srf->noden->u;
    const bool first_v = s->v == srf->node0->v, last_v = s->vnext->v == srf->noden->v;
    // Keeps the part of a pole flag that this patch reaches: 1 is the start, 2 the end, 3 both.
    // With flag 3 over four spans the first patch gets 1, the last 2 and the inner ones 0.
    auto pole = [](int flag, int n, bool first, bool last) {
        if (flag == 3 && n == 1)
            return 3;
        if ((flag == 1 || flag == 3) && first)
            return 1;
        if ((flag == 2 || flag == 3) && last)
            return 2;
        return 0;
    };
    r->poleu = pole(srf->poleu, srf->nu, first_u, last_u);
    r->polev = pole(srf->polev, srf->nv, first_v, last_v);
    *r->node0->u = ua;
    *r->noden->u = ub;
    *r->node0->v = va;
    *r->noden->v = vb;
    r->node = r->node0;
    for (int j = 0; j < nv1; ++j)
        for (int i = 0; i < nu1; ++i) {
            NK_SNODE* q = walk(r->node0, i, j);
            if (q && q->Pw)
                std::copy_n(&G[((size_t)j * nu1 + i) * len], len, q->Pw);
        }
    if (nk_sub_find(&srf->sub, 38) && nk_srf_prc_copy(srf, r, 0) != 0) {
        *err = 2;
        // Only a patch built here is freed; a surface passed in stays with the caller, already
        // overwritten.
        if (r != out)
            nk_free_srf(&r);
        return nullptr;
    }
    // nk_srf_to_nonhom sets the box itself after dividing, so nk_set_sbox is called here just for
    // kind 0.
    if (kind == 1)
        nk_srf_to_nonhom(r);
    else if (kind != -1)
        nk_set_sbox(r);
    return r;
}

// Visits the (mu + 1) x (mv + 1) points of a one-patch surface.
static bool patch_points(NK_SURFACE* srf, std::vector<double*>& P)
{
    const int nu1 = srf->mu + 1, nv1 = srf->mv + 1;
    // P holds pointers into the nodes, not copies, so a transform run over P changes the surface
    // in place.
    P.assign((size_t)nu1 * nv1, nullptr);
    for (int j = 0; j < nv1; ++j)
        for (int i = 0; i < nu1; ++i) {
            NK_SNODE* q = walk(srf->node0, i, j);
            if (!q || !q->Pw)
                return false;
            P[(size_t)j * nu1 + i] = q->Pw;
        }
    return true;
}

// Applies a point transform of degree mu to every row and of degree mv to
// every column of a patch (rows first when rows_first).
static void each_line(std::vector<double*>& P, int mu, int mv, int len, bool rows_first,
                      void (*f)(double* const*, int, int))
{
    const int nu1 = mu + 1, nv1 = mv + 1;
    std::vector<double*> line;
    for (int pass = 0; pass < 2; ++pass) {
        // With rows_first false, pass 0 gives rows == false and takes the columns, and pass 1
        // takes the rows.
        const bool rows = (pass == 0) == rows_first;
        for (int a = 0; a < (rows ? nv1 : nu1); ++a) {
            line.clear();
            for (int b = 0; b < (rows ? nu1 : nv1); ++b)
                line.push_back(rows ? P[(size_t)a * nu1 + b] : P[(size_t)b * nu1 + a]);
            f(line.data(), rows ? mu : mv, len);
        }
    }
}

void nk_srf_bez_to_pow(NK_SURFACE* srf)
{
    std::vector<double*> P;
    if (!srf || !patch_points(srf, P))
        return;
    srf->stype = srf->stype == NK_BEZIER01 ? NK_POWER01 : NK_POWER;
    const int dim = srf->dim;
    // The change of basis must act on homogeneous points to be linear; a patch with both flags at
    // -1 has them already.
    if ((srf->ratu || srf->ratv) && !(srf->ratu == -1 && srf->ratv == -1))
        for (double* q : P)
            if (q[dim] != 1.0)
                for (int c = 0; c < dim; ++c)
                    q[c] *= q[dim];
    each_line(P, srf->mu, srf->mv, point_len(srf), true, nk_bez_pts_to_pow);
}

void nk_srf_pow_to_bez(NK_SURFACE* srf)
{
    std::vector<double*> P;
    if (!srf || !patch_points(srf, P))
        return;
    each_line(P, srf->mu, srf->mv, point_len(srf), false, nk_pow_pts_to_bez);
    srf->stype = NK_BEZIER;
}

// Every control point of the surface, from node0's row and column on.
template <class F>
static void each_point(NK_SURFACE* srf, F f)
{
    for (NK_SNODE* row = srf->node0; row; row = row->vnext)
        for (NK_SNODE* q = row; q; q = q->unext)
            if (q->Pw)
                f(q);
}

void nk_srf_to_hom(NK_SURFACE* srf)
{
    if (!srf || (srf->ratu != 1 && srf->ratv != 1))
        return;
    // Flag 1 becomes -1 and a 0 stays 0. The weight is kept: (2, 4, 6) with weight 0.5 is stored
    // as (1, 2, 3) with 0.5.
    srf->ratu = -srf->ratu;
    srf->ratv = -srf->ratv;
    const int dim = srf->dim;
    each_point(srf, [dim](NK_SNODE* q) {
        if (q->Pw[dim] != 1.0)
            for (int c = 0; c < dim; ++c)
                q->Pw[c] *= q->Pw[dim];
    });
}

void nk_srf_to_nonhom(NK_SURFACE* srf)
{
    if (!srf || (srf->ratu != -1 && srf->ratv != -1))
        return;
    srf->ratu = -srf->ratu;
    srf->ratv = -srf->ratv;
    const int dim = srf->dim;
    each_point(srf, [dim](NK_SNODE* q) {
        const double w = q->Pw[dim];
        // A zero weight cannot be divided out, so such a point keeps its homogeneous coordinates.
        if (w != 1.0 && w != 0.0)
            for (int c = 0; c < dim; ++c)
                q->Pw[c] /= w;
    });
    nk_set_sbox(srf);
}

void nk_srf_to_rat(NK_SURFACE* srf)
{
    if (!srf || srf->ratu || srf->ratv)
        return;
    const int dim = srf->dim;
    bool ok = true;
    each_point(srf, [dim, &ok](NK_SNODE* q) {
        double* Pw = (double*)nk_mem_alloc((size_t)(dim + 1) * sizeof(double));
        if (!Pw) {
            ok = false;
            return;
        }
        nk_v_copy(q->Pw, Pw, dim);
        Pw[dim] = 1.0;
        nk_mem_free((void**)&q->Pw, (size_t)dim * sizeof(double));
        q->Pw = Pw;
    });
    // The flags make point_len one longer, so they are set only once every point has its weight.
    if (ok) {
        srf->ratu = 1;
        srf->ratv = 1;
    }
}

// Solves x[0] A + x[1] B + x[2] C = r, so A, B and C are columns. x must not be the same array as
// r, because x[0] is stored before r is read again.
int nk_slv_3x3(const double* A, const double* B, const double* C, const double* r,
               double* x, double* det)
{
    double bc[3], ca[3], ab[3];
    nk_v_cross(B, C, bc);
    nk_v_cross(C, A, ca);
    nk_v_cross(A, B, ab);
    const double d = nk_v_dot(A, bc, 3);
    if (det)
        *det = d;
    // Only an exact zero counts as singular; a caller who cares about nearly dependent columns can
    // look at det.
    if (d == 0.0) {
        x[0] = x[1] = x[2] = 0.0;
        return 1;
    }
    // With A = (2, 0, 0), B = (0, 4, 0), C = (0, 0, 5) and r = (2, 8, 15), d is 40 and bc is (20,
    // 0, 0), so x[0] = 40 / 40 = 1.
    x[0] = nk_v_dot(r, bc, 3) / d;
    x[1] = nk_v_dot(r, ca, 3) / d;
    x[2] = nk_v_dot(r, ab, 3) / d;
    return 0;
}
