// nk_bs_basis: values and derivatives of the B-spline basis functions that
// are non-zero on a span, their rational counterparts for given weights, and
// the tensor products of both for surfaces. Fitting code needs the functions
// themselves, not points of a curve.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cstdlib>
#include <vector>

// K points at the knot that starts the span, so x is meant to lie between K[0] and K[1], and a
// call of degree m reads K[1 - m] up to K[m]. rows needs nd + 1 pointers to m + 1 doubles each;
// rows[k][j] receives the k-th derivative of the j-th function. K[0] < K[1] is required: each
// divisor is a knot difference that covers this span, and an empty span would make one of them
// zero.
void nk_bs_basis_drvs(const double* K, int m, double x, double** rows, int nd)
{
    if (!K || !rows || m < 0 || nd < 0)
        return;
    // Derivatives above the degree vanish, so the recurrence stops at m and the remaining rows are
    // zeroed at the end.
    const int top = nd < m ? nd : m;
    // Cox-de Boor: ndu holds the basis functions of every degree up to m
    // (upper triangle) and the knot differences (lower triangle).
    std::vector<double> ndu((size_t)(m + 1) * (m + 1)), left((size_t)m + 1),
        right((size_t)m + 1), a(2 * ((size_t)m + 1));
    auto at = [&](int r, int c) -> double& { return ndu[(size_t)r * (m + 1) + c]; };
    at(0, 0) = 1.0;
    for (int j = 1; j <= m; ++j) {
        left[j] = x - K[1 - j];
        right[j] = K[j] - x;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // This difference equals K[r + 1] - K[r + 1 - j]; x cancels out. It is kept in the
            // lower triangle because the derivative pass divides by it again.
            at(j, r) = right[r + 1] + left[j - r];
            const double temp = at(r, j - 1) / at(j, r);
            at(r, j) = saved + right[r + 1] * temp;
            // The left share of this quotient belongs to the next function, so it is carried over.
            // With m = 1, K[0] = 0, K[1] = 1 and x = 0.25, the first function gets 0.75 and the
            // carried 0.25 becomes the second.
            saved = left[j - r] * temp;
        }
        at(j, j) = saved;
    }
    for (int j = 0; j <= m; ++j)
        rows[0][j] = at(j, m);
    // Derivatives: differences of the lower-degree functions, divided by the
    // knot spans they cover.
    double* a0 = a.data();
    // Two rows of coefficients suffice, since order k is built from order k - 1 alone; they swap
    // roles after each order.
    double* a1 = a.data() + m + 1;
    for (int r = 0; r <= m; ++r) {
        a0[0] = 1.0;
        for (int k = 1; k <= top; ++k) {
            double d = 0.0;
            const int rk = r - k, pk = m - k;
            if (r >= k) {
                a1[0] = a0[0] / at(pk + 1, rk);
                d = a1[0] * at(rk, pk);
            }
            // j1 and j2 keep rk + j within 0..pk, the functions that exist at degree pk. With m =
            // 3, r = 3, k = 2 this gives rk = 1, pk = 1 and j2 = 0, so the loop is empty and the
            // first term alone contributes.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = r - 1 <= pk ? k - 1 : m - r;
            for (int j = j1; j <= j2; ++j) {
                a1[j] = (a0[j] - a0[j - 1]) / at(pk + 1, rk + j);
                d += a1[j] * at(rk + j, pk);
            }
            if (r <= pk) {
                a1[k] = -a0[k - 1] / at(pk + 1, r);
                d += a1[k] * at(r, pk);
            }
            rows[k][r] = d;
            double* s = a0;
            a0 = a1;
            a1 = s;
        }
    }
    // The differences still lack the factor m (m - 1) ... (m - k + 1). For m = 3 the rows of
    // orders 1, 2 and 3 are multiplied by 3, 6 and 6.
    double f = m;
    for (int k = 1; k <= top; ++k) {
        for (int j = 0; j <= m; ++j)
            rows[k][j] *= f;
        f *= m - k;
    }
    for (int k = top + 1; k <= nd; ++k)
        for (int j = 0; j <= m; ++j)
            rows[k][j] = 0.0;
}

