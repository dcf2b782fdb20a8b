/*
 * Declares the item, its button, the bar and the bar's delegate. Items carry the content and are
 * shared with whoever made them; the bar owns the buttons, which point back to it. selected_ is
 * null or one of items_, and buttons_ follows items_ in order once rebuild has run. Colours and
 * pictures live in one Appearance value, used both as shared defaults and as each bar's own copy.
 */
#pragma once
// Tab bars: a row of items, one selected. Each item is a UITabBarButton subview (after the
// bar's background view). A tap selects the item and tells the delegate, or, for the tab bar
// of a tab bar controller, asks the controller.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Badge.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIView.h"

class UIImage;
class UIImageView;
class UITabBar;
class UITabBarController;

// The content of one tab, without any view. The setters defined in the .cpp end in changed(), so a
// new setter for something visible should do the same.
class UITabBarItem : public UIBarItem {
public:
    UITabBarItem() = default;
    // initWithTitle:image:tag:
    UITabBarItem(const std::string& title, std::shared_ptr<UIImage> image, int64_t tag);
    // initWithTitle:image:selectedImage:
    UITabBarItem(const std::string& title, std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> selectedImage);

    std::shared_ptr<UIImage> selectedImage() const { return selectedImage_; }
    void setSelectedImage(std::shared_ptr<UIImage> image);
    // No value means no badge. An empty string is a value and gives a badge without text.
    const std::optional<std::string>& badgeValue() const { return badge_; }
    void setBadgeValue(std::optional<std::string> badge);
    // setFinishedSelectedImage:withFinishedUnselectedImage:
    void setFinishedSelectedImage(std::shared_ptr<UIImage> selected, std::shared_ptr<UIImage> unselected);
    std::shared_ptr<UIImage> finishedSelectedImage() const { return finishedSelected_; }
    std::shared_ptr<UIImage> finishedUnselectedImage() const { return finishedUnselected_; }
    UIOffset titlePositionAdjustment() const { return titleAdjustment_; }
    void setTitlePositionAdjustment(UIOffset o);

    // What shows for the selected or the normal state.
    std::shared_ptr<UIImage> imageForSelected(bool selected) const;

private:
    // Alternatives to the plain image of the base class, each of which may be null.
    // imageForSelected holds the order in which they are tried.
    std::shared_ptr<UIImage> selectedImage_, finishedSelected_, finishedUnselected_;
    std::optional<std::string> badge_;
    UIOffset titleAdjustment_{};
};

// Every operation is optional.
class UITabBarDelegate {
public:
    virtual ~UITabBarDelegate() = default;
    // The empty body lets a delegate leave it out. It is called for taps, not when code sets the
    // selected item.
    virtual void tabBarDidSelectItem(UITabBar* tabBar, UITabBarItem* item) {}
};

// One item's button in a tab bar.
class UITabBarButton : public UIControl {
public:
    UITabBarButton(UITabBar* bar, std::shared_ptr<UITabBarItem> item);
    std::shared_ptr<UITabBarItem> item() const { return item_; }
    void drawRect(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;

private:
    // Not owning: the bar holds its buttons, and a shared pointer back would keep both alive for
    // ever. Drawing checks it for null and uses it just for the selected tint.
    UITabBar* bar_;
    std::shared_ptr<UITabBarItem> item_;
};

class UITabBar : public UIView, public UIBarItemHost {
public:
    // One set of looks, held once as the shared defaults and once in each bar. The bar copies it
    // whole, so a field added here reaches new bars without further code, though the constructor
    // must still apply it where a view needs it.
    struct Appearance {
        UIColorRef tintColor, barTintColor, selectedImageTintColor;
        std::shared_ptr<UIImage> backgroundImage, selectionIndicatorImage, shadowImage;
        void setTintColor(UIColorRef c) { tintColor = std::move(c); }
        void setBarTintColor(UIColorRef c) { barTintColor = std::move(c); }
        void setSelectedImageTintColor(UIColorRef c) { selectedImageTintColor = std::move(c); }
        void setBackgroundImage(std::shared_ptr<UIImage> i) { backgroundImage = std::move(i); }
        void setSelectionIndicatorImage(std::shared_ptr<UIImage> i) { selectionIndicatorImage = std::move(i); }
        void setShadowImage(std::shared_ptr<UIImage> i) { shadowImage = std::move(i); }
    };
    static Appearance& appearance();
    // The tab bar controller also uses this height to place the bar and, on older systems, to
    // shorten the content.
    static constexpr double kHeight = 49;

    UITabBar();
    explicit UITabBar(const CGRect& frame);
    ~UITabBar() override;

    const std::vector<std::shared_ptr<UITabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UITabBarItem>> items, bool animated = false);
    std::shared_ptr<UITabBarItem> selectedItem() const { return selected_; }
    void setSelectedItem(std::shared_ptr<UITabBarItem> item);
    // Null once the delegate is gone, so callers keep the returned pointer for the length of a
    // call.
    std::shared_ptr<UITabBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITabBarDelegate>& d) { delegate_ = d; }

    UIColorRef barTintColor() const { return look_.barTintColor; }
    void setBarTintColor(UIColorRef c) { look_.barTintColor = std::move(c); }
    UIColorRef selectedImageTintColor() const { return look_.selectedImageTintColor; }
    void setSelectedImageTintColor(UIColorRef c) { look_.selectedImageTintColor = std::move(c); }
    std::shared_ptr<UIImage> backgroundImage() const { return look_.backgroundImage; }
    void setBackgroundImage(std::shared_ptr<UIImage> image);
    std::shared_ptr<UIImage> selectionIndicatorImage() const { return look_.selectionIndicatorImage; }
    void setSelectionIndicatorImage(std::shared_ptr<UIImage> image) {
        look_.selectionIndicatorImage = std::move(image);
    }
    std::shared_ptr<UIImage> shadowImage() const { return look_.shadowImage; }
    void setShadowImage(std::shared_ptr<UIImage> image) { look_.shadowImage = std::move(image); }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }

    // The buttons' action (a user's tap).
    void itemButtonTapped(UIControl* sender);
    // Returns a copy, so a caller can go through it while a rebuild replaces the bar's own list.
    std::vector<std::shared_ptr<UITabBarButton>> itemButtons() const;

    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;
    void barItemDidChange(UIBarItem* item) override;

    // The tab bar controller that owns this bar (it alone sets and reads it).
    void setController(yv::Badge<UITabBarController>, UITabBarController* c) { controller_ = c; }
    UITabBarController* controller(yv::Badge<UITabBarController>) const { return controller_; }

private:
    // Not owning; the controller sets it on creation and clears it in its destructor. While set,
    // taps go to the controller and not to the delegate.
    UITabBarController* controller_ = nullptr;
    void rebuild();
    std::vector<std::shared_ptr<UITabBarItem>> items_;
    // Null or a member of items_. Both setItems and setSelectedItem keep this true, and the
    // buttons' selected state is derived from it.
    std::shared_ptr<UITabBarItem> selected_;
    // Weak because a delegate commonly owns the bar, which would otherwise make a cycle.
    std::weak_ptr<UITabBarDelegate> delegate_;
    Appearance look_;
    bool translucent_ = true;
    // Set when items_ changes and cleared by rebuild once it can make the buttons. It starts true,
    // so the first layout goes through rebuild.
    bool itemsDirty_ = true;
    // Expected at subview index 0: rebuild inserts the buttons from index 1.
    std::shared_ptr<UIImageView> background_;
    std::vector<std::shared_ptr<UITabBarButton>> buttons_;
};
