// The agree, disagree and adopt senders against the loopback test server: what they send, the
// toast and notification of each outcome, two votes in flight answered in either order, and
// votes that are not sent for want of an id.
#include <gtest/gtest.h>

#include <algorithm>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVAdoptProvider.h"
#include "Yovenaiphone/data/providers/YVAppreciateProvider.h"
#include "Yovenaiphone/detail/YVAdoptForQuestionDetailManager.h"
#include "Yovenaiphone/detail/YVAppreciateManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextObject.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/StatusXML.h"
#include "tests/support/TestServer.h"

namespace {

using testenv::statusXML;

// Every notification of the senders, as "name:object".
class SenderPosts {
public:
    // One observer is registered for all four names. A text object is written as it is and any
    // other object as an integer, giving "agreeSuccessNoti:a1" for a vote on a1 or
    // "agreeAndDisAgreeRepeatNoti:4" for a repeated one. The block captures this, so the recorder
    // must stay at its address while posts can arrive.
    SenderPosts() {
        for (const char* name :
             {YVAnswerActionSender::kAgreeSuccessNotification, YVAnswerActionSender::kDisAgreeSuccessNotification,
              YVAnswerActionSender::kAdoptSuccessNotification,
              YVAnswerActionSender::kAgreeAndDisAgreeRepeatNotification})
            NSNotificationCenter::defaultCenter().addObserver(observer_, name, [this](const NSNotification& n) {
                std::string object;
                if (auto text = yv::TextObject::textOf(n.object.get()))
                    object = *text;
                else if (n.object)
                    object = std::to_string(NSNumber::intValueOf(n.object.get()));
                seen.push_back(n.name + ":" + object);
            });
    }
    // Kept in order of arrival. Tests that send several requests at once have to sort it before
    // comparing.
    std::vector<std::string> seen;

private:
    // Initialised before the constructor body runs, so it already exists when the loop registers
    // it.
    std::shared_ptr<NSObject> observer_ = std::make_shared<NSObject>();
};

class Senders : public ::testing::Test, protected detailtest::DetailTest {
protected:
    // The server member is constructed before this body, so its address is known here. It must be
    // in the configuration before the URLs and the request layer are set up, and a user must be
    // signed in because the senders refuse to send without one.
    Senders() {
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        detailtest::signIn();
    }
    // The URL settings are static and would outlast the test.
    ~Senders() override { YVServerURL::resetToProduction(); }
    // Until the sender's requests are answered.
    static bool answered(YVAnswerActionSender& sender) {
        // A count of zero is also what a sender shows when it has sent nothing. A true result
        // therefore proves that nothing is pending, not that a request went out.
        return testenv::settle(0, [&] { return sender.requestsInFlight() == 0; });
    }
    testenv::TestServer server;
    SenderPosts posts;
};

}  // namespace

TEST_F(Senders, SendTheirRequestsWithTheSignedInUser) {
    server.setDefaultReply(testenv::TestServer::Reply::text(statusXML(0, "")));
    auto votes = YVAppreciateManager::sharedManager();
    votes->sendAgreeInfoByQidAid("q1", "a1");
    // Read before anything waits for an answer, so the send itself must have turned the loading
    // display on.
    EXPECT_TRUE(TMMessageCenter::defaultCenter()->isShowLoading());
    votes->sendDisagreeInfoByQidAid("q1", "a2");
    ASSERT_TRUE(answered(*votes));
    // Adoption is sent after both votes are answered. That makes it the last request for certain,
    // which the lastRequest() check below relies on.
    auto adopt = YVAdoptForQuestionDetailManager::sharedManager();
    adopt->sendAdoptInfoByQidAid("q1", "a3");
    ASSERT_TRUE(answered(*adopt));

    // The two votes were in flight together: they may arrive and be answered in either order.
    std::vector<std::string> agrees;
    // Both kinds of vote go to the same path, and a disagree differs by its trailing
    // "negate=true". Comparing the raw query fixes the order of the parameters too.
    for (auto& r : server.requestsTo("/front/agree")) agrees.push_back(r.rawQuery);
    std::sort(agrees.begin(), agrees.end());
    EXPECT_EQ(agrees, (std::vector<std::string>{"uid=10001&qid=q1&aid=a1", "uid=10001&qid=q1&aid=a2&negate=true"}));
    // Sorting puts "adopt" before "agree" before "disAgree", which is the order of the expected
    // list and not the order of sending.
    std::sort(posts.seen.begin(), posts.seen.end());
    ASSERT_EQ(server.requestCountTo("/front/select"), 1u);
    EXPECT_EQ(server.lastRequest().rawQuery, "uid=10001&qid=q1&aid=a3");
    EXPECT_EQ(posts.seen,
              (std::vector<std::string>{"adoptSuccessNoti:a3", "agreeSuccessNoti:a1", "disAgreeSuccessNoti:a2"}));
}

