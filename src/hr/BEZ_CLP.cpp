// BEZ_CLP.cpp: closest points on Bezier pieces and curves. A local search
// minimises the squared distance with the one-parameter minimisers; a
// global search descends a subdivision tree best-first by box distance,
// running the local search in every leaf it cannot prune.
#include <algorithm>
#include <cmath>
#include <vector>

#include "src/hr/hr_eval.h"
#include "src/hr/hr_local.h"
#include "src/hr/hr_solve.h"

// Finds the parameter at which a Bezier piece or a NURBS curve comes nearest a target point. The
// Bezier search projects onto a segment directly, runs a local minimisation from a guess, or
// descends a tree; the local way first brackets a minimum and then refines it. A tree search keeps
// its best point in one record, and its leaves call the Bezier search again on a clipped interval,
// so the two are mutually recursive. The curve search either descends a tree of spans or walks
// from span to span, converting them to Bezier form. State that outlives a call is the static
// fallback depth and the span trees stored in a caller's curve tree.
static const char* const hr_source = "BEZ_CLP";

// Local Bezier searches stop when the parameter is known this closely.
static const double local_tolerance = 7.450580707947302e-9;

// ---- bracketing -------------------------------------------------------------

int HR_BracketMinimum(HR_MinimizeFunc func, void* context, int count, double* t0, double* t,
                      double* t1)
{
    // Narrows t0..t1 until the value at t is below both ends, and returns 0 with the three
    // parameters. A positive code from func ends the search at once and is passed on, with t the
    // point that caused it. Running out of steps also gives 0, so a 0 alone does not prove that t
    // lies below the ends.
    if (!func || !t0 || !t || !t1)
        return -1;
    double a = *t0, b = *t1;
    if (b < a)
        std::swap(a, b);
    // Catches an empty interval and a NaN bound.
    if (!(a < b)) {
        *t0 = a;
        *t1 = b;
        *t = 0.5 * (a + b);
        return -1;
    }
    double x = *t;
    // A count below 1 asks for the defaults: 30 steps from the midpoint, with the caller's guess
    // ignored.
    if (count < 1) {
        count = 30;
        x = 0.5 * (a + b);
    }
    double fa, da, fb, db, fx = 0.0, dx = 0.0;
    if (func(context, a, &fa, &da) < 0) {
        HR_ERROR("f(t0) eval failed in HR_BracketMinimum");
        return -1;
    }
    if (func(context, b, &fb, &db) < 0) {
        HR_ERROR("f(t1) eval failed in HR_BracketMinimum");
        return -1;
    }
    int rc = 0;
    for (int step = 0; step < count; step++) {
        rc = func(context, x, &fx, &dx);
        if (rc < 0) {
            HR_ERROR("f(t) eval failed in HR_BracketMinimum");
            *t0 = a;
            *t = x;
            *t1 = b;
            return -1;
        }
        if (rc > 0 || (fx < fa && fx < fb))
            break;
        // The vertex of the parabola through the three points, when the
        // end slopes say the minimum lies between them.
        double u = x;
        // For t * t on -1..3 with x = 2 the values are 1, 4 and 9; num is 48, den is 12, and u = 2
        // - 48 / 24 = 0, the true minimum.
        if (da < 0.0 && db > 0.0) {
            double p = (x - a) * (fx - fb);
            double q = (x - b) * (fx - fa);
            double num = q * (x - b) - p * (x - a);
            double den = q - p;
            // Three points almost on a line have no usable vertex. u then stays at x, which
            // becomes an end of the interval below, so the interior test fails and the midpoint is
            // taken.
            if (std::fabs(den) > std::fabs(num) * HR_SQRT_EPSILON)
                u = x - num / (2.0 * den);
        }
        // x was not below both ends, so it replaces the higher end and the lower one is kept.
        if (fa <= fb) {
            b = x;
            fb = fx;
            db = dx;
        } else {
            a = x;
            fa = fx;
            da = dx;
        }
        // A new point must keep 1/64 of the width away from the ends; otherwise steps could creep
        // along one end and hardly shrink the interval.
        double s = (b - a) / 64.0;
        x = (a + s < u && u < b - s) ? u : 0.5 * (a + b);
    }
    *t0 = a;
    *t = x;
    *t1 = b;
    return rc;
}

