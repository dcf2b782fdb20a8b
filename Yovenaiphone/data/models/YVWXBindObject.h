#pragma once
// The WeChat binding check (URI "weixin/checkWxBind.jsp").
#include <memory>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;

class YVWXBindObject : public TMSerializable {
public:
    bool bindWeixin = false;  // bound to the service's WeChat official account
    std::shared_ptr<YVStatusObject> result;
    TM_SERIALIZABLE(YVWXBindObject)
};
