# How the tree is built: one static library per subsystem folder, one test executable per
# library, and the programs. Every target is declared with the libraries it may use (DEPS); that
# list is the one statement of the allowed graph:
#   - the compiler sees only the include folders of those libraries: each library's public
#     include folder is a generated folder in the build tree holding one link, named as the
#     includes spell it (`doc` -> src/doc, `dxf` -> libs/dxf), so "doc/entity.hpp" still reads
#     as it always has;
#   - scripts/check-layering reads the same DEPS back (from layering.json, written at configure
#     time) and fails the build, naming file, include and both libraries, when a file includes a
#     header of a library its target does not depend on, directly or through others.
# Adding a library is one ovik_library() line in src/CMakeLists.txt (or libs/CMakeLists.txt).
#
# Sources are globbed so a new module file needs no CMake edit; CONFIGURE_DEPENDS re-runs the
# glob when files are added or removed.
#
# Unless OVIK_UNITY is off, the sources of each folder of a target are compiled in batches
# (unity build) of about OVIK_UNITY_BYTES bytes of source (OVIK_TEST_UNITY_BYTES for tests, which
# compile at -O0); a batch never mixes folders. Most of a small batch's time goes to the headers
# every file includes, so batches are large, but kept under a minute or so of compiling. So names
# at file scope (also in anonymous namespaces) must be unique within a folder; helpers shared by
# several files belong in a header. A source with SKIP_UNITY_BUILD_INCLUSION is compiled alone.
# The batch files include their sources by paths relative to themselves, so that the same
# tree cloned into another folder compiles to the same text and hits the compiler cache.

set(OVIK_UNITY_BYTES 120000 CACHE STRING "Source bytes per unity batch of a library (about 3,000 lines)")
set(OVIK_TEST_UNITY_BYTES 80000 CACHE STRING "Source bytes per unity batch of a test (about 2,000 lines)")

# Standard headers most libraries use: part of every library precompiled header (see
# _ovik_library_pch below).
set(OVIK_PCH_STD <algorithm> <array> <cmath> <cstddef> <cstdint> <functional> <limits> <map> <memory>
    <optional> <span> <string> <string_view> <utility> <variant> <vector>)

