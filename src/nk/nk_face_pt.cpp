// nk_face_pt: where a parameter point lies against a face's loops (ray
// parity in parameter space), and the parameter point of a face nearest a
// 3-D point.
#include "src/nk/nkapi.h"

#include "kernel/nk.h"
#include "src/nk/nk_face_line.h"

#include <cmath>

namespace {
// Answers point queries on trimmed faces: whether a parameter point is inside the loops, which
// point of a face or shell is nearest a 3-D point, and a parameter point well inside a face. The
// inside test counts crossings of a ray with each loop's parameter curves, the outer loop first
// and then the holes. nk_face_near_uv inverts the point on the surface, keeps the result if that
// test accepts it and otherwise goes to the nearest edge; nk_sh_near_face repeats this over the
// faces of a shell. Ring walks are capped so that a damaged ring cannot loop forever.
constexpr long kRingLimit = 10000000;  // members visited along one ring

// The limits count as inside; a missing box or a NaN coordinate gives false.
bool in_box(const NK_MMBOX* box, double u, double v)
{
    return box && box->min && box->max && u >= box->min[0] && u <= box->max[0] &&
           v >= box->min[1] && v <= box->max[1];
}

// The box is computed on first use and then kept, so code that changes a loop must drop or refresh
// its box. The result can still be null.
const NK_MMBOX* bnd_box(NK_BOUNDARY* bnd)
{
    if (!bnd->box)
        nk_ob_rebox(bnd);
    return bnd->box;
}
}  // namespace

// Returns 1 when the point is on the face's side of the loop (inside an outer loop, outside a
// hole), 0 when it is on the other side, -1 when it lies on a curve and -2 when a crossing search
// failed.
int nk_q_uv_in_bnd(double u, double v, NK_TEDGE* te0, int outer, int* on_bnd)
{
    if (!te0 || !std::isfinite(u) || !std::isfinite(v))
        return 0;
    const NK_MMBOX* box = te0->owner ? bnd_box(te0->owner) : nullptr;
    if (box && !in_box(box, u, v))
        return outer ? 0 : 1;
    double tol = 1e-10;
    if (box) {
        const double w = box->max[0] - box->min[0];
        const double m = 0.5 * (box->max[0] + box->min[0]);
        // The tolerance grows with the size and position of the box: u from 0 to 1 gives 1.5e-10,
        // u from 1000 to 1010 about 1e-7.
        tol = 1e-10 * std::fmax(1.0, w + std::fabs(m));
    }
    long n = 0;
    NK_TEDGE* te = te0;
    for (long i = 0; te && i < kRingLimit; ++i) {
        const NK_MMBOX* pb = te->pedge ? nk_ob_box(te->pedge) : nullptr;
        // The ray runs from the point towards larger v, so a curve wholly below v or wholly to one
        // side of u cannot meet it.
        const bool skip =
            pb && (pb->max[1] < v || u < pb->min[0] - tol || u > pb->max[0] + tol);
        if (!skip && te->pedge) {
            int err = 0;
            const int r = nk_te_ray_cross(u, v, te, &err);
            if (r < 0) {
                if (on_bnd)
                    *on_bnd = 1;
                return -1;
            }
            if (err)
                return -2;
            n += r;
        }
        te = te->next;
        if (te == te0)
            break;
    }
    // An odd count means enclosed by the loop: one crossing gives 1 for an outer loop and 0 for a
    // hole.
    const bool odd = (n & 1) != 0;
    return outer ? (odd ? 1 : 0) : (odd ? 0 : 1);
}

int nk_q_uv_in_bnds(double u, double v, NK_BOUNDARY* bnd0, int* on_bnd)
{
    if (on_bnd)
        *on_bnd = 0;
    // With no loops the face is untrimmed and every point is inside.
    if (!bnd0)
        return 1;
    if (!std::isfinite(u) || !std::isfinite(v))
        return 0;
    int found = 0;
    int res = in_box(bnd_box(bnd0), u, v) ? nk_q_uv_in_bnd(u, v, bnd0->te0, 1, &found) : 0;
    NK_BOUNDARY* bnd = bnd0->next;
    // The holes are tested only while the point is still inside, so the first hole holding it, or
    // a negative code, settles the result.
    for (long i = 0; res >= 1 && bnd && bnd != bnd0 && i < kRingLimit; ++i, bnd = bnd->next)
        if (in_box(bnd_box(bnd), u, v))
            res = nk_q_uv_in_bnd(u, v, bnd->te0, 0, &found);
    if (on_bnd && found)
        *on_bnd = 1;
    return res;
}

