/*
 * Plays a person at a desktop: clicks, keys, drags and wheel turns become SDL events handed to the
 * platform's dispatcher, and the screen is judged by what comes of them. An input finds its
 * target, snapshots the application's state, sends its events and lets the clock run; the snapshot
 * is compared when the next input, step or quit comes, and an input that changed nothing is a
 * failure. A step waits, gathers the failures since the step before, checks the screen and writes
 * a view dump and a picture. Failures are collected in a list, not thrown, so a journey goes on
 * after one. The demo service and the clipboard belong to the journey and outlive one run of the
 * application.
 */
#include "tests/journeys/Journey.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "TMCommon/TMHelpers/TMLog.h"
#include "Yovenaiphone/shell/AppDelegate.h"
#include "Yovenaiphone/shell/YVApplicationSetup.h"
#include "app/tour/TourChecks.h"
#include "app/tour/TourDriver.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DrawingRenderer.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIMenuController.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UISDLEvents.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWebView.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowInput.h"
#include "service/src/DemoService.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace journey {
namespace {
// Clock seconds the application runs after a click or a key, after the press of a click before
// its release, between the steps of a drag and between the notches of a wheel turn, and before a
// step's checks.
constexpr double kAfterUse = 0.5;
constexpr double kPressed = 0.05;
constexpr double kLongPress = 1.0;
constexpr double kBetweenMoves = 0.05;
constexpr double kBeforeStep = 1.0;
// Clock seconds between the events of a person typing through the input method (the recordings'
// keys came 0.15 s apart).
constexpr double kTyping = 0.15;
// Clock seconds between two looks for a passing message while the application settles.
constexpr double kMessageWatch = 0.25;
// The most bytes SDL puts in one text event (its buffer holds 32 with the terminating zero).
constexpr size_t kTextEventBytes = 31;

// Looks at the view's own state, not its ancestors'. fromFront() makes up for that: it asks the
// parent first and leaves out the whole subtree of one that is not shown.
bool shown(const UIView& view) { return !view.isHidden() && view.alpha() > 0.01; }

// Visits the shown views of every visible window, top window first and, in each, from the front
// (a view's later subviews before its earlier ones, and before the view), until `visit` answers
// true.
bool fromFront(UIView& view, const std::function<bool(UIView&)>& visit) {
    if (!shown(view)) return false;
    auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (fromFront(**it, visit)) return true;
    return visit(view);
}

bool windowsFromFront(const std::function<bool(UIView&)>& visit) {
    auto windows = UIApplication::sharedApplication()->windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (fromFront(**it, visit)) return true;
    return false;
}

// Stricter than shown(): some area of the view must be left to see, and nothing may hide it from
// the user. Searches use it as a filter, so a match that is covered is passed over and the walk
// goes on to the views behind.
bool seenAndUncovered(const UIView& view) {
    const CGRect r = yv::tour::seenRect(view);
    return r.size.width > 0 && r.size.height > 0 && !yv::tour::hiddenFromUser(view);
}

// %g drops trailing zeros, so {160, 300} reads "(160, 300)" in a failure message.
std::string describe(CGPoint p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", p.x, p.y);
    return text;
}

// The topmost visible window under a screen point.
std::shared_ptr<UIWindow> windowAt(CGPoint p) {
    // Goes by the frame and the hidden flag, not by alpha. The answer is null where no window lies
    // under the point, which callers have to expect.
    auto windows = UIApplication::sharedApplication()->windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->isHidden() && CGRectContainsPoint((*it)->frame(), p)) return *it;
    return nullptr;
}

// How a person names a key: "Ctrl+Shift+Left", "Escape", "A".
std::string keyName(SDL_Keycode key, Uint16 modifiers) {
    std::string name;
    // The KMOD masks hold the left and the right key's bits together, so a bit test names either
    // of them.
    if (modifiers & KMOD_CTRL) name += "Ctrl+";
    if (modifiers & KMOD_ALT) name += "Alt+";
    if (modifiers & KMOD_SHIFT) name += "Shift+";
    static const std::pair<SDL_Keycode, const char*> named[] = {
        {SDLK_ESCAPE, "Escape"}, {SDLK_RETURN, "Return"}, {SDLK_BACKSPACE, "Backspace"},
        {SDLK_DELETE, "Delete"}, {SDLK_LEFT, "Left"},     {SDLK_RIGHT, "Right"},
        {SDLK_UP, "Up"},         {SDLK_DOWN, "Down"},     {SDLK_HOME, "Home"},
        {SDLK_END, "End"},       {SDLK_TAB, "Tab"},       {SDLK_F5, "F5"}};
    for (auto& [k, text] : named)
        if (k == key) return name + text;
    // Letter keycodes are the lower-case ASCII codes: SDLK_c is 2 past SDLK_a, which gives 'C',
    // and with Ctrl held "Ctrl+C". A key neither named nor a letter is told by its number, SDLK_1
    // as "key 49".
    if (key >= SDLK_a && key <= SDLK_z) return name + static_cast<char>('A' + (key - SDLK_a));
    return name + "key " + std::to_string(key);
}

