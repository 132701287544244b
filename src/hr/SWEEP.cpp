// SWEEP.cpp: moving frames along rails (rotation-minimising frames along a
// space curve, frames of a planar rail, frames between two rails) and the
// one-rail and two-rail sweeps built on them: the rail refitted between the
// shapes, rows of vertices at the Greville abscissae blended from the shapes
// moved into each row's frame, and a final Greville interpolation.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_fit.h"
#include "src/hr/hr_interp.h"
#include "src/hr/hr_local.h"
#include "src/hr/hr_solve.h"
#include "src/hr/hr_xform.h"

// Builds a swept surface in stages that share one SweepWork. The rails are refitted to give knot
// vector 0 and a surface parameter per shape, Greville abscissae pick the rows, and those are
// mapped back to rail parameters at which frames are computed. Each row is then a weighted sum of
// the shapes moved into its frame, and one interpolation turns the rows into surface vertices. A
// frame is 12 doubles: origin, X, Y and then the forward axis. The stages must run in that order,
// since each sizes its arrays from the one before. After a failed stage the sweeps release the
// surface's arrays and return a nonzero code.
static const char* const hr_source = "SWEEP";

// The products go through temporaries, so W may be the same array as U or V.
static void Cross3(const double* U, const double* V, double* W)
{
    const double w0 = U[1] * V[2] - U[2] * V[1];
    const double w1 = U[2] * V[0] - U[0] * V[2];
    const double w2 = U[0] * V[1] - U[1] * V[0];
    W[0] = w0;
    W[1] = w1;
    W[2] = w2;
}

// U = V / |V| (U may be V); returns |V|, leaving U untouched when it is 0
// or not finite.
static double Unit3(const double* V, double* U)
{
    const double len = HR_LengthVector(3, V);
    if (len > 0.0 && std::isfinite(len))
        for (int i = 0; i < 3; i++)
            U[i] = V[i] / len;
    // A length that is not finite is reported as 0, so callers need a single test against 0.0 to
    // catch zero, infinite and NaN vectors.
    return std::isfinite(len) ? len : 0.0;
}

// K made perpendicular to the unit vector T and normalised, or a unit
// perpendicular of T when K lies along T.
static void PerpendicularTo(const double* T, const double* K, double* X)
{
    // Since T has unit length, subtracting d * T removes exactly the part of K along T. What is
    // left is the direction nearest to K that is square to T.
    const double d = HR_DotProduct(3, K, T);
    double W[3];
    for (int i = 0; i < 3; i++)
        W[i] = K[i] - d * T[i];
    if (Unit3(W, X) == 0.0)
        HR_GetPerpendicularVector(T, X);
}

// Returns 1 for finite knots that never step down and whose last exceeds the first. Equal
// neighbours are allowed: 0, 0, 1, 1 passes, while 0, 0, 0 fails for having no length. An empty
// vector returns 0, because the count is tested before the last knot is read.
int hr_KnotsIncrease(int knot_count, const double* knot)
{
    for (int i = 0; i < knot_count; i++) {
        if (!std::isfinite(knot[i]))
            return 0;
        if (i > 0 && knot[i] < knot[i - 1])
            return 0;
    }
    return knot_count > 0 && knot[knot_count - 1] > knot[0];
}

// The order and vertex count are tested before the knots, because the knot count order + cv_count
// - 2 is meaningful only once they are in range. A null curve gives 0.
int hr_NurbUsable(const HR_Nurb* nurb)
{
    return nurb && nurb->cv && nurb->knot && nurb->dim >= 1 && nurb->is_rat >= 0 &&
           nurb->is_rat <= 1 && nurb->order >= 2 && nurb->cv_count >= nurb->order &&
           hr_KnotsIncrease(nurb->order + nurb->cv_count - 2, nurb->knot);
}

// ===== rail frames ===========================================================

int HR_GetPlanarRailFrame(const double* D, const double* N, double* X, double* Y, double* T)
{
    if (Unit3(D, T) == 0.0) {
        X[0] = N[0], X[1] = N[1], X[2] = N[2];
        HR_GetOrthonormalFrame(N, T, Y);
        HR_ERROR("HR_GetPlanarRailFrame: |rail derivative| = 0");
        return -1;
    }
    double W[3];
    Cross3(N, T, W);
    // N x T vanishes when the rail runs along the plane normal, and then the normal cannot settle
    // how the frame turns about T.
    if (Unit3(W, X) == 0.0) {
        HR_GetOrthonormalFrame(T, Y, X);
        HR_ERROR("HR_GetPlanarRailFrame: |Unit normal X rail derivative = 0");
        return -2;
    }
    Cross3(T, X, W);
    Unit3(W, Y);
    return 0;
}

// The checks the frame routines share for a 3-D rail and its parameters.
static int CheckRailParameters(const HR_Nurb* rail, int t_count, const double* t,
                               const double* frame)
{
    // The pointers are tested first because the later conditions read through them. Comparisons
    // are written as !(a >= b), so that a NaN parameter is refused as well. The domain runs from
    // knot[order-2] to knot[cv_count-1], and only the first and last parameters are compared with
    // it.
    HR_ILLEGAL_IF(!rail || !t || !frame);
    HR_ILLEGAL_IF(rail->dim != 3 || !rail->knot || !rail->cv);
    HR_ILLEGAL_IF_TEXT(!hr_NurbUsable(rail) || t_count < 1,
                       "rail->order < 2 || rail->cv_count < rail->order || bad knots");
    HR_ILLEGAL_IF_TEXT(t_count > 1 && !(t[0] < t[t_count - 1]),
                       "t_count > 1 && t[0] >= t[t_count-1]");
    HR_ILLEGAL_IF_TEXT(!(t[0] >= rail->knot[rail->order - 2]),
                       "t[0] < rail->knot[rail->order-2]");
    HR_ILLEGAL_IF_TEXT(!(rail->knot[rail->cv_count - 1] >= t[t_count - 1]),
                       "rail->knot[rail->cv_count-1] < t[t_count-1]");
    return 0;
}

// Each frame depends on its own parameter and N alone, so nothing is carried along the rail except
// the span hint. The return is -1 when an evaluation fails and -2 when a point has no planar
// frame; frames before that point are already written.
int HR_GetPlanarRailFrames(const double* N, const HR_Nurb* rail, int t_count, const double* t,
                           double* frame)
{
    const int rc = CheckRailParameters(rail, t_count, t, frame);
    if (rc)
        return rc;
    HR_ILLEGAL_IF(!N);
    int span = 0;
    for (int i = 0; i < t_count; i++) {
        double* F = frame + 12 * i;
        double D[3];
        // The point goes straight into the frame's origin and the derivative into D. The returned
        // span is the hint for the next search, and a negative one means failure.
        span = HR_EvNurb1Der(rail, span, t[i], 1, F, D);
        if (span < 0) {
            HR_ERROR("HR_GetPlanarRailFrames: rail evalution failed");
            return -1;
        }
        if (HR_GetPlanarRailFrame(D, N, F + 3, F + 6, F + 9) != 0) {
            HR_ERROR("HR_GetPlanarRailFrames");
            return -2;
        }
    }
    return 0;
}

namespace {

// The span of a rail held as a Bezier on its knot interval a .. b.
struct RailSpan {
    const HR_Nurb* rail;
    // Starts at -1 so that Advance, called before any Load, would begin its search at span 0.
    int span;  // relative span
    double a, b;
    HR_Bezier bez;
    // Room for order times coordinates up to 20, such as a rational 3-D curve of order 5 (5 * 4);
    // anything larger uses heap. bez.cv points into this object's own storage, so an instance must
    // not be copied.
    double local[20];
    std::vector<double> heap;

    explicit RailSpan(const HR_Nurb* r) : rail(r), span(-1), a(0), b(0), bez(), local()
    {
        const int n = r->order * (r->dim + r->is_rat);
        double* cv = local;
        if (n > 20) {
            heap.resize(size_t(n));
            cv = heap.data();
        }
        bez = {r->dim, r->is_rat, r->order, cv};
    }
    void Load(int s)
    {
        const int cvdim = rail->dim + rail->is_rat;
        span = s;
        a = rail->knot[s + rail->order - 2];
        b = rail->knot[s + rail->order - 1];
        // The vertices are copied first because the conversion to Bezier form works in place and
        // the rail must stay unchanged.
        std::memcpy(bez.cv, rail->cv + size_t(s) * cvdim,
                    sizeof(double) * size_t(rail->order) * cvdim);
        HR_ConvertSpanToBezier(cvdim, rail->order, bez.cv, rail->knot + s, a, b);
    }
    // The next non-empty span; 0 when there is none.
    int Advance()
    {
        // Spans of zero length, which repeated knots produce, are passed over, so b > a holds
        // after a successful call and U can divide by it. When nothing is left, the loaded span
        // stays as it was.
        for (int s = span + 1; s <= rail->cv_count - rail->order; s++)
            if (rail->knot[s + rail->order - 1] > rail->knot[s + rail->order - 2]) {
                Load(s);
                return 1;
            }
        return 0;
    }
    // Maps t to the Bezier parameter of the loaded span. The ends are matched exactly so that
    // rounding cannot give something just off 0 or 1. A result above 1 is meaningful: it tells
    // HR_Get1RailFrames that t lies in a later span.
    double U(double t) const
    {
        if (t == a)
            return 0.0;
        if (t == b)
            return 1.0;
        return (t - a) / (b - a);
    }
};

}  // namespace

