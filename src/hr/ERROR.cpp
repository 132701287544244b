// ERROR.cpp: the toolkit's reporting hooks, its error counters, the
// math-error handler and the guarded calls of the mathematical functions
// that feed it.
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstring>

#include "src/hr/hr_local.h"

// Counts errors, warnings and math errors in one shared record and passes them on to hooks, which
// may be null. The guarded functions at the bottom detect a bad argument or result and go through
// hr_math_error to HR_MathErrorHandler, which sets errno, reports most types and picks the value
// the caller receives. Callers therefore get an ordinary return value even after an error and have
// to look at the counters, a hook or errno to notice it.
HR_ErrorCounters HR_Counters = {};
HR_ReportHook HR_ErrorHook = nullptr;
HR_ReportHook HR_WarningHook = nullptr;
int (*HR_CancelHook)(void) = nullptr;
HR_MathErrorReportHook HR_MathErrorHook = nullptr;

void HR_ReportError(const char* source_file, int line, const char* message)
{
    // Counting comes first, so a hook that reads the counters already sees this error, and the
    // count is kept without a hook too.
    HR_Counters.errors++;
    if (HR_ErrorHook)
        HR_ErrorHook(source_file, line, message);
}

void HR_ReportWarning(const char* source_file, int line, const char* message)
{
    HR_Counters.warnings++;
    if (HR_WarningHook)
        HR_WarningHook(source_file, line, message);
}

int HR_CheckCancel(void)
{
    // Without a hook the answer is 0.
    return HR_CancelHook ? HR_CancelHook() : 0;
}

void HR_CountMathError(const char* type_text, const char* function_name)
{
    HR_Counters.math_errors++;
    if (HR_MathErrorHook)
        HR_MathErrorHook(type_text, function_name);
}

uint32_t HR_GetMathErrorCount(void)
{
    return HR_Counters.math_errors;
}

uint32_t HR_GetFPErrorCount(void)
{
    return HR_Counters.fp_errors;
}