std::string outputFolder() {
    const char* chosen = std::getenv("YV_JOURNEY_DIR");
    // An environment variable that is set but empty counts as not set, and the "journeys" folder
    // under the working directory is taken.
    return chosen && *chosen ? chosen : (std::filesystem::current_path() / "journeys").string();
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// The desktop's clipboard: it outlives the application's restarts.
class DesktopClipboard : public yv::ClipboardBackend {
public:
    std::optional<std::string> text() override { return contents; }
    void setText(const std::string& text) override { contents = text; }
    // Without a value until something is copied, which is not the same as an empty text having
    // been copied.
    std::optional<std::string> contents;
};

// Points the application at the service, and the speech recognizer with it (as yovena's
// --service does).
void useService(const std::string& server) {
    // The speech server has to be moved before apiServer is overwritten, because its prefix is
    // measured against the old value. With apiServer "A", speechServer "A/speech" and server "B"
    // it becomes "B/speech". The slash in the test keeps a server whose name merely starts with
    // the same letters from matching, and a speech server elsewhere stays as it is.
    auto& config = yv::AppConfig::shared();
    if (config.speechServer.starts_with(config.apiServer + "/"))
        config.speechServer = server + config.speechServer.substr(config.apiServer.size());
    config.apiServer = server;
}
}  // namespace

// What a click or key may change: the views on screen (their frames, texts, states, pictures),
// the first responder, the text being edited, the pasteboard, the user defaults and the requests
// the service received. The screen's pixels are not compared: pulsing dots and turning banners
// change them without any click.
struct Journey::Use {
    // Used for the failure message and left out of the comparison.
    std::string what;
    std::string dump;
    // Kept as an address to compare, not to use: the responder may be gone by the time the use is
    // judged.
    const void* firstResponder = nullptr;
    std::string edited;
    std::string pasteboard;
    std::string defaults;
    size_t requests = 0;
    // Moving the caret with an arrow key may change nothing else, so without the selection such a
    // key would count as having done nothing. It stays zero when no text input has the focus.
    NSRange selection{};
    // Empty while the edit menu is not visible, so opening and closing it both count as a change.
    std::vector<std::string> menu;
    int keyboardPage = -1;  // the on-screen keyboard's page and shift, which it draws itself
    bool shifted = false;

    // Reads the present state. The request count is handed in because it lives in the journey's
    // Watch, which a static function cannot reach.
    static Use now(std::string what, size_t requests) {
        Use u;
        u.what = std::move(what);
        u.dump = yv::tour::Driver::dumpScreen();
        u.firstResponder = UIResponder::currentFirstResponder().get();
        u.edited = Journey::editedText();
        u.pasteboard = Journey::pasteboard();
        u.defaults = NSUserDefaults::standardUserDefaults().dictionaryRepresentation().dump();
        u.requests = requests;
        if (auto* input = dynamic_cast<UITextInput*>(UIResponder::currentFirstResponder().get()))
            u.selection = input->selectedRange();
        if (UIMenuController::sharedMenuController().isMenuVisible())
            u.menu = UIMenuController::sharedMenuController().itemTitles();
        if (yv::UIKeyboard::isVisible()) {
            u.keyboardPage = static_cast<int>(yv::UIKeyboard::page());
            u.shifted = yv::UIKeyboard::isShifted();
        }
        return u;
    }
    // Compares every field but the description. A new field has to be filled in now() and compared
    // here as well; an effect that no field records makes the input that caused it fail as having
    // done nothing.
    bool same(const Use& o) const {
        return dump == o.dump && firstResponder == o.firstResponder && edited == o.edited &&
               pasteboard == o.pasteboard && defaults == o.defaults && requests == o.requests &&
               selection.location == o.selection.location && selection.length == o.selection.length && menu == o.menu &&
               keyboardPage == o.keyboardPage && shifted == o.shifted;
    }
};

// Warnings and errors the application logs (from any thread), and the run loop's driver.
struct Journey::Watch {
    // Guards lines, which the log observer may fill from another thread while a step empties it.
    std::mutex mu;
    std::vector<std::string> lines;
    yv::tour::Driver driver;
    std::shared_ptr<DesktopClipboard> clipboard = std::make_shared<DesktopClipboard>();
    // Atomic so that the service's log callback can raise it on a thread other than the one taking
    // snapshots.
    std::atomic<size_t> requests{0};  // lines of the service's log

    // The observer holds this object by a bare pointer, so it has to be taken off before the Watch
    // is destroyed; the journey's destructor does that. Levels other than the two named are
    // dropped before the lock is taken.
    void listen() {
        TMLog::setObserver([this](const std::string& level, const std::string& message) {
            if (level != "WARN" && level != "ERROR") return;
            std::lock_guard<std::mutex> lock(mu);
            lines.push_back(level + " " + message);
        });
    }
    // Leaves the list empty, so a warning is reported by one step and not again by the next.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mu);
        return std::exchange(lines, {});
    }
};

