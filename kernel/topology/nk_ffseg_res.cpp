// nk_ffseg_res: the ends of the chains of new tedges that a shell union puts
// on a face: each end pointed at the piece of the cut boundary tedge it
// meets, then, vertex by vertex, attached to the boundary piece ending or
// starting there or joined to another chain through the vertex, in the
// angular order of the chains around it. Also the angular test of three
// curves at a common point.
#include "kernel/construct/nk_construct.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

const int kUpdateRoutine = 6358;
const int kResolveRoutine = 7732;
const int kEndsRoutine = 7734;
const int kPairRoutine = 7738;

// 3-vector helpers on plain arrays.
double dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross3(const double* a, const double* b, double* c)
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

// Whether two unit directions agree (same 1) or are opposite (-1), within
// the angle tolerance of the direction comparison; 0 otherwise.
int dir_relation(const double* a, const double* b)
{
    const double tol = 1e-4 * nk_tol.sqrt_eps;
    double c[3];
    cross3(a, b, c);
    if (std::sqrt(dot3(c, c)) > tol)
        return 0;
    return dot3(a, b) > 0 ? 1 : -1;
}

// Angle of T about N from the reference direction R, in [0, 2 pi).
double turn_angle(const double* R, const double* T, const double* N)
{
    double c[3];
    cross3(R, T, c);
    double a = std::atan2(dot3(c, N), dot3(R, T));
    if (a < 0)
        a += 2 * M_PI;
    return a;
}

// Signed curvature of a curve leaving along T with curvature vector K,
// positive when it bends to the left of T about N.
double bend(const double* T, const double* K, const double* N)
{
    double L[3];
    cross3(N, T, L);
    return dot3(K, L);
}

// Positive-sense betweenness of T1 in the turn from T0 to T2 about N, with
// curvatures breaking ties of equal directions: 0 not between, 1 between,
// 2 between and tangent to curve 0, 3 tangent to curve 2, 4 to both.
int dir3_between(const double* T0, const double* K0, const double* T2, const double* K2,
                 const double* N, const double* T1, const double* K1)
{
    const double k0 = bend(T0, K0, N), k1 = bend(T1, K1, N), k2 = bend(T2, K2, N);
    const double tie = nk_tol.sqrt_eps;
    auto same = [&](double a, double b) { return std::fabs(a - b) <= tie * (std::fabs(a) + std::fabs(b)); };
    const int r10 = dir_relation(T1, T0) == 1;
    const int r12 = dir_relation(T1, T2) == 1;
    const int r02 = dir_relation(T0, T2) == 1;
    if (r10 && r12) {
        const int t0 = same(k1, k0), t2 = same(k1, k2);
        if (t0 && t2)
            return 4;
        if (t0)
            return 2;
        if (t2)
            return 3;
        // Leaving along one direction, the curve bending more to the left
        // comes later in the positive turn.
        if (k2 > k0)
            return k1 > k0 && k1 < k2 ? 1 : 0;
        return k1 > k0 || k1 < k2 ? 1 : 0;
    }
    if (r10) {
        if (same(k1, k0))
            return 2;
        return k1 > k0 ? 1 : 0;
    }
    if (r12) {
        if (same(k1, k2))
            return 3;
        return k1 < k2 ? 1 : 0;
    }
    if (r02) {
        // The turn from T0 to T2 is nearly nothing or nearly the full circle.
        return k2 > k0 ? 0 : 1;
    }
    return turn_angle(T0, T1, N) < turn_angle(T0, T2, N) ? 1 : 0;
}

// Unit tangent and curvature vector of crv at t over three coordinates
// (a 2-D curve gets z = 0); the tangent negated when rev. 0, -1 failed.
int tan_curv(NK_CURVE* crv, double t, int rev, double* T, double* K)
{
    double P[3] = {0, 0, 0}, Tl[3] = {0, 0, 0}, Kl[3] = {0, 0, 0};
    if (!crv || nk_eval_crv_pt_tan_k(t, crv, P, Tl, Kl) < 0)
        return -1;
    const int dim = crv->dim;
    for (int i = 0; i < 3; ++i) {
        T[i] = i < dim ? Tl[i] : 0.0;
        K[i] = i < dim ? Kl[i] : 0.0;
    }
    const double n = std::sqrt(dot3(T, T));
    if (!(n > 0))
        return -1;
    for (int i = 0; i < 3; ++i)
        T[i] = (rev ? -T[i] : T[i]) / n;
    return 0;
}

