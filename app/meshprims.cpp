// meshprims.cpp: the mesh primitives (sphere, cone, cylinder, plane, box),
// the splitting of mesh points along creases and the compaction of a mesh
// to the points its faces use.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "app/mesh.h"

// A new heap record with arrays of exactly points and faces entries; null
// when a count does not fit in 32 bits or memory runs out. Capacities stay 0.
static MeshArrays* new_mesh_arrays(int64_t points, int64_t faces)
{
    // Counts arrive as 64-bit numbers so that large densities are caught here instead of wrapping:
    // a sphere of 50000 by 50000 asks for 5,000,000,000 faces and gets null.
    if (points <= 0 || faces <= 0 || points > INT32_MAX || faces > INT32_MAX) return nullptr;
    MeshArrays* a = static_cast<MeshArrays*>(calloc(1, sizeof(MeshArrays)));
    if (!a) return nullptr;
    a->points = static_cast<double*>(malloc(size_t(points) * 3 * sizeof(double)));
    a->faces = static_cast<int32_t*>(malloc(size_t(faces) * 3 * sizeof(int32_t)));
    if (!a->points || !a->faces) {
        // calloc left both array pointers null, so after a partial failure the record holds either
        // a real array or null in each.
        FreeMeshArrays(a);
        free(a);
        return nullptr;
    }
    a->point_count = int32_t(points);
    a->face_count = int32_t(faces);
    return a;
}

// Places local points (a, b, c) at origin + a x + b y + c unit(x cross y).
struct Placer {
    // z is normalised but x and y are used as given, so a ring is a true circle only when they are
    // perpendicular unit vectors.
    double origin[3], x[3], y[3], z[3];
    Placer(const double* o, const double* xa, const double* ya)
    {
        memcpy(origin, o, sizeof origin);
        memcpy(x, xa, sizeof x);
        memcpy(y, ya, sizeof y);
        CrossProduct(x, y, z);
        NormalizeVector(z);
    }
    void Put(double* out, double a, double b, double c) const
    {
        AddScaledVectors3(origin, x, a, y, b, z, c, out);
    }
};

// Appends points and faces through two running positions with no bounds check. The counts a
// generator gives to new_mesh_arrays must match exactly what it writes: fewer writes leave
// uninitialised entries, more run past the arrays.
struct Writer {
    MeshArrays* m;
    int32_t p = 0, f = 0;
    void Point(const Placer& pl, double a, double b, double c) { pl.Put(m->points + 3 * size_t(p++), a, b, c); }
    void Face(int64_t i0, int64_t i1, int64_t i2)
    {
        int32_t* t = m->faces + 3 * size_t(f++);
        t[0] = int32_t(i0);
        t[1] = int32_t(i1);
        t[2] = int32_t(i2);
    }
};

// A ring of n points of radius r at height h; the angle accumulates.
static void ring(Writer& w, const Placer& pl, int n, double r, double h)
{
    // Rings with the same n, radius and height come out identical, so a cylinder's cap rings fall
    // exactly on the ends of its wall.
    const double step = 2 * M_PI / n;
    double a = 0;
    for (int k = 0; k < n; k++, a += step) w.Point(pl, r * cos(a), r * sin(a), h);
}

// Faces of the band between rings starting at b (lower) and c (upper).
static void band(Writer& w, int64_t b, int64_t c, int n)
{
    for (int k = 0; k < n; k++) {
        // The last point joins back to the first: with n = 8, k = 7 gives k1 = 0. Both triangles
        // are wound so that their normals point away from the axis.
        const int k1 = (k + 1) % n;
        w.Face(b + k, c + k1, c + k);
        w.Face(b + k, b + k1, c + k1);
    }
}

