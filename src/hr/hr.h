// hr.h: the NURBS toolkit, its chief header. Public functions return
// HR_SUCCESS (0) or a negative HR_ code (some return a non-negative count or
// index on success) and report failures through HR_ReportError. Records
// never own their arrays: the caller allocates and frees them.
//
// The declarations live in one header per concept, all included here;
// other folders include this header, the toolkit's sources the ones they use.
#pragma once

#include "src/hr/hr_nurb.h"      // records, return codes, error hooks, knots, vectors
#include "src/hr/hr_eval.h"      // Bezier, curve and surface evaluation, closest points
#include "src/hr/hr_solve.h"     // linear solvers, planes and lines
#include "src/hr/hr_xform.h"     // 4 x 4 transforms
#include "src/hr/hr_interp.h"    // ODEs, arc length, interpolation, lofts
#include "src/hr/hr_fit.h"       // fitting, frames, sweeps, editing, polycurves
#include "src/hr/hr_prim.h"      // circles, conics, primitives and their surfaces
#include "src/hr/hr_chunk.h"     // the chunked geometry file
#include "src/hr/hr_polyline.h"  // polylines and curve flattening
#include "src/hr/hr_mesh.h"      // the surface mesher
#include "src/hr/hr_iges.h"      // IGES reader and writer
#include "src/hr/hr_slc.h"       // SLC slice files
#include "src/hr/hr_acad.h"      // AutoCAD colours and coordinate systems
