/*
 * Strings a Journey's clicks and steps into shared openings; the login helpers act on the login
 * screen, so the application must be started first.
 */
#include "tests/journeys/JourneySteps.h"

namespace journey {

void declineOffers(Journey& j) {
    // The second offer is looked for after the first is declined, so one call can answer both.
    for (const char* no : {"暂不更新", "不了,谢谢"})
        if (j.sees(no)) j.click(no);
}

void skipLogin(Journey& j) {
    declineOffers(j);
    j.click("跳过直接进入");
}

void firstStart(Journey& j) {
    j.launch();
    declineOffers(j);
    j.step("login-screen", "YVQQLoginViewController");
}

void signInWithQQ(Journey& j) {
    j.click("QQ登录");
    j.click("授权并登录");
    j.settle(1.5);  // the exchange, the user's record, the login screen going
}

void userCentreShows(Journey& j, const std::string& step, const std::string& name) {
    j.clickTab(3);
    j.step(step, "YVMyInfoViewController");
    // sees matches a view's exact text, so a name inside a longer label does not count.
    if (!j.sees(name)) j.fail(step + ": the user centre does not show " + name);
    if (j.sees("立即登录")) j.fail(step + ": the user centre shows its login cover");
}

}  // namespace journey
