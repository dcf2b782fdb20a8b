// The collection row: the look of each type (anonymous questions included), the texts and the
// height it computes from them, the tag line's place for poems and questions, reused rows, the
// asker taps, and the edit-mode shift.
#include <gtest/gtest.h>

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/models/YVDadaQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVMyCollectDataObject.h"
#include "Yovenaiphone/usercenter/YVMyCollectTableViewCell.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/NSDate.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {

// Builds the part each type shares and attaches no question, poem or article. Used alone, as with
// "VIDEO", it is an item whose type has no matching object.
std::shared_ptr<YVMyCollectFitemDataObject> collected(const std::string& type) {
    auto item = std::make_shared<YVMyCollectFitemDataObject>();
    item->dataID = "f1";
    item->type = type;
    item->time = NSDateByAddingTimeInterval(NSDateNow(), -300);
    return item;
}

// The user is filled in even when anonymous is true, so a test that sees no name or id knows the
// flag held it back, not missing data. The content may be nullopt or "", and the tests use both
// for a question without description.
std::shared_ptr<YVMyCollectFitemDataObject> collectedQuestion(bool anonymous, std::optional<std::string> content) {
    auto item = collected("QUESTION");
    item->question = std::make_shared<YVMyCollectQuestionObject>();
    item->question->dataID = "q1";
    item->question->title = "哪里的火锅最正宗？";
    item->question->content = std::move(content);
    item->question->anonymous = anonymous;
    item->question->user = std::make_shared<YVDadaQuestionUser>();
    item->question->user->dataID = "20001";
    item->question->user->nickname = "一位名字特别特别长的美食爱好者";
    return item;
}

// Missing tags (nullopt) and empty tags ("") are separate inputs; the cases expect a hidden tag
// line for either.
std::shared_ptr<YVMyCollectFitemDataObject> collectedPoem(std::vector<std::string> lines,
                                                          std::optional<std::string> tags) {
    auto item = collected("POEM");
    item->poem = std::make_shared<YVMyCollectPoemObject>();
    item->poem->line = std::move(lines);
    item->poem->tags = std::move(tags);
    return item;
}

std::shared_ptr<YVMyCollectFitemDataObject> collectedArticle() {
    auto item = collected("ARTICLE");
    item->article = std::make_shared<YVMyCollectArticleObject>();
    item->article->title = "冬天里的一碗热汤";
    return item;
}

// Records the user ids the row reports, in order, so one comparison shows both which taps were
// passed on and which were not.
class CollectRowHeads : public NSObject, public YVMyCollectTableViewCellDelegate {
public:
    void YVMyCollectTableViewCellHeadClicked(const std::string& userID) override { heard.push_back(userID); }
    std::vector<std::string> heard;
};

// The tests set no other size: the 320 point width is what the expected right edge of 310 for the
// time is based on. The 80 point height is only a start, as the row computes its own.
std::shared_ptr<YVMyCollectTableViewCell> collectRow() {
    auto cell = std::make_shared<YVMyCollectTableViewCell>(UITableViewCellStyle::Default, "Identifier");
    cell->setFrame(CGRectMake(0, 0, 320, 80));
    return cell;
}

// Compares the components exactly, alpha included. A missing colour on either side counts as
// different, so a label without a colour fails the check instead of crashing it.
bool sameColour(const UIColorRef& a, const char* hex) {
    auto b = colorFromHexString(hex);
    return a && b && a->red == b->red && a->green == b->green && a->blue == b->blue && a->alpha == b->alpha;
}

}  // namespace

