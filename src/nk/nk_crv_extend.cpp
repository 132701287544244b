// nk_crv_extend: extension pieces of open curves by a length (tangent line,
// arc of the end curvature, polynomial continuation) or up to an object.
// Only the piece is returned, its parameter continuing the curve's.
#include "src/nk/nkapi.h"

#include "kernel/nk.h"

#include <cmath>

// Builds what continues an open curve past one of its ends: a straight piece, an arc or polynomial
// piece, a piece cut off at another object, or a copy of the curve extended to a face boundary.
// nk_crv_extend_to_ob gets its raw piece from nk_crv_extend_piece, which passes kind 0 on to
// nk_crv_extend_line. A nonzero end means the curve's end, 0 its start. Outputs are nulled before
// the other arguments are checked, and working curves are freed before the return.
int nk_crv_extend_line(void* crv, double dist, int end, NK_SPLINE** bs)
{
    if (!bs)
        return -1;
    *bs = nullptr;
    if (!crv)
        return -2;
    if (!(dist > 0.0) || !std::isfinite(dist))
        return -3;
    double dom[2];
    const int dim = nk_dim(crv);
    if (dim < 1 || dim > NK_MAX_DIM || nk_domain(crv, dom) != 0 || !std::isfinite(dom[0]) ||
        !std::isfinite(dom[1]))
        return -4;
    const double te = end ? dom[1] : dom[0];
    double P[NK_MAX_DIM], T[NK_MAX_DIM], Q[NK_MAX_DIM];
    if ((end ? nk_eval1_0_l(te, crv, P) : nk_eval1_0(te, crv, P)) < 0 ||
        (end ? nk_tan1_l(te, crv, T) : nk_tan1(te, crv, T)) < 0 || nk_v_unit(T, dim) == 0)
        return -5;
    for (int i = 0; i < dim; ++i) {
        if (!std::isfinite(P[i]) || !std::isfinite(T[i]))
            return -5;
        Q[i] = end ? P[i] + dist * T[i] : P[i] - dist * T[i];
    }
    NK_SPLINE* line = end ? nk_bs_line(P, Q, dim) : nk_bs_line(Q, P, dim);
    if (!line)
        return -6;
    if (end)
        nk_bs_reparam(line, te, te + dist);
    else
        nk_bs_reparam(line, te - dist, te);
    *bs = line;
    return nk_api_check_out((void**)bs);
}

int nk_crv_extend_piece(void* crv, int kind, double dist, int end, NK_SPLINE** piece)
{
    if (!piece)
        return -1;
    *piece = nullptr;
    // A zero length shares the code for a missing curve; negative lengths and NaN get -3 below.
    if (!crv || dist == 0.0)
        return -2;
    if (!(dist > 0.0))
        return -3;
    if (kind < 0 || kind > 2)
        return -4;
    if (nk_q_crv_open(crv) == 0)
        return -5;
    if (kind == 0)
        return nk_crv_extend_line(crv, dist, end, piece) == 0 ? 0 : -6;
    NK_CURVE* work = nullptr;
    // Kinds 1 and 2 need an NK_CURVE to work on, whatever class came in; kind 0 takes the object
    // as it is.
    if (nk_ob_to_crv(crv, &work) != 0 || !work)
        return kind == 1 ? -7 : -8;
    const int rc = kind == 1 ? nk_crv_ext_arc(work, dist, end, piece)
                             : nk_crv_ext_poly(work, dist, end, piece);
    nk_free_crv(&work);
    // The code -99 passes through unchanged, while other failures become -7 for the arc and -8 for
    // the polynomial.
    if (rc == -99)
        return -99;
    return rc == 0 ? 0 : (kind == 1 ? -7 : -8);
}

// The diagonal of the box around both objects' boxes.
static double union_diag(void* a, void* b)
{
    const NK_MMBOX* ba = nk_ob_box(a);
    const NK_MMBOX* bb = nk_ob_box(b);
    const int da = nk_dim(a), db = nk_dim(b);
    // Objects of different dimension are measured in the coordinates they share.
    const int d = da < db ? da : db;
    if (!ba || !bb || d < 1)
        return 0.0;
    // Boxes spanning 0..1 and 3..4 in x and both 0..3 in y give sqrt(16 + 9) = 5. The caller takes
    // 0 as a failure.
    double s = 0.0;
    for (int i = 0; i < d; ++i) {
        const double lo = std::fmin(ba->min[i], bb->min[i]);
        const double hi = std::fmax(ba->max[i], bb->max[i]);
        s += (hi - lo) * (hi - lo);
    }
    return std::sqrt(s);
}

