// nk.h: the geometry kernel. Construction routines take their out-pointer
// last and return 0 on success and a negative code on failure; errors go to
// the replaceable error hook with the routine's four-digit number.
//
// One header per subsystem folder. Code outside the kernel includes this
// one; code inside includes the narrowest headers it needs.
#pragma once
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/intersect/nk_intersect.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/boolean/nk_boolean.h"
