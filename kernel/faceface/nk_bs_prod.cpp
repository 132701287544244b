// nk_bs_prod: exact arithmetic on B-spline curves: products of two splines
// (scalar times vector, dot, cross, component-wise or a caller's bilinear
// product), sums and differences, the smoothness test at full-multiplicity
// knots, and the sign-run counter and root-record chain of the spline
// function code. Products and sums are formed span by span in Bezier form.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_bs_alg.h"
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Converts node-linked splines into flat knot and row arrays, computes on those, and builds a new
// spline from the outcome. A row holds the coordinates multiplied by their weight, then the weight
// itself, 1 for a non-rational spline, so the same loops serve both kinds. nk_bs_prod and
// nk_bs_sum cut their operands at shared breaks through pair_pieces, work piece against piece, and
// join the results with nk_bs_rows_from_bez and nk_bs_rows_make. nk_bs_cp_op skips this route and
// writes straight into A's poles. nk_bs_q_smooth_at reads the same rows to compare one-sided
// derivatives.
static double start_of(const NK_SPLINE* bs) { return *bs->node0->t; }
static double end_of(const NK_SPLINE* bs) { return *bs->noden->t; }

// Must pass before start_of or end_of is called, since both follow the knot pointers of the end
// nodes without a test.
static bool usable(const NK_SPLINE* bs)
{
    return bs && bs->node0 && bs->noden && bs->node0->t && bs->noden->t && bs->m >= 1 &&
           bs->dim >= 1;
}

static double binom(int n, int k)
{
    // Multiplying before dividing keeps c a whole number after each round, because it is then
    // itself a binomial coefficient: binom(4, 2) goes 1, 3, 6.
    double c = 1.0;
    for (int i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;
    return c;
}

// ---- unpacked splines -------------------------------------------------------------

bool nk_bs_rows_get(const NK_SPLINE* bs, NK_BS_ROWS* r)
{
    if (!usable(bs) || !r)
        return false;
    const int m = bs->m, n = bs->n, dim = bs->dim, g = dim + 1;
    r->dim = dim;
    r->m = m;
    r->n = n;
    r->rat = bs->rat;
    // The domain runs from K[m-1] to K[m-1+n], with m-1 further knots on either side. For m = 3
    // and n = 2 that makes 7 knots, 5 poles and the domain K[2] to K[4]. Pole i belongs to the
    // knots K[i] to K[i+m-1], which the index arithmetic elsewhere relies on.
    r->K.assign((size_t)(2 * m + n - 1), 0.0);
    for (const NK_NODE* p = nk_bs_head_node(bs); p; p = p->next)
        if (!p->t)
            return false;
    // The pointer handed over is the slot of the domain start, not the front of the array.
    nk_bs_kn_get(bs, r->K.data() + (m - 1));
    r->P.assign((size_t)(m + n) * g, 0.0);
    const NK_NODE* p = bs->node0;
    for (int i = 0; i < m + n; ++i, p = p->next) {
        if (!p || !p->Pw)
            return false;
        double* row = &r->P[(size_t)i * g];
        const double w = bs->rat ? p->Pw[dim] : 1.0;
        // With rat equal to 1 the node stores plain coordinates beside the weight, so they are
        // multiplied here; other rational splines store them multiplied already. A plain 2 with
        // weight 0.5 becomes the row (1, 0.5).
        for (int c = 0; c < dim; ++c)
            row[c] = bs->rat == 1 ? p->Pw[c] * w : p->Pw[c];
        row[dim] = w;
    }
    return true;
}

// Writes the m + 1 Bezier rows of the curve over [e, f] to out. The interval should lie within one
// knot span, because the polynomial of a single span is used for all of it. Returns false when no
// span holds the midpoint or the blossom fails.
bool nk_bs_rows_bez(const NK_BS_ROWS& r, double e, double f, double* out)
{
    const int m = r.m, g = r.dim + 1;
    // The midpoint picks the span, as e and f usually sit on knots themselves, where two spans
    // meet, or a rounding error beside them.
    const double mid = 0.5 * (e + f);
    for (int s = 0; s < r.n; ++s) {
        const double a = r.K[(size_t)(s + m - 1)], b = r.K[(size_t)(s + m)];
        // Repeated knots make spans of no length; they carry no polynomial piece and are passed
        // over.
        if (!(b > a) || mid < a || mid > b)
            continue;
        return nk_bez_blossom(m, &r.K[(size_t)s], &r.P[(size_t)s * g], g, e, f, out) == 0;
    }
    return false;
}

// Lists the distinct knots of the domain in order, ends included. The comparison is exact, so
// knots that differ by rounding stay separate here and are merged later by common_breaks.
std::vector<double> nk_bs_rows_breaks(const NK_BS_ROWS& r)
{
    std::vector<double> b;
    for (int i = r.m - 1; i <= r.m - 1 + r.n; ++i)
        if (b.empty() || r.K[(size_t)i] != b.back())
            b.push_back(r.K[(size_t)i]);
    return b;
}

// Builds a spline owned by the caller, or returns null. Any non-zero rat gives a spline stored
// with multiplied coordinates, which is how the rows already hold them.
NK_SPLINE* nk_bs_rows_make(const NK_BS_ROWS& r, int rat)
{
    const int m = r.m, dim = r.dim, g = dim + 1;
    // The span count is derived from the knots and r.n is not consulted: 8 knots at degree 3 give
    // 8 - 6 + 1 = 3 spans, and so 6 rows are required.
    const int n = (int)r.K.size() - 2 * m + 1;
    if (m < 1 || n < 1 || r.P.size() != (size_t)(m + n) * g)
        return nullptr;
    NK_SPLINE* bs = nk_bld_bs(dim, nullptr, nullptr, 0, m, n, rat ? -1 : 0, 0);
    if (!bs)
        return nullptr;
    NK_NODE* p = nk_bs_head_node(bs);
    NK_KNOT* run = nullptr;
    for (size_t i = 0; p; p = p->next, ++i) {
        // Nodes with equal knot values share one allocated knot, so the pointer is reused for as
        // long as the value repeats. The comparison is exact.
        if (run && *run == r.K[i]) {
            p->t = run;
            continue;
        }
        run = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!run) {
            nk_bs_free(&bs);
            return nullptr;
        }
        *run = r.K[i];
        p->t = run;
    }
    p = bs->node0;
    // A non-rational result drops the weight column, which is correct as long as the weights are
    // 1.
    for (int i = 0; i < m + n; ++i, p = p->next)
        std::memcpy(p->Pw, &r.P[(size_t)i * g], sizeof(double) * (size_t)(rat ? g : dim));
    bs->form = 3;  // recomputed from the geometry by the refresh
    nk_bs_refresh(bs);
    return bs;
}

