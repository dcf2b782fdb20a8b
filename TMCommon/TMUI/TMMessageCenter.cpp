/*
 * Shows toasts one at a time in a single shared box and lends the same box to a blocking loading
 * toast. sendMessage queues an item; showMessage takes the next one, showAnimation fades it in,
 * and fadeAnimation fades it out and calls showMessage again until the queue is empty. isShowing_
 * tells sendMessage whether this chain is running, and isShowLoading_ keeps the chain's
 * completions off the box while a loading toast has it. The completions are bound through steps_,
 * so one cancel cuts the chain at any point.
 */
#include "TMCommon/TMUI/TMMessageCenter.h"

#include <cmath>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIAccessibility.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {
// Returned by reference so that defaultCenter can fill the slot and resetForTesting can empty it;
// the next defaultCenter call then builds a new centre.
std::shared_ptr<TMMessageCenter>& sharedSlot() {
    static std::shared_ptr<TMMessageCenter> center;
    return center;
}

std::shared_ptr<UIWindow> currentKeyWindow() { return UIApplication::sharedApplication()->keyWindow(); }
}  // namespace

std::shared_ptr<TMMessageCenter> TMMessageCenter::defaultCenter() {
    auto& c = sharedSlot();
    if (!c) {
        c = std::make_shared<TMMessageCenter>();
        c->observeKeyboard();
    }
    return c;
}

void TMMessageCenter::resetForTesting() { sharedSlot().reset(); }

TMMessageCenter::TMMessageCenter() {
    msgView_ = std::make_shared<TMMessageView>(CGRectZero);
    msgView_->setAlpha(0);
}

TMMessageCenter::~TMMessageCenter() {
    if (observing_) NSNotificationCenter::defaultCenter().removeObserver(this);
}

void TMMessageCenter::observeKeyboard() {
    if (observing_) return;
    auto me = self<TMMessageCenter>();
    // Without a shared pointer to itself the centre has nothing to register. observing_ stays
    // false, so a later call tries again.
    if (!me) return;
    observing_ = true;
    auto& nc = NSNotificationCenter::defaultCenter();
    nc.addObserver(me, UIKeyboardWillShowNotification, yv::weakBind(me, &TMMessageCenter::keyboardWillAppear));
    nc.addObserver(me, UIKeyboardWillHideNotification, yv::weakBind(me, &TMMessageCenter::keyboardWillDisappear));
}

// ---- queuing ----

void TMMessageCenter::sendMessage(const std::string& message) { sendMessage(message, nullptr, false); }

void TMMessageCenter::sendMessage(const std::string& message, bool immediate) {
    sendMessage(message, nullptr, immediate);
}

void TMMessageCenter::sendMessage(const std::string& message, std::shared_ptr<UIImage> image) {
    sendMessage(message, std::move(image), false);
}

void TMMessageCenter::sendMessage(const std::string& message, std::shared_ptr<UIImage> image, bool immediate) {
    sendMessage(message, std::move(image), immediate, kDefaultDuration);
}

void TMMessageCenter::sendMessage(const std::string& message, std::shared_ptr<UIImage> image, bool immediate,
                                  double duration) {
    // A centre made without defaultCenter has not registered yet; for one that has, this returns
    // at once.
    observeKeyboard();
    auto item = std::make_shared<TMMessageItem>();
    item->message = message;
    item->msgImage = std::move(image);
    item->msgTime = duration;
    if (immediate) {
        // Clears isShowing_ as well, so the check at the end starts the new item straight away
        // from the front of the queue. The interrupted toast is not queued again.
        cancelAnimations();
        messages_.push_front(item);
    } else {
        messages_.push_back(item);
    }
    if (!isShowing_) showMessage();
}

void TMMessageCenter::showMessage() {
    if (messages_.empty()) {
        // With this cleared, the next sendMessage starts the chain again itself.
        isShowing_ = false;
        return;
    }
    isShowing_ = true;
    if (auto window = currentKeyWindow()) window->addSubview(msgView_);
    auto item = messages_.front();
    messages_.pop_front();
    msgView_->setMsgImage(item->msgImage);
    msgView_->setMsgText(item->message);
    yv::accessibility::announce(item->message);  // a screen reader says it as it shows
    msgTime_ = item->msgTime;
    showAnimation();
}

void TMMessageCenter::showAnimation() {
    // Steps still pending from an earlier toast would otherwise fade out the one that starts now.
    steps_.cancel();
    auto view = msgView_;
    // Each phase is rounded up on its own: a duration of 6 fades in over ceil(1.2) = 2 seconds,
    // stays ceil(3.6) = 4 and fades out over 2, which makes 8 seconds on screen.
    UIView::animateWithDuration(
        std::ceil(msgTime_ / 5), 0, 0, [view] { view->setAlpha(1); }, steps_.bind(this, [](TMMessageCenter& c) {
            if (!c.isShowLoading_) c.fadeAnimation();
        }));
}

