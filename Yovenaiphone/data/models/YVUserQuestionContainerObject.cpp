#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVUserQuestionContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(qhistory, "YVQuestionHistory*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQuestionHistory,
    TM_LIST_OF(question, "YVUserQuestionObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVUserQuestionObject,
    TM_OF(dataID, "NSString*"),
    TM_OF(hid, "NSString*"),
    TM_OF(anonymous, "BOOL"),
    TM_OF(solved, "BOOL"),
    TM_OF(auditId, "NSString*"),
    TM_OF(title, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_OF(location, "YVLocationObject*"),
    TM_OF(time, "NSDate*"),
    TM_LIST_OF(image, "NSString*"),
    TM_OF(score, "NSString*"),
    TM_OF(numOfAnswers, "NSInteger"))
// clang-format on
