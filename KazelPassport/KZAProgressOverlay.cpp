/*
 * Covers a view with a clear overlay whose centred dark box holds a spinner and a label. It is
 * built fully transparent, so nothing is seen until show raises the alpha; hide lowers it and then
 * hides or removes the view. Both cancel the other's pending steps before starting. Changes to
 * text or mode ask for a new layout, which sizes the box around what is visible.
 */
#include "KazelPassport/KZAProgressOverlay.h"

#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"

namespace {
constexpr double kBoxPadding = 20;
constexpr double kFadeSeconds = 0.3;
}  // namespace

std::shared_ptr<KZAProgressOverlay> KZAProgressOverlay::showHUDAddedTo(const std::shared_ptr<UIView>& view,
                                                                       bool animated) {
    if (!view) return nullptr;
    auto overlay = std::make_shared<KZAProgressOverlay>(view->bounds());
    view->addSubview(overlay);
    overlay->show(animated);
    return overlay;
}

std::shared_ptr<KZAProgressOverlay> KZAProgressOverlay::initWithWindow(const std::shared_ptr<UIView>& window) {
    return std::make_shared<KZAProgressOverlay>(window ? window->bounds() : CGRectZero);
}

KZAProgressOverlay::KZAProgressOverlay(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor());
    box_ = std::make_shared<UIView>(CGRectZero);
    box_->setBackgroundColor(UIColor::colorWithWhite(0, 0.8));
    box_->layer()->setCornerRadius(10);
    addSubview(box_);
    spinner_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
    box_->addSubview(spinner_);
    spinner_->startAnimating();
    label_ = std::make_shared<UILabel>(CGRectZero);
    label_->setFont(UIFont::boldSystemFontOfSize(16));
    label_->setTextColor(UIColor::whiteColor());
    label_->setTextAlignment(NSTextAlignment::Center);
    label_->setNumberOfLines(0);
    box_->addSubview(label_);
    setAlpha(0);
}

void KZAProgressOverlay::show(bool animated) {
    // Without this, the end step of a hide still fading would hide, and perhaps remove, the
    // overlay just shown again.
    steps_.cancel();
    showing_ = true;
    setHidden(false);
    if (!animated) {
        setAlpha(1);
        return;
    }
    UIView::animateWithDuration(kFadeSeconds, steps_.bind(this, [](KZAProgressOverlay& self) { self.setAlpha(1); }));
}

void KZAProgressOverlay::hide(bool animated) {
    steps_.cancel();
    showing_ = false;
    if (!animated) return finishHiding();
    UIView::animateWithDuration(kFadeSeconds, steps_.bind(this, [](KZAProgressOverlay& self) { self.setAlpha(0); }),
                                steps_.bind(this, &KZAProgressOverlay::finishHiding));
}

void KZAProgressOverlay::finishHiding() {
    // Set here as well because a hide without animation comes straight to this point with no fade
    // before it.
    setAlpha(0);
    setHidden(true);
    // The flag is read when the hide ends, so it must be set by then. Removal comes last, since
    // the superview may hold the last reference.
    if (removeFromSuperViewOnHide) removeFromSuperview();
}

void KZAProgressOverlay::setLabelText(const std::optional<std::string>& text) {
    label_->setText(text.value_or(""));
    // The hidden state doubles as the mark for "no text": labelText reads it, so an empty text
    // comes back as nothing.
    label_->setHidden(!text || text->empty());
    setNeedsLayout();
}

std::optional<std::string> KZAProgressOverlay::labelText() const {
    if (label_->isHidden()) return std::nullopt;
    return label_->text();
}

void KZAProgressOverlay::setTextOnly(bool textOnly) {
    textOnly_ = textOnly;
    spinner_->setHidden(textOnly);
    setNeedsLayout();
}

void KZAProgressOverlay::layoutSubviews() {
    const CGRect b = bounds();
    // Padding counts twice on each side, inside and outside the box: a width of 320 leaves 240 for
    // the text, so the box is at most 280 wide with 20 free at either side.
    const double maxLabel = b.size.width - 4 * kBoxPadding;
    CGSize labelSize = label_->isHidden() ? CGSizeZero : label_->sizeThatFits(CGSizeMake(maxLabel, 1e6));
    labelSize.width = std::min(labelSize.width, maxLabel);
    const double spinnerSide = textOnly_ ? 0 : 37;
    const double gap = (!textOnly_ && !label_->isHidden()) ? 8 : 0;
    // With the spinner the content is at least 60 wide, so a box without text measures 100 by 77
    // (37 plus twice 20).
    const double width = std::max({labelSize.width, spinnerSide, textOnly_ ? 0.0 : 60.0}) + 2 * kBoxPadding;
    const double height = spinnerSide + gap + labelSize.height + 2 * kBoxPadding;
    box_->setFrame(CGRectMake((b.size.width - width) / 2, (b.size.height - height) / 2, width, height));
    spinner_->setFrame(CGRectMake((width - spinnerSide) / 2, kBoxPadding, spinnerSide, spinnerSide));
    // The label starts at 65 below the spinner (20 + 37 + 8), or at 20 in text-only mode.
    label_->setFrame(
        CGRectMake((width - labelSize.width) / 2, kBoxPadding + spinnerSide + gap, labelSize.width, labelSize.height));
}
