// nk_o_int.h: helpers shared by the kernel's class files (private to kernel/).
#pragma once
#include "kernel/nk.h"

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
// Fills the object-level slots with the stubs above (check and new are the
// class's own).
void nk_ob_stub_fill(NK_CLASS_REC* r);
// Fills the geometric-level slots with the abstract stubs (NULL box, 0).
void nk_gob_stub_fill(NK_CLASS_REC* r);
// Fills the parametric-level slots with the abstract stubs (-1).
void nk_pob_stub_fill(NK_CLASS_REC* r);

// Box helpers for classes that keep an NK_MMBOX of their dimension.
int nk_box_pts_of(const NK_MMBOX* box, int dim, double* min, double* max);
int nk_set_box_of(NK_MMBOX** box, int dim, const double* min, const double* max);
// Two doubles equal relative to their size (nk_q_pt_eq over one coordinate).
bool nk_same_value(double a, double b);
bool nk_box_valid(const NK_MMBOX* box);
// box_pts of a class that recomputes its box on request: the corners of
// nk_ob_box(ob) over nk_dim(ob) coordinates; -1 when there is no box.
int nk_box_pts_fresh(void* ob, double* min, double* max);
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
