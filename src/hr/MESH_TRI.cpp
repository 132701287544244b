// MESH_TRI.cpp: the faces of a surface mesh. Kept leaf cells get fixed
// templates that close the T-junctions of the balanced quadtree; the
// strips between trimming boundaries and kept cells are filled triangle by
// triangle from existing vertices; finishing compacts the record and
// flipping reverses its orientation.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "src/hr/hr_local.h"
#include "src/hr/mesh_local.h"

static const char* const hr_source = "C:\\src\\hr\\mesh_tri.c";

// ----- edges and faces
// ---------------------------------------------------------------

int HR_GetOrAddMeshEdge(HR_Mesh* pMesh, int start, int end, int* reversed)
{
    HR_ILLEGAL_IF(!pMesh || !reversed);
    *reversed = 0;
    int e = HR_FindMeshEdge(pMesh, start, end);
    if (e > 0 && !(pMesh->edges[e].flags & HR_EDGE_REMOVED))
        return e;
    e = HR_FindMeshEdge(pMesh, end, start);
    if (e > 0 && !(pMesh->edges[e].flags & HR_EDGE_REMOVED)) {
        *reversed = 1;
        return e;
    }
    return HR_AddMeshEdge(pMesh, start, end);
}

// A face on the corner vertices v[0..n-1] (n 3 or 4), counter-clockwise.
static int Polygon(HR_Mesh* m, const int* v, int n)
{
    int e[4] = {0, 0, 0, 0}, r[4] = {0, 0, 0, 0};
    for (int i = 0; i < n; i++) {
        e[i] = HR_GetOrAddMeshEdge(m, v[i], v[(i + 1) % n], &r[i]);
        if (e[i] < 0)
            return e[i];
    }
    return HR_AddMeshFace(m, e[0], e[1], e[2], n == 4 ? e[3] : 0, r[0], r[1], r[2], r[3]);
}

static int Tri(HR_Mesh* m, int a, int b, int c)
{
    const int v[3] = {a, b, c};
    return Polygon(m, v, 3);
}

static int Quad(HR_Mesh* m, int a, int b, int c, int d)
{
    const int v[4] = {a, b, c, d};
    return Polygon(m, v, 4);
}

// ----- cell templates
// ------------------------------------------------------------------

// The vertex in the middle of side k of a leaf (from corner k-1 to corner
// k) when the neighbour across the side is split, else 0. Across a seam the
// neighbour's vertex lies on the far side of the domain: the vertex at this
// side's parameters is found among the cell's extra vertices or made,
// sharing the neighbour's point (and normal where the seam is periodic).
static int TemplateMidpoint(HR_Mesh* m, HR_MeshCell* cell, int k)
{
    const HR_MeshCell* nb = cell->neighbour[k];
    if (!nb || !nb->child[0])
        return 0;
    const int w = nb->child[(k + 1) % 4]->corner[(k + 2) % 4];
    const HR_MeshVertex& A = m->vertices[cell->corner[(k + 3) % 4]];
    const HR_MeshVertex& B = m->vertices[cell->corner[k]];
    const double u = 0.5 * (A.u + B.u), v = 0.5 * (A.v + B.v);
    if (!MeshVertexOk(m, w))
        return 0;
    if (m->vertices[w].u == u && m->vertices[w].v == v)
        return w;
    const int found = HR_FindMeshVertex(m, u, v);
    if (found > 0)
        return found;
    const int closed = k % 2 == 0 ? m->closed_u : m->closed_v;
    const int point = m->vertices[w].point, normal = closed == 2 ? m->vertices[w].normal : 0;
    int n = normal;
    if (n == 0) {
        double P[3], N[3] = {0, 0, 0};
        if (m->evaluate && m->evaluate(m->user_data, u, v, 1, P, N) == 0 &&
            (N[0] != 0.0 || N[1] != 0.0 || N[2] != 0.0))
            n = HR_AddMeshNormal(m, N);
        if (n < 0)
            return n;
    }
    return HR_AddCellVertex(m, point, n, u, v, cell);
}

int HR_MakeCellFaces(HR_Mesh* pMesh, HR_MeshCell* cell)
{
    HR_ILLEGAL_IF(!pMesh || !cell);
    HR_Mesh* m = pMesh;
    const int* c = cell->corner;
    int mid[4];
    int mid_cnt = 0;
    for (int k = 0; k < 4; k++) {
        if ((mid[k] = TemplateMidpoint(m, cell, k)) < 0)
            return mid[k];
        if (cell->neighbour[k] && cell->neighbour[k]->child[0])
            mid_cnt++;
    }
    auto C = [c](int k) { return c[k % 4]; };
    auto M = [&mid](int k) { return mid[k % 4]; };
    int rc = 0;
    auto keep = [&rc](int r) {
        if (r < 0 && rc == 0)
            rc = r;
    };
    for (int k = 0; k < 4; k++) {
        if (!(cell->flags & (1u << (HR_CELL_DROPPED_SHIFT + k))))
            continue;
        const int m2 = M(k + 2), m3 = M(k + 3);
        if (!m2 && !m3) {
            keep(Tri(m, C(k + 1), C(k + 2), C(k + 3)));
        } else if (m2 && !m3) {
            keep(Tri(m, C(k + 1), m2, C(k + 3)));
            keep(Tri(m, m2, C(k + 2), C(k + 3)));
        } else if (!m2) {
            keep(Tri(m, C(k + 1), C(k + 2), m3));
            keep(Tri(m, m3, C(k + 3), C(k + 1)));
        } else {
            keep(Tri(m, m2, C(k + 2), m3));
            keep(Quad(m, C(k + 1), m2, m3, C(k + 3)));
        }
        return rc;
    }
    // A count whose midpoints cannot all be found falls back to the next
    // simpler template.
    if (mid_cnt == 4) {
        if (mid[0] && mid[1] && mid[2] && mid[3]) {
            keep(Quad(m, mid[0], mid[1], mid[2], mid[3]));
            for (int k = 0; k < 4; k++)
                keep(Tri(m, M(k), C(k), M(k + 1)));
            return rc;
        }
        HR_ERROR("mid_cnt = 4 has a missing midpoint vertex");
        mid_cnt = 3;
    }
    if (mid_cnt == 3) {
        int z = -1, present = 0;
        for (int k = 0; k < 4; k++) {
            if (mid[k])
                present++;
            else if (z < 0)
                z = k;
        }
        if (present == 3) {
            keep(Tri(m, M(z + 1), M(z + 2), M(z + 3)));
            keep(Tri(m, M(z + 1), C(z + 1), M(z + 2)));
            keep(Tri(m, M(z + 2), C(z + 2), M(z + 3)));
            keep(Quad(m, M(z + 3), C(z + 3), C(z), M(z + 1)));
            return rc;
        }
        HR_ERROR("mid_cnt = 3 has a missing midpoint vertex");
        mid_cnt = 2;
    }
    if (mid_cnt == 2) {
        for (int k = 0; k < 4; k++) {
            if (!M(k))
                continue;
            if (M(k + 1)) {
                keep(Tri(m, M(k), C(k), M(k + 1)));
                keep(Tri(m, M(k + 1), C(k + 1), C(k + 2)));
                keep(Tri(m, C(k + 2), C(k + 3), M(k)));
                // Counter-clockwise like the other three.
                keep(Tri(m, M(k), M(k + 1), C(k + 2)));
                return rc;
            }
            if (k < 2 && M(k + 2)) {
                keep(Quad(m, M(k), C(k), C(k + 1), M(k + 2)));
                keep(Quad(m, M(k + 2), C(k + 2), C(k + 3), M(k)));
                return rc;
            }
        }
        HR_ERROR("mid_cnt = 2 has a missing midpoint vertex");
        mid_cnt = 1;
    }
    if (mid_cnt == 1) {
        for (int k = 0; k < 4; k++) {
            if (!M(k))
                continue;
            keep(Tri(m, M(k), C(k), C(k + 1)));
            keep(Tri(m, C(k + 1), C(k + 2), M(k)));
            keep(Tri(m, C(k + 2), C(k + 3), M(k)));
            return rc;
        }
        HR_ERROR("mid_cnt = 1 has a missing midpoint vertex");
    }
    keep(Quad(m, c[0], c[1], c[2], c[3]));
    return rc;
}

