// text.cpp: the command "Text": a line of a TrueType font's text as closed
// outline curves, planar faces with the letters' holes cut out, or solids
// extruded from them, optionally as triangle meshes too. The font, text,
// height, depth and kind of output come from one font dialog; the shapes
// come from the glyph outlines of the platform's GDI.
#include "commands/commands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/nk.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"
#include "src/nk/nkapi.h"

// The dialog's settings, kept until the program ends.
char TextString[401] = "Zelko";
// The height of the font's em in model units, not of a capital letter: outlines are scaled by
// TextHeight / em. With an em of 2048 and a height of 10, a point 1024 units up lands at y = 5.
double TextHeight = 10.0;
// Used at TextLevel 2 alone, as the z length of the extrusion.
double TextDepth = 2.0;
int TextLevel = 2;   // 0 curves, 1 faces, 2 faces extruded
int TextOutput = 0;  // 0 splines, 1 meshes, 2 both
// Filled by ChooseFont. It starts zeroed, so its content means nothing until TextFontKept is set.
static LOGFONT TextFont;
static int TextFontKept;

// Each radio group needs three consecutive ids in the order of its setting's values: the hook
// checks kLevelFirst + TextLevel, and CheckedOfThree turns the button back into 0 .. 2.
enum {
    kTextField = 101,
    kDepthField = 102,
    kLevelFirst = 103,  // 103 .. 105
    kHeightField = 106,
    kOutputFirst = 108,  // 108 .. 110
    kSampleText = 1092,
    kSampleSize = 1138,
};

// ---- the font dialog --------------------------------------------------------------

static const ZkDialogItemDef font_items[] = {
    {"static", IDC_STATIC, "&Font:", SS_LEFT, 4, 4, 40, 9, 0},
    {"combobox", cmb1, nullptr, CBS_SIMPLE | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 4, 14, 100, 64, 0},
    {"static", IDC_STATIC, "Font st&yle:", SS_LEFT, 110, 4, 50, 9, 0},
    {"combobox", cmb2, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP, 110, 14, 60, 60, 0},
    {"static", IDC_STATIC, "Sample size:", SS_LEFT, 176, 4, 50, 9, 0},
    {"combobox", cmb3, nullptr, CBS_DROPDOWN | WS_TABSTOP, 176, 14, 40, 60, 0},
    {"static", IDC_STATIC, "&Text:", SS_LEFT, 4, 84, 30, 9, 0},
    {"edit", kTextField, nullptr, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 40, 82, 176, 12, 0},
    {"static", IDC_STATIC, "&Height:", SS_LEFT, 4, 100, 30, 9, 0},
    {"edit", kHeightField, nullptr, WS_BORDER | WS_TABSTOP, 40, 98, 50, 12, 0},
    {"static", IDC_STATIC, "&Depth:", SS_LEFT, 100, 100, 30, 9, 0},
    {"edit", kDepthField, nullptr, WS_BORDER | WS_TABSTOP, 136, 98, 50, 12, 0},
    {"button", kLevelFirst, "Create Curves", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 4, 116,
     100, 10, 0},
    {"button", kLevelFirst + 1, "Create Faces", BS_AUTORADIOBUTTON, 4, 128, 100, 10, 0},
    {"button", kLevelFirst + 2, "Create Faces and Extrude", BS_AUTORADIOBUTTON, 4, 140, 100, 10,
     0},
    {"button", kOutputFirst, "Create Splines", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 110,
     116, 100, 10, 0},
    {"button", kOutputFirst + 1, "Create Tri Meshes", BS_AUTORADIOBUTTON, 110, 128, 100, 10, 0},
    {"button", kOutputFirst + 2, "Create Both", BS_AUTORADIOBUTTON, 110, 140, 100, 10, 0},
    {"static", kSampleText, "AaBb", SS_LEFT | WS_GROUP, 4, 156, 212, 24, 0},
    {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 184, 50, 14, 0},
    {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 166, 184, 50, 14, 0},
};
// The item count follows from the array, so items can be added freely. WS_GROUP on the first
// button of each radio group, and on the sample text after them, keeps a click in one group from
// clearing the other.
static const ZkDialogDef font_dialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "Add Text", 0, 0, 222, 202, nullptr, 0,
    font_items, int(sizeof font_items / sizeof font_items[0]), 0};

