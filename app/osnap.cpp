// osnap.cpp: the object-snap modes and their words, the persistent snap
// mode, and the points picked during the current command.
#include "app/app.h"
#include "app/displaynode.h"
#include "app/mesh.h"
#include "display/display.h"
#include "kernel/nk.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

// Keeps the persistent snap mode and the points picked so far, turns snap words into mode numbers
// and back, and finds the point nearest a screen position. The commands change the mode through
// SetOsnapMode, which turns the one-shot modes into 0. SnapToPoint gathers candidates from the
// picked points and then from the visible scene objects, and passes each batch through one shared
// nearest-point search. That search measures in screen pixels, while the answer handed back is the
// world point.
int OsnapMode = 0;
int ProjectOsnapOn = 0;
double LastPickedPoint[3] = {0, 0, 0};

// One accepted spelling of a snap mode; several words may share a mode, as "mid", "midpoint" and
// "midpt" all give 2.
struct OsnapWord {
    const char* word;
    int mode;
};

// Searched in order, first match wins.
static const OsnapWord OsnapTable[] = {
    {"nosnap", 0},        {"near", 6},           {"end", 1},
    {"e", 1},             {"center", 7},         {"cen", 7},
    {"knot", 3},          {"mid", 2},            {"midpoint", 2},
    {"midpt", 2},         {"tan", 8},            {"tangent", 8},
    {"tangentto", 8},     {"point", 4},          {"pt", 4},
    {"int", 5},           {"inter", 5},          {"intersection", 5},
    {"perp", 9},          {"perpto", 9},         {"perpendicular", 9},
    {"onsrf", 10},        {"onface", 10},        {"onsurface", 10},
    {"along", 11},        {"alongtan", 12},      {"alongtangent", 12},
    {"tanfrom", 12},      {"tangentfrom", 12},   {"alongperp", 13},
    {"alongperpendicular", 13}, {"perpfrom", 13}, {"perpendicularfrom", 13},
};

// Ignores case and needs the whole word: "END" gives 1, "en" gives nothing. Without a match *mode
// is left as it was, so test the result before using it.
int LookupOsnapWord(const char* word, int* mode)
{
    if (!word) return 0;
    for (const OsnapWord& w : OsnapTable)
        if (strcasecmp(w.word, word) == 0) {
            *mode = w.mode;
            return 1;
        }
    return 0;
}

const char* OsnapModeName(int mode)
{
    // Indexed by mode number, so the order must follow the numbers in OsnapTable: entry 6 is
    // "near", entry 12 "tangentfrom".
    static const char* const names[] = {
        "nosnap",    "end",       "midpoint",        "knot",  "point",       "intersection",
        "near",      "center",    "tangentto",       "perpendicularto", "onsurface", "along",
        "tangentfrom", "perpendicularfrom"};
    if (mode < 0 || mode >= (int)(sizeof names / sizeof names[0])) return "nosnap";
    return names[mode];
}

int IsOneShotOnlyOsnap(int mode)
{
    return mode >= 10 && mode <= 13;
}

int GetOsnapMode(void)
{
    return OsnapMode;
}

// Returns the mode that was in force, so a caller can put it back later. A one-shot mode such as
// 12 is stored as 0, which switches off the snap set before; other values are stored without a
// range check.
int SetOsnapMode(int mode)
{
    const int old = OsnapMode;
    OsnapMode = IsOneShotOnlyOsnap(mode) ? 0 : mode;
    return old;
}

void FreePickedPoints(void)
{
    FreeList(&PickedPoints);
}

// Only the count goes to 0; the list keeps its storage for the next points, unlike
// FreePickedPoints.
void ClearPickedPoints(void)
{
    PickedPoints.count = 0;
}

// SnapToPoint reads the list's data as packed triples of doubles, so the items of PickedPoints
// must have exactly that layout.
int AddPickedPoint(const double* point)
{
    return AddToList(&PickedPoints, point);
}

void SetLastPickedPoint(const double* point)
{
    memcpy(LastPickedPoint, point, sizeof LastPickedPoint);
}

void GetLastPickedPoint(double* out)
{
    memcpy(out, LastPickedPoint, sizeof LastPickedPoint);
}

// ---- commands that set the persistent snap -----------------------------------

