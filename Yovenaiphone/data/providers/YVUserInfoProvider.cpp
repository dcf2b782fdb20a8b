/*
 * Builds the "user" requests, which differ in how the user is named and in the start rule. Where
 * the device token is sent, it is read from the current session as the provider is made. It stands
 * last in those lists, so a missing token drops nothing else.
 */
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"

#include "Yovenaiphone/data/YVSession.h"
#include "Yovenaiphone/data/models/YVUserObject.h"

namespace {
std::optional<std::string> deviceToken() { return YVSession::current().deviceToken; }
}  // namespace

std::shared_ptr<YVUserInfoProvider> YVUserInfoProvider::create() {
    return std::make_shared<YVUserInfoProvider>("user", TMParams{}, &YVUserContainerObject::classInfo(),
                                                YVStartRule::Refresh);
}

// An absent id empties the list, token included, which leaves the same parameters as create() but
// under a different start rule.
std::shared_ptr<YVUserInfoProvider> YVUserInfoProvider::createWithUserID(const OptionalText& userID) {
    return std::make_shared<YVUserInfoProvider>("user",
                                                YVParamsUntilAbsent({{"id", userID}, {"appledev", deviceToken()}}),
                                                &YVUserContainerObject::classInfo(), YVStartRule::CachedOnRequest);
}

// "smallpic" is a fixed text in first place, so it is sent even without a device token.
std::shared_ptr<YVUserInfoProvider> YVUserInfoProvider::createWithSmallPic() {
    return std::make_shared<YVUserInfoProvider>(
        "user", YVParamsUntilAbsent({{"smallpic", "true"}, {"appledev", deviceToken()}}),
        &YVUserContainerObject::classInfo(), YVStartRule::CachedWhenOffline);
}

// Takes the account from the arguments and reads nothing from the session. An absent uin drops the
// skey too.
std::shared_ptr<YVUserInfoProvider> YVUserInfoProvider::createWithUserIDAndKey(const OptionalText& uin,
                                                                               const OptionalText& skey) {
    return std::make_shared<YVUserInfoProvider>("user", YVParamsUntilAbsent({{"uin", uin}, {"skey", skey}}),
                                                &YVUserContainerObject::classInfo(), YVStartRule::Refresh);
}