Journey::Journey(std::string name, double zoom)
    : name_(std::move(name)), zoom_(zoom), folder_(outputFolder() + "/" + name_), watch_(std::make_unique<Watch>()) {
    std::error_code ec;
    // Pictures and dumps of an earlier run are cleared away, as steps that were renamed or dropped
    // would otherwise leave theirs among the new ones. Errors are not reported here: a folder that
    // cannot be written shows up when a step writes its files.
    std::filesystem::remove_all(folder_, ec);
    std::filesystem::create_directories(folder_, ec);
    DemoServiceOptions options;
    options.dataDir = testenv::sandbox() + "/demo-service";
    auto clock = testenv::clock();
    // The service tells the time by the test clock, so passTime() moves its time along with the
    // application's. The clock counts seconds as a double, here taken from the epoch: 1.5 becomes
    // the time point 1500 ms after it. The cast is needed because chrono does not turn a
    // floating-point duration into an integer one by itself.
    options.clock = [clock] {
        return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(clock->now())));
    };
    // The message itself is dropped; the count alone lets a snapshot notice a click whose whole
    // effect was a request. The bare pointer holds because the destructor stops the service while
    // the Watch still exists.
    options.log = [watch = watch_.get()](const std::string&) { ++watch->requests; };
    service_ = std::make_unique<DemoService>(options);
    if (service_->start() <= 0) fail("the demo service could not start");
}

// The body runs before the members are destroyed, and that is what it relies on: the log observer
// and the service's log callback both point into the Watch, so both are ended here first.
Journey::~Journey() {
    TMLog::setObserver(nullptr);
    UIPasteboard::setBackend(nullptr);
    service_->stop();
}

// ---- the application --------------------------------------------------------------------------

void Journey::startApplication(const nlohmann::json& options) {
    // A new input state for each start, so a quit flag or a touch left from the run before does
    // not carry over. The clipboard, the server and the log observer are set before the
    // application's own setup runs, and the delegate before the launch is simulated.
    input_ = std::make_unique<yv::SDLInputState>(yv::SDLInputState::atZoom(zoom_));
    UIPasteboard::setBackend(watch_->clipboard);
    useService(service_->serverURL());
    watch_->listen();
    YVSetupApplication();
    auto app = UIApplication::sharedApplication();
    app->setDelegate(std::make_shared<AppDelegate>());
    app->simulateLaunch(options);
    running_ = true;
    settle(kAfterUse);
}

void Journey::launch(const nlohmann::json& options) {
    if (running_) return fail("launch: the application runs already");
    // A process that starts reads the configuration the journey set (the outside clients' too).
    testenv::restartProcess();
    startApplication(options);
}

void Journey::quit() {
    if (!running_) return fail("quit: the application does not run");
    // The last input is judged while running_ is still true, since judgeUse() passes no verdict
    // once the application is closed, and before the quit event changes anything.
    judgeUse();
    SDL_Event e{};
    e.type = SDL_QUIT;
    send(e);
    if (!input_->quit) fail("closing the window did not end the application");
    // Set even when the quit event was not taken, so the journey can launch again after recording
    // the failure.
    running_ = false;
    testenv::restartProcess();
}

// Unlike launch() it does not call testenv::restartProcess(), so whatever that call would reset
// stays as the caller left it.
void Journey::start(const nlohmann::json& options) {
    if (running_) return fail("start: the application runs already");
    startApplication(options);
}

// Moves the clock without running the application's loop, as for a time it was closed. While it
// runs, time passes through settle() instead.
void Journey::passTime(double seconds) {
    if (running_) return fail("passTime: only while the application is closed");
    testenv::clock()->advance(seconds);
}

// ---- the hands ------------------------------------------------------------------------------------

void Journey::send(SDL_Event event) {
    // Input events all come through here, so this check also keeps a journey that has not started
    // yet from using input_, which is null until the first start.
    if (!running_) return fail("an event while the application does not run");
    yv::dispatchSDLEvent(event, *input_);
}

// Converts screen points to window pixels by the fit of the current zoom. SDL's mouse positions
// are whole numbers, so the result is rounded to the nearest: 100.4 gives 100 and 100.5 gives 101.
// Before the first start there is no fit and the point is taken as it is.
SDL_Point Journey::pixel(CGPoint point) const {
    const CGRect r = input_ ? input_->fit.toWindow({point, {0, 0}}) : CGRect{point, {0, 0}};
    return {static_cast<int>(std::lround(r.origin.x)), static_cast<int>(std::lround(r.origin.y))};
}

