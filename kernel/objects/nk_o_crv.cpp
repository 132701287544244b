// nk_o_crv: the class NK_CURVE, a ring of splines joined end to end with a
// closure form. Most operations walk the ring and apply the spline
// operation to each; evaluation finds the spline from the cursor bs.
#include "kernel/objects/nk_objects.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_o_int.h"

#include <cmath>
#include <vector>

// Holds a curve as a circular chain of splines and supplies the operations the class table calls
// on it. bs0 is the first spline, bs0->prev the last, and nbs the expected count; the ring is
// circular in memory even when the curve is open. A form below 0 has no domain, 0 is open, and
// above 0 the parameter wraps around. Most operations take the splines from ring_of(), while
// evaluation locates one spline by its knots and leaves the cursor bs on it. The box is a cache
// over the splines' boxes and is refreshed by rebox().
static const char* const check_msgs[] = {
    "0: 14 (number of valid NK_CURVE nk_check() messages)",
    "1: NK_CURVE object class record is corrupt.",
    "2: ->bs0 is NULL.",
    "3: ->nbs < 1.",
    "4: ->form < -1 or ->form > 2.",
    "5: ->bs0->prev is NULL.",
    "6: ->bs0->prev->next != ->bs0.",
    "7: Unable to determine curve's domain.",
    "8: ->bs0 is a corrupt bspline.",
    "9: ->bs0->prev is a corrupt bspline.",
    "10: ->bs is a corrupt bspline.",
    "11: ->dim != ->bs->dim.",
    "12: Neighboring bsplines not continuously parametrized.",
    "13: Curve does not contain a loop of ->nbs bsplines.",
    "14: ->bs does not point to a bspline in curve's loop.",
};
static const char* const compare_msgs[] = {
    "0: 9 (number of valid NK_CURVE nk_compare() messages)",
    "1: Different ->dim values.",
    "2: Different ->form values.",
    "3: Different ->nbs values.",
    "4: Curves have negative ->nbs values.",
    "5: Different ->bs0 bsplines.",
    "6: Different ->bs0->prev bsplines.",
    "7: Different -bs bsplines.",
    "8: Curves do not have loops of ->nbs bsplines.",
    "9: Curves have different bounding boxes",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

// The splines of the ring from bs0, at most nbs, stopping at a break.
static std::vector<NK_SPLINE*> ring_of(const NK_CURVE* c)
{
    std::vector<NK_SPLINE*> v;
    NK_SPLINE* s = c->bs0;
    // Both limits matter: the count stops a ring that never returns to bs0, and the test on bs0
    // stops one shorter than nbs. With nbs == 5 and a ring of three, the result has three entries,
    // so callers compare its size with nbs to notice a broken ring.
    for (int i = 0; i < c->nbs && s; ++i, s = s->next) {
        v.push_back(s);
        if (s->next == c->bs0)
            break;
    }
    return v;
}

// Only such curves need knots that meet at the joints; with a single spline or a negative form,
// check() skips those tests.
static bool connected(const NK_CURVE* c)
{
    return c->nbs >= 2 && c->form >= 0;
}

// Gives NAN when there is no first node or knot. Comparisons with NAN are false, which the
// callers' tests have to allow for; last_knot() does the same.
static double first_knot(const NK_SPLINE* s)
{
    return s->node0 && s->node0->t ? *s->node0->t : NAN;
}

static double last_knot(const NK_SPLINE* s)
{
    return s->noden && s->noden->t ? *s->noden->t : NAN;
}

// Returns 0 or the number of the matching entry in check_msgs. The tests build on one another: bs0
// and its links are proved before they are followed, and each spline is checked before its
// dimension or knots are used. For results 10 and 11 the cursor is moved to the offending spline
// so the caller can find it.
static int check(void* ob)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    if (nk_check_class_rec(c->rec, NK_POB1_ID, "NK_CURVE", sizeof(NK_CURVE)))
        return 1;
    if (!c->bs0)
        return 2;
    if (c->nbs < 1)
        return 3;
    if (c->form < -1 || c->form > 2)
        return 4;
    if (!c->bs0->prev)
        return 5;
    if (c->bs0->prev->next != c->bs0)
        return 6;
    double dom[2];
    if (connected(c) && nk_domain(c, dom) != 0)
        return 7;
    if (nk_check(c->bs0) != 0)
        return 8;
    NK_SPLINE* last = c->bs0->prev;
    if (last != c->bs0 && nk_check(last) != 0)
        return 9;
    std::vector<NK_SPLINE*> ring = ring_of(c);
    for (NK_SPLINE* s : ring)
        if (s != c->bs0 && s != last && nk_check(s) != 0) {
            c->bs = s;
            return 10;
        }
    for (NK_SPLINE* s : ring)
        if (nk_dim(s) != c->dim) {
            c->bs = s;
            return 11;
        }
    if (connected(c) && nk_domain(c, dom) == 0) {
        // The allowed gap grows with the domain but never drops below 1e-10: a length of 50 allows
        // 5e-9, a length of 0.2 still 1e-10.
        const double len = std::fabs(dom[1] - dom[0]);
        const double tol = 1e-10 * (len > 1 ? len : 1);
        // Written as a negated <= so that a NAN from a missing knot counts as a gap and is not let
        // through.
        for (size_t i = 1; i < ring.size(); ++i)
            if (!(std::fabs(first_knot(ring[i]) - last_knot(ring[i - 1])) <= tol))
                return 12;
    }
    // Catches rings that are too short and too long. With nbs == 2 in a ring of three, two splines
    // are collected, but the second leads to the third instead of bs0.
    if ((int)ring.size() != c->nbs || ring.back()->next != c->bs0)
        return 13;
    // A null cursor is accepted; evaluation then picks its own starting spline.
    if (c->bs) {
        bool found = false;
        for (NK_SPLINE* s : ring)
            if (s == c->bs)
                found = true;
        if (!found)
            return 14;
    }
    return 0;
}

