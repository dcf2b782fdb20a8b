// Every initialiser of the request catalogue, and every form post of the application, sent
// through the application's own data layer to the demo service: the answer reads into its
// answer class with result status 0, and reading its bytes again skips no element.
#include <algorithm>
#include <functional>

#include "Yovenaiphone/data/YVDataSubmitter.h"
#include "Yovenaiphone/data/YVMsgFormDataSubmiter.h"
#include "Yovenaiphone/data/models/YVAcrosticObject.h"
#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/data/models/YVMyCollectDataObject.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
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
#include "Yovenaiphone/data/providers/YVMyCollectSubmitter.h"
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
#include "platform/foundation/NSDate.h"
#include "tests/e2e/EndToEndSupport.h"

using namespace e2e;

namespace {
// Ids of the seeded demo content, as earlier answers give them.
struct Ids {
    // Taken from the login manager's uin once signIn has run, not from an answer. Like the other
    // fields it stays empty when nothing was found, and the tests look for empty strings to tell a
    // failed discovery.
    std::string me;                                     // the signed-in demo user
    // The two answers are the first and second in the order the question's detail lists them. They
    // are set together or not at all, so a question with a single answer leaves both empty.
    std::string westLake, westAnswer, westAnswer2;      // the demo user's solved question
    // Filled in the same way as the three above. The open question is the one the rows vote on,
    // adopt an answer of and send a new answer to.
    std::string moonQuestion, moonAnswer, moonAnswer2;  // the demo user's open question
    // Read from the question's auditId field, not from its dataID, and used only with the provider
    // for questions that have not passed the check.
    std::string auditId;                                // the demo user's question held by the audit
    // Each is the hid of the last entry on a deliberately short page, three questions or two
    // answers, and is passed back as the starting id of the next page.
    std::string oldestQuestionHid, oldestAnswerHid;     // cursors of the first history pages
    // The first message of the box. The form posts mark it as read and later delete it, so one
    // message serves both.
    std::string messageId;
};

// Latitude 39.98, longitude 116.31. Shared by the rows that send a place along: the query for food
// nearby and the list of users near the signed-in one.
const CLLocation kZhongguancun{{39.98, 116.31}};

// Builds the parameter object for the idiom listing rows, always for the first ten entries.
// Passing no character gives a listing by pronunciation alone, and then the copy of the character
// is absent too.
std::shared_ptr<YVidiomListingParamsData> listing(std::optional<std::string> charWord,
                                                  std::optional<std::string> pronunciation, int32_t position) {
    auto h = std::make_shared<YVidiomListingParamsData>();
    h->charWord = std::move(charWord);
    // Copied from the member and not from the argument, which has just been moved from and no
    // longer holds a dependable value.
    h->charWordCopy = h->charWord;
    h->pronunciation = std::move(pronunciation);
    h->position = position;
    h->offset = 0;
    h->limit = 10;
    return h;
}

// One request of the catalogue. The label names the row in a failure, and the function builds the
// provider only when the loop reaches the row, so it sees the login state and the effects of the
// rows before it.
struct ProviderRow {
    const char* initialiser;
    std::function<std::shared_ptr<TMDataProvider>(const Ids&)> make;
};
// One form post. Unlike a provider row it carries out the whole exchange and hands back the
// outcome, because a row may need several requests, as removing a favourite does: add, list,
// remove, list again.
struct SubmitterRow {
    const char* what;
    std::function<Outcome(const Ids&)> send;
};

// Shared ground of both tests. Signing in must come first, since discover reads the login
// manager's uin and asks for the user's own questions, answers and messages. discover never fails
// a test itself: it returns what it found and leaves the judgement to the caller.
class CatalogueAgainstService : public ServiceTest {
protected:
    // Finds the seeded ids through the catalogue's own providers.
    Ids discover() {
        Ids ids;
        ids.me = YVLoginManager::sharedLoginManager()->uin.value_or("");
        // An empty id asks for the first page, and a count of 50 is meant to bring the seeded
        // questions in one answer, so no paging is done here.
        Outcome mine = load(YVUserQuestionsProvider::createWithmaxQuestionIDCount("", 50));
        auto questions = std::dynamic_pointer_cast<YVUserQuestionContainerObject>(mine.answer);
        // Without the question list nothing else can be looked up, so the ids go back with only
        // the user's own filled in.
        if (!questions || !questions->qhistory) return ids;
        for (auto& q : questions->qhistory->question) {
            std::string title = q->title.value_or("");
            // Matched by a piece of the title because the ids are not known beforehand. The checks
            // are independent: one question may fill several fields, and when two questions match,
            // the later one wins.
            if (title.find("杭州西湖") != std::string::npos) ids.westLake = q->dataID.value_or("");
            if (title.find("婵娟") != std::string::npos) ids.moonQuestion = q->dataID.value_or("");
            if (q->auditId && !q->auditId->empty()) ids.auditId = *q->auditId;
        }
        // Asked again with a count of 3 to get a cursor from the middle of the history. If the
        // hids run 9, 8, 7, 6, 5, this page ends at 7, and 7 becomes the cursor; the last entry of
        // the long list above would leave nothing after it.
        Outcome firstPage = load(YVUserQuestionsProvider::createWithmaxQuestionIDCount("", 3));
        // The emptiness check has to come before back(), which is undefined on an empty vector. On
        // any miss the cursor stays empty.
        if (auto p = std::dynamic_pointer_cast<YVUserQuestionContainerObject>(firstPage.answer);
            p && p->qhistory && !p->qhistory->question.empty())
            ids.oldestQuestionHid = p->qhistory->question.back()->hid.value_or("");
        // The same for the answer history, with a page of 2.
        Outcome answered = load(YVUserAnswerProvider::createWithmaxQuestionIDCount("", 2));
        if (auto p = std::dynamic_pointer_cast<YVUserAnswerContainerObject>(answered.answer);
            p && p->ahistory && !p->ahistory->question.empty())
            ids.oldestAnswerHid = p->ahistory->question.back()->hid.value_or("");
        // Loads a question's detail and returns its answer ids in the order given. An answer
        // without an id keeps its place as an empty string, so positions still match; an
        // unreadable detail gives an empty list.
        auto answersOf = [&](const std::string& qid) {
            std::vector<std::string> out;
            Outcome d = load(YVQuestionDetailProvider::createWithQusetionDetailID(qid));
            if (auto q = std::dynamic_pointer_cast<YVQuestionDetailContainerObject>(d.answer); q && q->question)
                for (auto& a : q->question->answer) out.push_back(a->dataID.value_or(""));
            return out;
        };
        auto west = answersOf(ids.westLake), moon = answersOf(ids.moonQuestion);
        // The comma joins both assignments under the one condition. With a single answer neither
        // is made, and the check for empty ids then stops the first test before a row could use
        // half a pair.
        if (west.size() >= 2) ids.westAnswer = west[0], ids.westAnswer2 = west[1];
        if (moon.size() >= 2) ids.moonAnswer = moon[0], ids.moonAnswer2 = moon[1];
        Outcome box = load(YVUserCenterProvider::createWithOffsetLimitBg(0, 20, "false"));
        if (auto b = std::dynamic_pointer_cast<YVUserCenterContainerObject>(box.answer);
            b && b->msgbox && !b->msgbox->msg.empty())
            ids.messageId = b->msgbox->msg.front()->dataID.value_or("");
        return ids;
    }

