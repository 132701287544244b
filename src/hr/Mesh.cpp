// Mesh.cpp: the surface mesher's record and list primitives, the choice of
// a surface's parameter grid from iso-curve flattening, the grid build with
// its evaluation, and the adaptive refinement of the grid into a balanced
// quadtree of cells.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_interp.h"
#include "src/hr/hr_local.h"
#include "src/hr/hr_mesh.h"

static const char* const hr_source = "C:\\src\\hr\\Mesh.c";

static const double kSqrt2 = 1.4142135623730951;
static const double kOff = 1e300;

static double Seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

static double Dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static bool Finite3(const double* a)
{
    return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]);
}

// ----- lists ----------------------------------------------------------------------

// Room for `want` entries; new entries are zeroed, and a list gets its
// reserved slot 0 with its first block.
template <class T>
static int Reserve(T*& arr, int32_t& cap, int32_t& count, int64_t want)
{
    if (want <= cap)
        return 0;
    if (want > INT_MAX || size_t(want) > SIZE_MAX / sizeof(T))
        return HR_OUT_OF_MEMORY;
    void* p = std::realloc(static_cast<void*>(arr), sizeof(T) * size_t(want));
    if (!p)
        return HR_OUT_OF_MEMORY;
    arr = static_cast<T*>(p);
    std::memset(static_cast<void*>(arr + cap), 0, sizeof(T) * size_t(want - cap));
    cap = int32_t(want);
    if (count < 1)
        count = 1;
    return 0;
}

// Index of a new zeroed entry, or HR_OUT_OF_MEMORY. `first` is the size
// of the list's first block.
template <class T>
static int Push(T*& arr, int32_t& cap, int32_t& count, int64_t first, int step)
{
    if (count < 1 || count >= cap) {
        const int64_t want = cap > 0 ? int64_t(cap) + step : std::max<int64_t>(first, 2);
        if (Reserve(arr, cap, count, want) != 0) {
            HR_ERROR("OUT_OF_MEMORY: mesh list");
            return HR_OUT_OF_MEMORY;
        }
    }
    return count++;
}

int HR_AddMeshVertex(HR_Mesh* pMesh, int point, int normal, double u, double v)
{
    HR_ILLEGAL_IF(!pMesh);
    const int i = Push(pMesh->vertices, pMesh->vertex_capacity, pMesh->vertex_count, 1024, 1024);
    if (i < 0)
        return i;
    HR_MeshVertex& V = pMesh->vertices[i];
    V.id = i;
    V.point = point;
    V.normal = normal;
    V.u = u;
    V.v = v;
    return i;
}

// Pushes edge ei onto the front of vertex vi's outgoing (at_start) or
// incoming chain.
static int LinkEdgeEnd(HR_Mesh* pMesh, int ei, int vi, bool at_start)
{
    HR_ILLEGAL_IF(!pMesh || ei < 1 || vi < 1);
    HR_MeshVertex& V = pMesh->vertices[vi];
    HR_MeshEdge& E = pMesh->edges[ei];
    if (at_start) {
        E.next_from_start = V.first_out;
        V.first_out = ei;
    } else {
        E.next_into_end = V.first_in;
        V.first_in = ei;
    }
    return 0;
}

int HR_AddMeshEdge(HR_Mesh* pMesh, int start, int end)
{
    HR_ILLEGAL_IF(!pMesh || start < 1 || end < 1 || start >= pMesh->vertex_count ||
                  end >= pMesh->vertex_count);
    const int64_t first = pMesh->vertex_capacity > 1 ? 2 * int64_t(pMesh->vertex_capacity) : 1024;
    const int e = Push(pMesh->edges, pMesh->edge_capacity, pMesh->edge_count, first, 1024);
    if (e < 0)
        return e;
    HR_MeshEdge& E = pMesh->edges[e];
    E.id = e;
    E.start = start;
    E.end = end;
    LinkEdgeEnd(pMesh, e, start, true);
    LinkEdgeEnd(pMesh, e, end, false);
    return e;
}

int HR_FindMeshEdge(const HR_Mesh* pMesh, int start, int end)
{
    if (!pMesh || start < 1 || start >= pMesh->vertex_count)
        return 0;
    // The step bound guards against a damaged chain.
    int steps = pMesh->edge_count;
    for (int e = pMesh->vertices[start].first_out; e > 0 && e < pMesh->edge_count && steps-- > 0;
         e = pMesh->edges[e].next_from_start)
        if (pMesh->edges[e].end == end)
            return e;
    return 0;
}

int HR_AddMeshFace(HR_Mesh* pMesh, int e0, int e1, int e2, int e3, int r0, int r1, int r2,
                   int r3)
{
    HR_ILLEGAL_IF(!pMesh);
    const int edge[4] = {e0, e1, e2, e3}, rev[4] = {r0, r1, r2, r3};
    const int sides = e3 ? 4 : 3;
    int point[4] = {0, 0, 0, 0};
    for (int i = 0; i < sides; i++) {
        HR_ILLEGAL_IF(edge[i] < 1 || edge[i] >= pMesh->edge_count);
        const HR_MeshEdge& E = pMesh->edges[edge[i]];
        const int corner = rev[i] ? E.end : E.start;
        point[i] = pMesh->vertices[corner].point;
        if (point[i] == 0)
            return 0;
    }
    const int64_t first = pMesh->vertex_capacity > 1 ? pMesh->vertex_capacity : 1024;
    const int f = Push(pMesh->faces, pMesh->face_capacity, pMesh->face_count, first, 1024);
    if (f < 0)
        return f;
    HR_MeshFace& F = pMesh->faces[f];
    F.id = f;
    for (int i = 0; i < sides; i++) {
        F.edge[i] = edge[i];
        HR_MeshEdge& E = pMesh->edges[edge[i]];
        if (rev[i]) {
            F.flags |= 1u << i;
            E.right_face = f;
        } else {
            E.left_face = f;
        }
        const uint32_t n = (E.flags & HR_EDGE_SIDES_MASK) >> HR_EDGE_SIDES_SHIFT;
        if (n < 15)
            E.flags = (E.flags & ~HR_EDGE_SIDES_MASK) | ((n + 1) << HR_EDGE_SIDES_SHIFT);
    }
    uint32_t kind = 1;
    if (sides == 3) {
        F.flags |= HR_FACE_TRIANGLE;
    } else {
        kind = 2;
        const bool shared = point[0] == point[1] || point[0] == point[2] ||
                            point[0] == point[3] || point[1] == point[2] ||
                            point[1] == point[3] || point[2] == point[3];
        const double(*P)[3] = pMesh->points;
        if (!shared && HR_DistanceSquared(3, P[point[0]], P[point[2]]) >
                           HR_DistanceSquared(3, P[point[1]], P[point[3]]))
            kind = 3;
    }
    F.flags |= kind << HR_FACE_KIND_SHIFT;
    return f;
}

// Appends a point or a normal.
static int PushTriple(double (*&arr)[3], int32_t& cap, int32_t& count, const double* X)
{
    const int i = Push(arr, cap, count, 1024, 1024);
    if (i >= 0)
        std::memcpy(arr[i], X, sizeof(double) * 3);
    return i;
}

int HR_AddMeshPoint(HR_Mesh* pMesh, const double* P)
{
    HR_ILLEGAL_IF(!pMesh || !P);
    return PushTriple(pMesh->points, pMesh->point_capacity, pMesh->point_count, P);
}

int HR_AddMeshNormal(HR_Mesh* pMesh, const double* N)
{
    HR_ILLEGAL_IF(!pMesh || !N);
    return PushTriple(pMesh->normals, pMesh->normal_capacity, pMesh->normal_count, N);
}

// ----- life ---------------------------------------------------------------------------

void HR_DestroyMesh(HR_Mesh** ppMesh)
{
    if (!ppMesh || !*ppMesh)
        return;
    HR_Mesh* m = *ppMesh;
    *ppMesh = nullptr;
    if (m->release && m->user_data)
        m->release(m->user_data);
    for (HR_MeshCellBlock* b = m->first_block; b;) {
        HR_MeshCellBlock* next = b->next;
        std::free(b);
        b = next;
    }
    std::free(m->u_grid);
    std::free(m->v_grid);
    std::free(m->points);
    std::free(m->normals);
    std::free(m->vertices);
    std::free(m->edges);
    std::free(m->faces);
    for (int i = 1; i < m->boundary_count && m->boundaries; i++) {
        std::free(m->boundaries[i].vertices);
        std::free(m->boundaries[i].edges);
        std::free(m->boundaries[i].runs);
    }
    std::free(m->boundaries);
    std::free(m);
}

int HR_GetMeshDomain(const HR_Mesh* pMesh, int dir, double* t0, double* t1)
{
    HR_ILLEGAL_IF(!pMesh || dir < 0 || dir > 1);
    const double* g = dir == 0 ? pMesh->u_grid : pMesh->v_grid;
    const int n = dir == 0 ? pMesh->cell_count_u : pMesh->cell_count_v;
    HR_ILLEGAL_IF(!g || n < 1);
    if (t0)
        *t0 = g[0];
    if (t1)
        *t1 = g[n];
    return 0;
}

// ----- surface evaluation callbacks ------------------------------------------------------

int HR_EvMeshPoint(void* surface, double u, double v, int quadrant, double* P, double* N)
{
    const HR_NurbSrf* srf = static_cast<const HR_NurbSrf*>(surface);
    if (!srf || srf->dim != 3)
        return HR_ILLEGAL_INPUT;
    const int rc = HR_EvNurbSrfNormal(srf, nullptr, u, v, quadrant, P, nullptr, nullptr, N);
    if (rc == -1)
        return -1;
    if (rc != 0 || !Finite3(N))
        N[0] = N[1] = N[2] = 0.0;
    return 0;
}

