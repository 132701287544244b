// nk.h: the geometry kernel. Construction routines take their out-pointer
// last and return 0 on success and a negative code on failure; errors go to
// the replaceable error hook with the routine's four-digit number.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// ===== objects, class records and the class table ===========================

struct NK_MMBOX;
struct NK_NODE;
struct NK_SUB_STR;

// The header every kernel object starts with.
struct NK_OB {
    int32_t rec;  // class id, an index into nk_class_table (1 .. 63)
    void* id;     // the solid-modelling layer's id record, or NULL (not owned)
};

// Class ids.
enum {
    NK_OB_ID = 1, NK_GOB_ID = 2, NK_POB_ID = 3, NK_POB1_ID = 4, NK_POB2_ID = 5,
    NK_LIST_ID = 6, NK_POINT_ID = 7, NK_CP_LIST_ID = 8, NK_CPL_LIST_ID = 9,
    NK_SP_ARRAY_ID = 10, NK_SPLINE_ID = 11, NK_CURVE_ID = 12,
    NK_CRVS_LIST_ID = 13, NK_XCC_HEADER_ID = 14, NK_MESH_ID = 15,
    NK_MESHVERTEX_ID = 16, NK_MESHEDGE_ID = 17, NK_MESHFACE_ID = 18,
    NK_TRIBEZIER_ID = 19, NK_SURFACE_ID = 20, NK_SRFS_LIST_ID = 21,
    NK_XCS_HEADER_ID = 22, NK_XSS_3D_HEADER_ID = 23, NK_XSS_HEADER_ID = 24,
    NK_TEDGE_ID = 25, NK_BOUNDARY_ID = 26, NK_FACE_ID = 27, NK_SHELL_ID = 28,
    NK_PART_ID = 29, NK_ASSEMBLY_ID = 30, NK_XFF_HEADER_ID = 31,
    NK_PLATE_ID = 32
};

// A class's message tables: entry 0 is "0: N (number of valid ...)", entries
// 1 .. N the messages, each starting "k: ".
struct NK_MSG_PAIR {
    const char* const* check;
    const char* const* compare;
};

// A class record. Slots beyond the class's level (geometric, parametric,
// curve or surface) are NULL; dispatchers test the level with nk_is_a first.
// Curves use eval1/nspans1/spans1/split1, surfaces eval2/nspans2/spans2/split2.
struct NK_CLASS_REC {
    int32_t parent;             // parent class id, 0 for NK_OB
    const char* name;           // unique, at most 98 characters
    int32_t size;               // bytes of the class's object record
    const NK_MSG_PAIR* msgs;
    // object level
    int (*check)(void* ob);
    int (*compare)(void* a, void* b);
    void* (*copy)(void* ob);
    void* (*new_ob)();
    int (*free)(void** ob);
    int (*print)(void* ob, int level);
    int (*read)(void* stream, void* ob);
    int (*write)(void* ob, void* stream);
    void* (*next)(void* ob);
    void* (*prev)(void* ob);
    void* (*owner)(void* ob);
    void* (*child)(void* ob, int i);
    int (*count)(void* ob);
    int (*nbytes)(void* ob);
    int (*app_hook)(void* ob);
    // geometric level
    NK_MMBOX* (*box)(void* ob);
    int (*rebox)(void* ob);
    int (*box_pts)(void* ob, double* min, double* max);
    int (*set_box)(void* ob, const double* min, const double* max);
    int (*dim)(void* ob);
    int (*mirror)(void* ob, const double* P, const double* N);
    int (*scale)(void* ob, const double* P, double s);
    int (*xform)(void* ob, double** rows);
    int (*translate)(void* ob, const double* V);
    // parametric level
    int (*nearest)(void* ob, const double* P, double* t);
    int (*domain)(void* ob, double* dom);
    int32_t pdim;               // 0, 1 for curve-like, 2 for surface-like
    int (*on_ob)(void* ob, const double* P, double tol, double* t);
    // curve and surface level
    int (*classify)(void* ob, double t);
    int (*eval1)(double t, void* ob, int side, int nd, double** D);
    int (*eval2)(double u, double v, void* ob, int quadrant, int nd, double** D);
    int (*nspans1)(void* ob);
    int (*nspans2)(void* ob, int* nu, int* nv);
    int (*spans1)(void* ob, double* t);
    int (*spans2)(void* ob, double* u, double* v);
    void* (*split1)(void* ob, double t);
    void* (*split2)(void* ob, double t, int dir);
    // Surfaces: where (u, v) lies against the domain, u first: 0 beyond, 1
    // inside, 2 within the knot tolerance inside an end, 3 just beyond it.
    int (*classify2)(void* ob, double u, double v);
};

// 64 entries indexed by class id; 1 .. 32 filled by nk_init, the rest NULL.
extern NK_CLASS_REC* nk_class_table[64];

// Clears the table and registers the five abstract classes; returns it.
NK_CLASS_REC** nk_class_init();
// Register functions of classes 6 .. 32, called by nk_init in id order.
void nk_reg_list(NK_CLASS_REC** table);
void nk_reg_point(NK_CLASS_REC** table);
void nk_reg_cp_list(NK_CLASS_REC** table);
void nk_reg_cpl_list(NK_CLASS_REC** table);
void nk_reg_sp_array(NK_CLASS_REC** table);
void nk_reg_spline(NK_CLASS_REC** table);
void nk_reg_curve(NK_CLASS_REC** table);
void nk_reg_crvs_list(NK_CLASS_REC** table);
void nk_reg_xcc_header(NK_CLASS_REC** table);
void nk_reg_mesh(NK_CLASS_REC** table);
void nk_reg_meshvertex(NK_CLASS_REC** table);
void nk_reg_meshedge(NK_CLASS_REC** table);
void nk_reg_meshface(NK_CLASS_REC** table);
void nk_reg_tribezier(NK_CLASS_REC** table);
void nk_reg_surface(NK_CLASS_REC** table);
void nk_reg_srfs_list(NK_CLASS_REC** table);
void nk_reg_xcs_header(NK_CLASS_REC** table);
void nk_reg_xss_3d_header(NK_CLASS_REC** table);
void nk_reg_xss_header(NK_CLASS_REC** table);
void nk_reg_tedge(NK_CLASS_REC** table);
void nk_reg_boundary(NK_CLASS_REC** table);
void nk_reg_face(NK_CLASS_REC** table);
void nk_reg_shell(NK_CLASS_REC** table);
void nk_reg_part(NK_CLASS_REC** table);
void nk_reg_assembly(NK_CLASS_REC** table);
void nk_reg_xff_header(NK_CLASS_REC** table);
void nk_reg_plate(NK_CLASS_REC** table);
// All of the above in id order.
void nk_register_classes(NK_CLASS_REC** table);

// Lookups: NULL / 0 for id 0, ids of 64 and more and empty entries.
NK_CLASS_REC* nk_class_rec(int id);
int nk_class_id(const char* name);           // case-sensitive; 0 when unknown
const char* nk_class_name(int id);
int nk_is_a(int id, int ancestor);           // 1 when id is or derives from it
int nk_ob_rec(const void* ob);               // the object's class id, 0 for NULL
// 0 when the record of id has this parent, name and size; 4 no record,
// 1 other parent, 3 other size, 2 other or NULL name.
int nk_check_class_rec(int id, int parent, const char* name, int size);

// The kernel's allocation: NULL when memory is exhausted.
void* nk_mem_alloc(size_t nbytes);
// Frees *p when p and *p are not NULL and clears *p.
void nk_mem_free(void** p, size_t nbytes);
// The same for a block of a fixed record size (a node, a knot cell) that
// was certainly allocated with nbytes: spares the size check nk_mem_free
// makes before keeping a block for reuse.
void nk_mem_free_exact(void** p, size_t nbytes);

// ===== generic object operations, messages, object stream ===================

// Dispatchers through the object's class record (nk_check, nk_compare and
// nk_msg are the consistency-check interface).
int nk_check(void* ob);           // -1 NULL, -2 rec 0, -3 unknown class, else the check
int nk_compare(void* a, void* b); // 0 equal; -1..-4 bad input; check result + 500
void* nk_copy(void* ob);
void* nk_new(int id);
int nk_free(void** ob);           // clears *ob; 0, or -1 when a part was not freed
void* nk_next(void* ob);
void* nk_prev(void* ob);
void* nk_owner(void* ob);
int nk_count(void* ob);
void* nk_child(void* ob, int i);
int nk_nbytes(void* ob);
int nk_app_hook(void* ob);
// Text of a check (1 .. 499) or compare (500 ..) message of a class; a
// formatted text lives in a static buffer until the next call.
const char* nk_msg(int id, int number);

// Geometric level (objects derived from NK_GOB; -1 / NULL otherwise).
NK_MMBOX* nk_ob_box(void* ob);
int nk_ob_rebox(void* ob);
int nk_ob_box_pts(void* ob, double* min, double* max);
int nk_ob_set_box(void* ob, const double* min, const double* max);
int nk_dim(void* ob);
int nk_mirror(void* ob, const double* P, const double* N);
int nk_scale(void* ob, const double* P, double s);
int nk_translate(void* ob, const double* V);
int nk_xform(void* ob, double** rows);         // (d+1) rows of d+1 doubles
int nk_xform4(void* ob, const double* M);      // 4 x 4 row-major
int nk_prj_plane(void* ob, const double* P, const double* N);
int nk_rotate(void* ob, const double* P, const double* A, double deg);

// Parametric level (objects derived from NK_POB).
int nk_domain(void* ob, double* dom);
int nk_pt_param(void* ob, const double* P, double* t);
int nk_q_on_ob(void* ob, const double* P, double tol, double* t);
int nk_q_g1(void* ob);
int nk_q_g1_t(void* crv, double t);

// Curve evaluation (objects derived from NK_POB1). side +1 from the right,
// -1 from the left; D[0] the point, D[k] the k-th derivative, NULL skips.
// 0, 1 at a knot or joint, -1 on failure.
int nk_eval1(double t, void* crv, int side, int nd, double** D);
int nk_eval1_0(double t, void* crv, double* P);
int nk_eval1_1(double t, void* crv, double* P, double* D1);
int nk_eval1_2(double t, void* crv, double* P, double* D1, double* D2);
int nk_eval1_0_l(double t, void* crv, double* P);
int nk_eval1_1_l(double t, void* crv, double* P, double* D1);
int nk_tan_crvtr1(double t, void* crv, int side, double* P, double* T, double* K);
int nk_tan1(double t, void* crv, double* T);
int nk_crvtr1(double t, void* crv, double* K);
int nk_tan1_l(double t, void* crv, double* T);
int nk_crvtr1_l(double t, void* crv, double* K);
int nk_tan_crvtr_d(const double* D1, const double* D2, double eps, int dim,
                   double* T, double* K);
int nk_tan1_degen(void* crv, double t, int side, double* T);
int nk_nspans1(void* crv);
int nk_spans1(void* crv, double* t);
int nk_classify1(void* crv, double t);
void* nk_split1(void* crv, double t);
void* nk_crv_sub1(void* crv, double a, double b);

// Surface evaluation (objects derived from NK_POB2); quadrant 1 u+v+,
// 2 u-v+, 3 u-v-, 4 u+v-; D holds S, Su, Sv, Suu, Suv, Svv.
int nk_eval2(double u, double v, void* srf, int quadrant, int nd, double** D);
int nk_eval2_0(double u, double v, void* srf, double* P);
int nk_eval2_1(double u, double v, void* srf, double* P, double* Su, double* Sv);
int nk_eval2_2(double u, double v, void* srf, double* P, double* Su, double* Sv,
               double* Suu, double* Suv, double* Svv);
int nk_eval2_nrm_d(double u, double v, void* srf, int quadrant, double* P,
                   double* Su, double* Sv, double* N);
int nk_eval2_nrm_p(double u, double v, void* srf, int quadrant, double* P, double* N);
int nk_eval2_nrm(double u, double v, void* srf, int quadrant, double* N);
int nk_nspans2(void* srf, int* nu, int* nv);
int nk_spans2(void* srf, double* u, double* v);
void* nk_split2(void* srf, double t, int dir);
void nk_set_iso_density(int n);
int nk_get_iso_density();
int nk_iso_hook(void* ob);
int nk_face_hook(void* face);

// Object stream callbacks: print takes one text; read and write have the
// contracts of fread and fwrite on an opaque stream.
typedef int (*NK_PRINT_FN)(const char* text);
typedef size_t (*NK_READ_FN)(void* buf, size_t size, size_t count, void* stream);
typedef size_t (*NK_WRITE_FN)(const void* buf, size_t size, size_t count, void* stream);
// Install a callback (NULL keeps the current one) and return the previous one.
NK_PRINT_FN nk_set_print_fn(NK_PRINT_FN fn);
NK_READ_FN nk_set_read_fn(NK_READ_FN fn);
NK_WRITE_FN nk_set_write_fn(NK_WRITE_FN fn);
// The defaults nk_init installs: 4- and 8-byte items big-endian on a FILE*,
// and text to the application console.
size_t nk_io_read_swap(void* buf, size_t size, size_t count, void* stream);
size_t nk_io_write_swap(const void* buf, size_t size, size_t count, void* stream);
int nk_io_print_console(const char* text);
// Through the current callbacks: one 32-bit or 64-bit item; 0 or -1.
int nk_io_put_i32(void* stream, int32_t v);
int nk_io_put_f64(void* stream, double v);
int nk_io_get_i32(void* stream, int32_t* v);
int nk_io_get_f64(void* stream, double* v);
// Formats a line and passes it to the print callback (at most 1023 bytes).
void nk_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

typedef int (*NK_HOOK_FN)(void* ob);
// Replaces a class's application hook; returns the previous one (NULL fn
// keeps it); NULL when the class does not exist.
NK_HOOK_FN nk_set_app_hook(int id, NK_HOOK_FN fn);
int nk_print(void* ob, int level);
int nk_write(void* ob, void* stream);
void* nk_read(void* stream);

// An object serialised into memory, items in host byte order.
struct NK_MEM_BUF {
    int32_t length;        // bytes used
    unsigned char* bytes;  // block of length rounded up to 1024; owned
};
NK_MEM_BUF* nk_write_mem(void* ob);
void* nk_read_mem(const NK_MEM_BUF* buf);
void nk_mem_buf_free(NK_MEM_BUF** buf);

// ===== start-up, tolerances and exit ========================================

// The kernel's tolerance block, set by nk_init (all zero before it). Kernel
// routines read the fields directly.
struct NK_TOL {
    double dist;      // 1e-6: points closer than this coincide
    double knot;      // 1e-10: parameter tolerance, times a domain's length
    double tiny;      // 1e-12
    double tiny2;     // 1e-20
    double off;       // 1e-5 (one unit in the last place below), coarse
    double eps;       // 2^-52
    double eps10;     // 10 * 2^-52
    double sqrt_eps;  // 2^-26
    double eps_sq;    // 2^-104
    double cos_ang;   // cosine of the angle tolerance (0.5 degrees after nk_init)
    double sin_ang;   // its sine
    double sin2_ang;  // the square of the sine
};
extern NK_TOL nk_tol;

// Binomial coefficients: nk_binom[n][k] = C(n, k) for 0 <= k <= n <= 65, as
// 32-bit integers (rows from 34 on wrap modulo 2^32). Filled by nk_init.
extern int32_t* nk_binom[66];

// The replaceable error hook: (routine number, error number, error class 904,
// 909 or 910, severity, the caller's error word). A routine that fails calls
// it, then returns its own failure code. Initially nk_err_default.
typedef int (*NK_ERR_FN)(int routine, int errnum, int eclass, int severity,
                         int* err);
extern NK_ERR_FN nk_err_hook;
// Default hook: stores the routine number (1 for 0) into *err and returns it.
int nk_err_default(int routine, int errnum, int eclass, int severity, int* err);

// Kernel start-up: tolerances and binomials, the class table with all 32
// classes, the default stream and print callbacks. Returns 0.
int nk_init();
// Fills the binomial table and every field of nk_tol.
void nk_init_globals();

// Construction-interface tolerances (distance 0.01, intersection 0.001,
// angle 0.5 degrees initially; nk_init does not reset them). Return 0.
int nk_get_dist_tol(double* tol);
int nk_get_isect_tol(double* tol);
int nk_get_ang_tol(double* deg);
// Sets the angle tolerance in degrees and the angle fields of nk_tol:
// -1 above 5 degrees (or NaN), -2 below 0.1, else 0.
int nk_set_ang_tol(double deg);

// Check switch: when on, the construction interface checks what it builds.
void nk_check_on();
void nk_check_off();
int nk_q_check_on();
void nk_flag2_off();

// Exit handlers run by nk_exit in order of registration. Returns 0.
int nk_at_exit(void (*fn)());
// Runs and drops every registered handler; a second call runs nothing.
void nk_exit();

// ===== NK_SPLINE, NK_CURVE, NK_LIST ==========================================

// The kernel's B-spline curve (class 11). Its knots and control points live
// in a linear list of 2m + n - 1 nodes: m - 1 nodes without control point,
// then node0 .. noden (n nodes apart) and m - 1 more, each of the last m + n
// carrying Pw. Equal consecutive knots share one heap cell.
struct NK_SPLINE {
    int32_t rec;
    void* id;
    NK_SPLINE* next;   // ring of splines (a curve's); a lone spline: itself
    NK_SPLINE* prev;
    int32_t ctype;     // 0 general, 1..5 conics and lines, 10 C2 cubic,
                       // 101..104 power and Bezier forms
    int32_t dim;       // >= 1
    int32_t m;         // degree >= 1
    int32_t n;         // spans, zero-length ones included, >= 1
    int32_t rat;       // -1 homogeneous, 0 not rational, 1 non-homogeneous
    int32_t form;      // 0 open, 1 closed, 2 periodic
    NK_NODE* node0;    // node of the first domain knot (owned list)
    NK_NODE* noden;    // node of the last domain knot
    NK_NODE* node;     // cursor: the span last located
    NK_MMBOX* box;     // owned, or NULL; invalid while max[0] < min[0]
    NK_SUB_STR* sub;   // owned attachments, or NULL
};

enum {
    NK_C2_CUBIC = 10, NK_POWER = 101, NK_POWER01 = 102, NK_BEZIER = 103,
    NK_BEZIER01 = 104, NK_POWER_STD = 105
};

// The kernel's curve (class 12): a ring of splines joined end to end.
struct NK_CURVE {
    int32_t rec;
    void* id;
    void* owner;       // the owning object, or NULL
    int32_t dim;       // >= 1
    int32_t nbs;       // number of splines, >= 1
    int32_t form;      // -1 pieces not connected, 0 open, 1 closed, 2 periodic
    NK_SPLINE* bs0;    // first spline of the owned ring
    NK_SPLINE* bs;     // cursor: the spline last evaluated, or NULL
    NK_MMBOX* box;     // owned, or NULL
};

// A general list of objects (class 6): a ring of links with a cursor.
struct NK_LINK {
    NK_LINK* next;
    NK_LINK* prev;
    void* ob;          // the member, may be NULL
    int32_t owned;     // 1 when the list frees the member
};
struct NK_LIST {
    int32_t rec;
    void* id;
    int32_t dim;       // largest member dimension added, 0 when none
    NK_MMBOX* box;     // owned, or NULL
    NK_LINK* link0;    // first link, NULL when empty
    NK_LINK* link;     // cursor, NULL when unset
    int32_t length;    // number of links
};

// Spline builders. The new spline is linked into the ring between prev and
// next (a ring of one when both are NULL). NULL when memory runs out.
NK_SPLINE* nk_bld_bs_hdr(int dim, NK_SPLINE* next, NK_SPLINE* prev, int ctype,
                         int m, int n, int rat, int form);
NK_SPLINE* nk_bld_bs(int dim, NK_SPLINE* next, NK_SPLINE* prev, int ctype,
                     int m, int n, int rat, int form);
// With uniform 1 the knots are 0 .. n (clamped ends for forms 0 and 1,
// continued unit steps for form 2); with 0 every knot cell is left NULL.
NK_SPLINE* nk_bld_bs_kn(int dim, NK_SPLINE* next, NK_SPLINE* prev, int ctype,
                        int m, int n, int rat, int form, int uniform);
// Degree, spans and knots of src (knots within tol of a run's first share
// its cell), control points allocated but not set, no box.
NK_SPLINE* nk_bld_bs_like(const NK_SPLINE* src, int dim, NK_SPLINE* next,
                          NK_SPLINE* prev, int ctype, int rat, int form,
                          double tol);
int nk_bs_free(NK_SPLINE** bs);
// Frees every spline of the ring holding *bs; -1 when a free failed.
int nk_bs_ring_free(NK_SPLINE** bs);
NK_MMBOX* nk_set_bs_box(NK_SPLINE* bs);
// Callback of the spline's default application hook: one Bezier span as
// npts points of (x, y, z, w); 0 to go on.
typedef int (*NK_BEZ_FN)(int npts, double* pts);
NK_BEZ_FN nk_set_bez_hook(NK_BEZ_FN fn);
int nk_bez_out(int npts, double* pts);
// The G1 check of splines (check 31) is on by default.
void nk_bs_g1_check_off();
void nk_bs_g1_check_on();

// Evaluates the span at bs->node (not located; t may lie outside it): D[0]
// the point, D[k] the k-th derivative, NULL entries skipped. 0; -1 on a
// zero-length span or a zero weight; -3 procedural failure; -4 NULL spline.
int nk_eval_bs_span(double t, int nd, NK_SPLINE* bs, double** D);
// nk_eval_bs_span of a spline whose current span the caller has checked:
// bs->node, its successor and both knot cells present, the span of
// positive length. 0, -1 failed.
int nk_eval_bs_span_checked(double t, int nd, NK_SPLINE* bs, double** D);
struct NK_CPOINT;
// The same into the first nd + 1 points of a derivative chain.
int nk_eval_bs_span_cpl(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl);
// The stored homogeneous rows of a rational spline (weight last), without
// the quotient rule.
int nk_eval_bs_hom(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl);

// Spline queries and conversions used by the class operations.
int nk_q_bs_bez(NK_SPLINE* bs);   // 1 for one span in Bezier form
// Closure form of a spline or curve by its geometry: 2 periodic (wrapped
// knots within ktol, wrapped points within dtol), 1 closed, 0 open.
int nk_q_crv_form(void* crv, double ktol, double dtol);
// Copies the knots into a spline of the same structure: new cells, runs of
// shared cells kept shared.
void nk_bs_kn_copy(const NK_SPLINE* src, NK_SPLINE* dst);
NK_SPLINE* nk_bs_make_rat(NK_SPLINE* bs);  // weights 1, rat 1; returns bs
void nk_bs_to_hom(NK_SPLINE* bs);          // rat 1 -> -1
void nk_bs_to_nonhom(NK_SPLINE* bs);       // rat -1 -> 1, box recomputed
// Splits at t: the spline keeps the part after t, the part before is
// returned (linked before it in the ring); NULL at the start, the spline
// itself at the end.
NK_SPLINE* nk_bs_split_at(NK_SPLINE* bs, double t);
NK_CURVE* nk_crv_split_at(NK_CURVE* crv, double t);
NK_SPLINE* nk_crv_to_bs(NK_CURVE* crv);    // one spline equal to the curve
// Parameter of the spline's point nearest P: 1 found, else 0 (*err
// cleared). The spline's current span is left on the span of the point.
int nk_bs_near_pt(NK_SPLINE* bs, const double* P, double* t, int* err);
// Box of a procedural spline into box (whole spline when span_only is 0);
// 0, 1 when the spline has no procedure or an unusable start span.
int nk_box_bs_prc(NK_SPLINE* bs, int span_only, NK_MMBOX* box);

// List operations.
void nk_list_add(NK_LIST* list, void* ob, int owned);
int nk_list_del(NK_LIST* list);
void* nk_list_next(NK_LIST* list);

// ===== min-max box helpers ===================================================

// Arithmetic on boxes of a dimension the caller passes. The helpers do not
// look for the empty mark (max[0] < min[0]): they treat its corners as
// ordinary values. out may be an input. Only nk_box_read allocates.
// union / add_pt: the smallest box holding both (a NULL input: a copy of
// the other; for add_pt a NULL box gives the point's degenerate box).
void nk_box_union(const NK_MMBOX* a, const NK_MMBOX* b, NK_MMBOX* out, int dim);
void nk_box_add_pt(const NK_MMBOX* box, const double* P, NK_MMBOX* out, int dim);
void nk_box_copy(const NK_MMBOX* src, NK_MMBOX* dst, int dim);
int nk_box_has_pt(const double* P, const NK_MMBOX* box, int dim);
double nk_box_pt_dist2(const NK_MMBOX* box, const double* P, int dim);
int nk_box_pt_near(const NK_MMBOX* box, const double* P, double d2, int dim);
int nk_box_in_box(const NK_MMBOX* a, const NK_MMBOX* b, int dim);
int nk_box_near(const NK_MMBOX* a, const NK_MMBOX* b, double eps, int dim);
double nk_box_box_dist2(const NK_MMBOX* a, const NK_MMBOX* b, int dim);
double nk_box_box_maxdist2(const NK_MMBOX* a, const NK_MMBOX* b, int dim);
int nk_box_plane_near(const double* P, const double* N, const NK_MMBOX* box, double d);
int nk_box_seg_isect(const NK_MMBOX* box, const double* P0, const double* P1,
                     int dim, double eps);
void nk_box_center(const NK_MMBOX* box, double* out, int dim);
double nk_box_volume(const NK_MMBOX* box);
// translate / scale (about P): 0, -1 for a missing box, corner or vector.
int nk_box_translate(NK_MMBOX* box, const double* V, int dim);
int nk_box_scale(NK_MMBOX* box, const double* P, double s, int dim);
// 0 valid (or NULL); 1 dim < 0; 2, 3 corners with dim 0; 4, 5 a missing
// corner; 6 some max < min.
int nk_box_check(const NK_MMBOX* box, int dim);
// 0 when the corners agree within 1/100 of a's diagonal, else 4 (min) or
// 5 (max); 3 for dim < 0; 0 when either box is NULL.
int nk_box_compare(const NK_MMBOX* a, const NK_MMBOX* b, int dim);
int nk_box_nbytes(const NK_MMBOX* box, int dim);
int nk_box_print(const NK_MMBOX* box, int dim);
// Stream form: i32 dim (0 for no box), min corner, max corner. 0 or -1.
int nk_box_write(const NK_MMBOX* box, int dim, void* stream);
// A new box read from the stream; NULL on a short read or a dimension
// outside 1 .. NK_MAX_DIM.
NK_MMBOX* nk_box_read(void* stream);
enum { NK_MAX_DIM = 64 };

// ===== vector and scalar helpers =============================================

// Points and vectors are plain arrays of n doubles; a rational point keeps
// its weight as element n. Inputs come first, then the output, the count n
// last; a scalar stands right before the vector it multiplies. An output may
// be the same array as an input. A count of 0 leaves outputs untouched and
// makes sums 0. Tolerances come from nk_tol. 1e15 marks a missing parameter.

// Scalar results (nk_v_value).
double nk_v_dist(const double* a, const double* b, int n);
double nk_v_dist_l1(const double* a, const double* b, int n);
double nk_v_dist_sq(const double* a, const double* b, int n);
double nk_v_dot(const double* a, const double* b, int n);
double nk_v_difdot(const double* a, const double* b, const double* c, int n);  // (a - b).c
double nk_v_len(const double* v, int n);
double nk_v_len_l1(const double* v, int n);
double nk_v_len_sq(const double* v, int n);
double nk_v_sum(const double* v, int n);
double nk_v_trip(const double* a, const double* b, const double* c);  // a.(b x c)
double nk_v_cross2(const double* a, const double* b);  // a0 b1 - a1 b0
// dim 2: nk_v_cross2(a, b); otherwise nk_v_trip(nrm, a, b).
double nk_v_det(const double* nrm, const double* a, const double* b, int dim);
// Middle weight of the rational quadratic arc p0 p1 p2 through s; 1 when
// the configuration is degenerate.
double nk_v_conic_wt(const double* p0, const double* p1, const double* p2,
                     const double* s, const double* nrm, int dim);
// Squared distance of the segments P + t u (t in [0, a]) and Q + s w (s in
// [0, b]), u and w unit. Writes the closest pair (t, s); for an overlap of
// parallel segments (single 0) also the other end (t2, s2).
double nk_v_seg_seg_dist_sq(const double* P, const double* u, double a,
                            const double* Q, const double* w, double b,
                            double* t, double* s, double* t2, double* s2,
                            int* parallel, int* single, int dim);
// Distance (not squared) of the segment Q + tau d (tau in [0, c]) from the
// parallelogram P + x u + y w (x in [0, a], y in [0, b]) with unit normal nrm.
double nk_v_seg_pgram_dist(const double* P, const double* nrm, const double* u,
                           const double* w, double a, double b, const double* Q,
                           const double* d, double c);
// Squared distance of the point Q from the parallelogram P + x u + y w; xy
// receives the nearest point's (x, y).
double nk_v_seg_seg_dist_n(const double* P, const double* u, const double* w,
                           const double* n, double a, double b, const double* Q,
                           double* xy);
double nk_v_ipow(double x, int n);  // x^n by repeated squaring, |n| < 2^30
double nk_v_clamp(double x, double lo, double hi);
// -1 and x := lo when x <= lo (or NaN); +1 and x := hi when x >= hi; else 0.
int nk_v_clamp_side(double* x, double lo, double hi);
double nk_v_wrap(double t, double lo, double hi);  // periodic image in [lo, hi)
// Wraps *t into [lo, hi] in place; a value from above that lands on lo
// becomes hi.
void nk_v_wrap_snap(double lo, double hi, double* t);
double nk_v_binom(int n, int k);  // C(n, k) as a double, 0 outside 0..n
void nk_v_binom_free();           // exit handler of the binomial table
int nk_v_imax(const double* v, int n);  // first largest, -1 when n < 1
int nk_v_imin(const double* v, int n);
// *t := (1 - t) a + t b and 0; 1 (t untouched) for null t or t = 1e15.
int nk_v_lerp_t(double a, double b, double* t);

// Vector results (nk_v_vect).
void nk_v_sub(const double* a, const double* b, double* out, int n);
void nk_v_add(const double* a, const double* b, double* out, int n);
void nk_v_sub_sc(const double* a, double s, const double* b, double* out, int n);
void nk_v_add_sc(const double* a, double s, const double* b, double* out, int n);
double* nk_v_cross(const double* a, const double* b, double* out);  // returns out
// out = a x b; code bit 1: a short against b, bit 2: b short against a,
// 4: parallel, 0: a proper cross product.
int nk_v_cross_chk(const double* a, const double* b, double* out);
void nk_v_scale(double s, const double* a, double* out, int n);
void nk_v_lin2(double s, const double* a, double t, const double* b, double* out, int n);
void nk_v_add_lin2(const double* p, double s, const double* a, double t,
                   const double* b, double* out, int n);
void nk_v_lin3(double s, const double* a, double t, const double* b, double u,
               const double* c, double* out, int n);
void nk_v_lin2_add(double s, const double* a, double t, const double* b,
                   const double* p, double* out, int n);
void nk_v_lin2_sub(double s, const double* a, double t, const double* b,
                   const double* p, double* out, int n);
void nk_v_lin4(double s, const double* a, double t, const double* b, double u,
               const double* c, double w, const double* d, double* out, int n);
void nk_v_scdif(double s, const double* a, double t, const double* b, double* out, int n);
void nk_v_sc_sub(double s, const double* a, const double* b, double* out, int n);
void nk_v_sc_add(double s, const double* a, const double* b, double* out, int n);
// Orthonormal frame (x, y, z) with z along dir; all zero for a zero dir.
void nk_v_frame(const double* dir, double* z, double* x, double* y);
void nk_v_copy(const double* src, double* dst, int n);
void nk_v_axmy(double s, const double* a, double* b, int n);  // b -= s a
void nk_v_mid(const double* a, const double* b, double* out, int n);
void nk_v_neg(const double* a, double* out, int n);
void nk_v_axpy(double s, const double* a, double* b, int n);  // b += s a
void nk_v_flush(const double* src, double* dst, int n);  // |x| < eps -> 0
void nk_v_swap(double* a, double* b, int n);
// out := unit v, or (0, ..., 0, 1) with *flag -1 when v does not normalise.
void nk_v_unit_axis(const double* v, double* out, int n, int* flag);
// out := v / |v| and 1 when |v| >= tol and >= eps; else out := v and 0.
int nk_v_unit_tol(const double* v, double* out, int n, double tol);
// Normalises in place: 1, or 0 leaving the zero vector (|v|^2 < 2^-104).
int nk_v_unit(double* v, int n);
void nk_v_zero(double* v, int n);
void nk_v_set2(double* p, double x, double y);
void nk_v_set3(double* p, double x, double y, double z);
// out = t p + s q; with rat non-zero p and q are plain rational points and
// the homogeneous blend is brought back to plain form.
void nk_v_rat_mix(double s, double t, const double* p, const double* q, double* out,
                  int rat, int n);
// In-plane perpendicular: dim 3 nrm x v, otherwise (-v1, v0); negated by flip.
double* nk_v_perp(const double* nrm, int flip, const double* v, double* out, int dim);
void nk_v_hom_to_euc(const double* src, double* dst, int n);
void nk_v_euc_to_hom(const double* src, double* dst, int n);
void nk_v_mul(const double* a, const double* b, double* out, int n);
void nk_v_mul_sc(double s, const double* a, const double* b, double* out, int n);

// ===== sorting, dense matrices, linear and quadratic solvers ================

// Heap sort over element indices 0 .. n-1: greater(i, j) is non-zero when
// element i is strictly greater than j; exchange(i, j) swaps them. Not
// stable. The wrappers are not re-entrant (they keep their arrays in
// file-static pointers during the sort).
typedef int (*NK_SORT_GREATER)(int i, int j);
typedef int (*NK_SORT_EXCHANGE)(int i, int j);
void nk_heap_sort(NK_SORT_EXCHANGE exchange, NK_SORT_GREATER greater, int n);
void nk_sort_dbl(double* v, int n);  // ascending, in place
// idx := the permutation that orders key ascending; key is not changed.
void nk_sort_idx_dbl(const double* key, int* idx, int n);
void nk_sort_idx_int(const int* key, int* idx, int n);

// Dense matrices are arrays of row pointers owned by the caller; nothing
// here allocates. 4 x 4 transforms act on column vectors, translation in
// column 3.
int nk_mat_ident(double** M, int n);  // 0, -1 for a null matrix or row or n <= 0
// C := A B (A m x k, B k x p); C distinct from A and B.
void nk_mat_mul(double* const* A, double* const* B, double** C, int m, int k, int p);
void nk_mat_mulv(double* const* M, const double* v, double* out, int ncols, int nrows);
void nk_mat_vec(double* const* M, const double* v, double* out, int nrows, int ncols);
// out_i = row i . P + M[i][din] for i < dout.
void nk_mat_affine(double* const* M, const double* P, double* out, int din, int dout);
// Projective transform; -1 for a point at infinity (out unscaled), else 0.
int nk_mat_xform_pt(double* const* M, const double* P, double* out, int din, int dout);
void nk_mat_rot_axis(const double* axis, double angle, double** M);  // unit axis, radians
void nk_mat_rot_line(const double* P, const double* axis, double angle, double** M);
void nk_mat_transpose(double* const* A, int n, int m, double** B);  // B may be A
// Jacobi eigen-decomposition of the symmetric n x n A in place (eigenvalues
// on its diagonal), eigenvectors into V's columns; *err 1 after more than
// maxiter rotations, else 0.
void nk_mat_jacobi(double** A, double** V, int n, int maxiter, double tol, int* err);
void nk_mat_jacobi_rot(double** V, double** A, int p, int q, int n);
// The signed axis permutation nearest to the 3 x 3 M with M's orientation.
void nk_mat_axis_perm(double* const* M, int* perm, int* sign);
// Gauss-Jordan inverse, A destroyed: 0, or 1 when singular (*det 0).
int nk_mat_inv(double** A, int n, double** Ainv, double* det);

