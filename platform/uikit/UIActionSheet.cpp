/*
 * Shows a modal sheet of buttons at the bottom of the screen and reports the choice to a delegate.
 * Button titles sit in one list, and a title's position there is the index used by the delegate
 * calls, the cancel and destructive settings and the built buttons. Views are made from that list
 * each time the sheet is presented, so a change to the titles or the two special indices of a
 * sheet already up shows only at its next presentation. The visible flag gates the whole course:
 * presenting needs it clear, while button taps, taps on the dimmed screen and dismissal need it
 * set.
 */
#include "platform/uikit/UIActionSheet.h"

#include <algorithm>

#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIAlertPresenter.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWindow.h"

namespace {
// The phone's blue and red, a shade darker so the titles read on the sheet's near-white (5:1).
UIColorRef systemBlue() { return UIColor::colorWithRed(0, 98 / 255.0, 204 / 255.0); }
UIColorRef destructiveRed() { return UIColor::colorWithRed(215 / 255.0, 0, 21 / 255.0); }
}  // namespace

// The clear background lets what lies behind show through the gap between the button groups.
UIActionSheet::UIActionSheet() : UIView(CGRectZero) { setBackgroundColor(UIColor::clearColor()); }

// The order of adding fixes the indices: "Delete" as destructive, "Copy" and "Move" as others and
// "Cancel" give 0, 1, 2 and 3. An empty destructive or cancel title leaves its index at -1, which
// matches no button.
UIActionSheet::UIActionSheet(const std::string& title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
                             const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                             const std::vector<std::string>& otherButtonTitles)
    : UIActionSheet() {
    title_ = title;
    delegate_ = delegate;
    if (!destructiveButtonTitle.empty()) destructiveButtonIndex_ = addButtonWithTitle(destructiveButtonTitle);
    for (auto& t : otherButtonTitles) addButtonWithTitle(t);
    if (!cancelButtonTitle.empty()) cancelButtonIndex_ = addButtonWithTitle(cancelButtonTitle);
}

int64_t UIActionSheet::addButtonWithTitle(const std::string& title) {
    buttonTitles_.push_back(title);
    return static_cast<int64_t>(buttonTitles_.size()) - 1;
}

std::string UIActionSheet::buttonTitleAtIndex(int64_t index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[static_cast<size_t>(index)];
}

// Gives -1 when each button is the cancel or the destructive one, or there are none.
int64_t UIActionSheet::firstOtherButtonIndex() const {
    for (int64_t i = 0; i < numberOfButtons(); ++i)
        if (i != cancelButtonIndex_ && i != destructiveButtonIndex_) return i;
    return -1;
}

