#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"

// clang-format off
TM_PROPERTIES(YVUserCenterContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(msgbox, "YVUserCenterMsgBoxObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVUserCenterMsgBoxObject,
    TM_OF(uid, "NSString*"),
    TM_LIST_OF(msg, "YVUserCenterObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVUserCenterObject,
    TM_OF(dataID, "NSString*"),
    TM_OF(type, "NSString*"),
    TM_OF(read, "BOOL"),
    TM_OF(time, "NSDate*"),
    TM_OF(agreement, "YVUserCenterAgreementObject*"),
    TM_LIST_OF(answer, "YVUserCenterAnswerObject*"),
    TM_LIST_OF(question, "YVUserCenterQuestionObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVUserCenterAgreementObject,
    TM_OF(dataID, "NSString*"),
    TM_OF(nickname, "NSString*"),
    TM_OF(time, "NSDate*"),
    TM_OF(photo, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVUserCenterAnswerObject,
    TM_OF(user, "YVUserCenterUserObject*"),
    TM_OF(auditId, "NSString*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(toid, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_OF(time, "NSDate*"),
    TM_OF(anonymous, "BOOL"),
    TM_OF(location, "YVLocationObject*"),
    TM_LIST_OF(image, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVUserCenterQuestionObject,
    TM_OF(user, "YVUserCenterUserObject*"),
    TM_OF(auditId, "NSString*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(toid, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_OF(time, "NSDate*"),
    TM_OF(anonymous, "BOOL"),
    TM_OF(location, "YVLocationObject*"),
    TM_OF(solved, "BOOL"),
    TM_LIST_OF(image, "NSString*"),
    TM_OF(title, "NSString*"),
    TM_OF(score, "NSString*"))
// clang-format on
