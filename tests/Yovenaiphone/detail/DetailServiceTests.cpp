// The demo service's question detail as the detail screens read it: an anonymous answer shows
// its author's own name to the author only, and nothing that identifies the author to others;
// votes and adoptions are answered with the statuses the senders expect. The single-answer screen
// on the demo service: its asker sends follow-up after follow-up.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/providers/YVCategoryProvider.h"
#include "Yovenaiphone/data/providers/YVQuestionDetailProvider.h"
#include "Yovenaiphone/detail/YVCoupleQuestionAnswerTableViewCell.h"
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/publish/YVNewPublishAnswerViewController.h"
#include "Yovenaiphone/publish/YVNewPublishTextView.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "service/src/DemoService.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"
#include "tests/e2e/EndToEndSupport.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

using svctest::Answer;
using svctest::Client;
using svctest::Node;

namespace {

// Two different sign-in identities, so that one test can hold the asker's view and the answerer's
// view of the same question side by side.
const std::vector<svctest::Part> kAsker = {{"type", "kazel"}, {"kzid", "kz_demo_10001"}};
const std::vector<svctest::Part> kAnswerer = {{"type", "kazel"}, {"kzid", "kz_demo_10002"}};

// Each test gets its own running DemoService, with its data under the test's sandbox and on the
// port that start() returns. The members are destroyed in reverse order, so the service goes
// before the log whose sink it was given; keep log declared above service.
class DetailService : public ::testing::Test {
protected:
    void SetUp() override {
        DemoServiceOptions o;
        o.dataDir = testenv::sandbox() + "/demo-data";
        o.log = log.sink();
        service = std::make_unique<DemoService>(o);
        port = service->start();
        // A fatal failure in SetUp keeps gtest from running the test body, so no client is ever
        // made with a port of 0 or less.
        ASSERT_GT(port, 0);
    }
    // Every call opens a separate client, so several users can be signed in at once. The check is
    // EXPECT because gtest's ASSERT macros need a void function; a failed sign-in is reported and
    // the client is still returned.
    Client signedIn(const std::vector<svctest::Part>& login) {
        Client c(port);
        EXPECT_EQ(c.signIn(login).status(), 0);
        return c;
    }
    svctest::LogCapture log;
    std::unique_ptr<DemoService> service;
    int port = 0;
};

// Finds an answer by its exact text, the first one if the text occurs twice. A reply without a
// tree, without a question or without a match gives null. The caller keeps the Answer in a named
// variable for as long as it uses the node.
const Node* answerWithContent(const Answer& a, const std::string& content) {
    if (!a.root || !a.root->child("question")) return nullptr;
    for (const Node* n : a.root->child("question")->all("answer"))
        if (n->at("content") == content) return n;
    return nullptr;
}

// A null answer, an answer without a user and an empty field all come back as the empty string. A
// test that expects emptiness must therefore first make sure that the user node is there.
std::string userField(const Node* answer, const std::string& name) {
    const Node* user = answer ? answer->child("user") : nullptr;
    return user ? user->at(name) : std::string();
}

}  // namespace

