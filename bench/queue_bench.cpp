// The message loop's own cost: typed lines through the queue with the
// main loop's 100 ms timer running on virtual time, and posting against
// dispatching.
#include <benchmark/benchmark.h>

#include "platform/automation.h"
#include "platform/win.h"

namespace queue_bench {

static int chars_seen;

static LRESULT CountProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_CHAR) ++chars_seen;
    return DefWindowProc(h, m, wp, lp);
}

static HWND MakeWindow()
{
    ZkAutoReset();
    WNDCLASS wc = {};
    wc.lpfnWndProc = CountProc;
    wc.lpszClassName = "Bench";
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "Bench", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                            nullptr, nullptr, nullptr);
    ZkAutoPump();
    return w;
}

// Lines of a script, each typed when the loop waits, with the timer waking
// the loop ten times between two lines.
static void BM_TypedLines(benchmark::State& state)
{
    MakeWindow();
    SetTimer(nullptr, 0, 100, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) ZkAutoTypeLine("Line 0,0,0 10,0,0");
        MSG m;
        while (ZkAutoPendingSteps() > 0) {
            GetMessage(&m, nullptr, 0, 0);
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        ZkAutoPump();
    }
    benchmark::DoNotOptimize(chars_seen);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TypedLines)->Arg(100)->Arg(1000);

static void BM_PostAndDispatch(benchmark::State& state)
{
    HWND w = MakeWindow();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) PostMessage(w, WM_USER, (WPARAM)i, 0);
        ZkAutoPump();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PostAndDispatch);

}  // namespace queue_bench