// Carries one X vector K along the rail, span by span, with a rotation-minimising step from each
// parameter to the next. A null UnitFrameX0 lets the rail's own bending choose the start. Because
// every frame builds on the previous one, two parameter lists with the same first value and start
// vector describe the same motion.
int HR_Get1RailFrames(const double* UnitFrameX0, const HR_Nurb* rail, int t_count, const double* t,
                      double* frame)
{
    int rc = CheckRailParameters(rail, t_count, t, frame);
    if (rc)
        return rc;
    // The walk over the spans goes forward only, so a parameter smaller than its predecessor could
    // not be reached. Equal neighbours are accepted.
    for (int i = 1; i < t_count; i++)
        HR_ILLEGAL_IF_TEXT(!(t[i] >= t[i - 1]), "t[i] < t[i-1]");

    RailSpan rs(rail);
    int s = 0;
    HR_GetKnotSpan(rail->order, rail->cv_count, rail->knot, t[0], 1, 0, &s);
    // Skip empty spans (the search does, but a hint-free search at the
    // domain end can land on the last span, which is never empty).
    while (s < rail->cv_count - rail->order &&
           !(rail->knot[s + rail->order - 1] > rail->knot[s + rail->order - 2]))
        s++;
    rs.Load(s);

    double u = rs.U(t[0]);
    double P[3], D1[3], D2[3], T[3], dT[3];
    // The second derivative is needed as well, because the change of the unit tangent supplies the
    // default X direction at the start.
    if (HR_EvBezier2Der(&rs.bez, u, P, D1, D2) != 0) {
        HR_ERROR("HR_Get1RailFrames");
        return -1;
    }
    if (HR_EvUnitVectorDer(3, D1, D2, T, dT) != 0) {
        HR_ERROR("HR_Get1RailFrames: first derivative = 0");
        return -2;
    }
    double K[3];
    if (UnitFrameX0) {
        // Refused with their own texts, without the argument-check prefix.
        const double len = HR_LengthVector(3, UnitFrameX0);
        // The caller's start vector may miss unit length by 0.0001 and squareness to the tangent
        // by 0.001. The negated comparisons refuse NaN too.
        if (!(std::fabs(len - 1.0) <= 0.0001)) {
            HR_ERROR("HR_Get1RailFrames: |UnitFrameX0| != 1");
            return HR_ILLEGAL_INPUT;
        }
        if (!(std::fabs(HR_DotProduct(3, UnitFrameX0, T)) <= 0.001)) {
            HR_ERROR("HR_Get1RailFrames: |UnitFrameX0 o T| > 0.001");
            return HR_ILLEGAL_INPUT;
        }
        std::memcpy(K, UnitFrameX0, sizeof K);
    } else {
        // The part of dT square to T points the way the rail bends. On a straight start it is
        // zero, and any perpendicular of T serves instead.
        double W[3];
        const double d = HR_DotProduct(3, dT, T);
        for (int k = 0; k < 3; k++)
            W[k] = dT[k] - d * T[k];
        if (Unit3(W, K) == 0.0 && HR_GetPerpendicularVector(T, K) != 0) {
            HR_ERROR("HR_Get1RailFrames: can't get valid initial condition");
            return -3;
        }
        // Brings K to unit length whichever branch above supplied it.
        Unit3(K, K);
    }
    // Only the origin, X and T are stored here; Y follows in the last loop for all frames
    // together.
    std::memcpy(frame, P, sizeof P);
    std::memcpy(frame + 3, K, sizeof K);
    std::memcpy(frame + 9, T, sizeof T);

    double u_prev = u;
    for (int i = 1; i < t_count; i++) {
        double* F = frame + 12 * i;
        u = rs.U(t[i]);
        // A value above 1 means t[i] lies beyond the loaded span, so K is first carried to the
        // span's end and the next span is loaded. With spans 0..1 and 1..3, going from t = 0.25 to
        // t = 2 moves K from u = 0.25 to 1 and then from 0 to 0.5 in the second span.
        while (u > 1.0) {
            // When the previous frame already sits at the span's end there is nothing left to
            // integrate, and K passes to the next span unchanged.
            if (u_prev < 0.9999999999) {
                double E[3];
                if (HR_EvBezierRPFrame(&rs.bez, u_prev, 1.0, K, E) != 0) {
                    HR_ERROR(
                        "HR_Get1RailFrames: partial bezier RPFrame ODE eval failed - inventing "
                        "frame");
                    // If the integration fails, K is projected square to the end tangent instead.
                    // If even the tangent cannot be had, K is kept as it is, so the walk can
                    // continue.
                    double Q[3], Te[3];
                    if (HR_EvBezierUnitTangent(&rs.bez, 1.0, Q, Te) == 0)
                        PerpendicularTo(Te, K, E);
                    else
                        std::memcpy(E, K, sizeof E);
                }
                std::memcpy(K, E, sizeof K);
            }
            if (!rs.Advance())
                break;  // t[i] is the domain end within rounding
            // The end of one span is the start of the next, so the next step begins at u = 0
            // there.
            u_prev = 0.0;
            u = rs.U(t[i]);
        }
        if (u > 1.0)
            u = 1.0;
        // The origin and tangent are evaluated directly on the rail at each parameter, so
        // integration error can affect only the turn of X about T.
        if (HR_EvBezierUnitTangent(&rs.bez, u, F, T) != 0) {
            HR_ERROR("HR_Get1RailFrames: eval for P and T failed.");
            return -4;
        }
        double X[3];
        // Steps of 1e-10 or less, including repeated parameters, skip the integration. K is then
        // only made square to the newly evaluated tangent.
        if (u - 1e-10 > u_prev) {
            if (HR_EvBezierRPFrame(&rs.bez, u_prev, u, K, X) != 0) {
                HR_ERROR(
                    "HR_Get1RailFrames: full bezier RPFrame ODE eval failed - inventing frame");
                PerpendicularTo(T, K, X);
            }
        } else {
            PerpendicularTo(T, K, X);
        }
        std::memcpy(F + 3, X, sizeof X);
        std::memcpy(F + 9, T, sizeof T);
        std::memcpy(K, X, sizeof K);
        u_prev = u;
    }
    for (int i = 0; i < t_count; i++) {
        double* F = frame + 12 * i;
        double W[3];
        // Y = T x X completes a right-handed frame X, Y, T, and needs both vectors in their final
        // form.
        Cross3(F + 9, F + 3, W);
        Unit3(W, F + 6);
    }
    return 0;
}

