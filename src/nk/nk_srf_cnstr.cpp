// nk_srf_cnstr: surface constructions of the surface commands: a triangle
// face through three points, edge surfaces from three or four boundary
// curves, the translational sweep of a shape along a path, the ruled
// surface from a curve towards a point, and the planar face bounded by a
// closed plane curve, with the crossing tests of closed plane curves. A
// surface that is not tangent-continuous is handed
// out as a one-face shell split along its creases.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool finite3(const double* P)
{
    return std::isfinite(P[0]) && std::isfinite(P[1]) && std::isfinite(P[2]);
}

// The surface itself when it is tangent-continuous, else the shell made of
// it: 0, or `fail` (the surface freed) when no shell can be made. The shell
// is cut at creases only; a face left with a break that has no normal (the
// surface folds flat there, as where the tangents of a shape and a path
// in one plane run parallel) is no sound result either.
int surface_or_shell(NK_SURFACE* srf, void** out, int fail)
{
    if (nk_q_g1(srf)) {
        *out = srf;
    } else {
        NK_SHELL* sh = nk_srf_to_sh(&srf);
        if (!sh) {
            nk_free((void**)&srf);
            return fail;
        }
        NK_FACE* f = sh->face0;
        for (int i = 0, n = nk_count(sh); f && i < n; i++, f = f->next) {
            if (!nk_q_g1(f->srf)) {
                nk_free((void**)&sh);
                return fail;
            }
        }
        *out = sh;
    }
    return nk_api_check_out(out);
}

// The tedge of a triangle face from a to b (plane parameters) with the 3-D
// line from A to B, both on [0, |B - A|].
NK_TEDGE* diagonal_te(const double* a, const double* b, const double* A, const double* B)
{
    const double L = nk_v_dist(A, B, 3);
    NK_SPLINE* pb = nk_bs_line_t(0, L, a, b, 2);
    NK_SPLINE* eb = nk_bs_line_t(0, L, A, B, 3);
    NK_CURVE* pc = pb ? nk_bs_to_crv(pb) : nullptr;
    NK_CURVE* ec = eb ? nk_bs_to_crv(eb) : nullptr;
    if (!pc || !ec) {
        if (!pc)
            nk_bs_free(&pb);
        if (!ec)
            nk_bs_free(&eb);
        nk_free_crv(&pc);
        nk_free_crv(&ec);
        return nullptr;
    }
    pb->ctype = eb->ctype = 1;
    NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, ec, 0.0, 0, -1, 1, pc, 0.0, nullptr);
    if (!te) {
        nk_free_crv(&pc);
        nk_free_crv(&ec);
    }
    return te;
}

// Shared body of the edge surfaces from n = 3 or 4 boundary curves.
int edges_surface(void* const* c, int n, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    for (int i = 0; i < n; ++i)
        if (!c[i])
            return -2;
    for (int i = 0; i < n; ++i)
        if (nk_ob_rec(c[i]) == NK_BOUNDARY_ID)
            return -3;
    NK_CURVE* crv[4] = {};
    int rc = 0;
    for (int i = 0; i < n && rc == 0; ++i)
        if (nk_ob_to_crv(c[i], &crv[i]) < 0 || !crv[i])
            rc = -4 - i;
    NK_SURFACE* srf = rc == 0 ? nk_srf_coons(crv[0], crv[1], crv[2], crv[3]) : nullptr;
    for (NK_CURVE*& k : crv)
        nk_free_crv(&k);
    if (rc != 0)
        return rc;
    if (!srf)
        return -4 - n;
    return surface_or_shell(srf, out, -5 - n);
}

}  // namespace

