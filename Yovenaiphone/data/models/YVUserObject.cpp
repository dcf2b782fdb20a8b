#include "Yovenaiphone/data/models/YVUserObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

// clang-format off
TM_PROPERTIES(YVUserContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(user, "YVUserObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVUserObject,
    TM_OF(dataID, "NSString*"),
    TM_OF(name, "NSString*"),
    TM_OF(location, "NSString*"),
    TM_OF(introduction, "NSString*"),
    TM_OF(gender, "NSString*"),
    TM_OF(score, "NSInteger"),
    TM_OF(stats, "YVUserStats*"),
    TM_OF(photo, "NSString*"),
    TM_OF(level, "NSString*"),
    TM_OF(nickname, "NSString*"),
    TM_LIST_OF(keyword, "NSString*"),
    TM_OF(experience, "NSString*"),
    TM_OF(pseudo, "BOOL"),
    TM_OF(system, "BOOL"),
    TM_OF(settings, "YVUserSettingsObject *"),
    TM_OF(levelInfo, "YVUserLevelInfoObject*"),
    TM_LIST_OF(mostAnsweredCategory, "YVMostAnsweredCategory*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVUserStats,
    TM_OF(numOfBestAnswers, "NSString*"),
    TM_OF(numOfHelpedPeople, "NSString*"),
    TM_OF(numOfAnswers, "NSString*"),
    TM_OF(msgCnt, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVUserSettingsObject,
    TM_OF(qqremind, "BOOL"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVUserLevelInfoObject,
    TM_OF(progress, "NSInteger"),
    TM_OF(deficit, "NSString*"),
    TM_OF(experience, "NSString*"),
    TM_OF(nextTitle, "NSString*"),
    TM_OF(nextLevel, "NSString*"),
    TM_OF(title, "NSString*"),
    TM_OF(level, "NSInteger"),
    TM_LIST_OF(rank, "YVUserRankInfoObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVUserRankInfoObject,
    TM_OF(users, "NSString*"),
    TM_OF(level, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVMostAnsweredCategory,
    TM_OF(numOfQuestions, "NSString*"),
    TM_OF(name, "NSString*"),
    TM_OF(dataID, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVUserCenterUserObject,
    TM_OF(dataID, "NSString*"),
    TM_OF(nickname, "NSString*"),
    TM_OF(photo, "NSString*"),
    TM_OF(anonymous, "BOOL"))
// clang-format on
