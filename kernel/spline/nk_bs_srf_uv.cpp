// nk_bs_srf_uv: curves taken out of a surface: the exact iso-parametric
// spline at a fixed u or v (each control line blended as knot insertion
// would), iso-curves of one-patch power-basis surfaces, the boundary curve
// of each side and the sides of the parameter rectangle as 2-D lines.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_crv_ends.h"

#include <cmath>
#include <cstring>
#include <vector>

// Steps along u (dir 0) or v, and the knot cell of that direction.
static NK_SNODE* fwd(NK_SNODE* p, int dir) { return dir ? p->vnext : p->unext; }
static NK_SNODE* bwd(NK_SNODE* p, int dir) { return dir ? p->vprev : p->uprev; }
static NK_KNOT* cell(const NK_SNODE* p, int dir) { return dir ? p->v : p->u; }

// The left and right ratios add up to 1 for distinct cells: with knots 0 and 4 and t = 1 they are
// 0.75 and 0.25. One shared cell gives 1 for either side, and this is tested by address before the
// values are read.
double nk_kn_ratio(int left, const NK_KNOT* a, const NK_KNOT* b, double t)
{
    if (a == b)
        return 1.0;
    const double d = *b - *a;
    if (d == 0.0)
        return left ? 0.0 : 1.0;
    return left ? (*b - t) / d : (t - *a) / d;
}

// The basis functions of the span [K[p-1], K[p]] at t by the triangle of
// ratios; the knots may run backwards (the span end then acts as start).
void nk_iso_coefs(double t, NK_KNOT* const* knots, int degree, int k, double* coefs)
{
    // The local tables have 65 entries, which is what degree 64 needs. The caller must supply 2 *
    // degree knot pointers, as the loops below reach from index 0 to 2 * degree - 1.
    const int p = degree;
    if (!knots || !coefs || p < 1 || p > 64 || k < 0 || k > p)
        return;
    double N[65], left[65], right[65];
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - *knots[p - j];
        right[j] = *knots[p - 1 + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // Each round turns the functions of degree j - 1 into those of degree j in place, with
            // saved carrying the share passed to the next one. For degree 2, knots 0, 0, 1, 1 and
            // t = 0.25 the result is 0.5625, 0.375, 0.0625.
            const double den = right[r + 1] + left[j - r];
            const double tmp = den != 0.0 ? N[r] / den : 0.0;
            N[r] = saved + right[r + 1] * tmp;
            saved = left[j - r] * tmp;
        }
        N[j] = saved;
    }
    // When t lies on the start knot with multiplicity B, the last B functions vanish, so the
    // caller asks for indices up to degree - B only.
    for (int i = 0; i <= k; ++i)
        coefs[i] = N[i];
}

// One point of the grid as plain coordinates and weight (1 when the
// surface is not rational).
static double plain_pt(const double* Pw, int dim, int rat, double* X)
{
    const double w = rat ? Pw[dim] : 1.0;
    // A rational flag of -1 marks points stored already multiplied by their weight: (4, 6) with
    // weight 2 gives (2, 3). With flag 1 the stored coordinates are plain and pass through.
    for (int c = 0; c < dim; ++c)
        X[c] = rat == -1 && w != 0.0 ? Pw[c] / w : Pw[c];
    return w;
}

// Combines k + 1 grid points, starting at nd and stepping in dir, into one control point of the
// iso-curve. The result has plain coordinates, and out needs room for a weight only when
// run_rational is set.
void nk_iso_blend(int k, NK_SNODE* nd, int near_start, int rational, int run_rational,
                  int dir, int dim, const double* coefs, double* out)
{
    if (!nd || !coefs || !out || dim < 1)
        return;
    // The sums build up in out itself: plain coordinates weighted by
    // coefficient times weight (homogeneous ones by the coefficient alone).
    double sw = 0.0;
    NK_SNODE* p = nd;
    int i = 0;
    for (; i <= k && p && p->Pw; ++i, p = fwd(p, dir)) {
        // Coefficients computed from reversed knots count from the far end of the span, so they
        // are read backwards while the points are still walked forwards.
        const double c = near_start ? coefs[i] : coefs[k - i];
        const double* P = p->Pw;
        const double cw = rational ? c * P[dim] : c;
        const double f = rational == -1 ? c : cw;
        if (i == 0)
            for (int d = 0; d < dim; ++d)
                out[d] = f * P[d];
        else
            for (int d = 0; d < dim; ++d)
                out[d] += f * P[d];
        sw += cw;
    }
    if (i == 0)
        for (int d = 0; d < dim; ++d)
            out[d] = 0.0;
    // Dividing by the summed weight returns to plain coordinates. Coefficients 0.5 and 0.5 on x =
    // 0 with weight 1 and x = 3 with weight 2 sum to 3 with weight 1.5, so x becomes 2.
    if (rational && sw != 0.0)
        for (int d = 0; d < dim; ++d)
            out[d] /= sw;
    if (run_rational)
        out[dim] = rational ? sw : 1.0;
}

