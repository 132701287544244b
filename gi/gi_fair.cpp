// gi_fair.cpp: curve fairing. GI_FairSpline and GI_FairSplines fit new
// splines to old curves' points and unit tangents, halving the parameter
// interval where the fit strays from the old curve by more than the
// fitting tolerance, down to a maximum depth. The commands: "smooth" (each
// curve refitted, optionally raised to C2), "beaut" (one curve refitted
// between its sharp corners, or several fitted together onto a common
// form) and "improve" (curves, faces and shells tidied without a refit).
#include "gi/gi.h"
#include "gi/gi_handlers.h"

#include "app/app.h"
#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Remembered between runs until the program ends.
double g_beaut_tol = 0.0;
double g_smooth_tol = 0.0;
int g_smooth_choice = 1;  // "C2"

// Bounds the fixed stack arrays for points and tangents, so a spline of higher dimension has to be
// refused before anything is evaluated into them.
const int kMaxDim = 5;
const int kMaxFair = 128;
// Sizes the pick arrays of the three commands and is also handed to GetObjects as the maximum, so
// a selection cannot outgrow them. It must stay at or below kMaxFair, because "beaut" may pass a
// full selection to GI_FairSplines.
const int kMaxPicks = 64;

// The source splines and the squared fitting tolerance.
struct FairContext {
    // Borrowed, and in the same order as the sizes given to nk_newton_cb; EvalSources pairs src[k]
    // with sizes[k].
    void* const* src;
    double tol2;
};

// Acceptance test of the fitter: 0 when every curve's point lies within tolerance of its
// counterpart, 1 at the first that strays. X and Y hold the points of all curves end to end, so
// two curves of dimension 3 start at offsets 0 and 3. Each curve is judged by itself; a good fit
// on one cannot make up for a bad one on another.
int AcceptFit(int, int, void* data, int count, const int* sizes, const double* X,
              const double* Y)
{
    const FairContext* c = (const FairContext*)data;
    int off = 0;
    for (int k = 0; k < count; k++) {
        if (!nk_q_pt_eq_eps2(X + off, Y + off, c->tol2, sizes[k])) return 1;
        off += sizes[k];
    }
    return 0;
}

// Scales the whole joined vector to length 1, not each curve's part, so the curves' speeds keep
// their ratio. For two curves with derivatives (3,0,0) and (0,4,0) the length is 5 and the parts
// become (0.6,0,0) and (0,0.8,0).
int Normalize(double* D, int n)
{
    double s = 0;
    for (int i = 0; i < n; i++) s += D[i] * D[i];
    s = std::sqrt(s);
    // Written as a negation so that a NaN length is refused along with a zero one; the division
    // below needs a positive s.
    if (!(s > 0)) return -1;
    for (int i = 0; i < n; i++) D[i] /= s;
    return 0;
}

// Supplies the fitter with the old curves' points and their joint unit direction. Each source is
// evaluated at its own parameter t[k], since the curves may have different domains, and the
// results are packed end to end as AcceptFit expects. Any source that fails, or a joint derivative
// of zero, gives -1.
int EvalSources(int, int, void* data, int count, const int* sizes, const double*, const double*,
                const double*, const double*, const double*, const double*, const double* t,
                double* X, double* D)
{
    const FairContext* c = (const FairContext*)data;
    int off = 0;
    for (int k = 0; k < count; k++) {
        if (nk_eval1_1(t[k], c->src[k], X + off, D + off) < 0) return -1;
        off += sizes[k];
    }
    return Normalize(D, off);
}



}  // namespace

