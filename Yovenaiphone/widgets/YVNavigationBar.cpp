/*
 * Draws and drives the top bar that screens place themselves, and holds the version test that
 * chooses its height and look. The instance methods work on two things: customItem, which carries
 * title and buttons, and the item stack, where a word item may lie below it to produce the back
 * arrow. Arrow taps go to the delegate, while the buttons made here run backClick, which reaches
 * the navigation controller through that same delegate. The static methods stand apart: one sets
 * process-wide appearance, the other styles a controller's own navigation item.
 */
#include "Yovenaiphone/widgets/YVNavigationBar.h"

#include <algorithm>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/NSStringClip.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"

namespace {
// The system version as the platform's floatValue reads it.
float systemVersionFloat() { return static_cast<float>(yv::DeviceProfile::current().systemVersionNumber()); }
}  // namespace

bool YVSystemVersionAtLeast7() { return systemVersionFloat() >= 7.0f; }
double YVTopBarHeight() { return YVSystemVersionAtLeast7() ? 64 : 44; }

void yv::insetBelowTopBar(UIScrollView& scrollView, double top) {
    // With a 64-point bar, a view starting at 0 gets 64, one starting at 20 gets 44, and one
    // starting at 100 gets 0, because max keeps the inset from going negative.
    const double below = std::max(0.0, YVTopBarHeight() - top);
    UIEdgeInsets inset = scrollView.contentInset();
    inset.top = below;
    scrollView.setContentInset(inset);
    scrollView.scrollIndicatorInsets.top = below;
    // A new inset alone would leave the first rows under the bar. The offset -below brings the
    // content's top to the bar's lower edge, and the horizontal position is kept.
    scrollView.setContentOffset(CGPointMake(scrollView.contentOffset().x, -below));
}

std::shared_ptr<UIButton> yv::barTextButton(const std::string& title, const CGRect& frame, double fontSize) {
    return yv::makeButton({.title = title,
                           .font = UIFont::systemFontOfSize(fontSize),
                           .color = colorWithRGBHex(0x0C82DA),
                           .frame = frame});
}

YVNavigationBar::YVNavigationBar(const CGRect& frame) : UINavigationBar(frame) {
    setClipsToBounds(!YVSystemVersionAtLeast7());
    customItem = std::make_shared<UINavigationItem>();
    // The push makes customItem the front of items(), which the arrow and title methods below
    // count on.
    pushNavigationItem(customItem, false);
}

void YVNavigationBar::setTitle(const std::string& title) {
    if (!customItem) return;
    auto clipped = clipStringWithLength(title, 10);
    // A null result from the clipping becomes an empty title.
    customItem->setTitle(clipped ? clipped->string : std::string());
}

void YVNavigationBar::setLeftItem(std::shared_ptr<UIBarButtonItem> item) {
    if (customItem) customItem->setLeftBarButtonItem(std::move(item));
}

void YVNavigationBar::setRightItem(std::shared_ptr<UIBarButtonItem> item) {
    if (customItem) customItem->setRightBarButtonItem(std::move(item));
}

void YVNavigationBar::setLeftArrowBackItemWithWord(const std::string& word, const std::string& title,
                                                   const std::shared_ptr<UINavigationBarDelegate>& delegate) {
    setDelegate(delegate);
    // Expects the titled item at the front, as on a fresh bar. The word item then goes in below
    // it, so the titled one stays on top. An empty stack falls back to customItem.
    auto first = items().empty() ? customItem : items().front();
    if (!first) return;
    first->setTitle(title);
    auto back = std::make_shared<UINavigationItem>(word);
    setItems({back, first}, false);
}

void YVNavigationBar::keepSecondItemOnly() {
    // Index 1 is the titled item once an arrow is set. Dropping the word item below it removes the
    // arrow, which leaves the left side to a button of the caller's.
    if (items().size() >= 2) setItems({items()[1]}, false);
}

void YVNavigationBar::setLeftButtonItemTitleForController(const std::shared_ptr<UIBarButtonItem>& /*item*/,
                                                          const std::string& title,
                                                          const std::shared_ptr<UIViewController>& controller) {
    // The cast gives null for a controller that is no bar delegate. The delegate is then cleared,
    // and backClick does nothing.
    setDelegate(std::dynamic_pointer_cast<UINavigationBarDelegate>(controller));
    if (!items().empty()) items().front()->setTitle(title);
    auto button = UIButton::buttonWithType(UIButtonType::InfoDark);
    button->addTarget(self<YVNavigationBar>(), &YVNavigationBar::backClick, UIControlEventTouchUpInside);
    // The item stack takes navigation items only: the button goes beside customItem's title.
    setLeftItem(std::make_shared<UIBarButtonItem>(button));
}

void YVNavigationBar::setTopWorldStyle() {
    auto background = std::make_shared<UIImageView>(UIImage::imageNamed("topWorldNavBarBG.png"));
    background->setFrame(CGRectMake(0, 0, background->frame().size.width, background->frame().size.height));
    addSubview(background);

    auto back = UIButton::buttonWithType(UIButtonType::Custom);
    back->setFrame(CGRectMake(7, 30, 30, 30));
    back->setBackgroundImage(UIImage::imageNamed("topWorldBackBG.png"), UIControlStateNormal);
    back->addTarget(self<YVNavigationBar>(), &YVNavigationBar::backClick, UIControlEventTouchUpInside);
    setLeftItem(std::make_shared<UIBarButtonItem>(back));

    UITextAttributes attributes;
    attributes.textColor = UIColor::whiteColor();
    attributes.font = UIFont::boldSystemFontOfSize(20);
    setTitleTextAttributes(attributes);
}

