// MESH_CUL.cpp: culling of a surface mesh's cells against its trimming
// boundaries. Cells near boundary vertices are culled or lose corners;
// rows and columns of leaves are then matched against the crossings of
// their scan lines with the boundaries, computed from each boundary's
// monotone runs and kept in a small cache.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "src/hr/hr_local.h"
#include "src/hr/mesh_local.h"

// Decides which leaves of a mesh's cell trees stay whole, lose a corner or are culled, working
// only through flag bits on the cells. HR_CullMesh first lets MarkBoundaryCells flag the cells at
// boundary vertices, then passes the leaves of each root row and column to CullStrip. CullStrip
// lines them up by side, fetches the crossings of that line through the ScanLineCache and has
// CullRun compare cells with crossings. The marking must come first, because CullRun trims already
// culled cells off the ends of a run. Flags are only added here, so a cell survives only if every
// test leaves it alone.
static const char* const hr_source = "C:\\src\\hr\\mesh_cul.c";

// ----- monotone runs
// ---------------------------------------------------------------

static int Sign(double d)
{
    return d > 0.0 ? 1 : d < 0.0 ? -1 : 0;
}

// Splits a boundary into stretches on which the signs of both the u and v steps stay constant, and
// stores the position of the last vertex of each. The first stretch starts at position 0 and each
// later one at the end of its predecessor, so neighbours share a vertex. With u = 0, 1, 2, 1 and
// constant v the result is {2, 3}. Existing runs are kept as they are, so they must be dropped if
// the vertices change.
int HR_BuildBoundaryRuns(HR_Mesh* pMesh, int bi)
{
    HR_ILLEGAL_IF(!pMesh || bi < 1 || bi >= pMesh->boundary_count);
    HR_MeshBoundary& B = pMesh->boundaries[bi];
    if (B.runs || B.vertex_count < 2)
        return 0;
    const HR_MeshVertex* V = pMesh->vertices;
    std::vector<int> runs;
    try {
        int su = 0, sv = 0;
        for (int k = 1; k < B.vertex_count; k++) {
            const HR_MeshVertex &a = V[B.vertices[k - 1]], &b = V[B.vertices[k]];
            const int du = Sign(b.u - a.u), dv = Sign(b.v - a.v);
            if (k == 1) {
                su = du;
                sv = dv;
            } else if (du != su || dv != sv) {
                // The step into k turned, so the old run ends at the vertex before it. A zero step
                // has a sign of its own: a stretch parallel to an axis, or a repeated point, forms
                // a separate run.
                runs.push_back(k - 1);
                su = du;
                sv = dv;
            }
        }
        runs.push_back(B.vertex_count - 1);
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_BuildBoundaryRuns");
        return HR_OUT_OF_MEMORY;
    }
    B.runs = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * runs.size()));
    if (!B.runs) {
        HR_ERROR("OUT_OF_MEMORY: HR_BuildBoundaryRuns");
        return HR_OUT_OF_MEMORY;
    }
    B.run_count = int32_t(runs.size());
    const HR_MeshVertex& F = V[B.vertices[0]];
    // Run ends are enough for the box: between them both coordinates are monotone, so no inner
    // vertex can lie outside the box of the two ends.
    B.box[0] = B.box[2] = F.u;
    B.box[1] = B.box[3] = F.v;
    for (size_t r = 0; r < runs.size(); r++) {
        B.runs[r] = runs[r];
        const HR_MeshVertex& E = V[B.vertices[runs[r]]];
        B.box[0] = std::min(B.box[0], E.u);
        B.box[1] = std::min(B.box[1], E.v);
        B.box[2] = std::max(B.box[2], E.u);
        B.box[3] = std::max(B.box[3], E.v);
    }
    return 0;
}

// ----- crossings of a scan line
// ------------------------------------------------------