    // The signed-in user as the screens keep it (the anniversary campaign sends it).
    void keepUserObject() {
        // The user is fetched from the service and then shared with the login manager, not copied
        // here. It has to happen before any campaign request is built.
        Outcome me = load(YVUserInfoProvider::create());
        auto user = std::dynamic_pointer_cast<YVUserContainerObject>(me.answer);
        // ASSERT leaves only this function, not the test that called it. It also needs a function
        // returning void, which is why this is kept apart from discover.
        ASSERT_TRUE(user && user->user) << me.describe();
        YVLoginManager::sharedLoginManager()->userObject = user->user;
    }

    // The four checks every row must meet. They are EXPECTs, so one bad answer reports all that is
    // wrong with it and the loop goes on to the remaining rows; the trace adds the row's name to
    // each report.
    void expectClean(const std::string& what, const Outcome& out) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(out.error) << out.describe();
        EXPECT_EQ(out.status(), 0) << out.describe();
        // The last two checks concern the second reading of the same bytes: that it succeeds, and
        // that it names no element the answer class failed to take in.
        EXPECT_FALSE(out.rereadError) << out.describe();
        EXPECT_TRUE(out.skipped.empty()) << out.describe();
    }
};
}  // namespace

// Prepares the login state and ids first, then sends the whole table in one session, so changes
// made by early rows are visible to later ones. After the table it loads a question and a user
// again to check contents, which the clean reading alone does not prove.
TEST_F(CatalogueAgainstService, EveryInitialiserReadsCleanlyIntoItsAnswerClass) {
    signIn();
    auto login = YVLoginManager::sharedLoginManager();
    // The same token the four push rows send. The openID set next is read from the login manager
    // when the initWithUnionID row is built, so both must be in place before the loop.
    login->setDeviceToken("a1b2c3d4e5");
    login->openID = "oYvDemoUnion10001";
    keepUserObject();
    const Ids ids = discover();
    // Pointers avoid copying the strings into the list. The test stops at the first empty id,
    // because a row sent with one would fail for a reason that has nothing to do with its
    // initialiser.
    for (auto* id : {&ids.me, &ids.westLake, &ids.westAnswer, &ids.westAnswer2, &ids.moonQuestion, &ids.moonAnswer,
                     &ids.moonAnswer2, &ids.auditId, &ids.oldestQuestionHid, &ids.oldestAnswerHid, &ids.messageId})
        ASSERT_FALSE(id->empty()) << "a seeded id was not found";

    // Kept as plain pointers so that the rows capturing by value carry them along; a row with an
    // empty capture list could not use them.
    const auto status = &YVStatusContainerObject::classInfo();
    const auto collect = &YVMyCollectDataObject::classInfo();
    // Ordered as a user would go: favourites are added before they are listed and removed.
    const std::vector<ProviderRow> rows = {
        {"initWithQusetionDetailID:",
         [](auto& i) { return YVQuestionDetailProvider::createWithQusetionDetailID(i.westLake); }},
        {"initWithQusetionDetailNoPassCheckID:",
         [](auto& i) { return YVQuestionDetailProvider::createWithQusetionDetailNoPassCheckID(i.auditId); }},
        {"initCommentWithQuestionID:WithAnswerID:",
         [](auto& i) { return YVCommentProvider::createCommentWithQuestionIDWithAnswerID(i.westLake, i.westAnswer); }},
        {"YVAppreciateProvider initWithUserID:Qid:Aid:",
         [](auto& i) { return YVAppreciateProvider::createWithUserIDQidAid(i.me, i.westLake, i.westAnswer2); }},
        {"initDisagreeWithUserID:Qid:Aid:",
         [](auto& i) {
             // The vote goes to the second answer and the next row adopts the first, so the two
             // rows do not act on the same answer.
             return YVAppreciateProvider::createDisagreeWithUserIDQidAid(i.me, i.moonQuestion, i.moonAnswer2);
         }},
        {"YVAdoptProvider initWithUserID:Qid:Aid:",
         [](auto& i) { return YVAdoptProvider::createWithUserIDQidAid(i.me, i.moonQuestion, i.moonAnswer); }},
        {"initAddfavoriteWithParams:andDataObjectClass: question",
         [=](auto& i) {
             // This favourite is named by question id, and the delete row further down removes it
             // by the same qid. The poem and the article after it are named by their url instead.
             return YVMyCollectProvider::createAddfavoriteWithParamsAndDataObjectClass(
                 {{"type", "question"}, {"qid", i.westLake}}, status);
         }},
        {"initAddfavoriteWithParams:andDataObjectClass: poem",
         [=](auto&) {
             return YVMyCollectProvider::createAddfavoriteWithParamsAndDataObjectClass(
                 {{"type", "poem"},
                  {"url", "http://127.0.0.1/front/poemview?content=XwBJZ0JUCl8AB2M"},
                  {"tags", "友情"}},
                 status);
         }},
        {"initAddfavoriteWithParams:andDataObjectClass: article",
         [=](auto&) {
             return YVMyCollectProvider::createAddfavoriteWithParamsAndDataObjectClass(
                 {{"type", "article"}, {"url", "http://127.0.0.1/front/view/article?id=8002"}}, status);
         }},
        {"initQuerywording:location:",
         [](auto&) { return YVQAProvider::createQuerywordingLocation("附近的美食", kZhongguancun); }},
        {"initQuerywording:", [](auto&) { return YVQAProvider::createQuerywording("床前明月光的下一句"); }},
        {"initWithUserID:query:", [](auto& i) { return YVQAProvider::createWithUserIDQuery(i.me, "西湖"); }},
        {"initWithQuerywording:withOffset:limit:",
         [](auto&) { return YVSearchProvider::createWithQuerywordingWithOffsetLimit("杭州西湖", 0, 20); }},
        {"initWithquery:", [](auto&) { return YVSmartProvider::createWithquery("北京"); }},
        {"YVCategoryProvider initCategory",
         [](auto&) { return YVCategoryProvider::createCategory(kYVCategoriesForQuestionBox); }},
        {"YVCategoryQuestionProvider initCategory",
         [](auto&) { return YVCategoryQuestionProvider::createCategory(kYVCategoriesForFilterAndChoice); }},
        {"initWithCategoryID:withOffset:limit:refrenceQid:",
         [](auto& i) {
             return YVCategoryQuestionProvider::createWithCategoryIDWithOffsetLimitRefrenceQid("104", 0, 10,
                                                                                               i.westLake);
         }},
        {"initWithCategoryID:withOffset:limit:refrenceQid: without ids",
         [](auto&) {
             // The same initialiser with both ids absent: leaving out the category and the
             // reference question must also give a readable answer.
             return YVCategoryQuestionProvider::createWithCategoryIDWithOffsetLimitRefrenceQid(std::nullopt, 0, 10,
                                                                                               std::nullopt);
         }},
        {"YVShanchangProvider initWithUserID:", [](auto& i) { return YVShanchangProvider::createWithUserID(i.me); }},
        {"YVShanchangKeyWordProvider initWithUserID:",
         [](auto& i) { return YVShanchangKeyWordProvider::createWithUserID(i.me); }},
        {"initWithUserID:tagWord:withOffset:limit:",
         [](auto& i) {
             return YVShanchangKeyWordProvider::createWithUserIDTagWordWithOffsetLimit(i.me, "诗词", 0, 20);
         }},
        {"initWithUserID:count:", [](auto& i) { return YVRankProvider::createWithUserIDCount(i.me, "3"); }},
        {"YVUserInfoProvider init", [](auto&) { return YVUserInfoProvider::create(); }},
        {"YVUserInfoProvider initWithUserID:", [](auto& i) { return YVUserInfoProvider::createWithUserID(i.me); }},
        {"YVUserInfoProvider initWithUserID: someone else",
         [](auto&) { return YVUserInfoProvider::createWithUserID("10002"); }},
        {"initWithSmallPic", [](auto&) { return YVUserInfoProvider::createWithSmallPic(); }},
        {"initWithUserID:andKey:",
         [](auto&) { return YVUserInfoProvider::createWithUserIDAndKey("100001", "@demo10001"); }},
        {"YVUserQuestionsProvider first page",
         [](auto&) { return YVUserQuestionsProvider::createWithmaxQuestionIDCount("", 10); }},
        {"YVUserQuestionsProvider next page",
         [](auto& i) { return YVUserQuestionsProvider::createWithmaxQuestionIDCount(i.oldestQuestionHid, 10); }},
        {"YVUserAnswerProvider first page",
         [](auto&) { return YVUserAnswerProvider::createWithmaxQuestionIDCount("", 10); }},
        {"YVUserAnswerProvider next page",
         [](auto& i) { return YVUserAnswerProvider::createWithmaxQuestionIDCount(i.oldestAnswerHid, 10); }},
        {"initWithOffset:limit:bg: false",
         [](auto&) { return YVUserCenterProvider::createWithOffsetLimitBg(0, 20, "false"); }},
        {"initWithOffset:limit:bg: true",
         [](auto&) { return YVUserCenterProvider::createWithOffsetLimitBg(0, 20, "true"); }},
        {"initCheckfavoriteWithParams:andDataObjectClass:formOffset:",
         [=](auto&) {
             // The parameters are empty, so the offset reaches the provider only as the separate
             // argument 0. The next row gives it as text among the parameters instead, and both
             // must read into the same class.
             TMParams params;
             return YVMyCollectProvider::createCheckfavoriteWithParamsAndDataObjectClassFormOffset(params, collect, 0);
         }},
        {"initCheckfavoriteWithParams:andDataObjectClass:",
         [=](auto&) {
             return YVMyCollectProvider::createCheckfavoriteWithParamsAndDataObjectClass({{"offset", "0"}}, collect);
         }},
        {"initDeletefavoriteWithParams:andDataObjectClass:",
         [=](auto& i) {
             // Has to stay after the rows that add and list favourites: it takes back the question
             // added above.
             return YVMyCollectProvider::createDeletefavoriteWithParamsAndDataObjectClass({{"qid", i.westLake}},
                                                                                          status);
         }},
        {"initWithUserID:content:",
         [](auto& i) { return YVFeedBackProvider::createWithUserIDContent(i.me, "希望增加夜间模式"); }},
        {"initWithUnionID:",
         [](auto&) { return YVWXBindProvider::createWithUnionID(YVLoginManager::sharedLoginManager()->openID); }},
        {"YVGetMsgCntProvider init", [](auto&) { return YVGetMsgCntProvider::create(); }},
        {"initWithUserID:operate:deviceToken: register",
         [](auto& i) { return YVPushProvider::createWithUserIDOperateDeviceToken(i.me, 0, "a1b2c3d4e5"); }},
        {"initWithUserID:operate:deviceToken: bind",
         [](auto& i) { return YVPushProvider::createWithUserIDOperateDeviceToken(i.me, 2, "a1b2c3d4e5"); }},
        {"initWithUserID:operate:deviceToken: unbind",
         [](auto& i) { return YVPushProvider::createWithUserIDOperateDeviceToken(i.me, 3, "a1b2c3d4e5"); }},
        {"initWithUserID:operate:deviceToken: unregister",
         [](auto& i) { return YVPushProvider::createWithUserIDOperateDeviceToken(i.me, 1, "a1b2c3d4e5"); }},
        {"initWithOperation", [](auto&) { return YVHomePageOperationProvider::createWithOperation(); }},
        {"initWithTopWorldCategory:withLimit:withLastID:",
         [](auto&) {
             return YVTopWorldProvider::createWithTopWorldCategoryWithLimitWithLastID("世界最高", 10, std::nullopt);
         }},
        {"initWithTopWorldKeyWord:withLimit:withOffset:",
         [](auto&) { return YVTopWorldProvider::createWithTopWorldKeyWordWithLimitWithOffset("最大", 10, 0); }},
        {"initWithRiddleGameSearchQuery:withLimit:withOffset:",
         [](auto&) { return YVRiddleGameProvider::createWithRiddleGameSearchQueryWithLimitWithOffset("月", 10, 0); }},
        {"initWithRiddleGameCategoryWithQuery:withDifficulty:withLimit: hard",
         [](auto&) {
             // Differs from the next row in the difficulty alone, 5 here and 1 there, with the
             // same category and limit.
             return YVRiddleGameProvider::createWithRiddleGameCategoryWithQueryWithDifficultyWithLimit("字谜", 5, 30);
         }},
        {"initWithRiddleGameCategoryWithQuery:withDifficulty:withLimit: easy",
         [](auto&) {
             return YVRiddleGameProvider::createWithRiddleGameCategoryWithQueryWithDifficultyWithLimit("字谜", 1, 30);
         }},
        {"initWithWordPronounce:", [](auto&) { return YVIdiomProvider::createWithWordPronounce("一"); }},
        {"initWithListingIdiomWithListingParamsData: char",
         [](auto&) { return YVIdiomProvider::createWithListingIdiomWithListingParamsData(listing("一", "yī", 1)); }},
        {"initWithListingIdiomWithListingParamsData: pronunciation",
         [](auto&) {
             // With no character given, the pronunciation and the position, here 2, are all that
             // select the idioms.
             return YVIdiomProvider::createWithListingIdiomWithListingParamsData(listing(std::nullopt, "xīn", 2));
         }},
        {"initWithListingIdiomWithChar:WithPronunciation:WithPosition:WithOffset:WithLimit:",
         [](auto&) {
             // The same kind of listing with its values as separate arguments, not in a parameter
             // object: second position, offset 0, ten entries.
             return YVIdiomProvider::createWithListingIdiomWithCharWithPronunciationWithPositionWithOffsetWithLimit(
                 "心", "xīn", 2, 0, 10);
         }},
        {"initWithSolitaireWithIdiomText:WithLimit:WithType: same character",
         [](auto&) {
             return YVIdiomProvider::createWithSolitaireWithIdiomTextWithLimitWithType("一心一意", 10, "tongzishunjie");
         }},
        {"initWithSolitaireWithIdiomText:WithLimit:WithType: same sound",
         [](auto&) {
             return YVIdiomProvider::createWithSolitaireWithIdiomTextWithLimitWithType("心想事成", 10, "tongyinnijie");
         }},
        {"initWithParams:andDataObjectClass:",
         [](auto&) {
             return YVAcrosticProvider::createWithParamsAndDataObjectClass(
                 {{"query", "春眠"}, {"qydj_lover", "true"}, {"count", "30"}}, &YVAcrosticObject::classInfo());
         }},
        {"initDailyWithOffset:limit:", [](auto&) { return YVDailyProvider::createDailyWithOffsetLimit(0, 10); }},
        {"YVYearCelebrateGetLuckyProvider init", [](auto&) { return YVYearCelebrateGetLuckyProvider::create(); }},
        {"YVLuckyDetailProvider initWithlmid:", [](auto&) { return YVLuckyDetailProvider::createWithlmid("lm1001"); }},
        {"YVYearShareProvider initWithlmid:", [](auto&) { return YVYearShareProvider::createWithlmid("lm1002"); }},
        {"YVYearCelebrateAddUserProvider init", [](auto&) { return YVYearCelebrateAddUserProvider::create(); }},
        {"initWithUserID:withObject:withOffset:limit:",
         [](auto& i) {
             return YVNearlyProvider::createWithUserIDWithObjectWithOffsetLimit(i.me, kZhongguancun, 0, 10);
         }},
        {"YVThankProvider initWithUserID:", [](auto& i) { return YVThankProvider::createWithUserID(i.me); }},
    };
    // The check notices an element the answer class does not declare.
    auto misread = YVQuestionDetailProvider::createWithQusetionDetailID(ids.westLake);
    // The provider still asks for the question's detail, but its answer is read into the plain
    // status class, which has no place for the content. Were skipped elements not recorded, every
    // row's check for an empty list would pass without proving anything.
    misread->setDataObjectClass(&YVStatusContainerObject::classInfo());
    // The comparison is exact, names and order alike, so an element added to the question's answer
    // has to be added here too.
    EXPECT_EQ(load(misread).skipped, (std::vector<std::string>{"question", "related", "wapinfo"}));

    // Rows run from top to bottom against one session, so moving a row can change what a later one
    // finds.
    for (const auto& row : rows) {
        auto provider = row.make(ids);
        // A provider that was not made cannot be loaded, so this ends the test instead of going on
        // to the next row.
        ASSERT_TRUE(provider) << row.initialiser;
        Outcome out = load(provider);
        // The full address is added to the label so that a failure shows which request was sent,
        // not just which initialiser built it.
        expectClean(std::string(row.initialiser) + " " + provider->fullURL(), out);
    }

    // Ids one answer gives open the same item in the next.
    auto question = std::dynamic_pointer_cast<YVQuestionDetailContainerObject>(
        load(YVQuestionDetailProvider::createWithQusetionDetailID(ids.westLake)).answer);
    // Loaded afresh after the table has voted and added favourites, so the checks below also show
    // that the ids outlast those changes.
    ASSERT_TRUE(question && question->question);
    // An absent id fails as well, since an empty optional equals no string.
    EXPECT_EQ(question->question->dataID, ids.westLake);
    // Guards the indexing below; discovery already needed two answers here, and no row removes
    // one.
    ASSERT_GE(question->question->answer.size(), 2u);
    // The first answer is still expected first, although a row above voted for the second.
    EXPECT_EQ(question->question->answer[0]->dataID, ids.westAnswer);
    // Dates are in the provider's format: an unreadable one would read as the present.
    ASSERT_TRUE(question->question->time);
    EXPECT_NE(*question->question->time, NSDateNow());
    ASSERT_TRUE(question->question->answer[0]->time);
    EXPECT_NE(*question->question->answer[0]->time, NSDateNow());
    auto other =
        std::dynamic_pointer_cast<YVUserContainerObject>(load(YVUserInfoProvider::createWithUserID("10002")).answer);
    ASSERT_TRUE(other && other->user);
    // The answer must be about the user who was asked for and not fall back to the signed-in one.
    EXPECT_EQ(other->user->dataID, "10002");
}

