// zk_pending.cpp: the layer's commands that are not built yet. Each is
// registered under its name like the others, says that it is not available
// and returns 0.
#include "gi/gi_handlers.h"

#include "src/zk_print.h"

#define GI_PENDING_HANDLER(fn, name) \
    int fn(void)                     \
    {                                \
        ZK_PENDING(name);            \
        return 0;                    \
    }
GI_PENDING_COMMANDS(GI_PENDING_HANDLER)
#undef GI_PENDING_HANDLER
