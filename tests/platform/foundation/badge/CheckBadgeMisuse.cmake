# Compiles BadgeMisuse.cpp (syntax only) and checks the outcome. Without MISUSE it must compile.
# With MISUSE=1 every line marked "refused" must fail, each with one error naming the pass-key's
# private constructor, and no other line may fail.
#   cmake -DCOMPILER=<c++> -DSTD_FLAG=-std=c++20 -DROOT=<source root> [-DMISUSE=1] -P CheckBadgeMisuse.cmake
cmake_policy(VERSION 3.25)
set(source ${CMAKE_CURRENT_LIST_DIR}/BadgeMisuse.cpp)
set(define)
if(MISUSE)
  set(define -DYV_BADGE_MISUSE)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${COMPILER} ${STD_FLAG} -fsyntax-only -I${ROOT} ${define} ${source}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT MISUSE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the pass-key members no longer compile as declared:\n${output}")
  endif()
  return()
endif()

# The lines that must be refused, and the lines that were, with why.
file(STRINGS ${source} lines)
set(expected)
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "// refused$")
    list(APPEND expected ${number})
  endif()
endforeach()
string(REGEX MATCHALL "BadgeMisuse\\.cpp:[0-9]+:[0-9]+: error:[^\r\n]*" errors "${output}")
set(refused)
set(wrong)
foreach(error IN LISTS errors)
  string(REGEX MATCH "cpp:([0-9]+):" _ "${error}")
  set(at ${CMAKE_MATCH_1})
  if(error MATCHES "Badge.*private|private.*Badge" AND at IN_LIST expected AND NOT at IN_LIST refused)
    list(APPEND refused ${at})
  else()
    list(APPEND wrong "${error}")
  endif()
endforeach()
set(missed ${expected})
list(REMOVE_ITEM missed ${refused})
if(missed OR wrong OR status EQUAL 0)
  message(FATAL_ERROR "calls from elsewhere that compiled (lines): ${missed}\nother errors: ${wrong}\n${output}")
endif()
list(LENGTH refused count)
message(STATUS "${count} calls from elsewhere refused for their pass-key")
