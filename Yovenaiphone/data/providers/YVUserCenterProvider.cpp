/*
 * Builds the "msgbox" request from the paging values, the device token of the current session and
 * an optional flag. The token is read when the provider is made, so a token that arrives later is
 * not in it.
 */
#include "Yovenaiphone/data/providers/YVUserCenterProvider.h"

#include "Yovenaiphone/data/YVSession.h"
#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"

std::shared_ptr<YVUserCenterProvider> YVUserCenterProvider::createWithOffsetLimitBg(int64_t offset, int64_t limit,
                                                                                    const OptionalText& bg) {
    // An absent bg compares unequal to "true", as do "TRUE" and "1"; each of these leaves the flag
    // out. The flag stands last in the list, so its absence costs no other parameter, but an
    // absent device token drops it too.
    const OptionalText background = bg == std::string("true") ? OptionalText("true") : std::nullopt;
    return std::make_shared<YVUserCenterProvider>("msgbox",
                                                  YVParamsUntilAbsent({{"offset", YVNumberText(offset)},
                                                                       {"limit", YVNumberText(limit)},
                                                                       {"appledev", YVSession::current().deviceToken},
                                                                       {"bg", background}}),
                                                  &YVUserCenterContainerObject::classInfo(),
                                                  YVStartRule::CachedWhenOffline);
}