double crv_end_t(NK_CURVE* crv, int end)
{
    double dom[2] = {0, 0};
    nk_domain(crv, dom);
    return dom[end ? 1 : 0];
}

// One chain end gathered at a vertex.
struct VtxEnd {
    int end;              // 0 a chain start, 1 a chain end
    NK_TEDL_CHAIN* chain;
};

// The pedge of a chain end, its parameter at the vertex and whether it
// arrives there (its direction then reversed to leave the vertex).
void end_curve(const VtxEnd& v, NK_CURVE** crv, double* t, int* rev)
{
    NK_TEDGE* te = v.end == 0 ? v.chain->head->te : v.chain->tail->te;
    *crv = te ? te->pedge : nullptr;
    *t = *crv ? crv_end_t(*crv, v.end) : 0.0;
    *rev = v.end;
}

int chain_id(const NK_TEDL_CHAIN* ch, int end)
{
    return end == 0 ? ch->head->V_id0 : ch->tail->V_id1;
}

void report(int routine, int num, int* err)
{
    nk_err_hook(routine, num, 904, 2, err);
    if (err && !*err)
        *err = routine;
}

// Joins chain Y after chain X through their common vertex (X's tail meets
// Y's head); with X == Y the chain becomes closed, its links left open.
// Y's record is freed when it differs; *lst_chains names the entry's list.
void join_chains(NK_TEDL_CHAIN* X, NK_TEDL_CHAIN* Y, NK_TEDL_CHAIN** lst_chains)
{
    X->tail->ote1 = nullptr;
    Y->head->ote0 = nullptr;
    if (X == Y)
        return;
    X->tail->next = Y->head;
    Y->head->prev = X->tail;
    if (X->tail->te && Y->head->te) {
        X->tail->te->next = Y->head->te;
        Y->head->te->prev = X->tail->te;
    }
    X->tail = Y->tail;
    Y->head = Y->tail = nullptr;
    if (*lst_chains == Y)
        *lst_chains = Y->next;
    if (Y->prev)
        Y->prev->next = Y->next;
    if (Y->next)
        Y->next->prev = Y->prev;
    nk_mem_free((void**)&Y, sizeof(NK_TEDL_CHAIN));
}

// The point of a pedge at one end.
void pedge_end(NK_CURVE* pc, int end, double* uv)
{
    double P[3] = {0, 0, 0};
    nk_eval_crv_pt(crv_end_t(pc, end), pc, P);
    uv[0] = P[0];
    uv[1] = P[1];
}

double dist2(const double* a, const double* b)
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]);
}

// Squared distance from uv to the nearer end of te's pedge.
double near_end_d2(NK_TEDGE* te, const double* uv)
{
    double a[2], b[2];
    pedge_end(te->pedge, 0, a);
    pedge_end(te->pedge, 1, b);
    return std::fmin(dist2(a, uv), dist2(b, uv));
}

// From a boundary piece s that meets the vertex at uv: the piece ending
// there (in) and the one starting there (out), in ring order. On a seam the
// piece the records name may be the twin on the other side of the face's
// parameter rectangle: the one of the pair reaching uv is taken.
void in_out_of(NK_TEDGE* s, const double* uv, NK_TEDGE** in, NK_TEDGE** out)
{
    *in = *out = nullptr;
    if (!s || !s->pedge)
        return;
    NK_TEDGE* tw = s->twin;
    if (tw && tw->pedge && tw->owner && s->owner && tw->owner->owner == s->owner->owner &&
        near_end_d2(tw, uv) < near_end_d2(s, uv))
        s = tw;
    double a[2], b[2];
    pedge_end(s->pedge, 0, a);
    pedge_end(s->pedge, 1, b);
    if (dist2(b, uv) <= dist2(a, uv)) {
        *in = s;
        *out = s->next;
    } else {
        *out = s;
        *in = s->prev;
    }
}

bool edgeless(const NK_TEDGE* te)
{
    return te && te->pedge && !te->edge && !(te->twin && te->twin->edge);
}