int nk_q_uv_in_face(NK_FACE* face, double u, double v, int* on_bnd)
{
    if (on_bnd)
        *on_bnd = 0;
    if (!face)
        return -1;
    return nk_q_uv_in_bnds(u, v, face->bnd0, on_bnd);
}

// Spreads i = 2, 3, 4, 5 to 1/2, 1/4, 3/4, 1/8, each round halving the gaps. For i = 5, c is 8 and
// b is 4, giving (10 - 8 - 1) / 8. i = 1 gives 1.
double nk_dyadic_frac(int i)
{
    if (i < 1)
        return 0.0;
    long c = 1;
    while (c < i)
        c *= 2;
    const long b = c / 2;
    return (double)(2L * i - 2 * b - 1) / (double)c;
}

// The parameter point on te's face of the point at t of te's 3-D curve:
// through its own pedge when the edge is its own, else by inverting the
// edge point on the surface.
static bool te_uv_at(NK_TEDGE* te, NK_CURVE* edge, NK_SURFACE* srf, double t, double* uv)
{
    if (te->edge == edge && te->pedge) {
        double Q[NK_MAX_DIM];
        // With revedge set the parameter curve runs against the edge, so the edge point at t = 2
        // is found at -2.
        if (nk_eval1_0(te->revedge ? -t : t, te->pedge, Q) < 0)
            return false;
        uv[0] = Q[0];
        uv[1] = Q[1];
        return std::isfinite(uv[0]) && std::isfinite(uv[1]);
    }
    double E[3];
    int err = 0;
    return srf && nk_eval1_0(t, edge, E) >= 0 && nk_srf_pt_global(srf, E, uv, &err) == 1 &&
           err == 0;
}

int nk_face_near_uv(NK_FACE* face, const double* P, double* uv)
{
    if (!face || !P || !uv || !face->srf)
        return 0;
    double w[2] = {0, 0};
    int err = 0;
    if (nk_srf_pt_global(face->srf, P, w, &err) != 1 || err)
        return 0;
    int on_bnd = 0;
    if (nk_q_uv_in_face(face, w[0], w[1], &on_bnd) == 1) {
        uv[0] = w[0];
        uv[1] = w[1];
        return 1;
    }
    if (on_bnd)
        return 0;
    NK_TEDGE* best = nullptr;
    NK_CURVE* best_edge = nullptr;
    double best_t = 0.0, best_d2 = 0.0;
    NK_BOUNDARY* bnd = face->bnd0;
    for (long b = 0; bnd && b < kRingLimit; ++b) {
        NK_TEDGE* te = bnd->te0;
        for (long i = 0; te && i < kRingLimit; ++i) {
            NK_CURVE* edge = nk_te_edge(te);
            double t = 0.0, E[3];
            int e2 = 0;
            // Only 3-D curves qualify, since E holds three coordinates and is compared with P in
            // all three.
            if (edge && edge->dim == 3 && nk_crv_near_pt(edge, P, &t, &e2) &&
                nk_eval1_0(t, edge, E) >= 0) {
                const double d2 = nk_v_dist_sq(P, E, 3);
                if (!best || d2 < best_d2) {
                    best = te, best_edge = edge, best_t = t, best_d2 = d2;
                }
            }
            te = te->next;
            if (te == bnd->te0)
                break;
        }
        bnd = bnd->next;
        if (bnd == face->bnd0)
            break;
    }
    // Only the winning edge is converted to parameters, so the costly inversion is not repeated
    // for every edge.
    if (!best || !te_uv_at(best, best_edge, face->srf, best_t, w))
        return 0;
    uv[0] = w[0];
    uv[1] = w[1];
    return 1;
}

