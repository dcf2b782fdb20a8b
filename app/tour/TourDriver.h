#pragma once
// What the tour's steps drive the application with, in the application's own process and on
// its main thread, on a manual clock: synthetic taps that go the way a finger's would (hit
// testing, gesture recognisers, controls), typing, URLs opened as by another application, and
// waiting for the application to settle (timers, animations, network answers and the reading of
// them). A step that cannot do what it was asked records a failure and goes on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"

class UIView;
class UIViewController;

namespace yv::tour {

class Driver {
public:
    // Lets the application run `seconds` of its clock, in small steps, waiting after each for
    // network answers and background reading to arrive and be handled.
    void settle(double seconds = 1.0);
    // Runs against a failing service: requests that get no answer within a short wall time make
    // settle() move the clock on past their time-outs (which the HTTP client counts on the manual
    // clock) instead of waiting for them on the wall clock, and taps first wait, as a user would,
    // until no loading cover or loading toast holds the touches (a cover stays up a while with
    // its failure message).
    bool serviceMayFail = false;
    // With serviceMayFail: the first passing failure message (a toast, which fades after a few
    // seconds, or a loading cover's text, which goes after two and a half) settle() saw on screen
    // since startWatchingForFailures().
    std::string failureSeen;
    // With serviceMayFail: lets the clock run until no passing failure message is left on screen
    // (a user reads it before going on; 6 seconds at most), then clears failureSeen.
    void startWatchingForFailures();

    // Taps the item of the root screen's tab bar.
    void tapTab(int index);
    // Taps the topmost visible view that shows exactly `text` (a label, a button's title, a bar
    // item's title).
    void tapText(const std::string& text);
    // Taps the centre of a view that is on screen.
    void tapView(const UIView& view, const std::string& what);
    // With serviceMayFail: lets the clock run until no loading cover or loading toast holds the
    // touches (10 seconds at most).
    void waitForTouches();
    // Taps the first visible button of the screen on top that shows the picture (screens that
    // draw their buttons from pictures have no text to tap).
    void tapPicture(const std::string& picture);
    // Types into the first responder.
    void typeText(const std::string& text);
    // Another application opens the URL (`source`: its bundle identifier).
    void openURL(const std::string& url, const std::string& source = "com.apple.mobilesafari");
    // The application goes to the background and comes back.
    void backgroundAndForeground();

    // Back to tab 0 with nothing over it: alerts answered with their cancel button, presented
    // screens dismissed, overlays removed (navigation controllers' views laid over the root
    // screen, the tabs or straight on the window), every tab's navigation stack at its root.
    void returnHome();

    // The screen on top: the first controller found, top window first, walking each window's
    // views from the front, that is not a container (navigation, tab bar, the window's root).
    static UIViewController* visibleScreen();
    // The first visible view under `root` (depth first, hidden branches skipped) that `match`
    // accepts, or null.
    static const UIView* findVisible(const UIView& root, const std::function<bool(const UIView&)>& match);
    static std::string screenClassName(const UIViewController* screen);
    // Every visible window's view tree, lowest level first.
    static std::string dumpScreen();

    void fail(const std::string& message) { failures.push_back(message); }
    std::vector<std::string> failures;

private:
    void noteFailureMessage();
    bool silentService_ = false;  // with serviceMayFail: requests were left unanswered before
};

}  // namespace yv::tour