// The checked button of a radio group of three, or the old value.
static int CheckedOfThree(HWND dlg, int first, int old)
{
    // The index is the setting's value: with first = 103 and button 104 checked, the answer is 1.
    for (int i = 0; i < 3; i++)
        if (IsDlgButtonChecked(dlg, first + i) == BST_CHECKED)
            return i;
    return old;
}

// A positive number typed in a field replaces the setting.
static void ReadPositive(HWND dlg, int id, double* value)
{
    char text[64];
    GetDlgItemText(dlg, id, text, sizeof text);
    // Text that is no number, zero, a negative, an infinity or a NaN leaves the old setting in
    // place. sscanf stops at the first character that doesn't fit, so "3.5 mm" reads as 3.5.
    double v = 0;
    if (sscanf(text, "%lf", &v) == 1 && v > 1e-6 && std::isfinite(v))
        *value = v;
}

// Runs inside ChooseFont, ahead of the dialog's own handling: it fills the added fields at the
// start, mirrors the typed text in the sample, and stores the settings on OK. Returning FALSE for
// WM_COMMAND lets the font dialog still act on the message, so OK also closes it and fills
// TextFont.
UINT_PTR AddTextDialogHook(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    char text[64];
    switch (msg) {
    case WM_INITDIALOG:
        // 400 characters and the terminator just fill TextString[401] and the buffer used below;
        // the three sizes must change together.
        SendDlgItemMessage(dlg, kTextField, EM_LIMITTEXT, 400, 0);
        SetDlgItemText(dlg, kTextField, TextString);
        SetDlgItemText(dlg, kSampleText, TextString);
        SendDlgItemMessage(dlg, kDepthField, EM_LIMITTEXT, 10, 0);
        snprintf(text, sizeof text, "%.2f", TextDepth);
        SetDlgItemText(dlg, kDepthField, text);
        snprintf(text, sizeof text, "%.2f", TextHeight);
        SetDlgItemText(dlg, kHeightField, text);
        SetDlgItemText(dlg, kSampleSize, "72");
        CheckRadioButton(dlg, kLevelFirst, kLevelFirst + 2, kLevelFirst + TextLevel);
        CheckRadioButton(dlg, kOutputFirst, kOutputFirst + 2, kOutputFirst + TextOutput);
        SetFocus(GetDlgItem(dlg, cmb1));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == kTextField && HIWORD(wp) == EN_CHANGE) {
            // The typed line goes through a local buffer and TextString stays as it was, so that
            // Cancel keeps the former text.
            char line[401];
            GetDlgItemText(dlg, kTextField, line, sizeof line);
            SetDlgItemText(dlg, kSampleText, line);
            InvalidateRect(GetDlgItem(dlg, kSampleText), nullptr, TRUE);
        } else if (LOWORD(wp) == IDOK) {
            // The controls are gone once ChooseFont returns, so their values must be taken here.
            GetDlgItemText(dlg, kTextField, TextString, sizeof TextString);
            ReadPositive(dlg, kDepthField, &TextDepth);
            ReadPositive(dlg, kHeightField, &TextHeight);
            TextLevel = CheckedOfThree(dlg, kLevelFirst, TextLevel);
            TextOutput = CheckedOfThree(dlg, kOutputFirst, TextOutput);
        }
        return FALSE;
    }
    return FALSE;
}

// 1 when the dialog was accepted (TextFont set).
static int RunTextDialog(void)
{
    // The name given here must match lpTemplateName below, which is how the font dialog finds its
    // layout.
    ZkRegisterDialogResource("font_dlg", &font_dialog);
    CHOOSEFONT cf = {};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = MainWindow;
    cf.lpLogFont = &TextFont;
    // CF_TTONLY because the letters are built from TrueType outlines, which bitmap fonts don't
    // have. The dialog opens on TextFont only after an earlier run has filled it.
    cf.Flags = CF_SCREENFONTS | CF_ENABLEHOOK | CF_ENABLETEMPLATE | CF_TTONLY | CF_FORCEFONTEXIST |
               (TextFontKept ? CF_INITTOLOGFONTSTRUCT : 0);
    cf.lpfnHook = AddTextDialogHook;
    cf.lpTemplateName = "font_dlg";
    cf.hInstance = AppInstance;
    if (!ChooseFont(&cf))
        return 0;
    // Reached only on OK, so a first run that is cancelled doesn't mark the empty TextFont as
    // usable.
    TextFontKept = 1;
    return 1;
}

