/*
 * Keeps a button's titles, colours and pictures in maps keyed by control state and shows the ones
 * that fit the current state. The per-state setters and stateDidChange all end in updateContent,
 * which pushes the resolved values into the label and the image view and asks for layout. Both
 * subviews are made on first need, so the code here tests them for null before using them.
 * layoutSubviews then gets its frames from the overridable rect methods, whose default versions
 * share placeContent. The background picture and the glyphs of the round button types have no view
 * of their own: drawRect paints them.
 */
#include "platform/uikit/UIButton.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

UIButton::UIButton() : UIButton(CGRectZero) {}

UIButton::UIButton(const CGRect& frame) : UIControl(frame) {}

UIButton::UIButton(UIButtonType type) : UIControl(CGRectZero), type_(type) {
    // Types other than Custom and System start at 22 by 22, the same size sizeThatFits reports for
    // them.
    if (type != UIButtonType::Custom && type != UIButtonType::System) setFrame(CGRectMake(0, 0, 22, 22));
}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) { return std::make_shared<UIButton>(type); }

// ---- per-state values ----

void UIButton::setTitle(const std::string& title, UIControlState state) {
    // An empty title is stored too, and lookup lets a present entry win over the normal one.
    // Setting "" for the highlighted state therefore blanks the title there rather than showing
    // the normal title.
    titles_[state] = title;
    updateContent();
}
std::string UIButton::titleForState(UIControlState state) const {
    // An attributed title wins over a plain one, even when lookup found it by falling back to
    // another state. Its runs are joined so that callers testing for an empty title work for both
    // kinds.
    auto a = lookup(attributedTitles_, state);
    if (!a.empty()) {
        std::string s;
        for (auto& r : a) s += r.text;
        return s;
    }
    return lookup(titles_, state);
}
void UIButton::setAttributedTitle(const yv::AttributedText& title, UIControlState state) {
    attributedTitles_[state] = title;
    updateContent();
}
yv::AttributedText UIButton::attributedTitleForState(UIControlState state) const {
    return lookup(attributedTitles_, state);
}

void UIButton::setTitleColor(UIColorRef color, UIControlState state) {
    titleColors_[state] = std::move(color);
    updateContent();
}
// Resolves in order: a non-null colour set for exactly this state, the fixed grey for a disabled
// button that is not Custom, then the fallback colour. A System button with just a normal colour
// shows that colour at alpha 0.2 while highlighted, but a colour set for the highlighted state
// itself comes back unfaded.
UIColorRef UIButton::titleColorForState(UIControlState state) const {
    auto exact = titleColors_.find(state);
    if (exact != titleColors_.end() && exact->second) return exact->second;
    if (type_ != UIButtonType::Custom && (state & UIControlStateDisabled))
        return UIColor::colorWithRed(0.56, 0.56, 0.58);
    UIColorRef base = lookup(titleColors_, state);
    // Without a stored colour, a Custom button's title is white and the other types follow the
    // tint, which is why setTintColor has to run updateContent.
    if (!base) base = type_ == UIButtonType::Custom ? UIColor::whiteColor() : tintColor();
    if (type_ != UIButtonType::Custom && (state & UIControlStateHighlighted)) return base->colorWithAlphaComponent(0.2);
    return base;
}
void UIButton::setTitleShadowColor(UIColorRef color, UIControlState state) {
    shadowColors_[state] = std::move(color);
    updateContent();
}
UIColorRef UIButton::titleShadowColorForState(UIControlState state) const { return lookup(shadowColors_, state); }
void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState state) {
    images_[state] = std::move(image);
    updateContent();
}
std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const { return lookup(images_, state); }
void UIButton::setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state) {
    backgrounds_[state] = std::move(image);
    updateContent();
}
std::shared_ptr<UIImage> UIButton::backgroundImageForState(UIControlState state) const {
    return lookup(backgrounds_, state);
}

void UIButton::setTintColor(UIColorRef color) {
    UIControl::setTintColor(std::move(color));
    updateContent();
}

// The label is stored in titleLabel_ before updateContent runs. updateContent calls back here
// while the member is null, so the opposite order would recurse without end. The label starts
// hidden, and updateContent reveals it once there is a title.
std::shared_ptr<UILabel> UIButton::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<UILabel>();
        titleLabel_->setFont(UIFont::systemFontOfSize(15));
        titleLabel_->setTextAlignment(NSTextAlignment::Center);
        titleLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingMiddle);
        titleLabel_->setHidden(true);
        addSubview(titleLabel_);
        updateContent();
    }
    return titleLabel_;
}

std::shared_ptr<UIImageView> UIButton::imageView() {
    if (!imageView_) {
        // As on the phone: the picture fills the rectangle imageRectForContentRect gives it
        // (its own size, or less where the content area is smaller), unless the owner sets
        // another content mode.
        imageView_ = std::make_shared<UIImageView>();
        imageView_->setContentMode(UIViewContentMode::ScaleToFill);
        imageView_->setHidden(true);
        // Index 0 puts the picture behind the title label, whichever of the two was created first.
        insertSubviewAtIndex(imageView_, 0);
        updateContent();
    }
    return imageView_;
}

