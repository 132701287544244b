// cmd_pending.h: the handlers of the command table that are not built yet.
// Each reports "<command> is not available yet" and returns 0.
#pragma once

#define PENDING_COMMAND(handler, name) int handler(void);
#include "commands/cmd_pending.def"
#undef PENDING_COMMAND
