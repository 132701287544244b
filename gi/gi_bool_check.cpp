// gi_bool_check.cpp: the boolean commands' check of an answer. The stages
// of the kernel's boolean can all agree on a wrong solid (a crossing never
// found leaves a whole operand, a piece kept on the wrong side still
// closes), so the answer is tested by other means: its pieces closed,
// points placed by rays against the operands and the result, and its
// volume against the other operation's.
#include "gi/gi_bool_check.h"

#include "gi/gi.h"
#include "gi/gi_interrupt.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Points spread over each face of the operands, and inside the result's
// box: enough to land in every piece a wrong answer keeps or loses, few
// enough that the check costs a fraction of the boolean.
const int kPerFace = 2;
// The fewest points an answer's check places on the faces of an operand
// near the other.
const int kPerShell = 12;
// Solids taken to be apart when the kernel found no crossing: a point of
// a face inside the other solid is the only sign of a crossing it missed,
// and the overlap may hold a small share of a face (tubes pressed
// together over a fifth of a torus). Each point costs the quick placing
// alone unless that puts it inside.
const int kPerFaceApart = 64;
// The closest approach of solids said to be apart sampled again: rounds,
// points per face each round, and the most pairs of points searched for
// the nearest.
const int kZoomRounds = 4;
const int kZoomPoints = 16;
const size_t kZoomPairs = 1u << 20;
const int kFarFaces = 8;
const int kBoxPoints = 4;

// The radical inverse of i in base b: a Halton spread, the same on every
// run.
double Radical(unsigned i, unsigned b)
{
    double f = 1, r = 0;
    for (; i; i /= b) {
        f /= b;
        r += f * (i % b);
    }
    return r;
}

template <class T>
T* RingNext(T* x, T* first)
{
    return x->next != first ? x->next : nullptr;
}

// Directions of the rays that settle a point the quick test may have
// misplaced: none along a coordinate plane or a diagonal.
const double kRays[4][3] = {{0.53766, 0.83259, -0.13321},
                            {-0.71934, 0.30887, 0.62219},
                            {0.19541, -0.58327, 0.78844},
                            {-0.41172, -0.77065, -0.48641}};

// The shells a check places points against, each made ready for placing
// once (nk_sh_place_new): the many points of one check then share each
// face's aim and surface tree. Freed with the check.
struct Placing {
    std::vector<std::pair<NK_SHELL*, void*>> ready;

    Placing() = default;
    Placing(const Placing&) = delete;
    Placing& operator=(const Placing&) = delete;
    ~Placing()
    {
        for (auto& r : ready)
            nk_sh_place_free(&r.second);
    }
    // The context of sh, null when it cannot be made.
    void* of(NK_SHELL* sh)
    {
        for (const auto& r : ready)
            if (r.first == sh)
                return r.second;
        void* ctx = nullptr;
        if (nk_sh_place_new(sh, &ctx) != 0)
            return nullptr;
        ready.emplace_back(sh, ctx);
        return ctx;
    }
};

// The crossings of the segment from P to X with the faces of the shell
// made ready in ctx, counted where each is a clean crossing inside a face:
// the count, -1 when a crossing lies at P, -2 when one grazes a face, runs
// along it, meets a face's boundary or cannot be found.
int Crossings(const double* P, const double* X, void* ctx)
{
    if (!ctx)
        return -2;
    NK_CURVE* seg = nk_crv_line(P, X, 3);
    NK_TEDGE* te = seg ? nk_bld_te(nullptr, nullptr, nullptr, seg, 0, 0, -1, 0, nullptr, 0, nullptr)
                       : nullptr;
    if (!te) {
        nk_free_crv(&seg);
        return -2;
    }
    int n = 0;
    for (int k = 0; n >= 0; ++k) {
        NK_TEFXD* pts = nullptr;
        int status = 0, err = 0;
        if (nk_sh_place_x_te(ctx, k, te, nk_tol.dist, &pts, &status, &err) != 0)
            break;
        if (err || status)
            n = -2;
        for (NK_TEFXD* d = pts; d && n >= 0; d = RingNext(d, pts)) {
            const NK_TEFXV* h = d->hits;
            if (nk_v_dist_sq(d->P, P, 3) < 1e-12)
                n = -1;
            else if (!h || h->bte || h->from * h->to != -1)
                n = -2;
            else
                ++n;
        }
        nk_free_tefxd(&pts);
    }
    nk_free((void**)&te);
    return n;
}