// Counts the chain ends at vertex c over the chains from p on and finds the
// boundary pieces meeting there.
int vertex_chain_ends(int c, NK_TEDL_CHAIN* p, NK_SURFACE* srf, NK_TEDGE** in, NK_TEDGE** out,
                      int* seam, int* singular, int* err)
{
    int e = 0;
    NK_TEDGE* s = nullptr;
    bool s_start = false;
    double uv[2] = {0, 0};
    bool have_uv = false;
    double du[2] = {0, 0}, dv[2] = {0, 0};
    if (srf)
        nk_srf_domain(srf, du, dv);
    // The vertex lies on a seam when any of its ends does: a point of a
    // closed surface's seam found by a branch search (a double point) lies
    // there only to the search's accuracy, so the ends on the far side of
    // the seam may be the only ones exactly on it.
    *seam = 0;
    auto on_seam = [&](const double* at) {
        const auto near = [](double x, const double* d) {
            return std::fabs(x - d[0]) < 1e-10 || std::fabs(x - d[1]) < 1e-10;
        };
        if (srf && srf->formu > 0 && near(at[0], du))
            *seam |= 1;
        if (srf && srf->formv > 0 && near(at[1], dv))
            *seam |= 2;
    };
    for (NK_TEDL_CHAIN* q = p; q; q = q->next) {
        if (!q->head || !q->tail) {
            report(7745, 2, err);
            return -1;
        }
        for (int end = 0; end < 2; ++end) {
            if (chain_id(q, end) != c)
                continue;
            ++e;
            NK_TEDL* r = end == 0 ? q->head : q->tail;
            NK_TEDGE* o = end == 0 ? r->ote0 : r->ote1;
            if (r->te && r->te->pedge) {
                double at[2];
                pedge_end(r->te->pedge, end, at);
                on_seam(at);
                if (!have_uv) {
                    uv[0] = at[0];
                    uv[1] = at[1];
                    have_uv = true;
                }
            }
            // The first chain start's piece decides; a chain end's only
            // when no start has one.
            if (o && (end == 0 ? !s_start : !s)) {
                s = o;
                s_start = s_start || end == 0;
            }
        }
    }
    if (s && have_uv)
        in_out_of(s, uv, in, out);
    *singular = edgeless(*in) || edgeless(*out);
    return e;
}

// Angular order of the ends around the vertex: clockwise in the face's
// parameter plane, starting after the boundary piece that ends there (or
// after the first end when no piece does). 0, -1 when a comparison failed.
int ends_sort(std::vector<VtxEnd>& ends, NK_TEDGE* in, int* err)
{
    NK_CURVE* rc = nullptr;
    double rt = 0;
    int rrev = 0;
    std::vector<VtxEnd> rest = ends;
    if (in && in->pedge) {
        rc = in->pedge;
        rt = crv_end_t(rc, 1);
        rrev = 1;
    } else {
        // Without a boundary piece the reference is a chain end, so that the
        // ring begins with an end and its partner start follows it.
        size_t k = 0;
        while (k < rest.size() && rest[k].end != 1)
            ++k;
        if (k == rest.size())
            k = 0;
        const VtxEnd first = rest[k];
        end_curve(first, &rc, &rt, &rrev);
        rest.erase(rest.begin() + (long)k);
        ends.assign(1, first);
    }
    std::vector<VtxEnd> sorted;
    for (const VtxEnd& v : rest) {
        NK_CURVE* c1;
        double t1;
        int rev1;
        end_curve(v, &c1, &t1, &rev1);
        size_t pos = sorted.size();
        for (size_t j = 0; j < sorted.size(); ++j) {
            NK_CURVE* c2;
            double t2;
            int rev2;
            end_curve(sorted[j], &c2, &t2, &rev2);
            int tan1 = 0, tan2 = 0, e = 0;
            const int b = nk_crv3_between(0, nullptr, rrev, rt, rc, rev1, t1, c1, rev2, t2, c2,
                                          &tan1, &tan2, &e);
            if (b < 0) {
                report(7740, 1, err);
                report(7737, 1, err);
                return -1;
            }
            if (b == 1 && !tan2) {
                pos = j;
                break;
            }
        }
        sorted.insert(sorted.begin() + (long)pos, v);
    }
    if (in && in->pedge)
        ends = sorted;
    else
        ends.insert(ends.end(), sorted.begin(), sorted.end());
    return 0;
}