int nk_face_3corners(const double* P0, const double* P1, const double* P2, NK_FACE** face)
{
    if (!face)
        return -1;
    *face = nullptr;
    if (!P0 || !P1 || !P2 || !finite3(P0) || !finite3(P1) || !finite3(P2))
        return -2;
    double ang = 0;
    nk_get_ang_tol(&ang);
    NK_SURFACE* srf =
        nk_q_3pt_colin(P0, P1, P2, ang, 1e-6, 3) == 0 ? nk_srf_pln_3pt(P0, P1, P2) : nullptr;
    if (!srf)
        return -3;
    // The plane's corner P0 sits at (0, 0), P1 at (a, 0) and P2 at (0, b):
    // the triangle is the bottom side, the diagonal from P1 to P2 and the
    // left side, counter-clockwise.
    double dom[4];
    NK_TEDGE* te = nullptr;
    if (nk_domain(srf, dom) == 0) {
        const double a[2] = {dom[2], dom[1]}, b[2] = {dom[0], dom[3]};
        te = diagonal_te(a, b, P1, P2);
    }
    NK_CURVE* p0 = te ? nk_srf_side_pcrv(srf, 0) : nullptr;
    NK_CURVE* e0 = p0 ? nk_srf_side_crv(srf, 0) : nullptr;
    NK_TEDGE* t0 = e0 ? nk_bld_te(te, nullptr, nullptr, e0, 0.0, 0, -1, 1, p0, 0.0, nullptr)
                      : nullptr;
    NK_CURVE* p3 = t0 ? nk_srf_side_pcrv(srf, 3) : nullptr;
    NK_CURVE* e3 = p3 ? nk_srf_side_crv(srf, 3) : nullptr;
    NK_TEDGE* t3 = e3 ? nk_bld_te(t0, te, nullptr, e3, 0.0, 0, -1, 1, p3, 0.0, nullptr)
                      : nullptr;
    NK_BOUNDARY* bnd = t3 ? nk_bld_bnd(nullptr, nullptr, nullptr, 0, t0) : nullptr;
    NK_FACE* f = bnd ? nk_bld_face(nullptr, nullptr, nullptr, srf, 0, 0, bnd) : nullptr;
    if (!f) {
        if (!t0) {
            nk_free_crv(&p0);
            nk_free_crv(&e0);
        } else if (!t3) {
            nk_free_crv(&p3);
            nk_free_crv(&e3);
        }
        nk_free_te_ring(t0 ? &t0 : &te);
        nk_free_bnd(&bnd);
        nk_free_srf(&srf);
        return -5;
    }
    nk_set_bnd_box(bnd);
    nk_set_face_box(f);
    *face = f;
    return nk_api_check_out((void**)face);
}

int nk_srf_4edges(void* c0, void* c1, void* c2, void* c3, void** out)
{
    void* const c[4] = {c0, c1, c2, c3};
    return edges_surface(c, 4, out);
}

int nk_srf_3edges(void* c0, void* c1, void* c2, void** out)
{
    void* const c[3] = {c0, c1, c2};
    return edges_surface(c, 3, out);
}

int nk_srf_extrude_path(void* shape, void* path, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!shape || !path)
        return -2;
    NK_SPLINE *a = nullptr, *b = nullptr;
    if (nk_ob_to_bs(shape, &a) < 0 || !a)
        return -3;
    if (nk_ob_to_bs(path, &b) < 0 || !b) {
        nk_bs_free(&a);
        return -4;
    }
    NK_SURFACE* srf = nk_srf_sum(a, b);
    nk_bs_free(&a);
    nk_bs_free(&b);
    if (!srf)
        return -5;
    return surface_or_shell(srf, out, -6);
}

int nk_srf_extrude_pt(void* crv, const double* apex, double s0, double s1, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!crv || !apex || !finite3(apex) || !std::isfinite(s0) || !std::isfinite(s1))
        return -2;
    if (s0 == s1)
        return -3;
    NK_SPLINE* bs = nullptr;
    if (nk_ob_to_bs(crv, &bs) < 0 || !bs)
        return -4;
    NK_SURFACE* srf = nk_srf_cone_pt(bs, apex, 0, 1, std::min(s0, s1), std::max(s0, s1));
    nk_bs_free(&bs);
    if (!srf)
        return -5;
    return surface_or_shell(srf, out, -6);
}

