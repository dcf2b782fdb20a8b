/*
 * Builds a search bar from a text field, a drawn magnifying glass and a cancel button made on
 * demand. An adapter is both the field's delegate and its editing-changed target, so focus changes
 * and typing travel from field to adapter to the bar's own delegate, while setText calls that
 * delegate directly. Keyboard and responder calls pass straight to the field. layoutSubviews
 * places the field and button, and drawRect paints the bar behind them. Custom pictures are kept
 * in one map that the getters read, and the setters also hand those in use to the field.
 */
#include "platform/uikit/UISearchBar.h"

#include <algorithm>

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"

// The magnifying glass at the left of the field.
class UISearchBarGlass : public UIView {
public:
    // The 26-point width is more than the drawing needs: the glass spans x 8 to 19.5, which leaves
    // a margin on both sides within the field.
    UISearchBarGlass() : UIView(CGRectMake(0, 0, 26, 14)) {
        setBackgroundColor(UIColor::clearColor());
        setUserInteractionEnabled(false);
    }
    void drawRect(const CGRect&) override {
        yv::Canvas* ctx = UIGraphicsGetCurrentContext();
        if (!ctx) return;
        UIColor grey(0.56, 0.56, 0.58, 1);
        // The ring is two filled circles: the lighter one is inset by 1.5, so 1.5 points of grey
        // remain around it. Its colour equals the field's default fill, which makes the centre
        // look hollow.
        ctx->fillEllipse({{8, 1}, {10, 10}}, grey);
        ctx->fillEllipse({{9.5, 2.5}, {7, 7}}, UIColor(0.9, 0.9, 0.92, 1));
        ctx->drawLine({16, 9}, {19.5, 12.5}, grey, 1.5);
    }
};

// Turns the field's delegate calls and events into the search bar delegate's.
class UISearchBarFieldAdapter : public NSObject, public UITextFieldDelegate {
public:
    // Not owning, since the bar holds the adapter. The bar's destructor sets it to null, and calls
    // arriving after that find no delegate.
    UISearchBar* bar = nullptr;

    std::shared_ptr<UISearchBarDelegate> d() const { return bar ? bar->delegate() : nullptr; }
    // With no delegate the answer is yes, as in the other questions below: a missing delegate must
    // not block editing.
    bool textFieldShouldBeginEditing(UITextField*) override {
        auto dd = d();
        return !dd || dd->searchBarShouldBeginEditing(bar);
    }
    void textFieldDidBeginEditing(UITextField*) override {
        if (auto dd = d()) dd->searchBarTextDidBeginEditing(bar);
    }
    bool textFieldShouldEndEditing(UITextField*) override {
        auto dd = d();
        return !dd || dd->searchBarShouldEndEditing(bar);
    }
    void textFieldDidEndEditing(UITextField*) override {
        if (auto dd = d()) dd->searchBarTextDidEndEditing(bar);
    }
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField*, NSRange range,
                                                                 const std::string& text) override {
        auto dd = d();
        return !dd || dd->searchBarShouldChangeTextInRangeReplacementText(bar, range, text);
    }
    // Return counts as the search click. The false result goes back to the field whether or not a
    // delegate heard the click.
    bool textFieldShouldReturn(UITextField*) override {
        if (auto dd = d()) dd->searchBarSearchButtonClicked(bar);
        return false;
    }
    void editingChanged(UITextField* field) {
        if (!bar || !field) return;
        // Holds the bar for the length of the call, because the delegate may drop the last other
        // reference to it.
        auto keep = bar->self<UISearchBar>();
        if (auto dd = d()) dd->searchBarTextDidChange(bar, field->text());
    }
};

UISearchBar::UISearchBar() : UISearchBar(CGRectMake(0, 0, 320, kHeight)) {}