namespace {

// Scanned and along coordinates of vertex v for a line of direction dir
// (0 constant u, 1 constant v).
struct Axes {
    const HR_Mesh* m;
    int dir;
    double S(int v) const { return dir == 0 ? m->vertices[v].u : m->vertices[v].v; }
    double A(int v) const { return dir == 0 ? m->vertices[v].v : m->vertices[v].u; }
};

// Vertex k of boundary b in walking order (reversed for lines of constant
// u), following the chain across the ends of an open boundary; 0 when
// there is none.
int Neighbour(const HR_Mesh* m, int b, int k, int step)
{
    const HR_MeshBoundary& B = m->boundaries[b];
    const int n = B.vertex_count;
    int j = k + step;
    if (j >= 0 && j < n)
        return B.vertices[j];
    // A closed boundary is treated as repeating its first vertex at the end, so the step past
    // either end skips that copy: n - 2 before the start, 1 after the end. The same holds for the
    // joint vertex shared with the previous or next boundary below.
    if (B.closed)
        return B.vertices[j < 0 ? n - 2 : 1];
    const int o = j < 0 ? B.previous : B.next;
    if (o < 1 || o >= m->boundary_count || m->boundaries[o].vertex_count < 2)
        return 0;
    const HR_MeshBoundary& O = m->boundaries[o];
    return j < 0 ? O.vertices[O.vertex_count - 2] : O.vertices[1];
}

// Both ends belong to the portion; equal first and last positions mean there is none.
bool InPortion(const HR_MeshBoundary& B, int k)
{
    return B.portion_first < B.portion_last && k >= B.portion_first && k <= B.portion_last;
}

}  // namespace

// Classifies the crossing at vertex k from where its two neighbours p and q lie relative to the
// line, with the region on the left of the walk. Kind 1 means the region follows the crossing
// along the line, 0 that it does not, 2 that the boundary itself runs on along the line. A set bit
// says that a whole quadrant at the vertex is in the region: 1 after and above, 2 before and
// above, 4 before and below, 8 after and below, where "above" means a larger scanned coordinate.
static void VertexCrossing(const HR_Mesh* m, const Axes& ax, int b, int k, double x,
                           HR_MeshCrossingList* list, std::vector<HR_MeshCrossing>* out)
{
    const HR_MeshBoundary& B = m->boundaries[b];
    const int v = B.vertices[k];
    // Lines of constant u take the boundary backwards.
    const int step = list->direction == 0 ? -1 : 1;
    int p = Neighbour(m, b, k, -step), q = Neighbour(m, b, k, step);
    // A missing neighbour is replaced by the vertex itself, which then counts as lying on the line
    // (sign 0), and the classification goes on.
    if (!p) {
        HR_ERROR("No previous boundary point");
        p = v;
    }
    if (!q) {
        HR_ERROR("No next boundary point");
        q = v;
    }
    const double o = ax.A(v), Vs = ax.S(v);
    const double Pa = ax.A(p), Ps = ax.S(p), Qa = ax.A(q), Qs = ax.S(q);
    const int ps = Sign(Ps - x), qs = Sign(Qs - x);
    // Shoelace sum of the triangle p, q, v: not negative when the walk turns left at v or goes
    // straight. It matters only when both neighbours are on the same side of the line, where the
    // signs alone cannot tell a narrow wedge of region from its complement.
    const bool cw = (Qa - Pa) * (Qs + Ps) + (o - Qa) * (Qs + Vs) + (Vs + Ps) * (Pa - o) >= 0.0;
    int kind = 0, bits = 0;
    if (ps == 0 && qs == 0) {
        kind = 2;
        // Example: arriving from a smaller along coordinate, the walk heads forward and its left
        // is above the line, giving 1 + 2 = 3; in the other direction it is below, giving 4 + 8 =
        // 12.
        bits = Pa < o ? 3 : 12;
    } else if (ps == 0 && qs < 0) {
        kind = Pa < o ? 1 : 2;
        bits = (Pa < o ? 3 : 0) | (Qa <= o ? 8 : 0);
    } else if (ps == 0) {
        kind = Pa <= o ? 0 : 2;
        bits = (Pa <= o ? 0 : 12) | (Qa >= o ? 2 : 0);
    } else if (ps > 0 && qs == 0) {
        kind = Qa >= o ? 2 : 1;
        bits = (Qa >= o ? 0 : 12) | (Pa <= o ? 1 : 0);
    } else if (ps > 0 && qs < 0) {
        kind = 1;
        bits = (Pa <= o ? 1 : 0) | (Qa <= o ? 8 : 0);
    } else if (ps > 0) {
        kind = cw ? 0 : 1;
        bits = cw ? 0 : Pa <= o ? 13 : Qa >= o ? 14 : 12;
    } else if (qs == 0) {
        kind = Qa <= o ? 0 : 2;
        bits = (Qa <= o ? 0 : 3) | (Pa >= o ? 4 : 0);
    } else if (qs < 0) {
        kind = cw ? 0 : 1;
        bits = cw ? 0 : Pa >= o ? 4 : Qa <= o ? 8 : 0;
    } else {
        kind = 0;
        bits = (Pa >= o ? 4 : 0) | (Qa >= o ? 2 : 0);
    }
    out->push_back({o, InPortion(B, k) ? 1 : 0, kind, bits});
}

