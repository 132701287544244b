// The kernel's square matrix: storage of every kind, conversions that keep
// the values, the entry pool, row operations, symmetrising, and solves of
// systems with known solutions, singular and badly sized input.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"

namespace nk_smat_test {

namespace {

// Sorted columns of a kind-1 row.
std::vector<int> list_cols(NK_SMAT* mat, int i)
{
    // Columns are collected in link order and not sorted here, so comparing them with an ascending
    // vector also checks the order of the row.
    std::vector<int> cols;
    for (NK_SMAT_ENT* e = (NK_SMAT_ENT*)mat->rows[i]; e; e = e->next)
        cols.push_back(e->col);
    return cols;
}

// Counts the pool's blocks along their next links. Comparing counts before and after a refill
// shows whether released entries were used again.
int block_count(const NK_SMAT* mat)
{
    int k = 0;
    for (NK_SMAT_ENT* b = mat->blocks; b; b = b->next)
        ++k;
    return k;
}

// Lower triangle value of a fixed symmetric positive definite 7 x 7 matrix.
double spd(int i, int j)
{
    // The diagonal dominates, which makes the matrix positive definite: in row 0 the other entries
    // sum to 1/2 + ... + 1/7, about 1.59, against 10.
    return i == j ? 10.0 + i : 1.0 / (1 + i + j);
}

}  // namespace

TEST(nk_smat, EveryKindStoresAndReadsBack)
{
    EXPECT_EQ(nk_smat_new(4, 0), nullptr);
    EXPECT_EQ(nk_smat_new(4, 8), nullptr);
    EXPECT_EQ(nk_smat_new(-1, 1), nullptr);
    for (int kind = 1; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        NK_SMAT* mat = nk_smat_new(7, kind);
        ASSERT_NE(mat, nullptr);
        // The count m starts at 0 whatever size was asked for, and the writes below work without
        // it being set.
        EXPECT_EQ(mat->m, 0);
        EXPECT_EQ(nk_smat_elem(mat, 7, 0), nullptr);
        EXPECT_EQ(nk_smat_elem(mat, -1, 0), nullptr);
        EXPECT_EQ(nk_smat_elem(mat, 0, 7), nullptr);
        const int tri = kind == 4 || kind == 6 || kind == 7;
        if (tri) {
            EXPECT_EQ(nk_smat_elem(mat, 1, 2), nullptr);
        }
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j <= i; ++j)
                *nk_smat_elem(mat, i, j) = spd(i, j);
        // Reading starts after the last write, so two positions sharing storage would show up as a
        // wrong value.
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j <= i; ++j)
                ASSERT_EQ(*nk_smat_get(mat, i, j), spd(i, j));
        nk_smat_zero(mat);
        for (int i = 0; i < 7; ++i) {
            double* v = nk_smat_get(mat, i, 0);
            // After zeroing, a sparse row may have no entry and give null, while dense storage
            // gives a pointer to 0. Both count as zero.
            if (v) {
                EXPECT_EQ(*v, 0);
            }
        }
        nk_smat_free(mat);
    }
    nk_smat_free(nullptr);
}

TEST(nk_smat, ShapesOfKinds6And7)
{
    NK_SMAT* mat = nk_smat_new(7, 7);
    // For n = 7 the rows 0 to 2 share one packed triangle, row i starting at i(i + 1)/2, hence the
    // offsets 1 and 3. The later rows start out empty.
    double* base = (double*)mat->rows[0];
    EXPECT_EQ((double*)mat->rows[1], base + 1);
    EXPECT_EQ((double*)mat->rows[2], base + 3);
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ(mat->rows[i], nullptr);
    EXPECT_EQ(nk_smat_get(mat, 3, 0), nullptr);  // sparse: no entry yet
    EXPECT_NE(nk_smat_elem(mat, 6, 5), nullptr);  // below n/2 only j <= i; above any j
    EXPECT_NE(nk_smat_elem(mat, 3, 6), nullptr);
    nk_smat_free(mat);

    mat = nk_smat_new(5, 6);
    // A kind-6 row has no storage until its first write, which then provides all of columns 0 to
    // 3, zeroed. Column 4 lies right of the diagonal and stays null.
    EXPECT_EQ(nk_smat_get(mat, 3, 1), nullptr);
    *nk_smat_elem(mat, 3, 1) = 2;
    for (int j = 0; j <= 3; ++j)
        EXPECT_EQ(*nk_smat_get(mat, 3, j), j == 1 ? 2 : 0);
    EXPECT_EQ(nk_smat_get(mat, 3, 4), nullptr);
    nk_smat_free(mat);
}

