// nk_api: the shared last step of the construction interface's
// constructors: with the kernel's check flag on, a result that does not
// pass the kernel's check is freed and reported as -99.
#include "kernel/objects/nk_api.h"

#include "kernel/nk.h"

int nk_api_check_out(void** out)
{
    if (!out || !*out || !nk_q_check_on())
        return 0;
    if (nk_check(*out) != 0) {
        nk_free(out);
        *out = nullptr;
        return -99;
    }
    return 0;
}
