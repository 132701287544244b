// nk_xss_close: closing the points of a piece pair of the linking stage.
// The entry points of the pieces are joined to the exit points that
// continue them, from the points alone, their tangents, the contact cells
// and boundary segments of the span pair and the loose points of the work
// record; each entry-exit run goes to the result header's chains. An
// answer of 0 means the pieces must be split further; every case then
// leaves the points where they were.
#include "kernel/construct/nk_construct.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/objects/nk_o_recring.h"
#include "kernel/topology/nk_sh_isect.h"

#include <cmath>
#include <vector>

// ---- small helpers --------------------------------------------------------------

static int count_pts(NK_XSS_PT* ring) { return nk_rec_ring_count(ring); }

// Moves p from *from to the end of *to.
static void move_pt(NK_XSS_PT** from, NK_XSS_PT** to, NK_XSS_PT* p)
{
    // The range from p to p cuts p alone, and it must leave its old ring before joining the new
    // one because both rings use the same links.
    nk_ring_cut(from, p, p);
    nk_ring_join(to, p);
}

// Hands the two points entry, exit (cut out of *ring) to the chains as a run.
static int run_two(NK_XSS_PT** ring, NK_XSS_PT* entry, NK_XSS_PT* exit, NK_XSS_PSEG** pseg0)
{
    // Both points come from one ring here, so that ring is passed twice; close_side passes two
    // different rings instead.
    nk_xss_pts_link2(ring, ring, entry, exit);
    NK_XSS_PT* two = entry;
    return nk_xss_run_to_chain(&two, entry, exit, pseg0);
}

static bool in_rect(const double* uv, const double* lo, const double* hi, double d)
{
    // The comparisons are strict and the margin d is taken off all four borders: with lo 0, hi 1
    // and d 0.1, a coordinate of 0.1 is outside and 0.5 inside.
    return uv[0] > lo[0] + d && uv[0] < hi[0] - d && uv[1] > lo[1] + d && uv[1] < hi[1] - d;
}

// Whether the cell lies in both pieces.
static bool cell_in(NK_XSS_CELL* c, NK_SURFACE* pA, NK_SURFACE* pB)
{
    const int w = nk_xss_cell_where(c, pA->node0, pB->node0);
    return w == 3 || w == 4;
}

// ---- tests on points ----------------------------------------------------------------

int nk_xss_chord_test(NK_XSS_PT* a, NK_XSS_PT* b, double* c1, double* c2, double* c3)
{
    // Answers 0 with the three cosines, or 1, 2 or 3 when a's tangent, b's tangent or the chord is
    // too short to normalise; the cosines are then not set. The tangents are normalised in place,
    // so the points themselves change. With both tangents (1,0,0) and a chord along (1,1,0), c1
    // and c2 are about 0.707 and c3 is 1.
    const double lim = nk_tol.eps10;
    if (!nk_v_unit_tol(a->T, a->T, 3, lim))
        return 1;
    if (!nk_v_unit_tol(b->T, b->T, 3, lim))
        return 2;
    double k[3];
    nk_v_sub(b->P, a->P, k, 3);
    if (!nk_v_unit_tol(k, k, 3, lim))
        return 3;
    *c1 = nk_v_dot(a->T, k, 3);
    *c2 = nk_v_dot(b->T, k, 3);
    *c3 = nk_v_dot(a->T, b->T, 3);
    return 0;
}

// Records in dom which parameter dominates the point's direction on one surface: 1 or -1 for u, 2
// or -2 for v, signed like that component. A tie goes to v, so du = dv = 0.5 gives 2, while du =
// -0.9 with dv = 0.3 gives -1. Here q is just a switch; 0 leaves dom as it was.
void nk_xss_pt_set_dom(NK_XSS_PT* pt, int onB, int q)
{
    if (!q)
        return;
    NK_XSS_GRP& g = onB ? pt->grpB : pt->grpA;
    if (std::fabs(g.du) > std::fabs(g.dv))
        g.dom = g.du > 0.0 ? 1 : -1;
    else
        g.dom = g.dv > 0.0 ? 2 : -2;
}

