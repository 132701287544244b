// nk_zero_fit: the chains of a zero-set resolution fitted as 3-D curves of
// rational cubic Bezier pieces. Each piece runs from an entry record to the
// following exit; its middle point is searched on F = 0 across the chord in
// parameter space, and a piece is halved until the spline passes within
// ftol of fresh middle points of its halves.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/intersect/nk_zero_curves.h"
#include "kernel/topology/nk_sh_isect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

const int kMaxRefine = 160;
// |F| below which a point counts as on the zero set.
const double kOnZero = 1e-9;
const double kSmallStep = 1.4901161193847656e-08;  // 2^-26

// The alternating lean of the middle-point searches; 0 at the start of a run.
double g_alt = 0.0;
// Pieces that could not be fitted since the last reset.
int g_lost = 0;

void hook(int* err) { nk_err_hook(7626, 1, 904, 2, err); }

bool unit(double* v, int n)
{
    const double l = nk_v_len(v, n);
    if (!(l > 10 * 2.220446049250313e-16))
        return false;
    nk_v_scale(1.0 / l, v, v, n);
    return true;
}

// Inner points, weights and tangent case of one piece.
struct Shape {
    double C0[3], C2[3];
    double w0 = 1.0, w1 = 1.0;
};

// Tangent construction, middle point and shape of a piece; 0 when the
// middle point is not found (or *err set).
int build(NK_SURFACE* srf, int tag, NK_ZERO_SEG* seg, double ftol, bool chord, Shape* sh,
          int* err)
{
    const int b = nk_conic_tan_3d(seg->P0, seg->T0, seg->P1, seg->T1, sh->C0, sh->C2);
    double mid[3], dir[3];
    if (!nk_chord_mid_dir(seg->P0, sh->C0, sh->C2, seg->P1, b, mid, dir))
        return 0;
    if (!nk_zero_mid_pt(srf, tag, seg, nullptr, err) || *err)
        return 0;
    if (chord) {
        seg->t0 = 0.0;
        seg->t1 = nk_v_dist(seg->P0, seg->S, 3) + nk_v_dist(seg->S, seg->P1, 3);
        seg->tm = seg->t1 / 2.0;
    }
    double first = 0.5, second = 0.5;
    int ok = 0;
    if (b == 1)
        ok = nk_conic_rho(seg->P0, sh->C0, seg->P1, seg->S, &first);
    if (b != 1 || !ok)
        nk_seg_cross_t(sh->C0, sh->C2, 2, mid, seg->S, ftol, &first, &second);
    nk_cub_shape_pts(first, second, seg->P0, sh->C0, sh->C2, seg->P1, &sh->w0, &sh->w1);
    return 1;
}

void copy_end(const NK_XSS_PT* r, double* P, double* T, double* uv, double* duv)
{
    nk_v_copy(r->P, P, 3);
    nk_v_copy(r->T, T, 3);
    uv[0] = r->grpA.u, uv[1] = r->grpA.v;
    duv[0] = r->grpA.du, duv[1] = r->grpA.dv;
}

// 1 when F vanishes at (u, v) of the patch numbered tag.
bool zero_at(int tag, double u, double v)
{
    double F[3];
    return nk_zero_fpatch_eval(tag, u, v, F) && std::fabs(F[0]) <= kOnZero;
}

// A copy of like moved to the surface point at uv, leaving it along the
// unit parameter direction duv (its 3-D tangent from the surface's
// partials); false when the surface gives no tangent there.
bool place_pt(NK_SURFACE* srf, const NK_XSS_PT* like, const double* uv, const double* duv,
              NK_XSS_PT* out)
{
    double S[3][3], T[3];
    double* SD[3] = {S[0], S[1], S[2]};
    if (nk_eval2(uv[0], uv[1], srf, 1, 1, SD) < 0)
        return false;
    for (int i = 0; i < 3; ++i)
        T[i] = duv[0] * S[1][i] + duv[1] * S[2][i];
    if (!nk_v_unit(T, 3))
        return false;
    *out = *like;
    out->next = out->prev = nullptr;
    nk_v_copy(S[0], out->P, 3);
    nk_v_copy(T, out->T, 3);
    out->grpA.u = uv[0], out->grpA.v = uv[1];
    out->grpA.du = duv[0], out->grpA.dv = duv[1];
    return true;
}

