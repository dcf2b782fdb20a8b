// The message row: which record gives the text and the actor for every visible type, the notice
// avatars and name colours, the new-message mark against the reference time, bold unread rows,
// the name width, reuse, the height, and taps on the actor.
#include <gtest/gtest.h>

#include <limits>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/usercenter/YVMsgCell.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/NSDate.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"

using namespace usertest;

namespace {

// The number the cell reports when a type is not among the known ones. The text test below
// compares msgType with it and also expects such a row to have an empty name label.
constexpr int64_t kNotFound = std::numeric_limits<int64_t>::max();

// The screen's side of the row: a fixed reference time and the taps it heard.
class Owner : public NSObject, public YVMsgCellLatestTimeSource, public YVMsgCellUserInfoTarget {
public:
    // Message times in these tests are set as offsets from this moment, so the expected mark
    // depends on the offset alone and not on the clock of the machine.
    NSDate reference = NSDateFromSeconds(1'000'000);
    std::vector<std::string> taps;
    NSDate getLastLatestMsgTime() override { return reference; }
    void userInfoClick(const std::string& id) override { taps.push_back(id); }
};

// Within one test all fills go to the same cell, so each row must overwrite what the row before it
// left. gtest builds a new fixture for each test, so neither the cell nor the recorded taps carry
// over from one test to another.
class MessageCell : public UserCentreTest, public ::testing::Test {
protected:
    // The delegate is set before the data, so the row can already ask for the reference time while
    // it is being filled. The tests read labels, frames and the mark straight after this call,
    // without a layout pass in between.
    std::shared_ptr<YVMsgCell> fill(const std::shared_ptr<YVUserCenterObject>& m) {
        cell->delegate = owner;
        cell->updateCellWithDataIndexPath(m, NSIndexPath::indexPathForRowInSection(0, 0));
        return cell;
    }
    // A button without an image gives an empty name, so a missing picture shows up as a failed
    // comparison and not as a null dereference.
    std::string pictureName() const {
        auto image = cell->portraitBtn->image();
        return image ? image->name() : "";
    }
    // Compares hex strings because colorWithRGBHex hands back a colour object of its own, so
    // comparing pointers would say nothing. A label with no colour counts as not matching.
    bool nameColour(uint32_t rgb) const {
        return cell->nameLabel->textColor() &&
               cell->nameLabel->textColor()->hexString() == colorWithRGBHex(rgb)->hexString();
    }

    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::shared_ptr<YVMsgCell> cell = YVMsgCell::loadFromInterfaceFile();
    // The four records differ in text, id, name and photo, so taking any value from the wrong one
    // is visible in the comparison. q0 and a0 stand first in their lists, ql and al last in the
    // two-record messages.
    std::shared_ptr<YVUserCenterQuestionObject> q0 =
        question("q0", "问题", "补充", user("u-q0", "提问者", "http://p/q0.png"));
    std::shared_ptr<YVUserCenterQuestionObject> ql =
        question("ql", "追问", std::nullopt, user("u-ql", "追问者", "http://p/ql.png"));
    std::shared_ptr<YVUserCenterAnswerObject> a0 = answer("a0", "首答", user("u-a0", "答主甲", "http://p/a0.png"));
    std::shared_ptr<YVUserCenterAnswerObject> al = answer("al", "末答", user("u-al", "答主乙", "http://p/al.png"));
};

}  // namespace

