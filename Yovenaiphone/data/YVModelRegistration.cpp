/*
 * Holds the hand-written list of model classes and passes their descriptions to TMClassRegistry.
 * The list is a local array of pointers, filled afresh on each call from the static classInfo() of
 * each class, and one loop then registers the entries in list order. The rows are grouped under
 * the name of the header that declares them, and one header can supply several classes. No state
 * is kept here between calls; what lasts is what the registry holds.
 */
#include "Yovenaiphone/data/YVModelRegistration.h"

#include "Yovenaiphone/data/models/YV7YearAddUserContainerObject.h"
#include "Yovenaiphone/data/models/YV7YearLuckyItemContainerObject.h"
#include "Yovenaiphone/data/models/YVAcrosticObject.h"
#include "Yovenaiphone/data/models/YVBasicInfoContainerObject.h"
#include "Yovenaiphone/data/models/YVCategoryContainerObject.h"
#include "Yovenaiphone/data/models/YVCommentContainerObject.h"
#include "Yovenaiphone/data/models/YVDadaQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVDailyContainerObject.h"
#include "Yovenaiphone/data/models/YVExchangeTicketContainerObject.h"
#include "Yovenaiphone/data/models/YVFeedBackContainerObject.h"
#include "Yovenaiphone/data/models/YVHomePageOperationContainerObject.h"
#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/data/models/YVIdiomPronounceData.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVLuckyDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVMyCollectDataObject.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVPushObject.h"
#include "Yovenaiphone/data/models/YVQAContainerObject.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVRankContainerObject.h"
#include "Yovenaiphone/data/models/YVRiddleGameData.h"
#include "Yovenaiphone/data/models/YVSmartContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVTopWorldContainerObject.h"
#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVWXBindObject.h"

