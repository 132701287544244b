// SWEEP.cpp: moving frames along rails (rotation-minimising frames along a
// space curve, frames of a planar rail, frames between two rails) and the
// one-rail and two-rail sweeps built on them: the rail refitted between the
// shapes, rows of vertices at the Greville abscissae blended from the shapes
// moved into each row's frame, and a final Greville interpolation.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "src/hr/hr_local.h"

static const char* const hr_source = "SWEEP";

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
    return std::isfinite(len) ? len : 0.0;
}

// K made perpendicular to the unit vector T and normalised, or a unit
// perpendicular of T when K lies along T.
static void PerpendicularTo(const double* T, const double* K, double* X)
{
    const double d = HR_DotProduct(3, K, T);
    double W[3];
    for (int i = 0; i < 3; i++)
        W[i] = K[i] - d * T[i];
    if (Unit3(W, X) == 0.0)
        HR_GetPerpendicularVector(T, X);
}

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
    int span;  // relative span
    double a, b;
    HR_Bezier bez;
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
        std::memcpy(bez.cv, rail->cv + size_t(s) * cvdim,
                    sizeof(double) * size_t(rail->order) * cvdim);
        HR_ConvertSpanToBezier(cvdim, rail->order, bez.cv, rail->knot + s, a, b);
    }
    // The next non-empty span; 0 when there is none.
    int Advance()
    {
        for (int s = span + 1; s <= rail->cv_count - rail->order; s++)
            if (rail->knot[s + rail->order - 1] > rail->knot[s + rail->order - 2]) {
                Load(s);
                return 1;
            }
        return 0;
    }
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

int HR_Get1RailFrames(const double* UnitFrameX0, const HR_Nurb* rail, int t_count, const double* t,
                      double* frame)
{
    int rc = CheckRailParameters(rail, t_count, t, frame);
    if (rc)
        return rc;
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
        const double len = HR_LengthVector(3, UnitFrameX0);
        HR_ILLEGAL_IF_TEXT(!(std::fabs(len - 1.0) <= 0.0001),
                           "HR_Get1RailFrames: |UnitFrameX0| != 1");
        HR_ILLEGAL_IF_TEXT(!(std::fabs(HR_DotProduct(3, UnitFrameX0, T)) <= 0.001),
                           "HR_Get1RailFrames: |UnitFrameX0 o T| > 0.001");
        std::memcpy(K, UnitFrameX0, sizeof K);
    } else {
        double W[3];
        const double d = HR_DotProduct(3, dT, T);
        for (int k = 0; k < 3; k++)
            W[k] = dT[k] - d * T[k];
        if (Unit3(W, K) == 0.0 && HR_GetPerpendicularVector(T, K) != 0) {
            HR_ERROR("HR_Get1RailFrames: can't get valid initial condition");
            return -3;
        }
        Unit3(K, K);
    }
    std::memcpy(frame, P, sizeof P);
    std::memcpy(frame + 3, K, sizeof K);
    std::memcpy(frame + 9, T, sizeof T);

    double u_prev = u;
    for (int i = 1; i < t_count; i++) {
        double* F = frame + 12 * i;
        u = rs.U(t[i]);
        while (u > 1.0) {
            if (u_prev < 0.9999999999) {
                double E[3];
                if (HR_EvBezierRPFrame(&rs.bez, u_prev, 1.0, K, E) != 0) {
                    HR_ERROR(
                        "HR_Get1RailFrames: partial bezier RPFrame ODE eval failed - inventing "
                        "frame");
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
            u_prev = 0.0;
            u = rs.U(t[i]);
        }
        if (u > 1.0)
            u = 1.0;
        if (HR_EvBezierUnitTangent(&rs.bez, u, F, T) != 0) {
            HR_ERROR("HR_Get1RailFrames: eval for P and T failed.");
            return -4;
        }
        double X[3];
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
        Cross3(F + 9, F + 3, W);
        Unit3(W, F + 6);
    }
    return 0;
}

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
        Cross3(X, Y, Z);
        const double z = HR_LengthVector(3, Z);
        if (z != 1.0)
            Unit3(Z, Z);
        return 0;
    }
    if (scale)
        *scale = 0.0;
    if (Unit3(Z, Z) == 0.0) {
        const double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(X, axes, 3 * sizeof(double));
        std::memcpy(Y, axes + 3, 3 * sizeof(double));
        std::memcpy(Z, axes + 6, 3 * sizeof(double));
        HR_ERROR("HR_Get2RailFrame: rails close together and forward = 0.");
        return -2;
    }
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
    return 1;
}

// Checks of one rail of a two-rail frame computation.
#define CHECK_2RAIL(r, tt)                                                                     \
    HR_ILLEGAL_IF(r->dim > 3 || r->dim < 2 || !r->knot || !r->cv);                             \
    HR_ILLEGAL_IF_TEXT(!hr_NurbUsable(r), #r "->order < 2 || " #r "->cv_count < " #r          \
                                             "->order || bad knots");                          \
    HR_ILLEGAL_IF_TEXT(t_count > 1 && !(tt[0] < tt[t_count - 1]),                              \
                       "t_count > 1 && " #tt "[0] >= " #tt "[t_count-1]")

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
