// The riddle row's lines by hit type, the recommended question cell's fields and layout, and the
// poem annotation panel's text and closing.
#include <gtest/gtest.h>

#include <limits>

#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/robot/YVPoemAnnotationView.h"
#include "Yovenaiphone/robot/YVPoemDetailViewController.h"
#include "Yovenaiphone/robot/YVQACardDelegate.h"
#include "Yovenaiphone/robot/YVQARecCell.h"
#include "Yovenaiphone/robot/YVRiddleCellView.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "Yovenaiphone/widgets/YVLinkLabel.h"
#include "Yovenaiphone/widgets/YVSpacingLabel.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/robot/RobotListTestSupport.h"
#include "tests/support/Settle.h"

namespace {

using robottest::ScreenTest;

// The height the label's text needs at the label's present width, with no limit on height. Call it
// after the row's update, which sets the text it measures.
double fitted(UILabel& label) {
    return label.sizeThatFits({label.frame().size.width, std::numeric_limits<double>::max()}).height;
}

// ---------------------------------------------------------------- riddle row

TEST(RiddleRow, LinesByHitType) {
    struct Case {
        std::optional<std::string> hitType;
        double faceTop;
        bool hint, answer, note;
    };
    // The hit type decides which lines may show: a riddle found by its answer keeps the answer
    // hidden, and one found by category shows nothing but the answer. The fuzzy face type has the
    // same layout as by_face.
    const std::vector<Case> cases = {
        {"by_face", 10, true, true, true},
        {"by_answer", 9, true, false, false},
        {"by_category", 9, false, true, false},
        {"by_face_fuzzy", 10, true, true, true},
    };
    auto r = robottest::riddle("一口咬掉牛尾巴");
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.hitType);
        auto row = std::make_shared<YVRiddleCellView>(UITableViewCellStyle::Default, "Cell");
        row->property = c.hitType;
        // update() both lays the row out and returns its height. The end of the loop checks that
        // the returned value and the frame agree.
        const double answered = row->update(r);
        EXPECT_EQ(row->nameLabel->text(), "一口咬掉牛尾巴");
        EXPECT_DOUBLE_EQ(row->nameLabel->frame().origin.y, c.faceTop);
        // The first line's place depends on the face's height alone, not on whether the face
        // starts at 9 or at 10.
        double y = fitted(*row->nameLabel) + 20;
        const std::pair<UILabel*, UILabel*> lines[3] = {{row->riddleFace.get(), row->faceLabel.get()},
                                                        {row->riddleAnswer.get(), row->answerLabel.get()},
                                                        {row->riddleannotation.get(), row->annotationLabel.get()}};
        const bool shown[3] = {c.hint, c.answer, c.note};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].first->isHidden(), !shown[i]);
            EXPECT_EQ(lines[i].second->isHidden(), !shown[i]);
            // A hidden line takes no space, so y stays put and the next visible line moves up.
            // Under by_category the answer therefore starts where the hint would have been.
            if (!shown[i]) continue;
            EXPECT_DOUBLE_EQ(lines[i].first->frame().origin.y, y);
            EXPECT_DOUBLE_EQ(lines[i].second->frame().origin.y, y - 1);
            // The step uses the value label's height, since a long value may wrap. With a face 20
            // high and values 18 high, the lines start at 40, 68 and 96, and the row is 124 high.
            y += lines[i].second->frame().size.height + 10;
        }
        EXPECT_DOUBLE_EQ(answered, y);
        EXPECT_DOUBLE_EQ(row->frame().size.height, y);
    }
}

