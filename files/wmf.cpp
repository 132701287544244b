// wmf.cpp: the active viewport's wireframe written as a placeable Windows
// metafile sized to a sheet at a target resolution ("WMF" in layer
// colours, "QWMF" grey with the selection black), annotation points drawn
// as labelled dots and arrows in a chosen font, and the commands that set
// the sheet, the resolution and the font.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "app/app.h"
#include "display/display.h"
#include "files/files.h"
#include "platform/safefile.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"

// Turns the active viewport into a placeable metafile in two stages: GDI calls are recorded into a
// temporary file, which is then copied behind a 22-byte header into the file the user picks. The
// sheet size and resolution kept here give the drawing's extents, and the same pair sizes the
// working viewport, the window extents and the header, so the three must stay in step. Both
// drawing styles filter the object list in passes, later ones painting over earlier ones, and
// finish with the annotations. Shared drawing globals are switched for output during the passes
// and put back afterwards.
double WMFSheetWidth = 3.5;
double WMFSheetHeight = 10.0;
int WMFDotsPerInch = 600;
LOGFONT WMFFont;
int WMFArrowTextHeight;

// Only points carry annotations, so any other class gives 0. The dot string is looked up first: a
// point with both strings counts as a dot (1), not as an arrow (2).
int GetAnnotationKind(Header* h)
{
    if (!h || h->class_index != PointClass)
        return 0;
    if (FindUserString(h, "ZkAnnotateDot"))
        return 1;
    if (FindUserString(h, "ZkAnnotateArrow"))
        return 2;
    return 0;
}

// Hidden points count too, because visibility is tested only when the annotations are drawn.
int CountAnnotations(void)
{
    int n = 0;
    for (Header* h = FirstHeader; h; h = h->next)
        if (GetAnnotationKind(h))
            n++;
    return n;
}

// The metafile's 16-bit extents hold at most this many units.
static const double kMaxExtent = 32767;

// The drawing's extents in metafile units: the viewport's shape fitted
// into the sheet at dpi. 0 when they do not fit the format.
static int FitExtents(double aspect, int dpi, double width, double height, int* ext)
{
    double w, h;
    // The side that fills the sheet first sets the scale. With the default 3.5 by 10 sheet at 600
    // dpi and a viewport of aspect 1.5, 0.35 is not above 1.5, so w = 2100 and h = 2100 / 1.5 =
    // 1400.
    if (width / height > aspect) {
        h = height * dpi;
        w = aspect * h;
    } else {
        w = width * dpi;
        h = w / aspect;
    }
    // Written as a negated conjunction so that a NaN extent fails as well.
    if (!(w >= 1 && h >= 1 && w <= kMaxExtent && h <= kMaxExtent))
        return 0;
    ext[0] = (int)std::lround(w);
    ext[1] = (int)std::lround(h);
    return 1;
}

// ----- drawing ----------------------------------------------------------------------

// Draws the objects that pass the filter with a solid pen of that width
// (colour 0x80000000: the object's layer colour), each pen deleted after
// its object.
static void DrawPass(Viewport* copy, bool (*take)(Header*), int width, COLORREF color)
{
    for (Header* h = FirstHeader; h; h = h->next) {
        if (!IsObjectVisible(h) || !take(h))
            continue;
        // The pen is made anew for each object because the layer colour can differ from one to the
        // next.
        HPEN pen = CreatePen(PS_SOLID, width, color == 0x80000000u ? LayerColorOf(h) : color);
        SelectObject(copy->hdc, pen);
        DrawOutputObject(h, copy);
        // Deleted while still selected: the metafile records the deletion
        // and no other pen is written for the pause between objects.
        DeleteObject(pen);
    }
}

static bool IsCurveLike(Header* h)
{
    return h->class_index != PointClass;
}
static bool IsPlainPoint(Header* h)
{
    // Annotated points are left out here since DrawAnnotations draws them itself; otherwise they
    // would appear twice.
    return h->class_index == PointClass && !GetAnnotationKind(h);
}
static bool IsSelectedCurveLike(Header* h)
{
    return IsCurveLike(h) && (h->flags & HEADER_SELECTED);
}
static bool IsUnselectedCurveLike(Header* h)
{
    return IsCurveLike(h) && !(h->flags & HEADER_SELECTED);
}

// RGB() leaves the top byte zero, so this marker can't be mistaken for a real colour.
static const COLORREF kLayerColor = 0x80000000u;

