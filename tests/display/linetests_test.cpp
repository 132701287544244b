// The line-drawing timings of keys F3 to F7: the test set is drawn into the
// active viewport's back buffer and the time reported; a set that no
// longer fits the back buffer is refused instead of drawn outside it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app.h"
#include "display/display.h"
#include "platform/win.h"

namespace linetests_test {

namespace {

// Gives each test a real viewport window, sized 120 by 80 inside its own container, with a back
// buffer, and makes it the active one, because the timing routines take no arguments and must find
// their target through ActiveViewport.
struct LineTests : ::testing::Test {
    Viewport* vp = nullptr;
    char name[64];
    void SetUp() override
    {
        // A viewport class of this test's own, given back in TearDown so
        // that other tests register theirs.
        GetViewportClassName(name, sizeof name);
        // A class of this name may still be registered by another test, and RegisterClass fails on
        // a duplicate. If there is none, this call fails harmlessly.
        UnregisterClass(name, AppInstance);
        WNDCLASS wc = {};
        wc.lpfnWndProc = DefWindowProc;
        wc.cbWndExtra = sizeof(void*);
        wc.hInstance = AppInstance;
        wc.lpszClassName = name;
        RegisterClass(&wc);
        WNDCLASS cc = {};
        cc.lpfnWndProc = DefWindowProc;
        cc.hInstance = AppInstance;
        cc.lpszClassName = "Line Test Container";
        RegisterClass(&cc);
        ViewportContainer = CreateWindowEx(0, "Line Test Container", "", WS_POPUP, 0, 0, 300,
                                           200, nullptr, nullptr, AppInstance, nullptr);
        ShowWindow(ViewportContainer, SW_SHOWNORMAL);
        vp = CreateViewport();
        ASSERT_NE(vp, nullptr);
        MoveWindow(vp->hwnd, 0, 0, 120, 80, FALSE);
        ShowWindow(vp->hwnd, SW_SHOWNORMAL);
        // DefWindowProc does not carry the new size into the viewport, so width and height are set
        // by hand, before the buffer is created.
        RECT client;
        GetClientRect(vp->hwnd, &client);
        vp->width = client.right;
        vp->height = client.bottom;
        ASSERT_EQ(CreateBackBuffer(vp), 1);
        ActiveViewport = vp;
    }
    void TearDown() override
    {
        ActiveViewport = nullptr;
        DestroyViewport(vp);
        DestroyWindow(ViewportContainer);
        ViewportContainer = nullptr;
        // Windows refuses to unregister a class while a window of it exists, so both windows are
        // destroyed first.
        UnregisterClass(name, AppInstance);
        UnregisterClass("Line Test Container", AppInstance);
    }
    // Counts bytes of value 0, so it means something only after the buffer has been filled with
    // another value, here 7.
    int CountDrawn()
    {
        int n = 0;
        for (int i = 0; i < vp->imagesize; i++) n += vp->bits[i] == 0;
        return n;
    }
    static std::string Run(void (*test)(void))
    {
        testing::internal::CaptureStdout();
        test();
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(LineTests, DrawIntoTheBackBufferAndReportTheTime)
{
    MakeTestLines();
    const struct { void (*test)(void); const char* report; } cases[] = {
        {TimeNewBresenham, "New Bresenham 40000 lines time = "},
        {TimeOldBresenham, "Old Bresenham 40000 lines time = "},
        {TimeDDALine, "DDALine 40000 lines time = "}};
    for (const auto& c : cases) {
        std::memset(vp->bits, 7, size_t(vp->imagesize));
        std::string out = Run(c.test);
        // rfind from position 0 can match only at the start; the measured time that follows varies
        // and is not compared.
        EXPECT_EQ(out.rfind(c.report, 0), 0u) << out;
        // Counts pixels, not lines: 40000 lines overlap heavily in about 9600 pixels.
        EXPECT_GT(CountDrawn(), 100) << c.report;
    }
    std::string out = Run(TimeGdiLines);
    EXPECT_NE(out.find("GDI to video 40000 lines time = "), std::string::npos) << out;
    EXPECT_NE(out.find("GDI memory bitmap 40000 lines time = "), std::string::npos) << out;
}

TEST_F(LineTests, ASetLargerThanTheBackBufferIsRefused)
{
    MakeTestLines();
    // Shrinks the viewport only after the lines were made for the larger size, so the set no
    // longer fits.
    vp->width = 30;
    vp->height = 20;
    ASSERT_EQ(CreateBackBuffer(vp), 1);
    std::memset(vp->bits, 7, size_t(vp->imagesize));
    EXPECT_EQ(Run(TimeNewBresenham), "The test lines do not fit this viewport: press F3 again.\n");
    EXPECT_EQ(CountDrawn(), 0);

    // Without an active viewport nothing is printed, not even the refusal.
    ActiveViewport = nullptr;
    EXPECT_EQ(Run(TimeDDALine), "");
}

}  // namespace linetests_test