TEST(RiddleRow, MissingAndEmptyValues) {
    // One row is used for all the records in this test, as in a recycled table cell, so each
    // update must also undo what the one before showed.
    auto row = std::make_shared<YVRiddleCellView>(UITableViewCellStyle::Default, "Cell");
    row->property = std::string("by_face");
    // No hint: the answer line takes the hint line's place; an empty explanation still shows.
    auto r = robottest::riddle("千里相逢");
    // Absent and empty differ here: a missing hint hides its line and gives up the space, while an
    // empty explanation keeps its line and its 10 points.
    r->hint.reset();
    r->annotation = "";
    row->update(r);
    const double first = fitted(*row->nameLabel) + 20;
    EXPECT_TRUE(row->riddleFace->isHidden());
    EXPECT_DOUBLE_EQ(row->riddleAnswer->frame().origin.y, first);
    EXPECT_FALSE(row->riddleannotation->isHidden());
    EXPECT_EQ(row->annotationLabel->text(), "");
    EXPECT_DOUBLE_EQ(row->frame().size.height, first + row->answerLabel->frame().size.height + 10 +
                                                   row->annotationLabel->frame().size.height + 10);
    // Nothing but a face: as high as the face + 20.
    auto bare = std::make_shared<YVRiddleObject>();
    bare->face = "人在云端";
    EXPECT_DOUBLE_EQ(row->update(bare), fitted(*row->nameLabel) + 20);
    EXPECT_TRUE(row->riddleAnswer->isHidden());
    EXPECT_TRUE(row->riddleannotation->isHidden());
    // No face at all: the first line starts at 20.
    auto noFace = robottest::riddle("x");
    // An absent face becomes empty text of no height, which leaves just the 20 points above the
    // first line.
    noFace->face.reset();
    row->update(noFace);
    EXPECT_EQ(row->nameLabel->text(), "");
    EXPECT_DOUBLE_EQ(row->riddleFace->frame().origin.y, 20);
}

TEST(RiddleRow, UnknownHitTypeClearsTheRowAndIsTenHigh) {
    auto row = std::make_shared<YVRiddleCellView>(UITableViewCellStyle::Default, "Cell");
    // The match is exact: no value, another letter case, or a space before or after the name are
    // all unknown types.
    for (std::optional<std::string> t :
         {std::optional<std::string>{}, std::optional<std::string>{"By_face"}, std::optional<std::string>{" by_face"},
          std::optional<std::string>{"by_face "}}) {
        EXPECT_EQ(YVRiddleCellView::getRiddleType(t), YVRiddleCellView::NSNotFound);
        // The row showed a riddle before: nothing of it stays.
        row->property = std::string("by_face");
        // Filled with a valid type first. On a new row the checks below could pass without
        // update() having cleared anything.
        row->update(robottest::riddle("半个月亮"));
        row->property = t;
        // Even with a complete riddle, an unknown type shows none of it. The row keeps a height of
        // 10 instead of collapsing to zero.
        EXPECT_DOUBLE_EQ(row->update(robottest::riddle("人在云端")), 10);
        EXPECT_DOUBLE_EQ(row->frame().size.height, 10);
        EXPECT_EQ(row->nameLabel->text(), "");
        // The braced list needs one element type, so annotationLabel, which is declared with
        // another label class, is cast to UILabel.
        for (UILabel* label :
             {row->riddleFace.get(), row->riddleAnswer.get(), row->riddleannotation.get(), row->faceLabel.get(),
              row->answerLabel.get(), static_cast<UILabel*>(row->annotationLabel.get())})
            EXPECT_TRUE(label->isHidden());
        EXPECT_EQ(row->answerLabel->text(), "");
    }
    EXPECT_EQ(YVRiddleCellView::getRiddleType(std::string("by_face_fuzzy")), 3);
}

// ---------------------------------------------------------------- recommended question cell

class AvatarListener : public NSObject, public YVQACardDelegate {
public:
    // Keeps each reported ID in order, so a test can check how many taps came through as well as
    // whose they were.
    std::vector<std::optional<std::string>> heard;
    void avatarBtnClick(const std::optional<std::string>& userID) override { heard.push_back(userID); }
};

std::shared_ptr<YVQANewQuestion> question(const std::string& title, const std::string& agreements,
                                          bool anonymous = false, const std::string& nickname = "小王") {
    // Builds a question with one answer, whose user always has the ID u88. The photo address is on
    // the loopback host, so no picture is fetched from outside.
    auto q = std::make_shared<YVQANewQuestion>();
    q->title = title;
    auto a = std::make_shared<YVQAAnswer>();
    a->content = "先去断桥，再沿白堤走到孤山，傍晚坐船看三潭印月。";
    a->anonymous = anonymous;
    a->numOfAgreements = agreements;
    a->user = std::make_shared<YVUserObject>();
    a->user->dataID = "u88";
    a->user->nickname = nickname;
    a->user->photo = "http://127.0.0.1:1/p.jpg";
    q->answer = {a};
    return q;
}

class RecCell : public ScreenTest {};

