#pragma once
// The probes of the helper's test build (yv-page-helper-probes, built for the suites only): the
// same helper, started and walled the same way, that also answers two requests of the tests'
// own, each the bytes of the request as a whole:
//   "wall-probe DIR"        makes every call the wall refuses, from inside the walled helper
//                           (DIR: a folder the test made, holding a file "kept"; every name the
//                           probes would make or change lies in it), and answers one line a
//                           call: its name, then "ok" or the error's number ("-1" for a probe
//                           that cannot tell), then a line "wall" with what the kernel let the
//                           wall's first step do (`raised`: user namespace, network namespace,
//                           Landlock's ABI, capabilities dropped: "wall 1 1 7 1");
//   "wall-probe-fatal NAME" makes the one call NAME (x32, i386) that ends the helper.
// Any other request goes to the page engine.
#include <optional>
#include <string>
#include <string_view>

#include "platform/tools/PageHelperWall.h"

namespace yv::pagewall {

std::optional<std::string> answerProbe(std::string_view request, const Raised& raised);

}  // namespace yv::pagewall
