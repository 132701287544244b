// nk_o_pob_fn: dispatchers of the parametric level (domain, nearest
// parameter, point on object) and the tangent-continuity queries.
#include "kernel/objects/nk_objects.h"

#include <vector>

// Forwards domain, nearest-parameter and on-object queries through the class record, and answers
// whether a curve or surface has a continuous tangent direction. The continuity queries compare
// directions taken from different sides of the same parameter, using the span and normal
// dispatchers. They return 1 for smooth and 0 both for a corner and for a failed evaluation, so 0
// alone does not prove a corner.
static NK_CLASS_REC* pob_rec(void* ob)
{
    if (!ob)
        return nullptr;
    const int id = ((NK_OB*)ob)->rec;
    return nk_is_a(id, NK_POB_ID) ? nk_class_rec(id) : nullptr;
}

int nk_domain(void* ob, double* dom)
{
    NK_CLASS_REC* r = pob_rec(ob);
    if (!r || !dom || !r->domain)
        return -1;
    return r->domain(ob, dom);
}

int nk_pt_param(void* ob, const double* P, double* t)
{
    NK_CLASS_REC* r = pob_rec(ob);
    if (!r || !P || !t || !r->nearest)
        return -1;
    return r->nearest(ob, P, t);
}

int nk_q_on_ob(void* ob, const double* P, double tol, double* t)
{
    NK_CLASS_REC* r = pob_rec(ob);
    if (!r || !P || !t || !r->on_ob)
        return -1;
    return r->on_ob(ob, P, tol, t);
}

// The results are compared with a cosine, so the vectors passed in must have unit length.
static double dot(const double* a, const double* b, int n)
{
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

int nk_q_g1(void* ob)
{
    const int d = nk_dim(ob);
    if (d < 1)
        return 0;
    const int id = nk_ob_rec(ob);
    if (nk_is_a(id, NK_POB1_ID)) {
        const int c = nk_nspans1(ob);
        if (c < 0)
            return 0;
        std::vector<double> t(c + 1);
        if (nk_spans1(ob, t.data()) < 0)
            return 0;
        // A single span has no interior break to test, but its spans must still have been
        // readable.
        if (c < 2)
            return 1;
        std::vector<double> T1(d), T2(d);
        // Just the interior breaks are tested: three spans give t[1] and t[2]. The two ends, and
        // so the seam of a closed curve, are not compared.
        for (int i = 1; i < c; ++i) {
            if (nk_tan1(t[i], ob, T1.data()) < 0 ||
                nk_tan1_l(t[i], ob, T2.data()) < 0)
                return 0;
            if (dot(T1.data(), T2.data(), d) < nk_tol.cos_ang)
                return 0;
        }
        return 1;
    }
    if (nk_is_a(id, NK_POB2_ID)) {
        if (d != 3)
            return 0;
        int nu = 0, nv = 0;
        if (nk_nspans2(ob, &nu, &nv) < 0 || nu < 1 || nv < 1)
            return 0;
        if (nu == 1 && nv == 1)
            return 1;
        std::vector<double> ub(nu + 1), vb(nv + 1);
        if (nk_spans2(ob, ub.data(), vb.data()) < 0)
            return 0;
        // The interior breaks, or the middle of a single span.
        std::vector<double> us, vs;
        // A direction without interior breaks still needs one sample: nu = 1 and nv = 3 give the
        // middle of u paired with vb[1] and vb[2].
        if (nu == 1)
            us.push_back(0.5 * (ub[0] + ub[1]));
        for (int i = 1; i < nu; ++i)
            us.push_back(ub[i]);
        if (nv == 1)
            vs.push_back(0.5 * (vb[0] + vb[1]));
        for (int j = 1; j < nv; ++j)
            vs.push_back(vb[j]);
        for (double u : us)
            for (double v : vs) {
                double N[4][3];
                for (int q = 0; q < 4; ++q)
                    if (nk_eval2_nrm(u, v, ob, q + 1, N[q]) < 0)
                        return 0;
                // Each quadrant's normal is measured against that of quadrant 1, not against its
                // neighbour.
                for (int q = 1; q < 4; ++q)
                    if (dot(N[0], N[q], 3) < nk_tol.cos_ang)
                        return 0;
            }
        return 1;
    }
    return 0;
}

int nk_q_g1_t(void* crv, double t)
{
    const int d = nk_dim(crv);
    if (d < 1)
        return 0;
    std::vector<double> T1(d), T2(d);
    const int rc = nk_tan1(t, crv, T1.data());
    if (rc < 0)
        return 0;
    // Zero from nk_tan1 settles the answer as smooth; just a positive code leads to the comparison
    // with the second tangent.
    if (rc == 0)
        return 1;
    if (nk_tan1_l(t, crv, T2.data()) < 0)
        return 0;
    // A cosine exactly at the tolerance counts as smooth, as in nk_q_g1.
    return dot(T1.data(), T2.data(), d) >= nk_tol.cos_ang ? 1 : 0;
}
