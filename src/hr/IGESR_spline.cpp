// IGESR_spline.cpp: the IGES type readers that convert while reading into
// the toolkit's curve and surface records: copious data as polylines (106),
// parametric splines (112) and rational B-splines (126, 128), with the
// knot checks, tidying and trimming they share.
#include <climits>
#include <cmath>
#include <cstring>

#include "src/hr/hr_eval.h"
#include "src/hr/igesr_local.h"

// Converts IGES curves and surfaces to HR_Nurb and HR_NurbSrf records while reading them, and
// keeps 106 data of forms 1 to 3 as plain points. A reader checks its counts against the file,
// allocates the entity with its arrays as one block and fills them in place. TidyKnots first puts
// the knots read from the file in order. Curves other than polylines then pass through FinishCurve
// and surfaces twice through CleanSurfaceDirection, and both call HR_IGESR_CleanNurb when the
// knots fail the check or the domain is to be trimmed. The helpers rely on one layout: order +
// count - 2 knots, with the domain from knot[order - 2] to knot[count - 1].
static const char* const hr_source = "IGESR";

// Entity use 5 marks a curve in the parameter plane of a surface, which has two coordinates.
static int DimOf(const HR_IGESDirEntry* pDE)
{
    return HR_IGESEntityUse(pDE) == 5 ? 2 : 3;
}

// ---- knots ------------------------------------------------------------------------

int HR_IGESR_CheckKnots(int order, int count, const double* knots)
{
    // This test comes first because it keeps the indices below inside the array; order itself must
    // be at least 2. The result is 0 or the negative code of the first rule broken.
    if (count < order)
        return -2;
    // The first and the last span of the domain must not be empty. For order 4 and count 7 these
    // are knots 2 to 3 and 5 to 6.
    if (knots[order - 1] <= knots[order - 2])
        return -3;
    if (knots[count - 2] >= knots[count - 1])
        return -4;
    if (knots[count - 1] <= knots[order - 2])
        return -5;
    for (int i = 1; i < order + count - 2; i++)
        if (knots[i] < knots[i - 1])
            return -6;
    // Inside the domain a value may occur at most order - 1 times. The test compares the two ends
    // of a run of order knots: for order 4 and count 9, equal knots 3 to 6 fail, equal knots 3 to
    // 5 pass.
    for (int i = 2 * order - 2; i <= count - 2; i++)
        if (knots[i] == knots[i - order + 1])
            return -7;
    return 0;
}

// The knots as read made usable: the ends clamped into the domain
// [knot[order-2], knot[count-1]] and every knot lowered to its successor.
static int TidyKnots(int order, int count, double* knot)
{
    const int n = order + count - 2;
    const double t0 = knot[order - 2], t1 = knot[count - 1];
    // Equal ends or a NaN leave no domain. A falling pair is let through here, which is why the
    // ends are compared again at the end.
    if (!(t0 < t1) && !(t0 > t1))
        return HR_UNEXPECTED_VALUE;
    // Knots before the domain are held at or below t0, those behind it at or above t1, and the
    // rest between the two. For order 4 and count 5, knots 0 and 1 lie before and 5 and 6 behind.
    for (int i = 0; i < n; i++) {
        if (i < order - 2)
            knot[i] = knot[i] < t0 ? knot[i] : t0;
        else if (i >= count)
            knot[i] = knot[i] > t1 ? knot[i] : t1;
        else
            knot[i] = knot[i] < t0 ? t0 : knot[i] > t1 ? t1 : knot[i];
    }
    // Going backwards carries a low value down past all the knots before it: 0 2 3 1 becomes 0 1 1
    // 1.
    for (int i = n - 2; i >= 0; i--)
        if (knot[i] > knot[i + 1])
            knot[i] = knot[i + 1];
    return knot[order - 2] < knot[count - 1] ? HR_SUCCESS : HR_UNEXPECTED_VALUE;
}

