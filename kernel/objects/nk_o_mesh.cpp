// nk_o_mesh: the class NK_MESH, a triangle mesh of vertex, edge and face
// rings, the helpers that add, count and number its elements, and the
// pointer arrays its elements share.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_mesh_int.h"
#include "kernel/objects/nk_o_int.h"

#include <cstring>
#include <vector>

// Keeps a mesh as three circular rings, vertices, edges and faces, which link to each other
// through small pointer arrays. The grow and remove functions keep those arrays in step with the
// counts held beside them, and the ring functions rely on the elements sharing one leading layout.
// Copying uses labels as indices: it numbers the source rings first, then turns each link into a
// lookup by label among the copies. Freeing goes the other way and clears the links before any
// element goes. The bounding box is computed on demand from the vertices and marked invalid by
// every transform. The registration function at the end puts these operations into the class
// table.
static const char* const check_msgs[] = {
    "0: 4 (number of valid NK_MESH nk_check() messages)",
    "1: The NK_MESH object class record is corrupt.",
    "2: mesh contains a bad vertex",
    "3: mesh contains a bad edge",
    "4: mesh contains a bad face",
};
// The number nk_compare() returns is the index of its message here: 1 to 3 for a differing pair, 4
// to 6 for rings of unequal length. Entry 0 states how many messages follow, so it has to change
// along with the list.
static const char* const compare_msgs[] = {
    "0: 6 (number of valid NK_MESH nk_compare() messages)",
    "1: vertices differ",
    "2: edges differ",
    "3: faces differ",
    "4: different number of vertices",
    "5: different number of edges",
    "6: different number of faces",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// Every element record starts rec, id, next, prev.
struct Elem {
    int32_t rec;
    void* id;
    // The last member's next is the head again. Walks in this file also stop at a null next, so a
    // broken ring ends the loop instead of crashing it.
    Elem* next;
    Elem* prev;
};

// ---- pointer arrays ----------------------------------------------------------

int nk_round_up(int n, int m)
{
    // A step below 1 would divide by zero or round the wrong way, so n comes back unchanged.
    // Otherwise the result is the next multiple of m: n = 5, m = 4 gives 8 / 4 * 4 = 8, and n = 4
    // stays 4.
    if (m < 1)
        return n;
    return (n + m - 1) / m * m;
}

static void** arr_alloc(int len)
{
    void** a = (void**)nk_mem_alloc(sizeof(void*) * (size_t)len);
    // Unused slots are null, so a slot past the count never holds a stray pointer.
    if (a)
        std::memset(a, 0, sizeof(void*) * (size_t)len);
    return a;
}

// Makes room for one more pointer at index cnt; the caller stores it and raises its own count.
// Capacity isn't recorded anywhere: an array whose count is not a multiple of step is taken to
// reach up to the next multiple. Hence an array must be grown with the same step it was created
// with.
int nk_mesh_arr_grow(void*** arr, int cnt, int step)
{
    // With step 2 and cnt 3 the array already has a fourth slot, so nothing happens. With cnt 2 it
    // is full and is replaced by one of 4 slots.
    if (cnt % step != 0 && *arr)
        return 0;
    void** a = arr_alloc(cnt + step);
    if (!a)
        return -1;
    if (cnt > 0 && *arr)
        std::memcpy(a, *arr, sizeof(void*) * (size_t)cnt);
    // The old array goes only after the new one is filled, so a failed allocation leaves *arr and
    // its contents untouched.
    nk_mem_free((void**)arr, 0);
    *arr = a;
    return 0;
}

// Takes out every occurrence of p, keeps the order of the rest and returns the new count, which
// the caller must store. A shrink_step of 0 leaves the array at its present length.
int nk_mesh_arr_remove(void*** arr, int cnt, const void* p, int shrink_step)
{
    void** a = *arr;
    if (!a)
        return 0;
    int k = 0;
    for (int i = 0; i < cnt; ++i)
        if (a[i] != p)
            a[k++] = a[i];
    // The slots given up at the tail are cleared. For {a, p, b} with p removed, the array becomes
    // {a, b, null} and k is 2.
    for (int i = k; i < cnt; ++i)
        a[i] = nullptr;
    if (k == 0) {
        nk_mem_free((void**)arr, 0);
        return 0;
    }
    // Shrinks just when the count lands on a multiple of the step. The new array is exactly full,
    // which agrees with nk_mesh_arr_grow(), since that reallocates at such a count.
    if (shrink_step > 0 && k < cnt && k % shrink_step == 0) {
        void** b = arr_alloc(k);
        if (b) {  // a failed shrink keeps the longer array
            std::memcpy(b, a, sizeof(void*) * (size_t)k);
            nk_mem_free((void**)arr, 0);
            *arr = b;
        }
    }
    return k;
}

// The null result has two meanings, told apart by *ok: true when cnt is below 1 and no array is
// needed, false when memory ran out. The length is rounded up to the step, so nk_mesh_arr_grow()
// can trust the spare slots: cnt 3 with step 2 gives 4.
void** nk_mesh_arr_new(int cnt, int step, bool* ok)
{
    *ok = true;
    if (cnt < 1)
        return nullptr;
    void** a = arr_alloc(nk_round_up(cnt, step));
    *ok = a != nullptr;
    return a;
}

// ---- rings ---------------------------------------------------------------------

void nk_mesh_ring_add(void** head, void* ob)
{
    Elem* e = (Elem*)ob;
    Elem* h = (Elem*)*head;
    if (!h) {
        // The first element forms a ring by itself, pointing to itself both ways.
        e->next = e->prev = e;
        *head = e;
        return;
    }
    // Inserts just before the head, which is the end of the ring, and leaves *head alone. Elements
    // therefore stay in the order they were added, and labels and copies depend on that order.
    // h->prev must be changed last, since the line before it still needs the old tail.
    e->next = h;
    e->prev = h->prev;
    h->prev->next = e;
    h->prev = e;
}

static int ring_count(void* head)
{
    int n = 0;
    for (Elem* p = (Elem*)head; p;) {
        ++n;
        p = p->next;
        if (p == head)
            break;
    }
    return n;
}

// fn on each member of the ring from head: the first nonzero answer.
template <class Fn>
static int ring_first(void* head, Fn fn)
{
    for (Elem* p = (Elem*)head; p;) {
        if (int r = fn((void*)p))
            return r;
        // The link is read after fn has run, so fn must not free or unlink the member it is given.
        p = p->next;
        if (p == head)
            break;
    }
    return 0;
}

// Frees every member of the ring *head, each taken out first.
static int ring_free_all(void** head)
{
    int rc = 0;
    while (*head) {
        Elem* e = (Elem*)*head;
        Elem* n = e->next;
        // The last member points to itself (or to nothing), and then the head is cleared so the
        // loop ends.
        if (n == e || !n) {
            *head = nullptr;
        } else {
            *head = n;
            n->prev = e->prev;
            if (e->prev)
                e->prev->next = n;
        }
        // With its links cleared the element no longer touches its old neighbours when its class
        // frees it. The face class, for one, skips its own unlinking when prev and next are null.
        e->next = e->prev = nullptr;
        void* ob = e;
        // A failure is remembered but doesn't stop the loop, so the remaining members are still
        // freed.
        if (nk_free(&ob) != 0)
            rc = -1;
    }
    return rc;
}

// Leaves the mesh itself alive with its three rings empty, and returns -1 if freeing any element
// failed. The box is not touched here.
int nk_mesh_empty(NK_MESH* mesh)
{
    // Every element's pointers to the others are cleared first: in the
    // middle of a refinement level an edge's new half lists faces that do
    // not list it, so no element may reach a neighbour while being freed.
    ring_first(mesh->mf0, [](void* ob) {
        NK_MESHFACE* f = (NK_MESHFACE*)ob;
        f->edge[0] = f->edge[1] = f->edge[2] = nullptr;
        return 0;
    });
    ring_first(mesh->me0, [](void* ob) {
        NK_MESHEDGE* e = (NK_MESHEDGE*)ob;
        nk_mem_free((void**)&e->face, 0);
        // The count is zeroed together with the array, so nothing later indexes an array that is
        // gone.
        e->facecnt = 0;
        e->vertex[0] = e->vertex[1] = nullptr;
        return 0;
    });
    ring_first(mesh->mv0, [](void* ob) {
        NK_MESHVERTEX* v = (NK_MESHVERTEX*)ob;
        nk_mem_free((void**)&v->edge, 0);
        v->edgecnt = 0;
        return 0;
    });
    int rc = 0;
    if (ring_free_all((void**)&mesh->mf0) != 0)
        rc = -1;
    if (ring_free_all((void**)&mesh->me0) != 0)
        rc = -1;
    if (ring_free_all((void**)&mesh->mv0) != 0)
        rc = -1;
    return rc;
}

// ---- helpers -----------------------------------------------------------------

int nk_mesh_add_vertex(NK_MESHVERTEX* v, int label, NK_MESH* mesh)
{
    if (!v || !mesh)
        return -1;
    if (label != 0)
        v->label = (uint32_t)label;
    nk_mesh_ring_add((void**)&mesh->mv0, v);
    return 0;
}

int nk_mesh_add_edge(NK_MESHEDGE* e, int label, NK_MESH* mesh)
{
    if (!e || !mesh)
        return -1;
    if (label != 0)
        e->label = label;
    nk_mesh_ring_add((void**)&mesh->me0, e);
    return 0;
}

int nk_mesh_add_face(NK_MESHFACE* f, int label, NK_MESH* mesh)
{
    if (!f || !mesh)
        return -1;
    if (label != 0)
        f->label = label;
    nk_mesh_ring_add((void**)&mesh->mf0, f);
    return 0;
}

static void* ring_head(NK_MESH* mesh, int i)
{
    return i == 0 ? (void*)mesh->mv0 : i == 1 ? (void*)mesh->me0 : i == 2 ? (void*)mesh->mf0
                                                                          : nullptr;
}

// Walks the whole ring on each call, as no count is stored. Index 0 is vertices, 1 edges and 2
// faces; an index outside 0 to 3 or a null mesh gives -1, which callers must not mistake for a
// count.
int nk_mesh_count(NK_MESH* mesh, int i)
{
    if (!mesh || i < 0 || i > 3)
        return -1;
    return ring_count(ring_head(mesh, i));
}

// Numbers ring i 1, 2, 3 ... in ring order.
static void label_ring(NK_MESH* mesh, int i)
{
    void* head = ring_head(mesh, i);
    int n = 1;
    for (Elem* p = (Elem*)head; p; ++n) {
        if (i == 0)
            ((NK_MESHVERTEX*)p)->label = (uint32_t)n;
        else if (i == 1)
            ((NK_MESHEDGE*)p)->label = n;
        else
            ((NK_MESHFACE*)p)->label = n;
        p = p->next;
        if (p == head)
            break;
    }
}

// Numbers the rings picked by the letters v, e and f, and overwrites the labels they had. A
// repeated letter yields 1 and an unknown one 2, with the last such letter deciding: "vvx" returns
// 2. The known letters are carried out in either case.
int nk_mesh_label(NK_MESH* mesh, const char* sel)
{
    if (!mesh)
        return -1;
    if (!sel)
        sel = "vefr";
    bool done[3] = {false, false, false};
    int rc = 0;
    for (const char* c = sel; *c; ++c) {
        const int i = *c == 'v' ? 0 : *c == 'e' ? 1 : *c == 'f' ? 2 : -1;
        if (i < 0) {
            rc = 2;
        } else if (done[i]) {
            rc = 1;
        } else {
            done[i] = true;
            label_ring(mesh, i);
        }
    }
    return rc;
}

// ---- class operations ----------------------------------------------------------

static int check(void* ob)
{
    NK_MESH* m = (NK_MESH*)ob;
    if (nk_check_class_rec(m->rec, NK_GOB_ID, "NK_MESH", sizeof(NK_MESH)))
        return 1;
    auto bad = [](void* e) { return nk_check(e) != 0 ? 1 : 0; };
    // The rings are tested from vertices to faces and the first bad element ends the check, so a
    // result of 3 also says that the vertices passed.
    if (ring_first(m->mv0, bad))
        return 2;
    if (ring_first(m->me0, bad))
        return 3;
    if (ring_first(m->mf0, bad))
        return 4;
    return 0;
}

// Walks two rings in step: 1 a pair differs, 2 one ring ends first.
static int compare_rings(void* a, void* b)
{
    Elem* p = (Elem*)a;
    Elem* q = (Elem*)b;
    // Two empty rings are equal; one empty ring against a filled one counts as a difference in
    // length.
    if (!p || !q)
        return p == q ? 0 : 2;
    for (;;) {
        if (nk_compare(p, q) != 0)
            return 1;
        p = p->next;
        q = q->next;
        // Each pointer is tested against its own head. With rings of 2 and 3 whose first two pairs
        // match, the first is back at its head while the second is not, so the answer is 2. A
        // differing pair met earlier gives 1 even if the lengths differ too.
        const bool pe = p == a || !p;
        const bool qe = q == b || !q;
        if (pe != qe)
            return 2;
        if (pe)
            return 0;
    }
}

static int compare(void* a, void* b)
{
    NK_MESH* ma = (NK_MESH*)a;
    NK_MESH* mb = (NK_MESH*)b;
    const int r0 = compare_rings(ma->mv0, mb->mv0);
    // Maps the ring result to a message number: 1 for a pair of vertices that differ, 4 for
    // unequal vertex counts. Edges and faces follow with 2 or 5 and 3 or 6.
    if (r0)
        return r0 == 1 ? 1 : 4;
    const int r1 = compare_rings(ma->me0, mb->me0);
    if (r1)
        return r1 == 1 ? 2 : 5;
    const int r2 = compare_rings(ma->mf0, mb->mf0);
    if (r2)
        return r2 == 1 ? 3 : 6;
    return 0;
}

static void* new_ob()
{
    NK_MESH* m = (NK_MESH*)nk_mem_alloc(sizeof(NK_MESH));
    if (!m)
        return nullptr;
    *m = NK_MESH{};
    m->rec = NK_MESH_ID;
    return m;
}

static int free_ob(void** pob)
{
    NK_MESH* m = (NK_MESH*)*pob;
    nk_free_mmbox(&m->box, 3);
    const int rc = nk_mesh_empty(m);
    // The class id is wiped before the memory goes back, so a stale pointer is less likely to pass
    // for a live mesh.
    m->rec = 0;
    nk_mem_free(pob, sizeof(NK_MESH));
    return rc;
}

// The element of a table by a source label; NULL when out of range.
template <class T>
static T* by_label(const std::vector<T*>& table, long label)
{
    // Labels start at 1 and table slots at 0, so label 1 is slot 0. Label 0, the value of an
    // unnumbered element, is out of range and gives null.
    return label >= 1 && label <= (long)table.size() ? table[(size_t)label - 1] : nullptr;
}

// Copies the elements of src into m; false when a copy failed or the
// source's links do not name elements of its own rings.
static bool copy_into(NK_MESH* src, NK_MESH* m)
{
    // Renumbers the source too, so copying a mesh changes its labels. From here a label tells the
    // position in the ring, and since copies are stored in ring order, the copy of the element
    // labelled n is at slot n - 1.
    nk_mesh_label(src, "vef");
    std::vector<NK_MESHVERTEX*> vs;
    std::vector<NK_MESHEDGE*> es;
    std::vector<NK_MESHFACE*> fs;
    std::vector<NK_MESHVERTEX*> svs;
    std::vector<NK_MESHEDGE*> ses;
    std::vector<NK_MESHFACE*> sfs;
    for (NK_MESHVERTEX* p = src->mv0; p;) {
        NK_MESHVERTEX* c = (NK_MESHVERTEX*)nk_copy(p);
        if (!c)
            return false;
        // Each copy joins m before its links are set, so on an early return the caller can free
        // everything through m.
        nk_mesh_add_vertex(c, (int)vs.size() + 1, m);
        vs.push_back(c);
        svs.push_back(p);
        p = p->next;
        if (p == src->mv0)
            break;
    }
    for (NK_MESHEDGE* p = src->me0; p;) {
        NK_MESHEDGE* c = (NK_MESHEDGE*)nk_copy(p);
        if (!c)
            return false;
        nk_mesh_add_edge(c, (int)es.size() + 1, m);
        es.push_back(c);
        ses.push_back(p);
        for (int k = 0; k < 2; ++k) {
            // Vertices were copied first, so both ends of an edge can be set at once. Both are
            // required: an edge lacking one makes the copy fail.
            c->vertex[k] = p->vertex[k] ? by_label(vs, p->vertex[k]->label) : nullptr;
            if (!c->vertex[k])
                return false;
        }
        p = p->next;
        if (p == src->me0)
            break;
    }
    // The links from vertices to edges have to wait for this second pass, because the edge copies
    // didn't exist when the vertices were copied. svs and vs run in parallel, so slot i is a
    // source vertex and its copy.
    for (size_t i = 0; i < vs.size(); ++i)
        for (int k = 0; k < (int)svs[i]->edgecnt; ++k) {
            NK_MESHEDGE* se = svs[i]->edge ? svs[i]->edge[k] : nullptr;
            if (!se || !vs[i]->edge || !(vs[i]->edge[k] = by_label(es, se->label)))
                return false;
        }
    for (NK_MESHFACE* p = src->mf0; p;) {
        NK_MESHFACE* c = (NK_MESHFACE*)nk_copy(p);
        if (!c)
            return false;
        nk_mesh_add_face(c, (int)fs.size() + 1, m);
        fs.push_back(c);
        sfs.push_back(p);
        // A copied face has null edges until this loop sets them; its reverse bits came across in
        // nk_copy().
        for (int k = 0; k < 3; ++k)
            if (!p->edge[k] || !(c->edge[k] = by_label(es, p->edge[k]->label)))
                return false;
        p = p->next;
        if (p == src->mf0)
            break;
    }
    // Faces now exist, so the edges' face lists can be filled, in the same order as in the source.
    for (size_t i = 0; i < es.size(); ++i)
        for (int k = 0; k < (int)ses[i]->facecnt; ++k) {
            NK_MESHFACE* sf = ses[i]->face ? ses[i]->face[k] : nullptr;
            if (!sf || !es[i]->face || !(es[i]->face[k] = by_label(fs, sf->label)))
                return false;
        }
    return true;
}

static void* copy(void* ob)
{
    NK_MESH* m = (NK_MESH*)nk_new(NK_MESH_ID);
    if (!m)
        return nullptr;
    // copy_into() may stop halfway with some links unset. Freeing such a mesh works because
    // nk_mesh_empty() clears the links before it frees elements. The box isn't copied; box()
    // computes one when asked.
    if (!copy_into((NK_MESH*)ob, m))
        nk_free((void**)&m);
    return m;
}

static int print(void* ob, int level)
{
    NK_MESH* m = (NK_MESH*)ob;
    if (level == 0)
        return 0;
    nk_printf("mesh pointer: %X\n", nk_hex(m));
    nk_box_print(m->box, 3);
    const int nv = nk_mesh_count(m, 0);
    const int ne = nk_mesh_count(m, 1);
    const int nf = nk_mesh_count(m, 2);
    nk_printf("%u vertices\n", (unsigned)nv);
    if (nv > 0) {
        // One counter for each line of fmt below, in the same order, so the index chosen for a
        // vertex also picks its text. Zero counters print nothing.
        int c[10] = {};
        for (NK_MESHVERTEX* v = m->mv0; v;) {
            NK_MESHEDGE** e = v->edge;
            if (v->edgecnt == 0) {
                ++c[0];
            } else if (!e) {
                // Edges are counted but there is no array to read them from, so the vertex goes to
                // a bad bin: 3 for one edge, 7 for more.
                ++c[v->edgecnt == 1 ? 3 : 7];
            } else if (v->edgecnt == 1) {
                ++c[e[0] && e[0]->vertex[0] == v ? 1 : e[0] && e[0]->vertex[1] == v ? 2 : 3];
            } else if (v->edgecnt == 2) {
                const bool s0 = e[0] && e[0]->vertex[0] == v, e0 = e[0] && e[0]->vertex[1] == v;
                const bool s1 = e[1] && e[1]->vertex[0] == v, e1 = e[1] && e[1]->vertex[1] == v;
                // One edge ends here and the other starts here, in either order, so the two edges
                // run on in one direction through the vertex.
                if ((s0 && e1) || (e0 && s1))
                    ++c[4];
                else if (s0 && s1)
                    ++c[5];
                else if (e0 && e1)
                    ++c[6];
                else
                    ++c[7];
            } else {
                ++c[v->edgecnt == 3 ? 8 : 9];
            }
            v = v->next;
            if (v == m->mv0)
                break;
        }
        static const char* const fmt[10] = {
            "  %3d isolated   *\n",
            "  %3d start  *--->---\n",
            "  %3d end    --->---*\n",
            "  %3d bad vertices with edgecnt = 1\n",
            "  %3d middle --->---*--->---\n",
            "  %3d middle ---<---*--->---\n",
            "  %3d middle --->---*---<---\n",
            "  %3d bad vertices with edgecnt = 2\n",
            "  %3d vertices with three edges.\n",
            "  %3d vertices with four or more edges.\n",
        };
        for (int i = 0; i < 10; ++i)
            if (c[i])
                nk_printf(fmt[i], c[i]);
    }
    nk_printf("%u edges\n", (unsigned)ne);
    if (ne > 0) {
        int c[7] = {};
        for (NK_MESHEDGE* e = m->me0; e;) {
            if (e->facecnt == 0) {
                ++c[1];
            } else if (e->facecnt == 1) {
                ++c[2];
            } else if (e->facecnt == 2) {
                // The reverse bit of this edge in each of its two faces; -1 stays when the face is
                // missing or doesn't list the edge, and the edge is then counted as bad.
                int bit[2] = {-1, -1};
                for (int k = 0; k < 2; ++k) {
                    NK_MESHFACE* f = e->face ? e->face[k] : nullptr;
                    for (int j = 0; f && j < 3; ++j)
                        if (f->edge[j] == e) {
                            bit[k] = nk_mf_rev(f, j);
                            break;
                        }
                }
                if (bit[0] < 0 || bit[1] < 0)
                    ++c[0];
                else
                    ++c[bit[0] != bit[1] ? 3 : 4];
            } else {
                ++c[e->facecnt == 3 ? 5 : 6];
            }
            e = e->next;
            if (e == m->me0)
                break;
        }
        static const char* const fmt[7] = {
            "  %3d edges with a bad face attached.\n",
            "  %3d wire edges.\n",
            "  %3d manifold boundary edges (one face)\n",
            "  %3d oriented manifold interior edges (two faces)\n",
            "  %3d non-oriented manifold interior edges (two faces)\n",
            "  %3d edges with three faces.\n",
            "  %3d edges with four or more faces.\n",
        };
        for (int i = 0; i < 7; ++i)
            if (c[i])
                nk_printf(fmt[i], c[i]);
    }
    // The Euler number is vertices minus edges plus faces; a tetrahedron gives 4 - 6 + 4 = 2.
    nk_printf("%u faces\nEuler Number: %d\n", (unsigned)nf, nv - ne + nf);
    if (level >= 2) {
        static const char* const title[3] = {"Mesh Vertex #%3d ", "Mesh Edge #%3d ",
                                             "Mesh Face #%3d "};
        const int n[3] = {nv, ne, nf};
        for (int i = 0; i < 3; ++i) {
            void* p = ring_head(m, i);
            // The ring has no end of its own, so the count taken above bounds the walk.
            for (int k = 1; k <= n[i] && p; ++k, p = nk_next(p)) {
                nk_printf(title[i], k);
                nk_print(p, level - 2);
            }
        }
    }
    return 0;
}

static void* child(void* ob, int i)
{
    NK_MESH* m = (NK_MESH*)ob;
    // Hands out the head of a ring, not a single element; the caller reaches the others by
    // stepping along the ring.
    return i >= 0 && i <= 2 ? ring_head(m, i) : nullptr;
}

static int count(void*) { return 3; }

static int nbytes(void* ob)
{
    NK_MESH* m = (NK_MESH*)ob;
    int total = (int)sizeof(NK_MESH);
    for (int i = 0; i < 3; ++i)
        ring_first(ring_head(m, i), [&](void* e) {
            total += nk_nbytes(e);
            return 0;
        });
    return total;
}

static int app_hook(void* ob)
{
    NK_MESH* m = (NK_MESH*)ob;
    int rc = 0;
    // The result is kept in rc and the lambda returns 0, because a nonzero return would end the
    // ring walk at the first failure.
    ring_first(m->me0, [&](void* e) {
        if (nk_app_hook(e) != 0)
            rc = -1;
        return 0;
    });
    ring_first(m->mv0, [&](void* v) {
        // Only vertices without edges are handed on; those with edges are passed over here.
        if (((NK_MESHVERTEX*)v)->edgecnt == 0 && nk_app_hook(v) != 0)
            rc = -1;
        return 0;
    });
    return rc;
}

// The mesh owns the returned box, and free_ob() releases it. A valid box is returned as it stands,
// so code that moves vertices directly must call rebox() afterwards. Only vertex positions count
// towards the box.
static NK_MMBOX* box(void* ob)
{
    NK_MESH* m = (NK_MESH*)ob;
    if (!m->mv0)
        return nullptr;
    if (!m->box) {
        m->box = nk_bld_mmbox(3);
        if (!m->box)
            return nullptr;
    } else if (nk_box_valid(m->box)) {
        return m->box;
    }
    // Starting from a box shrunk to the first vertex discards whatever the invalid box held; the
    // loop then widens it by the other vertices.
    nk_v_copy(m->mv0->coord, m->box->min, 3);
    nk_v_copy(m->mv0->coord, m->box->max, 3);
    for (NK_MESHVERTEX* v = m->mv0->next; v && v != m->mv0; v = v->next)
        nk_box_add_pt(m->box, v->coord, m->box, 3);
    return m->box;
}

static int rebox(void* ob)
{
    NK_MESH* m = (NK_MESH*)ob;
    // Cheap by design of the flow: the box is only marked, and the next call of box() does the
    // work.
    if (m->box)
        nk_box_invalidate(m->box);
    return 0;
}

static int box_pts(void* ob, double* min, double* max)
{
    NK_MMBOX* b = box(ob);
    if (!b)
        return -1;
    return nk_box_pts_of(b, 3, min, max);
}

static int set_box(void* ob, const double* min, const double* max)
{
    // A valid box set here is what box() then returns, without looking at the vertices, until
    // rebox() invalidates it.
    return nk_set_box_of(&((NK_MESH*)ob)->box, 3, min, max);
}

static int dim(void*) { return 3; }

// The transform on every face, edge and vertex; the box is marked invalid
// since the vertices moved.
template <class Fn>
static int each_elem(NK_MESH* m, Fn fn)
{
    int rc = 0;
    // Faces do nothing in these calls, as their shape comes from edges and vertices. Vertices are
    // visited apart from edges, so both have to be moved to stay together.
    for (void* head : {(void*)m->mf0, (void*)m->me0, (void*)m->mv0})
        ring_first(head, [&](void* e) {
            if (fn(e) != 0)
                rc = -1;
            return 0;
        });
    // Done even after a failure, because some elements have then moved and the old box no longer
    // fits.
    rebox(m);
    return rc;
}

static int mirror(void* ob, const double* P, const double* N)
{
    return each_elem((NK_MESH*)ob, [&](void* e) { return nk_mirror(e, P, N); });
}

static int scale(void* ob, const double* P, double s)
{
    return each_elem((NK_MESH*)ob, [&](void* e) { return nk_scale(e, P, s); });
}

static int xform(void* ob, double** rows)
{
    return each_elem((NK_MESH*)ob, [&](void* e) { return nk_xform(e, rows); });
}

static int translate(void* ob, const double* V)
{
    return each_elem((NK_MESH*)ob, [&](void* e) { return nk_translate(e, V); });
}

// The class table keeps a pointer to this record, so it has to have static lifetime.
static NK_CLASS_REC rec;

void nk_reg_mesh(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{};
    rec.parent = NK_GOB_ID;
    rec.name = "NK_MESH";
    rec.size = sizeof(NK_MESH);
    rec.msgs = &msgs;
    // Runs before the assignments below, so each entry set there stands over whatever was filled
    // in here.
    nk_ob_stub_fill(&rec);
    rec.check = check;
    rec.compare = compare;
    rec.copy = copy;
    rec.new_ob = new_ob;
    rec.free = free_ob;
    rec.print = print;
    // Not streamed: refused before anything is written, so no stream holds
    // half a mesh.
    rec.read = nk_ob_no_stream_read;
    rec.write = nk_ob_no_stream_write;
    rec.child = child;
    rec.count = count;
    rec.nbytes = nbytes;
    rec.app_hook = app_hook;
    rec.box = box;
    rec.rebox = rebox;
    rec.box_pts = box_pts;
    rec.set_box = set_box;
    rec.dim = dim;
    rec.mirror = mirror;
    rec.scale = scale;
    rec.xform = xform;
    rec.translate = translate;
    table[NK_MESH_ID] = &rec;
}
