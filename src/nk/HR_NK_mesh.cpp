// HR_NK_mesh: kernel objects to meshes and polylines. Surfaces, faces and
// shells go through the toolkit's surface mesher on a toolkit copy of their
// surface. Trimming edges are sampled once per edge and the same samples go
// into both neighbouring faces' meshes, so that a shell's meshes meet
// without cracks; the meshes are then stitched. With a chord limit in the
// parameters the limit governs: cells are tested against it inside as well
// as along their sides, edges are sampled to it at the mesh angle, and the
// grid is refined at the trimming edges only as far as it needs.
#include "src/nk/HR_NK_int.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

uint32_t HR_NK_IgnoredTrimLoops = 0;


namespace {

struct MeshFaceRec {
    NK_FACE* face = nullptr;
    NK_SURFACE* srf = nullptr;
    HR_NurbSrf* tsrf = nullptr;  // owned by the mesh once built
    HR_MeshInput* in = nullptr;  // prepared, until the mesh is built
    std::vector<double> grid[2]; // replacement grid parameters per direction
    HR_Mesh* mesh = nullptr;
    double step = 0.0;           // the larger of the u and v grid steps
};

struct EdgePiece {
    int side_face[2] = {-1, -1};
    NK_TEDGE* te[2] = {};
    NK_TEDGE* owner = nullptr;   // the tedge holding the edge curve
    NK_CURVE* edge = nullptr;
    HR_Polyline poly = {};
    bool closed = false;
    int bnd[2] = {0, 0};
    int end_vertex[2] = {0, 0};
    // The parameters on the owner's and on its twin's parameter curve of
    // each sample, found for the first side and kept for the second.
    std::vector<double> tp, tq;
    std::vector<char> mapped;
};

void release_toolkit_srf(void* p)
{
    HR_NurbSrf* s = static_cast<HR_NurbSrf*>(p);
    free_nurbsrf_arrays(s);
    std::free(s);
}

double to_radians(const HR_MeshParams* p, double a)
{
    if (p->angle_unit == 1)
        return a * 0.017453292519943295;
    if (p->angle_unit == 2)
        return a * 0.015707963267948967;
    return a;
}

// Grid intervals of a prepared face in direction d.
int intervals(const MeshFaceRec& r, int d)
{
    return r.in->grid_count[d] - 1;
}

// The mean grid step of a prepared face in direction d: the length of the
// direction's grid curve over its intervals.
double grid_step(const MeshFaceRec& r, int d)
{
    const int n = intervals(r, d);
    return n > 0 ? r.in->iso_length[d] / n : 0.0;
}

// Toolkit copy of srf in a new heap record.
HR_NurbSrf* toolkit_copy(NK_SURFACE* srf)
{
    HR_NurbSrf* t = (HR_NurbSrf*)std::calloc(1, sizeof(HR_NurbSrf));
    if (!t)
        return nullptr;
    if (HR_ConvertNK_SURFACEToNurbSrf(srf, t) != HR_SUCCESS) {
        std::free(t);
        return nullptr;
    }
    return t;
}

// A shell's faces should not ask for more grid lines than this in one
// direction, however small their neighbours' steps.
constexpr int kMaxShellIntervals = 4096;

// Prepares the mesher input of rec's surface over [u0, u1] x [v0, v1]: 0,
// or -2 when the mesher cannot be prepared (the copy freed).
int prepare_mesh(MeshFaceRec& rec, const double* dom, const HR_MeshParams* p)
{
    HR_MeshInput* in = nullptr;
    if (HR_PrepareMeshInput(rec.tsrf, dom[0], dom[1], dom[2], dom[3], p, &in) != HR_SUCCESS ||
        !in) {
        std::free(in);
        release_toolkit_srf(rec.tsrf);
        rec.tsrf = nullptr;
        return -2;
    }
    in->release = release_toolkit_srf;
    // The cell test keeps the chord height the edges are sampled to, inside
    // the cells too when it is asked for; the grid then follows the knots
    // and the control net's bound, so that most cells keep the limit
    // without splitting.
    in->max_chord = p->max_chord;
    rec.in = in;
    if (p->max_chord > 0) {
        in->test = HR_TestMeshCellChord;
        double* g[2] = {nullptr, nullptr};
        int32_t n[2] = {0, 0};
        if (HR_MeshChordGrid(rec.tsrf, in, p->max_chord, kMaxShellIntervals, g, n) == 0) {
            for (int d = 0; d < 2; ++d) {
                rec.grid[d].assign(g[d], g[d] + n[d]);
                std::free(g[d]);
                in->grid[d] = rec.grid[d].data();
                in->grid_count[d] = (int32_t)rec.grid[d].size();
            }
        }
    }
    return 0;
}

// Builds the (untriangulated) mesh of a prepared face on its grid, or on
// the replacement grid of a direction that has one: 0, or -2 (the copy
// freed).
int build_mesh(MeshFaceRec& rec)
{
    if (!rec.in)
        return -2;
    for (int d = 0; d < 2; ++d)
        if (rec.grid[d].size() >= 2) {
            rec.in->grid[d] = rec.grid[d].data();
            rec.in->grid_count[d] = (int32_t)rec.grid[d].size();
        }
    const double step = std::max(grid_step(rec, 0), grid_step(rec, 1));
    HR_MeshInput* in = std::exchange(rec.in, nullptr);
    const int rc = HR_BuildMesh(in, &rec.mesh);
    std::free(in);
    if (rc != HR_SUCCESS || !rec.mesh) {
        release_toolkit_srf(rec.tsrf);
        rec.tsrf = nullptr;
        return -2;
    }
    rec.tsrf = nullptr;  // the mesh releases it
    rec.step = step;
    return 0;
}

// Resets direction d of a prepared face to k intervals at equal arc
// length along the direction's grid curve.
int reset_grid(MeshFaceRec& rec, int d, int k)
{
    const HR_MeshInput* in = rec.in;
    const double t0 = in->grid[d][0], t1 = in->grid[d][in->grid_count[d] - 1];
    std::vector<double>& g = rec.grid[d];
    g.assign((size_t)k + 1, 0.0);
    const int rc = HR_MeshGridParameters(rec.tsrf, d, in->iso_at[d], t0, t1, k, g.data());
    if (rc != 0)
        return rc;
    g.erase(std::unique(g.begin(), g.end()), g.end());
    if (g.size() < 2)
        g = {t0, t1};
    // The steps below read the new count.
    rec.in->grid_count[d] = (int32_t)g.size();
    rec.in->grid[d] = g.data();
    return 0;
}

// Uniform size: every direction whose step exceeds twice the smallest of
// the faces' larger steps is regridded to that step.
int uniform_steps(std::vector<MeshFaceRec>& recs)
{
    double target = 0.0;
    for (const MeshFaceRec& r : recs) {
        const double s = std::max(grid_step(r, 0), grid_step(r, 1));
        if (s > 0 && (target == 0.0 || s < target))
            target = s;
    }
    target *= 2;
    if (!(target > 0))
        return 0;
    for (MeshFaceRec& r : recs)
        for (int d = 0; d < 2; ++d)
            if (grid_step(r, d) > target) {
                const double k = std::ceil(r.in->iso_length[d] / target);
                const int rc = reset_grid(r, d, (int)std::min(k, (double)kMaxShellIntervals));
                if (rc != 0)
                    return rc;
            }
    return 0;
}

// Cell totals: with few faces for the least or the most cell count, every
// face's cells are scaled so that the shell's total reaches the least or
// keeps within the most, interval by interval.
int scale_cells(std::vector<MeshFaceRec>& recs, const HR_MeshParams* p)
{
    const double n = (double)recs.size(), lo = p->min_quads, hi = p->max_quads;
    if (!(10 * n < lo || 10 * n < hi))
        return 0;
    double total = 0;
    for (const MeshFaceRec& r : recs)
        total += (double)intervals(r, 0) * intervals(r, 1);
    const bool up = total < lo, down = !up && 10 * n < hi && total > hi;
    if (!(total > 0) || (!up && !down))
        return 0;
    for (MeshFaceRec& r : recs) {
        int k[2] = {intervals(r, 0), intervals(r, 1)};
        const int before[2] = {k[0], k[1]};
        auto step = [&](int d) { return r.in->iso_length[d] / k[d]; };
        const double cells = (double)k[0] * k[1];
        if (up) {
            const double target = std::ceil(cells * lo / total);
            while ((double)k[0] * k[1] < target && k[0] < kMaxShellIntervals &&
                   k[1] < kMaxShellIntervals) {
                const double su = step(0), sv = step(1);
                if (su > sv || (su == sv && k[1] > k[0]))
                    ++k[0];
                else
                    ++k[1];
            }
        } else {
            const double target = std::max(1.0, std::ceil(cells * hi / total));
            while ((double)k[0] * k[1] > target) {
                const double su = step(0), sv = step(1);
                if (k[1] > 1 && su < sv)
                    --k[1];
                else if (k[0] > 1 && su > sv)
                    --k[0];
                else if (k[1] > k[0])
                    --k[1];
                else if (k[0] > 1)
                    --k[0];
                else
                    break;
            }
        }
        for (int d = 0; d < 2; ++d)
            if (k[d] != before[d]) {
                const int rc = reset_grid(r, d, k[d]);
                if (rc != 0)
                    return rc;
            }
    }
    return 0;
}

// Complexity of a face's loops for its least grid: 0, 4, 7, 8 or 10.
int loop_complexity(NK_FACE* face)
{
    int sum = 0, loops = 0;
    NK_BOUNDARY* b = face->bnd0;
    do {
        ++loops;
        NK_TEDGE* te = b->te0;
        do {
            if (te->pedge) {
                NK_SPLINE* bs = te->pedge->bs0;
                for (int s = 0; s < te->pedge->nbs && bs && sum < 200; ++s, bs = bs->next)
                    sum += bs->m + bs->n;
            }
            te = te->next;
        } while (te && te != b->te0 && sum < 200);
        b = b->next;
    } while (b && b != face->bnd0);
    int c = sum >= 100 ? 8 : sum >= 50 ? 7 : sum >= 25 ? 4 : 0;
    if (loops > 2)
        c = 10;
    else if (loops == 2)
        c = std::max(c, 7);
    return c;
}

// Face set-up: toolkit copy, domain narrowed to the outer loop's box, the
// least grid from the loops' complexity, the mesher input prepared.
int setup_face(MeshFaceRec& rec, const HR_MeshParams* params)
{
    rec.srf = rec.face->srf;
    rec.tsrf = rec.srf ? toolkit_copy(rec.srf) : nullptr;
    if (!rec.tsrf)
        return -1;
    double dom[4];
    HR_GetNurbSrfDomain(rec.tsrf, 0, &dom[0], &dom[1]);
    HR_GetNurbSrfDomain(rec.tsrf, 1, &dom[2], &dom[3]);
    NK_BOUNDARY* b0 = rec.face->bnd0;
    if (b0 && !b0->box)
        nk_set_bnd_box(b0);
    if (b0 && b0->box)
        for (int d = 0; d < 2; ++d) {
            const double lo = b0->box->min[d], hi = b0->box->max[d];
            const double range = dom[2 * d + 1] - dom[2 * d];
            if (!(hi > lo))
                continue;
            if (lo - dom[2 * d] > range / 64)
                dom[2 * d] = lo;
            if (dom[2 * d + 1] - hi > range / 64)
                dom[2 * d + 1] = hi;
        }
    HR_MeshParams p = *params;
    // A chord limit sizes the grid itself; the loops' complexity only adds cells.
    if (p.min_quads < 100 && rec.face->bnd0 && !(p.max_chord > 0)) {
        const int c = loop_complexity(rec.face);
        if (p.min_quads < c * c) {
            p.min_quads = c * c;
            if (p.max_triangles > 1 && p.max_triangles / 2 < c * c)
                p.min_quads = p.max_triangles / 2;
        }
    }
    return prepare_mesh(rec, dom, &p);
}

NK_FACE* tedge_face(const NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

// Samples the piece's edge curve into its polyline.
int sample_piece(EdgePiece& pc, double angle, const HR_MeshParams* p, double max_length)
{
    HR_InitPolyline(3, &pc.poly);
    NK_SPLINE* bs = pc.edge->bs0;
    for (int s = 0; s < pc.edge->nbs && bs; ++s, bs = bs->next) {
        HR_Nurb n = {};
        int rc = HR_ConvertNK_SPLINEToNurb(bs, &n);
        if (rc == HR_SUCCESS) {
            double t0 = 0, t1 = 0;
            HR_GetNurbDomain(&n, &t0, &t1);
            rc = HR_NurbToPolyline(&n, t0, t1, s == 0, 0, 0, angle, p->chord_ratio, 0.0,
                                   p->max_chord, max_length, &pc.poly);
        }
        free_nurb_arrays(&n);
        if (rc != HR_SUCCESS)
            return rc;
    }
    const int n = pc.poly.count;
    pc.closed = n >= 4 && (pc.edge->form >= 1 ||
                           HR_IsSamePoint(3, pc.poly.P, pc.poly.P + 3 * (size_t)(n - 1)));
    return HR_SUCCESS;
}

// Puts the piece into the mesh of side k as a boundary.
int insert_piece(EdgePiece& pc, int k, MeshFaceRec& rec)
{
    NK_TEDGE* te = pc.te[k];
    HR_Mesh* m = rec.mesh;
    const int n = pc.poly.count;
    if (n < 2 || !te->pedge)
        return 0;
    double pd[2];
    if (nk_domain(te->pedge, pd) != 0)
        return -1;
    double ud[2], vd[2];
    HR_GetMeshDomain(m, 0, &ud[0], &ud[1]);
    HR_GetMeshDomain(m, 1, &vd[0], &vd[1]);
    const bool backwards = te->revedge != 0;
    std::vector<int> vi;
    vi.reserve((size_t)n);
    for (int j = 0; j < n; ++j) {
        const int idx = backwards ? n - 1 - j : j;
        double uv[2] = {0, 0};
        if (j == 0 || j == n - 1) {
            if (nk_eval1_0(j == 0 ? pd[0] : pd[1], te->pedge, uv) < 0)
                return -1;
        } else {
            if (pc.mapped.size() != (size_t)n) {
                pc.mapped.assign((size_t)n, 0);
                pc.tp.assign((size_t)n, 0.0);
                pc.tq.assign((size_t)n, 0.0);
            }
            if (!pc.mapped[(size_t)idx]) {
                if (nk_te_pedge_t(pc.owner, pc.poly.t[idx], &pc.tp[(size_t)idx],
                                  &pc.tq[(size_t)idx]) != 0)
                    return -1;
                pc.mapped[(size_t)idx] = 1;
            }
            const double t = te == pc.owner ? pc.tp[(size_t)idx] : pc.tq[(size_t)idx];
            if (nk_eval1_0(t, te->pedge, uv) < 0)
                return -1;
        }
        uv[0] = std::clamp(uv[0], ud[0], ud[1]);
        uv[1] = std::clamp(uv[1], vd[0], vd[1]);
        int v = HR_FindMeshVertex(m, uv[0], uv[1]);
        if (v <= 0) {
            double N[3] = {0, 0, 0};
            nk_eval2_nrm(uv[0], uv[1], rec.srf, 1, N);
            const int pt = HR_AddMeshPoint(m, pc.poly.P + 3 * (size_t)idx);
            const int nr = HR_AddMeshNormal(m, N);
            if (pt < 0 || nr < 0)
                return HR_OUT_OF_MEMORY;
            v = HR_AddCellVertex(m, pt, nr, uv[0], uv[1], nullptr);
            if (v < 0)
                return v;
        } else if (m->vertices[v].point > 0 && m->vertices[v].point < m->point_count) {
            // A grid vertex met by the edge takes the edge's own point, the
            // one the other face's mesh gets too: the surface's point there
            // may differ in the last digits and leave a crack.
            const double* P = pc.poly.P + 3 * (size_t)idx;
            std::copy(P, P + 3, m->points[m->vertices[v].point]);
        }
        if (vi.empty() || vi.back() != v)
            vi.push_back(v);
    }
    const bool pcurve_closed = te->pedge->form >= 1;
    if (pc.closed && pcurve_closed) {
        if (vi.size() < 4) {
            HR_ReportError(hr_nk_source, 5289, "Mesher will ignore degenerate closed boundary");
            HR_NK_IgnoredTrimLoops++;
            return 0;
        }
        vi.back() = vi.front();
    } else if (pc.closed && vi.size() >= 2) {
        m->vertices[vi.back()].point = m->vertices[vi.front()].point;
        m->vertices[vi.back()].normal = m->vertices[vi.front()].normal;
    }
    if (vi.size() < 2)
        return 0;
    const int inner = te->owner && te->owner->btype != 0 ? 1 : 0;
    const int before = m->boundary_count;
    // Under a chord limit the cells at the boundary are refined to the
    // limit afterwards (refine_at_boundaries), not to the sample spacing.
    const int refine = m->max_chord_squared < 1e299 ? 0 : 1;
    const int rc = HR_AddMeshBoundary(m, inner, refine, (int)vi.size(), vi.data(), nullptr);
    if (rc == 0 && m->boundary_count > before)
        pc.bnd[k] = m->boundary_count - 1;  // the boundary just added
    else
        HR_NK_IgnoredTrimLoops++;  // refused: the face is meshed without this piece
    return rc < 0 ? rc : 0;
}

// The unit normal of the mesh at boundary vertex v.
void vertex_normal(const HR_Mesh* m, int v, double* N)
{
    const int n = m->vertices[v].normal;
    for (int c = 0; c < 3; ++c)
        N[c] = n > 0 && n < m->normal_count ? m->normals[n][c] : 0.0;
}

// Shared vertex numbers and facing edge links between the two sides'
// meshes of every piece, creases where the faces' normals part by more
// than 10 degrees.
void stitch(std::vector<EdgePiece>& pieces, std::vector<MeshFaceRec>& recs)
{
    int next_number = 0;
    // Polyline ends: one number per distinct end point.
    for (size_t i = 0; i < pieces.size(); ++i) {
        EdgePiece& a = pieces[i];
        if (a.poly.count < 1)
            continue;
        for (int e = 0; e < 2; ++e) {
            if (a.end_vertex[e])
                continue;
            a.end_vertex[e] = e == 1 && a.closed ? a.end_vertex[0] : ++next_number;
            const double* P = a.poly.P + 3 * (size_t)(e ? a.poly.count - 1 : 0);
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                EdgePiece& b = pieces[j];
                for (int f = 0; f < 2 && b.poly.count > 0; ++f)
                    if (!b.end_vertex[f] &&
                        HR_IsSamePoint(3, P, b.poly.P + 3 * (size_t)(f ? b.poly.count - 1 : 0)))
                        b.end_vertex[f] = a.end_vertex[e];
            }
        }
    }
    const double cos10 = 0.98480775301220802;
    for (EdgePiece& pc : pieces) {
        if (pc.side_face[1] < 0 || !pc.bnd[0] || !pc.bnd[1])
            continue;
        HR_Mesh* m[2] = {recs[(size_t)pc.side_face[0]].mesh, recs[(size_t)pc.side_face[1]].mesh};
        const HR_MeshBoundary* B[2] = {&m[0]->boundaries[pc.bnd[0]], &m[1]->boundaries[pc.bnd[1]]};
        if (B[0]->skipped || B[1]->skipped || B[0]->vertex_count != B[1]->vertex_count ||
            B[0]->vertex_count < 2)
            continue;
        const int n = B[0]->vertex_count;
        // The second side runs the other way round when its first point is
        // the first side's last.
        const int* V0 = B[0]->vertices;
        const int* V1 = B[1]->vertices;
        const double* P00 = m[0]->points[m[0]->vertices[V0[0]].point];
        const double* P10 = m[1]->points[m[1]->vertices[V1[0]].point];
        const bool same_way = HR_IsSamePoint(3, P00, P10) && !pc.closed;
        auto other = [&](int k) { return same_way ? k : n - 1 - k; };
        bool crease = false;
        for (int k : {0, n - 1}) {
            double N0[3], N1[3];
            vertex_normal(m[0], V0[k], N0);
            vertex_normal(m[1], V1[other(k)], N1);
            if (nk_v_dot(N0, N1, 3) < cos10)
                crease = true;
        }
        for (int k = 0; k + 1 < n; ++k) {
            const int e0 = B[0]->edges[k];
            const int e1 = B[1]->edges[same_way ? k : n - 2 - k];
            if (e0 <= 0 || e1 <= 0 || e0 >= m[0]->edge_count || e1 >= m[1]->edge_count)
                continue;
            HR_MeshEdge& E0 = m[0]->edges[e0];
            HR_MeshEdge& E1 = m[1]->edges[e1];
            E0.link_mesh = pc.side_face[1] + 1;
            E0.link_edge = e1;
            E1.link_mesh = pc.side_face[0] + 1;
            E1.link_edge = e0;
            E0.crease = E1.crease = crease ? 1 : 0;
        }
        for (int k = 0; k < n; ++k) {
            HR_MeshVertex& A = m[0]->vertices[V0[k]];
            HR_MeshVertex& C = m[1]->vertices[V1[other(k)]];
            if (k == 0 || k == n - 1) {
                const int num = pc.end_vertex[k == 0 ? 0 : 1];
                A.shared = C.shared = num;
                continue;
            }
            const int num = A.shared ? A.shared : C.shared ? C.shared : ++next_number;
            A.shared = C.shared = num;
        }
    }
}

void destroy_all(std::vector<MeshFaceRec>& recs, std::vector<EdgePiece>& pieces)
{
    for (MeshFaceRec& r : recs) {
        HR_DestroyMesh(&r.mesh);
        std::free(std::exchange(r.in, nullptr));
        if (r.tsrf)
            release_toolkit_srf(r.tsrf);
        r.tsrf = nullptr;
    }
    for (EdgePiece& pc : pieces)
        HR_FreePolyline(&pc.poly);
}

// The sampling angle of the edges: 10 degrees or more halved, between 5
// and 10 degrees 5 degrees; with a chord limit the mesh angle itself, the
// limit keeping the samples on the curve.
double edge_angle(const HR_MeshParams* p)
{
    double a = to_radians(p, p->angle);
    if (p->max_chord > 0)
        return a;
    const double five = 0.0872664626, ten = 2 * 0.087266462599716474;
    if (a >= ten)
        a *= 0.5;
    else if (a > five)
        a = five;
    return a;
}

// Whether (u, v) lies in the first or last root cells of a closed
// direction: splitting the cells at the seam alone would leave its two
// sides with different vertices.
bool at_seam(const HR_Mesh* m, double u, double v)
{
    const int nu = m->cell_count_u, nv = m->cell_count_v;
    return (m->closed_u && (u <= m->u_grid[1] || u >= m->u_grid[nu - 1])) ||
           (m->closed_v && (v <= m->v_grid[1] || v >= m->v_grid[nv - 1]));
}

// Most boundary vertices a leaf cell may hold before it is split.
constexpr int kCrowdedCell = 8;

// The vertices on a cell's extra list, counted up to most + 1.
int extra_count(const HR_Mesh* m, const HR_MeshCell* cell, int most)
{
    int n = 0;
    for (int v = cell->extra; v > 0 && v < m->vertex_count && n <= most;
         v = m->vertices[v].next_in_cell)
        ++n;
    return n;
}

// Splits the leaf cells at a mesh's boundary vertices, up to four times
// each, while their faces could lie farther than two thirds of the chord
// limit from the surface (the bound of the control nets, above the true
// distance): the gap filler's triangles between the boundary and the kept
// cells reach over a few such cells. Cells on a seam stay whole.
int refine_at_boundaries(HR_Mesh* m)
{
    const double limit = std::sqrt(m->max_chord_squared) / 1.5;
    std::unordered_set<const HR_MeshCell*> flat;
    for (int b = 1; b < m->boundary_count; ++b) {
        if (m->boundaries[b].skipped)
            continue;
        for (int k = 0; k < m->boundaries[b].vertex_count; ++k) {
            const int vi = m->boundaries[b].vertices[k];
            if (vi <= 0 || vi >= m->vertex_count)
                continue;
            const double u = m->vertices[vi].u, v = m->vertices[vi].v;
            if (at_seam(m, u, v))
                continue;
            HR_MeshCell* cell = nullptr;
            for (int level = 0; level < 4; ++level) {
                if (HR_FindMeshCell(u, v, m, &cell, nullptr) != 0 || !cell || flat.count(cell))
                    break;
                if (!(HR_MeshCellDeviation(m, cell) > limit)) {
                    flat.insert(cell);
                    break;
                }
                const int rc = HR_SplitMeshCell(m, cell);
                if (rc < 0)
                    return rc;
            }
            // A leaf holding many boundary vertices is split too (however
            // flat): the gap filler searches the leaves near each edge, and
            // one leaf holding a whole fine loop would make that search
            // grow with the square of the loop's vertices.
            for (int level = 0; level < 12; ++level) {
                if (HR_FindMeshCell(u, v, m, &cell, nullptr) != 0 || !cell)
                    break;
                if (extra_count(m, cell, kCrowdedCell) <= kCrowdedCell)
                    break;
                const int rc = HR_SplitMeshCell(m, cell);
                if (rc < 0)
                    return rc;
            }
        }
    }
    return 0;
}

// Meshes the faces with their edge pieces: samples every piece once,
// inserts it into its sides' meshes, triangulates, finishes and flips.
int mesh_faces(std::vector<MeshFaceRec>& recs, std::vector<EdgePiece>& pieces,
               const HR_MeshParams* p)
{
    const double angle = edge_angle(p);
    for (EdgePiece& pc : pieces) {
        double lim = 0.0;
        for (int k = 0; k < 2; ++k) {
            if (pc.side_face[k] < 0)
                continue;
            const double s = recs[(size_t)pc.side_face[k]].step;
            if (s > 0 && (lim == 0.0 || s < lim))
                lim = s;
        }
        // The samples also keep within the grid's step, with a chord limit
        // too: an edge that is straight on a curved face (an iso-curve of
        // it) would otherwise leave long triangles over the face.
        if (sample_piece(pc, angle, p, 0.75 * lim) != HR_SUCCESS)
            return -1;
        for (int k = 0; k < 2; ++k)
            if (pc.side_face[k] >= 0) {
                const int rc = insert_piece(pc, k, recs[(size_t)pc.side_face[k]]);
                if (rc == HR_OUT_OF_MEMORY)
                    return rc;
            }
    }
    for (MeshFaceRec& r : recs) {
        if (HR_CheckCancel())
            return HR_CANCEL;
        if (p->max_chord > 0) {
            int rc = HR_OUT_OF_MEMORY;
            try {
                rc = refine_at_boundaries(r.mesh);
            } catch (const std::bad_alloc&) {
            }
            if (rc < 0)
                return rc;
        }
        const int rc = HR_TriangulateMesh(r.mesh);
        if (rc == HR_CANCEL)
            return HR_CANCEL;
        if (HR_FinishMesh(&r.mesh) != 0)
            return -1;
        if (r.face && r.face->flipnorm)
            HR_FlipMesh(r.mesh);
    }
    return 0;
}

// Whether the parameter curve's box lies wholly outside the domain.
bool pedge_outside(NK_TEDGE* te, const HR_Mesh* m)
{
    double lo[3], hi[3], ud[2], vd[2];
    if (!te->pedge || nk_ob_box_pts(te->pedge, lo, hi) != 0)
        return false;
    HR_GetMeshDomain(m, 0, &ud[0], &ud[1]);
    HR_GetMeshDomain(m, 1, &vd[0], &vd[1]);
    return hi[0] < ud[0] || lo[0] > ud[1] || hi[1] < vd[0] || lo[1] > vd[1];
}

int hand_out_meshes(std::vector<MeshFaceRec>& recs, int* count, HR_Mesh*** pppMesh)
{
    HR_Mesh** arr = (HR_Mesh**)std::malloc(recs.size() * sizeof(HR_Mesh*));
    if (!arr)
        return HR_OUT_OF_MEMORY;
    for (size_t i = 0; i < recs.size(); ++i) {
        arr[i] = recs[i].mesh;
        recs[i].mesh = nullptr;
    }
    *count = (int)recs.size();
    *pppMesh = arr;
    return HR_SUCCESS;
}

int mesh_lone_face(NK_FACE* face, const HR_MeshParams* p, int* count, HR_Mesh*** pppMesh)
{
    std::vector<MeshFaceRec> recs(1);
    std::vector<EdgePiece> pieces;
    recs[0].face = face;
    int rc = setup_face(recs[0], p);
    if (rc == 0)
        rc = build_mesh(recs[0]);
    if (rc != 0) {
        destroy_all(recs, pieces);
        return rc;
    }
    for_each_te(face, [&](NK_TEDGE* te) {
        if (te->twin && tedge_face(te->twin) == face)
            return;  // a seam
        NK_TEDGE* owner = te->edge ? te : te->twin && te->twin->edge ? te->twin : nullptr;
        if (!owner || pedge_outside(te, recs[0].mesh))
            return;
        EdgePiece pc;
        pc.side_face[0] = 0;
        pc.te[0] = te;
        pc.owner = owner;
        pc.edge = owner->edge;
        pieces.push_back(pc);
    });
    rc = mesh_faces(recs, pieces, p);
    if (rc == 0)
        rc = hand_out_meshes(recs, count, pppMesh);
    destroy_all(recs, pieces);
    return rc;
}

int mesh_shell(NK_SHELL* sh, const HR_MeshParams* p, int* count, HR_Mesh*** pppMesh)
{
    std::vector<NK_FACE*> faces;
    if (sh->face0) {
        NK_FACE* f = sh->face0;
        do {
            faces.push_back(f);
            f = f->next;
        } while (f && f != sh->face0);
    }
    if (faces.empty())
        return -1;
    if (faces.size() == 1)
        return mesh_lone_face(faces[0], p, count, pppMesh);
    std::vector<NK_TEDGE*> counted;
    for (NK_FACE* f : faces)
        for_each_te(f, [&](NK_TEDGE* te) {
            if (te->owner->btype != 0 && te->owner->btype != 1)
                return;
            if (te->edge && !(te->twin && tedge_face(te->twin) == f))
                counted.push_back(te);
        });
    if (counted.empty())
        return -2;
    std::vector<MeshFaceRec> recs(faces.size());
    std::vector<EdgePiece> pieces;
    int rc = 0;
    for (size_t i = 0; i < faces.size() && rc == 0; ++i) {
        recs[i].face = faces[i];
        rc = setup_face(recs[i], p);
    }
    if (rc == 0 && p->uniform)
        rc = uniform_steps(recs);
    if (rc == 0)
        rc = scale_cells(recs, p);
    for (size_t i = 0; i < recs.size() && rc == 0; ++i)
        rc = build_mesh(recs[i]);
    auto face_index = [&](const NK_FACE* f) {
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i] == f)
                return (int)i;
        return -1;
    };
    for (NK_TEDGE* te : counted) {
        EdgePiece pc;
        pc.te[0] = te;
        pc.owner = te;
        pc.edge = te->edge;
        pc.side_face[0] = face_index(tedge_face(te));
        if (te->twin) {
            pc.te[1] = te->twin;
            pc.side_face[1] = face_index(tedge_face(te->twin));
        }
        pieces.push_back(pc);
    }
    if (rc == 0)
        rc = mesh_faces(recs, pieces, p);
    if (rc == 0) {
        stitch(pieces, recs);
        rc = hand_out_meshes(recs, count, pppMesh);
    }
    destroy_all(recs, pieces);
    return rc;
}

