// nk_o_int.h: helpers shared by the kernel's class files (private to kernel/).
#pragma once
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/spline/nk_spline_core.h"

#include <type_traits>
#include <vector>

// Registration of the five abstract classes (nk_class_init calls them).
void nk_reg_ob(NK_CLASS_REC** table);
void nk_reg_gob(NK_CLASS_REC** table);
void nk_reg_pob(NK_CLASS_REC** table);
void nk_reg_pob1(NK_CLASS_REC** table);
void nk_reg_pob2(NK_CLASS_REC** table);

// Slot results shared by the abstract classes: a bare NK_OB header.
void* nk_ob_blank(int id);
int nk_ob_stub_compare(void* a, void* b);
void* nk_ob_stub_copy(void* ob);
int nk_ob_stub_free(void** ob);
int nk_ob_stub_print(void* ob, int level);
int nk_ob_stub_read(void* stream, void* ob);
int nk_ob_stub_write(void* ob, void* stream);
void* nk_ob_stub_link(void* ob);
void* nk_ob_stub_child(void* ob, int i);
int nk_ob_stub_zero(void* ob);
int nk_ob_stub_nbytes(void* ob);
// Read and write slots of classes without a stream form: both answer -2,
// and nk_write refuses such an object before writing its class name.
int nk_ob_no_stream_read(void* stream, void* ob);
int nk_ob_no_stream_write(void* ob, void* stream);
// A class register sets the slots its class has routines for and then
// fills the rest of a level with the stubs of the level's abstract class.
// A slot already set is kept.
template <class F> inline void nk_slot_default(F& slot, std::type_identity_t<F> stub)
{
    if (!slot)
        slot = stub;
}
// Fills the empty object-level slots with the stubs above (check and new
// are the class's own).
void nk_ob_stub_fill(NK_CLASS_REC* r);
// Fills the empty geometric-level slots with the abstract stubs (NULL box, 0).
void nk_gob_stub_fill(NK_CLASS_REC* r);
// Fills the empty parametric-level slots with the abstract stubs (-1).
void nk_pob_stub_fill(NK_CLASS_REC* r);

// Box helpers for classes that keep an NK_MMBOX of their dimension.
int nk_box_pts_of(const NK_MMBOX* box, int dim, double* min, double* max);
int nk_set_box_of(NK_MMBOX** box, int dim, const double* min, const double* max);
// Two doubles equal relative to their size (nk_q_pt_eq over one coordinate).
bool nk_same_value(double a, double b);
// A box with both corners whose maximum is not below its minimum (boxes
// are marked invalid so). Inline: scans over every edge of a face ask it of
// each.
inline bool nk_box_valid(const NK_MMBOX* box)
{
    return box && box->min && box->max && box->max[0] >= box->min[0];
}
// The box nk_ob_box gives a curve, read in place when the curve keeps a
// valid one: scans over the edges of a face holding many loops pass by the
// class dispatch for each.
inline const NK_MMBOX* nk_crv_box(NK_CURVE* c)
{
    if (c && c->rec == NK_CURVE_ID && c->dim >= 1 && nk_box_valid(c->box))
        return c->box;
    return c ? nk_ob_box(c) : nullptr;
}
// The same for a face (its box kept over three coordinates for a surface
// of two or three).
inline const NK_MMBOX* nk_face_box(NK_FACE* f)
{
    if (f && f->rec == NK_FACE_ID && f->srf && f->srf->dim >= 2 && f->srf->dim <= 3 &&
        nk_box_valid(f->box))
        return f->box;
    return f ? nk_ob_box(f) : nullptr;
}
// box_pts of a class that recomputes its box on request: the corners of
// nk_ob_box(ob) over nk_dim(ob) coordinates; -1 when there is no box.
int nk_box_pts_fresh(void* ob, double* min, double* max);
// The same over the first dim coordinates, for a class whose box keeps a
// fixed or own dimension apart from nk_dim(ob).
int nk_box_pts_dim(void* ob, int dim, double* min, double* max);
// rebox of such a class: an existing box is marked invalid and recomputed
// at once; 0.
int nk_rebox_fresh(void* ob, NK_MMBOX* box);
void nk_box_invalidate(NK_MMBOX* box);
// Reads a box written by nk_box_write for an object of dimension dim: 0 with
// *box NULL for a stored 0, 0 with a new box, -1 on a short read or a box of
// another dimension (its corners would be read beyond their arrays later).
int nk_o_read_box(void* stream, int dim, NK_MMBOX** box);

