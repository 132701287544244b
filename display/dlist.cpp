// dlist.cpp: display lists (each object's screen segments and points for
// one viewport) and the flattening of Bezier spans into screen chords
// through a viewport's projection matrix, with direct drawing of a span.
#include "display/display.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "src/hr/hr.h"

// ----- display lists ---------------------------------------------------------

Dlist* FindDlist(Dlist* first, const Viewport* vp)
{
    // Viewports are compared by address, and the first match wins.
    for (Dlist* d = first; d; d = d->next)
        if (d->viewptr == vp)
            return d;
    return nullptr;
}

// Does not unlink the record, so callers must do that first or be dropping the whole chain.
static void FreeDlistRecord(Dlist* d)
{
    std::free(d->lines);
    std::free(d->points);
    std::free(d);
}

// Does not look for an existing list of the same viewport; GetDlist does that. A count of zero or
// less leaves that array null, to be allocated by the first add.
Dlist* NewDlist(Dlist** first, Viewport* vp, int lines, int points)
{
    // Zeroed memory gives null arrays and links and zero counts, so FreeDlistRecord also works on
    // a half-built record.
    auto* d = static_cast<Dlist*>(std::calloc(1, sizeof(Dlist)));
    if (!d)
        return nullptr;
    d->viewptr = vp;
    if (lines > 0) {
        d->lines = static_cast<ScreenSegment*>(std::malloc(sizeof(ScreenSegment) * size_t(lines)));
        if (!d->lines) {
            FreeDlistRecord(d);
            ConsolePrint("Couldn't allocate memory for %ld display lines\n", long(lines) + 1);
            return nullptr;
        }
        d->maxlines = lines;
    }
    if (points > 0) {
        d->points = static_cast<ScreenPixel*>(std::malloc(sizeof(ScreenPixel) * size_t(points)));
        if (!d->points) {
            FreeDlistRecord(d);
            ConsolePrint("Couldn't allocate memory for %ld display points\n", long(points) + 1);
            return nullptr;
        }
        d->maxpoints = points;
    }
    // The record is linked in only after every allocation has succeeded, so a failure leaves the
    // chain as it was.
    d->next = *first;
    if (*first)
        (*first)->prev = d;
    *first = d;
    return d;
}

// `lines` and `points` only size a new list; one that is found is returned with the capacity it
// has.
Dlist* GetDlist(Dlist** first, Viewport* vp, int lines, int points)
{
    Dlist* d = FindDlist(*first, vp);
    return d ? d : NewDlist(first, vp, lines, points);
}

void FreeDlists(Dlist** first)
{
    Dlist* d = *first;
    while (d) {
        // Read before the record is freed, as `d` cannot be followed afterwards.
        Dlist* next = d->next;
        FreeDlistRecord(d);
        d = next;
    }
    *first = nullptr;
}

void FreeDlist(Dlist** first, const Viewport* vp)
{
    Dlist* d = FindDlist(*first, vp);
    if (!d)
        return;
    // A null `prev` marks the head of the chain, where the caller's pointer has to move instead.
    if (d->prev)
        d->prev->next = d->next;
    else
        *first = d->next;
    if (d->next)
        d->next->prev = d->prev;
    FreeDlistRecord(d);
}

// Reallocates an array to `count` items of `size` bytes; false (array
// unchanged) when memory runs out or the count is not sensible.
static bool Resize(void** array, int count, size_t size)
{
    if (count <= 0)
        return false;
    void* p = std::realloc(*array, size * size_t(count));
    if (!p)
        return false;
    *array = p;
    return true;
}

// One array of a list (lines or points) with its capacity.
template <typename T>
static int Grow(T** array, int* max, int n)
{
    // Written as a subtraction because *max + n could itself overflow.
    if (n <= 0 || *max > INT_MAX - n)
        return 0;
    void* p = *array;
    if (!Resize(&p, *max + n, sizeof(T)))
        return 0;
    *array = static_cast<T*>(p);
    *max += n;
    return 1;
}

template <typename T>
static int Compact(T** array, int* max, int used)
{
    // An empty array is freed here because Resize refuses a count of 0.
    if (used == 0) {
        std::free(*array);
        *array = nullptr;
        *max = 0;
        return 1;
    }
    if (used == *max)
        return 1;
    void* p = *array;
    // On failure the array and its capacity stay as they were, so the list remains usable, only
    // larger than needed.
    if (!Resize(&p, used, sizeof(T)))
        return 0;
    *array = static_cast<T*>(p);
    *max = used;
    return 1;
}