void Journey::mouseButton(Uint32 type, CGPoint point, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    const SDL_Point px = pixel(point);
    const auto x = px.x;
    const auto y = px.y;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        // A motion event tells whether the left button is held, as SDL reports it during a drag;
        // the touch recorded in the input state decides it.
        e.motion.state = input_ && input_->touch != 0 ? SDL_BUTTON_LMASK : 0;
    } else {
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        // Stays 1, so two clicks in a row arrive as two single clicks and not as a double one.
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    send(e);
}

// To be called before the events are sent, since the snapshot is the state to compare against. The
// pending use is judged first, because storing the new one replaces it.
void Journey::used(const std::string& what) {
    judgeUse();
    use_ = std::make_unique<Use>(Use::now(what, watch_->requests));
}

void Journey::judgeUse() {
    if (!use_ || !running_) return;
    // Moving the snapshot out makes sure that a use is judged once. The verdict comes this late so
    // that an effect has had all the time up to the next input or step to show.
    auto before = std::move(use_);
    if (before->same(Use::now(before->what, watch_->requests))) fail(before->what + " did nothing");
}

void Journey::pressAndRelease(CGPoint point, const std::string& what) {
    used(what);
    // The pointer is moved there before the press, as a real mouse would be, and some time passes
    // before the release so that the application runs with the button down.
    mouseButton(SDL_MOUSEMOTION, point);
    mouseButton(SDL_MOUSEBUTTONDOWN, point);
    settle(kPressed);
    mouseButton(SDL_MOUSEBUTTONUP, point);
    settle(kAfterUse);
}

void Journey::click(const std::string& text) {
    const UIView* view = find(text);
    if (!view) return fail("nothing on screen shows \"" + text + "\"");
    click(*view, "\"" + text + "\"");
}

void Journey::click(const UIView& view, const std::string& what) {
    if (!shown(view) || !seenAndUncovered(view)) return fail("cannot click " + what + ": it is not seen on screen");
    const CGPoint p = middleOf(view);
    auto window = windowAt(p);
    const CGPoint inWindow{p.x - window->frame().origin.x, p.y - window->frame().origin.y};
    auto hit = window ? window->hitTest(inWindow, nullptr) : nullptr;
    // Three answers are right: the view itself, something inside it, or something around it, as
    // when a label inside a button is named and the button takes the click. Any other view there
    // would take the click instead, and the failure names its class.
    if (!hit || !(hit.get() == &view || hit->isDescendantOfView(&view) || view.isDescendantOfView(hit.get())))
        return fail("cannot click " + what + " at " + describe(p) + ": " +
                    (hit ? hit->className() + " there takes the click" : "nothing there takes it"));
    pressAndRelease(p, "clicking " + what);
}

// Who takes the press is not tested beforehand as in click(). A press that reaches nothing is
// still found out, when judgeUse() sees no change.
void Journey::rightClick(const UIView& view, const std::string& what) {
    if (!shown(view) || !seenAndUncovered(view))
        return fail("cannot right-click " + what + ": it is not seen on screen");
    const CGPoint p = middleOf(view);
    used("right-clicking " + what);
    mouseButton(SDL_MOUSEMOTION, p);
    mouseButton(SDL_MOUSEBUTTONDOWN, p, SDL_BUTTON_RIGHT);
    mouseButton(SDL_MOUSEBUTTONUP, p, SDL_BUTTON_RIGHT);
    settle(kAfterUse);
}

void Journey::longPress(const UIView& view, const std::string& what) {
    if (!shown(view) || !seenAndUncovered(view)) return fail("cannot press " + what + ": it is not seen on screen");
    const CGPoint p = middleOf(view);
    used("pressing " + what + " long");
    mouseButton(SDL_MOUSEMOTION, p);
    mouseButton(SDL_MOUSEBUTTONDOWN, p);
    // The clock runs with the button down, so that a timer waiting for a long press can fire
    // before the release.
    settle(kLongPress);
    mouseButton(SDL_MOUSEBUTTONUP, p);
    settle(kAfterUse);
}

void Journey::clickMenuItem(const std::string& title) {
    const CGRect r = UIMenuController::sharedMenuController().frameOfItem(title);
    // A frame without width stands for a title the menu does not show.
    if (r.size.width <= 0) return fail("the edit menu shows no \"" + title + "\"");
    pressAndRelease({CGRectGetMidX(r), CGRectGetMidY(r)}, "the edit menu's \"" + title + "\"");
}

void Journey::clickKey(const std::string& name) {
    auto key = yv::UIKeyboard::keyNamed(name);
    if (!yv::UIKeyboard::isVisible() || !key) return fail("the on-screen keyboard shows no key " + name);
    pressAndRelease({CGRectGetMidX(key->frame), CGRectGetMidY(key->frame)}, "the on-screen key " + name);
}

void Journey::typeOnTheKeyboard(const std::string& letters) {
    // Goes byte by byte and so suits ASCII alone. The keys must be on the page that is showing, as
    // nothing here turns pages, and each one is a use judged by itself.
    for (char c : letters) clickKey(c == ' ' ? std::string("space") : std::string(1, c));
}

