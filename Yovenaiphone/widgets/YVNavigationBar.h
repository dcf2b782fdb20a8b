#pragma once
// The navigation bar every screen draws itself (the tab's navigation controllers hide theirs).
//
// A screen makes one in viewDidLoad at (0, 0, view width, YVTopBarHeight()), gives it a back
// arrow with a word and a title (setLeftArrowBackItemWithWord), optional left and right items,
// and adds it to its view. The screen is the bar's delegate: a tap on the back arrow asks it
// navigationBarShouldPopItem, and it pops itself from its navigation controller and answers
// true.
//
// Item stack: a fresh bar holds exactly [customItem]; after setLeftArrowBackItemWithWord it is
// [back item, customItem], so customItem stays on top and its title and buttons stay visible,
// while the back item's title is the word beside the back arrow.
#include <memory>
#include <string>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationBar.h"

class UIViewController;

// The height screens give their own top bar: 64 points (status bar included) from system
// version 7.0 on, 44 before.
double YVTopBarHeight();
// True when the device's system version, read as a number, is 7.0 or later.
bool YVSystemVersionAtLeast7();

class UIButton;
class UIScrollView;
namespace yv {
// Insets a scroll view that starts at `top` under the screen's own top bar so that its content
// starts below the bar and scrolls up under it, as the system insets a screen's first scroll
// view: content inset (and indicator inset) YVTopBarHeight() - top, the offset at that top.
void insetBelowTopBar(UIScrollView& scrollView, double top);

// A custom button for the bars screens draw themselves: at `frame`, the title in the system font
// of `fontSize` and the bars' blue (0x0c82da).
std::shared_ptr<UIButton> barTextButton(const std::string& title, const CGRect& frame, double fontSize = 17);
}  // namespace yv

class YVNavigationBar : public UINavigationBar {
public:
    // Before system version 7.0 the bar clips its contents to its bounds. Pushes a new empty
    // customItem without animation.
    explicit YVNavigationBar(const CGRect& frame);

    // The bar's own item; setTitle, setLeftItem and setRightItem act on it.
    std::shared_ptr<UINavigationItem> customItem;

    // The title of customItem, clipped to 10 characters (a longer text shows its first 9 and "…").
    void setTitle(const std::string& title);
    void setLeftItem(std::shared_ptr<UIBarButtonItem> item);
    void setRightItem(std::shared_ptr<UIBarButtonItem> item);

    // Sets the delegate, gives the first item `title` (unclipped) and puts a new item titled
    // `word` below it: items become [word item, first item] and the back arrow shows `word`.
    void setLeftArrowBackItemWithWord(const std::string& word, const std::string& title,
                                      const std::shared_ptr<UINavigationBarDelegate>& delegate);

    // Replaces the back arrow by a plain bordered button with the title, target and action.
    // With two items, the second one (the titled customItem) is kept alone first; a bar with
    // one item keeps it.
    template <class T, class A>
    void changeLeftItemWithTitle(const std::string& title, const std::shared_ptr<T>& target, A action) {
        keepSecondItemOnly();
        setLeftItem(std::make_shared<UIBarButtonItem>(title, UIBarButtonItemStyle::Bordered, target, action));
    }

    // setLeftButtonItem:title:forController: — the delegate becomes the controller (when it is
    // a bar delegate), the first item gets the title, and an info-dark button running backClick
    // becomes customItem's left item. The first argument is not used.
    void setLeftButtonItemTitleForController(const std::shared_ptr<UIBarButtonItem>& item, const std::string& title,
                                             const std::shared_ptr<UIViewController>& controller);

    // The world-records look: the "topWorldNavBarBG.png" picture behind the bar's contents, a
    // "topWorldBackBG.png" back button at (7, 30, 30, 30) running backClick as customItem's
    // left item, and white bold titles of size 20.
    void setTopWorldStyle();

    // Button action: pops the delegate's navigation controller, animated, when the delegate is a
    // view controller; otherwise nothing.
    void backClick();

    // The application-wide look of navigation bars and bar button items, set once at start-up;
    // bars and items made afterwards take it.
    static void setupGlobal();

    // setLeftButtonItem:forController: — styles `item` as the back button of the controller's
    // own navigation item: titled "返回", or with the title of the controller below the top of
    // its navigation stack when it holds two or more; "buttonNavBack.png" /
    // "buttonNavBackDown.png" backgrounds; set as the left item, the system back button hidden.
    static void setLeftButtonItemForController(const std::shared_ptr<UIBarButtonItem>& item,
                                               const std::shared_ptr<UIViewController>& controller);

    void appendDumpAttributes(std::string& line) const override;

private:
    void keepSecondItemOnly();
};
