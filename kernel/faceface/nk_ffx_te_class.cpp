// nk_ffx_te_class: does a face-face intersection segment start at a point
// of face A's boundary where face B's normal is not parallel to A's, and in
// which direction? The direction of the intersection there is NB x NA; the
// answer comes from how the tedges of A arrive at and leave the point
// against face B (below, above or on it) and how they turn against each
// other. Also the turn classification of two tangents about a normal and
// the direction of a curve against a boundary tedge of face B.
#include "kernel/construct/nk_construct.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/objects/nk_te_misc.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_topo_rec.h"

#include <cmath>

namespace {

const int kRoutine = 6866;

NK_FACE* te_face(NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

NK_TEDGE* twin_of(NK_TEDGE* te)
{
    return te && te->twin && te->twin != te ? te->twin : nullptr;
}

// Unit tangent and curvature vector of a curve at t from one side (side
// < 0 the left): 0, -1 when not evaluable or the tangent vanishes.
int tan_k(NK_CURVE* c, double t, int side, double* T, double* K)
{
    double d[3][3] = {};
    double* D[3] = {d[0], d[1], d[2]};
    if (nk_eval1(t, c, side, K ? 2 : 1, D) < 0)
        return -1;
    const int dim = c->dim;
    const double l2 = nk_v_len_sq(d[1], dim);
    if (!(l2 > 0))
        return -1;
    const double l = std::sqrt(l2);
    for (int k = 0; k < 3; ++k)
        T[k] = k < dim ? d[1][k] / l : 0;
    if (K) {
        const double a = nk_v_dot(d[2], T, dim);
        for (int k = 0; k < 3; ++k)
            K[k] = k < dim ? (d[2][k] - a * T[k]) / l2 : 0;
    }
    return 0;
}

// The neighbouring-face test with face B turned over, restored after.
int nbr_flipped(const double* D, double* NB, const double* NA, NK_FACE* faceB, NK_FACE* faceA,
                NK_FACE* faceT, const double* uvB, const double* uvA, const double* uvT, int* err)
{
    faceB->flipnorm = !faceB->flipnorm;
    nk_v_scale(-1, NB, NB, 3);
    const int r = nk_ffx_nbr_test(0, D, NB, NA, faceB, faceA, faceT, uvB, uvA, uvT, err);
    faceB->flipnorm = !faceB->flipnorm;
    nk_v_scale(-1, NB, NB, 3);
    return r;
}

void set3(int* r, int emit, int at_tedge, int side)
{
    r[0] = emit;
    r[1] = at_tedge;
    r[2] = side;
}

// Side-code classes: -1 below face B, 1 above, 0 on it.
int side_class(int c)
{
    return c < 0 ? -1 : c <= 2 ? 1 : 0;
}

}  // namespace

int nk_v_turn_class(const double* N, const double* TA, const double* KA, const double* TB,
                    const double* KB, int dim)
{
    static const double Z[3] = {0, 0, 1};
    if (!N)
        N = Z;
    const int par = nk_q_v_par_ang(TA, TB, dim);
    if (par == 1)
        return 0;
    if (par != -1) {
        double d;
        if (dim == 2) {
            d = nk_v_cross2(TA, TB) * N[2];
        } else {
            double C[3];
            nk_v_cross(TA, TB, C);
            d = nk_v_dot(N, C, 3);
        }
        return d > 0 ? 1 : d < 0 ? -1 : 4;
    }
    if (!KA || !KB)
        return 3;
    double e, c;
    const double la = nk_v_len(KA, dim), lb = nk_v_len(KB, dim);
    if (dim == 2) {
        e = nk_v_cross2(TA, KA) * N[2] >= 0 ? la : -la;
        c = nk_v_cross2(TB, KB) * N[2] >= 0 ? lb : -lb;
    } else {
        double C[3];
        e = nk_v_dot(N, nk_v_cross(TA, KA, C), 3);
        c = nk_v_dot(N, nk_v_cross(TB, KB, C), 3);
    }
    const double tol = (la + lb) * 0x1p-52 * 0.5;
    if (std::fabs(e + c) <= tol)
        return 2;
    return e + c > 0 ? -1 : 1;
}

int nk_te_dir_cmp(const double* N, int revA, double tA, NK_CURVE* crvA, int revB, double tB,
                  NK_CURVE* crvB, double* TA, double* TB, int* code)
{
    double ta[3], tb[3];
    if (!TA)
        TA = ta;
    if (!TB)
        TB = tb;
    // The tangents of the arriving piece of A and the leaving piece of B,
    // as for the curvatures below: at the closing point of a closed edge
    // with a corner there, the two sides of the point are its two ends.
    if (!crvA || tan_k(crvA, tA, revA ? 1 : -1, TA, nullptr) != 0) {
        *code = 1;
        return 99;
    }
    if (revA)
        nk_v_scale(-1, TA, TA, 3);
    if (crvB == crvA && tB == tA) {
        nk_v_copy(TA, TB, 3);
        return 0;
    }
    if (!crvB || tan_k(crvB, tB, revB ? -1 : 1, TB, nullptr) != 0) {
        *code = 2;
        return 99;
    }
    if (revB)
        nk_v_scale(-1, TB, TB, 3);
    const int dim = crvA->dim;
    if (dim == 3 && N) {
        if (std::fabs(nk_v_dot(TA, N, 3)) > nk_tol.sin_ang) {
            *code = 3;
            return 99;
        }
        if (std::fabs(nk_v_dot(TB, N, 3)) > nk_tol.sin_ang) {
            *code = 4;
            return 99;
        }
    }
    const int r = nk_v_turn_class(N, TA, nullptr, TB, nullptr, dim);
    if (r != 3)
        return r;
    // Opposite directions: the arriving piece of A and the leaving piece of
    // B decide by their curvatures.
    double KA[3], KB[3], T[3];
    if (tan_k(crvA, tA, revA ? 1 : -1, T, KA) != 0) {
        *code = 1;
        return 99;
    }
    if (tan_k(crvB, tB, revB ? -1 : 1, T, KB) != 0) {
        *code = 2;
        return 99;
    }
    return nk_v_turn_class(N, TA, KA, TB, KB, dim);
}

int nk_bnd_te_dir_sign(const double* T, NK_FACE* face, NK_TEFXV* vtx)
{
    NK_TEDGE* b = vtx ? vtx->bte : nullptr;
    NK_CURVE* E = nk_te_edge(b);
    if (!E)
        return 2;
    if (te_face(b) != face)
        return 3;
    double U[3];
    if (tan_k(E, vtx->bt, 1, U, nullptr) != 0)
        return 4;
    double d = nk_v_dot(T, U, 3);
    // At a corner of the face the record names one of the two tedges that
    // meet there (the nearer within the tolerance): the one that T runs
    // along decides.
    NK_TEDGE* n = std::fabs(d) < 0.5 ? (nk_te_t_near_end(vtx->bt, b) == 1 ? nk_te_next_nonsing(b)
                                                                        : nk_te_prev_nonsing(b))
                                      : nullptr;
    NK_CURVE* F = nk_te_edge(n);
    double P[3], dom[2];
    if (F && n != b && te_face(n) == face && nk_eval_crv_pt(vtx->bt, E, P) >= 0 &&
        nk_domain(F, dom) == 0) {
        double Q0[3], Q1[3], V[3];
        if (nk_eval_crv_pt(dom[0], F, Q0) >= 0 && nk_eval_crv_pt(dom[1], F, Q1) >= 0) {
            const double d0 = nk_v_dist(P, Q0, 3), d1 = nk_v_dist(P, Q1, 3);
            const double t = d0 <= d1 ? dom[0] : dom[1];
            if (std::fmin(d0, d1) <= 2 * nk_tol.dist) {
                if (tan_k(F, t, 1, V, nullptr) == 0 && std::fabs(nk_v_dot(T, V, 3)) > std::fabs(d)) {
                    d = nk_v_dot(T, V, 3);
                    b = n;
                }
            }
        }
    }
    if (d == 0)
        return 5;
    const int r = d > 0 ? 1 : -1;
    return (b->revedge != 0) == (face->flipnorm != 0) ? r : -r;
}

int nk_ffx_te_class(int mode, NK_TEDGE* teA, NK_TEFXD* xA, NK_TEDGE* teB, NK_TEFXD* xB,
                    const double* NA, const double* NB, int* fwd, int* bwd, int* err)
{
    double s[3], nb[3];
    nk_v_copy(NB, nb, 3);
    if (nk_v_cross_chk(NB, NA, s) != 0 || nk_v_len(s, 3) == 0) {
        nk_err_hook(kRoutine, 1, 904, 2, err);
        return 1;
    }
    nk_v_scale(1 / nk_v_len(s, 3), s, s, 3);
    NK_FACE* faceA = te_face(teA);
    NK_TEFXV* vtx = xA ? xA->hits : nullptr;
    NK_TEFXV* vtxB = xB ? xB->hits : nullptr;
    if (!faceA || !vtx || !vtxB || !vtx->face) {
        nk_err_hook(kRoutine, 13, 904, 2, err);
        return 1;
    }
    NK_FACE* faceB = vtx->face;
    NK_FACE* faceTA = te_face(twin_of(teA));
    NK_FACE* faceTB = te_face(twin_of(teB));
    const int revA = (teA->revedge != 0) != (faceA->flipnorm != 0);
    const int revB = (teB->revedge != 0) != (faceA->flipnorm != 0);
    NK_CURVE* edgeA = nk_te_edge(teA);
    if (!edgeA) {
        nk_err_hook(kRoutine, 13, 904, 2, err);
        return 1;
    }
    const double* uvA = teA->edge ? xA->uv : xA->uvtw;
    const double* uvTA = teA->edge ? xA->uvtw : xA->uv;
    NK_CURVE* edgeB = nk_te_edge(teB);
    if (!edgeB) {
        nk_err_hook(kRoutine, 14, 904, 2, err);
        return 1;
    }
    const double* uvTB = teB->edge ? xB->uvtw : xB->uv;
    double TA[3], TB[3];
    int code = 0;
    const int E = nk_te_dir_cmp(NA, revA, xA->t, edgeA, revB, xB->t, edgeB, TA, TB, &code);
    if (code || E < -1 || E > 2) {
        static const int map[5] = {2, 3, 5, 7, 8};
        nk_err_hook(kRoutine, map[code >= 0 && code <= 4 ? code : 0], 904, 2, err);
        return 1;
    }
    int cA = revA ? vtx->to : vtx->from;
    int cB = revB ? vtxB->from : vtxB->to;
    if (cA == 0)
        cA = 3;
    if (cB == 0)
        cB = 3;
    if (cA < -2 || cA > 4 || cB < -2 || cB > 4) {
        nk_err_hook(kRoutine, 10, 904, 2, err);
        return 1;
    }
    const int rA = cA == 4 ? nk_bnd_te_dir_sign(TA, faceB, vtx) : 0;
    const int rB = cB == 4 ? nk_bnd_te_dir_sign(TB, faceB, vtxB) : 0;
    if (rA > 1 || rB > 1)
        return 1;
    set3(fwd, 0, 0, 0);
    set3(bwd, 0, 0, 0);
    const double sA = nk_v_dot(TA, s, 3), sB = nk_v_dot(TB, s, 3);
    // The neighbouring-face test for tedge A (a) or B; with plus, it must
    // also fail with face B turned over (when the boundary side is 0 and a
    // neighbouring face exists).
    auto test = [&](bool a, bool plus) {
        const double* T = a ? TA : TB;
        NK_FACE* faceT = a ? faceTA : faceTB;
        const double* uvT = a ? uvTA : uvTB;
        if (!nk_ffx_nbr_test(mode, T, nb, NA, faceB, faceA, faceT, vtx->uv, uvA, uvT, err))
            return 0;
        if (!plus || (a ? rA : rB) != 0 || !faceT)
            return 1;
        return nbr_flipped(T, nb, NA, faceB, faceA, faceT, vtx->uv, uvA, uvT, err) ? 0 : 1;
    };
    auto XA = [&]() { return test(true, false); };
    auto XB = [&]() { return test(false, false); };
    auto XAp = [&]() { return test(true, true); };
    auto XBp = [&]() { return test(false, true); };
    const int kA = side_class(cA), kB = side_class(cB);
    if (kA < 0 && kB < 0) {
        if (E == -1 || E == 2 || (E == 0 && sA > 0))
            fwd[0] = bwd[0] = 1;
    } else if (kA < 0 && kB > 0) {
        set3(fwd, 1, 1, 0);
    } else if (kA < 0 && kB == 0) {
        if (sB > 0) {
            set3(fwd, 1, 1, 0);
            if ((rB == -1 || rB == 0) && XBp())
                set3(bwd, 1, 1, 1);
        } else if (rB == -1 && XB()) {
            set3(fwd, 1, 1, -1);
        }
    } else if (kA > 0 && kB < 0) {
        set3(bwd, 1, 1, 0);
    } else if (kA > 0 && kB > 0) {
        if (E == -1 || E == 2 || (E == 0 && sA < 0)) {
            set3(fwd, 1, 1, 0);
            set3(bwd, 1, 1, 0);
        }
    } else if (kA > 0 && kB == 0) {
        if (sB < 0) {
            set3(bwd, 1, 1, 0);
            if (rB == -1 && XB())
                set3(fwd, 1, 1, -1);
        } else if ((rB == -1 || rB == 0) && XBp()) {
            set3(bwd, 1, 1, 1);
        }
    } else if (kA == 0 && kB < 0) {
        if (sA > 0) {
            set3(bwd, 1, 1, 0);
            if ((rA == -1 || rA == 0) && XAp())
                set3(fwd, 1, 1, 1);
        } else if (rA == -1 && XA()) {
            set3(bwd, 1, 1, -1);
        }
    } else if (kA == 0 && kB > 0) {
        if (sA > 0) {
            if ((rA == -1 || rA == 0) && XAp())
                set3(fwd, 1, 1, 1);
        } else {
            set3(fwd, 1, 1, 0);
            if (rA == -1 && XA())
                set3(bwd, 1, 1, -1);
        }
    } else {
        if (sA > 0) {
            if ((rA == -1 || rA == 0) && XAp())
                set3(fwd, 1, 1, 1);
            if ((rB == -1 || rB == 0) && XBp())
                set3(bwd, 1, 1, 1);
        } else {
            if (rA == -1 && XA())
                set3(bwd, 1, 1, -1);
            if (rB == -1 && XB())
                set3(fwd, 1, 1, -1);
        }
    }
    return err && *err ? 1 : 0;
}
