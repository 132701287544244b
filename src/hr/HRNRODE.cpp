// HRNRODE.cpp: adaptive integration of ordinary differential equations
// (Cash-Karp Runge-Kutta steps under a step-size driver) and what the
// toolkit integrates with it: arc lengths of Bezier pieces and curves,
// parameters at given fractions of the length, and the rotation-minimising
// frame along a Bezier rail.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_interp.h"
#include "src/hr/hr_local.h"

static const char* const hr_source = "HRNRODE";

// Scratch of n doubles per vector: a fixed buffer for small systems (the
// frame and length integrations), the heap beyond.
class Scratch {
public:
    Scratch(int n, int vectors)
    {
        const size_t need = size_t(n) * vectors;
        if (need <= sizeof(local_) / sizeof(double)) {
            data_ = local_;
            return;
        }
        try {
            heap_.resize(need);
            data_ = heap_.data();
        } catch (const std::bad_alloc&) {
            data_ = nullptr;
        }
    }
    double* get() const { return data_; }

private:
    double local_[5 * 6];
    std::vector<double> heap_;
    double* data_ = nullptr;
};

// Told of every accepted step of an integration: its start x, its size h,
// the derivative at x and the values at x + h. A non-zero return stops the
// integration with that code.
struct OdeStepHook {
    int (*step)(void* user, double x, double h, const double* dydx, const double* y);
    void* user;
};

// HR_NRodeint, telling HOOK of each accepted step when WITH_HOOK (compiled
// apart so that the plain integration pays nothing for it).
template <bool WITH_HOOK>
static int OdeIntegrate(int n, double* Y, double t0, double t1, double fractional_tol,
                        double absolute_tol, double first_step_size, double min_step_size,
                        int max_step, int* nok, int* nbad, HR_OdeEval eval, void* user,
                        HR_OdeStep ode_func, int kmax, double* xp, double* yp, int* kount,
                        const OdeStepHook* hook)
{
    HR_ILLEGAL_IF(min_step_size < 0.0);
    HR_ILLEGAL_IF(min_step_size >= 0.01*fabs(t1-t0));
    HR_ILLEGAL_IF(fabs(first_step_size) >= fabs(t1-t0));
    HR_ILLEGAL_IF(fabs(first_step_size) < min_step_size);
    HR_ILLEGAL_IF(t0 == t1 || !eval || !ode_func || !Y || max_step < 100);
    HR_ILLEGAL_IF(fractional_tol < 0.0 || absolute_tol < 0.0);
    HR_ILLEGAL_IF(fractional_tol == 0.0 && absolute_tol == 0.0);
    // The counters are written through; a caller that does not want them
    // may pass null.
    int nok_local = 0, nbad_local = 0;
    if (!nok)
        nok = &nok_local;
    if (!nbad)
        nbad = &nbad_local;
    if (first_step_size == 0.0)
        first_step_size = 0.01 * (t1 - t0);
    Scratch scratch(n, 3);
    if (!scratch.get()) {
        HR_ERROR("HR_NRodeint");
        return HR_OUT_OF_MEMORY;
    }
    double* yscal = scratch.get();
    double* y = yscal + n;
    double* dydx = y + n;
    if (!kount || kmax < 3 || !xp || !yp)
        kmax = 0;
    if (kount)
        *kount = 0;
    int stored = 0;
    const double dxsav = kmax > 0 ? (t1 - t0) / (kmax - 1) : 0.0;
    double xsav = t0 - 2.0 * dxsav;
    if (fractional_tol == 0.0)
        fractional_tol = 1e-8;
    if (absolute_tol == 0.0)
        absolute_tol = fractional_tol * 1e-30;
    double tiny = absolute_tol / fractional_tol;
    if (tiny < 1e-30)
        tiny = 1e-30;
    double x = t0;
    double h = std::copysign(std::fabs(first_step_size), t1 - t0);
    // The step counts, counted locally and written out on every return.
    struct StepCounts {
        int *ok_out, *bad_out;
        int ok = 0, bad = 0;
        ~StepCounts() { *ok_out = ok, *bad_out = bad; }
    } counts{nok, nbad};
    std::memcpy(y, Y, sizeof(double) * n);
    auto store = [&]() {
        xp[stored] = x;
        std::memcpy(yp + size_t(stored) * n, y, sizeof(double) * n);
        stored++;
        xsav = x;
    };
    // Poll for a cancel whenever the steps still allowed after this one are
    // a multiple of 16.
    int until_poll = (max_step - 1) % 16;
    for (int step = 0; step < max_step; step++) {
        if (until_poll-- == 0) {
            until_poll = 15;
            if (HR_CheckCancel())
                return HR_CANCEL;
        }
        if (eval(user, x, y, dydx) < 0) {
            HR_ERROR("HR_NRodeint: eval failed.");
            return -1;
        }
        if (n == 1)  // arc length: no loop
            yscal[0] = std::fabs(y[0]) + std::fabs(dydx[0] * h) + tiny;
        else
            for (int i = 0; i < n; i++)
                yscal[i] = std::fabs(y[i]) + std::fabs(dydx[i] * h) + tiny;
        if (stored < kmax && std::fabs(x - xsav) > std::fabs(dxsav))
            store();
        if ((x + h - t1) * (x + h - t0) > 0.0)
            h = t1 - x;
        double hdid = 0.0, hnext = 0.0;
        const double x_before = x;
        if (ode_func(y, dydx, n, &x, h, fractional_tol, yscal, &hdid, &hnext, eval, user) < 0) {
            HR_ERROR("HR_NRodeint: ode_func() failed.");
            return -2;
        }
        if constexpr (WITH_HOOK) {
            const int rc = hook->step(hook->user, x_before, hdid, dydx, y);
            if (rc != 0)
                return rc;
        }
        if (hdid == h)
            ++counts.ok;
        else
            ++counts.bad;
        if ((x - t1) * (t1 - t0) >= 0.0) {
            std::memcpy(Y, y, sizeof(double) * n);
            if (stored < kmax)
                store();
            if (kount)
                *kount = stored;
            return 0;
        }
        if (std::fabs(hnext) <= min_step_size) {
            HR_ERROR("HR_NRodeint: step size too small.");
            return -3;
        }
        h = hnext;
    }
    HR_ERROR("HR_NRodeint: too many steps.");
    return -4;
}