// The answers of Osnap's question: "none" and the snap words, some of which
// ("point", "nosnap") name commands too.
static int IsOsnapAnswer(const char* word)
{
    int mode;
    // "none" is tested apart because the word table lacks it. The mode found is discarded; only
    // the match counts, so one-shot words are accepted here too.
    return strcasecmp(word, "none") == 0 || LookupOsnapWord(word, &mode);
}

int OsnapCommand(void)
{
    char word[TOKEN_SIZE];
    // The buffer starts out with the name of the current mode, and the answer comes back in the
    // same buffer.
    snprintf(word, sizeof word, "%s", OsnapModeName(OsnapMode));
    if (GetStringAnswer("Enter persistent osnap name", 1, word, sizeof word, IsOsnapAnswer) != 0)
        return 0;
    int mode = 0;
    if (strcasecmp(word, "none") == 0) {
        SetOsnapMode(0);
        return 1;
    }
    // The second test matters: "onsrf" is a known word with mode 10, and without the refusal
    // SetOsnapMode would quietly turn the snap off.
    if (!LookupOsnapWord(word, &mode) || IsOneShotOnlyOsnap(mode)) {
        ConsolePrint("Not a valid persistent osnap name.\n");
        return 0;
    }
    SetOsnapMode(mode);
    return 1;
}

int NosnapCommand(void)
{
    SetOsnapMode(0);
    return 1;
}

int ProjectOsnapCommand(void)
{
    // Flips between 0 and 1, which works only while the flag holds one of these two values.
    ProjectOsnapOn = 1 - ProjectOsnapOn;
    ConsolePrint("Osnap Projection is now %s\n", ProjectOsnapOn ? "On" : "Off");
    return 1;
}

// ---- nearest projected point -------------------------------------------------

