# Compiles BadgeMisuse.cpp (syntax only) and checks the outcome. Without MISUSE it must compile,
# and it must exercise every pass-key member the tree's headers declare (a member whose first
# parameter is a Badge<...>, a constructor's included): a "takes its pass-key" assertion naming
# the member and its badge (`&Class::member) ... Badge<Key>`, or `is_constructible_v<Class,
# Badge<Key>` for a constructor) and a line marked "refused" calling it with a badge made of
# nothing (`member({}` or `<Class>(Badge<Key>{}`). With MISUSE=1 every line marked "refused" must
# fail, each with one error naming the pass-key's private constructor, and no other line may fail.
#   cmake -DCOMPILER=<c++> -DSTD_FLAG=-std=c++20 -DROOT=<source root> [-DMISUSE=1] -P CheckBadgeMisuse.cmake
# -DSOURCE=<file> checks another file than BadgeMisuse.cpp; -DSCAN_ONLY=1 only looks for the
# members the file leaves out (for a tree that does not compile, as the planted ones).
cmake_policy(VERSION 3.25)
if(NOT SOURCE)
  set(SOURCE ${CMAKE_CURRENT_LIST_DIR}/BadgeMisuse.cpp)
endif()
set(source ${SOURCE})
get_filename_component(source_name ${source} NAME)

# Every pass-key member declared in the headers of the tree's own folders, as "header|member|key".
function(pass_key_members root out)
  set(members)
  file(GLOB_RECURSE headers LIST_DIRECTORIES false RELATIVE ${root}
       ${root}/platform/*.h ${root}/TMCommon/*.h ${root}/KazelPassport/*.h ${root}/KZSpeechRecognizer/*.h
       ${root}/Yovenaiphone/*.h ${root}/service/*.h ${root}/app/*.h)
  list(SORT headers)
  foreach(header IN LISTS headers)
    file(STRINGS ${root}/${header} hit REGEX "Badge<" LIMIT_COUNT 1)
    if(NOT hit)
      continue()
    endif()
    file(READ ${root}/${header} text)
    # Comments are not declarations (the pass-key's own header shows one in its comment).
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    string(REPLACE "yv::" "" text "${text}")
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z_0-9]*[ \t\r\n]*\\([ \t\r\n]*Badge<[A-Za-z_0-9:]+>" found "${text}")
    foreach(declaration IN LISTS found)
      string(REGEX MATCH "^[A-Za-z_0-9]+" member "${declaration}")
      string(REGEX MATCH "Badge<([A-Za-z_0-9:]+)>$" _ "${declaration}")
      list(APPEND members "${header}|${member}|${CMAKE_MATCH_1}")
    endforeach()
  endforeach()
  set(${out} ${members} PARENT_SCOPE)
endfunction()

if(NOT MISUSE)
  file(READ ${source} text)
  string(REPLACE "yv::" "" text "${text}")
  # The assertions come before the misuse part; the refused calls are the marked lines.
  string(FIND "${text}" "#else" misuse_at)
  string(SUBSTRING "${text}" 0 ${misuse_at} assertions)
  file(STRINGS ${source} refused_lines REGEX "// refused$")
  string(REPLACE "yv::" "" refused "${refused_lines}")
  pass_key_members(${ROOT} members)
  set(left_out)
  foreach(entry IN LISTS members)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 header)
    list(GET parts 1 member)
    list(GET parts 2 key)
    set(missing)
    if(NOT assertions MATCHES "(::${member}\\)|is_constructible_v<${member},)[^;]*Badge<${key}>")
      list(APPEND missing "no \"takes its pass-key\" assertion")
    endif()
    if(NOT refused MATCHES "(${member}\\(\\{\\}|<${member}>\\(Badge<${key}>\\{\\})")
      list(APPEND missing "no refused call")
    endif()
    if(missing)
      list(JOIN missing " and " what)
      list(APPEND left_out "  ${header}: ${member}(Badge<${key}>) has ${what}")
    endif()
  endforeach()
  if(left_out)
    list(JOIN left_out "\n" left_out)
    message(FATAL_ERROR "pass-key members ${source_name} does not exercise:\n${left_out}")
  endif()
  list(LENGTH members count)
  message(STATUS "${count} pass-key members, each exercised by ${source_name}")
  if(SCAN_ONLY)
    return()
  endif()
endif()

set(define)
if(MISUSE)
  set(define -DYV_BADGE_MISUSE)
endif()
# Every refused line must be reported: clang stops after 20 errors unless told otherwise.
execute_process(COMMAND ${COMPILER} --version OUTPUT_VARIABLE version ERROR_QUIET)
set(all_errors -fmax-errors=0)
if(version MATCHES "clang")
  set(all_errors -ferror-limit=0)
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${COMPILER} ${STD_FLAG} -fsyntax-only ${all_errors} -I${ROOT} ${define}
          ${source}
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
