// console.cpp: console output.
#include "app/app.h"

#include <cstdarg>

int ConsolePrint(const char* format, ...)
{
    char buf[10000];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    fputs(buf, stdout);
    return 0;
}