// Tests whether the way from a to b follows a parameter line of one surface, u constant for q 0
// and v constant for q 1, while also lying on the other surface. The second part is checked at one
// point, the middle of the way. The sign of the answer is relative to the order a, b, so swapping
// the points matters to the caller.
int nk_xss_iso_test(NK_SURFACE* patchA, NK_SURFACE* patchB, NK_XSS_PT* a, NK_XSS_PT* b, int onB,
                    int q, int* err)
{
    NK_SURFACE* X = onB ? patchB : patchA;
    NK_SURFACE* Y = onB ? patchA : patchB;
    const NK_XSS_GRP& ga = onB ? a->grpB : a->grpA;
    const NK_XSS_GRP& gb = onB ? b->grpB : b->grpA;
    const double ac = q ? ga.v : ga.u, bc = q ? gb.v : gb.u;
    const double ao = q ? ga.u : ga.v, bo = q ? gb.u : gb.v;
    // The constant coordinate may drift by less than a thousandth of the run: over a run of 1, a
    // drift of 0.0005 passes and 0.002 does not. Two points with equal parameters fail as well,
    // since 0 is not less than 0.
    if (!(std::fabs(ac - bc) < 0.001 * std::fabs(ao - bo)))
        return 0;
    const double f = q ? ga.du : ga.dv, g = q ? gb.du : gb.dv;
    auto near = [](double x, double y) { return std::fabs(x - y) < 0.001; };
    int e = 0;
    // s is the sense of the run from a to b. Both points' direction components along the line must
    // lie within 0.001 of s, or both of -s: running from 0.2 to 0.8, components 0.9995 and 1 give
    // e = 1.
    if (ao != bo) {
        const double s = ao < bo ? 1.0 : -1.0;
        if (near(f, s) && near(g, s))
            e = 1;
        else if (near(f, -s) && near(g, -s))
            e = -1;
    }
    // The middle takes its constant coordinate from a alone; b's differs too little to matter
    // after the test above.
    const double mo = (ao + bo) / 2.0;
    const double M[2] = {q ? mo : ac, q ? ac : mo};
    double P[3], uv[2], S[3];
    if (nk_eval_srf_pt(M[0], M[1], X, P) < 0)
        return 0;
    // The foot on Y is searched globally, so no starting parameters from a or b are needed. An
    // error code is passed on through err, while a plain miss just answers 0.
    int e2 = 0;
    if (!nk_srf_pt_global(Y, P, uv, &e2) || e2) {
        if (e2 && err)
            *err = e2;
        return 0;
    }
    if (nk_eval_srf_pt(uv[0], uv[1], Y, S) < 0)
        return 0;
    // An answer of 1 needs directions that agree with the run from a to b; all other runs that
    // pass the distance test answer -1.
    if (nk_v_dist(P, S, 3) < nk_tol.dist)
        return e == 1 ? 1 : -1;
    return 0;
}

// Combines the parameter-line tests on both surfaces. On each, u constant is tried first and v
// constant only if that gives 0; the latter is stored doubled, so qA and qB hold 0, 1 or -1 for u
// constant, 2 or -2 for v constant. The outputs are written only when no error occurred.
int nk_xss_iso_pair(NK_SURFACE* patchA, NK_SURFACE* patchB, NK_XSS_PT* a, NK_XSS_PT* b, int* qA,
                    int* qB, int* err)
{
    int q[2];
    for (int s = 0; s < 2; ++s) {
        q[s] = nk_xss_iso_test(patchA, patchB, a, b, s, 0, err);
        if (err && *err)
            return 0;
        if (q[s] == 0) {
            const int r = nk_xss_iso_test(patchA, patchB, a, b, s, 1, err);
            q[s] = 2 * r;
            if (err && *err)
                return 0;
        }
    }
    *qA = q[0];
    *qB = q[1];
    // The two signs must not contradict each other, but one surface may stay silent: (2, 0) gives
    // 1, (0, -1) gives -1 and (1, -2) gives 0.
    if (q[0] < 0)
        return q[1] <= 0 ? -1 : 0;
    if (q[0] > 0)
        return q[1] >= 0 ? 1 : 0;
    return (q[1] > 0) - (q[1] < 0);
}

// Finds the nearest point of opposite sense that pt can be joined to by a forward chord. Sense -1
// is treated as an entry and 1 as an exit, so the chord is always built from entry to exit
// whichever of them pt is. The ring may contain pt itself, and nothing is moved.
NK_XSS_PT* nk_xss_pt_partner(NK_XSS_PT* pt, NK_XSS_PT* ring)
{
    const int s = nk_xss_pt_sense(pt);
    if (!s)
        return nullptr;
    NK_XSS_PT* best = nullptr;
    double bd = 0.0;
    nk_rec_ring_each(ring, [&](NK_XSS_PT* q) {
        if (q == pt || nk_xss_pt_sense(q) != -s)
            return;
        NK_XSS_PT* entry = s < 0 ? pt : q;
        NK_XSS_PT* exit = s < 0 ? q : pt;
        double c1, c2, c3;
        // Both cosines must be positive: the chord has to leave the entry and reach the exit along
        // their tangents, not against them.
        if (nk_xss_chord_test(entry, exit, &c1, &c2, &c3) || !(c1 > 0.0) || !(c2 > 0.0))
            return;
        const double ahead = s < 0 ? nk_v_difdot(q->P, pt->P, pt->T, 3)
                                   : nk_v_difdot(pt->P, q->P, pt->T, 3);
        if (!(ahead > 0.0))
            return;
        const double d = nk_v_dist_sq(q->P, pt->P, 3);
        // The strict comparison keeps the first of two equally distant candidates, so ring order
        // decides ties.
        if (!best || d < bd) {
            best = q;
            bd = d;
        }
    });
    return best;
}

// ---- boundary segments by side ------------------------------------------------------

double nk_xss_bseg_param(const NK_XSS_BSEG* seg, int onB, int vflag)
{
    return (onB ? seg->uvB : seg->uvA)[vflag ? 1 : 0];
}

