// Real roots of a polynomial with quadratics solved in closed form
// (private to kernel/).
#pragma once

// nk_poly_roots with the same normalising, tolerances, critical points and
// end rules, where a piece of a quadratic (after trimming) takes its root
// from the form without cancellation and one Newton step instead of the
// general search (roots that may differ from its in the last bits).
int nk_poly_roots_cf(const double* c, int d, double a, int incl_a, double b, int incl_b,
                     double* roots);