// Gives one derivative order in N, which holds m + 1 doubles. The lower orders are computed too,
// into a scratch block, because the recurrence passes through them. With a null K the scratch
// block stays zero, and so does N.
void nk_bs_basis_drv(const double* K, int m, double x, double* N, int k)
{
    if (!N || m < 0 || k < 0)
        return;
    if (k > m) {
        for (int j = 0; j <= m; ++j)
            N[j] = 0.0;
        return;
    }
    std::vector<double> data((size_t)(k + 1) * (m + 1));
    std::vector<double*> rows((size_t)k + 1);
    for (int i = 0; i <= k; ++i)
        rows[i] = data.data() + (size_t)i * (m + 1);
    nk_bs_basis_drvs(K, m, x, rows.data(), k);
    for (int j = 0; j <= m; ++j)
        N[j] = rows[k][j];
}

// Applies the quotient rule to w[j] N[j] / W, where W is the weighted sum of the functions. N
// holds orders 0 to nd as nk_bs_basis_drvs fills them. If W is zero, R is left untouched.
void nk_bs_rat_basis_drvs(int m, double** N, int nd, const double* w, double** R)
{
    if (!N || !w || !R || m < 0 || nd < 0)
        return;
    double W = 0.0;
    for (int j = 0; j <= m; ++j)
        W += w[j] * N[0][j];
    if (W == 0.0)
        return;
    std::vector<double> ratio((size_t)nd + 1, 1.0);
    for (int j = 0; j <= m; ++j)
        R[0][j] = w[j] * N[0][j] / W;
    for (int i = 1; i <= nd; ++i) {
        double s = 0.0;
        for (int j = 0; j <= m; ++j) {
            R[i][j] = w[j] * N[i][j] / W;
            s += R[i][j];
        }
        // ratio[i] is the i-th derivative of W over W, and has to be summed before the lower
        // orders are subtracted from R[i]. With N = 0.75, 0.25, derivatives -1, 1 and weights 1,
        // 2, W is 1.25 and R[0] is 0.6, 0.4; the scaled row -0.8, 1.6 sums to 0.8, and subtracting
        // 0.8 R[0] leaves -1.28, 1.28.
        ratio[i] = s;
        for (int l = 0; l < i; ++l) {
            const double f = nk_v_binom(i, l) * ratio[i - l];
            for (int j = 0; j <= m; ++j)
                R[i][j] -= f * R[l][j];
        }
    }
}

// ---- tables ------------------------------------------------------------------

NK_BASIS_TAB* nk_bld_basis_tab()
{
    // Sizes of -1 mark an empty table, so the first valid request to nk_basis_tab_size allocates.
    NK_BASIS_TAB* t = (NK_BASIS_TAB*)std::calloc(1, sizeof(NK_BASIS_TAB));
    if (t)
        t->m = t->n = -1;
    return t;
}

// rows[0] is the start of the single block behind all rows, so it must be freed before the pointer
// array that holds it.
static void free_tab(NK_BASIS_TAB* t)
{
    if (t->rows)
        std::free(t->rows[0]);
    std::free(t->rows);
    std::free(t->work);
    t->rows = nullptr;
    t->work = nullptr;
    t->m = t->n = -1;
}

// Makes room for orders 0 to n of degree m: 0 when ready, -1 on bad sizes or failed allocation, -2
// when m is 0, which empties the table. The stored sizes are capacities, so a smaller request
// keeps the old blocks.
int nk_basis_tab_size(NK_BASIS_TAB* tab, int m, int n)
{
    if (!tab)
        return -1;
    if (m == 0) {
        free_tab(tab);
        return -2;
    }
    if (m < 1 || n < 0)
        return -1;
    if (tab->rows && tab->m >= m && tab->n >= n)
        return 0;
    // Reallocation drops the old values and row pointers, and fits the new request exactly rather
    // than the larger of both: a table of m = 3, n = 0 asked for m = 2, n = 2 ends up with m = 2.
    free_tab(tab);
    tab->rows = (double**)std::calloc((size_t)n + 1, sizeof(double*));
    double* data = (double*)std::calloc((size_t)(n + 1) * (m + 1), sizeof(double));
    tab->work = (double*)std::calloc(2 * (size_t)m, sizeof(double));
    if (!tab->rows || !data || !tab->work) {
        // data is not yet reachable through rows[0] here, so free_tab would miss it.
        std::free(data);
        free_tab(tab);
        return -1;
    }
    for (int i = 0; i <= n; ++i)
        tab->rows[i] = data + (size_t)i * (m + 1);
    tab->m = m;
    tab->n = n;
    return 0;
}

