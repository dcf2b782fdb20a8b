#include "Yovenaiphone/data/models/YVQAContainerObject.h"

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"

// clang-format off
TM_PROPERTIES(YVQAContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(reply, "YVReplyObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVReplyObject,
    TM_OF(lid, "NSString*"),
    TM_OF(qid, "NSString*"),
    TM_OF(type, "NSString*"),
    TM_OF(title, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_OF(location, "YVLocationObject*"),
    TM_LIST_OF(image, "NSString*"),
    TM_LIST_OF(question, "YVQAQuestion*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQAQuestion,
    TM_OF(dataID, "NSString*"),
    TM_OF(user, "YVUserObject*"),
    TM_OF(title, "NSString*"),
    TM_OF(anonymous, "BOOL"),
    TM_OF(content, "NSString*"),
    TM_OF(location, "YVLocationObject*"),
    TM_LIST_OF(image, "NSString*"),
    TM_LIST_OF(answer, "YVQAAnswer*"))
// clang-format on