// Drops the views of the last presentation and builds new ones from top to bottom in the sheet's
// own coordinates, then sets the sheet's frame to its resting place. present() relies on that
// frame as the end of its slide.
void UIActionSheet::layoutSheet() {
    auto me = self<UIActionSheet>();
    for (auto& p : parts_)
        if (p->superviewPointer() == this) p->removeFromSuperview();
    parts_.clear();
    // One slot per title, so that a slot's position is the button's index; buttonTapped turns a
    // position back into an index this way.
    buttons_.assign(buttonTitles_.size(), nullptr);
    CGRect screen = UIScreen::mainScreen()->bounds();
    double width = screen.size.width - 2 * kMargin;
    // Call this before adding the group's label and buttons: later subviews lie in front, so a
    // backing added afterwards would cover them.
    auto group = [&](double y, double h) {
        auto g = std::make_shared<UIView>(CGRectMake(0, y, width, h));
        g->setBackgroundColor(UIColor::colorWithWhite(0.97, 0.98));
        g->layer()->setCornerRadius(4);
        addSubview(g);
        parts_.push_back(g);
    };
    auto button = [&](size_t i, double y) {
        auto b = UIButton::buttonWithType(UIButtonType::Custom);
        bool cancel = static_cast<int64_t>(i) == cancelButtonIndex_;
        bool destructive = static_cast<int64_t>(i) == destructiveButtonIndex_;
        b->setTitle(buttonTitles_[i], UIControlStateNormal);
        auto colour = destructive ? destructiveRed() : systemBlue();
        b->setTitleColor(colour, UIControlStateNormal);
        b->setTitleColor(colour->colorWithAlphaComponent(0.3), UIControlStateHighlighted);
        b->titleLabel()->setFont(cancel ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17));
        b->setFrame({{0, y}, {width, kButtonHeight}});
        if (me) b->addTarget(me, &UIActionSheet::buttonTapped, UIControlEventTouchUpInside);
        addSubview(b);
        parts_.push_back(b);
        buttons_[i] = b;
    };

    // The title and the other buttons in one group, the cancel button in a group of its own.
    std::shared_ptr<UILabel> titleLabel;
    double titleHeight = 0;
    if (!title_.empty()) {
        titleLabel = std::make_shared<UILabel>();
        titleLabel->setFont(UIFont::systemFontOfSize(13));
        titleLabel->setTextColor(UIColor::colorWithRed(0.43, 0.43, 0.45));
        titleLabel->setTextAlignment(NSTextAlignment::Center);
        titleLabel->setNumberOfLines(0);
        titleLabel->setText(title_);
        // The text wraps at the label's width, 16 points in from either side, and 28 adds 14
        // points above and below it. Without a title the height stays 0 and the buttons start at
        // the top.
        titleHeight = titleLabel->sizeThatFits({width - 32, 0}).height + 28;
    }
    std::vector<size_t> others;
    for (size_t i = 0; i < buttonTitles_.size(); ++i)
        if (static_cast<int64_t>(i) != cancelButtonIndex_) others.push_back(i);
    // With a title height of 44 and two buttons besides the cancel button, this is 44 + 2 * 44 =
    // 132. It is 0 when the cancel button stands alone, and then no upper group is made.
    double top = titleHeight + kButtonHeight * static_cast<double>(others.size());
    if (top > 0) group(0, top);
    if (titleLabel) {
        titleLabel->setFrame({{16, 14}, {width - 32, titleHeight - 28}});
        addSubview(titleLabel);
        parts_.push_back(titleLabel);
    }
    for (size_t k = 0; k < others.size(); ++k) {
        double y = titleHeight + kButtonHeight * static_cast<double>(k);
        // A hairline parts a button from whatever is above it, so the first button gets none when
        // there is no title.
        if (k > 0 || titleLabel) {
            auto line = std::make_shared<UIView>(CGRectMake(0, y, width, 0.5));
            line->setBackgroundColor(UIColor::colorWithWhite(0.8));
            addSubview(line);
            parts_.push_back(line);
        }
        button(others[k], y);
    }
    double height = top;
    // The index can be set from outside to any value, so it is checked before it is used. One that
    // is out of range matched nothing above either, and all buttons then stand in the upper group.
    // With top at 132 the cancel group starts at 140 and the sheet is 184 high.
    if (cancelButtonIndex_ >= 0 && cancelButtonIndex_ < numberOfButtons()) {
        double y = top > 0 ? top + kMargin : 0;
        group(y, kButtonHeight);
        button(static_cast<size_t>(cancelButtonIndex_), y);
        height = y + kButtonHeight;
    }
    setFrame({{kMargin, screen.size.height - height - kMargin}, {width, height}});
}

void UIActionSheet::present() {
    if (visible_) return;
    auto keep = self<UIActionSheet>();
    if (!keep) return;
    // Layout comes before the delegate's willPresentActionSheet, so titles changed in that call
    // are not in this presentation. The flag is set before the call too, which makes a show from
    // inside it do nothing.
    layoutSheet();
    visible_ = true;
    if (auto d = delegate()) d->willPresentActionSheet(this);
    uikit_internal::presentOverlay(keep);
    CGRect target = frame();
    CGRect start = target;
    // Starts just below the screen's bottom edge and slides up to the laid out frame.
    start.origin.y = UIScreen::mainScreen()->bounds().size.height;
    setFrame(start);
    UIView::animateWithDuration(
        kAnimationDuration, 0, UIViewAnimationOptionAllowUserInteraction | UIViewAnimationOptionCurveEaseOut,
        [keep, target] { keep->setFrame(target); }, yv::weakBind(keep, [](UIActionSheet& sheet) {
            // A sheet dismissed while still sliding in has the flag cleared, and
            // didPresentActionSheet is not told for it.
            if (!sheet.visible_) return;
            if (auto d = sheet.delegate()) d->didPresentActionSheet(&sheet);
        }));
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>&) { present(); }
void UIActionSheet::showFromTabBar(const std::shared_ptr<UITabBar>&) { present(); }
void UIActionSheet::showFromToolbar(const std::shared_ptr<UIToolbar>&) { present(); }
void UIActionSheet::showFromRect(const CGRect&, const std::shared_ptr<UIView>&, bool) { present(); }
void UIActionSheet::showFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>&, bool) { present(); }

