// The riddle game's entry menu and the quiz's start menu (the category wheel, the first batch
// and its failures, the layout on both screens), and the riddle cell in its two lists.
#include <gtest/gtest.h>

#include "Yovenaiphone/games/YVRiddleGameMenuViewController.h"
#include "Yovenaiphone/games/YVRiddleGamePlayViewController.h"
#include "Yovenaiphone/games/YVRiddleGameSearchTableViewCell.h"
#include "Yovenaiphone/games/YVRiddleGameSearchViewController.h"
#include "Yovenaiphone/games/YVRiddleGameViewController.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/games/RiddleQuizSupport.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"

using namespace riddletest;

namespace {
// The fixture makes the menu the root of nav in the key window, so every case here starts on the
// quiz's start menu with the test server answering its requests.
class RiddleMenus : public QuizFixture {
protected:
    // The cover belongs to a shared manager, so this tells only that some cover is up, not which
    // screen raised it.
    bool riddleCover() { return YVLoadingCoverManager::defaultManager()->loadingView != nullptr; }
    // The menu dropping its provider marks the end of the first request, whether it brought
    // riddles or failed, so the caller still has to check the outcome.
    bool waitForStart() {
        return testenv::settle(0, [&] { return !menu->provider; });
    }
    // Null when the top screen is not a quiz, so assert on the result before using it.
    std::shared_ptr<YVRiddleGamePlayViewController> pushedQuiz() {
        return std::dynamic_pointer_cast<YVRiddleGamePlayViewController>(nav->topViewController());
    }
};

// Keeps the reported pointers themselves, so a case can check that the very same riddle came back
// and not just an equal one.
struct CellRecorder : YVRiddleGameSearchTableViewCellDelegate {
    std::vector<std::shared_ptr<YVRiddleData>> reported;
    void YVRiddleGameSearchTableViewCellRightButtonSelected(const std::shared_ptr<YVRiddleData>& r) override {
        reported.push_back(r);
    }
};
}  // namespace

TEST_F(RiddleMenus, TheWheelSetsTheCategoryOnlyWhenConfirmed) {
    // Opened once ahead of the steps so that the overlay can be remembered and compared after all
    // the reopenings.
    menu->showPickView();
    auto overlay = menu->pickerBgView;
    ASSERT_NE(menu->pickerView, nullptr);
    EXPECT_EQ(menu->pickerView->numberOfRowsInComponent(0), 20);
    EXPECT_EQ(menu->pickerView->frame().size.height, 216);  // the platform's height, not H - 205
    // The steps share one menu and build on each other. Row 5 is turned to and cancelled, so the
    // title stays 数学, but the wheel itself stays on row 5. The next step confirms without turning
    // and gets 植物, that row's title.
    struct Step {
        int turnTo;  // -1: leave the wheel
        bool confirm;
        const char* title;
    } steps[] = {
        {3, true, "数学"},       {5, false, "数学"}, {-1, true, "植物"},  // reopened on the row left last time
        {0, true, "随机猜谜语"}, {19, true, "食品"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.title);
        menu->showPickView();
        EXPECT_FALSE(menu->pickerBgView->isHidden());
        if (s.turnTo >= 0) menu->pickerView->selectRowInComponentAnimated(s.turnTo, 0, false);
        if (s.confirm)
            menu->pickerViewConfirm();
        else
            menu->pickerViewCancel();
        EXPECT_TRUE(menu->pickerBgView->isHidden());
        EXPECT_EQ(menu->pickButton->currentTitle(), s.title);
    }
    EXPECT_EQ(menu->pickerBgView, overlay);  // built once
}

