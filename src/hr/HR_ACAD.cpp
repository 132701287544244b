// HR_ACAD.cpp: what the drawing import needs of AutoCAD's semantics: the
// 256-colour index palette and the nearest index of a colour, the
// arbitrary-axis rule that gives an extrusion direction its object
// coordinate system, and the placement transform of a block insertion.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/hr/hr_acad.h"
#include "src/hr/hr_local.h"

// Builds the 256-entry colour table at compile time and answers two lookups from it, the nearest
// index for a colour and the colour for an index. The rest fills row-major 4x4 transforms whose
// axes stand in columns 0 to 2 and whose translation stands in elements 3, 7 and 11.
// HR_GetAutoCADOCSXform normalises its direction and takes the two missing axes from
// HR_GetAutoCADArbitraryAxes, while HR_GetAutoCADInsertXform combines scale, rotation and offset
// and knows nothing of an extrusion direction. No state is kept between calls.
static const char* const hr_source = "HR_ACAD";

// Indexes 10 .. 249 are 24 hues of 10 entries: five shades, each full and
// pastel. A hue gives each channel a level 0 .. 4, a shade row turns the
// level into a byte.
static constexpr unsigned char full_rows[5][5] = {{0, 63, 127, 191, 255},
                                              {0, 55, 110, 165, 221},
                                              {0, 46, 92, 138, 184},
                                              {0, 37, 74, 112, 149},
                                              {0, 28, 57, 86, 114}};
static constexpr unsigned char pastel_rows[5][5] = {{127, 159, 191, 223, 255},
                                                {110, 138, 165, 193, 221},
                                                {92, 115, 138, 161, 184},
                                                {74, 93, 112, 131, 149},
                                                {57, 71, 86, 100, 114}};

struct Palette {
    unsigned char rgb[256][3];
};

static constexpr Palette BuildPalette()
{
    Palette p = {};
    const unsigned char first[10][3] = {{0, 0, 0},     {255, 0, 0},     {255, 255, 0},
                                        {0, 255, 0},   {0, 255, 255},   {0, 0, 255},
                                        {255, 0, 255}, {255, 255, 255}, {128, 128, 128},
                                        {220, 220, 220}};
    for (int i = 0; i < 10; i++)
        for (int c = 0; c < 3; c++) p.rgb[i][c] = first[i][c];
    for (int i = 10; i < 250; i++) {
        // Index 35 gives k = 25, so hue h = 2, shade s = 2 and, k being odd, the pastel row. Then
        // q = 0 and t = 2 select levels {4, 2, 0}, which that row turns into (184, 138, 92).
        int k = i - 10, h = k / 10, s = (k % 10) / 2;
        int q = h / 4, t = h % 4;
        const int levels[6][3] = {{4, t, 0}, {4 - t, 4, 0}, {0, 4, t},
                                  {0, 4 - t, 4}, {t, 0, 4}, {4, 0, 4 - t}};
        const unsigned char* row = (k % 2) ? pastel_rows[s] : full_rows[s];
        for (int c = 0; c < 3; c++) p.rgb[i][c] = row[levels[q][c]];
    }
    const unsigned char greys[6] = {84, 118, 152, 186, 220, 255};
    for (int i = 250; i < 256; i++)
        for (int c = 0; c < 3; c++) p.rgb[i][c] = greys[i - 250];
    return p;
}

static constexpr Palette palette = BuildPalette();

const unsigned char (&HR_AutoCADPalette)[256][3] = palette.rgb;

// Searches the whole table by squared RGB distance after clamping the input to bytes. Colours that
// occur twice resolve to the lower index: pure red gives 1 rather than 10, and white gives 7
// rather than 255.
int HR_GetAutoCADColorIndex(int red, int green, int blue, int* AutoCADcolor)
{
    HR_ILLEGAL_IF(!AutoCADcolor);
    const int rgb[3] = {std::clamp(red, 0, 255), std::clamp(green, 0, 255),
                        std::clamp(blue, 0, 255)};
    int best = 0;
    long best_d2 = -1;
    for (int i = 0; i < 256; i++) {
        long d2 = 0;
        for (int c = 0; c < 3; c++) {
            long d = rgb[c] - palette.rgb[i][c];
            d2 += d * d;
        }
        // Strictly nearer only: ties keep the lower index.
        if (best_d2 < 0 || d2 < best_d2) {
            best = i;
            best_d2 = d2;
        }
    }
    *AutoCADcolor = best;
    return HR_SUCCESS;
}

