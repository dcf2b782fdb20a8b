#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {
namespace {
// A WeChat link to an answer, made for a WeChat account that is not signed in here.
constexpr const char* kQuestionLink =
    "yovena://qudetail?action=qudetail&qid=200001&aid=300001&openid=oYvDemoUnion10002&from=singlemessage"
    "&photo=http%3A%2F%2F127.0.0.1%2Fpictures%2Fyvavatr_02.png";
}  // namespace

// The launch, the four tabs, and the links other applications open: a question link that needs
// a login (the login screen laid over everything), skipped to the answer as a guest and closed,
// then the acrostic-poem link, which opens the acrostic writer on the highlights tab (its very
// first visit, so with the sample poems).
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
        {"link-poem-game", "YVAcrosticViewController", [](Driver& d) { d.openURL("yovena://poemgame"); }},
    };
}

}  // namespace yv::tour
