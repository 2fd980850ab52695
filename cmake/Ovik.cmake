# Sources of a target are compiled in batches (unity build) unless OVIK_UNITY is off: it
# cuts the clean build several-fold. So names at file scope (also in anonymous namespaces)
# must be unique within a library or test folder; helpers shared by several files belong in a
# header.
#
# One static library per subsystem folder. Sources are globbed so a new module file needs no
# CMake edit; CONFIGURE_DEPENDS re-runs the glob when files are added or removed.
#
#   ovik_library(<name> [DIR <dir>] [EXCLUDE <file>...] [DEPS <target>...] [PRIVATE_DEPS <target>...])
#
# creates target ovik_<name> from <dir>/**/*.cpp (default src/<name>).
function(ovik_library name)
  cmake_parse_arguments(L "" "DIR" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  if(NOT L_DIR)
    set(L_DIR ${PROJECT_SOURCE_DIR}/src/${name})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${L_DIR}/*.cpp)
  foreach(ex IN LISTS L_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "/${ex}$")
  endforeach()
  add_library(ovik_${name} STATIC ${srcs})
  set_target_properties(ovik_${name} PROPERTIES UNITY_BUILD ${OVIK_UNITY} UNITY_BUILD_BATCH_SIZE 8)
  target_include_directories(ovik_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/libs ${PROJECT_SOURCE_DIR})
  target_link_libraries(ovik_${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
endfunction()

# One GoogleTest executable per library: tests/<name>/*.cpp -> test_<name>, one CTest entry.
#
#   ovik_test(<name> DEPS <target>...)
function(ovik_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE
    OVIK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    OVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    OVIK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Test sources share one precompiled header of the heavy third-party headers, and are
  # compiled in batches (unity build), which cuts the sanitizer build's time several-fold.
  target_precompile_headers(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/test_pch.hpp)
  set_target_properties(test_${name} PROPERTIES UNITY_BUILD ${OVIK_UNITY} UNITY_BUILD_BATCH_SIZE 8)
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()
