// Every initialiser of the request catalogue: relative URI, parameters in order, answer class,
// class of the object made and how screens start it; once with everything at hand and once with
// the values that may be missing (no device token, no location, no signed-in user, absent texts).
#include <gtest/gtest.h>

#include <functional>
#include <typeindex>

#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVAcrosticObject.h"
#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/data/models/YVMyCollectDataObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVAcrosticProvider.h"
#include "Yovenaiphone/data/providers/YVAdoptProvider.h"
#include "Yovenaiphone/data/providers/YVAppreciateProvider.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/data/providers/YVCommentProvider.h"
#include "Yovenaiphone/data/providers/YVDailyProvider.h"
#include "Yovenaiphone/data/providers/YVFeedBackProvider.h"
#include "Yovenaiphone/data/providers/YVGetMsgCntProvider.h"
#include "Yovenaiphone/data/providers/YVHomePageOperationProvider.h"
#include "Yovenaiphone/data/providers/YVIdiomProvider.h"
#include "Yovenaiphone/data/providers/YVMyCollectProvider.h"
#include "Yovenaiphone/data/providers/YVNearlyProvider.h"
#include "Yovenaiphone/data/providers/YVPushProvider.h"
#include "Yovenaiphone/data/providers/YVQAProvider.h"
#include "Yovenaiphone/data/providers/YVQuestionDetailProvider.h"
#include "Yovenaiphone/data/providers/YVRankProvider.h"
#include "Yovenaiphone/data/providers/YVRiddleGameProvider.h"
#include "Yovenaiphone/data/providers/YVSearchProvider.h"
#include "Yovenaiphone/data/providers/YVShanchangProvider.h"
#include "Yovenaiphone/data/providers/YVSmartProvider.h"
#include "Yovenaiphone/data/providers/YVTopWorldProvider.h"
#include "Yovenaiphone/data/providers/YVUserAnswerProvider.h"
#include "Yovenaiphone/data/providers/YVUserCenterProvider.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/data/providers/YVUserQuestionsProvider.h"
#include "Yovenaiphone/data/providers/YVWXBindProvider.h"
#include "Yovenaiphone/data/providers/YVYearCelebrateProviders.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "tests/support/TestEnvironment.h"

namespace {
using R = YVStartRule;
using Make = std::function<std::shared_ptr<YVCatalogueProvider>()>;

// One expectation per call of an initialiser. The provider is made by a function, not stored, so
// it is built only when check() reaches the row and sees the login state and server base of that
// moment. Rows are filled by position, so a new field has to be added to every row in the same
// place.
struct Row {
    // Only a label for the failure trace. It is compared with nothing, so rows that call the same
    // initialiser add the case to it, as in "bg: true".
    const char* initialiser;
    Make make;
    // The exact class of the object. A base class or a subclass does not match, which matters
    // where two classes send the same request, as the two recquestions initialisers that take only
    // a user id do.
    std::type_index madeAs;
    // Relative to the server base, which check() puts in front. A path may have several parts, as
    // in "anniv7/api/GetUser".
    const char* URI;
    // Names and values as texts, in the order they are to be sent. Numbers appear here already
    // formatted, so a limit of 20 is written "20".
    TMParams params;
    // Compared with the name in the class information the provider reports. The provider only has
    // to announce the class here; no answer is parsed.
    const char* answerClass;
    // Decides when a stored answer may stand in for a request. Providers of one class can differ:
    // the question history has CachedWhenOffline without an id and Refresh when it continues from
    // id "88".
    R rule;
};

template <class P>
std::type_index as() {
    // Names the class at compile time. It equals the runtime type taken in check() only when the
    // object is exactly a P.
    return std::type_index(typeid(P));
}

// Latitude comes first. The rows expect these numbers back as "39.9042" and "116.4074", so the
// formatting must neither pad with zeros nor round away the fourth decimal.
const CLLocation kFix{{39.9042, 116.4074}};

// Builds the parameter holder for the idiom listing. Either text may be absent; the rows use that
// to see which of the two is sent.
std::shared_ptr<YVidiomListingParamsData> holder(std::optional<std::string> charWord,
                                                 std::optional<std::string> pronunciation, int32_t position,
                                                 int32_t offset, int32_t limit) {
    auto h = std::make_shared<YVidiomListingParamsData>();
    h->charWord = std::move(charWord);
    // Must read the field and not the argument, because the line above has already moved the
    // argument's content away.
    h->charWordCopy = h->charWord;
    h->pronunciation = std::move(pronunciation);
    h->position = position;
    h->offset = offset;
    h->limit = limit;
    return h;
}

// Fills the shared login manager with the values that initialisers read for themselves instead of
// taking as arguments. Each value is distinctive, so a row shows where it went: the token as
// appledev, the user's fields in the AddUser request, the open id as unionId. The per-test reset
// removes them again, which the test without a signed-in user depends on.
void signIn() {
    auto login = YVLoginManager::sharedLoginManager();
    login->setDeviceToken("TOKEN-1");
    auto user = std::make_shared<YVUserObject>();
    // These three fields come back in the AddUser row as uid, nickname and pic, although that
    // initialiser takes no arguments.
    user->dataID = "u1";
    user->nickname = "小明";
    user->photo = "http://pic.example/u1.jpg";
    login->userObject = user;
    // Read by the binding row inside its own function, so it has to be set before check() runs the
    // row.
    login->openID = "oid-1";
}

// Makes each row's provider and compares what it reports about itself, without starting it, so no
// request is sent. The EXPECT checks let a row report several differences at once, while an ASSERT
// guards a pointer and ends the whole table at that row, leaving the later rows unchecked.
void check(const std::vector<Row>& rows) {
    // Read once before the loop. This holds because no row changes the server base; a row that did
    // would make its own URI and the following ones disagree with this copy.
    const std::string base = YVServerURL::serverBaseURL();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.initialiser);
        auto provider = row.make();
        // Checked before the dereference below, since a factory can return null, as the device
        // request does for an operation it does not know.
        ASSERT_TRUE(provider);
        const auto& made = *provider;  // typeid of the pointer's `*` would evaluate a call
        EXPECT_EQ(std::type_index(typeid(made)), row.madeAs);
        EXPECT_EQ(provider->URI(), base + row.URI);
        // The entries are compared as a sequence, so a parameter in the wrong place fails just
        // like a missing or an extra one.
        EXPECT_EQ(provider->params().entries(), row.params.entries());
        // The class information is dereferenced on the next line, so a null pointer has to stop
        // here.
        ASSERT_TRUE(provider->dataObjectClass());
        EXPECT_EQ(provider->dataObjectClass()->name, row.answerClass);
        // Comparing names makes a failure readable. The std::string on one side makes it a
        // comparison of texts even if the function returns plain character pointers, which would
        // otherwise be compared by address.
        EXPECT_EQ(YVStartRuleName(provider->startRule()), std::string(YVStartRuleName(row.rule)));
        // Only its presence is checked, not its format.
        ASSERT_TRUE(provider->dateFormatter());
    }
}

