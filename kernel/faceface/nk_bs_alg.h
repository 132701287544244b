// nk_bs_alg.h: private to kernel/faceface: a spline unpacked into plain
// arrays (knots and homogeneous rows), its Bezier pieces, and the builder
// of a spline from such arrays. The spline products, sums, derivatives and
// roots work on these.
#pragma once
#include <vector>

struct NK_SPLINE;

// A spline's knots, one per node (2m + n - 1 of them: node0's at K[m - 1]),
// and its m + n control points as homogeneous rows of dim + 1 doubles
// (weight last; 1 for a non-rational spline).
struct NK_BS_ROWS {
    int dim = 0, m = 0, n = 0;
    int rat = 0;                // the source's rational flag
    std::vector<double> K;
    std::vector<double> P;
};

// Unpacks bs; false for an incomplete spline or one without knots.
bool nk_bs_rows_get(const NK_SPLINE* bs, NK_BS_ROWS* r);
// Bezier rows (m + 1 of dim + 1 doubles) of [e, f], which lies within one
// span of positive length: false when no span holds it.
bool nk_bs_rows_bez(const NK_BS_ROWS& r, double e, double f, double* out);
// The distinct knot values of the domain, in order (start and end included).
std::vector<double> nk_bs_rows_breaks(const NK_BS_ROWS& r);
// A new open spline (a ring of one) from r's knots and rows: rat 0 drops
// the weights, -1 keeps the rows homogeneous. Equal consecutive knots share
// a cell. Its form and type are refreshed. NULL when memory runs out.
NK_SPLINE* nk_bs_rows_make(const NK_BS_ROWS& r, int rat);
// A new spline with bs's knots and weights whose control points are the
// images of bs's under map (point of bs's dimension in, to_dim coordinates
// out, false to refuse): the image of the curve itself when map is affine.
// NULL for a zero or non-finite weight, a refused point, a dimension
// beyond the kernel's, or no memory.
typedef bool (*NK_BS_PT_MAP)(const double* P, double* out, void* ctx);
NK_SPLINE* nk_bs_map_pts(const NK_SPLINE* bs, int to_dim, NK_BS_PT_MAP map, void* ctx);
// Piecewise Bezier rows to r: pieces of degree m between the breaks
// (count + 1 values), rows of each piece consecutive; interior knots of
// full multiplicity, a piece's first row taken as the previous one's last.
void nk_bs_rows_from_bez(int dim, int m, const std::vector<double>& breaks,
                         const std::vector<double>& rows, NK_BS_ROWS* r);
// Raises Bezier rows of g doubles from degree m to degree to, in place
// (the vector grows).
void nk_bez_rows_raise(std::vector<double>& rows, int m, int to, int g);
// Bernstein product of a scalar Bezier polynomial (s, degree ms, one double
// a coefficient) and Bezier rows (degree mq, g doubles each) into out
// (ms + mq + 1 rows of g doubles).
void nk_bez_rows_scale(const double* s, int ms, const double* q, int mq, int g, double* out);
