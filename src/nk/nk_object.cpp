// nk_object: the scene class of kernel objects. A scene object of this
// class owns one kernel curve, face or shell together with its display
// tree; this file brings kernel objects into that shape, wraps them,
// registers the class with the kernel's start-up and fills its slots.
#include "app/app.h"
#include "app/displaynode.h"
#include "commands/commands.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkscene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Density that NewNkObject stores in each new header. Changing it leaves the value held by
// existing objects alone.
int ConstantParameterDensity = 1;
int NkCheckFlag = 0;

// The cast relies on the Header being the first member of NkObjectHeader, as does free_slot, which
// frees the whole block through the Header pointer.
static NkObjectHeader* nk_header(Header* h)
{
    return reinterpret_cast<NkObjectHeader*>(h);
}

static DisplayNode* root_of(Header* h)
{
    return h ? static_cast<DisplayNode*>(h->display) : nullptr;
}

// Leaves null pointers and zero counts, so a second call does no harm and render_mesh_slot sees
// that it has to mesh again.
void FreeNkObjectRenderMesh(NkObjectHeader* k)
{
    free(k->points);
    free(k->vertex_normals);
    free(k->vertex_u);
    free(k->vertex_v);
    free(k->faces);
    free(k->face_normals);
    k->points = k->vertex_normals = k->vertex_u = k->vertex_v = k->face_normals = nullptr;
    k->faces = nullptr;
    k->point_count = k->face_count = 0;
}

// ---- bringing kernel objects into the scene ------------------------------------

// A face closed in itself is oriented as the outer side of a shell made
// around it would be.
static void orient_closed_face(NK_FACE* face)
{
    // The shell is only a probe for the orientation. Face and shell are unlinked from each other
    // before the shell is freed, so that the face outlives it. If no shell can be made, the face
    // stays as it is.
    NK_SHELL* sh = nk_faces_to_sh(face);
    if (!sh)
        return;
    if (sh->outer < 0)
        face->flipnorm = face->flipnorm == 0 ? 1 : 0;
    face->owner = nullptr;
    sh->face0 = nullptr;
    nk_free((void**)&sh);
}

// The object as a curve, a face or a shell. *made is set when the result is
// a new object (the input then freed); a refused input stays the caller's.
static void* normalise(void* ob, bool* made)
{
    *made = false;
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID: {
        // A spline is freed whether or not the conversion worked, which is why consumed_by_new
        // counts it as taken.
        NK_CURVE* crv = nullptr;
        const int rc = nk_ob_to_crv(ob, &crv);
        nk_free(&ob);
        *made = true;
        return rc < 0 ? nullptr : crv;
    }
    case NK_CURVE_ID:
    case NK_FACE_ID:
        return ob;
    case NK_SURFACE_ID: {
        void* out = nullptr;
        // A surface that passes the nk_q_g1 test becomes one face; any other is handed to
        // nk_srf_to_sh and becomes a shell.
        if (nk_q_g1(ob)) {
            NK_FACE* face = nullptr;
            out = nk_ob_to_face(ob, &face) < 0 ? nullptr : face;
        } else {
            NK_SURFACE* srf = (NK_SURFACE*)ob;
            out = nk_srf_to_sh(&srf);
            ob = srf;  // taken by the shell, or still ours
        }
        nk_free(&ob);
        *made = true;
        return out;
    }
    case NK_SHELL_ID: {
        NK_SHELL* sh = (NK_SHELL*)ob;
        if (nk_count(sh) == 1) {
            // A shell of one face is reduced to that face. Both links are cut first, or freeing
            // the shell would take the face with it.
            NK_FACE* face = sh->face0;
            sh->face0 = nullptr;
            face->owner = nullptr;
            nk_free((void**)&sh);
            *made = true;
            return face;
        }
        // The recomputed flag, not the routine's answer, says which way the
        // shell faces.
        sh->outer = 0;
        nk_set_sh_outer(sh);
        if (sh->outer < 0)
            nk_sh_flip(sh);
        return sh;
    }
    default:
        return nullptr;
    }
}

