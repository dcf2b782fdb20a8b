#pragma once
// A place (coordinates as text and a name), embedded in many answers, and the answer of the
// asking screen's place lookup (URI "location").
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;

class YVLocationObject : public TMSerializable {
public:
    std::optional<std::string> latitude;
    std::optional<std::string> longitude;
    std::optional<std::string> name;
    TM_SERIALIZABLE(YVLocationObject)
};

class YVLocationContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::shared_ptr<YVLocationObject> location;  // the place found for the coordinates
    TM_SERIALIZABLE(YVLocationContainerObject)
};