// Crossing strictly inside the segment from k to k + 1. The caller has checked that neither end
// lies on the line, so the division has a nonzero divisor. With scanned values 0 and 4, x = 1 and
// along values 10 and 18, t is 10 + 8 * 1 / 4 = 12.
static void SegmentCrossing(const HR_Mesh* m, const Axes& ax, int b, int k, double x,
                            HR_MeshCrossingList* list, std::vector<HR_MeshCrossing>* out)
{
    const HR_MeshBoundary& B = m->boundaries[b];
    int a = B.vertices[k], z = B.vertices[k + 1];
    if (list->direction == 0)
        std::swap(a, z);
    const double As = ax.S(a), Bs = ax.S(z), Aa = ax.A(a), Ba = ax.A(z);
    double t = Aa + (Ba - Aa) * (x - As) / (Bs - As);
    // Rounding must not push the point past an end of the segment, or its order among the other
    // crossings could change.
    t = std::clamp(t, std::min(Aa, Ba), std::max(Aa, Ba));
    const bool portion =
        MeshEdgeOk(m, B.edges[k]) && (m->edges[B.edges[k]].flags & HR_EDGE_BORDER_PORTION);
    int kind, bits;
    // Walking downwards through the line has the region after the crossing, upwards before it. Bit
    // 0x10 marks a crossing inside a segment; Carries refuses these whatever their other bits.
    if (As > x) {
        kind = 1;
        bits = Ba < Aa ? 0x18 : Ba > Aa ? 0x11 : 0x19;
    } else {
        kind = 0;
        bits = Ba > Aa ? 0x12 : Ba < Aa ? 0x14 : 0x16;
    }
    out->push_back({t, portion ? 1 : 0, kind, bits});
}

