// topclick.cpp: clicks of the scripted tests at world points projected
// into a viewport of the headless program (the Top one unless named).
#include "support.h"

#include "app/app.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/win.h"

#include <cmath>
#include <cstring>

namespace zktest {

// The title must match exactly, and the first match in the list wins; a title longer than 63
// characters is cut by the buffer.
Viewport* ViewportNamed(const char* name)
{
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        char title[64];
        GetWindowText(vp->hwnd, title, sizeof title);
        if (strcmp(title, name) == 0) return vp;
    }
    return nullptr;
}

Viewport* TopViewport()
{
    return ViewportNamed("Top");
}

int ClickInTopViewport(const double* world)
{
    return ClickInViewport("Top", world);
}

int ClickInViewport(const char* name, const double* world)
{
    Viewport* vp = ViewportNamed(name);
    if (!vp) return 0;
    double w[2];
    ProjectWorldPointToWindow(world, w, vp);
    // Adding a half before the cast rounds to the nearest pixel: 12.6 becomes 13.
    const int x = (int)(w[0] + 0.5), y = (int)(w[1] + 0.5);
    // The move is pumped first, so the window has handled it before the press arrives.
    ZkAutoMouseMove(vp->hwnd, x, y, 0);
    ZkAutoPump();
    ZkAutoClick(vp->hwnd, x, y, ZK_LEFT, 0);
    return 1;
}

// A result of 0 can also mean that there is no such viewport or no back buffer yet.
int LitNear(const char* name, const double* world, int color)
{
    Viewport* vp = ViewportNamed(name);
    if (!vp || !vp->rows) return 0;
    double w[2];
    ProjectWorldPointToWindow(world, w, vp);
    // Window rows count down from the top, back-buffer rows up from the
    // bottom.
    const int x = (int)std::lround(w[0]), row = vp->height - 1 - (int)std::lround(w[1]);
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            // With a height of 100, window y 10 is row 89, so rows 88 to 90 are tried; the bounds
            // test comes before the read because a point at the edge has neighbours outside the
            // buffer.
            const int r = row + dy, c = x + dx;
            if (r >= 0 && r < vp->height && c >= 0 && c < vp->width && vp->rows[r][c] == color)
                return 1;
        }
    return 0;
}

std::vector<uint32_t> BackBufferPicture(Viewport* vp)
{
    std::vector<uint32_t> out;
    RGBQUAD table[256] = {};
    // The pixels are palette indices, so without the colour table the result stays empty.
    if (!vp || !vp->rows || !GetDIBColorTable(vp->memdc, 0, 256, table)) return out;
    out.reserve((size_t)vp->width * vp->height);
    for (int y = 0; y < vp->height; y++)
        for (int x = 0; x < vp->width; x++) {
            // Output row 0 reads the last buffer row, which turns the bottom-up buffer top row
            // first.
            const RGBQUAD& c = table[vp->rows[vp->height - 1 - y][x]];
            out.push_back((uint32_t)c.rgbRed << 16 | (uint32_t)c.rgbGreen << 8 | c.rgbBlue);
        }
    return out;
}

std::vector<std::pair<int, int>> UncoveredContainerPoints()
{
    std::vector<std::pair<int, int>> out;
    RECT c;
    if (!GetClientRect(ViewportContainer, &c)) return out;
    for (int y = 0; y < c.bottom; y++)
        for (int x = 0; x < c.right; x++) {
            POINT p = {x, y};
            // GetWindowRect answers in screen coordinates, so the point is converted before
            // comparing.
            ClientToScreen(ViewportContainer, &p);
            bool covered = false;
            for (Viewport* vp = FirstViewport; vp && !covered; vp = vp->next) {
                RECT r;
                GetWindowRect(vp->hwnd, &r);
                // Right and bottom are exclusive: a window from 0 to 100 covers 99 but not 100.
                // Hidden windows cover nothing.
                covered = IsWindowVisible(vp->hwnd) && p.x >= r.left && p.x < r.right && p.y >= r.top &&
                          p.y < r.bottom;
            }
            if (!covered) out.emplace_back(x, y);
        }
    return out;
}

uint32_t WorkspaceColour()
{
    const COLORREF c = GetSysColor(COLOR_APPWORKSPACE);
    // A COLORREF keeps red in its low byte, so red and blue trade places: 0x0000FF becomes
    // 0xFF0000, the order BackBufferPicture uses.
    return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
}

}  // namespace zktest
