// HR_DISP.cpp: curves for display. A walk hands every non-empty span of a
// curve to a callback as a homogeneous 3-D Bezier piece; the polyline
// generator built on it halves each piece until its control polygon lies
// within chord and deviation tolerances, in a fixed work area (no heap).
#include <cmath>
#include <cstring>
#include <vector>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_local.h"

static const char* const hr_source = "HR_DISP";

// Pieces of up to this many doubles are converted on the stack.
static const int stack_doubles = 25 * 4;

// The shown point of a curve point of dim coordinates at parameter t.
static void ShownPoint(int dim, const double* P, double t, double* out)
{
    if (dim == 1) {
        out[0] = t;
        out[1] = P[0];
        out[2] = 0.0;
        return;
    }
    out[0] = P[0];
    out[1] = P[1];
    out[2] = dim > 2 ? P[2] : 0.0;
}

int HR_ForEachNurbBezier(const HR_Nurb* pNurb, void* user, HR_BezierSpanCallback callback)
{
    HR_ILLEGAL_IF(!pNurb||!pNurb->knot||!pNurb->cv||pNurb->dim<1||pNurb->is_rat<0||pNurb->is_rat>1
                  ||pNurb->order<2||pNurb->cv_count<pNurb->order);
    HR_ILLEGAL_IF(!callback);
    const int dim = pNurb->dim, is_rat = pNurb->is_rat, order = pNurb->order;
    const int cvdim = dim + is_rat, cv_count = pNurb->cv_count;
    const double* knot = pNurb->knot;

    int last = -1;
    for (int i = 0; i <= cv_count - order; i++)
        if (knot[i + order - 2] != knot[i + order - 1])
            last = i;

    double stack_span[stack_doubles], stack_out[stack_doubles];
    std::vector<double> heap_span, heap_out;
    double* span = stack_span;
    double* out = stack_out;
    if (order * cvdim > stack_doubles) {
        heap_span.resize((size_t)order * cvdim);
        span = heap_span.data();
    }
    if (order * 4 > stack_doubles) {
        heap_out.resize((size_t)order * 4);
        out = heap_out.data();
    }

    int flags = 1;
    for (int i = 0; i <= last; i++) {
        const double a = knot[i + order - 2], b = knot[i + order - 1];
        if (a == b)
            continue;
        memcpy(span, pNurb->cv + (size_t)i * cvdim, sizeof(double) * order * cvdim);
        HR_ConvertSpanToBezier(cvdim, order, span, knot + i, a, b);
        for (int k = 0; k < order; k++) {
            const double* V = span + (size_t)k * cvdim;
            double* O = out + 4 * k;
            const double w = is_rat ? V[dim] : 1.0;
            if (dim == 1) {
                // The graph of the function: x runs evenly along the span.
                double x = k == order - 1 ? b : a + k * (b - a) / (order - 1);
                O[0] = x * w;
                O[1] = V[0];
                O[2] = 0.0;
            } else {
                O[0] = V[0];
                O[1] = V[1];
                O[2] = dim > 2 ? V[2] : 0.0;
            }
            O[3] = w;
        }
        if (i == last)
            flags |= 2;
        int rc = callback(user, flags, a, b, order, out);
        if (rc != 0)
            return rc;
        flags = 0;
    }
    return 0;
}

int HR_DisplayNurb(const HR_Nurb* pNurb, double min_chord, double max_chord, double max_deviation,
                   double max_relative_deviation, int max_depth, void* user,
                   HR_DisplayPointCallback start_callback, HR_DisplayPointCallback point_callback,
                   HR_DisplayEndCallback end_callback)
{
    HR_ILLEGAL_IF(!pNurb||!pNurb->knot||!pNurb->cv||pNurb->dim<1||pNurb->is_rat<0||pNurb->is_rat>1
                  ||pNurb->order<2||pNurb->cv_count<pNurb->order);
    HR_ILLEGAL_IF_TEXT(pNurb->dim > 256 * 4, "nurb->dim > 256*4");
    double work[256 * 4];
    HR_DisplayContext ctx = {};
    ctx.min_chord2 = min_chord * min_chord;
    ctx.max_chord2 = max_chord * max_chord;
    ctx.max_deviation2 = max_deviation * max_deviation;
    ctx.max_relative_deviation2 = max_relative_deviation * max_relative_deviation;
    ctx.max_depth = max_depth;
    ctx.capacity = 256;
    ctx.work = work;
    ctx.user = user;
    ctx.start_callback = start_callback;
    ctx.point_callback = point_callback;
    ctx.end_callback = end_callback;

    std::vector<double> P(pNurb->dim);
    if (HR_EvNurbStartPoint(pNurb, P.data()) != 0)
        return -1;
    const double t0 = pNurb->knot[pNurb->order - 2];
    double shown[3];
    ShownPoint(pNurb->dim, P.data(), t0, shown);
    int rc;
    if (start_callback && (rc = start_callback(user, t0, shown)) != 0)
        return rc;
    rc = HR_ForEachNurbBezier(pNurb, &ctx, HR_DisplayBezierSpan);
    if (rc != 0)
        return rc;
    return end_callback ? end_callback(user) : 0;
}

