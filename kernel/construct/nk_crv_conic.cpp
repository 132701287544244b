// nk_crv_conic: conic arcs as one-span rational quadratic splines: from
// three control points and a middle weight, through a fourth point, or by
// the shoulder value rho.
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_span_patch.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Builds conic arcs as quadratic splines of one span, and longer ellipse arcs as up to four such
// spans joined. The one-span builders end in nk_bs_conic, which takes the control triangle P0, S,
// P2 and a middle weight between end weights of 1. The four-point and rho builders only work out
// that weight; an ellipse piece finds S from its end tangents and gives the four-point builder a
// point halfway along. Pieces of tiny sweep are cut from a wider one, so those two functions call
// each other. Null means that no spline was made.
NK_SPLINE* nk_bs_conic(const double* P0, const double* S, const double* P2, double w,
                       const double* t0, const double* t1, int dim, int ctype)
{
    if (!P0 || !S || !P2 || (dim != 2 && dim != 3) || !(w > 0.0) || !std::isfinite(w))
        return nullptr;
    // The kind follows the conic analysis of a span: with end weights 1 its
    // o = 1 / w^2 - 1, a parabola within 1e-12. A fitted parabola's weight
    // carries the rounding of its construction (some 1e-14), which a test
    // at the machine epsilon would call an ellipse or a hyperbola; its
    // weight is made exactly 1.
    if (ctype < 0) {
        // Example: w = 0.5 gives o = 3 and kind 4, an ellipse; w = 2 gives o = -0.75 and kind 5, a
        // hyperbola.
        const double o = 1.0 / (w * w) - 1.0;
        ctype = o < -1e-12 ? 5 : (o <= 1e-12 ? 2 : 4);
        if (ctype == 2)
            w = 1.0;
    }
    const double a = t0 ? *t0 : 0.0;
    const double b = t1 ? *t1 : a + nk_conic_len2(P0, S, P2, w, dim);
    // Written as a negation so that a NaN bound fails along with an empty or reversed domain.
    if (!(b > a))
        return nullptr;
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, ctype, 2, 1, 1, 0, 0);
    if (!bs)
        return nullptr;
    nk_set_node_first(bs, a, P0, 1.0);
    nk_set_node_next(bs, &b, S, w);
    nk_set_node_next(bs, nullptr, P2, 1.0);
    bs->node = bs->node0;
    if (!bs->node0->t || !bs->noden->t) {
        nk_bs_free(&bs);
        return nullptr;
    }
    nk_set_bs_box(bs);
    return bs;
}

// Unit normal of the triangle P0 S P2 (3-D, or the z axis in 2-D): 0 when
// the points are collinear.
static int tri_normal(const double* P0, const double* S, const double* P2, int dim, double* N)
{
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    for (int k = 0; k < dim; ++k) {
        a[k] = S[k] - P0[k];
        b[k] = P2[k] - P0[k];
    }
    nk_v_cross(a, b, N);
    return nk_v_unit(N, 3) && nk_v_len(N, 3) > 0.0 ? 1 : 0;
}

NK_SPLINE* nk_bs_conic_4pt(const double* P0, const double* S, const double* P2, const double* M,
                           int dim)
{
    if (!P0 || !S || !P2 || !M || (dim != 2 && dim != 3))
        return nullptr;
    double N[3];
    if (!tri_normal(P0, S, P2, dim, N))
        return nullptr;
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0}, c[3] = {0, 0, 0}, X[3];
    for (int k = 0; k < dim; ++k) {
        a[k] = P2[k] - M[k];
        b[k] = S[k] - M[k];
        c[k] = P0[k] - M[k];
    }
    // These are twice the areas of the triangles M forms with the sides P2 S, S P0 and P0 P2, in
    // proportion to M's barycentric coordinates at P0, P2 and S. On the conic those run as
    // (1-t)^2, t^2 and 2w t(1-t), hence w = q3 / (2 sqrt(q1 q2)). Example: P0 (0,0), S (1,2), P2
    // (2,0), M (1,1) give q1 = q2 = 1, q3 = 2 and w = 1.
    const double q1 = std::fabs(nk_v_dot(N, nk_v_cross(a, b, X), 3));
    const double q2 = std::fabs(nk_v_dot(N, nk_v_cross(b, c, X), 3));
    const double q3 = std::fabs(nk_v_dot(N, nk_v_cross(c, a, X), 3));
    // If one area is below a thousandth of the sum, the quotient is poorly determined and w stays
    // 1. The test h > 0 covers three zero areas.
    const double h = 0.001 * (q1 + q2 + q3);
    double w = 1.0;
    if (q1 >= h && q2 >= h && q3 >= h && h > 0.0)
        w = q3 / (2.0 * std::sqrt(q1 * q2));
    // Within the tolerance of 1 the arc is a parabola, exactly.
    if (std::fabs(w - 1.0) <= nk_tol.eps10)
        w = 1.0;
    return nk_bs_conic(P0, S, P2, w, nullptr, nullptr, dim, -1);
}