// Applies map to the control points and keeps knots and weights. The result is the exact image of
// the curve when map is affine; for other maps it is just the spline over the mapped points. A
// false return from map abandons the work and gives null.
NK_SPLINE* nk_bs_map_pts(const NK_SPLINE* bs, int to_dim, NK_BS_PT_MAP map, void* ctx)
{
    NK_BS_ROWS r;
    if (to_dim < 1 || to_dim > NK_MAX_DIM || !map || !nk_bs_rows_get(bs, &r))
        return nullptr;
    const int g = r.dim + 1;
    NK_BS_ROWS o;
    o.dim = to_dim;
    o.m = r.m;
    o.n = r.n;
    o.rat = r.rat;
    o.K = r.K;
    o.P.reserve(r.P.size() / (size_t)g * (size_t)(to_dim + 1));
    double P[NK_MAX_DIM], Q[NK_MAX_DIM];
    for (size_t i = 0; i + (size_t)g <= r.P.size(); i += (size_t)g) {
        const double w = r.P[i + (size_t)r.dim];
        // The map expects plain coordinates, so the row is divided by its weight; a zero or
        // non-finite weight leaves no point to map.
        if (w == 0 || !std::isfinite(w))
            return nullptr;
        for (int k = 0; k < r.dim; ++k)
            P[k] = r.P[i + (size_t)k] / w;
        if (!map(P, Q, ctx))
            return nullptr;
        for (int k = 0; k < to_dim; ++k)
            o.P.push_back(Q[k] * w);
        o.P.push_back(w);
    }
    return nk_bs_rows_make(o, r.rat ? -1 : 0);
}