// Stops at the first difference and returns its number in compare_msgs. Form and count are
// compared before the splines, and the boxes last.
static int compare(void* pa, void* pb)
{
    NK_CURVE* a = (NK_CURVE*)pa;
    NK_CURVE* b = (NK_CURVE*)pb;
    if (a->dim != b->dim)
        return 1;
    if (a->form != b->form)
        return 2;
    if (a->nbs != b->nbs)
        return 3;
    if (a->nbs < 0)
        return 4;
    std::vector<NK_SPLINE*> ra = ring_of(a), rb = ring_of(b);
    const size_t n = ra.size() < rb.size() ? ra.size() : rb.size();
    // The position decides the code. With nbs == 4, a difference at index 0 gives 5, at index 3
    // gives 6, and at 1 or 2 gives 7, with both cursors left on the differing pair.
    for (size_t i = 0; i < n; ++i)
        if (nk_compare(ra[i], rb[i]) != 0) {
            if (i == 0)
                return 5;
            if ((int)i == a->nbs - 1)
                return 6;
            a->bs = ra[i];
            b->bs = rb[i];
            return 7;
        }
    if ((int)ra.size() < a->nbs || (int)rb.size() < b->nbs)
        return 8;
    if (nk_box_compare(a->box, b->box, a->dim) != 0)
        return 9;
    return 0;
}

static void* new_ob()
{
    NK_CURVE* c = (NK_CURVE*)nk_mem_alloc(sizeof(NK_CURVE));
    if (!c)
        return nullptr;
    *c = NK_CURVE{};
    c->rec = NK_CURVE_ID;
    return c;
}

// Appends a spline at the end of the curve's ring.
static void ring_append(NK_CURVE* c, NK_SPLINE* s)
{
    // A lone spline is linked to itself, so that bs0->prev is the last spline from the start. The
    // count is not touched here; copy() and read() raise nbs after each call.
    if (!c->bs0) {
        c->bs0 = s;
        s->next = s->prev = s;
        return;
    }
    // The old last spline is fetched before bs0->prev is overwritten, as that link is the direct
    // way to it.
    NK_SPLINE* last = c->bs0->prev;
    s->prev = last;
    s->next = c->bs0;
    last->next = s;
    c->bs0->prev = s;
}

// Frees the box while dim is still readable, then the splines, then the curve itself. The curve is
// released even if freeing the ring reports a failure, and that result is passed on.
static int free_ob(void** pob)
{
    NK_CURVE* c = (NK_CURVE*)*pob;
    nk_free_mmbox(&c->box, c->dim);
    const int rc = nk_bs_ring_free(&c->bs0);
    c->rec = 0;
    nk_mem_free(pob, sizeof(NK_CURVE));
    return rc;
}

