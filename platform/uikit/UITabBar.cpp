/*
 * Builds one button per item, lays the buttons out in equal widths and keeps their selected state
 * in step with the bar's. Setting items marks the buttons stale; rebuild replaces them at once or,
 * while the bar has no shared owner yet, at the first layout. A tap reaches itemButtonTapped,
 * which either hands the index to the tab bar controller or selects the item and tells the
 * delegate. Buttons read title, pictures and badge from their item each time they draw.
 */
#include "platform/uikit/UITabBar.h"

#include <algorithm>

#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITabBarController.h"

// ---- item ----

UITabBarItem::UITabBarItem(const std::string& title, std::shared_ptr<UIImage> image, int64_t tag) {
    UIBarItem::setTitle(title);
    UIBarItem::setImage(std::move(image));
    setTag(tag);
}

UITabBarItem::UITabBarItem(const std::string& title, std::shared_ptr<UIImage> image,
                           std::shared_ptr<UIImage> selectedImage)
    : selectedImage_(std::move(selectedImage)) {
    UIBarItem::setTitle(title);
    UIBarItem::setImage(std::move(image));
}

void UITabBarItem::setSelectedImage(std::shared_ptr<UIImage> image) {
    selectedImage_ = std::move(image);
    changed();
}
void UITabBarItem::setBadgeValue(std::optional<std::string> badge) {
    badge_ = std::move(badge);
    changed();
}
void UITabBarItem::setFinishedSelectedImage(std::shared_ptr<UIImage> selected, std::shared_ptr<UIImage> unselected) {
    finishedSelected_ = std::move(selected);
    finishedUnselected_ = std::move(unselected);
    changed();
}
void UITabBarItem::setTitlePositionAdjustment(UIOffset o) {
    titleAdjustment_ = o;
    changed();
}
// Selected tries the finished selected picture, then selectedImage, then the plain image.
// Unselected tries the finished unselected picture, then the plain image.
std::shared_ptr<UIImage> UITabBarItem::imageForSelected(bool selected) const {
    if (selected) {
        if (finishedSelected_) return finishedSelected_;
        if (selectedImage_) return selectedImage_;
    } else if (finishedUnselected_) {
        return finishedUnselected_;
    }
    return image();
}

// ---- button ----

UITabBarButton::UITabBarButton(UITabBar* bar, std::shared_ptr<UITabBarItem> item)
    : UIControl(CGRectZero), bar_(bar), item_(std::move(item)) {}

void UITabBarButton::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx || !item_) return;
    CGRect b = bounds();
    bool sel = isSelected();
    bool hasTitle = !item_->title().empty();
    if (auto img = item_->imageForSelected(sel)) {
        CGSize s = img->size();
        // Without a title the picture is centred: 25 points high in a 49 point bar, it starts at
        // 12. With a title it starts at 4, leaving the bottom strip for the text.
        double y = hasTitle ? b.origin.y + 4 : b.origin.y + (b.size.height - s.height) / 2;
        UIEdgeInsets in = item_->imageInsets();
        // The insets shift the picture and do not scale it: a left inset of 5 with a right inset
        // of 0 moves it 5 points to the right.
        ctx->drawImage(*img,
                       {{b.origin.x + (b.size.width - s.width) / 2 + in.left - in.right, y + in.top - in.bottom}, s});
    }
    if (hasTitle) {
        UITextAttributes a = item_->titleTextAttributesForState(sel ? UIControlStateSelected : UIControlStateNormal);
        yv::TextStyle style;
        style.font = a.font ? a.font : UIFont::systemFontOfSize(10);
        UIColorRef tint = bar_ && bar_->selectedImageTintColor() ? bar_->selectedImageTintColor() : tintColor();
        // The item's own text colour wins. Without one, a selected title takes the tint and an
        // unselected one a fixed grey.
        style.color = a.textColor ? a.textColor : (sel ? tint : UIColor::colorWithWhite(0.57));
        style.alignment = NSTextAlignment::Center;
        style.numberOfLines = 1;
        style.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
        UIOffset adj = item_->titlePositionAdjustment();
        ctx->drawText(
            {yv::TextRun{item_->title(), nullptr, nullptr}},
            {{b.origin.x + adj.horizontal, b.origin.y + b.size.height - 15 + adj.vertical}, {b.size.width, 14}}, style);
    }
    if (item_->badgeValue()) {
        const std::string& text = *item_->badgeValue();
        yv::TextStyle style;
        style.font = UIFont::systemFontOfSize(13);
        style.color = UIColor::whiteColor();
        style.alignment = NSTextAlignment::Center;
        // An empty badge string still draws the red pill, without text; an absent badge draws
        // nothing.
        CGSize ts = text.empty() ? CGSizeZero : yv::TextLayout::measure(text, style, CGSizeZero);
        // The pill is at least as wide as it is high: text 6 points wide gives max(18, 16) = 18, a
        // circle, and text 20 wide gives 30.
        double w = std::max(18.0, ts.width + 10);
        CGRect r{{b.origin.x + b.size.width / 2 + 6, b.origin.y + 2}, {w, 18}};
        ctx->fillRect(r, UIColor(1, 0.23, 0.19, 1), 9);
        if (!text.empty())
            ctx->drawText({yv::TextRun{text, nullptr, nullptr}}, CGRectInset(r, 0, (18 - ts.height) / 2), style);
    }
}

