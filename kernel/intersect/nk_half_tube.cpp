// nk_half_tube: the half-tube surface swept by a circular arc around a
// curve lying on a surface (a procedural surface evaluated on demand), its
// intersection with the surface, the offset of a curve within a face made
// from that intersection, and the extension of a curve on a face to the
// face's boundary along the normal section through its end.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/topology/nk_face_pt.h"
#include "src/nk/nk_fit_edge.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/faceface/nk_ff_isect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
// The arc takes two v spans from this angle on: 0.001 above pi, so that a
// half circle computed with rounding stays one span.
constexpr double kTwoSpanAngle = 3.142592653589793;

// The user data of a half tube: the surface is borrowed, the base curve in
// its parameters and the radius law are the tube's own copies.
struct TubeUser {
    double r;
    NK_SURFACE* srf;
    NK_SPLINE* crv;  // NULL: the domain side `side`
    int side;
    NK_SPLINE* law;  // NULL: the constant r
};

TubeUser* tube_user(NK_SURFACE* tube)
{
    const NK_PRC* r = tube ? (const NK_PRC*)nk_sub_find(&tube->sub, 38) : nullptr;
    return r ? (TubeUser*)r->user : nullptr;
}

// ---- truncated Taylor series ------------------------------------------------
// f(u + h) = c[0] + c[1] h + ... + c[4] h^4 (c[k] the k-th derivative / k!);
// every operation is exact up to the order n it is asked for.

constexpr int kOrd = 5;
using Ser = std::array<double, kOrd>;
using Ser3 = std::array<Ser, 3>;

Ser ser_mul(const Ser& a, const Ser& b, int n)
{
    Ser out{};
    for (int k = 0; k <= n; ++k)
        for (int i = 0; i <= k; ++i)
            out[k] += a[i] * b[k - i];
    return out;
}

Ser ser_dot(const Ser3& a, const Ser3& b, int n)
{
    Ser out{};
    for (int c = 0; c < 3; ++c) {
        const Ser p = ser_mul(a[c], b[c], n);
        for (int k = 0; k <= n; ++k)
            out[k] += p[k];
    }
    return out;
}

Ser3 ser_cross(const Ser3& a, const Ser3& b, int n)
{
    Ser3 out{};
    for (int c = 0; c < 3; ++c) {
        const int i = (c + 1) % 3, j = (c + 2) % 3;
        const Ser p = ser_mul(a[i], b[j], n), q = ser_mul(a[j], b[i], n);
        for (int k = 0; k <= n; ++k)
            out[c][k] = p[k] - q[k];
    }
    return out;
}

// The unit vector a / |a| to order n: false when |a|^2 is negligible
// against the size of its derivatives.
bool ser_unit(const Ser3& a, int n, Ser3& out)
{
    const Ser s = ser_dot(a, a, n);
    double L = 0, fact = 1;
    for (int k = 0; k <= n; ++k) {
        if (k > 0)
            fact *= k;
        L += (fact * s[k]) * (fact * s[k]);
    }
    L = std::sqrt(L);
    const double eps = 0x1p-52;
    if (!(s[0] > (L + eps) * eps))
        return false;
    // g = s^(-1/2): k s0 g_k = sum_{i=1..k} ((1/2) i - k) s_i g_(k-i).
    Ser g{};
    g[0] = 1.0 / std::sqrt(s[0]);
    for (int k = 1; k <= n; ++k) {
        double acc = 0;
        for (int i = 1; i <= k; ++i)
            acc += (0.5 * i - k) * s[i] * g[k - i];
        g[k] = acc / (k * s[0]);
    }
    for (int c = 0; c < 3; ++c)
        out[c] = ser_mul(a[c], g, n);
    return true;
}

// Derivatives d^k/dt^k of a spline at t, k = 0 .. nd, into the first
// `take` coordinates of D (rows of NK_MAX_DIM): false on failure.
bool bs_drv_at(NK_SPLINE* bs, double t, int nd, int take, double D[kOrd][NK_MAX_DIM])
{
    if (!bs || bs->dim < take || bs->dim >= NK_MAX_DIM || nd >= kOrd)
        return false;
    double rows[kOrd][NK_MAX_DIM + 1] = {};
    double* R[kOrd];
    for (int k = 0; k < kOrd; ++k)
        R[k] = rows[k];
    nk_bs_find_span(t, bs);
    if (nk_eval_bs_span(t, nd, bs, R) != 0)
        return false;
    for (int k = 0; k <= nd; ++k)
        for (int c = 0; c < take; ++c) {
            D[k][c] = rows[k][c];
            if (!std::isfinite(D[k][c]))
                return false;
        }
    return true;
}