// Where Q lies against the shell sh by the parity of the crossings of rays
// from it to beyond the shell's box, every ray that meets no face's
// boundary and grazes no face agreeing (at least three). The quick test
// aims at a point inside the face nearest Q, and where that face is small
// its target lies within the tolerance of other faces and a crossing can
// be missed (a corner of a cube poking 1e-3 through a ball); a crossing
// can also be missed on one ray alone (near a cylinder's seam at a
// hundredth of the unit size). 1 inside, 0 outside, -1 on it, -2
// undecided.
// With rays 1 the first ray alone decides, where it is clean: a first
// look that the full test confirms.
int RaySide(const double* Q, NK_SHELL* sh, void* ctx, int rays = 4)
{
    const NK_MMBOX* box = sh->box;
    if (!box)
        return -2;
    double far2 = 0;
    for (int i = 0; i < 3; ++i) {
        const double a = std::max(std::fabs(box->min[i] - Q[i]), std::fabs(box->max[i] - Q[i]));
        far2 += a * a;
    }
    const double L = 2 * std::sqrt(far2);
    int side = -2, clean = 0;
    for (int i = 0; i < rays && i < 4; ++i) {
        const double* D = kRays[i];
        const double X[3] = {Q[0] + L * D[0], Q[1] + L * D[1], Q[2] + L * D[2]};
        const int n = Crossings(Q, X, ctx);
        if (n == -1)
            return -1;
        if (n < 0)
            continue;
        if (side != -2 && side != n % 2)
            return -2;
        side = n % 2;
        ++clean;
    }
    return clean >= std::min(rays, 3) ? side : -2;
}

// Where Q lies against the shell sh, or against every shell of sh's ring
// (a part's outer shell and cavities): 1 inside, 0 outside, -1 on a
// boundary, -2 undecided; by the kernel's quick test, or careful, by rays
// (as many as RaySide takes); each shell made ready in pl.
int Side(Placing* pl, const double* Q, NK_SHELL* sh, bool ring, bool careful = false, int rays = 4)
{
    int side = 1;
    for (NK_SHELL* s = sh; s; s = ring ? RingNext(s, sh) : nullptr) {
        if (!s->box)
            nk_set_sh_box(s);
        void* ctx = pl->of(s);
        int c;
        // An inward shell (a cavity) holds everything beyond its box, which
        // the ray test, answering "outside" there, would turn around.
        if (s->outer < 0 && s->box && !nk_box_pt_near(s->box, Q, 0.0, 3))
            c = 1;
        else if (!careful)
            c = nk_q_pt_in_sh_ctx(Q, ctx, nk_tol.dist);
        else if (s->box && !nk_box_pt_near(s->box, Q, 0.0, 3))
            c = 0;
        else if ((c = RaySide(Q, s, ctx, rays)) >= 0 && s->outer < 0)
            c = 1 - c;
        if (c < 0)
            return c;
        if (c == 0)
            side = 0;
    }
    return side;
}

// One shell, or a ring, placed against.
struct Solid {
    NK_SHELL* sh;
    bool ring;
};

// Whether every probe a step sqrt(3) delta from Q along each axis, both
// ways, lies as Q does (placed carefully) against each solid: no boundary
// passes within delta
// of Q (a surface at that distance has a normal within 55 degrees of some
// axis, along which a probe crosses it).
bool Clear(Placing* pl, const double* Q, const Solid* solids, const int* sides, int n, double delta)
{
    const double s = std::sqrt(3.0) * delta;
    for (int i = 0; i < 6; ++i) {
        double X[3] = {Q[0], Q[1], Q[2]};
        X[i / 2] += i % 2 ? -s : s;
        for (int j = 0; j < n; ++j)
            if (Side(pl, X, solids[j].sh, solids[j].ring, true) != sides[j])
                return false;
    }
    return true;
}

