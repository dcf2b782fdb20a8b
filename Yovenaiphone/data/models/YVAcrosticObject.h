#pragma once
// Acrostic poems made for a text (URI "poem").
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVAcrosticContainerObject;

class YVAcrosticObject : public TMSerializable {
public:
    std::vector<std::shared_ptr<YVAcrosticContainerObject>> poem;
    std::shared_ptr<YVStatusObject> result;
    TM_SERIALIZABLE(YVAcrosticObject)
};

// One poem.
class YVAcrosticContainerObject : public TMSerializable {
public:
    std::vector<std::string> line;  // in order
    std::optional<std::string> url;
    TM_SERIALIZABLE(YVAcrosticContainerObject)
};