// Builds a spline's 2m + n - 1 nodes from its dim, m, n and rat: control
// points (not set) on the last m + n, knot cells NULL; sets node0, node and
// noden. -1 when memory runs out (the nodes made stay in the list).
int nk_bs_alloc_nodes(NK_SPLINE* bs);
// Length of the run of nodes sharing nd's knot cell (the knot's multiplicity).
int nk_node_run_length(const NK_NODE* nd);
// Where t lies against the domain [a, b] with the tolerance 1e-10 |b - a|:
// 0 outside, 1 interior, 2 at an end, 3 just beyond an end.
int nk_classify_range(double a, double b, double t);
// True while a Bezier output callback is installed.
bool nk_bez_hook_set();

// Rings of the topology records (tedges, boundaries, faces, shells,
// parts): every such record starts rec, id, next, prev, owner.
struct NK_RING_OB {
    int32_t rec;
    void* id;
    NK_RING_OB* next;
    NK_RING_OB* prev;
    void* owner;
};
// Members from first along next until the walk is back at first or meets a
// NULL next; 0 for NULL.
int nk_ring_count(void* first);
// The member i steps from first along next (i >= 0) or prev; NULL when the
// ring ends first.
void* nk_ring_child(void* first, int i);
// Links ob at the end of the ring *first (starting it when NULL) and makes
// owner its owner.
void nk_ring_append(void** first, void* ob, void* owner);
// Takes ob out of its ring (the neighbours are joined) and moves *first on
// when it was ob (to NULL for a ring of one); ob becomes a ring of one.
void nk_ring_unlink(void* ob, void** first);
// Opens the ring *first and frees each member after clearing its links and
// owner; *first becomes NULL. -1 when a member's free failed.
int nk_ring_free(void** first);

// The tedges of a face (boundaries from bnd0, each from te0) or of a shell
// (faces from face0) in ring order, appended to out. false when a ring is
// broken (a NULL next).
bool nk_face_tedges(NK_FACE* face, std::vector<NK_TEDGE*>& out);
bool nk_sh_tedges(NK_SHELL* sh, std::vector<NK_TEDGE*>& out);
// Twin tables of the stream: the tedges numbered 1, 2, ... in the order
// given; an entry per tedge, the number of its twin when keep(te->twin)
// holds, else 0. With only_if_any, a table without any twin is the count 0
// alone. 0 or -1.
int nk_twin_table_write(void* stream, const std::vector<NK_TEDGE*>& tes, bool only_if_any,
                        bool (*keep)(NK_TEDGE* twin, void* data), void* data);
// Reads a table for the tedges given: the count must be tes.size() (or 0
// when zero_ok); every entry 0 or another tedge's number whose entry names
// this one back; then the twins are linked. 0 or -1 (nothing linked).
int nk_twin_table_read(void* stream, const std::vector<NK_TEDGE*>& tes, bool zero_ok);
// Runs fn on every member of the ring from first: -1 when a member's next
// is NULL (the walk stops there) or fn failed for any, else 0.
template <class Fn>
int nk_ring_each(void* first, Fn fn)
{
    int rc = 0;
    for (NK_RING_OB* p = (NK_RING_OB*)first; p;) {
        if (fn((void*)p) != 0)
            rc = -1;
        p = p->next;
        if (!p)
            return -1;
        if (p == first)
            break;
    }
    return rc;
}
// Two rings member by member: 1 different counts, 2 a member compares
// unequal, else 0.
int nk_ring_compare(void* a, void* b);
// Appends a copy of every member of src's ring to *dst with the owner;
// -1 when a copy failed.
int nk_ring_copy(void* src, void** dst, void* owner);
// The count of the ring, then each member as a nested object: 0 or -1.
int nk_ring_write(void* first, void* stream);
// Reads n members that must be of class id, appending each to *first with
// the owner: 0, or -1 (the members read so far stay in the ring).
int nk_ring_read(void* stream, int32_t n, int id, void** first, void* owner);
// The sum of nk_nbytes over the ring.
int nk_ring_nbytes(void* first);
// A pointer as the printed hexadecimal number.
unsigned nk_hex(const void* p);
