// The rows of "我的提问" and "我的回答": the state each record shows (first matching state wins),
// the counts, icons and the passive edit button, the heights from the class operations, the
// signs row's order and positions, the top row's fixed gaps to the time, and reused rows.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/usercenter/YVUserAnswerCell.h"
#include "Yovenaiphone/usercenter/YVUserQuestionCell.h"
#include "platform/foundation/NSDate.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {

// Builds a question with its score, pictures and place unset; cases that need them, or another
// age, set them on the returned object before handing it to the cell.
std::shared_ptr<YVUserQuestionObject> askedQuestion(bool solved, std::optional<std::string> auditId,
                                                    int64_t answers = 4) {
    auto q = std::make_shared<YVUserQuestionObject>();
    q->dataID = "q1";
    q->hid = "11";
    q->title = "周末去哪里爬山比较好？";
    q->solved = solved;
    q->auditId = std::move(auditId);
    q->numOfAnswers = answers;
    // The time is taken relative to now, so the row's relative time text does not depend on the
    // day the test runs.
    q->time = NSDateByAddingTimeInterval(NSDateNow(), -120);
    return q;
}

// Adoption, audit id, agreements and time all go on the user's own answer. The question's own time
// stays unset, so a case that drops myanswer has to set that one itself.
std::shared_ptr<YVUserAnswerObject> answeredQuestion(bool adopted, std::optional<std::string> auditId,
                                                     int64_t agreements) {
    auto r = std::make_shared<YVUserAnswerObject>();
    r->dataID = "q2";
    r->title = "北京哪家烤鸭最好吃？";
    r->myanswer = std::make_shared<YVMyAnswerObject>();
    r->myanswer->dataID = "a2";
    r->myanswer->selected = adopted;
    r->myanswer->auditId = std::move(auditId);
    r->myanswer->numOfAgreements = agreements;
    r->myanswer->time = NSDateByAddingTimeInterval(NSDateNow(), -30);
    return r;
}

// A null picture means the view must hold no image. Otherwise the image must be there as well as
// equal: without the first check, a picture name that loads nothing would match an empty view.
bool shows(const UIImageView& view, const char* picture) {
    return picture ? view.image() && view.image() == UIImage::imageNamed(picture) : !view.image();
}

// The cell is made without a table, so its frame is set by hand. The right-edge expectations
// depend on the width of 320, and 77 is the height of a question without a signs row.
std::shared_ptr<YVUserQuestionCell> questionRow() {
    auto cell = std::make_shared<YVUserQuestionCell>(UITableViewCellStyle::Default, "UserQuestionCell");
    cell->setFrame(CGRectMake(0, 0, 320, 77));
    return cell;
}

// Same size as the question row, so that edges measured in both kinds of row share one scale.
std::shared_ptr<YVUserAnswerCell> answerRow() {
    auto cell = std::make_shared<YVUserAnswerCell>(UITableViewCellStyle::Default, "UserQuestionCell");
    cell->setFrame(CGRectMake(0, 0, 320, 77));
    return cell;
}

double centreY(const UIView& v) { return CGRectGetMidY(v.frame()); }

}  // namespace