// Template faces of every kept leaf under cell, depth first in child order.
static int CellTreeFaces(HR_Mesh* m, HR_MeshCell* root)
{
    std::vector<HR_MeshCell*> stack{root};
    while (!stack.empty()) {
        HR_MeshCell* c = stack.back();
        stack.pop_back();
        if (c->child[0]) {
            for (int k = 3; k >= 0; k--)
                stack.push_back(c->child[k]);
        } else if (!(c->flags & HR_CELL_CULLED)) {
            const int rc = HR_MakeCellFaces(m, c);
            if (rc < 0)
                return rc;
        }
    }
    return 0;
}

// ----- gap filling
// ----------------------------------------------------------------------

namespace {

// The implicit line through p and q with a tolerance that takes in the
// rounding of its own equation near the line: points within it count as
// on the line.
struct TolLine {
    double a = 0, b = 0, c = 0, tol = 0;
    TolLine() = default;
    TolLine(const double* p, const double* q)
    {
        a = -(q[1] - p[1]);
        b = q[0] - p[0];
        c = -(a * p[0] + b * p[1]);
        const double ts[6] = {0.0, 1.0, 1.0 / 3.0, 2.0 / 3.0, -99.0, 100.0};
        double worst = 0.0;
        for (double t : ts) {
            const double x = p[0] + t * (q[0] - p[0]), y = p[1] + t * (q[1] - p[1]);
            worst = std::max(worst, std::fabs(F(x, y)));
        }
        tol = 1.01 * worst;
    }
    double F(double x, double y) const { return a * x + b * y + c; }
    // 1 strictly left, -1 strictly right, 0 on the line.
    int Side(const double* x) const
    {
        const double f = F(x[0], x[1]);
        return f > tol ? 1 : f < -tol ? -1 : 0;
    }
};

// The edges of a mesh in a grid of buckets over the parameter domain, so
// that the gap filler tests a new triangle only against the edges near it.
// Edges are indexed as they appear (Sync before each query); an edge lies
// in every bucket its segment passes through.
struct EdgeIndex {
    double u0 = 0, v0 = 0, du = 1, dv = 1;  // origin and bucket sizes
    int nu = 1, nv = 1;
    std::vector<std::vector<int>> bucket;
    int indexed = 1;  // edges 1 .. indexed - 1 are in
    std::vector<int> stamp;
    int query = 0;

    void Init(const HR_Mesh* m)
    {
        double ua, ub, va, vb;
        HR_GetMeshDomain(m, 0, &ua, &ub);
        HR_GetMeshDomain(m, 1, &va, &vb);
        const double wu = ub - ua, wv = vb - va;
        // About one edge per bucket, the buckets as square as the domain allows.
        const double want = std::max(1.0, double(m->edge_count));
        const double r = wu > 0 && wv > 0 ? wu / wv : 1.0;
        nu = std::clamp(int(std::sqrt(want * r)), 1, 1024);
        nv = std::clamp(int(std::sqrt(want / r)), 1, 1024);
        u0 = ua;
        v0 = va;
        du = wu > 0 ? wu / nu : 1.0;
        dv = wv > 0 ? wv / nv : 1.0;
        bucket.assign(size_t(nu) * size_t(nv), {});
        indexed = 1;
    }
    // Bucket of a coordinate, clamped to the grid (a value that is not a
    // number goes to the first).
    static int Slot(double t, double t0, double dt, int n)
    {
        const double x = std::floor((t - t0) / dt);
        return x >= 0.0 ? int(std::min(x, double(n - 1))) : 0;
    }
    int Col(double u) const { return Slot(u, u0, du, nu); }
    int Row(double v) const { return Slot(v, v0, dv, nv); }
    void Insert(const HR_Mesh* m, int e)
    {
        const HR_MeshVertex &S = m->vertices[m->edges[e].start], &T = m->vertices[m->edges[e].end];
        const int i0 = Col(std::min(S.u, T.u)), i1 = Col(std::max(S.u, T.u));
        for (int i = i0; i <= i1; i++) {
            // The part of the segment over column i, widened by a bucket's
            // rounding so that no bucket it touches is missed.
            double va = S.v, vb = T.v;
            if (i0 < i1) {
                const double ua = std::max(std::min(S.u, T.u), u0 + i * du);
                const double ub = std::min(std::max(S.u, T.u), u0 + (i + 1) * du);
                const double k = (T.v - S.v) / (T.u - S.u);
                va = S.v + k * (ua - S.u);
                vb = S.v + k * (ub - S.u);
            }
            const int j0 = Row(std::min(va, vb)), j1 = Row(std::max(va, vb));
            for (int j = std::max(0, j0 - 1); j <= std::min(nv - 1, j1 + 1); j++)
                bucket[size_t(i) * size_t(nv) + size_t(j)].push_back(e);
        }
    }
    void Sync(const HR_Mesh* m)
    {
        for (; indexed < m->edge_count; indexed++)
            Insert(m, indexed);
        if (stamp.size() < size_t(m->edge_count))
            stamp.resize(size_t(m->edge_count) + 1024, 0);
    }
    // Calls f(edge) once for each edge in the buckets over the box until f
    // returns true; whether it did.
    template <class F> bool Any(double ulo, double vlo, double uhi, double vhi, F f)
    {
        query++;
        const int i0 = Col(ulo), i1 = Col(uhi), j0 = Row(vlo), j1 = Row(vhi);
        for (int i = i0; i <= i1; i++)
            for (int j = j0; j <= j1; j++)
                for (int e : bucket[size_t(i) * size_t(nv) + size_t(j)]) {
                    if (stamp[size_t(e)] == query)
                        continue;
                    stamp[size_t(e)] = query;
                    if (f(e))
                        return true;
                }
        return false;
    }
};

struct GapFill {
    HR_Mesh* m = nullptr;
    int* marks = nullptr;
    EdgeIndex* index = nullptr;  // null: every edge is tested
    int e = 0, a = 0, b = 0;
    double A[2] = {0, 0}, B[2] = {0, 0};
    int ca = 0, cb = 0;
    TolLine base, wall_a, wall_b;
    bool has_a = false, has_b = false;
    int best = 0;
    double best_score = 2.0;
    // With a chord limit, a candidate whose triangle strays farther from
    // the surface is kept apart and taken only when no other is found.
    bool limit = false;
    int over = 0;
    double over_score = 2.0;
    bool found_any = false;
    // With a chord limit the first search keeps to the leaves that meet
    // this box about the edge (u min, v min, u max, v max): a good third
    // corner lies near the edge, and a leaf holding a long fine boundary
    // would otherwise be searched whole for every edge along it.
    bool boxed = false;
    double box[4] = {0, 0, 0, 0};

