#pragma once
// The publish suite's fixture: the demo service in-process (e2e::ServiceTest), a key window
// whose navigation controller shows a bare composer screen, fresh outside-client stand-ins,
// toasts, statistics, user-information and location managers, a recognizer at rest and the
// network reachable over Wi-Fi.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/e2e/EndToEndSupport.h"
#include "tests/support/Toast.h"

class UINavigationController;
class UIViewController;
class UIWindow;
class UIImage;
class YVNewPublishBottomView;

namespace publishtest {

class PublishTest : public e2e::ServiceTest {
public:
    // A w × h picture of one colour.
    static std::shared_ptr<UIImage> picture(int w, int h);

protected:
    void SetUp() override;
    void TearDown() override;

    // The bar as a composer puts it: under the text box, 300 points from the screen's top.
    std::shared_ptr<YVNewPublishBottomView> addBar();
    // Signs a user in locally (no request): login type and score, QQ reminder flag.
    static void signInLocally(int64_t loginType, int64_t score, bool qqremind = false);
    // The visible alert's message, or "(none)"; the alert is dismissed.
    static std::string takeAlertMessage();
    static std::string toast() { return testenv::toast(); }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> composer;
    std::shared_ptr<UINavigationController> navigation;
};

}  // namespace publishtest
