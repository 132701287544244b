// nk_tri_front: the front step of the face triangulator: which vertex
// closes a new triangle on an edge of the advancing front, in the face's
// parameter plane, with the side, angle and crossing tests it needs.
#include "kernel/faceface/nk_tri_front.h"
#include "kernel/objects/nk_objects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// x, y of a vertex (the third coordinate is read and dropped).
void pt2(NK_MESHVERTEX* v, double* P)
{
    double Q[3] = {0, 0, 0};
    nk_mv_get_pt(v, Q);
    P[0] = Q[0];
    P[1] = Q[1];
}

double dot2(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1]; }

// (Q - P) x (R - P).
double cross_at(const double* P, const double* Q, const double* R)
{
    return (Q[0] - P[0]) * (R[1] - P[1]) - (Q[1] - P[1]) * (R[0] - P[0]);
}

// X lies left of the segment with midpoint M and left normal D by more than h.
bool left_of(const double* X, const double* M, const double* D, double h)
{
    const double d[2] = {X[0] - M[0], X[1] - M[1]};
    return dot2(d, D) > h;
}

// P and Q on opposite sides of the line through L0 and L1, each by more
// than |L1 - L0| tol.
bool apart(const double* L0, const double* L1, const double* P, const double* Q, double tol)
{
    const double h = std::hypot(L1[0] - L0[0], L1[1] - L0[1]) * tol;
    const double cp = cross_at(L0, L1, P), cq = cross_at(L0, L1, Q);
    return (cp > h && cq < -h) || (cp < -h && cq > h);
}

// The segments S0-S1 and E0-E1 cross: overlapping boxes and each one's
// ends clearly on both sides of the other.
bool crossing(const double* S0, const double* S1, const double* E0, const double* E1, double tol)
{
    double bs[4], be[4];
    nk_seg_box(S0, S1, bs);
    nk_seg_box(E0, E1, be);
    return nk_q_box2_overlap(bs, be) && apart(S0, S1, E0, E1, tol) && apart(E0, E1, S0, S1, tol);
}

NK_MESHVERTEX* far_end(NK_MESHEDGE* e, NK_MESHVERTEX* v)
{
    return e->vertex[0] == v ? e->vertex[1] : e->vertex[0];
}

}  // namespace

void nk_seg_bisector(const double* P, const double* Q, double* M, double* D)
{
    M[0] = (P[0] + Q[0]) / 2.0;
    M[1] = (P[1] + Q[1]) / 2.0;
    D[0] = P[1] - Q[1];
    D[1] = Q[0] - P[0];
}

NK_MESHEDGE* nk_tri_adjacent(NK_MESHVERTEX* vertex, const double* P, int side, const double* M,
                             const double* D, double h)
{
    double V[2];
    pt2(vertex, V);
    // The direction a to b: from vertex to P at a (side 0), from P at b.
    const double s = side == 0 ? 1.0 : -1.0;
    const double e[2] = {s * (P[0] - V[0]), s * (P[1] - V[1])};
    NK_MESHEDGE* best = nullptr;
    double best_along = 0.0;
    for (int i = 0; i < (int)vertex->edgecnt; ++i) {
        NK_MESHEDGE* ed = vertex->edge[i];
        if (!ed || !ed->flag || ed->vertex[side == 0 ? 1 : 0] != vertex)
            continue;
        double X[2];
        pt2(far_end(ed, vertex), X);
        if (!left_of(X, M, D, h))
            continue;
        const double d[2] = {X[0] - V[0], X[1] - V[1]};
        const double along = s * dot2(d, e);
        if (!best || along > best_along) {
            best = ed;
            best_along = along;
        }
    }
    return best;
}

int nk_tri_angle_ok(NK_MESHVERTEX* best, double best_score, const double* P, const double* Q,
                    const double* V, double* score)
{
    (void)best;
    const double p[2] = {P[0] - V[0], P[1] - V[1]}, q[2] = {Q[0] - V[0], Q[1] - V[1]};
    const double lp = std::hypot(p[0], p[1]), lq = std::hypot(q[0], q[1]);
    *score = lp > 0.0 && lq > 0.0 ? 1.0 - dot2(p, q) / (lp * lq) : -1.0;
    // Beaten by a clear margin only: rounding noise among points on one
    // circle (equal angles) keeps the earlier choice and spares the
    // crossing test of every later one.
    return *score > best_score + 1e-12;
}