namespace {
// Basis values and first derivatives of every grid line of one direction.
struct LineBasis {
    int order = 0;
    std::vector<int> span;
    std::vector<double> value, der;
};
}  // namespace

static int TabulateBasis(const HR_NurbSrf* srf, int d, int count, const double* grid,
                         LineBasis* lb)
{
    const int order = srf->order[d];
    lb->order = order;
    lb->span.resize(size_t(count));
    lb->value.resize(size_t(count) * order);
    lb->der.resize(size_t(count) * order);
    std::vector<double> N(size_t(order) * order);
    for (int l = 0; l < count; l++) {
        int s = 0;
        if (HR_GetKnotSpan(order, srf->cv_count[d], srf->knot[d], grid[l], l == count - 1 ? -1 : 1,
                           0, &s) != 0)
            return -1;
        HR_EvNurbBasis(order, srf->knot[d] + s, grid[l], N.data());
        HR_EvNurbBasisDerivatives(order, srf->knot[d] + s, 1, N.data());
        lb->span[l] = s;
        std::copy(N.begin(), N.begin() + order, lb->value.begin() + size_t(l) * order);
        std::copy(N.begin() + order, N.begin() + 2 * order, lb->der.begin() + size_t(l) * order);
    }
    return 0;
}

int HR_EvMeshGrid(void* surface, const int32_t* grid_count, double* const* grid, HR_Mesh* pMesh,
                  HR_MeshStore store)
{
    const HR_NurbSrf* srf = static_cast<const HR_NurbSrf*>(surface);
    HR_ILLEGAL_IF(!srf || srf->dim != 3 || !grid_count || !grid || !pMesh || !store);
    const int nU = grid_count[0], nV = grid_count[1];
    HR_ILLEGAL_IF(nU < 2 || nV < 2 || !grid[0] || !grid[1]);
    double d0[2], d1[2];
    HR_GetNurbSrfDomain(srf, 0, &d0[0], &d1[0]);
    HR_GetNurbSrfDomain(srf, 1, &d0[1], &d1[1]);
    // Collapsed sides have no Su x Sv: their vertices go through the point
    // evaluator, which takes the normal from the second partials.
    bool sing[4];
    const bool on_side[4] = {grid[0][nU - 1] == d1[0], grid[1][nV - 1] == d1[1],
                             grid[0][0] == d0[0], grid[1][0] == d0[1]};
    for (int k = 0; k < 4; k++)
        sing[k] = on_side[k] && HR_IsCollapsedNurbSrfSide(srf, k + 1) == 1;
    auto on_sing = [&](int i, int j) {
        return (sing[0] && i == nU - 1) || (sing[1] && j == nV - 1) || (sing[2] && i == 0) ||
               (sing[3] && j == 0);
    };
    double P[3], N[3];
    for (int i = 0; i < nU; i++)
        for (int j = 0; j < nV; j++)
            if (on_sing(i, j) && HR_EvMeshPoint(surface, grid[0][i], grid[1][j], 1, P, N) == 0) {
                const int rc = store(pMesh, i, j, P, N);
                if (rc != 0)
                    return rc;
            }
    LineBasis bu, bv;
    try {
        if (TabulateBasis(srf, 0, nU, grid[0], &bu) != 0 ||
            TabulateBasis(srf, 1, nV, grid[1], &bv) != 0)
            return -1;
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_EvMeshGrid");
        return HR_OUT_OF_MEMORY;
    }
    const int ou = bu.order, ov = bv.order, cvdim = 3 + srf->is_rat;
    const double cost_u = (double(ov) * ov * nV + double(ou) * ou) * nU;
    const double cost_v = (double(ou) * ou * nU + double(ov) * ov) * nV;
    const bool u_outside = cost_u <= cost_v;
    const int n_outer = u_outside ? nU : nV, n_inner = u_outside ? nV : nU;
    for (int a = 0; a < n_outer; a++) {
        for (int b = 0; b < n_inner; b++) {
            const int i = u_outside ? a : b, j = u_outside ? b : a;
            if (on_sing(i, j))
                continue;
            const double* Nu = &bu.value[size_t(i) * ou];
            const double* Du = &bu.der[size_t(i) * ou];
            const double* Nv = &bv.value[size_t(j) * ov];
            const double* Dv = &bv.der[size_t(j) * ov];
            double X[4] = {0, 0, 0, 0}, Xu[4] = {0, 0, 0, 0}, Xv[4] = {0, 0, 0, 0};
            for (int p = 0; p < ou; p++) {
                for (int q = 0; q < ov; q++) {
                    const double* V =
                        srf->cv + (size_t(bu.span[i] + p) * srf->cv_count[1] + bv.span[j] + q) *
                                      cvdim;
                    const double f = Nu[p] * Nv[q], fu = Du[p] * Nv[q], fv = Nu[p] * Dv[q];
                    for (int c = 0; c < cvdim; c++) {
                        X[c] += f * V[c];
                        Xu[c] += fu * V[c];
                        Xv[c] += fv * V[c];
                    }
                }
            }
            double Su[3], Sv[3];
            if (srf->is_rat) {
                const double w = X[3];
                if (w == 0.0)
                    continue;
                for (int c = 0; c < 3; c++) {
                    P[c] = X[c] / w;
                    Su[c] = (Xu[c] - Xu[3] * P[c]) / w;
                    Sv[c] = (Xv[c] - Xv[3] * P[c]) / w;
                }
            } else {
                for (int c = 0; c < 3; c++) {
                    P[c] = X[c];
                    Su[c] = Xu[c];
                    Sv[c] = Xv[c];
                }
            }
            double len = 0.0;
            HR_CrossProduct(Su, Sv, N, nullptr);
            len = HR_LengthVector(3, N);
            for (int c = 0; c < 3; c++)
                N[c] = len > 0.0 && std::isfinite(len) ? N[c] / len : 0.0;
            const int rc = store(pMesh, i, j, P, N);
            if (rc != 0)
                return rc;
        }
    }
    return 0;
}

// ----- preparing the input ---------------------------------------------------------

int HR_MeshIsoCurveCount(const HR_Polyline* pPolyline, double* length, int* count)
{
    HR_ILLEGAL_IF(!pPolyline || !length || !count);
    *length = 0.0;
    *count = 1;
    if (pPolyline->count < 2 || !pPolyline->P || pPolyline->dim < 1)
        return 0;
    const int dim = pPolyline->dim, n = pPolyline->count - 1;
    std::vector<double> seg;
    try {
        seg.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_MeshIsoCurveCount");
        return HR_OUT_OF_MEMORY;
    }
    double L = 0.0, a = 0.0, b = 0.0;
    for (int i = 0; i < n; i++) {
        const double* A = pPolyline->P + size_t(i) * dim;
        seg[i] = HR_Distance(dim, A, A + dim);
        L += seg[i];
        a = i == 0 ? seg[i] : std::min(a, seg[i]);
        b = std::max(b, seg[i]);
    }
    if (!(L > 0.0) || !std::isfinite(L))
        return 0;
    int intervals = n;
    if (b / 32.0 > a) {
        // A run of short segments counts as one interval.
        intervals = 0;
        for (int i = 0; i < n; i++) {
            intervals++;
            if (seg[i] <= b / 32.0 && i < n - 1)
                while (i + 1 < n && seg[i + 1] < b / 32.0)
                    i++;
        }
    }
    const double average = std::min(L / intervals, b);
    *length = L;
    *count = std::max(1, int(std::ceil(L / average)));
    return 0;
}

int HR_SetMeshInputParams(const HR_MeshParams* pParams, HR_MeshInput* pInput)
{
    HR_ILLEGAL_IF(!pParams || !pInput);
    double angle = pParams->angle;
    if (pParams->angle_unit == 1)
        angle *= 0.017453292519943295;
    else if (pParams->angle_unit == 2)
        angle *= 0.015707963267948967;
    pInput->cos_angle = angle > 0.0 && angle < 0.5 * M_PI ? std::cos(angle) : 0.0;
    pInput->chord_ratio = pParams->chord_ratio;
    pInput->keep = pParams->keep;
    if (pParams->max_triangles > 1)
        pInput->leaf_limit = pParams->max_triangles / 2;
    if (pParams->regular_grid)
        pInput->level_limit = 1;
    return 0;
}

namespace {
// The longest flattened iso-curve of one direction.
struct IsoChoice {
    double length = -1.0;
    int count = 1;
    double at = 0.0;  // the other direction's parameter
};
}  // namespace

// Flattens the iso-curves of direction d at the three samples of the
// other direction and keeps the longest and the largest interval count.
static int MeasureDirection(const HR_NurbSrf* srf, int d, const double* samples, double angle,
                            const HR_MeshParams* params, IsoChoice* best)
{
    const int cvdim = srf->dim + srf->is_rat, n = srf->cv_count[d];
    std::vector<double> cv(size_t(n) * cvdim);
    for (int k = 0; k < 3; k++) {
        int rc = HR_GetNurbSrfIsoCurveCVs(srf, d, samples[k], 0, n - 1, cv.data());
        if (rc != 0)
            return rc;
        HR_Nurb iso = {srf->dim, srf->is_rat, srf->order[d], n, cv.data(), srf->knot[d]};
        HR_Polyline pl = {};
        rc = HR_NurbToPolyline(&iso, 0.0, 0.0, 1, 0, 0, angle, params->chord_ratio, 0.0,
                               params->max_chord, 0.0, &pl);
        double L = 0.0;
        int count = 1;
        if (rc == 0)
            rc = HR_MeshIsoCurveCount(&pl, &L, &count);
        HR_FreePolyline(&pl);
        if (rc != 0)
            return rc;
        if (L > best->length) {
            best->length = L;
            best->at = samples[k];
        }
        best->count = std::max(best->count, count);
    }
    return 0;
}

