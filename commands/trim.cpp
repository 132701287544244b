// trim.cpp: "Trim" cuts curves, faces and shells with picked cutters and
// removes the piece the user picks; "Extend" lengthens open curves at the
// picked end up to boundary objects, by a length or interactively, as a
// line, an arc on the curvature circle or a smooth continuation. Also the
// face cutting that Split shares and the typed option question.
#include "commands/commands.h"
#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkbez.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Trims curves, faces and shells at a pick, and extends open curves. Trimming turns intersections
// into sorted curve parameters, or splits a face or shell in two, and leaves out the piece at the
// pick. Extending tries a typed length first, then the boundaries, and last asks for a point.
// ExtensionShape (0 line, 1 arc, 2 smooth) steers the extension routes and keeps its value between
// commands. In both commands the new geometry is built before the picked object is deleted, so a
// failure on the way leaves that object as it was.
int ExtensionShape = 0;
static const char* const kShapeNames[3] = {"Line", "Arc", "Smooth"};

// ---- typed option questions ---------------------------------------------------------------

int AskOption(const char* prompt, const char* options, int enter_mode, int* index)
{
    // Returns 0 with the choice in *index, 1 with *index set to -1 when Enter stands for no
    // choice, and -1 when the question is abandoned. With enter_mode 1, Enter leaves *index as it
    // came in, so the caller's current value is the default.
    char* text = BuildPrompt(prompt, options);
    for (;;) {
        ShowPrompt(text ? text : prompt);
        char token[TOKEN_SIZE];
        if (!WaitForTypedToken(token)) {
            free(text);
            return -1;
        }
        // Enter arrives as the single byte 0xFF. Without the cast the comparison would fail
        // wherever char is signed, because the byte would read as -1.
        const bool empty = (unsigned char)token[0] == 0xFF && token[1] == 0;
        if (empty && enter_mode == 1) break;
        if (empty && enter_mode == -1) {
            *index = -1;
            free(text);
            return 1;
        }
        const int k = MatchOption(empty ? "" : token, options);
        if (k >= 0) {
            *index = k;
            break;
        }
        // A command name ends the question, to run once this command has
        // ended; another word is said before the question comes again.
        if (!empty && ReturnCommandToken(token)) {
            free(text);
            return -1;
        }
    }
    free(text);
    return 0;
}

// Enter keeps the shape in force, since mode 1 leaves ExtensionShape alone and still gives 0. A
// result of 0 here means the question was abandoned.
int AskExtensionShape(void)
{
    return AskOption("Shape of extension?", "Line Arc Smooth", 1, &ExtensionShape) == 0 ? 1 : 0;
}

int MatchExtensionShapeWord(GETOBJ* request)
{
    static const char* const words[3] = {"line", "arc", "smooth"};
    const char* typed = request->string;
    const size_t n = typed ? strlen(typed) : 0;
    if (n == 0) return 0;
    for (int i = 0; i < 3; i++) {
        // The typed text must be a leading part of the word, in either case: "a" and "AR" both
        // give 1, while "lines" gives nothing. The three words start with different letters, so
        // one letter settles it.
        if (n <= strlen(words[i]) && strncasecmp(typed, words[i], n) == 0) {
            // Said, since it stays for the next Extend as well.
            ExtensionShape = i;
            ConsolePrint("Shape of extension: %s.\n", kShapeNames[i]);
            return 1;
        }
    }
    return 0;
}

// ---- cutting faces --------------------------------------------------------------------------

// One owned straight curve per span of a degree-1 spline, from each span's
// start point to its end point (zero-length spans give none).
static void AddSpanLines(NK_SPLINE* bs, NK_LIST* list)
{
    double prev[3] = {0, 0, 0};
    int have = 0;
    NK_NODE* node = bs->node0;
    // A spline of n spans has n + 1 end points, hence the <=: three spans give four points and up
    // to three lines.
    for (int i = 0; node && i <= bs->n; i++, node = node->next) {
        double P[3] = {0, 0, 0};
        // A point that cannot be evaluated ends the walk, but the lines already added stay in the
        // list.
        if (!node->t || nk_eval1_0(*node->t, bs, P) < 0) return;
        if (have) {
            const double pair[6] = {prev[0], prev[1], prev[2], P[0], P[1], P[2]};
            void* line = NewLineCurve(pair);
            if (line) nk_list_add(list, line, 1);
        }
        CopyPoint3(prev, P);
        have = 1;
    }
}