// ---- local search on a Bezier piece -------------------------------------------

// A Bezier translated so that the target is the origin: f = |B(t)|^2.
struct BezierDistanceContext {
    double threshold;  // squared stop distance
    double* work;      // 2 x dim doubles: point and derivative
    // Vertices already moved by the target, so the evaluator works on differences. This is the
    // copy made by HR_EvBezierClosestPoint.
    const double* cv;
    int dim, is_rat, order;
};

// Gives the squared distance and its slope 2 * P.D. The return value 1 tells the minimisers to
// stop because the threshold is reached, and -1 reports a failed evaluation with f and df not set.
static int EvBezierDistance2(void* context, double t, double* f, double* df)
{
    BezierDistanceContext* c = static_cast<BezierDistanceContext*>(context);
    double* P = c->work;
    double* D = c->work + c->dim;
    double* ap[2] = {P, D};
    if (HR_EvBezierInterval(c->dim, c->is_rat, c->order, c->cv, 0.0, 1.0, t, 1, ap) != 0) {
        HR_ERROR("Evaluator failed.");
        return -1;
    }
    *f = HR_DotProduct(c->dim, P, P);
    *df = 2.0 * HR_DotProduct(c->dim, P, D);
    return *f <= c->threshold ? 1 : 0;
}

// 0 found, 2 the minimiser did not converge, 3 stopped by the threshold
// but neither close enough nor narrow enough, -1 failure.
static int BezierLocalClosestPoint(BezierDistanceContext* ctx, double t0, double t1,
                                   double tolerance, double* t)
{
    double guess = std::clamp(*t, t0, t1);
    *t = guess;
    // A tolerance finer than the rounding of the interval could never be met. An interval no wider
    // than the tolerance needs no search, and the clamped guess is the answer.
    tolerance = std::max(tolerance, (t1 - t0) * HR_EPSILON);
    if (!(tolerance < t1 - t0))
        return 0;
    // Counts the halvings from the full width down to the tolerance and adds a reserve, within 30
    // to 100. For width 1 and local_tolerance the logarithm is just under 27, is cut to 26 and
    // gives 36 steps.
    int n = (int)std::log2((t1 - t0) / tolerance);
    n = n < 20 ? 30 : n <= 90 ? n + 10 : 100;

    double f0, d0, f1, d1, fg, dg;
    if (EvBezierDistance2(ctx, t0, &f0, &d0) < 0 || EvBezierDistance2(ctx, t1, &f1, &d1) < 0)
        return -1;
    if (t0 < guess && guess < t1) {
        if (EvBezierDistance2(ctx, guess, &fg, &dg) < 0)
            return -1;
    } else if (guess == t0) {
        fg = f0;
        dg = d0;
    } else {
        fg = f1;
        dg = d1;
    }
    const double thr = ctx->threshold;
    // t0 is the lowest of the three samples and the distance rises from there into the interval,
    // so it is accepted as the local minimum. The next test is its mirror image at t1, where the
    // slope must be negative.
    if (f0 <= fg && f0 <= f1 && (d0 > 0.0 || f0 <= thr)) {
        *t = t0;
        return 0;
    }
    if (f1 <= fg && f1 <= f0 && (d1 < 0.0 || f1 <= thr)) {
        *t = t1;
        return 0;
    }
    if (fg <= f0 && fg <= f1 && fg <= thr)
        return 0;

    // The bracketing needs a start strictly between the ends, so a guess on an end moves 1/64 of
    // the width inwards: 0 becomes 1/64 on 0..1.
    if (guess == t0)
        guess = (63.0 * t0 + t1) / 64.0;
    else if (guess >= t1)
        guess = (63.0 * t1 + t0) / 64.0;
    // Rounding on a very narrow interval can leave the guess on an end after all.
    if (!(t0 < guess && guess < t1))
        guess = 0.5 * (t0 + t1);

    double a = t0, g = guess, b = t1;
    int rc = HR_BracketMinimum(EvBezierDistance2, ctx, n, &a, &g, &b);
    if (rc < 0) {
        *t = 0.5 * (a + b);
        return -1;
    }
    // The threshold stopped the bracketing. It hands back parameters but no values, so the three
    // points are evaluated again and the lowest wins.
    if (rc > 0) {
        double fa, fb;
        if (EvBezierDistance2(ctx, g, &fg, &dg) < 0 || EvBezierDistance2(ctx, a, &fa, &d0) < 0 ||
            EvBezierDistance2(ctx, b, &fb, &d1) < 0)
            return -1;
        double best = g, fbest = fg;
        if (fa < fbest) {
            best = a;
            fbest = fa;
        }
        if (fb < fbest) {
            best = b;
            fbest = fb;
        }
        *t = best;
        return (b - a <= tolerance || fbest <= thr) ? 0 : 3;
    }
    rc = HR_NRdbrent(EvBezierDistance2, ctx, a, g, b, HR_EPSILON, tolerance, n, t);
    if (rc < 0) {
        HR_ERROR("evaluator error");
        return -1;
    }
    // Codes 0 and 1 both count as found. The 2 below makes HR_EvBezierClosestPoint go on to a tree
    // search while the fallback depth allows it.
    if (rc == 0 || rc == 1)
        return 0;
    HR_WARNING("HR_NRdbrent() didn't converge.");
    return 2;
}