static double QuietNaN()
{
    const uint64_t bits = 0x7FF8000000000000ull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Exposes the sign of a zero, which a comparison cannot do because -0.0 == 0.0 holds.
static uint64_t Bits(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

static const uint64_t kPlusZero = 0;
static const uint64_t kMinusZero = 0x8000000000000000ull;

// Sets e->retval by error type, with special answers for a few function names, and returns 1 in
// all cases. The NaN is stored first and replaced only where a special answer applies.
int HR_MathErrorHandler(HR_MathException* e)
{
    const double pi = 3.141592653589793;
    switch (e->type) {
    case 1:
        e->retval = QuietNaN();
        errno = EDOM;
        HR_CountMathError("DOMAIN", e->name);
        // A null name is allowed, but it must not reach strcmp.
        if (!e->name)
            break;
        // The root of the absolute value is returned: an argument of -4 gives 2.
        if (!std::strcmp(e->name, "sqrt")) {
            if (e->arg1 < 0.0)
                e->retval = std::sqrt(-e->arg1);
        } else if (!std::strcmp(e->name, "pow")) {
            if (e->arg1 == 0.0 && e->arg2 == 0.0)
                e->retval = 1.0;
        } else if (!std::strcmp(e->name, "atan2")) {
            // Only exact zeros of either sign are repaired, by the quadrant
            // the signs name.
            const uint64_t y = Bits(e->arg1), x = Bits(e->arg2);
            if (y == kPlusZero && x == kPlusZero)
                e->retval = 0.0;
            else if (y == kPlusZero && x == kMinusZero)
                e->retval = pi;
            else if (y == kMinusZero && x == kPlusZero)
                e->retval = -0.0;
            else if (y == kMinusZero && x == kMinusZero)
                e->retval = -pi;
        }
        break;
    case 2:
        e->retval = QuietNaN();
        errno = EDOM;
        HR_CountMathError("ARGUMENT SINGULARITY", e->name);
        if (e->name && (!std::strcmp(e->name, "log") || !std::strcmp(e->name, "log10")) &&
            e->arg1 == 0.0)
            e->retval = -HUGE_VAL;
        break;
    case 3:
        e->retval = HUGE_VAL;
        errno = ERANGE;
        HR_CountMathError("OVERFLOW", e->name);
        break;
    // Underflow is answered by zero and errno alone; it is neither counted nor passed to the hook.
    case 4:
        e->retval = 0.0;
        errno = ERANGE;
        break;
    case 5:
        e->retval = QuietNaN();
        errno = ERANGE;
        HR_CountMathError("TOTAL LOSS OF SIGNIFICANCE", e->name);
        break;
    // The only type that leaves retval as the caller supplied it.
    case 6:
        errno = ERANGE;
        HR_CountMathError("PARTIAL LOSS OF SIGNIFICANCE", e->name);
        break;
    default:
        e->retval = QuietNaN();
        errno = EDOM;
        HR_CountMathError("UNDOCUMENTED ERROR", e->name);
        break;
    }
    return 1;
}

double hr_math_error(int type, const char* name, double arg1, double arg2, double retval)
{
    HR_MathException e = {type, name, arg1, arg2, retval};
    HR_MathErrorHandler(&e);
    return e.retval;
}

// Classifies a library call by the floating-point flags it raised: invalid
// is a domain error, division by zero a singularity; overflow and an
// underflow to zero are range errors. Inexact and gradual underflow with a
// usable result are not errors.
static double Checked(const char* name, double arg1, double arg2, double r, int flags)
{
    // The order of the tests decides when several flags are set. exp(1000) overflows to infinity
    // and becomes type 3; exp(-1000) underflows to zero and becomes type 4; exp(-740) is tiny but
    // nonzero and is returned unchanged.
    if (flags & FE_INVALID)
        return hr_math_error(1, name, arg1, arg2, r);
    if (flags & FE_DIVBYZERO)
        return hr_math_error(2, name, arg1, arg2, r);
    if ((flags & FE_OVERFLOW) && std::isinf(r))
        return hr_math_error(3, name, arg1, arg2, r);
    if ((flags & FE_UNDERFLOW) && r == 0.0)
        return hr_math_error(4, name, arg1, arg2, r);
    return r;
}

static const int kErrorFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;

double hr_pow(double x, double y)
{
    // Flags are sticky, so one left by earlier arithmetic would be blamed on this call. Clearing
    // them also wipes these flags for the caller.
    std::feclearexcept(kErrorFlags);
    const double r = std::pow(x, y);
    return Checked("pow", x, y, r, std::fetestexcept(kErrorFlags));
}

double hr_exp(double x)
{
    std::feclearexcept(kErrorFlags);
    const double r = std::exp(x);
    return Checked("exp", x, 0.0, r, std::fetestexcept(kErrorFlags));
}

double hr_log(double x)
{
    // The argument is tested directly, so no flags are needed. A NaN fails both comparisons and
    // passes through std::log without being counted.
    if (x == 0.0)
        return hr_math_error(2, "log", x, 0.0, -HUGE_VAL);
    if (x < 0.0)
        return hr_math_error(1, "log", x, 0.0, QuietNaN());
    return std::log(x);
}

double hr_log10(double x)
{
    if (x == 0.0)
        return hr_math_error(2, "log10", x, 0.0, -HUGE_VAL);
    if (x < 0.0)
        return hr_math_error(1, "log10", x, 0.0, QuietNaN());
    return std::log10(x);
}

double hr_acos(double x)
{
    // Values beyond the range are not clamped: even a rounding excess such as 1.0000000000000002
    // is counted and gives NaN.
    if (x < -1.0 || x > 1.0)
        return hr_math_error(1, "acos", x, 0.0, QuietNaN());
    return std::acos(x);
}

double hr_asin(double x)
{
    if (x < -1.0 || x > 1.0)
        return hr_math_error(1, "asin", x, 0.0, QuietNaN());
    return std::asin(x);
}

// Two zeros still count as a math error and set errno to EDOM, although the result is usable: y =
// 0.0 with x = -0.0 gives pi.
double hr_atan2(double y, double x)
{
    // Both zero is the one case an old library called a domain error; the
    // handler answers it by the signs of the zeros.
    if (y == 0.0 && x == 0.0)
        return hr_math_error(1, "atan2", y, x, std::atan2(y, x));
    return std::atan2(y, x);
}