int mesh_surface(NK_SURFACE* srf, const HR_MeshParams* p, int* count, HR_Mesh*** pppMesh)
{
    std::vector<MeshFaceRec> recs(1);
    recs[0].srf = srf;
    recs[0].tsrf = toolkit_copy(srf);
    if (!recs[0].tsrf)
        return -1;
    double dom[4];
    HR_GetNurbSrfDomain(recs[0].tsrf, 0, &dom[0], &dom[1]);
    HR_GetNurbSrfDomain(recs[0].tsrf, 1, &dom[2], &dom[3]);
    int rc = prepare_mesh(recs[0], dom, p);
    if (rc == 0)
        rc = build_mesh(recs[0]);
    std::vector<EdgePiece> none;
    if (rc == 0)
        rc = mesh_faces(recs, none, p);
    if (rc == 0)
        rc = hand_out_meshes(recs, count, pppMesh);
    destroy_all(recs, none);
    return rc;
}

}  // namespace

int HR_ConvertNKToMeshes(void* ob, const HR_MeshParams* pParams, int* count, HR_Mesh*** pppMesh)
{
    if (!pppMesh)
        return illegal(5988, "ILLEGAL INPUT: !pppMesh");
    *pppMesh = nullptr;
    if (!ob || !pParams || !count)
        return illegal(5990, "ILLEGAL INPUT: !ob || !pParams");
    *count = 0;
    if (HR_CheckCancel())
        return HR_CANCEL;
    switch (nk_ob_rec(ob)) {
    case NK_SURFACE_ID:
        return mesh_surface((NK_SURFACE*)ob, pParams, count, pppMesh);
    case NK_FACE_ID:
        return mesh_lone_face((NK_FACE*)ob, pParams, count, pppMesh);
    case NK_SHELL_ID:
        return mesh_shell((NK_SHELL*)ob, pParams, count, pppMesh);
    default:
        return HR_ILLEGAL_INPUT;
    }
}