TEST_F(DetailService, AnonymousAnswerNamesItsAuthorToTheAuthorOnly) {
    Client asker = signedIn(kAsker);
    Client answerer = signedIn(kAnswerer);
    Client guest(port);
    ASSERT_EQ(asker.post("ask", {{"title", "演示：匿名回答给谁看？"}, {"content", "测试"}}).status(), 0);
    // The id is read from the public list rather than from the reply to the post: with offset 0
    // and limit 1 the first entry is taken to be the question just asked, so nothing else may be
    // posted in between.
    const std::string qid =
        guest
            .get("catquestions",
                 {{"category", ""}, {"offset", "0"}, {"limit", "1"}, {"refqid", ""}, {"ignoreLogin", "true"}})
            .root->all("question")
            .front()
            ->id();
    ASSERT_EQ(answerer.post("answer", {{"qid", qid}, {"content", "悄悄告诉你"}, {"anonymous", "true"}}).status(), 0);

    // This reply has to stay in scope to the end of the test, because the answer's id is read from
    // its node again after the loop.
    Answer ownView = answerer.get("q", {{"id", qid}});
    const Node* own = answerWithContent(ownView, "悄悄告诉你");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->at("mine"), "true");
    EXPECT_EQ(own->at("anonymous"), "true");
    EXPECT_EQ(userField(own, "nickname").empty(), false);
    // The placeholder name is not empty either, so the check above would accept it; this one shows
    // that the author gets a real name.
    EXPECT_NE(userField(own, "nickname"), "匿名用户");
    EXPECT_FALSE(userField(own, "level").empty());

    // The asker is signed in but is not the author, and the guest is not signed in at all. Both
    // must get the same masked answer, so even owning the question does not reveal who wrote it.
    for (Client* viewer : {&asker, &guest}) {
        Answer view = viewer->get("q", {{"id", qid}});
        const Node* other = answerWithContent(view, "悄悄告诉你");
        ASSERT_TRUE(other);
        EXPECT_NE(other->at("mine"), "true");
        EXPECT_EQ(userField(other, "nickname"), "匿名用户");
        // Without this node userField would return empty strings for everything, and the emptiness
        // checks below would pass without showing anything.
        ASSERT_TRUE(other->child("user"));
        EXPECT_TRUE(other->child("user")->id().empty());
        EXPECT_TRUE(userField(other, "level").empty());
        EXPECT_TRUE(userField(other, "gender").empty());
        EXPECT_TRUE(userField(other, "numOfAnswers").empty());
    }

    // Votes and the adoption answer as the senders expect: 0, then 4 with a message for a repeat.
    const std::string aid = own->id();
    // The author's attempt is refused with a status of its own, 3, and must not use up the vote of
    // the asker, who gets 0 on the next line.
    EXPECT_EQ(answerer.get("agree", {{"qid", qid}, {"aid", aid}}).status(), 3);  // own answer
    EXPECT_EQ(asker.get("agree", {{"qid", qid}, {"aid", aid}}).status(), 0);
    // The second vote goes the other way and still counts as a repeat: a user has one vote per
    // answer, whichever direction it takes.
    Answer repeat = asker.get("agree", {{"qid", qid}, {"aid", aid}, {"negate", "true"}});
    EXPECT_EQ(repeat.status(), 4);
    EXPECT_FALSE(repeat.message().empty());
    EXPECT_EQ(asker.get("select", {{"qid", qid}, {"aid", aid}}).status(), 0);
    EXPECT_EQ(asker.get("select", {{"qid", qid}, {"aid", aid}}).status(), 4);
}

// ---- the single-answer screen against the demo service -------------------------------------