// Joins Bezier pieces into one spline whose breaks each have multiplicity m. Two cubic pieces give
// 9 knots, n = 4 and 7 rows. It needs at least two breaks, and m + 1 rows for each piece.
void nk_bs_rows_from_bez(int dim, int m, const std::vector<double>& breaks,
                         const std::vector<double>& rows, NK_BS_ROWS* r)
{
    const int g = dim + 1;
    const size_t pieces = breaks.size() - 1;
    r->dim = dim;
    r->m = m;
    // The count includes the zero-length spans between repeated knots, so that m + n equals the
    // number of rows kept.
    r->n = (int)(pieces - 1) * m + 1;
    r->rat = -1;
    r->K.clear();
    for (size_t k = 0; k < breaks.size(); ++k)
        r->K.insert(r->K.end(), (size_t)m, breaks[k]);
    r->P.clear();
    for (size_t k = 0; k < pieces; ++k) {
        const double* piece = &rows[k * (size_t)(m + 1) * g];
        // Neighbouring pieces share the row at their joint, so later pieces leave out their first
        // one. The two copies are not compared; the earlier piece's row stands.
        r->P.insert(r->P.end(), piece + (k ? g : 0), piece + (size_t)(m + 1) * g);
    }
}

// Raises the degree one step at a time without changing the curve, replacing rows by a longer
// array. Nothing happens when m is already at or above to.
void nk_bez_rows_raise(std::vector<double>& rows, int m, int to, int g)
{
    for (; m < to; ++m) {
        std::vector<double> up((size_t)(m + 2) * g);
        for (int i = 0; i <= m + 1; ++i) {
            // New row i blends old rows i - 1 and i in the ratio i/(m+1). Rows 0 and 4 of degree 1
            // become 0, 2, 4 at degree 2. At both ends the absent neighbour gets the factor zero.
            const double a = (double)i / (m + 1);
            for (int c = 0; c < g; ++c) {
                const double lo = i > 0 ? rows[(size_t)(i - 1) * g + c] : 0.0;
                const double hi = i <= m ? rows[(size_t)i * g + c] : 0.0;
                up[(size_t)i * g + c] = a * lo + (1 - a) * hi;
            }
        }
        rows.swap(up);
    }
}

// Multiplies the rows q by the scalar Bezier polynomial s, giving degree ms + mq. With s = (1, 3)
// and q = (2, 4) the result is 2, 5, 12. The output is cleared first and added to, so out must not
// overlap either input.
void nk_bez_rows_scale(const double* s, int ms, const double* q, int mq, int g, double* out)
{
    const int n = ms + mq;
    std::fill(out, out + (size_t)(n + 1) * g, 0.0);
    for (int i = 0; i <= ms; ++i)
        for (int j = 0; j <= mq; ++j) {
            const double f = binom(ms, i) * binom(mq, j) / binom(n, i + j) * s[i];
            for (int c = 0; c < g; ++c)
                out[(size_t)(i + j) * g + c] += f * q[(size_t)j * g + c];
        }
}

// ---- products ---------------------------------------------------------------------

// Dimension of a product of the type, 0 when the operands do not fit it.
static int prod_dim(int type, int dA, int dB, int b)
{
    switch (type) {
    case 0: return b > 0 ? b : 0;
    // The scalar has to be the first operand. nk_bs_prod swaps its operands to meet this, whereas
    // nk_bez_prod called directly returns null for the reverse order.
    case 1: return dA == 1 ? dB : 0;
    case 2: return dA == dB ? 1 : 0;
    case 3: return dA == 3 && dB == 3 ? 3 : 0;
    case 4: return dA == dB ? dA : 0;
    default: return 0;
    }
}

// Bezier rows of the product of two Bezier pieces (rows of dA + 1 and
// dB + 1 doubles) into out: mA + mB + 1 rows of dout + 1.
static void bez_rows_prod(const double* a, int mA, int dA, const double* b, int mB, int dB,
                          int type, NK_BS_PROD_FN fn, void* data, int dout, double* out)
{
    const int n = mA + mB, ga = dA + 1, gb = dB + 1, go = dout + 1;
    std::fill(out, out + (size_t)(n + 1) * go, 0.0);
    std::vector<double> t((size_t)go);
    for (int i = 0; i <= mA; ++i)
        for (int j = 0; j <= mB; ++j) {
            const double* x = a + (size_t)i * ga;
            const double* y = b + (size_t)j * gb;
            switch (type) {
            // The callback receives weighted coordinates, so it must be linear in each operand;
            // only then does the factor wA wB come out and match the weight stored below.
            case 0: fn(x, y, data, t.data()); break;
            case 1:
                for (int c = 0; c < dout; ++c)
                    t[(size_t)c] = x[0] * y[c];
                break;
            case 2:
                t[0] = 0.0;
                for (int c = 0; c < dA; ++c)
                    t[0] += x[c] * y[c];
                break;
            case 3:
                t[0] = x[1] * y[2] - x[2] * y[1];
                t[1] = x[2] * y[0] - x[0] * y[2];
                t[2] = x[0] * y[1] - x[1] * y[0];
                break;
            default:
                for (int c = 0; c < dout; ++c)
                    t[(size_t)c] = x[c] * y[c];
                break;
            }
            // Set after the switch so that the weight slot holds the product of the weights
            // whatever the callback wrote there.
            t[(size_t)dout] = x[dA] * y[dB];
            // The product of Bernstein terms i and j is this factor times term i + j of the summed
            // degree, hence the accumulation in row i + j.
            const double f = binom(mA, i) * binom(mB, j) / binom(n, i + j);
            for (int c = 0; c < go; ++c)
                out[(size_t)(i + j) * go + c] += f * t[(size_t)c];
        }
}

