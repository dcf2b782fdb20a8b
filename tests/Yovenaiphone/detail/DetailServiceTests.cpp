// The demo service's question detail as the detail screens read it: an anonymous answer shows
// its author's own name to the author only, and nothing that identifies the author to others;
// votes and adoptions are answered with the statuses the senders expect.
#include <gtest/gtest.h>

#include "service/src/DemoService.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/TestEnvironment.h"

using svctest::Answer;
using svctest::Client;
using svctest::Node;

namespace {

const std::vector<svctest::Part> kAsker = {{"type", "kazel"}, {"kzid", "kz_demo_10001"}};
const std::vector<svctest::Part> kAnswerer = {{"type", "kazel"}, {"kzid", "kz_demo_10002"}};

class DetailService : public ::testing::Test {
protected:
    void SetUp() override {
        DemoServiceOptions o;
        o.dataDir = testenv::sandbox() + "/demo-data";
        o.log = log.sink();
        service = std::make_unique<DemoService>(o);
        port = service->start();
        ASSERT_GT(port, 0);
    }
    Client signedIn(const std::vector<svctest::Part>& login) {
        Client c(port);
        EXPECT_EQ(c.signIn(login).status(), 0);
        return c;
    }
    svctest::LogCapture log;
    std::unique_ptr<DemoService> service;
    int port = 0;
};

const Node* answerWithContent(const Answer& a, const std::string& content) {
    if (!a.root || !a.root->child("question")) return nullptr;
    for (const Node* n : a.root->child("question")->all("answer"))
        if (n->at("content") == content) return n;
    return nullptr;
}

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
    const std::string qid =
        guest
            .get("catquestions",
                 {{"category", ""}, {"offset", "0"}, {"limit", "1"}, {"refqid", ""}, {"ignoreLogin", "true"}})
            .root->all("question")
            .front()
            ->id();
    ASSERT_EQ(answerer.post("answer", {{"qid", qid}, {"content", "悄悄告诉你"}, {"anonymous", "true"}}).status(), 0);

    Answer ownView = answerer.get("q", {{"id", qid}});
    const Node* own = answerWithContent(ownView, "悄悄告诉你");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->at("mine"), "true");
    EXPECT_EQ(own->at("anonymous"), "true");
    EXPECT_EQ(userField(own, "nickname").empty(), false);
    EXPECT_NE(userField(own, "nickname"), "匿名用户");
    EXPECT_FALSE(userField(own, "level").empty());

    for (Client* viewer : {&asker, &guest}) {
        Answer view = viewer->get("q", {{"id", qid}});
        const Node* other = answerWithContent(view, "悄悄告诉你");
        ASSERT_TRUE(other);
        EXPECT_NE(other->at("mine"), "true");
        EXPECT_EQ(userField(other, "nickname"), "匿名用户");
        ASSERT_TRUE(other->child("user"));
        EXPECT_TRUE(other->child("user")->id().empty());
        EXPECT_TRUE(userField(other, "level").empty());
        EXPECT_TRUE(userField(other, "gender").empty());
        EXPECT_TRUE(userField(other, "numOfAnswers").empty());
    }

    // Votes and the adoption answer as the senders expect: 0, then 4 with a message for a repeat.
    const std::string aid = own->id();
    EXPECT_EQ(answerer.get("agree", {{"qid", qid}, {"aid", aid}}).status(), 3);  // own answer
    EXPECT_EQ(asker.get("agree", {{"qid", qid}, {"aid", aid}}).status(), 0);
    Answer repeat = asker.get("agree", {{"qid", qid}, {"aid", aid}, {"negate", "true"}});
    EXPECT_EQ(repeat.status(), 4);
    EXPECT_FALSE(repeat.message().empty());
    EXPECT_EQ(asker.get("select", {{"qid", qid}, {"aid", aid}}).status(), 0);
    EXPECT_EQ(asker.get("select", {{"qid", qid}, {"aid", aid}}).status(), 4);
}