// Whether NewNkObject takes ob whatever its result: a spline, a surface and
// a shell of one face are replaced by new objects.
static bool consumed_by_new(void* ob)
{
    // Must be asked before NewNkObject is called, because afterwards ob may already be freed. The
    // classes here have to match the cases where normalise sets *made.
    const int id = nk_ob_rec(ob);
    return id == NK_SPLINE_ID || id == NK_SURFACE_ID || (id == NK_SHELL_ID && nk_count(ob) == 1);
}

// The classes NewNkObject takes; anything else is refused by normalise.
static bool normalisable(void* ob)
{
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
    case NK_CURVE_ID:
    case NK_FACE_ID:
    case NK_SURFACE_ID:
    case NK_SHELL_ID:
        return true;
    default:
        return false;
    }
}

// Non-finite numbers met by finite_item while an object is written out.
static int nonfinite_items;

// A write function that stores nothing and counts the non-finite doubles passing through. It
// answers the full count so that the writer carries on as after a successful write. The value is
// copied out with memcpy because buf need not be aligned for a double.
static size_t finite_item(const void* buf, size_t size, size_t count, void*)
{
    if (size == sizeof(double))
        for (size_t i = 0; i < count; i++) {
            double d;
            memcpy(&d, (const char*)buf + i * sizeof d, sizeof d);
            nonfinite_items += !std::isfinite(d);
        }
    return count;
}

// Whether every number of a kernel object is finite: its stream is
// written to nowhere and each double of it looked at. Huge typed input can
// overflow a construction (a chord-length knot, a radius squared) even when
// every number typed was finite.
static bool finite_object(void* ob)
{
    static char nowhere;
    // The write function is shared by the whole kernel, so the previous one is put back before
    // returning, also when nk_write fails.
    NK_WRITE_FN saved = nk_set_write_fn(finite_item);
    nonfinite_items = 0;
    const int rc = nk_write(ob, &nowhere);
    nk_set_write_fn(saved);
    return rc == 0 && nonfinite_items == 0;
}

// Wraps a kernel object in a new Header that is not yet in the scene list; AddToScene or the
// caller puts it there. On success the Header owns the object. On failure the answer is null, and
// ob has been freed exactly when consumed_by_new held for it; otherwise it is still the caller's.
Header* NewNkObject(void* ob)
{
    if (!ob)
        return nullptr;
    if (normalisable(ob) && !finite_object(ob)) {
        ConsolePrint("The object holds numbers too large to be stored; it was not made.\n");
        if (consumed_by_new(ob))
            nk_free(&ob);
        return nullptr;
    }
    // The class is read now because normalise may free ob, and the message below still needs its
    // name.
    const int id = nk_ob_rec(ob);
    bool made = false;
    void* kob = normalise(ob, &made);
    if (!kob) {
        ConsolePrint("NewNkObject(): Couldn't convert input object: %s\n", nk_class_name(id));
        return nullptr;
    }
    // Scene objects live in space, so a plane curve gets a third coordinate of 0.
    if (nk_ob_rec(kob) == NK_CURVE_ID && nk_dim(kob) == 2)
        nk_crv_add_dim((NK_CURVE*)kob, 0.0);
    if (nk_ob_rec(kob) == NK_FACE_ID && qzr_q_closed(kob))
        orient_closed_face((NK_FACE*)kob);
    SetEdgeCurveOwners(kob);

    NkObjectHeader* k = (NkObjectHeader*)calloc(1, sizeof(NkObjectHeader));
    if (!k) {
        // An object made by normalise is unknown to the caller and must be freed here; one passed
        // through unchanged is left to the caller.
        ConsolePrint("Not enough memory to create object\n");
        if (made)
            nk_free(&kob);
        return nullptr;
    }
    Header* h = &k->h;
    h->class_index = (int16_t)NkObjectClassIndex;
    h->layer = CurrentLayer;
    h->color[0] = h->color[1] = h->color[2] = 255;
    h->color[3] = 0;
    if (!AttachDisplayTree(h, kob) || !h->display) {
        ConsolePrint("Failed to create object...\n");
        FreeDisplayTree(root_of(h));
        free(k);
        if (made)
            nk_free(&kob);
        return nullptr;
    }
    k->density = ConstantParameterDensity;
    return h;
}