// Treats each operand as a single piece over its whole domain and multiplies the two directly,
// with no common breaks to find.
NK_SPLINE* nk_bez_prod(NK_SPLINE* A, NK_SPLINE* B, int type, NK_BS_PROD_FN fn, void* data, int b)
{
    if (!usable(A) || !usable(B) || (type == 0 && !fn))
        return nullptr;
    const int dout = prod_dim(type, A->dim, B->dim, b);
    if (!dout)
        return nullptr;
    NK_BS_ROWS ra, rb;
    if (!nk_bs_rows_get(A, &ra) || !nk_bs_rows_get(B, &rb))
        return nullptr;
    std::vector<double> qa((size_t)(A->m + 1) * (A->dim + 1)), qb((size_t)(B->m + 1) * (B->dim + 1));
    if (!nk_bs_rows_bez(ra, start_of(A), end_of(A), qa.data()) ||
        !nk_bs_rows_bez(rb, start_of(B), end_of(B), qb.data()))
        return nullptr;
    const int n = A->m + B->m;
    std::vector<double> out((size_t)(n + 1) * (dout + 1));
    bez_rows_prod(qa.data(), A->m, A->dim, qb.data(), B->m, B->dim, type, fn, data, dout,
                  out.data());
    // The operands' domain survives only if both have the same one and neither is of type
    // NK_BEZIER01. Two pieces on [0, 2] stay there; [0, 2] with [1, 3] gives a result on [0, 1].
    const bool unit = A->ctype == NK_BEZIER01 || B->ctype == NK_BEZIER01 ||
                      start_of(A) != start_of(B) || end_of(A) != end_of(B);
    const double s = unit ? 0.0 : start_of(A), e = unit ? 1.0 : end_of(A);
    NK_BS_ROWS r;
    nk_bs_rows_from_bez(dout, n, {s, e}, out, &r);
    NK_SPLINE* bs = nk_bs_rows_make(r, A->rat || B->rat ? -1 : 0);
    if (bs)
        bs->ctype = NK_BEZIER;
    return bs;
}

// The breaks of both operands on the common domain [s, e] (their own
// domains mapped onto it linearly); breaks closer than a parameter
// tolerance of the domain merge.
static std::vector<double> common_breaks(const NK_BS_ROWS& a, const NK_BS_ROWS& b, double s,
                                         double e)
{
    std::vector<double> out;
    for (const NK_BS_ROWS* r : {&a, &b}) {
        const std::vector<double> br = nk_bs_rows_breaks(*r);
        const double r0 = br.front(), r1 = br.back();
        for (double x : br)
            out.push_back(s + (x - r0) * (e - s) / (r1 - r0));
    }
    std::sort(out.begin(), out.end());
    // Of a close group the smallest value is kept. This avoids sliver pieces where the operands
    // have the same knot up to rounding.
    const double tol = 1e-10 * (e - s);
    std::vector<double> merged;
    for (double x : out)
        if (merged.empty() || x - merged.back() > tol)
            merged.push_back(x);
    // The ends are put back to exactly s and e, because map_to recognises them by equality.
    merged.front() = s;
    merged.back() = e;
    if (merged.size() < 2)
        merged.push_back(e);
    return merged;
}

// x on [s, e] mapped onto the domain of r.
static double map_to(const NK_BS_ROWS& r, double x, double s, double e)
{
    const double r0 = r.K[(size_t)(r.m - 1)], r1 = r.K[(size_t)(r.m - 1 + r.n)];
    // Returning the stored end knots avoids a rounded value that falls just outside the domain.
    if (x == s)
        return r0;
    if (x == e)
        return r1;
    return r0 + (x - s) * (r1 - r0) / (e - s);
}

