#include "Yovenaiphone/shell/SWTestViewController.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/uikit/UINavigationController.h"

namespace yv::tour {
namespace {
// A WeChat link to an answer, made for a WeChat account that is not signed in here: the demo
// service's question "长城到底是不是从太空能看到？" and its first answer (the ids its seed gives them).
constexpr const char* kQuestionLink =
    "yovena://qudetail?action=qudetail&qid=21034&aid=31035&openid=oYvDemoUnion10002&from=singlemessage"
    "&photo=http%3A%2F%2F127.0.0.1%2Fpictures%2Fyvavatr_02.png";

// No screen opens the developer test screen: the tour pushes it on the screen on top.
void pushDeveloperTestScreen(Driver& d) {
    auto* top = Driver::visibleScreen();
    auto nav = top ? top->navigationController() : nullptr;
    if (!nav) return d.fail("the screen on top has no navigation controller");
    nav->pushViewController(std::make_shared<SWTestViewController>(), true);
}
}  // namespace

// The launch, the four tabs, and the links other applications open: a question link that needs
// a login (the login screen laid over everything), skipped to the answer as a guest and closed,
// then the developer test screen, which nothing else opens, pushed on the user centre's tab, and
// the question its "Click" opens; then the acrostic-poem link, which opens the acrostic writer on
// the highlights tab (its very first visit, so with the sample poems).
std::vector<Stop> shellStops() {
    return {
        {"launch", "YVSHomepageViewController", [](Driver& d) { d.settle(1.0); }},
        {"tab-answer", "YVDadaBasicViewController", [](Driver& d) { d.tapTab(1); }},
        {"tab-highlights", "YVRemarkableViewController",
         [](Driver& d) {
             // The answer tab's one-time guide lies over the window: the first tap takes it away.
             d.tapTab(2);
             if (Driver::screenClassName(Driver::visibleScreen()) != "YVRemarkableViewController") {
                 d.settle(1.2);
                 d.tapTab(2);
             }
         }},
        {"tab-user-centre", "YVMyInfoViewController", [](Driver& d) { d.tapTab(3); }},
        {"link-needs-login", "YVQQLoginViewController", [](Driver& d) { d.openURL(kQuestionLink); }},
        {"link-as-guest", "YVCoupleQuestionDetailViewController", [](Driver& d) { d.tapText("关闭"); }},
        {"link-closed", "YVMyInfoViewController", [](Driver& d) { d.tapText("返回"); }},
        {"developer-test-screen", "SWTestViewController", pushDeveloperTestScreen},
        // Its fixed question is none of the demo service's: the question screen says so.
        {"developer-test-question", "YVMutipleQuestionDetailViewController", [](Driver& d) { d.tapText("Click"); }},
        {"link-poem-game", "YVAcrosticViewController", [](Driver& d) { d.openURL("yovena://poemgame"); }},
    };
}

}  // namespace yv::tour