// Refits S over [ta, tb]. On success returns 0 and *out is a new spline that the caller frees; on
// failure the result is negative and *out stays null. S remains the caller's either way.
int GI_FairSpline(NK_SPLINE* S, double ta, double tb, double tol, int depth, NK_SPLINE** out)
{
    *out = nullptr;
    const int d = nk_dim(S);
    double dom[2];
    if (d < 1 || d > kMaxDim || nk_domain(S, dom) < 0) return -2;
    // Both ends must lie in the domain and the interval must not be empty. The negated form also
    // turns away NaN parameters.
    if (!(dom[0] <= ta && ta < tb && tb <= dom[1])) return -1;
    const double tm = (ta + tb) / 2;
    double X0[kMaxDim], D0[kMaxDim], Xm[kMaxDim], Dm[kMaxDim], X1[kMaxDim], D1[kMaxDim],
        K[kMaxDim];
    // The end tb is evaluated with side -1 and the other two with side 1, so at a corner both end
    // tangents come from inside the interval. GI_FairByCorners depends on this when it fits the
    // pieces on either side of a corner. The curvature in K is not used.
    if (nk_tan_crvtr1(ta, S, 1, X0, D0, K) < 0 || nk_tan_crvtr1(tm, S, 1, Xm, Dm, K) < 0 ||
        nk_tan_crvtr1(tb, S, -1, X1, D1, K) < 0)
        return -3;
    void* src[1] = {S};
    FairContext ctx = {src, tol * tol};
    NK_SPLINE* fits[1] = {nullptr};
    // A single curve is the n = 1 case of the joint fit, hence the addresses of plain variables
    // where GI_FairSplines passes arrays. The three samples at ta, tm and tb start the fit, and
    // depth limits the halving.
    const int rc = nk_newton_cb(AcceptFit, EvalSources, &ctx, 1, &d, &ta, X0, D0, &tm, Xm, Dm,
                                &tb, X1, D1, depth, 0, fits);
    // A fit may be reported as failed and still have left a spline behind, so it is freed before
    // the code is returned. Success without a spline is turned into -1.
    if (rc < 0 || !fits[0]) {
        if (fits[0]) nk_bs_free(&fits[0]);
        return rc < 0 ? rc : -1;
    }
    NK_SPLINE* r = fits[0];
    if (r->dim <= 3) nk_bs_improve(r, 0, 0, 1, 1e-10);
    // A result that is straight within 2e-10 is replaced by a plain line over the same parameter
    // interval, so callers see the same domain. If the ends cannot be evaluated or the line cannot
    // be built, the fitted spline is kept.
    if (r->m > 1 && nk_bs_q_straight(r, 2e-10) == 1) {
        double rdom[2], A[kMaxDim], B[kMaxDim];
        if (nk_domain(r, rdom) >= 0 && nk_eval1_0(rdom[0], r, A) >= 0 &&
            nk_eval1_0_l(rdom[1], r, B) >= 0) {
            if (NK_SPLINE* line = nk_bs_line_t(rdom[0], rdom[1], A, B, r->dim)) {
                nk_bs_free(&r);
                r = line;
            }
        }
    }
    *out = r;
    return 0;
}

// Fits all n curves in one run, treating them as one curve in a space whose dimension is the sum
// of theirs. Returns 0 with n new splines in out, owned by the caller; when the fit fails, or
// delivers only some of them, those made are freed and the result is negative.
int GI_FairSplines(int n, NK_SPLINE** in, double tol, int depth, NK_SPLINE** out)
{
    if (n < 1 || n > kMaxFair || !in || !out) return -1;
    std::vector<int> sizes((size_t)n);
    std::vector<double> t0((size_t)n), tm((size_t)n), t1((size_t)n);
    int total = 0;
    for (int k = 0; k < n; k++) {
        out[k] = nullptr;
        double dom[2];
        const int d = in[k] ? nk_dim(in[k]) : 0;
        if (!in[k] || !nk_is_a(nk_ob_rec(in[k]), NK_POB1_ID) || d < 1 || d > kMaxDim ||
            nk_domain(in[k], dom) < 0)
            return -2;
        sizes[(size_t)k] = d;
        t0[(size_t)k] = dom[0];
        t1[(size_t)k] = dom[1];
        tm[(size_t)k] = (dom[0] + dom[1]) / 2;
        // The length of the joined point: three curves of dimension 3 give 9, with the curves at
        // offsets 0, 3 and 6.
        total += d;
    }
    std::vector<double> X0((size_t)total), D0((size_t)total), Xm((size_t)total),
        Dm((size_t)total), X1((size_t)total), D1((size_t)total);
    int off = 0;
    for (int k = 0; k < n; k++) {
        // The last sample uses the left-hand evaluation, because the domain end has curve only on
        // its left.
        if (nk_eval1_1(t0[(size_t)k], in[k], &X0[(size_t)off], &D0[(size_t)off]) < 0 ||
            nk_eval1_1(tm[(size_t)k], in[k], &Xm[(size_t)off], &Dm[(size_t)off]) < 0 ||
            nk_eval1_1_l(t1[(size_t)k], in[k], &X1[(size_t)off], &D1[(size_t)off]) < 0)
            return -3;
        off += sizes[(size_t)k];
    }
    // The same joint scaling that EvalSources applies, so the starting tangents and those found
    // later during halving are measured alike. Scaling each curve separately would lose their
    // relative speeds.
    if (Normalize(D0.data(), total) != 0 || Normalize(Dm.data(), total) != 0 ||
        Normalize(D1.data(), total) != 0)
        return -3;
    FairContext ctx = {(void* const*)in, tol * tol};
    const int rc = nk_newton_cb(AcceptFit, EvalSources, &ctx, n, sizes.data(), t0.data(),
                                X0.data(), D0.data(), tm.data(), Xm.data(), Dm.data(), t1.data(),
                                X1.data(), D1.data(), depth, 0, out);
    bool all = true;
    for (int k = 0; k < n; k++) all = all && out[k];
    if (rc < 0 || !all) {
        for (int k = 0; k < n; k++)
            if (out[k]) nk_bs_free(&out[k]);
        return rc < 0 ? rc : -1;
    }
    return 0;
}