// A solved question stays solved even with an audit id. Only an unsolved one with a non-empty
// audit id counts as failed, and an empty id is treated like a missing one.
TEST(MyQuestionsCell, TheStateFollowsSolvedThenTheAudit) {
    struct Case {
        const char* what;
        bool solved;
        std::optional<std::string> auditId;
        const char* status;
        const char* icon;
        // The text beside the time: the number of answers, or the word for editing once the audit
        // has failed.
        const char* count;
        const char* countIcon;  // null: none
        bool editButton;
    } cases[] = {
        {"solved", true, std::nullopt, "已解决", "iconSolved.png", "回答 4", nullptr, false},
        {"solved with an audit id", true, "9001", "已解决", "iconSolved.png", "回答 4", nullptr, false},
        {"unsolved", false, std::nullopt, "未解决", "iconUnsolved.png", "回答 4", nullptr, false},
        {"empty audit id", false, "", "未解决", "iconUnsolved.png", "回答 4", nullptr, false},
        {"failed", false, "9001", "未通过审核", "messageTypeImage3.png", "修改", "iconBarModify.png", true},
    };
    auto cell = questionRow();
    // One row refilled for every case: a reused row keeps nothing of the record before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cell->updateData(askedQuestion(c.solved, c.auditId));
        EXPECT_EQ(cell->statusLabel->text(), c.status);
        EXPECT_TRUE(shows(*cell->statusImageView, c.icon));
        EXPECT_EQ(cell->numberTypeLabel->text(), c.count);
        EXPECT_TRUE(shows(*cell->numberTypeSign, c.countIcon));
        EXPECT_EQ(cell->auditBtn->isHidden(), !c.editButton);
        // Checked for hidden and visible buttons alike: the button takes no touches itself, so a
        // tap on it is left to the row, whose selection opens the editing screen.
        EXPECT_FALSE(cell->auditBtn->isUserInteractionEnabled());
        // The count is written in numberTypeLabel, not here. This label gets two spaces when the
        // edit button shows, so the comparison has to be exact about blanks.
        EXPECT_EQ(cell->answersNumLabel->text(), c.editButton ? "  " : "");
        EXPECT_EQ(cell->contentLabel->text(), "周末去哪里爬山比较好？");
    }
}

// Adoption is looked at before the audit id, as solved is for questions. Unlike the question row,
// this one also hides its count when there is nothing to count.
TEST(MyAnswersCell, TheStateFollowsAdoptionThenTheAudit) {
    struct Case {
        const char* what;
        bool adopted;
        std::optional<std::string> auditId;
        int64_t agreements;
        const char* status;
        const char* icon;
        const char* count;
        const char* countIcon;
        // False for an adopted answer with 0 agreements, but true for a failed one with 0, because
        // there the label carries the edit word instead of a number.
        bool countShown;
        bool editButton;
    } cases[] = {
        {"adopted, no agreements", true, std::nullopt, 0, "被采纳", "messageTypeImage1.png", "0", "iconLike.png", false,
         false},
        {"adopted, 3 agreements", true, std::nullopt, 3, "被采纳", "messageTypeImage1.png", "3", "iconLike.png", true,
         false},
        {"adopted with an audit id", true, "9002", 1, "被采纳", "messageTypeImage1.png", "1", "iconLike.png", true,
         false},
        {"answered", false, "", 2, "已回答", "messageTypeImage2.png", "2", "iconLike.png", true, false},
        {"failed, no agreements", false, "9002", 0, "未通过审核", "messageTypeImage3.png", "修改", "iconBarModify.png",
         true, true},
    };
    auto cell = answerRow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cell->updateData(answeredQuestion(c.adopted, c.auditId, c.agreements));
        EXPECT_EQ(cell->statusLabel->text(), c.status);
        EXPECT_TRUE(shows(*cell->statusImageView, c.icon));
        // The text is compared even when the label is hidden: with 0 agreements the cell still
        // writes "0" and only hides it.
        EXPECT_EQ(cell->likesNumLabel->text(), c.count);
        EXPECT_TRUE(shows(*cell->numberTypeSign, c.countIcon));
        // Label, icon and separator must hide together, or a lone separator would be left standing
        // before the time.
        EXPECT_EQ(cell->likesNumLabel->isHidden(), !c.countShown);
        EXPECT_EQ(cell->numberTypeSign->isHidden(), !c.countShown);
        EXPECT_EQ(cell->sepImgView->isHidden(), !c.countShown);
        EXPECT_EQ(cell->auditBtn->isHidden(), !c.editButton);
    }
    // A record without its own answer: the question's title and time, nothing about an answer.
    auto bare = answeredQuestion(false, std::nullopt, 5);
    // The row still holds the failed case at this point, with its status, icon and edit button, so
    // the checks below also prove that a refill without an own answer clears them. The 5
    // agreements go away with the answer.
    bare->myanswer = nullptr;
    // With no own answer the time comes from the question: 7200 seconds back reads as two hours
    // ago.
    bare->time = NSDateByAddingTimeInterval(NSDateNow(), -7200);
    cell->updateData(bare);
    EXPECT_EQ(cell->statusLabel->text(), "");
    EXPECT_FALSE(cell->statusImageView->image());
    EXPECT_TRUE(cell->likesNumLabel->isHidden());
    EXPECT_TRUE(cell->auditBtn->isHidden());
    EXPECT_EQ(cell->timeLabel->text(), "2小时前");
    EXPECT_EQ(cell->contentLabel->text(), "北京哪家烤鸭最好吃？");
}