// Removes empty spans at both ends and surplus inner knots together with their vertices, checks
// the result and trims it to [t0, t1]. A vertex is a run of stride doubles, which may be a whole
// row of a surface. The work is done in the caller's arrays and *count alone is written back, so
// it depends on HR_TrimNurb staying in those arrays. The result is 0, a code of the knot check or
// an HR_ error.
int HR_IGESR_CleanNurb(double t0, double t1, int stride, int order, int* count, double** knots,
                       double** cvs)
{
    HR_ILLEGAL_IF(!count || !knots || !cvs || !*knots || !*cvs || stride < 1 || order < 2);
    int n = *count;
    double* k = *knots;
    double* cv = *cvs;
    const size_t s = (size_t)stride;
    // Order 3 with knots 0 0 0 1 1 and 4 vertices: knots 1 and 2 are equal, so the first knot and
    // the first vertex go, which leaves 0 0 1 1 and 3 vertices. The n > order test stops before
    // too few vertices remain.
    while (n > order && k[order - 2] == k[order - 1]) {
        std::memmove(k, k + 1, sizeof(double) * (size_t)(order + n - 3));
        std::memmove(cv, cv + s, sizeof(double) * s * (size_t)(n - 1));
        n--;
    }
    while (n > order && k[n - 2] == k[n - 1]) {
        // The last knot and vertex go: the knot count follows n.
        n--;
    }
    // A value of full multiplicity inside the domain: the vertex between
    // its copies has no support, so it and one copy go.
    for (int i = order - 1; i + order - 1 <= n - 2 && n > order;) {
        // Order 3 with knots 0 0 1 1 1 2 2 and 6 vertices: at i = 2 knot 2 equals knot 4, so one
        // of the 1s and vertex 3 go, leaving 0 0 1 1 2 2 and 5 vertices. i stays where it is, so a
        // longer run is worked down one knot at a time.
        if (k[i] == k[i + order - 1]) {
            std::memmove(k + i, k + i + 1, sizeof(double) * (size_t)(order + n - 3 - i));
            std::memmove(cv + s * (size_t)(i + 1), cv + s * (size_t)(i + 2),
                         sizeof(double) * s * (size_t)(n - i - 2));
            n--;
        } else {
            i++;
        }
    }
    *count = n;
    // Faults that the removals cannot mend, such as falling knots, end here with the code of the
    // check.
    const int rc = HR_IGESR_CheckKnots(order, n, k);
    if (rc != 0)
        return rc;
    HR_Nurb c = {};
    // The whole stride is passed as the dimension of a non-rational curve. Trimming combines
    // vertices linearly, so weights and complete surface rows are treated like plain coordinates.
    HR_FillNurb(stride, 0, order, n, cv, k, &c);
    const double d0 = k[order - 2], d1 = k[n - 1];
    // The wanted interval is cut to the domain: [-1, 3] on a domain of [0, 4] gives 0 and 3, and
    // just the right end is trimmed. An interval outside the domain gives a >= b and leaves the
    // curve whole.
    const double a = t0 > d0 ? t0 : d0, b = t1 < d1 ? t1 : d1;
    if (a < b) {
        if (a > d0 && HR_TrimNurb(a, 1, &c) != 0)
            return HR_FAILURE;
        // The end is read from c again, because the trim on the left may have changed the knots
        // and the vertex count.
        if (b < c.knot[c.cv_count - 1] && HR_TrimNurb(b, -1, &c) != 0)
            return HR_FAILURE;
    }
    *count = c.cv_count;
    return HR_SUCCESS;
}

// The knots of a B-spline direction: K + M + 2 values of which the first
// and last are dropped, then tidied.
static int ReadBSplineKnots(HR_IGESRFile* f, int order, int count, double* knot)
{
    const int n = order + count;  // values in the file
    for (int i = 0; i < n; i++) {
        double v = 0.0;
        const int rc = igesr_double(f, &v);
        if (rc < 0)
            return rc;
        // File value i goes to knot[i - 1]. Order 4 and count 4 have 8 values in the file, of
        // which 6 are kept; the first and last have no effect on the shape inside the domain.
        if (i > 0 && i < n - 1)
            knot[i - 1] = v;
    }
    return TidyKnots(order, count, knot);
}

// Optional weights, default 1; 1 when they are all equal.
static int ReadWeights(HR_IGESRFile* f, int count, double* w, bool* all_equal, bool rational)
{
    *all_equal = true;
    // The weights of a non-rational spline are read too, to get past them, but their sign is not
    // tested. For weights 2 2 2 all_equal stays true and the caller can drop them, since a common
    // factor cancels out.
    for (int i = 0; i < count; i++) {
        w[i] = 1.0;
        const int rc = igesr_opt_double(f, &w[i]);
        if (rc < 0)
            return rc;
        // A weight of zero or below has no point and divides by zero later.
        if (rational && !(w[i] > 0.0))
            return HR_UNEXPECTED_VALUE;
        if (w[i] != w[0])
            *all_equal = false;
    }
    return HR_SUCCESS;
}