int HR_MeshGridParameters(const HR_NurbSrf* pNurbSrf, int d, double iso_at, double t0, double t1,
                          int n, double* grid)
{
    HR_ILLEGAL_IF(!pNurbSrf || !grid || n < 1 || (d != 0 && d != 1) || !pNurbSrf->cv ||
                  pNurbSrf->cv_count[d] < 1);
    const HR_NurbSrf* srf = pNurbSrf;
    std::vector<double> s, cv;
    try {
        s.resize(size_t(n) + 1);
        cv.resize(size_t(srf->cv_count[d]) * size_t(srf->dim + srf->is_rat));
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_MeshGridParameters");
        return HR_OUT_OF_MEMORY;
    }
    for (int i = 0; i < n; i++)
        s[i] = double(i) / n;
    s[n] = 1.0;
    HR_Nurb c = {srf->dim, srf->is_rat, srf->order[d], srf->cv_count[d], cv.data(),
                 srf->knot[d]};
    const double tol = std::clamp(0.05 / (n + 1), 1e-5, 0.01);
    double length = 0.0;
    bool ok = HR_GetNurbSrfIsoCurveCVs(srf, d, iso_at, 0, srf->cv_count[d] - 1, cv.data()) == 0 &&
              HR_ArcLengthPointsOnNurb(&c, t0, t1, n + 1, s.data(), tol, grid, &length) >= 0 &&
              length > 0.0;
    for (int i = 1; ok && i <= n; i++)
        ok = grid[i] > grid[i - 1];
    if (!ok)
        for (int i = 0; i <= n; i++)
            grid[i] = t0 + s[i] * (t1 - t0);
    grid[0] = t0;
    grid[n] = t1;
    return 0;
}

int HR_PrepareMeshInput(const HR_NurbSrf* pNurbSrf, double u_from, double u_to, double v_from,
                        double v_to, const HR_MeshParams* pParams, HR_MeshInput** ppInput)
{
    HR_ILLEGAL_IF(!ppInput);
    *ppInput = nullptr;
    HR_ILLEGAL_IF(!pNurbSrf || !pParams || pNurbSrf->dim != 3 || !pNurbSrf->cv ||
                  !pNurbSrf->knot[0] || !pNurbSrf->knot[1] || pNurbSrf->is_rat < 0 ||
                  pNurbSrf->is_rat > 1 || pNurbSrf->order[0] < 2 || pNurbSrf->order[1] < 2 ||
                  pNurbSrf->cv_count[0] < pNurbSrf->order[0] ||
                  pNurbSrf->cv_count[1] < pNurbSrf->order[1]);
    const double start = Seconds();
    const HR_NurbSrf* srf = pNurbSrf;
    double angle = pParams->angle;
    if (pParams->angle_unit == 1)
        angle *= 0.017453292519943295;
    else if (pParams->angle_unit == 2)
        angle *= 0.015707963267948967;

    double t0[2], t1[2];
    int bSing[4], bClosed[2];
    for (int d = 0; d < 2; d++)
        HR_GetNurbSrfDomain(srf, d, &t0[d], &t1[d]);
    for (int i = 0; i < 4; i++) {
        bSing[i] = HR_IsCollapsedNurbSrfSide(srf, i + 1);
        HR_ILLEGAL_IF(bSing[i] < 0);
    }
    for (int i = 0; i < 2; i++) {
        bClosed[i] = HR_IsClosedNurbSrf(srf, i);
        HR_ILLEGAL_IF(bClosed[i] < 0);
    }
    const double from[2] = {u_from, v_from}, to[2] = {u_to, v_to};
    for (int d = 0; d < 2; d++) {
        if (!(t0[d] <= from[d] && from[d] < to[d] && to[d] <= t1[d]))
            continue;
        // Sides moved inward are neither collapsed nor a seam.
        if (from[d] > t0[d]) {
            bSing[d + 2] = 0;
            bClosed[d] = 0;
        }
        if (to[d] < t1[d]) {
            bSing[d] = 0;
            bClosed[d] = 0;
        }
        t0[d] = from[d];
        t1[d] = to[d];
    }
    // Three sample lines per direction, kept off collapsed sides and seams.
    double samples[2][3];
    for (int d = 0; d < 2; d++) {
        const bool lo = bSing[d + 2] != 0, hi = bSing[d] != 0;
        const double q = 0.25 * (t1[d] - t0[d]);
        double a = t0[d], b = t1[d];
        if (lo)
            a += q;
        if (hi || (!lo && bClosed[d]))
            b -= q;
        samples[d][0] = a;
        samples[d][1] = 0.5 * (t0[d] + t1[d]);
        samples[d][2] = b;
    }
    IsoChoice iso[2];
    try {
        for (int d = 0; d < 2; d++) {
            const int rc = MeasureDirection(srf, d, samples[1 - d], angle, pParams, &iso[d]);
            if (rc != 0)
                return rc;
        }
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_PrepareMeshInput");
        return HR_OUT_OF_MEMORY;
    }
    const double L[2] = {std::max(iso[0].length, 0.0), std::max(iso[1].length, 0.0)};
    int64_t n[2] = {iso[0].count, iso[1].count};

    // Quad limits first: they also bound the interval counts below.
    int64_t qmin = pParams->min_quads, qmax = pParams->max_triangles / 2;
    if (pParams->max_quads > 0 && pParams->max_quads < qmax)
        qmax = pParams->max_quads;
    if (qmax < 1)
        qmax = 100000;
    if (qmax < qmin)
        qmax = qmin;
    double s[2] = {L[0] / n[0], L[1] / n[1]};
    if (pParams->aspect_ratio >= 1.0) {
        const double r = std::max(pParams->aspect_ratio, kSqrt2);
        const int big = s[0] < s[1] ? 1 : 0, small = 1 - big;
        if (s[small] > 0.0 && s[small] * r < s[big]) {
            // No more intervals than the quad maximum allows.
            n[big] = int64_t(std::min(std::ceil(L[big] / (s[small] * r)), double(qmax)));
            s[big] = L[big] / n[big];
        }
    }
    auto spacing = [&]() {
        s[0] = L[0] / n[0];
        s[1] = L[1] / n[1];
    };
    while (n[0] * n[1] < qmin) {
        if (s[0] < s[1] || (s[0] == s[1] && n[1] <= n[0]))
            n[1]++;
        else
            n[0]++;
        spacing();
    }
    while (n[0] * n[1] > qmax) {
        if (n[1] >= 2 && s[0] > s[1])
            n[1]--;
        else if (n[0] >= 2 && s[1] > s[0])
            n[0]--;
        else if (n[0] <= n[1] && n[1] >= 2)
            n[1]--;
        else if (n[0] >= 2)
            n[0]--;
        else
            break;
        spacing();
    }
    HR_ILLEGAL_IF(n[0] >= INT_MAX / 2 || n[1] >= INT_MAX / 2);

    const size_t lines = size_t(n[0] + 1) + size_t(n[1] + 1);
    HR_MeshInput* in =
        static_cast<HR_MeshInput*>(std::calloc(1, sizeof(HR_MeshInput) + sizeof(double) * lines));
    if (!in) {
        HR_ERROR("OUT_OF_MEMORY: HR_PrepareMeshInput");
        return HR_OUT_OF_MEMORY;
    }
    in->grid[0] = reinterpret_cast<double*>(in + 1);
    in->grid[1] = in->grid[0] + n[0] + 1;
    for (int d = 0; d < 2; d++) {
        in->grid_count[d] = int32_t(n[d] + 1);
        const int rc =
            HR_MeshGridParameters(srf, d, iso[d].at, t0[d], t1[d], int(n[d]), in->grid[d]);
        if (rc != 0) {
            std::free(in);
            return rc;
        }
        in->iso_length[d] = L[d];
        in->iso_at[d] = iso[d].at;
        in->bClosed[d] = bClosed[d];
    }
    for (int i = 0; i < 4; i++)
        in->bSing[i] = bSing[i] ? 1 : 0;
    in->user_data = const_cast<HR_NurbSrf*>(srf);
    in->evaluate = HR_EvMeshPoint;
    in->evaluate_grid = HR_EvMeshGrid;
    HR_SetMeshInputParams(pParams, in);
    in->preparation_time = Seconds() - start;
    *ppInput = in;
    return 0;
}

// ----- cells ------------------------------------------------------------------------------

// A zeroed cell from the newest block; blocks chain in creation order.
static HR_MeshCell* NewCell(HR_Mesh* m)
{
    HR_MeshCellBlock* b = m->current_block;
    if (!b || b->used >= HR_MESH_CELL_BLOCK) {
        HR_MeshCellBlock* nb = static_cast<HR_MeshCellBlock*>(std::calloc(1, sizeof *nb));
        if (!nb)
            return nullptr;
        if (b)
            b->next = nb;
        else
            m->first_block = nb;
        m->current_block = b = nb;
    }
    return &b->cell[b->used++];
}

static const HR_MeshVertex& Vx(const HR_Mesh* m, int v)
{
    return m->vertices[v];
}

static int ChildIndex(const HR_MeshCell* cell)
{
    for (int k = 0; k < 4; k++)
        if (cell->parent && cell->parent->child[k] == cell)
            return k;
    return -1;
}

static int Quadrant(const HR_MeshCell* cell)
{
    const int q = int(cell->flags & HR_CELL_QUADRANT_MASK);
    return q >= 1 && q <= 4 ? q : 1;
}

// Takes the vertex with exactly (u, v) out of the extra list starting at
// *head; 0 when there is none.
static int TakeExtra(HR_Mesh* m, int32_t* head, double u, double v)
{
    int steps = m->vertex_count;
    for (int32_t* link = head; *link > 0 && *link < m->vertex_count && steps-- > 0;
         link = &m->vertices[*link].next_in_cell) {
        HR_MeshVertex& V = m->vertices[*link];
        if (V.u == u && V.v == v) {
            const int found = *link;
            *link = V.next_in_cell;
            V.next_in_cell = 0;
            return found;
        }
    }
    return 0;
}

