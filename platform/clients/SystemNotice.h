#pragma once
// A one-line notice of the system at the top of the screen (what another application did with a
// URL the application opened: "拨打电话：10086"). It sits in a window of its own just above the
// status bar's level, 20 points high, right under the status bar's band while the bar shows (at
// the top when it is hidden), and goes after 2.5 seconds; a new notice replaces the one showing.
// Main thread only.
#include <memory>
#include <string>

class UIWindow;

namespace yv {

class SystemNotice {
public:
    static constexpr double kDuration = 2.5;
    static constexpr double kHeight = 20;
    static void show(const std::string& text);
    // The text showing now, empty when none (tests).
    static std::string current();
    static std::shared_ptr<UIWindow> window();
    static void resetForTesting();
};

}  // namespace yv