// The series of the base point S, of Su and Sv along the base, to orders
// n + 1, n and n: false when an evaluation failed.
bool base_series(const TubeUser& tu, double u, int n, Ser3& S, Ser3& Su, Ser3& Sv)
{
    NK_SURFACE* srf = tu.srf;
    const int K = n + 1;
    // The base's parameter point as a series: a[0] (u or v) and a[1].
    Ser a[2] = {};
    if (tu.crv) {
        double D[kOrd][NK_MAX_DIM] = {};
        if (!bs_drv_at(tu.crv, u, K, 2, D))
            return false;
        double fact = 1;
        for (int k = 0; k <= K; ++k) {
            if (k > 0)
                fact *= k;
            a[0][k] = D[k][0] / fact;
            a[1][k] = D[k][1] / fact;
        }
    } else {
        const double u0 = *srf->node0->u, u1 = *srf->noden->u;
        const double v0 = *srf->node0->v, v1 = *srf->noden->v;
        switch (tu.side) {
        case 0: a[0] = {u, 1}; a[1] = {v0}; break;
        case 1: a[0] = {u1}; a[1] = {u, 1}; break;
        case 2: a[0] = {u, 1}; a[1] = {v1}; break;
        default: a[0] = {u0}; a[1] = {u, 1}; break;
        }
    }
    double su = a[0][0], sv = a[1][0];
    nk_srf_locate(srf, &su, &sv);
    NK_DRV_GRID5 g;
    NK_DRV_NODE* grid = nk_init_drv_grid5(&g);
    if (nk_eval_srf_span_grid(su, sv, K, K, srf, grid) < 0)
        return false;
    // Powers of the parameter steps (no constant term).
    Ser du = a[0], dv = a[1];
    du[0] = dv[0] = 0;
    Ser pu[kOrd], pv[kOrd];
    pu[0] = pv[0] = Ser{1};
    for (int i = 1; i <= K; ++i) {
        pu[i] = ser_mul(pu[i - 1], du, K);
        pv[i] = ser_mul(pv[i - 1], dv, K);
    }
    static constexpr double fac[kOrd + 1] = {1, 1, 2, 6, 24, 120};
    // sum over i + j <= order of P(i + ki, j + kj) / (i! j!) du^i dv^j.
    const auto compose = [&](int ki, int kj, int order, Ser3& out) {
        out = Ser3{};
        for (int i = 0; i <= order; ++i)
            for (int j = 0; i + j <= order; ++j) {
                const Ser w = ser_mul(pu[i], pv[j], order);
                const double* P = g.P[6 * (i + ki) + (j + kj)];
                for (int c = 0; c < 3; ++c)
                    for (int k = 0; k <= order; ++k)
                        out[c][k] += P[c] / (fac[i] * fac[j]) * w[k];
            }
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k <= order; ++k)
                if (!std::isfinite(out[c][k]))
                    return false;
        return true;
    };
    return compose(0, 0, K, S) && compose(1, 0, n, Su) && compose(0, 1, n, Sv);
}