// Small solvers (nk_slv_misc). Failures are results, never reports.
// a x + b y = c, d x + e y = f: 1, or 0 with x = y = 0.
int nk_slv_2x2(double* x, double a, double b, double c, double d, double e, double f);
// A x = b: 1, or 0 when singular; A's rows, their order and b are destroyed.
// x may be b.
int nk_slv_lin(double** A, double* b, double* x, int n);
// Banded system by diagonals (diag[ml + d] is diagonal d, indexed by row),
// rhs rows of dim doubles replaced by the solution; *err 1 for a pivot
// below eps (arrays left partly reduced), else 0.
void nk_slv_band(int n, double** diag, int ml, int mu, double** rhs, int dim, int* err);
// Real roots of a x^2 + b x + c, ascending: -1 (every x), 0, 1 or 2.
int nk_slv_quad(double a, double b, double c, double* roots);
// Unit directions (x, y), x >= 0, with a x^2 + b x y + c y^2 = 0: -1, 0, 1, 2.
int nk_slv_quad_dir(double a, double b, double c, double tol, double* D1, double* D2);
int nk_slv_quad_dir_eps(double a, double b, double c, double* D1, double* D2);
// (a, b) with P - Q ~ a r + b s in 3D: 1, or 0 when r and s are both short.
int nk_slv_pt_2vec(const double* P, const double* Q, const double* r, const double* s,
                   double* ab);
int nk_sign_tol(double v, double tol);  // +1 above tol, -1 below -tol, else 0

// ===== node records, knot cells, boxes, pools ================================

struct NK_SPLINE;

// A knot value in a heap cell of its own (8 bytes from nk_mem_alloc).
// Consecutive equal knots share one cell: a knot's multiplicity is a run of
// equal cell pointers, and two knots are the same exactly when their cells
// are. A zero-length span is a node whose cell is its successor's.
typedef double NK_KNOT;

// Node of a spline's list. With degree m and n spans the list holds
// 2m + n - 1 nodes; node k carries knot u(k+1) of the full vector; node0 is
// the m-th node. The m - 1 nodes before node0 have no control point.
struct NK_NODE {
    NK_NODE* next;  // following node, null at the end
    NK_NODE* prev;  // preceding node, null at the start
    double* Pw;     // control point, dim (+1 when rational) doubles, owned; or null
    NK_KNOT* t;     // knot cell, shared with equal neighbours
};

// Node of a surface's control grid: 2mu + nu - 1 columns by 2mv + nv - 1
// rows, never a ring. Every node of a column shares one u cell, every node
// of a row one v cell. Control points from node0's column and row on.
struct NK_SNODE {
    NK_SNODE* unext;  // neighbour in u (same row), null at the edge
    NK_SNODE* uprev;
    NK_SNODE* vnext;  // neighbour in v (same column)
    NK_SNODE* vprev;
    double* Pw;       // control point, owned; null left of and below node0
    NK_KNOT* u;       // the column's knot cell
    NK_KNOT* v;       // the row's knot cell
};

// Min-max box of a dimension passed to every call (it is not stored). Empty
// while min[0] > max[0]; a new box has every min 1.0 and every max -1.0.
struct NK_MMBOX {
    double* min;  // dim doubles, owned
    double* max;  // dim doubles, owned
};

// Element of a spline's or surface's list of attached data; newest first.
// Keys: 21 spline length cache, 23 procedural spline, 32..37 analytic
// surface descriptions (37 revolution), 38 procedural surface; any other
// key holds plain data of size bytes.
struct NK_SUB_STR {
    NK_SUB_STR* next;
    int32_t key;
    int32_t size;  // bytes of data
    void* data;    // owned by the element
};

// Node of an NK_CRVS_LIST's chain (null-terminated).
struct NK_CRVS {
    NK_CRVS* next;
    NK_CRVS* prev;
    void* crv;  // the curve, owned by the list
};

// NK_CRVS_LIST (class 13): an owning list of curves.
struct NK_CRVS_LIST {
    int32_t rec;
    void* id;
    int32_t n;       // number of entries
    NK_CRVS* crvs0;  // first entry, null when empty
    NK_CRVS* crvs;   // current entry (a position builders may set), or null
};

// NK_SURFACE (class 20): tensor-product B-spline surface on a grid of
// NK_SNODEs. node0 is at column mu - 1, row mv - 1 of the grid, noden nu
// columns right of and nv rows above it; the domain is [node0->u, noden->u]
// x [node0->v, noden->v]. Control points hold dim doubles, dim + 1 when
// ratu or ratv is non-zero (weight last). Owns nodes, points, cells (each
// freed once), box and sub-structures.
struct NK_SURFACE {
    int32_t rec;
    void* id;
    int32_t dim;
    int32_t stype;     // surface type code 0 .. 255
    int32_t mu, mv;    // degrees
    int32_t nu, nv;    // spans, zero-length ones counted
    int32_t ratu, ratv;    // -1 homogeneous, 0 not rational, 1 plain rational
    int32_t formu, formv;  // 0 open, 1 closed, 2 periodic
    int32_t poleu, polev;  // 0 none, 1 min side singular, 2 max side, 3 both
    NK_SNODE* node0;
    NK_SNODE* noden;
    NK_SNODE* node;    // span node of the last lookup
    NK_MMBOX* box;
    NK_SUB_STR* sub;
};

// Spline nodes. nk_bld_node links the new node between next and prev (each
// may be null). nk_free_node unlinks a node, frees its Pw of len doubles and
// its knot cell unless a neighbour shares it, frees it and clears *node;
// 0 for null. nk_free_node_list frees the whole list or ring holding *node.
NK_NODE* nk_bld_node(NK_NODE* next, NK_NODE* prev, double* Pw, NK_KNOT* t);
int nk_free_node(NK_NODE** node, int len);
void nk_free_node_list(NK_NODE** node, int len);

// Surface nodes. nk_free_snode frees Pw, both cells and the node (a caller
// removing a node with shared cells clears u and v first).
// nk_free_snode_line frees a column (along_u 0) or row through nd with
// each Pw, but no knot cells, joining the neighbours on either side.
NK_SNODE* nk_bld_snode(NK_SNODE* unext, NK_SNODE* uprev, NK_SNODE* vnext, NK_SNODE* vprev,
                       double* Pw, NK_KNOT* u, NK_KNOT* v);
void nk_free_snode(NK_SNODE** nd, int len);
void nk_free_snode_line(NK_SNODE* nd, int along_u, int len);
// Snode at column i, row j counted from node0; null outside the grid.
NK_SNODE* nk_srf_snode_at(const NK_SURFACE* srf, int i, int j);
// Snode by column code and row code: 0 first, 1 node0's, 2 noden's, 3 last.
NK_SNODE* nk_srf_side_snode(const NK_SURFACE* srf, int ucode, int vcode);
NK_SNODE* nk_srf_last_snode(const NK_SURFACE* srf);  // the last control point's
// Where the next distinct knot after nd's begins along u (along_u non-zero)
// or v; null in the last span.
NK_SNODE* nk_snode_next_knot(const NK_SURFACE* srf, NK_SNODE* nd, int along_u);
// base plus the unext (vnext) steps from nd while crossing k cell changes.
int nk_snode_count_u(const NK_SNODE* nd, int k, int base);
int nk_snode_count_v(const NK_SNODE* nd, int k, int base);
// Control points of the part of srf whose spans run from uv0's to uv1's;
// leaves srf->node at uv1's span.
int nk_srf_sub_npts(const double* uv0, const double* uv1, NK_SURFACE* srf);

// Boxes: a new empty box (null for dim < 1); the freer accepts null.
NK_MMBOX* nk_bld_mmbox(int dim);
void nk_free_mmbox(NK_MMBOX** box, int dim);

// Sub-structure lists; list is the address of the owner's head word.
void* nk_sub_find(NK_SUB_STR** list, int key);    // newest data of key, or null
void* nk_sub_remove(NK_SUB_STR** list, int key);  // unlinks; the data goes to the caller
// Mode 1: an existing element of key wins (0, the caller keeps data); modes
// 0 and 2 free an existing element's data first; modes >= 3 just push.
// 1 when added.
int nk_sub_add(NK_SUB_STR** list, void* data, int key, int size, int mode);
void nk_sub_free_data(void** data, int key, int size);
void nk_sub_free_all(NK_SUB_STR** list);

// A record of size bytes whose first two fields are ring links (next,
// prev), linked between next and prev, before next, after prev, or a ring
// of one.
void* nk_bld_dbl(void* next, void* prev, size_t size);
NK_CRVS* nk_bld_crvs(NK_CRVS* next, NK_CRVS* prev, void* crv);
NK_CRVS_LIST* nk_bld_crvl(void* crv);  // holding crv, or empty for null
void nk_free_crvs(NK_CRVS** crvs0);    // chain or ring, with each curve
void nk_free_crvl(NK_CRVS_LIST** crvl);

// Pools of one-span pieces on [0, 1], bucketed by degree and point length
// (dim, plus one when rational): at most 10 per bucket, degrees up to 32,
// point lengths up to 4; anything else is built and freed normally. Boxes
// are pooled by dimension (0 .. 4, at most 660 each). The pools register
// their exit handlers with nk_at_exit on first release and free everything
// pooled when the kernel exits.
NK_SPLINE* nk_bs_bez_new(int m, int rat, int ctype, int dim);
NK_SPLINE* nk_bs_bez_bld(int dim, int ctype, int m, int rat, int form);
int nk_bs_bez_free(NK_SPLINE** bs);  // the caller has taken it out of any ring
NK_SURFACE* nk_srf_bez_new(int mu, int mv, int ratu, int ratv, int dim);
int nk_srf_bez_free(NK_SURFACE** srf);
NK_MMBOX* nk_mmbox_get(int dim);  // min[0] 1, max[0] -1; other coordinates stale
int nk_mmbox_put(NK_MMBOX** box, int dim);
void nk_bs_bez_pool_free();
void nk_srf_bez_pool_free();
void nk_mmbox_pool_free();
void nk_bez_pool_reset();
void nk_srf_bez_pool_reset();
void nk_bez_pool_exit();
void nk_srf_bez_exit();

// Surface builders (nk_bld_srf). nk_bld_srf makes the full grid with
// control points allocated (not set) and every knot cell null; node0 and
// node at column 0, row 0, noden at (nu, nv). nk_bld_srf_bez: one span
// each way on [0, 1] x [0, 1] with clamped shared end cells. No argument
// is validated; null when memory runs out.
NK_SURFACE* nk_bld_srf(int dim, int stype, int mu, int mv, int nu, int nv, int ratu,
                       int ratv, int formu, int formv);
NK_SURFACE* nk_bld_srf_bez(int dim, int stype, int mu, int mv, int ratu, int ratv,
                           int formu, int formv);
int nk_free_srf(NK_SURFACE** srf);  // through nk_free; clears *srf; 0
// New uniform knot cells 0 (x mu), 1, ..., nu (x mu) along u (v); every
// node of a column (row) gets its column's (row's) cell. The old cells are
// the caller's. Returns the last cell.
NK_KNOT* nk_srf_unif_kn_u(NK_SURFACE* srf);
NK_KNOT* nk_srf_unif_kn_v(NK_SURFACE* srf);
// Span search: 1 when (u, v) lies in the domain; srf->node := the snode
// starting the span holding it.
int nk_srf_find_span(double u, double v, NK_SURFACE* srf);

// The spline length cache (sub-structure key 21): a ring of span records.
struct NK_LEN_SPAN {
    NK_LEN_SPAN* next;  // ring links
    NK_LEN_SPAN* prev;
    NK_NODE* node;      // first node of the span measured (borrowed)
    int32_t word;
    double length;      // set by the caller
};
struct NK_LEN_CACHE {
    double tol;           // tolerance the length was measured with
    double length;        // 0 when new
    NK_LEN_SPAN* spans;   // ring of span records, owned; null when new
};
NK_LEN_CACHE* nk_len_cache_new(double tol);
void nk_len_cache_free(NK_LEN_CACHE** rec);  // the ring, then the record
// New span record after at in at's ring (a ring of one for null at).
NK_LEN_SPAN* nk_len_span_new(NK_LEN_SPAN* at, NK_NODE* node);

// Freers of procedural and analytic attachments (keys 23, 38, 37).
struct NK_PRC;
struct NK_SRF_ANA;
void nk_free_prc_bs(NK_PRC** rec);
void nk_free_prc_srf(NK_PRC** rec);
void nk_srf_ana_rev_free(NK_SRF_ANA* rec);  // the two arrays of a revolution record

// ===== derivative lists and grids ============================================

// Output structures of the evaluators, linked over the caller's storage;
// nothing here allocates. A curve's derivative list is a chain of
// NK_CPOINTs, node k receiving derivative k (the first node's prev and the
// last node's next null). The same record chains an NK_CP_LIST's points.
struct NK_CPOINT {
    NK_CPOINT* next;
    NK_CPOINT* prev;
    double* Pw;  // the point's doubles, borrowed
};

// Node of a surface's derivative grid (the first five fields of an
// NK_SNODE): from order (k, j), unext leads to (k + 1, j) and vnext to
// (k, j + 1); links out of the grid are null.
struct NK_DRV_NODE {
    NK_DRV_NODE* unext;
    NK_DRV_NODE* uprev;
    NK_DRV_NODE* vnext;
    NK_DRV_NODE* vprev;
    double* Pw;  // borrowed
};

// Grids embedded in one record: all orders of total order up to p, points
// by total order and, within one, by decreasing u order (S, Su, Sv, Suu,
// Suv, Svv, Suuu ...).
struct NK_DRV_GRID1 { double P[3][3]; NK_DRV_NODE nd[3]; };    // p = 1
struct NK_DRV_GRID2 { double P[6][3]; NK_DRV_NODE nd[6]; };    // p = 2
struct NK_DRV_GRID3 { double P[10][3]; NK_DRV_NODE nd[10]; };  // p = 3
struct NK_DRV_GRID4 { double P[15][3]; NK_DRV_NODE nd[15]; };  // p = 4
// 6 x 6 points and nodes, order (k, j) at index 6k + j; the 21 orders with
// k + j <= 5 are linked.
struct NK_DRV_GRID5 { double P[36][3]; NK_DRV_NODE nd[36]; };

// Each returns the origin (order 0).
NK_CPOINT* nk_set_drv_list1(NK_CPOINT* c0, NK_CPOINT* c1, double* C, double* D1);
NK_CPOINT* nk_set_drv_list2(NK_CPOINT* c0, NK_CPOINT* c1, NK_CPOINT* c2, double* C,
                            double* D1, double* D2);
NK_CPOINT* nk_set_drv_list3(NK_CPOINT* c0, NK_CPOINT* c1, NK_CPOINT* c2, NK_CPOINT* c3,
                            double* C, double* D1, double* D2, double* D3);
// Links cps[0 .. n], node i pointing at P + i * step doubles.
NK_CPOINT* nk_set_drv_list_ary(NK_CPOINT* cps, double* P, int n, int step);
// The same, then advances *cps by n + 1 records and *P by (n + 1) * step.
NK_CPOINT* nk_set_drv_list_next(NK_CPOINT** cps, double** P, int n, int step);
NK_DRV_NODE* nk_set_drv_grid1(NK_DRV_NODE* origin, NK_DRV_NODE* node_u, NK_DRV_NODE* node_v,
                              double* S, double* Su, double* Sv);
NK_DRV_NODE* nk_set_drv_grid2(NK_DRV_NODE* origin, NK_DRV_NODE* node_u, NK_DRV_NODE* node_v,
                              NK_DRV_NODE* node_uu, NK_DRV_NODE* node_uv,
                              NK_DRV_NODE* node_vv, double* S, double* Su, double* Sv,
                              double* Suu, double* Suv, double* Svv);
NK_DRV_NODE* nk_init_drv_grid1(NK_DRV_GRID1* rec);
NK_DRV_NODE* nk_init_drv_grid2(NK_DRV_GRID2* rec);
NK_DRV_NODE* nk_init_drv_grid3(NK_DRV_GRID3* rec);
NK_DRV_NODE* nk_init_drv_grid4(NK_DRV_GRID4* rec);
NK_DRV_NODE* nk_init_drv_grid5(NK_DRV_GRID5* rec);

// ===== evaluation with derivatives, span location, basis functions ==========

// Curve evaluation. Derivative requests of nd fill D[0 .. nd]: the point
// and the derivatives by the parameter, dim doubles each; a NULL entry is
// skipped. Orders above the degree are zero for non-rational splines. At an
// interior knot the span to the right is used, at the domain end the last.
// The work tables are shared and grown on demand: nothing here is re-entrant.

// Grows the work tables to at least max(rows, 6) rows of max(cols, 4)
// columns: 0 already large enough, 1 grown, -1 out of memory.
int nk_crv_tab_init(int rows, int cols);
void nk_crv_tab_free();  // exit handler: frees the tables
// A file-static one-spline curve around bs (borrowed); the next call
// overwrites it.
NK_CURVE* nk_bs_as_crv(NK_SPLINE* bs);
// Sets the curve's current spline and its current span to those holding
// *t; closed and periodic curves wrap *t into the domain in place. 1 inside
// the domain, 0 outside (end spans kept), -1 for a NULL or empty curve.
int nk_crv_locate(NK_CURVE* crv, double* t);
int nk_eval_bs_span_pt(double t, NK_SPLINE* bs, double* P);
int nk_eval_bs_span_d1(double t, NK_SPLINE* bs, double* P, double* D1);
int nk_eval_bs_span_d2(double t, NK_SPLINE* bs, double* P, double* D1, double* D2);
// Locates, then evaluates into the chain: the locate result (1 / 0), -1 on
// failure. nk_eval_bs_drv_cpl does the same for a lone spline.
int nk_eval_crv_cpl(double t, int nd, NK_CURVE* crv, NK_CPOINT* cpl);
int nk_eval_bs_drv_cpl(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl);
// The current span; a BEZIER01 spline takes t in [0, 1]. 1 when t lies in
// the span's knot interval, 0 when not, -1 failed, -2 NULL spline.
int nk_eval_bez_span_cpl(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl);
// Quotient rule in place on homogeneous rows D[0 .. nd] (weight at index
// dim, kept homogeneous): 0, -1 for a zero weight.
int nk_rat_drv_bs(int nd, double** D, int dim);
// De Boor's triangle on the m + 1 control rows of one span (g doubles each)
// with knots k[0 .. 2m-1], the span being [k[m-1], k[m]] (k may run
// backwards: the same recursion then works from the other end). Leaves the
// point in row 0 and the derivatives of orders 1 .. l <= m in rows 1 .. l.
// Knot differences within eps count as zero.
void nk_deboor_rows(double t, int m, int l, int g, const double* k, double** rows, double eps);
// One-span spline whose control points are power coefficients c0 .. cm:
// POWER01 in t itself, otherwise in (t - t0) / (t1 - t0) with derivatives
// scaled to t. 0, -1 for a NULL spline.
int nk_eval_pow_bs(double t, int nd, NK_SPLINE* bs, NK_CPOINT* cpl);
int nk_eval_pow_bs_d1(double t, NK_SPLINE* bs, double* D1);
// The derivative of a power-form spline of degree >= 1 as a power-form
// spline of one degree less (into out, or a new pool piece when NULL).
NK_SPLINE* nk_bs_pow_deriv(NK_SPLINE* bs, NK_SPLINE* out);
double nk_taylor_eval(double x, const double* c, int n);  // sum c[k] x^k / k!
// Evaluation of a procedural spline: 0, 2 when it has no procedure.
int nk_eval_bs_prc(double t, int nd, NK_SPLINE* bs, double** D);
// Entry points through the class dispatchers, from the right.
int nk_eval_crv_pt(double t, NK_CURVE* crv, double* P);
int nk_eval_bs_pt(double t, NK_SPLINE* bs, double* P);
int nk_eval_crv_d1(double t, NK_CURVE* crv, double* P, double* D1);
int nk_eval_bs_d1(double t, NK_SPLINE* bs, double* P, double* D1);
int nk_eval_bs_d2(double t, NK_SPLINE* bs, double* P, double* D1, double* D2);
int nk_eval_crv_tan(double t, NK_CURVE* crv, double* T);
int nk_eval_crv_pt_tan(double t, NK_CURVE* crv, double* P, double* T);
int nk_eval_bs_pt_tan(double t, NK_SPLINE* bs, double* P, double* T);
int nk_eval_crv_pt_tan_k(double t, NK_CURVE* crv, double* P, double* T, double* K);
// Curvature vector at t dotted with V (negated when flip > 0); -1.0e10 on
// failure.
double nk_crv_crvtr_dot(double t, NK_CURVE* crv, const double* V, int flip);
double nk_bs_crvtr_dot(double t, NK_SPLINE* bs, const double* V, int flip);

// Surface evaluation. A request (du, dv) lists S(k, j) v order by v order:
// for j = 0 .. dv, k = 0 .. min(du, max(du, dv) - j); so (1, 1) gives S,
// Su, Sv and (2, 2) S, Su, Suu, Sv, Suv, Svv. Outputs are a pointer array
// in that order (NULL skips) or an NK_DRV_NODE grid. Orders above a degree
// are zero for non-rational surfaces. Routines without "span" in the name
// locate first and return the locate result (1 inside, 0 outside or NULL
// surface, -1 when the evaluation failed).
int nk_eval_tab_init(int mu, int mv);  // 0 large enough, 1 grown, -1 no memory
void nk_eval_tab_free();
// Wraps u (v) of a closed direction into the domain in place, then
// nk_srf_find_span; 0 for a NULL surface.
int nk_srf_locate(NK_SURFACE* srf, double* u, double* v);
// nk_srf_find_span, then moved to the span on the side (du, dv) points to
// when (u, v) lies on a knot within 1e-10; 0 when that leaves the domain.
int nk_srf_find_span_dir(double u, double v, double du, double dv, NK_SURFACE* srf);
int nk_eval_srf_pt(double u, double v, NK_SURFACE* srf, double* P);
int nk_eval_srf_d1(double u, double v, NK_SURFACE* srf, double* P, double* Su, double* Sv);
int nk_eval_srf_d2(double u, double v, NK_SURFACE* srf, double* P, double* Su, double* Sv,
                   double* Suu, double* Suv, double* Svv);
int nk_eval_srf_grid(double u, double v, int du, int dv, NK_SURFACE* srf, NK_DRV_NODE* grid);
// At the current span, not located: 1, 0 for a NULL surface, -1 failed.
int nk_eval_srf_span_grid(double u, double v, int du, int dv, NK_SURFACE* srf,
                          NK_DRV_NODE* grid);
int nk_eval_srf_span(double u, double v, int du, int dv, NK_SURFACE* srf, double** D);
// Quotient rule in place on the homogeneous entries T (listing order of
// (du, dv), weight at index dim): 0, -1 for a zero weight.
int nk_rat_drv_srf(int du, int dv, double** T, int dim);
// Planar bilinear patch: 1 for PLANE or PLNQUAD, degrees 1, one span each
// way, not rational, not procedural.
int nk_srf_is_bilin(const NK_SURFACE* srf);
// Point of such a patch from its corners: 1 when (u, v) lies in its
// parameter square within 1e-10 relative, else 0 (the point is computed).
int nk_srf_bilin_pt(double u, double v, const NK_SURFACE* srf, double* P);
// One patch of power coefficients (POWER01 in u, v themselves).
int nk_eval_pow_srf_grid(double u, double v, int du, int dv, NK_SURFACE* srf,
                         NK_DRV_NODE* grid);
// Evaluation of a procedural surface: its result, 0 when it has no procedure.
int nk_eval_srf_prc(double u, double v, int du, int dv, NK_SURFACE* srf, double** D);
// The unit square against the domain: uv from st, and st from uv (0, or 1
// when a direction of the domain has zero length, s or t then 0.5).
void nk_srf_uv_from_01(const double* st, const NK_SURFACE* srf, double* uv);
int nk_srf_uv_to_01(double* st, const NK_SURFACE* srf, const double* uv);

// B-spline basis functions. K points at the knot starting the span, so the
// span is [K[0], K[1]] and degree m reads K[1 - m] .. K[m]. A row holds the
// m + 1 functions non-zero on the span, the leftmost control point's first.
void nk_bs_basis_drv(const double* K, int m, double x, double* N, int k);  // k-th derivatives
// rows[j] := the j-th derivatives for j <= min(nd, m), zero rows above.
void nk_bs_basis_drvs(const double* K, int m, double x, double** rows, int nd);
// Rational basis rows R[0 .. nd] for weights w[0 .. m] from the rows N.
void nk_bs_rat_basis_drvs(int m, double** N, int nd, const double* w, double** R);
// Tensor products: out[k][l][i][j] = Nu^(k)_i(u) Nv^(l)_j(v) for every
// non-NULL out[k][l], k <= du, l <= dv. 0; -1 when re-entered; mu 0 frees
// the tables and returns -2.
int nk_srf_basis_tab(const double* Ku, const double* Kv, int mu, int mv, double u, double v,
                     double**** out, int du, int dv);
// Rational products R[k][l] from N[k][l] and the weight grid W[i][j]: 0, 1
// when the weighted sum is zero. Within one u order, entries are taken up
// to the first NULL one.
int nk_srf_rat_basis(double**** N, double* const* W, double**** R, int mu, int mv, int du,
                     int dv);
// The rational basis of order (du, dv) into out (mu + 1 rows of mv + 1):
// 0; -1 when re-entered; mu 0 frees the table and returns 1.
int nk_srf_rat_basis_tab(const double* Ku, const double* Kv, double* const* W, int mu,
                         int mv, double u, double v, double** out, int du, int dv);
void nk_srf_basis_exit();
void nk_srf_rat_basis_exit();
// Basis tables: rows 0 .. n of m + 1 doubles and a work array of 2m.
struct NK_BASIS_TAB {
    int32_t m, n;    // capacities, -1 when empty
    double** rows;   // owned (one block with the rows)
    double* work;    // owned
};
// (du + 1) x (dv + 1) entries of mu + 1 rows of mv + 1 doubles, the same
// again as work, and work arrays of 2mu and 2mv doubles.
struct NK_BASIS_TAB3 {
    int32_t mu, du, mv, dv;  // capacities, -1 when empty
    double**** ent;          // ent[k][l][i][j]; owned
    double**** work;         // owned
    double* wu;              // owned
    double* wv;              // owned
};
NK_BASIS_TAB* nk_bld_basis_tab();
NK_BASIS_TAB3* nk_bld_basis_tab3();
// 0 when large enough or resized to exactly the request; -1 for a negative
// order or degree; a degree of 0 frees the arrays and returns -2.
int nk_basis_tab_size(NK_BASIS_TAB* tab, int m, int n);
int nk_basis_tab3_size(NK_BASIS_TAB3* tab, int mu, int du, int mv, int dv);
void nk_free_basis_tab(NK_BASIS_TAB** tab);
void nk_free_basis_tab3(NK_BASIS_TAB3** tab);


// ===== normals and curvature, span search ====================================

// Unit normals of 3-D surfaces: 0 found, 1 found from nearly degenerate
// partials, -1 none. At a marked pole (a side collapsed to a point) the
// mixed partial stands in for the vanishing one, keeping the orientation
// of the nearby regular points. P, Su, Sv may be NULL.
int nk_srf_norm_d1(double u, double v, NK_SURFACE* srf, double* P, double* Su, double* Sv,
                   double* N);
int nk_srf_norm_d2(double u, double v, NK_SURFACE* srf, double* P, double* Su, double* Sv,
                   double* Suu, double* Suv, double* Svv, double* N);
int nk_srf_norm(double u, double v, NK_SURFACE* srf, double* N);
int nk_srf_pt_norm(double u, double v, NK_SURFACE* srf, double* P, double* N);
int nk_srf_mid_norm(NK_SURFACE* srf, double* P, double* N);  // at the domain centre
// From given partials (Suv may be NULL: evaluated when a pole needs it).
int nk_srf_norm_calc(double u, double v, NK_SURFACE* srf, const double* Su, const double* Sv,
                     const double* Suv, double* N);
// Normal at the current span: the caller fills srf and uv, grid may be
// NULL; 1 with P, Su, Sv and N set, 0 when |Su x Sv| <= 2^-52.
struct NK_SRF_NORM {
    NK_SURFACE* srf;    // borrowed
    double uv[2];
    double P[3], Su[3], Sv[3], N[3];
    NK_DRV_NODE* grid;  // a (1, 1) grid of the caller's, or NULL
};
int nk_srf_span_norm(NK_SRF_NORM* rec);
// Normal curvature along the parameter direction (du, dv) from a (2, 2)
// grid: 0, or -1 with *err 1 (no normal) or 2 (no length along it).
int nk_srf_norm_crvtr(double du, double dv, int flip, NK_DRV_NODE* grid, double* k, int* err);
// Normal curvature at uv in the tangent direction N x D (D x N with swap,
// negated with neg 1): 0, or -1 with *err 1 (no parameter direction) or 2.
int nk_srf_plane_crvtr(const double* uv, const double* D, int neg, int swap,
                       NK_SURFACE* srf, double* k, int* err);
// The unit parameter direction whose image du Su + dv Sv follows D: 0, or
// the error word 1 (no direction), 2 (no partials), 3 (parallel partials).
int nk_srf_dir_uv(const double* D, const double* Su, const double* Sv, double* duv, int* err);

// Surface sides 0 v-min row, 1 u-max column, 2 v-max row, 3 u-min column.
// 1 when the side collapses to one point (the pole flags decide when set).
int nk_q_srf_pole(const NK_SURFACE* srf, int side);
int nk_srf_side_mult(const NK_SURFACE* srf, int side);  // end knot multiplicity
// 1 when the start (end 0) or end (1) knot has full multiplicity.
int nk_bs_q_clamped(const NK_SPLINE* bs, int end);

// Span search in splines and curves. The span found is never empty; a
// current span touching t stays current. 1 when t lies in the domain (a
// periodic spline's t is brought into it), 0 otherwise with the end span.
int nk_bs_find_span(double t, NK_SPLINE* bs);
int nk_crv_find_bs(double t, NK_CURVE* crv);  // sets crv->bs
NK_NODE* nk_bs_last_node(const NK_SPLINE* bs);
double* nk_bs_last_pw(const NK_SPLINE* bs);
int nk_bs_nspan(const NK_SPLINE* bs);  // spans of non-zero length
// base plus the next steps that pass count runs of shared knot cells.
int nk_bs_kn_skip(const NK_NODE* node, int count, int base);
double nk_bs_approx_len(NK_SPLINE* bs);  // two chords per span


// ===== trimmed-edge accessors, curve ends and forms ==========================

struct NK_SHELL;
struct NK_FACE;
// A loop of a face (class 26): a ring of trimmed edges.
struct NK_BOUNDARY {
    int32_t rec;
    void* id;
    NK_BOUNDARY* next;  // ring of the face's loops
    NK_BOUNDARY* prev;
    NK_FACE* owner;     // NULL when alone
    int32_t btype;      // 0 outer, 1 inner
    struct NK_TEDGE* te0;  // first trimmed edge of the ring, owned
    NK_MMBOX* box;      // 2-D, parameter space, owned
};
// A trimmed edge (class 25): a piece of a loop, as a 2-D curve on the
// face's surface and (in one of two twins) as a 3-D curve.
struct NK_TEDGE {
    int32_t rec;
    void* id;
    NK_TEDGE* next;     // ring of the loop
    NK_TEDGE* prev;
    NK_BOUNDARY* owner;
    NK_CURVE* edge;     // 3-D curve, owned, or NULL (twin owns it, or a pole)
    double e_tol;
    int32_t revedge;    // 1: the edge runs against the pedge (parameter -t)
    int32_t gcon;       // continuity with the twin, -1 unknown
    NK_CURVE* pedge;    // 2-D curve in the surface's (u, v), owned
    int32_t mono;       // 1
    double pe_tol;
    NK_TEDGE* twin;     // the partner across the edge, or NULL
    int32_t spare;      // 0
};
// A trimmed face (class 27).
struct NK_FACE {
    int32_t rec;
    void* id;
    NK_FACE* next;      // ring of the shell's faces
    NK_FACE* prev;
    NK_SHELL* owner;    // NULL when alone
    NK_SURFACE* srf;    // owned
    int32_t flipnorm;   // 1: the normal runs against the surface's
    int32_t ftype;
    NK_SUB_STR* sub;    // owned
    NK_BOUNDARY* bnd0;  // first loop (the outer one), owned
    NK_MMBOX* box;      // 3-D, owned
};
// A new curve joining copies of a loop's 3-D edges; reversed edges are
// turned in place first (revedge cleared, the twin's flag toggled).
NK_CURVE* nk_bnd_to_crv(NK_BOUNDARY* bnd);

// ===== curve toolkit: boxes, curves and lines, queries, copies, splits, ===
// ===== joins and kinks, degree elevation, arcs and circles, inversion ======

// 1 when the min corners and the max corners each agree within eps, measured
// as the sum of absolute coordinate differences; else 0.
int nk_box_eq_l1(const NK_MMBOX* a, const NK_MMBOX* b, double eps, int dim);

// NK_CP_LIST (class 8): an owned, open chain of n points of dim doubles.
struct NK_CP_LIST {
    int32_t rec;
    void* id;
    NK_CP_LIST* next;  // neighbouring lists of a chain of lists, or NULL
    NK_CP_LIST* prev;
    int32_t dim;
    int32_t n;         // points from cp1 to cpn
    NK_CPOINT* cp1;    // owned chain (each Pw owned), NULL when n is 0
    NK_CPOINT* cpn;
    NK_MMBOX* box;     // owned, or NULL
};
// A new list linked between next and prev with n points (values unset).
NK_CP_LIST* nk_bld_cp_list(NK_CP_LIST* next, NK_CP_LIST* prev, int n, int dim);
void nk_free_cp_list(NK_CP_LIST** cpl);  // unlinks and frees; clears *cpl

// Copies k points (dim doubles each) of a chain from bs->node on.
void nk_bs_set_cpts(NK_SPLINE* bs, int k, NK_CPOINT* cp);

// Linear changes of parameter; the domain ends are written exactly.
void nk_bs_norm01(NK_SPLINE* bs);
void nk_bs_reparam(NK_SPLINE* bs, double a, double b);
void nk_bs_from01(NK_SPLINE* bs, double a, double b);
void nk_crv_reparam(NK_CURVE* crv, double a, double b);
// Rational change of parameter x -> x / (s + (1 - s) x) on the domain,
// the curve unchanged (the spline becomes rational): 1, 0 on failure.
int nk_bs_chv_lf(NK_SPLINE* bs, double s);
int nk_bs_chv_lf01(NK_SPLINE* bs, double s);
// Moves the point at parameter a to parameter b, the domain kept: 1, 0 for
// a or b not strictly inside the domain (nothing changed).
int nk_bs_chv_map(NK_SPLINE* bs, double a, double b);
// Gives a rational spline the end weights w0 and w1, the curve unchanged.
int nk_bs_set_end_wts(NK_SPLINE* bs, double w0, double w1);

// Circle through P, Q, R: centre C, radius *r, unit normal N (3 doubles,
// of (P - Q) x (R - Q)); 0, 1 P = Q, 2 Q = R, 3 collinear, 4 no meeting.
int nk_cen_rad(const double* P, const double* Q, const double* R, int dim, double* C,
               double* r, double* N);
// Nearest point of a curve (splines visited by box distance): 1 found (t
// its parameter; the curve's current spline and its span hold it), else 0;
// *err cleared.
int nk_crv_near_pt(NK_CURVE* crv, const double* P, double* t, int* err);

// Curve record and lines. A curve owns its splines: nk_crv_add_bs and
// nk_bs_to_crv take the spline (or its whole ring) itself.
NK_CURVE* nk_bld_crv(int dim);      // empty, with an empty box
int nk_free_crv(NK_CURVE** crv);    // 0, -1 when a spline was not freed
int nk_set_crv_box(NK_CURVE* crv);  // 0, -1 for NULL
void nk_crv_add_bs(NK_CURVE* crv, NK_SPLINE* bs);
NK_CURVE* nk_bs_to_crv(NK_SPLINE* bs);
// Degree-1 line splines: knots 0 and |P1 - P0| (NULL below 1e-6), or t0, t1.
NK_SPLINE* nk_bs_line(const double* P0, const double* P1, int dim);
NK_CURVE* nk_crv_line(const double* P0, const double* P1, int dim);
NK_SPLINE* nk_bs_line_t(double t0, double t1, const double* P0, const double* P1, int dim);
NK_CURVE* nk_crv_line_t(double t0, double t1, const double* P0, const double* P1, int dim);
// Degree-1 spline through the points, chord-length knots; NULL for fewer
// than two points or two consecutive points within 1e-6.
NK_SPLINE* nk_bs_polyline(NK_CP_LIST* cpl);
NK_CURVE* nk_crv_polyline(NK_CP_LIST* cpl);