// The flag exists to run this function during static initialisation, before the tests start, so
// that the reset is registered without any test asking for it. Nothing reads the value.
const bool kResetRegistered = [] {
    testenv::addPerTestReset([] {
        // Without this the token and user set by signIn() would reach the test for absent values,
        // and its rows would find parameters they expect to be left out.
        YVLoginManager::sharedLoginManager()->resetForTesting();
        // Undoes the switch to the test server base made by one of the tests below, so the order
        // in which the tests run does not matter.
        YVServerURL::resetToProduction();
    });
    return true;
}();
}  // namespace

// Covers the normal case with token, user and location present. Rows that change data, such as
// agree, select, feedback and device, expect AlwaysSent. Those that only read have one of the
// other three rules, chosen for each initialiser and not for the class.
TEST(Catalogue, EveryInitialiserWithEverythingAtHand) {
    // Has to come before check(), not before the table, because the rows make their providers only
    // when they are run.
    signIn();
    // The favourites initialisers are told their answer class by the caller, unlike nearly all
    // others, so the pointers are prepared here and captured by value in those rows.
    const auto status = &YVStatusContainerObject::classInfo();
    const auto collect = &YVMyCollectDataObject::classInfo();
    // The expected order is the one in the request, not that of the arguments. The riddle search
    // takes limit 10 and then offset 0 but sends offset before limit. Some parameters have no
    // argument at all: disagreeing uses the same "agree" path as agreeing and differs only by the
    // added negate=true. An argument may also go unsent, as the user id given to the device
    // request does.
    const std::vector<Row> rows = {
        // Question detail and actions on answers.
        {"initWithQusetionDetailID:",
         [] { return YVQuestionDetailProvider::createWithQusetionDetailID("123"); },
         as<YVQuestionDetailProvider>(),
         "q",
         {{"id", "123"}},
         "YVQuestionDetailContainerObject",
         R::CachedWhenOffline},
        {"initWithQusetionDetailNoPassCheckID:",
         [] { return YVQuestionDetailProvider::createWithQusetionDetailNoPassCheckID("a9"); },
         as<YVQuestionDetailProvider>(),
         "q",
         {{"auditId", "a9"}},
         "YVQuestionDetailContainerObject",
         R::CachedWhenOffline},
        {"initCommentWithQuestionID:WithAnswerID:",
         [] { return YVCommentProvider::createCommentWithQuestionIDWithAnswerID("1", "2"); },
         as<YVCommentProvider>(),
         "comments",
         {{"qid", "1"}, {"aid", "2"}},
         "YVCommentContainerObject",
         R::Refresh},
        {"YVAppreciateProvider initWithUserID:Qid:Aid:",
         [] { return YVAppreciateProvider::createWithUserIDQidAid("u1", "1", "2"); },
         as<YVAppreciateProvider>(),
         "agree",
         {{"uid", "u1"}, {"qid", "1"}, {"aid", "2"}},
         "YVStatusContainerObject",
         R::AlwaysSent},
        {"initDisagreeWithUserID:Qid:Aid:",
         [] { return YVAppreciateProvider::createDisagreeWithUserIDQidAid("u1", "1", "2"); },
         as<YVAppreciateProvider>(),
         "agree",
         {{"uid", "u1"}, {"qid", "1"}, {"aid", "2"}, {"negate", "true"}},
         "YVStatusContainerObject",
         R::AlwaysSent},
        {"YVAdoptProvider initWithUserID:Qid:Aid:",
         [] { return YVAdoptProvider::createWithUserIDQidAid("u1", "1", "2"); },
         as<YVAdoptProvider>(),
         "select",
         {{"uid", "u1"}, {"qid", "1"}, {"aid", "2"}},
         "YVStatusContainerObject",
         R::AlwaysSent},
        {"initAddfavoriteWithParams:andDataObjectClass:",
         [=] {
             // The caller's map goes out unchanged and in its own order. The initialiser adds only
             // the path and the rule, and takes the answer class from the second argument.
             return YVMyCollectProvider::createAddfavoriteWithParamsAndDataObjectClass(
                 {{"type", "poem"}, {"url", "http://x/p"}, {"tags", "春"}}, status);
         },
         as<YVMyCollectProvider>(),
         "addfavorite",
         {{"type", "poem"}, {"url", "http://x/p"}, {"tags", "春"}},
         "YVStatusContainerObject",
         R::AlwaysSent},
        // Answer robot, search and suggestions.
        {"initQuerywording:location:",
         [] { return YVQAProvider::createQuerywordingLocation("天气", kFix); },
         as<YVQAProvider>(),
         "say",
         {{"query", "天气"}, {"latitude", "39.9042"}, {"longitude", "116.4074"}},
         "YVQANewContainerObject",
         R::Refresh},
        {"initQuerywording:",
         [] { return YVQAProvider::createQuerywording("天气"); },
         as<YVQAProvider>(),
         "say",
         {{"query", "天气"}},
         "YVQANewContainerObject",
         R::Refresh},
        {"initWithUserID:query:",
         [] { return YVQAProvider::createWithUserIDQuery("u1", "天气"); },
         as<YVQAProvider>(),
         "say",
         {{"uid", "u1"}, {"query", "天气"}},
         "YVQAContainerObject",
         R::Refresh},
        {"initWithQuerywording:withOffset:limit:",
         [] { return YVSearchProvider::createWithQuerywordingWithOffsetLimit("猫 狗", 0, 20); },
         as<YVSearchProvider>(),
         "search4say",
         {{"query", "猫 狗"}, {"offset", "0"}, {"limit", "20"}},
         "YVSearchContainerObject",
         R::CachedOnRequest},
        {"initWithquery:",
         [] { return YVSmartProvider::createWithquery("天"); },
         as<YVSmartProvider>(),
         "smartbox",
         {{"query", "天"}},
         "YVSmartContainerObject",
         R::Refresh},
        // Answer tab.
        // The categories follow the rule of the screen that loads them.
        {"YVCategoryProvider initCategory, question box",
         [] { return YVCategoryProvider::createCategory(kYVCategoriesForQuestionBox); },
         as<YVCategoryProvider>(),
         "categories",
         {},
         "YVCategoryContainerObject",
         R::Refresh},
        {"YVCategoryQuestionProvider initCategory, question box",
         [] { return YVCategoryQuestionProvider::createCategory(kYVCategoriesForQuestionBox); },
         as<YVCategoryQuestionProvider>(),
         "categories",
         {},
         "YVCategoryContainerObject",
         R::Refresh},
        {"YVCategoryQuestionProvider initCategory, filter and category choice",
         [] { return YVCategoryQuestionProvider::createCategory(kYVCategoriesForFilterAndChoice); },
         as<YVCategoryQuestionProvider>(),
         "categories",
         {},
         "YVCategoryContainerObject",
         R::CachedWhenOffline},
        {"initWithCategoryID:withOffset:limit:refrenceQid:",
         [] { return YVCategoryQuestionProvider::createWithCategoryIDWithOffsetLimitRefrenceQid("5", 10, 10, "99"); },
         as<YVCategoryQuestionProvider>(),
         "catquestions",
         {{"category", "5"}, {"offset", "10"}, {"limit", "10"}, {"refqid", "99"}, {"ignoreLogin", "true"}},
         "YVNearlyQuestionContainerObject",
         R::CachedOnRequest},
        {"YVShanchangProvider initWithUserID:",
         [] { return YVShanchangProvider::createWithUserID("u1"); },
         as<YVShanchangProvider>(),
         "recquestions",
         {{"uid", "u1"}, {"auto", "true"}},
         "YVNearlyQuestionContainerObject",
         R::CachedOnRequest},
        {"YVShanchangKeyWordProvider initWithUserID:",
         [] { return YVShanchangKeyWordProvider::createWithUserID("u1"); },
         as<YVShanchangKeyWordProvider>(),
         "recquestions",
         {{"uid", "u1"}, {"auto", "true"}},
         "YVNearlyQuestionContainerObject",
         R::CachedOnRequest},
        {"initWithUserID:tagWord:withOffset:limit:",
         [] { return YVShanchangKeyWordProvider::createWithUserIDTagWordWithOffsetLimit("u1", "数学", 20, 10); },
         as<YVShanchangKeyWordProvider>(),
         "recquestions",
         {{"uid", "u1"}, {"keyword", "数学"}, {"offset", "20"}, {"limit", "10"}},
         "YVNearlyQuestionContainerObject",
         R::CachedOnRequest},
        {"initWithUserID:count:",
         [] { return YVRankProvider::createWithUserIDCount("u1", "3"); },
         as<YVRankProvider>(),
         "rankoftoday",
         {{"uid", "u1"}, {"count", "3"}},
         "YVRankContainerObject",
         R::Refresh},
        // Accounts, user centre and settings.
        {"YVUserInfoProvider init",
         [] { return YVUserInfoProvider::create(); },
         as<YVUserInfoProvider>(),
         "user",
         {},
         "YVUserContainerObject",
         R::Refresh},
        {"YVUserInfoProvider initWithUserID:",
         [] { return YVUserInfoProvider::createWithUserID("u1"); },
         as<YVUserInfoProvider>(),
         "user",
         {{"id", "u1"}, {"appledev", "TOKEN-1"}},
         "YVUserContainerObject",
         R::CachedOnRequest},
        {"initWithSmallPic",
         [] { return YVUserInfoProvider::createWithSmallPic(); },
         as<YVUserInfoProvider>(),
         "user",
         {{"smallpic", "true"}, {"appledev", "TOKEN-1"}},
         "YVUserContainerObject",
         R::CachedWhenOffline},
        {"initWithUserID:andKey:",
         [] { return YVUserInfoProvider::createWithUserIDAndKey("10001", "@sk"); },
         as<YVUserInfoProvider>(),
         "user",
         {{"uin", "10001"}, {"skey", "@sk"}},
         "YVUserContainerObject",
         R::Refresh},
        {"YVUserQuestionsProvider first page",
         [] { return YVUserQuestionsProvider::createWithmaxQuestionIDCount("", 10); },
         as<YVUserQuestionsProvider>(),
         "questionhistory",
         {{"beforeitem", ""}, {"limit", "10"}},
         "YVUserQuestionContainerObject",
         R::CachedWhenOffline},
        {"YVUserQuestionsProvider next page",
         [] { return YVUserQuestionsProvider::createWithmaxQuestionIDCount("88", 10); },
         as<YVUserQuestionsProvider>(),
         "questionhistory",
         {{"beforeitem", "88"}, {"limit", "10"}},
         "YVUserQuestionContainerObject",
         R::Refresh},
        {"YVUserAnswerProvider first page",
         [] { return YVUserAnswerProvider::createWithmaxQuestionIDCount("", 10); },
         as<YVUserAnswerProvider>(),
         "answerhistory",
         {{"beforeitem", ""}, {"limit", "10"}},
         "YVUserAnswerContainerObject",
         R::CachedWhenOffline},
        {"YVUserAnswerProvider next page",
         [] { return YVUserAnswerProvider::createWithmaxQuestionIDCount("77", 10); },
         as<YVUserAnswerProvider>(),
         "answerhistory",
         {{"beforeitem", "77"}, {"limit", "10"}},
         "YVUserAnswerContainerObject",
         R::Refresh},
        {"initWithOffset:limit:bg: false",
         [] { return YVUserCenterProvider::createWithOffsetLimitBg(0, 20, "false"); },
         as<YVUserCenterProvider>(),
         "msgbox",
         {{"offset", "0"}, {"limit", "20"}, {"appledev", "TOKEN-1"}},
         "YVUserCenterContainerObject",
         R::CachedWhenOffline},
        {"initWithOffset:limit:bg: true",
         [] { return YVUserCenterProvider::createWithOffsetLimitBg(40, 20, "true"); },
         as<YVUserCenterProvider>(),
         "msgbox",
         {{"offset", "40"}, {"limit", "20"}, {"appledev", "TOKEN-1"}, {"bg", "true"}},
         "YVUserCenterContainerObject",
         R::CachedWhenOffline},
        {"initCheckfavoriteWithParams:andDataObjectClass:formOffset:",
         [=] {
             // A named map is needed because the initialiser writes the offset into it. It lives
             // inside the function, so every call starts from an empty one.
             TMParams params;
             // With nothing in the map, the offset argument 20 becomes its only entry, so
             // offset=20 is the whole parameter list.
             return YVMyCollectProvider::createCheckfavoriteWithParamsAndDataObjectClassFormOffset(params, collect, 20);
         },
         as<YVMyCollectProvider>(),
         "favorite",
         {{"offset", "20"}},
         "YVMyCollectDataObject",
         R::CachedWhenOffline},
        {"initCheckfavoriteWithParams:andDataObjectClass:",
         [=] {
             // This form has no offset argument and sends just what the map holds, so the caller
             // has to put the offset in. Path and rule are the same as for the form above.
             return YVMyCollectProvider::createCheckfavoriteWithParamsAndDataObjectClass({{"offset", "0"}}, collect);
         },
         as<YVMyCollectProvider>(),
         "favorite",
         {{"offset", "0"}},
         "YVMyCollectDataObject",
         R::CachedWhenOffline},
        {"initDeletefavoriteWithParams:andDataObjectClass:",
         [=] {
             // Same class as the favourites list but with the AlwaysSent rule, because the removal
             // changes data. A stored answer to an earlier removal must not take its place.
             return YVMyCollectProvider::createDeletefavoriteWithParamsAndDataObjectClass({{"id", "5"}}, status);
         },
         as<YVMyCollectProvider>(),
         "deletefavorite",
         {{"id", "5"}},
         "YVStatusContainerObject",
         R::AlwaysSent},
        {"initWithUserID:content:",
         [] { return YVFeedBackProvider::createWithUserIDContent("u1", "很好用"); },
         as<YVFeedBackProvider>(),
         "feedback",
         {{"uid", "u1"}, {"content", "很好用"}},
         "YVFeedBackContainerObject",
         R::AlwaysSent},
        {"initWithUnionID:",
         [] { return YVWXBindProvider::createWithUnionID(YVLoginManager::sharedLoginManager()->openID); },
         as<YVWXBindProvider>(),
         "weixin/checkWxBind.jsp",
         {{"unionId", "oid-1"}},
         "YVWXBindObject",
         R::Refresh},
        // Application services.
        {"YVGetMsgCntProvider init",
         [] { return YVGetMsgCntProvider::create(); },
         as<YVGetMsgCntProvider>(),
         "checkupdate",
         {{"appledev", "TOKEN-1"}, {"devtype", "apple"}},
         "YVBasicInfoContainerObject",
         R::Refresh},
        {"initWithUserID:operate:deviceToken: 0",
         [] { return YVPushProvider::createWithUserIDOperateDeviceToken("u1", 0, "TOKEN-1"); },
         as<YVPushProvider>(),
         "device",
         {{"action", "register"}, {"type", "apple"}, {"token", "TOKEN-1"}},
         "YVPushObject",
         R::AlwaysSent},
        {"initWithUserID:operate:deviceToken: 1",
         [] { return YVPushProvider::createWithUserIDOperateDeviceToken("u1", 1, "TOKEN-1"); },
         as<YVPushProvider>(),
         "device",
         {{"action", "unregister"}, {"type", "apple"}, {"token", "TOKEN-1"}},
         "YVPushObject",
         R::AlwaysSent},
        {"initWithUserID:operate:deviceToken: 2",
         [] { return YVPushProvider::createWithUserIDOperateDeviceToken("u1", 2, "TOKEN-1"); },
         as<YVPushProvider>(),
         "device",
         {{"action", "bind"}, {"type", "apple"}, {"token", "TOKEN-1"}},
         "YVPushObject",
         R::AlwaysSent},
        {"initWithUserID:operate:deviceToken: 3",
         [] { return YVPushProvider::createWithUserIDOperateDeviceToken("u1", 3, "TOKEN-1"); },
         as<YVPushProvider>(),
         "device",
         {{"action", "unbind"}, {"type", "apple"}, {"token", "TOKEN-1"}},
         "YVPushObject",
         R::AlwaysSent},
        // Cover page and world records.
        {"initWithOperation",
         [] { return YVHomePageOperationProvider::createWithOperation(); },
         as<YVHomePageOperationProvider>(),
         "frontcover",
         {},
         "YVHomePageOperationContainerObject",
         R::Refresh},
        {"initWithTopWorldCategory:withLimit:withLastID:",
         [] { return YVTopWorldProvider::createWithTopWorldCategoryWithLimitWithLastID("体育", 20, "55"); },
         as<YVTopWorldProvider>(),
         "sjzz",
         {{"query", "体育"}, {"action", "category"}, {"limit", "20"}, {"beforeid", "55"}},
         "YVTopWorldContainerObject",
         R::Refresh},
        {"initWithTopWorldKeyWord:withLimit:withOffset:",
         [] { return YVTopWorldProvider::createWithTopWorldKeyWordWithLimitWithOffset("最高", 20, 40); },
         as<YVTopWorldProvider>(),
         "sjzz",
         {{"query", "最高"}, {"action", "search"}, {"limit", "20"}, {"offset", "40"}},
         "YVTopWorldContainerObject",
         R::Refresh},
        // Games and campaigns.
        {"initWithRiddleGameSearchQuery:withLimit:withOffset:",
         [] { return YVRiddleGameProvider::createWithRiddleGameSearchQueryWithLimitWithOffset("猫", 10, 0); },
         as<YVRiddleGameProvider>(),
         "riddle",
         {{"action", "search"}, {"query", "猫"}, {"offset", "0"}, {"limit", "10"}},
         "YVRiddleGameData",
         R::Refresh},
        {"initWithRiddleGameCategoryWithQuery:withDifficulty:withLimit: 5",
         [] {
             // Difficulty 5 is expected in the request as "3", so the number is not simply passed
             // on.
             return YVRiddleGameProvider::createWithRiddleGameCategoryWithQueryWithDifficultyWithLimit("字谜", 5, 30);
         },
         as<YVRiddleGameProvider>(),
         "riddle",
         {{"action", "category"}, {"query", "字谜"}, {"difficulty", "3"}, {"limit", "30"}},
         "YVRiddleGameData",
         R::Refresh},
        {"initWithRiddleGameCategoryWithQuery:withDifficulty:withLimit: 2",
         [] {
             // The counterpart to the row above: difficulty 2 stays "2". Together they fail both
             // if 5 is sent as it is and if a low value is altered.
             return YVRiddleGameProvider::createWithRiddleGameCategoryWithQueryWithDifficultyWithLimit("字谜", 2, 30);
         },
         as<YVRiddleGameProvider>(),
         "riddle",
         {{"action", "category"}, {"query", "字谜"}, {"difficulty", "2"}, {"limit", "30"}},
         "YVRiddleGameData",
         R::Refresh},
        {"initWithWordPronounce:",
         [] { return YVIdiomProvider::createWithWordPronounce("一"); },
         as<YVIdiomProvider>(),
         "idioms",
         {{"action", "pronounce"}, {"char", "一"}},
         "YVIdiomPronounceData",
         R::Refresh},
        {"initWithListingIdiomWithListingParamsData: char",
         [] { return YVIdiomProvider::createWithListingIdiomWithListingParamsData(holder("一", "yi", 2, 0, 10)); },
         as<YVIdiomProvider>(),
         "idioms",
         {{"action", "listing"}, {"char", "一"}, {"position", "2"}, {"offset", "0"}, {"limit", "10"}},
         "YVIdiomListingData",
         R::Refresh},
        {"initWithListingIdiomWithListingParamsData: pronunciation",
         [] {
             // Without a character the pronunciation is sent in its place, between action and
             // position. The row before gives both "一" and "yi" and expects only the character, so
             // the pronunciation is a fallback and not an addition.
             return YVIdiomProvider::createWithListingIdiomWithListingParamsData(holder(std::nullopt, "yi", 1, 10, 10));
         },
         as<YVIdiomProvider>(),
         "idioms",
         {{"action", "listing"}, {"pronunciation", "yi"}, {"position", "1"}, {"offset", "10"}, {"limit", "10"}},
         "YVIdiomListingData",
         R::Refresh},
        {"initWithListingIdiomWithChar:WithPronunciation:WithPosition:WithOffset:WithLimit:",
         [] {
             // The same listing request with separate arguments instead of a holder. Both texts
             // are given again, and the character must win here too: char=心 is sent and "xin" is
             // not.
             return YVIdiomProvider::createWithListingIdiomWithCharWithPronunciationWithPositionWithOffsetWithLimit(
                 "心", "xin", 3, 0, 10);
         },
         as<YVIdiomProvider>(),
         "idioms",
         {{"action", "listing"}, {"char", "心"}, {"position", "3"}, {"offset", "0"}, {"limit", "10"}},
         "YVIdiomListingData",
         R::Refresh},
        {"initWithSolitaireWithIdiomText:WithLimit:WithType:",
         [] {
             // The type is used as a parameter name, not as a value, and it comes before the
             // action. The idiom, although it is the first argument, is sent last.
             return YVIdiomProvider::createWithSolitaireWithIdiomTextWithLimitWithType("一心一意", 10, "tongzishunjie");
         },
         as<YVIdiomProvider>(),
         "idioms",
         {{"tongzishunjie", ""}, {"action", "solitaire"}, {"limit", "10"}, {"idiom", "一心一意"}},
         "YVIdiomListingData",
         R::Refresh},
        {"initWithParams:andDataObjectClass:",
         [] {
             // Parameters and answer class both come from the caller. The three entries must come
             // out in the order given, with nothing added, under the fixed path "poem".
             return YVAcrosticProvider::createWithParamsAndDataObjectClass(
                 {{"query", "春眠"}, {"wydj_lover", "true"}, {"count", "30"}}, &YVAcrosticObject::classInfo());
         },
         as<YVAcrosticProvider>(),
         "poem",
         {{"query", "春眠"}, {"wydj_lover", "true"}, {"count", "30"}},
         "YVAcrosticObject",
         R::Refresh},
        {"initDailyWithOffset:limit:",
         [] { return YVDailyProvider::createDailyWithOffsetLimit(10, 10); },
         as<YVDailyProvider>(),
         "articles",
         {{"offset", "10"}, {"limit", "10"}},
         "YVDailyContainerObject",
         R::CachedOnRequest},
        {"YVYearCelebrateGetLuckyProvider init",
         [] { return YVYearCelebrateGetLuckyProvider::create(); },
         as<YVYearCelebrateGetLuckyProvider>(),
         "anniv7/api/GetUser",
         {{"detail", "true"}},
         "YV7YearLuckyItemContainerObject",
         R::Refresh},
        {"YVLuckyDetailProvider initWithlmid:",
         [] { return YVLuckyDetailProvider::createWithlmid("lm1"); },
         as<YVLuckyDetailProvider>(),
         "anniv7/api/GetLuckyMoney",
         {{"lmid", "lm1"}, {"self", "true"}, {"detail", "true"}},
         "YVLuckyDetailContainerObject",
         R::Refresh},
        {"YVYearShareProvider initWithlmid:",
         [] { return YVYearShareProvider::createWithlmid("lm1"); },
         as<YVYearShareProvider>(),
         "anniv7/api/Distribute",
         {{"lmid", "lm1"}},
         "YVStatusContainerObject",
         R::AlwaysSent},
        {"YVYearCelebrateAddUserProvider init",
         [] { return YVYearCelebrateAddUserProvider::create(); },
         as<YVYearCelebrateAddUserProvider>(),
         "AddUser",
         {{"uid", "u1"}, {"utype", "1"}, {"nickname", "小明"}, {"pic", "http://pic.example/u1.jpg"}},
         "YV7YearAddUserContainerObject",
         R::AlwaysSent},
        // Classes no screen makes.
        {"initWithUserID:withObject:withOffset:limit:",
         [] { return YVNearlyProvider::createWithUserIDWithObjectWithOffsetLimit("u1", kFix, 0, 10); },
         as<YVNearlyProvider>(),
         "nearby",
         {{"uid", "u1"}, {"latitude", "39.9042"}, {"longitude", "116.4074"}, {"offset", "0"}, {"limit", "10"}},
         "YVNearlyQuestionContainerObject",
         R::Refresh},
        {"YVThankProvider initWithUserID:",
         [] { return YVThankProvider::createWithUserID("u1"); },
         as<YVThankProvider>(),
         "reward",
         {{"uid", "u1"}},
         "YVNearlyQuestionContainerObject",
         R::Refresh},
    };
    // The rows are run here, with the login values from signIn() still in place.
    check(rows);
}

