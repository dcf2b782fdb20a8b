#pragma once
// The result record that every answer of the service carries, and the answer class of the
// requests whose answer holds nothing else.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMSerialization/TMSerializable.h"

// The service's outcome: status 0 is success; the screens give the other codes their meaning.
class YVStatusObject : public TMSerializable {
public:
    int64_t status = 0;
    std::optional<std::string> message;
    int64_t millis = 0;
    std::optional<std::string> debug;
    TM_SERIALIZABLE(YVStatusObject)
};

class YVStatusContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    TM_SERIALIZABLE(YVStatusContainerObject)
};
