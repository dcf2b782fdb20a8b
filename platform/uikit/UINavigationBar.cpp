/*
 * Keeps a stack of navigation items and turns the top one into subviews: a back button, bar button
 * items on both sides and a title between them. A change to an item or to the look calls
 * contentChanged, which only sets a flag and asks for layout; layoutSubviews then rebuilds all the
 * content once, however many changes came before. Items and bar button items point back to the bar
 * to report changes, so they are attached when they enter it and detached when they leave or the
 * bar is destroyed. Pushing and popping ask the delegate first and tell it afterwards. The
 * background and the bottom line are drawn by the bar itself.
 */
#include "platform/uikit/UINavigationBar.h"

#include <algorithm>

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"

// The back button of a bar: a button with the platform's chevron unless a back button
// background image is set.
class UINavigationBackButton : public UIButton {
public:
    // Turned off by the bar's rebuild when a background image is used, as the image then gives the
    // button its shape.
    bool drawsChevron = true;
    void drawRect(const CGRect& rect) override {
        UIButton::drawRect(rect);
        yv::Canvas* ctx = UIGraphicsGetCurrentContext();
        if (!ctx || !drawsChevron) return;
        CGRect b = bounds();
        double midY = b.origin.y + b.size.height / 2;
        UIColor c = *currentTitleColor();
        // Two strokes meeting at x 3 and reaching to x 11, within the 18 points that rebuild
        // leaves free left of the title. They take the title's current colour, so they fade with
        // it when the button is pressed.
        ctx->drawLine({b.origin.x + 11, midY - 10}, {b.origin.x + 3, midY}, c, 3);
        ctx->drawLine({b.origin.x + 3, midY}, {b.origin.x + 11, midY + 10}, c, 3);
    }
};

// ---- items ----

UINavigationItem::~UINavigationItem() = default;

// An item outside a bar has nobody to tell; one inside makes its bar rebuild at the next layout.
void UINavigationItem::changed() {
    if (bar_) bar_->navigationItemDidChange(this);
}
void UINavigationItem::setTitle(const std::string& title) {
    title_ = title;
    changed();
}
void UINavigationItem::setTitleView(std::shared_ptr<UIView> view) {
    titleView_ = std::move(view);
    changed();
}
std::shared_ptr<UIBarButtonItem> UINavigationItem::leftBarButtonItem() const {
    return left_.empty() ? nullptr : left_.front();
}
// Replaces the whole left list, not just its first entry; null empties it. The animation flag is
// ignored, here and in the other setters.
void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool) {
    left_.clear();
    if (item) left_.push_back(std::move(item));
    changed();
}
void UINavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) {
    // Nulls are dropped so that an empty list is the only sign of no items, which
    // leftBarButtonItem and the back button's rule in rebuild rely on.
    std::erase(items, nullptr);
    left_ = std::move(items);
    changed();
}
std::shared_ptr<UIBarButtonItem> UINavigationItem::rightBarButtonItem() const {
    return right_.empty() ? nullptr : right_.front();
}
void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool) {
    right_.clear();
    if (item) right_.push_back(std::move(item));
    changed();
}
void UINavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) {
    std::erase(items, nullptr);
    right_ = std::move(items);
    changed();
}
// Describes the button that leads back to this item: the bar reads it while this item lies
// directly below the top one.
void UINavigationItem::setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    back_ = std::move(item);
    changed();
}
void UINavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBackButton_ = hides;
    changed();
}
// When set, the back button is shown beside the left items; otherwise any left item takes its
// place.
void UINavigationItem::setLeftItemsSupplementBackButton(bool s) {
    supplementBack_ = s;
    changed();
}

// ---- appearance ----

UINavigationBar::Appearance& UINavigationBar::appearance() {
    static auto* a = new Appearance();
    return *a;
}

std::shared_ptr<UIImage> UINavigationBar::Appearance::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
    auto it = backgroundImages.find(metrics);
    return it != backgroundImages.end() ? it->second : nullptr;
}

// ---- bar ----

UINavigationBar::UINavigationBar() : UINavigationBar(CGRectZero) {}

// Starts from the shared appearance. The tint goes through UIView's setter because it belongs to
// the view and not just to the look.
UINavigationBar::UINavigationBar(const CGRect& frame) : UIView(frame), look_(appearance()) {
    if (look_.tintColor) UIView::setTintColor(look_.tintColor);
}

