// nk_x_ana_util: what the closed-form intersections of analytic surface
// pairs share: appending results to the intersection record, and the
// angular sweep of a cone or cylinder against another surface (sample
// angles, classification, fitting of the pieces, isolated points and the
// line cases).
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_x_sweep.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/spline/nk_spline_num.h"

#include <algorithm>
#include <cmath>

static const double two_pi = 2.0 * M_PI;

// ---- results -----------------------------------------------------------------------

void nk_xss3d_add_pt(NK_XSS_3D_HEADER* xss3d, const double* P)
{
    if (!xss3d || !P)
        return;
    if (!xss3d->x_pts && !(xss3d->x_pts = nk_bld_cp_list(nullptr, nullptr, 0, 3)))
        return;
    nk_cp_list_add(xss3d->x_pts, P, 3);
}

void nk_xss3d_add_crv(NK_XSS_3D_HEADER* xss3d, NK_CURVE* crv, int ov)
{
    if (!crv)
        return;
    NK_CRVS_LIST** list = xss3d ? (ov ? &xss3d->x_crvs_ov : &xss3d->x_crvs) : nullptr;
    if (list && !*list)
        *list = nk_bld_crvl(nullptr);
    const int before = list && *list ? (*list)->n : -1;
    if (before >= 0)
        nk_crvs_add(*list, crv);
    // A list that could not take the curve must not leak it.
    if (before < 0 || (*list)->n == before)
        nk_free_crv(&crv);
}

// Kind k matches the surface: 1 a plane or planar quad, 11 a plane only,
// otherwise the kind itself.
static bool kind_is(NK_SURFACE* srf, int k)
{
    const int have = nk_srf_ana_kind(srf);
    return k == 1 ? have == 1 || have == 21 : have == (k == 11 ? 1 : k);
}

int nk_xss3d_pair(NK_XSS_3D_HEADER* xss3d, int first, int k1, int k2, NK_SURFACE** s,
                  const NK_SRF_ANA** a, int* err)
{
    if (!xss3d || !xss3d->srfA || !xss3d->srfB)
        return 0;
    s[0] = first ? xss3d->srfA : xss3d->srfB;
    s[1] = first ? xss3d->srfB : xss3d->srfA;
    if (!kind_is(s[0], k1) || !kind_is(s[1], k2))
        return 0;
    for (int i = 0; i < 2; ++i) {
        a[i] = nk_srf_ana_get(s[i], err);
        if (*err || !a[i])
            return 0;
    }
    return 1;
}

NK_CURVE* nk_xss3d_new_crv()
{
    NK_CURVE* crv = nk_bld_crv(3);
    if (crv)
        crv->form = -1;
    return crv;
}

// ---- the angular sweep -------------------------------------------------------------

void nk_sweep_norm(std::vector<double>& ang, double mtol)
{
    // With no sample angle at all the loop (if any) is closed from angle 0.
    if (ang.empty())
        ang.push_back(0.0);
    for (double& a : ang) {
        if (!std::isfinite(a))
            a = 0.0;
        while (a > two_pi)
            a -= two_pi;
        while (a < 0.0)
            a += two_pi;
    }
    std::sort(ang.begin(), ang.end());
    size_t k = 0;
    for (size_t i = 1; i < ang.size(); ++i)
        if (ang[i] > ang[k] + mtol)
            ang[++k] = ang[i];
    ang.resize(k + 1);
    if (ang.size() == 1 || std::fabs(ang.back() - ang.front() - two_pi) > mtol)
        ang.push_back(ang.front() + two_pi);
}

int nk_sweep_crossings(NK_SURFACE* a, NK_SURFACE* b, std::vector<double>& pts, int* err)
{
    // The crossing routine stops at its capacity: try again with more room
    // until the crossings fit.
    for (int cap = 64;; cap *= 4) {
        pts.assign((size_t)cap * 3, 0.0);
        const int n = nk_x_srf_isocrvs(a, b, pts.data(), cap, err);
        if (*err) {
            pts.clear();
            return 0;
        }
        if (n < cap || cap >= (1 << 20)) {
            pts.resize((size_t)n * 3);
            return n;
        }
    }
}

static int sigma_of(int b) { return b == 0 ? 1 : -1; }

// Step 6: the angles whose branch points lie on both patches.
static void classify(NK_SWEEP* sw, int* err)
{
    double P[3];
    for (int b = 0; b < 2; ++b)
        sw->idx[b].clear();
    for (size_t i = 0; i < sw->ang.size(); ++i)
        for (int b = 0; b < sw->nbranch; ++b) {
            if (!sw->pt(sw->ang[i], sw->frm, sigma_of(b), P))
                continue;
            const int on = sw->on_both(sw->frm, P, sw->cls_tol, err);
            if (*err)
                return;
            if (on)
                sw->idx[b].push_back((int)i);
        }
}

