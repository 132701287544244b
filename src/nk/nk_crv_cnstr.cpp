// nk_crv_cnstr: the curve constructors of the construction interface:
// lines, arcs, circles, ellipse arcs, polylines and conics, any curve-like
// object as one spline, the pieces of a curve with gaps, and the two
// tangency solvers (the common tangent of two coplanar curves and the
// tangent points of a planar curve seen from a point).
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <vector>

// The public arc interface takes degrees, while nk_bs_arc_cen takes radians.
static const double deg_to_rad = 0.017453292519943295;

// The output pointer is tested and cleared before the other arguments, so a null argument or a
// failed build leaves the caller with null instead of a stale pointer. The other constructors here
// keep the same order.
int nk_line(const double* P0, const double* P1, NK_SPLINE** bs)
{
    if (!bs)
        return -1;
    *bs = nullptr;
    if (!P0 || !P1)
        return -2;
    if (!(*bs = nk_bs_line(P0, P1, 3)))
        return -3;
    return nk_api_check_out((void**)bs);
}

// P does two jobs: its distance from C is the radius, and it is handed on as the reference for the
// angles a0 and a1, given in degrees.
int nk_arc(const double* C, const double* P, const double* N, double a0, double a1,
           NK_SPLINE** bs)
{
    if (!bs)
        return -1;
    *bs = nullptr;
    if (!C || !P || !N)
        return -2;
    if (a0 == a1)
        return -3;
    const double R = nk_v_dist(P, C, 3);
    // Written as a negated comparison so that a NaN radius is refused along with zero.
    if (!(R > 0.0))
        return -4;
    // The angles are sorted, so their order does not choose a direction: 90 and 0 build the same
    // arc as 0 and 90.
    const double lo = a0 < a1 ? a0 : a1, hi = a0 < a1 ? a1 : a0;
    if (!(*bs = nk_bs_arc_cen(C, N, R, P, lo * deg_to_rad, hi * deg_to_rad, 3)))
        return -5;
    return nk_api_check_out((void**)bs);
}

int nk_circle(const double* C, double r, const double* N, NK_SPLINE** bs)
{
    if (!bs)
        return -1;
    *bs = nullptr;
    if (!C || !N || r == 0.0)
        return -2;
    // Negative radii, NaN and anything up to 1e-6 end here with -3; exact zero has already
    // returned -2.
    if (!(r > 1e-6))
        return -3;
    if (!(nk_v_len(N, 3) > 0.0))
        return -4;
    // The circle is built through three points in the frame made from N, at C + r*y, C + r*x and C
    // - r*x. With C at the origin and r = 2 they are (0,2), (2,0) and (-2,0) in x, y, which are
    // never collinear.
    double z[3], x[3], y[3], P0[3], P1[3], P2[3];
    nk_v_frame(N, z, x, y);
    nk_v_add_sc(C, r, y, P0, 3);
    nk_v_add_sc(C, r, x, P1, 3);
    nk_v_add_sc(C, -r, x, P2, 3);
    int code = 0;
    *bs = nk_bs_cir_3pt(P0, P1, P2, 3, &code);
    // A nonzero code counts as failure even if a spline came back. The null test below relies on
    // nk_bs_free clearing the pointer whose address it gets.
    if (*bs && code != 0)
        nk_bs_free(bs);
    if (!*bs)
        return -5;
    return nk_api_check_out((void**)bs);
}

// Parametric angle of Q on the ellipse about C with semi-axes a along X and
// b along Y, in [0, 2 pi).
static double ellipse_angle(const double* Q, const double* C, const double* X, const double* Y,
                            double a, double b)
{
    // For Q = C + a cos(th) X + b sin(th) Y both arguments equal a*b times the sine or cosine, so
    // no division is needed. With a = 2, b = 1 and Q at offset (1.414, 0.707) both are 1.414,
    // giving pi/4, although the polar angle is about 26.6 degrees.
    const double th = std::atan2(a * nk_v_difdot(Q, C, Y, 3), b * nk_v_difdot(Q, C, X, 3));
    return th < 0.0 ? th + 2.0 * M_PI : th;
}

