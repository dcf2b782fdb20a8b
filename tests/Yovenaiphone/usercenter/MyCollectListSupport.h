#pragma once
// What the suites of the user's own lists (questions, answers, collections) share about a paged
// list screen: waiting until its loading has ended, and what its footer offers.
#include <string>

class YVPullTableViewController;

namespace mylists {

// Runs the main loop until the screen is not reloading and no request is in flight (at most 10
// seconds of wall time), then hands over background reading; false on time-out.
bool settle(YVPullTableViewController& screen);
// The text of the static end footer ("已加载全部"), or "" when the footer is not static.
std::string footerText(YVPullTableViewController& screen);
// Whether the load-more footer is installed.
bool pullUpOffered(YVPullTableViewController& screen);

}  // namespace mylists
