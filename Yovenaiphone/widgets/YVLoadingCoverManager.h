#pragma once
// The loading cover: while a screen waits for a server answer, a transparent view over
// everything below the top bar swallows touches and shows the application's logo with a ring
// spinning around it and, optionally, a short text under them. The top bar stays uncovered so
// the back arrow keeps working. The idiom and riddle games have covers of their own look, and
// the acrostic-poem page a festival variant of the plain one.
//
// One manager for the process owns the one cover: showing any cover replaces the current
// one's view; dismissLoading removes whatever cover view is current, while the idiom and riddle
// dismissals remove only their own cover (a cover laid since by another screen stays).
//
// A cover belongs to the screen on top when it shows (the screen coming in, when it shows while
// one comes in: a screen's loading lays its cover before it appears) and goes, of whatever variant,
// when that screen starts to disappear: no cover or brief message stays over the next screen (a
// link opened from outside, a tab changed by code, a screen pushed). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

class UIViewController;

class YVLoadingCoverManager : public NSObject {
public:
    static std::shared_ptr<YVLoadingCoverManager> defaultManager();
    // A new manager for the next test.
    static void resetForTesting();

    // The cover on the key window, or null. A screen may move it.
    std::shared_ptr<UIView> loadingView;
    std::shared_ptr<UILabel> textLabel;                  // the plain cover's text
    std::shared_ptr<UIImageView> indicatorBG;            // the plain cover's still logo
    std::shared_ptr<UIImageView> indicatorCircle;        // the plain cover's spinning ring
    std::shared_ptr<UIImageView> idiomIndicatorCircle;   // the idiom cover's spinner
    std::shared_ptr<UIImageView> riddleIndicatorCircle;  // the riddle cover's spinner

    // showLoadingWithContent: without a text.
    void showLoading();
    // Replaces any plain cover by a new one: logo and ring centred at (width / 2, height / 3) of
    // the cover, the text (if any) under them in grey system font 14.
    void showLoadingWithContent(const std::optional<std::string>& text);
    // The plain cover with the festival pictures and the text in "#9c221a".
    void showAcrosticFestivalLoadingWithContent(const std::optional<std::string>& text);
    // Stops the ring and removes ring, logo and cover.
    void dismissLoading();
    // Shows the text on a fresh plain cover; after 1.5 seconds ring and logo fade out over one
    // second while the text stays, then the cover goes (2.5 seconds in all). A cover shown
    // meanwhile by another request stays.
    void dismissLoadingWithContent(const std::string& text);

    void showIdiomLoading();
    // Stops and removes the idiom spinner, and the cover when it is the idiom's.
    void dismissIdiomLoading();
    void showRiddleLoading();
    // Stops and removes the riddle spinner, and the cover when it is the riddle's.
    void dismissRiddleLoading();

    static constexpr const char* kSpinAnimationKey = "rotationAnimation";

private:
    std::shared_ptr<UIView> makeCoverView();
    // The screen the current cover belongs to, noted once the showing code has run.
    void noteCoveredScreen();
    void screenWillDisappear(UIViewController& screen);
    std::weak_ptr<UIViewController> coveredScreen_;
    yv::CancelScope coverSteps_;
    bool watchingScreens_ = false;
    void dismissSpinnerCover(std::shared_ptr<UIImageView>& spinner);
    static void spin(UIView& view);
};
