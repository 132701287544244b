// nk_eval_srf_u2: the fixed surface span evaluators of u degree 2.
#include "kernel/spline/nk_eval_srf_fixed.h"

extern const NkSrfFixed nk_srf_fixed_u2[2][3] = NK_SRF_FIXED_TABLE(2);
