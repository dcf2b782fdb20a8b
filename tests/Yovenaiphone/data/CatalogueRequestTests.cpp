// Catalogue requests on the wire: how each start rule uses the stored answer, the parameter
// order as sent, and the favourites removal post.
#include <gtest/gtest.h>

#include <functional>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVAdoptProvider.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/data/providers/YVCommentProvider.h"
#include "Yovenaiphone/data/providers/YVDailyProvider.h"
#include "Yovenaiphone/data/providers/YVFeedBackProvider.h"
#include "Yovenaiphone/data/providers/YVGetMsgCntProvider.h"
#include "Yovenaiphone/data/providers/YVMyCollectSubmitter.h"
#include "Yovenaiphone/data/providers/YVQuestionDetailProvider.h"
#include "Yovenaiphone/data/providers/YVUserCenterProvider.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/Reachability.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

namespace {
// The fixture sends this one body for whatever path is asked, so the tests tell a sent request
// from a stored answer by counting requests, not by looking at the content.
const std::string kAnswer =
    "<?xml version=\"1.0\" "
    "encoding=\"UTF-8\"?><yovena><result><status>0</status><message>ok</message></result></yovena>";

// One listener serves catalogue providers and form submitters alike, because it implements both
// delegate interfaces and adds their outcomes to the same two counters. The answer object and the
// error are dropped.
struct Listener : TMDataProviderDelegate, TMFormDataSubmiterDelegate {
    int results = 0, errors = 0;
    void modelDidFinishLoadWithResult(TMDataProvider*, const std::shared_ptr<TMSerializable>&) override { ++results; }
    void modelDidFinishLoadWithError(TMDataProvider*, const NSError&) override { ++errors; }
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter*, const std::shared_ptr<TMSerializable>&) override {
        ++results;
    }
    void submitterDidFinishLoadWithError(TMFormDataSubmiter*, const NSError&) override { ++errors; }
    // Used as the wait condition. An error ends the wait as well, so a failed request shows up in
    // the check on results instead of as a timeout.
    int calls() const { return results + errors; }
};

class CatalogueOnTheWire : public testing::Test {
protected:
    // The test server's address must be in the shared configuration before the URL reset and the
    // request layer setup run. The login manager is cleared too, since a device token left over
    // would add parameters.
    void SetUp() override {
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        YVLoginManager::sharedLoginManager()->resetForTesting();
        server.setDefaultReply(testenv::TestServer::Reply::text(kAnswer).header("Content-Type", "text/xml"));
    }
    // Outstanding operations are cancelled and the loop is settled first, while the server member
    // still exists; it is destroyed only after this method returns. Then the process-wide state
    // the tests change is put back.
    void TearDown() override {
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        Reachability::clearForcedStatus();
        YVServerURL::resetToProduction();
        YVLoginManager::sharedLoginManager()->resetForTesting();
    }
    // Runs one start and waits for its outcome.
    void run(const std::shared_ptr<YVCatalogueProvider>& provider, const std::function<void()>& start) {
        auto listener = std::make_shared<Listener>();
        // The delegate is set before the start, so an outcome delivered during the start call is
        // counted too.
        provider->setDelegate(listener);
        start();
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // still goes on to its own request counts.
        ASSERT_TRUE(testenv::settle(0, [&] { return listener->calls() > 0; }));
        EXPECT_EQ(listener->results, 1);
    }

    testenv::TestServer server;
};
}  // namespace

struct StartCase {
    const char* name;
    std::function<std::shared_ptr<YVCatalogueProvider>()> make;
    const char* path;
    // Handed to start() on the second object; whether it has any effect depends on that provider's
    // rule.
    bool storedAnswerWanted;
    // Forces only the reported network status. The test server keeps answering, which is why a
    // case can be offline and still expect a sent request.
    bool offline;
    // Tells whether the second start reaches the server: two requests in total if so, otherwise
    // just the one that stored the answer.
    bool sent;
};

