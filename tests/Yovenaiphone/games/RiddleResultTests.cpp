// The riddle quiz's result: the beat percentage and its level, what the entry counts as
// answered and as wrong, the comments, the share link checked by the demo service's score page,
// the wrong-answer panel and its rows, and the way back to the start menu.
#include <gtest/gtest.h>

#include <set>

#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/games/YVRiddleGameFinishViewController.h"
#include "Yovenaiphone/games/YVRiddleGameMenuViewController.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVQANavigationManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/HTTPRequestOperationManager.h"
#include "platform/uikit/UITouchSimulation.h"
#include "service/src/DemoService.h"
#include "tests/Yovenaiphone/games/RiddleQuizSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

using namespace riddletest;

namespace {
// Opens the result screen directly on hand-made riddles, without playing a quiz, and checks what
// it derives from them. played() sets the judgement flags on a batch, and open() hands the batch
// to a new controller together with the raw counts a quiz would pass. The tests then read the
// corrected counts, labels, share link and wrong-answer panel from `screen`, which holds the
// controller opened last. Some tests continue past the screen, into a running demo service or the
// robot's page.
class RiddleResult : public QuizFixture {
protected:
    void TearDown() override {
        // The random source is set through a static call and not on one screen, so a fixed draw
        // left in place would carry over to later tests. It is cleared before the base class takes
        // the fixture down.
        YVRiddleGameFinishViewController::setRandomSourceForTesting(nullptr);
        QuizFixture::TearDown();
    }
    // Riddles 1..n; `wrong` are judged wrong, `unjudged` shown but never judged.
    static std::vector<std::shared_ptr<YVRiddleData>> played(int n, std::set<int> wrong, std::set<int> unjudged = {}) {
        auto riddles = batch(n);
        for (int i = 1; i <= n; ++i) {
            riddles[i - 1]->finished = !unjudged.count(i);
            // A riddle that was not judged cannot be correct, so `unjudged` wins if a number is in
            // both sets. With played(10, {2, 5}, {8}), riddle 8 has both flags false, while 2 and
            // 5 are finished but not correct.
            riddles[i - 1]->answerCorrect = riddles[i - 1]->finished && !wrong.count(i);
        }
        return riddles;
    }
    std::shared_ptr<YVRiddleGameFinishViewController> open(const std::vector<std::shared_ptr<YVRiddleData>>& riddles,
                                                           int correct, int finish, bool tips = false) {
        // Going back to the root first keeps the stack at menu, placeholder, result, however often
        // a test calls open() in a loop.
        nav->popToRootViewControllerAnimated(false);
        nav->pushViewController(std::make_shared<UIViewController>(), false);  // the quiz's place
        screen = std::make_shared<YVRiddleGameFinishViewController>(riddles, correct, finish, tips);
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        yv::RunLoop::main().runUntilIdle();
        return screen;
    }
    std::shared_ptr<YVRiddleGameFinishViewController> screen;
};

// Turns the asynchronous request into a plain call by running until either callback has set
// `done`. A failed request returns an empty body. Both callbacks write to locals by reference, so
// the wait must not end before one of them has run.
std::string fetch(const std::string& url) {
    std::string body;
    bool done = false;
    HTTPRequestOperationManager::manager()->GET(
        url, {},
        [&](const std::shared_ptr<HTTPRequestOperation>&, std::vector<uint8_t>& bytes) {
            body.assign(bytes.begin(), bytes.end());
            done = true;
        },
        [&](const std::shared_ptr<HTTPRequestOperation>&, const NSError&) { done = true; });
    testenv::settle(0, [&] { return done; });
    return body;
}
}  // namespace