// Collects the crossings of every boundary not skipped, sorts them along the line and leaves one
// per coordinate in list. The list keeps its buffer between calls and grows it when needed; count
// is zero from the start, so a failed call leaves the list empty.
int HR_ScanLineCrossings(HR_Mesh* pMesh, int dir, double x, HR_MeshCrossingList* list)
{
    HR_ILLEGAL_IF(!pMesh || !list || dir < 0 || dir > 1);
    HR_Mesh* m = pMesh;
    list->x = x;
    list->direction = dir;
    list->count = 0;
    const Axes ax{m, dir};
    std::vector<HR_MeshCrossing> out;
    try {
        for (int b = 1; b < m->boundary_count; b++) {
            HR_MeshBoundary& B = m->boundaries[b];
            if (B.skipped || B.vertex_count < 2)
                continue;
            const int rc = HR_BuildBoundaryRuns(m, b);
            if (rc < 0)
                return rc;
            const double lo = dir == 0 ? B.box[0] : B.box[1], hi = dir == 0 ? B.box[2] : B.box[3];
            if (x < lo || x > hi)
                continue;
            int first = 0;
            // first must take the end of the finished run before r moves on, which the order in
            // the loop header ensures.
            for (int r = 0; r < B.run_count; first = B.runs[r], r++) {
                const int last = B.runs[r];
                if (last <= first || last >= B.vertex_count)
                    continue;
                const double s0 = ax.S(B.vertices[first]), s1 = ax.S(B.vertices[last]);
                if (x < std::min(s0, s1) || x > std::max(s0, s1))
                    continue;
                // Within a run the scanned coordinate either changes at each step or not at all,
                // so equal ends mean that every vertex of the run lies on the line, and each is
                // reported.
                if (s0 == s1) {
                    for (int k = first; k <= last; k++)
                        VertexCrossing(m, ax, b, k, x, list, &out);
                    continue;
                }
                // Strictly monotone in the scanned coordinate: bisect.
                const bool up = s1 > s0;
                int lo_k = first, hi_k = last;
                // Keeps the vertex at lo_k on the line or before it in walking direction. For
                // scanned values 0, 2, 5, 9 and x = 5 the bounds go from 0, 3 to 1, 3 and 2, 3,
                // and vertex 2 is hit exactly. Since equality moves lo_k, hi_k can lie on the line
                // only when it is still the run's last vertex.
                while (hi_k - lo_k > 1) {
                    const int mid = (lo_k + hi_k) / 2;
                    const double sm = ax.S(B.vertices[mid]);
                    if (up ? sm <= x : sm >= x)
                        lo_k = mid;
                    else
                        hi_k = mid;
                }
                const double sl = ax.S(B.vertices[lo_k]), sh = ax.S(B.vertices[hi_k]);
                if (sl == x)
                    VertexCrossing(m, ax, b, lo_k, x, list, &out);
                else if (sh == x)
                    VertexCrossing(m, ax, b, hi_k, x, list, &out);
                else
                    SegmentCrossing(m, ax, b, lo_k, x, list, &out);
            }
        }
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_ScanLineCrossings");
        return HR_OUT_OF_MEMORY;
    }
    // A vertex shared by two runs, or by two boundaries, is reported more than once at exactly the
    // same coordinate. Sorting crossings off the portion first makes the pass below keep one of
    // those when both sorts meet.
    std::sort(out.begin(), out.end(), [](const HR_MeshCrossing& p, const HR_MeshCrossing& q) {
        if (p.coordinate != q.coordinate)
            return p.coordinate < q.coordinate;
        return p.on_portion < q.on_portion;
    });
    std::vector<HR_MeshCrossing> kept;
    for (const HR_MeshCrossing& c : out)
        if (kept.empty() || kept.back().coordinate != c.coordinate)
            kept.push_back(c);
    // Turns the quadrants from along and scanned axes into u and v axes, as CullStrip expects
    // them. For constant u, "before and above" means smaller v and larger u, which is bit 8 in u
    // and v, so bits 2 and 8 change places. The mask 10 is decimal, 2 + 8.
    if (dir == 0)
        for (HR_MeshCrossing& c : kept) {
            const int b2 = c.bits & 2, b8 = c.bits & 8;
            c.bits = (c.bits & ~10) | (b2 ? 8 : 0) | (b8 ? 2 : 0);
        }
    if (int64_t(kept.size()) > list->capacity) {
        // Rounds up to a multiple of 32, so 33 crossings get room for 64. If realloc fails, the
        // old buffer still belongs to the list.
        const size_t cap = (kept.size() + 31) / 32 * 32;
        void* p = std::realloc(list->crossings, sizeof(HR_MeshCrossing) * cap);
        if (!p) {
            HR_ERROR("OUT_OF_MEMORY: HR_ScanLineCrossings");
            return HR_OUT_OF_MEMORY;
        }
        list->crossings = static_cast<HR_MeshCrossing*>(p);
        list->capacity = int32_t(cap);
    }
    if (!kept.empty())
        std::memcpy(list->crossings, kept.data(), sizeof(HR_MeshCrossing) * kept.size());
    list->count = int32_t(kept.size());
    return 0;
}

// ----- the scan-line cache
// -------------------------------------------------------------

namespace {
struct CacheEntry {
    double x = 0;
    int direction = 0;
    bool in_use = false;
    HR_MeshCrossingList list = {};
};
// Eight most recently useful scan lines of one mesh. Each entry owns its crossings buffer, and
// entries are moved by plain copying, so each buffer must end up in exactly one entry or the
// destructor would free it twice.
struct ScanLineCache {
    HR_Mesh* m;
    CacheEntry e[8];
    ~ScanLineCache()
    {
        for (CacheEntry& c : e)
            std::free(c.list.crossings);
    }
};
}  // namespace