// Takes over objects of the five classes normalisable lists, whether or not they reach the scene,
// and answers 1 or 0. A caller must not use such an object after a 0.
int AddToScene(void* ob)
{
    if (!ob)
        return 0;
    // The scene takes the objects it can hold: one NewNkObject refuses is
    // freed here (objects of other classes stay the caller's).
    const bool owned = normalisable(ob) && !consumed_by_new(ob);
    Header* h = NewNkObject(ob);
    if (!h) {
        if (owned)
            nk_free(&ob);
        return 0;
    }
    AddObjectToScene(h);
    return 1;
}

// A failed conversion gives null, which AddToScene turns into 0.
int AddNurbToScene(const HR_Nurb* curve)
{
    return AddToScene(NurbToNkSpline(curve));
}

int AddNurbSrfToScene(const HR_NurbSrf* srf)
{
    return AddToScene(NurbSrfToNkSurface(srf));
}

// Answers null for a header of another class, for one without a display tree and before the class
// is registered. The slots below rely on this as their test for a usable object.
void* GetHeaderNkObject(Header* h)
{
    if (!h || NkObjectClassIndex < 0 || h->class_index != NkObjectClassIndex || !h->display)
        return nullptr;
    return root_of(h)->nkobp;
}

// The id field of a kernel object points back to its display node, which makes the way from object
// to header direct.
DisplayNode* GetNkObjectNode(void* ob)
{
    return ob ? static_cast<DisplayNode*>(static_cast<NK_OB*>(ob)->id) : nullptr;
}

Header* GetNkObjectHeader(void* ob)
{
    DisplayNode* node = GetNkObjectNode(ob);
    return node ? node->header : nullptr;
}

int IsNkObjectRoot(void* ob)
{
    DisplayNode* node = GetNkObjectNode(ob);
    return node && !node->parent ? 1 : 0;
}

// Works only on the object at the root of a display tree; a part of a larger object, such as a
// face in a shell, is refused with 0. The caller's pointer is cleared because the object belongs
// to the header.
int DeleteNkObjectHeader(void** ob)
{
    if (!ob || !IsNkObjectRoot(*ob))
        return 0;
    Header* h = GetNkObjectHeader(*ob);
    if (!h)
        return 0;
    DeleteHeader(h);
    *ob = nullptr;
    return 1;
}

// Goes by the ctype mark of a single-spline curve. The shape is not measured, so an unmarked round
// curve answers 0.
int IsNkCircle(void* ob)
{
    if (nk_ob_rec(ob) != NK_CURVE_ID)
        return 0;
    NK_CURVE* crv = (NK_CURVE*)ob;
    return crv->nbs == 1 && crv->bs0 && crv->bs0->ctype == NK_CIRCLE ? 1 : 0;
}

// ---- class slots -----------------------------------------------------------------

static int cp_mode_of(Header* h)
{
    DisplayNode* root = root_of(h);
    return root ? root->cp_mode : 0;
}

// The order matters: the kernel object is fetched from the root before the tree is freed, and
// control point mode is left while the tree still exists. The object itself goes last.
static int free_slot(Header* h)
{
    UnlinkHeader(h);
    DisplayNode* root = root_of(h);
    void* ob = root ? root->nkobp : nullptr;
    if (root && root->cp_mode)
        SetControlPointMode(ob, 0);
    FreeNkObjectRenderMesh(nk_header(h));
    FreeDisplayTree(root);
    h->display = nullptr;
    free(h);
    nk_free(&ob);
    return 1;
}

// Drops the lists of one viewport from a node; ForEachDisplayNode carries the viewport through the
// untyped argument.
static void drop_node_dlist(DisplayNode* node, void* vp)
{
    FreeDlist(&node->dlists, (Viewport*)vp);
}

static int drop_dlist_slot(Header* h, Viewport* vp)
{
    ForEachDisplayNode(root_of(h), drop_node_dlist, vp);
    return 1;
}

// An object showing its control points cannot be deleted.
static int deletable_slot(Header* h)
{
    return cp_mode_of(h) ? 0 : 1;
}

static void set_highlight(DisplayNode* node, void* value)
{
    node->highlight = *(int*)value;
}

