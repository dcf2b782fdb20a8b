/*
 * Keeps what a bar item shows and tells the bar showing it when any of that changes. A new bar
 * button item starts from a copy of the shared appearance, then applies its own title, image or
 * system item over it. Later setters write to the item and end in changed(), which reaches the bar
 * through the host pointer. A tap comes back through buttonTapped to sendAction, which runs the
 * stored target and action with the item as sender.
 */
#include "platform/uikit/UIBarButtonItem.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIView.h"

// ---- UIBarItem ----

UIBarItem::~UIBarItem() = default;

// The host is null until a bar shows the item, so setters called before that only store their
// value.
void UIBarItem::changed() {
    if (host_) host_->barItemDidChange(this);
}
void UIBarItem::setTitle(const std::string& title) {
    title_ = title;
    changed();
}
void UIBarItem::setImage(std::shared_ptr<UIImage> image) {
    image_ = std::move(image);
    changed();
}
void UIBarItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
}
void UIBarItem::setImageInsets(const UIEdgeInsets& i) {
    imageInsets_ = i;
    changed();
}
// Replaces the whole set stored for that state; attributes from an earlier call are not merged in.
void UIBarItem::setTitleTextAttributes(const UITextAttributes& attributes, UIControlState state) {
    titleTextAttributes_[state] = attributes;
    changed();
}
// Matches the exact state first, then falls back to normal. With attributes set only for normal,
// asking for the disabled state gives the normal ones; with nothing set it gives an empty set.
UITextAttributes UIBarItem::titleTextAttributesForState(UIControlState state) const {
    auto it = titleTextAttributes_.find(state);
    if (it != titleTextAttributes_.end()) return it->second;
    it = titleTextAttributes_.find(UIControlStateNormal);
    return it != titleTextAttributes_.end() ? it->second : UITextAttributes{};
}

// ---- appearance ----

namespace {
// Looks up without inserting, so it works on const maps. A missing key gives a default-constructed
// value, which for images is a null pointer.
template <class M, class K>
typename M::mapped_type find(const M& m, const K& k) {
    auto it = m.find(k);
    return it != m.end() ? it->second : typename M::mapped_type{};
}
}  // namespace

// Created on first use and never deleted, so the reference stays valid until the process ends.
// Callers change the shared object through it.
UIBarButtonItem::Appearance& UIBarButtonItem::appearance() {
    static auto* a = new Appearance();
    return *a;
}

// The state and metrics must both match: unlike title attributes, there is no fallback to normal.
// An image set only for the normal state gives null for the highlighted one, so the caller has to
// choose a substitute.
std::shared_ptr<UIImage> UIBarButtonItem::Appearance::backgroundImageForState(UIControlState state,
                                                                              UIBarMetrics metrics) const {
    return find(backgroundImages, std::make_pair(state, metrics));
}
std::shared_ptr<UIImage> UIBarButtonItem::Appearance::backButtonBackgroundImageForState(UIControlState state,
                                                                                        UIBarMetrics metrics) const {
    return find(backButtonBackgroundImages, std::make_pair(state, metrics));
}
UIOffset UIBarButtonItem::Appearance::backButtonTitlePositionAdjustmentForBarMetrics(UIBarMetrics metrics) const {
    return find(backButtonTitlePositionAdjustments, metrics);
}
UIOffset UIBarButtonItem::Appearance::titlePositionAdjustmentForBarMetrics(UIBarMetrics metrics) const {
    return find(titlePositionAdjustments, metrics);
}

// ---- UIBarButtonItem ----

UIBarButtonItem::UIBarButtonItem() { takeAppearance(); }

UIBarButtonItem::UIBarButtonItem(const std::string& title, UIBarButtonItemStyle style) : style_(style) {
    takeAppearance();
    UIBarItem::setTitle(title);
}

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style) : style_(style) {
    takeAppearance();
    UIBarItem::setImage(std::move(image));
}