// Copies every spline, so the two curves share none. A source without splines or with no positive
// dimension gives null, and a failed step frees the partial copy. The copy's cursor starts at its
// first spline, wherever the source's stood.
static void* copy(void* ob)
{
    NK_CURVE* src = (NK_CURVE*)ob;
    if (src->nbs <= 0 || src->dim <= 0)
        return nullptr;
    NK_CURVE* c = (NK_CURVE*)nk_new(NK_CURVE_ID);
    if (!c)
        return nullptr;
    c->dim = src->dim;
    c->form = src->form;
    if (src->box && src->box->min && src->box->max) {
        if (!(c->box = nk_bld_mmbox(c->dim))) {
            nk_free((void**)&c);
            return nullptr;
        }
        nk_box_copy(src->box, c->box, c->dim);
    }
    for (NK_SPLINE* s : ring_of(src)) {
        NK_SPLINE* cp = (NK_SPLINE*)nk_copy(s);
        if (!cp) {
            nk_free((void**)&c);
            return nullptr;
        }
        ring_append(c, cp);
        // Counted one at a time, so that a copy abandoned halfway has a count that matches its
        // ring.
        ++c->nbs;
    }
    c->bs = c->bs0;
    return c;
}

// Level 1 prints the curve's own fields, level 2 and above also the box and the splines at one
// level less. A ring shorter than nbs still prints what it has, but the result is -1.
static int print(void* ob, int level)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    if (level < 1)
        return 0;
    nk_printf("curve pointer: %X\n", (unsigned)(uintptr_t)c);
    nk_printf("->owner        %X\n", (unsigned)(uintptr_t)c->owner);
    nk_printf("->dim          %d\n", c->dim);
    nk_printf("->form         %d\n", c->form);
    nk_printf("->nbs          %d\n", c->nbs);
    nk_printf("->bs0          %X\n", (unsigned)(uintptr_t)c->bs0);
    nk_printf("->bs           %X\n", (unsigned)(uintptr_t)c->bs);
    if (level < 2)
        return 0;
    nk_box_print(c->box, c->dim);
    std::vector<NK_SPLINE*> ring = ring_of(c);
    int rc = (int)ring.size() < c->nbs ? -1 : 0;
    for (NK_SPLINE* s : ring)
        if (nk_print(s, level - 1) != 0)
            rc = -1;
    return rc;
}

// The fields and the length of the ring are tested before the first number goes out, so a curve
// refused by those tests leaves the stream untouched. The order is dim, form, nbs, the splines,
// then the box, as read() expects.
static int write(void* ob, void* stream)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    if (!c->bs0 || c->dim < 1 || c->dim > NK_MAX_DIM || c->form < -1 || c->form > 2 ||
        c->nbs < 0)
        return -1;
    std::vector<NK_SPLINE*> ring = ring_of(c);
    if ((int)ring.size() < c->nbs)
        return -1;
    if (nk_io_put_i32(stream, c->dim) != 0 || nk_io_put_i32(stream, c->form) != 0 ||
        nk_io_put_i32(stream, c->nbs) != 0)
        return -1;
    for (NK_SPLINE* s : ring)
        if (nk_write(s, stream) != 0)
            return -1;
    return nk_box_write(c->box, c->dim, stream);
}

static int read(void* stream, void* ob)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    int32_t dim, form, nbs;
    // Each value is range-tested right after it is read, and the || chain stops at the first
    // failure, so none is used before it has been set.
    if (nk_io_get_i32(stream, &dim) != 0 || dim < 1 || dim > NK_MAX_DIM ||
        nk_io_get_i32(stream, &form) != 0 || form < -1 || form > 2 ||
        nk_io_get_i32(stream, &nbs) != 0 || nbs < 1)
        return -1;
    c->dim = dim;
    c->form = form;
    for (int32_t i = 0; i < nbs; ++i) {
        void* s = nk_read(stream);
        // A spline of another dimension would be boxed and evaluated with the
        // curve's dimension, beyond its arrays.
        if (!s || nk_ob_rec(s) != NK_SPLINE_ID || ((NK_SPLINE*)s)->dim != dim) {
            nk_free(&s);
            return -1;
        }
        ring_append(c, (NK_SPLINE*)s);
        // nbs follows the splines actually joined, not the number announced in the stream, so a
        // failed read leaves a curve whose count and ring agree.
        ++c->nbs;
    }
    c->bs = c->bs0;
    return nk_o_read_box(stream, dim, &c->box);
}

static void* owner(void* ob) { return ((NK_CURVE*)ob)->owner; }

