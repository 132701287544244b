// Reporting hooks, counters, the math-error handler and the guarded calls.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "hr/hr_capture.h"
#include "src/hr/hr_local.h"

namespace ERROR_test {

namespace {

const double kPi = 3.141592653589793;

// Runs the handler on a hand-made record. ret starts at a recognizable 123, so a case that leaves
// the value alone shows up, and errno is cleared so that a later reading comes from the handler.
double Handle(int type, const char* name, double a1, double a2, double ret = 123.0)
{
    HR_MathException e = {type, name, a1, a2, ret};
    errno = 0;
    EXPECT_EQ(HR_MathErrorHandler(&e), 1);
    return e.retval;
}

// Compares by bit pattern, which == cannot replace: it takes +0 and -0 as equal, and a NaN as
// different from itself.
uint64_t Bits(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The text the handler counts an error under ("" when it does not count).
std::string& LastMathType()
{
    // The hooks are lambdas without captures, used as plain function pointers, so they need static
    // storage to leave their text in.
    static std::string text;
    return text;
}

}  // namespace

TEST(ERROR, ReportsCountAndReachTheHook) {
    HrCapture capture;
    // The counters run on across tests, so the test compares differences rather than absolute
    // values.
    const uint32_t errors = HR_Counters.errors, warnings = HR_Counters.warnings;
    HR_ReportError("KNOT", 12, "HR_X: failed.");
    HR_ReportWarning("MATH", 7, "careful");
    EXPECT_EQ(HR_Counters.errors, errors + 1);
    EXPECT_EQ(HR_Counters.warnings, warnings + 1);
    ASSERT_EQ(HrCapture::Errors().size(), 1u);
    EXPECT_EQ(HrCapture::Errors()[0].source, "KNOT");
    EXPECT_EQ(HrCapture::Errors()[0].line, 12);
    EXPECT_EQ(capture.LastWarning(), "careful");
    EXPECT_EQ(HR_CheckCancel(), 0);
}

// The repair table: result, errno and the type text the error is counted
// under; an underflow is not counted.
TEST(ERROR, MathErrorHandlerTable) {
    const double inf = HUGE_VAL;
    // For a negative argument sqrt is repaired to the root of its absolute value, so -4 gives 2.
    // Type 6 keeps the value passed in, hence 123. Types 0 and 7 lie just outside the known range
    // and fall to the default.
    const struct {
        int type;
        const char* name;
        double a1, a2;
        double expect;  // NaN means the quiet NaN
        int err;
        const char* counted;  // "" when not counted
    } cases[] = {
        {1, "sqrt", -4.0, 0.0, 2.0, EDOM, "DOMAIN"},
        {1, "pow", 0.0, -0.0, 1.0, EDOM, "DOMAIN"},
        {1, "pow", 0.0, 2.0, NAN, EDOM, "DOMAIN"},
        {1, "acos", 2.0, 0.0, NAN, EDOM, "DOMAIN"},
        {1, "SQRT", -4.0, 0.0, NAN, EDOM, "DOMAIN"},  // names compare case-sensitively
        {2, "log", 0.0, 0.0, -inf, EDOM, "ARGUMENT SINGULARITY"},
        {2, "log10", -0.0, 0.0, -inf, EDOM, "ARGUMENT SINGULARITY"},
        {2, "pow", 0.0, -1.0, NAN, EDOM, "ARGUMENT SINGULARITY"},
        {3, "exp", 1000.0, 0.0, inf, ERANGE, "OVERFLOW"},
        {4, "exp", -1000.0, 0.0, 0.0, ERANGE, ""},
        {5, "sin", 1e300, 0.0, NAN, ERANGE, "TOTAL LOSS OF SIGNIFICANCE"},
        {6, "sin", 1e18, 0.0, 123.0, ERANGE, "PARTIAL LOSS OF SIGNIFICANCE"},
        {0, "sqrt", -1.0, 0.0, NAN, EDOM, "UNDOCUMENTED ERROR"},
        {7, "sqrt", -1.0, 0.0, NAN, EDOM, "UNDOCUMENTED ERROR"},
    };
    HR_MathErrorHook = [](const char* type, const char*) { LastMathType() = type; };
    for (const auto& c : cases) {
        const uint32_t before = HR_GetMathErrorCount();
        // An uncounted error does not reach the hook, so without this the text of the previous row
        // would be read again.
        LastMathType().clear();
        const double r = Handle(c.type, c.name, c.a1, c.a2);
        if (std::isnan(c.expect))
            EXPECT_EQ(Bits(r), 0x7FF8000000000000ull) << c.type << " " << c.name;
        else
            EXPECT_EQ(r, c.expect) << c.type << " " << c.name;
        EXPECT_EQ(errno, c.err) << c.type << " " << c.name;
        EXPECT_EQ(LastMathType(), c.counted) << c.type << " " << c.name;
        EXPECT_EQ(HR_GetMathErrorCount(), before + (*c.counted ? 1 : 0))
            << c.type << " " << c.name;
    }
    // The hook is global and must be removed before other tests run.
    HR_MathErrorHook = nullptr;
    // Underflow gives +0, not -0.
    EXPECT_EQ(Bits(Handle(4, "exp", -1000.0, 0.0)), 0u);
}

TEST(ERROR, Atan2ZerosByQuadrant) {
    // The sign of the second argument chooses between 0 and pi, and the sign of the first is
    // carried over to the result. Where the result is a zero, the bits are compared to see that
    // sign.
    EXPECT_EQ(Bits(Handle(1, "atan2", 0.0, 0.0)), Bits(0.0));
    EXPECT_EQ(Handle(1, "atan2", 0.0, -0.0), kPi);
    EXPECT_EQ(Bits(Handle(1, "atan2", -0.0, 0.0)), Bits(-0.0));
    EXPECT_EQ(Handle(1, "atan2", -0.0, -0.0), -kPi);
    // With a nonzero argument the quadrant repair does not apply.
    EXPECT_TRUE(std::isnan(Handle(1, "atan2", 1.0, 0.0)));
}

// The toolkit's own calls reach the handler through the guarded functions.
TEST(ERROR, GuardedCallsRepairAndCount) {
    // n follows the count through the whole test: ++n stands where a call must add one error, and
    // plain n where it must add none.
    uint32_t n = HR_GetMathErrorCount();
    HR_MathErrorHook = [](const char* type, const char* name) {
        LastMathType() = std::string(type) + " " + name;
    };
    EXPECT_EQ(hr_sqrt(-4.0), 2.0);
    EXPECT_EQ(HR_GetMathErrorCount(), ++n);
    EXPECT_EQ(LastMathType(), "DOMAIN sqrt");
    EXPECT_EQ(hr_log(0.0), -HUGE_VAL);
    EXPECT_EQ(HR_GetMathErrorCount(), ++n);
    EXPECT_EQ(LastMathType(), "ARGUMENT SINGULARITY log");
    // From here on errors are still counted although no hook is set.
    HR_MathErrorHook = nullptr;
    // 1e300 squared is 1e600, beyond the range of a double.
    EXPECT_EQ(hr_pow(1e300, 2.0), HUGE_VAL);
    EXPECT_EQ(HR_GetMathErrorCount(), ++n);
    EXPECT_EQ(Bits(hr_exp(-1000.0)), 0u);
    EXPECT_EQ(HR_GetMathErrorCount(), n);  // underflow is not counted
    EXPECT_TRUE(std::isnan(hr_acos(1.5)));
    EXPECT_EQ(HR_GetMathErrorCount(), ++n);
    EXPECT_EQ(hr_atan2(-0.0, -0.0), -kPi);
    EXPECT_EQ(HR_GetMathErrorCount(), ++n);
    // Ordinary calls are untouched and not counted.
    EXPECT_EQ(hr_sqrt(9.0), 3.0);
    EXPECT_EQ(hr_pow(2.0, 10.0), 1024.0);
    // The C library defines pow(0, 0) as 1 without an error, so the handler is not reached here,
    // although it has a repair for that case.
    EXPECT_EQ(hr_pow(0.0, 0.0), 1.0);
    EXPECT_EQ(HR_GetMathErrorCount(), n);
    EXPECT_EQ(HR_GetFPErrorCount(), 0u);
}

// Every code by its number (so a wrong enumerator shows too), and numbers
// between and beyond the groups.
TEST(ERROR, ReturnCodeNames) {
    // The unknown codes sit at the edges of the groups: -32104 follows the first group, -32129
    // comes just before the file codes, and -32138 just after them. Positive numbers and small
    // negative results have no name either.
    const struct { int code; const char* name; } cases[] = {
        {0, "HR_SUCCESS"}, {-32100, "HR_FAILURE"}, {-32101, "HR_ILLEGAL_INPUT"},
        {-32102, "HR_CANCEL"}, {-32103, "HR_OUT_OF_MEMORY"}, {-32110, "HR_ILLEGAL_KNOTS"},
        {-32111, "HR_ILLEGAL_CVS"}, {-32112, "HR_ILLEGAL_NURB"}, {-32130, "HR_UNABLE_TO_WRITE"},
        {-32131, "HR_UNABLE_TO_READ"}, {-32132, "HR_UNABLE_TO_SEEK"},
        {-32133, "HR_END_OF_FILE"}, {-32134, "HR_CRC_FAILED"},
        {-32135, "HR_UNEXPECTED_VALUE"}, {-32136, "HR_NOT_ASCII_FILE"},
        {-32137, "HR_NOT_SUPPORTED"}, {-32104, "Unknown return code"},
        {1, "Unknown return code"}, {-32129, "Unknown return code"},
        {-32138, "Unknown return code"}, {-1, "Unknown return code"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(HR_GetReturnCodeName(c.code), c.name) << c.code;
}

}  // namespace ERROR_test
