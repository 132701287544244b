// nk_xss_split: where to cut a piece pair that cannot be closed directly:
// which piece, in which direction, at which parameter. The cut aims to
// separate the pair's points, contacts and boundary segments into simpler
// groups, to pass through the centre of a possible closed loop, and to
// keep clear of every existing event.
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/faceface/nk_ff_math.h"

#include <algorithm>
#include <cmath>
#include <vector>

void nk_xss_patch_rect(const NK_SURFACE* patch, double* lo, double* hi)
{
    lo[0] = *patch->node0->u, lo[1] = *patch->node0->v;
    hi[0] = *patch->noden->u, hi[1] = *patch->noden->v;
}

void nk_minmax(int n, const double* x, double* min, double* max)
{
    if (n < 1)
        return;
    *min = *max = x[0];
    for (int i = 1; i < n; ++i) {
        *min = std::min(*min, x[i]);
        *max = std::max(*max, x[i]);
    }
}

void nk_herm2_at(int n, double t, const double* P0, const double* T0, const double* P1,
                 const double* T1, double* out)
{
    for (int k = 0; k < n; ++k) {
        const double d = P1[k] - P0[k];
        const double c[4] = {P0[k], T0[k], 3.0 * d - 2.0 * T0[k] - T1[k], -2.0 * d + T0[k] + T1[k]};
        out[k] = nk_poly_eval(c, 3, t);
    }
}

double nk_xss_cell_coord(const NK_XSS_CELL* cell, int s, int dir)
{
    return (s ? cell->uvB0 : cell->uvA0)[dir ? 1 : 0];
}

// Whether the cell is a contact of the pieces' patches.
static bool is_contact(const NK_XSS_CELL* c, NK_SURFACE* patchA, NK_SURFACE* patchB)
{
    return nk_xss_cell_contact(patchA, patchB, c) != 0;
}

// Whether the cell is a contact lying in both pieces (on their sides too).
static bool contact_in(NK_XSS_CELL* c, NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB)
{
    if (!is_contact(c, ctxA->patch, ctxB->patch))
        return false;
    const int w = nk_xss_cell_where(c, ctxA->patch->node0, ctxB->patch->node0);
    return w == 3 || w == 4;
}

static bool planar(int kind) { return kind == 1 || kind == 21; }

// The rectangle of the span starting at sn.
static bool span_rect(const NK_SNODE* sn, double* lo, double* hi)
{
    if (!sn || !sn->unext || !sn->vnext)
        return false;
    lo[0] = *sn->u, lo[1] = *sn->v;
    hi[0] = *sn->unext->u, hi[1] = *sn->vnext->v;
    return true;
}

// The box of a boundary segment on one surface: its point, or the whole
// pole side of its span.
static void bseg_box(const NK_XSS_BSEG* seg, int onB, double* bl, double* bh)
{
    const double* uv = onB ? seg->uvB : seg->uvA;
    bl[0] = bh[0] = uv[0], bl[1] = bh[1] = uv[1];
    const int pole = onB ? seg->poleB : seg->poleA;
    const int side = onB ? seg->sideB : seg->sideA;
    if (!pole || side < 0 || side > 3 || !seg->spair || !seg->spair->row)
        return;
    double lo[2], hi[2];
    if (!span_rect(onB ? seg->spair->snodeB : seg->spair->row->snodeA, lo, hi))
        return;
    const int along = side % 2 == 0 ? 0 : 1;  // sides 0, 2 run along u
    const int other = 1 - along;
    bl[along] = lo[along], bh[along] = hi[along];
    bl[other] = bh[other] = (side == 0 || side == 3) ? lo[other] : hi[other];
}

int nk_xss_bseg_in(const NK_XSS_BSEG* seg, NK_SURFACE* patchA, NK_SURFACE* patchB)
{
    NK_SURFACE* p[2] = {patchA, patchB};
    const double d = nk_tol.knot;
    for (int s = 0; s < 2; ++s) {
        double bl[2], bh[2], lo[2], hi[2];
        bseg_box(seg, s, bl, bh);
        nk_xss_patch_rect(p[s], lo, hi);
        for (int k = 0; k < 2; ++k)
            if (bl[k] > hi[k] + d || bh[k] < lo[k] - d)
                return 0;
    }
    return 1;
}

