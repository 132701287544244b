// gi_handlers.h: the handlers of the layer's commands and the helpers they
// share, by the file that defines them.
#pragma once

// gi_bool.cpp: the boolean commands.
int GI_Cmd_bu(void);  // "bu"
int GI_Cmd_bi(void);  // "bi"
int GI_Cmd_bd(void);  // "bd"
int GI_Cmd_bt(void);  // "bt"

// gi_mass.cpp: the mass-property commands.
int GI_Cmd_volume(void);  // "volume"
int GI_Cmd_area(void);    // "area"
int GI_Cmd_length(void);  // "length"

// gi_proj.cpp: curves projected or pulled onto a face.
int GI_Cmd_proj(void);  // "proj"
int GI_Cmd_pull(void);  // "pull"
struct NK_FACE; struct NK_SPLINE; struct NK_CURVE;
// The smallest and largest D . (C - centre) over the box's eight corners.
void GI_BoxRangeAlong(const double* min, const double* max, const double* centre,
                      const double* D, double* lo, double* hi);
// Projects the spline (taken over, *spline cleared) along D onto the face
// and appends the curves to the array (grown by 100 when full): the
// possibly moved array.
NK_CURVE** GI_ProjectCurveToFace(NK_FACE* face, const double* D, NK_SPLINE** spline, int* count,
                                 int* capacity, NK_CURVE** curves);

// gi_iges.cpp: the IGES import.
int GI_Cmd_readiges(void);  // "readiges"

// gi_slc.cpp: the slice export.
int GI_Cmd_writeslc(void);  // "writeslc"
// gi_measure.cpp: border curves, "measure" and "divide".
int GI_Cmd_cob(void);      // "cob"
int GI_Cmd_measure(void);  // "measure"
int GI_Cmd_divide(void);   // "divide"

// gi_flatsrf.cpp: unrolling a ruled surface.
int GI_Cmd_flatsrf(void);  // "flatsrf"

// gi_contour.cpp: contours, section cuts, reflection and horizon curves.
int GI_Cmd_contour(void);  // "contour"
int GI_Cmd_sect(void);     // "sect"
int GI_Cmd_refl(void);     // "refl"
int GI_Cmd_horizon(void);  // "horizon"

// gi_ssx.cpp: intersection commands.
int GI_Cmd_ssx(void);  // "ssx"
int GI_Cmd_ffx(void);  // "ffx"
int GI_Cmd_int(void);  // "int"

// gi_trim.cpp: cutting commands and the commands without work of their own.
int GI_Cmd_split(void);     // "split"
int GI_Cmd_trim(void);      // "trim"
int GI_Cmd_untrim(void);    // "untrim"
int GI_Cmd_dir(void);       // "dir"
int GI_Cmd_mesh(void);      // "mesh"
int GI_Cmd_unmesh(void);    // "unmesh"
int GI_Cmd_writestl(void);  // "writestl"

// gi_solid.cpp: commands that copy or replace whole objects.
int GI_Cmd_dup(void);     // "dup"
int GI_Cmd_xtra(void);    // "xtra"
int GI_Cmd_cap(void);     // "cap"
int GI_Cmd_flip(void);    // "flip"
int GI_Cmd_scale(void);   // "scale"
int GI_Cmd_join(void);    // "join"
int GI_Cmd_offset(void);  // "offset"

// gi_srfmerge.cpp: merging two faces and extending one.
int GI_Cmd_srfmerge(void);  // "srfmerge"
int GI_Cmd_xtndf(void);     // "xtndf"

// gi_edge.cpp: the edge commands.
int GI_JoinEdges(void);     // "ejoin"
int GI_MergeEdge(void);     // "emerge"
int GI_SplitEdge(void);     // "esplit"
int GI_Cmd_enaked(void);    // "enaked"
int GI_Cmd_eshow(void);     // "eshow"
int GI_Cmd_ebroken(void);   // "ebroken"

// gi_fillet.cpp: the rolling-ball fillet commands.
int GI_FilletFaces(void);  // "fltf"
int GI_FilletEdges(void);  // "flte"

// gi_loft.cpp: ruled and lofted objects.
int GI_Cmd_rule(void);   // "rule"
int GI_Cmd_loft(void);   // "loft"
int GI_Cmd_cloft(void);  // "cloft"

// gi_sweep.cpp: one-rail and two-rail sweeps.
int GI_Cmd_sweep1(void);  // "sweep1"
int GI_Cmd_sweep2(void);  // "sweep2"

// gi_extrude.cpp: extrusions, revolutions, cones and corner-point faces.
int GI_Cmd_xtrdc(void);  // "xtrdc"
int GI_Cmd_rev(void);    // "rev"
int GI_Cmd_fcone(void);  // "fcone"
int GI_Cmd_ffp(void);    // "ffp"
int GI_Cmd_sxtrd(void);  // "sxtrd"

// gi_patch.cpp, gi_srfcloud.cpp, gi_corner.cpp, gi_ffc.cpp: patch fitting,
// the point-cloud surface, the corner patch and faces from boundary curves.
int GI_Cmd_patch(void);       // "patch"
int GI_Cmd_showpoints(void);  // "showpoints"
int GI_Cmd_autotrim(void);    // "autotrim"
int GI_Cmd_expoints(void);    // "expoints"
int GI_Cmd_exnormals(void);   // "exnormals"
int GI_Cmd_srfcloud(void);    // "srfcloud"
int GI_Cmd_corner(void);      // "corner"
int GI_Cmd_ffc(void);         // "ffc"

// gi_crvcons.cpp: curve construction commands.
int GI_Cmd_helix(void);     // "helix"
int GI_Cmd_torhelix(void);  // "torhelix"
int GI_Cmd_ellipse(void);   // "ellipse"
int GI_Cmd_conic(void);     // "conic"
int GI_Cmd_bez(void);       // "bez"
int GI_Cmd_c2view(void);    // "c2view"
int GI_Cmd_cbf(void);       // "cbf"

// gi_crvtan.cpp: tangent, closest-point and extension commands.
int GI_Cmd_tan(void);    // "tan"
int GI_Cmd_perp(void);   // "perp"
int GI_Cmd_ctan(void);   // "ctan"
int GI_Cmd_clspt(void);  // "clspt"
int GI_Cmd_cxtnd(void);  // "cxtnd"
int GI_Cmd_xtndb(void);  // "xtndb"

// gi_crvedit.cpp: curve blends and curve edits.
int GI_Cmd_blndc(void);     // "blndc"
int GI_Cmd_cxfillet(void);  // "cxfillet"
int GI_Cmd_align(void);     // "align"
int GI_Cmd_flatten(void);   // "flatten"
int GI_Cmd_updeg(void);     // "updeg"

// gi_fltc.cpp: the curve fillet.
int GI_Cmd_fltc(void);  // "fltc"

// gi_cintrp.cpp: interpolated curve and toolkit test commands.
int GI_Cmd_cintrp(void);     // "cintrp"
int GI_Cmd_testcp(void);     // "testcp"
int GI_Cmd_testaddkn(void);  // "testaddkn"

// gi_fair.cpp: curve fairing commands.
int GI_Cmd_smooth(void);   // "smooth"
int GI_Cmd_beaut(void);    // "beaut"
int GI_Cmd_improve(void);  // "improve"

// gi_crvface.cpp: curves on faces.
int GI_Cmd_cof(void);       // "cof"
int GI_Cmd_cofoff(void);    // "cofoff"
int GI_Cmd_flowline(void);  // "flowline"