// D(k, j) of S + r cos v B + r sin v N in the evaluators' listing order.
int tube_eval_impl(double u, double v, int du, int dv, NK_SURFACE* tube, double** D)
{
    if (du < 0 || dv < 0 || du > 3 || dv > 3 || !D)
        return 0;
    TubeUser* tu = tube_user(tube);
    if (!tu || !tu->srf || !tube->node0 || !tube->noden)
        return 0;
    u = std::clamp(u, *tube->node0->u, *tube->noden->u);
    v = std::clamp(v, *tube->node0->v, *tube->noden->v);
    const int n = du;
    Ser3 S, Su, Sv;
    if (!base_series(*tu, u, n, S, Su, Sv))
        return 0;
    // T: the unit tangent of the base, the derivative of S along it.
    Ser3 dS{};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k <= n; ++k)
            dS[c][k] = (k + 1) * S[c][k + 1];
    Ser3 T, N;
    if (!ser_unit(dS, n, T) || !ser_unit(ser_cross(Su, Sv, n), n, N))
        return 0;
    const Ser3 B = ser_cross(T, N, n);
    Ser r{};
    if (tu->law) {
        double L[kOrd][NK_MAX_DIM] = {};
        if (!bs_drv_at(tu->law, u, n, 1, L))
            return 0;
        double fact = 1;
        for (int k = 0; k <= n; ++k) {
            if (k > 0)
                fact *= k;
            r[k] = L[k][0] / fact;
        }
    } else {
        r[0] = tu->r;
    }
    Ser3 rB, rN;
    for (int c = 0; c < 3; ++c) {
        rB[c] = ser_mul(r, B[c], n);
        rN[c] = ser_mul(r, N[c], n);
    }
    const int M = std::max(du, dv);
    int i = 0;
    for (int j = 0; j <= dv; ++j) {
        // The j-th derivatives of cos v and sin v.
        const double cs = std::cos(v), sn = std::sin(v);
        const double cv = j == 0 ? cs : j == 1 ? -sn : j == 2 ? -cs : sn;
        const double sv = j == 0 ? sn : j == 1 ? cs : j == 2 ? -sn : -cs;
        double fact = 1;
        for (int k = 0; k <= std::min(du, M - j); ++k, ++i) {
            if (k > 0)
                fact *= k;
            if (!D[i])
                continue;
            for (int c = 0; c < 3; ++c) {
                const double base = j == 0 ? S[c][k] : 0.0;
                D[i][c] = fact * (base + cv * rB[c][k] + sv * rN[c][k]);
            }
        }
    }
    return 1;
}

}  // namespace

int nk_tube_eval(double u, double v, int du, int dv, NK_SURFACE* tube, double** D)
{
    return tube_eval_impl(u, v, du, dv, tube, D);
}

int nk_tube_box(NK_SURFACE* tube, int span_only, NK_MMBOX* box)
{
    TubeUser* tu = tube_user(tube);
    if (!tu || !box || !tube->node0 || !tube->noden)
        return 1;
    double u0 = *tube->node0->u, u1 = *tube->noden->u;
    double v0 = *tube->node0->v, v1 = *tube->noden->v;
    if (span_only) {
        NK_SNODE* nd = tube->node;
        if (!nd || !nd->unext || !nd->vnext || !nd->u || !nd->v)
            return 1;
        u0 = *nd->u, u1 = *nd->unext->u;
        v0 = *nd->v, v1 = *nd->vnext->v;
    }
    // The iso-curves at both arc ends; a tube closed in v needs one.
    const bool closed = !span_only && tube->formv != 0;
    bool have = false;
    for (int e = 0; e < (closed ? 1 : 2); ++e) {
        NK_SPLINE* iso = nk_srf_prc_iso(tube, nullptr, 1, e ? v1 : v0);
        NK_MMBOX* b = iso ? nk_bld_mmbox(3) : nullptr;
        bool ok = false;
        if (b) {
            if (span_only)
                nk_bs_find_span(0.5 * (u0 + u1), iso);
            ok = nk_box_bs_prc(iso, span_only ? 1 : 0, b) == 0 && b->min[0] <= b->max[0];
            if (ok) {
                if (have)
                    nk_box_union(box, b, box, 3);
                else
                    nk_box_copy(b, box, 3);
                have = true;
            }
        }
        nk_free_mmbox(&b, 3);
        nk_bs_free(&iso);
        if (!ok)
            return 1;
    }
    double r = std::fabs(tu->r);
    if (tu->law) {
        NK_MMBOX* lb = tu->law->box ? tu->law->box : nk_set_bs_box(tu->law);
        r = lb ? std::max(std::fabs(lb->max[0]), std::fabs(lb->min[0])) : 0.0;
    }
    const double w = std::max(0.0, (1.0 - std::cos(0.5 * (v1 - v0))) * r);
    for (int c = 0; c < 3; ++c) {
        box->min[c] -= w;
        box->max[c] += w;
    }
    return 0;
}

