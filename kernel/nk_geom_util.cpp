// nk_geom_util: small builders and helpers shared by the construction
// interface and the topology code: holes in faces, control-point maps and
// transforms of surfaces, capping into a closed shell, point and parameter
// lists, the least-squares plane of a point set, the guarded unit cross
// product, and the principal axes of a point set's moments.
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <utility>

// Builds a loop from crv and links it into the face's ring. Returns 0 on success, 1 when the
// boundary cannot be built, 3 when the face has no boundary yet and 2 when nk_q_sh_outer gives
// less than 1 for the loop. On each failure the loop is freed and the face is unchanged; err may
// be null.
int nk_face_add_hole(NK_CURVE* crv, NK_FACE* face, double tol, double pe_tol, int* err)
{
    int e = 0;
    int* ep = err ? err : &e;
    *ep = 0;
    NK_BOUNDARY* bnd = nk_bld_bnd_crv(crv, face, tol, pe_tol, ep);
    if (!bnd || *ep) {
        nk_free_bnd(&bnd);
        return 1;
    }
    if (!face->bnd0) {
        nk_free_bnd(&bnd);
        return 3;
    }
    if (nk_q_sh_outer(bnd) < 1) {
        nk_free_bnd(&bnd);
        return 2;
    }
    // The new loop goes at the end of the face's ring, before its first.
    bnd->btype = 1;
    bnd->owner = face;
    NK_BOUNDARY* first = face->bnd0;
    // A lone boundary may have no prev link; it then counts as its own last, and the four links
    // below turn the two loops into a closed ring.
    NK_BOUNDARY* last = first->prev ? first->prev : first;
    bnd->next = first;
    bnd->prev = last;
    last->next = bnd;
    first->prev = bnd;
    return 0;
}

// The stored point of a control point as 3 coordinates (z 0 in 2-D).
static void get3(const double* Pw, int dim, double* P)
{
    P[0] = P[1] = P[2] = 0.0;
    for (int k = 0; k < dim && k < 3; ++k)
        P[k] = Pw[k];
}

// Serves as a marker: nk_srf_map_pts compares boxfn with its address and runs nk_box_map2 instead,
// because a box function is not handed the point map.
int nk_box_by_fn(NK_MMBOX* box, void* data)
{
    (void)box;
    (void)data;
    return 0;
}

// Moves the control points in place through fn and then brings the box up to date. Only the
// coordinates are written back, at most three, so a weight stored behind them keeps its value.
void nk_srf_map_pts(NK_SURFACE* srf, NK_MAP_FN fn, void* data, NK_BOX_FN boxfn)
{
    if (!srf || !fn || !srf->node0)
        return;
    nk_sub_free_all(&srf->sub);
    const int dim = srf->dim < 3 ? srf->dim : 3;
    for (NK_SNODE* row = srf->node0; row; row = row->vnext)
        for (NK_SNODE* q = row; q; q = q->unext) {
            if (!q->Pw)
                continue;
            double P[3];
            get3(q->Pw, dim, P);
            fn(P, data);
            nk_v_copy(P, q->Pw, dim);
        }
    // A box not yet made cannot be mapped: make it from the points.
    if (!boxfn || !srf->box || srf->dim != 3 || srf->box->max[0] < srf->box->min[0]) {
        nk_set_sbox(srf);
    } else if (boxfn == nk_box_by_fn) {
        nk_box_map2(srf->box, fn, data);
    } else {
        boxfn(srf->box, data);
    }
}

// The corners are mapped in place and not sorted afterwards, so max stays above min only for maps
// that keep the order of each coordinate, such as a shift or a positive scaling. The result is
// what fn returns for the min corner.
int nk_box_map2(NK_MMBOX* box, NK_MAP_FN fn, void* data)
{
    if (!box || !fn)
        return 0;
    fn(box->max, data);
    return fn(box->min, data);
}

struct XformData {
    double** M;
    int dim;
};

static int xform_pt(double* P, void* data)
{
    const XformData* x = (const XformData*)data;
    double out[3];
    // The product goes to a separate array because each output coordinate needs all the old input
    // coordinates.
    nk_mat_xform_pt(x->M, P, out, x->dim, x->dim);
    nk_v_copy(out, P, x->dim);
    return 0;
}

void nk_srf_xform_mat(NK_SURFACE* srf, double** M)
{
    // The point buffers of the mapping hold three coordinates, which bounds dim.
    if (!srf || !M || srf->dim < 1 || srf->dim > 3)
        return;
    XformData x = {M, srf->dim};
    // Without a box function the box is made afresh from the moved points, which stays right under
    // rotations too.
    nk_srf_map_pts(srf, xform_pt, &x, nullptr);
}

