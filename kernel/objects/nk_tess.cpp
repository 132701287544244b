// nk_tess: tessellation of kernel objects into coarse meshes: a polyline of
// one edge per span for curves, the union of the members' meshes for lists;
// surfaces and topology go to their own triangulators.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_mesh_int.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/objects/nk_q_tol.h"
#include "kernel/topology/nk_tri.h"

#include <vector>

int nk_mesh_of_crv(void* crv, NK_MESH** mesh)
{
    if (!mesh)
        return -1;
    *mesh = nullptr;
    const int n = nk_nspans1(crv);
    if (n < 1)
        return -1;
    std::vector<double> t((size_t)n + 1);
    if (nk_spans1(crv, t.data()) < 0)  // some classes answer the count of breaks
        return -1;
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    if (!m)
        return -1;
    int fails = 0;
    NK_MESHVERTEX* first = nullptr;
    NK_MESHVERTEX* prev = nullptr;  // the vertex made last
    // The edge from prev to v with its label; a failure is counted.
    auto edge_to = [&](NK_MESHVERTEX* v, int label, int end0, int end1) {
        NK_MESHEDGE* e = prev && v ? nk_me_new(prev, v) : nullptr;
        if (!e) {
            ++fails;
            return;
        }
        e->at_end0 = (uint32_t)end0;
        e->at_end1 = (uint32_t)end1;
        nk_mesh_add_edge(e, label, m);
    };
    for (int i = 0; i < n; ++i) {
        NK_MESHVERTEX* v = nk_mv_new_crv(crv, t[(size_t)i]);
        if (!v) {
            ++fails;
            continue;
        }
        nk_mesh_add_vertex(v, i + 1, m);
        if (i >= 1)
            edge_to(v, i, i == 1 ? 1 : 0, 0);
        if (!first)
            first = v;
        prev = v;
    }
    NK_MESHVERTEX* last = nk_mv_new_crv(crv, t[(size_t)n]);
    if (!last) {
        ++fails;
    } else if (first && nk_q_pt_eq(last->coord, first->coord, 3)) {
        // A closed curve: its first vertex stands for its end.
        nk_free((void**)&last);
        last = first;
    } else {
        nk_mesh_add_vertex(last, n + 1, m);
    }
    edge_to(last, n, 0, 2);
    *mesh = m;
    return -fails;
}

// Splices the ring from src onto the end of the ring *dst.
static void splice(void** dst, void** src)
{
    struct Elem {
        int32_t rec;
        void* id;
        Elem* next;
        Elem* prev;
    };
    Elem* a = (Elem*)*dst;
    Elem* b = (Elem*)*src;
    *src = nullptr;
    if (!b)
        return;
    if (!a) {
        *dst = b;
        return;
    }
    Elem* a_last = a->prev;
    Elem* b_last = b->prev;
    a_last->next = b;
    b->prev = a_last;
    b_last->next = a;
    a->prev = b_last;
}

void nk_mesh_merge(NK_MESH* dst, NK_MESH** src)
{
    if (!dst || !src || !*src)
        return;
    splice((void**)&dst->mv0, (void**)&(*src)->mv0);
    splice((void**)&dst->me0, (void**)&(*src)->me0);
    splice((void**)&dst->mf0, (void**)&(*src)->mf0);
    nk_free((void**)src);
}

NK_MESH* nk_mesh_of_list(NK_LIST* list)
{
    const int count = nk_count(list);
    if (count < 1)
        return nullptr;
    NK_MESH* res = nullptr;
    if (nk_mesh_of(nk_child(list, 0), &res) != 0)
        return res;
    for (int i = 1; i < count; ++i) {
        NK_MESH* part = nullptr;
        if (nk_mesh_of(nk_child(list, i), &part) != 0 || !part) {
            nk_free((void**)&part);  // a member meshed in part is left out whole
            continue;
        }
        nk_mesh_merge(res, &part);
    }
    nk_ob_rebox(res);
    return res;
}

int nk_mesh_of(void* ob, NK_MESH** mesh)
{
    if (!mesh)
        return -3;
    if (!ob)
        return -4;
    *mesh = nullptr;
    const int id = nk_ob_rec(ob);
    int result = 0;
    bool success = true;
    if (nk_is_a(id, NK_POB1_ID)) {
        const int r = nk_mesh_of_crv(ob, mesh);
        result = r < 0 ? -1 : 0;
        success = r == 0;
    } else {
        switch (id) {
        case NK_LIST_ID:
            *mesh = nk_mesh_of_list((NK_LIST*)ob);
            break;
        case NK_SURFACE_ID:
            *mesh = nk_tri_srf((NK_SURFACE*)ob);
            break;
        case NK_FACE_ID:
            *mesh = nk_tri_face((NK_FACE*)ob);
            break;
        case NK_SHELL_ID:
            *mesh = nk_tri_shell((NK_SHELL*)ob);
            break;
        case NK_PART_ID:
            *mesh = nk_tri_part((NK_PART*)ob);
            break;
        case NK_ASSEMBLY_ID:
            *mesh = nk_tri_assembly((NK_ASSEMBLY*)ob);
            break;
        default:
            return -2;
        }
    }
    if (success && !*mesh)
        return -1;
    return result;
}