// Appends P to the recorded points when no recorded point lies within the
// distance tolerance.
static void record(NK_SWEEP* sw, const double* P)
{
    const int n = (int)(sw->pts.size() / 3);
    sw->pts.insert(sw->pts.end(), P, P + 3);
    if (!nk_q_pt_unique(sw->pts.data(), n))
        sw->pts.resize((size_t)n * 3);
}

// Step 7: the pieces between consecutive classified angles of each branch.
static void fit(NK_SWEEP* sw, NK_CURVE* crv, int* err)
{
    sw->pts.clear();
    sw->nend = 0;
    double P[3];
    for (int b = 0; b < sw->nbranch; ++b) {
        const int sigma = sigma_of(b);
        if (sigma == 1 && sw->skip_plus)
            continue;
        const std::vector<int>& ix = sw->idx[b];
        for (size_t i = 0; i + 1 < ix.size(); ++i) {
            sw->th0 = sw->ang[(size_t)ix[i]];
            sw->th1 = sw->ang[(size_t)ix[i + 1]];
            if (!sw->pt(0.5 * (sw->th0 + sw->th1), sw->frm, sigma, P))
                continue;
            const int on = sw->on_both(sw->frm, P, sw->mid_tol, err);
            if (*err)
                return;
            if (!on || (sw->apex_test && nk_v_dist(P, sw->apex, 3) <= 1e-7))
                continue;
            int ferr = 0;
            NK_SPLINE* bs = sigma == 1 ? sw->fit(sw->th0, sw->th1, sigma, sw->frm, &ferr)
                                       : sw->fit(sw->th1, sw->th0, sigma, sw->frm, &ferr);
            if (ferr && sw->fit_fatal) {
                if (bs)
                    nk_bs_free(&bs);
                *err = ferr;
                return;
            }
            if (bs)
                nk_crv_add_bs(crv, bs);
            if (sw->pt(sw->th0, sw->frm, sigma, P))
                record(sw, P);
            if (sw->pt(sw->th1, sw->frm, sigma, P))
                record(sw, P);
        }
    }
    sw->nend = (int)(sw->pts.size() / 3);
}

// Step 8: branch points at sample angles that touch both patches alone.
static void isolated(NK_SWEEP* sw, NK_XSS_3D_HEADER* xss3d, int* err)
{
    double P[3];
    for (double a : sw->ang)
        for (int b = 0; b < sw->nbranch; ++b) {
            if (!sw->pt(a, sw->frm, sigma_of(b), P))
                continue;
            const int on = sw->on_both(sw->frm, P, sw->iso_tol, err);
            if (*err)
                return;
            if (on)
                record(sw, P);
        }
    for (size_t i = (size_t)sw->nend * 3; i + 3 <= sw->pts.size(); i += 3)
        nk_xss3d_add_pt(xss3d, &sw->pts[i]);
}

void nk_sweep_run(NK_SWEEP* sw, NK_CURVE* crv, NK_XSS_3D_HEADER* xss3d, int* err)
{
    nk_sweep_norm(sw->ang, sw->merge_tol);
    classify(sw, err);
    if (!*err)
        fit(sw, crv, err);
    if (!*err)
        isolated(sw, xss3d, err);
}

void nk_sweep_lines(const double* pts, const double* ang, int n, int mode, const double* apex,
                    NK_CURVE* crv)
{
    if (n < 1 || !crv)
        return;
    std::vector<int> ix((size_t)n);
    nk_sort_idx_dbl(ang, ix.data(), n);
    auto line = [&](const double* P, const double* Q) {
        NK_SPLINE* bs = nk_bs_line(P, Q, 3);
        if (bs)
            nk_crv_add_bs(crv, bs);
    };
    const double* p[4] = {};
    for (int i = 0; i < n && i < 4; ++i)
        p[i] = pts + 3 * ix[(size_t)i];
    if (mode == 1) {
        if (n == 3) {
            int a = -1;
            for (int i = 0; i < 3 && a < 0; ++i)
                if (nk_v_dist(p[i], apex, 3) <= 1e-6)
                    a = i;
            if (a < 0)
                return;
            const double* first = p[a == 0 ? 1 : 0];
            const double* last = p[a == 2 ? 1 : 2];
            line(first, apex);
            line(apex, last);
            return;
        }
        if (n != 2 && n != 4)
            return;
    } else if (n > 4) {
        return;
    }
    if (n >= 2)
        line(p[0], p[1]);
    if (n == 4 && mode != 2)
        line(p[2], p[3]);
}

void nk_sweep_finish(NK_XSS_3D_HEADER* xss3d, NK_CURVE** crv)
{
    if (!*crv)
        return;
    if ((*crv)->bs0)
        nk_xss3d_add_crv(xss3d, *crv, 0);
    else
        nk_free_crv(crv);
    *crv = nullptr;
}

