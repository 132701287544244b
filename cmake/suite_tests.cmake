# Read by ctest before it runs: registers one test per gtest suite of a test
# program (the program run with --gtest_filter=<suite>.*). A test process
# spends 0.05 s starting and ending in the release build and 0.2-0.5 s under
# the sanitizers (mapping the shadow memory, registering globals, the leak
# check at exit), which for one process per test was most of the run's time.
# Call: zk_add_suite_tests(<program> <environment or ""> <timeout>), with
# ZK_CMAKE set to the cmake program, ZK_QUICK_LIST to the quick list or
# empty, and ZK_SPLIT_LIST to the list of long suites.
#
# Long suites run one test to a process: the suites named in
# tests/split_suites.txt (one "<suite>" a line) register a test
# "<suite>.<test>" for each of their tests, in every build, so that no single
# test of ctest runs for long and the long suites spread over the cores.
# A line "<suite> <n>" runs the suite's tests n to a process instead, in the
# order the program lists them: a test "<suite>.<first test>+<n - 1>" for
# each slice (the last may be shorter), for tables of many tests of a few
# seconds each, where one process per test spent as long starting and ending
# under the sanitizers as some of its tests take. The slices are fixed by
# the list, so every run makes the same tests.
#
# Quick suites run several to a process: where ZK_QUICK_LIST names the list
# of quick suites kept in the tree (tests/quick_suites.txt: "<test name>
# <milliseconds>" per line, the suites that took under 0.2 s in a release run,
# written by scripts/quick_suites.py and refreshed by hand), the listed suites
# are run together, a test "<program>.quick<k>" per batch of at most
# kBatchMs (by the list's times) and kBatchSuites. Most suites take less time
# under the sanitizers than their process takes to start and end. Suites not
# on the list stay one to a test. The list is fixed, so every run makes the
# same tests whatever the machine's load was.
set(ZK_BATCH_MS 1500)
set(ZK_BATCH_SUITES 25)

# Reads the list of long suites once into global properties ZK_SPLIT_<suite>.
function(zk_read_split_suites)
  get_property(read GLOBAL PROPERTY ZK_SPLIT_SUITES_READ)
  if(read)
    return()
  endif()
  set_property(GLOBAL PROPERTY ZK_SPLIT_SUITES_READ 1)
  if(NOT ZK_SPLIT_LIST OR NOT EXISTS "${ZK_SPLIT_LIST}")
    return()
  endif()
  file(STRINGS "${ZK_SPLIT_LIST}" lines REGEX "^[^ #]+( [1-9][0-9]*)?$")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ([0-9]+)$")
      set_property(GLOBAL PROPERTY "ZK_SPLIT_${CMAKE_MATCH_1}" ${CMAKE_MATCH_2})
    else()
      set_property(GLOBAL PROPERTY "ZK_SPLIT_${line}" 1)
    endif()
  endforeach()
endfunction()

# Reads the quick list once into global properties ZK_COST_<test name>
# (milliseconds).
function(zk_read_suite_costs)
  get_property(read GLOBAL PROPERTY ZK_SUITE_COSTS_READ)
  if(read)
    return()
  endif()
  set_property(GLOBAL PROPERTY ZK_SUITE_COSTS_READ 1)
  if(NOT ZK_QUICK_LIST OR NOT EXISTS "${ZK_QUICK_LIST}")
    return()
  endif()
  file(STRINGS "${ZK_QUICK_LIST}" lines REGEX "^[^ #]+ [0-9]+$")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ([0-9]+)$")
      set_property(GLOBAL PROPERTY "ZK_COST_${CMAKE_MATCH_1}" ${CMAKE_MATCH_2})
    endif()
  endforeach()
endfunction()

# Registers one test running the suites in filters (a list of "<suite>.*").
function(zk_add_filter_test name exe filters env timeout)
  string(JOIN ":" filter ${filters})
  add_test("${name}" "${exe}" "--gtest_filter=${filter}")
  if(env)
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout})
  else()
    set_tests_properties("${name}" PROPERTIES TIMEOUT ${timeout})
  endif()
