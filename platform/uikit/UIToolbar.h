#pragma once
// Toolbars: bar button items in a row, 44 points high. Items show as buttons (their title,
// picture or system item text in the tint colour, bold for the Done style) or as their custom
// views; a fixed space takes its width, flexible spaces share what is left. A tap on an
// item's button runs its action. The bar draws its background picture, else its tint or the
// platform's light grey; the application can replace the drawing of every toolbar
// (setDrawRectOverride), as it did with a category on the platform's toolbar.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/uikit/UIAppearanceTypes.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIView.h"

namespace yv {
class Canvas;
}
class UIImage;

enum class UIBarPosition { Any = 0, Bottom = 1, Top = 2, TopAttached = 3 };

class UIToolbar : public UIView, public UIBarItemHost {
public:
    static constexpr double kHeight = 44;
    static constexpr double kMargin = 12;
    static constexpr double kSpacing = 10;
    // Draws a toolbar in place of its own drawing (the bar, the canvas, the bar's bounds).
    using DrawRectOverride = std::function<void(UIToolbar& toolbar, yv::Canvas& canvas, const CGRect& rect)>;
    static void setDrawRectOverride(DrawRectOverride drawer);

    UIToolbar();
    explicit UIToolbar(const CGRect& frame);
    ~UIToolbar() override;

    const std::vector<std::shared_ptr<UIBarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false);
    UIBarStyle barStyle = UIBarStyle::Default;
    bool translucent = true;
    UIColorRef barTintColor;
    void setBackgroundImage(std::shared_ptr<UIImage> image, UIBarPosition position, UIBarMetrics metrics);
    std::shared_ptr<UIImage> backgroundImageForToolbarPosition(UIBarPosition position, UIBarMetrics metrics) const;
    void setShadowImage(std::shared_ptr<UIImage> image, UIBarPosition position);

    // The view showing an item (null for spaces or items not in the bar).
    std::shared_ptr<UIView> viewForItem(const UIBarButtonItem* item);

    void barItemDidChange(UIBarItem* item) override;
    void setTintColor(UIColorRef color) override;
    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;

    // Internal: back to the platform's drawing (tests).
    static void resetForTesting();

private:
    void rebuild();
    std::shared_ptr<UIView> makeView(const std::shared_ptr<UIBarButtonItem>& item);

    std::vector<std::shared_ptr<UIBarButtonItem>> items_;
    std::vector<std::shared_ptr<UIView>> views_;  // one per item, null for spaces
    bool dirty_ = true;
    std::map<std::pair<UIBarPosition, UIBarMetrics>, std::shared_ptr<UIImage>> backgrounds_;
    std::shared_ptr<UIImage> shadowImage_;
};
