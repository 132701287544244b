// gi_railfit.cpp: blend surfaces between two rails without a general
// surface fit. A set of fitters (the rails and one section writer) is halved
// together until every rail piece is close to its cubic Hermite segment;
// each piece then becomes one Bezier patch whose rail boundaries are those
// segments and whose cross-sections leave the rails along the cross vectors,
// so the surface is tangent to the rails' surfaces.
#include "gi/gi.h"

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

struct GiFitter;

// The fitters of one level of the subdivision, all covering the same piece.
struct GiFitterSet {
    int count;
    GiFitter** fitters;  // count fitters, owned by the set's maker
};

// Operation codes of a fitter's entry.
enum { kFitEmit = 0, kFitPrepare = 1, kFitTest = 2, kFitFree = 3, kFitSplit = 4 };

typedef int (*GiFitterOp)(int code, GiFitterSet* set, int index, GiFitter** left,
                          GiFitter** right);

// Output of a section fitter, shared by all its halves.
struct GiSectionOut {
    int row_len;     // points per row: 4 (cubic) or 3 (quadratic)
    int rows;        // rows written
    int capacity;    // rows the arrays hold; knots hold capacity + 2
    double* points;  // capacity rows of row_len points of 3 doubles
    double* knots;   // rows + 2 knots
    int failed;      // 1 when the arrays could not grow: a piece is missing
};

// One fitter. Rail and curve fitters use the piece data; section fitters
// use the indices, flags and the output.
struct GiFitter {
    GiFitterOp op;
    // Rail on a surface (srf and rail) or free 3D curve (curve).
    void* srf;    // borrowed
    void* rail;   // borrowed: 2D curve in srf's parameter space
    void* curve;  // borrowed
    double tol;
    double t[3];     // start, middle, end parameter
    double P[3][3];  // points at t[0], t[1], t[2]
    double T[3][3];  // along-curve derivatives
    double X[3][3];  // cross vectors (rails only)
    // Section writer.
    int a, b;        // indices of the two rail or curve fitters in the set
    int flag_a, flag_b;
    double angle;    // kept, not used
    int owner;       // 1 for the top fitter, which frees the output
    GiSectionOut* out;
};

static GiFitter* new_fitter(GiFitterOp op)
{
    GiFitter* f = (GiFitter*)std::calloc(1, sizeof(GiFitter));
    if (f)
        f->op = op;
    return f;
}

// Two copies of f for its halves; false (none made) when memory ran out.
static bool copy_halves(const GiFitter* f, GiFitter** L, GiFitter** R)
{
    *L = new_fitter(f->op);
    *R = new_fitter(f->op);
    if (!*L || !*R) {
        std::free(*L);
        std::free(*R);
        return false;
    }
    **L = *f;
    **R = *f;
    return true;
}

// The data of a rail at t into slot k; a failed evaluation leaves the slot.
static void rail_eval(GiFitter* f, int k, double t)
{
    double uv[3] = {0, 0, 0}, duv[3] = {0, 0, 0};
    double P[3], Su[3], Sv[3], N[3];
    if (nk_eval1_1(t, f->rail, uv, duv) < 0 || nk_eval2_nrm_d(uv[0], uv[1], f->srf, 1, P, Su, Sv, N) < 0)
        return;
    for (int c = 0; c < 3; ++c) {
        f->P[k][c] = P[c];
        f->T[k][c] = duv[0] * Su[c] + duv[1] * Sv[c];
        // The image of the rail's parameter-space normal: across the rail in
        // the tangent plane.
        f->X[k][c] = duv[1] * Su[c] - duv[0] * Sv[c];
    }
}

static void curve_eval(GiFitter* f, int k, double t)
{
    double P[3] = {0, 0, 0}, D[3] = {0, 0, 0};
    if (nk_eval1_1(t, f->curve, P, D) < 0)
        return;
    std::memcpy(f->P[k], P, sizeof P);
    std::memcpy(f->T[k], D, sizeof D);
}

static void piece_eval(GiFitter* f, int k, double t)
{
    if (f->rail)
        rail_eval(f, k, t);
    else
        curve_eval(f, k, t);
}

