#pragma once
#include <cstdint>
#include <string>

class YVDataDefinition {
public:
    YVDataDefinition() = delete;
    // 4 "已解决", 1 "待解决", anything else the empty text.
    static std::string stringForQuestionStatus(int32_t status);
};