void UIButton::stateDidChange() {
    updateContent();
    UIControl::stateDidChange();
}

// Resolves the values for the current state and copies them into the subviews. A subview is
// created when its content first appears and from then on is hidden, not removed, when a state has
// nothing to show.
void UIButton::updateContent() {
    UIControlState s = state();
    std::string title = titleForState(s);
    if (!title.empty() && !titleLabel_) titleLabel();
    if (titleLabel_) {
        auto attributed = attributedTitleForState(s);
        if (!attributed.empty())
            titleLabel_->setAttributedText(attributed);
        else
            titleLabel_->setText(title);
        titleLabel_->setTextColor(titleColorForState(s));
        titleLabel_->setShadowColor(titleShadowColorForState(s));
        titleLabel_->setHidden(title.empty());
    }
    auto image = imageForState(s);
    if (image && !imageView_) imageView();
    if (imageView_) {
        imageView_->setImage(image);
        imageView_->setHidden(!image);
        double alpha = 1;
        if (isHighlighted() && adjustsImageWhenHighlighted && image) alpha = 0.6;
        // Comes after the highlight test so that the disabled look wins: a button that is both
        // highlighted and disabled with a borrowed picture gets 0.45, not 0.6.
        if (drawsImageDimmed(images_)) alpha = kDisabledImageAlpha;
        imageView_->setAlpha(alpha);
    }
    setNeedsLayout();
}

bool UIButton::drawsImageDimmed(const std::map<UIControlState, std::shared_ptr<UIImage>>& images) const {
    // A disabled button shows its disabled picture as it is; one that has none shows the normal
    // picture lighter, unless told not to.
    const UIControlState s = state();
    if (!(s & UIControlStateDisabled) || !adjustsImageWhenDisabled) return false;
    // Searches the map directly because lookup would hand back a fallback picture and hide the
    // fact that it is borrowed. An entry holding null counts as no picture here.
    auto own = images.find(s);
    if (own != images.end() && own->second) return false;
    own = images.find(UIControlStateDisabled);
    return own == images.end() || !own->second;
}

// ---- layout ----

CGRect UIButton::backgroundRectForBounds(const CGRect& bounds) { return bounds; }
CGRect UIButton::contentRectForBounds(const CGRect& bounds) { return UIEdgeInsetsInsetRect(bounds, contentInsets_); }

// Zero until a label exists, which is the normal case for a button that has never had a title, so
// callers can add the result without a check.
CGSize UIButton::titleSize() {
    if (!titleLabel_ || titleLabel_->text().empty()) return CGSizeZero;
    return titleLabel_->sizeThatFits(CGSizeZero);
}

namespace {
// Turns a pair of insets into a shift that depends on the alignment. With lead 10 and trail 4,
// leading content moves by 10, trailing content by -4, and centred content by (10 - 4) / 2 = 3.
double shiftFor(double lead, double trail, int align /*0 centre, 1 leading, 2 trailing*/) {
    if (align == 1) return lead;
    if (align == 2) return -trail;
    return (lead - trail) / 2;
}
}  // namespace

// Lays picture and title side by side as one block and aligns that block in the content area. With
// 100 by 40 of content, a 20 by 20 picture and a 50 by 18 title, both centred, the block is 70
// wide and starts at x 15: the picture lands at (15, 10) and the title at (35, 11).
void UIButton::placeContent(const CGRect& content, CGRect& imageRect, CGRect& titleRect) {
    auto image = currentImage();
    CGSize is = image ? image->size() : CGSizeZero;
    // A picture larger than its room (the content area less the image insets) is shrunk into it,
    // each side at most the room's, as on the phone: insets are the usual way to show a large
    // picture smaller, and a large picture never spills over the views around the button. Insets
    // that leave no room on a side only move the picture; the content area bounds it there.
    const CGRect room = UIEdgeInsetsInsetRect(content, imageInsets_);
    const double roomWidth = room.size.width > 0 ? room.size.width : content.size.width;
    const double roomHeight = room.size.height > 0 ? room.size.height : content.size.height;
    is.width = std::min(is.width, std::max(0.0, roomWidth));
    is.height = std::min(is.height, std::max(0.0, roomHeight));
    CGSize ts = titleSize();
    // The title gets what the picture leaves over, and the label truncates the rest. The outer max
    // matters when negative image insets let the picture grow wider than the content area.
    double tw = std::max(0.0, std::min(ts.width, content.size.width - is.width));
    double total = is.width + tw;
    int h = 0;
    double x0;
    switch (contentHorizontalAlignment()) {
        case UIControlContentHorizontalAlignment::Left:
            x0 = content.origin.x;
            h = 1;
            break;
        case UIControlContentHorizontalAlignment::Right:
            x0 = content.origin.x + content.size.width - total;
            h = 2;
            break;
        default:
            x0 = content.origin.x + (content.size.width - total) / 2;
            break;
    }
    int v = 0;
    // Also sets v as a side effect, so it has to run before the shiftFor calls below that read v.
    auto yFor = [&](double height) {
        switch (contentVerticalAlignment()) {
            case UIControlContentVerticalAlignment::Top:
                v = 1;
                return content.origin.y;
            case UIControlContentVerticalAlignment::Bottom:
                v = 2;
                return content.origin.y + content.size.height - height;
            default:
                return content.origin.y + (content.size.height - height) / 2;
        }
    };
    imageRect = {{x0, yFor(is.height)}, is};
    titleRect = {{x0 + is.width, yFor(ts.height)}, {tw, ts.height}};
    imageRect = CGRectOffset(imageRect, shiftFor(imageInsets_.left, imageInsets_.right, h),
                             shiftFor(imageInsets_.top, imageInsets_.bottom, v));
    titleRect = CGRectOffset(titleRect, shiftFor(titleInsets_.left, titleInsets_.right, h),
                             shiftFor(titleInsets_.top, titleInsets_.bottom, v));
}

