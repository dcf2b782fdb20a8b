/*
 * Accepts non-empty JSON strings, testing the type first because get_ref throws on a mismatch.
 */
#include "TMCommon/TMUtility/NSObjectValidString.h"

#include <nlohmann/json.hpp>

bool isValidString(const nlohmann::json& value) {
    return value.is_string() && !value.get_ref<const std::string&>().empty();
}