// X runs from the first rail to the second, and forward is the mean derivative made square to X.
// For P0 = (-1,0,0), P1 = (1,0,0) and both derivatives (0,0,3), the origin is 0, the scale 1, and
// the axes are the coordinate axes. Returns 0 normally, 1 when the rails meet but a frame follows
// from their tangents, and a negative value when a substitute frame had to be used.
int HR_Get2RailFrame(const double* P0, const double* D0, const double* P1, const double* D1,
                     double* scale, double* origin, double* X, double* Y, double* Z)
{
    double W[3];
    for (int i = 0; i < 3; i++) {
        origin[i] = 0.5 * (P0[i] + P1[i]);
        X[i] = P1[i] - P0[i];
        Z[i] = 0.5 * (D0[i] + D1[i]);
    }
    const double a = HR_LengthVector(3, X);
    // Half the distance between the rails, so the rail points lie at -scale and +scale along X.
    // FrameMap relies on this to keep shape ends on the rails as the distance changes.
    if (scale)
        *scale = 0.5 * a;
    if (a > HR_SQRT_EPSILON) {
        for (int i = 0; i < 3; i++)
            X[i] /= a;
        Cross3(Z, X, Y);
        if (Unit3(Y, Y) == 0.0) {
            HR_GetOrthonormalFrame(X, Y, Z);
            HR_ERROR("HR_Get2RailFrame: up = 0");
            return -1;
        }
        // The mean derivative need not be square to X, so Z is rebuilt from X and Y. It keeps only
        // the forward part perpendicular to the line between the rails.
        Cross3(X, Y, Z);
        const double z = HR_LengthVector(3, Z);
        if (z != 1.0)
            Unit3(Z, Z);
        return 0;
    }
    // From here the two points coincide to within HR_SQRT_EPSILON, so P1 - P0 gives no usable
    // direction and the frame has to come from the derivatives.
    if (scale)
        *scale = 0.0;
    // Opposite derivatives cancel in the mean and leave no forward direction. The coordinate axes
    // are returned so that the outputs are still defined.
    if (Unit3(Z, Z) == 0.0) {
        const double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(X, axes, 3 * sizeof(double));
        std::memcpy(Y, axes + 3, 3 * sizeof(double));
        std::memcpy(Z, axes + 6, 3 * sizeof(double));
        HR_ERROR("HR_Get2RailFrame: rails close together and forward = 0.");
        return -2;
    }
    // The normal of the plane spanned by both tangents becomes Y. With D0 = (-1,0,1) and D1 =
    // (1,0,1), Y is (0,-1,0) and X = Y x Z is (-1,0,0). That points from the first rail to the
    // second where rails close, but the other way where they part, which is why HR_Get2RailFrames
    // turns the first frame.
    Cross3(D1, D0, W);
    if (Unit3(W, Y) == 0.0) {
        HR_GetOrthonormalFrame(Z, X, Y);
        HR_ERROR("HR_Get2RailFrame: rails close together and (anti)parallel.");
        return -3;
    }
    const double d = HR_DotProduct(3, Y, Z);
    for (int i = 0; i < 3; i++)
        W[i] = Y[i] - d * Z[i];
    if (Unit3(W, Y) == 0.0) {
        HR_GetOrthonormalFrame(Z, X, Y);
    } else {
        Cross3(Y, Z, W);
        Unit3(W, X);
    }
    // Reported apart from 0 so that the caller can tell a frame made from tangents from one made
    // from the line between the rails.
    return 1;
}