// Stores m rings from the top down, then the two poles. The poles are not rings, hence the step of
// pi / (m + 1): m = 3 puts rings at 45, 90 and 135 degrees. With n = 8 that makes 26 points and 48
// faces, 32 between the rings and 8 at each pole.
MeshArrays* MakeSphereMesh(const CircleSpec* sphere, int n, int m)
{
    if (n < 1 || m < 1) return nullptr;
    MeshArrays* a = new_mesh_arrays(int64_t(n) * m + 2, 2 * int64_t(n) * m);
    if (!a) return nullptr;
    const Placer pl(sphere->frame.origin, sphere->frame.x, sphere->frame.y);
    const double r = sphere->radius, step = M_PI / (m + 1);
    Writer w{a};
    double phi = step;
    for (int j = 0; j < m; j++, phi += step) {
        const double s = r * sin(phi), h = r * cos(phi);
        double ang = 0;
        for (int k = 0; k < n; k++, ang += 2 * M_PI / n) w.Point(pl, s * cos(ang), s * sin(ang), h);
    }
    const int64_t top = int64_t(n) * m, bottom = top + 1;
    w.Point(pl, 0, 0, r);
    w.Point(pl, 0, 0, -r);
    for (int j = 0; j + 1 < m; j++)
        for (int k = 0; k < n; k++) {
            const int k1 = (k + 1) % n;
            const int64_t u = int64_t(j) * n, l = u + n;
            w.Face(u + k, l + k, l + k1);
            w.Face(u + k, l + k1, u + k1);
        }
    const int64_t last = int64_t(m - 1) * n;
    for (int k = 0; k < n; k++) w.Face(top, k, (k + 1) % n);
    // The ring is walked in the opposite order from the top fan, so that these faces also look
    // outward.
    for (int k = 0; k < n; k++) w.Face(bottom, last + (k + 1) % n, last + k);
    return a;
}

// Stores m wall rings, a second base ring, n copies of the tip and the base centre. Wall and base
// share no point although they meet in position, the same form SplitMeshByAngle gives a crease. A
// height below 1e-6, negative ones included, gives null.
MeshArrays* MakeConeMesh(const ConeRecord* cone, int n, int m)
{
    if (n < 1 || m < 1 || cone->height < 1e-6) return nullptr;
    MeshArrays* a = new_mesh_arrays(int64_t(n) * m + 2 * int64_t(n) + 1, 2 * int64_t(n) * m);
    if (!a) return nullptr;
    const Placer pl(cone->center, cone->x, cone->y);
    const double r = cone->radius, h = cone->height;
    Writer w{a};
    // The radius shrinks towards the tip but does not reach 0: with m = 4 the rings have r, 0.75
    // r, 0.5 r and 0.25 r.
    for (int j = 0; j < m; j++) ring(w, pl, n, r * (m - j) / m, h * j / m);
    const int64_t base = int64_t(n) * m, apex = base + n, centre = apex + n;
    ring(w, pl, n, r, 0);
    // One copy of the tip for each side triangle; the last loop uses copy k for triangle k.
    for (int k = 0; k < n; k++) w.Point(pl, 0, 0, h);
    w.Point(pl, 0, 0, 0);
    // The bands give 2n(m - 1) faces, and the base and tip fans n each, which adds up to the 2nm
    // asked for above.
    for (int j = 1; j < m; j++) band(w, int64_t(j - 1) * n, int64_t(j) * n, n);
    for (int k = 0; k < n; k++) w.Face(centre, base + (k + 1) % n, base + k);
    const int64_t t = int64_t(m - 1) * n;
    for (int k = 0; k < n; k++) w.Face(apex + k, t + k, t + (k + 1) % n);
    return a;
}

