#include "Yovenaiphone/games/YVDailyWebViewController.h"

#include <nlohmann/json.hpp>

namespace {
std::optional<std::string> entry(const nlohmann::json& set, const char* key, int64_t index) {
    if (!set.is_object() || !set.contains(key) || !set[key].is_array()) return std::nullopt;
    const auto& list = set[key];
    if (index < 0 || static_cast<size_t>(index) >= list.size() || !list[index].is_string()) return std::nullopt;
    return list[index].get<std::string>();
}
}  // namespace

void YVDailyWebViewController::setDictionary(const nlohmann::json& dictionary) {
    *dictionary_ = dictionary;
    choose();
}

void YVDailyWebViewController::setIndex(int64_t index) {
    index_ = index;
    choose();
}

void YVDailyWebViewController::choose() {
    url = entry(*dictionary_, "uri", index_);
    setTitle(entry(*dictionary_, "title", index_).value_or(""));
}