// Checks of one rail of a two-rail frame computation.
#define CHECK_2RAIL(r, tt)                                                                     \
    HR_ILLEGAL_IF(r->dim > 3 || r->dim < 2 || !r->knot || !r->cv);                             \
    HR_ILLEGAL_IF_TEXT(!hr_NurbUsable(r), #r "->order < 2 || " #r "->cv_count < " #r          \
                                             "->order || bad knots");                          \
    HR_ILLEGAL_IF_TEXT(t_count > 1 && !(tt[0] < tt[t_count - 1]),                              \
                       "t_count > 1 && " #tt "[0] >= " #tt "[t_count-1]")

// Pairs t0[i] with t1[i], so the two lists must correspond entry by entry. Returns -1 or -2 when
// the first or second rail cannot be evaluated, and -3 when a pair gives no proper frame.
int HR_Get2RailFrames(const HR_Nurb* rail0, const HR_Nurb* rail1, int t_count, const double* t0,
                      const double* t1, double* scale, double* frame)
{
    HR_ILLEGAL_IF(!frame);
    HR_ILLEGAL_IF(!rail0 || !t0 || !rail1 || !t1);
    HR_ILLEGAL_IF_TEXT(t_count < 1, "t_count < 1");
    CHECK_2RAIL(rail0, t0);
    CHECK_2RAIL(rail1, t1);
    HR_ILLEGAL_IF_TEXT(!(t0[0] >= rail0->knot[rail0->order - 2]),
                       "t0[0] < rail0->knot[rail0->order-2]");
    HR_ILLEGAL_IF_TEXT(!(rail0->knot[rail0->cv_count - 1] >= t0[t_count - 1]),
                       "rail0->knot[rail0->cv_count-1] < t0[t_count-1]");
    HR_ILLEGAL_IF_TEXT(!(t1[0] >= rail1->knot[rail1->order - 2]),
                       "t1[0] < rail1->knot[rail1->order-2]");
    HR_ILLEGAL_IF_TEXT(!(rail1->knot[rail1->cv_count - 1] >= t1[t_count - 1]),
                       "rail1->knot[rail1->cv_count-1] < t1[t_count-1]");
    int span0 = 0, span1 = 0;
    for (int i = 0; i < t_count; i++) {
        // Rails may be two-dimensional. The zeros set here then stay as the third coordinate of
        // points and derivatives.
        double P0[3] = {0, 0, 0}, D0[3] = {0, 0, 0}, P1[3] = {0, 0, 0}, D1[3] = {0, 0, 0};
        span0 = HR_EvNurb1Der(rail0, span0, t0[i], 1, P0, D0);
        if (span0 < 0) {
            HR_ERROR("HR_Get2RailFrames: evaluation of first rail failed");
            return -1;
        }
        span1 = HR_EvNurb1Der(rail1, span1, t1[i], 1, P1, D1);
        if (span1 < 0) {
            HR_ERROR("HR_Get2RailFrames: evaluation of second rail failed");
            return -2;
        }
        double* F = frame + 12 * i;
        // The scale is taken into a local because the caller may pass null for the array.
        double s = 0.0;
        const int rc = HR_Get2RailFrame(P0, D0, P1, D1, &s, F, F + 3, F + 6, F + 9);
        if (scale)
            scale[i] = s;
        if (rc < 0) {
            HR_ERROR("HR_Get2RailFrames:");
            return -3;
        }
        // Rails that start at one point: the frame from the tangents has X
        // pointing from the second rail to the first as they part; turn it
        // so that X points from the first to the second like every other.
        if (i == 0 && rc == 1)
            for (int k = 3; k < 9; k++)
                F[k] = -F[k];
    }
    return 0;
}
#undef CHECK_2RAIL

// ===== sweeps ================================================================

int CheckSweepInput(int rail_count, const HR_SweepInput* pInput)
{
    HR_ILLEGAL_IF(rail_count < 1 || rail_count > 2);
    HR_ILLEGAL_IF(!pInput);
    HR_ILLEGAL_IF(pInput->shape_count < 2);
    HR_ILLEGAL_IF(!pInput->shape_cv);
    const int n = pInput->shape_count;
    // The last shape is left out here because it may be null when the sweep is closed or the
    // previous shape is repeated. The test further down requires it in the remaining case.
    for (int i = 0; i < n - 1; i++)
        HR_ILLEGAL_IF(!pInput->shape_cv[i]);
    HR_ILLEGAL_IF(pInput->shape_is_rat < 0 || pInput->shape_is_rat > 1);
    HR_ILLEGAL_IF(pInput->shape_order < 2 || pInput->shape_order > pInput->shape_cv_count);
    HR_ILLEGAL_IF(!pInput->shape_knot);
    HR_ILLEGAL_IF_TEXT(!(pInput->tolerance >= 0.0), "pInput->tolerance < 0.0");
    HR_ILLEGAL_IF(pInput->blend_option < 0 || pInput->blend_option > 1);
    HR_ILLEGAL_IF_TEXT(!hr_KnotsIncrease(pInput->shape_order + pInput->shape_cv_count - 2,
                                         pInput->shape_knot),
                       "bad pInput->shape_knot");
    HR_ILLEGAL_IF_TEXT(!pInput->is_closed && pInput->bRepeatLastShape == 0 && !pInput->shape_cv[n - 1],
                       "!pInput->shape_cv[pInput->shape_count-1]");
    for (int i = 0; i < rail_count; i++) {
        const HR_Nurb* rail = pInput->apRail[i];
        HR_ILLEGAL_IF_TEXT(!rail || !rail->knot || !rail->cv || rail->dim < 1 || rail->is_rat < 0 ||
                               rail->is_rat > 1 || rail->order < 2 || rail->cv_count < rail->order,
                           "!pInput->apRail[i]||!pInput->apRail[i]->knot||!pInput->apRail[i]->cv||"
                           "pInput->apRail[i]->dim<1||pInput->apRail[i]->is_rat<0||pInput->apRail["
                           "i]->is_rat>1 ||pInput->apRail[i]->order<2||pInput->apRail[i]->cv_count<"
                           "pInput->apRail[i]->order");
        HR_ILLEGAL_IF_TEXT(!hr_NurbUsable(rail), "bad knots of pInput->apRail[i]");
        const double* p = pInput->aRailParameter[i];
        HR_ILLEGAL_IF(!pInput->aRailParameter[i]);
        double t0 = 0.0, t1 = 0.0;
        HR_ILLEGAL_IF(HR_GetNurbDomain(pInput->apRail[i],&t0, &t1) != HR_SUCCESS);
        HR_ILLEGAL_IF(t0 >= t1);
        HR_ILLEGAL_IF_TEXT(!(p[0] >= t0), "pInput->aRailParameter[i][0] < t0");
        HR_ILLEGAL_IF_TEXT(!(p[0] <= t1), "pInput->aRailParameter[i][0] > t1");
        HR_ILLEGAL_IF_TEXT(!(p[n - 1] >= t0), "pInput->aRailParameter[i][pInput->shape_count-1] < t0");
        HR_ILLEGAL_IF_TEXT(!(p[n - 1] <= t1), "pInput->aRailParameter[i][pInput->shape_count-1] > t1");
        // Strict increase matters because GetSweepKnots refits the rail between neighbouring
        // shapes, and a piece of zero length has no curve to fit.
        for (int j = 1; j < n; j++)
            HR_ILLEGAL_IF_TEXT(!(p[j - 1] < p[j]),
                               "pInput->aRailParameter[i][j-1] >= pInput->aRailParameter[i][j]");
        // A closed sweep has to use the whole rail, so its first and last parameters must equal
        // the domain ends exactly, without a tolerance.
        if (pInput->is_closed) {
            HR_ILLEGAL_IF_TEXT(t0 != p[0], "t0 != pInput->aRailParameter[i][0]");
            HR_ILLEGAL_IF_TEXT(t1 != p[n - 1],
                               "t1 != pInput->aRailParameter[i][pInput->shape_count-1]");
        }
    }
    // A slot for a rail that is not used must be null, so a one-rail call with a second rail
    // filled in is refused rather than silently ignoring it.
    for (int i = rail_count; i < 2; i++) {
        HR_ILLEGAL_IF(pInput->apRail[i]);
        HR_ILLEGAL_IF(pInput->aRailParameter[i]);
    }
    return 0;
}

// Both arrays must come from malloc. Clearing the struct afterwards makes a second call on it
// harmless, which the error paths of GetSweepKnots depend on.
static void FreeNurbArrays(HR_Nurb* c)
{
    std::free(c->cv);
    std::free(c->knot);
    *c = HR_Nurb{};
}

// Splits a fit of several curves (points one after another) back into its
// curves, each of dimension dims[i].
static int SplitFamily(const HR_Nurb* fam, int count, const int* dims, HR_Nurb* out)
{
    // All outputs are cleared before anything is allocated, so after a failed allocation the
    // caller can free each one. The clearing also leaves is_rat at 0.
    for (int i = 0; i < count; i++)
        out[i] = HR_Nurb{};
    int offset = 0;
    for (int i = 0; i < count; i++) {
        const int kc = fam->order + fam->cv_count - 2;
        out[i].cv = static_cast<double*>(std::malloc(sizeof(double) * size_t(fam->cv_count) * dims[i]));
        out[i].knot = static_cast<double*>(std::malloc(sizeof(double) * size_t(kc)));
        if (!out[i].cv || !out[i].knot)
            return HR_OUT_OF_MEMORY;
        std::memcpy(out[i].knot, fam->knot, sizeof(double) * kc);
        // With dims 3 and 3 a family vertex has 6 coordinates: 0 to 2 go to the first curve and 3
        // to 5 to the second. Each curve receives its own copy of the knots, so they can be freed
        // separately.
        for (int j = 0; j < fam->cv_count; j++)
            std::memcpy(out[i].cv + size_t(j) * dims[i], fam->cv + size_t(j) * fam->dim + offset,
                        sizeof(double) * dims[i]);
        out[i].dim = dims[i];
        out[i].order = fam->order;
        out[i].cv_count = fam->cv_count;
        offset += dims[i];
    }
    return 0;
}

// Arc length along the fit(s) from a to b: one rail, or the mean of two.
static double FitLength(int count, const HR_Nurb* fits, double a, double b)
{
    double sum = 0.0;
    for (int i = 0; i < count; i++) {
        double L = 0.0;
        // When the length cannot be computed, the parameter length of the interval stands in,
        // which keeps the knots increasing.
        if (HR_LengthNurb(&fits[i], a, b, 0.0001, nullptr, nullptr, nullptr, &L) != 0)
            L = b - a;
        sum += L;
    }
    return sum / count;
}

// Walks the shapes in pairs, refits the rail piece between them and adds each span's arc length to
// a running knot value. Surface direction 0 is therefore measured in rail length, or in the mean
// length of two rails. The knot array is handed to pNurbSrf even when the periodic check fails, so
// the caller has to release it.
int GetSweepKnots(const HR_Nurb* rail0, const HR_Nurb* rail1, int shape_count, const double* t0,
                  const double* t1, double tolerance, int periodic, HR_NurbSrf* pNurbSrf,
                  double* shape_s)
{
    const int E = periodic ? 2 : 1, rails = rail1 ? 2 : 1;
    // With two rails a piece passes through two fits, its own and the common one. Half the
    // tolerance for each keeps the sum of both within the whole.
    tolerance *= 0.5;
    // A tolerance of 0 cannot be met by a refit; ask for what doubles allow.
    if (!(tolerance > 0.0))
        tolerance = 1e-10;
    // A cubic in this knot convention begins with order - 1 = 3 equal knots. The matching end
    // knots are added after the loop.
    std::vector<double> knots = {0.0, 0.0, 0.0};
    shape_s[0] = 0.0;
    for (int k = 1; k < shape_count; k++) {
        HR_Nurb fits[2] = {};
        int rc = HR_NurbFitToNurb(rail0, t0[k - 1], t0[k], tolerance, 0.0, 1, &fits[0]);
        if (rc >= 0 && rail1) {
            HR_Nurb piece1 = {};
            rc = HR_NurbFitToNurb(rail1, t1[k - 1], t1[k], tolerance, 0.0, 1, &piece1);
            HR_Nurb common = {};
            if (rc >= 0) {
                const HR_Nurb* pieces[2] = {&fits[0], &piece1};
                // Both pieces are fitted together as one curve so that they share a knot vector.
                // Without it, one set of surface knots could not describe both rails.
                rc = HR_NurbFitToNurbs(2, pieces, nullptr, tolerance, 0.0, &common);
            }
            if (rc >= 0) {
                double a0, b0, a1, b1;
                HR_GetNurbDomain(&fits[0], &a0, &b0);
                HR_GetNurbDomain(&piece1, &a1, &b1);
                // The shared domain becomes 0 to the mean of the two domain ends: pieces ending at
                // 4 and 6 give 0..5.
                HR_SetKnotDomain(0.0, 0.5 * (b0 + b1), common.order, common.cv_count, common.knot);
                const int dims[2] = {rail0->dim, rail1->dim};
                // The single fit is released before SplitFamily writes the two matching curves
                // over the same array.
                FreeNurbArrays(&fits[0]);
                rc = SplitFamily(&common, 2, dims, fits);
            }
            FreeNurbArrays(&piece1);
            FreeNurbArrays(&common);
        }
        if (rc < 0) {
            FreeNurbArrays(&fits[0]);
            FreeNurbArrays(&fits[1]);
            return -1;
        }
        const HR_Nurb& f = fits[0];
        const int kc = f.order + f.cv_count - 2;
        double prev = f.knot[f.order - 2];
        // F and m are the knot multiplicities at the two ends of the current span. At the first
        // and last shape E replaces them, 1 for an open sweep and 2 for a periodic one, because
        // the fit's end knots there say nothing about smoothness.
        int F = k == 1 ? E : HR_GetKnotMultiplicity(kc, f.knot, f.order - 2);
        for (int i = f.order - 1; i <= f.cv_count - 1;) {
            const double cur = f.knot[i];
            int m = HR_GetKnotMultiplicity(kc, f.knot, i);
            const int last_knot = i + m >= f.cv_count;  // the run reaches the domain end
            if (last_knot && k == shape_count - 1)
                m = E;
            // New knots are written once each, so extra knots inside the span make up for the
            // repeated ones of the fit. Multiplicities 1 and 1 leave the span whole, 1 and 2 halve
            // it, and a 3 at either end cuts it in three. A span from 0 to 3 is then cut at 1 and
            // 2, each part adding its own arc length.
            if (F + m > 2) {
                const int G = F == 3 || m == 3 ? 3 : 2;
                double from = prev;
                for (int w = 1; w < G; w++) {
                    const double mid = ((G - w) * prev + w * cur) / G;
                    knots.push_back(knots.back() + FitLength(rails, fits, from, mid));
                    from = mid;
                }
                knots.push_back(knots.back() + FitLength(rails, fits, from, cur));
            } else {
                knots.push_back(knots.back() + FitLength(rails, fits, prev, cur));
            }
            prev = cur;
            F = m;
            i += HR_GetKnotMultiplicity(kc, f.knot, i);
            if (last_knot)
                break;
        }
        // The shape's surface parameter is a copy of the knot just added, so later exact
        // comparisons between knots and shape parameters hold.
        shape_s[k] = knots.back();
        FreeNurbArrays(&fits[0]);
        FreeNurbArrays(&fits[1]);
    }
    // The list holds three start knots and one knot per span end, which equals the vertex count of
    // a cubic before the two extra end knots are added.
    int cv_count = int(knots.size());
    const double end = knots.back();
    if (periodic && cv_count < 4 + 2) {
        // Subdivide the closing span so that a periodic cubic exists.
        const double a = knots[size_t(cv_count) - 2];
        if (cv_count == 4) {
            const double s0 = knots[2];
            knots.insert(knots.end() - 1, {s0 + (end - s0) / 3.0, s0 + 2.0 * (end - s0) / 3.0});
        } else {
            // Halves both existing spans: 0, 0, 0, 2, 4 becomes 0, 0, 0, 1, 2, 3, 4. This adds two
            // vertices, while the end value and the shape parameters stay the same.
            const double b = knots[size_t(cv_count) - 3];
            knots.insert(knots.end() - 2, 0.5 * (b + a));
            knots.insert(knots.end() - 1, 0.5 * (a + end));
        }
        cv_count += 2;
    }
    knots.push_back(end);
    knots.push_back(end);
    double* out = static_cast<double*>(std::malloc(sizeof(double) * knots.size()));
    if (!out)
        return HR_OUT_OF_MEMORY;
    std::memcpy(out, knots.data(), sizeof(double) * knots.size());
    std::free(pNurbSrf->knot[0]);
    pNurbSrf->knot[0] = out;
    pNurbSrf->cv_count[0] = cv_count;
    if (periodic) {
        // Replaces the repeated knots outside the domain by ones that continue the spacing from
        // the opposite end. The knots inside are already final, so this must come last.
        HR_SetPeriodicKnots(4, cv_count, out);
        if (HR_IsPeriodicKnotVector(4, cv_count, out) != 1) {
            HR_ERROR("non-periodic sweep rail knots");
            return -2;
        }
    }
    return 0;
}

// Selects the rows cv0..cv1 to be interpolated. An open sweep takes all n. A periodic one takes n
// - order + 1, because its last order - 1 vertices repeat the first ones.
int HR_GetSweepGrevAb(const HR_NurbSrf* pNurbSrf, int periodic, int* cv0, int* cv1, double* gt)
{
    const int order = pNurbSrf->order[0], n = pNurbSrf->cv_count[0];
    const double* knot = pNurbSrf->knot[0];
    const double s0 = knot[order - 2], s1 = knot[n - 1];
    if (HR_GetGrevAb(order, n, knot, 0, n - 1, gt) != 0) {
        HR_ERROR("HR_GetSweepGrevAb() bogus rail knots\n");
        return -1;
    }
    *cv0 = 0;
    *cv1 = n - 1;
    if (periodic) {
        *cv0 = order - 2;
        // Starts at the first abscissa inside the domain. For knots -2, -1, 0, ..., 6 with n = 7
        // and order 4, the abscissae are -1 to 5 and the domain is 0..4, so cv0 = 1 and cv1 = 4,
        // covering abscissae 0 to 3.
        for (int i = 0; i < order - 2; i++)
            if (gt[i] >= s0) {
                *cv0 = i;
                break;
            }
        *cv1 = *cv0 + n - order;
    }
    if (gt[*cv0] < s0 || gt[*cv1] > s1) {
        HR_ERROR("2 rail sweep has gt[cv0] < s0 or gt[cv1] > s1");
        return -1;
    }
    // In a periodic sweep both domain ends are the same point, so having rows at both would state
    // one condition twice and leave too few for the rest.
    if (periodic && gt[*cv0] == s0 && gt[*cv1] == s1) {
        HR_ERROR("periodic 2 rail sweep has gt[cv0] == s0 and gt[cv1] == s1\n");
        return -1;
    }
    return 0;
}

// Turns surface parameters into rail parameters. Between two shapes, the fraction of the surface
// interval is taken as the fraction of rail length: with shape_s = 0, 4, 10, g = 7 lands halfway
// by length between the second and third shape. Each rail is measured separately, so paired rows
// sit at equal fractions of both.
int GetSweepFrameAb(const HR_Nurb* rail0, const HR_Nurb* rail1, int shape_count, const double* t0,
                    const double* t1, int n, const double* g, const double* shape_s,
                    double* rail0_t, double* rail1_t)
{
    int next = 0;
    std::vector<double> f;
    for (int k = 1; k < shape_count && next < n; k++) {
        int end = next + 1;
        const int last_segment = k == shape_count - 1;
        // A row exactly at a shape's parameter belongs to the interval ending there, and the last
        // interval takes whatever remains.
        while (end < n && (last_segment || g[end] <= shape_s[k]))
            end++;
        const double a = shape_s[k - 1], b = shape_s[k];
        f.clear();
        for (int i = next; i < end; i++) {
            // The end of the interval is matched exactly so that a row at a shape receives the
            // fraction 1 with no rounding, and the clamp absorbs rounding elsewhere.
            double v = g[i] == b ? 1.0 : (g[i] - a) / (b - a);
            v = std::clamp(v, 0.0, 1.0);
            // Fractions must increase for the arc-length search.
            if (!f.empty() && v <= f.back())
                v = f.back();
            f.push_back(v);
        }
        const int count = end - next;
        for (int r = 0; r < (rail1 ? 2 : 1); r++) {
            const HR_Nurb* rail = r == 0 ? rail0 : rail1;
            const double* tr = r == 0 ? t0 : t1;
            double* out = (r == 0 ? rail0_t : rail1_t) + next;
            int strictly = 1;
            for (int i = 1; i < count; i++)
                strictly &= f[i] > f[i - 1];
            // Equal fractions or a failed length search fall back to straight interpolation in the
            // rail parameter: between 2 and 6, a fraction of 0.25 gives 3. The result is still
            // usable, so only a warning is raised and the function goes on.
            if (!strictly || HR_ArcLengthPointsOnNurb(rail, tr[k - 1], tr[k], count, f.data(),
                                                      0.0001, out, nullptr) < 0) {
                HR_WARNING(r == 0 ? "GetSweepFrameAb(): HR_ArcLengthPointsOnNurb(rail0,...) "
                                    "failed - using input parameterization"
                                  : "GetSweepFrameAb(): HR_ArcLengthPointsOnNurb(rail1,...) "
                                    "failed - using input parameterization");
                for (int i = 0; i < count; i++)
                    out[i] = tr[k - 1] + f[i] * (tr[k] - tr[k - 1]);
            }
        }
        next = end;
    }
    return 0;
}

namespace {

// The weights of the shapes along the sweep: one cubic (or linear) curve of
// dimension n whose coordinate i is shape i's weight function.
struct SweepBlend {
    double f;        // 2^e, the exponent of the weights
    int normalize;   // weights made to sum (in squares) to 1
    int n;           // shapes
    // Holds the weights of the latest EvSweepBlend call, one per shape; the next call overwrites
    // them.
    std::vector<double> w;
    std::vector<double> cv;
    std::vector<double> knot;
    // Points into cv and knot above, so those vectors must not be resized once the curve is set.
    HR_Nurb curve;
};

}  // namespace

// Slope at x0 of the parabola through (x0, y0), (x1, y1), (x2, y2).
static double ParabolaSlope(double x0, double x1, double x2, double y0, double y1, double y2)
{
    const double d01 = (y1 - y0) / (x1 - x0), d12 = (y2 - y1) / (x2 - x1);
    const double c = (d12 - d01) / (x2 - x0);
    return d01 - c * (x1 - x0);
}

// Chooses among three weight curves: straight lines for option 1 with two shapes, a smooth step
// between neighbours for option 0, and a curve through all shapes for option 1 with enough of
// them. Option 1 on a closed sweep of three shapes falls back to the smooth step, as only two of
// them are distinct.
static int BuildSweepBlend(int option, int periodic, double exponent, int n, const double* s,
                           SweepBlend* b)
{
    b->n = n;
    b->w.assign(size_t(n), 0.0);
    exponent = std::clamp(exponent, -5.0, 5.0);
    // The exponent 0 is set to exactly 1, which EvSweepBlend tests for to skip the reshaping.
    b->f = exponent == 0.0 ? 1.0 : std::pow(2.0, exponent);
    b->normalize = 0;
    const int global = option == 1 && n >= (periodic ? 4 : 3);
    if (option == 1 && n == 2) {
        b->knot = {s[0], s[1]};
        b->cv = {1.0, 0.0, 0.0, 1.0};
        b->curve = {n, 0, 2, 2, b->cv.data(), b->knot.data()};
        return 0;
    }
    if (!global) {
        const int m = 3 * n - 2;
        b->knot.clear();
        for (int i = 0; i < n; i++)
            b->knot.insert(b->knot.end(), 3, s[i]);
        b->cv.assign(size_t(m) * n, 0.0);
        // Shape i's weight is 1 at its own vertex and at the neighbours on each side, so it
        // arrives and leaves with zero slope. Between two shapes only their own weights are
        // nonzero and they sum to 1: a quarter of the way along, they are 0.84375 and 0.15625.
        for (int i = 0; i < n; i++)
            for (int v = 3 * i - 1; v <= 3 * i + 1; v++)
                if (v >= 0 && v < m)
                    b->cv[size_t(v) * n + i] = 1.0;
        // The last shape of a closed sweep is the first again, so its weight is handed to shape 0
        // and coordinate n - 1 stays zero throughout.
        if (periodic) {
            for (int v = 0; v < m; v++)
                b->cv[size_t(v) * n + (n - 1)] = 0.0;
            b->cv[size_t(m - 2) * n] = 1.0;
            b->cv[size_t(m - 1) * n] = 1.0;
        }
        b->curve = {n, 0, 4, m, b->cv.data(), b->knot.data()};
        return 0;
    }
    // A cubic through all shapes can make weights overshoot below 0 or above 1, so these are
    // normalised after each evaluation.
    b->normalize = 1;
    const int m = n + 2;
    b->knot.assign(size_t(m) + 2, 0.0);
    b->cv.assign(size_t(m) * n, 0.0);
    // Every shape parameter becomes a knot, and the rows of cv first hold the values to be met
    // there: 1 for the shape itself and 0 for the others. The solver then replaces them by the
    // vertices.
    for (int i = 0; i < n; i++)
        b->knot[2 + i] = s[i];
    if (periodic) {
        // Distinct shapes 0 .. n-2; the last is the first again.
        for (int i = 0; i + 1 < n; i++)
            b->cv[size_t(i + 1) * n + i] = 1.0;
        HR_SetPeriodicKnots(4, m, b->knot.data());
        if (HR_SolveInterpPeriodic(n, m, b->knot.data(), b->cv.data()) != 0)
            return -1;
    } else {
        b->knot[0] = b->knot[1] = s[0];
        b->knot[m] = b->knot[m + 1] = s[n - 1];
        b->cv[size_t(0) * n + 0] = 1.0;
        b->cv[size_t(m - 1) * n + (n - 1)] = 1.0;
        for (int i = 1; i + 1 < n; i++)
            b->cv[size_t(i + 1) * n + i] = 1.0;
        // End vertices from the slopes of the parabolas through the first
        // and the last three shapes' values.
        const double h0 = b->knot[3] - b->knot[2], h1 = b->knot[m - 1] - b->knot[m - 2];
        // A clamped cubic leaves its end with slope 3 * (c1 - c0) / h, which gives c1 = c0 + h *
        // slope / 3. For shapes at 0, 1 and 2, the first shape's slope is -1.5 and its second
        // vertex 0.5. The same parabola read backwards serves the far end, hence the index j and
        // the minus sign.
        for (int i = 0; i < 3; i++) {
            const double y[3] = {i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0};
            const double slope0 = ParabolaSlope(s[0], s[1], s[2], y[0], y[1], y[2]);
            b->cv[size_t(1) * n + i] = b->cv[size_t(0) * n + i] + h0 * slope0 / 3.0;
            const int j = n - 1 - i;
            const double slope1 = ParabolaSlope(s[n - 1], s[n - 2], s[n - 3], y[0], y[1], y[2]);
            b->cv[size_t(m - 2) * n + j] = b->cv[size_t(m - 1) * n + j] - h1 * slope1 / 3.0;
        }
        if (HR_SolveInterpInterior(n, m, b->knot.data(), b->cv.data()) != 0)
            return -1;
    }
    b->curve = {n, 0, 4, m, b->cv.data(), b->knot.data()};
    return 0;
}

static void NormalizeWeights(std::vector<double>& w)
{
    double sum = 0.0;
    for (double v : w)
        sum += v * v;
    if (sum == 0.0)
        return;
    for (double& v : w)
        v = (v < 0.0 ? -v * v : v * v) / sum;
}

static int EvSweepBlend(SweepBlend* b, double g)
{
    double* out[1] = {b->w.data()};
    if (HR_EvNurb(&b->curve, 0, g, 0, 1, out) < 0)
        return -1;
    if (b->normalize)
        NormalizeWeights(b->w);
    // The power is applied to the size and the sign put back, because pow of a negative base with
    // a fractional exponent is NaN. The normalising step squares once more: with f = 2, weights
    // 0.25 and 0.75 become 0.0625 and 0.5625, and end near 0.012 and 0.988.
    if (b->f != 1.0) {
        for (double& v : b->w)
            if (v != 0.0 && std::fabs(v) != 1.0)
                v = v < 0.0 ? -std::pow(-v, b->f) : std::pow(v, b->f);
        NormalizeWeights(b->w);
    }
    return 0;
}

// The map taking points placed at frame Fk (scale sk) to frame Fg (scale
// sg): P -> (sg / sk) R (P - Ok) + Og, R turning Fk's axes into Fg's. With
// flip, Fk's Y axis is taken negated.
static void FrameMap(const double* Fk, double sk, const double* Fg, double sg, int flip,
                     HR_Xform M)
{
    // A scale of 0 marks a place where the rails meet. It is replaced by 1 so that neither a
    // division by zero nor a map collapsing the shape to a point results.
    if (sk == 0.0)
        sk = 1.0;
    if (sg == 0.0)
        sg = 1.0;
    // With two rails this is the ratio of their distances: scales 2 and 3 give 1.5, so a shape end
    // 2 units along Fk's X lands 3 units along Fg's X, again on the rail.
    const double q = sg / sk;
    double R[3][3];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            double v = 0.0;
            for (int a = 0; a < 3; a++) {
                const double ka = Fk[3 + 3 * a + c] * (flip && a == 1 ? -1.0 : 1.0);
                // Sums, over the three axes, target axis times source axis. Since the source axes
                // are orthonormal, this reads a point's coordinates in Fk and rebuilds them in Fg.
                v += Fg[3 + 3 * a + r] * ka;
            }
            R[r][c] = q * v;
        }
    for (int r = 0; r < 3; r++) {
        double t = Fg[r];
        for (int c = 0; c < 3; c++) {
            M[4 * r + c] = R[r][c];
            // The translation is Og - R * Ok, which sends the origin of Fk exactly to the origin
            // of Fg.
            t -= R[r][c] * Fk[c];
        }
        M[4 * r + 3] = t;
    }
    M[12] = M[13] = M[14] = 0.0;
    M[15] = 1.0;
}

