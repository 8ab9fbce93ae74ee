# Helpers shared by every folder's CMakeLists.txt.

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

# tw_add_library(NAME SOURCES a.cpp b.cpp DEPS other_lib ...)
# A static library of one subsystem folder (or one platform service).
function(tw_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# tw_add_gtest(NAME SOURCES a_test.cpp ... DEPS lib ... [LABELS l ...])
# One GoogleTest program; each test case becomes its own ctest test so that ctest -j spreads them.
function(tw_add_gtest name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} tw_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "TW_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
               LABELS "${A_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()

include(GoogleTest)

# tw_add_folder_library(NAME [DEPS lib ...] [EXTRA_SOURCES ...])
# A static library of every .cpp, .c and .S file directly in the current folder.
function(tw_add_folder_library name)
  cmake_parse_arguments(A "" "" "DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.S)
  tw_add_library(${name} SOURCES ${sources} ${A_EXTRA_SOURCES} DEPS ${A_DEPS})
endfunction()

# tw_add_folder_gtest(NAME [DEPS lib ...] [LABELS ...])
# One test program of every *Test.cpp / *_test.cpp file directly in the current folder, plus
# any other .cpp there (test helpers).
function(tw_add_folder_gtest name)
  cmake_parse_arguments(A "" "" "DEPS;LABELS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  tw_add_gtest(${name} SOURCES ${sources} ${A_EXTRA_SOURCES} DEPS ${A_DEPS} LABELS ${A_LABELS})
endfunction()
