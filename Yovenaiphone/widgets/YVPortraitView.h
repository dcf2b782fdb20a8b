#pragma once
// The signed-in user's photo: a remote picture view that reloads the user's photo
// ("defaultAvatarLarge.png" meanwhile) at every "infoChanged" notification, from the moment it
// is made until it goes away. It registers itself, so it is made with createWithFrame (in
// code) or yv::loadFromInterfaceFile (where the design loads it from an interface file).
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "Yovenaiphone/widgets/YVRemoteImageLoading.h"
#include "platform/uikit/UIImageView.h"

inline const std::string kYVInfoChangedNotification = "infoChanged";

class YVPortraitView : public UIImageView, public YVRemoteImageLoading {
    struct Token {
        explicit Token() = default;
    };

public:
    // initWithFrame: — the view, registered for "infoChanged".
    static std::shared_ptr<YVPortraitView> createWithFrame(const CGRect& frame);
    YVPortraitView(Token, const CGRect& frame);
    // Decoded from an interface file; awakeFromNib registers it.
    explicit YVPortraitView(yv::InterfaceFile file);
    ~YVPortraitView() override;

    void awakeFromNib();
    // Loads the signed-in user's photo address, with the default avatar meanwhile.
    void refreshImgView();

    void setImageWithURL(const std::optional<std::string>& URL);
    void setImageWithURL(const std::optional<std::string>& URL, const std::shared_ptr<UIImage>& placeholder);

protected:
    void showCachedImage(const std::shared_ptr<UIImage>& image) override;
    void showPlaceholderImage(const std::shared_ptr<UIImage>& image) override;

private:
    void observeInfoChanged();
};
