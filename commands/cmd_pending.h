// cmd_pending.h: the handlers of the command table that are not built yet.
// Each reports "<command> is not available yet" and returns 0.
#pragma once

#define PENDING_COMMAND(handler, name) int handler(void);
#include "commands/cmd_pending.def"
#undef PENDING_COMMAND

// "Extrude": its menu items queue a word for it ("Curve", "face"), which it
// takes off the buffer before it reports, so that the word does not run as
// a command of its own.
int ExtrudeCommand(void);