TEST(RiddleBeatPercentage, GrowsWithTheRiddlesAnsweredAndIsCappedByTheRate) {
    // Six out of six give 72% and five out of six give 60%, which is 72 × 5/6. Twelve out of ten
    // give the same 81% as ten out of ten, so a surplus of right answers adds nothing, and nothing
    // finished gives 0% without a division by zero. Of the rows here, 78% is still a low score and
    // 81% a high one.
    struct Case {
        int correct, finished;
        const char* shown;
        bool high;
    } cases[] = {
        {10, 10, "81%", true}, {5, 5, "67%", false},   {30, 30, "100%", true}, {0, 7, "0%", false},
        {12, 10, "81%", true}, {6, 6, "72%", false},   {5, 6, "60%", false},   {29, 29, "99%", true},
        {3, 0, "0%", false},   {20, 25, "78%", false}, {26, 26, "98%", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.correct) + "/" + std::to_string(c.finished));
        YVRiddleGameFinishViewController screen({}, 0, 0, false);
        // Set after construction because the constructor's finish count is limited to the riddles
        // given, and this screen is given none.
        screen.correctCount = c.correct;
        screen.finishCount = c.finished;
        EXPECT_EQ(screen.getBeatOffPercentage(), c.shown);
        EXPECT_EQ(screen.isHighScore(), c.high);
    }
}

TEST_F(RiddleResult, TheRiddleOnScreenAtTheEndCountsOnlyWhenItWasJudged) {
    // In the first case eight riddles were shown and the eighth was not judged, so 7 count, while
    // 8 is still listed beside 2 and 5; riddles 9 and 10 were not shown and are not listed. Two
    // cases keep an unjudged last riddle in the count: a single riddle shown stays 1, and three
    // right out of three stays 3. A finish count of 9 with two riddles is cut to 2.
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<YVRiddleData>> riddles;
        int correct, finish;
        int counted;
        std::vector<int> wrong;  // riddle numbers listed
    } cases[] = {
        {"the eighth unjudged", played(10, {2, 5}, {8}), 5, 8, 7, {2, 5, 8}},
        {"one riddle shown", played(3, {}, {1}), 0, 1, 1, {1}},
        {"all shown were right", played(4, {}, {3}), 3, 3, 3, {3}},
        {"the last judged", played(5, {1}), 4, 5, 5, {1}},
        {"more than were given", played(2, {2}), 1, 9, 2, {2}},
        {"nothing shown", played(2, {}), 0, 0, 0, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.riddles, c.correct, c.finish);
        EXPECT_EQ(screen->finishCount, c.counted);
        std::vector<int> listed;
        // The faces read "谜面8", so cutting off the prefix by its length in bytes leaves the
        // riddle's number.
        for (const auto& r : screen->errorDataDarray)
            listed.push_back(std::stoi(r->face->substr(std::string("谜面").size())));
        EXPECT_EQ(listed, c.wrong);
        EXPECT_EQ(screen->answeredLabel->text(), "(3分钟内答了" + std::to_string(c.counted) + "题)");
    }
}

TEST_F(RiddleResult, TheCommentComesFromTheListOfTheScoreAndTheTips) {
    for (bool tips : {false, true}) {
        // Ten right out of ten give 81%, a high score, and two out of ten a low one. Combined with
        // the tips flag, the pairs reach all four comment lists.
        for (auto [correct, high] : {std::pair{10, true}, std::pair{2, false}}) {
            const auto& list = YVRiddleGameFinishViewController::commentsFor(tips, high);
            for (uint32_t draw = 0; draw < list.size(); ++draw) {
                // The source returns the index under test, so each entry of the list is drawn once
                // and must be the one shown.
                YVRiddleGameFinishViewController::setRandomSourceForTesting([draw] { return draw; });
                open(played(10, {}), correct, 10, tips);
                EXPECT_EQ(screen->comment, list[draw]);
                EXPECT_EQ(screen->commentLabel->text(), list[draw]);
            }
        }
    }
    EXPECT_EQ(YVRiddleGameFinishViewController::commentsFor(false, true)[0], "一个锦囊都没用，你好任性哦~");
    EXPECT_EQ(YVRiddleGameFinishViewController::commentsFor(true, false).size(), 2U);
    EXPECT_EQ(YVRiddleGameFinishViewController::commentsFor(false, false).size(), 3U);
}

