// MESH_BND.cpp: trimming boundaries of a surface mesh. Vertex placement in
// the quadtree, insertion of boundary polylines with their checks,
// snapping, chaining and local refinement, and the sorting stage that
// closes open outer pieces along the domain border.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "src/hr/hr_local.h"
#include "src/hr/mesh_local.h"

static const char* const hr_source = "C:\\src\\hr\\MESH_BND.C";
// Several sorting-stage functions declare a local hr_source set to this string, which hides the
// file-level name above for the rest of their bodies.
static const char* const hr_sort_source = "C:\\src\\hr\\Mesh.c";

// ----- locating cells and vertices
// ------------------------------------------------------

static bool CellHolds(const HR_Mesh* m, const HR_MeshCell* c, double u, double v)
{
    double ulo, vlo, uhi, vhi;
    MeshCellBox(m, c, &ulo, &vlo, &uhi, &vhi);
    return ulo <= u && u < uhi && vlo <= v && v < vhi;
}

// Closed box, so points on any side or corner count. Used where a cell merely has to border the
// point, for instance to reject a neighbour reached through a wrapped link on the far side of a
// closed seam.
static bool CellTouches(const HR_Mesh* m, const HR_MeshCell* c, double u, double v)
{
    double ulo, vlo, uhi, vhi;
    MeshCellBox(m, c, &ulo, &vlo, &uhi, &vhi);
    return ulo <= u && u <= uhi && vlo <= v && v <= vhi;
}

// Down to the leaf by quadrant.
static HR_MeshCell* Descend(const HR_Mesh* m, HR_MeshCell* c, double u, double v)
{
    // Quadrants are numbered 0 high u and high v, 1 low u and high v, 2 both low, 3 high u and low
    // v. A point exactly on a midline goes to the higher child, which agrees with the half-open
    // rule in CellHolds. A leaf is returned unchanged.
    while (c->child[0]) {
        double ulo, vlo, uhi, vhi;
        MeshCellBox(m, c, &ulo, &vlo, &uhi, &vhi);
        const double um = 0.5 * (ulo + uhi), vm = 0.5 * (vlo + vhi);
        c = c->child[u >= um ? (v >= vm ? 0 : 3) : (v >= vm ? 1 : 2)];
    }
    return c;
}

// Bit mask of the cell sides the point lies on: 1 u max, 2 v max, 4 u min, 8 v min, so 9 is the
// corner at u max and v min and 0 is off all sides. Bit k matches neighbour[k]. The comparisons
// are exact, so a point that is merely close to a side gets no bit.
static int SideCode(const HR_Mesh* m, const HR_MeshCell* c, double u, double v)
{
    double ulo, vlo, uhi, vhi;
    MeshCellBox(m, c, &ulo, &vlo, &uhi, &vhi);
    int s = v == vlo ? 8 : v == vhi ? 2 : 0;
    s |= u == ulo ? 4 : u == uhi ? 1 : 0;
    return s;
}

static int GridIndex(const double* g, int n, double t)
{
    const int i = int(std::upper_bound(g, g + n + 1, t) - g) - 1;
    return std::clamp(i, 0, n - 1);
}

// *cell is read as a starting hint as well as written, so the caller must set it, to null if there
// is no guess. A nearby hint saves work: the search climbs until an ancestor holds the point and
// then descends. A point outside the domain still yields a cell, because the grid index is
// clamped; success alone does not prove that the cell contains the point.
int HR_FindMeshCell(double u, double v, HR_Mesh* pMesh, HR_MeshCell** cell, int* sides)
{
    HR_ILLEGAL_IF(!pMesh || !cell);
    HR_Mesh* m = pMesh;
    if (!(std::isfinite(u) && std::isfinite(v)))
        return HR_ILLEGAL_INPUT;
    HR_MeshCell* c = *cell;
    while (c && !CellHolds(m, c, u, v))
        c = c->parent;
    if (!c)
        c = &m->rows[GridIndex(m->u_grid, m->cell_count_u, u)]
                    [GridIndex(m->v_grid, m->cell_count_v, v)];
    c = Descend(m, c, u, v);
    // On a side whose neighbour is finer, the finer cell wins.
    const int s = SideCode(m, c, u, v);
    for (int k = 0; k < 4; k++) {
        if (!(s & (1 << k)))
            continue;
        // neighbour[k] is the cell across side k. It is taken only if it has been split, and the
        // touch test guards against links that wrap round a seam to a cell with different
        // parameters.
        HR_MeshCell* nb = c->neighbour[k];
        if (nb && nb->child[0] && CellTouches(m, nb, u, v)) {
            c = Descend(m, nb, u, v);
            break;
        }
    }
    *cell = c;
    // Computed again because c may have changed to the finer neighbour, whose sides differ from
    // those behind s.
    if (sides)
        *sides = SideCode(m, c, u, v);
    return 0;
}

// Looks for a vertex with exactly these parameters, without tolerance, and returns its index, or 0
// when there is none or the lookup fails. The search covers the four corners of one leaf and then
// the extra vertices chained to it.
int HR_FindMeshVertex(HR_Mesh* pMesh, double u, double v)
{
    if (!pMesh)
        return 0;
    HR_MeshCell* c = nullptr;
    if (HR_FindMeshCell(u, v, pMesh, &c, nullptr) != 0 || !c)
        return 0;
    for (int k = 0; k < 4; k++) {
        const HR_MeshVertex& V = pMesh->vertices[c->corner[k]];
        if (V.u == u && V.v == v)
            return c->corner[k];
    }
    // The step budget ends the walk even if the next_in_cell links form a loop.
    int steps = pMesh->vertex_count;
    for (int x = c->extra; MeshVertexOk(pMesh, x) && steps-- > 0;
         x = pMesh->vertices[x].next_in_cell)
        if (pMesh->vertices[x].u == u && pMesh->vertices[x].v == v)
            return x;
    return 0;
}

