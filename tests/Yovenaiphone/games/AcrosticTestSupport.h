#pragma once
// What the acrostic suites share: per-test resets of the singletons the boards and the writer
// touch, the manual clock, what is drawn, the toast on show and the usage log.
#include <string>
#include <vector>

class UIView;

namespace acrostictest {
// The opacity drawn now (animations included), not the model value.
double drawnAlpha(const UIView& view);
// Moves the manual clock on and runs what fell due.
void advance(double seconds);
// The text of the toast on show, or "".
std::string toast();
// How many usage-log lines hold `what` (e.g. "page:PageShowPoetry", "clickButton:shareBtn").
size_t logged(const std::string& what);
// The system sounds played so far ("vibrate" or a sound file's name).
std::vector<std::string> sounds();
}  // namespace acrostictest