// Counts seg on side s at its lower (low) or upper end.
static void side_end(NK_XSS_SIDESEGS* x, int s, NK_XSS_BSEG* seg, bool low)
{
    // The first segment becomes both ends, so a side with a count of 1 has lo equal to hi. Later
    // ones replace only the end they belong to.
    if (++x->cnt[s] == 1) {
        x->lo[s] = x->hi[s] = seg;
    } else if (low) {
        x->lo[s] = seg;
    } else {
        x->hi[s] = seg;
    }
}

// Files one segment under the sides it touches. A corner is tested first and counts on both sides
// meeting there, a pole segment counts on the two neighbours of its side, and any other segment
// counts on its own side. With neither corner nor side in 0 to 3 it counts nowhere.
static void side_count(NK_XSS_SIDESEGS* x, NK_XSS_BSEG* seg, int onB)
{
    const int corner = onB ? seg->cornerB : seg->cornerA;
    const int side = onB ? seg->sideB : seg->sideA;
    const int pole = onB ? seg->poleB : seg->poleA;
    if (corner >= 0 && corner < 4) {
        // Lower ends: corner 0 for sides 0 and 3, 1 for side 1, 3 for side 2.
        static const int low_corner[4] = {0, 1, 3, 0};
        // Corner c ends sides c and c + 3 modulo 4: corner 0 is the lower end of sides 0 and 3,
        // corner 2 the upper end of sides 2 and 1.
        for (int s : {corner, (corner + 3) % 4})
            side_end(x, s, seg, low_corner[s] == corner);
    } else if (side >= 0 && side < 4 && pole) {
        // A pole segment on side 0 becomes the lower end of sides 1 and 3; on side 1 it becomes
        // the upper end of sides 2 and 0.
        const bool low = side == 0 || side == 3;
        for (int s : {(side + 1) % 4, (side + 3) % 4})
            side_end(x, s, seg, low);
    } else if (side >= 0 && side < 4) {
        // Even sides are ordered by u and odd sides by v, so lo and hi hold the segments with the
        // extreme parameters whatever the ring order.
        const int vflag = side % 2;
        if (++x->cnt[side] == 1) {
            x->lo[side] = x->hi[side] = seg;
        } else {
            const double p = nk_xss_bseg_param(seg, onB, vflag);
            if (p < nk_xss_bseg_param(x->lo[side], onB, vflag))
                x->lo[side] = seg;
            else if (p > nk_xss_bseg_param(x->hi[side], onB, vflag))
                x->hi[side] = seg;
        }
    }
}

// Builds the counts and end segments of the four sides for both surfaces in one walk of the ring;
// earlier contents of onA and onB are discarded.
void nk_xss_side_segs(NK_XSS_BSEG* segs, NK_XSS_SIDESEGS* onA, NK_XSS_SIDESEGS* onB)
{
    NK_XSS_SIDESEGS* x[2] = {onA, onB};
    for (NK_XSS_SIDESEGS* s : x)
        *s = NK_XSS_SIDESEGS{};
    nk_rec_ring_each(segs, [&](NK_XSS_BSEG* seg) {
        side_count(onA, seg, 0);
        side_count(onB, seg, 1);
    });
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < 4; ++i) {
            // A side whose one segment is merely a corner or pole shared with a neighbour is
            // counted as empty, though lo and hi stay set. One segment at corner 0 and another
            // within side 0 first give counts 2 on side 0 and 1 on side 3; clearing side 3 lets
            // close_side see that everything lies on side 0.
            NK_XSS_BSEG* l = x[b]->lo[i];
            if (x[b]->cnt[i] != 1 || !l)
                continue;
            const int corner = b ? l->cornerB : l->cornerA;
            const int pole = b ? l->poleB : l->poleA;
            if (corner == i || corner == (i + 1) % 4 || pole)
                x[b]->cnt[i] = 0;
        }
}

// ---- partners among the loose points -----------------------------------------------

NK_XSS_PT* nk_xss_seg_partner(NK_XSS_WORK* work, NK_XSS_PT* pt, NK_SURFACE* patchA,
                              NK_SURFACE* patchB, NK_XSS_SPAIR* spair)
{
    // Both choices must be unique: one segment lying in the two pieces, then one loose point with
    // that segment's tag and the opposite sense. Any ambiguity answers null. The point stays in
    // the loose ring, and the caller moves it.
    NK_XSS_BSEG* seg = nullptr;
    int nseg = 0;
    nk_rec_ring_each(spair->segs, [&](NK_XSS_BSEG* s) {
        if (nk_xss_bseg_in(s, patchA, patchB)) {
            seg = s;
            ++nseg;
        }
    });
    if (nseg != 1)
        return nullptr;
    const int want = -nk_xss_pt_sense(pt);
    NK_XSS_PT* q = nullptr;
    int nq = 0;
    nk_rec_ring_each(work->pts, [&](NK_XSS_PT* p) {
        if (p->tag == seg->tag && nk_xss_pt_sense(p) == want) {
            q = p;
            ++nq;
        }
    });
    return nq == 1 ? q : nullptr;
}