int HR_AddCellVertex(HR_Mesh* pMesh, int point, int normal, double u, double v, HR_MeshCell* cell)
{
    HR_ILLEGAL_IF(!pMesh);
    // The hint is used only while it is a leaf that touches the point; a cell split since the
    // caller obtained it is dropped and the leaf is searched for from the grid.
    HR_MeshCell* c = cell && !cell->child[0] ? cell : nullptr;
    if (!c || !CellTouches(pMesh, c, u, v)) {
        c = nullptr;
        const int rc = HR_FindMeshCell(u, v, pMesh, &c, nullptr);
        if (rc != 0)
            return rc;
    }
    // The cell is settled before the vertex is created, so a failed lookup adds nothing to the
    // mesh. The new vertex then goes to the head of the cell's extra list, where HR_FindMeshVertex
    // will find it.
    const int x = HR_AddMeshVertex(pMesh, point, normal, u, v);
    if (x < 0)
        return x;
    pMesh->vertices[x].next_in_cell = c->extra;
    c->extra = x;
    return x;
}

// ----- inserting a boundary
// ------------------------------------------------------------

static void UnlinkIncoming(HR_Mesh* m, int ei, int vi)
{
    int steps = m->edge_count;
    // Walks the addresses of the links rather than the edges, so removing the first edge and
    // removing a later one are the same assignment. If ei is not in the list, nothing changes.
    for (int32_t* link = &m->vertices[vi].first_in; MeshEdgeOk(m, *link) && steps-- > 0;
         link = &m->edges[*link].next_into_end)
        if (*link == ei) {
            *link = m->edges[ei].next_into_end;
            m->edges[ei].next_into_end = 0;
            return;
        }
}

// Counterpart of UnlinkIncoming for the list of edges that leave a vertex, threaded through
// next_from_start.
static void UnlinkOutgoing(HR_Mesh* m, int ei, int vi)
{
    int steps = m->edge_count;
    for (int32_t* link = &m->vertices[vi].first_out; MeshEdgeOk(m, *link) && steps-- > 0;
         link = &m->edges[*link].next_from_start)
        if (*link == ei) {
            *link = m->edges[ei].next_from_start;
            m->edges[ei].next_from_start = 0;
            return;
        }
}

// Links boundary a's end to boundary b's start when they share the vertex
// or their parameters agree within the tolerances (a's last vertex then
// becomes b's first).
static bool Chain(HR_Mesh* m, int a, int b, double tol_u, double tol_v)
{
    HR_MeshBoundary& A = m->boundaries[a];
    HR_MeshBoundary& B = m->boundaries[b];
    if (A.vertex_count < 2 || B.vertex_count < 2)
        return false;
    const int last = A.vertices[A.vertex_count - 1], first = B.vertices[0];
    if (last != first) {
        const HR_MeshVertex &p = m->vertices[last], &q = m->vertices[first];
        if (!(std::fabs(p.u - q.u) <= tol_u && std::fabs(p.v - q.v) <= tol_v))
            return false;
        // n vertices have n - 1 edges, so the last edge sits at n - 2.
        const int e = A.edges[A.vertex_count - 2];
        // The edge must leave the old vertex's incoming list before its next_into_end is
        // overwritten; otherwise that list would continue into the edges of the other vertex.
        UnlinkIncoming(m, e, last);
        m->edges[e].end = first;
        m->edges[e].next_into_end = m->vertices[first].first_in;
        m->vertices[first].first_in = e;
        A.vertices[A.vertex_count - 1] = first;
    }
    A.next = b;
    B.previous = a;
    return true;
}

// Same bits as SideCode, but measured against the whole domain: a single bit for a side, two for a
// corner, 0 for the interior. The equality tests work because InsertBoundary has already snapped
// near-border parameters onto the exact limits.
static int BorderCode(double u, double v, double u0, double u1, double v0, double v1)
{
    if (u == u1)
        return v == v0 ? 9 : v == v1 ? 3 : 1;
    if (u == u0)
        return v == v0 ? 12 : v == v1 ? 6 : 4;
    return v == v0 ? 8 : v == v1 ? 2 : 0;
}

