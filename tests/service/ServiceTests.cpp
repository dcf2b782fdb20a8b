// The demo service over loopback HTTP: every request of the catalogue answers status 0 in the
// shape of its answer class, a scripted session keeps what it posts, lists page cleanly, the
// session cookies decide who is signed in, and bad requests get clear errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/VectorPictures.h"
#include "service/src/Content.h"
#include "service/src/DemoService.h"
#include "service/src/Store.h"
#include "service/src/Xml.h"
#include "tests/service/ServiceTestSupport.h"
#include "tests/support/TestEnvironment.h"

using svctest::Answer;
using svctest::Client;
using svctest::Node;
using svctest::Part;

namespace {

const std::vector<Part> kDemoLogin = {{"type", "kazel"}, {"kzid", "kz_demo_10001"}};
const std::vector<Part> kSecondLogin = {{"type", "kazel"}, {"kzid", "kz_demo_10002"}};

std::string describe(const Answer& a) { return "http " + std::to_string(a.http) + ": " + a.body.substr(0, 600); }

// Every address on this service that an answer names: pictures and web pages.
void collectLinks(const Node& n, const std::string& server, std::set<std::string>& out) {
    if (n.children.empty() && n.text.rfind(server, 0) == 0) out.insert(n.text.substr(server.size()));
    for (auto& c : n.children) collectLinks(*c, server, out);
}

// Asserts a clean answer: HTTP 200, status 0 and nothing the answer class would not read.
void expectClean(const Answer& a, const std::string& cls, const std::string& what) {
    ASSERT_EQ(a.http, 200) << what << " " << describe(a);
    ASSERT_TRUE(a.root) << what << " is not well-formed XML: " << a.body.substr(0, 300);
    EXPECT_EQ(a.status(), 0) << what << " " << a.message();
    for (auto& p : svctest::shapeProblems(*a.root, cls)) ADD_FAILURE() << what << ": " << p;
}

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = testenv::sandbox() + "/demo-data";
        startService();
    }
    void TearDown() override { service.reset(); }

    void startService() {
        DemoServiceOptions o;
        o.dataDir = dataDir;
        o.log = log.sink();
        service = std::make_unique<DemoService>(o);
        port = service->start();
        ASSERT_GT(port, 0);
    }

    Client signedIn(const std::vector<Part>& login = kDemoLogin) {
        Client c(port);
        Answer a = c.signIn(login);
        EXPECT_EQ(a.status(), 0) << describe(a);
        return c;
    }

    // The signed-in user's questions, newest first.
    std::vector<const Node*> history(const Answer& a) {
        return a.root && a.root->child("qhistory") ? a.root->child("qhistory")->all("question")
                                                   : std::vector<const Node*>{};
    }

    std::string dataDir;
    std::unique_ptr<DemoService> service;
    int port = 0;
    svctest::LogCapture log;
};

// ---- every request of the catalogue ------------------------------------------------------------

TEST_F(ServiceTest, EveryRequestAnswersCleanlyInItsAnswerClass) {
    Client me = signedIn();
    Client guest(port);

    // The shape check itself notices what the reader would skip or misread.
    for (const char* wrong : {"<r><bogus/></r>", "<r><result><status>zero</status></result></r>",
                              "<r><result><status>0</status></result><result><status>0</status></result></r>",
                              "<r><result bogus=\"1\"><status>0</status></result></r>"})
        EXPECT_FALSE(svctest::shapeProblems(*svctest::parseXML(wrong), "YVStatusContainerObject").empty()) << wrong;
    const svctest::CatalogueIds ids = svctest::discoverIds(me, guest);
    ASSERT_TRUE(ids.complete());
    const std::vector<svctest::RequestCase> gets = svctest::catalogueReads(ids);
    ASSERT_GT(gets.size(), 60u);
    std::set<std::string> uris, links;
    const std::string server = "http://127.0.0.1:" + std::to_string(port);
    for (auto& c : gets) {
        Answer a = (c.signedIn ? me : guest).get(c.uri, c.params);
        expectClean(a, c.cls, c.uri + " " + (c.params.empty() ? "" : c.params.front().second));
        if (a.root) collectLinks(*a.root, server, links);
        uris.insert(c.uri);
    }
    // Every picture and page that the answers name is there.
    EXPECT_GT(links.size(), 40u);
    for (auto& link : links) EXPECT_EQ(me.fetch(link).first, 200) << link;

    struct PostCase {
        std::string uri;
        std::vector<Part> parts;
        std::string query = {};
    };
    const std::vector<PostCase> posts = {
        {"ask",
         {{"title", "演示：周末去哪里爬山好？"},
          {"anonymous", "true"},
          {"latitude", "39.98"},
          {"longitude", "116.31"},
          {"locationName", "中关村"},
          {"hide", "true"},
          {"score", "5"},
          {"pic1", svctest::jpegBytes(), "pic1", "*/*"}}},
        {"ask", {{"auditId", ids.auditId}, {"title", "二手手机转让，九成新"}, {"content", "可以小区当面交易。"}}},
        {"answer", {{"qid", "21064"}, {"content", "演示回答"}}},
        {"followup",
         {{"aid", ids.westAnswer}, {"qid", ids.westLake}, {"content", "那晚上去哪里吃饭？"}, {"anonymous", "false"}}},
        {"comment",
         {{"aid", ids.westAnswer}, {"qid", ids.westLake}, {"content", "写得真详细"}, {"judgeAnonymous", "false"}}},
        {"setuser", {{"gender", "female"}}},
        {"setuser", {{"introduction", "喜欢旅行"}}},
        {"setuser", {{"location", "北京 海淀"}}},
        {"setuser", {{"qqremind", "false"}}},
        {"setuser", {{"photo", svctest::pngBytes(), "photo", "*/*"}}},
        {"setuser", {}, "keyword=%E6%97%85%E6%B8%B8&keyword=%E8%AF%97%E8%AF%8D"},
        {"readmsg", {{"id", ids.messageId}}},
        {"deletemsg", {{"id", ids.messageId}}},
        {"report", {{"type", "crash"}, {"file1", "crash report text", "file1", "*/*"}}},
        {"report", {{"type", "userlog_offline"}, {"file1", "head line\npage line", "file1", "*/*"}}},
    };
    // The answer post needs a question the demo user has not answered yet.
    Answer open = guest.get(
        "catquestions", {{"category", ""}, {"offset", "0"}, {"limit", "10"}, {"refqid", ""}, {"ignoreLogin", "true"}});
    std::string unanswered;
    for (auto* q : open.root->all("question"))
        if (q->at("numOfAnswers") == "0") unanswered = q->id();
    ASSERT_FALSE(unanswered.empty());
    for (auto c : posts) {
        if (c.uri == "answer") c.parts[0].content = unanswered;
        Answer a = me.post(c.uri, c.parts, c.query);
        expectClean(a, "YVStatusContainerObject", "POST " + c.uri);
        uris.insert(c.uri);
    }
    // The favourite removal post of the collections screen: one escaped "id" part per item.
    Answer favs = me.get("favorite", {{"offset", "0"}});
    std::string favId = favs.root->all("fitem").front()->id();
    expectClean(me.post("deletefavorite", {{"id", svctest::escapeValue(favId)}}), "YVStatusContainerObject",
                "POST deletefavorite");
    Client other(port);
    expectClean(other.post("login", kSecondLogin), "YVExchangeTicketContainerObject", "POST login");
    uris.insert("login");
    // The test path serves the same API.
    expectClean(guest.get("categories", {}, "/test/front/"), "YVCategoryContainerObject", "test categories");

    // Every URI of the request catalogue was asked.
    const std::set<std::string> catalogue = {"q",
                                             "comments",
                                             "agree",
                                             "select",
                                             "addfavorite",
                                             "say",
                                             "search4say",
                                             "smartbox",
                                             "categories",
                                             "catquestions",
                                             "recquestions",
                                             "rankoftoday",
                                             "user",
                                             "questionhistory",
                                             "answerhistory",
                                             "msgbox",
                                             "favorite",
                                             "deletefavorite",
                                             "feedback",
                                             "weixin/checkWxBind.jsp",
                                             "checkupdate",
                                             "device",
                                             "frontcover",
                                             "sjzz",
                                             "riddle",
                                             "idioms",
                                             "poem",
                                             "articles",
                                             "anniv7/api/GetUser",
                                             "anniv7/api/GetLuckyMoney",
                                             "anniv7/api/Distribute",
                                             "AddUser",
                                             "nearby",
                                             "reward",
                                             "location",
                                             "report",
                                             "login",
                                             "ask",
                                             "answer",
                                             "followup",
                                             "comment",
                                             "setuser",
                                             "readmsg",
                                             "deletemsg"};
    for (auto& uri : catalogue) EXPECT_TRUE(uris.count(uri)) << uri << " was not asked";
}

// ---- a scripted session ------------------------------------------------------------------------