// A new vertex at (u, v) that shares the given point and normal (0: none);
// the surface is evaluated for whichever of the two it does not share.
static int NewVertex(HR_Mesh* m, double u, double v, int quadrant, int point, int normal)
{
    if (point == 0 || normal == 0) {
        double P[3] = {0, 0, 0}, N[3] = {0, 0, 0};
        if (m->evaluate && m->evaluate(m->user_data, u, v, quadrant, P, N) == 0) {
            if (point == 0 && (point = HR_AddMeshPoint(m, P)) < 0)
                return point;
            if (normal == 0 && (N[0] != 0.0 || N[1] != 0.0 || N[2] != 0.0) &&
                (normal = HR_AddMeshNormal(m, N)) < 0)
                return normal;
        }
    }
    return HR_AddMeshVertex(m, point, normal, u, v);
}

// The vertex in the middle of side s (from corner s-1 to corner s).
static int SideMidpoint(HR_Mesh* m, HR_MeshCell* cell, int s)
{
    const int a = cell->corner[(s + 3) % 4], b = cell->corner[s];
    const double u = 0.5 * (Vx(m, a).u + Vx(m, b).u), v = 0.5 * (Vx(m, a).v + Vx(m, b).v);
    const int q = Quadrant(cell);
    HR_MeshCell* nb = cell->neighbour[s];
    if (nb && nb->child[0]) {
        const int w = nb->child[(s + 1) % 4]->corner[(s + 2) % 4];
        if (Vx(m, w).u == u && Vx(m, w).v == v)
            return w;
        // Across a seam: the point is shared, the normal only where the
        // direction is periodic.
        const int closed = s % 2 == 0 ? m->closed_u : m->closed_v;
        return NewVertex(m, u, v, q, Vx(m, w).point, closed == 2 ? Vx(m, w).normal : 0);
    }
    if (Vx(m, a).point != 0 && Vx(m, a).point == Vx(m, b).point)
        return NewVertex(m, u, v, q, Vx(m, a).point, 0);
    int found = TakeExtra(m, &cell->extra, u, v);
    if (!found && (s == 0 || s == 1)) {
        // Boundary vertices on the high sides may sit in the neighbour's list.
        const bool last_line = s == 0 ? u == m->u_grid[m->cell_count_u]
                                       : v == m->v_grid[m->cell_count_v];
        HR_MeshCell* other = cell->neighbour[s];
        if (!other && cell->parent)
            other = cell->parent->neighbour[s];
        if (!last_line && other)
            found = TakeExtra(m, &other->extra, u, v);
    }
    return found ? found : NewVertex(m, u, v, q, 0, 0);
}

int HR_SplitMeshCell(HR_Mesh* pMesh, HR_MeshCell* cell)
{
    HR_ILLEGAL_IF(!pMesh || !cell);
    if (cell->child[0])
        return 0;
    HR_Mesh* m = pMesh;
    HR_MeshCell* child[4];
    for (int k = 0; k < 4; k++)
        if (!(child[k] = NewCell(m))) {
            HR_ERROR("OUT_OF_MEMORY: HR_SplitMeshCell");
            return HR_OUT_OF_MEMORY;
        }
    int mid[4];
    for (int s = 0; s < 4; s++)
        if ((mid[s] = SideMidpoint(m, cell, s)) < 0)
            return mid[s];
    const double ulo = Vx(m, cell->corner[2]).u, vlo = Vx(m, cell->corner[2]).v;
    const double uhi = Vx(m, cell->corner[0]).u, vhi = Vx(m, cell->corner[0]).v;
    const double um = 0.5 * (ulo + uhi), vm = 0.5 * (vlo + vhi);
    int centre = TakeExtra(m, &cell->extra, um, vm);
    if (!centre && (centre = NewVertex(m, um, vm, Quadrant(cell), 0, 0)) < 0)
        return centre;

    const uint32_t done = (cell->flags & HR_CELL_DONE) && cell->parent ? uint32_t(HR_CELL_DONE) : 0u;
    for (int k = 0; k < 4; k++) {
        HR_MeshCell* c = child[k];
        c->parent = cell;
        c->flags = (cell->parent ? cell->flags & HR_CELL_QUADRANT_MASK : uint32_t(k + 1)) | done;
        c->corner[k] = cell->corner[k];
        c->corner[(k + 3) % 4] = mid[k];
        c->corner[(k + 1) % 4] = mid[(k + 1) % 4];
        c->corner[(k + 2) % 4] = centre;
    }
    for (int k = 0; k < 4; k++) {
        child[k]->neighbour[(k + 2) % 4] = child[(k + 1) % 4];
        child[(k + 1) % 4]->neighbour[k] = child[k];
        cell->child[k] = child[k];
    }
    m->leaf_count += 3;
    for (int s = 0; s < 4; s++) {
        HR_MeshCell* nb = cell->neighbour[s];
        if (!nb || !nb->child[0])
            continue;
        HR_MeshCell* x = nb->child[(s + 1) % 4];
        HR_MeshCell* y = nb->child[(s + 2) % 4];
        child[s]->neighbour[s] = x;
        x->neighbour[(s + 2) % 4] = child[s];
        child[(s + 3) % 4]->neighbour[s] = y;
        y->neighbour[(s + 2) % 4] = child[(s + 3) % 4];
    }
    // The parent's extra vertices go to the child whose quadrant holds them.
    int steps = m->vertex_count;
    for (int e = cell->extra; e > 0 && e < m->vertex_count && steps-- > 0;) {
        HR_MeshVertex& V = m->vertices[e];
        const int next = V.next_in_cell;
        const int k = V.v >= vm ? (V.u >= um ? 0 : 1) : (V.u >= um ? 3 : 2);
        V.next_in_cell = child[k]->extra;
        child[k]->extra = e;
        e = next;
    }
    cell->extra = 0;
    // Balance: a larger leaf next to the parent's sides that this cell
    // touches is split too, so that adjacent leaves differ by one level.
    const int k = ChildIndex(cell);
    if (k >= 0) {
        for (int s : {k, (k + 1) % 4}) {
            HR_MeshCell* big = cell->parent->neighbour[s];
            if (!cell->neighbour[s] && big && !big->child[0]) {
                const int rc = HR_SplitMeshCell(m, big);
                if (rc < 0)
                    return rc;
            }
        }
    }
    return 0;
}

// The sample in the middle of side k of a cell (from corner k-1 to corner
// k): the vertex a split neighbour put there, else the surface evaluated at
// the side's middle. False when there is none or it is not finite.
static bool SideMidpoint(const HR_Mesh* m, const HR_MeshCell* cell, int k, double* M)
{
    const HR_MeshCell* nb = cell->neighbour[k];
    if (nb && nb->child[0]) {
        const int w = nb->child[(k + 1) % 4]->corner[(k + 2) % 4];
        if (Vx(m, w).point == 0)
            return false;
        std::memcpy(M, m->points[Vx(m, w).point], 3 * sizeof(double));
    } else {
        const HR_MeshVertex &A = Vx(m, cell->corner[(k + 3) % 4]), &B = Vx(m, cell->corner[k]);
        double N[3];
        if (!m->evaluate || m->evaluate(m->user_data, 0.5 * (A.u + B.u), 0.5 * (A.v + B.v),
                                        Quadrant(cell), M, N) != 0)
            return false;
    }
    return Finite3(M);
}

// The default test. The midpoint samples of the sides it measured go to
// M[k] with have[k] set, when M is given; without sides only the normals
// and the folds at the corners are tested.
static int DefaultCellTest(const HR_Mesh* m, const HR_MeshCell* cell, double (*M)[3], bool* have,
                           bool sides = true)
{
    const double* P[4];
    const double* N[4];
    int point[4];
    for (int k = 0; k < 4; k++) {
        const HR_MeshVertex& V = Vx(m, cell->corner[k]);
        point[k] = V.point;
        // A corner without a sample, or with a non-finite one, cannot be
        // improved by splitting: the cell passes.
        if (point[k] == 0)
            return 0;
        P[k] = m->points[V.point];
        N[k] = m->normals[V.normal];
        if (!Finite3(P[k]) || !Finite3(N[k]))
            return 0;
    }
    for (int k = 0; k < 4; k++)
        if (Dot3(N[k], N[(k + 1) % 4]) < m->cos_angle)
            return 1;
    double S[3], D[4][3];
    for (int c = 0; c < 3; c++) {
        S[c] = N[0][c] + N[1][c] + N[2][c] + N[3][c];
        for (int k = 0; k < 4; k++)
            D[k][c] = P[k][c] - P[(k + 3) % 4][c];
    }
    for (int k = 1; k <= 4; k++) {
        double X[3];
        HR_CrossProduct(D[k - 1], D[k % 4], X, nullptr);
        if (Dot3(X, S) < 0.0)
            return k < 4 ? 2 : 3;
    }
    if (!sides)
        return 0;
    for (int k = 0; k < 4; k++) {
        const int a = (k + 3) % 4;
        if (point[a] == point[k])
            continue;
        const HR_MeshCell* nb = cell->neighbour[k];
        if (nb && (nb->flags & HR_CELL_DONE))
            continue;
        double Mk[3];
        if (!SideMidpoint(m, cell, k, Mk))
            return 0;
        if (M) {
            std::memcpy(M[k], Mk, sizeof Mk);
            have[k] = true;
        }
        double W[3];
        for (int c = 0; c < 3; c++)
            W[c] = Mk[c] - P[k][c];
        const double L2 = Dot3(D[k], D[k]);
        if (L2 == 0.0)
            return cell->parent ? 0 : 4;
        const double s = -Dot3(D[k], W);
        if (s < 0.25 * L2 || s > 0.75 * L2)
            return 5;
        const double h2 = Dot3(W, W) - s * s / L2;
        if (h2 > m->chord_ratio_squared * L2 || h2 > m->max_chord_squared ||
            L2 > m->max_edge_squared)
            return 6;
    }
    return 0;
}

