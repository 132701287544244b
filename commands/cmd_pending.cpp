// cmd_pending.cpp: the bodies of the command table's unbuilt handlers.
#include "commands/cmd_pending.h"

#include "app/app.h"

#define PENDING_COMMAND(handler, name) \
    int handler(void)                  \
    {                                  \
        ZK_PENDING(name);              \
        return 0;                      \
    }
#include "commands/cmd_pending.def"
#undef PENDING_COMMAND