void YVNavigationBar::backClick() {
    // Popping can release the screen and, with it, this bar. The two local owners keep bar and
    // delegate alive until the method returns, which the raw controller pointer needs.
    auto keep = self<YVNavigationBar>();
    auto d = delegate();
    // Casting a null delegate also gives null, so the one test below covers both no delegate and a
    // delegate that is no view controller.
    auto* controller = dynamic_cast<UIViewController*>(d.get());
    if (!controller) return;
    if (auto nav = controller->navigationController()) nav->popViewControllerAnimated(true);
}

void YVNavigationBar::setupGlobal() {
    const bool modern = YVSystemVersionAtLeast7();

    UITextAttributes title;
    title.textColor = colorWithRGBAHex(0x222222FF);
    title.textShadowColor = colorWithRGBAHex(0xFFFFFFFF);
    title.textShadowOffset = CGSizeMake(0, 1);
    title.font = UIFont::systemFontOfSize(20);

    auto& bar = UINavigationBar::appearance();
    auto& item = UIBarButtonItem::appearance();
    // From 7.0 on the tint colours the bar's buttons, before that the bar's own background, hence
    // blue here and light grey in the other branch.
    if (modern) {
        bar.setTintColor(colorWithRGBAHex(0x0C82DAFF));
        item.setBackButtonTitlePositionAdjustment(UIOffsetMake(-1, 0), UIBarMetrics::Default);
        bar.setTitleTextAttributes(title);
    } else {
        bar.setTintColor(colorWithRGBAHex(0xF0F2F4FF));
        bar.setTitleTextAttributes(title);
        bar.setBarStyle(UIBarStyle::Black);
        auto back = UIImage::imageNamed("navLeft.png");
        // The left 12 points hold their shape and the rest stretches with the title's width. A
        // missing picture gives a null background.
        auto resizable = back ? back->resizableImageWithCapInsets(UIEdgeInsetsMake(0, 12, 0, 0)) : nullptr;
        item.setBackButtonBackgroundImage(resizable, UIControlStateNormal, UIBarMetrics::Default);
        item.setBackButtonBackgroundImage(resizable, UIControlStateHighlighted, UIBarMetrics::Default);
        item.setBackButtonTitlePositionAdjustment(UIOffsetMake(5, 1), UIBarMetrics::Default);
    }

    UITextAttributes buttons;
    buttons.textColor = colorWithRGBAHex(0x0C82DAFF);
    buttons.textShadowColor = colorWithRGBAHex(0xFFFFFFFF);
    buttons.textShadowOffset = CGSizeMake(0, 1);
    buttons.font = UIFont::systemFontOfSize(17);
    item.setTitleTextAttributes(buttons, UIControlStateNormal);
    // The highlighted state gets the same attributes, so the text looks alike while pressed.
    item.setTitleTextAttributes(buttons, UIControlStateHighlighted);
}

void YVNavigationBar::setLeftButtonItemForController(const std::shared_ptr<UIBarButtonItem>& item,
                                                     const std::shared_ptr<UIViewController>& controller) {
    if (!item || !controller) return;
    std::string title = "返回";
    if (auto nav = controller->navigationController()) {
        const auto& stack = nav->viewControllers();
        // Size minus 2 is the entry below the top: in a stack of three it is index 1. The size
        // test also keeps the unsigned subtraction from wrapping. An empty title found there
        // replaces the default too.
        if (stack.size() >= 2) title = stack[stack.size() - 2]->title();
    }
    item->setTitle(title);
    auto normal = UIImage::imageNamed("buttonNavBack.png");
    auto down = UIImage::imageNamed("buttonNavBackDown.png");
    // The left 14 and right 10 points stay unstretched, so the ends keep their shape under titles
    // of different length.
    const UIEdgeInsets caps = UIEdgeInsetsMake(0, 14, 0, 10);
    item->setBackgroundImage(normal ? normal->resizableImageWithCapInsets(caps) : nullptr, UIControlStateNormal,
                             UIBarMetrics::Default);
    item->setBackgroundImage(down ? down->resizableImageWithCapInsets(caps) : nullptr, UIControlStateHighlighted,
                             UIBarMetrics::Default);
    auto navigationItem = controller->navigationItem();
    navigationItem->setLeftBarButtonItem(item);
    // Without this the system's back button could appear beside the custom one.
    navigationItem->setHidesBackButton(true);
}

// Lists the titles from the bottom of the stack up. The star marks customItem, so after an arrow
// is set it follows the second title.
void YVNavigationBar::appendDumpAttributes(std::string& line) const {
    line += " items=[";
    for (size_t i = 0; i < items().size(); ++i) {
        if (i) line += ", ";
        line += UIDumpQuote(items()[i]->title());
        if (items()[i] == customItem) line += "*";
    }
    line += "]";
}
