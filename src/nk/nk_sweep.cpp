// nk_sweep: surfaces that carry shape curves along one or two rails. Each
// piece between two consecutive shapes starts as the Coons patch of its
// four boundary curves and is then fitted by constrained least squares to
// the shape moved, turned and scaled along the rails, blending from the
// first shape to the second; the pieces are joined along the rails. u runs
// along the rails, v along the shapes.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Spline end points.
void ends(NK_SPLINE* bs, double* A, double* B)
{
    double d[2];
    nk_domain(bs, d);
    nk_eval1_0(d[0], bs, A);
    nk_eval1_0(d[1], bs, B);
}

// Closure is judged by the position of the two end points alone, within 1e-6; tangents are not
// compared, so a loop with a corner at its seam still counts as closed.
bool closed_bs(NK_SPLINE* bs)
{
    double A[3], B[3];
    ends(bs, A, B);
    return nk_q_pt_eq_eps(A, B, 1e-6, 3) != 0;
}

// A spline copy of any curve-like object on [0, 1]; NULL when it is none.
NK_SPLINE* spline01(void* ob)
{
    NK_SPLINE* bs = nullptr;
    // A failed conversion may still have set bs, so it is freed on this path. On success the
    // caller owns the spline.
    if (!ob || nk_ob_to_bs(ob, &bs) < 0 || !bs || bs->dim != 3) {
        nk_bs_free(&bs);
        return nullptr;
    }
    nk_bs_norm01(bs);
    return bs;
}

void reverse01(NK_SPLINE* bs)
{
    nk_bs_rev(bs);
    nk_bs_norm01(bs);
}

// Returns false and leaves v untouched when its length is not above nk_tol.eps. The negated
// comparison also rejects a NaN length, so callers can use the result as their test for a
// degenerate direction.
bool unit(double* v)
{
    const double l = nk_v_len(v, 3);
    if (!(l > nk_tol.eps))
        return false;
    nk_v_scale(1.0 / l, v, v, 3);
    return true;
}

// Completes the 4 x 4 row-major matrix whose 3 x 3 block is set: the
// translation that takes the point `from` to `to`, and the last row.
void set_move(double* M, const double* from, const double* to)
{
    for (int i = 0; i < 3; ++i) {
        // Solving block * from + t = to for t gives t = to - block * from, so the 3 x 3 block must
        // be filled in before this is called.
        double t = to[i];
        for (int j = 0; j < 3; ++j)
            t -= M[4 * i + j] * from[j];
        M[4 * i + 3] = t;
    }
    M[12] = M[13] = M[14] = 0;
    M[15] = 1;
}

// The 4 x 4 row-major matrix of the rotation by angle about the axis c
// through P, from a towards b.
void rotation(const double* P, const double* a, const double* b, const double* c, double angle,
              double* M)
{
    // Along c the matrix is the identity, and in the plane of a and b it turns: a goes to co * a +
    // si * b, so a quarter turn takes a to b. This holds only when a, b and c are orthonormal,
    // which is not checked here.
    const double co = std::cos(angle), si = std::sin(angle);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            M[4 * i + j] = c[i] * c[j] + co * (a[i] * a[j] + b[i] * b[j]) +
                           si * (b[i] * a[j] - a[i] * b[j]);
    // Taking P to itself gives the translation that keeps the axis point fixed.
    set_move(M, P, P);
}

// Turns ob about P so that the direction d1 becomes d2 (both from P).
void turn_onto(void* ob, const double* P, const double* d1, const double* d2)
{
    double a[3] = {d1[0], d1[1], d1[2]}, e[3] = {d2[0], d2[1], d2[2]}, c[3], b[3];
    if (!unit(a) || !unit(e) || nk_q_v_par_ang(a, e, 3) != 0)
        return;
    // The rotation axis is the normal of the plane of both directions. When the cross product is
    // too short there is no such axis, and ob stays as it is.
    nk_v_cross(a, e, c);
    if (!unit(c))
        return;
    // b lies in the plane of a and e, at right angles to a and on the side of e. The dot products
    // of e with b and a are then the sine and cosine of the turn, so atan2 yields an angle between
    // 0 and pi.
    nk_v_cross(c, a, b);
    nk_ob_rotate_axis(ob, P, a, b, c, std::atan2(nk_v_dot(e, b, 3), nk_v_dot(e, a, 3)));
}

void scale_about(void* ob, const double* P, double k)
{
    // Each point x goes to k * x + (1 - k) * P, which leaves P in place. With k = 2 and P = (1, 0,
    // 0), the point (2, 0, 0) goes to (3, 0, 0), twice as far from P.
    const double M[16] = {k, 0, 0, (1 - k) * P[0], 0, k, 0, (1 - k) * P[1],
                          0, 0, k, (1 - k) * P[2], 0, 0, 0, 1};
    nk_xform4(ob, M);
}