int HR_TestMeshCell(void*, HR_Mesh* pMesh, HR_MeshCell* cell)
{
    HR_ILLEGAL_IF(!pMesh || !cell);
    return DefaultCellTest(pMesh, cell, nullptr, nullptr);
}

// Largest |q| over a triangle of the quadratic q that is 0 at the corners
// and h[i] in the middle of the side opposite corner i. Along a side the
// largest is that side's middle value; inside, q can only peak where its
// gradient vanishes. With barycentric x, y, z = 1 - x - y for corners 0, 1,
// 2: q = 4 (h0 y z + h1 x z + h2 x y).
static double QuadraticPeak(const double* h)
{
    double peak = std::max({std::fabs(h[0]), std::fabs(h[1]), std::fabs(h[2])});
    const double k = h[2] - h[0] - h[1], D = 4 * h[0] * h[1] - k * k;
    if (D != 0.0) {
        const double x = (2 * h[0] * h[1] + k * h[0]) / D, y = (2 * h[0] * h[1] + k * h[1]) / D;
        const double z = 1 - x - y;
        if (x > 0 && y > 0 && z > 0)
            peak = std::max(peak, std::fabs(4 * (h[0] * y * z + h[1] * x * z + h[2] * x * y)));
    }
    return peak;
}

// The largest distance from the triangle A, B, C of the quadratic surface
// through its corners and the samples Ma, Mb, Mc in the middles of the
// sides opposite A, B and C, measured along the triangle's normal.
static double TriangleDeviation(const double* A, const double* B, const double* C,
                                const double* Ma, const double* Mb, const double* Mc)
{
    double e1[3], e2[3];
    for (int c = 0; c < 3; c++) {
        e1[c] = B[c] - A[c];
        e2[c] = C[c] - A[c];
    }
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    const double len = std::sqrt(Dot3(n, n));
    if (!(len > 0.0))
        return 0.0;
    double h[3];
    const double* mid[3] = {Ma, Mb, Mc};
    for (int i = 0; i < 3; i++) {
        double w[3];
        for (int c = 0; c < 3; c++)
            w[c] = mid[i][c] - A[c];
        h[i] = Dot3(w, n) / len;
    }
    return QuadraticPeak(h);
}

// The cell's surface modelled by the biquadratic through its corners P,
// side midpoints M[0..3] and centre M[4]: its largest distance from the
// triangles the cell's faces can take, the halves along either diagonal
// and the four fans from a side's middle to the two far corners (the
// templates' other triangles are smaller).
static double ModelDeviation(const double* const* P, const double (*M)[3])
{
    // Q[k]: the model halfway between the centre and the middle of side k
    // (the quadratic through the far side's middle, the centre and side k's
    // middle, at three quarters).
    double Q[4][3];
    for (int k = 0; k < 4; k++)
        for (int c = 0; c < 3; c++)
            Q[k][c] = -0.125 * M[(k + 2) % 4][c] + 0.75 * M[4][c] + 0.375 * M[k][c];
    double dev = std::max({TriangleDeviation(P[0], P[1], P[2], M[2], M[4], M[1]),
                           TriangleDeviation(P[0], P[2], P[3], M[3], M[0], M[4]),
                           TriangleDeviation(P[1], P[2], P[3], M[3], M[4], M[2]),
                           TriangleDeviation(P[1], P[3], P[0], M[0], M[1], M[4])});
    for (int k = 0; k < 4; k++)
        dev = std::max(dev, TriangleDeviation(M[k], P[(k + 1) % 4], P[(k + 2) % 4],
                                              M[(k + 2) % 4], Q[(k + 3) % 4], Q[(k + 1) % 4]));
    return dev;
}

// The model's deviation from the corner, side and centre samples, the sides
// of `have` already in M: -1 when a sample is missing.
static double CellDeviation(const HR_Mesh* m, const HR_MeshCell* cell, double (*M)[3],
                            const bool* have)
{
    const double* P[4];
    for (int k = 0; k < 4; k++) {
        const int p = Vx(m, cell->corner[k]).point;
        if (p <= 0 || p >= m->point_count || !Finite3(m->points[p]))
            return -1.0;
        P[k] = m->points[p];
    }
    for (int k = 0; k < 4; k++)
        if (!have[k] && !SideMidpoint(m, cell, k, M[k]))
            return -1.0;
    const HR_MeshVertex &lo = Vx(m, cell->corner[2]), &hi = Vx(m, cell->corner[0]);
    double N[3];
    if (!m->evaluate || m->evaluate(m->user_data, 0.5 * (lo.u + hi.u), 0.5 * (lo.v + hi.v),
                                    Quadrant(cell), M[4], N) != 0 ||
        !Finite3(M[4]))
        return -1.0;
    return ModelDeviation(P, M);
}

// ----- the chord bound from the control net ----------------------------------------
//
// Over a cell of a NURB surface the surface is a few Bezier patches, one per
// knot span it meets. Take a triangle T whose corners are surface points of
// the cell, its unit normal n and a corner A. With the homogeneous patch
// X / w, the height of the surface over T's plane is h = H / w with the
// polynomial H = n . X - (n . A) w, which vanishes at T's corners; so H is
// its own error of linear interpolation on T, and with the bounds Mss, Mst,
// Mtt of its second partials in the cell's own parameters s, t (0 .. 1),
// |H| <= (Mss + 2 Mst + Mtt) / 8 over any triangle inscribed in the cell
// (half the squared radius of the smallest circle holding the cell, in the
// metric of the bounds; the cross term is split evenly between the two
// directions). The second partials of a Bezier patch are bounded by the
// second differences of its coefficients times p (p - 1), p q and q (q - 1),
// and w by its least weight, which are exact in the limit of small cells.
// The bound holds for the halves of the cell on either diagonal; the
// template triangles of a cell next to finer ones lie in the cell too and
// lean little from those.

namespace {

constexpr int kNetOrder = 12;  // larger orders are measured by samples

// Homogeneous Bezier net of one piece of a cell: (order u) x (order v)
// points of 4 coordinates (w = 1 for a polynomial surface).
struct PieceNet {
    int pu = 0, pv = 0;  // degrees
    double fu = 1, fv = 1;  // the piece's share of the cell in u and v
    double Q[kNetOrder][kNetOrder][4];
};

// The Bezier points over [a, b] of the span of a curve of degree p whose
// knots start at kn (2 p of them, the span [kn[p - 1], kn[p]]) and whose
// de Boor points (4 coordinates) are d[0], d[stride], ...: each is the
// blossom of p - i copies of a and i copies of b.
void RestrictSpan(int p, const double* kn, double a, double b, const double* d, int stride,
                  double* out, int out_stride)
{
    // The steps with a are shared by all points: level r holds the de Boor
    // points after r of them (from index r on).
    double lv[kNetOrder][kNetOrder][4];
    for (int j = 0; j <= p; j++)
        std::memcpy(lv[0][j], d + size_t(j) * stride, 4 * sizeof(double));
    auto step = [kn, p](double x, int r, int j, const double* lo_pt, const double* hi_pt,
                        double* to) {
        const double lo = kn[j - 1], hi = kn[j + p - r];
        const double al = hi > lo ? (x - lo) / (hi - lo) : 0.0;
        for (int c = 0; c < 4; c++)
            to[c] = (1 - al) * lo_pt[c] + al * hi_pt[c];
    };
    for (int r = 1; r <= p; r++)
        for (int j = r; j <= p; j++)
            step(a, r, j, lv[r - 1][j - 1], lv[r - 1][j], lv[r][j]);
    double w[kNetOrder][4];
    for (int i = 0; i <= p; i++) {
        const int r0 = p - i;
        for (int j = r0; j <= p; j++)
            std::memcpy(w[j], lv[r0][j], 4 * sizeof(double));
        for (int r = r0 + 1; r <= p; r++)
            for (int j = p; j >= r; j--)
                step(b, r, j, w[j - 1], w[j], w[j]);
        std::memcpy(out + size_t(i) * out_stride, w[p], 4 * sizeof(double));
    }
}

// The net of the surface over [u0, u1] x [v0, v1], which lies in the spans
// su, sv.
void PieceNetOf(const HR_NurbSrf* s, int su, int sv, double u0, double u1, double v0, double v1,
                PieceNet* net)
{
    const int pu = s->order[0] - 1, pv = s->order[1] - 1, cvdim = 3 + s->is_rat;
    net->pu = pu;
    net->pv = pv;
    // Rows of de Boor points in u, each restricted in v.
    double R[kNetOrder][kNetOrder][4];
    double d[kNetOrder][4];
    for (int i = 0; i <= pu; i++) {
        for (int j = 0; j <= pv; j++) {
            const double* V = s->cv + (size_t(su + i) * s->cv_count[1] + size_t(sv + j)) * cvdim;
            d[j][0] = V[0];
            d[j][1] = V[1];
            d[j][2] = V[2];
            d[j][3] = s->is_rat ? V[3] : 1.0;
        }
        RestrictSpan(pv, s->knot[1] + sv, v0, v1, d[0], 4, R[i][0], 4);
    }
    for (int j = 0; j <= pv; j++)
        RestrictSpan(pu, s->knot[0] + su, u0, u1, R[0][j], 4 * kNetOrder, net->Q[0][j],
                     4 * kNetOrder);
}

// The pieces of the cell [u0, u1] x [v0, v1], one per pair of spans it
// meets, to f(piece); false when the surface cannot be cut so.
template <class F>
bool ForEachPiece(const HR_NurbSrf* s, const double* lo, const double* hi, F f)
{
    int first[2], last[2];
    for (int d = 0; d < 2; d++) {
        if (HR_GetKnotSpan(s->order[d], s->cv_count[d], s->knot[d], lo[d], 1, 0, &first[d]) != 0 ||
            HR_GetKnotSpan(s->order[d], s->cv_count[d], s->knot[d], hi[d], -1, first[d] + 1,
                           &last[d]) != 0 ||
            last[d] < first[d])
            return false;
    }
    PieceNet net;
    for (int su = first[0]; su <= last[0]; su++) {
        const double* ku = s->knot[0] + su + s->order[0] - 2;
        const double a = std::max(lo[0], ku[0]), b = std::min(hi[0], ku[1]);
        if (!(b > a))
            continue;
        for (int sv = first[1]; sv <= last[1]; sv++) {
            const double* kv = s->knot[1] + sv + s->order[1] - 2;
            const double c = std::max(lo[1], kv[0]), e = std::min(hi[1], kv[1]);
            if (!(e > c))
                continue;
            PieceNetOf(s, su, sv, a, b, c, e, &net);
            net.fu = (b - a) / (hi[0] - lo[0]);
            net.fv = (e - c) / (hi[1] - lo[1]);
            if (!f(net))
                return false;
        }
    }
    return true;
}

// The bound of the height over the plane through A with unit normal n of
// the surface over the cell, from the nets of its pieces; -1 when a weight
// is not positive.
struct PlaneBound {
    const double* n;
    double nA;
    double ss = 0, st = 0, tt = 0;  // second partials of H in the cell's parameters
    double wmin = 1e300;
    int pu = 0, pv = 0;
    bool operator()(const PieceNet& net)
    {
        pu = net.pu;
        pv = net.pv;
        double H[kNetOrder][kNetOrder];
        for (int i = 0; i <= net.pu; i++)
            for (int j = 0; j <= net.pv; j++) {
                const double* q = net.Q[i][j];
                if (!(q[3] > 0.0))
                    return false;
                wmin = std::min(wmin, q[3]);
                H[i][j] = n[0] * q[0] + n[1] * q[1] + n[2] * q[2] - nA * q[3];
            }
        double a = 0, b = 0, c = 0;
        for (int i = 0; i <= net.pu; i++)
            for (int j = 0; j <= net.pv; j++) {
                if (i >= 2)
                    a = std::max(a, std::fabs(H[i][j] - 2 * H[i - 1][j] + H[i - 2][j]));
                if (j >= 2)
                    c = std::max(c, std::fabs(H[i][j] - 2 * H[i][j - 1] + H[i][j - 2]));
                if (i >= 1 && j >= 1)
                    b = std::max(b, std::fabs(H[i][j] - H[i - 1][j] - H[i][j - 1] +
                                              H[i - 1][j - 1]));
            }
        ss = std::max(ss, net.pu * (net.pu - 1) * a / (net.fu * net.fu));
        st = std::max(st, net.pu * net.pv * b / (net.fu * net.fv));
        tt = std::max(tt, net.pv * (net.pv - 1) * c / (net.fv * net.fv));
        return true;
    }
    double Value() const { return (ss + 2 * st + tt) / (8 * wmin); }
};

}  // namespace