// The field's frame here is provisional; layoutSubviews recomputes it from the bounds. Events go
// to the adapter because the bar has no shared owner yet during construction, whereas the adapter
// already has one.
UISearchBar::UISearchBar(const CGRect& frame) : UIView(frame) {
    field_ = std::make_shared<UITextField>(CGRectMake(8, 8, frame.size.width - 16, 28));
    field_->setBackgroundColor(UIColor::colorWithRed(0.9, 0.9, 0.92));
    field_->layer()->setCornerRadius(5);
    field_->setFont(UIFont::systemFontOfSize(14));
    field_->clearButtonMode = UITextFieldViewMode::WhileEditing;
    field_->returnKeyType = UIReturnKeyType::Search;
    field_->enablesReturnKeyAutomatically = true;
    field_->setLeftView(std::make_shared<UISearchBarGlass>());
    field_->leftViewMode = UITextFieldViewMode::Always;
    addSubview(field_);
    adapter_ = std::make_shared<UISearchBarFieldAdapter>();
    adapter_->bar = this;
    field_->setDelegate(adapter_);
    field_->addTarget(adapter_, &UISearchBarFieldAdapter::editingChanged, UIControlEventEditingChanged);
}

UISearchBar::~UISearchBar() {
    if (adapter_) adapter_->bar = nullptr;
}

std::string UISearchBar::text() const { return field_->text(); }

// Equal text returns early without a delegate call, so a delegate that sets the same text again
// from searchBarTextDidChange does not recurse.
void UISearchBar::setText(const std::string& text) {
    if (text == field_->text()) return;
    auto keep = self<UISearchBar>();
    field_->setText(text);
    if (auto d = delegate()) d->searchBarTextDidChange(this, text);
}

std::string UISearchBar::placeholder() const { return field_->placeholder(); }
void UISearchBar::setPlaceholder(const std::string& placeholder) { field_->setPlaceholder(placeholder); }

// The button is made on the first show and then kept, so hiding and showing reuse it; its title
// colours come from the tint at that first show. The second argument has no effect. Adding or
// removing the button as a subview is left to the layout pass.
void UISearchBar::setShowsCancelButton(bool shows, bool) {
    showsCancelButton_ = shows;
    if (shows && !cancelButton_) {
        cancelButton_ = UIButton::buttonWithType(UIButtonType::Custom);
        cancelButton_->setTitle("取消", UIControlStateNormal);
        cancelButton_->setTitleColor(tintColor(), UIControlStateNormal);
        cancelButton_->setTitleColor(tintColor()->colorWithAlphaComponent(0.3), UIControlStateHighlighted);
        cancelButton_->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        // The target needs a shared reference to the bar, so the first show belongs after the bar
        // is owned by a shared_ptr.
        if (auto me = self<UISearchBar>())
            cancelButton_->addTarget(me, &UISearchBar::cancelTapped, UIControlEventTouchUpInside);
    }
    setNeedsLayout();
}

void UISearchBar::setKeyboardType(UIKeyboardType type) { field_->keyboardType = type; }
void UISearchBar::setReturnKeyType(UIReturnKeyType type) { field_->returnKeyType = type; }
void UISearchBar::setAutocapitalizationType(UITextAutocapitalizationType type) {
    field_->autocapitalizationType = type;
}
void UISearchBar::setAutocorrectionType(UITextAutocorrectionType type) { field_->autocorrectionType = type; }

bool UISearchBar::canBecomeFirstResponder() { return field_->canBecomeFirstResponder(); }
bool UISearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }
bool UISearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }
bool UISearchBar::isFirstResponder() const { return field_->isFirstResponder(); }

// Only reports the tap: the text and the focus stay as they are unless the delegate changes them.
void UISearchBar::cancelTapped(UIButton*) {
    auto keep = self<UISearchBar>();
    if (auto d = delegate()) d->searchBarCancelButtonClicked(this);
}

// A width of zero or less means no constraint, and the current width is used. The height is fixed.
CGSize UISearchBar::sizeThatFits(CGSize size) { return {size.width > 0 ? size.width : bounds().size.width, kHeight}; }