NK_SPLINE* nk_bs_conic_rho(const double* P0, const double* S, const double* P2, double rho,
                           int dim)
{
    if (!(rho > 0.0 && rho < 1.0))
        return nullptr;
    const double e = nk_tol.eps10;
    int ctype = 2;
    if (rho < 0.5 - e)
        ctype = 4;
    else if (rho > 0.5 + e)
        ctype = 5;
    else
        rho = 0.5;
    // rho = 0.25 gives w = 1/3 and rho = 0.6 gives w = 1.5. The kind is passed along, so
    // nk_bs_conic does not judge it again from the rounded weight.
    return nk_bs_conic(P0, S, P2, rho / (1.0 - rho), nullptr, nullptr, dim, ctype);
}

namespace {

// E(th) = C + cos th A + sin th B and its tangent -sin th A + cos th B.
void ellipse_pt(const double* C, const double* A, const double* B, double th, int dim, double* E,
                double* T)
{
    const double c = std::cos(th), s = std::sin(th);
    for (int k = 0; k < dim; ++k) {
        E[k] = C[k] + c * A[k] + s * B[k];
        if (T)
            T[k] = -s * A[k] + c * B[k];
    }
}

}  // namespace

NK_SPLINE* nk_bs_ellipse_piece(const double* C, const double* A, const double* B, double th0,
                               double th1, int dim, int* code)
{
    if (!C || !A || !B || (dim != 2 && dim != 3))
        return nullptr;
    // Over a short sweep the end tangents are nearly parallel and fix the apex badly.
    // nk_bs_ellipse_small calls back with more than 1 radian of sweep unless the ends nearly
    // coincide, so the two do not recurse further.
    if (std::fabs(th1 - th0) <= 0.05)
        return nk_bs_ellipse_small(C, A, B, th0, th1, dim, code);
    double E0[3] = {0, 0, 0}, E1[3] = {0, 0, 0}, T0[3] = {0, 0, 0}, T1[3] = {0, 0, 0};
    double M[3] = {0, 0, 0}, S[3] = {0, 0, 0}, X1[3], X2[3], dist = 0.0;
    ellipse_pt(C, A, B, th0, dim, E0, T0);
    ellipse_pt(C, A, B, th1, dim, E1, T1);
    ellipse_pt(C, A, B, (th0 + th1) / 2, dim, M, nullptr);
    if (!nk_v_unit(T0, dim) || !nk_v_unit(T1, dim))
        return nullptr;
    // In 3-D, rounding can leave the two tangent lines slightly apart, so S is the midpoint of
    // their closest points. The sweep has to stay below half a turn.
    if (nk_line_line_cp(E0, T0, E1, T1, &dist, X1, X2, dim) != 0)
        return nullptr;  // parallel tangents: no apex
    nk_v_mid(X1, X2, S, dim);
    return nk_bs_conic_4pt(E0, S, E1, M, dim);
}