// A container's row does not bring in the types nested in it: this function follows no members, so
// each class needs a row of its own. YV7YearLuckyItemContainerObject.h, for example, takes three
// rows, for the container, its items object and the single item. When a model class is added,
// include its header and add its row under that header's name; when one is renamed or removed, its
// row has to change too, or this no longer compiles. Naming each class here also means that
// registration does not hang on static initialisers and their order across source files.
void YVRegisterAllModels() {
    // Every answer model, explicitly; registering twice replaces an entry with itself.
    const TMClassInfo* classes[] = {
        // YV7YearAddUserContainerObject
        &YV7YearAddUserContainerObject::classInfo(),
        // YV7YearLuckyItemContainerObject
        &YV7YearLuckyItemContainerObject::classInfo(),
        &YV7YearLuckyItemsObject::classInfo(),
        &YV7YearLuckyItemObject::classInfo(),
        // YVAcrosticObject
        &YVAcrosticObject::classInfo(),
        &YVAcrosticContainerObject::classInfo(),
        // YVBasicInfoContainerObject
        &YVBasicInfoContainerObject::classInfo(),
        &YVBasicInfo::classInfo(),
        &YVAppVersion::classInfo(),
        &YVFestivalInfo::classInfo(),
        &YV7YearPeriodObject::classInfo(),
        // YVCategoryContainerObject
        &YVCategoryContainerObject::classInfo(),
        &YVCategoryObject::classInfo(),
        &YVSecondaryCategoryObject::classInfo(),
        &YVthirdCategoryObject::classInfo(),
        // YVCommentContainerObject
        &YVCommentContainerObject::classInfo(),
        &YVCommentObject::classInfo(),
        &YVCommentUser::classInfo(),
        &YVCommentThread::classInfo(),
        // YVDadaQuestionContainerObject
        &YVDadaQuestionContainerObject::classInfo(),
        &YVDadaQuestionObject::classInfo(),
        &YVDadaQuestionUser::classInfo(),
        &YVDadaQuestionCategory::classInfo(),
        // YVDailyContainerObject
        &YVDailyContainerObject::classInfo(),
        &YVDailyObjects::classInfo(),
        &YVDailyObject::classInfo(),
        &YVInnerDailyObject::classInfo(),
        // YVExchangeTicketContainerObject
        &YVExchangeTicketContainerObject::classInfo(),
        &YVExchangeTicketObject::classInfo(),
        // YVFeedBackContainerObject
        &YVFeedBackContainerObject::classInfo(),
        // YVHomePageOperationContainerObject
        &YVHomePageOperationContainerObject::classInfo(),
        &YVHomePageOperationForeGround::classInfo(),
        &YVHomePageOperationTopic::classInfo(),
        &YVHomePageTopicHeading::classInfo(),
        &YVHomePageOperationBackGround::classInfo(),
        &YVHomePageOperationPrompt::classInfo(),
        // YVIdiomListingData
        &YVIdiomListingData::classInfo(),
        &YVIdiomContentData::classInfo(),
        // YVIdiomPronounceData
        &YVIdiomPronounceData::classInfo(),
        &YVIdiomPronunciationStringData::classInfo(),
        // YVLocationObject
        &YVLocationObject::classInfo(),
        &YVLocationContainerObject::classInfo(),
        // YVLuckyDetailContainerObject
        &YVLuckyDetailContainerObject::classInfo(),
        &YVLuckyDetailObject::classInfo(),
        &YVLuckyDetailItemObject::classInfo(),
        // YVMyCollectDataObject
        &YVMyCollectDataObject::classInfo(),
        &YVMyCollectFitemDataObject::classInfo(),
        &YVMyCollectQuestionObject::classInfo(),
        &YVMyCollectAnswerObject::classInfo(),
        &YVMyCollectAnswerUserObject::classInfo(),
        &YVMyCollectArticleObject::classInfo(),
        &YVMyCollectPoemObject::classInfo(),
        // YVNearlyQuestionContainerObject
        &YVNearlyQuestionContainerObject::classInfo(),
        &YVNearlyQuestionObject::classInfo(),
        &YVLocationCategoryObject::classInfo(),
        // YVPushObject
        &YVPushObject::classInfo(),
        // YVQAContainerObject
        &YVQAContainerObject::classInfo(),
        &YVReplyObject::classInfo(),
        &YVQAQuestion::classInfo(),
        // YVQANewContainerObject
        &YVQANewContainerObject::classInfo(),
        &YVQAReplyObject::classInfo(),
        &YVQABaikeParagraph::classInfo(),
        &YVQAResult::classInfo(),
        &YVQAItem::classInfo(),
        &YVRootObject::classInfo(),
        &YVQANewQuestion::classInfo(),
        &YVQAAnswer::classInfo(),
        &YVSearchObject::classInfo(),
        &YVIdiomsObject::classInfo(),
        &YVIdiom::classInfo(),
        &YVFirmtel::classInfo(),
        &YVFirm::classInfo(),
        &YVVersesObject::classInfo(),
        &YVVerseObject::classInfo(),
        &YVRiddlesObject::classInfo(),
        &YVRiddleObject::classInfo(),
        &YVTopWorldItem::classInfo(),
        &YVSearchContainerObject::classInfo(),
        // YVQuestionDetailContainerObject
        &YVQuestionDetailContainerObject::classInfo(),
        &YVQuestionDetail::classInfo(),
        &YVQuestionDetailLocation::classInfo(),
        &YVQuestionDetailUser::classInfo(),
        &YQuestionDetailCategory::classInfo(),
        &YVQuestionDetailSupplement::classInfo(),
        &YVQuestionDetailAnswer::classInfo(),
        &YVQuestionDetailTeam::classInfo(),
        &YVNumOfAgreements::classInfo(),
        &YVQuestionDetailAnswerFollowUp::classInfo(),
        &YVRelatedObject::classInfo(),
        &YVRelatedQuestionObject::classInfo(),
        &YVWapInfoObject::classInfo(),
        // YVRankContainerObject
        &YVRankContainerObject::classInfo(),
        &YVRankObject::classInfo(),
        // YVRiddleGameData
        &YVRiddleGameData::classInfo(),
        &YVRiddleData::classInfo(),
        // YVSmartContainerObject
        &YVSmartContainerObject::classInfo(),
        // YVStatusObject
        &YVStatusObject::classInfo(),
        &YVStatusContainerObject::classInfo(),
        // YVTopWorldContainerObject
        &YVTopWorldContainerObject::classInfo(),
        &YVTopWorld::classInfo(),
        // YVUserAnswerContainerObject
        &YVUserAnswerContainerObject::classInfo(),
        &YVAnswerHistory::classInfo(),
        &YVUserAnswerObject::classInfo(),
        &YVMyAnswerObject::classInfo(),
        // YVUserCenterContainerObject
        &YVUserCenterContainerObject::classInfo(),
        &YVUserCenterMsgBoxObject::classInfo(),
        &YVUserCenterObject::classInfo(),
        &YVUserCenterAgreementObject::classInfo(),
        &YVUserCenterAnswerObject::classInfo(),
        &YVUserCenterQuestionObject::classInfo(),
        // YVUserObject
        &YVUserContainerObject::classInfo(),
        &YVUserObject::classInfo(),
        &YVUserStats::classInfo(),
        &YVUserSettingsObject::classInfo(),
        &YVUserLevelInfoObject::classInfo(),
        &YVUserRankInfoObject::classInfo(),
        &YVMostAnsweredCategory::classInfo(),
        &YVUserCenterUserObject::classInfo(),
        // YVUserQuestionContainerObject
        &YVUserQuestionContainerObject::classInfo(),
        &YVQuestionHistory::classInfo(),
        &YVUserQuestionObject::classInfo(),
        // YVWXBindObject
        &YVWXBindObject::classInfo(),
    };
    // The array ends with this call, but the registry is given a reference to the description that
    // classInfo() returned, not to the array's slot. The pointers are addresses of references, so
    // none is null and the loop needs no check.
    for (const TMClassInfo* info : classes) TMClassRegistry::registerClass(*info);
}