// Tabs count from 0. The click goes through the usual test, so a tab bar lying under another
// screen is a failure.
void Journey::clickTab(int index) {
    const UIView* button = tab(index);
    if (!button) return fail("there is no tab " + std::to_string(index));
    click(*button, "the tab " + std::to_string(index));
}

// For places that have no view to name: no target is looked up, and a click that lands on nothing
// fails later as having done nothing.
void Journey::clickAt(CGPoint point, const std::string& what) { pressAndRelease(point, "clicking " + what); }

void Journey::clickPicture(const std::string& picture) {
    std::shared_ptr<UIView> found;
    windowsFromFront([&](UIView& v) {
        auto* button = dynamic_cast<UIButton*>(&v);
        auto* imageView = dynamic_cast<UIImageView*>(&v);
        // A button is asked for the picture of its normal state, whatever state it is in now. With
        // the same picture on several views, the front one that can be seen is taken.
        auto image = button ? button->imageForState(UIControlStateNormal) : imageView ? imageView->image() : nullptr;
        if (image && image->name() == picture && seenAndUncovered(v)) found = v.self<UIView>();
        return found != nullptr;
    });
    if (!found) return fail("nothing on screen shows the picture " + picture);
    click(*found, picture);
}

// Looks at the frontmost web page alone and answers with the first link whose address contains the
// part, so the part has to be distinctive. The frame goes from page to window coordinates and
// then, by the window's origin, to the screen's. A zero rectangle means that no page or no such
// link was found.
CGRect Journey::linkBox(const std::string& part) {
    std::shared_ptr<UIWebView> page;
    windowsFromFront([&](UIView& v) {
        if (auto* web = dynamic_cast<UIWebView*>(&v); web && seenAndUncovered(v)) page = web->self<UIWebView>();
        return page != nullptr;
    });
    if (!page) return CGRectZero;
    // Link frames come from the layout, so a pending one is finished before they are read.
    page->window()->layoutIfNeeded();
    for (const auto& link : page->pageLinks()) {
        if (link.url.find(part) == std::string::npos) continue;
        const CGRect r = page->convertRectToView(link.frame, nullptr);
        const CGPoint origin = page->window()->frame().origin;
        return CGRectOffset(r, origin.x, origin.y);
    }
    return CGRectZero;
}

void Journey::clickLink(const std::string& part) {
    const CGRect r = linkBox(part);
    if (CGRectIsEmpty(r)) return fail("no web page on screen has a link to " + part);
    pressAndRelease({CGRectGetMidX(r), CGRectGetMidY(r)}, "the link " + part);
}

void Journey::drag(CGPoint from, CGPoint to, double seconds) {
    used("dragging from " + describe(from) + " to " + describe(to));
    mouseButton(SDL_MOUSEMOTION, from);
    mouseButton(SDL_MOUSEBUTTONDOWN, from);
    // One move for each 0.05 s: a drag of 0.3 s makes 6. Rounding guards against a quotient such
    // as 5.9999 losing a step, and a very short drag still gets 2 moves, so it is not a single
    // jump.
    const int steps = std::max(2, static_cast<int>(std::lround(seconds / kBetweenMoves)));
    for (int i = 1; i <= steps; ++i) {
        settle(kBetweenMoves);
        // Reaches exactly 1 at the last step, so the pointer is already at the end point when the
        // button is released there.
        const double t = static_cast<double>(i) / steps;
        mouseButton(SDL_MOUSEMOTION, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    mouseButton(SDL_MOUSEBUTTONUP, to);
    settle(kAfterUse);
}

void Journey::wheel(CGPoint at, int notches) { turnWheel(at, notches, false); }

void Journey::wheelSideways(CGPoint at, int notches) { turnWheel(at, notches, true); }

void Journey::turnWheel(CGPoint at, int notches, bool sideways) {
    used("turning the wheel at " + describe(at));
    mouseButton(SDL_MOUSEMOTION, at);
    const int step = notches < 0 ? -1 : 1;
    // Counts towards notches from either side: -10 sends ten events of -1, and 0 sends none.
    for (int i = 0; i != notches; i += step) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        (sideways ? e.wheel.x : e.wheel.y) = step;
        (sideways ? e.wheel.preciseX : e.wheel.preciseY) = static_cast<float>(step);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = pixel(at).x;
        e.wheel.mouseY = pixel(at).y;
        send(e);
        settle(kBetweenMoves);
    }
    // Waits past the delay after which a wheel turn counts as ended, so the next input does not
    // fall into this turn.
    settle(yv::WindowInput::kWheelEndDelay + kAfterUse);
}

// Sends the key alone, without the text event that SDL sends separately for typed characters.
// Letters to be written go through type(); here a letter serves for shortcuts such as Ctrl+C.
void Journey::key(SDL_Keycode key, Uint16 modifiers) {
    used("the key " + keyName(key, modifiers));
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = modifiers;
    send(e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    send(e);
    settle(kAfterUse);
}

void Journey::type(const std::string& text) {
    used("typing \"" + text + "\"");
    sendText(text);
    settle(kAfterUse);
}

void Journey::typeRefused(const std::string& text) {
    judgeUse();
    // Success here means no change, the opposite of an ordinary use, so nothing may stay pending
    // for judgeUse() and the verdict is passed at once, half a second after the text. Anything
    // else that changes the snapshot in that time counts as the text being taken.
    use_.reset();
    const Use before = Use::now("typing \"" + text + "\"", watch_->requests);
    sendText(text);
    settle(kAfterUse);
    if (!before.same(Use::now(before.what, watch_->requests))) fail(before.what + " was taken: it should be refused");
}

void Journey::sendText(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        // Text longer than one event goes out in pieces cut between characters. Eleven Chinese
        // characters of 3 bytes make 33: the first piece starts at 31 bytes, finds a continuation
        // byte at the cut and backs off to 30, which is ten characters, and the last 3 bytes
        // follow in a second event.
        size_t length = std::min(kTextEventBytes, text.size() - at);
        // Whole characters only: back off continuation bytes.
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) --length;
        SDL_Event e{};
        // The event was zeroed, so even a full piece of 31 bytes keeps a terminating zero in the
        // 32-byte buffer.
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, text.data() + at, length);
        send(e);
        at += length;
    }
}

