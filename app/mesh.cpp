// mesh.cpp: the Mesh class: triangles over a shared point array, with its
// edges, normals and box; the builder record, the chunk of the model file
// and of the older scene file, the class slots other than display, and the
// commands PointsOn and PointsOff.
#include "app/mesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/hr/hr.h"

// Meshes enter as a MeshArrays record, filled by the builder, a duplicate or a chunk reader, and
// NewMeshObject checks it, takes over its arrays and derives edges, normals and box. Code that
// moves points must then run compute_normals_and_box again, as mesh_transform does; the edges hold
// point indices and stay valid. The flags points_mode, normals_given and the per-point bytes
// selected and hidden steer the class slots. RegisterMeshClass has to run before a mesh is made,
// since new objects store MeshClass as their class index.
int MeshClass = -1;
int MergingModel = 0;

// Typecodes stored in model files, so a changed value makes saved meshes unreadable. MESH_LAYER,
// MESH_COLOR and MESH_VALUE carry their value in the chunk header itself; the normals, texture and
// string chunks have a body.
enum : uint32_t {
    MESH_CHUNK = 0x00100011u,
    MESH_NORMALS = 0x00100012u,
    MESH_TEXTURE = 0x00100013u,
    MESH_LAYER = 0xA0000001u,
    MESH_COLOR = 0x80400001u,
    MESH_VALUE = 0x80400004u,
    MESH_STRING2 = 0x00400002u,
    MESH_STRING3 = 0x00400003u,
    MESH_END = 0xFFFFFFFFu,
};

// Valid because Header is the first member of MeshObject. The class is not checked, so h must be a
// Mesh object.
static MeshObject* as_mesh(Header* h)
{
    return reinterpret_cast<MeshObject*>(h);
}

// ---- the builder ------------------------------------------------------------------

int InitMeshArrays(MeshArrays* b, int capacity)
{
    // Zeroed first, so that FreeMeshArrays can run when just one of the two allocations succeeded.
    memset(b, 0, sizeof *b);
    if (capacity < 1) capacity = 1;
    b->points = static_cast<double*>(malloc(size_t(capacity) * 3 * sizeof(double)));
    b->faces = static_cast<int32_t*>(malloc(size_t(capacity) * 3 * sizeof(int32_t)));
    if (!b->points || !b->faces) {
        FreeMeshArrays(b);
        return 0;
    }
    b->point_capacity = b->face_capacity = capacity;
    return 1;
}

// Adds room for 1000 more triples, which suits both arrays since points and faces each take three
// elements. On failure the old array and capacity stay as they were, so the builder remains usable
// and can still be freed.
template <typename T>
static int grow(T** array, int32_t* capacity)
{
    // Keeps the 32-bit capacity from overflowing when 1000 is added.
    if (*capacity > INT32_MAX - 1000) return 0;
    T* bigger = static_cast<T*>(realloc(*array, size_t(*capacity + 1000) * 3 * sizeof(T)));
    if (!bigger) return 0;
    *array = bigger;
    *capacity += 1000;
    return 1;
}

int AddMeshPoint(MeshArrays* b, const double* point)
{
    if (!b->points) return 0;
    // Grows while two slots are still free: with capacity 1001 the array is enlarged once 999
    // points are in, to 2001. A builder started with capacity 1 grows at its first point, as 0 >=
    // -1.
    if (b->point_count >= b->point_capacity - 2 && !grow(&b->points, &b->point_capacity)) return 0;
    memcpy(b->points + 3 * size_t(b->point_count++), point, 3 * sizeof(double));
    return 1;
}

// The indices are not checked here, so faces may be added before their points; NewMeshObject
// refuses a mesh with an index out of range.
int AddMeshFace(MeshArrays* b, int32_t i0, int32_t i1, int32_t i2)
{
    if (!b->faces) return 0;
    if (b->face_count >= b->face_capacity - 2 && !grow(&b->faces, &b->face_capacity)) return 0;
    int32_t* f = b->faces + 3 * size_t(b->face_count++);
    f[0] = i0;
    f[1] = i1;
    f[2] = i2;
    return 1;
}

// Leaves a zeroed record, so a second call does nothing. Callers rely on this after NewMeshObject,
// which zeroes the record once it has taken the arrays.
void FreeMeshArrays(MeshArrays* b)
{
    free(b->points);
    free(b->faces);
    memset(b, 0, sizeof *b);
}

// ---- derived data ----------------------------------------------------------------

