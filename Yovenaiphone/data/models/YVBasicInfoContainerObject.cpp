#include "Yovenaiphone/data/models/YVBasicInfoContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVBasicInfoContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(userInfo, "YVBasicInfo*"),
    TM_OF(appInfo, "YVAppVersion*"),
    TM_OF(festivalInfo, "YVFestivalInfo*"),
    TM_OF(eventInfo, "YV7YearPeriodObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVBasicInfo,
    TM_OF(msgCnt, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVAppVersion,
    TM_OF(version, "NSString*"),
    TM_OF(downloadUrl, "NSString*"),
    TM_OF(md5, "NSString*"),
    TM_OF(code, "NSString*"),
    TMDeclaration::single<&Self::descriptionText>("description", "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVFestivalInfo,
    TM_OF(active, "BOOL"),
    TM_OF(name, "NSString*"),
    TM_OF(image, "NSString*"),
    TM_OF(title, "NSString*"),
    TMDeclaration::single<&Self::descriptionText>("description", "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YV7YearPeriodObject,
    TM_OF(introduction, "NSString*"),
    TM_OF(name, "NSString*"),
    TM_OF(start, "NSDate*"),
    TM_OF(close, "NSDate*"),
    TM_OF(url, "NSString*"))
// clang-format on