TEST_F(RiddleMenus, StartingAsksForTheFirstBatchAndOpensTheQuiz) {
    // Row 0 is the random entry and sends an empty query, while any other row sends its category's
    // name.
    struct Case {
        int row;
        const char* query;
    } cases[] = {{0, ""}, {7, "地名"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // The previous case left its quiz on the stack, and start() belongs to the menu below it.
        // Clearing the log makes at(0) further down this case's own request.
        nav->popToRootViewControllerAnimated(false);
        server.clearRequests();
        menu->showPickView();
        menu->pickerView->selectRowInComponentAnimated(c.row, 0, false);
        menu->pickerViewConfirm();
        menu->start();
        // Checked before anything is awaited: start() itself must put the cover up.
        EXPECT_TRUE(riddleCover());
        ASSERT_TRUE(waitForStart());
        yv::RunLoop::main().fastForwardBy(1);
        auto quiz = pushedQuiz();
        ASSERT_NE(quiz, nullptr);
        EXPECT_EQ(quiz->riddleType, c.query);
        // The test server ignores the limit and sends serverBatch riddles, so the size received
        // and the limit asked for are two separate checks.
        EXPECT_EQ(quiz->dataArray.size(), 30U);
        const auto request = server.requestsTo("/front/riddle").at(0);
        EXPECT_EQ(request.queryValue("query"), c.query);
        EXPECT_EQ(request.queryValue("difficulty"), "1");
        EXPECT_EQ(request.queryValue("limit"), "30");
        EXPECT_FALSE(riddleCover());
    }
}

TEST_F(RiddleMenus, AFirstBatchWithoutRiddlesShowsAToastAndStays) {
    // "refused" carries 30 riddles with status 105, so the status alone must turn them away.
    // "failed" is answered with HTTP 500 and an empty body, whatever its other two values say.
    struct Case {
        const char* name;
        int status, riddles;
        bool fails;
    } cases[] = {{"empty", 0, 0, false}, {"refused", 105, 30, false}, {"failed", 0, 30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's handler reads these fields when a request arrives, so they have to be set
        // before start().
        serverStatus = c.status;
        serverBatch = c.riddles;
        serverFails = c.fails;
        menu->start();
        ASSERT_TRUE(waitForStart());
        yv::RunLoop::main().fastForwardBy(0.5);
        EXPECT_EQ(toast(), "加载失败");  // never the server's message
        EXPECT_EQ(nav->topViewController(), menu);
        EXPECT_FALSE(riddleCover());
        // Lets this toast go, so that the next case cannot pass on the text left by this one.
        yv::RunLoop::main().fastForwardBy(5);
    }
}

// The first half leaves while the menu's own request is under way, the second with no request of
// the menu's pending and a cover that something else put up.
TEST_F(RiddleMenus, LeavingTheMenuTakesItsCoverButNotTheQuizs) {
    menu->start();
    EXPECT_TRUE(riddleCover());
    nav->pushViewController(std::make_shared<UIViewController>(), false);
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_FALSE(riddleCover());
    // The first batch's answer takes down whatever cover shows, so let it arrive before the
    // second half puts up a cover of its own.
    ASSERT_TRUE(waitForStart());

    nav->popToRootViewControllerAnimated(false);
    // Raised through the manager directly, as another screen would do it, so the menu has no claim
    // on it when it is left.
    YVLoadingCoverManager::defaultManager()->showLoadingWithContent("加载中...");
    nav->pushViewController(std::make_shared<UIViewController>(), false);
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_TRUE(riddleCover());
}

// The positions are not one layout shifted by a constant. From the search button's top to the play
// button's is 71 points on the tall screen (381 to 452) but 73 on the short one (351 to 424), so
// each value is given separately.
TEST_F(RiddleMenus, LayoutOnBothScreens) {
    struct Case {
        double screenHeight;
        double startTop, pickCentreY, searchTop, playTop;
    } cases[] = {{568, 464, 405, 381, 381 + 44 + 27}, {480, 414, 436 - 44 - 20, 351, 424}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenHeight);
        // Must be set before the controllers are made and their views loaded, since the positions
        // are worked out from it. That is also why each case makes new controllers.
        yv::DeviceProfile::current().screenHeight = c.screenHeight;
        auto start = std::make_shared<YVRiddleGameMenuViewController>();
        // Called for its effect: the first access loads the view and with it the buttons measured
        // below.
        start->view();
        EXPECT_EQ(start->startButton->frame().origin.y, c.startTop);
        EXPECT_EQ(start->pickButton->center().y, c.pickCentreY);
        EXPECT_EQ(start->underline->frame().origin.y, CGRectGetMaxY(start->pickButton->frame()) - 3);
        auto entry = std::make_shared<YVRiddleGameViewController>();
        entry->view();
        EXPECT_EQ(entry->searchButton->frame().origin.y, c.searchTop);
        EXPECT_EQ(entry->playButton->frame().origin.y, c.playTop);
    }
}

// The entry menu is pushed on top of the fixture's menu, which is why closing it at the end lands
// on that menu.
TEST_F(RiddleMenus, TheEntryMenuLeadsToTheSearchAndTheQuiz) {
    auto entry = std::make_shared<YVRiddleGameViewController>();
    nav->pushViewController(entry, false);
    window->layoutIfNeeded();
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*entry->playButton));
    yv::RunLoop::main().fastForwardBy(1);
    // Compared by type, because the play button opens a start menu of its own, above the entry
    // menu.
    EXPECT_NE(std::dynamic_pointer_cast<YVRiddleGameMenuViewController>(nav->topViewController()), nullptr);
    // Each screen opened has to be popped again, or the next tap would not find the entry menu's
    // buttons in front.
    nav->popToViewController(entry, false);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*entry->searchButton));
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_NE(std::dynamic_pointer_cast<YVRiddleGameSearchViewController>(nav->topViewController()), nullptr);
    nav->popToViewController(entry, false);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*entry->closeButton));
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(nav->topViewController(), menu);
}