void ComputeVertexNormals(int point_count, int face_count, const int32_t* faces,
                          const double* face_normals, double* out)
{
    // The sums start from zero, and a point that no face uses still has a zero sum when it reaches
    // the normalising step. The faces must hold valid indices, since they address out directly.
    memset(out, 0, size_t(point_count) * 3 * sizeof(double));
    for (int f = 0; f < face_count; f++)
        for (int k = 0; k < 3; k++) {
            double* n = out + 3 * size_t(faces[3 * size_t(f) + k]);
            for (int i = 0; i < 3; i++) n[i] += face_normals[3 * size_t(f) + i];
        }
    for (int p = 0; p < point_count; p++) NormalizeVectorOrZero(out + 3 * size_t(p));
}

// Brings the derived data in line with points and faces. Face normals come first because the
// vertex normals are summed from them; vertex normals that were given from outside are kept.
static void compute_normals_and_box(MeshObject* m)
{
    ComputeFaceNormals(m->face_count, m->points, m->faces, m->face_normals);
    if (!m->normals_given)
        ComputeVertexNormals(m->point_count, m->face_count, m->faces, m->face_normals,
                             m->vertex_normals);
    ComputeWorldBox(m->points, m->point_count, &m->box);
}

// Lists each undirected edge once. Faces (0,1,2) and (0,2,3) give 0-1, 1-2, 2-0, 2-3 and 3-0: the
// second face's 0-2 is dropped because point 2 already lists 0. Returns 0 and leaves the old edges
// in place when the new array cannot be had.
int BuildMeshEdges(Header* h)
{
    MeshObject* m = as_mesh(h);
    // Neighbour lists per point: an edge is listed once, under the point
    // that first named it.
    std::vector<std::vector<int32_t>> next(size_t(m->point_count));
    auto listed = [&](int32_t i, int32_t j) {
        for (int32_t k : next[size_t(i)])
            if (k == j) return true;
        return false;
    };
    size_t count = 0;
    for (int32_t f = 0; f < m->face_count; f++) {
        const int32_t* v = m->faces + 3 * size_t(f);
        for (int k = 0; k < 3; k++) {
            const int32_t i = v[k], j = v[(k + 1) % 3];
            // Both directions are looked up, since two neighbouring faces with the same
            // orientation run along their common edge in opposite directions.
            if (listed(i, j) || listed(j, i)) continue;
            next[size_t(i)].push_back(j);
            count++;
        }
    }
    // Asks for at least one pair, as malloc may return null for zero bytes and that would look
    // like a failure.
    int32_t* edges = static_cast<int32_t*>(malloc((count ? count : 1) * 2 * sizeof(int32_t)));
    if (!edges || count > size_t(INT32_MAX)) {
        free(edges);
        return 0;
    }
    size_t e = 0;
    for (int32_t i = 0; i < m->point_count; i++)
        for (int32_t j : next[size_t(i)]) {
            edges[2 * e] = i;
            edges[2 * e + 1] = j;
            e++;
        }
    // The old list is given up only now that the new one is complete; in a new object it is null.
    free(m->edges);
    m->edges = edges;
    m->edge_count = int32_t(count);
    return 1;
}

static void free_mesh_arrays(MeshObject* m)
{
    for (void* a : {(void*)m->points, (void*)m->faces, (void*)m->edges, (void*)m->screen,
                    (void*)m->clip, (void*)m->moved, (void*)m->texture_u, (void*)m->texture_v,
                    (void*)m->face_normals, (void*)m->vertex_normals, (void*)m->selected,
                    (void*)m->hidden})
        free(a);
}