int GrowDlistLines(Dlist* list, int n)
{
    return Grow(&list->lines, &list->maxlines, n);
}

int GrowDlistPoints(Dlist* list, int n)
{
    return Grow(&list->points, &list->maxpoints, n);
}

int AddDlistLine(Dlist* list, const ScreenSegment* seg)
{
    // Growing by 10000 at a time keeps realloc rare. When it fails, the segment is not added and
    // the list is unchanged.
    if (list->numlines >= list->maxlines && !GrowDlistLines(list, 10000))
        return 0;
    list->lines[list->numlines++] = *seg;
    return 1;
}

int AddDlistPoint(Dlist* list, const ScreenPixel* point)
{
    if (list->numpoints >= list->maxpoints && !GrowDlistPoints(list, 10000))
        return 0;
    list->points[list->numpoints++] = *point;
    return 1;
}

int CompactDlistLines(Dlist* list)
{
    return Compact(&list->lines, &list->maxlines, list->numlines);
}

int CompactDlistPoints(Dlist* list)
{
    return Compact(&list->points, &list->maxpoints, list->numpoints);
}

int CompactDlist(Dlist* list)
{
    // Both results are taken before they are combined, so a failure with the points does not keep
    // the lines from being compacted.
    const int points = CompactDlistPoints(list);
    const int lines = CompactDlistLines(list);
    return points && lines;
}

// ----- flattening ------------------------------------------------------------