// The box of a spline whose plain control points all have positive
// weights is the box of its points, gathered here in one pass; any other
// spline is boxed by its class.
static void set_pts_box(NK_SPLINE* bs)
{
    const int dim = bs->dim;
    if (!bs->box && !(bs->box = nk_bld_mmbox(dim)))
        return;
    double* lo = bs->box->min;
    double* hi = bs->box->max;
    bool first = true;
    for (NK_NODE* p = bs->node0; p && p->Pw; p = p->next) {
        // A rational curve is sure to stay within the hull of its control points only when the
        // weights are positive. The negated test also catches a NaN weight, and the fallback
        // replaces whatever was gathered.
        if (bs->rat && !(p->Pw[dim] > 0)) {
            nk_set_bs_box(bs);
            return;
        }
        for (int c = 0; c < dim; ++c) {
            const double x = p->Pw[c];
            if (first || x < lo[c])
                lo[c] = x;
            if (first || x > hi[c])
                hi[c] = x;
        }
        first = false;
    }
    if (first)
        nk_set_bs_box(bs);
}

// Finds the span of the fixed direction that holds t, computes one set of blending coefficients,
// and applies it to every line of the running direction. Dir 0 fixes u and dir 1 fixes v. Null is
// returned for a t outside the range or an out that does not fit.
NK_SPLINE* nk_srf_iso(int dir, double t, NK_SURFACE* srf, NK_SPLINE* out)
{
    if (!srf || !srf->node0 || !srf->noden || srf->dim < 1 || srf->dim > NK_MAX_DIM)
        return nullptr;
    const int p = dir ? srf->mv : srf->mu;
    const int run = 1 - dir;
    const int run_m = run ? srf->mv : srf->mu, run_n = run ? srf->nv : srf->nu;
    const int run_rat = run ? srf->ratv : srf->ratu;
    const int rat = srf->ratu == -1 || srf->ratv == -1 ? -1 : (srf->ratu || srf->ratv ? 1 : 0);
    const NK_KNOT* end_cell = cell(srf->noden, dir);
    if ((dir ? srf->formv : srf->formu) != 0)
        nk_v_wrap_snap(*cell(srf->node0, dir), *end_cell, &t);
    if (!std::isfinite(t) || p < 1 || p > 64)
        return nullptr;
    // The span of the fixed direction along node0's line: the last span of
    // non-zero length starting at or before t (the first when t lies before).
    NK_SNODE* span = nullptr;
    for (NK_SNODE* c = srf->node0; c && cell(c, dir) != end_cell; c = fwd(c, dir)) {
        NK_SNODE* nx = fwd(c, dir);
        // Comparing cell addresses skips zero-length spans. With knots 0, 1, 2 a t of 1 selects
        // the span from 1 to 2, and a t of 2 also selects that one, as its last non-zero span.
        if (nx && cell(nx, dir) != cell(c, dir) && (!span || *cell(c, dir) <= t))
            span = c;
    }
    if (!span)
        return nullptr;
    const double tol = 1e-10;
    const double lo = *cell(span, dir), hi = *cell(fwd(span, dir), dir);
    if (t < lo - tol || t > hi + tol)
        return nullptr;
    int B = 0, near_start = 1;
    // Within the tolerance t is moved onto the knot, so that the basis functions belonging to its
    // multiplicity vanish exactly and can be left out.
    if (t - lo < tol) {
        t = lo;
        B = nk_snode_kn_mult(span, dir);
    } else if (hi - t < tol) {
        t = hi;
        B = nk_snode_kn_mult(fwd(span, dir), dir);
        near_start = 0;
    } else {
        // Inside the span the nearer end acts as the start, and the knots are reversed when that
        // is the upper one.
        near_start = t - lo <= hi - t;
    }
    if (B > p)
        B = p;
    // Inserting t until it has full multiplicity takes k more rounds, hence k + 1 points per
    // blend. With k = 0 the curve's control points are already a line of the grid.
    const int k = p - B;
    NK_SNODE* nd = span;
    double coefs[65];
    if (k > 0) {
        NK_KNOT* cells[128];
        NK_SNODE* q = span;
        // Going back p - 1 nodes puts the span's start at index p - 1, where nk_iso_coefs expects
        // it. A grid that ends before 2 * p knots are gathered is refused.
        for (int i = 0; i < p - 1 && q; ++i)
            q = bwd(q, dir);
        int got = 0;
        for (; q && got < 2 * p; q = fwd(q, dir))
            cells[got++] = cell(q, dir);
        if (got < 2 * p)
            return nullptr;
        if (!near_start)
            for (int i = 0, j = 2 * p - 1; i < j; ++i, --j)
                std::swap(cells[i], cells[j]);
        nk_iso_coefs(t, cells, p, k, coefs);
        if (!near_start)
            for (int i = 0; i < B && nd; ++i)
                nd = fwd(nd, dir);
    } else if (!near_start) {
        for (int i = 0; i < p && nd; ++i)
            nd = fwd(nd, dir);
    }
    if (!nd)
        return nullptr;
    NK_SPLINE* bs = out;
    if (bs) {
        // A supplied spline has to match in dimension, degree, count and rationality. Its control
        // points are refilled but its knots are not, so it must already carry those of the running
        // direction.
        if (bs->dim != srf->dim || bs->m != run_m || bs->n != run_n ||
            (bs->rat != 0) != (run_rat != 0) || !bs->node0)
            return nullptr;
    } else {
        bs = run ? nk_bld_bs_srf_vknots(srf, 0) : nk_bld_bs_srf_uknots(srf, 0);
        if (!bs)
            return nullptr;
    }
    const int dim = srf->dim;
    NK_NODE* b = bs->node0;
    NK_SNODE* r = nd;
    for (int i = 0; i < run_m + run_n && b && r; ++i, b = b->next, r = fwd(r, run)) {
        if (!b->Pw || !r->Pw)
            break;
        if (k > 0) {
            nk_iso_blend(k, r, near_start, rat, run_rat != 0, dir, dim, coefs, b->Pw);
        } else {
            const double w = plain_pt(r->Pw, dim, rat, b->Pw);
            if (run_rat)
                b->Pw[dim] = w;
        }
    }
    // The points were written in plain form even for a -1 surface, so the flag becomes 1 and never
    // -1.
    bs->rat = run_rat ? 1 : 0;
    bs->node = bs->node0;
    set_pts_box(bs);
    return bs;
}

