# Every source is compiled on its own, so the build itself shows a source that leans on another's
# includes, and file-scope names need only be unique within their source (docs/decisions/build.md,
# "Each source compiled once").
#
# Precompiled headers (-DYV_PRECOMPILE_HEADERS=ON, the default): the outside headers almost every
# source includes are parsed once per target instead of once per source: the standard library's,
# and for the test suites GoogleTest's. A precompiled header is only worth it where most sources
# use most of it, since loading one costs with its size: the JSON library stays out (a fifth of
# the sources use it, and with it in, the others compiled slower than without any), and so do
# GLib, Pango, Cairo and SDL, which a few sources of the platform layer include. The lists hold
# only headers that do not change with the project, so a precompiled header is made again only
# when the compiler or its flags change. Sources still include what they use: with OFF the tree
# builds too (the header is forced in, so it hides a missing standard include, nothing more).
option(YV_PRECOMPILE_HEADERS "Precompile the standard (and test library) headers of each target" ON)
set(YV_PRECOMPILED_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <deque> <functional> <list> <map> <memory> <mutex> <optional> <set> <span>
    <string> <string_view> <thread> <unordered_map> <utility> <variant> <vector>)
set(YV_PRECOMPILED_TEST_HEADERS <gtest/gtest.h>)
# Targets of fewer sources than this take no precompiled header: making one costs about two
# sources' compile time.
set(YV_PRECOMPILE_MIN_SOURCES 4)

# yv_precompile_headers(<target> [TEST]): the target's sources get YV_PRECOMPILED_HEADERS (and, for
# TEST, YV_PRECOMPILED_TEST_HEADERS) precompiled.
function(yv_precompile_headers target)
  cmake_parse_arguments(A "TEST" "" "" ${ARGN})
  if(NOT YV_PRECOMPILE_HEADERS)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  list(LENGTH srcs count)
  if(count LESS YV_PRECOMPILE_MIN_SOURCES)
    return()
  endif()
  set(headers ${YV_PRECOMPILED_HEADERS})
  if(A_TEST)
    list(APPEND headers ${YV_PRECOMPILED_TEST_HEADERS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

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
    yv_precompile_headers(${target})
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
  yv_precompile_headers(${target} TEST)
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
