// nk_f_tor_rev: a torus face against a face whose surface turns about the
// same axis (a cylinder, a cone, a sphere centred on it; the profile code
// also reads another torus, but the face-pair dispatch sends two tori to
// the general path). In
// the meridian half-plane both surfaces are circles or lines; each point
// where the profiles cross turns into a latitude circle common to both
// surfaces. Each circle is walked from its entry crossings to their exits,
// or taken whole when it meets no boundary and lies inside both faces.
// Profiles that touch, coincide or cross on the axis, and any pair not
// sharing the axis, go to the general intersection. Also a plane across
// the axis of a spline surface turned about it (its type says nothing of
// that: the control net tells), whose circles lie where the profile's
// height crosses the plane's.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/faceface/nk_xff_util.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/topology/nk_topo_rec.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A profile in the torus's meridian half-plane, in (rho, h): rho the
// distance from the axis, h the height along it from the torus's centre.
// A circle of centre c and radius rad, or the line through c along unit d
// whose points c + s d with s below smin are not on the surface (the
// cone's other nappe).
struct Profile {
    int circle;
    double c[2], d[2], rad, smin;
};

// A latitude circle where the surfaces cross: its height and radius, and
// the sine of the angle the profiles cross at.
struct Lat {
    double h, rho, sin_x;
};

// The circle of the crossing and what its pieces need.
struct TorRev {
    NK_FFSEG_ENTRY* pair;
    int* vid;
    double ftol, fit;
    double C[3], N[3], rho;
    NK_CP_LIST* list;
    NK_TEDL** ringA;
    NK_TEDL** ringB;
};

// 1 when the line (P, unit B) is the axis (C, unit A) within the distance
// tolerance over the extent ext.
bool on_axis(const double* C, const double* A, const double* P, const double* B, double ext)
{
    double x[3];
    nk_v_cross(A, B, x);
    if (nk_v_len(x, 3) * ext > nk_tol.dist)
        return false;
    double w[3], q[3];
    nk_v_sub(P, C, w, 3);
    nk_v_add_sc(w, -nk_v_dot(w, A, 3), A, q, 3);
    return nk_v_len(q, 3) <= nk_tol.dist;
}

double height(const double* C, const double* A, const double* P)
{
    double w[3];
    nk_v_sub(P, C, w, 3);
    return nk_v_dot(w, A, 3);
}

// The profile of surface b (kind k) about the torus's axis (C, A), whose
// reach from the centre is ext: false when b does not turn about that axis
// or has no profile of a circle or a line.
bool profile_of(int k, const NK_SRF_ANA& b, const double* C, const double* A, double ext,
                Profile* p)
{
    *p = Profile{0, {0, 0}, {0, 0}, 0, -HUGE_VAL};
    switch (k) {
    case 2:
        if (!on_axis(C, A, b.cyl.C0, b.cyl.A, ext))
            return false;
        p->c[0] = std::fabs(b.cyl.r);
        p->d[1] = 1;
        return true;
    case 3: {
        const NK_SRF_CNE& c = b.cne;
        const double dr = c.r2 - c.r1;
        if (!(dr > 1e-9 * c.r2) || !(c.L > 0) || !on_axis(C, A, c.C1, c.A, ext))
            return false;
        double apex[3];
        nk_v_add_sc(c.C1, -c.r1 * c.L / dr, c.A, apex, 3);
        const double len = std::hypot(dr, c.L);
        p->c[1] = height(C, A, apex);
        p->d[0] = dr / len;
        p->d[1] = (nk_v_dot(c.A, A, 3) > 0 ? 1.0 : -1.0) * c.L / len;
        p->smin = 0;
        return true;
    }
    case 4:
        if (!on_axis(C, A, b.sph.C, A, ext))
            return false;
        p->circle = 1;
        p->c[1] = height(C, A, b.sph.C);
        p->rad = std::fabs(b.sph.r);
        return true;
    case 5:
        if (!(b.tor.R > b.tor.r + nk_tol.dist) || !on_axis(C, A, b.tor.C, b.tor.A, ext))
            return false;
        p->circle = 1;
        p->c[0] = b.tor.R;
        p->c[1] = height(C, A, b.tor.C);
        p->rad = std::fabs(b.tor.r);
        return true;
    default:
        return false;
    }
}

// The crossings of the tube's profile (centre (R, 0), radius r) with p, up
// to two in x: their count, or -1 when the profiles touch, coincide or
// cross closer together than the tolerance allows telling apart (the
// general intersection's case).
int crossings(double R, double r, const Profile& p, Lat* x)
{
    const double tol = nk_tol.dist;
    double pts[2][2], tan_p[2][2];
    int n = 0;
    if (!p.circle) {
        const double t0 = (R - p.c[0]) * p.d[0] + (0 - p.c[1]) * p.d[1];
        const double q[2] = {p.c[0] + t0 * p.d[0], p.c[1] + t0 * p.d[1]};
        const double e = std::hypot(R - q[0], q[1]);
        if (std::fabs(e - r) <= tol)
            return -1;
        if (e > r)
            return 0;
        const double k = std::sqrt(r * r - e * e);
        if (2 * k < 10 * tol)
            return -1;
        for (const double s : {t0 - k, t0 + k}) {
            if (s < p.smin + 10 * tol) {
                if (s > p.smin - 10 * tol)
                    return -1;  // on the cone's apex
                continue;
            }
            pts[n][0] = p.c[0] + s * p.d[0];
            pts[n][1] = p.c[1] + s * p.d[1];
            tan_p[n][0] = p.d[0];
            tan_p[n][1] = p.d[1];
            ++n;
        }
    } else {
        const double D = std::hypot(p.c[0] - R, p.c[1]);
        if (std::fabs(D - (r + p.rad)) <= tol || std::fabs(D - std::fabs(r - p.rad)) <= tol)
            return -1;
        if (D > r + p.rad || D < std::fabs(r - p.rad))
            return 0;
        const double a = (r * r - p.rad * p.rad + D * D) / (2 * D);
        const double k = std::sqrt(std::fmax(0.0, r * r - a * a));
        if (2 * k < 10 * tol)
            return -1;
        const double u[2] = {(p.c[0] - R) / D, p.c[1] / D};
        for (const double sg : {-1.0, 1.0}) {
            pts[n][0] = R + a * u[0] - sg * k * u[1];
            pts[n][1] = a * u[1] + sg * k * u[0];
            tan_p[n][0] = -(pts[n][1] - p.c[1]) / p.rad;
            tan_p[n][1] = (pts[n][0] - p.c[0]) / p.rad;
            ++n;
        }
    }
    int m = 0;
    for (int i = 0; i < n; ++i) {
        if (pts[i][0] < 10 * tol)
            return -1;  // a circle shrunk to a point on the axis
        // The tube's tangent there, square to its radius.
        const double t[2] = {-pts[i][1] / r, (pts[i][0] - R) / r};
        x[m++] = Lat{pts[i][1], pts[i][0], std::fabs(t[0] * tan_p[i][1] - t[1] * tan_p[i][0])};
    }
    return m;
}