// The band about every boundary within which points are not judged: a few
// times the intersection tolerance (within which solids are put onto exact
// contacts), but no more than a thousandth of the solids' size, and never
// below a hundred times the distance tolerance.
double Band(NK_SHELL* A, NK_SHELL* B)
{
    double itol = 0.001;
    nk_get_isect_tol(&itol);
    double d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const double lo = std::min(A->box->min[i], B->box->min[i]);
        const double hi = std::max(A->box->max[i], B->box->max[i]);
        d2 += (hi - lo) * (hi - lo);
    }
    return std::max(100 * nk_tol.dist, std::min(itol, 1e-3 * std::sqrt(d2)));
}

// A point on a face and the face's unit normal there (pointing out of its
// solid).
struct Sample {
    double P[3], N[3];
    NK_FACE* f = nullptr;
    double uv[2] = {0, 0};
};

// The parameter box of face f: its outer loop's, or the surface's domain.
void FaceWindow(NK_FACE* f, double* w)
{
    const NK_MMBOX* box = f->bnd0 ? f->bnd0->box : nullptr;
    if (box && box->min && box->max) {
        w[0] = box->min[0], w[1] = box->max[0];
        w[2] = box->min[1], w[3] = box->max[1];
    } else {
        double u[2] = {0, 1}, v[2] = {0, 1};
        nk_srf_domain(f->srf, u, v);
        w[0] = u[0], w[1] = u[1], w[2] = v[0], w[3] = v[1];
    }
}

// Up to k points inside face f at parameters of a Halton spread over its
// outer loop's box (seq the running index of the spread); the inner point
// of the face when none of the spread falls inside.
void FaceSamples(NK_FACE* f, int k, unsigned* seq, std::vector<Sample>* out,
                 const double* window = nullptr)
{
    if (!f->srf)
        return;
    double w[4];
    if (window)
        std::copy(window, window + 4, w);
    else
        FaceWindow(f, w);
    const double u[2] = {w[0], w[1]}, v[2] = {w[2], w[3]};
    int got = 0;
    for (int n = 0; n < 4 * k && got < k; ++n) {
        const unsigned i = (*seq)++;
        const double s = u[0] + (u[1] - u[0]) * Radical(i, 2);
        const double t = v[0] + (v[1] - v[0]) * Radical(i, 3);
        Sample p;
        if (nk_q_uv_in_face(f, s, t, nullptr) == 1 && nk_face_nrm(s, t, f, p.P, p.N) >= 0) {
            p.f = f;
            p.uv[0] = s, p.uv[1] = t;
            out->push_back(p);
            ++got;
        }
    }
    double s = 0, t = 0;
    Sample p;
    if (!window && !got && nk_face_inner_uv(f, &s, &t, 1e-18, nullptr) == 1 &&
        nk_face_nrm(s, t, f, p.P, p.N) >= 0) {
        p.f = f;
        p.uv[0] = s, p.uv[1] = t;
        out->push_back(p);
    }
}

// Points of the faces of sh: k on each face whose box meets the box of
// the other solid (within delta), where the operation cuts and a missed
// crossing shows, and at least `least` on those faces together (a torus
// is one face, and two points on it miss a lens a sixth of it that the
// other torus cuts away); one on each of a spread of at most `far` faces
// of the rest, which the operation leaves whole, so that the check of a
// large model with a small cut costs in proportion to its faces, not
// their square.
std::vector<Sample> ShellSamples(NK_SHELL* sh, const NK_MMBOX* other, double delta, int k,
                                 int far, unsigned* seq, int least = 0)
{
    std::vector<NK_FACE*> near, away;
    std::vector<Sample> out;
    for (NK_FACE* f = sh->face0; f; f = RingNext(f, sh->face0)) {
        const NK_MMBOX* b = nk_ob_box(f);
        if (!b || nk_box_near(b, other, delta, 3))
            near.push_back(f);
        else
            away.push_back(f);
    }
    if (!near.empty())
        k = std::max(k, (least + (int)near.size() - 1) / (int)near.size());
    for (NK_FACE* f : near)
        FaceSamples(f, k, seq, &out);
    if (far > 0 && !away.empty()) {
        const size_t step = (away.size() + far - 1) / far;
        for (size_t i = 0; i < away.size(); i += step)
            FaceSamples(away[i], 1, seq, &out);
    }
    return out;
}

