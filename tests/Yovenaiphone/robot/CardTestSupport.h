/*
 * Lets a card be tested without the real answer page by putting a recorder in the page's place. A
 * test makes a card through the fixture, which sets the recorder as its delegate and adds it to a
 * host view; the card's callbacks then land in counters and lists that the test compares. Reports
 * take another path: they go to the test server and are read back from there. The base set-up must
 * run before a card is made, and a derived fixture may swap the recorder afterwards, as long as it
 * does so before making cards.
 */
#pragma once
// The answer cards away from the answer page: a page stand-in that records what the cards tell
// it, cards made and shown in a host view of the test window, and records made up for them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQACardView.h"
#include "tests/Yovenaiphone/robot/RobotListTestSupport.h"

namespace cardtest {

// Records every call; answers `ridText` to rid.
struct FakePage : YVQACardDelegate {
    // Empty unless a test sets it, so reports then carry an empty rid.
    std::string ridText;
    std::string rid() const override { return ridText; }
    // Kept out of `calls`, so a test can compare `calls` exactly however often a card asks for
    // layout.
    int layouts = 0;
    std::vector<bool> webLayouts;
    // Names in the order they arrived, some with their argument appended. A missing id is written
    // "-", which keeps it apart from an empty one.
    std::vector<std::string> calls;
    size_t riddlesHandedOver = 0;
    std::vector<std::string> urls;
    // Holds the very record the card passed, so a test can compare it by identity as well as by
    // content.
    std::shared_ptr<YVQANewQuestion> clicked;
    std::optional<std::string> avatar;

    void updateViewLayout() override { ++layouts; }
    void updateViewLayoutByWebViewLoadedFlag(bool loaded) override { webLayouts.push_back(loaded); }
    void riddleSeeMore(const std::vector<std::shared_ptr<YVRiddleObject>>& riddles) override {
        riddlesHandedOver = riddles.size();
        calls.push_back("riddleSeeMore");
    }
    void baikeSeeMore(const std::optional<std::string>& lid) override {
        calls.push_back("baikeSeeMore " + lid.value_or("-"));
    }
    void baikeSeeParagraph(const std::optional<std::string>& target) override {
        calls.push_back("baikeSeeParagraph " + target.value_or("-"));
    }
    void webViewClick(const std::string& url) override { urls.push_back(url); }
    void webViewSeeMore(const std::optional<std::string>& url) override {
        calls.push_back("webViewSeeMore " + url.value_or("-"));
    }
    void recommendSeeMore() override { calls.push_back("recommendSeeMore"); }
    void cellClick(const std::shared_ptr<YVQANewQuestion>& q) override {
        clicked = q;
        calls.push_back("cellClick");
    }
    // Tells only whether a sender came along, not which button it was.
    void ask(UIButton* sender) override { calls.push_back(sender ? "ask button" : "ask"); }
    void emptyMoreSeeMore() override { calls.push_back("emptyMoreSeeMore"); }
    void titleClick() override { calls.push_back("titleClick"); }
    void googdAnswerSeeMore(const std::shared_ptr<YVQANewQuestion>&) override { calls.push_back("googdAnswerSeeMore"); }
    void avatarBtnClick(const std::optional<std::string>& userID) override {
        avatar = userID;
        calls.push_back("avatarBtnClick");
    }
};

class CardTest : public robottest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        page = std::make_shared<FakePage>();
        host = std::make_shared<UIView>(CGRectMake(0, 0, 320, 2000));
        window->addSubview(host);
    }
    // Made as the answer page makes a card: x 5, width 310, its delegate the page, shown.
    template <class Card, class... Args>
    std::shared_ptr<Card> make(double height, Args&&... args) {
        // The delegate is set before the card joins the host, so callbacks made from then on reach
        // the recorder.
        auto card = YVQACardView::create<Card>(CGRectMake(5, 10, 310, height), std::forward<Args>(args)...);
        card->setDelegate(page);
        host->addSubview(card);
        return card;
    }
    // The query pairs of the reports the server received, in order.
    std::vector<std::vector<std::pair<std::string, std::string>>> sentReports(size_t atLeast) {
        // `atLeast` is what to wait for, not a limit: the result holds whatever reports have
        // arrived, so callers check its size.
        waitForRequests("report", atLeast);
        std::vector<std::vector<std::pair<std::string, std::string>>> out;
        for (auto& r : server.requestsTo(front("report"))) {
            std::vector<std::pair<std::string, std::string>> pairs;
            // Pairs keep the order of the query, which lets tests compare whole reports or pick a
            // pair by position.
            for (auto& [k, v] : r.query) pairs.emplace_back(k, v);
            out.push_back(pairs);
        }
        return out;
    }
    std::shared_ptr<FakePage> page;
    std::shared_ptr<UIView> host;
};

inline std::shared_ptr<YVRiddleObject> riddle(int i) {
    auto r = std::make_shared<YVRiddleObject>();
    r->face = "谜面" + std::to_string(i);
    r->answer = "谜底" + std::to_string(i);
    r->hint = "打一字";
    return r;
}

// An empty id leaves `dataID` unset rather than storing an empty string. The question always gets
// one answer, with three agreements.
inline std::shared_ptr<YVQANewQuestion> question(const std::string& id, const std::string& title, bool good = false) {
    auto q = std::make_shared<YVQANewQuestion>();
    if (!id.empty()) q->dataID = id;
    q->title = title;
    q->goodAnswer = good;
    auto a = std::make_shared<YVQAAnswer>();
    a->content = "这是" + title + "的回答。";
    a->numOfAgreements = "3";
    q->answer.push_back(a);
    return q;
}

}  // namespace cardtest