// The point of the zero set at the corner uv of a cell, leaving it along
// the cell's side toward `to`: a copy of `like` with its place and
// direction replaced. false when the surface gives no tangent there.
bool corner_pt(NK_SURFACE* srf, const NK_XSS_PT* like, const double* uv, const double* to,
               NK_XSS_PT* out)
{
    double duv[2] = {to[0] - uv[0], to[1] - uv[1]};
    return nk_v_unit(duv, 2) && place_pt(srf, like, uv, duv, out);
}

// true when the straight parameter run from a to b lies along the high
// end of a closed direction: the seam, whose zero set the cells along the
// low end already give.
bool on_high_seam(const NK_SURFACE* srf, const double* a, const double* b)
{
    const double hi[2] = {*srf->noden->u, *srf->noden->v};
    const int closed[2] = {srf->formu, srf->formv};
    for (int k = 0; k < 2; ++k)
        if (closed[k] && std::fabs(a[k] - hi[k]) <= nk_tol.knot &&
            std::fabs(b[k] - hi[k]) <= nk_tol.knot)
            return true;
    return false;
}

// Newton steps along d past the acceptance |F| < tol, while F keeps
// falling: F is scaled as its builder pleases, so |F| < tol can leave the
// point off the zero curve by far more than the fitting tolerance. The
// point ends on the curve to rounding.
void polish(int tag, double* uv, const double* d, const double* F0)
{
    double f = std::fabs(F0[0]), c = F0[1] * d[0] + F0[2] * d[1], F = F0[0];
    for (int k = 0; k < 4 && f > 0.0 && std::fabs(c) >= kSmallStep; ++k) {
        const double step = F / c;
        const double next[2] = {uv[0] - step * d[0], uv[1] - step * d[1]};
        double G[3];
        if (!nk_zero_fpatch_eval(tag, next[0], next[1], G) || !(std::fabs(G[0]) < f))
            return;
        uv[0] = next[0], uv[1] = next[1];
        f = std::fabs(G[0]), F = G[0];
        c = G[1] * d[0] + G[2] * d[1];
        if (std::fabs(step) <= 1e-15 * (1.0 + std::fabs(uv[0]) + std::fabs(uv[1])))
            return;
    }
}

// Distance from the point x->S to the span of bs at its current node: the
// span's crossing of the plane through S square to the curve's tangent
// there (from the parameter x->tm), or the span's point at x->tm where it
// does not cross it.
double span_dist(NK_SPLINE* bs, const NK_ZERO_SEG* x)
{
    NK_NODE* keep = bs->node;
    double t = x->tm, X[3], P[3];
    const int hit = nk_bs_plane_newton_span(bs, &t, x->S, x->TS, X, 1e-3 * nk_tol.dist);
    bs->node = keep;
    double d = hit > 0 ? nk_v_dist(X, x->S, 3) : HUGE_VAL;
    if (nk_eval1_0(x->tm, bs, P) >= 0)
        d = std::min(d, nk_v_dist(P, x->S, 3));
    bs->node = keep;
    return d;
}