// Breaks a curve into its splines, and a degree-1 spline of several spans further into single
// lines. New pieces are added with 1, so the list owns them; other objects are added with 0 and
// stay the caller's when the list is freed.
void AddCutterToList(void* cutter, NK_LIST* list)
{
    if (nk_ob_rec(cutter) != NK_CURVE_ID) {
        nk_list_add(list, cutter, 0);
        return;
    }
    NK_CURVE* crv = (NK_CURVE*)cutter;
    NK_SPLINE* bs = crv->bs0;
    for (int i = 0; bs && i < crv->nbs; i++, bs = bs->next) {
        if (bs->m == 1 && bs->n > 1) {
            AddSpanLines(bs, list);
            continue;
        }
        // The curve made here is owned by the list, so it has to wrap a copy; wrapping bs itself
        // would free a spline that still belongs to the cutter.
        NK_SPLINE* copy = nk_bs_copy(bs, nullptr, nullptr);
        if (copy) nk_list_add(list, nk_bs_to_crv(copy), 1);
    }
}

// The cutters may be one object, a list or null. Returns the code of nk_cut_faces, or -1 when the
// working list cannot be made. Whatever lands in *list is the caller's to free, also after a
// failure.
int CutFacesByObjects(void* object, void* cutters, void** list)
{
    *list = nullptr;
    NK_LIST* all = (NK_LIST*)nk_new(NK_LIST_ID);
    if (!all) return -1;
    if (nk_ob_rec(cutters) == NK_LIST_ID) {
        NK_LIST* in = (NK_LIST*)cutters;
        NK_LINK* link = in->link0;
        for (int i = 0; link && i < in->length; i++, link = link->next)
            if (link->ob) AddCutterToList(link->ob, all);
    } else if (cutters) {
        AddCutterToList(cutters, all);
    }
    const int rc = nk_cut_faces(object, all, list);
    // This frees the working list with the lines and spline copies it owns, while borrowed cutters
    // survive.
    void* ob = all;
    nk_free(&ob);
    return rc;
}

// ---- Trim --------------------------------------------------------------------------------------

void AddIntersectionParams(void* curve, void* self, void** cutters, int count,
                                  List* params)
{
    for (int i = 0; i < count; i++) {
        // The picked object may be among its own cutters. TrimCurveAtPick passes a converted copy
        // as the curve, so only self can be compared with the entries.
        if (!cutters[i] || cutters[i] == self) continue;
        int n = 0;
        double* pts = nullptr;
        void* crvs = nullptr;
        nk_x_ob_ob(curve, cutters[i], &n, &pts, &crvs);
        // Only intersection points become cuts; intersection curves are dropped unused.
        nk_free(&crvs);
        for (int k = 0; pts && k < n; k++) {
            double t = 0;
            if (nk_crv_pt_param(curve, pts + 3 * k, 0, &t) >= 0) AddToList(params, &t);
        }
        // The size is passed in bytes, three doubles to a point: 4 points make 4 * 3 * 8 = 96. A
        // negative n is taken as 0, as it would otherwise turn into a huge size_t.
        nk_mem_free((void**)&pts, (size_t)(n > 0 ? n : 0) * 3 * sizeof(double));
    }
}

// The piece of the curve between two parameters, or null.
static NK_CURVE* CurvePiece(void* curve, double from, double to)
{
    NK_CURVE* piece = nullptr;
    if (nk_crv_subcrv(curve, nullptr, nullptr, from, to, &piece) < 0) {
        // Anything a failed call left behind is freed, so callers get a usable piece or null.
        nk_free((void**)&piece);
        return nullptr;
    }
    return piece;
}

// The picked object deleted and the pieces (null entries skipped) added.
static void ReplaceByPieces(void* picked, NK_CURVE** pieces, int count)
{
    GI_DeleteObject(&picked);
    for (int i = 0; i < count; i++)
        if (pieces[i]) GI_AddObject(pieces[i]);
    RedrawAllViewports();
    UpdateDisplay();
}