NK_SPLINE* nk_srf_iso_u(double u, NK_SURFACE* srf, NK_SPLINE* out)
{
    return nk_srf_iso(0, u, srf, out);
}

NK_SPLINE* nk_srf_iso_v(double v, NK_SURFACE* srf, NK_SPLINE* out)
{
    return nk_srf_iso(1, v, srf, out);
}

// A new curve holding bs (freed when the curve cannot be made).
static NK_CURVE* wrap(NK_SPLINE* bs)
{
    // Null passes through, so a builder's result can be handed over unchecked.
    if (!bs)
        return nullptr;
    NK_CURVE* crv = nk_bs_to_crv(bs);
    if (!crv)
        nk_bs_free(&bs);
    return crv;
}

// The iso-curve as a curve; a given curve's first spline is refilled.
static NK_CURVE* iso_crv(int dir, double t, NK_SURFACE* srf, NK_CURVE* out)
{
    NK_SPLINE* bs = nk_srf_iso(dir, t, srf, out ? out->bs0 : nullptr);
    if (!bs)
        return nullptr;
    if (out) {
        // The refilled spline has new points, so the box held by the curve no longer fits them.
        nk_set_crv_box(out);
        return out;
    }
    return wrap(bs);
}

NK_CURVE* nk_srf_iso_u_crv(double u, NK_SURFACE* srf, NK_CURVE* out)
{
    return iso_crv(0, u, srf, out);
}