int nk_tri_edges_free(NK_MESHVERTEX* candidate, const double* X, NK_MESHEDGE* front,
                      NK_MESHVERTEX* a, const double* A, NK_MESHVERTEX* b, const double* B,
                      double tol)
{
    for (NK_MESHEDGE* e = front->next; e && e != front && e->flag; e = e->next) {
        NK_MESHVERTEX* v0 = e->vertex[0];
        NK_MESHVERTEX* v1 = e->vertex[1];
        if (v0 == candidate || v1 == candidate || v0 == a || v1 == a || v0 == b || v1 == b)
            continue;
        double E0[2], E1[2];
        pt2(v0, E0);
        pt2(v1, E1);
        if (crossing(A, X, E0, E1, tol) || crossing(X, B, E0, E1, tol))
            return 0;
    }
    return 1;
}

void nk_seg_box(const double* P, const double* Q, double* box)
{
    box[0] = std::min(P[0], Q[0]);
    box[1] = std::min(P[1], Q[1]);
    box[2] = std::max(P[0], Q[0]);
    box[3] = std::max(P[1], Q[1]);
}

int nk_q_box2_overlap(const double* A, const double* B)
{
    return A[0] < B[2] && B[0] < A[2] && A[1] < B[3] && B[1] < A[3];
}

NK_MESHVERTEX* nk_tri_third_vertex(NK_MESHEDGE* front, NK_MESHVERTEX* a, NK_MESHVERTEX* b,
                                   NK_MESHVERTEX* candidates, double tol)
{
    if (!front || !a || !b)
        return nullptr;
    double A[2], B[2], M[2], D[2];
    pt2(a, A);
    pt2(b, B);
    nk_seg_bisector(A, B, M, D);
    const double h = std::hypot(D[0], D[1]) * tol;
    NK_MESHEDGE* ea = nk_tri_adjacent(a, B, 0, M, D, h);
    NK_MESHEDGE* eb = nk_tri_adjacent(b, A, 1, M, D, h);
    NK_MESHVERTEX* fa = ea ? far_end(ea, a) : nullptr;
    NK_MESHVERTEX* fb = eb ? far_end(eb, b) : nullptr;
    if (fa && fa == fb)
        return fa;
    double Ma[2] = {}, Da[2] = {}, Mb[2] = {}, Db[2] = {};
    if (fa) {
        double F[2];
        pt2(fa, F);
        nk_seg_bisector(F, A, Ma, Da);
    }
    if (fb) {
        double F[2];
        pt2(fb, F);
        nk_seg_bisector(B, F, Mb, Db);
    }
    // The candidates that pass the side tests, with their scores, in ring
    // order. Of those whose new edges cross no front edge the widest angle
    // wins, an earlier one keeping its place against a later one that beats
    // it by no more than the angle test's margin. The crossing test, which
    // scans the whole front, runs on the widest angles first and stops at
    // the first free one, so that a front of n edges costs about n steps
    // per triangle instead of n for each candidate that widens the angle.
    struct Cand {
        NK_MESHVERTEX* v;
        double P[2];
        double score;
        int state;  // 0 untested, 1 free, -1 crossing
    };
    std::vector<Cand> cands;
    NK_MESHVERTEX* X = candidates;
    while (X && X->flag) {
        if (X != a && X != b) {
            double P[2], score = -1.0;
            pt2(X, P);
            if (left_of(P, M, D, h) && (!fa || X == fa || left_of(P, Ma, Da, h)) &&
                (!fb || X == fb || left_of(P, Mb, Db, h)) &&
                nk_tri_angle_ok(nullptr, -1.0, A, B, P, &score))
                cands.push_back({X, {P[0], P[1]}, score, 0});
        }
        X = X->next;
        if (X == candidates)
            break;
    }
    auto is_free = [&](Cand& c) {
        if (c.state == 0)
            c.state = nk_tri_edges_free(c.v, c.P, front, a, A, b, B, tol) ? 1 : -1;
        return c.state == 1;
    };
    // The widest free angle.
    double top = 0.0;
    bool found = false;
    for (;;) {
        Cand* best = nullptr;
        for (Cand& c : cands)
            if (c.state == 0 && (!best || c.score > best->score))
                best = &c;
        if (!best)
            break;
        if (is_free(*best)) {
            top = best->score;
            found = true;
            break;
        }
    }
    if (!found)
        return nullptr;
    // The earliest free candidate that the widest one does not clearly beat.
    for (Cand& c : cands)
        if (c.state >= 0 && !(top > c.score + 1e-12) && is_free(c))
            return c.v;
    return nullptr;
}
