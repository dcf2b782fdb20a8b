#pragma once
// Steps many journeys share, each as a person does it.
#include <string>

#include "tests/journeys/Journey.h"

namespace journey {

// Answers what the application offers on its own at a start: the demo service's newer version
// ("暂不更新"; it asks again after two days) and, after some days of use, the rating request
// ("不了,谢谢").
void declineOffers(Journey& j);
// A start while signed out lays the login screen over the tabs: goes on as a guest.
void skipLogin(Journey& j);
// The first start of a fresh installation, to its login screen (a step).
void firstStart(Journey& j);
// Signs in through the QQ application's consent screen (the demo user 小悠同学), from the login
// screen.
void signInWithQQ(Journey& j);
// Opens the user centre and checks that it shows the signed-in user `name` (a step).
void userCentreShows(Journey& j, const std::string& step, const std::string& name);

}  // namespace journey
