# Test-time discovery of a test executable's cases, grouped into CTest tests (yv_test includes
# this from the file CTest reads; docs/decisions/build.md, "Cases share a process by suite").
#
# yv_write_test_groups(EXECUTABLE <path> WORKING_DIRECTORY <dir> OUTPUT <file>
#                      MAX_CASES <n> [ALONE <suites...>] PROPERTIES <test properties...>)
# Lists the executable's cases (--gtest_list_tests) and writes to OUTPUT one add_test per group:
# - every case of a value-parameterized suite ("Inst/Suite.Case/param") is a test of its own,
#   named as the case, so that its cases (the tour's lists, the fault tour's kinds) run side by
#   side; so is every case of the ALONE suites (cases that start processes of their own, whose
#   start a shared process does not save);
# - the other cases of a suite are one test named after the suite ("Suite", filter "Suite.*"),
#   or, for a suite of more than MAX_CASES cases, tests of equal share named "Suite:1of3",
#   "Suite:2of3", ... (each filtering its cases by name), so that no one process runs long.
# Every test gets PROPERTIES; a test of one case also counts as skipped when its case skips, as
# GoogleTest's own discovery does (a group whose case skips passes: the skip is in its output).
# Cases named DISABLED_ are left out, as GoogleTest leaves them out of a run.

# CTest reads this without the project's policies (IN_LIST needs them).
cmake_minimum_required(VERSION 3.25)

function(yv_write_test_groups)
  cmake_parse_arguments(A "" "EXECUTABLE;WORKING_DIRECTORY;OUTPUT;MAX_CASES" "ALONE;PROPERTIES" ${ARGN})
  execute_process(COMMAND "${A_EXECUTABLE}" --gtest_list_tests
                  WORKING_DIRECTORY "${A_WORKING_DIRECTORY}" TIMEOUT 60
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the cases of ${A_EXECUTABLE} failed (${status}):\n${listing}${errors}")
  endif()
  # Names of suites and cases are C++ identifiers joined by "/" (and a parameter's name); the
  # comments GoogleTest adds ("# GetParam() = ...", "# TypeParam = ...") may hold anything, so
  # they go before the listing is split into lines.
  string(REGEX REPLACE "[ \t]*#[^\n]*" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")

  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ([^ ]+)$")
      set(name "${CMAKE_MATCH_1}")
      if(suite STREQUAL "" OR name MATCHES "^DISABLED_" OR suite MATCHES "(^|/)DISABLED_")
        continue()
      endif()
      if(name MATCHES "/" OR suite IN_LIST A_ALONE)
        list(APPEND "param_${suite}" "${name}")
      else()
        list(APPEND "plain_${suite}" "${name}")
      endif()
    elseif(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
    endif()
  endforeach()

  set(script "")
  foreach(suite IN LISTS suites)
    foreach(case IN LISTS "param_${suite}")
      _yv_add_group(script "${suite}.${case}" "${suite}.${case}" 1)
    endforeach()
    set(plain ${plain_${suite}})
    list(LENGTH plain count)
    if(count EQUAL 0)
      continue()
    endif()
    # A suite's cases are all parameterized or none (GoogleTest names an instantiated suite
    # "Inst/Suite"), so "Suite.*" runs the plain ones.
    if(count LESS_EQUAL A_MAX_CASES)
      _yv_add_group(script "${suite}" "${suite}.*" ${count})
      continue()
    endif()
    # Equal shares in the listing's order (the order of the source), so that neighbouring cases,
    # which often wait alike, stay together.
    math(EXPR parts "(${count} + ${A_MAX_CASES} - 1) / ${A_MAX_CASES}")
    set(first 0)
    foreach(part RANGE 1 ${parts})
      math(EXPR last "${count} * ${part} / ${parts}")
      math(EXPR length "${last} - ${first}")
      list(SUBLIST plain ${first} ${length} share)
      list(TRANSFORM share PREPEND "${suite}.")
      list(JOIN share ":" filter)
      _yv_add_group(script "${suite}:${part}of${parts}" "${filter}" ${length})
      set(first ${last})
    endforeach()
  endforeach()
  file(WRITE "${A_OUTPUT}" "${script}")
endfunction()

# Appends to <var> the add_test and set_tests_properties of one group (A_* of the caller).
function(_yv_add_group var name filter cases)
  set(props WORKING_DIRECTORY "${A_WORKING_DIRECTORY}" ${A_PROPERTIES})
  if(cases EQUAL 1)
    list(APPEND props SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
  set(quoted "")
  foreach(p IN LISTS props)
    string(APPEND quoted " [==[${p}]==]")
  endforeach()
  set(${var} "${${var}}add_test([==[${name}]==] [==[${A_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])
set_tests_properties([==[${name}]==] PROPERTIES${quoted})
" PARENT_SCOPE)
endfunction()