NK_CURVE* nk_srf_iso_v_crv(double v, NK_SURFACE* srf, NK_CURVE* out)
{
    return iso_crv(1, v, srf, out);
}

// Writes n + 1 groups of four doubles, the weight in the fourth, with plain rational coordinates
// multiplied by their weight as nk_deboor_pt expects. Backward order puts the first node last: for
// n = 2 it lands at out + 8. Groups beyond the end of the grid line stay untouched.
void nk_snode_line_pts(int n, NK_SNODE* nd, int forward, int rational, int along_u, double* out,
                       int dim)
{
    if (!nd || !out || n < 0 || dim < 1 || dim > 3)
        return;
    NK_SNODE* p = nd;
    for (int i = 0; i <= n && p && p->Pw; ++i, p = along_u ? p->unext : p->vnext) {
        double* o = out + 4 * (forward ? i : n - i);
        const double w = rational ? p->Pw[dim] : 1.0;
        for (int c = 0; c < dim; ++c)
            o[c] = rational ? p->Pw[c] * w : p->Pw[c];
        o[3] = w;
    }
}

// Evaluates a point by repeated blending and destroys pts in doing so. The knots pointer aims at
// the start of the span holding t, so indices from 1 - degree to degree - s must be readable. With
// multiplicity s only degree - s rounds are needed, on degree - s + 1 points.
void nk_deboor_pt(double t, int s, const double* knots, double* pts, int degree, int rational,
                  double* out, int dim)
{
    if (!knots || !pts || !out || dim < 1 || dim > 3 || s < 0 || s > degree)
        return;
    for (int j = 1; j <= degree - s; ++j)
        for (int i = 0; i <= degree - s - j; ++i) {
            const double lo = knots[j - degree + i], hi = knots[1 + i];
            const double a = hi != lo ? (t - lo) / (hi - lo) : 1.0;
            double* P = pts + 4 * i;
            const double* Q = P + 4;
            // Working in place is possible because i rises: Q still holds the previous round's
            // value. Degree 2 on knots 0, 0, 1, 1 with values 0, 1, 0 and t = 0.25 gives 0.25 and
            // 0.75, then 0.375.
            for (int c = 0; c < 4; ++c)
                P[c] = (1 - a) * P[c] + a * Q[c];
        }
    // A zero weight is replaced for the division alone; the weight written to out is still the
    // computed one.
    double w = rational ? pts[3] : 1.0;
    if (w == 0.0)
        w = 1.0;
    for (int c = 0; c < dim; ++c)
        out[c] = rational ? pts[c] / w : pts[c];
    if (rational)
        out[dim] = pts[3];
}

