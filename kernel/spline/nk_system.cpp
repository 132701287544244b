// nk_system: the default of the kernel's error hook. It prints nothing: a
// failure reaches the caller through the routine's result and error word.
#include "kernel/objects/nk_objects.h"

int nk_err_default(int routine, int errnum, int eclass, int severity, int* err)
{
    (void)errnum;
    (void)eclass;
    (void)severity;
    const int code = routine != 0 ? routine : 1;
    if (err)
        *err = code;
    return code;
}
