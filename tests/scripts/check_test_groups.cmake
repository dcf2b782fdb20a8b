# The grouping of cases into CTest tests (cmake/YVTestGroups.cmake), run on the listing of a
# stand-in executable: every case that GoogleTest would run is in exactly one test, a long suite
# is cut into equal shares, each case of a value-parameterized suite and of a suite named ALONE is
# a test of its own,
# disabled cases are in none, and only a one-case test counts as skipped when its case skips.
#   cmake -DSCRIPT=<cmake/YVTestGroups.cmake> -DWORK=<folder> -P check_test_groups.cmake
cmake_minimum_required(VERSION 3.25)
include(${SCRIPT})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# GoogleTest's listing; the parameter comments hold what a CMake list would split on.
set(listing [=[Small.
  A
  B
Big.
  C1
  C2
  C3
  C4
  C5
  C6
  C7
  C8
  C9
  C10
Inst/Param.
  Case/alpha  # GetParam() = "a;b[c]"
  Case/beta  # GetParam() = 4-byte object <02-00 00-00>
DISABLED_Off.
  X
Mixed.
  DISABLED_Y
  Z
Typed/0.  # TypeParam = std::vector<int>
  T
Spawns.
  P
  Q
]=])
file(WRITE ${WORK}/listing.txt "${listing}")
file(WRITE ${WORK}/lister "#!/bin/sh\ncat '${WORK}/listing.txt'\n")
file(CHMOD ${WORK}/lister PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

yv_write_test_groups(EXECUTABLE ${WORK}/lister WORKING_DIRECTORY ${WORK} OUTPUT ${WORK}/groups.cmake
                     MAX_CASES 4 ALONE Spawns PROPERTIES LABELS lister_tests TIMEOUT 300)

# What the written file asks of CTest, recorded (script mode has no tests of its own).
set(names "")
# Kept under the name made an identifier ("Big:1of3" is Big_1of3).
function(add_test name exe filter)
  string(MAKE_C_IDENTIFIER "${name}" key)
  set(names ${names} "${name}" PARENT_SCOPE)
  set(filter_${key} "${filter}" PARENT_SCOPE)
  set(exe_${key} "${exe}" PARENT_SCOPE)
endfunction()
function(set_tests_properties name keyword)
  string(MAKE_C_IDENTIFIER "${name}" key)
  set(props_${key} "${ARGN}" PARENT_SCOPE)
endfunction()
include(${WORK}/groups.cmake)

set(failures "")
macro(fail message)
  list(APPEND failures "${message}")
endmacro()

set(expected_names Small Big:1of3 Big:2of3 Big:3of3 Inst/Param.Case/alpha Inst/Param.Case/beta Mixed Typed/0
                   Spawns.P Spawns.Q)
if(NOT names STREQUAL expected_names)
  fail("tests are [${names}], expected [${expected_names}]")
endif()
if(NOT filter_Small STREQUAL "--gtest_filter=Small.*")
  fail("a whole suite is filtered by its name: ${filter_Small}")
endif()
if(NOT filter_Big_1of3 STREQUAL "--gtest_filter=Big.C1:Big.C2:Big.C3")
  fail("first share: ${filter_Big_1of3}")
endif()
if(NOT filter_Big_3of3 STREQUAL "--gtest_filter=Big.C7:Big.C8:Big.C9:Big.C10")
  fail("last share: ${filter_Big_3of3}")
endif()
if(NOT exe_Small STREQUAL "${WORK}/lister")
  fail("the executable is not run: ${exe_Small}")
endif()

# Every case GoogleTest would run (not DISABLED_) is in the filter of exactly one test.
set(cases Small.A Small.B Big.C1 Big.C2 Big.C3 Big.C4 Big.C5 Big.C6 Big.C7 Big.C8 Big.C9 Big.C10
          Inst/Param.Case/alpha Inst/Param.Case/beta Mixed.Z Typed/0.T Spawns.P Spawns.Q)
foreach(case ${cases})
  string(REGEX REPLACE "\\.[^.]*$" "" suite "${case}")
  set(hits 0)
  foreach(name ${names})
    string(MAKE_C_IDENTIFIER "${name}" key)
    string(REPLACE "--gtest_filter=" "" patterns "${filter_${key}}")
    string(REPLACE ":" ";" patterns "${patterns}")
    foreach(pattern ${patterns})
      if(pattern STREQUAL case OR pattern STREQUAL "${suite}.*")
        math(EXPR hits "${hits} + 1")
      endif()
    endforeach()
  endforeach()
  if(NOT hits EQUAL 1)
    fail("${case} is in ${hits} tests")
  endif()
endforeach()
foreach(name ${names})
  string(MAKE_C_IDENTIFIER "${name}" key)
  if(filter_${key} MATCHES "DISABLED_")
    fail("${name} names a disabled case")
  endif()
endforeach()

# Properties: the given ones on every test; the skip rule only where one case runs.
foreach(name ${names})
  string(MAKE_C_IDENTIFIER "${name}" key)
  if(NOT props_${key} MATCHES "WORKING_DIRECTORY;${WORK};LABELS;lister_tests;TIMEOUT;300")
    fail("${name} lacks its properties: ${props_${key}}")
  endif()
endforeach()
foreach(name Inst/Param.Case/alpha Mixed Typed/0 Spawns.P)
  string(MAKE_C_IDENTIFIER "${name}" key)
  if(NOT props_${key} MATCHES "SKIP_REGULAR_EXPRESSION")
    fail("the one-case test ${name} never counts as skipped")
  endif()
endforeach()
foreach(name Small Big:1of3)
  string(MAKE_C_IDENTIFIER "${name}" key)
  if(props_${key} MATCHES "SKIP_REGULAR_EXPRESSION")
    fail("${name} would count as skipped when one of its cases skips")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Grouping of cases:\n  ${text}")
endif()
message(STATUS "Grouping of cases: ${names}")