// Finds the pick's parameter t among the sorted cuts and leaves out the interval around it. On an
// open curve over 0..10 with cuts at 3 and 7, a pick at 5 keeps 0..3 and 7..10, a pick at 1 keeps
// 3..10, and a pick at 9 keeps 0..7.
void TrimCurveAtPick(void* object, const double* pick, void** cutters, int count)
{
    // A spline drawn as a line, circle or arc is trimmed as a curve of one spline.
    NK_CURVE* curve = nullptr;
    if (nk_ob_to_crv(object, &curve) != 0 || !curve) return;
    double t = 0;
    List params;
    InitList(&params, sizeof(double), 10);
    if (nk_crv_pt_param(curve, pick, 0, &t) >= 0)
        AddIntersectionParams(curve, object, cutters, count, &params);
    const bool closed = IsNkCurveClosed(curve) != 0;
    NK_CURVE* keep[2] = {nullptr, nullptr};
    int kept = 0;
    if (params.count > 0) {
        // The interval search below compares neighbours and takes the first and last entries as
        // the extremes, so the order is essential.
        qsort(params.data, (size_t)params.count, sizeof(double), CompareDoubles);
        CleanCurveParams(&params, curve);
    }
    // The pointer and count are read only now, after the steps that add to the list or clean it,
    // since those may change both.
    const double* p = (const double*)params.data;
    const int n = params.count;
    const double t0 = GetCurveDomainStart(curve), t1 = GetCurveDomainEnd(curve);
    // One cut on a closed curve does not separate a piece, so at least two are needed there. An
    // open curve needs only one.
    if (n > 0 && !(closed && n == 1)) {
        // On a closed curve the stretches before the first cut and after the last form one piece
        // across the seam. With cuts at 2 and 6 on 0..10, picks at 1 and at 9 both keep 2..6.
        if (t < p[0] || t > p[n - 1]) {
            if (closed)
                keep[kept++] = CurvePiece(curve, p[0], p[n - 1]);
            else if (t < p[0])
                keep[kept++] = CurvePiece(curve, p[0], t1);
            else
                keep[kept++] = CurvePiece(curve, t0, p[n - 1]);
        } else {
            for (int i = 0; i + 1 < n && kept == 0; i++) {
                // Both ends count as inside, so a pick exactly on an inner cut takes the earlier
                // interval; the test on kept then stops the loop.
                if (!(p[i] <= t && t <= p[i + 1])) continue;
                // A cut that lies on the domain's end leaves nothing on that side, so no empty
                // piece is requested and the entry stays null.
                NK_CURVE* before = p[i] != t0 ? CurvePiece(curve, t0, p[i]) : nullptr;
                NK_CURVE* after = p[i + 1] != t1 ? CurvePiece(curve, p[i + 1], t1) : nullptr;
                if (closed && before && after) {
                    // The remaining arc runs across the seam: one curve from
                    // the later cut round to the earlier one, starting at 0.
                    NK_CURVE* joined = nk_crv_join(&after, &before);
                    nk_free((void**)&after);
                    nk_free((void**)&before);
                    if (joined) nk_crv_shift_t(0.0, joined);
                    keep[kept++] = joined;
                } else {
                    // A closed curve with a cut on its seam also comes here: one entry is null and
                    // the other already is the whole remainder. ReplaceByPieces skips the null.
                    keep[kept++] = before;
                    keep[kept++] = after;
                }
            }
        }
        // The object is deleted only if a piece survives. When no piece could be made, or the cuts
        // sit on both ends with the pick between them, it stays.
        if (keep[0] || keep[1]) ReplaceByPieces(object, keep, kept);
    }
    FreeList(&params);
    nk_free((void**)&curve);
}

// The pick lies inside the face when its parameters on the face's surface
// fall within the face's boundaries.
static bool PickInsideFace(NK_FACE* face, const double* pick)
{
    double uv[2] = {0, 0};
    // A face without a surface, or a pick with no parameters on it, counts as outside.
    if (!face->srf || nk_srf_pt_param(face->srf, pick, 0, uv) < 0) return false;
    int on = 0;
    return nk_q_uv_in_face(face, uv[0], uv[1], &on) != 0;
}

