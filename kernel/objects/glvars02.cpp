// glvars02: the second kernel flag. It is cleared on request and nothing
// else reads it; kept so that callers that clear it link.
#include "kernel/objects/nk_objects.h"

static int flag2 = 1;

void nk_flag2_off() { flag2 = 0; }
