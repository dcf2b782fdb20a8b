#pragma once
// The answer to a feedback post (URI "feedback"): the result record only.
#include <memory>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;

class YVFeedBackContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    TM_SERIALIZABLE(YVFeedBackContainerObject)
};
