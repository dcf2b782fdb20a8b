#pragma once
// Items of bars: UIBarItem (title, image, tag, enabled, title attributes) and UIBarButtonItem
// (title, image, system item or a custom view, with a target and action). Bars show a button
// for an item and run its action on a tap; the target is held weakly.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Badge.h"
#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIAppearanceTypes.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UITargetAction.h"

class UIImage;
class UIView;
class UIBarItem;

// A bar that shows items and is told when one changes. Only a bar makes the pass-key that sets
// an item's host (hostBadge, for its subclasses).
class UIBarItemHost {
public:
    virtual ~UIBarItemHost() = default;
    virtual void barItemDidChange(UIBarItem* item) = 0;

protected:
    static yv::Badge<UIBarItemHost> hostBadge() { return {}; }
};

class UIBarItem : public NSObject {
public:
    ~UIBarItem() override;
    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title);
    std::shared_ptr<UIImage> image() const { return image_; }
    virtual void setImage(std::shared_ptr<UIImage> image);
    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    UIEdgeInsets imageInsets() const { return imageInsets_; }
    void setImageInsets(const UIEdgeInsets& i);
    void setTitleTextAttributes(const UITextAttributes& attributes, UIControlState state);
    // The attributes for the state (the normal ones when the state has none).
    UITextAttributes titleTextAttributesForState(UIControlState state) const;

    // The bar showing the item (null when none): set by the bar as it shows the item, cleared as
    // the item leaves it or the bar goes.
    UIBarItemHost* host() const { return host_; }
    void setHost(yv::Badge<UIBarItemHost>, UIBarItemHost* host) { host_ = host; }
    // Clears the host when it is `host`.
    void leaveHost(yv::Badge<UIBarItemHost>, const UIBarItemHost* host) {
        if (host_ == host) host_ = nullptr;
    }

protected:
    void changed();
    std::map<UIControlState, UITextAttributes> titleTextAttributes_;

private:
    UIBarItemHost* host_ = nullptr;
    std::string title_;
    std::shared_ptr<UIImage> image_;
    int64_t tag_ = 0;
    bool enabled_ = true;
    UIEdgeInsets imageInsets_{};
};

enum class UIBarButtonItemStyle { Plain = 0, Bordered, Done };
enum class UIBarButtonSystemItem {
    Done = 0,
    Cancel,
    Edit,
    Save,
    Add,
    FlexibleSpace,
    FixedSpace,
    Compose,
    Reply,
    Action,
    Organize,
    Bookmarks,
    Search,
    Refresh,
    Stop,
    Camera,
    Trash,
    Play,
    Pause,
    Rewind,
    FastForward,
    Undo,
    Redo,
    PageCurl
};

class UIBarButtonItem : public UIBarItem {
public:
    // What [UIBarButtonItem appearance] sets; items made afterwards take it.
    struct Appearance {
        std::map<UIControlState, UITextAttributes> titleTextAttributes;
        std::map<std::pair<UIControlState, UIBarMetrics>, std::shared_ptr<UIImage>> backgroundImages;
        std::map<std::pair<UIControlState, UIBarMetrics>, std::shared_ptr<UIImage>> backButtonBackgroundImages;
        std::map<UIBarMetrics, UIOffset> backButtonTitlePositionAdjustments;
        std::map<UIBarMetrics, UIOffset> titlePositionAdjustments;
        UIColorRef tintColor;