void nk_free_basis_tab(NK_BASIS_TAB** tab)
{
    if (!tab || !*tab)
        return;
    free_tab(*tab);
    std::free(*tab);
    *tab = nullptr;
}

NK_BASIS_TAB3* nk_bld_basis_tab3()
{
    NK_BASIS_TAB3* t = (NK_BASIS_TAB3*)std::calloc(1, sizeof(NK_BASIS_TAB3));
    if (t)
        t->mu = t->du = t->mv = t->dv = -1;
    return t;
}

// (du + 1) x (dv + 1) entries of mu + 1 rows of mv + 1 doubles, in four
// blocks: entry pointers by u order, by v order, row pointers, doubles.
static double**** alloc_ent(int mu, int du, int mv, int dv)
{
    const size_t nk = (size_t)du + 1, nl = (size_t)dv + 1, ni = (size_t)mu + 1,
                 nj = (size_t)mv + 1;
    // Entries are addressed e[k][l][i][j]. Either all four blocks exist or null is returned, which
    // free_ent relies on. With du = 1, dv = 0 and mu = mv = 1, e[1][0][1] starts at double 6 of 8,
    // the last row.
    double**** e = (double****)std::calloc(nk, sizeof(double***));
    double*** el = (double***)std::calloc(nk * nl, sizeof(double**));
    double** rows = (double**)std::calloc(nk * nl * ni, sizeof(double*));
    double* data = (double*)std::calloc(nk * nl * ni * nj, sizeof(double));
    if (!e || !el || !rows || !data) {
        std::free(e);
        std::free(el);
        std::free(rows);
        std::free(data);
        return nullptr;
    }
    for (size_t k = 0; k < nk; ++k) {
        e[k] = el + k * nl;
        for (size_t l = 0; l < nl; ++l) {
            e[k][l] = rows + (k * nl + l) * ni;
            for (size_t i = 0; i < ni; ++i)
                e[k][l][i] = data + ((k * nl + l) * ni + i) * nj;
        }
    }
    return e;
}

static void free_ent(double***** e)
{
    if (*e) {
        // Each block's start is read through the block outside it, so the innermost goes first.
        std::free((*e)[0][0][0]);
        std::free((*e)[0][0]);
        std::free((*e)[0]);
        std::free(*e);
    }
    *e = nullptr;
}

static void free_tab3(NK_BASIS_TAB3* t)
{
    free_ent(&t->ent);
    free_ent(&t->work);
    std::free(t->wu);
    std::free(t->wv);
    t->wu = t->wv = nullptr;
    t->mu = t->du = t->mv = t->dv = -1;
}

// Follows the rules of nk_basis_tab_size, with a zero in either degree emptying the table. All
// four capacities must suffice, otherwise everything is rebuilt to the new sizes.
int nk_basis_tab3_size(NK_BASIS_TAB3* tab, int mu, int du, int mv, int dv)
{
    if (!tab)
        return -1;
    if (mu == 0 || mv == 0) {
        free_tab3(tab);
        return -2;
    }
    if (mu < 1 || mv < 1 || du < 0 || dv < 0)
        return -1;
    if (tab->ent && tab->mu >= mu && tab->du >= du && tab->mv >= mv && tab->dv >= dv)
        return 0;
    free_tab3(tab);
    tab->ent = alloc_ent(mu, du, mv, dv);
    tab->work = alloc_ent(mu, du, mv, dv);
    tab->wu = (double*)std::calloc(2 * (size_t)mu, sizeof(double));
    tab->wv = (double*)std::calloc(2 * (size_t)mv, sizeof(double));
    if (!tab->ent || !tab->work || !tab->wu || !tab->wv) {
        // Releases whichever blocks were obtained and resets the sizes, so the next request starts
        // from an empty table.
        free_tab3(tab);
        return -1;
    }
    tab->mu = mu;
    tab->du = du;
    tab->mv = mv;
    tab->dv = dv;
    return 0;
}