// A moving frame on the rails: an origin, three orthonormal axes and a size. With two rails scale
// is the distance between them, with one rail it is 1, so quotients of two scales tell how much a
// shape must grow.
struct Frame {
    double O[3], side[3], tan[3], up[3], scale;
};

// Both rails are read at the same u, so they must already share the domain [0, 1] and correspond
// in parameter. N is needed only when r2 is null.
int frame_at(NK_SPLINE* r1, NK_SPLINE* r2, const double* N, double u, Frame* f)
{
    return nk_sweep_frame(r1, u, r2, u, N, &f->scale, f->O, f->side, f->tan, f->up);
}

// A copy of shape transformed from frame a onto frame b with the ratio k.
NK_SPLINE* carried(NK_SPLINE* shape, const Frame& a, const Frame& b, double k)
{
    // The original shape stays unchanged and the caller frees the copy. If the rails are 2 apart
    // at frame a and 3 apart at frame b, callers pass k = 1.5.
    NK_SPLINE* c = nk_bs_copy(shape, nullptr, nullptr);
    double M[16];
    if (c && nk_sweep_xform(a.O, a.side, a.tan, a.up, b.O, b.side, b.tan, b.up, k, M) == 0)
        nk_xform4(c, M);
    return c;
}

// The distinct knots of a spline's domain.
std::vector<double> breaks(NK_SPLINE* bs)
{
    // n spans have n + 1 bounding knots. On failure the vector is empty, so loops over i + 1 <
    // size() simply do nothing.
    const int n = nk_nspans1(bs);
    std::vector<double> t(n > 0 ? n + 1 : 0);
    if (n > 0 && nk_spans1(bs, t.data()) < 0)
        t.clear();
    return t;
}

// Fits the surface's inner control points to the shapes carried along the
// rails (see nk_srf_sweep_seg); -1 when a frame fails.
int fit_piece(NK_SURFACE* srf, NK_SPLINE* r1, NK_SPLINE* r2, const double* N, NK_SPLINE* s1,
              NK_SPLINE* s2)
{
    Frame f0, f1;
    if (frame_at(r1, r2, N, 0, &f0) != 0 || frame_at(r1, r2, N, 1, &f1) != 0)
        return -1;
    int err = 0;
    // A system that can't be set up is no error for the sweep: returning 0 keeps the Coons patch
    // as it stands. Only a failed frame or shape copy gives -1.
    NK_LSQ* sys = nk_lsq_new1(srf, 1, &err);
    if (!sys || err) {
        nk_lsq_free(&sys, &err);
        return 0;
    }
    // The border is held, so the patch keeps its boundary curves, and neighbouring pieces still
    // meet along their common shape.
    nk_lsq_fix_border(sys, 0, 1, 1, 1, 1, &err);
    if (err || nk_lsq_begin(sys, &err) != 0) {
        nk_lsq_free(&sys, &err);
        return 0;
    }
    int nu = 0, nv = 0;
    nk_nspans2(srf, &nu, &nv);
    std::vector<double> us(nu + 1), vs(nv + 1);
    nk_spans2(srf, us.data(), vs.data());
    int rc = 0;
    for (int i = 0; i < nu && rc == 0; ++i)
        for (int k = 0; k <= srf->mu && rc == 0; ++k) {
            // Each u span gets mu + 1 evenly spaced samples, starting at its lower knot. For mu =
            // 3 they lie at 0, 1/4, 1/2 and 3/4 of the span; the end of the span is the first
            // sample of the next one.
            const double u = us[i] + k * (us[i + 1] - us[i]) / (srf->mu + 1);
            // u = 0 is the first shape itself, which lies on the fixed border. The samples never
            // reach u = 1 either, since k / (mu + 1) stays below 1.
            if (u == 0)
                continue;
            Frame f;
            if (frame_at(r1, r2, N, u, &f) != 0) {
                rc = -1;
                break;
            }
            // The first shape is carried forward from the frame at u = 0 and the second one back
            // from the frame at u = 1, so both arrive in the same frame at u, each resized by its
            // own ratio.
            NK_SPLINE* R = carried(s1, f0, f, f.scale / f0.scale);
            NK_SPLINE* S = s2 ? carried(s2, f1, f, f.scale / f1.scale) : nullptr;
            if (!R || (s2 && !S)) {
                nk_bs_free(&R);
                nk_bs_free(&S);
                rc = -1;
                break;
            }
            if (S) {
                // The blend between the two carried shapes, homogeneous.
                if (R->rat)
                    nk_bs_to_hom(R);
                if (S->rat)
                    nk_bs_to_hom(S);
                // h rises from 0 to 1 with zero slope at both ends, so the blend leaves the first
                // shape and reaches the second smoothly. At u = 0.25 it is 0.0625 * 2.5 = 0.15625,
                // at u = 0.5 it is 0.5.
                const double h = u * u * (3 - 2 * u);
                const int g = R->dim + (R->rat ? 1 : 0);
                NK_NODE* q = S->node0;
                // The control points are blended pairwise, so both shapes need the same degree,
                // knots and rational form; the caller makes them compatible beforehand. In
                // homogeneous form the weight is one more coordinate, which is why g counts it.
                for (NK_NODE* p = R->node0; p && p->Pw && q && q->Pw; p = p->next, q = q->next)
                    for (int c = 0; c < g; ++c)
                        p->Pw[c] = (1 - h) * p->Pw[c] + h * q->Pw[c];
                if (R->rat)
                    nk_bs_to_nonhom(R);
                nk_bs_free(&S);
            }
            for (int j = 0; j < nv; ++j)
                for (int l = 0; l <= srf->mv; ++l) {
                    // The v samples follow the same pattern as those in u, and v = 0 is left out
                    // because it lies on the fixed border.
                    const double v = vs[j] + l * (vs[j + 1] - vs[j]) / (srf->mv + 1);
                    if (j == 0 && l == 0)
                        continue;
                    double P[3];
                    const double par[2] = {u, v};
                    if (nk_eval1_0(v, R, P) < 0)
                        continue;
                    nk_lsq_add_pt0(sys, P, 0, par, 1.0, &err);
                }
            nk_bs_free(&R);
        }
    if (rc == 0)
        nk_lsq_solve(sys, &err);  // a failed solve keeps the Coons patch
    nk_lsq_free(&sys, &err);
    return rc;
}

