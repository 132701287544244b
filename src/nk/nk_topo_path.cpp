// nk_topo_path: addressing a shell, face, loop or trimmed edge inside the
// object that holds it by the 1-based positions along each topology ring,
// so that a command can find the matching piece of a copy or rebuild; and
// splitting curves, faces and whole objects by a cutter, in place or into
// new lists of pieces.
#include "src/nk/nkapi.h"

#include "kernel/nk.h"
#include "src/hr/hr.h"

#include <algorithm>
#include <cstring>
#include <vector>

// ---- rings of topology -------------------------------------------------------------

// Topology level of a class: 2 shell, 3 face, 4 loop, 5 trimmed edge; 0
// for anything else.
static int topo_level(const void* ob)
{
    switch (nk_ob_rec(ob)) {
    case NK_SHELL_ID: return 2;
    case NK_FACE_ID: return 3;
    case NK_BOUNDARY_ID: return 4;
    case NK_TEDGE_ID: return 5;
    default: return 0;
    }
}

// First member of the ring of topology children (shells of a part, faces
// of a shell, loops of a face, edges of a loop); NULL for other classes.
static void* first_child(void* ob)
{
    switch (nk_ob_rec(ob)) {
    case NK_PART_ID: return ((NK_PART*)ob)->oshell;
    case NK_SHELL_ID: return ((NK_SHELL*)ob)->face0;
    case NK_FACE_ID: return ((NK_FACE*)ob)->bnd0;
    case NK_BOUNDARY_ID: return ((NK_BOUNDARY*)ob)->te0;
    default: return nullptr;
    }
}

// The members of a topology ring from first, stopping at a full turn or an
// open end.
static std::vector<void*> ring_members(void* first)
{
    std::vector<void*> out;
    for (void* p = first; p;) {
        out.push_back(p);
        p = nk_next(p);
        if (p == first)
            break;
    }
    return out;
}

void* nk_ob_root(void* ob)
{
    // A full turn of owners would be a broken model; stop at any repeat.
    std::vector<void*> seen;
    while (ob) {
        void* up = nk_owner(ob);
        if (!up || std::find(seen.begin(), seen.end(), up) != seen.end())
            break;
        seen.push_back(ob);
        ob = up;
    }
    return ob;
}

int nk_topo_path(void* top, void* ob, int* path)
{
    if (!path)
        return -1;
    std::memset(path, 0, 7 * sizeof(int));
    const int level = topo_level(ob);
    void* owner = ob ? nk_owner(ob) : nullptr;
    if (!level || !owner || !top)
        return -1;
    const std::vector<void*> ring = ring_members(first_child(owner));
    const auto at = std::find(ring.begin(), ring.end(), ob);
    if (at == ring.end())
        return -1;
    if (owner != top && nk_topo_path(top, owner, path) != 0)
        return -1;
    path[level] = (int)(at - ring.begin()) + 1;
    return 0;
}

int nk_topo_at_path(void* top, const int* path, void** ob)
{
    if (!ob)
        return -1;
    *ob = nullptr;
    const int level = topo_level(top);
    if (!level || !path)
        return -1;
    for (int i = 0; i <= level; ++i)
        if (path[i] != 0)
            return -1;
    if (level >= 6 || path[level + 1] <= 0)
        return -1;
    void* cur = top;
    int i = level + 1;
    for (; i <= 6 && path[i] > 0; ++i) {
        void* first = first_child(cur);
        void* p = first;
        for (int k = 1; p && k < path[i]; ++k) {
            p = nk_next(p);
            if (p == first)
                p = nullptr;
        }
        if (!p)
            return -1;
        cur = p;
    }
    for (; i <= 6; ++i)
        if (path[i] != 0)
            return -1;
    *ob = cur;
    return 0;
}

// ---- intersection parameters and curve splits ---------------------------------------