// Copies the cached mesh array by array. Points and normals take three doubles, u and v one, faces
// three 32-bit indices: 100 points and 180 faces need 2400 bytes for points and 2160 for faces. If
// one allocation fails the whole copy is dropped, and render_mesh_slot builds it anew. The target
// must hold no mesh, as its pointers are overwritten.
static void copy_render_mesh(const NkObjectHeader* from, NkObjectHeader* to)
{
    const size_t np = from->point_count > 0 ? (size_t)from->point_count : 0;
    const size_t nf = from->face_count > 0 ? (size_t)from->face_count : 0;
    struct {
        void* src;
        void** dst;
        size_t bytes;
    } arrays[] = {
        {from->points, (void**)&to->points, 24 * np},
        {from->vertex_normals, (void**)&to->vertex_normals, 24 * np},
        {from->vertex_u, (void**)&to->vertex_u, 8 * np},
        {from->vertex_v, (void**)&to->vertex_v, 8 * np},
        {from->faces, (void**)&to->faces, 12 * nf},
        {from->face_normals, (void**)&to->face_normals, 24 * nf},
    };
    bool ok = true;
    for (auto& a : arrays) {
        *a.dst = nullptr;
        if (!a.src || a.bytes == 0)
            continue;
        *a.dst = malloc(a.bytes);
        if (*a.dst)
            memcpy(*a.dst, a.src, a.bytes);
        else
            ok = false;
    }
    to->point_count = from->point_count;
    to->face_count = from->face_count;
    if (!ok)
        FreeNkObjectRenderMesh(to);
}

// The arrays are borrowed, so they are not freed here; n stays 0 when nothing is delivered.
static int count_points(Header* h)
{
    double* pts = nullptr;
    uint8_t* sel = nullptr;
    int n = 0;
    GetControlPoints(h, &pts, &sel, &n);
    return n;
}

// Copies the kernel object, wraps the copy through NewNkObject and then carries over control point
// mode or highlight, density and mesh. FinishDuplicate is reached only when all of this worked.
static Header* duplicate_slot(Header* h)
{
    void* ob = GetHeaderNkObject(h);
    if (!ob)
        return nullptr;
    void* copy = nk_copy(ob);
    if (!copy)
        return nullptr;
    // Recorded before the call, for after a failure it decides whether the copy is still here to
    // be freed.
    const bool consumed = consumed_by_new(copy);
    Header* d = NewNkObject(copy);
    if (!d) {
        if (!consumed)
            nk_free(&copy);
        return nullptr;
    }
    const int mode = cp_mode_of(h);
    if (mode) {
        void* dob = GetHeaderNkObject(d);
        SetControlPointMode(dob, mode);
        const int n = count_points(h);
        int m = count_points(d);
        if (m != n) {
            SetControlPointMode(dob, mode);
            m = count_points(d);
        }
        if (m == 0) {
            // The new Header is not in any list: free it here, or it is lost.
            FreeHeader(d);
            return nullptr;
        }
        DisplayNode* src = root_of(h);
        DisplayNode* dst = root_of(d);
        // Selection flags match points by position, so they are copied only when both objects have
        // the same number.
        if (m == n && src->cv_selected && dst->cv_selected)
            memcpy(dst->cv_selected, src->cv_selected, (size_t)n);
    } else {
        int value = (h->flags & HEADER_SELECTED) ? 1 : 0;
        ForEachDisplayNode(root_of(d), set_highlight, &value);
    }
    // NewNkObject gave the copy the current setting; it should keep the density of its source.
    nk_header(d)->density = nk_header(h)->density;
    copy_render_mesh(nk_header(h), nk_header(d));
    return FinishDuplicate(d, h);
}

// Empties a list without releasing it, unlike drop_node_dlist: the counts and the screen box are
// reset and the Dlist stays attached to the node.
static void reset_node_dlist(DisplayNode* node, void* vp)
{
    Dlist* dl = FindDlist(node->dlists, (Viewport*)vp);
    if (!dl)
        return;
    dl->numlines = dl->numpoints = 0;
    dl->box = ScreenRect{};
}

static int reset_dlist_slot(Header* h, Viewport* vp)
{
    if (!h)
        return 0;
    ForEachDisplayNode(root_of(h), reset_node_dlist, vp);
    return 1;
}

static int build_dlist_slot(Header* h, Viewport* vp)
{
    if (!regenobject(root_of(h), vp)) {
        ConsolePrint("regenobject returned FALSE\n");
        return 0;
    }
    return 1;
}