// Bezier rows of both operands over every piece of their common breaks.
struct PAIR_PIECES {
    std::vector<double> breaks;
    std::vector<double> qa, qb;  // rows of each piece, consecutive
};

// Cuts both operands at the same places, so that block k of qa and block k of qb cover matching
// stretches even when the domains differ. Returns false for an empty domain, which would otherwise
// be a divisor.
static bool pair_pieces(const NK_BS_ROWS& a, const NK_BS_ROWS& b, PAIR_PIECES* pp)
{
    const double a0 = a.K[(size_t)(a.m - 1)], a1 = a.K[(size_t)(a.m - 1 + a.n)];
    const double b0 = b.K[(size_t)(b.m - 1)], b1 = b.K[(size_t)(b.m - 1 + b.n)];
    if (!(a1 > a0) || !(b1 > b0))
        return false;
    // Differing ends are averaged. With A on [0, 2] and B on [0, 4] the result runs over [0, 3]; a
    // break at 1 in A moves to 1.5 and one at 1 in B to 0.75.
    const double s = a0 == b0 ? a0 : 0.5 * (a0 + b0), e = a1 == b1 ? a1 : 0.5 * (a1 + b1);
    pp->breaks = common_breaks(a, b, s, e);
    const size_t np = pp->breaks.size() - 1;
    const size_t la = (size_t)(a.m + 1) * (a.dim + 1), lb = (size_t)(b.m + 1) * (b.dim + 1);
    pp->qa.assign(np * la, 0.0);
    pp->qb.assign(np * lb, 0.0);
    for (size_t k = 0; k < np; ++k) {
        const double x0 = pp->breaks[k], x1 = pp->breaks[k + 1];
        if (!nk_bs_rows_bez(a, map_to(a, x0, s, e), map_to(a, x1, s, e), &pp->qa[k * la]) ||
            !nk_bs_rows_bez(b, map_to(b, x0, s, e), map_to(b, x1, s, e), &pp->qb[k * lb]))
            return false;
    }
    return true;
}

// The result has degree mA + mB and full multiplicity at each interior break, however smooth the
// curve is there. Degrees 3 and 2 over two pieces give degree 5 with 11 poles.
NK_SPLINE* nk_bs_prod(NK_SPLINE* A, NK_SPLINE* B, int type, NK_BS_PROD_FN fn, void* data, int b)
{
    if (!usable(A) || !usable(B) || (type == 0 && !fn))
        return nullptr;
    // The order of the factors does not matter for a scalar product, so the scalar may be given as
    // either operand.
    if (type == 1 && A->dim != 1 && B->dim == 1)
        std::swap(A, B);
    const int dout = prod_dim(type, A->dim, B->dim, b);
    if (!dout)
        return nullptr;
    if (nk_q_bs_bez(A) == 1 && nk_q_bs_bez(B) == 1)
        return nk_bez_prod(A, B, type, fn, data, b);
    NK_BS_ROWS ra, rb;
    PAIR_PIECES pp;
    if (!nk_bs_rows_get(A, &ra) || !nk_bs_rows_get(B, &rb) || !pair_pieces(ra, rb, &pp))
        return nullptr;
    const int n = A->m + B->m, go = dout + 1;
    const size_t np = pp.breaks.size() - 1;
    const size_t la = (size_t)(A->m + 1) * (A->dim + 1), lb = (size_t)(B->m + 1) * (B->dim + 1);
    std::vector<double> rows(np * (size_t)(n + 1) * go);
    for (size_t k = 0; k < np; ++k)
        bez_rows_prod(&pp.qa[k * la], A->m, A->dim, &pp.qb[k * lb], B->m, B->dim, type, fn, data,
                      dout, &rows[k * (size_t)(n + 1) * go]);
    NK_BS_ROWS r;
    nk_bs_rows_from_bez(dout, n, pp.breaks, rows, &r);
    return nk_bs_rows_make(r, A->rat || B->rat ? -1 : 0);
}

// ---- sums -------------------------------------------------------------------------

// a := a (op) b on the first dim doubles of a row.
static void combine(double* a, const double* b, int dim, int type, NK_BS_PROD_FN fn, void* data)
{
    if (type == 0) {
        // The callback reads its first operand and writes its result through the same pointer, so
        // it has to work in place.
        fn(a, b, data, a);
        return;
    }
    for (int c = 0; c < dim; ++c)
        a[c] = type == 1 ? a[c] + b[c] : a[c] - b[c];
}