// Ownership depends on where it fails. When the checks or the calloc refuse, b keeps its arrays;
// after that b is zeroed and the arrays belong to the object, or are freed with it. A caller can
// therefore call FreeMeshArrays on b after either outcome.
Header* NewMeshObject(MeshArrays* b)
{
    if (b->point_count <= 0 || b->face_count <= 0 || !b->points || !b->faces) return nullptr;
    // Edge building, normals and drawing data index the point array with these numbers unchecked,
    // so a bad one must be stopped here.
    for (size_t i = 0; i < 3 * size_t(b->face_count); i++)
        if (b->faces[i] < 0 || b->faces[i] >= b->point_count) {
            ConsolePrint("face index %ld out of bounds: max = %d\n", long(b->faces[i]),
                         b->point_count);
            return nullptr;
        }
    // A point that is no finite number could be neither drawn nor saved.
    for (size_t i = 0; i < 3 * size_t(b->point_count); i++)
        if (!std::isfinite(b->points[i])) {
            ConsolePrint("mesh point %ld is not a finite number\n", long(i / 3));
            return nullptr;
        }
    // Zeroed memory leaves absent arrays null, which free_mesh_arrays needs, and normals_given at
    // 0, so the vertex normals are computed below.
    MeshObject* m = static_cast<MeshObject*>(calloc(1, sizeof(MeshObject)));
    if (!m) return nullptr;
    m->h.class_index = int16_t(MeshClass);
    m->h.layer = CurrentLayer;
    m->point_count = b->point_count;
    m->face_count = b->face_count;
    m->points = b->points;
    m->faces = b->faces;
    // From here on the object owns both arrays; without this the caller's FreeMeshArrays would
    // free them a second time.
    memset(b, 0, sizeof *b);
    const size_t n = size_t(m->point_count), f = size_t(m->face_count);
    const int built = BuildMeshEdges(&m->h);
    m->screen = static_cast<double*>(malloc(n * 2 * sizeof(double)));
    m->clip = static_cast<uint8_t*>(calloc(n, 1));
    m->moved = static_cast<double*>(malloc(n * 3 * sizeof(double)));
    m->selected = static_cast<uint8_t*>(calloc(n, 1));
    m->hidden = static_cast<uint8_t*>(calloc(n, 1));
    m->face_normals = static_cast<double*>(malloc(f * 3 * sizeof(double)));
    m->vertex_normals = static_cast<double*>(malloc(n * 3 * sizeof(double)));
    // All allocations are tested together, which works because freeing null is harmless.
    if (!built || !m->screen || !m->clip || !m->moved || !m->selected || !m->hidden ||
        !m->face_normals || !m->vertex_normals) {
        free_mesh_arrays(m);
        free(m);
        return nullptr;
    }
    compute_normals_and_box(m);
    m->h.color[0] = m->h.color[1] = m->h.color[2] = 255;
    return &m->h;
}

// Takes over the optional arrays as well and nulls the caller's pointers to those it took. When
// null is returned they still belong to the caller. Texture arrays need one double per point,
// normals three.
Header* NewMeshObjectWithData(MeshArrays* b, double** texture_u, double** texture_v,
                              double** vertex_normals)
{
    if (b->point_count == 0 || b->face_count == 0) return nullptr;
    Header* h = NewMeshObject(b);
    if (!h) return nullptr;
    MeshObject* m = as_mesh(h);
    if (texture_u && texture_v) {
        m->texture_u = *texture_u;
        m->texture_v = *texture_v;
        *texture_u = *texture_v = nullptr;
    }
    if (vertex_normals && *vertex_normals) {
        free(m->vertex_normals);
        m->vertex_normals = *vertex_normals;
        *vertex_normals = nullptr;
        // Set after NewMeshObject has computed its own normals; from now on
        // compute_normals_and_box leaves the given ones alone.
        m->normals_given = 1;
    }
    return h;
}

// ---- class slots -------------------------------------------------------------------

static int mesh_free(Header* h)
{
    UnlinkHeader(h);
    FreeDlists(reinterpret_cast<Dlist**>(&h->display));
    free_mesh_arrays(as_mesh(h));
    // Comes last, since the steps before it still read the object.
    free(h);
    return 1;
}

static int mesh_drop_dlist(Header* h, Viewport* v)
{
    FreeDlist(reinterpret_cast<Dlist**>(&h->display), v);
    return 1;
}

// A mesh that shows its points refuses deletion as a whole.
static int mesh_deletable(Header* h)
{
    return as_mesh(h)->points_mode ? 0 : 1;
}

// Null means either that there was nothing to copy or that memory ran out; the caller has to tell
// the two apart.
template <typename T>
static T* copy_array(const T* a, size_t n)
{
    if (!a) return nullptr;
    T* c = static_cast<T*>(malloc(n * sizeof(T)));
    if (c) memcpy(c, a, n * sizeof(T));
    return c;
}

// Copies the source arrays and builds a fresh object from them, so edges, computed normals, box
// and scratch arrays are made anew and not shared.
static Header* mesh_duplicate(Header* h)
{
    MeshObject* m = as_mesh(h);
    const size_t n = size_t(m->point_count), f = size_t(m->face_count);
    MeshArrays b = {copy_array(m->points, 3 * n), copy_array(m->faces, 3 * f), m->point_count,
                    m->face_count, 0, 0};
    double* u = nullptr;
    double* v = nullptr;
    double* normals = m->normals_given ? copy_array(m->vertex_normals, 3 * n) : nullptr;
    const int textures = m->texture_u && m->texture_v;
    if (textures) {
        u = copy_array(m->texture_u, n);
        v = copy_array(m->texture_v, n);
    }
    Header* d = nullptr;
    // Compares the copies with what the source has, so a copy that failed for lack of memory stops
    // the duplicate instead of silently dropping its texture or normals.
    if (b.points && b.faces && (!textures || (u && v)) && (!m->normals_given || normals))
        d = NewMeshObjectWithData(&b, textures ? &u : nullptr, textures ? &v : nullptr, &normals);
    // Frees just what was not taken over: the record and pointers of a successful hand-over are
    // zero or null by now.
    FreeMeshArrays(&b);
    free(u);
    free(v);
    free(normals);
    if (!d) return nullptr;
    MeshObject* c = as_mesh(d);
    c->points_mode = m->points_mode;
    memcpy(c->selected, m->selected, n);
    memcpy(c->hidden, m->hidden, n);
    return FinishDuplicate(d, h);
}