// The wall has m + 1 rings, and each cap has a ring and a centre of its own, so the sharp rims
// share no points. With n = 6 and m = 2 that is 18 + 12 + 2 = 32 points and 24 + 12 = 36 faces.
MeshArrays* MakeCylinderMesh(const ConeRecord* cylinder, int n, int m)
{
    if (n < 1 || m < 1 || cylinder->height < 1e-6) return nullptr;
    MeshArrays* a = new_mesh_arrays(int64_t(n) * (m + 3) + 2, 2 * int64_t(n) * m + 2 * int64_t(n));
    if (!a) return nullptr;
    const Placer pl(cylinder->center, cylinder->x, cylinder->y);
    const double r = cylinder->radius, h = cylinder->height;
    Writer w{a};
    for (int j = 0; j <= m; j++) ring(w, pl, n, r, h * j / m);
    const int64_t bottom = int64_t(n) * (m + 1), top = bottom + n, centres = top + n;
    ring(w, pl, n, r, 0);
    ring(w, pl, n, r, h);
    w.Point(pl, 0, 0, 0);
    w.Point(pl, 0, 0, h);
    for (int j = 1; j <= m; j++) band(w, int64_t(j - 1) * n, int64_t(j) * n, n);
    // The bottom centre comes first and the top centre right after it. The two fans run in
    // opposite directions so that both caps look outward.
    for (int k = 0; k < n; k++) w.Face(centres, bottom + (k + 1) % n, bottom + k);
    for (int k = 0; k < n; k++) w.Face(centres + 1, top + k, top + (k + 1) % n);
    return a;
}

// A grid of rows 0 .. rows of points 0 .. cols, point (r, c) at
// start + c du + r dv; faces in the first or the second winding.
static void grid(Writer& w, const double* start, const double* du, const double* dv, int cols,
                 int rows, int flipped)
{
    // Faces are numbered from the writer's current position, which lets MakeBoxMesh put six grids
    // into one mesh.
    const int64_t first = w.p;
    for (int r = 0; r <= rows; r++)
        for (int c = 0; c <= cols; c++) AddScaledVectors2(start, du, c, dv, r, w.m->points + 3 * size_t(w.p++));
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) {
            // A row holds cols + 1 points. In a first grid with cols = 3, the cell at r = 1, c = 2
            // has corners 6, 7, 10 and 11.
            const int64_t p00 = first + int64_t(r) * (cols + 1) + c, p01 = p00 + 1;
            const int64_t p10 = p00 + cols + 1, p11 = p10 + 1;
            // The plain winding has its normal along du cross dv, the flipped one against it.
            if (!flipped) {
                w.Face(p00, p01, p11);
                w.Face(p00, p11, p10);
            } else {
                w.Face(p00, p11, p01);
                w.Face(p00, p10, p11);
            }
        }
}

MeshArrays* MakePlaneMesh(const RectangleSpec* rect, int nx, int ny)
{
    if (nx < 1 || ny < 1) return nullptr;
    MeshArrays* a = new_mesh_arrays(int64_t(nx + 1) * (ny + 1), 2 * int64_t(nx) * ny);
    if (!a) return nullptr;
    double du[3], dv[3];
    // The directions are copied because ScaleVector changes its argument and rect is const. Each
    // copy becomes the step of one cell: len1 = 10 with nx = 4 steps by 2.5 when dir1 is a unit
    // vector.
    memcpy(du, rect->dir1, sizeof du);
    memcpy(dv, rect->dir2, sizeof dv);
    ScaleVector(du, rect->len1 / nx);
    ScaleVector(dv, rect->len2 / ny);
    Writer w{a};
    grid(w, rect->origin, du, dv, nx, ny, 0);
    return a;
}