// count vertices (3 + is_rat) moved by M, added to row times w (w = 1 and
// add = 0 overwrite the row).
static void AddMovedShape(const HR_Xform M, int is_rat, int count, const double* shape, double w,
                          int add, double* row)
{
    const int cvdim = 3 + is_rat;
    for (int j = 0; j < count; j++) {
        double Q[4];
        const double* P = shape + size_t(j) * cvdim;
        // Rational vertices go through the four-dimensional map with their weights, so the weights
        // are blended in the row as well.
        if (is_rat) {
            HR_Xform4DPoint(M, P, Q);
        } else {
            // An affine map: no weight to divide by.
            for (int r = 0; r < 3; r++)
                Q[r] = M[4 * r] * P[0] + M[4 * r + 1] * P[1] + M[4 * r + 2] * P[2] + M[4 * r + 3];
        }
        double* out = row + size_t(j) * cvdim;
        for (int k = 0; k < cvdim; k++)
            out[k] = (add ? out[k] : 0.0) + w * Q[k];
    }
}

namespace {

// What both sweeps share while building the rows.
struct SweepWork {
    const HR_SweepInput* in;
    int periodic;
    int n;                          // shapes
    std::vector<double> shape_s;    // surface parameters of the shapes
    std::vector<double> gt;         // Greville abscissae of direction 0
    int cv0, cv1;
    std::vector<double> shape_frames;  // 12 per shape
    // Left empty by the one-rail sweep; ChooseLastShape and BlendSweepShapes take an empty vector
    // to mean one rail and use a scale of 1.
    std::vector<double> shape_scale;   // per shape (two rails)
    // Indexed from 0, so row r of the surface uses entry r - cv0, whereas gt is indexed by r
    // itself.
    std::vector<double> row_frames;    // 12 per row cv0 .. cv1
    std::vector<double> row_scale;
    std::vector<double> moved_last;    // the last shape when it is made here
    // Borrowed pointers into the caller's arrays or into moved_last, which must therefore keep its
    // size while they are in use.
    std::vector<const double*> shapes;
};

}  // namespace