// The tolerance the parameter curves of a circle are fitted to: tighter
// where the surfaces cross at a small angle, since the faces trimmed there
// are thin wedges whose volume moves with the fit error.
double circ_fit_tol(double ftol, double r, double sin_x)
{
    const double fit = std::fmin(ftol, kPcrvFitTol);
    return std::fmin(fit, std::fmax(1e-6 * r * sin_x, 1e-10 * r));
}

// Whether the parameter curve P on srf starts and ends where E does,
// within the distance tolerance: a piece of E fitted against the wrong span
// of a spline surface passes the fitting's own test yet ends elsewhere.
bool ends_on(NK_CURVE* P, NK_SURFACE* srf, NK_CURVE* E)
{
    double dp[2], de[2];
    if (nk_crv_domain(P, dp) < 0 || nk_crv_domain(E, de) < 0)
        return false;
    for (int k = 0; k < 2; ++k) {
        double uv[2], S[3], Q[3];
        if (nk_eval_crv_pt(dp[k], P, uv) < 0 || nk_eval_srf_pt(uv[0], uv[1], srf, S) < 0 ||
            nk_eval_crv_pt(de[k], E, Q) < 0 || !(nk_v_dist(S, Q, 3) <= nk_tol.dist))
            return false;
    }
    return true;
}

// The parameter curve of E on srf, fitted to fit; when the span fitting
// cannot follow the surface's parameters so closely (a small circle about a
// spline surface's pole stops it short of the finest tolerances), to ten,
// a hundred ... times it, up to the fitting's own bound. NULL when it
// cannot be had, or ends off E's ends.
NK_CURVE* circ_pcrv(double fit, double ftol, NK_SURFACE* srf, NK_CURVE* E, int* err)
{
    const double cap = std::fmin(ftol, kPcrvFitTol);
    for (double f = fit;; f *= 10) {
        NK_CURVE* P = nk_ffx_pcrv_fit(std::fmin(f, cap), srf, E, err);
        if (P && !*err && !ends_on(P, srf, E)) {
            nk_free_crv(&P);
            return nullptr;
        }
        if (P || *err || !(f < cap))
            return P;
    }
}

void tor_edge(NK_FFSEGD* s, NK_FFSEGD* e, const double* Z, double ang, const double* S,
              TorRev* c, int* err)
{
    NK_CURVE* E = nk_circ_arcs(c->C, Z, c->rho, S, ang, c->list);
    if (!E)
        return;
    NK_CURVE* PA = circ_pcrv(c->fit, c->ftol, c->pair->fA->srf, E, err);
    NK_CURVE* PB = PA && !*err ? circ_pcrv(c->fit, c->ftol, c->pair->fB->srf, E, err) : nullptr;
    if (*err) {
        nk_free_crv(&E);
        nk_free_crv(&PA);
        nk_free_crv(&PB);
        return;
    }
    if (nk_ffx_edge_pair(E, PA, c->ftol, PB, c->ftol, s, e, c->vid, 1, -1, -1, 1, c->ringA,
                         c->ringB) < 0)
        *err = 1;
}

void walk_edge(NK_FFSEGD* s, NK_FFSEGD* e, const double* Z, double ang, void* data, int* err)
{
    tor_edge(s, e, Z, ang, s->P, (TorRev*)data, err);
}

// The circle about Z from S, for the side test of a whole circle.
struct CircEval {
    double C[3], X[3], Y[3], r;
};

int circ_eval(double t, void* data, double* P, double* T)
{
    const CircEval* c = (const CircEval*)data;
    const double cs = std::cos(t), sn = std::sin(t);
    for (int k = 0; k < 3; ++k) {
        if (P)
            P[k] = c->C[k] + c->r * (cs * c->X[k] + sn * c->Y[k]);
        if (T)
            T[k] = c->r * (cs * c->Y[k] - sn * c->X[k]);
    }
    return 0;
}

// A circle crossing no boundary: whole, turned so that face A's material
// lies on its left, when it lies inside both faces.
void whole_circle(TorRev* c, int* err)
{
    CircEval ce;
    double z[3], S[3];
    if (!nk_ffx_circ_inside(c->pair, c->C, c->N, c->rho, S, err))
        return;
    nk_v_frame(c->N, z, ce.X, ce.Y);
    nk_v_copy(c->C, ce.C, 3);
    ce.r = c->rho;
    int t0 = 0, t1 = 0, lhs = 0, rhs = 0, mid_tan = 0;
    if (!nk_ffx_cb_class(0, 2 * M_PI, circ_eval, &ce, c->pair->fA, c->pair->fB, &t0, &t1, &lhs,
                         &rhs, &mid_tan, err) ||
        *err)
        return;
    double Z[3];
    nk_v_scale(lhs > 0 ? 1.0 : -1.0, c->N, Z, 3);
    tor_edge(nullptr, nullptr, Z, 2 * M_PI, S, c, err);
}

