// nk_srf_bcub.cpp: a surface replaced by the bicubic that interpolates its
// points and first derivatives (with twists) on a uniform parameter grid:
// tensor-product cubic Hermite interpolation with double interior knots.
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"

#include <vector>

namespace {

// The C1 cubic through k points P with tangents D (dim doubles each, at
// stride step doubles) at the parameters t; NULL on failure.
NK_SPLINE* HermiteCurve(int k, int dim, const double* t, const double* P, const double* D,
                        int step)
{
    // Two nodes per point: the even index 2i holds the position and the odd index 2i + 1 its
    // tangent. The u links join a position to its tangent, the v links join like to like between
    // neighbouring points. With k = 3 there are six nodes, and nd[5] is the last point's tangent.
    std::vector<NK_DRV_NODE> nd(2 * (size_t)k);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < 2; ++j) {
            NK_DRV_NODE& q = nd[2 * (size_t)i + j];
            // The nodes point straight into P and D without a copy, so both arrays must stay alive
            // until nk_bs_hermite returns.
            q.Pw = const_cast<double*>((j == 0 ? P : D) + (size_t)i * step);
            q.unext = j == 0 ? &nd[2 * (size_t)i + 1] : nullptr;
            q.uprev = j == 1 ? &nd[2 * (size_t)i] : nullptr;
            q.vnext = i + 1 < k ? &nd[2 * (size_t)(i + 1) + j] : nullptr;
            q.vprev = i > 0 ? &nd[2 * (size_t)(i - 1) + j] : nullptr;
        }
    return nk_bs_hermite(k, 1, dim, t, nd.data());
}

// The control points of a non-rational spline, dim doubles each.
std::vector<double> ControlPoints(NK_SPLINE* bs)
{
    std::vector<double> out;
    int count = 0;
    // The bound counts nodes, not points copied: a node without Pw still uses up a turn. The
    // result can thus be shorter than (n + m) * dim, and nk_srf_bcub_herm checks its size before
    // indexing.
    for (NK_NODE* n = bs->node0; n && count < bs->n + bs->m; n = n->next, ++count)
        if (n->Pw) out.insert(out.end(), n->Pw, n->Pw + bs->dim);
    return out;
}

// The spline's knots from its first node, n + 2m - 1 values.
std::vector<double> Knots(NK_SPLINE* bs)
{
    std::vector<double> out;
    // Runs from the head node to the end of the list, whereas ControlPoints starts at node0 and
    // stops after n + m nodes.
    for (NK_NODE* n = nk_bs_head_node(bs); n; n = n->next)
        if (n->t) out.push_back(*n->t);
    return out;
}

void FreeAll(std::vector<NK_SPLINE*>& v)
{
    // NULL entries are skipped because a failed HermiteCurve is stored in its vector before it is
    // tested.
    for (NK_SPLINE*& bs : v)
        if (bs) nk_free((void**)&bs);
    v.clear();
}

}  // namespace

// Returns 0 on success and 1 for bad arguments or a failed evaluation, in which case the grids may
// be partly filled. The caller supplies nu and nv doubles for u and v, and 3 * nu * nv for each
// grid.
int nk_srf_sample_d1(NK_SURFACE* S, int nu, int nv, double* u, double* v, double* grid_S,
                     double* grid_Su, double* grid_Sv, double* grid_Suv)
{
    if (!S || nu < 2 || nv < 2 || !u || !v || !grid_S || !grid_Su || !grid_Sv || !grid_Suv)
        return 1;
    double du[2], dv[2];
    nk_srf_domain(S, du, dv);
    // Both ends of the domain are sampled: [0, 2] with nu = 5 gives 0, 0.5, 1, 1.5, 2. The nu >= 2
    // test above keeps the divisor from being zero.
    for (int i = 0; i < nu; ++i) u[i] = du[0] + (double)i / (nu - 1) * (du[1] - du[0]);
    for (int j = 0; j < nv; ++j) v[j] = dv[0] + (double)j / (nv - 1) * (dv[1] - dv[0]);
    double P[3], Su[3], Sv[3], Suu[3], Suv[3], Svv[3];
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            if (nk_eval2_2(u[i], v[j], S, P, Su, Sv, Suu, Suv, Svv) < 0) return 1;
            // Rows of constant v, u running fastest: with nu = 4, point i = 1, j = 2 starts at 3 *
            // (2 * 4 + 1) = 27. nk_srf_bcub_herm reads its grids in this layout.
            const size_t at = 3 * ((size_t)j * nu + i);
            for (int c = 0; c < 3; ++c) {
                grid_S[at + c] = P[c];
                grid_Su[at + c] = Su[c];
                grid_Sv[at + c] = Sv[c];
                grid_Suv[at + c] = Suv[c];
            }
        }
    return 0;
}

