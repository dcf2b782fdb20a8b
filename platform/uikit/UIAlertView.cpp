/*
 * Keeps one stack of presented boxes in a single alert-level window and builds the alert that goes
 * on it. show() lays the alert out from its strings, pushes it on the stack and fades it in; a
 * button tap reports the click and then goes through dismissWithClickedButtonIndex, which fades
 * the alert out and takes it off the stack. visible_ changes at the start of each of those steps,
 * before any delegate call, so it guards against repeated shows, taps and dismissals. layoutAlert
 * leaves textHeight_ and sideBySide_ behind for drawRect, so it has to run before the separators
 * are drawn.
 */
#include "platform/uikit/UIAlertView.h"

#include <algorithm>

#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIAlertPresenter.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWindow.h"

// The dimmed screen behind alerts and action sheets; a tap on it goes to the sheet on top.
class UIAlertDimmingView : public UIControl {
public:
    using UIControl::UIControl;
    // An alert on top fails the cast, so a tap beside it does nothing; only an action sheet hears
    // of it.
    void tapped() {
        auto boxes = uikit_internal::presentedOverlays();
        if (boxes.empty()) return;
        if (auto sheet = std::dynamic_pointer_cast<UIActionSheet>(boxes.back())) sheet->dimmingTapped({});
    }
};

namespace {
// The last box is the one on top. window and dim are made together and stay after the last box has
// gone, ready for the next one.
struct Overlays {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIAlertDimmingView> dim;
    std::vector<std::shared_ptr<UIView>> boxes;
};
// Allocated once and never freed, so no destructor tears down views while the process exits.
Overlays& overlays() {
    static auto* o = new Overlays();
    return *o;
}
// The phone's blue a shade darker, so the titles read on the panel's near-white (5:1).
UIColorRef alertButtonBlue() { return UIColor::colorWithRed(0, 98 / 255.0, 204 / 255.0); }
}  // namespace

namespace uikit_internal {
// Presenting a box that is already in the list moves it to the top instead of listing it twice.
void presentOverlay(const std::shared_ptr<UIView>& box) {
    if (!box) return;
    auto& o = overlays();
    CGRect screen = UIScreen::mainScreen()->bounds();
    if (!o.window) {
        o.window = std::make_shared<UIWindow>(screen);
        o.window->setWindowLevel(UIWindowLevelAlert);
        o.window->setBackgroundColor(UIColor::clearColor());
        o.dim = std::make_shared<UIAlertDimmingView>(screen);
        o.dim->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
        o.dim->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        o.dim->addTarget(o.dim, &UIAlertDimmingView::tapped, UIControlEventTouchUpInside);
        o.window->addSubview(o.dim);
    }
    // Set at each presentation because the screen's bounds may have changed since the window was
    // made; the dimming view follows through its autoresizing mask.
    o.window->setFrame(screen);
    for (auto& b : o.boxes) b->setHidden(true);
    std::erase(o.boxes, box);
    o.boxes.push_back(box);
    o.window->addSubview(box);
    box->setHidden(false);
    o.window->setHidden(false);
}

// A box that is not listed is ignored. One taken from the middle leaves the top box as it was,
// since showing the last box again changes nothing.
void dismissOverlay(UIView* box) {
    auto& o = overlays();
    auto it = std::find_if(o.boxes.begin(), o.boxes.end(), [&](const auto& b) { return b.get() == box; });
    if (it == o.boxes.end()) return;
    // The list may hold the last reference, and the box is still needed after the erase.
    auto keep = *it;
    o.boxes.erase(it);
    // A box that has meanwhile been moved to another parent stays there.
    if (keep->superviewPointer() == o.window.get()) keep->removeFromSuperview();
    if (o.boxes.empty()) {
        if (o.window) o.window->setHidden(true);
    } else {
        o.boxes.back()->setHidden(false);
    }
}

// Returns a copy, so a caller can present or dismiss boxes while walking it.
std::vector<std::shared_ptr<UIView>> presentedOverlays() { return overlays().boxes; }
std::shared_ptr<UIWindow> overlayWindow() { return overlays().window; }

void resetOverlays() {
    auto& o = overlays();
    // overlayWindow() hands out shared references, so the window may outlive the reset; hiding it
    // first takes it off the screen.
    if (o.window) o.window->setHidden(true);
    o = Overlays();
}
}  // namespace uikit_internal

// ---- alert ----

UIAlertView::UIAlertView() : UIAlertView(CGRectZero) {}

UIAlertView::UIAlertView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::colorWithWhite(0.97, 0.98));
    layer()->setCornerRadius(7);
    // Buttons reach the panel's edges; clipping keeps their square corners inside the rounded
    // ones.
    setClipsToBounds(true);
}

