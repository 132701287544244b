// nk_o_gob_fn: dispatchers of the geometric level: box, dimension and the
// transforms. Objects that do not derive from NK_GOB get -1 or NULL.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"

#include <cmath>
#include <vector>

// Routes geometric calls to the routine in the object's class record. gob_rec gives NULL for a
// NULL object or one outside the geometric classes, and the dispatchers turn that, or an empty
// slot, into -1 or NULL. Projection and rotation have no slot of their own: they build a matrix
// and pass it to xform, so a class that implements xform gets them too. Matrices act on column
// vectors, with the translation in the last column.
static NK_CLASS_REC* gob_rec(void* ob)
{
    if (!ob)
        return nullptr;
    const int id = ((NK_OB*)ob)->rec;
    return nk_is_a(id, NK_GOB_ID) ? nk_class_rec(id) : nullptr;
}

NK_MMBOX* nk_ob_box(void* ob)
{
    NK_CLASS_REC* r = gob_rec(ob);
    return r && r->box ? r->box(ob) : nullptr;
}

int nk_ob_rebox(void* ob)
{
    NK_CLASS_REC* r = gob_rec(ob);
    return r && r->rebox ? r->rebox(ob) : -1;
}

int nk_ob_box_pts(void* ob, double* min, double* max)
{
    NK_CLASS_REC* r = gob_rec(ob);
    return r && r->box_pts ? r->box_pts(ob, min, max) : -1;
}

int nk_ob_set_box(void* ob, const double* min, const double* max)
{
    NK_CLASS_REC* r = gob_rec(ob);
    return r && r->set_box ? r->set_box(ob, min, max) : -1;
}

int nk_dim(void* ob)
{
    NK_CLASS_REC* r = gob_rec(ob);
    return r && r->dim ? r->dim(ob) : -1;
}

int nk_mirror(void* ob, const double* P, const double* N)
{
    NK_CLASS_REC* r = gob_rec(ob);
    // Mirroring needs at least two dimensions, whereas scaling and translating accept one.
    if (!r || !r->mirror || !P || !N || nk_dim(ob) <= 1)
        return -1;
    return r->mirror(ob, P, N);
}

int nk_scale(void* ob, const double* P, double s)
{
    NK_CLASS_REC* r = gob_rec(ob);
    if (!r || !r->scale || !P || nk_dim(ob) <= 0)
        return -1;
    return r->scale(ob, P, s);
}

int nk_translate(void* ob, const double* V)
{
    NK_CLASS_REC* r = gob_rec(ob);
    if (!r || !r->translate || !V || nk_dim(ob) <= 0)
        return -1;
    return r->translate(ob, V);
}

int nk_xform(void* ob, double** rows)
{
    NK_CLASS_REC* r = gob_rec(ob);
    // nk_dim answers -1 for a NULL object, so it may be called before r is tested.
    const int d = nk_dim(ob);
    if (!r || !r->xform || d <= 0 || !rows)
        return -1;
    // The matrix has d + 1 rows, hence the inclusive bound.
    for (int i = 0; i <= d; ++i)
        if (!rows[i])
            return -1;
    return r->xform(ob, rows);
}

// A (d+1) x (d+1) matrix as rows, with its row pointers.
struct RowMatrix {
    std::vector<double> cells;
    // These point into cells, so a copied RowMatrix would still refer to the rows of the original.
    std::vector<double*> rows;
    explicit RowMatrix(int n) : cells((size_t)n * n, 0.0), rows(n)
    {
        for (int i = 0; i < n; ++i)
            rows[i] = cells.data() + (size_t)i * n;
    }
};

// M is a 4 x 4 matrix stored row after row, cut down here to the object's dimension.
int nk_xform4(void* ob, const double* M)
{
    const int d = nk_dim(ob);
    if (!M || d < 1 || d > 3)
        return -1;
    RowMatrix A(d + 1);
    for (int i = 0; i <= d; ++i) {
        // For d = 2 the third row and column of M drop out: rows and columns 0, 1 and 3 remain, so
        // M[3] and M[7] land in the translation cells A[0][2] and A[1][2].
        const int src = i < d ? i : 3;
        for (int j = 0; j < d; ++j)
            A.rows[i][j] = M[src * 4 + j];
        A.rows[i][d] = M[src * 4 + 3];
    }
    return nk_xform(ob, A.rows.data());
}