// Curve queries (nk_q_crv). Tolerances from nk_tol unless given.
int nk_q_3pt_colin(const double* P0, const double* P1, const double* P2, double angtol,
                   double dtol, int dim);  // 2 near coincident, 1 collinear, 3 tiny, 0
int nk_q_pt_on_line3(const double* P0, const double* P1, const double* P2, int dim, int* coinc);
int nk_q_pt_on_plane(const double* Q, const double* P, const double* N);
int nk_q_4pt_coplanar(const double* P, const double* Q, const double* R, const double* S);
int nk_q_corner_nrm(const double* P, const double* Q, const double* R, const double* S,
                    double* N);
int nk_q_4pt_quad(const double* P0, const double* P1, const double* P2, const double* P3);
int nk_q_2seg_plane(const double* A0, const double* A1, const double* B0, const double* B1,
                    double* N);
int nk_q_conic_line(const double* P0, const double* T0, const double* P1, const double* P2,
                    const double* T2, double tol, int dim);
// Plane normal of a curve's (a spline's) control points: 1 planar (a
// closed curve runs clockwise about N), 0 not, -1 collinear (N = z), and
// for a spline -2 when the first and third points coincide.
int nk_crv_plane_nrm(NK_CURVE* crv, double* N);
int nk_bs_plane_nrm(NK_SPLINE* bs, double* N);
int nk_crv_q_on_plane(NK_CURVE* crv, const double* P, const double* N);
int nk_bs_q_on_plane(NK_SPLINE* bs, const double* P, const double* N);
int nk_crv_coplanar(NK_CURVE* a, NK_CURVE* b, double* N);
int nk_q_crv_closed(NK_CURVE* crv);
int nk_q_bs_closed(NK_SPLINE* bs);
int nk_bs_q_clamped2(const NK_SPLINE* bs);
int nk_crv_get_end(NK_CURVE* crv, int end, double* P);
int nk_bs_q_t_end(const NK_SPLINE* bs, double t);
int nk_bs_q_t_knot(double t, const NK_SPLINE* bs);
int nk_bs_q_ends_meet(const NK_SPLINE* A, const NK_SPLINE* B, double tol, int endA, int endB);
// The parameter found by the point tests below.
struct NK_PT_REC {
    double t;
};
int nk_crv_pt_at_end(const double* P, NK_CURVE* crv, double tol, NK_PT_REC* rec);
int nk_crv_pt_on_eps(const double* P, NK_CURVE* crv, double tol, NK_PT_REC* rec, int* flag);
int nk_bs_q_g1_node(NK_SPLINE* bs);
int nk_bs_q_g1_join(NK_SPLINE* A, NK_SPLINE* B);
int nk_bs_q_same(const NK_SPLINE* A, const NK_SPLINE* B, double tol, int* out);
int nk_bs_q_same_knots(const NK_SPLINE* A, const NK_SPLINE* B);
int nk_bez_q_same(const NK_SPLINE* A, const NK_SPLINE* B, double tol, int sense);
int nk_bs_node_step(NK_SPLINE* bs, int dir);

// Spline copies, ends and extensions (nk_bs_misc).
NK_SPLINE* nk_bs_copy(const NK_SPLINE* bs, NK_SPLINE* next, NK_SPLINE* prev);
NK_SPLINE* nk_bs_copy_to(const NK_SPLINE* bs, NK_SPLINE* dst);
void nk_bs_move(NK_SPLINE* dst, NK_SPLINE** src);  // src's contents into dst; src freed
NK_SPLINE* nk_bs_sub(double t0, double t1, const NK_SPLINE* bs);
NK_NODE* nk_bs_tail_node(const NK_SPLINE* bs);
void nk_bs_meet_ends(NK_SPLINE* a, NK_SPLINE* b);
int nk_q_bs_legs_agree(const NK_SPLINE* a, const NK_SPLINE* b);
void nk_bez_set_start(NK_SPLINE* bez, double t);
void nk_bez_set_end(NK_SPLINE* bez, double t);
void nk_bez_cut_start(NK_SPLINE* bez, double a);
void nk_bez_cut_end(NK_SPLINE* bez, double a);
void nk_bs_to_bez(NK_SPLINE* bs);
void nk_bs_add_dim(NK_SPLINE* bs, double value);
void nk_crv_add_dim(NK_CURVE* crv, double value);
void nk_bs_del_dim(NK_SPLINE* bs, int index);
void nk_crv_del_dim(NK_CURVE* crv, int index);
NK_NODE* nk_bs_refresh(NK_SPLINE* bs);
int nk_bs_ext_dom(double t0, double t1, NK_SPLINE* bs);
// Boehm insertion of t, m times, into a window: P[-1 .. m-1] pointers to
// points of width doubles, K[-m .. m-1] knots, both centred on the place.
void nk_kn_ins_window(double** P, double* K, double t, int m, int width);
int nk_bs_ext_to_pt(NK_SPLINE* bs, const double* P, int at_end);

// Degree elevation and compatibility (nk_bs_misc).
NK_SPLINE* nk_bs_deg_raise(const NK_SPLINE* bs);
void nk_bez_deg_raise(NK_SPLINE* bs);
int nk_bs_set_deg(NK_SPLINE* bs, int degree);  // 2 NULL, -1 lower, 0 done, 1 no clamp
int nk_bs_compat2_eps(NK_SPLINE* a, double eps_a, NK_SPLINE* b, double eps_b);
int nk_bs_compat2(NK_SPLINE* a, NK_SPLINE* b);
int nk_bs_merge_knots(NK_SPLINE* a, NK_SPLINE* b, double tol);
int nk_bs_match_mults(NK_SPLINE* a, NK_SPLINE* b, double tol);
void nk_bs_snap_knots(NK_SPLINE* a, double tol_a, NK_SPLINE* b, double tol_b);
void nk_bs_norm_weights(NK_SPLINE* bs);

// Curve editing (nk_crv_misc).
NK_CURVE* nk_crv_sub(NK_CURVE* crv, double t0, double t1);
NK_CURVE* nk_crv_copy(const NK_CURVE* crv, NK_CURVE* dst);
NK_SPLINE* nk_bs_ring_copy(const NK_SPLINE* bs);
NK_CURVE* nk_crv_append(NK_CURVE* a, NK_CURVE* b);
NK_CURVE* nk_crv_join(NK_CURVE** a, NK_CURVE** b);
void nk_crvs_add(NK_CRVS_LIST* crvs, NK_CURVE* crv);
NK_NODE* nk_bs_rev(NK_SPLINE* bs);
void nk_bs_flip(NK_SPLINE* bs);
void nk_crv_rev(NK_CURVE* crv);
void nk_crv_flip(NK_CURVE* crv);
void nk_crv_flip_domain(NK_CURVE* crv);
void nk_bs_shift_t(double t0, NK_SPLINE* bs);
void nk_crv_shift_t(double t0, NK_CURVE* crv);
int nk_crv_domain(const NK_CURVE* crv, double* out);
int nk_crv_clamp_t(const NK_CURVE* crv, double* t);
int nk_crv_prev_span(NK_CURVE* crv, NK_SPLINE** bs, NK_NODE** node);
int nk_crv_next_span(NK_CURVE* crv, NK_SPLINE** bs, NK_NODE** node);
int nk_crv_step_span(NK_CURVE* crv);
// Joining, cleaning and kinks.
int nk_bs_join(NK_SPLINE* a, NK_SPLINE** b);
int nk_bs_try_join(NK_SPLINE* a, NK_SPLINE** b);
void nk_crv_clean(double t0, NK_CURVE* crv);
NK_CRVS_LIST* nk_crv_split_conn(double t0, NK_CURVE* crv, int clean, NK_CRVS_LIST** crvs);
void nk_crv_merge_bs(NK_CURVE* crv);
int nk_crv_first_bs(NK_CURVE* crv);
int nk_crv_split_kinks(NK_CURVE* crv);
NK_CURVE* nk_crvs_to_crv(NK_CRVS_LIST* crvs);

// Arcs and circles (nk_crv_cir): degree-2 rational splines, plain points
// with the weight last, ctype 3. Codes: 0 ok, 1 bad dim (or radius), 2
// degenerate points, 3 a middle point failed, 4 bad dim (circle by centre).
enum { NK_CIRCLE = 3 };
double nk_conic_len2(const double* A, const double* M, const double* B, double w, int dim);
// Middle control point M (3 doubles) and weight of the circular piece A-B
// about C; *flag 1 (weight 1) when the tangents do not meet.
void nk_conic_mid_cp(const double* A, const double* B, const double* C, double* M, double* w,
                     int* flag);
NK_SPLINE* nk_bs_arc_3pt(const double* P0, const double* P1, const double* P2, int dim,
                         int* code);
NK_CURVE* nk_crv_arc_3pt(const double* P0, const double* P1, const double* P2, int dim,
                         int* code);
NK_SPLINE* nk_bs_arc_cen(const double* C, const double* N, double R, const double* X, double a0,
                         double a1, int dim);
NK_SPLINE* nk_bs_arc_cen2(const double* C, double R, const double* X, double a0, double a1);
NK_SPLINE* nk_bs_arc_cen3(const double* C, const double* N, double R, const double* X,
                          double a0, double a1);
NK_SPLINE* nk_bs_cir_3pt(const double* P0, const double* P1, const double* P2, int dim,
                         int* code);
NK_CURVE* nk_crv_cir_3pt(const double* P0, const double* P1, const double* P2, int dim,
                         int* code);
NK_SPLINE* nk_bs_cir_cen(const double* C, double R, double* N, int dim, int* code);

// Point inversion. nk_crv_pt_param: 0 found; -1 no object; -2/-3/-4 local
// and global stages failed (spline / curve or tedge / other); -5/-6 the
// global stage alone failed (spline / other).
int nk_crv_pt_param(void* obj, const double* P, int iters, double* t);
int nk_srf_pt_param(NK_SURFACE* srf, const double* P, int iters, double* uv);
int nk_crv_pt_newton(void* obj, const double* P, double* t, int iters);
int nk_span_index(double t, const double* s, int count);
int nk_crv_pt_brent(void* obj, const double* P, double a, double x, double b, double fx,
                    int iters, double* t);
// The global surface search: 1 found (uv), else 0.
int nk_srf_pt_global(NK_SURFACE* srf, const double* P, double* uv, int* err);

// ===== points, point lists, curve and surface lists, intersection results, ==
// ===== triangular Bezier patches and plates ==================================

// One byte through the current stream callbacks; 0 or -1.
int nk_io_put_u8(void* stream, unsigned char v);
int nk_io_get_u8(void* stream, unsigned char* v);

// NK_POINT (class 7): a free-standing point of any dimension. Its box, once
// made, has no corner arrays of its own: min and max both point at array,
// so it always equals the point. The point owns the box record, not its
// corners.
struct NK_POINT {
    int32_t rec;
    void* id;
    int32_t dim;      // >= 0
    NK_MMBOX* box;    // owned record, corners borrowed from array; or NULL
    double* array;    // dim doubles, owned; NULL when dim is 0
};
// A new point of dim coordinates (negative counts as 0) that takes over
// coords; NULL coords with dim > 0 gives a zeroed array; coords with dim 0
// gives NULL.
NK_POINT* nk_bld_pt(int dim, double* coords);
// The point record that the list classes fill with a dimension and a
// borrowed coordinate pointer to pass single points to the generic
// operations. It has no box and is never freed.
NK_POINT* nk_borrowed_pt(int dim, double* coords);

// Point chains (NK_CPOINT): a new point of dim doubles (values unset)
// linked between prev and next; the freer frees the whole chain (a ring is
// cut first) with each point's dim doubles and clears *cp.
NK_CPOINT* nk_bld_cpt(NK_CPOINT* next, NK_CPOINT* prev, int dim);
void nk_free_cpt_list(NK_CPOINT** cp, int dim);
// Marks an NK_CP_LIST's box invalid and recomputes it (creating it when
// missing); nothing for NULL.
void nk_set_cp_list_box(NK_CP_LIST* cpl);

// NK_CPL_LIST (class 9): an open chain of NK_CP_LISTs (through their next
// and prev) with a 3-D box over all of them.
struct NK_CPL_LIST {
    int32_t rec;
    void* id;
    int32_t n;          // members from cpl1 to cpln
    NK_CP_LIST* cpl1;   // owned chain, NULL when n is 0
    NK_CP_LIST* cpln;
    NK_MMBOX* box;      // 3 coordinates, owned, or NULL
};
// Appends a member at the end (nothing for NULL); the box is marked invalid.
void nk_cpl_list_add(NK_CPL_LIST* cpll, NK_CP_LIST* cpl);

// Node of an NK_SP_ARRAY grid: rows run along u, columns along v.
struct NK_SPNODE {
    NK_SPNODE* unext;  // next node of the row (increasing u), NULL at the right
    NK_SPNODE* uprev;
    NK_SPNODE* vnext;  // node of the same column one row up, NULL on top
    NK_SPNODE* vprev;
    double* Pw;        // dim doubles, owned
};
// NK_SP_ARRAY (class 10): nu points per row, nv rows.
struct NK_SP_ARRAY {
    int32_t rec;
    void* id;
    int32_t dim;
    int32_t nu;
    int32_t nv;
    NK_SPNODE* sp1;    // bottom-left node, owns the whole grid; NULL when empty
    NK_SPNODE* spn;    // top-right node
    NK_MMBOX* box;     // dim coordinates, owned, or NULL
};
// nv rows of nu zeroed nodes linked both ways, built bottom row first;
// returns the bottom-left node, NULL for nu or nv < 1 or out of memory.
NK_SPNODE* nk_sp_grid(int nu, int nv, int dim);
// Frees every node reachable from *sp (each with its dim doubles) and
// clears the pointer; 0.
int nk_free_sp_grid(NK_SPNODE** sp, int dim);
// A new array of that shape with zeroed points and an empty box.
NK_SP_ARRAY* nk_bld_sp_array(int nu, int nv, int dim);

// Entry of an NK_SRFS_LIST (an open chain).
struct NK_SRFS {
    NK_SRFS* next;
    NK_SRFS* prev;
    void* srf;         // the surface (any kernel object), owned by the list
};
// NK_SRFS_LIST (class 21): an owning list of surfaces.
struct NK_SRFS_LIST {
    int32_t rec;
    void* id;
    int32_t n;
    NK_SRFS* srfs0;    // first entry, NULL when empty
    NK_SRFS* srfs;     // current entry, or NULL
};
// Appends srf as the last entry; on an empty list the entry becomes both
// srfs0 and srfs. Nothing for a NULL list or surface.
void nk_srfs_add(NK_SRFS_LIST* list, void* srf);

// One curve-curve intersection, a record of a circular ring.
struct NK_CCXD {
    NK_CCXD* next;
    NK_CCXD* prev;
    double s;          // parameter on crvA
    double t;          // parameter on crvB
    double A[3];       // point on crvA (third coordinate 0 for 2-D curves)
    double B[3];       // point on crvB
    double dist;       // |A - B|
    int32_t at_s_knot, at_t_knot;
    int32_t md_A_to_B, md_B_to_A;
    int32_t parallel;  // 1 same direction, -1 opposite, 0 crossing
    int32_t from, to;  // 1 apart, 0 together, -1 no sample, before / after
};
// NK_XCC_HEADER (class 14): a curve-curve intersection result.
struct NK_XCC_HEADER {
    int32_t rec;
    void* id;
    double eps;        // intersection tolerance; -1.0 in a new header
    NK_CURVE* crvA;    // borrowed
    NK_CURVE* crvB;    // borrowed
    NK_CCXD* ccxd0;    // owned ring, NULL when there is no point
};
NK_XCC_HEADER* nk_bld_xcc_header(NK_CURVE* crvA, NK_CURVE* crvB, double eps, NK_CCXD* ccxd0);
// A new record linked before next and after prev (a ring of one for two
// NULLs); swap exchanges the roles of the two curves. dim coordinates of
// the points are copied, the rest cleared; every flag 0.
NK_CCXD* nk_bld_ccxd(NK_CCXD* next, NK_CCXD* prev, double tA, double tB, const double* PA,
                     const double* PB, double dist, int swap, int dim);
void nk_free_ccxd(NK_CCXD** ccxd0);  // the whole ring; clears the pointer

// One curve-surface intersection, a record of a circular ring.
struct NK_CSXD {
    NK_CSXD* next;
    NK_CSXD* prev;
    double t;          // curve parameter
    double uv[2];      // surface parameters
    double C[3];       // point on the curve
    double S[3];       // point on the surface
    double dist;       // |C - S|
    int32_t at_t_knot, at_u_knot, at_v_knot;
    int32_t md_C_to_su, md_C_to_sv, md_S_to_C;
    int32_t parallel;  // 1: the curve's tangent is perpendicular to the normal
    int32_t from, to;  // -2 curve end, -1 below, 0 within, 1 above, 2 outside
};
// NK_XCS_HEADER (class 22): a curve-surface intersection result.
struct NK_XCS_HEADER {
    int32_t rec;
    void* id;
    double eps;
    NK_CURVE* crv;     // borrowed
    NK_SURFACE* srf;   // borrowed
    NK_CSXD* csxd0;    // owned ring, NULL when empty
};
NK_XCS_HEADER* nk_bld_xcs_header(NK_CURVE* crv, NK_SURFACE* srf, double eps, NK_CSXD* csxd0);

// Records of a surface-surface intersection. Rings are circular; to append
// is to insert before the ring's first record.
struct NK_XSS_SPAIR;
// An intersection point's data on one of the two surfaces.
struct NK_XSS_GRP {
    NK_SNODE* snode;   // node that starts the span holding the point, borrowed
    double u, v;       // parameters on the surface
    double du, dv;     // parameter direction whose image follows T
    int32_t pole;      // 1 on a degenerate (pole) side of the surface
    int32_t spare0, spare1;
    int32_t dom;       // dominant direction: +-1 u, +-2 v, 0 not yet set
    int32_t cid0, cid1;
};
struct NK_XSS_PT {     // one intersection point with its images on both surfaces
    NK_XSS_PT* next;
    NK_XSS_PT* prev;
    NK_XSS_SPAIR* spair;  // span pair it belongs to, or NULL
    int32_t tag;       // source of the point (crossing, cell, boundary segment)
    int32_t inner;     // 1 for the start points made at an isolated contact
    int32_t code;      // +-1 side between patches, +-2 domain side or pole,
                       // 3 degenerate, 4 tangential, 0 none; negative enters
    double P[3];       // midpoint of the two surfaces' points
    double T[3];       // unit tangent of the intersection curve, by the sense
    int32_t spare;
    NK_XSS_GRP grpA;
    NK_XSS_GRP grpB;
};
struct NK_XSS_PSEG {   // parameter segment: a chain of marched points
    NK_XSS_PSEG* next;
    NK_XSS_PSEG* prev;
    NK_XSS_PT* pt0;    // owned ring of points
    NK_XSS_PT* pt1;    // its last point
    int32_t lhsA, rhsA, lhsB, rhsB;
};
struct NK_XSS_CSEG {   // curve segment: a piece of the result
    NK_XSS_CSEG* next;
    NK_XSS_CSEG* prev;
    int32_t V_id0, V_id1;
    NK_CURVE* crv;     // 3-D curve, owned
    NK_CURVE* pcrvA;   // in A's parameter space, owned, or NULL
    NK_CURVE* pcrvB;   // in B's parameter space, owned, or NULL
    int32_t tan0, tan1;
    int32_t lhsA, rhsA, lhsB, rhsB;
};
struct NK_XSS_REFPT {  // reference point: an isolated contact
    NK_XSS_REFPT* next;
    NK_XSS_REFPT* prev;
    int32_t V_id;
    double Va[3], Vb[3];
    double pVa[2], pVb[2];
    double dist;       // |Va - Vb|
    int32_t ptype;
};
// NK_XSS_HEADER (class 24): work and result record in parameter space.
struct NK_XSS_HEADER {
    int32_t rec;
    void* id;
    NK_SURFACE* srfA;  // borrowed
    NK_SURFACE* srfB;  // borrowed
    double eps;
    double ftol;
    NK_XSS_PSEG* pseg0;    // owned rings, NULL when empty
    NK_XSS_CSEG* cseg0;
    NK_XSS_REFPT* refpt0;
};
// NK_XSS_3D_HEADER (class 23): the result in model space.
struct NK_XSS_3D_HEADER {
    int32_t rec;
    void* id;
    NK_SURFACE* srfA;  // borrowed
    NK_SURFACE* srfB;  // borrowed
    double ftol;
    NK_CRVS_LIST* x_crvs;     // owned, or NULL
    NK_CP_LIST* x_pts;        // owned, or NULL
    NK_CRVS_LIST* x_crvs_ov;  // owned, or NULL
};
NK_XSS_HEADER* nk_bld_xss_header(NK_SURFACE* srfA, NK_SURFACE* srfB, double eps, double ftol,
                                 NK_XSS_PSEG* pseg0, NK_XSS_CSEG* cseg0,
                                 NK_XSS_REFPT* refpt0);
NK_XSS_3D_HEADER* nk_bld_xss3d_header(NK_SURFACE* srfA, NK_SURFACE* srfB,
                                      NK_CRVS_LIST* x_crvs, NK_CP_LIST* x_pts,
                                      NK_CRVS_LIST* x_crvs_ov, double ftol);
// Frees the three rings with all they own and clears them; 0.
int nk_xss_free_segs(NK_XSS_HEADER* xss);
// New records appended to *ring (a ring of one when it is NULL); return it.
NK_XSS_PSEG* nk_xss_add_pseg(NK_XSS_PSEG** ring, NK_XSS_PT* pt0, NK_XSS_PT* pt1, int lhsA,
                             int rhsA, int lhsB, int rhsB);
NK_XSS_CSEG* nk_xss_add_seg(NK_XSS_CSEG** ring, int V_id0, int V_id1, NK_CURVE* crv,
                            NK_CURVE* pcrvA, NK_CURVE* pcrvB, int tan0, int tan1, int lhsA,
                            int rhsA, int lhsB, int rhsB);
NK_XSS_REFPT* nk_xss_add_refpt(NK_XSS_REFPT** ring, int V_id, const double* Va,
                               const double* Vb, const double* pVa, const double* pVb,
                               double dist, int ptype);

// One new trimmed edge of a face-face intersection, a record of a ring.
struct NK_TEDL {
    NK_TEDL* next;
    NK_TEDL* prev;
    int32_t V_id0, V_id1;
    int32_t eonf0, eonf1;
    NK_TEDGE* te;      // owned
    int32_t ff_tan0, ff_tan1;
    int32_t lhs, rhs;
    NK_TEDGE* ote0;    // existing tedge at the start, borrowed
    double pe_t0, t0, tw_t0, tw_uv0[2];
    NK_TEDGE* ote1;    // existing tedge at the end, borrowed
    double pe_t1, t1, tw_t1, tw_uv1[2];
};
// NK_XFF_HEADER (class 31): a face-face intersection result.
struct NK_XFF_HEADER {
    int32_t rec;
    void* id;
    NK_FACE* fA;       // borrowed
    NK_FACE* fB;       // borrowed
    double ftol;
    NK_TEDL* nteAdp;   // owned ring of new tedges on face A
    NK_TEDL* nteBdp;   // owned ring on face B, parallel to it
};
// A new record linked between prev and next (one given neighbour stands
// for both; none: a ring of one); end data zero.
NK_TEDL* nk_bld_tedl(NK_TEDL* next, NK_TEDL* prev, int V_id0, int V_id1, NK_TEDGE* te,
                     int ff_tan0, int ff_tan1, int lhs, int rhs);
// Unlinks one record (its neighbours joined), frees its tedge and the record
// and clears the pointer; 0. nk_free_tedls: every record of the ring (or
// NULL-ended chain) holding *ring; the caller's pointer is left as it was.
int nk_free_tedl(NK_TEDL** tedl);
void nk_free_tedls(NK_TEDL** ring);
// The pieces inside the face of a curve given in the surface's parameters
// (pcrv) and in space (crv3d), either may be NULL: a ring of new tedges, the
// 3-D pieces from crv3d with flag 1, refitted from pcrv with 0; the inputs
// are copied. NULL with *err 1 when both curves or the face are missing or a
// piece failed.
NK_TEDL* nk_crv_face_tedls(NK_FACE* face, NK_CURVE* pcrv, NK_CURVE* crv3d, double tol, int flag,
                           int* err);

// NK_TRIBEZIER (class 19): a triangular Bezier patch of degree d over
// (w, u, v), w = 1 - u - v. The net holds (d + 1)(d + 2) / 2 points of
// dim + rat doubles, row k (k = 0 .. d) holding points (k, 0) .. (k, k);
// point (k, i) starts at double (dim + rat)(i + k(k + 1) / 2) and carries
// the weight of w^(d-k) u^(k-i) v^i. Rational nets are homogeneous.
struct NK_TRIBEZIER {
    int32_t rec;
    void* id;
    double* P;         // owned net, NULL in a new patch
    double min[3];     // embedded box over min(dim, 3) coordinates; invalid
    double max[3];     // while max[0] < min[0]
    uint32_t degree : 8;
    uint32_t dim : 4;
    uint32_t rat : 1;
    uint8_t type;      // a classification kept with the patch
};
// Isocurve where one barycentric parameter is fixed at x: side 1 u = x,
// side 2 v = x, side 0 w = x; a one-span Bezier spline on [0, 1 - x].
// cache, when given, holds a spline to refill (or receives the new one).
// NULL for a bad side or x outside [-1e-10, 1 - 1e-10].
NK_SPLINE* nk_tri_iso(NK_TRIBEZIER* tb, double x, int side, NK_SPLINE** cache);
// Where (u, v) lies against the parameter triangle (tolerance 1e-10): 1
// inside, 2 on a side, 3 just outside a side, 0 outside.
int nk_tri_classify(const NK_TRIBEZIER* tb, double u, double v);

// One outline of a plate: n segment kinds (1 line, 2 arc; a last 0 marks
// an open outline) and the 2-D points in the plate's frame.
struct NK_PLATE_BND {
    int32_t n;
    unsigned char* kinds;  // n bytes, owned
    double* points;        // 2 doubles per point, owned
};
// NK_PLATE (class 32): a slab of thickness against the normal N of the
// frame P00, P10, P01; it lies at the stored points moved by -shift N.
struct NK_PLATE {
    int32_t rec;
    void* id;
    double P00[3], P10[3], P01[3];
    double shift;
    double thickness;
    int32_t boundary_count;
    NK_PLATE_BND** boundary;     // owned array of owned outlines; 0 the outer
    void* nurbs_representation;  // owned kernel object, or NULL
};
int nk_pl_normal(const NK_PLATE* p, double* N);  // 0, -1 when there is none
// Adds t to shift and moves the points by t N: the plate stays in place.
int nk_pl_shift(double t, NK_PLATE* p);
int nk_pl_pts(const NK_PLATE* p, double* P00, double* P10, double* P01);
int nk_pl_nbnd(const NK_PLATE* p);
NK_PLATE_BND* nk_pl_bnd(const NK_PLATE* p, int i);
int nk_pl_bnd_npts(const NK_PLATE_BND* bnd);
void nk_pl_bnd_free(NK_PLATE_BND** bnd);
// Outline i as a closed (form 1) or open (form 0) 3-D curve of one line
// or arc per unit of parameter; NULL when it cannot be made.
NK_CURVE* nk_pl_bnd_crv(NK_PLATE* p, int i);
// For 2-D points: M (the centre of a circle through A and B) becomes the
// midpoint of the minor arc from A to B; -1 (M kept) when A + B - 2M is 0.
int nk_arc2_mid(const double* A, const double* B, double* M);


// ===== knots of splines and surfaces, span forms =============================

// Spline knot insertion, in place, keeping the shape. t is inserted until
// its multiplicity is mult; a t within tol of an interior knot is that
// knot; nothing is inserted within tol of a domain end. Each returns the
// number of knots inserted (0 for none or a NULL spline). A periodic
// spline (by its geometry) takes the periodic road and stays periodic.
// nk_bs_kn_ins_tol afterwards leaves node at the span starting at t and a
// BEZIER or BEZIER01 spline is no longer marked so; nk_bs_kn_ins uses tol
// 1e-10 and leaves node and ctype as the roads leave them.
int nk_bs_kn_ins_tol(double t, int mult, NK_SPLINE* bs, double tol);
int nk_bs_kn_ins(double t, int mult, NK_SPLINE* bs);
int nk_bs_kn_ins_open(double t, int mult, NK_SPLINE* bs, double tol);
int nk_bs_kn_ins_per(double t, int mult, NK_SPLINE* bs, double tol);
// Links the new nodes after node with allocated, unset control points for
// a caller that computes them; box and points untouched otherwise.
int nk_bs_kn_ins_blank(double t, int mult, NK_SPLINE* bs);
// Removes one occurrence of node's knot: mode 0 answers 1 when the change
// of the curve would be within tol (L1, homogeneous) and changes nothing;
// 1 removes when within tol; 2 removes whatever the change. 0 at the
// domain ends, for a weight that would vanish, or when not removed. The
// box is not recomputed; node is left at the removed knot's run.
int nk_bs_kn_rem(NK_SPLINE* bs, double tol, int mode);
// Raises the end knots to full multiplicity (end -1 start, 1 end, 0 both):
// 0 done (form 2 becomes 1), 1 bad input, 2 the start or 3 the end cannot
// be clamped (checked before anything changes).
int nk_bs_clamp(NK_SPLINE* bs, int end);
// Knots from data points (one per knot from node0 to noden): type 0 chord
// length, 1 uniform, 2 centripetal scaled to the chord length; distances
// are floored at 1e-6. New cells (the old ones freed); returns the end cell.
NK_KNOT* nk_bs_kn_param(NK_SPLINE* bs, NK_CPOINT* pts, int type);
// nk_bs_kn_param that also writes every node's knot, from the head of the
// list (the nodes before node0) to its end, to knots when not NULL.
NK_KNOT* nk_bs_kn_param_arr(NK_SPLINE* bs, NK_CPOINT* pts, int type, double* knots);
int nk_bs_kn_mult(const NK_NODE* node);  // run length of node's cell, 0 for NULL
// Writes all 2m + n - 1 knots, node0's at knots[0] (m - 1 places before it).
void nk_bs_kn_get(const NK_SPLINE* bs, double* knots);
// First node of the node list; NULL for NULL.
NK_NODE* nk_bs_head_node(const NK_SPLINE* bs);
// Re-clamps the start (end) at t keeping the end span's polynomial: 1 done,
// 0 when t is not before (after) the span's other knot by 1e-10.
int nk_bs_ext_start(NK_SPLINE* bs, double t);
int nk_bs_ext_end(NK_SPLINE* bs, double t);

// Surface knot insertion in u (dir 0) or v: a column (row) per knot; mult
// is capped at the degree; the periodic road inserts one knot and keeps
// the repeated columns (rows) and outer knots. Number inserted, 0 for none.
int nk_srf_add_kn(double t, int mult, NK_SURFACE* srf, int dir, double tol);
int nk_srf_add_kn_u(double t, int mult, NK_SURFACE* srf, double tol);
int nk_srf_add_kn_v(double t, int mult, NK_SURFACE* srf, double tol);
int nk_srf_add_kn_per_u(double t, NK_SURFACE* srf, double tol);
int nk_srf_add_kn_per_v(double t, NK_SURFACE* srf, double tol);
// Clamps the start at a and the end at b (values within the end spans),
// the number of columns (rows) unchanged.
void nk_srf_clamp_u(double a, double b, NK_SURFACE* srf);
void nk_srf_clamp_v(double a, double b, NK_SURFACE* srf);
// Clamps the requested ends (-2 none, -1 start, 0 both, 1 end): 0 done,
// 1 bad input, 2 a start or 3 an end cannot be clamped (nothing changed).
int nk_srf_clamp(NK_SURFACE* srf, int uend, int vend);
// Removes one occurrence of node's knot in u (dir 0) or v on every line:
// mode non-zero answers the largest L1 change and changes nothing; mode 0
// removes. which must be -1 (else *err 1). The caller sets node again.
double nk_srf_kn_rem(NK_SURFACE* srf, int dir, int which, int mode, int* err);
// Multiplicity of the snode's u (dir 0) or v knot; 0 for NULL.
int nk_snode_kn_mult(const NK_SNODE* nd, int dir);
// 1 when the form is 2 and no outer column (row) shares an end cell.
int nk_srf_q_uperiodic(const NK_SURFACE* srf);
int nk_srf_q_vperiodic(const NK_SURFACE* srf);
// Moves one end of a surface to t, keeping the end span's polynomial
// (outward extends, inward shortens): 1, or 0 when t does not lie beyond
// the end span's other knot by 1e-10 (nothing changed).
int nk_srf_ext_u_start(NK_SURFACE* srf, double t);
int nk_srf_ext_u_end(NK_SURFACE* srf, double t);
int nk_srf_ext_v_start(NK_SURFACE* srf, double t);
int nk_srf_ext_v_end(NK_SURFACE* srf, double t);
// Derived fields of a surface: the box from the control points (cached
// sub-structures dropped), the pole flags, the closure forms.
NK_MMBOX* nk_set_sbox(NK_SURFACE* srf);
int nk_set_srf_poles(NK_SURFACE* srf);
void nk_set_srf_form(NK_SURFACE* srf);

// The blossom at the m arguments x of the polynomial of a span with the
// m + 1 control points Q (len doubles each, homogeneous) and the 2m local
// knots K (the span is [K[m-1], K[m]]), into out: de Boor's triangle with
// one argument per level. 0, or 3 for a knot difference below 2^-52.
int nk_bs_blossom(int m, const double* K, const double* Q, int len, const double* x,
                  double* out);
// Bezier points of [e, f] (inside the span [K[m-1], K[m]]) from the span's
// m + 1 control points Q (len doubles each, homogeneous) and its 2m knots
// K, into out (m + 1 points): 0, or 3 for a knot difference below 2^-52.
int nk_bez_blossom(int m, const double* K, const double* Q, int len, double e, double f,
                   double* out);
// Span forms. The Bezier spline of the span at node on its own domain,
// into out or a pooled one-span spline; NULL when node has no span.
NK_SPLINE* nk_bs_get_bez(NK_SPLINE* bs, NK_SPLINE* out);
// The part [max(a, s0), min(b, s1)] of that span, clamped; NULL with *err
// 1 zero-length span, 2 the interval misses it, 3 degenerate knots.
NK_SPLINE* nk_bs_get_bez_part(NK_SPLINE* bs, double s0, double s1, NK_SPLINE* out, int* err);
// Bezier points <-> power coefficients of degree m, in place on m + 1
// points of len doubles (homogeneous when rational).
void nk_bez_pts_to_pow(double* const* P, int m, int len);
void nk_pow_pts_to_bez(double* const* P, int m, int len);
// One-span Bezier <-> power coefficients (homogeneous), in place.
void nk_bs_bez_to_pow(NK_SPLINE* bs);
void nk_bs_pow_to_bez(NK_SPLINE* bs);
NK_SPLINE* nk_bs_span_pow(NK_SPLINE* bs, NK_SPLINE* out, int* err);
// The bi-Bezier patch of the span at node (NULL for a zero-length span,
// *err 1 for dim < 1, 2 when a procedural record cannot be copied).
NK_SURFACE* nk_srf_span_bez(NK_SURFACE* srf, NK_SURFACE* out, int* err);
void nk_srf_bez_to_pow(NK_SURFACE* srf);
void nk_srf_pow_to_bez(NK_SURFACE* srf);
void nk_srf_to_hom(NK_SURFACE* srf);     // ratu or ratv 1 -> both negated
void nk_srf_to_nonhom(NK_SURFACE* srf);  // ratu or ratv -1 -> both negated, box
void nk_srf_to_rat(NK_SURFACE* srf);     // weights 1, ratu = ratv = 1
// Copies a procedural surface's record onto dst: 1 when srf is not
// procedural, 0 copied, negative on failure.
int nk_srf_prc_copy(NK_SURFACE* srf, NK_SURFACE* dst, int flag);
// x1 A + x2 B + x3 C = r by Cramer's rule: 0, or 1 (x zero) when det is 0.
int nk_slv_3x3(const double* A, const double* B, const double* C, const double* r,
               double* x, double* det);


// ===== surfaces and topology as objects ======================================