void free_all(std::initializer_list<NK_SPLINE**> list)
{
    // Failure paths pass splines that were not made yet, so some of these pointers may still be
    // null.
    for (NK_SPLINE** p : list)
        nk_bs_free(p);
}

}  // namespace

// a, b and c must be orthonormal and c the axis direction; other vectors would make the matrix
// shear or scale ob instead of turning it.
int nk_ob_rotate_axis(void* ob, const double* P, const double* a, const double* b,
                      const double* c, double angle)
{
    if (!ob || !P || !a || !b || !c)
        return -1;
    double M[16];
    rotation(P, a, b, c, angle, M);
    return nk_xform4(ob, M);
}

// Intersects the rail with the shape and takes the rail parameter of the first intersection in the
// list. Returns -1 when a curve can't be made or no intersection is found, and -2 when the curves
// are parallel there; in that case *t is set all the same.
int nk_sweep_shape_param(void* rail, void* shape, double* t)
{
    NK_CURVE* a = nullptr;
    NK_CURVE* b = nullptr;
    if (!t || nk_ob_to_crv(rail, &a) < 0 || nk_ob_to_crv(shape, &b) < 0 || !a || !b) {
        nk_free_crv(&a);
        nk_free_crv(&b);
        return -1;
    }
    double dist = 0;
    nk_get_dist_tol(&dist);
    NK_XCC_HEADER* x = nk_bld_xcc_header(a, b, 2 * dist, nullptr);
    int err = 0, rc = -1;
    if (x) {
        nk_xcc_eps(x, &err);
        if (!err && x->ccxd0) {
            nk_xcc_classify(x, &err);
            *t = x->ccxd0->s;
            rc = x->ccxd0->parallel != 0 ? -2 : 0;
        }
        nk_free_xcc_header(&x);
    }
    nk_free_crv(&a);
    nk_free_crv(&b);
    return rc;
}

// On a closed rail both ends of the domain are the same point, so a shape at the seam may come
// back with either value. The inner shapes show which way the parameters run, and the first and
// last ones are moved to the matching end. With two shapes there is no inner one to judge by.
void nk_sweep_seam_params(void* rail, double* t, int n)
{
    NK_SPLINE* bs = nullptr;
    if (!rail || !t || n <= 2 || nk_ob_to_bs(rail, &bs) < 0 || !bs)
        return;
    double d[2];
    nk_domain(bs, d);
    const bool closed = closed_bs(bs);
    nk_bs_free(&bs);
    if (!closed)
        return;
    const double tol = 1e-10 * std::max(d[1] - d[0], 1.0);
    // Falling parameters: on [0, 1], the values 0, 0.7, 0.3, 0.1 become 1, 0.7, 0.3, 0.1. Four
    // shapes are needed for this test, because with three t[2] is itself an end whose seam value
    // is in doubt.
    if (n >= 4 && t[1] > t[2]) {
        if (std::fabs(t[0] - d[0]) <= tol)
            t[0] = d[1];
        if (std::fabs(t[n - 1] - d[1]) <= tol)
            t[n - 1] = d[0];
    } else {
        // Rising parameters: on [0, 1], a first value of 1 followed by 0.3 and 0.7 becomes 0.
        if (std::fabs(t[0] - d[1]) <= tol)
            t[0] = d[0];
        if (std::fabs(t[n - 1] - d[0]) <= tol)
            t[n - 1] = d[1];
    }
}