// Whether te runs against its 3-D edge as its face's outside sees its
// loop: the loop runs against the edge (revedge) or the face's normal
// against its surface's (flipnorm), not both.
bool Against(const NK_TEDGE* te, const NK_FACE* f)
{
    return (te->revedge != 0) != (f->flipnorm != 0);
}

// Every trimmed edge of every face of sh with a twin in a face of sh that
// has it as twin and runs the other way along the edge, seen from the
// outside of their faces (a face turned against its neighbours has both
// run one way); only an edge without a curve (a pole) may lack a twin.
bool Closed(NK_SHELL* sh)
{
    if (!sh->face0)
        return false;
    for (NK_FACE* f = sh->face0; f; f = RingNext(f, sh->face0)) {
        if (!f->srf || !f->bnd0)
            return false;
        for (NK_BOUNDARY* b = f->bnd0; b; b = RingNext(b, f->bnd0))
            for (NK_TEDGE* te = b->te0; te; te = RingNext(te, b->te0)) {
                NK_TEDGE* tw = te->twin;
                if (!tw) {
                    if (nk_te_edge(te))
                        return false;
                    continue;
                }
                if (tw->twin != te || !tw->owner || !tw->owner->owner ||
                    tw->owner->owner->owner != sh || Against(te, f) == Against(tw, tw->owner->owner))
                    return false;
            }
    }
    return true;
}

bool Open(NK_SHELL* sh)
{
    return !sh->face0 || nk_sh_unpaired_te(sh, 1);
}

// One check of an answer: the operands, the result and the band.
struct AnswerCheck {
    Solid solids[3];  // A, B, the result
    int want;
    double delta;
    Placing* placing;  // borrowed: the check's
};

// Where Q lies against A, B and the result (0, 1, 2), each placed once
// when first asked; a result that is one of the operands lies where that
// operand does. assumed: the operand (0 or 1) that Q is taken to lie in (a
// point a step inside one of its faces), or -1.
struct Placer {
    const AnswerCheck& c;
    const double* Q;
    bool careful;
    int sides[3];

    Placer(const AnswerCheck& check, const double* at, bool care, int assumed)
        : c(check), Q(at), careful(care), sides{-3, -3, -3}
    {
        if (assumed >= 0)
            sides[assumed] = 1;
    }
    int get(int j)
    {
        if (sides[j] != -3)
            return sides[j];
        if (j == 2 && c.solids[2].sh == c.solids[0].sh)
            return sides[2] = get(0);
        if (j == 2 && c.solids[2].sh == c.solids[1].sh)
            return sides[2] = get(1);
        return sides[j] = Side(c.placing, Q, c.solids[j].sh, c.solids[j].ring, careful);
    }
    // Whether the operation puts Q inside its answer (1, 0), placing no
    // more than it needs; negative where a placing is.
    int wanted()
    {
        if (c.want == kGiWantUnion) {
            const int a = get(0);
            return a != 0 ? a : get(1);
        }
        if (c.want == kGiWantIntersection) {
            const int a = get(0);
            return a != 1 ? a : get(1);
        }
        const int b = get(1);
        return b < 0 ? b : b == 1 ? 0 : get(0);
    }
};