// A shell (class 28): a connected ring of faces paired along shared edges.
struct NK_PART;
struct NK_SHELL {
    int32_t rec;
    void* id;
    NK_SHELL* next;     // ring of the part's shells
    NK_SHELL* prev;
    NK_PART* owner;     // NULL when alone
    int32_t outer;      // 1 normals outwards, -1 inwards, 0 open shell
    NK_FACE* face0;     // first face of the ring, owned
    NK_MMBOX* box;      // 3-D, owned
};
struct NK_ASSEMBLY;
// A part (class 29): a ring of shells, such as a solid with voids.
struct NK_PART {
    int32_t rec;
    void* id;
    NK_PART* next;      // ring of the assembly's parts
    NK_PART* prev;
    NK_ASSEMBLY* owner; // NULL when alone
    NK_SHELL* oshell;   // first shell of the ring, owned
};
// An assembly (class 30): the top of the topology tree.
struct NK_ASSEMBLY {
    int32_t rec;
    void* id;
    NK_PART* part0;     // first part of the ring, owned; NULL when empty
    NK_MMBOX* box;      // 3-D, owned; NULL until first needed
};

// The surface class's drawing hook: isocurves, then the four sides.
int nk_srf_app_hook(void* srf);
// Splits *srf at t in direction dir (1 u, 2 v): *srf keeps [start, t] and
// *hi gets [t, end]; t at the start moves the whole surface to *hi (*srf
// NULL), t at the end leaves *hi NULL. 0; -1 bad dir or domain, or a failed
// split; -2 NULL srf; -3 not a surface.
int nk_srf_split_at(double t, int dir, NK_SURFACE** srf, NK_SURFACE** hi);
// A spline with the surface's u (v) knots, shared where the surface shares
// them, control points unset (dim 0: the surface's; NULL for dim < 0).
NK_SPLINE* nk_bld_bs_srf_uknots(NK_SURFACE* srf, int dim);
NK_SPLINE* nk_bld_bs_srf_vknots(NK_SURFACE* srf, int dim);

// Surface set-up: the box from the control points (made when missing; the
// attachments are dropped), and the pole flags from the geometry (0, -1
// for NULL).
NK_MMBOX* nk_set_sbox(NK_SURFACE* srf);
int nk_set_srf_poles(NK_SURFACE* srf);
// 1 when both u (v) end knots have full multiplicity (always for degree 1).
int nk_srf_q_uclamp(const NK_SURFACE* srf);
int nk_srf_q_vclamp(const NK_SURFACE* srf);
// 1 when the surface is one bi-Bezier patch (never for the power forms).
int nk_q_srf_bezier(const NK_SURFACE* srf);
// 1 when a side that the pole flags leave regular has two consecutive
// control points within the pole tolerance (or a weight near 0).
int nk_q_srf_side_coinc(const NK_SURFACE* srf, int side);
int nk_q_srf_side_coinc_tol(const NK_SURFACE* srf, int side, double tol);
// Deep copy into dst (same degrees and spans) or a new surface.
NK_SURFACE* nk_srf_copy(NK_SURFACE* srf, NK_SURFACE* dst);
// New knot cells for dst's grid holding srf's u (v) values, shared exactly
// where srf's are; the last cell made (NULL when memory ran out).
NK_KNOT* nk_srf_copy_kn_u(const NK_SURFACE* srf, NK_SURFACE* dst);
NK_KNOT* nk_srf_copy_kn_v(const NK_SURFACE* srf, NK_SURFACE* dst);

// Surface routines the classes call (rational forms, knots, isocurves,
// inversion, trimming).
void nk_srf_to_rat(NK_SURFACE* srf);
void nk_srf_to_hom(NK_SURFACE* srf);
void nk_srf_to_nonhom(NK_SURFACE* srf);
int nk_srf_add_kn(double t, int mult, NK_SURFACE* srf, int dir, double tol);
NK_SPLINE* nk_srf_iso_u(double u, NK_SURFACE* srf, NK_SPLINE* out);
NK_SPLINE* nk_srf_iso_v(double v, NK_SURFACE* srf, NK_SPLINE* out);
int nk_srf_pt_global(NK_SURFACE* srf, const double* P, double* uv, int* err);
void nk_srf_sub(const double* P0, const double* P1, NK_SURFACE* srf);

// The interior test of a tedge: its 3-D edge against the surface along the
// pedge at a quarter, half and three quarters, and the edge's parameters
// in the pedge's direction. 0 passed, 1 beyond e_tol + pe_tol, 2 wrong
// direction, 3 beyond 1e-6 (both tolerances 0), negative on failure.
int nk_te_interior(NK_TEDGE* te);
// Parameter of the point of a curve, spline or tedge nearest P: Newton from
// *t when iters > 0, a global search when iters is 0; negative on failure.
int nk_crv_pt_param(void* crv, const double* P, int iters, double* t);
// Splits a tedge without twin at its (pedge) parameter t, strictly inside
// its domain: the 3-D edge is cut at the matching point (-t when revedge),
// and a new tedge with the pieces before t, te's tolerances, revedge, gcon
// and mono goes before te in its ring; te keeps the rest. Returns the new
// tedge, or NULL with *err set (1 bad input or t not inside, 2 te has a
// twin, 3 a piece could not be made, 4 the split point's parameters were
// not found) and te unchanged.
NK_TEDGE* nk_te_split(double t, NK_TEDGE* te, int* err);
// The split point's surface parameters written into both pieces of a split
// pedge: the foot on srf of the first control point of edge (the 3-D piece
// that starts at the split), in closed form on a plane, else by Newton from
// the start of pedge_b. The knot there becomes edge's start knot (negated
// when rev). Nothing changes on failure (*err set).
void nk_te_split_uv(int rev, NK_CURVE* edge, NK_CURVE* pedge_a, NK_CURVE* pedge_b,
                    NK_SURFACE* srf, int* err);
// Signed area (positive counter-clockwise) of a 2-D curve's control
// polygons, each starting and ending at its spline's end points: 0, or -1
// for a NULL curve, a failed evaluation or a weight <= 0.
int nk_pcrv_area(NK_CURVE* crv, double* area);
// A loop's turning sense from the sum of its pedges' areas: 1
// counter-clockwise, -1 clockwise, 0 zero, failed or NULL.
int nk_bnd_orient(NK_BOUNDARY* bnd);

// Topology builders: the new record goes into a ring between its neighbours
// (after prev, before next, a ring of one without either) and becomes the
// owner of its children's ring. A new tedge's twin is linked both ways.
NK_PART* nk_bld_part(NK_PART* next, NK_PART* prev, NK_ASSEMBLY* owner, NK_SHELL* oshell);
NK_SHELL* nk_bld_sh(NK_SHELL* next, NK_SHELL* prev, NK_PART* owner, int outer, NK_FACE* face0);
// The face's 3-D box is a copy of the surface's.
NK_FACE* nk_bld_face(NK_FACE* next, NK_FACE* prev, NK_SHELL* owner, NK_SURFACE* srf,
                     int flipnorm, int ftype, NK_BOUNDARY* bnd0);
NK_BOUNDARY* nk_bld_bnd(NK_BOUNDARY* next, NK_BOUNDARY* prev, NK_FACE* owner, int btype,
                        NK_TEDGE* te0);
NK_TEDGE* nk_bld_te(NK_TEDGE* next, NK_TEDGE* prev, NK_BOUNDARY* owner, NK_CURVE* edge,
                    double e_tol, int revedge, int gcon, int mono, NK_CURVE* pedge,
                    double pe_tol, NK_TEDGE* twin);
// A shell's box from its faces' boxes as they stand; an assembly's from the
// box of each part's first shell. Nothing for NULL or no members.
void nk_set_sh_box(NK_SHELL* sh);
void nk_set_asm_box(NK_ASSEMBLY* assy);

// Copies of faces and shells with their loops and twin pairs. A face copy
// is a ring of one without owner; twins inside the face are paired again,
// a tedge whose twin lies in another face loses it (gcon -1) and, with
// own_edges, gets a copy of the twin's edge when it had none.
NK_FACE* nk_face_copy(NK_FACE* face, int own_edges);
// Every face of the shell copied, every twin pair re-linked by position,
// the owner pointer, outer flag and box kept; no ring neighbours.
NK_SHELL* nk_sh_copy(NK_SHELL* sh);
// The pieces: a face appended to *ring; a ring of faces; the boundaries of
// a face; a ring of tedges (copied edges and pedges, no twins).
NK_FACE* nk_face_copy_into(NK_FACE* face, NK_FACE** ring);
NK_FACE* nk_face_ring_copy(NK_FACE* face0);
NK_BOUNDARY* nk_bnd_ring_copy(NK_BOUNDARY* bnd0, NK_FACE* face, int own_edges);
NK_TEDGE* nk_te_ring_copy(NK_TEDGE* te0, int own_edges);
// Pairs the copies' tedges as the originals' are paired: across the whole
// shell, or inside one face.
void nk_sh_copy_twins(NK_SHELL* sh, NK_SHELL* copy);
void nk_face_copy_twins(NK_FACE* face, NK_FACE* copy);
// The shell's outer flag from its geometry, stored and returned: 0 for a
// shell without faces or with an unpaired tedge; a flag already non-zero is
// kept; else 1 when the faces' oriented normals point out of the solid, -1
// into it (the parity of the crossings of a segment cast from inside a face
// along its normal), 2 when no cast decided or an intersection failed, and
// unchanged (0) when no face has an inner point. 0 for NULL.
int nk_set_sh_outer(NK_SHELL* sh);
// Tedges with an edge of their own and no twin: the count over a face's
// loops (a shell's faces), or 1 at the first with first_only; 0 for NULL.
int nk_face_unpaired_te(NK_FACE* face, int first_only);
int nk_sh_unpaired_te(NK_SHELL* sh, int first_only);
// Isocurves of a surface clipped to a face's loops (u or v fixed); *err set
// on failure.
void* nk_crv_uface(double u, NK_SURFACE* srf, NK_BOUNDARY* bnd0, int* err);
void* nk_crv_vface(double v, NK_SURFACE* srf, NK_BOUNDARY* bnd0, int* err);

// ===== surface structure: parametrisation, copies, splits, joins ============

// Changes of a surface's parametrisation that keep its shape; each frees the
// surface's attachments first. Linear maps of the u (v) knots onto [a, b]
// (1, 0 for NULL); shifts to start at t0; reversal of a direction (the
// domain [t0, tn] becomes [-tn, -t0], the pole flags 1 and 2 exchanged);
// exchange of u and v.
int nk_srf_reparam_u(NK_SURFACE* srf, double a, double b);
int nk_srf_reparam_v(NK_SURFACE* srf, double a, double b);
int nk_srf_reparam(NK_SURFACE* srf, int dir, double a, double b);  // dir 0 u, else v
int nk_srf_shift_u(double t0, NK_SURFACE* srf);
int nk_srf_shift_v(double t0, NK_SURFACE* srf);
void nk_srf_rev_u(NK_SURFACE* srf);
void nk_srf_rev_v(NK_SURFACE* srf);
void nk_srf_transpose(NK_SURFACE* srf);
// u = (u0, un), v = (v0, vn); either may be NULL.
void nk_srf_domain(const NK_SURFACE* srf, double* u, double* v);
// Copies count points of len doubles node by node along unext (along_u)
// or vnext.
void nk_srf_copy_pw_line(NK_SNODE* from, NK_SNODE* to, int along_u, int count, int len);
// Makes two surfaces compatible (degrees, rationality, knots) and puts srfB
// on srfA's domain: 0, or -1 with *err 1 or 2 (the pass that failed). The
// matcher may replace either surface.
int nk_srf_match_pair(NK_SURFACE** srfA, NK_SURFACE** srfB, int* err);
// Classifies the normal curvature of srfB against srfA along the plane
// direction D at a common point, before and after crossing a knot line.
// With e = kB - kA (kB + kA, B's direction reversed, for sign < 1): 2 for
// e <= -1e-6, -2 for e >= 1e-6, else 3 (-3 for sign < 1); *err 1 (A) or 2
// (B) when a curvature fails.
void nk_srf_crvtr_cmp(const double* D, int sign, int swapA, const double* uvA,
                      NK_SURFACE* srfA, int swapB, const double* uvB, NK_SURFACE* srfB,
                      int* before, int* after, int* err);

// Iso-curves and sides. The iso-curve at a fixed u (v) runs in v (u) with
// that direction's degree, knots (shared alike), rational flag and form;
// out, when given, must have that structure (else NULL) and is refilled. A
// parameter within 1e-10 of a knot is taken at the knot; NULL beyond the
// domain by more than that. nk_srf_iso: dir 0 fixed u, 1 fixed v.
NK_SPLINE* nk_srf_iso(int dir, double t, NK_SURFACE* srf, NK_SPLINE* out);
NK_CURVE* nk_srf_iso_u_crv(double u, NK_SURFACE* srf, NK_CURVE* out);
NK_CURVE* nk_srf_iso_v_crv(double v, NK_SURFACE* srf, NK_CURVE* out);
// Ratio of t in the knot interval of the cells a, b: 1 for one cell; for a
// zero-length interval 0 (left) or 1; else (b - t)/(b - a) or (t - a)/(b - a).
double nk_kn_ratio(int left, const NK_KNOT* a, const NK_KNOT* b, double t);
// The k + 1 coefficients combining the first k + 1 of the span's points into
// the point at t; knots holds the 2 degree cells around the span (backwards
// when the span end acts as start).
void nk_iso_coefs(double t, NK_KNOT* const* knots, int degree, int k, double* coefs);
// out := the blend of the k + 1 points from nd along the fixed direction
// (dir 0 u); rational is the surface's rational code, the weight written
// when run_rational.
void nk_iso_blend(int k, NK_SNODE* nd, int near_start, int rational, int run_rational,
                  int dir, int dim, const double* coefs, double* out);
// The n + 1 points of a line from nd, four doubles each, homogeneous (the
// weight 1 when not rational), out[0] first when forward (dim <= 3).
void nk_snode_line_pts(int n, NK_SNODE* nd, int forward, int rational, int along_u, double* out,
                       int dim);
// Point at t of a span from degree - s + 1 such points (changed in place);
// knots[0] is the span start, knots[s - degree + 1 .. degree - s] are read.
void nk_deboor_pt(double t, int s, const double* knots, double* pts, int degree, int rational,
                  double* out, int dim);
// Iso-curves of a one-patch power-basis surface (POWER or POWER01) as a
// one-span power-basis spline.
NK_SPLINE* nk_pow_srf_iso_u(double u, NK_SURFACE* srf, NK_SPLINE* out);
NK_SPLINE* nk_pow_srf_iso_v(double v, NK_SURFACE* srf, NK_SPLINE* out);
// Sides 0 v = v0 (u0 -> un), 1 u = un (v0 -> vn), 2 v = vn (un -> u0),
// 3 u = u0 (vn -> v0). The 2-D line of a side on its parameter interval
// (sides 2 and 3 run backwards over [u0, un] and [v0, vn]), as a spline or
// a curve; the side a 2-D line runs along, or -1.
NK_SPLINE* nk_srf_side_pbs(NK_SURFACE* srf, int side);
NK_CURVE* nk_srf_side_pcrv(NK_SURFACE* srf, int side);
int nk_srf_side_of_pbs(const NK_SPLINE* pbs, NK_SURFACE* srf);
// The 3-D boundary curve of a side in the direction of the table, clamped;
// NULL for a singular side.
NK_SPLINE* nk_srf_side_bs(NK_SURFACE* srf, int side);
NK_CURVE* nk_srf_side_crv(NK_SURFACE* srf, int side);

// ===== procedural splines and surfaces =======================================

// 1 when the spline (surface) carries a procedural record.
int nk_q_bs_prc(NK_SPLINE* bs);
int nk_q_srf_prc(NK_SURFACE* srf);
// The iso-curve of a procedural surface at the fixed u (dir 0) or v, itself
// procedural (into out's structure when given).
NK_SPLINE* nk_srf_prc_iso(NK_SURFACE* srf, NK_SPLINE* out, int dir, double t);

// Degree elevation: a surface of one span in u (dir 0) or v raised in
// place; any surface raised into a new one (NULL above degree 31).
void nk_srf_bez_elev(NK_SURFACE* srf, int dir);
NK_SURFACE* nk_srf_elev_u(NK_SURFACE* srf);
NK_SURFACE* nk_srf_elev_v(NK_SURFACE* srf);
// Inserts every interior knot of bs, with its multiplicity, into srf in u
// (dir 0) or v; the last insertion's count (0 for none or NULL).
int nk_srf_add_bs_kns(NK_SURFACE* srf, NK_SPLINE* bs, int dir);
// A new surface A + B (add non-zero) or A - B point by point; NULL unless
// both have the same grid, or for homogeneous points.
NK_SURFACE* nk_srf_add_sub(NK_SURFACE* srfA, NK_SURFACE* srfB, int add);
// Splits a one-patch surface at t (relative for BEZIER01): out (one patch of
// the same degrees) gets the part before t, srf keeps the rest. 1, 0 refused.
int nk_srf_bez_split_u(NK_SURFACE* srf, double t, NK_SURFACE* out);
int nk_srf_bez_split_v(NK_SURFACE* srf, double t, NK_SURFACE* out);
// 1 when srfB's first control column is srfA's last one.
int nk_srf_q_join_u(NK_SURFACE* srfA, NK_SURFACE* srfB);
// Appends *srf2 after srf in u (v), consuming it and clearing *srf2: 1; 0
// for grids that do not match (nothing changed); 1 for a NULL *srf2.
int nk_srf_join_u(NK_SURFACE* srf, NK_SURFACE** srf2);
int nk_srf_join_v(NK_SURFACE* srf, NK_SURFACE** srf2);
// Joins two objects by kind: 0 or the join's code; -1 NULL out, -2 NULL or
// identical inputs, -3 kinds that cannot be joined.
int nk_join(void* obA, void* obB, void** out);
// Splits a procedural surface's patch along u (along 0) or v at t.
int nk_srf_prc_split(NK_SURFACE* srf, int along, double t, NK_SURFACE* dst);
// Joins of curves and of faces with shells, and of shells.
int nk_crv_join2(void* a, void* b, void** out);
int nk_join_face_shell(void* face, void* shell, void** out);
int nk_join_shells(void* a, void* b, void** out);

// Arrays of n rows of count surfaces (row j, column i; columns along u):
// step 1 .. 11 alone, or steps 1 .. min(-step, 11) in order stopping at the
// first error. 1 clamp, 2 common degrees (*err 201 above 31, 202 / 203 a
// raise failed), 3 common rationality, 4 / 5 consecutive u / v ranges,
// 6 / 7 merged u / v knots, 8 weights scaled to meet (*err 801 for a plain
// surface among rational ones), 9 shared edges averaged, 10 / 11 parameter
// lengths that carry the speed across each join (*err 1001 / 1101 for
// vanishing speeds). *err 1 for a bad array.
void nk_srf_ary_compat(NK_SURFACE*** rows, int count, int n, int step, int* err);
// Inserts srfA's interior u (v) knots with their multiplicities into srfB:
// the number inserted.
int nk_srf_add_kns_of_u(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol);
int nk_srf_add_kns_of(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol);
// Bilinear 3-D patch on [0, 1]^2: P00 at (0, 0), P01 at (0, 1), P10 at (1, 0).
NK_SURFACE* nk_srf_blin(const double* P00, const double* P01, const double* P10,
                        const double* P11);

// ===== point chains and lists, span caches, capsules =========================

// A capsule: the segment P0 + s D (s in [0, len], D unit) grown by r, and
// the straightness measure k (0 straight; above 1 when the piece doubles
// back). A procedural spline's chord record has the same layout.
struct NK_CAP {
    double P0[3];
    double D[3];
    double len;
    double r;
    double k;
};
// Node of a capsule tree over a span's parameter interval.
struct NK_CAP_NODE {
    double t0, t1;
    int32_t refs;          // in-use count; a held node is not freed
    NK_CAP_NODE* parent;   // NULL for a root
    NK_CAP_NODE* lo;       // children, NULL until split
    NK_CAP_NODE* hi;
    NK_CAP* cap;           // owned
};
NK_CAP* nk_cap_new();
void nk_cap_free(NK_CAP** cap);
NK_CAP* nk_cap_copy(const NK_CAP* src, NK_CAP* dst, int dim);  // dst NULL: a new one
NK_CAP_NODE* nk_cap_node_new(double t0, double t1, int refs, NK_CAP_NODE* parent,
                             const NK_CAP* cap, int dim);
// Frees an unheld root with its unheld descendants (a held child lives on
// as a tree of its own): 1, or 0 (nothing done) for a held node or a child.
int nk_cap_tree_free(NK_CAP_NODE** node);
// Splits a leaf at its middle parameter: 1, 0 with *err 1 when fitting failed.
int nk_cap_split(NK_CAP_NODE* node, NK_SPLINE* span, int* err);
int nk_cap_pt_in(const NK_CAP* cap, const double* P, double tol, int dim);
double nk_cap_gap(const NK_CAP* a, const NK_CAP* b, int dim);
// One capsule per interval [t[i], t[i+1]] of a Bezier span (dim <= 3); *err
// 1 failed, 2 a weight below 10 x 2^-52.
void nk_cap_fit(NK_SPLINE* span, int count, const double* t, NK_CAP** caps, int* err);

// Point chains: a new point (Pw of dim doubles, unset) between prev and
// next; n of them after prev (the point after prev returned, NULL for n <= 0
// with prev and next joined); one point unlinked and freed; a whole chain or
// ring freed. Pointers cleared.
NK_CPOINT* nk_bld_cpts(NK_CPOINT* next, NK_CPOINT* prev, int n, int dim);
void nk_free_cpt(NK_CPOINT** cp, int dim);
// Appends a copy of P's dim doubles to the list.
void nk_cp_list_add(NK_CP_LIST* cpl, const double* P, int dim);
// Collapses runs of points within 1e-6 of their predecessor: the number
// removed.
int nk_cpl_rem_dup(NK_CP_LIST* cpl);
// Of the consecutive pairs of an even list, the widest into P and Q: 1 when
// its squared distance is at least d2.
int nk_cpl_widest_pair(NK_CP_LIST* cpl, double** P, double** Q, double d2);

// The forms of one Bezier span, built on first use one from another.
struct NK_PLY_DAT {
    int32_t dim;
    NK_SPLINE* bez;      // non-homogeneous Bezier form (a pool piece), or NULL
    NK_SPLINE* hom;      // homogeneous form (bez itself when not rational)
    NK_SPLINE* pow;      // power-basis form
    NK_CAP_NODE* ply;    // capsule tree root
    int32_t inc;         // references this cache holds on its tree
};
NK_PLY_DAT* nk_bld_ply_dat(int dim);
void nk_free_ply_dat(NK_PLY_DAT** pd);
NK_SPLINE* nk_ply_dat_bez(NK_PLY_DAT* pd);
NK_SPLINE* nk_ply_dat_hom(NK_PLY_DAT* pd);
NK_SPLINE* nk_ply_dat_pow(NK_PLY_DAT* pd);
NK_CAP_NODE* nk_ply_dat_ply(NK_PLY_DAT* pd, int* err);
// The span at node of bs as a new cache; with want_box the Bezier's box is
// copied into box and want_box cleared (result 1).
struct NK_PLY_SRC {
    NK_SPLINE* bs;
    NK_NODE* node;
    int32_t want_box;
};
struct NK_PLY_REQ {
    NK_PLY_SRC src;
    NK_MMBOX* box;
};
int nk_ply_dat_of_span(NK_PLY_REQ* req, NK_PLY_DAT** pd);
// 1 with *t when P lies within 1e-6 of the span; *err 1 no tree, 2 a split
// failed.
int nk_ply_dat_pt_on(NK_PLY_DAT* pd, const double* P, double* t, int* err);
int nk_cap_find_pt(NK_PLY_DAT* pd, NK_CAP_NODE** node, const double* P, double* t, int* err);
int nk_ply_dat_newton(NK_PLY_DAT* pd, const double* P, double t0, double t1, double* t);

// Chord measures of a procedural spline over [t0, t1]: 0, 1 when it has no
// procedure or the chord is shorter than 1e-6.
int nk_chord_bs_prc(NK_SPLINE* bs, double t0, double t1, NK_CAP* rec);

// Procedural records (sub-structure key 23 on a spline, 38 on a surface):
// seven operation slots, a NULL slot meaning the kernel's default. Copies
// share the master's user data; only a master (master == itself) hands it
// to slot 6 when freed.
typedef void (*NK_PRC_FN)();
struct NK_PRC {
    void* owner;
    void* unused;
    int32_t a, b, c;
    NK_PRC* master;
    void* user;
    NK_PRC_FN* ops;  // seven slots, owned
};
enum { NK_PRC_SLOTS = 7 };
// Spline slots: 0 evaluate, 1 copy, 2 box, 3 chord measures, 4 nearest
// point, 5 plane crossings, 6 free the user data.
typedef int (*NK_BS_PRC_EVAL)(double t, int nd, NK_SPLINE* bs, double** D);
typedef int (*NK_BS_PRC_COPY)(NK_SPLINE* bs, NK_SPLINE* dst, int flag);
typedef int (*NK_BS_PRC_BOX)(NK_SPLINE* bs, int span_only, NK_MMBOX* box);
typedef int (*NK_BS_PRC_CHORD)(NK_SPLINE* bs, double t0, double t1, NK_CAP* rec);
typedef int (*NK_BS_PRC_NEAR)(const double* P, NK_SPLINE* bs, double t0, double t1, double* t,
                              int n);
typedef int (*NK_BS_PRC_XPLN)(const double* P, const double* N, NK_SPLINE* bs, double* out,
                              int n);
typedef void (*NK_BS_PRC_FREE)(NK_PRC* rec);
NK_PRC* nk_bld_prc_bs(NK_SPLINE* bs, int a, int b, int c, NK_PRC* orig, void* user,
                      NK_BS_PRC_EVAL eval, NK_BS_PRC_FREE free_fn);
int nk_near_pt_bs_prc(const double* P, NK_SPLINE* bs, double t0, double t1, double* t, int n);
int nk_x_pln_bs_prc(const double* P, const double* N, NK_SPLINE* bs, double* out, int n);
int nk_pln_side_bs_prc(const double* P, const double* N, NK_SPLINE* bs, int end);
int nk_bs_prc_copy(NK_SPLINE* bs, NK_SPLINE* dst, int flag);
void nk_bs_prc_upd(NK_SPLINE* bs);
// Sampled boxes: fn writes dim values at t (NULL: the spline's points).
// With test, a pass fails (1) as soon as a coordinate with lo_on (hi_on)
// falls below lo (rises above hi); 0 otherwise.
typedef void (*NK_SAMPLE_FN)(NK_SPLINE* bs, double t, void* ctx, double* out);
int nk_box_sample(NK_SPLINE* bs, NK_NODE* node, double t0, double t1, int dim, NK_SAMPLE_FN fn,
                  void* ctx, double tol, NK_MMBOX* box, int test, const int* lo_on,
                  const int* hi_on, const double* lo, const double* hi);
// Zeros of fn(bs, t, data) (NULL: the curve's first coordinate) on [t0, t1]:
// at most one per sample interval, n at most; the number written.
typedef double (*NK_SCALAR_FN)(NK_SPLINE* bs, double t, void* data);
int nk_bs_zeros(NK_SPLINE* bs, NK_SCALAR_FN fn, void* data, double t0, double t1, int n,
                double* out);
// Record helpers shared by procedural splines and surfaces: a new record
// with an empty table (master orig, or itself); a copy of src's ints, user
// data and table for owner; the table and record freed (no slot called).
NK_PRC* nk_prc_new(void* owner, int a, int b, int c, NK_PRC* orig, void* user);
NK_PRC* nk_prc_dup(const NK_PRC* src, void* owner, NK_PRC* master);
void nk_prc_release(NK_PRC** rec);
double nk_bs_zero_val(double t, void* ctx);

// Procedural surface slots: 0 iso-curve, 1 evaluate, 2 copy, 3 unused,
// 4 box, 5 frame and extents, 6 free the user data (given the address of
// the record pointer).
typedef NK_SPLINE* (*NK_SRF_PRC_ISO)(NK_SURFACE* srf, NK_SPLINE* out, int dir, double t);
typedef int (*NK_SRF_PRC_EVAL)(double u, double v, int du, int dv, NK_SURFACE* srf, double** D);
typedef int (*NK_SRF_PRC_COPY)(NK_SURFACE* srf, NK_SURFACE* dst, int flag);
typedef int (*NK_SRF_PRC_BOX)(NK_SURFACE* srf, int span_only, NK_MMBOX* box);
typedef int (*NK_SRF_PRC_FRAME)(NK_SURFACE* srf, double* out);
typedef void (*NK_SRF_PRC_FREE)(NK_PRC** rec);
NK_PRC* nk_bld_prc_srf(NK_SURFACE* srf, int a, int b, int c, NK_PRC* orig, void* user,
                       NK_SRF_PRC_EVAL eval, NK_SRF_PRC_BOX box_fn, NK_SRF_PRC_FREE free_fn);
// Control points from the evaluator at every node's (u, v), then form, box
// and pole flags; stype 0. The pole flags alone from sampled sides.
int nk_srf_prc_upd(NK_SURFACE* srf);
int nk_srf_prc_poles(NK_SURFACE* srf);
// The evaluator and freer of the procedural iso-curves.
int nk_srf_prc_iso_eval(double t, int nd, NK_SPLINE* bs, double** D);
void nk_srf_prc_iso_free(NK_PRC* rec);
// Sampled box of the rectangle [u0, u1] x [v0, v1]; fn writes dim values
// (NULL: surface points). 0, or 1 when the bounds test stops it.
typedef void (*NK_SRF_SAMPLE_FN)(NK_SURFACE* srf, double u, double v, void* ctx, double* out);
int nk_box_sample_srf(NK_SURFACE* srf, double u0, double v0, double u1, double v1, int dim,
                      NK_SRF_SAMPLE_FN fn, void* ctx, double tol, NK_MMBOX* box, int test,
                      const int* lo_on, const int* hi_on, const double* lo, const double* hi);
// Frame record (16 doubles): corner, unit X, Y, Z, lengths along X and Y,
// half thickness along Z, largest sin^2 of the normal's angle to Z (1 when
// some normal leaves it by more than 30 degrees). 0, or 2 degenerate.
int nk_srf_prc_frame(NK_SURFACE* srf, double* out);
// Sampling helpers: adds P to box (first: the box becomes P) and answers
// the largest change of a corner coordinate; the bounds test (1 when a
// coordinate with lo_on (hi_on) lies below lo (above hi)); a pad of d on
// every side.
double nk_box_sample_add(NK_MMBOX* box, const double* P, int dim, int first);
int nk_box_sample_test(const NK_MMBOX* box, int dim, const int* lo_on, const int* hi_on,
                       const double* lo, const double* hi);
void nk_box_pad(NK_MMBOX* box, int dim, double d);

// ===== surface builders and queries, elementary surfaces, topology ==========
// ===== builders, progress ticks, tedge-face records, the box solid =========

// A grid with the u structure (degree, spans, knots with their sharing,
// rat, form) of bsu and the v structure of bsv; control points not set.
// NULL when either spline is NULL.
NK_SURFACE* nk_bld_srf_knots(int dim, NK_SPLINE* bsu, NK_SPLINE* bsv);
// A complete surface from arrays, checked first: *err -1 u degree, -2 u
// spans, -3 u knots, -4 v degree, -5 v spans, -6 v knots (domain not longer
// than 1e-10, decreasing, or a run longer than the degree), -7 dim below 1
// or memory exhausted; NULL with nothing allocated. Knot arrays hold
// n + 2m - 1 values (NULL: clamped 0 .. n); points run row by row (v rows,
// u within a row), dim doubles or dim + 1 with the weight last (NULL: point
// (i, j, 0 ...)); pstride / rstride below 1 mean packed. Given points also
// set the box, poles, forms and planar type, unless a weight is not
// positive (then ratu = ratv = -1, empty box).
NK_SURFACE* nk_bld_srf_arr(int mu, int nu, const double* uknots, int mv, int nv,
                           const double* vknots, int pstride, int rstride, const double* points,
                           int dim, int rational, int* err);

// Side questions (sides 0 v-min, 1 u-max, 2 v-max, 3 u-min). 1 when the
// flags mark the side, or its end knot is clamped and its first two or last
// two control points coincide within the pole tolerance.
int nk_q_srf_side_end_coinc(const NK_SURFACE* srf, int side);
// The pole side on which (u, v) lies, -1 for none; the signed pole code
// (+1 u-min, +2 u-max, -1 v-min, -2 v-max, 0 none).
int nk_srf_uv_pole_side(NK_SURFACE* srf, double u, double v);
int nk_srf_uv_pole(NK_SURFACE* srf, double u, double v);
// 1 when the parameter lies on a knot of the domain within 1e-10.
int nk_srf_q_uknot(double u, NK_SURFACE* srf);
int nk_srf_q_vknot(double v, NK_SURFACE* srf);
// Planarity: P and N at the domain centre, then every control point within
// tol of that plane (never for a procedural surface).
int nk_q_srf_planar(NK_SURFACE* srf, double tol, double* P, double* N);
int nk_q_srf_in_plane(NK_SURFACE* srf, double tol, const double* P, const double* N);
// 1 when the first patch's four corner points have opposite sides of equal
// squared length within 1e-6.
int nk_q_srf_parallelogram(const NK_SURFACE* srf);

// Box of the (mu + 1) x (mv + 1) control points from the current node (into
// box, or a new one).
NK_MMBOX* nk_srf_span_box(NK_SURFACE* srf, NK_MMBOX* box);
// A degree-1 one-span flat patch becomes PLANE (1, result 1) or PLNQUAD
// (21); anything else is left alone (0).
int nk_set_srf_plane(NK_SURFACE* srf);
// Sides whose consecutive points agree within eps collapse onto their
// average: the code of the last side collapsed (1 side 0, 4 side 3, 2 side
// 1, 3 side 2), 0 for none.
int nk_srf_snap_poles(NK_SURFACE* srf, double eps);
// Box of a procedural surface (of its current span with span_only): 0.
int nk_box_srf_prc(NK_SURFACE* srf, int span_only, NK_MMBOX* box);

// Tensor product of two splines: control point (i, j) = fn(data, bsu's
// point i, bsv's point j, out); weights multiplied where rational. NULL
// when either spline is NULL.
typedef int (*NK_SRF_PAIR_FN)(void* data, const double* Pu, const double* Pv, double* out);
NK_SURFACE* nk_srf_from_bs_pair(NK_SPLINE* bsu, NK_SPLINE* bsv, NK_SRF_PAIR_FN fn, void* data);
// Spans of non-zero length in u (v); 0 for NULL.
int nk_srf_nspan_u(const NK_SURFACE* srf);
int nk_srf_nspan_v(const NK_SURFACE* srf);
// Cubic refit of a spline within tol (NULL for tol <= 0).
NK_SPLINE* nk_bs_cub_refit(NK_SPLINE* bs, double tol, int* err);

// Elementary surfaces. Planes and bilinear patches: corners P0 at (0, 0),
// P1 at (|P1 - P0|, 0), P2 at (0, |P2 - P0|); the patch P0 P1 P2 P3
// counter-clockwise (NULL for a bow-tie or missing points).
NK_SURFACE* nk_srf_pln_3pt(const double* P0, const double* P1, const double* P2);
NK_SURFACE* nk_srf_4pt(const double* P0, const double* P1, const double* P2, const double* P3);
NK_SURFACE* nk_srf_4pt_len(const double* P0, const double* P1, const double* P2,
                           const double* P3, double ulen, double vlen);
// Surfaces of revolution of a profile about the axis through P along D.
// flag 1 exchanges u and v (u runs round the axis). tol > 0 refits the
// circle as a cubic. *code 0 ok, 1 circle failed, 2 refit failed.
NK_SURFACE* nk_srf_rev(NK_SPLINE* profile, const double* P, const double* D, int flag,
                       double tol, int* code);
NK_SURFACE* nk_srf_rev_ang(NK_SPLINE* profile, const double* P, const double* D, double a0,
                           double a1, int flag, double tol, int* code);
struct NK_REV_AXIS {
    double P[3];  // a point of the axis
    double D[3];  // its unit direction
};
int nk_srf_rev_pt(void* axis, const double* X, const double* c, double* out);
NK_SURFACE* nk_srf_cone_tol(const double* A, const double* B, double r0, double r1, double tol,
                            int* code);
NK_SURFACE* nk_srf_cone(const double* A, const double* B, double r0, double r1, int* code);
NK_SURFACE* nk_srf_cyl(const double* A, const double* B, double r, int* code);
NK_SURFACE* nk_srf_sphere_tol(const double* C, double R, double tol, int* code);
NK_SURFACE* nk_srf_sphere(const double* C, double R, int* code);
NK_SURFACE* nk_srf_torus_tol(const double* C, double* N, double R, double r, double tol,
                             int* code);
