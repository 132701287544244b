// nk_newton_cb: cubic approximation of a curve the caller can only
// evaluate, in blocks of coordinates that share one parameter (a 3-D point
// with its parameter points on two surfaces, say): the interval is halved
// until, per block, the cubic blend of the end points and end directions
// passes the caller's test at the middle and quarter samples. One cubic
// spline per block, the pieces joined at triple knots.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_intersect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One sample of the curve: per block its parameter, point and direction.
struct Sample {
    std::vector<double> t, X, D;
};

// One accepted (or kept) piece: its block-0 parameter interval and the
// four Bezier points of every block, blocks one after another.
struct Piece {
    double t0, t1;
    std::vector<double> P0, C1, C2, P3;
};

struct Run {
    NK_CB_ACCEPT accept;
    NK_CB_EVAL eval;
    void* data;
    int count;
    const int* sizes;
    int total;
    int max_depth;
    std::vector<Piece> pieces;
};

// The parameter of the Bezier point nearest Q, by Newton from s within
// [0, 1].
double nearest_param(int n, const double* P0, const double* P1, const double* P2,
                     const double* P3, const double* Q, double s)
{
    std::vector<double> B((size_t)n), dB((size_t)n);
    for (int it = 0; it < 12; ++it) {
        nk_bez3_eval(n, P0, P1, P2, P3, s, B.data(), dB.data());
        double num = 0.0, den = 0.0;
        for (int i = 0; i < n; ++i) {
            num += (Q[i] - B[(size_t)i]) * dB[(size_t)i];
            den += dB[(size_t)i] * dB[(size_t)i];
        }
        if (!(den > 0.0))
            break;
        const double step = num / den;
        s = std::clamp(s + step, 0.0, 1.0);
        if (std::fabs(step) < 1e-12)
            break;
    }
    return s;
}

// The sample halfway (in every block's parameter) between a and b.
int between(Run& r, int depth, const Sample& a, const Sample& b, Sample* out)
{
    out->t.resize((size_t)r.count);
    out->X.resize((size_t)r.total);
    out->D.resize((size_t)r.total);
    for (int k = 0; k < r.count; ++k)
        out->t[(size_t)k] = 0.5 * (a.t[(size_t)k] + b.t[(size_t)k]);
    return r.eval(depth, r.max_depth, r.data, r.count, r.sizes, a.t.data(), a.X.data(),
                  a.D.data(), b.t.data(), b.X.data(), b.D.data(), out->t.data(), out->X.data(),
                  out->D.data());
}

// 0 when the piece's cubics pass the test at every sample, else non-zero.
int test_samples(Run& r, int depth, const Piece& pc, const Sample* const* samples,
                 const double* starts, int n)
{
    std::vector<double> Y((size_t)r.total);
    for (int j = 0; j < n; ++j) {
        const Sample& s = *samples[j];
        for (int k = 0, off = 0; k < r.count; off += r.sizes[k], ++k) {
            const int d = r.sizes[k];
            const double* P[4] = {&pc.P0[(size_t)off], &pc.C1[(size_t)off], &pc.C2[(size_t)off],
                                  &pc.P3[(size_t)off]};
            const double u = nearest_param(d, P[0], P[1], P[2], P[3], &s.X[(size_t)off],
                                           starts[j]);
            nk_bez3_eval(d, P[0], P[1], P[2], P[3], u, &Y[(size_t)off], nullptr);
        }
        if (r.accept(depth, r.max_depth, r.data, r.count, r.sizes, s.X.data(), Y.data()) != 0)
            return 1;
    }
    return 0;
}

