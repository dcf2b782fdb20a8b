#include "Yovenaiphone/data/models/YVCommentContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

TM_PROPERTIES(YVCommentContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_LIST_OF(comment, "YVCommentObject*"))

TM_PROPERTIES(YVCommentObject,
    TM_OF(time, "NSDate*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(user, "YVCommentUser*"),
    TM_OF(content, "NSString*"),
    TM_LIST_OF(thread, "YVCommentThread*"))

TM_PROPERTIES(YVCommentUser,
    TM_OF(level, "NSString*"),
    TM_OF(photo, "NSString*"),
    TM_OF(nickname, "NSString*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(myself, "BOOL"))

TM_PROPERTIES(YVCommentThread,
    TM_OF(time, "NSDate*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(user, "YVCommentUser*"),
    TM_OF(content, "NSString*"))