TEST_F(ServiceTest, PostedQuestionAnswerAndMessagesAreKept) {
    Client asker = signedIn();
    Client answerer = signedIn(kSecondLogin);
    Client guest(port);

    const std::string title = "第一次养多肉植物，多久浇一次水？";
    expectClean(asker.post("ask", {{"title", title},
                                   {"content", "买了三盆多肉，放在朝南的阳台上。"},
                                   {"pic1", svctest::jpegBytes(), "pic1", "*/*"}}),
                "YVStatusContainerObject", "ask");

    // The new question leads the answer tab's list, and its picture is served.
    Answer list = guest.get(
        "catquestions", {{"category", ""}, {"offset", "0"}, {"limit", "10"}, {"refqid", ""}, {"ignoreLogin", "true"}});
    ASSERT_TRUE(list.root);
    const Node* first = list.root->all("question").front();
    EXPECT_EQ(first->at("title"), title);
    const std::string qid = first->id();
    ASSERT_EQ(first->all("image").size(), 1u);
    const std::string picture = first->all("image").front()->text;
    ASSERT_EQ(picture.rfind("http://127.0.0.1:" + std::to_string(port) + "/p/", 0), 0u) << picture;
    auto [code, bytes] = guest.fetch(picture.substr(picture.find("/p/")));
    EXPECT_EQ(code, 200);
    EXPECT_EQ(bytes, svctest::jpegBytes());
    // It is also the newest of the asker's own questions, and the search finds it.
    EXPECT_EQ(history(asker.get("questionhistory", {{"beforeitem", ""}, {"limit", "10"}})).front()->id(), qid);
    EXPECT_EQ(guest.get("search4say", {{"query", "多肉植物浇水"}, {"offset", "0"}, {"limit", "3"}})
                  .root->all("question")
                  .front()
                  ->id(),
              qid);

    // Another user answers; the answer shows in the detail, for the answerer as their own.
    expectClean(answerer.post("answer", {{"qid", qid}, {"content", "多肉耐旱，土完全干透再浇，一般一到两周一次。"}}),
                "YVStatusContainerObject", "answer");
    Answer detail = answerer.get("q", {{"id", qid}});
    expectClean(detail, "YVQuestionDetailContainerObject", "q");
    auto answers = detail.root->child("question")->all("answer");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->at("content"), "多肉耐旱，土完全干透再浇，一般一到两周一次。");
    EXPECT_EQ(answers[0]->at("mine"), "true");
    EXPECT_EQ(answers[0]->at("user/nickname"), "老王爱钓鱼");
    const std::string aid = answers[0]->id();
    EXPECT_EQ(asker.get("q", {{"id", qid}}).root->at("question/mine"), "true");

    // The asker hears of it: an unread message, counted by the periodic check.
    const std::string before = asker.get("checkupdate", {}).root->at("userInfo/msgCnt");
    Answer box = asker.get("msgbox", {{"offset", "0"}, {"limit", "20"}});
    const Node* msg = box.root->child("msgbox")->all("msg").front();
    EXPECT_EQ(msg->at("type"), "got_answer");
    EXPECT_EQ(msg->at("read"), "false");
    EXPECT_EQ(msg->child("question")->id(), qid);
    EXPECT_EQ(msg->child("answer")->id(), aid);

    // Follow-up, supplement, comment, vote and adoption all land on the answer.
    expectClean(
        asker.post("followup", {{"aid", aid}, {"qid", qid}, {"content", "冬天也是这样浇吗？"}, {"anonymous", "false"}}),
        "YVStatusContainerObject", "followup");
    expectClean(
        answerer.post("followup",
                      {{"aid", aid}, {"qid", qid}, {"content", "冬天要更少，一个月一次。"}, {"anonymous", "false"}}),
        "YVStatusContainerObject", "supplement");
    expectClean(guest.get("say", {{"query", "多肉植物浇水"}}), "YVQANewContainerObject", "say");
    expectClean(asker.post("comment", {{"aid", aid}, {"qid", qid}, {"content", "谢谢！"}, {"judgeAnonymous", "false"}}),
                "YVStatusContainerObject", "comment");
    expectClean(asker.get("agree", {{"uid", asker.uid()}, {"qid", qid}, {"aid", aid}}), "YVStatusContainerObject",
                "agree");
    expectClean(asker.get("select", {{"uid", asker.uid()}, {"qid", qid}, {"aid", aid}}), "YVStatusContainerObject",
                "select");
    Answer after = guest.get("q", {{"id", qid}});
    const Node* a = after.root->child("question")->all("answer").front();
    EXPECT_EQ(after.root->at("question/solved"), "true");
    EXPECT_EQ(a->at("selected"), "true");
    EXPECT_EQ(a->at("numOfAgreements/yes"), "1");
    EXPECT_EQ(a->at("numOfAgreements/comment"), "1");
    ASSERT_EQ(a->all("followUp").size(), 2u);
    EXPECT_EQ(a->all("followUp")[0]->at("ask"), "true");
    EXPECT_EQ(a->all("followUp")[1]->at("ask"), "false");
    Answer comments = guest.get("comments", {{"qid", qid}, {"aid", aid}});
    ASSERT_EQ(comments.root->all("comment").size(), 1u);
    EXPECT_EQ(comments.root->all("comment")[0]->at("content"), "谢谢！");
    // The answerer's inbox tells of the follow-up question and the adoption.
    std::set<std::string> types;
    Answer answererBox = answerer.get("msgbox", {{"offset", "0"}, {"limit", "20"}});
    for (auto* m : answererBox.root->child("msgbox")->all("msg")) types.insert(m->at("type"));
    EXPECT_TRUE(types.count("asked_again") && types.count("answer_adopted") && types.count("answer_agreed"));

    // Reading the message stops it being unread; deleting it removes it.
    const std::string mid = msg->id();
    expectClean(asker.post("readmsg", {{"id", mid}}), "YVStatusContainerObject", "readmsg");
    Answer reread = asker.get("msgbox", {{"offset", "0"}, {"limit", "50"}});
    bool found = false;
    for (auto* m : reread.root->child("msgbox")->all("msg"))
        if (m->id() == mid) {
            found = true;
            EXPECT_EQ(m->at("read"), "true");
        }
    EXPECT_TRUE(found);
    EXPECT_LT(std::stoi(asker.get("checkupdate", {}).root->at("userInfo/msgCnt")), std::stoi(before) + 3);
    expectClean(asker.post("deletemsg", {{"id", mid}}), "YVStatusContainerObject", "deletemsg");
    Answer askerBox = asker.get("msgbox", {{"offset", "0"}, {"limit", "50"}});
    for (auto* m : askerBox.root->child("msgbox")->all("msg")) EXPECT_NE(m->id(), mid);

    // Settings change the user record.
    expectClean(asker.post("setuser", {{"introduction", "多肉新手"}}), "YVStatusContainerObject", "setuser");
    expectClean(asker.post("setuser", {}, "keyword=%E5%A4%9A%E8%82%89"), "YVStatusContainerObject", "setuser keyword");
    Answer user = asker.get("user");
    EXPECT_EQ(user.root->at("user/introduction"), "多肉新手");
    ASSERT_EQ(user.root->child("user")->all("keyword").size(), 1u);
    EXPECT_EQ(user.root->child("user")->all("keyword")[0]->text, "多肉");

    // A restarted service keeps all of it.
    service.reset();
    startService();
    Client again(port);
    again.setCookies(asker.uid(), asker.key());
    Answer kept = again.get("q", {{"id", qid}});
    EXPECT_EQ(kept.root->at("question/title"), title);
    EXPECT_EQ(kept.root->at("question/mine"), "true");
    EXPECT_EQ(again.get("user").root->at("user/introduction"), "多肉新手");
}

TEST_F(ServiceTest, HistoryListsLeaveOutHiddenPlaces) {
    Client asker = signedIn();
    Client answerer = signedIn(kSecondLogin);
    struct PlaceCase {
        std::string title, hide;
        bool listed;
    };
    const std::vector<PlaceCase> cases = {
        {"西湖边哪家茶馆安静？", "true", false},
        {"灵隐寺早上几点开门？", "false", true},
    };
    for (auto& pc : cases) {
        expectClean(asker.post("ask", {{"title", pc.title},
                                       {"latitude", "30.25"},
                                       {"longitude", "120.15"},
                                       {"locationName", "西湖"},
                                       {"hide", pc.hide}}),
                    "YVStatusContainerObject", "ask");
        Answer asked = asker.get("questionhistory", {{"beforeitem", ""}, {"limit", "10"}});
        ASSERT_FALSE(history(asked).empty());
        const Node* mine = history(asked).front();
        ASSERT_EQ(mine->at("title"), pc.title);
        EXPECT_EQ(mine->child("location") != nullptr, pc.listed) << pc.title;
        expectClean(answerer.post("answer", {{"qid", mine->id()}, {"content", "去过，值得一去。"}}),
                    "YVStatusContainerObject", "answer");
        Answer answered = answerer.get("answerhistory", {{"beforeitem", ""}, {"limit", "10"}});
        ASSERT_TRUE(answered.root && answered.root->child("ahistory"));
        const Node* theirs = answered.root->child("ahistory")->all("question").front();
        ASSERT_EQ(theirs->id(), mine->id());
        EXPECT_EQ(theirs->child("location") != nullptr, pc.listed) << pc.title;
    }
}

// The demo user's seeded questions and answers come newest first, as every history page does.
TEST_F(ServiceTest, SeededHistoriesRunNewestFirst) {
    Client me = signedIn();
    for (const char* list : {"questionhistory", "answerhistory"}) {
        SCOPED_TRACE(list);
        Answer a = me.get(list, {{"beforeitem", ""}, {"limit", "50"}});
        ASSERT_TRUE(a.root);
        const Node* items = a.root->child(std::string(list) == "questionhistory" ? "qhistory" : "ahistory");
        ASSERT_TRUE(items);
        std::vector<std::string> times;
        for (const Node* q : items->all("question")) {
            const Node* own = q->child("myanswer");
            times.push_back(own ? own->at("time") : q->at("time"));
        }
        ASSERT_GE(times.size(), 3u);
        for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i - 1], times[i]) << "row " << i;
    }
}