// count points of x, y, z into cv (dim + is_rat apart), homogeneous with
// the weights when rational.
static int ReadCVs(HR_IGESRFile* f, int dim, int is_rat, int count, const double* w, double* cv)
{
    // The file gives three coordinates per point whatever dim is. For dim 2 the z value is read
    // and dropped, or the next point would start at the wrong value.
    const int cvdim = dim + is_rat;
    for (int i = 0; i < count; i++) {
        double p[3];
        const int rc = igesr_doubles(f, 3, p);
        if (rc < 0)
            return rc;
        double* q = cv + (size_t)i * (size_t)cvdim;
        // w is looked at for rational data alone. The point (1,2,3) with weight 2 is stored as 2,
        // 4, 6, 2.
        const double wi = is_rat ? w[i] : 1.0;
        for (int c = 0; c < dim; c++)
            q[c] = wi * p[c];
        if (is_rat)
            q[dim] = wi;
    }
    return HR_SUCCESS;
}

// Space behind the entity for a curve record, its knots and vertices.
static size_t CurveBytes(int order, int count, int cvdim)
{
    // The sizes follow the layout CurveIn sets up, so the two must be changed together.
    return sizeof(HR_Nurb) + sizeof(double) * ((size_t)order + (size_t)count - 2) +
           sizeof(double) * (size_t)count * (size_t)cvdim;
}

// Puts the record at the start of extra, then the knots, then the vertices; order 4 and count 5
// leave 7 knots between them. The block must have at least CurveBytes of the same order, count and
// vertex size.
static HR_Nurb* CurveIn(void* extra, int dim, int is_rat, int order, int count)
{
    HR_Nurb* c = static_cast<HR_Nurb*>(extra);
    double* knot = reinterpret_cast<double*>(c + 1);
    double* cv = knot + (order + count - 2);
    HR_FillNurb(dim, is_rat, order, count, cv, knot, c);
    return c;
}

// The curve checked, cleaned and trimmed to [t0, t1] where needed, then
// with its redundant knots removed.
static int FinishCurve(HR_Nurb* c, double t0, double t1, bool trim)
{
    // A curve with good knots and its full domain skips the cleaning.
    if (HR_IGESR_CheckKnots(c->order, c->cv_count, c->knot) != 0 || trim) {
        const int rc = HR_IGESR_CleanNurb(t0, t1, c->dim + c->is_rat, c->order, &c->cv_count,
                                          &c->knot, &c->cv);
        // Codes from -1 to -99, among them those of the knot check, become HR_UNEXPECTED_VALUE;
        // other codes are passed on as they are.
        if (rc != 0)
            return rc < 0 && rc > -100 ? HR_UNEXPECTED_VALUE : rc;
    }
    return HR_RemoveRedundantKnots(c) < 0 ? HR_UNEXPECTED_VALUE : HR_SUCCESS;
}

// ---- 126 ------------------------------------------------------------------------