NK_SPLINE* nk_bs_ellipse_small(const double* C, const double* A, const double* B, double th0,
                               double th1, int dim, int* code)
{
    if (!C || !A || !B || (dim != 2 && dim != 3))
        return nullptr;
    double E0[3] = {0, 0, 0}, E1[3] = {0, 0, 0}, M[3] = {0, 0, 0};
    ellipse_pt(C, A, B, th0, dim, E0, nullptr);
    ellipse_pt(C, A, B, th1, dim, E1, nullptr);
    if (nk_v_dist(E0, E1, dim) <= 1e-6) {
        nk_v_mid(E0, E1, M, dim);
        return nk_bs_conic(E0, M, E1, 1.0, nullptr, nullptr, dim, -1);
    }
    // Cut from a conic over a wider sweep, so that its weights are exact.
    const double lo = std::min(th0, th1) - 0.5, hi = std::max(th0, th1) + 0.5;
    // The wide conic must run in the same sense as th0 to th1, or E0 would come after E1 and the
    // test t1 > t0 would fail.
    NK_SPLINE* bs = th0 <= th1 ? nk_bs_ellipse_piece(C, A, B, lo, hi, dim, code)
                               : nk_bs_ellipse_piece(C, A, B, hi, lo, dim, code);
    if (!bs)
        return nullptr;
    NK_PT_CRV_REC r0{}, r1{};
    const bool found = nk_pt_bs_ep(E0, bs, 1e-7, &r0) == 1 && nk_pt_bs_ep(E1, bs, 1e-7, &r1) == 1;
    const double t0 = r0.near_hit ? r0.t_near : r0.t_end;
    const double t1 = r1.near_hit ? r1.t_near : r1.t_end;
    if (!found || !(t1 > t0)) {
        nk_bs_free(&bs);
        if (code)
            *code = 1;
        return nullptr;
    }
    nk_bez_set_end(bs, t1);
    nk_bez_set_start(bs, t0);
    // Trimming a rational span generally leaves end weights other than 1. They go back to 1 first,
    // so that the middle weight alone tells whether the piece is a parabola.
    nk_bs_conic_wnorm(bs);
    if (bs->node0->next && bs->node0->next->Pw && bs->node0->next->Pw[dim] == 1.0)
        bs->ctype = 2;
    nk_set_bs_box(bs);
    return bs;
}

NK_SPLINE* nk_bs_ellipse_arc(const double* C, const double* A, const double* B, double th0,
                             double th1, int dim, int* code)
{
    int c = 0;
    int* cp = code ? code : &c;
    *cp = 0;
    if (!C || !A || !B || (dim != 2 && dim != 3) || !std::isfinite(th0) || !std::isfinite(th1))
        return nullptr;
    const double sweep = std::fabs(th1 - th0);
    if (sweep <= 1e-10)
        return nullptr;
    const double pi = 3.14159265358979323846;
    double cuts[5] = {th0, th1, 0, 0, 0};
    int pieces = 1;
    // A piece covers at most a quarter turn, with 1e-10 of slack against rounding. From 0, a sweep
    // of 2 is cut at 1 and a sweep of 4 at 4/3 and 8/3; anything above a full turn is clipped to
    // one.
    if (sweep <= pi / 2 + 1e-10) {
        pieces = 1;
    } else if (sweep <= pi + 1e-10) {
        pieces = 2;
        cuts[1] = (th0 + th1) / 2;
    } else if (sweep <= 3 * pi / 2 + 1e-10) {
        pieces = 3;
        cuts[1] = (2 * th0 + th1) / 3;
        cuts[2] = (th0 + 2 * th1) / 3;
    } else {
        pieces = 4;
        if (sweep > 2 * pi)
            th1 = th1 > th0 ? th0 + 2 * pi : th0 - 2 * pi;
        for (int k = 1; k < 4; ++k)
            cuts[k] = th0 + k * (th1 - th0) / 4;
    }
    cuts[pieces] = th1;
    NK_SPLINE* res = nullptr;
    for (int k = 0; k < pieces; ++k) {
        int pc = 0;
        NK_SPLINE* bs = nk_bs_ellipse_piece(C, A, B, cuts[k], cuts[k + 1], dim, &pc);
        if (pc || !bs)
            *cp = 1;
        if (!bs)
            continue;
        if (!res) {
            // A join uses the piece up and clears bs, so a bs still set was refused and is freed
            // here. Callers should read the code even when they get a spline.
            res = bs;
        } else if (nk_bs_join(res, &bs), bs) {
            nk_bs_free(&bs);
            *cp = 1;
        }
    }
    // nk_bs_join marks meeting ends as form 1. The full ellipse gets form 2, for which
    // nk_bs_split_at wraps parameters by the period.
    if (res && res->form == 1)
        res->form = 2;
    if (res)
        nk_set_bs_box(res);
    return res;
}