// Keeps the part that does not contain the pick. The face is replaced only if the cut gives
// exactly two parts, both are faces and the pick lies in just one of them; otherwise the parts are
// freed and the face stays.
void TrimFaceAtPick(void* face, const double* pick, void** cutters, int count)
{
    NK_LIST* others = (NK_LIST*)nk_new(NK_LIST_ID);
    if (!others) return;
    for (int i = 0; i < count; i++)
        if (cutters[i] && cutters[i] != face) nk_list_add(others, cutters[i], 0);
    void* result = nullptr;
    // With no cutter left besides the face itself, -1 takes the same way out as a failed cut.
    const int rc = others->length > 0 ? CutFacesByObjects(face, others, &result) : -1;
    void* ob = others;
    nk_free(&ob);
    if (rc != 0 || !result) {
        nk_free(&result);
        return;
    }
    if (nk_ob_rec(result) != NK_LIST_ID) {
        nk_free(&result);
        return;
    }
    NK_LIST* list = (NK_LIST*)result;
    if (list->length != 2) {
        ConsolePrint("Can only trim a surface that gets split into 2 parts.\n"
                     "This surface was split into %d parts.\n",
                     list->length);
        // The list is made the owner of its parts first, so that freeing it frees them too.
        set_list_ownership(list);
        nk_free(&result);
        return;
    }
    void* A = list->link0->ob;
    void* B = list->link0->next->ob;
    // Here the list must let go of its parts before it is freed, because A and B are used on and
    // from now on have to be freed or added one by one.
    clear_list_ownership(list);
    nk_free(&result);
    if (nk_ob_rec(A) != NK_FACE_ID || nk_ob_rec(B) != NK_FACE_ID) {
        nk_free(&A);
        nk_free(&B);
        return;
    }
    const bool inA = PickInsideFace((NK_FACE*)A, pick);
    const bool inB = PickInsideFace((NK_FACE*)B, pick);
    // A pick on the common edge may count as inside both parts, and one off the face as inside
    // neither. The pick then does not say which part to remove.
    if (inA == inB) {
        nk_free(&A);
        nk_free(&B);
        return;
    }
    void* keep = inB ? A : B;
    void* drop = inB ? B : A;
    nk_free(&drop);
    void* picked = face;
    GI_DeleteObject(&picked);
    GI_AddObject(keep);
    RedrawAllViewports();
    UpdateDisplay();
}

// Works like TrimFaceAtPick, but chooses the part by its distance from the pick, so the pick need
// not lie inside either part.
void TrimShellAtPick(void* shell, const double* pick, void** cutters, int count)
{
    void* cutter = nullptr;
    int others = 0;
    for (int i = 0; i < count; i++)
        if (cutters[i] && cutters[i] != shell) cutter = cutters[i], others++;
    const int kind = nk_ob_rec(cutter);
    // nk_split_sh takes a single cutter, so exactly one other object must have been picked, and it
    // must be a face or a shell. The loop keeps the last one found, which is the only one when
    // others is 1.
    if (others != 1 || (kind != NK_FACE_ID && kind != NK_SHELL_ID)) return;
    void* result = nullptr;
    nk_split_sh(shell, cutter, &result);
    if (nk_ob_rec(result) != NK_LIST_ID || ((NK_LIST*)result)->length != 2) {
        if (nk_ob_rec(result) == NK_LIST_ID) set_list_ownership(result);
        nk_free(&result);
        return;
    }
    NK_LIST* list = (NK_LIST*)result;
    void* A = list->link0->ob;
    void* B = list->link0->next->ob;
    clear_list_ownership(list);
    nk_free(&result);
    if (nk_ob_rec(A) != NK_SHELL_ID || nk_ob_rec(B) != NK_SHELL_ID) {
        nk_free(&A);
        nk_free(&B);
        return;
    }
    // The distances start out huge, so a part for which none is reported counts as far away.
    double dA = 1e300, dB = 1e300, uv[2], Q[3];
    NK_FACE* hint = nullptr;
    nk_sh_near_face((NK_SHELL*)A, pick, &hint, uv, Q, &dA);
    // The hint may now point to a face of A, which means nothing in a search of B.
    hint = nullptr;
    nk_sh_near_face((NK_SHELL*)B, pick, &hint, uv, Q, &dB);
    void* picked = shell;
    GI_DeleteObject(&picked);
    // The part nearer the pick goes; on a tie the second.
    if (dB > dA) {
        nk_free(&A);
        GI_AddObject(B);
    } else {
        nk_free(&B);
        GI_AddObject(A);
    }
    RedrawAllViewports();
    UpdateDisplay();
}

