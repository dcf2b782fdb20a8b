#pragma once
// A form submitter that sends a list of values as repeated text parts of one name: the message
// box posts "readmsg" and "deletemsg" with one part "id" per message id. Each value is
// percent-escaped like a query parameter value ("&" and "=" included) before it is sent.
#include "TMCommon/TMModel/TMFormDataSubmiter.h"

class YVMsgFormDataSubmiter : public TMFormDataSubmiter {
public:
    // initWithURI:postBodyKeyName:andParams:andDataObjectClass:
    YVMsgFormDataSubmiter(std::string URI, std::optional<std::string> postBodyKeyName,
                          std::vector<std::string> msgParams, const TMClassInfo* dataObjectClass);
};
