# Read by ctest before it runs: registers one test per gtest suite of a test
# program (the program run with --gtest_filter=<suite>.*). A test process
# spends 0.05 s starting and ending in the release build and 0.3-0.7 s under
# the sanitizers (mapping the shadow memory, registering globals, the leak
# check at exit), which for one process per test was most of the run's time.
# Call: zk_add_suite_tests(<program> <environment or ""> <timeout>), with
# ZK_CMAKE set to the cmake program.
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
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end the name with a dot
    # (typed suites add "  # TypeParam = ..."); test lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_")
        continue()
      endif()
      get_property(seen GLOBAL PROPERTY ZK_SUITES_SEEN)
      set(name "${suite}")
      list(FIND seen "${suite}" at)
      if(at GREATER -1)
        set(name "${suite}@${prog}")
      endif()
      set_property(GLOBAL APPEND PROPERTY ZK_SUITES_SEEN "${suite}")
      add_test("${name}" "${exe}" "--gtest_filter=${suite}.*")
      if(env)
        set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout})
      else()
        set_tests_properties("${name}" PROPERTIES TIMEOUT ${timeout})
      endif()
    endif()
  endforeach()
endfunction()