// Builds six separate grids, so points along the box's edges are repeated for each side and the
// edges stay sharp. Densities of 1, 1, 1 give 24 points and 12 faces rather than 8 shared points.
MeshArrays* MakeBoxMesh(const BoxSpec* box, int nx, int ny, int nz)
{
    if (nx < 1 || ny < 1 || nz < 1) return nullptr;
    const int64_t points = 2 * int64_t(nx + 1) * (nz + 1) + 2 * int64_t(nx + 1) * (ny + 1) +
                           2 * int64_t(ny + 1) * (nz + 1);
    const int64_t faces = 4 * (int64_t(nx) * ny + int64_t(nx) * nz + int64_t(ny) * nz);
    MeshArrays* a = new_mesh_arrays(points, faces);
    if (!a) return nullptr;
    const RectangleSpec& r = box->rect;
    double z[3], dx[3], dy[3], dz[3];
    CrossProduct(r.dir1, r.dir2, z);
    NormalizeVector(z);
    memcpy(dx, r.dir1, sizeof dx);
    memcpy(dy, r.dir2, sizeof dy);
    memcpy(dz, z, sizeof dz);
    ScaleVector(dx, r.len1 / nx);
    ScaleVector(dy, r.len2 / ny);
    ScaleVector(dz, box->height / nz);
    // Starting corners of the sides away from the origin: o2 lies across dir2, o3 at the full
    // height, o5 across dir1.
    double o2[3], o3[3], o5[3];
    AddScaledVector(r.origin, r.dir2, r.len2, o2);
    AddScaledVector(r.origin, z, box->height, o3);
    AddScaledVector(r.origin, r.dir1, r.len1, o5);
    Writer w{a};
    // Opposite sides use the same two steps, and one of each pair is flipped. With positive
    // lengths and height, the six normals then point out of the box.
    grid(w, r.origin, dx, dz, nx, nz, 0);
    grid(w, o2, dx, dz, nx, nz, 1);
    grid(w, o3, dx, dy, nx, ny, 0);
    grid(w, r.origin, dx, dy, nx, ny, 1);
    grid(w, o5, dy, dz, ny, nz, 0);
    grid(w, r.origin, dy, dz, ny, nz, 1);
    return a;
}

// Returns a new mesh, owned by the caller, with only the points that faces use, in their old
// order. If faces use points 0, 2 and 4 of five, index becomes 0, -1, 1, -1, 2. Face indices are
// not checked and must be within the point count.
MeshArrays* CompactMeshArrays(const MeshArrays* in)
{
    std::vector<int32_t> index(size_t(in->point_count), -1);
    for (size_t i = 0; i < 3 * size_t(in->face_count); i++) index[size_t(in->faces[i])] = 0;
    int32_t used = 0;
    // Turns the mark 0 into the new number. The first used point gets number 0 again, which does
    // no harm because each entry is visited once.
    for (int32_t& v : index)
        if (v == 0) v = used++;
    // No used point means no faces, so an empty mesh gives null.
    if (!used) return nullptr;
    MeshArrays* a = new_mesh_arrays(used, in->face_count);
    if (!a) return nullptr;
    for (int32_t i = 0; i < in->point_count; i++)
        if (index[size_t(i)] >= 0)
            memcpy(a->points + 3 * size_t(index[size_t(i)]), in->points + 3 * size_t(i), 24);
    for (size_t i = 0; i < 3 * size_t(in->face_count); i++) a->faces[i] = index[size_t(in->faces[i])];
    // Unlike the generators' records, this one states its arrays as exactly full.
    a->point_capacity = a->point_count;
    a->face_capacity = a->face_count;
    return a;
}

// The key of a corner for the merge: position and normal, each coordinate
// quantised to cells of 1e-10 so that equal corners (within 1e-10) fall in
// the same or a neighbouring cell of the position.
struct CornerKey {
    // Only the position's cell numbers are kept; normals are compared afterwards, on the
    // candidates a lookup returns.
    int64_t c[3];
    bool operator==(const CornerKey& o) const { return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2]; }
};
struct CornerHash {
    size_t operator()(const CornerKey& k) const
    {
        // The unsigned casts make the products of negative or large cell numbers wrap in a defined
        // way. Keys that collide are told apart by operator==.
        return size_t(uint64_t(k.c[0]) * 73856093u) ^ size_t(uint64_t(k.c[1]) * 19349663u) ^
               size_t(uint64_t(k.c[2]) * 83492791u);
    }
};