int nk_sweep_cut_rail(NK_SPLINE** rail, const double* t)
{
    if (!rail || !*rail || !t)
        return -1;
    // Sorting drops the direction in which the shapes follow each other; nk_sweep_orient finds it
    // again from the end points.
    double a = std::min(t[0], t[1]), b = std::max(t[0], t[1]);
    const std::vector<double> k = breaks(*rail);
    for (double* s : {&a, &b})
        for (size_t i = 0; i + 1 < k.size(); ++i)
            if (*s >= k[i] && *s <= k[i + 1]) {
                // A cut within 1 % of a span from a knot moves onto that knot, which avoids sliver
                // spans. On a span from 0 to 1, 0.005 becomes 0 and 0.995 becomes 1, while 0.02
                // stays.
                const double span = k[i + 1] - k[i];
                if (*s - k[i] <= 0.01 * span)
                    *s = k[i];
                else if (k[i + 1] - *s <= 0.01 * span)
                    *s = k[i + 1];
                break;
            }
    double d[2];
    nk_domain(*rail, d);
    // A range that covers the whole domain leaves the rail as it is, without a copy.
    if (a <= d[0] && b >= d[1])
        return 0;
    // Snapping can bring both ends onto the same knot, as 0.002 and 0.008 on a span from 0 to 1.
    // Nothing is left then, and the call fails with *rail unchanged.
    NK_SPLINE* cut = b > a ? nk_bs_sub(a, b, *rail) : nullptr;
    if (!cut)
        return -1;
    nk_bs_free(rail);
    *rail = cut;
    return 0;
}

// Turns the curves so that rail 1 starts at the start of shape 1, shape 2 starts at the end of
// rail 1, and rail 2 starts at the end of shape 1. Rail 1 (which = 1) has to go first, since only
// that pass may reverse shape 1 and the pass for rail 2 relies on the result.
int nk_sweep_orient(int closed, int which, NK_SPLINE* rail, NK_SPLINE* shape1,
                    NK_SPLINE* shape2)
{
    double isect = 0;
    nk_get_isect_tol(&isect);
    const double e2 = isect * isect;
    double R0[3], R1[3], S0[3], S1[3];
    ends(rail, R0, R1);
    ends(shape1, S0, S1);
    auto meet = [&](const double* A, const double* B) { return nk_q_pt_eq_eps2(A, B, e2, 3) != 0; };
    const bool first = which == 1;
    if (meet(R0, S0)) {
        if (!first)
            return -1;
    } else if (meet(R0, S1)) {
        if (first)
            reverse01(shape1);
    } else if (meet(R1, S0)) {
        if (!first)
            return -1;
        reverse01(rail);
    } else if (meet(R1, S1)) {
        reverse01(rail);
        if (first)
            reverse01(shape1);
    } else {
        return !first && closed ? 0 : -1;
    }
    if (first && shape2) {
        double T0[3], T1[3];
        // The rail may have been reversed above, so its ends are read again before shape 2 is
        // compared with its far end.
        ends(rail, R0, R1);
        ends(shape2, T0, T1);
        if (!meet(T0, R1)) {
            if (!meet(T1, R1))
                return -1;
            reverse01(shape2);
        }
    }
    return 0;
}

// Makes the missing second shape from shape 1, at the far end of the rails. The turn about S0
// comes before the move, because S0 is still fixed then and the shift by R1 - S0 puts it exactly
// on R1. With a second rail, the copy is also resized and turned about that point until its other
// end meets the end of rail 2. The caller owns the result.
NK_SPLINE* nk_sweep_transport(int closed, NK_SPLINE* rail1, NK_SPLINE* rail2, NK_SPLINE* shape1)
{
    (void)closed;
    if (!rail1 || !shape1)
        return nullptr;
    NK_SPLINE* c = nk_bs_copy(shape1, nullptr, nullptr);
    if (!c)
        return nullptr;
    double d[2], R0[3], R1[3], T0[3], T1[3], S0[3], S1[3];
    nk_domain(rail1, d);
    nk_eval1_1(d[0], rail1, R0, T0);
    nk_eval1_1(d[1], rail1, R1, T1);
    ends(shape1, S0, S1);
    // Turned with the rail's tangent from its start to its end.
    double a[3] = {T0[0], T0[1], T0[2]}, e[3] = {T1[0], T1[1], T1[2]}, ax[3], b[3];
    if (unit(a) && unit(e) && nk_q_v_par_ang(a, e, 3) == 0) {
        nk_v_cross(a, e, ax);
        if (unit(ax)) {
            nk_v_cross(ax, a, b);
            nk_ob_rotate_axis(c, S0, a, b, ax, std::atan2(nk_v_dot(e, b, 3), nk_v_dot(e, a, 3)));
        }
    }
    double V[3];
    nk_v_sub(R1, S0, V, 3);
    nk_translate(c, V);
    if (rail2) {
        double Q0[3], Q1[3], C0[3], C1[3];
        ends(rail2, Q0, Q1);
        ends(c, C0, C1);
        // Both lengths are squared, so the root of their quotient is the scale: a chord of 2 that
        // must span 3 gives sqrt(9 / 4) = 1.5. A closed shape has no chord and keeps its size.
        const double l2 = nk_v_dist_sq(C1, C0, 3);
        if (l2 > 0)
            scale_about(c, C0, std::sqrt(nk_v_dist_sq(Q1, C0, 3) / l2));
        ends(c, C0, C1);
        if (!nk_q_pt_eq(C1, Q1, 3)) {
            double d1[3], d2[3];
            nk_v_sub(C1, C0, d1, 3);
            nk_v_sub(Q1, C0, d2, 3);
            turn_onto(c, C0, d1, d2);
        }
    }
    return c;
}