// Returns 1 when A and B run the same way, 0 when they run opposite ways, 2 when it cannot be told
// and -1 on failure or when either is not three-dimensional. Tangents at start, middle and end are
// each compared with the tangent at the other curve's nearest sample. Two parallel lines side by
// side sum to 3, or to -3 if one is reversed.
int GI_CompareDirections(NK_SPLINE* A, NK_SPLINE* B)
{
    if (!A || !B) return -1;
    double P[2][3][3], T[2][3][3], K[3];
    NK_SPLINE* s[2] = {A, B};
    for (int i = 0; i < 2; i++) {
        double dom[2];
        if (nk_dim(s[i]) != 3 || nk_domain(s[i], dom) < 0) return -1;
        const double ts[3] = {dom[0], (dom[0] + dom[1]) / 2, dom[1]};
        const int sides[3] = {1, 1, -1};
        for (int j = 0; j < 3; j++)
            if (nk_tan_crvtr1(ts[j], s[i], sides[j], P[i][j], T[i][j], K) < 0) return -1;
    }
    double sum[2] = {0, 0};
    // Nearest samples need not pair up both ways, so the sum is taken from A to B and from B to A
    // and the more decisive one is used.
    for (int i = 0; i < 2; i++) {
        const int o = 1 - i;
        for (int j = 0; j < 3; j++) {
            // The other's end first, then its start, then its middle, each
            // only when strictly nearer.
            const int order[3] = {2, 0, 1};
            int best = order[0];
            double bd = HR_Distance(3, P[i][j], P[o][best]);
            for (int q = 1; q < 3; q++) {
                const double dq = HR_Distance(3, P[i][j], P[o][order[q]]);
                if (dq < bd) {
                    bd = dq;
                    best = order[q];
                }
            }
            sum[i] += HR_DotProduct(3, T[i][j], T[o][best]);
        }
    }
    const double S = std::fabs(sum[0]) >= std::fabs(sum[1]) ? sum[0] : sum[1];
    double deg = 0.5;
    nk_get_ang_tol(&deg);
    // Three dot products are summed, hence the factor 3. At 0.5 degrees the limit is 3 * 0.0087,
    // about 0.026; a smaller sum means the curves are nearly perpendicular or the samples cancel
    // out.
    if (std::fabs(S) >= 3 * std::sin(deg * M_PI / 180.0)) return S < 0 ? 0 : 1;
    return 2;
}