static int mesh_world_box(Header* h, WorldBox* box)
{
    *box = as_mesh(h)->box;
    return 1;
}

static int any_point_selected(const MeshObject* m)
{
    for (int32_t i = 0; i < m->point_count; i++)
        if (m->selected[i]) return 1;
    return 0;
}

// While points are shown, a transform acts on the selected points, so at least one is needed;
// otherwise the whole mesh moves.
static int mesh_can_transform(Header* h, PointFunction, void*, int, int)
{
    MeshObject* m = as_mesh(h);
    return m->points_mode ? any_point_selected(m) : 1;
}

// Applies f in place to the selected points in points mode, or to all points, then refreshes
// normals and box. With points shown but none selected it does nothing and still reports success.
static int mesh_transform(Header* h, PointFunction f, void* data, int, int mirror)
{
    MeshObject* m = as_mesh(h);
    if (m->points_mode && !any_point_selected(m)) return 1;
    for (int32_t i = 0; i < m->point_count; i++) {
        if (m->points_mode && !m->selected[i]) continue;
        double* p = m->points + 3 * size_t(i);
        if (m->normals_given) {
            double* n = m->vertex_normals + 3 * size_t(i);
            double tip[3];
            // The tip of the normal must be found before f overwrites p. Tip and point are then
            // both transformed, and the vector between them is brought back to unit length because
            // f may scale.
            AddVectors(p, n, tip);
            f(p, p, data);
            f(tip, tip, data);
            SubtractPoints(p, tip, n);
            NormalizeVector(n);
        } else {
            f(p, p, data);
        }
    }
    // A mirror reverses the orientation of the triangles, so two corners are swapped: (0,1,2)
    // becomes (0,2,1). This is left out in points mode, where the mesh does not move as a whole.
    // The edges have no direction that matters and are not rebuilt.
    if (mirror && !m->points_mode) {
        for (int32_t k = 0; k < m->face_count; k++) {
            int32_t* t = m->faces + 3 * size_t(k);
            const int32_t s = t[1];
            t[1] = t[2];
            t[2] = s;
        }
        if (m->normals_given)
            for (size_t i = 0; i < 3 * size_t(m->point_count); i++)
                m->vertex_normals[i] = -m->vertex_normals[i];
    }
    compute_normals_and_box(m);
    return 1;
}

// Two 4-byte counts, three 8-byte doubles per point and three 4-byte indices per face: 4 points
// and 2 faces take 8 + 96 + 24 = 128 bytes. Calculated in 64 bits, so 32-bit counts cannot
// overflow it.
static int64_t scene_payload_size(int64_t points, int64_t faces)
{
    return 8 + 24 * points + 12 * faces;
}

// Lowest byte first whatever the machine's own order: 258 is stored as 2, 1, 0, 0. get_int is the
// inverse.
static void put_int(uint8_t* out, int32_t v)
{
    for (int i = 0; i < 4; i++) out[i] = uint8_t(uint32_t(v) >> (8 * i));
}

static int32_t get_int(const uint8_t* in)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; i++) u |= uint32_t(in[i]) << (8 * i);
    return int32_t(u);
}

// Stores points and faces only; texture, given normals and point flags are not part of this form.
// On success the buffer passes to the caller, on failure it is null with size 0.
static int mesh_write_chunk(Header* h, void** buffer, int* size)
{
    MeshObject* m = as_mesh(h);
    *buffer = nullptr;
    *size = 0;
    const int64_t bytes = scene_payload_size(m->point_count, m->face_count);
    // The size is handed back as an int, so a larger payload is refused. The limit also keeps 3 *
    // point_count below within int range.
    uint8_t* b = bytes <= INT32_MAX ? static_cast<uint8_t*>(malloc(size_t(bytes))) : nullptr;
    if (!b) return 0;
    put_int(b, m->point_count);
    put_int(b + 4, m->face_count);
    PutChunkDoubles(b + 8, m->points, 3 * m->point_count);
    uint8_t* f = b + 8 + 24 * size_t(m->point_count);
    for (size_t i = 0; i < 3 * size_t(m->face_count); i++) put_int(f + 4 * i, m->faces[i]);
    ConsolePrint("called mesh->makechunk() pts %d faces %d chunksize %d\n", m->point_count,
                 m->face_count, int(bytes));
    *buffer = b;
    *size = int(bytes);
    return 1;
}