void nk_xss_pair_counts(NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, NK_XSS_PT** pts,
                        NK_XSS_SPAIR* spair, int* np, int* nc, int* ns)
{
    *np = nk_rec_ring_count(*pts);
    *nc = *ns = 0;
    nk_rec_ring_each(spair->cells, [&](NK_XSS_CELL* c) { *nc += contact_in(c, ctxA, ctxB); });
    nk_rec_ring_each(spair->segs, [&](NK_XSS_BSEG* s) {
        *ns += nk_xss_bseg_in(s, ctxA->patch, ctxB->patch);
    });
}

int nk_xss_cut_clear(int onB, int alongV, double t, NK_XSS_PT* pts, NK_XSS_SPAIR* spair,
                     NK_SURFACE* patchA, NK_SURFACE* patchB)
{
    double lo[2], hi[2];
    nk_xss_patch_rect(onB ? patchB : patchA, lo, hi);
    const int k = alongV ? 1 : 0;
    const double f = std::max(10.0 * nk_tol.knot, 0.0001 * (hi[k] - lo[k]));
    bool clear = true;
    auto test = [&](double x) {
        if (std::fabs(x - t) < f)
            clear = false;
    };
    nk_rec_ring_each(pts, [&](NK_XSS_PT* p) { test(nk_xss_pt_param(0, k, onB, p)); });
    nk_rec_ring_each(spair->cells, [&](NK_XSS_CELL* c) {
        if (is_contact(c, patchA, patchB))
            test(nk_xss_cell_coord(c, onB, k));
    });
    nk_rec_ring_each(spair->segs, [&](NK_XSS_BSEG* s) { test((onB ? s->uvB : s->uvA)[k]); });
    return clear ? 1 : 0;
}

// The height difference of two surfaces about a cell, in the frame of A's
// tangent plane: the gap h between them along A's normal and the extreme
// eigenvalues of the difference of their height Hessians, signed so that h
// >= 0 (near the cell the surfaces meet where the form reaches 2 h), with
// de, df, dg the form's coefficients. False when it cannot be formed.
static bool height_form(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_XSS_CELL* cell, double* h,
                        double* lmin, double* lmax, double* de, double* df, double* dg)
{
    NK_DRV_GRID2 ra, rb;
    NK_DRV_NODE* ga = nk_init_drv_grid2(&ra);
    NK_DRV_NODE* gb = nk_init_drv_grid2(&rb);
    if (nk_eval_srf_grid(cell->uvA0[0], cell->uvA0[1], 2, 2, srfA, ga) < 0 ||
        nk_eval_srf_grid(cell->uvB0[0], cell->uvB0[1], 2, 2, srfB, gb) < 0)
        return false;
    double NA[3], n[3], X1[3], X2[3];
    nk_v_cross(ga->unext->Pw, ga->vnext->Pw, NA);
    nk_v_frame(NA, n, X2, X1);
    if (nk_v_len(n, 3) == 0.0)
        return false;
    double hA[3], hB[3];
    if (nk_srf_height_hess(ga, X1, X2, n, hA) || nk_srf_height_hess(gb, X1, X2, n, hB))
        return false;
    *de = hA[0] - hB[0], *df = 2.0 * (hA[1] - hB[1]), *dg = hA[2] - hB[2];
    *h = -nk_v_difdot(ga->Pw, gb->Pw, n, 3);
    if (*h < 0.0) {
        *h = -*h;
        *de = -*de, *df = -*df, *dg = -*dg;
    }
    const double E = (*de + *dg) / 2.0;
    const double G = std::sqrt((*de - *dg) * (*de - *dg) / 4.0 + *df * *df / 4.0);
    *lmin = E - G, *lmax = E + G;
    return true;
}

// Where the cell is a saddle of the height difference, the distance from
// it at which the branches pass (the hyperbola's vertices); -1 for any
// other cell.
static double saddle_pass(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_XSS_CELL* cell)
{
    // A saddle whose form nearly vanishes in one direction (surfaces that
    // touch along a curve, a ball on a tube's end) is no crossing of two
    // branches.
    double h, lmin, lmax, de, df, dg;
    if (!height_form(srfA, srfB, cell, &h, &lmin, &lmax, &de, &df, &dg) ||
        !(lmax > nk_tol.eps && lmin < -1e-3 * lmax))
        return -1.0;
    return std::sqrt(2.0 * h / lmax);
}