// Lowers the multiplicity of each repeated interior knot by one, in place. Knots 0, 1, 1, 2 first
// become 0, 0.5, 1, 1, 2 and then 0, 0.5, 1, 2. The extra knot gives the curve room to take up the
// change close to the join. A knot of multiplicity 3 still has 2 left afterwards.
void GI_RaiseContinuity(NK_SPLINE* bs)
{
    if (!bs || !bs->node0 || !bs->noden) return;
    // Halfway knots before every multiple knot.
    for (NK_NODE* p = bs->node0->next; p && p != bs->noden; p = p->next) {
        if (nk_bs_kn_mult(p) <= 1) continue;
        const double t = *p->t;
        // Here p is the first node of its run, so p->prev holds the preceding distinct knot and
        // mid falls strictly between the two.
        const double mid = (*p->prev->t + t) / 2;
        nk_bs_kn_ins(mid, 1, bs);
        // Skip the rest of the run.
        while (p->next && p->next != bs->noden && *p->next->t == t) p = p->next;
    }
    // One copy of every interior knot removed whatever the change.
    for (NK_NODE* p = bs->node0->next; p && p != bs->noden;) {
        const double t = *p->t;
        NK_NODE* last = p;
        while (last->next && last->next != bs->noden && *last->next->t == t) last = last->next;
        // Fetched before the removal, which may take last out of the list.
        NK_NODE* after = last->next;
        if (nk_bs_kn_mult(last) > 1) {
            // nk_bs_kn_rem takes no node argument; the current node of the spline tells it which
            // knot to work on.
            bs->node = last;
            nk_bs_kn_rem(bs, 1.0, 2);
        }
        p = after;
    }
}

// ---- smooth ------------------------------------------------------------------------------

namespace {

// The curves of "smooth" and "beaut": 1 to 64 picks with the option
// "Tolerance", which asks the fitting tolerance (at least min_tol) into *tol.
int PickFairCurves(double* tol, double min_tol, void** obs, int* count)
{
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1;
    go.min = 1;
    go.max = kMaxPicks;
    go.objects = obs;
    go.options = "Tolerance";
    for (;;) {
        const int r = GetObjects(&go);
        if (r == GP_OPTION) {
            // The remembered tolerances start at 0, so the value offered in the prompt is first
            // lifted to the distance tolerance.
            if (*tol < GI_DistTol()) *tol = GI_DistTol();
            if (GI_GetDistance("Fitting tolerance", nullptr, 1, min_tol, 0, 0, 0, 1, tol) != 0)
                return -2;
            // Choosing the option does not end the selection; GetObjects is run again and the new
            // tolerance stays in *tol.
            continue;
        }
        if (r != GP_POINT || go.count < 1) return -2;
        *count = go.count;
        return 0;
    }
}

int SmoothWorker(void)
{
    void* obs[kMaxPicks] = {};
    int count = 0;
    // Works on a copy, and the globals are written only after both prompts have been answered, so
    // a cancelled run leaves the remembered tolerance and choice as they were.
    double tol = g_smooth_tol;
    if (PickFairCurves(&tol, GI_DistTol() / 10, obs, &count) != 0) return -2;
    static const char* const kChoices[2] = {"C1", "C2"};
    int choice = g_smooth_choice;
    if (GI_ChooseOption("How smooth?", 2, kChoices, 1, &choice) != 0) return -2;
    g_smooth_choice = choice;
    g_smooth_tol = tol;
    const int del = GI_AskDeleteInput(1);
    for (int i = 0; i < count; i++) {
        GI_UnhighlightObject(obs[i]);
        NK_SPLINE* bs = nullptr;
        if (nk_ob_to_bs(obs[i], &bs) < 0 || !bs) continue;
        nk_bs_improve(bs, 1, 1, 0, 0);
        double dom[2];
        NK_SPLINE* r = nullptr;
        if (nk_domain(bs, dom) >= 0) GI_FairSpline(bs, dom[0], dom[1], tol, 4, &r);
        nk_bs_free(&bs);
        // A curve that cannot be fitted is passed over and its input stays, since deletion comes
        // only once a replacement exists.
        if (!r) continue;
        // Choice 1 is "C2". Curves with m of 2 or less are left as fitted.
        if (choice == 1 && r->m > 2) GI_RaiseContinuity(r);
        if (del) GI_DeleteObjectAndRedraw(&obs[i]);
        void* ob = r;
        if (GI_AddObjectAndUpdate(&ob, nullptr) != 0) return -1;
    }
    return 0;
}

}  // namespace

int GI_Cmd_smooth(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(SmoothWorker());
}

// ---- beaut -------------------------------------------------------------------------------