NK_SPLINE* nk_bs_ellipse_2pt(const double* C, const double* X, double a, const double* Y,
                             double b, const double* Ps, const double* Pe, int dim, int* code)
{
    if (!C || !X || !Y || !Ps || !Pe || (dim != 2 && dim != 3))
        return nullptr;
    const double pi = 3.14159265358979323846;
    auto angle = [&](const double* Q) {
        double D[3] = {0, 0, 0};
        for (int k = 0; k < dim; ++k)
            D[k] = Q[k] - C[k];
        // This is the ellipse's parameter angle, not the polar one. For perpendicular unit axes
        // with a = 2 and b = 1, the offset (1.414, 0.707) gives 45 degrees, where the polar angle
        // is 26.6. Multiplying crosswise by a and b avoids a division.
        double th = std::atan2(nk_v_dot(D, Y, dim) * a, nk_v_dot(D, X, dim) * b);
        if (th < 0.0)
            th += 2 * pi;
        return th;
    };
    const double th0 = angle(Ps);
    double th1 = angle(Pe);
    if (std::fabs(th1 - th0) < 1e-6)
        th1 = th0 + 2 * pi;
    double A[3] = {0, 0, 0}, B[3] = {0, 0, 0};
    for (int k = 0; k < dim; ++k) {
        A[k] = a * X[k];
        B[k] = b * Y[k];
    }
    return nk_bs_ellipse_arc(C, A, B, th0, th1, dim, code);
}

// Brings the weights to the form 1, w, 1: 4, 6, 1 become 1, 3, 1. The shape stays, but points
// inside the span move to other parameters. Only rat 1 qualifies, since its coordinates are stored
// free of the weight and need no change.
void nk_bs_conic_wnorm(NK_SPLINE* bs)
{
    if (!bs || bs->rat != 1 || bs->m != 2 || !bs->node0)
        return;
    NK_NODE* p0 = bs->node0;
    NK_NODE* p1 = p0->next;
    NK_NODE* p2 = p1 ? p1->next : nullptr;
    if (!p2 || !p0->Pw || !p1->Pw || !p2->Pw || (p2->next && p2->next->Pw))
        return;  // not a one-span conic
    const int d = bs->dim;
    const double w0 = p0->Pw[d], w2 = p2->Pw[d];
    if ((w0 == 1.0 && w2 == 1.0) || !(w0 * w2 > 0.0))
        return;
    p1->Pw[d] /= std::sqrt(w0 * w2);
    p0->Pw[d] = 1.0;
    p2->Pw[d] = 1.0;
    nk_sub_free_all(&bs->sub);
}

int nk_bs_tan_apex(NK_SPLINE* bs, double* P)
{
    if (!bs || !P || !bs->node0 || !bs->node0->Pw)
        return 0;
    const int d = bs->dim;
    std::vector<const double*> cp;
    for (NK_NODE* p = bs->node0; p && p->Pw; p = p->next)
        cp.push_back(p->Pw);
    if (cp.size() < 2)
        return 0;
    // For a single quadratic span the middle control point already is the meeting point of the end
    // tangents.
    if (bs->n == 1 && cp.size() == 3) {
        nk_v_copy(cp[1], P, d);
        return 1;
    }
    // The tangent lines at both ends: along the first leg, and back along
    // the last one.
    double U[NK_MAX_DIM], V[NK_MAX_DIM];
    const double* Q0 = cp[0];
    const double* Qn = cp.back();
    nk_v_sub(cp[1], Q0, U, d);
    nk_v_sub(cp[cp.size() - 2], Qn, V, d);
    if (!nk_v_unit(U, d) || !nk_v_unit(V, d))
        return 0;
    return nk_line_line_pt(Q0, U, Qn, V, P, d);
}
