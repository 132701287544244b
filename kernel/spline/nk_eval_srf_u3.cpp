// nk_eval_srf_u3: the fixed surface span evaluators of u degree 3.
#include "kernel/spline/nk_eval_srf_fixed.h"

extern const NkSrfFixed nk_srf_fixed_u3[2][3] = NK_SRF_FIXED_TABLE(3);