// Overwrites the stored poles of A; B is just read. Dimension, degree and span count are checked,
// but matching knots, weights and weight storage are up to the caller, and without them the result
// is not the sum of the two curves. Returns 1 when refused, 0 when done.
int nk_bs_cp_op(NK_SPLINE* A, NK_SPLINE* B, int type, NK_BS_PROD_FN fn, void* data)
{
    if (!usable(A) || !usable(B) || A->dim != B->dim || A->m != B->m || A->n != B->n ||
        type < 0 || type > 2 || (type == 0 && !fn))
        return 1;
    NK_NODE* p = A->node0;
    const NK_NODE* q = B->node0;
    for (; p && q; p = p->next, q = q->next)
        if (p->Pw && q->Pw)
            combine(p->Pw, q->Pw, A->dim, type, fn, data);
    return 0;
}

// Equal degree, knots and weights: the homogeneous rows combine directly.
static bool same_frame(const NK_BS_ROWS& a, const NK_BS_ROWS& b)
{
    if (a.m != b.m || a.n != b.n || a.K != b.K)
        return false;
    const int g = a.dim + 1;
    for (size_t i = 0; i < a.P.size() / (size_t)g; ++i)
        if (a.P[i * g + (size_t)a.dim] != b.P[i * g + (size_t)b.dim])
            return false;
    return true;
}

// Returns a new spline, or null for unusable input. Since weighted rows are combined, a type 0
// callback must be linear for a rational result to be meaningful.
NK_SPLINE* nk_bs_sum(const NK_BS_SUM_ARGS* args)
{
    if (!args || !usable(args->A) || !usable(args->B) || args->A->dim != args->B->dim ||
        args->type < 0 || args->type > 2 || (args->type == 0 && !args->fn))
        return nullptr;
    NK_SPLINE* A = args->A;
    NK_SPLINE* B = args->B;
    const int dim = A->dim, g = dim + 1, rat = A->rat || B->rat ? -1 : 0;
    NK_BS_ROWS ra, rb;
    if (!nk_bs_rows_get(A, &ra) || !nk_bs_rows_get(B, &rb))
        return nullptr;
    // The short way keeps the original degree and knots, while the way through pieces raises each
    // interior break to full multiplicity.
    if (same_frame(ra, rb)) {
        for (size_t i = 0; i < ra.P.size(); i += (size_t)g)
            combine(&ra.P[i], &rb.P[i], dim, args->type, args->fn, args->data);
        return nk_bs_rows_make(ra, rat);
    }
    PAIR_PIECES pp;
    if (!pair_pieces(ra, rb, &pp))
        return nullptr;
    const size_t np = pp.breaks.size() - 1;
    const size_t la = (size_t)(A->m + 1) * g, lb = (size_t)(B->m + 1) * g;
    // Without weights both pieces are raised to the higher degree; with
    // them, A + B = (wB XA + wA XB) / (wA wB) over degree mA + mB, unless
    // the weights agree after raising.
    const int mr = std::max(A->m, B->m);
    int m = mr;
    std::vector<double> rows;
    for (size_t k = 0; k < np; ++k) {
        std::vector<double> qa(&pp.qa[k * la], &pp.qa[k * la] + la);
        std::vector<double> qb(&pp.qb[k * lb], &pp.qb[k * lb] + lb);
        nk_bez_rows_raise(qa, A->m, mr, g);
        nk_bez_rows_raise(qb, B->m, mr, g);
        bool equal_w = true;
        for (int i = 0; i <= mr; ++i)
            equal_w = equal_w && qa[(size_t)i * g + dim] == qb[(size_t)i * g + dim];
        if (!rat || equal_w) {
            for (int i = 0; i <= mr; ++i)
                combine(&qa[(size_t)i * g], &qb[(size_t)i * g], dim, args->type, args->fn,
                        args->data);
            // Does nothing while m is still mr; once an earlier piece has doubled the degree, this
            // one must follow, since the joined spline has a single degree.
            nk_bez_rows_raise(qa, mr, m, g);
            rows.insert(rows.end(), qa.begin(), qa.end());
            continue;
        }
        // Cross-multiplied pieces are of degree 2 mr: raise what came before.
        if (m == mr && k > 0) {
            // Happens at most once, because m stays at 2 mr afterwards. With mr = 2, earlier
            // pieces grow from 3 rows to 5.
            std::vector<double> redo;
            for (size_t j = 0; j < k; ++j) {
                std::vector<double> piece(&rows[j * (size_t)(mr + 1) * g],
                                          &rows[(j + 1) * (size_t)(mr + 1) * g]);
                nk_bez_rows_raise(piece, mr, 2 * mr, g);
                redo.insert(redo.end(), piece.begin(), piece.end());
            }
            rows.swap(redo);
        }
        m = 2 * mr;
        std::vector<double> wa((size_t)mr + 1), wb((size_t)mr + 1);
        for (int i = 0; i <= mr; ++i) {
            wa[(size_t)i] = qa[(size_t)i * g + dim];
            wb[(size_t)i] = qb[(size_t)i * g + dim];
        }
        std::vector<double> xa((size_t)(m + 1) * g), xb((size_t)(m + 1) * g);
        // The weight column is scaled along with the coordinates, so xa and xb both end up with wA
        // wB. Take 3 at weight 2 and 4 at weight 1: rows (6, 2) and (4, 1) become (6, 2) and (8,
        // 2), and the sum 14 / 2 is 7.
        nk_bez_rows_scale(wb.data(), mr, qa.data(), mr, g, xa.data());
        nk_bez_rows_scale(wa.data(), mr, qb.data(), mr, g, xb.data());
        for (int i = 0; i <= m; ++i)
            combine(&xa[(size_t)i * g], &xb[(size_t)i * g], dim, args->type, args->fn,
                    args->data);
        rows.insert(rows.end(), xa.begin(), xa.end());
    }
    NK_BS_ROWS r;
    nk_bs_rows_from_bez(dim, m, pp.breaks, rows, &r);
    return nk_bs_rows_make(r, rat);
}