// The nearby places: the nearest comes open on the card (its address, route and call strip), the
// others closed.
TEST_F(ServiceTest, TheNearestPlaceComesOpen) {
    Client guest(port);
    Answer a = guest.get("say", {{"query", "附近有什么好吃的"}, {"latitude", "39.98"}, {"longitude", "116.31"}});
    ASSERT_TRUE(a.root);
    const Node* vr = a.root->child("vr");
    ASSERT_TRUE(vr && vr->child("results"));
    std::vector<std::string> open;
    for (const Node* item : vr->child("results")->all("item")) open.push_back(item->at("bOpen"));
    ASSERT_GE(open.size(), 2u);
    EXPECT_EQ(open.front(), "true");
    for (size_t i = 1; i < open.size(); ++i) EXPECT_EQ(open[i], "false") << i;
}

TEST_F(ServiceTest, KeywordsKeepTheEditorsLengthLimit) {
    Client me = signedIn();
    struct KeywordCase {
        std::string word;
        bool kept;
    };
    const std::vector<KeywordCase> cases = {
        {"一二三四五六七八九", true},
        {"一二三四五六七八九十", false},
        {"abcdefghi", true},
        {"abcdefghij", false},
    };
    for (auto& kc : cases) {
        Answer set = me.post("setuser", {}, "keyword=" + svctest::escapeValue(kc.word));
        EXPECT_EQ(set.status() == 0, kc.kept) << kc.word << " " << describe(set);
        Answer user = me.get("user");
        ASSERT_TRUE(user.root);
        auto words = user.root->child("user")->all("keyword");
        const bool stored = words.size() == 1 && words[0]->text == kc.word;
        EXPECT_EQ(stored, kc.kept) << kc.word;
    }
}

TEST_F(ServiceTest, AuditFailuresComeBackAndCanBeAskedAgain) {
    Client me = signedIn();
    expectClean(me.post("ask", {{"title", "低价出售演唱会门票，加微信联系"}}), "YVStatusContainerObject", "ask");
    Answer myQuestions = me.get("questionhistory", {{"beforeitem", ""}, {"limit", "10"}});
    const std::string auditId = history(myQuestions).front()->at("auditId");
    ASSERT_FALSE(auditId.empty());
    // Held back: not in public lists, but shown to its asker by audit id, and announced.
    Client guest(port);
    Answer openList = guest.get(
        "catquestions", {{"category", ""}, {"offset", "0"}, {"limit", "10"}, {"refqid", ""}, {"ignoreLogin", "true"}});
    for (auto* q : openList.root->all("question")) EXPECT_NE(q->at("title"), "低价出售演唱会门票，加微信联系");
    EXPECT_EQ(guest.get("q", {{"auditId", auditId}}).status(), 2);
    EXPECT_EQ(me.get("q", {{"auditId", auditId}}).root->at("question/auditId"), auditId);
    Answer box = me.get("msgbox", {{"offset", "0"}, {"limit", "5"}});
    auto messages = box.root->child("msgbox")->all("msg");
    EXPECT_EQ(messages.front()->at("type"), "q_audit_failed");
    EXPECT_EQ(messages.front()->at("question/auditId"), auditId);
    // Asked again without the offending words it becomes public.
    expectClean(me.post("ask", {{"auditId", auditId}, {"title", "哪里能买到演唱会门票？"}}), "YVStatusContainerObject",
                "re-ask");
    Answer newest = guest.get(
        "catquestions", {{"category", ""}, {"offset", "0"}, {"limit", "1"}, {"refqid", ""}, {"ignoreLogin", "true"}});
    EXPECT_EQ(newest.root->all("question").front()->at("title"), "哪里能买到演唱会门票？");
    EXPECT_TRUE(
        history(me.get("questionhistory", {{"beforeitem", ""}, {"limit", "10"}})).front()->at("auditId").empty());
}

// A fresh copy of the data starts as the seeded data does, apart from the service's own: a
// question asked on the service is not in the copy, one asked in the copy not on the service; a
// third copy stops the first, and the copies stop with the service.
TEST_F(ServiceTest, FreshCopiesOfTheDataLeaveTheServicesOwnDataAlone) {
    auto newest = [](Client& c) {
        return c
            .get("catquestions",
                 {{"category", ""}, {"offset", "0"}, {"limit", "1"}, {"refqid", ""}, {"ignoreLogin", "true"}})
            .root->all("question")
            .front()
            ->at("title");
    };
    Client guest(port);
    const std::string seeded = newest(guest);
    Client me = signedIn();
    expectClean(me.post("ask", {{"title", "服务上问的问题还在吗？"}}), "YVStatusContainerObject", "ask");
    ASSERT_EQ(newest(guest), "服务上问的问题还在吗？");

    auto freshCopy = [&] {
        Answer a = guest.raw("POST", "/demo/fresh-copy", "", "text/plain");
        EXPECT_EQ(a.http, 200) << a.body;
        const std::string prefix = "http://127.0.0.1:";
        EXPECT_EQ(a.body.rfind(prefix, 0), 0u) << a.body;
        return a.body.rfind(prefix, 0) == 0 ? std::stoi(a.body.substr(prefix.size())) : 0;
    };
    const int first = freshCopy();
    ASSERT_GT(first, 0);
    ASSERT_NE(first, port);
    Client inCopy(first);
    EXPECT_EQ(newest(inCopy), seeded);
    Client meInCopy(first);
    EXPECT_EQ(meInCopy.signIn(kDemoLogin).status(), 0);
    expectClean(meInCopy.post("ask", {{"title", "副本里问的问题"}}), "YVStatusContainerObject", "ask in the copy");
    EXPECT_EQ(newest(inCopy), "副本里问的问题");
    EXPECT_EQ(newest(guest), "服务上问的问题还在吗？");

    const int second = freshCopy();
    Client inSecond(second);
    EXPECT_EQ(newest(inSecond), seeded) << "each copy starts fresh";
    EXPECT_EQ(newest(inCopy), "副本里问的问题") << "two copies run side by side";
    freshCopy();
    EXPECT_EQ(inCopy.get("catquestions", {}).http, 0) << "the third copy stops the first";
    EXPECT_EQ(newest(inSecond), seeded);
    service->stop();
    EXPECT_EQ(inSecond.get("catquestions", {}).http, 0) << "the copies stop with the service";
}

// The composers' limits, counted as they count (blanks left out, and for comments line breaks):
// everything the application sends is taken, one unit more is refused.
TEST_F(ServiceTest, TextLimitsAreTheComposers) {
    auto times = [](const std::string& unit, size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += unit;
        return s;
    };
    Client asker = signedIn();
    Client answerer = signedIn({{"type", "kazel"}, {"kzid", "kz_demo_10002"}});
    Client guest(port);
    ASSERT_EQ(
        asker.post("ask", {{"title", "演示：最长的回答"}, {"content", times("问", 500) + times(" ", 300)}}).status(),
        0);
    EXPECT_EQ(asker.post("ask", {{"title", "演示：太长的问题"}, {"content", times("问", 501)}}).status(), 5);
    const std::string qid =
        guest
            .get("catquestions",
                 {{"category", ""}, {"offset", "0"}, {"limit", "1"}, {"refqid", ""}, {"ignoreLogin", "true"}})
            .root->all("question")
            .front()
            ->id();
    EXPECT_EQ(answerer.post("answer", {{"qid", qid}, {"content", times("答", 10001)}}).status(), 5);
    ASSERT_EQ(answerer.post("answer", {{"qid", qid}, {"content", times("答", 10000) + "   "}}).status(), 0);
    const std::string aid = asker.get("q", {{"id", qid}}).root->child("question")->all("answer").front()->id();

    struct Case {
        const char* what;
        Client* client;
        const char* uri;
        std::string text;
        int64_t status;
    } cases[] = {
        {"follow-up of 1000 with its line break", &asker, "followup", times("追", 999) + "\n", 0},
        {"follow-up of 1001", &asker, "followup", times("追", 1000) + "\n", 5},
        {"supplement of 1000 and blanks", &answerer, "followup", times("补", 1000) + "  ", 0},
        {"comment of 1000 and line breaks", &asker, "comment", times("评", 1000) + "\n\n\n", 0},
        {"comment of 1001", &asker, "comment", times("评", 1001), 5},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.client->post(c.uri, {{"qid", qid}, {"aid", aid}, {"content", c.text}}).status(), c.status)
            << c.what;
}

// ---- paging ------------------------------------------------------------------------------------