void TMMessageCenter::fadeAnimation() {
    // The fade belongs to the toast that showed: its own start did not cancel the steps.
    auto view = msgView_;
    UIView::animateWithDuration(
        std::ceil(msgTime_ / 5), std::ceil(3 * msgTime_ / 5), 0, [view] { view->setAlpha(0); },
        steps_.bind(this, [](TMMessageCenter& c, bool finished) {
            // A loading toast has taken over the box, which must then stay on the window.
            if (c.isShowLoading_) return;
            c.msgView_->removeFromSuperview();
            if (finished) {
                c.showMessage();
            } else {
                // Taken off the screen from outside: the next toast starts afresh.
                c.isShowing_ = false;
            }
        }));
}

void TMMessageCenter::cancelAnimations() {
    // Cancelled before the animations are removed, because a completion run by the removal could
    // otherwise carry on with the old toast's chain.
    steps_.cancel();
    if (auto window = currentKeyWindow()) window->layer()->removeAllAnimations();
    msgView_->removeFromSuperview();
    isShowing_ = false;
}

void TMMessageCenter::cancelAllMessage() {
    cancelAnimations();
    msgView_->removeFromSuperview();
    messages_.clear();
}

// ---- the loading toast ----

void TMMessageCenter::sendMessageWithLoading(const std::string& message, double blockTime) {
    if (isShowLoading_) return;
    observeKeyboard();
    isShowLoading_ = true;
    msgView_->setMsgText(message);
    // Waiting toasts are dropped, not postponed; those sent from now on wait until the loading
    // toast ends.
    cancelAllMessage();
    showLoading();
    if (blockTime != 0) {
        blockTimer_ = NSTimer::scheduledTimerWithTimeInterval(blockTime, false,
                                                              yv::weakBind(this, &TMMessageCenter::dissmissLoading));
    }
}

void TMMessageCenter::showLoading() {
    // cancelAllMessage has just cleared this. It must be set again so that sendMessage queues new
    // toasts instead of starting one in the box now in use.
    isShowing_ = true;
    auto window = currentKeyWindow();
    if (window) window->addSubview(msgView_);
    msgView_->startLoading();
    if (window) {
        window->setUserInteractionEnabled(false);
        // Remembered because another window may be key by the time the loading toast ends; held
        // weakly so that the centre does not keep the window alive.
        blockedWindow_ = window;
    }
    auto view = msgView_;
    UIView::animateWithDuration(
        0.5, 0, UIViewAnimationOptionCurveLinear | UIViewAnimationOptionAllowUserInteraction,
        [view] { view->setAlpha(1); }, nullptr);
}

void TMMessageCenter::dissmissLoading() { dissmissLoadingWithMessage("", nullptr); }

void TMMessageCenter::dissmissLoadingWithMessage(const std::string& message, std::shared_ptr<UIImage> image) {
    if (!isShowLoading_) return;
    // A timer left running could end a later loading toast too early.
    if (blockTimer_) {
        blockTimer_->invalidate();
        blockTimer_ = nullptr;
    }
    // Touches come back on the window the loading toast switched off.
    if (auto window = blockedWindow_.lock()) window->setUserInteractionEnabled(true);
    blockedWindow_.reset();
    // Must be cleared before the result toast starts, because the completion in fadeAnimation
    // returns early while it is set.
    isShowLoading_ = false;
    msgView_->stopLoading();

    steps_.cancel();
    if (message.empty() && !image) {
        msgView_->removeFromSuperview();
        // Goes on with toasts queued during the loading, or clears isShowing_ when there are none.
        showMessage();
        return;
    }

    msgView_->setMsgText(message);
    msgView_->setMsgImage(image);
    // fadeAnimation reads this: 2.5 makes it wait 2 seconds and fade over 1. With the 1-second
    // animation and the 1-second delay before it, the box stays for 4 seconds. isShowing_ remains
    // true meanwhile, so new toasts wait.
    msgTime_ = kDefaultDuration;
    auto view = msgView_;
    UIView::animateWithDuration(
        1.0, 0, UIViewAnimationOptionCurveLinear,
        [view, message, image] {
            view->setMsgText(message);
            view->setMsgImage(image);
        },
        steps_.bind(this, [](TMMessageCenter& c) {
            // The delayed step is bound to steps_ as well, so a cancel during the delay also stops
            // the fade.
            yv::RunLoop::main().postDelayed(1.0, c.steps_.bind(&c, &TMMessageCenter::fadeAnimation));
        }));
}

// ---- the keyboard ----

void TMMessageCenter::moveToY(double y) {
    // The box is moved even when no toast is on screen, so the next one appears at the right
    // height.
    auto view = msgView_;
    CGRect f = view->frame();
    f.origin.y = y;
    UIView::animateWithDuration(0.2, [view, f] { view->setFrame(f); });
}

void TMMessageCenter::keyboardWillAppear(const NSNotification& note) {
    CGRect end = yv::UIKeyboard::frameFromUserInfo(note.userInfo, UIKeyboardFrameEndUserInfoKey);
    // Centres the box between y = 64 and the keyboard's top: with the keyboard at 352 and a box
    // 100 high, y is (352 + 64 - 100) / 2 = 158, and the middle of both the box and the gap is
    // 208.
    moveToY((end.origin.y + 20 + 44 - msgView_->frame().size.height) / 2);
}

void TMMessageCenter::keyboardWillDisappear(const NSNotification&) {
    double screenHeight = UIScreen::mainScreen()->bounds().size.height;
    moveToY((screenHeight - msgView_->frame().size.height) / 2);
}