// P1 and P2 give the semi-axes, S and E the start and end. S and E need not lie on the ellipse,
// since only their parametric angles are used. The arc runs from S in the sense that turns P1
// towards P2.
int nk_bs_ellipse(const double* C, const double* P1, const double* P2, const double* S,
                  const double* E, NK_SPLINE** bs)
{
    if (!bs)
        return -1;
    *bs = nullptr;
    if (!C || !P1 || !P2 || !S || !E)
        return -2;
    double X[3], Y[3], Z[3];
    nk_v_sub(P1, C, X, 3);
    nk_v_sub(P2, C, Y, 3);
    // Both lengths must be taken before Y is overwritten below, because b is the distance from C
    // to P2 itself, not its part across X.
    const double a = nk_v_len(X, 3), b = nk_v_len(Y, 3);
    nk_v_cross(X, Y, Z);
    // Replaces Y by the in-plane perpendicular of X on P2's side. X = (2,0,0) and Y = (1,1,0) give
    // Z = (0,0,2) and a new Y of (0,4,0), which the next test scales to unit length.
    nk_v_cross(Z, X, Y);
    if (!(a >= nk_tol.dist) || !(b >= nk_tol.dist) || !nk_v_unit(X, 3) || !nk_v_unit(Y, 3))
        return -3;
    const double th0 = ellipse_angle(S, C, X, Y, a, b);
    double th1 = ellipse_angle(E, C, X, Y, a, b);
    // Coinciding angles mean the full ellipse, not an empty arc. Otherwise the end is lifted past
    // the start: from 270 to 90 degrees becomes 270 to 450.
    if (std::fabs(th1 - th0) < 1e-6)
        th1 = th0 + 2.0 * M_PI;
    else if (th1 < th0)
        th1 += 2.0 * M_PI;
    // The unit circle's arc over the same angles, stretched by a along X and
    // b along Y: an affine image of a rational arc is exact, and the circle's
    // angle is the ellipse's parametric angle.
    const double o[2] = {0.0, 0.0}, ux[2] = {1.0, 0.0};
    NK_SPLINE* arc = nk_bs_arc_cen(o, nullptr, 1.0, ux, th0, th1, 2);
    if (!arc)
        return -3;
    NK_SPLINE* out = nk_bld_bs_like(arc, 3, nullptr, nullptr, 4, arc->rat, 0, 0.0);
    if (!out) {
        nk_bs_free(&arc);
        return -3;
    }
    NK_NODE* q = out->node0;
    for (NK_NODE* p = arc->node0; p && q; p = p->next, q = q->next) {
        if (!p->Pw || !q->Pw)
            continue;
        // C is added without a weight factor, which is right only while Pw holds coordinates not
        // multiplied by their weight; flatten relies on the same. The weight follows the
        // coordinates, so it moves from index 2 to index 3.
        nk_v_add_lin2(C, a * p->Pw[0], X, b * p->Pw[1], Y, q->Pw, 3);
        if (arc->rat)
            q->Pw[3] = p->Pw[2];
    }
    nk_bs_free(&arc);
    out->node = out->node0;
    nk_set_bs_box(out);
    nk_set_bs_form(out);
    *bs = out;
    return nk_api_check_out((void**)bs);
}

int nk_polyline(int n, const double* pts, NK_CURVE** crv)
{
    if (!crv)
        return -1;
    *crv = nullptr;
    if (n <= 0 || !pts)
        return -2;
    NK_CP_LIST* cpl = nullptr;
    if (nk_pts_to_cpl(3, n, pts, &cpl) != 0 || !cpl)
        return -3;
    nk_cpl_rem_dup(cpl);
    // Counted after duplicates are removed, so two identical points fail here although n was 2. A
    // single point also gets this far before it is refused.
    if (cpl->n < 2) {
        nk_free_cp_list(&cpl);
        return -4;
    }
    *crv = nk_crv_polyline(cpl);
    nk_free_cp_list(&cpl);
    if (!*crv)
        return -5;
    return nk_api_check_out((void**)crv);
}

int nk_bs_conic_w(const double* P0, const double* P1, const double* P2, double rho,
                  NK_SPLINE** bs)
{
    if (!bs)
        return -1;
    *bs = nullptr;
    if (!P0 || !P1 || !P2)
        return -2;
    // rho must lie strictly between 0 and 1. The two ends have separate codes, and NaN falls
    // through to -4.
    if (rho >= 1.0)
        return -3;
    if (!(rho > 0.0))
        return -4;
    if (!(*bs = nk_bs_conic_rho(P0, P1, P2, rho, 3)))
        return -5;
    return nk_api_check_out((void**)bs);
}