// Whether the rays place Q against the result as the quick test did (r),
// or cannot tell. The quick test follows the normal of the face nearest Q,
// the rays count the crossings: a result whose faces wind twice round a
// region (a piece of a face kept beside the face it overlaps, and a loop
// of another face running round twice to close them) or whose face is
// turned against its neighbours' has them disagree far from every
// boundary, where its faces' normals all agree with the answer. One ray
// first: where it agrees, as it does at nearly every point of a sound
// result, the full test is not needed.
bool ResultAgrees(const AnswerCheck& c, const double* Q, int r)
{
    const Solid& s = c.solids[2];
    const int first = Side(c.placing, Q, s.sh, s.ring, true, 1);
    if (first == r)
        return true;
    const int all = Side(c.placing, Q, s.sh, s.ring, true);
    return all < 0 || all == r;
}

// Whether Q contradicts the answer: placed against A, B and the result, it
// lies where the operation puts no such point, also when placed carefully
// (every solid, no assumption), and clear of every boundary. The quick
// placing may assume Q inside the operand `assumed`. Where the quick
// placing agrees with the answer but the rays place Q otherwise against
// the result, the careful placing decides too.
bool Contradicts(const AnswerCheck& c, const double* Q, int assumed)
{
    for (int careful = 0; careful < 2; ++careful) {
        Placer p(c, Q, careful != 0, careful ? -1 : assumed);
        const int w = p.wanted();
        const int r = w < 0 ? w : p.get(2);
        if (r < 0)
            return false;
        if (r == w) {
            if (careful || ResultAgrees(c, Q, r))
                return false;
            continue;
        }
        if (careful) {
            for (int j = 0; j < 3; ++j)
                if (p.get(j) < 0)
                    return false;
            return Clear(c.placing, Q, c.solids, p.sides, 3, c.delta);
        }
    }
    return false;
}

// Whether a point of a face of one solid lies inside the other solid o,
// clear of o's boundary.
bool InsideClear(Placing* pl, const double* P, NK_SHELL* o, double delta)
{
    const Solid s{o, false};
    const int inside = 1;
    return Side(pl, P, o, false) == 1 && Side(pl, P, o, false, true) == 1 &&
           Clear(pl, P, &s, &inside, 1, delta);
}

// Whether a point of either solid's faces lies inside the other, clear of
// its boundary, near where the faces come closest: solids pressed together
// where they would touch at a point overlap in a lens about it, small
// against the faces, which a spread over whole faces misses. The pair of
// sampled points of the two solids nearest each other marks the place; each
// round samples the face of each about its point in a window a quarter as
// wide as the last. seen: the points sampled so far on A's and B's faces.
bool LensAtClosest(Placing* pl, std::vector<Sample>* seen, NK_SHELL* A, NK_SHELL* B, double delta,
                   unsigned* seq)
{
    // The search for the nearest pair costs the product of the counts: a
    // large model near a small one keeps the spread alone.
    if (seen[0].empty() || seen[1].empty() || seen[0].size() * seen[1].size() > kZoomPairs)
        return false;
    double shrink = 1;
    for (int round = 0; round < kZoomRounds; ++round) {
        size_t near[2] = {0, 0};
        double best = -1;
        for (size_t i = 0; i < seen[0].size(); ++i)
            for (size_t j = 0; j < seen[1].size(); ++j) {
                const double d2 = nk_v_dist_sq(seen[0][i].P, seen[1][j].P, 3);
                if (best < 0 || d2 < best) {
                    best = d2;
                    near[0] = i, near[1] = j;
                }
            }
        shrink *= 0.25;
        for (int k = 0; k < 2; ++k) {
            const Sample c = seen[k][near[k]];
            if (!c.f)
                continue;
            double w[4];
            FaceWindow(c.f, w);
            for (int a = 0; a < 2; ++a) {
                const double h = 0.5 * shrink * (w[2 * a + 1] - w[2 * a]);
                w[2 * a] = std::max(w[2 * a], c.uv[a] - h);
                w[2 * a + 1] = std::min(w[2 * a + 1], c.uv[a] + h);
            }
            std::vector<Sample> more;
            FaceSamples(c.f, kZoomPoints, seq, &more, w);
            for (const Sample& p : more)
                if (InsideClear(pl, p.P, k ? A : B, delta))
                    return true;
            seen[k].insert(seen[k].end(), more.begin(), more.end());
        }
    }
    return false;
}

