#pragma once
// An animated drop-down menu: a column of item views that lie stacked in a folded layout and
// slide, one after another, into an expanded column when the menu is toggled, and fold back the
// same way. Its own head item is never shown. Tapping an item reports a select-or-deselect
// request with the item's index (the menu neither folds nor changes the item); a request to take
// an item's choice back is confirmed in an alert before the delegate hears of it.
//
// Order of use: make(), set the real frame and the settings, set dropDownItems, reloadView, add
// the menu to its superview, later toggleView. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/games/DDMDropDownItem.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIControl.h"

class DDMDropDownMenuDelegate {
public:
    virtual ~DDMDropDownMenuDelegate() = default;
    // The item at the index was tapped; `update` true asks to select it, false to deselect it.
    virtual void selectedItemAtIndexUpdateMethod(int64_t index, bool update) = 0;
    // The user confirmed taking back the choice at this index.
    virtual void idiomDeselectedAtIndex(int64_t index) = 0;
};

class DDMDropDownMenu : public UIControl, public DDMDropDownItemDelegate, public UIAlertViewDelegate {
public:
    static constexpr int64_t kConfirmAlertTag = 100;
    static constexpr double kToggleDelay = 0.2;
    static constexpr double kFlipDelay = 0.1;
    // Ten whole turns: the folding items spin and end upright.
    static constexpr double kFoldTurn = 62.83185307179586;
    static constexpr UIViewAnimationOptions kDefaultOptions = 0x20004;

    // initWithFrame: — runs resetParams (which puts the frame back to the zero rectangle) and
    // makes the hidden head item.
    static std::shared_ptr<DDMDropDownMenu> make(const CGRect& frame = CGRectZero);
    explicit DDMDropDownMenu(const CGRect& frame);

    std::shared_ptr<DDMDropDownItem> menuButton;
    std::optional<std::string> menuText;
    std::vector<std::shared_ptr<DDMDropDownItem>> dropDownItems;
    CGSize itemSize{};
    int64_t selectedIndex = -1;
    double paddingLeft = 0;
    double animationDuration = 0.3;
    UIViewAnimationOptions animationOption = kDefaultOptions;
    double itemAnimationDelay = 0;
    // Horizontal shape of the expanded column: 1 bends it to the left, 2 to the right, any other
    // value keeps it straight.
    uint64_t rotate = 0;
    // Folded layout: 1 a stack of three cards, 2 to 4 items slid in by slidingInOffset, other
    // values all items on top of each other.
    uint64_t type = 0;
    double slidingInOffset = -1;  // -1: a third of the item width
    double gutterY = 0;
    double itemOrginY = 0;
    bool flipWhenToggleView = false;
    double offsetX = 0;
    // The menu's folded frame without the rotate-1 shift: the base every reloadView lays out
    // from, so reloading never shifts or widens the menu twice.
    CGRect oldFrame{};
    bool animated = false;

    // Held weakly.
    void setDelegate(const std::shared_ptr<DDMDropDownMenuDelegate>& d) { delegate_ = d; }
    std::shared_ptr<DDMDropDownMenuDelegate> delegate() const { return delegate_.lock(); }

    bool isExpanding() const { return expanding_; }
    bool shouldFlipWhenToggleView() const { return flipWhenToggleView; }

    void resetParams();
    // Rebuilds the items in their folded places from dropDownItems.
    void reloadView();
    // Flips between expanded and folded; the change starts kToggleDelay later when animated.
    void toggleView(bool animated);
    // Stores the state; the layout for it follows (after kToggleDelay while `animated`).
    void setExpanding(bool expanding);
    // Lays the items out for the state in force when it runs.
    void updateView();
    void expandView();
    void foldView();
    void setUpExpandItem(DDMDropDownItem& item);
    void setUpFoldItem(DDMDropDownItem& item);
    CGRect frameOnExpandForItemAtIndex(int64_t index) const;
    CGRect frameOnFoldForItemAtIndex(int64_t index) const;
    // The head item's size, grown while expanded to the right and bottom edges of every visible item.
    void updateSelfFrame();

    void DropDowmItemSelected(DDMDropDownItem* item) override;
    void DropDowmItemClickedCloseBtn(DDMDropDownItem* item) override;
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;

private:
    double startDelay() const { return flipWhenToggleView ? kFlipDelay : 0; }

    std::weak_ptr<DDMDropDownMenuDelegate> delegate_;
    bool expanding_ = false;
    // The frame this menu last gave itself; any other present frame is the owner's new base.
    std::optional<CGRect> placedFrame_;
};
