/*
 * Looks a member up without throwing or inserting: the object check comes first, and a wrong kind
 * gives empty text.
 */
#include "Yovenaiphone/data/YVJSONText.h"

#include <nlohmann/json.hpp>

namespace yv {

std::string jsonText(const nlohmann::json& record, const char* key) {
    if (!record.is_object()) return {};
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace yv