// systemItem_ is Done by default, so systemItem() means something only when isSystemItem() is
// true.
UIBarButtonItem::UIBarButtonItem(UIBarButtonSystemItem systemItem) : isSystem_(true), systemItem_(systemItem) {
    takeAppearance();
    if (systemItem == UIBarButtonSystemItem::Done) style_ = UIBarButtonItemStyle::Done;
    UIBarItem::setTitle(systemItemTitle(systemItem));
}

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIView> customView) : customView_(std::move(customView)) {
    takeAppearance();
}

// Takes a snapshot, so later changes to the shared appearance do not reach existing items. Title
// attributes and tint are also copied into their own members because their getters read those, not
// look_.
void UIBarButtonItem::takeAppearance() {
    look_ = appearance();
    titleTextAttributes_ = look_.titleTextAttributes;
    tintColor_ = look_.tintColor;
}

std::string UIBarButtonItem::systemItemTitle(UIBarButtonSystemItem item) {
    switch (item) {
        case UIBarButtonSystemItem::Done:
            return "完成";
        case UIBarButtonSystemItem::Cancel:
            return "取消";
        case UIBarButtonSystemItem::Edit:
            return "编辑";
        case UIBarButtonSystemItem::Save:
            return "存储";
        case UIBarButtonSystemItem::Add:
            return "+";
        case UIBarButtonSystemItem::Undo:
            return "撤销";
        case UIBarButtonSystemItem::Redo:
            return "重做";
        case UIBarButtonSystemItem::Trash:  // the phone drew a waste-bin picture
            return "删除";
        case UIBarButtonSystemItem::FlexibleSpace:
        case UIBarButtonSystemItem::FixedSpace:
            return "";
        default:
            return "";
    }
}

void UIBarButtonItem::sendAction() {
    if (!isEnabled()) return;
    // Holds the item while its action runs, since the action may drop the last other reference to
    // it.
    auto keep = self<UIBarButtonItem>();
    uikit_detail::sendTargetActions(action_, this, nullptr);
}

// The button is ignored, so the action receives the item instead.
void UIBarButtonItem::buttonTapped(UIControl*) { sendAction(); }

void UIBarButtonItem::setStyle(UIBarButtonItemStyle s) {
    style_ = s;
    changed();
}
void UIBarButtonItem::setCustomView(std::shared_ptr<UIView> v) {
    customView_ = std::move(v);
    changed();
}
void UIBarButtonItem::setWidth(double w) {
    width_ = w;
    changed();
}
void UIBarButtonItem::setTintColor(UIColorRef c) {
    tintColor_ = std::move(c);
    changed();
}
// Changes only this item's copy in look_, leaving the shared appearance and other items as they
// were.
void UIBarButtonItem::setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state, UIBarMetrics metrics) {
    look_.setBackgroundImage(std::move(image), state, metrics);
    changed();
}
std::shared_ptr<UIImage> UIBarButtonItem::backgroundImageForState(UIControlState state, UIBarMetrics metrics) const {
    return look_.backgroundImageForState(state, metrics);
}
void UIBarButtonItem::setBackButtonBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state,
                                                   UIBarMetrics metrics) {
    look_.setBackButtonBackgroundImage(std::move(image), state, metrics);
    changed();
}
std::shared_ptr<UIImage> UIBarButtonItem::backButtonBackgroundImageForState(UIControlState state,
                                                                            UIBarMetrics metrics) const {
    return look_.backButtonBackgroundImageForState(state, metrics);
}
void UIBarButtonItem::setBackButtonTitlePositionAdjustment(UIOffset offset, UIBarMetrics metrics) {
    look_.setBackButtonTitlePositionAdjustment(offset, metrics);
    changed();
}
UIOffset UIBarButtonItem::backButtonTitlePositionAdjustmentForBarMetrics(UIBarMetrics metrics) const {
    return look_.backButtonTitlePositionAdjustmentForBarMetrics(metrics);
}
void UIBarButtonItem::setTitlePositionAdjustment(UIOffset offset, UIBarMetrics metrics) {
    look_.setTitlePositionAdjustment(offset, metrics);
    changed();
}
UIOffset UIBarButtonItem::titlePositionAdjustmentForBarMetrics(UIBarMetrics metrics) const {
    return look_.titlePositionAdjustmentForBarMetrics(metrics);
}