// The order of the titles fixes the indices: cancel "No" with others "Yes" and "Later" gives 0, 1
// and 2. Without a cancel title the others start at 0 and cancelButtonIndex_ stays -1.
UIAlertView::UIAlertView(const std::string& title, const std::string& message,
                         const std::shared_ptr<UIAlertViewDelegate>& delegate, const std::string& cancelButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : UIAlertView(CGRectZero) {
    title_ = title;
    message_ = message;
    delegate_ = delegate;
    if (!cancelButtonTitle.empty()) {
        buttonTitles_.push_back(cancelButtonTitle);
        cancelButtonIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) buttonTitles_.push_back(t);
}

// Returns the new button's index. The button view itself is made by the next show(), so a title
// added while the alert is up does not appear yet.
int64_t UIAlertView::addButtonWithTitle(const std::string& title) {
    buttonTitles_.push_back(title);
    return static_cast<int64_t>(buttonTitles_.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(int64_t index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[static_cast<size_t>(index)];
}

// With the cancel button at 0 and one more button this is 1; with no cancel button it is 0; with
// nothing but a cancel button it is -1.
int64_t UIAlertView::firstOtherButtonIndex() const {
    for (int64_t i = 0; i < numberOfButtons(); ++i)
        if (i != cancelButtonIndex_) return i;
    return -1;
}

// Rebuilds all labels and buttons from the strings, with y running down the panel as the next free
// position.
void UIAlertView::layoutAlert() {
    auto me = self<UIAlertView>();
    for (auto* l : {&titleLabel_, &messageLabel_})
        if (*l && (*l)->superviewPointer() == this) (*l)->removeFromSuperview();
    for (auto& b : buttons_)
        if (b->superviewPointer() == this) b->removeFromSuperview();
    buttons_.clear();
    const double pad = 16, textWidth = kWidth - 2 * pad;
    double y = 20;
    auto makeLabel = [&](const std::string& text, UIFontRef font) {
        auto l = std::make_shared<UILabel>();
        l->setFont(font);
        l->setTextAlignment(NSTextAlignment::Center);
        l->setNumberOfLines(0);
        l->setBackgroundColor(UIColor::clearColor());
        l->setText(text);
        // The text is measured at the fixed width of 270 - 32 = 238 points and takes as many lines
        // as it needs.
        double h = l->sizeThatFits({textWidth, 0}).height;
        l->setFrame({{pad, y}, {textWidth, h}});
        y += h;
        addSubview(l);
        return l;
    };
    titleLabel_ = title_.empty() ? nullptr : makeLabel(title_, UIFont::boldSystemFontOfSize(17));
    if (!message_.empty()) {
        if (titleLabel_) y += 4;
        messageLabel_ = makeLabel(message_, UIFont::systemFontOfSize(13));
    } else {
        messageLabel_ = nullptr;
    }
    y += 20;
    // The buttons start here. With neither title nor message this is 20 + 20 = 40.
    textHeight_ = y;
    size_t n = buttonTitles_.size();
    sideBySide_ = n == 2;
    // Stacked buttons put the cancel button at the bottom; a pair puts it at the left.
    std::vector<size_t> order;
    for (size_t i = 0; i < n; ++i)
        if (static_cast<int64_t>(i) != cancelButtonIndex_) order.push_back(i);
    // setCancelButtonIndex takes any number; one out of range leaves the buttons in index order
    // with none in bold. With three buttons and cancel 0 the order is 1, 2, 0; with two and cancel
    // 1 it is 1, 0.
    if (cancelButtonIndex_ >= 0 && cancelButtonIndex_ < static_cast<int64_t>(n)) {
        if (sideBySide_)
            order.insert(order.begin(), static_cast<size_t>(cancelButtonIndex_));
        else
            order.push_back(static_cast<size_t>(cancelButtonIndex_));
    }
    // Stored by button index, not by slot on screen, because buttonTapped reports the position in
    // this list to the delegate.
    buttons_.resize(n);
    for (size_t slot = 0; slot < order.size(); ++slot) {
        size_t i = order[slot];
        auto b = UIButton::buttonWithType(UIButtonType::Custom);
        b->setTitle(buttonTitles_[i], UIControlStateNormal);
        b->setTitleColor(alertButtonBlue(), UIControlStateNormal);
        b->setTitleColor(alertButtonBlue()->colorWithAlphaComponent(0.3), UIControlStateHighlighted);
        bool cancel = static_cast<int64_t>(i) == cancelButtonIndex_;
        b->titleLabel()->setFont(cancel ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17));
        if (sideBySide_)
            b->setFrame({{kWidth / 2 * static_cast<double>(slot), y}, {kWidth / 2, kButtonHeight}});
        else
            b->setFrame({{0, y + kButtonHeight * static_cast<double>(slot)}, {kWidth, kButtonHeight}});
        if (me) b->addTarget(me, &UIAlertView::buttonTapped, UIControlEventTouchUpInside);
        addSubview(b);
        buttons_[i] = b;
    }
    double total = y + (n == 0 ? 0 : sideBySide_ ? kButtonHeight : kButtonHeight * static_cast<double>(n));
    CGRect screen = UIScreen::mainScreen()->bounds();
    // A frame is only meaningful under the identity transform, and show() scales the alert after
    // layout.
    setTransform(CGAffineTransformIdentity);
    // On a 320 by 480 screen an alert 232 high lands at x 25, y 124; rounding keeps y on a whole
    // point.
    setFrame({{(screen.size.width - kWidth) / 2, std::round((screen.size.height - total) / 2)}, {kWidth, total}});
}

// Does nothing while the alert is already up, or when no shared_ptr owns it, since the stack needs
// a reference to keep.
void UIAlertView::show() {
    if (visible_) return;
    auto keep = self<UIAlertView>();
    if (!keep) return;
    layoutAlert();
    visible_ = true;
    if (auto d = delegate()) d->willPresentAlertView(this);
    uikit_internal::presentOverlay(keep);
    setAlpha(0);
    setTransform(CGAffineTransformMakeScale(1.2, 1.2));
    // User interaction stays allowed so that a button can be tapped before the appearance is over.
    UIView::animateWithDuration(
        kAnimationDuration, 0, UIViewAnimationOptionAllowUserInteraction,
        [keep] {
            keep->setAlpha(1);
            keep->setTransform(CGAffineTransformIdentity);
        },
        yv::weakBind(keep, [](UIAlertView& alert) {
            // Dismissed during the appearance: didPresentAlertView is then left out.
            if (!alert.visible_) return;
            if (auto d = alert.delegate()) d->didPresentAlertView(&alert);
        }));
}

// buttonIndex is passed on to the delegate unchecked, so it need not name a real button.
void UIAlertView::dismissWithClickedButtonIndex(int64_t buttonIndex, bool animated) {
    if (!visible_) return;
    auto keep = self<UIAlertView>();
    // Cleared before the delegate is told, so a second dismissal from the callback or during the
    // fade returns at once.
    visible_ = false;
    if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(this, buttonIndex);
    // The box leaves the stack before the delegate hears of it, so an alert shown from that
    // callback goes on a stack without this one. The captured reference keeps the alert alive
    // through the fade.
    auto finish = [keep, buttonIndex] {
        uikit_internal::dismissOverlay(keep.get());
        keep->setAlpha(1);
        if (auto d = keep->delegate()) d->alertViewDidDismissWithButtonIndex(keep.get(), buttonIndex);
    };
    // Without animation the did-dismiss call arrives before this method returns.
    if (!animated) return finish();
    UIView::animateWithDuration(
        kAnimationDuration, 0, 0, [keep] { keep->setAlpha(0); }, [finish](bool) { finish(); });
}

// Taps that arrive during the fade-out are dropped, as visible_ is already false.
void UIAlertView::buttonTapped(UIButton* sender) {
    auto it = std::find_if(buttons_.begin(), buttons_.end(), [&](const auto& b) { return b.get() == sender; });
    if (it == buttons_.end() || !visible_) return;
    auto keep = self<UIAlertView>();
    // Taken before the delegate runs, because its code could rebuild buttons_ and invalidate the
    // iterator.
    auto index = static_cast<int64_t>(it - buttons_.begin());
    if (auto d = delegate()) d->alertViewClickedButtonAtIndex(this, index);
    dismissWithClickedButtonIndex(index, true);
}

// Searches from the top down and passes over action sheets and alerts that are still fading out,
// which stay listed until the fade ends.
std::shared_ptr<UIAlertView> UIAlertView::visibleAlertView() {
    auto boxes = uikit_internal::presentedOverlays();
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        if (auto a = std::dynamic_pointer_cast<UIAlertView>(*it); a && a->isVisible()) return a;
    return nullptr;
}

std::shared_ptr<UIButton> UIAlertView::buttonAtIndex(int64_t index) const {
    if (index < 0 || index >= static_cast<int64_t>(buttons_.size())) return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

bool UIAlertView::tapButtonAtIndex(int64_t index) {
    auto b = buttonAtIndex(index);
    // An alert covered by a newer box is still visible_ but hidden, and cannot be tapped.
    if (!visible_ || !b || isHidden()) return false;
    return yv::UITouchSimulation::tapView(*b);
}

// Draws the half-point separators. With textHeight_ 100 and three stacked buttons they lie at 100,
// 144 and 188.
void UIAlertView::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx || buttons_.empty()) return;
    CGRect b = bounds();
    UIColor line(0.8, 0.8, 0.8, 1);
    ctx->fillRect({{b.origin.x, b.origin.y + textHeight_}, {b.size.width, 0.5}}, line);
    if (sideBySide_) {
        // Centred on the seam between the two buttons: 135 - 0.25 = 134.75.
        ctx->fillRect({{b.origin.x + kWidth / 2 - 0.25, b.origin.y + textHeight_}, {0.5, kButtonHeight}}, line);
    } else {
        for (size_t i = 1; i < buttons_.size(); ++i)
            ctx->fillRect(
                {{b.origin.x, b.origin.y + textHeight_ + kButtonHeight * static_cast<double>(i)}, {b.size.width, 0.5}},
                line);
    }
}

void UIAlertView::appendDumpAttributes(std::string& line) const {
    if (!title_.empty()) line += " title=" + UIDumpQuote(title_);
    if (!message_.empty()) line += " message=" + UIDumpQuote(message_);
}
