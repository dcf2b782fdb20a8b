/*
 * Adds one escaped data part per value while the object is being built, so the list is complete
 * before the submitter starts.
 */
#include "Yovenaiphone/data/YVMsgFormDataSubmiter.h"

#include "platform/foundation/Text.h"

YVMsgFormDataSubmiter::YVMsgFormDataSubmiter(std::string URI, std::optional<std::string> postBodyKeyName,
                                             std::vector<std::string> msgParams, const TMClassInfo* dataObjectClass)
    : TMFormDataSubmiter(std::move(URI), std::move(postBodyKeyName), std::move(msgParams), dataObjectClass) {
    // The parameter of the same name was moved into the base class above; "this->" reads the
    // base's list instead of that emptied parameter.
    for (const auto& value : this->msgParams()) {
        // A value such as "a&b=c" becomes "a%26b%3Dc".
        const std::string escaped = yv::Text::percentEscape(value, "", "!*'();:@&=+$,/?%#[]");
        appendMsgData(std::vector<uint8_t>(escaped.begin(), escaped.end()));
    }
}
