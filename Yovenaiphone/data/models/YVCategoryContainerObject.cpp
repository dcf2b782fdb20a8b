#include "Yovenaiphone/data/models/YVCategoryContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVCategoryContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_LIST_OF(category1, "YVCategoryObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVCategoryObject,
    TM_OF(name, "NSString*"),
    TM_OF(dataID, "NSString*"),
    TM_LIST_OF(category2, "YVSecondaryCategoryObject*"),
    TM_OF(hasTitle, "BOOL"),
    TM_OF(ButtonStyle, "BOOL"),
    TM_OF(notKeyWord, "BOOL"),
    TM_OF(judgeSelected, "BOOL"),
    TM_OF(defaultOpen, "BOOL"),
    TM_OF(ifContentKind, "BOOL"),
    TM_OF(title, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVSecondaryCategoryObject,
    TM_OF(name, "NSString*"),
    TM_OF(realName, "NSString*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(judgeSelected, "BOOL"),
    TM_LIST_OF(category3, "YVthirdCategoryObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVthirdCategoryObject,
    TM_OF(name, "NSString*"),
    TM_OF(dataID, "NSString*"))
// clang-format on