// ---- smoothness -------------------------------------------------------------------

// The smoothness walk of nk_bs_q_smooth; *at receives the value of the
// first knot found not smooth.
int nk_bs_q_smooth_at(NK_SPLINE* bs, double tol, int mode, double* at)
{
    // Returns 1 for smooth, 0 for not smooth, -1 for an unusable spline or current node, -2 for a
    // bad tolerance and -3 for a bad mode. The value behind at is written only along with 0.
    if (mode < -1 || mode > 1)
        return -3;
    // Written as a negation so that a NaN tolerance is refused too.
    if (!(tol >= 0) || (mode == 1 && tol >= M_PI / 2))
        return -2;
    if (mode == 1)
        tol = std::tan(tol / 2);
    if (!usable(bs))
        return -1;
    // Where the walk starts: the current node, which must lie in the domain.
    int start = -1, i = 0;
    // Counting from the head node makes i an index into r.K, which is filled in the same order.
    for (NK_NODE* p = nk_bs_head_node(bs); p; p = p->next, ++i) {
        if (p == bs->node && i >= bs->m - 1 && i <= bs->m - 1 + bs->n)
            start = i;
    }
    if (start < 0)
        return -1;
    if (bs->n < 2)
        return 1;
    NK_BS_ROWS r;
    if (!nk_bs_rows_get(bs, &r))
        return -1;
    const int m = r.m, dim = r.dim, g = dim + 1;
    // Mode -1 compares the homogeneous rows of a rational spline; otherwise
    // the derivatives of the curve itself.
    const bool hom = mode == -1 || !bs->rat;
    const int len = hom && bs->rat ? g : dim;
    const double t0 = r.K[(size_t)(m - 1)], tn = r.K[(size_t)(m - 1 + r.n)];
    // Steps back to the first of a group of equal knots; starting in the middle would undercount
    // the multiplicity.
    while (start > 0 && r.K[(size_t)start - 1] == r.K[(size_t)start])
        --start;
    std::vector<double> Dl((size_t)g), Dr((size_t)g);
    for (int a = start; a < m - 1 + r.n;) {
        int e = a;
        while (e + 1 < (int)r.K.size() && r.K[(size_t)e + 1] == r.K[(size_t)a])
            ++e;
        const int mult = e - a + 1;
        const double k = r.K[(size_t)a];
        const int next = e + 1;
        // The domain ends have a curve on one side only, and below multiplicity m the spline has a
        // continuous derivative by construction, so neither needs a test.
        if (k <= t0 || k >= tn || mult < m) {
            a = next;
            continue;
        }
        // Beyond multiplicity m the two sides no longer share a pole and the curve may jump, so
        // the knot counts as not smooth without a look at the poles.
        if (mult > m) {
            *at = k;
            return 0;
        }
        // P_a is the curve's point at the knot; the legs on either side give
        // the one-sided derivatives.
        const double* Pm = &r.P[(size_t)(a - 1) * g];
        const double* P = &r.P[(size_t)a * g];
        const double* Pp = &r.P[(size_t)(a + 1) * g];
        // Both gaps are positive, since the group of equal knots starts at a and is exactly m
        // long. For m = 2 and knots 0 0 1 1 2 2, a = 2 compares poles 1, 2 and 3 with gaps of 1.
        const double hl = k - r.K[(size_t)a - 1], hr = r.K[(size_t)(a + m)] - k;
        for (int c = 0; c < g; ++c) {
            Dl[(size_t)c] = m * (P[c] - Pm[c]) / hl;
            Dr[(size_t)c] = m * (Pp[c] - P[c]) / hr;
        }
        if (!hom) {
            // Quotient rule: C' = (X' - w' X / w) / w.
            const double w = P[dim];
            for (int c = 0; c < dim; ++c) {
                Dl[(size_t)c] = (Dl[(size_t)c] - Dl[(size_t)dim] * P[c] / w) / w;
                Dr[(size_t)c] = (Dr[(size_t)c] - Dr[(size_t)dim] * P[c] / w) / w;
            }
        }
        double nl = 0, nr = 0;
        for (int c = 0; c < len; ++c) {
            nl += Dl[(size_t)c] * Dl[(size_t)c];
            nr += Dr[(size_t)c] * Dr[(size_t)c];
        }
        // This is a squared length, like d2: it lets through differences of about 2^-52 of the
        // derivatives' size, even when tol is zero.
        double allow = (nl + nr) * std::ldexp(1.0, -104);
        if (mode == 1) {
            allow = std::ldexp(1.0, -26);
            for (int c = 0; c < len; ++c) {
                // A vanishing derivative stays a zero vector. Against a unit vector it gives d2 =
                // 1 and fails; two vanishing ones agree.
                Dl[(size_t)c] = nl > 0 ? Dl[(size_t)c] / std::sqrt(nl) : 0.0;
                Dr[(size_t)c] = nr > 0 ? Dr[(size_t)c] / std::sqrt(nr) : 0.0;
            }
        }
        allow = std::max(allow, tol * tol);
        double d2 = 0;
        for (int c = 0; c < len; ++c)
            d2 += (Dl[(size_t)c] - Dr[(size_t)c]) * (Dl[(size_t)c] - Dr[(size_t)c]);
        if (d2 > allow) {
            *at = k;
            return 0;
        }
        a = next;
    }
    return 1;
}