// The bound for the cell's four diagonal halves; -1 when it cannot be had.
static double NetDeviation(const HR_Mesh* m, const HR_MeshCell* cell)
{
    const HR_NurbSrf* s = static_cast<const HR_NurbSrf*>(m->user_data);
    if (!s || s->dim != 3 || !s->cv || s->order[0] > kNetOrder || s->order[1] > kNetOrder)
        return -1.0;
    const double* P[4];
    for (int k = 0; k < 4; k++) {
        const int p = Vx(m, cell->corner[k]).point;
        if (p <= 0 || p >= m->point_count || !Finite3(m->points[p]))
            return -1.0;
        P[k] = m->points[p];
    }
    const double lo[2] = {Vx(m, cell->corner[2]).u, Vx(m, cell->corner[2]).v};
    const double hi[2] = {Vx(m, cell->corner[0]).u, Vx(m, cell->corner[0]).v};
    if (!(hi[0] > lo[0] && hi[1] > lo[1]))
        return -1.0;
    static const int tri[4][3] = {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}, {1, 3, 0}};
    double n[4][3];
    PlaneBound bound[4] = {{n[0], 0}, {n[1], 0}, {n[2], 0}, {n[3], 0}};
    int count = 0;
    for (const auto& t : tri) {
        const double *A = P[t[0]], *B = P[t[1]], *C = P[t[2]];
        double e1[3], e2[3];
        double* N = n[count];
        for (int c = 0; c < 3; c++) {
            e1[c] = B[c] - A[c];
            e2[c] = C[c] - A[c];
        }
        HR_CrossProduct(e1, e2, N, nullptr);
        const double len = std::sqrt(Dot3(N, N));
        if (!(len > 0.0) || !std::isfinite(len))
            continue;  // a collapsed corner: the other diagonal's halves stand
        for (int c = 0; c < 3; c++)
            N[c] /= len;
        bound[count++].nA = Dot3(N, A);
    }
    // Each piece's net once, measured against every plane.
    if (!ForEachPiece(s, lo, hi, [&](const PieceNet& net) {
            for (int k = 0; k < count; k++)
                if (!bound[k](net))
                    return false;
            return true;
        }))
        return -1.0;
    double dev = 0.0;
    for (int k = 0; k < count; k++)
        dev = std::max(dev, bound[k].Value());
    return dev;
}

// The net bound's terms of the patch [lo, hi] (within one span pair), in
// its own parameters, measured against the plane of its corners' diagonals;
// false when it cannot be had.
static bool PatchTerms(const HR_NurbSrf* s, int su, int sv, const double* lo, const double* hi,
                       double* term)
{
    PieceNet net;
    PieceNetOf(s, su, sv, lo[0], hi[0], lo[1], hi[1], &net);
    const double* c[4] = {net.Q[net.pu][net.pv], net.Q[0][net.pv], net.Q[0][0], net.Q[net.pu][0]};
    double P[4][3];
    for (int k = 0; k < 4; k++) {
        if (!(c[k][3] > 0.0))
            return false;
        for (int x = 0; x < 3; x++)
            P[k][x] = c[k][x] / c[k][3];
    }
    double d1[3], d2[3], n[3];
    for (int x = 0; x < 3; x++) {
        d1[x] = P[0][x] - P[2][x];
        d2[x] = P[1][x] - P[3][x];
    }
    HR_CrossProduct(d1, d2, n, nullptr);
    const double len = std::sqrt(Dot3(n, n));
    if (!(len > 0.0) || !std::isfinite(len))
        return false;
    for (double& x : n)
        x /= len;
    double A[3];
    for (int x = 0; x < 3; x++)
        A[x] = 0.25 * (P[0][x] + P[1][x] + P[2][x] + P[3][x]);
    PlaneBound b{n, Dot3(n, A)};
    if (!b(net))
        return false;
    term[0] = b.ss / b.wmin;
    term[1] = b.st / b.wmin;
    term[2] = b.tt / b.wmin;
    return true;
}