// Works one direction at a time: curves in u along every grid row, then curves in v through the
// rows' control points, whose own control points form the net. res must not be NULL; it ends as 0
// on success, 1 for bad arguments, 2 when a curve fails and 3 when the net or the surface does.
NK_SURFACE* nk_srf_bcub_herm(const double* grid_S, const double* grid_Su, const double* grid_Sv,
                             const double* grid_Suv, const double* u, const double* v, int nu,
                             int nv, int dim, int* res)
{
    *res = 1;
    if (!grid_S || !grid_Su || !grid_Sv || !grid_Suv || !u || !v || nu < 2 || nv < 2 || dim < 1)
        return nullptr;
    std::vector<NK_SPLINE*> rows, ders, cols;
    *res = 2;
    for (int j = 0; j < nv; ++j) {
        const size_t at = (size_t)j * nu * dim;
        rows.push_back(HermiteCurve(nu, dim, u, grid_S + at, grid_Su + at, dim));
        // The same interpolation applied to the v derivatives: Suv is the u derivative of Sv, so
        // the twists serve as tangents here.
        ders.push_back(HermiteCurve(nu, dim, u, grid_Sv + at, grid_Suv + at, dim));
        if (!rows.back() || !ders.back()) {
            FreeAll(rows);
            FreeAll(ders);
            return nullptr;
        }
    }
    // Row j's control points in rowP[j], their v derivatives in derP[j].
    std::vector<std::vector<double>> rowP, derP;
    for (int j = 0; j < nv; ++j) {
        rowP.push_back(ControlPoints(rows[j]));
        derP.push_back(ControlPoints(ders[j]));
    }
    const int m = rows[0]->n + rows[0]->m;
    // The loops below index each row up to m * dim, so a row of another length would be read out
    // of bounds.
    for (int j = 0; j < nv; ++j)
        if ((int)rowP[j].size() != m * dim || (int)derP[j].size() != m * dim) {
            FreeAll(rows);
            FreeAll(ders);
            return nullptr;
        }
    std::vector<double> P((size_t)nv * dim), D((size_t)nv * dim);
    // At fixed parameters the control points depend linearly on the data, so the points in derP
    // are the v derivatives of those in rowP. That makes them the right tangents for column k.
    for (int k = 0; k < m; ++k) {
        for (int j = 0; j < nv; ++j)
            for (int c = 0; c < dim; ++c) {
                P[(size_t)j * dim + c] = rowP[j][(size_t)k * dim + c];
                D[(size_t)j * dim + c] = derP[j][(size_t)k * dim + c];
            }
        cols.push_back(HermiteCurve(nv, dim, v, P.data(), D.data(), dim));
        if (!cols.back()) {
            FreeAll(rows);
            FreeAll(ders);
            FreeAll(cols);
            return nullptr;
        }
    }
    *res = 3;
    const int mc = cols[0]->n + cols[0]->m;
    std::vector<double> net((size_t)m * mc * dim);
    for (int k = 0; k < m; ++k) {
        const std::vector<double> cp = ControlPoints(cols[k]);
        if ((int)cp.size() != mc * dim) {
            // An empty net marks the failure: the build below is skipped and res stays 3.
            net.clear();
            break;
        }
        // Points run row by row: v rows, u within a row.
        for (int j = 0; j < mc; ++j)
            for (int c = 0; c < dim; ++c)
                net[((size_t)j * m + k) * dim + c] = cp[(size_t)j * dim + c];
    }
    NK_SURFACE* srf = nullptr;
    if (!net.empty()) {
        // All rows share the parameters u and all columns share v, so the first of each supplies
        // the knots for the whole surface.
        const std::vector<double> ku = Knots(rows[0]), kv = Knots(cols[0]);
        int err = 0;
        srf = nk_bld_srf_arr(rows[0]->m, rows[0]->n, ku.data(), cols[0]->m, cols[0]->n, kv.data(),
                             0, 0, net.data(), dim, 0, &err);
        if (srf) *res = 0;
    }
    FreeAll(rows);
    FreeAll(ders);
    FreeAll(cols);
    return srf;
}

// The grid density alone decides how closely the result follows S between the samples; no
// tolerance is involved. NULL stands for every kind of failure, as the result code is not passed
// on.
NK_SURFACE* nk_srf_to_bcub(NK_SURFACE* S, int nu, int nv)
{
    if (!S || nu < 2 || nv < 2) return nullptr;
    const size_t n = (size_t)nu * nv * 3;
    std::vector<double> u(nu), v(nv), gS(n), gSu(n), gSv(n), gSuv(n);
    if (nk_srf_sample_d1(S, nu, nv, u.data(), v.data(), gS.data(), gSu.data(), gSv.data(),
                         gSuv.data()) != 0)
        return nullptr;
    int res = 0;
    return nk_srf_bcub_herm(gS.data(), gSu.data(), gSv.data(), gSuv.data(), u.data(), v.data(),
                            nu, nv, 3, &res);
}