// Returns the crossings of a line, computing them on a miss, or null when that fails. The pointer
// refers to a cache slot, so it holds only until the next call, which may shift or refill the
// slots.
static const HR_MeshCrossingList* GetScanLine(ScanLineCache* cache, int dir, double x)
{
    CacheEntry* e = cache->e;
    for (int i = 0; i < 8; i++) {
        if (!e[i].in_use || e[i].direction != dir || e[i].x != x)
            continue;
        // A hit in the front half stays where it is, which saves the shifting; one in the back
        // half moves to the front, away from slot 7, the one that is refilled when all are in use.
        if (i < 4)
            return &e[i].list;
        CacheEntry hit = e[i];
        for (int j = i; j > 0; j--)
            e[j] = e[j - 1];
        e[0] = hit;
        return &e[0].list;
    }
    int slot = 7;
    for (int i = 0; i < 8; i++)
        if (!e[i].in_use) {
            slot = i;
            break;
        }
    if (HR_ScanLineCrossings(cache->m, dir, x, &e[slot].list) != 0)
        return nullptr;
    e[slot].x = x;
    e[slot].direction = dir;
    e[slot].in_use = true;
    return &e[slot].list;
}

// ----- cells at boundary vertices
// ---------------------------------------------------------

static bool Corner(const HR_Mesh* m, const HR_MeshCell* c, int k, double u, double v)
{
    const HR_MeshVertex& V = m->vertices[c->corner[k]];
    return V.u == u && V.v == v;
}

// A leaf with one dropped corner can still become a triangle on the other three; with two gone no
// face is left, so the cell is culled.
static void TestCorners(HR_MeshCell* c)
{
    int n = 0;
    for (int k = 0; k < 4; k++)
        n += (c->flags >> (HR_CELL_DROPPED_SHIFT + k)) & 1u;
    if (n >= 2)
        c->flags |= HR_CELL_CULLED;
}

static void DropCorner(HR_MeshCell* c, int k)
{
    c->flags |= 1u << (HR_CELL_DROPPED_SHIFT + k);
    TestCorners(c);
}

// The cell across side k at the same level or, failing that, the larger
// one across the nearest ancestor's side k that still touches (u, v).
static HR_MeshCell* Across(const HR_Mesh* m, HR_MeshCell* c, int k, double u, double v)
{
    // Sides are numbered 0 at high u, 1 at high v, 2 at low u and 3 at low v; side k runs from
    // corner k - 1 to corner k. The climb stops as soon as the point is off the ancestor's side k.
    for (HR_MeshCell* x = c; x; x = x->parent) {
        double ulo, vlo, uhi, vhi;
        MeshCellBox(m, x, &ulo, &vlo, &uhi, &vhi);
        const bool on = k == 0 ? u == uhi : k == 1 ? v == vhi : k == 2 ? u == ulo : v == vlo;
        if (!on)
            return nullptr;
        if (x->neighbour[k])
            return x->neighbour[k];
    }
    return nullptr;
}

// Drops corner k of the leaf of c that has (u, v) as its corner k.
static HR_MeshCell* DropAt(const HR_Mesh* m, HR_MeshCell* c, int k, double u, double v)
{
    if (!c)
        return nullptr;
    // Child k shares corner k with its parent, so the descent stays on the point. A larger cell
    // that has the point only along a side fails the corner test and is left alone.
    while (c->child[0] && Corner(m, c, k, u, v))
        c = c->child[k];
    if (c->child[0] || !Corner(m, c, k, u, v))
        return nullptr;
    DropCorner(c, k);
    return c;
}