int nk_xss_cell_contact(NK_SURFACE* srfA, NK_SURFACE* srfB, const NK_XSS_CELL* cell)
{
    if (!(std::fabs(cell->length) < nk_tol.dist))
        return 0;
    return saddle_pass(srfA, srfB, cell) > 10.0 * nk_tol.dist ? 0 : 1;
}

int nk_xss_loop_centre(NK_SURFACE* patchA, NK_SURFACE* patchB, NK_XSS_CELL* cell)
{
    double h, lmin, lmax, de, df, dg;
    if (!height_form(patchA, patchB, cell, &h, &lmin, &lmax, &de, &df, &dg))
        return 0;
    const NK_MMBOX* ba = nk_ob_box(patchA);
    const NK_MMBOX* bb = nk_ob_box(patchB);
    if (!ba || !bb)
        return 0;
    double size = 0.0;
    for (int k = 0; k < 3; ++k)
        size += (ba->max[k] - ba->min[k]) + (bb->max[k] - bb->min[k]);
    const double q = 100.0 * size * size;
    const double E = (de + dg) / 2.0;
    // A saddle of the height difference a hair off a contact: near the
    // cell the intersection is two branches of a hyperbola whose vertices
    // lie sqrt(2h / lmax) from it (a plane a hair off a torus's inner
    // equator). Where they lie well inside the pieces the branches turn
    // sharply there and nearly cross, and which ends belong together
    // depends on the gap's sign: no direct step between the pieces' points
    // can follow them. Cut through the cell as through a loop's centre, so
    // that the cut lines meet the branches at their turns. The turn takes
    // sqrt(2h / -lmin) along the branches: where that reaches beyond the
    // pieces (a cylinder inside a torus's outer equator, the tube poking
    // out through the wall, the height difference nearly flat along the
    // equator), the branches run through them as two nearly parallel
    // curves that direct steps follow, and every cut through such a cell
    // met another one on the cut line, splitting the pieces down to the
    // deepest level. Flat along the branches to rounding (two tori touching
    // along a circle, pressed together a hair), the branches are two
    // curves a hair apart all along, and the cut stays.
    if (lmin < -nk_tol.eps && lmax > nk_tol.eps) {
        const bool flat = -lmin <= 1e-9 * lmax;
        return h <= 1e-3 * size && 2.0 * h <= 0.01 * size * size * lmax &&
                       (flat || 2.0 * h <= 0.01 * size * size * -lmin)
                   ? 1
                   : 0;
    }
    double D1[2], D2[2];
    if (nk_slv_quad_dir_eps(de, df, dg, D1, D2) != 0)
        return 0;
    if (E <= nk_tol.eps || lmin < nk_tol.eps)
        return 0;
    return 2.0 * h <= q * lmin && 2.0 * h <= q * lmax ? 1 : 0;
}

int nk_xss_cell_cut_score(NK_XSS_CELL* cell, NK_XSS_SPAIR* spair, NK_XSS_PT* pts,
                          NK_SURFACE* patchA, NK_SURFACE* patchB, int* which, int* dir,
                          double* score)
{
    const double d = nk_tol.knot;
    if (is_contact(cell, patchA, patchB))
        return 0;
    double lo[2][2], hi[2][2];
    nk_xss_patch_rect(patchA, lo[0], hi[0]);
    nk_xss_patch_rect(patchB, lo[1], hi[1]);
    const double* uv[2] = {cell->uvA0, cell->uvB0};
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 2; ++k)
            if (uv[s][k] < lo[s][k] - d || uv[s][k] > hi[s][k] + d)
                return 0;
    const bool pa = planar(patchA->stype), pb = planar(patchB->stype);
    const bool cut[2] = {!(pa && !pb), !(pb && !pa)};
    double sc[4] = {0, 0, 0, 0};
    auto kc = [](double x, double l, double h) { return 1.0 - 2.0 * std::fabs(x - (l + h) / 2.0) / (h - l); };
    for (int s = 0; s < 2; ++s) {
        const double u = uv[s][0], v = uv[s][1];
        const bool uin = std::fabs(u - lo[s][0]) > d && std::fabs(u - hi[s][0]) > d;
        const bool vin = std::fabs(v - lo[s][1]) > d && std::fabs(v - hi[s][1]) > d;
        double* x = sc + 2 * s;
        if (!uin && !vin) {
            if (s == 0)
                return 0;  // a corner of A
            continue;      // a corner of B leaves its scores 0
        }
        if (!cut[s])
            continue;
        if (uin && vin) {
            x[0] = kc(u, lo[s][0], hi[s][0]);
            x[1] = kc(v, lo[s][1], hi[s][1]);
        } else if (uin) {
            x[0] = 1.0 + kc(u, lo[s][0], hi[s][0]);
        } else {
            x[1] = 1.0 + kc(v, lo[s][1], hi[s][1]);
        }
    }
    for (int i = 0; i < 4; ++i)
        if (sc[i] != 0.0 && !nk_xss_cut_clear(i >= 2, i % 2, uv[i / 2][i % 2], pts, spair,
                                              patchA, patchB))
            sc[i] = 0.0;
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (sc[i] > sc[best])
            best = i;
    if (!(sc[best] > 0.0))
        return 0;
    *score = sc[best] > 1.0 ? sc[best] - 1.0 : sc[best];
    *which = best >= 2 ? 1 : 0;
    *dir = best % 2;
    return 1;
}

