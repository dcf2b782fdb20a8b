#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

// An error as a value: domain, code, description and extra information.
struct NSError {
    std::string domain;
    int64_t code = 0;
    std::string localizedDescription;
    nlohmann::json userInfo = nlohmann::json::object();

    NSError() = default;
    NSError(std::string d, int64_t c, std::string desc = {}, nlohmann::json info = nlohmann::json::object())
        : domain(std::move(d)), code(c), localizedDescription(std::move(desc)), userInfo(std::move(info)) {}

    bool operator==(const NSError& o) const {
        return domain == o.domain && code == o.code && localizedDescription == o.localizedDescription &&
               userInfo == o.userInfo;
    }
};