// The items are shared and may outlive the bar, and they report changes through their pointer to
// it, so both lists are detached here.
UINavigationBar::~UINavigationBar() {
    for (auto& i : items_) i->leaveBar({}, this);
    for (auto& i : shownItems_) i->leaveHost(hostBadge(), this);
}

// Marks the content as stale without building anything, so a series of setters costs one rebuild.
void UINavigationBar::contentChanged() {
    contentDirty_ = true;
    setNeedsLayout();
}

void UINavigationBar::setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool) {
    std::erase(items, nullptr);
    // The old items leave before the new ones are attached, so an item in both lists ends up
    // attached. The delegate is not asked or told.
    for (auto& i : items_) i->leaveBar({}, this);
    items_ = std::move(items);
    for (auto& i : items_) i->setBar({}, this);
    contentChanged();
}

void UINavigationBar::pushNavigationItem(const std::shared_ptr<UINavigationItem>& item, bool) {
    // Null and items already in the stack are ignored, so pushing cannot enter an item twice.
    if (!item || std::find(items_.begin(), items_.end(), item) != items_.end()) return;
    // Holds the bar through the delegate calls, which may release its last other owner.
    auto keep = self<UINavigationBar>();
    auto d = delegate();
    if (d && !d->navigationBarShouldPushItem(this, item.get())) return;
    items_.push_back(item);
    item->setBar({}, this);
    contentChanged();
    if (d) d->navigationBarDidPushItem(this, item.get());
}

// Gives null when the stack is empty, the delegate refuses, or the item has gone by the time the
// delegate answers. The last remaining item can be popped too.
std::shared_ptr<UINavigationItem> UINavigationBar::popNavigationItemAnimated(bool) {
    if (items_.empty()) return nullptr;
    auto keep = self<UINavigationBar>();
    auto top = items_.back();
    auto d = delegate();
    if (d && !d->navigationBarShouldPopItem(this, top.get())) return nullptr;
    // The delegate may have changed the items meanwhile.
    auto it = std::find(items_.begin(), items_.end(), top);
    if (it == items_.end()) return nullptr;
    // Erased by its found position, since the item may no longer be the last one. It is detached
    // before the delegate hears of the pop.
    items_.erase(it);
    top->leaveBar({}, this);
    contentChanged();
    if (d) d->navigationBarDidPopItem(this, top.get());
    return top;
}

std::shared_ptr<UINavigationItem> UINavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }
// The item below the top, the one a tap on the back button returns to; null with fewer than two
// items.
std::shared_ptr<UINavigationItem> UINavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

// The style also decides the title label's default colour, which is set when the content is built,
// so a rebuild is needed.
void UINavigationBar::setBarStyle(UIBarStyle s) {
    look_.barStyle = s;
    contentChanged();
}
void UINavigationBar::setBarTintColor(UIColorRef c) { look_.barTintColor = std::move(c); }
void UINavigationBar::setTitleTextAttributes(const UITextAttributes& a) {
    look_.titleTextAttributes = a;
    contentChanged();
}
void UINavigationBar::setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics) {
    look_.backgroundImages[metrics] = std::move(image);
}
std::shared_ptr<UIImage> UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
    return look_.backgroundImageForBarMetrics(metrics);
}
// Stored per metrics, though rebuild applies only the one for UIBarMetrics::Default.
void UINavigationBar::setTitleVerticalPositionAdjustment(double adjustment, UIBarMetrics metrics) {
    look_.titleVerticalPositionAdjustments[metrics] = adjustment;
    contentChanged();
}
// The buttons take their tint when they are made, so a new tint needs new buttons.
void UINavigationBar::setTintColor(UIColorRef color) {
    UIView::setTintColor(std::move(color));
    contentChanged();
}

void UINavigationBar::barItemDidChange(UIBarItem*) { contentChanged(); }
void UINavigationBar::navigationItemDidChange(UINavigationItem*) { contentChanged(); }

// Goes through the same pop as code would, so the delegate can refuse the tap. The bar is held
// because the delegate may let go of it.
void UINavigationBar::backButtonTapped(UIControl*) {
    auto keep = self<UINavigationBar>();
    popNavigationItemAnimated(true);
}

// Without a proposed width the current one is kept; the height is the fixed content height
// whatever is asked.
CGSize UINavigationBar::sizeThatFits(CGSize size) {
    return {size.width > 0 ? size.width : bounds().size.width, kContentHeight};
}