// Gives each face corner a normal summed from the faces around its point that lie within angle of
// its own face, then merges corners equal in position and normal. A crease thus ends as several
// points in one place: a cube with 8 shared points, split at 60 degrees, gets 24.
MeshArrays* SplitMeshByAngle(const MeshArrays* in, double angle)
{
    const size_t F = size_t(in->face_count), C = 3 * F;
    std::vector<double> corners(3 * C), normals(3 * C, 0.0), face_normals(3 * F);
    ComputeFaceNormals(int(F), in->points, in->faces, face_normals.data());
    // Lists the faces at each point, so a corner is compared only with its neighbours and not with
    // the whole mesh.
    std::vector<std::vector<int32_t>> around(size_t(in->point_count));
    for (size_t f = 0; f < F; f++)
        for (int i = 0; i < 3; i++) around[size_t(in->faces[3 * f + i])].push_back(int32_t(f));
    // A larger cosine means a smaller angle. At 60 degrees the limit is 0.5, so cube sides, with a
    // dot product of 0, stay apart.
    const double limit = cos(angle);
    for (size_t f = 0; f < F; f++) {
        const double* nf = &face_normals[3 * f];
        for (int i = 0; i < 3; i++) {
            const size_t c = 3 * f + i;
            const int32_t p = in->faces[c];
            memcpy(&corners[3 * c], in->points + 3 * size_t(p), 24);
            double* sum = &normals[3 * c];
            for (int32_t g : around[size_t(p)]) {
                const double* ng = &face_normals[3 * size_t(g)];
                // A face with a zero normal has no direction to add or compare.
                if (ng[0] == 0 && ng[1] == 0 && ng[2] == 0) continue;
                double dot = ng[0] * nf[0] + ng[1] * nf[1] + ng[2] * nf[2];
                // Rounding can push the product of two unit vectors slightly past 1 or -1.
                dot = dot > 1 ? 1 : (dot < -1 ? -1 : dot);
                if (dot > limit)
                    for (int k = 0; k < 3; k++) sum[k] += ng[k];
            }
            NormalizeVectorOrZero(sum);
        }
    }
    // Merge each corner into the first earlier unmerged corner of equal
    // position and normal. Candidates are found through a hash of the
    // position's cells (and the neighbouring cells), so the result is that
    // of comparing all earlier pairs.
    std::vector<int32_t> target(C);
    std::unordered_map<CornerKey, std::vector<int32_t>, CornerHash> cells;
    // Positions that nearly agree can still lie on either side of a cell border, which is why the
    // search below visits the 27 cells around a corner and not just its own.
    const double cell = 1e-9;
    auto cell_of = [&](double v) {
        const double q = floor(v / cell);
        // Holding the value to 4e18 keeps the conversion to int64_t in range and leaves room for
        // the neighbour offsets of -1 and 1. A NaN goes to cell 0.
        return int64_t(q > 4e18 ? 4e18 : (q < -4e18 ? -4e18 : (q == q ? q : 0)));
    };
    auto key_of = [&](const double* p, int dx, int dy, int dz) {
        return CornerKey{{cell_of(p[0]) + dx, cell_of(p[1]) + dy, cell_of(p[2]) + dz}};
    };
    for (size_t c = 0; c < C; c++) {
        target[c] = int32_t(c);
        const double* n = &normals[3 * c];
        const double* p = &corners[3 * c];
        // A corner without a normal keeps its own point. It is not entered in cells either, so no
        // later corner can merge into it.
        const bool zero = n[0] == 0 && n[1] == 0 && n[2] == 0;
        if (!zero) {
            int32_t best = -1;
            for (int dx = -1; dx <= 1; dx++)
                for (int dy = -1; dy <= 1; dy++)
                    for (int dz = -1; dz <= 1; dz++) {
                        auto it = cells.find(key_of(p, dx, dy, dz));
                        if (it == cells.end()) continue;
                        // The lowest matching index wins, so the result does not depend on the
                        // order in which the cells are visited.
                        for (int32_t d : it->second)
                            if ((best < 0 || d < best) && PointsEqual(p, &corners[3 * size_t(d)]) &&
                                PointsEqual(n, &normals[3 * size_t(d)]))
                                best = d;
                    }
            if (best >= 0)
                target[c] = best;
            else
                cells[key_of(p, 0, 0, 0)].push_back(int32_t(c));
        }
    }
    // Corner c belongs to face c / 3, so target already has the layout of a face array. The record
    // borrows the vectors' memory, and CompactMeshArrays copies what it needs and drops the merged
    // corners before they are destroyed.
    MeshArrays work = {corners.data(), target.data(), int32_t(C), int32_t(F), 0, 0};
    return CompactMeshArrays(&work);
}