// Rail and curve fitters: halve at the middle, test the Hermite middle.
static int piece_op(int code, GiFitterSet* set, int index, GiFitter** left, GiFitter** right)
{
    GiFitter* f = set->fitters[index];
    switch (code) {
    case kFitPrepare:
        f->t[1] = (f->t[0] + f->t[2]) / 2;
        piece_eval(f, 1, f->t[1]);
        return 1;
    case kFitTest: {
        const double s = (f->t[2] - f->t[0]) / 16;
        double H[3];
        for (int c = 0; c < 3; ++c)
            H[c] = (f->P[0][c] + f->P[2][c]) / 2 + s * (f->T[0][c] - f->T[2][c]);
        return nk_q_pt_eq_eps(H, f->P[1], f->tol, 3);
    }
    case kFitFree:
        std::free(f);
        set->fitters[index] = nullptr;
        return 1;
    case kFitSplit: {
        GiFitter *L = nullptr, *R = nullptr;
        if (!copy_halves(f, &L, &R)) {
            *left = *right = nullptr;
            return 0;
        }
        // Left keeps the start and takes the middle as its end; right the
        // middle as its start.
        L->t[2] = f->t[1];
        std::memcpy(L->P[2], f->P[1], sizeof f->P[1]);
        std::memcpy(L->T[2], f->T[1], sizeof f->T[1]);
        std::memcpy(L->X[2], f->X[1], sizeof f->X[1]);
        R->t[0] = f->t[1];
        std::memcpy(R->P[0], f->P[1], sizeof f->P[1]);
        std::memcpy(R->T[0], f->T[1], sizeof f->T[1]);
        std::memcpy(R->X[0], f->X[1], sizeof f->X[1]);
        *left = L;
        *right = R;
        return 1;
    }
    default:
        return 0;
    }
}

// Doubles the output when the row count plus 3 reaches the capacity, so a
// piece's (at most four) rows always fit. 0, -1 out of memory.
static int grow_output(GiSectionOut* out)
{
    if (out->rows + 3 < out->capacity)
        return 0;
    const int cap = out->capacity * 2;
    double* pts = (double*)std::realloc(out->points, sizeof(double) * 3 * out->row_len * cap);
    if (!pts)
        return -1;
    out->points = pts;
    double* kn = (double*)std::realloc(out->knots, sizeof(double) * (cap + 2));
    if (!kn)
        return -1;
    out->knots = kn;
    out->capacity = cap;
    return 0;
}

// P + s V + h T into Q.
static void offset_pt(const double* P, double s, const double* V, double h, const double* T,
                      double* Q)
{
    for (int c = 0; c < 3; ++c)
        Q[c] = P[c] + s * V[c] + h * T[c];
}

static void write_row(GiSectionOut* out, const double (*pts)[3], double knot)
{
    double* row = out->points + (size_t)out->rows * 3 * out->row_len;
    std::memcpy(row, pts, sizeof(double) * 3 * out->row_len);
    out->knots[out->rows + 2] = knot;
    ++out->rows;
}

