/*
 * Builds the strip that counts a question's answerers and, when there are enough of them, lines up
 * their avatars in a scrolling row. The constructor creates the fixed parts,
 * initAnswerPeopleWithData then fills them and settles the strip's height, and a tap goes through
 * doTap to the delegate. The fill enlarges the card and adds avatars to what is already there, so
 * one view is meant for one fill.
 */
#include "Yovenaiphone/detail/YVMutipleHeadAnswerView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/detail/YVDetailGeometry.h"
#include "Yovenaiphone/detail/YVHeadAnswerSoloView.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"

std::shared_ptr<YVMutipleHeadAnswerView> YVMutipleHeadAnswerView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVMutipleHeadAnswerView>(CGRectMake(0, 0, 320, 85));
}

YVMutipleHeadAnswerView::YVMutipleHeadAnswerView(yv::InterfaceFile file) : UIView(file.frame) {
    setBackgroundColor(UIColor::clearColor());
    backGroundView = std::make_shared<UIView>(CGRectMake(5, 0, 310, 40));
    backGroundView->setBackgroundColor(UIColor::whiteColor());
    addSubview(backGroundView);
    headAnswerTopView = std::make_shared<UIView>(CGRectMake(0, 0, 320, 40));
    headAnswerTopView->setBackgroundColor(UIColor::clearColor());
    answerNameLabel = std::make_shared<UILabel>(CGRectMake(15, 12, 60, 16));
    answerNameLabel->setFont(UIFont::systemFontOfSize(14));
    answerNameLabel->setText("回答者");
    headAnswerTopView->addSubview(answerNameLabel);
    answerCountLabel = std::make_shared<UILabel>(CGRectMake(150, 12, 155, 16));
    answerCountLabel->setFont(UIFont::systemFontOfSize(12));
    answerCountLabel->setTextAlignment(NSTextAlignment::Right);
    headAnswerTopView->addSubview(answerCountLabel);
    addSubview(headAnswerTopView);
    headAnswerBottomView = std::make_shared<UIView>(CGRectMake(5, 40, 310, 45));
    headAnswerBottomView->setBackgroundColor(UIColor::whiteColor());
    addSubview(headAnswerBottomView);
    answerPeopleScrollView = std::make_shared<UIScrollView>(CGRectMake(5, 40, 310, 45));
    answerPeopleScrollView->showsHorizontalScrollIndicator = false;
    addSubview(answerPeopleScrollView);
}

void YVMutipleHeadAnswerView::awakeFromNib() {
    addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(self<YVMutipleHeadAnswerView>(), &YVMutipleHeadAnswerView::doTap));
}

void YVMutipleHeadAnswerView::initAnswerPeopleWithData(
    const std::vector<std::shared_ptr<YVQuestionDetailAnswer>>& answers) {
    answerNameLabel->setTextColor(colorFromHexString("#333333"));
    answerPeopleDataArray = answers;
    answerPeopleCount = static_cast<int64_t>(answers.size());
    answerCountLabel->setText("有" + std::to_string(answerPeopleCount) + "人参与回答");
    answerCountLabel->setTextColor(colorFromHexString("#999999"));

    // The card reaches 15 points below the top part; the strip clips it, so that without the row
    // its rounded top sits on a square bottom that joins what follows.
    const double top = headAnswerTopView->frame().size.height;
    // The strip first shrinks to the top part, from 85 to 40 points, while the card grows from 40
    // to 55. Clipping at 40 hides the card's lower rounding. The mask has to come after the card's
    // resize because it copies the bounds of that moment.
    CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, top));
    CGRect bg = backGroundView->frame();
    backGroundView->setFrame(CGRectMake(bg.origin.x, bg.origin.y, bg.size.width, bg.size.height + 15));
    yv::maskCorners(*backGroundView, UIRectCornerTopLeft | UIRectCornerTopRight, 5);
    setClipsToBounds(true);

    // Three answers stop here with a height of 40; the fourth is the first to bring the row. The
    // size set above is then already final.
    if (answers.size() <= kMostWithoutRow) {
        headAnswerBottomView->setHidden(true);
        answerPeopleScrollView->setHidden(true);
        return;
    }

    // Follows the newest avatar's frame: its badge is placed from it, and after the loop it gives
    // the content width.
    CGRect last{};
    for (size_t i = 0; i < answers.size(); ++i) {
        const auto& answer = answers[i];
        auto solo = YVHeadAnswerSoloView::loadFromInterfaceFile();
        solo->setFrame(CGRectMake(12 + 52.0 * static_cast<double>(i), 3, 32, 32));
        solo->layer()->setCornerRadius(solo->frame().size.height / 2);
        solo->setClipsToBounds(true);
        last = solo->frame();
        const bool anonymous = answer && answer->anonymous;
        const auto user = answer ? answer->user : nullptr;
        // The user's own anonymous answer still shows their photo to them, but the badge test
        // below leaves the level out for it too. A null answer goes to initData with no user and
        // gets the default picture.
        if (anonymous && !answer->mine)
            solo->initAnonymous();
        else
            solo->initData(user);
        if (user && user->level && !anonymous) {
            auto badge = std::make_shared<UIImageView>(UIImage::imageNamed("level.png"));
            const CGSize b = badge->frame().size;
            // An avatar ends at y 3 + 32 = 35, so adding half the badge's height and 3 puts the
            // badge's top edge at 38, centred under the avatar.
            badge->setCenter(
                {last.origin.x + last.size.width / 2, last.origin.y + last.size.height + b.height / 2 + 3});
            auto level = std::make_shared<UILabel>(CGRectMake(0, 0.5, b.width, b.height));
            level->setBackgroundColor(UIColor::clearColor());
            level->setText("LV" + *user->level);
            level->setTextColor(colorFromHexString("#ff9f00"));
            level->setTextAlignment(NSTextAlignment::Center);
            level->setFont(UIFont::boldSystemFontOfSize(7));
            badge->addSubview(level);
            answerPeopleScrollView->addSubview(badge);
        }
        answerPeopleScrollView->addSubview(solo);
    }
    // The frame is read before it is enlarged: the content stays 45 high while the scroll view
    // becomes 60, so only the width can scroll. Five answers need 12 + 208 + 32 + 10 = 262 points
    // and fit into 310; six need 314 and scroll.
    const CGRect s = answerPeopleScrollView->frame();
    answerPeopleScrollView->setContentSize({last.origin.x + last.size.width + 10, s.size.height});
    answerPeopleScrollView->setHidden(false);
    answerPeopleScrollView->setFrame(CGRectMake(s.origin.x, top, s.size.width, s.size.height + 15));
    // The frame is read again because its height was changed above: 40 + 45 + 15 gives the final
    // 100.
    f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, f.size.height + s.size.height + 15));

    shadeView = std::make_shared<UIImageView>(UIImage::imageNamed("problemDetails_answerCard_shade.png"));
    const CGSize shade = shadeView->frame().size;
    // Placed after the strip has its final height, since the centre comes from it. The shade's
    // right edge lands at 320 - 5 = 315, where the card ends.
    shadeView->setCenter({frame().size.width - shade.width / 2 - 5, frame().size.height / 2});
    addSubview(shadeView);
}

void YVMutipleHeadAnswerView::doTap() {
    // The delegate is held weakly, and the locked pointer keeps it alive during the call. One that
    // is gone or does not implement the interface is passed over silently.
    auto d = delegate_.lock();
    if (auto target = dynamic_cast<YVMutipleHeadAnswerViewDelegate*>(d.get())) target->headAnswerViewClick();
}
