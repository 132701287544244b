// nk_crv_offset: helpers of the drawing commands built on the planar offset
// of curves: the offset towards a picked side (optionally the face between
// the curve and its offset) and the centre of the circle of given radius
// tangent to two curves.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>

static bool finite3(const double* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The unit tangent at the foot Q of P on the curve, from the side of a
// tangent jump on which P lies: 0, -1 when no foot or tangent is found.
static int foot_and_tangent(NK_CURVE* crv, const double* P, double* Q, double* T)
{
    double t = 0.0;
    int err = 0;
    if (nk_crv_near_pt(crv, P, &t, &err) != 1 || nk_tan_crvtr1(t, crv, 1, Q, T, nullptr) < 0)
        return -1;
    double T2[3] = {0, 0, 0}, Q2[3];
    if (nk_tan_crvtr1(t, crv, -1, Q2, T2, nullptr) >= 0 && nk_v_dist(T, T2, 3) > nk_tol.dist) {
        double A[3], B[3];
        nk_v_add(Q, T2, A, 3);
        nk_v_add(Q, T, B, 3);
        if (nk_v_dist(P, A, 3) < nk_v_dist(P, B, 3))
            nk_v_copy(T2, T, 3);
    }
    return nk_v_len(T, 3) > 0.0 ? 0 : -1;
}

int nk_crv_offset_pl(void* crv, const double* N, double dist, const double* P, int trim,
                     int make_face, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!crv || !P || !finite3(P) || (N && !finite3(N)) || !std::isfinite(dist))
        return -2;
    NK_CURVE* c = nullptr;
    if (nk_ob_to_crv(crv, &c) != 0 || !c || c->dim != 3) {
        nk_free((void**)&c);
        return -3;
    }
    nk_crv_merge_bs(c);
    nk_crv_split_kinks(c);
    double n[3] = {0, 0, 1};
    if (N) {
        nk_v_copy(N, n, 3);
        if (!nk_v_unit(n, 3)) {
            nk_free((void**)&c);
            return -4;
        }
    } else {
        // A straight curve has no plane of its own; the fallback normal
        // serves it.
        const int planar = nk_crv_plane_nrm(c, n);
        if (planar != 1 && planar != -1) {
            nk_free((void**)&c);
            return -4;
        }
    }
    double Q[3] = {0, 0, 0}, T[3] = {0, 0, 0};
    if (foot_and_tangent(c, P, Q, T) != 0) {
        nk_free((void**)&c);
        return -5;
    }
    double PQ[3], side_v[3];
    nk_v_sub(P, Q, PQ, 3);
    const double d = dist != 0.0 ? std::fabs(dist) : nk_v_len(PQ, 3);
    // Left of the curve (seen from the normal) is the direction N x T.
    const int side = nk_v_dot(nk_v_cross(T, PQ, side_v), n, 3) >= 0.0 ? 0 : 1;
    NK_OFF_PAR* par = nk_bld_off(n, side, d, 0.01, nullptr);
    int err = 0;
    NK_CURVE* off = par && d > 0.0 ? nk_crv_off(c, par, &err) : nullptr;
    if (!off) {
        nk_free_off(&par);
        nk_free((void**)&c);
        return -6;
    }
    // No trimming of the raw offset's loops is built; the offset comes back
    // whole whatever trim asks.
    (void)trim;
    nk_free_off(&par);
    nk_crv_shift_t(0.0, off);
    off->form = 0;
    nk_set_crv_form(off);
    // Where the offset turns a corner (it folds back inside a bend tighter
    // than the distance) its pieces meet there rather than run through it.
    nk_crv_split_kinks(off);
    if (!make_face) {
        nk_free((void**)&c);
        *out = off;
        return nk_api_check_out(out);
    }
    int code = 0;
    NK_FACE* face = nk_face_planar_2crv(c, off, 0.01, 0.01, &code, &err);
    nk_free((void**)&c);
    nk_free((void**)&off);
    if (!face)
        return -8;
    *out = face;
    return nk_api_check_out(out);
}

int nk_cir_tan2_rad(void* crvA, void* crvB, const double* N, double radius, const double* PA,
                    const double* PB, double* centre, double* tA, double* tB)
{
    if (!centre || !tA || !tB)
        return -1;
    // Each curve moved towards the other one's pick: the circle's centre
    // lies on both offsets.
    void* offA = nullptr;
    void* offB = nullptr;
    int rc = nk_crv_offset_pl(crvA, N, radius, PB, 0, 0, &offA);
    if (rc == 0)
        rc = nk_crv_offset_pl(crvB, N, radius, PA, 0, 0, &offB);
    if (rc != 0) {
        nk_free(&offA);
        return rc;
    }
    double itol = 0.001;
    nk_get_isect_tol(&itol);
    NK_XCC_HEADER* x = nk_bld_xcc_header((NK_CURVE*)offA, (NK_CURVE*)offB, itol, nullptr);
    int err = 0;
    if (x)
        nk_xcc_eps(x, &err);
    // An offset keeps its source's parameters but starts at 0: the source's
    // parameter of an offset point lies the source's start further on.
    double domA[2] = {0, 0}, domB[2] = {0, 0};
    nk_domain(crvA, domA);
    nk_domain(crvB, domB);
    rc = -2;
    if (x && !err && x->ccxd0) {
        double best = 0.0;
        NK_CCXD* r = x->ccxd0;
        do {
            const double sA = r->s + domA[0], sB = r->t + domB[0];
            double A[3] = {0, 0, 0}, B[3] = {0, 0, 0};
            if (nk_eval1_0(sA, crvA, A) >= 0 && nk_eval1_0(sB, crvB, B) >= 0) {
                const double score = nk_v_dist_sq(A, PA, 3) + nk_v_dist_sq(B, PB, 3);
                if (rc != 0 || score < best) {
                    best = score;
                    for (int i = 0; i < 3; ++i)
                        centre[i] = (r->A[i] + r->B[i]) / 2.0;
                    *tA = sA;
                    *tB = sB;
                    rc = 0;
                }
            }
            r = r->next;
        } while (r && r != x->ccxd0);
    }
    nk_free_xcc_header(&x);
    nk_free(&offA);
    nk_free(&offB);
    return rc;
}