NK_XSS_CELL* nk_xss_best_cell(NK_XSS_SPAIR* spair, NK_XSS_PT* pts, NK_SURFACE* patchA,
                              NK_SURFACE* patchB, int* which, int* dir, double* score,
                              int* err)
{
    (void)err;
    NK_XSS_CELL* best = nullptr;
    nk_rec_ring_each(spair->cells, [&](NK_XSS_CELL* c) {
        int w, d;
        double s;
        if (!nk_xss_cell_cut_score(c, spair, pts, patchA, patchB, &w, &d, &s) ||
            !nk_xss_loop_centre(patchA, patchB, c))
            return;
        if (!best || s > *score) {
            best = c;
            *which = w, *dir = d, *score = s;
        }
    });
    return best;
}

void nk_xss_split_along(int s, NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, NK_XSS_PT** pts,
                        NK_XSS_SPAIR* spair, int dir, double* score, double* t)
{
    double lo2[2], hi2[2];
    nk_xss_patch_rect((s ? ctxB : ctxA)->patch, lo2, hi2);
    const int k = dir ? 1 : 0, o = 1 - k;
    const double lo = lo2[k], hi = hi2[k], D = hi - lo;
    const double win = 1e-10;
    std::vector<double> X, Y;
    int npts = 0, ncon = 0, nseg = 0;
    double pmin = 0.0, pmax = 0.0, g = 0.0;
    nk_rec_ring_each(*pts, [&](NK_XSS_PT* p) {
        X.push_back(nk_xss_pt_param(0, k, s, p));
        Y.push_back(nk_xss_pt_param(0, o, s, p));
        ++npts;
    });
    nk_rec_ring_each(spair->cells, [&](NK_XSS_CELL* c) {
        const double x = nk_xss_cell_coord(c, s, k);
        if (is_contact(c, ctxA->patch, ctxB->patch) && x > lo - win && x < hi + win) {
            X.push_back(x);
            Y.push_back(nk_xss_cell_coord(c, s, o));
            ++ncon;
        }
    });
    nk_rec_ring_each(spair->segs, [&](NK_XSS_BSEG* sg) {
        const double x = nk_xss_bseg_param(sg, s, k);
        if (nk_xss_bseg_in(sg, ctxA->patch, ctxB->patch) && x > lo - win && x < hi + win) {
            X.push_back(x);
            Y.push_back(nk_xss_bseg_param(sg, s, o));
            g = x;
            ++nseg;
        }
    });
    const int n = (int)X.size();
    *score = 0.0;
    if (n == 0) {
        *t = (lo + hi) / 2.0;
        return;
    }
    nk_minmax(npts, X.data(), &pmin, &pmax);
    if (npts == 2 && ncon == 0 && nseg == 1) {
        if (g + 0.01 * D < pmin) {
            *t = (g + pmin) / 2.0;
            *score = (pmin - g) / D;
            return;
        }
        if (g > pmax + 0.01 * D) {
            *t = (g + pmax) / 2.0;
            *score = (g - pmax) / D;
            return;
        }
    }
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i)
        idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return X[a] < X[b]; });
    std::vector<double> xs(n), ys(n);
    for (int i = 0; i < n; ++i)
        xs[i] = X[idx[i]], ys[i] = Y[idx[i]];
    const double w = xs[n - 1] - xs[0];
    if (0.0001 * D > w || 10.0 * nk_tol.dist > w || 100.0 * nk_tol.knot > w) {
        *t = hi - xs[n - 1] >= xs[0] - lo ? (hi + xs[n - 1]) / 2.0 : (lo + xs[0]) / 2.0;
        return;
    }
    double ymin = 0.0, ymax = 0.0;
    nk_minmax(n, ys.data(), &ymin, &ymax);
    int bestk = -1;
    double best = 0.0;
    for (int j = 0; j + 1 < n; ++j) {
        const double gap = xs[j + 1] - xs[j];
        if (!(gap > 0.001 * D && gap > nk_tol.knot))
            continue;
        const double sc = gap / (D + (ymax - ymin)) + (double)std::min(j + 1, n - j - 1) / n;
        if (bestk < 0 || sc > best) {
            bestk = j;
            best = sc;
        }
    }
    if (bestk < 0) {
        *t = 0.501 * xs[n - 1] + 0.499 * xs[0];
        return;
    }
    *t = 0.501 * xs[bestk + 1] + 0.499 * xs[bestk];
    *score = best;
}