// Runs without signIn() and relies on the per-test reset for an empty login manager. An absent
// value has one of two effects, and each initialiser has its own. It may stay as an empty text, as
// in the category questions, where ignoreLogin still follows. Or it may end the list, and then
// later values are lost even if they are present: disagreeing without a question id sends only
// uid, dropping the answer id "2" and negate.
TEST(Catalogue, MissingValuesEndTheListOrStayEmpty) {
    // Nobody signed in and no device token.
    const std::optional<std::string> none;
    // Latitude and longitude both zero stand for having no location. The robot query then sends
    // only the query text, just as it does without any location object.
    const CLLocation zero{{0, 0}};
    // Ending the list also reaches values that have nothing to do with the absent one. Without a
    // token the message box loses bg although "true" was passed, and the nearby request at (0, 0)
    // loses offset and limit and keeps only uid. The device request puts its token last, so there
    // action and type remain.
    const std::vector<Row> rows = {
        {"YVUserInfoProvider initWithUserID: without token",
         [] { return YVUserInfoProvider::createWithUserID("u1"); },
         as<YVUserInfoProvider>(),
         "user",
         {{"id", "u1"}},
         "YVUserContainerObject",
         R::CachedOnRequest},
        {"initWithSmallPic without token",
         [] { return YVUserInfoProvider::createWithSmallPic(); },
         as<YVUserInfoProvider>(),
         "user",
         {{"smallpic", "true"}},
         "YVUserContainerObject",
         R::CachedWhenOffline},
        {"initWithOffset:limit:bg: without token",
         [] { return YVUserCenterProvider::createWithOffsetLimitBg(0, 20, "true"); },
         as<YVUserCenterProvider>(),
         "msgbox",
         {{"offset", "0"}, {"limit", "20"}},
         "YVUserCenterContainerObject",
         R::CachedWhenOffline},
        {"YVGetMsgCntProvider init without token",
         [] { return YVGetMsgCntProvider::create(); },
         as<YVGetMsgCntProvider>(),
         "checkupdate",
         {},
         "YVBasicInfoContainerObject",
         R::Refresh},
        {"initQuerywording:location: at (0, 0)",
         [=] { return YVQAProvider::createQuerywordingLocation("天气", zero); },
         as<YVQAProvider>(),
         "say",
         {{"query", "天气"}},
         "YVQANewContainerObject",
         R::Refresh},
        {"initQuerywording:location: without a fix",
         [] { return YVQAProvider::createQuerywordingLocation("天气", std::nullopt); },
         as<YVQAProvider>(),
         "say",
         {{"query", "天气"}},
         "YVQANewContainerObject",
         R::Refresh},
        {"initQuerywording:location: on the equator",
         [] {
             // A single zero is a real coordinate. On the equator both values are sent, latitude
             // as "0" and longitude as "116.4", so a check that rejected either zero by itself
             // would fail here.
             return YVQAProvider::createQuerywordingLocation("天气", CLLocation{{0, 116.4}});
         },
         as<YVQAProvider>(),
         "say",
         {{"query", "天气"}, {"latitude", "0"}, {"longitude", "116.4"}},
         "YVQANewContainerObject",
         R::Refresh},
        {"initWithUserID:withObject:withOffset:limit: at (0, 0)",
         [=] { return YVNearlyProvider::createWithUserIDWithObjectWithOffsetLimit("u1", zero, 0, 10); },
         as<YVNearlyProvider>(),
         "nearby",
         {{"uid", "u1"}},
         "YVNearlyQuestionContainerObject",
         R::Refresh},
        {"initWithCategoryID:withOffset:limit:refrenceQid: without ids",
         [=] { return YVCategoryQuestionProvider::createWithCategoryIDWithOffsetLimitRefrenceQid(none, 0, 10, none); },
         as<YVCategoryQuestionProvider>(),
         "catquestions",
         {{"category", ""}, {"offset", "0"}, {"limit", "10"}, {"refqid", ""}, {"ignoreLogin", "true"}},
         "YVNearlyQuestionContainerObject",
         R::CachedOnRequest},
        {"initWithTopWorldCategory:withLimit:withLastID: without last id",
         [=] { return YVTopWorldProvider::createWithTopWorldCategoryWithLimitWithLastID("体育", 20, none); },
         as<YVTopWorldProvider>(),
         "sjzz",
         {{"query", "体育"}, {"action", "category"}, {"limit", "20"}, {"beforeid", ""}},
         "YVTopWorldContainerObject",
         R::Refresh},
        {"initWithUserID:tagWord:withOffset:limit: without keyword",
         [=] { return YVShanchangKeyWordProvider::createWithUserIDTagWordWithOffsetLimit("u1", none, 0, 10); },
         as<YVShanchangKeyWordProvider>(),
         "recquestions",
         {{"uid", "u1"}},
         "YVNearlyQuestionContainerObject",
         R::CachedOnRequest},
        {"initDisagreeWithUserID:Qid:Aid: without question id",
         [=] { return YVAppreciateProvider::createDisagreeWithUserIDQidAid("u1", none, "2"); },
         as<YVAppreciateProvider>(),
         "agree",
         {{"uid", "u1"}},
         "YVStatusContainerObject",
         R::AlwaysSent},
        {"initWithUserID:operate:deviceToken: without token",
         [=] { return YVPushProvider::createWithUserIDOperateDeviceToken("u1", 1, none); },
         as<YVPushProvider>(),
         "device",
         {{"action", "unregister"}, {"type", "apple"}},
         "YVPushObject",
         R::AlwaysSent},
        {"YVYearCelebrateAddUserProvider init without a user",
         [] { return YVYearCelebrateAddUserProvider::create(); },
         as<YVYearCelebrateAddUserProvider>(),
         "AddUser",
         {},
         "YV7YearAddUserContainerObject",
         R::AlwaysSent},
        {"YVUserQuestionsProvider without an id",
         [=] { return YVUserQuestionsProvider::createWithmaxQuestionIDCount(none, 10); },
         as<YVUserQuestionsProvider>(),
         "questionhistory",
         {},
         "YVUserQuestionContainerObject",
         R::CachedWhenOffline},
        {"initWithWordPronounce: without a character",
         [=] { return YVIdiomProvider::createWithWordPronounce(none); },
         as<YVIdiomProvider>(),
         "idioms",
         {{"action", "pronounce"}},
         "YVIdiomPronounceData",
         R::Refresh},
        {"initWithListingIdiomWithListingParamsData: neither text",
         [] {
             // The listing does not end at an absent text: action, position, offset and limit are
             // still sent, only without char or pronunciation. The next row goes further and
             // passes no holder, which must give zeros for the three numbers and not a crash.
             return YVIdiomProvider::createWithListingIdiomWithListingParamsData(
                 holder(std::nullopt, std::nullopt, 1, 0, 10));
         },
         as<YVIdiomProvider>(),
         "idioms",
         {{"action", "listing"}, {"position", "1"}, {"offset", "0"}, {"limit", "10"}},
         "YVIdiomListingData",
         R::Refresh},
        {"initWithListingIdiomWithListingParamsData: no holder",
         [] { return YVIdiomProvider::createWithListingIdiomWithListingParamsData(nullptr); },
         as<YVIdiomProvider>(),
         "idioms",
         {{"action", "listing"}, {"position", "0"}, {"offset", "0"}, {"limit", "0"}},
         "YVIdiomListingData",
         R::Refresh},
        {"initWithSolitaireWithIdiomText:WithLimit:WithType: without texts",
         [=] { return YVIdiomProvider::createWithSolitaireWithIdiomTextWithLimitWithType(none, 10, none); },
         as<YVIdiomProvider>(),
         "idioms",
         {{"action", "solitaire"}, {"limit", "10"}},
         "YVIdiomListingData",
         R::Refresh},
        {"initWithUnionID: without a WeChat login",
         [] { return YVWXBindProvider::createWithUnionID(YVLoginManager::sharedLoginManager()->openID); },
         as<YVWXBindProvider>(),
         "weixin/checkWxBind.jsp",
         {},
         "YVWXBindObject",
         R::Refresh},
    };
    // Run with no token, user or open id in the login manager, which several of these rows read
    // for themselves.
    check(rows);
    // An operation the device request does not know makes no request.
    EXPECT_EQ(YVPushProvider::createWithUserIDOperateDeviceToken("u1", 4, "T"), nullptr);
    // The known operations are 0 to 3, for register, unregister, bind and unbind, so 4 and -1 lie
    // just outside either end. Callers have to be ready for a null pointer from this initialiser.
    EXPECT_EQ(YVPushProvider::createWithUserIDOperateDeviceToken("u1", -1, "T"), nullptr);
}

