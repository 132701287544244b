// nk_o_pob2_fn: surface dispatchers: evaluation from one of four quadrants,
// unit normals (from second derivatives where the partials are parallel),
// spans and isocurves.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>

// Routes surface requests to the function pointers in the object's class record, which is found
// through its rec id. A null object, one not derived from the surface class or an empty slot ends
// in -1 or a null pointer. The fixed-order evaluators and the normal functions all pass through
// nk_eval2, handing it an array of row pointers. The normal evaluator adds a second pass with
// second derivatives when the first partials give no usable cross product.
static NK_CLASS_REC* pob2_rec(void* ob)
{
    if (!ob)
        return nullptr;
    const int id = ((NK_OB*)ob)->rec;
    return nk_is_a(id, NK_POB2_ID) ? nk_class_rec(id) : nullptr;
}

int nk_eval2(double u, double v, void* srf, int quadrant, int nd, double** D)
{
    NK_CLASS_REC* r = pob2_rec(srf);
    if (!r || !r->eval2 || nd < 0 || !D)
        return -1;
    return r->eval2(u, v, srf, quadrant, nd, D);
}

int nk_eval2_0(double u, double v, void* srf, double* P)
{
    double* D[1] = {P};
    return nk_eval2(u, v, srf, 1, 0, D);
}

int nk_eval2_1(double u, double v, void* srf, double* P, double* Su, double* Sv)
{
    double* D[3] = {P, Su, Sv};
    return nk_eval2(u, v, srf, 1, 1, D);
}

int nk_eval2_2(double u, double v, void* srf, double* P, double* Su, double* Sv,
               double* Suu, double* Suv, double* Svv)
{
    // Rows run by total order, so nd = 2 needs six: the point, two first and three second
    // derivatives.
    double* D[6] = {P, Su, Sv, Suu, Suv, Svv};
    return nk_eval2(u, v, srf, 1, 2, D);
}

static void cross(const double* a, const double* b, double* out)
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

int nk_eval2_nrm_d(double u, double v, void* srf, int quadrant, double* P,
                   double* Su, double* Sv, double* N)
{
    // The work rows hold three coordinates: a normal needs a 3-D surface.
    if (!N || nk_dim(srf) != 3)
        return -1;
    // nk_eval2 passes a quadrant on unchanged, so an unknown one is replaced here before the sign
    // choices below rely on it.
    if (quadrant < 1 || quadrant > 4)
        quadrant = 1;
    double S[6][3];
    double* D[6] = {S[0], S[1], S[2], S[3], S[4], S[5]};
    int rc = nk_eval2(u, v, srf, quadrant, 1, D);
    if (rc < 0)
        return rc;
    for (int i = 0; i < 3; ++i) {
        if (P)
            P[i] = S[0][i];
        if (Su)
            Su[i] = S[1][i];
        if (Sv)
            Sv[i] = S[2][i];
    }
    int result = 0;
    if (nk_v_cross_chk(S[1], S[2], N) != 0) {
        // The partials are degenerate: take the derivative of Su x Sv along
        // the direction that points into the domain.
        double dom[4];
        // This refills all six rows; P, Su and Sv were already copied out above.
        if (nk_eval2(u, v, srf, quadrant, 2, D) < 0 || nk_domain(srf, dom) != 0)
            return -1;
        const double eu = 1e-10 * std::fabs(dom[2] - dom[0]);
        const double ev = 1e-10 * std::fabs(dom[3] - dom[1]);
        const bool at_umin = std::fabs(u - dom[0]) <= eu;
        const bool at_umax = std::fabs(u - dom[2]) <= eu;
        const bool at_vmin = std::fabs(v - dom[1]) <= ev;
        const bool at_vmax = std::fabs(v - dom[3]) <= ev;
        // A domain edge overrides the quadrant so that the step points inward: at the upper u end
        // quadrant 1 still gives fu = -1. Inside, quadrants 1 to 4 give (1,1), (-1,1), (-1,-1) and
        // (1,-1).
        const double fu =
            at_umin || (!at_umax && (quadrant == 1 || quadrant == 4)) ? 1.0 : -1.0;
        const double fv =
            !at_vmin && (at_vmax || quadrant == 3 || quadrant == 4) ? -1.0 : 1.0;
        double a[3], b[3], c1[3], c2[3];
        for (int i = 0; i < 3; ++i) {
            // a and b are the derivatives of Su and Sv along (fu, fv). By the product rule the
            // normal is a x Sv + Su x b; where Su and Suu vanish at the lower v end, Suv x Sv
            // remains.
            a[i] = fu * S[3][i] + fv * S[4][i];
            b[i] = fu * S[4][i] + fv * S[5][i];
        }
        cross(a, S[2], c1);
        cross(S[1], b, c2);
        for (int i = 0; i < 3; ++i)
            N[i] = c1[i] + c2[i];
        result = 1;
    }
    // A zero vector even now means no normal exists to this order. Otherwise 1 tells the caller
    // that second derivatives were used, 0 that the first partials sufficed.
    if (!nk_v_unit(N, 3))
        return -1;
    return result;
}

int nk_eval2_nrm_p(double u, double v, void* srf, int quadrant, double* P, double* N)
{
    return nk_eval2_nrm_d(u, v, srf, quadrant, P, nullptr, nullptr, N);
}

int nk_eval2_nrm(double u, double v, void* srf, int quadrant, double* N)
{
    return nk_eval2_nrm_d(u, v, srf, quadrant, nullptr, nullptr, nullptr, N);
}

int nk_nspans2(void* srf, int* nu, int* nv)
{
    NK_CLASS_REC* r = pob2_rec(srf);
    return r && r->nspans2 ? r->nspans2(srf, nu, nv) : -1;
}

int nk_spans2(void* srf, double* u, double* v)
{
    NK_CLASS_REC* r = pob2_rec(srf);
    return r && r->spans2 ? r->spans2(srf, u, v) : -1;
}

void* nk_split2(void* srf, double t, int dir)
{
    NK_CLASS_REC* r = pob2_rec(srf);
    double dom[4];
    if (!r || !r->split2 || (dir != 1 && dir != 2) || nk_domain(srf, dom) != 0)
        return nullptr;
    const double lo = dir == 1 ? dom[0] : dom[1];
    const double hi = dir == 1 ? dom[2] : dom[3];
    // The slack is relative to the domain length: for 0 to 2 it is 2e-10.
    const double e = 1e-10 * std::fabs(hi - lo);
    if (t < lo - e || t > hi + e)
        return nullptr;
    return r->split2(srf, t, dir);
}