// A row grows from 77 to 103 when it has a sign to show, and one sign is enough. A score counts
// only if it has a badge: "20" gives 103, while "7" and "abc" stay at 77.
TEST(MyQuestionsCell, HeightsAndBadgesComeFromTheClassOperations) {
    struct Case {
        const char* score;
        bool image;
        bool location;
        double height;
    } cases[] = {
        {"0", false, false, 77},  {"7", false, false, 77}, {"20", false, false, 103}, {"100", false, false, 103},
        {"5", false, false, 103}, {"", true, false, 103},  {"", false, true, 103},    {"abc", false, false, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.score) + (c.image ? " image" : "") + (c.location ? " location" : ""));
        auto q = askedQuestion(false, std::nullopt);
        q->score = c.score;
        if (c.image) q->image = {"p1"};
        if (c.location) q->location = std::make_shared<YVLocationObject>();
        EXPECT_EQ(YVUserQuestionCell::heightWithQuestion(q.get()), c.height);
        auto r = answeredQuestion(false, std::nullopt, 0);
        // Questions keep the score as text and answers as a number. atoi turns "" and "abc" into
        // 0, so both record types can run through the same cases.
        r->score = std::atoi(c.score);
        if (c.image) r->image = {"p1"};
        if (c.location) r->location = std::make_shared<YVLocationObject>();
        EXPECT_EQ(YVUserAnswerCell::heightWithQuestion(r.get()), c.height);
    }
    // A null record must be accepted and gives a fixed height of its own, not the plain 77.
    EXPECT_EQ(YVUserQuestionCell::heightWithQuestion(nullptr), 206);
    EXPECT_EQ(YVUserAnswerCell::heightWithQuestion(nullptr), 206);
    EXPECT_EQ(YVUserQuestionCell::offerScoreImageName(50).value_or(""), "score50.png");
    // Only certain amounts have a badge: neither 0 nor 30 yields a name, so the result has to be
    // tested before use.
    EXPECT_FALSE(YVUserQuestionCell::offerScoreImageName(0));
    EXPECT_FALSE(YVUserQuestionCell::offerScoreImageName(30));
}

TEST(MyQuestionsCell, TheSignsStandSideBySideFromTheLeft) {
    // Widths are read from the pictures themselves, so the expected positions follow the artwork
    // if it changes size.
    const double pictureWidth = UIImage::imageNamed("iconImage.png")->size().width;
    const double badgeWidth = UIImage::imageNamed("score20.png")->size().width;
    struct Case {
        const char* what;
        const char* score;
        bool image;
        bool location;
        // Each visible sign starts 6 points after the one before, the first at 58.5, and a hidden
        // sign leaves no gap. With a picture sign 12 points wide and no badge, the place sign
        // would start at 58.5 + 12 + 6 = 76.5.
        double badgeX, pictureX, locationX;  // -1: hidden
    } cases[] = {
        {"nothing", "0", false, false, -1, -1, -1},
        {"reward only", "20", false, false, 58.5, -1, -1},
        {"pictures and place", "0", true, true, -1, 58.5, 58.5 + pictureWidth + 6},
        {"all three", "20", true, true, 58.5, 58.5 + badgeWidth + 6, 58.5 + badgeWidth + 6 + pictureWidth + 6},
    };
    // The same cell serves all cases in order: the score of "0" comes right after "reward only",
    // so the badge must be hidden again.
    auto cell = questionRow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto q = askedQuestion(false, std::nullopt);
        q->score = c.score;
        if (c.image) q->image = {"p1"};
        if (c.location) q->location = std::make_shared<YVLocationObject>();
        // The frames are read straight after this call, so updateData has to leave the signs in
        // their final places.
        cell->updateData(q);
        const std::pair<const UIImageView*, double> signs[] = {{cell->offerScoreSign.get(), c.badgeX},
                                                               {cell->hasImageSign.get(), c.pictureX},
                                                               {cell->hasLocationSign.get(), c.locationX}};
        for (const auto& [view, x] : signs) {
            // The x of a hidden sign is not compared, as nothing on screen depends on it.
            EXPECT_EQ(view->isHidden(), x < 0);
            if (x >= 0) {
                EXPECT_DOUBLE_EQ(view->frame().origin.x, x);
            }
        }
        if (c.image && c.location) {
            // In the question row the picture sign sits one point lower than the place sign, whose
            // top is 8 points under the title. The answer row below has no such shift.
            EXPECT_DOUBLE_EQ(centreY(*cell->hasImageSign), centreY(*cell->hasLocationSign) + 1);
            EXPECT_DOUBLE_EQ(cell->hasLocationSign->frame().origin.y, CGRectGetMaxY(cell->contentLabel->frame()) + 8);
        }
        // The first character picks out the cases with a score of "20", where the badge must also
        // be the right picture.
        if (*c.score == '2') {
            EXPECT_TRUE(shows(*cell->offerScoreSign, "score20.png"));
        }
    }
    // The answer row starts at 57, 10 points under the title, the picture on the place's centre line.
    auto row = answerRow();
    auto r = answeredQuestion(false, std::nullopt, 1);
    r->image = {"p1"};
    r->location = std::make_shared<YVLocationObject>();
    row->updateData(r);
    EXPECT_DOUBLE_EQ(row->hasImageSign->frame().origin.x, 57);
    EXPECT_DOUBLE_EQ(row->hasLocationSign->frame().origin.x, 57 + pictureWidth + 6);
    EXPECT_DOUBLE_EQ(centreY(*row->hasImageSign), centreY(*row->hasLocationSign));
    EXPECT_DOUBLE_EQ(row->hasLocationSign->frame().origin.y, CGRectGetMaxY(row->contentLabel->frame()) + 10);
}

