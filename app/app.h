// app.h: the application core: start-up and the main loop, the command
// registry and buffer, the console, scene headers, undo, layers, settings
// and interactive input. Application functions return 1 (or a pointer) on
// success and 0 (or null) on failure or cancel.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- console output -------------------------------------------------------

// printf-style output appended to the console's last line as program output;
// every message of the program goes through here. Returns 0.
int ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- placeholders for routines that are not built yet ----------------------

// Reports "<name> is not available yet" on the console. A routine that is
// not built yet starts its body with ZK_PENDING("name") and then returns its
// failure value: it never pretends to succeed.
void ZkReportPending(const char* name);
#define ZK_PENDING(name) ZkReportPending(name)
