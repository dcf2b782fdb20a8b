/*
 * Shows bar button items as a row of views and draws the bar behind them. A change of the items,
 * of one item or of the tint only sets dirty_ and asks for layout; the next layoutSubviews then
 * rebuilds views_, which runs parallel to items_ with null for spaces, and places the views from
 * left to right. Code that needs an item's view must therefore let layout run first, as
 * viewForItem does. Drawing is separate from this and can be taken over for all toolbars by one
 * shared function.
 */
#include "platform/uikit/UIToolbar.h"

#include <algorithm>

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"

namespace {
// Allocated on first use and not deleted, so a toolbar drawn or destroyed while the program exits
// still finds it.
UIToolbar::DrawRectOverride& drawOverride() {
    static auto* d = new UIToolbar::DrawRectOverride();
    return *d;
}
bool isSpace(const UIBarButtonItem& item, UIBarButtonSystemItem which) {
    return item.isSystemItem() && item.systemItem() == which;
}
}  // namespace

void UIToolbar::setDrawRectOverride(DrawRectOverride drawer) { drawOverride() = std::move(drawer); }
void UIToolbar::resetForTesting() { drawOverride() = nullptr; }

UIToolbar::UIToolbar() : UIToolbar(CGRectMake(0, 0, 320, kHeight)) {}

UIToolbar::UIToolbar(const CGRect& frame) : UIView(frame) {}

// The items are shared and can outlive the bar, so each one is told that this bar is no longer its
// host.
UIToolbar::~UIToolbar() {
    for (auto& i : items_) i->leaveHost(hostBadge(), this);
}

void UIToolbar::setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) {
    // The loops below and makeView dereference each item without a check, so null entries must go
    // first.
    std::erase(items, nullptr);
    // The old items leave before the new ones are hosted: for an item in both lists setHost is
    // then the last call, and it stays tied to this bar.
    for (auto& i : items_) i->leaveHost(hostBadge(), this);
    items_ = std::move(items);
    for (auto& i : items_) i->setHost(hostBadge(), this);
    dirty_ = true;
    setNeedsLayout();
}

void UIToolbar::setBackgroundImage(std::shared_ptr<UIImage> image, UIBarPosition position, UIBarMetrics metrics) {
    backgrounds_[{position, metrics}] = std::move(image);
}

std::shared_ptr<UIImage> UIToolbar::backgroundImageForToolbarPosition(UIBarPosition position,
                                                                      UIBarMetrics metrics) const {
    auto it = backgrounds_.find({position, metrics});
    // Only the position falls back to Any, the metrics must match. A null picture stored for the
    // exact position counts as found and so hides the one for Any.
    if (it == backgrounds_.end()) it = backgrounds_.find({UIBarPosition::Any, metrics});
    return it != backgrounds_.end() ? it->second : nullptr;
}

void UIToolbar::setShadowImage(std::shared_ptr<UIImage> image, UIBarPosition) { shadowImage_ = std::move(image); }

void UIToolbar::barItemDidChange(UIBarItem*) {
    dirty_ = true;
    setNeedsLayout();
}

// makeView copies the tint into the buttons, so a new tint shows only after they are built again.
void UIToolbar::setTintColor(UIColorRef color) {
    UIView::setTintColor(std::move(color));
    dirty_ = true;
    setNeedsLayout();
}

std::shared_ptr<UIView> UIToolbar::viewForItem(const UIBarButtonItem* item) {
    // Runs a pending rebuild first, so that views_ matches items_ index by index.
    layoutIfNeeded();
    for (size_t i = 0; i < items_.size() && i < views_.size(); ++i)
        if (items_[i].get() == item) return views_[i];
    return nullptr;
}

