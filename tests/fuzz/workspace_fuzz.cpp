// Workspace files: any bytes read as a workspace give whole toolboxes or
// none, each written out again and freed, without reading outside a block.
#include "app/app.h"
#include "platform/automation.h"
#include "platform/win.h"
#include "tests/fuzz/fuzz_support.h"
#include "toolbox/toolbox.h"

#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <string>

static LRESULT FuzzMainProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProc(h, m, w, l);
}

static int tag;

static void SetUpOnce(void)
{
    AppInstance = (HINSTANCE)&tag;
    WNDCLASS wc = {};
    wc.lpfnWndProc = FuzzMainProc;
    wc.hInstance = AppInstance;
    wc.lpszClassName = "WorkspaceFuzzMain";
    RegisterClass(&wc);
    MainWindow = CreateWindowEx(0, "WorkspaceFuzzMain", "Main", WS_POPUP, 0, 0, 1280, 1000,
                                nullptr, nullptr, AppInstance, nullptr);
    // The classes' brushes and bitmaps live for the whole run: the leak
    // check is for what the inputs leave behind.
    __lsan::ScopedDisabler setup_lives_for_the_run;
    InitToolboxes();
}

// Keeps each toolbox in the list for the write, as opening does.
static int Keep(Toolbox* t)
{
    LinkToolboxAtHead(t);
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int ready = (SetUpOnce(), 1);
    (void)ready;
    ZkAutoReset();
    ZkAutoAnswer("messagebox", "");
    std::string path = zkfuzz::WriteScratch("f.WS", data, size);
    ReadWorkspace(path.c_str(), Keep);
    WriteWorkspace((zkfuzz::ScratchDir() + "/out.WS").c_str());
    DestroyAllToolboxes();
    ZkAutoTakeConsoleOutput();
    return 0;
}