// The cut between one entry and one exit point of piece s.
static void split_two(int s, NK_XSS_PT* first, const double* lo, const double* hi, int* dir,
                      double* score, double* t)
{
    NK_XSS_PT* E = nk_xss_pt_sense(first) == 1 ? first->next : first;
    NK_XSS_PT* Xp = E == first ? first->next : first;
    const NK_XSS_GRP& ge = s ? E->grpB : E->grpA;
    const NK_XSS_GRP& gx = s ? Xp->grpB : Xp->grpA;
    const double L[2] = {ge.u, ge.v}, K[2] = {gx.u, gx.v};
    const double TE[2] = {ge.du, ge.dv}, TX[2] = {gx.du, gx.dv};
    double c[2] = {K[0] - L[0], K[1] - L[1]};
    const double h = std::hypot(c[0], c[1]);
    *score = 0.0;
    if (h < nk_tol.knot) {
        *dir = 0;
        *t = 0.499 * K[0] + 0.501 * L[0];
        return;
    }
    const double Pp[2] = {h * TE[0], h * TE[1]}, Qp[2] = {h * TX[0], h * TX[1]};
    c[0] /= h, c[1] /= h;
    const double nrm[2] = {-c[1], c[0]};
    const double a = nk_v_dot(Pp, nrm, 2), b = nk_v_dot(Qp, nrm, 2);
    const double e[4] = {0.0, a, -(2.0 * a + b), a + b};
    auto ev = [&](double x) { return nk_poly_eval(e, 3, x); };
    double roots[4], M[2], sc = 0.0;
    const int nr = nk_poly_roots(e, 3, 0.0, 0, 1.0, 0, roots);
    const double pc = nk_v_dot(Pp, c, 2), qc = nk_v_dot(Qp, c, 2);
    auto herm = [&](double r) {
        const double rr = std::fabs(r - 0.5) < 0.001 ? 0.499 : r;
        nk_herm2_at(2, rr, L, Pp, K, Qp, M);
    };
    if (nr <= 0 && (pc < -1e-10 || qc < -1e-10)) {
        const double x = pc >= -1e-10 ? 0.75 : qc >= -1e-10 ? 0.25 : 0.5;
        nk_v_lin2(1.0 - x, L, x, K, M, 2);
        sc = 1.0;
    } else if (nr <= 0) {
        const double de[3] = {a, -2.0 * (2.0 * a + b), 3.0 * (a + b)};
        double dr[3];
        const int nd = nk_poly_roots(de, 2, 0.0, 0, 1.0, 0, dr);
        double r = 0.5;
        if (nd == 1) {
            r = dr[0];
            sc = std::fabs(ev(r)) / h;
        } else if (nd == 2) {
            r = std::fabs(ev(dr[0])) >= std::fabs(ev(dr[1])) ? dr[0] : dr[1];
            sc = std::fabs(ev(r)) / h;
        }
        herm(r);
    } else {
        double r = roots[0];
        for (int i = 1; i < nr; ++i)
            if (std::fabs(roots[i] - 0.5) < std::fabs(r - 0.5))
                r = roots[i];
        herm(r);
        sc = 0.5 - std::fabs(r - 0.5);
    }
    const double d = 1e-10;
    if (!(M[0] > lo[0] + d && M[0] < hi[0] - d && M[1] > lo[1] + d && M[1] < hi[1] - d))
        nk_v_lin2(0.501, L, 0.499, K, M, 2);
    const int k = std::fabs(c[1]) >= std::fabs(c[0]) ? 1 : 0;
    const double tt = M[k];
    if (std::fabs(tt - L[k]) >= 1e-10 && std::fabs(tt - K[k]) >= 1e-10) {
        *dir = k;
        *t = tt;
        *score = std::fabs(sc);
        return;
    }
    *dir = 0;
    *t = (K[0] + L[0]) / 2.0;
}