// The geometric partner is chosen first and then has to carry the tag of a cell lying in both
// pieces. If it does not, no next-nearest point is tried.
NK_XSS_PT* nk_xss_cell_partner(NK_XSS_WORK* work, NK_XSS_PT* pt, NK_SURFACE* patchA,
                               NK_SURFACE* patchB, NK_XSS_SPAIR* spair)
{
    NK_XSS_PT* q = nk_xss_pt_partner(pt, work->pts);
    if (!q)
        return nullptr;
    bool found = false;
    nk_rec_ring_each(spair->cells, [&](NK_XSS_CELL* c) {
        if (!found && c->tag == q->tag && cell_in(c, patchA, patchB))
            found = true;
    });
    return found ? q : nullptr;
}

// ---- linking two points, matching n pairs ----------------------------------------

int nk_xss_link2(NK_XSS_WORK* work, int strict, NK_XSS_SUBP* pieceA, NK_XSS_SUBP* pieceB,
                 NK_XSS_PT** pts, NK_XSS_PSEG** pseg0, int* err)
{
    (void)work;
    // Looks at the first two points of the ring, in either order; one must be an entry and the
    // other an exit. The tests run from the surest to the weakest, and the first that accepts
    // hands the pair to the chains.
    NK_XSS_PT* a = *pts;
    NK_XSS_PT* b = a ? a->next : nullptr;
    if (!a || !b || b == a)
        return 0;
    const int sa = nk_xss_pt_sense(a), sb = nk_xss_pt_sense(b);
    if (!((sa == -1 && sb == 1) || (sa == 1 && sb == -1)))
        return 0;
    NK_XSS_PT* entry = sa == -1 ? a : b;
    NK_XSS_PT* exit = sa == -1 ? b : a;
    // At this distance the chord's direction says little, so nearly equal tangents decide alone;
    // for unit tangents 0.99999 means about a quarter of a degree.
    if (nk_v_dist(a->P, b->P, 3) < 10.0 * nk_tol.dist && nk_v_dot(a->T, b->T, 3) > 0.99999)
        return run_two(pts, entry, exit, pseg0);
    int qA = 0, qB = 0;
    const int r = nk_xss_iso_pair(pieceA->patch, pieceB->patch, a, b, &qA, &qB, err);
    if (err && *err)
        return 0;
    // r refers to the order a, b, so the run fits when it starts at the entry: 1 with a as the
    // entry, -1 with b as the entry. A run that does not fit is not refused yet, but goes on to
    // the chord test.
    if ((r == 1 && a == entry) || (r == -1 && a == exit))
        return run_two(pts, entry, exit, pseg0);
    double c1, c2, c3;
    if (nk_xss_chord_test(entry, exit, &c1, &c2, &c3))
        return 0;
    // A cosine of 0.25 allows about 75 degrees between chord and tangent. Without strict, which
    // close1 and close2 drop at the last depth, it is enough that the chord and tangents can be
    // normalised.
    if (strict && !(c1 > 0.25 && c2 > 0.25))
        return 0;
    return run_two(pts, entry, exit, pseg0);
}