TEST_F(RiddleResult, TheShareLinkIsCheckedByTheServicesScorePage) {
    // What matters is whether the two sides agree, not which constant they use: the second case
    // changes it on both sides and the score is still accepted, the third changes only the
    // service's side. Without a uid the accepted page names the player "一位玩家".
    struct Case {
        const char* name;
        std::string appKey, serviceKey;
        std::optional<std::string> uid;
        bool genuine;
        const char* player;
    } cases[] = {
        {"the shared constant", "YvRiddleScore016", "YvRiddleScore016", "yv70010", true, nullptr},
        {"another shared constant", "Zq81Kd02Lm73Np64", "Zq81Kd02Lm73Np64", std::nullopt, true, "一位玩家"},
        {"constants that differ", "YvRiddleScore016", "Zq81Kd02Lm73Np64", std::nullopt, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DemoServiceOptions options;
        // The directory is named after the service's key, so the second and third cases use the
        // same one in turn, the first service being stopped before the next starts.
        options.dataDir = testenv::sandbox() + "/demo-service-" + c.serviceKey;
        options.riddleScoreKey = c.serviceKey;
        DemoService service(options);
        const int port = service.start();
        ASSERT_GT(port, 0);
        // The link is built on this address, so it has to point at the service just started before
        // the link is requested.
        yv::AppConfig::shared().apiServer = "http://127.0.0.1:" + std::to_string(port);
        yv::AppConfig::shared().riddleScoreKey = c.appKey;
        YVLoginManager::sharedLoginManager()->encodedUid = c.uid;

        open(played(8, {1, 2}, {8}), 5, 8);
        const std::string link = screen->shareLink();
        // rfind with position 0 tests for a prefix. The prefix ends after "5/7/": five right, and
        // seven of the eight shown, as the eighth was not judged. What follows is left to the
        // service to check.
        EXPECT_EQ(link.rfind("http://127.0.0.1:" + std::to_string(port) + "/front/view/riddlescore?&content=5/7/", 0),
                  0U)
            << link;
        EXPECT_EQ(link.find("&user=") != std::string::npos, c.uid.has_value());
        const std::string page = fetch(link);
        // The score line must be on the page exactly when the constants agree.
        EXPECT_EQ(page.find("答对了<b>5</b>题（共7题）") != std::string::npos, c.genuine) << page;
        if (c.player) {
            EXPECT_NE(page.find(c.player), std::string::npos);
        }
        service.stop();
    }
}

TEST_F(RiddleResult, ShareLinkValuesAreEscapedAndTheShareSheetTellsTheScore) {
    // The value holds the characters that structure a query. Left as they are, "a&b=c d" would end
    // the user value at "a" and start a second parameter b; escaped, it stays one value.
    YVLoginManager::sharedLoginManager()->encodedUid = "a&b=c d";
    open(played(10, {}), 10, 10);
    EXPECT_NE(screen->shareLink().find("&user=a%26b%3Dc%20d"), std::string::npos);
    screen->share();
    std::shared_ptr<YVShareViewController> sheet;
    // The sheet is added as a child controller and not pushed on the stack, so it is looked up
    // among the children.
    for (const auto& child : screen->childViewControllers())
        if (auto s = std::dynamic_pointer_cast<YVShareViewController>(child)) sheet = s;
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->shareMode, 5);
    EXPECT_EQ(sheet->titleStr, "悠维 –灯谜会");
    // The text repeats the screen's own figures: ten out of ten answered, which is 81%.
    EXPECT_EQ(sheet->descriptionStr, "我在悠维猜灯谜答对10题，战胜81%的人类，不服来战！");
    EXPECT_EQ(sheet->weixinFCTitle, sheet->descriptionStr);
    EXPECT_EQ(sheet->shareUrl, screen->shareLink());
}

