#pragma once
// The common library's QQ login form: fields for the QQ number and the password, a picture-code
// row (a field and the picture as a button) hidden until a picture is shown, and the login
// button, on a framed background picture that is taller while the picture-code row shows. The
// login button sits 17 points above the bottom of the background picture shown. A touch on the
// view ends editing. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIView.h"

class TMLoginView : public UIView {
public:
    static constexpr const char* kSmallBackground = "login_input_bg_small.png";
    static constexpr const char* kBackground = "login_input_bg.png";
    static constexpr double kCaptchaAnimationDuration = 0.5;

    // initWithFrame: — builds the subviews; a null frame is fine (the container sizes the view).
    static std::shared_ptr<TMLoginView> create(const CGRect& frame = CGRectZero);
    explicit TMLoginView(const CGRect& frame);

    std::shared_ptr<UIImageView> inputBGImageView;
    std::shared_ptr<UITextField> accountField;
    std::shared_ptr<UITextField> passwordField;
    std::shared_ptr<UITextField> captchaField;
    std::shared_ptr<UIButton> captchaImageView;
    std::shared_ptr<UIButton> loginButton;

    void layoutSubviews() override;
    // showCaptcha:withData: — shows (with the picture) or hides the picture-code row.
    void showCaptchaWithData(bool show, const std::vector<uint8_t>& picture);
    // The picture button's own action: nothing.
    void captchaBtnClick() {}
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

private:
    void build();
    void placeLoginButton();
};