static double dist3(const double* P, const double* Q)
{
    const double d[3] = {P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

static double norm3(const double* V)
{
    return std::sqrt(V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
}

// The inner-point factor s l / (k |X|); 0 for a vanishing cross vector so
// that a degenerate rail point gives a flat section instead of infinities.
static double cross_factor(double s, double l, double k, const double* X)
{
    const double n = norm3(X);
    return n > 0.0 ? s * l / (k * n) : 0.0;
}

// Writes the rows of one piece: the first row once, then three per piece.
// Cubic rows run from rail A to rail B with inner points a third of the
// chord along the cross vectors; quadratic rows from the free curve over
// one inner point half the chord along the rail's cross vector.
static void emit_section(GiFitter* f, GiFitterSet* set)
{
    const GiFitter* A = set->fitters[f->a];
    const GiFitter* B = set->fitters[f->b];
    GiSectionOut* out = f->out;
    if (!A || !B || !out)
        return;
    if (grow_output(out) != 0) {
        out->failed = 1;
        return;
    }
    const double lS = dist3(A->P[0], B->P[0]);
    const double lE = dist3(A->P[2], B->P[2]);
    const double h = ((A->t[2] + B->t[2]) - (A->t[0] + B->t[0])) / 6;
    const double k0 = (A->t[0] + B->t[0]) / 2, k1 = (A->t[2] + B->t[2]) / 2;
    double row[4][3];
    if (out->row_len == 4) {
        const double sA = f->flag_a ? -1.0 : 1.0, sB = f->flag_b ? -1.0 : 1.0;
        const double aS = cross_factor(sA, lS, 3, A->X[0]), bS = cross_factor(-sB, lS, 3, B->X[0]);
        const double aE = cross_factor(sA, lE, 3, A->X[2]), bE = cross_factor(-sB, lE, 3, B->X[2]);
        // (end k of the piece, along-rail offset factor)
        const struct { int k; double hs; double a, b; } rows[4] = {
            {0, 0.0, aS, bS}, {0, h, aS, bS}, {2, -h, aE, bE}, {2, 0.0, aE, bE}};
        for (int r = out->rows == 0 ? 0 : 1; r < 4; ++r) {
            const int k = rows[r].k;
            offset_pt(A->P[k], 0.0, A->X[k], rows[r].hs, A->T[k], row[0]);
            offset_pt(A->P[k], rows[r].a, A->X[k], rows[r].hs, A->T[k], row[1]);
            offset_pt(B->P[k], rows[r].b, B->X[k], rows[r].hs, B->T[k], row[2]);
            offset_pt(B->P[k], 0.0, B->X[k], rows[r].hs, B->T[k], row[3]);
            write_row(out, row, r == 0 ? k0 : k1);
        }
    } else {
        // A is the free curve, B the rail.
        const double s = f->flag_a ? -1.0 : 1.0;
        const double eS = cross_factor(s, lS, 2, B->X[0]), eE = cross_factor(s, lE, 2, B->X[2]);
        const struct { int k; double hs; double e; } rows[4] = {
            {0, 0.0, eS}, {0, h, eS}, {2, -h, eE}, {2, 0.0, eE}};
        for (int r = out->rows == 0 ? 0 : 1; r < 4; ++r) {
            const int k = rows[r].k;
            offset_pt(A->P[k], 0.0, A->X[k], rows[r].hs, A->T[k], row[0]);
            offset_pt(B->P[k], rows[r].e, B->X[k], rows[r].hs, B->T[k], row[1]);
            offset_pt(B->P[k], 0.0, B->X[k], rows[r].hs, B->T[k], row[2]);
            write_row(out, row, r == 0 ? k0 : k1);
        }
    }
}

static void free_output(GiSectionOut* out)
{
    if (!out)
        return;
    std::free(out->points);
    std::free(out->knots);
    std::free(out);
}

// Section fitters never ask for a halving; their halves share the output.
static int section_op(int code, GiFitterSet* set, int index, GiFitter** left, GiFitter** right)
{
    GiFitter* f = set->fitters[index];
    switch (code) {
    case kFitEmit:
        emit_section(f, set);
        return 1;
    case kFitPrepare:
    case kFitTest:
        return 1;
    case kFitFree:
        if (f->owner)
            free_output(f->out);
        std::free(f);
        set->fitters[index] = nullptr;
        return 1;
    case kFitSplit: {
        GiFitter *L = nullptr, *R = nullptr;
        if (!copy_halves(f, &L, &R)) {
            *left = *right = nullptr;
            return 0;
        }
        L->owner = R->owner = 0;
        *left = L;
        *right = R;
        return 1;
    }
    default:
        return 0;
    }
}

// Deepest level whose halves are still tested: at most 2^9 = 512 pieces.
const int kMaxFitDepth = 8;

static int call(GiFitterSet* set, int i, int code)
{
    GiFitter* f = set->fitters[i];
    return f ? f->op(code, set, i, nullptr, nullptr) : 0;
}

static void free_set(GiFitterSet* set)
{
    for (int i = 0; i < set->count; ++i)
        call(set, i, kFitFree);
}

// Halves the whole set; goes deeper while any half fails its test and the
// depth allows, else emits the halves in parameter order. 0, -1 out of
// memory.
static int subdivide(GiFitterSet* set, int depth)
{
    GiFitter* lf[3] = {nullptr, nullptr, nullptr};
    GiFitter* rf[3] = {nullptr, nullptr, nullptr};
    GiFitterSet L = {set->count, lf}, R = {set->count, rf};
    int rc = 0;
    for (int i = 0; i < set->count && rc == 0; ++i) {
        GiFitter* f = set->fitters[i];
        if (!f->op(kFitSplit, set, i, &lf[i], &rf[i])) {
            rc = -1;
            break;
        }
        call(&L, i, kFitPrepare);
        call(&R, i, kFitPrepare);
    }
    if (rc == 0) {
        bool deeper = false;
        for (int i = 0; i < set->count && !deeper && depth < kMaxFitDepth; ++i) {
            if (call(&L, i, kFitTest) == 0 || call(&R, i, kFitTest) == 0)
                deeper = true;
        }
        if (deeper) {
            rc = subdivide(&L, depth + 1);
            if (rc == 0)
                rc = subdivide(&R, depth + 1);
        } else {
            for (int i = 0; i < set->count; ++i) {
                call(&L, i, kFitEmit);
                call(&R, i, kFitEmit);
            }
        }
    }
    free_set(&L);
    free_set(&R);
    return rc;
}

static bool init_rail(GiFitter* f, void* srf, void* rail, double tol)
{
    double dom[4] = {0, 0, 0, 0};
    if (!f || !srf || !rail || nk_domain(rail, dom) < 0)
        return false;
    f->srf = srf;
    f->rail = rail;
    f->tol = tol;
    f->t[0] = dom[0];
    f->t[2] = dom[1];
    rail_eval(f, 0, dom[0]);
    rail_eval(f, 2, dom[1]);
    return true;
}

static bool init_curve(GiFitter* f, void* curve, double tol)
{
    double dom[4] = {0, 0, 0, 0};
    if (!f || !curve || nk_domain(curve, dom) < 0)
        return false;
    f->curve = curve;
    f->tol = tol;
    f->t[0] = dom[0];
    f->t[2] = dom[1];
    curve_eval(f, 0, dom[0]);
    curve_eval(f, 2, dom[1]);
    return true;
}

static bool init_section(GiFitter* f, int row_len, int flag_a, int flag_b, double angle,
                         const GiFitter* A, const GiFitter* B)
{
    if (!f)
        return false;
    const int cap = 256;
    GiSectionOut* out = (GiSectionOut*)std::calloc(1, sizeof(GiSectionOut));
    if (out) {
        out->points = (double*)std::malloc(sizeof(double) * 3 * row_len * cap);
        out->knots = (double*)std::malloc(sizeof(double) * (cap + 2));
    }
    if (!out || !out->points || !out->knots) {
        free_output(out);
        return false;
    }
    out->row_len = row_len;
    out->capacity = cap;
    out->knots[0] = out->knots[1] = (A->t[0] + B->t[0]) / 2;
    f->a = 0;
    f->b = 1;
    f->flag_a = flag_a;
    f->flag_b = flag_b;
    f->angle = angle;
    f->owner = 1;
    f->out = out;
    return true;
}

// Runs a set of a rail or curve fitter (0), a rail fitter (1) and a section
// fitter (2) and builds the surface of u degree row_len - 1 from the rows.
static NK_SURFACE* run_and_build(GiFitterSet* set)
{
    NK_SURFACE* srf = nullptr;
    for (int i = 0; i < set->count; ++i)
        call(set, i, kFitPrepare);
    if (subdivide(set, 0) == 0) {
        const GiSectionOut* out = set->fitters[2]->out;
        int err = 0;
        if (!out->failed && out->rows >= 4)
            srf = nk_bld_srf_arr(out->row_len - 1, 1, nullptr, 3, out->rows - 3, out->knots, 0, 0,
                                 out->points, 3, 0, &err);
    }
    if (srf)
        nk_ob_box(srf);
    return srf;
}

static NK_SURFACE* fit_blend(void* srf_a, void* crv_a, void* srf_b, void* rail_b, int flag_a,
                             int flag_b, double tol, double angle, int row_len)
{
    GiFitter* fs[3] = {new_fitter(piece_op), new_fitter(piece_op), new_fitter(section_op)};
    GiFitterSet set = {3, fs};
    NK_SURFACE* srf = nullptr;
    const bool first = srf_a ? init_rail(fs[0], srf_a, crv_a, tol) : init_curve(fs[0], crv_a, tol);
    if (first && init_rail(fs[1], srf_b, rail_b, tol) &&
        init_section(fs[2], row_len, flag_a, flag_b, angle, fs[0], fs[1]))
        srf = run_and_build(&set);
    for (int i = 0; i < 3; ++i) {
        if (fs[i])
            fs[i]->op(kFitFree, &set, i, nullptr, nullptr);
    }
    return srf;
}

NK_SURFACE* GI_FitRailBlend(void* srf_a, void* srf_b, void* rail_a, void* rail_b, int flag_a,
                            int flag_b, double tol, double angle)
{
    if (!srf_a || !srf_b || !rail_a || !rail_b)
        return nullptr;
    return fit_blend(srf_a, rail_a, srf_b, rail_b, flag_a, flag_b, tol, angle, 4);
}

NK_SURFACE* GI_FitCurveRailBlend(void* curve, void* srf, void* rail, int flag, double tol,
                                 double angle)
{
    if (!curve || !srf || !rail)
        return nullptr;
    return fit_blend(nullptr, curve, srf, rail, flag, 0, tol, angle, 3);
}