// ---- tree search ----------------------------------------------------------------

struct ClosestPointSearch {
    double t0, t1;        // search interval in the parameter of the tree's top object
    double best_t;
    // A plain distance, not squared, so it compares directly with the box distances.
    double best_distance;
    int dim, is_rat, order;
    // When both this and curve are null, SearchLeaf evaluates the leaf's own vertices.
    const double* bez_cv;  // the whole Bezier, or null
    const HR_Nurb* curve;  // the curve, or null
    const double* target;
    // Stays 0 until a leaf has been measured. Until then best_distance is only a preset figure: it
    // does not prune, and the first leaf replaces it even with a larger distance.
    int have_best;
};

// A search of t0 .. t1 for the point nearest target, its best so far the
// start t0; the caller names the Bezier or the curve.
static ClosestPointSearch NewClosestPointSearch(double t0, double t1, int dim, int is_rat,
                                                int order, const double* target)
{
    // The values follow the order of the struct's fields, so a new or moved field must be matched
    // here.
    return ClosestPointSearch{t0, t1, t0, 0.0, dim, is_rat, order, nullptr, nullptr, target, 0};
}

// The part of t0 .. t1 inside the leaf's interval a .. b, as local
// parameters s0 .. s1 with the start guess s. -1 disjoint; 1 degenerate
// (s is the answer); 0 a proper interval.
static int ClipNodeInterval(double a, double b, double t0, double t1, double* s0, double* s1,
                            double* s)
{
    // Intervals that merely touch are not disjoint; they end up as the degenerate case at the
    // shared end. Leaf 2..4 against a search of 3..10 gives s0 = 0.5, s1 = 1 and s = 0.75.
    if (t1 < a || b < t0)
        return -1;
    *s0 = t0 <= a ? 0.0 : (t0 - a) / (b - a);
    *s1 = t1 >= b ? 1.0 : (t1 - a) / (b - a);
    // Ends within HR_SQRT_EPSILON of 0 or 1 snap onto them, and slivers shorter than that become a
    // single parameter, so no minimisation runs on an interval too short for it.
    const double near_one = 1.0 - HR_SQRT_EPSILON;
    if (*s1 <= HR_SQRT_EPSILON) {
        *s0 = *s1 = *s = 0.0;
        return 1;
    }
    if (*s0 >= near_one) {
        *s0 = *s1 = *s = 1.0;
        return 1;
    }
    if (*s1 - *s0 <= HR_SQRT_EPSILON) {
        *s = 0.5 * (*s0 + *s1);
        return 1;
    }
    if (*s0 < HR_SQRT_EPSILON)
        *s0 = 0.0;
    if (*s1 >= near_one)
        *s1 = 1.0;
    *s = 0.5 * (*s0 + *s1);
    return 0;
}