endfunction()

# Registers the slice of a long suite gathered in the caller's slice (a list
# of its test names) as one test, and empties it.
macro(zk_flush_slice)
  if(slice)
    list(LENGTH slice slice_n)
    list(GET slice 0 slice_first)
    set(slice_filters)
    foreach(t IN LISTS slice)
      list(APPEND slice_filters "${suite}.${t}")
    endforeach()
    if(slice_n EQUAL 1)
      set(slice_name "${suite}.${slice_first}${tail}")
    else()
      math(EXPR slice_more "${slice_n} - 1")
      set(slice_name "${suite}.${slice_first}+${slice_more}${tail}")
    endif()
    zk_add_filter_test("${slice_name}" "${exe}" "${slice_filters}" "${env}" ${timeout})
    set(slice)
  endif()
endmacro()

function(zk_add_suite_tests exe env timeout)
  get_filename_component(prog "${exe}" NAME)
  execute_process(COMMAND ${ZK_CMAKE} -E env ${env} "${exe}" --gtest_list_tests
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    # Listing failed: a test that fails says so rather than a silent gap.
    add_test("${prog}.ListingFailed" ${ZK_CMAKE} -E false)
    message(WARNING "${prog} --gtest_list_tests failed (${rc}): ${err}")
    return()
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  zk_read_suite_costs()
  zk_read_split_suites()
  set(split "")
  set(slice)
  set(batch)
  set(batch_ms 0)
  set(batches 0)
  foreach(line IN LISTS lines)
    # A test line of a long suite (indented; a parameterised test adds
    # "  # GetParam() = ...").
    if(split AND line MATCHES "^  ([^ #]+)")
      set(test "${CMAKE_MATCH_1}")
      if(NOT test MATCHES "^DISABLED_")
        list(APPEND slice "${test}")
        list(LENGTH slice slice_n)
        if(slice_n GREATER_EQUAL per_process)
          zk_flush_slice()
        endif()
      endif()
      continue()
    endif()
    zk_flush_slice()
    set(split "")
    # Suite lines start in the first column and end the name with a dot
    # (typed suites add "  # TypeParam = ..."); test lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_")
        continue()
      endif()
      get_property(seen GLOBAL PROPERTY ZK_SUITES_SEEN)
      set(tail "")
      list(FIND seen "${suite}" at)
      if(at GREATER -1)
        set(tail "@${prog}")
      endif()
      set(name "${suite}${tail}")
      set_property(GLOBAL APPEND PROPERTY ZK_SUITES_SEEN "${suite}")
      get_property(ms GLOBAL PROPERTY "ZK_COST_${name}")
      get_property(long GLOBAL PROPERTY "ZK_SPLIT_${name}")
      if(long)
        # Its tests follow, each a test of its own (named as the suite's
        # test, "@<program>" added where the suite's name is taken).
        set(split "${name}")
        set(per_process ${long})
      elseif(NOT "${ms}" STREQUAL "")
        list(APPEND batch "${suite}.*")
        math(EXPR batch_ms "${batch_ms} + ${ms}")
        list(LENGTH batch count)
        if(batch_ms GREATER_EQUAL ZK_BATCH_MS OR count GREATER_EQUAL ZK_BATCH_SUITES)
          zk_add_filter_test("${prog}.quick${batches}" "${exe}" "${batch}" "${env}" ${timeout})
          math(EXPR batches "${batches} + 1")
          set(batch)
          set(batch_ms 0)
        endif()
      else()
        zk_add_filter_test("${name}" "${exe}" "${suite}.*" "${env}" ${timeout})
      endif()
    endif()
  endforeach()
  zk_flush_slice()
  if(batch)
    zk_add_filter_test("${prog}.quick${batches}" "${exe}" "${batch}" "${env}" ${timeout})
  endif()
endfunction()
