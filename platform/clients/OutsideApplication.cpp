/*
 * Plays another application taking over the device and giving it back. One State holds the window,
 * its title, its buttons and their targets; show() replaces all of it on the main loop, and a tap
 * goes through ButtonTarget to the button's action, which can call returnToApplication() to bring
 * the application forward again. answerLater() takes the same way out and back without a window.
 * Both post their work, so the caller's own code finishes before the application enters the
 * background.
 */
#include "platform/clients/OutsideApplication.h"

#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace yv {

namespace {
// The screen's buttons: an action target that knows which button it serves.
class ButtonTarget : public NSObject {
public:
    explicit ButtonTarget(size_t index) : index_(index) {}
    void tapped();

private:
    size_t index_;
};

// The installed flags are read from the configuration whenever a State is made, that is on first
// use and again at each reset. The buttons hold the actions and the targets hold the objects the
// on-screen buttons call, matched by index.
struct State {
    bool qqInstalled = AppConfig::shared().qqInstalled;
    bool wechatInstalled = AppConfig::shared().wechatInstalled;
    std::shared_ptr<UIWindow> window;
    std::string title;
    std::vector<OutsideApplication::Button> buttons;
    std::vector<std::shared_ptr<ButtonTarget>> targets;
};
// Allocated once and not freed, so it can still be used while other static objects are being
// destroyed at exit.
State& state() {
    static auto* s = new State();
    return *s;
}

void leaveApplication() { UIApplication::sharedApplication()->simulateEnterBackground(); }

// Leaves the buttons alone: tapped() empties them before it calls this, and show() overwrites them
// right after.
void close() {
    auto& s = state();
    if (s.window) s.window->setHidden(true);
    s.window.reset();
    s.title.clear();
    s.targets.clear();
}

void ButtonTarget::tapped() {
    auto& s = state();
    // The first tap empties the buttons, so a second tap on the same screen finds a size of 0 and
    // returns here instead of running an action twice.
    if (index_ >= s.buttons.size()) return;
    // Copied out because clearing the buttons destroys the stored function.
    auto action = s.buttons[index_].action;
    s.buttons.clear();
    // This can release the last reference to the target itself, so only locals are used after it.
    close();
    if (action) action();
}

// Stacks the views from top to bottom with y as the running position. With a picture and two
// lines, the picture is at 84, the title at 168, the lines at 208 and 252, and the buttons start
// at 312 and follow every 56 points.
std::shared_ptr<UIWindow> build(const OutsideApplication::Screen& screen) {
    const CGRect bounds = UIScreen::mainScreen()->bounds();
    const double w = bounds.size.width;
    auto window = std::make_shared<UIWindow>(bounds);
    window->setWindowLevel(OutsideApplication::kWindowLevel);
    window->setBackgroundColor(UIColor::colorWithWhite(0.94));
    const auto tint = UIColor::colorWithRed(screen.tintRed, screen.tintGreen, screen.tintBlue);

    auto bar = std::make_shared<UIView>(CGRectMake(0, 0, w, 64));
    bar->setBackgroundColor(tint);
    auto appName = std::make_shared<UILabel>(CGRectMake(0, 20, w, 44));
    appName->setText(screen.appName);
    appName->setFont(UIFont::boldSystemFontOfSize(18));
    appName->setTextColor(UIColor::whiteColor());
    appName->setTextAlignment(NSTextAlignment::Center);
    bar->addSubview(appName);
    window->addSubview(bar);

    double y = 84;
    if (screen.picture) {
        // Centred: on a screen 320 points wide the 72-point picture starts at x = 124.
        auto picture = std::make_shared<UIImageView>(CGRectMake((w - 72) / 2, y, 72, 72));
        picture->setImage(screen.picture);
        picture->setContentMode(UIViewContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        window->addSubview(picture);
        y += 84;
    }
    auto title = std::make_shared<UILabel>(CGRectMake(20, y, w - 40, 30));
    title->setText(screen.title);
    title->setFont(UIFont::boldSystemFontOfSize(17));
    title->setTextAlignment(NSTextAlignment::Center);
    window->addSubview(title);
    y += 40;
    for (const auto& line : screen.lines) {
        auto label = std::make_shared<UILabel>(CGRectMake(20, y, w - 40, 40));
        label->setText(line);
        label->setNumberOfLines(2);
        label->setFont(UIFont::systemFontOfSize(14));
        label->setTextColor(UIColor::darkGrayColor());
        label->setTextAlignment(NSTextAlignment::Center);
        window->addSubview(label);
        y += 44;
    }
    y += 16;
    auto& s = state();
    for (size_t i = 0; i < screen.buttons.size(); ++i) {
        const auto& b = screen.buttons[i];
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(CGRectMake(20, y, w - 40, 44));
        button->setTitle(b.title, UIControlStateNormal);
        // The primary button is white on the tint; the others swap the two colours.
        button->setTitleColor(b.primary ? UIColor::whiteColor() : tint, UIControlStateNormal);
        button->setBackgroundColor(b.primary ? tint : UIColor::whiteColor());
        button->layer()->setCornerRadius(4);
        // The index must mean the same button in State's list, so show() stores the buttons of
        // this very screen before it calls build().
        auto target = std::make_shared<ButtonTarget>(i);
        button->addTarget(target, &ButtonTarget::tapped, UIControlEventTouchUpInside);
        s.targets.push_back(target);
        window->addSubview(button);
        y += 56;
    }
    return window;
}
}  // namespace

void OutsideApplication::show(Screen screen) {
    RunLoop::main().post([screen = std::move(screen)] {
        leaveApplication();
        // Clears what an earlier screen left, so that build() adds its targets to an empty list
        // and their order matches the buttons.
        close();
        auto& s = state();
        s.buttons = screen.buttons;
        s.title = screen.title;
        s.window = build(screen);
        s.window->setHidden(false);
    });
}

void OutsideApplication::answerLater(double delay, std::string url, std::string sourceApplication) {
    RunLoop::main().post([delay, url = std::move(url), source = std::move(sourceApplication)] {
        // The delay counts from the moment the application has entered the background, not from
        // the call.
        leaveApplication();
        RunLoop::main().postDelayed(delay, [url, source] { returnToApplication(url, source); });
    });
}

void OutsideApplication::returnToApplication(const std::string& url, const std::string& sourceApplication) {
    auto app = UIApplication::sharedApplication();
    if (url.empty())
        app->simulateEnterForeground();
    else
        app->simulateOpenURL(url, sourceApplication);
}

std::shared_ptr<UIWindow> OutsideApplication::window() { return state().window; }

// Asks the window first, so the title is reported only while a screen is there to show it.
std::string OutsideApplication::showingTitle() { return state().window ? state().title : std::string(); }

// Takes the first button with this title; false means no screen is showing or none of its buttons
// has the title.
bool OutsideApplication::tapButton(const std::string& title) {
    auto& s = state();
    if (!s.window) return false;
    for (size_t i = 0; i < s.buttons.size(); ++i)
        if (s.buttons[i].title == title) {
            // A temporary target takes the same path as a real tap, so the screen closes before
            // the action runs. It is not in the targets list, so closing the screen cannot destroy
            // it halfway.
            ButtonTarget(i).tapped();
            return true;
        }
    return false;
}

bool OutsideApplication::isInstalled(App app) { return app == App::QQ ? state().qqInstalled : state().wechatInstalled; }

void OutsideApplication::setInstalled(App app, bool installed) {
    (app == App::QQ ? state().qqInstalled : state().wechatInstalled) = installed;
}

// Drops a showing screen without running any of its actions, and reads the installed flags from
// the configuration again.
void OutsideApplication::resetForTesting() { state() = State{}; }

}  // namespace yv
