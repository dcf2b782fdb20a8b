// The composer's least form as the detail and comments screens use it: what it posts for each
// publish type, what a missing network or user does, refusals, and a login it must not act on.
#include <gtest/gtest.h>

#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/publish/YVNewPublishAnswerViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextView.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"
#include "tests/support/Settle.h"

using Composer = YVNewPublishAnswerViewController;

namespace {

// The composer's notifications: the name and, for a post description, its type and text.
struct Posts : NSObject {
    // Kept in delivery order. A post description gives "name:type:text", as in
    // "tellDetailViewDoFakeThing:publishAnswer:好问题"; anything else gives the bare name.
    std::vector<std::string> entries;
    // The log is its own observer, and the handler holds only a raw pointer to it, so the handler
    // doesn't keep the log alive. The caller must hold the returned pointer for as long as
    // notifications may arrive.
    static std::shared_ptr<Posts> observe() {
        auto log = std::make_shared<Posts>();
        for (const char* name :
             {Composer::kTellDetailViewDoFakeThingNotification, Composer::kTellCommentRefreshNotification})
            NSNotificationCenter::defaultCenter().addObserver(log, name, [raw = log.get()](const NSNotification& n) {
                // The cast gives null for a missing object as well as for one of another type, and
                // then only the name is logged. That is how the comment case comes out as plain
                // "tellCommentRefresh".
                auto post = std::dynamic_pointer_cast<Composer::PostDescription>(n.object);
                raw->entries.push_back(n.name + (post ? ":" + post->paramType + ":" + post->content : ""));
            });
        return log;
    }
};

class ComposerTest : public ::testing::Test, protected detailtest::ServedStack {
protected:
    ComposerTest() {
        composer = std::make_shared<Composer>(Composer::kInterfaceFile);
        // These two ids come back as the "qid" and "aid" form values checked below.
        composer->setQuestionID("12");
        composer->setAnswerID("3");
        root->addChildViewController(composer);
        root->view()->addSubview(composer->view());
        composer->didMoveToParentViewController(root.get());
    }
    // The forced status is static state that outlives the fixture. Clearing it here also covers a
    // test that stops early at a failed ASSERT, which would otherwise leave the next tests without
    // a network.
    ~ComposerTest() override { Reachability::clearForcedStatus(); }
    std::shared_ptr<Composer> composer;
};

// The value of a text part of a multipart request, or none.
std::optional<std::string> formValue(const testenv::TestServer::Request& r, const char* name) {
    // No value means the part is absent, which is different from a part that is present but empty.
    // If a name occurs twice, the first part counts.
    auto parts = r.partsNamed(name);
    if (parts.empty()) return std::nullopt;
    return parts.front().data;
}

const char* kOK = "<yovena><result><status>0</status></result></yovena>";

// The posts the composer sent (the bar's own requests and the usage reports left out).
size_t postsSent(const testenv::TestServer& server) {
    // Adding up all three paths makes a stray second post to another endpoint show in the count
    // too.
    size_t n = 0;
    for (const char* path : {"/front/answer", "/front/followup", "/front/comment"}) n += server.requestsTo(path).size();
    return n;
}

}  // namespace

// The answer id is set for every type, yet a new answer must send no "aid", and only a followed
// question carries "anonymous".
TEST_F(ComposerTest, PostsByTypeAndTellsTheScreen) {
    struct Case {
        const char* type;
        std::string path;
        std::optional<std::string> aid, anonymous;
        std::string posted;
    } cases[] = {
        {"publishAnswer", "/front/answer", std::nullopt, std::nullopt,
         "tellDetailViewDoFakeThing:publishAnswer:好问题"},
        {"publishFollowedQuestion", "/front/followup", "3", "false",
         "tellDetailViewDoFakeThing:publishFollowedQuestion:好问题"},
        {"publishComment", "/front/comment", "3", std::nullopt, "tellCommentRefresh"},
    };
    detailtest::signIn();
    for (auto& c : cases) {
        SCOPED_TRACE(c.type);
        // One composer and one server serve all the cases, so the requests of the last case must
        // go before this one is counted.
        server.clearRequests();
        server.on(c.path, testenv::TestServer::Reply::text(kOK));
        composer->setPublishType(c.type);
        composer->publishShow();
        testenv::settle(2);
        // Checked so that the hidden state after the post is a real change and not the state the
        // composer began in.
        EXPECT_FALSE(composer->view()->isHidden());
        composer->textView->setText("好问题");
        // Observing starts after the composer is shown, so the log holds only what submitting
        // posts.
        auto posts = Posts::observe();
        composer->onSubmit();
        testenv::settle(2);
        ASSERT_EQ(postsSent(server), 1u);
        const auto sent = server.requestsTo(c.path).back();
        EXPECT_EQ(sent.path, c.path);
        EXPECT_EQ(formValue(sent, "qid"), "12");
        EXPECT_EQ(formValue(sent, "content"), "好问题");
        // Optionals are compared here: an expected nullopt fails if the part is sent at all, even
        // empty.
        EXPECT_EQ(formValue(sent, "aid"), c.aid);
        EXPECT_EQ(formValue(sent, "anonymous"), c.anonymous);
        EXPECT_EQ(posts->entries, std::vector<std::string>{c.posted});
        EXPECT_TRUE(composer->view()->isHidden()) << "the composer hides after a post";
    }
}

TEST_F(ComposerTest, NoNetworkNoUserEmptyTextAndRefusals) {
    // No publish type is set in this test. The reply registered for "/front/answer" and its
    // message in the toast show that the composer posts an answer by default.
    composer->textView->setText("好问题");
    server.on("/front/answer",
              testenv::TestServer::Reply::text(
                  "<yovena><result><status>120</status><message>内容含有敏感词</message></result></yovena>"));
    Reachability::setForcedStatus(NetworkStatus::NotReachable);
    // With a user signed in, the missing network is the only thing that can stop this submit.
    detailtest::signIn();
    composer->onSubmit();
    EXPECT_EQ(detailtest::toast(), "网络不给力");
    Reachability::clearForcedStatus();
    testenv::settle(4);

    // Nobody signed in: the login first, and the post once it succeeds.
    detailtest::signIn(std::nullopt);
    composer->onSubmit();
    testenv::settle(2);
    auto login = std::dynamic_pointer_cast<UINavigationController>(composer->presentedViewController());
    ASSERT_TRUE(login);
    EXPECT_TRUE(std::dynamic_pointer_cast<YVQQLoginViewController>(login->topViewController()));
    // This zero covers both submits so far, the one without a network and the one without a user.
    EXPECT_EQ(postsSent(server), 0u);
    // The user must be in place before "login" is posted, because the composer submits again on
    // that notification and would otherwise find nobody signed in.
    detailtest::signIn();
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    testenv::settle(1);
    EXPECT_EQ(postsSent(server), 1u);
    EXPECT_EQ(detailtest::toast(), "内容含有敏感词") << "a refusal shows the server's message";
    testenv::settle(4);

    // A login another screen asked for (a vote) only clears the flag.
    composer->setJudgeCloseLoginCallBack(true);
    NSNotificationCenter::defaultCenter().postNotificationName("login");
    testenv::settle(2);
    EXPECT_FALSE(composer->judgeCloseLoginCallBack);
    // The count is never cleared in this test, so staying at 1 means that this login sent nothing.
    EXPECT_EQ(postsSent(server), 1u);

    composer->clearInput();
    composer->onSubmit();
    EXPECT_EQ(detailtest::toast(), "描述过短，多说点吧。");
    // Text that is too short is turned down in the composer itself, without a request.
    EXPECT_EQ(postsSent(server), 1u);
}