void UIActionSheet::dismissWithClickedButtonIndex(int64_t buttonIndex, bool animated) {
    if (!visible_) return;
    auto keep = self<UIActionSheet>();
    // Cleared before the delegate is told and before the slide, so a second dismissal or a tap on
    // the way out does nothing. The button index is passed on unchecked.
    visible_ = false;
    if (auto d = delegate()) d->actionSheetWillDismissWithButtonIndex(this, buttonIndex);
    // Holds the sheet until the overlay is gone and the delegate has been told, even if no one
    // else owns it by then. Without animation it runs before the method returns.
    auto finish = [keep, buttonIndex] {
        uikit_internal::dismissOverlay(keep.get());
        if (auto d = keep->delegate()) d->actionSheetDidDismissWithButtonIndex(keep.get(), buttonIndex);
    };
    if (!animated) return finish();
    CGRect end = frame();
    end.origin.y = UIScreen::mainScreen()->bounds().size.height;
    UIView::animateWithDuration(
        kAnimationDuration, 0, UIViewAnimationOptionCurveEaseIn, [keep, end] { keep->setFrame(end); },
        [finish](bool) { finish(); });
}

void UIActionSheet::buttonTapped(UIButton* sender) {
    auto it = std::find_if(buttons_.begin(), buttons_.end(), [&](const auto& b) { return b.get() == sender; });
    if (it == buttons_.end() || !visible_) return;
    auto keep = self<UIActionSheet>();
    auto index = static_cast<int64_t>(it - buttons_.begin());
    // The sheet still counts as visible during this call. If the delegate dismisses it here, the
    // dismissal below returns at once, so the dismissal calls come only once.
    if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(this, index);
    dismissWithClickedButtonIndex(index, true);
}

void UIActionSheet::dimmingTapped(yv::Badge<UIAlertDimmingView>) {
    // Without a valid cancel button a tap outside leaves the sheet up.
    if (!visible_ || cancelButtonIndex_ < 0 || cancelButtonIndex_ >= numberOfButtons()) return;
    auto keep = self<UIActionSheet>();
    if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(this, cancelButtonIndex_);
    dismissWithClickedButtonIndex(cancelButtonIndex_, true);
}

std::shared_ptr<UIActionSheet> UIActionSheet::visibleActionSheet() {
    auto boxes = uikit_internal::presentedOverlays();
    // Searched from the last overlay back. A sheet sliding out is still among the overlays but no
    // longer visible, so it is passed over.
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        if (auto s = std::dynamic_pointer_cast<UIActionSheet>(*it); s && s->isVisible()) return s;
    return nullptr;
}

std::shared_ptr<UIButton> UIActionSheet::buttonAtIndex(int64_t index) const {
    // Checked against the built buttons, not the titles: before the first presentation there are
    // none, and a title added since the last layout has none yet.
    if (index < 0 || index >= static_cast<int64_t>(buttons_.size())) return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

bool UIActionSheet::tapButtonAtIndex(int64_t index) {
    auto b = buttonAtIndex(index);
    // The buttons stay in their list after a dismissal, so finding one does not mean that the
    // sheet is up.
    if (!visible_ || !b || isHidden()) return false;
    return yv::UITouchSimulation::tapView(*b);
}

void UIActionSheet::appendDumpAttributes(std::string& line) const {
    if (!title_.empty()) line += " title=" + UIDumpQuote(title_);
}
