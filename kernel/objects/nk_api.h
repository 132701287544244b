// nk_api.h: the shared last step of the kernel's constructors. A
// constructor takes its inputs first and the address of the result pointer
// last and hands out its result only after this check.
#pragma once

// The last step of every constructor, given its finished result: with the
// kernel's check flag on, a result that fails nk_check is freed (*out
// cleared) and -99 returned; otherwise 0.
int nk_api_check_out(void** out);
