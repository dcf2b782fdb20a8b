#pragma once
// Navigation bars and their items. A bar keeps a stack of navigation items; the top item's
// title (or title view) and bar button items show, with a back button for the item below it
// (its back bar button item's title, else its title, else "返回"). A tap on the back button
// pops the top item when the delegate's navigationBarShouldPopItem allows it (a navigation
// controller's bar pops the controller instead). Bar contents sit in the bottom 44 points of
// the bar. Appearance set through UINavigationBar::appearance() applies to bars made later.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Badge.h"
#include "platform/uikit/UIAppearanceTypes.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIView.h"

class UIImage;
class UINavigationBar;

class UINavigationItem : public NSObject {
public:
    UINavigationItem() = default;
    explicit UINavigationItem(const std::string& title) : title_(title) {}  // initWithTitle:
    ~UINavigationItem() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    std::shared_ptr<UIView> titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<UIView> view);
    const std::string& prompt() const { return prompt_; }
    void setPrompt(const std::string& p) { prompt_ = p; }

    std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false);
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false);
    std::shared_ptr<UIBarButtonItem> backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    bool leftItemsSupplementBackButton() const { return supplementBack_; }
    void setLeftItemsSupplementBackButton(bool s);

    // The bar holding this item (null when none): set by the bar as it takes the item, cleared
    // as the item leaves it or the bar goes.
    UINavigationBar* bar() const { return bar_; }
    void setBar(yv::Badge<UINavigationBar>, UINavigationBar* bar) { bar_ = bar; }
    // Clears the bar when it is `bar`.
    void leaveBar(yv::Badge<UINavigationBar>, const UINavigationBar* bar) {
        if (bar_ == bar) bar_ = nullptr;
    }

private:
    void changed();
    UINavigationBar* bar_ = nullptr;
    std::string title_, prompt_;
    std::shared_ptr<UIView> titleView_;
    std::vector<std::shared_ptr<UIBarButtonItem>> left_, right_;
    std::shared_ptr<UIBarButtonItem> back_;
    bool hidesBackButton_ = false;
    bool supplementBack_ = false;
};

// Every operation is optional.
class UINavigationBarDelegate {
public:
    virtual ~UINavigationBarDelegate() = default;
    virtual bool navigationBarShouldPushItem(UINavigationBar* navigationBar, UINavigationItem* item) { return true; }
    virtual void navigationBarDidPushItem(UINavigationBar* navigationBar, UINavigationItem* item) {}
    virtual bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) { return true; }
    virtual void navigationBarDidPopItem(UINavigationBar* navigationBar, UINavigationItem* item) {}
};

class UINavigationBar : public UIView, public UIBarItemHost {
public:
    // What [UINavigationBar appearance] sets.
    struct Appearance {
        UIColorRef tintColor;
        UIColorRef barTintColor;
        UIBarStyle barStyle = UIBarStyle::Default;
        bool translucent = true;
        UITextAttributes titleTextAttributes;
        std::map<UIBarMetrics, std::shared_ptr<UIImage>> backgroundImages;
        std::shared_ptr<UIImage> shadowImage;
        std::map<UIBarMetrics, double> titleVerticalPositionAdjustments;

        void setTintColor(UIColorRef c) { tintColor = std::move(c); }
        void setBarTintColor(UIColorRef c) { barTintColor = std::move(c); }
        void setBarStyle(UIBarStyle s) { barStyle = s; }
        void setTranslucent(bool t) { translucent = t; }
        void setTitleTextAttributes(const UITextAttributes& a) { titleTextAttributes = a; }
        void setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics) {
            backgroundImages[metrics] = std::move(image);
        }
        void setShadowImage(std::shared_ptr<UIImage> image) { shadowImage = std::move(image); }
        void setTitleVerticalPositionAdjustment(double adjustment, UIBarMetrics metrics) {
            titleVerticalPositionAdjustments[metrics] = adjustment;
        }
        std::shared_ptr<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;
    };
    static Appearance& appearance();
    static constexpr double kContentHeight = 44;

    UINavigationBar();
    explicit UINavigationBar(const CGRect& frame);
    ~UINavigationBar() override;

    const std::vector<std::shared_ptr<UINavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool animated = false);
    void pushNavigationItem(const std::shared_ptr<UINavigationItem>& item, bool animated);
    // Asks the delegate; null when it refuses or there is nothing to pop.
    std::shared_ptr<UINavigationItem> popNavigationItemAnimated(bool animated);
    std::shared_ptr<UINavigationItem> topItem() const;
    std::shared_ptr<UINavigationItem> backItem() const;
    std::shared_ptr<UINavigationBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UINavigationBarDelegate>& d) { delegate_ = d; }

    UIBarStyle barStyle() const { return look_.barStyle; }
    void setBarStyle(UIBarStyle s);
    UIColorRef barTintColor() const { return look_.barTintColor; }
    void setBarTintColor(UIColorRef c);
    bool isTranslucent() const { return look_.translucent; }
    void setTranslucent(bool t) { look_.translucent = t; }
    const UITextAttributes& titleTextAttributes() const { return look_.titleTextAttributes; }
    void setTitleTextAttributes(const UITextAttributes& a);
    void setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics);
    std::shared_ptr<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;
    std::shared_ptr<UIImage> shadowImage() const { return look_.shadowImage; }
    void setShadowImage(std::shared_ptr<UIImage> image) { look_.shadowImage = std::move(image); }
    void setTitleVerticalPositionAdjustment(double adjustment, UIBarMetrics metrics);
    void setTintColor(UIColorRef color) override;

    // The back button's action (a user's tap).
    void backButtonTapped(UIControl* sender);
    // The back button the bar shows (after layout), null when it shows none.
    std::shared_ptr<UIControl> backButton() const { return backButton_.lock(); }

    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;
    void barItemDidChange(UIBarItem* item) override;
    void navigationItemDidChange(UINavigationItem* item);

private:
    void contentChanged();
    void rebuild();
    std::shared_ptr<UIView> viewForItem(const std::shared_ptr<UIBarButtonItem>& item);
    std::vector<std::shared_ptr<UINavigationItem>> items_;
    std::weak_ptr<UINavigationBarDelegate> delegate_;
    Appearance look_;
    bool contentDirty_ = true;
    std::vector<std::shared_ptr<UIView>> contentViews_;
    std::weak_ptr<UIControl> backButton_;
    std::vector<std::shared_ptr<UIBarButtonItem>> shownItems_;
};