int approx(Run& r, int depth, const Sample& lo, const Sample& mid, const Sample& hi)
{
    Piece pc;
    pc.t0 = lo.t[0];
    pc.t1 = hi.t[0];
    pc.P0 = lo.X;
    pc.P3 = hi.X;
    pc.C1.resize((size_t)r.total);
    pc.C2.resize((size_t)r.total);
    for (int k = 0, off = 0; k < r.count; off += r.sizes[k], ++k)
        nk_blend_ctl_pts(r.sizes[k], &lo.X[(size_t)off], &lo.D[(size_t)off], &hi.X[(size_t)off],
                         &hi.D[(size_t)off], &pc.C1[(size_t)off], &pc.C2[(size_t)off]);
    Sample q1, q3;
    int result = 0;
    if (between(r, depth, lo, mid, &q1) < 0 || between(r, depth, mid, hi, &q3) < 0) {
        result = 10;
    } else {
        const Sample* samples[3] = {&mid, &q1, &q3};
        const double starts[3] = {0.5, 0.25, 0.75};
        result = test_samples(r, depth, pc, samples, starts, 3);
    }
    if (result == 1 && depth < r.max_depth) {
        const int left = approx(r, depth + 1, lo, q1, mid);
        const int right = approx(r, depth + 1, mid, q3, hi);
        return left != 0 || right != 0 ? 1 : 0;
    }
    r.pieces.push_back(std::move(pc));
    return result;
}

// The cubic spline of one block through the stored pieces: triple knots at
// the joints (C0 in the parameter, tangent-continuous in shape).
NK_SPLINE* block_spline(const Run& r, int off, int dim)
{
    const int p = (int)r.pieces.size();
    NK_SPLINE* bs = nk_bld_bs(dim, nullptr, nullptr, 0, 3, 3 * p - 2, 0, 0);
    if (!bs)
        return nullptr;
    NK_NODE* nd = nk_bs_head_node(bs);
    // Knots: k0 three times, each joint three times, the end three times.
    for (int j = 0; j <= p && nd; ++j) {
        NK_KNOT* cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
        if (!cell) {
            nk_free((void**)&bs);
            return nullptr;
        }
        *cell = j < p ? r.pieces[(size_t)j].t0 : r.pieces[(size_t)p - 1].t1;
        for (int c = 0; c < 3 && nd; ++c, nd = nd->next)
            nd->t = cell;
    }
    nd = bs->node0;
    for (int j = 0; j < p; ++j) {
        const Piece& pc = r.pieces[(size_t)j];
        const double* pts[4] = {&pc.P0[(size_t)off], &pc.C1[(size_t)off], &pc.C2[(size_t)off],
                                &pc.P3[(size_t)off]};
        for (int c = j == 0 ? 0 : 1; c < 4 && nd; ++c, nd = nd->next)
            nk_v_copy(pts[c], nd->Pw, dim);
    }
    bs->node = bs->node0;
    nk_set_bs_box(bs);
    double A[16], B[16];
    nk_v_copy(bs->node0->Pw, A, std::min(dim, 16));
    nk_v_copy(nk_bs_tail_node(bs)->Pw, B, std::min(dim, 16));
    bs->form = dim <= 16 && nk_v_dist(A, B, dim) <= nk_tol.dist ? 1 : 0;
    return bs;
}

}  // namespace

int nk_newton_cb(NK_CB_ACCEPT accept, NK_CB_EVAL eval, void* data, int count, const int* sizes,
                 const double* t0, const double* X0, const double* D0, const double* tm,
                 const double* Xm, const double* Dm, const double* t1, const double* X1,
                 const double* D1, int max_depth, int depth, NK_SPLINE** out)
{
    if (!accept || !eval || count < 1 || !sizes || !t0 || !X0 || !D0 || !tm || !Xm || !Dm ||
        !t1 || !X1 || !D1 || !out)
        return -1;
    int total = 0;
    for (int k = 0; k < count; ++k) {
        out[k] = nullptr;
        if (sizes[k] < 1)
            return -1;
        total += sizes[k];
    }
    if (!(t0[0] < t1[0]))
        return -1;
    Run r = {accept, eval, data, count, sizes, total, std::max(max_depth, 0), {}};
    auto sample = [&](const double* t, const double* X, const double* D) {
        return Sample{std::vector<double>(t, t + count), std::vector<double>(X, X + total),
                      std::vector<double>(D, D + total)};
    };
    const Sample lo = sample(t0, X0, D0), mid = sample(tm, Xm, Dm), hi = sample(t1, X1, D1);
    const int result = approx(r, depth < 1 ? 0 : depth, lo, mid, hi);
    if (r.pieces.empty())
        return -1;
    for (int k = 0, off = 0; k < count; off += sizes[k], ++k) {
        out[k] = block_spline(r, off, sizes[k]);
        if (!out[k]) {
            for (int j = 0; j < k; ++j)
                nk_free((void**)&out[j]);
            return -1;
        }
    }
    return result;
}