void nk_free_basis_tab3(NK_BASIS_TAB3** tab)
{
    if (!tab || !*tab)
        return;
    free_tab3(*tab);
    std::free(*tab);
    *tab = nullptr;
}

// ---- surfaces ----------------------------------------------------------------

static NK_BASIS_TAB rows_u = {-1, -1, nullptr, nullptr};
static NK_BASIS_TAB rows_v = {-1, -1, nullptr, nullptr};
static NK_BASIS_TAB3 tab3 = {-1, -1, -1, -1, nullptr, nullptr, nullptr, nullptr};
// Each busy flag makes a nested call return -1 instead of overwriting tables in use. There are two
// because nk_srf_rat_basis_tab calls nk_srf_basis_tab while its own flag is set.
static bool basis_busy, rat_busy, basis_exit_set, rat_exit_set;

void nk_srf_basis_exit()
{
    // A zero mu selects the release branch, which runs before the pointer checks. Clearing the
    // flag afterwards lets a later call register the exit routine again.
    nk_srf_basis_tab(nullptr, nullptr, 0, 0, 0, 0, nullptr, 0, 0);
    basis_exit_set = false;
}

void nk_srf_rat_basis_exit()
{
    nk_srf_rat_basis_tab(nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0, 0);
    rat_exit_set = false;
}

// Fills out[k][l][i][j] with the k-th u derivative of function i times the l-th v derivative of
// function j. Ku and Kv point at the starting knots of their spans, and null entries of out are
// skipped. Returns 0 when done, -2 after a release, -1 otherwise.
int nk_srf_basis_tab(const double* Ku, const double* Kv, int mu, int mv, double u, double v,
                     double**** out, int du, int dv)
{
    if (basis_busy)
        return -1;
    if (mu == 0) {
        nk_basis_tab_size(&rows_u, 0, 0);
        nk_basis_tab_size(&rows_v, 0, 0);
        return -2;
    }
    if (!Ku || !Kv || !out || mu < 1 || mv < 1 || du < 0 || dv < 0)
        return -1;
    basis_busy = true;
    if (nk_basis_tab_size(&rows_u, mu, du) != 0 || nk_basis_tab_size(&rows_v, mv, dv) != 0) {
        basis_busy = false;
        return -1;
    }
    // Stays false if registration fails, so the next call tries again.
    if (!basis_exit_set)
        basis_exit_set = nk_at_exit(nk_srf_basis_exit) == 0;
    nk_bs_basis_drvs(Ku, mu, u, rows_u.rows, du);
    nk_bs_basis_drvs(Kv, mv, v, rows_v.rows, dv);
    for (int k = 0; k <= du; ++k) {
        if (!out[k])
            continue;
        for (int l = 0; l <= dv; ++l) {
            double** T = out[k][l];
            if (!T)
                continue;
            for (int i = 0; i <= mu; ++i)
                for (int j = 0; j <= mv; ++j)
                    T[i][j] = rows_u.rows[k][i] * rows_v.rows[l][j];
        }
    }
    basis_busy = false;
    return 0;
}

