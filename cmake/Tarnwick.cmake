# Helpers shared by every folder's CMakeLists.txt.
set(TW_CMAKE_HELPERS_DIR ${CMAKE_CURRENT_LIST_DIR})

# Adds every immediate subfolder of DIR that holds a CMakeLists.txt.
function(tw_add_existing_subdirs dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# tw_unity_build(TARGET)
# Compiles the target's sources in batches of TW_UNITY_BATCH_SIZE (one compiler run parses the
# shared headers once for the whole batch). Parser grammars stay translation units of their own:
# each is large and slow, and batching it would only lengthen the longest compile. So do the X11
# back-end files: Xlib declares global names (Region, Font, Window) that the drawing layer's
# classes share.
function(tw_unity_build target)
  if(NOT TW_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                        UNITY_BUILD_BATCH_SIZE ${TW_UNITY_BATCH_SIZE})
  # In a batch every source is an included file, so the compiler would warn about classes that
  # derive from a type in an anonymous namespace (test fixtures) as it does for such code in headers.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "(Grammar[^/]*|/X11[^/]*)\\.cpp$")
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# tw_add_library(NAME SOURCES a.cpp b.cpp DEPS other_lib ...)
# A static library of one subsystem folder (or one platform service).
function(tw_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
  tw_unity_build(${name})
endfunction()

# tw_private_test_homes()
# Gives each test added so far in the current folder a home of its own, HOME and the XDG folders
# under <build>/test-homes/<test>, made anew and empty before the run (the fixture test_homes,
# tests/CMakeLists.txt): the programs a test script starts never read or write the user's own
# settings, caches and plug-in folders. Test programs of tw_add_gtest make their own anyway.
function(tw_private_test_homes)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set(home ${CMAKE_BINARY_DIR}/test-homes/${test})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT HOME=${home} XDG_CONFIG_HOME=${home}/.config
                 XDG_DATA_HOME=${home}/.local/share XDG_CACHE_HOME=${home}/.cache)
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED test_homes)
    set_property(GLOBAL APPEND PROPERTY TW_TEST_HOMES ${home})
  endforeach()
endfunction()

# tw_test_compile_options(TARGET)
# The compile flags of test code: TW_TEST_COMPILE_FLAGS, without the code's own flags
# (TW_CODE_ONLY_OPTIONS), so that the plain and the address-checked pass compile the same objects,
# which a compiler cache then compiles once.
function(tw_test_compile_options target)
  separate_arguments(test_flags UNIX_COMMAND "${TW_TEST_COMPILE_FLAGS}")
  target_compile_options(${target} PRIVATE ${test_flags})
  if(TW_CODE_ONLY_OPTIONS)
    get_target_property(options ${target} COMPILE_OPTIONS)
    list(REMOVE_ITEM options ${TW_CODE_ONLY_OPTIONS})
    set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS ${options})
  endif()
endfunction()

# tw_add_gtest(NAME SOURCES a_test.cpp ... DEPS lib ... [LABELS l ...] [THREADS])
# One GoogleTest program; each of its test suites becomes a ctest test of its own, named
# PROGRAM/SUITE, so that ctest -j spreads them and each program starts once per suite.
# THREADS marks a program whose tests run code on several threads: its tests get the ctest label
# "threads", and the target tw_thread_tests builds every such program (the thread sanitizer pass
# of scripts/test.sh builds and runs only those).
# Test sources compile with TW_TEST_COMPILE_FLAGS (unoptimised by default: the code under test
# is in the libraries, built with the build type's flags, and test code compiles far faster so), and
# with GoogleTest's header precompiled once (tw_test_pch, tests/CMakeLists.txt).
function(tw_add_gtest name)
  cmake_parse_arguments(A "THREADS" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} tw_testsupport GTest::gtest GTest::gmock)
  tw_test_compile_options(${name})
  target_precompile_headers(${name} REUSE_FROM tw_test_pch)
  tw_unity_build(${name})
  set(labels ${A_LABELS})
  if(A_THREADS)
    list(APPEND labels threads)
    add_dependencies(tw_thread_tests ${name})
  endif()
  string(REPLACE ";" "," labels "${labels}")
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "TEST_EXECUTABLE=$<TARGET_FILE:${name}>" -D "TEST_PROGRAM=${name}"
            -D "TEST_WORKING_DIR=${CMAKE_CURRENT_SOURCE_DIR}" -D "TEST_ENVIRONMENT=TW_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
            -D "TEST_LABELS=${labels}" -D "TEST_COSTS=$<JOIN:$<TARGET_PROPERTY:${name},TW_SUITE_COSTS>,,>"
            -D "CTEST_FILE=${suites_file}"
            -P ${TW_CMAKE_HELPERS_DIR}/DiscoverSuites.cmake
    BYPRODUCTS ${suites_file}
    VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE ${include_file}
    "if(EXISTS \"${suites_file}\")\n  include(\"${suites_file}\")\nelse()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# tw_test_built_paths(TARGET NAME=PATH ...)
# Defines NAME in a test program as the built file or folder PATH (absolute, inside the build
# folder; $<TARGET_FILE:x> and the like are fine), named relative to the build folder and completed
# at run time (twtest::Built). The program's objects then hold no path of the build folder, so the
# plain and the address-checked pass compile them alike and a compiler cache compiles them once.
function(tw_test_built_paths target)
  tw_test_relative_paths(${target} Built ${CMAKE_BINARY_DIR} ${ARGN})