// Nothing to draw counts as success, so a hidden object answers 1 and not the value of a failed or
// stopped drawing.
static int draw_slot(Header* h, Viewport* vp, InterruptTest stop)
{
    if (!IsObjectVisible(h))
        return 1;
    return DrawNodeTree(root_of(h), vp, stop, 0);
}

static int draw_selected_slot(Header* h, Viewport* vp, InterruptTest stop)
{
    if (!IsObjectVisible(h))
        return 1;
    return DrawNodeTree(root_of(h), vp, stop, 1);
}

static int select_region_slot(Header*, Viewport*, void*, const double*, const double*, int)
{
    return 0;
}

// Fills the box only when the kernel has one for the object; on 0 the caller's box is untouched.
static int world_box_slot(Header* h, WorldBox* box)
{
    void* ob = GetHeaderNkObject(h);
    NK_MMBOX* b = ob ? nk_ob_box(ob) : nullptr;
    if (!b)
        return 0;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    if (nk_ob_box_pts(ob, lo, hi) < 0)
        return 0;
    for (int i = 0; i < 3; ++i) {
        box->min[i] = lo[i];
        box->max[i] = hi[i];
    }
    box->valid = 1;
    return 1;
}

// Answers only once the root node has a display list for this viewport, since the rectangle is
// read from that list and not computed here.
static int screen_rect_slot(Header* h, Viewport* vp, double* rect4)
{
    DisplayNode* root = root_of(h);
    Dlist* dl = root ? FindDlist(root->dlists, vp) : nullptr;
    if (!dl)
        return 0;
    rect4[0] = dl->box.x0;
    rect4[1] = dl->box.y0;
    rect4[2] = dl->box.x1;
    rect4[3] = dl->box.y1;
    return 1;
}

// While control points are shown, at least one must be selected, as only those are moved.
// Otherwise just a shell under a non-affine map is refused, in step with the same refusal in
// transform_slot.
static int can_transform_slot(Header* h, PointFunction, void*, int affine, int)
{
    DisplayNode* root = root_of(h);
    if (!h || !root)
        return 0;
    if (root->cp_mode) {
        if (!root->cv_selected)
            return 0;
        for (int i = 0; i < root->cv_count; ++i)
            if (root->cv_selected[i])
                return 1;
        return 0;
    }
    if (nk_ob_rec(root->nkobp) == NK_SHELL_ID && !affine)
        return 0;
    return 1;
}

