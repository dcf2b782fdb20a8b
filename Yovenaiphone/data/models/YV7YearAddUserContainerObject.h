#pragma once
// The answer of the campaign request "AddUser" (no screen sends it).
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;

class YV7YearAddUserContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::optional<std::string> uid;
    std::optional<std::string> nickname;
    std::optional<std::string> pic;
    TM_SERIALIZABLE(YV7YearAddUserContainerObject)
};