static int SearchClosestPoint(ClosestPointSearch* st, HR_TreeNode* node);

// Searches one leaf, maps the answer back to the parameter of the whole object and records it if
// it is nearer. A Bezier piece and a curve span differ only in where their bounds and vertices are
// stored.
static int SearchLeaf(ClosestPointSearch* st, HR_TreeNode* node)
{
    double a, b;
    const double* cv;
    int span_index = 0;
    if (node->kind == HR_TREE_BEZIER_PIECE) {
        HR_TreeBezierPiece* piece = static_cast<HR_TreeBezierPiece*>(node);
        a = piece->a;
        b = piece->b;
        cv = piece->cv;
    } else {
        HR_TreeCurveSpan* span = static_cast<HR_TreeCurveSpan*>(node);
        a = span->a;
        b = span->b;
        cv = span->cv;
        span_index = span->span_index;
    }
    double s0, s1, s;
    // In the degenerate case s is already the answer, so the search below is skipped but the point
    // is still measured.
    int clip = ClipNodeInterval(a, b, st->t0, st->t1, &s0, &s1, &s);
    if (clip < 0)
        return 0;
    int rc = 0;
    if (clip == 0) {
        if (node->kind == HR_TREE_CURVE_SPAN && st->order > 2) {
            // Spans get their own trees lazily, only where the search reaches.
            HR_TreeCurveSpan* span = static_cast<HR_TreeCurveSpan*>(node);
            // The new tree is stored in the span, so later searches with the same curve tree find
            // it ready. Searches therefore write to the tree they are given.
            if (!span->bez_tree) {
                rc = HR_CreateBezierTree(st->dim, st->is_rat, st->order, cv, 0, &span->bez_tree);
                if (rc != 0)
                    return rc;
                // The span takes over the box of its tree's root, and later distance tests on this
                // span use that.
                for (int i = 0; i < 3; i++) {
                    span->box_min[i] = span->bez_tree->root.box_min[i];
                    span->box_max[i] = span->bez_tree->root.box_max[i];
                }
            }
            rc = HR_EvBezierClosestPoint(2, st->dim, st->is_rat, st->order, span->bez_tree, s0,
                                         s1, st->target, &s);
        } else {
            // Bezier pieces and straight spans use the local search from the middle of the clipped
            // interval.
            rc = HR_EvBezierClosestPoint(0, st->dim, st->is_rat, st->order, cv, s0, s1,
                                         st->target, &s);
        }
    }
    // This form gives exactly a at s = 0 and b at s = 1; the clamp removes rounding that would
    // leave the search interval.
    double t = std::clamp(b * s + (1.0 - s) * a, st->t0, st->t1);

    // A failed evaluation leaves the point far away, so it never wins.
    double P[3] = {1.0e150, 1.0e150, 1.0e150};
    double* ap[1] = {P};
    // The distance is measured on the whole Bezier or curve when there is one, so leaves are
    // compared on the caller's object and not on subdivided vertices.
    if (st->bez_cv)
        HR_EvBezierInterval(st->dim, st->is_rat, st->order, st->bez_cv, 0.0, 1.0, t, 0, ap);
    else if (st->curve)
        HR_EvNurbPoint(st->curve, span_index, t, P);
    else
        HR_EvBezierInterval(st->dim, st->is_rat, st->order, cv, 0.0, 1.0, s, 0, ap);
    double d = HR_Distance(st->dim, P, st->target);
    if (!st->have_best || d < st->best_distance) {
        st->best_distance = d;
        st->best_t = t;
        st->have_best = 1;
    }
    // A code from the local search is passed up, though the point it left has been measured and
    // may be the best.
    return rc;
}

