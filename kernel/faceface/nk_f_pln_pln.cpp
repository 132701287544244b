// nk_f_pln_pln: two planar faces meet along the line common to their
// planes. The boundary crossings of the face pair that lie on that line are
// paired (an entering crossing with the nearest leaving one ahead of it) and
// each pair becomes a segment: a 3-D line, a parameter curve on each face,
// two twin tedges and one new-tedge record on each face's list. Also the
// parameter-space image of a straight segment on a planar quadrilateral
// patch, which is a conic in general.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>

namespace {

const double kEps10 = 10 * 0x1p-52;
const int kPlnQuad = 21;

bool is_plane(NK_SURFACE* s)
{
    const int k = s ? nk_srf_ana_kind(s) : 0;
    return k == 1 || k == kPlnQuad;
}

// The larger distance of the two crossings from the surface at their
// parameters, 0 below 10 ulp, at least 1e-6 otherwise.
double seg_tol(NK_SURFACE* srf, const double* P0, const double* uv0, const double* P1,
               const double* uv1)
{
    double S[3], d = 0;
    if (nk_eval_srf_pt(uv0[0], uv0[1], srf, S) >= 0)
        d = nk_v_dist(P0, S, 3);
    if (nk_eval_srf_pt(uv1[0], uv1[1], srf, S) >= 0)
        d = std::fmax(d, nk_v_dist(P1, S, 3));
    if (d < kEps10)
        return 0;
    return d < 1e-6 ? 1e-6 : d;
}

// The parameter curve of the segment on one face over [0, L].
NK_CURVE* seg_pcrv(NK_SURFACE* srf, const double* P0, const double* P1, double L,
                   const double* uv0, const double* uv1)
{
    if (srf->stype == kPlnQuad)
        return nk_plnquad_pcrv(srf, P0, P1, 0, L, uv0, uv1);
    return nk_crv_line_t(0, L, uv0, uv1, 2);
}

NK_TEDL* new_tedl(NK_TEDL** list, int V_id0, int V_id1, NK_TEDGE* te, int tan0, int tan1, int lhs,
                  int rhs)
{
    NK_TEDL* r = *list ? nk_bld_tedl(*list, (*list)->prev, V_id0, V_id1, te, tan0, tan1, lhs, rhs)
                       : nk_bld_tedl(nullptr, nullptr, V_id0, V_id1, te, tan0, tan1, lhs, rhs);
    if (r && !*list)
        *list = r;
    return r;
}

// Multiplies the weights of a one-span rational quadratic by c^i, which
// moves the old normalised parameter c s / (1 - s + c s) to s.
void conic_reparam(NK_SPLINE* bs, double c)
{
    double f = 1;
    int i = 0;
    for (NK_NODE* p = bs->node0; p && i < 3; p = p->next, ++i, f *= c)
        p->Pw[bs->dim] *= f;
}

}  // namespace

int nk_x_pln_pln_line(const double* P1, const double* N1, const double* P2, const double* N2,
                      double* X, double* D)
{
    double C[3];
    nk_v_cross(N2, N1, C);
    const double l = nk_v_len(C, 3);
    nk_v_copy(P1, X, 3);
    if (l <= 0 || l <= 0x1p-26 * nk_v_len(N1, 3) * nk_v_len(N2, 3)) {
        nk_v_zero(D, 3);
        return -1;
    }
    nk_v_scale(1 / l, C, D, 3);
    double W[3];
    nk_v_cross(D, N1, W);
    const double a = nk_v_dot(W, N2, 3);
    if (std::fabs(a) < kEps10)
        return -1;
    nk_v_add_sc(P1, nk_v_difdot(P2, P1, N2, 3) / a, W, X, 3);
    return 0;
}

int nk_ffx_on_line(const NK_FFSEGD* c, const double* X, const double* D, double tol, double cos,
                   double* s)
{
    double v[3];
    nk_v_sub(c->P, X, v, 3);
    const double d2 = nk_v_len_sq(v, 3);
    *s = nk_v_dot(v, D, 3);
    return tol * tol * std::fmax(1.0, d2) >= d2 - *s * *s && nk_v_dot(c->T, D, 3) >= cos;
}

NK_FFSEGD* nk_ffx_next_exit(const NK_FFSEGD* c, const double* X, const double* D, double tol,
                            double cos, NK_FFSEG_ENTRY* ffx, double* s)
{
    double sc;
    if (!nk_ffx_on_line(c, X, D, tol, cos, &sc))
        return nullptr;
    NK_FFSEGD* best = nullptr;
    NK_FFSEGD* e = ffx->segs;
    do {
        double se;
        if (e != c && e->dir > 0 && nk_ffx_on_line(e, X, D, tol, cos, &se) && se > sc + 1e-6 &&
            (!best || se < *s)) {
            best = e;
            *s = se;
        }
        e = e->next;
    } while (e != ffx->segs);
    return best;
}