TEST_F(RiddleResult, TheWrongAnswersSpringUpAndEachAsksTheRobot) {
    auto riddles = played(3, {1, 3});
    // Twenty-one characters, long enough for the question sent to the robot to be shortened to the
    // first 18 and an ellipsis.
    riddles[0]->face = "一二三四五六七八九十一二三四五六七八九十一";
    open(riddles, 1, 3);
    // Riddles 1 and 3 are wrong, but the table reports no rows until the panel is opened; then it
    // reports 2.
    EXPECT_EQ(screen->tableViewNumberOfRowsInSection(nullptr, 0), 0);
    // The second round shows that the panel can be opened again after closing, which has cleared
    // both the table and the dimming layer.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        screen->checkErrorQuestion();
        ASSERT_NE(screen->tableView, nullptr);
        EXPECT_EQ(screen->tableViewBG->frame().origin.y, 80);
        EXPECT_EQ(screen->blackBG->alpha(), 0.44);
        EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 2);
        yv::RunLoop::main().fastForwardBy(1);
        // The dimming layer takes the taps meant for the back arrow above the panel.
        auto top = screen->view()->hitTest(CGPointMake(20, 40), nullptr);
        EXPECT_EQ(top.get(), screen->blackBG.get());
        screen->closeTableView();
        EXPECT_EQ(screen->tableView, nullptr);
        EXPECT_EQ(screen->blackBG, nullptr);
    }
    screen->checkErrorQuestion();
    yv::RunLoop::main().fastForwardBy(1);
    // Row 0 is riddle 1, the one with the long face, so the question checked below is the
    // shortened one.
    auto cell = std::dynamic_pointer_cast<YVRiddleGameSearchTableViewCell>(
        screen->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->tiplabel->text(), "搜答案");
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell->rightBtn));
    auto robot = std::dynamic_pointer_cast<YVNewQAViewController>(nav->topViewController());
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->question(), "猜谜语 一二三四五六七八九十一二三四五六七八…");
    EXPECT_EQ(YVQANavigationManager::shareManager()->navigationPopToIndex(), 1);
}

TEST_F(RiddleResult, BackAndPlayAgainReturnToTheStartMenu) {
    // The back arrow goes through the navigation bar's pop hook and "再次挑战" through the button with
    // tag 1. Both must skip the placeholder directly under the result; an ordinary pop would stop
    // there.
    for (const char* way : {"back", "再次挑战"}) {
        SCOPED_TRACE(way);
        open(played(3, {}), 3, 3);
        if (std::string(way) == "back")
            screen->navigationBarShouldPopItem(nullptr, nullptr);
        else
            screen->buttonClicked(std::dynamic_pointer_cast<UIButton>(screen->panel->viewWithTag(1)).get());
        yv::RunLoop::main().fastForwardBy(1);
        EXPECT_EQ(nav->topViewController(), menu);
    }
    // Without a start menu on the stack nothing happens.
    auto lone = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
    auto result = std::make_shared<YVRiddleGameFinishViewController>(played(1, {}), 1, 1, false);
    lone->pushViewController(result, false);
    // The root here is a plain controller, so the search for a start menu finds none and the
    // result stays on top.
    result->popToRiddleGameViewController();
    EXPECT_EQ(lone->topViewController(), result);
}

TEST_F(RiddleResult, TheScoreBlockOnBothScreens) {
    struct Case {
        double screenHeight;  // points at scale 2: 1136 or 960 pixels
        double captionY, buttonY, panelY;
    } cases[] = {{568, 160, 397, 80}, {480, 166, 382, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenHeight);
        // Set before open(), because the new screen takes its layout from the profile's height.
        yv::DeviceProfile::current().screenHeight = c.screenHeight;
        open(played(10, {}), 10, 10);
        EXPECT_EQ(screen->panel->frame().origin.y, c.panelY);
        EXPECT_EQ(screen->correctLabel->center(), CGPointMake(80, c.captionY + 30));
        EXPECT_EQ(screen->beatLabel->text(), "81%");
        // The button with tag 2 is centred two steps of 86 to the right of x 74, at 246, on both
        // screens; only its height differs.
        EXPECT_EQ(screen->panel->viewWithTag(2)->center(), CGPointMake(74 + 86 * 2, c.buttonY));
        std::string count;
        // The caption is attributed text made of runs, so they are joined before comparing with
        // "10条".
        for (const auto& run : screen->correctLabel->attributedText()) count += run.text;
        EXPECT_EQ(count, "10条");
        EXPECT_EQ(screen->nameLabel->attributedText().front().text, "我");
    }
}