TEST_F(RecCell, FieldsAndLayout) {
    struct Case {
        const char* name;
        std::shared_ptr<YVQANewQuestion> q;
        bool belongToQA;
        int64_t row;
        std::string title;
        bool numberShown;
    };
    auto good = question("西湖怎么玩", "12");
    good->goodAnswer = true;
    // A title may have 17 characters. One of 20 is cut to its first 16 plus the ellipsis, 17 in
    // all, while one of exactly 17 stays whole. The second case also has "0" agreements, which
    // hides both the number and its symbol.
    const std::vector<Case> cases = {
        {"title of 20 clipped", question("一二三四五六七八九十一二三四五六七八九十", "12"), false, 1,
         "一二三四五六七八九十一二三四五六…", true},
        {"title of 17 whole", question("一二三四五六七八九十一二三四五六七", "0"), true, 1,
         "一二三四五六七八九十一二三四五六七", false},
        {"good answer on row 0", good, true, 0, "西湖怎么玩", true},
    };
    // The same cell takes all the cases in turn, so a badge, number or width left over from one
    // would fail the next.
    auto cell = YVQARecCell::loadFromNib();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // belongToQA moves the right edges, so it has to be set before the update that lays the
        // cell out.
        cell->belongToQA = c.belongToQA;
        cell->updateCellWithData(c.q, {0, c.row});
        auto title = cell->titleLabel.lock();
        auto answer = cell->answerLabel.lock();
        auto number = cell->agreeNumLabel.lock();
        auto symbol = cell->agreeImgView.lock();
        auto name = cell->nameLabel.lock();
        auto time = cell->timeLabel.lock();
        auto avatar = cell->avatarBtn.lock();
        EXPECT_EQ(title->text(), c.title);
        // A is the answer's height and B its bottom edge. The lines under the answer hang from B
        // and the cell's height follows A: an answer 40 high gives a cell of 130.
        const double A = answer->frame().size.height;
        const double B = answer->frame().origin.y + A;
        EXPECT_GT(A, 0);
        EXPECT_DOUBLE_EQ(cell->cellHeight(), A + 90);
        EXPECT_DOUBLE_EQ(name->frame().origin.y, B + 10);
        EXPECT_DOUBLE_EQ(avatar->frame().origin.y, B + 10);
        EXPECT_DOUBLE_EQ(time->frame().origin.x, name->frame().origin.x + name->frame().size.width + 10);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // text begins with the separator.
        EXPECT_EQ(time->text().rfind("|  ", 0), 0u);
        EXPECT_EQ(symbol->isHidden(), !c.numberShown);
        EXPECT_EQ(number->text(), c.numberShown ? "12" : "");
        const CGRect n = number->frame();
        // The number is placed by its right edge, which is 310 in the list and 302 in the answer
        // card. A longer number grows to the left, and the symbol stays 20 points before its
        // start.
        EXPECT_DOUBLE_EQ(n.origin.x + n.size.width, 320 - 10 - (c.belongToQA ? 8 : 0));
        // The answer keeps 10 points from the row's right edge: the answer card's rows are 310
        // points wide, the list's 320.
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(answer->frame()), (c.belongToQA ? 310 : 320) - 10);
        EXPECT_DOUBLE_EQ(n.origin.y, B + 14);
        EXPECT_DOUBLE_EQ(symbol->frame().origin.x, n.origin.x - 20);
        // The badge needs both conditions: a record marked as a good answer and row 0.
        EXPECT_EQ(cell->qaRecImgView.lock()->isHidden(), !(c.row == 0 && c.q->goodAnswer));
        // A title clipped to 17 shows whole, as wide as the answer; where the badge shows, the
        // title stops 10 points short of it.
        const CGRect t = title->frame();
        if (cell->qaRecImgView.lock()->isHidden()) {
            EXPECT_DOUBLE_EQ(CGRectGetMaxX(t), CGRectGetMaxX(answer->frame()));
            // Asked with ample room, the label reports the full width of its text. If that fits
            // the frame, the label does not shorten the clipped title a second time.
            EXPECT_LE(title->sizeThatFits({1000, t.size.height}).width, t.size.width);
        } else {
            EXPECT_DOUBLE_EQ(CGRectGetMaxX(t), cell->qaRecImgView.lock()->frame().origin.x - 10);
        }
    }
    // The good-answer record on another row hides the badge again.
    cell->updateCellWithData(good, {0, 2});
    EXPECT_TRUE(cell->qaRecImgView.lock()->isHidden());
}

