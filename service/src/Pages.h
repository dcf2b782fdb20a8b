#pragma once
#include <optional>
#include <string>

#include "service/src/Api.h"

namespace demo {
// A web page under the API path ("poemview", "view/question", ...), or nothing.
std::optional<std::string> renderPage(Ctx& c, const std::string& path);
// A page elsewhere on the site ("mobile/yovenaapp/htm/score_rule.htm", "anniv7/my_lms.jsp",
// "lemmaInfo.jsp"), or nothing.
std::optional<std::string> renderSitePage(Ctx& c, const std::string& path);
}  // namespace demo
