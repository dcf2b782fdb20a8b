#include "Yovenaiphone/services/YVLoginInfoObject.h"

#include "Yovenaiphone/data/models/YVUserObject.h"

// clang-format off
TM_PROPERTIES(YVLoginInfoObject,
    TM_OF(user, "YVUserObject*"),
    TM_OF(uin, "NSString*"),
    TM_OF(token, "NSString*"),
    TM_OF(openID, "NSString*"),
    TM_OF(deviceName, "NSString*"),
    TM_OF(deviceVersion, "NSString*"),
    TM_OF(deviceModel, "NSString*"),
    TM_OF(deviceLocalizeModel, "NSString*"),
    TM_OF(deviceUUID, "NSString*"),
    TM_OF(deviceToken, "NSString*"),
    TM_OF(encodeUid, "NSString*"))
// clang-format on