TEST_F(RecCell, LongNicknameIsCutTo82) {
    auto cell = YVQARecCell::loadFromNib();
    cell->updateCellWithData(question("问题", "3", false, "一个非常非常长的昵称"), {0, 1});
    auto name = cell->nameLabel.lock();
    // The ten characters are cut to six and an ellipsis. The label is then exactly 82 wide, so the
    // time starts 92 points after the name's left edge.
    EXPECT_EQ(name->text(), "一个非常非常…");
    EXPECT_DOUBLE_EQ(name->frame().size.width, YVQARecCell::kNameMaxWidth);
    EXPECT_DOUBLE_EQ(cell->timeLabel.lock()->frame().origin.x, name->frame().origin.x + 82 + 10);
}

TEST_F(RecCell, AvatarAndNameTapsTellTheUserUnlessAnonymous) {
    auto listener = std::make_shared<AvatarListener>();
    auto cell = YVQARecCell::loadFromNib();
    cell->delegate = listener;
    // The simulated taps need the cell in a window to reach its avatar and name.
    window->addSubview(cell);
    cell->updateCellWithData(question("问题", "1"), {0, 0});
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell->avatarBtn.lock()));
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell->nameLabel.lock()));
    testenv::settle(1);
    // One entry for each tap: the avatar and the name both report the answering user's ID.
    EXPECT_EQ(listener->heard, (std::vector<std::optional<std::string>>{"u88", "u88"}));

    cell->updateCellWithData(question("问题", "1", true), {0, 0});
    EXPECT_EQ(cell->nameLabel.lock()->text(), "匿名用户");
    // An anonymous name takes the time label's colour, so it looks like plain text and not like
    // something to tap.
    EXPECT_EQ(cell->nameLabel.lock()->textColor(), cell->timeLabel.lock()->textColor());
    // The tap's own result is not checked. What matters is that the listener still has the two
    // entries from before.
    yv::UITouchSimulation::tapView(*cell->avatarBtn.lock());
    testenv::settle(1);
    EXPECT_EQ(listener->heard.size(), 2u);

    // A record without answers keeps nothing of the one before.
    auto empty = std::make_shared<YVQANewQuestion>();
    empty->title = "没有回答";
    // The cell last showed an anonymous answer, so the name, the agreements and the stored answer
    // all have to be cleared here.
    cell->updateCellWithData(empty, {0, 0});
    EXPECT_FALSE(cell->answer);
    // It says it waits for an answer, with no bare avatar.
    EXPECT_EQ(cell->answerLabel.lock()->text(), YVQARecCell::kNoAnswerText);
    EXPECT_TRUE(cell->avatarBtn.lock()->isHidden());
    EXPECT_EQ(cell->nameLabel.lock()->text(), "");
    EXPECT_TRUE(cell->agreeImgView.lock()->isHidden());
    // With no answer to measure, the cell must still be high enough for the waiting text.
    EXPECT_LE(CGRectGetMaxY(cell->answerLabel.lock()->frame()), cell->cellHeight());
    // An answer again: the avatar comes back.
    cell->updateCellWithData(question("问题", "1"), {0, 0});
    EXPECT_FALSE(cell->avatarBtn.lock()->isHidden());
}

// ---------------------------------------------------------------- poem annotation panel

TEST(PoemAnnotation, Text) {
    struct Case {
        std::optional<std::string> in;
        std::string out;
    };
    // Each sentence is indented by seven spaces, and both half-width and full-width spaces inside
    // the text are dropped. The break goes between sentences only, so unlike the poem's text
    // nothing follows the last 。. Absent and empty input both give the bare indent.
    const std::vector<Case> cases = {
        {"疑 ：好像。举　头：抬头。", "       疑：好像。\r\n       举头：抬头。"},
        {"没有句号", "       没有句号"},
        {"", "       "},
        {std::nullopt, "       "},
    };
    for (const auto& c : cases) EXPECT_EQ(YVPoemAnnotationView::annotationText(c.in), c.out) << c.in.value_or("none");
}

class PoemAnnotationPanel : public ScreenTest {};