// Pairs n entries with n exits, all in one ring. A table of admissible pairs is thinned until each
// entry has one exit left, and any doubt answers 0. Only then are the runs handed over, so the
// ring keeps its members up to that point.
int nk_xss_match_n(int n, int strict, NK_XSS_WORK* work, NK_XSS_SPAIR* spair,
                   NK_XSS_SUBP* pieceA, NK_XSS_SUBP* pieceB, NK_XSS_PT** pts, double tol,
                   NK_XSS_PSEG** pseg0, void* aux, int* err)
{
    (void)tol, (void)aux;
    if (n != 2 && n != 4)
        return 0;
    const double lim = strict ? 0.25 : 0.71;
    const double margin = 1.0 - std::sqrt(0.9695382580213291);
    NK_XSS_PT* E[4] = {};
    NK_XSS_PT* X[4] = {};
    int ne = 0, nx = 0;
    nk_rec_ring_each(*pts, [&](NK_XSS_PT* p) {
        const int s = nk_xss_pt_sense(p);
        // The bound n also protects the arrays of four; further points of a sense are passed over,
        // while too few of either sense end the attempt.
        if (s == -1 && ne < n)
            E[ne++] = p;
        else if (s == 1 && nx < n)
            X[nx++] = p;
    });
    if (ne < n || nx < n)
        return 0;
    bool ok[4][4] = {};
    double tr[4][4][3] = {};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // In strict matching a pair takes one point with inner set and one without, so two
            // points of the same sort are never joined.
            if (strict && (E[i]->inner != 0) == (X[j]->inner != 0))
                continue;
            double* c = tr[i][j];
            ok[i][j] = nk_xss_chord_test(E[i], X[j], &c[0], &c[1], &c[2]) == 0 && c[0] > lim &&
                       c[1] > lim;
        }
    // The margin is about 0.015 and must be exceeded in all three cosines. (0.90, 0.92, 0.95) is
    // below (0.95, 0.96, 0.99), but not below (0.95, 0.96, 0.96), where the last gain is only
    // 0.01.
    auto below = [&](const double* a, const double* b) {
        return a[0] + margin < b[0] && a[1] + margin < b[1] && a[2] + margin < b[2];
    };
    // Conflicts of one entry between two exits, then of one exit between
    // two entries: a clearly better candidate wins, else both go.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k)
                for (int l = 0; l < n; ++l) {
                    if (k == l)
                        continue;
                    // In the first pass i is an entry and k, l are exits; in the second the roles
                    // change. The references write straight into the table, so a pair dropped here
                    // no longer competes in later comparisons.
                    bool& okk = pass ? ok[k][i] : ok[i][k];
                    bool& okl = pass ? ok[l][i] : ok[i][l];
                    if (!okk || !okl)
                        continue;
                    const double* tk = pass ? tr[k][i] : tr[i][k];
                    const double* tl = pass ? tr[l][i] : tr[i][l];
                    if (below(tl, tk)) {
                        okl = false;
                    } else if (below(tk, tl)) {
                        okk = false;
                    } else {
                        okk = okl = false;
                    }
                }
    // The second pass left each exit with at most one entry, so one exit per entry makes m a true
    // one-to-one matching.
    int m[4];
    for (int i = 0; i < n; ++i) {
        int cnt = 0;
        for (int j = 0; j < n; ++j)
            if (ok[i][j]) {
                m[i] = j;
                ++cnt;
            }
        if (cnt != 1)
            return 0;
    }
    // Without strict the chords must also keep apart, since runs that come close could be paired
    // wrongly. The least distance between any two chords must reach a quarter of their mean
    // length: for lengths 2 and 4 that is 0.75.
    if (!strict) {
        double L[4], D[4][3], mean = 0.0;
        for (int i = 0; i < n; ++i) {
            nk_v_sub(X[m[i]]->P, E[i]->P, D[i], 3);
            L[i] = nk_v_len(D[i], 3);
            if (L[i] < nk_tol.dist)
                return 0;
            nk_v_scale(1.0 / L[i], D[i], D[i], 3);
            mean += L[i] / n;
        }
        // A negative value means that no distance has been taken yet.
        double least = -1.0;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                double t, s, t2, s2;
                int par = 0, single = 0;
                const double d2 = nk_v_seg_seg_dist_sq(E[i]->P, D[i], L[i], E[j]->P, D[j], L[j],
                                                       &t, &s, &t2, &s2, &par, &single, 3);
                // Rounding can leave a squared distance slightly below zero, which would make the
                // root NaN.
                const double d = std::sqrt(std::max(d2, 0.0));
                if (least < 0.0 || d < least)
                    least = d;
            }
        if (least >= 0.0 && 0.25 * mean > least)
            return 0;
    }
    // From here on points leave the ring, so every test that can refuse the matching has to stand
    // above this loop.
    for (int i = 0; i < n; ++i) {
        NK_XSS_PT* pair[2] = {E[i], X[m[i]]};
        run_two(pts, pair[0], pair[1], pseg0);
        for (NK_XSS_PT* p : pair)
            if (!p->spair) {
                nk_xss_pt_to_spair(work ? work->srfA : nullptr, work ? work->srfB : nullptr,
                                   pieceA->patch, pieceB->patch, p, spair, nk_tol.dist, err);
                if (err && *err)
                    return 0;
            }
    }
    return 1;
}

// ---- the cases by number of points ----------------------------------------------------

namespace {
// The arguments of one nk_xss_close_pair call, shared by the cases below, with the counts filled
// in by nk_xss_pair_counts. The call initialises the fields by position, so their order must match
// it.
struct Ctx {
    int depth, maxdepth;
    NK_XSS_WORK* work;
    NK_XSS_SUBP *pA, *pB;
    NK_XSS_PT** pts;
    double tol;
    NK_XSS_SPAIR* spair;
    NK_XSS_PSEG** pseg0;
    void* aux;
    int* err;
    int np = 0, nc = 0, ns = 0;
};
}  // namespace

// The best loop-centre cell holds a score above 0.001 (or the search failed).
static bool loop_cell(Ctx& c, int* err)
{
    int which, dir;
    double score = 0.0;
    NK_XSS_CELL* cell = nk_xss_best_cell(c.spair, *c.pts, c.pA->patch, c.pB->patch, &which, &dir,
                                         &score, err);
    return (err && *err) || (cell && score > 0.001);
}