// The nearest of the points not marked in `skip` (null: none), as
// NearestSnapPoint.
static int NearestShownSnapPoint(const double* screen, double max_distance, Viewport* vp,
                                 const double* points, int count, const uint8_t* skip,
                                 double* distance)
{
    int best = -1;
    double best_d = 0;
    // A null array is allowed and gives -1, as an empty PickedPoints list or an empty vector may
    // pass one.
    for (int i = 0; points && i < count; i++) {
        if (skip && skip[i]) continue;
        double s[2];
        if (!ProjectWorldPoint(points + 3 * i, s, vp)) continue;
        // The point's 8 x 8 pixel box must lie inside the port.
        const double box[4] = {s[0] - 4, s[1] - 4, s[0] + 4, s[1] + 4};
        // A point too close to the border is passed over even when its centre is inside: with a
        // left edge at 0, a point at x = 3 has a box from -1 to 7.
        if (!IsRectInsideRect(box, vp->portrect)) continue;
        const double d = PointDistance2D(s, screen);
        if (d > max_distance) continue;
        // A distance equal to the tolerance still counts, and of equally near points the lowest
        // index wins.
        if (best < 0 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    // The distance is written only on success; callers must check the index before reading it.
    if (best >= 0 && distance) *distance = best_d;
    return best;
}

int NearestSnapPoint(const double* screen, double max_distance, Viewport* vp,
                     const double* points, int count, double* distance)
{
    return NearestShownSnapPoint(screen, max_distance, vp, points, count, nullptr, distance);
}

// ---- the point snap ------------------------------------------------------------

// The best point so far of the point snap; a later candidate wins only when
// strictly nearer.
struct PointSnapBest {
    const double* screen;
    double tolerance;
    Viewport* vp;
    int found;
    double point[3];
    double distance;

    // Keeps a copy of the winning coordinates, so the caller may reuse or free the array
    // afterwards. On a tie the earlier batch stays, which makes the order of the calls in
    // SnapToPoint the order of precedence.
    void Consider(const double* points, int count, const uint8_t* skip = nullptr)
    {
        double d;
        const int i = NearestShownSnapPoint(screen, tolerance, vp, points, count, skip, &d);
        // The index is tested first because d is unset when nothing was found.
        if (i < 0 || (found && d >= distance)) return;
        memcpy(point, points + 3 * i, sizeof point);
        distance = d;
        found = 1;
    }
};

// The control points of a surface's whole net, u fastest, as 3-D points.
static void AppendSurfaceNet(NK_SURFACE* srf, std::vector<double>* out)
{
    // Each direction has m + n control points: mu = 3 and nu = 2 give 5 columns.
    const int cols = srf->mu + srf->nu, rows = srf->mv + srf->nv;
    // At most three coordinates are copied; missing ones stay 0, so a planar net lies at z = 0.
    // The weight is still read at the full srf->dim below.
    const int dim = srf->dim < 3 ? srf->dim : 3;
    const bool homogeneous = srf->ratu == -1 || srf->ratv == -1;
    NK_SNODE* row = srf->node0;
    for (int r = 0; row && r < rows; r++, row = row->vnext) {
        NK_SNODE* n = row;
        for (int c = 0; n && c < cols; c++, n = n->unext) {
            if (!n->Pw) continue;
            double p[3] = {0, 0, 0};
            for (int k = 0; k < dim; k++) p[k] = n->Pw[k];
            const double w = homogeneous ? n->Pw[srf->dim] : 1;
            // Homogeneous points are divided by their weight: (4, 6, 2, 2) becomes (2, 3, 1). A
            // zero weight has no finite point and is left out.
            if (w == 0) continue;
            for (int k = 0; k < 3; k++) out->push_back(p[k] / w);
        }
    }
}

// The control points a kernel object's root shows, as 3-D points.
static void ShownControlPoints(const DisplayNode* root, std::vector<double>* out)
{
    // A cv_count of 0 or less means no control points are shown, so there is nothing to snap to.
    // For a face the count serves only as this switch; the points come from the surface net.
    if (!root || root->cv_count <= 0) return;
    if (root->nkobp && nk_ob_rec(root->nkobp) == NK_FACE_ID) {
        NK_FACE* face = (NK_FACE*)root->nkobp;
        if (face->srf) AppendSurfaceNet(face->srf, out);
        return;
    }
    // These are plain triples already, copied without any division by a weight.
    if (root->cv_points) {
        out->insert(out->end(), root->cv_points, root->cv_points + 3 * (size_t)root->cv_count);
        return;
    }
    const bool rational = root->edit_curve.is_rat != 0;
    for (int i = 0; root->cv_refs && i < root->cv_count; i++) {
        // References lead to the curve's own control points; in a rational curve the fourth value
        // is the weight, and null references are skipped.
        const double* q = root->cv_refs[i];
        if (!q) continue;
        const double w = rational ? q[3] : 1;
        if (w == 0) continue;
        for (int k = 0; k < 3; k++) out->push_back(q[k] / w);
    }
}

int SnapToPoint(const double* screen, double tolerance, double* point, Viewport* vp)
{
    if (!vp) return 0;
    PointSnapBest best = {screen, tolerance, vp, 0, {0, 0, 0}, 0};
    // Picked points go first, so they win ties against scene objects.
    best.Consider((const double*)PickedPoints.data, PickedPoints.count);
    const int point_class = FindClassByName("Point"), mesh_class = FindClassByName("Mesh");
    std::vector<double> shown;
    for (Header* h = FirstHeader; h; h = h->next) {
        // Hidden objects and those on frozen layers offer no points.
        if (!IsObjectVisible(h) || IsObjectLayerFrozen(h)) continue;
        if (point_class >= 0 && h->class_index == point_class) {
            best.Consider(((PointObject*)h)->point, 1);
        } else if (NkObjectClassIndex >= 0 && h->class_index == NkObjectClassIndex) {
            // Emptied for each object so that points of the one before are not offered again; the
            // best point so far is a copy and survives this.
            shown.clear();
            ShownControlPoints((const DisplayNode*)h->display, &shown);
            best.Consider(shown.data(), (int)(shown.size() / 3));
        } else if (mesh_class >= 0 && h->class_index == mesh_class) {
            const MeshObject* m = (const MeshObject*)h;
            // Mesh points count only in points mode 1, and the hidden array serves as the skip
            // mask.
            if (m->points_mode == 1) best.Consider(m->points, m->point_count, m->hidden);
        }
    }
    // Without a hit the caller's point stays unchanged and the result is 0.
    if (best.found) memcpy(point, best.point, sizeof best.point);
    return best.found;
}
