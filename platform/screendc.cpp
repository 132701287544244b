// screendc.cpp: the pixels of the screen device context (GetDC(NULL)). The
// screen has no picture of its own: for one drawing call it is composed
// from the pictures of the visible top-level windows, and what the call
// changed goes back into the picture of the window on top at each pixel,
// which a real display then shows. Pixels of the bare desktop are read as
// the desktop colour and keep nothing drawn on them.
#include "platform/gdi_private.h"
#include "platform/surface.h"
#include "platform/winpriv.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const uint32_t desktop_color = 0x00008080u;

// One open screen canvas: the composed pixels and, for each, the index in
// `windows` of the window on top there (-1: the desktop).
struct ScreenPicture {
    std::vector<uint32_t> pixels;
    std::vector<int> owner;
    std::vector<HWND> windows;
};

// Open canvases; a call that reads and writes the screen opens two.
std::vector<std::unique_ptr<ScreenPicture>> open_pictures;

bool Shown(ZkWindow* w)
{
    return w && (w->style & WS_VISIBLE) && w->surface.pixels;
}

}  // namespace

bool ZkOpenScreenCanvas(ZkCanvas* cv)
{
    int sw = ZkScreenWidth(), sh = ZkScreenHeight();
    if (sw <= 0 || sh <= 0) return false;
    auto pic = std::make_unique<ScreenPicture>();
    pic->pixels.assign((size_t)sw * (size_t)sh, desktop_color);
    pic->owner.assign((size_t)sw * (size_t)sh, -1);
    ZkMakePendingPaints(nullptr, nullptr);
    const std::vector<HWND>& tops = ZkTopLevelWindows();
    // Bottom to top, so the window on top owns each pixel last.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        ZkWindow* w = ZkWin(*it);
        if (!Shown(w)) continue;
        ZkMakePendingCopies(*it, nullptr);
        int index = (int)pic->windows.size();
        pic->windows.push_back(*it);
        const ZkSurface& s = w->surface;
        int x0 = std::max(0, (int)w->rect.left), x1 = std::min(sw, (int)w->rect.left + s.width);
        int y0 = std::max(0, (int)w->rect.top), y1 = std::min(sh, (int)w->rect.top + s.height);
        for (int y = y0; y < y1; ++y) {
            const uint32_t* src = s.pixels + (size_t)(y - w->rect.top) * s.width - w->rect.left;
            size_t row = (size_t)y * sw;
            for (int x = x0; x < x1; ++x) {
                pic->pixels[row + x] = src[x];
                pic->owner[row + x] = index;
            }
        }
    }
    cv->width = sw;
    cv->height = sh;
    cv->bpp = 32;
    cv->row0 = (uint8_t*)pic->pixels.data();
    cv->step = (ptrdiff_t)sw * 4;
    cv->clip = RECT{0, 0, sw, sh};
    open_pictures.push_back(std::move(pic));
    return true;
}

void ZkCloseScreenCanvas(ZkCanvas* cv)
{
    auto it = std::find_if(open_pictures.begin(), open_pictures.end(),
                           [cv](const std::unique_ptr<ScreenPicture>& p) {
                               return (uint8_t*)p->pixels.data() == cv->row0;
                           });
    if (it == open_pictures.end()) return;
    std::unique_ptr<ScreenPicture> pic = std::move(*it);
    open_pictures.erase(it);
    RECT d = cv->dirty;
    d.left = std::max(d.left, (LONG)0);
    d.top = std::max(d.top, (LONG)0);
    d.right = std::min(d.right, (LONG)cv->width);
    d.bottom = std::min(d.bottom, (LONG)cv->height);
    if (d.right <= d.left || d.bottom <= d.top) return;
    // Each window's changed part, in its own picture's pixels.
    std::vector<RECT> changed(pic->windows.size(), RECT{0, 0, 0, 0});
    for (int y = d.top; y < d.bottom; ++y)
        for (int x = d.left; x < d.right; ++x) {
            size_t i = (size_t)y * cv->width + x;
            int k = pic->owner[i];
            if (k < 0) continue;
            ZkWindow* w = ZkWin(pic->windows[k]);
            // A window the call itself destroyed or hid keeps nothing.
            if (!Shown(w)) continue;
            int px = x - w->rect.left, py = y - w->rect.top;
            if (px < 0 || py < 0 || px >= w->surface.width || py >= w->surface.height) continue;
            w->surface.pixels[(size_t)py * w->surface.width + px] = pic->pixels[i];
            RECT& c = changed[k];
            if (c.right <= c.left) c = RECT{px, py, px + 1, py + 1};
            else c = RECT{std::min(c.left, (LONG)px), std::min(c.top, (LONG)py),
                          std::max(c.right, (LONG)px + 1), std::max(c.bottom, (LONG)py + 1)};
        }
    for (size_t k = 0; k < changed.size(); ++k)
        if (changed[k].right > changed[k].left) ZkSurfaceChanged(pic->windows[k], &changed[k]);
}
