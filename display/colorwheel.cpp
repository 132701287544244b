// colorwheel.cpp: the HSV colour model and the colour wheel: a ring of
// saturated hues around a saturation/value square of the current hue,
// drawn into a 24-bit picture (the ring cached in "zelko1.dat"), and the
// child window that shows it with its markers and follows the mouse.
#include "app/startup.h"
#include "display/display.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Converts between RGB and HSV and runs a child window in which the mouse picks a colour on a hue
// ring or in a saturation/value square. Each window owns a ColorWheel record, reached through its
// window data from creation until WM_DESTROY. The picture holds ring and square, while the markers
// are painted over it and never stored, so moving one means repainting its old place first. A new
// hue redraws the square, and mouse changes end in the notify function. Picture rows count from
// the bottom and window coordinates from the top, which is why the sign of y differs between
// drawing and hit testing.
static const double kPi = 3.14159265358979323846;

// State of one wheel window. CreateColorWheel allocates it zeroed, and the WM_DESTROY handler
// frees it together with its pictures and row tables.
struct ColorWheel {
    HWND window;
    WheelNotify notify;  // after each change made with the mouse, or null
    double hue, saturation, value;
    DIB* ring;              // 24-bit ring plus square; owned
    DIB* dithered;          // 8-bit screens only; owned
    uint8_t** ring_rows;    // owned
    uint8_t** dither_rows;  // owned
    // While nonzero, WM_PAINT leaves out that marker; RepaintWithout raises them to wipe a marker
    // off the screen.
    int32_t hue_hidden, square_hidden;
};

void RgbToHsv(double red, double green, double blue, double* hue, double* saturation,
              double* value)
{
    const double v = std::max(red, std::max(green, blue));
    const double m = std::min(red, std::min(green, blue));
    const double d = v - m;
    // Near black the saturation is set to 0 instead of dividing by a vanishing v.
    const double s = v > 1e-6 ? d / v : 0.0;
    double h = 0.0;
    // A grey has no hue and keeps 0; the test also keeps d = 0 out of the divisions below.
    if (s != 0.0) {
        // Hue in sixths of a turn, counted from the largest component. For (0, 0.5, 1) blue is
        // largest: 4 + (0 - 0.5) / 1 = 3.5, which is 210 degrees.
        double h6;
        if (red == v)
            h6 = (green - blue) / d;
        else if (green == v)
            h6 = 2 + (blue - red) / d;
        else
            h6 = 4 + (red - green) / d;
        h = h6 * kPi / 3;
        // Negative when red is largest and blue exceeds green: (1, 0, 1) gives -60 degrees, stored
        // as 300.
        if (h < 0)
            h += 2 * kPi;
    }
    *hue = h;
    *saturation = s;
    *value = v;
}

void HsvToRgb(double hue, double saturation, double value, double* red, double* green,
              double* blue)
{
    const double s = saturation, v = value;
    if (s < 1e-6) {
        *red = *green = *blue = v;
        return;
    }
    double x = hue * 3 / kPi;
    // Rounding down, not towards zero, puts a slightly negative hue in sector -1, where the range
    // test catches it, instead of in sector 0 with a negative fraction.
    double i = std::floor(x);
    // Hue 2 pi (sector 6) and anything outside one turn read as hue 0.
    if (!(i >= 0 && i <= 5))
        i = x = 0;
    const double f = x - i;
    // In each sector one component stays at v, one at p, and the third rises along t or falls
    // along q. Hue 210 degrees with s = v = 1 has i = 3, f = 0.5 and q = 0.5, so row 3 of the
    // table gives (0, 0.5, 1).
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const double table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    const double* c = table[int(i)];
    *red = c[0];
    *green = c[1];
    *blue = c[2];
}

