// nk_objects.h: the kernel's object model: the object header, class records
// and the class table, generic operations and the object stream, start-up,
// tolerances and exit, the spline, curve and list records, the topology
// records, points, point lists, intersection results, triangular patches,
// plates and polygon meshes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct NK_ASSEMBLY; struct NK_BOUNDARY; struct NK_CP_LIST; struct NK_CRVS_LIST;
struct NK_CURVE; struct NK_FACE; struct NK_MESHEDGE; struct NK_MESHFACE;
struct NK_MESHVERTEX; struct NK_PART; struct NK_SNODE; struct NK_SPLINE;
struct NK_SURFACE; struct NK_TEDGE;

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
    int32_t parent{};           // parent class id, 0 for NK_OB
    const char* name{};         // unique, at most 98 characters
    int32_t size{};             // bytes of the class's object record
    const NK_MSG_PAIR* msgs{};
    // object level
    int (*check)(void* ob){};
    int (*compare)(void* a, void* b){};
    void* (*copy)(void* ob){};
    void* (*new_ob)(){};
    int (*free)(void** ob){};
    int (*print)(void* ob, int level){};
    int (*read)(void* stream, void* ob){};
    int (*write)(void* ob, void* stream){};
    void* (*next)(void* ob){};
    void* (*prev)(void* ob){};
    void* (*owner)(void* ob){};
    void* (*child)(void* ob, int i){};
    int (*count)(void* ob){};
    int (*nbytes)(void* ob){};
    int (*app_hook)(void* ob){};
    // geometric level
    NK_MMBOX* (*box)(void* ob){};
    int (*rebox)(void* ob){};
    int (*box_pts)(void* ob, double* min, double* max){};
    int (*set_box)(void* ob, const double* min, const double* max){};
    int (*dim)(void* ob){};
    int (*mirror)(void* ob, const double* P, const double* N){};
    int (*scale)(void* ob, const double* P, double s){};
    int (*xform)(void* ob, double** rows){};
    int (*translate)(void* ob, const double* V){};
    // parametric level
    int (*nearest)(void* ob, const double* P, double* t){};
    int (*domain)(void* ob, double* dom){};
    int32_t pdim{};             // 0, 1 for curve-like, 2 for surface-like
    int (*on_ob)(void* ob, const double* P, double tol, double* t){};
    // curve and surface level
    int (*classify)(void* ob, double t){};
    int (*eval1)(double t, void* ob, int side, int nd, double** D){};
    int (*eval2)(double u, double v, void* ob, int quadrant, int nd, double** D){};
    int (*nspans1)(void* ob){};
    int (*nspans2)(void* ob, int* nu, int* nv){};
    int (*spans1)(void* ob, double* t){};
    int (*spans2)(void* ob, double* u, double* v){};
    void* (*split1)(void* ob, double t){};
    void* (*split2)(void* ob, double t, int dir){};
    // Surfaces: where (u, v) lies against the domain, u first: 0 beyond, 1
    // inside, 2 within the knot tolerance inside an end, 3 just beyond it.
    int (*classify2)(void* ob, double u, double v){};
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
// The interior test of a tedge: its 3-D edge against the surface along the
// pedge at a quarter, half and three quarters, and the edge's parameters
// in the pedge's direction. 0 passed, 1 beyond e_tol + pe_tol, 2 wrong
// direction, 3 beyond 1e-6 (both tolerances 0), negative on failure.
int nk_te_interior(NK_TEDGE* te);
// Signed area (positive counter-clockwise) of a 2-D curve's control
// polygons, each starting and ending at its spline's end points: 0, or -1
// for a NULL curve, a failed evaluation or a weight <= 0.
int nk_pcrv_area(NK_CURVE* crv, double* area);
// A loop's turning sense from the sum of its pedges' areas: 1
// counter-clockwise, -1 clockwise, 0 zero, failed or NULL.
int nk_bnd_orient(NK_BOUNDARY* bnd);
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

// List operations.
void nk_list_add(NK_LIST* list, void* ob, int owned);
int nk_list_del(NK_LIST* list);
void* nk_list_next(NK_LIST* list);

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
// Frees the array with its grid through the generic free and clears *arr:
// the nk_free result.
int nk_free_sp_array(NK_SP_ARRAY** arr);
// A new node owning P, linked both ways to each neighbour given; NULL when
// memory runs out (P then stays the caller's).
NK_SPNODE* nk_bld_spt_node(NK_SPNODE* unext, NK_SPNODE* uprev, NK_SPNODE* vnext,
                           NK_SPNODE* vprev, double* P);
// Clears the neighbours' links to *node, frees its dim doubles and the node,
// and clears *node; nothing for NULL.
void nk_free_spt(NK_SPNODE** node, int dim);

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
