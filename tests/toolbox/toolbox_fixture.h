// toolbox_fixture.h: a main window of 1280 x 1000 at the screen's corner
// with a console on top and a viewport container in the rest, the command
// buffers and the toolbox classes and resources, on the headless screen of
// 1280 x 1024 with the automation clock.
#pragma once
#include "app/app.h"
#include "display/display.h"
#include "platform/automation.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/win.h"
#include "toolbox/toolbox.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <string>
#include <vector>

namespace zktest {

inline LRESULT ToolboxTestMainProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProc(h, m, w, l);
}

struct ToolboxFixture : testing::Test {
    static int tag;

    void SetUp() override {
        ZkAutoReset();
        // Steps queued with ZkAutoQueueStep run as soon as a loop waits.
        ZkAutoAdvanceClock(10000);
        AppInstance = (HINSTANCE)&tag;
        FirstToolbox = nullptr;
        NextDockOrder = 0;
        GridSnapOn = 0;
        ConsoleOnTop = 1;
        ASSERT_TRUE(InitCommandBuffers());
        WNDCLASS wc = {};
        wc.lpfnWndProc = ToolboxTestMainProc;
        wc.hInstance = AppInstance;
        wc.lpszClassName = "ToolboxTestMain";
        RegisterClass(&wc);
        MainWindow = CreateWindowEx(0, "ToolboxTestMain", "Main", WS_POPUP, 0, 0, 1280, 1000,
                                    nullptr, nullptr, AppInstance, nullptr);
        ViewportContainer = CreateWindowEx(0, "ToolboxTestMain", "", WS_CHILD | WS_VISIBLE, 0, 0,
                                           10, 10, MainWindow, nullptr, AppInstance, nullptr);
        ASSERT_TRUE(RegisterConsoleClasses(AppInstance));
        TheConsole = CreateConsole(MainWindow, AppInstance);
        ASSERT_TRUE(TheConsole);
        ShowWindow(GetConsolePaneWindow(TheConsole, 1), SW_SHOW);
        ShowWindow(MainWindow, SW_SHOW);
        InitToolboxes();
        LayoutMainWindow();
        ZkAutoPump();
        ZkAutoTakeConsoleOutput();
    }
    void TearDown() override {
        DestroyQuickHelp();
        while (FirstToolbox) {
            Toolbox* t = FirstToolbox;
            if (t->window) DestroyWindow(t->window);
            if (FirstToolbox == t) FreeToolbox(t);
        }
        DestroyWindow(MainWindow);
        DestroyConsole(TheConsole);
        TheConsole = nullptr;
        MainWindow = nullptr;
        ViewportContainer = nullptr;
        CleanupToolboxes();
        UnregisterConsoleClasses(AppInstance);
        FreeCommandBuffers();
        EXPECT_EQ(ZkAutoFailureCount(), 0);
        EXPECT_EQ(ZkAutoPendingSteps(), 0);
    }

    // A 24 x 24 picture of one colour.
    static DIB* Picture(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        DIB* d = CreateDIB(w, h, 24);
        FillDIB24(d, r, g, b);
        return d;
    }
    static void SetText(char** field, const char* text) {
        free(*field);
        *field = strdup(text);
    }
    // A new button with a picture of one colour, a title and a left command.
    static ToolboxButton* AddButton(Toolbox* t, uint8_t r, uint8_t g, uint8_t b,
                                    const char* title = "", const char* left = "") {
        ToolboxButton* btn = CreateButton(t);
        DIB* p = Picture(24, 24, r, g, b);
        SetButtonPicture(btn, p);
        free(p);
        RebuildToolboxBitmap(t);
        SetText(&btn->title, title);
        SetText(&btn->leftCommand, left);
        return btn;
    }
    // A shown toolbox with that name, fitted to its buttons, at (120, 120)
    // when it is the first one made.
    static Toolbox* Named(const char* name) {
        Toolbox* t = CreateToolbox();
        strcpy(t->name, name);
        SetWindowText(t->window, name);
        ShowWindow(t->window, SW_SHOWNOACTIVATE);
        return t;
    }
    static void Show(Toolbox* t) {
        FitToolboxWindow(t);
        InvalidateRect(t->window, nullptr, TRUE);
        ZkAutoPump();
    }
    static uint32_t Pixel(HWND w, int x, int y) {
        ZkSurface* s = ZkAutoCapture(w, FALSE);
        uint32_t v = ZkAutoPixel(s, x, y);
        ZkAutoFreeSurface(s);
        return v;
    }
    static RECT Rect(HWND w) {
        RECT r = {};
        GetWindowRect(w, &r);
        return r;
    }
    // Queues an action run when the program next waits (inside a modal
    // dialog's loop, say), in order with the other steps.
    static void Then(std::function<void()> action) {
        static std::list<std::function<void()>> actions;
        actions.push_back(std::move(action));
        ZkAutoQueueStep([](void* p) { (*(std::function<void()>*)p)(); }, &actions.back());
    }
};
inline int ToolboxFixture::tag;

// "Main" with a red and a blue button; the blue (second) one is edited.
// The bitmap editor's lasting settings start as at program start.
struct PictureFixture : ToolboxFixture {
    Toolbox* main = nullptr;
    ToolboxButton* button = nullptr;
    void SetUp() override {
        ToolboxFixture::SetUp();
        ZoomFactor = 15;
        LeftColor = 15;
        RightColor = 0;
        main = Named("Main");
        AddButton(main, 255, 0, 0, "first");
        button = AddButton(main, 0, 0, 255, "second");
        Show(main);
    }
    // Runs the bitmap editor on the button; the queued steps act in it, and
    // a last one leaves it.
    void OpenEditor() {
        Then([] { EXPECT_TRUE(ZkAutoChooseMenu(EditorDialog, "File/Exit")); });
        DialogBoxParam(AppInstance, "EditBitmap", MainWindow, EditBitmapDlgProc, (LPARAM)button);
        ZkAutoPump();
        EXPECT_EQ(UndoPicture, nullptr);
    }
    // The edited picture's pixel (x, y from the top) as 0xRRGGBB.
    uint32_t At(int x, int y) {
        uint8_t r = 0, g = 0, b = 0;
        GetDIBPixel(main->strip, button->cell * main->buttonWidth + x, main->buttonHeight - 1 - y,
                    &r, &g, &b);
        return (uint32_t)r << 16 | (uint32_t)g << 8 | b;
    }
};

// A path in a folder of this test process, removed when it ends: tests run
// side by side must not share files, nor leave them behind.
inline std::string TempPath(const char* name)
{
    static TempDir dir;
    return dir.path + "/" + name;
}

inline std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

}  // namespace zktest
