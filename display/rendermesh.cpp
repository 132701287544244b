// rendermesh.cpp: what both shaded renderers do with a render mesh before
// any pixel is drawn: face normals, facing classes, projection of the
// vertices with outcodes and depths, the depth range of the visible scene,
// and the shared growable per-vertex and per-face work arrays.
#include "app/meshclass.h"
#include "display/display.h"
#include "display/render.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Turns a render mesh and a viewport into the arrays a renderer fills triangles from.
// PrepareRenderFaces is the main path: it makes sure the work arrays are large enough, classifies
// the faces, then projects the vertices, and SkipRenderFace later reads the classes back.
// SetupDepthRange has to run earlier when fixed depths are wanted, since it stores the near depth
// and scale that the projection takes from the viewport. The arrays live in one static struct that
// is handed out as a copy of its pointers, so a later allocation or free makes earlier copies
// stale.
static RenderWorkBuffers Work = {};

static void free_work(RenderWorkBuffers* w)
{
    std::free(w->screen);
    std::free(w->subpixel);
    std::free(w->outcodes);
    std::free(w->face_classes);
    std::free(w->needed);
    std::free(w->fixed_depths);
    std::free(w->eye_depths);
    std::free(w->shades);
    *w = RenderWorkBuffers{};
}

int AllocRenderWorkBuffers(int vertex_capacity, int face_capacity)
{
    // The old arrays go first, so a failed call leaves Work empty with zero capacities instead of
    // keeping the former arrays. Contents are not carried over.
    free_work(&Work);
    if (vertex_capacity < 1 || face_capacity < 1)
        return 0;
    const size_t nv = size_t(vertex_capacity), nf = size_t(face_capacity);
    RenderWorkBuffers w = {};
    w.screen = static_cast<ScreenPixel*>(std::malloc(nv * sizeof(ScreenPixel)));
    // Two doubles per vertex: x at 2 * i, y at 2 * i + 1.
    w.subpixel = static_cast<double*>(std::malloc(nv * 2 * sizeof(double)));
    w.outcodes = static_cast<uint8_t*>(std::malloc(nv));
    w.face_classes = static_cast<uint8_t*>(std::malloc(nf));
    w.needed = static_cast<uint8_t*>(std::malloc(nv));
    w.fixed_depths = static_cast<int32_t*>(std::malloc(nv * sizeof(int32_t)));
    w.eye_depths = static_cast<double*>(std::malloc(nv * sizeof(double)));
    w.shades = static_cast<int32_t*>(std::malloc(nv * sizeof(int32_t)));
    if (!w.screen || !w.subpixel || !w.outcodes || !w.face_classes || !w.needed ||
        !w.fixed_depths || !w.eye_depths || !w.shades) {
        // Never leave a renderer half the arrays: all or none.
        free_work(&w);
        return 0;
    }
    w.vertex_capacity = vertex_capacity;
    w.face_capacity = face_capacity;
    Work = w;
    return 1;
}

int InitRenderWorkBuffers()
{
    return AllocRenderWorkBuffers(50000, 50000);
}

int GrowRenderWorkBuffers(int vertex_count, int face_count)
{
    return AllocRenderWorkBuffers(vertex_count, face_count);
}

void GetRenderWorkBuffers(RenderWorkBuffers* out)
{
    *out = Work;
}

void FreeRenderWorkBuffers()
{
    free_work(&Work);
}

// Either count can trigger a reallocation, and both capacities then become exactly what the mesh
// needs: with room for 50000 and 50000, a mesh of 60000 points and 100 faces leaves room for 60000
// and 100. The copy in out is fetched again after growing because the first one points at freed
// arrays.
int PrepareRenderWorkBuffers(const RenderMesh* mesh, RenderWorkBuffers* out)
{
    GetRenderWorkBuffers(out);
    if (mesh->point_count > out->vertex_capacity || mesh->face_count > out->face_capacity ||
        !out->screen) {
        if (!GrowRenderWorkBuffers(mesh->point_count, mesh->face_count))
            return 0;
        GetRenderWorkBuffers(out);
    }
    return out->screen != nullptr;
}