TEST_F(MessageCell, TextAndActorComeFromTheRecordTheTypeNames) {
    // The one who agrees is neither an asker nor an answerer, so id, name and photo must come from
    // this object, while the quoted text still comes from the answer al.
    auto agreement = std::make_shared<YVUserCenterAgreementObject>();
    agreement->dataID = "u-ag";
    agreement->nickname = "一个名字非常非常长的点赞用户";
    agreement->photo = "http://p/ag.png";
    auto agreed = message("answer_agreed", {q0}, {al});
    agreed->agreement = agreement;
    // A third question turns answered_again from number 5 into number 6. The text and the actor
    // then come from the first answer, a0, and no longer from the last one.
    auto q2 = question("q2", "再问", std::nullopt, user("u-q2", "三问者"));
    // Same id and user as q0, but anonymous. The follow-up posted from it is expected to carry the
    // anonymous name together with the id of the answerer, u-al, and not that of the hidden asker.
    auto anonymousQ0 = question("q0", "问题", "补充", user("u-q0", "提问者", "http://p/q0.png"), true);
    auto pictureQ0 = question("q0", "问题", "补充", user("u-q0", "提问者", "http://p/q0.png"));
    // The picture changes only whose photo is used: the same follow-up shows al.png when q0 has no
    // picture and q0.png when it has one. Text, id and name stay as they were.
    pictureQ0->image = {"http://p/pic.png"};
    struct Case {
        const char* what;
        std::shared_ptr<YVUserCenterObject> m;
        // The number after the again/more rule has been applied, not the number of the type as
        // sent. With two questions answered_again gives 5, with three it gives 6.
        int64_t number;
        const char* label;
        const char* text;
        const char* id;
        const char* name;
        const char* photo;
    } cases[] = {
        {"help asked", message("got_question", {q0}), 0, "向你求助", "问题\n补充", "u-q0", "提问者", "http://p/q0.png"},
        {"request supplemented", message("supplement_q", {q0}), 15, "补充了求助", "问题\n补充", "u-q0", "提问者",
         "http://p/q0.png"},
        {"answer adopted", message("answer_adopted", {q0, ql}, {a0, al}), 3, "采纳了你的答案", "末答", "u-ql", "追问者",
         "http://p/ql.png"},
        {"answer got", message("got_answer", {q0}, {a0, al}), 4, "回答了你的问题", "末答", "u-al", "答主乙",
         "http://p/al.png"},
        {"follow-up to me", message("asked_again", {question("q0", "问题", "补充", user("u-q0", "提问者")), ql}, {al}),
         2, "向你追问", "问题\n补充", "u-ql", "追问者", "http://p/ql.png"},
        {"follow-up posted", message("ask_again", {q0, ql}, {al}), 16, "发出了追问", "问题\n补充", "u-q0", "提问者",
         "http://p/al.png"},
        {"anonymous follow-up posted", message("ask_again", {anonymousQ0, ql}, {al}), 16, "发出了追问", "问题\n补充",
         "u-al", "匿名用户", "http://p/al.png"},
        {"follow-up with pictures", message("ask_again", {pictureQ0, ql}, {al}), 16, "发出了追问", "问题\n补充", "u-q0",
         "提问者", "http://p/q0.png"},
        {"follow-up answered, two questions", message("answered_again", {q0, ql}, {a0, al}), 5, "回答了你的追问",
         "末答", "u-al", "答主乙", "http://p/al.png"},
        {"follow-up answered, three questions", message("answered_again", {q0, ql, q2}, {a0, al}), 6, "补充了答案",
         "首答", "u-a0", "答主甲", "http://p/a0.png"},
        {"follow-up answered by a user", message("answer_again", {q0, ql}, {a0, al}), 19, "回答了追问", "末答", "u-q0",
         "提问者", "http://p/q0.png"},
        {"answer supplemented by a user", message("answer_more", {q0, ql}, {a0}), 20, "补充了回答", "首答", "u-ql",
         "追问者", "http://p/ql.png"},
        {"agreed", agreed, 13, "赞了你的答案", "末答", "u-ag", "一个名字非常非常长的点赞用户", "http://p/ag.png"},
        {"question failed the audit", message("q_audit_failed", {q0}), 7, "提问未通过审核", "问题\n补充", "u-q0",
         "悠维提示", "http://p/q0.png"},
        {"answer deleted", message("answer_deleted", {q0}, {a0, al}), 11, "你的回答被删除", "末答", "u-al", "悠维提示",
         "http://p/al.png"},
        {"bonus", message("got_a7bonus"), 21, "", YVMsgCell::kBonusText, "", YVMsgCell::kBonusName, ""},
        {"invitation", message("wxlisten_invited"), 22, "", YVMsgCell::kOfficialText, "", YVMsgCell::kOfficialName, ""},
        {"unknown type", message("mystery", {q0}, {al}), kNotFound, "", "", "", "", ""},
    };
    // A reused row: every case fills the same cell after the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill(c.m);
        EXPECT_EQ(cell->msgType, c.number);
        EXPECT_EQ(cell->msgTypeLabel->text(), c.label);
        // The text is kept in labelText as well as in the label, and the two must agree after
        // every fill.
        EXPECT_EQ(cell->labelText, c.text);
        EXPECT_EQ(cell->contentLabel->text(), c.text);
        // The bonus row comes right after answer_deleted, which left u-al and al.png in the cell.
        // Its empty id and photo therefore hold only if the update clears old values, even for a
        // type that has none of its own.
        EXPECT_EQ(cell->userID, c.id);
        EXPECT_EQ(cell->userName, c.name);
        EXPECT_EQ(cell->nameLabel->text(), c.number == kNotFound ? "" : c.name);
        EXPECT_EQ(cell->ptoURL, c.photo);
    }
}

