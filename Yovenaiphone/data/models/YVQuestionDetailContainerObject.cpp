/*
 * Describes a question's detail page, from the question through its answers to their follow-ups,
 * and tells whether each of these has a place to show. The three hasLocation methods pass their
 * own location to one helper, so they follow the same rule. The rest is property tables: lists use
 * TM_LIST_OF, and the category type is spelled YQuestionDetailCategory in its table and in the row
 * that refers to it, which must stay alike. Places and users are shared types, so a change to one
 * reaches questions, answers and follow-ups together.
 */
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"

#include "Yovenaiphone/data/models/YVStatusObject.h"

namespace {
// The one rule for having a place, kept local to this source file. Only the name counts: a
// location with latitude "39.9" and longitude "116.4" but no name gives false. judgeHide is not
// looked at, so a named place gives true whatever that field holds.
bool placeHasName(const std::shared_ptr<YVQuestionDetailLocation>& location) {
    // The pointer is tested first because && stops there when it is null; the other way round, a
    // record without a location would be read through a null pointer. has_value asks only whether
    // a name is set, so an empty string counts as a name.
    return location && location->name.has_value();
}
}  // namespace

// Worked out at each call and not stored, so the answer changes as soon as location or its name
// does. It has no row in the property table, which lists fields only.
bool YVQuestionDetail::hasLocation() const { return placeHasName(location); }
// Looks at the answer's own place, not the question's: an answer without a location gives false
// even under a question that has a named one.
bool YVQuestionDetailAnswer::hasLocation() const { return placeHasName(location); }
// A follow-up doesn't take over the place of its answer either. With a null location it gives
// false, and with a location named "A" it gives true, whatever the records above it hold.
bool YVQuestionDetailAnswerFollowUp::hasLocation() const { return placeHasName(location); }

// clang-format off
TM_PROPERTIES(YVQuestionDetailContainerObject,
    TM_OF(result, "YVStatusObject*"),
    TM_OF(question, "YVQuestionDetail*"),
    TM_OF(related, "YVRelatedObject*"),
    TM_OF(wapinfo, "YVWapInfoObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQuestionDetail,
    TM_OF(fake, "BOOL"),
    TM_OF(pv, "NSString*"),
    TM_OF(solved, "BOOL"),
    TM_OF(urgent, "BOOL"),
    TM_OF(anonymous, "BOOL"),
    TM_OF(mine, "BOOL"),
    TM_OF(score, "NSString*"),
    TM_OF(time, "NSDate*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(auditId, "NSString*"),
    TM_OF(location, "YVQuestionDetailLocation*"),
    TM_OF(user, "YVQuestionDetailUser*"),
    TM_OF(category, "YQuestionDetailCategory*"),
    TM_OF(title, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_LIST_OF(image, "NSString*"),
    TM_LIST_OF(fakeImageDatas, "NSData*"),
    TM_LIST_OF(supplement, "YVQuestionDetailSupplement*"),
    TM_LIST_OF(answer, "YVQuestionDetailAnswer*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQuestionDetailLocation,
    TM_OF(name, "NSString*"),
    TM_OF(latitude, "NSString*"),
    TM_OF(longitude, "NSString*"),
    TM_OF(judgeHide, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQuestionDetailUser,
    TM_OF(level, "NSString*"),
    TM_OF(photo, "NSString*"),
    TM_OF(nickname, "NSString*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(numOfBestAnswers, "NSString*"),
    TM_OF(numOfAnswers, "NSString*"),
    TM_OF(gender, "NSString*"),
    TM_OF(myself, "BOOL"),
    TM_OF(pseudo, "BOOL"),
    TM_OF(system, "BOOL"))
// clang-format on

// clang-format off
TM_PROPERTIES(YQuestionDetailCategory,
    TM_OF(name, "NSString*"),
    TM_OF(dataID, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQuestionDetailSupplement,
    TM_OF(time, "NSDate*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_LIST_OF(image, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQuestionDetailAnswer,
    TM_OF(hideBottomBar, "BOOL"),
    TM_OF(transformed, "BOOL"),
    TM_OF(fake, "BOOL"),
    TM_OF(agreed, "BOOL"),
    TM_OF(disagreed, "BOOL"),
    TM_OF(selected, "BOOL"),
    TM_OF(selectedAnimation, "BOOL"),
    TM_OF(elite, "BOOL"),
    TM_OF(anonymous, "BOOL"),
    TM_OF(mine, "BOOL"),
    TM_OF(judgeShowAllContent, "BOOL"),
    TM_OF(time, "NSDate*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(location, "YVQuestionDetailLocation*"),
    TM_OF(user, "YVQuestionDetailUser*"),
    TM_OF(team, "YVQuestionDetailTeam*"),
    TM_OF(content, "NSString*"),
    TM_OF(numOfAgreements, "YVNumOfAgreements*"),
    TM_LIST_OF(followUp, "YVQuestionDetailAnswerFollowUp*"),
    TM_LIST_OF(image, "NSString*"),
    TM_LIST_OF(fakeImageDatas, "NSData*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQuestionDetailTeam,
    TM_OF(photo, "NSString*"),
    TM_OF(nickname, "NSString*"),
    TM_OF(dataID, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVNumOfAgreements,
    TM_OF(comment, "NSString*"),
    TM_OF(yes, "NSString*"),
    TM_OF(no, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVQuestionDetailAnswerFollowUp,
    TM_OF(fake, "BOOL"),
    TM_OF(anonymous, "BOOL"),
    TM_OF(ask, "BOOL"),
    TM_OF(mine, "BOOL"),
    TM_OF(time, "NSDate*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(content, "NSString*"),
    TM_OF(location, "YVQuestionDetailLocation*"),
    TM_OF(user, "YVQuestionDetailUser*"),
    TM_LIST_OF(image, "NSString*"),
    TM_LIST_OF(fakeImageDatas, "NSData*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVRelatedObject,
    TM_LIST_OF(question, "YVRelatedQuestionObject*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVRelatedQuestionObject,
    TM_OF(time, "NSDate*"),
    TM_OF(dataID, "NSString*"),
    TM_OF(numOfAnswers, "NSString*"),
    TM_OF(numOfAgreements, "NSString*"),
    TM_OF(title, "NSString*"))
// clang-format on

// clang-format off
TM_PROPERTIES(YVWapInfoObject,
    TM_OF(url, "NSString*"))
// clang-format on