// Visits the child with the nearer box first, so that the best distance drops early and the other
// child can often be skipped. If the first child yields 1.5 and the other box is 2 away, nothing
// in that box can win.
static int SearchClosestPoint(ClosestPointSearch* st, HR_TreeNode* node)
{
    if (!(node->kind & 2))
        return SearchLeaf(st, node);
    // Distance 0 cannot be improved, so the rest of the tree is left alone.
    if (st->have_best && st->best_distance == 0.0)
        return 0;
    HR_TreeInner* inner = static_cast<HR_TreeInner*>(node);
    double d[2];
    for (int c = 0; c < 2; c++) {
        HR_TreeNode* child = inner->child[c];
        if (child)
            HR_GetPointBoxDistance(st->dim, st->target, child->box_min, child->box_max, &d[c],
                                   nullptr);
        else
            d[c] = 2.0 * std::fabs(st->best_distance) + 1.0;
    }
    int first = d[1] < d[0] ? 1 : 0;
    int rc = 0;
    for (int c : {first, 1 - first}) {
        HR_TreeNode* child = inner->child[c];
        // The test comes after the first child's search, so the second child is judged by the
        // updated best distance.
        if (child && (!st->have_best || d[c] < st->best_distance))
            rc = SearchClosestPoint(st, child);
    }
    return rc;
}

// ---- Bezier closest point -----------------------------------------------------------

// Depth of local searches that fell back to a tree search of a piece of a
// piece: bounds the recursion on data no search can handle (NaN vertices).
static int fallback_depth = 0;