void nk_xss_split_dir(int s, NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, NK_XSS_PT** pts,
                      NK_XSS_SPAIR* spair, int np, int nc, int ns, int* dir, double* score,
                      double* t)
{
    NK_XSS_SUBP* P = s ? ctxB : ctxA;
    double lo[2], hi[2];
    nk_xss_patch_rect(P->patch, lo, hi);
    const double du = hi[0] - lo[0], dv = hi[1] - lo[1];
    *score = 0.0;
    if (np == 0 && nc == 0 && ns == 0) {
        if (du <= dv) {
            *dir = 1, *score = dv / du, *t = (lo[1] + hi[1]) / 2.0;
        } else {
            *dir = 0, *score = du / dv, *t = (lo[0] + hi[0]) / 2.0;
        }
        return;
    }
    if (np == 1 && nc == 0 && ns == 0) {
        NK_XSS_PT* p = *pts;
        const NK_XSS_GRP& g = s ? p->grpB : p->grpA;
        const double sg = nk_xss_pt_sense(p) == 1 ? -1.0 : 1.0;
        const double a = sg * g.du, b = sg * g.dv;
        const int k = std::fabs(b) >= std::fabs(a) ? 1 : 0;
        const double x = k ? g.v : g.u, dir_c = k ? b : a, len = k ? dv : du;
        *dir = k;
        if (dir_c > 0) {
            *score = 1.0 + (hi[k] - x) / len;
            *t = (x + hi[k]) / 2.0;
        } else {
            *score = 1.0 + (x - lo[k]) / len;
            *t = (x + lo[k]) / 2.0;
        }
        return;
    }
    if (np == 2 && nc == 0 && ns == 0) {
        split_two(s, *pts, lo, hi, dir, score, t);
        return;
    }
    double sU, tU, sV, tV;
    nk_xss_split_along(s, ctxA, ctxB, pts, spair, 0, &sU, &tU);
    nk_xss_split_along(s, ctxA, ctxB, pts, spair, 1, &sV, &tV);
    bool use_u;
    if (P->split) {
        if (P->dir == 1)
            use_u = sU > 0.001 || sU > sV;
        else
            use_u = sV <= 0.001 && sU >= sV;
    } else {
        use_u = !(sU <= sV);
    }
    *dir = use_u ? 0 : 1;
    *score = use_u ? sU : sV;
    *t = use_u ? tU : tV;
}

// The cut through a point found by the critical point search: 1 made.
static int crit_cut(NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, int* which, int* dir, double* t,
                    int* err)
{
    double loA[2], hiA[2], loB[2], hiB[2];
    nk_xss_patch_rect(ctxA->patch, loA, hiA);
    nk_xss_patch_rect(ctxB->patch, loB, hiB);
    double uvA[2] = {(loA[0] + hiA[0]) / 2, (loA[1] + hiA[1]) / 2};
    double uvB[2] = {(loB[0] + hiB[0]) / 2, (loB[1] + hiB[1]) / 2};
    const int r =
        nk_xss_crit_point(ctxA->patch, uvA, loA, hiA, ctxB->patch, uvB, loB, hiB, nk_tol.dist, 20);
    if (r == 1) {
        double PA[3], SuA[3], SvA[3], NA[3], PB[3], NB[3], T[3], duv[2];
        if (nk_srf_norm_d1(uvA[0], uvA[1], ctxA->patch, PA, SuA, SvA, NA) < 0 ||
            nk_srf_norm_d1(uvB[0], uvB[1], ctxB->patch, PB, nullptr, nullptr, NB) < 0 ||
            !nk_v_unit_tol(nk_v_cross(NB, NA, T), T, 3, nk_tol.eps))
            return 0;
        int e = 0;
        if (nk_srf_dir_uv(T, SuA, SvA, duv, &e)) {
            if (err)
                *err = e;
            return 0;
        }
        *which = 0;
        *dir = std::fabs(duv[0]) > std::fabs(duv[1]) ? 0 : 1;
        *t = uvA[*dir];
        return 1;
    }
    if (r == 2 || r == 3) {
        *which = 0, *dir = 0, *t = uvA[0];
        return 1;
    }
    return 0;
}