// The zero curve of the patch numbered tag followed from a to b by
// predictor-corrector steps of length h in parameter space: the points
// passed (a first, b last), empty when the march leaves the patch, stalls
// or does not arrive.
std::vector<std::array<double, 2>> march(int tag, const double* a, const double* da,
                                         const double* b, double h)
{
    std::vector<std::array<double, 2>> pts = {{a[0], a[1]}};
    double uv[2] = {a[0], a[1]}, dir[2] = {da[0], da[1]};
    const int limit = 4096;
    for (int k = 0; k < limit; ++k) {
        if (std::hypot(b[0] - uv[0], b[1] - uv[1]) <= 1.5 * h && k > 0) {
            pts.push_back({b[0], b[1]});
            return pts;
        }
        double next[2] = {uv[0] + h * dir[0], uv[1] + h * dir[1]}, F[3];
        nk_zero_fpatch_clamp(tag, next);
        if (!nk_zero_fpatch_eval(tag, next[0], next[1], F))
            return {};
        double g[2] = {F[1], F[2]};
        if (!unit(g, 2) || !nk_zero_project(tag, next, g, nk_tol.dist) ||
            !nk_zero_fpatch_eval(tag, next[0], next[1], F))
            return {};
        double d[2] = {F[2], -F[1]};
        if (!unit(d, 2) || !(std::hypot(next[0] - uv[0], next[1] - uv[1]) > 0.25 * h))
            return {};
        // The zero curve's direction keeps F on the same side: it goes on
        // the way it came.
        if (d[0] * dir[0] + d[1] * dir[1] < 0.0)
            return {};
        uv[0] = next[0], uv[1] = next[1];
        dir[0] = d[0], dir[1] = d[1];
        pts.push_back({uv[0], uv[1]});
    }
    return {};
}

// A copy of like moved to the zero curve's point uv of the patch tag on
// srf, with its direction and tangent there; false when either vanishes.
bool curve_pt(NK_SURFACE* srf, int tag, const NK_XSS_PT* like, const double* uv, NK_XSS_PT* out)
{
    double F[3];
    if (!nk_zero_fpatch_eval(tag, uv[0], uv[1], F))
        return false;
    double duv[2] = {F[2], -F[1]};
    return unit(duv, 2) && place_pt(srf, like, uv, duv, out);
}

// A piece that does not fit whole fitted in the parts that
// nk_zero_piece_split cuts it into, appended to made; false (nothing
// added) when it cannot be cut or a part does not fit either.
bool fit_in_parts(NK_SURFACE* srf, NK_XSS_PT* s, NK_XSS_PT* e, double ftol, int refine,
                  std::vector<NK_SPLINE*>& made, int* err)
{
    NK_XSS_PT mids[16];
    const int n = nk_zero_piece_split(srf, s, e, mids, 16);
    std::vector<NK_SPLINE*> parts;
    for (int k = 0; k <= n && n > 0 && !*err; ++k) {
        NK_XSS_PT* a = k == 0 ? s : &mids[k - 1];
        NK_XSS_PT* b = k == n ? e : &mids[k];
        NK_SPLINE* bs = nk_zero_piece_fit(srf, s->tag, a, b, ftol, refine, err);
        if (!bs)
            break;
        parts.push_back(bs);
    }
    if (n < 1 || (int)parts.size() != n + 1 || *err) {
        for (NK_SPLINE* b : parts)
            nk_bs_free(&b);
        return false;
    }
    made.insert(made.end(), parts.begin(), parts.end());
    return true;
}

}  // namespace


