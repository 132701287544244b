// renderer.cpp: the full renderer. Scan conversion of render meshes into
// horizontal bands with perspective-correct depth, texture coordinates and
// per-pixel normals, a 16-bit band depth buffer, transparent fragments
// sorted and blended per band; the lights with their shadow maps; the
// per-pixel lighting; the texture list; and the "Render" driver that
// antialiases, shows and times the picture.
#include "app/displaynode.h"
#include "app/layers.h"
#include "app/meshclass.h"
#include "app/objects.h"
#include "app/pump.h"
#include "app/scene.h"
#include "display/display.h"
#include "display/render.h"
#include "src/hr/hr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/renderclip.h"
#include "platform/system.h"
#include "platform/win.h"

namespace {

enum { BUCKET_COLUMNS = 300, FRAGMENT_BLOCK_BYTES = 60000,
       FRAGMENTS_PER_BLOCK = 5000 };

struct Band {
    Viewport* vp = nullptr;  // the render viewport; its z-buffer is the band's
    int first = 0, last = 0;
    DIB* picture = nullptr;
    uint8_t** rows = nullptr;
    double near = 0, scale = 0;
    TransparentFragment** buckets = nullptr;
    int bucket_rows = 0;
    bool fragments = false;  // a transparent fragment was kept since the buckets were cleared
};

struct Pool {
    List blocks = {};  // of TransparentFragment* (one 60000-byte block each)
    int block = 0;     // current block index
    int next = 0;      // next free fragment in it
};

Band B;
Pool Fragments;
RenderObjectState Object;
List* Lights = nullptr;
double Footprint = 3;
// The light view whose map is being drawn (z-only fill).
const Viewport* ShadowView = nullptr;
bool ShadowPass = false;

double clamp01(double v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// The 16-bit depth of a distance. Surfaces always fall inside the scene's
// range; a line moved towards the viewer past the nearest depth stays in
// front (0) instead of wrapping round to a far value.
uint16_t depth16(double depth, double near, double scale)
{
    const double z = std::trunc((depth - near) * scale);
    if (!(z > 0))
        return 0;
    return z < 65535 ? uint16_t(z) : uint16_t(65535);
}

void normalize_or_zero(double* v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0 && std::isfinite(l)) {
        v[0] /= l, v[1] /= l, v[2] /= l;
    } else {
        v[0] = v[1] = v[2] = 0;
    }
}

int side_code(const Viewport* vp, double sx, double sy)
{
    return (sx < 0 ? 1 : 0) | (sx > vp->width - 1 ? 2 : 0) | (sy < 0 ? 4 : 0) |
           (sy > vp->height - 1 ? 8 : 0);
}

const Viewport* clip_view()
{
    return ShadowPass ? ShadowView : B.vp;
}

// ---- clipping, shared by the band and the shadow-map passes ----

int zclip_edge(const RenderVertex* P, const RenderVertex* Q, RenderVertex* out)
{
    const Viewport* vp = clip_view();
    LineSpec line;
    MakeLineFromPoints(P->point, Q->point, &line);
    double t;
    if (!GetLinePlaneParameter(&vp->nearplane, &line, &t))
        return 0;
    t = clamp01(t);
    *out = *P;
    for (int k = 0; k < 3; k++)
        out->point[k] = P->point[k] + t * (Q->point[k] - P->point[k]);
    const double d = GetPlaneDistance(out->point, &vp->zplane);
    if (!(d >= vp->nearlimit))
        return 0;
    out->sx = vp->xoff + vp->scale * GetPlaneDistance(out->point, &vp->xplane) / d;
    out->sy = vp->yoff + ScreenYSign * vp->scale * GetPlaneDistance(out->point, &vp->yplane) / d;
    if (!std::isfinite(out->sx) || !std::isfinite(out->sy))
        return 0;
    out->x = std::round(out->sx);
    out->y = std::round(out->sy);
    out->outcode = side_code(vp, out->sx, out->sy);
    out->depth = d;
    for (int k = 0; k < 3; k++)
        out->normal[k] = P->normal[k] + t * (Q->normal[k] - P->normal[k]);
    normalize_or_zero(out->normal);
    out->u = P->u + t * (Q->u - P->u);
    out->v = P->v + t * (Q->v - P->v);
    return 1;
}

int clip_int(const RenderVertex* P, const RenderVertex* Q, int side, RenderVertex* out)
{
    const Viewport* vp = clip_view();
    const bool xside = side == 1 || side == 2;
    const double ps = xside ? P->sx : P->sy, qs = xside ? Q->sx : Q->sy;
    const double e = side == 2 ? vp->width - 1 : (side == 8 ? vp->height - 1 : 0);
    const double t = clamp01(qs != ps ? (e - ps) / (qs - ps) : 0);
    *out = *P;
    out->sx = P->sx + t * (Q->sx - P->sx);
    out->sy = P->sy + t * (Q->sy - P->sy);
    out->x = std::round(out->sx);
    out->y = std::round(out->sy);
    if (out->x == 0 || out->x == vp->width - 1)
        out->sx = out->x;
    if (out->y == 0 || out->y == vp->height - 1)
        out->sy = out->y;
    out->outcode = side_code(vp, out->sx, out->sy);
    if (out->outcode & side) {
        if (ShadowPass)
            ConsolePrint("CalcClipInt screwup! side = %d x = %d y = %d\n", side, int(out->x),
                         int(out->y));
        else
            ConsolePrint("CalcClipInt screwup! side = %d x = %g y = %g  fx = %g fy = %g xmax = "
                         "%g ymax = %g\n",
                         side, out->x, out->y, out->sx, out->sy, double(vp->width - 1),
                         double(vp->height - 1));
        return 0;
    }
    for (int k = 0; k < 3; k++)
        out->point[k] = P->point[k] + t * (Q->point[k] - P->point[k]);
    if (vp->projection == PERSPECTIVE) {
        const double w0 = SafeReciprocal(P->depth), w1 = SafeReciprocal(Q->depth);
        out->depth = SafeReciprocal(w0 + t * (w1 - w0));
        auto lerp = [&](double a, double b) { return (a * w0 + t * (b * w1 - a * w0)) * out->depth; };
        for (int k = 0; k < 3; k++)
            out->normal[k] = lerp(P->normal[k], Q->normal[k]);
        out->u = lerp(P->u, Q->u);
        out->v = lerp(P->v, Q->v);
    } else {
        out->depth = P->depth + t * (Q->depth - P->depth);
        for (int k = 0; k < 3; k++)
            out->normal[k] = P->normal[k] + t * (Q->normal[k] - P->normal[k]);
        out->u = P->u + t * (Q->u - P->u);
        out->v = P->v + t * (Q->v - P->v);
    }
    return 1;
}

}  // namespace

int ZClipRenderEdge(const RenderVertex* P, const RenderVertex* Q, RenderVertex* out)
{
    return zclip_edge(P, Q, out);
}

int CalcRenderClipInt(const RenderVertex* P, const RenderVertex* Q, int side, RenderVertex* out)
{
    return clip_int(P, Q, side, out);
}

