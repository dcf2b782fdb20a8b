#include "Yovenaiphone/data/models/YVDadaQuestionContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVDadaQuestionContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_LIST_OF(question, "YVDadaQuestionObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVDadaQuestionObject,
    TM_OF(pv, "NSString*"),
    TM_OF(score, "NSString*"),
    TM_OF(time, "NSDate*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(user, "YVDadaQuestionUser*"),
    TM_OF(category, "YVDadaQuestionCategory*"),
    TM_OF(title, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_OF(numOfAnswers, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVDadaQuestionUser,
    TM_OF(photo, "NSString*"),
    TM_OF(nickname, "NSString*"),
    TM_OF(dataID, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVDadaQuestionCategory,
    TM_OF(name, "NSString*"),
    TM_OF(dataID, "NSString*"))
// clang-format on
