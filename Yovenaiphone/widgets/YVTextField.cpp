/*
 * Combines an editable text view with a placeholder behind it, a clear button and a counter of the
 * characters left. Typing, clearing and a new limit all lead to updateCountLabel, which derives
 * the counter, its colour and the placeholder's visibility from the current text. The limit is
 * only displayed: nothing here shortens the text.
 */
#include "Yovenaiphone/widgets/YVTextField.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"

// The building waits until the shared pointer exists, since initSubviews hands self() to the
// button, the text observer and the delegate.
std::shared_ptr<YVTextField> YVTextField::createWithFrame(const CGRect& frame) {
    auto field = std::make_shared<YVTextField>(Token{}, frame);
    field->initSubviews();
    return field;
}

// Decoding from an interface file runs the same building.
std::shared_ptr<YVTextField> YVTextField::createWithCoder(const CGRect& frame) { return createWithFrame(frame); }

YVTextField::YVTextField(Token, const CGRect& frame) : UIView(frame) {}

YVTextField::~YVTextField() {
    // The observer was registered under this object, so the same pointer removes it.
    if (textView) textView->removeTextObserver(this);
}

// The frame should already have its intended size: both text views take their width and height
// from it here, and layoutSubviews moves only the button and the counter.
void YVTextField::initSubviews() {
    const CGSize size = frame().size;
    const double W = size.width, H = size.height;

    textView = std::make_shared<UITextView>(CGRectMake(7, 7, W - 14, H));
    textView->setTextColor(colorWithRGBAHex(0x222222FF));
    textView->setBackgroundColor(UIColor::clearColor());
    textView->setFont(UIFont::systemFontOfSize(16));
    addSubview(textView);

    clearAllButton = UIButton::buttonWithType(UIButtonType::Custom);
    clearAllButton->setFrame(CGRectMake(0, 0, 44, 44));
    clearAllButton->setImage(UIImage::imageNamed("buttonDelete.png"), UIControlStateNormal);
    clearAllButton->setContentMode(UIViewContentMode::Center);
    clearAllButton->addTarget(self<YVTextField>(), &YVTextField::onClearAllButtonClicked, UIControlEventTouchUpInside);
    addSubview(clearAllButton);
    bringSubviewToFront(clearAllButton.get());

    countLabel = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 20));
    countLabel->setTextAlignment(NSTextAlignment::Right);
    countLabel->setText("0");
    countLabel->setTextColor(colorWithRGBAHex(0x999999FF));
    countLabel->setBackgroundColor(UIColor::clearColor());
    addSubview(countLabel);

    // The observer catches text set by code and the delegate catches typing. Both may report the
    // same change, which is harmless because the counter is recomputed, not adjusted. The weak
    // binding keeps the callback from holding the field alive.
    textView->addTextObserver(self(), yv::weakBind(this, &YVTextField::updateCountLabel));
    textView->setDelegate(self<YVTextField>());

    placeholderView = std::make_shared<UITextView>(CGRectMake(7, 7, W - 14, H));
    addSubview(placeholderView);
    // Behind the text view, whose clear background lets the placeholder show through while touches
    // still go to the editable view.
    sendSubviewToBack(placeholderView.get());
    placeholderView->setTextColor(colorWithRGBAHex(0x999999FF));
    placeholderView->setBackgroundColor(UIColor::clearColor());
    placeholderView->setFont(UIFont::systemFontOfSize(16));
    placeholderView->editable = false;

    CGRect f = textView->frame();
    // Frees a strip at the bottom for the counter: with H = 100 the text view spans 7 to 92, while
    // the placeholder keeps its full height.
    f.size.height -= 15;
    textView->setFrame(f);
}

void YVTextField::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = frame().size;
    if (clearAllButton) {
        CGRect b = clearAllButton->frame();
        // The button deliberately passes the corner by 5 and 11 points: in a field of 300 × 100
        // its 44-point square starts at (261, 67).
        b.origin = CGPointMake(size.width - b.size.width + 5, size.height - b.size.height + 11);
        clearAllButton->setFrame(b);
    }
    if (countLabel) {
        CGRect c = countLabel->frame();
        // The 35 points on the right keep the number clear of the clear button's picture.
        c.origin = CGPointMake(size.width - c.size.width - 35, size.height - c.size.height);
        countLabel->setFrame(c);
    }
}

void YVTextField::setMaxWordNumber(int64_t limit) {
    maxWordNumber_ = limit;
    updateCountLabel();
}

void YVTextField::setPlaceholder(const std::string& text) {
    if (placeholderView) placeholderView->setText(text);
    // The text view is otherwise unnamed to assistive technology, so the placeholder also serves
    // as its label.
    if (textView) textView->setAccessibilityLabel(text);
}

void YVTextField::doBecomeFirstResponser() {
    if (textView) textView->becomeFirstResponder();
}

void YVTextField::onClearAllButtonClicked(UIButton*) {
    // The observation of the text updates the counter and shows the placeholder.
    if (textView) textView->setText("");
}

void YVTextField::textViewDidChange(UITextView*) { updateCountLabel(); }

void YVTextField::updateCountLabel() {
    if (!textView || !countLabel) return;
    // Counted in UTF-16 units, so many emoji take two or more. The signed type matters: an
    // unsigned length could wrap instead of going below zero.
    const auto length = static_cast<int64_t>(yv::Text::utf16Length(textView->text()));
    countLabel->setText(std::to_string(maxWordNumber_ - length));
    // With a limit of 140, a text of 140 shows 0 in grey and one of 150 shows -10 in red.
    countLabel->setTextColor(length > maxWordNumber_ ? colorWithRGBAHex(0xCE5642FF) : colorWithRGBAHex(0x999999FF));
    if (placeholderView) placeholderView->setHidden(length > 0);
}