// ---- cone or cylinder against a plane -------------------------------------------

// The world point P and unit tangent T (may be NULL) of the section at theta.
static int pln_pt(double theta, const NK_PLN_SWEEP* f, double* P, double* T)
{
    double p[3], dp[3];
    const int ok = f->cone ? nk_cne_pln_pt(theta, f, p, dp) : nk_cyl_pln_pt(theta, f, p, dp);
    if (!ok || !std::isfinite(p[0]) || !std::isfinite(p[1]))
        return 0;
    nk_v_add_lin2(f->O, p[0], f->X, p[1], f->Y, P, 3);
    if (T) {
        nk_v_lin2(dp[0], f->X, dp[1], f->Y, T, 3);
        if (!nk_v_unit(T, 3))
            nk_v_zero(T, 3);
    }
    return 1;
}

static int pln_sweep_pt(double theta, void* frm, int, double* P)
{
    return pln_pt(theta, (const NK_PLN_SWEEP*)frm, P, nullptr);
}

// On the swept patch and the plane patch; the plane sweeps keep the
// errors of these tests to themselves.
static int pln_on_both(void* frm, const double* P, double tol, int*)
{
    const NK_PLN_SWEEP* f = (const NK_PLN_SWEEP*)frm;
    int e = 0;
    double u = 0.0, v = 0.0;
    const int on = f->cone ? nk_pt_on_cne(f->swept, P, &u, &v, tol, &e)
                           : nk_pt_on_cyl(f->swept, P, &u, &v, tol, &e);
    return on && !e && nk_pt_on_pln(f->pln, P, &u, &v, tol, &e) && !e;
}

static int pln_conic_eval(double t, void* user, double* P, double* T, int* err)
{
    if (!pln_pt(t, (const NK_PLN_SWEEP*)user, P, T))
        *err = 1;
    return 0;
}

static NK_SPLINE* pln_fit(double th0, double th1, int, void* frm, int* err)
{
    return nk_bs_conic_fit(th0, th1, pln_conic_eval, frm, 3, err);
}

int nk_pln_sweep_pair(NK_XSS_3D_HEADER* xss3d, int plane_first, int cone, int* err)
{
    // The plane sweeps keep a failure of the descriptions to themselves.
    int derr = 0;
    NK_SURFACE* s[2];
    const NK_SRF_ANA* a[2];
    if (!nk_xss3d_pair(xss3d, plane_first, 11, cone ? 3 : 2, s, a, &derr))
        return 0;
    NK_SURFACE* pln = s[0];
    NK_SURFACE* swept = s[1];
    NK_PLN_SWEEP frm = {};
    if (!(cone ? nk_cne_pln_setup(swept, pln, &frm) : nk_cyl_pln_setup(swept, pln, &frm)))
        return 0;
    NK_CURVE* crv = nk_xss3d_new_crv();
    if (!crv) {
        *err = 1;
        return 0;
    }
    std::vector<double> pts;
    const int n = nk_sweep_crossings(swept, pln, pts, err);
    if (*err) {
        nk_free_crv(&crv);
        return 0;
    }
    NK_SWEEP sw = {};
    for (int i = 0; i < n; ++i) {
        double w[3], v[3];
        nk_v_sub(&pts[3 * (size_t)i], frm.O, w, 3);
        nk_v_set3(v, nk_v_dot(w, frm.X, 3) - frm.d[0], nk_v_dot(w, frm.Y, 3) - frm.d[1],
                  nk_v_dot(w, frm.n, 3) - frm.d[2]);
        const double x = nk_v_dot(v, frm.XA, 3), y = nk_v_dot(v, frm.YA, 3);
        double a = cone && std::fabs(x) < 1e-7 && std::fabs(y) < 1e-7 ? 0.0 : std::atan2(x, y);
        // Points of one ruling at the angle pi must not fall on both sides of it.
        if (a <= -M_PI + 1e-12)
            a += two_pi;
        sw.ang.push_back(a);
    }
    const bool lines = cone ? std::fabs(frm.d[2]) < 1e-7 : std::fabs(frm.a[2]) <= 1e-7;
    if (lines) {
        nk_sweep_lines(pts.data(), sw.ang.data(), n, cone ? 1 : 0, frm.apex, crv);
    } else {
        sw.frm = &frm;
        sw.pt = pln_sweep_pt;
        sw.on_both = pln_on_both;
        sw.fit = pln_fit;
        sw.nbranch = 1;
        sw.merge_tol = sw.cls_tol = sw.mid_tol = sw.iso_tol = 1e-7;
        int perr = 0;
        nk_sweep_run(&sw, crv, xss3d, &perr);
    }
    nk_sweep_finish(xss3d, &crv);
    return 1;
}