void Journey::sendComposition(const std::string& text, int caret, int length) {
    SDL_Event e{};
    // As SDL sends it: what does not fit the event's buffer comes whole in an extended event.
    if (text.size() >= sizeof e.edit.text) {
        e.type = SDL_TEXTEDITING_EXT;
        // The event borrows the caller's string for the length of send(), without a copy.
        e.editExt.text = const_cast<char*>(text.c_str());
        e.editExt.start = caret;
        e.editExt.length = length;
    } else {
        e.type = SDL_TEXTEDITING;
        // At most one byte less than the buffer is copied, and the zeroed event supplies the end
        // of the string.
        std::strncpy(e.edit.text, text.c_str(), sizeof e.edit.text - 1);
        e.edit.start = caret;
        e.edit.length = length;
    }
    send(e);
}

void Journey::compose(const std::string& text, int caret) {
    used("composing \"" + text + "\"");
    sendComposition(text, caret, -1);
    settle(kAfterUse);
}

void Journey::composeRefused(const std::string& text) {
    judgeUse();
    // As in typeRefused(), the verdict is passed here, and no use may stay pending that would
    // later be judged the other way round.
    use_.reset();
    const Use before = Use::now("composing \"" + text + "\"", watch_->requests);
    sendComposition(text, -1, -1);
    settle(kAfterUse);
    if (!before.same(Use::now(before.what, watch_->requests))) fail(before.what + " was taken: it should be refused");
}

void Journey::typeThroughTheInputMethod(const std::vector<testenv::InputMethodEvent>& events, const std::string& what) {
    // The whole recording is one use: a single snapshot is taken before the first event, so the
    // compositions in between are not judged one by one, but their outcome is.
    used("typing " + what + " through the input method");
    for (const auto& e : events) {
        if (e.kind == testenv::InputMethodEvent::Editing) {
            sendComposition(e.text, e.start, e.length);
        } else if (e.kind == testenv::InputMethodEvent::Committed) {
            sendText(e.text);
        } else {
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.state = SDL_PRESSED;
            key.key.keysym.sym = e.key;
            send(key);
            key.type = SDL_KEYUP;
            key.key.state = SDL_RELEASED;
            send(key);
        }
        settle(kTyping);
    }
    settle(kAfterUse);
}

void Journey::settle(double seconds) {
    // In small pieces, to see the passing messages (a toast fades within two seconds).
    double left = seconds;
    // A wait of 0.5 s makes two pieces of 0.25, one of 0.05 a single shorter one. The body runs at
    // least once, so even a wait of 0 looks for a message. The bound of 1e-9 keeps a rounding
    // remainder from adding another round.
    do {
        const double piece = std::min(left, kMessageWatch);
        watch_->driver.settle(piece);
        left -= piece;
        // The first message found is kept until a step takes it; later ones do not replace it.
        if (messageSeen_.empty()) messageSeen_ = yv::tour::failureMessageOnScreen(true);
    } while (left > 1e-9);
    // The driver's own failures are taken over and its list emptied, so that the next settle()
    // does not report them again.
    for (auto& failure : std::exchange(watch_->driver.failures, {})) fail(failure);
}

// ---- the eyes -------------------------------------------------------------------------------------

UIViewController* Journey::screen() { return yv::tour::Driver::visibleScreen(); }

std::string Journey::screenName() { return yv::tour::Driver::screenClassName(screen()); }