int HR_NRodeint(int n, double* Y, double t0, double t1, double fractional_tol, double absolute_tol,
                double first_step_size, double min_step_size, int max_step, int* nok, int* nbad,
                HR_OdeEval eval, void* user, HR_OdeStep ode_func, int kmax, double* xp,
                double* yp, int* kount)
{
    return OdeIntegrate<false>(n, Y, t0, t1, fractional_tol, absolute_tol, first_step_size,
                               min_step_size, max_step, nok, nbad, eval, user, ode_func, kmax, xp,
                               yp, kount, nullptr);
}

// The Cash-Karp step for N unknowns, 0 for a count given at run time, with
// scratch of 6n doubles: one unknown (arc length) is the common system and
// is compiled apart. Inline in the step control, which keeps its values in
// registers across the calls.
template <int N>
static inline __attribute__((always_inline)) int CashKarpStep(const double* y,
                                                              const double* dydx, int n_rt,
                                                              double x, double h, double* yout,
                                                              double* yerr, HR_OdeEval eval,
                                                              void* user, double* work)
{
    const int n = N ? N : n_rt;
    static const double a2 = 0.2, a3 = 0.3, a4 = 0.6, a5 = 1.0, a6 = 0.875;
    static const double b21 = 0.2, b31 = 3.0 / 40.0, b32 = 9.0 / 40.0, b41 = 0.3, b42 = -0.9,
                        b43 = 1.2, b51 = -11.0 / 54.0, b52 = 2.5, b53 = -70.0 / 27.0,
                        b54 = 35.0 / 27.0, b61 = 1631.0 / 55296.0, b62 = 175.0 / 512.0,
                        b63 = 575.0 / 13824.0, b64 = 44275.0 / 110592.0, b65 = 253.0 / 4096.0;
    static const double c1 = 37.0 / 378.0, c3 = 250.0 / 621.0, c4 = 125.0 / 594.0,
                        c6 = 512.0 / 1771.0;
    static const double dc1 = c1 - 2825.0 / 27648.0, dc3 = c3 - 18575.0 / 48384.0,
                        dc4 = c4 - 13525.0 / 55296.0, dc5 = -277.0 / 14336.0, dc6 = c6 - 0.25;
    double* ak2 = work;
    double* ak3 = ak2 + n;
    double* ak4 = ak3 + n;
    double* ak5 = ak4 + n;
    double* ak6 = ak5 + n;
    double* yt = ak6 + n;
    for (int i = 0; i < n; i++)
        yt[i] = y[i] + b21 * h * dydx[i];
    if (eval(user, x + a2 * h, yt, ak2) < 0)
        goto failed;
    for (int i = 0; i < n; i++)
        yt[i] = y[i] + h * (b31 * dydx[i] + b32 * ak2[i]);
    if (eval(user, x + a3 * h, yt, ak3) < 0)
        goto failed;
    for (int i = 0; i < n; i++)
        yt[i] = y[i] + h * (b41 * dydx[i] + b42 * ak2[i] + b43 * ak3[i]);
    if (eval(user, x + a4 * h, yt, ak4) < 0)
        goto failed;
    for (int i = 0; i < n; i++)
        yt[i] = y[i] + h * (b51 * dydx[i] + b52 * ak2[i] + b53 * ak3[i] + b54 * ak4[i]);
    if (eval(user, x + a5 * h, yt, ak5) < 0)
        goto failed;
    for (int i = 0; i < n; i++)
        yt[i] = y[i] + h * (b61 * dydx[i] + b62 * ak2[i] + b63 * ak3[i] + b64 * ak4[i] +
                            b65 * ak5[i]);
    if (eval(user, x + a6 * h, yt, ak6) < 0)
        goto failed;
    for (int i = 0; i < n; i++) {
        yout[i] = y[i] + h * (c1 * dydx[i] + c3 * ak3[i] + c4 * ak4[i] + c6 * ak6[i]);
        yerr[i] = h * (dc1 * dydx[i] + dc3 * ak3[i] + dc4 * ak4[i] + dc5 * ak5[i] + dc6 * ak6[i]);
    }
    return 0;
failed:
    HR_ERROR("rkck: eval() failed.");
    return -1;
}

