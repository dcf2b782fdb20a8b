#pragma once
// The answer of push registration (URI "device"): the result record only.
#include <memory>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;

class YVPushObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    TM_SERIALIZABLE(YVPushObject)
};
