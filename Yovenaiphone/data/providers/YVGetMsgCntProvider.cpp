/*
 * Builds the "checkupdate" request. The device token is read from the session when the provider is
 * made, so one arriving later is not in these parameters.
 */
#include "Yovenaiphone/data/providers/YVGetMsgCntProvider.h"

#include "Yovenaiphone/data/YVSession.h"
#include "Yovenaiphone/data/models/YVBasicInfoContainerObject.h"

std::shared_ptr<YVGetMsgCntProvider> YVGetMsgCntProvider::create() {
    return std::make_shared<YVGetMsgCntProvider>(
        "checkupdate", YVParamsUntilAbsent({{"appledev", YVSession::current().deviceToken}, {"devtype", "apple"}}),
        &YVBasicInfoContainerObject::classInfo(), YVStartRule::Refresh);
}
