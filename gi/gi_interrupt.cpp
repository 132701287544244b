// gi_interrupt.cpp: the kernel's progress callback that stops a long
// operation at Esc. The queue is looked at on the first poll and then at
// most every kPollEvery, so that an operation polling often pays a clock
// read, not a look into the queue, at each poll.
#include "gi/gi_interrupt.h"

#include "app/app.h"
#include "kernel/nk.h"

#include <chrono>

namespace {

typedef std::chrono::steady_clock Clock;
const Clock::duration kPollEvery = std::chrono::milliseconds(40);

struct InterruptState {
    int depth = 0;
    bool pressed = false;
    bool polled = false;
    Clock::time_point last;
    NK_TICK_FN saved = nullptr;
};
InterruptState state;

int Poll(int, int)
{
    if (state.pressed)
        return 1;
    const Clock::time_point now = Clock::now();
    if (state.polled && now - state.last < kPollEvery)
        return 0;
    state.polled = true;
    state.last = now;
    state.pressed = CheckEscapeKey() != 0;
    return state.pressed ? 1 : 0;
}

}  // namespace

void GI_InterruptBegin(void)
{
    if (state.depth++ > 0)
        return;
    state.pressed = state.polled = false;
    state.saved = nk_tick_callback(Poll);
}

bool GI_Interrupted(void)
{
    return state.depth > 0 && state.pressed;
}

bool GI_InterruptEnd(void)
{
    const bool pressed = GI_Interrupted();
    if (state.depth > 0 && --state.depth == 0) {
        nk_tick_callback(state.saved);
        state.saved = nullptr;
        state.pressed = false;
    }
    return pressed;
}
