/*
 * Supports two forms of multipart post: the constructor turns each id into an escaped message
 * part, and createWithParams instead passes a map on to the submitter with no ids at all.
 */
#include "Yovenaiphone/data/providers/YVMyCollectSubmitter.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "platform/foundation/Text.h"

namespace {
// These characters are escaped on top of what percentEscape handles itself, so an id "a&b" becomes
// "a%26b".
constexpr std::string_view kValueCharactersToEscape = "!*'();:@&=+$,/?%#[]";
}

std::string YVMyCollectSubmitter::escapedID(const std::string& id) {
    return yv::Text::percentEscape(id, "", kValueCharactersToEscape);
}

YVMyCollectSubmitter::YVMyCollectSubmitter(std::string URI, std::optional<std::string> postBodyKeyName,
                                           std::vector<std::string> ids, const TMClassInfo* dataObjectClass)
    : TMFormDataSubmiter(std::move(URI), std::move(postBodyKeyName), std::move(ids), dataObjectClass) {
    // The ids were moved into the base class, so they are read back through msgParams(); the
    // constructor's own vector can no longer be relied on.
    for (const auto& id : msgParams()) {
        std::string escaped = escapedID(id);
        appendMsgData(std::vector<uint8_t>(escaped.begin(), escaped.end()));
    }
}

std::shared_ptr<YVMyCollectSubmitter> YVMyCollectSubmitter::createWithParams(const TMParams& params) {
    // With an empty id list the constructor adds no message parts.
    auto submitter = std::make_shared<YVMyCollectSubmitter>("", std::nullopt, std::vector<std::string>{},
                                                            &YVStatusContainerObject::classInfo());
    submitter->setParams(params);
    return submitter;
}

std::shared_ptr<YVMyCollectSubmitter> YVMyCollectSubmitter::createWithDeletaParamsWithId(
    const TMParams& params, const std::optional<std::string>&) {
    return createWithParams(params);
}