int nk_ffx_line_seg(const NK_FFSEGD* c0, const NK_FFSEGD* c1, int gcon, int lhsA, int rhsA,
                    int lhsB, int rhsB, NK_FFSEG_ENTRY* ffx, NK_TEDL** listA, NK_TEDL** listB)
{
    const double L = nk_v_dist(c0->P, c1->P, 3);
    if (L < 1e-6)
        return 0;
    NK_SURFACE* sA = ffx->fA->srf;
    NK_SURFACE* sB = ffx->fB->srf;
    const double tolA = seg_tol(sA, c0->P, c0->uvA, c1->P, c1->uvA);
    const double tolB = seg_tol(sB, c0->P, c0->uvB, c1->P, c1->uvB);
    NK_CURVE* edge = nk_crv_line_t(0, L, c0->P, c1->P, 3);
    if (!edge)
        return -1;
    NK_CURVE* pA = seg_pcrv(sA, c0->P, c1->P, L, c0->uvA, c1->uvA);
    NK_CURVE* pB = pA ? seg_pcrv(sB, c0->P, c1->P, L, c0->uvB, c1->uvB) : nullptr;
    if (!pA || !pB) {
        nk_free((void**)&edge);
        nk_free((void**)&pA);
        return -1;
    }
    NK_TEDGE* teA = nk_bld_te(nullptr, nullptr, nullptr, edge, tolA, 0, gcon, 0, pA, tolA, nullptr);
    NK_TEDGE* teB =
        teA ? nk_bld_te(nullptr, nullptr, nullptr, nullptr, tolB, 0, gcon, 0, pB, tolB, teA) : nullptr;
    if (!teA || !teB) {
        if (teA)
            nk_free_te(&teA);
        else {
            nk_free((void**)&edge);
            nk_free((void**)&pA);
        }
        nk_free((void**)&pB);
        return -1;
    }
    if (!new_tedl(listA, c0->V_id0, c1->V_id0, teA, c0->tcode, c1->tcode, lhsA, rhsA) ||
        !new_tedl(listB, c0->V_id0, c1->V_id0, teB, c0->tcode, c1->tcode, lhsB, rhsB))
        return -1;
    return 1;
}

int nk_ffx_line_segs(NK_FFSEG_ENTRY* ffx, const double* X, const double* D, double tol, double cos,
                     int gcon, int lhsA, int rhsA, int lhsB, int rhsB, NK_TEDL** listA,
                     NK_TEDL** listB)
{
    if (!ffx || !ffx->segs)
        return 0;
    int n = 0;
    NK_FFSEGD* c = ffx->segs;
    do {
        double s;
        NK_FFSEGD* e = c->dir < 0 ? nk_ffx_next_exit(c, X, D, tol, cos, ffx, &s) : nullptr;
        if (e && nk_ffx_line_seg(c, e, gcon, lhsA, rhsA, lhsB, rhsB, ffx, listA, listB) > 0)
            ++n;
        c = c->next;
    } while (c != ffx->segs);
    return n;
}

int nk_f_pln_pln(NK_FFSEG_ENTRY* ffx, double tol, NK_TEDL** listA, NK_TEDL** listB)
{
    if (!ffx || !ffx->segs || !ffx->fA || !ffx->fB || !is_plane(ffx->fA->srf) ||
        !is_plane(ffx->fB->srf))
        return 0;
    int err = 0;
    NK_SRF_ANA* a = nk_srf_ana_get(ffx->fA->srf, &err);
    NK_SRF_ANA* b = a ? nk_srf_ana_get(ffx->fB->srf, &err) : nullptr;
    if (!a || !b)
        return 0;
    double N1[3], N2[3], X[3], D[3];
    nk_v_scale(ffx->fA->flipnorm ? -1 : 1, a->pln.N, N1, 3);
    nk_v_scale(ffx->fB->flipnorm ? -1 : 1, b->pln.N, N2, 3);
    if (nk_x_pln_pln_line(a->pln.O, N1, b->pln.O, N2, X, D) != 0)
        return 0;
    return nk_ffx_line_segs(ffx, X, D, tol, nk_tol.cos_ang, 0, 1, -1, -1, 1, listA, listB);
}