namespace {

// A projected point in homogeneous form: X / W and Y / W are the pixel position, and in
// perspective a positive Z means in front of the near plane.
struct HPoint {
    double X, Y, Z, W;
};

// The work buffer holds a span and every subdivision level below it. The
// first level of an n-point span reaches index 3n - 2, so the largest
// accepted span sets the size; deeper levels are refused when they would
// not fit.
const int kWorkPoints = 3 * FLATTEN_MAX_POINTS;
// One buffer serves all calls, and Subdivide still needs it after a chord has been emitted, so a
// callback must not start another flattening.
HPoint Work[kWorkPoints];

// What one flattening call needs in every piece.
struct Flattening {
    double xmin, ymin, xmax, ymax;  // the viewport's portrect
    bool perspective;
    double tolerance;
    FlattenCallback callback;
    void* data;
};

// The bit order must match the bound[] array in EmitChord, which uses the bit number as its index.
int Outcode(double x, double y, const Flattening& f)
{
    int code = 0;
    if (x < f.xmin) code |= 1;
    if (x > f.xmax) code |= 2;
    if (y < f.ymin) code |= 4;
    if (y > f.ymax) code |= 8;
    return code;
}

// Cuts a chord at the near plane, divides by W, clips it to the portrect and passes it on in whole
// pixels. The parameters are moved along with the ends, so the callback gets the values for the
// points it sees.
void EmitChord(const Flattening& f, HPoint P, HPoint Q, double tP, double tQ)
{
    if (P.W == 0 || Q.W == 0)
        return;
    if (f.perspective) {
        const bool vP = P.Z > 0, vQ = Q.Z > 0;
        if (!vP && !vQ)
            return;
        if (vP != vQ) {
            // Cut at the near plane, where the homogeneous depth is 0; the
            // hidden end moves there with its parameter.
            HPoint& vis = vP ? P : Q;
            HPoint& hid = vP ? Q : P;
            // With visible Z = 3 and hidden Z = -1, s is 3 / 4: the hidden end moves to three
            // quarters of the way from the visible one.
            const double s = vis.Z / (vis.Z - hid.Z);
            if (!(s >= 0 && s <= 1))
                return;
            hid = HPoint{vis.X + s * (hid.X - vis.X), vis.Y + s * (hid.Y - vis.Y), 0,
                         vis.W + s * (hid.W - vis.W)};
            double& tv = vP ? tP : tQ;
            double& th = vP ? tQ : tP;
            th = tv + s * (th - tv);
            if (hid.W == 0)
                return;
        }
    }
    double x0 = P.X / P.W, y0 = P.Y / P.W, x1 = Q.X / Q.W, y1 = Q.Y / Q.W;
    // One infinite or undefined term spoils the whole sum, so a single test covers all four
    // coordinates.
    if (!std::isfinite(x0 + y0 + x1 + y1))
        return;
    const int c0 = Outcode(x0, y0, f), c1 = Outcode(x1, y1, f);
    if (c0 & c1)
        return;
    if (c0 | c1) {
        const double d[2] = {x1 - x0, y1 - y0};
        const double bound[4] = {f.xmin, f.xmax, f.ymin, f.ymax};
        double lo = 0, hi = 1;
        for (int bit = 0; bit < 4; bit++) {
            const int mask = 1 << bit;
            if (!((c0 | c1) & mask))
                continue;
            const int axis = bit < 2 ? 0 : 1;
            if (std::fabs(d[axis]) < 1e-7)
                return;
            // For x0 = -10, x1 = 30 and xmin = 0, t is 10 / 40 = 0.25. If the first end lies
            // outside this edge, t is where the chord enters and raises `lo`; otherwise it is
            // where it leaves and lowers `hi`.
            const double t = (bound[bit] - (axis == 0 ? x0 : y0)) / d[axis];
            if (c0 & mask)
                lo = t > lo ? t : lo;
            else
                hi = t < hi ? t : hi;
        }
        // The chord leaves past one edge before it has entered past another, so it misses the
        // rectangle at a corner.
        if (!(lo < hi))
            return;
        const double ta = tP + (tQ - tP) * lo, tb = tP + (tQ - tP) * hi;
        const double sx = x0, sy = y0;
        x0 = sx + lo * d[0], y0 = sy + lo * d[1];
        x1 = sx + hi * d[0], y1 = sy + hi * d[1];
        tP = ta, tQ = tb;
    }
    const int rx0 = int(std::floor(x0 + 0.5)), ry0 = int(std::floor(y0 + 0.5));
    const int rx1 = int(std::floor(x1 + 0.5)), ry1 = int(std::floor(y1 + 0.5));
    // The callback gets the end with the smaller y first, and the parameters are swapped with the
    // ends. A horizontal chord takes the second branch.
    if (ry0 < ry1)
        f.callback(rx0, ry0, rx1, ry1, tP, tQ, f.data);
    else
        f.callback(rx1, ry1, rx0, ry0, tQ, tP, f.data);
}

// Reads n control points at `src` and writes the 2n - 1 points of its two halves at `dst`. The
// halves share the middle point.
void Subdivide(const Flattening& f, int d, int n, int src, int dst, double t0, double t1)
{
    // A flag is set once some control point lies on the inner side of its edge. If one stays
    // clear, all the points lie beyond that edge and the piece is dropped. Comparing with W times
    // the bound avoids dividing by a W of 0.
    bool left = false, right = false, below = false, above = false, front = !f.perspective;
    for (int i = 0; i < n; i++) {
        const HPoint p = Work[src + i];
        Work[dst + 2 * i] = p;
        left |= p.X > p.W * f.xmin;
        right |= p.X < p.W * f.xmax;
        below |= p.Y > p.W * f.ymin;
        above |= p.Y < p.W * f.ymax;
        front |= p.Z > 0;
    }
    if (!(left && right && below && above && front))
        return;
    HPoint* s = Work + dst;
    // De Casteljau's halving in place: the points stand at the even positions and each pass
    // averages neighbours. The values 0, 4, 0 become 0, 2, 2, 2, 0, the left half being 0, 2, 2
    // and the right 2, 2, 0.
    for (int k = 1; k < n; k++)
        for (int j = k; j < 2 * n - k; j += 2)
            s[j] = HPoint{(s[j - 1].X + s[j + 1].X) / 2, (s[j - 1].Y + s[j + 1].Y) / 2,
                          (s[j - 1].Z + s[j + 1].Z) / 2, (s[j - 1].W + s[j + 1].W) / 2};
    bool flat = false;
    // An S-shaped span can have its middle exactly on its chord, so higher orders must be halved a
    // few times first: with n = 4 the test starts at d = 2.
    if (d < 31 && n - 1 <= (1 << d)) {
        const HPoint &A = s[0], &B = s[2 * n - 2], &M = s[n - 1];
        if (A.W != 0 && B.W != 0 && M.W != 0)
            flat = std::fabs((A.X / A.W + B.X / B.W) / 2 - M.X / M.W) <= f.tolerance &&
                   std::fabs((A.Y / A.W + B.Y / B.W) / 2 - M.Y / M.W) <= f.tolerance;
    }
    const int next = dst + 2 * n - 1;
    // Without room for another level, or at depth 11, the piece is drawn as one chord even if it
    // is not flat.
    if (flat || next + 2 * n - 1 > kWorkPoints || d > 10) {
        EmitChord(f, Work[src], Work[src + n - 1], t0, t1);
        return;
    }
    const double mid = (t0 + t1) / 2;
    // The left half goes first, so chords come in rising order of t. Both calls use the space from
    // `next` on, which leaves the right half's points in `dst` untouched.
    Subdivide(f, d + 1, n, dst, next, t0, mid);
    Subdivide(f, d + 1, n, dst + n - 1, next, mid, t1);
}

}  // namespace