int igesr_read_126(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    int K = 0, M = 0, prop[4] = {0, 0, 0, 0};
    int rc = igesr_int(f, &K);
    if (rc == 0)
        rc = igesr_int(f, &M);
    // The third flag must be in the file, because 1 there means polynomial and decides how the
    // weights are used. The other three may be missing and are not used further.
    for (int i = 0; rc == 0 && i < 4; i++)
        rc = i == 2 ? igesr_int(f, &prop[i]) : igesr_opt_int(f, &prop[i]);
    if (rc < 0)
        return rc;
    // K >= M makes sure of at least as many vertices as the order. The upper limits keep sums such
    // as order + count within an int.
    if (K < 1 || M < 1 || K >= INT_MAX / 8 || M >= INT_MAX / 8 || K < M)
        return HR_UNEXPECTED_VALUE;
    const int count = K + 1, order = M + 1, dim = DimOf(pDE);
    // Knots, weights and three coordinates per vertex must stand in the file.
    if (!igesr_count_fits(f, (long long)K + M + 2 + 4LL * count, 1))
        return HR_UNEXPECTED_VALUE;
    const bool rational = !(prop[2] == 1);
    void* extra = nullptr;
    HR_IGESEntity* e =
        MallocEntity(pDE, CurveBytes(order, count, dim + 1) + sizeof(double) * count, &extra);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_Nurb* c = CurveIn(extra, dim, rational ? 1 : 0, order, count);
    // The weights wait behind room for vertices of the rational size, even if the curve turns out
    // not to be rational. Writing the vertices therefore cannot run over a weight that is still
    // needed.
    double* w = c->cv + (size_t)count * (size_t)(dim + 1);
    e->curve.nurb = c;
    if ((rc = ReadBSplineKnots(f, order, count, c->knot)) < 0)
        return igesr_fail(pDE, rc);
    bool all_equal = true;
    if ((rc = ReadWeights(f, count, w, &all_equal, rational)) < 0)
        return igesr_fail(pDE, rc);
    // This must come before ReadCVs, because is_rat sets how far apart the vertices are written.
    if (rational && all_equal)
        c->is_rat = 0;
    if ((rc = ReadCVs(f, dim, c->is_rat, count, w, c->cv)) < 0)
        return igesr_fail(pDE, rc);
    double t0 = c->knot[order - 2], t1 = c->knot[count - 1];
    // The optional start and end parameters default to the full domain. Trimming is asked for when
    // they cut into it: on [0, 1] the values 0 and 0.5 do, -1 and 2 do not.
    double v[2] = {t0, t1};
    if ((rc = igesr_opt_doubles(f, 2, v)) < 0)
        return igesr_fail(pDE, rc);
    if ((rc = FinishCurve(c, v[0], v[1], t0 < v[0] || t1 > v[1])) < 0)
        return igesr_fail(pDE, rc);
    return HR_SUCCESS;
}

// Cleans direction 0 of the surface, rows of vertices taken as one vertex
// each, then transposes it so that the next call cleans the other one.
static int CleanSurfaceDirection(HR_NurbSrf* s, double t0, double t1, bool trim)
{
    // The helper works on direction 0 alone, where one row of cv_count[1] vertices can pass as a
    // single vertex of a curve.
    const int o = s->order[0], cvdim = s->dim + s->is_rat;
    if (HR_IGESR_CheckKnots(o, s->cv_count[0], s->knot[0]) != 0 || trim) {
        const int rc = HR_IGESR_CleanNurb(t0, t1, s->cv_count[1] * cvdim, o, &s->cv_count[0],
                                          &s->knot[0], &s->cv);
        if (rc != 0)
            return rc < 0 && rc > -100 ? HR_UNEXPECTED_VALUE : rc;
    }
    // The surface is transposed even when nothing was cleaned, so the second call meets the other
    // direction and also restores the original order of the two.
    return HR_TransposeNurbSrf(s) == 0 ? HR_SUCCESS : HR_FAILURE;
}

// ---- 128 ------------------------------------------------------------------------

