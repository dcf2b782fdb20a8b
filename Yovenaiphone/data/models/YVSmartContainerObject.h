#pragma once
// Search suggestions for the text typed so far (URI "smartbox").
#include <memory>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;

class YVSmartContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::vector<std::string> suggestion;  // in the order of the answer
    TM_SERIALIZABLE(YVSmartContainerObject)
};
