// Viewports as a person stacks, maximises, moves and sizes them, headless:
// what the screen shows in each viewport's window is that viewport's own
// picture, wherever other viewports lie over or under it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/vector.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/win.h"
#include "support/script.h"
#include "support/support.h"

namespace stacked_views_test {

namespace {

// The client pixels of vp (outside `skip`, a screen rectangle) whose colour
// on the screen is not the one its back buffer holds there; -1 without one.
int Off(Viewport* vp, const RECT* skip = nullptr)
{
    const std::vector<uint32_t> want = zktest::BackBufferPicture(vp);
    if (want.empty()) return -1;
    ZkSurface* s = ZkAutoCapture(vp->hwnd, FALSE);
    POINT o = {0, 0};
    ClientToScreen(vp->hwnd, &o);
    int n = 0;
    for (int y = 0; y < vp->height; y++)
        for (int x = 0; x < vp->width; x++) {
            const int sx = o.x + x, sy = o.y + y;
            if (skip && sx >= skip->left && sx < skip->right && sy >= skip->top && sy < skip->bottom) continue;
            n += ZkAutoPixel(s, x, y) != want[(size_t)y * vp->width + x];
        }
    ZkAutoFreeSurface(s);
    return n;
}

int ContainerWidth()
{
    RECT r;
    GetClientRect(ViewportContainer, &r);
    return r.right;
}

bool Snapped(double f)
{
    return std::fabs(f / 0.02 - std::round(f / 0.02)) < 1e-9;
}

// The nearest multiple of 0.02 of a fraction.
double Snap(double f)
{
    return std::floor(f / 0.02 + 0.5) * 0.02;
}

struct Seen {
    std::vector<uint32_t> front_before;
    std::string failures;
    void Check(bool ok, const std::string& what)
    {
        if (!ok) failures += what + "\n";
    }
};

Seen seen;

void Expect(bool ok, const std::string& what) { seen.Check(ok, what); }

Viewport* Named(const char* name) { return zktest::ViewportNamed(name); }

// Double click on Front's caption.
void MaximiseFront(void*)
{
    Viewport* front = Named("Front");
    Expect(front != nullptr, "no Front viewport");
    if (!front) return;
    seen.front_before = zktest::BackBufferPicture(front);
    ZkAutoDoubleClick(front->hwnd, front->width / 2, -10, ZK_LEFT, 0);
}

void LookMaximised(void*)
{
    Viewport* front = Named("Front");
    Viewport* top = Named("Top");
    Viewport* persp = Named("Perspective");
    if (!front || !top || !persp) return Expect(false, "a viewport of the layout is missing");
    Expect(MaximizedViewport == front, "Front is not maximised");
    Expect(!IsWindowVisible(top->hwnd) && !IsWindowVisible(persp->hwnd), "Top or Perspective still shown");
    Expect(top->disabled == 1 && persp->disabled == 1, "Top or Perspective not disabled");
    const LONG style = GetWindowLong(front->hwnd, GWL_STYLE);
    Expect((style & WS_CAPTION) != WS_CAPTION && (style & WS_BORDER), "the maximised Front has a caption");
    // Front's client area is the container's but for its thin border.
    RECT c;
    GetClientRect(ViewportContainer, &c);
    Expect(front->width == c.right && front->height == c.bottom - 2,
           "Front's client area is " + std::to_string(front->width) + " x " + std::to_string(front->height));
    Expect(Off(front) == 0, "the container shows " + std::to_string(Off(front)) + " pixels not Front's");
    // Its window covers the container, and no other window there shows.
    RECT fr, cs = c;
    GetWindowRect(front->hwnd, &fr);
    MapWindowPoints(ViewportContainer, nullptr, (POINT*)&cs, 2);
    Expect(fr.left <= cs.left && fr.top <= cs.top && fr.right >= cs.right && fr.bottom >= cs.bottom,
           "Front does not cover the container");
    int shown = 0;
    for (HWND h = GetWindow(ViewportContainer, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        shown += IsWindowVisible(h) && h != front->hwnd;
    Expect(shown == 0, std::to_string(shown) + " other windows shown in the container");
    // The new line is in Front's picture.
    Expect(zktest::BackBufferPicture(front) != seen.front_before, "Front's picture did not change");
}

void Restore(void*) { PostMessage(MainWindow, WM_COMMAND, 999, 0); }

void LookRestored(void*)
{
    Expect(MaximizedViewport == nullptr, "still maximised");
    for (const char* name : {"Top", "Front", "Perspective"}) {
        Viewport* vp = Named(name);
        if (!vp) return Expect(false, std::string("no ") + name);
        Expect(IsWindowVisible(vp->hwnd) && !vp->disabled, std::string(name) + " not back");
        Expect(Off(vp) == 0, std::string(name) + " shows " + std::to_string(Off(vp)) + " pixels not its own");
    }
}

Viewport* NewOne() { return Named("Viewport"); }

void ClickNewOne(void*)
{
    Viewport* vp = NewOne();
    if (!vp) return Expect(false, "NewViewport made no viewport");
    ZkAutoClick(vp->hwnd, vp->width / 5, vp->height / 5, ZK_LEFT, 0);
}

RECT WindowRect(Viewport* vp)
{
    RECT r;
    GetWindowRect(vp->hwnd, &r);
    return r;
}

// The new viewport and the Top view under it each show their own pictures.
void LookBoth(const char* when)
{
    Viewport* vp = NewOne();
    Viewport* top = Named("Top");
    if (!vp || !top) return Expect(false, std::string(when) + ": a viewport is missing");
    const RECT over = WindowRect(vp);
    Expect(Off(vp) == 0, std::string(when) + ": the new viewport shows " + std::to_string(Off(vp)) +
                             " pixels not its own");
    Expect(Off(top, &over) == 0, std::string(when) + ": Top shows " + std::to_string(Off(top, &over)) +
                                     " pixels not its own");
}

void LookNewOne(void*)
{
    Viewport* vp = NewOne();
    Viewport* top = Named("Top");
    if (!vp || !top) return Expect(false, "a viewport is missing");
    Expect(ActiveViewport == vp, "the click did not activate the new viewport");
    Expect(std::fabs(vp->Angle2 - M_PI / 2) < 1e-12, "the new viewport is not a Front view");
    // Its picture is not Top's: showing Top's would be seen.
    const std::vector<uint32_t> a = zktest::BackBufferPicture(vp), b = zktest::BackBufferPicture(top);
    int differ = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) differ += a[i] != b[i];
    Expect(differ > 1000, "the new Front view looks like Top");
    LookBoth("over Top");
}

int drag_dx = 0;
RECT before_drag;

void DragCaption(void*)
{
    Viewport* vp = NewOne();
    if (!vp) return;
    before_drag = WindowRect(vp);
    drag_dx = ContainerWidth() / 5;
    ZkAutoDrag(vp->hwnd, vp->width / 2, -10, vp->width / 2 + drag_dx, -10 + 7, ZK_LEFT, 6, 0);
}

void LookMoved(void*)
{
    Viewport* vp = NewOne();
    if (!vp) return;
    const int W = ContainerWidth();
    RECT c;
    GetClientRect(ViewportContainer, &c);
    POINT o = {0, 0};
    ClientToScreen(ViewportContainer, &o);
    const double want_left = Snap(double(before_drag.left - o.x + drag_dx) / W);
    Expect(Snapped(vp->left) && std::fabs(vp->left - want_left) < 1e-9,
           "moved to left " + std::to_string(vp->left) + ", not " + std::to_string(want_left));
    Expect(Snapped(vp->right) && std::fabs(vp->right - vp->left - 0.5) < 0.021,
           "its right side at " + std::to_string(vp->right));
    Expect(vp->top == 0.0, "moved down to " + std::to_string(vp->top));
    const RECT r = WindowRect(vp);
    Expect(r.left - o.x == RoundToInt(vp->left * W) - 1, "its window is not at its snapped place");
    LookBoth("moved");
}

void DragBorder(void*)
{
    Viewport* vp = NewOne();
    if (!vp) return;
    RECT c;
    GetClientRect(vp->hwnd, &c);
    // On the sizing border to the right of the client area.
    ZkAutoDrag(vp->hwnd, c.right + 2, c.bottom / 2, c.right + 2 - ContainerWidth() / 10, c.bottom / 2, ZK_LEFT, 4, 0);
}

double left_before_size = 0;

void NoteLeft(void*)
{
    if (Viewport* vp = NewOne()) left_before_size = vp->left;
}

void LookSized(void*)
{
    Viewport* vp = NewOne();
    if (!vp) return;
    const int W = ContainerWidth();
    POINT o = {0, 0};
    ClientToScreen(ViewportContainer, &o);
    Expect(vp->left == left_before_size, "sizing moved the left side");
    Expect(Snapped(vp->right) && vp->right < left_before_size + 0.5 - 0.05,
           "sized to right " + std::to_string(vp->right));
    const RECT r = WindowRect(vp);
    Expect(r.right - o.x == RoundToInt(vp->right * W), "its right side is not at its snapped place");
    LookBoth("sized");
}

// The container's pixels that no shown viewport covers: how many, and how
// many of them are not the workspace colour.
struct Uncovered {
    int count = 0, wrong = 0;
};

Uncovered LookUncovered()
{
    Uncovered u;
    ZkSurface* s = ZkAutoCapture(ViewportContainer, FALSE);
    for (const auto& [x, y] : zktest::UncoveredContainerPoints()) {
        u.count++;
        u.wrong += ZkAutoPixel(s, x, y) != zktest::WorkspaceColour();
    }
    ZkAutoFreeSurface(s);
    return u;
}

void DragTopAway(void*)
{
    Viewport* top = Named("Top");
    if (!top) return Expect(false, "no Top viewport");
    ZkAutoDrag(top->hwnd, top->width / 2, -10, top->width / 2 + ContainerWidth() / 5, -10, ZK_LEFT, 6, 0);
}

void LookWhereTopWas(void*)
{
    const Uncovered u = LookUncovered();
    Expect(u.count > 1000, "moving Top uncovered only " + std::to_string(u.count) + " pixels");
    Expect(u.wrong == 0, std::to_string(u.wrong) + " of " + std::to_string(u.count) +
                             " uncovered pixels are not the workspace colour");
}

}  // namespace

// What a viewport moved away uncovers in the container shows the workspace
// colour.
TEST(StackedViews, UncoveredContainerShowsTheWorkspaceColour)
{
    seen = Seen{};
    const std::string out = zktest::PlayScript({zktest::In(DragTopAway), zktest::In(LookWhereTopWas)});
    EXPECT_EQ(seen.failures, "") << out;
}

// Maximised by a double click on its caption, Front alone fills the
// container, without caption, and a new object shows in it; restored, all
// three views show their pictures. A new viewport over Top shows its own
// view; moved by its caption and sized by its border it takes snapped
// places, and both it and Top show their own pictures.
TEST(StackedViews, MaximisedNewMovedAndSizedViewportsShowTheirPictures)
{
    using zktest::In;
    using zktest::T;
    seen = Seen{};
    const std::string out = zktest::PlayScript({
        T("Sphere"), T("0,0,0"), T("3"),
        In(MaximiseFront), T("Line 0,0,0 5,5,5"), In(LookMaximised),
        In(Restore), In(LookRestored),
        T("NewViewport"), In(ClickNewOne), T("Front"), T("zea"), In(LookNewOne),
        In(DragCaption), In(LookMoved),
        In(NoteLeft), In(DragBorder), In(LookSized),
        zktest::Answer("No"),
    });
    EXPECT_EQ(seen.failures, "") << out;
}

}  // namespace stacked_views_test
