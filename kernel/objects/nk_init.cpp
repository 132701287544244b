// nk_init: kernel start-up. The tolerance block, the binomial table, the
// error hook, the list of exit handlers, and nk_init, which fills the class
// table and installs the default stream and print callbacks.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_num.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

NK_TOL nk_tol;
int32_t* nk_binom[66];
NK_ERR_FN nk_err_hook = nk_err_default;

// 66 rows of C(n, k), row n holding n + 1 entries: 66 * 67 / 2 = 2211.
static int32_t binom_cells[2211];

struct ExitRec {
    void (*fn)();
    ExitRec* next;
};
static ExitRec* exit_head;
static ExitRec* exit_tail;

void nk_init_globals()
{
    int32_t* row = binom_cells;
    for (int n = 0; n < 66; ++n) {
        nk_binom[n] = row;
        row[0] = 1;
        row[n] = 1;
        // Wrapping sums: from row 34 on the middle entries exceed 32 bits and
        // the table holds them modulo 2^32.
        for (int k = 1; k < n; ++k)
            row[k] = (int32_t)((uint32_t)nk_binom[n - 1][k - 1] +
                               (uint32_t)nk_binom[n - 1][k]);
        row += n + 1;
    }

    const double eps = std::ldexp(1.0, -52);
    nk_tol.dist = 1e-6;
    nk_tol.knot = 1e-10;
    nk_tol.tiny = 1e-12;
    nk_tol.tiny2 = 1e-20;
    // One unit in the last place below the double nearest to 1e-5.
    nk_tol.off = std::nextafter(1e-5, 0.0);
    nk_tol.eps = eps;
    nk_tol.eps10 = 10.0 * eps;
    nk_tol.sqrt_eps = std::sqrt(eps);
    nk_tol.eps_sq = eps * eps;
    const double a = 0.5 * 0.017453292519943295;
    nk_tol.cos_ang = std::cos(a);
    nk_tol.sin_ang = std::sin(a);
    nk_tol.sin2_ang = nk_tol.sin_ang * nk_tol.sin_ang;
}

void nk_register_classes(NK_CLASS_REC** table)
{
    void (*const reg[])(NK_CLASS_REC**) = {
        nk_reg_list, nk_reg_point, nk_reg_cp_list, nk_reg_cpl_list,
        nk_reg_sp_array, nk_reg_spline, nk_reg_curve, nk_reg_crvs_list,
        nk_reg_xcc_header, nk_reg_mesh, nk_reg_meshvertex, nk_reg_meshedge,
        nk_reg_meshface, nk_reg_tribezier, nk_reg_surface, nk_reg_srfs_list,
        nk_reg_xcs_header, nk_reg_xss_3d_header, nk_reg_xss_header,
        nk_reg_tedge, nk_reg_boundary, nk_reg_face, nk_reg_shell, nk_reg_part,
        nk_reg_assembly, nk_reg_xff_header, nk_reg_plate};
    for (auto fn : reg)
        fn(table);
}

int nk_init()
{
    nk_init_globals();
    NK_CLASS_REC** table = nk_class_init();
    nk_register_classes(table);
    nk_set_read_fn(nk_io_read_swap);
    nk_set_write_fn(nk_io_write_swap);
    nk_set_print_fn(nk_io_print_console);
    return 0;
}

int nk_at_exit(void (*fn)())
{
    ExitRec* r = (ExitRec*)std::malloc(sizeof(ExitRec));
    if (!r)
        return -1;
    r->fn = fn;
    r->next = nullptr;
    if (exit_tail)
        exit_tail->next = r;
    else
        exit_head = r;
    exit_tail = r;
    return 0;
}

void nk_exit()
{
    // Detach the list first: a handler that registers another one starts a
    // new list for a later call.
    ExitRec* r = exit_head;
    exit_head = exit_tail = nullptr;
    while (r) {
        ExitRec* next = r->next;
        if (r->fn)
            r->fn();
        std::free(r);
        r = next;
    }
}