int rkck(const double* y, const double* dydx, int n, double x, double h, double* yout,
         double* yerr, HR_OdeEval eval, void* user)
{
    if (n == 1) {
        double work[6];
        return CashKarpStep<1>(y, dydx, n, x, h, yout, yerr, eval, user, work);
    }
    Scratch scratch(n, 6);
    if (!scratch.get())
        return HR_OUT_OF_MEMORY;
    return CashKarpStep<0>(y, dydx, n, x, h, yout, yerr, eval, user, scratch.get());
}

// The step size after an accepted step: at most fivefold growth.
static double GrownStep(double h, double errmax)
{
    return errmax > 0.000189 ? 0.9 * h * std::pow(errmax, -0.2) : 5.0 * h;
}

// The retry size after a rejected step: at most tenfold shrink.
static double ShrunkStep(double h, double errmax)
{
    const double htemp = 0.9 * h * std::pow(errmax, -0.25);
    return h >= 0.0 ? std::fmax(htemp, 0.1 * h) : std::fmin(htemp, 0.1 * h);
}

// The quality-controlled step for N unknowns (0: given at run time), with
// scratch of 2n doubles.
template <int N>
static int QualityStep(double* y, const double* dydx, int n_rt, double* x, double htry,
                       double eps, const double* yscal, double* hdid, double* hnext,
                       HR_OdeEval eval, void* user, double* work)
{
    const int n = N ? N : n_rt;
    double* yerr = work;
    double* ytemp = yerr + n;
    double h = htry;
    for (;;) {
        int rc;
        if constexpr (N > 0) {
            double step_work[6 * N];
            rc = CashKarpStep<N>(y, dydx, n, *x, h, ytemp, yerr, eval, user, step_work);
        } else {
            rc = rkck(y, dydx, n, *x, h, ytemp, yerr, eval, user);
        }
        if (rc != 0) {
            HR_ERROR("rkqs: rkck() failed.");
            return -1;
        }
        // The largest ratio; a NaN ratio is passed over as fmax would.
        double errmax = 0.0;
        for (int i = 0; i < n; i++) {
            const double e = std::fabs(yerr[i] / yscal[i]);
            if (e > errmax)
                errmax = e;
        }
        errmax /= eps;
        if (errmax <= 1.0) {
            *hnext = GrownStep(h, errmax);
            *hdid = h;
            *x += h;
            std::memcpy(y, ytemp, sizeof(double) * n);
            return 0;
        }
        h = ShrunkStep(h, errmax);
        if (!(std::fabs(h) > std::fabs(*x + h) * HR_EPSILON)) {
            HR_ERROR("rkqs: stepsize too small");
            return -2;
        }
    }
}

int rkqs(double* y, const double* dydx, int n, double* x, double htry, double eps,
         const double* yscal, double* hdid, double* hnext, HR_OdeEval eval, void* user)
{
    if (n == 1) {
        double work[2];
        return QualityStep<1>(y, dydx, n, x, htry, eps, yscal, hdid, hnext, eval, user, work);
    }
    Scratch scratch(n, 2);
    if (!scratch.get())
        return HR_OUT_OF_MEMORY;
    return QualityStep<0>(y, dydx, n, x, htry, eps, yscal, hdid, hnext, eval, user,
                          scratch.get());
}