int nk_bs_conic_pt(const double* P0, const double* P1, const double* P2, const double* S,
                   NK_SPLINE** bs)
{
    if (!bs)
        return -1;
    *bs = nullptr;
    if (!P0 || !P1 || !P2 || !S)
        return -2;
    // The geometry of the four points is not screened beforehand, so any set the solver refuses
    // comes back as -3.
    if (!(*bs = nk_bs_conic_4pt(P0, P1, P2, S, 3)))
        return -3;
    return nk_api_check_out((void**)bs);
}

// Returns 0 for a spline that passed or was not checked, 1 for one kept with a warning, and a
// negative code with a null output otherwise.
int nk_ob_to_bs(void* ob, NK_SPLINE** bs)
{
    if (!bs)
        return -1;
    *bs = nullptr;
    if (!ob)
        return -2;
    NK_SPLINE* out = nullptr;
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
        out = nk_bs_copy((NK_SPLINE*)ob, nullptr, nullptr);
        break;
    case NK_CURVE_ID:
        out = nk_crv_to_bs((NK_CURVE*)ob);
        break;
    case NK_TEDGE_ID: {
        NK_TEDGE* te = (NK_TEDGE*)ob;
        NK_CURVE* edge = nk_te_edge(te);
        out = edge ? nk_crv_to_bs(edge) : nullptr;
        // The direction flag sits on the NK_TEDGE, which nk_crv_to_bs never sees, so the reversal
        // has to be applied to the converted spline.
        if (out && te->revedge == 1)
            nk_bs_rev(out);
        break;
    }
    default: {
        NK_CURVE* crv = nullptr;
        // The intermediate curve is only needed for the conversion and is freed straight after, so
        // the resulting spline must not depend on it.
        if (nk_ob_to_crv(ob, &crv) == 0 && crv)
            out = nk_crv_to_bs(crv);
        nk_free((void**)&crv);
        break;
    }
    }
    if (!out)
        return -3;
    // A spline that is only not tangent-continuous still serves: the
    // check's message 31 keeps it with a warning.
    if (nk_q_check_on()) {
        const int check = nk_check(out);
        if (check == 31) {
            *bs = out;
            return 1;
        }
        if (check != 0) {
            nk_free((void**)&out);
            return -99;
        }
    }
    *bs = out;
    return 0;
}

// The list is created before crv is examined, so returns of -2 and -3 still hand the caller an
// empty list to dispose of.
int nk_crv_split_gaps(NK_CURVE* crv, NK_LIST** list)
{
    if (!list)
        return -1;
    *list = (NK_LIST*)nk_new(NK_LIST_ID);
    if (!*list)
        return -1;
    if (!crv)
        return -2;
    if (nk_ob_rec(crv) != NK_CURVE_ID || crv->form != -1 || crv->nbs < 2 || !crv->bs0)
        return -3;
    double isect = 0.001;
    nk_get_isect_tol(&isect);
    const int dim = crv->dim;
    std::vector<double> S((size_t)dim), E((size_t)dim);
    // Each run of the ring ends after a spline whose own ends lie apart;
    // the run is handed out as a copy of its first spline.
    NK_SPLINE* first = crv->bs0;
    NK_SPLINE* bs = crv->bs0;
    for (int i = 0; i < crv->nbs; ++i, bs = bs->next) {
        // The last spline closes the final run without its ends being measured.
        bool ends = i == crv->nbs - 1;
        if (!ends) {
            nk_bs_end_pt(bs, 0, S.data());
            nk_bs_end_pt(bs, 1, E.data());
            ends = nk_v_dist_sq(S.data(), E.data(), dim) > isect;
        }
        if (!ends)
            continue;
        NK_SPLINE* copy = nk_bs_copy(first, nullptr, nullptr);
        NK_CURVE* piece = copy ? nk_bs_to_crv(copy) : nullptr;
        if (piece) {
            nk_set_crv_form(piece);
            nk_list_add(*list, piece, 1);
        }
        first = bs->next;
    }
    return 0;
}

// ---- common tangent line of two coplanar curves ------------------------------

struct TanLine {
    const double* N;  // plane normal (3-D curves)
    int dim;
    double ds, dt;    // the last Newton step
};

// u turned a quarter in the plane: u x N in 3-D, u x z in 2-D.
static void in_plane_perp(const double* u, const double* N, int dim, double* out)
{
    if (dim == 3) {
        nk_v_cross(u, N, out);
    } else {
        // The third component is cleared because tan_line_eval takes its dot products over three
        // components. (1,0) turns into (0,-1).
        out[0] = u[1];
        out[1] = -u[0];
        out[2] = 0.0;
    }
}