// Steps around the ring, so the index wraps without a division. In a ring of three, i == 4 gives
// the second spline and i == -1 the last. An empty curve gives null.
static void* child(void* ob, int i)
{
    NK_SPLINE* s = ((NK_CURVE*)ob)->bs0;
    for (; s && i > 0; --i)
        s = s->next;
    for (; s && i < 0; ++i)
        s = s->prev;
    return s;
}

static int count(void* ob) { return ((NK_CURVE*)ob)->nbs; }

static int nbytes(void* ob)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    int total = (int)sizeof(NK_CURVE);
    for (NK_SPLINE* s : ring_of(c))
        total += nk_nbytes(s);
    return total + nk_box_nbytes(c->box, c->dim);
}

static int app_hook(void* ob)
{
    int rc = 0;
    for (NK_SPLINE* s : ring_of((NK_CURVE*)ob))
        if (nk_app_hook(s) != 0)
            rc = -1;
    return rc;
}

// Returns the stored box while it is valid and otherwise joins the splines' boxes. The curve keeps
// ownership of the result, which is null if no spline has a usable box.
static NK_MMBOX* box(void* ob)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    if (c->dim < 1)
        return nullptr;
    if (!c->box && !(c->box = nk_bld_mmbox(c->dim)))
        return nullptr;
    if (nk_box_valid(c->box))
        return c->box;
    bool any = false;
    for (NK_SPLINE* s : ring_of(c)) {
        // A spline of another dimension is left out, since its box arrays need not have c->dim
        // entries.
        if (s->dim != c->dim)
            continue;
        const NK_MMBOX* sb = nk_ob_box(s);
        if (!sb)
            continue;
        // The first box overwrites the stale corners, and the later ones extend it.
        if (any)
            nk_box_union(c->box, sb, c->box, c->dim);
        else
            nk_box_copy(sb, c->box, c->dim);
        any = true;
    }
    if (!any) {
        nk_box_invalidate(c->box);
        return nullptr;
    }
    return c->box;
}

// Rebuilds at once instead of waiting for the next request, because box_pts() reads the stored box
// directly and does not refresh it.
static int rebox(void* ob)
{
    nk_box_invalidate(((NK_CURVE*)ob)->box);
    box(ob);
    return 0;
}

static int box_pts(void* ob, double* min, double* max)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    return nk_box_pts_of(c->box, c->dim, min, max);
}

static int set_box(void* ob, const double* min, const double* max)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    return nk_set_box_of(&c->box, c->dim, min, max);
}

static int dim_of(void* ob) { return ((NK_CURVE*)ob)->dim; }

// Goes on after a failing spline, so -1 can mean a partly mirrored curve. The box is rebuilt from
// the splines because a general reflection or transform does not map an upright box onto an
// upright one.
static int mirror(void* ob, const double* P, const double* N)
{
    int rc = 0;
    for (NK_SPLINE* s : ring_of((NK_CURVE*)ob))
        if (nk_mirror(s, P, N) != 0)
            rc = -1;
    nk_ob_rebox(ob);
    return rc;
}

static int xform(void* ob, double** rows)
{
    int rc = 0;
    for (NK_SPLINE* s : ring_of((NK_CURVE*)ob))
        if (nk_xform(s, rows) != 0)
            rc = -1;
    nk_ob_rebox(ob);
    return rc;
}

static int scale(void* ob, const double* P, double f)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    int rc = 0;
    for (NK_SPLINE* s : ring_of(c))
        if (nk_scale(s, P, f) != 0)
            rc = -1;
    // A scaled or shifted box still has its sides along the axes, so it can be changed directly
    // without visiting the splines again.
    if (c->box)
        nk_box_scale(c->box, P, f, c->dim);
    return rc;
}

static int translate(void* ob, const double* V)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    int rc = 0;
    for (NK_SPLINE* s : ring_of(c))
        if (nk_translate(s, V) != 0)
            rc = -1;
    if (c->box)
        nk_box_translate(c->box, V, c->dim);
    return rc;
}

// A single spline is searched directly. Several are first joined into one temporary spline, so the
// search covers the whole curve at once and t is a parameter of that joined spline. The temporary
// is freed whether or not the search succeeds.
static int nearest(void* ob, const double* P, double* t)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    if (c->nbs < 1 || !c->bs0)
        return -1;
    if (c->nbs == 1)
        return nk_pt_param(c->bs0, P, t);
    NK_SPLINE* whole = nk_crv_to_bs(c);
    if (!whole)
        return -1;
    const int rc = nk_pt_param(whole, P, t);
    nk_free((void**)&whole);
    return rc;
}