namespace {

// Appends get(r) for every record of an intersection result's ring.
template <typename R, typename F>
void ring_values(R* first, F get, std::vector<double>* out)
{
    for (R* r = first; r;) {
        out->push_back(get(r));
        r = r->next;
        if (r == first)
            break;
    }
}

bool curve_like(int id)
{
    return id == NK_SPLINE_ID || id == NK_CURVE_ID || id == NK_TEDGE_ID || id == NK_BOUNDARY_ID;
}

// Appends the parameters on crv of its meetings with ob; false when a point
// of lower dimension or a failed inversion stops the search.
bool add_params(NK_CURVE* crv, void* ob, double tol, std::vector<double>* t)
{
    const int id = nk_ob_rec(ob);
    switch (id) {
    case NK_LIST_ID: {
        NK_LIST* l = (NK_LIST*)ob;
        NK_LINK* k = l->link0;
        for (int i = 0; k && i < l->length; ++i, k = k->next)
            if (k->ob && !add_params(crv, k->ob, tol, t))
                return false;
        return true;
    }
    case NK_CRVS_LIST_ID: {
        NK_CRVS_LIST* l = (NK_CRVS_LIST*)ob;
        NK_CRVS* c = l->crvs0;
        for (int i = 0; c && i < l->n; ++i, c = c->next)
            if (c->crv && !add_params(crv, c->crv, tol, t))
                return false;
        return true;
    }
    case NK_BOUNDARY_ID:
    case NK_SHELL_ID:
    case NK_PART_ID:
        for (void* m : ring_members(first_child(ob)))
            if (!add_params(crv, m, tol, t))
                return false;
        return true;
    case NK_POINT_ID: {
        NK_POINT* pt = (NK_POINT*)ob;
        if (pt->dim < crv->dim || !pt->array)
            return false;
        double s = 0.0;
        if (nk_crv_pt_param(crv, pt->array, 0, &s) < 0)
            return false;
        double C[16];
        if (crv->dim > 16 || nk_eval1_0(s, crv, C) < 0)
            return false;
        if (nk_v_dist_sq(C, pt->array, crv->dim) <= 4 * tol * tol)
            t->push_back(s);
        return true;
    }
    case NK_SPLINE_ID:
    case NK_TEDGE_ID:
    case NK_CURVE_ID: {
        NK_CURVE* other = nullptr;
        if (nk_ob_to_crv(ob, &other) != 0 || !other)
            return true;
        NK_XCC_HEADER* x = nk_bld_xcc_header(crv, other, tol, nullptr);
        int err = 0;
        if (x)
            nk_xcc_eps(x, &err);
        if (x && !err)
            ring_values(x->ccxd0, [](const NK_CCXD* r) { return r->s; }, t);
        nk_free_xcc_header(&x);
        nk_free_crv(&other);
        return true;
    }
    case NK_SURFACE_ID:
    case NK_FACE_ID: {
        // A face cuts with its whole surface: its trimming is not looked at.
        NK_SURFACE* srf = id == NK_FACE_ID ? ((NK_FACE*)ob)->srf : (NK_SURFACE*)ob;
        NK_XCS_HEADER* x = srf ? nk_bld_xcs_header(crv, srf, tol, nullptr) : nullptr;
        int err = 0;
        if (x)
            nk_x_cs_eps(x, &err);
        if (x && !err)
            ring_values(x->csxd0, [](const NK_CSXD* r) { return r->t; }, t);
        nk_free_xcs_header(&x);
        return true;
    }
    default:
        return true;
    }
}

}  // namespace

int nk_crv_x_params(NK_CURVE* crv, void* ob, double tol, int* n, double** t)
{
    if (n)
        *n = 0;
    if (t)
        *t = nullptr;
    if (!crv || !ob || !n || !t)
        return -1;
    std::vector<double> params;
    if (!add_params(crv, ob, tol, &params))
        return -1;
    std::sort(params.begin(), params.end());
    if (params.empty())
        return 0;
    *t = (double*)nk_mem_alloc(params.size() * sizeof(double));
    if (!*t)
        return -1;
    std::memcpy(*t, params.data(), params.size() * sizeof(double));
    *n = (int)params.size();
    return 0;
}

int nk_crv_split_by(void* crv, void* cutter, NK_LIST** list)
{
    if (!list)
        return -1;
    *list = nullptr;
    if (!crv || !cutter)
        return -1;
    NK_CURVE* work = nullptr;
    if (nk_ob_to_crv(crv, &work) != 0 || !work)
        return -1;
    double tol = 0.001;
    nk_get_isect_tol(&tol);
    int n = 0;
    double* t = nullptr;
    if (nk_crv_x_params(work, cutter, tol, &n, &t) != 0 || n == 0) {
        nk_mem_free((void**)&t, (size_t)n * sizeof(double));
        nk_free_crv(&work);
        return -2;
    }
    double dom[2];
    nk_crv_domain(work, dom);
    NK_LIST* out = nullptr;
    for (int i = 0; i < n; ++i) {
        const double e = t[i];
        if (!(dom[0] + 1e-10 < e && e < dom[1] - 1e-10))
            continue;
        NK_CURVE* before = nk_crv_split_at(work, e);
        if (!before || before == work)
            continue;
        if (!out)
            out = (NK_LIST*)nk_new(NK_LIST_ID);
        nk_list_add(out, before, 1);
        dom[0] = e;
    }
    nk_mem_free((void**)&t, (size_t)n * sizeof(double));
    if (!out) {
        nk_free_crv(&work);
        return -3;
    }
    nk_list_add(out, work, 1);
    *list = out;
    return 0;
}

// ---- splitting objects ----------------------------------------------------------------

