# Precompiled headers (-DYV_PRECOMPILE_HEADERS=ON): every library parses the standard headers
# almost all its sources include once instead of once per source (a fifth to a third of a
# typical source's compile time). The list holds only headers that do not change with the
# project, so a precompiled header is made again only when the compiler or its flags change.
# The JSON library stays out: loading a precompiled header costs with its size, and with JSON
# in it sources that do not use JSON (most) compiled slower than without any. Sources still
# include what they use: the build without must stay green too.
option(YV_PRECOMPILE_HEADERS "Precompile the standard headers of each library" OFF)
set(YV_PRECOMPILED_HEADERS
    <algorithm> <array> <chrono> <cstdint> <cstring> <deque> <functional> <map> <memory> <mutex>
    <optional> <set> <string> <string_view> <unordered_map> <utility> <vector>)

# yv_precompile_headers(<target>): the target's sources get YV_PRECOMPILED_HEADERS precompiled.
function(yv_precompile_headers target)
  if(YV_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} PRIVATE ${YV_PRECOMPILED_HEADERS})
  endif()
endfunction()

# yv_library(<target> DIR <folder> [DEPS <targets...>])
# One library made of every .cpp under <folder> (recursively). Include paths are rooted at the
# project root, so headers are included as "platform/foundation/RunLoop.h".
function(yv_library target)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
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

# yv_test(<target> SOURCES <files...> [LIBS <targets...>])
# One GoogleTest executable; every test case becomes a CTest test.
function(yv_test target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS} yv_test_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