// The accuracy to which the result and the other operation are measured:
// a share of the larger operand's volume, a hundredth of the least piece
// the check must catch (a thousandth of a result as large as an operand);
// the operands themselves, whole faces mostly, to a share of their own.
const double kMeasureShare = 1e-5;
const double kOperandShare = 1e-6;
// How far the kernel's contacts may lie off each other: the distance
// tolerance, times an area that no contact between the solids exceeds
// (twice the smaller solid's area: a contact lies on both boundaries).
const double kContactAreas = 2;
// The share of its own volume by which an answer may be off: the
// kernel's crossing curves, traced to its tolerances, leave a difference
// and the intersection that together miss the first solid by up to some
// 1e-6 of it (a cylinder poking 1e-3 of the size through a torus's wall).
const double kVolumeShare = 1e-6;

// The volume of the closed shell sh to within tol, and the integration's
// error estimate; false when it cannot be measured.
struct Measure {
    double v = 0, err = 0, area = 0;
};
bool Measured(NK_SHELL* sh, double tol, Measure* m, bool quick = true)
{
    return GI_ShellVolumeWithin(sh, tol, &m->v, &m->err, &m->area, quick) != 2 &&
           std::isfinite(m->v) &&
           std::isfinite(m->err) && std::isfinite(m->area);
}

// The volume of the box of sh, 0 without one.
double BoxVolume(NK_SHELL* sh)
{
    const NK_MMBOX* b = nk_ob_box(sh);
    if (!b || !b->min || !b->max)
        return 0;
    return (b->max[0] - b->min[0]) * (b->max[1] - b->min[1]) * (b->max[2] - b->min[2]);
}

// Whether v, the volume of the operation want on solids of volumes a and
// b, lies within what they bound, room either way: a union holds the
// larger and no more than both, an intersection no more than the smaller,
// a difference no more than a and at least what b cannot take from it.
bool Bounded(int want, double a, double b, double v, double room)
{
    const double lo = want == kGiWantUnion ? std::max(a, b) : want == kGiWantDifference ? a - b : 0;
    const double hi = want == kGiWantUnion ? a + b : want == kGiWantDifference ? a : std::min(a, b);
    return v >= lo - room && v <= hi + room;
}

// The kernel's operation op on copies of A and B, as the commands run it
// (traced to a hundredth of the tolerance again after a failure): the
// result, or null when the kernel fails or finds nothing to cut.
NK_SHELL* OnCopies(NK_SHELL* (*op)(NK_SHELL*, NK_SHELL*, double, int*), NK_SHELL* A, NK_SHELL* B)
{
    NK_SHELL* a = (NK_SHELL*)nk_copy(A);
    NK_SHELL* b = (NK_SHELL*)nk_copy(B);
    NK_SHELL* r = nullptr;
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    int err = a && b ? 0 : 1;
    if (!err)
        r = op(a, b, tol, &err);
    // A failed operation leaves its operands as they came.
    if (err && a && b && 0.01 * tol > nk_tol.dist && !GI_Interrupted()) {
        err = 0;
        r = op(a, b, 0.01 * tol, &err);
    }
    nk_free((void**)&a);
    nk_free((void**)&b);
    if (err && r)
        nk_free((void**)&r);
    return err ? nullptr : r;
}

}  // namespace