// Attaches the sorted ends: a leading start to in, a trailing end to out,
// the rest joined in (end, start) pairs through the vertex.
int ends_pair(std::vector<VtxEnd>& ends, NK_TEDGE* in, NK_TEDGE* out, NK_TEDL_CHAIN** chains,
              int* err)
{
    size_t a = 0, b = ends.size();
    if (in && b > a && ends[a].end == 0) {
        ends[a].chain->head->ote0 = in;
        ++a;
    }
    if (out && b > a && ends[b - 1].end == 1) {
        ends[b - 1].chain->tail->ote1 = out;
        --b;
    }
    if ((b - a) % 2 != 0) {
        report(kPairRoutine, 1, err);
        return -1;
    }
    for (size_t k = a; k < b; k += 2) {
        if (ends[k].end != 1 || ends[k + 1].end != 0) {
            report(kPairRoutine, 1, err);
            return -1;
        }
        NK_TEDL_CHAIN* X = ends[k].chain;
        NK_TEDL_CHAIN* Y = ends[k + 1].chain;
        join_chains(X, Y, chains);
        // Later entries that named Y's record now belong to X.
        for (size_t j = k + 2; j < ends.size(); ++j)
            if (ends[j].chain == Y && X != Y)
                ends[j].chain = X;
    }
    return 0;
}

// The chain ends with vertex id c over the chains from p on.
std::vector<VtxEnd> ends_at(int c, NK_TEDL_CHAIN* p)
{
    std::vector<VtxEnd> ends;
    for (NK_TEDL_CHAIN* q = p; q; q = q->next)
        for (int end = 0; end < 2; ++end)
            if (chain_id(q, end) == c)
                ends.push_back({end, q});
    return ends;
}

// Several ends at one vertex place (no seam, no pole).
int vertex_ends(std::vector<VtxEnd> ends, int e, NK_TEDGE* in, NK_TEDGE* out,
                NK_TEDL_CHAIN** chains, int* err)
{
    if (e == 2 && !in) {
        NK_TEDL_CHAIN* X = nullptr;
        NK_TEDL_CHAIN* Y = nullptr;
        for (const VtxEnd& v : ends) {
            if (v.end == 1 && !X)
                X = v.chain;
            if (v.end == 0 && !Y)
                Y = v.chain;
        }
        if (!X || !Y) {
            report(kEndsRoutine, 4, err);
            return -1;
        }
        join_chains(X, Y, chains);
        return 0;
    }
    if ((int)ends.size() != e) {
        report(kEndsRoutine, 1, err);
        return -1;
    }
    if (ends_sort(ends, in, err) != 0) {
        report(kEndsRoutine, 2, err);
        return -1;
    }
    if (ends_pair(ends, in, out, chains, err) != 0) {
        report(kEndsRoutine, 3, err);
        return -1;
    }
    return 0;
}

// The parameter point of a chain end.
bool end_uv(const VtxEnd& v, double* uv)
{
    NK_TEDGE* te = v.end == 0 ? v.chain->head->te : v.chain->tail->te;
    if (!te || !te->pedge)
        return false;
    pedge_end(te->pedge, v.end, uv);
    return true;
}

// One end alone at its place takes the boundary piece ending there (a
// start) or starting there (an end). 1 when a piece was missing, 0 done.
int attach_one(const VtxEnd& v, NK_TEDGE* in, NK_TEDGE* out)
{
    if (!in || !out)
        return 1;
    if (v.end == 0)
        v.chain->head->ote0 = in;
    else
        v.chain->tail->ote1 = out;
    return 0;
}

// The boundary piece of F's loops with an end at uv, within the parameter
// tolerance of the surface's domain; NULL when none.
NK_TEDGE* piece_at(NK_FACE* F, const double* uv)
{
    if (!F || !F->srf)
        return nullptr;
    double du[2] = {0, 0}, dv[2] = {0, 0};
    nk_srf_domain(F->srf, du, dv);
    const double tol = nk_tol.knot * std::fmax(du[1] - du[0], dv[1] - dv[0]);
    NK_TEDGE* best = nullptr;
    double best_d2 = tol * tol;
    for (NK_BOUNDARY* b = F->bnd0; b; b = b->next != F->bnd0 ? b->next : nullptr)
        for (NK_TEDGE* te = b->te0; te; te = te->next != b->te0 ? te->next : nullptr) {
            if (!te->pedge)
                continue;
            const double d2 = near_end_d2(te, uv);
            if (d2 <= best_d2) {
                best = te;
                best_d2 = d2;
            }
        }
    return best;
}