endfunction()

# tw_test_source_paths(TARGET NAME=PATH ...)
# The same for a file or folder PATH of the source tree (twtest::Source): the objects hold no path
# of the checkout, so a clone in another folder finds them in the compiler cache.
function(tw_test_source_paths target)
  tw_test_relative_paths(${target} Source ${CMAKE_SOURCE_DIR} ${ARGN})
endfunction()

# Both: NAME=twtest::HELPER("PATH relative to ROOT").
function(tw_test_relative_paths target helper root)
  foreach(pair IN LISTS ARGN)
    string(FIND "${pair}" "=" split)
    string(SUBSTRING "${pair}" 0 ${split} name)
    math(EXPR from "${split} + 1")
    string(SUBSTRING "${pair}" ${from} -1 path)
    target_compile_definitions(${target} PRIVATE
      "${name}=twtest::${helper}(\"$<PATH:RELATIVE_PATH,${path},${root}>\")")
  endforeach()
endfunction()

# tw_add_folder_library(NAME [ROOMS] [DEPS lib ...] [EXTRA_SOURCES ...] [EXCLUDE file ...])
# A static library of every .cpp, .c and .S file in the current folder; with ROOMS, also of those
# in its rooms (the subfolders that have no CMakeLists.txt of their own); EXCLUDE names files
# (relative to the folder) that another target of the folder builds.
# tw_headers_only(TARGET SCOPE IMPORTED...)
# The include folders and definitions of imported library targets without linking them: for the
# libraries that are opened on first use (platform/base/OnDemandLibrary.h), whose headers give the
# types and the declarations that the function tables copy.
function(tw_headers_only target scope)
  foreach(library IN LISTS ARGN)
    get_target_property(includes ${library} INTERFACE_INCLUDE_DIRECTORIES)
    if(includes)
      target_include_directories(${target} SYSTEM ${scope} ${includes})
    endif()
    get_target_property(definitions ${library} INTERFACE_COMPILE_DEFINITIONS)
    if(definitions)
      target_compile_definitions(${target} ${scope} ${definitions})
    endif()
  endforeach()
endfunction()

function(tw_add_folder_library name)
  cmake_parse_arguments(A "ROOMS" "" "DEPS;EXTRA_SOURCES;EXCLUDE" ${ARGN})
  tw_room_sources(sources "*.cpp;*.c;*.S" ${A_ROOMS})
  foreach(excluded IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  tw_add_library(${name} SOURCES ${sources} ${A_EXTRA_SOURCES} DEPS ${A_DEPS})
endfunction()

# tw_room_sources(OUT PATTERNS WITH_ROOMS)
# The files matching PATTERNS directly in the current folder and, if WITH_ROOMS, in each room
# below it; a subfolder with a CMakeLists.txt of its own builds a target of its own and is left out.
function(tw_room_sources out patterns with_rooms)
  set(globs)
  foreach(pattern IN LISTS patterns)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  endforeach()
  file(GLOB found CONFIGURE_DEPENDS ${globs})
  set(rooms)
  if(with_rooms)
    file(GLOB rooms LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  endif()
  list(SORT rooms)
  foreach(room IN LISTS rooms)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${room} AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${room}/CMakeLists.txt)
      set(globs)
      foreach(pattern IN LISTS patterns)
        list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${room}/${pattern})
      endforeach()
      file(GLOB in_room CONFIGURE_DEPENDS ${globs})
      list(APPEND found ${in_room})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tw_add_folder_gtest(NAME [ROOMS] [DEPS lib ...] [LABELS ...] [THREADS])
# One test program of every .cpp file (tests and their helpers) in the current folder and, with
# ROOMS, in its rooms.
function(tw_add_folder_gtest name)
  cmake_parse_arguments(A "THREADS;ROOMS" "" "DEPS;LABELS;EXTRA_SOURCES" ${ARGN})
  tw_room_sources(sources "*.cpp" ${A_ROOMS})
  set(threads)
  if(A_THREADS)
    set(threads THREADS)
  endif()
  tw_add_gtest(${name} SOURCES ${sources} ${A_EXTRA_SOURCES} DEPS ${A_DEPS} LABELS ${A_LABELS} ${threads})
endfunction()

# tw_test_costs(PROGRAM SUITE=SECONDS ...)
# The ctest cost of a test program's longest suites (about their seconds in the address-checked
# pass): ctest starts the costliest tests first, so that a run without the timings of earlier runs
# does not end with one long test alone on the machine.
function(tw_test_costs program)
  set_property(TARGET ${program} APPEND PROPERTY TW_SUITE_COSTS ${ARGN})
endfunction()

# tw_export_leak_rule(TARGET)
# Links the leak rule of programs that host the script interpreter (ruby/host/RubyHostLeakRule.cpp)
# and, in the address-sanitizer build, exports its hook, where the sanitizer's run time looks for it.
function(tw_export_leak_rule target)
  target_link_libraries(${target} PRIVATE tw_ruby_leak_rule)
  if(TW_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=__lsan_default_suppressions)
  endif()
endfunction()

# Builds every test program marked THREADS (see tw_add_gtest).
add_custom_target(tw_thread_tests)