    void UV(int v, double* x) const
    {
        x[0] = m->vertices[v].u;
        x[1] = m->vertices[v].v;
    }
    bool Left(const TolLine& l, int v) const
    {
        double x[2];
        UV(v, x);
        return l.Side(x) > 0;
    }

    int Code(int v) const
    {
        if (v == a)
            return has_a ? 3 : 7;
        if (v == b)
            return has_b ? 5 : 7;
        if (v == ca || v == cb)
            return 0;
        double x[2];
        UV(v, x);
        const int not_left = base.Side(x) > 0 ? 0 : 1;
        int code = not_left;
        code |= has_a ? (wall_a.Side(x) > 0 ? 2 : 0) : (not_left ? 2 : 0);
        code |= has_b ? (wall_b.Side(x) < 0 ? 4 : 0) : (not_left ? 4 : 0);
        return code;
    }

    // Whether edge (s, t) properly crosses the segment from p to q.
    static bool Crosses(int s, int t, const double* S, const double* T, int p, int q,
                        const double* P, const double* Q)
    {
        if (s == p || s == q || t == p || t == q)
            return false;
        const TolLine pq(P, Q), st(S, T);
        return pq.Side(S) * pq.Side(T) < 0 && st.Side(P) * st.Side(Q) < 0;
    }

    bool Interferes(int c, const TolLine& lca, const TolLine& lbc, double fc) const
    {
        double C[2];
        UV(c, C);
        // Every open edge is tested, also those older than e: an older
        // boundary edge that found no face yet must not be crossed either.
        // An edge that interferes meets the triangle, so the index need only
        // give those over the triangle's box.
        const double ulo = std::min({A[0], B[0], C[0]}), uhi = std::max({A[0], B[0], C[0]});
        const double vlo = std::min({A[1], B[1], C[1]}), vhi = std::max({A[1], B[1], C[1]});
        const double mu = 1e-9 * (uhi - ulo) + 1e-300, mv = 1e-9 * (vhi - vlo) + 1e-300;
        auto test = [&](int x) {
            const HR_MeshEdge& E = m->edges[x];
            if (x == e || (E.flags & HR_EDGE_REMOVED))
                return false;
            const int s = E.start, t = E.end;
            double S[2], T[2];
            UV(s, S);
            UV(t, T);
            if (index && (std::max(S[0], T[0]) < ulo - mu || std::min(S[0], T[0]) > uhi + mu ||
                          std::max(S[1], T[1]) < vlo - mv || std::min(S[1], T[1]) > vhi + mv))
                return false;
            // No edge, open or closed, may cross the two new sides: the
            // front alone does not keep a triangle from spanning a hole
            // whose rim is already faced on its other side.
            if (Crosses(s, t, S, T, c, a, C, A) || Crosses(s, t, S, T, b, c, B, C))
                return true;
            if (MeshEdgeSides(E) > 1 || s == a || s == b || t == a || t == b)
                return false;
            if (s == c || t == c) {
                const double* o = s == c ? T : S;
                if (lca.Side(o) > 0 && lbc.Side(o) > 0)
                    return true;
                return false;
            }
            const double fs = base.F(S[0], S[1]), ft = base.F(T[0], T[1]);
            const bool s_left = fs > base.tol, t_left = ft > base.tol;
            if (!s_left && !t_left)
                return false;
            const bool s_between = s_left && fs < fc - base.tol;
            const bool t_between = t_left && ft < fc - base.tol;
            if (!s_between && !t_between)
                return false;
            const TolLine st(S, T);
            const int sc = st.Side(C), sa = st.Side(A), sb = st.Side(B);
            if (sc == 0) {
                if (sa * sb < 0 && lca.Side(S) >= 0 && lbc.Side(S) >= 0 && lca.Side(T) >= 0 &&
                    lbc.Side(T) >= 0)
                    return true;
                return false;
            }
            if (sa != -sc && sb != -sc)
                return false;
            const int as = lca.Side(S), at = lca.Side(T);
            if (as < 0 && at < 0)
                return false;
            if (as != 0 && as == at && lbc.Side(S) < 0 && lbc.Side(T) < 0)
                return false;
            return true;
        };
        if (!index) {
            for (int x = 1; x < m->edge_count; x++)
                if (test(x))
                    return true;
            return false;
        }
        return index->Any(ulo - mu, vlo - mv, uhi + mu, vhi + mv, test);
    }

    // Whether an edge from s to t can take a face on its left.
    bool SideFree(int s, int t) const
    {
        const int fwd = HR_FindMeshEdge(m, s, t);
        if (fwd > 0 && m->edges[fwd].left_face)
            return false;
        const int back = HR_FindMeshEdge(m, t, s);
        if (back > 0 && (m->edges[back].right_face || MeshEdgeBoundary(m->edges[back])))
            return false;
        return true;
    }

    void Try(int c)
    {
        if (c == a || c == b || !MeshVertexOk(m, c) || marks[c] == 0 || marks[c] == e)
            return;
        marks[c] = e;
        found_any = true;
        double C[2];
        UV(c, C);
        double score;
        if (C[0] == A[0] && C[1] == A[1]) {
            score = 3.0;
        } else if (C[0] == B[0] && C[1] == B[1]) {
            score = 4.0;
        } else {
            const double ax = A[0] - C[0], ay = A[1] - C[1], bx = B[0] - C[0], by = B[1] - C[1];
            const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
            score = la > 0.0 && lb > 0.0 ? (ax * bx + ay * by) / (la * lb) : 3.0;
        }
        if (score > best_score && (!limit || score > over_score))
            return;
        // The closing edges must have their side toward the new face free;
        // the right side of a boundary edge is never filled.
        if (!SideFree(c, a) || !SideFree(b, c))
            return;
        const TolLine lca(C, A), lbc(B, C);
        if (Interferes(c, lca, lbc, base.F(C[0], C[1])))
            return;
        if (limit && Strays(c)) {
            if (score <= over_score) {
                over_score = score;
                over = c;
            }
            return;
        }
        if (score <= best_score) {
            best_score = score;
            best = c;
        }
    }