int nk_zero_piece_split(NK_SURFACE* srf, const NK_XSS_PT* s, const NK_XSS_PT* e, NK_XSS_PT* mids,
                        int max)
{
    if (!srf || !s || !e || max < 1)
        return 0;
    const double a[2] = {s->grpA.u, s->grpA.v}, b[2] = {e->grpA.u, e->grpA.v};
    const double da[2] = {s->grpA.du, s->grpA.dv};
    const double chord = std::hypot(b[0] - a[0], b[1] - a[1]);
    if (!(chord > 0.0))
        return 0;
    // Finer steps until the march arrives (a curve turning tightly).
    std::vector<std::array<double, 2>> pts;
    for (double h = chord / 32; pts.empty() && h >= chord / 2048; h /= 4)
        pts = march(s->tag, a, da, b, h);
    if (pts.size() < 3)
        return 0;
    // Cut where the direction has turned by 60 degrees since the last cut,
    // else at the middle of the run.
    std::vector<size_t> cuts;
    double turn = 0.0;
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        const double d0[2] = {pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]};
        const double d1[2] = {pts[i + 1][0] - pts[i][0], pts[i + 1][1] - pts[i][1]};
        turn += std::fabs(std::atan2(d0[0] * d1[1] - d0[1] * d1[0], d0[0] * d1[0] + d0[1] * d1[1]));
        if (turn >= M_PI / 3 && i + 2 < pts.size()) {
            cuts.push_back(i);
            turn = 0.0;
        }
    }
    if (cuts.empty())
        cuts.push_back(pts.size() / 2);
    if ((int)cuts.size() > max)
        return 0;
    int n = 0;
    for (size_t c : cuts)
        if (!curve_pt(srf, s->tag, s, pts[c].data(), &mids[n++]))
            return 0;
    return n;
}

void nk_zero_fit_reset() { g_alt = 0.0; }

int nk_zero_piece_empty(const NK_XSS_PT* s, const NK_XSS_PT* e)
{
    return nk_v_dist(s->P, e->P, 3) <= nk_tol.dist &&
           std::hypot(s->grpA.u - e->grpA.u, s->grpA.v - e->grpA.v) <= nk_tol.knot;
}

void nk_zero_lost_reset() { g_lost = 0; }
void nk_zero_lost_note() { ++g_lost; }
int nk_zero_lost_count() { return g_lost; }

int nk_zero_project(int tag, double* uv, const double* d, double tol)
{
    for (int round = 0; round < 17; ++round) {
        double F[3];
        if (!nk_zero_fpatch_eval(tag, uv[0], uv[1], F))
            return 0;
        if (std::fabs(F[0]) < tol) {
            polish(tag, uv, d, F);
            return round + 1;
        }
        const double c = F[1] * d[0] + F[2] * d[1];
        const double step = std::fabs(c) >= kSmallStep ? F[0] / c : 0.1 * std::hypot(d[0], d[1]);
        uv[0] -= step * d[0];
        uv[1] -= step * d[1];
        if (!std::isfinite(uv[0]) || !std::isfinite(uv[1]))
            return 0;
    }
    return 0;
}

int nk_zero_mid_pt(NK_SURFACE* srf, int tag, NK_ZERO_SEG* seg, double* tried, int* err)
{
    g_alt = 1.0 - g_alt;
    const double h = g_alt;
    const double ch[2] = {seg->uv1[0] - seg->uv0[0], seg->uv1[1] - seg->uv0[1]};
    const double chlen = std::hypot(ch[0], ch[1]);
    if (!(chlen > 0.0))
        return 0;
    double s = 0.5;
    for (int k = 0; k < 4; ++k, s = 0.25 * h + 0.75 * s) {
        if (tried)
            tried[k] = s;
        const double tm = seg->t0 + (seg->t1 - seg->t0) * s;
        double start[2], d[2];
        nk_herm2_eval(s, seg->uv0, seg->duv0, seg->uv1, seg->duv1, start);
        d[0] = start[0] - (seg->uv0[0] + s * ch[0]);
        d[1] = start[1] - (seg->uv0[1] + s * ch[1]);
        // A start on the chord (a straight zero curve) searches across it.
        if (!(std::hypot(d[0], d[1]) > 1e-12 * chlen)) {
            d[0] = -ch[1];
            d[1] = ch[0];
        }
        if (!unit(d, 2)) {
            hook(err);
            return 0;
        }
        // A piece running close to a side of its cell can bulge past it:
        // the search then starts on that side, where F is still defined.
        nk_zero_fpatch_clamp(tag, start);
        double uv[2] = {start[0], start[1]};
        if (!nk_zero_project(tag, uv, d, nk_tol.dist) ||
            !(std::hypot(uv[0] - start[0], uv[1] - start[1]) / chlen < 0.2))
            continue;
        double F[3], S[3][3];
        double* D[3] = {S[0], S[1], S[2]};
        if (!nk_zero_fpatch_eval(tag, uv[0], uv[1], F) || nk_eval2(uv[0], uv[1], srf, 1, 1, D) < 0)
            continue;
        double duv[2] = {F[2], -F[1]};
        if (!unit(duv, 2)) {
            hook(err);
            return 0;
        }
        double T[3];
        for (int i = 0; i < 3; ++i)
            T[i] = duv[0] * S[1][i] + duv[1] * S[2][i];
        if (!unit(T, 3)) {
            hook(err);
            return 0;
        }
        seg->tm = tm;
        seg->uvS[0] = uv[0], seg->uvS[1] = uv[1];
        seg->duvS[0] = duv[0], seg->duvS[1] = duv[1];
        nk_v_copy(S[0], seg->S, 3);
        nk_v_copy(T, seg->TS, 3);
        return 1;
    }
    return 0;
}