// Takes the first line with an inside interval that is long enough; min_len2 is that length
// squared, in parameter units. degen may be set even on success, when an earlier line failed.
int nk_face_inner_uv(NK_FACE* face, double* u, double* v, double min_len2, int* degen)
{
    if (degen)
        *degen = 0;
    if (!face || !face->bnd0 || !u || !v)
        return 0;
    const NK_MMBOX* box = bnd_box(face->bnd0);
    if (!box)
        return 0;
    // dir 0: lines of constant u at dyadic places across the outer box,
    // then lines of constant v; the longest inside interval of a line wins.
    for (int dir = 0; dir < 2; ++dir) {
        const double lo = box->min[dir], hi = box->max[dir];
        const double tlo = box->min[1 - dir], thi = box->max[1 - dir];
        const int last = dir == 0 ? 16 : 128;
        // Starts at 2 because 1 would put the line on the edge of the box.
        for (int i = 2; i <= last; ++i) {
            // The factor moves the first seven lines off the exact halves, quarters and eighths:
            // across 0 to 1, i = 2 gives 0.49 instead of 0.5.
            const double x = lo + nk_dyadic_frac(i) * (hi - lo) * (i <= 8 ? 0.98 : 1.0);
            std::vector<double> iv;
            if (nk_face_line_ivals(face->bnd0, dir, x, tlo, thi, &iv) != 0) {
                if (degen)
                    *degen = 1;
                continue;
            }
            size_t best = iv.size();
            double best_len = -1.0;
            for (size_t k = 0; k + 1 < iv.size(); k += 2)
                if (iv[k + 1] - iv[k] > best_len) {
                    best_len = iv[k + 1] - iv[k];
                    best = k;
                }
            if (best == iv.size() || !(best_len * best_len >= min_len2))
                continue;
            // Slightly past the middle: the interval 0 to 1 gives 0.52.
            const double t = 0.48 * iv[best] + 0.52 * iv[best + 1];
            *u = dir == 0 ? x : t;
            *v = dir == 0 ? t : x;
            return 1;
        }
    }
    return 0;
}

// *face is both hint and result, so it must be initialised; null is fine. Returns 0 with the
// outputs untouched when no face yields a point.
int nk_sh_near_face(NK_SHELL* sh, const double* P, NK_FACE** face, double* uv, double* Q,
                    double* dist)
{
    if (!sh || !sh->face0 || !P || !face || !uv || !Q || !dist)
        return 0;
    // The start: the given face when it is one of the shell's, else the face
    // whose surface box centre is nearest P.
    NK_FACE* start = nullptr;
    NK_FACE* near_box = nullptr;
    double near_d2 = 0.0;
    NK_FACE* f = sh->face0;
    for (long i = 0; f && i < kRingLimit; ++i) {
        if (f == *face)
            start = f;
        const NK_MMBOX* b = f->srf ? nk_ob_box(f->srf) : nullptr;
        if (b) {
            double C[3];
            for (int k = 0; k < 3; ++k)
                C[k] = 0.5 * (b->min[k] + b->max[k]);
            const double d2 = nk_v_dist_sq(C, P, 3);
            if (!near_box || d2 < near_d2)
                near_box = f, near_d2 = d2;
        }
        f = f->next;
        if (f == sh->face0)
            break;
    }
    if (!start)
        start = near_box ? near_box : sh->face0;
    double b2 = 1e10, best = -1.0;
    NK_FACE* found = nullptr;
    f = start;
    for (long i = 0; f && i < kRingLimit; ++i) {
        const NK_MMBOX* b = f->srf ? nk_ob_box(f->srf) : nullptr;
        // Squared distance from P to the surface's box, 0 inside it: a box from 0 to 1 in x and P
        // at x = 3 add 4. A face without a box keeps 0 and is not ruled out.
        double d2box = 0.0;
        if (b)
            for (int k = 0; k < 3; ++k) {
                const double e = P[k] < b->min[k] ? b->min[k] - P[k] : P[k] > b->max[k] ? P[k] - b->max[k] : 0.0;
                d2box += e * e;
            }
        double w[2], S[3];
        // No point of the surface is closer than its box, so a box farther than the best distance
        // so far is skipped. Starting from a near face makes this bound tight early.
        if ((!found || d2box <= b2) && nk_face_near_uv(f, P, w) == 1 &&
            nk_eval_srf_pt(w[0], w[1], f->srf, S) >= 0) {
            const double d = nk_v_dist(P, S, 3);
            if (!found || d < best) {
                found = f, best = d, b2 = d * d;
                uv[0] = w[0], uv[1] = w[1];
                Q[0] = S[0], Q[1] = S[1], Q[2] = S[2];
                // Close enough to count as on the face, so the remaining faces are not tried.
                if (d < 1e-6)
                    break;
            }
        }
        f = f->next;
        if (f == start)
            break;
    }
    if (!found)
        return 0;
    *face = found;
    *dist = best;
    return 1;
}
