#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVUserAnswerContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(ahistory, "YVAnswerHistory*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVAnswerHistory,
    TM_LIST_OF(question, "YVUserAnswerObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVUserAnswerObject,
    TM_OF(dataID, "NSString*"),
    TM_OF(hid, "NSString*"),
    TM_OF(myanswer, "YVMyAnswerObject*"),
    TM_OF(title, "NSString*"),
    TM_OF(location, "YVLocationObject*"),
    TM_OF(time, "NSDate*"),
    TM_LIST_OF(image, "NSString*"),
    TM_OF(score, "NSInteger"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVMyAnswerObject,
    TM_OF(dataID, "NSString*"),
    TM_OF(hid, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_OF(selected, "BOOL"),
    TM_OF(time, "NSDate*"),
    TM_OF(auditId, "NSString*"),
    TM_OF(numOfAgreements, "NSInteger"),
    TM_OF(anonymous, "BOOL"),
    TM_LIST_OF(image, "NSString*"))
// clang-format on