TEST_F(ServiceTest, ListsPageEveryItemOnceAndEndWithAShortPage) {
    Client me = signedIn();
    struct Paged {
        std::string name;
        std::function<std::vector<std::string>(const std::string& cursor, int offset)> fetch;
        int step;
        bool byCursor;
    };
    auto ids = [](const std::vector<const Node*>& nodes) {
        std::vector<std::string> out;
        for (auto* n : nodes) out.push_back(n->id());
        return out;
    };
    std::vector<Paged> lists = {
        {"catquestions",
         [&](const std::string&, int off) {
             return ids(me.get("catquestions", {{"category", ""},
                                                {"offset", std::to_string(off)},
                                                {"limit", "7"},
                                                {"refqid", ""},
                                                {"ignoreLogin", "true"}})
                            .root->all("question"));
         },
         7, false},
        {"msgbox",
         [&](const std::string&, int off) {
             return ids(me.get("msgbox", {{"offset", std::to_string(off)}, {"limit", "20"}})
                            .root->child("msgbox")
                            ->all("msg"));
         },
         20, false},
        {"favorite",
         [&](const std::string&, int off) {
             return ids(me.get("favorite", {{"offset", std::to_string(off)}}).root->all("fitem"));
         },
         19, false},
        {"questionhistory",
         [&](const std::string& cursor, int) {
             std::vector<std::string> out;
             Answer questionsPage = me.get("questionhistory", {{"beforeitem", cursor}, {"limit", "10"}});
             for (auto* q : questionsPage.root->child("qhistory")->all("question")) out.push_back(q->at("hid"));
             return out;
         },
         10, true},
        {"answerhistory",
         [&](const std::string& cursor, int) {
             std::vector<std::string> out;
             Answer answersPage = me.get("answerhistory", {{"beforeitem", cursor}, {"limit", "10"}});
             for (auto* q : answersPage.root->child("ahistory")->all("question")) out.push_back(q->at("myanswer/hid"));
             return out;
         },
         10, true},
        {"sjzz",
         [&](const std::string& cursor, int) {
             return ids(
                 me.get("sjzz", {{"query", "中国之最"}, {"action", "category"}, {"limit", "10"}, {"beforeid", cursor}})
                     .root->all("sjzz"));
         },
         10, true},
        {"search4say",
         [&](const std::string&, int off) {
             return ids(
                 me.get("search4say", {{"query", "什么手机电脑"}, {"offset", std::to_string(off)}, {"limit", "2"}})
                     .root->all("question"));
         },
         2, false},
        {"riddle search",
         [&](const std::string&, int off) {
             std::vector<std::string> out;
             Answer riddlesPage = me.get(
                 "riddle", {{"action", "search"}, {"query", "一"}, {"offset", std::to_string(off)}, {"limit", "3"}});
             for (auto* r : riddlesPage.root->all("riddle")) out.push_back(r->at("face"));
             return out;
         },
         3, false},
    };
    for (auto& list : lists) {
        SCOPED_TRACE(list.name);
        std::vector<std::string> all;
        std::string cursor;
        int offset = 0, pages = 0;
        while (true) {
            auto page = list.fetch(cursor, offset);
            ASSERT_LT(++pages, 100);
            all.insert(all.end(), page.begin(), page.end());
            if (static_cast<int>(page.size()) < list.step) break;
            offset += list.step;
            cursor = page.back();
        }
        EXPECT_GE(pages, 2) << "the list fits one page";
        std::set<std::string> unique(all.begin(), all.end());
        EXPECT_EQ(unique.size(), all.size()) << "an item came twice";
        EXPECT_FALSE(all.empty());
    }
    // The seeded box and collections hold one more page than a full one.
    EXPECT_EQ(me.get("msgbox", {{"offset", "20"}, {"limit", "20"}}).root->child("msgbox")->all("msg").size(), 9u);
    EXPECT_EQ(me.get("favorite", {{"offset", "19"}}).root->all("fitem").size(), 3u);
}

TEST_F(ServiceTest, RobotAnswersGiveTheLongerListsMoreThanACardShows) {
    Client guest(port);
    struct Case {
        const char* query;
        const char* list;
        const char* item;
        size_t atLeast;
    };
    // The riddle card shows 3 and the idiom card fewer than every match; the app's longer
    // lists page through the rest, so the demo answers carry every match.
    for (const Case& c : {Case{"猜个谜语", "riddles", "riddle", 21}, Case{"带心的成语", "idioms", "idiom", 7},
                          Case{"字谜有哪些谜语", "riddles", "riddle", 9}}) {
        SCOPED_TRACE(c.query);
        Answer a = guest.get("say", {{"query", c.query}});
        ASSERT_TRUE(a.root);
        const Node* list = a.root->child(c.list);
        ASSERT_TRUE(list);
        EXPECT_GE(list->all(c.item).size(), c.atLeast);
    }
}

// The cover's sample questions invite a tap: each one gets at least one card from the robot.
TEST_F(ServiceTest, EverySampleQuestionOfTheCoverGetsAnAnswer) {
    Client guest(port);
    for (const auto& prompt : demo::content::coverPrompts()) {
        SCOPED_TRACE(prompt);
        Answer a = guest.get("say", {{"query", prompt}});
        expectClean(a, "YVQANewContainerObject", "say");
        size_t cards = 0;
        for (auto& child : a.root->children) cards += child->name != "result" ? 1 : 0;
        EXPECT_GT(cards, 0u) << describe(a);
    }
}

// The riddle game's tip asks the robot "猜谜语 " and the riddle's face (a face of 21 or more
// UTF-16 units cut to its first 18 and "…"): the answer leads with that very riddle.
TEST_F(ServiceTest, ARiddleTipFindsItsOwnRiddle) {
    Client guest(port);
    for (const auto& r : demo::content::riddles()) {
        SCOPED_TRACE(r.face);
        std::string face = r.face;
        if (yv::Text::utf16Length(face) >= 21) face = yv::Text::utf16Prefix(face, 18) + "…";
        Answer a = guest.get("say", {{"query", "猜谜语 " + face}});
        ASSERT_TRUE(a.root) << describe(a);
        const Node* riddles = a.root->child("riddles");
        ASSERT_TRUE(riddles) << describe(a);
        EXPECT_EQ(riddles->at("hitType"), "by_face");
        const auto found = riddles->all("riddle");
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.front()->at("face"), r.face);
        EXPECT_EQ(found.front()->at("answer"), r.answer);
    }
}

// The idioms listed for a reading are read exactly that way at that place, tone included: "中" read
// zhòng (百发百中) lists no idiom where it is read zhōng (秀外慧中). Every reading at every place of
// the demo idioms finds at least the idiom it came from.
TEST_F(ServiceTest, AReadingListsOnlyIdiomsReadThatWayToneIncluded) {
    Client guest(port);
    auto syllables = [](const std::string& pinyin) {
        std::vector<std::string> out;
        std::istringstream in(pinyin);
        for (std::string s; in >> s;) out.push_back(s);
        return out;
    };
    std::set<std::pair<size_t, std::string>> asked;
    for (const auto& idiom : demo::content::idioms()) {
        const auto own = syllables(idiom.pinyin);
        for (size_t k = 0; k < own.size() && k < 4; ++k) {
            if (!asked.insert({k, own[k]}).second) continue;
            SCOPED_TRACE(own[k] + " at place " + std::to_string(k + 1));
            Answer a = guest.get("idioms", {{"action", "listing"},
                                            {"pronunciation", own[k]},
                                            {"position", std::to_string(k + 1)},
                                            {"offset", "0"},
                                            {"limit", "50"}});
            ASSERT_TRUE(a.root) << describe(a);
            const auto listed = a.root->all("idiom");
            bool foundOwn = false;
            for (const Node* n : listed) {
                const auto read = syllables(n->at("pronunciation"));
                ASSERT_GT(read.size(), k) << n->at("name");
                EXPECT_EQ(read[k], own[k]) << n->at("name");
                foundOwn = foundOwn || n->at("name") == idiom.name;
            }
            EXPECT_TRUE(foundOwn || listed.size() == 50) << idiom.name;
        }
    }
}

// A chain by sound links by the sound the link character has in the idiom asked about: 长 reads
// cháng in 意味深长 and 长年累月, so no 章 (zhāng) follows or goes before them, though 长 can also be
// read zhǎng; the same character, or another of the same sound, still links.
TEST_F(ServiceTest, AChainBySoundLinksByTheLinkCharactersOwnReading) {
    struct Case {
        const char* rule;
        const char* idiom;
        const char* listed;
        const char* notListed;
    } cases[] = {
        {"tongyinshunjie", "意味深长", "", "章句之徒"}, {"tongyinshunjie", "来日方长", "", "章句之徒"},
        {"tongyinnijie", "长年累月", "", "出口成章"},   {"tongyinnijie", "长驱直入", "", "出口成章"},
        {"tongyinshunjie", "百发百中", "中流砥柱", ""}, {"tongyinshunjie", "秀外慧中", "中西合璧", ""},
    };
    Client guest(port);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.idiom) + " " + c.rule);
        Answer a = guest.get("idioms", {{c.rule, ""}, {"action", "solitaire"}, {"limit", "50"}, {"idiom", c.idiom}});
        ASSERT_TRUE(a.root) << describe(a);
        std::set<std::string> names;
        for (const Node* n : a.root->all("idiom")) names.insert(n->at("name"));
        if (*c.listed) EXPECT_TRUE(names.count(c.listed));
        if (*c.notListed) EXPECT_FALSE(names.count(c.notListed));
    }
}