// Appends the samples of one spline; reversed asks for the spline run end
// to start.
static int spline_to_polyline(NK_SPLINE* bs, double angle, const HR_MeshParams* p, int add_start,
                              bool reversed, HR_Polyline* pl)
{
    HR_Nurb n = {};
    int rc = HR_ConvertNK_SPLINEToNurb(bs, &n);
    if (rc == HR_SUCCESS && reversed)
        rc = HR_ReverseNurb(&n);
    if (rc == HR_SUCCESS) {
        double t0 = 0, t1 = 0;
        HR_GetNurbDomain(&n, &t0, &t1);
        rc = HR_NurbToPolyline(&n, t0, t1, add_start, 0, 0, angle, p->chord_ratio, 0.0,
                               p->max_chord, 0.0, pl);
    }
    free_nurb_arrays(&n);
    return rc;
}

static int curve_to_polyline(NK_CURVE* crv, bool reversed, double angle, const HR_MeshParams* p,
                             int include_start, HR_Polyline* pl)
{
    if (!crv || !crv->bs0)
        return HR_ILLEGAL_INPUT;
    NK_SPLINE* bs = reversed ? crv->bs0->prev : crv->bs0;
    for (int s = 0; s < crv->nbs && bs; ++s, bs = reversed ? bs->prev : bs->next) {
        const int rc = spline_to_polyline(bs, angle, p, s == 0 ? include_start : 0, reversed, pl);
        if (rc != HR_SUCCESS)
            return rc;
    }
    return HR_SUCCESS;
}