// ---- outlines --------------------------------------------------------------------------

static double FixedToDouble(FIXED f)
{
    // The whole part is signed and the fraction is always added upward: value -2 with fract 32768
    // is -1.5, not -2.5.
    return f.value + f.fract / 65536.0;
}

// Frees whatever the contours still own, then the arrays. Anything handed to the scene must have
// had its field cleared first, as AddGlyphObjects does. The final memset leaves an empty outline
// that can be filled again.
void FreeGlyphOutline(GlyphOutline* g)
{
    for (int i = 0; i < g->count; i++) {
        GlyphContour* c = &g->contours[i];
        free(c->segments);
        nk_free(&c->curve);
        nk_free(&c->face);
        nk_free(&c->shell);
    }
    free(g->contours);
    memset(g, 0, sizeof *g);
}

// Appends a zeroed contour, growing the array by 100 when it is full. The growth may move the
// array, so a pointer from an earlier call is void after the next one. On null the old array is
// intact and still belongs to g.
static GlyphContour* NewContour(GlyphOutline* g)
{
    if (g->count == g->capacity) {
        const int cap = g->capacity + 100;
        GlyphContour* more = (GlyphContour*)realloc(g->contours, sizeof(GlyphContour) * cap);
        if (!more)
            return nullptr;
        g->contours = more;
        g->capacity = cap;
    }
    GlyphContour* c = &g->contours[g->count++];
    // realloc doesn't clear the added memory. The zeros give the contour null objects and an empty
    // segment array, which NewSegment can pass to realloc as it is.
    memset(c, 0, sizeof *c);
    return c;
}

// Works as NewContour does, in steps of 1000: an earlier segment pointer doesn't survive the next
// call.
static GlyphSegment* NewSegment(GlyphContour* c)
{
    if (c->count == c->capacity) {
        const int cap = c->capacity + 1000;
        GlyphSegment* more = (GlyphSegment*)realloc(c->segments, sizeof(GlyphSegment) * cap);
        if (!more)
            return nullptr;
        c->segments = more;
        c->capacity = cap;
    }
    GlyphSegment* s = &c->segments[c->count++];
    memset(s, 0, sizeof *s);
    return s;
}