// The last shape: the first one for a closed sweep, the second-last moved
// to the last position when asked, else the caller's.
static int ChooseLastShape(SweepWork* w)
{
    const HR_SweepInput* in = w->in;
    const int n = w->n, count = in->shape_cv_count;
    w->shapes.assign(in->shape_cv, in->shape_cv + n);
    if (w->periodic) {
        w->shapes[n - 1] = in->shape_cv[0];
    } else if (in->bRepeatLastShape) {
        try {
            w->moved_last.resize(size_t(count) * (3 + in->shape_is_rat));
        } catch (const std::bad_alloc&) {
            return HR_OUT_OF_MEMORY;
        }
        HR_Xform M;
        const double s0 = w->shape_scale.empty() ? 1.0 : w->shape_scale[n - 2];
        const double s1 = w->shape_scale.empty() ? 1.0 : w->shape_scale[n - 1];
        FrameMap(&w->shape_frames[12 * size_t(n - 2)], s0, &w->shape_frames[12 * size_t(n - 1)], s1,
                 0, M);
        AddMovedShape(M, in->shape_is_rat, count, in->shape_cv[n - 2], 1.0, 0, w->moved_last.data());
        w->shapes[n - 1] = w->moved_last.data();
    }
    return 0;
}

// Fills rows cv0..cv1 with points the surface must pass through at their abscissae. They are not
// yet its vertices; InterpolateRows makes them so.
static int BlendSweepShapes(SweepWork* w, HR_NurbSrf* srf)
{
    const HR_SweepInput* in = w->in;
    const int n = w->n, count = in->shape_cv_count, cvdim = 3 + in->shape_is_rat;
    SweepBlend blend;
    if (BuildSweepBlend(in->blend_option, w->periodic, in->blend_exponent, n, w->shape_s.data(),
                        &blend) != 0)
        return -1;
    const int two = !w->shape_scale.empty();
    for (int r = w->cv0; r <= w->cv1; r++) {
        const double g = w->gt[r];
        if (EvSweepBlend(&blend, g) != 0)
            return -1;
        std::vector<double>& wt = blend.w;
        if (two) {
            // Where the rails meet, a shape has no width from which to scale it up. For rows away
            // from that end its weight therefore passes to the neighbouring shape, and only a row
            // exactly at the end still uses it.
            if (w->shape_scale[0] == 0.0 && g > w->shape_s[0]) {
                wt[1] += wt[0];
                wt[0] = 0.0;
            }
            if (w->shape_scale[n - 1] == 0.0 && g < w->shape_s[n - 1]) {
                wt[n - 2] += wt[n - 1];
                wt[n - 1] = 0.0;
            }
        }
        double* row = srf->cv + size_t(r) * count * cvdim;
        std::memset(row, 0, sizeof(double) * size_t(count) * cvdim);
        const double* Fg = &w->row_frames[12 * size_t(r - w->cv0)];
        const double sg = two ? w->row_scale[r - w->cv0] : 1.0;
        for (int k = 0; k < n; k++) {
            if (wt[k] == 0.0)
                continue;
            HR_Xform M;
            // A negative weight is applied as its absolute value to the shape mirrored in its
            // frame's Y axis, so overshoot bends the section the other way while the position
            // stays an average along the rail.
            FrameMap(&w->shape_frames[12 * size_t(k)], two ? w->shape_scale[k] : 1.0, Fg, sg,
                     wt[k] < 0.0, M);
            AddMovedShape(M, in->shape_is_rat, count, w->shapes[k], std::fabs(wt[k]), 1, row);
        }
    }
    return 0;
}

