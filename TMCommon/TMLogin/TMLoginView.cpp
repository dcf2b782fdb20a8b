/*
 * Builds a login form at fixed coordinates and switches it between a short layout and one with a
 * picture-code row. create puts the view under a shared_ptr before build runs, because build
 * registers the view itself as a button target through self. Layout and row changes both finish
 * with placeLoginButton, which derives the button's position from the background picture currently
 * set.
 */
#include "TMCommon/TMLogin/TMLoginView.h"

#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"

namespace {
std::shared_ptr<UITextField> field(const std::string& placeholder) {
    auto f = std::make_shared<UITextField>();
    f->borderStyle = UITextBorderStyle::None;
    f->clearButtonMode = UITextFieldViewMode::WhileEditing;
    f->setPlaceholder(placeholder);
    f->setFont(UIFont::systemFontOfSize(15));
    return f;
}
}  // namespace

std::shared_ptr<TMLoginView> TMLoginView::create(const CGRect& frame) {
    auto view = std::make_shared<TMLoginView>(frame);
    view->build();
    return view;
}

TMLoginView::TMLoginView(const CGRect& frame) : UIView(frame) {}

void TMLoginView::build() {
    inputBGImageView = std::make_shared<UIImageView>(UIImage::imageNamed(kSmallBackground));
    inputBGImageView->setContentMode(UIViewContentMode::Top);

    accountField = field("QQ号");
    accountField->keyboardType = UIKeyboardType::NumbersAndPunctuation;

    passwordField = field("密码");
    passwordField->secureTextEntry = true;
    passwordField->returnKeyType = UIReturnKeyType::Done;

    captchaField = field("验证码");
    captchaField->setHidden(true);
    captchaField->autocapitalizationType = UITextAutocapitalizationType::None;
    captchaField->keyboardType = UIKeyboardType::NumbersAndPunctuation;

    captchaImageView = UIButton::buttonWithType(UIButtonType::Custom);
    captchaImageView->setHidden(true);
    // This action does nothing; TMQQLoginViewController adds updateImage to the same button as a
    // second target.
    captchaImageView->addTarget(self<TMLoginView>(), &TMLoginView::captchaBtnClick, UIControlEventTouchUpInside);

    loginButton = UIButton::buttonWithType(UIButtonType::Custom);
    loginButton->setImage(UIImage::imageNamed("button_login_up.png"), UIControlStateNormal);
    loginButton->setImage(UIImage::imageNamed("button_login_down.png"), UIControlStateHighlighted);

    // The background goes in first, so that the fields and buttons lie above it.
    for (const std::shared_ptr<UIView>& v : std::initializer_list<std::shared_ptr<UIView>>{
             inputBGImageView, accountField, passwordField, captchaField, captchaImageView, loginButton})
        addSubview(v);
    setBackgroundColor(UIColor::whiteColor());
}

void TMLoginView::layoutSubviews() {
    inputBGImageView->setFrame(CGRectMake(22.5, 132.5, 275, 260.5));
    const CGRect account = CGRectMake(45, 162.5, 232, 20);
    accountField->setFrame(account);
    passwordField->setFrame(CGRectOffset(account, 0, 40));
    captchaField->setFrame(CGRectOffset(account, 0, 60));
    captchaImageView->setFrame(CGRectMake(45, account.origin.y + 80, 70, 30));
    placeLoginButton();
}

// With a picture 260.5 points high the top is 132.5 + 260.5 - 17 - 42 = 334 and the bottom 376, 17
// above the picture's end at 393. The picture's own height counts, not the image view's frame,
// which is the same in both layouts. Without a picture the height is 0 and the top 73.5.
void TMLoginView::placeLoginButton() {
    auto image = inputBGImageView->image();
    const double height = image ? image->size().height : 0;
    loginButton->setFrame(CGRectMake(40, 132.5 + height - 17 - 42, 242, 42));
}

void TMLoginView::showCaptchaWithData(bool show, const std::vector<uint8_t>& picture) {
    // Null when hiding, which also takes the old picture off the button.
    auto image = show ? UIImage::imageWithData(picture) : nullptr;
    UIView::animateWithDuration(
        kCaptchaAnimationDuration, yv::weakBind(this, [show, image](TMLoginView& v) {
            v.captchaField->setHidden(!show);
            v.captchaImageView->setHidden(!show);
            v.captchaImageView->setImage(image, UIControlStateNormal);
            // Must come before placeLoginButton, which reads this picture's height; otherwise the
            // button would be placed for the previous layout.
            v.inputBGImageView->setImage(UIImage::imageNamed(show ? kBackground : kSmallBackground));
            v.placeLoginButton();
        }));
}

void TMLoginView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    endEditing(true);
    UIView::touchesBegan(touches, event);
}