// A provider fixes its full URI when it is made, so switching the server later affects new
// providers only. Screens that hold a provider across a switch keep talking to the earlier server.
TEST(Catalogue, ProvidersTakeTheServerBaseInForceWhenMade) {
    auto before = YVSmartProvider::createWithquery("a");
    // This changes the base for the whole process; the registered reset puts the production base
    // back for other tests.
    YVServerURL::setServerBaseURL(YVServerURL::testBaseURL());
    auto after = YVSmartProvider::createWithquery("a");
    // Asked for only after the switch, on purpose: a URI put together at the time of the call
    // would show the test base here and fail.
    EXPECT_EQ(before->URI(), YVServerURL::productionBaseURL() + "smartbox");
    EXPECT_EQ(after->URI(), YVServerURL::testBaseURL() + "smartbox");
}

// Both objects have the same class, path, answer class and rule, so judgeAgree() is how code
// holding one can tell which action it stands for without searching the parameters for negate.
TEST(Catalogue, AgreementKnowsWhichActionItIs) {
    EXPECT_TRUE(YVAppreciateProvider::createWithUserIDQidAid("u1", "1", "2")->judgeAgree());
    EXPECT_FALSE(YVAppreciateProvider::createDisagreeWithUserIDQidAid("u1", "1", "2")->judgeAgree());
}

// The map is taken by reference and changed, so a caller that reuses it for the next page finds
// the new offset already in it.
TEST(Catalogue, FavouritesListWritesTheOffsetIntoTheCallersMap) {
    // An offset is already present and another entry follows it, so the test can tell replacing in
    // place from appending at the end.
    TMParams params{{"offset", "5"}, {"kind", "all"}};
    auto provider = YVMyCollectProvider::createCheckfavoriteWithParamsAndDataObjectClassFormOffset(
        params, &YVMyCollectDataObject::classInfo(), 30);
    // The value 5 becomes 30 at the same position, there is no second offset entry, and "kind" is
    // left alone.
    EXPECT_EQ(params.entries(), (std::vector<TMParams::Entry>{{"offset", "30"}, {"kind", "all"}}));
    // The provider has to send the updated map, not the content from before the offset was
    // written.
    EXPECT_EQ(provider->params(), params);
}
