#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"

// clang-format off
TM_PROPERTIES(YVNearlyQuestionContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(location, "YVLocationObject*"),
    TM_LIST_OF(question, "YVNearlyQuestionObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVNearlyQuestionObject,
    TM_OF(urgent, "NSString*"),
    TM_OF(time, "NSDate*"),
    TM_OF(numOfAnswers, "NSString*"),
    TM_OF(score, "NSString*"),
    TM_OF(anonymous, "BOOL"),
    TM_OF(dataID, "NSString*"),
    TM_OF(solved, "BOOL"),
    TM_OF(user, "YVUserCenterUserObject*"),
    TM_OF(category, "YVLocationCategoryObject*"),
    TM_OF(title, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_OF(location, "YVLocationObject*"),
    TM_LIST_OF(image, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVLocationCategoryObject,
    TM_OF(name, "NSString*"),
    TM_OF(dataID, "NSString*"))
// clang-format on
