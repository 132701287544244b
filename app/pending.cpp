// pending.cpp: the report of routines that are not available yet.
#include "app/app.h"

void ZkReportPending(const char* name)
{
    ConsolePrint("%s is not available yet\n", name);
}