std::shared_ptr<UIView> UIToolbar::makeView(const std::shared_ptr<UIBarButtonItem>& item) {
    if (isSpace(*item, UIBarButtonSystemItem::FlexibleSpace) || isSpace(*item, UIBarButtonSystemItem::FixedSpace))
        return nullptr;
    if (auto custom = item->customView()) return custom;
    auto button = std::make_shared<UIButton>(UIButtonType::System);
    UITextAttributes normal = item->titleTextAttributesForState(UIControlStateNormal);
    // The item's own tint goes before the bar's. For the title, a text colour among the item's
    // attributes goes before both.
    UIColorRef tint = item->tintColor() ? item->tintColor() : tintColor();
    button->setTintColor(tint);
    button->titleLabel()->setFont(normal.font                                   ? normal.font
                                  : item->style() == UIBarButtonItemStyle::Done ? UIFont::boldSystemFontOfSize(17)
                                                                                : UIFont::systemFontOfSize(17));
    button->setTitleColor(normal.textColor ? normal.textColor : tint, UIControlStateNormal);
    button->setTitleColor((normal.textColor ? normal.textColor : tint)->colorWithAlphaComponent(0.3),
                          UIControlStateHighlighted);
    std::string title = item->title();
    if (title.empty() && item->isSystemItem()) title = UIBarButtonItem::systemItemTitle(item->systemItem());
    button->setTitle(title, UIControlStateNormal);
    if (item->image()) button->setImage(item->image(), UIControlStateNormal);
    if (auto bg = item->backgroundImageForState(UIControlStateNormal, UIBarMetrics::Default))
        button->setBackgroundImage(bg, UIControlStateNormal);
    button->setEnabled(item->isEnabled());
    CGSize s = button->sizeThatFits(CGSizeZero);
    // A positive item width replaces the fitted one. The height is kept between 30 and kHeight: a
    // fitted 22 becomes 30, a fitted 50 becomes 44.
    if (item->width() > 0) s.width = item->width();
    s.height = std::min(std::max(s.height, 30.0), kHeight);
    button->setFrame({{0, 0}, s});
    button->addTarget(item, &UIBarButtonItem::buttonTapped, UIControlEventTouchUpInside);
    return button;
}

void UIToolbar::rebuild() {
    // A custom view belongs to the application and may have been put into another view since; it
    // is removed only while it is still in this bar.
    for (auto& v : views_)
        if (v && v->superviewPointer() == this) v->removeFromSuperview();
    views_.clear();
    for (auto& item : items_) views_.push_back(makeView(item));
}

void UIToolbar::layoutSubviews() {
    if (dirty_) {
        // Cleared before the rebuild, so a change reported while the views are made marks the bar
        // again for the next pass.
        dirty_ = false;
        rebuild();
    }
    CGRect b = bounds();
    double fixed = 0;
    int flexible = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        // The spacing goes between all neighbours, spaces included. The second loop must add up
        // the same way, or the last item misses the right margin.
        if (i > 0) fixed += kSpacing;
        if (isSpace(*items_[i], UIBarButtonSystemItem::FlexibleSpace))
            ++flexible;
        else if (isSpace(*items_[i], UIBarButtonSystemItem::FixedSpace))
            fixed += items_[i]->width();
        else if (views_[i])
            fixed += views_[i]->frame().size.width;
    }
    // In a bar 320 wide, two buttons of 50 with a flexible space between them give fixed = 100 + 2
    // * 10 = 120 and a share of 320 - 24 - 120 = 176. The second button then starts at 12 + 50 +
    // 10 + 176 + 10 = 258 and ends at 308, the right margin. When the items are too wide the share
    // is 0 and the row runs on past the margin.
    double share = flexible > 0 ? std::max(0.0, b.size.width - 2 * kMargin - fixed) / flexible : 0;
    double x = b.origin.x + kMargin;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i > 0) x += kSpacing;
        if (isSpace(*items_[i], UIBarButtonSystemItem::FlexibleSpace)) {
            x += share;
            continue;
        }
        if (isSpace(*items_[i], UIBarButtonSystemItem::FixedSpace)) {
            x += items_[i]->width();
            continue;
        }
        auto& v = views_[i];
        if (!v) continue;
        CGSize s = v->frame().size;
        v->setFrame({{x, b.origin.y + (b.size.height - s.height) / 2}, s});
        // addSubview asks for another layout of the bar. This check lets that next pass find
        // nothing to add, where adding again each time would keep asking for layout without end.
        if (v->superviewPointer() != this) addSubview(v);
        x += s.width;
    }
}

// A width of zero or less means no proposal, and the present width is kept.
CGSize UIToolbar::sizeThatFits(CGSize size) { return {size.width > 0 ? size.width : bounds().size.width, kHeight}; }

void UIToolbar::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = bounds();
    // The replacement draws everything: neither the background nor the line at the top is added to
    // it.
    if (auto& custom = drawOverride()) {
        custom(*this, *ctx, b);
        return;
    }
    if (auto bg = backgroundImageForToolbarPosition(UIBarPosition::Any, UIBarMetrics::Default)) {
        ctx->drawImage(*bg, b);
    } else {
        UIColor fill = barTintColor                      ? *barTintColor
                       : barStyle == UIBarStyle::Default ? UIColor(0.97, 0.97, 0.97, 1)
                                                         : UIColor(0.1, 0.1, 0.1, 1);
        ctx->fillRect(b, fill);
    }
    // The shadow picture lies one point above the bar's bounds, while the hairline used without it
    // lies inside the top edge.
    if (shadowImage_)
        ctx->drawImage(*shadowImage_, {{b.origin.x, b.origin.y - 1}, {b.size.width, 1}});
    else
        ctx->fillRect({b.origin, {b.size.width, 0.5}}, UIColor(0, 0, 0, 0.3));
}