// Every boundary segment on one side of one span: its end segments' loose
// points joined along the side; 1 matched, -1 already chained, 0 not.
static int close_side(Ctx& c)
{
    NK_XSS_SIDESEGS SA, SB;
    nk_xss_side_segs(c.spair->segs, &SA, &SB);
    int onB = -1, side = -1;
    const int tA = SA.cnt[0] + SA.cnt[1] + SA.cnt[2] + SA.cnt[3];
    // Surface A needs at least two counted segments, all on one side; B is consulted only if A
    // gives no side, and there one segment is enough.
    if (tA > 1)
        for (int i = 0; i < 4; ++i)
            if (SA.cnt[i] == tA)
                onB = 0, side = i;
    if (onB < 0) {
        const int tB = SB.cnt[0] + SB.cnt[1] + SB.cnt[2] + SB.cnt[3];
        if (tB > 0)
            for (int i = 0; i < 4 && onB < 0; ++i)
                if (SB.cnt[i] == tB)
                    onB = 1, side = i;
    }
    if (onB < 0)
        return 0;
    NK_XSS_SIDESEGS& S = onB ? SB : SA;
    NK_XSS_BSEG* F = S.lo[side];
    NK_XSS_BSEG* L = S.hi[side];
    if (!F || !L)
        return 0;
    NK_XSS_WORK* work = c.work;
    NK_XSS_PT *RF = nullptr, *RS = nullptr;
    // The points of both end segments leave the loose ring during the search; whatever is not
    // joined is returned below on success and failure alike.
    nk_xss_pts_take(F->tag, 1, &work->pts, &RF);
    nk_xss_pts_take(L->tag, 1, &work->pts, &RS);
    NK_XSS_PT *entry = nullptr, *exit = nullptr, *mw = nullptr, *md = nullptr;
    std::vector<NK_XSS_PT*> rf, rs;
    nk_rec_ring_each(RF, [&](NK_XSS_PT* p) { rf.push_back(p); });
    nk_rec_ring_each(RS, [&](NK_XSS_PT* p) { rs.push_back(p); });
    for (NK_XSS_PT* w : rf) {
        if (entry || *c.err)
            break;
        for (NK_XSS_PT* d : rs) {
            if (entry || *c.err)
                break;
            const int pw = nk_xss_pt_to_spair(work->srfA, work->srfB, c.pA->patch, c.pB->patch,
                                              w, nullptr, nk_tol.dist, c.err);
            // If w itself does not fit the pieces, no d can help, so the inner loop ends; a d that
            // fails is merely skipped.
            if (!pw || *c.err)
                break;
            const int pd = nk_xss_pt_to_spair(work->srfA, work->srfB, c.pA->patch, c.pB->patch,
                                              d, nullptr, nk_tol.dist, c.err);
            const int sw = nk_xss_pt_sense(w), sd = nk_xss_pt_sense(d);
            if (!pd || *c.err || sw == 0 || sw != -sd)
                continue;
            int qA = 0, qB = 0;
            const int r = nk_xss_iso_pair(c.pA->patch, c.pB->patch, w, d, &qA, &qB, c.err);
            if (*c.err)
                break;
            NK_XSS_PT* dom = nullptr;
            // r is relative to the way from w to d. With -1 the run goes from d to w, so d is the
            // entry and w must be the exit; with 1 it is the other way round.
            if (r == -1 && sw == 1) {
                entry = d, exit = w, dom = d;
            } else if (r == 1 && sw == -1) {
                entry = w, exit = d, dom = w;
            }
            if (dom) {
                mw = w, md = d;
                // Only the entry gets its dominant parameter set, and only on a surface where the
                // parameter-line test answered. The chain test at the end of this function
                // recognises a side run by that mark.
                nk_xss_pt_set_dom(dom, 0, qA);
                nk_xss_pt_set_dom(dom, 1, qB);
            }
        }
    }
    int answer = 0;
    if (entry && !*c.err) {
        // mw lies in RF and md in RS, so the points are named in the order of the rings, not as
        // entry and exit.
        nk_xss_pts_link2(&RF, &RS, mw, md);
        NK_XSS_PT* two = entry;
        // The span pair holding the middle of the two points.
        double uvA[2] = {(entry->grpA.u + exit->grpA.u) / 2, (entry->grpA.v + exit->grpA.v) / 2};
        double uvB[2] = {(entry->grpB.u + exit->grpB.u) / 2, (entry->grpB.v + exit->grpB.v) / 2};
        // The spans found here are read back from the surfaces' node fields just below, so nothing
        // that moves those fields may come between.
        nk_srf_locate(work->srfA, &uvA[0], &uvA[1]);
        nk_srf_locate(work->srfB, &uvB[0], &uvB[1]);
        NK_XSS_SPAIR* sp = nullptr;
        nk_xss_spair_get(work, work->srfA->node, work->srfB->node, &sp);
        entry->spair = exit->spair = sp;
        nk_xss_run_to_chain(&two, entry, exit, c.pseg0);
        // The other segments of that side lose their loose points.
        nk_rec_ring_each(c.spair->segs, [&](NK_XSS_BSEG* s) {
            const int sd = onB ? s->sideB : s->sideA;
            if (sd != side || s->tag == F->tag || s->tag == L->tag)
                return;
            // These points are freed, not returned: the run just made covers the side between its
            // two end segments.
            NK_XSS_PT* gone = nullptr;
            nk_xss_pts_take(s->tag, 1, &work->pts, &gone);
            nk_free_xss_pts(&gone);
        });
        answer = 1;
    }
    nk_ring_join(&work->pts, RF);
    nk_ring_join(&work->pts, RS);
    if (answer || *c.err)
        return answer;
    // The side may have been joined in an earlier call, so the chains are searched for a run
    // between the two tags in both directions. It counts only if the two points are neighbours
    // there and the first carries a dominant parameter.
    for (int k = 0; k < 2; ++k) {
        NK_XSS_PSEG* ch;
        NK_XSS_PT *pin, *pout;
        nk_xss_chain_find(*c.pseg0, k ? L->tag : F->tag, k ? F->tag : L->tag, &ch, &pin, &pout);
        if (ch && pin->next == pout && (pin->grpA.dom || pin->grpB.dom))
            return -1;
    }
    return 0;
}