namespace {

// The application's request layer on the demo service (e2e::ServiceTest), with the detail
// suites' view layer: the demo user asks, the second demo user answers, and the asker opens that
// answer's single-answer screen.
class SingleAnswerAgainstService : public e2e::ServiceTest, protected detailtest::DetailTest {
protected:
    // DetailTest's constructor has already reset the view layer and opened the window, as gtest
    // calls SetUp on the finished object. The steps here depend on each other: the question must
    // exist before it can be answered, and both ids must be known before a test opens the screen.
    void SetUp() override {
        e2e::ServiceTest::SetUp();
        // Fixes the reported network state, so the outcome does not depend on the machine's own
        // connection. It is process-wide and is cleared in TearDown.
        Reachability::setForcedStatus(NetworkStatus::ReachableViaWiFi);
        signIn();
        ASSERT_EQ(submit(e2e::formPost("ask", {{"title", "演示：第一次养猫要准备什么？"}})).status(), 0);
        auto newest = load(YVCategoryQuestionProvider::createWithCategoryIDWithOffsetLimitRefrenceQid("", 0, 1, ""));
        auto list = std::dynamic_pointer_cast<YVNearlyQuestionContainerObject>(newest.answer);
        ASSERT_TRUE(list && !list->question.empty());
        questionID = list->question.front()->dataID.value_or("");
        signIn("kz_demo_10002");
        ASSERT_EQ(
            submit(e2e::formPost("answer", {{"qid", questionID}, {"content", "猫砂、猫粮和一个安静的窝。"}})).status(),
            0);
        answerID = theAnswer()->dataID.value_or("");
        // Back to the first user, who asked the question; still signed in as the answerer, the
        // screen would not be the asker's and would have no follow-up to offer.
        signIn();
        // The unqualified signIn calls are the base class's member. This one is the detail suites'
        // function, which writes the user straight into the login manager without a request.
        detailtest::signIn("10001");
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        nav->setNavigationBarHidden(true);  // as in the application: each screen draws its own bar
        window->setRootViewController(nav);
    }
    // Loads the question again on every call, so the caller sees what the service holds now and
    // not what a screen remembers. It returns the first answer, which is the only one this fixture
    // posts, or null after reporting a failed load.
    std::shared_ptr<YVQuestionDetailAnswer> theAnswer() {
        auto out = load(YVQuestionDetailProvider::createWithQusetionDetailID(questionID));
        auto detail = std::dynamic_pointer_cast<YVQuestionDetailContainerObject>(out.answer);
        EXPECT_TRUE(detail && detail->question && !detail->question->answer.empty()) << out.describe();
        if (!detail || !detail->question || detail->question->answer.empty()) return nullptr;
        return detail->question->answer.front();
    }
    // The follow-up button of the asker's bar, as the screen shows it now.
    std::shared_ptr<UIButton> followUpButton(YVCoupleQuestionDetailViewController& screen) {
        // The cell is asked of the table each time, since a cell kept from before a post need not
        // be the one on screen afterwards. A row of another kind or no cell gives null.
        auto cell = std::dynamic_pointer_cast<YVCoupleQuestionAnswerTableViewCell>(
            screen.questionTableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)));
        return cell ? cell->keepAskBtn : nullptr;
    }
    void TearDown() override {
        Reachability::clearForcedStatus();
        e2e::ServiceTest::TearDown();
    }
    std::string questionID, answerID;
    std::shared_ptr<UINavigationController> nav;
};

}  // namespace

TEST_F(SingleAnswerAgainstService, TheAskerSendsOneFollowUpAfterAnother) {
    auto screen = std::make_shared<YVCoupleQuestionDetailViewController>();
    // Both ids are set before the push brings the screen up, as they tell it which question and
    // which answer to show.
    screen->questionID = questionID;
    screen->answerID = answerID;
    nav->pushViewController(screen, false);
    testenv::settle();
    // The second text is the point of the test: it can only be sent if the first post closed the
    // composer and left the bar with a button that works again.
    const char* texts[] = {"需要打疫苗吗？", "多大可以洗澡？"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto button = followUpButton(*screen);
        ASSERT_TRUE(button && !button->isHidden()) << "the asker's bar offers a follow-up";
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*button));
        testenv::settle(0.5);
        ASSERT_FALSE(screen->submitBar->isHidden()) << "the composer is open";
        screen->publishAnswer->textView->setText(text);
        EXPECT_FALSE(screen->rightBox->isHidden());
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*screen->rightBox));
        testenv::settle(1);
        EXPECT_TRUE(screen->submitBar->isHidden()) << "the composer closed after the post";
    }
    // Loaded anew from the service, so the comparison covers what was stored. The vector
    // comparison also fixes the order: the follow-ups must come back in the order they were sent,
    // with none missing or doubled.
    auto answer = theAnswer();
    ASSERT_TRUE(answer);
    std::vector<std::string> asked;
    for (auto& f : answer->followUp)
        if (f->ask) asked.push_back(f->content.value_or(""));
    EXPECT_EQ(asked, std::vector<std::string>(std::begin(texts), std::end(texts)));
}