int HR_DisplayBezierSpan(void* context, int flags, double t_a, double t_b, int order,
                         const double* vertices)
{
    (void)flags;
    HR_DisplayContext* c = static_cast<HR_DisplayContext*>(context);
    if (order < 2 || !c || !c->work || c->capacity < 3 * order || !vertices)
        return -1;
    double* V = c->work;
    memcpy(V, vertices, sizeof(double) * 4 * order);

    // A zero end vertex is a common factor t or (1 - t) of the homogeneous
    // piece: divide it out, one degree lower. A uniform factor on all
    // vertices does not change the curve.
    auto zero = [](const double* X) {
        return X[0] == 0.0 && X[1] == 0.0 && X[2] == 0.0 && X[3] == 0.0;
    };
    while (order >= 2 && zero(V)) {
        const double d = order - 1;
        for (int j = 1; j < order; j++)
            for (int i = 0; i < 4; i++)
                V[4 * (j - 1) + i] = V[4 * j + i] * d / j;
        order--;
    }
    while (order >= 2 && zero(V + 4 * (order - 1))) {
        const double d = order - 1;
        for (int j = 0; j < order - 1; j++)
            for (int i = 0; i < 4; i++)
                V[4 * j + i] *= d / (d - j);
        order--;
    }
    if (order < 2)
        return -1;

    double* last = V + 4 * (order - 1);
    if (V[3] < 0.0 && last[3] < 0.0)
        for (int k = 0; k < 4 * order; k++)
            V[k] = -V[k];
    if (!(V[3] > 0.0 && last[3] > 0.0))
        return -1;
    if (order == 2) {
        if (!c->point_callback)
            return 0;
        double B[3];
        const double r = last[3] == 1.0 ? 1.0 : 1.0 / last[3];
        for (int i = 0; i < 3; i++)
            B[i] = last[i] * r;
        return c->point_callback(c->user, t_b, B);
    }
    return HR_DisplayBezierPiece(t_a, t_b, c, order, 0, 0, order);
}

int HR_DisplayBezierPiece(double t_a, double t_b, HR_DisplayContext* context, int order,
                          int depth, int source, int destination)
{
    HR_DisplayContext* c = context;
    double* W = c->work;
    const int d = order - 1;
    const double* S = W + 4 * source;
    double* D = W + 4 * destination;

    // Split at 1/2 in place: the vertices go to the even slots, then each
    // level of midpoint averaging fills the slots between. Left half
    // D[0 .. d], right half D[d .. 2d].
    for (int k = d; k >= 0; k--)
        for (int i = 0; i < 4; i++)
            D[4 * 2 * k + i] = S[4 * k + i];
    for (int r = 1; r <= d; r++)
        for (int k = r; k <= 2 * d - r; k += 2)
            for (int i = 0; i < 4; i++)
                D[4 * k + i] = 0.5 * (D[4 * (k - 1) + i] + D[4 * (k + 1) + i]);

    const double* Ah = D;
    const double* Mh = D + 4 * d;
    const double* Bh = D + 4 * 2 * d;
    double A[3], M[3], B[3];
    for (int i = 0; i < 3; i++) {
        A[i] = Ah[i] / Ah[3];
        M[i] = Mh[i] / Mh[3];
        B[i] = Bh[i] / Bh[3];
    }

    // 0 subdivide, 1 output B, 2 output M and B. High degrees are split
    // without testing until the degree is at most 2^depth.
    int decision = 0;
    const bool test = depth == 0 || depth >= 30 || d <= (1 << depth);
    if (test && Ah[3] > 0.0 && Mh[3] > 0.0 && Bh[3] > 0.0) {
        double C[3], E[3];
        for (int i = 0; i < 3; i++) {
            C[i] = B[i] - A[i];
            E[i] = M[i] - 0.5 * (A[i] + B[i]);
        }
        const double L2 = HR_DotProduct(3, C, C);
        const double p = HR_DotProduct(3, E, C);
        if (depth > 0 && L2 <= c->min_chord2) {
            decision = 1;
        } else if (L2 > 0.0 && L2 <= c->max_chord2) {
            const double d2 = HR_DotProduct(3, E, E) - p * p / L2;
            const double rel2 = c->max_relative_deviation2 * L2;
            if (std::fabs(p) <= 0.25 * L2 && d2 <= c->max_deviation2 && d2 <= rel2)
                decision = (4.0 * d2 > c->max_deviation2 || 4.0 * d2 > rel2) ? 2 : 1;
        }
        if (depth == 0 && decision == 2) {
            decision = 0;
        } else if (depth == 0 && decision == 1) {
            // The whole polygon must run forward along the chord and stay
            // close to it, or a loop could hide behind a flat midpoint.
            const double rel2 = c->max_relative_deviation2 * L2;
            double q_prev = 0.0;
            for (int k = 1; k < 2 * d && decision; k++) {
                const double* X = D + 4 * k;
                if (!(X[3] > 0.0)) {
                    decision = 0;
                    break;
                }
                double Dv[3];
                for (int i = 0; i < 3; i++)
                    Dv[i] = X[i] / X[3] - A[i];
                const double q = HR_DotProduct(3, Dv, C);
                const double dev2 = HR_DotProduct(3, Dv, Dv) - q * q / L2;
                if (q < q_prev || q > L2 || dev2 > c->max_deviation2 || dev2 > rel2)
                    decision = 0;
                q_prev = q;
            }
        }
    }

    const double t_m = 0.5 * (t_a + t_b);
    if (decision == 0) {
        const int next = destination + 2 * order - 1;
        if (next + 2 * order > c->capacity || depth == c->max_depth) {
            decision = 2;
        } else {
            int rc = HR_DisplayBezierPiece(t_a, t_m, c, order, depth + 1, destination, next);
            if (rc != 0)
                return rc;
            return HR_DisplayBezierPiece(t_m, t_b, c, order, depth + 1, destination + order - 1,
                                         next);
        }
    }
    if (!c->point_callback)
        return 0;
    if (decision == 2 && Mh[3] > 0.0) {
        int rc = c->point_callback(c->user, t_m, M);
        if (rc != 0)
            return rc;
    }
    return Bh[3] > 0.0 ? c->point_callback(c->user, t_b, B) : 0;
}