NK_SURFACE* nk_srf_torus(const double* C, double* N, double R, double r, int* code);
NK_SURFACE* nk_srf_tube(const double* A, const double* B, double a, double b, int type,
                        double tol, int* code);

// The default outer loop of a whole surface: four tedges on the sides of
// its domain, counter-clockwise, with 3-D edges when with_edges (revedge 0)
// or without (revedge -1); across a closed seam the second tedge has no
// edge and twins the first. NULL for a NULL surface.
NK_BOUNDARY* nk_bld_bnd_srf(NK_SURFACE* srf, int with_edges);
// Frees through the generic free (the pointer cleared).
int nk_free_face(NK_FACE** face);
int nk_free_bnd(NK_BOUNDARY** bnd);
int nk_free_te(NK_TEDGE** te);
// Frees every member of the ring holding *p, each detached first; *p is
// cleared, and so is an owner's first-member pointer into the ring.
void nk_free_face_ring(NK_FACE** face);
void nk_free_te_ring(NK_TEDGE** te);
// A face's box from its surface's; a loop's 2-D box from its pedges' boxes
// (the loop made the owner of its tedges).
void nk_set_face_box(NK_FACE* face);
void nk_set_bnd_box(NK_BOUNDARY* bnd);
// Gives the i-th tedge of the loop (from te0) the side curve i of srf as
// its own edge (e_tol 0, revedge 0).
void nk_bnd_side_edge(int i, NK_BOUNDARY* bnd, NK_SURFACE* srf);
// The closed box shell with corner P and signed sizes S (outer 1).
NK_SHELL* nk_sh_box_solid(const double* P, const double* S);

// Progress ticks: one report open at a time under an owner id. Without a
// callback (as in this program) begin answers 0 and every poll 1 (go on).
typedef int (*NK_TICK_FN)(int current, int total);  // non-zero: stop
NK_TICK_FN nk_tick_callback(NK_TICK_FN fn);  // installs fn; the old one
int nk_tick_begin(int owner, int total);     // 0, -1 bad total or owner
int nk_tick(int owner);                      // 1 go on, 0 stop
void nk_tick_end(int owner);

// Branch records leaving a surface pole: a NULL-ended chain.
struct NK_XSS_SEG {
    double dir[3];
    double uvA[2], uvB[2];
    double duvA[2], duvB[2];
    double vecA[3];
    double nrmB[3];
    NK_XSS_SEG* next;
    NK_XSS_SEG* prev;
    int32_t cross, kind, degen, order, spare1;
    int32_t side_after, side_before, side_b1, side_b2;
    int32_t posuA, posvA, posuB, posvB;
};
// A zeroed record after prev and before next (NULL when they are not
// neighbours); unlinks and frees one record (1 for NULL, else 0).
NK_XSS_SEG* nk_xss_seg_new(NK_XSS_SEG* prev, NK_XSS_SEG* next);
int nk_xss_seg_free(NK_XSS_SEG** seg);

// Tedge-face intersection records (not kernel classes). Rings are circular;
// a ring of one points to itself.
struct NK_TEFXD;
struct NK_TEFXV {
    NK_TEFXV* next;
    NK_TEFXV* prev;
    NK_FACE* face;      // the face met, borrowed
    double uv[2];       // the point on face's surface
    double vec[3];      // second pole-segment vector, else not set
    int32_t on_own;     // relation to the tedge's own face (11111 unknown)
    int32_t on_twin;    // to the twin's face
    int32_t from;       // side of face before the point
    int32_t to;         // after it
    NK_TEDGE* bte;      // boundary tedge the point lies on, or NULL
    double dist;        // distance to the face
    double bt;          // parameter on bte's edge (1e11 unknown)
};
struct NK_TEFXD {
    NK_TEFXD* next;
    NK_TEFXD* prev;
    NK_XSS_SEG* xseg;   // owned, or NULL
    int32_t kind;
    double P[3];
    double V[3];
    double uv[2];       // on the tedge's own face
    double uvtw[2];     // on the twin's face
    double W[6];
    double t;           // on the tedge's edge
    double tp;          // on its pedge
    double tptw;        // on the twin's pedge
    void* mark;
    NK_TEFXV* hits;     // owned ring
};
struct NK_TEFX {
    NK_TEFX* next;
    NK_TEFX* prev;
    NK_TEDGE* te;       // borrowed
    NK_TEFXD* pts;      // owned ring, by increasing t
};
struct NK_TEFXL {
    NK_TEFX* first;     // owned ring, or NULL
};
NK_TEFXL* nk_bld_tefxl(NK_TEFX* first);
int nk_free_tefxl(NK_TEFXL** list);
NK_TEFX* nk_bld_tefx(NK_TEFX* next, NK_TEDGE* te, NK_TEFXD* pts);
int nk_free_tefx(NK_TEFX** tefx);
// P and uv4 (uv then uvtw) may be NULL: 1e20 in every coordinate.
NK_TEFXD* nk_bld_tefxd(NK_TEFXD* next, int kind, const double* P, const double* uv4, double t,
                       double tp, double tptw, void* mark, NK_TEFXV* hits);
int nk_free_tefxd1(NK_TEFXD** x);
int nk_free_tefxd(NK_TEFXD** first);  // the whole ring; 1 when a free failed
NK_TEFXV* nk_bld_tefxv(NK_TEFXV* next, NK_FACE* face, const double* uv, const int* on,
                       const int* side, NK_TEDGE* bte, double bt);
int nk_free_tefxv(NK_TEFXV** v);

// ===== polynomials and their roots, scalar root finder =======================

// Power-form polynomials: c[0 .. d], p(x) = sum c_i x^i; degree -1 is the
// zero polynomial (no coefficient read or written). Leading zeros are never
// trimmed; only scaling by zero, a zero factor and the derivative of a
// constant give degree -1. out may not alias an input of nk_pow_mul.
void nk_pow_copy(const double* c, int d, double* out, int* dout);
void nk_pow_der(const double* c, int d, double* out, int* dout);
void nk_pow_scale(double s, const double* c, int d, double* out, int* dout);
void nk_pow_add(const double* a, int da, const double* b, int db, double* out, int* d);
void nk_pow_sub(const double* a, int da, const double* b, int db, double* out, int* d);
void nk_pow_mul(const double* a, int da, const double* b, int db, double* out, int* d);
// Coefficients of the dot product (dim coordinates) of two one-span splines
// holding power coefficients (homogeneous rows): mA + mB + 1 of them.
void nk_pow_dot(const NK_SPLINE* A, const NK_SPLINE* B, double* out, int* d, int dim);
// The weight polynomial of such a spline (the constant 1 when not rational).
void nk_pow_wt(const NK_SPLINE* bs, double* out, int* d);
// Taylor coefficients out_k = drv_k / k! for k = 0 .. d.
void nk_pow_from_drv(const double* drv, double* out, int d);
double nk_poly_eval(const double* c, int d, double x);  // Horner, d >= 0
double* nk_poly_der_n(const double* c, int n, double* out);
// out = c / sum |c_i|: 0, or 1 (out untouched) when that sum is below 1e-20.
int nk_poly_norm(const double* c, double* out, int count);
// Real roots of p in [a, b], ascending, into roots (room for d + 1); an end
// counts only when its flag is set. nk_poly_roots: the count, or -1 when p
// vanishes relative to the interval. nk_poly_roots_seq: the same by the
// chain of derivatives (degree at most 32: -1 above, and for p = 0).
double nk_poly_zero(const double* c, int d, double lo, double hi);
int nk_poly_roots(const double* c, int d, double a, int incl_a, double b, int incl_b,
                  double* roots);
int nk_poly_roots_seq(const double* c, int d, double a, int incl_a, double b, int incl_b,
                      double* roots);
int nk_poly_root_near(const double* c, int d, double x);  // root within 1e-10 of x
// Bernstein form over [a, b]: d + 1 coefficients.
double nk_bez_eval(const double* b_coef, double a, double b, int d, double x);
double* nk_bez_diff(const double* c, int n, double* out);  // out_i = c_{i+1} - c_i
int nk_bez_roots(const double* b_coef, int d, double a, int incl_a, double b, int incl_b,
                 double* roots);

// Brent's zero finder on [a, b]: an end where |f| < 2^-52, else the root of
// the bracket (f(a), f(b) of opposite signs) to 2 2^-52 |x| + tol / 2, at
// most 255 steps. f is called as f(x, data).
typedef double (*NK_ZEROIN_FN)(double x, void* data);
double nk_zeroin(double a, double b, double tol, NK_ZEROIN_FN f, void* data);
double nk_zeroin2(double a, double b, double fa, double fb, double tol, NK_ZEROIN_FN f,
                  void* data);

// ===== nearest points on curves ==============================================

// Among the feet of perpendiculars from Q on the curve, the one nearest P:
// 1 found, else 0.
int nk_crv_perp_near(NK_CURVE* crv, const double* Q, const double* P, double* t, int* err);
// The parameters (ascending) of at most max points of a planar curve on
// [t0, t1] whose tangent lines pass through P, their points when points is
// not null, and their count; err is set when the curve is not planar.
void nk_crv_tan_from_pt(NK_CURVE* crv, const double* P, const double* normal, double t0,
                        double t1, int max, double* ts, double* points, int* count, int* err);
// Nearest point on a one-span power-basis spline (t in its own domain);
// the spline is unchanged. 1 found, else 0.
int nk_bs_near_pt01(NK_SPLINE* bs, const double* P, double* t);
// Spline or curve, or a trimmed edge or loop joined into a curve: 0 found;
// -1 NULL t; -2 NULL ob or P; -3 another class; -4 nothing found. *t is
// cleared first.
int nk_ob_near_pt(void* ob, const double* P, double* t);
// (u, v) of the point of a surface or face nearest P: 0; -1 NULL uv; -2
// NULL ob or P; -3 another class; -4 nothing found. uv is cleared first.
int nk_ob_near_uv(void* ob, const double* P, double* uv);
int nk_face_near_uv(NK_FACE* face, const double* P, double* uv);  // 1 found
// Roots in range (the spline's parameter) of (C - P) . C' of a one-span
// power-basis spline (POWER or POWER01), ascending: count, -1 when the
// polynomial vanishes. nk_pow_tan_roots: of the 2-D cross product of C - P
// and C' (points whose tangent passes through P).
int nk_pow_foot_roots(const double* P, NK_SPLINE* bs, const double* range, double* roots);
int nk_pow_tan_roots(const double* P, NK_SPLINE* bs, const double* range, double* roots);

// ===== conic spans, point near a spline, lines and circles ===================

// Analysis of one degree-2 span (the spline's span at its current node):
// the control triangle, its Gram terms and the conic's kind.
struct NK_CONIC_SPAN {
    int32_t type;      // 0 degenerate or not analysed, 2 parabola, 3 circle,
                       // 4 ellipse, 5 hyperbola (the spline ctype codes)
    int32_t dim;
    NK_SPLINE* bs;     // the analysed spline and its node: the record's key
    NK_NODE* node;     // (borrowed)
    double N[3];       // unit plane normal; 2-D: (0, 0, +-1) by the turn
    double P0[4], P1[4], P2[4];  // control points (dim coordinates)
    double A[3], B[3]; // P0 - P1, P2 - P1
    double w0, w1, w2; // weights (rat 1), else 1
    double aa, ab, bb; // A.A, A.B, B.B
    double l;          // aa - 2ab + bb = |P0 - P2|^2
    double l4;         // l + 4ab = |A + B|^2
    double m;          // w0 w2 / (4 w1^2)
    double o;          // 4m - 1
    double gram;       // aa bb - ab^2
    double h;          // ab + l m
    double g;          // gram o
    double t0, t1;     // the span's knots
    double det;        // ab^2 - aa bb
};
// The type of the span at the current node into rec (a degree-1 spline
// answers 1 and leaves rec alone; 0 for NULL, other degrees, failures).
int nk_bs_conic_span(NK_SPLINE* bs, NK_CONIC_SPAN* rec);
int nk_bs_conic_type(NK_SPLINE* bs);
// Centre C, radius r and unit normal N (3 doubles) of a circular span: 1,
// else 0. rec (may be NULL) is reused when it holds this spline and node.
int nk_bs_circ_prop(NK_SPLINE* bs, NK_CONIC_SPAN* rec, double* C, double* r, double* N);

// 1 when P lies within d of the spline, t its parameter there; else 0. The
// current node is kept; *flag is cleared.
int nk_bs_pt_near(NK_SPLINE* bs, const double* P, double* t, double d, int* flag);
// 1 when P lies within sqrt(d2) of the box of the current span's points.
int nk_bs_span_box_near(NK_SPLINE* bs, const double* P, double d2);
// One-span pieces: 1 with t when a candidate's point lies within the
// distance (d2 squared, d plain) of P. near2 tests degree 2 by the conic's
// implicit equation (rec may be NULL); *not_conic 1 for other degrees.
int nk_bez_pt_near(NK_SPLINE* bez, const double* P, double* t, double d2);
int nk_bez_pt_near1(NK_SPLINE* bez, const double* P, double* t, double d);
int nk_bez_pt_near2(NK_SPLINE* bez, NK_CONIC_SPAN* rec, const double* P, double* t, double d,
                    int* not_conic);
// Closest points X1 on P + s u and X2 on Q + t w (u, w unit) and their
// distance: 1 when the lines are parallel, else 0.
int nk_line_line_cp(const double* P, const double* u, const double* Q, const double* w,
                    double* dist, double* X1, double* X2, int dim);
// X = the midpoint of those points: 1 when the lines are not parallel and
// pass within 1e-6, else 0.
int nk_line_line_pt(const double* P, const double* U, const double* Q, const double* V,
                    double* X, int dim);

// ===== damped Newton iteration on curve parameters ===========================

// The caller's record of a Newton search whose variables are parameters on
// splines and on curves. The driver keeps each parameter on its spline or
// curve, moves it at most one span per step (crossing spans, splines and
// the seam of closed ones) and halves steps that do not reduce the
// residual; a residual of at most 1 counts as converged.
struct NK_NEWTON2 {
    double res;             // written by eval
    int32_t error;          // set non-zero by step or eval to abort
    int32_t ns, nc;         // numbers of spline and curve parameters
    NK_SPLINE** bs;         // ns splines (borrowed)
    NK_CURVE** crv;         // nc curves; each one's current spline is in use
    int32_t* bs_closed;     // ns flags, below 1 open
    int32_t* crv_closed;    // nc flags (the curves' forms), below 1 open
    double* tb;             // current spline parameters
    double* tc;             // current curve parameters
    double* pb;             // proposed spline parameters, written by step
    double* pc;             // proposed curve parameters
    void (*step)(NK_NEWTON2* rec);  // fills pb, pc from the current state
    void (*eval)(NK_NEWTON2* rec);  // fills res for tb, tc
    void* data;             // the caller's
    int32_t iters;          // iteration budget
    int32_t conv;           // attempts allowed once the best residual is below 1
};
// 0 when the last residual is at most 1 in magnitude, 1 when larger, -1
// when a function set the error flag.
int nk_newton2_solve(NK_NEWTON2* rec);
// Makes the span holding t current; t beyond the domain becomes its end.
// side: -1 at the span's start (within 1e-10, or below the domain), +1 at
// its end, else 0.
void nk_bs_par_locate(NK_SPLINE* bs, double* t, int* side);
// Parameter i moved toward its proposal by lambda, at most to the next span.
void nk_bs_par_step(NK_NEWTON2* rec, double lambda, int* sides, int i);
void nk_crv_par_step(NK_NEWTON2* rec, double lambda, int* sides, int i);
// The step fraction that keeps every parameter within 0.1 % of a span
// length past its current span.
double nk_newton2_limit(NK_NEWTON2* rec);

// ===== analytic surface descriptions ========================================

// A view of one row (dir 1, along u) or column (dir 2, along v) of a
// surface's control net as a spline: its nodes borrow the snodes' points
// and knot cells (nothing is copied). The box lives in the record.
struct NK_NET_BS {
    NK_SPLINE bs;        // degree, spans, rationality of that direction; no ring
    NK_NODE* nodes;      // the caller's (or a revolution record's) node array
    int32_t count;       // capacity of nodes on input, nodes used after
    NK_MMBOX box;        // 3-D, over lo and hi
    double lo[3], hi[3];
};
enum { NK_NET_MAX = 30 };  // a longer row or column is not described

// Closed-form descriptions, cached on the surface under keys 32 .. 37.
// Every kind begins with srf and code.
struct NK_SRF_PLN {       // PLANE and PLNQUAD (key 32)
    NK_SURFACE* srf;
    int32_t code;         // 1
    int32_t pgram;        // 1 when opposite sides have equal lengths
    double O[3];          // PLANE: the first control point; PLNQUAD: mid-point
    double E1[3], E2[3];  // edge vectors (zero for PLNQUAD)
    double N[3];          // unit normal
    double uu, vv, uv, det;  // Gram terms of E1, E2; det = uv^2 - uu vv
};
struct NK_SRF_CYL {       // key 33
    NK_SURFACE* srf;
    int32_t code;         // 1 circles along v (rulings along u), 2 along u
    int32_t sense;        // +1 normal away from the axis, -1 toward it
    int32_t nspan;        // section spans, 1 .. 4
    double C0[3], C1[3];  // centres of the first and the far section
    double A[3];          // unit axis C0 -> C1
    double r, L;          // radius, axis length
    NK_CONIC_SPAN spans[5];  // of the section through the first control point
};
struct NK_SRF_CNE {       // key 34
    NK_SURFACE* srf;
    int32_t code;         // 3, 1 sections along v; 0, 2 along u (see Part)
    int32_t sense;
    int32_t nspan;
    double C1[3], C2[3];  // centres of the smaller and the larger end
    double A[3];          // unit axis C1 -> C2
    double r1, r2, L;     // r1 < r2
    NK_CONIC_SPAN spans[5];  // of the larger end section
};
struct NK_SRF_SPH {       // key 35
    NK_SURFACE* srf;
    int32_t code;         // 1 u runs around the axis, 2 v does
    int32_t sense;        // +1 normal outward
    int32_t nu, nv;       // spans of the u and v circles
    double C[3], A[3];    // centre, unit axis
    double ref[3];        // unit, toward the meridian of the start
    double Cu[3], Cv[3];  // centres of the analysed u and v circles
    double r, ru, rv;
    NK_CONIC_SPAN uspans[5], vspans[5];
};
struct NK_SRF_TOR {       // key 36
    NK_SURFACE* srf;
    int32_t code;         // 1 u runs around the axis, 2 v does
    int32_t sense;        // +1 normal out of the tube
    int32_t nu, nv;
    double C[3], A[3];    // centre (in the spine's plane), unit axis
    double R, r;          // major and minor radius
    double ref[3];        // unit, toward the first section's tube centre
    double Cu[3], Cv[3];  // centres of the u and v circles through P00
    double ru, rv;
    NK_CONIC_SPAN uspans[5], vspans[5];
};
struct NK_SRF_REV {       // key 37
    NK_SURFACE* srf;
    int32_t code;         // 1 u runs around the axis, 2 v does
    int32_t unset;        // 0
    int32_t nspan;        // spans of the around-axis circle
    double C[3], A[3];    // centre and unit axis (normal) of that circle
    double ref[3];        // unit, toward the profile at the start
    double r;             // radius of that circle
    NK_NET_BS uview, vview;  // the examined row and column; node arrays owned
    NK_CONIC_SPAN spans[5];
};
struct NK_SRF_ANA {
    union {
        struct {
            NK_SURFACE* srf;
            int32_t code;
        } hdr;
        NK_SRF_PLN pln;
        NK_SRF_CYL cyl;
        NK_SRF_CNE cne;
        NK_SRF_SPH sph;
        NK_SRF_TOR tor;
        NK_SRF_REV rev;
    };
};
// The caller's record of nk_srf_ana_bld: the kind (the surface's stype)
// and the description.
struct NK_SRF_ANA_REC {
    int32_t kind;
    NK_SRF_ANA ana;
};
// The kind for the fast paths: stype, or 0 when a described kind (1 .. 6,
// 21) does not pass its tests or the surface is procedural.
int nk_srf_ana_kind(NK_SURFACE* srf);
// The cached description (built and cached on first use), NULL when the
// kind has none or it fails; *err is set to 0.
NK_SRF_ANA* nk_srf_ana_get(NK_SURFACE* srf, int* err);
// Builds into the caller's record without caching: 1, else 0. A revolution
// record built so is freed with nk_srf_ana_rev_free.
int nk_srf_ana_bld(NK_SURFACE* srf, NK_SRF_ANA_REC* rec);
int nk_srf_ana_pln(NK_SURFACE* srf, NK_SRF_ANA* rec);
int nk_srf_ana_cyl(NK_SURFACE* srf, NK_SRF_ANA* rec);
int nk_srf_ana_cne(NK_SURFACE* srf, NK_SRF_ANA* rec);
int nk_srf_ana_sph(NK_SURFACE* srf, NK_SRF_ANA* rec);
int nk_srf_ana_tor(NK_SURFACE* srf, NK_SRF_ANA* rec);
int nk_srf_ana_rev(NK_SURFACE* srf, NK_SRF_ANA* rec);
// Lays view over the row (dir 1) or column (dir 2) holding snode, into
// view->nodes of view->count capacity; the view's box, NULL when the line
// does not fit or is not a whole row (column).
NK_MMBOX* nk_srf_net_bs(NK_SURFACE* srf, NK_SNODE* snode, int dir, NK_NET_BS* view);
// Conic analysis of each non-empty span into recs (room for five): the
// count when 1 .. 4, else 0. The current node returns to node0.
int nk_bs_conic_spans(NK_SPLINE* bs, NK_CONIC_SPAN* recs);
// Snodes of the row (dir 1) or column (dir 2) of the current snode.
int nk_srf_net_count(NK_SURFACE* srf, int dir);
double nk_v_max_dif(const double* lo, const double* hi, int n);


// ===== point on a surface ===================================================

// PLANE: 1 when P lies on the patch within tol, (u, v) written once
// projected; 0 also when the kind is not 1 or has no description.
int nk_pt_on_pln(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err);
// PLNQUAD (the current patch of a multi-span surface): 0 not on, 1 on,
// 2 .. 5 on at a collapsed corner (A = B, B = C, C = D, D = A). P is not
// changed; a point off the plane is projected onto it first.
unsigned nk_pt_on_plnquad(NK_SURFACE* srf, const double* P, double* u, double* v, double tol);
// Point on a surface within tol, (u, v) its parameters: by the surface's
// analytic kind where it has one, else by the patch search. Non-zero when
// on. nk_pt_on_srf_snap: the general case refines the caller's (u, v) by
// Newton and moves P onto the surface when it is within tol.
int nk_pt_on_srf(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err);
int nk_pt_on_srf_snap(NK_SURFACE* srf, double* P, double* u, double* v, double tol, int* err);
int nk_pt_on_cyl(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err);
int nk_pt_on_cne(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err);
int nk_pt_on_sph(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err);
int nk_pt_on_tor(NK_SURFACE* srf, const double* P, double* u, double* v, double tol, int* err);
// On a caller's revolution record, rebuilt when it describes another
// surface (free its views with nk_srf_ana_rev_free).
int nk_pt_on_rev(NK_SURFACE* srf, const double* P, double* u, double* v, NK_SRF_ANA_REC* rec,
                 double tol, int* err);
// X on the first of n conic spans that accepts it (on the conic within tol,
// inside its control triangle): 1 with t, else 0.
int nk_conic_spans_pt(const NK_CONIC_SPAN* recs, int n, const double* X, double* t, double tol);
int nk_conic_span_pt(const NK_CONIC_SPAN* rec, const double* X, double* t, double tol);
// The span parameter of X near an end of a conic span: end 0 from P0, 1
// from P2. 0 answered (*t), 1 X at the end point, 2 and 3 no answer.
int nk_conic_end_solve(const NK_CONIC_SPAN* rec, int end, const double* X, double* t);
// De Casteljau of a quadratic at tau: the first level into ab and bc, the
// point into P (n doubles each).
void nk_bez2_blossom(const double* a, const double* b, const double* c, double tau, double* ab,
                     double* bc, double* P, int n);

// ===== surface-point records, foot points, point inversion on surfaces ======

// A surface with the caller's buffers for one point on it; owns nothing.
struct NK_SRFD {
    NK_SURFACE* srf;
    double* uv;         // (u, v)
    double* P;          // position
    double* Su;
    double* Sv;
    double* N;          // unit normal
    NK_DRV_NODE* grid;  // first-order grid over P, Su, Sv, or NULL
    NK_MMBOX* box;      // 2-D parameter box steps are clamped to; NULL: domain
};
// Fills rec; a grid (links already set) gets P, Su and Sv as its cells.
void nk_srfd_bind(NK_SURFACE* srf, double* uv, double* P, double* Su, double* Sv, double* N,
                  NK_DRV_NODE* grid, NK_MMBOX* box, NK_SRFD* rec);
// uv += duv, periodic directions brought back by whole periods, then
// clamped to the box (or the domain widened by 1e-10).
void nk_uv_step_wrap(double* uv, const double* duv, const NK_MMBOX* box, NK_SURFACE* srf);
// Newton iteration for the foot of P on the bound surface (at most 17
// steps): the number of steps on convergence, else 0. tol > 0 stops within
// max(tol, 1e-6); tol <= 0 works to min(|tol|, 1e-6) and goes on while the
// steps still shrink fast. On success rec's P, Su, Sv hold the foot and Q
// the projection of P onto its tangent plane.
int nk_srfd_foot(const double* P, NK_SRFD* rec, double* Q, double tol);

// Foot of P on the surface by Newton from (u, v) inside the domain: 1 when
// it converged, with (u, v) and the surface point S; else 0.
int nk_srf_pt_newton(NK_SURFACE* srf, const double* P, double* u, double* v, double* S,
                     double tol);
// Per-patch search of nk_srf_span_search: st in [0, 1]^2 and the squared
// distance; 1 when it answered.
typedef int (*NK_PATCH_FN)(NK_SURFACE* patch, void* data, const double* P, double* st,
                           double* d2);
// Patches visited by box distance, each searched by fn: 1 when one
// answered, with uv and *d2 the best (*d2 on entry a squared bound, -2
// none). The best patch's snode is left current.
int nk_srf_span_search(NK_SURFACE* srf, NK_PATCH_FN fn, void* data, const double* P, double* uv,
                       double* d2, int* err);
int nk_bez_pt_patch(NK_SURFACE* patch, void* data, const double* P, double* st, double* d2);
// Best nearest point of P over nu iso-curves u = i / (nu - 1) and nv at
// fixed v of a one-patch power-basis surface on [0, 1]^2.
void nk_bez_iso_sample(NK_SURFACE* patch, const double* P, int nu, int nv, double* st,
                       double* d2);
// Alternating projection on iso-curves from st: 1 when the move fell to
// tol / 2 within iters steps.
int nk_bez_pt_alt(NK_SURFACE* patch, const double* P, double tol, int iters, double* st,
                  double* d2);
// Signed distance (P - S).N from the foot S found from (u, v); *err 1
// Newton failed, 2 no normal (both answer 0), 3 a normal of the pole
// fallback.
double nk_srf_pt_ndist(NK_SURFACE* srf, const double* P, double* S, double* u, double* v,
                       double tol, int* err);

// ===== polygon meshes: the mesh and its elements, refinement, tessellation ==

struct NK_MESHVERTEX;
struct NK_MESHEDGE;
struct NK_MESHFACE;

// A triangle mesh with full adjacency (class 15). Each element class has a
// circular ring; new elements go at the end, just before the head.
struct NK_MESH {
    int32_t rec;
    void* id;
    NK_MESHVERTEX* mv0;  // head of the vertex ring, owned, NULL when none
    NK_MESHEDGE* me0;    // head of the edge ring, owned
    NK_MESHFACE* mf0;    // head of the face ring, owned
    NK_MMBOX* box;       // 3-D, owned; NULL until asked for, invalid when stale
};

// A mesh vertex (class 16). A vertex of type 1 or 2 is the longer record
// NK_MESHVERTEX_OB, which also names the object it lies on.
struct NK_MESHVERTEX {
    int32_t rec;
    void* id;
    NK_MESHVERTEX* next;  // the mesh's vertex ring
    NK_MESHVERTEX* prev;
    uint32_t label;       // 1-based number after nk_mesh_label, 0 unnumbered
    uint32_t edgecnt : 16;  // entries used in edge
    uint32_t type : 2;      // 0 plain, 1 on a curve-like, 2 on a surface-like object
    uint32_t singular : 3;  // collapsed side at the vertex: 0 none, 1 bottom .. 4 left
    uint32_t on_seam : 2;   // 0 no, 1 possible double point, 2 resolved
    uint32_t flag : 1;      // coordinates set after the vertex was placed on its object
    uint32_t : 8;
    NK_MESHEDGE** edge;   // owned array of round_up(edgecnt, 8) entries, or NULL;
                          // a loop edge is listed twice
    double coord[3];
};
struct NK_MESHVERTEX_OB {
    NK_MESHVERTEX v;
    void* object;         // borrowed
    double param[2];      // (u, v) on a surface; t, then t on a trimmed edge's pedge
};

// A mesh edge (class 17): the segment from vertex[0] to vertex[1] on [0, 1].
struct NK_MESHEDGE {
    int32_t rec;
    void* id;
    NK_MESHEDGE* next;    // the mesh's edge ring
    NK_MESHEDGE* prev;
    int32_t label;
    uint32_t facecnt : 16;  // entries used in face
    uint32_t radial : 1;    // faces in radial order
    uint32_t on_tedge : 1;  // runs along a trimmed edge of a face
    uint32_t spare : 1;     // carried over to a split's new half
    uint32_t at_end0 : 2;   // vertex[0] at the start (1) or end (2) of its curve's domain
    uint32_t at_end1 : 2;   // the same for vertex[1]
    uint32_t tangent0 : 1;  // tangent[0] valid
    uint32_t tangent1 : 1;  // tangent[1] valid
    uint32_t flag : 1;      // refinement: still to be tested
    uint32_t : 6;
    NK_MESHVERTEX* vertex[2];  // borrowed
    NK_MESHFACE** face;   // owned array of round_up(facecnt, 2) entries, or NULL
    double tangent[2][3]; // derivative at vertex[0] towards vertex[1], at vertex[1] back
};

// A triangular mesh face (class 18): runs along edge i backwards when its
// reverse bit i is set. Its corners are handed out as Z (start of edge[2]),
// X (start of edge[0]) and Y (end of edge[0]).
struct NK_MESHFACE {
    int32_t rec;
    void* id;
    NK_MESHFACE* next;    // the mesh's face ring
    NK_MESHFACE* prev;
    int32_t label;
    uint32_t reverse0 : 1;
    uint32_t reverse1 : 1;
    uint32_t reverse2 : 1;
    uint32_t flag : 1;
    uint32_t : 28;
    NK_MESHEDGE* edge[3]; // borrowed
};

// Mesh helpers: 0, or -1 for a NULL argument. A label of 0 keeps the
// element's own.
int nk_mesh_add_vertex(NK_MESHVERTEX* v, int label, NK_MESH* mesh);
int nk_mesh_add_edge(NK_MESHEDGE* e, int label, NK_MESH* mesh);
int nk_mesh_add_face(NK_MESHFACE* f, int label, NK_MESH* mesh);
// Elements of ring i (0 vertices, 1 edges, 2 faces; 3 gives 0); -1 for other i.
int nk_mesh_count(NK_MESH* mesh, int i);
// Numbers the rings that sel selects ('v', 'e', 'f'; NULL "vefr") 1, 2 ...:
// 0; 1 a letter repeated; 2 another character (the last offence wins); -1.
int nk_mesh_label(NK_MESH* mesh, const char* sel);
// n rounded up to a multiple of m.
int nk_round_up(int n, int m);

// Vertices. nk_mv_new* answer NULL when memory runs out or the object
// cannot be evaluated there.
void nk_mv_init(NK_MESHVERTEX* v);
NK_MESHVERTEX* nk_mv_new(const double* P);
NK_MESHVERTEX* nk_mv_new_crv(void* crv, double t);
NK_MESHVERTEX* nk_mv_new_srf(void* srf, double u, double v);
int nk_mv_get_pt(NK_MESHVERTEX* v, double* P);
int nk_mv_set_pt(const double* P, NK_MESHVERTEX* v);  // sets flag on an on-object vertex
int nk_mv_get_ob(NK_MESHVERTEX* v, void** ob, double* par);
int nk_mv_set_ob(void* ob, const double* par, NK_MESHVERTEX* v);
// Replaces e by g in v's edge array, searching from the last entry; -1 when absent.
int nk_mv_replace_edge(NK_MESHVERTEX* v, NK_MESHEDGE* e, NK_MESHEDGE* g);

// Edges.
NK_MESHEDGE* nk_me_new(NK_MESHVERTEX* from, NK_MESHVERTEX* to);
NK_MESHEDGE* nk_me_find(NK_MESHVERTEX* va, NK_MESHVERTEX* vb);
int nk_me_pts(NK_MESHEDGE* e, double* P0, double* P1);
int nk_me_verts(NK_MESHEDGE* e, NK_MESHVERTEX** start, NK_MESHVERTEX** end);
int nk_me_obs(NK_MESHEDGE* e, void** ob0, double* par0, void** ob1, double* par1);
void nk_pole_param(int s, double* par, const double* src);
int nk_me_tangents(NK_MESHEDGE* e, double* T0, double* T1);
// The point halfway along the geometry under e: 0 chord midpoint, 1 on the
// curve *ob at par[0], 2 on the surface-like *ob at par; -1 failure.
int nk_me_midpt(NK_MESHEDGE* e, double* M, void** ob, double* par);
// Replaces f by g in e's face array, searching from the last entry; -1 when absent.
int nk_me_replace_face(NK_MESHEDGE* e, NK_MESHFACE* f, NK_MESHFACE* g);

// Faces.
int nk_mf_verts(NK_MESHFACE* f, NK_MESHVERTEX** z, NK_MESHVERTEX** x, NK_MESHVERTEX** y);
int nk_mf_pts(NK_MESHFACE* f, double* Pz, double* Px, double* Py);
int nk_mf_labels(NK_MESHFACE* f, int* lz, int* lx, int* ly);
int nk_get_meshface_normal(NK_MESHFACE* f, double* NZ, double* NX, double* NY);
NK_MESHFACE* nk_mf_new(NK_MESHEDGE* e0, int r0, NK_MESHEDGE* e1, int r1, NK_MESHEDGE* e2,
                       int r2);
int nk_mf_reverse(NK_MESHFACE* f);
// The surface under a face and its corners' (u, v): 0; -1 .. -8 as the
// corners fail (-7 corners on different objects).
int qzr_get_meshface_uv(NK_MESHFACE* f, NK_SURFACE** srf, int* flip, double* uvz,
                        double* uvx, double* uvy);
// 0 counter-clockwise on its surface, 1 reversed, 2 degenerate, 3 reversed
// and thin; a failure of qzr_get_meshface_uv as it is.
int nk_mf_uv_orient(NK_MESHFACE* f);

// Refinement against the sag A, the relative sag B and the edge length C
// (each active when > 0): 0 done, 1 stopped at the depth or face limit or
// at the start of a level, -1 cancelled mid-level (mesh emptied) or failed.
int nk_refine_mesh(NK_MESH* mesh, double A, double B, double C, int depth, int maxfaces);
// Edge tangents from the surfaces and trimmed edges under the vertices:
// 0, 1 when some could not be had, -1 for a NULL or empty mesh.
int nk_mesh_tangents(NK_MESH* mesh);
// Moves every on-object vertex to its parameters (u, v, 0) or (t, 0, 0); 0.
int nk_mesh_to_param(NK_MESH* mesh);
int nk_mv_to_srf(NK_MESHVERTEX* v);
int nk_mv_tedge_tangents(NK_MESHVERTEX* v, NK_TEDGE* te, double t);
// Splits and retriangulation, used by the refinement (limits of the running
// refinement apply to nk_me_split).
int nk_mf_retriangulate(NK_MESHFACE* f);
int nk_mf_rotate_split(NK_MESHFACE* f);