int ClipRenderPolygon(const RenderVertex* in, int count, RenderVertex* out, int* out_count)
{
    return ClipPolygonSides(
        in, count, out, out_count,
        [](const RenderVertex& u, const RenderVertex& v, int side, RenderVertex* c) {
            return CalcRenderClipInt(&u, &v, side, c) != 0;
        });
}

namespace {

struct RenderEdge {
    double x, dx, w, dw, uw, duw, vw, dvw, n[3], dn[3];
};

void init_render_edge(RenderEdge* e, const RenderVertex* U, const RenderVertex* V, bool persp)
{
    const double k = SafeReciprocal(V->y - U->y);
    e->x = U->x;
    e->dx = (V->x - U->x) * k;
    if (persp) {
        const double wu = SafeReciprocal(U->depth), wv = SafeReciprocal(V->depth);
        e->w = wu;
        e->dw = (wv - wu) * k;
        e->uw = U->u * wu;
        e->duw = (V->u * wv - e->uw) * k;
        e->vw = U->v * wu;
        e->dvw = (V->v * wv - e->vw) * k;
    } else {
        e->w = U->depth;
        e->dw = (V->depth - U->depth) * k;
        e->uw = U->u;
        e->duw = (V->u - U->u) * k;
        e->vw = U->v;
        e->dvw = (V->v - U->v) * k;
    }
    for (int j = 0; j < 3; j++) {
        e->n[j] = U->normal[j];
        e->dn[j] = (V->normal[j] - U->normal[j]) * k;
    }
}

void step_render_edge(RenderEdge* e)
{
    e->x += e->dx;
    e->w += e->dw;
    e->uw += e->duw;
    e->vw += e->dvw;
    for (int j = 0; j < 3; j++)
        e->n[j] += e->dn[j];
}

// One span of a shadow map: depth only, the smaller depth kept.
void shadow_span(int row, const RenderEdge* l, const RenderEdge* r)
{
    const Viewport* v = ShadowView;
    if (row < 0 || row >= v->height)
        return;
    const double k = SafeReciprocal(r->x - l->x);
    const double dw = (r->w - l->w) * k;
    double w = l->w;
    uint16_t* zrow = v->zbuffer + size_t(row) * size_t(v->zbwidth);
    const int c0 = int(std::trunc(l->x)), c1 = int(std::trunc(r->x));
    for (int c = c0; c < c1; c++, w += dw) {
        if (c < 0 || c >= v->width)
            continue;
        const uint16_t z = depth16(SafeReciprocal(w), v->DepthNear, v->DepthScale);
        if (z < zrow[c])
            zrow[c] = z;
    }
}

void fill_polygon(const RenderVertex* v, int n)
{
    if (n < 3)
        return;
    const Viewport* view = clip_view();
    const bool persp = view->projection == PERSPECTIVE;
    int top = 0;
    double ymax = v[0].y;
    for (int i = 1; i < n; i++) {
        if (v[i].y < v[top].y)
            top = i;
        ymax = std::max(ymax, v[i].y);
    }
    const int lo = ShadowPass ? 0 : B.first, hi = ShadowPass ? view->height - 1 : B.last;
    if (ymax < lo || v[top].y > hi)
        return;
    int i1 = top, i2 = top;
    int n1 = (i1 - 1 + n) % n, n2 = (i2 + 1) % n;
    RenderEdge e1, e2;
    init_render_edge(&e1, &v[i1], &v[n1], persp);
    init_render_edge(&e2, &v[i2], &v[n2], persp);
    int y = int(v[top].y);
    for (int guard = 0; guard <= 2 * n; guard++) {
        const int stop = int(std::min(v[n1].y, v[n2].y));
        if (stop < y) {
            if (!ShadowPass)
                ConsolePrint("Error - y > ystop y = %d ystop = %d\n", y, stop);
            return;
        }
        for (; y < stop; y++) {
            if (y >= lo && y <= hi) {
                const bool first_left = e1.x < e2.x;
                const RenderEdge* l = first_left ? &e1 : &e2;
                const RenderEdge* r = first_left ? &e2 : &e1;
                if (ShadowPass) {
                    shadow_span(y, l, r);
                } else {
                    const int br = y - B.first;
                    DrawRenderSpan(y, B.rows[br],
                                   B.vp->zbuffer + size_t(br) * size_t(B.vp->zbwidth), l, r);
                }
            }
            step_render_edge(&e1);
            step_render_edge(&e2);
        }
        if (stop >= int(ymax))
            return;
        const bool adv1 = int(v[n1].y) == stop, adv2 = int(v[n2].y) == stop;
        if (adv1) {
            i1 = n1;
            n1 = (i1 - 1 + n) % n;
            init_render_edge(&e1, &v[i1], &v[n1], persp);
        }
        if (adv2) {
            i2 = n2;
            n2 = (i2 + 1) % n;
            init_render_edge(&e2, &v[i2], &v[n2], persp);
        }
    }
}

void clip_triangle(const RenderVertex* A, const RenderVertex* Bv, const RenderVertex* C)
{
    if (!((A->outcode | Bv->outcode | C->outcode))) {
        const RenderVertex p[3] = {*A, *Bv, *C};
        fill_polygon(p, 3);
        return;
    }
    RenderVertex poly[4];
    int behind = 0;
    const int n = ClipTriangleNear(A, Bv, C, poly, &behind, zclip_edge);
    if (n == 0)
        return;
    RenderVertex out[RENDER_CLIP_ROOM];
    int m = 0;
    if (ClipRenderPolygon(poly, n, out, &m) && m >= 3)
        fill_polygon(out, m);
}

// Walks the faces of a mesh as seen from the current view: class 2 and
// (when culled) class 1 faces skipped, back faces pushed 0.0001 away with
// their normals reversed.
void draw_mesh_faces(const RenderMesh* mesh)
{
    Viewport* view = const_cast<Viewport*>(clip_view());
    RenderWorkBuffers w;
    if (!PrepareRenderFaces(view, mesh, &w, 0, 1))
        return;
    for (int f = 0; f < mesh->face_count; f++) {
        if (SkipRenderFace(&w, f))
            continue;
        const int cls = w.face_classes[f];
        const int32_t* idx = mesh->faces + 3 * size_t(f);
        if (w.outcodes[idx[0]] & w.outcodes[idx[1]] & w.outcodes[idx[2]])
            continue;
        RenderVertex v[3];
        for (int k = 0; k < 3; k++) {
            MakeRenderVertex(&v[k], idx[k], &w, mesh);
            if (cls == 1) {
                v[k].depth += 0.0001;
                for (int j = 0; j < 3; j++)
                    v[k].normal[j] = -v[k].normal[j];
            }
        }
        clip_triangle(&v[0], &v[1], &v[2]);
    }
}

}  // namespace

