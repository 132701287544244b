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

// ---- branches at two meeting poles -------------------------------------------------

NK_XSS_SEG* nk_xss_pole2_segs(NK_SURFACE* srfA, int sideA, NK_SURFACE* srfB, int sideB, int* err)
{
    (void)srfA, (void)sideA, (void)srfB, (void)sideB;
    if (err)
        *err = 1;
    ZK_PENDING("nk_xss_pole2_segs");
    return nullptr;
}
