// View-tree dumps of the answer robot's screens and rows, kept under tests/robot/dumps/
// (rewritten with YV_UPDATE_GOLDENS=1): the three longer lists with a row open, the riddle row,
// the recommended question cell, the annotation panel and the answer page with a travel answer.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/robot/YVChengyuViewController.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/robot/YVPoemAnnotationView.h"
#include "Yovenaiphone/robot/YVQAPoemViewController.h"
#include "Yovenaiphone/robot/YVQARecCell.h"
#include "Yovenaiphone/robot/YVRiddleViewController.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "Yovenaiphone/services/YVQANavigationManager.h"
#include "platform/foundation/NSDate.h"
#include "tests/Yovenaiphone/robot/RobotListTestSupport.h"
#include "tests/support/DumpGolden.h"
#include "tests/support/Settle.h"

namespace {

using robottest::ScreenTest;

class RobotDumps : public ScreenTest {
protected:
    // Returns an empty string when the tree matches the stored dump. Callers compare with "" so
    // that a failure prints the returned text.
    std::string check(UIView& view, const std::string& name) {
        return testenv::compareWithDump(view.recursiveDescription(), "Yovenaiphone/robot", name);
    }
};

TEST_F(RobotDumps, Lists) {
    auto riddles = std::make_shared<YVRiddleViewController>();
    auto r2 = robottest::riddle("千里相逢");
    // One riddle has no hint, so the dump also covers a row where the answer line moves up into
    // the hint's place.
    r2->hint.reset();
    riddles->setDataSource({robottest::riddle("一口咬掉牛尾巴"), r2});
    // Under by_face a riddle row can show hint, answer and explanation together, so this tag puts
    // the most lines into the dump.
    riddles->setPropertyTag(std::string("by_face"));

    auto idioms = std::make_shared<YVChengyuViewController>();
    auto i2 = robottest::idiom("一鸣惊人");
    i2->source = "《史记·滑稽列传》";
    idioms->setDataSource({robottest::idiom("一心一意"), i2, robottest::idiom("一举两得")});

    auto poems = std::make_shared<YVQAPoemViewController>();
    auto verses = std::vector<std::shared_ptr<YVVerseObject>>{robottest::verse("静夜思"), robottest::verse("春晓")};
    // The vector holds shared pointers, so this changes the record that both setters below
    // receive. Only the first poem, the one opened later, has an annotation.
    verses[0]->annotation = "疑：好像。";
    poems->setDataSource(verses);
    poems->setOrginalArray(verses);

    const std::pair<std::shared_ptr<YVRobotPagedListViewController>, const char*> screens[] = {
        {riddles, "riddle-list"}, {idioms, "idiom-list-second-open"}, {poems, "poem-list-first-open"}};
    for (const auto& [screen, name] : screens) {
        SCOPED_TRACE(name);
        push(screen);
        testenv::settle(0.5);
        // The index is {section, row}, so this opens the second idiom, the one with a source. Rows
        // are opened after the push and the settle, and the layout pass below brings the frames up
        // to date before the dump.
        if (screen == idioms) idioms->cellHeaderViewClick({0, 1});
        if (screen == poems) poems->cellHeaderViewClick({0, 0});
        window->layoutIfNeeded();
        EXPECT_EQ(check(*screen->view(), name), "");
        // Going back to the root lets the next screen be pushed onto the same stack as this one
        // was, not on top of it.
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(RobotDumps, RecommendedCell) {
    auto q = std::make_shared<YVQANewQuestion>();
    q->title = "杭州西湖一日游怎么安排比较好？";
    q->goodAnswer = true;
    auto a = std::make_shared<YVQAAnswer>();
    a->content = "早上先去断桥看日出，再沿白堤走到孤山，中午在楼外楼吃饭，下午坐船去三潭印月，傍晚到雷峰塔看夕照。";
    a->numOfAgreements = "12";
    // Three hours before the run loop's own time, not the wall clock's. The fixture drives that
    // clock by hand, so the age of the answer is the same on each run.
    a->time = NSDateByAddingTimeInterval(NSDateFromSeconds(yv::RunLoop::main().now()), -3 * 3600);
    a->user = std::make_shared<YVUserObject>();
    a->user->nickname = "西湖边的小王";
    a->user->dataID = "u1";
    q->answer = {a};
    auto cell = YVQARecCell::loadFromNib();
    // Set before the update, because the update's layout depends on it: the answer ends at 300 in
    // the answer card's 310 wide rows and at 310 in the list. Row 0 with a good answer also brings
    // the badge into the dump.
    cell->belongToQA = true;
    cell->updateCellWithData(q, {0, 0});
    EXPECT_EQ(check(*cell, "recommended-cell"), "");
}

TEST_F(RobotDumps, AnnotationPanel) {
    // The panel is dumped as created, without a window or a slide. Two sentences make the text
    // break once.
    auto panel = YVPoemAnnotationView::createWithFrameWithAnnotaion(CGRectMake(0, 64, 320, 504),
                                                                    std::string("疑：好像。举头：抬头。"));
    EXPECT_EQ(check(*panel, "annotation-panel"), "");
}

TEST_F(RobotDumps, AnswerPageWithTravel) {
    // Both managers outlive a single test, so state left by an earlier one could change this page.
    YVQANavigationManager::resetForTesting();
    YVLocationManager::sharedManager()->resetForTesting();
    // The reply is registered before the page is pushed, so it is ready whenever the page sends
    // its request.
    server.on(front("say"),
              testenv::TestServer::Reply::text(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status><millis>3</millis>"
                  "<debug>rid42</debug></result><vr><vrsubtype>中间交互</vrsubtype><root><cmd_id>50110</cmd_id>"
                  "<trip_from>北京</trip_from><trip_to>上海</trip_to></root></vr></yovena>"));
    auto page = std::make_shared<YVNewQAViewController>();
    page->setQString("北京到上海怎么走");
    push(page);
    testenv::settle(8, [&] { return page->answered(); });
    testenv::settle(1);
    // Stops before the dump if no answer came. Otherwise a run that rewrites the dumps would store
    // an unanswered page as the expected one.
    ASSERT_TRUE(page->answered());
    EXPECT_EQ(check(*page->view(), "answer-page-travel"), "");
    YVLocationManager::sharedManager()->resetForTesting();
}

}  // namespace