// The boundary pieces at the place uv of a group of chain ends: found from
// the first start's piece, else from the first end's. Where no end of the
// group names a piece, F's piece ending or starting at the place: a chain
// through the corner where both seams of a closed face meet names the piece
// of one side alone (the intersection passing the face's only vertex).
void group_in_out(const std::vector<VtxEnd>& g, const double* uv, NK_FACE* F, NK_TEDGE** in,
                  NK_TEDGE** out)
{
    NK_TEDGE* s = nullptr;
    for (const VtxEnd& v : g)
        if (v.end == 0 && v.chain->head->ote0) {
            s = v.chain->head->ote0;
            break;
        }
    for (size_t k = 0; !s && k < g.size(); ++k)
        if (g[k].end == 1)
            s = g[k].chain->tail->ote1;
    if (!s)
        s = piece_at(F, uv);
    in_out_of(s, uv, in, out);
}

// One group of chain ends at one parameter place of a vertex: an end alone
// takes the boundary piece there (counted in *count when it has none and
// counting), several are sorted about the place and paired. F (may be
// NULL) supplies the piece where no end names one. 0 done, 1 a piece
// missing, 2 the sort or 3 the pairing failed.
int attach_group(std::vector<VtxEnd>& g, const double* where, NK_FACE* F, NK_TEDL_CHAIN** chains,
                 bool counting, int* count, int* err)
{
    NK_TEDGE* in = nullptr;
    NK_TEDGE* out = nullptr;
    group_in_out(g, where, F, &in, &out);
    if (g.size() == 1) {
        if (attach_one(g[0], in, out) == 0)
            return 0;
        if (!counting)
            return 1;
        ++*count;
        return 0;
    }
    if (ends_sort(g, in, err) != 0)
        return 2;
    return ends_pair(g, in, out, chains, err) != 0 ? 3 : 0;
}

// Ends at a vertex on a seam of F's surface: the same point has two (on
// both seams four) places in the parameter rectangle. The ends are grouped
// by the side of the rectangle they lie on, and each group is attached to
// the boundary pieces at its own place, alone or sorted and paired. Ends
// left without a boundary piece count in *count when counting.
int vertex_seam_ends(int seam, NK_FACE* F, int c, NK_TEDL_CHAIN** chains, bool counting,
                     int* count, int* err)
{
    double du[2] = {0, 0}, dv[2] = {0, 0};
    nk_srf_domain(F->srf, du, dv);
    // Joins within one group change the chains: each group is gathered
    // afresh from the face's list.
    for (int k = 0; k < 4; ++k) {
        std::vector<VtxEnd> g;
        double where[2] = {0, 0};
        for (const VtxEnd& v : ends_at(c, *chains)) {
            double uv[2];
            if (!end_uv(v, uv)) {
                report(7735, 1, err);
                return -1;
            }
            const int su = (seam & 1) && std::fabs(uv[0] - du[1]) < std::fabs(uv[0] - du[0]);
            const int sv = (seam & 2) && std::fabs(uv[1] - dv[1]) < std::fabs(uv[1] - dv[0]);
            if (su + 2 * sv != k)
                continue;
            if (g.empty()) {
                where[0] = uv[0];
                where[1] = uv[1];
            }
            g.push_back(v);
        }
        if (g.empty())
            continue;
        const int r = attach_group(g, where, F, chains, counting, count, err);
        if (r != 0) {
            report(7735, r, err);
            return -1;
        }
    }
    return 0;
}

// The place in the face's parameter plane of a chain end at a pole: the
// end of the boundary piece it meets there when it has one, else its own
// pedge end.
bool pole_place(const VtxEnd& v, double* uv)
{
    if (!end_uv(v, uv))
        return false;
    NK_TEDGE* o = v.end == 0 ? v.chain->head->ote0 : v.chain->tail->ote1;
    if (o && o->pedge) {
        double a[2], b[2];
        pedge_end(o->pedge, 0, a);
        pedge_end(o->pedge, 1, b);
        const double* q = dist2(a, uv) <= dist2(b, uv) ? a : b;
        uv[0] = q[0];
        uv[1] = q[1];
    }
    return true;
}