// The text has to match whole, spaces included: the button " 向悠维社区求助" is not found without its
// leading space. A field's placeholder counts while the field is empty. The pointer returned does
// not keep the view alive, so it is to be used before the screen changes.
const UIView* Journey::find(const std::string& text) {
    const UIView* found = nullptr;
    windowsFromFront([&](UIView& v) {
        const auto* label = dynamic_cast<const UILabel*>(&v);
        const auto* button = dynamic_cast<const UIButton*>(&v);
        const auto* field = dynamic_cast<const UITextField*>(&v);
        const auto* textView = dynamic_cast<const UITextView*>(&v);
        const bool shows =
            (label && label->text() == text) || (button && button->currentTitle() == text) ||
            (field && (field->text() == text || (field->text().empty() && field->placeholder() == text))) ||
            (textView && textView->text() == text);
        if (shows && seenAndUncovered(v)) found = &v;
        return found != nullptr;
    });
    return found;
}

const UIView* Journey::tab(int index) {
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    std::shared_ptr<UITabBarController> tabs = std::dynamic_pointer_cast<UITabBarController>(root);
    // The tab bar controller is either the root itself or a direct child of it; deeper ones are
    // not searched.
    if (!tabs && root)
        for (auto& child : root->childViewControllers())
            if ((tabs = std::dynamic_pointer_cast<UITabBarController>(child))) break;
    if (!tabs) return nullptr;
    auto buttons = tabs->tabBar()->itemButtons();
    return index >= 0 && index < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(index)].get() : nullptr;
}

// An empty field and no field at all both give an empty text; editedInput() tells them apart.
std::string Journey::editedText() {
    auto responder = UIResponder::currentFirstResponder();
    if (auto* field = dynamic_cast<UITextField*>(responder.get())) return field->text();
    if (auto* view = dynamic_cast<UITextView*>(responder.get())) return view->text();
    return {};
}

const UIView* Journey::editedInput() {
    auto responder = UIResponder::currentFirstResponder();
    auto* view = dynamic_cast<UIView*>(responder.get());
    return dynamic_cast<UITextField*>(view) || dynamic_cast<UITextView*>(view) ? view : nullptr;
}

std::string Journey::pasteboard() { return UIPasteboard::generalPasteboard().string().value_or(""); }

UIScrollView* Journey::scrollViewAt(CGPoint point) {
    auto window = windowAt(point);
    if (!window) return nullptr;
    // hitTest() takes the window's own coordinates: in a window whose frame starts at y 20, the
    // screen point (160, 300) is (160, 280). From the view hit the loop climbs outwards, so the
    // innermost scroll view is the answer.
    auto hit = window->hitTest({point.x - window->frame().origin.x, point.y - window->frame().origin.y}, nullptr);
    for (UIView* v = hit.get(); v; v = v->superviewPointer())
        if (auto* scroll = dynamic_cast<UIScrollView*>(v)) return scroll;
    return nullptr;
}

// The middle of the part that can be seen, not of the whole frame, so a row half scrolled away is
// clicked on its visible half. A part from y 400 to 440 in a window whose origin is at y 20 gives
// 20 + 420 = 440 on the screen.
CGPoint Journey::middleOf(const UIView& view) {
    const CGRect r = yv::tour::seenRect(view);
    auto window = view.window();
    const CGPoint origin = window ? window->frame().origin : CGPoint{};
    return {origin.x + CGRectGetMidX(r), origin.y + CGRectGetMidY(r)};
}

Journey::Frames Journey::framesDrawnIn(double seconds) {
    // The last input is judged now and nothing is left pending, since the frames to be counted
    // follow no input of their own.
    judgeUse();
    use_.reset();
    auto& loop = yv::RunLoop::main();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    yv::ScreenFrames frames(std::make_shared<yv::CairoCanvas>(screen.width, screen.height, 2 * zoom_),
                            UIColor(0, 0, 0, 1));
    frames.drawWhole(loop.now());
    // Pictures this zoom shows at sizes of their own are rendered on other threads, and each one
    // made wakes the window once (a slow build makes them during the count): the count starts once
    // they are there.
    yv::DrawingRenderer::waitUntilIdle();
    testenv::settle(yv::ScreenFrames::kFrameInterval);
    // The second whole drawing finds the pictures ready. It and the one before the wait are
    // preparation, and the 2 subtracted at the end takes them out of the count.
    frames.drawWhole(loop.now());
    const int steps = static_cast<int>(std::lround(seconds / yv::ScreenFrames::kFrameInterval));
    for (int i = 0; i < steps; ++i) {
        // Asked before the clock moves, because settling runs the code that is due and changes the
        // next wake time. A frame in which code ran is drawn whole, as that code may have changed
        // anything; otherwise the parts that change by themselves are drawn if their time has
        // come, and else nothing is.
        const bool codeRuns = loop.nextWakeTime() <= loop.now() + yv::ScreenFrames::kFrameInterval;
        testenv::settle(yv::ScreenFrames::kFrameInterval);
        if (codeRuns)
            frames.drawWhole(loop.now());
        else if (frames.nextChangeTime(loop.now()) <= loop.now())
            frames.drawChanges(loop.now());
    }
    return {frames.wholeFrames() - 2, frames.partialFrames()};
}

