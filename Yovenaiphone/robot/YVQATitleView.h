#pragma once
// The title card at the top of the answer page: the signed-in user's round avatar beside the
// question as asked. A tap anywhere on the card tells the delegate titleClick (the page opens
// its search); a tap on the avatar does nothing. While a finger is down the card turns the
// system's grey, and white again when it lifts or the touch is cancelled.
//
// The design loads it from an interface file; loadFromNib() builds the file's view (310 × 57:
// avatar (10, 10, 37, 37), title (57, 8, 243, 42), system font 16, "#333333", two lines) and
// runs awakeFromNib.
#include <memory>
#include <string>

#include "Yovenaiphone/robot/YVQACardDelegate.h"
#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UILabel;
class YVImageView;

class YVQATitleView : public UIView {
public:
    static constexpr int64_t kTitleLength = 100;
    static constexpr double kCardHeight = 57;
    static constexpr const char* kPlaceholder = "defaultAvatarLarge.png";

    explicit YVQATitleView(yv::InterfaceFile file);
    // The interface file's first object, awoken.
    static std::shared_ptr<YVQATitleView> loadFromNib();

    std::shared_ptr<YVImageView> avatarBtn;
    std::shared_ptr<UILabel> titleLabel;
    std::weak_ptr<YVQACardDelegate> delegate;

    void awakeFromNib();
    // The question cut to kTitleLength, the label 42 high, the avatar round with the signed-in
    // user's photo (the placeholder when nobody is signed in), the card kCardHeight high.
    void updateWithTitle(const std::string& title);
    // The application's own word in the card instead of a question (the debug mode's
    // confirmation): no avatar, the text centred over the card in grey, so it does not read as
    // something the user asked.
    void showNotice(const std::string& text);
    void titleClick();
    void avatarClick() {}

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
};
