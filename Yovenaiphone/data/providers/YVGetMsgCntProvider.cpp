#include "Yovenaiphone/data/providers/YVGetMsgCntProvider.h"

#include "Yovenaiphone/data/models/YVBasicInfoContainerObject.h"
#include "Yovenaiphone/login/YVLoginManager.h"

std::shared_ptr<YVGetMsgCntProvider> YVGetMsgCntProvider::create() {
    return std::make_shared<YVGetMsgCntProvider>(
        "checkupdate",
        YVParamsUntilAbsent({{"appledev", YVLoginManager::sharedLoginManager()->deviceToken()}, {"devtype", "apple"}}),
        &YVBasicInfoContainerObject::classInfo(), YVStartRule::Refresh);
}