// Collects the cutters once, then trims one pick after another with the same set. Enter ends the
// command with 1 and any other way out gives 0; trims already made stay in both cases.
int TrimCommand(void)
{
    void* cutters[50] = {};
    GETOBJ go;
    InitGetObj(&go);
    go.objects = cutters;
    go.min = 1;
    // The limit has to match the size of the cutters array, which receives the picks.
    go.max = 50;
    go.prompt = "Choose cutting edge(s)";
    if (PickObjectsUntilEnter(&go) != GP_POINT) return 0;
    const int count = go.count;
    for (;;) {
        GETOBJ pick;
        InitGetObj(&pick);
        pick.prompt = "Choose object to trim";
        pick.flags = (int)GPF_ENTER | (int)GOF_KEEP_HIGHLIGHTED | (int)GOF_NO_HIGHLIGHT;
        pick.mask = (int)0x80000000u;
        const int result = GetObj(&pick);
        if (result == GP_ENTER) {
            if (ClearAllHighlights()) UpdateDisplay();
            return 1;
        }
        if (result != GP_POINT) {
            ClearAllHighlights();
            UpdateDisplay();
            return 0;
        }
        // A trim that changes nothing reports no result, so the loop simply asks for the next
        // object; objects of other kinds are ignored.
        switch (nk_ob_rec(pick.object)) {
        case NK_CURVE_ID:
        case NK_SPLINE_ID:
            TrimCurveAtPick(pick.object, pick.point, cutters, count);
            break;
        case NK_FACE_ID:
            TrimFaceAtPick(pick.object, pick.point, cutters, count);
            break;
        case NK_SHELL_ID:
            TrimShellAtPick(pick.object, pick.point, cutters, count);
            break;
        default:
            break;
        }
    }
}

// ---- Extend ------------------------------------------------------------------------------------

// The picked curve replaced by a copy of it joined with the extension
// piece (consumed). Nothing changes when they do not join.
static void JoinExtension(void* picked, NK_CURVE* piece)
{
    NK_CURVE* copy = nullptr;
    // A null piece is accepted, so callers can pass on a failed construction unchecked. The piece
    // is freed on this way out too, as the caller has given it up.
    if (!piece || nk_ob_to_crv(picked, &copy) != 0 || !copy) {
        nk_free((void**)&piece);
        return;
    }
    // The join works on a copy, so the picked curve is still intact if the two do not meet.
    NK_CURVE* joined = nk_crv_join(&copy, &piece);
    nk_free((void**)&copy);
    nk_free((void**)&piece);
    if (!joined) return;
    void* ob = picked;
    GI_DeleteObject(&ob);
    GI_AddObject(joined);
    RedrawAllViewports();
    UpdateDisplay();
}

// ExtensionShape goes to the kernel unchanged as its shape code, so the numbering 0, 1, 2 must
// agree with nk_crv_extend_piece. Here and below, end is 1 for the curve's end and 0 for its
// start.
static void ExtendByLength(void* curve, double length, int end)
{
    NK_SPLINE* piece = nullptr;
    if (nk_crv_extend_piece(curve, ExtensionShape, length, end, &piece) != 0 || !piece) {
        nk_free((void**)&piece);
        return;
    }
    JoinExtension(curve, nk_bs_to_crv(piece));
}

