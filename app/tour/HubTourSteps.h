#pragma once
// Steps on the highlights hub that other stop lists share.
#include <string>

namespace yv::tour {

class Driver;

// Scrolls the highlights hub's rows until the row showing `text` is in view, as a user would,
// and taps it (a failure when the hub is not on top or has no such row).
void tapHubRow(Driver& d, const std::string& text);
// A preparation: the highlights tab opened once, so its rows are loaded when a later step taps
// them straight after opening the tab, and back home.
void loadHub(Driver& d);

}  // namespace yv::tour