// 1 when rec lies on the latitude circle (C, N, rho) within its tolerance.
bool rec_on(const NK_FFSEGD* rec, const double* C, const double* N, double rho)
{
    double w[3], q[3];
    nk_v_sub(rec->P, C, w, 3);
    const double h = nk_v_dot(w, N, 3);
    nk_v_add_sc(w, -h, N, q, 3);
    return std::hypot(h, nk_v_len(q, 3) - rho) <= nk_ffx_rec_tol(rec);
}

// The Cartesian point and weight of a control point.
void net_point(const NK_SURFACE* s, const double* Pw, double* P, double* w)
{
    const bool rat = s->ratu || s->ratv, hom = s->ratu == -1 || s->ratv == -1;
    *w = rat ? Pw[s->dim] : 1;
    for (int k = 0; k < 3; ++k)
        P[k] = hom ? Pw[k] / *w : Pw[k];
}

// Whether every line of the surface's control net along the direction d
// (1 rows along u, 2 columns along v) lies in a plane across N within tol
// and the weights are products of a row's and a column's.
bool lines_across(NK_SURFACE* s, int d, const double* N, double tol)
{
    double P00[3], w00 = 1;
    net_point(s, s->node0->Pw, P00, &w00);
    // Lines along d start on the first line across it.
    for (NK_SNODE* first = s->node0; first && first->Pw; first = d == 1 ? first->vnext : first->unext) {
        double P0[3], w0 = 1;
        net_point(s, first->Pw, P0, &w0);
        const double h0 = nk_v_dot(P0, N, 3);
        NK_SNODE* along0 = s->node0;
        for (NK_SNODE* n = first; n && n->Pw; n = d == 1 ? n->unext : n->vnext) {
            if (!along0 || !along0->Pw)
                return false;
            double P[3], w = 1, Pa[3], wa = 1;
            net_point(s, n->Pw, P, &w);
            net_point(s, along0->Pw, Pa, &wa);
            if (!(std::fabs(nk_v_dot(P, N, 3) - h0) <= tol) ||
                !(std::fabs(w * w00 - wa * w0) <= 1e-12 * std::fabs(w * w00)))
                return false;
            along0 = d == 1 ? along0->unext : along0->vnext;
        }
    }
    return true;
}

// The circle i of walk_circles taken whole (data passed through).
using WholeFn = void (*)(TorRev* c, int i, const void* data, int* err);

void whole_crossing(TorRev* c, int, const void*, int* err)
{
    whole_circle(c, err);
}

// The latitude circles (centres Cs on the axis N, radii rho, the sines of
// the angles the surfaces cross at) of the pair: each walked from its entry
// crossings to their exits, or taken whole (by whole) when no record lies
// on it and it lies inside both faces. 0 (nothing built) when a crossing
// record lies on none of them: the faces are not where the closed form
// puts them. A touch record whose distance from the axis lies within one
// of the bands (pairs of radii, least first) lies inside the region the
// band's circles cut out: it cuts nothing and is passed over.
int walk_circles(int* vid, NK_FFSEG_ENTRY* pair, double ftol, int n, const double (*Cs)[3],
                 const double* N, const double* rho, const double* sin_x, NK_TEDL** ringA,
                 NK_TEDL** ringB, int* err, WholeFn whole = whole_crossing,
                 const void* data = nullptr, const std::vector<double>& bands = {})
{
    std::vector<int> on((size_t)n, 0);
    if (NK_FFSEGD* s = pair->segs) {
        do {
            int hit = 0;
            for (int i = 0; i < n; ++i)
                if (rec_on(s, Cs[i], N, rho[i])) {
                    on[(size_t)i] = hit = 1;
                    break;
                }
            if (!hit && s->tcode != 0 && n > 0) {
                double w[3], q[3];
                nk_v_sub(s->P, Cs[0], w, 3);
                nk_v_add_sc(w, -nk_v_dot(w, N, 3), N, q, 3);
                const double r = nk_v_len(q, 3), tol = nk_ffx_rec_tol(s);
                for (size_t i = 0; i + 1 < bands.size() && !hit; i += 2)
                    hit = r >= bands[i] - tol && r <= bands[i + 1] + tol;
            }
            if (!hit)
                return 0;
            s = s->next;
        } while (s != pair->segs);
    }
    for (int i = 0; i < n && !*err; ++i) {
        TorRev c{pair, vid, ftol, circ_fit_tol(ftol, rho[i], sin_x[i]), {0, 0, 0}, {0, 0, 0},
                 rho[i], nullptr, ringA, ringB};
        nk_v_copy(Cs[i], c.C, 3);
        nk_v_copy(N, c.N, 3);
        c.list = nk_ffx_circ_knots(pair->fA->srf, pair->fB->srf, c.C, c.N, c.rho, err);
        if (!c.list)
            break;
        if (on[(size_t)i])
            nk_ffx_circ_walk_r(pair, c.C, c.N, c.rho, walk_edge, &c, err);
        else
            whole(&c, i, data, err);
        nk_free_cp_list(&c.list);
    }
    return 1;
}

}  // namespace