// Runs from the start of the first spline to the end of the last: splines over [0,1], [1,3] and
// [3,4] give [0,4]. The joints in between are not examined here; check() does that. A negative
// form is refused.
static int domain(void* ob, double* dom)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    if (c->form < 0 || c->nbs <= 0 || !c->bs0)
        return -1;
    if (c->nbs == 1)
        return nk_domain(c->bs0, dom);
    if (!c->bs0->prev)
        return -1;
    double a[2], b[2];
    if (nk_domain(c->bs0, a) != 0 || nk_domain(c->bs0->prev, b) != 0)
        return -1;
    dom[0] = a[0];
    dom[1] = b[1];
    return 0;
}

static int on_ob(void* ob, const double* P, double tol, double* t)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    if (c->nbs < 1 || !c->bs0)
        return -1;
    // The box gives a cheap rejection before any spline is searched. The tolerance is passed
    // squared, and without a box the test is skipped and the splines decide.
    const NK_MMBOX* b = nk_ob_box(c);
    if (b && !nk_box_pt_near(b, P, tol * tol, c->dim))
        return 0;
    for (NK_SPLINE* s : ring_of(c)) {
        // The first non-zero result ends the search, be it a hit or an error, so with several hits
        // the earliest spline in the ring supplies t.
        const int r = nk_q_on_ob(s, P, tol, t);
        if (r != 0)
            return r;
    }
    return 0;
}

// A closed curve accepts any t, since evaluation wraps it. An open curve compares t with its
// domain, and one without a domain gives 0.
static int classify(void* ob, double t)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    if (c->form > 0)
        return 1;
    double dom[2];
    if (domain(ob, dom) != 0)
        return 0;
    return nk_classify_range(dom[0], dom[1], t);
}

// The evaluation of a curve: its domain, then the spline that holds t.
static __attribute__((noinline)) int eval_ring(double t, void* ob, int side, int nd, double** D)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    double dom[2];
    // Also refuses a curve with no splines, so bs0 can be used freely below.
    if (domain(ob, dom) != 0)
        return -1;
    const bool closed = c->form > 0;
    // Only a closed curve has t adjusted to the domain; an open one passes it on as given.
    if (closed)
        nk_v_wrap_snap(dom[0], dom[1], &t);
    if (c->nbs == 1) {
        c->bs = c->bs0;
        return nk_eval1(t, c->bs0, side, nd, D);
    }
    // The ring on the stack for most curves: evaluation is called for every
    // point of a curve and would otherwise allocate each time.
    NK_SPLINE* few[256];
    std::vector<NK_SPLINE*> many;
    NK_SPLINE** ring = few;
    int n = 0;
    // Larger rings go to the heap. The vector is declared outside this block because ring points
    // into it until the end of the function.
    if (c->nbs > 256) {
        many = ring_of(c);
        ring = many.data();
        n = (int)many.size();
    } else {
        NK_SPLINE* s = c->bs0;
        for (int k = 0; k < c->nbs && s; ++k, s = s->next) {
            few[n++] = s;
            if (s->next == c->bs0)
                break;
        }
    }
    // A ring that breaks off or closes early is refused. From here n is at least 2, so ring[1] and
    // ring[n - 1] both exist.
    if (n != c->nbs)
        return -1;
    // Start at the cursor (or the second spline) and step along the ring.
    int i = 1;
    // A cursor that is null or not in the ring leaves i at 1.
    for (int k = 0; k < n; ++k)
        if (ring[k] == c->bs)
            i = k;
    // The two end splines are tried first and also catch values of t outside the domain of an open
    // curve.
    if (t < last_knot(ring[0]))
        i = 0;
    else if (t >= first_knot(ring[n - 1]))
        i = n - 1;
    else {
        // Consecutive evaluations tend to lie close together, so few steps are needed from the
        // cursor. With splines over [0,1], [1,3], [3,4] and [4,6], the cursor on the second and t
        // == 3.5, one step forward is enough. The guard limits the steps to n, so knots out of
        // order cannot keep the loop going.
        for (int guard = 0; guard < n; ++guard) {
            if (i > 0 && t < first_knot(ring[i]))
                --i;
            else if (i < n - 1 && t >= last_knot(ring[i]))
                ++i;
            else
                break;
        }
    }
    const double e = std::fabs(dom[1] - dom[0]) * 1e-10;
    // At a joint, side chooses the spline: 0 or more takes the one that starts there, below 0 the
    // one that ends there. The tolerance catches rounding: for [0,1] and [1,3], e is 3e-10, so t
    // == 1 - 1e-11 with side 0 moves from the first spline to the second.
    if (side >= 0 && std::fabs(t - last_knot(ring[i])) <= e) {
        if (i < n - 1)
            ++i;
        else if (closed) {
            // Past the seam of a closed curve, t has to move together with i, because the first
            // spline's knots begin at dom[0].
            i = 0;
            t = dom[0];
        }
    } else if (side < 0 && std::fabs(t - first_knot(ring[i])) <= e) {
        if (i > 0)
            --i;
        else if (closed) {
            // The same seam approached from the other side: the last spline is evaluated at its
            // end.
            i = n - 1;
            t = dom[1];
        }
    }
    // Evaluation thus changes the curve: the next call starts its search from this spline.
    c->bs = ring[i];
    const int r = nk_eval1(t, ring[i], side, nd, D);
    // A failure or special result of the spline goes back unchanged and takes precedence over the
    // joint result below.
    if (r != 0)
        return r;
    // A joint between two splines: derivatives are one-sided there.
    if (side < 0 && std::fabs(t - last_knot(ring[i])) <= e && (i < n - 1 || closed))
        return 1;
    // The start of an open curve is no joint, so i > 0 is required unless the curve is closed; the
    // test above treats the far end likewise.
    if (side >= 0 && std::fabs(t - first_knot(ring[i])) <= e && (i > 0 || closed))
        return 1;
    return 0;
}