TEST_F(PoemAnnotationPanel, LayoutAndCloseRule) {
    std::string lots;
    // Thirty sentences make the text taller than the 362 points of the scroll area, so the content
    // size check below covers text that really scrolls.
    for (int i = 0; i < 30; ++i) lots += "举头：抬头，望着天上的明月。";
    const CGRect frame = CGRectMake(0, 64, 320, 504);
    // Heights within the panel. The header starts at 100, and a tap at 100 still closes while 101
    // does not; 0 is the top edge.
    for (double y : {100.0, 101.0, 0.0}) {
        SCOPED_TRACE(y);
        // Each pass gets its own host, removed at the end. The panel that stays open at 101 would
        // otherwise lie under the next pass's tap.
        auto host = std::make_shared<UIView>(window->bounds());
        window->addSubview(host);
        auto panel = YVPoemAnnotationView::createWithFrameWithAnnotaion(frame, lots);
        host->addSubview(panel);
        // The header follows the 100 points that close on a tap, and the scroll area takes what is
        // left: 100 + 42 = 142, and 504 - 142 = 362 high.
        EXPECT_EQ(panel->topHeaderView->frame(), CGRectMake(0, 100, 320, 42));
        EXPECT_EQ(panel->scrollView->frame(), CGRectMake(0, 142, 320, 504 - 142));
        EXPECT_DOUBLE_EQ(panel->scrollView->contentInset().top, 18);
        EXPECT_DOUBLE_EQ(panel->scrollView->contentSize().height, panel->contentLabel->frame().size.height + 20);
        EXPECT_GT(panel->scrollView->contentSize().height, panel->scrollView->frame().size.height);
        // The tap is given in window coordinates, so the panel's top is added: a height of 100 in
        // the panel is 164 on the screen.
        yv::UITouchSimulation::tap({160, frame.origin.y + y});
        // A closing panel leaves its parent only once the slide is over. After 0.25 seconds it is
        // still attached, and after 0.55 it is gone.
        testenv::settle(0.25);
        const bool closes = y <= 100;
        EXPECT_EQ(panel->superview() != nullptr, true);  // still sliding (or staying)
        testenv::settle(0.3);
        EXPECT_EQ(panel->superview() == nullptr, closes);
        host->removeFromSuperview();
    }
}

TEST_F(PoemAnnotationPanel, CloseButton) {
    auto panel = YVPoemAnnotationView::createWithFrameWithAnnotaion(CGRectMake(0, 64, 320, 504), std::string("注。"));
    window->addSubview(panel);
    // The close button is the header's second subview, so adding a view before it changes this
    // index. It ends at 282 + 28 = 310, 10 points from the right edge, with 7 points above and
    // below in the 42 high header.
    UIView* close = panel->topHeaderView->subviews()[1].get();
    EXPECT_EQ(close->frame(), CGRectMake(320 - 38, 7, 28, 28));
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*close));
    testenv::settle(0.5);
    EXPECT_FALSE(panel->superview());
    // The local pointer keeps the panel alive after it leaves the window, so its last frame can
    // still be read. The slide ends at 504, the panel's own height.
    EXPECT_DOUBLE_EQ(panel->frame().origin.y, 504);
}

TEST_F(PoemAnnotationPanel, DetailPageSlidesOnePanelInAtATime) {
    auto detail = std::make_shared<YVPoemDetailViewController>();
    auto v = robottest::verse("静夜思");
    v->annotation = "疑：好像。";
    detail->setVerse(v);
    push(detail);
    // Counts the panels directly under the page's view, including any that annotationView no
    // longer points to.
    auto panels = [&] {
        size_t n = 0;
        for (auto& sub : detail->view()->subviews())
            n += std::dynamic_pointer_cast<YVPoemAnnotationView>(sub) != nullptr;
        return n;
    };
    // Calls the handler directly instead of tapping, because an open panel covers the button and
    // the last call below could not be made by touch.
    detail->annotationBtnClick();
    auto panel = detail->annotationView.lock();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->contentLabel->text(), "       疑：好像。");
    testenv::settle(0.25);
    detail->annotationBtnClick();  // still sliding in: ignored
    EXPECT_EQ(panels(), 1u);
    testenv::settle(0.25);
    EXPECT_EQ(panel->frame(), CGRectMake(0, 64, 320, 568 - 64));
    detail->annotationBtnClick();
    // The handler refuses a second panel only while one is sliding in. Once that one has settled,
    // another call adds a new panel over it; on the screen the covered button prevents this.
    EXPECT_EQ(panels(), 2u);
}

}  // namespace