// Makes the missing second rail as a copy of rail 1 that starts on shape 1 at A and is scaled and
// turned about A until it ends on shape 2 at B. Both shapes must be closed or both open.
NK_SPLINE* nk_sweep_second_rail(NK_SPLINE* rail1, NK_SPLINE* shape1, NK_SPLINE* shape2,
                                int closed_shape)
{
    if (!rail1 || !shape1 || !shape2 || closed_bs(shape1) != closed_bs(shape2))
        return nullptr;
    double R0[3], R1[3], A[3], B[3], X[3];
    ends(rail1, R0, R1);
    // The end of a closed shape is also its start, where rail 1 already runs, and two coinciding
    // rails give no side direction. The point at 0.5, on shapes normalised to [0, 1], keeps the
    // rails apart.
    if (closed_shape) {
        nk_eval1_0(0.5, shape1, A);
        nk_eval1_0(0.5, shape2, B);
    } else {
        ends(shape1, X, A);
        ends(shape2, X, B);
    }
    NK_SPLINE* c = nk_bs_copy(rail1, nullptr, nullptr);
    if (!c)
        return nullptr;
    double V[3];
    nk_v_sub(A, R0, V, 3);
    nk_translate(c, V);
    const double l2 = nk_v_dist_sq(R0, R1, 3);
    if (l2 > 0)
        scale_about(c, A, std::sqrt(nk_v_dist_sq(A, B, 3) / l2));
    double C0[3], C1[3];
    ends(c, C0, C1);
    if (nk_v_dist(C1, B, 3) > 1e-6) {
        double d1[3], d2[3];
        nk_v_sub(C1, A, d1, 3);
        nk_v_sub(B, A, d2, 3);
        turn_onto(c, A, d1, d2);
    }
    return c;
}

// Makes the second rail for a closed rail and an open shape: the far end of the shape is held at a
// constant offset in the moving frame of rail 1, sampled around the loop, and a shifted copy of
// the rail is fitted to those points.
NK_SPLINE* nk_sweep_closed_rail2(NK_SPLINE* rail1, const double* N, NK_SPLINE* shape1)
{
    if (!rail1 || !N || !shape1)
        return nullptr;
    double S0[3], S1[3], D[3], O[3], side[3], tan[3], up[3], scale;
    ends(shape1, S0, S1);
    nk_v_sub(S1, S0, D, 3);
    double d[2];
    nk_domain(rail1, d);
    if (nk_sweep_frame(rail1, d[0], nullptr, d[0], N, &scale, O, side, tan, up) != 0)
        return nullptr;
    // The chord of the shape in the axes of the start frame. Multiplying these numbers by the axes
    // at another t turns the chord along with the rail.
    const double off[3] = {nk_v_dot(D, side, 3), nk_v_dot(D, tan, 3), nk_v_dot(D, up, 3)};
    NK_SPLINE* c = nk_bs_copy(rail1, nullptr, nullptr);
    if (!c)
        return nullptr;
    nk_translate(c, D);
    if (c->rat == -1)
        nk_bs_to_nonhom(c);
    std::vector<double> ts;
    std::vector<std::vector<double>> pts;
    const std::vector<double> k = breaks(rail1);
    for (size_t i = 0; i + 1 < k.size(); ++i)
        for (int j = 0; j <= rail1->m; ++j) {
            const double t = k[i] + j * (k[i + 1] - k[i]) / (rail1->m + 1);
            // At the start the offset point is the rail point plus D, which the translated copy
            // already passes through.
            if (i == 0 && j == 0)
                continue;
            if (nk_sweep_frame(rail1, t, nullptr, t, N, &scale, O, side, tan, up) != 0)
                continue;
            std::vector<double> P(3);
            for (int q = 0; q < 3; ++q)
                P[q] = O[q] + off[0] * side[q] + off[1] * tan[q] + off[2] * up[q];
            ts.push_back(t);
            pts.push_back(P);
        }
    std::vector<double*> rows;
    // rows points into the vectors held by pts, so it is built once pts is complete, and pts has
    // to live until the fit is done.
    for (auto& P : pts)
        rows.push_back(P.data());
    int err = 0;
    if (!rows.empty())
        nk_bs_lsq_cpts(c, (int)rows.size(), ts.data(), rows.data(), 1, 1, &err);
    nk_set_bs_box(c);
    return c;
}