#   ovik_library(<name> [DIR <dir>] [EXCLUDE <regex>...] [DEPS <target>...] [PRIVATE_DEPS <target>...])
#
# creates target ovik_<name> from <dir>/**/*.cpp (default src/<name>). EXCLUDE drops the files
# whose path ends in /<regex> (a file name, or e.g. `cmd/.*` for a subfolder that is a library
# of its own). Its headers are included as "<dir relative to src/ or libs/>/<file>".
function(ovik_library name)
  cmake_parse_arguments(L "" "DIR" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  if(NOT L_DIR)
    set(L_DIR ${PROJECT_SOURCE_DIR}/src/${name})
  endif()
  get_filename_component(L_DIR ${L_DIR} ABSOLUTE)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${L_DIR}/*.cpp)
  foreach(ex IN LISTS L_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "/${ex}$")
  endforeach()
  set(tgt ovik_${name})
  add_library(${tgt} STATIC)
  _ovik_include_folder(${tgt} ${L_DIR} inc root prefix)
  target_include_directories(${tgt} PUBLIC ${inc})
  target_link_libraries(${tgt} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  target_compile_options(${tgt} PRIVATE ${OVIK_LIB_OPT})
  _ovik_register(${tgt} library "${L_DIR}" "${srcs}" "${L_DEPS}" "${L_PRIVATE_DEPS}")
  set_property(GLOBAL PROPERTY OVIK_${tgt}_INCLUDE "${root};${prefix}")
endfunction()

#   ovik_test(<name> [SHARDS <n>] DEPS <target>...)
#
# One GoogleTest executable per library: tests/<name>/*.cpp -> test_<name>, one CTest entry (or
# one per shard).
# Its files may include tests/*.hpp, its own folder's helpers and those of the test folders
# of the libraries it depends on.
function(ovik_test name)
  cmake_parse_arguments(T "" "SHARDS" "DEPS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/tests/${name})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(tgt test_${name})
  add_executable(${tgt})
  target_link_libraries(${tgt} PRIVATE ${T_DEPS} ovik_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${tgt} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${tgt} PRIVATE ${OVIK_TEST_OPT})
  # All test executables share one precompiled header of the heavy third-party headers.
  target_precompile_headers(${tgt} REUSE_FROM ovik_test_support)
  # A long-running executable is split into shards (GoogleTest's own sharding), each its own CTest
  # test, so that they run side by side and each has the whole time limit.
  if(T_SHARDS AND T_SHARDS GREATER 1)
    math(EXPR last "${T_SHARDS} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${name}_${i} COMMAND ${tgt})
      set_tests_properties(${name}_${i} PROPERTIES TIMEOUT 900
                           ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${i}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${tgt})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  endif()
  _ovik_register(${tgt} test "${dir}" "${srcs}" "${T_DEPS}" "")
  set_property(GLOBAL PROPERTY OVIK_${tgt}_SUBJECT ovik_${name})
endfunction()

#   ovik_executable(<name> SOURCES <file>... DEPS <target>... [BUILD_IF <variable>])
#
# A program (or benchmark or fuzz target), compiled file by file. With BUILD_IF, it is only built
# when that variable is on; its includes are checked either way.
function(ovik_executable name)
  cmake_parse_arguments(E "" "BUILD_IF" "SOURCES;DEPS" ${ARGN})
  set(srcs)
  foreach(s IN LISTS E_SOURCES)
    get_filename_component(s ${s} ABSOLUTE)
    list(APPEND srcs ${s})
  endforeach()
  _ovik_register(${name} program "" "${srcs}" "${E_DEPS}" "")
  if(E_BUILD_IF AND NOT ${E_BUILD_IF})
    return()
  endif()
  add_executable(${name})
  target_link_libraries(${name} PRIVATE ${E_DEPS})
  target_compile_options(${name} PRIVATE ${OVIK_LIB_OPT})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# The support object linked into every test: the folders the tests read, in one generated
# source rather than as definitions on every test's command line (absolute paths there would
# keep a clone in another folder from hitting the compiler cache), and the shared precompiled
# header.
function(ovik_test_support)
  set(gen ${PROJECT_BINARY_DIR}/generated/test_paths.cpp)
  file(GENERATE OUTPUT ${gen} CONTENT "// Generated by CMake: the folders of this build.
#include \"test_paths.hpp\"

namespace ovik_test {
const char* source_dir() { return \"${PROJECT_SOURCE_DIR}\"; }
const char* binary_dir() { return \"${PROJECT_BINARY_DIR}\"; }
const char* test_data_dir() { return \"${PROJECT_SOURCE_DIR}/tests/data\"; }
const char* cli_exe() { return \"$<TARGET_FILE:ovik-cli>\"; }
}  // namespace ovik_test
")
  add_library(ovik_test_support OBJECT ${gen})
  target_include_directories(ovik_test_support PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The same interface as the test executables, so that the precompiled header fits them.
  target_link_libraries(ovik_test_support PRIVATE GTest::gtest GTest::gmock fmt::fmt nlohmann_json::nlohmann_json)
  target_compile_options(ovik_test_support PRIVATE ${OVIK_TEST_OPT})
  # Named in quotes, so that CMake's wrapper header names no absolute path.
  target_precompile_headers(ovik_test_support PRIVATE [["test_pch.hpp"]])
endfunction()

# ---------------------------------------------------------------------------------------------
# Internals

# The generated public include folder of a library: <build>/include/<target>/<prefix> -> <dir>.
function(_ovik_include_folder tgt dir out_inc out_root out_prefix)
  set(root)
  foreach(r ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/libs)
    string(FIND "${dir}/" "${r}/" at)
    if(at EQUAL 0)
      set(root ${r})
      break()
    endif()
  endforeach()
  if(NOT root)
    get_filename_component(root ${dir} DIRECTORY)
  endif()
  file(RELATIVE_PATH prefix ${root} ${dir})
  set(inc ${PROJECT_BINARY_DIR}/include/${tgt})
  set(link ${inc}/${prefix})
  get_filename_component(link_dir ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${link_dir})
  file(RELATIVE_PATH target ${link_dir} ${dir})
  set(current "")
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} current)
  endif()
  if(NOT current STREQUAL target)
    file(CREATE_LINK ${target} ${link} RESULT failed SYMBOLIC)
    if(failed)
      message(FATAL_ERROR "cannot link ${link} -> ${target}: ${failed}")
    endif()
  endif()
  set(${out_inc} ${inc} PARENT_SCOPE)
  set(${out_root} ${root} PARENT_SCOPE)
  set(${out_prefix} ${prefix} PARENT_SCOPE)
endfunction()

function(_ovik_register tgt kind dir srcs deps private_deps)
  set_property(GLOBAL APPEND PROPERTY OVIK_TARGETS ${tgt})
  set_property(GLOBAL PROPERTY OVIK_${tgt}_KIND ${kind})
  set_property(GLOBAL PROPERTY OVIK_${tgt}_DIR "${dir}")
  set_property(GLOBAL PROPERTY OVIK_${tgt}_SOURCES "${srcs}")
  set_property(GLOBAL PROPERTY OVIK_${tgt}_DEPS "${deps}")
  set_property(GLOBAL PROPERTY OVIK_${tgt}_PRIVATE_DEPS "${private_deps}")
  set_property(GLOBAL PROPERTY OVIK_${tgt}_SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# How many of the files given include a header matching `regex` (e.g. "<fmt/").
function(_ovik_count_includes out regex)
  set(count 0)
  foreach(f IN LISTS ARGN)
    file(STRINGS ${f} hit REGEX "^[ \t]*#[ \t]*include[ \t]*${regex}" LIMIT_COUNT 1)
    if(hit)
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# A library's precompiled header: the common standard headers, plus fmt when the library's own
# files include it, and nlohmann JSON when at least a quarter of its sources include it (in the
# header it costs every translation unit some seconds, also those that do not use it).
# Libraries with the same set share one (the first of them compiles it); a library of fewer than
# three translation units goes without, as making the header costs more than it saves there.
function(_ovik_library_pch tgt dir units deps)
  if(units LESS 3)
    return()
  endif()
  file(GLOB_RECURSE files ${dir}/*.cpp ${dir}/*.hpp)
  _ovik_count_includes(fmt "<fmt/" ${files})
  file(GLOB_RECURSE sources ${dir}/*.cpp)
  _ovik_count_includes(json "<nlohmann/json.hpp>" ${sources})
  list(LENGTH sources n)
  math(EXPR json4 "${json} * 4")
  if(json4 GREATER_EQUAL n)
    set(json ON)
  else()
    set(json OFF)
  endif()
  set(variant std)
  set(headers ${OVIK_PCH_STD})
  if(fmt)
    string(APPEND variant _fmt)
    list(APPEND headers <fmt/core.h>)
  endif()
  if(json)
    string(APPEND variant _json)
    list(APPEND headers <nlohmann/json.hpp>)
  endif()
  # The precompiled header fits only compiles with the same definitions: libraries with other
  # packages of their own (e.g. Boost, which defines BOOST_ALL_NO_LIB) have their own.
  foreach(d IN LISTS deps)
    if(NOT d MATCHES "^ovik_" AND NOT d STREQUAL "fmt::fmt" AND NOT d STREQUAL "nlohmann_json::nlohmann_json")
      string(MAKE_C_IDENTIFIER "${d}" id)
      string(APPEND variant _${id})
    endif()
  endforeach()
  get_property(owner GLOBAL PROPERTY OVIK_PCH_${variant})
  if(owner)
    target_precompile_headers(${tgt} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${tgt} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY OVIK_PCH_${variant} ${tgt})
  endif()
endfunction()

# Batches per folder; the batch files go to <build>/unity/<target>/.
function(_ovik_unity tgt srcs defdir budget out_units)
  set(udir ${PROJECT_BINARY_DIR}/unity/${tgt})
  set(dirs)
  set(alone)
  foreach(s IN LISTS srcs)
    get_source_file_property(skip ${s} DIRECTORY ${defdir} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      list(APPEND alone ${s})
      continue()
    endif()
    get_filename_component(d ${s} DIRECTORY)
    string(MD5 key ${d})
    if(NOT DEFINED files_${key})
      list(APPEND dirs ${d})
    endif()
    list(APPEND files_${key} ${s})
  endforeach()
  set(out ${alone})
  list(SORT dirs)
  foreach(d IN LISTS dirs)
    string(MD5 key ${d})
    set(files ${files_${key}})
    list(SORT files)
    list(LENGTH files n)
    if(n EQUAL 1)
      list(APPEND out ${files})
      continue()
    endif()
    set(total 0)
    foreach(f IN LISTS files)
      file(SIZE ${f} size)
      math(EXPR total "${total} + ${size}")
    endforeach()
    # As many batches as the budget asks, of even size.
    math(EXPR batches "(${total} + ${budget} - 1) / ${budget}")
    math(EXPR share "${total} / ${batches}")
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${d})
    string(REPLACE "/" "_" stem "${rel}")
    set(index 0)
    set(filled 0)
    set(content "")
    foreach(f IN LISTS files)
      file(SIZE ${f} size)
      if(filled GREATER 0 AND filled GREATER_EQUAL share)
        _ovik_write_batch(${udir}/${stem}_${index}.cpp "${content}" out)
        math(EXPR index "${index} + 1")
        set(filled 0)
        set(content "")
      endif()
      file(RELATIVE_PATH inc ${udir} ${f})
      string(APPEND content "#include \"${inc}\"\n")
      math(EXPR filled "${filled} + ${size}")
    endforeach()
    _ovik_write_batch(${udir}/${stem}_${index}.cpp "${content}" out)
  endforeach()
  target_sources(${tgt} PRIVATE ${out})
  list(LENGTH out units)
  set(${out_units} ${units} PARENT_SCOPE)
endfunction()

macro(_ovik_write_batch file content list)
  # file(CONFIGURE) leaves an unchanged file alone, so a re-run of CMake recompiles nothing.
  file(CONFIGURE OUTPUT ${file} CONTENT "// Generated by CMake: one batch of sources of one folder.\n${content}" @ONLY)
  list(APPEND ${list} ${file})
endmacro()

function(_ovik_json_list out)
  set(items)
  foreach(x IN LISTS ARGN)
    list(APPEND items "\"${x}\"")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

# Runs once all CMakeLists.txt are read: adds each target's sources (batched or not), its
# precompiled header, and the layering check that every target waits for.
function(_ovik_finish)
  get_property(targets GLOBAL PROPERTY OVIK_TARGETS)
  set(entries)
  set(scanned ${PROJECT_SOURCE_DIR}/scripts/check-layering)
  foreach(t IN LISTS targets)
    foreach(p KIND DIR SOURCES DEPS PRIVATE_DEPS SOURCE_DIR INCLUDE SUBJECT)
      get_property(${p} GLOBAL PROPERTY OVIK_${t}_${p})
    endforeach()
    if(TARGET ${t})
      # Programs are compiled file by file: each benchmark or fuzz target stands alone.
      set(budget ${OVIK_UNITY_BYTES})
      if(KIND STREQUAL "test")
        set(budget ${OVIK_TEST_UNITY_BYTES})
      endif()
      if(OVIK_UNITY AND NOT KIND STREQUAL "program")
        _ovik_unity(${t} "${SOURCES}" ${SOURCE_DIR} ${budget} units)
      else()
        target_sources(${t} PRIVATE ${SOURCES})
        list(LENGTH SOURCES units)
      endif()
      # Not in the fuzz build, whose flags differ per target.
      if(KIND STREQUAL "library" AND NOT OVIK_FUZZ)
        _ovik_library_pch(${t} ${DIR} ${units} "${DEPS};${PRIVATE_DEPS}")
      endif()
      add_dependencies(${t} ovik_layering)
    endif()
    list(APPEND scanned ${SOURCES})
    if(DIR)
      file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${DIR}/*.hpp ${DIR}/*.h ${DIR}/*.inc ${DIR}/*.def)
      list(APPEND scanned ${headers})
    endif()
    set(rel_sources)
    foreach(s IN LISTS SOURCES)
      file(RELATIVE_PATH r ${PROJECT_SOURCE_DIR} ${s})
      list(APPEND rel_sources ${r})
    endforeach()
    set(rel_dir "")
    if(DIR)
      file(RELATIVE_PATH rel_dir ${PROJECT_SOURCE_DIR} ${DIR})
    endif()
    set(root "")
    set(prefix "")
    if(INCLUDE)
      list(GET INCLUDE 0 root)
      list(GET INCLUDE 1 prefix)
      file(RELATIVE_PATH root ${PROJECT_SOURCE_DIR} ${root})
    endif()
    set(deps)
    set(private_deps)
    foreach(d IN LISTS DEPS)
      if(d MATCHES "^ovik_")
        list(APPEND deps ${d})
      endif()
    endforeach()
    foreach(d IN LISTS PRIVATE_DEPS)
      if(d MATCHES "^ovik_")
        list(APPEND private_deps ${d})
      endif()
    endforeach()
    _ovik_json_list(j_sources ${rel_sources})
    _ovik_json_list(j_deps ${deps})
    _ovik_json_list(j_private ${private_deps})
    list(APPEND entries "    {\"name\": \"${t}\", \"kind\": \"${KIND}\", \"dir\": \"${rel_dir}\", \"include_root\": \"${root}\", \"prefix\": \"${prefix}\", \"subject\": \"${SUBJECT}\",\n     \"deps\": ${j_deps}, \"private_deps\": ${j_private},\n     \"sources\": ${j_sources}}")
  endforeach()
  file(GLOB shared_test_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*.hpp)
  list(APPEND scanned ${shared_test_headers})
  list(JOIN entries ",\n" body)
  set(manifest ${PROJECT_BINARY_DIR}/layering.json)
  file(CONFIGURE OUTPUT ${manifest} CONTENT "{\n  \"source_dir\": \"${PROJECT_SOURCE_DIR}\",\n  \"targets\": [\n${body}\n  ]\n}\n" @ONLY)
  list(REMOVE_DUPLICATES scanned)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/layering.ok
    COMMAND ${OVIK_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/check-layering ${manifest}
    COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/layering.ok
    DEPENDS ${manifest} ${scanned}
    COMMENT "Checking every include against the library graph"
    VERBATIM)
  add_custom_target(ovik_layering DEPENDS ${PROJECT_BINARY_DIR}/layering.ok)
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _ovik_finish)