int RPFrame_rkqs(double* y, const double* dydx, int n, double* x, double htry, double eps,
                 const double*, double* hdid, double* hnext, HR_OdeEval eval, void* user)
{
    const HR_Bezier* rail = static_cast<const HR_Bezier*>(user);
    double yout[3], yerr[3];
    double h = htry;
    for (;;) {
        if (rkck(y, dydx, n, *x, h, yout, yerr, eval, user) != 0) {
            HR_ERROR("rkck failed to compute E.");
            return -1;
        }
        // Back into the normal plane at the step's end, the correction
        // counted as error.
        double P[3], T[3];
        if (HR_EvBezierUnitTangent(rail, *x + h, P, T) == 0) {
            const double e = -HR_DotProduct(3, T, yout);
            if (e != 0.0)
                for (int i = 0; i < 3; i++) {
                    yout[i] += e * T[i];
                    yerr[i] += std::fabs(e * T[i]);
                }
        }
        const double L = HR_LengthVector(3, yout);
        if (L == 0.0) {
            HR_ERROR("|Etemp| = 0.");
            return -1;
        }
        for (int i = 0; i < 3; i++) {
            yout[i] /= L;
            if (L < 1.0)
                yerr[i] /= L;
        }
        double errmax = 0.0;
        for (int i = 0; i < 3; i++)
            errmax = std::fmax(errmax, std::fabs(yerr[i]));
        errmax /= eps;
        if (errmax <= 1.0) {
            *hnext = GrownStep(h, errmax);
            *hdid = h;
            *x += h;
            std::memcpy(y, yout, sizeof(yout));
            return 0;
        }
        h = ShrunkStep(h, errmax);
        if (!(std::fabs(h) > std::fabs(*x + h) * HR_EPSILON)) {
            HR_ERROR("stepsize too small in RPFrame_rkqs");
            return -1;
        }
    }
}

// dE/dt = -((E . P'') / |P'|^2) P': a normal vector carried along without
// turning about the tangent.
static int RPFrame_eval(void* user, double t, const double* E, double* dE)
{
    const HR_Bezier* rail = static_cast<const HR_Bezier*>(user);
    double P[3], D1[3], D2[3];
    double* out[3] = {P, D1, D2};
    HR_EvBezierInterval(3, rail->is_rat, rail->order, rail->cv, 0.0, 1.0, t, 2, out);
    const double b = -HR_DotProduct(3, D1, D1);
    if (b == 0.0) {
        dE[0] = dE[1] = dE[2] = 0.0;
        return -1;
    }
    const double f = HR_DotProduct(3, D2, E) / b;
    for (int i = 0; i < 3; i++)
        dE[i] = f * D1[i];
    return 0;
}

int HR_EvBezierRPFrame(const HR_Bezier* pBezier, double t0, double t1, const double* UnitE0,
                       double* E1)
{
    HR_ILLEGAL_IF(!pBezier || !UnitE0 || !E1 || pBezier->dim != 3);
    double P[3], T0[3];
    std::memcpy(E1, UnitE0, 3 * sizeof(double));
    if (HR_EvBezierUnitTangent(pBezier, t0, P, T0) != 0) {
        HR_ERROR("HR_EvBezierRPFrame: Evalution of rail tangent at t0 failed.");
        return HR_ILLEGAL_INPUT;
    }
    const double d = HR_DotProduct(3, UnitE0, T0);
    for (int i = 0; i < 3; i++)
        E1[i] = UnitE0[i] - d * T0[i];
    const double l = HR_LengthVector(3, E1);
    if (l == 0.0) {
        HR_ERROR("HR_EvBezierRPFrame: UnitE0 not perp to rail'(t0)");
        return HR_ILLEGAL_INPUT;
    }
    for (int i = 0; i < 3; i++)
        E1[i] /= l;
    const double min_step =
        HR_EPSILON * std::fmax(std::fabs(t0), std::fmax(std::fabs(t1), std::fabs(t1 - t0)));
    int nok = 0, nbad = 0;
    const int rc = HR_NRodeint(3, E1, t0, t1, 1e-6, HR_SQRT_EPSILON, 0.01 * (t1 - t0), min_step,
                               10000, &nok, &nbad, RPFrame_eval, const_cast<HR_Bezier*>(pBezier),
                               RPFrame_rkqs, 0, nullptr, nullptr, nullptr);
    if (rc != 0) {
        HR_ERROR("HR_EvBezierRPFrame: HR_NRodeint() failed");
        return rc;
    }
    return 0;
}

// The length integrand: |C'(t)| of the piece in power-basis form.
struct LengthIntegrand {
    int dim, is_rat, order;
    const double* coef;
};

static int LengthBezier_eval(void* user, double t, const double*, double* dsdt)
{
    const LengthIntegrand* c = static_cast<const LengthIntegrand*>(user);
    double stack_point[2 * 16];
    std::vector<double> heap_point;
    double* P = stack_point;
    if (c->dim > 16) {
        heap_point.resize(2 * size_t(c->dim));
        P = heap_point.data();
    }
    double* D = P + c->dim;
    if (HR_EvPolynomial1Der(c->dim, c->is_rat, c->order, c->coef, t, P, D) != 0)
        return -1;
    dsdt[0] = HR_LengthVector(c->dim, D);
    return 0;
}

