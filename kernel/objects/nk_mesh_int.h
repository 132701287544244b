// nk_mesh_int.h: helpers shared by the mesh class files (private to kernel/):
// the pointer arrays of vertices and edges, and the on-object vertex view.
#pragma once
#include "kernel/objects/nk_objects.h"

// Makes room for one more entry in an array of cnt used entries that grows
// in steps of step (the spare entries NULL): 0, or -1 when memory runs out
// (the array is then unchanged).
int nk_mesh_arr_grow(void*** arr, int cnt, int step);
// Removes every occurrence of p from the cnt used entries, clearing the
// freed places; the array is freed at 0 entries and, with shrink_step,
// reallocated to exactly the new count when that is a multiple of it.
// Returns the new count.
int nk_mesh_arr_remove(void*** arr, int cnt, const void* p, int shrink_step);
// A new array of round_up(cnt, step) NULL entries, NULL for cnt 0; *ok is
// false when memory ran out.
void** nk_mesh_arr_new(int cnt, int step, bool* ok);

// The on-object fields of a vertex of type 1 or 2, NULL for a plain one.
inline NK_MESHVERTEX_OB* nk_mv_on(NK_MESHVERTEX* v)
{
    return v && v->type != 0 ? (NK_MESHVERTEX_OB*)v : nullptr;
}

// Reverse bit i of a face.
inline int nk_mf_rev(const NK_MESHFACE* f, int i)
{
    return i == 0 ? f->reverse0 : i == 1 ? f->reverse1 : f->reverse2;
}
inline void nk_mf_set_rev(NK_MESHFACE* f, int i, int r)
{
    if (i == 0)
        f->reverse0 = r ? 1 : 0;
    else if (i == 1)
        f->reverse1 = r ? 1 : 0;
    else
        f->reverse2 = r ? 1 : 0;
}
// Start and end vertex of edge i in the face's direction.
inline NK_MESHVERTEX* nk_mf_start(const NK_MESHFACE* f, int i)
{
    return f->edge[i] ? f->edge[i]->vertex[nk_mf_rev(f, i)] : nullptr;
}
inline NK_MESHVERTEX* nk_mf_end(const NK_MESHFACE* f, int i)
{
    return f->edge[i] ? f->edge[i]->vertex[1 - nk_mf_rev(f, i)] : nullptr;
}

// The (u, v) on a trimmed edge's face of its pedge point at tp; 0 or -1.
int nk_te_pedge_uv(NK_TEDGE* te, double tp, double* uv);

// Takes every face, then every edge, then every vertex out of its ring and
// frees it; the ring heads become NULL. -1 when a free failed.
int nk_mesh_empty(NK_MESH* mesh);
// Links ob (an element: rec, id, next, prev) at the end of the ring *head.
void nk_mesh_ring_add(void** head, void* ob);

// Moves the vertices, edges and faces of *src to the end of dst's rings
// and frees the emptied *src.
void nk_mesh_merge(NK_MESH* dst, NK_MESH** src);