// Walks the GGO_NATIVE buffer: polygon headers, each followed by records of a type, a point count
// and the points. The contours are appended to out, which must start zeroed. On 0 (a malformed
// buffer or no memory) the contours read so far stay in out, and the caller must free them.
// x_offset is in font units and is added before scaling: offset 1200, x 100 and scale 10/2048 give
// about 6.35.
int ParseGlyphOutline(const void* buffer, size_t size, double x_offset, double scale,
                      GlyphOutline* out)
{
    const uint8_t* b = (const uint8_t*)buffer;
    out->x_offset = x_offset;
    size_t pos = 0;
    while (pos < size) {
        TTPOLYGONHEADER h;
        if (size - pos < sizeof h)
            return 0;
        memcpy(&h, b + pos, sizeof h);
        // h.cb covers the header and its records. A size below the header's, such as 0, would keep
        // the loop from advancing; one beyond the rest of the buffer would read past its end.
        if (h.cb < sizeof h || h.cb > size - pos || h.dwType != TT_POLYGON_TYPE)
            return 0;
        GlyphContour* c = NewContour(out);
        if (!c)
            return 0;
        c->start[0] = (FixedToDouble(h.pfxStart.x) + x_offset) * scale;
        c->start[1] = FixedToDouble(h.pfxStart.y) * scale;
        // The pen position: records hold no start point of their own, so each segment begins where
        // the last one ended.
        double cur[2] = {c->start[0], c->start[1]};
        const size_t end = pos + h.cb;
        size_t q = pos + sizeof h;
        while (q < end) {
            WORD head[2];
            if (end - q < sizeof head)
                return 0;
            memcpy(head, b + q, sizeof head);
            // The count is a 16-bit word, so the size computed from it can't overflow; it is
            // checked against the polygon's end before a point is read.
            const size_t n = head[1];
            const size_t bytes = sizeof head + n * sizeof(POINTFX);
            if (bytes > end - q)
                return 0;
            // At least one element is asked for, because malloc(0) may return null and an empty
            // record would pass for a lack of memory.
            double(*p)[2] = (double(*)[2])malloc(sizeof(double[2]) * (n ? n : 1));
            if (!p)
                return 0;
            for (size_t i = 0; i < n; i++) {
                POINTFX fx;
                memcpy(&fx, b + q + sizeof head + i * sizeof fx, sizeof fx);
                p[i][0] = (FixedToDouble(fx.x) + x_offset) * scale;
                p[i][1] = FixedToDouble(fx.y) * scale;
            }
            int ok = 1;
            if (head[0] == TT_PRIM_LINE) {
                for (size_t i = 0; i < n && ok; i++) {
                    GlyphSegment* s = NewSegment(c);
                    if (!(ok = s != nullptr))
                        break;
                    s->type = 1;
                    memcpy(s->p[0], cur, sizeof cur);
                    memcpy(s->p[1], p[i], sizeof cur);
                    memcpy(cur, p[i], sizeof cur);
                }
            } else if (head[0] == TT_PRIM_QSPLINE) {
                // Between two control points lies their implied on-curve midpoint.
                for (size_t i = 0; i + 1 < n && ok; i++) {
                    GlyphSegment* s = NewSegment(c);
                    if (!(ok = s != nullptr))
                        break;
                    s->type = 2;
                    memcpy(s->p[0], cur, sizeof cur);
                    memcpy(s->p[1], p[i], sizeof cur);
                    // The last point of the record is on the curve, those before it are control
                    // points. With (0,10), (10,10), (10,0) the first segment has control (0,10)
                    // and ends at the midpoint (5,10); the second has control (10,10) and ends at
                    // (10,0).
                    if (i + 2 == n) {
                        memcpy(s->p[2], p[i + 1], sizeof cur);
                    } else {
                        s->p[2][0] = (p[i][0] + p[i + 1][0]) / 2;
                        s->p[2][1] = (p[i][1] + p[i + 1][1]) / 2;
                    }
                    memcpy(cur, s->p[2], sizeof cur);
                }
            }
            // Freed before the test so that both outcomes release it.
            free(p);
            if (!ok)
                return 0;
            q += bytes;
        }
        pos = end;
    }
    return 1;
}

// The on-curve end of a segment: a line keeps it in p[1], while a quadratic has its control point
// there and its end in p[2].
static const double* SegmentEnd(const GlyphSegment* s)
{
    return s->type == 2 ? s->p[2] : s->p[1];
}

// Tells outer contours from holes by their direction: TrueType fills to the right of the path, so
// with y upward an outer contour runs clockwise and has a negative area. The square (0,0), (0,10),
// (10,10), (10,0) sums to -200 and is outer; run backwards it gives +200, a hole. A zero area also
// counts as a hole, so no face is built from it.
int ClassifyGlyphContours(GlyphOutline* g)
{
    for (int i = 0; i < g->count; i++) {
        GlyphContour* c = &g->contours[i];
        if (c->count == 0)
            continue;
        // Twice the signed area of the polygon start, segment ends, start.
        double area = 0;
        const double* prev = c->start;
        // One step beyond the last segment closes the polygon; if the contour already ends at its
        // start, that step adds 0.
        for (int k = 0; k <= c->count; k++) {
            const double* next = k < c->count ? SegmentEnd(&c->segments[k]) : c->start;
            area += prev[0] * next[1] - next[0] * prev[1];
            prev = next;
        }
        c->hole = area >= 0 ? 1 : 0;
    }
    return 1;
}

static void To3D(const double* p, double* out)
{
    out[0] = p[0];
    out[1] = p[1];
    out[2] = 0;
}