// Clears the result and sets its sizes; knot vector 1 is kept when it is
// the shapes' own.
static void PrepareSweepResult(const HR_SweepInput* in, HR_NurbSrf* srf)
{
    const int shared = srf->knot[1] == in->shape_knot;
    *srf = HR_NurbSrf{};
    srf->dim = 3;
    srf->is_rat = in->shape_is_rat;
    srf->order[0] = 4;
    srf->order[1] = in->shape_order;
    srf->cv_count[1] = in->shape_cv_count;
    if (shared)
        srf->knot[1] = in->shape_knot;
}

// Safe to call at any stage because free accepts null. The shapes' own knot vector belongs to the
// caller and is only detached.
static void FailSweepResult(const HR_SweepInput* in, HR_NurbSrf* srf)
{
    std::free(srf->cv);
    std::free(srf->knot[0]);
    srf->cv = nullptr;
    srf->knot[0] = nullptr;
    srf->cv_count[0] = 0;
    if (srf->knot[1] != in->shape_knot)
        std::free(srf->knot[1]);
    srf->knot[1] = nullptr;
}

// Knot vector 1 (shared or copied) and the vertex array; 0 or
// HR_OUT_OF_MEMORY.
static int AllocateSweepArrays(const HR_SweepInput* in, HR_NurbSrf* srf)
{
    if (srf->knot[1] != in->shape_knot) {
        const size_t kc = size_t(in->shape_order) + in->shape_cv_count - 2;
        srf->knot[1] = static_cast<double*>(std::malloc(sizeof(double) * kc));
        if (!srf->knot[1])
            return HR_OUT_OF_MEMORY;
        std::memcpy(srf->knot[1], in->shape_knot, sizeof(double) * kc);
    }
    const size_t size =
        size_t(srf->cv_count[0]) * size_t(srf->cv_count[1]) * size_t(3 + srf->is_rat);
    srf->cv = static_cast<double*>(std::calloc(size, sizeof(double)));
    return srf->cv ? 0 : HR_OUT_OF_MEMORY;
}

static int InterpolateRows(SweepWork* w, HR_NurbSrf* srf)
{
    // A whole row counts as one point with this many coordinates, so all its vertices are solved
    // for together in the same array.
    const int size = (3 + srf->is_rat) * srf->cv_count[1];
    return HR_GrevilleInterpolate(size, 0, 4, srf->cv_count[0], srf->cv, srf->knot[0],
                                  w->periodic, w->cv0, w->cv1, w->gt.data());
}

// Knot vector 0, the shapes' surface parameters and the rows to
// interpolate with their abscissae. 0; 1 the knots failed; 2 the abscissae
// failed; HR_OUT_OF_MEMORY.
static int SweepRows(SweepWork* w, const HR_Nurb* rail0, const HR_Nurb* rail1, const double* t0,
                     const double* t1, HR_NurbSrf* srf)
{
    w->shape_s.resize(size_t(w->n));
    const int rc = GetSweepKnots(rail0, rail1, w->n, t0, t1, w->in->tolerance, w->periodic, srf,
                                 w->shape_s.data());
    if (rc != 0)
        return rc == HR_OUT_OF_MEMORY ? rc : 1;
    w->gt.resize(size_t(srf->cv_count[0]));
    if (HR_GetSweepGrevAb(srf, w->periodic, &w->cv0, &w->cv1, w->gt.data()) != 0)
        return 2;
    return 0;
}

// 1 when the count points lie on one line: any plane through it would do,
// so none can be chosen.
static int PointsAreStraight(int count, const double* points)
{
    // The farthest point from the first gives the longest, and so steadiest, line to test against.
    // The tolerance grows with that distance, so the answer does not depend on the model's size.
    // Coincident points count as straight.
    int far = 0;
    double size = 0.0;
    for (int i = 1; i < count; i++) {
        const double d = HR_Distance(3, points, points + 3 * size_t(i));
        if (d > size) {
            size = d;
            far = i;
        }
    }
    if (!(size > 0.0))
        return 1;
    double dist = 0.0;
    return HR_IsLinear(3, 0, count, points, points, points + 3 * size_t(far),
                       HR_SQRT_EPSILON * size, &dist) == 1;
}