// Gives the reference direction for a closed single rail: the tangents of a planar curve all lie
// in one plane, whose normal is that of the curve. The samples stop at 9/10 of the domain, since
// the end of a closed rail repeats its start.
int nk_sweep_normal(NK_SPLINE* rail, double* N)
{
    if (!rail || !N)
        return -1;
    double d[2];
    nk_domain(rail, d);
    double T[10][3];
    const double* rows[10];
    for (int i = 0; i < 10; ++i) {
        double P[3];
        if (nk_eval1_1(d[0] + (d[1] - d[0]) * i / 10, rail, P, T[i]) < 0 || !unit(T[i]))
            return -1;
        rows[i] = T[i];
    }
    double C[3];
    int flag = 0;
    nk_pts_plane_fit(10, rows, C, N, &flag);
    return flag < 0 || !unit(N) ? -1 : 0;
}

// Axes come out as a right-handed orthonormal set with up = side x tangent, in both branches.
// Fails when a direction vanishes: a zero tangent, N along the tangent, rails that touch, or a
// mean tangent along the line between them. Outputs may be partly written by then.
int nk_sweep_frame(NK_SPLINE* rail1, double s, NK_SPLINE* rail2, double t, const double* N,
                   double* scale, double* origin, double* side, double* tangent, double* up)
{
    double P1[3], D1[3];
    if (!rail1 || nk_eval1_1(s, rail1, P1, D1) < 0)
        return -1;
    if (!rail2) {
        if (!N)
            return -1;
        nk_v_copy(P1, origin, 3);
        nk_v_copy(D1, tangent, 3);
        if (!unit(tangent))
            return -1;
        // Removes the part of N along the tangent. With tangent (1, 0, 0) and N = (0.6, 0, 0.8),
        // (0, 0, 0.8) is left, and up becomes (0, 0, 1).
        nk_v_add_sc(N, -nk_v_dot(N, tangent, 3), tangent, up, 3);
        if (!unit(up))
            return -1;
        nk_v_cross(tangent, up, side);
        if (!unit(side))
            return -1;
        *scale = 1;
        return 0;
    }
    double P2[3], D2[3];
    if (nk_eval1_1(t, rail2, P2, D2) < 0)
        return -1;
    // The distance between the rails has to be taken before side is normalised. For P1 = (0, 0, 0)
    // and P2 = (0, 4, 0), scale is 4 and the origin (0, 2, 0).
    nk_v_sub(P2, P1, side, 3);
    *scale = nk_v_len(side, 3);
    if (!unit(side))
        return -1;
    nk_v_lin2(0.5, P1, 0.5, P2, origin, 3);
    nk_v_lin2(0.5, D1, 0.5, D2, tangent, 3);
    nk_v_add_sc(tangent, -nk_v_dot(tangent, side, 3), side, tangent, 3);
    if (!unit(tangent))
        return -1;
    nk_v_cross(side, tangent, up);
    return 0;
}

int nk_sweep_xform(const double* O0, const double* a0, const double* b0, const double* c0,
                   const double* O1, const double* a1, const double* b1, const double* c1,
                   double ratio, double* M)
{
    if (!O0 || !a0 || !b0 || !c0 || !O1 || !a1 || !b1 || !c1 || !M)
        return -1;
    // The sum of outer products takes each axis of the first frame to ratio times the matching
    // axis of the second. This needs orthonormal axes in the first frame.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            M[4 * i + j] = ratio * (a1[i] * a0[j] + b1[i] * b0[j] + c1[i] * c0[j]);
    set_move(M, O0, O1);
    return 0;
}

NK_SURFACE* nk_sweep_coons(NK_SPLINE* railA, NK_SPLINE* shapeB, NK_SPLINE* railB,
                           NK_SPLINE* shapeA)
{
    if (!railA || !shapeB || !railB || !shapeA)
        return nullptr;
    // The two ruled surfaces both contain the bilinear patch of the four corners, so a Coons sum
    // counts it once only. The curves must meet at the corners and run the same way in pairs.
    double A0[3], A1[3], B0[3], B1[3];
    ends(shapeA, A0, A1);
    ends(shapeB, B0, B1);
    NK_SURFACE* out = nk_srf_coons_sum(nk_srf_rul(railA, railB, 0, 1, 1),
                                       nk_srf_rul(shapeA, shapeB, 0, 1, 0),
                                       nk_srf_blin(A0, A1, B0, B1), railA, shapeA);
    if (out) {
        out->node = out->node0;
        nk_set_sbox(out);
    }
    return out;
}