// The integrand of a non-rational piece of ORDER and DIM: the derivative by
// the same nested Horner steps as HR_EvPolynomial1Der, unrolled.
template <int ORDER, int DIM>
static int LengthPolynomial_eval(void* user, double t, const double*, double* dsdt)
{
    const double* coef = static_cast<const LengthIntegrand*>(user)->coef;
    // The first step of the derivative, 0 t + V, is V itself: t is finite.
    double V[DIM], D[DIM];
#pragma GCC unroll 8
    for (int c = 0; c < DIM; c++) {
        D[c] = coef[(ORDER - 1) * DIM + c];
        V[c] = D[c] * t + coef[(ORDER - 2) * DIM + c];
    }
#pragma GCC unroll 8
    for (int k = ORDER - 3; k >= 0; k--)
#pragma GCC unroll 8
        for (int c = 0; c < DIM; c++) {
            D[c] = D[c] * t + V[c];
            V[c] = V[c] * t + coef[k * DIM + c];
        }
    dsdt[0] = hr_length_of(DIM, D);
    return 0;
}

// The integrand for a piece: unrolled for non-rational pieces of orders 2
// to 6 in 1 to 3 dimensions, the general one otherwise.
static HR_OdeEval LengthIntegrandFor(const LengthIntegrand& c)
{
#define HR_LENGTH_ROW(O) \
    {LengthPolynomial_eval<O, 1>, LengthPolynomial_eval<O, 2>, LengthPolynomial_eval<O, 3>}
    static const HR_OdeEval fixed[5][3] = {HR_LENGTH_ROW(2), HR_LENGTH_ROW(3), HR_LENGTH_ROW(4),
                                           HR_LENGTH_ROW(5), HR_LENGTH_ROW(6)};
#undef HR_LENGTH_ROW
    if (!c.is_rat && c.order >= 2 && c.order <= 6 && c.dim >= 1 && c.dim <= 3)
        return fixed[c.order - 2][c.dim - 1];
    return LengthBezier_eval;
}

// The integration of a curve's length kept step by step, to place points
// along it afterwards without integrating again. Per piece: its interval
// a .. b of the curve's parameter, the length before it and its integrand
// (the coefficients copied). Per accepted step: its start u and size h in
// the piece's 0 .. 1, the length from the piece's start and the speed
// ds/du at both ends.
struct LengthStep {
    double u, h, s0, ds0, s1, ds1;
};
struct LengthPiece {
    double a, b, base;
    HR_OdeEval eval;
    int dim, is_rat, order;
    size_t coef;        // offset of its coefficients in LengthRecord::coef
    size_t step_begin;  // its steps: step_begin .. step_end - 1
    size_t step_end;
};
struct LengthRecord {
    std::vector<LengthPiece> pieces;
    std::vector<LengthStep> steps;
    std::vector<double> coef;
    double a = 0.0, b = 0.0, base = 0.0;  // of the piece about to be integrated
    bool out_of_memory = false;
};

static int RecordLengthStep(void* user, double x, double h, const double* dsdx, const double* s)
{
    LengthRecord* rec = static_cast<LengthRecord*>(user);
    LengthPiece& piece = rec->pieces.back();
    const bool first = rec->steps.size() == piece.step_begin;
    try {
        rec->steps.push_back({x, h, first ? 0.0 : rec->steps.back().s1, dsdx[0], s[0], 0.0});
    } catch (const std::bad_alloc&) {
        rec->out_of_memory = true;
        return HR_OUT_OF_MEMORY;
    }
    if (!first)
        rec->steps[rec->steps.size() - 2].ds1 = dsdx[0];
    piece.step_end = rec->steps.size();
    return 0;
}

// Starts the record of a piece with INTEGRAND evaluated by EVAL. 0 or
// HR_OUT_OF_MEMORY.
static int RecordLengthPiece(LengthRecord* rec, const LengthIntegrand& integrand, HR_OdeEval eval)
{
    const size_t n = size_t(integrand.order) * (integrand.dim + integrand.is_rat);
    try {
        const size_t at = rec->coef.size();
        rec->coef.insert(rec->coef.end(), integrand.coef, integrand.coef + n);
        rec->pieces.push_back({rec->a, rec->b, rec->base, eval, integrand.dim, integrand.is_rat,
                               integrand.order, at, rec->steps.size(), rec->steps.size()});
    } catch (const std::bad_alloc&) {
        rec->out_of_memory = true;
        return HR_OUT_OF_MEMORY;
    }
    return 0;
}

