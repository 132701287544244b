# Written by scripts/unity_groups.py: which library sources compile together
# (sources that never mention a name another keeps to itself). Sources not
# listed compile on their own.

set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/arm.cpp
  ${CMAKE_SOURCE_DIR}/app/choosedlg.cpp
  ${CMAKE_SOURCE_DIR}/app/clicksel.cpp
  ${CMAKE_SOURCE_DIR}/app/cmdtable.cpp
  ${CMAKE_SOURCE_DIR}/app/command.cpp
  ${CMAKE_SOURCE_DIR}/app/console.cpp
  ${CMAKE_SOURCE_DIR}/app/cplane.cpp
  ${CMAKE_SOURCE_DIR}/app/curvesnap.cpp
  ${CMAKE_SOURCE_DIR}/app/curvetangent.cpp
  ${CMAKE_SOURCE_DIR}/app/debugcmds.cpp
  PROPERTIES UNITY_GROUP zk_app_0)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/defaults.cpp
  ${CMAKE_SOURCE_DIR}/app/endsnap.cpp
  ${CMAKE_SOURCE_DIR}/app/getobj.cpp
  ${CMAKE_SOURCE_DIR}/app/getpoint.cpp
  ${CMAKE_SOURCE_DIR}/app/grid.cpp
  ${CMAKE_SOURCE_DIR}/app/header.cpp
  ${CMAKE_SOURCE_DIR}/app/hittest.cpp
  ${CMAKE_SOURCE_DIR}/app/input.cpp
  ${CMAKE_SOURCE_DIR}/app/keys.cpp
  ${CMAKE_SOURCE_DIR}/app/layer.cpp
  PROPERTIES UNITY_GROUP zk_app_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/layerdlg.cpp
  ${CMAKE_SOURCE_DIR}/app/layers.cpp
  ${CMAKE_SOURCE_DIR}/app/lineinput.cpp
  ${CMAKE_SOURCE_DIR}/app/list.cpp
  ${CMAKE_SOURCE_DIR}/app/menu.cpp
  ${CMAKE_SOURCE_DIR}/app/mesh.cpp
  ${CMAKE_SOURCE_DIR}/app/meshprims.cpp
  ${CMAKE_SOURCE_DIR}/app/osnap.cpp
  ${CMAKE_SOURCE_DIR}/app/pending.cpp
  ${CMAKE_SOURCE_DIR}/app/picksearch.cpp
  PROPERTIES UNITY_GROUP zk_app_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/meshcmds.cpp
  ${CMAKE_SOURCE_DIR}/app/pointgeom.cpp
  ${CMAKE_SOURCE_DIR}/app/pointobject.cpp
  ${CMAKE_SOURCE_DIR}/app/popup.cpp
  ${CMAKE_SOURCE_DIR}/app/pump.cpp
  ${CMAKE_SOURCE_DIR}/app/selection.cpp
  ${CMAKE_SOURCE_DIR}/app/settings.cpp
  ${CMAKE_SOURCE_DIR}/app/spotlight.cpp
  ${CMAKE_SOURCE_DIR}/app/startup.cpp
  ${CMAKE_SOURCE_DIR}/app/statusbar.cpp
  PROPERTIES UNITY_GROUP zk_app_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/meshdisplay.cpp
  ${CMAKE_SOURCE_DIR}/app/shapes.cpp
  ${CMAKE_SOURCE_DIR}/app/text.cpp
  ${CMAKE_SOURCE_DIR}/app/undo.cpp
  ${CMAKE_SOURCE_DIR}/app/viewkeys.cpp
  ${CMAKE_SOURCE_DIR}/app/winutil.cpp
  ${CMAKE_SOURCE_DIR}/app/workspace.cpp
  PROPERTIES UNITY_GROUP zk_app_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/selectcmd.cpp
  ${CMAKE_SOURCE_DIR}/app/vector.cpp
  PROPERTIES UNITY_GROUP zk_app_5)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/commands/annotate.cpp
  ${CMAKE_SOURCE_DIR}/commands/arc.cpp
  ${CMAKE_SOURCE_DIR}/commands/array.cpp
  ${CMAKE_SOURCE_DIR}/commands/attributes.cpp
  ${CMAKE_SOURCE_DIR}/commands/blend.cpp
  ${CMAKE_SOURCE_DIR}/commands/circle.cpp
  ${CMAKE_SOURCE_DIR}/commands/conic.cpp
  ${CMAKE_SOURCE_DIR}/commands/construct.cpp
  ${CMAKE_SOURCE_DIR}/commands/deform.cpp
  ${CMAKE_SOURCE_DIR}/commands/dir.cpp
  PROPERTIES UNITY_GROUP zk_commands_0)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/commands/curveend.cpp
  ${CMAKE_SOURCE_DIR}/commands/edit.cpp
  ${CMAKE_SOURCE_DIR}/commands/ellipse.cpp
  ${CMAKE_SOURCE_DIR}/commands/fillet.cpp
  ${CMAKE_SOURCE_DIR}/commands/freeform.cpp
  ${CMAKE_SOURCE_DIR}/commands/knots.cpp
  ${CMAKE_SOURCE_DIR}/commands/line.cpp
  ${CMAKE_SOURCE_DIR}/commands/nurbmesh.cpp
  ${CMAKE_SOURCE_DIR}/commands/pictureframe.cpp
  ${CMAKE_SOURCE_DIR}/commands/pipe.cpp
  PROPERTIES UNITY_GROUP zk_commands_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/commands/polygon.cpp
  ${CMAKE_SOURCE_DIR}/commands/polyline.cpp
  ${CMAKE_SOURCE_DIR}/commands/primitive.cpp
  ${CMAKE_SOURCE_DIR}/commands/rectangle.cpp
  ${CMAKE_SOURCE_DIR}/commands/rotate.cpp
  ${CMAKE_SOURCE_DIR}/commands/sketch.cpp
  ${CMAKE_SOURCE_DIR}/commands/text.cpp
  ${CMAKE_SOURCE_DIR}/commands/transform.cpp
  ${CMAKE_SOURCE_DIR}/commands/transform_ask.cpp
  ${CMAKE_SOURCE_DIR}/commands/trim.cpp
  PROPERTIES UNITY_GROUP zk_commands_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/display/axesicon.cpp
  ${CMAKE_SOURCE_DIR}/display/axespens.cpp
  ${CMAKE_SOURCE_DIR}/display/backbuffer.cpp
  ${CMAKE_SOURCE_DIR}/display/bitmapfile.cpp
  ${CMAKE_SOURCE_DIR}/display/clipseg.cpp
  ${CMAKE_SOURCE_DIR}/display/colordlg.cpp
  ${CMAKE_SOURCE_DIR}/display/container.cpp
  ${CMAKE_SOURCE_DIR}/display/curvedraw.cpp
  ${CMAKE_SOURCE_DIR}/display/dib.cpp
  ${CMAKE_SOURCE_DIR}/display/dibfile.cpp
  PROPERTIES UNITY_GROUP zk_display_0)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/display/colorwheel.cpp
  ${CMAKE_SOURCE_DIR}/display/dibgdi.cpp
  ${CMAKE_SOURCE_DIR}/display/dibpixels.cpp
  ${CMAKE_SOURCE_DIR}/display/dlist.cpp
  ${CMAKE_SOURCE_DIR}/display/drawprim.cpp
  ${CMAKE_SOURCE_DIR}/display/feedback.cpp
  ${CMAKE_SOURCE_DIR}/display/grid.cpp
  ${CMAKE_SOURCE_DIR}/display/linetests.cpp
  ${CMAKE_SOURCE_DIR}/display/namedview.cpp
  ${CMAKE_SOURCE_DIR}/display/palette.cpp
  PROPERTIES UNITY_GROUP zk_display_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/display/mousenav.cpp
  ${CMAKE_SOURCE_DIR}/display/projection.cpp
  ${CMAKE_SOURCE_DIR}/display/quickrender.cpp
  ${CMAKE_SOURCE_DIR}/display/reciprocal.cpp
  ${CMAKE_SOURCE_DIR}/display/regen.cpp
  ${CMAKE_SOURCE_DIR}/display/rendercmds.cpp
  ${CMAKE_SOURCE_DIR}/display/rendermesh.cpp
  ${CMAKE_SOURCE_DIR}/display/rendersettings.cpp
  ${CMAKE_SOURCE_DIR}/display/screenrect.cpp
  ${CMAKE_SOURCE_DIR}/display/screensign.cpp
  PROPERTIES UNITY_GROUP zk_display_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/display/raster.cpp
  ${CMAKE_SOURCE_DIR}/display/renderer.cpp
  ${CMAKE_SOURCE_DIR}/display/segments.cpp
  ${CMAKE_SOURCE_DIR}/display/trace.cpp
  ${CMAKE_SOURCE_DIR}/display/viewdlg.cpp
  ${CMAKE_SOURCE_DIR}/display/viewkeys.cpp
  ${CMAKE_SOURCE_DIR}/display/viewpick.cpp
  ${CMAKE_SOURCE_DIR}/display/viewport.cpp
  ${CMAKE_SOURCE_DIR}/display/viewundo.cpp
  ${CMAKE_SOURCE_DIR}/display/vpcommands.cpp
  PROPERTIES UNITY_GROUP zk_display_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/display/viewnav.cpp
  ${CMAKE_SOURCE_DIR}/display/zoom.cpp
  PROPERTIES UNITY_GROUP zk_display_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/files/3ds.cpp
  ${CMAKE_SOURCE_DIR}/files/ai.cpp
  ${CMAKE_SOURCE_DIR}/files/dwg.cpp
  ${CMAKE_SOURCE_DIR}/files/dwg_entities.cpp
  ${CMAKE_SOURCE_DIR}/files/dwg_reader.cpp
  ${CMAKE_SOURCE_DIR}/files/dwg_render.cpp
  ${CMAKE_SOURCE_DIR}/files/dwg_shapes.cpp
  ${CMAKE_SOURCE_DIR}/files/dwg_tables.cpp
  ${CMAKE_SOURCE_DIR}/files/dxf.cpp
  ${CMAKE_SOURCE_DIR}/files/exchange.cpp
  PROPERTIES UNITY_GROUP zk_files_0)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/files/file.cpp
  ${CMAKE_SOURCE_DIR}/files/hr_dwg.cpp
  ${CMAKE_SOURCE_DIR}/files/iges.cpp
  ${CMAKE_SOURCE_DIR}/files/korvessa.cpp
  ${CMAKE_SOURCE_DIR}/files/modelfile.cpp
  ${CMAKE_SOURCE_DIR}/files/nkstream.cpp
  ${CMAKE_SOURCE_DIR}/files/obj.cpp
  ${CMAKE_SOURCE_DIR}/files/print.cpp
  ${CMAKE_SOURCE_DIR}/files/raw.cpp
  ${CMAKE_SOURCE_DIR}/files/stlcheck.cpp
  PROPERTIES UNITY_GROUP zk_files_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/files/hr_dwg_ame.cpp
  ${CMAKE_SOURCE_DIR}/files/scn20.cpp
  ${CMAKE_SOURCE_DIR}/files/viewout.cpp
  ${CMAKE_SOURCE_DIR}/files/wmf.cpp
  PROPERTIES UNITY_GROUP zk_files_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/gi/gi_app.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_blend.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_bool.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_bool_check.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_check.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_cintrp.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_cmd.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_contour.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_corner.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_crvface.cpp
  PROPERTIES UNITY_GROUP zk_gi_0)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/gi/gi_crvcons.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_crvtan.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_diag.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_edge.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_extrude.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_fair.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_ffc.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_help.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_iges.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_loft.cpp
  PROPERTIES UNITY_GROUP zk_gi_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/gi/gi_crvedit.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_fillet.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_flatsrf.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_mass.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_measure.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_patch.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_pick.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_railfit.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_slc.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_srfcloud.cpp
  PROPERTIES UNITY_GROUP zk_gi_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/gi/gi_fltc.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_proj.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_srfmerge.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_ssx.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_sweep.cpp
  PROPERTIES UNITY_GROUP zk_gi_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/gi/gi_solid.cpp
  ${CMAKE_SOURCE_DIR}/gi/gi_vrb.cpp
  PROPERTIES UNITY_GROUP zk_gi_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/boolean/nk_sh_bool.cpp
  ${CMAKE_SOURCE_DIR}/kernel/boolean/nk_sh_snap.cpp
  PROPERTIES UNITY_GROUP zk_kernel_0)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/construct/convert1.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/convert3.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_bld_off.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_bld_srf.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_bs_conic_fit.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_bs_misc.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_crv_cir.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_crv_conic.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_crv_join.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_crv_line.cpp
  PROPERTIES UNITY_GROUP zk_kernel_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_box_misc.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_crv_misc.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_crv_off.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_fpln.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_q_srf.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_set_sbox.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_sh_cnstr.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_sh_gcon.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_sh_misc.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_shext.cpp
  PROPERTIES UNITY_GROUP zk_kernel_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_pcrv_fit.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_prc_off.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_q_crv.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_sh_shape.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_spa_util.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_srf_con.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_srf_lsq.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_srf_reparam_len.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_srf_rev.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_srf_sub.cpp
  PROPERTIES UNITY_GROUP zk_kernel_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_set_srf.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_srf_bcub.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_srf_off.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_srf_rul.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_srf_snap_rect.cpp
  ${CMAKE_SOURCE_DIR}/kernel/construct/nk_te_param.cpp
  PROPERTIES UNITY_GROUP zk_kernel_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_bnd_tree.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_bs_deriv.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_bs_dir_breaks.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_cap_util.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_conic_prop.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_crv_pt_move.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_f_cne_cne.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_f_cne_pln.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_f_cyl_cne.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_f_cyl_cyl.cpp
  PROPERTIES UNITY_GROUP zk_kernel_5)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_bs_fun.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_bs_prod.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_f_cyl_pln.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_f_sph_cne.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_f_sph_cyl.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_f_sph_pln.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_ffx_nbr.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_ffx_pairs.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_ffx_te_class.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_fil_sfsf.cpp
  PROPERTIES UNITY_GROUP zk_kernel_6)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_f_pln_pln.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_f_sph_sph.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_ffx.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_ffx_side.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_fit_crv.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_len_cache.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_pt_biply.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_pts_arr.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_q_inflect.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_romberg.cpp
  PROPERTIES UNITY_GROUP zk_kernel_7)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_ffx_vtx_dir.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_leng_crv.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_romberg_nd.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_smat.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_srf_line_iter.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_srfsrf_it.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_tri_front.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_circ.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_cne_pln.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_pln_pln.cpp
  PROPERTIES UNITY_GROUP zk_kernel_8)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_fil_fit.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_gen_iter.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_srf_deriv.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_ssx_ovlp.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_te_join.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_twodx.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_ana_util.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_cne_cne.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_cyl_cne.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_cyl_pln.cpp
  PROPERTIES UNITY_GROUP zk_kernel_9)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_srf_from_fns.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_cyl_cyl.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_sph_cyl.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_sph_pln.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_sph_sph.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_te_bnd.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_xff.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_xss_pole.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_zeroin.cpp
  PROPERTIES UNITY_GROUP zk_kernel_10)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_cne_sweep.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_x_sph_cne.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_xf_crvfit.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_xff_merge.cpp
  ${CMAKE_SOURCE_DIR}/kernel/faceface/nk_xss_segs.cpp
  PROPERTIES UNITY_GROUP zk_kernel_11)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_ana_rel.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_bs_plane_x.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_cfx.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_cnor_spec.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_crv_ext.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_cub_approx_cb.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_cub_fit.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_cub_seg.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_eval_te.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_half_tube.cpp
  PROPERTIES UNITY_GROUP zk_kernel_12)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_csx.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_newton_cb.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_pt_crv_ep.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_pt_crv_pln.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_pt_srf_ep.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_sh_join.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_span_pln.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_srf_ary.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_srf_ext.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_srf_iso_len.cpp
  PROPERTIES UNITY_GROUP zk_kernel_13)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_pcrv_srf.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_srf_unif_kn.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_srfd.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_te_near.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_ana.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_bdir.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_close.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_crit.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_fit.cpp
  PROPERTIES UNITY_GROUP zk_kernel_14)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_prj_run.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xcc_sp2.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_join.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_link.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_march.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_ovl.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_polept.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_sbx.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_split.cpp
  PROPERTIES UNITY_GROUP zk_kernel_15)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_te_mono.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_spair.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_tree.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_zero_fit.cpp
  PROPERTIES UNITY_GROUP zk_kernel_16)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_xss_side.cpp
  ${CMAKE_SOURCE_DIR}/kernel/intersect/nk_zero_res.cpp
  PROPERTIES UNITY_GROUP zk_kernel_17)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/objects/glvars00.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/glvars01.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/glvars02.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_api.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_bld_bs.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_crv_ends.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_init.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_mrefi.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_mtan.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_o_gob_fn.cpp
  PROPERTIES UNITY_GROUP zk_kernel_18)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_o_asy.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_o_ring.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_te_misc.cpp
  PROPERTIES UNITY_GROUP zk_kernel_19)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_o_crvl.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_q_tol.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_sp_grid.cpp
  PROPERTIES UNITY_GROUP zk_kernel_20)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_o_io.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_o_ob.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_o_ob_fn.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_o_pob1_fn.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_o_pob2_fn.cpp
  ${CMAKE_SOURCE_DIR}/kernel/objects/nk_tess.cpp
  PROPERTIES UNITY_GROUP zk_kernel_21)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/spline/join00.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bld_cpt.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bld_crvl.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bld_dbl.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bld_mmbox.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bld_node.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bld_snode.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bs_basis.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bs_chv.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bs_conv.cpp
  PROPERTIES UNITY_GROUP zk_kernel_22)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bs_cub_approx.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bs_cub_interp.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bs_near_pt.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bs_prc.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bs_srf_uv.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_cen_rad.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_drv_list.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_eval_crv.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_get_bibez.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_heap_sort.cpp
  PROPERTIES UNITY_GROUP zk_kernel_23)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_bs_fit.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_conic_util.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_dist_misc.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_find_misc.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_find_srf.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_geom_util.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_get_bez.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_matrix.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_mvs.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_ply_dat.cpp
  PROPERTIES UNITY_GROUP zk_kernel_24)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_eval_srf.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_newton2.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_pow_util.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_pt_on_srf.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_slv_misc.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_snode.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_srf_coons.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_srf_dir_uv.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_srf_off_ana.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_srf_pt_inv.cpp
  PROPERTIES UNITY_GROUP zk_kernel_25)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_kn_bs.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_pt_on_pln.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_srf_prc.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_sub_str.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_system.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_v_value.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_v_vect.cpp
  PROPERTIES UNITY_GROUP zk_kernel_26)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_srf_ana.cpp
  ${CMAKE_SOURCE_DIR}/kernel/spline/nk_srf_conv.cpp
  PROPERTIES UNITY_GROUP zk_kernel_27)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_bld_ffsegd.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_bld_solid.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_bld_tefxd.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_bnd_in_bnd.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_bnd_misc.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_box_sh.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_crv_tedls.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_face_misc.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_face_reparam.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_face_te.cpp
  PROPERTIES UNITY_GROUP zk_kernel_28)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_crv_iso.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_face_pt.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_face_tedls.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_ffseg_res.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_q_sh.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_sftri.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_sh_csec.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_sh_slice.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_srf_sum.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_tick.cpp
  PROPERTIES UNITY_GROUP zk_kernel_29)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_f_split.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_sh_assemble.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_shtri.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_tef_to_ff.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_xcc.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_xff_tedls.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_xss_bld.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_xss_util.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_zero_2crv.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_zero_drv.cpp
  PROPERTIES UNITY_GROUP zk_kernel_30)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_face_cut.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_tefx_split.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_x_cs_eps.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_x_sh_sh.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_x_te_ob.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_xss_3cv.cpp
  PROPERTIES UNITY_GROUP zk_kernel_31)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_ff_tedls.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_te_contact.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_xcs.cpp
  PROPERTIES UNITY_GROUP zk_kernel_32)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_fil_sh.cpp
  ${CMAKE_SOURCE_DIR}/kernel/topology/nk_x_bnd_ray.cpp
  PROPERTIES UNITY_GROUP zk_kernel_33)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/platform/automation.cpp
  ${CMAKE_SOURCE_DIR}/platform/cmdline.cpp
  ${CMAKE_SOURCE_DIR}/platform/commdlg.cpp
  ${CMAKE_SOURCE_DIR}/platform/controls_button.cpp
  ${CMAKE_SOURCE_DIR}/platform/gdi.cpp
  ${CMAKE_SOURCE_DIR}/platform/gdi_blit.cpp
  ${CMAKE_SOURCE_DIR}/platform/gdi_draw.cpp
  ${CMAKE_SOURCE_DIR}/platform/gdi_meta.cpp
  ${CMAKE_SOURCE_DIR}/platform/gdi_outline.cpp
  ${CMAKE_SOURCE_DIR}/platform/gdi_print.cpp
  PROPERTIES UNITY_GROUP zk_platform_0)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/platform/backend_headless.cpp
  ${CMAKE_SOURCE_DIR}/platform/backend_x11.cpp
  ${CMAKE_SOURCE_DIR}/platform/controls_combobox.cpp
  ${CMAKE_SOURCE_DIR}/platform/gdi_text.cpp
  ${CMAKE_SOURCE_DIR}/platform/pixel_pages.cpp
  ${CMAKE_SOURCE_DIR}/platform/printdlg.cpp
  ${CMAKE_SOURCE_DIR}/platform/profile.cpp
  ${CMAKE_SOURCE_DIR}/platform/screendc.cpp
  ${CMAKE_SOURCE_DIR}/platform/system.cpp
  PROPERTIES UNITY_GROUP zk_platform_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/platform/controls_edit.cpp
  ${CMAKE_SOURCE_DIR}/platform/dialog.cpp
  ${CMAKE_SOURCE_DIR}/platform/imaging.cpp
  ${CMAKE_SOURCE_DIR}/platform/queue.cpp
  ${CMAKE_SOURCE_DIR}/platform/ui.cpp
  PROPERTIES UNITY_GROUP zk_platform_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/platform/controls_listbox.cpp
  ${CMAKE_SOURCE_DIR}/platform/menu.cpp
  ${CMAKE_SOURCE_DIR}/platform/safefile.cpp
  PROPERTIES UNITY_GROUP zk_platform_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/platform/controls_scrollbar.cpp
  ${CMAKE_SOURCE_DIR}/platform/scrollbars.cpp
  PROPERTIES UNITY_GROUP zk_platform_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/platform/controls_updown.cpp
  ${CMAKE_SOURCE_DIR}/platform/window.cpp
  PROPERTIES UNITY_GROUP zk_platform_5)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/src/hr/BEZ.cpp
  ${CMAKE_SOURCE_DIR}/src/hr/ERROR.cpp
  PROPERTIES UNITY_GROUP zk_src_hr_0)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/src/nk/HR_NK.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/HR_NK_igesr.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/HR_NK_igesr_face.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/HR_NK_igesw.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/HR_NK_interp.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/HR_NK_mesh.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/flip.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_bezlist.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_crv_cnstr.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_crv_edit.cpp
  PROPERTIES UNITY_GROUP zk_src_nk_0)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/src/nk/HR_NKIO.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_crv_extend.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_crv_offset.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_crv_perp.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_crv_split.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_crv_split_ob.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_crv_sub.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_cvs.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_draw.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_face_rebuild.cpp
  PROPERTIES UNITY_GROUP zk_src_nk_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/src/nk/HR_NK_prim.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_decor.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_dtree.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_fillet.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_fit_edge.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_ob_frame.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_pick.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_pmap.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_split_ob.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_srf_cnstr.cpp
  PROPERTIES UNITY_GROUP zk_src_nk_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/src/nk/nk_flip.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_object.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_oldmesh.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_prim.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_topo_path.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_wedge.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_x_ob.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_xss_seg.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/qzr_q_closed.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/qzr_srf_rev.cpp
  PROPERTIES UNITY_GROUP zk_src_nk_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/src/nk/nk_sweep.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_util.cpp
  ${CMAKE_SOURCE_DIR}/src/nk/nk_zero_crvs.cpp
  PROPERTIES UNITY_GROUP zk_src_nk_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/toolbox/bmpeditor.cpp
  ${CMAKE_SOURCE_DIR}/toolbox/bmpexchange.cpp
  ${CMAKE_SOURCE_DIR}/toolbox/btnedit.cpp
  ${CMAKE_SOURCE_DIR}/toolbox/editbutton.cpp
  ${CMAKE_SOURCE_DIR}/toolbox/import.cpp
  ${CMAKE_SOURCE_DIR}/toolbox/layout.cpp
  ${CMAKE_SOURCE_DIR}/toolbox/manager.cpp
  ${CMAKE_SOURCE_DIR}/toolbox/quickhelp.cpp
  ${CMAKE_SOURCE_DIR}/toolbox/tbdialogs.cpp
  ${CMAKE_SOURCE_DIR}/toolbox/tbwindow.cpp
  PROPERTIES UNITY_GROUP zk_toolbox_0)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/toolbox/press.cpp
  ${CMAKE_SOURCE_DIR}/toolbox/toolbox.cpp
  PROPERTIES UNITY_GROUP zk_toolbox_1)