// Tessellation: 0 with the new mesh in *mesh, -1 failure, -2 a class that
// cannot be tessellated, -3 mesh NULL, -4 ob NULL.
int nk_mesh_of(void* ob, NK_MESH** mesh);
int nk_mesh_of_crv(void* crv, NK_MESH** mesh);  // 0, minus the failed steps, or -1
NK_MESH* nk_mesh_of_list(NK_LIST* list);
NK_MESH* nk_mesh_of_srf(NK_SURFACE* srf);
NK_MESH* nk_mesh_of_face(NK_FACE* face);
NK_MESH* nk_mesh_of_shell(NK_SHELL* shell);
NK_MESH* nk_mesh_of_part(NK_PART* part);
NK_MESH* nk_mesh_of_asm(NK_ASSEMBLY* assembly);
// The parameter on te's pedge matching t of its 3-D edge (and on the
// twin's pedge); 0 or -1.
int nk_te_pedge_t(NK_TEDGE* te, double t, double* tp, double* tq);

// ===== shells and faces from other topology ==================================

// A new shell (no ring neighbours, no owner) holding the ring of faces from
// face0, its box from the faces and its outer flag computed. NULL for NULL.
NK_SHELL* nk_faces_to_sh(NK_FACE* face0);
// Reverses a shell: every face's flipnorm toggled, outer negated. Nothing
// for NULL or a shell without faces.
void nk_sh_flip(NK_SHELL* sh);
// A new face on srf itself (flipnorm 0, ftype 0) bounded by its parameter
// rectangle with 3-D side edges; an unclamped direction is clamped to its
// domain first (form 2 becomes 1). NULL for NULL or when the loop fails.
NK_FACE* nk_srf_to_face(NK_SURFACE* srf);
// A new shell of *srf split along its creases; *srf is taken (cleared). NULL
// with *srf untouched when it is not a surface.
NK_SHELL* nk_srf_to_sh(NK_SURFACE** srf);

// ---- curve-curve intersection within a tolerance ----------------------------
void nk_free_xcc_header(NK_XCC_HEADER** xcc);  // the header and its ring; clears it
void nk_del_ccxd(NK_CCXD** ccxd);              // unlinks and frees one record
// The sorted ring of intersections of the header's curves within eps (raised
// to 1e-6). err 1 a curve with unconnected pieces, 4 dimensions differ, 2 the
// closed-form worker failed, 3 the subdivision failed.
void nk_xcc_eps(NK_XCC_HEADER* xcc, int* err);
// Knot, tangent and least-distance flags of every record; err 1 for a zero
// tangent.
void nk_xcc_classify(NK_XCC_HEADER* xcc, int* err);
// -1 a before b, 1 after, 0 the same intersection (parameters within
// 1e-10); may set a->s to b->s.
int nk_ccxd_cmp(NK_CCXD* a, const NK_CCXD* b);
// Inserts *ccxd at its sorted place from *cursor, or merges it into an
// equal record and frees it (clearing *ccxd); *cursor follows.
void nk_ccxd_insert(NK_XCC_HEADER* xcc, NK_CCXD** cursor, NK_CCXD** ccxd);
// Moves every record of *ring into the header's ring with merging.
void nk_xcc_move(NK_XCC_HEADER* xcc, NK_CCXD** ring);
// Closed forms when a current spline is a line or a circle: 1 handled
// (records added), 0 not; err 1 when a step failed.
int nk_xcc_eps2(NK_XCC_HEADER* xcc, int* err);
// Segment a against segment b (swap 1: a is the header's curve B); 1, or 0
// with err 1.
int nk_xcc_line_line(NK_XCC_HEADER* xcc, NK_SPLINE* a, NK_SPLINE* b, int swap, int* err);

// ---- curve-surface intersection records --------------------------------------
void nk_free_xcs_header(NK_XCS_HEADER** x);  // the header and its ring; clears it
void nk_free_csxd(NK_CSXD** ring);           // every record; clears the pointer
void nk_del_csxd(NK_CSXD** csxd);            // unlinks and frees one record
// A fully flagged record (ring of one, from and to -2) for the point at t
// of the one-span bez and the surface point at (u, v); NULL outside the
// span or the domain. *err 1 when the surface has no signed distance.
NK_CSXD* nk_csxd_make(double t, double u, double v, NK_SPLINE* bez, NK_SURFACE* srf, int* err);
// Provisional side codes converted; domain-edge sides of tangential records.
void nk_xcs_gen_sides(NK_XCS_HEADER* x);
// Removes duplicates and overlap interiors; repairs sides at a seam.
void nk_xcs_clean(NK_XCS_HEADER* x);
// Removes the records strictly inside an overlap (within on both sides,
// after one that leaves within).
void nk_xcs_ovl_inner(NK_XCS_HEADER* x);
// Signed distance of P from a plane, cylinder, cone, sphere or torus (by
// its analytic description); *err 1 for other surfaces.
double nk_srf_ana_sdist(const double* P, NK_SURFACE* srf, int* err);

// ---- intersection utilities -------------------------------------------------
// Angles t in [0, 2 pi], ascending, where a(cos t)^2 = sin^2 t b(cos t)^2
// (a, b power form of degrees na, nb); angles needs room for two per root
// (2 max(na, nb + 1) + 2 in all). The count, -1 when the polynomial vanishes.
int nk_trig_poly_roots(const double* a, int na, const double* b, int nb, double* angles);
// 1 when pts[n] lies farther than 1e-6 from each of pts[0 .. n-1].
int nk_q_pt_unique(const double* pts, int n);
// Appends the new curve points of the header's records (while *count < cap),
// then frees its ring.
void nk_xcs_collect_pts(NK_XCS_HEADER* xcs, double* pts, int* count, int cap);
// Distance from P to the line through Q with unit direction D (n <= 3).
double nk_pt_line_dist(const double* P, const double* Q, const double* D, int n);
// Seed points of two surfaces from their iso-curves against each other
// (at most cap points); 0 on err.
int nk_x_srf_isocrvs(NK_SURFACE* srfA, NK_SURFACE* srfB, double* pts, int cap, int* err);
// 1 the surfaces coincide, -1 they agree to second order at the points, 0
// otherwise and on err.
int nk_srf_coinc_at(const double* uvA, NK_SURFACE* srfA, const double* uvB, NK_SURFACE* srfB,
                    double tol, int* err);
int nk_srf_contact2(const double* uvA, NK_SURFACE* srfA, const double* uvB, NK_SURFACE* srfB,
                    int* err);

// ---- curve-surface intersection and ray hits on surfaces --------------------
struct NK_SPANBOX;  // node of a span-box tree (below)
// Frees a tree root (nothing for NULL, a node with a parent or one kept);
// returns the node when it was not freed.
NK_SPANBOX* nk_free_sbx(NK_SPANBOX* node);
// Fills the header's ring with the places where the curve comes within eps
// of the surface. err 0; 1 the closed-form path failed, 2 the general path.
// Given tree addresses receive the trees the general path used. 1 when the
// worker ran, 0 when the boxes are apart.
int nk_x_cs_eps(NK_XCS_HEADER* xcs, int* err);
int nk_x_cs_eps_bx(NK_XCS_HEADER* xcs, int* err, NK_SPANBOX** ctree, NK_SPANBOX** stree);
// The ray P + t D (t >= 0; every t for full_line) against the surface within
// tol; *hits the caller's ring of records (NULL for none). *line is reused
// when given, else made (the caller frees it after its last ray).
int nk_srf_ray_x(const double* P, const double* D, NK_SURFACE* srf, int full_line, double tol,
                 NK_SPANBOX** stree, NK_CURVE** line, NK_CSXD** hits);
// A hit context for one surface: 0, -1 on failure (*ctx NULL).
// It keeps the span patches its rays reach: the surface stays unchanged
// while it lives.
int nk_srf_ray_new(NK_SURFACE* srf, void** ctx);
int nk_srf_ray_free(void** ctx);  // frees it with its cached data; clears it
// 1 when the line P + t D meets the surface (t >= 0 unless back): the
// nearest such hit's t, (u, v) and point Q (any output may be NULL); else 0.
int nk_srf_ray_hit(const double* P, const double* D, int back, void* ctx, double* t, double* uv,
                   double* Q);
// Closed forms of one Bezier span against an analytic surface. Roots are
// span parameters (ascending); a count of -1 means the polynomial vanishes.
// Each root array needs room for nk_bez_roots_cap(degree) entries. The
// *_roots builders answer 0, or 1 when the span's degree is beyond 32.
int nk_bez_roots_cap(int m);
int nk_bez_pln_roots(NK_SPLINE* bez, const double* O, const double* N, double* roots, int* nc,
                     double* xroots, int* nx);
int nk_bez_cyl_roots(NK_SPLINE* bez, const double* A, const double* D, double r, double* roots,
                     int* nc, double* xroots, int* nx);
int nk_bez_cone_roots(NK_SPLINE* bez, const double* B, const double* D, double r, double L,
                      double* roots, int* nc, double* xroots, int* nx);
// Against a sphere (a circle in 2-D); radius 0 gives the exact hits of Q
// (crossing roots) and the stationary points of the distance to Q.
int nk_bez_sph_roots(NK_SPLINE* bez, const double* Q, double r, double* roots, int* nc,
                     double* xroots, int* nx);
int nk_bez_tor_roots(NK_SPLINE* bez, const double* Q, const double* D, double R, double r,
                     double* roots, int* nc, double* xroots, int* nx);
// Drops an end root (0 or 1) that the polynomial p does not really have, then
// maps the roots from [0, 1] to the span's knot interval.
void nk_bez_roots_map(NK_SPLINE* bez, const double* p, int d, double a, double b, double* roots,
                      int* n);
void nk_bez_par_map(NK_SPLINE* bez, double* t, int n);
// Per kind: roots and their records in hdr's ring; *err 0, 1 no analytic
// description, 2 a record failed, 3 the span's degree is beyond 32.
int nk_xcs_bez_pln(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                   int* nx, int* err);
int nk_xcs_bez_cyl(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                   int* nx, int* err);
int nk_xcs_bez_cone(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                    int* nx, int* err);
int nk_xcs_bez_sph(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                   int* nx, int* err);
int nk_xcs_bez_tor(NK_SPLINE* bez, NK_XCS_HEADER* hdr, double* roots, int* nc, double* xroots,
                   int* nx, int* err);
int nk_xcs_add_roots(NK_SPLINE* bez, NK_XCS_HEADER* hdr, int nc, const double* roots, int nx,
                     const double* xroots);
int nk_xcs_bez_ends(NK_SPLINE* bez, NK_XCS_HEADER* hdr, int* err);
int nk_xcs_knot_lines(NK_SPLINE* bez, NK_XCS_HEADER* hdr, int* flag);
int nk_xcs_ana_sides(NK_CSXD* ring, double eps, NK_SPLINE* bez, NK_SURFACE* srf,
                     const double* roots, int nc, const double* xroots, int nx);
int nk_xcs_bez_ana(NK_SPLINE* bez, NK_XCS_HEADER* xcs, int* flag);
int nk_xcs_bs_ana(NK_SPLINE* bs, NK_XCS_HEADER* xcs, int* flag);
// The subdivision path for other surfaces (err 2 on failure).
void nk_xcs_trees(NK_XCS_HEADER* xcs, NK_SPANBOX** ctree, NK_SPANBOX** stree, int keep_c,
                  int keep_s, int* err);
// Inserts rec into the header's ring in ascending t: 1, or 0 when it was
// folded into a record at its parameter (the caller frees rec).
int nk_xcs_add(NK_CSXD* rec, NK_XCS_HEADER* xcs);
// Moves every record of *ring into the header, freeing folded ones.
void nk_xcs_ring_add(NK_XCS_HEADER* xcs, NK_CSXD** ring);
// from -2 at the curve's start, to -2 at its end.
void nk_xcs_mark_ends(NK_XCS_HEADER* xcs);
// A parameter point on a pole side moved to the middle of that side: 1.
int nk_xcs_pole_uv(NK_SURFACE* srf, double* uv);
// Removes records inside an overlap and merges near pairs bounding a tiny
// piece, with the span's and the patch's ranges.
void nk_csx_ring_clean(NK_SPLINE* span, NK_SURFACE* patch, NK_CSXD** ring, double eps);

struct NK_XSS_PATCH;
// ---- curve span against surface patch ----------------------------------------
// Work record of one span-patch pair: the caller sets tol, ply (the span's
// forms) and patch (the patch cache); ring receives the records sorted by t.
struct NK_CSX_WORK {
    double tol;
    NK_PLY_DAT* ply;
    NK_XSS_PATCH* patch;
    NK_CSXD* ring;
};
struct NK_XSS_PSRES;
// All intersections of the span with the patch within rec->tol.
void nk_csx_leaf_solve(NK_CSX_WORK* rec, int* err);
// The same with the side rings (curve A the span, B the side) and the end
// projections given; analytic asks for the closed forms of the patch's kind
// (the subdivision serves every kind here).
void nk_csx_solve(NK_CSX_WORK* rec, NK_XSS_PSRES* start, NK_XSS_PSRES* end, NK_CCXD* side0,
                  NK_CCXD* side1, NK_CCXD* side2, NK_CCXD* side3, int analytic, int* err);
// 0 when the straight span misses the convex hull of the control points
// (pts, n of them, 3-D) by more than tol; 1 otherwise.
int nk_csx_line_sep(NK_SPLINE* span, const double* pts, int n, double tol);
// Inserts r into rec's ring by t: 1, or 0 when it was folded into a record
// at the same (t, u, v) (the caller frees r).
int nk_csx_ring_put(NK_CSXD* r, NK_CSX_WORK* rec);
// One pair of single spans of the curve-surface tree search.
void nk_xcs_tree_pair(NK_SPANBOX* cnode, NK_SPANBOX* snode, int keep_c, int keep_s,
                      NK_XCS_HEADER* xcs, int* err);
void nk_xcs_leaf_pair(NK_SPANBOX* cnode, NK_SPANBOX* snode, NK_SURFACE* srf, NK_CSX_WORK* rec,
                      int* err);

// ---- curve-curve closed forms for lines and circles --------------------------
// Nearest points of P on a Bezier span: the nearer end always; an interior
// point when found.
struct NK_BEZ_NEAR {
    double te, Pe[3], de;  // the nearer end: parameter, point, distance
    int32_t found;         // 1 when an interior point was found
    double t, P[3], d;
};
int nk_bez_near_pt(const double* P, NK_SPLINE* bez, NK_BEZ_NEAR* rec);
// Span parameters where the span meets the line P + sD (or the circle)
// or its distance is stationary: the count, -1 when the span lies on it.
// roots needs room for nk_bez_roots_cap(degree) entries.
int nk_bez_line_roots(NK_SPLINE* bez, const double* P, const double* D, double* roots);
int nk_bez_circ_roots(NK_SPLINE* bez, const double* C, const double* N, double R, double* roots);
// A Bezier span against a segment (err 1 dimensions differ, 2 a step
// failed) and against one circular arc span (err 1, 2 the general
// intersection failed, 3 classification); swap 1 when the span is the
// header's curve B.
int nk_xcc_bez_line(NK_XCC_HEADER* xcc, NK_SPLINE* span, NK_SPLINE* line, int swap, int* err);
int nk_xcc_bez_arc(NK_XCC_HEADER* xcc, NK_SPLINE* span, NK_SPLINE* arc, int swap, int* err);
// 0 when the segment P0-P1 lies eps or farther from the arc span's
// bounding rectangle, else 1.
int nk_xcc_arc_line_near(NK_SPLINE* arc, const double* P0, const double* P1, double eps);
// Refines *t toward a stationary point of the distance to the circle.
void nk_bez_tor_newton(double* t, NK_SPLINE* bez, const double* Q, double R, const double* D,
                       double tol, int maxit);

// ---- span-box trees ----------------------------------------------------------
struct NK_SPANBOX {
    void* span;          // NK_CBX_SPAN of a curve, NK_SBX_SPAN of a surface
    NK_MMBOX* box;
    NK_SPANBOX* parent;
    NK_SPANBOX* child0;
    NK_SPANBOX* child1;
    int32_t keep;
};
struct NK_CBX_SPAN {
    NK_SPLINE* bs;
    NK_NODE* node;       // NULL when the range counts whole splines
    int32_t count;
    int32_t index;       // 1-based position of bs in the curve's ring
};
struct NK_SBX_SPAN {
    NK_SNODE* node;      // lower-left node of the first span
    int32_t nu, nv;      // non-zero spans in u and v
    NK_XSS_PATCH* patch; // a single span's patch cache, made on its first pair, freed with the node
    int32_t npatch;      // on a root: the patches its leaves keep
};
struct NK_CBX_PAIR {
    NK_CBX_PAIR* next;
    NK_SPANBOX* a;
    NK_SPANBOX* b;
};
NK_SPANBOX* nk_bld_cbx(NK_CURVE* crv);
int nk_cbx_split(NK_SPANBOX* node, int* n, NK_SPANBOX** out, int dim);
NK_SPANBOX* nk_free_cbx(NK_SPANBOX* node, int dim);
void nk_cbx_pair_push(NK_SPANBOX* a, NK_SPANBOX* b, NK_CBX_PAIR** top);
int nk_cbx_pair_pop(NK_SPANBOX** a, NK_SPANBOX** b, NK_CBX_PAIR** top);
NK_SPANBOX* nk_bld_sbx(NK_SURFACE* srf);
int nk_sbx_split(NK_SURFACE* srf, NK_SPANBOX* node, int* n, NK_SPANBOX** out);
// A pair of curve spans for nk_x_span_span.
struct NK_SPAN_PAIR {
    double eps;
    NK_PLY_DAT* pdA;
    NK_PLY_DAT* pdB;
    NK_CCXD* ccxd0;      // the results, s on A and t on B
};
int nk_x_span_span(NK_SPAN_PAIR* pair, int* err);
// 1 when bsB runs along the whole of bsA within eps in the same direction,
// -1 in the opposite one, 0 otherwise; *dev the largest deviation seen.
int nk_bs_coinc(NK_SPLINE* bsA, NK_SPLINE* bsB, double eps, int* err);
int nk_bs_coinc_dev(NK_SPLINE* bsA, NK_SPLINE* bsB, double eps, double* dev, int* err);

// 1 when the parallelograms P + x a + y b (x in [0, la], y in [0, lb]; unit
// edges, unit normal N) and Q + x c + y d (normal M) come within tol.
int nk_pgram_near(const double* P, const double* a, const double* b, double la, double lb,
                  const double* N, const double* Q, const double* c, const double* d, double lc,
                  double ld, const double* M, double tol);

// ===== conic helpers, cubic interpolation and approximation, fitting ========

// Conic and arc helpers (nk_conic_util). Points of 2 or 3 doubles as named.
// 1 with P1 = P0 + a T0 when the lines P0 + a T0 and P2 - b T2 meet (least
// squares) with a, b > 1e-5; else 0 with P1 the midpoint of P0 and P2.
int nk_tan_lines_meet(const double* P0, const double* T0, const double* P2, const double* T2,
                      double* P1, int dim);
// Closest points C0 = P0 + a T0, C2 = P2 - b T2 of a 3-D arc's tangent
// lines: 2 skew, 1 meeting, 0 (both the chord's midpoint) when parallel,
// ill-conditioned, a or b not above 1e-5, or a / (a + b) outside (0.1, 0.9).
int nk_conic_tan_3d(const double* P0, const double* T0, const double* P2, const double* T2,
                    double* C0, double* C2);
// Shoulder control point P1 and middle weight *w of the 2-D (3-D, plane
// normal N) conic arc from P0 to P2 through S: 1 when the tangent lines meet
// and S gives a weight in [0.01, 99]; else 0 with a fallback (w 1 when no
// usable weight). Degenerate chords go to the error hook (1349, 1375).
int nk_conic_tan_2d(const double* P0, const double* T0, const double* S, const double* P2,
                    const double* T2, double* P1, double* w, int* err);
int nk_conic_tan_w3(const double* P0, const double* T0, const double* S, const double* P2,
                    const double* T2, const double* N, double* P1, double* w, int* err);
// rho = w / (1 + w) of the conic with control triangle P0 P1 P2 (3-D)
// through S: 1, else 0 with rho 0.5 (S outside or too near a side).
int nk_conic_rho(const double* P0, const double* P1, const double* P2, const double* S,
                 double* rho);
// 1 when a >= 0, b > 0 and c >= 0, or all three <= 0.
int nk_q_same_sign3(double a, double b, double c);
// Crossing parameters of the chord R->S with the chord PQ (mode 2) or the
// line from R through PQ's midpoint (mode 1), 3-D: 1, else 0 with both 0.5.
int nk_seg_cross_t(const double* P, const double* Q, int mode, const double* R, const double* S,
                   double h, double* t_rs, double* t_pq);
// Centre C and middle weight *w of the circular arc P0 -> P2 whose end
// tangents meet at P1 (3-D). *err 0; C and w untouched for a degenerate
// triangle; *err 1 with w 1 when the centre falls on P1.
void nk_circ_arc_wt(const double* P0, const double* P2, const double* P1, double* C, double* w,
                    int* err);
// Fill a spline built without knot cells node by node: the first makes
// node0 current and gives it and the degree - 1 nodes before it a new cell
// t; the next advances and gives the node a new cell *t, or with NULL its
// predecessor's. P (dim doubles) and, for a rational spline, w are copied.
void nk_set_node_first(NK_SPLINE* bs, double t, const double* P, double w);
void nk_set_node_next(NK_SPLINE* bs, const double* t, const double* P, double w);
// Conic pieces (nk_crv_conic): degree 2, one span, rational with plain
// points, form 0, box set. Knots *t0 (0 for NULL) to *t1 (NULL: plus the
// two-chord length). ctype < 0 picks 5 (w > 1 + e), 2 (w >= 1 - e) or 4.
NK_SPLINE* nk_bs_conic(const double* P0, const double* S, const double* P2, double w,
                       const double* t0, const double* t1, int dim, int ctype);
// Ends P0, P2, tangent lines meeting at S, through M; NULL when collinear.
NK_SPLINE* nk_bs_conic_4pt(const double* P0, const double* S, const double* P2, const double* M,
                           int dim);
// Shoulder value rho in (0, 1): middle weight rho / (1 - rho).
NK_SPLINE* nk_bs_conic_rho(const double* P0, const double* S, const double* P2, double rho,
                           int dim);
// Small builders (nk_geom_util). A new loop on the face from a 3-D curve on
// its surface, one tedge per spline with a copy of it and its fitted pedge:
// type -2 for a closed curve whose pedge ends were made to meet, else -1; a
// curve in pieces (form -1) gives a ring of one-tedge loops. NULL (*err set)
// on failure, with everything built freed.
NK_BOUNDARY* nk_bld_bnd_crv(NK_CURVE* crv, NK_FACE* face, double tol, double pe_tol, int* err);
// The parameter-curve walk that the loop builder fits each spline with: a
// grid of the surface's span cells (nk_srf_cell_grid; freed by
// nk_srf_cell_grid_free with mode 0, its crossings only with mode 1), the
// 2-D curve of a spline lying on the surface (*status -1 failed, 0 exact,
// 1 fitted within ftol), and the monotone splitting of the pedges of the
// tedges from te_first to te_last (*err set on failure).
struct NK_PCRV_CELL;
NK_PCRV_CELL* nk_srf_cell_grid(NK_SURFACE* srf);
void nk_srf_cell_grid_free(int mode, NK_PCRV_CELL** grid);
NK_SPLINE* nk_bs_pcrv_on_srf(NK_SPLINE* bs, NK_SURFACE* srf, NK_PCRV_CELL* grid, double tol,
                             double ftol, int* status, int* err);
NK_TEDGE* nk_xss_split_bs(NK_TEDGE* te_first, NK_TEDGE* te_last, NK_SURFACE* srf, int* err);
// The loop added as a hole: 0; 1 not built; 2 fails the orientation test
// (freed); 3 the face has no boundary yet.
int nk_face_add_hole(NK_CURVE* crv, NK_FACE* face, double tol, double pe_tol, int* err);
// Orientation test of a loop: at least 1 when it may be a hole.
int nk_q_sh_outer(NK_BOUNDARY* bnd);
// Point map: changes the 3 doubles of P in place.
typedef int (*NK_MAP_FN)(double* P, void* data);
typedef int (*NK_BOX_FN)(NK_MMBOX* box, void* data);
// Passed as boxfn: the box's corners are mapped by fn itself.
int nk_box_by_fn(NK_MMBOX* box, void* data);
// fn on every control point (3 coordinates, z 0 for a 2-D surface; weights
// untouched) after the sub-structures are dropped; then the box: boxfn
// NULL recomputes it, nk_box_by_fn maps its corners by fn, any other is
// called on the box.
void nk_srf_map_pts(NK_SURFACE* srf, NK_MAP_FN fn, void* data, NK_BOX_FN boxfn);
// fn on the max corner, then the min corner; the second result.
int nk_box_map2(NK_MMBOX* box, NK_MAP_FN fn, void* data);
// Every control point P := M P (dim + 1 rows, projective), box recomputed.
void nk_srf_xform_mat(NK_SURFACE* srf, double** M);
// Object to a shell and planar caps: 0; -1 NULL out; -2 NULL object; -3 no
// shell; -4 capping failed; -99 check failed.
int nk_srf_cap_sh(void* ob, NK_SHELL** sh);
int nk_ob_to_sh(void* ob, NK_SHELL** sh);
int nk_sh_cap_planar(NK_SHELL* sh, double tol, double tol2);
// Point lists from n packed points of dim (3) doubles, box set: 0; -1 (and
// for nk_cpl_from_pts -1 NULL out, -2 no points).
int nk_pts_to_cpl(int dim, int n, const double* P, NK_CP_LIST** cpl);
int nk_cpl_from_pts(int n, const double* pts, NK_CP_LIST** cpl);
// Sorted one-dimensional lists: t inserted before the first later value not
// smaller than it (the list made when *cpl is NULL).
void nk_par_list_add(double t, NK_CP_LIST** cpl);
void nk_par_list_ins(double t, NK_CP_LIST* cpl);
// Principal axes of a moment record (n, Sx, Sy, Sz, Sxx, Syy, Szz, Syz,
// Sxz, Sxy) about Q - P: the right-handed frame nearest the axes, with the
// moments of inertia; *err from the Jacobi rotation.
void nk_inertia_axes(const double* mom, const double* P, const double* Q, double tol, double* E1,
                     double* E2, double* E3, double* l1, double* l2, double* l3, int* err);
// Least-squares plane of n points: centroid C, unit normal N; the rms
// distance. *flag 0 when the points spread clearly into a plane (the
// smallest spread x2 with x0 x2 below x1^2), 1 when they do not, -1 on
// failure (result 0).
double nk_pts_plane_fit(int n, const double* const* pts, double* C, double* N, int* flag);
// N = unit(A x B) and 0; for |A x B| <= 2^-26 N = 0 and +1 (A.B > 0) or -1.
int nk_v_unit_cross(const double* A, const double* B, double* N);
// Tangent estimates (nk_fit_crv). nk_tan3: unit tangent at the middle point
// of the circle through three points, pointing from the second neighbour's
// side to the first's; mode 0 takes (P, A, B) as (middle, first, second),
// mode 1 (A, B, P), mode 2 (B, P, A). *err 1 (T the longer chord, not
// unit) when points coincide within 1e-6.
void nk_tan3(int mode, const double* P, const double* A, const double* B, double* T, int dim,
             int* err);
// Unit end tangent at P0 (atend 0) or P3 (1) of the cubic through the four
// points at chord-length parameters, pointing along the list; *err 1 zero
// length (T 0), 2 the three-point estimate was used.
void nk_tan4_end(int atend, const double* P0, const double* P1, const double* P2,
                 const double* P3, double* T, int dim, int* err);
// End tangents of a point list from its three (four) end points in list
// order: side 0 at the first point, 1 at the last; both point along the
// list.
void nk_end_tan3(int side, const double* P0, const double* P1, const double* P2, double* T,
                 int dim, int* err);
void nk_end_tan4(int side, const double* P0, const double* P1, const double* P2,
                 const double* P3, double* T, int dim, int* err);
// Cubic interpolation (nk_bs_cub_interp). End codes: 0 tangent from three
// end points, 1 from four (three when n = 3), 2 given (a tangent that
// normalises makes the code 2; it is normalised and scaled in the caller's
// array), 3 natural. Knot mode 0 chord length, 1 uniform, 2 centripetal.
// *err 0; 1 a vanishing pivot (spline still returned); 2 consecutive points
// within 1e-6 (NULL); 3 a two-point chord that does not normalise (NULL).
// Two points without given tangents: the line raised to degree 3.
NK_SPLINE* nk_bs_cub_interp(NK_CP_LIST* cpl, double* T0, int code0, double* T1, int code1,
                            int mode, int* err);
NK_SPLINE* nk_bs_cub_interp0(NK_CP_LIST* cpl, double* T0, int code0, double* T1, int code1,
                             int* err);
// Periodic cubic (form 2) with n - 1 spans through the first n - 1 of n >= 4
// points, the last standing for the closing point; *err 1 .. 3 pivots.
NK_SPLINE* nk_bs_cub_interp_per(NK_CP_LIST* cpl, int mode, int* err);
// The two control points at each end: P0 and, with bit 0 of code, P0 +
// ((t1 - t0) / 3) T0 (else P0 again); likewise Pn and Pn - ((tn - tn-1) / 3)
// Tn with bit 1. nk_bs_cub_ends2 uses code 3.
void nk_bs_cub_ends(NK_SPLINE* bs, const double* P0, const double* T0, const double* Pn,
                    const double* Tn, int code);
void nk_bs_cub_ends2(NK_SPLINE* bs, const double* P0, const double* T0, const double* Pn,
                     const double* Tn);
// The k interior control points from the k data points starting at D1, the
// end control points set; natural ends for codes 3. *err 1 or 2 on pivots.
void nk_bs_cub_solve(NK_SPLINE* bs, int k, NK_CPOINT* D1, int code0, int code1, int* err);
// Periodic solve from the data points stored after node0; the repeated
// control points then set.
void nk_bs_cub_solve_per(NK_SPLINE* bs, int* err);
// Rows of the interpolation system at the k nodes from node (the B-spline
// values at each node's knot); vanishing denominators become 1 (*err 1 .. 4).
void nk_bs_cub_coef(int k, NK_NODE* node, double* alpha, double* beta, double* gamma, int code0,
                    int code1, int* err);
void nk_bs_cub_coef_per(int k, NK_NODE* node, double* alpha, double* beta, double* gamma,
                        int* err);
// Tridiagonal (cyclic) elimination in place on k points of dim doubles;
// beta is overwritten; a pivot below 2^-52 becomes 1 (*err non-zero).
void nk_slv_tri(int k, const double* alpha, double* beta, const double* gamma, double** cp,
                int dim, int* err);
void nk_slv_tri_cyc(int k, const double* alpha, double* beta, const double* gamma, double** cp,
                    int dim, int* err);
// Outer knots of a periodic spline continuing the inner ones by the period.
void nk_bs_per_knots(NK_SPLINE* bs);
// One-span rational cubic on [t0, t1] with weights 1, w1, w2, 1 (plain
// points), form and box set.
NK_SPLINE* nk_bs_rcub_bez(const double* P0, const double* P1, const double* P2, const double* P3,
                          double w1, double w2, double t0, double t1, int dim);
// Plane crossing of the current span (nk_bs_plane_x): Newton on
// g = (P - C(t)).N from *t within the span (power-basis spans by their own
// evaluation), |g| < tol; the number of steps (at least 1 when found) with
// the point and derivative in cpl, or 0. The current node is kept.
int nk_bs_plane_newton_cpl(NK_SPLINE* bs, double* t, double tol, const double* P, const double* N,
                           NK_CPOINT* cpl);
int nk_bs_plane_cross(NK_SPLINE* span, double* s, double tol, const double* R, const double* T,
                      NK_CPOINT* dl);
double nk_bs_plane_fn(double t, void* data);
// Cubic approximation (nk_bs_cub_approx): the interpolant of the list
// (end codes and knot mode as for the interpolation), then a cubic of few
// uniform spans refined by splitting the spans that stray more than tol;
// the interpolant itself when the fit would have as many spans. *err 1 the
// interpolant met a vanishing pivot, 2 a fit solve did, 3 an end tangent
// of the interpolant does not normalise (NULL).
NK_SPLINE* nk_bs_cub_approx(NK_CP_LIST* cpl, double tol, double* T0, int code0, double* T1,
                            int code1, int mode, int* err);
// Periodic (n >= 4, the last point the closing one).
NK_SPLINE* nk_bs_cub_approx_per(NK_CP_LIST* cpl, double tol, int mode, int* err);
// 1 when the one-span power-basis span stays within tol of ref at every
// reference knot inside it.
int nk_bs_span_dev_ok(NK_SPLINE* span, NK_SPLINE* ref, double tol);
// Hermite splines and least-squares control points (nk_bs_fit).
// The spline of degree 2n + 1 through k >= 2 points at increasing t with
// their derivatives of orders 0 .. n (data: v steps from point to point, u
// steps through the orders), C^n at the interior parameters; NULL for bad
// input.
NK_SPLINE* nk_bs_hermite(int k, int n, int dim, const double* t, NK_DRV_NODE* data);
// The free control points (all but the first nfix0 and last nfix1) fitted
// in the least-squares sense to the m points P[i] at t[i]; *err 1 degree
// above 19 (nothing changed), 2 a vanishing pivot (nothing changed).
void nk_bs_lsq_cpts(NK_SPLINE* bs, int m, const double* t, double* const* P, int nfix0, int nfix1,
                    int* err);
// The constrained least-squares system on control points (nk_mvs). Mode 0:
// every coordinate a variable (right-hand sides numbers); mode 1: every
// control point one vector variable (all objects of one dim). Order: new,
// fixes, begin, conditions, solve, free. Parameter records: t (spline) or
// (u, v); orders one int per direction, negative from the left; slot
// records: the index per direction, then the coordinate (mode 0).
struct NK_LSQ;
// *err 3 count <= 0 or another mode, 1 another class, 2 dims differ in
// mode 1 (NULL); 1 with the system when its layout failed.
NK_LSQ* nk_lsq_new(void** objects, int count, int mode, int* err);
NK_LSQ* nk_lsq_new1(void* object, int mode, int* err);  // err above 1 reported as 2
// Fixes one slot (its number, -1 and *err 1 outside the grid or after
// begin).
int nk_lsq_fix(NK_LSQ* sys, int obi, const int* slot, int* err);
// Fixes the bands v < a, u >= nu - b, v >= nv - c, u < d of a surface's
// grid (everything when a + c >= nv or b + d > nu): the control points fixed.
int nk_lsq_fix_border(NK_LSQ* sys, int obi, int a, int b, int c, int d, int* err);
int nk_lsq_begin(NK_LSQ* sys, int* err);
// Conditions: *err 0 added, 1 nothing left and zero right-hand side, 2
// nothing left but a non-zero one, 3 no room for another exact condition.
int nk_lsq_add_pt(NK_LSQ* sys, double s, const double* P, int obi, const double* par,
                  const int* ord, double w, int* err);
int nk_lsq_add_pt0(NK_LSQ* sys, const double* P, int obi, const double* par, double w, int* err);
int nk_lsq_fix_pt(NK_LSQ* sys, double s, const double* P, int obi, const double* par,
                  const int* ord, int* err);
// s V.(derivative) into the current row (mode 0), not committed.
int nk_lsq_add_dot(NK_LSQ* sys, double s, const double* V, int obi, const double* par,
                   const int* ord, int* err);
int nk_lsq_commit(NK_LSQ* sys, double w, int* err);
int nk_lsq_constrain(NK_LSQ* sys, int* err);
// Solves and writes the control points (boxes recomputed); *err 1 singular,
// the objects unchanged.
int nk_lsq_solve(NK_LSQ* sys, int* err);
// Frees the system and the shared index buffer; clears the pointer.
int nk_lsq_free(NK_LSQ** sys, int* err);
// The ruled surface between the 3-D splines A and B (B of A's degree, knots
// and rational flag): dir 1 u along A and v the ruling, dir 0 the reverse;
// ruling domain [t0, t1], or [0, L] (average ruling length) for t0 = t1.
NK_SURFACE* nk_srf_rul(NK_SPLINE* A, NK_SPLINE* B, double t0, double t1, int dir);
// Domains [0, longest control-polygon length] in u and v: 0, -1 for NULL.
int nk_srf_reparam_len(NK_SURFACE* srf);
// Coons surfaces (nk_srf_coons) from three or four boundary curves in any
// order and orientation (a missing fourth side collapses to a point): u
// follows a, v follows b. NULL for fewer than three or corners that miss
// by more than 1e-8; the inputs are not changed.
NK_SURFACE* nk_srf_coons(NK_CURVE* a, NK_CURVE* b, NK_CURVE* c, NK_CURVE* d);
NK_SURFACE* nk_srf_coons_bs(NK_SPLINE* a, NK_SPLINE* b, NK_SPLINE* c, NK_SPLINE* d);
// The Coons sum R1 + R2 - Q of the ruled surface R1 between the u sides
// (ruling in v), R2 between the v sides and the bilinear Q of the corners,
// after raising them to the degrees of A (u) and B (v) and inserting their
// knots. Takes the three surfaces (freed); NULL when any step fails.
NK_SURFACE* nk_srf_coons_sum(NK_SURFACE* R1, NK_SURFACE* R2, NK_SURFACE* Q, NK_SPLINE* A,
                             NK_SPLINE* B);