// Solves for two conditions: F1 is zero when the tangents are parallel, F2 when the line joining
// the points is parallel to B's tangent. It leaves the Newton step in TanLine for tan_line_step
// and the residual in rec->res.
static void tan_line_eval(NK_NEWTON2* rec)
{
    TanLine* tl = (TanLine*)rec->data;
    const int dim = tl->dim;
    // Zeroed so that a 2-D evaluation, which fills two components, still works with the
    // three-component vector calls.
    double A[3] = {0, 0, 0}, A1[3] = {0, 0, 0}, A2[3] = {0, 0, 0};
    double B[3] = {0, 0, 0}, B1[3] = {0, 0, 0}, B2[3] = {0, 0, 0};
    if (nk_eval_bs_span_d2(rec->tc[0], rec->crv[0]->bs, A, A1, A2) < 0 ||
        nk_eval_bs_span_d2(rec->tc[1], rec->crv[1]->bs, B, B1, B2) < 0) {
        rec->error = 1;
        return;
    }
    double g[3], B1xN[3], A1xN[3], gxN[3];
    nk_v_sub(A, B, g, 3);
    in_plane_perp(B1, tl->N, dim, B1xN);
    in_plane_perp(A1, tl->N, dim, A1xN);
    in_plane_perp(g, tl->N, dim, gxN);
    const double F1 = nk_v_dot(A1, B1xN, 3), F2 = nk_v_dot(B1, gxN, 3);
    const double g2 = nk_v_dot(g, g, 3), a2 = nk_v_dot(A1, A1, 3), b2 = nk_v_dot(B1, B1, 3);
    double x[2] = {0.0, 0.0};
    // The product test refuses coincident points and vanishing tangents, which would divide by
    // zero in the residual. The signs of the system are flipped so the solution is the step
    // itself; F1 serves again in the second row because the derivative of F2 along A is -F1.
    if (!(g2 * a2 * b2 > 0.0) ||
        !nk_slv_2x2(x, -nk_v_dot(A2, B1xN, 3), nk_v_dot(B2, A1xN, 3), F1, F1,
                    -nk_v_dot(B2, gxN, 3), F2)) {
        rec->error = 1;
        return;
    }
    tl->ds = x[0];
    tl->dt = x[1];
    // The length of N cancels out of the step but enters the residual squared, so the scaling
    // below assumes a unit normal.
    const double sa = nk_v_dot(A1, gxN, 3);
    // Squared sines of the angles between the connecting line and the two
    // tangents, scaled so that 1 means about 2^-13 radians.
    rec->res = 67108864.0 * (sa * sa / a2 + F2 * F2 / b2) / g2;
}

static void tan_line_step(NK_NEWTON2* rec)
{
    const TanLine* tl = (const TanLine*)rec->data;
    rec->pc[0] = rec->tc[0] + tl->ds;
    rec->pc[1] = rec->tc[1] + tl->dt;
}

// tA and tB carry the starting guesses in and the solution out, and stay unchanged unless 0 is
// returned; 1 means the solver did not succeed. PA and PB need room for three values even for 2-D
// curves. That the curves are coplanar is not checked.
int nk_crv_tan_line2(NK_CURVE* crvA, double* tA, NK_CURVE* crvB, double* tB, const double* N,
                     double* PA, double* PB)
{
    if (!crvA || !crvB || !tA || !tB || !PA || !PB || crvA->dim != crvB->dim ||
        (crvA->dim != 2 && crvA->dim != 3) || (crvA->dim == 3 && !N))
        return -1;
    NK_CURVE* crv[2] = {crvA, crvB};
    double t[2] = {*tA, *tB}, p[2] = {*tA, *tB};
    // Must precede the solve: the evaluator reads each curve's current spline, crv->bs, and not
    // the curve as a whole.
    if (nk_crv_locate(crvA, &t[0]) < 0 || nk_crv_locate(crvB, &t[1]) < 0)
        return -1;
    int32_t closed[2] = {crvA->form, crvB->form};
    TanLine tl = {N, crvA->dim, 0.0, 0.0};
    NK_NEWTON2 rec = {};
    rec.nc = 2;
    rec.crv = crv;
    rec.crv_closed = closed;
    rec.tc = t;
    rec.pc = p;
    rec.step = tan_line_step;
    rec.eval = tan_line_eval;
    rec.data = &tl;
    rec.iters = 20;
    rec.conv = 2;
    if (nk_newton2_solve(&rec) != 0)
        return 1;
    *tA = t[0];
    *tB = t[1];
    PA[2] = PB[2] = 0.0;
    nk_eval_bs_span_pt(t[0], crvA->bs, PA);
    nk_eval_bs_span_pt(t[1], crvB->bs, PB);
    return 0;
}