int HR_MeshChordGrid(const HR_NurbSrf* pNurbSrf, const HR_MeshInput* pInput, double max_chord,
                     int max_intervals, double** ppGrid, int32_t* count)
{
    HR_ILLEGAL_IF(!pNurbSrf || !pInput || !ppGrid || !count || !(max_chord > 0.0) ||
                  max_intervals < 1);
    const HR_NurbSrf* s = pNurbSrf;
    HR_ILLEGAL_IF(s->dim != 3 || !s->cv || s->order[0] < 2 || s->order[1] < 2 ||
                  s->order[0] > kNetOrder || s->order[1] > kNetOrder);
    ppGrid[0] = ppGrid[1] = nullptr;
    try {
        // Span breaks inside the grid's range, and the grid's own density in
        // each span (its intervals there, rounded up).
        std::vector<double> brk[2];
        std::vector<int> k[2];
        for (int d = 0; d < 2; d++) {
            const int n = pInput->grid_count[d] - 1;
            const double* g = pInput->grid[d];
            HR_ILLEGAL_IF(n < 1 || !g);
            const double t0 = g[0], t1 = g[n];
            brk[d].push_back(t0);
            const int kc = s->order[d] + s->cv_count[d] - 2;
            for (int i = 0; i < kc; i++) {
                const double t = s->knot[d][i];
                if (t > brk[d].back() && t < t1)
                    brk[d].push_back(t);
            }
            brk[d].push_back(t1);
            // Fractional grid index of t.
            auto index = [&](double t) {
                const int i = int(std::upper_bound(g, g + n + 1, t) - g) - 1;
                const int j = std::clamp(i, 0, n - 1);
                return j + (t - g[j]) / (g[j + 1] - g[j]);
            };
            for (size_t i = 0; i + 1 < brk[d].size(); i++) {
                const double share = index(brk[d][i + 1]) - index(brk[d][i]);
                k[d].push_back(std::max(1, int(std::ceil(share - 1e-6))));
            }
        }
        const size_t nu = k[0].size(), nv = k[1].size();
        // The terms of every span pair, each as the largest over its 2 x 2
        // quarters (so that its normal turns little), in the span's own
        // parameters.
        std::vector<double> term(nu * nv * 3, 0.0);
        for (size_t i = 0; i < nu; i++)
            for (size_t j = 0; j < nv; j++) {
                int su = 0, sv = 0;
                const double mid[2] = {0.5 * (brk[0][i] + brk[0][i + 1]),
                                       0.5 * (brk[1][j] + brk[1][j + 1])};
                if (HR_GetKnotSpan(s->order[0], s->cv_count[0], s->knot[0], mid[0], 1, 0, &su) !=
                        0 ||
                    HR_GetKnotSpan(s->order[1], s->cv_count[1], s->knot[1], mid[1], 1, 0, &sv) != 0)
                    return HR_ILLEGAL_INPUT;
                double* T = &term[(i * nv + j) * 3];
                for (int q = 0; q < 4; q++) {
                    const double lo[2] = {q & 1 ? mid[0] : brk[0][i], q & 2 ? mid[1] : brk[1][j]};
                    const double hi[2] = {q & 1 ? brk[0][i + 1] : mid[0],
                                          q & 2 ? brk[1][j + 1] : mid[1]};
                    double t[3];
                    if (!PatchTerms(s, su, sv, lo, hi, t))
                        continue;
                    T[0] = std::max(T[0], 4 * t[0]);
                    T[1] = std::max(T[1], 4 * t[1]);
                    T[2] = std::max(T[2], 4 * t[2]);
                }
            }
        // Steps per span that bring every span pair's cells within nine
        // tenths of the limit, with the bound (a / ku^2 + 2 b / (ku kv) +
        // c / kv^2) / 8 of a cell of ku x kv of a span pair: first with
        // the cross term split evenly and each direction given half the
        // limit, then each span's steps cut to the fewest that its span
        // pairs allow with the other direction's steps as they stand.
        const double E = 8 * 0.9 * max_chord;
        std::vector<int> least[2] = {k[0], k[1]};
        for (int d = 0; d < 2; d++)
            for (size_t i = 0; i < k[d].size(); i++) {
                double worst = 0;
                for (size_t j = 0; j < k[1 - d].size(); j++) {
                    const double* T = d == 0 ? &term[(i * nv + j) * 3] : &term[(j * nv + i) * 3];
                    worst = std::max(worst, T[2 * d] + T[1]);
                }
                const double want = std::ceil(std::sqrt(2 * worst / E));
                k[d][i] = std::max(k[d][i], int(std::min(want, double(max_intervals))));
            }
        // The fewest steps x of one span given the other direction's y
        // steps: a / x^2 + 2 b / (x y) + c / y^2 <= E.
        auto fewest = [&](double a, double b, double c, double y) {
            const double room = E - c / (y * y);
            if (!(room > 0))
                return double(max_intervals);
            // The root of room z^2 - (2 b / y) z - a = 0 in z = x.
            const double h = b / y;
            return (h + std::sqrt(h * h + room * a)) / room;
        };
        for (int pass = 0; pass < 3; pass++)
            for (int d = 0; d < 2; d++)
                for (size_t i = 0; i < k[d].size(); i++) {
                    double need = 1;
                    for (size_t j = 0; j < k[1 - d].size(); j++) {
                        const double* T =
                            d == 0 ? &term[(i * nv + j) * 3] : &term[(j * nv + i) * 3];
                        need = std::max(need, fewest(T[2 * d], T[1], T[2 - 2 * d], k[1 - d][j]));
                    }
                    const int x = int(std::min(std::ceil(need - 1e-9), double(max_intervals)));
                    k[d][i] = std::max(least[d][i], std::min(k[d][i], x));
                }
        for (int d = 0; d < 2; d++) {
            int64_t total = 0;
            for (int x : k[d])
                total += x;
            total = std::min<int64_t>(total, int64_t(max_intervals) * 4);
            double* g = static_cast<double*>(std::malloc(sizeof(double) * size_t(total + 1)));
            if (!g) {
                std::free(ppGrid[0]);
                ppGrid[0] = nullptr;
                HR_ERROR("OUT_OF_MEMORY: HR_MeshChordGrid");
                return HR_OUT_OF_MEMORY;
            }
            int n = 0;
            g[n++] = brk[d][0];
            for (size_t i = 0; i < k[d].size(); i++) {
                const double a = brk[d][i], b = brk[d][i + 1];
                for (int x = 1; x <= k[d][i] && n <= total; x++)
                    g[n++] = x == k[d][i] ? b : a + (b - a) * x / k[d][i];
            }
            g[n - 1] = brk[d].back();
            ppGrid[d] = g;
            count[d] = n;
        }
    } catch (const std::bad_alloc&) {
        std::free(ppGrid[0]);
        ppGrid[0] = nullptr;
        HR_ERROR("OUT_OF_MEMORY: HR_MeshChordGrid");
        return HR_OUT_OF_MEMORY;
    }
    return 0;
}

// The chord deviation of a cell: the control net's bound for a NURB surface
// (HR_EvMeshPoint's), else the model through the samples.
static double ChordDeviation(const HR_Mesh* m, const HR_MeshCell* cell, double (*M)[3],
                             const bool* have)
{
    if (m->evaluate == HR_EvMeshPoint) {
        const double dev = NetDeviation(m, cell);
        if (dev >= 0.0)
            return dev;
    }
    return CellDeviation(m, cell, M, have);
}

double HR_MeshCellDeviation(HR_Mesh* pMesh, HR_MeshCell* cell)
{
    if (!pMesh || !cell)
        return -1.0;
    double M[5][3];
    const bool have[4] = {false, false, false, false};
    return ChordDeviation(pMesh, cell, M, have);
}

int HR_TestMeshCellChord(void*, HR_Mesh* pMesh, HR_MeshCell* cell)
{
    HR_ILLEGAL_IF(!pMesh || !cell);
    const HR_Mesh* m = pMesh;
    double M[5][3];
    bool have[4] = {false, false, false, false};
    // On a NURB surface the net's bound stands for the side middles' sags
    // (the sides are in the cell), so only the normals and folds are
    // tested first, which need no evaluation.
    if (m->max_chord_squared < 1e299 && m->evaluate == HR_EvMeshPoint) {
        const int r = DefaultCellTest(m, cell, nullptr, nullptr, false);
        if (r != 0)
            return r;
        const double dev = NetDeviation(m, cell);
        if (dev >= 0.0)
            return dev * dev > m->max_chord_squared ? 7 : 0;
    }
    const int r = DefaultCellTest(m, cell, M, have);
    if (r != 0 || !(m->max_chord_squared < 1e299))
        return r;
    const double dev = ChordDeviation(m, cell, M, have);
    return dev * dev > m->max_chord_squared ? 7 : 0;
}

int HR_RefineMeshCell(HR_Mesh* pMesh, HR_MeshCell* cell)
{
    HR_ILLEGAL_IF(!pMesh || !cell);
    if (cell->child[0] || (cell->flags & HR_CELL_DONE))
        return 0;
    const int r = pMesh->test(pMesh->user_data, pMesh, cell);
    if (r <= 0) {
        cell->flags |= HR_CELL_DONE;
        return r < 0 ? HR_CANCEL : 0;
    }
    const int rc = HR_SplitMeshCell(pMesh, cell);
    return rc < 0 ? rc : 1;
}

// Refinement passes: the roots first, then each pass the cells created
// since the previous pass began. HR_CANCEL from a test ends them quietly.
static int Refine(HR_Mesh* m, int level_limit, int leaf_limit)
{
    auto mark = [m]() {
        m->cursor_block = m->current_block;
        m->cursor_index = m->current_block ? m->current_block->used : 0;
    };
    mark();
    int splits = 0;
    for (int i = 0; i < m->cell_count_u; i++)
        for (int j = 0; j < m->cell_count_v; j++) {
            const int r = HR_RefineMeshCell(m, &m->rows[i][j]);
            if (r == HR_CANCEL)
                return 0;
            if (r < 0)
                return r;
            splits += r;
        }
    for (int level = 2; splits > 0 && level < level_limit && m->leaf_count < leaf_limit;
         level++) {
        HR_MeshCellBlock* b = m->cursor_block;
        int i = m->cursor_index;
        HR_MeshCellBlock* end_block = m->current_block;
        const int end_index = end_block ? end_block->used : 0;
        mark();
        if (!b) {
            b = m->first_block;
            i = 0;
        }
        splits = 0;
        while (b && !(b == end_block && i >= end_index)) {
            if (i >= b->used) {
                b = b->next;
                i = 0;
                continue;
            }
            const int r = HR_RefineMeshCell(m, &b->cell[i++]);
            if (r == HR_CANCEL)
                return 0;
            if (r < 0)
                return r;
            splits += r;
        }
    }
    return 0;
}

static HR_MeshCell* LowLeaf(HR_MeshCell* c)
{
    while (c->child[0])
        c = c->child[2];
    return c;
}

// Leaves along the first column (dir 0, seam in u) or the first row
// (dir 1) are split where the cells across the seam are smaller.
static int BalanceSeam(HR_Mesh* m, int dir)
{
    const int across = dir == 0 ? 2 : 3, along = dir == 0 ? 1 : 0;
    HR_MeshCell* cell = &m->rows[0][0];
    // Each step splits a leaf or moves on; the bound guards a damaged tree.
    for (int64_t guard = 4 * int64_t(m->leaf_count) + 16; cell && guard-- > 0;) {
        HR_MeshCell* leaf = LowLeaf(cell);
        HR_MeshCell* other = leaf->neighbour[across];
        HR_MeshCell* to_split = nullptr;
        if (other && other->child[0])
            to_split = leaf;
        else if (!other && leaf->parent && leaf->parent->neighbour[across] &&
                 !leaf->parent->neighbour[across]->child[0])
            to_split = leaf->parent->neighbour[across];
        if (to_split) {
            const int rc = HR_SplitMeshCell(m, to_split);
            if (rc < 0)
                return rc;
            cell = leaf;
            continue;
        }
        HR_MeshCell* next = leaf->neighbour[along];
        if (!next && leaf->parent)
            next = leaf->parent->neighbour[along];
        if (!next)
            break;
        const HR_MeshVertex& a = Vx(m, next->corner[2]);
        const HR_MeshVertex& b = Vx(m, leaf->corner[dir == 0 ? 1 : 3]);
        if (dir == 0 ? a.v != b.v : a.u != b.u)
            break;
        cell = next;
    }
    return 0;
}

