#pragma once
// Journeys: the application used by hand, as a test. A journey drives the whole application, in
// the test's process and on its manual clock, only through the window's event path: every click,
// drag, wheel turn, key, typed or composed text is a synthetic SDL event handed to the window
// mode's dispatcher (yv::dispatchSDLEvent) in window pixels, through a window at zoom 1 (the
// phone's own pixels) or 2 (see yv::WindowFit). It quits
// (the window is closed and the process ends) and starts again on the same home folder, against
// a demo service that keeps what was posted. At each step it writes the screen's picture and
// view dump and checks what a person would see wrong:
// - the tour's checks (app/tour/TourChecks.h): pictures the resources lack, text cut by a view
//   that clips it, text half hidden under a bar or a card, texts drawn over each other, messages
//   not in Chinese, a status bar the platform inked that reads under 4.5:1 over what is behind
//   it, a screen that shows nothing, a failure message (also one that passed since
//   the last step, as a toast does), a warning or an error logged;
// - another screen on top than the step expects;
// - a click, key, drag or wheel turn that did nothing: once the application has settled, the
//   views on screen, the first responder, the text being edited, the pasteboard, the user
//   defaults and the requests the service received are what they were before it.
//
//   TEST_P(...) / a journey:
//     void signInByQQ(journey::Journey& j) {
//         j.launch();
//         j.click("QQ登录");
//         j.click("授权并登录");
//         j.step("signed-in", "YVSHomepageViewController");
//         j.restart();
//         j.clickTab(3);
//         j.step("still-signed-in", "YVMyInfoViewController");
//     }
//
// Journeys are listed with JOURNEYS(Suite, {name, function}...) in the suites' files and run
// each at both zooms as a CTest test of its own ("Suite/Journeys.Run/name_zoom1").
#include <SDL.h>

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "tests/support/InputMethodRecordings.h"

class UIScrollView;
class UIView;
class UIViewController;
class DemoService;

namespace yv {
struct SDLInputState;
}

namespace journey {

class Journey {
public:
    // `name` is file-name safe; the steps' files go to "<folder>/<name>/<nn>-<step>.png|.txt",
    // the folder being $YV_JOURNEY_DIR or "journeys" in the working directory.
    Journey(std::string name, double zoom);
    ~Journey();
    Journey(const Journey&) = delete;
    Journey& operator=(const Journey&) = delete;

    // ---- the application
    // The first start of a fresh installation, with launch options (an opened URL, say).
    void launch(const nlohmann::json& options = nullptr);
    // The window is closed: the process ends (what the application did not write is lost).
    void quit();
    // The process starts again on the same home folder.
    void start(const nlohmann::json& options = nullptr);
    void restart() {
        quit();
        start();
    }
    // Time passes while the application is closed (days, say, for sessions to expire).
    void passTime(double seconds);
    // The demo service (to look at what it keeps).
    DemoService& service() { return *service_; }

    // ---- the hands: each an SDL event (or a few) in window pixels, then the application settles
    // Clicks the topmost view on screen showing exactly `text` (a label, a button's title, a text
    // field's text or placeholder, a text view's text).
    void click(const std::string& text);
    // Clicks the middle of the part of a view that is seen. Fails, without clicking, when the view
    // is not on screen or another view there would take the click.
    void click(const UIView& view, const std::string& what);
    // The right button on a view (on a text input: the caret there and the edit menu), and the
    // left one held a second (a long press).
    void rightClick(const UIView& view, const std::string& what);
    void longPress(const UIView& view, const std::string& what);
    // Clicks an item of the edit menu ("选择", "全选", "剪切", "拷贝", "粘贴").
    void clickMenuItem(const std::string& title);
    // Clicks a key of the on-screen keyboard by its name (yv::UIKeyboard::keyNamed: "a", "shift",
    // "delete", "space", "return", "123", ...), and a lower-case word key by key (" ": space).
    void clickKey(const std::string& name);
    void typeOnTheKeyboard(const std::string& letters);
    // Clicks the root screen's tab `index` (0 "悠维" … 3 "我的").
    void clickTab(int index);
    // Clicks the topmost button or picture on screen showing the picture (by its resource name).
    void clickPicture(const std::string& picture);
    // Clicks the link of the web page on screen whose address contains `part` (the middle of
    // its box).
    void clickLink(const std::string& part);
    // The box of that link on screen (points), or an empty rectangle.
    static CGRect linkBox(const std::string& part);
    // Clicks a point of the screen (points).
    void clickAt(CGPoint point, const std::string& what);
    // Presses at a point, moves to another in steps over `seconds`, releases.
    void drag(CGPoint from, CGPoint to, double seconds = 0.4);
    // Turns the wheel over a point: `notches` as SDL counts them (positive: away from the user,
    // which shows what lies above; negative: further down a list). Each notch is one event.
    // Fails when nothing moves under the point.
    void wheel(CGPoint at, int notches);
    // Sideways (a touchpad's two-finger scroll, Shift and the wheel): positive shows what lies to
    // the right.
    void wheelSideways(CGPoint at, int notches);
    // A key pressed and released, with modifiers (KMOD_CTRL, KMOD_SHIFT).
    void key(SDL_Keycode key, Uint16 modifiers = KMOD_NONE);
    // Text typed (or committed by the input method): in events of whole characters.
    void type(const std::string& text);
    // Text typed that the application must refuse (a letter in a QQ number): fails when it
    // changed anything.
    void typeRefused(const std::string& text);
    // The input method's text being composed (empty: dropped), its caret `caret` characters into
    // it (-1: at its end).
    void compose(const std::string& text, int caret = -1);
    // Composing where the input method must not compose (nothing edited, a password, a number):
    // fails when it changed anything.
    void composeRefused(const std::string& text);
    // What a real input method sent while a person typed (tests/support/InputMethodRecordings.h),
    // as one use.
    void typeThroughTheInputMethod(const std::vector<testenv::InputMethodEvent>& events, const std::string& what);
    // Lets the application run `seconds` of its clock, waiting for its network answers.
    void settle(double seconds = 0.5);