int igesr_read_128(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    int K[2] = {0, 0}, M[2] = {0, 0}, prop[5] = {0, 0, 0, 0, 0};
    int rc = 0;
    for (int i = 0; rc == 0 && i < 2; i++)
        rc = igesr_int(f, &K[i]);
    for (int i = 0; rc == 0 && i < 2; i++)
        rc = igesr_int(f, &M[i]);
    for (int i = 0; rc == 0 && i < 5; i++)
        rc = i == 2 ? igesr_int(f, &prop[i]) : igesr_opt_int(f, &prop[i]);
    if (rc < 0)
        return rc;
    for (int d = 0; d < 2; d++)
        if (K[d] < 1 || M[d] < 1 || K[d] >= INT_MAX / 8 || M[d] >= INT_MAX / 8 || K[d] < M[d])
            return HR_UNEXPECTED_VALUE;
    const int n0 = K[0] + 1, n1 = K[1] + 1, o0 = M[0] + 1, o1 = M[1] + 1;
    // The product is formed in 64 bits, as 50000 by 50000 is already more than an int holds.
    const long long cvs = (long long)n0 * n1;
    if (!igesr_count_fits(f, (long long)n0 + o0 + n1 + o1 + 4 * cvs, 1))
        return HR_UNEXPECTED_VALUE;
    const bool rational = !(prop[2] == 1);
    const size_t kbytes = sizeof(double) * ((size_t)(o0 + n0 - 2) + (size_t)(o1 + n1 - 2));
    // Five doubles per vertex: four for a homogeneous vertex and one for its weight. The weights
    // start behind the first four, so the vertices cannot overwrite them.
    const size_t bytes = sizeof(HR_NurbSrf) + kbytes + sizeof(double) * (size_t)cvs * 5;
    void* extra = nullptr;
    HR_IGESEntity* e = MallocEntity(pDE, bytes, &extra);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_NurbSrf* s = static_cast<HR_NurbSrf*>(extra);
    s->knot[0] = reinterpret_cast<double*>(s + 1);
    s->knot[1] = s->knot[0] + (o0 + n0 - 2);
    s->cv = s->knot[1] + (o1 + n1 - 2);
    double* w = s->cv + (size_t)cvs * 4;
    s->dim = 3;
    s->is_rat = rational ? 1 : 0;
    s->order[0] = o0;
    s->order[1] = o1;
    s->cv_count[0] = n0;
    s->cv_count[1] = n1;
    e->surface.srf = s;
    if ((rc = ReadBSplineKnots(f, o0, n0, s->knot[0])) < 0 ||
        (rc = ReadBSplineKnots(f, o1, n1, s->knot[1])) < 0)
        return igesr_fail(pDE, rc);
    // Weights and vertices come with the first index fastest.
    bool all_equal = true;
    if ((rc = ReadWeights(f, (int)cvs, w, &all_equal, rational)) < 0)
        return igesr_fail(pDE, rc);
    if (rational && all_equal)
        s->is_rat = 0;
    const int cvdim = 3 + s->is_rat;
    for (int j = 0; j < n1; j++) {
        for (int i = 0; i < n0; i++) {
            // The record keeps the second index fastest. With 3 by 2 vertices the second one in
            // the file, i = 1 and j = 0, goes to place 2. The weights stay in file order, hence
            // the different index for w.
            const size_t at = (size_t)i * (size_t)n1 + (size_t)j;
            if ((rc = ReadCVs(f, 3, s->is_rat, 1, w + (size_t)j * n0 + i,
                              s->cv + at * (size_t)cvdim)) < 0)
                return igesr_fail(pDE, rc);
        }
    }
    // Copied now, because the cleaning below shortens the knots and swaps the directions.
    double dom[4] = {s->knot[0][o0 - 2], s->knot[0][n0 - 1], s->knot[1][o1 - 2],
                     s->knot[1][n1 - 1]};
    double uv[4];
    std::memcpy(uv, dom, sizeof uv);
    if ((rc = igesr_opt_doubles(f, 4, uv)) < 0)
        return igesr_fail(pDE, rc);
    // dom and uv are indexed by d while the surface is not: after the first call direction 1 has
    // become direction 0.
    for (int d = 0; d < 2; d++) {
        const bool trim = dom[2 * d] < uv[2 * d] || dom[2 * d + 1] > uv[2 * d + 1];
        if ((rc = CleanSurfaceDirection(s, uv[2 * d], uv[2 * d + 1], trim)) < 0)
            return igesr_fail(pDE, rc);
    }
    return HR_SUCCESS;
}

// ---- 112 ------------------------------------------------------------------------