int nk_face_from_pl_crv(void* crv, NK_FACE** face)
{
    if (!face)
        return -1;
    *face = nullptr;
    if (!crv)
        return -2;
    NK_CURVE* c = nullptr;
    if (nk_ob_to_crv(crv, &c) < 0 || !c)
        return -3;
    double N[3];
    int rc = 0;
    if (c->form < 1)
        rc = -4;
    else if (nk_crv_plane_nrm(c, N) != 1 || nk_v_len(N, 3) == 0)
        rc = -5;
    if (rc != 0) {
        nk_free_crv(&c);
        return rc;
    }
    nk_v_scale(1.0 / nk_v_len(N, 3), N, N, 3);
    // A loop that crosses itself bounds no face: the face would overlap
    // itself and the solids made from it would not close.
    if (nk_pl_crv_self_cross(c, N) != 0) {
        nk_free_crv(&c);
        return -7;
    }
    nk_crv_split_kinks(c);
    // The pieces of a polyline are straight: marked as lines, their pedges
    // need no monotone split.
    NK_SPLINE* bs = c->bs0;
    do {
        if (bs->ctype == 0 && bs->m == 1 && bs->n == 1)
            bs->ctype = 1;
        bs = bs->next;
    } while (bs && bs != c->bs0);
    // The plane frame: the start point, the unit start tangent and the
    // in-plane axis N x T.
    double dom[2], P[3], D[3], T[3], X[3];
    NK_FACE* f = nullptr;
    if (nk_domain(c->bs0, dom) == 0 && nk_eval1_1(dom[0], c->bs0, P, D) >= 0 &&
        nk_v_len(D, 3) > 0) {
        nk_v_scale(1.0 / nk_v_len(D, 3), D, T, 3);
        nk_v_cross(N, T, X);
        f = nk_bld_face_pln(&c, P, N, T, X);
    }
    nk_free_crv(&c);
    if (!f)
        return -6;
    *face = f;
    return nk_api_check_out((void**)face);
}

// ---- crossings of closed plane curves -------------------------------------------------