void GI_PrintUglyCurve(int place, int count)
{
    static const char* const kPlaces[3] = {"first", "second", "third"};
    // place counts from 0. The last position is tested first, so with three curves place 2 prints
    // "last" and not "third"; place 3 of six prints "4th".
    if (place == count - 1)
        GI_Printf("The last curve is too ugly to fix.");
    else if (place < 3)
        GI_Printf("The %s curve is too ugly to fix.", kPlaces[place]);
    else
        GI_Printf("The %dth curve is too ugly to fix.", place + 1);
}

// Cuts bs at its sharp corners and fairs each piece separately, so corners survive while the
// stretches between them are smoothed. The pieces are gathered in one new curve, owned by the
// caller. A domain of 0 to 10 with a corner at 4 is fitted over 0 to 4 and then 4 to 10. bs is not
// freed here.
NK_CURVE* GI_FairByCorners(NK_SPLINE* bs, double tol)
{
    double deg = 0.5;
    nk_get_ang_tol(&deg);
    // Bends of less than 5 degrees never count as corners, however fine the angular tolerance, and
    // are smoothed over by the fit. The cosine limit is then at most about 0.9962.
    if (deg < 5.0) deg = 5.0;
    const double c = std::cos(deg * M_PI / 180.0);
    double dom[2];
    if (nk_domain(bs, dom) < 0) return nullptr;
    std::vector<double> breaks;
    for (NK_NODE* p = bs->node0 ? bs->node0->next : nullptr; p && p != bs->noden; p = p->next) {
        if (*p->t <= dom[0] || *p->t >= dom[1]) continue;
        if (p->next && *p->next->t == *p->t) continue;  // the last node of the run
        // A knot repeated fewer than m times leaves the tangent continuous there, so only full
        // runs need the comparison of left and right tangents.
        if (nk_bs_kn_mult(p) < bs->m) continue;
        double Tl[kMaxDim], Tr[kMaxDim];
        if (nk_tan1_l(*p->t, bs, Tl) < 0 || nk_tan1(*p->t, bs, Tr) < 0) continue;
        double dot = 0;
        for (int k = 0; k < bs->dim && k < kMaxDim; k++) dot += Tl[k] * Tr[k];
        if (dot < c) breaks.push_back(*p->t);
    }
    // The domain end closes the last piece; without corners it is the only entry and the whole
    // curve is fitted at once.
    breaks.push_back(dom[1]);
    NK_CURVE* result = nullptr;
    double from = dom[0];
    for (double to : breaks) {
        NK_SPLINE* piece = nullptr;
        if (GI_FairSpline(bs, from, to, tol, 5, &piece) != 0 || !piece) {
            // A piece that cannot be faired stops the whole curve.
            if (result) nk_free_crv(&result);
            return nullptr;
        }
        nk_bs_improve(piece, 0, 0, 1, tol);
        if (!result) result = nk_bld_crv(piece->dim);
        // The curve takes the piece over, so it is not freed here; freeing result on a later
        // failure releases the earlier pieces too.
        nk_crv_add_bs(result, piece);
        from = to;
    }
    if (result) nk_set_crv_box(result);
    return result;
}