// Makes the view for one bar button item, or null for a null item or a space, which the caller
// then skips. The item is attached and remembered before either test, so even one without a view
// reports its changes and is detached at the next rebuild.
std::shared_ptr<UIView> UINavigationBar::viewForItem(const std::shared_ptr<UIBarButtonItem>& item) {
    if (!item) return nullptr;
    item->setHost(hostBadge(), this);
    shownItems_.push_back(item);
    // A custom view is used as it is, with its own size and none of the styling below.
    if (auto custom = item->customView()) return custom;
    if (item->isSystemItem() && (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace ||
                                 item->systemItem() == UIBarButtonSystemItem::FixedSpace))
        return nullptr;
    auto button = std::make_shared<UIButton>(UIButtonType::System);
    UITextAttributes normal = item->titleTextAttributesForState(UIControlStateNormal);
    UITextAttributes highlighted = item->titleTextAttributesForState(UIControlStateHighlighted);
    // The item's own tint wins over the bar's.
    UIColorRef tint = item->tintColor() ? item->tintColor() : tintColor();
    button->setTintColor(tint);
    // A font from the title attributes wins; otherwise a Done item is bold and the others regular,
    // at 17 points.
    auto font = normal.font ? normal.font
                            : (item->style() == UIBarButtonItemStyle::Done ? UIFont::boldSystemFontOfSize(17)
                                                                           : UIFont::systemFontOfSize(17));
    button->titleLabel()->setFont(font);
    if (normal.textColor) button->setTitleColor(normal.textColor, UIControlStateNormal);
    if (highlighted.textColor) button->setTitleColor(highlighted.textColor, UIControlStateHighlighted);
    if (normal.textShadowColor) button->setTitleShadowColor(normal.textShadowColor, UIControlStateNormal);
    if (normal.textShadowOffset) button->titleLabel()->setShadowOffset(*normal.textShadowOffset);
    button->setTitle(item->title(), UIControlStateNormal);
    if (item->image()) button->setImage(item->image(), UIControlStateNormal);
    if (auto bg = item->backgroundImageForState(UIControlStateNormal, UIBarMetrics::Default))
        button->setBackgroundImage(bg, UIControlStateNormal);
    if (auto bg = item->backgroundImageForState(UIControlStateHighlighted, UIBarMetrics::Default))
        button->setBackgroundImage(bg, UIControlStateHighlighted);
    button->setEnabled(item->isEnabled());
    // Measured only after the font, title and images are set, as they decide the size. A width set
    // on the item replaces the measured one, and a background image adds 20 on top: 50 becomes 70.
    // The height is at least 30 but never above the content height.
    CGSize s = button->sizeThatFits(CGSizeZero);
    if (item->width() > 0) s.width = item->width();
    if (item->backgroundImageForState(UIControlStateNormal, UIBarMetrics::Default)) s.width += 20;
    s.height = std::min(std::max(s.height, 30.0), kContentHeight);
    button->setFrame({{0, 0}, s});
    // Taps go straight to the item; the bar takes no part in them.
    button->addTarget(item, &UIBarButtonItem::buttonTapped, UIControlEventTouchUpInside);
    return button;
}