static double Clamp01(double x)
{
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

void HsvToRgb255(double hue, double saturation, double value, int32_t* red, int32_t* green,
                 int32_t* blue)
{
    double r, g, b;
    HsvToRgb(hue, Clamp01(saturation), Clamp01(value), &r, &g, &b);
    *red = int32_t(Clamp01(r) * 255);
    *green = int32_t(Clamp01(g) * 255);
    *blue = int32_t(Clamp01(b) * 255);
}

void GetWheelCircles(const DIB* dib, double* outer, double* inner, double* cx, double* cy)
{
    // A picture of 200 x 160 has its centre at (100, 80), outer radius 80 and inner radius 60: the
    // ring takes the outer quarter of the radius.
    const double w = dib->biWidth, h = dib->biHeight;
    *cx = w / 2;
    *cy = h / 2;
    *outer = std::min(w / 2, h / 2);
    *inner = *outer - *outer / 4;
}

// Half side of the square: inscribed in the inner circle, 3 per cent less.
static double SquareHalfSide(const DIB* dib)
{
    double R, r, cx, cy;
    GetWheelCircles(dib, &R, &r, &cx, &cy);
    // Dividing by the square root of 2 turns the distance to a corner into half a side. An inner
    // radius of 60 gives about 41.15, with the corners 58.2 from the centre.
    return r * 0.97 / 1.4142135623730951;
}

void GetWheelSquare(const DIB* dib, DIBRect* rect)
{
    if (dib->biBitCount != 24)
        return;
    const double e = SquareHalfSide(dib);
    rect->left = int32_t(dib->biWidth / 2.0 - e);
    rect->top = int32_t(dib->biHeight / 2.0 - e);
    // The size is cut to whole pixels separately from the corner. At 200 x 160 the square has left
    // 58, top 38 and a side of 82, so right is 140 and bottom 120.
    rect->right = rect->left + int32_t(2 * e);
    rect->bottom = rect->top + int32_t(2 * e);
}

void DrawHueRing(DIB* dib)
{
    if (!dib || dib->biBitCount != 24)
        return;
    double R, r, cx, cy;
    GetWheelCircles(dib, &R, &r, &cx, &cy);
    uint8_t* bits = GetDIBBits(dib);
    const size_t stride = size_t(GetDIBStride(dib));
    for (int y = 0; y < dib->biHeight; y++) {
        uint8_t* row = bits + size_t(y) * stride;
        for (int x = 0; x < dib->biWidth; x++) {
            const double dx = x - cx, dy = y - cy, q = dx * dx + dy * dy;
            // Pixels off the ring are not written and keep what the picture held.
            if (q <= r * r || q >= R * R)
                continue;
            const double dist = std::sqrt(q);
            // A three-pixel fade to black at both edges.
            const double b = R - dist < 3 ? (R - dist) / 3 : dist - r < 3 ? (dist - r) / 3 : 1;
            // The clamp guards acos against a quotient that rounding has pushed past 1. acos
            // covers just half a turn, so rows below the centre, where dy is negative, take the
            // mirrored angle.
            double hue = std::acos(std::clamp(dx / dist, -1.0, 1.0));
            if (dy < 0)
                hue = 2 * kPi - hue;
            double cr, cg, cb;
            // The edge fade goes in as the value, which darkens the pixel without changing its
            // hue.
            HsvToRgb(hue, 1, b, &cr, &cg, &cb);
            SetRowPixel24(x, row, uint8_t(cr * 255), uint8_t(cg * 255), uint8_t(cb * 255));
        }
    }
}

void DrawSatValSquare(DIB* dib, double hue)
{
    if (!dib || dib->biBitCount != 24)
        return;
    DIBRect sq;
    GetWheelSquare(dib, &sq);
    // The uncut side length: the last row and column stay just short of 1, so the sums below do
    // not run past 255.
    const double side = 2 * SquareHalfSide(dib);
    uint8_t* bits = GetDIBBits(dib);
    const size_t stride = size_t(GetDIBStride(dib));
    for (int y = std::max(sq.top, 0); y < std::min(sq.bottom, dib->biHeight); y++) {
        // Value 0 lies in the first row, the lowest on the screen.
        const double value = (y - sq.top) / side;
        double lr, lg, lb, rr, rg, rb;
        // Left end fully saturated, right end grey. At a fixed hue and value each component is
        // linear in saturation, so equal steps between the two ends give the exact colours without
        // a conversion for each pixel.
        HsvToRgb(hue, 1, value, &lr, &lg, &lb);
        HsvToRgb(hue, 0, value, &rr, &rg, &rb);
        const double sr = (rr - lr) * 255 / side, sg = (rg - lg) * 255 / side,
                     sb = (rb - lb) * 255 / side;
        double cr = lr * 255, cg = lg * 255, cb = lb * 255;
        uint8_t* row = bits + size_t(y) * stride;
        for (int x = sq.left; x < sq.right; x++, cr += sr, cg += sg, cb += sb)
            if (x >= 0 && x < dib->biWidth)
                SetRowPixel24(x, row, uint8_t(cr), uint8_t(cg), uint8_t(cb));
    }
}

DIB* GetHueRingBitmap(int32_t width, int32_t height)
{
    char path[1024];
    std::snprintf(path, sizeof path, "%szelko1.dat", ProgramFolder);
    DIB header;
    // Comparing the header first avoids reading a whole picture that has another size.
    if (ReadBMPInfoHeader(path, &header) && header.biWidth == width &&
        header.biHeight == height && header.biBitCount == 24) {
        DIB* cached = ReadBMPFile(path);
        // The header may be sound while the file is not: the whole picture
        // must match before it is used.
        if (cached && cached->biWidth == width && cached->biHeight == height &&
            cached->biBitCount == 24)
            return cached;
        std::free(cached);
    }
    DIB* dib = CreateDIB(width, height, 24);
    if (!dib)
        return nullptr;
    // The ring is saved before CreateColorWheel draws a square into the picture, so the cached
    // file does not depend on any hue.
    DrawHueRing(dib);
    // Without a program folder the name would land in the working folder,
    // which is the user's: the ring is then drawn each time instead.
    if (ProgramFolder[0])
        WriteBMPFile(dib, path);
    return dib;
}

// ----- The wheel window -----------------------------------------------------

static ColorWheel* WheelOf(HWND hwnd)
{
    // Null before CreateColorWheel has stored the record and again after WM_DESTROY; the callers
    // use this to tell a live wheel.
    return hwnd ? reinterpret_cast<ColorWheel*>(GetWindowLongPtr(hwnd, 0)) : nullptr;
}

static void GetHueMarkerEnds(const ColorWheel* w, POINT* a, POINT* b)
{
    double R, r, cx, cy;
    GetWheelCircles(w->ring, &R, &r, &cx, &cy);
    // The marker starts at the inner circle and covers 35 per cent of the ring's width: from
    // radius 60 to 67 when the outer radius is 80.
    const double m = r + (R - r) * 0.35;
    // Window y grows downwards, so the sine is subtracted to make hue run counterclockwise.
    const double c = std::cos(w->hue), s = std::sin(w->hue);
    *a = POINT{LONG(cx + r * c), LONG(cy - r * s)};
    *b = POINT{LONG(cx + m * c), LONG(cy - m * s)};
}

static POINT SquareMarkerCentre(const ColorWheel* w)
{
    DIBRect sq;
    GetWheelSquare(w->ring, &sq);
    // Saturation is 1 at the left edge and 0 at the right, value 1 at the top and 0 at the bottom.
    // With left 58 and right 140, a saturation of 0.25 lands at 119.5, cut to 119.
    return POINT{LONG((sq.left - sq.right) * w->saturation + sq.right),
                 LONG((sq.top - sq.bottom) * w->value + sq.bottom)};
}

static void DrawHueMarker(const ColorWheel* w, HDC hdc)
{
    POINT a, b;
    GetHueMarkerEnds(w, &a, &b);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(hdc, pen);
    MoveToEx(hdc, a.x, a.y, nullptr);
    LineTo(hdc, b.x, b.y);
    SelectObject(hdc, old);
    // The pen may be deleted only after the old one has been selected back.
    DeleteObject(pen);
}

static void DrawSquareMarker(const ColorWheel* w, HDC hdc)
{
    const POINT p = SquareMarkerCentre(w);
    // The empty brush keeps the colour under the marker visible, and a black circle inside a white
    // one stands out on dark and light colours alike.
    HGDIOBJ old_brush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    HGDIOBJ old_pen = SelectObject(hdc, GetStockObject(BLACK_PEN));
    Ellipse(hdc, p.x - 4, p.y - 4, p.x + 5, p.y + 5);
    SelectObject(hdc, GetStockObject(WHITE_PEN));
    Ellipse(hdc, p.x - 5, p.y - 5, p.x + 6, p.y + 6);
    SelectObject(hdc, old_pen);
    SelectObject(hdc, old_brush);
}

static void ShowHueMarker(ColorWheel* w)
{
    HDC hdc = GetDC(w->window);
    DrawHueMarker(w, hdc);
    ReleaseDC(w->window, hdc);
}

static void ShowSquareMarker(ColorWheel* w)
{
    HDC hdc = GetDC(w->window);
    DrawSquareMarker(w, hdc);
    ReleaseDC(w->window, hdc);
}

// Repaints a box without the marker in it.
static void RepaintWithout(ColorWheel* w, int32_t* flag, const RECT& box)
{
    *flag = 1;
    InvalidateRect(w->window, &box, FALSE);
    // Forces the paint while the flag is still up; left to the message queue, it would run after
    // the flag is cleared and draw the marker again.
    UpdateWindow(w->window);
    *flag = 0;
}

// Works out the box from the current hue, so it has to run before the hue changes, or the old
// marker stays on the screen.
static void HideHueMarker(ColorWheel* w)
{
    POINT a, b;
    GetHueMarkerEnds(w, &a, &b);
    const RECT box = {std::min(a.x, b.x) - 4, std::min(a.y, b.y) - 4, std::max(a.x, b.x) + 5,
                      std::max(a.y, b.y) + 5};
    RepaintWithout(w, &w->hue_hidden, box);
}

static void HideSquareMarker(ColorWheel* w)
{
    const POINT p = SquareMarkerCentre(w);
    // The outer circle reaches 5 pixels from the centre; the box goes one further.
    RepaintWithout(w, &w->square_hidden, RECT{p.x - 6, p.y - 6, p.x + 7, p.y + 7});
}

// Redraws the square of the current hue, dithers it for 8-bit screens and
// repaints it.
static void RedrawSquare(ColorWheel* w)
{
    DrawSatValSquare(w->ring, w->hue);
    DIBRect sq;
    GetWheelSquare(w->ring, &sq);
    if (w->dithered) {
        // The rectangle's right and bottom lie outside the square, so the last column and row
        // inside it are passed here.
        const DIBRect inside = {sq.left, sq.top, sq.right - 1, sq.bottom - 1};
        OrderedDitherDIBRect(w->ring, w->ring_rows, w->dithered, w->dither_rows, &inside);
    }
    // Stored rows count from the bottom; the window's from the top.
    const int h = w->ring->biHeight;
    // In a picture 160 high, stored rows 38 to 120 become window rows 40 to 122.
    const RECT box = {sq.left, h - sq.bottom, sq.right, h - sq.top};
    InvalidateRect(w->window, &box, FALSE);
    UpdateWindow(w->window);
}

static void Notify(ColorWheel* w)
{
    if (w->notify)
        w->notify(w->hue, w->saturation, w->value);
}

// 1 in the square (or near its marker), 2 on the ring, else 0.
static int HitTestWheel(const ColorWheel* w, int x, int y)
{
    DIBRect sq;
    GetWheelSquare(w->ring, &sq);
    if (x > sq.left && x < sq.right && y > sq.top && y < sq.bottom)
        return 1;
    const POINT p = SquareMarkerCentre(w);
    // At full or zero saturation or value the marker sticks out of the square; within 7 pixels of
    // its centre it can still be grabbed.
    if (std::abs(x - p.x) < 8 && std::abs(y - p.y) < 8)
        return 1;
    double R, r, cx, cy;
    GetWheelCircles(w->ring, &R, &r, &cx, &cy);
    const double d = std::hypot(x - cx, y - cy);
    return d > r && d < R ? 2 : 0;
}

static double HueFromPoint(const ColorWheel* w, int x, int y)
{
    double R, r, cx, cy;
    GetWheelCircles(w->ring, &R, &r, &cx, &cy);
    const double dx = x - cx, dy = y - cy, len = std::hypot(dx, dy);
    // The centre has no direction; hue 0 avoids dividing by zero.
    if (len == 0)
        return 0;
    double h = std::acos(std::clamp(dx / len, -1.0, 1.0));
    if (dy > 0)  // below the centre on the screen
        h = 2 * kPi - h;
    return h;
}

static void SetHueFromPoint(ColorWheel* w, int x, int y)
{
    HideHueMarker(w);
    w->hue = HueFromPoint(w, x, y);
    ShowHueMarker(w);
    // Needs the new hue. Its repaint also puts the square marker back, since that one is not
    // hidden here.
    RedrawSquare(w);
    Notify(w);
}

static void SetSatValFromPoint(ColorWheel* w, int x, int y)
{
    HideSquareMarker(w);
    DIBRect sq;
    GetWheelSquare(w->ring, &sq);
    // A drag that leaves the square holds at the nearest edge, which keeps saturation and value
    // within 0..1.
    x = std::clamp(x, int(sq.left), int(sq.right));
    y = std::clamp(y, int(sq.top), int(sq.bottom));
    // The inverse of SquareMarkerCentre: with left 58 and right 140, x = 99 gives 1 - 41/82 = 0.5.
    w->saturation = 1 - double(x - sq.left) / (sq.right - sq.left);
    w->value = 1 - double(y - sq.top) / (sq.bottom - sq.top);
    ShowSquareMarker(w);
    Notify(w);
}

static void ApplyWheelPoint(ColorWheel* w, int part, int x, int y)
{
    if (part == 1)
        SetSatValFromPoint(w, x, y);
    else
        SetHueFromPoint(w, x, y);
}

static void TrackWheelMouse(ColorWheel* w, int x, int y)
{
    // Decided once at the press, so a drag begun on the ring keeps changing the hue even when it
    // crosses the square.
    const int part = HitTestWheel(w, x, y);
    if (part == 0)
        return;
    // A hue picked for a grey or black colour must show in the square.
    if (part == 2 && (w->saturation < 0.01 || w->value < 0.01)) {
        // Wiped before the values change, since its place is worked out from them.
        HideSquareMarker(w);
        w->saturation = w->value = 1;
        ShowSquareMarker(w);
    }
    ApplyWheelPoint(w, part, x, y);
    HWND hwnd = w->window;
    // With the capture, moves outside the window still arrive here, so the drag can go on beyond
    // its edge.
    SetCapture(hwnd);
    MSG msg;
    // Runs its own message loop until the button is released; WM_QUIT or an error ends it as well.
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_LBUTTONUP)
            break;
        if (msg.message == WM_MOUSEMOVE) {
            // Moves meant for another window are dropped, not dispatched.
            if (msg.hwnd == hwnd && WheelOf(hwnd))
                ApplyWheelPoint(w, part, GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        // A dispatched message may have destroyed the window, and WM_DESTROY frees w; from then on
        // w must not be touched.
        if (!WheelOf(hwnd))  // the wheel went with its dialog
            break;
    }
    ReleaseCapture();
}

HWND CreateColorWheel(HWND parent, int left, int top, int right, int bottom, WheelNotify notify,
                      double red, double green, double blue)
{
    const int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0)
        return nullptr;
    // Zeroed memory makes each pointer null, so the failure path below can free them all whatever
    // stage was reached.
    auto* w = static_cast<ColorWheel*>(std::calloc(1, sizeof(ColorWheel)));
    if (!w)
        return nullptr;
    RgbToHsv(red, green, blue, &w->hue, &w->saturation, &w->value);
    w->notify = notify;
    w->ring = GetHueRingBitmap(width, height);
    w->ring_rows = w->ring ? CreateDIBRowTable(w->ring) : nullptr;
    bool ok = w->ring_rows != nullptr;
    if (ok) {
        DrawSatValSquare(w->ring, w->hue);
        if (DisplayBitDepth == 8) {
            w->dithered = CreateDIB(width, height, 8);
            w->dither_rows = w->dithered ? CreateDIBRowTable(w->dithered) : nullptr;
            ok = w->dither_rows != nullptr;
            if (ok) {
                SetDIBSystemColors(w->dithered);
                SetDIBPickerColors(w->dithered);
                // Dithers ring and square together, so the square must have been drawn before
                // this.
                OrderedDitherDIB(w->ring, w->ring_rows, w->dithered, w->dither_rows);
            }
        }
    }
    char class_name[64];
    std::snprintf(class_name, sizeof class_name, "Zelko Color %d Class", int(intptr_t(AppInstance)));
    if (ok)
        w->window = CreateWindowEx(0, class_name, "",
                                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER, left, top,
                                   width, height, parent, nullptr, AppInstance, nullptr);
    // Also taken when a picture or row table could not be made, because the window handle is then
    // still null.
    if (!w->window) {
        std::free(w->ring_rows);
        std::free(w->ring);
        std::free(w->dither_rows);
        std::free(w->dithered);
        std::free(w);
        return nullptr;
    }
    // Stored after creation, so messages sent during it find no record and get default handling. A
    // creation that fails thus frees the record just once, above.
    SetWindowLongPtr(w->window, 0, LONG_PTR(w));
    return w->window;
}