void nk_tube_free(NK_PRC** rec)
{
    if (!rec || !*rec || !(*rec)->user)
        return;
    TubeUser* tu = (TubeUser*)(*rec)->user;
    nk_bs_free(&tu->crv);
    nk_bs_free(&tu->law);
    delete tu;
    (*rec)->user = nullptr;
}

NK_SURFACE* nk_half_tube(NK_SURFACE* srf, NK_SPLINE* crv, int side, NK_SPLINE* law, double r,
                         double a0, double a1)
{
    if (!srf || srf->dim != 3 || !srf->node0 || !srf->noden || (!crv && (side < 0 || side > 3)))
        return nullptr;
    if (!std::isfinite(r) || !std::isfinite(a0) || !std::isfinite(a1) || !(a1 > a0))
        return nullptr;
    if (crv && (crv->dim < 2 || !crv->node0))
        return nullptr;
    const int nv = a1 - a0 >= kTwoSpanAngle ? 2 : 1;
    NK_SPLINE* bv = nk_bld_bs_kn(3, nullptr, nullptr, 0, 1, nv, 0, 0, 1);
    NK_SPLINE* bu = nullptr;
    if (bv)
        nk_bs_reparam(bv, a0, a1);
    NK_SURFACE* out = nullptr;
    if (bv && crv) {
        const int rat = crv->rat;
        crv->rat = 0;
        out = nk_bld_srf_knots(3, crv, bv);
        crv->rat = rat;
    } else if (bv) {
        NK_CPOINT* kn = side == 0 || side == 2 ? nk_srf_kn_list_u(srf) : nk_srf_kn_list_v(srf);
        int count = 0;
        for (NK_CPOINT* c = kn; c; c = c->next)
            ++count;
        bu = nk_bs_knot_chain(kn, count - 1);
        nk_free_cpt_list(&kn, 1);
        out = bu ? nk_bld_srf_knots(3, bu, bv) : nullptr;
    }
    nk_bs_free(&bu);
    nk_bs_free(&bv);
    TubeUser* user = out ? new (std::nothrow) TubeUser{r, srf, nullptr, crv ? -1 : side, nullptr}
                         : nullptr;
    bool ok = user != nullptr;
    if (ok && crv)
        ok = (user->crv = nk_bs_copy(crv, nullptr, nullptr)) != nullptr;
    if (ok && law)
        ok = (user->law = nk_bs_copy(law, nullptr, nullptr)) != nullptr;
    NK_PRC* rec = ok ? nk_bld_prc_srf(out, 0, 0, 0, nullptr, user, nk_tube_eval, nk_tube_box,
                                      nk_tube_free)
                     : nullptr;
    if (!rec || !nk_sub_add(&out->sub, rec, 38, (int)sizeof(NK_PRC), 1)) {
        if (rec)
            nk_free_prc_srf(&rec);
        else if (user) {
            nk_bs_free(&user->crv);
            nk_bs_free(&user->law);
            delete user;
        }
        nk_free_srf(&out);
        return nullptr;
    }
    nk_srf_prc_upd(out);
    return out;
}

// ---- the surface-tube intersection and the offset on a face -------------------

