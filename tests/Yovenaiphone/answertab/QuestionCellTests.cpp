// The answer tab's question cell: its layout for each state of a question, kept as view-tree
// dumps, the height it gives itself, the place text, the reward badge names, the asker's name
// and the asker tap.
#include "Yovenaiphone/answertab/YVDadaQuesetionContentCell.h"
#include "Yovenaiphone/answertab/YVNewDadaViewController.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVImageArrayView.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "tests/Yovenaiphone/answertab/AnswertabTestSupport.h"
#include "tests/support/DumpGolden.h"

using namespace answertabtest;

namespace {

// Puts the question cell through its states outside of a table. A Parts value picks what a
// question carries, question() makes the model object from it, and cellFor() loads a cell from the
// interface file and fills it, after which its height, texts and hidden views can be read. Two
// static functions of the cell, for the place text and the badge name, are tested without a cell.
// The last test holds the list's height estimate against heights measured on such cells.
struct Parts {
    bool pictures = false, place = false, anonymous = false;
    std::optional<std::string> score = std::nullopt;
};

// An anonymous question keeps its user here, so the cell has to hide the name because of the flag,
// not because the user is absent.
std::shared_ptr<YVNearlyQuestionObject> question(Parts p) {
    auto q = std::make_shared<YVNearlyQuestionObject>();
    q->dataID = "q1";
    q->title = "周末带孩子去哪里玩比较好？最好是室内的地方，下雨天也能去";
    q->numOfAnswers = "3";
    // Three hours back from now gives the relative text "3小时前" that the time label is checked for.
    q->time = NSDateByAddingTimeInterval(NSDateNow(), -3 * 3600);
    q->anonymous = p.anonymous;
    q->user = std::make_shared<YVUserCenterUserObject>();
    q->user->dataID = "2002";
    // The spaces are there to be dropped: the name label is expected to show "小悠同学".
    q->user->nickname = "小 悠 同学";
    if (p.pictures) q->image = {"http://127.0.0.1:9/p/a.jpg", "http://127.0.0.1:9/p/b.jpg"};
    if (p.place) {
        q->location = std::make_shared<YVLocationObject>();
        q->location->name = "北京市 海淀区 中关村大街";
    }
    q->score = p.score;
    return q;
}

std::shared_ptr<YVDadaQuesetionContentCell> cellFor(const std::shared_ptr<YVNearlyQuestionObject>& q) {
    auto cell = YVDadaQuesetionContentCell::loadFromInterfaceFile("answerListCell");
    cell->initData(q);
    return cell;
}

class QuestionCell : public AnswertabTest {};

}  // namespace

TEST_F(QuestionCell, LayoutOfEachQuestionState) {
    struct Case {
        const char* dump;
        Parts parts;
        // Each part shown adds a gap of 10 and its own height: 40 for pictures, 14 for a place, 14
        // for a reward badge. A score of 30 has no badge and adds the gap alone. With everything
        // shown that is 50 + 24 + 24 = 98.
        double extra;  // height beyond the title's bottom + 15
    } cases[] = {
        {"cell-title-only", {}, 0},
        {"cell-pictures", {.pictures = true}, 10 + 40},
        {"cell-place", {.place = true}, 10 + 14},
        {"cell-reward-50", {.score = "50"}, 10 + 14},
        {"cell-reward-without-badge", {.score = "30"}, 10},
        {"cell-everything-anonymous",
         {.pictures = true, .place = true, .anonymous = true, .score = "100"},
         10 + 40 + 10 + 14 + 10 + 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump);
        auto cell = cellFor(question(c.parts));
        const CGRect title = cell->questionTitle->frame();
        EXPECT_EQ(title.origin.y, 45);
        EXPECT_EQ(cell->frame().size.height, title.origin.y + title.size.height + c.extra + 15);
        EXPECT_EQ(cell->imageArrayView->isHidden(), !c.parts.pictures);
        EXPECT_EQ(cell->positionView->isHidden(), !c.parts.place);
        EXPECT_EQ(cell->rewardViewNew->isHidden(), !c.parts.score);
        EXPECT_EQ(testenv::compareWithDump(cell->recursiveDescription(), "Yovenaiphone/answertab", c.dump), "");
    }
}