// Joins the segments of each contour into one closed curve in the plane z = 0. A contour that
// yields none keeps a null curve, and the later steps pass over it.
void BuildGlyphCurves(GlyphOutline* g)
{
    for (int i = 0; i < g->count; i++) {
        GlyphContour* c = &g->contours[i];
        if (c->count == 0)
            continue;
        NK_CURVE* crv = nk_bld_crv(3);
        if (!crv)
            continue;
        int bad = 0;
        double last[3];
        To3D(c->start, last);
        for (int k = 0; k < c->count && !bad; k++) {
            const GlyphSegment* s = &c->segments[k];
            double pts[9];
            To3D(s->p[0], pts);
            To3D(s->p[1], pts + 3);
            void* piece = nullptr;
            if (s->type == 1) {
                // A line of no length gets no piece; the contour goes on with the next segment.
                if (!PointsNearlyEqual(pts, pts + 3))
                    piece = NewLineSegmentCurve(pts, k);
            } else {
                To3D(s->p[2], pts + 6);
                // A control point on an end makes a degenerate piece: the
                // contour is left without a curve.
                if (PointsNearlyEqual(pts + 3, pts) || PointsNearlyEqual(pts + 3, pts + 6)) {
                    bad = 1;
                    break;
                }
                if (!PointsNearlyEqual(pts, pts + 6))
                    piece = NewQuadraticBezierCurve(pts, k);
            }
            if (piece)
                nk_crv_add_bs(crv, (NK_SPLINE*)piece);
            // Advanced even when the segment gave no piece, so that the closing test below sees
            // where the outline really ended.
            To3D(SegmentEnd(s), last);
        }
        if (!bad) {
            double first[3], closing[6];
            To3D(c->start, first);
            // A TrueType contour is closed by implication and its records may stop short of the
            // start; the missing side is added as a line, numbered after the last segment.
            if (!PointsNearlyEqual(last, first)) {
                memcpy(closing, last, sizeof last);
                memcpy(closing + 3, first, sizeof first);
                void* piece = NewLineSegmentCurve(closing, c->count);
                if (piece)
                    nk_crv_add_bs(crv, (NK_SPLINE*)piece);
            }
        }
        // Nothing usable was collected, for instance when all pieces were degenerate.
        if (bad || crv->nbs < 1) {
            nk_free((void**)&crv);
            continue;
        }
        crv->form = 1;
        nk_crv_merge_bs(crv);
        nk_set_crv_box(crv);
        // The contour owns the curve from here on.
        c->curve = crv;
    }
}

// Counts the face's boundaries. The walk ends at a null link or on coming back to the first one,
// so it handles both an open chain and a ring.
static int LoopCount(NK_FACE* f)
{
    int n = 0;
    NK_BOUNDARY* b = f->bnd0;
    while (b) {
        n++;
        b = b->next;
        if (b == f->bnd0)
            break;
    }
    return n;
}

// A copy of the piece of a split that keeps the outer outline with the
// hole cut out: the face of the most loops (the hole's own disc has one),
// the second piece when they tie.
static void* FaceWithHole(NK_LIST* l)
{
    // Fewer than two pieces means the hole didn't divide this face; null tells the caller to keep
    // the face it has.
    if (l->length < 2 || !l->link0 || !l->link0->next)
        return nullptr;
    // Starting from the second piece and replacing it only on a strictly higher count is what
    // settles a tie. When the second hole of a "B" is cut, the letter's piece has 3 loops against
    // 1 for the disc, and wins from either place.
    NK_LINK* best = l->link0->next;
    NK_LINK* k = l->link0;
    for (int i = 0; i < l->length && k; i++, k = k->next)
        if (nk_ob_rec(k->ob) == NK_FACE_ID && nk_ob_rec(best->ob) == NK_FACE_ID &&
            LoopCount((NK_FACE*)k->ob) > LoopCount((NK_FACE*)best->ob))
            best = k;
    // A copy, because the caller frees the list.
    return nk_copy(best->ob);
}