// Returns -1 for a rail that cannot be evaluated, -2 for no plane normal, -3 for failed knots or
// abscissae, -4 for frames and -5 for blending or interpolation. On success the surface owns its
// arrays, except a knot vector 1 that the caller chose to share.
int HR_1RailSweep(const HR_SweepInput* pInput, HR_NurbSrf* pNurbSrf)
{
    HR_ILLEGAL_IF(!pNurbSrf);
    if (CheckSweepInput(1, pInput) != 0) {
        HR_ERROR("ILLEGAL INPUT: CheckSweepInput(1,pInput) != HR_SUCCESS");
        return HR_ILLEGAL_INPUT;
    }
    const HR_Nurb* rail = pInput->apRail[0];
    HR_ILLEGAL_IF_TEXT(rail->dim != 3, "pInput->apRail[0]->dim != 3");
    PrepareSweepResult(pInput, pNurbSrf);
    SweepWork w;
    w.in = pInput;
    w.periodic = pInput->is_closed ? 1 : 0;
    w.n = pInput->shape_count;
    const int n = w.n;
    const double* t0 = pInput->aRailParameter[0];
    double P[3], T[3], N[3] = {0, 0, 0};
    // Only the return code matters here: a rail without a start tangent is refused before anything
    // is allocated.
    if (HR_EvNurbUnitTangent(rail, 0, t0[0], 1, P, T) < 0) {
        HR_ERROR("1RailSweep: can't evaluate rail.");
        return -1;
    }
    if (pInput->bPlanar == 1) {
        std::memcpy(N, pInput->PlanarNormal, sizeof N);
        // A zero PlanarNormal asks for the normal to be found from the rail's own vertices.
        if (N[0] == 0.0 && N[1] == 0.0 && N[2] == 0.0) {
            // The plane of the vertices; vertices on one line have none
            // (the fit would answer with any plane through the line).
            const int cvdim = 3 + rail->is_rat, count = rail->cv_count;
            std::vector<double> points(3 * size_t(count));
            for (int i = 0; i < count; i++) {
                const double* v = rail->cv + size_t(i) * cvdim;
                // Rational vertices are divided by their weight to give real positions for the
                // straightness test; a zero weight is treated as 1.
                const double w = rail->is_rat && v[3] != 0.0 ? v[3] : 1.0;
                for (int k = 0; k < 3; k++)
                    points[3 * size_t(i) + k] = v[k] / w;
            }
            double E[4] = {0, 0, 0, 0};
            if (PointsAreStraight(count, points.data()) ||
                HR_FitPlane(3, rail->is_rat, count, rail->cv, E) != 0) {
                HR_ERROR("HR_1RailSweep: can't invent planar frame normal.");
                return -2;
            }
            std::memcpy(N, E, sizeof N);
        }
        if (Unit3(N, N) == 0.0) {
            HR_ERROR("HR_1RailSweep: can't invent planar frame normal.");
            return -2;
        }
    }
    int rc = SweepRows(&w, rail, nullptr, t0, nullptr, pNurbSrf);
    if (rc != 0) {
        if (rc == 1)
            HR_ERROR("HR_1RailSweep: GetSweepKnots() failed.");
        FailSweepResult(pInput, pNurbSrf);
        return rc == HR_OUT_OF_MEMORY ? rc : -3;
    }
    // Rail parameters of the rows, with the shapes' ends where the rows do
    // not reach them, so that one frame list starts at the first shape.
    const int row_count = w.cv1 - w.cv0 + 1;
    // A periodic sweep may have its first row after the first shape. The first shape's parameter
    // is then put in front, because rotation-minimising frames depend on where the walk starts and
    // must begin where the shapes' frames do.
    const int front = w.gt[w.cv0] > w.shape_s[0] ? 1 : 0;
    // With two shapes the last shape's frame is read from this same list, so its parameter has to
    // be there. With more shapes they get a walk of their own.
    const int back = n == 2 && w.gt[w.cv1] < w.shape_s[1] ? 1 : 0;
    std::vector<double> list(size_t(front + row_count + back));
    if (front)
        list[0] = t0[0];
    if (back)
        list.back() = t0[n - 1];
    GetSweepFrameAb(rail, nullptr, n, t0, nullptr, row_count, &w.gt[w.cv0], w.shape_s.data(),
                    list.data() + front, nullptr);
    std::vector<double> frames(12 * list.size());
    w.shape_frames.resize(12 * size_t(n));
    const double* X0 = nullptr;
    if (pInput->bPlanar == 1)
        rc = HR_GetPlanarRailFrames(N, rail, int(list.size()), list.data(), frames.data());
    else
        rc = HR_Get1RailFrames(X0, rail, int(list.size()), list.data(), frames.data());
    // Both walks start at t0[0] with the same start direction, so the shapes' frames and the rows'
    // frames belong to one motion and can be compared by FrameMap.
    if (rc == 0 && n > 2) {
        if (pInput->bPlanar == 1)
            rc = HR_GetPlanarRailFrames(N, rail, n, t0, w.shape_frames.data());
        else
            rc = HR_Get1RailFrames(X0, rail, n, t0, w.shape_frames.data());
    } else if (rc == 0) {
        std::memcpy(&w.shape_frames[0], &frames[0], 12 * sizeof(double));
        std::memcpy(&w.shape_frames[12], &frames[frames.size() - 12], 12 * sizeof(double));
    }
    if (rc != 0) {
        HR_ERROR("HR_1RailSweep: can't get frames.");
        FailSweepResult(pInput, pNurbSrf);
        return -4;
    }
    // Cuts out the rows' frames, dropping the entry added in front and the one added at the back.
    w.row_frames.assign(frames.begin() + 12 * front, frames.begin() + 12 * (front + row_count));
    rc = AllocateSweepArrays(pInput, pNurbSrf);
    if (rc == 0)
        rc = ChooseLastShape(&w);
    if (rc != 0) {
        HR_ERROR("HR_1RailSweep");
        FailSweepResult(pInput, pNurbSrf);
        return HR_OUT_OF_MEMORY;
    }
    if (BlendSweepShapes(&w, pNurbSrf) != 0 || InterpolateRows(&w, pNurbSrf) != 0) {
        HR_ERROR("HR_1RailSweep: Greville interpolation failed.");
        FailSweepResult(pInput, pNurbSrf);
        return -5;
    }
    return 0;
}

// Follows the same stages as the one-rail sweep, but each frame comes from a pair of rail points
// and carries a scale. No frame depends on its neighbours, so shapes and rows can be computed in
// separate lists without added end parameters.
int HR_2RailSweep(const HR_SweepInput* pInput, void* user, HR_SweepRowFunc callback,
                  HR_NurbSrf* pNurbSrf)
{
    if (!pNurbSrf || CheckSweepInput(2, pInput) != 0) {
        HR_ERROR("ILLEGAL INPUT: !pNurbSrf && CheckSweepInput(2,pInput) != HR_SUCCESS");
        return HR_ILLEGAL_INPUT;
    }
    PrepareSweepResult(pInput, pNurbSrf);
    SweepWork w;
    w.in = pInput;
    w.periodic = pInput->is_closed ? 1 : 0;
    w.n = pInput->shape_count;
    const int n = w.n;
    const HR_Nurb* rail0 = pInput->apRail[0];
    const HR_Nurb* rail1 = pInput->apRail[1];
    const double* t0 = pInput->aRailParameter[0];
    const double* t1 = pInput->aRailParameter[1];
    int rc = SweepRows(&w, rail0, rail1, t0, t1, pNurbSrf);
    if (rc != 0) {
        if (rc == 1)
            HR_ERROR("2 rail GetSweepKnots() failed.\n");
        FailSweepResult(pInput, pNurbSrf);
        return rc == HR_OUT_OF_MEMORY ? rc : -2;
    }
    const int row_count = w.cv1 - w.cv0 + 1;
    std::vector<double> r0(static_cast<size_t>(row_count)), r1(static_cast<size_t>(row_count));
    GetSweepFrameAb(rail0, rail1, n, t0, t1, row_count, &w.gt[w.cv0], w.shape_s.data(), r0.data(),
                    r1.data());
    w.shape_frames.resize(12 * size_t(n));
    w.shape_scale.resize(size_t(n));
    w.row_frames.resize(12 * size_t(row_count));
    w.row_scale.resize(size_t(row_count));
    if (HR_Get2RailFrames(rail0, rail1, n, t0, t1, w.shape_scale.data(), w.shape_frames.data()) !=
            0 ||
        HR_Get2RailFrames(rail0, rail1, row_count, r0.data(), r1.data(), w.row_scale.data(),
                          w.row_frames.data()) != 0) {
        HR_ERROR("HR_2RailSweep: can't get frames.");
        FailSweepResult(pInput, pNurbSrf);
        return -3;
    }
    rc = AllocateSweepArrays(pInput, pNurbSrf);
    if (rc == 0)
        rc = ChooseLastShape(&w);
    if (rc != 0) {
        HR_ERROR("HR_2RailSweep");
        FailSweepResult(pInput, pNurbSrf);
        return HR_OUT_OF_MEMORY;
    }
    if (BlendSweepShapes(&w, pNurbSrf) != 0) {
        HR_ERROR("G interp failed in 2 rail sweep\n");
        FailSweepResult(pInput, pNurbSrf);
        return -4;
    }
    // The callback sees each row before the interpolation, with the rail parameters it belongs to.
    // The section's vertices lie in the surface array itself, so values changed there are the ones
    // interpolated. The pointers must not be kept, since InterpolateRows overwrites these rows.
    if (callback) {
        const int count = pInput->shape_cv_count, cvdim = 3 + pInput->shape_is_rat;
        for (int r = w.cv0; r <= w.cv1; r++) {
            HR_Nurb section = {3, pInput->shape_is_rat, pInput->shape_order, count,
                               pNurbSrf->cv + size_t(r) * count * cvdim, pInput->shape_knot};
            callback(user, r0[r - w.cv0], r1[r - w.cv0], &section);
        }
    }
    if (InterpolateRows(&w, pNurbSrf) != 0) {
        HR_ERROR("G interp failed in 2 rail sweep\n");
        FailSweepResult(pInput, pNurbSrf);
        return -4;
    }
    return 0;
}