int igesr_read_112(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    int ctype = 3, h = 0, ndim = 3, N = 0;
    int rc = igesr_opt_int(f, &ctype);
    if (rc == 0)
        rc = igesr_opt_int(f, &h);
    if (rc == 0)
        rc = igesr_opt_int(f, &ndim);
    if (rc == 0)
        rc = igesr_int(f, &N);
    if (rc < 0)
        return rc;
    // At least 13 values per segment must be in the file, a breakpoint and twelve coefficients.
    // The limit on N keeps 3 * N + 1 within an int.
    if (N < 1 || N >= INT_MAX / 16 || !igesr_count_fits(f, 13LL * N, 1))
        return HR_UNEXPECTED_VALUE;
    // Types 1 and 2 are linear and quadratic, and any other is read as cubic. Neighbouring
    // segments share a vertex, so 3 cubic segments have 3 * 3 + 1 = 10.
    const int order = ctype == 1 ? 2 : ctype == 2 ? 3 : 4, d = order - 1, dim = DimOf(pDE);
    const int count = N * d + 1;
    void* extra = nullptr;
    HR_IGESEntity* e =
        MallocEntity(pDE, CurveBytes(order, count, dim) + sizeof(double) * (N + 1), &extra);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_Nurb* c = CurveIn(extra, dim, 0, order, count);
    double* T = c->cv + (size_t)count * (size_t)dim;
    e->curve.nurb = c;
    for (int i = 0; i <= N; i++) {
        // A breakpoint missing from the file is the one before plus 1.
        T[i] = i == 0 ? 0.0 : T[i - 1] + 1.0;
        if ((rc = igesr_opt_double(f, &T[i])) < 0)
            return igesr_fail(pDE, rc);
        // Each breakpoint is stored d times, which makes every segment a Bezier piece. Cubic
        // breakpoints 0, 1, 2 become 0 0 0 1 1 1 2 2 2, the 4 + 7 - 2 = 9 knots of 7 vertices.
        for (int r = 0; r < d; r++)
            c->knot[i * d + r] = T[i];
    }
    if ((rc = TidyKnots(order, count, c->knot)) < 0)
        return igesr_fail(pDE, rc);
    double M[16];
    HR_GetPowerToBezierMatrix(d, M);
    for (int i = 0; i < N; i++) {
        double a[12] = {};
        if ((rc = igesr_opt_doubles(f, 12, a)) < 0)
            return igesr_fail(pDE, rc);
        // Taken from the tidied knots, not from T, so that the scale agrees with the curve's own
        // domain. Multiplying coefficient k by len to the power k moves the segment to [0, 1]: 1,
        // 2, 0, 0 with length 3 becomes 1, 6, 0, 0, which ends at 7.
        const double len = c->knot[(i + 1) * d] - c->knot[i * d];
        for (int axis = 0; axis < 3; axis++) {
            double* p = a + 4 * axis;
            double scale = 1.0;
            for (int k = 0; k < 4; k++, scale *= len)
                p[k] *= scale;
            // For a plane curve the z coefficients have been read but have no place in the
            // vertices.
            if (axis >= dim)
                continue;
            // The matrix has rows of four whatever the degree is. The last vertex of a segment is
            // also the first of the next, which writes it again.
            for (int r = 0; r <= d; r++) {
                double b = 0.0;
                for (int k = 0; k <= d; k++)
                    b += M[4 * r + k] * p[k];
                c->cv[(size_t)(i * d + r) * dim + axis] = b;
            }
        }
    }
    // The terminal point: values 1, 5 and 9 of the last section.
    double* last = c->cv + (size_t)(count - 1) * dim;
    double tp[9] = {};
    // The defaults are the end point computed from the last segment, so a missing terminal point
    // changes nothing. Places 0, 4 and 8 are positions; the derivatives between them are read and
    // dropped.
    tp[0] = last[0];
    tp[4] = last[1];
    tp[8] = dim == 3 ? last[2] : 0.0;
    if ((rc = igesr_opt_doubles(f, 9, tp)) < 0)
        return igesr_fail(pDE, rc);
    last[0] = tp[0];
    last[1] = tp[4];
    if (dim == 3) {
        last[2] = tp[8];
        // A spline declared planar gets the z of its first vertex throughout, whatever the
        // coefficients gave.
        if (ndim == 2)
            for (int i = 1; i < count; i++)
                c->cv[(size_t)i * 3 + 2] = c->cv[2];
    }
    if ((rc = FinishCurve(c, c->knot[order - 2], c->knot[count - 1], false)) < 0)
        return igesr_fail(pDE, rc);
    return HR_SUCCESS;
}

