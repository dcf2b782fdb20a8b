#include "Yovenaiphone/data/models/YVHomePageOperationContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVHomePageOperationContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(foreground, "YVHomePageOperationForeGround*"),
    TM_OF(topic, "YVHomePageOperationTopic*"),
    TM_OF(prompt, "YVHomePageOperationPrompt*"),
    TM_LIST_OF(background, "YVHomePageOperationBackGround*"),
    TM_LIST_OF(hightlight, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVHomePageOperationForeGround,
    TM_OF(color, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVHomePageOperationTopic,
    TM_OF(heading, "YVHomePageTopicHeading*"),
    TM_OF(background, "YVHomePageOperationBackGround*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVHomePageTopicHeading,
    TM_OF(title, "NSString*"),
    TM_OF(img, "NSString*"),
    TM_OF(url, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVHomePageOperationBackGround,
    TM_OF(width, "NSString*"),
    TM_OF(height, "NSString*"),
    TM_OF(url, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVHomePageOperationPrompt,
    TM_LIST_OF(line, "NSString*"))
// clang-format on