// The integrand of a recorded piece.
static LengthIntegrand RecordedIntegrand(const LengthRecord& rec, const LengthPiece& piece)
{
    return {piece.dim, piece.is_rat, piece.order, rec.coef.data() + piece.coef};
}

// HR_LengthBezier, keeping the steps in REC (may be null).
static int LengthBezierSteps(const HR_Bezier* pBezier, double t0, double t1, double tolerance,
                             int* tab_count, double* tab_t, double* tab_s, double* length,
                             LengthRecord* rec)
{
    *length = 0.0;
    int kmax = tab_count ? *tab_count : 0;
    if (kmax < 3)
        kmax = 0;
    if (tab_count)
        *tab_count = 0;
    const double min_step =
        HR_EPSILON * std::fmax(std::fmin(std::fabs(t0), std::fabs(t1)), std::fabs(t1 - t0));
    const double first_step = 0.01 * std::fabs(t1 - t0);
    double polygon = 0.0;
    if (HR_LengthBezierPolygon(pBezier, &polygon) != 0)
        return -1;
    const double absolute_tol = polygon * std::fabs(t1 - t0) * 5.551115123125783e-17;
    const int cvdim = pBezier->dim + pBezier->is_rat;
    double stack_coef[50];
    std::vector<double> heap_coef;
    double* coef = stack_coef;
    if (size_t(pBezier->order + 1) * cvdim > 50) {
        heap_coef.resize(size_t(pBezier->order + 1) * cvdim);
        coef = heap_coef.data();
    }
    std::memcpy(coef, pBezier->cv, sizeof(double) * pBezier->order * cvdim);
    HR_BezierToPolynomial(cvdim, pBezier->order, coef);
    LengthIntegrand integrand = {pBezier->dim, pBezier->is_rat, pBezier->order, coef};
    const HR_OdeEval eval = LengthIntegrandFor(integrand);
    const OdeStepHook hook = {RecordLengthStep, rec};
    if (rec && RecordLengthPiece(rec, integrand, eval) != 0)
        return -1;
    double s = 0.0;
    int nok = 0, nbad = 0, kount = 0;
    int* kount_out = kmax > 0 ? &kount : nullptr;
    const int rc =
        rec ? OdeIntegrate<true>(1, &s, t0, t1, tolerance, absolute_tol, first_step, min_step,
                                 10000, &nok, &nbad, eval, &integrand, rkqs, kmax, tab_t, tab_s,
                                 kount_out, &hook)
            : OdeIntegrate<false>(1, &s, t0, t1, tolerance, absolute_tol, first_step, min_step,
                                  10000, &nok, &nbad, eval, &integrand, rkqs, kmax, tab_t, tab_s,
                                  kount_out, nullptr);
    if (rc != 0) {
        HR_ERROR("HR_LengthBezier: HR_NRodeint() failed.");
        return -1;
    }
    if (rec) {
        // The speed at the end of the last step.
        LengthStep& last = rec->steps.back();
        if (eval(&integrand, last.u + last.h, &last.s1, &last.ds1) < 0)
            return -1;
    }
    *length = s;
    if (tab_count)
        *tab_count = kount;
    return 0;
}

int HR_LengthBezier(const HR_Bezier* pBezier, double t0, double t1, double tolerance,
                    int* tab_count, double* tab_t, double* tab_s, double* length)
{
    return LengthBezierSteps(pBezier, t0, t1, tolerance, tab_count, tab_t, tab_s, length,
                             nullptr);
}