// Turns a grid of M by N polynomial patches into one surface, along the lines of igesr_read_112
// but in two directions. Patches share their border vertices.
int igesr_read_114(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    int ctype = 0, ptype = 0, M = 0, N = 0;
    int rc = igesr_int(f, &ctype);
    if (rc == 0)
        rc = igesr_int(f, &ptype);
    if (rc == 0)
        rc = igesr_int(f, &M);
    if (rc == 0)
        rc = igesr_int(f, &N);
    if (rc < 0)
        return rc;
    // 48 values per patch, 48 to skip before each row but the first, and M + N + 2 breakpoints: M
    // = 2 and N = 3 need 288 + 48 + 7 = 343.
    if (M < 1 || N < 1 || M >= INT_MAX / 64 || N >= INT_MAX / 64 ||
        !igesr_count_fits(f, 48LL * M * N + 48LL * (M - 1) + M + N + 2, 1))
        return HR_UNEXPECTED_VALUE;
    const int d = ctype == 1 ? 1 : ctype == 2 ? 2 : 3, order = d + 1;
    const int n0 = M * d + 1, n1 = N * d + 1;
    const size_t k0 = (size_t)(order + n0 - 2), k1 = (size_t)(order + n1 - 2);
    const size_t bytes = sizeof(HR_NurbSrf) + sizeof(double) * (k0 + k1 + 3 * (size_t)n0 * n1);
    void* extra = nullptr;
    HR_IGESEntity* e = MallocEntity(pDE, bytes, &extra);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_NurbSrf* s = static_cast<HR_NurbSrf*>(extra);
    // is_rat is not set in this reader although CleanSurfaceDirection reads it, so this counts on
    // zeroed memory from MallocEntity.
    s->dim = 3;
    s->order[0] = s->order[1] = order;
    s->cv_count[0] = n0;
    s->cv_count[1] = n1;
    s->knot[0] = reinterpret_cast<double*>(s + 1);
    s->knot[1] = s->knot[0] + k0;
    s->cv = s->knot[1] + k1;
    e->surface.srf = s;
    for (int dir = 0; dir < 2; dir++) {
        const int count = dir == 0 ? M : N;
        double T = 0.0;
        for (int i = 0; i <= count; i++) {
            T = i == 0 ? 0.0 : T + 1.0;
            if ((rc = igesr_opt_double(f, &T)) < 0)
                return igesr_fail(pDE, rc);
            for (int r = 0; r < d; r++)
                s->knot[dir][i * d + r] = T;
        }
        if ((rc = TidyKnots(order, dir == 0 ? n0 : n1, s->knot[dir])) < 0)
            return igesr_fail(pDE, rc);
    }
    double B[16];
    HR_GetPowerToBezierMatrix(d, B);
    for (int i = 0; i < M; i++) {
        // The file has one more block of 48 values after the N patches of a row. It is passed over
        // with a null target before the next row; the block after the last row is left unread.
        if (i > 0 && (rc = igesr_opt_doubles(f, 48, nullptr)) < 0)
            return igesr_fail(pDE, rc);
        const double du = s->knot[0][(i + 1) * d] - s->knot[0][i * d];
        for (int j = 0; j < N; j++) {
            double a[48] = {};
            if ((rc = igesr_opt_doubles(f, 48, a)) < 0)
                return igesr_fail(pDE, rc);
            const double dv = s->knot[1][(j + 1) * d] - s->knot[1][j * d];
            for (int axis = 0; axis < 3; axis++) {
                // c[k][l] multiplies s^k t^l; the file lists k fastest.
                double c[4][4];
                // Each axis has 16 coefficients, starting at 0, 16 and 32. The one of y for k = 2
                // and l = 1 is number 16 + 4 + 2 = 22. The powers of du and dv move the patch to
                // the unit square.
                for (int l = 0, at = 16 * axis; l < 4; l++)
                    for (int k = 0; k < 4; k++, at++)
                        c[k][l] = a[at] * std::pow(du, k) * std::pow(dv, l);
                for (int r = 0; r <= d; r++) {
                    for (int q = 0; q <= d; q++) {
                        double b = 0.0;
                        for (int k = 0; k <= d; k++)
                            for (int l = 0; l <= d; l++)
                                b += B[4 * r + k] * c[k][l] * B[4 * q + l];
                        // A vertex on the border of two patches has the same place in both, and
                        // the patch read later sets it.
                        const size_t at = (size_t)(i * d + r) * (size_t)n1 + (size_t)(j * d + q);
                        s->cv[3 * at + (size_t)axis] = b;
                    }
                }
            }
        }
    }
    (void)ptype;
    // Direction 0 is named both times because each call transposes the surface, and the arguments
    // are evaluated afresh in each pass.
    for (int dir = 0; dir < 2; dir++)
        if ((rc = CleanSurfaceDirection(s, s->knot[0][order - 2], s->knot[0][s->cv_count[0] - 1],
                                        false)) < 0)
            return igesr_fail(pDE, rc);
    return HR_SUCCESS;
}

// ---- 106 ------------------------------------------------------------------------

// Equal within a squared distance of 2^-52.
static bool SamePoint(int dim, const double* p, const double* q)
{
    // The limit applies to the squared distance, so points up to 2^-26, about 1.5e-8, apart count
    // as one.
    return HR_DistanceSquared(dim, p, q) <= HR_EPSILON;
}