int nk_crv_extend_to_ob(void* crv, void* ob, int kind, int end, const double* dir, void** piece)
{
    if (!piece)
        return -1;
    *piece = nullptr;
    if (!crv || !ob)
        return -2;
    if (nk_q_crv_open(crv) == 0)
        return -3;
    NK_CURVE* work = nullptr;
    if (nk_ob_to_crv(crv, &work) != 0 || !work)
        return -4;
    // The working curve is shifted to start at 0, so the piece's parameters count from there and
    // not from crv's own start.
    nk_crv_shift_t(0.0, work);
    nk_ob_rebox(work);
    nk_ob_rebox(ob);
    // No two points of the joint box lie further apart than its diagonal, so a straight piece of
    // this length can reach the object wherever it lies ahead.
    const double len = union_diag(work, ob);
    NK_SPLINE* ext = nullptr;
    const int rc = len > 0.0 ? nk_crv_extend_piece(work, kind, len, end, &ext) : -5;
    nk_free_crv(&work);
    if (rc != 0 || !ext)
        return -5;
    NK_LIST* list = nullptr;
    // If the piece misses the object itself and dir is given, the object is swept along dir into a
    // sheet and the piece is cut by that.
    if (nk_crv_split_ob(ext, ob, &list) != 0 && dir) {
        void* sheet = nullptr;
        if (nk_crv_extrude_sheet(ob, dir, len, &sheet) == 0 && sheet)
            nk_crv_split_ob(ext, sheet, &list);
        nk_free(&sheet);
    }
    nk_bs_free(&ext);
    // Fewer than two parts means nothing was cut.
    if (!list || list->length < 2 || !list->link0) {
        nk_free((void**)&list);
        return -6;
    }
    // The piece runs in the curve's direction, so the part touching the curve is the first one at
    // the end but the last one at the start. It is copied because the list is freed below.
    NK_LINK* near = end ? list->link0 : list->link0->prev;
    *piece = near->ob ? nk_copy(near->ob) : nullptr;
    nk_free((void**)&list);
    if (!*piece)
        return -6;
    return nk_api_check_out(piece);
}

int Nk_extend_crv_face_bnd(void* crv, void* face, int ends, void** crv2)
{
    if (!crv2)
        return -1;
    *crv2 = nullptr;
    if (!crv || !face)
        return -2;
    if (nk_q_crv_open(crv) == 0)
        return -3;
    NK_CURVE* res = nullptr;
    if (nk_ob_to_crv(crv, &res) != 0 || !res) {
        nk_free_crv(&res);
        return -4;
    }
    NK_FACE* work = nullptr;
    if (nk_ob_to_face(face, &work) != 0 || !work) {
        nk_free_crv(&res);
        nk_free((void**)&work);
        return -5;
    }
    // Values other than 0 and 1 ask for both ends.
    if (ends != 0 && ends != 1)
        ends = 2;
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    // One end at a time; a failed end stays as it was.
    auto extend = [&](int end) {
        // Works on a copy and replaces res only on success.
        NK_CURVE* c = nk_crv_copy(res, nullptr);
        if (!c)
            return false;
        if (nk_crv_ext_to_fbnd(work, &c, end, tol, tol, nullptr) != 0 || !c) {
            nk_free_crv(&c);
            return false;
        }
        nk_free_crv(&res);
        res = c;
        return true;
    };
    // The end is extended on the result of the start, so both extensions add up in res.
    const bool start_ok = ends != 1 && extend(0);
    const bool end_ok = ends != 0 && extend(1);
    nk_free((void**)&work);
    // Failure is reported only when both ends were asked for and neither worked; a single failed
    // end hands back the unextended copy.
    if (ends == 2 && !start_ok && !end_ok) {
        nk_free_crv(&res);
        return -6;
    }
    *crv2 = res;
    return nk_api_check_out(crv2);
}