// Exact offsets (nk_srf_off_ana) by d along the normal: a new torus (NULL
// unless the kind is 5 or when the tube radius r + sense d is below 1e-6)
// or cone (NULL unless the kind is 3). *err from the description.
NK_SURFACE* nk_srf_off_tor(NK_SURFACE* srf, double d, int* err);
NK_SURFACE* nk_srf_off_cne(NK_SURFACE* srf, double d, int* err);
// Chains of the distinct u (v) knot values of the domain, increasing.
NK_CPOINT* nk_srf_kn_list_u(NK_SURFACE* srf);
NK_CPOINT* nk_srf_kn_list_v(NK_SURFACE* srf);

// ===== continuity of twin edges and spline arc length =======================

// Continuity code of a trimmed edge with its twin: the cached gcon when it
// is not -1, else computed (and stored in both twins) by nk_te_gcon_calc
// from the two surfaces' normals at the edge's ends and middle: 0 crease, 1
// smooth (normals equal up to sign), -1 undecided or no twin. err is
// cleared first.
int nk_te_gcon(NK_TEDGE* te, int* err);
int nk_te_gcon_calc(NK_TEDGE* te, int* err);
// Newton projection of P onto the surface from the start uv (kept within
// the domain): 1 converged, 0 not.
int nk_srf_pt_proj(const double* P, double* uv, NK_SURFACE* srf);
// Every tedge of the face (shell) back to "not yet known": with keep_paired
// 0 a tedge and its twin, otherwise only tedges without a twin. The face
// variant returns keep_paired.
int nk_face_gcon_reset(NK_FACE* face, int keep_paired);
void nk_sh_gcon_reset(NK_SHELL* sh, int keep_paired);
// Arc length of a spline integrated to the tolerance; *flag is set when the
// integration did not converge.
double nk_bs_length(NK_SPLINE* bs, double tol, int* flag);

// ===== derivative composition, trimmed-edge evaluation, surface-point ======
// ===== iterations, span utilities and span-pair intersection ===============

// Derivative tables, indexed [u order][v order], orders up to 4: a vector
// table points at dim doubles per entry (caller storage), a scalar table
// holds the values. Every routine fills the entries (k, l) with k <= nu,
// l <= nv and k + l <= max(nu, nv), lower orders first.
typedef double* NK_DRV_TAB[5][5];
typedef double NK_DRV_STAB[5][5];
// Points tab at the grid's cells (entries not filled are NULL): 1 when the
// grid holds every wanted order, else 0.
int nk_drv_table(NK_DRV_NODE* grid, NK_DRV_TAB tab, int nu, int nv);
// S = A / w (S may be A). *err by the hook (4191) when w(0,0) is about 0.
void nk_drv_quot(NK_DRV_TAB A, NK_DRV_STAB w, NK_DRV_TAB S, int nu, int nv, int dim, int* err);
void nk_drv_cross(NK_DRV_TAB A, NK_DRV_TAB B, NK_DRV_TAB N, int nu, int nv);  // 3-D, N apart
void nk_drv_dot_self(NK_DRV_TAB A, NK_DRV_STAB f, int nu, int nv, int dim);    // f = A.A
// g = sqrt(f), g may be f; *err by the hook (4195) when f(0,0) < 2^-52.
void nk_drv_sqrt(NK_DRV_STAB f, NK_DRV_STAB g, int nu, int nv, int* err);
void nk_drv_unit(NK_DRV_TAB A, NK_DRV_TAB U, int nu, int nv, int dim, int* err);  // A / |A|
void nk_drv_add_sc(NK_DRV_TAB P, double d, NK_DRV_TAB Q, NK_DRV_TAB R, int nu, int nv, int dim);
// O = S + d U (-d with flip), U the unit normal; the grid must hold the
// orders one above (nu, nv); *err 1 when it does not.
void nk_drv_offset(NK_DRV_NODE* grid, double d, int flip, NK_DRV_TAB O, int nu, int nv, int* err);
// Derivatives 0 .. n of S(u(t), v(t)) into out (n + 1 nodes) from the grid
// at (u, v) and the chain of (u, v) and its derivatives; orders above 4 0.
void nk_drv_on_crv(NK_CPOINT* uvdrv, NK_DRV_NODE* grid, NK_CPOINT* out, int n, int dim);
// Derivatives (n <= 3) of the foot point of the curve C (cdrv, n + 1 nodes)
// on the surface whose grid (orders up to n + 1) is taken at the foot: the
// (u, v) derivatives into uvdrv's nodes 1 .. n (node 0 is left alone), those
// of S(u(t), v(t)) into sdrv and of S - C into ddrv (each may be NULL).
// 0, or 1 when the foot's system is singular or the input short.
int nk_drv_foot(NK_CPOINT* cdrv, NK_DRV_NODE* grid, NK_CPOINT* uvdrv, NK_CPOINT* sdrv,
                NK_CPOINT* ddrv, int n);
// Derivatives (n <= 2) of the intersection curve of two surfaces at a
// common point (grids of order n), along the parameter with q . C' = 1:
// the midpoint of the two points, C' and C'' on surface A. *err 1 singular
// system, 2 n out of range or missing input.
void nk_drv_ssx(NK_DRV_NODE* gridA, NK_DRV_NODE* gridB, NK_CPOINT* out, const double* q, int n,
                int* err);
// The same in the parameter of a reference curve (refdrv: n + 2 nodes),
// by the normal-plane condition.
void nk_drv_ssx_crv(NK_DRV_NODE* gridA, NK_DRV_NODE* gridB, NK_CPOINT* refdrv, NK_CPOINT* out,
                    int n, int* err);
// R = the derivatives (n <= 4) by t of P(s(t)), s tied to t by
// (P(s) - Q(t)) . Q'(t) = 0; Q needs n + 2 nodes. *err 1 when P' . Q' = 0
// (R[0] written), 2 for short chains or n out of range.
void nk_drv_foot_param(NK_CPOINT* P, NK_CPOINT* Q, NK_CPOINT* R, int n, int dim, int* err);

// 2 x 2 matrices as (a11, a12, a21, a22). nk_inv2: 1 (nothing written) when
// the determinant is exactly 0, else 0. nk_inv2_d2: J holds x_u, x_v, y_u,
// y_v, x_uu, x_uv, x_vv, y_uu, y_uv, y_vv of a map (u, v) -> (x, y); out
// receives u_x, u_y, v_x, v_y, u_xx, u_xy, u_yy, v_xx, v_xy, v_yy of the
// inverse map; 1 when singular.
int nk_inv2(const double* J, double* Jinv);
int nk_inv2_d2(const double* J, double* out);
// z_xx, z_xy, z_yy at the grid's point (orders up to 2) of the surface as a
// height field z = Z.(S - S0) over x = X.(S - S0), y = Y.(S - S0), Z normal
// there: 0, or 1 when X, Y do not span the tangent plane.
int nk_srf_height_hess(NK_DRV_NODE* grid, const double* X, const double* Y, const double* Z,
                       double* out);
// The unit parameter direction at uv whose image follows D: 1, or 0 when D
// is normal to the surface there or no direction is found.
int nk_srf_dir_to_uv(NK_SURFACE* srf, const double* D, const double* uv, double* duv, int* err);
// P and the unit tangent of du Su + dv Sv at uv: 1, 0 when it is too short.
int nk_srf_uv_tan(NK_SURFACE* srf, const double* uv, const double* duv, double* P, double* T);
// Circles (P, r) and (Q, R) in the plane within tol: 0 none, 1 touching at
// X1, 2 crossing at X1 and X2, 3 the same circle.
int nk_cir2_x(const double* P, double r, const double* Q, double R, double tol, double* X1,
              double* X2);
// At a pole P of a surface with pole flags: the parameter point on the
// collapsed side and the unit step across it (into the domain, or out of
// it with rev) whose tangent follows D: 1, else 0.
int nk_srf_pole_dir(NK_SURFACE* srf, const double* P, const double* D, int rev, double* uv,
                    double* duv, int* err);
// Candidates on the collapsed side (0 .. 3) of a Bezier patch whose next
// control row bends toward D (mode 2; mode 1: normal to D): their count,
// with (u, v) and the step (du, dv) across the side into the patch.
int nk_bez_pole_dirs(NK_SURFACE* patch, const double* D, int mode, int side, double* u,
                     double* v, double* du, double* dv);

// The point of a bound surface at its first control point by divided
// differences of the net: 1, or 0 with only P and uv set (a knot step below
// 1e-10) or N zero (|Su x Sv| <= 10 x 2^-52).
int nk_srfd_fd(NK_SRFD* rec);
// Signed distance from P to a plane, cylinder, cone, sphere or torus (by
// the sense of its description); *err 1 and 0 for any other surface.
double nk_d_pt_srf(const double* P, NK_SURFACE* srf, int* err);
// Distance from P to the circle (C, unit axis A, radius R); dim 2 in-plane.
double nk_d_pt_circle(const double* P, const double* C, const double* A, double R, int dim);
// Moves both records' uv so that their points meet on the intersection of
// the two surfaces near P (Q the meeting point): the iteration count, or 0.
// tol <= 0: 1e-6 with a stall test.
int nk_ss_pt_near(const double* P, NK_SRFD* recA, NK_SRFD* recB, double* Q, double tol);
// A root of f near *t on the curve by a sign change over t's span or its
// neighbours and Brent's method; retry: 10 fixed-point steps and one more
// search. 1 found (*t), else 0. The curve's cursors are kept.
int nk_crv_root_bracket(double* t, NK_ZEROIN_FN f, double tol, void* data, NK_CURVE* crv,
                        int retry);
// The pedge parameter *t of te whose surface point is nearest P (start *t,
// negated for a reversed tedge unless keep), uv = pc(*t): 1, else 0.
int nk_te_pc_foot(const double* P, NK_TEDGE* te, double* t, double* uv, int keep);
// Newton (second order, at most 10 steps) for the foot of P on srf from
// (u, v), the surface point into Q (may be NULL): 0 done, 1 degenerate or
// the offset not along the normal.
int nk_srf_foot_iter(NK_SURFACE* srf, const double* P, double* u, double* v, double* Q);
// A point's parameters on a planar surface: the surface's first control
// point O (at its knots (uO, vO)), the point P and the two axes A1, A2 of
// the parametrisation, so that P ~ O + (u - uO) A1 + (v - vO) A2.
struct NK_PLN_FRAME {
    NK_SURFACE* srf;
    double* uv;        // out: (u, v)
    const double* P;
    const double* A1;
    const double* A2;
};
// Least-squares (u, v) of the frame's point into its uv; a singular axis
// system reports routine 6095, error 1 to the error hook (uv untouched).
void nk_pln_pt_uv(const NK_PLN_FRAME* f, int* err);
// The point X of two bound surfaces on the plane through P0 normal to N0:
// iterations used (1 .. 17); 0 not converged or no normal; -1 tangent
// planes parallel; -2 their line parallel to the plane; -3 no step.
int nk_srfsrf_iter(NK_SRFD* recA, NK_SRFD* recB, const double* P0, const double* N0, double* X,
                   double tol);
// nk_srfsrf_iter on local records over the whole domains; uvA, uvB in/out.
int nk_ss_pt_on_plane(NK_SURFACE* srfA, NK_SURFACE* srfB, double* uvA, double* uvB,
                      const double* P, const double* T, double tol);

// Tolerance class of a trimmed edge, 1 .. 6: which of its curves to trust.
int nk_te_tol_class(NK_TEDGE* te);
// Continuity with the twin: the cached gcon, else computed (-1 unknown,
// 0 crease, 1 tangent) and stored in both tedges.
int nk_te_gcon(NK_TEDGE* te, int* err);
int nk_te_gcon_calc(NK_TEDGE* te, int* err);
// Every tedge of the face (of each face of the shell) unknown again, its
// twin too; with keep_paired only tedges without a twin. Returns keep_paired.
int nk_face_gcon_reset(NK_FACE* face, int keep_paired);
void nk_sh_gcon_reset(NK_SHELL* sh, int keep_paired);
// Newton projection of P onto srf from uv (at most 17 steps): 1 or 0.
int nk_srf_pt_proj(const double* P, double* uv, NK_SURFACE* srf);
// The trimmed edge at t with nd derivatives through its most trusted curve
// (cls 0 computed, else forced; cls 2 or 3 given: t on that pedge) into
// cpl (NULL: position only). Optional outputs: (u, v) on the own and the
// twin's surface, and the matching pedge parameters. *flag 3 for a class
// out of 1 .. 6, else non-zero when a derivative composition failed or a
// curve or surface the class needs is missing; *err -1 for a zero edge
// tangent.
void nk_eval_te(double t, int nd, NK_TEDGE* te, int cls, NK_CPOINT* cpl, double* uvA,
                double* uvB, double* tA, double* tB, int* flag, int* err);

// Moves *t (start value) until S(pc(t)) lies on the plane through P normal
// to N: iterations used (1 .. 16), 0 failed. nk_pt_crv_pln_it always leaves
// uv = pc(t) and S; nk_pt_crv_pln_it2 (pc one spline) writes nothing on
// failure.
int nk_pt_crv_pln_it(NK_SURFACE* srf, NK_CURVE* pc, double* t, const double* P, const double* N,
                     double* uv, double* S, double tol);
int nk_pt_crv_pln_it2(NK_SURFACE* srf, NK_SPLINE* pc, double* t, const double* P,
                      const double* N, double* uv, double* S, double tol);

// Control points of a one-span spline at a stride of four doubles.
void nk_bs_get_pw4(NK_SPLINE* bs, double* out);
// Bernstein coefficients c[0 .. n] on [0, 1] to power form, in place.
void nk_bez_to_pow(double* c, int n);
// Parameters where a one-span power-form spline crosses the plane (P, N):
// their count, -1 when every coefficient vanishes.
int nk_pow_span_pln(NK_SPLINE* bs, const double* P, const double* N, double* roots);
// The line P + x D against the plane (Q, N) in n coordinates: 1 met (out),
// 0 parallel and off it, -1 in it.
int nk_line_pln(const double* P, const double* D, const double* Q, const double* N, double* out,
                int n);
// The line of two planes: 1 (point, dir = N1 x N2), 0 parallel.
int nk_pln_pln_line(const double* P1, const double* N1, const double* P2, const double* N2,
                    double* point, double* dir);

// A one-span quadratic's start P0, unit chord U, unit bulge T, chord and
// sagitta, normal N: 1, 0 when degenerate.
int nk_bs_arc_frame(NK_SPLINE* bs, double* P0, double* U, double* T, double* chord,
                    double* sagitta, double* N);

// One point tested on a curve span: the nearer end and the nearest interior
// point, with their parameters, points and distances.
struct NK_PT_CRV_REC {
    int32_t end_hit;   // 1 when the nearer end lies within the tolerance
    double t_end;
    double P_end[3];
    double d_end;
    int32_t near_hit;  // 1 when an interior nearest point was found
    double t_near;
    double P_near[3];
    double d_near;
};
// Every tolerance below 1e-6 is raised to 1e-6. Non-zero when P lies on
// the curve (spline) within tol; 0 also when a search set *err. t, when
// given, names the spline to try first.
int nk_pt_crv_ep(const double* P, NK_CURVE* crv, const double* t, double tol,
                 NK_PT_CRV_REC* rec, int* err);
int nk_pt_spline_ep(const double* P, NK_SPLINE* bs, double tol, NK_PT_CRV_REC* rec, int* err);
// 1 when the box of the m + 1 control points of the current span comes
// within squared distance tol2 of P.
int nk_span_cp_near(NK_SPLINE* bs, const double* P, double tol2);
// One span (or one Bezier span): 1 when the nearest interior point or the
// nearer end lies within tol.
int nk_pt_bs_ep(const double* P, NK_SPLINE* bs, double tol, NK_PT_CRV_REC* rec);
// Nearest-point candidates of P on a one-span Bezier spline (radius r must
// be 0): *ncand parameters in cand (room for 3m + 1) where (C - P) . C' = 0,
// ascending; a point of the curve at P is among them, so *ndirect (exact
// hits, the first in *t) stays 0. The candidate count.
int nk_bez_near_cands(NK_SPLINE* bez, const double* P, double r, double* t, int* ndirect,
                      double* cand, int* ncand);

// ===== point on a surface within a tolerance =================================

