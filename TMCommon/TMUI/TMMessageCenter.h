#pragma once
// Toasts: short results and failures shown in a dark rounded box that fades in at the centre of
// the screen, stays a moment and fades out. Toasts are queued and shown one after another; an
// immediate toast interrupts the one on screen and shows at once. With duration d (2.5 seconds
// unless given) a toast fades in over ceil(d / 5) seconds, stays ceil(3d / 5) seconds and fades
// out over ceil(d / 5) seconds: 1 + 2 + 1 seconds by default.
//
// The same box is also a blocking loading toast: a spinner with a text, during which the key
// window takes no touches; it ends silently (the queue goes on) or turns into a result toast.
//
// With the keyboard up a toast sits between the top bars (64 points) and the keyboard; when
// the keyboard goes it returns to the vertical centre of the screen.
//
// One centre and one box for the process; main thread only.
#include <deque>
#include <memory>
#include <string>

#include "TMCommon/TMUI/TMMessageItem.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/WeakBind.h"

class UIWindow;
struct NSNotification;

class TMMessageCenter : public NSObject {
public:
    static constexpr double kDefaultDuration = 2.5;

    static std::shared_ptr<TMMessageCenter> defaultCenter();
    // A new centre for the next test.
    static void resetForTesting();

    TMMessageCenter();
    ~TMMessageCenter() override;

    // A toast of the default duration, queued unless immediate.
    void sendMessage(const std::string& message);
    void sendMessage(const std::string& message, bool immediate);
    void sendMessage(const std::string& message, std::shared_ptr<UIImage> image);
    void sendMessage(const std::string& message, std::shared_ptr<UIImage> image, bool immediate);
    void sendMessage(const std::string& message, std::shared_ptr<UIImage> image, bool immediate, double duration);

    // The loading toast (ignored while one is up); with a block time other than 0 it ends by
    // itself after that many seconds. Touches of the key window are off while it shows.
    void sendMessageWithLoading(const std::string& message, double blockTime = 0);
    // Ends the loading toast silently.
    void dissmissLoading();
    // Ends the loading toast; with a text or a picture the box stays as a result toast for 4
    // seconds and fades out over 1. Nothing when no loading toast is up.
    void dissmissLoadingWithMessage(const std::string& message, std::shared_ptr<UIImage> image);
    // Stops the toast animations, removes the box and empties the queue; a loading toast's
    // state and the window's touch handling are left as they are.
    void cancelAllMessage();

    // The one toast box; a screen may move it.
    std::shared_ptr<TMMessageView> msgView() const { return msgView_; }

    // State (tests and screens).
    bool isShowing() const { return isShowing_; }
    bool isShowLoading() const { return isShowLoading_; }
    size_t queuedMessageCount() const { return messages_.size(); }

private:
    void showMessage();
    void showAnimation();
    void fadeAnimation();
    void cancelAnimations();
    void showLoading();
    void keyboardWillAppear(const NSNotification& note);
    void keyboardWillDisappear(const NSNotification& note);
    void observeKeyboard();
    void moveToY(double y);

    std::deque<std::shared_ptr<TMMessageItem>> messages_;
    bool isShowing_ = false;
    bool isShowLoading_ = false;
    std::shared_ptr<TMMessageView> msgView_;
    double msgTime_ = kDefaultDuration;
    bool observing_ = false;
    // The completions and delayed steps of the toast on screen. Every start of a toast, cancel or
    // end of the loading toast cancels it, so the steps of an older toast do nothing.
    yv::CancelScope steps_;
    std::weak_ptr<UIWindow> blockedWindow_;
    std::shared_ptr<NSTimer> blockTimer_;
};