// A pair of pieces without points is closed when nothing more is expected in it: separate boxes,
// patches that rule a contact out, or fewer than two contacts and no promising loop cell. With two
// or more contacts only the joining along a side can close it, and only at depth 1.
static int close0(Ctx& c)
{
    if (!nk_xss_box_test(c.pA->patch, c.pB->patch, c.tol))
        return 1;
    if (c.nc == 0 && c.ns == 0 && c.depth == 1) {
        NK_XSS_TNODE *la = nullptr, *lb = nullptr;
        if (c.spair->row)
            nk_xss_tree_leaf(c.work->treeA, c.spair->row->snodeA, &la);
        nk_xss_tree_leaf(c.work->treeB, c.spair->snodeB, &lb);
        // Without both leaf patches the test below cannot be made, so the pair is split. la stays
        // null when the span pair has no row.
        if (!la || !lb)
            return 0;
        int e = 0;
        return nk_xss_cnorm_possible(la->patch, lb->patch, &e) == 0 && !e ? 1 : 0;
    }
    if (c.nc + c.ns < 2) {
        if (c.depth == 1 && c.spair->cells)
            return 0;
        // The local e keeps a failed search from reaching the caller as an error; it only forces a
        // further split.
        int e = 0;
        return loop_cell(c, &e) || e ? 0 : 1;
    }
    if (c.depth == 1)
        return close_side(c) != 0 ? 1 : 0;
    return 0;
}

// A single point needs its counterpart from the loose ring, found through the one boundary segment
// or the one cell present. With both, or more than one, the choice is open and the pieces are
// split.
static int close1(Ctx& c)
{
    NK_XSS_PT* p = *c.pts;
    NK_XSS_PT* q = nullptr;
    if (c.ns == 1 && c.nc == 0)
        q = nk_xss_seg_partner(c.work, p, c.pA->patch, c.pB->patch, c.spair);
    else if (c.nc == 1 && c.ns == 0)
        q = nk_xss_cell_partner(c.work, p, c.pA->patch, c.pB->patch, c.spair);
    if (!q)
        return 0;
    // nk_xss_link2 reads both points from one ring, so q has to join p first; a refusal sends it
    // back.
    move_pt(&c.work->pts, c.pts, q);
    const int r = nk_xss_link2(c.work, c.depth < c.maxdepth, c.pA, c.pB, c.pts, c.pseg0, c.err);
    if (*c.err)
        return 0;
    if (!r) {
        move_pt(c.pts, &c.work->pts, q);
        return 0;
    }
    // p and q live on in the chain after the link, and q, which came from the loose ring, is given
    // p's span pair.
    nk_xss_pt_to_spair(c.work->srfA, c.work->srfB, c.pA->patch, c.pB->patch, q, p->spair,
                       nk_tol.dist, c.err);
    return *c.err ? 0 : 1;
}

static int close2_cell(Ctx& c)
{
    NK_XSS_PT* p1 = *c.pts;
    NK_XSS_PT* p2 = p1->next;
    NK_XSS_PT* q1 = nk_xss_cell_partner(c.work, p1, c.pA->patch, c.pB->patch, c.spair);
    NK_XSS_PT* q2 = nk_xss_cell_partner(c.work, p2, c.pA->patch, c.pB->patch, c.spair);
    // One loose point can partner only one of them.
    if (!q1 || !q2 || q1 == q2)
        return 0;
    // Each partner has the sense opposite to its point, so the four points always make two entries
    // and two exits, as the matching needs.
    move_pt(&c.work->pts, c.pts, q1);
    move_pt(&c.work->pts, c.pts, q2);
    if (nk_xss_match_n(2, 1, c.work, c.spair, c.pA, c.pB, c.pts, c.tol, c.pseg0, c.aux, c.err))
        return 1;
    if (*c.err)
        return 0;
    move_pt(c.pts, &c.work->pts, q1);
    move_pt(c.pts, &c.work->pts, q2);
    return 0;
}

// Two points alone are linked directly; with one cell between them each is joined to a loose point
// of its own instead. Any segment, or a second cell, means a split.
static int close2(Ctx& c)
{
    if (c.ns != 0)
        return 0;
    if (c.nc == 1)
        return close2_cell(c);
    if (c.nc == 0)
        return nk_xss_link2(c.work, c.depth < c.maxdepth, c.pA, c.pB, c.pts, c.pseg0, c.err);
    return 0;
}

// Matches the pair's points with the taken branch points: on failure the
// taken points (those without a span pair) go back to the loose ring.
static int match_taken(Ctx& c)
{
    if (nk_xss_match_n(4, 1, c.work, c.spair, c.pA, c.pB, c.pts, c.tol, c.pseg0, c.aux, c.err))
        return 1;
    nk_xss_pts_unowned(c.pts, &c.work->pts);
    return 0;
}