void FlattenBezier(const double* cv, int n, Viewport* vp, const double* matrix, double tolerance,
                   FlattenCallback callback, void* data)
{
    if (n < 1 || 2 * n - 2 >= 2 * FLATTEN_MAX_POINTS)
        return;
    for (int i = 0; i < 4 * n; i++)
        if (!std::isfinite(cv[i]))
            return;
    for (int i = 0; i < n; i++) {
        const double* p = cv + 4 * i;
        double r[4];
        for (int k = 0; k < 4; k++) {
            const double* m = matrix + 4 * k;
            r[k] = m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3] * p[3];
        }
        Work[i] = HPoint{r[0], r[1], r[2], r[3]};
    }
    // A span that starts or ends in the projection's singular point carries
    // a factor t or (1 - t): divided out, the span keeps its shape.
    while (n > 1 && Work[0].X == 0 && Work[0].Y == 0 && Work[0].W == 0 && Work[0].Z != 0) {
        for (int i = 0; i < n - 1; i++) {
            // For n = 4 the factors are 4, 2 and 4/3, which are the exact 3, 3/2 and 1 times a
            // common 4/3. That common factor cancels when dividing by W.
            const double k = double(n) / (i + 1);
            const HPoint p = Work[i + 1];
            Work[i] = HPoint{p.X * k, p.Y * k, p.Z * k, p.W * k};
        }
        n--;
    }
    while (n > 1 && Work[n - 1].X == 0 && Work[n - 1].Y == 0 && Work[n - 1].Z == 0 &&
           Work[n - 1].W == 0) {
        for (int i = 0; i < n - 1; i++) {
            const double k = double(n) / (n - i);
            HPoint& p = Work[i];
            p = HPoint{p.X * k, p.Y * k, p.Z * k, p.W * k};
        }
        n--;
    }
    if (n <= 1)
        return;
    const Flattening f = {vp->portrect[0], vp->portrect[1], vp->portrect[2], vp->portrect[3],
                          vp->projection == PERSPECTIVE, tolerance, callback, data};
    Subdivide(f, 0, n, 0, n, 0.0, 1.0);
}

static int DrawChordInBuffer(int x0, int y0, int x1, int y1, double, double, void*)
{
    const ScreenSegment s = {int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1)};
    DrawDibLine(&s);
    return 0;
}

static int DrawChordOnWindow(int x0, int y0, int x1, int y1, double, double, void* data)
{
    DrawWindowLine(static_cast<Viewport*>(data), x0, y0, x1, y1);
    return 0;
}

// Takes three-dimensional spans only. The buffer and window flags are independent, and with both
// set the span is flattened twice, each time with that target's own matrix.
void DrawBezierSpan(Viewport* vp, const HR_Bezier* span, int flags)
{
    if (!vp || !span || span->dim != 3 || span->order < 1 || span->order > FLATTEN_MAX_POINTS ||
        !span->cv)
        return;
    double padded[4 * FLATTEN_MAX_POINTS];
    const double* cv = span->cv;
    // A span without weights has three doubles per point, while FlattenBezier expects four, so a
    // weight of 1 is added in a local copy. Rational spans are used where they are.
    if (!span->is_rat) {
        for (int i = 0; i < span->order; i++) {
            std::memcpy(padded + 4 * i, span->cv + 3 * i, 3 * sizeof(double));
            padded[4 * i + 3] = 1.0;
        }
        cv = padded;
    }
    if (vp->disabled)
        return;
    if (flags & DRAW_BUFFER)
        FlattenBezier(cv, span->order, vp, vp->bbmatrix, 1.0, DrawChordInBuffer, nullptr);
    if (flags & DRAW_WINDOW)
        FlattenBezier(cv, span->order, vp, vp->wndmatrix, 1.0, DrawChordOnWindow, vp);
}