// Carries the effect of a boundary vertex at side k over to the other side of it. A leaf of the
// same size is culled; of a split neighbour the leaves on the shared side lose both corners there
// and so are culled; a larger leaf loses just the corner that c touches.
static void AffectSide(const HR_Mesh* m, HR_MeshCell* c, int k)
{
    HR_MeshCell* nb = c->neighbour[k];
    if (nb) {
        if (!nb->child[0]) {
            nb->flags |= HR_CELL_CULLED;
            return;
        }
        for (int j : {(k + 1) % 4, (k + 2) % 4}) {
            HR_MeshCell* ch = nb->child[j];
            if (ch->child[0])
                continue;
            // The two corners of the child on the shared side.
            const int a = j == (k + 1) % 4 ? (k + 1) % 4 : (k + 2) % 4;
            ch->flags |= 1u << (HR_CELL_DROPPED_SHIFT + a);
            ch->flags |=
                1u << (HR_CELL_DROPPED_SHIFT + (j == (k + 1) % 4 ? (k + 2) % 4 : (k + 1) % 4));
            TestCorners(ch);
        }
        return;
    }
    if (!c->parent)
        return;
    HR_MeshCell* big = c->parent->neighbour[k];
    if (!big || big->child[0])
        return;
    // For k = 0, child 0 is the upper right one and its outer corner is the upper left corner, 1,
    // of the larger cell; child 3 below it touches corner 2.
    if (c->parent->child[k] == c)
        DropCorner(big, (k + 1) % 4);
    else if (c->parent->child[(k + 3) % 4] == c)
        DropCorner(big, (k + 2) % 4);
    (void)m;
}

// Drops the point at corner q from the up to four leaves that have it as a corner. Sides q and q +
// 1 meet there; the cells across them hold it as corner q + 1 and q + 3, and the diagonal one as q
// + 2. The diagonal leaf is reached through whichever of the two gives a way.
static void AffectCorner(const HR_Mesh* m, HR_MeshCell* c, int q)
{
    const HR_MeshVertex& P = m->vertices[c->corner[q]];
    const double u = P.u, v = P.v;
    DropCorner(c, q);
    HR_MeshCell* a = DropAt(m, Across(m, c, q, u, v), (q + 1) % 4, u, v);
    HR_MeshCell* b = DropAt(m, Across(m, c, (q + 1) % 4, u, v), (q + 3) % 4, u, v);
    HR_MeshCell* d = nullptr;
    if (a)
        d = DropAt(m, Across(m, a, (q + 1) % 4, u, v), (q + 2) % 4, u, v);
    if (!d && b)
        DropAt(m, Across(m, b, q, u, v), (q + 2) % 4, u, v);
}

// Side codes are bits, 1, 2, 4 and 8 for sides 0 to 3. Two adjacent bits name a corner: 3 is high
// u with high v, corner 0. Other sums give -1 in both functions.
static int SideIndexOf(int code)
{
    return code == 1 ? 0 : code == 2 ? 1 : code == 4 ? 2 : code == 8 ? 3 : -1;
}

static int CornerOf(int code)
{
    return code == 3 ? 0 : code == 6 ? 1 : code == 12 ? 2 : code == 9 ? 3 : -1;
}

static void MarkBoundaryCells(HR_Mesh* m)
{
    for (int b = 1; b < m->boundary_count; b++) {
        const HR_MeshBoundary& B = m->boundaries[b];
        if (B.skipped)
            continue;
        for (int k = 0; k < B.vertex_count; k++) {
            if (InPortion(B, k))
                continue;
            const HR_MeshVertex& V = m->vertices[B.vertices[k]];
            HR_MeshCell* c = nullptr;
            int sides = 0;
            if (HR_FindMeshCell(V.u, V.v, m, &c, &sides) != 0 || !c)
                continue;
            // A vertex inside a leaf culls it, and also affects what lies beyond a side or corner
            // when it is within a quarter of the cell's size from it. In a cell from 0 to 8, u of
            // 6 or more is near the high side and 2 or less near the low one.
            if (sides == 0) {
                c->flags |= HR_CELL_CULLED;
                double ulo, vlo, uhi, vhi;
                MeshCellBox(m, c, &ulo, &vlo, &uhi, &vhi);
                int near = 0;
                if (V.u >= 0.25 * ulo + 0.75 * uhi)
                    near |= 1;
                else if (V.u <= 0.75 * ulo + 0.25 * uhi)
                    near |= 4;
                if (V.v >= 0.25 * vlo + 0.75 * vhi)
                    near |= 2;
                else if (V.v <= 0.75 * vlo + 0.25 * vhi)
                    near |= 8;
                if (SideIndexOf(near) >= 0)
                    AffectSide(m, c, SideIndexOf(near));
                else if (CornerOf(near) >= 0)
                    AffectCorner(m, c, CornerOf(near));
            } else if (SideIndexOf(sides) >= 0) {
                c->flags |= HR_CELL_CULLED;
                AffectSide(m, c, SideIndexOf(sides));
            } else if (CornerOf(sides) >= 0) {
                // At a corner the leaf is not culled outright: it loses that corner, like the
                // others around the point.
                AffectCorner(m, c, CornerOf(sides));
            }
        }
    }
}