TEST(nk_smat, ConversionsKeepValues)
{
    // 7 -> 1 drops packed values below 2^-104 but keeps tiny sparse ones.
    NK_SMAT* mat = nk_smat_new(7, 7);
    mat->m = 7;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j <= i; ++j)
            *nk_smat_elem(mat, i, j) = spd(i, j);
    *nk_smat_elem(mat, 2, 1) = 1e-40;
    *nk_smat_elem(mat, 5, 1) = 1e-40;
    // 2^-104 is about 4.9e-32, so 1e-40 falls below it. Row 2 is packed and loses column 1, row 5
    // is sparse and keeps it.
    ASSERT_EQ(nk_smat_convert(mat, 1), 0);
    EXPECT_EQ(list_cols(mat, 2), (std::vector<int>{0, 2}));
    EXPECT_EQ(list_cols(mat, 5), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    *nk_smat_elem(mat, 2, 1) = spd(2, 1);
    *nk_smat_elem(mat, 5, 1) = spd(5, 1);

    // Around every kind and back: the lower triangle survives.
    for (int kind : {2, 3, 4, 5, 6, 7, 1, 2, 1}) {
        SCOPED_TRACE(kind);
        // Each conversion starts from the result of the one before, so a loss in one step also
        // shows in later ones. The smallest value is 1/12, far above the drop limit.
        ASSERT_EQ(nk_smat_convert(mat, kind), 0);
        EXPECT_EQ(mat->kind, kind);
        EXPECT_EQ(mat->m, 7);
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j <= i; ++j) {
                double* v = nk_smat_get(mat, i, j);
                ASSERT_NE(v, nullptr);
                EXPECT_EQ(*v, spd(i, j));
            }
    }
    // Exactly i + 1 entries per row means that the dense kinds passed through left no stored zeros
    // right of the diagonal.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(list_cols(mat, i).size(), size_t(i + 1));
    EXPECT_EQ(nk_smat_convert(mat, 9), -1);
    nk_smat_free(mat);
}

TEST(nk_smat, TreeRowsStaySortedAndShallow)
{
    NK_SMAT* mat = nk_smat_new(1024, 2);
    mat->m = 1;
    for (int j = 0; j < 1024; ++j)
        *nk_smat_elem(mat, 0, j) = j;
    // Ascending insertion would make an unbalanced tree 1024 deep. Ten levels hold at most 1023
    // entries, so 11 is the least possible height.
    EXPECT_EQ(((NK_SMAT_ENT*)mat->rows[0])->h, 11);  // complete tree of 1023 + 1
    for (int j = 1023; j >= 0; j -= 2)
        EXPECT_EQ(*nk_smat_elem(mat, 0, j), j);  // found, not duplicated
    ASSERT_EQ(nk_smat_convert(mat, 1), 0);
    std::vector<int> cols = list_cols(mat, 0);
    ASSERT_EQ(cols.size(), 1024u);
    for (int j = 0; j < 1024; ++j)
        EXPECT_EQ(cols[(size_t)j], j);
    // Back to a tree by halving: the middle entry is the root.
    ASSERT_EQ(nk_smat_convert(mat, 2), 0);
    EXPECT_EQ(((NK_SMAT_ENT*)mat->rows[0])->col, 512);
    nk_smat_free(mat);
}

TEST(nk_smat, PoolReusesEntriesAfterZeroAndClear)
{
    NK_SMAT* mat = nk_smat_new(4, 1);
    // Set before the first entry is made. Four entries in blocks of three need two blocks.
    mat->blocksize = 3;
    for (int j = 0; j < 4; ++j)
        *nk_smat_elem(mat, 1, j) = 1;
    EXPECT_EQ(block_count(mat), 2);
    nk_smat_zero(mat);
    EXPECT_EQ(nk_smat_get(mat, 1, 0), nullptr);
    // Six entries fill the two blocks exactly, so a single entry not given back by the zeroing
    // would force a third.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            *nk_smat_elem(mat, i, j) = 1;
    EXPECT_EQ(block_count(mat), 2);
    nk_smat_row_clear(mat, 0);
    nk_smat_row_clear(mat, 1);
    for (int j = 0; j < 4; ++j)
        *nk_smat_elem(mat, 3, j) = 1;
    EXPECT_EQ(block_count(mat), 2);
    nk_smat_free(mat);
}