// A way of travelling chosen on the trip card is answered about that way: the answer's page of
// results tells of it, and neither the robot nor the similar-question search offers questions
// about another way (the seeded high-speed train question answers trains only).
TEST_F(ServiceTest, ATravelQuestionIsAnsweredAboutItsOwnWayOfTravelling) {
    Client guest(port);
    const std::string train = "北京到上海坐高铁要多长时间？";
    struct Case {
        const char* query;
        const char* pageSays;  // on the page of results
        bool findsTheTrainQuestion;
    } cases[] = {
        {"北京到上海的航班", "飞往上海的航班", false},
        {"北京到上海的长途车", "北京到上海的长途车从汽车站发车", false},
        {"北京到上海的自驾", "从北京自驾到上海", false},
        {"北京到上海的火车", "北京到上海的火车有高铁", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        Answer a = guest.get("say", {{"query", c.query}});
        expectClean(a, "YVQANewContainerObject", "say");
        bool listed = false;
        for (auto* q : a.root->all("question")) listed = listed || q->at("title") == train;
        EXPECT_EQ(listed, c.findsTheTrainQuestion);

        const Node* web = nullptr;
        for (auto* vr : a.root->all("vr"))
            if (vr->at("vrtype") == "web") web = vr;
        ASSERT_TRUE(web) << describe(a);
        const std::string url = web->at("url");
        const std::string server = "http://127.0.0.1:" + std::to_string(port);
        ASSERT_EQ(url.rfind(server, 0), 0u) << url;
        auto [code, page] = guest.fetch(url.substr(server.size()));
        EXPECT_EQ(code, 200);
        EXPECT_NE(page.find(c.pageSays), std::string::npos) << page.substr(0, 2000);
        EXPECT_EQ(page.find("必吃的小吃"), std::string::npos) << "no questions about other things beside it";
        EXPECT_EQ(page.find(train) != std::string::npos, c.findsTheTrainQuestion);

        bool found = false;
        Answer s = guest.get("search4say", {{"query", c.query}, {"offset", "0"}, {"limit", "20"}});
        ASSERT_TRUE(s.root) << describe(s);
        for (auto* q : s.root->all("question")) found = found || q->at("title") == train;
        EXPECT_EQ(found, c.findsTheTrainQuestion);
    }
}

// A weather question's page of results answers it first (the forecast of the place asked
// about), and lists beside it only the community's questions about the weather.
TEST_F(ServiceTest, AWeatherQuestionsPageStartsWithTheForecast) {
    Client guest(port);
    Answer a = guest.get("say", {{"query", "北京天气"}});
    expectClean(a, "YVQANewContainerObject", "say");
    const Node* web = nullptr;
    for (auto* vr : a.root->all("vr"))
        if (vr->at("vrtype") == "web") web = vr;
    ASSERT_TRUE(web) << describe(a);
    const std::string server = "http://127.0.0.1:" + std::to_string(port);
    auto [code, page] = guest.fetch(web->at("url").substr(server.size()));
    ASSERT_EQ(code, 200);
    const size_t forecast = page.find("北京天气</b>");
    ASSERT_NE(forecast, std::string::npos) << page;
    EXPECT_LT(forecast, page.find("<a ")) << "the forecast before any link";
    for (size_t at = page.find("<a "); at != std::string::npos; at = page.find("<a ", at + 1)) {
        const size_t start = page.find('>', at) + 1;
        const std::string title = page.substr(start, page.find("</a>", start) - start);
        EXPECT_NE(title.find("天气"), std::string::npos) << "a link beside the forecast: " << title;
    }
}

// The campaign's page: a signed-in user finds his envelopes, each a link to its page, and the
// way to cash out; a guest is told where to sign in. Both read the rules.
TEST_F(ServiceTest, TheCampaignPageShowsWhatTheReaderCanDo) {
    Client me = signedIn();
    Client guest(port);
    const std::string server = "http://127.0.0.1:" + std::to_string(port);
    const std::string mine = me.fetch("/anniv7/index.jsp").second;
    for (const char* lmid : {"lm1002", "lm1003"})
        EXPECT_NE(mine.find(server + "/anniv7/lm.jsp?lmid=" + lmid), std::string::npos) << lmid << "\n" << mine;
    EXPECT_EQ(mine.find("lmid=lm2001"), std::string::npos) << "another user's envelope";
    EXPECT_NE(mine.find(server + "/anniv7/my_lms.jsp"), std::string::npos) << mine;
    EXPECT_NE(mine.find("活动规则"), std::string::npos);
    const std::string theirs = guest.fetch("/anniv7/index.jsp").second;
    EXPECT_NE(theirs.find("登录参与活动"), std::string::npos) << theirs;
    EXPECT_EQ(theirs.find("lm.jsp"), std::string::npos);
    EXPECT_NE(theirs.find("活动规则"), std::string::npos);
}

// The page after asking searches for questions similar to the one just asked: the asker's own
// question of that very title is not among them, while everybody else finds it.
TEST_F(ServiceTest, AQuestionJustAskedIsNotItsOwnSimilarQuestion) {
    Client asker = signedIn();
    Client other = signedIn(kSecondLogin);
    Client guest(port);
    const std::string title = "长城到底有多长？";
    expectClean(asker.post("ask", {{"title", title}, {"content", ""}}), "YVStatusContainerObject", "ask");
    const std::string qid = history(asker.get("questionhistory", {{"beforeitem", ""}, {"limit", "10"}})).front()->id();
    ASSERT_EQ(asker.get("q", {{"id", qid}}).root->at("question/title"), title);

    auto ids = [&](Client& who, const std::string& uri, std::vector<std::pair<std::string, std::string>> params) {
        std::vector<std::string> out;
        Answer a = who.get(uri, params);
        EXPECT_TRUE(a.root) << describe(a);
        if (a.root)
            for (auto* q : a.root->all("question")) out.push_back(q->id());
        return out;
    };
    const std::vector<std::pair<std::string, std::string>> search = {{"query", title}, {"offset", "0"}, {"limit", "3"}};
    const auto asked = ids(asker, "search4say", search);
    EXPECT_FALSE(asked.empty()) << "other questions about the Great Wall are still similar";
    EXPECT_EQ(std::count(asked.begin(), asked.end(), qid), 0);
    const auto robot = ids(asker, "say", {{"query", title}});
    EXPECT_EQ(std::count(robot.begin(), robot.end(), qid), 0);
    for (Client* who : {&other, &guest}) {
        const auto theirs = ids(*who, "search4say", search);
        EXPECT_EQ(std::count(theirs.begin(), theirs.end(), qid), 1);
    }
    // A differently worded question of the asker's own is still found.
    const auto worded = ids(asker, "search4say", {{"query", "长城有多长"}, {"offset", "0"}, {"limit", "20"}});
    EXPECT_EQ(std::count(worded.begin(), worded.end(), qid), 1);
}

// The related questions' whole list searches by a question's title: a seeded question's title
// finds others besides itself, so the list never offers only the question read; and the first
// related questions under the question are among those it finds, so the card and its whole list
// are about the same thing.
TEST_F(ServiceTest, ASeededQuestionsTitleFindsOtherQuestionsToo) {
    Client guest(port);
    for (const std::string title : {"长城到底是不是从太空能看到？", "十月去杭州西湖，有什么推荐的游玩路线？"}) {
        SCOPED_TRACE(title);
        Answer a = guest.get("search4say", {{"query", title}, {"offset", "0"}, {"limit", "10"}});
        ASSERT_TRUE(a.root) << describe(a);
        std::string qid;
        std::set<std::string> found;
        for (auto* q : a.root->all("question")) {
            if (q->at("title") == title)
                qid = q->id();
            else
                found.insert(q->at("title"));
        }
        EXPECT_GE(found.size(), 3u);
        ASSERT_FALSE(qid.empty());
        Answer detail = guest.get("q", {{"id", qid}});
        ASSERT_TRUE(detail.root && detail.root->child("related")) << describe(detail);
        auto related = detail.root->child("related")->all("question");
        ASSERT_GE(related.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(found.count(related[i]->at("title")), 1u) << related[i]->at("title");
    }
}

TEST_F(ServiceTest, CategoryListContinuesAfterTheReferenceQuestion) {
    Client me = signedIn();
    auto page = [&](const std::string& ref, int offset) {
        std::vector<std::string> ids;
        Answer a = me.get("catquestions", {{"category", ""},
                                           {"offset", std::to_string(offset)},
                                           {"limit", "5"},
                                           {"refqid", ref},
                                           {"ignoreLogin", "true"}});
        for (auto* q : a.root->all("question")) ids.push_back(q->id());
        return ids;
    };
    auto first = page("", 0);
    ASSERT_EQ(first.size(), 5u);
    const std::string lastShown = first.back(), sixth = page("", 5).front();
    // A question asked meanwhile shifts the offsets but not the reference.
    expectClean(me.post("ask", {{"title", "新问题会不会打乱翻页？"}}), "YVStatusContainerObject", "ask");
    EXPECT_EQ(page(lastShown, 5).front(), sixth);
    EXPECT_NE(page("", 5).front(), sixth);
}

// ---- sign-in and cookies -------------------------------------------------------------------------

TEST_F(ServiceTest, SessionCookiesDecideWhoIsSignedIn) {
    // Every way of signing in the demo account reaches the same user.
    for (auto& login :
         std::vector<std::vector<Part>>{{{"type", "kazel"}, {"kzid", "kz_demo_10001"}},
                                        {{"type", "qq"}, {"uin", "100001"}, {"skey", "@demo10001"}},
                                        {{"type", "weixin"}, {"refresh_token", "wx-refresh-demo-10001"}}}) {
        Client c(port);
        Answer a = c.signIn(login);
        expectClean(a, "YVExchangeTicketContainerObject", login[0].content);
        EXPECT_EQ(a.root->at("ticket/uid"), "10001");
        EXPECT_FALSE(a.root->at("ticket/encodedUid").empty());
        EXPECT_EQ(c.get("user").root->at("user/nickname"), "小悠同学");
    }
    Client first(port), second(port);
    first.signIn(kDemoLogin);
    second.signIn(kDemoLogin);
    EXPECT_NE(first.key(), second.key()) << "every sign-in gets a ticket of its own";
    // Tickets and credentials are kept as digests only.
    auto stored = yv::Files::read(dataDir + "/state.json");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->find(first.key()), std::string::npos);
    EXPECT_EQ(stored->find("@demo10001"), std::string::npos);
    EXPECT_EQ(stored->find("wx-refresh-demo-10001"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(dataDir + "/state.json").permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);

    struct Refusal {
        std::string what;
        std::vector<Part> login;
        int status;
    };
    const std::vector<Refusal> refusals = {
        {"wrong skey", {{"type", "qq"}, {"uin", "100001"}, {"skey", "guess"}}, 3},
        {"unknown account", {{"type", "kazel"}, {"kzid", "kz_nobody"}}, 3},
        {"cut field list", {{"type", "qq"}, {"uin", "100001"}}, 1},
        {"no type", {}, 1},
        {"unknown type", {{"type", "email"}}, 7},
    };
    for (auto& r : refusals) {
        Client c(port);
        Answer a = c.signIn(r.login);
        EXPECT_EQ(a.status(), r.status) << r.what;
        EXPECT_FALSE(a.message().empty()) << r.what;
        EXPECT_EQ(a.root->child("ticket"), nullptr) << r.what;
    }

    // Requests that need a user: 101 without cookies, 102 with cookies that do not hold.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> needUser = {
        {"user", {}},
        {"msgbox", {{"offset", "0"}, {"limit", "20"}}},
        {"questionhistory", {{"beforeitem", ""}, {"limit", "10"}}},
        {"favorite", {{"offset", "0"}}},
        {"anniv7/api/GetUser", {{"detail", "true"}}},
        {"agree", {{"uid", "10001"}, {"qid", "1"}, {"aid", "1"}}}};
    Client nobody(port);
    Client forged(port);
    forged.setCookies("10001", "0123456789abcdef0123456789abcdef");
    Client mixed(port);
    mixed.setCookies("10002", first.key());  // a real ticket of another user
    for (auto& [uri, params] : needUser) {
        Answer a = nobody.get(uri, params);
        EXPECT_EQ(a.status(), 101) << uri;
        EXPECT_FALSE(a.message().empty()) << uri;
        EXPECT_EQ(forged.get(uri, params).status(), 102) << uri;
        EXPECT_EQ(mixed.get(uri, params).status(), 102) << uri;
    }
    EXPECT_EQ(nobody.post("ask", {{"title", "没登录能提问吗？"}}).status(), 101);
    EXPECT_EQ(forged.post("setuser", {{"gender", "male"}}).status(), 102);
    // Reads that anyone may make still answer a stale session, without its user.
    Answer q = forged.get("catquestions",
                          {{"category", ""}, {"offset", "0"}, {"limit", "1"}, {"refqid", ""}, {"ignoreLogin", "true"}});
    EXPECT_EQ(q.status(), 0);
    EXPECT_EQ(forged.get("checkupdate").root->child("userInfo"), nullptr);

    // Someone else's things stay theirs.
    Client other(port);
    other.signIn(kSecondLogin);
    Answer theirs = other.get("questionhistory", {{"beforeitem", ""}, {"limit", "10"}});
    for (auto* row : history(theirs)) EXPECT_NE(row->at("title"), "十月去杭州西湖，有什么推荐的游玩路线？");
    Answer mine = first.get("questionhistory", {{"beforeitem", ""}, {"limit", "50"}});
    std::string auditId;
    for (auto* row : history(mine))
        if (!row->at("auditId").empty()) auditId = row->at("auditId");
    EXPECT_EQ(other.get("q", {{"auditId", auditId}}).status(), 2);
    EXPECT_EQ(other.post("ask", {{"auditId", auditId}, {"title", "抢别人的问题"}}).status(), 2);
}

// ---- bad requests --------------------------------------------------------------------------------

TEST_F(ServiceTest, BadRequestsGetClearErrors) {
    Client me = signedIn();
    struct Bad {
        std::string uri;
        std::vector<std::pair<std::string, std::string>> params;
        int status;
    };
    const std::vector<Bad> bad = {
        {"q", {}, 1},
        {"q", {{"id", "nope"}}, 2},
        {"comments", {{"qid", "1"}}, 1},
        {"search4say", {{"query", "手机"}, {"offset", "-1"}, {"limit", "10"}}, 7},
        {"search4say", {{"query", "手机"}, {"offset", "0"}, {"limit", "abc"}}, 7},
        {"catquestions", {{"category", "999"}, {"offset", "0"}, {"limit", "10"}}, 2},
        {"msgbox", {{"offset", "0"}, {"limit", "100000"}}, 7},
        {"sjzz", {{"query", "世界最胖"}, {"action", "category"}, {"limit", "10"}}, 2},
        {"sjzz", {{"query", "最"}, {"action", "delete"}}, 7},
        {"riddle", {{"action", "category"}, {"query", "不存在的分类"}}, 2},
        {"idioms", {{"action", "pronounce"}, {"char", "ab"}}, 7},
        {"poem", {{"query", "abc"}, {"wyct_friend", "true"}}, 7},
        {"location", {{"latitude", "north"}, {"longitude", "116"}}, 7},
        {"location", {{"latitude", "0x1p3"}, {"longitude", "116"}}, 7},  // 8 to strtod
        {"nearby", {{"uid", "10001"}, {"latitude", "39.9"}, {"longitude", "1e2"}}, 7},
        {"nearby", {{"uid", "10001"}, {"latitude", "inf"}, {"longitude", "116"}}, 7},
        {"say", {{"query", std::string(600, 'a')}}, 5},
        {"agree", {{"uid", "10002"}, {"qid", "1"}, {"aid", "1"}}, 3},
        {"anniv7/api/GetLuckyMoney", {{"lmid", "lm9999"}}, 2},
        {"device", {{"action", "explode"}, {"type", "apple"}, {"token", "t"}}, 7},
    };
    for (auto& b : bad) {
        Answer a = me.get(b.uri, b.params);
        EXPECT_EQ(a.http, 200) << b.uri;
        EXPECT_EQ(a.status(), b.status) << b.uri << " " << a.message();
        EXPECT_FALSE(a.message().empty()) << b.uri;
        // A refused request carries nothing but its result record.
        ASSERT_TRUE(a.root);
        EXPECT_EQ(a.root->children.size(), 1u) << b.uri;
    }
    // Posts with missing, oversized or wrong fields.
    EXPECT_EQ(me.post("ask", {{"content", "没有标题"}}).status(), 1);
    // A text too long is named as the user knows it, never by its form field.
    Answer tooLong = me.post("ask", {{"title", std::string(141 * 3, 'x')}});
    EXPECT_EQ(tooLong.status(), 5);
    EXPECT_EQ(tooLong.message(), "问题太长了");
    EXPECT_EQ(me.post("ask", {{"title", "悬赏太多"}, {"score", "999999"}}).status(), 6);
    EXPECT_EQ(me.post("ask", {{"title", "图片不对"}, {"pic1", "not a picture", "pic1", "*/*"}}).status(), 7);
    EXPECT_EQ(me.post("setuser", {{"introduction", std::string(41 * 3, 'x')}}).status(), 5);
    EXPECT_EQ(me.post("setuser", {{"gender", "robot"}}).status(), 7);
    EXPECT_EQ(me.post("setuser", {}).status(), 1);
    EXPECT_EQ(me.post("readmsg", {}).status(), 1);
    EXPECT_EQ(me.post("readmsg", {{"id", "no-such-message"}}).status(), 2);
    EXPECT_EQ(me.post("followup", {{"aid", "1"}, {"qid", "1"}, {"content", "x"}}).status(), 2);

    // Unknown addresses and broken forms.
    Answer unknown = me.get("nosuchthing");
    EXPECT_EQ(unknown.http, 404);
    EXPECT_EQ(unknown.status(), 404);
    Answer broken =
        me.raw("POST", "/front/ask", "--b\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nunfinished",
               "multipart/form-data; boundary=b");
    EXPECT_EQ(broken.http, 400);
    EXPECT_EQ(broken.status(), 7);
    Answer noBoundary = me.raw("POST", "/front/ask", "x", "multipart/form-data");
    EXPECT_EQ(noBoundary.http, 400);
    std::vector<Part> crowd;
    for (int i = 0; i < 41; ++i) crowd.push_back({"id", std::to_string(i)});
    Answer crowded = me.post("readmsg", crowd);
    EXPECT_EQ(crowded.http, 413);
    EXPECT_EQ(crowded.status(), 5);
    // An empty multipart body is a form without parts (the keyword post sends its pairs in the query).
    Answer empty = me.raw("POST", "/front/setuser?keyword=", "", "multipart/form-data; boundary=b");
    EXPECT_EQ(empty.status(), 0) << describe(empty);
    // A url-encoded body is read too.
    Answer encoded =
        me.raw("POST", "/front/feedback", "content=%E5%BE%88%E5%A5%BD%E7%94%A8", "application/x-www-form-urlencoded");
    EXPECT_EQ(encoded.status(), 0) << describe(encoded);
    // Malformed text in a parameter is refused, or dropped where it is optional.
    EXPECT_EQ(me.get("q", {{"id", "\xff\xfe"}}).status(), 7);
    expectClean(me.post("ask", {{"title", "坏字符测试"},
                                {"latitude", "39.9"},
                                {"longitude", "116.3"},
                                {"locationName", "\xff\xfe中关村"}}),
                "YVStatusContainerObject", "ask with a broken place name");
    Answer kept = me.get("questionhistory", {{"beforeitem", ""}, {"limit", "1"}});
    ASSERT_TRUE(kept.root) << "the answer stays well-formed";
    EXPECT_EQ(kept.root->at("qhistory/question/location/name"), "");
    // The service is still there.
    EXPECT_EQ(me.get("categories").status(), 0);
}

// ---- pictures and pages ------------------------------------------------------------------------

// The demo content's pictures: each record, entry and article has one of its own, served as a PNG
// at twice the size its drawing declares (the pixels the application shows it at).
TEST_F(ServiceTest, EachSubjectHasAPictureOfItsOwnServedAtTwiceItsSize) {
    Client me = signedIn();
    std::vector<std::string> names;
    for (const auto& r : demo::content::topWorld()) names.push_back(r.image);
    for (const auto& b : demo::content::baike()) names.push_back(b.image);
    for (const auto& a : demo::content::articles()) names.push_back(a.image);
    const std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size()) << "a picture shared by two subjects";
    for (const auto& name : distinct) {
        std::string type;
        auto [status, png] = me.fetch("/p/" + name.substr(0, 7) + "/" + name, &type);
        ASSERT_EQ(status, 200) << name;
        EXPECT_EQ(type, "image/png") << name;
        ASSERT_GT(png.size(), 24u) << name;
        const auto word = [&png = png](size_t at) {
            return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
                   uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
        };
        const auto svg = yv::Files::read(yv::Resources::folder() + "/demo/" + name.substr(0, name.size() - 4) + ".svg");
        ASSERT_TRUE(svg) << name;
        const auto size = yv::VectorPictures::declaredSize(*svg);
        ASSERT_TRUE(size) << name;
        EXPECT_EQ(word(16), uint32_t(2 * size->width)) << name;
        EXPECT_EQ(word(20), uint32_t(2 * size->height)) << name;
    }
}