// Extension at the end as far as the first boundary it meets (the shortest
// of the pieces): 1 when some boundary was met.
static int ExtendToBoundaries(void* curve, void** boundaries, int count, int end)
{
    // Owns the shortest piece so far. For lengths 5, 3 and 4 the 5 is taken, the 3 replaces it and
    // the 4 is freed; on equal lengths the earlier boundary wins.
    NK_CURVE* best = nullptr;
    double best_length = 0;
    for (int i = 0; i < count; i++) {
        void* piece = nullptr;
        if (nk_crv_extend_to_ob(curve, boundaries[i], ExtensionShape, end, nullptr, &piece) != 0 ||
            !piece) {
            nk_free(&piece);
            continue;
        }
        NK_CURVE* crv = nullptr;
        nk_ob_to_crv(piece, &crv);
        nk_free(&piece);
        if (!crv) continue;
        const double length = NkCurveLength(crv);
        if (!best || length < best_length) {
            nk_free((void**)&best);
            best = crv;
            best_length = length;
        } else {
            nk_free((void**)&crv);
        }
    }
    if (!best) return 0;
    // The piece is consumed here, and 1 is returned even if the join fails, so ExtendCommand does
    // not go on to ask for a point.
    JoinExtension(curve, best);
    return 1;
}

// The end point and the unit tangent pointing out of the curve there.
static int EndPointAndDirection(void* curve, int end, double* E, double* D)
{
    const double t = end ? GetCurveDomainEnd(curve) : GetCurveDomainStart(curve);
    double K[3];
    // The tangent is taken from the side where the curve exists: from below at its end, from above
    // at its start.
    if (nk_tan_crvtr1(t, curve, end ? -1 : 1, E, D, K) < 0) return 0;
    // Tangents follow the growing parameter, so at the start they point into the curve and must be
    // turned round.
    if (!end) ScaleVector(D, -1);
    return GetVectorLength(D) > 0;
}

// Returns 0 only when the question is not answered with a point, which ends the command. An end
// without a direction, or too short a distance, gives 1 and the command goes on.
static int ExtendByLine(void* curve, int end)
{
    double E[3], D[3];
    if (!EndPointAndDirection(curve, end, E, D)) return 1;
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 3;
    gp.has_base = 1;
    CopyPoint3(gp.base, E);
    CopyPoint3(gp.track_base, E);
    CopyPoint3(gp.track_dir, D);
    if (GetPoint(&gp) != GP_POINT) return 0;
    // Written as a negated >= so that a NaN distance is refused along with negative and tiny ones.
    if (!(gp.track_distance >= 1e-6)) return 1;
    ExtendByLength(curve, gp.track_distance, end);
    return 1;
}

// Shared by the arc question and its preview callback: the curve end and curvature circle stay
// fixed, while point and arc are set again for each cursor position.
struct ArcExtension {
    int end;
    void* curve;
    double point[3];
    CircleSpec circle;  // the curvature circle: centre, x toward the centre's normal, y tangent
    ArcSpec arc;
};

// Computes the arc that starts at the curve's end E, runs along the curvature circle in the
// outward direction D and stops at the direction from the centre C to Q. Q's distance from C does
// not matter, only its direction. Returns 0 if Q gives no direction or practically no angle.
static int ComputeArcExtension(ArcExtension* rec, const double* Q)
{
    double E[3], D[3];
    if (!EndPointAndDirection(rec->curve, rec->end, E, D)) return 0;
    const double* C = rec->circle.frame.origin;
    double u[3], w[3];
    SubtractPoints(C, E, u);
    SubtractPoints(C, Q, w);
    if (IsZeroVector(u) || IsZeroVector(w)) return 0;
    NormalizeVectorOrZero(u);
    NormalizeVectorOrZero(w);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
    // hence the clamp.
    double angle = std::acos(GetClampedDot(u, w));
    if (angle < 1e-5) return 0;
    // acos gives only 0 to pi, so the side of the plane through C normal to D tells the two halves
    // of the circle apart. For Q a quarter turn behind E, acos gives pi / 2 and the arc sweeps 2 *
    // pi - pi / 2 = 3 * pi / 2.
    if (GetPlaneDistancePN(Q, C, D) < 0) angle = 2 * M_PI - angle;
    rec->arc = ArcSpec{};
    CopyPoint3(rec->arc.circle.frame.origin, C);
    // With x toward E and y along D, angle 0 falls on E and the arc leaves the curve tangentially.
    CopyPoint3(rec->arc.circle.frame.x, u);
    CopyPoint3(rec->arc.circle.frame.y, D);
    rec->arc.circle.radius = rec->circle.radius;
    rec->arc.angle = angle;
    return 1;
}

struct ExtensionPreview {
    void* curve;  // owned by the preview pass
    double cursor[3];
};