// The cut between the two contacts of the piece pair that lie furthest
// apart along one parameter of one surface, as a share of the piece's
// extent there: a pair is closed around one contact at most, so one that
// holds several is parted between them first (two double points of one
// crossing close together would otherwise be chased along a direction in
// which they never part). False when fewer than two contacts lie in the
// pieces or none part by a thousandth of the extent.
static bool contacts_cut(NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, NK_XSS_SPAIR* spair, int* which,
                         int* dir, double* t)
{
    std::vector<const NK_XSS_CELL*> in;
    nk_rec_ring_each(spair->cells, [&](NK_XSS_CELL* c) {
        if (contact_in(c, ctxA, ctxB))
            in.push_back(c);
    });
    if (in.size() < 2)
        return false;
    double best = 0.0;
    for (int s = 0; s < 2; ++s) {
        double lo[2], hi[2];
        nk_xss_patch_rect((s ? ctxB : ctxA)->patch, lo, hi);
        for (int k = 0; k < 2; ++k) {
            const double D = hi[k] - lo[k];
            std::vector<double> x;
            for (const NK_XSS_CELL* c : in)
                x.push_back(nk_xss_cell_coord(c, s, k));
            std::sort(x.begin(), x.end());
            for (size_t j = 0; j + 1 < x.size(); ++j) {
                const double gap = x[j + 1] - x[j], m = (x[j] + x[j + 1]) / 2.0;
                if (!(D > 0.0) || !(gap > 0.001 * D && gap > 10.0 * nk_tol.knot) ||
                    !(m > lo[k] + nk_tol.knot && m < hi[k] - nk_tol.knot) || gap / D <= best)
                    continue;
                best = gap / D;
                *which = s, *dir = k, *t = m;
            }
        }
    }
    return best > 0.0;
}

int nk_xss_split_choice(NK_XSS_SUBP* ctxA, NK_XSS_SUBP* ctxB, NK_XSS_SPAIR* spair,
                        NK_XSS_PT** pts, int* which, int* dir, double* t, int* err)
{
    const int kA = nk_srf_ana_kind(ctxA->srf), kB = nk_srf_ana_kind(ctxB->srf);
    double score = 0.0;
    NK_XSS_CELL* c =
        nk_xss_best_cell(spair, *pts, ctxA->patch, ctxB->patch, which, dir, &score, err);
    if (err && *err)
        return 0;
    if (c && score > 0.001) {
        *t = nk_xss_cell_coord(c, *which, *dir);
        return 2;
    }
    int np, nc, ns;
    nk_xss_pair_counts(ctxA, ctxB, pts, spair, &np, &nc, &ns);
    if (nc >= 2 && contacts_cut(ctxA, ctxB, spair, which, dir, t))
        return 1;
    if ((kA == 0 || kB == 0) && np == 0 && nc == 0 && ns == 0) {
        if (crit_cut(ctxA, ctxB, which, dir, t, err))
            return 1;
        if (err && *err)
            return 0;
    }
    int dA, dB;
    double sA, sB, tA, tB;
    nk_xss_split_dir(0, ctxA, ctxB, pts, spair, np, nc, ns, &dA, &sA, &tA);
    nk_xss_split_dir(1, ctxA, ctxB, pts, spair, np, nc, ns, &dB, &sB, &tB);
    if (sA == 0.0 && sB == 0.0)
        return 0;
    if (planar(kA) && !planar(kB) && sB > 0.0)
        sB = sA + 1.0;
    if (planar(kB) && !planar(kA) && sA > 0.0)
        sA = sB + 1.0;
    if (sB >= sA) {
        *which = 1, *dir = dB, *t = tB;
    } else {
        *which = 0, *dir = dA, *t = tA;
    }
    return 1;
}