// ---- steps ----------------------------------------------------------------------------------------

void Journey::fail(const std::string& message) { failures_.push_back(message); }

// Checks one screen and files under this step what has failed since the last. The number, written
// as "03-", keeps the files sorted in the order of the journey. A check that fails does not stop
// the ones after it.
void Journey::step(const std::string& name, const std::string& expectedScreen, Shows shows) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d-", ++stepNumber_);
    const std::string title = prefix + name;
    // What went wrong since the last step belongs to this one.
    const size_t failedBefore = reported_;
    if (!running_) {
        fail("the application does not run");
        steps_.push_back(title + "  FAILED\n    the application does not run");
        failures_.back() = title + ": " + failures_.back();
        reported_ = failures_.size();
        return;
    }
    // The wait comes before the verdict on the last input, to give a slow effect this extra second
    // to show.
    settle(kBeforeStep);
    judgeUse();
    for (auto& line : watch_->take()) fail("the application logged: " + line);
    const auto missing = UIImage::missingNames();
    for (auto& picture : missing) fail("asks for a picture that does not exist: " + picture);
    // The list is emptied once reported, so that a picture asked for once does not fail the later
    // steps too.
    UIImage::forgetMissingNames();

    auto* top = screen();
    const std::string shown = yv::tour::Driver::screenClassName(top);
    // An empty name leaves out the check of which screen is on top.
    if (!expectedScreen.empty() && shown != expectedScreen)
        fail("expected " + expectedScreen + " on top, found " + shown);
    std::string what;
    const auto content = yv::tour::whatScreenShows(top, &what);
    if (content == yv::tour::ScreenShows::Nothing) fail("the screen shows nothing");
    // A failure message on screen now, or a passing one (a toast) since the last step.
    std::string failure = yv::tour::failureMessageOnScreen();
    if (failure.empty() || !yv::tour::saysFailure(failure)) failure = std::exchange(messageSeen_, {});
    // Cleared even when the message on screen was used instead, so a passing one is not held
    // against the next step.
    messageSeen_.clear();
    const bool failureShown = !failure.empty() && yv::tour::saysFailure(failure);
    if (shows == Shows::Content && failureShown) fail("the screen shows a failure message: " + failure);
    if (shows == Shows::FailureMessage && !failureShown) fail("the screen shows no failure message");

    const std::string base = folder_ + "/" + title;
    const std::string dump = "screen: " + shown + "\n" + yv::tour::Driver::dumpScreen();
    if (!writeText(base + ".txt", dump)) fail("cannot write " + base + ".txt");
    // Has to be read before the picture is drawn; clippedTexts() is given this earlier reading
    // after the drawing.
    const auto clips = yv::tour::clipsBeforeDrawing();
    if (!yv::UIRender::writeScreenPNG(base + ".png")) fail("cannot write " + base + ".png");
    for (auto& cut : yv::tour::clippedTexts(clips)) fail("cut text: " + cut);
    for (auto& under : yv::tour::textsPartlyHidden()) fail("text partly hidden: " + under);
    for (auto& both : yv::tour::overlappingTexts()) fail("texts over each other: " + both);
    for (auto& message : yv::tour::messagesNotInChinese()) fail("message not in Chinese: " + message);
    // Judged only where no style was asked for the status bar.
    if (const auto bar = yv::tour::statusBarContrast(); !bar.styleAsked)
        for (auto& faint : bar.unreadable()) fail("status bar hard to read over what is behind it: " + faint);

    std::string line = title + "  " + shown + (failures_.size() == failedBefore ? "  ok" : "  FAILED");
    // Copied into the step's line before the failures get the title put in front of them, which
    // would otherwise repeat it on each of these lines.
    for (size_t i = failedBefore; i < failures_.size(); ++i) line += "\n    " + failures_[i];
    steps_.push_back(line);
    // A failure is named by the step it came in.
    for (size_t i = failedBefore; i < failures_.size(); ++i) failures_[i] = title + ": " + failures_[i];
    reported_ = failures_.size();
    // Written anew after each step, so a journey that breaks off still leaves a report up to its
    // last finished step. reported_ is moved on first, as report() would otherwise list this
    // step's failures a second time as coming after it.
    writeText(folder_ + "/journey.txt", report());
}

std::string Journey::report() const {
    std::string text;
    for (auto& line : steps_) text += line + "\n";
    // Failures from reported_ on came in after the last step and have no step to be named by.
    for (size_t i = reported_; i < failures_.size(); ++i) text += "after the last step: " + failures_[i] + "\n";
    return text + "pictures and view dumps in " + folder_ + "\n";
}

}  // namespace journey