static int DrawExtensionPreview(Viewport* vp, void* data)
{
    if (MouseInterrupt()) return 0;
    const ExtensionPreview* p = (const ExtensionPreview*)data;
    DrawNkObject(vp, p->curve, DRAW_WINDOW, MouseInterrupt);
    DrawCursorMarker(vp, p->cursor);
    return 1;
}

// The point question calls this as the cursor moves. If the position gives no arc, the feedback is
// erased, since the previous arc would otherwise stay on the screen.
static void PreviewArcExtension(GETPOINT* gp)
{
    ArcExtension* rec = (ArcExtension*)gp->user_data;
    CopyPoint3(rec->point, gp->point);
    ExtensionPreview preview = {};
    CopyPoint3(preview.cursor, gp->point);
    if (ComputeArcExtension(rec, gp->point)) preview.curve = NewArcCurve(&rec->arc);
    if (preview.curve)
        DrawFeedback(gp->viewport, DrawExtensionPreview, &preview);
    else
        EraseFeedback();
    // The curve can go now only because DrawFeedback is done with it when it returns; the same
    // holds in PreviewSmoothExtension.
    nk_free(&preview.curve);
}

static int ExtendByArc(void* curve, int end)
{
    ArcExtension rec = {};
    rec.end = end;
    rec.curve = curve;
    const double t = end ? GetCurveDomainEnd(curve) : GetCurveDomainStart(curve);
    // Without a curvature circle at that end, as on a straight piece, there is no arc to follow,
    // so the line question is asked instead.
    if (!GetCurvatureCircle(curve, t, &rec.circle)) return ExtendByLine(curve, end);
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.mode = 6;
    gp.plane = rec.circle.frame;
    gp.draw_callback = PreviewArcExtension;
    gp.user_data = &rec;
    if (GetPoint(&gp) != GP_POINT) return 0;
    // Computed again from the answer, because the last preview may belong to an earlier cursor
    // position.
    if (!ComputeArcExtension(&rec, gp.point)) return 1;
    void* arc = NewArcCurve(&rec.arc);
    NK_CURVE* piece = nullptr;
    // If either the arc or its conversion fails, piece stays null, which JoinExtension accepts.
    if (arc) nk_ob_to_crv(arc, &piece);
    nk_free(&arc);
    JoinExtension(curve, piece);
    return 1;
}

// The curve as one spline continued smoothly at the end to Q, or null.
static NK_CURVE* SmoothExtension(void* curve, int end, const double* Q)
{
    NK_SPLINE* bs = nullptr;
    if (nk_ob_to_bs(curve, &bs) != 0 || !bs) return nullptr;
    // A degree-1 spline could only go on with a corner at its old end, so its degree is raised
    // first. The raised spline is a new object and the old one is freed.
    if (bs->m == 1) {
        NK_SPLINE* raised = nk_bs_deg_raise(bs);
        nk_free((void**)&bs);
        bs = raised;
        if (!bs) return nullptr;
    }
    if (!nk_bs_ext_to_pt(bs, Q, end)) {
        nk_free((void**)&bs);
        return nullptr;
    }
    return nk_bs_to_crv(bs);
}

struct SmoothPreview {
    void* curve;
    int end;
};

static void PreviewSmoothExtension(GETPOINT* gp)
{
    const SmoothPreview* s = (const SmoothPreview*)gp->user_data;
    ExtensionPreview preview = {};
    CopyPoint3(preview.cursor, gp->point);
    preview.curve = SmoothExtension(s->curve, s->end, gp->point);
    if (preview.curve)
        DrawFeedback(gp->viewport, DrawExtensionPreview, &preview);
    else
        EraseFeedback();
    nk_free(&preview.curve);
}

// SmoothExtension returns the whole lengthened curve, not an added piece, so it replaces the
// picked one directly and JoinExtension is not needed.
static int ExtendSmoothly(void* curve, int end)
{
    SmoothPreview s = {curve, end};
    GETPOINT gp;
    InitGetPoint(&gp);
    gp.draw_callback = PreviewSmoothExtension;
    gp.user_data = &s;
    if (GetPoint(&gp) != GP_POINT) return 0;
    NK_CURVE* crv = SmoothExtension(curve, end, gp.point);
    if (!crv) return 1;
    // Merging the curve into one spline can leave corners inside that spline; this splits it at
    // them before it is added.
    nk_crv_split_kinks(crv);
    void* ob = curve;
    GI_DeleteObject(&ob);
    GI_AddObject(crv);
    RedrawAllViewports();
    UpdateDisplay();
    return 1;
}

