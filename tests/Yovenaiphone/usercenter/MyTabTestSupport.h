#pragma once
// What the tests of the "我的" tab, its header, the record fetch, the settings and the more page
// share: the service's "user" answer and its pieces.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mytabtest {

struct UserAnswer {
    std::optional<int> status = 0;  // none: no result record
    std::string message;
    bool withUser = true;
    std::string id = "10001";
    std::string name = "小悠";
    int64_t score = 120;
    bool qqremind = false;
};

std::string userAnswerXML(const UserAnswer& answer);

// Runs the main loop until `done` holds or 10 s of wall time have passed.
bool waitFor(const std::function<bool()>& done);

}  // namespace mytabtest