// An index outside 0 .. 255 yields white instead of an error, and a null output pointer is
// skipped.
void HR_GetAutoCADColorRGB(int index, int* red, int* green, int* blue)
{
    static const unsigned char white[3] = {255, 255, 255};
    const unsigned char* rgb = (index < 0 || index > 255) ? white : palette.rgb[index];
    if (red) *red = rgb[0];
    if (green) *green = rgb[1];
    if (blue) *blue = rgb[2];
}

// N should have unit length, because the 1/64 bound is compared with its raw components. Ax must
// not share storage with N when Ay is wanted too, since N is read again after Ax has been written.
void HR_GetAutoCADArbitraryAxes(const double N[3], double Ax[3], double Ay[3])
{
    const double bound = 1.0 / 64.0;
    double x[3];
    // Near the world z axis the x axis comes from world Y x N, elsewhere
    // from world Z x N.
    if (std::fabs(N[0]) < bound && std::fabs(N[1]) < bound) {
        x[0] = N[2];
        x[1] = 0.0;
        x[2] = -N[0];
    } else {
        x[0] = -N[1];
        x[1] = N[0];
        x[2] = 0.0;
    }
    HR_UnitVector(3, x, x);
    if (Ax) std::memcpy(Ax, x, sizeof x);
    if (Ay) {
        double y[3] = {N[1] * x[2] - N[2] * x[1], N[2] * x[0] - N[0] * x[2],
                       N[0] * x[1] - N[1] * x[0]};
        HR_UnitVector(3, y, y);
        std::memcpy(Ay, y, sizeof y);
    }
}

void HR_GetAutoCADOCSXform(const double N[3], HR_Xform xform)
{
    // Set first so that both early returns, for a direction without length and for one along +z,
    // leave a valid identity.
    HR_SetIdentityXform(xform);
    double n[3] = {N[0], N[1], N[2]};
    double length = HR_LengthVector(3, n);
    if (length <= 1e-10)
        return;
    if (std::fabs(length - 1.0) > HR_SQRT_EPSILON) {
        double s = 1.0 / length;
        for (double& c : n) c *= s;
    }
    // A direction along -z must go on: (0, 0, -1) gives x axis (-1, 0, 0) and y axis (0, 1, 0),
    // not the identity.
    if (std::fabs(n[0]) <= 1e-10 && std::fabs(n[1]) <= 1e-10 && n[2] > 0.0)
        return;
    double ax[3], ay[3];
    HR_GetAutoCADArbitraryAxes(n, ax, ay);
    for (int r = 0; r < 3; r++) {
        xform[4 * r + 0] = ax[r];
        xform[4 * r + 1] = ay[r];
        xform[4 * r + 2] = n[r];
    }
}

// Scale acts first, then the rotation about z in radians, then the offset. With scale 2, a quarter
// turn and point (10, 0, 0), the block point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and finally
// (10, 2, 0). A null scale or point leaves that step out.
void HR_GetAutoCADInsertXform(const double point[3], const double scale[3], double angle,
                              HR_Xform xform)
{
    HR_SetIdentityXform(xform);
    if (scale) {
        xform[0] = scale[0];
        xform[5] = scale[1];
        xform[10] = scale[2];
    }
    if (angle != 0.0) {
        HR_Xform r;
        HR_SetIdentityXform(r);
        double c = std::cos(angle), s = std::sin(angle);
        r[0] = c;
        r[1] = -s;
        r[4] = s;
        r[5] = c;
        HR_MultiplyXform(r, xform, xform);
    }
    if (point) {
        HR_Xform t;
        HR_SetIdentityXform(t);
        t[3] = point[0];
        t[7] = point[1];
        t[11] = point[2];
        HR_MultiplyXform(t, xform, xform);
    }
}
