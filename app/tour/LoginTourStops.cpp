#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {
namespace {
// A WeChat link to an answer, made for a WeChat account that is not signed in here: the way to
// the login screen from the home screen.
constexpr const char* kQuestionLink =
    "yovena://qudetail?action=qudetail&qid=200001&aid=300001&openid=oYvDemoUnion10002&from=singlemessage"
    "&photo=http%3A%2F%2F127.0.0.1%2Fpictures%2Fyvavatr_02.png";
}  // namespace

// The stops of login and accounts, from the home screen: the login screen, and the maker's
// account web login screen with the account service's login page (its demo accounts).
std::vector<Stop> loginStops() {
    return {
        {"login-screen", "YVQQLoginViewController", [](Driver& d) { d.openURL(kQuestionLink); }},
        {"account-web-login", "KZAKazelLoginViewController",
         [](Driver& d) {
             d.tapText("卡泽账户");
             d.settle(1.0);
         }},
    };
}

}  // namespace yv::tour
