// zk_print.h: the two services every layer may use, the toolkit and kernel
// included: printing to the console, and reporting a routine that is not
// built yet. The application defines both; nothing else of it is visible here.
#pragma once

// printf-style output appended to the console's last line as program output;
// every message of the program goes through here. Before the console exists
// the text goes to standard output. Returns 0.
int ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports "<name> is not available yet" on the console. A routine that is
// not built yet starts its body with ZK_PENDING("name") and then returns its
// failure value: it never pretends to succeed.
void ZkReportPending(const char* name);
#define ZK_PENDING(name) ZkReportPending(name)
