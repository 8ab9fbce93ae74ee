# Run after a test program is linked: lists its GoogleTest suites and writes a CTest file that
# adds one test per suite (the program run with --gtest_filter=SUITE.*). A process per suite
# instead of per case keeps the start-up cost of large (and sanitized) programs off every case.
#
# Inputs: TEST_EXECUTABLE, TEST_PROGRAM, TEST_WORKING_DIR, TEST_ENVIRONMENT, TEST_LABELS
# (comma-separated), TEST_COSTS (comma-separated SUITE=SECONDS, see tw_test_costs), CTEST_FILE.
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_WORKING_DIR}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${rc}):\n${listing}")
endif()
# Only suite names matter; drop what CMake's list syntax would misread in parameter comments.
string(REGEX REPLACE "[][;]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
string(REPLACE "," ";" labels "${TEST_LABELS}")
string(REPLACE "," ";" costs "${TEST_COSTS}")
set(script "")
foreach(line IN LISTS lines)
  # A suite line starts in the first column and ends with '.', perhaps followed by a comment.
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(test "${TEST_PROGRAM}/${suite}")
    string(APPEND script
      "add_test([==[${test}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
      " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==] LABELS [==[${labels}]==])\n")
    foreach(cost IN LISTS costs)
      if(cost MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL suite)
        string(APPEND script "set_tests_properties([==[${test}]==] PROPERTIES COST ${CMAKE_MATCH_2})\n")
      endif()
    endforeach()
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