        void setTitleTextAttributes(const UITextAttributes& a, UIControlState state) { titleTextAttributes[state] = a; }
        void setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state, UIBarMetrics metrics) {
            backgroundImages[{state, metrics}] = std::move(image);
        }
        void setBackButtonBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state, UIBarMetrics metrics) {
            backButtonBackgroundImages[{state, metrics}] = std::move(image);
        }
        void setBackButtonTitlePositionAdjustment(UIOffset offset, UIBarMetrics metrics) {
            backButtonTitlePositionAdjustments[metrics] = offset;
        }
        void setTitlePositionAdjustment(UIOffset offset, UIBarMetrics metrics) {
            titlePositionAdjustments[metrics] = offset;
        }
        void setTintColor(UIColorRef c) { tintColor = std::move(c); }
        std::shared_ptr<UIImage> backgroundImageForState(UIControlState state, UIBarMetrics metrics) const;
        std::shared_ptr<UIImage> backButtonBackgroundImageForState(UIControlState state, UIBarMetrics metrics) const;
        UIOffset backButtonTitlePositionAdjustmentForBarMetrics(UIBarMetrics metrics) const;
        UIOffset titlePositionAdjustmentForBarMetrics(UIBarMetrics metrics) const;
    };
    static Appearance& appearance();

    UIBarButtonItem();
    UIBarButtonItem(const std::string& title, UIBarButtonItemStyle style);
    UIBarButtonItem(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style);
    explicit UIBarButtonItem(UIBarButtonSystemItem systemItem);
    explicit UIBarButtonItem(std::shared_ptr<UIView> customView);  // initWithCustomView:
    // initWithTitle:style:target:action: and friends.
    template <class T, class A>
    UIBarButtonItem(const std::string& title, UIBarButtonItemStyle style, const std::shared_ptr<T>& target, A action)
        : UIBarButtonItem(title, style) {
        setTarget(target, action);
    }
    template <class T, class A>
    UIBarButtonItem(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style, const std::shared_ptr<T>& target,
                    A action)
        : UIBarButtonItem(std::move(image), style) {
        setTarget(target, action);
    }
    template <class T, class A>
    UIBarButtonItem(UIBarButtonSystemItem systemItem, const std::shared_ptr<T>& target, A action)
        : UIBarButtonItem(systemItem) {
        setTarget(target, action);
    }

    // Target and action together (the target is held weakly).
    template <class T, class A>
    void setTarget(const std::shared_ptr<T>& target, A action) {
        action_.clear();
        if (target) action_.push_back(uikit_detail::makeTargetAction(target, action));
    }
    bool hasTarget() const { return !action_.empty() && !action_.front().target.expired(); }
    // Runs the action with this item as the sender (what a tap on the item does).
    void sendAction();
    // The action of the button a bar makes for this item.
    void buttonTapped(UIControl* sender);

    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle s);
    std::shared_ptr<UIView> customView() const { return customView_; }
    void setCustomView(std::shared_ptr<UIView> v);
    bool isSystemItem() const { return isSystem_; }
    UIBarButtonSystemItem systemItem() const { return systemItem_; }
    double width() const { return width_; }
    void setWidth(double w);
    UIColorRef tintColor() const { return tintColor_; }
    void setTintColor(UIColorRef c);

    void setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state, UIBarMetrics metrics);
    std::shared_ptr<UIImage> backgroundImageForState(UIControlState state, UIBarMetrics metrics) const;
    void setBackButtonBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state, UIBarMetrics metrics);
    std::shared_ptr<UIImage> backButtonBackgroundImageForState(UIControlState state, UIBarMetrics metrics) const;
    void setBackButtonTitlePositionAdjustment(UIOffset offset, UIBarMetrics metrics);
    UIOffset backButtonTitlePositionAdjustmentForBarMetrics(UIBarMetrics metrics) const;
    void setTitlePositionAdjustment(UIOffset offset, UIBarMetrics metrics);
    UIOffset titlePositionAdjustmentForBarMetrics(UIBarMetrics metrics) const;

    // The text a system item shows.
    static std::string systemItemTitle(UIBarButtonSystemItem item);

private:
    void takeAppearance();
    std::vector<UITargetAction> action_;
    UIBarButtonItemStyle style_ = UIBarButtonItemStyle::Plain;
    std::shared_ptr<UIView> customView_;
    bool isSystem_ = false;
    UIBarButtonSystemItem systemItem_ = UIBarButtonSystemItem::Done;
    double width_ = 0;
    UIColorRef tintColor_;
    Appearance look_;
};

using UIBarButtonItemRef = std::shared_ptr<UIBarButtonItem>;