// The copy comes from malloc and belongs to the caller. Null means no source, a size of 0 or no
// memory, and the caller cannot tell these apart.
void* DuplicateMemory(const void* source, size_t size)
{
    if (!source || size == 0)
        return nullptr;
    void* p = std::malloc(size);
    if (p)
        std::memcpy(p, source, size);
    return p;
}

void ComputeFaceNormals(int face_count, const double* points, const int32_t* faces,
                        double* normals)
{
    for (int f = 0; f < face_count; f++) {
        const double* a = points + 3 * size_t(faces[3 * f]);
        const double* b = points + 3 * size_t(faces[3 * f + 1]);
        const double* c = points + 3 * size_t(faces[3 * f + 2]);
        double e1[3], e2[3];
        SubtractPoints(a, b, e1);
        SubtractPoints(a, c, e2);
        double* n = normals + 3 * size_t(f);
        // Zero is stored first, so a face with a zero edge or with parallel edges keeps a zero
        // normal; ClassifyFaces takes that as degenerate.
        n[0] = n[1] = n[2] = 0;
        if (IsZeroVector(e1) || IsZeroVector(e2))
            continue;
        // With unit edges the zero test on the cross product depends on the angle between them,
        // not on the size of the face. Points (0,0,0), (2,0,0), (0,3,0) give the normal (0,0,1).
        NormalizeVectorOrZero(e1);
        NormalizeVectorOrZero(e2);
        double m[3];
        CrossProduct(e1, e2, m);
        if (IsZeroVector(m))
            continue;
        NormalizeVectorOrZero(m);
        n[0] = m[0], n[1] = m[1], n[2] = m[2];
    }
}

