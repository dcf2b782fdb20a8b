#include "Yovenaiphone/data/models/YVCommentContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVCommentContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_LIST_OF(comment, "YVCommentObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVCommentObject,
    TM_OF(time, "NSDate*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(user, "YVCommentUser*"),
    TM_OF(content, "NSString*"),
    TM_LIST_OF(thread, "YVCommentThread*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVCommentUser,
    TM_OF(level, "NSString*"),
    TM_OF(photo, "NSString*"),
    TM_OF(nickname, "NSString*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(myself, "BOOL"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVCommentThread,
    TM_OF(time, "NSDate*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(user, "YVCommentUser*"),
    TM_OF(content, "NSString*"))
// clang-format on