void nk_zero_seg_halve(const NK_ZERO_SEG* seg, NK_ZERO_SEG* h1, NK_ZERO_SEG* h2)
{
    *h1 = *seg;
    *h2 = *seg;
    nk_v_copy(seg->S, h1->P1, 3);
    nk_v_copy(seg->TS, h1->T1, 3);
    h1->uv1[0] = seg->uvS[0], h1->uv1[1] = seg->uvS[1];
    h1->duv1[0] = seg->duvS[0], h1->duv1[1] = seg->duvS[1];
    h1->t1 = seg->tm;
    h1->tm = (seg->t0 + seg->tm) / 2.0;
    nk_v_copy(seg->S, h2->P0, 3);
    nk_v_copy(seg->TS, h2->T0, 3);
    h2->uv0[0] = seg->uvS[0], h2->uv0[1] = seg->uvS[1];
    h2->duv0[0] = seg->duvS[0], h2->duv0[1] = seg->duvS[1];
    h2->t0 = seg->tm;
    h2->tm = (seg->tm + seg->t1) / 2.0;
}

int nk_zero_seg_try2(NK_SURFACE* srf, int tag, NK_SPLINE* bs, NK_ZERO_SEG* seg, NK_ZERO_SEG* h1,
                     NK_ZERO_SEG* h2, double ftol, int* err)
{
    Shape s1, s2;
    if (!build(srf, tag, h1, ftol, false, &s1, err) || *err ||
        !build(srf, tag, h2, ftol, false, &s2, err) || *err)
        return -1;
    NK_NODE* D = bs->node;
    NK_NODE* E = D ? D->next : nullptr;
    if (!E || !E->next || !E->next->next)
        return -1;
    // The spline's distance from the middle points, not its point at their
    // parameters: the middle points are spaced evenly in parameter space,
    // not along the curve, and measured at their parameters a fit that is
    // good to rounding fails by its parametrisation alone.
    const NK_ZERO_SEG* at[3] = {h1, seg, h2};
    bool close = true;
    for (const NK_ZERO_SEG* x : at)
        if (!(span_dist(bs, x) < ftol))
            close = false;
    bs->node = D;
    if (close)
        return 1;
    if (!nk_cub_add_three(D, seg->tm, s1.C0, s1.w0, s1.C2, s1.w1, seg->S)) {
        nk_err_hook(7626, 2, 904, 2, err);
        return -1;
    }
    nk_cub_set_cp(E, s2.C0, s2.w0);
    nk_cub_set_cp(E->next, s2.C2, s2.w1);
    bs->n += 3;
    return 0;
}