namespace {

// A one-spline copy of a curve (NULL on failure).
NK_CURVE* single_copy(NK_CURVE* crv)
{
    NK_SPLINE* bs = crv ? nk_crv_to_bs(crv) : nullptr;
    return bs ? nk_bs_to_crv(bs) : nullptr;
}

// The knots of a one-spline curve replaced by the base parameter: the
// spline is cut into Bezier pieces and every distinct knot t becomes the
// first coordinate of the tube parameter curve at t. Each piece keeps its
// shape (a linear change of its parameter). False when an evaluation fails
// or the new knots do not increase.
bool knots_to_base(NK_CURVE* crv, NK_CURVE* tube_pc)
{
    NK_SPLINE* bs = crv ? crv->bs0 : nullptr;
    if (!bs || crv->nbs != 1 || !tube_pc)
        return false;
    nk_bs_to_bez(bs);
    std::vector<NK_KNOT*> cells;
    for (NK_NODE* p = nk_bs_head_node(bs); p; p = p->next)
        if (p->t && (cells.empty() || cells.back() != p->t))
            cells.push_back(p->t);
    double dom[2];
    if (nk_crv_domain(tube_pc, dom) != 0)
        return false;
    std::vector<double> base(cells.size());
    for (size_t k = 0; k < cells.size(); ++k) {
        double uv[3];
        const double t = std::clamp(*cells[k], dom[0], dom[1]);
        if (nk_eval_crv_pt(t, tube_pc, uv) < 0 || !std::isfinite(uv[0]))
            return false;
        base[k] = uv[0];
    }
    // Only the domain's own knots must increase strictly; the clamped end
    // runs repeat their values.
    const double t0 = *bs->node0->t, t1 = *bs->noden->t;
    double last = -HUGE_VAL;
    for (size_t k = 0; k < cells.size(); ++k) {
        if (*cells[k] < t0 || *cells[k] > t1)
            continue;
        if (!(base[k] > last))
            return false;
        last = base[k];
    }
    for (size_t k = 0; k < cells.size(); ++k)
        *cells[k] = base[k];
    nk_sub_free_all(&bs->sub);
    bs->node = bs->node0;
    nk_set_bs_box(bs);
    nk_set_crv_box(crv);
    return true;
}

// Side of the pick point and the distance to it (nearest curve point C):
// 0 on the side of N x T (N the face's normal, T the curve's tangent), 1
// on the other, 2 when a step fails.
int face_pick_side(NK_FACE* face, NK_CURVE* crv3d, NK_CURVE* pcrv, const double* Q, double* d)
{
    double t = 0, C[3], uv[3], duv[3], P[3], Su[3], Sv[3], N[3], T3[3], QC[3], NT[3];
    int err = 0;
    if (!Q || nk_crv_near_pt(crv3d, Q, &t, &err) != 1 || nk_eval_crv_pt(t, crv3d, C) < 0)
        return 2;
    *d = nk_v_dist(Q, C, 3);
    if (nk_eval_crv_d1(t, pcrv, uv, duv) < 0 ||
        nk_eval_srf_d1(uv[0], uv[1], face->srf, P, Su, Sv) < 0)
        return 2;
    nk_v_cross(Su, Sv, N);
    if (!nk_v_unit(N, 3))
        return 2;
    if (face->flipnorm)
        nk_v_scale(-1.0, N, N, 3);
    for (int c = 0; c < 3; ++c)
        T3[c] = duv[0] * Su[c] + duv[1] * Sv[c];
    nk_v_sub(Q, C, QC, 3);
    nk_v_cross(N, T3, NT);
    return nk_v_dot(QC, NT, 3) < 0 ? 1 : 0;
}

}  // namespace

int nk_x_srf_tube(NK_SURFACE* srf, NK_SURFACE* tube, double eps, double ftol, NK_CURVE** crv3d,
                  NK_CURVE** pcrv, int* err, void* spare)
{
    (void)spare;
    if (crv3d)
        *crv3d = nullptr;
    if (pcrv)
        *pcrv = nullptr;
    int e = 0;
    if (!srf || !tube || !crv3d || !pcrv)
        return 1;
    NK_XSS_HEADER* hdr = nk_bld_xss_header(srf, tube, eps, ftol, nullptr, nullptr, nullptr);
    if (!hdr)
        return 1;
    nk_x_srf_srf_eps(hdr, 0, 1, &e);
    if (err)
        *err = e;
    // The first segment with a 3-D curve; its parameter curves on both
    // surfaces run on the 3-D curve's parameter.
    NK_XSS_CSEG* s = e ? nullptr : hdr->cseg0;
    while (s && !s->crv) {
        s = s->next;
        if (s == hdr->cseg0)
            s = nullptr;
    }
    NK_CURVE *c3 = nullptr, *pa = nullptr, *pb = nullptr;
    if (s && (c3 = single_copy(s->crv)) != nullptr) {
        pa = single_copy(s->pcrvA);
        pb = single_copy(s->pcrvB);
    }
    bool ok = c3 && pa && pb;
    if (ok) {
        // Along the base: reversed when the tube parameter runs back.
        double a[3], b[3], dom[2];
        ok = nk_crv_domain(pb, dom) == 0 && nk_eval_crv_pt(dom[0], pb, a) >= 0 &&
             nk_eval_crv_pt(dom[1], pb, b) >= 0;
        if (ok && b[0] < a[0]) {
            nk_crv_flip(c3);
            nk_crv_flip(pa);
            nk_crv_flip(pb);
        }
        ok = ok && knots_to_base(c3, pb) && knots_to_base(pa, pb);
    }
    nk_free_crv(&pb);
    if (!ok) {
        nk_free_crv(&c3);
        nk_free_crv(&pa);
    }
    nk_free((void**)&hdr);
    *crv3d = c3;
    *pcrv = pa;
    return pa ? 0 : 1;
}