// Result of a point-on-patch test: hits on the iso-curves at knot values
// and the interior foot point.
struct NK_XSS_PSRES {
    int32_t uhit;
    int32_t pad0;
    double u;              // the u knot of the iso-curve hit
    NK_PT_CRV_REC ucrv;    // the point-on-curve result on it
    int32_t vhit;
    int32_t pad1;
    double v;
    NK_PT_CRV_REC vcrv;
    int32_t found;         // 1 when uv, foot are a foot point within tol
    int32_t pad2;
    double uv[2];
    double foot[3];
    double dist;           // signed for plane, cylinder, sphere and torus
};
// 1 when P lies on the surface within tol, with (u, v) and the distance.
int nk_pt_srf_ep(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                 double* dist, int* err);
int nk_pt_srf_ep_pln(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
int nk_pt_srf_ep_cyl(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
int nk_pt_srf_ep_cne(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
int nk_pt_srf_ep_sph(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
int nk_pt_srf_ep_tor(NK_SURFACE* srf, const double* P, double* u, double* v, double tol,
                     double* dist, int* err);
// 1 when an interior foot point or an iso-curve hit was found; work holds
// the global search's (u, v).
int nk_xss_pt_patch(const double* P, NK_SURFACE* srf, double tol, double* work,
                    NK_XSS_PSRES* res, int* err);
int nk_xss_pt_patch_pln(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
int nk_xss_pt_patch_cyl(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
int nk_xss_pt_patch_cne(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
int nk_xss_pt_patch_sph(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
int nk_xss_pt_patch_tor(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);
// 1 when P lies on an iso-curve at a u knot or at a v knot within tol.
int nk_xss_pt_patch_bnd(NK_SURFACE* srf, const double* P, NK_XSS_PSRES* res, double tol,
                        int* err);

// ===== work record, cells, span-pair registry, point chains ==================

struct NK_XSS_TNODE;
struct NK_XSS_CAND;
struct NK_XSS_SROW;

// A critical-point cell: a point on A and one on B with the normals there,
// their parameters, parameter boxes made on demand, and the signed gap.
struct NK_XSS_CELL {
    NK_XSS_CELL* next;
    NK_XSS_CELL* prev;
    int32_t mark;          // 0 in a blank cell
    int32_t tag;           // -1 in a blank cell
    double P0[3], P1[3];   // on A, on B
    double N0[3], N1[3];   // unit normals of A at P0, of B at P1
    double uvA0[2], uvB0[2];
    double uvA1[2], uvB1[2];
    NK_MMBOX* boxA;        // 2-D boxes at uvA0 and uvB0, or NULL
    NK_MMBOX* boxB;
    int32_t same;          // 1 when N0 . N1 > 0
    double length;         // (P1 - P0) . N0; -1 in a blank cell
};
// The classification of a surface pair for the contact finders.
struct NK_XSS_PCLASS {
    int32_t kind;          // -1 not analytic, 0 not run yet, 1 cells made
    NK_XSS_CELL* cells;    // owned; made only when kind is 1
};
// A blank cell between prev and next (one given neighbour stands for both;
// none: a ring of one).
NK_XSS_CELL* nk_xss_bld_cell0(NK_XSS_CELL* next, NK_XSS_CELL* prev);
// A blank cell at the end of pclass's ring (made when empty), of *ring.
NK_XSS_CELL* nk_xss_cell_append(NK_XSS_PCLASS* pclass);
NK_XSS_CELL* nk_xss_cell_push(NK_XSS_CELL** ring);
// A cell with these values at the end of *ring; length and same computed.
NK_XSS_CELL* nk_xss_bld_cell(NK_XSS_CELL** ring, int mark, int tag, const double* P0,
                             const double* P1, const double* N0, const double* N1,
                             const double* uvA0, const double* uvB0, const double* uvA1,
                             const double* uvB1);
// Copies everything but the links and the mark, boxes made where missing.
void nk_xss_cell_copy(NK_XSS_CELL* src, NK_XSS_CELL* dst);
void nk_xss_cell_boxes(NK_XSS_CELL* cell);
void nk_xss_free_cells(NK_XSS_CELL** cells);

// A boundary segment: a special point of a span pair's side intersections.
struct NK_XSS_BSEG {
    NK_XSS_BSEG* next;
    NK_XSS_BSEG* prev;
    NK_XSS_SPAIR* spair;
    int32_t tag;
    double PA[3], PB[3];
    double uvA[2], uvB[2];
    double dist;
    int32_t cornerA, sideA, cornerB, sideB;
    int32_t poleA, poleB;
    int32_t kind;
    int32_t spare;
};

// The work record of the intersection stages (a zeroed local of a driver).
struct NK_XSS_WORK {
    NK_SURFACE* srfA;      // borrowed
    NK_SURFACE* srfB;
    double tol;            // working distance tolerance
    double ftol;           // fitting tolerance
    NK_XSS_SROW* spairs;   // span-pair registry, owned
    NK_XSS_TNODE* treeA;   // patch trees, owned
    NK_XSS_TNODE* treeB;
    NK_XSS_CAND* cands;    // candidate store of the subdivision pass, owned
    NK_XSS_PCLASS* pclass; // owned
    NK_XSS_PT* pts;        // ring of loose points, owned
};
// Frees spairs, both trees, cands, pts and pclass, in that order; clears
// them. Any time after set-up.
void nk_xss_free_work(NK_XSS_WORK* work);
// Frees a ring of points (nothing for an empty one); clears the pointer.
void nk_free_xss_pts(NK_XSS_PT** pt0);

// One row of the registry: the span pairs of one A span.
struct NK_XSS_SROW {
    NK_XSS_SROW* next;
    NK_XSS_SROW* prev;
    NK_XSS_WORK* work;     // owner
    NK_SNODE* snodeA;      // the A span, borrowed
    void* spare;
    NK_XSS_SPAIR* pairs;   // owned ring
};
// One pair of spans with the tracing data found for it.
struct NK_XSS_SPAIR {
    NK_XSS_SPAIR* next;
    NK_XSS_SPAIR* prev;
    NK_XSS_SROW* row;      // owner
    NK_SNODE* snodeB;      // the B span, borrowed
    void* spare0;
    NK_XSS_PT* pts;        // owned rings
    NK_XSS_CELL* cells;
    void* spare1;
    NK_XSS_BSEG* segs;
    void* spare2;
};
// Finds or makes the row of snodeA and its pair of snodeB (rows sorted by
// the A span's lower-left knots, u then v; pairs likewise by B's).
void nk_xss_spair_get(NK_XSS_WORK* work, NK_SNODE* snodeA, NK_SNODE* snodeB,
                      NK_XSS_SPAIR** spair);
void nk_xss_srow_get(NK_XSS_WORK* work, NK_SNODE* snodeA, NK_XSS_SROW** row);
void nk_xss_spair_in_row(NK_XSS_SROW* row, NK_SNODE* snodeB, NK_XSS_SPAIR** spair);
// Appends a point (a ring of one) at the end of the pair's points.
void nk_xss_spair_add_pts(NK_XSS_PT* pt, NK_XSS_SPAIR* spair);
// Frees the whole registry with everything its pairs hold; clears it.
void nk_xss_free_spairs(NK_XSS_SROW** rows);

// Rings of records whose first two fields are next and prev, held by a
// pointer to their head (NULL when empty); ring is the address of that
// pointer. nk_ring_join appends ring r2 at the end of *ring and returns the
// address of the next word of r2's former last member (ring itself when
// *ring was empty). nk_ring_cut cuts the run a, a.next .. b out of *ring
// and closes it into a ring of its own; a head inside the run moves to the
// member after it, and a run that is the whole ring stays as it is with
// the head set to NULL.
void** nk_ring_join(void* ring, void* r2);
void nk_ring_cut(void* ring, void* a, void* b);

// Points by tag, sense and parameters.
int nk_xss_pts_take(int tag, int all, NK_XSS_PT** ring, NK_XSS_PT** out);
int nk_xss_pts_has_tag(NK_XSS_PT* ring, int tag);
int nk_xss_pt_sense(const NK_XSS_PT* pt);
double nk_xss_pt_param(int dirflag, int vflag, int onB, const NK_XSS_PT* pt);

// Chains of points in the result header's parameter segments.
int nk_xss_run_to_chain(NK_XSS_PT** ring, NK_XSS_PT* a, NK_XSS_PT* b, NK_XSS_PSEG** pseg0);
void nk_xss_chain_add(NK_XSS_PSEG** pseg0, NK_XSS_PT* run);
int nk_xss_chain_fit(int side, NK_XSS_PT* run, NK_XSS_PSEG* chain, double* dist);
int nk_xss_chain_ids(NK_XSS_PT* first, int* a0, int* b0, int* a1, int* b1);
void nk_xss_chain_find(NK_XSS_PSEG* pseg0, int tagIn, int tagOut, NK_XSS_PSEG** chain,
                       NK_XSS_PT** pin, NK_XSS_PT** pout);
// Unlinks one chain, frees it with its points; clears the pointer; 0.
int nk_xss_free_pseg(NK_XSS_PSEG** pseg);
// Frees every chain of a ring with its points; clears the pointer.
void nk_xss_free_psegs(NK_XSS_PSEG** pseg0);

// A crossing of a side curve with the other leaf's patch, as the side
// crossing stage refers to it.
struct NK_XSS_PAIR;
struct NK_XSS_XREF {
    int32_t onA;           // 1 when the side curve belongs to a leaf of A
    NK_XSS_TNODE* leaf;    // the leaf owning the side
    NK_XSS_PAIR* tpair;    // its pair record
    int32_t side;
    NK_CSXD* csxd;         // the crossing
    int32_t kind;
};
// Nearest records to the midpoint of a crossing's (or a curve-surface
// record's) curve and surface points; NULL for none (d unwritten). The
// first at the least distance wins.
NK_XSS_BSEG* nk_xss_near_seg(NK_XSS_BSEG* segs, int limit, const NK_XSS_XREF* xref, double* d);
NK_XSS_CELL* nk_xss_near_cell(NK_XSS_CELL* cells, const NK_CSXD* csxd, double* d);
NK_XSS_PT* nk_xss_near_pt(NK_XSS_PT* pts, const NK_CSXD* csxd, double* d);

// ===== sub-patch box trees and oriented slabs ================================

// Oriented slab of a patch (16 doubles): corner O (0-2), unit axes U (3-5)
// and V (6-8), unit normal N (9-11), extents a along U (12) and b along V
// (13), half thickness h (14), flatness ratio k (15; 0 flat, 1 unusable).
// Every control point lies at O + x U + y V + z N, 0 <= x <= a,
// 0 <= y <= b, |z| <= h.
enum { NK_OBOX_LEN = 16 };
double* nk_bip_obox_new();
void nk_bip_obox_free(double** box);
// Fills the slab of a one-patch surface: 0.
int nk_bip_obox(NK_SURFACE* patch, double* box, int* err);
// 1 when P lies within tol of the slab, st the base coordinates of the
// nearest point.
int nk_bip_obox_near(const double* box, const double* P, double tol, double* st);
// 1 when the slabs may come within tol (also when either is NULL).
int nk_bip_obox_overlap(const double* boxA, const double* boxB, double tol);
// Distance between a capsule and a slab (0 when they meet).
double nk_cap_obox_gap(const NK_CAP* cap, const double* box);

// Node of a sub-patch box tree: a parameter rectangle of a patch with its
// slab, split into quarters on demand (0 low u low v, 1 high u low v, 2 high
// u high v, 3 low u high v).
struct NK_SBX {
    double u0, u1;
    double v0, v1;
    int32_t refs;          // while non-zero the node is not freed
    NK_SBX* parent;        // NULL for a root
    NK_SBX* child[4];
    double* obox;          // owned slab
};
// A root over the patch's domain (the unit square without patch) with the
// patch's slab; NULL with *err set when the slab fails.
NK_SBX* nk_sbx_new(NK_SURFACE* patch, int* err);
// The four quarters of a node that has none: 0.
int nk_sbx_split(NK_SBX* node, NK_SURFACE* patch, int* err);
// Frees an unheld root with its subtree; nothing for a held node or one
// that has a parent. Clears the pointer when freed.
void nk_sbx_free(NK_SBX** node);
// First guess of (t, u, v) for the curve-patch solvers from a capsule-tree
// node of the curve and a sub-patch node, s the start fraction along the
// capsule.
void nk_sbx_cap_guess(const NK_CAP_NODE* cnode, const NK_SBX* node, double s, double* t,
                      double* u, double* v);
// Boundary curve of a one-patch Bezier surface at its first (side 0) or
// last (1) u knot, running in v; at a v knot for _v. crv NULL: a new one.
NK_SPLINE* nk_srf_bez_iso_u(int side, NK_SURFACE* patch, NK_SPLINE* crv);
NK_SPLINE* nk_srf_bez_iso_v(int side, NK_SURFACE* patch, NK_SPLINE* crv);
// Curve-patch Newton solvers on a one-span power-basis spline and a
// one-patch power-basis surface; ranges are [lo, hi] pairs; (t, u, v) in
// and out; S the last surface point. 1 converged, 0 failed, -1 stuck on
// the box boundary.
int nk_pow_cs_newton(NK_SPLINE* crv, NK_SURFACE* patch, double tol, int maxit,
                     const double* trange, const double* urange, const double* vrange, double* t,
                     double* u, double* v, double* S);
int nk_pow_cs_tangent(NK_SPLINE* crv, NK_SURFACE* patch, double tol, int maxit,
                      const double* trange, const double* urange, const double* vrange,
                      double* t, double* u, double* v, double* S);
// n alternating projection steps: 1, 0 when a step is singular.
int nk_pow_cs_alternate(NK_SPLINE* crv, NK_SURFACE* patch, int n, const double* trange,
                        const double* urange, const double* vrange, double t, double u,
                        double v, double* t2, double* u2, double* v2, double* S);

// ===== patch trees, leaf pairs and patch caches ==============================

// The forms of one span, made on first use.
struct NK_XSS_PATCH {
    NK_SURFACE* bez;       // one-patch Bezier form on the span's own domain
    NK_SURFACE* hbez;      // homogeneous form (bez itself when not rational)
    NK_SURFACE* pow;       // power-basis form
    NK_SBX* bip;           // sub-patch box tree root with the slab
    int32_t ref;           // reference increment this cache holds on bip
};
// A leaf of the other tree that a leaf may meet, with the side crossings.
struct NK_XSS_PAIR {
    NK_XSS_PAIR* next;     // NULL-ended list
    NK_XSS_PAIR* prev;
    NK_XSS_TNODE* other;
    NK_CSXD* sidex[4];     // owned rings, by side of this leaf
};
// A node of a patch tree over a block of nu x nv non-zero spans.
struct NK_XSS_TNODE {
    int32_t nu, nv;
    int32_t iu, iv;        // index of the block's first span
    NK_SNODE* snode;       // node starting the block's first span
    int32_t id;            // pre-order serial from 1
    int32_t mark;
    NK_XSS_TNODE* parent;
    NK_XSS_TNODE* lo;      // first (larger) half, NULL at a leaf
    NK_XSS_TNODE* hi;
    NK_MMBOX* box;         // 3-D, owned
    NK_XSS_PATCH* patch;   // owned, leaves that meet the other surface
    NK_PLY_DAT* side[4];   // boundary curves by side, owned where own[i]
    int32_t own[4];
    double* corner[4];     // corner points of the Bezier patch, borrowed
    NK_XSS_PAIR* pairs;    // owned list
};
void nk_xss_trees(NK_SURFACE* srfA, NK_SURFACE* srfB, NK_MMBOX* box, double tol,
                  NK_XSS_TNODE** treeA, NK_XSS_TNODE** treeB, int* err);
NK_XSS_TNODE* nk_xss_tree_build(NK_SURFACE* srf, NK_MMBOX* box, double tol);
NK_XSS_TNODE* nk_xss_tree_node(NK_SURFACE* srf, NK_SNODE* snode, int nu, int nv, int iu, int iv,
                               NK_MMBOX* box, double tol, int* counter);
void nk_xss_tree_mark(NK_XSS_TNODE* a, NK_XSS_TNODE* b, double tol);
void nk_xss_tree_leaves(NK_SURFACE* srf, NK_XSS_TNODE* node, NK_XSS_TNODE* root, int* err);
void nk_xss_tree_unmark(NK_XSS_TNODE* node);
void nk_xss_tree_rebox(NK_XSS_TNODE* node);
void nk_xss_tree_pairs(NK_XSS_TNODE* a, NK_XSS_TNODE* b, double tol, int* err);
void nk_xss_tree_sort_pairs(NK_XSS_TNODE* node);
void nk_xss_pair_sort(NK_XSS_PAIR** list, int count);
// The number of pair records that could not be made (likewise below).
int nk_xss_tree_mirror_pairs(NK_XSS_TNODE* rootA);
NK_XSS_TNODE* nk_xss_tree_leaf(NK_XSS_TNODE* root, NK_SNODE* snode, NK_XSS_TNODE** leaf);
void nk_xss_tree_free(NK_XSS_TNODE** node);
// Leaf walk: the first leaf below node, the leaf after node, the count.
NK_XSS_TNODE* nk_xss_first_leaf(NK_XSS_TNODE* node);
NK_XSS_TNODE* nk_xss_next_leaf(NK_XSS_TNODE* node);
int nk_xss_leaf_count(NK_XSS_TNODE* root);
// Patch caches.
NK_XSS_PATCH* nk_xss_patch_new();
void nk_xss_patch_span(NK_SURFACE* srf, NK_XSS_PATCH** patch, int* err);
NK_SURFACE* nk_xss_patch_bez(NK_XSS_PATCH* patch);
NK_SURFACE* nk_xss_patch_hom(NK_XSS_PATCH* patch);
NK_SURFACE* nk_xss_patch_pow(NK_XSS_PATCH* patch);
NK_SBX* nk_xss_patch_bip(NK_XSS_PATCH* patch, int* err);
void nk_xss_patch_free(NK_XSS_PATCH** patch);
// Span routines.
void nk_xss_span_box(NK_SURFACE* srf, NK_SNODE* snode, NK_MMBOX* box);
int nk_xss_side_owned(NK_SURFACE* srf, NK_SNODE* snode, int side);
NK_SNODE* nk_xss_span_beside(NK_SURFACE* srf, NK_SNODE* snode, int side);
int nk_xss_snode_cmp(const NK_SNODE* a, const NK_SNODE* b);
int nk_xss_leaf_sides(NK_SURFACE* srf, NK_XSS_TNODE* leaf, NK_XSS_TNODE* root);

// ===== foot point on a bi-polynomial patch ===================================

// Foot of P on the patch from the side results given (NULL: none); 1 when
// a foot within tol was found or a side result was passed.
int nk_pt_biply(const double* P, NK_XSS_PATCH* patch, double tol, NK_XSS_PSRES* res, int* err);
int nk_pt_biply_sides(const double* P, NK_XSS_PATCH* patch, double tol,
                      const NK_PT_CRV_REC* side0, const NK_PT_CRV_REC* side1,
                      const NK_PT_CRV_REC* side2, const NK_PT_CRV_REC* side3,
                      NK_XSS_PSRES* res, int* err);
// Stores the point-on-curve result of side which (0..3) of the span at
// snode and the side's knot value in res.
void nk_psres_side(const NK_PT_CRV_REC* side, const NK_SNODE* snode, int which,
                   NK_XSS_PSRES* res);
// Newton for the foot of P on a patch cache from uv: 1 converged, 2 ran out
// of iterations, 0 failed or left the patch, -1 not a foot point.
int nk_biply_newton(NK_XSS_PATCH* patch, const double* P, double* uv, double* Q, double* dist);
int nk_biply_search(NK_XSS_PATCH* patch, const double* P, double tol, double* uv, double* Q,
                    double* dist, int* err);

// ===== the surface-surface intersection entry ================================

struct NK_XSS_CAND;
// Frees the candidate store of the subdivision pass; clears the pointer.
void nk_free_xss_chain(NK_XSS_CAND** chain);
// The subdivision pass (side curves against patches).
void nk_xss_subdiv(NK_XSS_WORK* work, double tol, int* err);

void nk_x_srf_srf_3d(NK_XSS_3D_HEADER* xss3d, double tol, NK_MMBOX* box, int fit, int* err);
void nk_xss_general(NK_XSS_3D_HEADER* xss3d, double tol, NK_MMBOX* box, int fit, int* err);
void nk_xss_work_init(NK_XSS_3D_HEADER* xss3d, double tol, NK_XSS_WORK* work,
                      NK_XSS_HEADER* hdr);
int nk_xss_box_test(NK_SURFACE* srfA, NK_SURFACE* srfB, double tol);
int nk_xss_coplanar(NK_XSS_3D_HEADER* xss3d, double tol, int* err);
void nk_xss_results(NK_XSS_3D_HEADER* xss3d, NK_XSS_HEADER* hdr, int copy);
void nk_xss_bnd_pts(NK_XSS_HEADER* hdr, NK_XSS_WORK* work);
int nk_xss_span_on_bnd(NK_SURFACE* srf, NK_SNODE* snode);
int nk_xss_end_on_bnd(NK_SURFACE* srf, NK_SNODE* snode, int onbnd, int corner, int side,
                      int pole);
int nk_xss_seg_to_pt(NK_XSS_BSEG* seg, NK_XSS_HEADER* hdr);
// 1 when the segment's midpoint lies within eps of a point of a chain; the
// first reference point whose midpoint does, or NULL.
int nk_xss_near_pseg(const NK_XSS_BSEG* seg, NK_XSS_PSEG* pseg0, double eps);
NK_XSS_REFPT* nk_xss_near_refpt(const NK_XSS_BSEG* seg, NK_XSS_REFPT* refpt0, double eps);
// Later stages of the pipeline.
void nk_xss_trace_inner(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, double tol, int* tagc, int* err);
void nk_xss_trace_bnd(NK_XSS_WORK* work, double tol, int* tagc, int* err);
void nk_xss_link(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, double tol, int* tagc, int* err);
void nk_xss_fit_branches(NK_XSS_WORK* work, NK_XSS_HEADER* hdr, int* tagc, int fit, int* err);
// Closed forms for pairs of analytic surfaces: non-zero when the case is
// done.
int nk_xss_ana(NK_XSS_3D_HEADER* xss3d, double tol, int* err);
// The common region of two coincident surfaces into the header: 1.
int nk_xss_ovl_region(NK_XSS_3D_HEADER* xss3d, double tol, int* err);

// Two curve spans intersected within eps: their cached forms (borrowed)
// and the ring of records found (owned), ascending in s, then t. Sides of
// a record: 1 the spans are apart on that side, 0 together, -1 at a span
// end.
struct NK_SP2_WORK {
    double eps;
    NK_PLY_DAT* pdA;
    NK_PLY_DAT* pdB;
    NK_CCXD* ring;
};
// +1 or -1 when every control point (skip -1: not the first, +1: not the
// last) lies on that side of the plane (P, N); 0 mixed or touching; -2 none.
int nk_pts_side_pln(const double* P, const double* N, NK_SPLINE* bs, int skip);
// 1: a shared end is the spans' only meeting (its record is the ring);
// -1 undecided; 0 no shared end, or *err 1 (a degenerate end direction) or
// 2 (no record).
int nk_sp2_shared_end(NK_SP2_WORK* work, int* err);
// 1 (same direction) or 2 (reversed) when the control polygons coincide,
// the ring then the two overlap records; 0 otherwise.
int nk_sp2_same_span(NK_SP2_WORK* work, int* err);
// Kinds (1 straight, else the curve type): 1 when one is a line or circle.
int nk_sp2_kinds(NK_SPLINE* bsA, NK_SPLINE* bsB, int* kA, int* kB);
// Closed forms against a straight or circular span: 1 handled, 0 not
// (*out 1 when recording failed).
int nk_sp2_closed_form(NK_SPLINE* bsA, NK_SPLINE* bsB, int kA, int kB, double eps,
                       NK_SP2_WORK* work, int* out);
// Records where crv meets the straight span or the arc (swap: that span is
// A): 0; 1 dimensions differ; 2 the line or arc is degenerate; 3 no record.
int nk_sp2_x_line(NK_SPLINE* crv, NK_SPLINE* line, NK_SP2_WORK* work, int swap);
int nk_sp2_x_arc(NK_SPLINE* crv, NK_SPLINE* arc, NK_SP2_WORK* work, int swap);
// Records of one end (parameter t_end, of A when onA) tested on the other
// span; *out 1 when a record cannot be made.
void nk_sp2_end_hits(const NK_PT_CRV_REC* ptrec, int onA, double t_end, NK_SP2_WORK* work,
                     int* out);
// A new record (a ring of one) for (s, t), snapped to span ends within
// 1e-10 and classified; NULL with *err 2 on failure.
NK_CCXD* nk_sp2_new_pt(double s, double t, NK_SP2_WORK* work, int* err);
// 1 linked in order, 0 merged into a record within (tol_s, tol_t): the
// caller then frees rec.
int nk_sp2_add_pt(NK_CCXD* rec, NK_SP2_WORK* work, double tol_s, double tol_t);
// 0 subdivide, -1 one Newton solve, 1 settled.
int nk_sp2_method(NK_SP2_WORK* work);
// 0 coincident and parallel, 1 coincident crossing, 2 apart parallel, 3
// apart crossing.
int nk_sp2_pt_kind(NK_PLY_DAT* pdA, double s, NK_PLY_DAT* pdB, double t, double eps);
// Capsule-tree search; *out 1 no tree, 2 search failure, 3 split failure.
void nk_sp2_subdiv(NK_SP2_WORK* work, int* out);
// Damped Newton for the stationary distance of two power-form spans (A at
// s, B at t, within the bounds): 1 when the residual is below 1e-12. hit:
// within eps; errA, errB: error bounds of the parameters.
int nk_ply2_newton(NK_SPLINE* bsA, NK_SPLINE* bsB, int maxit, double sA0, double sA1,
                   double tB0, double tB1, double s, double t, double* s_out, double* t_out,
                   double eps, int* hit, double* errA, double* errB, int* err);
// Steps of both spans (chains of A and B with three derivatives) by a
// third-order model of their meeting, B's step within [lo, hi]; *err 1 for
// a degenerate tangent.
void nk_sp2_local_step(NK_CPOINT* chainA, NK_CPOINT* chainB, int dim, int order, double lo,
                       double hi, double* ds, double* dt, int* err);
void nk_sp2_set_sides(NK_SP2_WORK* work);
// Drops records farther apart than eps and merges near-duplicate
// tangential ones (keeping the nearer).
void nk_sp2_clean(NK_SP2_WORK* work);
void nk_sp2_del_pt(NK_SP2_WORK* work, NK_CCXD** rec);
// The pair solver: closed forms, the four end tests' records (each may be
// NULL), Newton or subdivision, sides and tidying. *err 1 or 2.
void nk_ply2_x_ends(NK_SP2_WORK* work, const NK_PT_CRV_REC* A0onB, const NK_PT_CRV_REC* A1onB,
                    const NK_PT_CRV_REC* B0onA, const NK_PT_CRV_REC* B1onA, int* err);

// ---- curve extension pieces and the curve split by an object ------------------
// The piece continuing a curve by length beyond its start (end 0) or end (1),
// parametrised on [te, te + dt] or [te - dt, te]: the end span's polynomial
// (crv an NK_CURVE or NK_SPLINE; 0; -1 NULL piece; -2 NULL crv; -3 length
// <= 1e-10; -4 no domain; -5 the end fails; -6 zero end derivative; -7 / -8
// extending the end / start failed; -9 / -10 no end span; -99), or the
// circle of the end curvature, the tangent line where it is zero (any 3-D
// curve-like object; 0; -1; -2 NULL crv or zero length; -3; -4 no domain or
// evaluation; -6 arc / -7 line failed; -8 an angle of 2 pi or more; -99).
int nk_crv_ext_poly(NK_CURVE* crv, double length, int end, NK_SPLINE** piece);
int nk_crv_ext_arc(void* crv, double length, int end, NK_SPLINE** piece);
// The pieces of a curve or spline between its meetings with a cutter, in
// parameter order, owned by a new list: 0; -1 NULL list; -2 NULL input; -3
// crv not a curve; -4 a cutter of another kind; -5 no meeting point.
int nk_crv_split_ob(void* crv, void* cutter, NK_LIST** list);
// The sheet swept by a curve along D by d (a surface or a one-face shell).
int nk_crv_extrude_sheet(void* ob, const double* D, double d, void** out);

// ---- ray crossings of loops in parameter space --------------------------------
// Crossings of the ray from (u, v) towards increasing v with te's pedge: a
// count, or -1 when (u, v) lies on the pedge; *err 1 when a spline test
// failed (that spline then counts nothing).
int nk_te_ray_cross(double u, double v, NK_TEDGE* te, int* err);
// One spline with u strictly inside its u-range: 1 crossing above, 0 none,
// -1 on the spline; *err 2 when an evaluation failed.
int nk_bs_ray_cross(double u, double v, NK_SPLINE* bs, int* err);
// The contribution of bs's end point when it lies within tol of the line
// through u: 1 the boundary passes the line above the point, 0 not (or it
// touches and turns back), -1 the point lies on a run along the line.
int nk_bs_ray_end(double u, double v, NK_SPLINE* bs, NK_TEDGE* te, double tol);
// Where u lies against a span running from a to b in u: -2 before, -1 at a,
// 0 inside, 1 at b, 2 beyond (within tol).
int nk_span_u_class(double u, double a, double b, double tol);
// The v of a pedge spline (monotone in u) at u, by bisection of its
// parameter: 0, -1 when an evaluation failed.
int nk_bs_v_at_u(NK_SPLINE* bs, double u, double* v);
// Box (u, v) of a spline's first and last control points.
void nk_bs_end_box(const NK_SPLINE* bs, double* mn, double* mx);

// ---- closed shells swept from faces --------------------------------------------
// A new closed shell swept from the lone face *face along V: the face is its
// bottom (the caller's pointer cleared), a translated copy with the opposite
// flipnorm its top, and one side face per edge of its loops. Outer -1 when
// V runs along the face's oriented normal, else 1. NULL with the face
// untouched when it is not a lone face, a tedge has a twin, the normal
// cannot be evaluated or |V| is not above twice the largest tolerance.
NK_SHELL* nk_face_extrude(NK_FACE** face, const double* V);

// ---- fillets between shells ------------------------------------------------------
// The rolling-ball fillet between two faces (or rings of faces): the shell
// of fillet faces, NULL when none. rA, rB are the signed offsets of the two
// faces, ftol the fillet tolerance, sin_ang the sine of the angle
// tolerance; mode 1 the fillet only, 2 also the face rings trimmed along the
// rails (returned through faceA and faceB, which may be consumed). err: 0;
// 1 / 2 offset of A / B failed; 3 no segments; 4 no fillet face; 5 ring A
// not trimmed; 6 ring B not trimmed; 7 neither, or a trimming failure.
NK_SHELL* nk_fil_sh(NK_FACE** faceA, NK_FACE** faceB, double rA, double rB, double ftol,
                    double sin_ang, int side, int mode, int* err, int* err2);

// ---- planar offsets of curves -------------------------------------------------
// One stretch of an offset: which source spline and parameters each offset
// piece comes from. Records form a doubly linked ring; they point into the
// source and the offset curve without owning them.
struct NK_OFF_SEG {
    NK_OFF_SEG* next;
    NK_OFF_SEG* prev;
    int32_t kind;          // 1 with the source, -1 against it, 2 / -2 convex / concave corner arc
    NK_SPLINE* src0;       // source spline at the start of the stretch
    NK_SPLINE* off0;       // offset spline (or corner arc) there
    double t_src0, t_off0;
    NK_SPLINE* src1;       // the same at the end of the stretch
    NK_SPLINE* off1;
    double t_src1, t_off1;
};
// The parameters of a planar offset (a heap record, not a kernel object).
struct NK_OFF_PAR {
    double normal[3];  // plane normal; zeros for 2-D curves
    int32_t side;      // 1 flips the direction N x T
    double distance;   // > 0
    double tol;        // accuracy of approximated pieces
    NK_OFF_SEG* seg;   // ring filled by the offset, owned; NULL before
};
// A new record with the values copied (zeros for a NULL normal); NULL when
// out of memory.
NK_OFF_PAR* nk_bld_off(const double* normal, int side, double distance, double tol,
                       NK_OFF_SEG* seg);
// Frees the ring and the record and clears the pointer; 0.
int nk_free_off(NK_OFF_PAR** par);
// A new record appended at the end of the ring whose first record is ring
// (a ring of one for NULL); NULL when out of memory.
NK_OFF_SEG* nk_bld_offseg(NK_OFF_SEG* ring, int kind, NK_SPLINE* src0, NK_SPLINE* off0,
                          double t_src0, double t_off0, NK_SPLINE* src1, NK_SPLINE* off1,
                          double t_src1, double t_off1);
// Frees every record of the ring and clears the pointer; 0.
int nk_free_offsegs(NK_OFF_SEG** ring);
// The offset curve of crv by par (form -1, box set), par's ring filled; NULL
// with err 1 (a corner cannot be bridged) or 2 (nothing produced).
NK_CURVE* nk_crv_off(NK_CURVE* crv, NK_OFF_PAR* par, int* err);
// Trims the loops of a raw offset by its ring.
void nk_crv_off_trim(NK_CURVE* off, NK_OFF_PAR* par);
// The planar face between two curves; NULL with code set on failure.
NK_FACE* nk_face_planar_2crv(NK_CURVE* A, NK_CURVE* B, double tol, double tol2, int* code,
                             int* err);

// ---- face slicing along new trimmed-edge pieces, the general trim ----------------
// Splits the faces of the ring holding faces along the pieces (the new
// faces join the ring): *n the pieces used, *unresolved those that could
// not be used, *err HR_CANCEL on cancel. 0, or non-zero on failure.
int nk_face_slice_tedls(NK_FACE* faces, double tol, double tol2, NK_TEDL* tedls, int* n,
                        int* unresolved, int* err);
// Trims an object other than a curve or a single face by a cutter: 0 with
// the result (one object or a list of pieces) in *out, non-zero on failure.
int nk_trim_ob(void* ob, void* cutter, void** out);

// ---- cubic approximation of callback curves ---------------------------------------
// The caller's curve in count blocks of sizes[k] coordinates (total their
// sum): eval fills the point X and unit directions D (total doubles each) at
// the parameters t (count doubles, the midpoints of a's and b's); negative
// on failure. accept answers 0 when the cubic's points Y are close enough
// to the curve's points X.
typedef int (*NK_CB_EVAL)(int depth, int max_depth, void* data, int count, const int* sizes,
                          const double* ta, const double* Xa, const double* Da,
                          const double* tb, const double* Xb, const double* Db, const double* t,
                          double* X, double* D);
typedef int (*NK_CB_ACCEPT)(int depth, int max_depth, void* data, int count, const int* sizes,
                            const double* X, const double* Y);
// Approximates the curve between the samples (t, X, D) at the start, middle
// and end by halving the interval (to max_depth) until each piece, per
// block the cubic blend of its end points and directions, passes accept at
// its middle and quarter samples. out[k] gets a new cubic spline per block,
// pieces joined at triple knots, parametrised by block 0's parameter. 0
// every piece accepted, 1 some kept at the depth limit, 10 eval failed (that
// piece kept as it is), -1 bad input or nothing built. depth < 1 is the top.
int nk_newton_cb(NK_CB_ACCEPT accept, NK_CB_EVAL eval, void* data, int count, const int* sizes,
                 const double* t0, const double* X0, const double* D0, const double* tm,
                 const double* Xm, const double* Dm, const double* t1, const double* X1,
                 const double* D1, int max_depth, int depth, NK_SPLINE** out);

// ===== zero sets of scalar functions on surfaces =============================

// A function builder: from a one-span Bezier patch (3-D; rational patches
// homogeneous) a new scalar patch (dim 1, not rational, on [0, 1] x [0, 1])
// whose zero set is the wanted curve on the patch; NULL on failure. The
// tracer owns what it is given back.
typedef NK_SURFACE* (*NK_ZERO_FN)(NK_SURFACE* patch, void* data);
// Data of the builders (the caller's).
struct NK_ZERO_PLANE {
    double P[3];  // a point of the plane
    double N[3];  // its normal
};
struct NK_ZERO_SILHOUETTE {
    double V[3];  // the view direction (w 0) or the eye point (w 1)
    double w;
};
struct NK_ZERO_ISOCLINE {
    const double* a;  // two directions (3 doubles each, made unit)
    const double* b;
    const double* c;  // the constant
};

// Bernstein arithmetic on one-span patches; c is a patch's coordinate count,
// the weight included. nk_bez_dot: a new scalar patch of the dot products of
// the control points (c coordinates) with v. nk_bez_fill: every control
// point := v. nk_bez_diff_u (_v): the differences of neighbouring points
// along u (v) as a patch of degree max(m - 1, 1) (degree 1: both rows the
// one difference), S's dimension and rational flags. nk_bez_mul_add:
// R[ir] += x A[ia] B[ib] as a product of polynomials (an index at or past a
// patch's coordinate count stands for the constant 1); R's degrees must be
// the sums of A's and B's, else nothing. nk_bez_normal: the 3-D patch
// Su x Sv of differences (for a rational patch the cross product of the
// numerators of the rational partials, the weight times the normal).
NK_SURFACE* nk_bez_dot(NK_SURFACE* S, const double* v);
void nk_bez_fill(NK_SURFACE* S, const double* v);
NK_SURFACE* nk_bez_diff_u(NK_SURFACE* S);
NK_SURFACE* nk_bez_diff_v(NK_SURFACE* S);
void nk_bez_mul_add(NK_SURFACE* A, int ia, NK_SURFACE* B, int ib, double x, NK_SURFACE* R, int ir);
NK_SURFACE* nk_bez_normal(NK_SURFACE* S);

// Builders (NK_ZERO_FN). Isocline (NK_ZERO_ISOCLINE): 2 (N.A)(N.B) - (A.B +
// c) |N|^2 with A, B the unit directions; NULL for a zero direction.
// Silhouette (NK_ZERO_SILHOUETTE): vanishes where the normal is perpendicular
// to V - w S; for a plain patch viewed along V it is (Su x Sv) . V, else
// T . (w_S V - w X) with T the normal patch. Plane section (NK_ZERO_PLANE;
// any 3-D surface, its knots kept): N . X - N . P at each control point,
// N . Xw - (N . P) w for rational points.
NK_SURFACE* nk_zero_fn_isocline(NK_SURFACE* S, void* data);
NK_SURFACE* nk_zero_fn_silhouette(NK_SURFACE* S, void* data);
NK_SURFACE* nk_zero_plane(NK_SURFACE* srf, void* data);

// The zero-set tracers: the zero set of fn on the header's srfB, as curves
// added to the 3-D header's x_crvs, or as curve segments (3-D curve and
// parameter curve on srfB, cseg0) of the parameter-space header, which
// traces within eps and fits within ftol. Callers pass mode 1. 0, or the
// error code also left in *err.
int nk_zero_set_3d(NK_XSS_3D_HEADER* xss3d, NK_ZERO_FN fn, void* data, int mode, int* err);
int nk_zero_set_eps(NK_XSS_HEADER* xss, NK_ZERO_FN fn, void* data, int mode, int* err);

// Splits an untrimmed face, recursively, at the span breaks of its surface
// where the normal jumps (beyond the angle tolerance); the new faces follow
// it in its ring, the new seams are twin pairs. 0, -1 when the spans of the
// surface cannot be had.
int nk_srf_creases(NK_FACE* face);
// Splits te at pedge parameter t, its 3-D edge (own or twin's) at t_edge
// and its twin's pedge at t_twin; te keeps the start. 0 split; 1 t at the
// pedge's start, 2 at its end (nothing changed); -1 the pedge cannot be
// split; -2 the edge parameter outside or the edge not split; -3 the same
// for the twin's pedge.
int nk_te_split_at(double t, double t_edge, double t_twin, NK_TEDGE* te);
// The side of the parameter rectangle a straight one-span pedge lies on:
// 1 v = vmin, 2 u = umax, 3 v = vmax, 4 u = umin, 0 none or another pedge.
int nk_pedge_side(NK_CURVE* pcrv, double umin, double umax, double vmin, double vmax,
                  double tol_u, double tol_v);

// ---- translational and cone surfaces ----------------------------------------
// S(u, v) = A(u) + B(v) - B(start) for 3-D splines: u structure from A, v
// from B; a form the grid leaves open takes the spline's. NULL for bad input.
NK_SURFACE* nk_srf_sum(NK_SPLINE* A, NK_SPLINE* B);
// A swept along d D: S(u, v) = A(u) + the point at v of the line from the
// origin to d D on [min(t0, t1), max(t0, t1)] ([0, 1] for t0 = t1).
NK_SURFACE* nk_srf_extrude(NK_SPLINE* A, const double* D, double d, double t0, double t1);
// Ruled surface from A scaled about P by s0 (v start) to A scaled by s1
// (v end), u along A; ruling domain [t0, t1], or [0, L] for t0 = t1. A zero
// scale collapses its row into a pole.
NK_SURFACE* nk_srf_cone_pt(NK_SPLINE* A, const double* P, double t0, double t1, double s0,
                           double s1);

// ---- monotone pedges and planar faces -----------------------------------------
// Splits the pedges of the tedges te_first .. te_last into splines monotone
// in u and v (mono set); *err set on failure.
NK_TEDGE* nk_xss_split_bs(NK_TEDGE* te_first, NK_TEDGE* te_last, NK_SURFACE* srf, int* err);
// Every tedge of the loop with mono 0 made monotone: their number; 0 with
// *err set at the first failure. The loop's box is recomputed after a split.
int nk_bnd_make_mono(NK_BOUNDARY* bnd, int* err);
// The same over every loop of the face.
int nk_face_te_count(NK_FACE* face, int* err);
// The 2-D image of a 3-D curve in the plane coordinates of (O; X, Y, N):
// (u, v) = ((P - O) . c0, (P - O) . c1) with c0, c1 the first columns of the
// inverse of the matrix with rows X, Y, N. Same degrees, knots, weights and
// forms (LINE kept, other ctypes 0); an open image with coinciding ends is
// closed. NULL for a NULL or non-3-D curve, dependent axes or no spline.
NK_CURVE* nk_crv_to_plane2d(NK_CURVE* crv, const double* O, const double* N, const double* X,
                            const double* Y);
// The outer loop (btype 0) of one tedge per spline of *crv, each with its
// own one-spline 3-D edge and plane pedge (mono 1 for lines, else 0); *crv
// is taken (cleared). NULL, *crv untouched, when the plane mapping fails.
NK_BOUNDARY* nk_bnd_from_plane_crv(NK_CURVE** crv, const double* O, const double* N,
                                   const double* X, const double* Y);
// The planar face (ftype 1) bounded by the closed curve *crv of the plane
// (O, N), made counter-clockwise about N; its plane patch covers the loop's
// box in the plane coordinates of X and Y. *crv is taken once its tedges
// are made. NULL for a NULL curve, |N| = 0, a failed mapping or a failed
// monotone split (the face then freed).
NK_FACE* nk_bld_face_pln(NK_CURVE** crv, const double* O, const double* N, const double* X,
                         const double* Y);
NK_FACE* nk_face_from_plane_crv(NK_CURVE** crv, const double* O, const double* N,
                                const double* X, const double* Y);

// ---- cubic Bezier pieces of blends ---------------------------------------------
// Inner control points C1, C2 (n doubles each) of the cubic from P0 leaving
// along T0 to P1 arriving along T1 (unit directions): 0; 1 when P0 = P1
// (C1 = P0, C2 = P1); -1 for n <= 0 or a NULL argument.
int nk_blend_ctl_pts(int n, const double* P0, const double* T0, const double* P1,
                     const double* T1, double* C1, double* C2);
// Point P and first derivative D (either may be NULL) of the cubic Bezier
// P0 .. P3 at t (exact at 0, 0.5 and 1): 0, -1 for n < 1 or NULL points.
int nk_bez3_eval(int n, const double* P0, const double* P1, const double* P2, const double* P3,
                 double t, double* P, double* D);

// ---- cuts of loops by lines of constant u or v ----------------------------------
// Every value where the loops of the ring from bnd0 meet the line u = const
// (v = const), sorted into two 1-D lists made when NULL: cross (crossings
// and vertex touches) and along (ends of runs along the line and touches
// judged tangential); values are clamped to the surface's range. *err 1
// when a line-spline cut failed. Returns 0.
int nk_bnds_ucut(double u, NK_BOUNDARY* bnd0, NK_CP_LIST** cross, NK_CP_LIST** along, int* err);
int nk_bnds_vcut(double v, NK_BOUNDARY* bnd0, NK_CP_LIST** cross, NK_CP_LIST** along, int* err);
// The same, answering 1 at once (lists unclamped) when a value lies strictly
// within hw of centre; 0 after a full pass.
int nk_bnds_ucut_w(double u, NK_BOUNDARY* bnd0, NK_CP_LIST** cross, NK_CP_LIST** along, double hw,
                   double centre, int* err);
int nk_bnds_vcut_w(double v, NK_BOUNDARY* bnd0, NK_CP_LIST** cross, NK_CP_LIST** along, double hw,
                   double centre, int* err);
// One trimmed edge's share of the cut (1 on a window hit).
int nk_te_ucut(double u, NK_TEDGE* te, NK_CP_LIST** cross, NK_CP_LIST** along, double hw,
               double centre, int* err);
int nk_te_vcut(double v, NK_TEDGE* te, NK_CP_LIST** cross, NK_CP_LIST** along, double hw,
               double centre, int* err);
// Values of a 1-D list moved into the range of bnd0's face's surface in
// direction dir (0 u, 1 v): the count moved; 0 when anything is missing.
int nk_cpl_clamp_dom(NK_CP_LIST** cpl, NK_BOUNDARY* bnd0, int dir);
// The line u = const (v = const) against one pedge spline: 1 with the cut's
// v (u) and spline parameter t, 0 when the control points never reach the
// line or on error (*err 2: no extent across the line or a failed
// evaluation).
int nk_bs_ucut(double u, NK_SPLINE* bs, double* v, double* t, int* err);
int nk_bs_vcut(double v, NK_SPLINE* bs, double* u, double* t, int* err);
// The lowest cut of one loop by the line u = const: 1 when a cut with v
// below *best_v, or one carrying an end code, was found (*best_v, *te, the
// pedge parameter *t and *end updated: 0 clean, 1 at a spline end or within
// 1e-9 of a knot, 2 on a spline lying along the line); -1 when none. Slits
// are skipped; tol is not read (knot closeness is fixed). *err 1 when a
// line-spline cut failed. nk_bnd_vcut_low: the smallest u on v = const.
int nk_bnd_ucut_low(double u, NK_BOUNDARY* bnd, double tol, double* best_v, NK_TEDGE** te, double* t,
                    int* end, int* err);
int nk_bnd_vcut_low(double v, NK_BOUNDARY* bnd, double tol, double* best_u, NK_TEDGE** te, double* t,
                    int* end, int* err);
// 1 when te is a slit: continuity code -2 with its twin in the same loop.
int nk_q_te_slit(NK_TEDGE* te);
// Orientation of a loop in its surface's (u, v): 1 clockwise (a hole), 0
// counter-clockwise, -1 when the test line meets it nowhere, -2 for NULL.
// Failures (*err set through the error hook, routine 7760: 1 a line cut
// failed, 2 the loop is smaller than 1e-9 both ways, 3 no decision after 20
// lines) answer 1. nk_q_sh_outer: the same without a flag.
int nk_bnd_cw_test(NK_BOUNDARY* bnd, int* err);

// ---- point arrays and surfaces of the intersection drivers ---------------------
// *a := a's na points followed by b's nb points (both old arrays freed, *b
// cleared): 0; -1 NULL argument or no memory.
int nk_pts_append(int na, double** a, int nb, double** b);
// Keeps a point only when no later one lies within the API intersection
// tolerance (the last always stays): 0; -1 NULL argument; -2 fewer than 2.
int nk_pts_dedup(int* n, double** pts);
// A new surface from an object: a copy of a surface, of a face's surface
// (transposed when the face's normal is flipped), of a container's first
// member's: 0; -1 NULL out; -2 NULL object; -3 no surface; 1 kept though
// not tangent-continuous; -99 rejected by the check.
int nk_ob_to_srf(void* ob, NK_SURFACE** srf);
// One trimmed edge against one face: the ring of meeting points along the
// edge (NULL when none); *status 0 normal end, *err a failed step.
void nk_x_te_fac(NK_TEDGE* te, NK_FACE* face, double tol, NK_TEFXD** pts, int* status, int* err);

// ---- tidying splines and extrusions --------------------------------------------
// Length of the control polygon over the first dim stored coordinates.
double nk_bs_poly_len(const NK_SPLINE* bs);
// In this order, each when asked: domain [0, polygon length] (nothing more
// for a zero length), equal speed across full interior knots (domain
// kept), interior knots removed within tol; then form and type re-derived.
void nk_bs_improve(NK_SPLINE* bs, int reparam, int rescale, int remove, double tol);
// The same for every spline of a curve; with reparam the splines follow
// one another on [0, sum of the polygon lengths].
void nk_crv_improve(NK_CURVE* crv, int reparam, int rescale, int remove, double tol);
// The surface A(u) + s d D over s in [min(t0, t1), max(t0, t1)] ([0, 1]
// when equal); NULL when A is NULL or not 3-D.
NK_SURFACE* nk_srf_extrude(NK_SPLINE* A, const double* D, double d, double t0, double t1);

// ---- splitting and cutting faces and shells -------------------------------------
// Frees every record of a ring (or NULL-ended chain) of NK_TEDLs with its
// tedge; the caller's pointer is left as it was.
void nk_free_tedls(NK_TEDL** tedls);
// Splits a face (ring) along a curve with the two tolerances: the count of
// new faces, which join the ring; *err non-zero on failure.
int nk_face_split_crv(NK_FACE* face, NK_CURVE* crv, double tol, double tol2, int* err);
// The part of shell A on the side that shell B's orientation selects (a
// new shell), NULL with *err non-zero on failure.
NK_SHELL* nk_sh_csec(NK_SHELL* shA, NK_SHELL* shB, double tol, int* err);
// The NK_TEDL ring of the pieces of a curve (given in parameter space, in
// 3-D, or both) that lie inside a face; flag 1: the pieces follow crv3d.
NK_TEDL* nk_crv_face_tedls(NK_FACE* face, NK_CURVE* pcrv, NK_CURVE* crv3d, double tol, int flag,
                           int* err);
// The parallel rings on faces A and B of one intersection curve, cut at the
// boundary crossings of both faces; ring B is also the result.
NK_TEDL* nk_ff_crv_tedls(NK_FACE* fA, NK_FACE* fB, NK_CURVE* crv3d, NK_CURVE* pcA, NK_CURVE* pcB,
                         double tol, NK_TEDL** ringA, NK_TEDL** ringB, int* err);
// The ring on face A of the pieces of B's boundary edges lying on A.
NK_TEDL* nk_ff_edge_overlaps(NK_FACE* fA, NK_FACE* fB, double tol, int* flag);
// Surface-surface intersection into the header's segment rings.
void nk_x_srf_srf_eps(NK_XSS_HEADER* hdr, int mode, int fit, int* err);
// Slices one face along the tedge pieces: new faces join its ring (*nnew),
// *nslit pieces left as slits; *err non-zero (HR_CANCEL on a stop).
void nk_face_cut_tedls(NK_FACE* face, double tol, NK_TEDL* tedls, int* nnew, int* nslit, int* err);
// Extends a curve lying on a face at one end (0 start, 1 end) to the face's
// boundary, replacing *crv: 0, non-zero on failure.
int nk_crv_ext_to_fbnd(NK_FACE* face, NK_CURVE** crv, int end, double tol_a, double tol_b,
                       void* data);

// ---- square matrices for fitting systems ---------------------------------------
// A square matrix in one of seven storage kinds, elements made on demand:
//   1 sparse rows, each a list sorted by column
//   2 sparse rows, each a height-balanced search tree keyed by column
//   3 one zeroed n x n block
//   4 one zeroed packed lower triangle (j <= i)
//   5 dense rows of n doubles, made when first touched
//   6 dense lower-triangle rows of i + 1 doubles, made when first touched
//   7 rows below n/2 a packed lower triangle, the rest trees as in kind 2
// Sparse entries come from pooled blocks, so making and clearing elements
// does not call the allocator per element.
struct NK_SMAT_ENT {
    int32_t h;          // tree height; 1 for a leaf and in list rows
    NK_SMAT_ENT* left;  // left child; the free-list link while free
    NK_SMAT_ENT* next;  // list successor (kind 1), right child (trees)
    int32_t col;
    double value;
};
// A block is count + 1 entry slots; slot 0 is its header: h = count + 1,
// left = head of the free list (first block only), next = next block.
struct NK_SMAT {
    int32_t kind;         // 1 .. 7
    int32_t m;            // rows (and columns) in use, 0 .. n; set by the user
    int32_t n;            // row slots
    void** rows;          // n row pointers, meaning by kind; owned
    NK_SMAT_ENT* blocks;  // first entry block, NULL until needed; owned
    int32_t blocksize;    // entries per block; 0 means n
};
// A zeroed matrix of n rows (m = 0); NULL for a kind outside 1..7 or n < 0.
NK_SMAT* nk_smat_new(int n, int kind);
void nk_smat_free(NK_SMAT* mat);  // accepts NULL
// Every element 0; sparse entries go back to the pool.
void nk_smat_zero(NK_SMAT* mat);
// The existing element (i, j) or NULL; makes nothing. NULL also for an
// invalid kind, i or j outside 0..n-1, or j > i in triangular storage.
double* nk_smat_get(NK_SMAT* mat, int i, int j);
// Element (i, j), made (zero) when missing; NULL as for nk_smat_get.
double* nk_smat_elem(NK_SMAT* mat, int i, int j);
// Changes the storage kind in place; rows m.. are kept only between kinds
// 1, 2 and 7 -> 1. 0, or -1 for a NULL matrix or a kind outside 1..7.
int nk_smat_convert(NK_SMAT* mat, int kind);
// dst := rows and columns 0..src.m-1 of src (dst zeroed first; dst.m :=
// src.m, or 0 with nothing copied when dst.n < src.m). Only j <= i is
// copied when either matrix is triangular (kinds 4, 6, 7).
void nk_smat_copy(NK_SMAT* src, NK_SMAT* dst);
// Solves the m x m system mat x = rhs in place by Gaussian elimination with
// scaled partial pivoting; rhs holds m pointers to dim doubles each and
// receives the solution. The matrix is left in kind 1, eliminated. *err 0,
// 1 singular (no pivot above 2^-52; rhs partly reduced), 2 stopped through
// the progress ticks, -1 bad arguments (nothing done). Entries in columns
// m.. lie outside the system and are dropped.
void nk_smat_solve(NK_SMAT* mat, double** rhs, int dim, int* err);
// Row operations on kind-1 rows (nothing for other kinds, bad indices, or
// a factor below 2^-52): row l += x row i; row l of dst += x row i of src;
// row l of dst := a fresh copy of row i of src; remove the first entry.
void nk_smat_row_addto(NK_SMAT* mat, double x, int i, int l);
void nk_smat_row_addfrom(double x, NK_SMAT* src, int i, NK_SMAT* dst, int l);
void nk_smat_row_copy(NK_SMAT* src, int i, NK_SMAT* dst, int l);
void nk_smat_row_pop(NK_SMAT* mat, int i);
// Frees every entry of sparse row i (kinds 1, 2, rows n/2.. of 7).
void nk_smat_row_clear(NK_SMAT* mat, int i);
// Completes a kind-1 lower triangle (rows 0..m-1) to its symmetric matrix;
// every row stays sorted.
void nk_smat_symm(NK_SMAT* mat);