TEST(MyCollectRow, EachTypeHasItsLook) {
    struct Case {
        const char* what;
        std::shared_ptr<YVMyCollectFitemDataObject> item;
        const char* avatar;  // null: a remote photo (or the picture the row shows until it comes)
        const char* name;
        const char* nameColour;
        const char* text;
        const char* tag;  // null: the tag line is hidden
        bool tagIcon;
    } cases[] = {
        {"question", collectedQuestion(false, "想找一家本地人常去的"), nullptr, "一位名字特别特别长的美食爱好者",
         "#0c82da", "哪里的火锅最正宗？", "想找一家本地人常去的", false},
        {"anonymous question", collectedQuestion(true, "描述"), "anonymousAvatar", "匿名用户", "#98a4b4",
         "哪里的火锅最正宗？", "描述", false},
        {"question without description", collectedQuestion(false, std::nullopt), nullptr,
         "一位名字特别特别长的美食爱好者", "#0c82da", "哪里的火锅最正宗？", "", false},
        {"poem with tags", collectedPoem({"悠然见南山", "维舟待月明", "有约不须愁"}, "五言"),
         "collect_list_acrosticIconImg.png", "舞文弄墨", "#0c82da", "悠然见南山,维舟待月明,有约不须愁", "标签:五言",
         true},
        {"poem with empty tags", collectedPoem({"悠然见南山"}, ""), "collect_list_acrosticIconImg.png", "舞文弄墨",
         "#0c82da", "悠然见南山", nullptr, false},
        {"poem without lines", collectedPoem({}, std::nullopt), "collect_list_acrosticIconImg.png", "舞文弄墨",
         "#0c82da", "", nullptr, false},
        {"article", collectedArticle(), "collect_list_dailyIconImg.png", "悠维日刊", "#0c82da", "冬天里的一碗热汤",
         nullptr, false},
        {"another type", collected("VIDEO"), "defaultAvatarLarge.png", "", "#0c82da", "", nullptr, false},
    };
    // One row refilled for every case, as a reused row is.
    auto cell = collectRow();
    // The order matters because the cell keeps its state between cases. "poem with tags" shows the
    // tag line and the icon, and "poem with empty tags" straight after it must hide both again; a
    // fresh cell for each case would not notice leftovers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cell->updateData(c.item);
        // Questions that are not anonymous have null here, so their picture is not compared at
        // all; their expected look rests on the name, colour and texts.
        if (c.avatar) {
            EXPECT_EQ(cell->headBtn->image(), UIImage::imageNamed(c.avatar));
        }
        EXPECT_EQ(cell->nameLabel->text(), c.name);
        EXPECT_TRUE(sameColour(cell->nameLabel->textColor(), c.nameColour));
        EXPECT_EQ(cell->contentLabel->text(), c.text);
        // Null and "" differ: null expects the line hidden, while "" expects it visible with no
        // text. A question without description is the "" case, so it keeps its tag line.
        EXPECT_EQ(cell->tagLabel->isHidden(), c.tag == nullptr);
        if (c.tag) {
            EXPECT_EQ(cell->tagLabel->text(), c.tag);
        }
        EXPECT_EQ(cell->tagView->isHidden(), !c.tagIcon);
        // The expected text comes from the same formatter, so this checks which time is shown and
        // not how it is worded.
        EXPECT_EQ(cell->timeLabel->text(), YVDateFormatter::getTimeString(c.item->time));  // the time of collecting
        // The time is aligned by its right edge, 10 points inside the 320 point row: 320 - 10 =
        // 310, however wide its text is.
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(cell->timeLabel->frame()), 310);
        // The name is as wide as its text, never clipped.
        EXPECT_GE(cell->nameLabel->frame().size.width, cell->nameLabel->sizeThatFits(CGSizeMake(1e7, 1e7)).width);
    }
}