int nk_srf_sweep_seg(NK_SWEEP_SEG rec)
{
    if (!rec.out)
        return -1;
    *rec.out = nullptr;
    if (rec.ulen)
        *rec.ulen = 0;
    if (rec.vlen)
        *rec.vlen = 0;
    bool rev_v = false, rev_u = false;
    // rec is a copy, so these swaps don't reach the caller. A lone second rail or second shape is
    // treated as the first, and the finished surface is reversed in v or u to make up for it.
    if (!rec.rail1) {
        std::swap(rec.rail1, rec.rail2);
        std::swap(rec.t1, rec.t2);
        rev_v = true;
    }
    if (!rec.shape1) {
        std::swap(rec.shape1, rec.shape2);
        rev_u = true;
    }
    if (!rec.shape1 || !rec.rail1)
        return -1;
    NK_SPLINE *r1 = nullptr, *r2 = nullptr, *s1 = nullptr, *s2 = nullptr;
    if (nk_ob_to_bs(rec.rail1, &r1) < 0 || !r1 || r1->dim != 3 ||
        (rec.t1 && nk_sweep_cut_rail(&r1, rec.t1) != 0)) {
        nk_bs_free(&r1);
        return -3;
    }
    nk_bs_norm01(r1);
    // Tested after the cut, so a closed rail trimmed between two shapes counts as open here.
    const bool closed = !rec.rail2 && closed_bs(r1);
    double N[3] = {0, 0, 0};
    if (closed && nk_sweep_normal(r1, N) != 0) {
        nk_bs_free(&r1);
        return -3;
    }
    // A closed rail ends where it began, so there is no separate place for a second shape.
    if (closed && rec.shape2) {
        nk_bs_free(&r1);
        return -2;
    }
    s1 = spline01(rec.shape1);
    s2 = rec.shape2 ? spline01(rec.shape2) : nullptr;
    if (!s1 || (rec.shape2 && !s2)) {
        free_all({&r1, &s1, &s2});
        return -2;
    }
    if (rec.rail2) {
        if (nk_ob_to_bs(rec.rail2, &r2) < 0 || !r2 || r2->dim != 3 ||
            (rec.t2 && nk_sweep_cut_rail(&r2, rec.t2) != 0)) {
            free_all({&r1, &r2, &s1, &s2});
            return -3;
        }
        nk_bs_norm01(r2);
    }
    if (nk_sweep_orient(closed, 1, r1, s1, s2) != 0 ||
        (r2 && nk_sweep_orient(closed, 2, r2, s1, nullptr) != 0)) {
        free_all({&r1, &r2, &s1, &s2});
        return -4;
    }
    const bool closed_shape = closed_bs(s1);
    if (!s2)
        s2 = closed ? nk_bs_copy(s1, nullptr, nullptr) : nk_sweep_transport(closed, r1, r2, s1);
    // When rail and shape are both closed no second rail is made, and the frames come from rail 1
    // and N alone.
    if (!r2 && !(closed && closed_shape))
        r2 = closed ? nk_sweep_closed_rail2(r1, N, s1) : nk_sweep_second_rail(r1, s1, s2, closed_shape);
    if (!s2 || (!r2 && !(closed && closed_shape))) {
        free_all({&r1, &r2, &s1, &s2});
        return -3;
    }
    for (NK_SPLINE* bs : {r1, r2, s1, s2})
        if (bs)
            nk_bs_norm01(bs);
    if (r2)
        nk_bs_compat2_eps(r1, 0.01, r2, 0.01);
    // Common degree and knots are needed both for the ruled surfaces and for the pairwise blend in
    // fit_piece.
    nk_bs_compat2_eps(s1, 0.01, s2, 0.01);
    Frame f0, f1;
    if (frame_at(r1, r2, N, 0, &f0) != 0 || frame_at(r1, r2, N, 1, &f1) != 0) {
        free_all({&r1, &r2, &s1, &s2});
        return -4;
    }
    if (rec.ulen)
        *rec.ulen = std::max(nk_bs_poly_len(r1), r2 ? nk_bs_poly_len(r2) : 0.0);
    if (rec.vlen)
        *rec.vlen = std::max(nk_bs_poly_len(s1), nk_bs_poly_len(s2));
    // Both ends of a closed shape ride on rail 1, so it bounds the patch on both sides; the made
    // second rail through the middle of the shape serves only the frames.
    NK_SPLINE* railB = closed_shape || !r2 ? r1 : r2;
    NK_SPLINE* shapeB = closed ? s1 : s2;
    NK_SURFACE* srf = nk_sweep_coons(r1, shapeB, railB, s1);
    if (!srf) {
        free_all({&r1, &r2, &s1, &s2});
        return -5;
    }
    int rc = 0;
    // Degree 1 with a single span has just two rows of control points, both on the border. With no
    // inner points there is nothing to fit.
    const bool bilinear_u = srf->mu == 1 && nk_srf_nspan_u(srf) == 1;
    const bool bilinear_v = srf->mv == 1 && nk_srf_nspan_v(srf) == 1;
    if (!bilinear_u && !bilinear_v)
        rc = fit_piece(srf, r1, r2, N, s1, closed ? nullptr : s2);
    free_all({&r1, &r2, &s1, &s2});
    if (rc != 0) {
        nk_free_srf(&srf);
        return -1;
    }
    srf->stype = 0;
    srf->formu = srf->formv = 0;
    nk_sub_free_all(&srf->sub);
    nk_set_srf_poles(srf);
    nk_set_srf_form(srf);
    nk_set_sbox(srf);
    if (rev_v)
        nk_srf_rev_v(srf);
    if (rev_u)
        nk_srf_rev_u(srf);
    *rec.out = srf;
    return 0;
}