    // ---- the eyes
    // The screen on top (see yv::tour::Driver::visibleScreen) and its class name.
    static UIViewController* screen();
    static std::string screenName();
    // The topmost view on screen showing exactly `text`, or null.
    static const UIView* find(const std::string& text);
    static bool sees(const std::string& text) { return find(text) != nullptr; }
    // The root screen's tab bar button `index`, or null.
    static const UIView* tab(int index);
    // The text being edited (a text field's or a text view's), or none; the input editing it
    // (null when none).
    static std::string editedText();
    static const UIView* editedInput();
    // The pasteboard's text.
    static std::string pasteboard();
    // The innermost scroll view (a list, a pager) under a screen point, or null.
    static UIScrollView* scrollViewAt(CGPoint point);
    // The middle of a view's seen part, in screen points.
    static CGPoint middleOf(const UIView& view);
    // The frames the window draws while the application runs `seconds` of its clock untouched:
    // a whole frame at each animation frame where code ran, else a partial one where something
    // seen moves (yv::ScreenFrames on the manual clock, as the window draws them).
    struct Frames {
        uint64_t whole = 0, partial = 0;
    };
    Frames framesDrawnIn(double seconds);

    // ---- steps
    // What a step may show besides content.
    enum class Shows { Content, FailureMessage };
    // Settles, writes the step's picture and view dump, and checks the screen (see above).
    // `expectedScreen`: the class of the screen on top (empty: any).
    void step(const std::string& name, const std::string& expectedScreen = {}, Shows shows = Shows::Content);
    void fail(const std::string& message);
    const std::vector<std::string>& failures() const { return failures_; }
    // Every step with its failures, and the folder of the files.
    std::string report() const;
    double zoom() const { return zoom_; }

private:
    struct Use;
    void send(SDL_Event event);
    void mouseButton(Uint32 type, CGPoint point, Uint8 button = SDL_BUTTON_LEFT);
    SDL_Point pixel(CGPoint point) const;
    void pressAndRelease(CGPoint point, const std::string& what);
    void turnWheel(CGPoint at, int notches, bool sideways);
    void sendText(const std::string& text);
    void sendComposition(const std::string& text, int caret, int length);
    void used(const std::string& what);
    void judgeUse();
    void startApplication(const nlohmann::json& options);

    std::string name_;
    double zoom_;
    std::string folder_;
    std::unique_ptr<DemoService> service_;
    std::unique_ptr<yv::SDLInputState> input_;
    std::unique_ptr<Use> use_;
    struct Watch;
    std::unique_ptr<Watch> watch_;
    std::vector<std::string> failures_;
    std::vector<std::string> steps_;
    int stepNumber_ = 0;
    size_t reported_ = 0;
    std::string messageSeen_;  // the first passing message seen since the last step  // failures that belong to a step
                               // already written
    bool running_ = false;
};

// A journey of a suite: a name (file-name safe, "_" between words) and its run.
struct Case {
    const char* name;
    void (*run)(Journey& journey);
};

}  // namespace journey