static bool finite3(const double* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// A face that names a point the mesh does not have, or a point that is not
// a finite number, is never drawn: it counts as degenerate.
static bool face_is_sound(const RenderMesh* m, int f)
{
    for (int k = 0; k < 3; k++) {
        const int32_t i = m->faces[3 * size_t(f) + size_t(k)];
        // The index is checked before the point is read through it.
        if (i < 0 || i >= m->point_count || !finite3(m->points + 3 * size_t(i)))
            return false;
    }
    return finite3(m->face_normals + 3 * size_t(f));
}

// Gives each face class 0 (facing the viewer), 1 (facing away) or 2 (degenerate), and marks in
// needed the vertices of class 0 faces. Both arrays are cleared first because they are reused from
// mesh to mesh.
void ClassifyFaces(const Viewport* vp, const RenderMesh* mesh, uint8_t* classes, uint8_t* needed)
{
    std::memset(needed, 0, size_t(mesh->point_count));
    std::memset(classes, 0, size_t(mesh->face_count));
    double L[3];
    SubtractPoints(vp->target, vp->camera, L);
    NormalizeVectorOrZero(L);
    const bool persp = vp->projection == PERSPECTIVE;
    for (int f = 0; f < mesh->face_count; f++) {
        if (!face_is_sound(mesh, f)) {
            classes[f] = 2;
            continue;
        }
        const double* n = mesh->face_normals + 3 * size_t(f);
        const int32_t* idx = mesh->faces + 3 * size_t(f);
        // Without this test a zero normal would give a dot of 0 and pass as facing.
        if (n[0] == 0 && n[1] == 0 && n[2] == 0) {
            classes[f] = 2;
            continue;
        }
        // In perspective the line of sight differs from face to face, so it is taken anew through
        // the first corner; a parallel view keeps the one direction computed above. A camera
        // exactly on that corner has no direction, which makes the face degenerate.
        if (persp) {
            const double* a = mesh->points + 3 * size_t(idx[0]);
            SubtractPoints(a, vp->camera, L);
            if (IsZeroVector(L)) {
                classes[f] = 2;
                continue;
            }
            NormalizeVectorOrZero(L);
        }
        if (GetClampedDot(L, n) >= 0) {
            needed[idx[0]] = needed[idx[1]] = needed[idx[2]] = 1;
        } else {
            classes[f] = 1;
        }
    }
}

void ShadeVertices(const Viewport* vp, int point_count, const double* vertex_normals,
                   int32_t* shades, double levels)
{
    double L[3];
    SubtractPoints(vp->target, vp->camera, L);
    NormalizeVectorOrZero(L);
    for (int i = 0; i < point_count; i++) {
        const double s = GetClampedDot(L, vertex_normals + 3 * size_t(i)) * levels;
        // Cut toward zero: a dot of 0.5 with 255 levels gives 127. A normal turned away gives a
        // negative shade, which is stored as it is.
        shades[i] = std::isfinite(s) ? int32_t(std::trunc(s)) : 0;
    }
}

static void project_one(const Viewport* vp, const double* p, int i, const RenderWorkBuffers* w,
                        bool fixed, bool eye, double near, double scale)
{
    // Cleared before the early returns, so a rejected vertex does not keep the pixel or fixed
    // depth of an earlier mesh. The subpixel pair is not cleared and is written once the near test
    // has passed, so check the outcode before reading it.
    w->screen[i] = ScreenPixel{0, 0};
    if (fixed)
        w->fixed_depths[i] = 0;
    const double d = GetPlaneDistance(p, &vp->zplane);
    if (eye)
        w->eye_depths[i] = d;
    if (!std::isfinite(d)) {
        w->outcodes[i] = 1 | 2 | 4 | 8;
        return;
    }
    const bool persp = vp->projection == PERSPECTIVE;
    // Code 16 marks a vertex nearer than the near limit. Leaving here also keeps the perspective
    // division below away from such depths.
    if (persp && d < vp->nearlimit) {
        w->outcodes[i] = 16;
        return;
    }
    if (fixed) {
        double z = std::trunc((d - near) * scale);
        // Points a hair outside the scene box still fit the 16.16 word.
        z = z < -32768 ? -32768 : (z > 32767 ? 32767 : z);
        // The whole number goes into the upper 16 bits: with near 10 and scale 100, depth 12 gives
        // 200, stored as 200 * 65536 = 13107200. The shift is done unsigned because older C++
        // standards do not define it for negative values.
        w->fixed_depths[i] = int32_t(uint32_t(int32_t(z)) << 16);
    }
    const double ex = GetPlaneDistance(p, &vp->xplane);
    const double ey = GetPlaneDistance(p, &vp->yplane);
    double sx, sy;
    if (persp) {
        sx = vp->xoff + vp->scale * ex / d;
        sy = vp->yoff + ScreenYSign * vp->scale * ey / d;
    } else {
        sx = vp->xoff + vp->scale * ex;
        sy = vp->yoff + ScreenYSign * vp->scale * ey;
    }
    w->subpixel[2 * size_t(i)] = sx;
    w->subpixel[2 * size_t(i) + 1] = sy;
    uint8_t code = 0;
    if (!std::isfinite(sx) || !std::isfinite(sy)) {
        w->outcodes[i] = 1 | 2 | 4 | 8;
        return;
    }
    // Values this large may not fit an int16_t pixel, so the outcode is taken from the doubles and
    // screen stays at 0, 0. The subpixel pair still holds the true position.
    if (std::fabs(sx) > 32766 || std::fabs(sy) > 32766) {
        code |= sx < 0 ? 1 : 0;
        code |= sx > vp->width - 1 ? 2 : 0;
        code |= sy < 0 ? 4 : 0;
        code |= sy > vp->height - 1 ? 8 : 0;
        w->outcodes[i] = code;
        return;
    }
    const int x = RoundToInt(sx), y = RoundToInt(sy);
    code |= x < 0 ? 1 : 0;
    code |= x >= vp->width ? 2 : 0;
    code |= y < 0 ? 4 : 0;
    code |= y >= vp->height ? 8 : 0;
    w->outcodes[i] = code;
    w->screen[i].x = int16_t(x);
    w->screen[i].y = int16_t(y);
}

void ProjectVertices(const Viewport* vp, const RenderMesh* mesh, const RenderWorkBuffers* w,
                     int fixed, int eye, double near, double scale, const uint8_t* needed)
{
    std::memset(w->outcodes, 0, size_t(mesh->point_count));
    for (int i = 0; i < mesh->point_count; i++) {
        // A vertex skipped here has outcode 0 but stale screen and depth entries, so a face that
        // uses it must not be drawn.
        if (needed && !needed[i])
            continue;
        project_one(vp, mesh->points + 3 * size_t(i), i, w, fixed != 0, eye != 0, near, scale);
    }
}

void ProjectNeededVertices(const Viewport* vp, const RenderMesh* mesh,
                           const RenderWorkBuffers* w, int fixed, int eye, double near,
                           double scale)
{
    ProjectVertices(vp, mesh, w, fixed, eye, near, scale, w->needed);
}

// Measures the eight corners of the visible objects' box along the view line and stores near depth
// and scale in the viewport. A return of 0 leaves both stored values as they were.
int SetupDepthRange(Viewport* vp, double span)
{
    double v[3];
    SubtractPoints(vp->camera, vp->target, v);
    if (!NormalizeVectorOrZero(v))
        return 0;
    PlaneEquation plane;
    MakePlaneFromPointNormal(vp->camera, v, &plane);
    WorldBox box;
    if (!GetVisibleObjectsBox(&box))
        return 0;
    double far = -HUGE_VAL, near = HUGE_VAL;
    for (int k = 0; k < 8; k++) {
        // The bits of k choose min or max per axis: k = 5 takes max x, min y, max z.
        const double c[3] = {(k & 1) ? box.max[0] : box.min[0], (k & 2) ? box.max[1] : box.min[1],
                             (k & 4) ? box.max[2] : box.min[2]};
        const double d = GetPlaneDistance(c, &plane);
        far = d > far ? d : far;
        near = d < near ? d : near;
    }
    if (!std::isfinite(far) || !std::isfinite(near))
        return 0;
    if (vp->projection == PERSPECTIVE) {
        // Parts of the scene behind the eye must not stretch the range, so it starts at 0 at the
        // earliest.
        near = near < 0 ? 0 : near;
        far = far < 0 ? 0 : far;
        if (!(far > 0)) {
            ConsolePrint("no objects, or all objects are behind viewpoint.\n");
            return 0;
        }
    }
    // The margin gives a flat scene a usable range: everything at depth 10 becomes 9.99 to 10.01,
    // and the scale span / 0.02.
    far += 0.01;
    near -= 0.01;
    if (std::fabs(far - near) < 0.001)
        return 0;
    vp->DepthNear = near;
    vp->DepthScale = span / (far - near);
    return 1;
}

int PrepareRenderFaces(const Viewport* vp, const RenderMesh* mesh, RenderWorkBuffers* w, int fixed,
                       int eye)
{
    if (!PrepareRenderWorkBuffers(mesh, w))
        return 0;
    ClassifyFaces(vp, mesh, w->face_classes, w->needed);
    // When back faces are drawn too, their vertices are missing from needed, so all vertices are
    // projected.
    ProjectVertices(vp, mesh, w, fixed, eye, vp->DepthNear, vp->DepthScale,
                    CullBackFaces ? w->needed : nullptr);
    return 1;
}

bool SkipRenderFace(const RenderWorkBuffers* w, int f)
{
    // CullBackFaces must not change between PrepareRenderFaces and this test, or class 1 faces
    // could be drawn from vertices that were not projected.
    const int cls = w->face_classes[f];
    return cls == 2 || (cls == 1 && CullBackFaces);
}
