// A fresh installation used as a guest: the first start lays the login screen over the tabs,
// going on without signing in shows each tab, and the next start asks again.
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/JourneyTest.h"

namespace {
using journey::Journey;

void guestVisitsEveryTab(Journey& j) {
    j.launch();
    j.step("first-start", "YVQQLoginViewController");
    journey::skipLogin(j);
    j.step("home", "YVSHomepageViewController");
    j.clickTab(1);
    // Its one-time guide lies over the whole window; a click anywhere takes it away.
    j.step("answer-tab-guide", "YVDadaBasicViewController");
    j.clickAt({160, 300}, "the guide");
    j.step("answer-tab", "YVDadaBasicViewController");
    j.clickTab(2);
    j.step("highlights-tab", "YVRemarkableViewController");
    j.clickTab(3);
    j.step("user-centre-tab", "YVMyInfoViewController");
    j.restart();
    j.step("second-start", "YVQQLoginViewController");
    journey::skipLogin(j);
    j.step("home-again", "YVSHomepageViewController");
}
}  // namespace

namespace journey {
JOURNEYS(FirstStart, {"guest_visits_every_tab", guestVisitsEveryTab});
}