static double vlen(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The cached render mesh carried along by an affine map: normals follow as
// the mapped difference of a point and the point one normal away.
static void map_render_mesh(NkObjectHeader* k, PointFunction f, void* data, int reverse)
{
    // Swapping two corners reverses the winding of a triangle: 4, 7, 9 becomes 4, 9, 7.
    if (reverse)
        for (int i = 0; i < k->face_count; ++i) {
            int32_t* t = k->faces + 3 * i;
            const int32_t s = t[1];
            t[1] = t[2];
            t[2] = s;
        }
    for (int i = 0; i < k->point_count; ++i) {
        double* P = k->points + 3 * i;
        double* N = k->vertex_normals ? k->vertex_normals + 3 * i : nullptr;
        double Q[3] = {P[0], P[1], P[2]};
        double mq[3], mp[3];
        // Taking the difference of two mapped points cancels the translation. Moving by (5, 0, 0),
        // P = (1, 0, 0) with N = (0, 0, 1) gives (6, 0, 1) minus (6, 0, 0), so N is unchanged. A
        // difference of zero length gives a zero normal.
        if (N) {
            Q[0] += N[0], Q[1] += N[1], Q[2] += N[2];
            f(Q, mq, data);
        }
        f(P, mp, data);
        if (N) {
            double d[3] = {mq[0] - mp[0], mq[1] - mp[1], mq[2] - mp[2]};
            const double l = vlen(d);
            for (int j = 0; j < 3; ++j)
                N[j] = l > 0 ? d[j] / l : 0;
        }
        P[0] = mp[0], P[1] = mp[1], P[2] = mp[2];
    }
    // Face normals depend on both the moved points and the corner order, so they are computed
    // after both have changed.
    if (k->face_normals)
        ComputeFaceNormals(k->face_count, k->points, k->faces, k->face_normals);
}

static int transform_slot(Header* h, PointFunction f, void* data, int affine, int reverse)
{
    void* ob = GetHeaderNkObject(h);
    if (!ob)
        return 0;
    const int mode = cp_mode_of(h);
    if (mode) {
        // In control point mode the map applies to the selected points alone, whatever the class
        // of the object.
        MoveSelectedControlPoints(ob, f, data);
    } else {
        switch (nk_ob_rec(ob)) {
        case NK_CURVE_ID:
            MapNkObjectPoints(ob, f, data);
            if (reverse)
                nk_flip(&ob);
            break;
        case NK_FACE_ID:
            MapNkObjectPoints(ob, f, data);
            // A non-affine map of the control points does not carry the surface and its edge
            // curves along alike, so the edges are rebuilt from the face, before any flip.
            if (!affine)
                nk_face_rebuild_edges((NK_FACE*)ob, 0.01);
            if (reverse)
                nk_flip(&ob);
            break;
        case NK_SHELL_ID:
            // Refused before a point has been moved, so the shell is left whole.
            if (!affine)
                return 0;
            MapNkObjectPoints(ob, f, data);
            break;
        default:
            return 0;
        }
    }
    // The display data was derived from the old points and has to be rebuilt after either branch.
    RebuildBezlists(h);
    // The cached mesh can follow only an affine map of the whole object. In other cases it is
    // dropped, and render_mesh_slot makes a new one when asked.
    if (!affine || mode) {
        FreeNkObjectRenderMesh(nk_header(h));
        return 1;
    }
    map_render_mesh(nk_header(h), f, data, reverse);
    return 1;
}

// Writes the object to a kernel memory buffer and hands the caller a malloc copy, because the
// buffer itself is released here. Every failure leaves a null buffer and size 0.
static int write_chunk_slot(Header* h, void** buffer, int* size)
{
    *buffer = nullptr;
    *size = 0;
    void* ob = GetHeaderNkObject(h);
    if (!ob)
        return 0;
    NK_MEM_BUF* mem = nk_write_mem(ob);
    if (!mem)
        return 0;
    if (mem->length <= 0) {
        nk_mem_buf_free(&mem);
        return 0;
    }
    void* copy = malloc((size_t)mem->length);
    if (!copy) {
        ConsolePrint("Not enough memory to process object\n");
        nk_mem_buf_free(&mem);
        return 0;
    }
    memcpy(copy, mem->bytes, (size_t)mem->length);
    *buffer = copy;
    *size = mem->length;
    nk_mem_buf_free(&mem);
    return 1;
}

static Header* read_chunk_slot(SceneChunk* chunk)
{
    void* ob = nullptr;
    if (chunk && chunk->data && chunk->length > 0) {
        // The buffer only points at the bytes of the chunk, so it lives on the stack and is not
        // freed.
        NK_MEM_BUF mem = {chunk->length, (unsigned char*)chunk->data};
        ob = nk_read_mem(&mem);
    }
    if (!ob) {
        ConsolePrint("error reading databuffer\n");
        return nullptr;
    }
    const bool consumed = consumed_by_new(ob);
    Header* h = NewNkObject(ob);
    // As in duplicate_slot, an object that NewNkObject refused without consuming it is still owned
    // here.
    if (!h && !consumed)
        nk_free(&ob);
    return h;
}

static int get_frame_slot(Header* h, AxisFrame* frame)
{
    *frame = WorldPlane;
    double O[3], X[3], Y[3], N[3];
    void* ob = GetHeaderNkObject(h);
    // A straight curve has no plane of its own: nk_ob_plane_frame then answers 1 with N zero, and
    // the zero test turns it away. On failure the frame stays the world plane.
    if (!ob || nk_ob_plane_frame(ob, O, X, Y, N) < 0 || IsZeroVector(X) || IsZeroVector(N))
        return 0;
    NormalizeVector(X);
    NormalizeVector(N);
    double y[3];
    // The y axis is computed afresh because the two tangents of a surface need not be
    // perpendicular. N = (0, 0, 1) and X = (1, 0, 0) give y = (0, 1, 0), a right-handed set.
    CrossProduct(N, X, y);
    NormalizeVector(y);
    for (int i = 0; i < 3; ++i) {
        frame->origin[i] = O[i];
        frame->x[i] = X[i];
        frame->y[i] = y[i];
    }
    return 1;
}

// Meshes on first demand and keeps the result in the header until a transform or the object's end
// drops it. The pointers in out are borrowed from that cache: the caller must not free them or
// hold them beyond such a change. Curves have no mesh.
static int render_mesh_slot(Header* h, RenderMesh* out)
{
    void* ob = GetHeaderNkObject(h);
    if (!ob || nk_ob_rec(ob) == NK_CURVE_ID)
        return 0;
    NkObjectHeader* k = nk_header(h);
    if (k->point_count <= 0 || k->face_count <= 0) {
        FreeNkObjectRenderMesh(k);
        int limit = 20000;
        // A shell may use 2000 per face once that exceeds 20000: 10 faces stay at 20000, 12 faces
        // get 24000.
        if (nk_ob_rec(ob) == NK_SHELL_ID && 2000 * nk_count(ob) > limit)
            limit = 2000 * nk_count(ob);
        if (!NkRenderMesher(ob, &k->points, &k->vertex_normals, &k->vertex_u, &k->vertex_v,
                            &k->faces, &k->point_count, &k->face_count, 20.0, 4.0, limit, 0, 0)) {
            FreeNkObjectRenderMesh(k);
            return 0;
        }
        // Asks for room for at least one normal, since malloc of zero bytes may answer null and
        // look like a failure.
        k->face_normals = (double*)malloc(24 * (size_t)(k->face_count > 0 ? k->face_count : 1));
        if (!k->face_normals) {
            FreeNkObjectRenderMesh(k);
            return 0;
        }
        ComputeFaceNormals(k->face_count, k->points, k->faces, k->face_normals);
    }
    out->points = k->points;
    out->faces = k->faces;
    out->point_count = k->point_count;
    out->face_count = k->face_count;
    out->face_normals = k->face_normals;
    out->vertex_normals = k->vertex_normals;
    out->texture_u = k->vertex_u;
    out->texture_v = k->vertex_v;
    return 1;
}

static int points_on_slot(Header* h)
{
    SetControlPointMode(GetHeaderNkObject(h), 1);
    return 1;
}

static int points_off_slot(Header* h)
{
    if (cp_mode_of(h))
        SetControlPointMode(GetHeaderNkObject(h), 0);
    return 1;
}

static int points_shown_slot(Header* h)
{
    return h && root_of(h) && root_of(h)->cp_mode ? 1 : 0;
}

static int get_points_slot(Header* h, double** points, uint8_t** selected, int* count)
{
    // With control points off the outputs are emptied, so a caller that ignores the 0 finds no
    // stale pointers.
    if (!cp_mode_of(h)) {
        *points = nullptr;
        *selected = nullptr;
        *count = 0;
        return 0;
    }
    return GetControlPoints(h, points, selected, count);
}

// Only makes the caller forget the arrays; nothing is freed.
static int release_points_slot(Header*, double** points, uint8_t** selected, int* count)
{
    *points = nullptr;
    *selected = nullptr;
    *count = 0;
    return 1;
}

// Refused while control points are shown, because selection then applies to single points.
// Otherwise the flag on the header and the highlight on the nodes are set together.
static int select_slot(Header* h)
{
    if (cp_mode_of(h))
        return 0;
    int value = SelectColorIndex;
    ForEachDisplayNode(root_of(h), set_highlight, &value);
    h->flags |= HEADER_SELECTED;
    return 1;
}

static int deselect_slot(Header* h)
{
    if (!h)
        return 0;
    DisplayNode* root = root_of(h);
    // In control point mode deselecting clears the point flags and leaves the header flag and the
    // highlight alone.
    if (root && root->cp_mode) {
        if (root->cv_selected)
            memset(root->cv_selected, 0, (size_t)(root->cv_count > 0 ? root->cv_count : 0));
        return 1;
    }
    h->flags &= ~(uint32_t)HEADER_SELECTED;
    int value = 0;
    ForEachDisplayNode(root, set_highlight, &value);
    return 1;
}

// Fills the class table entry at index, which must be valid. The record is reset first, so a slot
// not assigned below holds its default value and nothing from an earlier use.
void SetNkObjectClassSlots(int index)
{
    ClassRecord& c = ClassTable[index];
    c = ClassRecord{};
    c.name = (char*)calloc(64, 1);
    if (c.name)
        strcpy(c.name, "nk_object");
    c.free_object = free_slot;
    c.drop_dlist = drop_dlist_slot;
    c.deletable = deletable_slot;
    c.duplicate = duplicate_slot;
    c.reset_dlist = reset_dlist_slot;
    c.build_dlist = build_dlist_slot;
    c.draw = draw_slot;
    c.draw_selected = draw_selected_slot;
    c.dynamic_draw = DynamicDrawNkObject;
    c.select_region = select_region_slot;
    c.world_box = world_box_slot;
    c.screen_rect = screen_rect_slot;
    c.can_transform = can_transform_slot;
    c.transform = transform_slot;
    c.write_chunk = write_chunk_slot;
    c.read_chunk = read_chunk_slot;
    c.get_frame = get_frame_slot;
    c.get_render_mesh = render_mesh_slot;
    c.points_on = points_on_slot;
    c.points_off = points_off_slot;
    c.points_shown = points_shown_slot;
    c.get_points = get_points_slot;
    c.release_points = release_points_slot;
    c.select = select_slot;
    c.deselect = deselect_slot;
    c.pick_nearest = PickNearestNkObject;
    c.select_rect = SelectRectNkObject;
}

// ---- start-up and commands -----------------------------------------------------------

static int print_kernel_text(const char* text)
{
    // The text goes through a fixed format, so a percent sign in a kernel message is printed and
    // not interpreted.
    ConsolePrint("%s", text);
    return (int)strlen(text);
}

static int NkDebugCommand(void)
{
    for (Header* h = FirstHeader; h; h = h->next)
        if ((h->flags & HEADER_SELECTED) && h->class_index == NkObjectClassIndex)
            DumpDisplayTree(root_of(h));
    return 1;
}

static int ConstantParameterCommand(void)
{
    int density = ConstantParameterDensity;
    // A non-zero answer means no number was taken, and the old density stays.
    if (GetInteger("Constant parameter density", 1, &density) != 0)
        return 0;
    ConstantParameterDensity = density;
    return 1;
}

static int SetCheckCommand(void)
{
    NkCheckFlag = 1 - NkCheckFlag;
    ConsolePrint(NkCheckFlag ? "Checking is on\n" : "Checking is off\n");
    return 1;
}

// "srf1crv": the planar face inside a closed planar curve, its orientation
// reversed.
static int Srf1CrvCommand(void)
{
    GETOBJ go;
    InitGetObj(&go);
    go.prompt = "Choose a closed, planar curve";
    go.kind = 1;
    go.mask = 5;
    if (GetObj(&go) != GP_POINT) return 0;
    ClearAllHighlights();
    NK_FACE* face = nullptr;
    void* ob = nullptr;
    const int rc = nk_face_from_pl_crv(go.object, &face);
    if (rc == -7) ConsolePrint("The curve crosses itself.\n");
    // The new face must be turned over before it may go to the scene; if the flip fails it is
    // freed instead.
    if (rc == 0 && face) {
        ob = face;
        if (nk_flip(&ob) != 0) nk_free(&ob);
    }
    if (!ob || !AddToScene(ob)) {
        nk_free(&ob);
        ConsolePrint("Unable to construct a surface there.\n");
        UpdateDisplay();
        return 0;
    }
    return 1;
}

// Registers the class, starts the kernel, connects its printing and display to the program and
// adds the commands. If no class index is free, the kernel and the commands are still set up and
// the answer is still 1; only the class slots are left out.
int InitNkObjectClass(void)
{
    const int index = NextClassIndex();
    if (index >= 0) {
        NkObjectClassIndex = index;
        SetNkObjectClassSlots(index);
    }
    nk_init();
    InstallDisplayHooks();
    nk_set_print_fn(print_kernel_text);
    nk_flag2_off();
    nk_check_off();
    nk_set_ang_tol(1.5);
    RegisterCommand("nkdebug", NkDebugCommand);
    RegisterCommand("srf1crv", Srf1CrvCommand);
    RegisterCommand("cp", ConstantParameterCommand);
    RegisterCommand("setcheck", SetCheckCommand);
    RegisterCommand("oldmeshoptions", OldMeshOptionsCommand);
    RegisterCommand("ShowCV", ShowCVCommand);
    RegisterCommand("HideCV", HideCVCommand);
    RegisterCommand("ShowGrev", ShowGrevCommand);
    return 1;
}