static Header* mesh_read_chunk(SceneChunk* chunk)
{
    if (!chunk || chunk->length < 8 || !chunk->data) {
        ConsolePrint("mesh chunk is empty\n");
        return nullptr;
    }
    const uint8_t* b = static_cast<const uint8_t*>(chunk->data);
    const int32_t points = get_int(b), faces = get_int(b + 4);
    if (points <= 0 || faces <= 0) {
        ConsolePrint("found an empty mesh.. not parsing\n");
        return nullptr;
    }
    const int64_t expected = scene_payload_size(points, faces);
    // Demanding the exact length ties the counts to the data really present, before they are used
    // for allocations and reads.
    if (expected != chunk->length) {
        ConsolePrint("error - incorrect chunksize for a mesh entity:\n");
        ConsolePrint("pts = %d faces = %d chunksize = %lld ch->chunksize = %d\n", points, faces,
                     (long long)expected, chunk->length);
        return nullptr;
    }
    MeshArrays a = {static_cast<double*>(malloc(size_t(points) * 24)),
                    static_cast<int32_t*>(malloc(size_t(faces) * 12)), points, faces, 0, 0};
    if (!a.points || !a.faces) {
        ConsolePrint("Not enough memory to parse chunk\n");
        FreeMeshArrays(&a);
        return nullptr;
    }
    GetChunkDoubles(b + 8, a.points, 3 * points);
    const uint8_t* f = b + 8 + 24 * size_t(points);
    for (size_t i = 0; i < 3 * size_t(faces); i++) a.faces[i] = get_int(f + 4 * i);
    // Refuses bad indices and non-finite points; the FreeMeshArrays after it releases the arrays
    // in that case and finds a zeroed record otherwise.
    Header* h = NewMeshObject(&a);
    FreeMeshArrays(&a);
    return h;
}

static int mesh_get_frame(Header*, AxisFrame* frame)
{
    *frame = WorldPlane;
    return 1;
}

static int mesh_get_render_mesh(Header* h, RenderMesh* r)
{
    MeshObject* m = as_mesh(h);
    r->points = m->points;
    r->faces = m->faces;
    r->point_count = m->point_count;
    r->face_count = m->face_count;
    r->face_normals = m->face_normals;
    r->vertex_normals = m->vertex_normals;
    r->texture_u = m->texture_u;
    r->texture_v = m->texture_v;
    return 1;
}

static int mesh_points_on(Header* h)
{
    as_mesh(h)->points_mode = 1;
    return 1;
}

// Also clears the object's selected flag, but leaves the per-point selection, which is there again
// when points are next turned on.
static int mesh_points_off(Header* h)
{
    as_mesh(h)->points_mode = 0;
    h->flags &= ~uint32_t(HEADER_SELECTED);
    return 1;
}

static int mesh_points_shown(Header* h)
{
    return h && as_mesh(h)->points_mode ? 1 : 0;
}

// Hands out copies of the points that are not hidden, packed together: with point 1 of four
// hidden, entries 0, 1, 2 are points 0, 2, 3. Returns 0 when points are off or memory is short,
// but 1 with count 0 and null arrays when all are hidden. mesh_release_points takes the copies
// back.
static int mesh_get_points(Header* h, double** points, uint8_t** selected, int* count)
{
    MeshObject* m = as_mesh(h);
    if (points) *points = nullptr;
    if (selected) *selected = nullptr;
    if (count) *count = 0;
    if (!m->points_mode) return 0;
    size_t n = 0;
    for (int32_t i = 0; i < m->point_count; i++) n += !m->hidden[i];
    if (n == 0) return 1;
    double* p = static_cast<double*>(malloc(n * 3 * sizeof(double)));
    uint8_t* s = static_cast<uint8_t*>(malloc(n));
    if (!p || !s) {
        free(p);
        free(s);
        return 0;
    }
    size_t k = 0;
    for (int32_t i = 0; i < m->point_count; i++) {
        if (m->hidden[i]) continue;
        memcpy(p + 3 * k, m->points + 3 * size_t(i), 3 * sizeof(double));
        s[k++] = m->selected[i];
    }
    if (points) *points = p; else free(p);
    if (selected) *selected = s; else free(s);
    if (count) *count = int(n);
    return 1;
}

