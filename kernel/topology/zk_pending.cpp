// zk_pending.cpp: placeholders for kernel routines and classes that are not
// built yet. Each reports itself on the console and answers with its failure
// value. Whoever builds the real routine or class removes its entry here.
#include "src/zk_print.h"
#include "kernel/spline/nk_spline_num.h"
#include "kernel/construct/nk_construct.h"
#include "kernel/topology/nk_topology.h"
#include "kernel/faceface/nk_faceface.h"
#include "kernel/objects/nk_o_int.h"
#include "kernel/intersect/nk_intersect.h"

#include <cstdio>

