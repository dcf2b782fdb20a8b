/*
 * Shows one person's picture as a circle. Each init call builds a new image view through
 * makeAvatar and then gives it either a picture by address with a placeholder, or a local one;
 * setAvatarImage alone works on the view already there.
 */
#include "Yovenaiphone/detail/YVSinglePeople.h"

#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"

void YVSinglePeople::makeAvatar() {
    // Otherwise repeated calls would pile avatars on top of each other.
    if (userAvatar) userAvatar->removeFromSuperview();
    userAvatar = std::make_shared<YVImageView>(CGRectMake(kAvatarOrigin, kAvatarOrigin, kAvatarSize, kAvatarSize));
    // Half the side length, 32 / 2 = 16, turns the square into a circle; the mask is needed as
    // well, since the radius alone does not clip the picture.
    userAvatar->layer()->setCornerRadius(kAvatarSize / 2);
    userAvatar->layer()->setMasksToBounds(true);
    addSubview(userAvatar);
}

void YVSinglePeople::load(const std::optional<std::string>& address, const char* placeholder) {
    makeAvatar();
    userAvatar->setImageWithURL(address, UIImage::imageNamed(placeholder));
}

void YVSinglePeople::initData(const std::shared_ptr<YVQuestionDetailUser>& user) {
    load(user ? user->photo : std::nullopt, "imgPlaceHolder.png");
}
void YVSinglePeople::initCommentData(const std::shared_ptr<YVQuestionDetailUser>& user) { initData(user); }
void YVSinglePeople::initFakeData(const std::shared_ptr<YVQuestionDetailUser>& user) { initData(user); }

void YVSinglePeople::initDataForDadaWithImgurl(const std::optional<std::string>& address) {
    load(address, "defaultAvatarLarge.png");
}

void YVSinglePeople::initAnonymousimData() {
    makeAvatar();
    userAvatar->setImage(UIImage::imageNamed("anonymousAvatar.png"));
}

void YVSinglePeople::setAvatarImage(const std::shared_ptr<UIImage>& image) {
    if (userAvatar) userAvatar->setImage(image);
}