// Signs in and discovers the ids anew, since each test gets its own fixture object. The rows run
// in order and two of them rely on it: the message is marked as read before it is deleted.
TEST_F(CatalogueAgainstService, EveryFormPostReadsCleanlyIntoItsAnswerClass) {
    signIn();
    const Ids ids = discover();
    ASSERT_FALSE(ids.westLake.empty());
    ASSERT_FALSE(ids.westAnswer.empty());
    ASSERT_FALSE(ids.messageId.empty());
    const std::vector<SubmitterRow> rows = {
        {"ask",
         [&](auto&) {
             // Every value travels as text, numbers and yes-or-no answers included.
             auto s = formPost("ask", {{"title", "西湖边有什么安静的茶馆？"},
                                       {"content", "想找个下午喝茶看书的地方"},
                                       {"anonymous", "true"},
                                       {"latitude", "30.25"},
                                       {"longitude", "120.13"},
                                       {"locationName", "杭州市西湖区"},
                                       {"hide", "true"},
                                       {"score", "5"}});
             return submit(s);
         }},
        {"answer",
         [&](auto& i) {
             return submit(formPost(
                 "answer", {{"qid", i.moonQuestion}, {"content", "出自苏轼的《水调歌头》"}, {"anonymous", "true"}}));
         }},
        {"followup",
         [&](auto& i) {
             // A follow-up names both the answer it belongs to and that answer's question. The
             // comment row below sends the same pair.
             return submit(formPost("followup", {{"aid", i.westAnswer},
                                                 {"qid", i.westLake},
                                                 {"content", "请问春天去合适吗？"},
                                                 {"anonymous", "false"},
                                                 {"latitude", "30.25"},
                                                 {"longitude", "120.13"},
                                                 {"locationName", "杭州市"}}));
         }},
        {"comment",
         [&](auto& i) {
             // The key for anonymity is judgeAnonymous here, where the other posts use anonymous.
             return submit(formPost("comment", {{"aid", i.westAnswer},
                                                {"qid", i.westLake},
                                                {"content", "说得很详细，谢谢"},
                                                {"judgeAnonymous", "false"}}));
         }},
        {"setuser fields",
         [&](auto&) {
             return submit(formPost("setuser", {{"gender", "female"},
                                                {"location", "浙江 杭州"},
                                                {"introduction", "喜欢旅行和诗词"},
                                                {"qqremind", "true"}}));
         }},
        {"setuser keywords (list of pairs)",
         [&](auto&) {
             // The key keyword is needed twice, once for each word, so the pairs are handed over
             // as ready "key=value" strings. The list name and the list of values are left empty,
             // because this post has no list of its own.
             auto s = std::make_shared<KeptSubmitter>(
                 TMFormDataSubmiter::URIWithMutipleParams("setuser", {"keyword=旅游", "keyword=美食"}), std::nullopt,
                 std::vector<std::string>{}, &YVStatusContainerObject::classInfo());
             return submit(s);
         }},
        {"report",
         [&](auto&) {
             return submit(formPost("report", {{"type", "share"}, {"subtype", "qq"}}));
         }},
        {"readmsg",
         [&](auto& i) {
             // The ids go as a list under the name "id", even when there is just one, as here. The
             // rows that delete favourites and messages use the same shape.
             auto s = std::make_shared<Kept<YVMsgFormDataSubmiter>>("readmsg", std::string("id"),
                                                                    std::vector<std::string>{i.messageId},
                                                                    &YVStatusContainerObject::classInfo());
             return submit(s);
         }},
        {"deletefavorite (YVMyCollectSubmitter)",
         [&](auto& i) {
             // A favourite to remove, then its id from the list.
             load(YVMyCollectProvider::createAddfavoriteWithParamsAndDataObjectClass(
                 {{"type", "question"}, {"qid", i.westLake}}, &YVStatusContainerObject::classInfo()));
             // The favourite has an id of its own, different from the qid it was added with, so
             // the list is read to learn it.
             Outcome list = load(YVMyCollectProvider::createCheckfavoriteWithParamsAndDataObjectClass(
                 {{"offset", "0"}}, &YVMyCollectDataObject::classInfo()));
             auto favs = std::dynamic_pointer_cast<YVMyCollectDataObject>(list.answer);
             std::vector<std::string> fav;
             if (favs)
                 for (auto& f : favs->fitem) fav.push_back(f->dataID.value_or(""));
             // An EXPECT, because an ASSERT cannot be used in a lambda that returns an outcome. An
             // empty list would make the removal below meaningless.
             EXPECT_FALSE(fav.empty()) << list.describe();
             // All the ids listed go in one post, not only that of the favourite just added.
             auto s = std::make_shared<Kept<YVMyCollectSubmitter>>("deletefavorite", std::string("id"), fav,
                                                                   &YVStatusContainerObject::classInfo());
             // Kept aside so that the row is judged by the removal's own answer and not by the
             // listing that follows.
             Outcome removed = submit(s);
             Outcome after = load(YVMyCollectProvider::createCheckfavoriteWithParamsAndDataObjectClass(
                 {{"offset", "0"}}, &YVMyCollectDataObject::classInfo()));
             auto left = std::dynamic_pointer_cast<YVMyCollectDataObject>(after.answer);
             // Without this check a list that could not be read would pass for one that had been
             // emptied.
             EXPECT_TRUE(left) << after.describe();
             if (left) {
                 // Only the removed ids must be gone; the list need not be empty. If 4 and 5 were
                 // removed, a list holding 6 passes and one holding 5 fails.
                 for (auto& f : left->fitem)
                     EXPECT_EQ(std::count(fav.begin(), fav.end(), f->dataID.value_or("")), 0) << "still listed";
             }
             return removed;
         }},
        {"deletemsg",
         [&](auto& i) {
             // Uses the message the readmsg row has marked, so it must come after that row.
             auto s = std::make_shared<Kept<YVMsgFormDataSubmiter>>("deletemsg", std::string("id"),
                                                                    std::vector<std::string>{i.messageId},
                                                                    &YVStatusContainerObject::classInfo());
             return submit(s);
         }},
        {"YVDataSubmitter (older form post)",
         [&](auto&) {
             // Sent with load, the way the providers are, where the other rows use submit. It
             // takes the address and the parameters directly.
             auto s = std::make_shared<YVDataSubmitter>("report", TMParams{{"type", "share"}, {"subtype", "weixin"}});
             return load(s);
         }},
    };
    // The row's send finishes before expectClean sets its trace, so a failure inside the send is
    // reported without the row's name; hence the descriptions given with the checks there.
    for (const auto& row : rows) expectClean(row.what, row.send(ids));
    // The login exchange itself was checked by signIn.
}
