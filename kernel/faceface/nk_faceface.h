// nk_faceface.h: the kernel's face-face intersection support: the foot
// point on a bi-polynomial patch, point arrays of the intersection drivers,
// square matrices for fitting systems, and the closed-form intersections of
// planes, spheres, cylinders and cones.
#pragma once
#include "kernel/faceface/nk_ff_math.h"
#include "kernel/faceface/nk_ff_analytic.h"
#include "kernel/faceface/nk_ff_isect.h"
#include "kernel/faceface/nk_fil_ss.h"
#include "kernel/faceface/nk_tri_front.h"