// Ends at a vertex on a pole side of F's surface: the one 3-D point lies at
// a place of the side for each branch through it. The ends are grouped by
// their place (within 1e-10, as a sum of absolute differences), each place
// once: an end alone there takes the boundary piece ending (a start) or
// starting (an end) there; several are sorted about the place and paired.
int vertex_pole_ends(int c, NK_TEDL_CHAIN** chains, bool counting, int* count, int* err)
{
    std::vector<std::array<double, 2>> done;
    // Each place's group is gathered afresh: joins change the chains.
    for (size_t round = 0; round < 4096; ++round) {
        std::vector<VtxEnd> g;
        double where[2] = {0, 0};
        for (const VtxEnd& v : ends_at(c, *chains)) {
            double uv[2];
            if (!pole_place(v, uv)) {
                report(7733, 1, err);
                return -1;
            }
            bool seen = false;
            for (const auto& d : done)
                seen = seen || std::fabs(d[0] - uv[0]) + std::fabs(d[1] - uv[1]) <= 1e-10;
            if (seen)
                continue;
            if (g.empty()) {
                where[0] = uv[0];
                where[1] = uv[1];
            } else if (std::fabs(where[0] - uv[0]) + std::fabs(where[1] - uv[1]) > 1e-10) {
                continue;
            }
            g.push_back(v);
        }
        if (g.empty())
            return 0;
        done.push_back({where[0], where[1]});
        const int r = attach_group(g, where, nullptr, chains, counting, count, err);
        if (r == 1) {
            report(7733, g[0].end == 0 ? 2 : 3, err);
            return -1;
        }
        if (r != 0) {
            report(7790, r - 1, err);
            report(7733, 4, err);
            return -1;
        }
    }
    report(7733, 4, err);
    return -1;
}

}  // namespace

// ---- stage 5 -------------------------------------------------------------------

int nk_tedl_update_ote(NK_TEDL* r, NK_TEFXL* list, int* err)
{
    if (!r)
        return 0;
    for (int end = 0; end < 2; ++end) {
        NK_TEDGE** ote = end == 0 ? &r->ote0 : &r->ote1;
        if (!*ote)
            continue;
        NK_TEDGE* o = *ote;
        const bool via_twin = !o->edge && o->twin;
        NK_TEFX* x = nk_tefx_find(via_twin ? o->twin : o, list);
        if (!x) {
            report(kUpdateRoutine, 2, err);
            return -1;
        }
        const int id = end == 0 ? r->V_id0 : r->V_id1;
        const double t = end == 0 ? r->t0 : r->t1;
        NK_TEFXD* best = nullptr;
        NK_TEFXD* p = x->pts;
        if (p) {
            do {
                if (p->kind == id && (!best || std::fabs(p->t - t) < std::fabs(best->t - t)))
                    best = p;
                p = p->next;
            } while (p && p != x->pts);
        }
        if (!best || !best->mark) {
            report(kUpdateRoutine, 1, err);
            return -1;
        }
        NK_TEDGE* piece = (NK_TEDGE*)best->mark;
        *ote = via_twin && piece->twin ? piece->twin : piece;
    }
    return 0;
}

int nk_ffseg_faces(NK_TEFXL* list, NK_FACE_TEDLS** lst, int* err)
{
    if (!lst || !*lst)
        return 0;
    NK_FACE_TEDLS* f = *lst;
    do {
        for (NK_TEDL_CHAIN* ch = f->chains; ch; ch = ch->next)
            for (NK_TEDL* r = ch->head; r; r = r == ch->tail ? nullptr : r->next)
                if (nk_tedl_update_ote(r, list, err) != 0)
                    return -1;
        f = f->next;
    } while (f != *lst);
    return 0;
}

// ---- stage 6 -------------------------------------------------------------------