// HR_LengthNurb, keeping the steps in REC (may be null).
static int LengthNurbSteps(const HR_Nurb* pNurb, double t0, double t1, double tolerance,
                           int* tab_count, double* tab_t, double* tab_s, double* length,
                           LengthRecord* rec)
{
    *length = 0.0;
    int kmax = tab_count ? *tab_count : 0;
    if (kmax < 3 || !tab_t || !tab_s)
        kmax = 0;
    if (tab_count)
        *tab_count = 0;
    HR_ILLEGAL_IF(!pNurb || !pNurb->knot || !pNurb->cv || pNurb->order < 2 ||
                  pNurb->cv_count < pNurb->order || pNurb->dim < 1);
    const HR_Nurb* nurb = pNurb;
    const int order = nurb->order, cv_count = nurb->cv_count;
    const int cvdim = nurb->dim + nurb->is_rat;
    HR_ILLEGAL_IF(t1 <= t0);
    HR_ILLEGAL_IF(t0 < nurb->knot[order-2]);
    HR_ILLEGAL_IF(t1 > nurb->knot[cv_count-1]);
    int span0 = 0, span1 = 0;
    if (HR_GetKnotSpan(order, cv_count, nurb->knot, t0, 1, 0, &span0) != 0) {
        HR_ERROR("HR_LengthNurb: HR_GetKnotSpan(..,t0,...) failed");
        return -1;
    }
    if (HR_GetKnotSpan(order, cv_count, nurb->knot, t1, -1, span0, &span1) != 0) {
        HR_ERROR("HR_LengthNurb: HR_GetKnotSpan(...,t1,...) failed");
        return -2;
    }
    HR_ILLEGAL_IF(nurb->knot[order+span0-2] > t0 || nurb->knot[order+span0-1] <= t0);
    HR_ILLEGAL_IF(nurb->knot[order+span1-2] >= t1 || nurb->knot[order+span1-1] < t1);
    HR_ILLEGAL_IF(span1 < span0 || span0 < 0 || span1 > cv_count - order);
    int spans = 0;
    for (int s = span0; s <= span1; s++)
        if (nurb->knot[order + s - 2] < nurb->knot[order + s - 1])
            spans++;
    int result = 0;
    if (kmax > 0 && kmax < 2 * spans + 1) {
        HR_WARNING("Tabulation arrays too short in HR_LengthNurb - no tabulation");
        kmax = 0;
        result = 1;
    }
    double stack_bez[50];
    std::vector<double> heap_bez;
    double* bez = stack_bez;
    if (size_t(order) * cvdim > 50) {
        heap_bez.resize(size_t(order) * cvdim);
        bez = heap_bez.data();
    }
    HR_Bezier piece = {nurb->dim, nurb->is_rat, order, bez};
    double total = 0.0;
    int used = 0, left = spans;
    for (int s = span0; s <= span1; s++) {
        const double* k = nurb->knot + s;
        if (!(k[order - 2] < k[order - 1]))
            continue;
        const double a = std::fmax(t0, k[order - 2]), b = std::fmin(t1, k[order - 1]);
        std::memcpy(bez, nurb->cv + size_t(s) * cvdim, sizeof(double) * order * cvdim);
        HR_ConvertSpanToBezier(cvdim, order, bez, k, a, b);
        int m = 0;
        if (kmax > 0) {
            m = (kmax - used) / left;
            if (m < 3)
                m = 3;
        }
        double len = 0.0;
        if (rec)
            rec->a = a, rec->b = b, rec->base = total;
        if (LengthBezierSteps(&piece, 0.0, 1.0, tolerance, kmax > 0 ? &m : nullptr,
                              kmax > 0 ? tab_t + used : nullptr, kmax > 0 ? tab_s + used : nullptr,
                              &len, rec) != 0) {
            HR_ERROR("HR_LengthNurb: HR_LengthBezier() failed.");
            return -3;
        }
        if (kmax > 0) {
            // The last entry of a span is the first of the next.
            for (int e = 0; e + 1 < m; e++) {
                tab_t[used + e] = a + tab_t[used + e] * (b - a);
                tab_s[used + e] += total;
            }
            used += m > 0 ? m - 1 : 0;
        }
        total += len;
        left--;
    }
    *length = total;
    if (kmax > 0) {
        tab_t[used] = t1;
        tab_s[used] = total;
        if (tab_count)
            *tab_count = used + 1;
    }
    return result;
}

int HR_LengthNurb(const HR_Nurb* pNurb, double t0, double t1, double tolerance, int* tab_count,
                  double* tab_t, double* tab_s, double* length)
{
    return LengthNurbSteps(pNurb, t0, t1, tolerance, tab_count, tab_t, tab_s, length, nullptr);
}

// The place in STEP where the length from its piece's start is WANT: the
// step's own Cash-Karp formula taken over part of the step, so the length
// is as the integration measured it, solved for the part by Newton's
// method (the speed at its end is the formula's last evaluation) kept
// inside a bracket. Starts from the cubic through the step's ends and
// speeds; stops when within STOP. *miss = the distance left in length.
static double LengthStepPlace(const LengthStep& step, LengthIntegrand* f, HR_OdeEval eval,
                              double want, double stop, double* miss)
{
    *miss = 0.0;
    const double ds = step.s1 - step.s0;
    if (!(want > step.s0) || !(ds > 0.0))
        return step.u;
    if (want >= step.s1)
        return step.u + step.h;
    // The guess: the cubic Hermite length over the step, inverted.
    const double hd0 = step.h * step.ds0, hd1 = step.h * step.ds1;
    double g = (want - step.s0) / ds;
    for (int i = 0; i < 3; i++) {
        const double g2 = g * g, g3 = g2 * g;
        const double p = ds * (3.0 * g2 - 2.0 * g3) + hd0 * (g - 2.0 * g2 + g3) + hd1 * (g3 - g2);
        const double dp = ds * (6.0 * g - 6.0 * g2) + hd0 * (1.0 - 4.0 * g + 3.0 * g2) +
                          hd1 * (3.0 * g2 - 2.0 * g);
        if (!(dp > 0.0))
            break;
        g = std::fmin(1.0, std::fmax(0.0, g - (p - (want - step.s0)) / dp));
    }
    double lo = 0.0, hi = step.h, tau = g * step.h;
    double miss_at = want - step.s0;  // at tau = lo
    for (int round = 0; round < 60; round++) {
        double s = 0.0, err = 0.0, work[6];
        if (CashKarpStep<1>(&step.s0, &step.ds0, 1, step.u, tau, &s, &err, eval, f, work) != 0)
            break;
        const double F = s - want, speed = work[3];  // work[3]: the speed at u + tau
        miss_at = F;
        if (std::fabs(F) <= stop)
            break;
        if (F < 0.0)
            lo = tau;
        else
            hi = tau;
        double next = speed > 0.0 ? tau - F / speed : lo;
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        if (next == tau || next == lo || next == hi)
            break;
        tau = next;
    }
    *miss = std::fabs(miss_at);
    return step.u + tau;
}