TEST_F(Senders, EachOutcomeHasItsToastAndNotification) {
    enum Kind { Agree, Disagree, Adopt };
    struct Case {
        const char* name;
        Kind kind;
        testenv::TestServer::Reply reply;
        std::string toast;  // "*" for any text that is not a success
        // Empty when no notification may be posted. Status 4 posts the repeat notification for a
        // vote that comes with a message. Without a message the vote gets the general error text
        // and no post, and an adoption with status 4 shows its message but posts nothing.
        std::vector<std::string> posted;
    } cases[] = {
        {"agree ok", Agree, testenv::TestServer::Reply::text(statusXML(0, "")), "赞成功", {"agreeSuccessNoti:a9"}},
        {"disagree ok",
         Disagree,
         testenv::TestServer::Reply::text(statusXML(0, "")),
         "踩成功",
         {"disAgreeSuccessNoti:a9"}},
        {"adopt ok", Adopt, testenv::TestServer::Reply::text(statusXML(0, "")), "采纳成功", {"adoptSuccessNoti:a9"}},
        {"voted before",
         Agree,
         testenv::TestServer::Reply::text(statusXML(4, "你已经评价过这个回答了")),
         "你已经评价过这个回答了",
         {"agreeAndDisAgreeRepeatNoti:4"}},
        {"status 4 without message",
         Disagree,
         testenv::TestServer::Reply::text(statusXML(4, "")),
         "服务器数据错误",
         {}},
        {"adopt status 4",
         Adopt,
         testenv::TestServer::Reply::text(statusXML(4, "这个问题已经采纳过答案了")),
         "这个问题已经采纳过答案了",
         {}},
        {"status 7 with message",
         Agree,
         testenv::TestServer::Reply::text(statusXML(7, "不能评价自己的回答哦")),
         "不能评价自己的回答哦",
         {}},
        {"status 7 without message", Adopt, testenv::TestServer::Reply::text(statusXML(7, "")), "服务器数据错误", {}},
        {"login no longer valid",
         Agree,
         testenv::TestServer::Reply::text(statusXML(101, "请重新登录")),
         "请重新登录",
         {}},
        {"no result record",
         Agree,
         testenv::TestServer::Reply::text("<?xml version=\"1.0\"?><yovena></yovena>"),
         "服务器数据不可用",
         {}},
        {"no result record (adopt)",
         Adopt,
         testenv::TestServer::Reply::text("<?xml version=\"1.0\"?><yovena><other/></yovena>"),
         "服务器数据不可用",
         {}},
        {"connection closed", Agree, testenv::TestServer::Reply::closing(), "*", {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message center and the managers are shared between cases. Without this reset and the
        // clearing below, a toast or a post from the case before could be taken for this one's.
        TMMessageCenter::resetForTesting();
        posts.seen.clear();
        server.setDefaultReply(c.reply);
        // Held by the common base type so that one wait serves both managers. Each keeps its own
        // count of requests, so the wait has to be on the one that sent.
        std::shared_ptr<YVAnswerActionSender> sender;
        if (c.kind == Adopt) {
            auto m = YVAdoptForQuestionDetailManager::sharedManager();
            m->sendAdoptInfoByQidAid("q1", "a9");
            sender = m;
        } else {
            auto m = YVAppreciateManager::sharedManager();
            if (c.kind == Agree)
                m->sendAgreeInfoByQidAid("q1", "a9");
            else
                m->sendDisagreeInfoByQidAid("q1", "a9");
            sender = m;
        }
        ASSERT_TRUE(answered(*sender));
        // Must hold for the failures as well: whatever the outcome, the answer ends the loading
        // display.
        EXPECT_FALSE(TMMessageCenter::defaultCenter()->isShowLoading());
        std::string shown = detailtest::toast();
        // The text for a broken connection is left open. It has to say something, and must not be
        // any of the three success texts.
        if (c.toast == "*") {
            EXPECT_FALSE(shown.empty());
            for (const char* success : {"赞成功", "踩成功", "采纳成功"}) EXPECT_NE(shown, success);
        } else {
            EXPECT_EQ(shown, c.toast);
        }
        EXPECT_EQ(posts.seen, c.posted);
    }
}

TEST_F(Senders, TwoVotesInFlightAreEachJudgedByTheirOwnRequest) {
    // The reply is sent slowly so that the server's own answers stay out of the way while the test
    // hands over its answers by hand.
    server.setDefaultReply(testenv::TestServer::Reply::text(statusXML(0, ""), 200).dripping(1));
    // Both votes are given this same object, so the result cannot tell them apart. The provider
    // that comes with it is the sole clue to which vote was answered.
    auto ok = std::make_shared<YVStatusContainerObject>();
    ok->result = std::make_shared<YVStatusObject>();
    for (bool agreeAnsweredFirst : {true, false}) {
        SCOPED_TRACE(agreeAnsweredFirst ? "agree answered first" : "disagree answered first");
        TMMessageCenter::resetForTesting();
        posts.seen.clear();
        auto votes = YVAppreciateManager::sharedManager();
        votes->sendAgreeInfoByQidAid("q1", "a1");
        // The manager's provider field holds that of the latest send, so it has to be picked up
        // before the next vote replaces it.
        auto agree = votes->provider;
        votes->sendDisagreeInfoByQidAid("q1", "a2");
        auto disagree = votes->provider;
        // Fatal on failure: the rest makes sense only while both votes are still waiting.
        ASSERT_EQ(votes->requestsInFlight(), 2u);

        auto first = agreeAnsweredFirst ? agree : disagree;
        auto second = agreeAnsweredFirst ? disagree : agree;
        // The delegate method is called directly and the run loop is not run in between, so the
        // order of the answers is exactly the one chosen here. In the second round the disagree
        // comes first and must give its own text, although the agree was sent before it.
        votes->modelDidFinishLoadWithResult(first.get(), ok);
        EXPECT_EQ(detailtest::toast(), agreeAnsweredFirst ? "赞成功" : "踩成功");
        votes->modelDidFinishLoadWithResult(second.get(), ok);
        // A late repeat of an answered request changes nothing.
        votes->modelDidFinishLoadWithResult(first.get(), ok);
        // Three calls were made for two votes. Had the repeat been counted, it would show here, as
        // a third post, or as a second waiting text.
        EXPECT_EQ(votes->requestsInFlight(), 0u);
        std::vector<std::string> expected = {"agreeSuccessNoti:a1", "disAgreeSuccessNoti:a2"};
        // Posts follow the order of answering, not of sending, so the second round expects a2
        // before a1.
        if (!agreeAnsweredFirst) std::swap(expected[0], expected[1]);
        EXPECT_EQ(posts.seen, expected);
        // The second text waits behind the first.
        EXPECT_EQ(TMMessageCenter::defaultCenter()->queuedMessageCount(), 1u);
    }
}

TEST_F(Senders, NothingIsSentWithoutEveryId) {
    struct Case {
        // A missing value and an empty string must be refused alike. Lacking a user gives the
        // login text, lacking a question or answer id the data error text.
        std::optional<std::string> uid, qid, aid;
        const char* toast;
    } cases[] = {
        {std::nullopt, "q1", "a1", "您还没有登录哦！"},
        {"", "q1", "a1", "您还没有登录哦！"},
        {"10001", std::nullopt, "a1", "数据错误，请稍候重试."},
        {"10001", "q1", "", "数据错误，请稍候重试."},
    };
    for (auto& c : cases) {
        TMMessageCenter::resetForTesting();
        // Replaces the user whom the fixture signed in, with nobody or an empty id in the first
        // two cases.
        detailtest::signIn(c.uid);
        YVAppreciateManager::sharedManager()->sendAgreeInfoByQidAid(c.qid, c.aid);
        YVAdoptForQuestionDetailManager::sharedManager()->sendAdoptInfoByQidAid(c.qid, c.aid);
        EXPECT_EQ(detailtest::toast(), c.toast);
        // The refusal has to come before the loading display is turned on, as no answer would ever
        // arrive to turn it off.
        EXPECT_FALSE(TMMessageCenter::defaultCenter()->isShowLoading());
        EXPECT_EQ(YVAppreciateManager::sharedManager()->requestsInFlight(), 0u);
        EXPECT_EQ(YVAdoptForQuestionDetailManager::sharedManager()->requestsInFlight(), 0u);
    }
    // A request that was merely queued would not have reached the server yet. Running the loop
    // until it is idle gives it the chance, so the zero below covers all the cases at once.
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(posts.seen.empty());
}