void MakeRenderVertex(RenderVertex* out, int index, const RenderWorkBuffers* w,
                      const RenderMesh* mesh)
{
    *out = RenderVertex{};
    const size_t i = size_t(index);
    out->outcode = w->outcodes[i];
    out->depth = w->eye_depths[i];
    std::memcpy(out->point, mesh->points + 3 * i, sizeof out->point);
    std::memcpy(out->normal, mesh->vertex_normals + 3 * i, sizeof out->normal);
    if (!(out->outcode & 16)) {
        out->sx = w->subpixel[2 * i];
        out->sy = w->subpixel[2 * i + 1];
        // Coordinates too large for a pixel are only clipped, never drawn.
        out->x = std::fabs(out->sx) < 1e9 ? std::round(out->sx) : out->sx;
        out->y = std::fabs(out->sy) < 1e9 ? std::round(out->sy) : out->sy;
    }
    // Texture coordinates that are not numbers count as 0.
    if (mesh->texture_u && std::isfinite(mesh->texture_u[i]))
        out->u = mesh->texture_u[i];
    if (mesh->texture_v && std::isfinite(mesh->texture_v[i]))
        out->v = mesh->texture_v[i];
}

void ClipRenderTriangle(const RenderVertex* A, const RenderVertex* Bv, const RenderVertex* C)
{
    clip_triangle(A, Bv, C);
}

void FillRenderPolygon(const RenderVertex* v, int n)
{
    fill_polygon(v, n);
}

void DrawRenderItem(const RenderItem* item)
{
    ShadowPass = false;
    draw_mesh_faces(&item->mesh);
}

void DrawRenderSpan(int row, uint8_t* picture_row, uint16_t* zrow, const void* left_edge,
                    const void* right_edge)
{
    const auto* l = static_cast<const RenderEdge*>(left_edge);
    const auto* r = static_cast<const RenderEdge*>(right_edge);
    const bool persp = B.vp->projection == PERSPECTIVE;
    const double k = SafeReciprocal(r->x - l->x);
    RenderEdge s = *l;
    s.dx = 1;
    s.dw = (r->w - l->w) * k;
    s.duw = (r->uw - l->uw) * k;
    s.dvw = (r->vw - l->vw) * k;
    for (int j = 0; j < 3; j++)
        s.dn[j] = (r->n[j] - l->n[j]) * k;
    const bool mapped = Object.texture || Object.bump;
    const int c0 = RoundToInt(l->x), c1 = RoundToInt(r->x);
    for (int c = c0; c < c1; c++, step_render_edge(&s)) {
        if (c < 0 || c >= B.vp->width)
            continue;
        const double depth = persp ? SafeReciprocal(s.w) : s.w;
        const uint16_t z = depth16(depth, B.near, B.scale);
        double n[3] = {s.n[0], s.n[1], s.n[2]};
        normalize_or_zero(n);
        double u = 0, v = 0;
        if (mapped) {
            u = persp ? s.uw * depth : s.uw;
            v = persp ? s.vw * depth : s.vw;
        }
        if (Object.transparency != 0) {
            AddTransparentFragment(n, c, row, depth, z, u, v);
        } else if (z < zrow[c]) {
            zrow[c] = z;
            ShadePixel(picture_row + 3 * size_t(c), n, c, row, depth, u, v);
        }
    }
}

// ---- transparency ----

int InitTransparency(int band_rows)
{
    FreeTransparency();
    B.buckets = static_cast<TransparentFragment**>(
        std::calloc(size_t(band_rows) * BUCKET_COLUMNS, sizeof(TransparentFragment*)));
    if (!B.buckets)
        return 0;
    B.bucket_rows = band_rows;
    B.fragments = false;
    InitList(&Fragments.blocks, int(sizeof(TransparentFragment*)), 30);
    Fragments.block = Fragments.next = 0;
    TransparentFragment* first = static_cast<TransparentFragment*>(
        std::malloc(sizeof(TransparentFragment) * FRAGMENTS_PER_BLOCK));
    if (!first || !AddToList(&Fragments.blocks, &first)) {
        std::free(first);
        FreeTransparency();
        return 0;
    }
    return 1;
}

void ClearTransparencyBuckets()
{
    B.fragments = false;
    if (B.buckets)
        std::memset(B.buckets, 0, size_t(B.bucket_rows) * BUCKET_COLUMNS * sizeof(*B.buckets));
}

TransparentFragment* NewTransparentFragment()
{
    if (Fragments.block == Fragments.blocks.count) {
        TransparentFragment* b = static_cast<TransparentFragment*>(
            std::malloc(sizeof(TransparentFragment) * FRAGMENTS_PER_BLOCK));
        if (!b || !AddToList(&Fragments.blocks, &b)) {
            std::free(b);
            return nullptr;
        }
    }
    auto* block = *static_cast<TransparentFragment**>(GetListItem(&Fragments.blocks, Fragments.block));
    TransparentFragment* f = block + Fragments.next;
    if (++Fragments.next == FRAGMENTS_PER_BLOCK) {
        Fragments.next = 0;
        Fragments.block++;
    }
    return f;
}

void AddTransparentFragment(double* normal, int column, int row, double depth, uint16_t z,
                            double u, double v)
{
    const int r = row - B.first;
    if (!B.buckets || r < 0 || r >= B.bucket_rows || column < 0 || column > 65535)
        return;
    uint8_t px[3] = {0, 0, 0};
    ShadePixel(px, normal, column, row, depth, u, v);
    TransparentFragment* f = NewTransparentFragment();
    if (!f)
        return;
    f->column = uint16_t(column);
    f->depth = z;
    f->blue = px[0], f->green = px[1], f->red = px[2];
    f->transparency = uint8_t(Object.transparency & 0xFF);
    TransparentFragment** head = &B.buckets[size_t(r) * BUCKET_COLUMNS + size_t(column % BUCKET_COLUMNS)];
    f->next = *head;
    *head = f;
    B.fragments = true;
}

static int CompareFragmentDepth(const void* a, const void* b)
{
    const auto* fa = *static_cast<TransparentFragment* const*>(a);
    const auto* fb = *static_cast<TransparentFragment* const*>(b);
    return fa->depth < fb->depth ? -1 : (fa->depth > fb->depth ? 1 : 0);
}