TEST(nk_smat, RowOperations)
{
    NK_SMAT* a = nk_smat_new(3, 1);
    *nk_smat_elem(a, 0, 0) = 1;
    *nk_smat_elem(a, 0, 2) = 2;
    *nk_smat_elem(a, 1, 1) = 5;
    *nk_smat_elem(a, 1, 2) = -4;
    nk_smat_row_addto(a, 0x1p-53, 0, 1);  // below 2^-52: nothing
    EXPECT_EQ(list_cols(a, 1), (std::vector<int>{1, 2}));
    // Row 1 becomes (0 + 2, 5, -4 + 2 * 2). Column 0 is inserted in front, and the cancelled
    // column 2 stays as a stored zero.
    nk_smat_row_addto(a, 2, 0, 1);
    EXPECT_EQ(list_cols(a, 1), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(*nk_smat_get(a, 1, 0), 2);
    EXPECT_EQ(*nk_smat_get(a, 1, 1), 5);
    EXPECT_EQ(*nk_smat_get(a, 1, 2), 0);

    NK_SMAT* b = nk_smat_new(3, 1);
    *nk_smat_elem(b, 2, 1) = 9;
    // The copy replaces the target row, so the 9 in column 1 is gone.
    nk_smat_row_copy(a, 0, b, 2);
    EXPECT_EQ(list_cols(b, 2), (std::vector<int>{0, 2}));
    nk_smat_row_addfrom(-1, a, 0, b, 2);
    EXPECT_EQ(*nk_smat_get(b, 2, 0), 0);
    EXPECT_EQ(*nk_smat_get(b, 2, 2), 0);
    // Removes the first entry of the row, here column 0, even though the remaining one is a stored
    // zero too.
    nk_smat_row_pop(b, 2);
    EXPECT_EQ(list_cols(b, 2), (std::vector<int>{2}));
    nk_smat_free(a);
    nk_smat_free(b);
}

TEST(nk_smat, SymmetrisingKeepsRowsSorted)
{
    NK_SMAT* mat = nk_smat_new(5, 1);
    mat->m = 5;
    // The gaps depend on i + j alone, so the pattern is symmetric. Row 0 starts with column 0 and
    // must gain 2 and 3, but not 1 or 4.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j <= i; ++j)
            if ((i + j) % 3 != 1)
                *nk_smat_elem(mat, i, j) = spd(i, j);
    nk_smat_symm(mat);
    for (int i = 0; i < 5; ++i) {
        std::vector<int> cols = list_cols(mat, i);
        std::vector<int> want;
        for (int j = 0; j < 5; ++j)
            if ((i + j) % 3 != 1)
                want.push_back(j);
        EXPECT_EQ(cols, want) << "row " << i;
        for (int j : want)
            EXPECT_EQ(*nk_smat_get(mat, i, j), spd(std::max(i, j), std::min(i, j)));
    }
    nk_smat_free(mat);
}

TEST(nk_smat, SolvesKnownSystems)
{
    // The fitting path: lower triangle in kind 7, to kind 1, symmetrised,
    // solved for two right-hand sides built from known solutions.
    const int n = 7;
    NK_SMAT* mat = nk_smat_new(n, 7);
    mat->m = n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            *nk_smat_elem(mat, i, j) = spd(i, j);
    double x[n][2], b[n][2];
    for (int i = 0; i < n; ++i) {
        x[i][0] = i - 3.0;
        x[i][1] = 1.0 / (i + 1);
    }
    double* rhs[n];
    for (int i = 0; i < n; ++i) {
        b[i][0] = b[i][1] = 0;
        for (int j = 0; j < n; ++j) {
            const double a = spd(std::max(i, j), std::min(i, j));
            b[i][0] += a * x[j][0];
            b[i][1] += a * x[j][1];
        }
        rhs[i] = b[i];
    }
    // Converting comes first because the packed rows of kind 7 have no place for the upper
    // triangle that symmetrising fills in.
    nk_smat_convert(mat, 1);
    nk_smat_symm(mat);
    // The odd start value shows that the solver itself writes the 0.
    int err = -9;
    nk_smat_solve(mat, rhs, 2, &err);
    EXPECT_EQ(err, 0);
    // The solution replaces the right-hand sides and is read through the row pointers.
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 2; ++d)
            EXPECT_NEAR(rhs[i][d], x[i][d], 1e-13);
    nk_smat_free(mat);

    // Dense storage; the only pivot for column 0 is in the last row, and
    // column 1 ties (both rows scale to 1), so the first row is taken.
    // x = (1, 2, 3).
    const double A[3][3] = {{0, 1, 1}, {0, 2, -1}, {1, 0, 0}};
    NK_SMAT* d = nk_smat_new(3, 3);
    d->m = 3;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            *nk_smat_elem(d, i, j) = A[i][j];
    double b1[3] = {5, 1, 1};
    double* r1[3] = {&b1[0], &b1[1], &b1[2]};
    nk_smat_solve(d, r1, 1, &err);
    EXPECT_EQ(err, 0);
    // The solver works on list rows and leaves the dense matrix converted.
    EXPECT_EQ(d->kind, 1);
    EXPECT_NEAR(*r1[0], 1, 1e-15);
    EXPECT_NEAR(*r1[1], 2, 1e-15);
    EXPECT_NEAR(*r1[2], 3, 1e-15);
    nk_smat_free(d);
}

