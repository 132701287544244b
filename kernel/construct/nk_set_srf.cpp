// nk_set_srf: a surface's derived flags after an edit: the pole flags from
// the control points of its four sides, the closure forms from its corner
// and seam points, the planar type of a bilinear patch, and the snapping
// of nearly collapsed sides onto one point.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_q_tol.h"

#include <cmath>
#include <vector>

int nk_set_srf_poles(NK_SURFACE* srf)
{
    if (!srf)
        return -1;
    // Cleared first, so that the side test decides from the points.
    srf->poleu = srf->polev = 0;
    const int s0 = nk_q_srf_pole(srf, 0), s1 = nk_q_srf_pole(srf, 1);
    const int s2 = nk_q_srf_pole(srf, 2), s3 = nk_q_srf_pole(srf, 3);
    srf->poleu = (s1 ? 2 : 0) + (s3 ? 1 : 0);
    srf->polev = (s0 ? 1 : 0) + (s2 ? 2 : 0);
    return 0;
}

// Two surface points agree within the distance tolerance (squared 1e-12).
static bool same(const double* a, const double* b)
{
    return nk_v_dist_sq(a, b, 3) <= nk_tol.dist * nk_tol.dist;
}

static bool point(NK_SURFACE* srf, double u, double v, double* P)
{
    double* D[1] = {P};
    return nk_eval2(u, v, srf, 1, 0, D) >= 0;
}

void nk_set_srf_form(NK_SURFACE* srf)
{
    if (!srf || srf->dim != 3 || !srf->node0 || (srf->formu >= 2 && srf->formv >= 2))
        return;
    NK_SNODE* keep = srf->node;
    srf->node = srf->node0;
    const int old_u = srf->formu;
    srf->formu = srf->formv = 0;
    double dom[4];
    int formu = old_u, formv = 0;
    double A[3], B[3], C[3], D[3], E[3], F[3];
    if (nk_domain(srf, dom) >= 0 && point(srf, dom[0], dom[1], A) &&
        point(srf, dom[2], dom[1], B) && point(srf, dom[0], dom[3], C) &&
        point(srf, dom[2], dom[3], D)) {
        if (old_u < 2 && same(A, B) && same(C, D)) {
            const double vm = (dom[1] + dom[3]) * 0.5;
            if (point(srf, dom[0], vm, E) && point(srf, dom[2], vm, F) && same(E, F))
                formu = 1;
        }
        if (same(A, C) && same(B, D)) {
            const double um = (dom[0] + dom[2]) * 0.5;
            if (point(srf, um, dom[1], E) && point(srf, um, dom[3], F) && same(E, F))
                formv = 1;
        }
    }
    srf->formu = formu;
    srf->formv = formv;
    nk_set_srf_plane(srf);
    srf->node = keep;
}

int nk_set_srf_plane(NK_SURFACE* srf)
{
    if (!srf || srf->stype != 0 || srf->mu != 1 || srf->mv != 1 || srf->nu != 1 ||
        srf->nv != 1 || srf->ratu || srf->ratv || srf->formu || srf->formv || srf->dim < 3 ||
        !srf->node0 || !srf->node0->unext || !srf->node0->vnext || !srf->node0->unext->vnext)
        return 0;
    const double* P00 = srf->node0->Pw;
    const double* P10 = srf->node0->unext->Pw;
    const double* P11 = srf->node0->unext->vnext->Pw;
    const double* P01 = srf->node0->vnext->Pw;
    double a[3], b[3], n[3], d[3];
    nk_v_sub(P00, P10, a, 3);
    nk_v_sub(P11, P10, b, 3);
    nk_v_cross(a, b, n);
    const double len = nk_v_len(n, 3);
    if (len > nk_tol.eps) {
        for (double& c : n)
            c /= len;
        nk_v_sub(P01, P10, d, 3);
        if (!(std::fabs(nk_v_dot(d, n, 3)) < nk_tol.dist))
            return 0;
    }
    if (nk_q_srf_parallelogram(srf)) {
        srf->stype = 1;
        return 1;
    }
    srf->stype = 21;
    return 0;
}

// Collapses one side (a line of nodes from nd along u or v) onto the
// average of its points when consecutive points agree within eps.
static bool snap_side(NK_SNODE* nd, bool along_u, int dim, double eps)
{
    std::vector<NK_SNODE*> line;
    for (NK_SNODE* q = nd; q && q->Pw; q = along_u ? q->unext : q->vnext)
        line.push_back(q);
    if (line.size() < 2)
        return false;
    std::vector<double> sum((size_t)dim, 0.0);
    for (size_t k = 0; k < line.size(); ++k) {
        if (k + 1 < line.size() && !nk_q_pt_eq_eps(line[k]->Pw, line[k + 1]->Pw, eps, dim))
            return false;
        for (int c = 0; c < dim; ++c)
            sum[c] += line[k]->Pw[c];
    }
    for (NK_SNODE* q : line)
        for (int c = 0; c < dim; ++c)
            q->Pw[c] = sum[c] / (double)line.size();
    return true;
}

int nk_srf_snap_poles(NK_SURFACE* srf, double eps)
{
    if (!srf || !srf->node0)
        return 0;
    const int dim = srf->dim;
    int last = 0;
    if (snap_side(srf->node0, true, dim, eps))
        last = 1;
    if (snap_side(srf->node0, false, dim, eps))
        last = 4;
    if (snap_side(nk_srf_side_snode(srf, 3, 1), false, dim, eps))
        last = 2;
    if (snap_side(nk_srf_side_snode(srf, 1, 3), true, dim, eps))
        last = 3;
    if (last) {
        nk_set_sbox(srf);
        nk_set_srf_form(srf);
        nk_set_srf_poles(srf);
    }
    return last;
}