TEST_F(ServiceTest, PicturesAndPagesAreServedSafely) {
    Client me = signedIn();
    std::string type;
    auto [ok, png] = me.fetch("/p/yvavatr/yvavatr_01.png", &type);
    EXPECT_EQ(ok, 200);
    EXPECT_EQ(type, "image/png");
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(me.fetch("/p/yvavatr/waps-yvavatr_01.png").first, 200) << "the small-picture variant";
    // Every picture an answer names is there.
    Answer user = me.get("user");
    auto photo = user.root->at("user/photo");
    ASSERT_EQ(photo.rfind("http://", 0), 0u);
    EXPECT_EQ(me.fetch(photo.substr(photo.find("/p/"))).first, 200);
    for (std::string path : {"/p/yvavatr/../state.json", "/p/..%2F..%2Fetc/passwd", "/p/yvavatr/yvavatr_99.png",
                             "/p/yvphoto/yvavatr_01.png", "/p/state.j/state.json", "/p/ab/ab"})
        EXPECT_EQ(me.fetch(path).first, 404) << path;
    EXPECT_FALSE(std::filesystem::exists(dataDir + "/pictures/state.json"));

    // The acrostic poem's page shows its lines.
    Answer poem = me.get("poem", {{"query", "有问题"}, {"wyct_friend", "true"}, {"count", "30"}});
    const Node* first = poem.root->all("poem").front();
    std::string url = first->at("url");
    auto [pageCode, page] = me.fetch(url.substr(url.find("/front/")));
    EXPECT_EQ(pageCode, 200);
    for (auto* line : first->all("line")) {
        std::string shown = line->text;
        shown.erase(0, 1);  // the head marker
        EXPECT_NE(page.find(shown.substr(3)), std::string::npos) << line->text;
    }
    // One character over and over makes no poem, and that is no error.
    Answer none = me.get("poem", {{"query", "哈哈哈"}, {"qydj_lover", "true"}, {"count", "30"}});
    EXPECT_EQ(none.status(), 0);
    EXPECT_TRUE(none.root->all("poem").empty());
    // A collected poem keeps its lines.
    expectClean(me.get("addfavorite", {{"type", "poem"}, {"url", url}, {"tags", "友情"}}), "YVStatusContainerObject",
                "collect poem");
    Answer favs = me.get("favorite", {{"offset", "0"}});
    EXPECT_EQ(favs.root->all("fitem").front()->all("poem").front()->all("line").size(), 3u);
    EXPECT_EQ(me.get("addfavorite", {{"type", "poem"}, {"url", url}}).status(), 4) << "collected twice";

    // The riddle score page checks the counts against their check value: FNV-1a of the counts
    // and the constant shared with the application.
    auto fnv = [](const std::string& s) {
        uint32_t h = 2166136261u;
        for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%X", h);
        return std::string(buf);
    };
    const std::string check = fnv("12/20YvRiddleScore016");
    auto [scoreCode, score] = me.fetch("/front/view/riddlescore?&content=12/20/" + check + "&user=yv70010");
    EXPECT_EQ(scoreCode, 200);
    EXPECT_NE(score.find("答对了<b>12</b>题"), std::string::npos);
    EXPECT_NE(score.find("小悠同学"), std::string::npos);
    auto [forgedCode, forged] = me.fetch("/front/view/riddlescore?&content=20/20/" + check);
    EXPECT_NE(forged.find("无法验证"), std::string::npos);

    for (std::string path :
         {"/front/view/question?id=x", "/front/view/article?id=8001", "/front/view/topworld?id=9001",
          "/mobile/yovenaapp/htm/score_rule.htm", "/mobile/yovenaapp/htm/audit_rule.htm",
          "/mobile/yovenaapp/htm/exp_rule.htm", "/mobile/yovenaapp/htm/penalize_rule.htm", "/anniv7/my_lms.jsp",
          "/lemmaInfo.jsp?lid=7001", "/test/front/poemview?content=", "/front/view/search?query=%E5%A4%A9%E6%B0%94"}) {
        std::string ctype;
        EXPECT_EQ(me.fetch(path, &ctype).first, 200) << path;
        EXPECT_EQ(ctype, "text/html; charset=utf-8") << path;
    }
    EXPECT_EQ(me.fetch("/mobile/yovenaapp/htm/secret.htm").first, 404);
    EXPECT_NE(me.fetch("/anniv7/my_lms.jsp").second.find("小悠同学"), std::string::npos);
    // A shop's page lists its dishes with the Chinese enumeration comma, not the answer's ASCII one.
    const std::string shop = me.fetch("/front/view/shop?id=s001").second;
    EXPECT_NE(shop.find("推荐菜：炸酱面、卤煮、豆汁"), std::string::npos) << shop;

    // Each request is logged on one line, without credentials.
    me.get("user", {{"uin", "100001"}, {"skey", "@demo10001"}});
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    for (auto& line : lines) {
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(line.find("demo10001"), std::string::npos) << line;
    }
}