// Works from the right edge inwards. In a bar 320 wide with a title 34 wide, the button is 42 wide
// at x 270, right becomes 264 and the field runs from 8 to 264, leaving a gap of 6. Without the
// button the field is 304 wide.
void UISearchBar::layoutSubviews() {
    CGRect b = bounds();
    double right = b.size.width - 8;
    if (showsCancelButton_ && cancelButton_) {
        CGSize s = cancelButton_->titleLabel()->sizeThatFits(CGSizeZero);
        double w = s.width + 8;
        cancelButton_->setFrame({{b.size.width - 8 - w, (b.size.height - 30) / 2}, {w, 30}});
        // Layout runs repeatedly, so the button is added only when it is not already a child.
        if (cancelButton_->superviewPointer() != this) addSubview(cancelButton_);
        right = b.size.width - 8 - w - 6;
    } else if (cancelButton_ && cancelButton_->superviewPointer() == this) {
        cancelButton_->removeFromSuperview();
    }
    // The lower bound keeps the width from going negative in a very narrow bar.
    field_->setFrame({{8, (b.size.height - 28) / 2}, {std::max(0.0, right - 8), 28}});
}

void UISearchBar::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = bounds();
    // Tested before the style, so a background image is drawn even in a Minimal bar.
    if (backgroundImage_) {
        ctx->drawImage(*backgroundImage_, b);
        return;
    }
    if (searchBarStyle == UISearchBarStyle::Minimal) return;
    UIColor fill = barTintColor ? *barTintColor : UIColor(0.79, 0.79, 0.81, 1);
    ctx->fillRect(b, fill);
    ctx->fillRect({{b.origin.x, CGRectGetMaxY(b) - 0.5}, {b.size.width, 0.5}}, UIColor(0.7, 0.7, 0.72, 1));
}

namespace {
// Shares the key space of the icon values in pictures_, so it must differ from every
// UISearchBarIcon value.
constexpr int kFieldBackground = -1;
// Only the normal and the disabled pictures are kept.
bool keptState(UIControlState state) { return state == UIControlStateNormal || state == UIControlStateDisabled; }
}  // namespace

void UISearchBar::setSearchFieldBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state) {
    if (!keptState(state)) return;
    pictures_[{kFieldBackground, state}] = image;
    if (state == UIControlStateNormal)
        field_->background = image;
    else
        field_->disabledBackground = image;
    // Either picture is enough to remove the grey fill and rounded corners, which would otherwise
    // show around it. Setting both back to null restores them.
    const bool pictured = field_->background || field_->disabledBackground;
    field_->setBackgroundColor(pictured ? UIColor::clearColor() : UIColor::colorWithRed(0.9, 0.9, 0.92));
    field_->layer()->setCornerRadius(pictured ? 0 : 5);
    field_->setNeedsDisplay();
}

std::shared_ptr<UIImage> UISearchBar::searchFieldBackgroundImageForState(UIControlState state) const {
    auto it = pictures_.find({kFieldBackground, state});
    return it == pictures_.end() ? nullptr : it->second;
}

void UISearchBar::setImageForSearchBarIcon(std::shared_ptr<UIImage> image, UISearchBarIcon icon, UIControlState state) {
    if (!keptState(state)) return;
    pictures_[{static_cast<int>(icon), state}] = image;
    // A disabled picture is only stored for the getter; the field's views change for the normal
    // state alone.
    if (state != UIControlStateNormal) return;
    if (icon == UISearchBarIcon::Search) {
        if (image) {
            auto glass = std::make_shared<UIImageView>(image);
            glass->setContentMode(UIViewContentMode::Center);
            // The picture is centred with at least 6 points on each side: one 20 wide gets a view
            // of 32, one 10 wide gets the minimum of 26.
            glass->setFrame(CGRectMake(0, 0, std::max(26.0, image->size().width + 12), image->size().height));
            field_->setLeftView(glass);
        } else {
            field_->setLeftView(std::make_shared<UISearchBarGlass>());
        }
    } else if (icon == UISearchBarIcon::Clear) {
        field_->clearButtonImage = image;
    }
    field_->setNeedsLayout();
    field_->setNeedsDisplay();
}

// Null means no custom picture, even while the drawn glass is showing.
std::shared_ptr<UIImage> UISearchBar::imageForSearchBarIcon(UISearchBarIcon icon, UIControlState state) const {
    auto it = pictures_.find({static_cast<int>(icon), state});
    return it == pictures_.end() ? nullptr : it->second;
}