// The labelled dots and the arrows, in the chosen font. Runs "SetWMFFont"
// first when no face has been chosen.
static void DrawAnnotations(Viewport* copy, int dpi)
{
    if (CountAnnotations() <= 0)
        return;
    // The font dialog can therefore open in the middle of a drawing. If the user cancels it, the
    // annotations are skipped and the rest of the metafile is still produced.
    if (!WMFFont.lfFaceName[0])
        SetWMFFontCommand();
    if (!WMFFont.lfFaceName[0])
        return;
    HFONT font = CreateFontIndirect(&WMFFont);
    if (!font)
        return;
    HDC hdc = copy->hdc;
    SelectObject(hdc, font);
    // Arrows go first, so that the filled dots of the second loop cover any arrow they overlap.
    for (Header* h = FirstHeader; h; h = h->next) {
        if (GetAnnotationKind(h) != 2 || !IsObjectVisible(h))
            continue;
        HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
        SelectObject(hdc, pen);
        SelectObject(hdc, GetStockObject(BLACK_BRUSH));
        DrawAnnotateArrow(h, copy, 2, WMFArrowTextHeight);
        // A stock pen takes the place of the arrow's pen, which is then no longer selected when it
        // is deleted.
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
    // Text is measured on the screen's device context because a metafile context only records and
    // can't answer size queries. The same font is selected in both, so the sizes apply to the
    // recorded text.
    HDC screen = GetDC(nullptr);
    HGDIOBJ screenold = SelectObject(screen, font);
    for (Header* h = FirstHeader; h; h = h->next) {
        if (GetAnnotationKind(h) != 1 || !IsObjectVisible(h))
            continue;
        double s[2];
        const double* P = reinterpret_cast<PointObject*>(h)->point;
        // Labels are dropped when the point can't be projected or lies outside the port rectangle;
        // only the centre is tested, so a dot near the border may reach past it.
        if (!ProjectWorldPointToWindow(P, s, copy) || s[0] < copy->portrect[0] ||
            s[0] > copy->portrect[2] || s[1] < copy->portrect[1] || s[1] > copy->portrect[3])
            continue;
        UserString* u = FindUserString(h, "ZkAnnotateDot");
        // The stored bytes need not end in a zero, so the length is bounded by the string's
        // recorded size. Missing or empty data gives an empty label.
        const std::string text =
            u && u->data && u->size > 0 ? std::string((const char*)u->data, strnlen((const char*)u->data, size_t(u->size))) : "";
        SIZE ext = {0, 0};
        GetTextExtentPoint32(screen, text.c_str(), (int)text.size(), &ext);
        // The larger text side serves as the diameter, which keeps the dot round. For a 60 by 100
        // text at 600 dpi the margin is 12: the white disc reaches 62 units from the centre and
        // the black one 52, leaving a white ring of 10 around the dot.
        const int r = std::max(ext.cx, ext.cy), x = (int)std::lround(s[0]), y = (int)std::lround(s[1]);
        const int margin = dpi / 50;
        SetBkMode(hdc, TRANSPARENT);
        SelectObject(hdc, GetStockObject(WHITE_PEN));
        SelectObject(hdc, GetStockObject(WHITE_BRUSH));
        Ellipse(hdc, x - r / 2 - margin, y - r / 2 - margin, x + r / 2 + margin, y + r / 2 + margin);
        SelectObject(hdc, GetStockObject(BLACK_BRUSH));
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        Ellipse(hdc, x - r / 2 - 2, y - r / 2 - 2, x + r / 2 + 2, y + r / 2 + 2);
        SetTextColor(hdc, RGB(255, 255, 255));
        TextOut(hdc, x - ext.cx / 2, y - ext.cy / 2, text.c_str(), (int)text.size());
    }
    // The font must be out of both device contexts before it is deleted, hence the old screen font
    // and the stock font are selected first.
    SelectObject(screen, screenold);
    ReleaseDC(nullptr, screen);
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    DeleteObject(font);
}

// Sets the drawing globals of output at dpi; the saved values come back
// with RestoreOutputGlobals.
struct OutputGlobals {
    int dot, style;
};
// Must be paired with RestoreOutputGlobals on every path, or screen drawing would go on with the
// output settings. The pair doesn't nest: restoring sets PrintOutputActive to 0 whatever it was
// before.
static OutputGlobals SetOutputGlobals(int dpi)
{
    OutputGlobals saved = {PickDotSize, PointStyle};
    PointStyle = 1;
    PickDotSize = dpi <= 300 ? 4 : 9;
    PrintOutputActive = 1;
    return saved;
}
static void RestoreOutputGlobals(const OutputGlobals& saved)
{
    PickDotSize = saved.dot;
    PointStyle = saved.style;
    PrintOutputActive = 0;
}

void DrawMetafileByLayer(Viewport* copy, int dpi)
{
    const OutputGlobals saved = SetOutputGlobals(dpi);
    DrawPass(copy, IsCurveLike, 5, kLayerColor);
    SelectObject(copy->hdc, GetStockObject(WHITE_BRUSH));
    DrawPass(copy, IsPlainPoint, 4, kLayerColor);
    DrawAnnotations(copy, dpi);
    RestoreOutputGlobals(saved);
}

void DrawMetafileHighlighted(Viewport* copy, int dpi)
{
    const OutputGlobals saved = SetOutputGlobals(dpi);
    SelectObject(copy->hdc, GetStockObject(WHITE_BRUSH));
    // Grey objects come before the black selection so that selected curves stay on top where they
    // cross.
    DrawPass(copy, IsUnselectedCurveLike, 4, RGB(180, 180, 180));
    DrawPass(copy, IsPlainPoint, 3, RGB(180, 180, 180));
    DrawPass(copy, IsSelectedCurveLike, 5, RGB(0, 0, 0));
    DrawPass(copy, IsPlainPoint, 4, RGB(0, 0, 0));
    DrawAnnotations(copy, dpi);
    RestoreOutputGlobals(saved);
}

// Records the drawing into the file at path and returns the closed metafile's handle, which the
// caller must delete. Null means bad arguments, extents that don't fit or a file that can't be
// created; extents is written only once the file has been created.
HMETAFILE MakeViewMetafile(Viewport* vp, int dpi, double width, double height, int* extents,
                           int* spare, const char* path, int highlight)
{
    if (spare)
        *spare = 0;
    if (!vp || !path || dpi <= 0 || !(width > 0) || !(height > 0) || vp->width < 1 ||
        vp->height < 1)
        return nullptr;
    int ext[2];
    if (!FitExtents(double(vp->width) / vp->height, dpi, width, height, ext))
        return nullptr;
    HDC hdc = CreateMetaFile(path);
    if (!hdc)
        return nullptr;
    // The mapping mode must be set before the extents, since SetWindowExtEx has no effect in the
    // fixed-scale modes.
    SetMapMode(hdc, MM_ANISOTROPIC);
    SetWindowOrgEx(hdc, 0, 0, nullptr);
    SetWindowExtEx(hdc, ext[0], ext[1], nullptr);
    if (extents) {
        extents[0] = ext[0];
        extents[1] = ext[1];
    }
    Viewport copy;
    // The copy is as many pixels wide and high as the window has units, so projected coordinates
    // can be recorded without further scaling.
    if (SetUpOutputView(&copy, vp, hdc, ext[0], ext[1])) {
        if (highlight)
            DrawMetafileHighlighted(&copy, dpi);
        else
            DrawMetafileByLayer(&copy, dpi);
    }
    return CloseMetaFile(hdc);
}

int WritePlaceableMetafile(const char* metafile, const char* target, int width, int height,
                           int dpi)
{
    // The header holds these values in 16-bit fields, so larger ones are refused here instead of
    // being cut off by the casts below.
    if (width < 0 || width > 0xFFFF || height < 0 || height > 0xFFFF || dpi <= 0 || dpi > 0xFFFF)
        return 0;
    FILE* in = fopen(metafile, "rb");
    if (!in)
        return 0;
    static const char kFailed[] = "Unable to write \"%s\".";
    SafeFile sf;
    if (!BeginFileWrite(&sf, target, "wb", kFailed)) {
        fclose(in);
        return 0;
    }
    FILE* out = sf.file;
    uint16_t w[11] = {0xCDD7, 0x9AC6, 0, 0, 0, (uint16_t)width, (uint16_t)height, (uint16_t)dpi,
                      0, 0, 0};
    // The last word is the XOR of the ten before it. For 2100 by 1400 at 600 dpi it comes to
    // 0x5805.
    for (int i = 0; i < 10; i++)
        w[10] ^= w[i];
    unsigned char header[22];
    // Words are split by hand, low byte first, so the result doesn't depend on the machine's byte
    // order or on struct padding.
    for (int i = 0; i < 11; i++) {
        header[2 * i] = (unsigned char)(w[i] & 0xFF);
        header[2 * i + 1] = (unsigned char)(w[i] >> 8);
    }
    bool ok = fwrite(header, 1, sizeof header, out) == sizeof header;
    static char block[15000];
    size_t n;
    while (ok && (n = fread(block, 1, sizeof block, in)) > 0)
        ok = fwrite(block, 1, n, out) == n;
    // A read error also ends the loop with 0 bytes, just like the end of the file, so it has to be
    // asked for, and before fclose releases the stream.
    const bool read_ok = !ferror(in);
    fclose(in);
    if (!ok || !read_ok) {
        SafeFileDiscard(&sf);  // no half-written picture
        ReportFailedWrite(kFailed, target, &sf);
        return 0;
    }
    return FinishFileWrite(&sf, target, kFailed);
}

// ----- commands -----------------------------------------------------------------------

// A number the user answers, asked again until it is positive and finite;
// 0 on cancel.
static int AskPositive(const char* prompt, double* value)
{
    for (;;) {
        // Each round starts from the stored value, which changes only when an answer is accepted;
        // a refused or cancelled entry leaves it alone.
        double v = *value;
        if (GetNumber(prompt, 1, &v) != 0)
            return 0;
        if (std::isfinite(v) && v > 0) {
            *value = v;
            return 1;
        }
    }
}

int SetWMFResCommand(void)
{
    if (!AskPositive("Sheet width in inches", &WMFSheetWidth) ||
        !AskPositive("Sheet height in inches", &WMFSheetHeight))
        return 0;
    for (;;) {
        int dpi = WMFDotsPerInch;
        if (GetInteger("Target dots per inch", 1, &dpi) != 0)
            return 0;
        if (dpi <= 0)
            continue;
        // The larger side of any viewport's drawing is at most the larger
        // side of the sheet: both must fit the header's 16-bit fields.
        if (std::max(WMFSheetWidth, WMFSheetHeight) * dpi > kMaxExtent) {
            ConsolePrint("The metafile would be too large; choose a smaller sheet or resolution.\n");
            continue;
        }
        WMFDotsPerInch = dpi;
        return 1;
    }
}

int SetWMFFontCommand(void)
{
    // The dialog works on a copy, so cancelling keeps the previous font and arrow height.
    LOGFONT lf = WMFFont;
    CHOOSEFONT cf = {};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = MainWindow;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_TTONLY | CF_FORCEFONTEXIST;
    if (WMFFont.lfFaceName[0])
        cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    if (!ChooseFont(&cf))
        return 0;
    // iPointSize is in tenths of a point and an inch has 72 points, hence 720. A 12-point font at
    // 600 dpi gives 120 * 600 / 720 = 100 units.
    const long long units = (long long)cf.iPointSize * WMFDotsPerInch / 720;
    WMFArrowTextHeight = (int)units;
    // A negative height asks GDI for the character height, without the internal leading that a
    // positive cell height includes.
    lf.lfHeight = -(LONG)units;
    WMFFont = lf;
    ConsolePrint("Using font %s set for %d dpi.\n", WMFFont.lfFaceName, WMFDotsPerInch);
    return 1;
}

// A new empty temporary file's name in the temporary folder; false when
// none can be made.
static bool TemporaryName(std::string* out)
{
    const char* dir = getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/zkwmfXXXXXX";
    // mkstemp replaces the X's in place and creates the file, which reserves the name. The
    // descriptor is closed because the metafile is later opened by name; the caller must unlink
    // the file.
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    close(fd);
    *out = name;
    return true;
}

static int WriteViewMetafile(int highlight)
{
    if (!ActiveViewport)
        return 0;
    std::string temp;
    if (!TemporaryName(&temp))
        return 0;
    int ext[2] = {0, 0}, spare = 0;
    HMETAFILE mf = MakeViewMetafile(ActiveViewport, WMFDotsPerInch, WMFSheetWidth,
                                    WMFSheetHeight, ext, &spare, temp.c_str(), highlight);
    if (!mf) {
        unlink(temp.c_str());
        return 0;
    }
    // For a metafile on disk this releases only the handle; the temporary file remains and is read
    // below.
    DeleteMetaFile(mf);
    char path[PATH_SIZE] = "";
    OPENFILENAME ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = MainWindow;
    ofn.lpstrFilter = "Windows Metafile\0*.wmf\0\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrTitle = "Choose a filename for wmf";
    ofn.lpstrDefExt = "WMF";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    int result = 0;
    // Cancelling the dialog skips the copy and returns 0; the temporary file is removed either
    // way.
    if (GetSaveFileName(&ofn)) {
        result = WritePlaceableMetafile(temp.c_str(), path, ext[0], ext[1], WMFDotsPerInch);
    }
    unlink(temp.c_str());
    return result;
}

int WMFCommand(void)
{
    return WriteViewMetafile(0);
}

int QWMFCommand(void)
{
    return WriteViewMetafile(1);
}