// Iso-curve of a one-patch power-basis surface at a fixed u (dir 0) or v.
static NK_SPLINE* pow_iso(int dir, double t, NK_SURFACE* srf, NK_SPLINE* out)
{
    if (!srf || !srf->node0 || !srf->noden || srf->dim < 1 || srf->dim > NK_MAX_DIM)
        return nullptr;
    const int run = 1 - dir;
    const int p = dir ? srf->mv : srf->mu, q = run ? srf->mv : srf->mu;
    const double t0 = *cell(srf->node0, dir), t1 = *cell(srf->noden, dir);
    const int ctype = srf->stype == NK_POWER01 ? NK_POWER01 : NK_POWER;
    if (nk_q_srf_prc(srf)) {
        // In this form t is a fraction of the range and has to be mapped to a knot value before
        // the procedural evaluator sees it. The minimum and maximum allow for knots that run
        // backwards.
        if (srf->stype == NK_POWER01)
            t = nk_v_clamp(t0 + t * (t1 - t0), std::fmin(t0, t1), std::fmax(t0, t1));
        NK_SPLINE* bs = nk_srf_prc_iso(srf, out, dir, t);
        if (bs)
            bs->ctype = ctype;
        return bs;
    }
    // Coefficients are in powers of a 0 to 1 variable. NK_POWER takes a knot value and scales it:
    // over 2 to 6, t = 3 becomes 0.25. NK_POWER01 receives the fraction directly.
    const double x = ctype == NK_POWER && t1 != t0 ? (t - t0) / (t1 - t0) : t;
    const int fixed_rat = dir ? srf->ratv : srf->ratu;
    const int run_rat = run ? srf->ratv : srf->ratu;
    const bool rat = srf->ratu || srf->ratv;
    const int dim = srf->dim, g = dim + (rat ? 1 : 0);
    // If only the fixed direction is rational, the weight is the same all along the curve, so it
    // is divided out and the result is not rational.
    const bool divide = fixed_rat && !run_rat;
    NK_SPLINE* bs = out;
    if (bs) {
        if (bs->m != q || bs->dim != dim || (bs->rat != 0) != (!divide && rat) || !bs->node0)
            return nullptr;
    } else if (!(bs = nk_bs_bez_new(q, divide ? 0 : run_rat, ctype, dim))) {
        return nullptr;
    }
    // Horner along each line of the fixed direction, highest power first.
    auto horner = [&](NK_SNODE* line, int c) {
        std::vector<NK_SNODE*> pts;
        for (NK_SNODE* s = line; s && (int)pts.size() <= p; s = fwd(s, dir))
            pts.push_back(s);
        double v = 0.0;
        // Coefficients 1, 2, 3 at x = 0.5 give 3, then 3.5, then 2.75. A node without a point
        // counts as a zero coefficient.
        for (size_t i = pts.size(); i-- > 0;)
            v = x * v + (pts[i]->Pw ? pts[i]->Pw[c] : 0.0);
        return v;
    };
    const double w0 = divide ? horner(srf->node0, dim) : 1.0;
    NK_NODE* b = bs->node0;
    NK_SNODE* line = srf->node0;
    for (int j = 0; j <= q && b && line; ++j, b = b->next, line = fwd(line, run)) {
        for (int c = 0; c < g; ++c) {
            // The divided result has no weight slot, so writing this component would run past its
            // points.
            if (c == dim && divide)
                break;
            const double v = horner(line, c);
            b->Pw[c] = divide && w0 != 0.0 ? v / w0 : v;
        }
    }
    bs->ctype = ctype;
    *bs->node0->t = *cell(srf->node0, run);
    *bs->noden->t = *cell(srf->noden, run);
    bs->node = bs->node0;
    return bs;
}

NK_SPLINE* nk_pow_srf_iso_u(double u, NK_SURFACE* srf, NK_SPLINE* out)
{
    return pow_iso(0, u, srf, out);
}

NK_SPLINE* nk_pow_srf_iso_v(double v, NK_SURFACE* srf, NK_SPLINE* out)
{
    return pow_iso(1, v, srf, out);
}

// ---- sides -------------------------------------------------------------------

// The first and last corner of a side, and its parameter interval.
static bool side_ends(const NK_SURFACE* srf, int side, double* P0, double* P1, double* t)
{
    if (!srf || !srf->node0 || !srf->noden || side < 0 || side > 3)
        return false;
    const double u0 = *srf->node0->u, un = *srf->noden->u;
    const double v0 = *srf->node0->v, vn = *srf->noden->v;
    // Corners go round the rectangle, so sides 0 and 1 follow rising u and v while sides 2 and 3
    // run against them. The last side closes on the first corner through the modulo.
    const double c[4][2] = {{u0, v0}, {un, v0}, {un, vn}, {u0, vn}};
    nk_v_copy(c[side], P0, 2);
    nk_v_copy(c[(side + 1) % 4], P1, 2);
    t[0] = side % 2 ? v0 : u0;
    t[1] = side % 2 ? vn : un;
    return true;
}

// The line keeps the rising parameter interval of its direction even on sides 2 and 3. With u from
// 0 to 4, side 2 has u = 4 at t = 0 and u = 3 at t = 1, matching the reversed curve of
// nk_srf_side_bs.
NK_SPLINE* nk_srf_side_pbs(NK_SURFACE* srf, int side)
{
    double P0[2], P1[2], t[2];
    if (!side_ends(srf, side, P0, P1, t))
        return nullptr;
    NK_SPLINE* bs = nk_bs_line_t(t[0], t[1], P0, P1, 2);
    if (bs) {
        bs->ctype = 1;
        bs->form = 0;
    }
    return bs;
}

NK_CURVE* nk_srf_side_pcrv(NK_SURFACE* srf, int side)
{
    NK_CURVE* crv = wrap(nk_srf_side_pbs(srf, side));
    if (!crv)
        return nullptr;
    nk_set_crv_form(crv);
    nk_set_crv_box(crv);
    return crv;
}