TEST(nk_smat, SingularAndBadInput)
{
    // Two equal rows: singular at the last column.
    NK_SMAT* mat = nk_smat_new(3, 5);
    mat->m = 3;
    const double A[3][3] = {{1, 2, 3}, {2, 4, 7}, {1, 2, 3}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            *nk_smat_elem(mat, i, j) = A[i][j];
    double b[3] = {1, 2, 3};
    double* rhs[3] = {&b[0], &b[1], &b[2]};
    int err = 0;
    nk_smat_solve(mat, rhs, 1, &err);
    EXPECT_EQ(err, 1);
    nk_smat_free(mat);

    // An empty column is singular at once.
    mat = nk_smat_new(2, 1);
    // The same rhs serves the calls below although earlier solves may have changed it, since those
    // checks look at the code alone.
    mat->m = 2;
    *nk_smat_elem(mat, 0, 1) = 1;
    *nk_smat_elem(mat, 1, 1) = 2;
    nk_smat_solve(mat, rhs, 1, &err);
    EXPECT_EQ(err, 1);

    // Bad sizes and arguments: nothing done.
    mat->m = 3;
    // Three rows in use exceed the size 2 the matrix was made with.
    nk_smat_solve(mat, rhs, 1, &err);
    EXPECT_EQ(err, -1);
    mat->m = 2;
    nk_smat_solve(mat, nullptr, 1, &err);
    EXPECT_EQ(err, -1);
    nk_smat_solve(mat, rhs, -1, &err);
    EXPECT_EQ(err, -1);
    nk_smat_solve(nullptr, rhs, 1, &err);
    EXPECT_EQ(err, -1);
    // An empty system is valid and gives 0, unlike the bad arguments above.
    mat->m = 0;
    nk_smat_solve(mat, rhs, 1, &err);
    EXPECT_EQ(err, 0);

    // Copy into a matrix too small for the rows in use copies nothing.
    mat->m = 2;
    NK_SMAT* small = nk_smat_new(1, 3);
    nk_smat_copy(mat, small);
    EXPECT_EQ(small->m, 0);
    EXPECT_EQ(*nk_smat_get(small, 0, 0), 0);
    nk_smat_free(small);
    nk_smat_free(mat);
}

TEST(nk_smat, StopThroughTicks)
{
    // A nonzero return asks the kernel to stop. The identity system below is solvable, so the code
    // 2 comes from the callback.
    NK_TICK_FN old = nk_tick_callback([](int, int) { return 1; });
    NK_SMAT* mat = nk_smat_new(2, 1);
    mat->m = 2;
    *nk_smat_elem(mat, 0, 0) = 1;
    *nk_smat_elem(mat, 1, 1) = 1;
    double b[2] = {1, 2};
    double* rhs[2] = {&b[0], &b[1]};
    int err = 0;
    nk_smat_solve(mat, rhs, 1, &err);
    EXPECT_EQ(err, 2);
    // The callback is not tied to this matrix, so leaving it set would stop later solves in the
    // same process.
    nk_tick_callback(old);
    nk_smat_free(mat);
}

}  // namespace nk_smat_test