// Splits cells around a boundary vertex until they are about as small as
// the distance d to its nearest boundary neighbour (direction code c).
static int RefineAround(HR_Mesh* m, int vi, double d, int c)
{
    // Splitting stops once the squared shorter diagonal is at most 8 d². For a flat square of side
    // a the diagonal squared is 2a², so it stops at a <= 2d: with d = 1, side 4 gives 32 > 8 and
    // is split, side 2 gives 8 and is left alone.
    const double t = 8.0 * d * d;
    // A copy, not a reference, so the parameters stay usable even if splitting cells moves the
    // vertex array.
    const HR_MeshVertex V = m->vertices[vi];
    HR_MeshCell* cell = nullptr;
    int sides = 0;
    if (HR_FindMeshCell(V.u, V.v, m, &cell, &sides) != 0)
        return 0;
    // When the vertex lies on a side facing its nearest neighbour, refinement moves to the cell
    // across that side, because that is where the boundary runs. A null link may mean that the
    // adjacent cell is coarser, so the parent's link is tried as well.
    for (int k = 0; k < 4; k++) {
        if (!(sides & c & (1 << k)))
            continue;
        HR_MeshCell* nb = cell->neighbour[k];
        if (!nb && cell->parent)
            nb = cell->parent->neighbour[k];
        if (nb && CellTouches(m, nb, V.u, V.v)) {
            cell = Descend(m, nb, V.u, V.v);
            break;
        }
    }
    bool split = false;
    // At most five splits in one call, which limits the growth near a very short edge: the cell
    // side shrinks to 1/32 of its length at the most.
    for (int level = 0; level < 5; level++) {
        const double* P[4];
        bool ok = true;
        // Cell size is measured in space, so all four corners need a valid 3D point. Without one
        // the loop ends, keeping the splits made so far.
        for (int k = 0; k < 4; k++) {
            const int p = m->vertices[cell->corner[k]].point;
            ok = ok && p > 0 && p < m->point_count;
            P[k] = ok ? m->points[p] : nullptr;
        }
        if (!ok)
            break;
        const double dd =
            std::min(HR_DistanceSquared(3, P[0], P[2]), HR_DistanceSquared(3, P[1], P[3]));
        // The second test gives up when d is below roughly 3.5e-6 of the diagonal: such a tiny or
        // zero distance should not drive the splitting.
        if (dd <= t || t < dd * 1e-10)
            break;
        const int rc = HR_SplitMeshCell(m, cell);
        if (rc < 0)
            return rc;
        split = true;
        // After a split the old cell is an inner node, so the next round needs the child that
        // contains the vertex.
        cell = Descend(m, cell, V.u, V.v);
    }
    if (!split)
        return 0;
    // The larger cell across a side the vertex lies on is split too, so the
    // vertex does not sit on a long side of a coarse neighbour.
    sides = SideCode(m, cell, V.u, V.v);
    // Selects the sides that run parallel to the boundary's direction. Movement along u alone
    // (bits 1 and 4) makes the v sides matter, mask 10; movement along v alone gives mask 5; a
    // diagonal direction gives all four.
    const int along_u = c & 5, along_v = c & 10;
    int matters = 0;
    if (along_u && along_v)
        matters = 15;
    else if (along_u)
        matters = 10;
    else if (along_v)
        matters = 5;
    for (int k = 0; k < 4; k++) {
        // An existing link means the cell across is already of the same level, so only sides
        // without one are followed up through the parent.
        if (!(sides & matters & (1 << k)) || cell->neighbour[k] || !cell->parent)
            continue;
        HR_MeshCell* big = cell->parent->neighbour[k];
        if (big && !big->child[0] && CellTouches(m, big, V.u, V.v)) {
            const int rc = HR_SplitMeshCell(m, big);
            if (rc < 0)
                return rc;
        }
    }
    return 0;
}