int nk_ffseg_resolve(NK_FACE_TEDLS** lst, int* count, int* err)
{
    const bool counting = count && *count > 0;
    if (count)
        *count = 0;
    if (!lst || !*lst)
        return 0;
    NK_FACE_TEDLS* f = *lst;
    do {
        NK_SURFACE* srf = f->face ? f->face->srf : nullptr;
        std::vector<int> done;
        auto processed = [&](int c) {
            for (int d : done)
                if (d == c)
                    return true;
            return false;
        };
        // Joining chains changes the vertex ids at chain ends: after a join
        // the walk starts again. Each join removes a chain or closes one, so
        // the walk restarts at most once per chain end.
        int ends_total = 0;
        for (NK_TEDL_CHAIN* q = f->chains; q; q = q->next)
            ends_total += 2;
        bool again = true;
        for (int round = 0; again && round <= ends_total; ++round) {
            again = false;
            // A join may free p: after one the walk starts again from the list.
            for (NK_TEDL_CHAIN* p = f->chains; p && !again; p = again ? nullptr : p->next) {
                if (!p->head || !p->tail) {
                    report(kResolveRoutine, 1, err);
                    return -1;
                }
                for (int end = 0; end < 2 && !again; ++end) {
                    // Closed: a loop of its own (no vertex), or joined at a
                    // vertex already handled. Ends with one id at a vertex
                    // not yet handled still wait for it (two chains
                    // joined at one crossing of branches end at the other).
                    const int c0 = p->head->V_id0;
                    if (c0 == p->tail->V_id1 && !p->head->ote0 && !p->tail->ote1 &&
                        (c0 == 0 || processed(c0)))
                        break;
                    const int c = chain_id(p, end);
                    if (processed(c))
                        continue;
                    NK_TEDL* r = end == 0 ? p->head : p->tail;
                    NK_TEDGE* in = nullptr;
                    NK_TEDGE* out = nullptr;
                    int seam = 0, singular = 0;
                    const int e = vertex_chain_ends(c, p, srf, &in, &out, &seam, &singular, err);
                    if (e < 0) {
                        report(kResolveRoutine, 2, err);
                        return -1;
                    }
                    // Every vertex is handled once; a join gives the
                    // chain ends it moves new ids only where they change.
                    done.push_back(c);
                    if (e == 1) {
                        if (!in || !out) {
                            if (counting) {
                                ++*count;
                                continue;
                            }
                            report(kResolveRoutine, 4, err);
                            return -1;
                        }
                        if (end == 0)
                            r->ote0 = in;
                        else
                            r->ote1 = out;
                        continue;
                    }
                    if (singular) {
                        if (vertex_pole_ends(c, &f->chains, counting, count, err) != 0) {
                            report(kResolveRoutine, 3, err);
                            return -1;
                        }
                        again = true;
                        continue;
                    }
                    if (seam) {
                        if (vertex_seam_ends(seam, f->face, c, &f->chains, counting, count, err) != 0) {
                            report(kResolveRoutine, 5, err);
                            return -1;
                        }
                        again = true;
                        continue;
                    }
                    if (vertex_ends(ends_at(c, f->chains), e, in, out, &f->chains, err) != 0) {
                        report(kResolveRoutine, 6, err);
                        return -1;
                    }
                    again = true;
                }
            }
        }
        f = f->next;
    } while (f != *lst);
    return 0;
}

// ---- the angular test ------------------------------------------------------------

int nk_crv3_between(int sense, const double* N, int rev0, double t0, NK_CURVE* curve0, int rev1,
                    double t1, NK_CURVE* curve1, int rev2, double t2, NK_CURVE* curve2, int* tan1,
                    int* tan2, int* err)
{
    if (tan1)
        *tan1 = 0;
    if (tan2)
        *tan2 = 0;
    int e = 0;
    if (!curve0 || !curve1 || !curve2)
        e = 1;
    else if (curve0->dim != curve1->dim || curve1->dim != curve2->dim)
        e = 1;
    else if (curve0->dim != 2 && curve0->dim != 3)
        e = curve0->dim < 2 ? 2 : 3;
    const int dim = e ? 0 : curve0->dim;
    double Nz[3] = {0, 0, 1};
    if (N && !e)
        for (int i = 0; i < 3; ++i)
            Nz[i] = N[i];
    double T[3][3], K[3][3];
    NK_CURVE* c[3] = {curve0, curve1, curve2};
    const double t[3] = {t0, t1, t2};
    const int rev[3] = {rev0, rev1, rev2};
    const double tol = std::fmin(nk_tol.sin_ang, 0.01);
    for (int i = 0; i < 3 && !e; ++i) {
        if (tan_curv(c[i], t[i], rev[i], T[i], K[i]) != 0)
            e = 10 * (i + 1) + 1;
        else if (dim == 3 && std::fabs(dot3(T[i], Nz)) > tol)
            e = 10 * (i + 1) + 5;
    }
    if (e) {
        if (err)
            *err = e;
        return -1;
    }
    if (sense == 0)
        for (double& x : Nz)
            x = -x;
    const int r = dir3_between(T[0], K[0], T[2], K[2], Nz, T[1], K[1]);
    if (r == 0)
        return 0;
    if (tan1)
        *tan1 = r == 2 || r == 4;
    if (tan2)
        *tan2 = r == 3 || r == 4;
    return 1;
}
