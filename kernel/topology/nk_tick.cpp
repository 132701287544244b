// nk_tick: progress reports of long kernel computations. One report is open
// at a time, under the owner id of the operation that opened it; polls ask
// the installed callback whether to go on. This program installs none, so
// every poll answers that the computation goes on.
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topo_rec.h"

namespace {
struct TickState {
    NK_TICK_FN callback = nullptr;
    int owner = 0;    // 0 when no report is open
    int total = 0;
    int current = 0;  // set to 0 when a report opens or closes
};
TickState tick;
}  // namespace

NK_TICK_FN nk_tick_callback(NK_TICK_FN fn)
{
    NK_TICK_FN old = tick.callback;
    tick.callback = fn;
    return old;
}

int nk_tick_begin(int owner, int total)
{
    // A report already open is closed silently; its owner's end then does
    // nothing.
    if (!tick.callback || tick.owner) {
        tick.owner = 0;
        return 0;
    }
    if (total < 1 || owner < 1)
        return -1;
    tick.owner = owner;
    tick.total = total;
    tick.current = 0;
    tick.callback(0, total);
    return 0;
}

int nk_tick(int owner)
{
    (void)owner;
    if (!tick.callback)
        return 1;
    return tick.callback(tick.current, tick.total) ? 0 : 1;
}

void nk_tick_end(int owner)
{
    if (owner < 1 || owner != tick.owner)
        return;
    tick.owner = tick.total = tick.current = 0;
    if (tick.callback)
        tick.callback(0, 0);
}