// N must have unit length, as it is used without being normalised. With P = (0, 0, 5) and N = (0,
// 0, 1), pn is 5 and row 2 becomes 0, 0, 0, 5, so every point lands on z = 5.
int nk_prj_plane(void* ob, const double* P, const double* N)
{
    const int d = nk_dim(ob);
    if (d < 2 || !P || !N)
        return -1;
    double pn = 0;
    for (int i = 0; i < d; ++i)
        pn += P[i] * N[i];
    // x - N((x - P).N): row i is e_i - N[i] (N, -(P.N)).
    RowMatrix A(d + 1);
    for (int i = 0; i < d; ++i) {
        for (int j = 0; j < d; ++j)
            A.rows[i][j] = (i == j ? 1.0 : 0.0) - N[i] * N[j];
        A.rows[i][d] = N[i] * pn;
    }
    A.rows[d][d] = 1.0;
    NK_CLASS_REC* r = gob_rec(ob);
    return r && r->xform ? r->xform(ob, A.rows.data()) : -1;
}

// T(P) R(A, angle) T(-P) as a 4 x 4 matrix of rows.
static void rot_mat(const double* P, const double* A, double angle, double** m)
{
    double len = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2]);
    // An axis of zero length falls back to the z axis, which also avoids dividing by zero.
    double a[3] = {0, 0, 1};
    if (len > 0)
        for (int i = 0; i < 3; ++i)
            a[i] = A[i] / len;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double R[3][3] = {
        {t * a[0] * a[0] + c, t * a[0] * a[1] - s * a[2], t * a[0] * a[2] + s * a[1]},
        {t * a[0] * a[1] + s * a[2], t * a[1] * a[1] + c, t * a[1] * a[2] - s * a[0]},
        {t * a[0] * a[2] - s * a[1], t * a[1] * a[2] + s * a[0], t * a[2] * a[2] + c}};
    for (int i = 0; i < 3; ++i) {
        double rp = 0;
        for (int j = 0; j < 3; ++j) {
            m[i][j] = R[i][j];
            rp += R[i][j] * P[j];
        }
        // P - R P as the translation makes P a fixed point: R P + (P - R P) = P.
        m[i][3] = P[i] - rp;
    }
    m[3][0] = m[3][1] = m[3][2] = 0.0;
    m[3][3] = 1.0;
}

// An angle of 0 succeeds before the other arguments are looked at, even for a NULL object.
int nk_rotate(void* ob, const double* P, const double* A, double deg)
{
    if (deg == 0.0)
        return 0;
    const int d = nk_dim(ob);
    if ((d != 2 && d != 3) || !P || !A)
        return -1;
    // Large enough for both cases; a planar object uses only the upper left 3 x 3 cells.
    RowMatrix M(4);
    if (d == 3) {
        rot_mat(P, A, deg * 0.017453292519943295, M.rows.data());
    } else {
        // A plane rotation about P, counter-clockwise: the axis is the
        // plane's normal whatever A says, and the
        // translation column is taken as nk_xform4 takes it, so P stays put.
        const double P3[3] = {P[0], P[1], 0.0};
        const double Z[3] = {0.0, 0.0, 1.0};
        RowMatrix R(4);
        rot_mat(P3, Z, deg * 0.017453292519943295, R.rows.data());
        const int src[3] = {0, 1, 3};
        for (int i = 0; i < 3; ++i) {
            // Taking rows and columns 0, 1 and 3 removes z. For P = (1, 0) and 90 degrees the rows
            // are 0, -1, 1 and 1, 0, -1 and 0, 0, 1, which send (1, 0) back to (1, 0).
            M.rows[i][0] = R.rows[src[i]][0];
            M.rows[i][1] = R.rows[src[i]][1];
            M.rows[i][2] = R.rows[src[i]][3];
        }
    }
    NK_CLASS_REC* r = gob_rec(ob);
    return r && r->xform ? r->xform(ob, M.rows.data()) : -1;
}