namespace {

int BeautWorker(void)
{
    void* obs[kMaxPicks] = {};
    int count = 0;
    if (PickFairCurves(&g_beaut_tol, GI_DistTol(), obs, &count) != 0) return -2;
    const double tol = g_beaut_tol;
    const int del = GI_AskDeleteInput(1);
    // bss and kept are filled together without gaps, so kept[i] is the picked object behind bss[i]
    // even after some picks were rejected.
    NK_SPLINE* bss[kMaxPicks] = {};
    void* kept[kMaxPicks] = {};
    int n = 0;
    for (int i = 0; i < count; i++) {
        GI_UnhighlightObject(obs[i]);
        NK_SPLINE* bs = nullptr;
        if (nk_ob_to_bs(obs[i], &bs) < 0 || !bs) {
            if (count == 1) {
                GI_Printf("This object is too ugly.");
                return 0;
            }
            GI_PrintUglyCurve(i, count);
            continue;
        }
        nk_bs_improve(bs, 1, 1, 0, 0);
        bss[n] = bs;
        kept[n++] = obs[i];
    }
    if (n == 0) return -1;
    // Also reached when several were picked but only one could be converted.
    if (n == 1) {
        NK_CURVE* r = GI_FairByCorners(bss[0], tol);
        nk_bs_free(&bss[0]);
        if (!r) return -1;
        if (del) GI_DeleteObjectAndRedraw(&kept[0]);
        void* ob = r;
        return GI_AddObjectAndUpdate(&ob, nullptr) == 0 ? 0 : -1;
    }
    // Each curve is compared with its predecessor after that one may have been turned, so the
    // first curve sets the direction for all. With directions forward, backward, backward, the
    // second is reversed, and then the third is too because it now opposes the second. An
    // undecided or failed comparison leaves the curve alone.
    for (int i = 1; i < n; i++) {
        if (GI_CompareDirections(bss[i - 1], bss[i]) != 0) continue;
        double dom[2];
        if (nk_domain(bss[i], dom) < 0) continue;
        nk_bs_rev(bss[i]);
        // Puts the reversed spline back on the domain it had before.
        nk_bs_reparam(bss[i], dom[0], dom[1]);
    }
    NK_SPLINE* fits[kMaxPicks] = {};
    const int rc = GI_FairSplines(n, bss, tol, 5, fits);
    for (int i = 0; i < n; i++) nk_bs_free(&bss[i]);
    if (rc < 0) return -1;
    int last = 0;
    for (int i = 0; i < n; i++) {
        // The new curve takes over the spline, so the entry is cleared.
        NK_CURVE* crv = nk_bs_to_crv(fits[i]);
        fits[i] = nullptr;
        if (!crv) {
            last = -1;
            continue;
        }
        if (del) GI_DeleteObjectAndRedraw(&kept[i]);
        void* ob = crv;
        last = GI_AddObjectAndUpdate(&ob, nullptr);
    }
    return last == 0 ? 0 : -1;
}

}  // namespace

int GI_Cmd_beaut(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(BeautWorker());
}

// ---- improve -----------------------------------------------------------------------------

void* GI_ImproveObject(void* ob, double tol)
{
    // Returns a tidied new object and leaves ob untouched, so the caller decides whether to delete
    // the original. Null means an unsupported kind or a failed conversion or copy. tol matters
    // only for curves.
    const int id = nk_ob_rec(ob);
    if (id == NK_CURVE_ID) {
        NK_SPLINE* bs = nullptr;
        if (nk_ob_to_bs(ob, &bs) < 0 || !bs) return nullptr;
        nk_bs_improve(bs, 1, 1, 1, tol);
        NK_CURVE* crv = nk_bs_to_crv(bs);
        if (crv) nk_crv_split_kinks(crv);
        return crv;
    }
    if (id == NK_FACE_ID) {
        NK_FACE* face = (NK_FACE*)nk_copy(ob);
        if (face) nk_face_reparam_len(face);
        return face;
    }
    if (id == NK_SHELL_ID) {
        NK_SHELL* sh = (NK_SHELL*)nk_copy(ob);
        if (sh && sh->face0) {
            NK_FACE* f = sh->face0;
            // The faces of a shell form a ring, so the walk ends on coming back to face0; the null
            // test covers a list that is not closed.
            do {
                nk_face_reparam_len(f);
                f = f->next;
            } while (f && f != sh->face0);
        }
        return sh;
    }
    return nullptr;
}

namespace {

int ImproveWorker(void)
{
    void* obs[kMaxPicks] = {};
    GETOBJ go;
    InitGetObj(&go);
    go.kind = 1 | 8 | 16;
    go.min = 1;
    go.max = kMaxPicks;
    go.objects = obs;
    if (GetObjects(&go) != GP_POINT || go.count < 1) return -2;
    double itol = 0.001;
    nk_get_isect_tol(&itol);
    const int del = GI_AskDeleteInput(1);
    int last = 0;
    for (int i = 0; i < go.count; i++) {
        if (nk_ob_rec(obs[i]) == NK_CURVE_ID) GI_UnhighlightObject(obs[i]);
        void* made = GI_ImproveObject(obs[i], itol);
        if (!made) {
            last = -1;
            continue;
        }
        if (del) GI_DeleteObjectAndRedraw(&obs[i]);
        last = GI_AddObjectAndUpdate(&made, nullptr);
    }
    return last == 0 ? 0 : -1;
}

}  // namespace

int GI_Cmd_improve(void)
{
    GI_BeginCommand();
    return GI_FinishCommand(ImproveWorker());
}
