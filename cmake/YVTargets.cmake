# Each target's sources are compiled in unity batches (below), so the build itself no longer shows
# a source that leans on a batch neighbour's includes: scripts/check-includes does, and file-scope
# names must be unique within a batch (docs/decisions/build.md, "Unity batches, and the include
# check of a change").
#
# Precompiled headers (-DYV_PRECOMPILE_HEADERS=ON, the default): the outside headers almost every
# source includes are parsed once for the whole build instead of once per source: the standard
# library's, and for the test suites GoogleTest's. A precompiled header is only worth it where most
# sources use most of it, since loading one costs with its size: the JSON library stays out (a
# sixth of the sources use it, and with it in, the others compiled slower than without any), and
# so do GLib, Pango, Cairo and SDL, which a few sources of the platform layer include. The lists
# hold only headers that do not change with the project, so a precompiled header is made again only
# when the compiler or its flags change. Sources still include what they use: with OFF the tree
# builds too (the header is forced in, so it hides a missing standard include, nothing more).
option(YV_PRECOMPILE_HEADERS "Precompile the standard (and test library) headers once for the build" ON)
set(YV_PRECOMPILED_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <deque> <functional> <list> <map> <memory> <mutex> <optional> <set> <span>
    <string> <string_view> <thread> <unordered_map> <utility> <variant> <vector>)
# clang reads a precompiled header lazily, as a source asks for its declarations: a larger one
# costs the sources that do not use it next to nothing, so it also holds <filesystem> and the JSON
# library (a quarter and a sixth of the sources, the heaviest outside headers of the build). GCC
# loads the whole of it into every compile.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND YV_PRECOMPILED_HEADERS <filesystem> <nlohmann/json.hpp>)
endif()
set(YV_PRECOMPILED_TEST_HEADERS <gtest/gtest.h>)

# A precompiled header serves only compiles whose settings match the ones it was made with: the
# compilers refuse it for another position-independence (GCC) or thread setting (clang), and for a
# macro it reads defined otherwise (so a test's GTEST_HAS_PTHREAD). Every program here is threaded,
# so every source is compiled with -pthread; then three kinds of targets remain, and each kind
# shares one precompiled header, made by a target of its own (yv_precompiled_<kind>, an empty
# source): "test" (the targets that link GoogleTest or the tests' support library; they get
# GoogleTest's header too), "pic" (position-independent: shared objects and the libraries they are
# made of) and "code" (the rest). A macro a target defines that the headers do not read does not
# matter. GCC warns (-Winvalid-pch) and parses the headers instead when a precompiled header does
# not fit; scripts/build-cost counts such warnings.
add_compile_options(-pthread)

# Unity batches (-DYV_UNITY_BUILD=ON, the default): a target's sources are compiled in batches of
# YV_UNITY_BATCH_SIZE, each batch one translation unit, so the project's headers are parsed and
# their templates instantiated once a batch instead of once a source. Sources of one target then
# share a namespace scope: file-scope names must not repeat within a batch. A source that leans on
# an include of another in its batch is found by scripts/check-includes, which compiles the
# sources and headers a change touched alone.
option(YV_UNITY_BUILD "Compile each target's sources in batches" ON)
set(YV_UNITY_BATCH_SIZE 8 CACHE STRING "Sources a unity batch holds")
if(YV_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${YV_UNITY_BATCH_SIZE})
  # GCC warns when a class of an included file uses a type of an anonymous namespace (meant for
  # headers); a batch includes its sources, so a test fixture of a file's own namespace would warn.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()

# Test sources are compiled at YV_TEST_OPTIMIZATION in the optimised builds (Release, the default):
# a test's own code is calls and comparisons, whose optimisation at -O2 cost a test source more than
# half its compile time; the code under test is compiled as always. The sanitizer and fuzz builds
# set their own level for everything.
set(YV_TEST_OPTIMIZATION "-O0" CACHE STRING "Optimisation of the test suites' own sources in optimised builds")