// Each message in the loop carries both a question and an answer whose authors have photos, so a
// notice that took its picture from a record would not show the fixed one expected here.
TEST_F(MessageCell, NoticesShowFixedPicturesAndColours) {
    struct Case {
        const char* type;
        const char* picture;
        uint32_t colour;
    } cases[] = {
        {"q_audit_failed", "messageTypeImage3.png", 0x98a4b4},
        {"a_audit_failed", "messageTypeImage3.png", 0x98a4b4},
        {"question_deleted", "messageTypeImage3.png", 0x98a4b4},
        {"answer_deleted", "messageTypeImage3.png", 0x98a4b4},
        {"question_restored", "icon80x80.png", 0x98a4b4},
        {"answer_restored", "icon80x80.png", 0x98a4b4},
        {"got_a7bonus", "icon_lucky.png", 0xeb5553},
        {"wxlisten_invited", "msg_Logo.png", 0x98a4b4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        fill(message(c.type, {q0}, {al}));
        EXPECT_EQ(pictureName(), c.picture);
        EXPECT_TRUE(nameColour(c.colour));
    }
    // The bonus name keeps its fitting width however long; other names stop at 64 points.
    fill(message("got_a7bonus"));
    // The bonus name is expected to be wider than 64 points, the width at which an ordinary name
    // is cut further down in these tests.
    EXPECT_GT(cell->nameLabel->frame().size.width, 64);
    const CGRect name = cell->nameLabel->frame();
    // The action label starts 6 points after the end of the name, wherever that end is, so it has
    // to be placed after the name has got its final width.
    EXPECT_DOUBLE_EQ(cell->msgTypeLabel->frame().origin.x, name.origin.x + name.size.width + 6);
}

TEST_F(MessageCell, ActorsOfOrdinaryRows) {
    // An anonymous answerer: the anonymous picture, grey name, and no tap.
    fill(message("got_answer", {q0}, {answer("a", "答", user("u-x", "某人", "http://p/x.png"), true)}));
    EXPECT_EQ(cell->userName, "匿名用户");
    // For an anonymous author ptoURL holds this plain word in place of an address, and the picture
    // is the bundled anonymousAvatar.png.
    EXPECT_EQ(cell->ptoURL, "anonymous");
    EXPECT_EQ(pictureName(), "anonymousAvatar.png");
    EXPECT_TRUE(nameColour(0x98a4b4));
    // The tap goes through the cell to its delegate. An anonymous answerer must not be passed on,
    // even though the record still holds the user u-x.
    cell->userInfoClick();
    EXPECT_TRUE(owner->taps.empty());

    // A named answerer without a photo shows the default avatar, never the last row's picture.
    fill(message("got_answer", {q0}, {answer("a", "答", user("u-y", "某某"))}));
    // The row before left anonymousAvatar.png in this same cell, so the check fails if an absent
    // photo merely leaves the old picture in place.
    EXPECT_EQ(pictureName(), YVMsgCell::kNoPhotoPlaceholder);
    EXPECT_TRUE(nameColour(0x0C82DA));
    cell->userInfoClick();
    EXPECT_EQ(owner->taps, std::vector<std::string>{"u-y"});

    // A long name is cut to 64 points; the action label follows it.
    fill(message("got_answer", {q0}, {answer("a", "答", user("u-z", "一个名字非常非常长的回答者"))}));
    EXPECT_DOUBLE_EQ(cell->nameLabel->frame().size.width, 64);
    // 64 points of name and the gap of 6 make 70.
    EXPECT_DOUBLE_EQ(cell->msgTypeLabel->frame().origin.x, cell->nameLabel->frame().origin.x + 70);

    // Notices name nobody to open.
    fill(message("got_a7bonus"));
    cell->userInfoClick();
    // The one tap counted is u-y from the named row above. The bonus row has an empty user id, so
    // tapping it adds nothing.
    EXPECT_EQ(owner->taps.size(), 1u);
}

// The two signs follow different rules. Bold text depends on the read state alone, while the mark
// needs an unread message whose time is strictly later than the reference: 60 seconds after it
// gives a mark, 0 and -60 do not.
TEST_F(MessageCell, NewMarkAndBoldTextFollowReadStateAndReferenceTime) {
    struct Case {
        const char* what;
        bool read;
        double secondsAfterReference;
        bool mark;
        bool bold;
    } cases[] = {
        {"unread and newer", false, 60, true, true},
        {"unread, same time", false, 0, false, true},
        {"unread and older", false, -60, false, true},
        {"read and newer", true, 60, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = message("got_answer", {q0}, {al}, c.read);
        // The time is set before the fill, because filling is what compares it with the owner's
        // reference.
        m->time = NSDateByAddingTimeInterval(owner->reference, c.secondsAfterReference);
        fill(m);
        EXPECT_EQ(!cell->readStatusImgView->isHidden(), c.mark);
        EXPECT_EQ(cell->contentLabel->font()->isBold(), c.bold);
        EXPECT_EQ(cell->nameLabel->font()->isBold(), c.bold);
        // The sizes are the same for bold and regular text, so switching the weight on a reused
        // row must not change the size.
        EXPECT_DOUBLE_EQ(cell->contentLabel->font()->pointSize(), 16.5);
        EXPECT_DOUBLE_EQ(cell->nameLabel->font()->pointSize(), 14.5);
    }
    // While editing no row shows the mark or the time, and the row shifts for the check circle.
    auto m = message("got_answer", {q0}, {al});
    // Unread and newer, so this row would show its mark. That it is hidden below can then only
    // come from editing.
    m->time = NSDateByAddingTimeInterval(owner->reference, 60);
    fill(m);
    cell->setEditing(true);
    // The cell is in no window here, so the test runs the layout itself after each change of the
    // editing state.
    cell->layoutSubviews();
    EXPECT_TRUE(cell->readStatusImgView->isHidden());
    EXPECT_TRUE(cell->timeLabel->isHidden());
    EXPECT_DOUBLE_EQ(cell->ctView->frame().origin.x, -20);
    cell->setEditing(false);
    cell->layoutSubviews();
    // The mark and the time come back from a layout pass alone, without filling the cell again, so
    // the row has to remember that its mark was due.
    EXPECT_FALSE(cell->readStatusImgView->isHidden());
    EXPECT_FALSE(cell->timeLabel->isHidden());
    EXPECT_DOUBLE_EQ(cell->ctView->frame().origin.x, 0);
    // The mark belongs to the avatar (it touches its box), clear of the screen's edge.
    const CGRect mark = cell->readStatusImgView->frame(), avatar = cell->portraitBtn->frame();
    // The two frames can be compared directly only while the mark and the avatar share one
    // coordinate space.
    EXPECT_TRUE(CGRectIntersectsRect(mark, avatar));
    EXPECT_GE(mark.origin.x, 8);
}

TEST_F(MessageCell, HeightIsTheTextPlusSixty) {
    fill(message("got_answer", {q0}, {answer("a", "一行")}));
    // The height of one line as this platform measures it serves as the unit for the checks below,
    // so no font metric is written into the test.
    const double one = cell->contentLabel->frame().size.height;
    EXPECT_GT(one, 0);
    EXPECT_DOUBLE_EQ(cell->cellHeight(), one + 60);
    std::string long_(120, 'x');
    // The run of x and the three added lines make at least four lines, so the text must come out
    // higher than three times a single one.
    for (int i = 0; i < 3; ++i) long_ += "\n第" + std::to_string(i) + "行";
    fill(message("got_answer", {q0}, {answer("a", long_)}));
    EXPECT_GT(cell->contentLabel->frame().size.height, one * 3);
    EXPECT_DOUBLE_EQ(cell->cellHeight(), cell->contentLabel->frame().size.height + 60);
    // The content view has to grow with the row. A frame left over from the one-line fill would be
    // too short for the long text.
    EXPECT_DOUBLE_EQ(cell->ctView->frame().size.height, cell->cellHeight());
    // An unknown type leaves an empty row of the least height.
    fill(message("mystery", {q0}, {al}));
    // The text adds nothing here, so the height is 0 + 60.
    EXPECT_DOUBLE_EQ(cell->cellHeight(), 60);
    // heightForText is called without a cell and has its own floor of 25 for empty text. It is not
    // the row height, which is 60 for an empty row.
    EXPECT_EQ(YVMsgCell::heightForText(""), 25);
    EXPECT_GT(YVMsgCell::heightForText("文字"), 25);
}
