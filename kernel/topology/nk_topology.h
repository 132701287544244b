// nk_topology.h: the kernel's topology and face intersection: curve-curve
// and curve-surface intersection, span-box trees, ray crossings and cuts of
// loops, shell fillets, face slicing, zero sets, splitting and cutting
// faces and shells, the builders and boxes of the topology records.
#pragma once
#include "kernel/topology/nk_xcc_xcs.h"
#include "kernel/topology/nk_topo_rec.h"
#include "kernel/topology/nk_face_split.h"
#include "kernel/topology/nk_sh_isect.h"
#include "kernel/topology/nk_zero_trace.h"
#include "kernel/topology/nk_tri.h"
#include "kernel/topology/nk_fil_sh.h"
