# Plants a small tree whose headers declare pass-key members (on one line and over several, a
# constructor, a static member; a badge in a comment and a member returning a badge are none)
# and runs CheckBadgeMisuse.cmake's search on misuse files that exercise them: the file that
# exercises each passes, and a file that leaves out one member's assertion or refused call fails,
# naming that member.
#   cmake -DCHECK=<CheckBadgeMisuse.cmake> -DWORK=<scratch folder> -P CheckBadgePlanted.cmake
cmake_policy(VERSION 3.25)
set(tree ${WORK}/tree)
file(REMOVE_RECURSE ${WORK})
file(WRITE ${tree}/platform/clients/Fixes.h [=[
#pragma once
// Not a member: windowGone(yv::Badge<UIWindow>, UIWindow* window) as the pass-key's comment shows it.
class Fixes {
public:
    void noteFix(yv::Badge<CLLocationManager>, const CLLocation& fix) { last_ = fix; }
    void serviceMoved(
        yv::Badge<yv::LocationServices>,
        int metres);
    static void noteRunning(Badge<AudioQueue>, bool running);
    static yv::Badge<Host> hostBadge() { return {}; }
};
]=])
file(WRITE ${tree}/Yovenaiphone/answertab/Maker.h [=[
#pragma once
class Maker {
public:
    explicit Maker(yv::Badge<Maker>);
};
]=])
file(WRITE ${tree}/tests/platform/Fakes.h "void fake(yv::Badge<Test>);\n")

# The lines of a misuse file that exercises all four, by what each line is.
set(takes_fix "static_assert(takes<decltype(&Fixes::noteFix), Fixes&, Badge<CLLocationManager>, CLLocation>);")
set(takes_moved "static_assert(\n    takes<decltype(&Fixes::serviceMoved), Fixes&, Badge<yv::LocationServices>, int>);")
set(takes_running "static_assert(takes<decltype(&Fixes::noteRunning), Badge<AudioQueue>, bool>);")
set(takes_maker "static_assert(std::is_constructible_v<Maker, yv::Badge<Maker>>);")
set(refused_fix "    fixes.noteFix({}, CLLocation());  // refused")
set(refused_moved "    fixes.serviceMoved({}, 3);  // refused")
set(refused_running "    Fixes::noteRunning({}, true);  // refused")
set(refused_maker "    auto maker = std::make_shared<Maker>(yv::Badge<Maker>{});  // refused")
set(parts fix moved running maker)

# Writes a misuse file without the lines named in `without`, checks it and returns the outcome.
function(check_without name without result output)
  set(text "#ifndef YV_BADGE_MISUSE\n")
  foreach(part IN LISTS parts)
    if(NOT "takes_${part}" IN_LIST without)
      string(APPEND text "${takes_${part}}\n")
    endif()
  endforeach()
  string(APPEND text "#else\nvoid misuse(Fixes& fixes) {\n")
  foreach(part IN LISTS parts)
    if(NOT "refused_${part}" IN_LIST without)
      string(APPEND text "${refused_${part}}\n")
    endif()
  endforeach()
  string(APPEND text "}\n#endif\n")
  file(WRITE ${WORK}/${name}.cpp "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -DSOURCE=${WORK}/${name}.cpp -DSCAN_ONLY=1 -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

set(failures)
check_without(whole "" status out)
if(NOT status EQUAL 0 OR NOT out MATCHES "4 pass-key members, each exercised")
  list(APPEND failures "the file that exercises every member fails:\n${out}")
endif()
set(members noteFix serviceMoved noteRunning Maker)
foreach(part member IN ZIP_LISTS parts members)
  foreach(left IN ITEMS takes refused)
    check_without(${left}_${part} "${left}_${part}" status out)
    if(status EQUAL 0)
      list(APPEND failures "a file without ${member}'s ${left} line passes")
    elseif(NOT out MATCHES "${member}\\(Badge<")
      list(APPEND failures "a file without ${member}'s ${left} line fails without naming it:\n${out}")
    endif()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