TEST(RiddleCell, BothListsLayTheRiddleOutAndSizeTheirRows) {
    auto r = riddle("一人一张口，口下长只手，一人一张口，口下长只手，一人一张口，口下长只手", "拿", "", "打一字");
    const auto face16 = YVRiddleGameSearchTableViewCell::measure(r->face, 16, 7);
    const auto face18 = YVRiddleGameSearchTableViewCell::measure(r->face, 18, 7);
    const auto hint = YVRiddleGameSearchTableViewCell::measure(r->hint, 15, 7);
    // Guards the test's own data: with a face of a single line the height checks below would say
    // nothing about wrapped text.
    ASSERT_GT(face16.height, hint.height * 1.5);  // the face wraps
    // The search row is sized from the measure taken with 9, whereas the hint in that same list is
    // placed from the one taken with 7. Changing one does not change the other.
    EXPECT_DOUBLE_EQ(YVRiddleGameSearchTableViewCell::calculateCellHeightWithData(*r),
                     YVRiddleGameSearchTableViewCell::measure(r->face, 16, 9).height + hint.height + 28);
    EXPECT_GT(YVRiddleGameSearchTableViewCell::measure(r->face, 16, 9).height, face16.height);
    EXPECT_DOUBLE_EQ(YVRiddleGameSearchTableViewCell::calculateCellHeightForGameResultWithData(*r),
                     face18.height + hint.height + 33);
    EXPECT_EQ(YVRiddleGameSearchTableViewCell::measure(std::nullopt, 15, 7), CGSizeMake(0, 0));

    auto cell = std::make_shared<YVRiddleGameSearchTableViewCell>(UITableViewCellStyle::Default, "identifier");
    cell->setFrame(CGRectMake(0, 0, 320, 44));
    // Taken before any riddle is set, to show that filling the cell leaves the tag's size alone.
    const CGSize tag = cell->tipView->bounds().size;
    // Both cases use the same cell and their order matters. The result list leaves the line as it
    // was created, 13 points in on both sides (320 - 26 = 294 wide), and the search list then
    // stretches it to 0 and 320. The other way round, the result case would find the stretched
    // line.
    struct Case {
        bool result;
        double faceTop, hintTop, lineX, lineWidth;
        const char* word;
    } cases[] = {
        {true, 16, face18.height + 25, 13, 320 - 26, "搜答案"},  // the line keeps its insets of creation
        {false, 13, face16.height + 15, 0, 320, "转发"},         // the line runs across the cell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        if (c.result)
            cell->setDataForGameResult(r);
        else
            cell->setSearchData(r);
        EXPECT_EQ(cell->faceLabel->frame().origin, CGPointMake(13, c.faceTop));
        EXPECT_EQ(cell->hintLabel->frame().origin.y, c.hintTop);
        EXPECT_EQ(cell->tipView->bounds().size, tag);
        // The tag's right edge stays 14 points from the cell's, and its middle follows the hint's,
        // so a longer face pushes both down together.
        EXPECT_EQ(cell->tipView->center(),
                  CGPointMake(320 - 14 - tag.width / 2, CGRectGetMidY(cell->hintLabel->frame())));
        EXPECT_EQ(cell->tiplabel->text(), c.word);
        EXPECT_EQ(cell->lineView->frame().origin.x, c.lineX);
        EXPECT_EQ(cell->lineView->frame().size.width, c.lineWidth);
        EXPECT_EQ(cell->lineView->frame().origin.y, cell->tipView->center().y + tag.height / 2 + 14);
        EXPECT_FLOAT_EQ(cell->height, static_cast<float>(cell->lineView->frame().origin.y + 2));
        // The tap area is the right 100 points of the 320 wide cell over its full height, far
        // larger than the visible tag.
        EXPECT_EQ(cell->rightBtn->frame(), CGRectMake(220, 0, 100, cell->height));
    }
}

TEST(RiddleCell, TheTapAreaReportsItsRiddleOnlyToADelegate) {
    auto window = testenv::keyWindow();
    auto cell = std::make_shared<YVRiddleGameSearchTableViewCell>(UITableViewCellStyle::Default, "identifier");
    cell->setFrame(CGRectMake(0, 0, 320, 120));
    window->addSubview(cell);
    auto r = riddle("千里相逢", "重", "", "打一字");
    cell->setDataForGameResult(r);
    auto recorder = std::make_shared<CellRecorder>();
    cell->setRiddleCelldelegate(recorder);
    // At x = 20 this misses the area, which begins at 220. The single report counted below shows
    // that it was not passed on.
    yv::UITouchSimulation::tap(CGPointMake(20, 20));  // left of the tap area
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell->rightBtn));
    ASSERT_EQ(recorder->reported.size(), 1U);
    EXPECT_EQ(recorder->reported[0], r);
    recorder.reset();  // the delegate is gone: a tap does nothing
    // The button still takes the touch, so the tap succeeds. What is tested is that the cell copes
    // with a delegate that has been destroyed.
    EXPECT_TRUE(yv::UITouchSimulation::tapView(*cell->rightBtn));
}