namespace {
struct GridStore {
    static int Store(HR_Mesh* m, int i, int j, const double* P, const double* N)
    {
        if (i < 0 || j < 0 || i > m->cell_count_u || j > m->cell_count_v)
            return HR_ILLEGAL_INPUT;
        HR_MeshVertex& V = m->vertices[1 + i * (m->cell_count_v + 1) + j];
        const int p = HR_AddMeshPoint(m, P);
        if (p < 0)
            return p;
        V.point = p;
        if (N[0] != 0.0 || N[1] != 0.0 || N[2] != 0.0) {
            const int n = HR_AddMeshNormal(m, N);
            if (n < 0)
                return n;
            V.normal = n;
        }
        return 0;
    }
};
}  // namespace

static bool Increasing(int n, const double* g)
{
    for (int i = 0; i < n; i++)
        if (!std::isfinite(g[i]) || (i > 0 && !(g[i] > g[i - 1])))
            return false;
    return true;
}

// A failed build: the surface stays the caller's.
static int Abandon(HR_Mesh* m, int rc)
{
    m->release = nullptr;
    HR_DestroyMesh(&m);
    if (rc == HR_OUT_OF_MEMORY)
        HR_ERROR("OUT_OF_MEMORY: HR_BuildMesh");
    return rc;
}

int HR_BuildMesh(const HR_MeshInput* pInput, HR_Mesh** ppMesh)
{
    HR_ILLEGAL_IF(!pInput || !ppMesh);
    *ppMesh = nullptr;
    const HR_MeshInput* in = pInput;
    HR_ILLEGAL_IF(in->grid_count[0] < 2 || in->grid_count[1] < 2 || !in->grid[0] ||
                  !in->grid[1] || !in->evaluate);
    HR_ILLEGAL_IF(!Increasing(in->grid_count[0], in->grid[0]) ||
                  !Increasing(in->grid_count[1], in->grid[1]));
    const double start = Seconds();
    const int level_limit = in->level_limit < 1 ? 6 : in->level_limit;
    const int leaf_limit = in->leaf_limit < 1 ? 500000 : in->leaf_limit;
    const int nu = in->grid_count[0] - 1, nv = in->grid_count[1] - 1;
    const int64_t roots = int64_t(nu) * nv, lines = int64_t(nu + 1) * (nv + 1);
    if (2 * lines + 2 > INT_MAX / 2) {
        HR_ERROR("OUT_OF_MEMORY: HR_BuildMesh");
        return HR_OUT_OF_MEMORY;
    }
    const size_t head = (sizeof(HR_Mesh) + alignof(HR_MeshCell) - 1) / alignof(HR_MeshCell) *
                        alignof(HR_MeshCell);
    const size_t table = (sizeof(HR_MeshCell*) * size_t(nu) + alignof(HR_MeshCell) - 1) /
                         alignof(HR_MeshCell) * alignof(HR_MeshCell);
    char* block = static_cast<char*>(
        std::calloc(1, head + table + sizeof(HR_MeshCell) * size_t(roots)));
    if (!block) {
        HR_ERROR("OUT_OF_MEMORY: HR_BuildMesh");
        return HR_OUT_OF_MEMORY;
    }
    HR_Mesh* m = reinterpret_cast<HR_Mesh*>(block);
    m->rows = reinterpret_cast<HR_MeshCell**>(block + head);
    HR_MeshCell* cells = reinterpret_cast<HR_MeshCell*>(block + head + table);
    for (int i = 0; i < nu; i++)
        m->rows[i] = cells + size_t(i) * nv;
    m->cell_count_u = nu;
    m->cell_count_v = nv;
    m->u_grid = static_cast<double*>(std::malloc(sizeof(double) * size_t(nu + 1)));
    m->v_grid = static_cast<double*>(std::malloc(sizeof(double) * size_t(nv + 1)));
    if (!m->u_grid || !m->v_grid)
        return Abandon(m, HR_OUT_OF_MEMORY);
    std::memcpy(m->u_grid, in->grid[0], sizeof(double) * size_t(nu + 1));
    std::memcpy(m->v_grid, in->grid[1], sizeof(double) * size_t(nv + 1));
    m->leaf_count = int32_t(roots);
    m->user_data = in->user_data;
    m->evaluate = in->evaluate;
    m->release = in->release;
    m->test = in->test ? in->test : HR_TestMeshCell;
    m->cos_angle = in->cos_angle > 0.0 && in->cos_angle < 1.0 ? in->cos_angle : -2.0;
    m->chord_ratio_squared =
        in->chord_ratio > 0.0 && in->chord_ratio < 1.0 ? in->chord_ratio * in->chord_ratio : 1.0;
    auto limit = [](double x) { return x > 0.0 && x < 1e150 ? x * x : kOff; };
    m->max_edge_squared = limit(in->max_edge_length);
    m->max_chord_squared = limit(in->max_chord);
    m->closed_u = in->bClosed[0];
    m->closed_v = in->bClosed[1];

    for (int i = 0; i < nu; i++)
        for (int j = 0; j < nv; j++) {
            if (i > 0) {
                m->rows[i][j].neighbour[2] = &m->rows[i - 1][j];
                m->rows[i - 1][j].neighbour[0] = &m->rows[i][j];
            }
            if (j > 0) {
                m->rows[i][j].neighbour[3] = &m->rows[i][j - 1];
                m->rows[i][j - 1].neighbour[1] = &m->rows[i][j];
            }
        }
    // Points and normals are reserved too, so that storing grid samples
    // cannot fail half way.
    if (Reserve(m->vertices, m->vertex_capacity, m->vertex_count, 2 * lines + 2) != 0 ||
        Reserve(m->points, m->point_capacity, m->point_count, lines + 1) != 0 ||
        Reserve(m->normals, m->normal_capacity, m->normal_count, lines + 1) != 0)
        return Abandon(m, HR_OUT_OF_MEMORY);
    auto vid = [nv](int i, int j) { return 1 + i * (nv + 1) + j; };
    for (int i = 0; i <= nu; i++)
        for (int j = 0; j <= nv; j++) {
            const int v = HR_AddMeshVertex(m, 0, 0, m->u_grid[i], m->v_grid[j]);
            if (v < 0)
                return Abandon(m, v);
            if (i < nu && j < nv)
                m->rows[i][j].corner[2] = v;
            if (i > 0 && j < nv)
                m->rows[i - 1][j].corner[3] = v;
            if (i < nu && j > 0)
                m->rows[i][j - 1].corner[1] = v;
            if (i > 0 && j > 0)
                m->rows[i - 1][j - 1].corner[0] = v;
        }
    if (in->evaluate_grid) {
        double* grid[2] = {m->u_grid, m->v_grid};
        const int rc = in->evaluate_grid(in->user_data, in->grid_count, grid, m, GridStore::Store);
        if (rc == HR_OUT_OF_MEMORY)
            return Abandon(m, rc);
    } else {
        for (int i = 0; i <= nu; i++)
            for (int j = 0; j <= nv; j++) {
                const int q = i == nu ? (j == nv ? 3 : 2) : (j == nv ? 4 : 1);
                double P[3] = {0, 0, 0}, N[3] = {0, 0, 0};
                if (in->evaluate(in->user_data, m->u_grid[i], m->v_grid[j], q, P, N) != 0)
                    continue;
                const int rc = GridStore::Store(m, i, j, P, N);
                if (rc != 0)
                    return Abandon(m, rc);
            }
    }
    // Collapsed sides share the point of their first vertex.
    for (int k = 0; k < 4; k++) {
        if (!in->bSing[k])
            continue;
        const bool along_v = k == 0 || k == 2;
        const int fixed = k == 0 ? nu : k == 1 ? nv : 0;
        const int n = along_v ? nv : nu;
        const int first = along_v ? vid(fixed, 0) : vid(0, fixed);
        for (int t = 1; t <= n; t++)
            m->vertices[along_v ? vid(fixed, t) : vid(t, fixed)].point =
                m->vertices[first].point;
        m->singular_vertex[k] = first;
    }
    if (m->closed_u > 0) {
        for (int j = 0; j < nv; j++) {
            m->rows[nu - 1][j].neighbour[0] = &m->rows[0][j];
            m->rows[0][j].neighbour[2] = &m->rows[nu - 1][j];
        }
        for (int j = 0; j <= nv; j++) {
            HR_MeshVertex &last = m->vertices[vid(nu, j)], &first = m->vertices[vid(0, j)];
            last.point = first.point;
            if (m->closed_u == 2)
                last.normal = first.normal;
        }
    }
    if (m->closed_v > 0) {
        for (int i = 0; i < nu; i++) {
            m->rows[i][nv - 1].neighbour[1] = &m->rows[i][0];
            m->rows[i][0].neighbour[3] = &m->rows[i][nv - 1];
        }
        for (int i = 0; i <= nu; i++) {
            HR_MeshVertex &last = m->vertices[vid(i, nv)], &first = m->vertices[vid(i, 0)];
            last.point = first.point;
            if (m->closed_v == 2)
                last.normal = first.normal;
        }
    }
    const int C[4] = {vid(nu, nv), vid(0, nv), vid(0, 0), vid(nu, 0)};
    for (int k = 0; k < 4; k++) {
        HR_MeshVertex &a = m->vertices[C[k]], &b = m->vertices[C[(k + 1) % 4]];
        if (a.point && b.point && a.point != b.point &&
            HR_IsSamePoint(3, m->points[a.point], m->points[b.point]))
            b.point = a.point;
    }
    const double grid_done = Seconds();
    m->stage_time[0] = in->preparation_time;
    m->stage_time[1] = grid_done - start;
    int rc = 0;
    if (level_limit > 1 && m->leaf_count < leaf_limit)
        rc = Refine(m, level_limit, leaf_limit);
    if (rc == 0 && m->closed_u > 0)
        rc = BalanceSeam(m, 0);
    if (rc == 0 && m->closed_v > 0)
        rc = BalanceSeam(m, 1);
    if (rc != 0)
        return Abandon(m, rc);
    if (in->keep)
        m->finished = 1;
    m->stage_time[2] = Seconds() - grid_done;
    m->split_count = m->leaf_count - int32_t(roots);
    *ppMesh = m;
    return 0;
}
