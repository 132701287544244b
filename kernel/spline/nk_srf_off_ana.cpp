// nk_srf_off_ana: exact offsets of tori and cones (again a torus or a cone,
// made by moving the control points of a copy along the description's
// normals), and the distinct knot values of a surface that the general
// offset samples at.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"

#include <cmath>

// Control point (i, j) of the grid.
static double* cp(NK_SURFACE* srf, int i, int j)
{
    NK_SNODE* q = nk_srf_snode_at(srf, i, j);
    return q ? q->Pw : nullptr;
}

NK_SURFACE* nk_srf_off_tor(NK_SURFACE* srf, double d, int* err)
{
    if (!srf || nk_srf_ana_kind(srf) != 5)
        return nullptr;
    NK_SRF_ANA* ana = nk_srf_ana_get(srf, err);
    if (!ana)
        return nullptr;
    const NK_SRF_TOR& t = ana->tor;
    const double r2 = t.r + t.sense * d;
    if (!(r2 >= 1e-6) || !(t.r > 0.0))
        return nullptr;
    const double k = r2 / t.r;
    NK_SURFACE* out = nk_srf_copy(srf, nullptr);
    if (!out)
        return nullptr;
    nk_sub_free_all(&out->sub);
    const int nu = out->mu + out->nu, nv = out->mv + out->nv;
    const bool along_v = t.code == 1;  // tube sections are the columns
    const double* P00 = cp(out, 0, 0);
    double H[3], Q0[3];
    nk_v_sub(P00, along_v ? t.Cv : t.Cu, H, 3);
    const double h = nk_v_dot(H, t.A, 3);
    // The axial offset of the first section, then its in-plane radius.
    nk_v_sub(P00, t.C, Q0, 3);
    nk_v_axmy(h, t.A, Q0, 3);
    const double D0 = nk_v_len(Q0, 3);
    if (!(D0 > 0.0)) {
        nk_free_srf(&out);
        return nullptr;
    }
    const double s = t.R / D0;
    const int sections = along_v ? nu : nv, len = along_v ? nv : nu;
    for (int a = 0; a < sections; ++a) {
        double* P = along_v ? cp(out, a, 0) : cp(out, 0, a);
        double Q[3], T[3];
        nk_v_sub(P, t.C, Q, 3);
        nk_v_axmy(h, t.A, Q, 3);
        nk_v_add_sc(t.C, s, Q, T, 3);
        for (int b = 0; b < len; ++b) {
            double* X = along_v ? cp(out, a, b) : cp(out, b, a);
            for (int c = 0; c < 3; ++c)
                X[c] = T[c] + k * (X[c] - T[c]);
        }
    }
    nk_set_sbox(out);
    return out;
}

NK_SURFACE* nk_srf_off_cne(NK_SURFACE* srf, double d, int* err)
{
    if (!srf || nk_srf_ana_kind(srf) != 3)
        return nullptr;
    NK_SRF_ANA* ana = nk_srf_ana_get(srf, err);
    if (!ana)
        return nullptr;
    const NK_SRF_CNE& c = ana->cne;
    if (!(c.L > 0.0))
        return nullptr;
    // The larger end and where the normals along its rim meet the axis.
    double axis[3];
    nk_v_copy(c.A, axis, 3);
    const double* Cb = c.C2;
    double rb = c.r2;
    if (c.r1 > c.r2) {
        Cb = c.C1;
        rb = c.r1;
        nk_v_neg(axis, axis, 3);
    }
    const double dr = std::fabs(c.r2 - c.r1);
    double O[3];
    nk_v_add_sc(Cb, rb * dr / c.L, axis, O, 3);
    const double k = c.sense * d * c.L / (rb * std::sqrt(dr * dr + c.L * c.L));
    // Which side of the net is the larger end.
    const bool cols = srf->mu == 1;
    const double u0 = *srf->node0->u, u1 = *srf->noden->u;
    const double v0 = *srf->node0->v, v1 = *srf->noden->v;
    double A[3], B[3];
    nk_eval2_0(u0, v0, srf, A);
    if (cols)
        nk_eval2_0(u1, v0, srf, B);
    else
        nk_eval2_0(u0, v1, srf, B);
    const double ea = std::fabs(nk_v_dist(A, Cb, 3) - rb), eb = std::fabs(nk_v_dist(B, Cb, 3) - rb);
    const bool first = ea < eb;
    NK_SURFACE* out = nk_srf_copy(srf, nullptr);
    if (!out)
        return nullptr;
    nk_sub_free_all(&out->sub);
    const int nu = out->mu + out->nu, nv = out->mv + out->nv;
    const int sections = cols ? nu : nv, len = cols ? nv : nu;
    const int big = first ? 0 : sections - 1;
    for (int a = 0; a < sections; ++a)
        for (int b = 0; b < len; ++b) {
            const double* X = cols ? cp(srf, a, b) : cp(srf, b, a);
            const double* Bp = cols ? cp(srf, big, b) : cp(srf, b, big);
            double* Y = cols ? cp(out, a, b) : cp(out, b, a);
            for (int q = 0; q < 3; ++q)
                Y[q] = X[q] + k * (Bp[q] - O[q]);
        }
    if (nk_srf_snap_poles(out, 1e-6) == 0) {
        nk_set_sbox(out);
        nk_set_srf_form(out);
    }
    return out;
}

// The distinct knot values along u (along_u) or v as a chain.
static NK_CPOINT* kn_list(NK_SURFACE* srf, bool along_u)
{
    if (!srf || !srf->node0)
        return nullptr;
    NK_CPOINT* first = nullptr;
    NK_CPOINT* last = nullptr;
    const int steps = along_u ? srf->nu : srf->nv;
    NK_SNODE* p = srf->node0;
    for (int k = 0; k <= steps && p; ++k, p = along_u ? p->unext : p->vnext) {
        NK_SNODE* nx = along_u ? p->unext : p->vnext;
        const bool same_next = k < steps && nx && (along_u ? nx->u == p->u : nx->v == p->v);
        if (same_next)
            continue;
        NK_CPOINT* c = nk_bld_cpt(nullptr, last, 1);
        if (!c) {
            nk_free_cpt_list(&first, 1);
            return nullptr;
        }
        c->Pw[0] = along_u ? *p->u : *p->v;
        if (!first)
            first = c;
        last = c;
    }
    return first;
}

NK_CPOINT* nk_srf_kn_list_u(NK_SURFACE* srf)
{
    return kn_list(srf, true);
}

NK_CPOINT* nk_srf_kn_list_v(NK_SURFACE* srf)
{
    return kn_list(srf, false);
}