// Throws away the old content and builds it anew from the top item: first the side views, then the
// title in the space they leave.
void UINavigationBar::rebuild() {
    for (auto& v : contentViews_)
        if (v->superviewPointer() == this) v->removeFromSuperview();
    contentViews_.clear();
    backButton_.reset();
    // Detaches the items shown before; those still in use are attached again by viewForItem.
    for (auto& i : shownItems_) i->leaveHost(hostBadge(), this);
    shownItems_.clear();

    CGRect b = bounds();
    double ch = std::min(kContentHeight, b.size.height);
    // The content sits in a strip at the bottom of the bar: a bar 20 points higher than the
    // content height leaves its top 20 points free.
    double y0 = b.origin.y + b.size.height - ch;
    auto top = topItem();
    if (!top) return;
    auto back = backItem();
    // Centres a height within that strip: 30 points in a strip of 44 start 7 below its top.
    auto centreY = [&](double h) { return y0 + (ch - h) / 2; };

    std::vector<std::shared_ptr<UIView>> left, right;
    bool hasLeft = !top->leftBarButtonItems().empty();
    // There must be an item to go back to, the top item must not hide the button, and left items
    // replace it unless they are marked as supplementing it.
    if (back && !top->hidesBackButton() && (!hasLeft || top->leftItemsSupplementBackButton())) {
        auto backBarItem = back->backBarButtonItem();
        // The title comes from the previous item's back bar item, then from the previous item's
        // own title, then from the fixed text. An empty title counts as missing at each step.
        std::string title = backBarItem && !backBarItem->title().empty() ? backBarItem->title()
                            : !back->title().empty()                     ? back->title()
                                                                         : "返回";
        auto button = std::make_shared<UINavigationBackButton>();
        const auto& look = UIBarButtonItem::appearance();
        // A back bar item answers for its own images and title offset; without one the shared bar
        // button appearance does.
        auto bgNormal =
            backBarItem ? backBarItem->backButtonBackgroundImageForState(UIControlStateNormal, UIBarMetrics::Default)
                        : look.backButtonBackgroundImageForState(UIControlStateNormal, UIBarMetrics::Default);
        auto bgHighlighted =
            backBarItem
                ? backBarItem->backButtonBackgroundImageForState(UIControlStateHighlighted, UIBarMetrics::Default)
                : look.backButtonBackgroundImageForState(UIControlStateHighlighted, UIBarMetrics::Default);
        UIOffset adjust = backBarItem
                              ? backBarItem->backButtonTitlePositionAdjustmentForBarMetrics(UIBarMetrics::Default)
                              : look.backButtonTitlePositionAdjustmentForBarMetrics(UIBarMetrics::Default);
        // Font, colours and shadow are read from the shared appearance even when there is a back
        // bar item.
        auto it = look.titleTextAttributes.find(UIControlStateNormal);
        UITextAttributes attrs = it != look.titleTextAttributes.end() ? it->second : UITextAttributes{};
        button->titleLabel()->setFont(attrs.font ? attrs.font : UIFont::systemFontOfSize(17));
        button->setTitleColor(attrs.textColor ? attrs.textColor : tintColor(), UIControlStateNormal);
        // The pressed title keeps its colour at 0.3 alpha, and the chevron follows it.
        button->setTitleColor((attrs.textColor ? attrs.textColor : tintColor())->colorWithAlphaComponent(0.3),
                              UIControlStateHighlighted);
        if (attrs.textShadowColor) button->setTitleShadowColor(attrs.textShadowColor, UIControlStateNormal);
        if (attrs.textShadowOffset) button->titleLabel()->setShadowOffset(*attrs.textShadowOffset);
        button->setTitle(title, UIControlStateNormal);
        // Opposite insets on facing sides move the title without resizing its area: a vertical
        // offset of 2 gives 2 at the top and -2 at the bottom.
        button->setTitleEdgeInsets({adjust.vertical, adjust.horizontal, -adjust.vertical, -adjust.horizontal});
        CGSize ts = button->titleLabel()->sizeThatFits(CGSizeZero);
        CGSize s;
        if (bgNormal) {
            button->drawsChevron = false;
            button->setBackgroundImage(bgNormal, UIControlStateNormal);
            if (bgHighlighted) button->setBackgroundImage(bgHighlighted, UIControlStateHighlighted);
            button->setContentEdgeInsets({0, 12, 0, 6});
            // The 18 is the sum of the insets, 12 and 6. The button is never smaller than its
            // image: a title of 40 needs 58, but an image 60 wide makes it 60.
            s = {std::max(ts.width + 18, bgNormal->size().width), std::max(30.0, bgNormal->size().height)};
        } else {
            // The left inset leaves room for the chevron, and the width below adds the same 18.
            button->setContentEdgeInsets({0, 18, 0, 0});
            s = {ts.width + 18, std::max(30.0, ts.height)};
        }
        // An image higher than the strip must not make the button stick out of it.
        s.height = std::min(s.height, ch);
        button->setFrame({{0, 0}, s});
        button->addTarget(self<UINavigationBar>(), &UINavigationBar::backButtonTapped, UIControlEventTouchUpInside);
        backButton_ = button;
        left.push_back(button);
    }
    for (auto& item : top->leftBarButtonItems())
        if (auto v = viewForItem(item)) left.push_back(v);
    for (auto& item : top->rightBarButtonItems())
        if (auto v = viewForItem(item)) right.push_back(v);

    // Left views run from the edge with 8 points before and between them. Widths of 50 and 30 in a
    // bar starting at 0 go to 8 and 66 and leave x at 104, where the title may begin.
    double x = b.origin.x + 8;
    for (auto& v : left) {
        CGSize s = v->frame().size;
        v->setFrame({{x, centreY(s.height)}, s});
        addSubview(v);
        contentViews_.push_back(v);
        x += s.width + 8;
    }
    // Right views run inwards, so the first item is the outermost. In a bar 320 wide, widths of 50
    // and 30 go to 262 and 224 and leave xr at 216, where the title must end.
    double xr = b.origin.x + b.size.width - 8;
    for (auto& v : right) {
        CGSize s = v->frame().size;
        xr -= s.width;
        v->setFrame({{xr, centreY(s.height)}, s});
        addSubview(v);
        contentViews_.push_back(v);
        xr -= 8;
    }
    double adjust = 0;
    if (auto it = look_.titleVerticalPositionAdjustments.find(UIBarMetrics::Default);
        it != look_.titleVerticalPositionAdjustments.end())
        adjust = it->second;
    double midX = b.origin.x + b.size.width / 2;
    // Centres the title in the bar, then shifts it off the side views and cuts its width to the
    // gap between them. With x 104, xr 312 and a bar of 320, a title of 150 would start at 85 and
    // is moved to 104. It reads x and xr by reference, so both loops must have run; with no gap
    // left the width is 0.
    auto placeTitle = [&](const std::shared_ptr<UIView>& v, CGSize s) {
        double w = std::min(s.width, std::max(0.0, xr - x));
        double left = std::max(x, std::min(midX - w / 2, xr - w));
        v->setFrame({{left, centreY(s.height) + adjust}, {w, s.height}});
        addSubview(v);
        contentViews_.push_back(v);
    };
    // A title view takes precedence over the title text and keeps its own size where there is
    // room.
    if (auto tv = top->titleView()) {
        placeTitle(tv, tv->frame().size);
    } else if (!top->title().empty()) {
        auto label = std::make_shared<UILabel>();
        const auto& a = look_.titleTextAttributes;
        label->setFont(a.font ? a.font : UIFont::boldSystemFontOfSize(17));
        // Without a colour of its own the title is black on the default style and white on the
        // others, to stand out from the fill that drawRect picks.
        label->setTextColor(
            a.textColor ? a.textColor
                        : (look_.barStyle == UIBarStyle::Default ? UIColor::blackColor() : UIColor::whiteColor()));
        if (a.textShadowColor) label->setShadowColor(a.textShadowColor);
        if (a.textShadowOffset) label->setShadowOffset(*a.textShadowOffset);
        label->setTextAlignment(NSTextAlignment::Center);
        label->setText(top->title());
        placeTitle(label, label->sizeThatFits(CGSizeZero));
    }
}

