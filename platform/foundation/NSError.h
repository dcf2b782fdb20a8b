#pragma once
#include <cstdint>
#include <string>

#include "platform/foundation/JSONHolder.h"

// An error as a value: domain, code, description and extra information. The user info is a
// JSON object (an empty one unless given); read it through the holder's `*`, `->` or `[key]`.
struct NSError {
    std::string domain;
    int64_t code = 0;
    std::string localizedDescription;
    yv::JSONHolder userInfo = yv::JSONHolder::object();

    NSError() = default;
    NSError(std::string d, int64_t c, std::string desc = {})
        : domain(std::move(d)), code(c), localizedDescription(std::move(desc)) {}
    NSError(std::string d, int64_t c, std::string desc, const nlohmann::json& info)
        : domain(std::move(d)), code(c), localizedDescription(std::move(desc)), userInfo(info) {}

    bool operator==(const NSError& o) const {
        return domain == o.domain && code == o.code && localizedDescription == o.localizedDescription &&
               userInfo == o.userInfo;
    }
};
