# Each source folder is one object library; together they make the static
# library `zelkora` that the program and every test link, so subsystems can
# call each other in both directions.
set(ZK_ALL_FOLDERS platform app display display/linetable src/hr src/nk kernel
                   commands files gi toolbox resources)
# Folders whose library also takes the sources of their subfolders: the
# kernel keeps one subfolder per subsystem in one library.
set(ZK_NESTED_FOLDERS kernel)
# A developer may build a subset of the folders (and only their tests) while
# other folders are in the middle of a change, e.g.
#   cmake -B build-mine -DZK_FOLDERS="app;src/hr"
# Such a build links with unresolved symbols ignored: it is for running the
# chosen folders' tests only, never for the program or CI.
set(ZK_FOLDERS "${ZK_ALL_FOLDERS}" CACHE STRING "Source folders to build (default: all)")
set(ZK_PARTIAL OFF)
if(NOT "${ZK_FOLDERS}" STREQUAL "${ZK_ALL_FOLDERS}")
  set(ZK_PARTIAL ON)
  message(STATUS "Partial build of: ${ZK_FOLDERS} (unresolved symbols ignored at link)")
else()
  message(STATUS "Building all folders. While another folder does not compile, a partial build "
                 "tests yours: configure a build folder with -DZK_FOLDERS=\"app;src/hr\" (your folders).")
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(X11 IMPORTED_TARGET x11)
pkg_check_modules(PNG IMPORTED_TARGET libpng)
pkg_check_modules(JPEG IMPORTED_TARGET libjpeg)
pkg_check_modules(TIFF IMPORTED_TARGET libtiff-4)

# Sources of one library that cannot clash compile as one translation unit
# (scripts/unity_groups.py chooses them): the standard headers, parsed once
# per batch instead of once per file, are most of each file's compile time.
include(cmake/unity_groups.cmake)

set(ZK_OBJECTS)
foreach(dir ${ZK_FOLDERS})
  string(REPLACE "/" "_" name ${dir})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  if(dir IN_LIST ZK_NESTED_FOLDERS)
    file(GLOB nested CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*/*.c)
    list(APPEND srcs ${nested})
  endif()
  if(srcs)
    add_library(zk_${name} OBJECT ${srcs})
    set_target_properties(zk_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    target_include_directories(zk_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(zk_${name} PUBLIC PkgConfig::FREETYPE)
    if(X11_FOUND)
      target_link_libraries(zk_${name} PUBLIC PkgConfig::X11)
      target_compile_definitions(zk_${name} PUBLIC ZK_HAVE_X11=1)
    endif()
    foreach(lib PNG JPEG TIFF)
      if(${lib}_FOUND)
        target_link_libraries(zk_${name} PUBLIC PkgConfig::${lib})
        target_compile_definitions(zk_${name} PUBLIC ZK_HAVE_${lib}=1)
      endif()
    endforeach()
    list(APPEND ZK_OBJECTS $<TARGET_OBJECTS:zk_${name}>)
  endif()
endforeach()

# The short-line table is two thousand unrolled routines of byte stores into
# a bitmap. The address sanitizer still checks every store; the
# undefined-behaviour checks of their pointer steps, which guard nothing the
# address checks miss, tripled its compile (89 s against 28 s), the longest
# of the sanitizer build.
if(TARGET zk_display_linetable AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*undefined")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/display/linetable/shortline.cpp PROPERTIES
                              COMPILE_OPTIONS "-fno-sanitize=undefined,float-cast-overflow")
endif()

# Under the address sanitizer the library compiles at -O1 (Makefile), but
# the fixed span evaluators of surfaces and curves at -O2: the surface
# evaluators alone were half the time of the boolean tables there (the
# tests' measure of every result's volume evaluates the surface at each of
# its points), and they are a few small files.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/kernel/spline/nk_eval_crv.cpp
                              PROPERTIES COMPILE_OPTIONS "-O2")
  # The surface evaluators' own locals (the gathered knots, blend factors
  # and the de Boor grid: arrays of sizes fixed by the degrees, indexed by
  # loops those degrees bound) get no red zones: poisoning and clearing them
  # at every call, and each column's scope at every step, was a sixth of a
  # cross-table slice at scale 30 (the test's volume measure evaluates
  # millions of points). Every read of the surface's knots and points and
  # every write to the caller's arrays is still address-checked, and the
  # undefined-behaviour bounds check still traps where one of those arrays
  # is indexed past its end.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/kernel/spline/nk_eval_srf_u1.cpp
                              ${CMAKE_SOURCE_DIR}/kernel/spline/nk_eval_srf_u2.cpp
                              ${CMAKE_SOURCE_DIR}/kernel/spline/nk_eval_srf_u3.cpp
                              PROPERTIES COMPILE_OPTIONS "-O2;--param=asan-stack=0")
endif()

# The geometry folders (the kernel and the toolkit: no class there has a
# virtual function, so they have no dynamic-type checks) stop at an
# undefined-behaviour check with a trap instead of a call into the UBSan run
# time; ASan reports the trap with its stack (handle_sigill, Makefile), whose
# first frame is the source line of the check. Every check stays. With the
# run-time calls gcc gave each of those check sites a data record of its own
# (290,000 in a test program, 18 MB), and under ASan every record is a global
# with a red zone that every test process registered at its start and the
# leak check scanned at its end: some two fifths of the 0.5 s that a
# sanitized test process spent starting and ending. The fuzz targets keep
# the run time's messages.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*undefined" AND NOT ZK_FUZZ)
  foreach(geometry kernel src_hr src_nk)
    if(TARGET zk_${geometry})
      target_compile_options(zk_${geometry} PRIVATE -fsanitize-undefined-trap-on-error)
    endif()
  endforeach()
endif()

add_library(zelkora STATIC ${ZK_OBJECTS})
if(ZK_PARTIAL)
  target_link_options(zelkora INTERFACE -no-pie -Wl,--unresolved-symbols=ignore-all)
endif()
target_include_directories(zelkora PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zelkora PUBLIC PkgConfig::FREETYPE m)
if(X11_FOUND)
  target_link_libraries(zelkora PUBLIC PkgConfig::X11)
endif()
foreach(lib PNG JPEG TIFF)
  if(${lib}_FOUND)
    target_link_libraries(zelkora PUBLIC PkgConfig::${lib})
    target_compile_definitions(zelkora PUBLIC ZK_HAVE_${lib}=1)
  endif()
endforeach()

# The program: its entry point (main/main.cpp, which starts a window backend
# and runs the application's WinMain) around the library. The entry is the
# program's own, not the platform's: the window layer calls nothing above it.
add_executable(zelko ${CMAKE_SOURCE_DIR}/main/main.cpp)
target_link_libraries(zelko PRIVATE zelkora)
set_target_properties(zelko PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

option(ZK_TESTS "Build the tests" ON)
if(ZK_TESTS)
  enable_testing()
  add_subdirectory(tests)
  # The sweep of the boolean operations (`make sweep`) runs the tests'
  # tables of solids.
  add_subdirectory(tools)
endif()

option(ZK_BENCH "Build the benchmarks" ON)
find_package(benchmark QUIET)
if(ZK_BENCH AND benchmark_FOUND)
  add_subdirectory(bench)
endif()

# Fuzz targets (`make fuzz`): a clang build whose library carries the
# fuzzer's coverage instrumentation.
option(ZK_FUZZ "Build the fuzz targets of tests/fuzz (clang only)" OFF)
if(ZK_FUZZ)
  add_subdirectory(tests/fuzz)
endif()