// The quotient rule in two variables, on the tables nk_srf_basis_tab fills. Returns 1, with R
// unwritten, if the entry of order (0, 0) is missing or the total weight is zero.
int nk_srf_rat_basis(double**** N, double* const* W, double**** R, int mu, int mv, int du,
                     int dv)
{
    if (!N || !W || !R || !N[0] || !R[0] || !N[0][0] || !R[0][0])
        return 1;
    // Number of entries of each u order: up to the first missing one.
    std::vector<int> nl((size_t)du + 1, 0);
    for (int k = 0; k <= du; ++k)
        while (nl[k] <= dv && N[k] && R[k] && N[k][nl[k]] && R[k][nl[k]])
            ++nl[k];
    auto wsum = [&](double** T) {
        double s = 0.0;
        for (int i = 0; i <= mu; ++i)
            for (int j = 0; j <= mv; ++j)
                s += W[i][j] * T[i][j];
        return s;
    };
    const double Wt = wsum(N[0][0]);
    if (Wt == 0.0)
        return 1;
    // Weighted sums of every order over the total weight, before N changes.
    std::vector<double> ratio((size_t)(du + 1) * (dv + 1), 0.0);
    // Orders with no entry keep a ratio of 0, so their terms drop out of the subtraction below.
    for (int k = 0; k <= du; ++k)
        for (int l = 0; l < nl[k]; ++l)
            ratio[(size_t)k * (dv + 1) + l] = wsum(N[k][l]) / Wt;
    for (int k = 0; k <= du; ++k)
        for (int l = 0; l < nl[k]; ++l) {
            double** Rk = R[k][l];
            double** Nk = N[k][l];
            for (int i = 0; i <= mu; ++i)
                for (int j = 0; j <= mv; ++j)
                    Rk[i][j] = W[i][j] * Nk[i][j] / Wt;
            // Orders are finished with k outermost and l ascending, so each R[a][b] used here is
            // already final. The pair (k, l) itself is skipped, being the one under construction.
            for (int a = 0; a <= k; ++a)
                for (int b = 0; b <= l && b < nl[a]; ++b) {
                    if (a == k && b == l)
                        continue;
                    const double f = nk_v_binom(k, a) * nk_v_binom(l, b) *
                                     ratio[(size_t)(k - a) * (dv + 1) + (l - b)];
                    if (f == 0.0)
                        continue;
                    double** Ra = R[a][b];
                    for (int i = 0; i <= mu; ++i)
                        for (int j = 0; j <= mv; ++j)
                            Rk[i][j] -= f * Ra[i][j];
                }
        }
    return 0;
}

// Delivers only the order (du, dv), though all lower orders are worked out on the way. out takes
// mu + 1 rows of mv + 1 doubles and is written only on success; a zero total weight gives -1. A
// zero mu releases the tables and returns 1.
int nk_srf_rat_basis_tab(const double* Ku, const double* Kv, double* const* W, int mu,
                         int mv, double u, double v, double** out, int du, int dv)
{
    if (rat_busy)
        return -1;
    if (mu == 0) {
        nk_basis_tab3_size(&tab3, 0, 0, 0, 0);
        return 1;
    }
    if (!Ku || !Kv || !W || !out || mu < 1 || mv < 1 || du < 0 || dv < 0)
        return -1;
    rat_busy = true;
    int rc = -1;
    if (nk_basis_tab3_size(&tab3, mu, du, mv, dv) == 0) {
        if (!rat_exit_set)
            rat_exit_set = nk_at_exit(nk_srf_rat_basis_exit) == 0;
        // The tables may be larger than the request: view the part needed.
        std::vector<double***> N((size_t)du + 1), R((size_t)du + 1);
        // Both vectors get their full size here and never grow, so the pointers taken into them
        // below stay valid.
        std::vector<double**> Nl((size_t)(du + 1) * (dv + 1)), Rl((size_t)(du + 1) * (dv + 1));
        for (int k = 0; k <= du; ++k) {
            for (int l = 0; l <= dv; ++l) {
                Nl[(size_t)k * (dv + 1) + l] = tab3.ent[k][l];
                Rl[(size_t)k * (dv + 1) + l] = tab3.work[k][l];
            }
            N[k] = &Nl[(size_t)k * (dv + 1)];
            R[k] = &Rl[(size_t)k * (dv + 1)];
        }
        if (nk_srf_basis_tab(Ku, Kv, mu, mv, u, v, N.data(), du, dv) == 0 &&
            nk_srf_rat_basis(N.data(), W, R.data(), mu, mv, du, dv) == 0) {
            for (int i = 0; i <= mu; ++i)
                for (int j = 0; j <= mv; ++j)
                    out[i][j] = R[du][dv][i][j];
            rc = 0;
        }
    }
    rat_busy = false;
    return rc;
}
