#pragma once
// Steps on the cover page that other stop lists share.
#include <string>

namespace yv::tour {

class Driver;

// Scrolls the cover page's list of sample questions until `question` shows at its top, as a
// user would, and taps it (a failure when the cover page is not on top or has no such row).
void tapSampleQuestion(Driver& d, const std::string& question);
// Scrolls the cover page's list of sample questions until `question` shows at its top, as a
// user would (a preparation for steps that tap it by its text).
void showSampleQuestion(Driver& d, const std::string& question);

}  // namespace yv::tour
