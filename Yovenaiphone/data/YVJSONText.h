#pragma once
// Reading one text member of a JSON record (a notification's user info, a menu choice).
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace yv {

// The member `key` of `record` when `record` is an object and that member is a string; ""
// otherwise (no object, no such member, or a member of another kind).
std::string jsonText(const nlohmann::json& record, const char* key);

}  // namespace yv