NK_CURVE* nk_face_crv_offset(NK_FACE* face, NK_CURVE* crv3d, NK_CURVE* pcrv, int mode,
                             const double* pick, double dist, double tol_a, double tol_b,
                             int* none, int* err)
{
    (void)tol_b;
    if (none)
        *none = 1;
    if (err)
        *err = 0;
    if (!face || !face->srf || !crv3d || !pcrv || !pcrv->bs0 || mode < 0)
        return nullptr;
    NK_SPLINE* own = pcrv->nbs == 1 ? nullptr : nk_crv_to_bs(pcrv);
    NK_SPLINE* base = pcrv->nbs == 1 ? pcrv->bs0 : own;
    // From the pick point: the side, and the distance unless one is given
    // (the commands ask for it and measure a through point themselves).
    double d = dist;
    int side = mode;
    if (mode >= 2) {
        double through = 0;
        side = face_pick_side(face, crv3d, pcrv, pick, &through);
        if (!(std::isfinite(dist) && dist > 0))
            d = through;
    }
    NK_CURVE* out = nullptr;
    if (base && std::isfinite(d) && d > 0) {
        const bool far_side = (side == 0) == (face->flipnorm == 0);
        const double a0 = far_side ? 0.5 * kPi : -0.5 * kPi;
        NK_SURFACE* tube = nk_half_tube(face->srf, base, 0, nullptr, d, a0, a0 + kPi);
        // A finer net across the arc (eight rows), so that the patch boxes
        // of the intersection follow the half circle instead of its chord.
        for (int k = 1; tube && k < 8; ++k)
            nk_srf_add_kn_v(a0 + kPi * k / 8, 1, tube, nk_tol.knot);
        if (tube)
            nk_srf_prc_upd(tube);
        NK_CURVE *c3 = nullptr, *pc = nullptr;
        int e = 0;
        if (tube && nk_x_srf_tube(face->srf, tube, nk_tol.dist, 0.001, &c3, &pc, &e, nullptr) == 0) {
            // The pieces of the 3-D result whose middle lies inside the face.
            NK_CPIECE* ring = nk_crv_face_pieces(face, c3, std::max(tol_a, nk_tol.dist), &e);
            for (NK_CPIECE* p = ring; p && p->next != ring; p = p->next) {
                const double tm = 0.5 * (p->t + p->next->t);
                double uv[3];
                int on = 0;
                if (!(p->next->t > p->t) || nk_eval_crv_pt(tm, pc, uv) < 0 ||
                    nk_q_uv_in_bnds(uv[0], uv[1], face->bnd0, &on) != 1)
                    continue;
                NK_CURVE* piece = nk_crv_sub(c3, p->t, p->next->t);
                if (!piece)
                    continue;
                if (!out) {
                    out = piece;
                } else {
                    nk_crv_append(out, piece);
                    nk_free_crv(&piece);
                }
            }
            nk_free_cpieces(&ring);
        }
        if (err)
            *err = e;
        nk_free_crv(&c3);
        nk_free_crv(&pc);
        nk_free_srf(&tube);
    }
    nk_bs_free(&own);
    if (out) {
        nk_set_crv_box(out);
        if (none)
            *none = 0;
    }
    return out;
}

// ---- extension of a curve on a face to the face's boundary ---------------------