int nk_f_tor_rev(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                 int* err)
{
    *ringA = *ringB = nullptr;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    // A plane's two circles lie side by side in it, where a box face on a
    // pressed torus lost a sliver of its difference: the general
    // intersection keeps planes. A ball pressed into the tube along a circle
    // is taken here: traced, its two circles a few hundredths apart left
    // crossing ends on the ball's face edges that could not be paired.
    const int kB = nk_srf_ana_kind(sB);
    if (nk_srf_ana_kind(sA) != 5 || kB < 2 || kB > 5)
        return 0;
    NK_SRF_ANA* a = nk_srf_ana_get(sA, err);
    NK_SRF_ANA* b = a && !*err ? nk_srf_ana_get(sB, err) : nullptr;
    if (!a || !b || *err)
        return 0;
    const NK_SRF_TOR& t = a->tor;
    const double R = t.R, r = std::fabs(t.r);
    if (!(R > r + nk_tol.dist))
        return 0;
    Profile p;
    if (!profile_of(kB, *b, t.C, t.A, R + r, &p))
        return 0;
    Lat x[2];
    const int n = crossings(R, r, p, x);
    if (n < 0)
        return 0;
    double Cs[2][3], rho[2], sin_x[2];
    for (int i = 0; i < n; ++i) {
        nk_v_add_sc(t.C, x[i].h, t.A, Cs[i], 3);
        rho[i] = x[i].rho;
        sin_x[i] = x[i].sin_x;
    }
    return walk_circles(vid, pair, ftol, n, Cs, t.A, rho, sin_x, ringA, ringB, err);
}

int nk_turned_of(NK_SURFACE* srf, const double* N, double tol, NK_TURNED* t)
{
    // A procedural surface's net only approximates it.
    if (!srf || !t || srf->dim != 3 || !srf->node0 || !srf->node0->Pw || nk_sub_find(&srf->sub, 38))
        return 0;
    for (int d = 1; d <= 2; ++d) {
        if (!lines_across(srf, d, N, tol))
            continue;
        double ud[2], vd[2];
        nk_srf_domain(srf, ud, vd);
        t->srf = srf;
        t->dir = d;
        nk_v_copy(N, t->N, 3);
        t->fixed = d == 1 ? ud[0] : vd[0];
        t->dom[0] = d == 1 ? vd[0] : ud[0];
        t->dom[1] = d == 1 ? vd[1] : ud[1];
        t->other[0] = d == 1 ? ud[0] : vd[0];
        t->other[1] = d == 1 ? ud[1] : vd[1];
        t->spans = d == 1 ? srf->nv : srf->nu;
        t->closed = (d == 1 ? srf->formv : srf->formu) != 0;
        return 1;
    }
    return 0;
}

int nk_turned_height(const NK_TURNED* t, double p, double* h, double* dh, double* P, double* Sp)
{
    if (t->closed) {
        const double period = t->dom[1] - t->dom[0];
        if (p < t->dom[0])
            p += period;
        else if (p > t->dom[1])
            p -= period;
    }
    double Su[3], Sv[3];
    const double u = t->dir == 1 ? t->fixed : p, v = t->dir == 1 ? p : t->fixed;
    if (nk_eval_srf_d1(u, v, t->srf, P, Su, Sv) < 0)
        return 0;
    const double* S = t->dir == 1 ? Sv : Su;
    *h = nk_v_dot(P, t->N, 3);
    *dh = nk_v_dot(S, t->N, 3);
    if (Sp)
        nk_v_copy(S, Sp, 3);
    return 1;
}

int nk_turned_circle(const NK_TURNED* t, double p, double tol, double* C, double* X, double* r)
{
    auto at = [&](double o, double* Q) {
        return nk_eval_srf_pt(t->dir == 1 ? o : p, t->dir == 1 ? p : o, t->srf, Q) >= 0;
    };
    // The centre: equidistant from three points of the line, in their plane.
    double Q[3][3];
    for (int j = 0; j < 3; ++j)
        if (!at(t->other[0] + (t->other[1] - t->other[0]) * (j + 0.25) / 3, Q[j]))
            return 0;
    double e1[3], e2[3], nrm[3], c1[3], c2[3];
    nk_v_sub(Q[1], Q[0], e1, 3);
    nk_v_sub(Q[2], Q[0], e2, 3);
    nk_v_cross(e1, e2, nrm);
    const double nn = nk_v_len_sq(nrm, 3);
    if (!(nn > 0))
        return 0;
    nk_v_cross(nrm, e1, c1);
    nk_v_cross(e2, nrm, c2);
    const double l1 = nk_v_len_sq(e1, 3), l2 = nk_v_len_sq(e2, 3);
    for (int k = 0; k < 3; ++k)
        C[k] = Q[0][k] + (l2 * c1[k] + l1 * c2[k]) / (2 * nn);
    *r = nk_v_dist(C, Q[0], 3);
    // Every point of the line on that circle, in a plane across N.
    for (int j = 0; j < 16; ++j) {
        double P[3], w[3];
        if (!at(t->other[0] + (t->other[1] - t->other[0]) * (j + 0.5) / 16, P))
            return 0;
        nk_v_sub(P, C, w, 3);
        if (!(std::fabs(nk_v_len(w, 3) - *r) <= tol) || !(std::fabs(nk_v_dot(w, t->N, 3)) <= tol))
            return 0;
    }
    nk_v_sub(Q[0], C, X, 3);
    return nk_v_unit(X, 3) ? 1 : 0;
}

int nk_turned_line(NK_SURFACE* s, int d, double p, double tol, NK_TURNED* t, double* N, double* C,
                   double* X, double* r)
{
    double ud[2], vd[2];
    nk_srf_domain(s, ud, vd);
    const double* od = d == 1 ? ud : vd;
    double Q[3][3];
    for (int j = 0; j < 3; ++j) {
        const double o = od[0] + (od[1] - od[0]) * (j + 0.25) / 3;
        if (nk_eval_srf_pt(d == 1 ? o : p, d == 1 ? p : o, s, Q[j]) < 0)
            return 0;
    }
    double e1[3], e2[3];
    nk_v_sub(Q[1], Q[0], e1, 3);
    nk_v_sub(Q[2], Q[0], e2, 3);
    nk_v_cross(e1, e2, N);
    return nk_v_unit(N, 3) && nk_turned_of(s, N, tol, t) && t->dir == d &&
                   nk_turned_circle(t, p, tol, C, X, r)
               ? 1
               : 0;
}

