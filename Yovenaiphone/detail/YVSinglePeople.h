#pragma once
// The circular avatar of a person (asker, answerer) on the question detail screens, with an
// anonymous variant. Each init operation makes a new avatar image view (userAvatar: x 1.5,
// y 1.5, 32 × 32, corner radius 16, masking to bounds) in place of the one of an earlier call.
// The view has no tap handling: its holders lay their own controls over it. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIView.h"

class UIImage;
class YVImageView;
class YVQuestionDetailUser;

class YVSinglePeople : public UIView {
public:
    static constexpr double kAvatarOrigin = 1.5;
    static constexpr double kAvatarSize = 32;

    using UIView::UIView;

    std::shared_ptr<YVImageView> userAvatar;

    // The person's photo address, "imgPlaceHolder.png" until it arrives (a missing user or
    // photo leaves the placeholder). initCommentData and initFakeData do the same.
    void initData(const std::shared_ptr<YVQuestionDetailUser>& user);
    void initCommentData(const std::shared_ptr<YVQuestionDetailUser>& user);
    void initFakeData(const std::shared_ptr<YVQuestionDetailUser>& user);
    // The address, "defaultAvatarLarge.png" until it arrives.
    void initDataForDadaWithImgurl(const std::optional<std::string>& address);
    // The local picture "anonymousAvatar.png"; nothing is downloaded.
    void initAnonymousimData();
    // Shows the image in the existing avatar view (nothing without one).
    void setAvatarImage(const std::shared_ptr<UIImage>& image);
    // Does nothing.
    void gotoGuset() {}

private:
    void makeAvatar();
    void load(const std::optional<std::string>& address, const char* placeholder);
};