void UITabBarButton::appendDumpAttributes(std::string& line) const {
    if (item_ && !item_->title().empty()) line += " title=" + UIDumpQuote(item_->title());
    if (item_ && item_->badgeValue()) line += " badge=" + UIDumpQuote(*item_->badgeValue());
    if (isSelected()) line += " selected";
}

// ---- bar ----

UITabBar::Appearance& UITabBar::appearance() {
    // Shared defaults. Each bar copies them in its constructor, so a later change affects bars
    // made afterwards, not those that exist.
    static auto* a = new Appearance();
    return *a;
}

UITabBar::UITabBar() : UITabBar(CGRectZero) {}

UITabBar::UITabBar(const CGRect& frame) : UIView(frame), look_(appearance()) {
    if (look_.tintColor) UIView::setTintColor(look_.tintColor);
    background_ = std::make_shared<UIImageView>(bounds());
    background_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    background_->setImage(look_.backgroundImage);
    addSubview(background_);
}

UITabBar::~UITabBar() {
    // Items are shared and may outlive the bar, so each is told that this host is gone.
    for (auto& i : items_) i->leaveHost(hostBadge(), this);
}

void UITabBar::setItems(std::vector<std::shared_ptr<UITabBarItem>> items, bool) {
    std::erase(items, nullptr);
    // Old items leave before new ones are attached. In the other order, an item present in both
    // lists would end up detached.
    for (auto& i : items_) i->leaveHost(hostBadge(), this);
    items_ = std::move(items);
    for (auto& i : items_) i->setHost(hostBadge(), this);
    // The selection survives if its item is still in the list; otherwise nothing is selected, and
    // no neighbour takes its place.
    if (selected_ && std::find(items_.begin(), items_.end(), selected_) == items_.end()) selected_ = nullptr;
    itemsDirty_ = true;
    rebuild();
    setNeedsLayout();
}

void UITabBar::setSelectedItem(std::shared_ptr<UITabBarItem> item) {
    // An item that is not in this bar is ignored, while null passes and clears the selection. The
    // delegate is not told about either.
    if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) return;
    selected_ = std::move(item);
    for (auto& b : buttons_) b->setSelected(b->item() == selected_);
}

void UITabBar::setBackgroundImage(std::shared_ptr<UIImage> image) {
    look_.backgroundImage = image;
    background_->setImage(std::move(image));
}

// The layout this requests copies the item's enabled state to its button again.
void UITabBar::barItemDidChange(UIBarItem*) { setNeedsLayout(); }

std::vector<std::shared_ptr<UITabBarButton>> UITabBar::itemButtons() const { return buttons_; }

void UITabBar::rebuild() {
    if (!itemsDirty_) return;
    auto me = self<UITabBar>();
    // The buttons' target needs a shared pointer to the bar. The dirty flag stays set on this
    // path, so layoutSubviews tries again.
    if (!me && !items_.empty()) return;  // under construction: built at the first layout
    itemsDirty_ = false;
    for (auto& b : buttons_)
        if (b->superviewPointer() == this) b->removeFromSuperview();
    buttons_.clear();
    for (auto& item : items_) {
        auto b = std::make_shared<UITabBarButton>(this, item);
        b->setSelected(item == selected_);
        if (me) b->addTarget(me, &UITabBar::itemButtonTapped, UIControlEventTouchUpInside);
        // Buttons sit right above the background, below views added to the bar.
        insertSubviewAtIndex(b, static_cast<int64_t>(1 + buttons_.size()));
        buttons_.push_back(b);
    }
}

void UITabBar::layoutSubviews() {
    rebuild();
    CGRect b = bounds();
    background_->setFrame(b);
    size_t n = buttons_.size();
    if (n == 0) return;
    // A bar 320 wide with 5 items gives 64 points each, so the button at index 3 starts at 192.
    double w = b.size.width / static_cast<double>(n);
    for (size_t i = 0; i < n; ++i) {
        buttons_[i]->setFrame({{b.origin.x + w * static_cast<double>(i), b.origin.y}, {w, b.size.height}});
        buttons_[i]->setEnabled(buttons_[i]->item()->isEnabled());
    }
}

// A width of zero or less falls back to the bar's current width; the requested height is ignored.
CGSize UITabBar::sizeThatFits(CGSize size) { return {size.width > 0 ? size.width : bounds().size.width, kHeight}; }

void UITabBar::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = bounds();
    if (!look_.backgroundImage)
        ctx->fillRect(b, look_.barTintColor ? *look_.barTintColor : UIColor(0.97, 0.97, 0.97, 1));
    ctx->fillRect({b.origin, {b.size.width, 0.5}}, UIColor(0, 0, 0, 0.3));
}

void UITabBar::itemButtonTapped(UIControl* sender) {
    auto button = dynamic_cast<UITabBarButton*>(sender);
    if (!button) return;
    auto keep = self<UITabBar>();
    auto item = button->item();
    // The item is looked up again because the list may have changed since this button was made.
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    if (controller_) {
        // The controller may refuse the tap, so nothing is selected here: show() sets the bar's
        // selection if the tap goes through. The bar's own delegate is not called on this path.
        controller_->userSelectedIndex({}, static_cast<int64_t>(it - items_.begin()));
        return;
    }
    setSelectedItem(item);
    if (auto d = delegate()) d->tabBarDidSelectItem(this, item.get());
}