TEST(MyCollectRow, TheHeightEndsFifteenPointsUnderTheLastText) {
    auto cell = collectRow();
    struct Case {
        const char* what;
        std::shared_ptr<YVMyCollectFitemDataObject> item;
        bool byTag;
        // The value -2 marks a tag line whose place is measured from the icon instead of from a
        // fixed x. Positive values are compared as they stand, and -1 skips the x check.
        double tagX;  // -1: hidden tag line
    } cases[] = {
        {"question", collectedQuestion(false, "描述"), true, 69},
        {"question without description", collectedQuestion(false, ""), true, 69},
        {"poem with tags", collectedPoem({"悠然见南山"}, "五言"), true, -2},
        {"poem without tags", collectedPoem({"悠然见南山"}, std::nullopt), false, -1},
        {"article", collectedArticle(), false, -1},
        {"question after the poem", collectedQuestion(false, "描述"), true, 69},
    };
    // The closing question follows rows that moved or hid the tag line, so it proves that x
    // returns to 69 and that the height counts the tag line again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cell->updateData(c.item);
        const CGRect name = cell->nameLabel->frame();
        const CGRect text = cell->contentLabel->frame();
        const CGRect tag = cell->tagLabel->frame();
        EXPECT_DOUBLE_EQ(name.origin.x, 69);
        EXPECT_DOUBLE_EQ(name.origin.y, 14);
        EXPECT_DOUBLE_EQ(text.origin.y, CGRectGetMaxY(name) + 10);
        // The last text is the tag line when byTag is set, else the main text. A question without
        // description still has byTag set, so its empty tag line counts towards the height.
        EXPECT_DOUBLE_EQ(cell->cellHeight(), (c.byTag ? CGRectGetMaxY(tag) : CGRectGetMaxY(text)) + 15);
        if (c.byTag) {
            EXPECT_DOUBLE_EQ(tag.origin.y, CGRectGetMaxY(text) + 10);
        }
        if (c.tagX == -2) {
            // A poem's tag line stands 5 points right of the icon, both on one centre line.
            EXPECT_DOUBLE_EQ(tag.origin.x, CGRectGetMaxX(cell->tagView->frame()) + 5);
            EXPECT_DOUBLE_EQ(CGRectGetMidY(cell->tagView->frame()), CGRectGetMidY(tag));
        } else if (c.tagX > 0) {
            EXPECT_DOUBLE_EQ(tag.origin.x, c.tagX);
        }
        // The background has to follow the computed height on each refill; otherwise a reused row
        // would keep the height of the item before it.
        EXPECT_DOUBLE_EQ(cell->bgView->frame().size.height, cell->cellHeight());
    }
    // The main text takes at most two lines.
    auto longTitle = collectedQuestion(false, "描述");
    // 120 narrow letters followed by a run of Chinese characters are far too much for two lines of
    // a 320 point row, so the limit has to act.
    longTitle->question->title =
        std::string(40 * 3, 'x') + "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
    cell->updateData(longTitle);
    const double oneLine = UIFont::systemFontOfSize(16.5)->lineHeight();
    // The upper bound allows for rounding up to whole points plus one. The lower bound is needed
    // too: a title that stayed on one line would meet the upper bound without testing the limit.
    EXPECT_LE(cell->contentLabel->frame().size.height, std::ceil(2 * oneLine) + 1);
    EXPECT_GT(cell->contentLabel->frame().size.height, oneLine);
}

// A long description ends 10 points inside the row, as the time does, not at the row's edge.
TEST(MyCollectRow, ALongDescriptionEndsInsideTheRow) {
    // The description has to be wider than the row for this test to mean anything; a short one
    // would end before the margin by itself.
    auto cell = collectRow();
    cell->updateData(
        collectedQuestion(false, "用了三年的笔记本，最近风扇一直呼呼响，有时候还很烫，清灰以后也没有好转。"));
    // The width is read from the background view after the refill, so both edges are measured in
    // the view that holds the texts.
    const double width = cell->bgView->frame().size.width;
    EXPECT_LE(CGRectGetMaxX(cell->tagLabel->frame()), width - 10);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(cell->timeLabel->frame()), width - 10);
}

TEST(MyCollectRow, OnlyAQuestionThatIsNotAnonymousNamesItsAsker) {
    auto heads = std::make_shared<CollectRowHeads>();
    auto cell = collectRow();
    cell->delegate = heads;
    const std::shared_ptr<YVMyCollectFitemDataObject> items[] = {
        collectedQuestion(false, "描述"), collectedQuestion(true, "描述"), collectedPoem({"悠然见南山"}, "五言"),
        collectedArticle()};
    // Each item is tapped once in the same row, so an id left over from the first question would
    // show up as a second entry after a later tap.
    for (const auto& item : items) {
        cell->updateData(item);
        cell->userInfoClick();
    }
    // Four taps give one entry. The anonymous question carries the same user id 20001, so a second
    // "20001" here would mean that its asker had been given away.
    EXPECT_EQ(heads->heard, std::vector<std::string>{"20001"});
    // A delegate that is gone hears nothing, and the row does not fail.
    cell->updateData(items[0]);
    // The recorder's list has to be compared before this line, since heads is empty afterwards;
    // the tap that follows only has to return normally.
    heads.reset();
    cell->userInfoClick();
}

TEST(MyCollectRow, EditModeShiftsTheContentAndHidesTheTime) {
    auto cell = collectRow();
    cell->updateData(collectedArticle());
    cell->setEditing(true, false);
    // The row is in no window here, so nothing else runs the layout; the test calls it after each
    // mode change, before reading frames.
    cell->layoutSubviews();
    // The content moves 20 points to the left of its normal place, and leaving edit mode has to
    // bring it back to exactly 0 and show the time again.
    EXPECT_DOUBLE_EQ(cell->bgView->frame().origin.x, -20);
    EXPECT_TRUE(cell->timeLabel->isHidden());
    cell->setEditing(false, false);
    cell->layoutSubviews();
    EXPECT_DOUBLE_EQ(cell->bgView->frame().origin.x, 0);
    EXPECT_FALSE(cell->timeLabel->isHidden());
}