static int tedge_to_polyline(NK_TEDGE* te, double angle, const HR_MeshParams* p,
                             int include_start, HR_Polyline* pl)
{
    NK_CURVE* edge = te->edge ? te->edge : te->twin ? te->twin->edge : nullptr;
    if (!edge)
        return HR_ILLEGAL_INPUT;
    return curve_to_polyline(edge, te->revedge != 0, angle, p, include_start, pl);
}

int HR_ConvertNKToPolyline(void* ob, const HR_MeshParams* pParams, int include_start,
                           HR_Polyline* pPolyline)
{
    if (!ob || !pParams || !pPolyline)
        return HR_ILLEGAL_INPUT;
    if (HR_CheckCancel())
        return HR_CANCEL;
    const double angle = to_radians(pParams, pParams->angle);
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
        return spline_to_polyline((NK_SPLINE*)ob, angle, pParams, include_start, false, pPolyline);
    case NK_CURVE_ID:
        return curve_to_polyline((NK_CURVE*)ob, false, angle, pParams, include_start, pPolyline);
    case NK_TEDGE_ID:
        return tedge_to_polyline((NK_TEDGE*)ob, angle, pParams, include_start, pPolyline);
    case NK_BOUNDARY_ID: {
        NK_BOUNDARY* b = (NK_BOUNDARY*)ob;
        NK_TEDGE* te = b->te0;
        bool first = true;
        if (te)
            do {
                if (te->edge || te->twin) {
                    const int rc =
                        tedge_to_polyline(te, angle, pParams, first ? include_start : 0, pPolyline);
                    if (rc != HR_SUCCESS)
                        return rc;
                    first = false;
                }
                te = te->next;
            } while (te && te != b->te0);
        return HR_SUCCESS;
    }
    default:
        return HR_ILLEGAL_INPUT;
    }
}