int nk_zero_seg_refine(NK_SURFACE* srf, int tag, int depth, NK_SPLINE* bs, NK_ZERO_SEG* seg,
                       double ftol, int* err)
{
    if (depth > kMaxRefine || !bs || !bs->node || !bs->node->next)
        return 0;
    NK_NODE* start = bs->node;
    NK_NODE* succ = start->next;
    NK_ZERO_SEG h1, h2;
    nk_zero_seg_halve(seg, &h1, &h2);
    const int r = nk_zero_seg_try2(srf, tag, bs, seg, &h1, &h2, ftol, err);
    if (*err || r < 0)
        return 0;
    if (r == 1)
        return 1;
    bs->node = start;
    if (!nk_zero_seg_refine(srf, tag, depth + 1, bs, &h1, ftol, err))
        return 0;
    bs->node = succ->prev;
    return nk_zero_seg_refine(srf, tag, depth + 1, bs, &h2, ftol, err) && !*err;
}

int nk_zero_corner_split(NK_SURFACE* srf, const NK_XSS_PT* s, const NK_XSS_PT* e, NK_XSS_PT* m0,
                         NK_XSS_PT* m1, int* keep)
{
    if (!srf || !s || !e || !srf->noden)
        return 0;
    const double a[2] = {s->grpA.u, s->grpA.v}, b[2] = {e->grpA.u, e->grpA.v};
    if (std::fabs(a[0] - b[0]) <= nk_tol.knot || std::fabs(a[1] - b[1]) <= nk_tol.knot)
        return 0;
    const double corners[2][2] = {{b[0], a[1]}, {a[0], b[1]}};
    for (const auto& c : corners) {
        if (!zero_at(s->tag, c[0], c[1]) ||
            !zero_at(s->tag, 0.5 * (a[0] + c[0]), 0.5 * (a[1] + c[1])) ||
            !zero_at(s->tag, 0.5 * (c[0] + b[0]), 0.5 * (c[1] + b[1])))
            continue;
        // The first part arrives at the corner along its side, the second
        // leaves it along the other.
        const double past[2] = {2.0 * c[0] - a[0], 2.0 * c[1] - a[1]};
        if (!corner_pt(srf, s, c, past, m0) || !corner_pt(srf, s, c, b, m1))
            return 0;
        m0->code = e->code;
        m1->code = s->code;
        keep[0] = !on_high_seam(srf, a, c);
        keep[1] = !on_high_seam(srf, c, b);
        return 1;
    }
    return 0;
}

NK_SPLINE* nk_zero_piece_fit(NK_SURFACE* srf, int tag, NK_XSS_PT* s, NK_XSS_PT* e, double ftol,
                             int refine, int* err)
{
    if (!s || !e || s == e)
        return nullptr;
    if (nk_zero_piece_empty(s, e))
        return nullptr;
    NK_ZERO_SEG seg = {};
    copy_end(s, seg.P0, seg.T0, seg.uv0, seg.duv0);
    copy_end(e, seg.P1, seg.T1, seg.uv1, seg.duv1);
    seg.t0 = 0.0, seg.tm = 0.5, seg.t1 = 1.0;
    Shape sh;
    if (!build(srf, tag, &seg, ftol, true, &sh, err) || *err)
        return nullptr;
    NK_SPLINE* bs = nk_bs_rcub_bez(seg.P0, sh.C0, sh.C2, seg.P1, sh.w0, sh.w1, seg.t0, seg.t1, 3);
    if (!bs)
        return nullptr;
    if (refine) {
        bs->node = bs->node0;
        if (!nk_zero_seg_refine(srf, tag, 0, bs, &seg, ftol, err) || *err) {
            nk_bs_free(&bs);
            return nullptr;
        }
    }
    nk_set_bs_box(bs);
    return bs;
}

