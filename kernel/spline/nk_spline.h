// nk_spline.h: the kernel's spline mathematics: the records, helpers and
// evaluation every kernel routine stands on, and the numeric routines built
// on them.
#pragma once
#include "kernel/spline/nk_spline_core.h"
#include "kernel/spline/nk_spline_num.h"