int nk_srf_cap_sh(void* ob, NK_SHELL** sh)
{
    if (!sh)
        return -1;
    *sh = nullptr;
    if (!ob)
        return -2;
    NK_SHELL* s = nullptr;
    if (nk_ob_to_sh(ob, &s) != 0 || !s)
        return -3;
    // *sh is set only once capping has worked; until then the shell belongs to this function,
    // which frees it on failure.
    if (nk_sh_cap_planar(s, nk_tol.dist, nk_tol.dist) != 0) {
        nk_free((void**)&s);
        return -4;
    }
    *sh = s;
    return nk_api_check_out((void**)sh);
}

int nk_pts_to_cpl(int dim, int n, const double* P, NK_CP_LIST** cpl)
{
    if (!cpl)
        return -1;
    *cpl = nullptr;
    if (dim < 1 || n < 1 || !P)
        return -1;
    NK_CP_LIST* list = nk_bld_cp_list(nullptr, nullptr, n, dim);
    if (!list)
        return -1;
    int i = 0;
    // P is packed point after point: with dim 2, point 3 (counted from 0) starts at P[6].
    for (NK_CPOINT* cp = list->cp1; cp && i < n; cp = cp->next, ++i)
        nk_v_copy(P + (size_t)i * (size_t)dim, cp->Pw, dim);
    nk_set_cp_list_box(list);
    *cpl = list;
    return 0;
}

// Fixes the dimension at 3 and reports any failure other than a missing cpl as -2.
int nk_cpl_from_pts(int n, const double* pts, NK_CP_LIST** cpl)
{
    if (!cpl)
        return -1;
    *cpl = nullptr;
    if (n <= 0 || !pts)
        return -2;
    return nk_pts_to_cpl(3, n, pts, cpl) == 0 ? 0 : -2;
}

// Keeps a 1-D list in ascending order, the value being Pw[0], with cp1, cpn and n up to date.
// Equal values are not merged, so inserting 0.5 into 0, 0.5, 1 gives 0, 0.5, 0.5, 1.
void nk_par_list_ins(double t, NK_CP_LIST* cpl)
{
    if (!cpl)
        return;
    NK_CPOINT* at = cpl->cp1;
    if (!at || t < at->Pw[0]) {
        // This branch takes an empty list as well as a value below the first; with an empty list
        // the new point becomes cpn too.
        NK_CPOINT* cp = nk_bld_cpt(at, nullptr, 1);
        if (!cp)
            return;
        cp->Pw[0] = t;
        cpl->cp1 = cp;
        if (!cpl->cpn)
            cpl->cpn = cp;
        ++cpl->n;
        return;
    }
    while (at != cpl->cpn && at->next && at->next->Pw[0] < t)
        at = at->next;
    NK_CPOINT* cp = nk_bld_cpt(at == cpl->cpn ? nullptr : at->next, at, 1);
    if (!cp)
        return;
    cp->Pw[0] = t;
    if (at == cpl->cpn)
        cpl->cpn = cp;
    ++cpl->n;
}

void nk_par_list_add(double t, NK_CP_LIST** cpl)
{
    if (!cpl)
        return;
    // The list is made on first use, so a caller can start from a null pointer.
    if (!*cpl && !(*cpl = nk_bld_cp_list(nullptr, nullptr, 0, 1)))
        return;
    nk_par_list_ins(t, *cpl);
}