void UINavigationBar::layoutSubviews() {
    if (contentDirty_) {
        // Cleared before the rebuild, so a change reported while it runs is kept for another
        // layout instead of being lost.
        contentDirty_ = false;
        rebuild();
    }
    // Keeps the content above other subviews added to the bar. A view that has since moved to
    // another superview is left alone.
    for (auto& v : contentViews_)
        if (v->superviewPointer() == this) bringSubviewToFront(v.get());
}

void UINavigationBar::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = bounds();
    // A background image hides both tint and style; without one the bar tint is used, and then the
    // style's light or dark grey.
    if (auto bg = look_.backgroundImageForBarMetrics(UIBarMetrics::Default)) {
        ctx->drawImage(*bg, b);
    } else {
        UIColor fill = look_.barTintColor                      ? *look_.barTintColor
                       : look_.barStyle == UIBarStyle::Default ? UIColor(0.97, 0.97, 0.97, 1)
                                                               : UIColor(0.1, 0.1, 0.1, 1);
        ctx->fillRect(b, fill);
    }
    // A shadow image is drawn one point high just below the bar, outside its bounds; without one a
    // half-point line is drawn inside the bottom edge.
    if (look_.shadowImage)
        ctx->drawImage(*look_.shadowImage, {{b.origin.x, b.origin.y + b.size.height}, {b.size.width, 1}});
    else
        ctx->fillRect({{b.origin.x, b.origin.y + b.size.height - 0.5}, {b.size.width, 0.5}}, UIColor(0, 0, 0, 0.3));
}