namespace {

// The value of a function along the profile of a turned surface and its
// derivative at parameter p; at_pole set when the point lies on the axis
// (there the derivative is zero by the symmetry, and is given as zero).
using TurnedFn = bool (*)(const NK_TURNED& t, const void* data, double p, double* g, double* dg,
                          bool* at_pole);

// The roots of g along the profile: between samples where it changes sign,
// and on either side of a turn of g between samples that passes zero.
// false (nothing to take) when an evaluation failed or g comes within ten
// times the tolerance of zero at a sample or a turn: a touch, which the
// general intersection and the contact test of the shell stage decide.
// With poles, a sample on the axis a hair below zero is kept: the other
// surface reaches just past the pole, round a small circle about it.
bool turned_roots(const NK_TURNED& t, TurnedFn fn, const void* data, bool poles,
                  std::vector<double>* roots)
{
    const double tol = nk_tol.dist;
    const int m = 32 * std::max(t.spans, 1);
    std::vector<double> p((size_t)m + 1), g((size_t)m + 1), dg((size_t)m + 1);
    for (int i = 0; i <= m; ++i) {
        const size_t k = (size_t)i;
        bool pole = false;
        p[k] = t.dom[0] + (t.dom[1] - t.dom[0]) * i / m;
        if (!fn(t, data, p[k], &g[k], &dg[k], &pole))
            return false;
        if (std::fabs(g[k]) <= 10 * tol && !(poles && pole && g[k] < 0))
            return false;
    }
    auto root = [&](double lo, double hi, double* r) {
        double ga = 0, d = 0;
        bool pole = false;
        if (!fn(t, data, lo, &ga, &d, &pole))
            return false;
        for (int it = 0; it < 60; ++it) {
            const double mid = 0.5 * (lo + hi);
            double gm = 0;
            if (!fn(t, data, mid, &gm, &d, &pole))
                return false;
            if (gm * ga > 0)
                lo = mid;
            else
                hi = mid;
        }
        *r = 0.5 * (lo + hi);
        return true;
    };
    for (int i = 0; i < m; ++i) {
        const size_t k = (size_t)i;
        double turn = 0;
        bool turns = dg[k] * dg[k + 1] < 0;
        if (turns) {
            double lo = p[k], hi = p[k + 1], gg = 0, d = 0;
            bool pole = false;
            for (int it = 0; it < 60; ++it) {
                const double mid = 0.5 * (lo + hi);
                if (!fn(t, data, mid, &gg, &d, &pole))
                    return false;
                if (d * dg[k] > 0)
                    lo = mid;
                else
                    hi = mid;
            }
            turn = 0.5 * (lo + hi);
            if (!fn(t, data, turn, &gg, &d, &pole) || std::fabs(gg) <= 10 * tol)
                return false;
            turns = gg * g[k] < 0;
        }
        double r = 0;
        if (turns) {
            if (!root(p[k], turn, &r))
                return false;
            roots->push_back(r);
            if (!root(turn, p[k + 1], &r))
                return false;
            roots->push_back(r);
        } else if (g[k] * g[k + 1] < 0) {
            if (!root(p[k], p[k + 1], &r))
                return false;
            roots->push_back(r);
        }
    }
    return true;
}

// The latitude circles of the turned surface at the profile parameters of
// the roots, walked as the torus's are; fn's derivative over the profile's
// speed is the sine of the angle the surfaces cross at. 0 when a root's
// line is no circle across the axis, shrinks within ten times the
// tolerance of it, or is crossed at an angle whose sine exceeds max_sin.
int turned_circles(int* vid, NK_FFSEG_ENTRY* pair, double ftol, const NK_TURNED& t, TurnedFn fn,
                   const void* data, const std::vector<double>& roots, double max_sin,
                   NK_TEDL** ringA, NK_TEDL** ringB, int* err)
{
    const double tol = nk_tol.dist;
    const int n = (int)roots.size();
    if (n == 0)
        return 0;
    std::vector<double> Cs((size_t)n * 3), rho((size_t)n), sin_x((size_t)n);
    for (int i = 0; i < n; ++i) {
        const size_t k = (size_t)i;
        double X[3], P[3], S[3], hh = 0, d = 0, g = 0;
        bool pole = false;
        if (!nk_turned_circle(&t, roots[k], tol, &Cs[k * 3], X, &rho[k]) ||
            !nk_turned_height(&t, roots[k], &hh, &d, P, S) || !fn(t, data, roots[k], &g, &d, &pole))
            return 0;
        const double len = nk_v_len(S, 3);
        if (!(len > 0) || !(rho[k] > 10 * tol))
            return 0;
        sin_x[k] = std::fmin(1.0, std::fabs(d) / len);
        if (!(sin_x[k] <= max_sin))
            return 0;
    }
    return walk_circles(vid, pair, ftol, n, (const double (*)[3])Cs.data(), t.N, rho.data(),
                        sin_x.data(), ringA, ringB, err);
}

// The height above the plane at height H along the axis.
bool plane_height(const NK_TURNED& t, const void* data, double p, double* g, double* dg,
                  bool* at_pole)
{
    double P[3];
    *at_pole = false;
    if (!nk_turned_height(&t, p, g, dg, P, nullptr))
        return false;
    *g -= *(const double*)data;
    return true;
}

// The sine of the widest crossing angle a ball and a turned surface are
// intersected at in closed form.
constexpr double kNearTangentSin = 0.005;

// A ball centred on the turned surface's axis.
struct BallOnAxis {
    double O[3], r;
};

// The distance from the ball's centre less its radius: the same all round
// each line of the turned surface.
bool ball_dist(const NK_TURNED& t, const void* data, double p, double* g, double* dg,
               bool* at_pole)
{
    const BallOnAxis& b = *(const BallOnAxis*)data;
    double P[3], S[3], w[3], h = 0, dh = 0;
    if (!nk_turned_height(&t, p, &h, &dh, P, S))
        return false;
    nk_v_sub(P, b.O, w, 3);
    const double len = nk_v_len(w, 3);
    double q[3];
    nk_v_add_sc(w, -nk_v_dot(w, t.N, 3), t.N, q, 3);
    *at_pole = nk_v_len(q, 3) <= nk_tol.dist;
    *g = len - b.r;
    *dg = *at_pole || !(len > 0) ? 0.0 : nk_v_dot(w, S, 3) / len;
    return true;
}

// Whether s turns about an axis through O: for each parameter in turn, a
// line of the other at a few heights of the profile taken as a circle,
// whose plane's normal must pass the test of the net and whose centre must
// lie on the line through O along it. *t set on success.
bool turned_about(NK_SURFACE* s, const double* O, double tol, NK_TURNED* t)
{
    double ud[2], vd[2];
    nk_srf_domain(s, ud, vd);
    for (int d = 1; d <= 2; ++d) {
        const double* hd = d == 1 ? vd : ud;
        for (const double f : {0.5, 0.3, 0.7}) {
            const double p = hd[0] + (hd[1] - hd[0]) * f;
            double N[3], C[3], X[3], r = 0;
            if (!nk_turned_line(s, d, p, tol, t, N, C, X, &r))
                continue;
            return on_axis(C, N, O, N, 0);
        }
    }
    return false;
}

// A plane face (A) and a face of a spline surface turned about the
// plane's normal (B): the plane, the turned surface and the plane's height
// along the axis; false when the pair is no such one.
bool plane_and_turned(NK_FFSEG_ENTRY* pair, NK_SRF_ANA** a, NK_TURNED* t, double* H, int* err)
{
    const int kA = nk_srf_ana_kind(pair->fA->srf);
    const int kB = nk_srf_ana_kind(pair->fB->srf);
    if ((kA != 1 && kA != 21) || (kB != 0 && kB != 6))
        return false;
    *a = nk_srf_ana_get(pair->fA->srf, err);
    if (!*a || *err || !nk_turned_of(pair->fB->srf, (*a)->pln.N, nk_tol.dist, t))
        return false;
    *H = nk_v_dot((*a)->pln.O, (*a)->pln.N, 3);
    return true;
}

// Where a stretch of the turned surface lying at height H ends: the knot
// and a profile parameter a hundredth of a span beyond it, off the
// stretch, where the surfaces part.
struct LevelEnd {
    double p, beyond;
};

// The ends of a band lying at height H where no span does: the profile
// reaches H at a turn of its height that is flat to a higher order (a
// clamped profile closing on three points in a row, its curvature nothing
// there) and stays within the tolerance of H a good way either side,
// leaving it on one side of the plane. The turn lies a hair beyond H (the
// plane pressed in): the surfaces cross where the height passes H, and the
// band ends there; beyond is the first sample past the band, where the
// surfaces part. false when no such band is found, the turn does not pass
// H, the height crosses H instead (the samples past the band on either
// side of it), a band reaches the end of an open profile, or an
// evaluation failed.
bool level_band(const NK_TURNED& t, double H, std::vector<LevelEnd>* ends)
{
    const double tol = nk_tol.dist, len = t.dom[1] - t.dom[0];
    const int n = 32 * std::max(t.spans, 1);
    const double step = len / n;
    const auto at = [&](int i) { return t.dom[0] + step * i; };
    const auto wrap = [&](double p) { return p < t.dom[0] ? p + len : p > t.dom[1] ? p - len : p; };
    const auto g = [&](double p, double* out) {
        double dg = 0;
        bool pole = false;
        return plane_height(t, &H, p, out, &dg, &pole);
    };
    std::vector<double> gs((size_t)n + 1);
    for (int i = 0; i <= n; ++i)
        if (!g(at(i), &gs[(size_t)i]))
            return false;
    // Sample i's height over H, taken round a closed profile; NaN off an
    // open one.
    const auto value = [&](int i) {
        const int k = t.closed ? ((i % n) + n) % n : i;
        return k >= 0 && k <= n ? gs[(size_t)k] : NAN;
    };
    const auto within = [&](int i) { return std::fabs(value(i)) <= tol; };
    const int last = t.closed ? n - 1 : n;
    for (int i = 0; i <= last; ++i) {
        // The first sample of a run within the tolerance.
        if (!within(i) || within(i - 1))
            continue;
        int j = i;
        while (within(j + 1) && j - i < n)
            ++j;
        // Left on one side of the plane both ways (NaN past an open
        // profile's end fails too): a crossing leaves it on either side.
        const double before = value(i - 1), after = value(j + 1);
        if (j - i >= n || !(before * after > 0))
            return false;
        const double out = before > 0 ? 1.0 : -1.0;
        // The turn: the sample farthest from the side the height leaves
        // to, refined by golden sections between its neighbours.
        int k = i;
        for (int q = i; q <= j; ++q)
            if (-out * value(q) > -out * value(k))
                k = q;
        double a = at(k - 1), b = at(k + 1);
        const double phi = 0.5 * (std::sqrt(5.0) - 1);
        for (int it = 0; it < 80 && b - a > 1e-15 * len; ++it) {
            const double x = b - phi * (b - a), y = a + phi * (b - a);
            double gx = 0, gy = 0;
            if (!g(x, &gx) || !g(y, &gy))
                return false;
            if (-out * gx >= -out * gy)
                b = y;
            else
                a = x;
        }
        const double turn = 0.5 * (a + b);
        double top = 0;
        if (!g(turn, &top) || !(-out * top > 0))
            return false;
        // The ends: where the height passes H either side of the turn.
        const auto cross = [&](double in, double off) {
            for (int it = 0; it < 60; ++it) {
                const double m = 0.5 * (in + off);
                double gm = 0;
                if (!g(m, &gm))
                    return (double)NAN;
                (-out * gm > 0 ? in : off) = m;
            }
            return 0.5 * (in + off);
        };
        const double e0 = cross(turn, at(i - 1)), e1 = cross(turn, at(j + 1));
        if (std::isnan(e0) || std::isnan(e1))
            return false;
        ends->push_back({wrap(e0), wrap(at(i - 1))});
        ends->push_back({wrap(e1), wrap(at(j + 1))});
    }
    return !ends->empty();
}

// The ends of the stretches lying at height H: the knots between a span
// lying there (every sample within the tolerance of H) and one that does
// not. A flat stretch that the surface leaves smoothly is told by its
// knots alone: the height departs from H as a power of the distance from
// the knot, within the tolerance for a good way past it. Where no span
// lies at H, the ends of the bands about flat turns (level_band), *bands
// set. false when none is found, every span lies at H, a stretch reaches
// the end of an open profile (the face's own edge bounds it there) or an
// evaluation failed.
bool level_ends(const NK_TURNED& t, double H, std::vector<LevelEnd>* ends, bool* bands)
{
    std::vector<double> ks;
    for (NK_SNODE* nd = t.srf->node0; nd && ks.size() < 100000;
         nd = nk_snode_next_knot(t.srf, nd, t.dir == 2))
        ks.push_back(t.dir == 1 ? *nd->v : *nd->u);
    if (ks.empty() || !(ks.back() < t.dom[1]))
        return false;
    ks.push_back(t.dom[1]);
    const size_t n = ks.size() - 1;
    std::vector<char> level(n, 0);
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
        bool on = true;
        for (int j = 0; j < 5 && on; ++j) {
            double g = 0, dg = 0;
            bool pole = false;
            if (!plane_height(t, &H, ks[i] + (ks[i + 1] - ks[i]) * (j + 0.5) / 5, &g, &dg, &pole))
                return false;
            on = std::fabs(g) <= nk_tol.dist;
        }
        level[i] = on;
        count += on ? 1 : 0;
    }
    *bands = count == 0;
    if (count == 0)
        return level_band(t, H, ends);
    if (count == n || (!t.closed && (level[0] || level[n - 1])))
        return false;
    // Span i - 1 (round a closed profile) before knot i, span i after it.
    for (size_t i = t.closed ? 0 : 1; i < n; ++i) {
        const size_t before = i ? i - 1 : n - 1;
        if (level[i] == level[before])
            continue;
        const double span = level[i] ? ks[before + 1] - ks[before] : ks[i + 1] - ks[i];
        double beyond = level[i] ? ks[i] - 0.01 * span : ks[i] + 0.01 * span;
        if (beyond < t.dom[0])
            beyond += t.dom[1] - t.dom[0];
        ends->push_back({ks[i], beyond});
    }
    return true;
}