// ---- tangent points of a planar curve seen from a point ------------------------

namespace {
struct TanOut {
    NK_TAN_FROM_PT* rec;
    int n = 0;
    bool full() const { return n >= rec->max; }
    void add(double t, int code)
    {
        // Entries beyond max are dropped silently, which keeps writes inside the caller's ts and
        // codes arrays.
        if (full())
            return;
        rec->ts[n] = t;
        rec->codes[n] = code;
        ++n;
    }
    bool last_near(double t, double tol) const
    {
        // Looking at the last entry is enough because spans are visited in increasing parameter
        // order, so only the previous span can have recorded the shared knot.
        return n > 0 && std::fabs(rec->ts[n - 1] - t) <= tol;
    }
};
}  // namespace

// A 2-D copy of a planar 3-D curve in the frame (x, y) about P.
static NK_CURVE* flatten(NK_CURVE* crv, const double* P, const double* x, const double* y)
{
    NK_CURVE* out = nk_bld_crv(2);
    if (!out)
        return nullptr;
    NK_SPLINE* bs = crv->bs0;
    for (int i = 0; i < crv->nbs && bs; ++i, bs = bs->next) {
        NK_SPLINE* f = nk_bld_bs_like(bs, 2, nullptr, nullptr, bs->ctype, bs->rat, bs->form, 0.0);
        if (!f) {
            nk_free((void**)&out);
            return nullptr;
        }
        NK_NODE* q = f->node0;
        for (NK_NODE* p = bs->node0; p && q; p = p->next, q = q->next) {
            if (!p->Pw || !q->Pw)
                continue;
            double D[3];
            nk_v_sub(p->Pw, P, D, 3);
            // Coordinates are taken relative to P, which therefore becomes the origin, and any
            // component along the normal is dropped.
            q->Pw[0] = nk_v_dot(D, x, 3);
            q->Pw[1] = nk_v_dot(D, y, 3);
            if (bs->rat)
                q->Pw[2] = p->Pw[3];
        }
        f->node = f->node0;
        nk_crv_add_bs(out, f);
    }
    out->form = crv->form;
    return out;
}