// Shared body of the two public insert functions. It checks the list, snaps it to the border,
// takes or creates edges, stores the record, chains it to earlier pieces and optionally refines
// the cells. A refused vertex or edge list is reported and returns 0 with no boundary recorded, so
// a caller cannot read 0 as proof of insertion. The parameters first and last mark a run of
// vertices that follows the domain border; -1 means none.
static int InsertBoundary(HR_Mesh* pMesh, int inner, int refine, int first, int last, int vcnt,
                          const int* vi, const int* edges)
{
    HR_ILLEGAL_IF(!pMesh || !vi || vcnt < 2);
    HR_Mesh* m = pMesh;
    const double start = MeshSeconds();
    double u0, u1, v0, v1;
    if (HR_GetMeshDomain(m, 0, &u0, &u1) != 0 || HR_GetMeshDomain(m, 1, &v0, &v1) != 0)
        return HR_ILLEGAL_INPUT;
    // Tolerances scale with the domain: a u range of 0 to 100 gives about 1.49e-6.
    const double tol_u = (u1 - u0) * 1.490116119385e-8, tol_v = (v1 - v0) * 1.490116119385e-8;
    // A count from a file is never trusted: vertices outside the list are
    // refused like zero ones.
    HR_ILLEGAL_IF(vcnt > (1 << 24));
    // This upper bound check has to precede the closure test below, which already indexes the
    // vertex array with both ends of the list.
    for (int k = 0; k < vcnt; k++)
        if (vi[k] >= m->vertex_count) {
            HR_ERROR("Zero or duplicated vertices found");
            return 0;
        }
    const int a = vi[0], z = vi[vcnt - 1];
    // A closed boundary has to repeat the same vertex index at both ends. Two different vertices
    // at practically the same place would otherwise be stored as an open piece.
    if (a != z && a > 0 && z > 0 && std::fabs(m->vertices[a].u - m->vertices[z].u) <= tol_u &&
        std::fabs(m->vertices[a].v - m->vertices[z].v) <= tol_v) {
        HR_ERROR("Boundary is closed but has distinct start/end vertices");
        return 0;
    }
    // Catches equal neighbours only; a vertex that returns later in the list passes. The last
    // entry has no successor and gets its own check below.
    for (int k = 0; k + 1 < vcnt; k++)
        if (vi[k] < 1 || vi[k] == vi[k + 1]) {
            HR_ERROR("Zero or duplicated vertices found");
            return 0;
        }
    if (z < 1) {
        HR_ERROR("Zero vertex found");
        return 0;
    }
    // Moves parameters within tolerance of a limit exactly onto it, in the mesh vertices
    // themselves, because later side tests compare with ==. In a domain of 0 to 1, both -1e-9 and
    // 1e-9 become 0, while -1e-6 is an error.
    for (int k = 0; k < vcnt; k++) {
        HR_MeshVertex& V = m->vertices[vi[k]];
        double* x[2] = {&V.u, &V.v};
        const double lo[2] = {u0, v0}, hi[2] = {u1, v1}, tol[2] = {tol_u, tol_v};
        for (int d = 0; d < 2; d++) {
            const double t = *x[d];
            if (!std::isfinite(t)) {
                HR_ERROR("HR_AddMeshBoundary: boundary vertex parameter not in mesh "
                         "domain.");
                return HR_ILLEGAL_INPUT;
            }
            double snapped = t;
            if (t <= lo[d] + tol[d]) {
                if (t < lo[d] - tol[d]) {
                    HR_ERROR("HR_AddMeshBoundary: boundary vertex parameter not in mesh "
                             "domain.");
                    return HR_ILLEGAL_INPUT;
                }
                snapped = lo[d];
            } else if (t >= hi[d] - tol[d]) {
                if (t > hi[d] + tol[d]) {
                    HR_ERROR("HR_AddMeshBoundary: boundary vertex parameter not in mesh "
                             "domain.");
                    return HR_ILLEGAL_INPUT;
                }
                snapped = hi[d];
            } else {
                // Strictly inside in this direction, so there is nothing to write and the ban on
                // inner boundaries touching the border does not apply.
                continue;
            }
            *x[d] = snapped;
            if (inner) {
                HR_ERROR("HR_AddMeshBoundary: inner boundary vertex on edge of "
                         "parameter domain.");
                return HR_ILLEGAL_INPUT;
            }
        }
    }
    std::vector<int> el;
    try {
        el.resize(size_t(vcnt - 1));
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_AddMeshBoundary");
        return HR_OUT_OF_MEMORY;
    }
    // Supplied edges must follow the vertex list in order and direction, carry no face on either
    // side and belong to no other boundary. One failure refuses the whole list.
    if (edges) {
        for (int k = 0; k + 1 < vcnt; k++) {
            const int e = edges[k];
            const char* bad = nullptr;
            if (!MeshEdgeOk(m, e) || m->edges[e].start != vi[k])
                bad = "Boundary edge does not begin at correct vertex";
            else if (m->edges[e].end != vi[k + 1])
                bad = "Boundary edge does not end at correct vertex";
            else if (m->edges[e].left_face)
                bad = "Boundary edge left side attached to face";
            else if (m->edges[e].right_face)
                bad = "Boundary edge right side attached to face";
            else if (MeshEdgeBoundary(m->edges[e]))
                bad = "Boundary edge attached to a different boundary";
            if (bad) {
                HR_ERROR(bad);
                return 0;
            }
            el[k] = e;
        }
    }
    // Room for the record first, so that nothing is linked when the heap
    // runs dry.
    if (m->boundary_count < 1 || m->boundary_count >= m->boundary_capacity) {
        const int64_t want = int64_t(std::max(m->boundary_capacity, 1)) + 8;
        // A boundary index is stored in the low bits of the edge flags, so the array may not
        // outgrow what that mask can hold.
        HR_ILLEGAL_IF(want > int64_t(HR_EDGE_BOUNDARY_MASK) + 1);
        void* p = std::realloc(m->boundaries, sizeof(HR_MeshBoundary) * size_t(want));
        if (!p) {
            HR_ERROR("OUT_OF_MEMORY: HR_AddMeshBoundary");
            return HR_OUT_OF_MEMORY;
        }
        // Assigned only after success, since a failed realloc leaves the old block valid. The
        // added records are then zeroed, as realloc does not clear them.
        m->boundaries = static_cast<HR_MeshBoundary*>(p);
        const int from = std::max(m->boundary_capacity, 0);
        std::memset(static_cast<void*>(m->boundaries + from), 0,
                    sizeof(HR_MeshBoundary) * size_t(want - from));
        m->boundary_capacity = int32_t(want);
        if (m->boundary_count < 1)
            m->boundary_count = 1;
    }
    int32_t* vl = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(vcnt)));
    int32_t* ecopy = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(vcnt)));
    if (!vl || !ecopy) {
        std::free(vl);
        std::free(ecopy);
        HR_ERROR("OUT_OF_MEMORY: HR_AddMeshBoundary");
        return HR_OUT_OF_MEMORY;
    }
    // Edges are created only once the arrays exist. From here on, el holds the edge indices
    // whether they were supplied or new.
    if (!edges)
        for (int k = 0; k + 1 < vcnt; k++)
            if ((el[k] = HR_AddMeshEdge(m, vi[k], vi[k + 1])) < 0) {
                std::free(vl);
                std::free(ecopy);
                return el[k];
            }
    const int bi = m->boundary_count++;
    HR_MeshBoundary& B = m->boundaries[bi];
    std::memset(static_cast<void*>(&B), 0, sizeof B);
    B.id = bi;
    B.closed = a == z;
    B.inner = inner ? 1 : 0;
    B.vertex_count = vcnt;
    B.vertices = vl;
    B.edges = ecopy;
    for (int k = 0; k < vcnt; k++)
        vl[k] = vi[k];
    for (int k = 0; k + 1 < vcnt; k++) {
        ecopy[k] = el[k];
        HR_MeshEdge& E = m->edges[el[k]];
        // Packs the boundary index and the edge's position k into one word, clearing both fields
        // first. A position too large for its field is cut off by the mask.
        E.flags = (E.flags & ~(HR_EDGE_BOUNDARY_MASK | HR_EDGE_POSITION_MASK)) | uint32_t(bi) |
                  ((uint32_t(k) << HR_EDGE_POSITION_SHIFT) & HR_EDGE_POSITION_MASK);
        MeshEdgeAddSide(&E);
        // Edge k joins vertices k and k + 1, so a run from vertex first to vertex last covers
        // edges first to last - 1: with 1 and 3, edges 1 and 2 are marked.
        if (0 <= first && first <= k && k < last)
            E.flags |= HR_EDGE_BORDER_PORTION;
    }
    if (0 <= first && first < last && last < vcnt) {
        B.portion_first = first;
        B.portion_last = last;
    }
    if (B.closed) {
        // A closed boundary is its own successor and predecessor, so chain walks treat it as a
        // ring of one.
        B.next = B.previous = bi;
    } else {
        // Tries each earlier piece at both ends of the new one until both are linked. Two pieces
        // can close each other: if 1 runs from x to y and 2 from y to x, both calls succeed for i
        // = 1 and give a ring.
        for (int i = 1; i < bi && (!m->boundaries[bi].next || !m->boundaries[bi].previous); i++) {
            const HR_MeshBoundary& O = m->boundaries[i];
            if (O.skipped)
                continue;
            if (!m->boundaries[bi].next && !O.previous)
                Chain(m, bi, i, tol_u, tol_v);
            if (!m->boundaries[bi].previous && !m->boundaries[i].next)
                Chain(m, i, bi, tol_u, tol_v);
        }
    }
    // Taken after chaining, because Chain may have replaced the last vertex of this boundary, and
    // the end side must describe the vertex now in the list.
    HR_MeshBoundary& N = m->boundaries[bi];
    const HR_MeshVertex& F = m->vertices[N.vertices[0]];
    const HR_MeshVertex& L = m->vertices[N.vertices[vcnt - 1]];
    N.start_side = BorderCode(F.u, F.v, u0, u1, v0, v1);
    N.end_side = N.closed ? N.start_side : BorderCode(L.u, L.v, u0, u1, v0, v1);
    // A boundary vertex with the same u (even s) or the same v (odd s) as a singular vertex takes
    // over its 3D point, so that vertices on that line share one position. This comes before
    // refinement, which measures distances between those points.
    for (int k = 0; k < vcnt; k++) {
        HR_MeshVertex& V = m->vertices[N.vertices[k]];
        for (int s = 0; s < 4; s++) {
            const int sv = m->singular_vertex[s];
            if (!MeshVertexOk(m, sv))
                continue;
            const HR_MeshVertex& S = m->vertices[sv];
            if (s % 2 == 0 ? V.u == S.u : V.v == S.v)
                V.point = S.point;
        }
    }
    if (refine) {
        // A closed list repeats its first vertex at the end, so that copy is left out and
        // neighbours wrap round: with 5 entries n is 4, and vertex 0 has neighbours 3 and 1. An
        // open end uses its single neighbour for both.
        const int n = N.closed ? vcnt - 1 : vcnt;
        for (int k = 0; k < n; k++) {
            const int v = m->boundaries[bi].vertices[k];
            int prev, next;
            if (N.closed) {
                prev = m->boundaries[bi].vertices[(k + n - 1) % n];
                next = m->boundaries[bi].vertices[(k + 1) % n];
            } else {
                prev = m->boundaries[bi].vertices[k > 0 ? k - 1 : 1];
                next = m->boundaries[bi].vertices[k + 1 < vcnt ? k + 1 : vcnt - 2];
            }
            const int pv = m->vertices[v].point, pp = m->vertices[prev].point,
                      pn = m->vertices[next].point;
            // Point 0 means the vertex has no 3D position, so no distance can be taken.
            if (!pv || !pp || !pn)
                continue;
            const double dp = HR_Distance(3, m->points[pv], m->points[pp]);
            const double dn = HR_Distance(3, m->points[pv], m->points[pn]);
            if (!(dp > 0.0) && !(dn > 0.0))
                continue;
            // Picks the nearer neighbour but ignores one at distance zero, as happens when both
            // share a singular point. With dp = 0 and dn = 3 the next vertex is used; with dp = 2
            // and dn = 3 the previous one.
            const bool use_next = dn > 0.0 && (dn <= dp || !(dp > 0.0));
            const int w = use_next ? next : prev;
            const double d = use_next ? dn : dp;
            const HR_MeshVertex &A = m->vertices[v], &W = m->vertices[w];
            // Direction to that neighbour in the bit layout of SideCode, so RefineAround can mask
            // it directly with the cell sides.
            int c = W.u > A.u ? 1 : W.u < A.u ? 4 : 0;
            c |= W.v > A.v ? 2 : W.v < A.v ? 8 : 0;
            const int rc = RefineAround(m, v, d, c);
            if (rc < 0)
                return rc;
        }
    }
    m->stage_time[3] += MeshSeconds() - start;
    return 0;
}