// Frees the copies and writes the selection bytes back into the mesh; changed coordinates are
// dropped.
static int mesh_release_points(Header* h, double** points, uint8_t** selected, int* count)
{
    MeshObject* m = as_mesh(h);
    if (points) {
        free(*points);
        *points = nullptr;
    }
    if (selected && *selected) {
        const int n = count ? *count : 0;
        int k = 0;
        // Walks the points in the same order as mesh_get_points, so entry k meets the point it
        // came from. That holds as long as hidden has not changed in between. Without a count, n
        // is 0 and no selection is written.
        for (int32_t i = 0; i < m->point_count && k < n; i++)
            if (!m->hidden[i]) m->selected[i] = (*selected)[k++];
        free(*selected);
        *selected = nullptr;
    }
    // Reset last, because the loop above still needs the count.
    if (count) *count = 0;
    return 1;
}

// In points mode the point selection is cleared, hidden points included, and the object's own flag
// stays.
static int mesh_deselect(Header* h)
{
    MeshObject* m = as_mesh(h);
    if (m->points_mode)
        memset(m->selected, 0, size_t(m->point_count));
    else
        h->flags &= ~uint32_t(HEADER_SELECTED);
    return 1;
}

// ---- the model file's chunk ------------------------------------------------------

static void write_string_chunk(uint32_t typecode, const char* text, FILE* file, int* ok)
{
    if (!text) return;
    HR_ChunkHeader c;
    *ok &= HR_BeginWriteChunk(typecode, 0, &c, file) == HR_SUCCESS;
    *ok &= HR_WriteString(text, &c) == HR_SUCCESS;
    *ok &= HR_EndWriteChunk(&c) == HR_SUCCESS;
}

static void write_doubles(const double* v, size_t n, HR_ChunkHeader* c, int* ok)
{
    for (size_t i = 0; i < n && *ok; i++) *ok &= HR_WriteDouble(v[i], c) == HR_SUCCESS;
}

// The main chunk holds the counts, points and faces, then nested chunks for the optional parts and
// attributes, closed by MESH_END. ReadMeshChunk depends on the fixed part coming first, since the
// sizes of the nested arrays follow from the point count.
int WriteMeshChunk(Header* h, FILE* file)
{
    MeshObject* m = as_mesh(h);
    const size_t n = size_t(m->point_count);
    int ok = 1;
    HR_ChunkHeader c, inner;
    ok &= HR_BeginWriteChunk(MESH_CHUNK, 0, &c, file) == HR_SUCCESS;
    ok &= HR_WriteInt(m->point_count, &c) == HR_SUCCESS;
    ok &= HR_WriteInt(m->face_count, &c) == HR_SUCCESS;
    write_doubles(m->points, 3 * n, &c, &ok);
    for (size_t i = 0; i < 3 * size_t(m->face_count) && ok; i++)
        ok &= HR_WriteInt(m->faces[i], &c) == HR_SUCCESS;
    if (m->texture_u && m->texture_v) {
        ok &= HR_BeginWriteChunk(MESH_TEXTURE, 0, &inner, file) == HR_SUCCESS;
        write_doubles(m->texture_u, n, &inner, &ok);
        write_doubles(m->texture_v, n, &inner, &ok);
        ok &= HR_EndWriteChunk(&inner) == HR_SUCCESS;
    }
    // Computed normals are not saved; reading the mesh works them out again.
    if (m->normals_given) {
        ok &= HR_BeginWriteChunk(MESH_NORMALS, 0, &inner, file) == HR_SUCCESS;
        write_doubles(m->vertex_normals, 3 * n, &inner, &ok);
        ok &= HR_EndWriteChunk(&inner) == HR_SUCCESS;
    }
    // Packs the four color bytes with the first one lowest: 255, 255, 255, 0 gives 0x00FFFFFF.
    // read_mesh_part unpacks them the same way.
    const uint32_t color = uint32_t(h->color[0]) | uint32_t(h->color[1]) << 8 |
                           uint32_t(h->color[2]) << 16 | uint32_t(h->color[3]) << 24;
    // The value travels in the length argument, so this chunk and the next two have no body and no
    // HR_EndWriteChunk.
    ok &= HR_BeginWriteChunk(MESH_LAYER, h->layer, &inner, file) == HR_SUCCESS;
    ok &= HR_BeginWriteChunk(MESH_COLOR, int32_t(color), &inner, file) == HR_SUCCESS;
    ok &= HR_BeginWriteChunk(MESH_VALUE, h->value, &inner, file) == HR_SUCCESS;
    write_string_chunk(MESH_STRING2, h->strings[1], file, &ok);
    write_string_chunk(MESH_STRING3, h->strings[2], file, &ok);
    ok &= HR_BeginWriteChunk(MESH_END, 0, &inner, file) == HR_SUCCESS;
    ok &= HR_EndWriteChunk(&c) == HR_SUCCESS;
    return ok;
}