TEST_F(QuestionCell, TextsOfTheAskerTimeAndPlace) {
    auto cell = cellFor(question({.place = true}));
    EXPECT_EQ(cell->userNameLabel->text(), "小悠同学");
    EXPECT_EQ(cell->timeLabel->text(), "回答3 | 3小时前");
    EXPECT_EQ(cell->positionLabel->text(), "北京市 海淀区");
    EXPECT_EQ(cell->userIDStr, "2002");

    auto anonymous = cellFor(question({.anonymous = true}));
    EXPECT_EQ(anonymous->userNameLabel->text(), "匿名用户");
    EXPECT_EQ(anonymous->newUserAvatar->image(), UIImage::imageNamed("anonymousAvatar.png"));

    // A name keeps its first two space-separated words, then at most 16 characters before the
    // dots. The space counts: ten characters, the space and five more make 16. The count is of
    // characters, not of UTF-8 bytes.
    struct Place {
        std::string name, shown;
    } places[] = {
        {"北京市 海淀区 中关村", "北京市 海淀区"},
        {"中关村", "中关村"},
        {"一二三四五六七八九十一二三四五六七八九十", "一二三四五六七八九十一二三四五六..."},
        {"一二三四五六七八九十 一二三四五六七八九十", "一二三四五六七八九十 一二三四五..."},
        {"", ""},
    };
    for (const auto& p : places) EXPECT_EQ(YVDadaQuesetionContentCell::placeText(p.name), p.shown) << p.name;
}

// Scores are matched exactly: 30 takes neither the badge of 20 nor that of 50, and the zero,
// negative and large scores give no name.
TEST_F(QuestionCell, RewardBadgeNames) {
    struct Case {
        int64_t score;
        std::optional<std::string> name;
    } cases[] = {{0, std::nullopt},     {5, "score5.png"},  {10, "score10.png"},
                 {20, "score20.png"},   {30, std::nullopt}, {50, "score50.png"},
                 {100, "score100.png"}, {-5, std::nullopt}, {1000, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(YVDadaQuesetionContentCell::offerScoreImageName(c.score), c.name) << c.score;
}

TEST_F(QuestionCell, TapOnTheAskerOpensTheUserUnlessAnonymous) {
    std::vector<std::string> opened;
    auto observer = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter().addObserver(observer, "gotoGuestStatue", [&](const NSNotification& n) {
        // A notification without a text object is recorded as "?", so a wrong payload fails the
        // final comparison instead of being read through a null pointer.
        const std::string* id = yv::TextObject::textOf(n.object.get());
        opened.push_back(id ? *id : "?");
    });
    auto cell = cellFor(question({}));
    EXPECT_EQ(cell->nameButton->frame(), cell->userNameLabel->frame());
    cell->nameButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // This tap must add nothing, so the one comparison below covers both taps.
    cellFor(question({.anonymous = true}))->nameButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(opened, (std::vector<std::string>{"2002"}));
}

TEST_F(QuestionCell, ListEstimateAgreesWithTheCellsOwnHeight) {
    // The recommended list does not build cells for its heights; its estimate must match what
    // the cell lays out for the parts whose heights the interface file fixes.
    for (Parts parts :
         {Parts{}, Parts{.pictures = true}, Parts{.place = true}, Parts{.pictures = true, .place = true}}) {
        auto q = question(parts);
        // One point of difference is allowed, as the estimate is computed without a cell.
        EXPECT_NEAR(YVNewDadaViewController::estimatedHeight(*q), cellFor(q)->frame().size.height, 1);
    }
}