int nk_crv_ext_to_fbnd(NK_FACE* face, NK_CURVE** crv, int end, double tol_a, double tol_b,
                       void* data)
{
    (void)data;
    if (!face || !face->srf || !crv || !*crv || (end != 0 && end != 1))
        return 1;
    NK_CURVE* c = *crv;
    double dom[2], P[3], T[3], uv[2];
    if (c->dim != 3 || nk_crv_domain(c, dom) != 0)
        return 1;
    const double t = end ? dom[1] : dom[0];
    if (nk_eval_crv_pt_tan(t, c, P, T) < 0 || !nk_v_unit(T, 3))
        return 1;
    if (!end)
        nk_v_scale(-1.0, T, T, 3);
    if (nk_srf_pt_param(face->srf, P, 20, uv) < 0)
        return 1;
    // An end on the boundary or outside the face has nothing to reach.
    int on = 0;
    if (nk_q_uv_in_bnds(uv[0], uv[1], face->bnd0, &on) != 1)
        return 2;
    const NK_MMBOX* fb = face->box ? face->box : nk_set_sbox(face->srf);
    double s = 0, Q[3], N[3];
    for (int k = 0; fb && k < 3; ++k)
        s += fb->max[k] - fb->min[k];
    if (!(s > 0) || nk_srf_pt_norm(uv[0], uv[1], face->srf, Q, N) < 0 || !nk_v_unit(N, 3))
        return 1;
    // The normal section: a plane face from P - sN along T by s, up to P + sN.
    double A[3], B[3], C[3];
    for (int k = 0; k < 3; ++k) {
        A[k] = P[k] - s * N[k];
        B[k] = A[k] + s * T[k];
        C[k] = P[k] + s * N[k];
    }
    NK_SURFACE* pln = nk_srf_pln_3pt(A, B, C);
    NK_FACE* pf = pln ? nk_srf_to_face(pln) : nullptr;
    if (!pf) {
        nk_free_srf(&pln);
        return 1;
    }
    NK_XFF_HEADER* hdr = nk_bld_xff_header(face, pf, nullptr, nullptr, tol_b);
    int e = 0;
    if (hdr)
        nk_x_face_face_eps(hdr, &e);
    // The first new edge starting (found 0) or ending (1) at P.
    const double near = std::max(nk_tol.dist, tol_a);
    NK_CURVE* piece = nullptr;
    int found = -1;
    NK_TEDL* first = hdr && !e ? hdr->nteAdp : nullptr;
    for (NK_TEDL* l = first; l && found < 0; l = l->next == first ? nullptr : l->next) {
        NK_CURVE* E = l->te ? (l->te->edge ? l->te->edge : l->te->twin ? l->te->twin->edge
                                                                       : nullptr)
                            : nullptr;
        double ed[2], E0[3], E1[3];
        if (!E || nk_crv_domain(E, ed) != 0 || nk_eval_crv_pt(ed[0], E, E0) < 0 ||
            nk_eval_crv_pt(ed[1], E, E1) < 0)
            continue;
        if (nk_v_dist(E0, P, 3) <= near)
            found = 0;
        else if (nk_v_dist(E1, P, 3) <= near)
            found = 1;
        if (found >= 0)
            piece = nk_crv_copy(E, nullptr);
    }
    nk_free_xff_header(&hdr);
    nk_free_face(&pf);
    double pd[2];
    if (!piece || nk_crv_domain(piece, pd) != 0) {
        nk_free_crv(&piece);
        return 1;
    }
    // The piece runs away from P at the end, toward P at the start.
    if (found == (end ? 1 : 0))
        nk_crv_flip(piece);
    if (end) {
        nk_crv_shift_t(dom[1], piece);
        nk_crv_append(c, piece);
        nk_free_crv(&piece);
        nk_set_crv_box(c);
    } else {
        nk_crv_shift_t(dom[0] - (pd[1] - pd[0]), piece);
        nk_crv_append(piece, c);
        nk_free_crv(&c);
        nk_set_crv_box(piece);
        *crv = piece;
    }
    return 0;
}

NK_CURVE* nk_crv_fit_pcrv(NK_SURFACE* srf, NK_CURVE* crv, double tol)
{
    double dom[2];
    NK_SPLINE* bs = nullptr;
    if (!srf || !crv || nk_crv_domain(crv, dom) != 0 ||
        nk_fit_pedge(srf, crv, dom[0], nullptr, nullptr, dom[1], nullptr, nullptr,
                     std::max(0.5 * tol, nk_tol.dist), 6, &bs) < 0 ||
        !bs) {
        nk_bs_free(&bs);
        return nullptr;
    }
    return nk_bs_to_crv(bs);
}