TEST_F(CatalogueOnTheWire, StartRulesUseTheStoredAnswerOnlyForReads) {
    const StartCase cases[] = {
        // Requests that change data are sent whatever the screen asks for.
        {"feedback asked for the stored answer", [] { return YVFeedBackProvider::createWithUserIDContent("u1", "好"); },
         "/front/feedback", true, true, true},
        {"adoption asked for the stored answer", [] { return YVAdoptProvider::createWithUserIDQidAid("u1", "1", "2"); },
         "/front/select", true, true, true},
        // Reads use it where their rule allows.
        {"daily, stored answer wanted", [] { return YVDailyProvider::createDailyWithOffsetLimit(0, 10); },
         "/front/articles", true, false, false},
        {"daily, fresh answer wanted", [] { return YVDailyProvider::createDailyWithOffsetLimit(0, 10); },
         "/front/articles", false, true, true},
        {"small picture user, offline", [] { return YVUserInfoProvider::createWithSmallPic(); }, "/front/user", false,
         true, false},
        {"small picture user, online", [] { return YVUserInfoProvider::createWithSmallPic(); }, "/front/user", true,
         false, true},
        {"question detail, offline", [] { return YVQuestionDetailProvider::createWithQusetionDetailID("9"); },
         "/front/q", false, true, false},
        // The categories: the question box refreshes, the filter takes the stored answer offline.
        {"categories for the question box, offline",
         [] { return YVCategoryQuestionProvider::createCategory(kYVCategoriesForQuestionBox); }, "/front/categories",
         false, true, true},
        {"categories for the filter, offline",
         [] { return YVCategoryQuestionProvider::createCategory(kYVCategoriesForFilterAndChoice); },
         "/front/categories", false, true, false},
        {"comments are always refreshed",
         [] { return YVCommentProvider::createCommentWithQuestionIDWithAnswerID("1", "2"); }, "/front/comments", true,
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count starts from zero for each case, and a status forced by the case before is
        // lifted so that the storing request runs online.
        server.clearRequests();
        Reachability::clearForcedStatus();
        auto first = c.make();
        run(first, [&] { first->startRefresh(); });  // the answer is now stored
        ASSERT_EQ(server.requestCountTo(c.path), 1u);

        if (c.offline) Reachability::setForcedStatus(NetworkStatus::NotReachable);
        // A second object is made so that an answer kept inside the first one cannot satisfy this
        // start. For the daily list with the stored answer wanted the count stays at 1; with a
        // fresh answer wanted it becomes 2, even offline.
        auto again = c.make();
        run(again, [&] { again->start(c.storedAnswerWanted); });
        EXPECT_EQ(server.requestCountTo(c.path), c.sent ? 2u : 1u);
    }
}

TEST_F(CatalogueOnTheWire, DataChangingRequestsIgnoreACachedGET) {
    auto first = YVFeedBackProvider::createWithUserIDContent("u1", "第一次");
    run(first, [&] { first->startRefresh(); });
    for (bool useCache : {true, false}) {
        auto again = YVFeedBackProvider::createWithUserIDContent("u1", "第一次");
        // The request is identical to the first one, so a stored answer exists for it, yet both
        // values of the flag must go to the server: one first request plus two repeats gives
        // three.
        run(again, [&] { again->startRetrieve(useCache); });
    }
    EXPECT_EQ(server.requestCountTo("/front/feedback"), 3u);
    EXPECT_EQ(server.lastRequest().queryValue("content"), "第一次");
}

TEST_F(CatalogueOnTheWire, ParametersTravelInTheOrderAdded) {
    auto login = YVLoginManager::sharedLoginManager();
    auto none = YVGetMsgCntProvider::create();
    run(none, [&] { none->start(); });
    // With no device token there are no parameters, and the target must be the bare path without a
    // question mark.
    EXPECT_EQ(server.lastRequest().target, "/front/checkupdate");

    login->setDeviceToken("T 1");
    auto poll = YVGetMsgCntProvider::create();
    run(poll, [&] { poll->start(); });
    EXPECT_EQ(server.lastRequest().query, (testenv::TestServer::Fields{{"appledev", "T 1"}, {"devtype", "apple"}}));

    auto box = YVUserCenterProvider::createWithOffsetLimitBg(20, 20, "true");
    run(box, [&] { box->start(); });
    // This order is not alphabetical, so it tells the order of adding apart from sorted names,
    // which the two parameters of the previous request cannot do.
    EXPECT_EQ(server.lastRequest().query,
              (testenv::TestServer::Fields{{"offset", "20"}, {"limit", "20"}, {"appledev", "T 1"}, {"bg", "true"}}));
}

TEST_F(CatalogueOnTheWire, FavouritesRemovalPostsOneEscapedPartPerId) {
    const std::vector<std::string> ids = {"12", "a/b&c", "中 文"};
    auto submitter = std::make_shared<YVMyCollectSubmitter>("deletefavorite", std::string("id"), ids,
                                                            &YVStatusContainerObject::classInfo());
    // The submitter keeps the ids as given; escaping shows only in the posted parts.
    EXPECT_EQ(submitter->msgParams(), ids);
    auto listener = std::make_shared<Listener>();
    submitter->setDelegate(listener);
    submitter->startRefresh();
    ASSERT_TRUE(testenv::settle(0, [&] { return listener->calls() > 0; }));
    EXPECT_EQ(listener->results, 1);
    auto posted = server.requestsTo("/front/deletefavorite");
    ASSERT_EQ(posted.size(), 1u);
    std::vector<std::string> parts;
    for (const auto& part : posted.front().partsNamed("id")) parts.push_back(part.data);
    // Escaping works on UTF-8 bytes: the slash becomes %2F, the ampersand %26, the space %20 and
    // not a plus sign, and each Chinese character three escaped bytes. The ids share one post, in
    // their original order.
    EXPECT_EQ(parts, (std::vector<std::string>{"12", "a%2Fb%26c", "%E4%B8%AD%20%E6%96%87"}));

    // Both factories must give the same form. The second argument of the longer one appears in
    // neither the URI nor the parameters.
    for (auto form : {YVMyCollectSubmitter::createWithParams({{"id", "3"}}),
                      YVMyCollectSubmitter::createWithDeletaParamsWithId({{"id", "3"}}, "ignored")}) {
        EXPECT_EQ(form->URI(), "");
        EXPECT_EQ(form->params(), (TMParams{{"id", "3"}}));
        EXPECT_EQ(form->dataObjectClass(), &YVStatusContainerObject::classInfo());
        EXPECT_TRUE(form->msgDataParams().empty());
    }
}