int nk_trim_ob(void* ob, void* cutter, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!ob || !cutter)
        return -2;
    // A cutting surface, face or shell divides the object into the parts on
    // either side; what it does not divide (and any other cutter) cuts the
    // object's faces one by one.
    const int cid = nk_ob_rec(cutter);
    if (cid == NK_SURFACE_ID || cid == NK_FACE_ID || cid == NK_SHELL_ID) {
        if (nk_split_sh(ob, cutter, out) == 0 && *out)
            return 0;
        nk_free(out);
        *out = nullptr;
    }
    return nk_cut_faces(ob, cutter, out);
}

int nk_split_by(void* ob, void* cutter, void** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!ob || !cutter)
        return -2;
    const int id = nk_ob_rec(ob);
    if (curve_like(id))
        return nk_crv_split_by(ob, cutter, (NK_LIST**)out);
    NK_SHELL* sh = id == NK_SHELL_ID ? (NK_SHELL*)ob : nullptr;
    if (id == NK_FACE_ID || (sh && sh->face0 && sh->face0->next == sh->face0))
        return nk_cut_faces(id == NK_FACE_ID ? ob : sh->face0, cutter, out);
    return nk_trim_ob(ob, cutter, out);
}

int nk_face_cut_in_place(NK_FACE* face, double tol, void* cutter)
{
    if (!face || !cutter)
        return -1;
    NK_TEDL* pieces = nullptr;
    if (nk_cut_tedls(face, cutter, tol, &pieces) != 0 || !pieces)
        return -3;
    NK_SHELL* owner = face->owner;
    int count = 0, unresolved = 0, err = 0;
    nk_face_slice_tedls(face, tol, tol, pieces, &count, &unresolved, &err);
    // The new faces joined face's ring: they belong where face belonged.
    int ring = 0;
    for (void* f : ring_members(face)) {
        ((NK_FACE*)f)->owner = owner;
        ++ring;
    }
    nk_free_tedls(&pieces);
    if (err == HR_CANCEL)
        return HR_CANCEL;
    if (ring == 1)
        return -4;
    return unresolved > 0 ? -5 : 0;
}

namespace {

// Positive counts summed over the objects split in place one after another;
// a negative count stops the walk and is the answer.
template <typename It>
int split_each(void* cutter, It first, It last, bool stop_on_error)
{
    int total = 0;
    for (It it = first; it != last; ++it) {
        const int rc = nk_split_in_place(cutter, *it);
        if (rc < 0 && stop_on_error)
            return rc;
        if (rc > 0)
            total += rc;
    }
    return total;
}

}  // namespace

int nk_split_in_place(void* cutter, void** ob)
{
    if (!ob || !*ob || !cutter)
        return -1;
    switch (nk_ob_rec(*ob)) {
    case NK_LIST_ID: {
        NK_LIST* l = (NK_LIST*)*ob;
        std::vector<void**> members;
        NK_LINK* k = l->link0;
        for (int i = 0; k && i < l->length; ++i, k = k->next) {
            if (!k->ob)
                continue;
            // Pieces replace members: a borrowed member is copied first so
            // that the caller's object is left alone.
            if (!k->owned) {
                void* copy = nk_copy(k->ob);
                if (!copy)
                    return -1;
                k->ob = copy;
                k->owned = 1;
            }
            members.push_back(&k->ob);
        }
        return split_each(cutter, members.begin(), members.end(), true);
    }
    case NK_SPLINE_ID:
    case NK_CURVE_ID:
    case NK_TEDGE_ID:
    case NK_BOUNDARY_ID: {
        NK_LIST* pieces = nullptr;
        if (nk_crv_split_by(*ob, cutter, &pieces) != 0 || !pieces)
            return 0;
        if (!nk_owner(*ob))
            nk_free(ob);
        *ob = pieces;
        return pieces->length - 1;
    }
    case NK_FACE_ID: {
        NK_FACE* face = (NK_FACE*)*ob;
        NK_SHELL* sh = face->owner;
        if (!sh && !(sh = nk_faces_to_sh(face)))
            return -1;
        *ob = sh;
        double tol = 0.01;
        nk_get_dist_tol(&tol);
        const int before = (int)ring_members(sh->face0).size();
        const int rc = nk_face_cut_in_place(face, tol, cutter);
        if (rc < 0)
            return rc;
        return (int)ring_members(sh->face0).size() - before;
    }
    case NK_SHELL_ID:
    case NK_PART_ID: {
        // The ring grows while its members are cut: walk a snapshot.
        std::vector<void*> kids = ring_members(first_child(*ob));
        std::vector<void**> refs;
        for (void*& k : kids)
            refs.push_back(&k);
        return split_each(cutter, refs.begin(), refs.end(), false);
    }
    case NK_ASSEMBLY_ID: {
        std::vector<void*> kids = ring_members(((NK_ASSEMBLY*)*ob)->part0);
        std::vector<void**> refs;
        for (void*& k : kids)
            refs.push_back(&k);
        return split_each(cutter, refs.begin(), refs.end(), false);
    }
    default:
        return -1;
    }
}
