// nk_intersect.h: the kernel's surface intersection: derivative composition,
// trimmed-edge evaluation, surface-point iterations, the span-pair work
// records, sub-patch and patch trees, the surface-surface intersection
// entry, curve span against patch, callback cubics and blend pieces.
#pragma once
#include "kernel/intersect/nk_span_patch.h"
#include "kernel/intersect/nk_xss_work.h"
#include "kernel/intersect/nk_xss_stages.h"
#include "kernel/intersect/nk_isect_crv.h"
#include "kernel/intersect/nk_pcrv.h"
#include "kernel/intersect/nk_zero_curves.h"
#include "kernel/intersect/nk_srf_grid.h"