// Method 0 searches locally from the guess in t, method 1 builds a tree from the vertices and
// method 2 takes pBez as a ready tree. Method 0 turns to a tree as well when its local search
// fails or does not converge. The answer always lies in the part of t0..t1 within 0..1.
int HR_EvBezierClosestPoint(int method, int dim, int is_rat, int order, const void* pBez,
                            double t0, double t1, const double* pPoint, double* t)
{
    HR_ILLEGAL_IF(dim < 1 || is_rat < 0 || is_rat > 1 || order < 2 || !pBez || !t);
    HR_ILLEGAL_IF(method < 0 || method > 2 || !pPoint);
    if (t0 < 0.0)
        t0 = 0.0;
    if (t1 > 1.0)
        t1 = 1.0;
    // A single parameter is its own answer. An interval wholly outside, such as 1.2..1.5, becomes
    // 1.2..1 by the clipping and fails the next check.
    if (t0 == t1) {
        *t = t0;
        return 0;
    }
    HR_ILLEGAL_IF_TEXT(t1 < t0, "t0 > t1");
    // Only method 0 reads t. For the others the midpoint is what remains if building the tree
    // fails.
    if (method == 0)
        *t = std::clamp(*t, t0, t1);
    else
        *t = 0.5 * (t0 + t1);
    const int cvdim = dim + is_rat;

    if (order == 2 && method != 2) {
        // A segment: project, then map the fraction along the segment to
        // the rational parameter.
        const double* cv = static_cast<const double*>(pBez);
        double r = 1.0;
        std::vector<double> ends(2 * (size_t)dim);
        double w0 = 1.0, w1 = 1.0;
        if (is_rat) {
            w0 = cv[dim];
            w1 = cv[cvdim + dim];
            if (w0 == 0.0 || w1 == 0.0)
                return -1;
            // Weights of opposite sign would put a pole between the ends, so the ratio must be
            // positive.
            r = w0 / w1;
            if (!(r > 0.0))
                return -1;
        }
        for (int i = 0; i < dim; i++) {
            ends[i] = cv[i] / w0;
            ends[dim + i] = cv[cvdim + i] / w1;
        }
        // Clamping the fraction first keeps it clear of the rational map's pole.
        double s;
        HR_ClosestPointOnSegment(dim, ends.data(), ends.data() + dim, pPoint, &s);
        // Inverts s = u * w1 / ((1 - u) * w0 + u * w1). With weights 2 and 1, r is 2 and the
        // middle of the segment, s = 0.5, lies at u = 1 / 1.5 = 2/3. The map is increasing, so
        // clamping u gives the nearest allowed point.
        double u = r == 1.0 ? s : r * s / ((r - 1.0) * s + 1.0);
        *t = std::clamp(u, t0, t1);
        return 0;
    }

    int rc = 0;
    if (method == 0) {
        const double* cv = static_cast<const double*>(pBez);
        // Moves a copy so that the target becomes the origin. A homogeneous vertex must shift by
        // weight times target: 6 with weight 2 is the point 3, and for target 1 it becomes 4, the
        // point 2.
        std::vector<double> moved(cv, cv + (size_t)order * cvdim);
        for (int k = 0; k < order; k++) {
            double* V = moved.data() + (size_t)k * cvdim;
            double w = is_rat ? V[dim] : 1.0;
            for (int i = 0; i < dim; i++)
                V[i] -= pPoint[i] * w;
        }
        std::vector<double> work(2 * (size_t)dim);
        // Threshold 0 means that only an exact hit stops the search early.
        BezierDistanceContext ctx = {0.0, work.data(), moved.data(), dim, is_rat, order};
        rc = BezierLocalClosestPoint(&ctx, t0, t1, local_tolerance, t);
        // Codes -1, 2 and 3 continue with the tree search below. From depth 3 on they are returned
        // instead, which ends the recursion.
        if (rc == 0 || rc == 1 || fallback_depth >= 3)
            return rc;
    }

    // The point buffers and the tree boxes hold three coordinates, so tree searches stop at
    // dimension 3. The local search above has no such limit.
    HR_ILLEGAL_IF(dim > 3);
    HR_BezierTree* tree = nullptr;
    HR_BezierTree* own = nullptr;
    if (method == 2) {
        // A tree from the caller is only borrowed. own is set only for a tree built here, so the
        // release at the end leaves the caller's alone.
        tree = const_cast<HR_BezierTree*>(static_cast<const HR_BezierTree*>(pBez));
    } else {
        rc = HR_CreateBezierTree(dim, is_rat, order, static_cast<const double*>(pBez), 0, &own);
        if (rc != 0)
            return rc;
        tree = own;
    }
    ClosestPointSearch st = NewClosestPointSearch(t0, t1, dim, is_rat, order, pPoint);
    st.bez_cv = method == 2 ? nullptr : static_cast<const double*>(pBez);
    // The first best distance: to the start of the leftmost piece.
    HR_TreeNode* node = &tree->root;
    // Follows the first children down to a leaf, whose first vertex is the start of the piece.
    while (node->kind & 2)
        node = static_cast<HR_TreeInner*>(node)->child[0];
    const double* V = static_cast<HR_TreeBezierPiece*>(node)->cv;
    double P[3];
    // A zero weight cannot be divided by, so the raw coordinates serve for this preset distance.
    double w = is_rat && V[dim] != 0.0 ? V[dim] : 1.0;
    for (int i = 0; i < dim; i++)
        P[i] = V[i] / w;
    st.best_distance = HR_Distance(dim, P, pPoint);

    // Method 0 arrives here only after a failed local search, and the leaves below call method 0
    // again. The count must go down again on every way out, so no return may be placed between the
    // two changes.
    if (method == 0)
        fallback_depth++;
    rc = SearchClosestPoint(&st, &tree->root);
    if (method == 0)
        fallback_depth--;
    *t = st.best_t;
    HR_FreeBezierTree(&own);
    return rc;
}

// ---- cubic given by four points ---------------------------------------------------

struct CubicDistanceContext {
    double threshold;
    // The caller's four points, referenced and not copied, so they must stay valid during the
    // search.
    const double* P[4];
    const double* target;
    double* work;  // 2 x dim doubles
    int dim;
};

// Same contract as EvBezierDistance2, but the target is subtracted after the evaluation; the
// derivative does not depend on it.
static int EvCubicBezierDistance2(void* context, double t, double* f, double* df)
{
    CubicDistanceContext* c = static_cast<CubicDistanceContext*>(context);
    double* C = c->work;
    double* D = c->work + c->dim;
    HR_EvCubicBezier(c->dim, c->P[0], c->P[1], c->P[2], c->P[3], t, C, D);
    for (int i = 0; i < c->dim; i++)
        C[i] -= c->target[i];
    *f = HR_DotProduct(c->dim, C, C);
    *df = 2.0 * HR_DotProduct(c->dim, C, D);
    return *f <= c->threshold ? 1 : 0;
}