void ResolveTransparency()
{
    // Without a fragment in the buckets every pixel stays as it is.
    if (!B.buckets || !B.fragments)
        return;
    std::vector<TransparentFragment*> kept;
    const int rows = B.last - B.first + 1;
    for (int r = 0; r < rows && r < B.bucket_rows; r++) {
        for (int x = 0; x < B.vp->width; x++) {
            TransparentFragment** link = &B.buckets[size_t(r) * BUCKET_COLUMNS + size_t(x % BUCKET_COLUMNS)];
            if (!*link)
                continue;
            const uint16_t Z = B.vp->zbuffer[size_t(r) * size_t(B.vp->zbwidth) + size_t(x)];
            kept.clear();
            while (*link) {
                TransparentFragment* f = *link;
                if (f->column != x) {
                    link = &f->next;
                    continue;
                }
                *link = f->next;
                if (f->depth < Z)
                    kept.push_back(f);
            }
            if (kept.empty())
                continue;
            std::qsort(kept.data(), kept.size(), sizeof(TransparentFragment*), CompareFragmentDepth);
            double T = 1, sum[3] = {0, 0, 0};
            for (const TransparentFragment* f : kept) {
                const double o = (255 - f->transparency) / 255.0;
                sum[0] += T * o * f->blue;
                sum[1] += T * o * f->green;
                sum[2] += T * o * f->red;
                T *= 1 - o;
            }
            uint8_t* px = B.rows[r] + 3 * size_t(x);
            for (int c = 0; c < 3; c++) {
                const int v = RoundToInt(T * px[c] + sum[c]);
                px[c] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
        }
    }
}

int TransparencyBlockCount()
{
    return Fragments.blocks.count;
}

void FreeTransparency()
{
    for (int i = 0; i < Fragments.blocks.count; i++)
        std::free(*static_cast<TransparentFragment**>(GetListItem(&Fragments.blocks, i)));
    FreeList(&Fragments.blocks);
    Fragments = Pool{};
    std::free(B.buckets);
    B.buckets = nullptr;
    B.bucket_rows = 0;
}

// ---- lights and shadow maps ----

int CountSpotlights()
{
    int n = 0;
    for (Header* h = FirstHeader; h; h = h->next)
        n += (SpotlightClass >= 0 && h->class_index == SpotlightClass) ? 1 : 0;
    return n;
}

static void make_shadow_view(LightRecord* L, Viewport* v)
{
    const int m = ShadowMapSize;
    *v = Viewport{};
    v->width = v->height = m;
    v->projection = PERSPECTIVE;
    std::memcpy(v->camera, L->apex, sizeof v->camera);
    std::memcpy(v->target, L->cone.center, sizeof v->target);
    std::memcpy(v->vporigin, L->cone.center, sizeof v->vporigin);
    std::memcpy(v->xdir, L->cone.x, sizeof v->xdir);
    std::memcpy(v->ydir, L->cone.y, sizeof v->ydir);
    SubtractPoints(L->apex, L->cone.center, v->zdir);
    normalize_or_zero(v->zdir);
    v->viewplanesize = L->cone.radius / L->cone.height;
    v->xoff = v->yoff = m / 2.0;
    v->windowsize = m / 2.0;
    v->scale = v->windowsize / v->viewplanesize;
    v->invscale = v->viewplanesize / v->windowsize;
    v->nearlimit = 1e-6;
    v->clipdist = 0;
    MakePlaneFromPointNormal(L->apex, v->xdir, &v->xplane);
    MakePlaneFromPointNormal(L->apex, v->ydir, &v->yplane);
    MakePlaneFromPointNormal(L->apex, v->zdir, &v->zplane);
    double np[3];
    AddScaledVector(L->apex, v->zdir, v->clipdist + 1e-6, np);
    MakePlaneFromPointNormal(np, v->zdir, &v->nearplane);
    v->zbwidth = v->zbheight = m;
    v->zbstride = 2 * m;
}

int RenderShadowMap(Viewport* view, const RenderItem* items, int count)
{
    if (!view->zbuffer)
        return 0;
    ShadowView = view;
    for (size_t i = 0, n = size_t(view->zbwidth) * size_t(view->zbheight); i < n; i++)
        view->zbuffer[i] = 0xFFFF;
    if (!SetupDepthRange(view, 32567))
        return 0;
    const bool was = ShadowPass;
    ShadowPass = true;
    for (int i = 0; i < count; i++)
        draw_mesh_faces(&items[i].mesh);
    ShadowPass = was;
    return 1;
}

int BuildLightList(Viewport* vp, int shadow_mode, const RenderItem* items, int count, List* out)
{
    InitList(out, int(sizeof(LightRecord)), 10);
    for (Header* h = FirstHeader; h; h = h->next) {
        if (SpotlightClass < 0 || h->class_index != SpotlightClass)
            continue;
        const SpotlightObject* s = reinterpret_cast<const SpotlightObject*>(h);
        LightRecord L = {};
        L.kind = 0;
        L.cone = s->cone;
        L.colour[0] = h->color[0], L.colour[1] = h->color[1], L.colour[2] = h->color[2];
        L.hotspot = clamp01(s->hotspot);
        CrossProduct(s->cone.x, s->cone.y, L.axis);
        normalize_or_zero(L.axis);
        AddScaledVector(s->cone.center, L.axis, s->cone.height, L.apex);
        double R[3], H[3], a[3];
        AddScaledVector(s->cone.center, s->cone.x, s->cone.radius, R);
        AddScaledVector(s->cone.center, s->cone.x, s->cone.radius * L.hotspot, H);
        SubtractPoints(R, L.apex, a);
        normalize_or_zero(a);
        L.cos_outer = GetClampedDot(a, L.axis);
        SubtractPoints(H, L.apex, a);
        normalize_or_zero(a);
        L.cos_inner = GetClampedDot(a, L.axis);
        L.falloff = SafeReciprocal(L.cos_inner - L.cos_outer);
        if (shadow_mode != 0 && ShadowMapSize > 0 && s->cone.height != 0 &&
            s->cone.radius != 0) {
            make_shadow_view(&L, &L.shadow_view);
            const size_t m = size_t(ShadowMapSize);
            L.shadow_view.zbuffer = static_cast<uint16_t*>(std::malloc(m * m * sizeof(uint16_t)));
            if (L.shadow_view.zbuffer) {
                RenderShadowMap(&L.shadow_view, items, count);
                L.shadow_near = L.shadow_view.DepthNear;
                L.shadow_scale = L.shadow_view.DepthScale;
            }
        }
        if (!AddToList(out, &L)) {
            std::free(L.shadow_view.zbuffer);
            FreeLightList(out);
            return 0;
        }
    }
    if (out->count == 0) {
        LightRecord L = {};
        L.kind = 2;
        L.colour[0] = L.colour[1] = L.colour[2] = 255;
        SubtractPoints(vp->target, vp->camera, L.direction);
        normalize_or_zero(L.direction);
        if (!AddToList(out, &L))
            return 0;
    }
    return 1;
}

void FreeLightList(List* list)
{
    for (int i = 0; i < list->count; i++) {
        LightRecord* L = static_cast<LightRecord*>(GetListItem(list, i));
        std::free(L->shadow_view.zbuffer);
        L->shadow_view.zbuffer = nullptr;
    }
    FreeList(list);
}

static int shadow_ref(double d, double near, double scale)
{
    double r = std::trunc((d - ShadowOffset - near) * scale) - 10;
    r = r < -32768 ? -32768 : (r > 32767 ? 32767 : r);
    return int16_t(r);
}

double ShadowTestNormal(const double* P, const Viewport* view, double near, double scale)
{
    const double d = GetPlaneDistance(P, &view->zplane);
    if (!(d > 0) || !view->zbuffer)
        return 0;
    const double fx = view->xoff + view->scale * GetPlaneDistance(P, &view->xplane) / d;
    const double fy = view->yoff + view->scale * GetPlaneDistance(P, &view->yplane) / d;
    if (!(std::fabs(fx) < 1e9 && std::fabs(fy) < 1e9))
        return 0;
    const int x = RoundToInt(fx), y = RoundToInt(fy);
    if (x - 1 < 0 || x + 1 >= view->width || y - 1 < 0 || y + 1 >= view->height)
        return 0;
    const int ref = shadow_ref(d, near, scale);
    int count = 0;
    for (int r = y - 1; r <= y + 1; r++)
        for (int c = x - 1; c <= x + 1; c++)
            count += int(view->zbuffer[size_t(r) * size_t(view->zbwidth) + size_t(c)]) >= ref;
    return count / 9.0;
}

double ShadowTestBest(const double* P, const double* n, const Viewport* vp, const Viewport* view,
                      double e, double near, double scale)
{
    double p[2];
    if (!ProjectWorldPoint(P, p, vp))
        return 0;
    PlaneEquation plane;
    MakePlaneFromPointNormal(P, n, &plane);
    const double corners[4][2] = {{p[0] - e, p[1] - e}, {p[0] - e, p[1] + e},
                                  {p[0] + e, p[1] - e}, {p[0] + e, p[1] + e}};
    double xmin = HUGE_VAL, xmax = -HUGE_VAL, ymin = HUGE_VAL, ymax = -HUGE_VAL;
    for (const auto& c : corners) {
        double q[3], s[3], sp[2];
        AddScaledVectors2(vp->vporigin, vp->xdir, (c[0] - vp->xoff) / vp->scale, vp->ydir,
                          (c[1] - vp->yoff) / vp->scale, q);
        LineSpec line;
        if (vp->projection == PERSPECTIVE) {
            MakeLineFromPoints(vp->camera, q, &line);
            if (IntersectRayPlane(&plane, &line, s) != 0)
                return 0;
        } else {
            std::memcpy(line.point, q, sizeof line.point);
            std::memcpy(line.dir, vp->zdir, sizeof line.dir);
            if (IntersectLinePlane(&plane, &line, s) != 0)
                return 0;
        }
        if (!ProjectWorldPoint(s, sp, view))
            return 0;
        xmin = std::min(xmin, sp[0]), xmax = std::max(xmax, sp[0]);
        ymin = std::min(ymin, sp[1]), ymax = std::max(ymax, sp[1]);
    }
    if (!(xmax - xmin < 1e6 && ymax - ymin < 1e6 && std::fabs(xmin) < 1e9 && std::fabs(ymin) < 1e9))
        return 0;
    const int i0 = int(std::floor(xmin + 0.5)), i1 = int(std::floor(xmax + 0.5));
    const int j0 = int(std::floor(ymin + 0.5)), j1 = int(std::floor(ymax + 0.5));
    const int nx = std::min(i1 - i0 + 1, 4), ny = std::min(j1 - j0 + 1, 4);
    const double sx = nx ? (xmax - xmin) / nx : 0, sy = ny ? (ymax - ymin) / ny : 0;
    const double d = GetPlaneDistance(P, &view->zplane);
    if (!(d > 0) || nx <= 0 || ny <= 0)
        return 0;
    const int ref = shadow_ref(d, near, scale);
    int occluded = 0;
    for (int i = 0; i < ny; i++)
        for (int j = 0; j < nx; j++) {
            const int c = int(std::floor(xmin + j * sx + 0.5));
            const int r = int(std::floor(ymin + i * sy + 0.5));
            if (c >= 0 && c < view->width && r >= 0 && r < view->height &&
                int(view->zbuffer[size_t(r) * size_t(view->zbwidth) + size_t(c)]) < ref)
                occluded++;
        }
    return double(nx * ny - occluded) / (nx * ny);
}

// ---- pixel shading ----

void SetRenderObjectState(const RenderObjectState* state)
{
    Object = *state;
}

static int dib_colour(const DIB* dib, double u, double v, double* c)
{
    const int W = GetDIBWidth(dib), H = GetDIBHeight(dib);
    const int tx = RoundToInt((W - 1) * clamp01(u)), ty = RoundToInt((H - 1) * clamp01(v));
    if (!IsInsideDIB(dib, tx, ty))
        return 0;
    const uint8_t* row = GetDIBBits(const_cast<DIB*>(dib)) + size_t(ty) * size_t(GetDIBStride(dib));
    uint8_t r, g, b;
    if (!GetDIBRowPixel(dib, row, tx, &r, &g, &b))
        return 0;
    c[0] = r, c[1] = g, c[2] = b;
    return 1;
}

static double bump_level(const DIB* dib, int x, int y)
{
    const uint8_t* row = GetDIBBits(const_cast<DIB*>(dib)) + size_t(y) * size_t(GetDIBStride(dib));
    uint8_t r = 0, g = 0, b = 0;
    GetDIBRowPixel(dib, row, x, &r, &g, &b);
    return (r + g + b) / 765.0;
}

static uint8_t to_byte(double v)
{
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    return uint8_t(RoundToInt(v));
}

void ShadePixel(uint8_t* pixel, double* normal, double x, double y, double depth, double u,
                double v)
{
    const Viewport* vp = B.vp;
    double a = (x - vp->xoff) * vp->invscale, b = (y - vp->yoff) * vp->invscale;
    const bool persp = vp->projection == PERSPECTIVE;
    if (persp)
        a *= depth, b *= depth;
    double P[3], E[3];
    AddScaledVectors3(vp->camera, vp->zdir, depth, vp->xdir, a, vp->ydir, b, P);
    if (persp) {
        SubtractPoints(P, vp->camera, E);
        normalize_or_zero(E);
    } else {
        E[0] = -vp->zdir[0], E[1] = -vp->zdir[1], E[2] = -vp->zdir[2];
    }
    double C[3] = {Object.colour[0], Object.colour[1], Object.colour[2]};
    if (Object.texture && !dib_colour(Object.texture, u, v, C)) {
        ConsolePrint("out of texture bounds.\n");
        return;
    }
    if (Object.bump) {
        const DIB* bm = Object.bump;
        const int W = GetDIBWidth(bm), H = GetDIBHeight(bm);
        const int bx = RoundToInt((W - 1) * clamp01(u)), by = RoundToInt((H - 1) * clamp01(v));
        if (!IsInsideDIB(bm, bx, by)) {
            ConsolePrint("out of bump map bounds.\n");
            return;
        }
        if (bx > 0 && bx < W - 1 && by > 0 && by < H - 1) {
            double t1[3], t2[3];
            GetPerpendicularAxes(normal, t1, t2);
            const double gu = (bump_level(bm, bx + 1, by) - bump_level(bm, bx - 1, by)) * 0.5;
            const double gv = (bump_level(bm, bx, by + 1) - bump_level(bm, bx, by - 1)) * 0.5;
            for (int k = 0; k < 3; k++)
                normal[k] += gu * t1[k] + gv * t2[k];
            normalize_or_zero(normal);
        }
    }
    const double amb[3] = {RenderAmbient.red / 255.0, RenderAmbient.green / 255.0,
                           RenderAmbient.blue / 255.0};
    const double shine = Object.shine;
    const LightRecord* first =
        Lights && Lights->count == 1 ? static_cast<const LightRecord*>(GetListItem(Lights, 0)) : nullptr;
    double out[3];
    if (first && first->kind == 2) {
        double d = GetClampedDot(normal, first->direction);
        d = d < 0 ? 0 : d;
        double spec = 0;
        if (shine != 0) {
            double R[3];
            for (int k = 0; k < 3; k++)
                R[k] = 2 * d * normal[k] - first->direction[k];
            normalize_or_zero(R);
            const double s = GetClampedDot(R, E);
            if (s >= 0)
                spec = std::pow(s, shine) * 255;
        }
        for (int k = 0; k < 3; k++)
            out[k] = C[k] * d + amb[k] * C[k] + spec;
    } else {
        for (int k = 0; k < 3; k++)
            out[k] = RoundToInt(amb[k] * C[k]);
        for (int i = 0; Lights && i < Lights->count; i++) {
            const LightRecord* L = static_cast<const LightRecord*>(GetListItem(Lights, i));
            if (L->kind != 0)
                continue;
            double Ld[3];
            SubtractPoints(P, L->apex, Ld);
            normalize_or_zero(Ld);
            const double cb = GetClampedDot(Ld, L->axis);
            if (!(cb > L->cos_outer))
                continue;
            double d = GetClampedDot(normal, Ld);
            d = d < 0 ? 0 : d;
            double f = 1;
            if (cb < L->cos_inner) {
                const double k = (cb - L->cos_outer) * L->falloff;
                f = k * k * (3 - 2 * k);
            }
            if (RenderShadows == 1)
                f *= ShadowTestNormal(P, &L->shadow_view, L->shadow_near, L->shadow_scale);
            else if (RenderShadows == 2)
                f *= ShadowTestBest(P, normal, vp, &L->shadow_view, Footprint, L->shadow_near,
                                    L->shadow_scale);
            d *= f;
            double spec = -1;
            if (shine != 0) {
                double R[3];
                for (int k = 0; k < 3; k++)
                    R[k] = 2 * d * normal[k] - Ld[k];
                normalize_or_zero(R);
                const double s = GetClampedDot(R, E);
                if (s >= 0)
                    spec = std::pow(s, shine) * 255;
            }
            for (int k = 0; k < 3; k++) {
                const double l = L->colour[k] / 255.0;
                out[k] += spec >= 0 ? RoundToInt(l * spec + l * C[k] * d) : RoundToInt(l * C[k] * d);
            }
        }
    }
    pixel[0] = to_byte(out[2]);
    pixel[1] = to_byte(out[1]);
    pixel[2] = to_byte(out[0]);
}

// ---- textures ----

struct TextureEntry {
    char* name;
    DIB* picture;
    int map;
};

int CountTextureNames(const RenderItem* items, int count)
{
    int n = 0;
    for (int i = 0; i < count; i++)
        n += (items[i].object->strings[1] ? 1 : 0) + (items[i].object->strings[2] ? 1 : 0);
    return n;
}

static bool same_name(const char* a, const char* b)
{
    for (; *a && *b; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

int LoadTextures(List* list, RenderItem* items, int count)
{
    InitList(list, int(sizeof(TextureEntry)), 10);
    for (int pass = 1; pass <= 2; pass++)
        for (int i = 0; i < count; i++) {
            int* index = pass == 1 ? &items[i].texture : &items[i].bump;
            *index = -1;
            const char* name = items[i].object->strings[pass];
            if (!name)
                continue;
            TextureEntry e = {strdup(name), nullptr, list->count};
            if (!e.name || !AddToList(list, &e)) {
                std::free(e.name);
                continue;
            }
            *index = list->count - 1;
        }
    for (int i = 0; i < list->count; i++) {
        auto* e = static_cast<TextureEntry*>(GetListItem(list, i));
        if (e->map != i)
            continue;
        for (int j = i + 1; j < list->count; j++) {
            auto* f = static_cast<TextureEntry*>(GetListItem(list, j));
            if (f->map == j && same_name(e->name, f->name))
                f->map = i;
        }
    }
    for (int i = 0; i < count; i++) {
        for (int* index : {&items[i].texture, &items[i].bump})
            if (*index >= 0)
                *index = static_cast<TextureEntry*>(GetListItem(list, *index))->map;
    }
    for (int i = 0; i < list->count; i++) {
        auto* e = static_cast<TextureEntry*>(GetListItem(list, i));
        if (e->map != i)
            continue;
        e->picture = ReadBitmapFile(e->name);
        if (!e->picture) {
            ConsolePrint("Could not load texture %s\n", e->name);
            for (int k = 0; k < count; k++) {
                if (items[k].texture == i)
                    items[k].texture = -1;
                if (items[k].bump == i)
                    items[k].bump = -1;
            }
        } else {
            ConsolePrint("Loaded a texture: %s\n", e->name);
        }
    }
    return list->count;
}

static DIB* texture_picture(List* list, int index)
{
    auto* e = static_cast<TextureEntry*>(GetListItem(list, index));
    return e ? e->picture : nullptr;
}

void FreeTextures(List* list)
{
    for (int i = 0; i < list->count; i++) {
        auto* e = static_cast<TextureEntry*>(GetListItem(list, i));
        std::free(e->name);
        std::free(e->picture);
    }
    FreeList(list);
}

// ---- lines drawn into the band ----

namespace {

// One black line, z-tested with its depth moved ShadowOffset towards the
// viewer, into the rows of the current band.
void RenderLine(int x0, int y0, int x1, int y1, double d0, double d1)
{
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(d0, d1);
    }
    if (y1 < B.first || y0 > B.last || (x0 == x1 && y0 == y1))
        return;
    const bool persp = B.vp->projection == PERSPECTIVE;
    auto plot = [&](int c, int r, double d) {
        const uint16_t z = depth16(d - ShadowOffset, B.near, B.scale);
        const size_t br = size_t(r - B.first);
        uint16_t* zcell = B.vp->zbuffer + br * size_t(B.vp->zbwidth) + size_t(c);
        if (z < *zcell) {
            *zcell = z;
            uint8_t* px = B.rows[br] + 3 * size_t(c);
            px[0] = px[1] = px[2] = 0;
        }
    };
    const double w0 = persp ? SafeReciprocal(d0) : d0, w1 = persp ? SafeReciprocal(d1) : d1;
    auto depth_at = [&](double w) { return persp ? SafeReciprocal(w) : w; };
    if (std::abs(x1 - x0) < y1 - y0) {
        const double steps = y1 - y0, dx = (x1 - x0) / steps, dw = (w1 - w0) / steps;
        double x = x0, w = w0;
        for (int r = y0; r <= y1; r++, x += dx, w += dw) {
            if (r < B.first || r > B.last)
                continue;
            const int c = RoundToInt(x);
            if (c < 0 || c >= B.vp->width) {
                ConsolePrint("Error - x is out of bounds in RenderLine1 x = %d\n", c);
                continue;
            }
            plot(c, r, depth_at(w));
        }
    } else {
        const int n = std::abs(x1 - x0), sx = x1 > x0 ? 1 : -1;
        const double dy = double(y1 - y0) / n, dw = (w1 - w0) / n;
        double y = y0, w = w0;
        for (int i = 0, c = x0; i <= n; i++, c += sx, y += dy, w += dw) {
            if (c < 0 || c >= B.vp->width) {
                ConsolePrint("Error - x is out of bounds in RenderLine2 x = %d\n", c);
                continue;
            }
            const int r = RoundToInt(y);
            if (r >= B.first && r <= B.last)
                plot(c, r, depth_at(w));
        }
    }
}

// Clips a world segment to the near plane and the picture, projects it and
// draws it with its end depths.
void RenderWorldSegment(const double* P, const double* Q)
{
    const Viewport* vp = B.vp;
    WorldSegment seg;
    std::memcpy(seg.p0, P, sizeof seg.p0);
    std::memcpy(seg.p1, Q, sizeof seg.p1);
    const bool persp = vp->projection == PERSPECTIVE;
    if (persp && !ClipSegmentToPlane(&seg, &vp->nearplane))
        return;
    double a[2], b[2];
    if (!ProjectWorldPoint(seg.p0, a, vp) || !ProjectWorldPoint(seg.p1, b, vp))
        return;
    const double d0 = GetPlaneDistance(seg.p0, &vp->zplane);
    const double d1 = GetPlaneDistance(seg.p1, &vp->zplane);
    const double s[4] = {a[0], a[1], b[0], b[1]};
    for (double v : s)
        if (!(std::fabs(v) < 1e9))
            return;
    double t0 = 0, t1 = 1;
    if (!ClipSegmentToRect(s, 0, 0, vp->width - 1, vp->height - 1, &t0, &t1))
        return;
    double e0 = d0, e1 = d1;
    if (t0 != 0 || t1 != 1) {
        auto depth = [&](double t) {
            return persp ? SafeReciprocal(SafeReciprocal(d0) + t * (SafeReciprocal(d1) - SafeReciprocal(d0)))
                         : d0 + t * (d1 - d0);
        };
        a[0] = s[0] + t0 * (s[2] - s[0]), a[1] = s[1] + t0 * (s[3] - s[1]);
        b[0] = s[0] + t1 * (s[2] - s[0]), b[1] = s[1] + t1 * (s[3] - s[1]);
        e0 = depth(t0), e1 = depth(t1);
    }
    RenderLine(RoundToInt(a[0]), RoundToInt(a[1]), RoundToInt(b[0]), RoundToInt(b[1]), e0, e1);
}

// A chord of a display curve's span: drawn when it reaches the band's rows,
// its depths taken from the span's points at the chord's ends.
int RenderCurveChord(int x0, int y0, int x1, int y1, double t0, double t1, void* data)
{
    const HR_Bezier* span = static_cast<const HR_Bezier*>(data);
    if (y1 < B.first || y0 > B.last)
        return 0;
    double P[3], Q[3];
    if (HR_EvBezier(span, t0, P) < 0 || HR_EvBezier(span, t1, Q) < 0)
        return 0;
    RenderLine(x0, y0, x1, y1, GetPlaneDistance(P, &B.vp->zplane), GetPlaneDistance(Q, &B.vp->zplane));
    return 0;
}

// Every kernel object's display curves on a visible layer, flattened to half
// a pixel through the render viewport's matrix. The trees are walked with an
// explicit stack: a shell of many faces must not recurse that deep.
void RenderDisplayCurves()
{
    std::vector<DisplayNode*> stack;
    for (Header* h = FirstHeader; h; h = h->next) {
        if (h->class_index != NkObjectClassIndex || !IsObjectVisible(h) || !h->display)
            continue;
        stack.assign(1, static_cast<DisplayNode*>(h->display));
        while (!stack.empty()) {
            DisplayNode* node = stack.back();
            stack.pop_back();
            if (node->next)
                stack.push_back(node->next);
            if (node->child)
                stack.push_back(node->child);
            for (int i = 0; i < node->bezlist.num; i++)
                FlattenBezier(node->bezlist.bez[i].cv, node->bezlist.bez[i].order, B.vp, B.vp->bbmatrix, 0.5,
                              RenderCurveChord, &node->bezlist.bez[i]);
        }
    }
}

// The three edges of every triangle of the item's mesh.
void RenderMeshEdges(const RenderItem* item)
{
    const RenderMesh* m = &item->mesh;
    for (int f = 0; f < m->face_count; f++) {
        const int32_t* idx = m->faces + 3 * size_t(f);
        bool sound = true;
        for (int k = 0; k < 3; k++)
            sound = sound && idx[k] >= 0 && idx[k] < m->point_count;
        if (!sound)
            continue;
        for (int k = 0; k < 3; k++)
            RenderWorldSegment(m->points + 3 * size_t(idx[k]), m->points + 3 * size_t(idx[(k + 1) % 3]));
    }
}

}  // namespace

// ---- the driver ----

int CollectRenderItems(RenderItem** out, int* count)
{
    *out = nullptr;
    *count = 0;
    int n = 0;
    RenderMesh m;
    for (Header* h = FirstHeader; h; h = h->next)
        n += IsObjectVisible(h) && GetObjectRenderMesh(h, &m) ? 1 : 0;
    if (n == 0)
        return 0;
    auto* items = static_cast<RenderItem*>(std::calloc(size_t(n), sizeof(RenderItem)));
    if (!items)
        return 0;
    int k = 0;
    for (Header* h = FirstHeader; h && k < n; h = h->next)
        if (IsObjectVisible(h) && GetObjectRenderMesh(h, &items[k].mesh)) {
            items[k].object = h;
            items[k].texture = items[k].bump = -1;
            k++;
        }
    *out = items;
    *count = k;
    return k;
}

void DownsampleBand(DIB* output, int r0, int n, DIB* band, int A)
{
    const int s = 2 * A, w = GetDIBWidth(output), bw = GetDIBWidth(band);
    const int bh = GetDIBHeight(band), oh = GetDIBHeight(output);
    const int ostride = GetDIBStride(output), bstride = GetDIBStride(band);
    const double div = A == 1 ? 9 : 25;
    uint8_t* obits = GetDIBBits(output);
    const uint8_t* bbits = GetDIBBits(band);
    for (int i = r0; i < r0 + n; i++) {
        const int base = s * (i - r0);
        if (i < 0 || i >= oh || base < 0 || base + s >= bh)
            continue;
        uint8_t* orow = obits + size_t(i) * size_t(ostride);
        for (int x = 0; x < w && s * x + s < bw; x++) {
            double sum[3] = {0, 0, 0};
            for (int r = base; r <= base + s; r++) {
                const uint8_t* p = bbits + size_t(r) * size_t(bstride) + 3 * size_t(s * x);
                for (int c = 0; c <= s; c++)
                    for (int k = 0; k < 3; k++)
                        sum[k] += p[3 * c + k];
            }
            for (int k = 0; k < 3; k++)
                orow[3 * x + k] = uint8_t(RoundToInt(sum[k] / div));
        }
    }
}

HWND LastRenderWindow = nullptr;

int RenderScene(Viewport* vp)
{
    const DWORD t0 = timeGetTime();
    RenderItem* items = nullptr;
    int count = 0;
    if (!CollectRenderItems(&items, &count)) {
        ConsolePrint("Nothing to render.\n");
        return 0;
    }
    const int ow = RenderUseViewportSize ? vp->width : RenderWidth;
    const int oh = RenderUseViewportSize ? vp->height : RenderHeight;
    if (ow < 1 || oh < 1 || ow > 16384 || oh > 16384) {
        ConsolePrint("Invalid render size %d x %d.\n", ow, oh);
        std::free(items);
        return 0;
    }
    if (RenderShadows != 0 && (ShadowMapSize < 16 || ShadowMapSize > 8192)) {
        ConsolePrint("Invalid shadow map size %d.\n", ShadowMapSize);
        std::free(items);
        return 0;
    }
    Viewport* saved = static_cast<Viewport*>(std::malloc(sizeof(Viewport)));
    if (!saved) {
        std::free(items);
        return 0;
    }
    std::memcpy(saved, vp, sizeof(Viewport));
    const int w = ow, h = oh;
    if (!RenderUseViewportSize) {
        vp->width = w;
        vp->height = h;
        vp->xoff = (w - 1) / 2.0;
        vp->yoff = (h - 1) / 2.0;
        vp->windowsize = std::min(vp->xoff, vp->yoff);
        vp->scale = vp->windowsize / vp->viewplanesize;
    }
    const int A = RenderAntiAlias == 1 || RenderAntiAlias == 2 ? RenderAntiAlias : 0;
    int band_height = 100;
    Footprint = 3;
    if (A) {
        vp->xoff = A * w;
        vp->yoff = A * h;
        vp->width = 2 * A * w + 1;
        vp->height = 2 * A * h + 1;
        vp->scale *= 2 * A;
        band_height = A == 1 ? 201 : 301;
        Footprint = A == 1 ? 6 : 12;
    }
    vp->invscale = 1 / vp->scale;
    ScreenYSign = 1;
    ComputeViewMatrix(vp, vp->bbmatrix);
    vp->portrect[0] = 0, vp->portrect[1] = 0;
    vp->portrect[2] = vp->width - 1, vp->portrect[3] = vp->height - 1;
    const int W = vp->width;
    uint16_t* zb = static_cast<uint16_t*>(std::malloc(size_t(W) * size_t(band_height) * 2));
    DIB* band = CreateDIB(W, band_height, 24);
    uint8_t** band_rows = band ? CreateDIBRowTable(band) : nullptr;
    DIB* output = CreateDIB(w, h, 24);
    List lights = {}, textures = {};
    bool window_owns = false;
    auto cleanup = [&]() {
        FreeLightList(&lights);
        FreeTextures(&textures);
        FreeTransparency();
        std::free(band_rows);
        std::free(band);
        std::free(zb);
        std::free(items);
        if (!window_owns)
            std::free(output);
        std::memcpy(vp, saved, sizeof(Viewport));
        std::free(saved);
        Lights = nullptr;
        B = Band{};
        ResetScreenYSign();
    };
    if (!zb || !band || !band_rows || !output) {
        ConsolePrint("Not enough memory to render.\n");
        cleanup();
        return 0;
    }
    vp->zbuffer = zb;
    vp->zbwidth = W;
    vp->zbheight = band_height;
    vp->zbstride = 2 * W;
    B.vp = vp;
    if (CountSpotlights() > 0)
        ConsolePrint("Creating light and shadow data.\n");
    BuildLightList(vp, RenderShadows, items, count, &lights);
    Lights = &lights;
    ScreenYSign = 1;
    if (CountTextureNames(items, count) > 0) {
        ConsolePrint("Loading textures.\n");
        LoadTextures(&textures, items, count);
    } else {
        InitList(&textures, int(sizeof(TextureEntry)), 10);
    }
    ConsolePrint("Rendering...\n");
    if (!SetupDepthRange(vp, 32567) || !InitTransparency(band_height)) {
        cleanup();
        return 0;
    }
    B.vp = vp;
    B.near = vp->DepthNear;
    B.scale = vp->DepthScale;
    B.picture = band;
    B.rows = band_rows;
    // An 8-bit screen shows an 8-bit copy, redone from the output after
    // every band: greys with the display palette's table, else dithered
    // into the picker palette.
    const bool screen8 = DisplayBitDepth == 8;
    DIB* output8 = nullptr;
    uint8_t **output_rows = nullptr, **output8_rows = nullptr;
    HWND window = nullptr;
    if (screen8) {
        output8 = CreateDIB(w, h, 8);
        if (output8) {
            if (RenderGrays)
                SetDIBDisplayColors(output8);
            else
                SetDIBPickerColors(output8);
            window = CreateDisplayWindow(output, output8, RenderGrays);
        }
        if (!window)
            std::free(output8);
    } else {
        window = ShowDIBWindow(output, 0);
    }
    if (!window) {
        cleanup();
        return 0;
    }
    window_owns = true;
    if (screen8) {
        output_rows = CreateDIBRowTable(output);
        output8_rows = CreateDIBRowTable(output8);
    }
    LastRenderWindow = window;
    for (int start = vp->height - band_height;; start -= band_height - 1) {
        if (CheckEscapeKey())
            break;
        if (start + band_height < 0)
            break;
        for (size_t i = 0, n = size_t(W) * size_t(band_height); i < n; i++)
            zb[i] = 0xFFFF;
        ClearTransparencyBuckets();
        FillDIB24(band, RenderBackground.red, RenderBackground.green, RenderBackground.blue);
        B.first = std::max(start, 0);
        B.last = std::min(vp->height - 1, start + band_height - 1);
        if (B.first >= B.last)
            break;
        if (CurveRenderingOn)
            RenderDisplayCurves();
        for (int i = 0; i < count; i++) {
            RenderItem* it = &items[i];
            const bool nk = it->object->class_index == NkObjectClassIndex;
            if (nk ? NkEdgeRenderingOn : EdgeRenderingOn)
                RenderMeshEdges(it);
            const bool uv = it->mesh.texture_u && it->mesh.texture_v;
            RenderObjectState st = {};
            st.colour[0] = it->object->color[0];
            st.colour[1] = it->object->color[1];
            st.colour[2] = it->object->color[2];
            st.shine = it->object->color[3];
            st.transparency = it->object->value;
            st.texture = uv && it->texture >= 0 ? texture_picture(&textures, it->texture) : nullptr;
            st.bump = uv && it->bump >= 0 ? texture_picture(&textures, it->bump) : nullptr;
            SetRenderObjectState(&st);
            DrawRenderItem(it);
        }
        ResolveTransparency();
        // The output rows this band fills (rows of the bottom-up picture).
        int row0 = B.first, rows = B.last - B.first + 1;
        if (!A) {
            DIBBlt(output, 0, B.first, w, B.last - B.first + 1, band, 0, 0);
        } else {
            const int r0 = B.first / (2 * A);
            const int n = (B.last - 2 * A) / (2 * A) - r0 + 1;
            DownsampleBand(output, r0, n, band, A);
            row0 = r0, rows = n;
        }
        if (output_rows && output8_rows) {
            if (RenderGrays)
                GrayScaleDIB(output, output_rows, output8, output8_rows);
            else
                OrderedDitherDIB(output, output_rows, output8, output8_rows);
        }
        // Only the band's rows are shown again: the window shows the picture
        // at its origin, its last row at the top.
        if (rows > 0) {
            const RECT shown = {0, std::max(0, h - row0 - rows), w, std::min(h, h - row0)};
            InvalidateRect(window, &shown, FALSE);
        }
        UpdateWindow(window);
    }
    ConsolePrint("Transparency used %.2f megabytes.\n",
                 TransparencyBlockCount() * 60000.0 / 1024 / 1024);
    std::free(output_rows);
    std::free(output8_rows);
    cleanup();
    InvalidateRect(window, nullptr, FALSE);
    ConsolePrint("%g seconds elapsed", (timeGetTime() - t0) / 1000.0);
    return 1;
}

int RenderCommand()
{
    if (!ActiveViewport)
        return 0;
    return RenderScene(ActiveViewport);
}