CGRect UIButton::titleRectForContentRect(const CGRect& contentRect) {
    CGRect i, t;
    placeContent(contentRect, i, t);
    return t;
}

CGRect UIButton::imageRectForContentRect(const CGRect& contentRect) {
    CGRect i, t;
    placeContent(contentRect, i, t);
    return i;
}

// Goes through the virtual rect methods, so a subclass that overrides one of them moves the
// matching subview without touching this method.
void UIButton::layoutSubviews() {
    CGRect content = contentRectForBounds(bounds());
    if (imageView_) imageView_->setFrame(imageRectForContentRect(content));
    if (titleLabel_) titleLabel_->setFrame(titleRectForContentRect(content));
}

// Picture and title add up in width while the taller one sets the height. A 20 by 20 picture
// beside a 50 by 18 title with content insets of 5 on every side gives 80 by 30. The background
// picture's size is a lower limit, and title and image insets do not count, since they shift or
// shrink content inside the button.
CGSize UIButton::sizeThatFits(CGSize) {
    if (type_ != UIButtonType::Custom && type_ != UIButtonType::System) return {22, 22};
    auto image = currentImage();
    CGSize is = image ? image->size() : CGSizeZero;
    CGSize ts = titleSize();
    CGSize s{is.width + ts.width + contentInsets_.left + contentInsets_.right,
             std::max(is.height, ts.height) + contentInsets_.top + contentInsets_.bottom};
    if (auto bg = currentBackgroundImage()) {
        s.width = std::max(s.width, bg->size().width);
        s.height = std::max(s.height, bg->size().height);
    }
    if (type_ == UIButtonType::System) s.height = std::max(s.height, 30.0);
    return s;
}

CGSize UIButton::intrinsicContentSize() { return sizeThatFits(CGSizeZero); }

void UIButton::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = bounds();
    if (auto bg = currentBackgroundImage())
        ctx->drawImage(*bg, backgroundRectForBounds(b), drawsImageDimmed(backgrounds_) ? kDisabledImageAlpha : 1);
    if (type_ == UIButtonType::DetailDisclosure || type_ == UIButtonType::InfoDark ||
        type_ == UIButtonType::InfoLight || type_ == UIButtonType::ContactAdd) {
        UIColor c = type_ == UIButtonType::InfoLight ? UIColor(1, 1, 1, 1) : tintColorValue();
        // A 20-point box centred in the bounds; at the default 22 by 22 it leaves one point on
        // every side for the stroke.
        CGRect circle{{b.origin.x + b.size.width / 2 - 10, b.origin.y + b.size.height / 2 - 10}, {20, 20}};
        ctx->strokeRect(circle, c, 1.5, 10);
        CGPoint m{circle.origin.x + 10, circle.origin.y + 10};
        if (type_ == UIButtonType::ContactAdd) {
            ctx->drawLine({m.x - 5, m.y}, {m.x + 5, m.y}, c, 1.5);
            ctx->drawLine({m.x, m.y - 5}, {m.x, m.y + 5}, c, 1.5);
        } else {
            ctx->drawLine({m.x, m.y - 2}, {m.x, m.y + 5}, c, 1.5);
            // The dot spans y -5.5 to -3.5 from the centre, which leaves a gap of 1.5 above the
            // stem that starts at -2.
            ctx->fillEllipse({{m.x - 1, m.y - 5.5}, {2, 2}}, c);
        }
    }
}

void UIButton::appendDumpAttributes(std::string& line) const {
    std::string title = currentTitle();
    if (!title.empty()) line += " title=" + UIDumpQuote(title);
    if (isSelected()) line += " selected";
    if (!isEnabled()) line += " disabled";
    if (isHighlighted()) line += " highlighted";
}