// Makes piece fit for appending to srf in u: common degrees, rational
// forms and v knots.
static void match_for_join(NK_SURFACE** srf, NK_SURFACE** piece)
{
    auto raise = [](NK_SURFACE** s, int dir) {
        NK_SURFACE* e = dir ? nk_srf_elev_v(*s) : nk_srf_elev_u(*s);
        if (!e)
            return false;
        nk_free_srf(s);
        *s = e;
        return true;
    };
    // Each pass raises the lower surface by one degree, so 3 against 5 takes two passes. Degrees
    // must agree before knots are exchanged.
    while ((*srf)->mv != (*piece)->mv)
        if (!raise((*srf)->mv < (*piece)->mv ? srf : piece, 1))
            return;
    while ((*srf)->mu != (*piece)->mu)
        if (!raise((*srf)->mu < (*piece)->mu ? srf : piece, 0))
            return;
    if (((*srf)->ratu || (*srf)->ratv) != ((*piece)->ratu || (*piece)->ratv)) {
        nk_srf_to_rat(*srf);
        nk_srf_to_rat(*piece);
    }
    // Adding in both directions gives the union: inner knots 0.3 and 0.5 end up in both surfaces.
    nk_srf_add_kns_of(*srf, *piece, 1e-10);
    nk_srf_add_kns_of(*piece, *srf, 1e-10);
}

// Returns 0 for the full surface, 1 when a later piece failed and *srf holds only the pieces
// joined before it, and a negative code when the inputs or the first piece fail.
int nk_srf_sweep_rails(void* rail1, void* rail2, int n, void* const* shapes, NK_SURFACE** srf)
{
    if (!srf)
        return -1;
    *srf = nullptr;
    if (n < 1 || n > 100 || !shapes)
        return -2;
    for (int i = 0; i < n; ++i)
        if (!shapes[i])
            return -2;
    if (!rail1 && !rail2)
        return -3;
    double ulen = 0, vlen = 0;
    if (n == 1) {
        NK_SURFACE* s = nullptr;
        const NK_SWEEP_SEG rec = {rail1, nullptr, rail2, nullptr, shapes[0], nullptr, &s, &ulen, &vlen};
        const int rc = nk_srf_sweep_seg(rec);
        if (rc != 0)
            return rc;
        // Parameters are stretched from [0, 1] to the measured lengths, so they advance at roughly
        // the scale of the geometry.
        nk_srf_reparam_u(s, 0, ulen > 0 ? ulen : 1);
        if (vlen > 0)
            nk_srf_reparam_v(s, 0, vlen);
        *srf = s;
        return nk_api_check_out((void**)srf);
    }
    std::vector<double> ta(n), tb(n);
    for (int i = 0; i < n; ++i) {
        int rc = rail1 ? nk_sweep_shape_param(rail1, shapes[i], &ta[i]) : 0;
        if (rc == 0 && rail2)
            rc = nk_sweep_shape_param(rail2, shapes[i], &tb[i]);
        if (rc != 0)
            return rc;
    }
    if (rail1)
        nk_sweep_seam_params(rail1, ta.data(), n);
    if (rail2)
        nk_sweep_seam_params(rail2, tb.data(), n);
    NK_SURFACE* all = nullptr;
    int result = 0;
    for (int i = 0; i + 1 < n; ++i) {
        NK_SURFACE* piece = nullptr;
        double ul = 0, vl = 0;
        const NK_SWEEP_SEG rec = {rail1, rail1 ? &ta[i] : nullptr, rail2, rail2 ? &tb[i] : nullptr,
                                  shapes[i], shapes[i + 1], &piece, &ul, &vl};
        const int rc = nk_srf_sweep_seg(rec);
        if (rc != 0) {
            if (!all)
                return rc;
            result = 1;
            break;
        }
        nk_srf_reparam_u(piece, 0, ul > 0 ? ul : 1);
        vlen = std::max(vlen, vl);
        if (!all) {
            all = piece;
            continue;
        }
        match_for_join(&all, &piece);
        // A join counts as done only if it returns 1 and has taken over piece, leaving it null.
        if (nk_srf_join_u(all, &piece) != 1 || piece) {
            nk_free_srf(&piece);
            result = 1;
            break;
        }
    }
    // v is stretched only now, by the longest shape of all pieces, because the pieces must share
    // the range [0, 1] in v while their knots are matched and they are joined.
    if (vlen > 0)
        nk_srf_reparam_v(all, 0, vlen);
    nk_set_sbox(all);
    *srf = all;
    const int rc = nk_api_check_out((void**)srf);
    return rc ? rc : result;
}
