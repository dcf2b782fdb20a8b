#pragma once
// Another application of the device (the QQ or WeChat stand-in) taking the front: the
// application enters the background, the other application's screen shows over everything in a
// window of its own (or, scripted, nothing shows and its answer comes after a delay), and when
// it is done the application comes back to the foreground, receiving the other application's
// answer as an opened URL from that application's bundle identifier, as the platform delivered
// it. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIImage;
class UIWindow;

namespace yv {

class OutsideApplication {
public:
    static constexpr double kWindowLevel = 1900;  // above the keyboard, below the alerts

    // Whether the other application is installed (defaults from the configuration).
    enum class App { QQ, WeChat };
    static bool isInstalled(App app);
    static void setInstalled(App app, bool installed);

    struct Button {
        std::string title;
        bool primary = false;
        std::function<void()> action;  // runs after the screen has closed
    };
    struct Screen {
        std::string appName;  // "QQ", "微信"
        double tintRed = 0, tintGreen = 0, tintBlue = 0;
        std::string title;
        std::vector<std::string> lines;
        std::shared_ptr<UIImage> picture;
        std::vector<Button> buttons;
    };

    // Leaves for the other application, which shows the screen.
    static void show(Screen screen);
    // Leaves for the other application, which answers by itself after `delay` seconds with the
    // URL (an empty URL: it only hands the front back).
    static void answerLater(double delay, std::string url, std::string sourceApplication);
    // The other application hands the front back, with a URL for the application or none.
    static void returnToApplication(const std::string& url, const std::string& sourceApplication);

    // The screen showing now (null when none) and its title; a tap on one of its buttons by title.
    static std::shared_ptr<UIWindow> window();
    static std::string showingTitle();
    static bool tapButton(const std::string& title);

    static void resetForTesting();
};

}  // namespace yv