bool GI_BoolAnswerHolds(NK_SHELL* A, NK_SHELL* B, void* result, int want, double moved)
{
    if (!A || !B || !result)
        return false;
    const int rec = nk_ob_rec(result);
    if (rec != NK_SHELL_ID && rec != NK_PART_ID)
        return false;
    NK_SHELL* R = rec == NK_SHELL_ID ? (NK_SHELL*)result : ((NK_PART*)result)->oshell;
    const bool ring = rec == NK_PART_ID;
    if (!R)
        return false;
    for (NK_SHELL* s = R; s; s = ring ? RingNext(s, R) : nullptr)
        if (!Closed(s))
            return false;
    if (Open(A) || Open(B))
        return true;
    for (NK_SHELL* s : {A, B, R})
        if (!s->box)
            nk_set_sh_box(s);
    if (!A->box || !B->box || !R->box)
        return false;
    Placing placing;
    const AnswerCheck c{{{A, false}, {B, false}, {R, ring}}, want,
                        std::max(Band(A, B), 2 * moved), &placing};
    // Points a few bands inside each face of either operand: a piece of a
    // face kept or lost wrongly leaves the result on the wrong side of the
    // face there (a piece too many beyond both operands shows at the points
    // of the result's box).
    const double h = 3 * c.delta;
    unsigned seq = 1;
    for (int x = 0; x < 2; ++x)
        for (const Sample& p :
             ShellSamples(x ? B : A, (x ? A : B)->box, c.delta, kPerFace, kFarFaces, &seq, kPerShell)) {
            const double Q[3] = {p.P[0] - h * p.N[0], p.P[1] - h * p.N[1], p.P[2] - h * p.N[2]};
            if (Contradicts(c, Q, x))
                return false;
        }
    const NK_MMBOX* box = R->box;
    for (unsigned i = 1; i <= (unsigned)kBoxPoints; ++i) {
        const double f[3] = {Radical(i, 2), Radical(i, 3), Radical(i, 5)};
        double Q[3];
        for (int j = 0; j < 3; ++j)
            Q[j] = box->min[j] + f[j] * (box->max[j] - box->min[j]);
        if (Contradicts(c, Q, -1))
            return false;
    }
    return true;
}

bool GI_BoolVolumeHolds(NK_SHELL* A, NK_SHELL* B, NK_SHELL* R, int want, double moved)
{
    if (!A || !B || !R)
        return false;
    if (want != kGiWantUnion && want != kGiWantIntersection && want != kGiWantDifference)
        return true;
    // The operands by the quick rules, and by the full ones once asked: the
    // quick error estimate can fall short on an operand too (a prism of a
    // periodic star thirty times the unit size measured 2e-6 of its volume
    // off, its estimate a third of that), and the second opinion takes
    // every figure from the full rules.
    Measure aq, bq, af, bf;
    if (!Measured(A, kOperandShare * BoxVolume(A), &aq) ||
        !Measured(B, kOperandShare * BoxVolume(B), &bq) || !(aq.v > 0) || !(bq.v > 0))
        return true;
    int have_full_ops = -1;
    const auto operands = [&](bool quick) -> std::pair<const Measure*, const Measure*> {
        if (!quick && have_full_ops < 0) {
            const bool ok = Measured(A, kOperandShare * BoxVolume(A), &af, false) &&
                            Measured(B, kOperandShare * BoxVolume(B), &bf, false) && af.v > 0 && bf.v > 0;
            have_full_ops = ok ? 1 : 0;
        }
        if (quick || !have_full_ops)
            return {&aq, &bq};
        return {&af, &bf};
    };
    const double tol = kMeasureShare * std::max(aq.v, bq.v);
    // Allowed besides the measures' error estimates: the integrations'
    // share of the result, and the contacts, which the kernel places within
    // the distance tolerance (widened by a snap's move) of both solids.
    const auto slack = [&](const Measure& m, const Measure& a, const Measure& b) {
        return kVolumeShare * std::fabs(m.v) + a.err + b.err + m.err +
               (nk_tol.dist + 2 * moved) * kContactAreas * std::min(a.area, b.area);
    };
    // The result measured by the quick rules, and by the full ones once
    // asked: null where it cannot be.
    Measure rq, rf;
    const bool have_quick = Measured(R, tol, &rq, true);
    int have_full = -1;
    const auto measure = [&](bool quick) -> const Measure* {
        if (quick)
            return have_quick ? &rq : nullptr;
        if (have_full < 0)
            have_full = Measured(R, tol, &rf, false) ? 1 : 0;
        return have_full ? &rf : nullptr;
    };
    // Whatever the other operation gives, the result lies within what A
    // and B bound (an intersection of a cylinder and a torus larger than
    // the torus once passed, the other operation failing and leaving no
    // figure to compare with).
    auto bounded = [&](bool quick) {
        const Measure* m = measure(quick);
        if (!m)
            return -1;
        const auto [a, b] = operands(quick);
        return Bounded(want, a->v, b->v, m->v, slack(*m, *a, *b)) ? 1 : 0;
    };
    if (bounded(true) == 0 && bounded(false) == 0)
        return false;
    // The other operation on copies: the intersection for a union or a
    // difference, the union for an intersection.
    NK_SHELL* other = OnCopies(want == kGiWantIntersection ? nk_sh_union : nk_sh_isect, A, B);
    if (!other)
        return true;
    // 1 when the figures hold, 0 when they do not, -1 when there is no
    // figure to compare with.
    Measure o;
    auto holds = [&](bool quick) {
        const Measure* m = measure(quick);
        if (!m || !Measured(other, tol, &o, quick))
            return -1;
        const Measure& r = *m;
        const auto [a, b] = operands(quick);
        // The other operation is the kernel's too: an intersection larger
        // than either solid, or a union smaller, is no figure to compare
        // with (tori side by side, their spine circles touching, once gave
        // such).
        if (!Bounded(want == kGiWantIntersection ? kGiWantUnion : kGiWantIntersection, a->v, b->v, o.v,
                     kVolumeShare * (a->v + b->v) + a->err + b->err + o.err))
            return -1;
        // u + i = a + b; d = a - i.
        const double expected = want == kGiWantDifference ? a->v - o.v : a->v + b->v - o.v;
        return std::fabs(r.v - expected) <= slack(r, *a, *b) + o.err ? 1 : 0;
    };
    // The quick rules' error estimate can fall short on a face cut along
    // a traced curve (a star prism's foot cut by a box: 8e-5 off where
    // 1e-5 was reported): a result is refused only when the full rules
    // find it off too.
    int verdict = holds(true);
    if (verdict == 0)
        verdict = holds(false);
    nk_free((void**)&other);
    return verdict != 0;
}

