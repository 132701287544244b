# OpenCASCADE for the IGES reader's comparison tests and the benchmarks' companions: its
# include folder in OCCT_INCLUDE_DIR and the libraries used in OCCT_LIBS,
# found by name (Debian's package configuration also names libraries of
# optional packages that are not needed here).
if(NOT OCCT_LIBS)
  find_path(OCCT_INCLUDE_DIR gp_Pnt.hxx PATH_SUFFIXES opencascade REQUIRED)
  set(OCCT_LIBS)
  foreach(lib TKernel TKMath TKG2d TKG3d TKBRep TKGeomBase TKGeomAlgo TKTopAlgo TKPrim TKXSBase
              TKIGES TKMesh TKBO TKBool)
    find_library(OCCT_${lib} ${lib} REQUIRED)
    list(APPEND OCCT_LIBS ${OCCT_${lib}})
  endforeach()
endif()