TEST_F(ServiceTest, ConcurrentPostsAreAllKept) {
    Client me = signedIn();
    Answer before = me.get("questionhistory", {{"beforeitem", ""}, {"limit", "50"}});
    const size_t had = history(before).size();
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            Client c(port);
            c.setCookies(me.uid(), me.key());
            for (int i = 0; i < 5; ++i) {
                if (c.post("ask", {{"title", "并发提问 " + std::to_string(t) + "-" + std::to_string(i)}}).status() != 0)
                    ++failures;
                if (c.get("catquestions", {{"category", ""}, {"offset", "0"}, {"limit", "5"}}).status() != 0)
                    ++failures;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    Answer after = me.get("questionhistory", {{"beforeitem", ""}, {"limit", "50"}});
    auto rows = history(after);
    EXPECT_EQ(rows.size(), had + 30);
    std::set<std::string> ids;
    for (auto* r : rows) ids.insert(r->id());
    EXPECT_EQ(ids.size(), rows.size());
}

// ---- answers kept for an unchanged state -----------------------------------------------------

namespace {
// An answer without its processing time, which differs from one sending to the next.
std::string withoutMillis(std::string body) {
    const size_t from = body.find("<millis>"), to = body.find("</millis>");
    if (from != std::string::npos && to != std::string::npos) body.erase(from, to - from);
    return body;
}

const std::vector<std::pair<std::string, std::string>> kFirstPage = {
    {"category", ""}, {"offset", "0"}, {"limit", "10"}, {"refqid", ""}, {"ignoreLogin", "true"}};
}  // namespace

TEST_F(ServiceTest, ReadOnlyAnswersAreKeptUntilTheStateChanges) {
    Client guest(port);
    Answer first = guest.get("catquestions", kFirstPage);
    ASSERT_EQ(first.status(), 0) << describe(first);
    const uint64_t kept = service->answersFromCache();
    Answer again = guest.get("catquestions", kFirstPage);
    EXPECT_EQ(service->answersFromCache(), kept + 1);
    EXPECT_EQ(withoutMillis(again.body), withoutMillis(first.body));

    // A post changes the state: the next answer is rendered anew and shows it.
    Client me = signedIn();
    ASSERT_EQ(me.post("ask", {{"title", "缓存之后的新问题"}}).status(), 0);
    Answer after = guest.get("catquestions", kFirstPage);
    EXPECT_EQ(service->answersFromCache(), kept + 1);
    EXPECT_NE(after.body.find("缓存之后的新问题"), std::string::npos);
    Answer keptAgain = guest.get("catquestions", kFirstPage);
    EXPECT_EQ(service->answersFromCache(), kept + 2);
    EXPECT_EQ(withoutMillis(keptAgain.body), withoutMillis(after.body));

    // Who asks and which host was asked are part of what is kept: the signed-in user hears of
    // their messages, a guest does not, and addresses name the host asked.
    Answer guestCheck = guest.get("checkupdate");
    Answer myCheck = me.get("checkupdate");
    EXPECT_FALSE(guestCheck.root->child("userInfo"));
    EXPECT_TRUE(myCheck.root->child("userInfo")) << describe(myCheck);
    svctest::RawConnection byName(port);
    ASSERT_TRUE(byName.send("GET /front/frontcover HTTP/1.1\r\nHost: localhost:" + std::to_string(port) + "\r\n\r\n"));
    auto named = byName.read();
    ASSERT_TRUE(named);
    EXPECT_NE(named->body.find("http://localhost:" + std::to_string(port) + "/p/"), std::string::npos);
    Answer byAddress = guest.get("frontcover");
    EXPECT_EQ(byAddress.body.find("http://localhost:"), std::string::npos);
    EXPECT_NE(byAddress.body.find("http://127.0.0.1:" + std::to_string(port) + "/p/"), std::string::npos);
}

TEST_F(ServiceTest, KeptAnswersAreSentLikeEveryOtherAnswer) {
    const std::string target = "/front/catquestions?category=&offset=0&limit=10&refqid=&ignoreLogin=true";
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    svctest::RawConnection c(port);
    // The first is rendered by the handler, the two after it (pipelined) are sent as kept.
    ASSERT_TRUE(c.send(request));
    auto rendered = c.read();
    ASSERT_TRUE(rendered);
    const uint64_t kept = service->answersFromCache();
    ASSERT_TRUE(c.send(request + "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    auto again = c.read(), last = c.read();
    ASSERT_TRUE(again && last);
    EXPECT_EQ(service->answersFromCache(), kept + 2);
    for (const auto* reply : {&*again, &*last}) {
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(withoutMillis(reply->body), withoutMillis(rendered->body));
        EXPECT_EQ(reply->header("content-type"), rendered->header("content-type"));
        EXPECT_EQ(reply->header("x-yovena-status"), "0");
    }
    EXPECT_EQ(again->header("keep-alive"), rendered->header("keep-alive"));
    EXPECT_EQ(last->header("connection"), "close");
    EXPECT_TRUE(c.closedByServer());

    // What the front end cannot tell from a kept answer goes to the handlers: a session cookie
    // (a guest's answer is not the signed-in user's), a compressed answer.
    Client me = signedIn();
    const std::string check = "GET /front/checkupdate HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    svctest::RawConnection raw(port);
    ASSERT_TRUE(raw.send(check + "\r\n" + check + "\r\n"));
    auto guestCheck = raw.read(), guestAgain = raw.read();
    ASSERT_TRUE(guestCheck && guestAgain);
    EXPECT_EQ(guestAgain->body.find("<userInfo>"), std::string::npos);
    ASSERT_TRUE(raw.send(check + "Cookie: y_uid=" + me.uid() + "; y_key=" + me.key() + "\r\n\r\n"));
    auto myCheck = raw.read();
    ASSERT_TRUE(myCheck);
    EXPECT_NE(myCheck->body.find("<userInfo>"), std::string::npos);
    const uint64_t keptBeforeZipped = service->answersFromCache();
    ASSERT_TRUE(raw.send(check + "Accept-Encoding: gzip\r\n\r\n" + check + "Accept-Encoding: gzip\r\n\r\n"));
    auto zipped = raw.read(), zippedAgain = raw.read();
    ASSERT_TRUE(zipped && zippedAgain);
    EXPECT_EQ(zippedAgain->header("content-encoding"), zipped->header("content-encoding"));
    // Both compressed by the handler (their sizes may differ: the answer carries the time).
    EXPECT_EQ(service->answersFromCache(), keptBeforeZipped);
    for (const auto* reply : {&*zipped, &*zippedAgain}) EXPECT_EQ(reply->body.substr(0, 2), "\x1f\x8b");
    // Logged like any answer.
    EXPECT_GE(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains("GET " + target + " 200 result=0 " + std::to_string(last->body.size()) + "B"));
}

TEST(DemoServiceXml, TextIsEscapedAndMadeWellFormed) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a<b & \"c\" 'd' >", "a&lt;b &amp; &quot;c&quot; &apos;d&apos; &gt;"},
        {"中文\n第二行\t", "中文\n第二行\t"},
        {"\x01"
         "bell\x7f",
         fffd + "bell\x7f"},
        {"\xff\xfe", fffd + fffd},
        {"\xC0\x80", fffd + fffd},                 // overlong
        {"\xED\xA0\x80", fffd + fffd + fffd},      // a surrogate
        {"\xEF\xBF\xBF", fffd + fffd + fffd},      // U+FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // outside the basic plane
        {"\xE4\xB8", fffd + fffd},                 // cut short
    };
    for (auto& [in, out] : cases) EXPECT_EQ(demo::Xml::escape(in), out);
    demo::Xml x;
    x.open("r", {{"id", "1\"2"}}).leaf("t", "\xff").leaf("n", static_cast<int64_t>(-3)).leaf("b", true);
    auto root = svctest::parseXML(x.finish());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->id(), "1\"2");
    EXPECT_EQ(root->at("t"), fffd);
    EXPECT_EQ(root->at("n"), "-3");
    EXPECT_EQ(root->at("b"), "true");
}