// The turned surface and the ends of its level stretches, for the
// circles taken whole.
struct Level {
    const NK_TURNED* t;
    const LevelEnd* ends;
};

// The closed tedge of face f the circle runs along (points round it all
// lie on it or its twin), or NULL.
NK_TEDGE* circle_edge(const TorRev* c, NK_FACE* f, int* err)
{
    double z[3], X[3], Y[3];
    nk_v_frame(c->N, z, X, Y);
    NK_TEDGE* te = nullptr;
    for (int j = 0; j < 8; ++j) {
        const double a = 2 * M_PI * (j + 0.25) / 8;
        double P[3];
        for (int k = 0; k < 3; ++k)
            P[k] = c->C[k] + c->rho * (std::cos(a) * X[k] + std::sin(a) * Y[k]);
        NK_TE_HIT hit{};
        if (nk_face_pt_on_edge(P, f, &hit, err) <= 0 || *err || !hit.te)
            return nullptr;
        if (!te)
            te = hit.te;
        else if (hit.te != te && hit.te != te->twin)
            return nullptr;
    }
    NK_CURVE* E = te ? nk_te_edge(te) : nullptr;
    return E && te->pedge && nk_q_crv_closed(E) > 0 ? te : nullptr;
}

// The circle along the turned face's own closed tedge te, about Z: the
// edge's curve and parameter curve serve the turned face (a curve fitted
// along the crease where its profile closes jumps between the domain's
// ends), and the plane's parameter curve is fitted to it.
void edge_circle(TorRev* c, NK_TEDGE* te, const double* Z, int* err)
{
    NK_CURVE* E = nk_crv_copy(nk_te_edge(te), nullptr);
    NK_CURVE* PB = E ? nk_crv_copy(te->pedge, nullptr) : nullptr;
    double dom[2], P[3], D[3], R[3], W[3];
    if (!PB || nk_crv_domain(E, dom) != 0 || nk_eval_crv_d1(dom[0], E, P, D) < 0) {
        nk_free_crv(&E);
        nk_free_crv(&PB);
        *err = 1;
        return;
    }
    // The parameter curve of a tedge running against its edge runs over -t.
    if (te->revedge)
        nk_crv_rev(PB);
    nk_v_sub(P, c->C, R, 3);
    nk_v_cross(Z, R, W);
    if (nk_v_dot(W, D, 3) < 0) {
        nk_crv_rev(E);
        nk_crv_rev(PB);
    }
    NK_CURVE* PA = circ_pcrv(c->fit, c->ftol, c->pair->fA->srf, E, err);
    if (*err || !PA) {
        nk_free_crv(&E);
        nk_free_crv(&PA);
        nk_free_crv(&PB);
        return;
    }
    if (nk_ffx_edge_pair(E, PA, c->ftol, PB, std::fmax(te->pe_tol, c->ftol), nullptr, nullptr,
                         c->vid, 1, -1, -1, 1, c->ringA, c->ringB) < 0)
        *err = 1;
}

