#include "Yovenaiphone/data/models/YVMyCollectDataObject.h"

#include "Yovenaiphone/data/models/YVDadaQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVMyCollectDataObject,
    TM_OF(result, "YVStatusObject*"),
    TM_LIST_OF(fitem, "YVMyCollectFitemDataObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVMyCollectFitemDataObject,
    TM_OF(time, "NSDate *"),
    TM_OF(dataID, "NSString *"),
    TM_OF(type, "NSString *"),
    TM_OF(article, "YVMyCollectArticleObject *"),
    TM_OF(question, "YVMyCollectQuestionObject *"),
    TM_OF(poem, "YVMyCollectPoemObject *"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVMyCollectQuestionObject,
    TM_OF(pv, "NSString*"),
    TM_OF(elite, "NSString*"),
    TM_OF(solved, "NSString*"),
    TM_OF(score, "NSString*"),
    TM_OF(time, "NSDate*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(user, "YVDadaQuestionUser*"),
    TM_OF(category, "YVDadaQuestionCategory*"),
    TM_OF(title, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_OF(numOfAnswers, "NSString*"),
    TM_OF(numOfAgreements, "NSString*"),
    TM_OF(answer, "YVMyCollectAnswerObject *"),
    TM_OF(anonymous, "BOOL"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVMyCollectAnswerObject,
    TM_OF(dataID, "NSString*"),
    TM_OF(user, "YVMyCollectAnswerUserObject*"),
    TM_OF(title, "NSString*"),
    TM_OF(anonymous, "BOOL"),
    TM_OF(mine, "BOOL"),
    TM_OF(content, "NSString*"),
    TM_OF(numOfAgreements, "NSString*"),
    TM_OF(time, "NSDate*"),
    TM_LIST_OF(image, "NSString*"),
    TM_OF(elite, "NSString*"),
    TM_OF(selected, "NSString*"),
    TM_OF(location, "YVLocationObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVMyCollectAnswerUserObject,
    TM_OF(numOfBestAnswers, "NSString*"),
    TM_OF(numOfAnswers, "NSString*"),
    TM_OF(photo, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVMyCollectArticleObject,
    TM_OF(uri, "NSString *"),
    TM_OF(title, "NSString *"),
    TM_OF(content, "NSString *"),
    TM_LIST_OF(image, "NSString *"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVMyCollectPoemObject,
    TM_OF(url, "NSString *"),
    TM_OF(tags, "NSString *"),
    TM_LIST_OF(line, "NSString *"))
// clang-format on