TEST(DemoServiceLifecycle, ListensOnLoopbackOnlyAndStopsCleanly) {
    DemoService svc(testenv::sandbox() + "/lifecycle");
    EXPECT_EQ(svc.start(0, "0.0.0.0"), -1);
    EXPECT_EQ(svc.start(0, "192.168.1.1"), -1);
    int port = svc.start();
    ASSERT_GT(port, 0);
    EXPECT_EQ(svc.start(), port) << "a second start keeps the running server";
    EXPECT_EQ(svc.baseURL(), "http://127.0.0.1:" + std::to_string(port) + "/front/");
    Client c(port);
    EXPECT_EQ(c.get("categories").status(), 0);
    svc.stop();
    svc.stop();
    EXPECT_EQ(c.get("categories").http, 0) << "nothing listens after stop";
    // Stopping right after starting never hangs.
    for (int i = 0; i < 5; ++i) {
        DemoService quick(testenv::sandbox() + "/quick");
        ASSERT_GT(quick.start(), 0);
        quick.stop();
    }
}

}  // namespace

// The robot's page of results goes by the words of the question as written, Latin letters and
// digits too; its "更多搜索结果" page lists what comes after, never a result the first page shows.
TEST_F(ServiceTest, TheRobotsSearchKeepsLatinWordsAndItsMoreResultsRepeatNone) {
    Client guest(port);
    const std::string server = "http://127.0.0.1:" + std::to_string(port);
    struct Case {
        const char* query;
        const char* title;  // the web card's, as the question wrote it
    } cases[] = {
        {"iPhone 15 怎么截屏？", "iPhone 15怎么截屏"},
        {"北京 2025年天气", "北京2025年天气"},
        {"北京到上海的火车", "北京到上海的火车"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        Answer a = guest.get("say", {{"query", c.query}});
        expectClean(a, "YVQANewContainerObject", "say");
        const Node* web = nullptr;
        for (auto* vr : a.root->all("vr"))
            if (vr->at("vrtype") == "web") web = vr;
        ASSERT_TRUE(web) << describe(a);
        EXPECT_EQ(web->at("title"), c.title);
        auto [code, first] = guest.fetch(web->at("url").substr(server.size()));
        ASSERT_EQ(code, 200);
        EXPECT_NE(first.find(std::string("“") + c.title + "”的搜索结果"), std::string::npos) << first.substr(0, 600);
        auto [moreCode, more] = guest.fetch(web->at("searchUrl").substr(server.size()));
        ASSERT_EQ(moreCode, 200);
        for (size_t at = first.find("<a href=\""); at != std::string::npos; at = first.find("<a href=\"", at + 1)) {
            const std::string link = first.substr(at, first.find('"', at + 9) - at);
            EXPECT_EQ(more.find(link), std::string::npos) << "repeated on the more page: " << link;
        }
    }
}

// Every message of the seeded data tells its user of what another did: a follow-up asked on an
// answer goes to the answer's author and comes from someone else.
TEST(ServiceSeed, NoSeededMessageShowsItsUserActingOnHisOwn) {
    const demo::State s = demo::seedState(1'700'000'000);
    int askedAgain = 0;
    for (const auto& m : s.messages) {
        if (m.type != "asked_again") continue;
        ++askedAgain;
        SCOPED_TRACE(m.id + " to " + m.uid);
        ASSERT_FALSE(m.qids.empty());
        ASSERT_FALSE(m.aids.empty());
        auto answer = s.answers.find(m.aids.front());
        ASSERT_NE(answer, s.answers.end());
        EXPECT_EQ(answer->second.uid, m.uid) << "the answer is the user's own";
        // The last question record is who asked: the question, or a follow-up of the answer.
        std::string asker;
        if (auto q = s.questions.find(m.qids.back()); q != s.questions.end()) asker = q->second.uid;
        for (const auto& f : answer->second.followUps)
            if (f.id == m.qids.back()) asker = f.uid;
        EXPECT_FALSE(asker.empty());
        EXPECT_NE(asker, m.uid) << "the user follows up his own question";
    }
    EXPECT_GT(askedAgain, 0);
}

// An acrostic line holds its head character once, where the form puts it: first in a hidden-head
// poem, one place further on each line in a progressive one.
TEST_F(ServiceTest, EveryAcrosticLineHoldsItsHeadOnceWhereTheFormPutsIt) {
    Client guest(port);
    // UTF-8 characters, one string each.
    auto characters = [](const std::string& text) {
        std::vector<std::string> out;
        for (size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
            out.push_back(text.substr(i, n));
            i += n;
        }
        return out;
    };
    for (const char* form : {"wyct", "qyct", "wydj", "qydj"})
        for (const char* to : {"friend", "lover"})
            for (const char* heads : {"春风", "风送暖香", "春夏秋冬"}) {
                const std::string flag = std::string(form) + "_" + to;
                SCOPED_TRACE(flag + " " + heads);
                Answer a = guest.get("poem", {{"query", heads}, {flag, "true"}, {"count", "6"}});
                ASSERT_TRUE(a.root) << describe(a);
                const auto head = characters(heads);
                const bool progressive = std::string(form).substr(2) == "dj";
                size_t poems = 0;
                for (auto* poem : a.root->all("poem")) {
                    ++poems;
                    const auto lines = poem->all("line");
                    ASSERT_EQ(lines.size(), head.size());
                    for (size_t i = 0; i < lines.size(); ++i) {
                        const std::string line = lines[i]->text;
                        const auto shown = characters(line);
                        const size_t mark = std::find(shown.begin(), shown.end(), "_") - shown.begin();
                        ASSERT_LT(mark + 1, shown.size()) << line;
                        EXPECT_EQ(shown[mark + 1], head[i]) << line;
                        EXPECT_EQ(mark, progressive ? std::min(i, shown.size() - 2) : 0u) << line;
                        EXPECT_EQ(std::count(shown.begin(), shown.end(), head[i]), 1) << line;
                    }
                }
                EXPECT_GT(poems, 0u);
            }
}