NK_CURVE* nk_plnquad_pcrv(NK_SURFACE* srf, const double* P0, const double* P1, double t0,
                          double t1, const double* uv0, const double* uv1)
{
    if (!srf || t1 <= t0)
        return nullptr;
    double ur[2], vr[2];
    nk_srf_domain(srf, ur, vr);
    const double du = ur[1] - ur[0], dv = vr[1] - vr[0];
    if (du <= 0 || dv <= 0)
        return nullptr;
    double P00[3], P10[3], P01[3], P11[3], Nm[3];
    if (nk_eval_srf_pt(ur[0], vr[0], srf, P00) < 0 || nk_eval_srf_pt(ur[1], vr[0], srf, P10) < 0 ||
        nk_eval_srf_pt(ur[0], vr[1], srf, P01) < 0 || nk_eval_srf_pt(ur[1], vr[1], srf, P11) < 0 ||
        nk_srf_norm(0.5 * (ur[0] + ur[1]), 0.5 * (vr[0] + vr[1]), srf, Nm) < 0)
        return nullptr;
    double a[3], b[3], c[3], w[3], d[3];
    nk_v_sub(P10, P00, a, 3);
    nk_v_sub(P01, P00, b, 3);
    for (int k = 0; k < 3; ++k)
        c[k] = P11[k] - P01[k] - a[k];
    nk_v_sub(P0, P1, d, 3);
    nk_v_cross(Nm, d, w);
    const double alpha = nk_v_dot(a, w, 3), beta = nk_v_dot(b, w, 3), gamma = nk_v_dot(c, w, 3);
    const double delta = nk_v_difdot(P0, P00, w, 3);
    const double sa = (uv0[0] - ur[0]) / du, ta = (uv0[1] - vr[0]) / dv;
    const double sb = (uv1[0] - ur[0]) / du, tb = (uv1[1] - vr[0]) / dv;
    // A branch is usable when its denominator keeps one strict sign.
    auto usable = [](double k0, double km, double k1, double* kmin) {
        const bool pos = k0 > 0 && km > 0 && k1 > 0, neg = k0 < 0 && km < 0 && k1 < 0;
        *kmin = std::fmin(std::fabs(k0), std::fmin(std::fabs(km), std::fabs(k1)));
        return pos || neg;
    };
    double ks = 0, kt = 0;
    const bool t_ok = usable(beta + gamma * sa, beta + gamma * 0.5 * (sa + sb), beta + gamma * sb, &ks);
    const bool s_ok = usable(alpha + gamma * ta, alpha + gamma * 0.5 * (ta + tb), alpha + gamma * tb, &kt);
    if (!t_ok && !s_ok) {
        if (std::fabs(delta * gamma + alpha * beta) < 0x1p-26 && std::fabs(gamma) > 1e-6)
            return nk_crv_line_t(t0, t1, uv0, uv1, 2);
        return nullptr;
    }
    const bool s_branch = s_ok && (!t_ok || kt > ks);
    // s as a function of t (or t of s) is linear-fractional, so the image is
    // a rational quadratic whose weights are the denominator's Bernstein
    // coefficients; its parameter runs linearly with the free coordinate.
    double mid[2], K0, Km, K1;
    int free_k;
    if (s_branch) {
        const double tm = 0.5 * (ta + tb);
        K0 = alpha + gamma * ta;
        Km = alpha + gamma * tm;
        K1 = alpha + gamma * tb;
        mid[0] = ur[0] + du * (delta - beta * tm) / Km;
        mid[1] = vr[0] + dv * (gamma * ta * tb + alpha * tm) / Km;
        free_k = 1;
    } else {
        const double sm = 0.5 * (sa + sb);
        K0 = beta + gamma * sa;
        Km = beta + gamma * sm;
        K1 = beta + gamma * sb;
        mid[0] = ur[0] + du * (gamma * sa * sb + beta * sm) / Km;
        mid[1] = vr[0] + dv * (delta - alpha * sm) / Km;
        free_k = 0;
    }
    NK_SPLINE* bs = nk_bs_conic(uv0, mid, uv1, Km / K0, &t0, &t1, 2, 0);
    if (!bs)
        return nullptr;
    // The end weights: K0 at uv0 and K1 at uv1, divided by K0.
    NK_NODE* last = bs->node0;
    while (last->next)
        last = last->next;
    last->Pw[2] = K1 / K0;
    double M[3], u = 0, v = 0;
    for (int k = 0; k < 3; ++k)
        M[k] = 0.5 * (P0[k] + P1[k]);
    if (!nk_pt_on_plnquad(srf, M, &u, &v, nk_tol.dist)) {
        nk_bs_free(&bs);
        return nullptr;
    }
    // Put the 3-D midpoint at the middle parameter.
    const double span = uv1[free_k] - uv0[free_k];
    if (std::fabs(span) > 0) {
        const double x = ((free_k ? v : u) - uv0[free_k]) / span;
        if (x > 0 && x < 1)
            conic_reparam(bs, x / (1 - x));
    }
    nk_set_bs_box(bs);
    NK_CURVE* crv = nk_bld_crv(2);
    if (!crv) {
        nk_bs_free(&bs);
        return nullptr;
    }
    nk_crv_add_bs(crv, bs);
    return crv;
}