int HR_ArcLengthPointsOnNurb(const HR_Nurb* pNurb, double t0, double t1, int count,
                             const double* s, double tolerance, double* t, double* length)
{
    HR_ILLEGAL_IF(count < 1 || !s || s[0] < 0.0 || s[0] > 1.0);
    for (int i = 1; i < count; i++)
        HR_ILLEGAL_IF(s[i] <= s[i-1] || s[i] > 1.0);
    HR_ILLEGAL_IF(!pNurb || !t);
    // t may be s: the fractions are read before any parameter is written.
    std::vector<double> frac;
    try {
        frac.assign(s, s + count);
    } catch (const std::bad_alloc&) {
        HR_ERROR("HR_ArcLengthPointsOnNurb");
        return HR_OUT_OF_MEMORY;
    }
    int first = 0, last = count - 1;
    if (frac[0] == 0.0) {
        t[0] = t0;
        first = 1;
    }
    if (last >= first && frac[last] == 1.0) {
        t[last] = t1;
        last--;
    }
    const int remaining = last - first + 1;
    if (remaining <= 0 && !length)
        return 0;
    // One integration of the length along the curve, every step kept; the
    // fractions, in increasing order, are then placed walking along the
    // steps.
    LengthRecord rec;
    double total = 0.0;
    if (LengthNurbSteps(pNurb, t0, t1, tolerance, nullptr, nullptr, nullptr, &total,
                        remaining > 0 ? &rec : nullptr) != 0) {
        if (rec.out_of_memory) {
            HR_ERROR("HR_ArcLengthPointsOnNurb");
            return HR_OUT_OF_MEMORY;
        }
        HR_ERROR("HR_ArcLengthPointsOnNurb: HR_LengthNurb() failed.");
        return -1;
    }
    if (length)
        *length = total;
    if (remaining <= 0)
        return 0;
    // A curve of no length has no point at a fraction of it.
    if (rec.pieces.empty() || rec.steps.empty() || !(total > 0.0)) {
        HR_ERROR("HR_ArcLengthPointsOnNurb: length table corrupted.");
        return -2;
    }
    const double eps = total * tolerance;
    // Placed well inside the tolerance, so that the points follow the
    // integrated length and not the rounds of a search.
    const double stop = 1e-3 * eps;
    int approximated = 0;
    size_t p = 0, k = 0;
    LengthIntegrand f = RecordedIntegrand(rec, rec.pieces[0]);
    for (int i = first; i <= last; i++) {
        const double target = frac[i] * total;
        // The piece: the last whose length before it is below the target.
        size_t q = p;
        while (q + 1 < rec.pieces.size() && rec.pieces[q + 1].base < target)
            q++;
        if (q != p) {
            p = q;
            f = RecordedIntegrand(rec, rec.pieces[p]);
        }
        const LengthPiece& piece = rec.pieces[p];
        const double want = target - piece.base;
        if (k < piece.step_begin)
            k = piece.step_begin;
        while (k + 1 < piece.step_end && rec.steps[k].s1 < want)
            k++;
        double miss = 0.0;
        const double u = LengthStepPlace(rec.steps[k], &f, piece.eval, want, stop, &miss);
        if (miss > eps)
            approximated++;
        t[i] = std::fmin(t1, std::fmax(t0, piece.a + u * (piece.b - piece.a)));
    }
    return approximated;
}

int HR_ArcLengthPointOnNurb(const HR_Nurb* pNurb, double t0, double t1, double s,
                            double tolerance, double* t, double* length)
{
    const int rc = HR_ArcLengthPointsOnNurb(pNurb, t0, t1, 1, &s, tolerance, t, length);
    if (rc < 0)
        HR_ERROR("HR_ArcLengthPointOnNurb");
    return rc;
}