int HR_AddMeshBoundary(HR_Mesh* pMesh, int inner, int refine, int vcnt, const int* vi,
                       const int* edges)
{
    return InsertBoundary(pMesh, inner, refine, -1, -1, vcnt, vi, edges);
}

// Adds a piece whose vertices first to last follow the domain border. It does not refine the cells
// around it.
int HR_AddBorderBoundary(HR_Mesh* pMesh, int inner, int first, int last, int vcnt, const int* vi,
                         const int* edges)
{
    return InsertBoundary(pMesh, inner, 0, first, last, vcnt, vi, edges);
}

// ----- skipping
// -----------------------------------------------------------------------------

static void RemoveBoundary(HR_Mesh* m, int bi)
{
    HR_MeshBoundary& B = m->boundaries[bi];
    if (B.skipped)
        return;
    // The record, its arrays and its chain links stay in place; HR_SkipMeshBoundary still reads
    // next from it afterwards. The flag also makes a second call harmless, so edges are not
    // unlinked twice.
    B.skipped = 1;
    for (int k = 0; k + 1 < B.vertex_count; k++) {
        const int e = B.edges[k];
        if (!MeshEdgeOk(m, e))
            continue;
        m->edges[e].flags |= HR_EDGE_REMOVED;
        UnlinkOutgoing(m, e, m->edges[e].start);
        UnlinkIncoming(m, e, m->edges[e].end);
    }
}

// Removes the whole chain that contains bi, not just that piece. It goes forward through next; if
// that does not come back to bi the chain is open, and the pieces before bi are removed through
// previous.
void HR_SkipMeshBoundary(HR_Mesh* pMesh, int bi)
{
    if (!pMesh || bi < 1 || bi >= pMesh->boundary_count)
        return;
    const char* const hr_source = hr_sort_source;
    HR_WARNING("Mesher is skipping an illegal boudnary portion.");
    HR_Mesh* m = pMesh;
    bool returned = false;
    int steps = m->boundary_count;
    for (int x = bi; x > 0 && x < m->boundary_count && steps-- > 0;) {
        RemoveBoundary(m, x);
        x = m->boundaries[x].next;
        if (x == bi) {
            returned = true;
            break;
        }
    }
    if (returned)
        return;
    steps = m->boundary_count;
    for (int x = m->boundaries[bi].previous;
         x > 0 && x < m->boundary_count && x != bi && steps-- > 0; x = m->boundaries[x].previous)
        RemoveBoundary(m, x);
}