// Works in two passes, since a hole may come before its outer contour in the glyph: first a face
// for each outer curve, then the cuts. Each hole is tried on all the faces, and a cut face
// replaces the old one, so that the next hole of the same letter cuts the result.
void BuildGlyphFaces(GlyphOutline* g)
{
    for (int i = 0; i < g->count; i++) {
        GlyphContour* c = &g->contours[i];
        if (c->hole || !c->curve)
            continue;
        int code = 0, err = 0;
        c->face = nk_face_planar_crv((NK_CURVE*)c->curve, 0.01, 0.01, &code, &err);
    }
    for (int i = 0; i < g->count; i++) {
        GlyphContour* hole = &g->contours[i];
        if (!hole->hole || !hole->curve)
            continue;
        int split_any = 0;
        for (int k = 0; k < g->count; k++) {
            GlyphContour* c = &g->contours[k];
            if (c->hole || !c->face)
                continue;
            void* list = nullptr;
            if (SplitFacesByObject(c->face, hole->curve, &list) >= 0 && list) {
                void* cut = FaceWithHole((NK_LIST*)list);
                if (cut) {
                    // The old face is given up only once its replacement exists; a failed cut
                    // leaves the letter whole.
                    nk_free(&c->face);
                    c->face = cut;
                    split_any = 1;
                }
            }
            nk_free(&list);
        }
        // A hole that was cut must not show up as a curve of its own. One that cut nothing keeps
        // its curve, and AddGlyphObjects treats it like any other.
        if (split_any)
            nk_free(&hole->curve);
    }
}

// Sweeps the flat faces from z = 0 to z = depth. Where that fails the shell stays null and
// AddGlyphObjects falls back to the face.
void ExtrudeGlyphFaces(GlyphOutline* g, double depth)
{
    const double dir[3] = {0, 0, depth};
    for (int i = 0; i < g->count; i++) {
        GlyphContour* c = &g->contours[i];
        if (c->hole || !c->face)
            continue;
        NK_SHELL* sh = nullptr;
        if (nk_sh_extrude_face(c->face, dir, &sh) >= 0 && sh)
            c->shell = sh;
        else
            nk_free((void**)&sh);
    }
}

// A Mesh object of the faces of ob, into the scene: 1, or 0.
static int AddGlyphMesh(void* ob, int code)
{
    FaceMeshArrays m;
    if (!MeshNkFaces(ob, &m, 15.0, 4.0, 0, 0, 0, 0)) {
        ConsolePrint("Couldn't create a mesh.\n");
        return 0;
    }
    // The point and triangle arrays change owner from m to b. The fields of m are nulled below, or
    // both cleanup calls would free the same memory.
    MeshArrays b = {};
    b.points = m.points;
    b.faces = m.triangles;
    b.point_count = b.point_capacity = m.point_count;
    b.face_count = b.face_capacity = m.triangle_count;
    m.points = nullptr;
    m.triangles = nullptr;
    // Noted now because b is freed before the message is printed.
    const int points = b.point_count, faces = b.face_count;
    Header* h = NewMeshObjectWithData(&b, &m.u, &m.v, &m.normals);
    FreeMeshArrays(&b);
    FreeFaceMeshArrays(&m);
    if (!h) {
        ConsolePrint("Couldn't create a mesh.\n");
        return 0;
    }
    CreateHeader(h);
    RegenObjectDisplayLists(h);
    DrawObjectInAllViewports(h);
    ConsolePrint("%c %d points %d faces\n", code, points, faces);
    return 1;
}

// Puts the result of each contour into the scene: its shell, else its face, else its curve. Meshes
// need a surface, so a contour with just a curve adds nothing when only meshes are asked for.
// Afterwards the contours own no objects.
void AddGlyphObjects(GlyphOutline* g, int splines, int meshes)
{
    for (int i = 0; i < g->count; i++) {
        GlyphContour* c = &g->contours[i];
        // The address of the field, not its value, so that the field can be cleared when the
        // object is given away.
        void** most = c->shell ? &c->shell : c->face ? &c->face : &c->curve;
        if (!*most)
            continue;
        // The mesh has to come first: NewNkObject below takes the object over.
        if (meshes && most != &c->curve)
            AddGlyphMesh(*most, g->code);
        if (splines) {
            Header* h = NewNkObject(*most);
            *most = nullptr;  // the Header, or NewNkObject's failure, took it
            if (h) {
                CreateHeader(h);
                RegenObjectDisplayLists(h);
                DrawObjectInAllViewports(h);
            }
        }
        // The less developed objects (and one not added) are freed.
        nk_free(&c->shell);
        nk_free(&c->face);
        nk_free(&c->curve);
    }
}

// ---- the command ---------------------------------------------------------------------------