bool GI_BoolResultHolds(NK_SHELL* A, NK_SHELL* B, void* result, int want, double moved)
{
    if (!GI_BoolAnswerHolds(A, B, result, want, moved))
        return false;
    // An operand as the answer (one holds the other) or a part with a
    // cavity: the kernel found nothing to cut, and the other operation on
    // copies would find nothing either.
    if (result == A || result == B || nk_ob_rec(result) != NK_SHELL_ID || Open(A) || Open(B))
        return true;
    return GI_BoolVolumeHolds(A, B, (NK_SHELL*)result, want, moved);
}

bool GI_BoolInteriorsApart(NK_SHELL* A, NK_SHELL* B)
{
    if (!A || !B || Open(A) || Open(B))
        return true;
    for (NK_SHELL* s : {A, B})
        if (!s->box)
            nk_set_sh_box(s);
    if (!A->box || !B->box || !nk_box_near(A->box, B->box, 0.0, 3))
        return true;
    const double delta = Band(A, B);
    unsigned seq = 1;
    Placing placing;
    std::vector<Sample> seen[2];
    for (int k = 0; k < 2; ++k) {
        NK_SHELL* X = k ? B : A;
        NK_SHELL* Y = k ? A : B;
        seen[k] = ShellSamples(X, Y->box, delta, kPerFaceApart, 0, &seq);
        for (const Sample& p : seen[k])
            if (InsideClear(&placing, p.P, Y, delta))
                return false;
    }
    return !LensAtClosest(&placing, seen, A, B, delta, &seq);
}

bool GI_BoolTrimHolds(NK_SHELL* B, NK_SHELL* T, double moved)
{
    if (!B || !T)
        return false;
    if (Open(B))
        return true;
    for (NK_SHELL* s : {B, T})
        if (!s->box)
            nk_set_sh_box(s);
    if (!B->box || !T->box)
        return false;
    const double delta = std::max(Band(B, T), 2 * moved);
    unsigned seq = 1;
    Placing placing;
    for (const Sample& p : ShellSamples(T, B->box, delta, kPerFace, 0, &seq))
        if (InsideClear(&placing, p.P, B, delta))
            return false;
    return true;
}
