// BINOM.cpp: binomial coefficients from a fixed table, and the small
// numeric tools beside them: array transposition, inversion of singular
// values and the tridiagonal solver.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/hr/hr_local.h"

static const char* const hr_source = "BINOM";

// Row n holds (n choose k) for k = 2 .. n/2, for every even n from 6 to 52;
// all exact in double precision.
static const double* BinomialRow(int n)
{
    static double table[324];
    static bool built = false;
    if (!built) {
        // Built once by exact integer arithmetic: every value is below 2^53.
        int at = 0;
        for (int m = 6; m <= 52; m += 2) {
            uint64_t c = 1;  // (m choose k), running over k
            for (int k = 1; k <= m / 2; k++) {
                c = c * uint64_t(m - k + 1) / uint64_t(k);
                if (k >= 2)
                    table[at++] = double(c);
            }
        }
        built = true;
    }
    int offset = 0;
    for (int m = 6; m < n; m += 2)
        offset += m / 2 - 1;
    return table + offset;
}

double HR_Binomial(int i, int j)
{
    if (i < 0 || j < 0)
        return 0.0;
    if (i == 0 || j == 0)
        return 1.0;
    const int n = i + j;
    if (i == 1 || j == 1)
        return n;
    if (n == 4)
        return 6.0;
    if (n == 5)
        return 10.0;
    if ((n & 1) || n > 53) {
        // Pascal's rule; deep rows cost two recursions per level, so the
        // values of a large row are built once in a local triangle instead.
        if (n <= 53)
            return HR_Binomial(i, j - 1) + HR_Binomial(i - 1, j);
        // The same sums as the recursion, each formed once: row[b] holds
        // (a+b choose a) for the current a.
        const int lo = i < j ? i : j, hi = i < j ? j : i;
        std::vector<double> row(lo + 1, 1.0);
        for (int a = 1; a <= hi; a++)
            for (int b = 1; b <= lo; b++)
                row[b] = row[b] + row[b - 1];
        return row[lo];
    }
    const int k = i < j ? i : j;
    return BinomialRow(n)[k - 2];
}

int HR_TransposeArray(int row_count, int column_count, int element_size, const void* pSource,
                      void* pDestination)
{
    HR_ILLEGAL_IF(row_count < 1 || column_count < 1 || element_size < 1 || !pSource ||
                  !pDestination);
    const size_t bytes = size_t(row_count) * size_t(column_count) * size_t(element_size);
    if (row_count == 1 || column_count == 1) {
        if (pSource != pDestination)
            std::memmove(pDestination, pSource, bytes);
        return HR_SUCCESS;
    }
    const char* src = static_cast<const char*>(pSource);
    char* scratch = static_cast<char*>(pDestination);
    if (pSource == pDestination) {
        scratch = static_cast<char*>(std::malloc(bytes));
        if (!scratch)
            return HR_OUT_OF_MEMORY;
    }
    for (int r = 0; r < row_count; r++)
        for (int c = 0; c < column_count; c++)
            std::memcpy(scratch + (size_t(c) * row_count + r) * element_size,
                        src + (size_t(r) * column_count + c) * element_size, element_size);
    if (scratch != pDestination) {
        std::memcpy(pDestination, scratch, bytes);
        std::free(scratch);
    }
    return HR_SUCCESS;
}

int HR_InvertSingularValues(int count, double* w)
{
    if (count < 1 || !w)
        return 0;
    double m = 0.0;
    for (int i = 0; i < count; i++)
        if (std::fabs(w[i]) > m)
            m = std::fabs(w[i]);
    const double tol = m * HR_SQRT_EPSILON;
    if (tol == 0.0)
        return 0;
    int inverted = 0;
    for (int i = count - 1; i >= 0; i--) {
        if (w[i] >= tol) {
            w[i] = 1.0 / w[i];
            inverted++;
        } else {
            w[i] = 0.0;
        }
    }
    return inverted;
}

int HR_SolveTridiagonal(int dim, int n, const double* sub, const double* diag, double* super,
                        const double* rhs, double* x)
{
    if (dim < 1 || n < 2 || !sub || !diag || !super || !rhs || !x)
        return -1;
    double p = diag[0];
    if (p == 0.0)
        return -2;
    for (int d = 0; d < dim; d++)
        x[d] = rhs[d] / p;
    for (int i = 1; i < n; i++) {
        super[i - 1] /= p;
        p = diag[i] - super[i - 1] * sub[i - 1];
        if (p == 0.0)
            return -2;
        for (int d = 0; d < dim; d++)
            x[i * dim + d] = (rhs[i * dim + d] - sub[i - 1] * x[(i - 1) * dim + d]) / p;
    }
    for (int i = n - 2; i >= 0; i--)
        for (int d = 0; d < dim; d++)
            x[i * dim + d] -= super[i] * x[(i + 1) * dim + d];
    return 0;
}