TEST(MyQuestionsCell, TheTopRowKeepsItsGapsToTheTime) {
    // The ages, 30 seconds, 40 days and 400 days, give time texts of different lengths. The left
    // edge of the time moves with them, so the gaps are measured from its actual frame.
    const double ages[] = {30, 86400.0 * 40, 86400.0 * 400};  // "刚刚", a date, an earlier year
    for (double age : ages) {
        SCOPED_TRACE(age);
        // Unsolved with an audit id, so the edit button is showing when its position is checked.
        auto q = askedQuestion(false, "9001");
        q->time = NSDateByAddingTimeInterval(NSDateNow(), -age);
        auto cell = questionRow();
        cell->updateData(q);
        const CGRect time = cell->timeLabel->frame();
        const CGRect sep = cell->sepImgView->frame();
        const CGRect count = cell->numberTypeLabel->frame();
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(time), 310);
        // The row is laid out from right to left, each part hanging on the next. If the time
        // started at 280, the separator would end at 277 and the count 4 points before the
        // separator's left edge.
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(sep), time.origin.x - 3);
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(count), sep.origin.x - 4);
        EXPECT_DOUBLE_EQ(cell->auditBtn->frame().origin.x, cell->numberTypeSign->frame().origin.x);
        EXPECT_DOUBLE_EQ(cell->contentLabel->frame().origin.y, CGRectGetMaxY(cell->statusLabel->frame()) + 10);

        // Twelve agreements keep the count, icon and separator visible, and the shared time gives
        // both kinds of row the same age.
        auto r = answeredQuestion(false, std::nullopt, 12);
        r->myanswer->time = q->time;
        auto row = answerRow();
        row->updateData(r);
        const CGRect answerTime = row->timeLabel->frame();
        const CGRect answerSep = row->sepImgView->frame();
        // The answer row has its own measures: its time ends 9 points from the right edge instead
        // of 10, with gaps of 5 and 7 instead of 3 and 4.
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(answerTime), 311);
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(answerSep), answerTime.origin.x - 5);
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(row->likesNumLabel->frame()), answerSep.origin.x - 7);
        EXPECT_DOUBLE_EQ(centreY(*row->numberTypeSign), centreY(*row->timeLabel));
        // Only the order of icon and count is checked here, not an exact gap.
        EXPECT_LT(CGRectGetMaxX(row->numberTypeSign->frame()), CGRectGetMaxX(row->likesNumLabel->frame()));
    }
}