static int eval(double t, void* ob, int side, int nd, double** D)
{
    NK_CURVE* c = (NK_CURVE*)ob;
    // An open curve of one spline is that spline: its class evaluates it
    // straight away, with no domain taken here and no second class look-up
    // (the spline's own evaluation refuses what the domain would).
    if (c->nbs == 1 && c->form == 0 && c->bs0 && c->bs0->rec == NK_SPLINE_ID) {
        const NK_CLASS_REC* r = nk_class_table[NK_SPLINE_ID];
        // Without a registered spline evaluator, control falls through to eval_ring().
        if (r && r->eval1) {
            // Sets the cursor as eval_ring() would, so both routes leave the curve in the same
            // state.
            c->bs = c->bs0;
            return r->eval1(t, c->bs0, side, nd, D);
        }
    }
    return eval_ring(t, ob, side, nd, D);
}

static int nspans(void* ob)
{
    int total = 0;
    for (NK_SPLINE* s : ring_of((NK_CURVE*)ob)) {
        const int k = nk_nspans1(s);
        if (k < 0)
            return -1;
        total += k;
    }
    return total;
}

// Neighbouring splines share the value at their joint, so each later one starts on the last entry
// written and adds one less to the count. Splines returning 3 and 4 values fill t[0] to t[2] and
// t[2] to t[5], which makes 6 in all. The caller supplies an array large enough for that.
static int spans(void* ob, double* t)
{
    int count = 0;
    for (NK_SPLINE* s : ring_of((NK_CURVE*)ob)) {
        const int k = nk_spans1(s, t + (count > 0 ? count - 1 : 0));
        if (k < 0)
            return -1;
        count += count > 0 ? k - 1 : k;
    }
    return count;
}

static void* split1(void* ob, double t)
{
    return nk_crv_split_at((NK_CURVE*)ob, t);
}

static NK_CLASS_REC rec;

// The table stores a pointer to the static record, so registering again refills the same record
// and does not create a second one.
void nk_reg_curve(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_POB1_ID, .name = "NK_CURVE", .size = sizeof(NK_CURVE), .msgs = &msgs,
        .check = check, .compare = compare, .copy = copy, .new_ob = new_ob, .free = free_ob, .print = print,
        .read = read, .write = write, .next = nk_ob_stub_link, .prev = nk_ob_stub_link, .owner = owner,
        .child = child, .count = count, .nbytes = nbytes, .app_hook = app_hook,
        .box = box, .rebox = rebox, .box_pts = box_pts, .set_box = set_box, .dim = dim_of, .mirror = mirror,
        .scale = scale, .xform = xform, .translate = translate,
        .nearest = nearest, .domain = domain, .pdim = 1, .on_ob = on_ob, .classify = classify, .eval1 = eval,
        .nspans1 = nspans, .spans1 = spans, .split1 = split1};
    table[NK_CURVE_ID] = &rec;
}