NK_CURVE* nk_zero_chain_crv(NK_XSS_HEADER* xss, double ftol, NK_XSS_PSEG* chain, int refine,
                            int* err)
{
    NK_XSS_PT* first = chain ? chain->pt0 : nullptr;
    if (!first)
        return nullptr;
    std::vector<NK_SPLINE*> made;
    NK_XSS_PT* r = first;
    for (int guard = 0; guard < 1000000; ++guard) {
        NK_XSS_PT* n = r->next;
        if (r->code < 0 && n && n->code > 0 && n != first) {
            // A piece turning at a corner of its cell is fitted as its two
            // sides: an arc rounding the corner would cut it short.
            NK_XSS_PT m0, m1;
            int keep[2] = {};
            NK_SPLINE* bs = nullptr;
            NK_SPLINE* parts[2] = {};
            bool split = nk_zero_corner_split(xss->srfB, r, n, &m0, &m1, keep) != 0;
            if (split && keep[0])
                parts[0] = nk_zero_piece_fit(xss->srfB, r->tag, r, &m0, ftol, refine, err);
            if (split && keep[1] && !*err)
                parts[1] = nk_zero_piece_fit(xss->srfB, r->tag, &m1, n, ftol, refine, err);
            if (split && !*err && ((keep[0] && !parts[0]) || (keep[1] && !parts[1]))) {
                // A side that does not fit: the piece whole, as any other.
                nk_bs_free(&parts[0]);
                nk_bs_free(&parts[1]);
                split = false;
            }
            if (!split && !*err)
                bs = nk_zero_piece_fit(xss->srfB, r->tag, r, n, ftol, refine, err);
            if (*err) {
                for (NK_SPLINE* b : made)
                    nk_bs_free(&b);
                nk_bs_free(&bs);
                nk_bs_free(&parts[0]);
                nk_bs_free(&parts[1]);
                return nullptr;
            }
            for (NK_SPLINE* b : {bs, parts[0], parts[1]})
                if (b)
                    made.push_back(b);
            if (!bs && !parts[0] && !parts[1] && !nk_zero_piece_empty(r, n) &&
                !fit_in_parts(xss->srfB, r, n, ftol, refine, made, err))
                nk_zero_lost_note();
            if (*err) {
                for (NK_SPLINE* b : made)
                    nk_bs_free(&b);
                return nullptr;
            }
            r = n->next;
        } else {
            r = n;
        }
        if (!r || r == first)
            break;
    }
    if (made.empty())
        return nullptr;
    NK_CURVE* crv = nk_bld_crv(3);
    if (!crv) {
        for (NK_SPLINE* b : made)
            nk_bs_free(&b);
        return nullptr;
    }
    for (NK_SPLINE* b : made)
        nk_crv_add_bs(crv, b);
    nk_set_crv_box(crv);
    nk_crv_clean(0.0, crv);
    if (crv->form >= 0)
        crv->form = nk_q_crv_form(crv, nk_tol.knot, nk_tol.dist);
    return crv;
}

int nk_zero_fit_branches(NK_XSS_HEADER* xss, int refine, int* err)
{
    if (!xss || !xss->pseg0)
        return 0;
    nk_zero_fit_reset();
    xss->cseg0 = nullptr;
    int count = 0;
    NK_XSS_PSEG* head = xss->pseg0;
    NK_XSS_PSEG* c = head;
    for (int guard = 0; guard < 1000000; ++guard) {
        NK_CURVE* crv = nk_zero_chain_crv(xss, xss->ftol, c, refine, err);
        if (*err) {
            nk_free_crv(&crv);
            return count;
        }
        if (crv) {
            const NK_XSS_PT* a = c->pt0;
            const NK_XSS_PT* b = c->pt1 ? c->pt1 : c->pt0;
            if (nk_xss_add_seg(&xss->cseg0, a->tag, b->tag, crv, nullptr, nullptr, a->inner,
                               b->inner, c->lhsA, c->rhsA, c->lhsB, c->rhsB))
                ++count;
            else
                nk_free_crv(&crv);
        }
        c = c->next;
        if (!c || c == head)
            break;
    }
    return count;
}