// Reads n doubles into a new array, or into *into when it is already there.
static int read_doubles(HR_ChunkHeader* c, double** into, size_t n)
{
    int64_t left = 0;
    // Checks that the chunk still holds n doubles before allocating, so a damaged count cannot ask
    // for a huge array. Dividing the bytes left avoids an overflow in n * 8.
    if (HR_ChunkBytesLeft(c, &left) != HR_SUCCESS || left < 0 || uint64_t(left) / 8 < n) return 0;
    if (!*into) *into = static_cast<double*>(malloc((n ? n : 1) * sizeof(double)));
    if (!*into) return 0;
    for (size_t i = 0; i < n; i++)
        if (HR_ReadDouble(*into + i, c) != HR_SUCCESS) return 0;
    return 1;
}

// Reads a length and that many characters into a new terminated string owned by the caller; null
// when the length is negative or exceeds what the chunk has left.
static char* read_string(HR_ChunkHeader* c)
{
    int32_t length = 0;
    int64_t left = 0;
    if (HR_ReadInt(&length, c) != HR_SUCCESS || length < 0) return nullptr;
    if (HR_ChunkBytesLeft(c, &left) != HR_SUCCESS || left < length) return nullptr;
    char* text = static_cast<char*>(malloc(size_t(length) + 1));
    if (!text) return nullptr;
    if (HR_ReadChars(length, text, c) != HR_SUCCESS) {
        free(text);
        return nullptr;
    }
    text[length] = 0;
    return text;
}

// The mesh of the chunk's fixed part, or null (all read data freed) when
// it is no valid mesh; *readable is 0 when the file itself failed.
static Header* read_mesh_arrays(HR_ChunkHeader* c, int* readable)
{
    int32_t points = 0, faces = 0;
    *readable = 0;
    if (HR_ReadInt(&points, c) != HR_SUCCESS || HR_ReadInt(&faces, c) != HR_SUCCESS) return nullptr;
    int64_t left = 0;
    if (HR_ChunkBytesLeft(c, &left) != HR_SUCCESS) return nullptr;
    // The fixed part has the same sizes as the scene payload; the 8 bytes of the counts are
    // subtracted because they have been read already.
    if (points < 0 || faces < 0 || scene_payload_size(points, faces) - 8 > left) return nullptr;
    MeshArrays a = {nullptr, nullptr, points, faces, 0, 0};
    if (!read_doubles(c, &a.points, 3 * size_t(points))) {
        FreeMeshArrays(&a);
        return nullptr;
    }
    a.faces = static_cast<int32_t*>(malloc((faces ? size_t(faces) : 1) * 12));
    for (size_t i = 0; a.faces && i < 3 * size_t(faces); i++)
        if (HR_ReadInt(a.faces + i, c) != HR_SUCCESS) {
            FreeMeshArrays(&a);
            return nullptr;
        }
    *readable = a.faces != nullptr;
    // The bytes have all been read at this point, so a mesh refused by NewMeshObject returns null
    // with *readable still 1, and the caller can go on through the nested chunks.
    Header* h = *readable ? NewMeshObject(&a) : nullptr;
    FreeMeshArrays(&a);
    return h;
}

// One nested chunk applied to the mesh (or only consumed when there is
// none); 0 when the file cannot be read on.
static int read_mesh_part(HR_ChunkHeader* in, MeshObject* m)
{
    Header* h = m ? &m->h : nullptr;
    const size_t n = m ? size_t(m->point_count) : 0;
    switch (in->typecode) {
    // The value sits in the chunk header, so there is no body to read or skip.
    case MESH_LAYER:
        if (h) h->layer = in->length;
        return 1;
    case MESH_COLOR:
        if (h)
            for (int i = 0; i < 4; i++) h->color[i] = uint8_t(uint32_t(in->length) >> (8 * i));
        return 1;
    case MESH_VALUE:
        if (h) h->value = in->length;
        return 1;
    case MESH_STRING2:
    case MESH_STRING3: {
        if (!h) return HR_SkipChunk(in) == HR_SUCCESS;
        char* text = read_string(in);
        if (!text) return 0;
        char** slot = &h->strings[in->typecode == MESH_STRING2 ? 1 : 2];
        // Frees an earlier string, so a repeated chunk replaces it without a leak.
        free(*slot);
        *slot = text;
        return 1;
    }
    case MESH_NORMALS:
        if (!h) return HR_SkipChunk(in) == HR_SUCCESS;
        // Overwrites the computed normals in the array NewMeshObject allocated; it already has
        // room for three doubles per point.
        if (!read_doubles(in, &m->vertex_normals, 3 * n)) return 0;
        m->normals_given = 1;
        return 1;
    case MESH_TEXTURE:
        if (!h) return HR_SkipChunk(in) == HR_SUCCESS;
        return read_doubles(in, &m->texture_u, n) && read_doubles(in, &m->texture_v, n);
    // An unknown typecode is passed over, not treated as an error.
    default: return HR_SkipChunk(in) == HR_SUCCESS;
    }
}