// Three points around one cell with a fourth one still loose on a boundary segment. The cell
// supplies four points, the segment the missing one, and the resulting eight are matched as four
// runs. The cell must lie inside both rectangles by more than the knot tolerance.
static int close3(Ctx& c)
{
    if (c.nc != 1 || c.ns != 1)
        return 0;
    double loA[2], hiA[2], loB[2], hiB[2];
    nk_xss_patch_rect(c.pA->patch, loA, hiA);
    nk_xss_patch_rect(c.pB->patch, loB, hiB);
    NK_XSS_CELL* cell = nullptr;
    nk_rec_ring_each(c.spair->cells, [&](NK_XSS_CELL* x) {
        if (!cell && nk_xss_cell_contact(c.pA->patch, c.pB->patch, x) &&
            in_rect(x->uvA0, loA, hiA, nk_tol.knot) &&
            in_rect(x->uvB0, loB, hiB, nk_tol.knot))
            cell = x;
    });
    if (!cell)
        return 0;
    NK_XSS_WORK* work = c.work;
    NK_XSS_PT* four = nullptr;
    const int nt = nk_xss_pts_take(cell->tag, 1, &work->pts, &four);
    // Any number other than four does not fit the matching, so the points taken go back at once.
    if (nt != 4) {
        nk_ring_join(&work->pts, four);
        return 0;
    }
    int i = 0, j = 0;
    nk_rec_ring_each(*c.pts, [&](NK_XSS_PT* p) {
        const int s = nk_xss_pt_sense(p);
        i += s == -1;
        j += s == 1;
    });
    if (i + j != 3 || !i || !j) {
        nk_ring_join(&work->pts, four);
        return 0;
    }
    // Two entries and one exit lack an exit, sense 1; one entry and two exits lack an entry, sense
    // -1.
    const int missing = i == 2 ? 1 : -1;
    NK_XSS_BSEG* seg = nullptr;
    nk_rec_ring_each(c.spair->segs, [&](NK_XSS_BSEG* s) {
        if (!seg && nk_xss_bseg_in(s, c.pA->patch, c.pB->patch))
            seg = s;
    });
    NK_XSS_PT* found = nullptr;
    if (seg) {
        NK_XSS_PT* taken = nullptr;
        nk_xss_pts_take(seg->tag, 1, &work->pts, &taken);
        nk_rec_ring_each(taken, [&](NK_XSS_PT* p) {
            if (!found && nk_xss_pt_sense(p) == missing)
                found = p;
        });
        if (found)
            move_pt(&taken, c.pts, found);
        // Only the first point of the missing sense is used; the segment's other points return to
        // the loose ring whether or not one was found.
        nk_ring_join(&work->pts, taken);
    }
    if (!found) {
        nk_ring_join(&work->pts, four);
        return 0;
    }
    nk_ring_join(c.pts, four);
    return match_taken(c);
}

// Without any contact the four points should form two separate runs, matched without strict so
// that the distance between the chords is checked too. With one cell its four loose points are
// added and the eight are matched as four runs.
static int close4(Ctx& c)
{
    if (c.nc == 0 && c.ns == 0)
        return nk_xss_match_n(2, 0, c.work, c.spair, c.pA, c.pB, c.pts, c.tol, c.pseg0, c.aux,
                              c.err);
    if (c.nc != 1 || c.ns != 0)
        return 0;
    NK_XSS_CELL* cell = nullptr;
    nk_rec_ring_each(c.spair->cells, [&](NK_XSS_CELL* x) {
        if (!cell && nk_xss_cell_contact(c.pA->patch, c.pB->patch, x) &&
            cell_in(x, c.pA->patch, c.pB->patch))
            cell = x;
    });
    if (!cell)
        return 0;
    NK_XSS_PT* four = nullptr;
    if (nk_xss_pts_take(cell->tag, 1, &c.work->pts, &four) != 4) {
        nk_ring_join(&c.work->pts, four);
        return 0;
    }
    nk_ring_join(c.pts, four);
    return match_taken(c);
}

// Chooses the case by the number of points in the ring. The counts of cells and segments must be
// taken first, since every case reads them. The answer is 0 as well when an argument is missing or
// *err is already set on entry.
int nk_xss_close_pair(int depth, int maxdepth, NK_XSS_WORK* work, NK_XSS_SUBP* pieceA,
                      NK_XSS_SUBP* pieceB, NK_XSS_PT** pts, double tol, NK_XSS_SPAIR* spair,
                      NK_XSS_PSEG** pseg0, void* aux, int* err)
{
    if (!work || !pieceA || !pieceB || !pieceA->patch || !pieceB->patch || !pts || !spair ||
        !err || *err)
        return 0;
    Ctx c{depth, maxdepth, work, pieceA, pieceB, pts, tol, spair, pseg0, aux, err};
    nk_xss_pair_counts(pieceA, pieceB, pts, spair, &c.np, &c.nc, &c.ns);
    const int n = count_pts(*pts);
    if (n == 0)
        return close0(c);
    // A promising loop cell forces a split whatever the points say, because joining them would
    // pass over a loop inside the pieces. The case without points makes this check itself where it
    // needs it.
    if (loop_cell(c, err))
        return 0;
    switch (n) {
    case 1:
        return close1(c);
    case 2:
        return close2(c);
    case 3:
        return close3(c);
    case 4:
        return close4(c);
    // More than four points are never matched here; splitting has to reduce their number first.
    default:
        return 0;
    }
}