// Passes on the helpers' result: 0 makes ExtendCommand end as cancelled, 1 lets it ask for the
// next curve.
int ExtendInteractively(void* curve, int end)
{
    switch (ExtensionShape) {
    case 1:
        return ExtendByArc(curve, end);
    case 2:
        return ExtendSmoothly(curve, end);
    default:
        return ExtendByLine(curve, end);
    }
}

static int EndExtend(int result)
{
    // The call has to stand first in the condition: with the operands swapped, a result of 1 would
    // skip it and leave the highlights on.
    if (ClearAllHighlights() || result == 1) UpdateDisplay();
    return result;
}

// First takes boundaries or a length, then extends one picked curve after another. A length of 0
// means none is set, and a positive one takes precedence over the boundaries.
int ExtendCommand(void)
{
    void* boundaries[50] = {};
    double length = 0;
    GETOBJ go;
    InitGetObj(&go);
    go.objects = boundaries;
    // Enter without any pick is allowed; with no boundaries and no length, each curve is extended
    // interactively.
    go.min = 0;
    go.max = 50;
    go.flags = GPF_NUMBER;
    go.string_callback = MatchExtensionShapeWord;
    go.prompt = "Choose boundary edges";
    for (bool asking = true; asking;) {
        switch (PickObjectsUntilEnter(&go)) {
        case GP_POINT:
            asking = false;
            break;
        case GP_OPTION:
            if (!AskExtensionShape()) return EndExtend(0);
            break;
        case GP_STRING:
            break;
        case GP_NUMBER:
            // The sign is dropped here, so -5 means a length of 5, unlike a number typed at the
            // later question.
            length = std::fabs(go.number);
            asking = false;
            break;
        default:
            if (go.count > 0) {
                ClearAllHighlights();
                UpdateDisplay();
            }
            return 0;
        }
    }
    const int count = go.count;
    for (;;) {
        char options[32];
        // Rebuilt on each round, so the option shows the new shape after it was changed by a word
        // or through the option.
        snprintf(options, sizeof options, "Type=%s", kShapeNames[ExtensionShape % 3]);
        GETOBJ pick;
        InitGetObj(&pick);
        pick.prompt = "Choose object to extend";
        pick.flags = (int)GPF_ENTER | (int)GPF_NUMBER | (int)GOF_NO_HIGHLIGHT;
        pick.mask = (int)0x80000000u;
        pick.kind = 1;
        pick.string_callback = MatchExtensionShapeWord;
        pick.options = options;
        const int result = GetObj(&pick);
        if (result == GP_CANCEL) return EndExtend(0);
        if (result == GP_ENTER) return EndExtend(1);
        if (result == GP_OPTION) {
            if (!AskExtensionShape()) return EndExtend(0);
            continue;
        }
        if (result == GP_STRING) continue;
        // The new length holds for the picks that follow. An infinite or NaN value is taken as 0.
        if (result == GP_NUMBER) {
            // Zero or a negative number goes back to the boundaries.
            length = std::isfinite(pick.number) ? pick.number : 0;
            continue;
        }
        if (result != GP_POINT) return EndExtend(0);
        void* curve = pick.object;
        const int kind = nk_ob_rec(curve);
        if (kind != NK_CURVE_ID && kind != NK_SPLINE_ID) continue;
        if (IsNkCurveClosed(curve)) {
            ConsolePrint("Can't extend closed curves.\n");
            continue;
        }
        const int end = IsNearCurveEnd(curve, pick.point) ? 1 : 0;
        if (length > 0) {
            ExtendByLength(curve, length, end);
        } else if (!ExtendToBoundaries(curve, boundaries, count, end)) {
            // Reached when no boundary was met, which includes having none, so one command can mix
            // both ways from pick to pick.
            if (!ExtendInteractively(curve, end)) return EndExtend(0);
        }
    }
}