// ----- rows and columns
// -------------------------------------------------------------------

namespace {
struct RunCell {
    HR_MeshCell* cell;
    double lo, hi;  // along the line
};
}  // namespace

static bool Carries(const HR_MeshCrossing& c, int bit)
{
    return !(c.bits & 0x10) && (c.bits & bit);
}

// Whether the line counts as inside the region after this crossing; where the boundary itself
// follows the line, only on the portion.
static bool Entering(const HR_MeshCrossing& c)
{
    return c.kind == 1 || (c.kind == 2 && c.on_portion);
}

// Culls the cells of one run (contiguous leaves along one scan line) that
// lie outside the region the line's crossings delimit.
static void CullRun(std::vector<RunCell>& run, const HR_MeshCrossingList* L, int start_bit,
                    int end_bit)
{
    // Culled cells at the ends need no test; those in the middle stay in the run.
    size_t a = 0, z = run.size();
    while (a < z && (run[a].cell->flags & HR_CELL_CULLED))
        a++;
    while (z > a && (run[z - 1].cell->flags & HR_CELL_CULLED))
        z--;
    if (a >= z)
        return;
    const int n = L ? L->count : 0;
    const HR_MeshCrossing* C = L ? L->crossings : nullptr;
    int i0 = -1, last_in = -1;
    // The last crossing is not tried as an entry, since nothing after it could close the interval.
    // Without any entry, or with a null list, the whole run is culled.
    for (int k = 0; k + 1 < n; k++)
        if (Entering(C[k])) {
            if (i0 < 0)
                i0 = k;
            last_in = k;
        }
    if (n < 2 || i0 < 0) {
        for (size_t i = a; i < z; i++)
            run[i].cell->flags |= HR_CELL_CULLED;
        return;
    }
    const int i1 = last_in + 1;
    auto cull = [](RunCell& r) { r.cell->flags |= HR_CELL_CULLED; };
    // Cells must start no earlier than the first entry and end no later than the crossing after
    // the last one. A cell exactly on either limit stays only if the crossing carries the quadrant
    // the cell fills.
    size_t i = a;
    while (i < z && run[i].lo < C[i0].coordinate)
        cull(run[i++]);
    if (i < z && run[i].lo == C[i0].coordinate && !Carries(C[i0], start_bit))
        cull(run[i]);
    size_t j = z;
    while (j > i && run[j - 1].hi > C[i1].coordinate)
        cull(run[--j]);
    if (j > i && run[j - 1].hi == C[i1].coordinate && !Carries(C[i1], end_bit))
        cull(run[j - 1]);
    size_t cur = i;
    // Walks cells and crossing intervals together; a cell is judged in the first interval whose
    // far crossing lies beyond its start less an eighth of its length. The same margin applies at
    // its end: a cell from 0 to 8 is culled by a closing crossing at 8.5, since 8.5 < 9, but not
    // by one at 9.
    for (int k = i0; k < i1; k++) {
        const bool in = Entering(C[k]);
        const bool next_in = Entering(C[k + 1]) || (k + 1 == n - 1 && C[k + 1].on_portion);
        while (cur < j) {
            RunCell& r = run[cur];
            const double margin = 0.125 * (r.hi - r.lo);
            if (!(r.lo - margin < C[k + 1].coordinate))
                break;
            if (!in) {
                cull(r);
            } else if ((r.lo == C[k].coordinate && !Carries(C[k], start_bit)) ||
                       (r.hi == C[k + 1].coordinate && !Carries(C[k + 1], end_bit)) ||
                       (C[k + 1].coordinate < r.hi + margin && !next_in)) {
                cull(r);
            }
            cur++;
        }
    }
}