int HR_CubicBezierClosestPoint(int dim, const double* P0, const double* P1, const double* P2,
                               const double* P3, double t0, double t1, const double* pPoint,
                               double stop_distance, double tolerance, int max_it, double* t)
{
    if (!P0 || !P1 || !P2 || !P3 || !pPoint || !t || dim < 1)
        return -1;
    // The guess must lie strictly inside the interval. With a guess on an end the function returns
    // -1 and leaves t as it was.
    if (!(0.0 <= t0 && t0 < t1 && t1 <= 1.0) || !(t0 < *t && *t < t1))
        return -1;
    std::vector<double> work(2 * (size_t)dim);
    // The evaluator compares squared distances, so the stop distance is squared: 0.01 becomes
    // 0.0001. A negative one counts as 0.
    double stop = stop_distance > 0.0 ? stop_distance : 0.0;
    CubicDistanceContext ctx = {stop * stop, {P0, P1, P2, P3}, pPoint, work.data(), dim};
    // A floor of 5 also keeps the count from reaching the value at which HR_BracketMinimum would
    // ignore the guess.
    if (max_it < 5)
        max_it = 5;
    double f, df;
    // An end already within the stop distance is accepted at once, t0 before t1, even if a nearer
    // point lies between them.
    if (EvCubicBezierDistance2(&ctx, t0, &f, &df) > 0) {
        *t = t0;
        return 0;
    }
    if (EvCubicBezierDistance2(&ctx, t1, &f, &df) > 0) {
        *t = t1;
        return 0;
    }
    double a = t0, m = *t, b = t1;
    int rc = HR_BracketMinimum(EvCubicBezierDistance2, &ctx, max_it, &a, &m, &b);
    if (rc < 0)
        return -1;
    *t = m;
    // The stop distance was reached while bracketing, so m is good enough without refinement.
    if (rc > 0)
        return 0;
    double result;
    // The result goes to a local variable, so after an evaluator failure t still holds the
    // bracketed point.
    rc = HR_NRdbrent(EvCubicBezierDistance2, &ctx, a, m, b, HR_EPSILON, 0.5 * tolerance, max_it,
                     &result);
    if (rc < 0) {
        HR_ERROR("HR_NRdbrent() evaluator error.");
        return -1;
    }
    *t = result;
    return rc > 0 ? 1 : 0;
}

// ---- curve closest point ---------------------------------------------------------