// Codes: 0 is a tangency inside a span or on both sides of a knot, 1 and -1 one found at a span's
// start or end, 2 and -2 the start and end of a run lying on a tangent line, 3 a run starting at a
// recorded tangency, -3 a run ending where the next span has a tangency. Unusable arguments return
// count 0 with err 0.
void nk_crv_tan_from_pt(NK_TAN_FROM_PT rec)
{
    int e = 0, n0 = 0;
    int* err = rec.err ? rec.err : &e;
    int* count = rec.count ? rec.count : &n0;
    *err = 0;
    *count = 0;
    NK_CURVE* crv = rec.crv;
    if (!crv || !rec.P || !crv->bs0 || (crv->dim != 2 && crv->dim != 3) || rec.max <= 0 ||
        !rec.ts || !rec.codes)
        return;
    NK_CURVE* work = crv;
    double P2[2] = {rec.P[0], rec.P[1]};
    if (crv->dim == 3) {
        double N[3], z[3], x[3], y[3];
        if (rec.normal)
            nk_v_copy(rec.normal, N, 3);
        else if (nk_crv_plane_nrm(crv, N) == 0) {
            *err = 1;
            return;
        }
        nk_v_frame(N, z, x, y);
        // Roots found on the flat copy are reported as parameters of crv, so the copy has to keep
        // the original parametrization.
        if (!(work = flatten(crv, rec.P, x, y))) {
            *err = 4;
            return;
        }
        P2[0] = P2[1] = 0.0;
    }
    double dom[2] = {0.0, 0.0};
    nk_crv_domain(work, dom);
    // Clipping to the domain may leave t1 below t0; every later step is then skipped and the
    // result is empty, without an error.
    const double t0 = std::max(rec.t0, dom[0]), t1 = std::min(rec.t1, dom[1]);
    TanOut out{&rec};
    double ts = t0;
    if (t1 >= t0 && nk_crv_locate(work, &ts) < 0)
        *err = 2;
    const int bez_err = crv->dim == 2 ? 3 : 4;
    NK_SPLINE* bs = work->bs0;
    for (int i = 0; t1 >= t0 && !*err && i < work->nbs && bs && !out.full(); ++i, bs = bs->next) {
        for (NK_NODE* nd = bs->node0; nd && nd != bs->noden && !out.full(); nd = nd->next) {
            // t is a pointer, so this skips spans whose two nodes share one stored knot.
            if (!nd->t || !nd->next || !nd->next->t || nd->t == nd->next->t)
                continue;
            const double a = std::max(*nd->t, t0), b = std::min(*nd->next->t, t1);
            // Drops a span that the limit t1 cuts down to its starting point. With knots 0, 1, 2
            // and t1 = 1, span 1 to 2 shrinks to a point, and span 0 to 1 already covers it.
            if (!(b >= a) || (b == a && *nd->next->t > t1))
                continue;
            // Selects the span that nk_bs_get_bez extracts. For a 2-D curve this moves the current
            // node of the caller's own spline.
            bs->node = nd;
            NK_SPLINE* pw = nk_bs_get_bez(bs, nullptr);
            // The break leaves only the node loop; the err test in the outer loop ends the walk.
            // Tangencies found before the failure are still counted.
            if (!pw) {
                *err = bez_err;
                break;
            }
            nk_bs_bez_to_pow(pw);
            // nk_pow_tan_roots is given no capacity, so the buffer must be large enough
            // beforehand.
            std::vector<double> roots((size_t)(8 * (bs->m + 2) + 8));
            const double range[2] = {a, b};
            const int nr = nk_pow_tan_roots(P2, pw, range, roots.data());
            nk_bs_bez_free(&pw);
            // Relative to the size of the parameters, with an absolute part so that it does not
            // vanish near zero.
            const double tol = (std::fabs(a) + std::fabs(b)) * nk_tol.eps10 + 1e-10;
            if (nr < 0) {
                // The whole span lies on a tangent line through P: a run.
                if (out.last_near(a, tol)) {
                    // Joins runs across a knot. If spans 0 to 1 and 1 to 2 both lie on the line,
                    // the -2 at 1 is removed and the result is 2 at 0 and -2 at 2. Any other entry
                    // at the knot becomes the start of the run, with code 3.
                    int& last = rec.codes[out.n - 1];
                    if (last == -2) {
                        --out.n;  // the run goes on
                    } else {
                        rec.ts[out.n - 1] = a;
                        last = 3;
                    }
                } else {
                    out.add(a, 2);
                }
                out.add(b, -2);
                continue;
            }
            for (int k = 0; k < nr && !out.full(); ++k) {
                const double r = roots[(size_t)k];
                // The tests on the first and last root rely on roots in ascending order. A root at
                // a knot already recorded by the previous span changes that entry instead of
                // adding another: -1 at the end of one span and a root at the start of the next
                // become a single 0.
                if (k == 0 && std::fabs(r - a) <= tol) {
                    if (out.last_near(a, tol)) {
                        int& last = rec.codes[out.n - 1];
                        last = last == -2 ? -3 : 0;
                    } else {
                        out.add(a, 1);
                    }
                } else if (k == nr - 1 && std::fabs(r - b) <= tol) {
                    // Stores b rather than the root, so the next span finds the entry at its own
                    // start.
                    out.add(b, -1);
                } else {
                    out.add(r, 0);
                }
            }
        }
    }
    *count = out.n;
    if (work != crv)
        nk_free((void**)&work);
}

// Variant that discards the codes and can also return the points. points needs room for max times
// crv->dim values.
void nk_crv_tan_from_pt(NK_CURVE* crv, const double* P, const double* normal, double t0,
                        double t1, int max, double* ts, double* points, int* count, int* err)
{
    int e = 0, n = 0;
    std::vector<int> codes((size_t)std::max(max, 0));
    nk_crv_tan_from_pt(NK_TAN_FROM_PT{crv, P, normal, t0, t1, max, ts, codes.data(), &n,
                                      err ? err : &e});
    if (count)
        *count = n;
    // Evaluated on the original curve, not the flat copy, so 3-D curves give 3-D points, packed
    // without gaps: the third starts at index 6. A null crv leaves n at 0 and is not dereferenced
    // here.
    for (int i = 0; points && i < n; ++i)
        nk_eval_crv_pt(ts[i], crv, points + (size_t)i * crv->dim);
}