static void SkipOuter(HR_Mesh* m)
{
    for (int i = 1; i < m->boundary_count; i++)
        if (!m->boundaries[i].inner && !m->boundaries[i].skipped)
            HR_SkipMeshBoundary(m, i);
}

// ----- walking the domain border
// --------------------------------------------------------

// Side index s (0 u max walking +v, 1 v max walking -u, 2 u min walking -v,
// 3 v min walking +u): the next leaf along the border, or null at a domain
// corner. Across a closed seam the neighbour links wrap; the next cell must
// start where this one ends.
static HR_MeshCell* NextBorderCell(const HR_Mesh* m, HR_MeshCell* c, int s)
{
    const int dir = (s + 1) % 4;
    HR_MeshCell* x = c;
    // A missing link may only mean that the next cell is coarser, so the search climbs until some
    // ancestor has a neighbour. Running out of ancestors means the domain ends here.
    while (x && !x->neighbour[dir])
        x = x->parent;
    if (!x)
        return nullptr;
    HR_MeshCell* n = x->neighbour[dir];
    // Takes the child at the entry corner on each level, which is the first leaf met on this side.
    while (n->child[0])
        n = n->child[(s + 3) % 4];
    const HR_MeshVertex& a = m->vertices[c->corner[s]];
    const HR_MeshVertex& b = m->vertices[n->corner[(s + 3) % 4]];
    if (a.u != b.u || a.v != b.v)
        return nullptr;
    return n;
}

// Turns a single side bit into its index. Corner codes and 0 give -1, so corners have to be
// resolved to one side beforehand, as the leave and arrive tables do.
static int SideIndex(int code)
{
    switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
    }
}

// Compares positions instead of indices, since different vertices may lie at the same parameters.
static bool SameUV(const HR_Mesh* m, int a, int b)
{
    return m->vertices[a].u == m->vertices[b].u && m->vertices[a].v == m->vertices[b].v;
}

// Whether border vertex b adds nothing between a and c.
static bool Redundant(const HR_Mesh* m, int a, int b, int c)
{
    const HR_MeshVertex &A = m->vertices[a], &B = m->vertices[b], &C = m->vertices[c];
    if (!A.point || !B.point || !C.point)
        return false;
    // Holds if b is less than a quarter as far from a as from c, in space, and the normals at a
    // and b differ by less than about 30 degrees (for unit normals). With ab = 1, bc = 5 passes (1
    // < 1.25) and bc = 4 does not.
    const double ab = HR_Distance(3, m->points[A.point], m->points[B.point]);
    const double bc = HR_Distance(3, m->points[B.point], m->points[C.point]);
    const double* na = m->normals[A.normal];
    const double* nb = m->normals[B.normal];
    return ab < 0.25 * bc && na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2] >= 0.8660254037844;
}

// Callers keep such a vertex even if it is redundant, because dropping it would cut off the corner
// of the domain.
static bool DomainCorner(const HR_Mesh* m, int v)
{
    const HR_MeshVertex& V = m->vertices[v];
    const double u0 = m->u_grid[0], u1 = m->u_grid[m->cell_count_u];
    const double v0 = m->v_grid[0], v1 = m->v_grid[m->cell_count_v];
    return (V.u == u0 || V.u == u1) && (V.v == v0 || V.v == v1);
}