int igesr_read_106(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    const int form = pDE->form;
    const bool polyline = form == 11 || form == 12 || form == 63;
    if (!polyline && (form < 1 || form > 3))
        return HR_NOT_SUPPORTED;
    int ip = 0, N = 0;
    int rc = igesr_int(f, &ip);
    if (rc == 0)
        rc = igesr_int(f, &N);
    if (rc < 0)
        return rc;
    // ip gives the values per point: 2 for x and y, 3 for a full point, 6 for a point with a
    // vector.
    if (ip < 1 || ip > 3 || N < 1 || N >= INT_MAX / 8 ||
        !igesr_count_fits(f, N, ip == 1 ? 2 : ip == 2 ? 3 : 6))
        return HR_UNEXPECTED_VALUE;
    const int dim = polyline ? DimOf(pDE) : 3;
    // Form 63 is a closed outline, whose first point may have to be repeated at the end.
    const int room = N + (form == 63 ? 1 : 0);
    size_t bytes = sizeof(double) * (size_t)N * 3 * (form == 3 ? 2 : 1);
    if (polyline)
        bytes = CurveBytes(2, room, dim);
    void* extra = nullptr;
    HR_IGESEntity* e = MallocEntity(pDE, bytes, &extra);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_IGES106* cd = &e->e106;
    HR_Nurb* c = nullptr;
    double* points = static_cast<double*>(extra);
    int stride = 3;
    if (polyline) {
        c = CurveIn(extra, dim, 0, 2, room);
        points = c->cv;
        stride = dim;
        cd->nurb = c;
    } else {
        cd->points = points;
        cd->vectors = form == 3 ? points + (size_t)N * 3 : nullptr;
    }
    cd->count = N;
    // With ip = 1 a single z comes before the points and applies to all of them.
    double z = 0.0;
    if (ip == 1 && (rc = igesr_opt_double(f, &z)) < 0)
        return igesr_fail(pDE, rc);
    for (int i = 0; i < N; i++) {
        double v[6] = {0, 0, z, 0, 0, 0};
        const int n = ip == 1 ? 2 : ip == 2 ? 3 : 6;
        if ((rc = igesr_doubles(f, n, v)) < 0)
            return igesr_fail(pDE, rc);
        // stride is 2 for a polyline in a parameter plane, which leaves z out, and 3 otherwise.
        std::memcpy(points + (size_t)i * stride, v, sizeof(double) * (size_t)stride);
        if (cd->vectors)
            std::memcpy(cd->vectors + (size_t)i * 3, v + 3, sizeof(double) * 3);
    }
    if (!polyline)
        return HR_SUCCESS;
    int n = N;
    double* first = points;
    double* lastp = points + (size_t)(n - 1) * stride;
    // An end point within tolerance of the start is set equal to it, which closes the outline
    // exactly. A form 63 that is still open gets the first point appended in the spare place.
    if (n > 1 && SamePoint(dim, first, lastp))
        std::memcpy(lastp, first, sizeof(double) * (size_t)stride);
    else if (form == 63)
        std::memcpy(points + (size_t)(n++) * stride, first, sizeof(double) * (size_t)stride);
    // Runs of equal points are squeezed out in place. Each point is compared with the last one
    // kept, not with its neighbour in the file, so many tiny steps still add up to a new point.
    int kept = 1;
    for (int i = 1; i < n; i++) {
        const double* p = points + (size_t)i * stride;
        if (SamePoint(dim, p, points + (size_t)(kept - 1) * stride))
            continue;
        std::memmove(points + (size_t)kept * stride, p, sizeof(double) * (size_t)stride);
        kept++;
    }
    // A single distinct point has no segment and cannot become a curve.
    if (kept < 2)
        return igesr_fail(pDE, HR_UNEXPECTED_VALUE);
    // Order 2 needs as many knots as vertices: three points get 0, 1, 2. The count must be lowered
    // before the knots are worked on.
    c->cv_count = kept;
    for (int i = 0; i < kept; i++)
        c->knot[i] = i;
    // Set before the redundant knots go, so it may be larger than the final c->cv_count.
    cd->count = kept;
    if (HR_RemoveRedundantKnots(c) < 0)
        return igesr_fail(pDE, HR_UNEXPECTED_VALUE);
    return HR_SUCCESS;
}