// Knots before the current node bs->node are not examined, so the answer depends on where that
// node stands.
int nk_bs_q_smooth(NK_SPLINE* bs, double tol, int mode)
{
    double at = 0;
    return nk_bs_q_smooth_at(bs, tol, mode, &at);
}

// ---- bookkeeping of the function fitter ----------------------------------------------

int nk_sign_run(double x, double tol, int* small, int* pos, int* neg)
{
    *small = std::fabs(x) <= tol ? *small + 1 : 0;
    if (x > 0) {
        ++*pos;
        *neg = 0;
    } else if (x < 0) {
        *pos = 0;
        ++*neg;
    } else {
        // A zero extends both runs, as it fits either sign. The values 1, 0, -1 starting from
        // cleared counters take pos through 1, 2, 0 and neg through 0, 1, 2. The tolerance affects
        // small alone.
        ++*pos;
        ++*neg;
    }
    return 0;
}

// Accepts any record of a chain, or null to begin one, and appends at the tail. The return value
// is the new record, not the head.
NK_BS_ROOT* nk_root_chain_add(NK_BS_ROOT* chain)
{
    NK_BS_ROOT* rec = (NK_BS_ROOT*)nk_mem_alloc(sizeof(NK_BS_ROOT));
    if (!rec)
        return nullptr;
    std::memset(rec, 0, sizeof *rec);
    if (chain) {
        while (chain->next)
            chain = chain->next;
        chain->next = rec;
        rec->prev = chain;
    }
    return rec;
}

// Frees the whole chain from whichever record is passed, by going back to the head first. Other
// pointers into the chain are left dangling; only *rec is cleared.
int nk_root_chain_free(NK_BS_ROOT** rec)
{
    if (!rec || !*rec)
        return 1;
    NK_BS_ROOT* p = *rec;
    while (p->prev)
        p = p->prev;
    while (p) {
        NK_BS_ROOT* next = p->next;
        nk_mem_free((void**)&p, sizeof(NK_BS_ROOT));
        p = next;
    }
    *rec = nullptr;
    return 0;
}