    // Whether the surface at the parameter centre of the triangle (a, b, c)
    // or at the middle of one of its new sides (b, c) and (c, a) lies
    // farther than the chord limit from the triangle's point there (a thin
    // triangle may stand across the surface, so its plane says little).
    bool Strays(int c) const
    {
        const int pa = m->vertices[a].point, pb = m->vertices[b].point, pc = m->vertices[c].point;
        if (!pa || !pb || !pc)
            return false;
        const double* P[3] = {m->points[pa], m->points[pb], m->points[pc]};
        const HR_MeshVertex* V[3] = {&m->vertices[a], &m->vertices[b], &m->vertices[c]};
        // Weights of a, b and c at the centre and the two side middles.
        static const double w[3][3] = {
            {1.0 / 3, 1.0 / 3, 1.0 / 3}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
        for (const auto& x : w) {
            double u = 0, v = 0, X[3] = {0, 0, 0};
            for (int k = 0; k < 3; k++) {
                u += x[k] * V[k]->u;
                v += x[k] * V[k]->v;
                for (int c3 = 0; c3 < 3; c3++)
                    X[c3] += x[k] * P[k][c3];
            }
            double S[3], N[3];
            if (m->evaluate(m->user_data, u, v, 1, S, N) != 0)
                continue;
            const double dx = S[0] - X[0], dy = S[1] - X[1], dz = S[2] - X[2];
            if (dx * dx + dy * dy + dz * dz > m->max_chord_squared)
                return true;
        }
        return false;
    }

    void SearchCell(const HR_MeshCell* cell)
    {
        if (boxed) {
            const HR_MeshVertex &lo = m->vertices[cell->corner[2]], &hi = m->vertices[cell->corner[0]];
            if (hi.u < box[0] || lo.u > box[2] || hi.v < box[1] || lo.v > box[3])
                return;
        }
        int code[4];
        for (int k = 0; k < 4; k++)
            code[k] = Code(cell->corner[k]);
        if (code[0] & code[1] & code[2] & code[3])
            return;
        if (cell->child[0]) {
            if (!limit) {
                for (int k = 0; k < 4; k++)
                    SearchCell(cell->child[k]);
                return;
            }
            // Nearest child to the edge's middle first: a good corner found
            // early turns the later candidates away by their score alone,
            // before the costly test for crossing edges.
            const double mu = 0.5 * (A[0] + B[0]), mv = 0.5 * (A[1] + B[1]);
            int order[4] = {0, 1, 2, 3};
            double dist[4];
            for (int k = 0; k < 4; k++) {
                const HR_MeshCell* c = cell->child[k];
                const HR_MeshVertex &lo = m->vertices[c->corner[2]], &hi = m->vertices[c->corner[0]];
                const double du = std::max({lo.u - mu, mu - hi.u, 0.0});
                const double dv = std::max({lo.v - mv, mv - hi.v, 0.0});
                dist[k] = du * du + dv * dv;
            }
            std::sort(order, order + 4, [&](int x, int y) { return dist[x] < dist[y]; });
            for (int k : order)
                SearchCell(cell->child[k]);
            return;
        }
        for (int k = 0; k < 4; k++) {
            if (code[k] != 0)
                continue;
            const int v = cell->corner[k];
            const bool dropped = cell->flags & (1u << (HR_CELL_DROPPED_SHIFT + k));
            if (dropped && !m->vertices[v].first_out && !m->vertices[v].first_in)
                continue;
            Try(v);
        }
        int steps = m->vertex_count;
        for (int v = cell->extra; MeshVertexOk(m, v) && steps-- > 0;
             v = m->vertices[v].next_in_cell)
            if (Code(v) == 0)
                Try(v);
    }

    // Root cells with indices i0..i1, j0..j1 (inclusive), skipping those of
    // the box already searched.
    void SearchRoots(int i0, int i1, int j0, int j1, const int* done)
    {
        for (int i = i0; i <= i1; i++)
            for (int j = j0; j <= j1; j++) {
                if (done && i >= done[0] && i <= done[1] && j >= done[2] && j <= done[3])
                    continue;
                SearchCell(&m->rows[i][j]);
            }
    }
};

// Index of the grid interval holding t, clamped to the grid.
int GridIndex(const double* g, int n, double t)
{
    const int i = int(std::upper_bound(g, g + n + 1, t) - g) - 1;
    return std::clamp(i, 0, n - 1);
}

}  // namespace

// The edge at vertex v (other than skip) with at most one attached side and
// its far end strictly left of the base, maximising the cosine toward
// `toward`; 0 when there is none.
static int Wall(const GapFill& g, int v, int skip, const double* toward, int* far_end)
{
    const HR_Mesh* m = g.m;
    double V[2];
    g.UV(v, V);
    const double dx = toward[0] - V[0], dy = toward[1] - V[1];
    int best = 0;
    double best_cos = -1e300;
    for (int pass = 0; pass < 2; pass++) {
        int steps = m->edge_count;
        for (int x = pass == 0 ? m->vertices[v].first_out : m->vertices[v].first_in;
             MeshEdgeOk(m, x) && steps-- > 0;
             x = pass == 0 ? m->edges[x].next_from_start : m->edges[x].next_into_end) {
            const HR_MeshEdge& E = m->edges[x];
            if (x == skip || (E.flags & HR_EDGE_REMOVED) || MeshEdgeSides(E) > 1)
                continue;
            const int w = pass == 0 ? E.end : E.start;
            if (!g.Left(g.base, w))
                continue;
            double W[2];
            g.UV(w, W);
            const double len = std::hypot(W[0] - V[0], W[1] - V[1]);
            if (!(len > 0.0))
                continue;
            const double cs = (dx * (W[0] - V[0]) + dy * (W[1] - V[1])) / len;
            if (cs > best_cos) {
                best_cos = cs;
                best = x;
                *far_end = w;
            }
        }
    }
    return best;
}

static int FillGap(HR_Mesh* pMesh, int* marks, EdgeIndex* index, int ei, int flip);

// Whether the edge from A to B runs along a side of the domain over a
// vertex of the leaf holding its middle: the cells' own sides there cover
// it, and no triangle on it can be made (the search would try them all).
static bool SplitAlongSide(HR_Mesh* m, const double* A, const double* B)
{
    const double u0 = m->u_grid[0], u1 = m->u_grid[m->cell_count_u];
    const double v0 = m->v_grid[0], v1 = m->v_grid[m->cell_count_v];
    const bool along_u = A[1] == B[1] && (A[1] == v0 || A[1] == v1);
    const bool along_v = A[0] == B[0] && (A[0] == u0 || A[0] == u1);
    if (!along_u && !along_v)
        return false;
    HR_MeshCell* cell = nullptr;
    if (HR_FindMeshCell(0.5 * (A[0] + B[0]), 0.5 * (A[1] + B[1]), m, &cell, nullptr) != 0 || !cell)
        return false;
    const int d = along_u ? 0 : 1;
    const double lo = std::min(A[d], B[d]), hi = std::max(A[d], B[d]);
    auto inside = [&](int v) {
        const HR_MeshVertex& V = m->vertices[v];
        const double x[2] = {V.u, V.v};
        return x[1 - d] == A[1 - d] && x[d] > lo && x[d] < hi;
    };
    for (int k = 0; k < 4; k++)
        if (inside(cell->corner[k]))
            return true;
    return false;
}

// Whether the left of the edge from A to B, which runs along a side of the
// domain, lies outside the domain: nothing is there to fill, and the search
// would try every vertex near the side.
static bool OutsideDomain(const HR_Mesh* m, const double* A, const double* B)
{
    const double u0 = m->u_grid[0], u1 = m->u_grid[m->cell_count_u];
    const double v0 = m->v_grid[0], v1 = m->v_grid[m->cell_count_v];
    return (A[1] == v0 && B[1] == v0 && A[0] > B[0]) || (A[1] == v1 && B[1] == v1 && A[0] < B[0]) ||
           (A[0] == u0 && B[0] == u0 && A[1] < B[1]) || (A[0] == u1 && B[0] == u1 && A[1] > B[1]);
}

int HR_FillMeshGap(HR_Mesh* pMesh, int* marks, int ei, int flip)
{
    return FillGap(pMesh, marks, nullptr, ei, flip);
}

static int FillGap(HR_Mesh* pMesh, int* marks, EdgeIndex* index, int ei, int flip)
{
    HR_ILLEGAL_IF(!ei || flip < 0 || flip > 1);
    if (!pMesh || !marks || !MeshEdgeOk(pMesh, ei))
        return 0;
    HR_Mesh* m = pMesh;
    const HR_MeshEdge& E = m->edges[ei];
    if (E.flags & HR_EDGE_REMOVED)
        return 0;
    GapFill g{};
    g.m = m;
    g.marks = marks;
    g.index = index;
    g.limit = m->max_chord_squared < 1e299 && m->evaluate && m->user_data;
    if (index)
        index->Sync(m);
    g.e = ei;
    g.a = flip ? E.end : E.start;
    g.b = flip ? E.start : E.end;
    g.UV(g.a, g.A);
    g.UV(g.b, g.B);
    g.base = TolLine(g.A, g.B);
    if (g.limit && (OutsideDomain(m, g.A, g.B) || SplitAlongSide(m, g.A, g.B)))
        return 0;
    // Walls: the open edges at a and b that bound the gap on its two sides.
    int wa = Wall(g, g.a, ei, g.B, &g.ca);
    if (wa) {
        const HR_MeshEdge& W = m->edges[wa];
        const bool leaves = W.start == g.a;
        const bool free = leaves ? W.right_face == 0 && MeshEdgeBoundary(W) == 0 : W.left_face == 0;
        if (!free) {
            HR_ERROR("BOGUS INCOMING EDGE");
            wa = 0;
            g.ca = 0;
        }
    }
    int wb = Wall(g, g.b, ei, g.A, &g.cb);
    if (wb) {
        const HR_MeshEdge& W = m->edges[wb];
        const bool leaves = W.start == g.b;
        const bool free = leaves ? W.left_face == 0 : W.right_face == 0 && MeshEdgeBoundary(W) == 0;
        if (!free) {
            HR_ERROR("BOGUS OUTGOING EDGE");
            wb = 0;
            g.cb = 0;
        }
    }
    if (!wa)
        g.ca = 0;
    if (!wb)
        g.cb = 0;
    int c = 0;
    if (wa && wb && g.ca == g.cb) {
        c = g.ca;
    } else {
        g.has_a = wa != 0;
        g.has_b = wb != 0;
        double CA[2], CB[2];
        if (g.has_a) {
            g.UV(g.ca, CA);
            g.wall_a = TolLine(g.A, CA);
        }
        if (g.has_b) {
            g.UV(g.cb, CB);
            g.wall_b = TolLine(g.B, CB);
        }
        // Search region: the root cells around the edge, grown outward while
        // the outermost cell does not reach beyond the edge's box.
        const int nu = m->cell_count_u, nv = m->cell_count_v;
        const double ulo = std::min(g.A[0], g.B[0]), uhi = std::max(g.A[0], g.B[0]);
        const double vlo = std::min(g.A[1], g.B[1]), vhi = std::max(g.A[1], g.B[1]);
        int i0 = GridIndex(m->u_grid, nu, ulo), i1 = GridIndex(m->u_grid, nu, uhi);
        int j0 = GridIndex(m->v_grid, nv, vlo), j1 = GridIndex(m->v_grid, nv, vhi);
        while (i0 > 0 && !(m->u_grid[i0] < ulo))
            i0--;
        while (i1 < nu - 1 && !(m->u_grid[i1 + 1] > uhi))
            i1++;
        while (j0 > 0 && !(m->v_grid[j0] < vlo))
            j0--;
        while (j1 < nv - 1 && !(m->v_grid[j1 + 1] > vhi))
            j1++;
        if (g.limit) {
            const double reach = 3 * std::max(uhi - ulo, vhi - vlo);
            g.boxed = true;
            g.box[0] = ulo - reach;
            g.box[1] = vlo - reach;
            g.box[2] = uhi + reach;
            g.box[3] = vhi + reach;
            g.SearchRoots(i0, i1, j0, j1, nullptr);
            g.boxed = false;
        }
        if (!g.best)
            g.SearchRoots(i0, i1, j0, j1, nullptr);
        if (!g.best && !g.over) {
            const int gu = (j1 - j0 + 1) / 2 + 1, gv = (i1 - i0 + 1) / 2 + 1;
            const int done[4] = {i0, i1, j0, j1};
            const int k0 = std::max(0, i0 - gu), k1 = std::min(nu - 1, i1 + gu);
            const int l0 = std::max(0, j0 - gv), l1 = std::min(nv - 1, j1 + gv);
            g.SearchRoots(k0, k1, l0, l1, done);
            if (!g.best && !g.over) {
                const int done2[4] = {k0, k1, l0, l1};
                g.SearchRoots(0, nu - 1, 0, nv - 1, done2);
            }
        }
        c = g.best ? g.best : g.over;
    }
    if (!c)
        return 0;
    int r1 = 0, r2 = 0;
    int e_bc = HR_FindMeshEdge(m, g.b, c);
    if (e_bc <= 0 && (e_bc = HR_FindMeshEdge(m, c, g.b)) > 0)
        r1 = 1;
    if (e_bc <= 0 && (e_bc = HR_AddMeshEdge(m, g.b, c)) < 0)
        return e_bc;
    int e_ca = HR_FindMeshEdge(m, c, g.a);
    if (e_ca <= 0 && (e_ca = HR_FindMeshEdge(m, g.a, c)) > 0)
        r2 = 1;
    if (e_ca <= 0 && (e_ca = HR_AddMeshEdge(m, c, g.a)) < 0)
        return e_ca;
    const int f = HR_AddMeshFace(m, ei, e_bc, e_ca, 0, flip, r1, r2, 0);
    if (f <= 0)
        return f;
    // Corners whose edges all have both sides attached leave the front.
    for (int v : {g.a, g.b, c}) {
        bool closed = true;
        for (int pass = 0; pass < 2 && closed; pass++) {
            int steps = m->edge_count;
            for (int x = pass == 0 ? m->vertices[v].first_out : m->vertices[v].first_in;
                 MeshEdgeOk(m, x) && steps-- > 0;
                 x = pass == 0 ? m->edges[x].next_from_start : m->edges[x].next_into_end)
                if (MeshEdgeSides(m->edges[x]) < 2) {
                    closed = false;
                    break;
                }
        }
        if (closed)
            marks[v] = 0;
    }
    return f;
}

// ----- gap triangles within a chord limit
// ----------------------------------------------------

// The gap filler builds from the vertices it finds; where the boundary
// leaves no vertex near enough (beside a seam, where the cells stay whole)
// the best triangle it can make may stray beyond the chord limit. Such a
// triangle's sides are split at the surface point of their parameter
// middle until it keeps the limit.

// How far the chord point at weights w of face f's corners lies from the
// surface point at the same weights of their parameters, squared; -1 when
// the surface cannot be evaluated there.
static double GapStray(const HR_Mesh* m, const int* c, const double* w)
{
    double u = 0, v = 0, X[3] = {0, 0, 0};
    for (int k = 0; k < 3; k++) {
        const HR_MeshVertex& V = m->vertices[c[k]];
        u += w[k] * V.u;
        v += w[k] * V.v;
        for (int x = 0; x < 3; x++)
            X[x] += w[k] * m->points[V.point][x];
    }
    double S[3], N[3];
    if (m->evaluate(m->user_data, u, v, 1, S, N) != 0)
        return -1.0;
    return HR_DistanceSquared(3, S, X);
}

// Takes edge x out of the incoming chain of its end vertex.
static void UnlinkEdgeEnd(HR_Mesh* m, int x)
{
    HR_MeshVertex& V = m->vertices[m->edges[x].end];
    int* link = &V.first_in;
    for (int steps = m->edge_count; *link > 0 && steps-- > 0; link = &m->edges[*link].next_into_end)
        if (*link == x) {
            *link = m->edges[x].next_into_end;
            m->edges[x].next_into_end = 0;
            return;
        }
}

// Corners and sides of triangle f from side k on: c[i] starts side i.
static void TriangleFrom(const HR_Mesh* m, int f, int k, int* c, int* e, int* r)
{
    const HR_MeshFace& F = m->faces[f];
    for (int i = 0; i < 3; i++) {
        const int j = (k + i) % 3;
        e[i] = F.edge[j];
        r[i] = int((F.flags >> j) & 1u);
        c[i] = r[i] ? m->edges[e[i]].end : m->edges[e[i]].start;
    }
}

static void SetTriangle(HR_Mesh* m, int f, const int* e, const int* r)
{
    HR_MeshFace& F = m->faces[f];
    F.flags &= ~0xFu;
    for (int i = 0; i < 3; i++) {
        F.edge[i] = e[i];
        F.flags |= uint32_t(r[i]) << i;
    }
    F.edge[3] = 0;
}

// Splits inner edge x, whose two sides are triangles, at the surface point
// of its parameter middle: each side becomes two triangles. 1 when split,
// 0 when it cannot be, or a negative code.
static int SplitTriangleEdge(HR_Mesh* m, int x)
{
    const HR_MeshEdge E = m->edges[x];
    const int side[2] = {E.left_face, E.right_face};
    if (MeshEdgeBoundary(E) || (E.flags & HR_EDGE_REMOVED) || MeshEdgeSides(E) != 2 ||
        side[0] <= 0 || side[1] <= 0 || side[0] == side[1])
        return 0;
    int pos[2];
    for (int s = 0; s < 2; s++) {
        const HR_MeshFace& F = m->faces[side[s]];
        if (F.edge[3] != 0)
            return 0;
        pos[s] = F.edge[0] == x ? 0 : F.edge[1] == x ? 1 : F.edge[2] == x ? 2 : -1;
        if (pos[s] < 0 || int((F.flags >> pos[s]) & 1u) != s)
            return 0;
    }
    const HR_MeshVertex &A = m->vertices[E.start], &B = m->vertices[E.end];
    const double u = 0.5 * (A.u + B.u), v = 0.5 * (A.v + B.v);
    double S[3], N[3];
    if (m->evaluate(m->user_data, u, v, 1, S, N) != 0)
        return 0;
    const int pt = HR_AddMeshPoint(m, S);
    const int nr = pt < 0 ? pt : HR_AddMeshNormal(m, N);
    const int mid = nr < 0 ? nr : HR_AddMeshVertex(m, pt, nr, u, v);
    if (mid < 0)
        return mid;
    // x runs from its start to the middle, g from the middle to its end.
    UnlinkEdgeEnd(m, x);
    m->edges[x].end = mid;
    m->edges[x].next_into_end = m->vertices[mid].first_in;
    m->vertices[mid].first_in = x;
    const int g = HR_AddMeshEdge(m, mid, E.end);
    if (g < 0)
        return g;
    for (int s = 0; s < 2; s++) {
        // The face's corners from x on: forward (s 0) start, end, far
        // corner; backward (s 1) end, start, far corner.
        int c[3], e[3], r[3];
        TriangleFrom(m, side[s], pos[s], c, e, r);
        const int h = HR_AddMeshEdge(m, mid, c[2]);
        if (h < 0)
            return h;
        // The side that leaves the face for the new one.
        const int moving = s == 0 ? 1 : 2;
        HR_MeshEdge& Mv = m->edges[e[moving]];
        const uint32_t n = (Mv.flags & HR_EDGE_SIDES_MASK) >> HR_EDGE_SIDES_SHIFT;
        Mv.flags = (Mv.flags & ~HR_EDGE_SIDES_MASK) | ((n > 0 ? n - 1 : 0) << HR_EDGE_SIDES_SHIFT);
        int f2;
        if (s == 0) {
            // (start, middle, far) stays; (middle, end, far) is new.
            const int ke[3] = {x, h, e[2]}, kr[3] = {0, 0, r[2]};
            SetTriangle(m, side[s], ke, kr);
            m->edges[h].left_face = side[s];
            f2 = HR_AddMeshFace(m, g, e[1], h, 0, 0, r[1], 1, 0);
        } else {
            // (middle, start, far) stays; (end, middle, far) is new.
            const int ke[3] = {x, e[1], h}, kr[3] = {1, r[1], 1};
            SetTriangle(m, side[s], ke, kr);
            m->edges[h].right_face = side[s];
            f2 = HR_AddMeshFace(m, g, h, e[2], 0, 1, 0, r[2], 0);
        }
        MeshEdgeAddSide(&m->edges[h]);
        if (f2 <= 0)
            return f2 < 0 ? f2 : HR_ILLEGAL_INPUT;
    }
    return 1;
}

// Splits the sides of the triangles first..face_count - 1 that stray from
// the surface beyond the chord limit (at a side's middle, or at the centre:
// then the longest side), a few rounds over the triangles made so.
static int SplitStrayingTriangles(HR_Mesh* m, int first)
{
    static const double mid[3][3] = {{0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
    static const double centre[3] = {1.0 / 3, 1.0 / 3, 1.0 / 3};
    const double limit = m->max_chord_squared;
    for (int round = 0; round < 8; round++) {
        int splits = 0;
        const int end = m->face_count;
        for (int f = first; f < end; f++) {
            const HR_MeshFace& F = m->faces[f];
            if (F.edge[3] != 0 || !F.edge[0])
                continue;
            int c[3], e[3], r[3];
            TriangleFrom(m, f, 0, c, e, r);
            bool ok = true;
            for (int k = 0; k < 3; k++)
                ok = ok && MeshVertexOk(m, c[k]) && m->vertices[c[k]].point > 0;
            if (!ok)
                continue;
            // Sides by how far they stray, then by length.
            double stray[3], len[3];
            for (int k = 0; k < 3; k++) {
                const int cc[3] = {c[k], c[(k + 1) % 3], c[(k + 2) % 3]};
                stray[k] = GapStray(m, cc, mid[0]);
                len[k] = HR_DistanceSquared(3, m->points[m->vertices[cc[0]].point],
                                            m->points[m->vertices[cc[1]].point]);
            }
            const double at_centre = GapStray(m, c, centre);
            int order[3] = {0, 1, 2};
            std::sort(order, order + 3, [&](int i, int j) {
                const bool oi = stray[i] > limit, oj = stray[j] > limit;
                if (oi != oj)
                    return oi;
                return oi ? stray[i] > stray[j] : len[i] > len[j];
            });
            if (!(stray[order[0]] > limit) && !(at_centre > limit))
                continue;
            for (int k : order) {
                const int rc = SplitTriangleEdge(m, e[k]);
                if (rc < 0)
                    return rc;
                if (rc > 0) {
                    splits++;
                    break;
                }
            }
        }
        if (splits == 0)
            break;
    }
    return 0;
}

// ----- making the faces
// -------------------------------------------------------------------

int HR_MakeMeshFaces(HR_Mesh* pMesh)
{
    HR_ILLEGAL_IF(!pMesh);
    HR_Mesh* m = pMesh;
    if (m->faces_made)
        return 0;
    m->faces_made = 1;
    double t = MeshSeconds();
    try {
        for (int i = 0; i < m->cell_count_u; i++)
            for (int j = 0; j < m->cell_count_v; j++) {
                const int rc = CellTreeFaces(m, &m->rows[i][j]);
                if (rc < 0)
                    return rc;
            }
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_MakeMeshFaces");
        return HR_OUT_OF_MEMORY;
    }
    m->stage_time[6] = MeshSeconds() - t;
    t = MeshSeconds();
    if (m->boundary_count <= 1)
        return 0;
    std::vector<int> marks;
    EdgeIndex index;
    try {
        marks.assign(size_t(m->vertex_count), 0);
        index.Init(m);
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_MakeMeshFaces");
        return HR_OUT_OF_MEMORY;
    }
    for (int x = 1; x < m->edge_count; x++) {
        const HR_MeshEdge& E = m->edges[x];
        if (MeshEdgeSides(E) < 2 && !(E.flags & HR_EDGE_REMOVED)) {
            marks[E.start] = -1;
            marks[E.end] = -1;
        }
    }
    const int first_gap_face = m->face_count;
    // Edges made while filling are visited too: the loop reads the count
    // afresh each time.
    try {
        for (int x = 1; x < m->edge_count; x++) {
            if (x % 256 == 0 && HR_CheckCancel() > 0) {
                m->faces_made = 2;
                return HR_CANCEL;
            }
            if (m->edges[x].flags & HR_EDGE_REMOVED)
                continue;
            if (m->edges[x].left_face == 0) {
                const int rc = FillGap(m, marks.data(), &index, x, 0);
                if (rc < 0 && rc != HR_ILLEGAL_INPUT)
                    return rc;
            }
            if (m->edges[x].right_face == 0 && MeshEdgeBoundary(m->edges[x]) == 0) {
                const int rc = FillGap(m, marks.data(), &index, x, 1);
                if (rc < 0 && rc != HR_ILLEGAL_INPUT)
                    return rc;
            }
        }
        if (m->max_chord_squared < 1e299 && m->evaluate && m->user_data) {
            const int rc = SplitStrayingTriangles(m, first_gap_face);
            if (rc < 0)
                return rc;
        }
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_MakeMeshFaces");
        return HR_OUT_OF_MEMORY;
    }
    m->stage_time[7] = MeshSeconds() - t;
    return 0;
}

int HR_TriangulateMesh(HR_Mesh* pMesh)
{
    HR_ILLEGAL_IF(!pMesh);
    HR_Mesh* m = pMesh;
    if (m->triangulating)
        return 0;
    m->triangulating = 1;
    if (m->boundary_count > 1) {
        SortBoundarySegments(m);
        if (HR_CheckCancel() > 0)
            return HR_CANCEL;
        const int rc = HR_CullMesh(m);
        if (rc < 0)
            return rc;
    }
    if (HR_CheckCancel() > 0)
        return HR_CANCEL;
    return HR_MakeMeshFaces(m);
}

// ----- finishing
// ---------------------------------------------------------------------

// Moves the kept entries of a list down and renumbers them: map[i] is the
// new index of entry i, 0 when dropped.
template <class T> static void Compact(T* arr, int32_t* count, const std::vector<int>& map)
{
    for (int i = 1; i < *count; i++)
        if (map[i] > 0 && map[i] != i)
            std::memcpy(static_cast<void*>(&arr[map[i]]), &arr[i], sizeof(T));
    int n = 1;
    for (int i = 1; i < *count; i++)
        if (map[i] > 0)
            n = map[i] + 1;
    *count = n;
}

template <class T> static void Shrink(T*& arr, int32_t* cap, int32_t count)
{
    if (count < 1 || !arr)
        return;
    void* p = std::realloc(static_cast<void*>(arr), sizeof(T) * size_t(count));
    if (p) {
        arr = static_cast<T*>(p);
        *cap = count;
    }
}

static int Remap(const std::vector<int>& map, int i)
{
    return i > 0 && size_t(i) < map.size() ? map[i] : 0;
}

int HR_FinishMesh(HR_Mesh** ppMesh)
{
    if (!ppMesh || !*ppMesh)
        return -1;
    HR_Mesh* m = *ppMesh;
    if (m->finished)
        return 0;
    const int rc = HR_TriangulateMesh(m);
    if (rc < 0)
        return rc;
    m->finished = 1;
    const double t = MeshSeconds();
    if (m->release && m->user_data)
        m->release(m->user_data);
    m->user_data = nullptr;
    const int nu = m->cell_count_u, nv = m->cell_count_v;
    const int corner[4] = {m->rows[nu - 1][nv - 1].corner[0], m->rows[0][nv - 1].corner[1],
                           m->rows[0][0].corner[2], m->rows[nu - 1][0].corner[3]};
    std::vector<int> vmap, pmap, nmap;
    try {
        vmap.assign(size_t(m->vertex_count), 0);
        pmap.assign(size_t(m->point_count), 0);
        nmap.assign(size_t(m->normal_count), 0);
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_FinishMesh");
        return HR_OUT_OF_MEMORY;
    }
    for (HR_MeshCellBlock* b = m->first_block; b;) {
        HR_MeshCellBlock* next = b->next;
        std::free(b);
        b = next;
    }
    m->first_block = m->current_block = m->cursor_block = nullptr;
    m->cursor_index = 0;
    // One root cell on the domain's corners; the rows live in the record's
    // block, so the first root cell is reused in place.
    HR_MeshCell* cell = &m->rows[0][0];
    std::memset(static_cast<void*>(cell), 0, sizeof *cell);
    for (int k = 0; k < 4; k++)
        cell->corner[k] = corner[k];
    const double u0 = m->vertices[corner[2]].u, v0 = m->vertices[corner[2]].v;
    const double u1 = m->vertices[corner[0]].u, v1 = m->vertices[corner[0]].v;
    m->u_grid[0] = u0;
    m->u_grid[1] = u1;
    m->v_grid[0] = v0;
    m->v_grid[1] = v1;
    m->cell_count_u = m->cell_count_v = m->leaf_count = 1;
    for (int i = 1; i < m->boundary_count; i++) {
        HR_MeshBoundary& B = m->boundaries[i];
        if (B.skipped) {
            std::free(B.vertices);
            std::free(B.edges);
            B.vertices = B.edges = nullptr;
            B.vertex_count = 0;
        }
        std::free(B.runs);
        B.runs = nullptr;
        B.run_count = 0;
    }
    Shrink(m->boundaries, &m->boundary_capacity, m->boundary_count);
    Shrink(m->faces, &m->face_capacity, m->face_count);
    Shrink(m->edges, &m->edge_capacity, m->edge_count);

    int n = 0;
    for (int v = 1; v < m->vertex_count; v++) {
        const HR_MeshVertex& V = m->vertices[v];
        const bool corner_vertex =
            v == corner[0] || v == corner[1] || v == corner[2] || v == corner[3];
        if (V.first_out || V.first_in || corner_vertex)
            vmap[v] = ++n;
    }
    for (int k = 0; k < 4; k++)
        cell->corner[k] = Remap(vmap, cell->corner[k]);
    for (int k = 0; k < 4; k++)
        m->singular_vertex[k] = Remap(vmap, m->singular_vertex[k]);
    for (int x = 1; x < m->edge_count; x++) {
        m->edges[x].start = Remap(vmap, m->edges[x].start);
        m->edges[x].end = Remap(vmap, m->edges[x].end);
    }
    for (int i = 1; i < m->boundary_count; i++) {
        HR_MeshBoundary& B = m->boundaries[i];
        for (int k = 0; k < B.vertex_count && !B.skipped; k++)
            B.vertices[k] = Remap(vmap, B.vertices[k]);
    }
    Compact(m->vertices, &m->vertex_count, vmap);
    int np = 0, nn = 0;
    for (int v = 1; v < m->vertex_count; v++) {
        HR_MeshVertex& V = m->vertices[v];
        V.id = v;
        if (V.point > 0 && V.point < m->point_count && !pmap[V.point])
            pmap[V.point] = ++np;
        if (V.normal > 0 && V.normal < m->normal_count && !nmap[V.normal])
            nmap[V.normal] = ++nn;
    }
    for (int f = 1; f < m->face_count; f++)
        for (int k = 0; k < 4; k++) {
            const int x = m->faces[f].corner_normal[k];
            if (x > 0 && x < m->normal_count && !nmap[x])
                nmap[x] = ++nn;
        }
    // Points and normals keep their order, so the new index of a kept entry
    // is its rank among the kept ones.
    for (auto* map : {&pmap, &nmap}) {
        int r = 0;
        for (size_t i = 1; i < map->size(); i++)
            if ((*map)[i])
                (*map)[i] = ++r;
    }
    for (int v = 1; v < m->vertex_count; v++) {
        m->vertices[v].point = Remap(pmap, m->vertices[v].point);
        m->vertices[v].normal = Remap(nmap, m->vertices[v].normal);
    }
    for (int f = 1; f < m->face_count; f++)
        for (int k = 0; k < 4; k++)
            m->faces[f].corner_normal[k] = Remap(nmap, m->faces[f].corner_normal[k]);
    Compact(m->points, &m->point_count, pmap);
    Compact(m->normals, &m->normal_count, nmap);
    Shrink(m->vertices, &m->vertex_capacity, m->vertex_count);
    Shrink(m->points, &m->point_capacity, m->point_count);
    Shrink(m->normals, &m->normal_capacity, m->normal_count);
    for (int v = 1; v < m->vertex_count; v++)
        m->vertices[v].next_in_cell = v + 1 < m->vertex_count ? v + 1 : 0;
    cell->extra = m->vertex_count > 1 ? 1 : 0;
    m->stage_time[8] = MeshSeconds() - t;
    return 0;
}

// ----- flipping
// ------------------------------------------------------------------------------

int HR_FlipMesh(HR_Mesh* pMesh)
{
    HR_ILLEGAL_IF(!pMesh);
    HR_Mesh* m = pMesh;
    for (int f = 1; f < m->face_count; f++) {
        HR_MeshFace& F = m->faces[f];
        F.flags ^= HR_FACE_FLIPPED;
        const uint32_t r = F.flags & 0xFu;
        auto bit = [r](int i) { return (r >> i) & 1u; };
        if (F.edge[3] == 0) {
            std::swap(F.edge[0], F.edge[2]);
            std::swap(F.corner_normal[0], F.corner_normal[2]);
            const uint32_t nr = (bit(2) ^ 1u) | (bit(1) ^ 1u) << 1 | (bit(0) ^ 1u) << 2;
            F.flags = (F.flags & ~0xFu) | nr;
        } else {
            std::swap(F.edge[0], F.edge[3]);
            std::swap(F.edge[1], F.edge[2]);
            std::swap(F.corner_normal[1], F.corner_normal[3]);
            const uint32_t nr =
                (bit(3) ^ 1u) | (bit(2) ^ 1u) << 1 | (bit(1) ^ 1u) << 2 | (bit(0) ^ 1u) << 3;
            F.flags = (F.flags & ~0xFu) | nr;
        }
    }
    for (int n = 1; n < m->normal_count; n++)
        for (int c = 0; c < 3; c++)
            m->normals[n][c] = -m->normals[n][c];
    return 0;
}