void SetWheelColor(HWND wheel, double hue, double saturation, double value)
{
    ColorWheel* w = WheelOf(wheel);
    if (!w)
        return;
    // With both flags up, wiping the hue marker does not bring back the square marker where their
    // boxes overlap.
    w->hue_hidden = w->square_hidden = 1;
    HideHueMarker(w);
    HideSquareMarker(w);
    w->hue_hidden = w->square_hidden = 0;
    w->hue = hue;
    w->saturation = saturation;
    w->value = value;
    ShowHueMarker(w);
    RedrawSquare(w);
    // Comes last because the repaint in RedrawSquare is limited to the square, while the marker
    // can reach past its edge.
    ShowSquareMarker(w);
}

int GetWheelColor(HWND wheel, double* hue, double* saturation, double* value)
{
    const ColorWheel* w = WheelOf(wheel);
    // Without a live wheel the outputs stay unset, so callers must check the result.
    if (!w)
        return 0;
    *hue = w->hue;
    *saturation = w->saturation;
    *value = w->value;
    return 1;
}

LRESULT ColorWheelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    ColorWheel* w = WheelOf(hwnd);
    if (!w)
        return DefWindowProc(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        SelectPalette(hdc, PickerPalette, FALSE);
        RealizePalette(hdc);
        // An 8-bit screen shows the dithered copy, drawn through the palette just selected.
        PaintDIBAtOrigin(hdc, w->dithered ? w->dithered : w->ring);
        if (!w->hue_hidden)
            DrawHueMarker(w, hdc);
        if (!w->square_hidden)
            DrawSquareMarker(w, hdc);
        // Takes PickerPalette out of the device context before it is given back.
        SelectPalette(hdc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), TRUE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // Taking the focus from a number field lets UpdateColorFields rewrite all six during the
        // drag, as it skips the focused one.
        SetFocus(hwnd);
        TrackWheelMouse(w, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_DESTROY:
        std::free(w->ring_rows);
        std::free(w->ring);
        std::free(w->dither_rows);
        std::free(w->dithered);
        std::free(w);
        // Makes WheelOf return null from here on, which sends later messages to the default
        // handling and ends a drag still in progress.
        SetWindowLongPtr(hwnd, 0, 0);
        return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}
