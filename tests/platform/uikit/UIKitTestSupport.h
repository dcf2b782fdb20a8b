#pragma once
// Shared helpers of the view layer's tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/KeyWindow.h"

namespace uitest {
// The tag of the suite's key windows (testenv::keyWindow(kWindowTag)).
inline constexpr int64_t kWindowTag = 99;
// A plain view with a frame and a tag.
std::shared_ptr<UIView> view(const CGRect& frame, int64_t tag = 0);
// The tag of what a point hits in the window (-1 for nothing).
int64_t hitTag(UIWindow& window, CGPoint p);

// A controller that writes its callbacks into a shared log as "<name>.<callback>", with
// "(animated)" after appearance callbacks sent with animation.
class LoggingController : public UIViewController {
public:
    LoggingController(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : name_(std::move(name)), log_(std::move(log)) {}
    void viewDidLoad() override { add("viewDidLoad"); }
    void viewWillAppear(bool animated) override { add("viewWillAppear", animated); }
    void viewDidAppear(bool animated) override { add("viewDidAppear", animated); }
    void viewWillDisappear(bool animated) override { add("viewWillDisappear", animated); }
    void viewDidDisappear(bool animated) override { add("viewDidDisappear", animated); }
    const std::string& name() const { return name_; }

private:
    void add(const std::string& what, bool animated = false) {
        log_->push_back(name_ + "." + what + (animated ? "(animated)" : ""));
    }
    std::string name_;
    std::shared_ptr<std::vector<std::string>> log_;
};
}  // namespace uitest