static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// Runs the dialog, then takes the text one character at a time from glyph outline to contours,
// curves, faces, solids and scene objects. An error inside the loop ends the line there, and the
// letters already added stay.
int TextCommand(void)
{
    if (!RunTextDialog())
        return 0;
    const int splines = TextOutput == 0 || TextOutput == 2;
    const int meshes = TextOutput == 1 || TextOutput == 2;
    HDC hdc = GetDC(MainWindow);
    HFONT font = CreateFontIndirect(&TextFont);
    // The DC's former font is kept, as it must be put back before ours can be deleted.
    HGDIOBJ old = SelectObject(hdc, font);
    int result = 1;
    // Asked without a buffer, the call returns the size needed, which varies by font because name
    // strings follow the structure.
    const UINT size = GetOutlineTextMetrics(hdc, 0, nullptr);
    OUTLINETEXTMETRIC* otm = nullptr;
    if (size == 0) {
        ConsolePrint("Error - Couldn't calculate font size.\n");
    } else if (!(otm = (OUTLINETEXTMETRIC*)calloc(1, size))) {
        ConsolePrint("Error - Couldn't allocate %ld bytes for font outline.\n", (long)size);
    } else if (GetOutlineTextMetrics(hdc, size, otm) == 0) {
        ConsolePrint("Error - Couldn't get font information.\n");
    } else {
        const double em = otm->otmEMSquare ? otm->otmEMSquare : 1000;
        // Outlines in design units: a font whose em is that many pixels.
        LOGFONT lf = TextFont;
        // A negative height sets the em rather than the cell height. With an em of 2048 the font
        // is 2048 pixels high and one pixel is one design unit, so outlines and advances come
        // without the rounding of a small size.
        lf.lfHeight = -(LONG)em;
        HFONT design = CreateFontIndirect(&lf);
        // Selected before the first font is deleted, since a font still selected in a DC must not
        // be deleted.
        SelectObject(hdc, design);
        DeleteObject(font);
        font = design;
        const double scale = TextHeight / em;
        // The pen in font units, unscaled, as ParseGlyphOutline expects. After an advance of 1366,
        // at em 2048 and height 10, the next letter starts at about 6.67.
        double x = 0;
        // Read as unsigned so that codes above 127 don't turn negative when passed as a character.
        for (const unsigned char* p = (const unsigned char*)TextString; *p; p++) {
            GLYPHMETRICS gm;
            const DWORD need = GetGlyphOutline(hdc, *p, GGO_NATIVE, &gm, 0, nullptr, &identity);
            if (need == GDI_ERROR) {
                ConsolePrint("Error - Unable to access TrueType outline..\n");
                break;
            }
            // A glyph without an outline, such as a space, only moves the pen.
            if (need == 0) {
                x += gm.gmCellIncX;
                continue;
            }
            void* buffer = malloc(need);
            if (!buffer) {
                ConsolePrint("Error - Couldn't allocate memory to convert font\n");
                break;
            }
            if (GetGlyphOutline(hdc, *p, GGO_NATIVE, &gm, need, buffer, &identity) != need) {
                free(buffer);
                ConsolePrint("Error - Unable to access TrueType outline..\n");
                break;
            }
            // Zeroed for each letter, because parsing appends to what is there.
            GlyphOutline glyph = {};
            glyph.code = *p;
            const int parsed = ParseGlyphOutline(buffer, need, x, scale, &glyph);
            free(buffer);
            if (!parsed) {
                FreeGlyphOutline(&glyph);
                ConsolePrint("Error - Unable to parse font outline information.\n");
                break;
            }
            if (!ClassifyGlyphContours(&glyph)) {
                FreeGlyphOutline(&glyph);
                ConsolePrint("Error - couldn't allocate memory to parse font outlines.\n");
                result = 0;
                break;
            }
            BuildGlyphCurves(&glyph);
            // The steps build on one another: faces need the curves, and the extrusion needs the
            // faces with their holes already cut.
            if (TextLevel >= 1)
                BuildGlyphFaces(&glyph);
            if (TextLevel == 2)
                ExtrudeGlyphFaces(&glyph, TextDepth);
            AddGlyphObjects(&glyph, splines, meshes);
            x += gm.gmCellIncX;
            FreeGlyphOutline(&glyph);
        }
    }
    free(otm);
    // The DC must let go of our font before it is deleted, and be released last.
    SelectObject(hdc, old);
    DeleteObject(font);
    ReleaseDC(MainWindow, hdc);
    FlushAllViewports();
    return result;
}