namespace {

// A closed curve as a polygon in the plane with normal N: the points of
// every span (its ends for a straight span, 16 samples of a curved one) in
// the in-plane frame, the closing point not repeated; points closer than
// `tol` to their predecessor are left out, or than a billionth of the
// curve's size where that is less: a curve smaller than the tolerance keeps
// its shape. False when a span cannot be evaluated.
bool plane_polygon(NK_CURVE* c, const double* N, double tol, std::vector<double>& xy)
{
    nk_set_crv_box(c);
    if (c->box) {
        double d2 = 0;
        for (int i = 0; i < c->dim; ++i)
            d2 += (c->box->max[i] - c->box->min[i]) * (c->box->max[i] - c->box->min[i]);
        tol = std::min(tol, 1e-9 * std::sqrt(d2));
    }
    double X[3], Y[3];
    const double ax[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(N[i]) < std::fabs(N[k])) k = i;
    nk_v_cross(N, ax[k], X);
    if (nk_v_len(X, 3) == 0) return false;
    nk_v_scale(1.0 / nk_v_len(X, 3), X, X, 3);
    nk_v_cross(N, X, Y);
    xy.clear();
    auto add = [&](const double* P) {
        const double x = nk_v_dot(P, X, 3), y = nk_v_dot(P, Y, 3);
        const size_t n = xy.size();
        if (n >= 2 && std::hypot(x - xy[n - 2], y - xy[n - 1]) <= tol) return;
        xy.push_back(x);
        xy.push_back(y);
    };
    NK_SPLINE* bs = c->bs0;
    int guard = 0;
    do {
        if (!bs->node0 || !bs->noden || !bs->node0->t) return false;
        const int steps = bs->m == 1 ? 1 : 16;
        for (NK_NODE* nd = bs->node0; nd && nd != bs->noden; nd = nd->next) {
            NK_NODE* nx = nd->next;
            if (!nx || !nx->t || nx->t == nd->t || *nx->t <= *nd->t) continue;
            for (int s = 0; s < steps; ++s) {
                const double t = *nd->t + (*nx->t - *nd->t) * s / steps;
                double P[3], D[3];
                if (nk_eval1_1(t, bs, P, D) < 0) return false;
                add(P);
            }
        }
        bs = bs->next;
    } while (bs && bs != c->bs0 && ++guard < 100000);
    // The closing point coincides with the first.
    const size_t n = xy.size();
    if (n >= 4 && std::hypot(xy[n - 2] - xy[0], xy[n - 1] - xy[1]) <= tol) xy.resize(n - 2);
    return xy.size() >= 6;
}

double orient2(const double* a, const double* b, const double* c)
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Whether segments ab and cd cross, or touch within tol when `touch`.
bool segs_meet(const double* a, const double* b, const double* c, const double* d, double tol,
               bool touch)
{
    if (std::max(a[0], b[0]) + tol < std::min(c[0], d[0]) ||
        std::max(c[0], d[0]) + tol < std::min(a[0], b[0]) ||
        std::max(a[1], b[1]) + tol < std::min(c[1], d[1]) ||
        std::max(c[1], d[1]) + tol < std::min(a[1], b[1]))
        return false;
    const double lab = std::hypot(b[0] - a[0], b[1] - a[1]);
    const double lcd = std::hypot(d[0] - c[0], d[1] - c[1]);
    // Signed distances of each segment's ends from the other's line.
    const double dc = lab > 0 ? orient2(a, b, c) / lab : 0, dd = lab > 0 ? orient2(a, b, d) / lab : 0;
    const double da = lcd > 0 ? orient2(c, d, a) / lcd : 0, db = lcd > 0 ? orient2(c, d, b) / lcd : 0;
    if (((dc > tol && dd < -tol) || (dc < -tol && dd > tol)) &&
        ((da > tol && db < -tol) || (da < -tol && db > tol)))
        return true;
    if (!touch) return false;
    // Contact: an end within tol of the other segment.
    auto near_seg = [tol](const double* p, const double* s, const double* e) {
        const double vx = e[0] - s[0], vy = e[1] - s[1], l2 = vx * vx + vy * vy;
        double t = l2 > 0 ? ((p[0] - s[0]) * vx + (p[1] - s[1]) * vy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p[0] - s[0] - t * vx, p[1] - s[1] - t * vy) <= tol;
    };
    return near_seg(a, c, d) || near_seg(b, c, d) || near_seg(c, a, b) || near_seg(d, a, b);
}

// Whether polygons p and q (closed) cross; p == q looks for a crossing of
// two segments of one polygon that are not neighbours.
bool polys_cross(const std::vector<double>& p, const std::vector<double>& q, double tol)
{
    const size_t np = p.size() / 2, nq = q.size() / 2;
    const bool self = &p == &q;
    for (size_t i = 0; i < np; ++i) {
        const double *a = &p[2 * i], *b = &p[2 * ((i + 1) % np)];
        for (size_t j = self ? i + 2 : 0; j < nq; ++j) {
            if (self && i == 0 && j == np - 1) continue;  // the closing neighbours
            const double *c = &q[2 * j], *d = &q[2 * ((j + 1) % nq)];
            if (segs_meet(a, b, c, d, tol, !self)) return true;
        }
    }
    return false;
}

double crossing_tol(void)
{
    double tol = 1e-6;
    nk_get_dist_tol(&tol);
    return tol > 0 ? tol : 1e-6;
}

}  // namespace

int nk_pl_crv_self_cross(NK_CURVE* c, const double* N)
{
    if (!c || !c->bs0 || !N || nk_v_len(N, 3) == 0) return -1;
    std::vector<double> xy;
    if (!plane_polygon(c, N, crossing_tol(), xy)) return -1;
    return polys_cross(xy, xy, crossing_tol()) ? 1 : 0;
}

int nk_pl_crvs_meet(NK_CURVE* a, NK_CURVE* b, const double* N)
{
    if (!a || !a->bs0 || !b || !b->bs0 || !N || nk_v_len(N, 3) == 0) return -1;
    std::vector<double> pa, pb;
    const double tol = crossing_tol();
    if (!plane_polygon(a, N, tol, pa) || !plane_polygon(b, N, tol, pb)) return -1;
    return polys_cross(pa, pb, tol) ? 1 : 0;
}