# Every target with C++ sources, made anywhere in the tree, is of one kind, once every folder has
# made its targets (their settings are known then): "test" (the targets that link GoogleTest or the
# tests' support library), "pic" (position-independent: shared objects and the libraries they are
# made of) or "code" (the rest). The kind chooses the precompiled header and the tests' optimisation.
function(_yv_targets_of_folder dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _yv_targets_of_folder(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_yv_settle_targets)
  _yv_targets_of_folder(${PROJECT_SOURCE_DIR} targets)
  set(empty ${PROJECT_BINARY_DIR}/yv_precompiled.cpp)
  file(CONFIGURE OUTPUT ${empty} CONTENT "// The precompiled headers' own target compiles nothing else.\n")
  set(test_options)
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND YV_TEST_OPTIMIZATION)
    set(test_options ${YV_TEST_OPTIMIZATION})
  endif()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(srcs ${target} SOURCES)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR
       NOT srcs MATCHES "\\.cpp(;|$)")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
    if(links MATCHES "(^|;)(GTest::gtest|GTest::gmock|yv_test_main|yv_test_application)(;|$)")
      set(kind test)
      if(test_options)
        target_compile_options(${target} PRIVATE ${test_options})
      endif()
      if(YV_LINKER_LLD)
        target_link_options(${target} PRIVATE -fuse-ld=lld)
      endif()
    elseif(pic OR type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      set(kind pic)
    else()
      set(kind code)
    endif()
    if(NOT kind STREQUAL "test" AND type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$" AND
       YV_PACK_RELOCATIONS)
      target_link_options(${target} PRIVATE ${YV_PACK_RELOCATIONS})
    endif()
    if(NOT YV_PRECOMPILE_HEADERS)
      continue()
    endif()
    set(host yv_precompiled_${kind})
    if(NOT TARGET ${host})
      add_library(${host} OBJECT ${empty})
      set_target_properties(${host} PROPERTIES UNITY_BUILD OFF)
      set(headers ${YV_PRECOMPILED_HEADERS})
      if(kind STREQUAL "test")
        list(APPEND headers ${YV_PRECOMPILED_TEST_HEADERS})
        # GoogleTest's settings (tests/CMakeLists.txt finds it for the whole build).
        target_link_libraries(${host} PRIVATE GTest::gtest GTest::gmock)
        if(test_options)
          target_compile_options(${host} PRIVATE ${test_options})
        endif()
      elseif(kind STREQUAL "pic")
        set_target_properties(${host} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      endif()
      target_precompile_headers(${host} PRIVATE ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _yv_settle_targets)
if(YV_PRECOMPILE_HEADERS)
  # GCC 12 forgets, for code that comes from a precompiled header, that it is a system header's: its
  # flow-based checks of array bounds and string operations then report their known false
  # positives from inside std::string (copies it inlines into our functions), 15 in the whole build
  # and none in our code; compiled without the precompiled header the same sources report nothing.
  # Those three checks are off for GCC; clang's builds (sanitizers, fuzzing) keep their own.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds$<SEMICOLON>-Wno-stringop-overread$<SEMICOLON>-Wno-stringop-overflow>)
  endif()
endif()

# yv_library(<target> DIR <folder> [DEPS <targets...>] [EXCLUDE <subfolders...>])
# One library made of every .cpp under <folder> (recursively), but those under the EXCLUDE
# subfolders of <folder> (libraries of their own). Include paths are rooted at the project root,
# so headers are included as "platform/foundation/RunLoop.h".
function(yv_library target)
  cmake_parse_arguments(A "" "DIR" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  foreach(sub ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${A_DIR}/${sub}/")
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

# yv_suite_needs(<targets...>): the test suites run these executables, so the `suites` target
# (every executable the suites run, and nothing else) builds them.
function(yv_suite_needs)
  set_property(GLOBAL APPEND PROPERTY YV_SUITE_TARGETS ${ARGN})
endfunction()

# How the suites' cases become CTest tests. 0 (the default): the cases of one GoogleTest suite
# share one process ("Suite", up to YV_TEST_GROUP_CASES cases a test, else "Suite:1of2", ...),
# and each case of a value-parameterized suite is a test of its own (cmake/YVTestGroups.cmake
# lists them at test time, as GoogleTest's discovery does). Starting a test process costs more
# than most cases (docs/decisions/build.md). N > 0: each executable is N tests ("<target>/1" ..
# "<target>/N"), each of which runs every N-th case of it in one process (GoogleTest's
# sharding), which the sanitizer builds use: there, starting and ending an instrumented process
# costs more still. GTEST_FILTER in the environment then picks cases.
set(YV_TEST_SHARDS 0 CACHE STRING "Processes per suite; 0: one per GoogleTest suite")
set(YV_TEST_GROUP_CASES 10 CACHE STRING "Most cases of a suite that one test process runs")
# Seconds one test (a suite's group, or a shard of an executable) may take before CTest stops it.
set(YV_TEST_TIMEOUT 300 CACHE STRING "Seconds one test may take")
set(YV_TEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/YVTestGroups.cmake)

# yv_test(<target> SOURCES <files...> [LIBS <targets...>] [COST <n>] [CASES_ALONE <suites...>])
# One GoogleTest executable; its cases become CTest tests (a suite's cases share one, see
# YV_TEST_SHARDS) labelled with the target's name (so `ctest -L` runs the suites of the
# executables a partial build made). COST (default 0) ranks the executable's tests when CTest
# runs tests side by side and knows no times of its own yet: the costliest start first, so that a
# long one does not start last. Each case of the CASES_ALONE suites is a test of its own (cases
# that start processes of their own: sharing a process saves nothing there, and they run side by
# side).
function(yv_test target)
  cmake_parse_arguments(A "" "COST" "SOURCES;LIBS;CASES_ALONE" ${ARGN})
  if(NOT A_COST)
    set(A_COST 0)
  endif()
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS} yv_test_main)
  yv_suite_needs(${target})
  set_property(GLOBAL APPEND PROPERTY YV_TEST_EXECUTABLES ${target})
  if(YV_TEST_SHARDS GREATER 0)
    foreach(shard RANGE 1 ${YV_TEST_SHARDS})
      math(EXPR index "${shard} - 1")
      add_test(NAME ${target}/${shard} COMMAND ${target})
      set_tests_properties(${target}/${shard} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${YV_TEST_SHARDS};GTEST_SHARD_INDEX=${index}"
        TIMEOUT ${YV_TEST_TIMEOUT} LABELS ${target} COST ${A_COST})
    endforeach()
  else()
    # Listed when CTest starts and the executable (or this file) is newer than the list.
    set(groups "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake")
    set(exe "$<TARGET_FILE:${target}>")
    file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake" CONTENT
"if(EXISTS [==[${exe}]==])
  if(NOT EXISTS [==[${groups}]==] OR NOT [==[${groups}]==] IS_NEWER_THAN [==[${exe}]==] OR
     NOT [==[${groups}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR
     NOT [==[${groups}]==] IS_NEWER_THAN [==[${YV_TEST_GROUPS_SCRIPT}]==])
    include([==[${YV_TEST_GROUPS_SCRIPT}]==])
    yv_write_test_groups(EXECUTABLE [==[${exe}]==] WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
                         OUTPUT [==[${groups}]==] MAX_CASES ${YV_TEST_GROUP_CASES} ALONE ${A_CASES_ALONE}
                         PROPERTIES TIMEOUT ${YV_TEST_TIMEOUT} LABELS ${target} COST ${A_COST})
  endif()
  include([==[${groups}]==])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  endif()
endfunction()
