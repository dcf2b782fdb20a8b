/*
 * Turns a list of members into a row of equal buttons and keeps one rule throughout: scroll offset
 * = member index × kIconWidth. The button frames, the content width, the tap and the end of a drag
 * all rely on it, so a change to one must be made in the others. Taps and drags both record the
 * chosen member in currentPage.
 */
#include "Yovenaiphone/usercenter/YVQQGroupGuestStatueHeadView.h"

#include <cmath>
#include <cstdio>

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

std::vector<std::string> YVQQGroupGuestStatueHeadView::defaultMembers() {
    return {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
}

std::shared_ptr<YVQQGroupGuestStatueHeadView> YVQQGroupGuestStatueHeadView::createWithFrame(
    const CGRect& frame, std::vector<std::string> members) {
    // Token is private, so code outside the class cannot name it and has to come through here,
    // while make_shared can still reach the public constructor.
    auto head = std::make_shared<YVQQGroupGuestStatueHeadView>(Token{}, frame, std::move(members));
    // Kept out of the constructor because build hands out self() as delegate and tap target, and
    // no shared_ptr owns the object while it is being constructed.
    head->build();
    return head;
}

YVQQGroupGuestStatueHeadView::YVQQGroupGuestStatueHeadView(Token, const CGRect& frame, std::vector<std::string> members)
    : UIView(frame), dataArray(std::move(members)) {}

void YVQQGroupGuestStatueHeadView::build() {
    const double w = bounds().size.width, h = bounds().size.height;
    headWidth_ = w;
    setBackgroundColor(UIColor::clearColor());
    scrollView = std::make_shared<UIScrollView>(CGRectMake(0, 0, w, kStripHeight));
    scrollView->setBackgroundColor(UIColor::whiteColor());
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->setDelegate(self<YVQQGroupGuestStatueHeadView>());
    addSubview(scrollView);
    const auto placeholder = UIImage::imageNamed("imgPlaceHolder.png");
    for (size_t i = 0; i < dataArray.size(); ++i) {
        auto member = UIButton::buttonWithType(UIButtonType::Custom);
        // With w = 320, member 0 starts at 137.5 and is centred at 160; member 2 starts at 227.5.
        // The top is 25 - 22.5 = 2.5.
        member->setFrame(CGRectMake(w / 2 + i * kIconWidth - kIconWidth / 2, kStripHeight / 2 - kIconWidth / 2,
                                    kIconWidth, kIconWidth));
        member->setImage(placeholder, UIControlStateNormal);
        // The tag carries the index that headClicked turns back into an offset.
        member->setTag(static_cast<int64_t>(i));
        member->addTarget(self<YVQQGroupGuestStatueHeadView>(), &YVQQGroupGuestStatueHeadView::headClicked,
                          UIControlEventTouchUpInside);
        scrollView->addSubview(member);
    }
    const double n = static_cast<double>(dataArray.size());
    // Nine members on a width of 320 give 320 + 8 × 45 = 680, so the furthest offset is 360,
    // exactly where the last member is centred. The max keeps an empty list from making the
    // content narrower than the strip.
    scrollView->setContentSize(CGSizeMake(w + std::max(0.0, n - 1) * kIconWidth, kStripHeight));

    // Starts 3 points below the 50-point strip, leaving a gap where the clear background lets the
    // page show through.
    infoBgView = std::make_shared<UIView>(CGRectMake(0, 53, w, h - 53));
    infoBgView->setBackgroundColor(UIColor::whiteColor());
    addSubview(infoBgView);
    headView = std::make_shared<UIImageView>(placeholder);
    // An image view made from an image takes that image's size, so just the origin is changed
    // here.
    CGRect avatar = headView->frame();
    avatar.origin = CGPointMake(15, 15);
    headView->setFrame(avatar);
    infoBgView->addSubview(headView);
    // 15 points of margin on either side of the avatar.
    const double nameX = avatar.size.width + 30;
    nameLabel = std::make_shared<UILabel>(CGRectMake(nameX, 15, std::max(0.0, w - nameX), 15));
    nameLabel->setFont(UIFont::systemFontOfSize(14));
    nameLabel->setText(kGroupName);
    infoBgView->addSubview(nameLabel);
}

void YVQQGroupGuestStatueHeadView::headClicked(UIButton* sender) {
    if (!sender) return;
    const int64_t t = sender->tag();
    std::printf("headClicked %lld\n", static_cast<long long>(t));
    std::fflush(stdout);
    scrollView->setContentOffset(CGPointMake(t * kIconWidth, 0), true);
    // Set at once, without waiting for the scroll animation to end.
    currentPage = t;
}

// An offset of 100 at velocity 0.5 projects to 130; 130 / 45 is about 2.9, so member 3 is chosen.
// With nine members, offset 350 at velocity 1 gives 410 and index 9, which is clamped to 8. An
// empty list returns early because std::clamp needs its upper bound not to be below its lower one.
int64_t YVQQGroupGuestStatueHeadView::snapIndex(double offset, double velocity, size_t members) {
    if (members == 0) return 0;
    const double projected = offset + 60 * velocity;
    const auto index = static_cast<int64_t>(std::round(projected / kIconWidth));  // halves away from zero
    return std::clamp<int64_t>(index, 0, static_cast<int64_t>(members) - 1);
}

void YVQQGroupGuestStatueHeadView::scrollViewWillEndDraggingWithVelocityTargetContentOffset(
    UIScrollView* strip, CGPoint velocity, CGPoint* targetContentOffset) {
    if (!strip || !targetContentOffset) return;
    const int64_t index = snapIndex(strip->contentOffset().x, velocity.x, dataArray.size());
    // Writing through the pointer changes where the scroll view comes to rest; y is left as it
    // was.
    targetContentOffset->x = index * kIconWidth;
    currentPage = index;
}