// The circle where level stretch i ends, taken whole, running along
// nB x nA: the turned face's normal a step beyond the end, where the
// surfaces part, crossed with the plane's. That is the sense in which a
// whole circle bounds the parts of both faces left outside the region
// they share (the circles walked from crossings on the turned face's seam
// run so too). Nothing when the circle does not lie inside both faces,
// unless it runs along the turned face's edges inside the plane's face
// (the profile starts where the stretch ends): the plane is cut along it
// all the same, and the turned face's piece, which cuts nothing there, is
// dropped with the chains along edges.
void level_circle(TorRev* c, int i, const void* data, int* err)
{
    const NK_TURNED& t = *((const Level*)data)->t;
    const LevelEnd& e = ((const Level*)data)->ends[i];
    double S[3];
    NK_TEDGE* along = nullptr;
    if (!nk_ffx_circ_inside(c->pair, c->C, c->N, c->rho, S, err) &&
        (*err || !nk_ffx_pt_in_face(c->pair->fA, S, nullptr, err) || *err ||
         !(along = circle_edge(c, c->pair->fB, err)) || *err))
        return;
    const double o = 0.5 * (t.other[0] + t.other[1]);
    const double u = t.dir == 1 ? o : e.beyond, v = t.dir == 1 ? e.beyond : o;
    double Q[3], nA[3], nB[3], R[3], T[3], X[3];
    if (nk_face_nrm(u, v, c->pair->fB, Q, nB) < 0 ||
        nk_face_nrm(0, 0, c->pair->fA, R, nA) < 0)
        return;
    nk_v_sub(Q, c->C, R, 3);
    nk_v_cross(c->N, R, T);
    nk_v_cross(nB, T, X);
    const double side = nk_v_dot(nA, X, 3);
    if (!(std::fabs(side) > 0))
        return;
    double Z[3];
    nk_v_scale(side > 0 ? -1.0 : 1.0, c->N, Z, 3);
    if (along)
        edge_circle(c, along, Z, err);
    else
        tor_edge(nullptr, nullptr, Z, 2 * M_PI, S, c, err);
}

}  // namespace