// mom holds the count, the sums of x, y, z, the sums of xx, yy, zz, and those of yz, xz, xy, all
// taken about P. They are shifted to Q, and the principal axes and their moments of inertia come
// out in E1 to E3 and l1 to l3.
void nk_inertia_axes(const double* mom, const double* P, const double* Q, double tol, double* E1,
                     double* E2, double* E3, double* l1, double* l2, double* l3, int* err)
{
    const double n = mom[0];
    const double d[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
    const double* S = mom + 1;
    // Second moments about d: sums of squares (xx, yy, zz) and products.
    double I[3];
    // The sum of (x - d)^2 expands to xx - 2 d S + n d^2. Points at x = 1 and 3 have n = 2, S = 4,
    // xx = 10; about d = 2 that is 10 - 16 + 8 = 2.
    for (int k = 0; k < 3; ++k)
        I[k] = mom[4 + k] - 2.0 * d[k] * S[k] + n * d[k] * d[k];
    const double Iyz = mom[7] - d[1] * S[2] - d[2] * S[1] + n * d[1] * d[2];
    const double Ixz = mom[8] - d[0] * S[2] - d[2] * S[0] + n * d[0] * d[2];
    const double Ixy = mom[9] - d[0] * S[1] - d[1] * S[0] + n * d[0] * d[1];
    // This is the inertia tensor: each diagonal entry adds the second moments of the other two
    // axes, and the products enter negated.
    double a[3][3] = {{I[1] + I[2], -Ixy, -Ixz}, {-Ixy, I[0] + I[2], -Iyz}, {-Ixz, -Iyz, I[0] + I[1]}};
    double v[3][3];
    double* A[3] = {a[0], a[1], a[2]};
    double* V[3] = {v[0], v[1], v[2]};
    // The eigenvalues are read from the diagonal of a afterwards. err is only passed on, so the
    // caller must test it before using the axes.
    nk_mat_jacobi(A, V, 3, 100, tol, err);
    // Rows of R are the eigenvectors; pick the right-handed arrangement
    // nearest the coordinate axes.
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = v[j][i];
    double* R[3] = {r[0], r[1], r[2]};
    int perm[3], sign[3];
    nk_mat_axis_perm(R, perm, sign);
    double* E[3] = {E1, E2, E3};
    double* l[3] = {l1, l2, l3};
    for (int k = 0; k < 3; ++k) {
        // Axis and moment are picked with the same perm entry, which keeps them paired.
        nk_v_scale((double)sign[k], r[perm[k]], E[k], 3);
        *l[k] = a[perm[k]][perm[k]];
    }
}

// Returns the root mean square distance of the points from the plane through their centroid C with
// unit normal N. *flag stays -1 when there are no points or the axes cannot be found.
double nk_pts_plane_fit(int n, const double* const* pts, double* C, double* N, int* flag)
{
    *flag = -1;
    if (n < 1 || !pts)
        return 0.0;
    nk_v_zero(C, 3);
    for (int i = 0; i < n; ++i)
        nk_v_axpy(1.0, pts[i], C, 3);
    nk_v_scale(1.0 / n, C, C, 3);
    // With the points taken relative to C the linear sums vanish, so those entries stay 0 and no
    // shift is needed below.
    double mom[10] = {(double)n, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        double p[3];
        nk_v_sub(pts[i], C, p, 3);
        mom[4] += p[0] * p[0];
        mom[5] += p[1] * p[1];
        mom[6] += p[2] * p[2];
        mom[7] += p[1] * p[2];
        mom[8] += p[0] * p[2];
        mom[9] += p[0] * p[1];
    }
    const double O[3] = {0, 0, 0};
    double E[3][3], Ik[3];
    int err = 0;
    nk_inertia_axes(mom, O, O, nk_tol.eps, E[0], E[1], E[2], &Ik[0], &Ik[1], &Ik[2], &err);
    if (err)
        return 0.0;
    // Moments of inertia hold two second moments each: the spread along
    // axis k is Ij + Il - Ik.
    double x[3];
    int ax[3] = {0, 1, 2};
    // In the principal frame Ix = yy + zz and so on, so Iy + Iz - Ix = 2 xx: each x[k] is twice a
    // second moment. The absolute value catches a slightly negative rounding result.
    for (int k = 0; k < 3; ++k)
        x[k] = std::fabs(Ik[(k + 1) % 3] + Ik[(k + 2) % 3] - Ik[k]);
    auto order = [&](int i, int j) {
        if (x[j] > x[i]) {
            std::swap(x[i], x[j]);
            std::swap(ax[i], ax[j]);
        }
    };
    // Three compare-and-swap steps sort the spreads in descending order, with ax following, so
    // ax[2] is the direction of least spread.
    order(0, 1);
    order(1, 2);
    order(0, 1);
    // The flag is 1 when the middle spread is at most the geometric mean of the other two, so that
    // the points look more like a line than a plane: spreads 8, 0, 0 give 1, while 8, 4, 0 give 0.
    nk_v_copy(E[ax[2]], N, 3);
    *flag = x[0] * x[2] >= x[1] * x[1] ? 1 : 0;
    // Halving undoes the doubling in x. Four points at heights 1, -1, 1, -1 have x[2] = 8, and 8 /
    // 4 / 2 gives a distance of 1.
    return std::sqrt(x[2] / n / 2.0);
}

// Returns 0 with N of unit length. When the product is too short, N is zero and the result is 1
// for vectors pointing the same way, otherwise -1. The limit is absolute, so very short vectors
// end there at any angle.
int nk_v_unit_cross(const double* A, const double* B, double* N)
{
    nk_v_cross(A, B, N);
    const double len = nk_v_len(N, 3);
    if (len <= nk_tol.sqrt_eps) {
        nk_v_zero(N, 3);
        return nk_v_dot(A, B, 3) > 0.0 ? 1 : -1;
    }
    nk_v_scale(1.0 / len, N, N, 3);
    return 0;
}