// Returns the new object, hooked in and drawn, or null. A failure in a nested chunk discards the
// whole mesh, even when its points and faces were good.
Header* ReadMeshChunk(HR_ChunkHeader* chunk, FILE*)
{
    int readable = 0;
    Header* h = read_mesh_arrays(chunk, &readable);
    MeshObject* m = h ? as_mesh(h) : nullptr;
    // Also entered without a mesh when the fixed part was readable, so that the nested chunks are
    // consumed.
    if (readable || h) {
        for (;;) {
            HR_ChunkHeader in;
            const int rc = HR_BeginReadInnerChunk(chunk, &in);
            if (rc == HR_END_OF_FILE) break;  // the chunk ends without an end marker
            if (rc != HR_SUCCESS) {
                readable = 0;
                break;
            }
            if (in.typecode == MESH_END) break;
            if (!read_mesh_part(&in, m)) {
                readable = 0;
                break;
            }
        }
    }
    if (!h || !readable) {
        // A chunk that holds no valid mesh gives no object.
        if (h) FreeHeader(h);
        if (!readable || !h) ConsolePrint("The mesh chunk holds no valid mesh.\n");
        return nullptr;
    }
    if (MergingModel)
        CreateHeader(h);
    else
        HookupHeader(h);
    RegenObjectDisplayLists(h);
    DrawObjectInAllViewports(h);
    return h;
}

// ---- PointsOn and PointsOff --------------------------------------------------------

int PointsOnCommand(void)
{
    if (SelectObjectsPrompt(1) == -1) return 0;
    EraseRestore();
    // PointsOn is called for selected objects of whatever class, not just meshes.
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->flags & HEADER_SELECTED) PointsOn(h);
    RegenSelectedObjects();
    DrawSelectedObjects();
    UpdateDisplay();
    return 1;
}

// Needs no selection: it goes through all objects and turns points off wherever they are on.
int PointsOffCommand(void)
{
    EraseRestore();
    for (Header* h = FirstHeader; h; h = h->next) {
        if (ArePointsOn(h)) {
            PointsOff(h);
            RegenObjectDisplayLists(h);
            DrawObjectInAllViewports(h);
        } else if (h->flags & HEADER_SELECTED) {
            DrawObjectInAllViewports(h);
        }
    }
    UpdateDisplay();
    return 1;
}

// ---- registration -------------------------------------------------------------------

void RegisterMeshClass(void)
{
    const int index = NextClassIndex();
    // Without a free class index MeshClass stays -1 and neither slots nor commands are registered.
    if (index < 0) return;
    MeshClass = index;
    ClassRecord& c = ClassTable[index];
    // Clears the record before the slots are filled, so slots not set stay null;
    // RegisterMeshDisplaySlots must therefore come after it.
    c = {};
    c.name = strdup("Mesh");
    c.free_object = mesh_free;
    c.drop_dlist = mesh_drop_dlist;
    c.deletable = mesh_deletable;
    c.duplicate = mesh_duplicate;
    c.world_box = mesh_world_box;
    c.can_transform = mesh_can_transform;
    c.transform = mesh_transform;
    c.write_chunk = mesh_write_chunk;
    c.read_chunk = mesh_read_chunk;
    c.get_frame = mesh_get_frame;
    c.get_render_mesh = mesh_get_render_mesh;
    c.points_on = mesh_points_on;
    c.points_off = mesh_points_off;
    c.points_shown = mesh_points_shown;
    c.get_points = mesh_get_points;
    c.release_points = mesh_release_points;
    c.select = SelectObjectFlag;
    c.deselect = mesh_deselect;
    RegisterMeshDisplaySlots(&c);
    RegisterMeshCommands();
}