// Recognises a side by exact equality of both end points, with no tolerance, and in the direction
// nk_srf_side_pbs gives it. The same line reversed, or a part of a side, yields -1.
int nk_srf_side_of_pbs(const NK_SPLINE* pbs, NK_SURFACE* srf)
{
    if (!pbs || !srf || pbs->dim != 2 || pbs->m != 1 || pbs->n != 1 || pbs->ctype != 1 ||
        !pbs->node0 || !pbs->node0->next || !pbs->node0->Pw || !pbs->node0->next->Pw)
        return -1;
    const double* A = pbs->node0->Pw;
    const double* B = pbs->node0->next->Pw;
    for (int side = 0; side < 4; ++side) {
        double P0[2], P1[2], t[2];
        if (side_ends(srf, side, P0, P1, t) && A[0] == P0[0] && A[1] == P0[1] &&
            B[0] == P1[0] && B[1] == P1[1])
            return side;
    }
    return -1;
}

// Builds the 3-step result of extraction, orientation and classification for one side. A side that
// nk_q_srf_pole reports as a pole has no curve and gives null.
NK_SPLINE* nk_srf_side_bs(NK_SURFACE* srf, int side)
{
    if (!srf || !srf->node0 || !srf->noden || side < 0 || side > 3 || nk_q_srf_pole(srf, side))
        return nullptr;
    // Sides 0 and 2 run along u at a fixed v, sides 1 and 3 along v.
    const int run = side % 2;
    const int p = run ? srf->mu : srf->mv;
    const bool far = side == 1 || side == 2;
    const double start = run ? *srf->node0->v : *srf->node0->u;
    NK_SPLINE* bs = nullptr;
    // The multiplicity is compared with the degree across the side. Below it the outer control
    // line is not the boundary, so the curve has to be blended as an iso-curve.
    if (nk_srf_side_mult(srf, side) < p) {
        const double t = run ? (far ? *srf->noden->u : *srf->node0->u)
                             : (far ? *srf->noden->v : *srf->node0->v);
        bs = run ? nk_srf_iso_u(t, srf, nullptr) : nk_srf_iso_v(t, srf, nullptr);
    } else {
        // The boundary control line, copied in the running direction.
        const int run_rat = run ? srf->ratv : srf->ratu;
        const int rat = srf->ratu == -1 || srf->ratv == -1 ? -1 : (srf->ratu || srf->ratv);
        bs = run ? nk_bld_bs_srf_vknots(srf, 0) : nk_bld_bs_srf_uknots(srf, 0);
        if (!bs)
            return nullptr;
        NK_SNODE* nd = srf->node0;
        // The grid has count plus degree points in each direction, so the far line has the index
        // one below that sum.
        if (far)
            nd = run ? nk_srf_snode_at(srf, srf->nu + srf->mu - 1, 0)
                     : nk_srf_snode_at(srf, 0, srf->nv + srf->mv - 1);
        NK_NODE* b = bs->node0;
        for (; b && nd && b->Pw && nd->Pw; b = b->next, nd = fwd(nd, run)) {
            const double w = plain_pt(nd->Pw, srf->dim, rat, b->Pw);
            if (run_rat)
                b->Pw[srf->dim] = w;
        }
        bs->rat = run_rat ? 1 : 0;
        bs->form = 0;
    }
    if (!bs)
        return nullptr;
    // These two sides run against the surface parameter. Reversal turns the curve round, and the
    // shift then puts its interval back at the surface's start value, as in the side's 2-D line.
    if (side >= 2) {
        nk_bs_rev(bs);
        nk_bs_shift_t(start, bs);
    }
    nk_bs_clamp(bs, 0);
    bs->node = bs->node0;
    nk_set_bs_box(bs);
    if (bs->m == 1) {
        bs->ctype = 1;
    } else {
        const int kind = bs->m == 2 ? nk_srf_ana_kind(srf) : 0;
        // For these kinds a degree 2 side is marked as a circle without examining its points;
        // other curves are classified from the spline itself.
        if (kind >= 2 && kind <= 5)
            bs->ctype = NK_CIRCLE;
        else
            nk_set_bs_ctype(bs);
    }
    return bs;
}

NK_CURVE* nk_srf_side_crv(NK_SURFACE* srf, int side)
{
    return wrap(nk_srf_side_bs(srf, side));
}