int nk_f_pln_turned_level(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA,
                          NK_TEDL** ringB, int* err)
{
    *ringA = *ringB = nullptr;
    NK_SRF_ANA* a = nullptr;
    NK_TURNED t;
    double H = 0;
    if (!plane_and_turned(pair, &a, &t, &H, err))
        return 0;
    std::vector<LevelEnd> ends;
    bool bands_only = false;
    if (!level_ends(t, H, &ends, &bands_only))
        return 0;
    // Beyond each end the surfaces part: the gap between them must lie
    // outside the plane's solid (and so outside the turned face's too),
    // the solids lying on either side of the common region. A gap inside
    // both (shells turned inside out, as for their common part) holds the
    // region they share, and the circles would bound a sheet of it.
    for (const LevelEnd& e : ends) {
        const double o = 0.5 * (t.other[0] + t.other[1]);
        double Q[3], R[3], nA[3], d[3];
        if (nk_eval_srf_pt(t.dir == 1 ? o : e.beyond, t.dir == 1 ? e.beyond : o, t.srf, Q) < 0 ||
            nk_face_nrm(0, 0, pair->fA, R, nA) < 0)
            return 0;
        nk_v_sub(Q, a->pln.O, d, 3);
        if (!(nk_v_dot(d, nA, 3) > 0))
            return 0;
    }
    // No thin wedge between the surfaces is cut along the circles: they are
    // fitted as crossings at a right angle are.
    const size_t n = ends.size();
    std::vector<double> Cs(n * 3), rho(n), sin_x(n, 1.0);
    for (size_t k = 0; k < n; ++k) {
        double X[3];
        if (!nk_turned_circle(&t, ends[k].p, nk_tol.dist, &Cs[k * 3], X, &rho[k]) ||
            !(rho[k] > 10 * nk_tol.dist))
            return 0;
    }
    // Between a band's ends lies the region they cut out: a touch there
    // (the vertex of a profile closing at the band's turn) cuts nothing.
    std::vector<double> bands;
    for (size_t k = 0; bands_only && k + 1 < n; k += 2) {
        bands.push_back(std::fmin(rho[k], rho[k + 1]));
        bands.push_back(std::fmax(rho[k], rho[k + 1]));
    }
    const Level level = {&t, ends.data()};
    return walk_circles(vid, pair, ftol, (int)n, (const double (*)[3])Cs.data(), t.N, rho.data(),
                        sin_x.data(), ringA, ringB, err, level_circle, &level, bands);
}

int nk_f_pln_turned(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                    int* err)
{
    *ringA = *ringB = nullptr;
    NK_SRF_ANA* a = nullptr;
    NK_TURNED t;
    double H = 0;
    if (!plane_and_turned(pair, &a, &t, &H, err))
        return 0;
    std::vector<double> roots;
    if (!turned_roots(t, plane_height, &H, false, &roots))
        return 0;
    return turned_circles(vid, pair, ftol, t, plane_height, &H, roots, 1.0, ringA, ringB, err);
}

int nk_f_sph_turned(int* vid, NK_FFSEG_ENTRY* pair, double ftol, NK_TEDL** ringA, NK_TEDL** ringB,
                    int* err)
{
    *ringA = *ringB = nullptr;
    NK_SURFACE* sA = pair->fA->srf;
    NK_SURFACE* sB = pair->fB->srf;
    const int kB = nk_srf_ana_kind(sB);
    if (nk_srf_ana_kind(sA) != 4 || (kB != 0 && kB != 6) || !sB || sB->dim != 3 || !sB->node0)
        return 0;
    NK_SRF_ANA* a = nk_srf_ana_get(sA, err);
    if (!a || *err)
        return 0;
    BallOnAxis b;
    nk_v_copy(a->sph.C, b.O, 3);
    b.r = std::fabs(a->sph.r);
    NK_TURNED t;
    if (!(b.r > 10 * nk_tol.dist) || !turned_about(sB, b.O, nk_tol.dist, &t))
        return 0;
    std::vector<double> roots;
    if (!turned_roots(t, ball_dist, &b, true, &roots))
        return 0;
    // Crossing at a wider angle, the tracing follows the circles well; the
    // closed form takes the near-tangent ones (a ball pressed a hair into a
    // pole), which the tracing loses.
    return turned_circles(vid, pair, ftol, t, ball_dist, &b, roots, kNearTangentSin, ringA, ringB,
                          err);
}