// Closes the gap between the end of one outer piece and the start of another by walking the border
// cells from the first to the second, collecting corners, and inserting them as a new boundary;
// the insertion then chains it to both pieces. Both arguments may name the same piece. Returns 0,
// -1 if the walk cannot start or the direct link fails, or -3 if it cannot be completed.
int FinishOuterBoundary(HR_Mesh* pMesh, int end_boundary, int start_boundary)
{
    const char* const hr_source = hr_sort_source;
    HR_Mesh* m = pMesh;
    if (!m || end_boundary < 1 || end_boundary >= m->boundary_count || start_boundary < 1 ||
        start_boundary >= m->boundary_count)
        return -1;
    // These references point into the boundary array, which an insertion may reallocate, so they
    // must not be used after HR_AddBorderBoundary.
    const HR_MeshBoundary& A = m->boundaries[end_boundary];
    const HR_MeshBoundary& B = m->boundaries[start_boundary];
    if (A.vertex_count < 2 || B.vertex_count < 2)
        return -1;
    const int e = A.vertices[A.vertex_count - 1], s = B.vertices[0];
    // At a corner the piece leaves along the side that begins there and arrives along the side
    // that ends there. For code 3 (u max, v max), leave gives 2, the v max side, and arrive gives
    // 1, the u max side. Codes that are no border position map to 0 and fail in SideIndex.
    static const int leave[16] = {0, 1, 2, 2, 4, 0, 4, 0, 8, 1, 0, 0, 8, 0, 0, 0};
    static const int arrive[16] = {0, 1, 2, 1, 4, 0, 2, 0, 8, 8, 0, 0, 4, 0, 0, 0};
    const int se = SideIndex(leave[A.end_side & 15]), ss = SideIndex(arrive[B.start_side & 15]);
    HR_MeshCell *ce = nullptr, *cs = nullptr;
    if (se < 0 || HR_FindMeshCell(m->vertices[e].u, m->vertices[e].v, m, &ce, nullptr) != 0) {
        HR_ERROR("FinishOuterBoundary: Vtx and end of bnd0 is not in mesh");
        return -1;
    }
    if (ss < 0 || HR_FindMeshCell(m->vertices[s].u, m->vertices[s].v, m, &cs, nullptr) != 0) {
        HR_ERROR("FinishOuterBoundary: Vtx and start of bnd1 is not in mesh");
        return -1;
    }
    HR_MeshCell* cur = ce;
    // If e is already the exit corner of its cell, the walk starts in the next one. If it is
    // neither exit nor entry corner, it lies part-way along the side and its cell is flagged.
    if (SameUV(m, e, ce->corner[se])) {
        HR_MeshCell* n = NextBorderCell(m, ce, se);
        if (n)
            cur = n;
    } else if (!SameUV(m, e, ce->corner[(se + 3) % 4])) {
        ce->flags |= HR_CELL_CULLED;
    }
    if (!SameUV(m, s, cs->corner[ss]))
        cs->flags |= HR_CELL_CULLED;
    // Both ends on one side of one cell, in walking order, need just a straight link. If s lies
    // behind e, the walk has to go round the entire border instead.
    if (cur == cs && se == ss) {
        const HR_MeshVertex &E = m->vertices[e], &S = m->vertices[s];
        const bool before = se == 0   ? E.v < S.v
                            : se == 1 ? E.u > S.u
                            : se == 2 ? E.v > S.v
                                      : E.u < S.u;
        if (before) {
            const int two[2] = {e, s};
            return HR_AddBorderBoundary(m, 0, -1, -1, 2, two, nullptr) < 0 ? -1 : 0;
        }
    }
    std::vector<int> list{e};
    // Parallel to list: the cell that supplied each vertex, null for e. Both must be pushed and
    // popped together, or the wrong cell gets flagged.
    std::vector<HR_MeshCell*> cells{nullptr};
    int side = se, turns = 0;
    bool first_stretch = true, moved = cur != ce, first_checked = false;
    // Each step moves to a new cell or turns; the bound guards a damaged tree.
    for (int64_t guard = 4 * int64_t(m->leaf_count) + 16; guard-- > 0;) {
        // moved stops the walk from ending in its starting cell before it has gone anywhere, which
        // matters when s lies behind e in that same cell.
        if (cur == cs && side == ss && moved) {
            // A corner at the position of s is dropped, since keeping it would give an edge of
            // zero length. The size test protects e itself.
            if (list.size() >= 2 && SameUV(m, list.back(), s)) {
                list.pop_back();
                cells.pop_back();
            }
            if (list.size() >= 2 && !DomainCorner(m, list.back()) &&
                Redundant(m, list[list.size() - 2], list.back(), s)) {
                list.pop_back();
                if (cells.back())
                    cells.back()->flags |= HR_CELL_CULLED;
                cells.pop_back();
                cs->flags |= HR_CELL_CULLED;
            }
            list.push_back(s);
            const int n = int(list.size());
            // The first and last edges join the ends of existing pieces, so only the edges between
            // are marked as border. With n = 5 the run is vertices 1 to 3, edges 1 and 2; with n
            // of 2 or 3 no such run remains.
            const int rc = n > 3 ? HR_AddBorderBoundary(m, 0, 1, n - 2, n, list.data(), nullptr)
                                 : HR_AddBorderBoundary(m, 0, -1, -1, n, list.data(), nullptr);
            return rc < 0 ? -3 : 0;
        }
        const int v = cur->corner[side];
        if (!SameUV(m, v, list.back())) {
            list.push_back(v);
            cells.push_back(cur);
            // Judging the first collected corner takes its successor as well, so the test waits
            // for a third vertex and is made once.
            if (list.size() == 3 && !first_checked) {
                first_checked = true;
                if (!DomainCorner(m, list[1]) && Redundant(m, list[0], list[1], list[2])) {
                    list.erase(list.begin() + 1);
                    cells.erase(cells.begin() + 1);
                    cur->flags |= HR_CELL_CULLED;
                }
            }
        }
        moved = true;
        HR_MeshCell* n = NextBorderCell(m, cur, side);
        if (n) {
            cur = n;
            first_stretch = false;
        } else {
            // End of this side: stay in the corner cell and go on along the next side. If one cell
            // fills the domain the walk consists of turns alone; four bring it back to its first
            // side, and a fifth counts as failure.
            side = (side + 1) % 4;
            if (first_stretch && ++turns > 4) {
                HR_ERROR("Unable to add 1rst part to open outer bndry");
                return -1;
            }
        }
    }
    HR_ERROR("Unable to add 3rd part to open outer bndry");
    return -3;
}

// Makes the whole domain border one closed outer boundary, starting at the low u, low v corner.
// SortBoundarySegments uses it when only inner boundaries exist.
int HR_AddDomainBoundary(HR_Mesh* pMesh)
{
    HR_ILLEGAL_IF(!pMesh);
    HR_Mesh* m = pMesh;
    std::vector<int> list;
    HR_MeshCell* cur = &m->rows[0][0];
    while (cur->child[0])
        cur = cur->child[2];
    // Walking +u along v min collects corner 2, then +v (corner 3), -u
    // (corner 0), -v (corner 1): the start corner of every border cell.
    static const int side_of_walk[4] = {3, 0, 1, 2};
    for (int w = 0; w < 4; w++) {
        const int s = side_of_walk[w];
        // At the end of a side cur stays on the corner cell, which then contributes its next
        // corner to the following side. A domain of one cell gives corners 2, 3, 0, 1.
        for (int64_t guard = 4 * int64_t(m->leaf_count) + 16; cur && guard-- > 0;) {
            list.push_back(cur->corner[(s + 3) % 4]);
            HR_MeshCell* n = NextBorderCell(m, cur, s);
            if (!n)
                break;
            cur = n;
        }
    }
    if (list.empty())
        return 0;
    // Repeating the first index is what makes InsertBoundary treat the list as closed. The run 0
    // to n - 1 then marks all its edges as border.
    list.push_back(list[0]);
    const int n = int(list.size());
    return HR_AddBorderBoundary(m, 0, 0, n - 1, n, list.data(), nullptr);
}

// ----- sorting
// ------------------------------------------------------------------------------

