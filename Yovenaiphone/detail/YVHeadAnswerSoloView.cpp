/*
 * Shows one answerer's avatar as a circle and, for a known user, turns taps on it into a
 * notification. Either initData or initAnonymous fills the image view and then rounds it. initData
 * also keeps the user, because the tap handler reads the id from there when the button fires.
 */
#include "Yovenaiphone/detail/YVHeadAnswerSoloView.h"

#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailAnswerTableViewCell.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"

std::shared_ptr<YVHeadAnswerSoloView> YVHeadAnswerSoloView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVHeadAnswerSoloView>(CGRectMake(0, 0, 32, 32));
}

YVHeadAnswerSoloView::YVHeadAnswerSoloView(yv::InterfaceFile file) : UIView(file.frame) {
    setBackgroundColor(UIColor::clearColor());
    peopleImageView = std::make_shared<YVImageView>(CGRectMake(0, 0, file.frame.size.width, file.frame.size.height));
    peopleImageView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(peopleImageView);
}

// The radius is half the current width, 16 for the 32-point view, which gives a circle only while
// the image view is square.
void YVHeadAnswerSoloView::makeRound() {
    peopleImageView->layer()->setCornerRadius(peopleImageView->frame().size.width / 2);
    peopleImageView->setClipsToBounds(true);
}

void YVHeadAnswerSoloView::initAnonymous() {
    peopleImageView->setImage(UIImage::imageNamed("anonymousAvatar"));
    makeRound();
}

void YVHeadAnswerSoloView::initData(const std::shared_ptr<YVQuestionDetailUser>& user) {
    UserData = user;
    peopleImageView->setImageWithURL(user ? user->photo : std::nullopt, UIImage::imageNamed("defaultAvatarLarge"));
    makeRound();
    // A refill takes the earlier button out first, so that one tap does not meet several stacked
    // buttons.
    if (tapButton) tapButton->removeFromSuperview();
    tapButton = UIButton::buttonWithType(UIButtonType::Custom);
    tapButton->setFrame(bounds());
    tapButton->setBackgroundColor(UIColor::clearColor());
    tapButton->addTarget(self<YVHeadAnswerSoloView>(), &YVHeadAnswerSoloView::HeadViewClicked,
                         UIControlEventTouchUpInside);
    addSubview(tapButton);
}

void YVHeadAnswerSoloView::HeadViewClicked() {
    // Without a user or an id the notification still goes out, carrying an empty text, so
    // observers must cope with that.
    std::string id = UserData ? UserData->dataID.value_or("") : std::string();
    NSNotificationCenter::defaultCenter().postNotificationName(
        YVMutipleQuestionDetailAnswerTableViewCell::kGotoGuestStatueNotification,
        std::make_shared<yv::TextObject>(std::move(id)));
}