int HR_EvNurbClosestPoint(int method, const void* pNurb, double t0, double t1,
                          const double* pPoint, double* t)
{
    // The methods match those of HR_EvBezierClosestPoint: 0 walks the spans from the guess in t, 1
    // builds a curve tree for this call, and 2 receives a ready one as pNurb.
    HR_ILLEGAL_IF(!pNurb || t0 > t1 || !pPoint || !t || method < 0 || method > 2);
    HR_NurbTree* tree = nullptr;
    const HR_Nurb* nurb;
    if (method == 2) {
        tree = const_cast<HR_NurbTree*>(static_cast<const HR_NurbTree*>(pNurb));
        HR_ILLEGAL_IF(tree->kind != HR_TREE_CURVE_HEADER || !tree->curve);
        nurb = tree->curve;
    } else {
        nurb = static_cast<const HR_Nurb*>(pNurb);
    }
    HR_ILLEGAL_IF(!nurb->knot || !nurb->cv || nurb->dim < 1 || nurb->is_rat < 0 ||
                  nurb->is_rat > 1 || nurb->order < 2 || nurb->cv_count < nurb->order);
    const int dim = nurb->dim, is_rat = nurb->is_rat, order = nurb->order;
    const int cv_count = nurb->cv_count, cvdim = dim + is_rat;
    const double* knot = nurb->knot;
    // The curve's domain runs from knot[order - 2] to knot[cv_count - 1]. With order 4 and 4
    // vertices that is knot[2] to knot[3].
    const double d0 = knot[order - 2], d1 = knot[cv_count - 1];
    HR_ILLEGAL_IF_TEXT(!(d0 <= d1), "knot[order-2] > knot[cv_count-1]");
    // An interval outside the domain shrinks to the nearer domain end: 3..4 on a domain of 0..1
    // becomes 1..1, and the answer is 1.
    t0 = std::clamp(t0, d0, d1);
    t1 = std::clamp(t1, d0, d1);
    HR_ILLEGAL_IF_TEXT(t1 < t0, "t0 > t1");

    if (method != 0) {
        *t = 0.5 * (t0 + t1);
        if (t0 == t1)
            return 0;
        HR_NurbTree* own = nullptr;
        if (method == 1) {
            int rc = HR_CreateNurbTree(nurb, &own);
            if (rc != 0)
                return rc;
            // A tree built here is released after the search, while a tree from the caller stays
            // and keeps the span trees added to it.
            tree = own;
        }
        ClosestPointSearch st = NewClosestPointSearch(t0, t1, dim, is_rat, order, pPoint);
        st.curve = nurb;
        double P[3] = {1.0e150, 1.0e150, 1.0e150};
        HR_EvNurbPoint(nurb, 0, t0, P);
        st.best_distance = HR_Distance(dim, P, pPoint);
        int rc = SearchClosestPoint(&st, tree);
        *t = st.best_t;
        HR_FreeNurbTree(&own);
        return rc;
    }

    // Local search: the span of the guess, then its neighbours as long as
    // the distance keeps falling across a span end, in one direction only.
    *t = std::clamp(*t, t0, t1);
    if (t0 == t1)
        return 0;
    // Spans are numbered from 0: 7 vertices of order 4 give the last span number 3.
    const int last_span = cv_count - order;
    int span = 0;
    HR_GetKnotSpan(order, cv_count, knot, *t, +1, 0, &span);
    std::vector<double> bez((size_t)order * cvdim);
    // Direction of the walk: 0 before the first step, then -1 or +1 for good. Without it the walk
    // could go back and forth across one knot.
    int flag = 0;
    int rc = 0;
    for (;;) {
        if (t0 == t1) {
            *t = t0;
            return rc;
        }
        // After a step *t lies exactly on a knot, and the side argument asks for the span beyond
        // it in the walking direction and not the one just searched.
        HR_GetKnotSpan(order, cv_count, knot, *t, flag == -1 ? -1 : +1, span, &span);
        const double a = knot[span + order - 2], b = knot[span + order - 1];
        if (!(a < b))
            return -1;  // an unusable knot vector: no span holds *t
        // The conversion overwrites the vertices it is given, so it works on a copy and the curve
        // stays unchanged.
        std::copy(nurb->cv + (size_t)span * cvdim, nurb->cv + (size_t)(span + order) * cvdim,
                  bez.begin());
        HR_ConvertSpanToBezier(cvdim, order, bez.data(), knot + span, a, b);
        // Restricts the local search to the part of the span inside t0..t1, in local parameters
        // 0..1.
        double s0 = t0 <= a ? 0.0 : (t0 - a) / (b - a);
        double s1 = t1 >= b ? 1.0 : (t1 - a) / (b - a);
        double s = (*t - a) / (b - a);
        rc = HR_EvBezierClosestPoint(0, dim, is_rat, order, bez.data(), s0, s1, pPoint, &s);
        // The nearest point is the span's start, so the distance may go on falling in the span
        // before. With spans 0..1 and 1..2, a guess of 1.5 and the minimum at 0.4, the first pass
        // gives s = 0, and the second searches 0..1 and finds 0.4.
        if (s == 0.0 && a > t0 && flag != +1 && span > 0) {
            // Cutting the interval at the crossed knot makes it shorter with every step, so the
            // walk ends.
            t1 = a;
            *t = a;
            flag = -1;
            continue;
        }
        // The mirror case towards higher parameters: the nearest point is the span's end, and t0
        // moves up to it.
        if (s == 1.0 && t1 > b && flag != -1 && span < last_span) {
            t0 = b;
            *t = b;
            flag = +1;
            continue;
        }
        *t = std::clamp(b * s + (1.0 - s) * a, t0, t1);
        return rc;
    }
}