static void CollectLeaves(HR_MeshCell* c, std::vector<HR_MeshCell*>* out)
{
    if (!c->child[0]) {
        out->push_back(c);
        return;
    }
    for (int k = 0; k < 4; k++)
        CollectLeaves(c->child[k], out);
}

// The leaves of one root row (dir 1, lines of constant v) or column (dir
// 0), grouped by the line through their low or high side and cut into runs
// of adjacent cells; each run is culled against its scan line.
static void CullStrip(HR_Mesh* m, ScanLineCache* cache, const std::vector<HR_MeshCell*>& leaves,
                      int dir)
{
    // Each leaf is tested along both of its sides parallel to the line, and failing on one is
    // enough to cull it.
    for (int high = 0; high < 2; high++) {
        struct Item {
            double line, lo, hi;
            HR_MeshCell* cell;
        };
        std::vector<Item> items;
        items.reserve(leaves.size());
        for (HR_MeshCell* c : leaves) {
            double ulo, vlo, uhi, vhi;
            MeshCellBox(m, c, &ulo, &vlo, &uhi, &vhi);
            if (dir == 1)
                items.push_back({high ? vhi : vlo, ulo, uhi, c});
            else
                items.push_back({high ? uhi : ulo, vlo, vhi, c});
        }
        std::sort(items.begin(), items.end(), [](const Item& p, const Item& q) {
            return p.line != q.line ? p.line < q.line : p.lo < q.lo;
        });
        // The quadrant a cell fills at its two ends. For constant v and the low side the cell is
        // above the line, so it fills quadrant 1 at its start and 2 at its end; on the high side
        // it is below, giving 8 and 4.
        const int start_bit = dir == 1 ? (high ? 8 : 1) : (high ? 2 : 1);
        const int end_bit = dir == 1 ? (high ? 4 : 2) : (high ? 4 : 8);
        std::vector<RunCell> run;
        for (size_t i = 0; i < items.size(); i++) {
            run.push_back({items[i].cell, items[i].lo, items[i].hi});
            // A run also ends where the next leaf on the line does not start exactly at this one's
            // end, so its cells always adjoin.
            const bool ends = i + 1 == items.size() || items[i + 1].line != items[i].line ||
                              items[i + 1].lo != items[i].hi;
            if (ends) {
                CullRun(run, GetScanLine(cache, dir, items[i].line), start_bit, end_bit);
                run.clear();
            }
        }
    }
}

int HR_CullMesh(HR_Mesh* pMesh)
{
    HR_ILLEGAL_IF(!pMesh);
    HR_Mesh* m = pMesh;
    if (m->culled)
        return 0;
    // Set before the work starts, so a later call returns 0 at once, whatever this one returned.
    m->culled = 1;
    if (m->boundary_count <= 1)
        return 0;
    SortBoundarySegments(m);
    const double t = MeshSeconds();
    try {
        MarkBoundaryCells(m);
        // One cache serves all strips: the high side of one row is the low side of the next, so
        // its crossings may still be at hand.
        ScanLineCache cache{m, {}};
        std::vector<HR_MeshCell*> leaves;
        for (int j = 0; j < m->cell_count_v; j++) {
            leaves.clear();
            for (int i = 0; i < m->cell_count_u; i++)
                CollectLeaves(&m->rows[i][j], &leaves);
            CullStrip(m, &cache, leaves, 1);
        }
        for (int i = 0; i < m->cell_count_u; i++) {
            leaves.clear();
            for (int j = 0; j < m->cell_count_v; j++)
                CollectLeaves(&m->rows[i][j], &leaves);
            CullStrip(m, &cache, leaves, 0);
        }
    } catch (const std::bad_alloc&) {
        HR_ERROR("OUT_OF_MEMORY: HR_CullMesh");
        return HR_OUT_OF_MEMORY;
    }
    m->stage_time[5] = MeshSeconds() - t;
    return 0;
}