namespace {
// One loose end of an outer piece on the border. kind is 0 for the start of the boundary and 1 for
// its end; rank is the place along the border from Rank.
struct OpenEnd {
    int boundary, kind, rank, vertex;
    double u, v;
};
}  // namespace

// Orders border codes in the walking direction of NextBorderCell, beginning at the u max, v max
// corner. Corners get odd ranks and open sides even ones, so a corner sorts between the two sides
// it joins.
static int Rank(int code)
{
    switch (code) {
    case 3: return 1;
    case 2: return 2;
    case 6: return 3;
    case 4: return 4;
    case 12: return 5;
    case 8: return 6;
    case 9: return 7;
    case 1: return 8;
    default: return 0;
    }
}

// False for index 0 too, so a missing link does not count as an inner neighbour.
static bool Inner(const HR_Mesh* m, int b)
{
    return b > 0 && b < m->boundary_count && m->boundaries[b].inner;
}

// Prepares the boundaries as a set: drops chains that cannot be valid, adds the domain border if
// only inner ones remain, and otherwise joins the open outer pieces along the border.
int SortBoundarySegments(HR_Mesh* pMesh)
{
    const char* const hr_source = hr_sort_source;
    if (!pMesh)
        return 0;
    HR_Mesh* m = pMesh;
    if (m->boundaries_sorted)
        return 0;
    // Set before the work starts, so a run that fails is not repeated; later calls return 0 at
    // once.
    m->boundaries_sorted = 1;
    const double start = MeshSeconds();
    const int count = m->boundary_count;
    for (int i = 1; i < count; i++) {
        const HR_MeshBoundary& B = m->boundaries[i];
        if (B.skipped)
            continue;
        bool skip;
        // An outer piece may not be chained to an inner one, and an unlinked end must lie on the
        // domain border. An inner piece needs inner neighbours on both sides, so an open inner
        // chain is dropped. Skipping takes the whole chain, so one bad link is enough.
        if (!B.inner)
            skip = Inner(m, B.previous) || (!B.previous && B.start_side == 0) || Inner(m, B.next) ||
                   (!B.next && B.end_side == 0);
        else
            skip = !(Inner(m, B.previous) && Inner(m, B.next));
        if (skip)
            HR_SkipMeshBoundary(m, i);
    }
    int ends = 0;
    for (int i = 1; i < count; i++) {
        const HR_MeshBoundary& B = m->boundaries[i];
        if (B.skipped || B.inner)
            continue;
        ends += (!B.previous && B.start_side) + (!B.next && B.end_side);
    }
    // Each end has to be paired with a start, which an odd number rules out.
    if (ends % 2) {
        HR_WARNING("Skipping outer mesh boundary with an odd number of open ends.");
        SkipOuter(m);
        ends = 0;
    }
    bool outer = false, inner = false;
    for (int i = 1; i < count; i++) {
        const HR_MeshBoundary& B = m->boundaries[i];
        if (!B.skipped)
            (B.inner ? inner : outer) = true;
    }
    // No outer boundary is left: inner ones then need the domain border around them, and with none
    // at all there is nothing to add.
    if (!outer) {
        if (inner)
            HR_AddDomainBoundary(m);
        m->stage_time[4] = MeshSeconds() - start;
        return 0;
    }
    std::vector<OpenEnd> list;
    for (int i = 1; i < count; i++) {
        const HR_MeshBoundary& B = m->boundaries[i];
        if (B.skipped || B.inner || B.vertex_count < 2)
            continue;
        if (!B.previous && B.start_side) {
            const HR_MeshVertex& V = m->vertices[B.vertices[0]];
            list.push_back({i, 0, Rank(B.start_side), B.vertices[0], V.u, V.v});
        }
        if (!B.next && B.end_side) {
            const int v = B.vertices[B.vertex_count - 1];
            const HR_MeshVertex& V = m->vertices[v];
            list.push_back({i, 1, Rank(B.end_side), v, V.u, V.v});
        }
    }
    // The list leaves out pieces with fewer than two vertices while the count above does not, so a
    // difference reveals a damaged record.
    if (int(list.size()) != ends) {
        HR_ERROR("SortBoundarySegments");
        SkipOuter(m);
        return -3;
    }
    std::sort(list.begin(), list.end(), [](const OpenEnd& x, const OpenEnd& y) {
        if (x.rank != y.rank)
            return x.rank < y.rank;
        // Within a side the order follows the walk: falling u on v max, falling v on u min, rising
        // u on v min, rising v on u max. Ends at the same corner compare equal.
        switch (x.rank) {
        case 2: return x.u > y.u;
        case 4: return x.v > y.v;
        case 6: return x.u < y.u;
        case 8: return x.v < y.v;
        default: return false;
        }
    });
    // The order is circular, so moving a leading start to the back loses nothing and lets pairs
    // begin with an end. Start 1, end 1, start 2, end 2 becomes end 1, start 2, end 2, start 1,
    // which joins 1 to 2 and 2 to 1.
    if (!list.empty() && list[0].kind == 0)
        std::rotate(list.begin(), list.begin() + 1, list.end());
    // Two ends or two starts in a row would mean pieces that cross or run in opposite senses, so
    // no consistent pairing exists and all outer boundaries are dropped.
    for (size_t k = 0; k < list.size(); k++)
        if (list[k].kind != int(k % 2 == 0 ? 1 : 0)) {
            HR_ERROR("SortBoundarySegments: open ends don't alternate");
            SkipOuter(m);
            return -4;
        }
    // The list holds indices and copied values, so it stays valid while each call adds a boundary.
    // A single open piece is paired with itself and closed round the border.
    for (size_t k = 0; k + 1 < list.size(); k += 2)
        FinishOuterBoundary(m, list[k].boundary, list[k + 1].boundary);
    m->stage_time[4] = MeshSeconds() - start;
    return 0;
}
